#include "controls/LineText.h"

#include <QLineEdit>

namespace kelpo {

namespace {

// Nothing typed is kept and no input method works on the edit. A read-only
// edit tells no undo; ours are read-only from the start and never held
// typing.
bool holdsNoInput(const QLineEdit* edit)
{
    return !edit->isUndoAvailable() && !edit->isRedoAvailable() && !edit->hasFocus();
}

} // namespace

void setLineText(QLineEdit* edit, const QString& text)
{
    if (edit->text() == text && text.size() <= edit->maxLength() && edit->inputMask().isEmpty() &&
        !edit->validator() && edit->echoMode() == QLineEdit::Normal && holdsNoInput(edit) && !edit->isModified() &&
        !edit->hasSelectedText() && edit->cursorPosition() == text.size())
        return;
    edit->setText(text);
}

void clearLine(QLineEdit* edit)
{
    // A clear of an empty edit moves no cursor, chooses nothing and leaves
    // the modified flag as it is.
    if (edit->text().isEmpty() && edit->inputMask().isEmpty() && holdsNoInput(edit))
        return;
    edit->clear();
}

} // namespace kelpo
