/*
 * Wires the input rules of the pages' controls: keys that move the focus or empty a combo box,
 * handlers run when a control is left, date checks, number classes and time stamps. The date
 * checks run in stages: the message functions collect message numbers from three dates, the exit
 * functions read the boxes and leave out what a commit reports itself, and showMessages passes the
 * rest on one by one. An invalid date takes no part in a comparison.
 */
#include "entry/pages/FieldRules.h"

#include "controls/DateTimeValue.h"
#include "controls/FocusWatcher.h"
#include "controls/KeyChar.h"
#include "controls/TDateEdit.h"
#include "controls/TTimeEdit.h"
#include "entry/pages/EntryPage.h"
#include "entry/pages/PageForm.h"
#include "entry/pages/RecordCycle.h"

#include <QComboBox>
#include <QEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPointer>

namespace kelpo {

namespace {

// One filter serves a control and, for an editable combo box, its line edit, so it acts on
// control_ and not on the object that received the key. Enter is left alone under
// BackspaceEmpties, Backspace under EnterMovesOn.
class KeyRuleFilter : public QObject {
public:
    KeyRuleFilter(QWidget* control, KeyRule rule, std::function<void()> afterEmpty)
        : QObject(control)
        , control_(control)
        , rule_(rule)
        , afterEmpty_(std::move(afterEmpty))
    {
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() != QEvent::KeyPress)
            return false;
        const QChar ch = keyChar(static_cast<QKeyEvent*>(event));
        if (ch == QChar(13) && rule_ != KeyRule::BackspaceEmpties) {
            focusNextControl(control_);
            // Swallows Enter, so the control itself does not react to it as well.
            return true;
        }
        if (ch == QChar(8) && rule_ != KeyRule::EnterMovesOn) {
            if (auto* combo = qobject_cast<QComboBox*>(control_)) {
                // Backspace takes away the whole choice, not one character, and the key still goes
                // on to the control.
                reset_combo(combo);
                if (afterEmpty_)
                    afterEmpty_();
            }
        }
        (void)watched;
        return false;
    }

private:
    QPointer<QWidget> control_;
    KeyRule rule_;
    std::function<void()> afterEmpty_;
};

bool takesTabFocus(const QWidget* w)
{
    return (w->focusPolicy() & Qt::TabFocus) && w->isVisible() && w->isEnabled() && !w->focusProxy();
}

} // namespace

void bindKeyRule(QWidget* control, KeyRule rule, std::function<void()> afterEmpty)
{
    // The control owns the filter, which is deleted with it. A line edit the combo box gets after
    // this call is not filtered.
    auto* filter = new KeyRuleFilter(control, rule, std::move(afterEmpty));
    control->installEventFilter(filter);
    // An editable combo box types into its line edit.
    if (auto* combo = qobject_cast<QComboBox*>(control); combo && combo->lineEdit())
        combo->lineEdit()->installEventFilter(filter);
}

void focusNextControl(QWidget* from)
{
    if (!from)
        return;
    QWidget* top = from->window();
    // The focus chain is a ring, so the walk ends back at the start, with the focus unmoved if
    // nothing fits. Children of the starting control, such as a combo box's line edit, are skipped
    // because the focus would not really leave it.
    for (QWidget* w = from->nextInFocusChain(); w && w != from; w = w->nextInFocusChain()) {
        if (w->window() != top || from->isAncestorOf(w))
            continue;
        if (takesTabFocus(w)) {
            w->setFocus(Qt::TabFocusReason);
            return;
        }
    }
}

void reset_combo(QComboBox* combo)
{
    if (!combo)
        return;
    combo->setCurrentIndex(-1);
    // When no item was chosen, setting the index to -1 changes and signals nothing, so a kept code
    // has to be dropped explicitly.
    dropKept(combo);
}

void onExit(QWidget* control, std::function<void()> handler)
{
    // A date or time box has its own leave step, which a commit runs too.
    if (auto* d = qobject_cast<TDateEdit*>(control)) {
        QObject::connect(d, &TDateEdit::OnExit, control, std::move(handler));
        return;
    }
    if (auto* t = qobject_cast<TTimeEdit*>(control)) {
        QObject::connect(t, &TTimeEdit::OnExit, control, std::move(handler));
        return;
    }
    auto* watcher = new FocusWatcher(control);
    QObject::connect(watcher, &FocusWatcher::exited, control, std::move(handler));
}

void requireAttachmentName(QLineEdit* name)
{
    // A name box that is not visible is not asked for, as the user could not fill it in.
    if (!name || !name->text().isEmpty() || !name->isVisible())
        return;
    EntryPage::meldung(EntryPage::caption80000(40) + QStringLiteral(": ") + EntryPage::message(21), 1, 0, 0, 3);
    name->setFocus();
}

int classPosition(const CodeList& bounds, const QString& number)
{
    bool ok = false;
    const qint64 n = number.trimmed().toLongLong(&ok);
    if (!ok)
        return -1;
    // The first class whose bound exceeds the number ends the walk.
    int p = 0;
    // The bounds must rise. With codes 0, 10 and 20, the number 15 stops at p = 2 and gives 1, 25
    // runs to the end and gives 2, and -3 stops at once and gives -1, the same result as for text
    // that is no whole number.
    for (; p < bounds.count(); ++p) {
        bool isNumber = false;
        const qint64 bound = bounds.codeAt(p).trimmed().toLongLong(&isNumber);
        if (isNumber && bound > n)
            break;
    }
    return p - 1;
}

bool numberBelow(const QString& first, const QString& second)
{
    bool ok1 = false, ok2 = false;
    const double a = first.trimmed().toDouble(&ok1);
    const double b = second.trimmed().toDouble(&ok2);
    // Compared as numbers, 9 is below 10, which text order would deny. An empty or unreadable side
    // gives false.
    return ok1 && ok2 && a < b;
}

void applyTitleLookup(QLineEdit* code, const std::function<void(const QString&)>& setTitle,
                      const std::function<QString(const QString&)>& titleOf)
{
    const QString typed = code->text().trimmed();
    if (typed.isEmpty()) {
        setTitle(QString());
        return;
    }
    const QString title = titleOf(typed);
    setTitle(title);
    // A code without a title is cleared, so both boxes end up empty.
    if (title.isEmpty())
        code->clear();
}

QList<int> startDateMessages(const QDate& seriesBegin, const QDate& start, const QDate& stop)
{
    QList<int> out;
    if (!start.isValid())
        return out;
    if (seriesBegin.isValid() && start < seriesBegin)
        out << 70;
    // Equal dates pass. With the series beginning on the 10th, a start on the 8th and a stop on
    // the 5th, the result is 70 and then 71.
    if (stop.isValid() && stop < start)
        out << 71;
    return out;
}

QList<int> stopDateMessages(const QDate& seriesEnd, const QDate& start, const QDate& stop)
{
    QList<int> out;
    if (!stop.isValid())
        return out;
    if (seriesEnd.isValid() && seriesEnd < stop)
        out << 70;
    // The same disorder as 71, numbered 72 when the stop date is the one being checked.
    if (start.isValid() && start > stop)
        out << 72;
    return out;
}

void showMessages(const QList<int>& messages)
{
    for (int n : messages)
        EntryPage::meldung(EntryPage::message(n), 1, 0, 0, 3);
}

QDate dateOf(const TDateEdit* edit)
{
    return edit ? toQDate(edit->Datum()) : QDate();
}

namespace {

// Leaving a box as a commit's step: the order of start and stop is the
// commit's to refuse, in one message naming both.
QList<int> leftToTheCommit(QList<int> messages)
{
    if (commitRunsLeaveStep())
        messages.removeIf([](int n) { return n == 71 || n == 72; });
    return messages;
}

} // namespace

void startDateExit(const QDate& seriesBegin, const TDateEdit* start, const TDateEdit* stop)
{
    showMessages(leftToTheCommit(startDateMessages(seriesBegin, dateOf(start), dateOf(stop))));
}

void stopDateExit(const QDate& seriesEnd, const TDateEdit* start, const TDateEdit* stop)
{
    showMessages(leftToTheCommit(stopDateMessages(seriesEnd, dateOf(start), dateOf(stop))));
}

void onDatePairChange(TDateEdit* startDate, TTimeEdit* startTime, TDateEdit* stopDate, TTimeEdit* stopTime,
                      QObject* context, const std::function<void()>& changed)
{
    // The connections end with the context object, so whatever the handler uses must live at least
    // as long.
    for (TTimeEdit* t : {startTime, stopTime})
        QObject::connect(t, &TTimeEdit::OnExit, context, changed);
    for (TDateEdit* d : {startDate, stopDate})
        QObject::connect(d, &TDateEdit::OnExit, context, changed);
}

void checkDatePairOnExit(TDateEdit* start, TDateEdit* stop, std::function<QDate()> seriesBegin,
                         std::function<QDate()> seriesEnd)
{
    // The series dates are fetched at each leave and not once at binding, so a later change of
    // them counts.
    QObject::connect(start, &TDateEdit::OnExit, start, [=] { startDateExit(seriesBegin(), start, stop); });
    QObject::connect(stop, &TDateEdit::OnExit, stop, [=] { stopDateExit(seriesEnd(), start, stop); });
}

QString stampOf(const TDateEdit* date, const TTimeEdit* time)
{
    const QDate d = dateOf(date);
    // A time without a date gives no stamp, while a date without a time counts from midnight: 5
    // March 2024 alone gives 05.03.2024 00:00:00.
    if (!d.isValid())
        return QString();
    const QTime t = toQTime(time->Zeit());
    return d.toString(QStringLiteral("dd.MM.yyyy")) + QLatin1Char(' ') +
           (t.isValid() ? t : QTime(0, 0)).toString(QStringLiteral("HH:mm:ss"));
}

void showStamp(TDateEdit* date, TTimeEdit* time, const QString& stamp)
{
    const QDateTime dt = parseStamp(stamp);
    if (dt.isValid())
        date->setDatum(fromQDate(dt.date()));
    time->setZeit(dt.isValid() ? fromQTime(dt.time()) : EmptyDateTime);
}

} // namespace kelpo
