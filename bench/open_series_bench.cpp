// Opening a series in the entry window (header and everything below it, the
// activity-tree links included) against the same rows read with one SELECT
// per table through our layer, both in this run. The series: 50 locations
// with 4 measures each, 200 samples with 5 points each, 40 activities,
// 30 workers with 5 periods each, 40 materials. Prints "open ratio: R" last
// (our time / reference, best of several runs).
#include "core/ActivityData.h"
#include "core/KelpoAdmin.h"
#include "core/LocationData.h"
#include "core/NDM.h"
#include "core/RMMData.h"
#include "core/SampleData.h"
#include "core/Uebersetzer.h"
#include "core/WorkerData.h"
#include "core/worker_timeData.h"
#include "entry/F_start.h"
#include "platform/AdminCredentials.h"
#include "platform/FbStatement.h"
#include "platform/Messenger.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>

#include <algorithm>
#include <iostream>

namespace {

constexpr int kMid = 2501001;

QString dt(int minutes)
{
    return QDateTime(QDate(2025, 3, 1), QTime(6, 0)).addSecs(60 * minutes).toString(QStringLiteral("dd.MM.yyyy HH:mm:ss"));
}

void exec(const QString& sql)
{
    NDM->IBDb1.executeImmediate(sql);
}

void storeSeries()
{
    exec(QStringLiteral("INSERT INTO ST_0000 (ST_0001_MEASUREID, ST_0002_INSTITUTEID, ST_0003_USERID, "
                        "ST_0025_STATUS_WORK) VALUES (%1, 1, 1, '10')")
             .arg(kMid));
    exec(QStringLiteral("INSERT INTO ST_1000 (ST_1001_MID, ST_1002_PID, ST_1003_PREMRUN) VALUES (%1, 500, 1)").arg(kMid));
    exec(QStringLiteral("INSERT INTO BAS_1100 (BAS_1102_PID, BAS_1103_IID, BAS_1104_PREMISE, BAS_1142_ID_SECRET) "
                        "VALUES (500, 1, 'Works', 0)"));
    TActivityList acts;
    for (int a = 1; a <= 40; ++a) {
        auto x = std::make_unique<TActivityData>();
        x->mST_5001_MEASUREID = kMid;
        x->mST_5005_AID = a;
        x->mST_5025_AC_TIME_START = dt(a * 10);
        x->mST_5026_AC_TIME_STOP = dt(a * 10 + 9);
        acts.push_back(std::move(x));
    }
    TActivityData::save_activity(acts);
    TSampleList samples;
    TPointsList points;
    for (int s = 1; s <= 200; ++s) {
        auto x = std::make_unique<TSampleData>();
        x->mST_3001_MID = kMid;
        x->mST_3002_MPID = s;
        x->mST_3003_SID = s;
        x->mST_3007_MP_NAME = QStringLiteral("P%1").arg(s);
        samples.push_back(std::move(x));
        for (int p = 1; p <= 5; ++p) {
            auto y = std::make_unique<TPoints>();
            y->mST_3101_MID = kMid;
            y->mST_3103_SID = s;
            y->mST_3104_AID_LINK_RID = (s - 1) * 5 + p;
            y->mST_3105_AID = (s + p) % 40 + 1;
            y->mST_3114_SAMP_START = dt(p);
            y->mST_3115_SAMP_STOP = dt(p + 30);
            points.push_back(std::move(y));
        }
    }
    TSampleData::save_Samples(samples);
    TPoints::save_allePoint(points);
    TLocationList locations;
    TRMMDataList measures;
    for (int l = 1; l <= 50; ++l) {
        auto x = std::make_unique<TLocationData>();
        x->mST_2001_MID = QString::number(kMid);
        x->mST_2002_PID = QStringLiteral("500");
        x->mST_2003_LID = QString::number(l);
        locations.push_back(std::move(x));
        for (int c = 1; c <= 4; ++c) {
            auto m = std::make_unique<TRMMData>();
            m->mST_4001_MID = kMid;
            m->mST_4002_PNO = 500;
            m->mST_4003_LID = l;
            m->mST_4004_LCID = c;
            m->mST_4015_RRM_BEGIN = dt(c);
            m->mST_4016_RRM_END = dt(c + 60);
            m->maid = (l + c) % 40 + 1;
            measures.push_back(std::move(m));
        }
    }
    TLocationData().saveLocation(QString::number(kMid), locations);
    TRMMData::save_RMMData(measures);
    TworkerList workers;
    Tworker_timeList times;
    for (int w = 1; w <= 30; ++w) {
        auto x = std::make_unique<TworkerData>();
        x->mST_8001_MID = QString::number(kMid);
        x->mST_8008_WID = QString::number(w);
        workers.push_back(std::move(x));
        for (int t = 1; t <= 5; ++t) {
            auto y = std::make_unique<Tworker_timeData>();
            y->mST_5801_MID = QString::number(kMid);
            y->mST_5808_WID = QString::number(w);
            y->mST_5809_RID = QString::number(t);
            y->mST_5805_AID = QString::number((w * t) % 40 + 1);
            y->mST_5820_WORK_BEGIN = dt(t);
            y->mST_5821_WORK_END = dt(t + 20);
            times.push_back(std::move(y));
        }
    }
    TworkerData().saveworker(workers);
    Tworker_timeData::saveworker_time(times);
    for (int m = 1; m <= 40; ++m)
        exec(QStringLiteral("INSERT INTO ST_7000 (ST_7001_MID, ST_7002_MATRUN, ST_7004_IIDUSER, ST_7005_RUNMAT, "
                            "ST_7007_PRODUCTID, ST_7011_INGREDIENT, ST_7016_PRODNAME) VALUES (%1, %2, 1, %2, %3, 0, "
                            "'M%2')")
                 .arg(kMid)
                 .arg(m)
                 .arg(1000000 + m));
}

// Every row of the series' tables, one SELECT per table.
double reference()
{
    static const char* tables[][2] = {
        {"ST_0000", "ST_0001_MEASUREID"}, {"ST_1000", "ST_1001_MID"}, {"ST_2000", "ST_2001_MID"},
        {"ST_3000", "ST_3001_MID"},       {"ST_3100", "ST_3101_MID"}, {"ST_4000", "ST_4001_MID"},
        {"ST_5000", "ST_5001_MID"},       {"ST_5100", "ST_5101_MID"}, {"ST_5300", "ST_5301_MID"},
        {"ST_5400", "ST_5401__MID"},      {"ST_5800", "ST_5801_MID"}, {"ST_7000", "ST_7001_MID"},
        {"ST_8000", "ST_8001_MID"}};
    QElapsedTimer t;
    t.start();
    fb::Transaction tr(NDM->IBDb1, fb::Transaction::Mode::ReadOnly);
    tr.start();
    qint64 cells = 0;
    for (const auto& tab : tables) {
        fb::Statement st(tr);
        st.setSql(QStringLiteral("SELECT * FROM %1 WHERE %2 = ?").arg(QLatin1String(tab[0]), QLatin1String(tab[1])));
        st.setParam(0, kMid);
        st.execute();
        while (st.fetch())
            for (int c = 0; c < st.columnCount(); ++c)
                cells += st.value(c).isNull() ? 0 : 1;
    }
    tr.commit();
    if (cells == 0)
        std::cerr << "reference read nothing\n";
    return double(t.nsecsElapsed()) / 1e6;
}

double openSeries(TF_start& w)
{
    QElapsedTimer t;
    t.start();
    w.series.messserieNr = QString::number(kMid);
    if (!w.load_0000())
        std::cerr << "series not opened\n";
    w.load_measurement();
    return double(t.nsecsElapsed()) / 1e6;
}

} // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    kelpo::ScriptedMessenger quiet;
    QTemporaryDir dir;
    const QString path = dir.path() + QStringLiteral("/open.fdb");
    kelpo::KelpoAdmin::createMainDatabase(path, true);
    NDM = new TNDM;
    NDM->IBDb1.setParams({path, kelpo::adminUser(), kelpo::adminPassword(), QStringLiteral("UTF8"), 3});
    NDM->IBDb1.connect();
    storeSeries();

    TUebersetzer loader;
    liste_uebersetzungen_80000 = loader.ermittel_Liste(&NDM->IBTable_label, 1, 80000);
    liste_uebersetzungen_90000 = loader.ermittel_Liste(&NDM->IBTable_label, 1, 90000);
    sprache_geladen = sprache_aktuell = 1;
    TF_start window;
    F_start = &window;
    // The start window sets the language in the program; here after creation.
    sprache_geladen = sprache_aktuell = 1;
    window.setScreenWidth(1280);

    double ours = 1e18;
    double ref = 1e18;
    for (int i = 0; i < 5; ++i) {
        ours = std::min(ours, openSeries(window));
        ref = std::min(ref, reference());
    }
    if (!quiet.shown.isEmpty())
        std::cerr << "message: " << quiet.lastText().toStdString() << "\n";
    std::cout << "open: " << ours << " ms, reference: " << ref << " ms\n";
    std::cout << "open ratio: " << ours / ref << "\n";
    F_start = nullptr;
    return 0;
}
