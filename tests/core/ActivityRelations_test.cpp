/*
 * Checks that a tree of activities and the global ActivityRelation_Liste stay in step while
 * activities and the items linked to them are added, moved, renumbered, relabelled and deleted.
 * The fixture fills the text table, draws the root and gives each test a tree and a builder; the
 * tests then read the outcome as drawn lines through picture() and as stored labels through
 * labels(). The two views can differ on purpose, since some renumbering reaches the tree alone.
 * The last part works on database records instead and checks what is deleted along with an
 * activity, and that a failed deletion leaves the records as they were.
 */
#include "core/ActivityRelations.h"
#include "core/TreeModel.h"
#include "core/Uebersetzer.h"
#include "core/UsedMaterialData.h"
#include "platform/FbError.h"

#include "tests/core/SeriesDbHelpers.h"
#include "tests/support/QtPrinters.h"

#include <cstdint>


using kelpo::TreeModel;
using kelpo::TreeNode;
using namespace seriesdb;

namespace {

// The first lines of the tree's nodes, children indented by two blanks per level.
QStringList picture(const TreeModel& tree)
{
    QStringList out;
    // Starts at 1 to leave out the root, so a tree with count() 11 gives ten lines.
    for (int i = 1; i < tree.count(); ++i) {
        const TreeNode* n = tree.node(i);
        // Activities are at level 1 and get no indent; their items are at level 2 and get two
        // blanks.
        out << QString(2 * (n->level() - 1), QLatin1Char(' ')) + n->firstLine();
    }
    return out;
}

// Reads the labels held in the list, not the drawn ones. After an activity is deleted the tree may
// show "[2.1]" where this still returns "[3.1]".
QStringList labels(const TSubActivityList& items)
{
    QStringList out;
    for (const auto& s : items)
        out << s->mBezeichnung;
    return out;
}

class ActivityTreeTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Sixty entries keep the highest index set below, 54, in range. Entry 48 becomes the text
        // of the root.
        liste_uebersetzungen_80000 = TResultarray(60);
        liste_uebersetzungen_80000[30].text = "Used materials";
        liste_uebersetzungen_80000[41].text = "Exposure times";
        liste_uebersetzungen_80000[42].text = "Risk management";
        liste_uebersetzungen_80000[48].text = "Activity Relations";
        liste_uebersetzungen_80000[54].text = "Sample points";
        // The texts must be in place before this call: with a table of only 40 entries it throws
        // std::out_of_range, as TheRootTextMustBeLoaded checks.
        builder.initActivityTree(tree);
    }
    // The list is global and outlives the fixture, so it is emptied here to keep one test's
    // activities out of whatever runs next.
    void TearDown() override { ActivityRelation_Liste.clear(); }

    // Callers pass the whole label, time included, whereas link() finds an activity by its number
    // alone.
    TreeNode* activityNode(const QString& label) { return tree.findByText(label); }
    // Adds three activities and links items to them:
    //   [1] Mixing   : sample point [1.1], measure [1.1], used materials [1]
    //   [2] Filling  : sample points [1.2], [2.1], worker period [1.1]
    //   [3] Cleaning : sample point [3.1]
    void threeActivities()
    {
        builder.addActivity(tree, "[1] Mixing (01.02 08:00-01.02 09:00)", 1);
        builder.addActivity(tree, "[2] Filling (01.02 09:00-01.02 10:00)", 2);
        builder.addActivity(tree, "[3] Cleaning (01.02 10:00-01.02 11:00)", 3);
        link("[1]", "[1.1] Sample points (01.02 08:00-01.02 08:30)", 1, 1, "3100");
        link("[1]", "[1.1] Risk management (01.02 08:00-01.02 09:00)", 1, 1, "4000");
        link("[1]", "[1] Used materials (2)", 1, -1, "5300");
        link("[2]", "[1.2] Sample points (01.02 09:00-01.02 09:30)", 2, 1, "3100");
        link("[2]", "[2.1] Sample points (01.02 09:30-01.02 10:00)", 1, 2, "3100");
        link("[2]", "[1.1] Exposure times (01.02 09:00-01.02 10:00)", 1, 1, "5800");
        link("[3]", "[3.1] Sample points (01.02 10:00-01.02 11:00)", 1, 3, "3100");
    }
    // Here index is the number behind the dot and firstOrder the one before it: "[1.2]" is passed
    // as 2, 1. Labels with a single number, such as "[1] Used materials (2)", pass -1 as
    // firstOrder. The kind comes from typ, not from the words in the label: "3100" for sample
    // points, "4000" for measures, "5300" for used materials, "5800" for worker periods.
    void link(const QString& activityPrefix, const QString& text, int index, int firstOrder, const QString& typ)
    {
        // The level check is needed because an item can begin like an activity: "[1] Used
        // materials (2)" starts with the same "[1] " as "[1] Mixing".
        const TreeNode* node = tree.findFirst([&](const TreeNode& n) {
            return n.level() == 1 && n.firstLine().startsWith(activityPrefix + " ");
        });
        // A failed ASSERT leaves only this helper. The item is then not linked, but the calling
        // test runs on.
        ASSERT_NE(node, nullptr) << activityPrefix.toStdString();
        builder.addActivityChild(tree, node, text, index, firstOrder, typ);
    }

    // gtest builds a new fixture for each test, so the tree and the builder start fresh, unlike
    // the global list.
    TreeModel tree;
    TActivityRelations builder;
};

} // namespace

TEST_F(ActivityTreeTest, ActivitiesAreDrawnByIndexAndALabelIsAddedOnce)
{
    // The root shows text entry 48, and its tag carries the same number.
    EXPECT_EQ(tree.root()->tag(), 80048);
    EXPECT_EQ(tree.root()->firstLine(), "Activity Relations");

    // Added as 3, 1, 2, so that the expected picture can only come from the index argument and not
    // from the order of the calls.
    builder.addActivity(tree, "[3] C (x)", 3);
    builder.addActivity(tree, "[1] A (x)", 1);
    builder.addActivity(tree, "[2] B (x)", 2);
    EXPECT_EQ(picture(tree), QStringList({"[1] A (x)", "[2] B (x)", "[3] C (x)"}));
    // The node of the activity just added is the selection.
    EXPECT_EQ(tree.selected(), std::vector<TreeNode*>({activityNode("[2] B (x)")}));
    // The list is in index order too: in the order of adding, place 1 would hold "[1] A (x)". The
    // label without its time ends before the bracket and keeps the blank in front of it.
    EXPECT_EQ(ActivityRelation_Liste[1]->mBezeichnung_ohne_Zeit, "[2] B ");

    // The label decides whether an activity is already there. The different index, 7, neither adds
    // a second entry nor moves the first.
    builder.addActivity(tree, "[1] A (x)", 7);
    EXPECT_EQ(ActivityRelation_Liste.size(), 3u);
    EXPECT_EQ(picture(tree), QStringList({"[1] A (x)", "[2] B (x)", "[3] C (x)"}));

    // Every node looks like the root.
    EXPECT_EQ(tree.node(3)->format(), tree.root()->format());
    // One past the three activities kept; the fourth call, which added nothing, did not push it to
    // 5.
    EXPECT_EQ(builder.mActivity_index, 4);
}

TEST_F(ActivityTreeTest, ItemsAreDrawnUnderTheirActivityKindByKind)
{
    threeActivities();
    // Items are grouped by kind, not by the order of linking: activity 1 is given its sample point
    // first but shows it last, behind the measure and the used materials.
    EXPECT_EQ(picture(tree), QStringList({
                                 "[1] Mixing (01.02 08:00-01.02 09:00)",
                                 "  [1.1] Risk management (01.02 08:00-01.02 09:00)",
                                 "  [1] Used materials (2)",
                                 "  [1.1] Sample points (01.02 08:00-01.02 08:30)",
                                 "[2] Filling (01.02 09:00-01.02 10:00)",
                                 "  [1.1] Exposure times (01.02 09:00-01.02 10:00)",
                                 "  [1.2] Sample points (01.02 09:00-01.02 09:30)",
                                 "  [2.1] Sample points (01.02 09:30-01.02 10:00)",
                                 "[3] Cleaning (01.02 10:00-01.02 11:00)",
                                 "  [3.1] Sample points (01.02 10:00-01.02 11:00)",
                             }));
    // The measure carries the label of its activity while the sample point leaves it empty. This
    // goes with the relinking rules: a measure is replaced only within one activity, a point is
    // found by its number under whichever activity holds it.
    const TSubActivity& measure = *ActivityRelation_Liste[0]->mRMMObject.front();
    EXPECT_EQ(measure.mActivity, "[1] Mixing (01.02 08:00-01.02 09:00)");
    EXPECT_EQ(measure.bezeichnungOhneZeit(), "[1.1] Risk management ");
    EXPECT_EQ(ActivityRelation_Liste[0]->mSamplePoints.front()->mActivity, QString());

    // A kind the relations do not keep draws nothing.
    link("[3]", "[4] Samples (01.02 10:00-01.02 11:00)", 4, -1, "3000");
    // The root, three activities and seven items make 11, so the refused link added no node.
    EXPECT_EQ(tree.count(), 11);
}

TEST_F(ActivityTreeTest, RelinkingASamplePointMovesItWhileAMeasureMayServeSeveralActivities)
{
    threeActivities();
    // Same number: the point leaves activity 2.
    link("[3]", "[1.2] Sample points (01.02 10:00-01.02 10:30)", 2, 1, "3100");
    EXPECT_EQ(labels(ActivityRelation_Liste[1]->mSamplePoints), QStringList({"[2.1] Sample points (01.02 09:30-01.02 10:00)"}));
    // The moved point stands before "[3.1]" although it was linked later, because points are
    // ordered by sample number first.
    EXPECT_EQ(labels(ActivityRelation_Liste[2]->mSamplePoints),
              QStringList({"[1.2] Sample points (01.02 10:00-01.02 10:30)", "[3.1] Sample points (01.02 10:00-01.02 11:00)"}));
    // Searches the whole tree, so a node left behind under activity 2 would be counted as a second
    // hit.
    EXPECT_EQ(tree.findAll([](const TreeNode& n) { return n.firstLine().startsWith("[1.2] "); }).size(), 1u);

    // The measure of activity 1 is linked to activity 3 as well.
    link("[3]", "[1.1] Risk management (01.02 10:00-01.02 11:00)", 1, 1, "4000");
    EXPECT_EQ(ActivityRelation_Liste[0]->mRMMObject.size(), 1u);
    EXPECT_EQ(ActivityRelation_Liste[2]->mRMMObject.size(), 1u);
    // Linked again under activity 3: replaced there, kept under activity 1.
    link("[3]", "[1.1] Risk management (01.02 10:15-01.02 11:00)", 1, 1, "4000");
    // The new label differs from the old one in its time, 10:15 instead of 10:00, so the match
    // must rest on the number and not on the full text.
    EXPECT_EQ(labels(ActivityRelation_Liste[2]->mRMMObject),
              QStringList({"[1.1] Risk management (01.02 10:15-01.02 11:00)"}));
    EXPECT_EQ(ActivityRelation_Liste[0]->mRMMObject.size(), 1u);

    // No activity node to link to: nothing moves.
    builder.addActivityChild(tree, nullptr, "[2.1] Sample points (x)", 1, 2, "3100");
    // Activity 2 held "[1.2]" and "[2.1]" at first; "[1.2]" moved away above, which leaves one
    // point that the call without a node must not take.
    EXPECT_EQ(ActivityRelation_Liste[1]->mSamplePoints.size(), 1u);

    // Numbers that agree in their first seven characters are two links.
    link("[3]", "[123.45] Sample points (x)", 45, 123, "3100");
    link("[3]", "[123.456] Sample points (x)", 456, 123, "3100");
    // The four are "[1.2]", "[3.1]" and the two new ones. Both new labels begin with "[123.45", so
    // comparing only seven characters would have let the second replace the first.
    EXPECT_EQ(ActivityRelation_Liste[2]->mSamplePoints.size(), 4u);
}

TEST_F(ActivityTreeTest, ManyItemsLinkedAtOnceMoveAsOneByOne)
{
    threeActivities();
    // Finds an activity the way link() does, but hands back the node, because a batch entry needs
    // the pointer itself.
    auto node = [&](const char* prefix) {
        return tree.findFirst([&](const TreeNode& n) {
            return n.level() == 1 && n.firstLine().startsWith(QLatin1String(prefix) + " ");
        });
    };
    // A point linked before moves, a new one twice in the batch ends where
    // it went last, a measure is replaced only under its own activity.
    builder.addActivityChildren(tree, "3100",
                                {{node("[1]"), "[2.1] Sample points (a)", 1, 2},
                                 {node("[3]"), "[4.1] Sample points (b)", 1, 4},
                                 {node("[2]"), "[4.1] Sample points (c)", 1, 4}});
    // Both entries have the number 1.1 but different activities: (d) is new under activity 3,
    // while (e) replaces the measure that threeActivities() put under activity 1.
    builder.addActivityChildren(tree, "4000",
                                {{node("[3]"), "[1.1] Risk management (d)", 1, 1},
                                 {node("[1]"), "[1.1] Risk management (e)", 1, 1}});
    EXPECT_EQ(labels(ActivityRelation_Liste[0]->mSamplePoints),
              QStringList({"[1.1] Sample points (01.02 08:00-01.02 08:30)", "[2.1] Sample points (a)"}));
    EXPECT_EQ(labels(ActivityRelation_Liste[1]->mSamplePoints),
              QStringList({"[1.2] Sample points (01.02 09:00-01.02 09:30)", "[4.1] Sample points (c)"}));
    // "[4.1]" was meant for activity 3 only in the middle of the batch; the later entry for
    // activity 2 wins, so no trace of (b) may remain here.
    EXPECT_EQ(labels(ActivityRelation_Liste[2]->mSamplePoints),
              QStringList({"[3.1] Sample points (01.02 10:00-01.02 11:00)"}));
    EXPECT_EQ(labels(ActivityRelation_Liste[0]->mRMMObject), QStringList({"[1.1] Risk management (e)"}));
    EXPECT_EQ(labels(ActivityRelation_Liste[2]->mRMMObject), QStringList({"[1.1] Risk management (d)"}));
}

// Sample points go by their sample, then by their number in it, however
// they were linked (a point saved again is linked anew, at the end).
TEST_F(ActivityTreeTest, SamplePointsAreOrderedBySampleThenPoint)
{
    struct Case {
        const char* what;
        std::vector<std::pair<int, int>> linked;   // sample, point, in the order linked
        QStringList shown;
    };
    // The case with sample 10 tells numbers from text: compared as text, "[10.1]" would come
    // before "[2.1]".
    const Case cases[] = {
        {"a point saved again after the next sample's", {{1, 1}, {2, 1}, {1, 1}}, {"[1.1]", "[2.1]"}},
        {"points of one sample", {{1, 2}, {1, 1}}, {"[1.1]", "[1.2]"}},
        {"samples before points", {{2, 1}, {1, 2}, {10, 1}, {1, 1}, {2, 2}},
         {"[1.1]", "[1.2]", "[2.1]", "[2.2]", "[10.1]"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Starts each case afresh. Without it "[1] A" would still hold the points of the case
        // before, for example "[2.1]" from the first case in the second.
        builder.initActivityTree(tree);
        builder.addActivity(tree, "[1] A", 1);
        for (const auto& [sample, point] : c.linked)
            link("[1]", QStringLiteral("[%1.%2] Sample points").arg(sample).arg(point), point, sample, "3100");
        // Keeps the text up to the first blank, so "[1.1] Sample points" is compared as "[1.1]".
        QStringList shown;
        for (int i = 0; i < activityNode("[1] A")->childCount(); ++i)
            shown << activityNode("[1] A")->child(i)->firstLine().section(' ', 0, 0);
        EXPECT_EQ(shown, c.shown);
    }
}

TEST_F(ActivityTreeTest, ItemsAreOrderedAsASelectionSortByIndexOrdersThem)
{
    // Equal indexes (periods of several workers) take the order of a
    // selection sort that swaps the smallest to the front: not a stable one.
    auto expected = [](std::vector<std::pair<int, QString>> v) {
        // The swap is what breaks the order of equal indexes. Take (2,a), (2,b), (1,c): c changes
        // places with a, which gives c, b, a, where a stable sort would give c, a, b. Replacing
        // this by std::stable_sort would therefore change the expected lists.
        for (size_t p = 0; p < v.size(); ++p) {
            size_t m = p;
            for (size_t q = p + 1; q < v.size(); ++q)
                if (v[q].first < v[m].first)
                    m = q;
            std::swap(v[p], v[m]);
        }
        QStringList out;
        for (const auto& [index, label] : v)
            out << label;
        return out;
    };
    builder.addActivity(tree, "[2] B", 2);
    builder.addActivity(tree, "[1] A", 1);
    // Short and long lists, few and many distinct indexes, one sorted.
    std::uint32_t seed = 12345;
    // A linear congruential generator with a fixed seed, so each run tests the same lists. The
    // unsigned product wraps by definition, and the upper 16 bits are used because the low bits of
    // such a generator repeat quickly. Results lie from 0 to range - 1, and range must not be 0.
    auto next = [&seed](int range) {
        seed = seed * 1103515245u + 12345u;
        return int((seed >> 16) % std::uint32_t(range));
    };
    // Each pair is the number of items and the number of possible indexes: {7, 3} gives seven
    // items with indexes 0 to 2, hence ties. A range of 0 bypasses the generator and uses the
    // counter, which gives 90 items already in order.
    for (const auto& [count, range] : std::vector<std::pair<int, int>>{{7, 3}, {60, 5}, {300, 4}, {300, 1000}, {90, 0}}) {
        std::vector<std::pair<int, QString>> items;
        std::vector<TActivityRelations::ChildLink> links;
        // Looked up anew in each round, so no node pointer is held across drawTree().
        const TreeNode* a = activityNode("[1] A");
        for (int i = 0; i < count; ++i) {
            const int index = range > 0 ? next(range) : i;
            // The counter i makes each label unique. Items with equal index can then be told apart
            // in the comparison, and none counts as a relink of another.
            items.emplace_back(index, QStringLiteral("[%1.%2] Exposure times").arg(index).arg(i));
            links.push_back({a, items.back().second, index, i});
        }
        builder.addActivityChildren(tree, "5800", links);
        builder.drawTree(tree, false);
        EXPECT_EQ(labels(ActivityRelation_Liste[0]->mWorker), expected(items)) << count << " " << range;
        EXPECT_EQ(ActivityRelation_Liste[0]->mActivity, "[1] A");
        // Empties the periods so that the next round compares only its own items.
        ActivityRelation_Liste[0]->mWorker.clear();
    }
}

TEST_F(ActivityTreeTest, DeletingTheSecondOfThreeActivitiesRenumbers)
{
    threeActivities();
    builder.deleteActivity(tree, "[2] Filling (01.02 09:00-01.02 10:00)");
    // Cleaning moves up to number 2 and the first number of its point follows, from "[3.1]" to
    // "[2.1]". Filling's own items go with it, and activity 1 in front keeps its numbers.
    EXPECT_EQ(picture(tree), QStringList({
                                 "[1] Mixing (01.02 08:00-01.02 09:00)",
                                 "  [1.1] Risk management (01.02 08:00-01.02 09:00)",
                                 "  [1] Used materials (2)",
                                 "  [1.1] Sample points (01.02 08:00-01.02 08:30)",
                                 "[2] Cleaning (01.02 10:00-01.02 11:00)",
                                 "  [2.1] Sample points (01.02 10:00-01.02 11:00)",
                             }));
    ASSERT_EQ(ActivityRelation_Liste.size(), 2u);
    // After a deletion the current number is in mIndex, while mActivity still begins with "[3]".
    // Code that needs the number must not read it from the stored label.
    EXPECT_EQ(ActivityRelation_Liste[1]->mIndex, 2);
    // The stored labels stay as they were.
    EXPECT_EQ(ActivityRelation_Liste[1]->mActivity, "[3] Cleaning (01.02 10:00-01.02 11:00)");
    EXPECT_EQ(labels(ActivityRelation_Liste[1]->mSamplePoints), QStringList({"[3.1] Sample points (01.02 10:00-01.02 11:00)"}));

    // A label without "]" takes the number in front of all of it.
    builder.addActivity(tree, "plain", 5);
    builder.deleteActivity(tree, "[1] Mixing (01.02 08:00-01.02 09:00)");
    // Cleaning and "plain" are left, so "plain" gets 2 for its place, not 4 for its old index less
    // one. Normally the text before "]" is exchanged for the new number; with no "]" the whole
    // label follows "[2".
    EXPECT_EQ(tree.root()->child(1)->firstLine(), "[2plain");
}

TEST_F(ActivityTreeTest, UnlinkingRenumbersTheLaterItemsOfThatKindOnly)
{
    threeActivities();
    link("[3]", "[2] Used materials (1)", 2, -1, "5300");
    link("[2]", "[3] Used materials (4)", 3, -1, "5300");
    link("[3]", "[2.2] Exposure times (01.02 10:00-01.02 11:00)", 2, 2, "5800");
    link("[3]", "[1.2] Exposure times (01.02 10:00-01.02 10:30)", 2, 1, "5800");

    // Group 2 of the used materials goes; group 3, under another activity, becomes 2.
    builder.deleteChild(tree, tree.findByText("[2] Used materials (1)"), "5300", 2, 0, false);
    EXPECT_EQ(labels(ActivityRelation_Liste[1]->mMaterial), QStringList({"[2] Used materials (4)"}));
    EXPECT_EQ(ActivityRelation_Liste[1]->mMaterial.front()->mIndex, 2);
    EXPECT_TRUE(ActivityRelation_Liste[2]->mMaterial.empty());
    EXPECT_NE(tree.findByText("[2] Used materials (4)"), nullptr);

    // Period 1 of worker 1 goes: worker 1's period 2 becomes 1.1, worker 2's stays.
    builder.deleteChild(tree, tree.findByText("[1.1] Exposure times (01.02 09:00-01.02 10:00)"), "5800", 1, 1, false);
    EXPECT_TRUE(ActivityRelation_Liste[1]->mWorker.empty());
    // The gap closes across activities: the deleted period hung under activity 2, the one that
    // becomes "[1.1]" under activity 3.
    EXPECT_EQ(labels(ActivityRelation_Liste[2]->mWorker),
              QStringList({"[1.1] Exposure times (01.02 10:00-01.02 10:30)",
                           "[2.2] Exposure times (01.02 10:00-01.02 11:00)"}));

    // Without the item's node nothing goes and nothing is renumbered.
    builder.deleteChild(tree, nullptr, "5300", 0, 0, false);
    // Group 0 is passed so that group 1 counts as a later one; a renumbering done in spite of the
    // null node would show here as "[0]".
    EXPECT_EQ(labels(ActivityRelation_Liste[0]->mMaterial), QStringList({"[1] Used materials (2)"}));

    // Only in the tree: nothing renumbered.
    builder.deleteChild(tree, tree.findByText("[1.1] Sample points (01.02 08:00-01.02 08:30)"), "3100", 1, 1, true);
    EXPECT_TRUE(ActivityRelation_Liste[0]->mSamplePoints.empty());
    // Had the numbers closed up, "[1.2]" would now read "[1.1]".
    EXPECT_EQ(labels(ActivityRelation_Liste[1]->mSamplePoints),
              QStringList({"[1.2] Sample points (01.02 09:00-01.02 09:30)", "[2.1] Sample points (01.02 09:30-01.02 10:00)"}));
}

TEST_F(ActivityTreeTest, TheLinksOfAWholeSampleGoTogether)
{
    threeActivities();
    // Takes the points whose first number is 1, under whichever activity they hang: "[1.1]" from
    // activity 1 and "[1.2]" from activity 2.
    builder.deleteChilds(tree, "3100", 1);
    EXPECT_TRUE(ActivityRelation_Liste[0]->mSamplePoints.empty());
    EXPECT_EQ(labels(ActivityRelation_Liste[1]->mSamplePoints), QStringList({"[2.1] Sample points (01.02 09:30-01.02 10:00)"}));
    EXPECT_EQ(ActivityRelation_Liste[0]->mRMMObject.size(), 1u);   // the measure of location 1 is another kind
    builder.deleteChilds(tree, "3100", 0);
    // Used materials are linked with -1 as their first number, yet passing -1 removes none of
    // them. Neither 0 nor -1 may act as a match for whole kinds.
    builder.deleteChilds(tree, "5300", -1);
    EXPECT_EQ(ActivityRelation_Liste[0]->mMaterial.size(), 1u);
    EXPECT_EQ(ActivityRelation_Liste[2]->mSamplePoints.size(), 1u);
}

TEST_F(ActivityTreeTest, ChangingAnActivityRelabelsItByItsNumber)
{
    threeActivities();
    // Something has to be selected first, or the empty selection checked below would prove
    // nothing.
    tree.select(tree.node(1));
    builder.changeActivity(tree, "[2] Filling (01.02 09:00-01.02 10:30)", 2);
    EXPECT_EQ(tree.root()->child(1)->firstLine(), "[2] Filling (01.02 09:00-01.02 10:30)");
    EXPECT_EQ(ActivityRelation_Liste[1]->mBezeichnung_ohne_Zeit, "[2] Filling ");
    EXPECT_TRUE(tree.selected().empty());
    // Activity numbers count from 1, so with three activities 4 and 0 are the nearest numbers
    // outside the range, one on each side.
    EXPECT_THROW(builder.changeActivity(tree, "x", 4), std::out_of_range);
    EXPECT_THROW(builder.changeActivity(tree, "x", 0), std::out_of_range);

    // Clearing the list also sets the next activity number back to 1.
    builder.loesche_ActivityRelation_Liste();
    EXPECT_TRUE(ActivityRelation_Liste.empty());
    EXPECT_EQ(builder.mActivity_index, 1);
}

TEST_F(ActivityTreeTest, TheRootTextMustBeLoaded)
{
    // With 40 entries the root's text, entry 48, is beyond the end. The short table stays in the
    // global until the next SetUp() of this fixture fills it again.
    liste_uebersetzungen_80000 = TResultarray(40);
    TreeModel other;
    EXPECT_THROW(builder.initActivityTree(other), std::out_of_range);
}

TEST(ActivityRelationTime, DeleteRemovesTheFirstLabelBeginningWithTheTextInAnyCase)
{
    TActivityRelationTimeList liste;
    for (const char* label : {"[1.1] Sample", "[1.2] sample a", "[1.2] SAMPLE b"}) {
        liste.push_back(std::make_unique<TActivityRelationTime>());
        liste.back()->mBezeichnung = label;
    }
    // "[1.2] sample a" matches when case is ignored and comes first, so it goes. "[1.2] SAMPLE b"
    // stays, although it matches the case as well.
    TActivityRelationTime::delete_(liste, "[1.2] SAMPLE");
    ASSERT_EQ(liste.size(), 2u);
    EXPECT_EQ(liste[1]->mBezeichnung, "[1.2] SAMPLE b");
    TActivityRelationTime::delete_(liste, "[9.9]");
    EXPECT_EQ(liste.size(), 2u);
}

// ---- what goes with a deleted activity ----

namespace {

// Series 10: activity 1 and 2, and series 11 with the same ids.
//   measure 1/1 linked to activity 1 only, with a local control;
//   measure 1/2 linked to activities 1 and 2.
void linkedRecords(int mid)
{
    // Each activity gets one point, one period and one used material; aid also serves as the
    // record number where one is needed, which keeps the two rows apart.
    for (int aid : {1, 2}) {
        exec("INSERT INTO ST_3100 (ST_3101_MID, ST_3103_SID, ST_3104_AID_LINK_RID, ST_3105_AID) VALUES (?, 1, ?, ?)",
             {mid, aid, aid});
        exec("INSERT INTO ST_5800 (ST_5801_MID, ST_5805_AID, ST_5808_WID, ST_5809_RID) VALUES (?, ?, 1, ?)",
             {mid, aid, aid});
        exec("INSERT INTO ST_5300 (ST_5301_MID, ST_5305_AID, ST_5307_PRO) VALUES (?, ?, 3000000005)", {mid, aid});
    }
    for (int lcid : {1, 2}) {
        exec("INSERT INTO ST_4000 (ST_4001_MID, ST_4003_LID, ST_4004_LCID) VALUES (?, 1, ?)", {mid, lcid});
        exec("INSERT INTO ST_4100 (ST_4101_MID, ST_4103_LID, ST_4104_LCID, ST_4110_LC_ID_NO) VALUES (?, 1, ?, 1)",
             {mid, lcid});
        exec("INSERT INTO ST_5400 (ST_5401__MID, ST_5403_LID, ST_5404_LCID, ST_5405_AID) VALUES (?, 1, ?, 1)",
             {mid, lcid});
    }
    // The loop above links both measures to activity 1. This extra link is what must keep measure
    // 2 alive when activity 1 goes.
    exec("INSERT INTO ST_5400 (ST_5401__MID, ST_5403_LID, ST_5404_LCID, ST_5405_AID) VALUES (?, 1, 2, 2)", {mid});
}

// What series mid holds, table by table.
QStringList holdings(int mid)
{
    QStringList out;
    // The rows are sorted in the inner SELECT so that LIST joins them in a fixed order and two
    // snapshots can be compared as text. A link reads measure>activity: "2>1" is measure 2 linked
    // to activity 1.
    const std::pair<const char*, const char*> queries[] = {
        {"points", "SELECT LIST(ST_3105_AID, ',') FROM (SELECT ST_3105_AID FROM ST_3100 WHERE ST_3101_MID = ? ORDER BY 1)"},
        {"periods", "SELECT LIST(ST_5805_AID, ',') FROM (SELECT ST_5805_AID FROM ST_5800 WHERE ST_5801_MID = ? ORDER BY 1)"},
        {"used", "SELECT LIST(ST_5305_AID, ',') FROM (SELECT ST_5305_AID FROM ST_5300 WHERE ST_5301_MID = ? ORDER BY 1)"},
        {"measures", "SELECT LIST(ST_4004_LCID, ',') FROM (SELECT ST_4004_LCID FROM ST_4000 WHERE ST_4001_MID = ? ORDER BY 1)"},
        {"controls", "SELECT LIST(ST_4104_LCID, ',') FROM (SELECT ST_4104_LCID FROM ST_4100 WHERE ST_4101_MID = ? ORDER BY 1)"},
        {"links", "SELECT LIST(L, ',') FROM (SELECT ST_5404_LCID || '>' || ST_5405_AID AS L FROM ST_5400 "
                  "WHERE ST_5401__MID = ? ORDER BY 1)"},
    };
    for (const auto& [name, sql] : queries)
        out << QStringLiteral("%1 %2").arg(QLatin1String(name), scalar(QLatin1String(sql), {mid}).toString());
    return out;
}

using LinkedRecordsTest = SeriesDbTest;

} // namespace

TEST_F(LinkedRecordsTest, AnActivityTakesItsLinksAndItsOwnMeasuresWithIt)
{
    linkedRecords(10);
    // The same ids under another series show that the deletion is bounded by the series and not
    // only by the activity number.
    linkedRecords(11);
    const QStringList before = holdings(10);

    TActivityRelations::loescheallechildVerbindungen(10, 1);
    // Measure 1 was linked to activity 1 alone and goes with its control. Measure 2 loses the link
    // "2>1" but stays, since "2>2" still uses it.
    EXPECT_EQ(holdings(10), QStringList({"points 2", "periods 2", "used 2", "measures 2", "controls 2", "links 2>2"}));
    EXPECT_EQ(holdings(11), before);
    EXPECT_TRUE(msgs.shown.isEmpty());
}

TEST_F(LinkedRecordsTest, AFailureKeepsEverythingLinked)
{
    linkedRecords(10);
    const QStringList before = holdings(10);
    // Refusing the last step means the earlier deletions have already run when the error comes, so
    // unchanged holdings show that they were undone as one unit.
    refuseDeletesFrom("ST_5300");   // the last step
    EXPECT_THROW(TActivityRelations::loescheallechildVerbindungen(10, 1), fb::Error);
    EXPECT_EQ(holdings(10), before);
}
