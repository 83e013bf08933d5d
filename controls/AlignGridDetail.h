/*
 * Gives the grid's sources their index error, small list and property helpers, and the text box
 * that edits a cell in place. The box is a child of the grid's viewport and shares the grid's
 * editing state, such as editorOriginal_ and loadingEditor_. A key press goes to the OnKeyDown
 * signal first, then through the navigation cases, then as a character through gridKeyPress, and
 * reaches the text box's own handling if none of these took it. Text changes go back to the grid
 * through editorTextChanged.
 */
#pragma once
// Small helpers shared by the grid's source files.
#include "controls/TAlignStringGrid.h"

#include "controls/FocusWatcher.h"
#include "controls/KeyChar.h"

#include <QApplication>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QPlainTextEdit>
#include <QString>
#include <QTextBlock>
#include <QTextCursor>
#include <stdexcept>
#include <vector>

namespace kelpo::aligngrid {

// Far more than any list of the system holds; keeps the pixel sums in range.
constexpr int kMaxCount = 1 << 22;
constexpr int kSizingTolerance = 3;

[[noreturn]] inline void indexError()
{
    throw std::out_of_range("Grid index out of range");
}

inline void moveEntry(std::vector<int>& v, int from, int to)
{
    // Both indexes must lie inside v. The insert comes after the erase, so `to` is the place in
    // the finished list: {a, b, c, d} with from 0 and to 2 becomes {b, c, a, d}.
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

inline QString checkText(bool checked)
{
    return checked ? QStringLiteral("1") : QStringLiteral("0");
}

inline int alignFlag(TColAlignment a)
{
    switch (a) {
    case tcaRightJustify: return Qt::AlignRight;
    case tcaCenter: return Qt::AlignHCenter;
    case tcaLeftJustify: break;
    }
    // Reached for tcaLeftJustify and for a value outside the enumerators, so a horizontal flag
    // comes back in every case.
    return Qt::AlignLeft;
}

} // namespace kelpo::aligngrid

namespace kelpo {

using namespace aligngrid;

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
        // The signal fires for setPlainText as well as for typing. With the grid as context object
        // the connection ends when the grid is destroyed.
        connect(this, &QPlainTextEdit::textChanged, grid, [grid] { grid->editorTextChanged(); });
    }

    void toggleSelectAll()
    {
        QTextCursor c = textCursor();
        const int len = int(toPlainText().size());
        // Text positions run from 0 to len, so this means all is selected, and also holds for an
        // empty text. The caret then goes to the end without a selection.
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
        // Tab is caught here because QWidget::event can use it to change the focus before
        // keyPressEvent sees it.
        if (e->type() == QEvent::KeyPress) {
            auto* k = static_cast<QKeyEvent*>(e);
            if (k->key() == Qt::Key_Tab || k->key() == Qt::Key_Backtab) {
                // Backward is either Key_Backtab or Key_Tab with Shift held.
                const bool forward = k->key() == Qt::Key_Tab && !(k->modifiers() & Qt::ShiftModifier);
                if (grid_->options_ & TAlignStringGrid::goTabs) {
                    grid_->navigate(forward ? Qt::Key_Tab : Qt::Key_Backtab, k->modifiers());
                } else {
                    // The grid takes the focus first, so that the step to the next or previous
                    // widget starts from the grid and not from the editor inside it.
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
        // A handler that sets key to 0 ends the handling. Another value steers just the switch
        // below; keyChar and the text box still read the event itself.
        emit grid_->OnKeyDown(key, e->modifiers());
        if (key == 0)
            return;
        const bool alwaysShow = grid_->options_ & TAlignStringGrid::goAlwaysShowEditor;
        const QTextCursor c = textCursor();
        const int len = int(toPlainText().size());
        // True for a caret at the end or a fully selected text. In "abc" the full selection sets
        // atEnd and atStart, a caret after "c" sets atEnd alone, and a selected "bc" sets neither.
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
            // This emits textChanged and so runs editorTextChanged; loadingEditor_ is set around
            // it to mark the change as loading, not typing.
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
        // Handlers run by gridKeyPress may delete this editor, so self must be tested before a
        // member is touched again.
        QPointer<TInplaceEdit> self(this);
        if (grid_->gridKeyPress(ch) || !self || ch.isNull())
            return;
        // Carriage return toggles the selection and returns, so it never reaches the text box as a
        // line break.
        if (ch.unicode() == 13) {
            toggleSelectAll();
            return;
        }
        if (ch.unicode() == 27)
            return;
        // An unchanged character keeps its original event; a replaced one needs a new event, since
        // the old one still carries the typed text.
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

} // namespace kelpo
