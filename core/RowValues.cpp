#include "core/RowValues.h"

#include "core/SeriesRowValues.h"

#include "core/DbErrors.h"
#include "core/NDM.h"
#include "core/WMyStr_SQL.h"
#include "platform/FbStatement.h"

#include <QDateTime>
#include <QTime>

namespace kelpo::rowvalues {

namespace {

QVariant columnValue(const fb::Statement& st, const char* column)
{
    return st.value(QLatin1String(column));
}

QString dateTimeForm(const QDate& d, const QTime& t)
{
    QString s = d.toString(QStringLiteral("dd.MM.yyyy"));
    if (t != QTime(0, 0))
        s += QLatin1Char(' ') + t.toString(QStringLiteral("HH:mm:ss"));
    return s;
}

} // namespace

int intOrZero(const fb::Statement& st, const char* column)
{
    const QVariant v = columnValue(st, column);
    return v.isNull() ? 0 : v.toInt();
}

int codeOrMinusOne(const fb::Statement& st, const char* column)
{
    const QVariant v = columnValue(st, column);
    return v.isNull() ? -1 : v.toInt();
}

double doubleOrZero(const fb::Statement& st, const char* column)
{
    const QVariant v = columnValue(st, column);
    return v.isNull() ? 0.0 : v.toDouble();
}

QString text(const fb::Statement& st, const char* column)
{
    return st.text(st.columnIndex(QLatin1String(column)));
}

QString dateText(const fb::Statement& st, const char* column)
{
    const QVariant v = columnValue(st, column);
    if (v.isNull())
        return QString();
    const QDate d = v.typeId() == QMetaType::QDateTime ? v.toDateTime().date() : v.toDate();
    if (d == zeroDate())
        return QString();
    return d.toString(QStringLiteral("dd.MM.yyyy"));
}

QString dateTimeText(const fb::Statement& st, const char* column)
{
    const QVariant v = columnValue(st, column);
    if (v.isNull())
        return QString();
    if (v.typeId() == QMetaType::QDate) {
        const QDate d = v.toDate();
        return d == zeroDate() ? QString() : d.toString(QStringLiteral("dd.MM.yyyy"));
    }
    const QDateTime dt = v.toDateTime();
    if (dt.date() == zeroDate() && dt.time() == QTime(0, 0))
        return QString();
    return dateTimeForm(dt.date(), dt.time());
}

QString timeText(const fb::Statement& st, const char* column)
{
    const QVariant v = columnValue(st, column);
    if (v.isNull())
        return QString();
    if (v.typeId() == QMetaType::QDateTime) {
        const QDateTime dt = v.toDateTime();
        if (dt.date() != zeroDate())
            return dateTimeForm(dt.date(), dt.time());
        return dt.time().toString(QStringLiteral("HH:mm:ss"));
    }
    return v.toTime().toString(QStringLiteral("HH:mm:ss"));
}

QVariant code(int value)
{
    return value == -1 ? QVariant() : QVariant(value);
}

QVariant textAsIs(const QString& s)
{
    return QVariant(s.isNull() ? QStringLiteral("") : s);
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
    return kelpo::sqlTimestampValue(t);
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
        rollBack(st);
        throw;
    }
}

QString insertSql(const QString& table, const QStringList& columns)
{
    return QStringLiteral("INSERT INTO %1 (%2) VALUES (:%3)")
        .arg(table, columns.join(QStringLiteral(", ")), columns.join(QStringLiteral(", :")));
}

} // namespace kelpo::rowvalues
