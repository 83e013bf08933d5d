// The activities and second-sources pages alone on a fixture series of two
// activities: what the loaders put in the lists, the grid and the trees, and
// what the saves write.
#include "controls/TAlignStringGrid.h"
#include "controls/TRadioGroup.h"
#include "core/ActivityData.h"
#include "entry/ComboBox.h"
#include "entry/pages/ActivitiesPage.h"
#include "entry/pages/CodeListBinding.h"
#include "tests/entry/pages/DataPageTest.h"

#include <QComboBox>
#include <QLabel>
#include <QToolButton>

namespace {

class ActivitiesPageTest : public testsupport::DataPageTest {
protected:
    void SetUp() override
    {
        DataPageTest::SetUp();
        TActivityList list;
        auto a = std::make_unique<TActivityData>();
        a->mST_5001_MEASUREID = kSeries;
        a->mST_5005_AID = 1;
        a->mST_5020_ACT_KIND = 2;
        a->mST_5025_AC_TIME_START = "16.05.2025 08:00:00";
        a->mST_5026_AC_TIME_STOP = "16.05.2025 12:30:00";
        a->mST_5040_AC_TEXT = "Filling of the powder into bags";
        auto source = std::make_unique<TSecondsource>();
        source->mST_5101_MID = kSeries;
        source->mST_5105_AID = 1;
        source->mST_5106_SEC_NO = 1;
        source->mST_5161_SECSOURCE_TYPE = 2;
        a->mSecondsource.push_back(std::move(source));
        list.push_back(std::move(a));
        // No start stored: its label keeps an empty time part.
        auto b = std::make_unique<TActivityData>();
        b->mST_5001_MEASUREID = kSeries;
        b->mST_5005_AID = 2;
        b->mST_5020_ACT_KIND = 1;
        b->mST_5026_AC_TIME_STOP = "16.05.2025 14:00:00";
        list.push_back(std::move(b));
        ASSERT_TRUE(TActivityData::save_activity(list));
    }
};

TEST_F(ActivitiesPageTest, LoaderFillsGridTreesAndChoices)
{
    auto page = makePage<kelpo::ActivitiesPage>("TS_5000", 5000);
    ASSERT_FALSE(page->isSourcesPage());
    EXPECT_EQ(page->RG_5020->property("tag").toInt(), 5020);
    series.lfdNrRelationTree = 2;

    page->load();

    ASSERT_EQ(series.liste_activity.size(), 2u);
    EXPECT_EQ(page->ASG_5000->RowCount(), 4) << "header, two activities, one empty row";
    EXPECT_EQ(page->ASG_5000->Cells(0, 1), "1");
    EXPECT_EQ(page->ASG_5000->Cells(1, 1), "Secondary activity");
    EXPECT_EQ(page->ASG_5000->Cells(3, 1), series.liste_activity[0]->mST_5025_AC_TIME_START);
    EXPECT_EQ(page->ASG_5000->Cells(1, 2), "Main activity");
    EXPECT_EQ(page->ASG_5000->Cells(1, 0), page->L_5020->text()) << "headers from the labels";
    EXPECT_EQ(page->ASG_5000->ColWidths(2), 500);

    const QString caption = navNode(80031)->firstLine();
    const auto& acts = services.activities.root()->children();
    ASSERT_EQ(acts.size(), 2u);
    EXPECT_EQ(acts[0]->firstLine(), "[1] " + caption + " (16.05 08:00-16.05 12:30)");
    EXPECT_EQ(acts[1]->firstLine(), "[2] " + caption + " (-16.05 14:00)");
    EXPECT_EQ(series.liste_activity[0]->mActivityconnection, acts[0]->firstLine());
    EXPECT_EQ(series.liste_activity[0]->mBezeichnung_ohne_Zeit, "[1] " + caption + " ");

    EXPECT_EQ(page->RG_5020->ItemIndex(), 0) << "the first kind, not the default";
    EXPECT_EQ(page->CB_5035->count(), kelpo::CodeList(services.codeLists[5035]).count());
    EXPECT_GT(page->CB_5069->count(), 0);
    EXPECT_FALSE(services.codeLists[5060].isEmpty()) << "kept for the page";
    ASSERT_EQ(navNode(80031)->childCount(), 1);
    EXPECT_EQ(navNode(80031)->child(0)->tag(), 80057) << "second-source node";
    EXPECT_EQ(page->L_5005_lfdnr->text(), "2") << "the activity the activity tree named";
    EXPECT_EQ(series.indexactivity, 2);
    EXPECT_TRUE(msgs.shown.isEmpty());
}

TEST_F(ActivitiesPageTest, NothingOfAnotherSeriesStays)
{
    auto page = makePage<kelpo::ActivitiesPage>("TS_5000", 5000);
    page->load();
    ASSERT_EQ(series.liste_activity.size(), 2u);

    // An unreadable activity list: the error is shown and the page is empty.
    NDM->IBDb1.executeImmediate("ALTER TABLE ST_5000 DROP ST_5095_REM");
    series.liste_Points.push_back(std::make_unique<TPoints>());
    page->load();
    EXPECT_TRUE(series.liste_activity.empty());
    EXPECT_TRUE(series.liste_Points.empty());
    EXPECT_EQ(page->ASG_5000->RowCount(), 2);
    EXPECT_EQ(page->L_5005_lfdnr->text(), "0");
    EXPECT_FALSE(msgs.shown.isEmpty());
}

TEST_F(ActivitiesPageTest, SaveWritesActivitiesWithTheirSources)
{
    auto page = makePage<kelpo::ActivitiesPage>("TS_5000", 5000);
    EXPECT_EQ(page->save(page->sb_ok_5000), kelpo::TabSave::Nothing) << "no list, nothing to write";
    page->load();
    series.liste_activity[1]->mst_5095_REM = "changed";
    series.liste_activity[1]->mSecondsource.push_back(std::make_unique<TSecondsource>());
    auto& s = *series.liste_activity[1]->mSecondsource.back();
    s.mST_5101_MID = kSeries;
    s.mST_5105_AID = 2;
    s.mST_5106_SEC_NO = 1;

    EXPECT_EQ(page->save(page->sb_ok_5000), kelpo::TabSave::Saved);
    EXPECT_EQ(rows("SELECT ST_5095_REM FROM ST_5000 WHERE ST_5005_AID = 2"), QStringList{"changed"});
    EXPECT_EQ(rows("SELECT ST_5105_AID FROM ST_5100 ORDER BY ST_5105_AID"), (QStringList{"1", "2"}));

    refuseInserts("ST_5100");
    EXPECT_EQ(page->save(page->sb_ok_5000), kelpo::TabSave::Failed);
    EXPECT_TRUE(errorShown());
    EXPECT_EQ(rows("SELECT COUNT(*) FROM ST_5000"), QStringList{"2"}) << "the stored rows stay";
}

TEST_F(ActivitiesPageTest, SourcesPageShowsItsActivityAndNeedsOne)
{
    auto activities = makePage<kelpo::ActivitiesPage>("TS_5000", 5000);
    activities->load();
    auto page = makePage<kelpo::ActivitiesPage>("TS_5100", 5100);
    ASSERT_TRUE(page->isSourcesPage());
    ASSERT_NE(page->CB_5161, nullptr);
    EXPECT_EQ(page->ASG_5000, nullptr);

    series.indexactivity = 1;
    page->load();
    EXPECT_EQ(page->L_LFDNR_FirstOrder_5100->text(), "1");
    EXPECT_EQ(page->L_Bezeichnung_Firstorder_5100->text(), "Filling of the powde");
    EXPECT_FALSE(page->SB_Order_Down_5100->isEnabled());
    EXPECT_TRUE(page->SB_Order_Up_5100->isEnabled());
    EXPECT_EQ(page->CB_5161->currentIndex(), -1) << "no default";
    EXPECT_NE(page->CB_5163->currentIndex(), -1);
    EXPECT_EQ(page->save(page->SB_Ok_5100), kelpo::TabSave::Saved);

    page->L_LFDNR_FirstOrder_5100->setText("0");
    msgs.clear();
    EXPECT_EQ(page->save(page->SB_Ok_5100), kelpo::TabSave::Nothing);
    ASSERT_EQ(msgs.shown.size(), 1);
    EXPECT_EQ(msgs.shown[0].text, liste_uebersetzungen_90000.value(24).text);
}

} // namespace
