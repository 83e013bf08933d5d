/*
 * Deletes the ST_15000 rows that belong to a selection of ST_3100 points, and counts beforehand
 * what such a delete would take. Both jobs use the same condition text from evaluationRowsOf, so
 * the counted rows are chosen by the rule that deletes them. That text looks the points up in
 * ST_3100, so it has to run while they are still stored. Parameters are named in the text only for
 * ids that are not 0, and bind follows the same test. The counts then become one sentence for the
 * user.
 */
#include "core/PointEvaluations.h"

#include "core/NDM.h"
#include "core/RowValues.h"
#include "core/SeriesClaim.h"
#include "core/Uebersetzer.h"

#include "platform/FbStatement.h"

#include <QStringList>

#include <utility>

namespace kelpo {

namespace {

// The ids `which` gives (0 gives none) as conditions `op` on the rows of
// ST_3100 under alias p, with their parameters :SID, :RID and :AID.
QStringList idConditions(const PointSelection& which, const QString& p, const QString& op)
{
    const std::pair<int, const char*> ids[] = {
        {which.sid, "ST_3103_SID %1 :SID"}, {which.rid, "ST_3104_AID_LINK_RID %1 :RID"}, {which.aid, "ST_3105_AID %1 :AID"}};
    QStringList c;
    // With sid 7, rid 0 and aid 0, alias P and operator "=", the list holds just "P.ST_3103_SID =
    // :SID".
    for (const auto& [id, condition] : ids)
        if (id != 0)
            c << p + QLatin1Char('.') + QString::fromLatin1(condition).arg(op);
    return c;
}

// The selected points of the series.
QString selected(const PointSelection& which, const QString& p)
{
    // The series condition comes first in every case, so with no id given the selection is the
    // whole series.
    return (QStringList{p + QStringLiteral(".ST_3101_MID = :MID")} + idConditions(which, p, QStringLiteral("=")))
        .join(QStringLiteral(" AND "));
}

// A point of the series outside the selection; IS DISTINCT FROM, so that a
// point without an activity counts as one.
QString unselected(const PointSelection& which, const QString& p)
{
    // The selection joins its ids with AND, so its opposite joins them with OR: one differing id
    // is enough to put a point outside.
    const QStringList c = idConditions(which, p, QStringLiteral("IS DISTINCT FROM"));
    // Without ids no point is left outside, and "1 = 0" says so. The brackets keep the ORs
    // together inside the AND chain of the caller.
    return c.isEmpty() ? QStringLiteral("1 = 0") : QLatin1Char('(') + c.join(QStringLiteral(" OR ")) + QLatin1Char(')');
}

// The evaluation rows under alias E of the selected points, unless a point
// kept could have given them (same link id and activity).
QString evaluationRowsOf(const PointSelection& which)
{
    // The text starts at the dot because the caller writes the first alias itself. Two missing
    // activities count as equal here, while a missing link id matches nothing.
    const QString samePoint = QStringLiteral(
        ".ST_3101_MID = E.ST_15001_MID AND %1.ST_3104_AID_LINK_RID = E.ST_15005_AID_LINK_RID "
        "AND %1.ST_3105_AID IS NOT DISTINCT FROM E.ST_15006_AID");
    // Example: sample 1 is deleted and has a point with link id 5 and activity 2. If sample 2 has
    // a point with the same pair, the NOT EXISTS part keeps the evaluation rows.
    return QStringLiteral("E.ST_15001_MID = :MID AND EXISTS (SELECT 1 FROM ST_3100 P WHERE ") + selected(which, QStringLiteral("P")) +
           QStringLiteral(" AND P") + samePoint.arg(QStringLiteral("P")) +
           QStringLiteral(") AND NOT EXISTS (SELECT 1 FROM ST_3100 O WHERE O") + samePoint.arg(QStringLiteral("O")) +
           QStringLiteral(" AND ") + unselected(which, QStringLiteral("O")) + QLatin1Char(')');
}

// The tests for 0 must stay the same as in idConditions, or a parameter would lack its value or be
// set without standing in the SQL.
void bind(fb::Statement& st, const PointSelection& which)
{
    st.setParam(QStringLiteral("MID"), which.mid);
    if (which.sid != 0)
        st.setParam(QStringLiteral("SID"), which.sid);
    if (which.rid != 0)
        st.setParam(QStringLiteral("RID"), which.rid);
    if (which.aid != 0)
        st.setParam(QStringLiteral("AID"), which.aid);
}

QString messageOr(int n, const char* fallback)
{
    const QString loaded = liste_uebersetzungen_90000.value(n).text;
    return loaded.isEmpty() ? QString::fromUtf8(fallback) : loaded;
}

} // namespace

void TPointEvaluations::deleteOfPoints(const StatementOf& statement, const PointSelection& which)
{
    // Once the points were gone, the EXISTS part would find none and the delete would leave their
    // rows behind.
    fb::Statement& st = statement(QStringLiteral("DELETE FROM ST_15000 E WHERE ") + evaluationRowsOf(which));
    bind(st, which);
    st.execute();
    SeriesClaim::noteChange(st);
}

std::optional<PointsGoing> TPointEvaluations::going(const PointSelection& which)
{
    PointsGoing g;
    // Each count is a subquery of its own, and RDB$DATABASE has exactly one row, so all counts
    // arrive in a single fetch.
    QString sql = QStringLiteral("SELECT (SELECT COUNT(*) FROM ST_3100 P WHERE ") + selected(which, QStringLiteral("P")) +
                  QStringLiteral("), (SELECT COUNT(*) FROM ST_15000 E WHERE ") + evaluationRowsOf(which) +
                  QLatin1Char(')');
    // Readings and pictures hang on the sample, not on one point, so they are counted only when no
    // rid narrows the delete. The sample id is cast because the picture's location is compared as
    // text.
    if (which.sid != 0 && which.rid == 0)
        sql += QStringLiteral(
            ", (SELECT COUNT(*) FROM ST_11000 D JOIN ST_11100 R ON R.ST_11101_MID = D.ST_11001_MID "
            "AND R.ST_11102_IMID = D.ST_11002_IMID WHERE D.ST_11001_MID = :MID AND D.ST_11003_SID = :SID), "
            "(SELECT COUNT(*) FROM ST_2500 F WHERE F.ST_2501_MID = :MID AND F.ST_2503_FILEPOSITION = 'SG' "
            "AND F.ST_2504_MARKLOC = CAST(:SID AS VARCHAR(20)))");
    sql += QStringLiteral(" FROM RDB$DATABASE");
    fb::Statement& st = NDM->IBSQL1;
    const bool ok = rowvalues::guarded(st, [&] {
        TNDM::begin(st, sql);
        bind(st, which);
        st.execute();
        if (st.fetch()) {
            g.points = st.value(0).toLongLong();
            g.evaluationRows = st.value(1).toLongLong();
            // A selection without the two extra subqueries gives two columns; readings and
            // pictures then stay 0.
            if (st.columnCount() > 2) {
                g.readings = st.value(2).toLongLong();
                g.pictures = st.value(3).toLongLong();
            }
        }
        TNDM::finish(st);
    });
    if (!ok)
        return std::nullopt;
    return g;
}

QString TPointEvaluations::goingText(const PointsGoing& going)
{
    QStringList parts;
    // Zero counts are dropped. With 2 points and 5 evaluation rows the fallback texts give
    // "Deleted with it - sample points: 2, evaluation rows of Calculate: 5."
    const auto add = [&](qint64 n, int message, const char* fallback) {
        if (n > 0)
            parts << messageOr(message, fallback) + QStringLiteral(": ") + QString::number(n);
    };
    add(going.points, 192, "sample points");
    add(going.readings, 193, "readings of its raw-data import");
    add(going.evaluationRows, 194, "evaluation rows of Calculate");
    add(going.pictures, 195, "measuring-point pictures");
    if (parts.isEmpty())
        return {};
    return messageOr(191, "Deleted with it") + QStringLiteral(" - ") + parts.join(QStringLiteral(", ")) +
           QLatin1Char('.');
}

} // namespace kelpo
