#pragma once
// Small shared helpers: the scale and place of a window by numbers, date-time
// and duration texts, and the look-ups in code lists (line 0 the default
// position, then "text=code" lines).
#include "core/ValueError.h"
#include "platform/FormatSettings.h"

#include <QDateTime>
#include <QMargins>
#include <QRect>
#include <QString>
#include <QStringList>

namespace kelpo {

// The percentage by which a window designed for designWidth x designHeight is
// scaled on a screen of screenWidth x screenHeight: 100 at exactly the design
// size, else the smaller of the two ratios x 100, each cut towards zero.
int scalePercent(int screenWidth, int screenHeight, int designHeight, int designWidth);

// The geometry of a window of `size` whose frame adds `frame`, placed on the
// available screen area: centred, so that a window that fits lies wholly on
// it; one larger than the area starts at its top left.
QRect placeOnArea(const QRect& area, const QSize& size, const QMargins& frame = QMargins());

// A code-list line split at its last "=" (a text may itself hold "=");
// a line without "=" has an empty code and an empty text.
QString codeOfLine(const QString& line);
QString textOfLine(const QString& line);

// What a list shows for an institute or a user whose name this database
// does not know (another site's): the number, said what it is.
QString instituteIdText(const QString& iid);
QString userIdText(const QString& uid);

} // namespace kelpo

// The value formatted by a date-time pattern: d dd ddd dddd ddddd dddddd,
// m mm mmm mmmm (minutes right after h/hh), yy yyyy, h hh, n nn, s ss, z zzz,
// t tt, c, am/pm a/p ampm (12-hour clock), "/" and ":" for the separators,
// 'quoted' and "quoted" text as is.
QString formatDateTime(const QString& pattern, const QDateTime& value,
                       const kelpo::FormatSettings& settings = kelpo::formatSettings());

// A duration in days as whole hours (may exceed 23), ":nn" and, with
// seconds, ":ss", all from the duration rounded to the millisecond.
// A negative duration gets a leading "-".
QString formatHours(bool withSeconds, double days);

// The duration of a start-stop pair of the entry pages (samples, activities,
// worker exposure times), by formatHours with at least two hour digits, as a
// stored duration reads back ("02:00:00"): an empty time counts as 00:00:00
// of its date; an empty or invalid date, or a stop before its start, gives
// an empty duration, never a negative one.
QString pairDuration(const QDate& startDate, const QTime& startTime, const QDate& stopDate,
                     const QTime& stopTime, bool withSeconds);

// 1 + the largest number after the "=" of any line (the whole line when it has
// none); 1 for an empty list. Raises ValueError for a part that is no integer.
int nextListNumber(const QStringList& list);

// Look-ups over the entry lines of a code list (line 0 is its header):
// position among the entry lines (the second line is 0), or -1; the text of
// the first entry with that code, or "".
int indexOfCode(const QStringList& list, const QString& code);
QString textOfCode(const QStringList& list, const QString& code);
int indexOfText(const QStringList& list, const QString& text);
