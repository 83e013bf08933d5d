#include "core/TreeModel.h"

#include <algorithm>
#include <unordered_set>

namespace kelpo {

// ---- TreeNode ----

TreeNode::TreeNode(TreeModel* model, TreeNode* parent) : model_(model), parent_(parent) {}

TreeNode::TreeNode(TreeModel* model, TreeNode* parent, const QString& text, const TreeNodeFormat& format)
    : model_(model), parent_(parent), lines_{text}, format_(format)
{
}

TreeNode::~TreeNode() = default;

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

// ---- TreeModel ----

TreeModel::TreeModel(const QString& rootText, QObject* parent) : QObject(parent)
{
    nodes_.push_back(std::unique_ptr<TreeNode>(new TreeNode(this, nullptr)));
    nodes_.front()->lines_ = QStringList{rootText};
    nodes_.front()->serial_ = nextSerial_++;
    live_.insert(nodes_.front().get());
}

TreeModel::~TreeModel()
{
    // Children before parents, so that no QPointer sees a half-gone tree.
    selected_.clear();
    live_.clear();
    byKey_.clear();
    keyed_ = 0;
    while (nodes_.size() > 1)
        nodes_.pop_back();
}

TreeNode* TreeModel::node(int i) const
{
    return i >= 0 && i < count() ? nodes_[size_t(i)].get() : nullptr;
}

int TreeModel::indexOf(const TreeNode* n) const
{
    for (size_t i = 0; i < nodes_.size(); ++i)
        if (nodes_[i].get() == n)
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
    auto n = std::unique_ptr<TreeNode>(new TreeNode(this, parent, text, format));
    n->serial_ = nextSerial_++;
    TreeNode* raw = n.get();
    nodes_.push_back(std::move(n));
    live_.insert(raw);
    parent->children_.push_back(raw);
    nodeChanged();
    return raw;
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
        gone.reserve(nodes_.size() - 1);
        for (size_t i = 1; i < nodes_.size(); ++i)
            gone.push_back(nodes_[i].get());
    } else {
        for (TreeNode* c : n->children_)
            collect(c, gone);
    }
    for (TreeNode* g : gone)
        g->going_ = true;
    n->children_.clear();

    const size_t selectedBefore = selected_.size();
    std::erase_if(selected_, [](TreeNode* s) { return s->going_; });
    // Most of the tree going (a redraw): the sets are made anew from the rest.
    const bool most = gone.size() * 2 > nodes_.size();
    if (most) {
        // At the size it had, or the largest it has been: a redraw fills it
        // again, often to the size of the whole tree before.
        const qsizetype had = std::max(live_.capacity(), qsizetype(nodes_.size()));
        live_.clear();
        live_.reserve(had);
        byKey_.clear();
        keyed_ = 0;
    }
    // Take them out of the list first, then free them (deepest last-made first).
    // One pass that closes the gaps, the kept nodes in their order.
    std::vector<std::unique_ptr<TreeNode>> freed;
    freed.reserve(gone.size());
    size_t keyedKept = 0;
    auto kept = nodes_.begin();
    for (auto it = nodes_.begin(); it != nodes_.end(); ++it) {
        const bool indexed = size_t(it - nodes_.begin()) < keyed_;
        if ((*it)->going_) {
            if (!most) {
                live_.remove(it->get());
                if (indexed)
                    unindexNode(it->get());
            }
            freed.push_back(std::move(*it));
        } else {
            if (most)
                live_.insert(it->get());
            if (indexed)
                ++keyedKept;
            if (kept != it)
                *kept = std::move(*it);
            ++kept;
        }
    }
    nodes_.erase(kept, nodes_.end());
    keyed_ = keyedKept;
    // Freed last-made first. They lie all over the heap: the nodes a few
    // ahead, their object data and their lines are asked for early.
    for (size_t i = freed.size(); i-- > 0;) {
        if (i >= 8)
            __builtin_prefetch(freed[i - 8].get());
        if (i >= 4) {
            const TreeNode* ahead = freed[i - 4].get();
            __builtin_prefetch(ahead->d_ptr.data());
            if (!ahead->lines_.isEmpty())
                __builtin_prefetch(ahead->lines_.constData());
        }
        freed[i].reset();
    }
    freed.clear();
    nodeChanged();
    if (selected_.size() != selectedBefore)
        emit selectionChanged();
}

void TreeModel::remove(TreeNode* n)
{
    if (!contains(n))
        return;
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
    for (const auto& n : nodes_)
        if (match(*n))
            return n.get();
    return nullptr;
}

TreeNode* TreeModel::findLast(const std::function<bool(const TreeNode&)>& match) const
{
    for (auto it = nodes_.rbegin(); it != nodes_.rend(); ++it)
        if (match(**it))
            return it->get();
    return nullptr;
}

std::vector<TreeNode*> TreeModel::findAll(const std::function<bool(const TreeNode&)>& match) const
{
    std::vector<TreeNode*> out;
    for (const auto& n : nodes_)
        if (match(*n))
            out.push_back(n.get());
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
        indexNode(nodes_[keyed_].get());
}

const std::vector<TreeNode*>& TreeModel::nodesWithKey(QStringView key) const
{
    static const std::vector<TreeNode*> none;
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
    if (TreeNode* n = node(i))
        n->setFirstLine(text);
}

} // namespace kelpo
