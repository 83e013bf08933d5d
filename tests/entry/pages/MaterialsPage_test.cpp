// The materials page alone: the tree of products and ingredients the loader
// builds, the used-materials node, and the save.
#include "core/MaterialsData.h"
#include "core/TreeModel.h"
#include "core/TreeView.h"
#include "entry/ComboBox.h"
#include "entry/pages/MaterialsPage.h"
#include "entry/pages/PageForm.h"
#include "tests/entry/pages/DataPageTest.h"

#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QToolButton>

namespace {

constexpr qint64 kProduct = 1000001;

class MaterialsPageTest : public testsupport::DataPageTest {
protected:
    void store()
    {
        TMaterialsList list;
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
            m->mST_7050_PROD_CODE = 5;
            list.push_back(std::move(m));
        };
        add(1, kProduct, 0, 0, "Paint");
        add(2, 1000002, 1, kProduct, "Titanium dioxide");
        add(3, 1000003, 1, kProduct, "Silica");
        add(4, 1000004, 0, 0, "Cleaner");
        ASSERT_TRUE(TMaterialsData::savematerials(list));
    }
};

TEST_F(MaterialsPageTest, TreeOfProductsAndIngredients)
{
    store();
    auto page = makePage<kelpo::MaterialsPage>("TS_7000", 7000);
    page->load();

    ASSERT_EQ(series.liste_Materials.size(), 4u);
    kelpo::TreeNode* root = page->Tree_7000_Materials->root();
    ASSERT_EQ(root->childCount(), 2);
    kelpo::TreeNode* paint = root->child(0);
    EXPECT_EQ(paint->firstLine(), "[1] Paint");
    EXPECT_EQ(paint->tag(), 1);
    ASSERT_EQ(paint->childCount(), 2);
    EXPECT_EQ(paint->child(1)->firstLine(), "[3] Silica");
    EXPECT_EQ(paint->child(1)->tag(), 3);
    EXPECT_EQ(paint->format().gradientStart, kelpo::windowsColour(kelpo::MaterialsPage::kProductColour));
    EXPECT_EQ(paint->child(0)->format().gradientStart,
              kelpo::windowsColour(kelpo::MaterialsPage::kIngredientColour));
    EXPECT_EQ(root->child(1)->firstLine(), "[4] Cleaner");
    EXPECT_EQ(series.liste_Materials[0]->mcountofingredients, 2);
    EXPECT_EQ(series.liste_Materials[3]->mcountofingredients, 0);
    EXPECT_EQ(series.liste_Materials[0]->mNodeText, "[1] Paint");

    EXPECT_NE(navNode(80030), nullptr) << "used-materials node";
    EXPECT_EQ(page->L_7002_Lfdnr->text(), "1");
    EXPECT_TRUE(page->RB_7010_yes->isChecked());
    EXPECT_TRUE(page->RB_7014_yes->isChecked());
    EXPECT_TRUE(page->CB_7031->isHidden());
    EXPECT_TRUE(page->ME_7021->isHidden());
    EXPECT_GT(page->CB_7030->count(), 0);
    EXPECT_FALSE(services.codeLists[7011].isEmpty()) << "kept for the page";
    EXPECT_EQ(page->L_Material_Information->palette().color(QPalette::Window),
              kelpo::windowsColour(kelpo::MaterialsPage::kLabelColour));
    EXPECT_TRUE(msgs.shown.isEmpty());

    // Another series without materials: nothing of these stays.
    NDM->IBDb1.executeImmediate(QStringLiteral("DELETE FROM ST_7000"));
    page->load();
    EXPECT_TRUE(series.liste_Materials.empty());
    EXPECT_EQ(root->childCount(), 0);
    EXPECT_EQ(navNode(80030), nullptr);
    EXPECT_EQ(page->L_7002_Lfdnr->text(), "0");
}

TEST_F(MaterialsPageTest, SaveWritesTheList)
{
    auto page = makePage<kelpo::MaterialsPage>("TS_7000", 7000);
    page->load();
    EXPECT_EQ(page->save(page->SB_OK_7000), kelpo::TabSave::Nothing);
    store();
    page->load();
    series.liste_Materials[3]->mST_7090_REMARKS = "changed";
    EXPECT_EQ(page->save(page->SB_OK_7000), kelpo::TabSave::Saved);
    EXPECT_EQ(rows("SELECT ST_7090_REMARKS FROM ST_7000 WHERE ST_7002_MATRUN = 4"), QStringList{"changed"});

    refuseInserts("ST_7000");
    EXPECT_EQ(page->save(page->SB_OK_7000), kelpo::TabSave::Failed);
    EXPECT_TRUE(errorShown());
    EXPECT_EQ(rows("SELECT COUNT(*) FROM ST_7000"), QStringList{"4"});
}

} // namespace
