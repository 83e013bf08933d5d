/*
 * Converts between calendar values and day numbers in both directions, with split as the common
 * step of decoding. The whole part counts days from the epoch, and the fraction runs forward
 * within its day even for negative numbers: -1.25 is 29.12.1899 at 06:00. The Qt conversions build
 * on the try functions and turn their failures into EmptyDateTime or an invalid Qt value.
 */
#include "controls/DateTimeValue.h"

#include <cmath>

namespace kelpo {

namespace {
const QDate kEpoch(1899, 12, 30);
// 01.01.0001 and the day after 31.12.9999, counted from the epoch.
constexpr double kMinDay = -693593.0;
constexpr double kEndDay = 2958466.0;
constexpr qint64 kMsPerDay = 86400000;

bool inRange(double v)
{
    // The lower limit is one day below kMinDay because times on the first day make the number
    // smaller: 18:00 on 01.01.0001 is -693593.75. EmptyDateTime lies outside the range as well.
    return std::isfinite(v) && v > kMinDay - 1.0 && v < kEndDay;
}

// Milliseconds of the day, rounded; the date part is the value truncated toward
// zero and the fraction is taken without its sign, as the date-time numbers of
// the old data count days before the epoch.
void split(double v, qint64* days, qint64* ms)
{
    double ip = 0.0;
    const double frac = std::fabs(std::modf(v, &ip));
    qint64 d = qint64(ip);
    qint64 m = qint64(std::llround(frac * double(kMsPerDay)));
    // Rounding can fill the whole day: 1.9999999999 gives 86400000 ms, which becomes day 2 with 0
    // ms.
    if (m >= kMsPerDay) {
        m -= kMsPerDay;
        d += v < 0 ? -1 : 1;
    }
    *days = d;
    *ms = m;
}
} // namespace

bool tryEncodeDate(int year, int month, int day, double* out)
{
    // The years are limited separately because QDate also accepts years outside 1 to 9999.
    if (year < 1 || year > 9999 || !QDate::isValid(year, month, day))
        return false;
    *out = double(kEpoch.daysTo(QDate(year, month, day)));
    return true;
}

bool tryEncodeTime(int hour, int minute, int second, int msec, double* out)
{
    // Within these limits the sum below is at most 86399999, which fits an int and stays under one
    // day. 06:00 gives 21600000 / 86400000 = 0.25.
    if (hour < 0 || hour > 23 || minute < 0 || minute > 59 || second < 0 || second > 59
        || msec < 0 || msec > 999)
        return false;
    *out = double(((hour * 60 + minute) * 60 + second) * 1000 + msec) / double(kMsPerDay);
    return true;
}

bool tryDecodeDate(double value, int* year, int* month, int* day)
{
    if (!inRange(value))
        return false;
    qint64 d = 0, ms = 0;
    split(value, &d, &ms);
    const QDate date = kEpoch.addDays(d);
    // Needed after inRange, since rounding in split can carry the last moment of 31.12.9999 into
    // the year 10000.
    if (!date.isValid() || date.year() < 1 || date.year() > 9999)
        return false;
    *year = date.year();
    *month = date.month();
    *day = date.day();
    return true;
}

bool tryDecodeTime(double value, int* hour, int* minute, int* second, int* msec)
{
    if (!inRange(value))
        return false;
    qint64 d = 0, ms = 0;
    // The days are not used: 2.5 and -2.5 both give 43200000 ms, which is 12:00.
    split(value, &d, &ms);
    *hour = int(ms / 3600000);
    *minute = int(ms / 60000 % 60);
    *second = int(ms / 1000 % 60);
    *msec = int(ms % 1000);
    return true;
}

double fromQDate(const QDate& d)
{
    double v = EmptyDateTime;
    if (d.isValid() && tryEncodeDate(d.year(), d.month(), d.day(), &v))
        return v;
    return EmptyDateTime;
}

double fromQTime(const QTime& t)
{
    double v = EmptyDateTime;
    if (t.isValid() && tryEncodeTime(t.hour(), t.minute(), t.second(), t.msec(), &v))
        return v;
    return EmptyDateTime;
}

double fromQDateTime(const QDateTime& dt)
{
    if (!dt.isValid())
        return EmptyDateTime;
    const double d = fromQDate(dt.date());
    const double t = fromQTime(dt.time());
    // Tested before the sum, because EmptyDateTime with a time added would no longer compare as
    // empty.
    if (isEmptyDateTime(d) || isEmptyDateTime(t))
        return EmptyDateTime;
    // Before the epoch the time is subtracted, to match split. For 29.12.1899 at 06:00 this gives
    // -1 - 0.25 = -1.25; adding would give -0.75, which reads as 30.12.1899 at 18:00.
    return d < 0 ? d - t : d + t;
}

QDate toQDate(double value)
{
    int y = 0, m = 0, d = 0;
    // Zero is not empty: it decodes to 30.12.1899 here and to midnight in toQTime.
    if (isEmptyDateTime(value) || !tryDecodeDate(value, &y, &m, &d))
        return QDate();
    return QDate(y, m, d);
}

QTime toQTime(double value)
{
    int h = 0, m = 0, s = 0, ms = 0;
    if (isEmptyDateTime(value) || !tryDecodeTime(value, &h, &m, &s, &ms))
        return QTime();
    return QTime(h, m, s, ms);
}

QDateTime toQDateTime(double value)
{
    const QDate d = toQDate(value);
    const QTime t = toQTime(value);
    if (!d.isValid() || !t.isValid())
        return QDateTime();
    return QDateTime(d, t);
}

} // namespace kelpo
