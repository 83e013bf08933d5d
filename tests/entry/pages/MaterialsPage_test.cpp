// The materials page alone: the tree of products and ingredients the loader
// builds, the used-materials node, and the save.
#include "controls/TRadioGroup.h"
#include "core/KelpoSession.h"
#include "core/MaterialsData.h"
#include "core/TreeModel.h"
#include "controls/TreeView.h"
#include "core/Uebersetzer.h"
#include "entry/ComboBox.h"
#include "core/IBLookupQuery.h"
#include "entry/ProductLookup.h"
#include "entry/pages/EntryPage.h"
#include "entry/pages/MaterialsPage.h"
#include "entry/pages/PageForm.h"
#include "platform/Abort.h"
#include "platform/DesktopServices.h"
#include "platform/FbAttachment.h"
#include "platform/FbStatement.h"
#include "platform/FbTransaction.h"
#include "tests/entry/pages/ComboClearing.h"
#include "tests/support/Places.h"
#include "tests/support/QtPrinters.h"
#include "tests/entry/pages/DataPageTest.h"

#include <QCoreApplication>
#include <QLabel>
#include <QPixmap>
#include <QLineEdit>
#include <QRadioButton>
#include <QTest>
#include <QToolButton>

namespace {

// Product id of Paint. Both ingredients of store() carry it as their parent, which is what nests
// them under Paint: the link is by product id, not by running number.
constexpr qint64 kProduct = 1000001;

// Fixture for the page as a reader. Its rows go into the database through TMaterialsData rather
// than through the page, so what the tree shows has to come from load().
class MaterialsPageTest : public testsupport::DataPageTest {
protected:
    void store()
    {
        testsupport::SupportWrites own;
        TMaterialsList list;
        // One running number fills both mST_7002_MATRUN and mST_7005_RUNMAT here. They are
        // separate counts: in ProductIdsAreNeverHandedOutTwice the first material of the series
        // has MATRUN 1 while its product id ends in 5.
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
        // Products have ingredient 0 and parent 0, ingredients have 1 and the id of their product.
        // Cleaner comes last and without ingredients, so the tree must return to the top level
        // after Paint's two.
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

    // The list is flat and holds all four materials in order of their running numbers. The root
    // has just two children, because the ingredients hang one level lower.
    ASSERT_EQ(series.liste_Materials.size(), 4u);
    kelpo::TreeNode* root = page->Tree_7000_Materials->root();
    ASSERT_EQ(root->childCount(), 2);
    kelpo::TreeNode* paint = root->child(0);
    EXPECT_EQ(paint->firstLine(), "[1] Paint");
    // The tag of a node is the running number of its material, the same number that stands in
    // brackets in its first line.
    EXPECT_EQ(paint->tag(), 1);
    ASSERT_EQ(paint->childCount(), 2);
    EXPECT_EQ(paint->child(1)->firstLine(), "[3] Silica");
    EXPECT_EQ(paint->child(1)->tag(), 3);
    EXPECT_EQ(paint->format().gradientStart, kelpo::windowsColour(kelpo::MaterialsPage::kProductColour));
    // The first material is shown: its node alone selected, its nanomaterial label translated.
    EXPECT_EQ(page->Tree_7000_Materials->model()->selected(), std::vector<kelpo::TreeNode*>{paint});
    // The tag carries the caption number plus 80000, so tag 80086 stands for caption 86. Tag and
    // text have to be changed together.
    const int nanoTag = page->L_Nano_Type->property("tag").toInt();
    EXPECT_EQ(page->L_Nano_Type->text(), kelpo::EntryPage::caption80000(nanoTag - 80000));
    EXPECT_EQ(paint->child(0)->format().gradientStart,
              kelpo::windowsColour(kelpo::MaterialsPage::kIngredientColour));
    EXPECT_EQ(root->child(1)->firstLine(), "[4] Cleaner");
    // store() sets neither the count nor the node text, so both are worked out while loading.
    // Index 0 is Paint with two ingredients, index 3 is Cleaner with none.
    EXPECT_EQ(series.liste_Materials[0]->mcountofingredients, 2);
    EXPECT_EQ(series.liste_Materials[3]->mcountofingredients, 0);
    EXPECT_EQ(series.liste_Materials[0]->mNodeText, "[1] Paint");

    EXPECT_NE(navNode(80030), nullptr) << "used-materials node";
    EXPECT_EQ(page->L_7002_Lfdnr->text(), "1");
    // store() answers neither question, so the yes shown for both comes from the defaults of the
    // data.
    EXPECT_TRUE(page->RB_7010_yes->isChecked());
    EXPECT_TRUE(page->RB_7014_yes->isChecked());
    // No product form is stored, so the viscosity combo stays hidden; the CAS field is hidden
    // because the shown material is a product, not an ingredient.
    EXPECT_TRUE(page->CB_7031->isHidden());
    EXPECT_TRUE(page->ME_7021->isHidden());
    EXPECT_GT(page->CB_7030->count(), 0);
    EXPECT_FALSE(services.codeLists[7011].isEmpty()) << "kept for the page";
    EXPECT_EQ(page->L_Material_Information->palette().color(QPalette::Window),
              kelpo::windowsColour(kelpo::MaterialsPage::kLabelColour));
    EXPECT_TRUE(msgs.shown.isEmpty());

    // Another series without materials: nothing of these stays.
    page->RB_7014_no->click();
    // The label is first moved to caption 200, so that the 86 expected after the reload can only
    // have been set by load().
    ASSERT_EQ(page->L_Nano_Type->text(), kelpo::EntryPage::caption80000(200));
    // The rows go directly in the database, and the page learns of it through load(). The root
    // pointer fetched above is read again afterwards, so loading must empty the root node and not
    // replace it.
    testsupport::supportExecute(QStringLiteral("DELETE FROM ST_7000"));
    page->load();
    EXPECT_TRUE(series.liste_Materials.empty());
    EXPECT_EQ(page->L_Nano_Type->property("tag").toInt(), 80086);
    EXPECT_EQ(page->L_Nano_Type->text(), kelpo::EntryPage::caption80000(86)) << "the empty page translated";
    EXPECT_EQ(root->childCount(), 0);
    EXPECT_EQ(navNode(80030), nullptr);
    // With no material to show, the running number reads 0 instead of keeping the 1 of the
    // material shown before.
    EXPECT_EQ(page->L_7002_Lfdnr->text(), "0");
}

TEST_F(MaterialsPageTest, SaveWritesTheList)
{
    auto page = makePage<kelpo::MaterialsPage>("TS_7000", 7000);
    page->load();
    // An empty list is neither a success nor a failure: the save reports Nothing, which the window
    // can tell apart from Saved.
    EXPECT_EQ(saveAsWindow(*page, page->SB_OK_7000), kelpo::TabSave::Nothing);
    store();
    page->load();
    // The edit goes into the list at Cleaner, while the page shows Paint. The save therefore has
    // to write the whole list and not just the material on screen.
    series.liste_Materials[3]->mST_7090_REMARKS = "changed";
    EXPECT_EQ(saveAsWindow(*page, page->SB_OK_7000), kelpo::TabSave::Saved);
    EXPECT_EQ(rows("SELECT ST_7090_REMARKS FROM ST_7000 WHERE ST_7002_MATRUN = 4"), QStringList{"changed"});

    // A new edit makes the list differ from what was just saved, so there is something to write
    // when the inserts are refused.
    series.liste_Materials[3]->mST_7090_REMARKS = "changed again";
    refuseInserts("ST_7000");
    EXPECT_EQ(saveAsWindow(*page, page->SB_OK_7000), kelpo::TabSave::Failed);
    EXPECT_TRUE(errorShown());
    // The four rows of the earlier save must survive the failed one, whatever it had already done
    // to the table.
    EXPECT_EQ(rows("SELECT COUNT(*) FROM ST_7000"), QStringList{"4"});
}

// The commands of the page, with the window's Save as the window does it:
// a failed save aborts the caller and leaves the page's edits alone. The logged-in user
// is user 1, whose catalogue product of the demo data holds running
// numbers up to 4.
class MaterialsCommandsTest : public testsupport::DataPageTest {
protected:
    void SetUp() override
    {
        // The user id is set before the page is made and used, because new product ids are counted
        // per user. Session is global: it is created when missing and then kept, so TearDown puts
        // back the user id instead of deleting the object.
        DataPageTest::SetUp();
        if (!Session)
            Session = new TKelpoSession;
        savedUser_ = Session->userid;
        Session->userid = 1;
        page = makePage<kelpo::MaterialsPage>("TS_7000", 7000);
        // The shown row is committed first, because the save writes the list and not the widgets.
        // SaveError then stops the command that asked for the save, so it does not move on to
        // another material.
        services.saveCommand = [this](QObject* sender) {
            page->commitShownRow(sender);
            if (saveAsWindow(*page, sender) == kelpo::TabSave::Failed)
                throw kelpo::SaveError();
        };
        page->load();
    }
    void TearDown() override
    {
        // Session outlives the test, so the user and the search address are put back. The page
        // goes before the base fixture is torn down, since it works on that fixture's series and
        // services.
        Session->userid = savedUser_;
        Session->Substance_Url.clear();
        page.reset();
        DataPageTest::TearDown();
    }

    // Names the shown material and commits it with OK.
    void okWithName(const QString& name)
    {
        // This also works on an empty page: OK then creates the first material, so the list grows
        // from none to one.
        page->E_7016->setText(name);
        page->SB_OK_7000->click();
    }
    // Each string is one row, with its columns joined by a bar and SQL null written as <null>; two
    // null columns read <null>|<null>.
    QStringList stored(const char* select) { return rows(QLatin1String(select)); }

    // Made anew in SetUp for each test and released in TearDown, ahead of the base fixture.
    std::unique_ptr<kelpo::MaterialsPage> page;

private:
    int savedUser_ = 0;
};

TEST_F(MaterialsCommandsTest, ProductIdsAreNeverHandedOutTwice)
{
    okWithName("Demo paint");
    ASSERT_EQ(series.liste_Materials.size(), 1u);
    const TMaterialsData& first = *series.liste_Materials[0];
    // The first number counts within the series and starts at 1. The product id follows the user's
    // catalogue: running numbers up to 4 are taken, so user 1 gets 5 and the id 1000005.
    EXPECT_EQ(first.mST_7002_MATRUN, 1);
    EXPECT_EQ(first.mST_7007_PRODUCTID, 1000005);
    kelpo::TreeNode* root = page->Tree_7000_Materials->root();
    ASSERT_EQ(root->childCount(), 1);
    EXPECT_EQ(root->child(0)->firstLine(), "[1] Demo paint");
    EXPECT_NE(navNode(80030), nullptr);
    EXPECT_EQ(stored("SELECT ST_7007_PRODUCTID FROM ST_7000"), QStringList{"1000005"});
    // Saving the series also writes the product to the master table BAS_7100, under the same
    // product id.
    EXPECT_EQ(stored("SELECT ST_7116_PRODNAME FROM BAS_7100 WHERE ST_7107_PRODUCTID = 1000005"),
              QStringList{"Demo paint"});
    EXPECT_EQ(stored("SELECT ST_7017_TRADEDNAME, ST_7090_REMARKS FROM ST_7000"), QStringList{"<null>|<null>"})
        << "texts nobody typed";

    // Left on the first and Right on the last: an untouched material has
    // nothing to commit; a typed one is committed and saved.
    const int saves = services.saveCommands;
    page->SB_Left_7000->click();
    page->SB_Right_7000->click();
    EXPECT_EQ(services.saveCommands, saves);
    // Each arrow saves once because a text was changed before it. With a single material there is
    // nowhere to go, so the running number stays 1 while the save count rises by two.
    page->E_7017->setText(QStringLiteral("Demo paint T"));
    page->SB_Left_7000->click();
    page->E_7017->setText(QStringLiteral("Demo paint T2"));
    page->SB_Right_7000->click();
    EXPECT_EQ(services.saveCommands, saves + 2);
    EXPECT_EQ(page->L_7002_Lfdnr->text(), "1");

    // A second new product while the first new one has no name: nothing.
    page->SB_7000_New_Material->click();
    page->SB_7000_New_Material->click();
    EXPECT_EQ(series.liste_Materials.size(), 2u);
    // A material without a name shows dashes in the tree. The second click added nothing, so the
    // list holds two materials and not three.
    EXPECT_EQ(root->child(1)->firstLine(), "[2] -----------------");

    // Its save fails: the material stays on screen and in the list, and a
    // later save stores it; its number is not handed out again.
    refuseInserts("ST_7000");
    okWithName("Kept");
    EXPECT_TRUE(errorShown());
    // The failed save must not take the material off the list: the typed name exists nowhere else
    // yet.
    ASSERT_EQ(series.liste_Materials.size(), 2u);
    EXPECT_EQ(series.liste_Materials.back()->mST_7016_PRODNAME, "Kept");
    EXPECT_EQ(page->E_7016->text(), "Kept");
    EXPECT_EQ(page->L_7002_Lfdnr->text(), "2");
    EXPECT_EQ(stored("SELECT ST_7007_PRODUCTID FROM ST_7000 ORDER BY 1"), QStringList{"1000005"});
    // refuseInserts works through this trigger; once it is dropped, inserts into ST_7000 succeed
    // again.
    testsupport::supportExecute(QStringLiteral("DROP TRIGGER T_REFUSE"));
    page->SB_7000_New_Material->click();
    okWithName("Second");
    // Kept holds 1000006 from the moment it was created, even while it was not stored, so the next
    // product gets 1000007. The save that stores Second stores Kept along with it.
    EXPECT_EQ(series.liste_Materials.back()->mST_7007_PRODUCTID, 1000007);
    EXPECT_EQ(stored("SELECT ST_7007_PRODUCTID, ST_7016_PRODNAME FROM ST_7000 ORDER BY 1"),
              (QStringList{"1000005|Demo paint", "1000006|Kept", "1000007|Second"}));
}

// Another workstation of the same user, on an attachment of its own, adds a
// product after this page took its number and stores it first: the master
// row stays theirs, and this product is stored under the user's next number,
// in the series and in the master.
TEST_F(MaterialsCommandsTest, AProductNumberTakenOnAnotherWorkstationIsNeverReplaced)
{
    okWithName("First");
    ASSERT_EQ(stored("SELECT ST_7007_PRODUCTID FROM ST_7000"), QStringList{"1000005"});
    page->SB_7000_New_Material->click();
    ASSERT_EQ(series.liste_Materials.size(), 2u);
    // At this point 1000006 is known to the page alone and is not in the database, so another
    // attachment can still take it.
    ASSERT_EQ(series.liste_Materials.back()->mST_7007_PRODUCTID, 1000006);

    {
        // An attachment and a transaction of its own make these rows the work of a second client.
        // They are committed before the page saves, so that the page meets them as finished data.
        fb::Attachment other;
        other.attach({db.path(), QStringLiteral("KELPO_ADMIN"), QString(), QStringLiteral("UTF8"), 3});
        fb::Transaction tr(other);
        tr.start();
        fb::Statement st(tr);
        st.setSql(QStringLiteral("INSERT INTO ST_0000 (ST_0001_MEASUREID, ST_0002_INSTITUTEID, ST_0003_USERID, "
                                 "ST_0025_STATUS_WORK) VALUES (2501009, 1, 1, '10')"));
        st.execute();
        // Its place in the other series is 1, but RUNMAT 6 and id 1000006 belong to user 1. The
        // clash is therefore in the user's numbering, not within a series.
        st.setSql(QStringLiteral("INSERT INTO ST_7000 (ST_7001_MID, ST_7002_MATRUN, ST_7004_IIDUSER, ST_7005_RUNMAT, "
                                 "ST_7007_PRODUCTID, ST_7011_INGREDIENT, ST_7016_PRODNAME) "
                                 "VALUES (2501009, 1, 1, 6, 1000006, 0, 'Other workstation product')"));
        st.execute();
        st.setSql(QStringLiteral("INSERT INTO BAS_7100 (ST_7104_IIDUSER, ST_7105_RUNMAT, ST_7107_PRODUCTID, "
                                 "ST_7111_INGREDIENT, ST_7116_PRODNAME) "
                                 "VALUES (1, 6, 1000006, 0, 'Other workstation product')"));
        st.execute();
        tr.commit();
        other.disconnect();
    }

    // The product moves from 1000006 to 1000007 during this save, and no message is shown for it.
    // RUNMAT moves along from 6 to 7, so number and id still agree.
    okWithName("This workstation product");
    EXPECT_TRUE(msgs.shown.isEmpty()) << msgs.lastText().toStdString();
    EXPECT_EQ(stored("SELECT ST_7107_PRODUCTID, ST_7116_PRODNAME FROM BAS_7100 WHERE ST_7104_IIDUSER = 1 "
                     "AND ST_7105_RUNMAT >= 5 ORDER BY 1"),
              (QStringList{"1000005|First", "1000006|Other workstation product", "1000007|This workstation product"}));
    EXPECT_EQ(stored("SELECT ST_7001_MID, ST_7007_PRODUCTID, ST_7005_RUNMAT, ST_7016_PRODNAME FROM ST_7000 ORDER BY 1, 2"),
              (QStringList{"2501001|1000005|5|First", "2501001|1000007|7|This workstation product",
                           "2501009|1000006|6|Other workstation product"}));
    // The list in memory must take over the new id too. If it kept 1000006, the next save would
    // write to the other workstation's master row.
    EXPECT_EQ(series.liste_Materials.back()->mST_7007_PRODUCTID, 1000007);

    // A later save writes the master row of the id the page holds now, and
    // no other.
    page->E_7017->setText(QStringLiteral("Trade"));
    page->SB_OK_7000->click();
    EXPECT_TRUE(msgs.shown.isEmpty()) << msgs.lastText().toStdString();
    EXPECT_EQ(stored("SELECT ST_7116_PRODNAME FROM BAS_7100 WHERE ST_7107_PRODUCTID = 1000006"),
              QStringList{"Other workstation product"});
    EXPECT_EQ(stored("SELECT ST_7117_TRADEDNAME FROM BAS_7100 WHERE ST_7107_PRODUCTID = 1000007"),
              QStringList{"Trade"});
}

TEST_F(MaterialsCommandsTest, BackspaceClearsEveryCodeToNull)
{
    // The material has to be stored first, so that there is a row whose columns can be read back.
    okWithName("Demo paint");
    // Each pair ties a combo to the column it fills. The query and the expected row of nulls are
    // both built from this list, so a further pair is checked without other changes.
    const std::vector<testsupport::ClearedCombo> combos = {
        {page->CB_7023, "ST_7023_OECD"},         {page->CB_7024, "ST_7024_KIND_DENS"},
        {page->CB_7026, "ST_7026_DENSITY_UNIT"}, {page->CB_7030, "ST_7030_PRODFORM"},
        {page->CB_7031, "ST_7031_VISCOSITY"},    {page->CB_7032, "ST_7032_DUSTINESS_CAT"},
        {page->CB_7035, "ST_7035_DUST_MEAS_SYSTEM"}, {page->CB_7037, "ST_7037_DUSTINESS_UNIT"},
        {page->CB_7040, "ST_7040_MOISTURE_CONT"}, {page->CB_7046, "ST_7046_BET_UNIT"},
        {page->CB_7050, "ST_7050_PROD_CODE"},    {page->CB_7061, "ST_7061_CONC_UNIT"},
    };
    testsupport::chooseThenBackspace(combos);
    page->SB_OK_7000->click();
    EXPECT_EQ(rows(testsupport::selectColumns(combos, "ST_7000", "ST_7002_MATRUN = 1")),
              QStringList{testsupport::allNull(combos.size())});
}

// A product withdrawn here whose row in this series still reads "Public"
// (stored before the withdrawal made in another series): the page shows the
// withdrawal's code, a remark typed and saved leaves the product withdrawn
// and out of the master; only "Public" chosen over it ends the withdrawal.
TEST_F(MaterialsCommandsTest, AWithdrawnProductShowsItsCodeAndTurnsPublicOnlyByChoice)
{
    // The row carries code 0, which is Public, while the withdrawal entered next says 5. The two
    // disagree on purpose, to see which one the page follows.
    testsupport::supportExecute(QStringLiteral(
        "INSERT INTO ST_7000 (ST_7001_MID, ST_7002_MATRUN, ST_7004_IIDUSER, ST_7005_RUNMAT, ST_7007_PRODUCTID, "
        "ST_7011_INGREDIENT, ST_7050_PROD_CODE, ST_7016_PRODNAME, ST_7017_TRADEDNAME) "
        "VALUES (%1, 1, 1, 9, 1000009, 0, 0, 'Shared paint', 'Paint trade')")
                                    .arg(kSeries));
    testsupport::supportExecute(
        QStringLiteral("INSERT INTO WITHDRAWN_PRODUCTS (WP_PRODUCTID, WP_CODE) VALUES (1000009, 5)"));
    page->load();
    EXPECT_EQ(page->CB_7050->currentIndex(), page->CB_7050->findData("5"));

    // Real key presses are used, so the remark arrives as a user's typing would. The code combo is
    // left alone.
    QTest::keyClicks(page->M_7090, QStringLiteral("Typed remark"));
    page->SB_OK_7000->click();
    // One query gathers three tables, with a word in front of each line to tell its source. A
    // table without a matching row adds no line, so an absent master row shows as a shorter list.
    const char* state = "SELECT 'row ' || ST_7050_PROD_CODE || '/' || ST_7090_REMARKS FROM ST_7000 UNION ALL "
                        "SELECT 'withdrawn ' || WP_CODE FROM WITHDRAWN_PRODUCTS UNION ALL "
                        "SELECT 'master ' || ST_7116_PRODNAME FROM BAS_7100 WHERE ST_7107_PRODUCTID = 1000009";
    // The row's code went from 0 to 5 although just the remark was typed: the save brings the row
    // in line with the withdrawal. There is no master line, so the product was not published.
    EXPECT_EQ(stored(state), (QStringList{"row 5/Typed remark", "withdrawn 5"}));

    page->CB_7050->setCurrentIndex(page->CB_7050->findData("0"));
    page->SB_OK_7000->click();
    // Choosing 0 removes the withdrawal and writes the product to the master again, and the remark
    // saved before is kept.
    EXPECT_EQ(stored(state), (QStringList{"row 0/Typed remark", "master Shared paint"}));
    EXPECT_TRUE(msgs.shown.isEmpty()) << msgs.lastText().toStdString();
}

// The look-up dialog choosing the first catalogue product it lists.
class FirstRowDialog : public ILookupDialog {
public:
    // The dialog keeps a reference to the query, not a copy, so the query has to outlive it.
    explicit FirstRowDialog(TIBLookupQuery& q) : q_(q) {}
    void FieldSettingsApplied() override {}
    // Accepts only when the list has a record, so that row 0 named by SelectedRows() exists. An
    // empty list counts as cancelled.
    bool ShowModal() override { return q_.ShownDataSet().RecordCount() > 0; }
    QList<int> SelectedRows() const override { return {0}; }
    QString RangeInput() const override { return {}; }

private:
    TIBLookupQuery& q_;
};

TEST_F(MaterialsCommandsTest, ChooseProductTakesACatalogueProductIntoTheTree)
{
    // The factory is shared by all queries, so the end of this test sets it back to an empty one.
    TIBLookupQuery::setDialogFactory(
        [](TIBLookupQuery& q) { return std::unique_ptr<ILookupDialog>(new FirstRowDialog(q)); });
    // The window's search on the materials page.
    QList<kelpo::ProductLookup> results;
    services.searchCommand = [&](QObject* sender) {
        EXPECT_EQ(sender, page->SB_7000_Choose_Material);
        // The look-up is given the series and the services but not the page. The page therefore
        // shows the new product only after load(), which is needed for Added alone.
        results << kelpo::lookupProduct(series, services, "Name", "Trade name", "Version", "Product");
        if (results.back() == kelpo::ProductLookup::Added)
            page->load();
    };
    // The expected name is read from the catalogue instead of being written here: the first
    // product without a parent, by name. It has to be the row the dialog lists first.
    const QStringList first = stored("SELECT FIRST 1 ST_7116_PRODNAME FROM BAS_7100 WHERE ST_7112_PARENT IS NULL "
                                     "ORDER BY ST_7116_PRODNAME");
    ASSERT_EQ(first.size(), 1);

    page->SB_7000_Choose_Material->click();
    ASSERT_EQ(results, QList<kelpo::ProductLookup>{kelpo::ProductLookup::Added});
    kelpo::TreeNode* root = page->Tree_7000_Materials->root();
    ASSERT_GE(root->childCount(), 1);
    EXPECT_EQ(root->child(0)->firstLine(), "[1] " + first[0]);
    // Only products are compared, because the chosen one may bring ingredients with it.
    EXPECT_EQ(stored("SELECT ST_7016_PRODNAME FROM ST_7000 WHERE ST_7011_INGREDIENT = 0"), first);

    // The same product again: message 42, the tree as it was.
    page->SB_7000_Choose_Material->click();
    EXPECT_EQ(results.back(), kelpo::ProductLookup::AlreadyThere);
    EXPECT_EQ(msgs.lastText(), kelpo::EntryPage::message(42));
    EXPECT_EQ(root->childCount(), 1);
    TIBLookupQuery::setDialogFactory({});
}

TEST_F(MaterialsCommandsTest, NoRunningNumberNoMaterial)
{
    // The next running number is taken from this column. Without it no number can be found, and OK
    // must then leave the list and the tree empty instead of adding a material without an id.
    testsupport::supportExecute(QStringLiteral("ALTER TABLE BAS_7100 DROP ST_7105_RUNMAT"));
    okWithName("Demo paint");
    EXPECT_TRUE(series.liste_Materials.empty());
    EXPECT_EQ(page->Tree_7000_Materials->root()->childCount(), 0);
}

TEST_F(MaterialsCommandsTest, EmptyNameIsRefusedWithMessage38Only)
{
    okWithName("");
    // Exactly one message: the refused name must not be followed by a second one from the save.
    // The material is not kept in the list either.
    ASSERT_EQ(msgs.shown.size(), 1);
    EXPECT_EQ(msgs.lastText(), kelpo::EntryPage::message(38));
    EXPECT_TRUE(series.liste_Materials.empty());
}

TEST_F(MaterialsCommandsTest, IngredientsTakeTheProductCode)
{
    // The code is chosen before the first OK, so the product already has it when the ingredient is
    // added.
    page->CB_7050->setCurrentIndex(page->CB_7050->findData("5"));
    okWithName("Paint");
    page->SB_7000_Add_ingredient->click();
    ASSERT_EQ(series.liste_Materials.size(), 2u);
    kelpo::TreeNode* product = page->Tree_7000_Materials->root()->child(0);
    ASSERT_EQ(product->childCount(), 1);
    // An ingredient without a name shows a shorter row of dashes than a product without one.
    EXPECT_EQ(product->child(0)->firstLine(), "[2] ---------------");
    EXPECT_EQ(product->child(0)->format().gradientStart,
              kelpo::windowsColour(kelpo::MaterialsPage::kIngredientColour));
    okWithName("Titanium dioxide");
    // The ingredient took code 5 from its product without being asked for it, and its parent is
    // the product id 1000005, not the running number 1.
    EXPECT_EQ(stored("SELECT ST_7050_PROD_CODE || '/' || ST_7012_PARENT FROM ST_7000 WHERE ST_7011_INGREDIENT = 1"),
              QStringList{"5/1000005"});

    // The product without a code: none for it and its ingredients.
    page->Tree_7000_MaterialsClickShape(product);
    // The click must have moved the page from the ingredient to the product, because OK commits
    // whichever material is shown.
    EXPECT_EQ(page->E_7016->text(), "Paint");
    // Index -1 means that no code is chosen. It is stored as null in the product and passed on to
    // the ingredient, which had 5 before.
    page->CB_7050->setCurrentIndex(-1);
    page->SB_OK_7000->click();
    EXPECT_EQ(stored("SELECT COALESCE(CAST(ST_7050_PROD_CODE AS VARCHAR(5)), 'null') FROM ST_7000"),
              (QStringList{"null", "null"}));
    // The picture is taken only when the variable names a folder. Pending events are handled
    // first, so that the layout has followed the new size.
    if (const QString dir = qEnvironmentVariable("KELPO_TEST_ARTIFACTS"); !dir.isEmpty()) {
        page->resize(1100, 760);
        QCoreApplication::processEvents();
        page->grab().save(dir + QStringLiteral("/materials_page.png"));
    }
}

TEST_F(MaterialsCommandsTest, UnansweredCoatedAndDopedStayUnanswered)
{
    const struct {
        int coated, doped;
        const char* stored;
    } cases[] = {{-1, -1, "null/null"}, {1, 0, "1/0"}, {-1, 1, "null/1"}};
    okWithName("Paint");
    for (const auto& c : cases) {
        page->RG_7086->setItemIndex(c.coated);
        page->RG_7088->setItemIndex(c.doped);
        page->SB_OK_7000->click();
        EXPECT_EQ(stored("SELECT COALESCE(CAST(ST_7086_COATING_YN AS VARCHAR(5)), 'null') || '/' || "
                         "COALESCE(CAST(ST_7088_DOPING_YN AS VARCHAR(5)), 'null') FROM ST_7000"),
                  QStringList{c.stored});
        // The reload fills the groups from the database, so the way back from null to -1 is
        // checked as well.
        page->load();
        EXPECT_EQ(page->RG_7086->ItemIndex(), c.coated) << c.stored;
        EXPECT_EQ(page->RG_7088->ItemIndex(), c.doped) << c.stored;
    }
}

TEST_F(MaterialsCommandsTest, CasNumberFromDigitsAloneOrRefusedIncomplete)
{
    // The message texts are loaded first. Without them message 48 could be empty, and comparing
    // with it would prove nothing.
    liste_uebersetzungen_90000 = TUebersetzer().ermittel_Liste(&NDM->IBTable_label, 1, 90000);
    ASSERT_FALSE(kelpo::EntryPage::message(48).isEmpty());
    okWithName("Paint");
    page->SB_7000_Add_ingredient->click();
    okWithName("Titanium dioxide");
    // The last digit and the two before it are split off: 13463677 becomes 13463-67-7 and 7732185
    // becomes 7732-18-5. Four digits are too few for a number, and a middle group of one digit is
    // incomplete. An empty field is accepted, as the number may be left out.
    const struct {
        const char* typed;
        const char* stored; // nullptr: refused, nothing stored
    } cases[] = {{"13463677", "13463-67-7"}, {"13463-67-7", "13463-67-7"}, {"7732185", "7732-18-5"},
                 {"5000", nullptr},          {"13463-6-7", nullptr},       {"", ""}};
    for (const auto& c : cases) {
        // The placeholder makes a refusal visible: the column still reads 'before', whereas an
        // accepted empty field reads ''.
        testsupport::supportExecute(QStringLiteral("UPDATE ST_7000 SET ST_7021_CAS = 'before'"));
        // Changed behind the page's back: it no longer knows what is stored.
        series.stored.forget(&series.liste_Materials);
        // The field is emptied and the cursor put at its start, so that the typed digits fill it
        // from the first position.
        page->ME_7021->clear();
        page->ME_7021->setCursorPosition(0);
        QTest::keyClicks(page->ME_7021, QString::fromLatin1(c.typed));
        // Forgets the messages of the case before, so that the count below belongs to this one.
        msgs.clear();
        page->SB_OK_7000->click();
        const QStringList cas = stored("SELECT COALESCE(ST_7021_CAS, '') FROM ST_7000 WHERE ST_7011_INGREDIENT = 1");
        if (c.stored) {
            EXPECT_TRUE(msgs.shown.isEmpty()) << c.typed;
            EXPECT_EQ(cas, QStringList{QString::fromLatin1(c.stored)}) << c.typed;
            EXPECT_EQ(page->ME_7021->displayText(), QString::fromLatin1(c.stored)) << c.typed;
        } else {
            ASSERT_EQ(msgs.shown.size(), 1) << c.typed;
            EXPECT_EQ(msgs.lastText(), kelpo::EntryPage::message(48)) << c.typed;
            EXPECT_EQ(cas, QStringList{"before"}) << c.typed;
            EXPECT_EQ(page->ME_7021->toolTip(), kelpo::EntryPage::message(48)) << "the field says so";
        }
    }
    // Read back, the number shows as it is stored.
    testsupport::supportExecute(QStringLiteral("UPDATE ST_7000 SET ST_7021_CAS = '13463-67-7'"));
    page->load();
    // Loading shows the first material, a product, whose CAS field is hidden; the ingredient has
    // to be chosen to see the number.
    page->Tree_7000_MaterialsClickShape(page->Tree_7000_Materials->root()->child(0)->child(0));
    EXPECT_EQ(page->ME_7021->displayText(), "13463-67-7");
}

TEST_F(MaterialsCommandsTest, StoredNotationSurvivesShowAndOk)
{
    okWithName("Paint");
    testsupport::supportExecute(QStringLiteral("UPDATE ST_7000 SET ST_7019_NOTATION = 'N-17'"));
    // Nothing is edited between load and OK, so whatever the commit writes for the notation must
    // be what was loaded.
    page->load();
    page->SB_OK_7000->click();
    EXPECT_EQ(stored("SELECT ST_7019_NOTATION FROM ST_7000"), QStringList{"N-17"});
}

TEST_F(MaterialsCommandsTest, VisibilityFollowsKindFormAndNanomaterial)
{
    okWithName("Paint");
    page->SB_7000_Add_ingredient->click();
    okWithName("Silica");
    // Shows a material directly from the list. Index 1 is the ingredient: it has the CAS field,
    // but no trade name, form or product code.
    page->zeige_7000(series.liste_Materials[1].get());
    for (QWidget* w : std::initializer_list<QWidget*>{page->ME_7021, page->XE_7060})
        EXPECT_FALSE(w->isHidden()) << w->objectName().toStdString();
    for (QWidget* w : std::initializer_list<QWidget*>{page->E_7017, page->CB_7030, page->CB_7050})
        EXPECT_TRUE(w->isHidden()) << w->objectName().toStdString();
    EXPECT_EQ(page->L_Material_Information->property("tag").toInt(), 80088);

    page->zeige_7000(series.liste_Materials[0].get());
    EXPECT_FALSE(page->CB_7030->isHidden());
    EXPECT_TRUE(page->ME_7021->isHidden());
    struct Case { const char* code; bool viscosity, dustiness, moisture; };
    // Codes 1 and 5 ask for viscosity, 4 for dustiness, and 2 for dustiness and moisture. The
    // order switches between the groups, so fields of the code before have to be hidden again.
    for (const Case& c : {Case{"4", false, true, false}, Case{"1", true, false, false}, Case{"5", true, false, false},
                          Case{"2", false, true, true}}) {
        page->CB_7030->setCurrentIndex(page->CB_7030->findData(QLatin1String(c.code)));
        // The handler is called by hand, since the index was set in code and not by a user's
        // choice.
        page->CB_7030Select();
        EXPECT_EQ(!page->CB_7031->isHidden(), c.viscosity) << c.code;
        // Combo and value field must both be visible to count as shown.
        EXPECT_EQ(!page->CB_7032->isHidden() && !page->XE_7036->isHidden(), c.dustiness) << c.code;
        EXPECT_EQ(!page->CB_7040->isHidden(), c.moisture) << c.code;
    }

    page->RB_7014_no->click();
    for (QWidget* w : std::initializer_list<QWidget*>{page->XE_7041, page->XE_7045, page->CB_7046, page->XE_7080,
                                                      page->XE_7082, page->RG_7086, page->RG_7088, page->CB_7023,
                                                      page->XE_7025})
        EXPECT_TRUE(w->isHidden()) << w->objectName().toStdString();
    // No in this group decides the label by itself: caption 200, whatever the other question says.
    // With yes here and no in the other, the label turns to caption 87.
    EXPECT_EQ(page->L_Nano_Type->property("tag").toInt(), 80200);
    EXPECT_EQ(page->L_Nano_Type->text(), kelpo::EntryPage::caption80000(200));
    page->RB_7014_yes->click();
    page->RB_7010_no->click();
    EXPECT_FALSE(page->XE_7041->isHidden());
    EXPECT_EQ(page->L_Nano_Type->property("tag").toInt(), 80087);
}

TEST_F(MaterialsCommandsTest, ChoicesDoNotMoveTheFormBelow)
{
    liste_uebersetzungen_80000 = TUebersetzer().ermittel_Liste(&NDM->IBTable_label, 1, 80000);
    // With empty captions the label would never change its height, and the test would pass without
    // testing anything.
    ASSERT_FALSE(kelpo::EntryPage::caption80000(87).isEmpty());
    page->resize(900, 700);
    page->show();
    // Starts from yes for both, so that the first click in the loop is a real change of the label.
    page->RB_7014_yes->click();
    page->RB_7010_yes->click();
    QCoreApplication::processEvents();
    const QList<QWidget*> below{page->E_7016, page->RB_7010_no, page->RB_7014_yes};
    auto places = [&] { return testsupport::placesIn(page.get(), below); };
    const QList<QRect> before = places();
    // Goes to no, back to yes and to no again, so that both directions of the change are measured
    // against the same places.
    for (QRadioButton* choice : {page->RB_7010_no, page->RB_7010_yes, page->RB_7010_no}) {
        choice->click();
        QCoreApplication::processEvents();
        EXPECT_EQ(places(), before) << choice->objectName().toStdString() << " " << page->L_Nano_Type->text().toStdString();
    }
    liste_uebersetzungen_80000.clear();
}

TEST_F(MaterialsCommandsTest, SubstanceSearchOpensOnlyWebAddresses)
{
    QStringList opened;
    bool succeeds = true;
    // The handler stands in for the desktop, so that nothing is really opened, and it records what
    // it was asked to open. It refers to local variables, so the previous one is put back before
    // they go.
    const auto previous = kelpo::setOpenDocumentHandler([&](const QString& path) {
        opened << path;
        return succeeds;
    });
    struct Case { const char* setting; bool opens; };
    // Addresses with http or https reach the handler. An empty setting, a file address, a plain
    // path and a script end in the failure message before the handler is called.
    for (const Case& c : {Case{"https://substances.example/search", true}, Case{"http://a.example/", true},
                          Case{"", false}, Case{"file:///etc/passwd", false}, Case{"/usr/bin/xterm", false},
                          Case{"javascript:alert(1)", false}}) {
        Session->Substance_Url = QLatin1String(c.setting);
        opened.clear();
        msgs.clear();
        page->SP_Substance_Link->click();
        EXPECT_EQ(opened.size(), c.opens ? 1 : 0) << c.setting;
        EXPECT_EQ(msgs.lastText(), c.opens ? QString() : kelpo::MaterialsPage::websiteFailure()) << c.setting;
    }
    // An accepted address that the desktop fails to open gives the same message as a refused one.
    succeeds = false;
    Session->Substance_Url = QStringLiteral("https://substances.example/search");
    page->SP_Substance_Link->click();
    EXPECT_EQ(msgs.lastText(), kelpo::MaterialsPage::websiteFailure());
    kelpo::setOpenDocumentHandler(previous);
}

} // namespace
