// The navigation tree builder on the tree model alone: the fixed part, the
// branches that come and go with a series, the analysis switch, the
// searches and the page of each node.
#include "core/TreeModel.h"
#include "core/Uebersetzer.h"
#include "entry/TreeMaker.h"

#include <gtest/gtest.h>
#include <stdexcept>

using kelpo::TreeModel;
using kelpo::TreeNode;

namespace {

// Entry k of the 80000 texts is "T<k>", up to entry `last`.
void loadTexts(int last)
{
    // The list is a global, so it is emptied first: loadTexts(60) after the 200 of SetUp leaves
    // entries 0 to 60, not a mixture of both runs.
    liste_uebersetzungen_80000.clear();
    for (int k = 0; k <= last; ++k) {
        TListeUebersetzungen e;
        e.index = k;
        e.text = QStringLiteral("T%1").arg(k);
        liste_uebersetzungen_80000.push_back(e);
    }
}

QStringList childTexts(const TreeNode* n)
{
    // Takes the direct children in their order and no grandchildren, so one comparison checks both
    // which nodes exist and how they are sorted.
    QStringList out;
    for (const TreeNode* c : n->children())
        out << c->firstLine();
    return out;
}

class TreeMakerTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        loadTexts(200);
        // The switch reads the fixture's flag at the moment it is called, so a test can flip
        // `analysis` between two calls on the same maker.
        maker.analysisSwitch = [this] { return analysis; };
    }
    void TearDown() override { liste_uebersetzungen_80000.clear(); }

    // These two numbers hold for the tree as initTree leaves it: node 2 is "T16" and node 4 is
    // "T22". They mean nothing before initTree has run.
    TreeNode* premise() { return tree.node(2); }
    TreeNode* samples() { return tree.node(4); }

    TreeModel tree;
    TTreeMaker maker;
    bool analysis = false;
};

TEST_F(TreeMakerTest, InitTreeBuildsTheHiddenFixedPartOnce)
{
    maker.initTree(tree);
    const TreeNode* root = tree.root();
    // A node's tag is 80000 plus the number of its text, so tag 80002 goes with "T2" and tag 80031
    // with "T31".
    EXPECT_EQ(root->tag(), 80002);
    EXPECT_EQ(root->firstLine(), "T2");
    EXPECT_EQ(root->format().width, 170);
    EXPECT_EQ(root->format().height, 26);
    EXPECT_EQ(childTexts(root), (QStringList{"T31", "T16", "T29", "T22", "T26"}));
    for (int i = 1; i <= 5; ++i) {
        EXPECT_TRUE(tree.node(i)->isHidden()) << i;
        EXPECT_EQ(tree.node(i)->format().width, 170) << "the root's format";
    }
    EXPECT_EQ(tree.node(1)->tag(), 80031);
    EXPECT_EQ(tree.node(5)->tag(), 80026);
    // The root has number 0 and the five fixed nodes follow, so the index stands at 5 while the
    // tree counts 6 nodes.
    EXPECT_EQ(maker.index, 5);

    // A second run over a built tree changes nothing, not even the index.
    maker.index = 42;
    // The odd value 42 shows whether the second run touches the index at all; a run that merely
    // recomputed it would put back 5 and go unnoticed otherwise.
    maker.initTree(tree);
    EXPECT_EQ(tree.count(), 6);
    EXPECT_EQ(maker.index, 42);

    maker.addMeasurementChilds(tree);
    for (int i = 1; i <= 5; ++i)
        EXPECT_FALSE(tree.node(i)->isHidden()) << i;
}

TEST_F(TreeMakerTest, PremiseBranchComesOnceAndGoesWhole)
{
    maker.initTree(tree);
    // Removing an absent branch must not lower the index, or later numbers would no longer fit the
    // nodes in the tree.
    maker.removePremiseChilds(tree);   // nothing there yet
    EXPECT_EQ(tree.count(), 6);
    EXPECT_EQ(maker.index, 5);

    maker.addPremiseChilds(tree);
    // The second call finds the branch in place: two nodes are added in total, so the index goes
    // from 5 to 7 and not to 9.
    maker.addPremiseChilds(tree);
    EXPECT_EQ(childTexts(premise()), (QStringList{"T23", "T25"}));
    EXPECT_EQ(maker.index, 7);

    TreeNode* locations = premise()->child(0);
    TreeNode* workers = premise()->child(1);
    maker.addLocationChild(tree, locations);
    maker.addLocationChild(tree, locations);
    maker.addWorkerChild(tree, workers);
    EXPECT_EQ(childTexts(locations), QStringList{"T42"});
    EXPECT_EQ(childTexts(workers), QStringList{"T41"});
    EXPECT_EQ(locations->child(0)->format().gradientStart, TTreeMaker::kTeal);
    EXPECT_EQ(locations->child(0)->format().gradientEnd, TTreeMaker::kTeal);
    EXPECT_NE(locations->format().gradientStart, TTreeMaker::kTeal);
    // Five fixed nodes, two premise children and one node below each of them make 9; the repeated
    // location call adds nothing.
    EXPECT_EQ(maker.index, 9);

    // The two grandchildren go with their parents and must be counted as well: the index falls by
    // four, from 9 to 5, not by two.
    maker.removePremiseChilds(tree);
    EXPECT_EQ(premise()->childCount(), 0);
    EXPECT_EQ(tree.count(), 6);
    EXPECT_EQ(maker.index, 5);
}

TEST_F(TreeMakerTest, SampleBranchFollowsTheAnalysisSwitch)
{
    maker.initTree(tree);
    maker.addSample(tree, samples());
    EXPECT_EQ(childTexts(samples()), QStringList{"T54"});
    EXPECT_EQ(maker.index, 6);

    // The sample-points node is no parent of its own kind.
    maker.addSample(tree, samples()->child(0));
    // A call with the wrong parent is ignored without an error: "T54" stays a leaf and gets no
    // second "T54" below it.
    EXPECT_EQ(samples()->child(0)->childCount(), 0);

    maker.removeSamplePoint(tree);
    EXPECT_EQ(samples()->childCount(), 0);
    EXPECT_EQ(maker.index, 5);

    analysis = true;
    maker.addSample(tree, samples());
    EXPECT_EQ(childTexts(samples()), (QStringList{"T54", "T116"}));
    EXPECT_EQ(samples()->child(1)->tag(), 80116);
    EXPECT_EQ(maker.index, 7);

    // Both go together, so samples that come back get their node again.
    maker.removeSamplePoint(tree);
    EXPECT_EQ(samples()->childCount(), 0);
    EXPECT_EQ(maker.index, 5);
    analysis = false;
    maker.addSample(tree, samples());
    EXPECT_EQ(childTexts(samples()), QStringList{"T54"});
}

TEST_F(TreeMakerTest, OtherBranchesAndRemovals)
{
    maker.initTree(tree);
    maker.addMaterialChilds(tree);
    maker.addMaterialChilds(tree);
    EXPECT_EQ(childTexts(tree.node(3)), QStringList{"T30"});
    maker.addSecondSource(tree, tree.node(1));
    EXPECT_EQ(childTexts(tree.node(1)), QStringList{"T57"});
    // Two single nodes on top of the index 5, since the second addMaterialChilds finds "T30"
    // already there.
    EXPECT_EQ(maker.index, 7);

    // The removals take just the tree and find their node themselves. The index falls from 7 to 5
    // with the first two calls, and the ones that find nothing leave it there.
    maker.removeUsedMaterial(tree);
    maker.removeSecondSource(tree);
    maker.removeSecondSource(tree);   // none left: unchanged
    maker.removeRmm(tree);
    maker.removeWorkerExp(tree);
    EXPECT_EQ(tree.count(), 6);
    EXPECT_EQ(maker.index, 5);
}

TEST_F(TreeMakerTest, TextsEndingTooEarlyStopTheBuildWithNodesMadeSoFar)
{
    // Entries 0 to 60 are enough for the fixed part and for "T54", but not for "T116", which the
    // analysis switch asks for. The build throws there and "T54" is not taken back.
    loadTexts(60);
    analysis = true;
    maker.initTree(tree);
    EXPECT_THROW(maker.addSample(tree, samples()), std::out_of_range);
    EXPECT_EQ(childTexts(samples()), QStringList{"T54"});

    TreeModel other;
    TTreeMaker fresh;
    // Entries 0 to 20 hold "T2" and "T16" but not "T31", "T29", "T22" or "T26", so no fixed child
    // is made and the root stays alone.
    loadTexts(20);
    EXPECT_THROW(fresh.initTree(other), std::out_of_range);
    EXPECT_EQ(other.count(), 1) << "the root's text fails first";
}

TEST_F(TreeMakerTest, SearchesMatchTheRunningNumberKey)
{
    // The model has its root without initTree, so the captions are free here. The key "[1]" occurs
    // at level 1 and again at level 3 to tell the searches apart.
    TreeNode* root = tree.root();
    TreeNode* a1 = tree.addChild(root, QStringLiteral("[1] Welding (08:00-09:00)"));
    TreeNode* a10 = tree.addChild(root, QStringLiteral("[10] Grinding"));
    TreeNode* p13 = tree.addChild(a1, QStringLiteral("[1.3] Point (08:00)"));
    TreeNode* p3 = tree.addChild(a10, QStringLiteral("[3] Point"));
    TreeNode* p23 = tree.addChild(a10, QStringLiteral("[2.3] Point"));
    TreeNode* deepOne = tree.addChild(p13, QStringLiteral("[1] Welding deeper"));
    p13->setTag(3100);
    p23->setTag(3100);

    EXPECT_EQ(maker.findMaterial(tree, 1), deepOne) << "the last match; [10] does not count";
    EXPECT_EQ(maker.findMaterial(tree, 10), a10);
    EXPECT_EQ(maker.findNode(tree, 1, QString()), deepOne);
    // The extra text narrows the match: "Welding (" fits a1 but not "Welding deeper", which wins
    // when the text is empty.
    EXPECT_EQ(maker.findNode(tree, 1, QStringLiteral("Welding (")), a1);
    EXPECT_EQ(maker.findNode(tree, 1, QStringLiteral("welding")), nullptr) << "case counts";
    EXPECT_EQ(maker.findActivityNode(tree, 1), a1) << "level 1 only";
    // "[3] Point" exists, but it lies below a10 at level 2 and so is no activity.
    EXPECT_EQ(maker.findActivityNode(tree, 3), nullptr);
    EXPECT_EQ(maker.findNodebyTag(tree, 3100), p23);
    EXPECT_EQ(maker.findNodebyTag(tree, 4000), nullptr);
    EXPECT_EQ(maker.findHauptmenuNode(tree, QStringLiteral("  [3] Point ")), p3);
    EXPECT_EQ(maker.findHauptmenuNode(tree, QStringLiteral("[3]")), nullptr) << "whole caption";

    // With 0 as the first number the key is "[3]"; with 2 it is "[2.3]". A call replaces the
    // earlier selection, so a search without a match leaves nothing selected.
    maker.selectedNode(tree, 0, 3, QStringLiteral("Point"));
    EXPECT_EQ(tree.selected(), (std::vector<TreeNode*>{p3}));
    maker.selectedNode(tree, 2, 3, QStringLiteral("Point"));
    EXPECT_EQ(tree.selected(), (std::vector<TreeNode*>{p23}));
    maker.selectedNode(tree, 0, 1, QString());
    EXPECT_EQ(tree.selected(), (std::vector<TreeNode*>{a1, deepOne}));
    maker.selectedNode(tree, 0, 7, QString());
    EXPECT_TRUE(tree.selected().empty());
}

TEST_F(TreeMakerTest, AllActivityNodesAtOnceAreTheOnesFoundOneByOne)
{
    TreeNode* root = tree.root();
    // The captions try the spelling of the key: a leading zero, a plus sign, a missing blank after
    // the bracket or a dotted number makes no activity. Of the two "[3]" captions the later one
    // counts.
    for (const char* text : {"[1] Welding", "[01] Leading zero", "[2]No blank", "[3] Sawing", "[+4] Sign",
                             "[3] Sawing again", "no key", "[5.1] Point", "[-6] Minus", "[7]", "[0] Zero", "[-0] Minus zero", "[99999999999] Long"})
        tree.addChild(root, QString::fromLatin1(text));
    // This key is well formed but lies at level 2, so neither way of searching may return it for
    // 8.
    tree.addChild(tree.node(1), QStringLiteral("[8] Below an activity"));
    const auto all = maker.activityNodes(tree);
    int found = 0;
    for (int lfdnr = -10; lfdnr <= 10; ++lfdnr) {
        TreeNode* one = maker.findActivityNode(tree, lfdnr);
        // A number missing from the map is compared as nullptr, so the two ways must agree on the
        // misses as well as on the hits.
        const auto at = all.find(lfdnr);
        EXPECT_EQ(at == all.end() ? nullptr : at->second, one) << lfdnr;
        found += one != nullptr;
    }
    EXPECT_EQ(found, 4);   // 1, 3 (the last), -6 and 0
    // The loop covers -10 to 10 only. The size shows that the map holds nothing outside that range
    // either, such as an entry made from the overlong 99999999999.
    EXPECT_EQ(all.size(), 4u);
}

TEST(TreeMakerPages, EveryNodeOpensItsPage)
{
    // The page name cannot be worked out from the tag (80016 opens TS_1000, 80057 opens TS_5100),
    // so the pairs are written out. A tag without a page gives an empty string.
    const std::pair<int, const char*> cases[] = {
        {80002, "TS_0000"}, {80016, "TS_1000"}, {80022, "TS_3000"}, {80023, "TS_2000"},  {80024, "TS_4500"},
        {80025, "TS_8000"}, {80026, "TS_11000"}, {80029, "TS_7000"}, {80030, "TS_5300"}, {80031, "TS_5000"},
        {80041, "TS_5800"}, {80042, "TS_4000"}, {80054, "TS_3100"}, {80057, "TS_5100"},  {80116, "TS_9000"},
        {80048, ""},        {0, ""},
    };
    for (const auto& [tag, page] : cases)
        EXPECT_EQ(TTreeMaker::pageForTag(tag), QString::fromLatin1(page)) << tag;
}

} // namespace
