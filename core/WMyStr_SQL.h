#pragma once
// How values become SQL: the literal rules (text right-trimmed, empty gives
// NULL, quotes doubled, decimal comma to point, date separators to "." and
// time separators to ":") and, for every rule, the same semantics as a typed
// value to bind as a parameter. Values are bound, never pasted into SQL; the
// literal forms remain for records that travel as ready literals, and
// literalToValue turns such a literal back into a value to bind.
//
// Numeric texts are checked before anything is built: int_null takes an
// optional minus and digits, num_null the same with at most one "." or ",",
// SqlTextOrNull(asIs) at most one ".". The text "NULL" (any case) stands for
// NULL; every other non-numeric text raises kelpo::ValueError naming it.
// Nothing here depends on the locale or the process-wide separators.
#include "core/ValueError.h"

#include <QString>
#include <QVariant>

class TWMyStr_SQL {
public:
    virtual ~TWMyStr_SQL() = default;

    static QString int_null(const QString& ein);
    static QString num_null(const QString& ein);
    static QString str_null(const QString& ein);
    // A comparison: "= 'text'", or " IS NULL" for an empty text ("= NULL"
    // would never match). With bound values use
    // "col IS NOT DISTINCT FROM :p" and sqlTextValue instead.
    static QString str_isnull(const QString& ein);
    static QString date_nullS(const QString& ein);
    static QString tstamp_nullS(const QString& ein);
    static QString time_nullS(const QString& ein);
    static bool IsITString(const QString& TestStr);
};

QString SqlTextOrNull(const QString& text, bool asIs);
QString DoubleSingleQuotes(const QString& text);

namespace kelpo {

// Trimming of the rules: every character of code 32 and below.
QString trimRightBlanks(const QString& s);
QString trimBlanks(const QString& s);

// Typed values with the semantics of the rules above; a null QVariant is NULL.
// Numbers come back as qlonglong when the text has no decimal part and fits,
// else as double.
QVariant sqlIntValue(const QString& ein);                 // int_null
QVariant sqlNumberValue(const QString& ein);              // num_null
QVariant sqlTextValue(const QString& ein);                // str_null: QString
QVariant sqlTextOrNullValue(const QString& text, bool asIs);  // SqlTextOrNull
// date_nullS: QDate. Day first ("24.12.2020", "24/12/2020", "24-12-2020"),
// year first when the first part has three or more digits ("2020-12-24"),
// two-digit years within 50 years of this year: as the server reads the
// literal. A time after the date is checked and dropped.
QVariant sqlDateValue(const QString& ein);
QVariant sqlTimestampValue(const QString& ein);           // tstamp_nullS: QDateTime
// time_nullS: QTime from "hh:mm[:ss[.zzz]]" ("/" and "," read as ":");
// a date in front of the time is ignored.
QVariant sqlTimeValue(const QString& ein);

enum class SqlKind { Text, Number, Date, Time, Timestamp };

// A ready literal (NULL, a bare number, or a quoted text with doubled quotes)
// as the value it stands for in a column of the given kind. A quoted text for
// a number, date or time column is converted as the server would convert it.
// Anything else (an unterminated quote, a lone quote inside, SQL words) is
// refused with ValueError: a literal is never pasted into a statement.
QVariant literalToValue(const QString& literal, SqlKind kind);

} // namespace kelpo
