// Every delete of the entry window on a fixture series: the question names
// the record by what the page shows and every kind of row that goes with
// it, with counts, and a confirmed delete takes exactly those rows, stored
// at once.
#include "controls/DateTimeValue.h"
#include "controls/TAlignStringGrid.h"
#include "controls/TDateEdit.h"
#include "controls/TTimeEdit.h"
#include "core/SeriesTables.h"
#include "core/TreeModel.h"
#include "entry/F_Startseite.h"
#include "entry/TreeMaker.h"
#include "entry/pages/EntryPage.h"
#include "tests/support/QtPrinters.h"
#include "tests/support/WindowFixture.h"

#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QPlainTextEdit>
#include <QToolButton>
#include <QRegularExpression>
#include <QTest>
#include <functional>
#include <gtest/gtest.h>

namespace {

class DeleteQuestionsTest : public testsupport::WindowFixture {
public:
    QString caption(const char* label) const { return child<QLabel>(label)->text().trimmed(); }
    template <class T>
    T* widget(const char* name) const
    {
        return child<T>(name);
    }
    const kelpo::ScriptedMessenger& messages() const { return msgs; }

protected:
    static constexpr int kSeries = 2501071;

    void SetUp() override { ASSERT_NO_FATAL_FAILURE(WindowFixture::SetUp()); }

    void TearDown() override
    {
        window.reset();
        delete F_Startseite;
        F_Startseite = nullptr;
        WindowFixture::TearDown();
    }

    static QString count(QString sql)
    {
        return testsupport::queryRows(sql.replace('?', QString::number(kSeries))).join(' ');
    }

    static void settle()
    {
        for (int i = 0; i < 10; ++i)
            QCoreApplication::processEvents();
    }
};

// Beside the fixture series: documents, analysis values, a raw-data import
// with its readings, evaluation rows, secondary sources, a local control, a
// climate record and the exchange's key row, each held by the records named.
//   sample 1 "S1"     values 1, 2; picture; import of raw1.txt, 3 readings
//   point RID 1       (sample 1, activity 1): 1 evaluation row
//   point RID 2       (sample 1, activity 2): 2 evaluation rows
//   activity 1        "Grinding", 1 secondary source
//   activity 2        "Welding long run", 2 secondary sources, the measure
//                     LID 1 LCID 1 alone with its local control
//   location 1        a document
void storeWhatGoesWithTheRecords(int mid)
{
    const QString m = QString::number(mid);
    QStringList sql{
        // The first ones take the series id as %1.
        "UPDATE ST_3000 SET ST_3012_ORGSAMPNO = 'S' || ST_3003_SID WHERE ST_3001_MID = %1",
        "UPDATE ST_5000 SET ST_5040_AC_TEXT = IIF(ST_5005_AID = 1, 'Grinding', 'Welding long run') "
        "WHERE ST_5001_MID = %1",
        "INSERT INTO ST_2500 (ST_2501_MID, ST_2502_FILE_ID, ST_2503_FILEPOSITION, ST_2504_MARKLOC, ST_2510_SHORT_NAME, "
        "ST_2511_FILENAME) VALUES (%1, 11, 'R', '1', 'raw', 'raw1.txt')",
        "INSERT INTO ST_2500 (ST_2501_MID, ST_2502_FILE_ID, ST_2503_FILEPOSITION, ST_2504_MARKLOC, ST_2510_SHORT_NAME, "
        "ST_2511_FILENAME) VALUES (%1, 21, 'SG', '1', 'filter', 'filter.png')",
        "INSERT INTO ST_2500 (ST_2501_MID, ST_2502_FILE_ID, ST_2503_FILEPOSITION, ST_2504_MARKLOC, ST_2510_SHORT_NAME, "
        "ST_2511_FILENAME) VALUES (%1, 31, 'LB', '1', 'plan', 'plan.pdf')",
        "INSERT INTO ST_11000 (ST_11001_MID, ST_11002_IMID, ST_11003_SID, ST_11005_FID) VALUES (%1, 1, 1, 11)",
        "INSERT INTO ST_4100 (ST_4101_MID, ST_4103_LID, ST_4104_LCID, ST_4110_LC_ID_NO, ST_4120_LC_CODE) "
        "VALUES (%1, 1, 1, 4, 'E1.2')",
        "INSERT INTO ST_4500 (ST_4501__MID) VALUES (%1)",
        "INSERT INTO ST_14000 (ST_14001_MID) VALUES (%1)",
    };
    for (int r = 1; r <= 3; ++r)
        sql << QStringLiteral("INSERT INTO ST_11100 (ST_11101_MID, ST_11102_IMID, ST_11103_RSID, ST_11104_ISID) "
                              "VALUES (%1, 1, %2, 0)").arg(m).arg(r);
    for (auto [vid, title] : {std::pair{1, "Mass concentration"}, {2, "Number concentration"}})
        sql << QStringLiteral("INSERT INTO ST_9000 (ST_9001_MID, ST_9002_MPID, ST_9003_SID, ST_9004_VID, ST_9005_SORT, "
                              "ST_9021_VDE_CODE, ST_9022_VDE_PLAIN) VALUES (%1, 1, 1, %2, %2, %3, '%4')")
                   .arg(m).arg(vid).arg(1000 + vid).arg(QLatin1String(title));
    for (auto [rid, aid, rows] : {std::tuple{1, 1, 1}, {2, 2, 2}})
        for (int e = 1; e <= rows; ++e)
            sql << QStringLiteral("INSERT INTO ST_15000 (ST_15001_MID, ST_15002_EVALUATION, ST_15003_RID, "
                                  "ST_15005_AID_LINK_RID, ST_15006_AID) VALUES (%1, 1, %2, %3, %4)")
                       .arg(m).arg(rid * 10 + e).arg(rid).arg(aid);
    for (auto [aid, no] : {std::pair{1, 1}, {2, 1}, {2, 2}})
        sql << QStringLiteral("INSERT INTO ST_5100 (ST_5101_MID, ST_5105_AID, ST_5106_SEC_NO, ST_5161_SECSOURCE_TYPE) "
                              "VALUES (%1, %2, %3, NULL)").arg(m).arg(aid).arg(no);
    for (int i = 0; i < 9; ++i)
        sql[i] = sql[i].arg(m);
    testsupport::SupportWrites own;
    for (const QString& q : sql)
        NDM->IBDb1.executeImmediate(q);
}

// The rows of every table of the series, "table:count" each.
QString rowsOfEveryTable(int mid)
{
    QStringList out;
    for (const kelpo::SeriesTable& t : kelpo::seriesTables())
        out << t.table + ':' +
                   testsupport::queryRows(QStringLiteral("SELECT COUNT(*) FROM %1 WHERE %2 = %3")
                                              .arg(t.table, t.seriesColumn)
                                              .arg(mid))
                       .join(QString());
    return out.join(' ');
}

// `rows` with the counts of `changes` ("table:count ...") put in.
QString withChanges(const QString& rows, const QString& changes)
{
    QStringList out = rows.split(' ');
    for (const QString& c : changes.split(' ', Qt::SkipEmptyParts))
        for (QString& r : out)
            if (r.section(':', 0, 0) == c.section(':', 0, 0))
                r = c;
    return out.join(' ');
}

// Every line of the activity tree, top to bottom.
QStringList treeLines(const kelpo::TreeModel& tree)
{
    QStringList out;
    for (const kelpo::TreeNode* a : tree.root()->children()) {
        out << a->firstLine();
        for (const kelpo::TreeNode* c : a->children())
            out << "  " + c->firstLine();
    }
    return out;
}

TEST_F(DeleteQuestionsTest, EachQuestionNamesTheRecordAndEveryKindOfRowThatGoes)
{
    using T = TTreeMaker;
    session.mAnalytic = true;
    const auto click = [this](const char* name) {
        QTest::mouseClick(widget<QAbstractButton>(name), Qt::LeftButton);
        settle();
    };
    const auto toolbarDelete = [this] { window->SB_loeschenClick(window.get()); };
    const auto valueDelete = [this] {
        auto* panel = window->findChild<QWidget*>("P_Value_1");
        ASSERT_NE(panel, nullptr);
        QTest::mouseClick(panel->findChild<QAbstractButton*>("SB_Delete_Value_1"), Qt::LeftButton);
    };
    struct Case {
        const char* what;
        int node;
        std::function<void()> show;      // to the record deleted, after the node
        std::function<void()> act;       // the delete
        std::vector<int> answers;        // of the boxes in turn; OK when none is left
        const char* question;            // the first box's text
        const char* changes;             // the counts after, of the tables that change
    };
    const char* allValues = "Delete all 2 analysis values of the sample (Sample number \"S1\", Measuring point "
                            "\"Point 1\")? The sample itself stays.";
    const char* oneValue = "Delete the analysis value 1 \"Mass concentration\" of the sample (Sample number \"S1\", "
                           "Measuring point \"Point 1\")?\nOnly this value goes; the other values of the sample "
                           "stay: 1.";
    const std::vector<Case> cases{
        {"series", T::kMeasurement, {}, toolbarDelete, {},
         "Measurement series 2501071 will be deleted. Continue?\nDeleted with it - premise links: 1, locations: 2, "
         "samples: 2, sample points: 4, risk-management measures: 3, local controls: 1, activities: 2, secondary "
         "sources: 3, links of measures to activities: 3, workers: 2, worker exposure times: 4, materials: 2, used "
         "materials: 2, analysis values: 2, documents and pictures: 3, raw-data imports: 1, readings of raw-data "
         "imports: 3, evaluation rows of Calculate: 3, climate records: 1.",
         "ST_0000:0 ST_1000:0 ST_2000:0 ST_2500:0 ST_3000:0 ST_3100:0 ST_4000:0 ST_4100:0 ST_4500:0 ST_5000:0 "
         "ST_5100:0 ST_5300:0 ST_5400:0 ST_5800:0 ST_7000:0 ST_8000:0 ST_9000:0 ST_11000:0 ST_11100:0 ST_14000:0 "
         "ST_15000:0"},
        {"premise", T::kPremise, {}, toolbarDelete, {},
         "Premise number 500 \"Demo works\" will be deleted. Continue?\nDeleted with it - locations: 2, "
         "risk-management measures: 3, local controls: 1, links of measures to activities: 3, workers: 2, worker "
         "exposure times: 4, documents and pictures of the premise and its locations: 1.",
         "ST_1000:0 ST_2000:0 ST_2500:2 ST_4000:0 ST_4100:0 ST_5400:0 ST_5800:0 ST_8000:0"},
        {"location", T::kLocations, {}, toolbarDelete, {},
         "Location \"Hall 1\" will be deleted. Continue?\nDeleted with it - risk-management measures: 2, local "
         "controls: 1, links of measures to activities: 2, documents and pictures of the location: 1.",
         "ST_2000:1 ST_2500:2 ST_4000:1 ST_4100:0 ST_5400:1"},
        {"sample and its import", T::kSamples, {}, toolbarDelete, {},
         "Delete the sample (Sample number \"S1\", Measuring point \"Point 1\")?\nDeleted with it - sample points: "
         "2, analysis values: 2, readings of its raw-data import: 3, evaluation rows of Calculate: 3, "
         "measuring-point pictures: 1.",
         "ST_2500:1 ST_3000:1 ST_3100:2 ST_9000:0 ST_11000:0 ST_11100:0 ST_15000:0"},
        {"sample point", T::kSamplePoints, {}, toolbarDelete, {},
         "Delete the sample point (Activity \"[1] Activities (01.03 08:00-01.03 08:30)\", Sample \"S1\", "
         "Measuring point \"Point 1\")?\nDeleted with it - evaluation rows of Calculate: 1.", "ST_3100:3 ST_15000:2"},
        {"measure", T::kRmm, {}, toolbarDelete, {},
         "[1.1] Risk management measures (01.03 08:01-01.03 11:01) with Control code E1.2 will be deleted. "
         "Continue?\nDeleted with it - local controls: 1, links to activities: 1.", "ST_4000:2 ST_4100:0 ST_5400:2"},
        {"activity", T::kActivities, [&] { click("SB_Right_5000"); }, toolbarDelete, {},
         "Delete the activity (Description \"Welding long run\", Start 01.03.2025 09:00:00, Stop 01.03.2025 "
         "09:30:00)?\nDeleted with it - sample points: 1, evaluation rows of Calculate: 2, secondary sources: 2, "
         "worker exposure times: 2, used materials: 2, risk-management measures linked to it alone: 1, their local "
         "controls: 1, links of measures to it: 1.",
         "ST_3100:3 ST_4000:2 ST_4100:0 ST_5000:1 ST_5100:1 ST_5300:0 ST_5400:2 ST_5800:2 ST_15000:1"},
        {"secondary source", T::kSecondSources, {}, toolbarDelete, {},
         "Delete secondary source no. 1 of the activity (Description \"Grinding\", Start 01.03.2025 08:00:00, Stop "
         "01.03.2025 08:30:00)?", "ST_5100:2"},
        {"worker's period", T::kWorkerTimes, {}, toolbarDelete, {},
         "Worker \"Worker 1 [101]\": Activity \"[1] Activities (01.03 08:00-01.03 08:30)\", Begin of work "
         "01.03.2025 12:01:00, End of work 01.03.2025 13:01:00 will be deleted. Continue?", "ST_5800:3"},
        {"worker", T::kWorkers, {}, toolbarDelete, {},
         "Worker number 101 (Worker 1) will be deleted. Continue?\nDeleted with it - worker exposure times: 2.", "ST_5800:2 ST_8000:1"},
        {"material", T::kMaterials, {}, toolbarDelete, {},
         "Delete material no. 1 \"Paint\"?\nDeleted with it - used materials: 1.", "ST_5300:1 ST_7000:1"},
        {"used materials of an activity", T::kUsedMaterials, {}, toolbarDelete, {},
         "Delete the used materials of the activity \"[2] Activities (01.03 09:00-01.03 09:30)\"?\nDeleted with it "
         "- used materials: 2.", "ST_5300:0"},
        {"all analysis values of a sample", T::kAnalysis, {}, toolbarDelete, {}, allValues, "ST_9000:0"},
        {"all analysis values, answered No", T::kAnalysis, {}, toolbarDelete, {1}, allValues, ""},
        {"one analysis value", T::kAnalysis, {}, valueDelete, {}, oneValue, "ST_9000:1"},
        {"one analysis value, answered No", T::kAnalysis, {}, valueDelete, {1}, oneValue, ""},
    };
    QString stored;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_NO_FATAL_FAILURE(showFixtureSeries(kSeries, [] { storeWhatGoesWithTheRecords(kSeries); }));
        window->series.lfdNrRelationTree = 0;
        window->series.lfdnrRelationTreeFirstOrder = 0;
        ASSERT_NO_FATAL_FAILURE(choose(c.node));
        settle();
        if (c.show)
            c.show();
        const QString before = rowsOfEveryTable(kSeries);
        if (stored.isEmpty())
            stored = before;
        ASSERT_EQ(before, stored);
        msgs.clear();
        for (int a : c.answers)
            msgs.queueAnswer(a);
        c.act();
        settle();
        ASSERT_FALSE(msgs.shown.isEmpty());
        EXPECT_EQ(msgs.shown[0].text, QString::fromUtf8(c.question));
        EXPECT_EQ(rowsOfEveryTable(kSeries), withChanges(before, QString::fromLatin1(c.changes)));
        // The activity tree shows what is stored.
        if (!window->series.messserieNr.isEmpty()) {
            const QStringList shown = treeLines(*window->Tree2->model());
            window->load_measurement();
            EXPECT_EQ(shown, treeLines(*window->Tree2->model()));
        }
    }
}

} // namespace

namespace {

// A choice in a combo box as a user makes it.
void pick(QComboBox* combo, const QString& text)
{
    const int i = combo->findText(text, Qt::MatchStartsWith);
    ASSERT_GE(i, 0) << text.toStdString();
    combo->setCurrentIndex(i);
    emit combo->activated(i);
}

} // namespace

// What the user confirmed is stored, and what the user only looked at or
// did not confirm is not: a used-material line deleted and the window
// closed, another product chosen on a stored line, a local control's
// delete, the activity's times on a sample point.
TEST_F(DeleteQuestionsTest, WhatIsConfirmedIsStoredAndWhatIsLookedAtIsNot)
{
    const QString lines = QStringLiteral("SELECT LIST(ST_5307_PRO || ':' || ST_5308_SORT, ' ') FROM (SELECT * FROM "
                                         "ST_5300 WHERE ST_5301_MID = ? ORDER BY ST_5307_PRO)");
    // A used-material line deleted, then the window closed: nothing asked,
    // the line gone for good.
    ASSERT_NO_FATAL_FAILURE(showFixtureSeries(kSeries));
    ASSERT_NO_FATAL_FAILURE(choose(TTreeMaker::kUsedMaterials));
    auto* grid = widget<kelpo::TAlignStringGrid>("ASG_5300");
    grid->setRow(1);
    emit grid->OnClick();
    msgs.clear();
    QTest::mouseClick(widget<QAbstractButton>("SB_Delete_Material"), Qt::LeftButton);
    settle();
    ASSERT_EQ(msgs.shown.size(), 1);
    EXPECT_EQ(msgs.shown[0].text, "Delete the used product \"Paint\" of this activity?");
    EXPECT_EQ(count(lines), "1000002:1");
    EXPECT_TRUE(window->close());
    EXPECT_EQ(msgs.shown.size(), 1) << "nothing is pending";
    EXPECT_EQ(count(lines), "1000002:1");

    // Another product on the stored line: replaced only when the user says so.
    ASSERT_NO_FATAL_FAILURE(showFixtureSeries(kSeries, [] {
        testsupport::supportExecute(
            QStringLiteral("DELETE FROM ST_5300 WHERE ST_5301_MID = %1 AND ST_5307_PRO = 1000002").arg(kSeries));
    }));
    ASSERT_NO_FATAL_FAILURE(choose(TTreeMaker::kUsedMaterials));
    ASSERT_NO_FATAL_FAILURE(pick(widget<QComboBox>("CB_7016_5300"), "Glue"));
    msgs.clear();
    msgs.queueAnswer(1);
    ASSERT_NO_FATAL_FAILURE(choose(TTreeMaker::kActivities));
    settle();
    ASSERT_FALSE(msgs.shown.isEmpty());
    EXPECT_TRUE(msgs.shown[0].text.startsWith("The line of \"Paint\" shows the product \"Glue\" now. Replace "
                                              "\"Paint\" by \"Glue\" in this line?"))
        << msgs.shown[0].text.toStdString();
    EXPECT_EQ(count(lines), "1000001:1") << "No keeps the stored line";
    msgs.clear();
    ASSERT_NO_FATAL_FAILURE(choose(TTreeMaker::kActivities));
    settle();
    ASSERT_EQ(msgs.shown.size(), 1);
    ctrlS();
    settle();
    EXPECT_EQ(count(lines), "1000002:1") << "Yes replaces it";

    // A catalogue entry read on the measures page is no local control:
    // the commit of the measure asks, "Add to List" adds it.
    const QString controls = QStringLiteral(
        "SELECT COALESCE(LIST(ST_4120_LC_CODE), '-') FROM ST_4100 WHERE ST_4101_MID = ?");
    ASSERT_NO_FATAL_FAILURE(showFixtureSeries(kSeries));
    ASSERT_NO_FATAL_FAILURE(choose(TTreeMaker::kRmm));
    ASSERT_NO_FATAL_FAILURE(pick(widget<QComboBox>("CB_RMM_Titel"), "E1.2"));
    typeText(widget<QWidget>("M_4090"), "Read the hood's description");
    msgs.clear();
    msgs.queueAnswer(1);
    QTest::mouseClick(widget<QAbstractButton>("SB_OK_4000"), Qt::LeftButton);
    settle();
    ASSERT_EQ(msgs.shown.size(), 1);
    EXPECT_TRUE(msgs.shown[0].text.startsWith("The catalogue shows \"E1.2 Wetting of the material\", which is no "
                                              "local control of this measure. Add it as a local control?"))
        << msgs.shown[0].text.toStdString();
    EXPECT_EQ(count(controls), "-");
    ASSERT_NO_FATAL_FAILURE(pick(widget<QComboBox>("CB_RMM_Titel"), "E1.2"));
    msgs.clear();
    QTest::mouseClick(widget<QAbstractButton>("SB_AddLocalControl"), Qt::LeftButton);
    settle();
    EXPECT_TRUE(msgs.shown.isEmpty());
    EXPECT_EQ(count(controls), "E1.2") << "Add to List adds it";
    // Its delete names it by its catalogue entry.
    auto* local = widget<kelpo::TAlignStringGrid>("ASG_localcontrol");
    local->setRow(1);
    msgs.queueAnswer(1);
    QTest::mouseClick(widget<QAbstractButton>("SB_Delete_LocalControl"), Qt::LeftButton);
    settle();
    ASSERT_FALSE(msgs.shown.isEmpty());
    EXPECT_EQ(msgs.shown.last().text, "Delete the local control E1.2 \"Wetting of the material\" of this measure?");

    // The activity's times on a sample point are shown, not typed.
    ASSERT_NO_FATAL_FAILURE(choose(TTreeMaker::kSamplePoints));
    for (const char* name : {"TE_3125", "TE_3126"}) {
        auto* box = widget<QWidget>(name);
        EXPECT_FALSE(box->isEnabled()) << name;
        EXPECT_TRUE(box->toolTip().contains("activities page")) << name;
    }
}

// An activity's start changed and its stop moved over midnight: the grid
// shows their dates at once, every stored copy (its points', the links of
// measures to it) takes both, the sample points page shows them with dates,
// and after a delete on another page the activity tree still shows what is
// stored.
TEST_F(DeleteQuestionsTest, AnActivitysNewTimesReachEveryCopyAndEveryView)
{
    session.mAnalytic = true;
    ASSERT_NO_FATAL_FAILURE(showFixtureSeries(kSeries, [] { storeWhatGoesWithTheRecords(kSeries); }));
    window->series.lfdNrRelationTree = 0;
    ASSERT_NO_FATAL_FAILURE(choose(TTreeMaker::kActivities));
    QTest::mouseClick(widget<QAbstractButton>("SB_Right_5000"), Qt::LeftButton);
    settle();
    // The start and stop typed as a user types them: 08:45, and the next
    // day, 10:00.
    for (auto [box, keys] : {std::pair{"TE_5025", "084500"}, {"DTP_5026", "02032025"}, {"TE_5026", "100000"}}) {
        QTest::mouseClick(widget<QWidget>(box)->findChildren<QLineEdit*>().value(0), Qt::LeftButton, {}, QPoint(3, 3));
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_A, Qt::ControlModifier);
        for (char c : std::string(keys))
            QTest::keyClick(QApplication::focusWidget(), c);
    }
    QTest::mouseClick(widget<QAbstractButton>("sb_ok_5000"), Qt::LeftButton);
    settle();
    auto* grid = widget<kelpo::TAlignStringGrid>("ASG_5000");
    EXPECT_EQ(grid->Cells(3, 2) + " - " + grid->Cells(4, 2), "01.03.2025 08:45:00 - 02.03.2025 10:00:00");
    ctrlS();
    settle();
    EXPECT_EQ(count("SELECT (SELECT LIST(DISTINCT CAST(ST_5025_AC_TIME_START AS VARCHAR(30)) || ' - ' || "
                    "CAST(ST_5026_AC_TIME_STOP AS VARCHAR(30))) FROM ST_5000 WHERE ST_5001_MID = ? AND ST_5005_AID = "
                    "2) || ' | ' || (SELECT LIST(DISTINCT CAST(ST_3125_AC_TIMESTART AS VARCHAR(30)) || ' - ' || "
                    "CAST(ST_3126_AC_TIMESTOP AS VARCHAR(30))) FROM ST_3100 WHERE ST_3101_MID = ? AND ST_3105_AID = 2) "
                    "|| ' | ' || (SELECT LIST(DISTINCT CAST(ST_5425_AC_TIME_START AS VARCHAR(30)) || ' - ' || "
                    "CAST(ST_5426_AC_TIME_STOP AS VARCHAR(30))) FROM ST_5400 WHERE ST_5401__MID = ? AND ST_5405_AID = "
                    "2) FROM RDB$DATABASE"),
              "2025-03-01 08:45:00.0000 - 2025-03-02 10:00:00.0000 | 2025-03-01 08:45:00.0000 - 2025-03-02 "
              "10:00:00.0000 | 2025-03-01 08:45:00.0000 - 2025-03-02 10:00:00.0000");

    // The point of that activity: the sample's and the activity's times with their dates.
    ASSERT_NO_FATAL_FAILURE(choose(TTreeMaker::kSamplePoints));
    QTest::mouseClick(widget<QAbstractButton>("SB_Right_3100"), Qt::LeftButton);
    settle();
    QStringList shown;
    for (auto [date, time] : {std::pair{"DTP_3114", "TE_3114"}, {"DTP_3115", "TE_3115"}, {"DTP_3125", "TE_3125"},
                              {"DTP_3126", "TE_3126"}})
        shown << kelpo::toQDateTime(widget<kelpo::TDateEdit>(date)->Datum() + widget<kelpo::TTimeEdit>(time)->Zeit())
                     .toString("dd.MM.yyyy HH:mm");
    EXPECT_EQ(shown.join(", "), "01.03.2025 08:00, 01.03.2025 10:00, 01.03.2025 08:45, 02.03.2025 10:00");

    // A delete on another page: the tree holds each stored link once.
    ASSERT_NO_FATAL_FAILURE(choose(TTreeMaker::kAnalysis));
    msgs.clear();
    window->SB_loeschenClick(window.get());
    settle();
    ASSERT_EQ(count("SELECT COUNT(*) FROM ST_9000 WHERE ST_9001_MID = ?"), "0");
    const QStringList afterDelete = treeLines(*window->Tree2->model());
    EXPECT_EQ(afterDelete.filter(QRegularExpression("^  \\[1\\.1\\] Risk")).size(), 1) << afterDelete.join('\n').toStdString();
    window->load_measurement();
    EXPECT_EQ(afterDelete, treeLines(*window->Tree2->model()));
}

// After a delete Cancel has nothing to drop; what is typed next is
// something to drop again, so the Cancel a refusal names works.
TEST_F(DeleteQuestionsTest, WhatIsTypedAfterADeleteCanBeCancelled)
{
    ASSERT_NO_FATAL_FAILURE(showFixtureSeries(kSeries));
    window->series.lfdNrRelationTree = 0;
    window->series.lfdnrRelationTreeFirstOrder = 0;
    ASSERT_NO_FATAL_FAILURE(choose(TTreeMaker::kWorkerTimes));
    msgs.clear();
    window->SB_loeschenClick(window.get());
    settle();
    ASSERT_EQ(count("SELECT COUNT(*) FROM ST_5800 WHERE ST_5801_MID = ? AND ST_5808_WID = 1"), "1");
    EXPECT_FALSE(window->SB_abbruch->isEnabled());
    typeText(widget<QWidget>("M_5890"), "Typed after the delete");
    EXPECT_TRUE(window->SB_abbruch->isEnabled());
    QTest::mouseClick(window->SB_abbruch, Qt::LeftButton);
    settle();
    EXPECT_EQ(widget<QPlainTextEdit>("M_5890")->toPlainText(), "");
    EXPECT_EQ(count("SELECT COUNT(*) FROM ST_5800 WHERE ST_5801_MID = ? AND ST_5890_REM_WORKING IS NOT NULL"), "0");
}
