/*
 * Reads the text column lengths of the connected database and keeps them for later calls.
 * current() answers from a single process-wide cache as long as the database name matches, and
 * otherwise calls read(), which fills a table through add(). A failed read or a missing connection
 * yields an empty table, which means no limits.
 */
#include "core/ColumnLengths.h"

#include "core/NDM.h"
#include "core/RowValues.h"
#include "platform/FbError.h"

#include <optional>

namespace kelpo {

namespace {

// `table` without a value means not read yet; a table that was read but is empty still counts as
// cached.
struct Cache {
    QString database;
    std::optional<ColumnLengths> table;
};

Cache& cache()
{
    static Cache c;
    return c;
}

} // namespace

void ColumnLengths::add(const QString& column, int length)
{
    // A name some tables share keeps its shortest text.
    const auto it = columns_.constFind(column);
    // With lengths 40 and 25 for one name, 25 stays whichever row comes first.
    if (it == columns_.constEnd() || length < *it)
        columns_.insert(column, length);
}

ColumnLengths ColumnLengths::read()
{
    ColumnLengths t;
    // CHAR (14) and VARCHAR (37) columns of the tables; views repeat them.
    loadRows(NDM->IBSQL_svz,
             QStringLiteral("SELECT TRIM(RF.RDB$FIELD_NAME), F.RDB$CHARACTER_LENGTH "
                            "FROM RDB$RELATION_FIELDS RF "
                            "JOIN RDB$RELATIONS R ON R.RDB$RELATION_NAME = RF.RDB$RELATION_NAME "
                            "JOIN RDB$FIELDS F ON F.RDB$FIELD_NAME = RF.RDB$FIELD_SOURCE "
                            "WHERE F.RDB$FIELD_TYPE IN (14, 37) AND R.RDB$VIEW_BLR IS NULL "
                            "AND COALESCE(R.RDB$SYSTEM_FLAG, 0) = 0"),
             {}, [&](const fb::Statement& row) {
                 // Upper case here matches the upper-casing in ofColumn(); without it lookups
                 // would miss.
                 t.add(row.text(0).trimmed().toUpper(), row.value(1).toInt());
             });
    return t;
}

// The reference points into the cache, so forget() or a read for another database ends its use.
const ColumnLengths& ColumnLengths::current()
{
    static const ColumnLengths none;
    if (!NDM || !NDM->connected())
        return none;
    Cache& c = cache();
    const QString database = NDM->IBDb1.params().database;
    if (c.table && c.database == database)
        return *c.table;
    try {
        c.table = read();
        c.database = database;
    } catch (const fb::Error&) {
        NDM->IBSQL_svz.close();
        TNDM::rollbackQuietly(NDM->IBTransaction_svz);
        // No limits now; the engine still refuses, and the next use reads again.
        c.table.reset();
        return none;
    }
    return *c.table;
}

void ColumnLengths::forget()
{
    cache().table.reset();
}

} // namespace kelpo
