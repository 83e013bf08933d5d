/*
 * Turns row texts and SQL literals into typed values to bind, and columns back into texts. The id
 * functions differ in how they parse and treat NULL, but share one check that raises ValueError.
 */
#include "core/SeriesRowValues.h"

#include "core/RowValues.h"

#include "platform/FbStatement.h"

#include <QDate>
#include <QDateTime>

namespace kelpo {

namespace {

[[noreturn]] void notAnId(const QString& text)
{
    throw ValueError(QStringLiteral("'%1' is not a valid integer value").arg(text));
}

qlonglong wholeNumber(const QVariant& v, const QString& text)
{
    // The type is tested first because toLongLong() would also convert a fraction or a text
    // without complaint.
    if (v.isNull() || v.typeId() != QMetaType::LongLong)
        notAnId(text);
    return v.toLongLong();
}

} // namespace

qlonglong idValue(const QString& text)
{
    return wholeNumber(sqlIntValue(trimBlanks(text)), text);
}

QVariant optionalIdValue(const QString& text)
{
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
    // NULL must leave here, since wholeNumber raises on it.
    if (v.isNull())
        return v;
    return QVariant(wholeNumber(v, literal));
}

QVariant quotedTextValue(const QString& text, SqlKind kind)
{
    return literalToValue(SqlTextOrNull(text, false), kind);
}

QString loadedText(const fb::Statement& st, int column)
{
    const QVariant v = st.value(column);
    if (v.typeId() == QMetaType::QDate && v.toDate() == rowvalues::zeroDate())
        return QString();
    // Only midnight counts as empty: 30.12.1899 08:15 still loads as text.
    if (v.typeId() == QMetaType::QDateTime && v.toDateTime().date() == rowvalues::zeroDate()
        && v.toDateTime().time() == QTime(0, 0))
        return QString();
    return st.text(column);
}

} // namespace kelpo
