#include "controls/TranslateControls.h"

#include "core/Uebersetzer.h"
#include "platform/Messenger.h"

#include <QAbstractButton>
#include <QAbstractSlider>
#include <QAbstractSpinBox>
#include <QAction>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QEvent>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollArea>
#include <QSplitter>
#include <QStackedWidget>
#include <QTabBar>
#include <QTabWidget>
#include <QTextEdit>
#include <QToolBox>
#include <QToolButton>

namespace kelpo {

int tagOf(const QObject* o)
{
    if (!o)
        return 0;
    const QVariant t = o->property("tag");
    if (t.isValid())
        return t.toInt();
    // A menu carries its Tag on the menu or on the action that opens it.
    if (const auto* a = qobject_cast<const QAction*>(o)) {
        if (const QMenu* m = a->menu())
            return m->property("tag").toInt();
    }
    return 0;
}

TranslationHooks& translationHooks()
{
    static TranslationHooks hooks;
    return hooks;
}

} // namespace kelpo

namespace {

using kelpo::tagOf;

// A Tag outside its list; reported by the guard around each control.
struct TagMissing {
    int tag;
};

const TListeUebersetzungen& entry80(int tag)
{
    const qsizetype k = qsizetype(tag) - 80000;
    if (k < 0 || k >= liste_uebersetzungen_80000.size())
        throw TagMissing{tag};
    // at(): the list may be shared with a cache, and operator[] would copy it.
    return liste_uebersetzungen_80000.at(k);
}

const TListeUebersetzungen& entryOfGroup(int tag, int formular)
{
    const qsizetype k = qsizetype(tag) - formular;
    if (k < 0 || k >= liste_uebersetzungen_formular.size())
        throw TagMissing{tag};
    return liste_uebersetzungen_formular.at(k);
}

template <class F>
void guarded(F&& step)
{
    try {
        step();
    } catch (const TagMissing& m) {
        kelpo::Messenger::instance().error(QStringLiteral("Tag=") + QString::number(m.tag) +
                                           QStringLiteral(" non-existent"));
    }
}

bool isMemo(const QWidget* w)
{
    return qobject_cast<const QPlainTextEdit*>(w) || qobject_cast<const QTextEdit*>(w);
}

bool isPushButton(const QWidget* w) { return qobject_cast<const QPushButton*>(w); }
bool isSpeedButton(const QWidget* w) { return qobject_cast<const QToolButton*>(w); }
bool isLabel(const QWidget* w) { return qobject_cast<const QLabel*>(w); }

// Controls whose Qt-internal children (viewport, line edit, scroll bars) are
// not controls of the window.
bool isLeafControl(const QWidget* w)
{
    if (qobject_cast<const QScrollArea*>(w))
        return false;
    return qobject_cast<const QLabel*>(w) || qobject_cast<const QAbstractButton*>(w) ||
           qobject_cast<const QAbstractScrollArea*>(w) || qobject_cast<const QComboBox*>(w) ||
           qobject_cast<const QAbstractSpinBox*>(w) || qobject_cast<const QLineEdit*>(w) ||
           qobject_cast<const QAbstractSlider*>(w) || qobject_cast<const QProgressBar*>(w) ||
           qobject_cast<const QTabBar*>(w) || qobject_cast<const QMenuBar*>(w) ||
           qobject_cast<const QMenu*>(w) || dynamic_cast<const kelpo::TaggedNodeTree*>(w);
}

// A panel: a group box or a plain frame/widget that holds controls.
bool isPanel(const QWidget* w)
{
    if (qobject_cast<const QGroupBox*>(w))
        return true;
    return !isLeafControl(w) && !qobject_cast<const QTabWidget*>(w) &&
           !qobject_cast<const QStackedWidget*>(w) && !qobject_cast<const QSplitter*>(w) &&
           !qobject_cast<const QScrollArea*>(w) && !qobject_cast<const QToolBox*>(w) &&
           !qobject_cast<const QDialogButtonBox*>(w);
}

QList<QWidget*> childControls(const QWidget* w)
{
    QList<QWidget*> out;
    if (isLeafControl(w))
        return out;
    for (QWidget* c : w->findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
        if (!c->isWindow())
            out << c;
    return out;
}

// Labels and speed buttons are drawn by their parent; everything else can
// hold controls and is translated recursively.
bool isWindowed(const QWidget* w) { return !isLabel(w) && !isSpeedButton(w); }

// A page's texts are applied again at every load: only what differs is
// set, since each setter sends its change events even for the same value.
void setTip(QWidget* w, const QString& tip)
{
    if (w->toolTip() != tip)
        w->setToolTip(tip);
}

void setFontIfChanged(QWidget* w, const QFont& f)
{
    if (!(w->font() == f) || w->font().resolveMask() != f.resolveMask())
        w->setFont(f);
}

void setMemoText(QWidget* w, const QString& text)
{
    if (auto* p = qobject_cast<QPlainTextEdit*>(w)) {
        if (p->toPlainText() != text)
            p->setPlainText(text);
    } else if (auto* t = qobject_cast<QTextEdit*>(w)) {
        if (t->toPlainText() != text)
            t->setPlainText(text);
    }
}

QString numberedHint(int tag, const QString& helptext)
{
    return QString::number(tag) + QStringLiteral(": ") + helptext;
}

bool fieldNumberMode()
{
    const auto& f = kelpo::translationHooks().fieldNumberMode;
    return f && f();
}

void setBoldOnly(QLabel* l)
{
    QFont f = l->font();
    f.setBold(true);
    f.setItalic(false);
    f.setUnderline(false);
    f.setStrikeOut(false);
    setFontIfChanged(l, f);
}

void setMaroon(QLabel* l)
{
    const QColor maroon(128, 0, 0);
    QPalette p = l->palette();
    if (p.color(QPalette::WindowText) == maroon && p.isBrushSet(p.currentColorGroup(), QPalette::WindowText))
        return;
    p.setColor(QPalette::WindowText, maroon);
    l->setPalette(p);
}

class FieldHelpFilter : public QObject {
public:
    bool eventFilter(QObject* o, QEvent* e) override
    {
        if (e->type() == QEvent::MouseButtonDblClick) {
            auto* l = qobject_cast<QLabel*>(o);
            const auto& help = kelpo::translationHooks().labelFieldHelp;
            if (l && help) {
                help(l);
                return true;
            }
        }
        return false;
    }
};

void bindFieldHelp(QLabel* l)
{
    static FieldHelpFilter* filter = new FieldHelpFilter;
    l->installEventFilter(filter);   // installing twice keeps one filter
    QFont f = l->font();
    const bool exactlyBold = f.bold() && !f.italic() && !f.underline() && !f.strikeOut();
    f.setBold(exactlyBold);
    f.setItalic(false);
    f.setStrikeOut(false);
    f.setUnderline(true);
    setFontIfChanged(l, f);
}

// Memos, buttons and speed buttons with a Tag of the 80000 group.
void controlRule(QWidget* w)
{
    const int tag = tagOf(w);
    if (tag <= 80000)
        return;
    if (isMemo(w)) {
        setMemoText(w, entry80(tag).text);
    } else if (isPushButton(w)) {
        const auto& e = entry80(tag);
        qobject_cast<QPushButton*>(w)->setText(e.text);
        setTip(w, e.helptext);
    } else if (isSpeedButton(w)) {
        const auto& e = entry80(tag);
        // Speed buttons from 80900 up keep their caption and icon.
        if (tag < 80900)
            qobject_cast<QToolButton*>(w)->setText(e.text);
        setTip(w, e.helptext);
    }
}

// A control without controls inside: memo, button or panel of the 80000 group.
void leafRule(QWidget* w)
{
    const int tag = tagOf(w);
    if (tag <= 80000)
        return;
    if (isMemo(w) || isPushButton(w)) {
        controlRule(w);
    } else if (isPanel(w)) {
        const auto& e = entry80(tag);
        if (auto* g = qobject_cast<QGroupBox*>(w))
            g->setTitle(e.text);
        setTip(w, e.helptext);
    }
}

void labelRuleOfControls(QLabel* l, int formular)
{
    const int tag = tagOf(l);
    if (tag > 80000) {
        l->setText(entry80(tag).text);
        return;
    }
    const auto& e = entryOfGroup(tag, formular);
    l->setText(e.text);
    setTip(l, fieldNumberMode() ? numberedHint(tag, e.helptext) : e.helptext);
    if (e.bold > 0)
        setBoldOnly(l);
    if (e.bold == 2)
        setMaroon(l);
    if (!e.help_link.isEmpty())
        bindFieldHelp(l);
}

// Where a page of a tab widget or of a stack shows its caption and hint.
bool setPageCaption(QWidget* page, const QString& caption, const QString& hint)
{
    auto* stack = qobject_cast<QStackedWidget*>(page->parentWidget());
    if (!stack)
        return false;
    if (auto* tabs = qobject_cast<QTabWidget*>(stack->parentWidget())) {
        const int i = tabs->indexOf(page);
        if (i >= 0) {
            if (tabs->tabText(i) != caption)
                tabs->setTabText(i, caption);
            if (tabs->tabToolTip(i) != hint)
                tabs->setTabToolTip(i, hint);
        }
    }
    page->setWindowTitle(caption);
    setTip(page, hint);
    return true;
}

bool isPage(const QWidget* w) { return qobject_cast<const QStackedWidget*>(w->parentWidget()); }

} // namespace

void translateControls(QWidget* control, int formular)
{
    if (!control)
        return;
    const QList<QWidget*> children = childControls(control);
    if (children.isEmpty())
        guarded([&] { leafRule(control); });

    for (QWidget* c : children) {
        guarded([&] {
            const int tag = tagOf(c);
            if (isWindowed(c)) {
                translateControls(c, formular);
            } else if (isSpeedButton(c)) {
                controlRule(c);
            } else if (auto* l = qobject_cast<QLabel*>(c);
                       l && tag > 0 && !liste_uebersetzungen_formular.isEmpty()) {
                labelRuleOfControls(l, formular);
            }
        });
    }

    const int tag = tagOf(control);
    if (isPage(control) && tag > 0 && !children.isEmpty()) {
        guarded([&] {
            const auto& e = entryOfGroup(tag, formular);
            setPageCaption(control, e.text,
                           fieldNumberMode() ? numberedHint(tag, e.helptext) : e.helptext);
        });
    }
}

void translatePanel(QWidget* panel, int formular)
{
    if (!panel)
        return;
    const bool haveGroup = !liste_uebersetzungen_formular.isEmpty();
    for (QWidget* c : childControls(panel)) {
        // A failing step ends the steps of this child.
        guarded([&] {
            if (isPanel(c)) {
                const QList<QWidget*> inner = childControls(c);
                for (auto it = inner.crbegin(); it != inner.crend(); ++it) {
                    QWidget* g = *it;
                    controlRule(g);
                    auto* l = qobject_cast<QLabel*>(g);
                    const int tag = tagOf(g);
                    if (!l || tag <= 0 || !haveGroup)
                        continue;
                    if (tag > 80000) {
                        l->setText(entry80(tag).text);
                        continue;
                    }
                    const auto& e = entryOfGroup(tag, formular);
                    l->setText(e.text);
                    setTip(l, numberedHint(tag, e.helptext));
                    if (e.bold > 0)
                        setBoldOnly(l);
                }
            }
            controlRule(c);
            if (auto* tree = dynamic_cast<kelpo::TaggedNodeTree*>(c)) {
                for (int i = 0; i < tree->taggedNodeCount(); ++i)
                    tree->setTaggedNodeFirstLine(i, entry80(tree->taggedNodeTag(i)).text);
            }
            auto* l = qobject_cast<QLabel*>(c);
            const int tag = tagOf(c);
            if (l && tag > 0 && haveGroup) {
                if (tag > 80000) {
                    l->setText(entry80(tag).text);
                } else {
                    const auto& e = entryOfGroup(tag, formular);
                    l->setText(e.text);
                    setTip(l, e.helptext);
                    if (e.bold > 0)
                        setBoldOnly(l);
                    if (e.bold == 2)
                        setMaroon(l);
                }
            }
        });
    }
}

void translateMenu(QMenuBar* menu)
{
    if (!menu)
        return;
    // Each item on its own: a Tag without a text (an empty list after a
    // failed load included) is reported and the other items still translate.
    auto translateItem = [](QAction* a) {
        const int tag = tagOf(a);
        if (tag > 0)
            guarded([&] { a->setText(entry80(tag).text); });
        return tag;
    };
    for (QAction* top : menu->actions()) {
        if (translateItem(top) <= 0)
            continue;
        if (QMenu* sub = top->menu()) {
            for (QAction* a : sub->actions())
                translateItem(a);
        }
    }
}
