// The Delete command on the sub-record pages alone: a new record that was
// never stored, a sample with its raw-data import, sample points and the
// display after them, a measure linked to two activities, and a failing
// step that rolls the whole branch back.
#include "controls/TAlignStringGrid.h"
#include "controls/TXEdit.h"
#include "core/RMMData.h"
#include "core/SampleData.h"
#include "entry/pages/ActivitiesPage.h"
#include "entry/pages/LocationsPage.h"
#include "entry/pages/PremisesPage.h"
#include "entry/pages/RmmPage.h"
#include "entry/pages/SamplesPage.h"
#include "entry/pages/WorkerTimesPage.h"
#include "entry/pages/WorkersPage.h"
#include "core/worker_timeData.h"
#include "tests/core/SeriesDbHelpers.h"
#include "tests/entry/pages/SubRecordPageFixture.h"
#include "tests/support/QtPrinters.h"

#include <QLabel>

namespace {

using seriesdb::count;
using seriesdb::exec;

// Seeds a test database with SQL rows, runs the Delete command on a page and checks what is left.
// A test inserts its rows, fills the series list the page works on (by the page's load or by
// hand), writes the record's number into the page's label and calls deleteAsWindow; that number
// picks the record. Answers for the questions are queued on msgs before the call; with none queued
// the delete goes through. The checks then compare row counts, the messages shown, the list in
// memory and the number the page shows afterwards.
class RecordDeleteTest : public testsupport::SubRecordPageFixture {
protected:
    void SetUp() override
    {
        SubRecordPageFixture::SetUp();
        // Filled for each test and emptied again in TearDown before the base fixture is torn down,
        // so no entries carry over into the next test.
        liste_uebersetzungen_90000 = TUebersetzer().ermittel_Liste(&NDM->IBTable_label, 1, 90000);
        storeReferenceRows();
    }
    void TearDown() override
    {
        liste_uebersetzungen_90000.clear();
        SubRecordPageFixture::TearDown();
    }

    // Samples 1 and 2; sample 1 with points of activities 1 and 2, sample 2
    // with one point.
    static void storeSamples()
    {
        // The sample's number serves as its measuring point's id too, and its name "Point 1" or
        // "Point 2" is what the delete question quotes.
        for (int sid : {1, 2})
            exec("INSERT INTO ST_3000 (ST_3001_MID, ST_3002_MPID, ST_3003_SID, ST_3007_MP_NAME) VALUES (?, ?, ?, ?)",
                 {kSeries, sid, sid, QStringLiteral("Point %1").arg(sid)});
        // Pairs of sample and link id; the link id is stored as the activity as well, so {2, 3} is
        // sample 2's point with link 3 of activity 3. The first element spells out its type
        // because the bare braces after it cannot give one.
        for (auto [sid, rid] : {std::pair{1, 1}, {1, 2}, {2, 3}})
            exec("INSERT INTO ST_3100 (ST_3101_MID, ST_3102_MP_ID, ST_3103_SID, ST_3104_AID_LINK_RID, ST_3105_AID) "
                 "VALUES (?, ?, ?, ?, ?)",
                 {kSeries, sid, sid, rid, rid});
    }

    // Each sample with an import of its own raw file, analysis values and a
    // picture of its own.
    static void storeImports()
    {
        for (int sid : {1, 2}) {
            // Raw files get the ids 11 and 12. Both carry the mark '1', so only the import's
            // ST_11005_FID below ties a raw file to its sample.
            exec("INSERT INTO ST_2500 (ST_2501_MID, ST_2502_FILE_ID, ST_2503_FILEPOSITION, ST_2504_MARKLOC, "
                 "ST_2511_FILENAME) VALUES (?, ?, 'R', '1', ?)",
                 {kSeries, 10 + sid, QStringLiteral("raw%1.txt").arg(sid)});
            // Pictures share the table with the raw files but have the position 'SG' and the ids
            // 21 and 22; they belong to a sample by its number stored as text in the mark.
            exec("INSERT INTO ST_2500 (ST_2501_MID, ST_2502_FILE_ID, ST_2503_FILEPOSITION, ST_2504_MARKLOC, "
                 "ST_2511_FILENAME) VALUES (?, ?, 'SG', ?, 'picture.png')",
                 {kSeries, 20 + sid, QString::number(sid)});
            exec("INSERT INTO ST_11000 (ST_11001_MID, ST_11002_IMID, ST_11003_SID, ST_11005_FID) VALUES (?, ?, ?, ?)",
                 {kSeries, sid, sid, 10 + sid});
            // Sample 1 gets two readings and sample 2 three, so a count shows whose readings were
            // deleted.
            for (int r = 1; r <= sid + 1; ++r)
                exec("INSERT INTO ST_11100 (ST_11101_MID, ST_11102_IMID, ST_11103_RSID, ST_11104_ISID) "
                     "VALUES (?, ?, ?, 0)",
                     {kSeries, sid, r});
            exec("INSERT INTO ST_9000 (ST_9001_MID, ST_9003_SID, ST_9004_VID) VALUES (?, ?, 1)", {kSeries, sid});
        }
    }

    // Counts over all series, since no series number is added. The condition is put into the SQL
    // as it stands, so "1 = 1" counts the whole table.
    static int rowsOf(const char* table, const char* where)
    {
        return count(QStringLiteral("SELECT COUNT(*) FROM %1 WHERE %2").arg(QLatin1String(table), QLatin1String(where)));
    }

    // What is stored of sample 2 and, after the bar, of sample 1.
    static QString sampleState()
    {
        // Six counts in a fixed order: sample, points, analysis values, pictures, imports,
        // readings. The readings are looked up by import id, which works because storeImports
        // numbers an import like its sample. Raw files are not among the counts.
        auto of = [](int sid) {
            return QStringLiteral("%1 %2 %3 %4 %5 %6")
                .arg(rowsOf("ST_3000", qPrintable(QStringLiteral("ST_3003_SID = %1").arg(sid))))
                .arg(rowsOf("ST_3100", qPrintable(QStringLiteral("ST_3103_SID = %1").arg(sid))))
                .arg(rowsOf("ST_9000", qPrintable(QStringLiteral("ST_9003_SID = %1").arg(sid))))
                .arg(rowsOf("ST_2500", qPrintable(QStringLiteral("ST_2503_FILEPOSITION = 'SG' AND ST_2504_MARKLOC = '%1'").arg(sid))))
                .arg(rowsOf("ST_11000", qPrintable(QStringLiteral("ST_11003_SID = %1").arg(sid))))
                .arg(rowsOf("ST_11100", qPrintable(QStringLiteral("ST_11102_IMID = %1").arg(sid))));
        };
        return of(2) + QStringLiteral(" | ") + of(1);
    }

    // Changes the label alone, without the page's own stepping. The label must exist under this
    // object name, as the pointer found is used directly.
    static void setNumber(QWidget* page, const char* label, int n)
    {
        page->findChild<QLabel*>(QLatin1String(label))->setText(QString::number(n));
    }
    static QString numberOf(QWidget* page, const char* label)
    {
        return page->findChild<QLabel*>(QLatin1String(label))->text();
    }
};

// Three deletes run on the same rows: an unstored number, sample 2 with its import kept, and
// sample 2 with both questions confirmed. The first two must leave the state string exactly as it
// was.
TEST_F(RecordDeleteTest, SampleGoesWithItsImportOnlyWhenBothAreConfirmed)
{
    storeSamples();
    storeImports();
    auto page = makePage<kelpo::SamplesPage>("TS_3000", 3000);
    page->load();
    ASSERT_EQ(series.liste_Samples.size(), 2u);
    const QString before = sampleState();
    // Sample 2 stands before the bar with 1 point and 3 readings, sample 1 after it with 2 points
    // and 2 readings.
    ASSERT_EQ(before, "1 1 1 1 1 3 | 1 2 1 1 1 2");

    // A new sample that was never stored: asked as a stored one, then the
    // page reloads.
    setNumber(page.get(), "L_3003_lfdnr", 3);
    deleteAsWindow(*page, nullptr);
    ASSERT_EQ(msgs.shown.size(), 1);
    // Nothing is stored under number 3, so the question ends after the number and has no list of
    // what goes with it.
    EXPECT_EQ(msgs.shown[0].text, kelpo::EntryPage::message(27) + "3?");
    EXPECT_EQ(msgs.shown[0].buttons.size(), 2);
    EXPECT_EQ(sampleState(), before);

    // Keep for the import keeps the sample and everything of it, as the
    // import question says, and the window says that nothing went.
    msgs.clear();
    setNumber(page.get(), "L_3003_lfdnr", 2);
    // Answers count from 0: the first confirms the sample's question, the second picks Keep for
    // the import. The third message only reports the outcome.
    msgs.queueAnswer(0);
    msgs.queueAnswer(1);
    deleteAsWindow(*page, nullptr);
    ASSERT_EQ(msgs.shown.size(), 3);
    // The counts are those of sample 2 in the state string: 1 point, 1 analysis value, 3 readings,
    // 1 picture.
    EXPECT_EQ(msgs.shown[0].text, "Delete the sample (Measuring point \"Point 2\")?\nDeleted with it - sample points: "
                                  "1, analysis values: 1, readings of its raw-data import: 3, measuring-point "
                                  "pictures: 1.");
    EXPECT_EQ(msgs.shown[1].text, kelpo::EntryPage::message(41) +
                                      "raw2.txt\nKeep keeps the sample as well: its readings are deleted only with it.");
    EXPECT_EQ(msgs.shown[2].text, "Nothing was deleted: sample no. 2 stays with its raw-data import raw2.txt.");
    EXPECT_EQ(sampleState(), before);
    EXPECT_EQ(series.liste_Samples.size(), 2u);

    msgs.clear();
    // The number is not set again, so this also relies on the kept delete having left the page on
    // sample 2.
    deleteAsWindow(*page, nullptr);
    EXPECT_EQ(sampleState(), "0 0 0 0 0 0 | 1 2 1 1 1 2") << "sample 1 and its import stay";
    // The state string leaves raw files out, so they are checked here: of the ids 11 and 12 only
    // 11, sample 1's file, may remain.
    EXPECT_EQ(rowsOf("ST_2500", "ST_2503_FILEPOSITION = 'R'"), 1) << "sample 2's raw file went with its import";
    EXPECT_EQ(rowsOf("ST_2500", "ST_2502_FILE_ID = 11"), 1);
    EXPECT_EQ(series.liste_Samples.size(), 1u);
}

// Calculate's rows name their point only by its link id and activity: a
// delete takes those of its points and leaves the rest, the rows another
// point (sample 2's link 1 of activity 5) may have given included.
TEST_F(RecordDeleteTest, EvaluationRowsGoWithTheirPointsAndTheQuestionNamesThem)
{
    storeSamples();
    storeImports();
    // Sample 2 gets a second point whose link id 1 is also that of sample 1's first point, but
    // with activity 5. A delete going by the link id alone would take its evaluation row too.
    exec("INSERT INTO ST_3100 (ST_3101_MID, ST_3102_MP_ID, ST_3103_SID, ST_3104_AID_LINK_RID, ST_3105_AID) "
         "VALUES (?, 2, 2, 1, 5)",
         {kSeries});
    int rid = 0;
    // Link id, activity and number of rows: 3, 2, 4 and 1 rows, ten in all. The row number runs on
    // across the groups, so no two rows of the series share one.
    for (auto [link, aid, rows] : {std::tuple{1, 1, 3}, {2, 2, 2}, {3, 3, 4}, {1, 5, 1}})
        for (int r = 0; r < rows; ++r)
            exec("INSERT INTO ST_15000 (ST_15001_MID, ST_15002_EVALUATION, ST_15003_RID, ST_15005_AID_LINK_RID, "
                 "ST_15006_AID) VALUES (?, 1, ?, ?, ?)",
                 {kSeries, ++rid, link, aid});
    // Equal to the first row above in all but the series number, so it goes missing if a delete
    // forgets to filter by series.
    exec("INSERT INTO ST_15000 (ST_15001_MID, ST_15002_EVALUATION, ST_15003_RID, ST_15005_AID_LINK_RID, "
         "ST_15006_AID) VALUES (?, 1, 1, 1, 1)",
         {kSeries + 1});
    // Link 1 of activity 1, links 2 and 3, link 1 of activity 5 | another series.
    const auto evaluations = [] {
        const auto of = [](const char* where) {
            return count(QStringLiteral("SELECT COUNT(*) FROM ST_15000 WHERE ST_15001_MID = ? AND ") + where, {kSeries});
        };
        // The first four numbers are limited to the test's series. The fifth counts the rows
        // outside it, and its literal has to match kSeries.
        return QStringLiteral("%1 %2 %3 %4 | %5")
            .arg(of("ST_15005_AID_LINK_RID = 1 AND ST_15006_AID = 1"))
            .arg(of("ST_15005_AID_LINK_RID = 2"))
            .arg(of("ST_15005_AID_LINK_RID = 3"))
            .arg(of("ST_15006_AID = 5"))
            .arg(rowsOf("ST_15000", "ST_15001_MID <> 2501001"));
    };
    ASSERT_EQ(evaluations(), "3 2 4 1 | 1");

    // One point: its two rows; the question names them.
    auto points = makePage<kelpo::SamplePointsPage>("TS_3100", 3100);
    // The points page works on this list, so it is filled directly with the points of sample 1.
    series.liste_Points = std::move(*TPoints::load_Point(kSeries, 1));
    // The second point is link 2 of activity 2, which has two evaluation rows; the second number
    // of the state therefore drops from 2 to 0.
    setNumber(points.get(), "L_3102_lfdnr", 2);
    msgs.clear();
    deleteAsWindow(*points, nullptr);
    ASSERT_EQ(msgs.shown.size(), 1);
    EXPECT_EQ(msgs.shown[0].text,
              kelpo::EntryPage::message(28) + "2?\nDeleted with it - evaluation rows of Calculate: 2.");
    EXPECT_EQ(evaluations(), "3 0 4 1 | 1");

    // A sample: the rows of its points; No first deletes nothing.
    auto samples = makePage<kelpo::SamplesPage>("TS_3000", 3000);
    samples->load();
    setNumber(samples.get(), "L_3003_lfdnr", 1);
    msgs.clear();
    // Answer 1 is No here. The import question must not follow, which the single message below
    // confirms.
    msgs.queueAnswer(1);
    deleteAsWindow(*samples, nullptr);
    ASSERT_EQ(msgs.shown.size(), 1);
    // Only one point is counted because the other was deleted above; the point left, link 1 of
    // activity 1, has the three evaluation rows.
    EXPECT_EQ(msgs.shown[0].text, "Delete the sample (Measuring point \"Point 1\")?\nDeleted with it - sample points: "
                                  "1, analysis values: 1, readings of its raw-data import: 2, evaluation rows of "
                                  "Calculate: 3, measuring-point pictures: 1.");
    EXPECT_EQ(evaluations(), "3 0 4 1 | 1");
    msgs.clear();
    deleteAsWindow(*samples, nullptr);
    // The three rows of link 1 of activity 1 are gone, while the row with the same link id under
    // activity 5 stays.
    EXPECT_EQ(evaluations(), "0 0 4 1 | 1");

    // An activity: the rows of the points linked to it.
    exec("INSERT INTO ST_5000 (ST_5001_MID, ST_5005_AID) VALUES (?, 3)", {kSeries});
    auto activities = makePage<kelpo::ActivitiesPage>("TS_5000", 5000);
    activities->load();
    setNumber(activities.get(), "L_5005_lfdnr", 1);
    msgs.clear();
    deleteAsWindow(*activities, nullptr);
    ASSERT_EQ(msgs.shown.size(), 1);
    EXPECT_EQ(msgs.shown[0].text, kelpo::EntryPage::message(23) +
                                      "1?\nDeleted with it - sample points: 1, evaluation rows of Calculate: 4.");
    EXPECT_EQ(evaluations(), "0 0 0 1 | 1");
    // Of the four points, one went by itself, one with sample 1 and one with activity 3; sample
    // 2's point of activity 5 is left.
    EXPECT_EQ(rowsOf("ST_3100", "1 = 1"), 1);
}

// The rows of a deleted point that another point of the series, which
// stays, shares by link id and activity stay with that point: sample 2's
// point has link 1 of activity 1 as sample 1's first point has.
TEST_F(RecordDeleteTest, EvaluationRowsAPointThatStaysSharesStay)
{
    struct Case {
        const char* what;
        bool sample;   // the whole sample 1, else its first point
        const char* after;
    };
    // Deleting the first point alone leaves all rows: its three are shared and the other two
    // belong to a point that stays, hence "3 2". Deleting the sample takes the second point as
    // well, whose two rows nobody shares, hence "3 0".
    for (const Case c : {Case{"one point", false, "3 2"}, Case{"a sample", true, "3 0"}}) {
        SCOPED_TRACE(c.what);
        // Both rounds insert the same rows, so the tables are emptied first; otherwise the second
        // round would start from what the first left behind.
        for (const char* table : {"ST_15000", "ST_3100", "ST_3000"})
            exec(QStringLiteral("DELETE FROM %1").arg(QLatin1String(table)));
        storeSamples();
        // Sample 2 gets a point with the same link id and activity as sample 1's first point.
        // Evaluation rows name nothing else of a point, so they fit both.
        exec("INSERT INTO ST_3100 (ST_3101_MID, ST_3102_MP_ID, ST_3103_SID, ST_3104_AID_LINK_RID, ST_3105_AID) "
             "VALUES (?, 2, 2, 1, 1)",
             {kSeries});
        int rid = 0;
        for (auto [link, aid, rows] : {std::tuple{1, 1, 3}, {2, 2, 2}})
            for (int r = 0; r < rows; ++r)
                exec("INSERT INTO ST_15000 (ST_15001_MID, ST_15002_EVALUATION, ST_15003_RID, "
                     "ST_15005_AID_LINK_RID, ST_15006_AID) VALUES (?, 1, ?, ?, ?)",
                     {kSeries, ++rid, link, aid});
        // Link 1 of activity 1, link 2 of activity 2.
        const auto evaluations = [] {
            return QStringLiteral("%1 %2")
                .arg(rowsOf("ST_15000", "ST_15005_AID_LINK_RID = 1 AND ST_15006_AID = 1"))
                .arg(rowsOf("ST_15000", "ST_15005_AID_LINK_RID = 2 AND ST_15006_AID = 2"));
        };
        ASSERT_EQ(evaluations(), "3 2");
        msgs.clear();
        if (c.sample) {
            auto samples = makePage<kelpo::SamplesPage>("TS_3000", 3000);
            samples->load();
            setNumber(samples.get(), "L_3003_lfdnr", 1);
            deleteAsWindow(*samples, nullptr);
        } else {
            auto points = makePage<kelpo::SamplePointsPage>("TS_3100", 3100);
            series.liste_Points = std::move(*TPoints::load_Point(kSeries, 1));
            setNumber(points.get(), "L_3102_lfdnr", 1);
            deleteAsWindow(*points, nullptr);
        }
        // Sample 1 had two points: one remains after the single delete, none after the sample's.
        EXPECT_EQ(rowsOf("ST_3100", "ST_3103_SID = 1"), c.sample ? 0 : 1);
        EXPECT_EQ(evaluations(), c.after);
        EXPECT_EQ(rowsOf("ST_3100", "ST_3103_SID = 2 AND ST_3104_AID_LINK_RID = 1 AND ST_3105_AID = 1"), 1);
    }
}

// Deletes from the readings' table are made to fail, so the branch cannot be completed. Whatever
// was deleted before that step must be back, and the list in memory and the number shown must not
// have moved on either.
TEST_F(RecordDeleteTest, FailingStepDeletesNothing)
{
    storeSamples();
    storeImports();
    seriesdb::refuseDeletesFrom(QStringLiteral("ST_11100"));
    auto page = makePage<kelpo::SamplesPage>("TS_3000", 3000);
    page->load();
    const QString before = sampleState();
    setNumber(page.get(), "L_3003_lfdnr", 2);
    deleteAsWindow(*page, nullptr);
    // Comparing the whole state string catches a partial delete in each of the six tables, not
    // just in the one that failed.
    EXPECT_EQ(sampleState(), before);
    EXPECT_TRUE(msgs.lastText().contains("refused by test")) << msgs.lastText().toStdString();
    EXPECT_EQ(series.liste_Samples.size(), 2u);
    EXPECT_EQ(numberOf(page.get(), "L_3003_lfdnr"), "2");
}

// Walks one list of three points down to none, deleting in turn an unstored one, the last, the
// first and the only one left. Each step checks which number the page shows next.
TEST_F(RecordDeleteTest, PointsShowTheirNeighbourOrAnEmptyGrid)
{
    storeSamples();
    // A third point for sample 1, link 4 of activity 1. The list then holds the links 1, 2 and 4,
    // so a running number and a link id differ at the third place.
    exec("INSERT INTO ST_3100 (ST_3101_MID, ST_3102_MP_ID, ST_3103_SID, ST_3104_AID_LINK_RID, ST_3105_AID) "
         "VALUES (?, 1, 1, 4, 1)",
         {kSeries});
    auto page = makePage<kelpo::SamplePointsPage>("TS_3100", 3100);
    series.liste_Points = std::move(*TPoints::load_Point(kSeries, 1));
    ASSERT_EQ(series.liste_Points.size(), 3u);

    // A point beyond the list was never stored.
    setNumber(page.get(), "L_3102_lfdnr", 4);
    deleteAsWindow(*page, nullptr);
    EXPECT_EQ(msgs.lastText(), kelpo::EntryPage::message(28) + "4?");
    EXPECT_EQ(rowsOf("ST_3100", "ST_3103_SID = 1"), 3);

    // Loaded afresh, so the next delete starts from the three stored points whatever the one
    // before did to the list.
    series.liste_Points = std::move(*TPoints::load_Point(kSeries, 1));
    setNumber(page.get(), "L_3102_lfdnr", 3);
    deleteAsWindow(*page, nullptr);
    // Number 3 must have meant the third point, link 4, not a link with the id 3.
    EXPECT_EQ(rowsOf("ST_3100", "ST_3103_SID = 1 AND ST_3104_AID_LINK_RID = 4"), 0);
    EXPECT_EQ(numberOf(page.get(), "L_3102_lfdnr"), "2") << "the last one gone: the one before it";
    ASSERT_EQ(series.liste_Points.size(), 2u);

    setNumber(page.get(), "L_3102_lfdnr", 1);
    deleteAsWindow(*page, nullptr);
    EXPECT_EQ(numberOf(page.get(), "L_3102_lfdnr"), "1") << "the next one moved up";
    ASSERT_EQ(series.liste_Points.size(), 1u);
    // Of the links 1 and 2 the first was deleted, so link 2 now stands first. Its running number
    // changes from 2 to 1 while its link id stays.
    EXPECT_EQ(series.liste_Points[0]->mST_3104_AID_LINK_RID, 2);
    EXPECT_EQ(series.liste_Points[0]->mLfdNr, 1);

    // Puts an extra row and some text into the grid, so that the checks below can tell a grid that
    // was emptied from one that was never filled.
    page->ASG_3100->setRowCount(3);
    page->ASG_3100->setCells(0, 1, "x");
    deleteAsWindow(*page, nullptr);
    // With no point left the page shows 0, and the grid is back to two rows with the cell empty.
    EXPECT_EQ(numberOf(page.get(), "L_3102_lfdnr"), "0");
    EXPECT_EQ(page->ASG_3100->RowCount(), 2);
    EXPECT_TRUE(page->ASG_3100->Cells(0, 1).isEmpty());
    EXPECT_EQ(rowsOf("ST_3100", "ST_3103_SID = 1"), 0);
    EXPECT_EQ(rowsOf("ST_3100", "ST_3103_SID = 2"), 1);
}

// Two measures at one location, the first linked to activities 1 and 2, the second to activity 1
// only. Deleting the first must take both of its links but not the second's, although they share
// location and activity.
TEST_F(RecordDeleteTest, MeasureGoesWithItsLocalControlsAndEveryLink)
{
    exec("INSERT INTO ST_2000 (ST_2001_MID, ST_2003_LID, ST_2005_LOCATION) VALUES (?, 1, 'Hall')", {kSeries});
    for (int lcid : {1, 2}) {
        exec("INSERT INTO ST_4000 (ST_4001_MID, ST_4003_LID, ST_4004_LCID) VALUES (?, 1, ?)", {kSeries, lcid});
        exec("INSERT INTO ST_4100 (ST_4101_MID, ST_4103_LID, ST_4104_LCID, ST_4110_LC_ID_NO) VALUES (?, 1, ?, 1)",
             {kSeries, lcid});
    }
    for (int aid : {1, 2})
        exec("INSERT INTO ST_5400 (ST_5401__MID, ST_5403_LID, ST_5404_LCID, ST_5405_AID) VALUES (?, 1, 1, ?)",
             {kSeries, aid});
    exec("INSERT INTO ST_5400 (ST_5401__MID, ST_5403_LID, ST_5404_LCID, ST_5405_AID) VALUES (?, 1, 2, 1)", {kSeries});
    auto page = makePage<kelpo::RmmPage>("TS_4000", 4000);
    series.liste_RMMObject = std::move(*TRMMData::load_RMMData(kSeries, 1));
    setNumber(page.get(), "L_4004_LfdNr", 1);
    deleteAsWindow(*page, nullptr);
    EXPECT_EQ(rowsOf("ST_4000", "ST_4004_LCID = 1"), 0);
    EXPECT_EQ(rowsOf("ST_4100", "ST_4104_LCID = 1"), 0);
    EXPECT_EQ(rowsOf("ST_5400", "ST_5404_LCID = 1"), 0);
    // One row each of the second measure in the three tables makes 3.
    EXPECT_EQ(rowsOf("ST_4000", "ST_4004_LCID = 2") + rowsOf("ST_4100", "ST_4104_LCID = 2") +
                  rowsOf("ST_5400", "ST_5404_LCID = 2"),
              3);
}

// Deletes one of two locations, then the premise with what is left. Measures, links and files are
// stored alike for both locations so that only the location id separates them.
TEST_F(RecordDeleteTest, LocationAndPremiseTakeWhatHangsOnThemById)
{
    for (int lid : {1, 2}) {
        exec("INSERT INTO ST_2000 (ST_2001_MID, ST_2002_PID, ST_2003_LID, ST_2005_LOCATION) VALUES (?, 500, ?, ?)",
             {kSeries, lid, QStringLiteral("Hall %1").arg(lid)});
        // Both locations have a measure numbered 1, so a delete by the measure's number alone
        // would reach into the other location.
        exec("INSERT INTO ST_4000 (ST_4001_MID, ST_4003_LID, ST_4004_LCID) VALUES (?, ?, 1)", {kSeries, lid});
        exec("INSERT INTO ST_5400 (ST_5401__MID, ST_5403_LID, ST_5404_LCID, ST_5405_AID) VALUES (?, ?, 1, 1)",
             {kSeries, lid});
        // The id is raised before each use: files 11 and 12 for location 1, 21 and 22 for location
        // 2.
        int fid = 10 * lid;
        for (const char* position : {"LB", "LG"})
            exec("INSERT INTO ST_2500 (ST_2501_MID, ST_2502_FILE_ID, ST_2503_FILEPOSITION, ST_2504_MARKLOC) "
                 "VALUES (?, ?, ?, ?)",
                 {kSeries, ++fid, QString::fromLatin1(position), QString::number(lid)});
    }
    // This file carries the mark '1' just like those of location 1; only its position 'M' keeps it
    // out of the location's delete.
    exec("INSERT INTO ST_2500 (ST_2501_MID, ST_2502_FILE_ID, ST_2503_FILEPOSITION, ST_2504_MARKLOC) "
         "VALUES (?, 99, 'M', '1')",
         {kSeries});
    exec("INSERT INTO ST_8000 (ST_8001_MID, ST_8008_WID) VALUES (?, 1)", {kSeries});
    exec("INSERT INTO ST_5800 (ST_5801_MID, ST_5808_WID, ST_5809_RID) VALUES (?, 1, 1)", {kSeries});
    // Updates the series row, which must already be there, to the premise id the locations above
    // were given. The check of the id on the premises page would fail otherwise.
    exec("UPDATE ST_1000 SET ST_1002_PID = 500 WHERE ST_1001_MID = ?", {kSeries});
    exec("INSERT INTO BAS_1100 (BAS_1102_PID, BAS_1103_IID, BAS_1104_PREMISE) VALUES (500, 1, 'Works')");

    auto locations = makePage<kelpo::LocationsPage>("TS_2000", 2000);
    locations->load();
    ASSERT_EQ(series.liste_locations.size(), 2u);
    series.indexlocation = 1;
    setNumber(locations.get(), "L_2000_lfdNr", 1);
    deleteAsWindow(*locations, nullptr);
    // Counts cannot be negative, so a sum of 0 means that each of the four is 0.
    EXPECT_EQ(rowsOf("ST_2000", "ST_2003_LID = 1") + rowsOf("ST_4000", "ST_4003_LID = 1") +
                  rowsOf("ST_5400", "ST_5403_LID = 1") + rowsOf("ST_2500", "ST_2504_MARKLOC = '1' AND ST_2503_FILEPOSITION <> 'M'"),
              0);
    EXPECT_EQ(rowsOf("ST_2500", "ST_2504_MARKLOC = '2'"), 2) << "the other location's files stay";

    auto premises = makePage<kelpo::PremisesPage>("TS_1000", 1000);
    premises->load();
    ASSERT_EQ(premises->XE_1002->text(), "500");
    deleteAsWindow(*premises, nullptr);
    for (const char* table : {"ST_1000", "ST_2000", "ST_4000", "ST_5400", "ST_8000", "ST_5800"})
        EXPECT_EQ(rowsOf(table, "1 = 1"), 0) << table;
    // Location 2's two files went with the premise, while the file with position 'M' is kept.
    EXPECT_EQ(rowsOf("ST_2500", "1 = 1"), 1) << "only the series' own document is left";
    // The premise's entry in BAS_1100 is not part of the series and outlives the delete.
    EXPECT_EQ(rowsOf("BAS_1100", "BAS_1102_PID = 500"), 1);
}

// Three deletes build on each other: a period, then its worker, then an activity. The later counts
// depend on what the earlier ones removed.
TEST_F(RecordDeleteTest, PeriodWorkerAndActivityTakeExactlyTheirOwn)
{
    for (int wid : {1, 2})
        exec("INSERT INTO ST_8000 (ST_8001_MID, ST_8008_WID, ST_8021_JOBNAME) VALUES (?, ?, ?)",
             {kSeries, wid, QStringLiteral("Job %1").arg(wid)});
    // Worker 1 twice in activity 1, worker 2 once in activity 2.
    for (auto [wid, rid, aid] : {std::tuple{1, 1, 1}, {1, 2, 1}, {2, 1, 2}})
        exec("INSERT INTO ST_5800 (ST_5801_MID, ST_5808_WID, ST_5809_RID, ST_5805_AID) VALUES (?, ?, ?, ?)",
             {kSeries, wid, rid, aid});

    series.liste_workers = std::move(*series.worker->getworker(kSeries));
    auto times = makePage<kelpo::WorkerTimesPage>("TS_5800", 5800);
    series.liste_worker_times = std::move(*Tworker_timeData::getworker_time(QString::number(kSeries), QString(), "1"));
    // This page needs two numbers, the worker's and that of the period in the worker's list.
    setNumber(times.get(), "L_Worker_LfdNr", 1);
    setNumber(times.get(), "L_5800_lfdnr", 1);
    deleteAsWindow(*times, nullptr);
    EXPECT_EQ(rowsOf("ST_5800", "ST_5808_WID = 1 AND ST_5809_RID = 1"), 0);
    EXPECT_EQ(rowsOf("ST_5800", "ST_5808_WID = 1 AND ST_5809_RID = 2"), 1) << "the other period of that activity";
    EXPECT_EQ(series.liste_worker_times.size(), 1u);

    auto workers = makePage<kelpo::WorkersPage>("TS_8000", 8000);
    workers->load();
    setNumber(workers.get(), "L_8000_LfdNr", 1);
    msgs.clear();
    deleteAsWindow(*workers, nullptr);
    ASSERT_EQ(msgs.shown.size(), 1);
    // Worker 1 had two periods and one was deleted above, so the question counts 1.
    EXPECT_TRUE(msgs.shown[0].text.endsWith("\nDeleted with it - worker exposure times: 1.")) << "the period left";
    EXPECT_EQ(rowsOf("ST_8000", "ST_8008_WID = 1") + rowsOf("ST_5800", "ST_5808_WID = 1"), 0);
    // Worker 2's own row and that worker's single period make 2.
    EXPECT_EQ(rowsOf("ST_8000", "ST_8008_WID = 2") + rowsOf("ST_5800", "ST_5808_WID = 2"), 2);

    for (int aid : {1, 2}) {
        exec("INSERT INTO ST_5000 (ST_5001_MID, ST_5005_AID) VALUES (?, ?)", {kSeries, aid});
        exec("INSERT INTO ST_5100 (ST_5101_MID, ST_5105_AID, ST_5106_SEC_NO) VALUES (?, ?, 1)", {kSeries, aid});
        exec("INSERT INTO ST_5300 (ST_5301_MID, ST_5305_AID, ST_5307_PRO, ST_5308_SORT) VALUES (?, ?, 7, 1)",
             {kSeries, aid});
    }
    auto activities = makePage<kelpo::ActivitiesPage>("TS_5000", 5000);
    activities->load();
    ASSERT_EQ(series.liste_activity.size(), 2u);
    setNumber(activities.get(), "L_5005_lfdnr", 2);
    deleteAsWindow(*activities, nullptr);
    // Each entry holds a table with its condition and completes the SELECT below. The ST_5800 row
    // is worker 2's period in activity 2, which goes with the activity though the worker stays.
    for (const char* where : {"ST_5000 WHERE ST_5005_AID = 2", "ST_5100 WHERE ST_5105_AID = 2",
                              "ST_5300 WHERE ST_5305_AID = 2", "ST_5800 WHERE ST_5805_AID = 2"})
        EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM ") + where), 0) << where;
    // One row of activity 1 in each of the three tables. ST_5800 is left out of the sum because
    // worker 1's period in that activity already went with the worker.
    EXPECT_EQ(rowsOf("ST_5000", "1 = 1") + rowsOf("ST_5100", "1 = 1") + rowsOf("ST_5300", "1 = 1"), 3);
}

} // namespace
