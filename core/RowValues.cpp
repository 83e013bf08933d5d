/*
 * Converts between database columns and the texts and numbers the row classes hold, and gives
 * those classes their shared write and error handling. Reading finds a column by name, takes
 * numbers and dates directly from the statement where its type allows, and falls back to QVariant
 * conversion otherwise. The zero date 30.12.1899 stands for "no date", for a bare time of day or
 * for the start of a duration, depending on the reader. Writing goes through RowWriter, which
 * works either in a caller's scope or in its own transaction; guarded and propagating differ in
 * whether an error reaches the caller.
 */
#include "core/RowValues.h"

#include "core/Helpers.h"
#include "core/ValueError.h"
#include "core/WMyStr_SQL.h"

#include <QDateTime>
#include <QRegularExpression>
#include <QTime>

namespace kelpo {


namespace {

[[noreturn]] void notAnId(const QString& text)
{
    throw ValueError(QStringLiteral("'%1' is not a valid integer value").arg(text));
}

qlonglong wholeNumber(const QVariant& v, const QString& text)
{
    // The type is checked and not converted, so a value that came back as a fraction is refused
    // instead of being cut to a whole number. NULL is refused as well.
    if (v.isNull() || v.typeId() != QMetaType::LongLong)
        notAnId(text);
    return v.toLongLong();
}

} // namespace

qlonglong idValue(const QString& text)
{
    // Blanks are cut for the conversion, but the message quotes the text as it was entered.
    return wholeNumber(sqlIntValue(trimBlanks(text)), text);
}

QVariant optionalIdValue(const QString& text)
{
    // Blank means no id and gives NULL; other text has to pass idValue and throws if it does not.
    if (trimBlanks(text).isEmpty())
        return QVariant();
    return QVariant(idValue(text));
}

qlonglong literalIdValue(const QString& literal)
{
    return wholeNumber(literalToValue(literal, SqlKind::Number), literal);
}

QVariant optionalLiteralIdValue(const QString& literal)
{
    const QVariant v = literalToValue(literal, SqlKind::Number);
    // NULL is passed on here, while literalIdValue treats it as an error.
    if (v.isNull())
        return v;
    return QVariant(wholeNumber(v, literal));
}

QVariant quotedTextValue(const QString& text, SqlKind kind)
{
    // Goes by way of the SQL literal, so quoting and reading follow the same rules as for literals
    // built elsewhere.
    return literalToValue(SqlTextOrNull(text, false), kind);
}

QString loadedText(const fb::Statement& st, int column)
{
    if (st.isNull(column))
        return QString();
    // The zero date-time: milliseconds of 30.12.1899 00:00 counted from 1970.
    constexpr qint64 zeroMs = -25569LL * 86400000;
    // The raw milliseconds mean a date just for these two types, so the type is checked before
    // they are compared.
    const auto type = st.columnInfo(column).type;
    if (type == fb::Statement::ColumnType::Date) {
        const qint64 ms = st.msecsAt(column);
        return ms == zeroMs ? QString() : st.text(column);
    }
    // Both parts must be zero: 30.12.1899 00:00 reads as empty, 30.12.1899 08:00 keeps its text.
    if (type == fb::Statement::ColumnType::Timestamp && st.msecsAt(column) == zeroMs)
        return QString();
    return st.text(column);
}


// ---- Writes ----

fb::Statement& RowWriter::statement(const QString& sql)
{
    // A scope hands out its own statements, and the state below is not used.
    if (scope_)
        return scope_->statement(sql);
    fb::Statement& st = *shared_;
    // The first request opens the transaction. begun_ is set after begin has returned, so done()
    // does not finish a transaction that failed to open.
    if (!begun_) {
        TNDM::begin(st, sql);
        begun_ = true;
    } else {
        // The shared statement serves one text at a time; asking for the next one ends the result
        // of the last.
        st.close();
        // The same text again is not set a second time, which spares repeated rows a new
        // preparation.
        if (st.sql() != sql)
            st.setSql(sql);
    }
    // Values of the previous run are gone after this, so callers must bind all parameters again.
    st.clearParams();
    return st;
}

void RowWriter::done()
{
    // Does nothing in a scope, which its owner ends, nor when no statement was requested.
    if (!scope_ && begun_)
        TNDM::finish(*shared_);
}

void RowWriter::rollBack() noexcept
{
    // In a scope the caller's whole unit of work is rolled back, not just the rows of this writer.
    if (scope_) {
        scope_->rollback();
    } else {
        shared_->close();
        TNDM::rollbackQuietly(shared_->transaction());
    }
}

QString insertSql(const QString& table, const QStringList& columns)
{
    // Columns A and B give "(A, B) VALUES (:A, :B)". The values must be bound in column order.
    return QStringLiteral("INSERT INTO %1 (%2) VALUES (:%3)")
        .arg(table, columns.join(QStringLiteral(", ")), columns.join(QStringLiteral(", :")));
}

void deleteRows(RowWriter& w, const QString& table, const std::vector<RowKey>& keys)
{
    // The column name doubles as parameter name, hence %1 twice below. At least one key must be
    // present, since the WHERE is written in any case.
    QStringList conditions;
    for (const RowKey& k : keys)
        if (k.present)
            conditions << QStringLiteral("%1 = :%1").arg(QLatin1String(k.column));
    fb::Statement& st = w.statement(QStringLiteral("DELETE FROM %1 WHERE %2").arg(table, conditions.join(QStringLiteral(" AND "))));
    // Skips the same keys as above, so no parameter is set that the text lacks.
    for (const RowKey& k : keys)
        if (k.present)
            st.setParam(QLatin1String(k.column), k.value);
    st.execute();
}

bool copyTimes(WriteScope& scope, const char* table, const char* midColumn, int mid, const char* keyColumn, int key,
               const char* startColumn, const char* stopColumn, const QString& start, const QString& stop)
{
    RowWriter w(scope);
    return w.guarded([&] {
        // Converted before the statement runs: a bad text writes nothing.
        const QVariant from = sqlTimestampValue(start);
        const QVariant to = sqlTimestampValue(stop);
        // IS DISTINCT FROM also compares NULL: a stored NULL against a new 12:00 counts as a
        // change, and NULL against NULL does not. With <> neither would match. Links already up to
        // date are left unwritten.
        fb::Statement& st = w.statement(
            QStringLiteral("UPDATE %1 SET %4 = :START, %5 = :STOP WHERE %2 = :MID AND %3 = :KEY "
                           "AND (%4 IS DISTINCT FROM :START2 OR %5 IS DISTINCT FROM :STOP2)")
                .arg(QLatin1String(table), QLatin1String(midColumn), QLatin1String(keyColumn),
                     QLatin1String(startColumn), QLatin1String(stopColumn)));
        st.setParam(QStringLiteral("START"), from);
        st.setParam(QStringLiteral("STOP"), to);
        // The same two values under other names, for the comparison in the WHERE clause.
        st.setParam(QStringLiteral("START2"), from);
        st.setParam(QStringLiteral("STOP2"), to);
        st.setParam(QStringLiteral("MID"), mid);
        st.setParam(QStringLiteral("KEY"), key);
        st.execute();
        w.done();
    });
}

} // namespace kelpo

namespace kelpo::rowvalues {

namespace {

using Type = fb::Statement::ColumnType;

// A column of the current row, found by name once per prepared statement.
struct Cell {
    // Holds for the current row: null changes with the next fetch.
    int index;
    Type type;
    bool null;
};

Cell cellAt(const fb::Statement& st, int i)
{
    return {i, st.columnInfo(i).type, st.isNull(i)};
}

Cell cell(const fb::Statement& st, const char* column)
{
    const int i = st.columnIndex(column);
    // A missing column is an error and not a NULL, so a misspelt name or a column left out of the
    // SELECT shows up at once.
    if (i < 0)
        throw fb::Error(QStringLiteral("column %1 not found").arg(QLatin1String(column)));
    return cellAt(st, i);
}

bool isWhole(Type t)
{
    return t == Type::Integer || t == Type::BigInt;
}

bool isNumber(Type t)
{
    return isWhole(t) || t == Type::Numeric || t == Type::Float;
}

constexpr qint64 kMsPerDay = 86400000;
// The Julian day number Qt uses, which turns days since 1970 into a QDate.
constexpr qint64 kJulianDayOfEpoch = 2440588;   // 01.01.1970

// A date or timestamp read natively: the day and the time of day.
struct Stamp {
    QDate date;
    QTime time;
};

Stamp stampAt(const fb::Statement& st, int i)
{
    const qint64 ms = st.msecsAt(i);
    // Division cuts toward zero, so times before 1970 need one day less. For -1 ms the quotient is
    // 0 and the remainder negative; days becomes -1 and the time 86399999 ms, which is 31.12.1969
    // 23:59:59.999.
    qint64 days = ms / kMsPerDay;
    if (ms % kMsPerDay < 0)
        --days;
    return {QDate::fromJulianDay(kJulianDayOfEpoch + days), QTime::fromMSecsSinceStartOfDay(int(ms - days * kMsPerDay))};
}

// "dd.MM.yyyy" written digit by digit (the format parser is slow for the
// many rows of a series); years outside 1000..9999 go through Qt.
bool plainDate(const QDate& d)
{
    // putDate has room for exactly four year digits.
    const int y = d.year();
    return d.isValid() && y >= 1000 && y <= 9999;
}

void putDigits(QChar* at, int value, int digits)
{
    // Filled from the right with leading zeros: 7 in two digits gives "07". Digits beyond the
    // width are dropped, so callers keep values in range.
    for (int i = digits - 1; i >= 0; --i, value /= 10)
        at[i] = QLatin1Char(char('0' + value % 10));
}

void putDate(QChar* at, const QDate& d)
{
    // Writes ten characters; the caller provides the room.
    int y = 0, m = 0, day = 0;
    d.getDate(&y, &m, &day);
    putDigits(at, day, 2);
    at[2] = QLatin1Char('.');
    putDigits(at + 3, m, 2);
    at[5] = QLatin1Char('.');
    putDigits(at + 6, y, 4);
}

void putTime(QChar* at, const QTime& t)
{
    putDigits(at, t.hour(), 2);
    at[2] = QLatin1Char(':');
    putDigits(at + 3, t.minute(), 2);
    at[5] = QLatin1Char(':');
    putDigits(at + 6, t.second(), 2);
}

QString dateForm(const QDate& d)
{
    if (!plainDate(d))
        return d.toString(QStringLiteral("dd.MM.yyyy"));
    // The buffer starts without content, so the length must match what putDate fills.
    QString s(10, Qt::Uninitialized);
    putDate(s.data(), d);
    return s;
}

// "HH:mm:ss" likewise.
QString timeForm(const QTime& t)
{
    if (!t.isValid())
        return t.toString(QStringLiteral("HH:mm:ss"));
    QString s(8, Qt::Uninitialized);
    putTime(s.data(), t);
    return s;
}

// Written in one piece where both parts are plain.
QString dateTimeForm(const QDate& d, const QTime& t)
{
    // Midnight is written as the date alone: 05.03.2020 00:00 gives "05.03.2020". Readers of these
    // texts must accept both forms.
    if (t == QTime(0, 0))
        return dateForm(d);
    if (!plainDate(d) || !t.isValid())
        return dateForm(d) + QLatin1Char(' ') + timeForm(t);
    // 10 characters of date, a blank and 8 of time.
    QString s(19, Qt::Uninitialized);
    QChar* at = s.data();
    putDate(at, d);
    at[10] = QLatin1Char(' ');
    putTime(at + 11, t);
    return s;
}

// The date (or the date and time) of a column that holds one, natively
// where the column is a date or timestamp; nullopt for other kinds.
std::optional<Stamp> stampOf(const fb::Statement& st, const Cell& c)
{
    if (c.type == Type::Date || c.type == Type::Timestamp)
        return stampAt(st, c.index);
    return std::nullopt;
}

} // namespace

void putShortStamp(QChar* at, int day, int month, int hour, int minute)
{
    // Writes eleven characters without a year: 5, 3, 8 and 30 give "05.03 08:30".
    putDigits(at, day, 2);
    at[2] = QLatin1Char('.');
    putDigits(at + 3, month, 2);
    at[5] = QLatin1Char(' ');
    putDigits(at + 6, hour, 2);
    at[8] = QLatin1Char(':');
    putDigits(at + 9, minute, 2);
}

// Numbers, dates and times come straight from the fetch buffer; other
// kinds of column (a number held as text, say) as their value converts.

int intOrZero(const fb::Statement& st, const char* column)
{
    const Cell c = cell(st, column);
    if (c.null)
        return 0;
    // A text column that holds no number gives 0 here, the same as NULL.
    return isWhole(c.type) ? int(st.int64At(c.index)) : st.value(c.index).toInt();
}

int codeOrMinusOne(const fb::Statement& st, const char* column)
{
    const Cell c = cell(st, column);
    // The counterpart of code(): NULL reads as -1 and is written back as NULL. A stored -1 would
    // therefore come back as NULL too.
    if (c.null)
        return -1;
    return isWhole(c.type) ? int(st.int64At(c.index)) : st.value(c.index).toInt();
}

double doubleOrZero(const fb::Statement& st, const char* column)
{
    const Cell c = cell(st, column);
    if (c.null)
        return 0.0;
    return isNumber(c.type) ? st.doubleAt(c.index) : st.value(c.index).toDouble();
}

std::optional<double> doubleOrNone(const fb::Statement& st, const char* column)
{
    const Cell c = cell(st, column);
    // Keeps NULL apart from a stored 0, which doubleOrZero cannot do.
    if (c.null)
        return std::nullopt;
    return isNumber(c.type) ? st.doubleAt(c.index) : st.value(c.index).toDouble();
}

QString text(const fb::Statement& st, const char* column)
{
    const int i = st.columnIndex(column);
    if (i < 0)
        throw fb::Error(QStringLiteral("column %1 not found").arg(QLatin1String(column)));
    return st.text(i);
}

QString dateText(const fb::Statement& st, const char* column)
{
    const Cell c = cell(st, column);
    if (c.null)
        return QString();
    QDate d;
    if (const auto s = stampOf(st, c)) {
        d = s->date;
    } else {
        const QVariant v = st.value(c.index);
        d = v.typeId() == QMetaType::QDateTime ? v.toDateTime().date() : v.toDate();
    }
    // The time is not looked at: a timestamp on the zero date gives an empty text whatever its
    // hour.
    if (d == zeroDate())
        return QString();
    return dateForm(d);
}

QString dateTimeText(const fb::Statement& st, const char* column)
{
    return dateTimeText(st, cell(st, column).index);
}

QString dateTimeText(const fb::Statement& st, int column)
{
    return dateTimeText(dateTimeValue(st, column));
}

DateTimeValue dateTimeValue(const fb::Statement& st, int column)
{
    const Cell c = cellAt(st, column);
    DateTimeValue v;
    if (c.null)
        return v;
    v.null = false;
    if (const auto native = stampOf(st, c)) {
        v.date = native->date;
        v.time = native->time;
        // Remembered because the text form differs: for a pure date the time plays no part in the
        // test for the zero value.
        v.dateOnly = c.type == Type::Date;
        return v;
    }
    const QVariant value = st.value(c.index);
    if (value.typeId() == QMetaType::QDate) {
        v.date = value.toDate();
        v.dateOnly = true;
        return v;
    }
    const QDateTime dt = value.toDateTime();
    v.date = dt.date();
    v.time = dt.time();
    return v;
}

QString dateTimeText(const DateTimeValue& v)
{
    if (v.null)
        return QString();
    if (v.dateOnly)
        return v.date == zeroDate() ? QString() : dateForm(v.date);
    // Empty just when the time is zero as well; the zero date with 08:00 is written out in full.
    if (v.date == zeroDate() && v.time == QTime(0, 0))
        return QString();
    return dateTimeForm(v.date, v.time);
}

QString timeText(const fb::Statement& st, const char* column)
{
    const Cell c = cell(st, column);
    if (c.null)
        return QString();
    if (c.type == Type::Timestamp) {
        const Stamp s = stampAt(st, c.index);
        // On the zero date the timestamp stands for a time of day. With another date it is a real
        // point in time and keeps its date.
        if (s.date != zeroDate())
            return dateTimeForm(s.date, s.time);
        return timeForm(s.time);
    }
    if (c.type == Type::Time)
        return timeForm(QTime::fromMSecsSinceStartOfDay(int(st.msecsAt(c.index))));
    const QVariant v = st.value(c.index);
    if (v.typeId() == QMetaType::QDateTime) {
        const QDateTime dt = v.toDateTime();
        if (dt.date() != zeroDate())
            return dateTimeForm(dt.date(), dt.time());
        return timeForm(dt.time());
    }
    return timeForm(v.toTime());
}

namespace {

// A duration counted from the zero date; dates from 1950 on are real days.
bool isDurationDay(const QDate& d)
{
    // Up to the end of 1949 the days count as elapsed time.
    return d >= zeroDate() && d < QDate(1950, 1, 1);
}

QString durationForm(const QDate& d, const QTime& t)
{
    if (!isDurationDay(d))
        return dateTimeForm(d, t);
    // 31.12.1899 02:30 is one day plus 9000000 ms, together 95400000 ms or 26.5 hours; formatHours
    // takes this as a fraction of days.
    const qint64 ms = zeroDate().daysTo(d) * 86400000LL + t.msecsSinceStartOfDay();
    const QString text = ::formatHours(true, double(ms) / 86400000.0);
    // Two hour digits at least, the form a time of day reads in.
    return text.indexOf(QLatin1Char(':')) == 1 ? QLatin1Char('0') + text : text;
}

} // namespace

QString durationText(const fb::Statement& st, const char* column)
{
    const Cell c = cell(st, column);
    if (c.null)
        return QString();
    if (c.type == Type::Timestamp) {
        const Stamp s = stampAt(st, c.index);
        return durationForm(s.date, s.time);
    }
    if (c.type == Type::Time)
        return timeForm(QTime::fromMSecsSinceStartOfDay(int(st.msecsAt(c.index))));
    // Other column kinds by their converted value: a date-time may still be a duration, anything
    // else is read as a time of day.
    const QVariant v = st.value(c.index);
    if (v.typeId() == QMetaType::QDateTime) {
        const QDateTime dt = v.toDateTime();
        return durationForm(dt.date(), dt.time());
    }
    return timeForm(v.toTime());
}

QVariant code(int value)
{
    // 0 is a real code and is stored; compare idOrNull, where 0 is the empty value.
    return value == -1 ? QVariant() : QVariant(value);
}

QVariant idOrNull(int value)
{
    return value == 0 ? QVariant() : QVariant(value);
}

QVariant textOrNull(const QString& s)
{
    return s.isEmpty() ? QVariant() : QVariant(s);
}

QVariant timeOfDayTimestamp(const QString& s)
{
    const QString t = kelpo::trimBlanks(s);
    if (t.isEmpty())
        return QVariant();
    // "hh:mm[:ss]" alone, or a date in front of it.
    if (!t.contains(QLatin1Char(' ')) && t.contains(QLatin1Char(':')))
        return QVariant(QDateTime(zeroDate(), kelpo::sqlTimeValue(t).toTime(), Qt::UTC));
    // A text with a blank, or without a colon, is read as a date-time. The bare time above is set
    // on the zero date in UTC, so no local clock change can shift it.
    return kelpo::sqlTimestampValue(t);
}

QVariant durationTimestamp(const QString& s)
{
    const QString t = kelpo::trimBlanks(s);
    if (t.isEmpty())
        return QVariant();
    // One to six hour digits, then exactly two for minutes and, if given, two for seconds. Hours
    // may exceed 23.
    static const QRegularExpression hours(QStringLiteral("^(\\d{1,6}):(\\d{2})(?::(\\d{2}))?$"));
    const auto m = hours.match(t);
    // Texts with a date in front end up here and are read as a timestamp.
    if (!m.hasMatch())
        return timeOfDayTimestamp(t);
    const int minutes = m.captured(2).toInt();
    const int seconds = m.captured(3).isEmpty() ? 0 : m.captured(3).toInt();
    if (minutes > 59 || seconds > 59)
        throw kelpo::ValueError(QStringLiteral("'%1' is not a valid duration").arg(s));
    // The 64-bit hours keep the product from overflowing. "26:30" gives 95400000 ms: one whole
    // day, so 31.12.1899, and a rest of 9000000 ms, so 02:30. durationText reads this back as a
    // duration.
    const qint64 ms = (m.captured(1).toLongLong() * 3600 + minutes * 60 + seconds) * 1000;
    const QDate day = zeroDate().addDays(ms / 86400000);
    // From 438336 hours on, the day would be 01.01.1950 or later and would read back as a real
    // date, so the text is refused.
    if (!isDurationDay(day))
        throw kelpo::ValueError(QStringLiteral("'%1' is not a valid duration").arg(s));
    return QVariant(QDateTime(day, QTime::fromMSecsSinceStartOfDay(int(ms % 86400000)), Qt::UTC));
}

namespace {

void rollBack(fb::Statement& st) noexcept
{
    st.close();
    TNDM::rollbackQuietly(st.transaction());
}

} // namespace

bool guarded(fb::Statement& st, const std::function<void()>& body)
{
    return kelpo::guardedDb(st.transaction(), [&] {
        try {
            body();
        } catch (...) {
            // The statement is closed before the error travels on to guardedDb, which deals with
            // the transaction.
            st.close();
            throw;
        }
    });
}

void propagating(fb::Statement& st, const std::function<void()>& body)
{
    try {
        body();
    } catch (...) {
        // rollBack is noexcept, so the error rethrown below is the original one and not one from
        // cleaning up.
        rollBack(st);
        throw;
    }
}

} // namespace kelpo::rowvalues
