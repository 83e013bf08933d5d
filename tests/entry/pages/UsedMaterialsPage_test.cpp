// The used-materials page alone: the groups of the series, the grid of the
// group shown (after the materials page has read the products), the save.
#include "controls/TAlignStringGrid.h"
#include "controls/TXEdit.h"
#include "core/ActivityData.h"
#include "core/ActivityRelations.h"
#include "core/MaterialsData.h"
#include "core/TreeModel.h"
#include "controls/TreeView.h"
#include "core/UsedMaterialData.h"
#include "entry/ComboBox.h"
#include "entry/pages/MaterialsPage.h"
#include "entry/pages/UsedMaterialsPage.h"
#include "platform/Abort.h"
#include "tests/entry/pages/ComboClearing.h"
#include "tests/entry/pages/DataPageTest.h"

#include <QCoreApplication>
#include <QLabel>
#include <QPixmap>
#include <QLineEdit>
#include <QToolButton>
#include <QTest>
#include <functional>

namespace {

// Runs the used-materials page against a test database and checks three places: the widgets, the
// series lists in memory and the stored rows. The first fixture writes materials and used lines
// through the data classes and has a materials page read the products. The second puts products
// and activities straight into the series and drives the page through its buttons. In both, the
// products must be in the series before the page loads, because its grid rows and product list are
// built from them. Saves go through saveAsWindow, whose result tells saved, failed and nothing to
// save apart.
class UsedMaterialsPageTest : public testsupport::DataPageTest {
protected:
    void SetUp() override
    {
        DataPageTest::SetUp();
        // The fixture's own rows.
        testsupport::SupportWrites own;
        TMaterialsList materials;
        // An ingredient value of 1 with a parent id makes the material a part of that parent. So
        // Titanium dioxide (1000002) belongs to Paint (1000001): it raises Paint's ingredient
        // count in the grid to 1 and stays out of the page's product list.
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
        // A fatal failure here ends SetUp, and GoogleTest then skips the test body, so no test
        // runs on half-stored rows.
        ASSERT_TRUE(TMaterialsData::savematerials(materials));

        TUsedMaterialGroups groups;
        // The lines of one call share the activity number, and sort numbers start again at 1 in
        // each group. Amount 2.5 and unit 600 are the same for every line, so tests can tell lines
        // apart by product and use alone.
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

        // Loading this page fills series.liste_Materials from the rows stored above. The
        // used-materials page takes names and ingredient counts from that list, so this must come
        // before a test loads it.
        materialsPage = makePage<kelpo::MaterialsPage>("TS_7000", 7000);
        materialsPage->load();
    }

    std::unique_ptr<kelpo::MaterialsPage> materialsPage;
};

TEST_F(UsedMaterialsPageTest, GridOfTheGroupShown)
{
    // Group 1 was stored with three lines, the middle one for the unknown product 9999999. The
    // grid is therefore expected to hold the header, Paint in row 1 and Cleaner in row 2.
    auto page = makePage<kelpo::UsedMaterialsPage>("TS_5300", 5300);
    series.lfdNrRelationTree = 3; // beyond the two groups: the first one
    page->load();

    ASSERT_EQ(series.liste_usedmaterialgroup.size(), 2u);
    EXPECT_EQ(page->L_5300_lfdnr->text(), "1");
    // shownGroup must return the very object in the series list, not an equal copy, since edits
    // made through the page have to reach the list that is saved.
    ASSERT_EQ(page->shownGroup(), series.liste_usedmaterialgroup[0].get());
    ASSERT_EQ(page->ASG_5300->ColCount(), 9);
    EXPECT_EQ(page->ASG_5300->Cells(0, 0), page->L_5310->text());
    EXPECT_EQ(page->ASG_5300->RowCount(), 3) << "header and two known products, no blank row";
    EXPECT_EQ(page->ASG_5300->Cells(0, 1), "Raw material");
    EXPECT_EQ(page->ASG_5300->Cells(1, 1), "No");
    EXPECT_EQ(page->ASG_5300->Cells(2, 1), "Paint");
    EXPECT_EQ(page->ASG_5300->Cells(3, 1), "1000001");
    EXPECT_EQ(page->ASG_5300->Cells(4, 1), "Powder");
    EXPECT_EQ(page->ASG_5300->Cells(6, 1), "1") << "one ingredient";
    EXPECT_EQ(page->ASG_5300->Cells(7, 1), "2.5");
    EXPECT_FALSE(page->ASG_5300->Cells(8, 1).isEmpty());
    // The line of the unknown product gets no row; the next line takes row 2.
    EXPECT_EQ(page->ASG_5300->Cells(0, 2), "Waste");
    EXPECT_EQ(page->ASG_5300->Cells(2, 2), "Cleaner");

    ASSERT_EQ(page->CB_7016_5300->count(), 2) << "products only";
    // The item data holds the product id as text. Of the three materials stored, the two that are
    // not ingredients are offered, in stored order: Paint at index 0, Cleaner at index 1.
    EXPECT_EQ(page->CB_7016_5300->itemData(1).toString(), "1000003");
    EXPECT_EQ(page->CB_5310->currentData().toString(), "1") << "the default use";

    // The number counts from 1, so 2 selects the second group, whose single line is Cleaner.
    series.lfdNrRelationTree = 2;
    page->load();
    EXPECT_EQ(page->L_5300_lfdnr->text(), "2");
    EXPECT_EQ(page->ASG_5300->Cells(2, 1), "Cleaner");

    // A load again offers the products as they are named now.
    for (auto& m : series.liste_Materials)
        if (m->mST_7007_PRODUCTID == 1000003)
            m->mST_7016_PRODNAME = QStringLiteral("Thinner");
    page->load();
    EXPECT_EQ(page->ASG_5300->Cells(2, 1), "Thinner");
    // Still two entries: loading refills the list instead of appending to it. The new name was set
    // in memory only, so seeing it also shows that this load does not read the materials from the
    // database again.
    ASSERT_EQ(page->CB_7016_5300->count(), 2);
    EXPECT_EQ(page->CB_7016_5300->itemText(1), "Thinner");
    EXPECT_EQ(page->CB_7016_5300->itemData(1).toString(), "1000003");
    EXPECT_TRUE(msgs.shown.isEmpty());
}

TEST_F(UsedMaterialsPageTest, SaveWritesEveryGroup)
{
    auto page = makePage<kelpo::UsedMaterialsPage>("TS_5300", 5300);
    page->load();
    // Removes the group of activity 2 from memory only. The save must then delete its stored row
    // too, leaving activity 1 as the sole one in the table.
    series.liste_usedmaterialgroup.pop_back();
    EXPECT_EQ(saveAsWindow(*page, page->SP_New_5300), kelpo::TabSave::Saved);
    EXPECT_EQ(rows("SELECT DISTINCT ST_5305_AID FROM ST_5300"), QStringList{"1"});

    // Gives the next save a change to write, before inserts into the table are refused.
    series.liste_usedmaterialgroup.front()->front()->mST_5390_REMARK = "changed";
    refuseInserts("ST_5300");
    EXPECT_EQ(saveAsWindow(*page, page->SP_New_5300), kelpo::TabSave::Failed);
    EXPECT_TRUE(errorShown());
    // The three lines of activity 1, including the one for the unknown product. A failed save must
    // leave the earlier rows as they were.
    EXPECT_EQ(rows("SELECT COUNT(*) FROM ST_5300"), QStringList{"3"});

    // With no groups in memory the result is Nothing rather than Failed, although inserts are
    // still refused.
    series.liste_usedmaterialgroup.clear();
    EXPECT_EQ(saveAsWindow(*page, page->SP_New_5300), kelpo::TabSave::Nothing);
}

// The commands of the page: two activities in the activity tree, the
// products P1 and P2 among the materials, the page's navigation node chosen.
class UsedMaterialsCommandsTest : public testsupport::DataPageTest {
protected:
    // kP0 is never added to the materials, so a line that uses it is kept in its group but gets no
    // grid row.
    static constexpr qint64 kP0 = 9999999, kP1 = 1000001, kP2 = 1000003;

    // Products and activities go into memory only; the used-materials page works from these lists
    // without a materials or activities page being loaded.
    void SetUp() override
    {
        DataPageTest::SetUp();
        for (auto [id, name] : {std::pair{kP1, "Paint"}, {kP2, "Cleaner"}}) {
            auto m = std::make_unique<TMaterialsData>();
            m->mST_7007_PRODUCTID = id;
            m->mST_7016_PRODNAME = QLatin1String(name);
            series.liste_Materials.push_back(std::move(m));
        }
        kelpo::TreeModel& tree = *services.activities.model();
        // The order matters: activity 1 becomes the first child of the tree root and activity 2
        // the second, which activityChildren relies on when it turns a number into an index.
        for (int aid : {1, 2}) {
            auto a = std::make_unique<TActivityData>();
            a->mST_5005_AID = aid;
            a->mActivityconnection = QStringLiteral("[%1] Activity %1 (01.03 08:00-01.03 09:00)").arg(aid);
            series.activityRelation->addActivity(tree, a->mActivityconnection, aid);
            series.liste_activity.push_back(std::move(a));
        }
        // The material nodes are added before node 80030 is looked up. Tests later build the
        // expected activity tree text from that node's first line.
        series.treemaker->addMaterialChilds(*services.navigation.model());
        services.chosen = navNode(80030);
        page = makePage<kelpo::UsedMaterialsPage>("TS_5300", 5300);
        page->resize(1100, 760);
        // Stands in for the window's save. A failed save throws, so a page command that saves
        // first is left at that point; Saved and Nothing let it go on.
        services.saveCommand = [this](QObject* sender) {
            if (saveAsWindow(*page, sender) == kelpo::TabSave::Failed)
                throw kelpo::SaveError();
        };
    }
    // The page works on the fixture's series and services, so it is destroyed before the base
    // fixture is torn down.
    void TearDown() override
    {
        series.activityRelation->loesche_ActivityRelation_Liste();
        page.reset();
        DataPageTest::TearDown();
    }

    // Writes to the database only; a test must call page->load() afterwards to see the groups. The
    // assertion at the end leaves just this helper, not the calling test.
    void storeGroups(std::initializer_list<std::pair<int, std::vector<qint64>>> groups)
    {
        testsupport::SupportWrites own;
        TUsedMaterialGroups list;
        for (const auto& [aid, products] : groups) {
            auto g = std::make_unique<TUsedMaterialList>();
            for (qint64 p : products) {
                auto u = std::make_unique<TUsedMaterialData>();
                u->mST_5301_MID = kSeries;
                u->mST_5305_AID = aid;
                u->mST_5307_PRO = p;
                // Taken before the line is pushed, so the first line gets 1, the second 2 and so
                // on.
                u->mST_5308_SORT = int(g->size()) + 1;
                u->mST_5310_USED_AS = 1;
                u->mST_5320_AMOUNT_USED = 1.0;
                u->mST_5321_AMOUNT_UNIT = 600;
                g->push_back(std::move(u));
            }
            list.push_back(std::move(g));
        }
        ASSERT_TRUE(TUsedMaterialData::save_usedMaterial(list, kSeries));
    }
    // Setting the index from code does not emit Qt's activated signal, so the change handler is
    // called directly. An id that is not in the list gives index -1, which clears the choice.
    void chooseProduct(qint64 id)
    {
        page->CB_7016_5300->setCurrentIndex(page->CB_7016_5300->findData(QString::number(id)));
        page->CB_7016_5300Change();
    }
    // Takes the activity's number counted from 1. If the tree has no such node, the loop condition
    // ends at once and the list comes back empty.
    QStringList activityChildren(int activity) const
    {
        QStringList out;
        const kelpo::TreeNode* a = services.activities.root()->child(activity - 1);
        for (int i = 0; a && i < a->childCount(); ++i)
            out << a->child(i)->firstLine();
        return out;
    }

    std::unique_ptr<kelpo::UsedMaterialsPage> page;
};

TEST_F(UsedMaterialsCommandsTest, NewGroupsAddLinesAndFixTheirActivity)
{
    page->load();
    page->SP_New_5300->click();
    ASSERT_EQ(page->CB_Activity_5300->count(), 2);
    EXPECT_EQ(page->L_5300_lfdnr->text(), "1");

    // Nothing is chosen yet, so Add must answer with a message instead of creating a line.
    page->SB_Add_Material->click();
    EXPECT_EQ(msgs.lastText(), kelpo::EntryPage::message(34)) << "no product";
    chooseProduct(kP1);
    // No use and no amount: the line must still be accepted, with -1 as the use in memory and null
    // in both columns once saved.
    page->CB_5310->setCurrentIndex(-1);
    page->XE_5320->clear();
    page->SB_Add_Material->click();
    ASSERT_EQ(series.liste_usedmaterialgroup.size(), 1u);
    const TUsedMaterialData& line = *series.liste_usedmaterialgroup[0]->front();
    EXPECT_EQ(line.mST_5305_AID, 1);
    EXPECT_EQ(line.mST_5310_USED_AS, -1);
    // With its first line the group is bound to its activity, so the choice gives way to a plain
    // field.
    EXPECT_TRUE(page->CB_Activity_5300->isHidden());
    EXPECT_FALSE(page->E_Activity_5300->isHidden());
    EXPECT_EQ(activityChildren(1), QStringList{"[1] " + navNode(80030)->firstLine() + " (1)"});
    EXPECT_EQ(page->ASG_5300->Cells(2, 1), "Paint");

    msgs.clear();
    // The same product a second time in one group is refused and the group keeps its one line. The
    // message carries more text after the fixed part, hence startsWith.
    chooseProduct(kP1);
    page->SB_Add_Material->click();
    EXPECT_TRUE(msgs.lastText().startsWith(kelpo::EntryPage::message(31))) << msgs.lastText().toStdString();
    EXPECT_EQ(series.liste_usedmaterialgroup[0]->size(), 1u);

    EXPECT_EQ(saveAsWindow(*page, page->SP_New_5300), kelpo::TabSave::Saved);
    // COALESCE is needed because joining with a null in SQL makes the whole result null, which
    // would hide the other values.
    EXPECT_EQ(rows("SELECT ST_5301_MID || '/' || ST_5305_AID || '/' || ST_5307_PRO || '/' || "
                   "COALESCE(CAST(ST_5310_USED_AS AS VARCHAR(5)), 'null') || '/' || "
                   "COALESCE(CAST(ST_5320_AMOUNT_USED AS VARCHAR(20)), 'null') FROM ST_5300"),
              QStringList{QStringLiteral("%1/1/%2/null/null").arg(kSeries).arg(kP1)});

    // The other activity gets the second group; then none is left.
    page->SP_New_5300->click();
    // Activity 1 already has a group, so a new group is offered activity 2 alone.
    ASSERT_EQ(page->CB_Activity_5300->count(), 1);
    EXPECT_EQ(page->CB_Activity_5300->currentData().toInt(), 2);
    chooseProduct(kP2);
    page->SB_Add_Material->click();
    ASSERT_EQ(series.liste_usedmaterialgroup.size(), 2u);
    EXPECT_EQ(series.liste_usedmaterialgroup[1]->front()->mST_5305_AID, 2);
    EXPECT_EQ(activityChildren(2), QStringList{"[2] " + navNode(80030)->firstLine() + " (1)"});
    // With none left, New says why it starts no group and keeps the group shown.
    chooseProduct(kP1);
    msgs.clear();
    page->SP_New_5300->click();
    EXPECT_EQ(msgs.lastText(), kelpo::UsedMaterialsPage::noActivityForNewGroup(false));
    EXPECT_EQ(page->L_5300_lfdnr->text(), "2");
    // The shown group's line uses kP2, while kP1 was just chosen in the form. Finding kP1 still
    // there proves that New did not reset the form.
    EXPECT_EQ(page->E_7007_5300->text(), QString::number(kP1)) << "nothing else changed";
    // Saves a picture of the page when the environment variable names a folder. Pending events are
    // processed first so that the new size is laid out before the grab.
    if (const QString dir = qEnvironmentVariable("KELPO_TEST_ARTIFACTS"); !dir.isEmpty()) {
        page->resize(1100, 760);
        QCoreApplication::processEvents();
        page->grab().save(dir + QStringLiteral("/used_materials_page.png"));
    }
}

// After Add to List the form is the next line's: no product, no amount,
// the lists' proposals, and no grid line marked; an amount typed into it,
// however the field is entered, is the next line's amount alone.
TEST_F(UsedMaterialsCommandsTest, AddToListStartsTheNextLineEmpty)
{
    // Tab normally selects a line edit's text while a click just places the cursor. A leftover 5
    // could thus be replaced by 7 in one case and turn into 57 in the other, so both ways are run.
    const std::vector<std::pair<const char*, std::function<void()>>> entries = {
        {"a click into the amount", [&] { QTest::mouseClick(page->XE_5320, Qt::LeftButton); }},
        {"Tab into the amount", [&] { page->XE_5320->setFocus(Qt::TabFocusReason); }},
    };
    for (const auto& [what, enter] : entries) {
        SCOPED_TRACE(what);
        // Each round starts from an empty table, and the load after it drops the groups the
        // previous round left in memory.
        testsupport::supportExecute(QStringLiteral("DELETE FROM ST_5300"));
        page->load();
        page->SP_New_5300->click();
        const int proposed = page->CB_5321->currentIndex();
        // With a single unit the step below would land on the proposal again, and the later check
        // for a reset would prove nothing. With two units and proposal 1, (1 + 1) % 2 chooses 0.
        ASSERT_GT(page->CB_5321->count(), 1);
        chooseProduct(kP1);
        page->CB_5321->setCurrentIndex((proposed + 1) % page->CB_5321->count());
        enter();
        QTest::keyClicks(page->XE_5320, QStringLiteral("5"));
        page->SB_Add_Material->click();

        EXPECT_EQ(page->CB_7016_5300->currentText(), QString());
        EXPECT_EQ(page->E_7007_5300->text(), QString());
        EXPECT_EQ(page->XE_5320->text(), QString());
        EXPECT_EQ(page->CB_5321->currentIndex(), proposed) << "the list's proposal";
        EXPECT_FALSE(page->ASG_5300->showsCurrentRow());

        chooseProduct(kP2);
        enter();
        QTest::keyClicks(page->XE_5320, QStringLiteral("7"));
        page->SB_Add_Material->click();
        EXPECT_TRUE(msgs.shown.isEmpty()) << msgs.lastText().toStdString();
        ASSERT_EQ(saveAsWindow(*page, page->SP_New_5300), kelpo::TabSave::Saved);
        // The cast removes the decimals, so the amounts compare as plain 5 and 7; sorting by
        // ST_5308_SORT checks that the lines were stored in the order they were added.
        EXPECT_EQ(rows("SELECT ST_5307_PRO || '/' || CAST(ST_5320_AMOUNT_USED AS INTEGER) FROM ST_5300 "
                       "ORDER BY ST_5308_SORT"),
                  (QStringList{QStringLiteral("%1/5").arg(kP1), QStringLiteral("%1/7").arg(kP2)}));
        // Keeps messages of this round out of the next round's check that none was shown.
        msgs.clear();
    }
}

TEST_F(UsedMaterialsCommandsTest, BackspaceClearsTheCodesToNullAndTheProduct)
{
    page->load();
    page->SP_New_5300->click();
    chooseProduct(kP1);
    // Pairs each list with the column its code is saved to, so the same table drives both the
    // clearing and the query.
    const std::vector<testsupport::ClearedCombo> combos = {
        {page->CB_5310, "ST_5310_USED_AS"},
        {page->CB_5321, "ST_5321_AMOUNT_UNIT"},
    };
    testsupport::chooseThenBackspace(combos);
    page->SB_Add_Material->click();
    ASSERT_EQ(saveAsWindow(*page, page->SP_New_5300), kelpo::TabSave::Saved);
    // New proposes the first free activity, here 1, so this condition finds the line just added.
    EXPECT_EQ(rows(testsupport::selectColumns(combos, "ST_5300", "ST_5305_AID = 1")),
              QStringList{testsupport::allNull(combos.size())});

    // No product chosen after Backspace: nothing to add.
    testsupport::chooseThenBackspace({{page->CB_7016_5300, ""}});
    msgs.clear();
    page->SB_Add_Material->click();
    EXPECT_EQ(msgs.lastText(), kelpo::EntryPage::message(34));
}

TEST_F(UsedMaterialsCommandsTest, ChangeAndDeleteActOnTheLineOfTheGridRow)
{
    // The first line has no grid row, so grid row 1 stands for group[1] and row 2 for group[2].
    // Counting rows without the hidden line would put every command one line off.
    storeGroups({{1, {kP0, kP1, kP2}}});
    page->load();
    ASSERT_EQ(page->ASG_5300->RowCount(), 3);
    EXPECT_EQ(page->ASG_5300->Cells(3, 1), QString::number(kP1));
    EXPECT_EQ(page->ASG_5300->Cells(3, 2), QString::number(kP2));
    TUsedMaterialList& group = *series.liste_usedmaterialgroup[0];

    page->ASG_5300->setRow(2);
    // Selecting the row from code is followed by a direct call of the click handler, which loads
    // that line into the form.
    page->ASG_5300Click();
    EXPECT_EQ(page->E_7007_5300->text(), QString::number(kP2));
    page->XE_5320->setText("7.5");
    page->SB_Refresh_Material->click();
    EXPECT_EQ(group[2]->mST_5320_AMOUNT_USED, 7.5);
    // A mapping that ignored the hidden line would have changed this neighbour instead.
    EXPECT_EQ(group[1]->mST_5320_AMOUNT_USED, 1.0);
    EXPECT_EQ(page->ASG_5300->Cells(7, 2), "7.5");

    // Changing the line to a product that another line of the group already uses is refused, and
    // the line keeps kP2.
    chooseProduct(kP1);
    page->SB_Refresh_Material->click();
    EXPECT_TRUE(msgs.lastText().startsWith(kelpo::EntryPage::message(31)));
    EXPECT_EQ(group[2]->mST_5307_PRO, kP2);

    // The queued answer cancels the first question. The second Delete finds no answer queued and
    // goes through.
    msgs.queueAnswer(1);
    page->SB_Delete_Material->click();
    EXPECT_EQ(msgs.lastText(), "Delete the used product \"Cleaner\" of this activity?");
    EXPECT_EQ(group.size(), 3u) << "cancelled";
    page->ASG_5300->setRow(2);
    page->SB_Delete_Material->click();
    ASSERT_EQ(group.size(), 2u);
    EXPECT_EQ(group[0]->mST_5307_PRO, kP0);
    EXPECT_EQ(group[1]->mST_5307_PRO, kP1);
    // The hidden line counts in the numbering: kP0 has 1, kP1 has 2, and removing the third line
    // leaves both as they were.
    EXPECT_EQ(group[1]->mST_5308_SORT, 2);
}

TEST_F(UsedMaterialsCommandsTest, DeletingTheLastLineRemovesTheGroup)
{
    storeGroups({{1, {kP1}}, {2, {kP2}}});
    page->load();
    // Puts the group under its activity in the tree, so that its removal can be seen at the end.
    page->SB_Addto_5300Click();
    ASSERT_EQ(activityChildren(1).size(), 1);

    // Left on the first group and Right on the last only save.
    page->SB_Left_5300->click();
    EXPECT_EQ(page->L_5300_lfdnr->text(), "1");
    page->SB_Right_5300->click();
    page->SB_Right_5300->click();
    EXPECT_EQ(page->L_5300_lfdnr->text(), "2");
    // One save for each click: Left on group 1 stays there, Right moves to group 2, and the second
    // Right stays on it.
    EXPECT_EQ(services.saveCommands, 3);
    page->SB_Left_5300->click();

    page->ASG_5300->setRow(1);
    page->SB_Delete_Material->click();
    EXPECT_TRUE(activityChildren(1).isEmpty());
    // Deleting the only line also removes the stored row, without a separate save by the test.
    EXPECT_EQ(rows("SELECT ST_5305_AID FROM ST_5300"), QStringList{"2"});
    ASSERT_EQ(series.liste_usedmaterialgroup.size(), 1u) << "reloaded";
    EXPECT_EQ(series.liste_usedmaterialgroup[0]->front()->mST_5307_PRO, kP2);
}

} // namespace
