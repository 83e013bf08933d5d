/*
 * Writes one complete series in a fixed order: header, premise link and master premise by direct
 * SQL, then activities, samples with their points, locations with their measures and workers with
 * their periods through the data classes, then the materials by SQL again and last their use. The
 * blocks refer to each other only by small fixed numbers (AID, SID, LID, WID, product number), so
 * a number changed in one block has to be changed in the blocks that point to it.
 */
#pragma once
// A measurement series over every page, stored through the data classes:
// the tests that open a series use it. Header-only; needs a connected NDM.
//
//   header       status "10", begin date 01.03.2025
//   premise      link to master premise 500 "Demo works" of institute 1
//   activities   AID 1 "[1]", AID 2 "[2]"
//   samples      SID 1 with points of AID 1 and 2; SID 2 with points of AID 9
//                (no such activity) and AID 1
//   locations    LID 1, LID 2; measures: LID 1 LCID 1 (AID 2) and LCID 2
//                (AID 1), LID 2 LCID 1 (AID 1)
//   workers      WID 1, WID 2; periods: W1 RID 1 (AID 1), RID 2 (AID 2),
//                W2 RID 1 (AID 2), RID 2 (no activity)
//   materials    products 1000001 "Paint" and 1000002 "Glue"
//   used         AID 2: both products
#include "core/ActivityData.h"
#include "core/LocationData.h"
#include "core/MaterialsData.h"
#include "core/NDM.h"
#include "core/RMMData.h"
#include "core/SampleData.h"
#include "core/UsedMaterialData.h"
#include "core/WorkerData.h"
#include "core/worker_timeData.h"
#include "tests/support/ProgramWriteGuard.h"

#include <QString>
#include <memory>

namespace testsupport {

// `mid` goes into every record but the master premise, so series stored under different ids can
// stand side by side and share one premise.
inline void storeFixtureSeries(int mid, int institute = 1, int premise = 500)
{
    // Lives until the function returns and so spans all the writes below, the direct SQL as well
    // as the save calls.
    SupportWrites own;
    // arg() replaces every "%1" at once, so `mid` 7 gives both the measure id 7 and the code
    // 'FIX-7'.
    NDM->IBDb1.executeImmediate(QStringLiteral("INSERT INTO ST_0000 (ST_0001_MEASUREID, ST_0002_INSTITUTEID, "
                                               "ST_0003_USERID, ST_0025_STATUS_WORK, ST_0042_DATE_BEGIN, "
                                               "ST_0010_INTERN_CODE) VALUES (%1, %2, 1, '10', '2025-03-01', "
                                               "'FIX-%1')")
                                    .arg(mid)
                                    .arg(institute));
    NDM->IBDb1.executeImmediate(
        QStringLiteral("INSERT INTO ST_1000 (ST_1001_MID, ST_1002_PID, ST_1003_PREMRUN) VALUES (%1, %2, 1)")
            .arg(mid)
            .arg(premise));
    // Matched on the premise number alone: a second series with the same premise updates the row
    // instead of adding one, and the institute of the last call stays.
    NDM->IBDb1.executeImmediate(
        QStringLiteral("UPDATE OR INSERT INTO BAS_1100 (BAS_1102_PID, BAS_1103_IID, BAS_1104_PREMISE, "
                       "BAS_1142_ID_SECRET) VALUES (%1, %2, 'Demo works', 0) MATCHING (BAS_1102_PID)")
            .arg(premise)
            .arg(institute));

    TActivityList acts;
    // The hour is 7 + AID: activity 1 runs 08:00 to 08:30, activity 2 from 09:00 to 09:30. The "0"
    // before it holds only up to AID 2.
    for (int aid : {1, 2}) {
        auto a = std::make_unique<TActivityData>();
        a->mST_5001_MEASUREID = mid;
        a->mST_5005_AID = aid;
        a->mST_5025_AC_TIME_START = QStringLiteral("01.03.2025 0%1:00:00").arg(7 + aid);
        a->mST_5026_AC_TIME_STOP = QStringLiteral("01.03.2025 0%1:30:00").arg(7 + aid);
        acts.push_back(std::move(a));
    }
    TActivityData::save_activity(acts);

    TSampleList samples;
    // The same number serves as MPID and SID.
    for (int sid : {1, 2}) {
        auto s = std::make_unique<TSampleData>();
        s->mST_3001_MID = mid;
        s->mST_3002_MPID = sid;
        s->mST_3003_SID = sid;
        s->mST_3007_MP_NAME = QStringLiteral("Point %1").arg(sid);
        s->mST_3014_SAMP_START = QStringLiteral("01.03.2025 08:00:00");
        s->mST_3015_SAMP_STOP = QStringLiteral("01.03.2025 10:00:00");
        samples.push_back(std::move(s));
    }
    TSampleData::save_Samples(samples);
    TPointsList points;
    // Each row is SID, link RID, AID. The RID counts on over both samples, 1 to 4, and also sets
    // the minutes: {2, 3, 9} gives 08:13 to 09:03. AID 9 is deliberately absent from the
    // activities above.
    const int links[][3] = {{1, 1, 1}, {1, 2, 2}, {2, 3, 9}, {2, 4, 1}};
    for (const auto& l : links) {
        auto p = std::make_unique<TPoints>();
        p->mST_3101_MID = mid;
        p->mST_3103_SID = l[0];
        p->mST_3104_AID_LINK_RID = l[1];
        p->mST_3105_AID = l[2];
        p->mST_3114_SAMP_START = QStringLiteral("01.03.2025 08:1%1:00").arg(l[1]);
        p->mST_3115_SAMP_STOP = QStringLiteral("01.03.2025 09:0%1:00").arg(l[1]);
        points.push_back(std::move(p));
    }
    TPoints::save_allePoint(points);

    TLocationList locations;
    // Unlike the samples, these records hold their ids as texts.
    for (int lid : {1, 2}) {
        auto l = std::make_unique<TLocationData>();
        l->mST_2001_MID = QString::number(mid);
        l->mST_2002_PID = QString::number(premise);
        l->mST_2003_LID = QString::number(lid);
        l->mST_2005_LOCATION = QStringLiteral("Hall %1").arg(lid);
        locations.push_back(std::move(l));
    }
    TLocationData().saveLocation(QString::number(mid), locations);
    TRMMDataList measures;
    // Each row is LID, LCID, AID. The times come from the LCID only, so {1, 1, 2} and {2, 1, 1}
    // both run from 08:01 to 11:01.
    const int rmm[][3] = {{1, 1, 2}, {1, 2, 1}, {2, 1, 1}};
    for (const auto& r : rmm) {
        auto m = std::make_unique<TRMMData>();
        m->mST_4001_MID = mid;
        m->mST_4002_PNO = premise;
        m->mST_4003_LID = r[0];
        m->mST_4004_LCID = r[1];
        m->mST_4015_RRM_BEGIN = QStringLiteral("01.03.2025 08:0%1:00").arg(r[1]);
        m->mST_4016_RRM_END = QStringLiteral("01.03.2025 11:0%1:00").arg(r[1]);
        m->maid = r[2];
        measures.push_back(std::move(m));
    }
    TRMMData::save_RMMData(measures);

    TworkerList workers;
    for (int wid : {1, 2}) {
        auto w = std::make_unique<TworkerData>();
        w->mST_8001_MID = QString::number(mid);
        w->mST_8008_WID = QString::number(wid);
        w->mST_8020_WNO = QString::number(100 + wid);
        w->mST_8021_JOBNAME = QStringLiteral("Worker %1").arg(wid);
        workers.push_back(std::move(w));
    }
    TworkerData().saveworker(workers);
    Tworker_timeList times;
    // Each row is WID, RID, AID, as texts because the fields are; the empty AID is the period
    // without an activity. The minutes follow the RID, so RID 2 of either worker runs from 12:02
    // to 13:02.
    const char* periods[][3] = {{"1", "1", "1"}, {"1", "2", "2"}, {"2", "1", "2"}, {"2", "2", ""}};
    for (const auto& p : periods) {
        auto t = std::make_unique<Tworker_timeData>();
        t->mST_5801_MID = QString::number(mid);
        t->mST_5808_WID = QLatin1String(p[0]);
        t->mST_5809_RID = QLatin1String(p[1]);
        t->mST_5805_AID = QLatin1String(p[2]);
        t->mST_5820_WORK_BEGIN = QStringLiteral("01.03.2025 12:0%1:00").arg(p[1]);
        t->mST_5821_WORK_END = QStringLiteral("01.03.2025 13:0%1:00").arg(p[1]);
        times.push_back(std::move(t));
    }
    Tworker_timeData::saveworker_time(times);

    // `run` fills both MATRUN and RUNMAT and is added to 1000000 for the product number: run 2
    // becomes 1000002, "Glue".
    for (int run : {1, 2})
        NDM->IBDb1.executeImmediate(
            QStringLiteral("INSERT INTO ST_7000 (ST_7001_MID, ST_7002_MATRUN, ST_7004_IIDUSER, ST_7005_RUNMAT, "
                           "ST_7007_PRODUCTID, ST_7011_INGREDIENT, ST_7016_PRODNAME) VALUES (%1, %2, 1, %2, %3, 0, "
                           "'%4')")
                .arg(mid)
                .arg(run)
                .arg(1000000 + run)
                .arg(run == 1 ? QStringLiteral("Paint") : QStringLiteral("Glue")));
    // A list of lists: one group here, holding both uses by activity 2.
    TUsedMaterialGroups groups;
    auto group = std::make_unique<TUsedMaterialList>();
    for (int sort : {1, 2}) {
        auto u = std::make_unique<TUsedMaterialData>();
        u->mST_5301_MID = mid;
        u->mST_5305_AID = 2;
        // Has to give the same product numbers as the materials inserted above, 1000001 and
        // 1000002.
        u->mST_5307_PRO = 1000000 + sort;
        u->mST_5308_SORT = sort;
        u->mST_5321_AMOUNT_UNIT = -1;
        group->push_back(std::move(u));
    }
    groups.push_back(std::move(group));
    TUsedMaterialData::save_usedMaterial(groups, mid);
}

} // namespace testsupport
