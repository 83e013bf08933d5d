/*
 * Turns numbers, dates and list lines into what windows show: a scale and a place, date-time and
 * duration texts, and look-ups in code lists. formatDateTime hands its pattern to appendFormat,
 * which walks it once from left to right and calls itself for the standard formats that a letter
 * such as "t" or "c" stands for. pairDuration builds on formatHours, and the look-ups build on
 * codeOfLine and textOfLine, so that a line is split in the same way for each of them. No state is
 * kept between calls. The look-ups report a miss by -1 or an empty text, while nextListNumber
 * throws.
 */
#include "core/Helpers.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace kelpo {

int scalePercent(int screenWidth, int screenHeight, int designHeight, int designWidth)
{
    if (screenHeight == designHeight && screenWidth == designWidth)
        return 100;
    // Has to come before the divisions: a zero design size would divide by zero, and a negative
    // size would give a meaningless ratio.
    if (designHeight <= 0 || designWidth <= 0 || screenHeight <= 0 || screenWidth <= 0)
        return 100;
    // A 1366 x 768 screen and a 1024 x 768 design give pw = 133 (133.39 cut) and ph = 100, so the
    // result is 100 and both directions still fit.
    const int pw = int(std::trunc(double(screenWidth) / designWidth * 100.0));
    const int ph = int(std::trunc(double(screenHeight) / designHeight * 100.0));
    // Never scale a window down to nothing.
    return std::max(1, std::min(pw, ph));
}

QRect placeOnArea(const QRect& area, const QSize& size, const QMargins& frame)
{
    // Centred; a window larger than the area keeps its size and starts at the
    // area's top left, so that its caption and menu stay within reach.
    const int outerW = size.width() + frame.left() + frame.right();
    const int outerH = size.height() + frame.top() + frame.bottom();
    // With an area 1000 wide, an outer width of 800 starts 100 in; an outer width of 1200 would
    // start at -100 and is held at 0.
    const int x = area.x() + std::max(0, (area.width() - outerW) / 2);
    const int y = area.y() + std::max(0, (area.height() - outerH) / 2);
    // The returned rectangle is the window without its frame, hence the shift by the left and top
    // margins.
    return QRect(QPoint(x + frame.left(), y + frame.top()), size);
}

QString codeOfLine(const QString& line)
{
    // "A=B=7" has the code "7" and the text "A=B". A line without "=" and a line ending in "="
    // both give an empty code, so a look-up for an empty code matches either.
    const qsizetype eq = line.lastIndexOf(QLatin1Char('='));
    return eq < 0 ? QString() : line.mid(eq + 1);
}

QString textOfLine(const QString& line)
{
    const qsizetype eq = line.lastIndexOf(QLatin1Char('='));
    return eq < 0 ? QString() : line.left(eq);
}

QString instituteIdText(const QString& iid)
{
    // An id of blanks counts as no id and gives an empty text, not a label with nothing behind it.
    const QString id = iid.trimmed();
    return id.isEmpty() ? QString() : QStringLiteral("Institute id ") + id;
}

QString userIdText(const QString& uid)
{
    const QString id = uid.trimmed();
    return id.isEmpty() ? QString() : QStringLiteral("User id ") + id;
}

} // namespace kelpo

namespace {

// Leading blanks are skipped, as the usual text-to-integer conversion does.
QString leftTrimmed(const QString& s)
{
    qsizetype i = 0;
    while (i < s.size() && s.at(i).unicode() <= 32)
        ++i;
    return s.mid(i);
}

QString twoDigits(int v)
{
    return QStringLiteral("%1").arg(v, 2, 10, QLatin1Char('0'));
}

// Count of equal characters (exact case) starting at i - 1; moves i past them.
int takeCount(const QString& f, qsizetype& i, QChar starter)
{
    // Starts at 1 because the caller has already stepped over the first letter. The case must
    // match, so "dD" is two tokens of one letter.
    int count = 1;
    while (i < f.size() && f.at(i) == starter) {
        ++count;
        ++i;
    }
    return count;
}

bool startsWithAt(const QString& f, qsizetype at, QLatin1String what)
{
    return QStringView(f).mid(at).startsWith(what, Qt::CaseInsensitive);
}

// Whether an am/pm marker follows before the next hour letter.
bool twelveHourClockAhead(const QString& f, qsizetype from)
{
    // Quoted text is skipped, so an "am/pm" inside quotes does not change the clock. The search
    // ends at the next hour letter: in "h:nn - h:nn am/pm" the first hour is written in 24-hour
    // form and the second in 12-hour form.
    QChar quote;
    for (qsizetype i = from; i < f.size(); ++i) {
        const QChar c = f.at(i);
        if (!quote.isNull()) {
            if (c == quote)
                quote = QChar();
            continue;
        }
        if (c == QLatin1Char('\'') || c == QLatin1Char('"'))
            quote = c;
        else if (c == QLatin1Char('h') || c == QLatin1Char('H'))
            return false;
        else if (startsWithAt(f, i, QLatin1String("am/pm")) || startsWithAt(f, i, QLatin1String("a/p"))
                 || startsWithAt(f, i, QLatin1String("ampm")))
            return true;
    }
    return false;
}

void appendFormat(QString& out, const QString& f, const QDateTime& v,
                  const kelpo::FormatSettings& fs, int level)
{
    // The pattern itself is level 0 and a standard format inside it level 1; deeper ones add
    // nothing. Without this limit a short date format that contains "ddddd" would call itself
    // without end.
    if (level >= 2)
        return;
    const QDate date = v.date();
    const QTime time = v.time();
    QChar lastToken;
    bool use12 = false;
    qsizetype i = 0;
    while (i < f.size()) {
        const QChar starter = f.at(i++);
        QChar token = starter.toUpper();
        if (token >= QLatin1Char('A') && token <= QLatin1Char('Z')) {
            // In "hh:mm mm" the first "mm" gives minutes, because ":" leaves lastToken alone. It
            // then sets lastToken to N, so the second "mm" is the month again.
            if (token == QLatin1Char('M') && lastToken == QLatin1Char('H'))
                token = QLatin1Char('N');
            lastToken = token;
        }
        switch (token.unicode()) {
        case 'Y': {
            const int n = takeCount(f, i, starter);
            out += n <= 2 ? twoDigits(date.year() % 100) : QStringLiteral("%1").arg(date.year(), 4, 10, QLatin1Char('0'));
            break;
        }
        case 'M': {
            const int n = takeCount(f, i, starter);
            // The name lists count from 0. For an invalid date month() is 0, and value(-1) gives
            // an empty name instead of reading outside the list.
            if (n == 1)
                out += QString::number(date.month());
            else if (n == 2)
                out += twoDigits(date.month());
            else if (n == 3)
                out += fs.shortMonthNames.value(date.month() - 1);
            else
                out += fs.longMonthNames.value(date.month() - 1);
            break;
        }
        case 'D': {
            const int n = takeCount(f, i, starter);
            // Qt numbers Monday 1 to Sunday 7; the remainder moves Sunday to index 0 and leaves
            // the other days as they are.
            const int weekday = date.dayOfWeek() % 7;   // Sunday first
            if (n == 1)
                out += QString::number(date.day());
            else if (n == 2)
                out += twoDigits(date.day());
            else if (n == 3)
                out += fs.shortDayNames.value(weekday);
            else if (n == 4)
                out += fs.longDayNames.value(weekday);
            else if (n == 5)
                appendFormat(out, fs.shortDateFormat, v, fs, level + 1);
            else
                appendFormat(out, fs.longDateFormat, v, fs, level + 1);
            break;
        }
        case 'H': {
            const int n = takeCount(f, i, starter);
            // Must follow takeCount: a search that began at this token's own letters would stop at
            // once and report no marker.
            use12 = twelveHourClockAhead(f, i);
            int h = time.hour();
            if (use12) {
                h %= 12;
                if (h == 0)
                    h = 12;
            }
            out += n == 1 ? QString::number(h) : twoDigits(h);
            break;
        }
        case 'N': {
            const int n = takeCount(f, i, starter);
            out += n == 1 ? QString::number(time.minute()) : twoDigits(time.minute());
            break;
        }
        case 'S': {
            const int n = takeCount(f, i, starter);
            out += n == 1 ? QString::number(time.second()) : twoDigits(time.second());
            break;
        }
        case 'Z': {
            const int n = takeCount(f, i, starter);
            out += n == 1 ? QString::number(time.msec()) : QStringLiteral("%1").arg(time.msec(), 3, 10, QLatin1Char('0'));
            break;
        }
        case 'T': {
            const int n = takeCount(f, i, starter);
            appendFormat(out, n == 1 ? fs.shortTimeFormat : fs.longTimeFormat, v, fs, level + 1);
            break;
        }
        case 'C':
            takeCount(f, i, starter);
            appendFormat(out, fs.shortDateFormat, v, fs, level + 1);
            // A value at exactly midnight is written as a date alone; one millisecond later the
            // time is added.
            if (time.msecsSinceStartOfDay() != 0) {
                out += QLatin1Char(' ');
                appendFormat(out, fs.longTimeFormat, v, fs, level + 1);
            }
            break;
        case 'A': {
            // i is already past the "a", so the marker is compared from i - 1. An "a" that begins
            // no known marker is copied as plain text.
            const qsizetype at = i - 1;
            const bool pm = time.hour() >= 12;
            if (startsWithAt(f, at, QLatin1String("am/pm"))) {
                out += f.mid(pm ? at + 3 : at, 2);   // as written in the pattern
                i = at + 5;
            } else if (startsWithAt(f, at, QLatin1String("a/p"))) {
                out += f.mid(pm ? at + 2 : at, 1);
                i = at + 3;
            } else if (startsWithAt(f, at, QLatin1String("ampm"))) {
                out += pm ? fs.timePMString : fs.timeAMString;
                i = at + 4;
            } else {
                out += starter;
            }
            break;
        }
        case '/':
            if (!fs.dateSeparator.isNull())
                out += fs.dateSeparator;
            break;
        case ':':
            if (!fs.timeSeparator.isNull())
                out += fs.timeSeparator;
            break;
        case '\'':
        case '"': {
            // The closing quote is the same character as the opening one, so "'" may stand inside
            // double quotes. Without a closing quote the rest of the pattern is text.
            const qsizetype close = f.indexOf(starter, i);
            const qsizetype end = close < 0 ? f.size() : close;
            out += f.mid(i, end - i);
            i = close < 0 ? f.size() : close + 1;
            break;
        }
        default:
            out += starter;
            break;
        }
    }
}

} // namespace

QString formatDateTime(const QString& pattern, const QDateTime& value,
                       const kelpo::FormatSettings& settings)
{
    QString out;
    appendFormat(out, pattern, value, settings, 0);
    return out;
}

QString formatHours(bool withSeconds, double days)
{
    // Rounding comes before the split, so two hours stored a hair too small still read 2:00:00 and
    // not 1:59:59. The sign is taken off next, which keeps the remainders below from being
    // negative.
    qint64 ms = std::llround(days * 86400000.0);
    const bool negative = ms < 0;
    if (negative)
        ms = -ms;
    const qint64 hours = ms / 3600000;
    const int minutes = int(ms / 60000 % 60);
    const int seconds = int(ms / 1000 % 60);
    QString out = (negative ? QStringLiteral("-") : QString()) + QString::number(hours)
                  + QLatin1Char(':') + twoDigits(minutes);
    if (withSeconds)
        out += QLatin1Char(':') + twoDigits(seconds);
    return out;
}

int nextListNumber(const QStringList& list)
{
    // Starting at 0 means that a list with nothing above zero gives 1.
    qint64 max = 0;
    for (const QString& line : list) {
        const qsizetype eq = line.lastIndexOf(QLatin1Char('='));
        const QString part = eq < 0 ? line : line.mid(eq + 1);
        bool ok = false;
        const int n = leftTrimmed(part).toInt(&ok);
        if (!ok)
            throw kelpo::ValueError(QStringLiteral("'%1' is not a valid integer value").arg(part));
        max = std::max<qint64>(max, n);
    }
    // The largest int has no successor that fits the return type, so this throws instead of
    // overflowing.
    if (max >= std::numeric_limits<int>::max())
        throw kelpo::ValueError(QStringLiteral("no number after %1").arg(max));
    return int(max + 1);
}

int indexOfCode(const QStringList& list, const QString& code)
{
    // In a list of header, "A=1" and "B=2", the code "2" is found at i = 2 and reported as
    // position 1. With duplicate codes the first entry wins.
    for (qsizetype i = 1; i < list.size(); ++i)
        if (kelpo::codeOfLine(list[i]) == code)
            return int(i - 1);
    return -1;
}

QString textOfCode(const QStringList& list, const QString& code)
{
    // An empty result can also come from an entry whose text is empty; indexOfCode tells the two
    // cases apart.
    for (qsizetype i = 1; i < list.size(); ++i)
        if (kelpo::codeOfLine(list[i]) == code)
            return kelpo::textOfLine(list[i]);
    return QString();
}

int indexOfText(const QStringList& list, const QString& text)
{
    for (qsizetype i = 1; i < list.size(); ++i)
        if (kelpo::textOfLine(list[i]) == text)
            return int(i - 1);
    return -1;
}

QString pairDuration(const QDate& startDate, const QTime& startTime, const QDate& stopDate,
                     const QTime& stopTime, bool withSeconds)
{
    if (!startDate.isValid() || !stopDate.isValid())
        return QString();
    // Wall-clock times: no daylight-saving jump between them.
    const QDateTime start(startDate, startTime.isValid() ? startTime : QTime(0, 0), Qt::UTC);
    const QDateTime stop(stopDate, stopTime.isValid() ? stopTime : QTime(0, 0), Qt::UTC);
    const qint64 ms = start.msecsTo(stop);
    if (ms < 0)
        return QString();
    // Two-digit hours, the form the stored duration reads back in.
    const QString text = formatHours(withSeconds, double(ms) / 86400000.0);
    // A colon at index 1 means a single hour digit: "2:00" becomes "02:00", while "125:00" stays.
    // The test can rely on there being no sign, as negative spans have already returned.
    return text.indexOf(QLatin1Char(':')) == 1 ? QLatin1Char('0') + text : text;
}
