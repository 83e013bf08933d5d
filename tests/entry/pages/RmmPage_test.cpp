// The RMM page alone: its loader over the measures of one location (the
// parent clamped into the locations), the catalogue and filter lists, and
// its save.
#include "controls/DateTimeValue.h"
#include "controls/TAlignStringGrid.h"
#include "controls/TDateEdit.h"
#include "controls/TRadioGroup.h"
#include "controls/TTimeEdit.h"
#include "controls/TXEdit.h"
#include "core/ActivityData.h"
#include "core/RMMClassesData.h"
#include "core/TreeModel.h"
#include "core/LocationData.h"
#include "core/RMMData.h"
#include "entry/ComboBox.h"
#include "entry/pages/RmmPage.h"
#include "tests/entry/pages/ComboClearing.h"
#include "tests/support/Places.h"
#include "tests/entry/pages/ShownCodes.h"
#include "tests/entry/pages/SubRecordPageFixture.h"

#include <QCoreApplication>
#include <QLabel>
#include <QTabWidget>
#include <QPlainTextEdit>
#include <QTest>
#include <QToolButton>

#include <functional>

namespace {

// The tests that use this fixture directly make their own page after SetUp, so they can place the
// series anywhere before the first load. RmmCycleTest builds on the same rows but keeps a page
// that is already loaded.
class RmmPageTest : public testsupport::SubRecordPageFixture {
protected:
    // Locations 1 and 2 in the list; location 2 has two measures stored.
    void SetUp() override
    {
        SubRecordPageFixture::SetUp();
        // The fixture's own rows.
        testsupport::SupportWrites own;
        // The guard above lives until SetUp returns, so it covers these reference rows as well as
        // the measures saved at the end.
        storeReferenceRows();
        // The locations go into the list only, in LID order, so position and LID are the same
        // number: position 2 is "Room 2" with LID 2. The tests use the two interchangeably.
        for (int lid : {1, 2}) {
            auto l = std::make_unique<TLocationData>();
            l->mST_2001_MID = QString::number(kSeries);
            l->mST_2003_LID = QString::number(lid);
            l->mST_2005_LOCATION = QStringLiteral("Room %1").arg(lid);
            l->mLFD_NR = lid;
            series.liste_locations.push_back(std::move(l));
        }
        // Both measures belong to location 2, which leaves location 1 empty. RmmCycleTest depends
        // on that for its first measure.
        TRMMDataList measures;
        measures.push_back(measure(1));
        measures.push_back(measure(2));
        ASSERT_TRUE(TRMMData::save_RMMData(measures));
    }

    // Builds a measure without storing it; the caller owns it. The location is fixed at 2 and the
    // period at 08:00 to 12:00, so measures differ only in their LCID and in the remark made from
    // it, such as "measure 1".
    static std::unique_ptr<TRMMData> measure(int lcid)
    {
        auto r = std::make_unique<TRMMData>();
        r->mST_4001_MID = kSeries;
        r->mST_4002_PNO = -1;
        r->mST_4003_LID = 2;
        r->mST_4004_LCID = lcid;
        r->mST_4015_RRM_BEGIN = QStringLiteral("23.05.2025 08:00:00");
        r->mST_4016_RRM_END = QStringLiteral("23.05.2025 12:00:00");
        r->mST_4090_REM = QStringLiteral("measure %1").arg(lcid);
        return r;
    }
};

TEST_F(RmmPageTest, LoadShowsTheMeasuresOfTheParentLocationClampedIntoTheList)
{
    auto page = makePage<kelpo::RmmPage>("TS_4000", 4000);
    // Both positions lie beyond their lists, and they are corrected differently: 5 among two
    // locations becomes 2, the last, while 9 among two measures becomes 1, the first.
    series.lfdnrRelationTreeFirstOrder = 5;
    series.lfdNrRelationTree = 9;
    page->load();

    EXPECT_EQ(series.indexlocation, 2) << "beyond the locations: the last";
    EXPECT_EQ(page->L_LFDNR_FirstOrder_4000->text(), "2");
    EXPECT_EQ(page->L_Bezeichnung_Firstorder_4000->text(), "Room 2");
    EXPECT_FALSE(page->SB_Order_Up_4000->isEnabled());
    ASSERT_EQ(series.liste_RMMObject.size(), 2u);
    EXPECT_EQ(series.lfdNrRelationTree, 1);
    // Catalogue, filter groups and classes of the loaded language.
    ASSERT_EQ(page->CB_RMM_Titel->count(), 2);
    // The visible text joins code and title, while the bare code sits in the item data, so a
    // choice can be turned into its code without cutting the text apart.
    EXPECT_EQ(page->CB_RMM_Titel->itemText(0), "LC.1   Local exhaust ventilation");
    EXPECT_EQ(page->CB_RMM_Titel->itemData(0).toString(), "LC.1");
    EXPECT_EQ(page->CB_4051->count(), 2);
    // Qt normally makes the first item added to an empty combo current. The -1 shows that filling
    // the list does not count as choosing a group.
    EXPECT_EQ(page->CB_4051->currentIndex(), -1);
    EXPECT_EQ(page->CB_4142->count(), 3);
    EXPECT_EQ(page->ASG_4000->Cells(3, 0), "Ventilation");
    EXPECT_EQ(page->ASG_localcontrol->ColWidths(2), 300);
    EXPECT_EQ(page->L_4120->text(), "Control code");
    EXPECT_TRUE(msgs.shown.isEmpty()) << msgs.lastText().toStdString();

    // A load again shows the catalogue as it is stored now, nothing chosen.
    page->CB_RMM_Titel->setCurrentIndex(1);
    {
        // The braces end the guard before the page loads again. The choice of LC.2 just above is
        // there on purpose: without it the -1 expected after the load would not prove that a
        // reload drops the choice.
        testsupport::SupportWrites own;
        NDM->IBDb1.executeImmediate(
            QStringLiteral("UPDATE RMM_CLASS SET RMM_TITEL = 'Full enclosure' WHERE RMM_CODE = 'LC.2'"));
    }
    page->load();
    // Still two entries: the second load replaces the list. Appending would give four.
    ASSERT_EQ(page->CB_RMM_Titel->count(), 2);
    EXPECT_EQ(page->CB_RMM_Titel->itemText(0), "LC.1   Local exhaust ventilation");
    EXPECT_EQ(page->CB_RMM_Titel->itemText(1), "LC.2   Full enclosure");
    EXPECT_EQ(page->CB_RMM_Titel->itemData(1).toString(), "LC.2");
    EXPECT_EQ(page->CB_RMM_Titel->currentIndex(), -1);

    // Location 1 has no measures.
    series.lfdnrRelationTreeFirstOrder = 1;
    page->load();
    EXPECT_TRUE(series.liste_RMMObject.empty());
    EXPECT_EQ(page->L_4004_LfdNr->text(), "0");
    // Row 0 holds the headings, so a count of 2 means that one line stays below them even with no
    // measures to show.
    EXPECT_EQ(page->ASG_4000->RowCount(), 2);

    // A series without locations keeps nothing of the one before.
    series.lfdnrRelationTreeFirstOrder = 2;
    // Location 2 is loaded first to fill the list again. Location 1 had just emptied it, so the
    // checks below would otherwise pass without the page clearing anything.
    page->load();
    ASSERT_EQ(series.liste_RMMObject.size(), 2u);
    series.liste_locations.clear();
    series.lfdnrRelationTreeFirstOrder = 0;
    page->load();
    EXPECT_TRUE(series.liste_RMMObject.empty());
    EXPECT_TRUE(series.liste_RMMClasses.empty());
}

// Two saves of the same field. The first reaches the database; the second is refused, and the list
// must then hold what the database holds, not the text that could not be stored.
TEST_F(RmmPageTest, AFailedSaveIsReportedAndTheSaveButtonReloads)
{
    auto page = makePage<kelpo::RmmPage>("TS_4000", 4000);
    series.lfdnrRelationTreeFirstOrder = 2;
    page->load();
    // The text is changed in the list itself, past the page's controls, so the test covers the
    // save alone.
    series.liste_RMMObject[0]->mST_4090_REM = QStringLiteral("changed");
    EXPECT_EQ(saveAsWindow(*page, page.get()), kelpo::TabSave::Saved);
    EXPECT_EQ(rows(QStringLiteral("SELECT ST_4090_REM FROM ST_4000 WHERE ST_4004_LCID = 1")), QStringList{"changed"});

    // From here on new rows for this table are refused, which makes the next save fail inside the
    // database and not in a check of the page.
    refuseInsertsInto(QStringLiteral("ST_4000"));
    series.liste_RMMObject[0]->mST_4090_REM = QStringLiteral("lost");
    // A plain QObject is enough to stand for the button, as its object name is all that marks it
    // as the save button.
    QObject saveButton;
    saveButton.setObjectName(QStringLiteral("SB_Speichern"));
    EXPECT_EQ(saveAsWindow(*page, &saveButton), kelpo::TabSave::Failed);
    // The list still has both measures, and the first reads "changed", the text of the earlier
    // successful save. The edit "lost" is gone because the list was read again after the failure.
    ASSERT_EQ(series.liste_RMMObject.size(), 2u);
    EXPECT_EQ(series.liste_RMMObject[0]->mST_4090_REM, "changed");
}

// The commands on location 1, which has no measures yet, with two
// activities in the activity tree and its chooser.
class RmmCycleTest : public RmmPageTest {
protected:
    void SetUp() override
    {
        RmmPageTest::SetUp();
        // The fixture's own rows.
        testsupport::SupportWrites own;
        // The tree is emptied before it is filled, so activity 1 is the root's first child and
        // activity 2 its second. childrenOf finds its node by that position.
        series.activityRelation->loesche_ActivityRelation_Liste();
        kelpo::TreeModel& tree2 = *services.activities.model();
        for (int aid : {1, 2}) {
            auto a = std::make_unique<TActivityData>();
            a->mST_5005_AID = aid;
            a->mlfdNr = aid;
            // Activity 1 runs from 07:00 to 08:00 and activity 2 from 08:00 to 09:00. The fixed 0
            // before the hour works only while aid + 7 has one digit, so an activity 3 would need
            // another format.
            a->mST_5025_AC_TIME_START = QStringLiteral("23.05.2025 0%1:00:00").arg(aid + 6);
            a->mST_5026_AC_TIME_STOP = QStringLiteral("23.05.2025 0%1:00:00").arg(aid + 7);
            series.liste_activity.push_back(std::move(a));
            series.activityRelation->addActivity(tree2, QStringLiteral("[%1] Activity").arg(aid), aid);
        }
        page = makePage<kelpo::RmmPage>("TS_4000", 4000);
        series.lfdnrRelationTreeFirstOrder = 1;
        page->load();
        // The chooser is filled by hand after the load, with the AID as item data: index 0 is
        // activity 1, index 1 is activity 2. A later load has to leave these entries alone, since
        // OnlyTheUsersChoiceLinksAMeasure reads the chooser's index after loading again.
        for (int aid : {1, 2})
            page->CB_Activity_4000->addItem(QStringLiteral("[%1] Activity").arg(aid), aid);
    }

    // Fills begin and end, each made of a date control and a time control, with 08:00 to 12:00 on
    // one day. OK refuses a measure without times, so tests call this before committing. It
    // touches the controls only; nothing reaches the list until a commit.
    void setTimes()
    {
        const double day = kelpo::fromQDate(QDate(2025, 5, 23));
        page->DTP_4015->setDatum(day);
        page->DTP_4016->setDatum(day);
        page->TE_4015->setZeit(kelpo::fromQTime(QTime(8, 0)));
        page->TE_4016->setZeit(kelpo::fromQTime(QTime(12, 0)));
    }

    // The user's choice in the activity chooser (-1: none).
    void choose(int index)
    {
        // In Qt, setCurrentIndex does not emit activated, which is kept for a user's choice, so
        // the signal is raised by hand. With -1 there is no item to activate, and the change
        // handler is called directly instead.
        page->CB_Activity_4000->setCurrentIndex(index);
        if (index >= 0)
            emit page->CB_Activity_4000->activated(index);
        else
            page->CB_Activity_4000Change();
    }

    // Takes the AID, which counts from 1, and returns the first line of each measure hanging under
    // that activity. It relies on the order in which SetUp added the activities.
    QStringList childrenOf(int activity) const
    {
        QStringList out;
        for (auto* n : services.activities.root()->child(activity - 1)->children())
            out << n->firstLine();
        return out;
    }

    // Made in SetUp once the activities exist. GoogleTest builds a new fixture for each test, so
    // no test sees the page state another one left.
    std::unique_ptr<kelpo::RmmPage> page;
};

// One measure goes through OK three times, with activity 1, activity 2 and no activity, and a
// second measure follows. The database and the activity tree are both checked, since each OK has
// to keep them in step.
TEST_F(RmmCycleTest, MeasuresGetLcidsAndLinksWrittenAtOnce)
{
    ASSERT_EQ(page->L_4004_LfdNr->text(), "0");
    setTimes();
    choose(0);
    page->SB_OK_4000Click(page->SB_OK_4000);
    // With an empty list the first LCID is 1, and the LID comes from the parent location that
    // SetUp loaded.
    ASSERT_EQ(series.liste_RMMObject.size(), 1u);
    EXPECT_EQ(series.liste_RMMObject[0]->mST_4004_LCID, 1);
    EXPECT_EQ(series.liste_RMMObject[0]->mST_4003_LID, 1);

    // The link is written with its measure, which the save has not written yet.
    EXPECT_EQ(rows("SELECT ST_5405_AID FROM ST_5400 WHERE ST_5403_LID = 1"), QStringList{"1"});
    EXPECT_EQ(rows("SELECT ST_4004_LCID FROM ST_4000 WHERE ST_4003_LID = 1"), QStringList{"1"});
    // The same measure is committed again with another activity. That adds a link and keeps the
    // first one, so the measure now hangs under both activities.
    choose(1);
    page->SB_OK_4000Click(page->SB_OK_4000);
    EXPECT_EQ(rows("SELECT ST_5405_AID FROM ST_5400 WHERE ST_5403_LID = 1 ORDER BY 1"), (QStringList{"1", "2"}));
    // mid(6) drops as many characters as "[1.1] " has. The test thus spells out the numbers and
    // the period itself and takes only the wording between them from the page.
    const QString child = "[1.1] " + page->labelPrefix(1, 1).mid(6) + " (23.05 08:00-23.05 12:00)";
    EXPECT_EQ(childrenOf(1), QStringList{child});
    EXPECT_EQ(childrenOf(2), QStringList{child});

    // No activity: every link of the measure goes, in the database and the tree.
    choose(-1);
    page->SB_OK_4000Click(page->SB_OK_4000);
    EXPECT_TRUE(rows("SELECT ST_5405_AID FROM ST_5400 WHERE ST_5403_LID = 1").isEmpty());
    EXPECT_TRUE(childrenOf(1).isEmpty());
    EXPECT_TRUE(childrenOf(2).isEmpty());

    // The next measure: the largest LCID + 1.
    series.liste_RMMObject[0]->mST_4004_LCID = 5;
    page->SB_New_4000Click();
    // The label counts positions in the list and shows 2, while the LCID of this measure comes out
    // as 5 + 1 = 6. The first LCID was raised to 5 so that the two numbers cannot be mistaken for
    // each other.
    EXPECT_EQ(page->L_4004_LfdNr->text(), "2");
    setTimes();
    page->SB_OK_4000Click(page->SB_OK_4000);
    ASSERT_EQ(series.liste_RMMObject.size(), 2u);
    EXPECT_EQ(series.liste_RMMObject[1]->mST_4004_LCID, 6);
    EXPECT_TRUE(msgs.shown.isEmpty()) << msgs.lastText().toStdString();
}

// New commits the shown measure before it moves on, so it can be held back by the same missing
// times as OK. Whether it is held back depends on the user having entered something.
TEST_F(RmmCycleTest, NewKeepsAnEditedMeasureWithoutTimes)
{
    setTimes();
    page->SB_OK_4000Click(page->SB_OK_4000);
    page->SB_New_4000Click();
    EXPECT_TRUE(msgs.shown.isEmpty()) << "an untouched new measure goes on";
    EXPECT_EQ(page->L_4004_LfdNr->text(), "2");

    // The text arrives as key presses, the way a user enters it, because the page's reaction to an
    // edit is what is tested.
    page->XE_4042->setFocus();
    QTest::keyClicks(page->XE_4042, "12");
    page->SB_New_4000Click();
    ASSERT_EQ(msgs.shown.size(), 1);
    // The expected text is looked up by its number, so the check does not depend on the wording of
    // the loaded language.
    EXPECT_EQ(msgs.shown[0].text, liste_uebersetzungen_90000.value(69).text);
    EXPECT_EQ(page->XE_4042->text(), "12") << "the edits stay";
    EXPECT_EQ(page->L_4004_LfdNr->text(), "2");
    EXPECT_EQ(series.liste_RMMObject.size(), 1u);

    // The OK button itself: message 69 and nothing committed.
    page->SB_OK_4000Click(page->SB_OK_4000);
    // The list of shown messages keeps growing, so 2 means exactly one more message from this
    // click.
    EXPECT_EQ(msgs.shown.size(), 2);
    EXPECT_EQ(series.liste_RMMObject.size(), 1u);
}

TEST_F(RmmCycleTest, FilterPanelByVentilationCode)
{
    // The leading "0" is not an item of the combo: index 0 is None with code 10, then come 49, 50,
    // 70 and 71. These are the codes on either side of both limits, which shows that 50 and 70
    // themselves belong to the range.
    const kelpo::CodeList codes(QStringList{"0", "None=10", "a=49", "b=50", "c=70", "d=71"});
    // The page's code list and the combo's items have to be replaced together, because a combo
    // index is turned into a code by its position in codes4040.
    page->codes4040 = codes;
    kelpo::fillObjectCombo(page->CB_4040, codes, kelpo::CodeListChoice::None);
    const std::pair<int, bool> cases[] = {{1, false}, {2, true}, {3, true}, {4, false}, {0, false}};
    for (auto [index, shown] : cases) {
        // Both answers are given anew for each code. Without this, a -1 left by an earlier code
        // could pass for one that the current code caused.
        page->RG_4050->setItemIndex(0);
        page->RG_4055->setItemIndex(0);
        page->CB_4040->setCurrentIndex(index);
        page->CB_4040Change();
        // The page is never shown in this test, so isVisible would be false for every code.
        // isVisibleTo asks whether the panel would appear if the page did.
        EXPECT_EQ(page->P_4000_Filter->isVisibleTo(page.get()), shown) << codes.codeAt(index).toStdString();
        // Out of the range the filter and recirculation answers go.
        EXPECT_EQ(page->RG_4050->ItemIndex(), shown ? 0 : -1) << codes.codeAt(index).toStdString();
        EXPECT_EQ(page->RG_4055->ItemIndex(), shown ? 0 : -1) << codes.codeAt(index).toStdString();
    }

    // A measure with filter answers whose code then leaves the range stores none.
    setTimes();
    page->CB_4040->setCurrentIndex(2);
    page->CB_4040Change();
    page->RG_4050->setItemIndex(0);
    page->RG_4055->setItemIndex(0);
    page->SB_OK_4000Click(page->SB_OK_4000);
    ASSERT_EQ(saveAsWindow(*page, page.get()), kelpo::TabSave::Saved);
    // A row comes back with its columns joined by "|" and NULL written as <null>. The expected
    // answers are read from the page's own code lists at index 0, the item chosen above.
    const QString answers = page->codes4050.codeAt(0) + "|" + page->codes4055.codeAt(0);
    EXPECT_EQ(rows("SELECT ST_4040_VENTILATION, ST_4050_FILTER_YN, ST_4055_RECIRC FROM ST_4000 WHERE ST_4003_LID = 1"),
              QStringList{"50|" + answers});
    page->CB_4040->setCurrentIndex(1);
    emit page->CB_4040->activated(1);
    page->SB_OK_4000Click(page->SB_OK_4000);
    ASSERT_EQ(saveAsWindow(*page, page.get()), kelpo::TabSave::Saved);
    EXPECT_EQ(rows("SELECT ST_4040_VENTILATION, ST_4050_FILTER_YN, ST_4055_RECIRC FROM ST_4000 WHERE ST_4003_LID = 1"),
              QStringList{"49|<null>|<null>"});
}

// After a click on a measure's child under activity 1 in the activity tree
// (the RMM page opened at location 2, measure 1, activity 1 remembered),
// each measure shows its own link; stepping through three measures,
// copying and saving write no link. Choosing an activity for a new measure
// fills its times and writes its link.
TEST_F(RmmCycleTest, OnlyTheUsersChoiceLinksAMeasure)
{
    TRMMDataList third;
    third.push_back(measure(1));
    third.push_back(measure(2));
    third.push_back(measure(3));
    {
        testsupport::SupportWrites own;
        ASSERT_TRUE(TRMMData::save_RMMData(third));
    }
    // The link carries a start time, 07:00, only so that a later check can see whether this very
    // content survived.
    testsupport::supportExecute(QStringLiteral(
        "INSERT INTO ST_5400 (ST_5401__MID, ST_5403_LID, ST_5404_LCID, ST_5405_AID, ST_5425_AC_TIME_START) "
        "VALUES (%1, 2, 1, 1, '2025-05-23 07:00:00')").arg(kSeries));
    // Comparing LCID and AID alone would miss a link that was deleted and written again without
    // its start time. The third column turns that case into "blank".
    const auto links = [] {
        return rows("SELECT ST_5404_LCID, ST_5405_AID, IIF(ST_5425_AC_TIME_START IS NULL, 'blank', 'kept') "
                    "FROM ST_5400 ORDER BY 1, 2");
    };
    const QStringList before = links();
    ASSERT_EQ(before, QStringList{"1|1|kept"});

    // Activity 1 is remembered from the click in the tree. It must not leak into measures 2 and 3,
    // which have no link.
    series.nummeractivity = 1;
    series.lfdnrRelationTreeFirstOrder = 2;
    series.lfdNrRelationTree = 1;
    page->load();
    ASSERT_EQ(page->L_4004_LfdNr->text(), "1");
    EXPECT_EQ(page->CB_Activity_4000->currentIndex(), 0) << "measure 1's own link";

    QObject saveButton;
    saveButton.setObjectName(QStringLiteral("SB_Speichern"));
    page->SB_Right_4000Click();
    ASSERT_EQ(page->L_4004_LfdNr->text(), "2");
    EXPECT_EQ(page->CB_Activity_4000->currentIndex(), -1) << "measure 2 has no link";
    page->SB_Right_4000Click();
    ASSERT_EQ(page->L_4004_LfdNr->text(), "3");
    EXPECT_EQ(page->CB_Activity_4000->currentIndex(), -1);
    page->SB_copy_clipboard_4000Click();
    page->SB_Left_4000Click();
    page->commitShownRow(&saveButton);
    // Nothing was changed, so the save may have nothing to write. Only a failure is ruled out
    // here, not a particular kind of success.
    ASSERT_NE(saveAsWindow(*page, &saveButton), kelpo::TabSave::Failed);
    EXPECT_EQ(links(), before) << "no link the user did not choose";
    EXPECT_EQ(series.nummeractivity, 1);

    // A new measure: activity 2 chosen fills the empty begin and end.
    page->SB_New_4000Click();
    ASSERT_EQ(page->L_4004_LfdNr->text(), "4");
    choose(1);
    EXPECT_EQ(series.nummeractivity, 2);
    // 08:00 and 09:00 are the start and stop SetUp gave activity 2. They may be filled in because
    // a new measure's begin and end are still empty.
    EXPECT_EQ(kelpo::toQTime(page->TE_4015->Zeit()), QTime(8, 0));
    EXPECT_EQ(kelpo::toQTime(page->TE_4016->Zeit()), QTime(9, 0));
    page->commitShownRow(&saveButton);
    ASSERT_EQ(saveAsWindow(*page, &saveButton), kelpo::TabSave::Saved);
    // The new measure has LCID 4, one above the largest of 1 to 3, and gets the only new link. The
    // link of measure 1 is the same as before.
    EXPECT_EQ(links(), (QStringList{"1|1|kept", "4|2|kept"}));
    const QString period =
        rows("SELECT ST_4015_RRM_BEGIN, ST_4016_RRM_END FROM ST_4000 WHERE ST_4003_LID = 2 AND ST_4004_LCID = 4").value(0);
    EXPECT_TRUE(period.contains("08:00:00") && period.contains("09:00:00")) << period.toStdString();

    // Shown again, each measure keeps showing only its own link.
    page->ASG_4000->setRow(2);
    // Row 0 holds the headings, so grid row 2 is measure 2 and row 4 is the new one, whose
    // activity 2 sits at index 1 of the chooser.
    page->ASG_4000DblClick();
    EXPECT_EQ(page->CB_Activity_4000->currentIndex(), -1);
    page->ASG_4000->setRow(4);
    page->ASG_4000DblClick();
    EXPECT_EQ(page->CB_Activity_4000->currentIndex(), 1);
    EXPECT_TRUE(msgs.shown.isEmpty()) << msgs.lastText().toStdString();
}

TEST_F(RmmCycleTest, ChoosingAFilterGroupListsItsClasses)
{
    ASSERT_EQ(page->filterGroups.texts(), (QStringList{"EPA", "HEPA"}));
    // Index 1 is HEPA, so the class list shrinks to H13 and H14. The page does this in its select
    // handler, which is called directly because setting the index is not a user's choice.
    page->CB_4051->setCurrentIndex(1);
    page->CB_4051Select();
    EXPECT_EQ(page->L_Filtertyp->text(), "2");
    EXPECT_EQ(page->filters4052.texts(), (QStringList{"H13", "H14"}));
    EXPECT_EQ(page->CB_4052->count(), 2);
    // The local control has a group and class list of its own. EPA leaves E10 alone out of the
    // three entries CB_4142 has after a load, and the measure's list is not touched.
    page->CB_4143->setCurrentIndex(0);
    page->CB_4143Select();
    EXPECT_EQ(page->filters4142.texts(), QStringList{"E10"});

    // Backspace empties a group, and the group's code beside it goes too.
    QTest::keyClick(page->CB_4051, Qt::Key_Backspace);
    EXPECT_EQ(page->CB_4051->currentIndex(), -1);
    EXPECT_EQ(page->L_Filtertyp->text(), "");
}

TEST_F(RmmCycleTest, BackspaceClearsEveryCodeToNull)
{
    setTimes();
    choose(0);
    // A group is chosen first so that the class combo has entries to choose from before they are
    // cleared.
    page->CB_4051->setCurrentIndex(1);
    page->CB_4051Select();
    const std::vector<testsupport::ClearedCombo> combos = {
        {page->CB_4035, "ST_4035_SEGREGATION"},  {page->CB_4040, "ST_4040_VENTILATION"},
        {page->CB_4041, "ST_4041_EFF_VENT"},     {page->CB_4052, "ST_4052_FILTER_CLASS"},
        {page->CB_4051, "ST_4051_FILTER_GROUP"}, {page->CB_4076, "ST_4076_WD"},
        {page->CB_4081, "ST_4081_TEMP_DIM"},
    };
    testsupport::chooseThenBackspace(combos);
    page->SB_OK_4000Click(page->SB_OK_4000);
    // One row is expected, with as many <null> as there are combos. An empty string or a leftover
    // code in any column would show up here.
    EXPECT_EQ(rows(testsupport::selectColumns(combos, "ST_4000", "ST_4003_LID = 1")),
              QStringList{testsupport::allNull(combos.size())});

    // The local control's codes; its catalogue entry itself as well.
    page->CB_RMM_Titel->setCurrentIndex(0);
    page->CB_RMM_TitelChange();
    page->CB_4143->setCurrentIndex(1);
    page->CB_4143Select();
    const std::vector<testsupport::ClearedCombo> local = {
        {page->CB_4131, "ST_4131_UNIT"},
        {page->CB_4141, "ST_4141_EFF_VENT"},
        {page->CB_4142, "ST_4142_FILTER_CLASS"},
        {page->CB_4143, "ST_4143_FILTER_GROUP"},
    };
    testsupport::chooseThenBackspace(local);
    page->SB_AddLocalControlClick(page->SB_AddLocalControl);
    EXPECT_EQ(rows(testsupport::selectColumns(local, "ST_4100", "ST_4120_LC_CODE = 'LC.1'")),
              QStringList{testsupport::allNull(local.size())});
    // The catalogue combo has no column to compare, so only the clearing itself is tried, after
    // the control has been stored.
    testsupport::chooseThenBackspace({{page->CB_RMM_Titel, ""}});
}

// A stored measure of location 2 with a filter and a local control with one:
// each way of removing a filter choice stores none, on the stored rows.
TEST_F(RmmCycleTest, AFilterChoiceTheUserRemovesIsStoredAsNone)
{
    using P = kelpo::RmmPage;
    const auto press = [](QWidget* w) { QTest::keyClick(w, Qt::Key_Backspace); };
    // Item 1 is No, which is stored as 2. The signal is raised by hand because the page has to
    // treat this as the user's click and not as a value it set itself.
    const auto answerNo = [](kelpo::TRadioGroup* g) {
        g->setItemIndex(1);
        emit g->itemClicked(1);
    };
    // The first case removes nothing and shows that loading and OK alone change no filter value.
    // The others show how far each removal reaches: clearing a group leaves the class and the
    // reverse, an answer of No takes both, and measure and local control do not affect each other.
    const struct {
        const char* how;
        std::function<void(P&)> remove;
        const char* measure;   // filter, group, class
        const char* control;   // the local control's filter, group, class
    } cases[] = {
        {"nothing", [](P&) {}, "1|HEPA|H13", "1|EPA|E10"},
        {"Backspace on the group", [&](P& p) { press(p.CB_4051); }, "1|<null>|H13", "1|EPA|E10"},
        {"Backspace on the class", [&](P& p) { press(p.CB_4052); }, "1|HEPA|<null>", "1|EPA|E10"},
        {"filter answered No", [&](P& p) { answerNo(p.RG_4050); }, "2|<null>|<null>", "1|EPA|E10"},
        {"ventilation out of 50 to 70",
         [](P& p) {
             // Code 20 lies below the range from 50 to 70. Its position is looked up because it
             // depends on the loaded code list.
             const int natural = p.codes4040.positionOfCode("20");
             p.CB_4040->setCurrentIndex(natural);
             emit p.CB_4040->activated(natural);
         },
         "<null>|<null>|<null>", "1|EPA|E10"},
        {"Backspace on the local group", [&](P& p) { press(p.CB_4143); }, "1|HEPA|H13", "1|<null>|E10"},
        {"Backspace on the local class", [&](P& p) { press(p.CB_4142); }, "1|HEPA|H13", "1|EPA|<null>"},
        {"local filter answered No", [&](P& p) { answerNo(p.RG_4140); }, "1|HEPA|H13", "2|<null>|<null>"},
    };
    // Each case writes both rows afresh and loads them, so no case builds on what the one before
    // removed.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.how);
        testsupport::supportExecute(QStringLiteral(
            "UPDATE ST_4000 SET ST_4040_VENTILATION = 50, ST_4050_FILTER_YN = 1, ST_4051_FILTER_GROUP = 'HEPA', "
            "ST_4052_FILTER_CLASS = 'H13' WHERE ST_4003_LID = 2 AND ST_4004_LCID = 1"));
        testsupport::supportExecute(QStringLiteral("DELETE FROM ST_4100"));
        testsupport::supportExecute(
            QStringLiteral("INSERT INTO ST_4100 (ST_4101_MID, ST_4103_LID, ST_4104_LCID, ST_4110_LC_ID_NO, "
                           "ST_4120_LC_CODE, ST_4140_FILTER_YN, ST_4142_FILTER_CLASS, ST_4143_FILTER_GROUP) "
                           "VALUES (%1, 2, 1, 1, 'LC.1', 1, 'E10', 'EPA')")
                .arg(kSeries));
        series.lfdnrRelationTreeFirstOrder = 2;
        series.lfdNrRelationTree = 1;
        page->load();
        // These checks make sure the stored filter really reached the controls. Otherwise a NULL
        // found later would not prove that the removal caused it.
        ASSERT_EQ(page->L_4004_LfdNr->text(), "1");
        ASSERT_EQ(page->CB_4051->currentText(), "HEPA");
        ASSERT_EQ(page->CB_4143->currentText(), "EPA");
        c.remove(*page);
        page->SB_OK_4000Click(page->SB_OK_4000);
        // A local control is stored by the measure's OK; the measure's
        // save writes only a measure that changed.
        ASSERT_NE(saveAsWindow(*page, page.get()), kelpo::TabSave::Failed);
        EXPECT_EQ(rows("SELECT ST_4050_FILTER_YN, ST_4051_FILTER_GROUP, ST_4052_FILTER_CLASS FROM ST_4000 "
                       "WHERE ST_4003_LID = 2 AND ST_4004_LCID = 1"),
                  QStringList{QLatin1String(c.measure)});
        EXPECT_EQ(rows("SELECT ST_4140_FILTER_YN, ST_4143_FILTER_GROUP, ST_4142_FILTER_CLASS FROM ST_4100"),
                  QStringList{QLatin1String(c.control)});
    }

    // A group and class the lists lack, left alone, stay as they are.
    testsupport::supportExecute(QStringLiteral(
        "UPDATE ST_4000 SET ST_4051_FILTER_GROUP = 'ULPA', ST_4052_FILTER_CLASS = 'U15' WHERE ST_4003_LID = 2"));
    // The filter answer is set back to 1 because the last case above stored No for the local
    // control. The measure's own answer is still 1 and needs no reset.
    testsupport::supportExecute(QStringLiteral("UPDATE ST_4100 SET ST_4140_FILTER_YN = 1, "
                                               "ST_4143_FILTER_GROUP = 'ULPA', ST_4142_FILTER_CLASS = 'U16'"));
    page->load();
    // A group missing from the list shows as -1, just like one the user emptied. The commit
    // therefore cannot go by the index alone: ULPA has to survive here, while Backspace has to
    // store NULL.
    EXPECT_EQ(page->CB_4051->currentIndex(), -1);
    EXPECT_EQ(page->CB_4143->currentIndex(), -1);
    page->SB_OK_4000Click(page->SB_OK_4000);
    ASSERT_NE(saveAsWindow(*page, page.get()), kelpo::TabSave::Failed);
    EXPECT_EQ(rows("SELECT ST_4051_FILTER_GROUP, ST_4052_FILTER_CLASS FROM ST_4000 WHERE ST_4003_LID = 2 "
                   "AND ST_4004_LCID = 1"),
              QStringList{"ULPA|U15"});
    EXPECT_EQ(rows("SELECT ST_4143_FILTER_GROUP, ST_4142_FILTER_CLASS FROM ST_4100"), QStringList{"ULPA|U16"});
    EXPECT_TRUE(msgs.shown.isEmpty()) << msgs.lastText().toStdString();
}

// A new measure saved with nothing touched but its times and a local
// control: every code column holds what its control showed, and a reopen
// shows what the columns hold.
TEST_F(RmmCycleTest, ANewMeasureStoresWhatItsControlsShow)
{
    setTimes();
    page->CB_RMM_Titel->setCurrentIndex(0);
    page->CB_RMM_TitelChange();
    // A filter group is stored as its text and not as a code, so it needs its own reader. The
    // inner function runs at each call, so one description serves both before the save and after
    // the reload; the column name is filled in afterwards.
    const auto text = [](const QComboBox* c) {
        return testsupport::ShownCode{[c] { return c->currentIndex() < 0 ? QString() : c->currentText(); }, ""};
    };
    auto group = text(page->CB_4051);
    group.column = "ST_4051_FILTER_GROUP";
    auto localGroup = text(page->CB_4143);
    localGroup.column = "ST_4143_FILTER_GROUP";
    using testsupport::shownCode;
    const std::vector<testsupport::ShownCode> measure = {
        shownCode(page->CB_4035, page->codes4035, "ST_4035_SEGREGATION"),
        shownCode(page->CB_4040, page->codes4040, "ST_4040_VENTILATION"),
        shownCode(page->CB_4041, page->codes4041, "ST_4041_EFF_VENT"),
        shownCode(page->RG_4050, page->codes4050, "ST_4050_FILTER_YN"),
        group,
        shownCode(page->CB_4052, page->filters4052, "ST_4052_FILTER_CLASS"),
        shownCode(page->RG_4055, page->codes4055, "ST_4055_RECIRC"),
        shownCode(page->CB_4076, page->codes4076, "ST_4076_WD"),
        shownCode(page->CB_4081, page->codes4081, "ST_4081_TEMP_DIM"),
    };
    const std::vector<testsupport::ShownCode> control = {
        shownCode(page->CB_4131, page->codes4131, "ST_4131_UNIT"),
        shownCode(page->RG_4135, page->codes4135, "ST_4135_RECIRC"),
        shownCode(page->RG_4140, page->codes4140, "ST_4140_FILTER_YN"),
        shownCode(page->CB_4141, page->codes4141, "ST_4141_EFF_VENT"),
        shownCode(page->CB_4142, page->filters4142, "ST_4142_FILTER_CLASS"),
        localGroup,
    };
    // Shown: the temperature unit's default; no filter answer is proposed.
    const QString shownMeasure = testsupport::shownRow(measure);
    const QString shownControl = testsupport::shownRow(control);
    // The literals fix what a new measure proposes: nothing but 500 for the temperature unit. The
    // later comparisons only show that stored and shown values agree, and would also pass with a
    // wrong default.
    EXPECT_EQ(shownMeasure, "<null>|<null>|<null>|<null>|<null>|<null>|<null>|<null>|500");
    EXPECT_EQ(shownControl, "<null>|<null>|<null>|<null>|<null>|<null>");
    // "Add to List" commits the new measure with its control.
    page->SB_AddLocalControlClick(page->SB_AddLocalControl);
    ASSERT_EQ(saveAsWindow(*page, page.get()), kelpo::TabSave::Saved);
    EXPECT_EQ(testsupport::storedRow(measure, "ST_4000", "ST_4003_LID = 1"), QStringList{shownMeasure});
    EXPECT_EQ(testsupport::storedRow(control, "ST_4100", "ST_4103_LID = 1"), QStringList{shownControl});

    page->load();
    ASSERT_EQ(page->L_4004_LfdNr->text(), "1");
    EXPECT_EQ(testsupport::shownRow(measure), shownMeasure);
    EXPECT_EQ(testsupport::shownRow(control), shownControl);
    EXPECT_TRUE(msgs.shown.isEmpty()) << msgs.lastText().toStdString();
}

TEST_F(RmmCycleTest, ChoosingALocalControlMovesNothingBelow)
{
    // Qt lays out a window's children only once it is shown, and a tab page only when it is
    // current. A fixed size, the right tab and a run of the event loop are all needed before
    // positions mean anything.
    page->resize(1400, 900);
    page->show();
    page->PC_4000->setCurrentWidget(page->Tab_4100_localcontrol);
    QCoreApplication::processEvents();
    const QList<QWidget*> below{page->M_4170, page->ASG_localcontrol};
    auto places = [&] { return testsupport::placesIn(page.get(), below); };
    const QList<QRect> before = places();
    // With ventilation details, with none, and none chosen.
    for (int choice : {0, 1, 0, -1}) {
        page->CB_RMM_Titel->setCurrentIndex(choice);
        page->CB_RMM_TitelChange();
        // Showing or hiding a widget only requests a new layout. The events have to be processed
        // first, or the old positions would be compared with themselves.
        QCoreApplication::processEvents();
        EXPECT_EQ(places(), before) << choice;
    }
    // A filter shows the filter class beside it, in room kept for it.
    page->CB_RMM_Titel->setCurrentIndex(0);
    page->CB_RMM_TitelChange();
    page->RG_4140->setItemIndex(0);
    page->RG_4140Click();
    QCoreApplication::processEvents();
    EXPECT_EQ(places(), before);
}

// What is typed while a local control is shown is that control's: it is
// committed to it before another control is added or shown, a filter answer
// nobody gave is stored as none, and a copy of the measure takes each
// control's own values.
TEST_F(RmmCycleTest, TypedLocalControlValuesStayOnTheirControl)
{
    // The signal makes this a user's choice in the catalogue. It only picks an entry; the control
    // joins the measure with the Add button.
    const auto chooseControl = [&](int i) {
        page->CB_RMM_Titel->setCurrentIndex(i);
        emit page->CB_RMM_Titel->activated(i);
    };
    const auto typeInto = [](QWidget* w, const QString& text) {
        w->setFocus();
        QTest::keyClicks(w, text);
    };
    const QString controls = QStringLiteral(
        "SELECT ST_4104_LCID, ST_4120_LC_CODE, ST_4130_VOL_FLOW, ST_4140_FILTER_YN, ST_4170_REM FROM ST_4100 "
        "WHERE ST_4103_LID = 1 ORDER BY 1, ST_4110_LC_ID_NO");
    setTimes();
    chooseControl(0);
    page->SB_AddLocalControl->click();
    ASSERT_EQ(series.liste_RMMClasses.size(), 1u);
    // LC.1 is already listed when these values are typed, so they belong to it. Choosing LC.2 and
    // pressing Add must first commit them to LC.1 and then start LC.2 with empty fields.
    typeInto(page->XE_4130, "100");
    typeInto(page->M_4170, "lc1");
    chooseControl(1);
    page->SB_AddLocalControl->click();
    page->SB_OK_4000->click();
    ASSERT_EQ(saveAsWindow(*page, page.get()), kelpo::TabSave::Saved);
    EXPECT_EQ(rows(controls), (QStringList{"1|LC.1|100|<null>|lc1", "1|LC.2|<null>|<null>|<null>"}));
    EXPECT_EQ(rows("SELECT ST_4090_REM, ST_4095_REM_INDOOR FROM ST_4000 WHERE ST_4003_LID = 1"),
              QStringList{"<null>|<null>"})
        << "texts nobody typed";
    EXPECT_TRUE(page->XE_4130->text().isEmpty()) << "the control added is shown, with its own values";

    // Another control shown by its line: the shown one's input goes with it.
    typeInto(page->M_4170, "lc2");
    page->ASG_localcontrol->setRow(1);
    emit page->ASG_localcontrol->OnDblClick();
    EXPECT_EQ(page->XE_4130->text(), "100");
    EXPECT_EQ(page->M_4170->toPlainText(), "lc1");
    page->SB_OK_4000->click();
    EXPECT_EQ(rows(controls), (QStringList{"1|LC.1|100|<null>|lc1", "1|LC.2|<null>|<null>|lc2"}));

    // Copy, New, Paste: the new measure's controls are the copied ones.
    page->SB_copy_clipboard_4000->click();
    page->SB_New_4000->click();
    page->SB_paste_clipboard_4000->click();
    setTimes();
    page->SB_OK_4000->click();
    ASSERT_EQ(saveAsWindow(*page, page.get()), kelpo::TabSave::Saved);
    // Measure 2 has both controls with their own remarks. Had the copy taken the fields shown,
    // "lc1" or the flow of 100 would appear on LC.2 as well.
    EXPECT_EQ(rows(controls), (QStringList{"1|LC.1|100|<null>|lc1", "1|LC.2|<null>|<null>|lc2",
                                           "2|LC.1|100|<null>|lc1", "2|LC.2|<null>|<null>|lc2"}));
    EXPECT_TRUE(msgs.shown.isEmpty()) << msgs.lastText().toStdString();
}

TEST_F(RmmCycleTest, LocalControlsAddedStoredAndDeleted)
{
    // "Add to List" on a measure not in the list: committed first, with its rows.
    setTimes();
    page->CB_RMM_Titel->setCurrentIndex(0);
    page->CB_RMM_TitelChange();
    EXPECT_FALSE(page->P_Show_Vent->isHidden()) << "LC.1 shows the ventilation details";
    page->XE_4130->setText("250");
    page->SB_AddLocalControlClick(page->SB_AddLocalControl);
    ASSERT_EQ(series.liste_RMMObject.size(), 1u);
    EXPECT_EQ(rows("SELECT ST_4004_LCID FROM ST_4000 WHERE ST_4003_LID = 1"), QStringList{"1"});
    EXPECT_EQ(rows("SELECT ST_4110_LC_ID_NO, ST_4120_LC_CODE, ST_4130_VOL_FLOW FROM ST_4100"),
              QStringList{"1|LC.1|250"});

    page->CB_RMM_Titel->setCurrentIndex(1);
    page->CB_RMM_TitelChange();
    page->SB_AddLocalControlClick(page->SB_AddLocalControl);
    // A code already listed adds nothing; the shown control takes the fields.
    page->CB_RMM_Titel->setCurrentIndex(0);
    page->CB_RMM_TitelChange();
    page->XE_4130->setText("300");
    page->ASG_localcontrol->setRow(2);
    // LC.2 was added last and is still the control shown, while the combo names LC.1, which is
    // already listed. The 300 therefore goes to number 2, and number 1 keeps 250.
    page->SB_AddLocalControlClick(page->SB_AddLocalControl);
    EXPECT_EQ(rows("SELECT ST_4110_LC_ID_NO, ST_4120_LC_CODE, ST_4130_VOL_FLOW FROM ST_4100 ORDER BY 1"),
              (QStringList{"1|LC.1|250", "2|LC.2|300"}))
        << "the control shown (2), not a grid line";

    // A third, then number 2 deleted: 1 and 3 stay, the next gets 4.
    series.liste_RMMClasses.push_back(std::make_unique<TRMMClassesData>(*series.liste_RMMClasses[0]));
    // The third control is a copy of the first, put into the list by hand, because the catalogue
    // has only two entries to add. It needs its own number and code to be told apart from its
    // source.
    series.liste_RMMClasses[2]->mST_4110_LC_ID_NO = 3;
    series.liste_RMMClasses[2]->mST_4120_LC_CODE = "LC.9";
    series.liste_RMMClasses[2]->mLfdNr = 3;
    {
        testsupport::SupportWrites own;
        TRMMClassesData::save_RMM(series.liste_RMMClasses);
    }
    // The list was changed behind the page's back, so the measure is shown again before a grid
    // line is picked.
    page->zeige_4000(*series.liste_RMMObject[0]);
    page->ASG_localcontrol->setRow(2);
    // The answer is queued before the click, because the question is asked and answered within the
    // call.
    msgs.queueAnswer(0);   // OK
    page->SB_Delete_LocalControlClick();
    ASSERT_EQ(msgs.shown.size(), 1);
    EXPECT_TRUE(msgs.shown[0].text.startsWith("Delete the local control LC.2 ")) << msgs.shown[0].text.toStdString();
    EXPECT_EQ(rows("SELECT ST_4110_LC_ID_NO FROM ST_4100 ORDER BY 1"), (QStringList{"1", "3"}));
    ASSERT_EQ(series.liste_RMMClasses.size(), 2u);
    // Deleting closes the gap in the list but does not renumber: the second entry still has number
    // 3.
    EXPECT_EQ(series.liste_RMMClasses[1]->mST_4110_LC_ID_NO, 3);
    page->CB_RMM_Titel->setCurrentIndex(1);
    page->CB_RMM_TitelChange();
    // LC.2 may be added again now that it has been deleted. Its number is the largest in use plus
    // one, 3 + 1 = 4, and the freed 2 is not given out again.
    page->SB_AddLocalControlClick(page->SB_AddLocalControl);
    EXPECT_EQ(rows("SELECT ST_4110_LC_ID_NO FROM ST_4100 ORDER BY 1"), (QStringList{"1", "3", "4"}));
}

} // namespace
