// The samples and sample-points pages alone: the loaders over stored samples
// and points (measuring points, tree node, clamps) and the saves.
#include "controls/DateTimeValue.h"
#include "controls/TAlignStringGrid.h"
#include "controls/TDateEdit.h"
#include "controls/TRadioGroup.h"
#include "controls/TTimeEdit.h"
#include "controls/TXEdit.h"
#include "core/ActivityData.h"
#include "core/IBLookupQuery.h"
#include "core/KelpoAdmin.h"
#include "core/SampleData.h"
#include "core/TreeModel.h"
#include "entry/ComboBox.h"
#include "entry/pages/SamplesPage.h"
#include "tests/entry/pages/SubRecordPageFixture.h"

#include <QApplication>
#include <QFile>
#include <QTemporaryDir>
#include <QFrame>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QToolButton>
#include <QtTest/QTest>

#include <functional>

namespace {

// Runs the samples page and the sample points page over a small stored set of samples, without the
// main window. A test stores rows first, then lets a page load them into the lists of `series`,
// changes fields or list entries, and saves through saveAsWindow; the result is read back from the
// database, from `series` and from the page's widgets. What the pages report arrives in `msgs` and
// `services`, so many tests end by checking that no message was shown. Rows must be stored before
// load(), since a page shows what was there when it loaded. The derived fixtures keep one page as
// a member and drive its buttons.
class SamplesPageTest : public testsupport::SubRecordPageFixture {
protected:
    // The measuring point's number and its name are passed separately, so two samples can carry
    // the same name under different numbers. The sampling time is fixed from 08:00 to 10:00, and
    // the sampling ID follows from the number: sid 3 gives "S-3". Nothing is stored until
    // save_Samples.
    static std::unique_ptr<TSampleData> sample(int sid, int mpid, const QString& point)
    {
        auto s = std::make_unique<TSampleData>();
        s->mST_3001_MID = kSeries;
        s->mST_3002_MPID = mpid;
        s->mST_3003_SID = sid;
        s->mST_3004_DID = 1;
        s->mST_3007_MP_NAME = point;
        s->mST_3012_ORGSAMPNO = QStringLiteral("S-%1").arg(sid);
        s->mST_3014_SAMP_START = QStringLiteral("23.05.2025 08:00:00");
        s->mST_3015_SAMP_STOP = QStringLiteral("23.05.2025 10:00:00");
        return s;
    }

    // Links the sample to activity 1 under the link id `rid`. The point's own sampling times are
    // left unset, so a test that compares stored point times has to write them first.
    static std::unique_ptr<TPoints> point(int sid, int rid)
    {
        auto p = std::make_unique<TPoints>();
        p->mST_3101_MID = kSeries;
        p->mST_3103_SID = sid;
        p->mST_3104_AID_LINK_RID = rid;
        p->mST_3105_AID = 1;
        return p;
    }

    // Samples 1 and 2 at the measuring point "Bench", 3 without a point;
    // sample 1 has two points, sample 2 one.
    void storeSamples()
    {
        testsupport::SupportWrites own;
        storeReferenceRows();
        TSampleList samples;
        // The load test depends on "Bench" standing here under two numbers, 1 and 2: it expects
        // the name to be listed once, with the number of the first sample.
        samples.push_back(sample(1, 1, QStringLiteral("Bench")));
        samples.push_back(sample(2, 2, QStringLiteral("Bench")));
        samples.push_back(sample(3, 0, QString()));
        ASSERT_TRUE(TSampleData::save_Samples(samples));
        // The link ids run on across the samples instead of starting again at 1: sample 1 has 1
        // and 2, sample 2 has 3.
        TPointsList first;
        first.push_back(point(1, 1));
        first.push_back(point(1, 2));
        ASSERT_TRUE(TPoints::save_Point(first));
        TPointsList second;
        second.push_back(point(2, 3));
        ASSERT_TRUE(TPoints::save_Point(second));
    }

    static void exec(const QString& sql) { testsupport::supportExecute(sql); }

    // Counts in the database, not in series.liste_Points. An empty result also reads as 0, because
    // value(0) then gives an empty string and toInt turns that into 0.
    int storedPoints(int sid)
    {
        return rows(QStringLiteral("SELECT COUNT(*) FROM ST_3100 WHERE ST_3103_SID = %1").arg(sid)).value(0).toInt();
    }
};

TEST_F(SamplesPageTest, LoadListsEachMeasuringPointOnceAndAddsTheSamplePointsNode)
{
    storeSamples();
    // A leftover point of a sample that is not stored. The load has to clear it, otherwise a later
    // save could take it for a point of the shown sample.
    series.liste_Points.push_back(point(9, 9));
    auto page = makePage<kelpo::SamplesPage>("TS_3000", 3000);
    page->load();

    ASSERT_EQ(series.liste_Samples.size(), 3u);
    EXPECT_TRUE(series.liste_Points.empty());
    EXPECT_EQ(page->CB_3007->count(), 1);
    // The code list has a leading "-1" line that the measuring point combo does not show, hence
    // two lines against one item. The situation combo further down differs: there the first line
    // appears as an empty item, so both counts agree.
    EXPECT_EQ(services.codeList(3007), (QStringList{"-1", "Bench=1"}));
    ASSERT_EQ(series.liste_SamplesPoint.size(), 1u);
    EXPECT_EQ(series.liste_SamplesPoint[0]->mSID, 1);
    EXPECT_EQ(series.liste_SamplesPoint[0]->mLfdnr, 1);
    ASSERT_NE(nodeOf(TTreeMaker::kSamplePoints), nullptr);
    EXPECT_EQ(nodeOf(TTreeMaker::kSamplePoints)->parentNode(), nodeOf(TTreeMaker::kSamples));
    EXPECT_EQ(page->L_3003_lfdnr->text(), "1");
    EXPECT_EQ(series.samplesData->mST_3003_SID, 1);
    EXPECT_EQ(series.indexsample, 1);

    // Devices of the institute by internal name; the grid's fixed columns.
    EXPECT_EQ(page->CB_3004->count(), 2);
    EXPECT_EQ(services.codeList(3004).value(0), "-1");
    EXPECT_EQ(page->ASG_3000->ColCount(), 6);
    EXPECT_EQ(page->ASG_3000->Cells(2, 0), "Sampling ID");
    EXPECT_EQ(page->ASG_3000->ColWidths(1), 150);
    // Situation and collection media: an empty first item, then the data
    // lines with the codes as item data.
    const QStringList situations = services.codeList(3008);
    ASSERT_GT(situations.size(), 1);
    EXPECT_EQ(page->CB_3008->count(), situations.size());
    EXPECT_EQ(page->CB_3008->itemText(0), "");
    // The code is what follows the last '=', so a label that itself contains '=' would still be
    // split correctly. The size check above guards the access to the second line.
    EXPECT_EQ(page->CB_3008->itemData(1).toString(), situations[1].section(QLatin1Char('='), -1));
    EXPECT_EQ(page->CB_3020->count(), 4);
    EXPECT_EQ(page->CB_3020->itemData(2).toString(), "2");
    EXPECT_TRUE(msgs.shown.isEmpty()) << msgs.lastText().toStdString();

    // Another series without samples: nothing of the first stays.
    storeOtherSeries();
    // The same page object is loaded again under another series number, so whatever the first load
    // left in lists, combos, grid or tree would show up in the checks below.
    series.messserieNr = QString::number(kOtherSeries);
    page->load();
    EXPECT_TRUE(series.liste_Samples.empty());
    EXPECT_TRUE(series.liste_SamplesPoint.empty());
    EXPECT_EQ(page->CB_3007->count(), 0);
    EXPECT_EQ(page->L_3003_lfdnr->text(), "0");
    // The grid keeps one blank row under its header, so two rows can mean one sample or none. The
    // "0" in the number label is what tells them apart.
    EXPECT_EQ(page->ASG_3000->RowCount(), 2);
    EXPECT_EQ(nodeOf(TTreeMaker::kSamplePoints), nullptr);
}

TEST_F(SamplesPageTest, SaveWritesSamplesAndTheShownSamplesPointsAsOneUnit)
{
    storeSamples();
    auto page = makePage<kelpo::SamplesPage>("TS_3000", 3000);
    page->load();
    series.liste_Samples[2]->mST_3012_ORGSAMPNO = QStringLiteral("S-3b");
    // The load left the point list empty, and one point of sample 1 is put in. Two are stored for
    // that sample, so the count of 1 after the save shows that the list replaces the stored points
    // and is not added to them.
    series.liste_Points.push_back(point(1, 1));

    EXPECT_EQ(saveAsWindow(*page, page.get()), kelpo::TabSave::Saved);
    EXPECT_EQ(rows(QStringLiteral("SELECT ST_3012_ORGSAMPNO FROM ST_3000 WHERE ST_3003_SID = 3")),
              QStringList{"S-3b"});
    EXPECT_EQ(storedPoints(1), 1);
    EXPECT_EQ(storedPoints(2), 1) << "the other samples' points stay";

    // The points fail: the samples are not written either.
    refuseInsertsInto(QStringLiteral("ST_3100"));
    series.liste_Samples[2]->mST_3012_ORGSAMPNO = QStringLiteral("S-3c");
    // A plain object stands in for the toolbar's button, which is told apart by its object name.
    // With this sender the failed save is followed by a reload, so the unsaved "S-3c" in memory
    // falls back to the stored "S-3b".
    QObject saveButton;
    saveButton.setObjectName(QStringLiteral("SB_Speichern"));
    EXPECT_EQ(saveAsWindow(*page, &saveButton), kelpo::TabSave::Failed);
    EXPECT_EQ(rows(QStringLiteral("SELECT ST_3012_ORGSAMPNO FROM ST_3000 WHERE ST_3003_SID = 3")),
              QStringList{"S-3b"});
    EXPECT_EQ(storedPoints(1), 1);
    EXPECT_EQ(series.liste_Samples[2]->mST_3012_ORGSAMPNO, "S-3b") << "the Save button reloads";
}

TEST_F(SamplesPageTest, PointsPageShowsTheParentsPointsWithinTheLists)
{
    storeSamples();
    kelpo::SamplesPage samples(kelpo::EntryPageSpec{QStringLiteral("TS_3000"), 3000, QString()}, series, services);
    // The points page finds its parent samples in the list in `series`, which this load fills, so
    // it has to run before the points page loads.
    samples.load();
    auto page = makePage<kelpo::SamplePointsPage>("TS_3100", 3100);

    // No parent asked for, a point beyond the list: the first of each.
    series.lfdnrRelationTreeFirstOrder = 0;
    series.lfdNrRelationTree = 5;
    page->load();
    EXPECT_EQ(series.indexsample, 1);
    ASSERT_EQ(series.liste_Points.size(), 2u);
    // A point number beyond the end goes back to the first point, not down to the last one: 5 with
    // two points gives 1, not 2.
    EXPECT_EQ(series.lfdNrRelationTree, 1);
    EXPECT_EQ(series.points->mST_3104_AID_LINK_RID, 1);
    EXPECT_EQ(page->E_3102->text(), "Bench");
    EXPECT_EQ(page->L_Bezeichnung_FirstOrder_3100->text(), "S-1");
    // Up leads to higher sample numbers and Down to lower ones. The first sample therefore has
    // only Up, and on the last one Up is off.
    EXPECT_FALSE(page->SB_Order_Down_3100->isEnabled());
    EXPECT_TRUE(page->SB_Order_Up_3100->isEnabled());
    EXPECT_EQ(page->ASG_3100->ColCount(), 7);
    EXPECT_EQ(page->ASG_3100->Cells(5, 0), page->L_3114->text());
    // The product is cut off, not rounded, and the expectation must do the same: a client width of
    // 333 gives 49.95 and so a column of 49 pixels.
    EXPECT_EQ(page->ASG_3100->ColWidths(2), int(page->ASG_3100->ClientWidth() * 0.15));

    // The last sample, which has no points.
    series.lfdnrRelationTreeFirstOrder = 3;
    page->load();
    EXPECT_TRUE(series.liste_Points.empty());
    EXPECT_EQ(page->L_3102_lfdnr->text(), "0");
    EXPECT_FALSE(page->SB_Order_Up_3100->isEnabled());
    EXPECT_TRUE(msgs.shown.isEmpty()) << msgs.lastText().toStdString();

    // A failed write of the points is a failure.
    series.liste_Points.push_back(point(3, 7));
    refuseInsertsInto(QStringLiteral("ST_3100"));
    EXPECT_EQ(saveAsWindow(*page, page.get()), kelpo::TabSave::Failed);
}

// ---------------------------------------------------------------------------
// The record cycle of the samples page
// ---------------------------------------------------------------------------

// The look-up dialog of a test: picks the row whose first value is `pick`,
// or cancels when it is empty.
class PickDialog : public ILookupDialog {
public:
    // The query is held by reference and must outlive the dialog. The text is the dialog's own
    // copy, so a change to the caller's string affects only dialogs created afterwards.
    PickDialog(TIBLookupQuery& q, QString pick) : q_(q), pick_(std::move(pick)) {}
    void FieldSettingsApplied() override {}
    bool ShowModal() override { return !pick_.isEmpty(); }
    // Turns the wanted value into a row index by comparing the first column, trimmed, with the
    // text. The first match wins, and at most one row is returned.
    QList<int> SelectedRows() const override
    {
        TIBQuery& ds = q_.ShownDataSet();
        for (int r = 0; r < ds.RecordCount(); ++r)
            if (ds.AsString(r, 0).trimmed() == pick_)
                return {r};
        // A text that no row carries gives an empty selection, although ShowModal has reported the
        // dialog as accepted.
        return {};
    }
    QString RangeInput() const override { return {}; }

private:
    TIBLookupQuery& q_;
    QString pick_;
};

// Adds a page kept for the whole test and helpers that fill its fields. The page is null until
// open() has run, so setPair and newSample must not be called before it.
class SamplesCycleTest : public SamplesPageTest {
protected:
    void TearDown() override
    {
        // The factory is static and would outlast the test. The one set in this file captures a
        // local string of its test by reference, so a later look-up through it would read a string
        // that no longer exists.
        TIBLookupQuery::setDialogFactory({});
        SamplesPageTest::TearDown();
    }

    // May be called repeatedly in one test. Each call builds a fresh page that reads the database
    // again, so rows changed by SQL beforehand are shown, and the previous page is destroyed once
    // the new one exists.
    void open()
    {
        page = makePage<kelpo::SamplesPage>("TS_3000", 3000);
        page->load();
    }

    // An invalid time, such as a default QTime, empties the time field. Only the fields are set
    // here: a test that wants the duration calculated calls the exit handler of a time field
    // itself.
    void setPair(QDate d1, QTime t1, QDate d2, QTime t2)
    {
        page->DTP_3014->setDatum(kelpo::fromQDate(d1));
        page->TE_3014->setZeit(t1.isValid() ? kelpo::fromQTime(t1) : kelpo::EmptyDateTime);
        page->DTP_3015->setDatum(kelpo::fromQDate(d2));
        page->TE_3015->setZeit(t2.isValid() ? kelpo::fromQTime(t2) : kelpo::EmptyDateTime);
    }

    // A new sample filled enough to be committed.
    void newSample()
    {
        // New comes first because it puts up an empty record, which the following lines fill. The
        // device's change handler is called by hand after the index is set, so that the device
        // fields are filled as after a choice by the user.
        page->SB_New_3000Click();
        setPair(QDate(2025, 5, 23), QTime(8, 0), QDate(2025, 5, 23), QTime(10, 0));
        page->CB_3004->setCurrentIndex(0);
        page->CB_3004Change();
        page->CB_3007->setEditText(QStringLiteral("Bench"));
    }

    std::unique_ptr<kelpo::SamplesPage> page;
};

TEST_F(SamplesCycleTest, SamplingTimeFromTheStartAndStopPair)
{
    open();
    // Crosses midnight: 2 hours up to 24:00 and 6:30 after it make 08:30. A calculation from the
    // times alone, without the dates, would come out negative.
    setPair(QDate(2025, 5, 23), QTime(22, 0), QDate(2025, 5, 24), QTime(6, 30));
    page->TE_3014Exit();
    EXPECT_EQ(page->E_3016->text(), "08:30:00");
    // Only the start date moves, to the day of the stop, so 22:00 now lies after 06:30. The
    // duration calculated before has to disappear and must not stay beside times it no longer
    // fits.
    setPair(QDate(2025, 5, 24), QTime(22, 0), QDate(2025, 5, 24), QTime(6, 30));
    page->TE_3015Exit();
    EXPECT_EQ(page->E_3016->text(), "") << "a stop before the start gives no time";
}

// A double click on another line of the grid leaves the shown sample: what
// was typed into it is committed first, as OK commits it, then the line's
// sample is shown. A sample that OK would refuse is not left.
TEST_F(SamplesCycleTest, GridDoubleClickCommitsTheShownSampleThenShowsThatLine)
{
    storeSamples();
    exec("DELETE FROM ST_3100 WHERE ST_3103_SID = 2");
    exec("DELETE FROM ST_3000 WHERE ST_3003_SID = 2");
    open();
    // The clicks below go to real pixel positions, so the page must be laid out and exposed, and
    // large enough for the grid's cells to have a rectangle that is not empty.
    page->resize(1280, 900);
    page->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(page.get()));
    ASSERT_EQ(page->ASG_3000->RowCount(), 3) << "header and two samples, no blank line";
    // Sends key events instead of calling setText, because Qt emits textEdited only for input by
    // the user. Selecting everything first makes the typed text replace the old one.
    auto typeInto = [](QLineEdit* edit, const QString& text) {
        edit->setFocus();
        edit->selectAll();
        QTest::keyClicks(edit, text);
    };
    // An ASSERT inside a lambda leaves only the lambda, not the test. That is why the calls are
    // wrapped in ASSERT_NO_FATAL_FAILURE: without it the test would go on after a click that never
    // took place.
    auto doubleClick = [this](int line) {
        const QRect cell = page->ASG_3000->CellRect(2, line);
        ASSERT_FALSE(cell.isEmpty());
        // The first click of a double click chooses the line; the second one acts.
        QTest::mouseClick(page->ASG_3000->viewport(), Qt::LeftButton, {}, cell.center());
        QTest::mouseDClick(page->ASG_3000->viewport(), Qt::LeftButton, {}, cell.center());
    };
    typeInto(page->E_3012, QStringLiteral("edited"));
    msgs.clear();
    ASSERT_NO_FATAL_FAILURE(doubleClick(2));
    EXPECT_TRUE(msgs.shown.isEmpty()) << msgs.lastText().toStdString();
    // The label shows the position in the list, not the stored sample number: the second sample is
    // "S-3" here.
    EXPECT_EQ(page->L_3003_lfdnr->text(), "2");
    EXPECT_EQ(page->E_3012->text(), "S-3");
    EXPECT_EQ(series.liste_Samples[0]->mST_3012_ORGSAMPNO, "edited");

    // Typed into and its measuring point removed: the sample stays.
    typeInto(page->E_3012, QStringLiteral("kept"));
    page->CB_3007->setFocus();
    page->CB_3007->lineEdit()->selectAll();
    QTest::keyClick(page->CB_3007->lineEdit(), Qt::Key_Backspace);
    ASSERT_NO_FATAL_FAILURE(doubleClick(1));
    ASSERT_EQ(msgs.shown.size(), 1);
    EXPECT_EQ(msgs.lastText(), kelpo::EntryPage::message(46));
    EXPECT_EQ(page->L_3003_lfdnr->text(), "2");
    EXPECT_EQ(page->E_3012->text(), "kept");
    // The refused record stays in the fields alone. The list keeps the old sampling ID, so a save
    // would not write the half-finished edit.
    EXPECT_EQ(series.liste_Samples[1]->mST_3012_ORGSAMPNO, "S-3");
}

TEST_F(SamplesCycleTest, ASampleWithoutDeviceOrMeasuringPointIsRefused)
{
    storeReferenceRows();
    open();
    QObject saveButton;
    saveButton.setObjectName(QStringLiteral("SB_Speichern"));
    // Each case takes one required entry away from a sample that is otherwise complete, so the
    // refusal can only come from that entry.
    struct Case {
        const char* what;
        std::function<void(kelpo::SamplesPage&)> spoil;
        // 0 expects the command to stay enabled after the refusal, 1 expects it to be off, as for
        // the missing measuring point.
        int cancelShown;   // the cancel command after the refusal
    };
    const Case cases[] = {
        {"no device", [](kelpo::SamplesPage& p) { p.E_3004->clear(); }, 0},
        {"no stop time", [](kelpo::SamplesPage& p) { p.TE_3015->setZeit(kelpo::EmptyDateTime); }, 0},
        {"no measuring point", [](kelpo::SamplesPage& p) { p.CB_3007->setEditText(QString()); }, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        newSample();
        c.spoil(*page);
        msgs.clear();
        services.cancelEnabled = true;
        page->SB_OK_3000Click(page->SB_OK_3000);
        EXPECT_EQ(msgs.shown.size(), 1);
        EXPECT_TRUE(series.liste_Samples.empty());
        EXPECT_EQ(services.cancelEnabled, c.cancelShown == 0) << "46 leaves the cancel command off";
        // The same refusal has two forms. The OK click shows its message and returns, while a
        // commit on behalf of the Save button throws, which keeps the caller from going on to
        // save.
        EXPECT_THROW(page->commitShownRow(&saveButton), kelpo::SilentAbort);
        EXPECT_TRUE(series.liste_Samples.empty());
    }
}

TEST_F(SamplesCycleTest, CommitAppendsAndPointsFollowTheSamplesTimes)
{
    storeSamples();
    open();
    // Sample 1's points in memory, the second one edited and not saved.
    series.liste_Points.push_back(point(1, 1));
    series.liste_Points.push_back(point(1, 2));
    // Marks an edit that exists only in memory. The commit has to write the new stop time into
    // these very points; reading them again from the database would give the right time but lose
    // the 7.
    series.liste_Points[1]->mST_3130_FUNCTION = 7;

    page->TE_3015->setZeit(kelpo::fromQTime(QTime(11, 15)));
    page->SB_OK_3000Click(page->SB_OK_3000);
    ASSERT_EQ(series.liste_Points.size(), 2u);
    for (const auto& p : series.liste_Points)
        EXPECT_EQ(p->mST_3115_SAMP_STOP, "23.05.2025 11:15:00");
    EXPECT_EQ(series.liste_Points[1]->mST_3130_FUNCTION, 7);
    EXPECT_EQ(series.liste_Samples[0]->mST_3015_SAMP_STOP, "23.05.2025 11:15:00");

    // A new sample at a new measuring point, its date not a date.
    newSample();
    // Replaces the name that newSample put in by one that is not in the list yet, so the commit
    // has to add it to the code list and give the sample its number.
    page->CB_3007->setEditText(QStringLiteral("Window"));
    page->DE_3006->setDatum(kelpo::EmptyDateTime);
    page->SB_OK_3000Click(page->SB_OK_3000);
    ASSERT_EQ(series.liste_Samples.size(), 4u);
    const TSampleData& added = *series.liste_Samples.back();
    EXPECT_EQ(added.mST_3003_SID, 4);
    EXPECT_EQ(added.mST_3002_MPID, 2);
    EXPECT_EQ(added.mST_3004_DID, 1);
    EXPECT_EQ(page->L_3003_lfdnr->text(), "4");
    EXPECT_EQ(services.codeList(3007).last(), "Window=2");
    // Row 0 is the header, so the fourth sample stands in row 4.
    EXPECT_EQ(page->ASG_3000->Cells(3, 4), "Window");
    series.liste_Points.clear();
    ASSERT_EQ(saveAsWindow(*page, page.get()), kelpo::TabSave::Saved);
    // The empty date must arrive as NULL. COALESCE turns it into the word null, for which the date
    // has to be cast to text first. The row helper joins the columns with '|'.
    EXPECT_EQ(rows(QStringLiteral("SELECT COALESCE(CAST(ST_3006_MEASDATE AS VARCHAR(20)), 'null'), ST_3007_MP_NAME FROM ST_3000 "
                                  "WHERE ST_3003_SID = 4")),
              QStringList{"null|Window"});
}

// A changed start or stop reaches the stored points of that sample with the
// save; another sample's points, and a commit that keeps the times, leave
// the stored point times alone.
TEST_F(SamplesCycleTest, ChangedTimesReachTheStoredPointsOfThatSample)
{
    storeSamples();
    // The stored points have no times of their own yet. Without this, the comparison for sample 2
    // would have no times that could be seen to stay.
    exec("UPDATE ST_3100 SET ST_3114_SAMP_START = '2025-05-23 08:00:00', ST_3115_SAMP_STOP = '2025-05-23 10:00:00'");
    // Activity 1, which every stored point names, in the activity tree.
    auto activity = std::make_unique<TActivityData>();
    activity->mST_5005_AID = 1;
    activity->mlfdNr = 1;
    series.liste_activity.push_back(std::move(activity));
    series.activityRelation->loesche_ActivityRelation_Liste();
    series.activityRelation->addActivity(*services.activities.model(), QStringLiteral("[1] Activity"), 1);
    open();
    // Sorted by link id, so the positions in the result are fixed: index 1 is link id 2. The
    // function code comes last in the row, which the check for a trailing "|7" relies on.
    auto times = [this](int sid) {
        return rows(QStringLiteral("SELECT ST_3104_AID_LINK_RID, ST_3114_SAMP_START, ST_3115_SAMP_STOP, "
                                   "ST_3130_FUNCTION FROM ST_3100 WHERE ST_3103_SID = %1 ORDER BY 1")
                        .arg(sid));
    };
    const QStringList before2 = times(2);

    // Sample 1: new start and stop, committed, saved by a tree click.
    page->TE_3014->setZeit(kelpo::fromQTime(QTime(7, 30)));
    page->TE_3015->setZeit(kelpo::fromQTime(QTime(11, 15)));
    page->SB_OK_3000Click(page->SB_OK_3000);
    // An object without a name, so the save does not take it for the toolbar's Save button.
    QObject treeNode;
    ASSERT_EQ(saveAsWindow(*page, &treeNode), kelpo::TabSave::Saved);
    const QStringList after1 = times(1);
    ASSERT_EQ(after1.size(), 2);
    for (const QString& row : after1) {
        EXPECT_TRUE(row.contains("07:30:00")) << row.toStdString();
        EXPECT_TRUE(row.contains("11:15:00")) << row.toStdString();
    }
    EXPECT_EQ(times(2), before2) << "another sample's points";
    QStringList labels;
    for (const kelpo::TreeNode* n : services.activities.root()->child(0)->children())
        labels << n->firstLine();
    // Besides the table, the activity tree has to follow. The first filter keeps the links of
    // sample 1, as in "[1.1]", the second those with the new times; one node is expected for each
    // of its two points.
    EXPECT_EQ(labels.filter("[1.").filter("(23.05 07:30-23.05 11:15)").size(), 2) << labels.join(", ").toStdString();

    // Unsaved points of the sample in memory keep their own edit and take
    // the new times.
    series.liste_Points.push_back(point(1, 1));
    series.liste_Points.push_back(point(1, 2));
    series.liste_Points[1]->mST_3130_FUNCTION = 7;
    page->TE_3015->setZeit(kelpo::fromQTime(QTime(12, 0)));
    page->SB_OK_3000Click(page->SB_OK_3000);
    ASSERT_EQ(saveAsWindow(*page, &treeNode), kelpo::TabSave::Saved);
    const QStringList edited = times(1);
    // The two points in memory have the link ids of the stored ones and replace them, so there are
    // still two rows and not four.
    ASSERT_EQ(edited.size(), 2);
    EXPECT_TRUE(edited[0].contains("12:00:00")) << edited[0].toStdString();
    EXPECT_TRUE(edited[1].contains("12:00:00")) << edited[1].toStdString();
    EXPECT_TRUE(edited[1].endsWith("|7")) << edited[1].toStdString();
    series.liste_Points.clear();

    // Sample 2 committed with its times as they were: its point keeps the
    // times it has of its own.
    exec("UPDATE ST_3100 SET ST_3114_SAMP_START = '2025-05-23 09:00:00' WHERE ST_3103_SID = 2");
    const QStringList own2 = times(2);
    page->SB_Right_3000Click();
    ASSERT_EQ(page->L_3003_lfdnr->text(), "2");
    page->M_3017->setPlainText(QStringLiteral("remark"));
    page->SB_OK_3000Click(page->SB_OK_3000);
    ASSERT_EQ(saveAsWindow(*page, &treeNode), kelpo::TabSave::Saved);
    EXPECT_EQ(times(2), own2);
    EXPECT_TRUE(msgs.shown.isEmpty()) << msgs.lastText().toStdString();
}

TEST_F(SamplesCycleTest, PasteTakesAllButTimesAndRemark)
{
    storeSamples();
    open();
    page->M_3017->setPlainText(QStringLiteral("remark"));
    page->M_3077->setPlainText(QStringLiteral("strategy"));
    page->SB_copy_clipboard_3000Click();
    ASSERT_TRUE(page->SB_paste_clipboard_3000->isEnabled());
    // New empties the fields, so what they hold after the paste can only have come from the
    // clipboard.
    page->SB_New_3000Click();
    page->SB_paste_clipboard_3000Click(page->SB_paste_clipboard_3000);
    EXPECT_EQ(page->E_3012->text(), "S-1");
    EXPECT_EQ(page->M_3077->toPlainText(), "strategy");
    EXPECT_EQ(page->E_3004->text(), "Pump 1");
    EXPECT_EQ(page->CB_3007->currentText(), "Bench");
    EXPECT_TRUE(page->M_3017->toPlainText().isEmpty());
    // An empty time field gives an invalid QTime. Midnight would be valid, so a time wrongly set
    // to 00:00 would not pass.
    EXPECT_FALSE(kelpo::toQTime(page->TE_3014->Zeit()).isValid());
}

// The stored codes of a sample: situation, collection medium, flow unit.
QStringList storedCodes(int sid)
{
    // Gives one row per sample in the order situation, medium, unit, such as "2|3|141". A NULL
    // column appears as <null>.
    return testsupport::queryRows(
        QStringLiteral("SELECT ST_3008_SAMP_SIT, ST_3020_COLLECTION, ST_3041_VOL_FLOW_UNIT FROM ST_3000 "
                       "WHERE ST_3003_SID = %1")
            .arg(sid));
}

TEST_F(SamplesCycleTest, ACodeTheUserRemovesIsStoredAsNone)
{
    storeSamples();
    // Sample 1 holds a code of each list; sample 2 codes the lists lack.
    exec(QStringLiteral("UPDATE ST_3000 SET ST_3008_SAMP_SIT = 2, ST_3020_COLLECTION = 3, "
                        "ST_3041_VOL_FLOW_UNIT = 141 WHERE ST_3003_SID = 1"));
    exec(QStringLiteral("UPDATE ST_3000 SET ST_3008_SAMP_SIT = 77, ST_3020_COLLECTION = 78, "
                        "ST_3041_VOL_FLOW_UNIT = 79 WHERE ST_3003_SID = 2"));
    // Sample 3 holds none.
    exec(QStringLiteral("UPDATE ST_3000 SET ST_3008_SAMP_SIT = NULL, ST_3020_COLLECTION = NULL, "
                        "ST_3041_VOL_FLOW_UNIT = NULL, ST_3002_MPID = 1, ST_3007_MP_NAME = 'Bench' "
                        "WHERE ST_3003_SID = 3"));
    const struct {
        const char* how;
        std::function<void(kelpo::SamplesPage&)> remove;
        // The row expected for sample 1 afterwards. Only the removed code turns into <null>, the
        // other two must keep their values.
        const char* stored;
    } cases[] = {
        {"Backspace on the situation", [](kelpo::SamplesPage& p) { QTest::keyClick(p.CB_3008, Qt::Key_Backspace); },
         "<null>|3|141"},
        {"Backspace on the medium", [](kelpo::SamplesPage& p) { QTest::keyClick(p.CB_3020, Qt::Key_Backspace); },
         "2|<null>|141"},
        {"Backspace on the unit", [](kelpo::SamplesPage& p) { QTest::keyClick(p.cb_3041, Qt::Key_Backspace); },
         "2|3|<null>"},
        {"the empty first items",
         [](kelpo::SamplesPage& p) {
             // setCurrentIndex does not emit activated, which Qt sends only for a choice by the
             // user, so it is emitted by hand. The unit combo is left out, and its 141 stays.
             for (QComboBox* c : {static_cast<QComboBox*>(p.CB_3008), static_cast<QComboBox*>(p.CB_3020)}) {
                 c->setCurrentIndex(0);
                 emit c->activated(0);
             }
         },
         "<null>|<null>|141"},
        {"a paste of a sample without codes",
         [](kelpo::SamplesPage& p) {
             // Two steps right reach sample 3, which has no codes, and two steps left return to
             // sample 1, the target of the paste. Sample 3 was given a measuring point above
             // because a sample without one is refused on commit.
             p.SB_Right_3000Click();
             p.SB_Right_3000Click();
             p.SB_copy_clipboard_3000Click();
             p.SB_Left_3000Click();
             p.SB_Left_3000Click();
             p.SB_paste_clipboard_3000Click(p.SB_paste_clipboard_3000);
         },
         "<null>|<null>|<null>"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.how);
        // The round before has stored its removals, so sample 1 gets its three codes back before
        // the page is opened again.
        exec(QStringLiteral("UPDATE ST_3000 SET ST_3008_SAMP_SIT = 2, ST_3020_COLLECTION = 3, "
                            "ST_3041_VOL_FLOW_UNIT = 141 WHERE ST_3003_SID = 1"));
        open();
        ASSERT_EQ(page->L_3003_lfdnr->text(), "1");
        EXPECT_EQ(page->CB_3008->currentText(), "Cleaning");
        EXPECT_EQ(page->CB_3020->currentText(), "Impinger");
        c.remove(*page);
        ASSERT_EQ(page->L_3003_lfdnr->text(), "1");
        page->SB_OK_3000Click(page->SB_OK_3000);
        // Sample 2, shown and committed untouched, keeps the codes its lists lack.
        page->SB_Right_3000Click();
        // A code the list lacks looks just like no code: nothing is selected. The page must still
        // tell the two apart, since a commit that simply read the combo would overwrite 77 with
        // NULL.
        EXPECT_EQ(page->CB_3008->currentIndex(), -1);
        page->SB_OK_3000Click(page->SB_OK_3000);
        ASSERT_EQ(saveAsWindow(*page, page.get()), kelpo::TabSave::Saved);
        EXPECT_EQ(storedCodes(1), QStringList{QLatin1String(c.stored)});
        EXPECT_EQ(storedCodes(2), QStringList{"77|78|79"});
    }
    // Removed on sample 2 too, they are gone.
    open();
    // The combos already stand at -1 here, so Backspace changes nothing visible. It must
    // nevertheless count as a removal, unlike the untouched commit in the loop above.
    page->SB_Right_3000Click();
    for (QComboBox* c : {static_cast<QComboBox*>(page->CB_3008), static_cast<QComboBox*>(page->CB_3020),
                         static_cast<QComboBox*>(page->cb_3041)})
        QTest::keyClick(c, Qt::Key_Backspace);
    page->SB_OK_3000Click(page->SB_OK_3000);
    ASSERT_EQ(saveAsWindow(*page, page.get()), kelpo::TabSave::Saved);
    EXPECT_EQ(storedCodes(2), QStringList{"<null>|<null>|<null>"});
    EXPECT_TRUE(msgs.shown.isEmpty()) << msgs.lastText().toStdString();
}

TEST_F(SamplesCycleTest, DeviceLookUpFillsTheDeviceFields)
{
    // The demo devices of the institute.
    open();
    ASSERT_EQ(page->CB_3004->count(), 3);
    QString pick = QStringLiteral("2");
    // The string is captured by reference, so changing it later steers the next look-up: a device
    // number picks that row, an empty string cancels.
    TIBLookupQuery::setDialogFactory(
        [&pick](TIBLookupQuery& q) { return std::unique_ptr<ILookupDialog>(new PickDialog(q, pick)); });
    page->SB_DeviceClick();
    EXPECT_EQ(page->E_3004->text(), "Impactor 2");
    EXPECT_EQ(page->E_3013->text(), "CI-2023-007");
    EXPECT_EQ(page->XE_3040->text(), "30");
    EXPECT_EQ(page->cb_3041->currentText(), "l/min");
    EXPECT_EQ(page->CB_3020->currentText(), "Impaction plates");
    EXPECT_EQ(page->E_3011->text(), "Cascade impactor");
    EXPECT_EQ(kelpo::toQTime(page->TE_3028->Zeit()), QTime(0, 5));

    // Cancelled: nothing changes. Backspace in the device box empties all.
    pick.clear();
    page->SB_DeviceClick();
    EXPECT_EQ(page->E_3013->text(), "CI-2023-007");
    QTest::keyClick(page->CB_3004, Qt::Key_Backspace);
    EXPECT_EQ(page->CB_3004->currentIndex(), -1);
    for (QLineEdit* e : {page->E_3004, page->E_3013, page->E_3011, static_cast<QLineEdit*>(page->XE_3040)})
        EXPECT_TRUE(e->text().isEmpty()) << e->objectName().toStdString();
    EXPECT_EQ(page->CB_3020->currentIndex(), -1);
    EXPECT_EQ(page->cb_3041->currentIndex(), -1);

    // A device without a flow (NULL reads as 0) leaves the field empty: the
    // flow then reads as typed.
    for (auto& d : series.liste_devices)
        if (d->mSt_0802_DID == 2)
            d->mST_0840_VOL = 0;
    pick = QStringLiteral("2");
    page->SB_DeviceClick();
    EXPECT_EQ(page->E_3004->text(), "Impactor 2");
    EXPECT_TRUE(page->XE_3040->text().isEmpty());
    // Typed without selecting the content first, so a 0 left in the field would end up mixed with
    // the digits.
    QTest::keyClicks(page->XE_3040, "1.5");
    EXPECT_EQ(page->XE_3040->text(), "1.5");
}

// A database that kelpo-admin made for institute 7 in place of the fixture's.
class OwnInstituteSamplesTest : public SamplesCycleTest {
protected:
    void SetUp() override
    {
        QTemporaryDir made;
        const QString path = made.path() + QStringLiteral("/kelpo.fdb");
        kelpo::KelpoAdmin::createMainDatabase(path, 7, QStringLiteral("Labor Nord"));
        // QFile::copy does not overwrite an existing file, so the fixture's database has to be
        // removed first. The temporary directory disappears at the end of this function, which is
        // why the file is copied out of it.
        ASSERT_TRUE(QFile::remove(db.path()));
        ASSERT_TRUE(QFile::copy(path, db.path()));
        // Runs after the exchange, so the inherited set-up already works on the new database. Only
        // then can the institute be set to 7, both in the table and in `series`; the two must
        // agree for the devices of institute 7 to be listed.
        SamplesCycleTest::SetUp();
        exec(QStringLiteral("UPDATE ST_0000 SET ST_0002_INSTITUTEID = 7"));
        series.institut = 7;
    }
};

TEST_F(OwnInstituteSamplesTest, ADatabaseMadeForAnInstituteListsItsDevicesAndTakesASample)
{
    open();
    ASSERT_EQ(page->CB_3004->count(), 3) << "the seeded devices are the institute's";
    newSample();
    ASSERT_FALSE(page->E_3004->text().isEmpty());
    page->SB_OK_3000Click(page->SB_OK_3000);
    EXPECT_TRUE(msgs.shown.isEmpty()) << msgs.lastText().toStdString();
    EXPECT_EQ(saveAsWindow(*page, page.get()), kelpo::TabSave::Saved);
    // The sample stores only the device number. The join leads from it to the device's institute
    // and so shows that the device chosen is one of institute 7.
    EXPECT_EQ(rows(QStringLiteral("SELECT D.ST_0801_IID FROM ST_3000 S JOIN ST_0800 D ON D.ST_0802_DID = S.ST_3004_DID "
                                  "WHERE S.ST_3001_MID = %1")
                       .arg(kSeries)),
              QStringList{"7"});
}

TEST_F(SamplesCycleTest, WhatTheUserChangesEnablesCancel)
{
    open();
    page->show();
    QApplication::setActiveWindow(page.get());
    // The page reports a change through this counter. Each check below compares it before and
    // after a single action, so one widget that reports nothing is not hidden by the others.
    const int before = services.changes;
    for (QWidget* w : std::initializer_list<QWidget*>{page->XE_3040, page->XE_3070, page->E_3011, page->E_3013,
                                                      page->E_3012, page->E_3004, page->M_3032, page->M_3037,
                                                      page->M_3036, page->M_3017, page->M_3077, page->M_3025,
                                                      page->M_3024, page->CB_3007}) {
        SCOPED_TRACE(w->objectName().toStdString());
        auto* edit = qobject_cast<QLineEdit*>(w);
        if (edit && edit->isReadOnly())
            continue;   // filled by the device choice, which enables Cancel itself
        const int changes = services.changes;
        w->setFocus();
        QTest::keyClicks(w, "7");
        EXPECT_GT(services.changes, changes);
    }
    for (QComboBox* c : {static_cast<QComboBox*>(page->CB_3021), static_cast<QComboBox*>(page->cb_3041),
                         static_cast<QComboBox*>(page->CB_3008)}) {
        const int changes = services.changes;
        // Emitting the signal stands for a choice by the user, whatever items the combo holds.
        emit c->activated(0);
        EXPECT_GT(services.changes, changes) << c->objectName().toStdString();
    }
    for (kelpo::TRadioGroup* g : {page->RG_3030, page->RG_3050, page->RG_3009, page->RG_3010}) {
        const int changes = services.changes;
        emit g->itemClicked(0);
        EXPECT_GT(services.changes, changes) << g->objectName().toStdString();
    }
    EXPECT_GT(services.changes, before);
}

TEST_F(SamplesCycleTest, CollectionClassShowsItsLongTitle)
{
    storeSamples();
    exec("INSERT INTO COLLECTION_CLASS (CL_CODE, CL_SORT, CL_LEVEL, CL_HEADER, CL_CLASS_LEV1, CL_CLASS_LEV2, "
         "CL_TITLE, CL_SHOW_FIELD, CL_VALID, CL_LANG) VALUES ('14', 14, 2, 1, 'P', 'P4', 'By hand', 1, 0, 1)");
    const struct {
        const char* code;
        const char* shown;
        const char* title;
    } cases[] = {
        {"22", "22", "Static sample in the far field (background)"},
        {"14", "", ""},   // no long title
        {"13", "", ""},   // not shown in the entry window
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.code);
        exec(QStringLiteral("UPDATE ST_3000 SET ST_3021_SAMPL_CARRIER = '%1' WHERE ST_3003_SID = 1").arg(c.code));
        open();
        EXPECT_EQ(page->XE_3021->text(), c.shown);
        EXPECT_EQ(page->M_3021_Longtitle->toPlainText(), c.title);
        // isVisibleTo tells whether the panel would be visible if the page were, so it works
        // although the page is never shown here. An empty expected code means a hidden panel.
        EXPECT_EQ(page->P_Collection->isVisibleTo(page.get()), QString(c.shown) != "");
    }
}

TEST_F(SamplesCycleTest, LinkingASampleLeavesTheActivityTreeAsItWas)
{
    storeSamples();
    open();
    kelpo::TreeModel& tree2 = *services.activities.model();
    series.activityRelation->initActivityTree(tree2);
    series.activityRelation->addActivity(tree2, QStringLiteral("[1] Mixing (a-b)"), 1);
    services.chosen = nodeOf(TTreeMaker::kSamples);
    page->CB_Activity_3000->addItem(QStringLiteral("[1] Mixing (a-b)"), 1);
    page->CB_Activity_3000->setCurrentIndex(0);
    // Counted after the activity has been added, so any difference would come from the link made
    // by the click.
    const int before = tree2.count();
    page->SB_Addto_3000Click();
    EXPECT_EQ(tree2.count(), before);
    // The relation list is checked as well as the tree, because the tree is redrawn from it: an
    // entry left there would bring a node at the next redraw.
    EXPECT_TRUE(ActivityRelation_Liste.front()->mSamplePoints.empty());
}

} // namespace
