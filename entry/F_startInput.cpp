// The entry window's account of what the user typed: which events are input
// into a field, the close question it leads to, and the save before another
// program takes the database.
#include "entry/F_start.h"

#include "controls/Meldung.h"
#include "controls/TTimeEdit.h"
#include "core/NDM.h"
#include "core/Uebersetzer.h"
#include "entry/F_Startseite.h"
#include "platform/Abort.h"
#include "controls/GuardedApplication.h"
#include "platform/Messenger.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QAbstractSpinBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QDialog>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenuBar>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTextEdit>
#include <QToolButton>

namespace {

bool isPopup(const QWidget* w)
{
    return w->windowType() == Qt::Popup;
}

// The field an event on `w` can change: w itself or the field it is a part
// of (a combo's line edit or list, a date edit's calendar, a memo's
// viewport); nullptr when w is no part of a field (buttons, grids, trees,
// labels) or the field is read-only.
QWidget* fieldOf(QWidget* w)
{
    for (QWidget* p = w; p; p = p->parentWidget()) {
        if (auto* e = qobject_cast<QLineEdit*>(p)) {
            if (auto* c = qobject_cast<QComboBox*>(e->parentWidget()))
                return c;
            return e->isReadOnly() ? nullptr : e;
        }
        if (auto* m = qobject_cast<QPlainTextEdit*>(p))
            return m->isReadOnly() ? nullptr : m;
        if (auto* t = qobject_cast<QTextEdit*>(p))
            return t->isReadOnly() ? nullptr : t;
        if (qobject_cast<QComboBox*>(p) || qobject_cast<QAbstractSpinBox*>(p) || qobject_cast<kelpo::TTimeEdit*>(p))
            return p;
        if (auto* b = qobject_cast<QAbstractButton*>(p))
            return b->isCheckable() ? b : nullptr;
        // A grid or a tree; the list of a popup belongs to its field.
        if (qobject_cast<QAbstractItemView*>(p) && !isPopup(p->window()))
            return nullptr;
        if (p->isWindow() && !isPopup(p))
            return nullptr;
    }
    return nullptr;
}

bool isTextField(const QWidget* f)
{
    return qobject_cast<const QLineEdit*>(f) || qobject_cast<const QPlainTextEdit*>(f) ||
           qobject_cast<const QTextEdit*>(f) || (qobject_cast<const QComboBox*>(f) &&
                                                 static_cast<const QComboBox*>(f)->isEditable());
}

// Whether a key changes the value of field f. The window's own commands
// (Ctrl+N, S, D, F, Z, P and Alt+S) and moving about change nothing.
bool keyChanges(const QKeyEvent* key, const QWidget* f)
{
    const int k = key->key();
    if (k == Qt::Key_Backspace || k == Qt::Key_Delete)
        return true;
    if (key->matches(QKeySequence::Paste) || key->matches(QKeySequence::Cut))
        return isTextField(f);
    const bool stepper = qobject_cast<const QComboBox*>(f) || qobject_cast<const QAbstractSpinBox*>(f) ||
                         qobject_cast<const kelpo::TTimeEdit*>(f);
    if (stepper && (k == Qt::Key_Up || k == Qt::Key_Down || k == Qt::Key_PageUp || k == Qt::Key_PageDown))
        return true;
    if (qobject_cast<const QAbstractButton*>(f))
        return k == Qt::Key_Space || k == Qt::Key_Up || k == Qt::Key_Down || k == Qt::Key_Left || k == Qt::Key_Right;
    if (key->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier))
        return false;
    if ((k == Qt::Key_Return || k == Qt::Key_Enter))
        return qobject_cast<const QPlainTextEdit*>(f) || qobject_cast<const QTextEdit*>(f);
    const QString text = key->text();
    return !text.isEmpty() && text.at(0).isPrint();
}

} // namespace

void TF_start::noteInput(QObject* watched, QEvent* event)
{
    const QEvent::Type type = event->type();
    if (type != QEvent::KeyPress && type != QEvent::MouseButtonPress && type != QEvent::MouseButtonRelease &&
        type != QEvent::Drop)
        return;
    auto* w = qobject_cast<QWidget*>(watched);
    if (!w)
        return;
    // The user acts: the action's first database call checks the link first,
    // as Open and Save do, so that a server restarted meanwhile costs nothing.
    if (NDM)
        NDM->IBDb1.checkLinkAtNextUse();
    if (qobject_cast<QMenuBar*>(w) || w == cmdende)
        return;
    QWidget* field = fieldOf(w);
    // A field of this window, of a popup of one, or of a picker or look-up
    // opened from here (which fills this window's fields).
    const QWidget* owner = field ? field : w;
    while (owner && isPopup(owner->window()) && owner->window()->parentWidget())
        owner = owner->window()->parentWidget();
    const bool dialog = owner && qobject_cast<QDialog*>(owner->window());
    if (!belongsHere(owner) && !(dialog && field))
        return;

    bool input = false;
    if (type == QEvent::KeyPress) {
        // A key travelling on to the parents of its receiver counts once.
        if (event == lastKeyEvent_ && lastKeyTarget_ && w != lastKeyTarget_ && w->isAncestorOf(lastKeyTarget_))
            return;
        const auto* key = static_cast<QKeyEvent*>(event);
        input = field && keyChanges(key, field);
        // A command key (other than Cancel) may leave the shown record.
        if (!input && (key->modifiers() & (Qt::ControlModifier | Qt::AltModifier)) && key->key() != Qt::Key_Z &&
            key->key() != Qt::Key_Control && key->key() != Qt::Key_Alt && key->key() != Qt::Key_Shift)
            inputInShownRecordOnly_ = false;
    } else if (type == QEvent::Drop) {
        input = field && isTextField(field);
    } else {
        const auto* mouse = static_cast<QMouseEvent*>(event);
        if (field) {
            // A tick, a radio item or a step arrow changes the value when
            // pressed; a list or calendar of a popup when the choice is let
            // go; a middle click pastes the selection into a text.
            const bool inPopup = isPopup(w->window());
            if (type == QEvent::MouseButtonPress)
                input = !inPopup && (qobject_cast<QAbstractButton*>(field) || qobject_cast<QAbstractSpinBox*>(field) ||
                                     (qobject_cast<kelpo::TTimeEdit*>(field) && !qobject_cast<QLineEdit*>(w)));
            else
                input = inPopup || (mouse->button() == Qt::MiddleButton && isTextField(field));
        } else if (type == QEvent::MouseButtonPress && w != SB_abbruch && !SB_abbruch->isAncestorOf(w)) {
            // A button, a grid line or a node: it may commit or leave the
            // shown record.
            inputInShownRecordOnly_ = false;
        }
    }
    if (!input)
        return;
    if (!inputSinceSave_)
        inputInShownRecordOnly_ = true;
    inputSinceSave_ = true;
}

void TF_start::closeEvent(QCloseEvent* event)
{
    // Closing always works: the question to save comes only when the
    // database can take a save; else the user may close without one.
    QString why;
    if (inputSinceSave_ && (!NDM || !NDM->available(&why))) {
        const int leave = kelpo::Messenger::instance().ask(
            kelpo::MsgIcon::Warning, windowTitle(),
            QStringLiteral("The database cannot take a save now, so your edits cannot be saved. Close the window "
                           "without saving them?\r\r%1")
                .arg(why),
            {QStringLiteral("Close without saving"), QStringLiteral("Cancel")});
        if (leave != 0) {
            event->ignore();
            return;
        }
        if (F_Startseite && !F_Startseite->isClosing())
            F_Startseite->setVisible(true);
        event->accept();
        return;
    }
    // Only what was typed and not saved is asked about: Yes saves and
    // closes, No closes without saving, Cancel (or the box closed) keeps
    // the window open with the edits.
    if (inputSinceSave_) {
        QString title = liste_uebersetzungen_90000.value(4).text;
        if (title.isEmpty())
            title = QStringLiteral("Question");
        QString text = liste_uebersetzungen_90000.value(10).text;
        if (text.isEmpty())
            text = QStringLiteral("Save the changes before closing?");
        auto caption = [](int n, const char* builtIn) {
            const QString t = liste_uebersetzungen_80000.value(n).text;
            return t.isEmpty() ? QString::fromLatin1(builtIn) : t;
        };
        const int answer = kelpo::Messenger::instance().ask(
            kelpo::MsgIcon::Question, title, text, {caption(17, "Yes"), caption(15, "No"), caption(18, "Cancel")});
        if (answer != 0 && answer != 1) {
            event->ignore();
            return;
        }
        if (answer == 1) {
            // The edits are dropped with the window.
            inputSinceSave_ = false;
            if (F_Startseite && !F_Startseite->isClosing())
                F_Startseite->setVisible(true);
            event->accept();
            return;
        }
        // A save that fails keeps the window open with the user's edits; the
        // failure has been shown already.
        bool saved = false;
        try {
            SB_SpeichernClick(this);
            saved = true;
        } catch (const kelpo::SilentAbort&) {
        } catch (const std::exception& e) {
            kelpo::reportUnexpected(e.what());
        }
        if (!saved) {
            event->ignore();
            return;
        }
    }
    // Back to the start window, unless it is the one ending the program.
    if (F_Startseite && !F_Startseite->isClosing())
        F_Startseite->setVisible(true);
    event->accept();
}

bool TF_start::saveBeforeHandOver()
{
    if (!isVisible() || !inputSinceSave_)
        return true;
    try {
        SB_SpeichernClick(this);
        return true;
    } catch (const kelpo::SilentAbort&) {
    } catch (const std::exception& e) {
        kelpo::reportUnexpected(e.what());
    }
    return false;
}
