/*
 * Fills one measurement series with computed rows, so the same mid and k give the same data on
 * each run. Two rows for the series go in first by direct SQL, then activities, samples with their
 * points, locations with their measures, and workers with their periods are built as lists and
 * saved through their classes; materials follow by SQL again. Activities are saved before the rows
 * that carry their numbers. NDM must already point to a live module with its database attached.
 */
#pragma once
// The measurement series of the entry window's and the timeline's
// benchmarks. At size 1x: 50 locations with 4 measures each, 200 samples
// with 5 points each, 40 activities, 30 workers with 5 periods each, 40
// materials; size k has k times of each. Stored through the data classes on
// NDM's attachment, as the entry window stores them.
#include "core/ActivityData.h"
#include "core/LocationData.h"
#include "core/NDM.h"
#include "core/RMMData.h"
#include "core/SampleData.h"
#include "core/WorkerData.h"
#include "core/worker_timeData.h"

#include <QDateTime>
#include <QString>

namespace openseries {

// Minutes count from 01.03.2025 06:00:00, so dt(90) gives "01.03.2025 07:30:00"; large values run
// on into the following days.
inline QString dt(int minutes)
{
    return QDateTime(QDate(2025, 3, 1), QTime(6, 0)).addSecs(60 * minutes).toString(QStringLiteral("dd.MM.yyyy HH:mm:ss"));
}

inline void exec(const QString& sql)
{
    NDM->IBDb1.executeImmediate(sql);
}

// A series of k times the base size; returns the links it has (the
// sample points, measures and worker periods linked to an activity).
inline int storeSeries(int mid, int k)
{
    exec(QStringLiteral("INSERT INTO ST_0000 (ST_0001_MEASUREID, ST_0002_INSTITUTEID, ST_0003_USERID, "
                        "ST_0025_STATUS_WORK) VALUES (%1, 1, 1, '10')")
             .arg(mid));
    // The 500 set here as ST_1002_PID comes back in every location and measure below, so a change
    // has to reach all three places.
    exec(QStringLiteral("INSERT INTO ST_1000 (ST_1001_MID, ST_1002_PID, ST_1003_PREMRUN) VALUES (%1, 500, 1)").arg(mid));
    const int activities = 40 * k;
    TActivityList acts;
    for (int a = 1; a <= activities; ++a) {
        auto x = std::make_unique<TActivityData>();
        x->mST_5001_MEASUREID = mid;
        x->mST_5005_AID = a;
        // Activities don't overlap: number 1 runs 06:10 to 06:19, number 2 starts at 06:20.
        x->mST_5025_AC_TIME_START = dt(a * 10);
        x->mST_5026_AC_TIME_STOP = dt(a * 10 + 9);
        acts.push_back(std::move(x));
    }
    TActivityData::save_activity(acts);
    int links = 0;
    TSampleList samples;
    TPointsList points;
    for (int s = 1; s <= 200 * k; ++s) {
        auto x = std::make_unique<TSampleData>();
        x->mST_3001_MID = mid;
        x->mST_3002_MPID = s;
        x->mST_3003_SID = s;
        x->mST_3007_MP_NAME = QStringLiteral("P%1").arg(s);
        samples.push_back(std::move(x));
        for (int p = 1; p <= 5; ++p) {
            auto y = std::make_unique<TPoints>();
            y->mST_3101_MID = mid;
            y->mST_3103_SID = s;
            // Numbers the points through the whole series: sample 1 has 1 to 5, sample 2 has 6 to
            // 10.
            y->mST_3104_AID_LINK_RID = (s - 1) * 5 + p;
            // The remainder plus 1 stays within 1 to `activities`, so each link meets a stored
            // activity: with 40 of them, s = 39 and p = 1 give 1.
            y->mST_3105_AID = (s + p) % activities + 1;
            y->mST_3114_SAMP_START = dt(p);
            y->mST_3115_SAMP_STOP = dt(p + 30);
            points.push_back(std::move(y));
            ++links;
        }
    }
    TSampleData::save_Samples(samples);
    TPoints::save_allePoint(points);
    TLocationList locations;
    TRMMDataList measures;
    for (int l = 1; l <= 50 * k; ++l) {
        auto x = std::make_unique<TLocationData>();
        x->mST_2001_MID = QString::number(mid);
        x->mST_2002_PID = QStringLiteral("500");
        x->mST_2003_LID = QString::number(l);
        locations.push_back(std::move(x));
        for (int c = 1; c <= 4; ++c) {
            auto m = std::make_unique<TRMMData>();
            m->mST_4001_MID = mid;
            m->mST_4002_PNO = 500;
            m->mST_4003_LID = l;
            m->mST_4004_LCID = c;
            m->mST_4015_RRM_BEGIN = dt(c);
            m->mST_4016_RRM_END = dt(c + 60);
            m->maid = (l + c) % activities + 1;
            measures.push_back(std::move(m));
            ++links;
        }
    }
    TLocationData().saveLocation(QString::number(mid), locations);
    TRMMData::save_RMMData(measures);
    TworkerList workers;
    Tworker_timeList times;
    for (int w = 1; w <= 30 * k; ++w) {
        auto x = std::make_unique<TworkerData>();
        x->mST_8001_MID = QString::number(mid);
        x->mST_8008_WID = QString::number(w);
        workers.push_back(std::move(x));
        for (int t = 1; t <= 5; ++t) {
            auto y = std::make_unique<Tworker_timeData>();
            y->mST_5801_MID = QString::number(mid);
            y->mST_5808_WID = QString::number(w);
            y->mST_5809_RID = QString::number(t);
            // A worker can meet one activity repeatedly: at k = 1, worker 20 gets 21, 1, 21, 1,
            // 21. Each period still counts as a link.
            y->mST_5805_AID = QString::number((w * t) % activities + 1);
            y->mST_5820_WORK_BEGIN = dt(t);
            y->mST_5821_WORK_END = dt(t + 20);
            times.push_back(std::move(y));
            ++links;
        }
    }
    TworkerData().saveworker(workers);
    Tworker_timeData::saveworker_time(times);
    // The product number is widened to 64 bits before multiplying, so a large mid doesn't overflow
    // int. Series 7 gets 7001, 7002 and so on; above 1000 materials (k over 25) the numbers run
    // into those of series 8.
    for (int m = 1; m <= 40 * k; ++m)
        exec(QStringLiteral("INSERT INTO ST_7000 (ST_7001_MID, ST_7002_MATRUN, ST_7004_IIDUSER, ST_7005_RUNMAT, "
                            "ST_7007_PRODUCTID, ST_7011_INGREDIENT, ST_7016_PRODNAME) VALUES (%1, %2, 1, %2, %3, 0, "
                            "'M%2')")
                 .arg(mid)
                 .arg(m)
                 .arg(qint64(mid) * 1000 + m));
    // 1350 per k: 1000 points, 200 measures and 150 periods.
    return links;
}

} // namespace openseries
