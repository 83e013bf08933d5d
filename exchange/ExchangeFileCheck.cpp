#include "exchange/ExchangeFileCheck.h"

#include "platform/FbStatement.h"

#include <QCryptographicHash>
#include <QHash>
#include <QSet>

namespace exchange {

namespace {

// Each query gives the kind, the name and the columns that make up the object.
const char* const kCodeQueries[] = {
    "SELECT 'trigger', TRIM(RDB$TRIGGER_NAME), RDB$RELATION_NAME, RDB$TRIGGER_TYPE, RDB$TRIGGER_INACTIVE, "
    "RDB$TRIGGER_BLR, RDB$ENGINE_NAME, RDB$ENTRYPOINT FROM RDB$TRIGGERS WHERE COALESCE(RDB$SYSTEM_FLAG, 0) = 0",
    "SELECT 'procedure', COALESCE(TRIM(RDB$PACKAGE_NAME) || '.', '') || TRIM(RDB$PROCEDURE_NAME), RDB$PROCEDURE_BLR, "
    "RDB$ENGINE_NAME, RDB$ENTRYPOINT FROM RDB$PROCEDURES WHERE COALESCE(RDB$SYSTEM_FLAG, 0) = 0",
    "SELECT 'function', COALESCE(TRIM(RDB$PACKAGE_NAME) || '.', '') || TRIM(RDB$FUNCTION_NAME), RDB$FUNCTION_BLR, "
    "RDB$MODULE_NAME, RDB$ENTRYPOINT, RDB$ENGINE_NAME FROM RDB$FUNCTIONS WHERE COALESCE(RDB$SYSTEM_FLAG, 0) = 0",
    "SELECT 'package', TRIM(RDB$PACKAGE_NAME) FROM RDB$PACKAGES WHERE COALESCE(RDB$SYSTEM_FLAG, 0) = 0",
    "SELECT 'external table', TRIM(RDB$RELATION_NAME), RDB$EXTERNAL_FILE FROM RDB$RELATIONS "
    "WHERE RDB$EXTERNAL_FILE IS NOT NULL",
};

// "kind NAME" of a line of codeObjects.
QString objectOf(const QString& line)
{
    return line.left(line.lastIndexOf(QLatin1Char(' ')));
}

} // namespace

QStringList codeObjects(fb::Attachment& db)
{
    fb::Transaction tr(db, fb::Transaction::Mode::ReadOnly);
    tr.start();
    QStringList out;
    for (const char* sql : kCodeQueries) {
        fb::Statement st(tr);
        st.setSql(QString::fromLatin1(sql));
        st.execute();
        while (st.fetch()) {
            QCryptographicHash h(QCryptographicHash::Sha256);
            for (int i = 2; i < st.columnCount(); ++i) {
                const QVariant v = st.value(i);
                h.addData(st.isNull(i) ? QByteArray("\x01null")
                                       : v.typeId() == QMetaType::QByteArray ? v.toByteArray()
                                                                              : v.toString().trimmed().toUtf8());
                h.addData(QByteArray("\x00", 1));
            }
            out << st.text(0) + QLatin1Char(' ') + st.text(1) + QLatin1Char(' ') +
                       QString::fromLatin1(h.result().toHex().left(16));
        }
    }
    tr.commit();
    out.sort();
    return out;
}

QStringList foreignCode(fb::Attachment& file, const QStringList& templateCode)
{
    const QSet<QString> known(templateCode.begin(), templateCode.end());
    QStringList foreign;
    for (const QString& line : codeObjects(file))
        if (!known.contains(line))
            foreign << objectOf(line);
    return foreign;
}

namespace {

struct Column {
    QString name;   // upper case
    QString type;   // "type subtype length scale"
};

// The columns of the tables in their order.
QHash<QString, QList<Column>> columnsOf(fb::Attachment& db, const QStringList& tables)
{
    fb::Transaction tr(db, fb::Transaction::Mode::ReadOnly);
    tr.start();
    QHash<QString, QList<Column>> out;
    {
        fb::Statement st(tr);
        st.setSql(QStringLiteral("SELECT TRIM(rf.RDB$FIELD_NAME), f.RDB$FIELD_TYPE, COALESCE(f.RDB$FIELD_SUB_TYPE, 0), "
                                 "COALESCE(f.RDB$CHARACTER_LENGTH, f.RDB$FIELD_LENGTH), COALESCE(f.RDB$FIELD_SCALE, 0) "
                                 "FROM RDB$RELATION_FIELDS rf JOIN RDB$FIELDS f ON f.RDB$FIELD_NAME = rf.RDB$FIELD_SOURCE "
                                 "WHERE rf.RDB$RELATION_NAME = ? ORDER BY rf.RDB$FIELD_POSITION"));
        for (const QString& t : tables) {
            st.setParam(0, t);
            st.execute();
            QList<Column> cols;
            while (st.fetch())
                cols << Column{st.text(0).toUpper(),
                               QStringList{st.text(1), st.text(2), st.text(3), st.text(4)}.join(QLatin1Char(' '))};
            st.close();
            if (!cols.isEmpty())
                out.insert(t, cols);
        }
    }
    tr.commit();
    return out;
}

QHash<QString, QString> typesOf(const QList<Column>& cols)
{
    QHash<QString, QString> out;
    for (const Column& c : cols)
        out.insert(c.name, c.type);
    return out;
}

} // namespace

QStringList columnsLacking(fb::Attachment& from, fb::Attachment& to, const QStringList& tables)
{
    const QHash<QString, QList<Column>> have = columnsOf(from, tables);
    const QHash<QString, QList<Column>> want = columnsOf(to, tables);
    QStringList out;
    for (const QString& t : tables) {
        if (!have.contains(t) || !want.contains(t))
            continue;
        const QHash<QString, QString> present = typesOf(have.value(t));
        QStringList lacking;
        for (const Column& c : want.value(t))
            if (!present.contains(c.name))
                lacking << c.name;
        if (!lacking.isEmpty())
            out << t + QStringLiteral(": ") + lacking.join(QStringLiteral(", "));
    }
    return out;
}

QStringList columnsOfAnotherShape(fb::Attachment& file, fb::Attachment& reference, const QString& table,
                                  const QString& key)
{
    const QHash<QString, QString> have = typesOf(columnsOf(file, {table}).value(table));
    const QHash<QString, QString> want = typesOf(columnsOf(reference, {table}).value(table));
    QStringList out;
    if (!have.contains(key))
        out << key;
    for (auto it = have.cbegin(); it != have.cend(); ++it)
        if (it.value() != want.value(it.key()))
            out << it.key();
    out.sort();
    return out;
}

} // namespace exchange
