#pragma once
// Date-time numbers as the panels and their callers exchange them: days since
// 30.12.1899, the time of day as the fraction of a day.
#include <QDate>
#include <QDateTime>
#include <QTime>

namespace kelpo {

// The value that stands for "no date" or "no time".
inline constexpr double EmptyDateTime = -2147483647.0;

inline bool isEmptyDateTime(double v) { return v == EmptyDateTime; }

// Builds a date; false (and *out untouched) when y/m/d is no calendar date
// of the years 1 to 9999.
bool tryEncodeDate(int year, int month, int day, double* out);
// Builds a time of day; false unless 0 <= h <= 23, 0 <= m, s <= 59, 0 <= ms <= 999.
bool tryEncodeTime(int hour, int minute, int second, int msec, double* out);

// Splits a value into its calendar date and time of day; false when the value
// lies outside the years 1 to 9999 or is not a finite number.
bool tryDecodeDate(double value, int* year, int* month, int* day);
bool tryDecodeTime(double value, int* hour, int* minute, int* second, int* msec);

// Conversions to and from Qt's types; invalid/null map to EmptyDateTime.
double fromQDate(const QDate& d);
double fromQTime(const QTime& t);
double fromQDateTime(const QDateTime& dt);
QDate toQDate(double value);        // invalid QDate for the empty or an undecodable value
QTime toQTime(double value);        // invalid QTime likewise
QDateTime toQDateTime(double value);

} // namespace kelpo
