// Opening a series in the entry window (TF_start::load_0000 and
// load_measurement: the header and everything below it, the activity-tree
// links included) against the same rows read with one SELECT per table
// through our layer, every value of every row taken, both in this run: the
// series tables an open reads (the series' files too; the pages the window
// does not show read their lists and show them when shown, so the measures'
// local controls are not read) and the premise's master row, in one
// read-only transaction whose statements stay prepared as the window's do.
// The series at size 1x: 50 locations with 4 measures each, 200 samples
// with 5 points each, 40 activities, 30 workers with 5 periods each,
// 40 materials; 4x and 8x have that many times of each. Process CPU time, sides alternated within
// each round, the database in /dev/shm where there is one. Before a round
// counts, the rows the reference read and the rows the window holds in its
// lists and activity-tree links are compared table by table with the rows
// stored.
// Figures (last lines, each after its min/median/max line and a line
// saying what its reference does):
//   "open ratio": a warm open (the same series opened just before, so that
//                 closing a series of another size is not part of it) / the
//                 warm reference read, the largest of the per-size medians;
//   "open first ratio": the first open of a fresh window on a fresh
//                 attachment / the reference's first read on a fresh one,
//                 its statements prepared there; each side the only
//                 attachment, so that neither finds the pages or metadata
//                 the other read in the engine's cache.
#include "bench/OpenSeries.h"
#include "core/ActivityData.h"
#include "core/ActivityRelations.h"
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
#include <memory>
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

// What an open reads: every series table it reads (the files included,
// empty here) by the series, and the premise's master row by its id.
struct Read {
    const char* table;
    const char* key;
    bool bySeries;
};
const Read kReads[] = {{"ST_0000", "ST_0001_MEASUREID", true}, {"ST_1000", "ST_1001_MID", true},
                       {"BAS_1100", "BAS_1102_PID", false},     {"ST_2000", "ST_2001_MID", true},
                       {"ST_2500", "ST_2501_MID", true},        {"ST_3000", "ST_3001_MID", true},
                       {"ST_3100", "ST_3101_MID", true},        {"ST_4000", "ST_4001_MID", true},
                       {"ST_5000", "ST_5001_MID", true},        {"ST_5100", "ST_5101_MID", true},
                       {"ST_5300", "ST_5301_MID", true},        {"ST_5400", "ST_5401__MID", true},
                       {"ST_5800", "ST_5801_MID", true},        {"ST_7000", "ST_7001_MID", true},
                       {"ST_8000", "ST_8001_MID", true}};
constexpr int kPremise = 500;

using TableRows = std::map<std::string, qint64>;

qint64 total(const TableRows& rows)
{
    qint64 n = 0;
    for (const auto& [table, count] : rows)
        n += count;
    return n;
}

// The reference: every row of those tables, one SELECT per table in one
// read-only transaction, each value taken. Its statements stay prepared
// from one read to the next, as the window's reads do; the first read on an
// attachment prepares them, as the window's first open does.
class Reference {
public:
    explicit Reference(fb::Attachment& db) : tr_(db, fb::Transaction::Mode::ReadOnly)
    {
        for (const Read& r : kReads) {
            auto st = std::make_unique<fb::Statement>(tr_);
            st->setSql(QStringLiteral("SELECT * FROM %1 WHERE %2 = ?").arg(QLatin1String(r.table), QLatin1String(r.key)));
            statements_.push_back(std::move(st));
        }
    }

    // The rows read from each table.
    TableRows read(int mid)
    {
        TableRows rows;
        qint64 cells = 0;
        tr_.start();
        for (std::size_t i = 0; i < statements_.size(); ++i) {
            fb::Statement& st = *statements_[i];
            st.setParam(0, kReads[i].bySeries ? mid : kPremise);
            st.execute();
            qint64& n = rows[kReads[i].table];
            while (st.fetch()) {
                ++n;
                for (int c = 0; c < st.columnCount(); ++c)
                    cells += st.value(c).isNull() ? 0 : 1;
            }
        }
        tr_.commit();
        if (cells == 0)
            rows.clear();
        return rows;
    }

private:
    fb::Transaction tr_;
    std::vector<std::unique_ptr<fb::Statement>> statements_;
};

// The rows stored for the series, counted by the server table by table.
TableRows storedRows(int mid)
{
    fb::Transaction tr(NDM->IBDb1, fb::Transaction::Mode::ReadOnly);
    tr.start();
    TableRows rows;
    for (const Read& r : kReads) {
        fb::Statement st(tr);
        st.setSql(QStringLiteral("SELECT COUNT(*) FROM %1 WHERE %2 = ?").arg(QLatin1String(r.table), QLatin1String(r.key)));
        st.setParam(0, r.bySeries ? mid : kPremise);
        st.execute();
        st.fetch();
        rows[r.table] = st.value(0).toLongLong();
    }
    tr.commit();
    return rows;
}

void expectRows(const TableRows& got, const TableRows& want, const std::string& what)
{
    for (const auto& [table, rows] : want) {
        const auto at = got.find(table);
        const qint64 n = at == got.end() ? -1 : at->second;
        if (n != rows)
            throw std::runtime_error(what + ": " + table + " " + std::to_string(n) + " rows instead of " +
                                     std::to_string(rows));
    }
}

// What the window holds of the series after an open, table by table: the
// rows of its lists and the links of its activity tree of each kind.
TableRows shownRows(const TF_start& w)
{
    const TSeriesState& s = w.series;
    TableRows rows;
    rows["ST_0000"] = qint64(s.liste_measurement.size());
    rows["ST_1000"] = qint64(s.liste_Premise.size());
    rows["BAS_1100"] = qint64(s.liste_Premise_BAS.size());
    rows["ST_2000"] = qint64(s.liste_locations.size());
    rows["ST_3000"] = qint64(s.liste_Samples.size());
    rows["ST_5000"] = qint64(s.liste_activity.size());
    qint64 sources = 0;
    for (const auto& a : s.liste_activity)
        sources += qint64(a->mSecondsource.size());
    rows["ST_5100"] = sources;
    qint64 used = 0;
    for (const auto& g : s.liste_usedmaterialgroup)
        used += qint64(g->size());
    rows["ST_5300"] = used;
    rows["ST_7000"] = qint64(s.liste_Materials.size());
    rows["ST_8000"] = qint64(s.liste_workers.size());
    qint64 points = 0, measures = 0, periods = 0;
    for (const auto& a : ActivityRelation_Liste) {
        points += qint64(a->mSamplePoints.size());
        measures += qint64(a->mRMMObject.size());
        periods += qint64(a->mWorker.size());
    }
    // Every point, measure and period of these series names an activity.
    rows["ST_3100"] = points;
    rows["ST_5400"] = measures;
    rows["ST_5800"] = periods;
    return rows;
}

// The stored rows of the tables the window shows as lists or links.
TableRows shownOf(const TableRows& stored)
{
    TableRows want = stored;
    for (const char* notListed : {"ST_2500", "ST_4000"})
        want.erase(notListed);
    return want;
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
    std::map<int, TableRows> stored;
    std::map<int, qint64> rows;
    for (int k : kSizes) {
        links[k] = storeSeries(kBaseMid + k, k);
        stored[k] = storedRows(kBaseMid + k);
        rows[k] = total(stored[k]);
    }

    TUebersetzer loader;
    liste_uebersetzungen_80000 = loader.ermittel_Liste(&NDM->IBTable_label, 1, 80000);
    liste_uebersetzungen_90000 = loader.ermittel_Liste(&NDM->IBTable_label, 1, 90000);
    sprache_geladen = sprache_aktuell = 1;

    // First opens: a fresh attachment and a fresh window each round, against
    // the reference's first read on a fresh attachment of its own; each side
    // is the only attachment, so each opens the database anew.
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
                expectRows(shownRows(window), shownOf(stored[1]), "the first open");
            } else {
                // The database opened anew by this attachment, as the window's
                // reconnect opens it: no page or metadata the other side read
                // is in the engine's cache for it.
                NDM->disconnect();
                {
                    fb::Attachment fresh;
                    fresh.attach(login);
                    const double t = cpuMs();
                    Reference reference(fresh);
                    const TableRows got = reference.read(kBaseMid + 1);
                    ref = cpuMs() - t;
                    expectRows(got, stored[1], "the first reference read");
                }
                NDM->connect();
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
    Reference reference(NDM->IBDb1);
    reference.read(kBaseMid + 1);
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
                    expectRows(shownRows(window), shownOf(stored[k]), "an open");
                } else {
                    const double t = cpuMs();
                    const TableRows got = reference.read(kBaseMid + k);
                    ref = cpuMs() - t;
                    expectRows(got, stored[k], "a reference read");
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
    std::cout << "open reference: every row of the series' tables an open reads and the premise's master row, "
                 "one SELECT per table in one read-only transaction, every value taken, the statements prepared "
                 "before\n";
    std::cout << "open ratio (largest, at " << worst << "x) min/median/max: " << open.min << " / " << open.median
              << " / " << open.max << "\n";
    std::cout << "open ratio: " << open.median << "\n";
    std::cout << "open target: at most 1.5\n";
    std::cout << "open first reference: the same read on a fresh attachment, its statements prepared in it, the "
                 "database opened anew for each side\n";
    std::cout << "open first ratio min/median/max: " << first.min << " / " << first.median << " / " << first.max
              << "\n";
    std::cout << "open first ratio: " << first.median << "\n";
    std::cout << "open first target: at most 2.5\n";
    return 0;
}
