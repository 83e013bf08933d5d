/*
 * Builds the navigation tree in stages and finds nodes again by caption, Tag or running number.
 * initTree makes the root and five hidden children, addMeasurementChilds shows them, and the other
 * add methods hang further nodes below, each refusing a parent that already has children. Nodes
 * are created through addNode and removed through removeByCaption, which keep index in step. The
 * number searches rely on first lines of the form "[12] text" and on the tree's index of keys.
 */
#include "entry/TreeMaker.h"

#include "core/TreeModel.h"
#include "controls/TreeView.h"
#include "core/Uebersetzer.h"

#include <map>
#include <stdexcept>

using kelpo::TreeModel;
using kelpo::TreeNode;

const QColor TTreeMaker::kTeal(41, 165, 162);

namespace {

// The root's five children, in this order at positions 1 to 5.
constexpr int kRootChildren[] = {TTreeMaker::kActivities, TTreeMaker::kPremise, TTreeMaker::kMaterials,
                                 TTreeMaker::kSamples, TTreeMaker::kRawData};
// These two positions follow from the order of kRootChildren: activities 1, premise 2, materials
// 3. Reordering that array means changing them too, and nodes added later must come after the
// first six in the node list.
constexpr int kPremisePosition = 2;
constexpr int kMaterialsPosition = 3;

// The closing bracket is left to the caller, because findMaterial accepts any text after it while
// the others require a blank: 12 gives "[12".
QString runningKey(int lfdnr)
{
    return QStringLiteral("[") + QString::number(lfdnr);
}

} // namespace

QString TTreeMaker::caption(int tag)
{
    // Tag 80016 reads entry 16. A Tag below 80000 gives a negative position and is refused like
    // one past the end.
    const qsizetype k = qsizetype(tag) - 80000;
    if (k < 0 || k >= liste_uebersetzungen_80000.size())
        throw std::out_of_range("navigation tree: no text " + std::to_string(tag) + " in the loaded 80000 texts");
    return liste_uebersetzungen_80000[k].text;
}

QString TTreeMaker::pageForTag(int tag)
{
    static const std::map<int, QString> pages{
        {kMeasurement, QStringLiteral("TS_0000")},   {kPremise, QStringLiteral("TS_1000")},
        {kSamples, QStringLiteral("TS_3000")},       {kLocations, QStringLiteral("TS_2000")},
        {80024, QStringLiteral("TS_4500")},          {kWorkers, QStringLiteral("TS_8000")},
        {kRawData, QStringLiteral("TS_11000")},      {kMaterials, QStringLiteral("TS_7000")},
        {kUsedMaterials, QStringLiteral("TS_5300")}, {kActivities, QStringLiteral("TS_5000")},
        {kWorkerTimes, QStringLiteral("TS_5800")},   {kRmm, QStringLiteral("TS_4000")},
        {kSamplePoints, QStringLiteral("TS_3100")},  {kSecondSources, QStringLiteral("TS_5100")},
        {kAnalysis, QStringLiteral("TS_9000")},
    };
    const auto it = pages.find(tag);
    return it == pages.end() ? QString() : it->second;
}

TreeNode* TTreeMaker::addNode(TreeModel& tree, TreeNode* parent, int tag, bool teal)
{
    // Fetched before the node is made: a missing text throws here and leaves no node without
    // caption or Tag.
    const QString text = caption(tag);
    TreeNode* n = tree.addChild(parent, text);
    kelpo::TreeNodeFormat f = tree.root()->format();
    if (teal) {
        f.gradientStart = kTeal;
        f.gradientEnd = kTeal;
    }
    n->setFormat(f);
    n->setTag(tag);
    ++index;
    return n;
}

TreeModel& TTreeMaker::initTree(TreeModel& tree)
{
    TreeNode* root = tree.root();
    if (root->childCount() > 0)
        return tree;
    const QString rootText = caption(kMeasurement);
    root->setTag(kMeasurement);
    kelpo::TreeNodeFormat f = root->format();
    f.autoSize = false;
    f.height = 26;
    f.width = 170;
    // Must precede the addNode calls, which copy the root's format; this is how the children get
    // the fixed 170 x 26 size.
    root->setFormat(f);
    root->setText(rootText);
    for (int tag : kRootChildren)
        addNode(tree, root, tag, false);
    for (TreeNode* c : root->children())
        c->setHidden(true);
    // Set outright, because index belongs to this object and not to the tree, and may still hold a
    // count from a tree handled before.
    index = 5;
    return tree;
}

kelpo::TreeView& TTreeMaker::initTree(kelpo::TreeView& tree)
{
    // Asked before building, since afterwards the root has children in either case.
    const bool built = tree.root()->childCount() == 0;
    initTree(*tree.model());
    if (built)
        tree.setEnabled(false);
    return tree;
}

TreeModel& TTreeMaker::addMeasurementChilds(TreeModel& tree)
{
    for (int i = 1; i <= 5; ++i)
        if (TreeNode* n = tree.node(i))
            n->setHidden(false);
    return tree;
}

TreeModel& TTreeMaker::addPremiseChilds(TreeModel& tree)
{
    TreeNode* premise = tree.node(kPremisePosition);
    if (!premise || premise->childCount() > 0)
        return tree;
    addNode(tree, premise, kLocations, false);
    addNode(tree, premise, kWorkers, false);
    return tree;
}

TreeModel& TTreeMaker::addMaterialChilds(TreeModel& tree)
{
    TreeNode* materials = tree.node(kMaterialsPosition);
    if (!materials || materials->childCount() > 0)
        return tree;
    addNode(tree, materials, kUsedMaterials, true);
    return tree;
}

TreeModel& TTreeMaker::addWorkerChild(TreeModel& tree, TreeNode* shape)
{
    // The contains test comes before childCount, so a pointer to a node that is not in this tree
    // is never followed. The same order holds in the other methods that take a shape.
    if (shape && tree.contains(shape) && shape->childCount() == 0)
        addNode(tree, shape, kWorkerTimes, true);
    return tree;
}

TreeModel& TTreeMaker::addLocationChild(TreeModel& tree, TreeNode* shape)
{
    if (shape && tree.contains(shape) && shape->childCount() == 0)
        addNode(tree, shape, kRmm, true);
    return tree;
}

TreeModel& TTreeMaker::addSecondSource(TreeModel& tree, TreeNode* shape)
{
    if (shape && tree.contains(shape) && shape->childCount() == 0)
        addNode(tree, shape, kSecondSources, false);
    return tree;
}

TreeModel& TTreeMaker::addSample(TreeModel& tree, TreeNode* shape)
{
    if (!shape || !tree.contains(shape) || shape->childCount() > 0)
        return tree;
    // A sample-points node without children passes the test above; this one keeps a second such
    // node from being hung below it.
    if (shape->firstLine() == caption(kSamplePoints))
        return tree;
    addNode(tree, shape, kSamplePoints, true);
    // Calling an empty std::function would throw, so an unset switch is tested first and counts as
    // off.
    if (analysisSwitch && analysisSwitch())
        addNode(tree, shape, kAnalysis, false);
    return tree;
}

bool TTreeMaker::removeByCaption(TreeModel& tree, int tag)
{
    // The match is on the caption, not the Tag, so two areas with the same text in the loaded
    // language could not be told apart here.
    const QString text = caption(tag);
    TreeNode* n = tree.findByText(text);
    if (!n || n == tree.root())
        return false;
    tree.remove(n);
    // Counts one node only, so a node's children have to be removed before the node itself.
    --index;
    return true;
}

TreeModel& TTreeMaker::removeSecondSource(TreeModel& tree)
{
    removeByCaption(tree, kSecondSources);
    return tree;
}

TreeModel& TTreeMaker::removeSamplePoint(TreeModel& tree)
{
    // The analysis node goes with it: a samples node left holding only that
    // node would refuse the sample-points node when samples come back.
    removeByCaption(tree, kSamplePoints);
    removeByCaption(tree, kAnalysis);
    return tree;
}

TreeModel& TTreeMaker::removeRmm(TreeModel& tree)
{
    removeByCaption(tree, kRmm);
    return tree;
}

TreeModel& TTreeMaker::removeUsedMaterial(TreeModel& tree)
{
    removeByCaption(tree, kUsedMaterials);
    return tree;
}

TreeModel& TTreeMaker::removeWorkerExp(TreeModel& tree)
{
    removeByCaption(tree, kWorkerTimes);
    return tree;
}

TreeModel& TTreeMaker::removePremiseChilds(TreeModel& tree)
{
    TreeNode* premise = tree.node(kPremisePosition);
    if (!premise || premise->childCount() == 0)
        return tree;
    // The nodes below locations and workers go first, so that each removal is counted. With all
    // four present index goes from 9 back to 5.
    removeRmm(tree);
    removeWorkerExp(tree);
    removeByCaption(tree, kLocations);
    removeByCaption(tree, kWorkers);
    return tree;
}

TreeNode* TTreeMaker::findHauptmenuNode(const TreeModel& tree, const QString& hauptmenu) const
{
    // Only the wanted text is trimmed; a node whose first line has blanks around it does not
    // match.
    const QString wanted = hauptmenu.trimmed();
    return tree.findLast([&](const TreeNode& n) { return n.firstLine() == wanted; });
}

namespace {

// The last node of that running key whose first line begins with prefix,
// through the tree's index of keys.
TreeNode* lastWithKey(const TreeModel& tree, const QString& key, const QString& prefix,
                      const std::function<bool(const TreeNode&)>& also = {})
{
    const auto& nodes = tree.nodesWithKey(key);
    for (auto it = nodes.rbegin(); it != nodes.rend(); ++it)
        if ((*it)->firstLine().startsWith(prefix) && (!also || also(**it)))
            return *it;
    return nullptr;
}

} // namespace

TreeNode* TTreeMaker::findNode(const TreeModel& tree, int lfdnr, const QString& hauptmenu) const
{
    // The text is compared as a prefix: 12 with "Mat" also finds "[12] Material", and an empty
    // hauptmenu accepts any text after the number.
    return lastWithKey(tree, QString::number(lfdnr), runningKey(lfdnr) + QStringLiteral("] ") + hauptmenu);
}

TreeNode* TTreeMaker::findNodebyTag(const TreeModel& tree, int tag) const
{
    return tree.findLast([&](const TreeNode& n) { return n.tag() == tag; });
}

TreeNode* TTreeMaker::findMaterial(const TreeModel& tree, int lfdnr) const
{
    return lastWithKey(tree, QString::number(lfdnr), runningKey(lfdnr) + QStringLiteral("]"));
}

TreeNode* TTreeMaker::findActivityNode(const TreeModel& tree, int lfdnr) const
{
    // Only direct children of the root count as activities; deeper nodes with the same number are
    // passed over.
    return lastWithKey(tree, QString::number(lfdnr), runningKey(lfdnr) + QStringLiteral("] "),
                       [](const TreeNode& n) { return n.level() == 1; });
}

namespace {

// The number of a key written as QString::number writes it ("12", "-3"; not
// "012" or "+12"); false for any other key.
bool plainNumber(QStringView key, int& number)
{
    // The sign is taken off so that leading zeros are caught in negative numbers too. "-0" needs
    // its own test because its digits alone would pass.
    const QStringView digits = key.startsWith(u'-') ? key.mid(1) : key;
    if (digits.isEmpty() || (digits.size() > 1 && digits.front() == u'0') || key == u"-0")
        return false;
    for (const QChar c : digits)
        if (c < u'0' || c > u'9')
            return false;
    // Digits alone do not make an int: "3000000000" is too large, and toInt reports that through
    // ok.
    bool ok = false;
    number = key.toInt(&ok);
    return ok;
}

} // namespace

std::unordered_map<int, TreeNode*> TTreeMaker::activityNodes(const TreeModel& tree) const
{
    std::unordered_map<int, TreeNode*> out;
    // Level 1 is the root's children, in node-list order: the last one wins.
    for (TreeNode* n : tree.root()->children()) {
        if (n->lines().isEmpty())
            continue;
        const QString& text = n->lines().front();
        const QStringView key = TreeModel::keyOf(text);
        // In "[12] Saw" the key "12" has size 2, so the bracket closes at position 3 and the blank
        // must be at position 4, which is key.size() + 2.
        int lfdnr = 0;
        // The key as findActivityNode writes the number, then "] ".
        if (!plainNumber(key, lfdnr) || text.size() <= key.size() + 2 || text[key.size() + 2] != u' ')
            continue;
        out[lfdnr] = n;
    }
    return out;
}

TreeModel& TTreeMaker::selectedNode(TreeModel& tree, int lfdnrfirstorder, int lfdnr, const QString& hauptmenu)
{
    // First order 3 with lfdnr 12 gives "3.12"; first order 0 gives "12".
    const QString key = lfdnrfirstorder <= 0
                            ? QString::number(lfdnr)
                            : QString::number(lfdnrfirstorder) + QStringLiteral(".") + QString::number(lfdnr);
    const QString prefix = QStringLiteral("[") + key + QStringLiteral("] ") + hauptmenu;
    // Runs before the search, so a number without a match leaves nothing selected.
    tree.clearSelection();
    // A copy: selecting does not touch the index, but the list is the tree's.
    const std::vector<TreeNode*> nodes = tree.nodesWithKey(key);
    for (TreeNode* n : nodes)
        if (n->firstLine().startsWith(prefix))
            tree.select(n, true);
    return tree;
}
