/*
 * Runs narrow SELECTs over the tables of one series and turns the rows into small structs or plain
 * ids. Each public read hands its statement and a row lambda to readSeries, directly or through
 * ids, which collects the results in a vector. Some reads take their order from ORDER BY, others
 * pass a comparison and are sorted in memory. The reads share the statement NDM->IBSQL1, so they
 * run one after the other and a row lambda must not start another read.
 */
#include "core/ActivityLinkRows.h"

#include "core/NDM.h"
#include "core/RowValues.h"

#include <algorithm>
#include <tuple>

using kelpo::rowvalues::dateTimeText;
using kelpo::rowvalues::dateTimeValue;

namespace {

// The rows of `sql` (its parameter :MID) each made by `read`; nullopt after
// a database error.
template <class Row, class Read>
std::optional<std::vector<Row>> readSeries(const QString& sql, int mid, Read&& read)
{
    std::vector<Row> rows;
    fb::Statement& st = NDM->IBSQL1;
    const bool ok = kelpo::rowvalues::guarded(st, [&] {
        kelpo::loadRows(st, sql, {{QStringLiteral("MID"), mid}},
                        [&](const fb::Statement& row) { rows.push_back(read(row)); });
    });
    // Rows collected before the error are dropped, so a caller never takes a partial series for a
    // whole one. A series without rows is no error and gives an empty vector.
    if (!ok)
        return std::nullopt;
    return rows;
}

// The same in the order of `before`, over the table's key: sorted here, since
// an ORDER BY walks the key's index and fetches the rows in its order,
// which costs more than the sort.
template <class Row, class Read, class Before>
std::optional<std::vector<Row>> readSeries(const QString& sql, int mid, Read&& read, Before&& before)
{
    auto rows = readSeries<Row>(sql, mid, std::forward<Read>(read));
    // A failed read passes through as nullopt. std::sort keeps no order among equal elements, so
    // the comparison has to cover enough columns to tell rows apart.
    if (rows)
        std::sort(rows->begin(), rows->end(), before);
    return rows;
}

// The value is fetched as 64 bits and narrowed to int. A stored 0 and NULL can't be told apart
// afterwards; a read that needs the difference must test isNull itself, as periods does.
int idAt(const fb::Statement& st, int i)
{
    return st.isNull(i) ? 0 : int(st.int64At(i));
}

std::optional<std::vector<int>> ids(const QString& sql, int mid)
{
    return readSeries<int>(sql, mid, [](const fb::Statement& st) { return idAt(st, 0); });
}

} // namespace

std::optional<std::vector<ActivityLinkRows::Activity>> ActivityLinkRows::activities(int mid)
{
    // The lambdas read columns by position, so a change to a select list must be matched in the
    // indexes and in the field order of the struct.
    return readSeries<Activity>(
        QStringLiteral("SELECT ST_5005_AID, ST_5025_AC_TIME_START, ST_5026_AC_TIME_STOP FROM ST_5000 "
                       "WHERE ST_5001_MID = :MID ORDER BY ST_5005_AID"),
        mid, [](const fb::Statement& st) { return Activity{idAt(st, 0), dateTimeText(st, 1), dateTimeText(st, 2)}; });
}

std::optional<std::vector<int>> ActivityLinkRows::sampleIds(int mid)
{
    return ids(QStringLiteral("SELECT ST_3003_SID FROM ST_3000 WHERE ST_3001_MID = :MID ORDER BY ST_3003_SID"), mid);
}

std::optional<std::vector<ActivityLinkRows::Point>> ActivityLinkRows::points(int mid)
{
    return readSeries<Point>(
        QStringLiteral("SELECT ST_3103_SID, ST_3105_AID, ST_3114_SAMP_START, ST_3115_SAMP_STOP, ST_3104_AID_LINK_RID, "
                       "ST_3125_AC_TIMESTART, ST_3126_AC_TIMESTOP FROM ST_3100 WHERE ST_3101_MID = :MID"),
        mid, [](const fb::Statement& st) {
            // Columns 2 and 3 are the point's own sampling times, 5 and 6 the window that goes
            // with the link in column 4.
            return Point{idAt(st, 0),          idAt(st, 1),          dateTimeValue(st, 2), dateTimeValue(st, 3),
                         idAt(st, 4),          dateTimeValue(st, 5), dateTimeValue(st, 6)};
        });
}

std::optional<std::vector<ActivityLinkRows::PointLink>> ActivityLinkRows::pointLinks(int mid)
{
    return readSeries<PointLink>(
        QStringLiteral("SELECT ST_3103_SID, ST_3105_AID, ST_3114_SAMP_START, ST_3115_SAMP_STOP FROM ST_3100 "
                       "WHERE ST_3101_MID = :MID"),
        mid, [](const fb::Statement& st) {
            return PointLink{idAt(st, 0), idAt(st, 1), dateTimeValue(st, 2), dateTimeValue(st, 3)};
        });
}

std::optional<std::vector<int>> ActivityLinkRows::locationIds(int mid)
{
    return ids(QStringLiteral("SELECT ST_2003_LID FROM ST_2000 WHERE ST_2001_MID = :MID ORDER BY ST_2003_LID"), mid);
}

std::optional<std::vector<ActivityLinkRows::MeasureKey>> ActivityLinkRows::measureKeys(int mid)
{
    // Ordered by location first, then measure: (2, 1), (2, 3), (3, 1).
    return readSeries<MeasureKey>(
        QStringLiteral("SELECT ST_4003_LID, ST_4004_LCID FROM ST_4000 WHERE ST_4001_MID = :MID"), mid,
        [](const fb::Statement& st) { return MeasureKey{idAt(st, 0), idAt(st, 1)}; },
        [](const MeasureKey& a, const MeasureKey& b) { return std::tie(a.lid, a.lcid) < std::tie(b.lid, b.lcid); });
}

std::optional<std::vector<ActivityLinkRows::MeasureLink>> ActivityLinkRows::measureLinks(int mid)
{
    return readSeries<MeasureLink>(
        QStringLiteral("SELECT ST_5403_LID, ST_5404_LCID, ST_5405_AID, ST_5415_RRM_BEGIN, ST_5416_RRM_END "
                       "FROM ST_5400 WHERE ST_5401__MID = :MID"),
        mid,
        [](const fb::Statement& st) {
            return MeasureLink{idAt(st, 0), idAt(st, 1), idAt(st, 2), dateTimeValue(st, 3), dateTimeValue(st, 4)};
        },
        [](const MeasureLink& a, const MeasureLink& b) {
            // A measure linked to several activities has several rows with equal lid and lcid; aid
            // decides their order.
            return std::tie(a.lid, a.lcid, a.aid) < std::tie(b.lid, b.lcid, b.aid);
        });
}

std::optional<std::vector<ActivityLinkRows::Period>> ActivityLinkRows::periods(int mid)
{
    return readSeries<Period>(
        QStringLiteral("SELECT ST_5808_WID, ST_5809_RID, ST_5805_AID, ST_5820_WORK_BEGIN, ST_5821_WORK_END "
                       "FROM ST_5800 WHERE ST_5801_MID = :MID"),
        mid,
        [](const fb::Statement& st) {
            Period p{idAt(st, 0), idAt(st, 1), std::nullopt, dateTimeValue(st, 3), dateTimeValue(st, 4)};
            // Column 2 skips idAt so that a period without an activity stays none instead of
            // becoming activity 0.
            if (!st.isNull(2))
                p.aid = int(st.int64At(2));
            return p;
        },
        [](const Period& a, const Period& b) { return std::tie(a.wid, a.rid) < std::tie(b.wid, b.rid); });
}

std::optional<std::vector<int>> ActivityLinkRows::workerIds(int mid)
{
    return ids(QStringLiteral("SELECT ST_8008_WID FROM ST_8000 WHERE ST_8001_MID = :MID ORDER BY ST_8008_WID"), mid);
}

// An activity comes once per used material, repeats kept: two materials on activity 1 and one on 3
// give 1, 1, 3. ST_5308_SORT only fixes the order and is not returned.
std::optional<std::vector<int>> ActivityLinkRows::usedMaterialActivities(int mid)
{
    return ids(QStringLiteral("SELECT ST_5305_AID FROM ST_5300 WHERE ST_5301_MID = :MID "
                              "ORDER BY ST_5305_AID, ST_5308_SORT"),
               mid);
}
