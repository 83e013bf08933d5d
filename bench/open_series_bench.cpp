// Opening a series in the entry window (TF_start::load_0000 and
// load_measurement: the header and everything below it, the activity-tree
// links included) against the same rows read with one SELECT per table
// through our layer, every value of every row taken, both in this run. The series at size 1x:
// 50 locations with 4 measures each, 200 samples with 5 points each,
// 40 activities, 30 workers with 5 periods each, 40 materials; 4x and 8x
// have that many times of each. Process CPU time, sides alternated within
// each round, the database in /dev/shm where there is one; the rows the
// reference reads are counted against the rows stored, and the open must
// give every link its node, before a ratio is printed.
// Figures (last lines, each after its min/median/max line):
//   "open ratio": a warm open (the same series opened just before, so that
//                 closing a series of another size is not part of it) / the
//                 warm reference read, the largest of the per-size medians;
//   "open first ratio": the first open of a fresh window on a fresh
//                 attachment / the reference's first read on a fresh one.
#include "bench/OpenSeries.h"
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

#include "core/TreeModel.h"
#include "controls/TreeView.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>

#include <algorithm>
#include <ctime>
#include <iostream>
#include <map>
#include <stdexcept>
#include <vector>

namespace {

using openseries::exec;
using openseries::storeSeries;

constexpr int kBaseMid = 2501000;
const int kSizes[] = {1, 4, 8};

double cpuMs()
{
    timespec ts{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &ts);
    return double(ts.tv_sec) * 1e3 + double(ts.tv_nsec) / 1e6;
}

const char* kTables[][2] = {
    {"ST_0000", "ST_0001_MEASUREID"}, {"ST_1000", "ST_1001_MID"}, {"ST_2000", "ST_2001_MID"},
    {"ST_3000", "ST_3001_MID"},       {"ST_3100", "ST_3101_MID"}, {"ST_4000", "ST_4001_MID"},
    {"ST_5000", "ST_5001_MID"},       {"ST_5100", "ST_5101_MID"}, {"ST_5300", "ST_5301_MID"},
    {"ST_5400", "ST_5401__MID"},      {"ST_5800", "ST_5801_MID"}, {"ST_7000", "ST_7001_MID"},
    {"ST_8000", "ST_8001_MID"}};

// Every row of the series' tables, one SELECT per table, each value taken;
// returns the rows read.
qint64 reference(fb::Attachment& db, int mid)
{
    fb::Transaction tr(db, fb::Transaction::Mode::ReadOnly);
    tr.start();
    qint64 rows = 0, cells = 0;
    for (const auto& tab : kTables) {
        fb::Statement st(tr);
        st.setSql(QStringLiteral("SELECT * FROM %1 WHERE %2 = ?").arg(QLatin1String(tab[0]), QLatin1String(tab[1])));
        st.setParam(0, mid);
        st.execute();
        while (st.fetch()) {
            ++rows;
            for (int c = 0; c < st.columnCount(); ++c)
                cells += st.value(c).isNull() ? 0 : 1;
        }
    }
    tr.commit();
    return cells > 0 ? rows : 0;
}

// The rows stored for the series, counted by the server.
qint64 storedRows(int mid)
{
    fb::Transaction tr(NDM->IBDb1, fb::Transaction::Mode::ReadOnly);
    tr.start();
    qint64 rows = 0;
    for (const auto& tab : kTables) {
        fb::Statement st(tr);
        st.setSql(QStringLiteral("SELECT COUNT(*) FROM %1 WHERE %2 = ?").arg(QLatin1String(tab[0]), QLatin1String(tab[1])));
        st.setParam(0, mid);
        st.execute();
        st.fetch();
        rows += st.value(0).toLongLong();
    }
    tr.commit();
    return rows;
}

// Opens the series; returns the link nodes of the activity tree (its nodes
// below the activities).
int openSeries(TF_start& w, int mid)
{
    w.series.messserieNr = QString::number(mid);
    if (!w.load_0000())
        throw std::runtime_error("series not opened");
    w.load_measurement();
    int links = 0;
    const kelpo::TreeModel& tree = *w.Tree2->model();
    for (int i = 0; i < tree.count(); ++i)
        links += tree.node(i)->level() == 2;
    return links;
}

struct Stats {
    double min, median, max;
};

Stats stats(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    const double med = v.size() % 2 ? v[v.size() / 2] : (v[v.size() / 2 - 1] + v[v.size() / 2]) / 2;
    return {v.front(), med, v.back()};
}

void expect(qint64 got, qint64 want, const char* what)
{
    if (got != want)
        throw std::runtime_error(std::string(what) + ": " + std::to_string(got) + " instead of " +
                                 std::to_string(want));
}

} // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    kelpo::ScriptedMessenger quiet;
    QTemporaryDir dir(QFileInfo(QStringLiteral("/dev/shm")).isWritable()
                          ? QStringLiteral("/dev/shm/kelpo-open-bench-XXXXXX")
                          : QDir::tempPath() + QStringLiteral("/kelpo-open-bench-XXXXXX"));
    const QString path = dir.path() + QStringLiteral("/open.fdb");
    kelpo::KelpoAdmin::createMainDatabase(path, true);
    const fb::ConnectParams login{path, kelpo::adminUser(), kelpo::adminPassword(), QStringLiteral("UTF8"), 3};
    NDM = new TNDM;
    NDM->IBDb1.setParams(login);
    NDM->IBDb1.connect();
    exec(QStringLiteral("INSERT INTO BAS_1100 (BAS_1102_PID, BAS_1103_IID, BAS_1104_PREMISE, BAS_1142_ID_SECRET) "
                        "VALUES (500, 1, 'Works', 0)"));
    std::map<int, int> links;
    std::map<int, qint64> rows;
    for (int k : kSizes) {
        links[k] = storeSeries(kBaseMid + k, k);
        rows[k] = storedRows(kBaseMid + k);
    }

    TUebersetzer loader;
    liste_uebersetzungen_80000 = loader.ermittel_Liste(&NDM->IBTable_label, 1, 80000);
    liste_uebersetzungen_90000 = loader.ermittel_Liste(&NDM->IBTable_label, 1, 90000);
    sprache_geladen = sprache_aktuell = 1;

    // First opens: a fresh attachment and a fresh window each round, against
    // the reference's first read on a fresh attachment of its own.
    std::vector<double> firstRatios;
    for (int round = 0; round < 3; ++round) {
        double ours = 0, ref = 0;
        for (int side = 0; side < 2; ++side) {
            if ((side == 0) == (round % 2 == 0)) {
                NDM->disconnect();
                NDM->connect();
                TF_start window;
                F_start = &window;
                sprache_geladen = sprache_aktuell = 1;
                window.setScreenWidth(1280);
                const double t = cpuMs();
                const int got = openSeries(window, kBaseMid + 1);
                ours = cpuMs() - t;
                F_start = nullptr;
                expect(got, links[1], "links of the first open");
            } else {
                fb::Attachment fresh;
                fresh.attach(login);
                const double t = cpuMs();
                const qint64 got = reference(fresh, kBaseMid + 1);
                ref = cpuMs() - t;
                expect(got, rows[1], "rows of the first reference read");
            }
        }
        std::cout << "first open round " << round + 1 << ": ours " << ours << " ms, reference " << ref << " ms\n";
        firstRatios.push_back(ours / ref);
    }

    // Warm opens of every size in one window.
    TF_start window;
    F_start = &window;
    sprache_geladen = sprache_aktuell = 1;
    window.setScreenWidth(1280);
    openSeries(window, kBaseMid + 1);
    reference(NDM->IBDb1, kBaseMid + 1);
    std::map<int, std::vector<double>> ratios;
    for (int round = 0; round < 5; ++round) {
        for (int k : kSizes) {
            double ours = 0, ref = 0;
            for (int side = 0; side < 2; ++side) {
                if ((side == 0) == (round % 2 == 0)) {
                    // Warm: the same series was the one open before.
                    openSeries(window, kBaseMid + k);
                    const double t = cpuMs();
                    const int got = openSeries(window, kBaseMid + k);
                    ours = cpuMs() - t;
                    expect(got, links[k], "links of an open");
                } else {
                    const double t = cpuMs();
                    const qint64 got = reference(NDM->IBDb1, kBaseMid + k);
                    ref = cpuMs() - t;
                    expect(got, rows[k], "rows of a reference read");
                }
            }
            ratios[k].push_back(ours / ref);
            std::cout << "round " << round + 1 << ", size " << k << "x (" << rows[k] << " rows, " << links[k]
                      << " links): ours " << ours << " ms, reference " << ref << " ms\n";
        }
    }
    F_start = nullptr;
    if (!quiet.shown.isEmpty())
        std::cerr << "message: " << quiet.lastText().toStdString() << "\n";

    int worst = kSizes[0];
    for (int k : kSizes) {
        const Stats s = stats(ratios[k]);
        std::cout << "open ratio at " << k << "x min/median/max: " << s.min << " / " << s.median << " / " << s.max
                  << "\n";
        if (s.median > stats(ratios[worst]).median)
            worst = k;
    }
    const Stats open = stats(ratios[worst]);
    const Stats first = stats(firstRatios);
    std::cout << "open ratio (largest, at " << worst << "x) min/median/max: " << open.min << " / " << open.median
              << " / " << open.max << "\n";
    std::cout << "open ratio: " << open.median << "\n";
    std::cout << "open first ratio min/median/max: " << first.min << " / " << first.median << " / " << first.max
              << "\n";
    std::cout << "open first ratio: " << first.median << "\n";
    return 0;
}
