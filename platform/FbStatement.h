#pragma once
// A statement bound to a transaction. Named parameters (":NAME") and
// positional ones ("?") are bound as typed QVariants: int, qlonglong, double,
// QString, QByteArray, QDate, QTime, QDateTime, bool; a null QVariant is NULL,
// and so is an empty text bound to a number, date or time column.
// Columns come back as the same kinds (text blobs as QString, binary blobs as
// QByteArray, scaled numerics as double). Timestamps come back as QDateTime
// with the UTC spec: the database holds wall-clock values without a zone.
// Binding takes a QDateTime's date() and time() whatever its spec.
// An EXECUTE BLOCK text is passed as written: its ":NAME"s are the block's
// own variables, its inputs are "?" in the parameter list.
#include "platform/FbTransaction.h"

#include <QByteArrayView>
#include <QDateTime>
#include <QStringList>
#include <QVariant>
#include <cstring>
#include <memory>
#include <utility>
#include <vector>

namespace fb {

// One result column read straight from the fetch buffer: its place and type
// resolved once, each value then read inline, for reading many rows with no
// call per value. It reads the statement's current row and holds while the
// statement keeps its prepared form (a new text or prepare lets it go).
// The reads give what Statement::doubleAt, int64At, msecsAt and textBytes
// give, and refuse the same columns.
class ColumnReader {
public:
    bool isNull() const { return *ind_ < 0; }
    double number() const;                   // any number column, scaled; NULL reads as 0
    qint64 integer() const;                  // an integer column (a scaled one truncated)
    qint64 msecs() const;                    // a date, time or timestamp column
    QByteArrayView textBytes() const;        // a text column; empty for NULL

private:
    friend class Statement;
    enum class Kind : unsigned char { Short, Long, Int64, Float, Double, Date, Time, Timestamp, Text, Varying,
                                      Other };
    template <class T>
    T load() const
    {
        T x;
        std::memcpy(&x, data_, sizeof x);
        return x;
    }
    qint64 raw() const
    {
        return kind_ == Kind::Long ? load<qint32>() : kind_ == Kind::Int64 ? load<qint64>() : load<short>();
    }
    [[noreturn]] void refuse(const char* what) const;

    const char* data_ = nullptr;
    const short* ind_ = nullptr;
    Kind kind_ = Kind::Other;
    bool octets_ = false;     // a binary text: fixed-length bytes keep their padding
    short scale_ = 0;
    short length_ = 0;        // bytes of a fixed-length text
    int index_ = 0;
    double factor_ = 1;       // 10 to the power of scale_
};

// The parameters of a statement text, one per position: the upper-cased name
// of a ":NAME", empty for a "?". translateNamed also gives the text with every
// named parameter replaced by "?".
QStringList parameterNames(const QString& sql);
QString translateNamed(const QString& sql, QStringList& names);

class Statement {
public:
    explicit Statement(Transaction& tr);
    ~Statement();
    Statement(const Statement&) = delete;
    Statement& operator=(const Statement&) = delete;

    Transaction& transaction() const { return *tr_; }
    void setTransaction(Transaction& tr);

    // Statement text; changing it drops the prepared form, unless the
    // statement keeps prepared forms: then the form of a text set before
    // comes back without a new prepare (its parameters NULL again).
    void setSql(const QString& sql);
    // Keeps the prepared forms of up to `count` texts besides the current
    // one, the least recently used let go first, for a statement that runs
    // the same few texts again and again (the shared statements of the
    // loads). They go, with the current form when no cursor is open on it,
    // on a schema change through the attachment's executeImmediate or a DDL
    // statement, and on a detach. Such a statement must not outlive its
    // attachment.
    void keepPrepared(int count);
    void dropKept();
    void clearSql() { setSql(QString()); }
    void addSql(const QString& line);        // appends a line
    const QString& sql() const { return sql_; }

    void prepare();
    bool prepared() const;
    int paramCount();
    QStringList paramNames();                // one per position, empty for "?"
    void setParam(int index, const QVariant& v);
    void setParam(const QString& name, const QVariant& v);   // every occurrence
    void clearParams();

    // Runs the statement; a select opens its cursor, a procedure call keeps
    // its outputs as the single row.
    void execute();
    bool fetch();                            // next row; false at the end
    // Hears every row that any statement fetches, with the statement on it:
    // a benchmark compares, value by value, what two means of the same work
    // read. None is set in the programs; nullptr ends it.
    using RowHook = void (*)(const Statement& row);
    static void setRowHook(RowHook hook);
    void close();                            // closes an open cursor
    bool isSelect() const;

    int columnCount() const;
    QString columnName(int i) const;         // alias as the server gives it

    // What a result column holds, as the server describes it (after prepare).
    enum class ColumnType { Text, Integer, BigInt, Numeric, Float, Date, Time, Timestamp,
                            Boolean, TextBlob, Blob, Other };
    struct ColumnInfo {
        ColumnType type = ColumnType::Other;
        int size = 0;      // characters of a text column, bytes of a binary text
        int scale = 0;     // decimal places of a scaled numeric
    };
    ColumnInfo columnInfo(int i) const;
    int columnIndex(const QString& name) const;   // -1 when absent
    // The same for a name given as Latin-1 characters; the answer is kept
    // per name for the prepared form, so that reading a column by name row
    // after row looks the name up once.
    int columnIndex(const char* name) const;
    QVariant value(int i) const;
    QVariant value(const QString& name) const;
    bool isNull(int i) const;
    QString text(int i) const;               // value as text ("" for NULL)
    // The bytes of a text column as they arrived, in the connection character
    // set (fixed-length text without its padding); empty for NULL. Valid
    // until the next fetch.
    QByteArrayView textBytes(int i) const;

    // Typed reads of the current row straight from the fetch buffer, for
    // reading many rows without a QVariant or QDateTime per value. A NULL
    // reads as 0; ask isNull first where that matters.
    double doubleAt(int i) const;            // any number column, scaled
    qint64 int64At(int i) const;             // an integer column (a scaled one truncated)
    // A date, time or timestamp column as milliseconds since the epoch,
    // the stored wall clock read as UTC (a time alone lies on 01.01.1970).
    qint64 msecsAt(int i) const;
    // Column i for reads of many rows (see ColumnReader).
    ColumnReader columnReader(int i) const;

    qint64 rowsAffected();                   // of the last execute
    // The engine's plan of the prepared statement ("PLAN (T INDEX (X))"),
    // prepared first when needed.
    QString plan();

    // Typed binding, for a statement run many times over: what setParam
    // does with a QVariant of that kind, without building one per value.
    // An invalid date is NULL; text comes as bytes in the connection
    // character set.
    void setInt(int index, qint32 v);
    void setInt64(int index, qint64 v);
    void setDouble(int index, double v);
    void setDate(int index, QDate date);
    void setTimestamp(int index, QDate date, QTime time);
    void setText(int index, QByteArrayView bytes);
    void setNull(int index);

    struct Impl;

private:
    friend class BatchInsert;
    // Runs the attachment's write guard when it applies to this statement.
    void guardWrite();
    void unregisterKeeper();
    Transaction* tr_;
    QString sql_;
    std::unique_ptr<Impl> d_;
    int keep_ = 0;
    Attachment* keptOn_ = nullptr;           // where this statement is registered as a keeper
    std::vector<std::pair<QString, std::unique_ptr<Impl>>> kept_;   // most recently used last
};

inline double ColumnReader::number() const
{
    switch (kind_) {
    case Kind::Double:
        return isNull() ? 0 : load<double>();
    case Kind::Float:
        return isNull() ? 0 : double(load<float>());
    case Kind::Short:
    case Kind::Long:
    case Kind::Int64: {
        if (isNull())
            return 0;
        const double x = double(raw());
        return scale_ ? x * factor_ : x;
    }
    default:
        refuse("no number");
    }
}

inline qint64 ColumnReader::integer() const
{
    switch (kind_) {
    case Kind::Short:
    case Kind::Long:
    case Kind::Int64: {
        if (isNull())
            return 0;
        qint64 x = raw();
        for (int s = scale_; s < 0; ++s)
            x /= 10;
        return x;
    }
    case Kind::Double:
        return isNull() ? 0 : qint64(load<double>());
    case Kind::Float:
        return isNull() ? 0 : qint64(load<float>());
    default:
        refuse("no integer");
    }
}

inline qint64 ColumnReader::msecs() const
{
    constexpr qint64 msPerDay = 86400000;
    constexpr qint64 epochDay = 40587;   // 01.01.1970 counted from 17.11.1858
    switch (kind_) {
    case Kind::Timestamp: {
        if (isNull())
            return 0;
        const qint32 day = load<qint32>();
        quint32 time;
        std::memcpy(&time, data_ + 4, 4);
        return (qint64(day) - epochDay) * msPerDay + qint64(time / 10);
    }
    case Kind::Date:
        return isNull() ? 0 : (qint64(load<qint32>()) - epochDay) * msPerDay;
    case Kind::Time:
        return isNull() ? 0 : qint64(load<quint32>() / 10);
    default:
        refuse("no date or time");
    }
}

inline QByteArrayView ColumnReader::textBytes() const
{
    if (isNull())
        return {};
    if (kind_ == Kind::Varying)
        return QByteArrayView(data_ + 2, load<short>());
    if (kind_ != Kind::Text)
        refuse("no text");
    qsizetype n = length_;
    if (!octets_)
        while (n > 0 && data_[n - 1] == ' ')
            --n;
    return QByteArrayView(data_, n);
}

} // namespace fb
