#include "controls/TAlignStringGrid.h"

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

namespace {
// Far more than any list of the system holds; keeps the pixel sums in range.
constexpr int kMaxCount = 1 << 22;
constexpr int kSizingTolerance = 3;

[[noreturn]] void indexError()
{
    throw std::out_of_range("Grid index out of range");
}

void moveEntry(std::vector<int>& v, int from, int to)
{
    const int x = v[size_t(from)];
    v.erase(v.begin() + from);
    v.insert(v.begin() + to, x);
}

// Sets a property; true when its value changed.
template <class T>
bool assignChanged(T& field, const T& value)
{
    if (field == value)
        return false;
    field = value;
    return true;
}

QString checkText(bool checked)
{
    return checked ? QStringLiteral("1") : QStringLiteral("0");
}

int alignFlag(TColAlignment a)
{
    switch (a) {
    case tcaRightJustify: return Qt::AlignRight;
    case tcaCenter: return Qt::AlignHCenter;
    case tcaLeftJustify: break;
    }
    return Qt::AlignLeft;
}
} // namespace

// The in-place cell editor: a frameless multi-line text box that never takes
// a line break from Enter and hands navigation keys to its grid.
class TInplaceEdit : public QPlainTextEdit {
public:
    explicit TInplaceEdit(TAlignStringGrid* grid)
        : QPlainTextEdit(grid->viewport())
        , grid_(grid)
    {
        setObjectName(QStringLiteral("InplaceEdit"));
        setFrameShape(QFrame::NoFrame);
        setLineWrapMode(QPlainTextEdit::WidgetWidth);
        setWordWrapMode(QTextOption::WordWrap);
        setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        setTabChangesFocus(true);
        setFocusPolicy(Qt::ClickFocus);
        document()->setDocumentMargin(1);
        setContentsMargins(0, 0, 0, 0);
        setViewportMargins(1, 0, 1, 0);
        hide();
        connect(this, &QPlainTextEdit::textChanged, grid, [grid] { grid->editorTextChanged(); });
    }

    void toggleSelectAll()
    {
        QTextCursor c = textCursor();
        const int len = int(toPlainText().size());
        if (c.selectionStart() == 0 && c.selectionEnd() == len) {
            c.clearSelection();
            c.movePosition(QTextCursor::End);
        } else {
            c.select(QTextCursor::Document);
        }
        setTextCursor(c);
    }

    void typeKey(QKeyEvent* e) { QPlainTextEdit::keyPressEvent(e); }

protected:
    bool event(QEvent* e) override
    {
        if (e->type() == QEvent::KeyPress) {
            auto* k = static_cast<QKeyEvent*>(e);
            if (k->key() == Qt::Key_Tab || k->key() == Qt::Key_Backtab) {
                const bool forward = k->key() == Qt::Key_Tab && !(k->modifiers() & Qt::ShiftModifier);
                if (grid_->options_ & TAlignStringGrid::goTabs) {
                    grid_->navigate(forward ? Qt::Key_Tab : Qt::Key_Backtab, k->modifiers());
                } else {
                    grid_->setFocus(Qt::TabFocusReason);
                    grid_->focusNextPrevChild(forward);
                }
                return true;
            }
        }
        return QPlainTextEdit::event(e);
    }

    void keyPressEvent(QKeyEvent* e) override
    {
        int key = e->key();
        emit grid_->OnKeyDown(key, e->modifiers());
        if (key == 0)
            return;
        const bool alwaysShow = grid_->options_ & TAlignStringGrid::goAlwaysShowEditor;
        const QTextCursor c = textCursor();
        const int len = int(toPlainText().size());
        const bool atEnd = c.selectionEnd() == len && (c.selectionStart() == 0 || !c.hasSelection());
        const bool atStart = c.selectionStart() == 0 && (c.selectionEnd() == len || !c.hasSelection());
        switch (key) {
        case Qt::Key_Up:
        case Qt::Key_Down:
        case Qt::Key_PageUp:
        case Qt::Key_PageDown:
            grid_->navigate(key, e->modifiers());
            return;
        case Qt::Key_Escape:
            // Back to the text the cell had when the editor opened.
            grid_->loadingEditor_ = true;
            setPlainText(grid_->editorOriginal_);
            grid_->loadingEditor_ = false;
            if (alwaysShow)
                grid_->setEditText(grid_->editorCell_.X, grid_->editorCell_.Y, grid_->editorOriginal_);
            else
                grid_->HideEditor();
            return;
        case Qt::Key_Left:
        case Qt::Key_Home:
            if (alwaysShow && atStart) {
                grid_->navigate(key, e->modifiers());
                return;
            }
            break;
        case Qt::Key_Right:
        case Qt::Key_End:
            if (alwaysShow && atEnd) {
                grid_->navigate(key, e->modifiers());
                return;
            }
            break;
        case Qt::Key_F2: {
            QTextCursor d = textCursor();
            d.clearSelection();
            setTextCursor(d);
            return;
        }
        default:
            break;
        }
        const QChar typed = keyChar(e);
        if (typed.isNull()) {
            QPlainTextEdit::keyPressEvent(e);
            return;
        }
        QChar ch = typed;
        QPointer<TInplaceEdit> self(this);
        if (grid_->gridKeyPress(ch) || !self || ch.isNull())
            return;
        if (ch.unicode() == 13) {
            toggleSelectAll();
            return;
        }
        if (ch.unicode() == 27)
            return;
        if (ch == typed) {
            QPlainTextEdit::keyPressEvent(e);
        } else {
            QKeyEvent changed = keyEventFor(ch);
            QPlainTextEdit::keyPressEvent(&changed);
        }
    }

private:
    TAlignStringGrid* grid_;
};

TAlignStringGrid::TAlignStringGrid(QWidget* parent)
    : QAbstractScrollArea(parent)
    , store_(5, 5, AlignGridStore::NewColumn{})
{
    options_ = TGridOptions(goFixedVertLine | goFixedHorzLine | goVertLine | goHorzLine | goRangeSelect);
    color_ = palette().color(QPalette::Base);
    fixedColor_ = palette().color(QPalette::Button);
    gradientStart_ = Qt::white;
    gradientEnd_ = palette().color(QPalette::Button);
    // The five first columns take the window colour and the grid font.
    store_ = AlignGridStore(5, 5, newColumnDefaults());
    colWidths_.assign(5, defaultColWidth_);
    rowHeights_.assign(5, defaultRowHeight_);

    setFocusPolicy(Qt::StrongFocus);
    viewport()->setMouseTracking(true);
    viewport()->setAutoFillBackground(false);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);

    watcher_ = new FocusWatcher(this);
    connect(watcher_, &FocusWatcher::entered, this, &TAlignStringGrid::OnEnter);
    connect(watcher_, &FocusWatcher::exited, this, &TAlignStringGrid::OnExit);
    updateScrollBars();
}

TAlignStringGrid::~TAlignStringGrid() = default;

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
    n = std::max(1, n);
    if (n > kMaxCount)
        throw EInvalidGridOperation("Grid too large for operation");
    if (editor_ && editor_->isVisible() && editorCell_.X >= n)
        hideEdit();
    store_.setColCount(n, newColumnDefaults());
    colWidths_.resize(size_t(n), defaultColWidth_);
    if (fixedCols_ >= n)
        fixedCols_ = n - 1;
    sizeChanged();
}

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

void TAlignStringGrid::sizeChanged()
{
    auto clampCoord = [this](TGridCoord& p) {
        p.X = std::clamp(p.X, 0, ColCount() - 1);
        p.Y = std::clamp(p.Y, 0, RowCount() - 1);
    };
    clampCoord(current_);
    clampCoord(anchor_);
    if (options_ & goRowSelect) {
        current_.X = std::min(fixedCols_, ColCount() - 1);
        anchor_.X = ColCount() - 1;
    }
    topRow_ = std::max(topRow_, fixedRows_);
    leftCol_ = std::max(leftCol_, fixedCols_);
    updateScrollBars();
    placeEditor();
    viewport()->update();
}

void TAlignStringGrid::setFixedCols(int n)
{
    if (n < 0)
        indexError();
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
    if (editor_ && editor_->isVisible() && editorCell_ == TGridCoord{ACol, ARow}
        && editor_->toPlainText() != text) {
        loadingEditor_ = true;
        editor_->setPlainText(text);
        loadingEditor_ = false;
    }
    viewport()->update();
}

QStringList TAlignStringGrid::Cols(int ACol) const
{
    QStringList out;
    for (int r = 0; r < RowCount(); ++r)
        out << store_.cell(ACol, r);
    return out;
}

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
    return (options_ & (goFixedVertLine | goVertLine)) ? gridLineWidth_ : 0;
}

int TAlignStringGrid::hLineWidth() const
{
    return (options_ & (goFixedHorzLine | goHorzLine)) ? gridLineWidth_ : 0;
}

// Columns and rows follow the same rules of size and scrolling; an Axis is
// one of the two directions, so that each rule is written once.
struct TAlignStringGrid::Axis {
    const std::vector<int>& sizes; // width of each column or height of each row
    int count;                     // ColCount() or RowCount()
    int lineWidth;                 // grid line after each cell
    int fixed;                     // fixed columns or rows at the start
    int first;                     // first scrolled column or row shown
    int room;                      // viewport width or height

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
    if (!x || !y || *x >= viewport()->width() || *y >= viewport()->height())
        return QRect();
    return QRect(*x, *y, std::max(0, colWidths_[size_t(ACol)]), std::max(0, rowHeights_[size_t(ARow)]));
}

TGridCoord TAlignStringGrid::MouseCoord(int X, int Y) const
{
    TGridCoord out;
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
    syncingScrollBars_ = true;
    const int maxTop = maxTopRow();
    const int maxLeft = maxLeftCol();
    topRow_ = std::clamp(topRow_, fixedRows_, std::max(fixedRows_, maxTop));
    leftCol_ = std::clamp(leftCol_, fixedCols_, std::max(fixedCols_, maxLeft));
    QScrollBar* v = verticalScrollBar();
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
    setTopLeft(verticalScrollBar()->value(), horizontalScrollBar()->value());
}

void TAlignStringGrid::resizeEvent(QResizeEvent* e)
{
    QAbstractScrollArea::resizeEvent(e);
    updateScrollBars();
    placeEditor();
}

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
    return TGridRect{std::min(current_.X, anchor_.X), std::min(current_.Y, anchor_.Y),
                     std::max(current_.X, anchor_.X), std::max(current_.Y, anchor_.Y)};
}

void TAlignStringGrid::setSelection(const TGridRect& r)
{
    anchor_ = TGridCoord{r.Left, r.Top};
    current_ = TGridCoord{r.Right, r.Bottom};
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
    emit OnSelectCell(ACol, ARow, canSelect);
    if (!canSelect)
        return false;
    current_ = TGridCoord{ACol, ARow};
    if (!(options_ & goAlwaysShowEditor))
        HideEditor();
    if (moveAnchorToo || !(options_ & goRangeSelect)) {
        anchor_ = current_;
        if (options_ & goRowSelect)
            anchor_.X = ColCount() - 1;
    }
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
    moveCurrent(ACol, ARow, moveAnchorToo, true);
    updateEdit();
    emit OnClick();
}

void TAlignStringGrid::moveAnchor(TGridCoord cell)
{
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

void TAlignStringGrid::setRow(int r)
{
    if (r != current_.Y)
        focusCell(current_.X, r, true);
}

void TAlignStringGrid::setCol(int c)
{
    if (c != current_.X)
        focusCell(c, current_.Y, true);
}

// ---------------------------------------------------------------- options, look

void TAlignStringGrid::setOptions(TGridOptions o)
{
    if (o & goRowSelect)
        o &= ~TGridOptions(goAlwaysShowEditor);
    if (o == options_)
        return;
    options_ = o;
    store_.followEditingOption(bool(o & goEditing));
    if (!editorMode_) {
        if (o & goAlwaysShowEditor)
            ShowEditor();
        else
            HideEditor();
    }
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
    fillCheckColumn(!on ? QString() : checkText(fixedColChecked_));
    viewport()->update();
}

void TAlignStringGrid::setFixedColChecked(bool on)
{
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
    HideEditor();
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

void TAlignStringGrid::DeleteColumn(int ACol)
{
    MoveColumn(ACol, ColCount() - 1);
    setColCount(ColCount() - 1);
}

void TAlignStringGrid::DeleteRow(int ARow)
{
    MoveRow(ARow, RowCount() - 1);
    setRowCount(RowCount() - 1);
}

// ---------------------------------------------------------------- editing

QWidget* TAlignStringGrid::InplaceEditor() const
{
    return editor_;
}

bool TAlignStringGrid::canEditShow() const
{
    if (current_.X < 0 || current_.Y < 0 || current_.X >= ColCount() || current_.Y >= RowCount())
        return false;
    const GridColumnState& col = store_.column(current_.X);
    if (col.editChange)
        return col.editing && editorMode_;
    const bool focused = hasFocus() || (editor_ && editor_->hasFocus());
    return (options_ & goEditing) && !(options_ & goRowSelect) && editorMode_
        && ((options_ & goAlwaysShowEditor) || focused);
}

void TAlignStringGrid::ShowEditor()
{
    editorMode_ = true;
    updateEdit();
}

void TAlignStringGrid::HideEditor()
{
    editorMode_ = false;
    hideEdit();
}

void TAlignStringGrid::setEditorMode(bool on)
{
    if (!on) {
        HideEditor();
        return;
    }
    ShowEditor();
    if (editor_ && editor_->isVisible()) {
        QTextCursor c = editor_->textCursor();
        c.clearSelection();
        editor_->setTextCursor(c);
    }
}

void TAlignStringGrid::updateEdit()
{
    if (!canEditShow()) {
        hideEdit();
        return;
    }
    if (!editor_)
        editor_ = new TInplaceEdit(this);
    const bool wasShown = editor_->isVisible();
    if (!wasShown || editorCell_ != current_) {
        if (wasShown)
            hideEdit();
        editorCell_ = current_;
        QString text = store_.cell(current_.X, current_.Y);
        emit OnGetEditText(current_.X, current_.Y, text);
        editorOriginal_ = store_.cell(current_.X, current_.Y);
        loadingEditor_ = true;
        editor_->setFont(font());
        editor_->setPlainText(text);
        editor_->selectAll();
        loadingEditor_ = false;
        placeEditor();
        editor_->show();
    }
    if (hasFocus())
        editor_->setFocus(Qt::OtherFocusReason);
    viewport()->update();
}

void TAlignStringGrid::hideEdit()
{
    if (!editor_ || !editor_->isVisible())
        return;
    const bool hadFocus = editor_->hasFocus();
    const TGridCoord cell = editorCell_;
    // The text is stored once more as the editor closes.
    if (cell.X < ColCount() && cell.Y < RowCount())
        setEditText(cell.X, cell.Y, editor_->toPlainText());
    editor_->hide();
    if (hadFocus)
        setFocus(Qt::OtherFocusReason);
    viewport()->update();
}

void TAlignStringGrid::placeEditor()
{
    if (!editor_ || !editor_->isVisible())
        return;
    const QRect r = CellRect(editorCell_.X, editorCell_.Y);
    if (r.isEmpty())
        editor_->setGeometry(-10000, -10000, 1, 1);
    else
        editor_->setGeometry(r);
}

void TAlignStringGrid::showEditorChar(QChar ch)
{
    ShowEditor();
    if (editor_ && editor_->isVisible()) {
        QKeyEvent ev = keyEventFor(ch);
        QCoreApplication::sendEvent(editor_, &ev);
    }
}

void TAlignStringGrid::editorTextChanged()
{
    if (loadingEditor_ || !editor_ || !editor_->isVisible())
        return;
    setEditText(editorCell_.X, editorCell_.Y, editor_->toPlainText());
}

int TAlignStringGrid::textHeight(const QString& text, int width) const
{
    const QFontMetrics fm(font());
    const int flags = Qt::TextWordWrap | (showAccelChar_ ? Qt::TextShowMnemonic : 0);
    return fm.boundingRect(QRect(0, 0, std::max(width, 1), INT_MAX / 4), flags, text).height();
}

void TAlignStringGrid::setEditText(int ACol, int ARow, const QString& value)
{
    if (store_.cell(ACol, ARow) != value) {
        store_.setCell(ACol, ARow, value);
        viewport()->update();
    }
    if (expandRows_ && ARow >= 0 && ARow < RowCount()) {
        const int h1 = textHeight(value, colWidths_[size_t(ACol)] - 5) + 5;
        int h2 = defaultRowHeight_;
        for (int c = 0; c < ColCount(); ++c)
            if (store_.column(c).multiLine)
                h2 = std::max(h2, textHeight(store_.cell(c, ARow), colWidths_[size_t(c)] - 5) + 10);
        setRowHeights(ARow, std::max({defaultRowHeight_, h1, h2}));
    }
    emit OnSetEditText(ACol, ARow, value);
}

// ---------------------------------------------------------------- keys

bool TAlignStringGrid::event(QEvent* e)
{
    if (e->type() == QEvent::KeyPress && (options_ & goTabs)) {
        auto* k = static_cast<QKeyEvent*>(e);
        if (k->key() == Qt::Key_Tab || k->key() == Qt::Key_Backtab) {
            int key = k->key();
            emit OnKeyDown(key, k->modifiers());
            if (key != 0)
                navigate(key, k->modifiers());
            return true;
        }
    }
    return QAbstractScrollArea::event(e);
}

bool TAlignStringGrid::navigate(int key, Qt::KeyboardModifiers mods)
{
    const bool ctrl = mods & Qt::ControlModifier;
    const bool shift = mods & Qt::ShiftModifier;
    const bool rowSelect = options_ & goRowSelect;
    TGridCoord next = current_;
    const int pageRows = std::max(1, VisibleRowCount());
    switch (key) {
    case Qt::Key_Up:
        if (ctrl) {
            setTopRow(topRow_ - 1);
            return true;
        }
        --next.Y;
        break;
    case Qt::Key_Down:
        if (ctrl) {
            setTopRow(topRow_ + 1);
            return true;
        }
        ++next.Y;
        break;
    case Qt::Key_Left:
        if (ctrl || rowSelect) {
            setLeftCol(leftCol_ - 1);
            return true;
        }
        --next.X;
        break;
    case Qt::Key_Right:
        if (ctrl || rowSelect) {
            setLeftCol(leftCol_ + 1);
            return true;
        }
        ++next.X;
        break;
    case Qt::Key_PageUp:
        next.Y = ctrl ? topRow_ : next.Y - pageRows;
        break;
    case Qt::Key_PageDown:
        next.Y = ctrl ? topRow_ + pageRows - 1 : next.Y + pageRows;
        break;
    case Qt::Key_Home:
        if (ctrl || rowSelect)
            next.Y = fixedRows_;
        next.X = fixedCols_;
        break;
    case Qt::Key_End:
        if (ctrl || rowSelect)
            next.Y = RowCount() - 1;
        next.X = ColCount() - 1;
        break;
    case Qt::Key_Tab:
    case Qt::Key_Backtab: {
        const bool back = key == Qt::Key_Backtab || shift;
        if (!back) {
            if (++next.X >= ColCount()) {
                next.X = fixedCols_;
                if (++next.Y >= RowCount())
                    next = current_;
            }
        } else {
            if (--next.X < fixedCols_) {
                next.X = ColCount() - 1;
                if (--next.Y < fixedRows_)
                    next = current_;
            }
        }
        if (next != current_)
            focusCell(next.X, next.Y, true);
        return true;
    }
    case Qt::Key_F2:
        setEditorMode(true);
        return true;
    default:
        return false;
    }
    next.X = std::clamp(next.X, fixedCols_, ColCount() - 1);
    next.Y = std::clamp(next.Y, fixedRows_, RowCount() - 1);
    if (next != current_)
        focusCell(next.X, next.Y, !shift);
    return true;
}

void TAlignStringGrid::toggleSelectedChecks()
{
    const TGridRect s = Selection();
    for (int r = s.Top; r <= s.Bottom; ++r)
        store_.toggleCheck(r);
    viewport()->update();
}

bool TAlignStringGrid::gridKeyPress(QChar& key)
{
    QPointer<TAlignStringGrid> self(this);
    emit OnKeyPress(key);
    if (!self || key.isNull())
        return true;
    if (key.unicode() == 13 && !(options_ & goAlwaysShowEditor)) {
        if (!editorMode_) {
            ShowEditor();
            return true;
        }
        if (editor_ && editor_->isVisible() && store_.column(editorCell_.X).multiLine)
            return false; // the editor keeps it
        HideEditor();
        return true;
    }
    if (key == QLatin1Char(' ') && fixedColCheckBox_ && !editorMode_)
        toggleSelectedChecks();
    return false;
}

void TAlignStringGrid::keyPressEvent(QKeyEvent* e)
{
    int key = e->key();
    emit OnKeyDown(key, e->modifiers());
    if (key == 0)
        return;
    if (navigate(key, e->modifiers()))
        return;
    QChar ch = keyChar(e);
    if (ch.isNull()) {
        e->ignore();
        return;
    }
    const bool editable = (options_ & goEditing) || store_.column(current_.X).editing;
    if (editable && (ch.unicode() == 8 || ch.unicode() >= 32)) {
        showEditorChar(ch);
        return;
    }
    gridKeyPress(ch);
}

void TAlignStringGrid::keyReleaseEvent(QKeyEvent* e)
{
    int key = e->key();
    emit OnKeyUp(key, e->modifiers());
    if (key != 0)
        QAbstractScrollArea::keyReleaseEvent(e);
}

void TAlignStringGrid::focusInEvent(QFocusEvent* e)
{
    QAbstractScrollArea::focusInEvent(e);
    if (editorMode_ && canEditShow())
        updateEdit();
    viewport()->update();
}

void TAlignStringGrid::focusOutEvent(QFocusEvent* e)
{
    QAbstractScrollArea::focusOutEvent(e);
    viewport()->update();
}

void TAlignStringGrid::changeEvent(QEvent* e)
{
    QAbstractScrollArea::changeEvent(e);
    if (e->type() == QEvent::FontChange && editor_)
        editor_->setFont(font());
    if (e->type() == QEvent::EnabledChange)
        viewport()->update();
}

// ---------------------------------------------------------------- mouse

TAlignStringGrid::GridState TAlignStringGrid::sizingStateAt(int x, int y, int* index) const
{
    if ((options_ & goColSizing) && y < fixedHeight()) {
        for (const Span& s : visibleColumns()) {
            const int edge = s.pos + std::max(0, colWidths_[size_t(s.index)]);
            if (std::abs(x - edge) <= kSizingTolerance) {
                *index = s.index;
                return gsColSizing;
            }
        }
    }
    if ((options_ & goRowSizing) && x < fixedWidth()) {
        for (const Span& s : visibleRows()) {
            const int edge = s.pos + std::max(0, rowHeights_[size_t(s.index)]);
            if (std::abs(y - edge) <= kSizingTolerance) {
                *index = s.index;
                return gsRowSizing;
            }
        }
    }
    return gsNormal;
}

bool TAlignStringGrid::viewportEvent(QEvent* e)
{
    if (e->type() == QEvent::Leave && hotCell_.X >= 0) {
        hotCell_ = TGridCoord{};
        viewport()->update();
    }
    return QAbstractScrollArea::viewportEvent(e);
}

void TAlignStringGrid::mousePressEvent(QMouseEvent* e)
{
    const QPoint pt = e->position().toPoint();
    if (focusPolicy() & Qt::ClickFocus)
        setFocus(Qt::MouseFocusReason);
    pressStartedRowResize_ = false;
    pressWasDouble_ = false;
    fixedPressed_ = false;
    if (e->button() == Qt::LeftButton) {
        int index = -1;
        const GridState sizing = sizingStateAt(pt.x(), pt.y(), &index);
        if (sizing != gsNormal) {
            state_ = sizing;
            sizingIndex_ = index;
            if (sizing == gsColSizing)
                sizingOffset_ = pt.x() - (*colLeft(index) + std::max(0, colWidths_[size_t(index)]));
            else
                sizingOffset_ = pt.y() - (*rowTop(index) + std::max(0, rowHeights_[size_t(index)]));
            pressStartedRowResize_ = sizing == gsRowSizing;
        } else {
            const TGridCoord cell = MouseCoord(pt.x(), pt.y());
            if (cell.X >= 0) {
                const bool titleCell = cell.Y < fixedRows_ && cell.X >= fixedCols_;
                const bool sideCell = cell.X < fixedCols_ && cell.Y >= fixedRows_;
                if (((options_ & goFixedColClick) && sideCell) || ((options_ & goFixedRowClick) && titleCell)) {
                    fixedPressed_ = true;
                    pressedCell_ = cell;
                    viewport()->update();
                }
                if ((options_ & goColMoving) && titleCell) {
                    state_ = gsColMoving;
                    moveIndex_ = movePos_ = cell.X;
                } else if ((options_ & goRowMoving) && sideCell) {
                    state_ = gsRowMoving;
                    moveIndex_ = movePos_ = cell.Y;
                } else if (cell.X >= fixedCols_ && cell.Y >= fixedRows_) {
                    if ((options_ & goEditing) || store_.column(cell.X).editing) {
                        if (cell == current_) {
                            ShowEditor();
                        } else {
                            moveCurrent(cell.X, cell.Y, true, true);
                            updateEdit();
                        }
                        emit OnClick();
                    } else {
                        if ((e->modifiers() & Qt::ShiftModifier) && (options_ & goRangeSelect))
                            moveAnchor(cell);
                        else
                            moveCurrent(cell.X, cell.Y, true, true);
                        state_ = gsSelecting;
                    }
                }
            }
        }
    }
    emit OnMouseDown(e->button(), e->modifiers(), pt.x(), pt.y());
}

void TAlignStringGrid::mouseDoubleClickEvent(QMouseEvent* e)
{
    const QPoint pt = e->position().toPoint();
    pressWasDouble_ = true;
    pressStartedRowResize_ = false;
    if (e->button() == Qt::LeftButton)
        emit OnDblClick();
    emit OnMouseDown(e->button(), e->modifiers(), pt.x(), pt.y());
}

void TAlignStringGrid::mouseMoveEvent(QMouseEvent* e)
{
    const QPoint pt = e->position().toPoint();
    switch (state_) {
    case gsSelecting: {
        TGridCoord cell = MouseCoord(pt.x(), pt.y());
        if (cell.X >= fixedCols_ && cell.Y >= fixedRows_ && cell != anchor_)
            moveAnchor(cell);
        break;
    }
    case gsColSizing: {
        const int left = colLeft(sizingIndex_).value_or(0);
        setColWidths(sizingIndex_, std::max(0, pt.x() - sizingOffset_ - left));
        break;
    }
    case gsRowSizing: {
        const int top = rowTop(sizingIndex_).value_or(0);
        setRowHeights(sizingIndex_, std::max(0, pt.y() - sizingOffset_ - top));
        break;
    }
    case gsColMoving: {
        const TGridCoord cell = MouseCoord(pt.x(), std::max(0, pt.y()));
        if (cell.X >= fixedCols_)
            movePos_ = cell.X;
        break;
    }
    case gsRowMoving: {
        const TGridCoord cell = MouseCoord(std::max(0, pt.x()), pt.y());
        if (cell.Y >= fixedRows_)
            movePos_ = cell.Y;
        break;
    }
    case gsNormal: {
        int index = -1;
        const GridState sizing = e->buttons() == Qt::NoButton ? sizingStateAt(pt.x(), pt.y(), &index) : gsNormal;
        if (sizing == gsColSizing)
            viewport()->setCursor(Qt::SplitHCursor);
        else if (sizing == gsRowSizing)
            viewport()->setCursor(Qt::SplitVCursor);
        else
            viewport()->unsetCursor();
        if (options_ & goFixedHotTrack) {
            TGridCoord cell = MouseCoord(pt.x(), pt.y());
            if (!(cell.X >= 0 && (cell.X < fixedCols_ || cell.Y < fixedRows_)))
                cell = TGridCoord{};
            if (cell != hotCell_) {
                hotCell_ = cell;
                viewport()->update();
            }
        }
        break;
    }
    default:
        break;
    }
    emit OnMouseMove(e->modifiers(), pt.x(), pt.y());
}

void TAlignStringGrid::mouseReleaseEvent(QMouseEvent* e)
{
    const QPoint pt = e->position().toPoint();
    const GridState state = state_;
    state_ = gsNormal;
    switch (state) {
    case gsSelecting:
        updateEdit();
        emit OnClick();
        break;
    case gsColMoving:
        if (movePos_ != moveIndex_)
            MoveColumn(moveIndex_, movePos_);
        break;
    case gsRowMoving:
        if (movePos_ != moveIndex_)
            MoveRow(moveIndex_, movePos_);
        break;
    default:
        break;
    }
    if (fixedPressed_) {
        fixedPressed_ = false;
        viewport()->update();
        if (MouseCoord(pt.x(), pt.y()) == pressedCell_)
            emit OnFixedCellClick(this, pressedCell_.X, pressedCell_.Y);
    }
    emit OnMouseUp(e->button(), e->modifiers(), pt.x(), pt.y());

    // A click on a check cell toggles it after the standard handling.
    if (!pressStartedRowResize_ && e->button() == Qt::LeftButton && !pressWasDouble_) {
        const TGridCoord cell = MouseCoord(pt.x(), pt.y());
        if (cell.X >= 0 && isCheckCell(cell.X, cell.Y)) {
            store_.toggleCheck(cell.Y);
            viewport()->update();
            emit OnCheckBoxClick(this, 0, cell.Y);
        }
    }
    pressWasDouble_ = false;
    pressStartedRowResize_ = false;
}

void TAlignStringGrid::wheelEvent(QWheelEvent* e)
{
    const int dy = e->angleDelta().y();
    if (dy < 0 && current_.Y < RowCount() - 1)
        setRow(current_.Y + 1);
    else if (dy > 0 && current_.Y > fixedRows_)
        setRow(current_.Y - 1);
    e->accept();
}

// ---------------------------------------------------------------- drawing

void TAlignStringGrid::paintEvent(QPaintEvent*)
{
    QPainter p(viewport());
    p.fillRect(viewport()->rect(), color_);
    const std::vector<Span> cols = visibleColumns();
    const std::vector<Span> rows = visibleRows();
    for (const Span& r : rows)
        for (const Span& c : cols)
            drawCell(p, c.index, r.index,
                     QRect(c.pos, r.pos, std::max(0, colWidths_[size_t(c.index)]),
                           std::max(0, rowHeights_[size_t(r.index)])));

    // The focus rectangle around the current cell (or row).
    if (hasFocus() && !(editor_ && editor_->isVisible())) {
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

void TAlignStringGrid::drawCell(QPainter& p, int c, int r, const QRect& rect)
{
    const bool fixed = c < fixedCols_ || r < fixedRows_;
    const bool vLine = fixed ? bool(options_ & goFixedVertLine) : bool(options_ & goVertLine);
    const bool hLine = fixed ? bool(options_ & goFixedHorzLine) : bool(options_ & goHorzLine);
    const int lw = vLineWidth(), lh = hLineWidth();
    QRect fill = rect;
    if (!vLine)
        fill.setWidth(rect.width() + lw);
    if (!hLine)
        fill.setHeight(rect.height() + lh);

    const QColor fixedLine = drawingStyle_ == gdsClassic ? QColor(Qt::black) : QColor(0xA0, 0xA0, 0xA0);
    const QColor dataLine = color_ == QColor(0xC0, 0xC0, 0xC0) ? QColor(Qt::gray) : QColor(0xC0, 0xC0, 0xC0);
    const QColor lineColor = fixed ? fixedLine : dataLine;
    if (vLine && lw > 0)
        p.fillRect(QRect(rect.right() + 1, rect.top(), lw, rect.height() + lh), lineColor);
    if (hLine && lh > 0)
        p.fillRect(QRect(rect.left(), rect.bottom() + 1, rect.width() + lw, lh), lineColor);

    if (!defaultDrawing_)
        return;

    const bool selected = !fixed && inSelection(c, r);
    const bool focused = hasFocus() && c == current_.X && r == current_.Y;
    const bool highlight =
        selected && (!focused || (options_ & goDrawFocusSelected) || (options_ & goRowSelect));

    p.save();
    p.setClipRect(fill);
    p.setFont(font());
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

void TAlignStringGrid::drawHighlight(QPainter& p, int c, int r, const QRect& fill, QColor* textColor)
{
    switch (drawingStyle_) {
    case gdsThemed: {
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
    edge(box, QColor(0xA0, 0xA0, 0xA0), QColor(Qt::white));
    edge(box.adjusted(1, 1, -1, -1), QColor(0x69, 0x69, 0x69), QColor(0xE3, 0xE3, 0xE3));
}

void TAlignStringGrid::drawTick(QPainter& p, const QRect& rect)
{
    const int w = rect.width(), h = rect.height();
    const int l = (w - 13) / 2, rgt = (w + 13) / 2;
    const int t = rect.top() + (h - 13) / 2;
    p.setPen(QPen(isEnabled() ? QColor(Qt::black) : QColor(0x80, 0x80, 0x80), 1));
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
    const QPoint tri[3] = {QPoint(left, top), QPoint(left, bottom), QPoint(right, top + (bottom - top) / 2)};
    p.setPen(Qt::black);
    p.setBrush(Qt::black);
    p.drawPolygon(tri, 3);
    p.setBrush(Qt::NoBrush);
}

} // namespace kelpo
