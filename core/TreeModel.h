#pragma once
// The tree diagram behind the navigation tree, the activity tree and the
// materials tree: nodes in one list in creation order with the root first,
// each with text lines, a Tag, a format, a hidden flag and a parent and
// children. Drawing is the business of kelpo::TreeView; everything here works
// without it.
//
// Nodes are owned by the model. Removing a node ends it and everything below
// it; callers that keep a node across changes hold a TreeNodePointer, which
// turns null when the node goes. The model keeps the storage of ended nodes
// for the next ones: a tree drawn anew at every open reuses it.
#include "core/TaggedNodeTree.h"

#include <QColor>
#include <QHash>
#include <QObject>
#include <QPointer>
#include <QStringList>
#include <QVariant>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

namespace kelpo {

class TreeModel;

// How a node looks. Copied whole from one node to another.
struct TreeNodeFormat {
    enum class Gradient { None, Vertical, Horizontal, Radial };

    bool autoSize = true;        // else width x height
    int width = 100;
    int height = 15;
    QColor color = Qt::white;    // fill without a gradient
    Gradient gradient = Gradient::None;
    QColor gradientStart = Qt::white;   // centre of a radial gradient
    QColor gradientEnd = Qt::white;
    bool border = true;
    QColor borderColor = Qt::black;
    QString fontName;            // empty: the application font
    int fontSize = 8;            // points
    bool fontBold = false;
    QColor fontColor = Qt::black;
    QColor shadowColor = QColor(0x80, 0x80, 0x80);
    int shadowSize = 0;          // pixels; 0 = no shadow
    Qt::Alignment textAlignment = Qt::AlignLeft | Qt::AlignVCenter;
    int textMargin = 4;          // pixels between the border and the text

    bool operator==(const TreeNodeFormat&) const = default;
};

class TreeNode {
public:
    TreeNode(const TreeNode&) = delete;
    TreeNode& operator=(const TreeNode&) = delete;

    TreeModel* model() const { return model_; }
    TreeNode* parentNode() const { return parent_; }
    const std::vector<TreeNode*>& children() const { return children_; }
    int childCount() const { return int(children_.size()); }
    TreeNode* child(int i) const;     // nullptr out of range
    int level() const;                // 0 for the root
    int absoluteIndex() const;        // position in the model's node list

    const QStringList& lines() const { return lines_; }
    QString firstLine() const { return lines_.isEmpty() ? QString() : lines_.first(); }
    void setLines(const QStringList& lines);
    void setText(const QString& text) { setLines(QStringList{text}); }
    // Replaces the first line, keeping the others.
    void setFirstLine(const QString& text);

    int tag() const { return tag_; }
    void setTag(int tag) { tag_ = tag; }

    const TreeNodeFormat& format() const { return format_; }
    void setFormat(const TreeNodeFormat& f);
    // Size, colours, gradient, font and shadow of another node.
    void copyFormat(const TreeNode& from) { setFormat(from.format_); }

    bool isHidden() const { return hidden_; }
    void setHidden(bool hidden);
    bool isExpanded() const { return expanded_; }
    void setExpanded(bool expanded);

    // The object hung on a node (a number carried for the caller).
    QVariant data() const { return data_; }
    void setData(const QVariant& v) { data_ = v; }

    bool isSelected() const;

private:
    friend class TreeModel;
    friend class TreeNodePointer;
    TreeNode() = default;

    TreeModel* model_ = nullptr;
    TreeNode* parent_ = nullptr;
    quint64 serial_ = 0;          // creation order, which is node-list order
    bool live_ = false;           // a node of the tree now, not ended storage
    bool going_ = false;          // marked for removal
    std::vector<TreeNode*> children_;
    QStringList lines_;
    int tag_ = 0;
    TreeNodeFormat format_;
    bool hidden_ = false;
    bool expanded_ = true;
    QVariant data_;
};

// A node held across changes: null once the node is removed or its model is
// gone, even when the model has made a new node in its place.
class TreeNodePointer {
public:
    TreeNodePointer() = default;
    TreeNodePointer(TreeNode* n) { *this = n; }
    TreeNodePointer& operator=(TreeNode* n);
    TreeNode* data() const;
    operator TreeNode*() const { return data(); }
    TreeNode* operator->() const { return data(); }
    TreeNode& operator*() const { return *data(); }
    bool isNull() const { return data() == nullptr; }

private:
    QPointer<TreeModel> model_;
    TreeNode* node_ = nullptr;
    quint64 serial_ = 0;
};

// A node as the sender of a command (a save, a page's New): made for the
// call, it names the node while the node lives. A command may draw the tree
// anew (a save that links records): `findAgain` then names the node that
// shows the same thing now, nullptr when there is none.
class TreeNodeSender : public QObject {
    Q_OBJECT
public:
    explicit TreeNodeSender(TreeNode* node, std::function<TreeNode*()> findAgain = {})
        : node_(node), findAgain_(std::move(findAgain))
    {
    }
    TreeNode* node() const;
    // The node a sender names; nullptr for any other sender or a node gone.
    static TreeNode* nodeOf(const QObject* sender);

private:
    mutable TreeNodePointer node_;
    std::function<TreeNode*()> findAgain_;
};

class TreeModel : public QObject, public TaggedNodeTree {
    Q_OBJECT
public:
    // A model always has its root node.
    explicit TreeModel(const QString& rootText = QString(), QObject* parent = nullptr);
    ~TreeModel() override;

    TreeNode* root() const { return nodes_.front(); }
    int count() const { return int(nodes_.size()); }
    TreeNode* node(int i) const;          // nullptr out of range
    int indexOf(const TreeNode* n) const; // -1 when not a node of this model
    bool contains(const TreeNode* n) const;

    // Appends a child with one text line under parent (the end of the node
    // list). The new node has the default format, or the one given.
    TreeNode* addChild(TreeNode* parent, const QString& text);
    TreeNode* addChild(TreeNode* parent, const QString& text, const TreeNodeFormat& format);
    // Removes the node with everything below it and frees them. The root
    // cannot go: removing it removes its children.
    void remove(TreeNode* n);
    void removeChildren(TreeNode* n);

    // Searches over the node list from the first node to the last.
    TreeNode* findFirst(const std::function<bool(const TreeNode&)>& match) const;
    TreeNode* findLast(const std::function<bool(const TreeNode&)>& match) const;
    std::vector<TreeNode*> findAll(const std::function<bool(const TreeNode&)>& match) const;
    // The first node whose first text line is text.
    TreeNode* findByText(const QString& text) const;
    TreeNode* findByTag(int tag) const;

    // The running key of a text: what stands between a leading "[" and the
    // first "]" ("3.2" for "[3.2] Sample point"); empty for none.
    static QStringView keyOf(const QString& text);
    // The nodes whose first line has that key, in node-list order, found
    // through an index kept with the tree rather than a walk over it.
    const std::vector<TreeNode*>& nodesWithKey(QStringView key) const;

    // Selection: nodes in the order they were selected.
    void select(TreeNode* n, bool addToSelection = false);
    void deselect(TreeNode* n);
    void clearSelection();
    const std::vector<TreeNode*>& selected() const { return selected_; }
    TreeNode* firstSelected() const { return selected_.empty() ? nullptr : selected_.front(); }

    QColor backgroundColor() const { return background_; }
    void setBackgroundColor(const QColor& c);

    // Changes made while a batch is open emit changed() once, when the
    // outermost batch closes: a redraw of many nodes lays the view out once.
    class Batch {
    public:
        explicit Batch(TreeModel& m) : m_(m) { ++m_.batch_; }
        ~Batch()
        {
            if (--m_.batch_ == 0 && m_.pending_) {
                m_.pending_ = false;
                emit m_.changed();
            }
        }
        Batch(const Batch&) = delete;
        Batch& operator=(const Batch&) = delete;

    private:
        TreeModel& m_;
    };

    // TaggedNodeTree: the node texts are translated by Tag.
    int taggedNodeCount() const override { return count(); }
    int taggedNodeTag(int i) const override;
    void setTaggedNodeFirstLine(int i, const QString& text) override;

signals:
    // Anything that changes the picture (nodes, texts, formats, flags).
    void changed();
    void selectionChanged();

private:
    friend class TreeNode;
    void collect(TreeNode* n, std::vector<TreeNode*>& out) const;
    // Frees the nodes below n; everyNode: n is the root, and all but it go.
    void removeBelow(TreeNode* n, bool everyNode);
    void nodeChanged()
    {
        if (batch_ > 0)
            pending_ = true;
        else
            emit changed();
    }

    // A node from storage: ended storage first, else a new block's.
    TreeNode* take(TreeNode* parent);
    // Whether n lies in this model's storage (ended or not).
    bool isStorage(const TreeNode* n) const;

    std::vector<TreeNode*> nodes_;
    // Storage in blocks that stay where they are until the model goes, so
    // that a pointer to an ended node can still be asked whether it lives.
    static constexpr size_t kBlock = 256;
    std::vector<std::unique_ptr<TreeNode[]>> blocks_;
    size_t usedInLast_ = kBlock;
    std::vector<TreeNode*> ended_;
    void indexNode(TreeNode* n) const;
    void unindexNode(TreeNode* n) const;
    // The key index of nodes added since the last search by key.
    void indexNew() const;
    bool isIndexed(const TreeNode* n) const { return keyed_ > 0 && n->serial_ <= nodes_[keyed_ - 1]->serial_; }

    std::vector<TreeNode*> selected_;
    QColor background_ = Qt::white;
    // Nodes by running key, each list in node-list order (by serial: nodes
    // are only ever appended, and removing keeps the order). It holds the
    // first keyed_ nodes of the list: the rest are indexed by the next search,
    // so that a redraw of many nodes that nobody searches by key costs nothing.
    mutable QHash<QString, std::vector<TreeNode*>> byKey_;
    mutable size_t keyed_ = 0;
    quint64 nextSerial_ = 0;
    int batch_ = 0;
    bool pending_ = false;
};

} // namespace kelpo
