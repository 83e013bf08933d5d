#pragma once
// Small pieces shared by the date and the time panel.
#include "controls/TXEdit.h"

#include <QFrame>
#include <QLabel>
#include <QList>
#include <QPointer>
#include <QRegularExpression>
#include <QString>
#include <algorithm>
#include <functional>

namespace kelpo::panelparts {

// A part of a panel: an integer box without frame in the panel's font and
// colours; only the first part of a panel is reached by Tab.
inline TXEdit* makePart(QFrame* panel, const char* name, int maxLength, bool tabStop)
{
    auto* part = new TXEdit(panel);
    part->setObjectName(QString::fromLatin1(name));
    part->setEing_Art(TXEdit::vInteger);
    part->setAutoSelect(true);
    part->setFrame(false);
    part->setMaxLength(maxLength);
    part->setFocusPolicy(tabStop ? Qt::StrongFocus : Qt::ClickFocus);
    part->setAlignment(Qt::AlignLeft);
    part->setTextMargins(0, 0, 0, 0);
    part->setAutoFillBackground(true);
    part->show();
    return part;
}

inline QLabel* makeLabel(QFrame* panel, const QString& text)
{
    auto* label = new QLabel(text, panel);
    label->setAutoFillBackground(false);
    label->show();
    return label;
}

// A bordered panel in the window colour whose focus goes to its first part.
// It takes the focus on a click (not by Tab): a click on a separator or the
// border then stays in the panel instead of handing the focus to a scrolled
// page around it, which would count as leaving the field.
inline void setUpPanel(QFrame* panel)
{
    panel->setFrameShape(QFrame::Box);
    panel->setFrameShadow(QFrame::Plain);
    panel->setLineWidth(1);
    panel->setAutoFillBackground(true);
    panel->setBackgroundRole(QPalette::Base);
    panel->setFocusPolicy(Qt::ClickFocus);
    panel->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

inline QString twoDigits(int v)
{
    return QStringLiteral("%1").arg(v, 2, 10, QLatin1Char('0'));
}

inline bool isDigitKey(char16_t k, char lo = '0', char hi = '9')
{
    return k >= char16_t(lo) && k <= char16_t(hi);
}

// Ctrl+A in a panel selects its whole value: every part, the focus in the
// first one.
inline void selectWhole(const QList<TXEdit*>& parts)
{
    parts.first()->setFocus();
    for (TXEdit* p : parts)
        p->selectAll();
}

// Whether the focus is in `part`, the first part, and every part holding
// text is selected whole: what Ctrl+A leaves (an empty first part too).
inline bool wholeSelected(const QList<TXEdit*>& parts, const TXEdit* part)
{
    if (part != parts.first())
        return false;
    bool any = false;
    for (const TXEdit* p : parts) {
        if (p->text().isEmpty())
            continue;
        if (p->selectedText() != p->text())
            return false;
        any = true;
    }
    return any;
}

inline bool allEmpty(const QList<TXEdit*>& parts)
{
    for (const TXEdit* p : parts)
        if (!p->text().isEmpty())
            return false;
    return true;
}

// Before key k (a typed character, 8 also for Delete) lands in `part`: over
// the whole value selected, a digit or an erasing key replaces the whole
// value; a digit typed into a full part overwrites it: the whole part from
// its start or its end, else the character at the caret. So no key leaves a
// value the user did not type, and none is lost, whatever the caret.
inline void beforeTyping(const QList<TXEdit*>& parts, TXEdit* part, char16_t k)
{
    const bool digit = isDigitKey(k);
    if (!digit && k != 8)
        return;
    if (wholeSelected(parts, part)) {
        for (TXEdit* p : parts)
            if (p != part)
                p->setText(QString());
        return;
    }
    if (!digit || part->hasSelectedText() || part->text().size() < part->maxLength())
        return;
    const int caret = part->cursorPosition();
    if (caret == 0 || caret >= part->text().size())
        part->selectAll();
    else
        part->setSelection(caret, 1);
}

// Home and End go to the start of the first part and the end of the last,
// as in a box of one text; true when `key` was one of them (then used up).
inline bool homeOrEnd(const QList<TXEdit*>& parts, int& key, Qt::KeyboardModifiers mods)
{
    if ((key != Qt::Key_Home && key != Qt::Key_End) || (mods & Qt::ShiftModifier))
        return false;
    TXEdit* to = key == Qt::Key_Home ? parts.first() : parts.last();
    to->setFocus();
    to->deselect();
    to->setCursorPosition(key == Qt::Key_Home ? 0 : int(to->text().size()));
    key = 0;
    return true;
}

// A click on the panel beside its parts (a separator, the border): an empty
// panel starts at its first part; else the part the click is over or behind
// takes the focus with the caret at the place nearest to it, as if the click
// had landed in that part. A separator belongs to the part before it: the
// caret shows behind that part's digits, where digits typed next replace
// the value from that part on; left of the first part is its start.
// `at` is in the panel's coordinates.
inline void clickBesideParts(const QList<TXEdit*>& parts, QPoint at)
{
    TXEdit* part = parts.first();
    const bool empty = allEmpty(parts);
    if (!empty)
        for (TXEdit* p : parts)
            if (at.x() >= p->geometry().left())
                part = p;
    const QRect g = part->geometry();
    const int x = std::clamp(at.x(), g.left(), g.right()) - g.left();
    part->setFocus(Qt::MouseFocusReason);
    part->deselect();
    part->setCursorPosition(empty ? 0 : part->cursorPositionAt(QPoint(x, g.height() / 2)));
}

// Only the part with the focus shows a selection once Ctrl+A's is left.
inline void deselectOthers(const QList<TXEdit*>& parts, const TXEdit* entered)
{
    for (TXEdit* p : parts)
        if (p != entered)
            p->deselect();
}

// A date pasted whole: "dd.mm.yyyy" (also with one-digit day and month),
// "yyyy-mm-dd", or "dd/mm/yyyy" where it cannot be read month first (its
// day above 12, or day and month the same): a date copied from a
// month-first source is never stored as another date. False for any other
// text; the calendar is not checked here.
inline bool pastedDate(const QString& text, int* year, int* month, int* day)
{
    static const QRegularExpression own(QStringLiteral("^([0-9]{1,2})([./])([0-9]{1,2})\\2([0-9]{4})$"));
    static const QRegularExpression iso(QStringLiteral("^([0-9]{4})-([0-9]{1,2})-([0-9]{1,2})$"));
    const QString t = text.trimmed();
    if (const auto m = own.match(t); m.hasMatch()) {
        *day = m.captured(1).toInt();
        *month = m.captured(3).toInt();
        *year = m.captured(4).toInt();
        if (m.captured(2) == QLatin1String("/") && *day <= 12 && *day != *month)
            return false;
        return true;
    }
    if (const auto m = iso.match(t); m.hasMatch()) {
        *year = m.captured(1).toInt();
        *month = m.captured(2).toInt();
        *day = m.captured(3).toInt();
        return true;
    }
    return false;
}

// A time pasted whole: "hh:mm" or "hh:mm:ss", with ":" or the panel's own
// separator; *second is -1 when the text has none. The ranges are not
// checked here.
inline bool pastedTime(const QString& text, QChar separator, int* hour, int* minute, int* second)
{
    static const QRegularExpression form(QStringLiteral("^([0-9]{1,2})([^0-9])([0-9]{2})(?:\\2([0-9]{2}))?$"));
    const auto m = form.match(text.trimmed());
    if (!m.hasMatch())
        return false;
    const QChar sep = m.captured(2).at(0);
    if (sep != QLatin1Char(':') && sep != separator)
        return false;
    *hour = m.captured(1).toInt();
    *minute = m.captured(3).toInt();
    *second = m.captured(4).isEmpty() ? -1 : m.captured(4).toInt();
    return true;
}

// Digits that go into `part` as a paste of its own, without being cut by
// its length.
inline bool fitsPart(const TXEdit* part, const QString& text)
{
    static const QRegularExpression digits(QStringLiteral("^[0-9]+$"));
    return digits.match(text).hasMatch()
        && part->text().size() - part->selectedText().size() + text.size() <= part->maxLength();
}

// The refusal of a pasted text that is no value of the panel's form.
inline QString pasteRefusal(const QString& field, const QString& pasted, const QString& what)
{
    return QStringLiteral("\"%1\" does not take \"%2\": it takes %3. The field keeps what it showed.")
        .arg(field, pasted.left(80), what);
}

// The leave step both panels share. Leaving runs the panel's OnExit only
// when its parts changed since it was last left, so that a box left again
// unchanged says nothing again. A value the panel cannot take keeps the
// focus and is refused once: after the command that moved the focus, which
// may refuse the record for it itself, unless that command reported it.
class LeaveStep {
public:
    // `finish` completes the parts as leaving does (false: no value);
    // `refuse` shows the refusal naming the field.
    LeaveStep(QWidget* panel, std::function<bool()> finish, std::function<void()> refuse)
        : panel_(panel)
        , finish_(std::move(finish))
        , refuse_(std::move(refuse))
    {
    }

    // A part's text changed, typed or set.
    void changed() { ++changes_; }

    // The panel is left: true when its OnExit is to run.
    bool leaving()
    {
        if (changes_ == leftAt_)
            return false;
        leftAt_ = changes_;
        return true;
    }

    // The panel's own exit handling.
    // What the completion itself changes (a two-digit year made four) is no
    // change of the user's: a panel left unchanged since says nothing again.
    void exit()
    {
        const bool finished = finish_();
        leftAt_ = changes_;
        if (finished)
            return;
        const int ticket = ++ticket_;
        QMetaObject::invokeMethod(
            panel_.data(),
            [this, ticket] {
                if (ticket != ticket_)
                    return;
                const bool done = finish_();
                leftAt_ = changes_;
                if (!done)
                    refuse_();
            },
            Qt::QueuedConnection);
        panel_->setFocus();
    }

    // The refusal now, in place of the one pending.
    void reportNow()
    {
        ++ticket_;
        refuse_();
    }

    // The input was dropped: nothing pending, and the panel counts as left
    // as it is now.
    void forget()
    {
        ++ticket_;
        leftAt_ = changes_;
    }

private:
    QPointer<QWidget> panel_;
    std::function<bool()> finish_;
    std::function<void()> refuse_;
    int ticket_ = 0;
    int changes_ = 0;
    int leftAt_ = -1;  // never left
};

} // namespace kelpo::panelparts
