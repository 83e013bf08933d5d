#include "core/SeriesDelete.h"

#include "core/DbErrors.h"
#include "core/NDM.h"
#include "core/SeriesClaim.h"
#include "core/SeriesTables.h"
#include "core/WriteScope.h"
#include "platform/FbError.h"

#include <stdexcept>

namespace kelpo {

bool deleteSeries(WriteScope& scope, qlonglong mid, int institute)
{
    // The claim holds the header in its own transaction: a delete of it in
    // another one would wait for that hold forever.
    if (!scope.onHeaderHold() && SeriesClaim::headerHold(scope.transaction().attachment()))
        throw std::logic_error("The series delete runs outside the transaction of its claim.");
    // The child tables carry no institute: only a header of this institute
    // makes the series id ours to delete.
    fb::Statement& head = scope.statement(QStringLiteral(
        "SELECT COUNT(*) FROM ST_0000 WHERE ST_0001_MEASUREID = :MID AND ST_0002_INSTITUTEID = :IID"));
    head.setParam(QStringLiteral("MID"), mid);
    head.setParam(QStringLiteral("IID"), institute);
    head.execute();
    const bool stored = head.fetch() && head.value(0).toLongLong() > 0;
    head.close();
    if (!stored)
        return false;

    const auto& tables = seriesTables();
    // Header last, so that no child row is left without it should a later
    // caller commit halfway.
    for (auto it = tables.rbegin(); it != tables.rend(); ++it) {
        // Table and column names are the program's own list.
        QString sql = QStringLiteral("DELETE FROM %1 WHERE %2 = :MID").arg(it->table, it->seriesColumn);
        const bool header = it->table == QLatin1String("ST_0000");
        if (header)
            sql += QStringLiteral(" AND ST_0002_INSTITUTEID = :IID");
        fb::Statement& st = scope.statement(sql);
        st.setParam(QStringLiteral("MID"), mid);
        if (header)
            st.setParam(QStringLiteral("IID"), institute);
        st.execute();
    }
    return true;
}

bool deleteSeries(qlonglong mid, int institute)
{
    try {
        WriteScope scope(NDM->IBDb1, WriteScope::Writes::Header);
        const bool stored = deleteSeries(scope, mid, institute);
        scope.commit();
        return stored;
    } catch (const fb::Error& e) {
        showDatabaseError(e);
    }
    return false;
}

} // namespace kelpo
