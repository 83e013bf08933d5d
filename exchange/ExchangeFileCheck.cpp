/*
 * Tells how a database's metadata and table columns differ from those of a template or reference
 * database. metadataObjects() reads the system tables and gives each object a name to show and an
 * identity, a text with a digest of its make-up; identitiesOf() turns one database's list into a
 * set, and foreignMetadata() reports the objects of another whose identity is not in that set.
 * Both sides must be read by the same queries and digests, which metadataReading() puts into
 * bytes. Apart from that, columnsLacking() and columnsOfAnotherShape() compare the columns of
 * given tables by name and type, through columnsOf().
 */
#include "exchange/ExchangeFileCheck.h"

#include "platform/FbStatement.h"

#include <QCryptographicHash>
#include <QHash>
#include <QMap>
#include <QSet>

namespace exchange {

namespace {

// Each query gives the kind, the name (both shown) and the columns that make
// up the object; an object is known when the template holds one of the same
// kind, name and make-up. A flag the engine stores as NULL or as 0 for the
// same thing (a restore writes 0) is read as 0: the definition counts, not
// how it happens to be stored.
const char* const kNamedQueries[] = {
    "SELECT CASE WHEN RDB$VIEW_BLR IS NOT NULL THEN 'view' WHEN RDB$EXTERNAL_FILE IS NOT NULL THEN 'external table' "
    "WHEN RDB$RELATION_TYPE IN (4, 5) THEN 'temporary table' ELSE 'table' END, TRIM(RDB$RELATION_NAME), "
    "RDB$VIEW_BLR, RDB$EXTERNAL_FILE, COALESCE(RDB$RELATION_TYPE, 0) FROM RDB$RELATIONS "
    "WHERE COALESCE(RDB$SYSTEM_FLAG, 0) = 0",
    "SELECT 'trigger', TRIM(RDB$TRIGGER_NAME), RDB$RELATION_NAME, RDB$TRIGGER_TYPE, "
    "COALESCE(RDB$TRIGGER_INACTIVE, 0), RDB$TRIGGER_BLR, RDB$ENGINE_NAME, RDB$ENTRYPOINT FROM RDB$TRIGGERS "
    "WHERE COALESCE(RDB$SYSTEM_FLAG, 0) = 0",
    "SELECT 'procedure', COALESCE(TRIM(RDB$PACKAGE_NAME) || '.', '') || TRIM(RDB$PROCEDURE_NAME), RDB$PROCEDURE_BLR, "
    "RDB$ENGINE_NAME, RDB$ENTRYPOINT FROM RDB$PROCEDURES WHERE COALESCE(RDB$SYSTEM_FLAG, 0) = 0",
    "SELECT 'function', COALESCE(TRIM(RDB$PACKAGE_NAME) || '.', '') || TRIM(RDB$FUNCTION_NAME), RDB$FUNCTION_BLR, "
    "RDB$MODULE_NAME, RDB$ENTRYPOINT, RDB$ENGINE_NAME FROM RDB$FUNCTIONS WHERE COALESCE(RDB$SYSTEM_FLAG, 0) = 0",
    "SELECT 'package', TRIM(RDB$PACKAGE_NAME) FROM RDB$PACKAGES WHERE COALESCE(RDB$SYSTEM_FLAG, 0) = 0",
    // Auto-made domains (RDB$...) are part of their column, below.
    "SELECT 'domain', TRIM(RDB$FIELD_NAME), RDB$FIELD_TYPE, COALESCE(RDB$FIELD_SUB_TYPE, 0), RDB$FIELD_LENGTH, "
    "COALESCE(RDB$FIELD_SCALE, 0), RDB$CHARACTER_LENGTH, COALESCE(RDB$NULL_FLAG, 0), RDB$DEFAULT_VALUE, "
    "RDB$VALIDATION_BLR, RDB$COMPUTED_BLR, RDB$DIMENSIONS "
    "FROM RDB$FIELDS WHERE COALESCE(RDB$SYSTEM_FLAG, 0) = 0 AND RDB$FIELD_NAME NOT STARTING WITH 'RDB$'",
    "SELECT 'sequence', TRIM(RDB$GENERATOR_NAME) FROM RDB$GENERATORS WHERE COALESCE(RDB$SYSTEM_FLAG, 0) = 0",
    "SELECT 'exception', TRIM(RDB$EXCEPTION_NAME), RDB$MESSAGE FROM RDB$EXCEPTIONS "
    "WHERE COALESCE(RDB$SYSTEM_FLAG, 0) = 0",
    "SELECT 'role', TRIM(RDB$ROLE_NAME) FROM RDB$ROLES WHERE COALESCE(RDB$SYSTEM_FLAG, 0) = 0",
    "SELECT 'collation', TRIM(RDB$COLLATION_NAME), RDB$BASE_COLLATION_NAME, RDB$SPECIFIC_ATTRIBUTES, "
    "RDB$COLLATION_ATTRIBUTES FROM RDB$COLLATIONS WHERE COALESCE(RDB$SYSTEM_FLAG, 0) = 0",
    "SELECT 'blob filter', TRIM(RDB$FUNCTION_NAME), RDB$MODULE_NAME, RDB$ENTRYPOINT, RDB$INPUT_SUB_TYPE, "
    "RDB$OUTPUT_SUB_TYPE FROM RDB$FILTERS WHERE COALESCE(RDB$SYSTEM_FLAG, 0) = 0",
};

// The columns of tables that carry more than a type: a computed value, a
// default, a domain of their own, a check of their domain, an identity.
// A plain column is the business of the shape checks (an older file lacks
// some, a foreign table has others).
const char* const kColumnQuery =
    "SELECT TRIM(rf.RDB$RELATION_NAME), TRIM(rf.RDB$FIELD_NAME), "
    "CASE WHEN f.RDB$FIELD_NAME STARTING WITH 'RDB$' THEN NULL ELSE TRIM(f.RDB$FIELD_NAME) END, "
    "f.RDB$COMPUTED_BLR, rf.RDB$DEFAULT_VALUE, f.RDB$DEFAULT_VALUE, f.RDB$VALIDATION_BLR, f.RDB$DIMENSIONS, "
    "rf.RDB$IDENTITY_TYPE "
    "FROM RDB$RELATION_FIELDS rf JOIN RDB$FIELDS f ON f.RDB$FIELD_NAME = rf.RDB$FIELD_SOURCE "
    "JOIN RDB$RELATIONS r ON r.RDB$RELATION_NAME = rf.RDB$RELATION_NAME "
    "WHERE COALESCE(r.RDB$SYSTEM_FLAG, 0) = 0 AND r.RDB$VIEW_BLR IS NULL";

// Indices (those of primary, unique and foreign keys too), known by what
// they are made of, not by the names the engine gives them.
const char* const kIndexQuery =
    "SELECT TRIM(i.RDB$INDEX_NAME), TRIM(i.RDB$RELATION_NAME), COALESCE(i.RDB$UNIQUE_FLAG, 0), "
    "COALESCE(i.RDB$INDEX_TYPE, 0), COALESCE(i.RDB$INDEX_INACTIVE, 0), i.RDB$EXPRESSION_BLR, "
    "TRIM(i.RDB$FOREIGN_KEY), TRIM(c.RDB$CONSTRAINT_TYPE), "
    "TRIM(c.RDB$CONSTRAINT_NAME) FROM RDB$INDICES i "
    "LEFT JOIN RDB$RELATION_CONSTRAINTS c ON c.RDB$INDEX_NAME = i.RDB$INDEX_NAME "
    "WHERE COALESCE(i.RDB$SYSTEM_FLAG, 0) = 0";
// An index of several columns gives several rows here, so they are read apart from kIndexQuery and
// joined by index name later. The order by position matters: an index on (A, B) is another one
// than an index on (B, A).
const char* const kSegmentQuery =
    "SELECT TRIM(s.RDB$INDEX_NAME), TRIM(s.RDB$FIELD_NAME) FROM RDB$INDEX_SEGMENTS s "
    "JOIN RDB$INDICES i ON i.RDB$INDEX_NAME = s.RDB$INDEX_NAME WHERE COALESCE(i.RDB$SYSTEM_FLAG, 0) = 0 "
    "ORDER BY s.RDB$INDEX_NAME, s.RDB$FIELD_POSITION";
// Update and delete rules by constraint name; they become part of the make-up of a foreign key's
// index.
const char* const kRefQuery =
    "SELECT TRIM(RDB$CONSTRAINT_NAME), RDB$UPDATE_RULE, RDB$DELETE_RULE FROM RDB$REF_CONSTRAINTS";

// CHECK and NOT NULL constraints: the code of a CHECK is in its triggers,
// the column of a NOT NULL in the trigger name's place.
const char* const kCheckQuery =
    "SELECT TRIM(rc.RDB$CONSTRAINT_TYPE), TRIM(rc.RDB$CONSTRAINT_NAME), TRIM(rc.RDB$RELATION_NAME), "
    "TRIM(cc.RDB$TRIGGER_NAME), t.RDB$TRIGGER_TYPE, t.RDB$TRIGGER_BLR FROM RDB$RELATION_CONSTRAINTS rc "
    "JOIN RDB$CHECK_CONSTRAINTS cc ON cc.RDB$CONSTRAINT_NAME = rc.RDB$CONSTRAINT_NAME "
    "LEFT JOIN RDB$TRIGGERS t ON t.RDB$TRIGGER_NAME = cc.RDB$TRIGGER_NAME AND rc.RDB$CONSTRAINT_TYPE = 'CHECK' "
    "WHERE rc.RDB$CONSTRAINT_TYPE IN ('CHECK', 'NOT NULL') "
    "ORDER BY rc.RDB$CONSTRAINT_NAME, t.RDB$TRIGGER_TYPE";

// The form in which a column enters a digest. NULL has a marker of its own, so that it differs
// from an empty text. Binary values go in byte for byte; all others go in as text without blanks
// at the ends, so that the padding of a CHAR column changes no digest.
QByteArray bytesOf(const fb::Statement& st, int i)
{
    if (st.isNull(i))
        return QByteArrayLiteral("\x01null");
    const QVariant v = st.value(i);
    return v.typeId() == QMetaType::QByteArray ? v.toByteArray() : v.toString().trimmed().toUtf8();
}

// A short digest of the columns from `from` on.
QString digestOf(const fb::Statement& st, int from)
{
    QCryptographicHash h(QCryptographicHash::Sha256);
    // Where no column is left, as for packages, sequences and roles, nothing is added and the
    // digest is the same for all of them: such an object is known by its kind and name alone.
    for (int i = from; i < st.columnCount(); ++i) {
        h.addData(bytesOf(st, i));
        // The zero byte ends each column. Without it "AB", "C" and "A", "BC" would both feed ABC
        // and give one digest; with it they feed AB 0 C 0 and A 0 BC 0.
        h.addData(QByteArray("\x00", 1));
    }
    // 16 hex digits are the first 64 of the 256 bits. Another length would change every identity,
    // so the form number in metadataReading() would have to go up with it.
    return QString::fromLatin1(h.result().toHex().left(16));
}

// The same for make-ups gathered from several queries. The zero character between the parts keeps
// their borders, so an empty part still counts by its place.
QString digestOf(const QStringList& parts)
{
    return QString::fromLatin1(
        QCryptographicHash::hash(parts.join(QChar(0)).toUtf8(), QCryptographicHash::Sha256).toHex().left(16));
}

// Runs one query and hands each row to f. The statement lives only in here, so it is gone before
// the caller commits the transaction.
template <class F>
void eachRow(fb::Transaction& tr, const char* sql, F f)
{
    fb::Statement st(tr);
    st.setSql(QString::fromLatin1(sql));
    st.execute();
    while (st.fetch())
        f(st);
}

} // namespace

QList<MetadataObject> metadataObjects(fb::Attachment& db)
{
    fb::Transaction tr(db, fb::Transaction::Mode::ReadOnly);
    tr.start();
    QList<MetadataObject> out;
    for (const char* sql : kNamedQueries)
        eachRow(tr, sql, [&](const fb::Statement& st) {
            // The identity repeats kind and name before the digest: a trigger of the template's
            // name but with other code has the same name to show and another identity, and so
            // counts as foreign.
            const QString name = st.text(0) + QLatin1Char(' ') + st.text(1);
            out << MetadataObject{name, name + QLatin1Char(' ') + digestOf(st, 2)};
        });

    // Columns 2 to 8 hold what makes a column more than plain; if all are NULL the column is
    // passed over. The shown text names just the most telling of them, while the digest takes in
    // all seven, so a column shown simply as "column T.C" may have a check or array dimensions.
    eachRow(tr, kColumnQuery, [&](const fb::Statement& st) {
        bool plain = true;
        for (int i = 2; i < st.columnCount(); ++i)
            plain = plain && st.isNull(i);
        if (plain)
            return;
        // A domain of its own says the rest itself.
        QString shown = (st.isNull(3) ? QStringLiteral("column ") : QStringLiteral("computed column ")) + st.text(0) +
                        QLatin1Char('.') + st.text(1);
        if (!st.isNull(2))
            shown += QStringLiteral(" of domain ") + st.text(2);
        else if (st.isNull(3) && (!st.isNull(4) || !st.isNull(5)))
            shown += QStringLiteral(" with a default");
        else if (st.isNull(3) && !st.isNull(8))
            shown += QStringLiteral(" as identity");
        out << MetadataObject{shown, QStringLiteral("column ") + st.text(0) + QLatin1Char('.') + st.text(1) +
                                         QLatin1Char(' ') + digestOf(st, 2)};
    });

    // Index name -> its columns, and the rules of a foreign key.
    QHash<QString, QStringList> segments;
    eachRow(tr, kSegmentQuery, [&](const fb::Statement& st) { segments[st.text(0)] << st.text(1); });
    // Constraint name -> "update rule, blank, delete rule".
    QHash<QString, QString> rules;
    eachRow(tr, kRefQuery, [&](const fb::Statement& st) { rules.insert(st.text(0), st.text(1) + QLatin1Char(' ') + st.text(2)); });
    // An index as read, before its constraint and the index it refers to are added. makeUp holds
    // six parts: table, unique flag, direction, inactive flag, expression and columns. The index's
    // own name is left out, since the engine may choose it.
    struct Index {
        QString relation;
        QStringList makeUp;
        QString foreignKey;
        QString constraintType;
        QString constraintName;
    };
    QHash<QString, Index> indices;
    eachRow(tr, kIndexQuery, [&](const fb::Statement& st) {
        Index x;
        x.relation = st.text(1);
        // The expression is binary, so it goes into the text list as hex; a NULL expression
        // becomes the hex of its marker.
        x.makeUp = QStringList{st.text(1), st.text(2), st.text(3), st.text(4), QString::fromLatin1(bytesOf(st, 5).toHex()),
                               segments.value(st.text(0)).join(QLatin1Char(','))};
        x.foreignKey = st.text(6);
        x.constraintType = st.text(7);
        x.constraintName = st.text(8);
        indices.insert(st.text(0), x);
    });
    // A second pass, because a foreign key may name an index that was read after it: all indices
    // must be in the hash first.
    for (auto it = indices.cbegin(); it != indices.cend(); ++it) {
        const Index& x = it.value();
        // A copy, so that the stored make-up keeps its six parts. A foreign key then adds the same
        // parts of the index it refers to, whichever of the two the hash gives first.
        QStringList makeUp = x.makeUp;
        // Both are empty for an index without a constraint, and the rules also for a primary or
        // unique key. The constraint's name serves the lookup and the shown text but is not part
        // of the identity.
        makeUp << x.constraintType << rules.value(x.constraintName);
        if (!x.foreignKey.isEmpty())
            makeUp << indices.value(x.foreignKey).makeUp;
        const QString shown = x.constraintType.isEmpty()
                                  ? QStringLiteral("index ") + it.key() + QStringLiteral(" on ") + x.relation
                                  : x.constraintType + QStringLiteral(" constraint ") + x.constraintName +
                                        QStringLiteral(" on ") + x.relation;
        out << MetadataObject{shown, QStringLiteral("index ") + digestOf(makeUp)};
    }

    // A CHECK has a trigger for inserts and one for updates.
    struct Check {
        QString type;
        QString relation;
        QStringList makeUp;
    };
    // Keyed by constraint name, as the rows of one constraint are gathered into one entry.
    QMap<QString, Check> checks;
    eachRow(tr, kCheckQuery, [&](const fb::Statement& st) {
        Check& c = checks[st.text(1)];
        c.type = st.text(0);
        c.relation = st.text(2);
        // Type and table go in once, with the constraint's first row; each row then adds one part.
        // A NOT NULL on ITEM.ID gives "NOT NULL", "ITEM", "ID", which is why value(2) below is the
        // column. A CHECK gives a trigger type with a code digest per trigger, in the query's
        // order by type; another order would give another identity.
        if (c.makeUp.isEmpty())
            c.makeUp << c.type << c.relation;
        c.makeUp << (c.type == QLatin1String("NOT NULL") ? st.text(3) : st.text(4) + QLatin1Char(' ') + digestOf(st, 5));
    });
    for (auto it = checks.cbegin(); it != checks.cend(); ++it) {
        const Check& c = it.value();
        const QString shown = c.type == QLatin1String("NOT NULL")
                                  ? QStringLiteral("NOT NULL constraint on ") + c.relation + QLatin1Char('.') +
                                        c.makeUp.value(2)
                                  : c.type + QStringLiteral(" constraint ") + it.key() + QStringLiteral(" on ") +
                                        c.relation;
        out << MetadataObject{shown, QStringLiteral("constraint ") + digestOf(c.makeUp)};
    }
    tr.commit();
    return out;
}

// The text of every query behind the identities, with a form number. Any edit of a query gives
// other bytes, which tells identities read in different ways apart. A change in bytesOf(), in a
// digest or in how a make-up is put together does not show here by itself. The query in
// columnsOf() is left out, as no identity depends on it.
QByteArray metadataReading()
{
    // Raised whenever the make-up of an identity changes without a query changing.
    QByteArray out = "identity form 1\n";
    for (const char* sql : kNamedQueries)
        out += QByteArray(sql) + '\n';
    for (const char* sql : {kColumnQuery, kIndexQuery, kSegmentQuery, kRefQuery, kCheckQuery})
        out += QByteArray(sql) + '\n';
    return out;
}

// Objects of the same make-up under different names, such as two equal indices, become one entry.
QSet<QString> identitiesOf(const QList<MetadataObject>& objects)
{
    QSet<QString> out;
    for (const MetadataObject& o : objects)
        out.insert(o.identity);
    return out;
}

// Works one way: what the template has and the file lacks is not reported. An object whose
// definition differs is reported like one that the template does not know at all.
QStringList foreignMetadata(fb::Attachment& file, const QSet<QString>& templateObjects)
{
    QStringList foreign;
    for (const MetadataObject& o : metadataObjects(file))
        if (!templateObjects.contains(o.identity))
            foreign << o.name;
    // The hash of indices has no fixed order, so sorting gives the same list each time; different
    // objects may also show the same name.
    foreign.sort();
    foreign.removeDuplicates();
    return foreign;
}

namespace {

// The length is in characters where the column has a character length, else in bytes: a
// VARCHAR(20) in UTF8 counts 20, not 80, so the character set alone makes no other type.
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
        // One statement serves all tables and is closed before it runs for the next. The name is
        // compared as given, so it must have the case in which the database stores it.
        for (const QString& t : tables) {
            st.setParam(0, t);
            st.execute();
            QList<Column> cols;
            while (st.fetch())
                cols << Column{st.text(0).toUpper(),
                               QStringList{st.text(1), st.text(2), st.text(3), st.text(4)}.join(QLatin1Char(' '))};
            st.close();
            // A table without columns gets no entry, so a missing key means that the database has
            // no such table.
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

// The columns that `to` has and `from` lacks, one line for each table, such as "ITEM: A, B", in
// the column order of `to`. Types are not compared.
QStringList columnsLacking(fb::Attachment& from, fb::Attachment& to, const QStringList& tables)
{
    const QHash<QString, QList<Column>> have = columnsOf(from, tables);
    const QHash<QString, QList<Column>> want = columnsOf(to, tables);
    QStringList out;
    for (const QString& t : tables) {
        // A table missing on either side is passed over, so an empty result does not mean that the
        // tables exist.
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

// The columns of the file's table whose type differs from the reference's, and the key if the file
// lacks it. Other columns the file lacks are not reported. The key must be in upper case, like the
// names it is looked up in.
QStringList columnsOfAnotherShape(fb::Attachment& file, fb::Attachment& reference, const QString& table,
                                  const QString& key)
{
    const QHash<QString, QString> have = typesOf(columnsOf(file, {table}).value(table));
    const QHash<QString, QString> want = typesOf(columnsOf(reference, {table}).value(table));
    QStringList out;
    if (!have.contains(key))
        out << key;
    // A column unknown to the reference yields an empty type there, which equals no real one, so
    // it is reported too. If the file has no such table, this loop has nothing to do and the
    // result is the key alone.
    for (auto it = have.cbegin(); it != have.cend(); ++it)
        if (it.value() != want.value(it.key()))
            out << it.key();
    out.sort();
    return out;
}

} // namespace exchange
