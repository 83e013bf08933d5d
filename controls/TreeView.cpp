/*
 * Draws the nodes of a TreeModel as indented boxes in a scroll area and turns mouse clicks into
 * signals that carry the node. A change in the model or a setting only marks the layout stale
 * through invalidate(); the next question about positions runs ensureLayout(), which gives each
 * visible node a row. Widths come later, when rectOf() is first asked for a node, so rows that are
 * never looked at cost no text measuring. Layout, hit testing and painting use content
 * coordinates, and toContent() adds the scroll offset to a viewport position. Fonts, text widths
 * and box images are cached across repaints.
 */
#include "controls/TreeView.h"

#include <QFontMetrics>
#include <QHash>
#include <QImage>
#include <QLinearGradient>
#include <QMouseEvent>
#include <QPainter>
#include <QRadialGradient>
#include <QScrollBar>
#include <QHelpEvent>
#include <QToolTip>

#include <algorithm>
#include <cmath>

namespace kelpo {

namespace {

// An empty font name or a size of 0 or less keeps the base font's value. Bold has no such unset
// state: a format without bold also switches off a bold base.
QFont fontOf(const TreeNodeFormat& f, const QFont& base)
{
    QFont font = base;
    if (!f.fontName.isEmpty())
        font.setFamily(f.fontName);
    if (f.fontSize > 0)
        font.setPointSize(f.fontSize);
    font.setBold(f.fontBold);
    return font;
}

QBrush fillOf(const TreeNodeFormat& f, const QRect& r)
{
    switch (f.gradient) {
    case TreeNodeFormat::Gradient::None:
        return QBrush(f.color);
    case TreeNodeFormat::Gradient::Vertical: {
        QLinearGradient g(r.topLeft(), r.bottomLeft());
        g.setColorAt(0, f.gradientStart);
        g.setColorAt(1, f.gradientEnd);
        return QBrush(g);
    }
    case TreeNodeFormat::Gradient::Horizontal: {
        QLinearGradient g(r.topLeft(), r.topRight());
        g.setColorAt(0, f.gradientStart);
        g.setColorAt(1, f.gradientEnd);
        return QBrush(g);
    }
    case TreeNodeFormat::Gradient::Radial: {
        // The radius is half the longer side: a 100 x 20 box gets radius 50, so the end colour is
        // reached at the left and right edges and not at the top and bottom.
        QRadialGradient g(QRectF(r).center(), std::max(r.width(), r.height()) / 2.0);
        g.setColorAt(0, f.gradientStart);
        g.setColorAt(1, f.gradientEnd);
        return QBrush(g);
    }
    }
    // Reached only by a gradient value outside the enumerators; the box then gets its plain
    // colour.
    return QBrush(f.color);
}

const QColor kLineColor(0x80, 0x80, 0x80);
const QColor kSelectionColor(0x00, 0x55, 0xD4);

} // namespace

TreeView::TreeView(QWidget* parent) : QAbstractScrollArea(parent), model_(new TreeModel(QString(), this))
{
    connect(model_, &TreeModel::changed, this, &TreeView::invalidate);
    // Selection changes only the dashed frame, which takes no room in the layout, so a repaint is
    // enough.
    connect(model_, &TreeModel::selectionChanged, viewport(), qOverload<>(&QWidget::update));
    viewport()->setBackgroundRole(QPalette::NoRole);
    viewport()->setAutoFillBackground(false);
    // The paint fills what it paints with the tree's background: nothing
    // below the view need be painted first, unless that colour lets it through.
    viewport()->setAttribute(Qt::WA_OpaquePaintEvent, true);
}

TreeView::~TreeView() = default;

void TreeView::setGridStep(int step)
{
    // place() divides by the step, so it must be at least 1.
    gridStep_ = std::max(1, step);
    invalidate();
}

void TreeView::setIndent(int indent)
{
    indent_ = std::max(0, indent);
    invalidate();
}

void TreeView::setFitToWidth(bool on)
{
    fitWidth_ = on;
    invalidate();
}

// The stored places hold plain node pointers and are dropped at once, not at the next layout, so
// that none outlives a change of the tree. Scroll bars follow later, through one queued call
// however many changes come in before it runs.
void TreeView::invalidate()
{
    viewport()->setAttribute(Qt::WA_OpaquePaintEvent, model_->backgroundColor().alpha() == 255);
    dirty_ = true;
    placed_.clear();
    placedAt_.clear();
    // A redraw adds many nodes one by one: lay out once, when control returns.
    if (!scrollPending_) {
        scrollPending_ = true;
        // The flag falls before the update, so a change made during it can queue another. With the
        // view as context object, the call is dropped if the view is destroyed first.
        QMetaObject::invokeMethod(this, [this] {
            scrollPending_ = false;
            updateScrollBars();
        }, Qt::QueuedConnection);
    }
    viewport()->update();
}

TreeView::FontOf& TreeView::fontFor(const TreeNodeFormat& f) const
{
    // One entry per font: the nodes of a tree share a few fonts.
    for (FontOf& known : fonts_)
        if (known.format.fontName == f.fontName && known.format.fontSize == f.fontSize &&
            known.format.fontBold == f.fontBold)
            return known;
    // Only name, size and bold tell entries apart; the other fields of the stored format are those
    // of whichever node came first. The widget's own font also goes in but is not part of the key,
    // hence changeEvent() empties this cache.
    const QFont font = fontOf(f, this->font());
    fonts_.push_back({f, font, QFontMetrics(font), {}});
    return fonts_.back();
}

int TreeView::textWidth(const TreeNode& n) const
{
    FontOf& font = fontFor(n.format());
    // Bounded: the labels of many series opened one after another.
    if (font.widths.size() > 50000)
        font.widths.clear();
    // The widest line counts; a node without lines has width 0.
    int w = 0;
    for (const QString& line : n.lines()) {
        auto known = font.widths.constFind(line);
        if (known == font.widths.constEnd())
            known = font.widths.insert(line, font.metrics.horizontalAdvance(line));
        w = std::max(w, *known);
    }
    return w;
}

// The image is reused for each node of equal format and size. The reference is good only until the
// next call, which may empty the cache.
const QImage& TreeView::backgroundOf(const TreeNodeFormat& f, const QSize& size) const
{
    for (const Background& b : backgrounds_)
        if (b.size == size && b.format == f)
            return b.image;
    if (backgrounds_.size() > 64)
        backgrounds_.clear();
    const int s = std::max(0, f.shadowSize);
    // The shadow adds room at the right and bottom only, so the box keeps its corner at 0,0: a 100
    // x 20 box with shadow 3 makes a 103 x 23 image.
    QImage image(size + QSize(s, s), QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing, false);
    const QRect r(QPoint(0, 0), size);
    if (s > 0)
        p.fillRect(r.translated(s, s), f.shadowColor);
    p.fillRect(r, fillOf(f, r));
    if (f.border) {
        p.setPen(QPen(f.borderColor, 1));
        p.setBrush(Qt::NoBrush);
        // A one-pixel pen draws a rectangle one pixel wider and higher than its size, so the
        // rectangle is shrunk to keep the border inside the box.
        p.drawRect(r.adjusted(0, 0, -1, -1));
    }
    // The painter must let go of the image before it is moved into the cache.
    p.end();
    backgrounds_.push_back({f, size, std::move(image)});
    return backgrounds_.back().image;
}

int TreeView::nodeHeight(const TreeNode& n) const
{
    const TreeNodeFormat& f = n.format();
    if (!f.autoSize)
        return f.height;
    // A node without lines still gets the height of one. With a font height of 15, two lines give
    // 2 * 15 + 4 = 34.
    const int lines = std::max<qsizetype>(1, n.lines().size());
    return int(lines) * metricsOf(f).height() + 4;
}

QSize TreeView::nodeSize(const TreeNode& n, int lineWidth) const
{
    const TreeNodeFormat& f = n.format();
    // shownLines() takes the same 2 * textMargin + 2 off again to find the room for text. Both
    // must change together, or captions that fit would be shortened.
    const int textWidth = lineWidth + 2 * f.textMargin + 2;
    // A node of fixed size still widens for its caption rather than cut it.
    if (!f.autoSize)
        return QSize(std::max(f.width, textWidth), f.height);
    return QSize(textWidth, nodeHeight(n));
}

int TreeView::roomAt(int left, const TreeNodeFormat& f) const
{
    return viewport()->width() - margin_ - left - f.shadowSize;
}

const QRect& TreeView::rectOf(const Placed& p) const
{
    // place() leaves the width at 0; it is measured here once per layout. Left, top and bottom are
    // right before that, so code needing only those may read the rectangle directly.
    if (!p.measured) {
        p.textWidth = textWidth(*p.node);
        int w = nodeSize(*p.node, p.textWidth).width();
        // Cuts the node to the room left in the view, but not below four indents or its own width
        // if that is less. With w 200 and indent 20, a room of 120 gives 120, while a room of 50
        // gives 80 and the node runs past the view.
        if (fitWidth_)
            w = std::max(std::min(w, roomAt(p.rect.left(), p.node->format())), std::min(w, 4 * indent_));
        p.rect.setWidth(w);
        p.measured = true;
    }
    return p.rect;
}

// Adds the node and then its subtree, parent before children, moving y down row by row. A hidden
// node takes its whole subtree with it; a collapsed one is placed without its children. The parent
// is passed as an index because placed_ grows during the recursion.
void TreeView::place(TreeNode* n, int level, int& y, qsizetype parent) const
{
    if (n->isHidden())
        return;
    const int height = nodeHeight(*n);
    const qsizetype at = qsizetype(placed_.size());
    placed_.push_back({n, QRect(margin_ + level * indent_, y, 0, height), false, parent});
    // The height plus a gap of at least 4 is rounded up to whole grid steps: height 19 with step
    // 10 gives (19 + 4 + 9) / 10 = 3 steps, so the next row starts 30 lower.
    const int pitch = ((height + 4 + gridStep_ - 1) / gridStep_) * gridStep_;
    y += pitch;
    if (!n->isExpanded())
        return;
    for (TreeNode* c : n->children())
        place(c, level + 1, y, at);
}

// Computes rows and heights only. Callers that need a width must go through rectOf().
void TreeView::ensureLayout() const
{
    if (!dirty_)
        return;
    placed_.clear();
    placedAt_.clear();
    int y = margin_;
    place(model_->root(), 0, y, -1);
    int bottom = 0;
    // The lowest edge is sought among all nodes, since a large shadow higher up can reach below
    // the last box.
    for (const Placed& p : placed_)
        bottom = std::max(bottom, p.rect.bottom() + 1 + p.node->format().shadowSize);
    contentHeight_ = bottom + margin_;
    dirty_ = false;
}

// Serves the horizontal scroll range and is not the true content width: nodes known to fit are
// skipped unmeasured. contentSize() measures them all.
int TreeView::widthBeyondView() const
{
    ensureLayout();
    int right = 0;
    for (const Placed& p : placed_) {
        const TreeNodeFormat& f = p.node->format();
        // Fitted to a room of at least four indents, a node ends within the view.
        if (fitWidth_ && roomAt(p.rect.left(), f) >= 4 * indent_)
            continue;
        right = std::max(right, rectOf(p).right() + 1 + f.shadowSize);
    }
    return right + margin_;
}

// In content coordinates; empty for a node that is hidden or lies below a collapsed one.
QRect TreeView::nodeRect(const TreeNode* n) const
{
    ensureLayout();
    const auto at = placedAt().constFind(n);
    return at == placedAt_.constEnd() ? QRect() : rectOf(placed_[*at]);
}

const QHash<const TreeNode*, size_t>& TreeView::placedAt() const
{
    ensureLayout();
    // Built at the first lookup after a layout and emptied together with placed_, whose indexes it
    // holds.
    if (placedAt_.isEmpty()) {
        placedAt_.reserve(qsizetype(placed_.size()));
        for (size_t i = 0; i < placed_.size(); ++i)
            placedAt_.insert(placed_[i].node, i);
    }
    return placedAt_;
}

TreeNode* TreeView::nodeAt(const QPoint& contentPos) const
{
    ensureLayout();
    // The vertical test comes first so that only the row under the point has its width measured.
    for (const Placed& p : placed_)
        if (contentPos.y() >= p.rect.top() && contentPos.y() <= p.rect.bottom() && rectOf(p).contains(contentPos))
            return p.node;
    return nullptr;
}

// Top to bottom, each parent before its children.
std::vector<TreeNode*> TreeView::shownNodes() const
{
    ensureLayout();
    std::vector<TreeNode*> out;
    for (const Placed& p : placed_)
        out.push_back(p.node);
    return out;
}

QStringList TreeView::shownLines(const TreeNode* n) const
{
    const auto at = placedAt().constFind(n);
    return at == placedAt_.constEnd() ? QStringList() : shownLines(placed_[*at]);
}

QStringList TreeView::shownLines(const Placed& p) const
{
    const QRect& r = rectOf(p);
    if (r.isEmpty())
        return {};
    const TreeNodeFormat& f = p.node->format();
    const int room = r.width() - 2 * f.textMargin - 2;
    // Measured with the place: lines that fit are shown whole.
    if (p.textWidth <= room)
        return p.node->lines();
    FontOf& font = fontFor(f);
    if (font.elided.size() > 20000)
        font.elided.clear();
    QStringList out;
    for (const QString& line : p.node->lines()) {
        // The width may be gone although the node was measured, as textWidth() empties its cache
        // when it grows too large.
        const auto known = font.widths.constFind(line);
        const int w = known == font.widths.constEnd() ? font.metrics.horizontalAdvance(line) : *known;
        if (w <= room) {
            out << line;
            continue;
        }
        auto e = font.elided.find(line);
        // One shortened form is kept per line, for the room it was last asked for; another room
        // replaces it.
        if (e == font.elided.end() || e->first != room)
            e = font.elided.insert(line, {room, font.metrics.elidedText(line, Qt::ElideRight, room)});
        out << e->second;
    }
    return out;
}

QSize TreeView::contentSize() const
{
    ensureLayout();
    int right = 0;
    for (const Placed& p : placed_)
        right = std::max(right, rectOf(p).right() + 1 + p.node->format().shadowSize);
    return QSize(right + margin_, contentHeight_);
}

QSize TreeView::sizeHint() const
{
    const QSize c = contentSize();
    // At most 600 in each direction, plus the frame on both sides: content of 900 x 200 with a
    // frame of 1 asks for 602 x 202.
    return QSize(std::min(c.width(), 600) + 2 * frameWidth(), std::min(c.height(), 600) + 2 * frameWidth());
}

// Both the clip and the painter's origin are in content coordinates. paintEvent() shifts the
// painter for this; renderContent() needs no shift.
void TreeView::paintContent(QPainter& p, const QRect& clip) const
{
    ensureLayout();
    p.fillRect(clip, model_->backgroundColor());
    p.setRenderHint(QPainter::Antialiasing, false);

    // Connection lines first, so that the boxes lie on top of them: a
    // stub to each child, and one line down from each parent to the middle
    // of its last child (the lines to the others lie on it).
    p.setPen(QPen(kLineColor, 1));
    // -1 marks a node without placed children, which gets no downward line.
    std::vector<int> lastMid(placed_.size(), -1);
    for (const Placed& c : placed_) {
        if (c.parent < 0)
            continue;
        // Read without rectOf(), as the lines need no width; otherwise every row would be measured
        // at each paint.
        const QRect& parent = placed_[size_t(c.parent)].rect;
        const int x = parent.left() + indent_ / 2;
        const int yMid = c.rect.top() + c.rect.height() / 2;
        lastMid[size_t(c.parent)] = std::max(lastMid[size_t(c.parent)], yMid);
        if (yMid >= clip.top() - 1 && yMid <= clip.bottom() + 1)
            p.drawLine(x, yMid, c.rect.left() - 1, yMid);
    }
    for (size_t i = 0; i < placed_.size(); ++i) {
        if (lastMid[i] < 0)
            continue;
        const QRect& parent = placed_[i].rect;
        const int x = parent.left() + indent_ / 2;
        // Only the part within the clip: a long list's line is mostly outside.
        const int top = std::max(parent.bottom() + 1, clip.top() - 1);
        const int bottom = std::min(lastMid[i], clip.bottom() + 1);
        if (top <= bottom && x >= clip.left() - 1 && x <= clip.right() + 1)
            p.drawLine(x, top, x, bottom);
    }

    for (const Placed& pl : placed_) {
        // Rows outside the clip are not measured.
        if (pl.rect.top() - 4 > clip.bottom() || pl.rect.bottom() + 4 < clip.top() ||
            !rectOf(pl).adjusted(-4, -4, 4, 4).intersects(clip))
            continue;
        const TreeNodeFormat& f = pl.node->format();
        // The test above called rectOf() for each row that gets here, so the width is in place.
        const QRect& r = pl.rect;
        p.drawImage(r.topLeft(), backgroundOf(f, r.size()));
        FontOf& font = fontFor(f);
        p.setFont(font.font);
        p.setPen(f.fontColor);
        const QRect textArea = r.adjusted(f.textMargin, 0, -f.textMargin, 0);
        // The joined text stays with the place until the next layout.
        if (!pl.hasShown) {
            const QStringList lines = shownLines(pl);
            pl.shown = lines.size() == 1 ? lines.front() : lines.join(QLatin1Char('\n'));
            pl.hasShown = true;
        }
        const bool oneLine = !pl.shown.contains(QLatin1Char('\n'));
        // Text taller than its box is cut at the box.
        const bool clip = font.metrics.height() * (oneLine ? 1 : int(pl.shown.count(QLatin1Char('\n'))) + 1) > r.height();
        if (clip) {
            p.save();
            p.setClipRect(r);
        }
        // A single line that fits comes from the cache of laid-out texts; several lines and cut
        // text go through the general drawing call.
        if (oneLine && !clip && !pl.shown.isEmpty())
            drawLine(p, font, textArea, f.textAlignment, pl.shown);
        else
            p.drawText(textArea, int(f.textAlignment), pl.shown);
        if (clip)
            p.restore();
        if (pl.node->isSelected()) {
            QPen pen(kSelectionColor, 1, Qt::DashLine);
            p.setPen(pen);
            p.setBrush(Qt::NoBrush);
            // With the pen's extra pixel this leaves a gap of one pixel between box and frame on
            // all four sides.
            p.drawRect(r.adjusted(-2, -2, 1, 1));
        }
    }
}

void TreeView::drawLine(QPainter& p, FontOf& font, const QRect& area, Qt::Alignment align, const QString& text) const
{
    if (font.laidOut.size() > 4000)
        font.laidOut.clear();
    auto st = font.laidOut.find(text);
    if (st == font.laidOut.end()) {
        QStaticText laid(text);
        laid.setTextFormat(Qt::PlainText);
        laid.setPerformanceHint(QStaticText::AggressiveCaching);
        laid.prepare(QTransform(), font.font);
        st = font.laidOut.insert(text, laid);
    }
    // Without a left, right, top or bottom flag taking effect below, text starts at the left edge
    // and is centred vertically. The vertical position is rounded to a whole pixel: a text 15 high
    // in an area 20 high at top 10 gives 12.5, drawn at 13.
    const QSizeF size = st->size();
    qreal x = area.left();
    if (align & Qt::AlignRight)
        x = area.right() + 1 - size.width();
    else if (align & Qt::AlignHCenter)
        x = area.left() + (area.width() - size.width()) / 2;
    qreal y = area.top() + (area.height() - size.height()) / 2;
    if (align & Qt::AlignTop)
        y = area.top();
    else if (align & Qt::AlignBottom)
        y = area.bottom() + 1 - size.height();
    p.drawStaticText(QPointF(x, std::round(y)), *st);
}

// Paints the whole content whatever the scroll position, including a selected node's frame.
QImage TreeView::renderContent() const
{
    const QSize s = contentSize();
    QImage img(s, QImage::Format_ARGB32_Premultiplied);
    QPainter p(&img);
    paintContent(p, QRect(QPoint(0, 0), s));
    return img;
}

QPoint TreeView::toContent(const QPoint& viewportPos) const
{
    return viewportPos + QPoint(horizontalScrollBar()->value(), verticalScrollBar()->value());
}

void TreeView::paintEvent(QPaintEvent*)
{
    QPainter p(viewport());
    const QPoint offset(horizontalScrollBar()->value(), verticalScrollBar()->value());
    p.translate(-offset);
    paintContent(p, QRect(offset, viewport()->size()));
}

void TreeView::mousePressEvent(QMouseEvent* e)
{
    if (e->button() != Qt::LeftButton) {
        QAbstractScrollArea::mousePressEvent(e);
        return;
    }
    TreeNode* n = nodeAt(toContent(e->position().toPoint()));
    if (!n) {
        emit backgroundClicked();
        return;
    }
    // The selection is set before the signal, so receivers already find the node selected. A click
    // beside the nodes leaves the selection alone.
    model_->select(n);
    emit nodeClicked(n);
}

void TreeView::mouseDoubleClickEvent(QMouseEvent* e)
{
    if (e->button() != Qt::LeftButton)
        return;
    if (TreeNode* n = nodeAt(toContent(e->position().toPoint())))
        emit nodeDoubleClicked(n);
}

void TreeView::resizeEvent(QResizeEvent* e)
{
    QAbstractScrollArea::resizeEvent(e);
    // Only fitted widths depend on the viewport; otherwise the layout survives a resize and just
    // the scroll ranges are set anew.
    if (fitWidth_) {
        dirty_ = true;
        placed_.clear();
        placedAt_.clear();
    }
    updateScrollBars();
}

void TreeView::changeEvent(QEvent* e)
{
    if (e->type() == QEvent::FontChange) {
        // The cached fonts and widths derive from the widget's font, and so do the heights of
        // auto-sized nodes, so the layout is dropped as well.
        fonts_.clear();
        invalidate();
    }
    QAbstractScrollArea::changeEvent(e);
}

bool TreeView::viewportEvent(QEvent* e)
{
    if (e->type() == QEvent::ToolTip) {
        const auto* help = static_cast<QHelpEvent*>(e);
        const TreeNode* n = nodeAt(toContent(help->pos()));
        // The full caption appears only where the box shows a shortened one.
        if (n && shownLines(n) != n->lines())
            QToolTip::showText(help->globalPos(), n->lines().join(QLatin1Char('\n')), viewport());
        else
            QToolTip::hideText();
        return true;
    }
    return QAbstractScrollArea::viewportEvent(e);
}

void TreeView::updateScrollBars()
{
    ensureLayout();
    // The ranges are what sticks out of the viewport: content 500 high in a view of 300 scrolls
    // from 0 to 200, and content that fits gives a range of 0.
    const QSize c(widthBeyondView(), contentHeight_);
    const QSize v = viewport()->size();
    horizontalScrollBar()->setRange(0, std::max(0, c.width() - v.width()));
    horizontalScrollBar()->setPageStep(v.width());
    verticalScrollBar()->setRange(0, std::max(0, c.height() - v.height()));
    verticalScrollBar()->setPageStep(v.height());
    verticalScrollBar()->setSingleStep(gridStep_);
}

} // namespace kelpo
