/*
 * Reads, shows, compares and checks the fields of entry forms. FieldIo objects wrap a widget in
 * closures for showing, reading and testing a value, while the form-wide functions find their
 * widgets through Qt's object tree at each call. The functions named refuses... return true when
 * the input must not go on; they show the message themselves and bring the field forward through
 * its tabs with the focus on it. Captions, tab lookup and column names hang on the widget tree and
 * on the dynamic property "column". One file-wide flag tells leave handlers that a commit, not the
 * user, is leaving a panel.
 */
#include "entry/pages/RecordCycle.h"

#include "controls/DateTimeValue.h"
#include "controls/FieldCaption.h"
#include "controls/LineText.h"
#include "controls/TAlignStringGrid.h"
#include "controls/TDateEdit.h"
#include "controls/TRadioGroup.h"
#include "controls/TTimeEdit.h"
#include "core/ColumnLengths.h"
#include "entry/FieldValues.h"
#include "entry/pages/EntryPage.h"
#include "entry/pages/FieldRules.h"
#include "entry/pages/PageForm.h"

#include <QAbstractButton>
#include <QAbstractSpinBox>
#include <QApplication>
#include <QDateTimeEdit>
#include <QEvent>
#include <QMouseEvent>
#include <QStackedWidget>
#include <QTabWidget>
#include <algorithm>
#include <functional>
#include <utility>
#include <vector>

namespace kelpo {

// Gives 0 for a null label, for text that is no number and for numbers below 1, so callers need
// one test: " 12 " gives 12, "12a" and "-3" give 0.
int cycleNumber(const QLabel* label)
{
    bool ok = false;
    const int n = label ? label->text().trimmed().toInt(&ok) : 0;
    return ok && n > 0 ? n : 0;
}

namespace {

// The line a grid marked when the left button was pressed on one of its
// lines, and whether that press began a choice not made yet: the second
// click of a double click chooses nothing more.
class LineBeforePress : public QObject {
public:
    // The grid is the QObject parent, so the filter lives exactly as long as the grid it points
    // to.
    explicit LineBeforePress(TAlignStringGrid* grid) : QObject(grid), grid_(grid)
    {
        // Mouse events of a scroll area arrive at its viewport, not at the grid widget itself.
        grid->viewport()->installEventFilter(this);
    }
    int line = 0;
    bool pressed = false;
    bool doubleClicked = false;

protected:
    bool eventFilter(QObject*, QEvent* e) override
    {
        if (e->type() == QEvent::MouseButtonPress && static_cast<QMouseEvent*>(e)->button() == Qt::LeftButton) {
            // Where the press lands, before the grid moves its mark (and
            // scrolls the line into view).
            const QPoint at = static_cast<QMouseEvent*>(e)->position().toPoint();
            const TGridCoord cell = grid_->MouseCoord(at.x(), at.y());
            line = grid_->Row();
            // A press on the fixed header rows or outside the cells begins no choice, so its
            // release is ignored.
            pressed = cell.X >= 0 && cell.Y >= grid_->FixedRows();
        } else if (e->type() == QEvent::MouseButtonDblClick) {
            // Qt sends press, release, double click, release. Clearing the flag here keeps that
            // second release from choosing again.
            pressed = false;
            doubleClicked = true;
        }
        // The events are only watched; returning true would keep the grid from moving its mark.
        return false;
    }

private:
    TAlignStringGrid* grid_;
};

} // namespace

// Calls `chosen` once per choice with the line marked before the press, so the caller can tell a
// click on the line already marked from a move to another one.
void onLineChosen(TAlignStringGrid* grid, const std::function<void(int before)>& chosen)
{
    auto* press = new LineBeforePress(grid);
    // A double click of the mouse was chosen by its first click already.
    QObject::connect(grid, &TAlignStringGrid::OnDblClick, press, [press, chosen] {
        // The flag is taken and cleared in one step: it silences just the signal of this mouse
        // double click, and a later OnDblClick without one still chooses.
        if (!std::exchange(press->doubleClicked, false))
            chosen(press->line);
    });
    QObject::connect(grid, &TAlignStringGrid::OnMouseUp, press,
                     [press, chosen](Qt::MouseButton button, Qt::KeyboardModifiers, int, int) {
                         // Taking the flag makes each press good for one release; a release
                         // without a counted press does nothing.
                         if (button == Qt::LeftButton && std::exchange(press->pressed, false))
                             chosen(press->line);
                     });
}

void refuseMissingKey()
{
    EntryPage::meldung(EntryPage::message(60), 1, 0, 0, 3);
}

// Appends at most one entry per widget; labels, containers and plain push buttons add nothing. A
// combo box gives index and text, such as "2:Blood", so that two entries of equal text and freely
// typed text both show up as changes.
void addFormState(QStringList& state, const QWidget* w)
{
    if (auto* e = qobject_cast<const QLineEdit*>(w))
        state << e->text();
    else if (auto* m = qobject_cast<const QPlainTextEdit*>(w))
        state << m->toPlainText();
    else if (auto* c = qobject_cast<const QComboBox*>(w))
        state << QString::number(c->currentIndex()) + QLatin1Char(':') + c->currentText();
    else if (auto* b = qobject_cast<const QAbstractButton*>(w); b && b->isCheckable())
        state << QString::number(int(b->isChecked()));
    else if (auto* d = qobject_cast<const QDateTimeEdit*>(w))
        state << d->dateTime().toString(Qt::ISODate);
}

namespace {

// The parts of the form's state by widget, in an order that showing a tab
// (which raises its page among its siblings) does not change.
class StateParts {
public:
    void add(const QWidget* w)
    {
        QStringList one;
        addFormState(one, w);
        if (!one.isEmpty())
            parts_.emplace_back(w, std::move(one));
    }
    QStringList state()
    {
        // Sorts by widget address, which stays the same while the widget lives; std::less gives
        // unrelated pointers a total order, which plain < does not promise.
        std::sort(parts_.begin(), parts_.end(),
                  [](const auto& a, const auto& b) { return std::less<const QWidget*>()(a.first, b.first); });
        QStringList out;
        for (auto& [w, one] : parts_)
            out << one;
        return out;
    }

private:
    std::vector<std::pair<const QWidget*, QStringList>> parts_;
};

} // namespace

// The result has no names in it, so it can only be compared with an earlier state of the same form
// holding the same widgets. A null form gives an empty list.
QStringList formState(const QWidget* form)
{
    if (!form)
        return {};
    StateParts parts;
    for (const QWidget* w : form->findChildren<QWidget*>())
        parts.add(w);
    return parts.state();
}

// The closures are given in the order show, read, isEmpty, then the widgets. They hold the bare
// pointer, so the widget must outlive the FieldIo.
FieldIo textIo(QLineEdit* edit)
{
    return {[edit](const QString& t) { setLineText(edit, t); }, [edit] { return edit->text(); },
            [edit] { return edit->text().isEmpty(); }, {edit}};
}

FieldIo textIo(QPlainTextEdit* memo)
{
    return {[memo](const QString& t) { setMemoText(memo, t); }, [memo] { return memo->toPlainText(); },
            [memo] { return memo->toPlainText().isEmpty(); }, {memo}};
}

// Text that matches an entry selects it. Unknown text is kept as typed text in an editable box,
// while a fixed list falls back to no choice instead of keeping the previous record's entry.
FieldIo textIo(QComboBox* combo)
{
    return {[combo](const QString& t) {
                const int i = combo->findText(t, Qt::MatchExactly);
                if (i >= 0)
                    combo->setCurrentIndex(i);
                if (combo->isEditable())
                    combo->setEditText(t);
                else if (i < 0)
                    combo->setCurrentIndex(-1);
            },
            [combo] { return combo->currentText(); }, [combo] { return combo->currentText().isEmpty(); },
            {combo}};
}

FieldIo textIo(QLabel* label)
{
    return {[label](const QString& t) { label->setText(t); }, [label] { return label->text(); },
            [label] { return label->text().isEmpty(); }, {label}};
}

// The first widget stands for the whole field; without widgets the caption is empty.
QString captionOfField(const FieldIo& io)
{
    return io.widgets.empty() ? QString() : distinctFieldCaption(io.widgets.front());
}

// Line breaks and runs of blanks become single blanks first. The result never exceeds 40
// characters: 40 stay whole, 50 become the first 37 plus three dots.
QString shortRecordName(const QString& text)
{
    const QString line = text.simplified();
    return line.size() > 40 ? line.left(37) + QStringLiteral("...") : line;
}

QHash<QString, QString> formControls(const QWidget* form, const std::vector<QWidget*>& leaveOut)
{
    QSet<const QWidget*> left;
    for (const QWidget* w : leaveOut)
        left.insert(w);
    return FieldValues::valuesIn(form, left);
}

// Gathers values and state in a single walk: valuesIn hands widgets to the callback, which records
// their state. The state can therefore be read only after valuesIn has returned.
QHash<QString, QString> formControls(const QWidget* form, const std::vector<QWidget*>& leaveOut, QStringList& state)
{
    QSet<const QWidget*> left;
    for (const QWidget* w : leaveOut)
        left.insert(w);
    StateParts parts;
    QHash<QString, QString> out = FieldValues::valuesIn(form, left, [&parts](const QWidget* w) { parts.add(w); });
    state = parts.state();
    return out;
}

// A name without a widget in this form comes back unchanged, so a message still has something to
// show; formControlText does the same with the value.
QString formControlCaption(const QWidget* form, const QString& name)
{
    const QWidget* w = form ? form->findChild<QWidget*>(name) : nullptr;
    return w ? distinctFieldCaption(w) : name;
}

QString formControlText(const QWidget* form, const QString& name, const QString& value)
{
    const QWidget* w = form ? form->findChild<QWidget*>(name) : nullptr;
    return w ? FieldValues::shownText(w, value) : value;
}

void putFormControl(QWidget* form, const QString& name, const QString& value)
{
    FieldValues::put(form, name, value);
}

// Qt emits activated only for a choice made by the user. After a value was set by code, this emits
// the signal by hand so that the connected handlers run; without a choice nothing is emitted.
void announceChoice(QWidget* w)
{
    if (auto* combo = qobject_cast<QComboBox*>(w); combo && combo->currentIndex() >= 0)
        emit combo->activated(combo->currentIndex());
    else if (auto* group = qobject_cast<TRadioGroup*>(w); group && group->ItemIndex() >= 0)
        emit group->itemClicked(group->ItemIndex());
}

// The list is fetched through a function at every use, so the field follows a list that is
// exchanged later, for example for another language.
FieldIo codeIo(QComboBox* combo, std::function<const CodeList&()> list, CodeRead read)
{
    FieldIo io;
    io.show = [combo, list](const QString& code) { selectCode(combo, list(), code); };
    io.read = [combo, list, read]() -> QString {
        switch (read) {
        case CodeRead::ByText:
            return codeByText(combo, list());
        case CodeRead::ByPosition:
            return codeByPosition(combo, list());
        case CodeRead::ByItemData:
            return codeByItemData(combo);
        }
        return QString();
    };
    // An entry with an empty text counts as empty too, even though it has an index.
    io.isEmpty = [combo] { return combo->currentIndex() < 0 || combo->currentText().isEmpty(); };
    io.widgets = {combo};
    io.text = [combo, list, read](const QString& code) {
        // With ByItemData the codes sit in the combo box itself, so the text is searched there; a
        // code that no entry carries is shown as it is.
        if (read != CodeRead::ByItemData)
            return list().textOfCode(code);
        for (int i = 0; i < combo->count(); ++i)
            if (combo->itemData(i).toString() == code)
                return combo->itemText(i);
        return code;
    };
    return io;
}

FieldIo codeIo(TRadioGroup* group, std::function<const CodeList&()> list)
{
    FieldIo io;
    io.show = [group, list](const QString& code) {
        RadioGroupAdapter a(group);
        selectCode(a, list(), code);
    };
    io.read = [group, list] { return list().codeAt(group->ItemIndex()); };
    io.isEmpty = [group] { return group->ItemIndex() < 0; };
    io.widgets = {group};
    io.text = [list](const QString& code) { return list().textOfCode(code); };
    return io;
}

// Only a reference is captured: the list must outlive the FieldIo, so never pass a temporary.
FieldIo codeIo(QComboBox* combo, const CodeList& list, CodeRead read)
{
    return codeIo(combo, [&list]() -> const CodeList& { return list; }, read);
}

FieldIo codeIo(TRadioGroup* group, const CodeList& list)
{
    return codeIo(group, [&list]() -> const CodeList& { return list; });
}

namespace {

// True only while refusesUnfinishedDatesIn runs the leave step of the focused panel; read through
// commitRunsLeaveStep.
bool leaveStepOfACommit = false;

// A field on a tab of the page that is not shown comes to the front.
void bringForward(QWidget* field)
{
    // A QTabWidget keeps its pages in an inner stack, so the tab widget is the grandparent of a
    // page. The walk goes on up to the EntryPage, so nested tabs are all switched.
    for (QWidget* w = field; w && !qobject_cast<EntryPage*>(w); w = w->parentWidget())
        if (QWidget* stack = w->parentWidget())
            if (auto* tabs = qobject_cast<QTabWidget*>(stack->parentWidget()); tabs && tabs->indexOf(w) >= 0)
                tabs->setCurrentWidget(w);
}

// Hidden by the form itself (a choice), not merely on a tab page or a page
// of a stack that is not shown now.
bool hiddenInForm(const QWidget* field, const QWidget* form)
{
    // A QStackedWidget hides the pages it is not showing, so a hidden direct child of one is
    // passed over. The form itself is not tested.
    for (const QWidget* w = field; w && w != form; w = w->parentWidget())
        if (w->isHidden() && !qobject_cast<const QStackedWidget*>(w->parentWidget()))
            return true;
    return false;
}

// The caption of the tab of its page that holds `field`; empty outside tabs.
QString tabCaptionOf(const QWidget* field)
{
    // The innermost tab wins when tabs are nested; the ampersand that marks the shortcut key is
    // removed.
    for (const QWidget* w = field; w && !qobject_cast<const EntryPage*>(w); w = w->parentWidget())
        if (const QWidget* stack = w->parentWidget())
            if (auto* tabs = qobject_cast<const QTabWidget*>(stack->parentWidget()); tabs && tabs->indexOf(w) >= 0)
                return tabs->tabText(tabs->indexOf(w)).remove(QLatin1Char('&'));
    return QString();
}

} // namespace

// Adds the tab only where it is needed: two "Remark" fields on the tabs "Sample" and "Storage"
// become "Remark (Sample)" and "Remark (Storage)". Fields outside an EntryPage or outside tabs
// keep the plain caption.
QString distinctFieldCaption(const QWidget* field)
{
    const QString caption = EntryPage::fieldCaption(field);
    const QWidget* page = field;
    while (page && !qobject_cast<const EntryPage*>(page))
        page = page->parentWidget();
    if (!page)
        return caption;
    // Two fields of a page under one caption (each tab's "Remark") are told
    // apart by their tabs.
    const QString tab = tabCaptionOf(field);
    for (const QWidget* other : textFieldsIn(page))
        if (other != field && EntryPage::fieldCaption(other) == caption && tabCaptionOf(other) != tab &&
            !tab.isEmpty())
            return caption + QStringLiteral(" (") + tab + QLatin1Char(')');
    return caption;
}

// A text of exactly `length` characters passes. `typed` is the caller's count, which must be in
// the same unit as the column length.
bool refusesTooLong(QWidget* field, qsizetype typed, int length)
{
    if (typed <= length)
        return false;
    EntryPage::meldung(EntryPage::textTooLongMessage(distinctFieldCaption(field), length, int(typed)), 1, 0, 0, 3);
    bringForward(field);
    field->setFocus();
    return true;
}

bool commitRunsLeaveStep()
{
    return leaveStepOfACommit;
}

// Compares only when all four parts are valid; a missing date or time is no refusal here. Equal
// stamps pass. Start 01.05. 23:30 with stop 01.05. 00:15 is refused, with stop 02.05. 00:15 it
// passes.
bool refusesStopBeforeStart(TDateEdit* startDate, TTimeEdit* startTime, TDateEdit* stopDate, TTimeEdit* stopTime)
{
    auto stamp = [](const TDateEdit* date, const TTimeEdit* time) {
        const QDate d = dateOf(date);
        const QTime t = toQTime(time->Zeit());
        return d.isValid() && t.isValid() ? QDateTime(d, t) : QDateTime();
    };
    const QDateTime start = stamp(startDate, startTime);
    const QDateTime stop = stamp(stopDate, stopTime);
    if (!start.isValid() || !stop.isValid() || stop >= start)
        return false;
    QString words = EntryPage::message(72).trimmed();
    if (words.isEmpty())
        words = QStringLiteral("The stop date lies before the start date.");
    // The full stop goes because a colon and the two stamps follow.
    if (words.endsWith(QLatin1Char('.')))
        words.chop(1);
    const QString form = QStringLiteral("dd.MM.yyyy HH:mm:ss");
    // arg works on the literal alone, so a percent sign in the stored message stays untouched.
    EntryPage::meldung(words + QStringLiteral(": \"%1\" %2, \"%3\" %4. A stop after midnight takes the next "
                                              "day's date.")
                                   .arg(EntryPage::fieldCaption(stopTime), stop.toString(form),
                                        EntryPage::fieldCaption(startTime), start.toString(form)),
                       1, 0, 0, 3);
    for (TDateEdit* d : {startDate, stopDate})
        d->markLeft();
    for (TTimeEdit* t : {startTime, stopTime})
        t->markLeft();
    bringForward(stopDate);
    stopDate->setFocus();
    return true;
}

// Works in two stages: first every date and time panel not hidden by the form must finish its
// input, and the first that cannot is shown and focused. Only when all have passed does the panel
// holding the focus run its leave step, so what is derived there starts from finished values.
bool refusesUnfinishedDatesIn(const QWidget* form)
{
    if (!form)
        return false;
    auto refuses = [form](auto* panel) {
        // The order matters: a panel hidden by the form is skipped before finishInput is called,
        // since the user could not correct it.
        if (hiddenInForm(panel, form) || panel->finishInput())
            return false;
        bringForward(panel);
        panel->reportInvalid();
        panel->setFocus();
        return true;
    };
    for (TDateEdit* d : form->findChildren<TDateEdit*>())
        if (refuses(d))
            return true;
    for (TTimeEdit* t : form->findChildren<TTimeEdit*>())
        if (refuses(t))
            return true;
    // OK takes no focus and Ctrl+S is a key: the panel the user typed into
    // still holds the focus, and what leaving it derives (a duration) has
    // not happened yet.
    QWidget* focus = QApplication::focusWidget();
    // The destructor resets the flag on every way out, including an exception from a leave
    // handler.
    struct Leaving {
        Leaving() { leaveStepOfACommit = true; }
        ~Leaving() { leaveStepOfACommit = false; }
    } leaving;
    // The focus is usually on an inner part of a panel, so the walk climbs to the panel around it.
    // Focus outside this form ends the walk without a leave step.
    for (QWidget* w = focus; w && w != form; w = w->parentWidget()) {
        if (!form->isAncestorOf(w))
            break;
        if (auto* d = qobject_cast<TDateEdit*>(w)) {
            d->leave();
            break;
        }
        if (auto* t = qobject_cast<TTimeEdit*>(w)) {
            t->leave();
            break;
        }
    }
    return false;
}

// Date and time belong together by object name: "TE_Start" is checked against "DTP_Start". Empty,
// disabled or hidden times are passed over.
bool refusesTimeWithoutDateIn(const QWidget* form)
{
    if (!form)
        return false;
    for (TTimeEdit* time : form->findChildren<TTimeEdit*>()) {
        const QString name = time->objectName();
        if (!name.startsWith(QLatin1String("TE_")) || isEmptyDateTime(time->Zeit()) || !time->isEnabled() ||
            hiddenInForm(time, form))
            continue;
        auto* date = form->findChild<TDateEdit*>(QStringLiteral("DTP_") + name.mid(3));
        // Without a date field the user can reach there is nothing to ask for, so the time is
        // accepted.
        if (!date || !date->isEnabled() || hiddenInForm(date, form) || dateOf(date).isValid())
            continue;
        EntryPage::meldung(QStringLiteral("\"%1\" holds a time but no date. Please type its date as dd.mm.yyyy "
                                          "(day, month, year).")
                               .arg(EntryPage::fieldCaption(time)),
                           1, 0, 0, 3);
        bringForward(date);
        date->setFocus();
        return true;
    }
    return false;
}

// Counts a surrogate pair as one character: "a" followed by an emoji has size 3 in UTF-16 but
// counts as 2.
qsizetype characterCount(const QString& text)
{
    qsizetype n = text.size();
    for (const QChar c : text)
        if (c.isHighSurrogate())
            --n;
    return n;
}

QString storedColumnOf(const QWidget* field)
{
    return field ? field->property("column").toString() : QString();
}

void nameColumn(QWidget* field, const QString& column)
{
    field->setProperty("column", column);
}

// Names that this page does not have are skipped without a message, so a misspelt one goes
// unnoticed and its field gets no length limit.
void nameColumns(QWidget* page, std::initializer_list<FieldColumn> list)
{
    // A page built in variants (activities and their sources) lacks some.
    for (const FieldColumn& f : list)
        if (auto* w = page->findChild<QWidget*>(QLatin1String(f.field)))
            nameColumn(w, QLatin1String(f.column));
}

// Tells a column deliberately named empty from one never named: an unset property is an invalid
// QVariant and gives false, though storedColumnOf returns an empty string for both.
bool storesNoColumn(const QWidget* field)
{
    const QVariant v = field->property("column");
    return v.isValid() && v.toString().isEmpty();
}

// 0 means no limit is known, and refusesTooLongText then lets any length pass.
int textLimit(const QWidget* field)
{
    // The column the field's page names, never a number read from the
    // field's name or Tag: those may name another field's column.
    const QString column = storedColumnOf(field);
    return column.isEmpty() ? 0 : ColumnLengths::current().ofColumn(column);
}

// Read-only fields are not filtered here; textFieldsIn does that for whole forms. Widgets that
// take no free text are never refused.
bool refusesTooLongText(QWidget* field)
{
    QString text;
    if (auto* e = qobject_cast<QLineEdit*>(field))
        text = e->text();
    else if (auto* m = qobject_cast<QPlainTextEdit*>(field))
        text = m->toPlainText();
    else if (auto* c = qobject_cast<QComboBox*>(field); c && c->isEditable())
        text = c->currentText();
    else
        return false;
    const int length = textLimit(field);
    return length > 0 && refusesTooLong(field, characterCount(text), length);
}

// Lists the widgets that take typed text, leaving out read-only ones. Hidden fields are included.
QList<QWidget*> textFieldsIn(const QWidget* form)
{
    QList<QWidget*> fields;
    if (!form)
        return fields;
    for (QWidget* w : form->findChildren<QWidget*>()) {
        // The line edit inside an editable combo box is skipped because the box itself is listed;
        // otherwise one text would be checked twice.
        if (qobject_cast<QComboBox*>(w->parentWidget()))
            continue;
        // The parts of a date or time panel and of a spin box take a date
        // or a time, not a text.
        bool part = false;
        for (const QWidget* p = w->parentWidget(); p && p != form && !part; p = p->parentWidget())
            part = qobject_cast<const TTimeEdit*>(p) || qobject_cast<const TDateEdit*>(p) ||
                   qobject_cast<const QAbstractSpinBox*>(p);
        if (part)
            continue;
        if (auto* e = qobject_cast<QLineEdit*>(w); e && !e->isReadOnly())
            fields << w;
        else if (auto* m = qobject_cast<QPlainTextEdit*>(w); m && !m->isReadOnly())
            fields << w;
        else if (auto* c = qobject_cast<QComboBox*>(w); c && c->isEditable())
            fields << w;
    }
    return fields;
}

// Stops at the first text that is too long, so the user gets one message at a time. A null form
// has no fields and passes.
bool refusesTooLongTextsIn(const QWidget* form)
{
    for (QWidget* f : textFieldsIn(form))
        if (refusesTooLongText(f))
            return true;
    return false;
}

} // namespace kelpo
