/*
 * Turns keyboard, mouse, wheel and focus events into cell movement, selection, in-place editing,
 * and the sizing and moving of rows and columns. One editor widget is shared by all cells:
 * editorMode_ records that editing is wanted, canEditShow decides whether the editor may appear
 * now, and updateEdit shows, reloads or hides it to match. Text reaches the store through
 * setEditText on each change and again when the editor closes. A mouse press picks a drag mode in
 * state_, mouse moves act on that mode, and the release completes it and puts state_ back to
 * gsNormal.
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

// ---------------------------------------------------------------- editing

QWidget* TAlignStringGrid::InplaceEditor() const
{
    // Can be null, because updateEdit creates the editor only when it is first needed.
    return editor_;
}

// Answers whether the editor may be visible for the current cell right now. It changes nothing, so
// updateEdit and focusInEvent can ask freely.
bool TAlignStringGrid::canEditShow() const
{
    if (current_.X < 0 || current_.Y < 0 || current_.X >= ColCount() || current_.Y >= RowCount())
        return false;
    const GridColumnState& col = store_.column(current_.X);
    // A column with editChange set follows its own editing flag. The grid options and the focus
    // test below are then skipped, so such a column can be edited even when goEditing is off.
    if (col.editChange)
        return col.editing && editorMode_;
    // Focus inside the editor counts as grid focus. Without that, handing focus to the editor
    // would make the next updateEdit hide it again.
    const bool focused = hasFocus() || (editor_ && editor_->hasFocus());
    return (options_ & goEditing) && !(options_ & goRowSelect) && editorMode_
        && ((options_ & goAlwaysShowEditor) || focused);
}

void TAlignStringGrid::ShowEditor()
{
    editorMode_ = true;
    // The mode flag alone shows nothing. updateEdit still runs canEditShow, so the editor may stay
    // hidden after this call, and callers test isVisible() before using it.
    updateEdit();
}

void TAlignStringGrid::HideEditor()
{
    // The flag has to be cleared before hideEdit. Closing the editor can give focus back to the
    // grid, and focusInEvent reopens the editor while editorMode_ is still set.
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
        // updateEdit selects all the text when it loads a cell. Dropping that selection means the
        // next key typed adds to the text instead of replacing it, unlike in showEditorChar.
        QTextCursor c = editor_->textCursor();
        c.clearSelection();
        editor_->setTextCursor(c);
    }
}

// Brings the editor in line with current_ and editorMode_. It may be called repeatedly: while the
// editor is already open on the current cell, the text is not reloaded, so the caret and selection
// survive.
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
        // The editor is still open on the previous cell. Closing it stores that text under the old
        // editorCell_, so this must come before editorCell_ is overwritten.
        if (wasShown)
            hideEdit();
        editorCell_ = current_;
        QString text = store_.cell(current_.X, current_.Y);
        emit OnGetEditText(current_.X, current_.Y, text);
        // Read from the store and not from the local text, so this holds the stored value even if
        // the editor is loaded with something else.
        editorOriginal_ = store_.cell(current_.X, current_.Y);
        // setPlainText raises a change notification just as typing does. The flag makes
        // editorTextChanged ignore it, so loading a cell does not count as an edit.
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

// Stores the text and closes the editor but leaves editorMode_ alone, so a later updateEdit can
// open it again. Does nothing if the editor is missing or already hidden.
void TAlignStringGrid::hideEdit()
{
    if (!editor_ || !editor_->isVisible())
        return;
    // Must be read before hide(), since a hidden widget no longer has the focus.
    const bool hadFocus = editor_->hasFocus();
    // Columns or rows may have been removed while the editor was open. The bounds test then drops
    // the text instead of writing outside the grid.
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
    // An empty rectangle means the cell has no visible area. The editor is then parked far outside
    // the viewport rather than hidden, because every method here treats a hidden editor as closed.
    const QRect r = CellRect(editorCell_.X, editorCell_.Y);
    if (r.isEmpty())
        editor_->setGeometry(-10000, -10000, 1, 1);
    else
        editor_->setGeometry(r);
}

// Starts editing with a typed character. A freshly loaded editor has all its text selected, so the
// character replaces the content; if the editor was already open on this cell, it goes in at the
// caret.
void TAlignStringGrid::showEditorChar(QChar ch)
{
    ShowEditor();
    if (editor_ && editor_->isVisible()) {
        QKeyEvent ev = keyEventFor(ch);
        QCoreApplication::sendEvent(editor_, &ev);
    }
}

// Copies each change straight to the store, so the stored cell stays current during typing and not
// only after the editor closes.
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
    // The width is kept at 1 or more, because a narrow column minus its padding can go below zero:
    // width 3 gives 3 - 5 = -2. The huge height lets wrapped text grow freely, and the division by
    // 4 leaves room for rectangle arithmetic without overflow.
    return fm.boundingRect(QRect(0, 0, std::max(width, 1), INT_MAX / 4), flags, text).height();
}

// Stores a cell text, adjusts the row height if expandRows_ is set, and then emits OnSetEditText.
// The signal goes out even when the text is unchanged, so handlers must accept repeats.
void TAlignStringGrid::setEditText(int ACol, int ARow, const QString& value)
{
    if (store_.cell(ACol, ARow) != value) {
        store_.setCell(ACol, ARow, value);
        viewport()->update();
    }
    if (expandRows_ && ARow >= 0 && ARow < RowCount()) {
        // The row gets the largest of the default height, the edited text plus 5 and each
        // multiLine column's text plus 10. With a default of 24, an edited text 30 high and a
        // multiLine text 45 high, that is max(24, 35, 55) = 55. The result is worked out afresh
        // each time, so a row can shrink again, though not below the default.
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
    // Tab has to be caught here because QWidget::event uses it to move focus between widgets
    // before keyPressEvent would see it. A handler can set key to 0 to stop the move; the event
    // counts as handled either way.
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

// Moves the current cell or scrolls for a navigation key. Returns false only for keys it does not
// know, which tells keyPressEvent to go on and treat the key as a character. Known keys return
// true even if nothing moved.
bool TAlignStringGrid::navigate(int key, Qt::KeyboardModifiers mods)
{
    const bool ctrl = mods & Qt::ControlModifier;
    const bool shift = mods & Qt::ShiftModifier;
    const bool rowSelect = options_ & goRowSelect;
    TGridCoord next = current_;
    // At least one row, so that the page keys still move when no full row fits.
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
        // With whole rows selected, a column move would show no difference, so the arrow scrolls
        // sideways instead.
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
        // With 8 rows per page, PageUp goes from row 20 to row 12, while Ctrl+PageUp goes to the
        // first row in view. Overshoot is corrected by the clamp after the switch.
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
            // Tab runs through the data cells in reading order. With 5 columns of which 1 is
            // fixed, Tab in column 4 of row 2 goes to column 1 of row 3. In the last cell next
            // falls back to current_, so nothing moves.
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
    // Keeps the target out of the fixed cells and inside the grid, so the cases above may
    // overshoot freely.
    next.X = std::clamp(next.X, fixedCols_, ColCount() - 1);
    next.Y = std::clamp(next.Y, fixedRows_, RowCount() - 1);
    if (next != current_)
        focusCell(next.X, next.Y, !shift);
    return true;
}

void TAlignStringGrid::toggleSelectedChecks()
{
    const TGridRect s = Selection();
    // Fixed rows are left out even if the selection reaches into them.
    for (int r = std::max(s.Top, fixedRows_); r <= s.Bottom; ++r)
        store_.toggleCheck(r);
    viewport()->update();
}

// Handles a character that does not start an edit. Returns true when the key has been used up and
// false when the caller may still process it.
bool TAlignStringGrid::gridKeyPress(QChar& key)
{
    // A handler of OnKeyPress may delete the grid. The guarded pointer turns null in that case,
    // and no member may be touched afterwards.
    QPointer<TAlignStringGrid> self(this);
    emit OnKeyPress(key);
    if (!self || key.isNull())
        return true;
    // Character 13 is Enter, which opens the editor and closes it again. With goAlwaysShowEditor
    // there is nothing to toggle, so the key passes through.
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

// A key passes through three stages: the OnKeyDown handler, which can cancel it by setting it to
// 0, then navigate, and last the character handling. Characters are taken from the event itself,
// so a key changed by the handler affects navigation only.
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
    // Backspace (8) and characters from 32 up go into the editor. Other control characters such as
    // Enter go to gridKeyPress, and so does everything when the cell cannot be edited; that is how
    // a space reaches the check toggle.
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
    // Reopens the editor when focus returns while edit mode is still on. updateEdit then hands the
    // focus on to the editor.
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
    // Tests whether the point is close enough to a column or row edge to start sizing; index is
    // written only on a hit. Columns come first, so in the corner where both header areas overlap
    // a column edge wins over a row edge.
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
    // No more mouse moves arrive after the pointer has left, so the hot cell must be cleared here
    // or it would stay lit.
    if (e->type() == QEvent::Leave && hotCell_.X >= 0) {
        hotCell_ = TGridCoord{};
        viewport()->update();
    }
    return QAbstractScrollArea::viewportEvent(e);
}

void TAlignStringGrid::mousePressEvent(QMouseEvent* e)
{
    const QPoint pt = e->position().toPoint();
    // Focus comes first because canEditShow normally requires it; the ShowEditor call below
    // depends on that.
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
            // Remembers how far from the edge the press landed, so the edge does not jump to the
            // pointer. With a left side at 40 and an edge at 100, a press at 102 gives an offset
            // of 2; moving to 132 then sets the width to 132 - 2 - 40 = 90.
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
                    // Only marks the fixed cell as pressed. OnFixedCellClick waits for the
                    // release, which must land on the same cell.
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
                        // In an editable cell the first click selects and a click on the current
                        // cell opens the editor. state_ stays gsNormal here, so no drag selection
                        // starts, and OnClick is sent at once instead of on release.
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
    // Makes the release that follows skip the check toggle, so a double-click toggles once, on its
    // first click.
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
        // The y position is held at 0 or more so that a drag which slips above the grid still
        // finds its column. Row moving does the same with x.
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
        // Sizing cursors appear only while no button is held.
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
    // state_ is reset before anything else, so the signal handlers and the updateEdit call below
    // already see the drag as finished.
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
    // Each wheel event moves the current row by one, whatever the size of its delta. It is
    // accepted even at the first or last row, so a parent widget does not start scrolling there.
    const int dy = e->angleDelta().y();
    if (dy < 0 && current_.Y < RowCount() - 1)
        setRow(current_.Y + 1);
    else if (dy > 0 && current_.Y > fixedRows_)
        setRow(current_.Y - 1);
    e->accept();
}

} // namespace kelpo
