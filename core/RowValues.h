#pragma once
// Column values to and from the in-memory rows of the series data classes.
// Storage forms never depend on the locale or the process-wide settings:
// dates are "dd.MM.yyyy", date-times "dd.MM.yyyy HH:mm:ss" (the time left out
// at exactly midnight), times "HH:mm:ss". A NULL date or time loads as empty
// text and empty text saves as NULL; the zero date-time 30.12.1899 00:00 of
// older data loads as empty in a date or date-time column.
#include <QDate>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <functional>

namespace fb {
class Statement;
}

namespace kelpo::rowvalues {

// The day a time of day alone is stored on in a timestamp column.
inline QDate zeroDate() { return QDate(1899, 12, 30); }

// Reading a column of the current row by name.
int intOrZero(const fb::Statement& st, const char* column);      // NULL -> 0
int codeOrMinusOne(const fb::Statement& st, const char* column); // NULL -> -1
double doubleOrZero(const fb::Statement& st, const char* column);
QString text(const fb::Statement& st, const char* column);       // NULL -> ""
QString dateText(const fb::Statement& st, const char* column);
QString dateTimeText(const fb::Statement& st, const char* column);
// A TIME column, or a timestamp column that holds a time of day (or a
// duration) on 30.12.1899: "HH:mm:ss", midnight included. A timestamp on any
// other day keeps its date so that nothing is lost on the way back.
QString timeText(const fb::Statement& st, const char* column);

// Values to bind.
QVariant code(int value);                  // -1 -> NULL
QVariant textAsIs(const QString& s);       // never NULL; empty stays empty
QVariant textOrNull(const QString& s);     // empty -> NULL, else unchanged
// A time text alone goes onto 30.12.1899; a date with a time stays as it is.
// Empty -> NULL; anything else that does not convert raises ValueError.
QVariant timeOfDayTimestamp(const QString& s);

// Runs one operation on a shared statement. A database error or a value that
// cannot become its column's type rolls back the statement's transaction,
// shows the database-error box and gives false; any other failure rolls back
// and propagates.
bool guarded(fb::Statement& st, const std::function<void()>& body);
// For operations without a handler: every failure rolls back and propagates,
// so that no later commit stores half of the operation.
void propagating(fb::Statement& st, const std::function<void()>& body);

// "INSERT INTO table (c1, c2, ...) VALUES (:c1, :c2, ...)"; the names are
// the program's own identifiers, the values are bound by position.
QString insertSql(const QString& table, const QStringList& columns);

} // namespace kelpo::rowvalues
