/*
 * Builds, changes and searches a tree whose nodes lie in storage blocks and also in one flat list
 * that starts with the root. A new node comes from take and enters the list and its parent's
 * children; removal marks nodes, filters them out of the selection, the key index and the list,
 * and returns their storage to take. Serials rise along the list, so a held pointer recognises
 * reused storage and the key index keeps list order. That index covers the first keyed_ nodes, and
 * text changes and removals have to keep it and that count in step.
 */
#include "core/TreeModel.h"

#include <algorithm>
#include <cstdint>

namespace kelpo {

// ---- TreeNode ----

TreeNode* TreeNode::child(int i) const
{
    return i >= 0 && i < childCount() ? children_[size_t(i)] : nullptr;
}

int TreeNode::level() const
{
    int l = 0;
    for (const TreeNode* p = parent_; p; p = p->parent_)
        ++l;
    return l;
}

int TreeNode::absoluteIndex() const
{
    return model_->indexOf(this);
}

void TreeNode::setLines(const QStringList& lines)
{
    if (lines_ == lines)
        return;
    // A node past keyed_ needs no work here: indexNew files it under whatever text it has by then.
    // For an indexed one, "[3.2] Soil" to "[3.2] Clay" keeps the entry, while "[3.3] Soil" moves
    // it. The old entry must go before lines_ changes, since unindexNode finds it by the current
    // first line.
    const bool rekey = model_->isIndexed(this) &&
                       TreeModel::keyOf(firstLine()) != TreeModel::keyOf(lines.isEmpty() ? QString() : lines.first());
    if (rekey)
        model_->unindexNode(this);
    lines_ = lines;
    if (rekey)
        model_->indexNode(this);
    model_->nodeChanged();
}

void TreeNode::setFirstLine(const QString& text)
{
    QStringList l = lines_;
    if (l.isEmpty())
        l << text;
    else
        l[0] = text;
    setLines(l);
}

void TreeNode::setFormat(const TreeNodeFormat& f)
{
    if (format_ == f)
        return;
    format_ = f;
    model_->nodeChanged();
}

void TreeNode::setHidden(bool hidden)
{
    if (hidden_ == hidden)
        return;
    hidden_ = hidden;
    model_->nodeChanged();
}

void TreeNode::setExpanded(bool expanded)
{
    if (expanded_ == expanded)
        return;
    expanded_ = expanded;
    model_->nodeChanged();
}

bool TreeNode::isSelected() const
{
    const auto& s = model_->selected_;
    return std::find(s.begin(), s.end(), this) != s.end();
}

// ---- TreeNodePointer, TreeNodeSender ----

TreeNodePointer& TreeNodePointer::operator=(TreeNode* n)
{
    node_ = n;
    model_ = n ? n->model_ : nullptr;
    serial_ = n ? n->serial_ : 0;
    return *this;
}

TreeNode* TreeNodePointer::data() const
{
    // The model keeps its nodes' storage as long as it lives.
    if (!node_ || model_.isNull())
        return nullptr;
    // Removal clears live_, and take gives reused storage a new serial, so a pointer to the old
    // node stays null even when the same address holds a live node again.
    return node_->live_ && node_->serial_ == serial_ ? node_ : nullptr;
}

TreeNode* TreeNodeSender::node() const
{
    if (TreeNode* n = node_)
        return n;
    if (!findAgain_)
        return nullptr;
    // Kept in node_, so that later calls return it without another search; after a null answer the
    // next call asks again.
    node_ = findAgain_();
    return node_;
}

TreeNode* TreeNodeSender::nodeOf(const QObject* sender)
{
    const auto* s = qobject_cast<const TreeNodeSender*>(sender);
    return s ? s->node() : nullptr;
}

// ---- TreeModel ----

TreeModel::TreeModel(const QString& rootText, QObject* parent) : QObject(parent)
{
    TreeNode* root = take(nullptr);
    root->lines_ = QStringList{rootText};
    nodes_.push_back(root);
}

TreeModel::~TreeModel()
{
    // Every node ends before its storage goes: a pointer asked now finds none.
    selected_.clear();
    byKey_.clear();
    keyed_ = 0;
    for (TreeNode* n : nodes_)
        n->live_ = false;
    nodes_.clear();
}

TreeNode* TreeModel::take(TreeNode* parent)
{
    TreeNode* n = nullptr;
    if (!ended_.empty()) {
        n = ended_.back();
        ended_.pop_back();
    } else {
        // usedInLast_ starts at kBlock, so the first node already opens a block; the 257th node
        // taken from fresh storage opens the second.
        if (usedInLast_ == kBlock) {
            blocks_.emplace_back(new TreeNode[kBlock]);
            usedInLast_ = 0;
        }
        n = &blocks_.back()[usedInLast_++];
    }
    n->model_ = this;
    n->parent_ = parent;
    n->serial_ = nextSerial_++;
    n->live_ = true;
    n->going_ = false;
    return n;
}

bool TreeModel::isStorage(const TreeNode* n) const
{
    // Compares addresses without reading n, so contains can ask this first and read live_ only
    // when n points into a block. Integers are used because C++ leaves the order of pointers into
    // different arrays unspecified.
    const auto at = reinterpret_cast<std::uintptr_t>(n);
    for (const auto& b : blocks_) {
        const auto first = reinterpret_cast<std::uintptr_t>(b.get());
        if (at >= first && at < first + kBlock * sizeof(TreeNode))
            return true;
    }
    return false;
}

bool TreeModel::contains(const TreeNode* n) const
{
    return n && isStorage(n) && n->live_ && n->model_ == this;
}

TreeNode* TreeModel::node(int i) const
{
    return i >= 0 && i < count() ? nodes_[size_t(i)] : nullptr;
}

int TreeModel::indexOf(const TreeNode* n) const
{
    for (size_t i = 0; i < nodes_.size(); ++i)
        if (nodes_[i] == n)
            return int(i);
    return -1;
}

TreeNode* TreeModel::addChild(TreeNode* parent, const QString& text)
{
    return addChild(parent, text, TreeNodeFormat());
}

TreeNode* TreeModel::addChild(TreeNode* parent, const QString& text, const TreeNodeFormat& format)
{
    if (!contains(parent))
        throw std::invalid_argument("TreeModel::addChild: the parent is no node of this tree");
    TreeNode* n = take(parent);
    // Reused storage had its lines cleared in removeBelow, so this gives exactly one line; its old
    // format was left there and is replaced here.
    n->lines_.append(text);
    n->format_ = format;
    nodes_.push_back(n);
    parent->children_.push_back(n);
    nodeChanged();
    return n;
}

void TreeModel::collect(TreeNode* n, std::vector<TreeNode*>& out) const
{
    out.push_back(n);
    for (TreeNode* c : n->children_)
        collect(c, out);
}

void TreeModel::removeChildren(TreeNode* n)
{
    if (!contains(n))
        return;
    removeBelow(n, n == root());
}

void TreeModel::removeBelow(TreeNode* n, bool everyNode)
{
    if (n->children_.empty())
        return;
    std::vector<TreeNode*> gone;
    if (everyNode) {
        gone.assign(nodes_.begin() + 1, nodes_.end());
    } else {
        for (TreeNode* c : n->children_)
            collect(c, gone);
    }
    for (TreeNode* g : gone)
        g->going_ = true;
    n->children_.clear();

    const size_t selectedBefore = selected_.size();
    std::erase_if(selected_, [](TreeNode* s) { return s->going_; });
    // Most of the tree going (a redraw): the key index is made anew.
    const bool most = gone.size() * 2 > nodes_.size();
    // With 10 nodes, 6 going gives 12 > 10 and drops the index; 5 going gives 10 > 10, false, and
    // entries are taken out one by one. With keyed_ at 0 the pass below counts no node as indexed,
    // so the next search files them all.
    if (most) {
        byKey_.clear();
        keyed_ = 0;
    }
    // One pass that closes the gaps, the kept nodes in their order.
    size_t keyedKept = 0;
    auto kept = nodes_.begin();
    for (auto it = nodes_.begin(); it != nodes_.end(); ++it) {
        // The position before the gaps close decides. With keyed_ 5 and the nodes at 2 and 6
        // going, one indexed node is lost and keyed_ becomes 4.
        const bool indexed = size_t(it - nodes_.begin()) < keyed_;
        if ((*it)->going_) {
            if (!most && indexed)
                unindexNode(*it);
        } else {
            if (indexed)
                ++keyedKept;
            *kept++ = *it;
        }
    }
    nodes_.erase(kept, nodes_.end());
    keyed_ = keyedKept;
    // Ended, their storage kept for the next nodes: taken again first-ended
    // first, so that a tree drawn anew lies where the one before lay.
    ended_.reserve(ended_.size() + gone.size());
    for (auto it = gone.rbegin(); it != gone.rend(); ++it) {
        TreeNode* g = *it;
        g->live_ = false;
        g->going_ = false;
        // Cleared only now, as unindexNode above still needed the first line. The fields not reset
        // here are set by take or addChild.
        g->lines_.clear();
        g->children_.clear();
        g->data_ = QVariant();
        g->tag_ = 0;
        g->hidden_ = false;
        g->expanded_ = true;
        ended_.push_back(g);
    }
    nodeChanged();
    if (selected_.size() != selectedBefore)
        emit selectionChanged();
}

void TreeModel::remove(TreeNode* n)
{
    if (!contains(n))
        return;
    // The root has no parent to detach it from, and root() relies on it staying at the front of
    // nodes_.
    if (n == root()) {
        removeChildren(n);
        return;
    }
    TreeNode* parent = n->parent_;
    // Detach the node so that removeChildren of a stand-in parent frees just it.
    auto& siblings = parent->children_;
    siblings.erase(std::find(siblings.begin(), siblings.end(), n));
    std::vector<TreeNode*> keep;
    keep.swap(parent->children_);
    parent->children_.push_back(n);
    removeBelow(parent, false);
    parent->children_.swap(keep);
}

TreeNode* TreeModel::findFirst(const std::function<bool(const TreeNode&)>& match) const
{
    for (TreeNode* n : nodes_)
        if (match(*n))
            return n;
    return nullptr;
}

TreeNode* TreeModel::findLast(const std::function<bool(const TreeNode&)>& match) const
{
    for (auto it = nodes_.rbegin(); it != nodes_.rend(); ++it)
        if (match(**it))
            return *it;
    return nullptr;
}

std::vector<TreeNode*> TreeModel::findAll(const std::function<bool(const TreeNode&)>& match) const
{
    std::vector<TreeNode*> out;
    for (TreeNode* n : nodes_)
        if (match(*n))
            out.push_back(n);
    return out;
}

TreeNode* TreeModel::findByText(const QString& text) const
{
    return findFirst([&](const TreeNode& n) { return n.firstLine() == text; });
}

QStringView TreeModel::keyOf(const QString& text)
{
    if (!text.startsWith(QLatin1Char('[')))
        return {};
    // "[3.2] Soil" has its "]" at 4, so mid(1, 3) gives "3.2"; "[] Soil" and "[3.2" both give an
    // empty key. The view points into text, which has to outlive it.
    const qsizetype end = text.indexOf(QLatin1Char(']'), 1);
    return end < 0 ? QStringView() : QStringView(text).mid(1, end - 1);
}

void TreeModel::indexNode(TreeNode* n) const
{
    const QStringView key = keyOf(n->firstLine());
    if (key.isEmpty())
        return;
    auto& list = byKey_[key.toString()];
    // New nodes come last; a node that changed its text goes to its place.
    auto at = list.end();
    // With serials 4 and 9 in the list, a node with serial 7 steps back over 9 and lands between
    // them; a newly added node has the highest serial and stays at the end.
    while (at != list.begin() && (*(at - 1))->serial_ > n->serial_)
        --at;
    list.insert(at, n);
}

void TreeModel::unindexNode(TreeNode* n) const
{
    const QStringView key = keyOf(n->firstLine());
    if (key.isEmpty())
        return;
    const auto it = byKey_.find(key.toString());
    if (it == byKey_.end())
        return;
    std::erase(*it, n);
    if (it->empty())
        byKey_.erase(it);
}

void TreeModel::indexNew() const
{
    for (; keyed_ < nodes_.size(); ++keyed_)
        indexNode(nodes_[keyed_]);
}

const std::vector<TreeNode*>& TreeModel::nodesWithKey(QStringView key) const
{
    static const std::vector<TreeNode*> none;
    // Nodes added since the last search are filed first, or they would be missed. The result
    // refers into byKey_, so it holds only until the tree or the index changes; an empty key finds
    // nothing, as indexNode files none.
    indexNew();
    const auto it = byKey_.constFind(key.toString());
    return it == byKey_.constEnd() ? none : *it;
}

TreeNode* TreeModel::findByTag(int tag) const
{
    return findFirst([&](const TreeNode& n) { return n.tag() == tag; });
}

void TreeModel::select(TreeNode* n, bool addToSelection)
{
    if (!contains(n))
        return;
    if (!addToSelection)
        selected_.clear();
    if (std::find(selected_.begin(), selected_.end(), n) == selected_.end())
        selected_.push_back(n);
    emit selectionChanged();
}

void TreeModel::deselect(TreeNode* n)
{
    // n is compared, not read, so null or an ended node simply finds no entry.
    const auto it = std::find(selected_.begin(), selected_.end(), n);
    if (it == selected_.end())
        return;
    selected_.erase(it);
    emit selectionChanged();
}

void TreeModel::clearSelection()
{
    if (selected_.empty())
        return;
    selected_.clear();
    emit selectionChanged();
}

void TreeModel::setBackgroundColor(const QColor& c)
{
    if (background_ == c)
        return;
    background_ = c;
    nodeChanged();
}

int TreeModel::taggedNodeTag(int i) const
{
    const TreeNode* n = node(i);
    return n ? n->tag() : 0;
}

void TreeModel::setTaggedNodeFirstLine(int i, const QString& text)
{
    // An index out of range is ignored. A changed text goes through setLines, which updates the
    // key index and reports the change.
    if (TreeNode* n = node(i))
        n->setFirstLine(text);
}

} // namespace kelpo
