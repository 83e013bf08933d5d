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
#include <QHash>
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

namespace {

// What the translation asks of a control's class, found by one walk of its
// meta-object per class: qobject_cast answers from the meta-object alone.
enum Kind : unsigned {
    kLabel = 1u << 0,
    kAbstractButton = 1u << 1,
    kPushButton = 1u << 2,
    kToolButton = 1u << 3,
    kScrollArea = 1u << 4,
    kAbstractScrollArea = 1u << 5,
    kComboBox = 1u << 6,
    kAbstractSpinBox = 1u << 7,
    kLineEdit = 1u << 8,
    kAbstractSlider = 1u << 9,
    kProgressBar = 1u << 10,
    kTabBar = 1u << 11,
    kMenuBar = 1u << 12,
    kMenu = 1u << 13,
    kGroupBox = 1u << 14,
    kTabWidget = 1u << 15,
    kStackedWidget = 1u << 16,
    kSplitter = 1u << 17,
    kToolBox = 1u << 18,
    kDialogButtonBox = 1u << 19,
    kPlainTextEdit = 1u << 20,
    kTextEdit = 1u << 21,
    kDeclaresTag = 1u << 22,   // a declared property named "tag"
};

unsigned kindOfClass(const QMetaObject* mo)
{
    struct Test {
        const QMetaObject* base;
        unsigned bit;
    };
    static const Test tests[] = {
        {&QLabel::staticMetaObject, kLabel},
        {&QAbstractButton::staticMetaObject, kAbstractButton},
        {&QPushButton::staticMetaObject, kPushButton},
        {&QToolButton::staticMetaObject, kToolButton},
        {&QScrollArea::staticMetaObject, kScrollArea},
        {&QAbstractScrollArea::staticMetaObject, kAbstractScrollArea},
        {&QComboBox::staticMetaObject, kComboBox},
        {&QAbstractSpinBox::staticMetaObject, kAbstractSpinBox},
        {&QLineEdit::staticMetaObject, kLineEdit},
        {&QAbstractSlider::staticMetaObject, kAbstractSlider},
        {&QProgressBar::staticMetaObject, kProgressBar},
        {&QTabBar::staticMetaObject, kTabBar},
        {&QMenuBar::staticMetaObject, kMenuBar},
        {&QMenu::staticMetaObject, kMenu},
        {&QGroupBox::staticMetaObject, kGroupBox},
        {&QTabWidget::staticMetaObject, kTabWidget},
        {&QStackedWidget::staticMetaObject, kStackedWidget},
        {&QSplitter::staticMetaObject, kSplitter},
        {&QToolBox::staticMetaObject, kToolBox},
        {&QDialogButtonBox::staticMetaObject, kDialogButtonBox},
        {&QPlainTextEdit::staticMetaObject, kPlainTextEdit},
        {&QTextEdit::staticMetaObject, kTextEdit},
    };
    // Only widgets come here, and they all live on the GUI thread.
    static QHash<const QMetaObject*, unsigned> known;
    if (const auto it = known.constFind(mo); it != known.cend())
        return *it;
    unsigned k = 0;
    for (const Test& t : tests)
        if (mo->inherits(t.base))
            k |= t.bit;
    if (mo->indexOfProperty("tag") >= 0)
        k |= kDeclaresTag;
    known.insert(mo, k);
    return k;
}

unsigned kindOf(const QWidget* w) { return kindOfClass(w->metaObject()); }

bool hasDynamicTag(const QObject* o)
{
    const QList<QByteArray> names = o->dynamicPropertyNames();
    for (const QByteArray& n : names)
        if (n == "tag")
            return true;
    return false;
}

// The lookup by name walks every declared property of every class before
// the dynamic ones: objects without a Tag are told apart first.
int tagOfWidget(const QWidget* w, unsigned kind)
{
    if (!(kind & kDeclaresTag) && !hasDynamicTag(w))
        return 0;
    return w->property("tag").toInt();
}

} // namespace

namespace kelpo {

int tagOf(const QObject* o)
{
    if (!o)
        return 0;
    if (o->isWidgetType()) {
        const auto* w = static_cast<const QWidget*>(o);
        return tagOfWidget(w, kindOf(w));
    }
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

// A control and its class's kind, found once per visit.
struct Control {
    QWidget* w;
    unsigned kind;
    explicit Control(QWidget* widget) : w(widget), kind(kindOf(widget)) {}
    int tag() const { return tagOfWidget(w, kind); }
    bool is(unsigned k) const { return kind & k; }
};

bool isMemo(const Control& c) { return c.is(kPlainTextEdit | kTextEdit); }

// Controls whose Qt-internal children (viewport, line edit, scroll bars) are
// not controls of the window.
bool isLeafControl(const Control& c)
{
    if (c.is(kScrollArea))
        return false;
    return c.is(kLabel | kAbstractButton | kAbstractScrollArea | kComboBox | kAbstractSpinBox |
                kLineEdit | kAbstractSlider | kProgressBar | kTabBar | kMenuBar | kMenu) ||
           dynamic_cast<const kelpo::TaggedNodeTree*>(c.w);
}

// A panel: a group box or a plain frame/widget that holds controls.
bool isPanel(const Control& c)
{
    if (c.is(kGroupBox))
        return true;
    return !c.is(kTabWidget | kStackedWidget | kSplitter | kScrollArea | kToolBox |
                 kDialogButtonBox) &&
           !isLeafControl(c);
}

// The child controls in creation order: widgets that are no windows of their own.
template <class F>
void forChildControls(const QWidget* w, F&& f)
{
    const QObjectList children = w->children();
    for (QObject* o : children)
        if (o->isWidgetType() && !static_cast<QWidget*>(o)->isWindow())
            f(static_cast<QWidget*>(o));
}

QList<QWidget*> childControls(const Control& c)
{
    QList<QWidget*> out;
    if (!isLeafControl(c))
        forChildControls(c.w, [&](QWidget* w) { out << w; });
    return out;
}

// Labels and speed buttons are drawn by their parent; everything else can
// hold controls and is translated recursively.
bool isWindowed(const Control& c) { return !c.is(kLabel | kToolButton); }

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
void controlRule(const Control& c, int tag)
{
    if (tag <= 80000)
        return;
    QWidget* w = c.w;
    if (isMemo(c)) {
        setMemoText(w, entry80(tag).text);
    } else if (c.is(kPushButton)) {
        const auto& e = entry80(tag);
        static_cast<QPushButton*>(w)->setText(e.text);
        setTip(w, e.helptext);
    } else if (c.is(kToolButton)) {
        const auto& e = entry80(tag);
        // Speed buttons from 80900 up keep their caption and icon.
        if (tag < 80900)
            static_cast<QToolButton*>(w)->setText(e.text);
        setTip(w, e.helptext);
    }
}

void controlRule(const Control& c) { controlRule(c, c.tag()); }

// A control without controls inside: memo, button or panel of the 80000 group.
void leafRule(const Control& c)
{
    // Other controls (edits, lists, check boxes) have no text here: their
    // Tag is not even looked up.
    const bool memoOrButton = isMemo(c) || c.is(kPushButton);
    if (!memoOrButton && !isPanel(c))
        return;
    const int tag = c.tag();
    if (tag <= 80000)
        return;
    if (memoOrButton) {
        controlRule(c, tag);
    } else if (isPanel(c)) {
        const auto& e = entry80(tag);
        if (c.is(kGroupBox))
            static_cast<QGroupBox*>(c.w)->setTitle(e.text);
        setTip(c.w, e.helptext);
    }
}

void labelRuleOfControls(QLabel* l, int tag, int formular)
{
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

bool isPage(const QWidget* w)
{
    const QWidget* parent = w->parentWidget();
    return parent && (kindOf(parent) & kStackedWidget);
}

void translateControl(const Control& control, int formular)
{
    bool anyChild = false;
    if (!isLeafControl(control)) {
        forChildControls(control.w, [&](QWidget* w) {
            anyChild = true;
            const Control c(w);
            guarded([&] {
                if (isWindowed(c)) {
                    translateControl(c, formular);
                } else if (c.is(kToolButton)) {
                    controlRule(c);
                } else if (const int tag = c.tag();
                           tag > 0 && !liste_uebersetzungen_formular.isEmpty()) {
                    labelRuleOfControls(static_cast<QLabel*>(w), tag, formular);
                }
            });
        });
    }
    if (!anyChild) {
        guarded([&] { leafRule(control); });
        return;
    }
    if (isPage(control.w)) {
        if (const int tag = control.tag(); tag > 0) {
            guarded([&] {
                const auto& e = entryOfGroup(tag, formular);
                setPageCaption(control.w, e.text,
                               fieldNumberMode() ? numberedHint(tag, e.helptext) : e.helptext);
            });
        }
    }
}

} // namespace

void translateControls(QWidget* control, int formular)
{
    if (control)
        translateControl(Control(control), formular);
}

void translatePanel(QWidget* panel, int formular)
{
    if (!panel)
        return;
    const bool haveGroup = !liste_uebersetzungen_formular.isEmpty();
    for (QWidget* w : childControls(Control(panel))) {
        const Control c(w);
        // A failing step ends the steps of this child.
        guarded([&] {
            if (isPanel(c)) {
                const QList<QWidget*> inner = childControls(c);
                for (auto it = inner.crbegin(); it != inner.crend(); ++it) {
                    const Control g(*it);
                    const int tag = g.tag();
                    controlRule(g, tag);
                    if (!g.is(kLabel) || tag <= 0 || !haveGroup)
                        continue;
                    auto* l = static_cast<QLabel*>(g.w);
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
            const int tag = c.tag();
            controlRule(c, tag);
            if (auto* tree = dynamic_cast<kelpo::TaggedNodeTree*>(w)) {
                for (int i = 0; i < tree->taggedNodeCount(); ++i)
                    tree->setTaggedNodeFirstLine(i, entry80(tree->taggedNodeTag(i)).text);
            }
            if (c.is(kLabel) && tag > 0 && haveGroup) {
                auto* l = static_cast<QLabel*>(w);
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
        const int tag = kelpo::tagOf(a);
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
