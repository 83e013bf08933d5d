/*
 * Keeps the grid's sizes, scroll position, current cell and options in step with the texts and
 * column attributes held in store_. Cell positions are not stored: a short-lived Axis works them
 * out from the sizes, the fixed count and the first scrolled index, and CellRect, MouseCoord and
 * the scroll bars draw on it. setRow and setCol go through focusCell to moveCurrent, which lets
 * OnSelectCell refuse the move. Setters that change sizes store the new value first, then call
 * updateScrollBars, which may shift the first row or column, and only then placeEditor and the
 * repaint.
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



TAlignStringGrid::TAlignStringGrid(QWidget* parent)
    : QAbstractScrollArea(parent)
    , store_(5, 5, AlignGridStore::NewColumn{})
{
    // Options and colours must be set before the store is rebuilt below, because
    // newColumnDefaults() reads color_ and options_. As goEditing is not among them, the first
    // columns start out not editable.
    options_ = TGridOptions(goFixedVertLine | goFixedHorzLine | goVertLine | goHorzLine | goRangeSelect);
    color_ = palette().color(QPalette::Base);
    fixedColor_ = palette().color(QPalette::Button);
    gradientStart_ = Qt::white;
    gradientEnd_ = palette().color(QPalette::Button);
    // The five first columns take the window colour and the grid font.
    store_ = AlignGridStore(5, 5, newColumnDefaults());
    // Both vectors must hold exactly one entry per column or row. The geometry code indexes them
    // by cell number without a check of its own.
    colWidths_.assign(5, defaultColWidth_);
    rowHeights_.assign(5, defaultRowHeight_);

    setFocusPolicy(Qt::StrongFocus);
    // Without tracking, Qt reports mouse moves only while a button is held.
    viewport()->setMouseTracking(true);
    viewport()->setAutoFillBackground(false);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);

    // The watcher is a child of the grid, so Qt deletes it and the destructor has nothing to do
    // for it.
    watcher_ = new FocusWatcher(this);
    connect(watcher_, &FocusWatcher::entered, this, &TAlignStringGrid::OnEnter);
    connect(watcher_, &FocusWatcher::exited, this, &TAlignStringGrid::OnExit);
    updateScrollBars();
}

TAlignStringGrid::~TAlignStringGrid() = default;

// Read afresh each time columns are made, so a column added later takes the colour, editability
// and font in force at that moment, while existing columns keep theirs.
AlignGridStore::NewColumn TAlignStringGrid::newColumnDefaults() const
{
    return AlignGridStore::NewColumn{color_, bool(options_ & goEditing), font()};
}

void TAlignStringGrid::checkColIndex(int c) const
{
    if (c < 0 || c >= ColCount())
        indexError();
}

void TAlignStringGrid::checkRowIndex(int r) const
{
    if (r < 0 || r >= RowCount())
        indexError();
}

// ---------------------------------------------------------------- size

void TAlignStringGrid::setColCount(int n)
{
    if (n == ColCount())
        return;
    // A grid never drops below one column; a request for 0 or less is treated as 1.
    n = std::max(1, n);
    if (n > kMaxCount)
        throw EInvalidGridOperation("Grid too large for operation");
    // Done before the store shrinks, while the cell being edited still exists.
    if (editor_ && editor_->isVisible() && editorCell_.X >= n)
        hideEdit();
    // The store and the width list have to change together. Surviving columns keep their widths,
    // and added ones take the default.
    store_.setColCount(n, newColumnDefaults());
    colWidths_.resize(size_t(n), defaultColWidth_);
    // At least one column must stay scrollable. With 3 fixed columns, shrinking to 3 leaves 2
    // fixed and one scrolled; shrinking to 1 leaves none fixed.
    if (fixedCols_ >= n)
        fixedCols_ = n - 1;
    sizeChanged();
}

// Follows the same steps as setColCount, with the same lower limit of one row and at least one row
// left unfixed.
void TAlignStringGrid::setRowCount(int n)
{
    if (n == RowCount())
        return;
    n = std::max(1, n);
    if (n > kMaxCount)
        throw EInvalidGridOperation("Grid too large for operation");
    if (editor_ && editor_->isVisible() && editorCell_.Y >= n)
        hideEdit();
    store_.setRowCount(n);
    rowHeights_.resize(size_t(n), defaultRowHeight_);
    if (fixedRows_ >= n)
        fixedRows_ = n - 1;
    sizeChanged();
}

// Brings everything that holds a cell index back into range after a change of count. It runs once
// the store, the size lists and the fixed counts agree, because the clamping and the Axis
// calculations rely on all three.
void TAlignStringGrid::sizeChanged()
{
    auto clampCoord = [this](TGridCoord& p) {
        p.X = std::clamp(p.X, 0, ColCount() - 1);
        p.Y = std::clamp(p.Y, 0, RowCount() - 1);
    };
    clampCoord(current_);
    clampCoord(anchor_);
    // In row selection the current cell sits in the first scrolled column and the anchor in the
    // last one, so that Selection() spans the row. With 5 columns and 1 fixed that is current 1
    // and anchor 4.
    if (options_ & goRowSelect) {
        current_.X = std::min(fixedCols_, ColCount() - 1);
        anchor_.X = ColCount() - 1;
    }
    // Only the lower bound is set here; updateScrollBars applies the upper one.
    topRow_ = std::max(topRow_, fixedRows_);
    leftCol_ = std::max(leftCol_, fixedCols_);
    updateScrollBars();
    placeEditor();
    viewport()->update();
}

// A real change also scrolls back to the start and puts the current cell in the first unfixed
// column, collapsing any selected range onto it. OnSelectCell is not asked and OnClick is not
// emitted.
void TAlignStringGrid::setFixedCols(int n)
{
    if (n < 0)
        indexError();
    // One scrolled column has to remain, since leftCol_ and current_.X are both set to n below and
    // must name an existing column.
    if (n >= ColCount())
        throw EInvalidGridOperation("Fixed column count must be less than column count");
    if (n == fixedCols_)
        return;
    fixedCols_ = n;
    leftCol_ = n;
    current_.X = n;
    anchor_ = current_;
    if (options_ & goRowSelect)
        anchor_.X = ColCount() - 1;
    updateScrollBars();
    updateEdit();
    viewport()->update();
}

// The row counterpart of setFixedCols: the view and the current cell return to the first unfixed
// row, while the current column stays as it is.
void TAlignStringGrid::setFixedRows(int n)
{
    if (n < 0)
        indexError();
    if (n >= RowCount())
        throw EInvalidGridOperation("Fixed row count must be less than row count");
    if (n == fixedRows_)
        return;
    fixedRows_ = n;
    topRow_ = n;
    current_.Y = n;
    anchor_ = current_;
    if (options_ & goRowSelect)
        anchor_.X = ColCount() - 1;
    updateScrollBars();
    updateEdit();
    viewport()->update();
}

// Overwrites the width of every column, including those set one by one and those hidden by a
// negative width.
void TAlignStringGrid::setDefaultColWidth(int w)
{
    defaultColWidth_ = w;
    std::fill(colWidths_.begin(), colWidths_.end(), w);
    updateScrollBars();
    placeEditor();
    viewport()->update();
}

void TAlignStringGrid::setDefaultRowHeight(int h)
{
    defaultRowHeight_ = h;
    std::fill(rowHeights_.begin(), rowHeights_.end(), h);
    updateScrollBars();
    placeEditor();
    viewport()->update();
}

void TAlignStringGrid::setGridLineWidth(int w)
{
    gridLineWidth_ = std::max(0, w);
    updateScrollBars();
    placeEditor();
    viewport()->update();
}

int TAlignStringGrid::ColWidths(int ACol) const
{
    checkColIndex(ACol);
    return colWidths_[size_t(ACol)];
}

// A negative width is accepted and hides the column, see Axis::extent. Zero is different: such a
// column still takes up its grid line.
void TAlignStringGrid::setColWidths(int ACol, int w)
{
    checkColIndex(ACol);
    if (colWidths_[size_t(ACol)] == w)
        return;
    colWidths_[size_t(ACol)] = w;
    updateScrollBars();
    placeEditor();
    viewport()->update();
}

int TAlignStringGrid::RowHeights(int ARow) const
{
    checkRowIndex(ARow);
    return rowHeights_[size_t(ARow)];
}

void TAlignStringGrid::setRowHeights(int ARow, int h)
{
    checkRowIndex(ARow);
    if (rowHeights_[size_t(ARow)] == h)
        return;
    rowHeights_[size_t(ARow)] = h;
    updateScrollBars();
    placeEditor();
    viewport()->update();
}

int TAlignStringGrid::ClientWidth() const
{
    return viewport()->width();
}

int TAlignStringGrid::ClientHeight() const
{
    return viewport()->height();
}

// ---------------------------------------------------------------- cells

void TAlignStringGrid::setCells(int ACol, int ARow, const QString& text)
{
    store_.setCell(ACol, ARow, text);
    // An open editor on this cell must show the new text too. It is left alone when it already
    // holds that text, because setPlainText would reset the cursor and the undo history.
    if (editor_ && editor_->isVisible() && editorCell_ == TGridCoord{ACol, ARow}
        && editor_->toPlainText() != text) {
        // The flag marks the change as coming from the grid and not from typing. It has to be up
        // before setPlainText, which signals the change while it runs.
        loadingEditor_ = true;
        editor_->setPlainText(text);
        loadingEditor_ = false;
    }
    viewport()->update();
}

void TAlignStringGrid::emptyRows()
{
    store_.clearTexts(1);
    if (editor_ && editor_->isVisible() && editorCell_.Y >= 1 && !editor_->toPlainText().isEmpty()) {
        loadingEditor_ = true;
        editor_->setPlainText(QString());
        loadingEditor_ = false;
    }
    viewport()->update();
    // Comes after the texts are cleared, so that row 1, which survives the shrinking, is already
    // empty. A grid of a single row grows to two here.
    setRowCount(2);
}

QStringList TAlignStringGrid::Cols(int ACol) const
{
    QStringList out;
    for (int r = 0; r < RowCount(); ++r)
        out << store_.cell(ACol, r);
    return out;
}

// Writes the whole column: rows beyond the end of the list are emptied, and surplus texts are
// ignored. setRows treats a row the same way.
void TAlignStringGrid::setCols(int ACol, const QStringList& texts)
{
    for (int r = 0; r < RowCount(); ++r)
        store_.setCell(ACol, r, r < texts.size() ? texts.at(r) : QString());
    viewport()->update();
}

QStringList TAlignStringGrid::Rows(int ARow) const
{
    QStringList out;
    for (int c = 0; c < ColCount(); ++c)
        out << store_.cell(c, ARow);
    return out;
}

void TAlignStringGrid::setRows(int ARow, const QStringList& texts)
{
    for (int c = 0; c < ColCount(); ++c)
        store_.setCell(c, ARow, c < texts.size() ? texts.at(c) : QString());
    viewport()->update();
}

// ---------------------------------------------------------------- geometry

int TAlignStringGrid::vLineWidth() const
{
    // Either flag is enough to reserve the line after every column, fixed or scrolled, so
    // positions do not depend on which of the two kinds is switched on.
    return (options_ & (goFixedVertLine | goVertLine)) ? gridLineWidth_ : 0;
}

int TAlignStringGrid::hLineWidth() const
{
    return (options_ & (goFixedHorzLine | goHorzLine)) ? gridLineWidth_ : 0;
}

// Columns and rows follow the same rules of size and scrolling; an Axis is
// one of the two directions, so that each rule is written once.
struct TAlignStringGrid::Axis {
    // A reference to the grid's own list, so an Axis is meant for immediate use. colAxis and
    // rowAxis build a new one per call and thus pick up the current counts, scroll position and
    // viewport size.
    const std::vector<int>& sizes; // width of each column or height of each row
    int count;                     // ColCount() or RowCount()
    int lineWidth;                 // grid line after each cell
    int fixed;                     // fixed columns or rows at the start
    int first;                     // first scrolled column or row shown
    int room;                      // viewport width or height

    // The space a cell takes including its line: 64 with a line of 1 gives 65, 0 gives 1, and a
    // negative size gives 0 because a hidden cell loses its line as well.
    int extent(int i) const
    {
        const int s = sizes[size_t(i)];
        return s < 0 ? 0 : s + lineWidth;
    }

    int fixedLength() const
    {
        int n = 0;
        for (int i = 0; i < fixed; ++i)
            n += extent(i);
        return n;
    }

    // Lists the fixed cells, then the scrolled ones from first on, placed directly behind them.
    // With extents of 65, one fixed cell, first 3, count 5 and room 150, the result is cell 0 at
    // 0, cell 3 at 65 and cell 4 at 130. A last cell that is cut off by the edge is included;
    // hidden ones are left out.
    std::vector<Span> visible() const
    {
        std::vector<Span> out;
        int pos = 0;
        auto add = [&](int i) {
            if (sizes[size_t(i)] >= 0)
                out.push_back({i, pos});
            pos += extent(i);
        };
        for (int i = 0; i < fixed && pos < room; ++i)
            add(i);
        for (int i = first; i < count && pos < room; ++i)
            add(i);
        return out;
    }

    // Gives the same position as visible() without building the list. There is no value for an
    // index out of range, one scrolled off before first, or one found to start at or past the end
    // of the room.
    std::optional<int> start(int index) const
    {
        if (index < 0 || index >= count)
            return std::nullopt;
        int pos = 0;
        if (index < fixed) {
            for (int i = 0; i < index; ++i)
                pos += extent(i);
            return pos;
        }
        if (index < first)
            return std::nullopt;
        pos = fixedLength();
        for (int i = first; i < index; ++i) {
            pos += extent(i);
            if (pos >= room)
                return std::nullopt;
        }
        return pos;
    }

    // The largest first scrolled index that still fills the view.
    int maxFirst() const
    {
        // Walks back from the last cell for as long as the cells still fit beside the fixed ones.
        // With 10 cells of 65, one fixed and room 400, 335 remain: cells 5 to 9 take 325 and a
        // sixth would need 390, so the answer is 5. The last cell counts even if it alone is too
        // large.
        const int avail = room - fixedLength();
        int t = count - 1;
        int used = extent(t);
        while (t - 1 >= fixed && used + extent(t - 1) <= avail) {
            --t;
            used += extent(t);
        }
        return std::max(fixed, t);
    }

    // How many scrolled cells fit whole from the first one on.
    int wholeVisibleCount() const
    {
        const int avail = room - fixedLength();
        int n = 0, used = 0;
        // Hidden cells have no extent and are counted along. A cell cut off by the edge ends the
        // count, so the result can be 0, which is why updateScrollBars raises the page step to at
        // least 1.
        for (int i = first; i < count; ++i) {
            used += extent(i);
            if (used > avail)
                break;
            ++n;
        }
        return n;
    }
};

TAlignStringGrid::Axis TAlignStringGrid::colAxis() const
{
    return Axis{colWidths_, ColCount(), vLineWidth(), fixedCols_, leftCol_, viewport()->width()};
}

TAlignStringGrid::Axis TAlignStringGrid::rowAxis() const
{
    return Axis{rowHeights_, RowCount(), hLineWidth(), fixedRows_, topRow_, viewport()->height()};
}

int TAlignStringGrid::colExtent(int c) const
{
    return colAxis().extent(c);
}

int TAlignStringGrid::rowExtent(int r) const
{
    return rowAxis().extent(r);
}

int TAlignStringGrid::fixedWidth() const
{
    return colAxis().fixedLength();
}

int TAlignStringGrid::fixedHeight() const
{
    return rowAxis().fixedLength();
}

std::vector<TAlignStringGrid::Span> TAlignStringGrid::visibleColumns() const
{
    return colAxis().visible();
}

std::vector<TAlignStringGrid::Span> TAlignStringGrid::visibleRows() const
{
    return rowAxis().visible();
}

std::optional<int> TAlignStringGrid::colLeft(int c) const
{
    return colAxis().start(c);
}

std::optional<int> TAlignStringGrid::rowTop(int r) const
{
    return rowAxis().start(r);
}

QRect TAlignStringGrid::CellRect(int ACol, int ARow) const
{
    const auto x = colLeft(ACol);
    const auto y = rowTop(ARow);
    // start() compares with the room only while stepping over scrolled cells. A fixed cell, or the
    // first scrolled one behind wide fixed cells, can therefore still begin outside the viewport
    // and is caught here.
    if (!x || !y || *x >= viewport()->width() || *y >= viewport()->height())
        return QRect();
    // The rectangle excludes the grid line, unlike the extents used for positions.
    return QRect(*x, *y, std::max(0, colWidths_[size_t(ACol)]), std::max(0, rowHeights_[size_t(ARow)]));
}

TGridCoord TAlignStringGrid::MouseCoord(int X, int Y) const
{
    TGridCoord out;
    // The extent includes the line after the cell, so a point on a grid line belongs to the column
    // to its left or the row above it.
    for (const Span& s : visibleColumns())
        if (X >= s.pos && X < s.pos + colExtent(s.index)) {
            out.X = s.index;
            break;
        }
    for (const Span& s : visibleRows())
        if (Y >= s.pos && Y < s.pos + rowExtent(s.index)) {
            out.Y = s.index;
            break;
        }
    // A hit needs both a column and a row; beside or below the cells the result is -1 for both,
    // never a half-filled coordinate.
    if (out.X < 0 || out.Y < 0)
        return TGridCoord{};
    return out;
}

int TAlignStringGrid::maxTopRow() const
{
    return rowAxis().maxFirst();
}

int TAlignStringGrid::maxLeftCol() const
{
    return colAxis().maxFirst();
}

int TAlignStringGrid::VisibleColCount() const
{
    return colAxis().wholeVisibleCount();
}

int TAlignStringGrid::VisibleRowCount() const
{
    return rowAxis().wholeVisibleCount();
}

void TAlignStringGrid::updateScrollBars()
{
    // Setting range and value makes the scroll area call scrollContentsBy. The flag stops that
    // from feeding half-updated bar values back into setTopLeft.
    syncingScrollBars_ = true;
    const int maxTop = maxTopRow();
    const int maxLeft = maxLeftCol();
    // When the viewport grows or rows shrink, the largest useful first row gets smaller and the
    // view is pulled back with it. OnTopLeftChanged is not emitted for such a correction.
    topRow_ = std::clamp(topRow_, fixedRows_, std::max(fixedRows_, maxTop));
    leftCol_ = std::clamp(leftCol_, fixedCols_, std::max(fixedCols_, maxLeft));
    QScrollBar* v = verticalScrollBar();
    // The bars count in row and column indices, not pixels, and start at the first unfixed one.
    v->setRange(fixedRows_, maxTop);
    v->setPageStep(std::max(1, VisibleRowCount()));
    v->setSingleStep(1);
    v->setValue(topRow_);
    QScrollBar* h = horizontalScrollBar();
    h->setRange(fixedCols_, maxLeft);
    h->setPageStep(std::max(1, VisibleColCount()));
    h->setSingleStep(1);
    h->setValue(leftCol_);
    syncingScrollBars_ = false;
}

void TAlignStringGrid::setTopLeft(int top, int left)
{
    // Clamped before the comparison, so a request beyond the end while already at the end changes
    // nothing and emits nothing.
    top = std::clamp(top, fixedRows_, std::max(fixedRows_, maxTopRow()));
    left = std::clamp(left, fixedCols_, std::max(fixedCols_, maxLeftCol()));
    if (top == topRow_ && left == leftCol_)
        return;
    topRow_ = top;
    leftCol_ = left;
    updateScrollBars();
    placeEditor();
    viewport()->update();
    emit OnTopLeftChanged();
}

void TAlignStringGrid::setTopRow(int r)
{
    setTopLeft(r, leftCol_);
}

void TAlignStringGrid::setLeftCol(int c)
{
    setTopLeft(topRow_, c);
}

void TAlignStringGrid::scrollContentsBy(int, int)
{
    if (syncingScrollBars_)
        return;
    // The pixel deltas are ignored, because the bar values are themselves the first row and
    // column.
    setTopLeft(verticalScrollBar()->value(), horizontalScrollBar()->value());
}

void TAlignStringGrid::resizeEvent(QResizeEvent* e)
{
    QAbstractScrollArea::resizeEvent(e);
    updateScrollBars();
    placeEditor();
}

// Scrolls as little as possible to bring the cell into view. The two directions are handled
// separately, and a fixed row or column needs no scrolling in its direction.
void TAlignStringGrid::clampInView(TGridCoord cell)
{
    int top = topRow_, left = leftCol_;
    if (cell.Y >= fixedRows_ && cell.Y < RowCount()) {
        if (cell.Y < top) {
            top = cell.Y;
        } else {
            const int avail = viewport()->height() - fixedHeight();
            auto span = [&] {
                int s = 0;
                for (int r = top; r <= cell.Y; ++r)
                    s += rowExtent(r);
                return s;
            };
            // Moves the first row down until everything from it to the cell fits. With rows of 25,
            // 100 free, top 1 and cell 6, the spans are 150, 125 and 100, so top becomes 3. A row
            // taller than the view stops the loop by becoming the first row itself.
            while (top < cell.Y && span() > avail)
                ++top;
        }
    }
    if (cell.X >= fixedCols_ && cell.X < ColCount()) {
        if (cell.X < left) {
            left = cell.X;
        } else {
            const int avail = viewport()->width() - fixedWidth();
            auto span = [&] {
                int s = 0;
                for (int c = left; c <= cell.X; ++c)
                    s += colExtent(c);
                return s;
            };
            while (left < cell.X && span() > avail)
                ++left;
        }
    }
    setTopLeft(top, left);
}

// ---------------------------------------------------------------- selection

TGridRect TAlignStringGrid::Selection() const
{
    if (currentRowHidden_)
        return TGridRect{-1, -1, -1, -1};
    // The anchor may lie on any side of the current cell, hence the sorting. While the current row
    // is hidden, the -1 values above make inSelection false for every real cell.
    return TGridRect{std::min(current_.X, anchor_.X), std::min(current_.Y, anchor_.Y),
                     std::max(current_.X, anchor_.X), std::max(current_.Y, anchor_.Y)};
}

// Makes the bottom right corner the current cell and the top left one the anchor. It neither asks
// OnSelectCell nor scrolls, and it shows a hidden current row again.
void TAlignStringGrid::setSelection(const TGridRect& r)
{
    anchor_ = TGridCoord{r.Left, r.Top};
    current_ = TGridCoord{r.Right, r.Bottom};
    currentRowHidden_ = false;
    viewport()->update();
}

bool TAlignStringGrid::inSelection(int c, int r) const
{
    const TGridRect s = Selection();
    return c >= s.Left && c <= s.Right && r >= s.Top && r <= s.Bottom;
}

bool TAlignStringGrid::moveCurrent(int ACol, int ARow, bool moveAnchorToo, bool show)
{
    if (ACol < 0 || ARow < 0 || ACol >= ColCount() || ARow >= RowCount())
        indexError();
    bool canSelect = true;
    // The flag goes out by reference and a handler may clear it. The question comes before any
    // change, so a refusal leaves cell, anchor, editor and scroll position untouched.
    emit OnSelectCell(ACol, ARow, canSelect);
    if (!canSelect)
        return false;
    current_ = TGridCoord{ACol, ARow};
    currentRowHidden_ = false;
    if (!(options_ & goAlwaysShowEditor))
        HideEditor();
    // Without goRangeSelect the anchor always follows. Otherwise it can stay behind, and the
    // selection then stretches from it to the new cell.
    if (moveAnchorToo || !(options_ & goRangeSelect)) {
        anchor_ = current_;
        if (options_ & goRowSelect)
            anchor_.X = ColCount() - 1;
    }
    // Must come after the anchor was copied from current_; in row selection the column asked for
    // is replaced by the first unfixed one.
    if (options_ & goRowSelect)
        current_.X = std::min(fixedCols_, ColCount() - 1);
    if (show)
        clampInView(current_);
    // The whole grid repaints, so that the row marker follows.
    viewport()->update();
    return true;
}

void TAlignStringGrid::focusCell(int ACol, int ARow, bool moveAnchorToo)
{
    // The result is not looked at, so the editor update and OnClick also follow a refused move.
    moveCurrent(ACol, ARow, moveAnchorToo, true);
    updateEdit();
    emit OnClick();
}

void TAlignStringGrid::moveAnchor(TGridCoord cell)
{
    // Only a grid with range selection and without editing stretches the selection. In all other
    // cases the current cell moves there itself, with the OnSelectCell question that goes with it.
    if ((options_ & goRangeSelect) && !(options_ & goEditing)) {
        anchor_ = cell;
        if (options_ & goRowSelect)
            anchor_.X = ColCount() - 1;
        clampInView(cell);
        viewport()->update();
    } else {
        moveCurrent(cell.X, cell.Y, true, true);
    }
}

void TAlignStringGrid::hideCurrentRow()
{
    currentRowHidden_ = true;
    viewport()->update();
}

// Setting the row that is already current emits nothing, but it does bring back a mark taken away
// by hideCurrentRow().
void TAlignStringGrid::setRow(int r)
{
    if (r != current_.Y) {
        focusCell(current_.X, r, true);
    } else if (currentRowHidden_) {
        currentRowHidden_ = false;
        viewport()->update();
    }
}

void TAlignStringGrid::setCol(int c)
{
    if (c != current_.X)
        focusCell(c, current_.Y, true);
}

// ---------------------------------------------------------------- options, look

void TAlignStringGrid::setOptions(TGridOptions o)
{
    // Row selection excludes a permanently shown editor. The flag is removed before the
    // comparison, so that setting the same combination again counts as no change.
    if (o & goRowSelect)
        o &= ~TGridOptions(goAlwaysShowEditor);
    if (o == options_)
        return;
    // Stored before the calls below, since moveCurrent and the geometry read options_ rather than
    // the argument.
    options_ = o;
    store_.followEditingOption(bool(o & goEditing));
    if (!editorMode_) {
        if (o & goAlwaysShowEditor)
            ShowEditor();
        else
            HideEditor();
    }
    // Moves to the cell already current only to spread current_ and anchor_ over the whole row.
    // OnSelectCell is asked, but the view does not scroll.
    if (o & goRowSelect)
        moveCurrent(current_.X, current_.Y, true, false);
    updateScrollBars();
    placeEditor();
    viewport()->update();
}

void TAlignStringGrid::setDrawingStyle(TGridDrawingStyle s)
{
    drawingStyle_ = s;
    viewport()->update();
}

void TAlignStringGrid::setScrollBars(TScrollStyle s)
{
    scrollBars_ = s;
    setHorizontalScrollBarPolicy((s == ssHorizontal || s == ssBoth) ? Qt::ScrollBarAsNeeded
                                                                    : Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy((s == ssVertical || s == ssBoth) ? Qt::ScrollBarAsNeeded
                                                                : Qt::ScrollBarAlwaysOff);
}

void TAlignStringGrid::setColor(const QColor& c)
{
    color_ = c;
    viewport()->update();
}

void TAlignStringGrid::setFixedColor(const QColor& c)
{
    fixedColor_ = c;
    viewport()->update();
}

void TAlignStringGrid::setGradientStartColor(const QColor& c)
{
    gradientStart_ = c;
    viewport()->update();
}

void TAlignStringGrid::setGradientEndColor(const QColor& c)
{
    gradientEnd_ = c;
    viewport()->update();
}

void TAlignStringGrid::setDefaultDrawing(bool on)
{
    defaultDrawing_ = on;
    viewport()->update();
}

void TAlignStringGrid::setShowAccelChar(bool on)
{
    if (assignChanged(showAccelChar_, on))
        viewport()->update();
}

void TAlignStringGrid::setShowMarker(bool on)
{
    if (assignChanged(showMarker_, on))
        viewport()->update();
}

void TAlignStringGrid::setFixedColCheckBox(bool on)
{
    if (on == fixedColCheckBox_)
        return;
    fixedColCheckBox_ = on;
    // The check state lives as text in column 0, so switching the boxes on overwrites the texts of
    // the data rows there and switching them off empties them.
    fillCheckColumn(!on ? QString() : checkText(fixedColChecked_));
    viewport()->update();
}

void TAlignStringGrid::setFixedColChecked(bool on)
{
    // Remembered even while the boxes are off and applied when they are switched on. There is no
    // test for an unchanged value, so setting it again also resets rows that were ticked singly.
    fixedColChecked_ = on;
    if (fixedColCheckBox_)
        fillCheckColumn(checkText(on));
    viewport()->update();
}

void TAlignStringGrid::setColAlignment(int ACol, TColAlignment a)
{
    if (assignChanged(store_.column(ACol).alignment, a))
        viewport()->update();
}

void TAlignStringGrid::setColColor(int ACol, const QColor& c)
{
    if (assignChanged(store_.column(ACol).color, c))
        viewport()->update();
}

void TAlignStringGrid::setColEditing(int ACol, bool on)
{
    GridColumnState& s = store_.column(ACol);
    if (!assignChanged(s.editing, on))
        return;
    s.editChange = true;
    viewport()->update();
}

void TAlignStringGrid::setColFont(int ACol, const QFont& f)
{
    if (assignChanged(store_.column(ACol).font, f))
        viewport()->update();
}

void TAlignStringGrid::setColMultiLine(int ACol, bool on)
{
    if (assignChanged(store_.column(ACol).multiLine, on))
        viewport()->update();
}

void TAlignStringGrid::setCellColor(int ACol, int ARow, const QColor& c)
{
    if (store_.cellColor(ACol, ARow) == c)
        return;
    store_.setCellColor(ACol, ARow, c);
    viewport()->update();
}

void TAlignStringGrid::fillCheckColumn(const QString& text)
{
    // Starts below the fixed rows, so the heading of column 0 keeps its text.
    for (int r = fixedRows_; r < RowCount(); ++r)
        store_.setCell(0, r, text);
}

bool TAlignStringGrid::isCheckCell(int ACol, int ARow) const
{
    return fixedColCheckBox_ && fixedCols_ >= 1 && ACol == 0 && ARow >= fixedRows_
        && ARow < RowCount();
}

// ---------------------------------------------------------------- structure

void TAlignStringGrid::MoveColumn(int FromIndex, int ToIndex)
{
    checkColIndex(FromIndex);
    checkColIndex(ToIndex);
    if (FromIndex == ToIndex)
        return;
    // The editor goes first, because its cell is known by index and the indices are about to
    // shift.
    HideEditor();
    // Current cell and anchor are renumbered so that they stay with their contents. Widths and
    // store must then move by the same pair of indices, or a column would lose its width.
    current_.X = movedIndex(current_.X, FromIndex, ToIndex);
    anchor_.X = movedIndex(anchor_.X, FromIndex, ToIndex);
    moveEntry(colWidths_, FromIndex, ToIndex);
    store_.moveColumn(FromIndex, ToIndex);
    updateScrollBars();
    viewport()->update();
    emit OnColumnMoved(FromIndex, ToIndex);
}

void TAlignStringGrid::MoveRow(int FromIndex, int ToIndex)
{
    checkRowIndex(FromIndex);
    checkRowIndex(ToIndex);
    if (FromIndex == ToIndex)
        return;
    HideEditor();
    current_.Y = movedIndex(current_.Y, FromIndex, ToIndex);
    anchor_.Y = movedIndex(anchor_.Y, FromIndex, ToIndex);
    moveEntry(rowHeights_, FromIndex, ToIndex);
    store_.moveRow(FromIndex, ToIndex);
    updateScrollBars();
    viewport()->update();
    emit OnRowMoved(FromIndex, ToIndex);
}

// setColCount can only cut columns off the end, so the unwanted one is moved there first.
// OnColumnMoved is therefore emitted too, unless it was already last. The only column of a grid
// stays, as the count does not go below 1.
void TAlignStringGrid::DeleteColumn(int ACol)
{
    MoveColumn(ACol, ColCount() - 1);
    setColCount(ColCount() - 1);
}

// Works like DeleteColumn: OnRowMoved precedes the shrinking unless the row was already last, and
// a single remaining row is kept.
void TAlignStringGrid::DeleteRow(int ARow)
{
    MoveRow(ARow, RowCount() - 1);
    setRowCount(RowCount() - 1);
}

} // namespace kelpo
