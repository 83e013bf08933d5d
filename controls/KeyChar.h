#pragma once
// The character that a key press types, as the key filters of the controls
// judge it: control keys as their codes (Ctrl+C = 3, Ctrl+V = 22, backspace
// 8, Enter 13, Escape 27), a printable key as its text; a null QChar for keys
// that type nothing (arrows, Delete, Tab, function keys).
#include <QChar>
#include <QKeyEvent>

namespace kelpo {

inline QChar keyChar(const QKeyEvent* e)
{
    const int k = e->key();
    const Qt::KeyboardModifiers mods = e->modifiers();
    if (k == Qt::Key_Backspace)
        return QChar(8);
    if (k == Qt::Key_Return || k == Qt::Key_Enter)
        return QChar(13);
    if (k == Qt::Key_Escape)
        return QChar(27);
    if (k == Qt::Key_Tab || k == Qt::Key_Backtab || k == Qt::Key_Delete)
        return QChar();
    if ((mods & Qt::ControlModifier) && !(mods & Qt::AltModifier)) {
        if (k >= Qt::Key_A && k <= Qt::Key_Z)
            return QChar(char16_t(k - Qt::Key_A + 1));
        return QChar();
    }
    const QString t = e->text();
    if (!t.isEmpty() && t.at(0).unicode() >= 32 && t.at(0).unicode() != 127)
        return t.at(0);
    return QChar();
}

// A key event that types ch, for passing on a key that a handler changed.
inline QKeyEvent keyEventFor(QChar ch)
{
    const char16_t c = ch.unicode();
    if (c == 8)
        return QKeyEvent(QEvent::KeyPress, Qt::Key_Backspace, Qt::NoModifier);
    if (c == 13)
        return QKeyEvent(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier, QStringLiteral("\r"));
    if (c == 27)
        return QKeyEvent(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
    if (c >= 1 && c <= 26)
        return QKeyEvent(QEvent::KeyPress, Qt::Key_A + (c - 1), Qt::ControlModifier);
    const int key = c < 128 ? int(QChar(c).toUpper().unicode()) : int(Qt::Key_unknown);
    return QKeyEvent(QEvent::KeyPress, key, Qt::NoModifier, QString(ch));
}

} // namespace kelpo
