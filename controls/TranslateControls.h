#pragma once
// Puts the loaded texts on the controls of a window. A control's Tag (the
// dynamic property "tag") names its text: Tags above 80000 read entry
// Tag - 80000 of the 80000 list, others entry Tag - formular of the list
// loaded last for the window. A Tag outside its list is reported in the error
// box as "Tag=<tag> non-existent" and translation goes on with the next one;
// a number inside the list without a row gives empty texts.
//
// Control kinds: QPushButton (push and bitmap buttons), QToolButton (speed
// buttons), QLabel, QPlainTextEdit/QTextEdit (memos), QGroupBox and plain
// QFrame/QWidget containers (panels), pages of a QTabWidget (tab pages).
#include "core/TaggedNodeTree.h"

#include <QString>
#include <functional>

class QLabel;
class QObject;
class QMenuBar;
class QWidget;

namespace kelpo {

// The Tag of a control, of a menu action or of any object; 0 when it has none.
int tagOf(const QObject* o);

// What the entry window lends the translation: its field-number mode (hints
// start with "Tag: ") and its field-help handler, bound to the double-click
// of every label whose text has a help link. Unset means off / no handler.
struct TranslationHooks {
    std::function<bool()> fieldNumberMode;
    std::function<void(QLabel*)> labelFieldHelp;
};
TranslationHooks& translationHooks();

} // namespace kelpo

// The control, and recursively everything inside it.
void translateControls(QWidget* control, int formular);
// One panel: its direct children, the children of its direct sub-panels and
// the node texts of trees among its children.
void translatePanel(QWidget* panel, int formular);
// The captions of the top-level menu items and of their direct sub-items.
void translateMenu(QMenuBar* menu);
