#pragma once
// Input rules of the entry pages that hold for many fields alike: the keys
// (Enter moves on, Backspace empties a combo box), leaving a field, the
// class walk over a code list of lower bounds, the title looked up for a
// typed code, and the checks of a start and stop date against each other
// and the series' begin and end. Pages bind their controls with these; the
// plain functions are tested alone.
#include "entry/pages/CodeListBinding.h"

#include <QDate>
#include <QList>
#include <QString>
#include <functional>

class QComboBox;
class QLineEdit;
class QObject;
class QWidget;

namespace kelpo {

class TDateEdit;
class TTimeEdit;

// ---- Keys ----

enum class KeyRule {
    EnterMovesOn,              // Enter is swallowed, the focus moves on
    EnterMovesOnBackspaceEmpties, // and Backspace sets a combo box to no choice
    BackspaceEmpties,          // Backspace sets a combo box to no choice
};

// Binds a key rule to a control. A Backspace that empties a combo box is
// passed on to it; `afterEmpty` runs after the combo box lost its choice.
void bindKeyRule(QWidget* control, KeyRule rule, std::function<void()> afterEmpty = {});
template <class... W>
void bindKeyRules(KeyRule rule, W*... controls)
{
    (bindKeyRule(controls, rule), ...);
}

// The focus to the next control of the tab order that takes focus.
void focusNextControl(QWidget* from);

// The combo box to no choice (reset_combo).
void reset_combo(QComboBox* combo);

// Runs `handler` when the focus leaves the control (and its parts) for
// another control of its window; window changes and popups do not count.
void onExit(QWidget* control, std::function<void()> handler);

// Leaving an attachment's name edit empty: the name label's caption (text
// 40 of group 80000), ": " and message 21, and the focus back into the edit.
void requireAttachmentName(QLineEdit* name);

// ---- Numbers and their classes ----

// The class of a number in a code list of lower bounds (ascending codes):
// the position of the last class whose bound is not above the number; -1
// for an empty or unreadable number or one below the first bound.
int classPosition(const CodeList& bounds, const QString& number);

// Both texts hold numbers and the first is below the second.
bool numberBelow(const QString& first, const QString& second);

// ---- Code titles ----

// Leaving a code edit: an empty code empties the title; a code whose title
// is empty (no such row) is emptied with it.
void applyTitleLookup(QLineEdit* code, const std::function<void(const QString&)>& setTitle,
                      const std::function<QString(const QString&)>& titleOf);

// ---- Date pairs ----

// The messages (texts of group 90000) leaving a start date gives: 70 when
// it lies before the series begin, 71 when the pair's stop date is earlier.
// An empty series date, start or stop date takes no part in a comparison.
QList<int> startDateMessages(const QDate& seriesBegin, const QDate& start, const QDate& stop);
// Leaving a stop date: 70 when it lies after the series end, 72 when the
// pair's start date is later.
QList<int> stopDateMessages(const QDate& seriesEnd, const QDate& start, const QDate& stop);

// Shows each message with one button and the warning caption.
void showMessages(const QList<int>& messages);

// The whole exit of a date picker of a pair; the series date comes from
// the caller (an empty QDate when the series has none).
void startDateExit(const QDate& seriesBegin, const TDateEdit* start, const TDateEdit* stop);
void stopDateExit(const QDate& seriesEnd, const TDateEdit* start, const TDateEdit* stop);
QDate dateOf(const TDateEdit* edit);
// Leaving a box of a start and stop pair (its date or time) runs `changed`
// (the duration of the pair follows).
void onDatePairChange(TDateEdit* startDate, TTimeEdit* startTime, TDateEdit* stopDate, TTimeEdit* stopTime,
                      QObject* context, const std::function<void()>& changed);
// Leaving the start or the stop date checks it against the series dates
// the functions give and the other date.
void checkDatePairOnExit(TDateEdit* start, TDateEdit* stop, std::function<QDate()> seriesBegin,
                         std::function<QDate()> seriesEnd);

// ---- Stamps ----

// "dd.MM.yyyy HH:mm:ss" of a date and a time box; an empty time is
// midnight, no date gives no stamp.
QString stampOf(const TDateEdit* date, const TTimeEdit* time);
// A stored stamp into a date and a time box; an empty stamp leaves the
// date and empties the time.
void showStamp(TDateEdit* date, TTimeEdit* time, const QString& stamp);

} // namespace kelpo
