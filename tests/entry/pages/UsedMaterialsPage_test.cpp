// The used-materials page alone: the groups of the series, the grid of the
// group shown (after the materials page has read the products), the save.
#include "controls/TAlignStringGrid.h"
#include "core/MaterialsData.h"
#include "core/UsedMaterialData.h"
#include "entry/ComboBox.h"
#include "entry/pages/MaterialsPage.h"
#include "entry/pages/UsedMaterialsPage.h"
#include "tests/entry/pages/DataPageTest.h"

#include <QLabel>
#include <QToolButton>

namespace {

class UsedMaterialsPageTest : public testsupport::DataPageTest {
protected:
    void SetUp() override
    {
        DataPageTest::SetUp();
        TMaterialsList materials;
        auto add = [&](int run, qint64 id, int ingredient, qint64 parent, const char* name) {
            auto m = std::make_unique<TMaterialsData>();
            m->mST_7001_MID = kSeries;
            m->mST_7002_MATRUN = run;
            m->mST_7004_IIDUSER = 1;
            m->mST_7005_RUNMAT = run;
            m->mST_7007_PRODUCTID = id;
            m->mST_7011_INGREDIENT = ingredient;
            m->mST_7012_PARENT = parent;
            m->mST_7016_PRODNAME = name;
            m->mST_7030_PRODFORM = 2;
            m->mST_7014_NANO_YN = 1;
            materials.push_back(std::move(m));
        };
        add(1, 1000001, 0, 0, "Paint");
        add(2, 1000002, 1, 1000001, "Titanium dioxide");
        add(3, 1000003, 0, 0, "Cleaner");
        ASSERT_TRUE(TMaterialsData::savematerials(materials));

        TUsedMaterialGroups groups;
        auto group = [&](int aid, std::initializer_list<std::pair<qint64, int>> lines) {
            auto g = std::make_unique<TUsedMaterialList>();
            int sort = 0;
            for (auto [product, usedAs] : lines) {
                auto u = std::make_unique<TUsedMaterialData>();
                u->mST_5301_MID = kSeries;
                u->mST_5305_AID = aid;
                u->mST_5307_PRO = product;
                u->mST_5308_SORT = ++sort;
                u->mST_5310_USED_AS = usedAs;
                u->mST_5320_AMOUNT_USED = 2.5;
                u->mST_5321_AMOUNT_UNIT = 600;
                g->push_back(std::move(u));
            }
            groups.push_back(std::move(g));
        };
        // The second line names a product the series no longer has.
        group(1, {{1000001, 1}, {9999999, 2}, {1000003, 4}});
        group(2, {{1000003, 3}});
        ASSERT_TRUE(TUsedMaterialData::save_usedMaterial(groups, kSeries));

        materialsPage = makePage<kelpo::MaterialsPage>("TS_7000", 7000);
        materialsPage->load();
    }

    std::unique_ptr<kelpo::MaterialsPage> materialsPage;
};

TEST_F(UsedMaterialsPageTest, GridOfTheGroupShown)
{
    auto page = makePage<kelpo::UsedMaterialsPage>("TS_5300", 5300);
    series.lfdNrRelationTree = 3; // beyond the two groups: the first one
    page->load();

    ASSERT_EQ(series.liste_usedmaterialgroup.size(), 2u);
    EXPECT_EQ(page->L_5300_lfdnr->text(), "1");
    ASSERT_EQ(page->shownGroup(), series.liste_usedmaterialgroup[0].get());
    ASSERT_EQ(page->ASG_5300->ColCount(), 9);
    EXPECT_EQ(page->ASG_5300->Cells(0, 0), page->L_5310->text());
    EXPECT_EQ(page->ASG_5300->RowCount(), 4) << "two known products, header and the empty row";
    EXPECT_EQ(page->ASG_5300->Cells(0, 1), "Raw material");
    EXPECT_EQ(page->ASG_5300->Cells(1, 1), "No");
    EXPECT_EQ(page->ASG_5300->Cells(2, 1), "Paint");
    EXPECT_EQ(page->ASG_5300->Cells(3, 1), "1000001");
    EXPECT_EQ(page->ASG_5300->Cells(4, 1), "Powder");
    EXPECT_EQ(page->ASG_5300->Cells(6, 1), "1") << "one ingredient";
    EXPECT_EQ(page->ASG_5300->Cells(7, 1), "2.5");
    EXPECT_FALSE(page->ASG_5300->Cells(8, 1).isEmpty());
    // The unknown product's use was written and then overwritten by the next line.
    EXPECT_EQ(page->ASG_5300->Cells(0, 2), "Waste");
    EXPECT_EQ(page->ASG_5300->Cells(2, 2), "Cleaner");

    ASSERT_EQ(page->CB_7016_5300->count(), 2) << "products only";
    EXPECT_EQ(page->CB_7016_5300->itemData(1).toString(), "1000003");
    EXPECT_EQ(page->CB_5310->currentData().toString(), "1") << "the default use";

    series.lfdNrRelationTree = 2;
    page->load();
    EXPECT_EQ(page->L_5300_lfdnr->text(), "2");
    EXPECT_EQ(page->ASG_5300->Cells(2, 1), "Cleaner");
    EXPECT_TRUE(msgs.shown.isEmpty());
}

TEST_F(UsedMaterialsPageTest, SaveWritesEveryGroup)
{
    auto page = makePage<kelpo::UsedMaterialsPage>("TS_5300", 5300);
    page->load();
    series.liste_usedmaterialgroup.pop_back();
    EXPECT_EQ(page->save(page->SP_New_5300), kelpo::TabSave::Saved);
    EXPECT_EQ(rows("SELECT DISTINCT ST_5305_AID FROM ST_5300"), QStringList{"1"});

    refuseInserts("ST_5300");
    EXPECT_EQ(page->save(page->SP_New_5300), kelpo::TabSave::Failed);
    EXPECT_TRUE(errorShown());
    EXPECT_EQ(rows("SELECT COUNT(*) FROM ST_5300"), QStringList{"3"});

    series.liste_usedmaterialgroup.clear();
    EXPECT_EQ(page->save(page->SP_New_5300), kelpo::TabSave::Nothing);
}

} // namespace
