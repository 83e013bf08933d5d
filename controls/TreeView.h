#pragma once
// Draws a kelpo::TreeModel: every shown node as a box with its text lines,
// children indented below their parent and joined to it by connection lines.
// A click selects a node (the only selected one) and reports it.
//
// A node is shown when neither it nor any node above it is hidden and every
// node above it is expanded.
#include "controls/TranslateControls.h"
#include "core/TreeModel.h"

#include <QAbstractScrollArea>
#include <QFontMetrics>
#include <QHash>
#include <QImage>
#include <QStaticText>
#include <QRect>
#include <utility>
#include <deque>
#include <vector>

namespace kelpo {

class TreeView : public QAbstractScrollArea, public TaggedNodeTree {
    Q_OBJECT
public:
    explicit TreeView(QWidget* parent = nullptr);
    ~TreeView() override;

    // The view's own model, alive as long as the view.
    TreeModel* model() const { return model_; }
    TreeNode* root() const { return model_->root(); }

    // Vertical step the rows snap to, and the indent of a level.
    int gridStep() const { return gridStep_; }
    void setGridStep(int step);
    int indent() const { return indent_; }
    void setIndent(int indent);
    // Nodes no wider than the view: a caption that does not fit ends in
    // "…" and names itself in full in its tool tip.
    bool fitsToWidth() const { return fitWidth_; }
    void setFitToWidth(bool on);

    // Where a node is drawn, in content coordinates (before scrolling);
    // an empty rectangle for a node that is not shown.
    QRect nodeRect(const TreeNode* n) const;
    // The shown node at a point of the content, or nullptr.
    TreeNode* nodeAt(const QPoint& contentPos) const;
    // The shown nodes in drawing order.
    std::vector<TreeNode*> shownNodes() const;
    // A node's text lines as drawn (shortened where the node is narrower).
    QStringList shownLines(const TreeNode* n) const;
    QSize contentSize() const;

    // Draws the whole content, unscrolled (for pictures of the tree).
    QImage renderContent() const;

    int taggedNodeCount() const override { return model_->taggedNodeCount(); }
    int taggedNodeTag(int i) const override { return model_->taggedNodeTag(i); }
    void setTaggedNodeFirstLine(int i, const QString& text) override { model_->setTaggedNodeFirstLine(i, text); }

    QSize sizeHint() const override;

signals:
    // A node chosen with the mouse (after it became the selection).
    void nodeClicked(kelpo::TreeNode* node);
    void nodeDoubleClicked(kelpo::TreeNode* node);
    // A click beside every node.
    void backgroundClicked();

protected:
    void paintEvent(QPaintEvent* e) override;
    void mousePressEvent(QMouseEvent* e) override;
    void mouseDoubleClickEvent(QMouseEvent* e) override;
    void resizeEvent(QResizeEvent* e) override;
    bool viewportEvent(QEvent* e) override;
    void changeEvent(QEvent* e) override;

private:
    // A shown node's place. Its width is measured when first asked for:
    // measuring a caption is the costly part of a layout, and a tree of
    // thousands of nodes shows a few dozen of them at a time.
    struct Placed {
        TreeNode* node;
        mutable QRect rect;       // its width valid once `measured`
        mutable bool measured = false;
        qsizetype parent = -1;    // the parent's place; -1 for the root
        mutable int textWidth = 0;   // its widest line, once `measured`
        mutable QString shown;        // its lines as drawn, once `hasShown`
        mutable bool hasShown = false;
    };
    // A font of the nodes with its metrics and the widths of the texts
    // measured in it, kept from one layout to the next: a tree drawn anew
    // mostly shows the texts it showed before.
    struct FontOf {
        TreeNodeFormat format;    // its font fields name the font
        QFont font;
        QFontMetrics metrics;
        QHash<QString, int> widths;
        // Single lines laid out once, drawn again at every paint.
        QHash<QString, QStaticText> laidOut;
        // Lines shortened to a room, by line: the room and the shortened line.
        QHash<QString, std::pair<int, QString>> elided;
    };
    // A node's box (shadow, fill, border) drawn once per look and size:
    // the nodes of a tree share a few of them.
    struct Background {
        TreeNodeFormat format;
        QSize size;
        QImage image;
    };
    void invalidate();
    void ensureLayout() const;
    void place(TreeNode* n, int level, int& y, qsizetype parent) const;
    FontOf& fontFor(const TreeNodeFormat& f) const;
    const QFontMetrics& metricsOf(const TreeNodeFormat& f) const { return fontFor(f).metrics; }
    int textWidth(const TreeNode& n) const;
    QStringList shownLines(const Placed& p) const;
    const QImage& backgroundOf(const TreeNodeFormat& f, const QSize& size) const;
    // placed_ by node, made when a node's place is first asked for.
    const QHash<const TreeNode*, size_t>& placedAt() const;
    int nodeHeight(const TreeNode& n) const;
    // Its size for a widest line of that width.
    QSize nodeSize(const TreeNode& n, int textWidth) const;
    // The placed node's rectangle, measured.
    const QRect& rectOf(const Placed& p) const;
    // The room a node at `left` has within the view's width.
    int roomAt(int left, const TreeNodeFormat& f) const;
    // The content's width as far as it passes the view's: nodes that fit
    // the view by their place are not measured for it.
    int widthBeyondView() const;
    void paintContent(QPainter& p, const QRect& clip) const;
    // One line of text in `area`, laid out once per text and font.
    void drawLine(QPainter& p, FontOf& font, const QRect& area, Qt::Alignment align, const QString& text) const;
    void updateScrollBars();
    QPoint toContent(const QPoint& viewportPos) const;

    TreeModel* model_;
    int gridStep_ = 20;
    int indent_ = 20;
    int margin_ = 8;
    bool fitWidth_ = false;
    mutable bool dirty_ = true;
    bool scrollPending_ = false;
    mutable std::vector<Placed> placed_;
    mutable QHash<const TreeNode*, size_t> placedAt_;   // position in placed_
    // Deques: an entry handed out stays where it is while others are added.
    mutable std::deque<FontOf> fonts_;
    mutable std::deque<Background> backgrounds_;
    mutable int contentHeight_ = 0;
};

} // namespace kelpo
