/*
 * Builds small trees in memory and checks how TreeModel keeps its nodes: one flat list in creation
 * order, with parent and child links on top. Around that list the tests cover searches, an index
 * of leading keys such as "[2.1]", the selection, formats and tagged texts. Much of it concerns
 * removal, since removed nodes must vanish from the list, the index and the selection, and guarded
 * pointers to them must turn null even when new nodes take over their storage.
 */
#include "core/TreeModel.h"

#include <gtest/gtest.h>

#include <QSignalSpy>

using kelpo::TreeModel;
using kelpo::TreeNode;
using kelpo::TreeNodePointer;
using kelpo::TreeNodeFormat;

namespace {

QStringList firstLines(const TreeModel& m)
{
    QStringList out;
    for (int i = 0; i < m.count(); ++i)
        out << m.node(i)->firstLine();
    return out;
}

// root
//   a
//     a1
//     a2
//   b
//     b1
struct SmallTree {
    // The members are initialised in the order they are declared, so the model has to come first
    // and a parent before its children. b1 is created before a2 on purpose of the checks: the list
    // order then differs from a walk through the branches.
    TreeModel m{QStringLiteral("root")};
    TreeNode* a = m.addChild(m.root(), "a");
    TreeNode* b = m.addChild(m.root(), "b");
    TreeNode* a1 = m.addChild(a, "a1");
    TreeNode* b1 = m.addChild(b, "b1");
    TreeNode* a2 = m.addChild(a, "a2");
};

} // namespace

TEST(TreeModel, NodesFormOneListInCreationOrderWithTheRootFirst)
{
    SmallTree t;
    EXPECT_EQ(firstLines(t.m), QStringList({"root", "a", "b", "a1", "b1", "a2"}));
    EXPECT_EQ(t.a->children(), std::vector<TreeNode*>({t.a1, t.a2}));
    EXPECT_EQ(t.a2->parentNode(), t.a);
    EXPECT_EQ(t.a2->level(), 2);
    EXPECT_EQ(t.a2->absoluteIndex(), 5);
    EXPECT_EQ(t.m.root()->level(), 0);
    // Six nodes have the indexes 0 to 5; an index past the end gives null.
    EXPECT_EQ(t.m.node(6), nullptr);
}

TEST(TreeModel, RemovingANodeFreesItsBranchAndKeepsTheOrderOfTheRest)
{
    SmallTree t;
    TreeNodePointer a1 = t.a1, a2 = t.a2;
    // These settings differ from those of a bare node, so that leftovers would show when the
    // storage is used again below.
    t.a1->setTag(5);
    t.a1->setHidden(true);
    t.a2->setExpanded(false);
    t.a2->setData(7);
    t.m.select(t.a2);
    // Created after the select above, so the one signal counted below comes from the removal.
    QSignalSpy selection(&t.m, &TreeModel::selectionChanged);

    t.m.remove(t.a);
    EXPECT_EQ(firstLines(t.m), QStringList({"root", "b", "b1"}));
    EXPECT_TRUE(a1.isNull());
    EXPECT_TRUE(a2.isNull());
    EXPECT_TRUE(t.m.selected().empty());
    EXPECT_EQ(selection.count(), 1);
    EXPECT_EQ(t.m.root()->children(), std::vector<TreeNode*>({t.b}));

    // The root stays: removing it empties the tree below it.
    t.m.remove(t.m.root());
    EXPECT_EQ(firstLines(t.m), QStringList({"root"}));

    // New nodes take the storage of removed ones: a pointer held to a
    // removed node stays null, the new nodes start bare, and a raw pointer
    // to a removed node is no node of the tree.
    TreeNode* b1 = t.b1;
    // Five nodes were removed by now, so eight new ones are more than enough to take up their
    // storage.
    for (int i = 0; i < 8; ++i)
        t.m.addChild(t.m.root(), QStringLiteral("new %1").arg(i));
    EXPECT_TRUE(a1.isNull());
    EXPECT_TRUE(a2.isNull());
    // The old address may belong to a new node by now, so contains may well be true. It is asked
    // first, and b1 is read only if the tree knows the address.
    EXPECT_FALSE(t.m.contains(b1) && b1->firstLine() == "b1");
    // Starts behind the root, so node 1 is "new 0".
    for (int i = 1; i < t.m.count(); ++i) {
        const TreeNode* n = t.m.node(i);
        EXPECT_EQ(n->lines(), QStringList{QStringLiteral("new %1").arg(i - 1)});
        EXPECT_TRUE(n->children().empty());
        EXPECT_EQ(n->tag(), 0);
        EXPECT_FALSE(n->isHidden());
        EXPECT_TRUE(n->isExpanded());
        EXPECT_FALSE(n->data().isValid());
    }
}

TEST(TreeModel, APointerToANodeOfAModelGoneIsNull)
{
    // Declared outside the block so that it outlives the model.
    TreeNodePointer held;
    {
        TreeModel m("root");
        held = m.addChild(m.root(), "a");
        EXPECT_EQ(held->firstLine(), "a");
    }
    EXPECT_TRUE(held.isNull());
}

TEST(TreeModel, ASenderNamesItsNodeWhileItLivesAndThenTheOneFoundAgain)
{
    SmallTree t;
    int searches = 0;
    // The counter shows when the sender falls back on its search: not while its node lives, and
    // once after the node was replaced.
    kelpo::TreeNodeSender sender(t.a1, [&]() -> TreeNode* {
        ++searches;
        return t.m.findByText("a1");
    });
    EXPECT_EQ(kelpo::TreeNodeSender::nodeOf(&sender), t.a1);
    EXPECT_EQ(searches, 0);
    // Drawn anew: a new node shows the same thing.
    t.m.removeChildren(t.a);
    TreeNode* again = t.m.addChild(t.a, "a1");
    EXPECT_EQ(kelpo::TreeNodeSender::nodeOf(&sender), again);
    EXPECT_EQ(searches, 1);
    t.m.removeChildren(t.a);
    EXPECT_EQ(sender.node(), nullptr) << "shown no more";
    // Without a search function a sender has nothing to fall back on and gives null once its node
    // is gone.
    kelpo::TreeNodeSender plain(t.b1);
    t.m.remove(t.b1);
    EXPECT_EQ(plain.node(), nullptr);
    // nodeOf takes a plain QObject, so an object that is no TreeNodeSender must give null.
    QObject other;
    EXPECT_EQ(kelpo::TreeNodeSender::nodeOf(&other), nullptr);
}

TEST(TreeModel, FindsBySearchingTheListFromTheFront)
{
    SmallTree t;
    // A second "a1" at the end of the list: findByText stops at the first, findLast gives this
    // one.
    TreeNode* again = t.m.addChild(t.b, "a1");
    t.a2->setTag(80054);
    t.b1->setLines({"b1", "second line"});

    EXPECT_EQ(t.m.findByText("a1"), t.a1);
    EXPECT_EQ(t.m.findLast([](const TreeNode& n) { return n.firstLine() == "a1"; }), again);
    EXPECT_EQ(t.m.findByText("second line"), nullptr);   // the first line only
    EXPECT_EQ(t.m.findByText("b1"), t.b1);
    EXPECT_EQ(t.m.findByTag(80054), t.a2);
    EXPECT_EQ(t.m.findByText("none"), nullptr);
    // The four are a, a1, a2 and the second a1.
    EXPECT_EQ(t.m.findAll([](const TreeNode& n) { return n.firstLine().startsWith('a'); }).size(), 4u);
}

TEST(TreeModel, TheKeyIndexFollowsAddsRemovesAndTextChangesInListOrder)
{
    TreeModel m{QStringLiteral("[1] root")};
    TreeNode* x = m.addChild(m.root(), "[2] x");
    TreeNode* y = m.addChild(x, "[1] y");
    TreeNode* z = m.addChild(m.root(), "[2.1] z");
    TreeNode* plain = m.addChild(m.root(), "no key [3]");
    using Nodes = std::vector<TreeNode*>;

    EXPECT_EQ(TreeModel::keyOf("[12.3] a"), QStringLiteral("12.3"));
    // Without the closing bracket there is no key.
    EXPECT_TRUE(TreeModel::keyOf("[12 open").isEmpty());
    EXPECT_EQ(m.nodesWithKey(u"1"), (Nodes{m.root(), y}));
    EXPECT_EQ(m.nodesWithKey(u"2.1"), (Nodes{z}));
    EXPECT_TRUE(m.nodesWithKey(u"3").empty()) << "only a leading key counts";

    // A node that takes a key later goes to its place in the list, not to the end.
    plain->setText("[2] plain");
    TreeNode* late = m.addChild(z, "[2] late");
    z->setText("[2] z");
    // The order is that of the list, not that in which the keys were taken: z got its key last but
    // stands second. late is a child of z, yet comes after plain because it was created later.
    EXPECT_EQ(m.nodesWithKey(u"2"), (Nodes{x, z, plain, late}));
    EXPECT_TRUE(m.nodesWithKey(u"2.1").empty());
    plain->setLines({"[2] plain", "second line"});   // same key: stays
    EXPECT_EQ(m.nodesWithKey(u"2").size(), 4u);

    // Removing a branch takes its nodes out of the index; new nodes come after the rest.
    m.remove(x);
    // y was a child of x and left the index with it.
    EXPECT_EQ(m.nodesWithKey(u"1"), (Nodes{m.root()}));
    EXPECT_EQ(m.nodesWithKey(u"2"), (Nodes{z, plain, late}));
    m.remove(z);
    TreeNode* again = m.addChild(m.root(), "[2] again");
    // late went together with its parent z, so plain is the one that remains from before.
    EXPECT_EQ(m.nodesWithKey(u"2"), (Nodes{plain, again}));
    m.removeChildren(m.root());
    EXPECT_TRUE(m.nodesWithKey(u"2").empty());
}

TEST(TreeModel, TheKeyIndexTakesNodesAddedAfterASearchAndSurvivesARedraw)
{
    TreeModel m{QStringLiteral("root")};
    TreeNode* a = m.addChild(m.root(), "[1] a");
    // This search comes before the changes that follow, so the index has to catch up with nodes
    // and texts that are newer than it.
    EXPECT_EQ(m.nodesWithKey(u"1"), (std::vector<TreeNode*>{a}));
    TreeNode* b = m.addChild(a, "[1] b");
    TreeNode* c = m.addChild(m.root(), "[2] c");
    c->setText("[1] c");   // changed before any search saw it
    a->setText("[3] a");
    // a gave up the key 1 and c took it, which leaves b and c in list order.
    EXPECT_EQ(m.nodesWithKey(u"1"), (std::vector<TreeNode*>{b, c}));
    EXPECT_EQ(m.nodesWithKey(u"3"), (std::vector<TreeNode*>{a}));
    EXPECT_TRUE(m.nodesWithKey(u"2").empty());

    // A redraw: everything below the root goes, its picture comes anew.
    TreeNodePointer gone = b;
    TreeNode* kept = m.root();
    m.select(c);
    m.removeChildren(m.root());
    EXPECT_TRUE(gone.isNull());
    EXPECT_TRUE(m.selected().empty());
    EXPECT_EQ(m.count(), 1);
    // The root is the same object after the redraw, so pointers to it stay good.
    EXPECT_EQ(m.root(), kept);
    // Asked before new nodes are added, because one of them could get the address of c.
    EXPECT_FALSE(m.contains(c));
    EXPECT_TRUE(m.contains(kept));
    TreeNodeFormat f;
    f.fontBold = true;
    TreeNode* d = m.addChild(m.root(), "[1] d", f);
    EXPECT_EQ(d->format(), f);
    EXPECT_EQ(m.nodesWithKey(u"1"), (std::vector<TreeNode*>{d}));
    EXPECT_TRUE(m.nodesWithKey(u"3").empty());
}

TEST(TreeModel, SelectionReplacesOrAddsAndIsCleared)
{
    SmallTree t;
    t.m.select(t.a1);
    t.m.select(t.b1);
    EXPECT_EQ(t.m.selected(), std::vector<TreeNode*>({t.b1}));
    t.m.select(t.a2, true);
    t.m.select(t.a1, true);
    // The selection keeps the order of selecting, not that of the list, where a1 stands before b1.
    // firstSelected goes by the same order.
    EXPECT_EQ(t.m.selected(), std::vector<TreeNode*>({t.b1, t.a2, t.a1}));
    EXPECT_EQ(t.m.firstSelected(), t.b1);
    EXPECT_TRUE(t.a2->isSelected());

    TreeModel other;
    t.m.select(other.root(), true);   // a node of another tree is no node of this one
    EXPECT_EQ(t.m.selected().size(), 3u);

    t.m.clearSelection();
    EXPECT_TRUE(t.m.selected().empty());
    EXPECT_EQ(t.m.firstSelected(), nullptr);
}

TEST(TreeModel, FormatIsCopiedWholeFromAnotherNode)
{
    SmallTree t;
    kelpo::TreeNodeFormat f;
    f.autoSize = false;
    f.width = 253;
    f.gradient = kelpo::TreeNodeFormat::Gradient::Radial;
    f.gradientStart = QColor(0x29, 0xA5, 0xA2);
    f.fontBold = true;
    f.shadowSize = 1;
    t.m.root()->setFormat(f);
    t.b1->copyFormat(*t.m.root());
    EXPECT_EQ(t.b1->format(), f);
    // a1 keeps its own format, so the copy reached b1 alone.
    EXPECT_FALSE(t.a1->format() == f);
}

TEST(TreeModel, NodeTextsAreTranslatedByTag)
{
    SmallTree t;
    t.m.root()->setTag(80048);
    t.a->setLines({"old", "kept"});
    t.a->setTag(80031);
    // Through this interface a node is named by its index in the list: 0 is the root and 1 is a.
    kelpo::TaggedNodeTree& tagged = t.m;
    ASSERT_EQ(tagged.taggedNodeCount(), 6);
    EXPECT_EQ(tagged.taggedNodeTag(0), 80048);
    EXPECT_EQ(tagged.taggedNodeTag(1), 80031);
    tagged.setTaggedNodeFirstLine(1, "Activities");
    // A translation replaces the first line and leaves the lines below it.
    EXPECT_EQ(t.a->lines(), QStringList({"Activities", "kept"}));
}

TEST(TreeModel, AddingUnderANodeOfAnotherTreeIsRefused)
{
    TreeModel m, other;
    EXPECT_THROW(m.addChild(other.root(), "x"), std::invalid_argument);
    // The refused call leaves no trace: the root is still the one node.
    EXPECT_EQ(m.count(), 1);
}
