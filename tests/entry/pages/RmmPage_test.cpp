// The RMM page alone: its loader over the measures of one location (the
// parent clamped into the locations), the catalogue and filter lists, and
// its save.
#include "controls/TAlignStringGrid.h"
#include "core/LocationData.h"
#include "core/RMMData.h"
#include "entry/ComboBox.h"
#include "entry/pages/RmmPage.h"
#include "tests/entry/pages/SubRecordPageFixture.h"

#include <QLabel>
#include <QToolButton>

namespace {

class RmmPageTest : public testsupport::SubRecordPageFixture {
protected:
    // Locations 1 and 2 in the list; location 2 has two measures stored.
    void SetUp() override
    {
        SubRecordPageFixture::SetUp();
        storeReferenceRows();
        for (int lid : {1, 2}) {
            auto l = std::make_unique<TLocationData>();
            l->mST_2001_MID = QString::number(kSeries);
            l->mST_2003_LID = QString::number(lid);
            l->mST_2005_LOCATION = QStringLiteral("Room %1").arg(lid);
            l->mLFD_NR = lid;
            series.liste_locations.push_back(std::move(l));
        }
        TRMMDataList measures;
        measures.push_back(measure(1));
        measures.push_back(measure(2));
        ASSERT_TRUE(TRMMData::save_RMMData(measures));
    }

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
    EXPECT_EQ(page->CB_RMM_Titel->itemText(0), "LC.1   Local exhaust ventilation");
    EXPECT_EQ(page->CB_RMM_Titel->itemData(0).toString(), "LC.1");
    EXPECT_EQ(page->CB_4051->count(), 2);
    EXPECT_EQ(page->CB_4051->currentIndex(), -1);
    EXPECT_EQ(page->CB_4142->count(), 3);
    EXPECT_EQ(page->ASG_4000->Cells(3, 0), "Ventilation");
    EXPECT_EQ(page->ASG_localcontrol->ColWidths(2), 300);
    EXPECT_EQ(page->L_4120->text(), "Control code");
    EXPECT_TRUE(msgs.shown.isEmpty()) << msgs.lastText().toStdString();

    // Location 1 has no measures.
    series.lfdnrRelationTreeFirstOrder = 1;
    page->load();
    EXPECT_TRUE(series.liste_RMMObject.empty());
    EXPECT_EQ(page->L_4004_LfdNr->text(), "0");
    EXPECT_EQ(page->ASG_4000->RowCount(), 2);

    // A series without locations keeps nothing of the one before.
    series.lfdnrRelationTreeFirstOrder = 2;
    page->load();
    ASSERT_EQ(series.liste_RMMObject.size(), 2u);
    series.liste_locations.clear();
    series.lfdnrRelationTreeFirstOrder = 0;
    page->load();
    EXPECT_TRUE(series.liste_RMMObject.empty());
    EXPECT_TRUE(series.liste_RMMClasses.empty());
}

TEST_F(RmmPageTest, AFailedSaveIsReportedAndTheSaveButtonReloads)
{
    auto page = makePage<kelpo::RmmPage>("TS_4000", 4000);
    series.lfdnrRelationTreeFirstOrder = 2;
    page->load();
    series.liste_RMMObject[0]->mST_4090_REM = QStringLiteral("changed");
    EXPECT_EQ(page->save(page.get()), kelpo::TabSave::Saved);
    EXPECT_EQ(rows(QStringLiteral("SELECT ST_4090_REM FROM ST_4000 WHERE ST_4004_LCID = 1")), QStringList{"changed"});

    refuseInsertsInto(QStringLiteral("ST_4000"));
    series.liste_RMMObject[0]->mST_4090_REM = QStringLiteral("lost");
    QObject saveButton;
    saveButton.setObjectName(QStringLiteral("SB_Speichern"));
    EXPECT_EQ(page->save(&saveButton), kelpo::TabSave::Failed);
    ASSERT_EQ(series.liste_RMMObject.size(), 2u);
    EXPECT_EQ(series.liste_RMMObject[0]->mST_4090_REM, "changed");
}

} // namespace
