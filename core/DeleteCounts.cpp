/*
 * Counts, kind by kind, the rows that go with a delete, and words the counts as one sentence;
 * nothing is deleted here. Each count method lists its kinds as pieces of SQL, and countAll joins
 * them into a single SELECT on NDM->IBSQL1. Counts that depend on a selection of sample points
 * come from TPointEvaluations. The order of the kinds is the order in the sentence. A result of
 * nullopt means that a count failed, which differs from a list of zeros, for which text returns an
 * empty string.
 */
#include "core/DeleteCounts.h"

#include "core/NDM.h"
#include "core/PointEvaluations.h"
#include "core/RowValues.h"
#include "core/Uebersetzer.h"

#include "platform/FbStatement.h"

#include <QStringList>
#include <utility>
#include <vector>

namespace kelpo {

namespace {

// Holds bare pointers, not copies. String literals live long enough by themselves; SQL built at
// run time must stay in a variable of the caller until countAll has returned.
struct Kind {
    const char* what;
    const char* count;   // a COUNT(*) subselect over :MID and the ids bound
};

QString messageOr(int n, const char* fallback)
{
    // An entry whose loaded text is empty falls back to the English wording, so that a count is
    // not shown without a name.
    const QString loaded = liste_uebersetzungen_90000.value(n).text;
    return loaded.isEmpty() ? QString::fromUtf8(fallback) : loaded;
}

// One statement over every kind; the ids are bound by name where the
// subselects use them.
std::optional<Going> countAll(const std::vector<Kind>& kinds, const std::vector<std::pair<QString, QVariant>>& ids)
{
    QStringList columns;
    for (const Kind& k : kinds)
        columns << QStringLiteral("(SELECT COUNT(*) FROM ") + QLatin1String(k.count) + QLatin1Char(')');
    // RDB$DATABASE has exactly one row, so the SELECT gives one row with a column for each kind,
    // and column i belongs to kinds[i].
    const QString sql = QStringLiteral("SELECT ") + columns.join(QStringLiteral(", ")) + QStringLiteral(" FROM RDB$DATABASE");
    Going going;
    fb::Statement& st = NDM->IBSQL1;
    const bool ok = rowvalues::guarded(st, [&] {
        TNDM::begin(st, sql);
        // A name may occur in many subselects and is still bound once. The test below is a plain
        // text search, so no id name may be the beginning of a different one: an id "L" would be
        // found in ":LID".
        for (const auto& [name, value] : ids)
            if (sql.contains(QLatin1Char(':') + name))
                st.setParam(name, value);
        st.execute();
        if (st.fetch())
            for (int i = 0; i < int(kinds.size()); ++i)
                going.append({QString::fromUtf8(kinds[std::size_t(i)].what), st.value(i).toLongLong()});
        TNDM::finish(st);
    });
    // The list may be partly filled when the run fails, so it is dropped rather than returned as
    // if it were whole.
    if (!ok)
        return std::nullopt;
    return going;
}

// The points and their evaluation rows first, as the point delete names them.
std::optional<Going> withPoints(const PointSelection& which, bool countPoints, std::optional<Going> rest)
{
    // rest is an argument and so already counted here; when that failed, the points are not
    // queried at all.
    if (!rest)
        return std::nullopt;
    const std::optional<PointsGoing> points = TPointEvaluations::going(which);
    if (!points)
        return std::nullopt;
    Going going;
    if (countPoints)
        going.append({messageOr(192, "sample points"), points->points});
    going.append({messageOr(194, "evaluation rows of Calculate"), points->evaluationRows});
    return going + *rest;
}

// The measures of a location that an activity takes: linked to it and to no other.
constexpr const char* kOnlyThisActivity =
    "ST_5400 L WHERE L.ST_5401__MID = :MID AND L.ST_5405_AID = :AID AND L.ST_5403_LID = %1.ST_4003_LID "
    "AND L.ST_5404_LCID = %1.ST_4004_LCID AND NOT EXISTS (SELECT 1 FROM ST_5400 O WHERE O.ST_5401__MID = :MID "
    "AND O.ST_5403_LID = L.ST_5403_LID AND O.ST_5404_LCID = L.ST_5404_LCID AND O.ST_5405_AID <> :AID)";

} // namespace

std::optional<Going> DeleteCounts::ofActivity(int mid, int aid)
{
    // A measure counts only when it has a link to this activity and none to another. Linked to
    // activities 3 and 4, it is left out when 3 is deleted; linked to 3 alone, it is counted.
    const QString only = QString::fromLatin1(kOnlyThisActivity);
    // Kept in a named variable because the kinds below take constData() of it. The marker %1
    // becomes the alias M of the outer ST_4000 row, which ties the inner query to that row.
    const QByteArray measures =
        (QStringLiteral("ST_4000 M WHERE M.ST_4001_MID = :MID AND EXISTS (SELECT 1 FROM ") + only.arg(QStringLiteral("M")) +
         QLatin1Char(')'))
            .toUtf8();
    // ST_4100 names these columns differently (ST_4103_LID, ST_4104_LCID), so replacing the alias
    // alone would not do; the whole column references are exchanged. The replacing works on a
    // copy, since it changes the string in place.
    const QByteArray controls =
        (QStringLiteral("ST_4100 C WHERE C.ST_4101_MID = :MID AND EXISTS (SELECT 1 FROM ") +
         QString(only).replace(QStringLiteral("%1.ST_4003_LID"), QStringLiteral("C.ST_4103_LID"))
             .replace(QStringLiteral("%1.ST_4004_LCID"), QStringLiteral("C.ST_4104_LCID")) +
         QLatin1Char(')'))
            .toUtf8();
    // The last kind counts every link of the activity, also those of measures it shares with
    // others, so it can exceed the number of measures linked to it alone.
    return withPoints(
        {mid, 0, 0, aid}, true,
        countAll({{"secondary sources", "ST_5100 WHERE ST_5101_MID = :MID AND ST_5105_AID = :AID"},
                  {"worker exposure times", "ST_5800 WHERE ST_5801_MID = :MID AND ST_5805_AID = :AID"},
                  {"used materials", "ST_5300 WHERE ST_5301_MID = :MID AND ST_5305_AID = :AID"},
                  {"risk-management measures linked to it alone", measures.constData()},
                  {"their local controls", controls.constData()},
                  {"links of measures to it", "ST_5400 WHERE ST_5401__MID = :MID AND ST_5405_AID = :AID"}},
                 {{QStringLiteral("MID"), mid}, {QStringLiteral("AID"), aid}}));
}

std::optional<Going> DeleteCounts::ofLocation(int mid, int lid)
{
    // The CAST turns the location number into text for the comparison with ST_2504_MARKLOC, so 7
    // is compared as '7'. Rows at other file positions than 'LB' and 'LG' are left out.
    return countAll({{"risk-management measures", "ST_4000 WHERE ST_4001_MID = :MID AND ST_4003_LID = :LID"},
                     {"local controls", "ST_4100 WHERE ST_4101_MID = :MID AND ST_4103_LID = :LID"},
                     {"links of measures to activities", "ST_5400 WHERE ST_5401__MID = :MID AND ST_5403_LID = :LID"},
                     {"documents and pictures of the location",
                      "ST_2500 WHERE ST_2501_MID = :MID AND ST_2503_FILEPOSITION IN ('LB', 'LG') "
                      "AND ST_2504_MARKLOC = CAST(:LID AS VARCHAR(20))"}},
                    {{QStringLiteral("MID"), mid}, {QStringLiteral("LID"), lid}});
}

std::optional<Going> DeleteCounts::ofPremise(int mid)
{
    // CONTAINING ignores case and finds the letter at any place, so this takes 'LB' and 'LG' as
    // ofLocation does, and every other position with an L in it, whatever the location.
    return countAll({{"locations", "ST_2000 WHERE ST_2001_MID = :MID"},
                     {"risk-management measures", "ST_4000 WHERE ST_4001_MID = :MID"},
                     {"local controls", "ST_4100 WHERE ST_4101_MID = :MID"},
                     {"links of measures to activities", "ST_5400 WHERE ST_5401__MID = :MID"},
                     {"workers", "ST_8000 WHERE ST_8001_MID = :MID"},
                     {"worker exposure times", "ST_5800 WHERE ST_5801_MID = :MID"},
                     {"documents and pictures of the premise and its locations",
                      "ST_2500 WHERE ST_2501_MID = :MID AND ST_2503_FILEPOSITION CONTAINING 'L'"}},
                    {{QStringLiteral("MID"), mid}});
}

std::optional<Going> DeleteCounts::ofMeasure(int mid, int lid, int lcid)
{
    // lid and lcid are matched together, so a measure with the same lcid at another location is
    // not counted.
    return countAll(
        {{"local controls", "ST_4100 WHERE ST_4101_MID = :MID AND ST_4103_LID = :LID AND ST_4104_LCID = :LCID"},
         {"links to activities", "ST_5400 WHERE ST_5401__MID = :MID AND ST_5403_LID = :LID AND ST_5404_LCID = :LCID"}},
        {{QStringLiteral("MID"), mid}, {QStringLiteral("LID"), lid}, {QStringLiteral("LCID"), lcid}});
}

std::optional<Going> DeleteCounts::ofWorker(int mid, int wid)
{
    return countAll({{"worker exposure times", "ST_5800 WHERE ST_5801_MID = :MID AND ST_5808_WID = :WID"}},
                    {{QStringLiteral("MID"), mid}, {QStringLiteral("WID"), wid}});
}

std::optional<Going> DeleteCounts::ofMaterial(int mid, qint64 product, bool ingredient)
{
    // For an ingredient only this kind is counted. Its subselect uses :ID as well, so the id is
    // bound in either case.
    std::vector<Kind> kinds{{"used materials", "ST_5300 WHERE ST_5301_MID = :MID AND ST_5307_PRO = :ID"}};
    // Put in front so that the ingredients are named first. A row whose parent is the product
    // itself is left out: with products 500, 501 and 502 all under parent 500, the count is 2.
    if (!ingredient)
        kinds.insert(kinds.begin(), {"ingredients", "ST_7000 WHERE ST_7001_MID = :MID AND ST_7012_PARENT = :ID "
                                                    "AND ST_7007_PRODUCTID <> :ID"});
    return countAll(kinds, {{QStringLiteral("MID"), mid}, {QStringLiteral("ID"), product}});
}

// Points and evaluation rows are counted here by plain subselects, without TPointEvaluations, so
// the whole series takes one statement and one bound id. The MID columns of ST_5400 and ST_4500
// are written with two underscores, unlike the others.
std::optional<Going> DeleteCounts::ofSeries(int mid)
{
    // Every table of the series but its header and the bare key row the
    // exchange keeps (ST_14000), which hold nothing of their own to name.
    return countAll({{"premise links", "ST_1000 WHERE ST_1001_MID = :MID"},
                     {"locations", "ST_2000 WHERE ST_2001_MID = :MID"},
                     {"samples", "ST_3000 WHERE ST_3001_MID = :MID"},
                     {"sample points", "ST_3100 WHERE ST_3101_MID = :MID"},
                     {"risk-management measures", "ST_4000 WHERE ST_4001_MID = :MID"},
                     {"local controls", "ST_4100 WHERE ST_4101_MID = :MID"},
                     {"activities", "ST_5000 WHERE ST_5001_MID = :MID"},
                     {"secondary sources", "ST_5100 WHERE ST_5101_MID = :MID"},
                     {"links of measures to activities", "ST_5400 WHERE ST_5401__MID = :MID"},
                     {"workers", "ST_8000 WHERE ST_8001_MID = :MID"},
                     {"worker exposure times", "ST_5800 WHERE ST_5801_MID = :MID"},
                     {"materials", "ST_7000 WHERE ST_7001_MID = :MID"},
                     {"used materials", "ST_5300 WHERE ST_5301_MID = :MID"},
                     {"analysis values", "ST_9000 WHERE ST_9001_MID = :MID"},
                     {"documents and pictures", "ST_2500 WHERE ST_2501_MID = :MID"},
                     {"raw-data imports", "ST_11000 WHERE ST_11001_MID = :MID"},
                     {"readings of raw-data imports", "ST_11100 WHERE ST_11101_MID = :MID"},
                     {"evaluation rows of Calculate", "ST_15000 WHERE ST_15001_MID = :MID"},
                     {"climate records", "ST_4500 WHERE ST_4501__MID = :MID"}},
                    {{QStringLiteral("MID"), mid}});
}

std::optional<Going> DeleteCounts::ofSample(int mid, int sid)
{
    // The points and the analysis values are counted by separate queries, and both run before
    // either result is looked at. If one fails, the whole answer is nullopt, not a partial list.
    const std::optional<PointsGoing> points = TPointEvaluations::going({mid, sid, 0, 0});
    const std::optional<qint64> values = analysisValuesOf(mid, sid);
    if (!points || !values)
        return std::nullopt;
    // All five kinds are listed even when their count is 0; text leaves those out.
    return Going{{messageOr(192, "sample points"), points->points},
                 {QStringLiteral("analysis values"), *values},
                 {messageOr(193, "readings of its raw-data import"), points->readings},
                 {messageOr(194, "evaluation rows of Calculate"), points->evaluationRows},
                 {messageOr(195, "measuring-point pictures"), points->pictures}};
}

std::optional<qint64> DeleteCounts::analysisValuesOf(int mid, int sid)
{
    const std::optional<Going> going =
        countAll({{"analysis values", "ST_9000 WHERE ST_9001_MID = :MID AND ST_9003_SID = :SID"}},
                 {{QStringLiteral("MID"), mid}, {QStringLiteral("SID"), sid}});
    // A run without an error can still give an empty list when no row was fetched, and front()
    // must not be called on an empty list. A count of 0 is a normal result and is returned as 0.
    if (!going || going->isEmpty())
        return std::nullopt;
    return going->front().count;
}

QString DeleteCounts::text(const Going& going)
{
    // Counts of 3, 0 and 12 for sample points, pictures and analysis values become, with the
    // fallback words, "Deleted with it - sample points: 3, analysis values: 12."
    QStringList parts;
    for (const GoingRows& g : going)
        if (g.count > 0)
            parts << g.what + QStringLiteral(": ") + QString::number(g.count);
    // Empty when nothing goes along, so the caller gets no opening words without a list behind
    // them.
    if (parts.isEmpty())
        return {};
    return messageOr(191, "Deleted with it") + QStringLiteral(" - ") + parts.join(QStringLiteral(", ")) +
           QLatin1Char('.');
}

} // namespace kelpo
