/*
 * Paints the visible part of the grid: first the background, then cell after cell, and last the
 * focus rectangle on top. paintEvent settles hideSelection_ before any cell is drawn, because
 * drawCell relies on it to decide on highlighting. Within a cell the order is grid lines, fill,
 * content and finally the raised edge, each layer lying over the one before. drawingStyle_ selects
 * themed, gradient or classic looks, while fixedPressed_, pressedCell_ and hotCell_ carry the
 * mouse feedback for fixed cells.
 */
#include "controls/TAlignStringGrid.h"

#include "controls/AlignGridDetail.h"
#include "controls/FocusWatcher.h"
#include "controls/KeyChar.h"
#include <QApplication>
#include <QFocusEvent>
#include <QFontMetrics>
#include <QKeyEvent>
#include <QLinearGradient>
#include <QMouseEvent>
#include <QPainter>
#include <QPlainTextEdit>
#include <QScrollBar>
#include <QStyle>
#include <QStyleOptionFocusRect>
#include <QStyleOptionHeader>
#include <QStyleOptionViewItem>
#include <QTextBlock>
#include <QTextCursor>
#include <QWheelEvent>
#include <algorithm>
#include <climits>

namespace kelpo {

using namespace aligngrid;

// ---------------------------------------------------------------- drawing

bool TAlignStringGrid::holdsNoData() const
{
    // Looks at data cells only and stops at the first one with text, so the full scan happens just
    // for an empty grid. With no data rows or columns the answer is true.
    for (int r = fixedRows_; r < RowCount(); ++r)
        for (int c = fixedCols_; c < ColCount(); ++c)
            if (!store_.cell(c, r).isEmpty())
                return false;
    return true;
}

void TAlignStringGrid::paintEvent(QPaintEvent*)
{
    // A grid without data that cannot be typed into shows no selected cell
    // in its blank row.
    hideSelection_ = currentRowHidden_ || (!(options_ & goEditing) && holdsNoData());
    QPainter p(viewport());
    p.fillRect(viewport()->rect(), color_);
    // Only these visible spans are drawn, so the cost of painting follows the size of the viewport
    // and not that of the grid.
    const std::vector<Span> cols = visibleColumns();
    const std::vector<Span> rows = visibleRows();
    for (const Span& r : rows)
        for (const Span& c : cols)
            drawCell(p, c.index, r.index,
                     QRect(c.pos, r.pos, std::max(0, colWidths_[size_t(c.index)]),
                           std::max(0, rowHeights_[size_t(r.index)])));

    // The focus rectangle around the current cell (or row).
    if (hasFocus() && !hideSelection_ && !(editor_ && editor_->isVisible())) {
        // While the editor is visible the rectangle is left out. With goRowSelect it grows to
        // cover the visible data columns of the current row, leaving out the fixed ones.
        QRect focus = CellRect(current_.X, current_.Y);
        if (options_ & goRowSelect) {
            for (const Span& c : cols)
                if (c.index >= fixedCols_)
                    focus |= CellRect(c.index, current_.Y);
        }
        if (!focus.isEmpty()) {
            QStyleOptionFocusRect opt;
            opt.initFrom(this);
            opt.rect = focus;
            opt.backgroundColor = palette().color(QPalette::Highlight);
            style()->drawPrimitive(QStyle::PE_FrameFocusRect, &opt, &p, this);
        }
    }
}

// Draws one cell; rect is its inner area without the grid lines, which lie just to the right and
// below.
void TAlignStringGrid::drawCell(QPainter& p, int c, int r, const QRect& rect)
{
    const bool fixed = c < fixedCols_ || r < fixedRows_;
    const bool vLine = fixed ? bool(options_ & goFixedVertLine) : bool(options_ & goVertLine);
    const bool hLine = fixed ? bool(options_ & goFixedHorzLine) : bool(options_ & goHorzLine);
    const int lw = vLineWidth(), lh = hLineWidth();
    // Where a line is switched off, its gap must still be covered or a strip of background would
    // show. A cell 64 wide with a line width of 1 is then filled 65 wide.
    QRect fill = rect;
    if (!vLine)
        fill.setWidth(rect.width() + lw);
    if (!hLine)
        fill.setHeight(rect.height() + lh);

    const QColor fixedLine = drawingStyle_ == gdsClassic ? QColor(Qt::black) : QColor(0xA0, 0xA0, 0xA0);
    // The usual line colour equals one possible grid colour, so a darker gray is used there to
    // keep the lines visible.
    const QColor dataLine = color_ == QColor(0xC0, 0xC0, 0xC0) ? QColor(Qt::gray) : QColor(0xC0, 0xC0, 0xC0);
    const QColor lineColor = fixed ? fixedLine : dataLine;
    // Lines are drawn ahead of the early return below, so they appear even with defaultDrawing_
    // off.
    if (vLine && lw > 0)
        p.fillRect(QRect(rect.right() + 1, rect.top(), lw, rect.height() + lh), lineColor);
    if (hLine && lh > 0)
        p.fillRect(QRect(rect.left(), rect.bottom() + 1, rect.width() + lw, lh), lineColor);

    // A hidden line or column (height or width 0) has nothing to show; the
    // style cannot draw a header section into an empty picture.
    if (!defaultDrawing_ || fill.isEmpty())
        return;

    const bool selected = !fixed && !hideSelection_ && inSelection(c, r);
    const bool focused = hasFocus() && c == current_.X && r == current_.Y;
    // The focused cell normally keeps its plain background so that it stands out within the
    // selection. goDrawFocusSelected or goRowSelect highlights it as well.
    const bool highlight =
        selected && (!focused || (options_ & goDrawFocusSelected) || (options_ & goRowSelect));

    p.save();
    // Wrapped text can be taller than the row; the clip keeps it out of the neighbouring cells.
    // restore() at the end removes the clip again, so there must be no return in between.
    p.setClipRect(fill);
    p.setFont(font());
    // Only the enabled state picks the colour group, so text is not dimmed when the window becomes
    // inactive. drawHighlight may replace this colour.
    QColor textColor = palette().color(isEnabled() ? QPalette::Active : QPalette::Disabled, QPalette::Text);
    if (highlight)
        drawHighlight(p, c, r, fill, &textColor);
    else
        drawBackground(p, c, r, fill, fixed);

    const bool check = isCheckCell(c, r);
    const bool marker = showMarker_ && c == 0 && fixedCols_ >= 1 && r >= fixedRows_ && r == current_.Y;
    if (check)
        drawCheckFrame(p, rect);
    if (marker)
        drawMarker(p, rect);

    if (check) {
        // Every text other than "0" shows a tick, and that includes an empty cell.
        if (store_.cell(c, r) != QLatin1String("0"))
            drawTick(p, rect);
    } else if (marker) {
        drawMarker(p, rect);
    } else {
        const QString text = store_.cell(c, r);
        if (!text.isEmpty()) {
            const int flags = alignFlag(store_.column(c).alignment) | Qt::AlignTop | Qt::TextWordWrap
                | (showAccelChar_ ? Qt::TextShowMnemonic : 0);
            p.setPen(textColor);
            p.drawText(rect.adjusted(2, 0, -2, 0), flags, text);
        }
    }

    // Raised (or, while pressed, sunken) edges of fixed cells in the classic style.
    if (fixed && drawingStyle_ == gdsClassic
        && (options_ & (goFixedVertLine | goFixedHorzLine)) == (goFixedVertLine | goFixedHorzLine)) {
        const bool pressed = fixedPressed_ && pressedCell_ == TGridCoord{c, r};
        const QColor light = pressed ? palette().color(QPalette::Dark) : palette().color(QPalette::Light);
        const QColor dark = pressed ? palette().color(QPalette::Light) : palette().color(QPalette::Dark);
        p.setPen(light);
        p.drawLine(rect.left(), rect.top(), rect.right(), rect.top());
        p.drawLine(rect.left(), rect.top(), rect.left(), rect.bottom());
        p.setPen(dark);
        p.drawLine(rect.right(), rect.top(), rect.right(), rect.bottom());
        p.drawLine(rect.left(), rect.bottom(), rect.right(), rect.bottom());
    }
    p.restore();
}

// Fills a cell that is not highlighted. A valid colour of its own beats the column or fixed
// colour, except in themed fixed cells, where the style paints everything.
void TAlignStringGrid::drawBackground(QPainter& p, int c, int r, const QRect& fill, bool fixed)
{
    const QColor own = store_.cellColor(c, r);
    const bool pressed = fixedPressed_ && pressedCell_ == TGridCoord{c, r};
    const bool hot = (options_ & goFixedHotTrack) && hotCell_ == TGridCoord{c, r};
    if (fixed && drawingStyle_ == gdsThemed) {
        QStyleOptionHeader opt;
        opt.initFrom(this);
        opt.rect = fill;
        opt.orientation = Qt::Horizontal;
        opt.position = QStyleOptionHeader::Middle;
        // Enabled is forced on, so header cells look the same when the grid is disabled.
        opt.state |= QStyle::State_Enabled | QStyle::State_Raised;
        if (hot)
            opt.state |= QStyle::State_MouseOver;
        if (pressed)
            opt.state |= QStyle::State_Sunken;
        style()->drawControl(QStyle::CE_HeaderSection, &opt, &p, this);
        return;
    }
    if (fixed && drawingStyle_ == gdsGradient) {
        const QColor s = own.isValid() ? own : gradientStart_;
        QColor from = s, to = gradientEnd_;
        // A pressed cell shows the gradient upside down. This is tested before hot, so a cell that
        // is both looks pressed.
        if (pressed)
            std::swap(from, to);
        else if (hot) {
            from = s.lighter(119);
            to = gradientEnd_.lighter(119);
        }
        QLinearGradient g(fill.topLeft(), fill.bottomLeft());
        g.setColorAt(0, from);
        g.setColorAt(1, to);
        p.fillRect(fill, g);
        return;
    }
    QColor bg = fixed ? fixedColor_ : store_.column(c).color;
    if (own.isValid())
        bg = own;
    p.fillRect(fill, bg);
}

// Fills a selected cell and sets textColor to match. When the fill is not a highlight, textColor
// is left as the caller set it.
void TAlignStringGrid::drawHighlight(QPainter& p, int c, int r, const QRect& fill, QColor* textColor)
{
    switch (drawingStyle_) {
    case gdsThemed: {
        // The column colour goes underneath because a style may draw its selection partly
        // transparent.
        p.fillRect(fill, store_.column(c).color);
        QStyleOptionViewItem opt;
        opt.initFrom(this);
        opt.rect = fill;
        opt.state |= QStyle::State_Selected | QStyle::State_Enabled;
        if (hasFocus())
            opt.state |= QStyle::State_Active | QStyle::State_HasFocus;
        opt.showDecorationSelected = true;
        style()->drawPrimitive(QStyle::PE_PanelItemViewItem, &opt, &p, this);
        *textColor = palette().color(QPalette::HighlightedText);
        return;
    }
    case gdsGradient: {
        const QColor hl = palette().color(QPalette::Highlight);
        QLinearGradient g(fill.topLeft(), fill.bottomLeft());
        g.setColorAt(0, hl.lighter(145));
        g.setColorAt(1, hl.lighter(110));
        p.fillRect(fill, g);
        p.setPen(hl);
        // Shrunk by one because drawRect with a one-pixel pen reaches one pixel past the width and
        // height; without it the right and bottom border would be clipped.
        p.drawRect(fill.adjusted(0, 0, -1, -1));
        *textColor = palette().color(QPalette::HighlightedText);
        return;
    }
    case gdsClassic:
        break;
    }
    if (showSelect_) {
        p.fillRect(fill, palette().color(QPalette::Highlight));
        *textColor = palette().color(QPalette::HighlightedText);
        return;
    }
    // Classic style with showSelect_ off: the cell gets its ordinary colour, so the selection is
    // not visible.
    const bool fixed = c < fixedCols_ || r < fixedRows_;
    QColor bg = fixed ? color_ : store_.column(c).color;
    const QColor own = store_.cellColor(c, r);
    if (own.isValid())
        bg = own;
    p.fillRect(fill, bg);
}

void TAlignStringGrid::drawCheckFrame(QPainter& p, const QRect& rect)
{
    const int w = rect.width(), h = rect.height();
    const int left = (w - 13) / 2, right = (w + 13) / 2;
    // The box is 13 pixels high in rows of at least that height. For a row at 40 with height 20,
    // top is 43 and bottom is 56; QRect's corner points are inclusive, hence the -1, and the box
    // covers 43 to 55.
    const int top = rect.top() + (h - 13) / 2, bottom = rect.top() + (h + 13) / 2;
    const QRect box(QPoint(left, top), QPoint(right - 1, bottom - 1));
    p.fillRect(box, palette().color(QPalette::Base));
    // A sunken edge: two lines on every side.
    auto edge = [&p](const QRect& r, const QColor& topLeft, const QColor& bottomRight) {
        p.setPen(topLeft);
        p.drawLine(r.topLeft(), r.topRight());
        p.drawLine(r.topLeft(), r.bottomLeft());
        p.setPen(bottomRight);
        p.drawLine(r.bottomLeft(), r.bottomRight());
        p.drawLine(r.topRight(), r.bottomRight());
    };
    // The outer ring is drawn first and the inner one a pixel further in. Together they form the
    // sunken look.
    edge(box, QColor(0xA0, 0xA0, 0xA0), QColor(Qt::white));
    edge(box.adjusted(1, 1, -1, -1), QColor(0x69, 0x69, 0x69), QColor(0xE3, 0xE3, 0xE3));
}

void TAlignStringGrid::drawTick(QPainter& p, const QRect& rect)
{
    const int w = rect.width(), h = rect.height();
    const int l = (w - 13) / 2, rgt = (w + 13) / 2;
    const int t = rect.top() + (h - 13) / 2;
    p.setPen(QPen(isEnabled() ? QColor(Qt::black) : QColor(0x80, 0x80, 0x80), 1));
    // The same two strokes are drawn three times, each one pixel higher, which gives a tick three
    // pixels thick with a one-pixel pen.
    for (int i = 0; i < 3; ++i) {
        p.drawLine(l + 3, t + 7 - i, l + 5, t + 9 - i);
        p.drawLine(l + 5, t + 9 - i, rgt - 3, t + 4 - i);
    }
}

void TAlignStringGrid::drawMarker(QPainter& p, const QRect& rect)
{
    const int w = rect.width(), h = rect.height();
    const int left = (w - 6) / 2, right = (w + 6) / 2;
    const int top = rect.top() + (h - 11) / 2, bottom = rect.top() + (h + 11) / 2;
    // A triangle pointing right. In a row 20 high its corners lie 4 and 15 pixels below the top
    // and its tip at 4 + 11 / 2 = 9.
    const QPoint tri[3] = {QPoint(left, top), QPoint(left, bottom), QPoint(right, top + (bottom - top) / 2)};
    p.setPen(Qt::black);
    p.setBrush(Qt::black);
    p.drawPolygon(tri, 3);
    // The brush is cleared so that shapes drawn later in the same cell are not filled black.
    p.setBrush(Qt::NoBrush);
}

} // namespace kelpo
