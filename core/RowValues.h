#pragma once
// The one idiom of the series data classes: column values to and from the
// in-memory rows, the guard of every data operation, and the shared loops
// (load rows, insert rows, delete by series or id, find in a list).
//
// Storage forms never depend on the locale or the process-wide settings:
// dates are "dd.MM.yyyy", date-times "dd.MM.yyyy HH:mm:ss" (the time left out
// at exactly midnight), times "HH:mm:ss". A NULL date or time loads as empty
// text and empty text saves as NULL; the zero date-time 30.12.1899 00:00 of
// older data loads as empty in a date or date-time column.
//
// Writes run through a RowWriter: on their own on a shared statement of the
// database module (begun, committed at the end), or joined to the caller's
// WriteScope (statements prepared once per scope, nothing committed here).
#include "core/DbErrors.h"
#include "core/NDM.h"
#include "core/ValueError.h"
#include "core/WMyStr_SQL.h"
#include "core/WriteScope.h"
#include "platform/FbError.h"
#include "platform/FbStatement.h"

#include <QByteArray>
#include <QDataStream>
#include <QDate>
#include <QIODevice>
#include <QString>
#include <QTime>
#include <QStringList>
#include <QVariant>
#include <QVariantMap>
#include <functional>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

namespace kelpo {

// ---- Ids ----

// An id given as the decimal digits it holds (blanks around allowed).
// Anything else, the empty text included, raises ValueError.
qlonglong idValue(const QString& text);
// The same, with NULL for a blank text (an id column that may be NULL).
QVariant optionalIdValue(const QString& text);
// An id given as a ready literal ("12", "'12'"): a whole number, never NULL.
qlonglong literalIdValue(const QString& literal);
// The same for a nullable id column: the literal NULL gives NULL.
QVariant optionalLiteralIdValue(const QString& literal);

// ---- Rows held as texts ----

// A row text written as SqlTextOrNull(text, false) into a column of `kind`:
// NULL when blank, a text column gets the text unchanged, a number, date or
// time column the value the server reads from the quoted text (a text that
// is none raises ValueError).
QVariant quotedTextValue(const QString& text, SqlKind kind);
// A column as a row text: "" for NULL, numbers with ".", dates dd.MM.yyyy,
// times HH:mm:ss. The zero date-time 30.12.1899 of a date or timestamp
// column loads as "" too.
QString loadedText(const fb::Statement& st, int column);

// ---- The guard ----

// The failure road of a data method: runs `work`; a database error or a value
// that does not convert rolls `tr` back, shows the database-error box and
// gives false. Any other exception rolls back too and passes on. Given
// `failure`, the error's text goes there instead of the box, for a caller
// that says what stayed.
template <class Work>
bool guardedDb(fb::Transaction& tr, Work&& work, QString* failure = nullptr)
{
    try {
        work();
        return true;
    } catch (const fb::Error& e) {
        TNDM::rollbackQuietly(tr);
        if (failure)
            *failure = databaseErrorText(e);
        else
            showDatabaseError(e);
    } catch (const ValueError& e) {
        TNDM::rollbackQuietly(tr);
        if (failure)
            *failure = e.message();
        else
            showDatabaseError(e.message());
    } catch (...) {
        TNDM::rollbackQuietly(tr);
        throw;
    }
    return false;
}

// ---- Writes ----

// Where one data operation writes. Alone: on a shared statement of the
// database module, begun by the first statement() and committed by done().
// Joined: in the caller's scope, which alone commits; done() does nothing.
class RowWriter {
public:
    explicit RowWriter(fb::Statement& shared) : shared_(&shared) {}
    explicit RowWriter(WriteScope& scope) : scope_(&scope) {}

    // The statement for `sql`, its parameters cleared.
    fb::Statement& statement(const QString& sql);
    // The end of the operation's writes.
    void done();
    bool joined() const { return scope_ != nullptr; }
    // The guard of a write: a database error or a value that does not
    // convert rolls back (the whole scope when joined, so that nothing of
    // it can be committed later), shows the database-error box and gives
    // false; any other exception rolls back and passes on.
    template <class Work>
    bool guarded(Work&& work)
    {
        try {
            work();
            return true;
        } catch (const fb::Error& e) {
            rollBack();
            showDatabaseError(e);
        } catch (const ValueError& e) {
            rollBack();
            showDatabaseError(e.message());
        } catch (...) {
            rollBack();
            throw;
        }
        return false;
    }

private:
    void rollBack() noexcept;

    fb::Statement* shared_ = nullptr;
    WriteScope* scope_ = nullptr;
    bool begun_ = false;
};

// The rows of series `mid` in `table` whose `keyColumn` holds `key` take a
// start and a stop into two columns (copies of an activity's or a sample's
// times); a row that holds them already is not written. Every name is the
// program's own.
bool copyTimes(WriteScope& scope, const char* table, const char* midColumn, int mid, const char* keyColumn, int key,
               const char* startColumn, const char* stopColumn, const QString& start, const QString& stop);

// The rows a list save writes, in their order, as one value to compare: a
// list that still gives the image it was read as holds no change, and its
// save writes nothing. `each` calls its argument with every row's values.
// Empty (never equal to a kept image) when a value does not convert: the
// save then runs and says why.
template <class Each>
QByteArray rowsImage(Each&& each)
{
    QByteArray out;
    QDataStream stream(&out, QIODevice::WriteOnly);
    try {
        each([&](const auto& row) {
            stream << qint32(row.size());
            for (const QVariant& v : row)
                stream << v;
        });
    } catch (...) {
        return {};
    }
    // An empty list is an image too.
    stream << qint32(-1);
    return out;
}

// "INSERT INTO table (c1, c2, ...) VALUES (:c1, :c2, ...)"; the names are
// the program's own identifiers, the values are bound by position.
QString insertSql(const QString& table, const QStringList& columns);

// Binds the values by position and runs the statement.
template <class Values>
void executeRow(fb::Statement& st, const Values& values)
{
    for (int i = 0; i < int(values.size()); ++i)
        st.setParam(i, values[i]);
    st.execute();
}

// The same once per row, on the one prepared statement.
template <class Rows>
void executeRows(fb::Statement& st, const Rows& rows)
{
    for (const auto& values : rows)
        executeRow(st, values);
}

// Inserts every row (values in the order of `columns`) with one statement.
template <class Rows>
void insertRows(RowWriter& w, const QString& table, const QStringList& columns, const Rows& rows)
{
    executeRows(w.statement(insertSql(table, columns)), rows);
}

// One condition of a delete: `column = value`, left out when not `present`.
struct RowKey {
    const char* column;
    QVariant value;
    bool present = true;
};

// "DELETE FROM table WHERE k1 = :k1 AND ..." over the keys present: the rows
// of a series, narrowed by the ids that are given.
void deleteRows(RowWriter& w, const QString& table, const std::vector<RowKey>& keys);

// ---- Reads ----

// Runs `st` (text and parameters set) and hands every row to `take(st)`;
// commits at the end.
template <class Take>
void readRows(fb::Statement& st, Take&& take)
{
    st.execute();
    while (st.fetch())
        take(static_cast<const fb::Statement&>(st));
    TNDM::finish(st);
}

// The same after beginning `st` on `sql` with `params` bound by name.
template <class Take>
void loadRows(fb::Statement& st, const QString& sql, const QVariantMap& params, Take&& take)
{
    TNDM::begin(st, sql);
    for (auto it = params.begin(); it != params.end(); ++it)
        st.setParam(it.key(), it.value());
    readRows(st, take);
}

// The same into a list of rows made by `read(st)`; `number`, when given,
// gets each row's 1-based position.
template <class Row, class Read>
void loadRows(fb::Statement& st, const QString& sql, const QVariantMap& params,
              std::vector<std::unique_ptr<Row>>& into, Read&& read, int Row::*number = nullptr)
{
    loadRows(st, sql, params, [&](const fb::Statement& row) {
        into.push_back(read(row));
        if (number)
            into.back().get()->*number = int(into.size());
    });
}

// The rows of one series for the classes whose rows hold texts: runs `sql`
// (its parameter :MID) and reads each column, in the order of `columns`, into
// the row field that column names; each row gets the series number and its
// running number. nullptr after a database error (the box has been shown).
template <class Row, class Columns>
std::unique_ptr<std::vector<std::unique_ptr<Row>>> loadSeriesRows(
    fb::Transaction& tr, fb::Statement& st, const QString& sql, int MID, const Columns& columns,
    QString Row::*midField)
{
    auto list = std::make_unique<std::vector<std::unique_ptr<Row>>>();
    const bool ok = guardedDb(tr, [&] {
        loadRows(st, sql, {{QStringLiteral("MID"), MID}}, *list, [&](const fb::Statement& s) {
            auto row = std::make_unique<Row>();
            int i = 0;
            for (const auto& c : columns)
                row.get()->*(c.field) = loadedText(s, i++);
            row.get()->*midField = QString::number(MID);
            return row;
        }, &Row::mLFD_NR);
    });
    if (!ok)
        return nullptr;
    return list;
}

// The first element of the list that matches; nullptr when none does.
template <class T, class Match>
T* firstWhere(const std::vector<std::unique_ptr<T>>& liste, Match&& match)
{
    for (const auto& item : liste)
        if (match(*item))
            return item.get();
    return nullptr;
}

// Its 0-based position; -1 when none matches.
template <class T, class Match>
int indexWhere(const std::vector<std::unique_ptr<T>>& liste, Match&& match)
{
    for (int i = 0; i < int(liste.size()); ++i)
        if (match(*liste[i]))
            return i;
    return -1;
}

} // namespace kelpo

// Typed rows: reading columns by name and making the values to bind.
namespace kelpo::rowvalues {

// The day a time of day alone is stored on in a timestamp column.
inline QDate zeroDate() { return QDate(1899, 12, 30); }

// Reading a column of the current row by name.
int intOrZero(const fb::Statement& st, const char* column);      // NULL -> 0
int codeOrMinusOne(const fb::Statement& st, const char* column); // NULL -> -1
double doubleOrZero(const fb::Statement& st, const char* column);
std::optional<double> doubleOrNone(const fb::Statement& st, const char* column);
QString text(const fb::Statement& st, const char* column);       // NULL -> ""
QString dateText(const fb::Statement& st, const char* column);
QString dateTimeText(const fb::Statement& st, const char* column);
// The same by position, for a read that knows its columns.
QString dateTimeText(const fb::Statement& st, int column);
// A date or date-time column as read, no text made yet: for reads of many
// rows that need the text of few of them, or none.
struct DateTimeValue {
    QDate date;
    QTime time;
    bool null = true;        // NULL
    bool dateOnly = false;   // a date column (or a date value)
};
DateTimeValue dateTimeValue(const fb::Statement& st, int column);
// The text dateTimeText gives for the column the value was read from.
QString dateTimeText(const DateTimeValue& v);
// "dd.MM hh:mm" written digit by digit into the 11 characters at `at`: the
// short form of the many stamps in a series' labels.
void putShortStamp(QChar* at, int day, int month, int hour, int minute);
// A TIME column, or a timestamp column that holds a time of day (or a
// duration) on 30.12.1899: "HH:mm:ss", midnight included. A timestamp on any
// other day keeps its date so that nothing is lost on the way back.
QString timeText(const fb::Statement& st, const char* column);
// A duration column (a timestamp counted from 30.12.1899): hours, minutes and
// seconds, two hour digits at least and more than 24 hours as they are
// ("26:00:00"). A timestamp of a real day keeps its date.
QString durationText(const fb::Statement& st, const char* column);

// Values to bind.
QVariant code(int value);                  // -1 -> NULL
// A reference to another row (a device, a point, an activity) that reads
// as 0 when the column is NULL: 0 goes back as NULL, so that a stored NULL
// stays NULL through a load and a save.
QVariant idOrNull(int value);              // 0 -> NULL
// A text column's value as typed (no trimming); an empty text is NULL, so
// that a field nobody filled in stores nothing.
QVariant textOrNull(const QString& s);
// A time text alone goes onto 30.12.1899; a date with a time stays as it is.
// Empty -> NULL; anything else that does not convert raises ValueError.
QVariant timeOfDayTimestamp(const QString& s);
// A duration "H:mm[:ss]" of any number of hours goes onto 30.12.1899 plus
// that many days and the rest; a date with a time stays as it is.
QVariant durationTimestamp(const QString& s);

// The guard on a shared statement: the statement is closed and its
// transaction rolled back on failure (see guardedDb).
bool guarded(fb::Statement& st, const std::function<void()>& body);
// For operations without a handler: every failure rolls back and propagates,
// so that no later commit stores half of the operation.
void propagating(fb::Statement& st, const std::function<void()>& body);

using kelpo::insertSql;

} // namespace kelpo::rowvalues
