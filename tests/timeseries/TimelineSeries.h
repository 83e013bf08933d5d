/*
 * Fills the tables behind one measurement series, whose number each helper takes as mid. The dated
 * header and the worker times go in by plain SQL, activities, samples and points as records handed
 * over in a list to the save call of their data class, and a measure uses both ways. The rows are
 * tied together only by the ids the caller passes, so a point or measure has to repeat the sid,
 * aid or lid used elsewhere; no helper checks them. A failed ASSERT_TRUE leaves only the helper,
 * and the calling test runs on.
 */
#pragma once
// A measurement series built for the timeline tests through the data
// classes: header, activities, samples with their sample points, measures
// linked to activities, and worker exposure times.
#include "core/ActivityData.h"
#include "core/RMMData.h"
#include "core/SampleData.h"
#include "tests/core/SeriesDbHelpers.h"

#include <QString>
#include <gtest/gtest.h>

namespace timelineseries {

// The dates are text without a time: "01.03.2024" is stored as 1 March 2024 and an empty string as
// NULL. Text with a time added does not fit the format and gives an invalid QDate, not NULL.
inline void header(int mid, const QString& begin, const QString& end)
{
    seriesdb::exec("INSERT INTO ST_0000 (ST_0001_MEASUREID, ST_0002_INSTITUTEID, ST_0003_USERID, "
                   "ST_0005_INPUTDATE, ST_0025_STATUS_WORK, ST_0042_DATE_BEGIN, ST_0044_DATE_END) "
                   "VALUES (?, 1, 1, ?, '10', ?, ?)",
                   {mid, QDate(2024, 3, 4), begin.isEmpty() ? QVariant() : QVariant(QDate::fromString(begin, "dd.MM.yyyy")),
                    end.isEmpty() ? QVariant() : QVariant(QDate::fromString(end, "dd.MM.yyyy"))});
}

// The times are text with day and time, such as "01.03.2024 22:00", and go into the record
// unparsed.
struct Activity {
    int aid;
    QString start;
    QString stop;
};

inline void activities(int mid, const std::vector<Activity>& list)
{
    TActivityList liste;
    for (const Activity& x : list) {
        auto a = std::make_unique<TActivityData>();
        a->mST_5001_MEASUREID = mid;
        a->mST_5005_AID = x.aid;
        a->mST_5025_AC_TIME_START = x.start;
        a->mST_5026_AC_TIME_STOP = x.stop;
        // Set here, these codes do not depend on what the constructor leaves in them. The list
        // takes int members only, since their addresses must share one type.
        for (int* c : {&a->mST_5035_EXP_SIT_CODE, &a->mST_5036_EXP_PATTERN, &a->mST_5037_EXP_SITUATION,
                       &a->mST_5055_WORKING_PATTERN, &a->mST_5056_AUTOMATION, &a->mST_5057_DIST_SOURCE,
                       &a->mST_5069_PROC_TEMP_UNIT, &a->mST_5070_SPRAY_TECH, &a->mST_5071_LOAD_TYPE,
                       &a->mST_5075_ORIENTATION, &a->mst_5076_DROP_HEIGHT, &a->mst_5077_BLAST_TECH,
                       &a->mst_5080_AGITATION})
            *c = -1;
        liste.push_back(std::move(a));
    }
    ASSERT_TRUE(TActivityData::save_activity(liste));
}

inline void samples(int mid, const std::vector<int>& sids)
{
    TSampleList liste;
    for (int sid : sids) {
        auto s = std::make_unique<TSampleData>();
        s->mST_3001_MID = mid;
        s->mST_3003_SID = sid;
        s->mST_3007_MP_NAME = QStringLiteral("Point %1").arg(sid);
        for (int* c : {&s->mST_3008_SAMP_SIT, &s->mST_3009_SAMPSPECS, &s->mST_3010_SHIFTTASK,
                       &s->mST_3020_COLLECTION, &s->mST_3030_IMPACTORY, &s->mST_3035_DILUTION,
                       &s->mST_3041_VOL_FLOW_UNIT, &s->mST_3050_BLANK})
            *c = -1;
        liste.push_back(std::move(s));
    }
    ASSERT_TRUE(TSampleData::save_Samples(liste));
}

struct Point {
    int sid;
    int rid;
    int aid;
    QString sampStart, sampStop;      // the bar
    QString activityStart, activityStop;   // the window of the readings
};

inline void points(int mid, const std::vector<Point>& list)
{
    for (const Point& x : list) {
        // A new list for each point, so every save gets exactly one record. When one fails, the
        // points before it have already been saved and those after it are skipped.
        TPointsList liste;
        auto p = std::make_unique<TPoints>();
        p->mST_3101_MID = mid;
        p->mST_3102_MP_ID = 1;
        p->mST_3103_SID = x.sid;
        p->mST_3104_AID_LINK_RID = x.rid;
        p->mST_3105_AID = x.aid;
        p->mST_3114_SAMP_START = x.sampStart;
        p->mST_3115_SAMP_STOP = x.sampStop;
        p->mST_3125_AC_TIMESTART = x.activityStart;
        p->mST_3126_AC_TIMESTOP = x.activityStop;
        for (int* c : {&p->mST_3130_FUNCTION, &p->mST_3132_SECSOURCE, &p->mST_3140_DIST_SOURCE,
                       &p->mST_3142_DIST_WORKER, &p->mST_3144_DIST_VENTIL, &p->mST_3152_NEARFIELD})
            *c = -1;
        liste.push_back(std::move(p));
        ASSERT_TRUE(TPoints::save_Point(liste));
    }
}

// Measure lcid of location lid, linked to activity aid.
inline void measure(int mid, int lid, int lcid, int aid, const QString& begin, const QString& end,
                    const QString& activityStart, const QString& activityStop)
{
    // Several measures may share a location: a second call with the same lid updates this row
    // instead of adding another.
    seriesdb::exec("UPDATE OR INSERT INTO ST_2000 (ST_2001_MID, ST_2003_LID, ST_2005_LOCATION) "
                   "VALUES (?, ?, 'Hall') MATCHING (ST_2001_MID, ST_2003_LID)",
                   {mid, lid});
    TRMMDataList liste;
    auto r = std::make_unique<TRMMData>();
    r->mST_4001_MID = mid;
    r->mST_4002_PNO = 1;
    r->mST_4003_LID = lid;
    r->mST_4004_LCID = lcid;
    r->mST_4015_RRM_BEGIN = begin;
    r->mST_4016_RRM_END = end;
    r->mST_4035_SEGREGATION = -1;
    r->mST_4040_VENTILATION = -1;
    r->mST_4041_EFF_VENT = -1;
    r->mST_4050_FILTER_YN = -1;
    r->mST_4055_RECIRC = -1;
    r->mST_4076_WD = -1;
    r->mST_4081_TEMP_DIM = -1;
    r->maid = aid;
    r->mactime_start = activityStart;
    r->mactime_stop = activityStop;
    // Keep the measures already stored for the location.
    auto stored = TRMMData::load_RMMData(mid, lid);
    ASSERT_TRUE(stored);
    // The stored records move over first and the new one follows, so with one measure already at
    // the location the save gets two.
    for (auto& s : *stored)
        liste.push_back(std::move(s));
    liste.push_back(std::move(r));
    ASSERT_TRUE(TRMMData::save_RMMData(liste));
}

// The arguments come as wid, rid, aid, but the insert binds aid, wid, rid.
inline void workerTime(int mid, int wid, int rid, int aid, const QDateTime& begin, const QDateTime& end)
{
    seriesdb::exec("UPDATE OR INSERT INTO ST_8000 (ST_8001_MID, ST_8008_WID, ST_8020_WNO) "
                   "VALUES (?, ?, 'W') MATCHING (ST_8001_MID, ST_8008_WID)",
                   {mid, wid});
    // A plain insert: each call adds a row, while the worker's own row above is reused for the
    // same wid.
    seriesdb::exec("INSERT INTO ST_5800 (ST_5801_MID, ST_5805_AID, ST_5808_WID, ST_5809_RID, ST_5820_WORK_BEGIN, "
                   "ST_5821_WORK_END) VALUES (?, ?, ?, ?, ?, ?)",
                   {mid, aid, wid, rid, begin, end});
}

} // namespace timelineseries
