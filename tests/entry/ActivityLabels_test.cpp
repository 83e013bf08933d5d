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
    EXPECT_EQ(ActivityLabels::itemLabelShort(2, 1, "Sample points", "23.05.2026 22:00:00", "24.05.2026 06:30:00"),
              "[2.1] Sample points (23.05 22:00-24.05 06:30)");
    EXPECT_EQ(ActivityLabels::itemLabel(0, 4, "Activities", "a", "b"), "[4] Activities (a-b)");
    EXPECT_EQ(ActivityLabels::groupLabel(3, "Used materials", 2), "[3] Used materials (2)");
    EXPECT_EQ(ActivityLabels::identity("[123.45] x (y)"), "[123.45]");
    EXPECT_NE(ActivityLabels::identity("[123.45] x"), ActivityLabels::identity("[123.456] x"));
    EXPECT_EQ(ActivityLabels::identity("no number"), "no number");
}

TEST(ActivityLabelsTest, ReadingANodeBack)
{
    TreeModel tree("Activity Relations");
    TreeNode* act = tree.addChild(tree.root(), "[4] Mixing (01.02 08:00-01.02 09:00)");
    TreeNode* rmm = tree.addChild(act, "[2.3] Risk management (01.02 08:00-01.02 09:00)");
    TreeNode* odd = tree.addChild(act, "[x.y] Risk management (z)");

    const auto a = ActivityLabels::readNode(*act);
    EXPECT_EQ(a.caption, "Mixing");
    EXPECT_EQ(a.second, 4);
    EXPECT_EQ(a.first, -1);
    EXPECT_TRUE(a.parentNumber.isEmpty());
    const auto r = ActivityLabels::readNode(*rmm);
    EXPECT_EQ(r.caption, "Risk management");
    EXPECT_EQ(r.first, 2);
    EXPECT_EQ(r.second, 3);
    EXPECT_EQ(r.parentNumber, "4");
    const auto o = ActivityLabels::readNode(*odd);
    EXPECT_EQ(o.first, -1);
    EXPECT_EQ(o.second, -1);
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

    TreeNode* first = ActivityLabels::selectItem(tree, 2, 1, "Sample points");
    EXPECT_EQ(first, nodes.front());
    EXPECT_EQ(ActivityLabels::selectItem(tree, 2, 2, "Sample points"), nullptr);
    ActivityRelation_Liste.clear();
}

TEST(ActivityLabelsTest, ChoosersListTheActivitiesWithTheirIds)
{
    TActivityList list;
    QStringList selector;
    QComboBox a, b;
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
    EXPECT_EQ(selector, QStringList({"-1", "[7] Activity=7", "[9] Activity=9"}));
    ASSERT_EQ(b.count(), 2);
    EXPECT_EQ(b.itemData(1).toInt(), 9);
    EXPECT_EQ(b.currentIndex(), -1);
}
