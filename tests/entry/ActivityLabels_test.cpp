// Labels of the activity tree, reading a node back, the Addto steps and the
// activity choosers.
#include "core/ActivityData.h"
#include "core/ActivityRelations.h"
#include "core/TreeModel.h"
#include "entry/ActivityLabels.h"

#include <QComboBox>
#include <gtest/gtest.h>

using kelpo::ActivityLabels;
using kelpo::TreeModel;
using kelpo::TreeNode;

TEST(ActivityLabelsTest, LabelsAndTheirIdentity)
{
    // The short form drops the year and the seconds: 23.05.2026 22:00:00 becomes 23.05 22:00.
    EXPECT_EQ(ActivityLabels::itemLabelShort(2, 1, "Sample points", "23.05.2026 22:00:00", "24.05.2026 06:30:00"),
              "[2.1] Sample points (23.05 22:00-24.05 06:30)");
    // With 0 as its first number the label shows the second alone, [4] and not [0.4]. The two
    // times go in here as they are given.
    EXPECT_EQ(ActivityLabels::itemLabel(0, 4, "Activities", "a", "b"), "[4] Activities (a-b)");
    EXPECT_EQ(ActivityLabels::groupLabel(3, "Used materials", 2), "[3] Used materials (2)");
    // The identity includes the closing bracket, which keeps [123.45] apart from [123.456]. A text
    // without a number in brackets is its own identity.
    EXPECT_EQ(ActivityLabels::identity("[123.45] x (y)"), "[123.45]");
    EXPECT_NE(ActivityLabels::identity("[123.45] x"), ActivityLabels::identity("[123.456] x"));
    EXPECT_EQ(ActivityLabels::identity("no number"), "no number");
}

TEST(ActivityLabelsTest, ReadingANodeBack)
{
    TreeModel tree("Activity Relations");
    TreeNode* act = tree.addChild(tree.root(), "[4] Mixing (01.02 08:00-01.02 09:00)");
    TreeNode* rmm = tree.addChild(act, "[2.3] Risk management (01.02 08:00-01.02 09:00)");
    // Has the shape of an item label but no digits in it, so both numbers must read as -1.
    TreeNode* odd = tree.addChild(act, "[x.y] Risk management (z)");

    const auto a = ActivityLabels::readNode(*act);
    EXPECT_EQ(a.caption, "Mixing");
    // A lone number in the brackets is read as second, and first stays -1. The node hangs directly
    // under the root, which has no number, so parentNumber is empty.
    EXPECT_EQ(a.second, 4);
    EXPECT_EQ(a.first, -1);
    EXPECT_TRUE(a.parentNumber.isEmpty());
    const auto r = ActivityLabels::readNode(*rmm);
    EXPECT_EQ(r.caption, "Risk management");
    // [2.3] splits into 2 and 3, while parentNumber holds the number of the activity above it,
    // here 4.
    EXPECT_EQ(r.first, 2);
    EXPECT_EQ(r.second, 3);
    EXPECT_EQ(r.parentNumber, "4");
    const auto o = ActivityLabels::readNode(*odd);
    EXPECT_EQ(o.first, -1);
    EXPECT_EQ(o.second, -1);
}

// A node read before a redraw is found again by the record it names, not by
// its text (times and counts change with a save) nor by its place.
TEST(ActivityLabelsTest, ANodeIsFoundAgainByTheRecordItNames)
{
    TreeModel before("Activity Relations");
    TreeNode* a1 = before.addChild(before.root(), "[1] Activities (01.03 08:00-01.03 08:30)");
    TreeNode* a2 = before.addChild(before.root(), "[2] Activities (01.03 09:00-01.03 09:30)");
    // measure1 and measure2 have the same text. Only the number of the activity above tells them
    // apart.
    TreeNode* measure1 = before.addChild(a1, "[1.2] Measures (x-y)");
    TreeNode* measure2 = before.addChild(a2, "[1.2] Measures (x-y)");
    TreeNode* point = before.addChild(a1, "[1.2] Sample points (x-y)");
    // Has the same number as activity [1], so the caption has to count as well as the number.
    TreeNode* group = before.addChild(a2, "[1] Used materials (2)");

    TreeModel now("Activity Relations");
    TreeNode* b1 = now.addChild(now.root(), "[1] Activities (01.03 07:00-01.03 08:30)");
    TreeNode* b2 = now.addChild(now.root(), "[2] Activities (01.03 09:00-01.03 09:30)");
    TreeNode* pointMoved = now.addChild(b2, "[1.2] Sample points (z-y)");
    TreeNode* groupNow = now.addChild(b2, "[1] Used materials (3)");
    // Added under activity 2 before activity 1 gets its own, so the order of creation does not
    // help in finding the right one.
    TreeNode* measureUnder2 = now.addChild(b2, "[1.2] Measures (x-y)");
    TreeNode* measureUnder1 = now.addChild(b1, "[1.2] Measures (x-y)");

    const struct {
        const char* what;
        const TreeNode* read;
        const TreeNode* found;
    } cases[] = {
        {"the root", before.root(), now.root()},
        {"an activity with other times", a1, b1},
        {"a group with another count, not the activity of its number", group, groupNow},
        {"a point moved to another activity", point, pointMoved},
        {"a measure under two activities, under its own", measure1, measureUnder1},
        {"the same measure under the other", measure2, measureUnder2},
    };
    // findAgain gets only what readNode took from the old node. The parent decides between equal
    // records but need not match: the point was read under activity 1 and is found under activity
    // 2.
    for (const auto& c : cases)
        EXPECT_EQ(ActivityLabels::findAgain(now, ActivityLabels::readNode(*c.read)), c.found) << c.what;
    // Gone: an activity numbered like the group is not taken for it.
    now.remove(groupNow);
    EXPECT_EQ(ActivityLabels::findAgain(now, ActivityLabels::readNode(*group)), nullptr);
}

TEST(ActivityLabelsTest, AddtoNeedsAnActivityNodeAndANavigationSelection)
{
    TreeModel tree("Activity Relations");
    TreeModel nav("Measurement");
    TActivityRelations relations;
    relations.loesche_ActivityRelation_Liste();
    relations.addActivity(tree, "[1] Mixing (a-b)", 1);
    relations.addActivity(tree, "[2] Filling (a-b)", 2);
    const QString point = "[2.1] Sample points (x-y)";

    // Two refusals: first no navigation node is given, then the tree has no activity with that
    // label.
    EXPECT_FALSE(ActivityLabels::addTo(relations, tree, "[1] Mixing (a-b)", nullptr, point, 1, 2, "3100"));
    EXPECT_FALSE(ActivityLabels::addTo(relations, tree, "[9] None", nav.root(), point, 1, 2, "3100"));
    ASSERT_TRUE(ActivityLabels::addTo(relations, tree, "[1] Mixing (a-b)", nav.root(), point, 1, 2, "3100"));
    // Linked twice: one node; moved to activity 2: only there.
    ASSERT_TRUE(ActivityLabels::addTo(relations, tree, "[1] Mixing (a-b)", nav.root(), point, 1, 2, "3100"));
    EXPECT_EQ(tree.findAll([&](const TreeNode& n) { return n.firstLine() == point; }).size(), 1u);
    ASSERT_TRUE(ActivityLabels::addTo(relations, tree, "[2] Filling (a-b)", nav.root(), point, 1, 2, "3100"));
    const auto nodes = tree.findAll([&](const TreeNode& n) { return n.firstLine() == point; });
    ASSERT_EQ(nodes.size(), 1u);
    EXPECT_EQ(nodes.front()->parentNode()->firstLine(), "[2] Filling (a-b)");

    // Takes the two numbers of the label and its caption: 2 and 1 find [2.1], while 2 and 2 match
    // nothing and give null.
    TreeNode* first = ActivityLabels::selectItem(tree, 2, 1, "Sample points");
    EXPECT_EQ(first, nodes.front());
    EXPECT_EQ(ActivityLabels::selectItem(tree, 2, 2, "Sample points"), nullptr);
    // This list is not local to the test, so its entries would otherwise still be there for the
    // next one.
    ActivityRelation_Liste.clear();
}

TEST(ActivityLabelsTest, ChoosersListTheActivitiesWithTheirIds)
{
    TActivityList list;
    QStringList selector;
    QComboBox a, b;
    // Without activities the chooser is hidden, but the selector still gets its leading entry -1.
    ActivityLabels::fillActivityCombos(list, selector, {&a, &b});
    EXPECT_TRUE(a.isHidden());
    EXPECT_EQ(selector, QStringList{"-1"});

    for (int aid : {7, 9}) {
        auto act = std::make_unique<TActivityData>();
        act->mST_5005_AID = aid;
        act->mActivityconnection = QStringLiteral("[%1] Activity").arg(aid);
        list.push_back(std::move(act));
    }
    ActivityLabels::fillActivityCombos(list, selector, {&a, &b});
    EXPECT_FALSE(a.isHidden());
    // Each entry is the label, an equals sign and the id. The single -1 shows that the selector is
    // built afresh on each call, as the first call had already put one in.
    EXPECT_EQ(selector, QStringList({"-1", "[7] Activity=7", "[9] Activity=9"}));
    // The boxes have no entry for the leading -1, so their positions are one less than in the
    // selector: activity 9 is at 1 here and at 2 there. Nothing is chosen after filling.
    ASSERT_EQ(b.count(), 2);
    EXPECT_EQ(b.itemData(1).toInt(), 9);
    EXPECT_EQ(b.currentIndex(), -1);
}
