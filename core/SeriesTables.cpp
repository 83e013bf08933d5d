#include "core/SeriesTables.h"

#include "platform/FbStatement.h"
#include "platform/FbTransaction.h"

#include <QStringList>

namespace kelpo {

const std::vector<SeriesTable>& seriesTables()
{
    static const std::vector<SeriesTable> tables = {
        {"ST_0000", "ST_0001_MEASUREID"}, {"ST_1000", "ST_1001_MID"},   {"ST_2000", "ST_2001_MID"},
        {"ST_2500", "ST_2501_MID"},       {"ST_3000", "ST_3001_MID"},   {"ST_3100", "ST_3101_MID"},
        {"ST_4000", "ST_4001_MID"},       {"ST_4100", "ST_4101_MID"},   {"ST_4500", "ST_4501__MID"},
        {"ST_5000", "ST_5001_MID"},       {"ST_5100", "ST_5101_MID"},   {"ST_5300", "ST_5301_MID"},
        {"ST_5400", "ST_5401__MID"},      {"ST_5800", "ST_5801_MID"},   {"ST_7000", "ST_7001_MID"},
        {"ST_8000", "ST_8001_MID"},       {"ST_9000", "ST_9001_MID"},   {"ST_11000", "ST_11001_MID"},
        {"ST_11100", "ST_11101_MID"},     {"ST_14000", "ST_14001_MID"}, {"ST_15000", "ST_15001_MID"},
    };
    return tables;
}

namespace {

bool readByOpen(const SeriesTable& t)
{
    // The measures' local controls, climate, analysis values, raw data and
    // the evaluations: their pages read them when shown, or no page shows them.
    static const QStringList unread = {QStringLiteral("ST_4100"),  QStringLiteral("ST_4500"),
                                       QStringLiteral("ST_9000"),  QStringLiteral("ST_11000"),
                                       QStringLiteral("ST_11100"), QStringLiteral("ST_14000"),
                                       QStringLiteral("ST_15000")};
    return !unread.contains(t.table);
}

// The header's columns but its change date, which every save writes, as
// one text: each value with its length in front, NULL as "-", so that equal
// texts are equal values.
const QString& headerValuesSql()
{
    static const QString sql = [] {
        static const char* const columns[] = {
            "ST_0001_MEASUREID",  "ST_0002_INSTITUTEID",     "ST_0003_USERID",      "ST_0004_STUDYID",
            "ST_0005_INPUTDATE",  "ST_0006_MEASURESTRATEGY", "ST_0091_OECD",        "ST_0092_OECD_2",
            "ST_0093_OECD_3",     "ST_0010_INTERN_CODE",     "ST_0012_PUB_REGUL",   "ST_0013_PUB_REGUL_DATE",
            "ST_0020_BLOCKINGID", "ST_0021_BLOCKDATE",       "ST_0025_STATUS_WORK", "ST_0036_CALVERSION",
            "ST_0040_CAMPAIGN",   "ST_0042_DATE_BEGIN",      "ST_0044_DATE_END",    "ST_0096_ENM_REM"};
        QStringList parts;
        for (const char* c : columns)
            parts << QStringLiteral("COALESCE(CHAR_LENGTH(CAST(%1 AS VARCHAR(2000))) || ':' || CAST(%1 AS "
                                    "VARCHAR(2000)), '-')")
                         .arg(QLatin1String(c));
        return QStringLiteral("CAST(") + parts.join(QStringLiteral(" || '|' || ")) +
               QStringLiteral(" AS VARCHAR(8000))");
    }();
    return sql;
}

// The tables whose records the entry window knows by a key of their own
// columns (the record's key as its page keeps it): each row's key and
// DB_KEY. Only tables whose saves update a stored row in place are listed:
// the others' saves delete their rows and insert them again, so that a new
// DB_KEY proves nothing there.
struct RecordKey {
    const char* table;
    const char* seriesColumn;
    const char* keyColumn;
};
constexpr RecordKey kRecordKeys[] = {{"ST_8000", "ST_8001_MID", "ST_8008_WID"}};

const QString& noDbKey()
{
    static const QString sql = QStringLiteral("CAST(NULL AS CHAR(8) CHARACTER SET OCTETS)");
    return sql;
}

} // namespace

// One statement for the tables an open reads; each part finds its row by the
// series index. The header's part brings its values too; the rows of a
// table with record keys come last, each with its key and DB_KEY.
const QString& seriesRowMarksSql()
{
    static const QString sql = [] {
        QStringList parts;
        for (const SeriesTable& t : seriesTables()) {
            if (!readByOpen(t))
                continue;
            if (t.table == QLatin1String("ST_0000"))
                parts << QStringLiteral("SELECT CAST('%1' AS VARCHAR(16)), (SELECT FIRST 1 RDB$RECORD_VERSION FROM "
                                        "%1 WHERE %2 = :MID), (SELECT FIRST 1 %3 FROM %1 WHERE %2 = :MID), %4 "
                                        "FROM RDB$DATABASE")
                             .arg(t.table, t.seriesColumn, headerValuesSql(), noDbKey());
            else
                parts << QStringLiteral("SELECT CAST('%1' AS VARCHAR(16)), (SELECT FIRST 1 RDB$RECORD_VERSION FROM "
                                        "%1 WHERE %2 = :MID), CAST(NULL AS VARCHAR(8000)), %3 FROM RDB$DATABASE")
                             .arg(t.table, t.seriesColumn, noDbKey());
        }
        for (const RecordKey& k : kRecordKeys)
            parts << QStringLiteral("SELECT CAST('%1' AS VARCHAR(16)), CAST(NULL AS BIGINT), CAST(%3 AS "
                                    "VARCHAR(8000)), CAST(RDB$DB_KEY AS CHAR(8) CHARACTER SET OCTETS) FROM %1 "
                                    "WHERE %2 = :MID")
                         .arg(QLatin1String(k.table), QLatin1String(k.seriesColumn), QLatin1String(k.keyColumn));
        return parts.join(QStringLiteral(" UNION ALL "));
    }();
    return sql;
}

SeriesRowMarks seriesRowMarks(fb::Statement& st, int mid)
{
    st.setParam(QStringLiteral("MID"), mid);
    st.execute();
    SeriesRowMarks marks;
    while (st.fetch()) {
        if (!st.isNull(3)) {
            marks.dbKeys[st.text(0).trimmed()].insert(st.text(2).trimmed(), st.textBytes(3).toByteArray());
            continue;
        }
        if (!st.isNull(1))
            marks.versions.insert(st.text(0).trimmed(), st.value(1).toLongLong());
        if (!st.isNull(2))
            marks.header = st.text(2);
    }
    st.close();
    return marks;
}

bool SeriesRowMarks::madeAnew(const SeriesRowMarks& now, const QString& table, const QString& key) const
{
    const QByteArray before = dbKeys.value(table).value(key);
    const QByteArray after = now.dbKeys.value(table).value(key);
    return !before.isEmpty() && !after.isEmpty() && before != after;
}

bool seriesRowsSurvive(fb::Attachment& att, int mid, const SeriesRowMarks& marks)
{
    QStringList parts;
    QList<qlonglong> versions;
    for (const SeriesTable& t : seriesTables())
        if (const auto it = marks.versions.constFind(t.table); it != marks.versions.constEnd()) {
            parts << QStringLiteral("EXISTS (SELECT 1 FROM %1 WHERE %2 = :MID AND RDB$RECORD_VERSION = :V%3)")
                         .arg(t.table, t.seriesColumn)
                         .arg(versions.size());
            versions << *it;
        }
    if (!marks.header.isEmpty())
        parts << QStringLiteral("EXISTS (SELECT 1 FROM ST_0000 WHERE ST_0001_MEASUREID = :MID AND %1 = :HEADER)")
                     .arg(headerValuesSql());
    if (parts.isEmpty())
        return false;
    fb::Transaction tr(att, fb::Transaction::Mode::ReadOnly);
    tr.start();
    fb::Statement st(tr);
    st.setSql(QStringLiteral("SELECT 1 FROM RDB$DATABASE WHERE ") + parts.join(QStringLiteral(" OR ")));
    st.setParam(QStringLiteral("MID"), mid);
    for (int i = 0; i < versions.size(); ++i)
        st.setParam(QStringLiteral("V%1").arg(i), versions[i]);
    if (!marks.header.isEmpty())
        st.setParam(QStringLiteral("HEADER"), marks.header);
    st.execute();
    const bool found = st.fetch();
    st.close();
    tr.commit();
    return found;
}

} // namespace kelpo
