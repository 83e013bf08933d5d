#pragma once
// Writing a line edit at a load, a show or a clear without redoing what it
// shows already: QLineEdit lays its text out anew on every setText and
// clear, even with the text it holds.
#include <QString>

class QLineEdit;

namespace kelpo {

// As QLineEdit::setText(text). An edit that shows exactly the state that call
// leaves (that text, the cursor at its end, nothing chosen, not modified,
// nothing to undo or redo) and has no mask, validator, hidden echo or focus is
// left as it is: the call would change nothing and emit no signal.
void setLineText(QLineEdit* edit, const QString& text);
// As QLineEdit::clear(). An empty edit with nothing to undo or redo and no
// focus is left as it is.
void clearLine(QLineEdit* edit);

} // namespace kelpo
