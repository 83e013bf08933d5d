#pragma once
// Two sides of one figure measured the same way: in rounds that alternate
// which side goes first, in CPU time of the whole process (the embedded
// engine's threads included; on a shared machine wall time measures the
// neighbours' work), with databases in a RAM folder where there is one.
// Each figure prints its per-round ratios, then min, median and max, and
// last the line "<name> ratio: <median>" (and its target where one is set).
#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QString>

#include <algorithm>
#include <cstdio>
#include <ctime>
#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

namespace benchrounds {

inline double cpuSeconds()
{
    timespec ts{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &ts);
    return double(ts.tv_sec) + double(ts.tv_nsec) / 1e9;
}

// A template for QTemporaryDir in /dev/shm when it is writable.
inline QString ramFolderTemplate()
{
    const QString base = QFileInfo(QStringLiteral("/dev/shm")).isWritable() ? QStringLiteral("/dev/shm")
                                                                           : QDir::tempPath();
    return base + QStringLiteral("/kelpo-bench-XXXXXX");
}

// One side of a figure: `prepare` runs untimed before each measurement
// (fresh databases, attaching), `run` is timed and gives the rows it
// handled (kCountedByCheck when it has no count of its own, as a window),
// `check` runs untimed afterwards and gives the rows it finds.
constexpr long long kCountedByCheck = -1;

struct Side {
    std::function<void()> prepare;
    std::function<long long()> run;
    std::function<long long()> check;
};

inline void require(bool ok, const std::string& what)
{
    if (!ok)
        throw std::runtime_error(what);
}

// Runs this benchmark program again with `args` in a child that must kill
// itself (a write stopped halfway, as a crash stops it).
inline void runKilledChild(const QStringList& args, const std::string& figure)
{
    QProcess child;
    child.start(QCoreApplication::applicationFilePath(), args);
    require(child.waitForFinished(-1) && child.exitStatus() == QProcess::CrashExit,
            figure + ": the child was not killed: " + child.readAllStandardError().toStdString());
}

struct Figure {
    std::string name;
    std::vector<double> ratios;   // reference time / ours, or ours / reference (see `oursOverReference`)
    std::string target = {};      // printed after the ratio when set

    void print() const
    {
        std::vector<double> r = ratios;
        std::sort(r.begin(), r.end());
        const double median = r.size() % 2 ? r[r.size() / 2] : (r[r.size() / 2 - 1] + r[r.size() / 2]) / 2;
        std::printf("%s ratio over %zu rounds: min %.3f, median %.3f, max %.3f\n", name.c_str(), r.size(),
                    r.front(), median, r.back());
        std::printf("%s ratio: %.3f\n", name.c_str(), median);
        if (!target.empty())
            std::printf("%s target: %s\n", name.c_str(), target.c_str());
    }
};

// Runs `rounds` rounds of both sides, alternating which goes first, and
// gives the ratios time(numerator) / time(denominator). Every timed run must
// handle `rows` rows and its check must find them before a ratio counts.
inline Figure measure(const std::string& name, int rounds, long long rows, Side numerator, Side denominator,
                      const char* numeratorName, const char* denominatorName)
{
    Figure f{name, {}};
    for (int round = 0; round < rounds; ++round) {
        double took[2] = {0, 0};
        Side* sides[2] = {&numerator, &denominator};
        for (int k = 0; k < 2; ++k) {
            const int s = (round % 2 == 0) ? k : 1 - k;
            Side& side = *sides[s];
            if (side.prepare)
                side.prepare();
            const double t0 = cpuSeconds();
            const long long handled = side.run();
            took[s] = cpuSeconds() - t0;
            require(handled == rows || (handled == kCountedByCheck && side.check),
                    name + ": " + (s == 0 ? numeratorName : denominatorName) + " handled " +
                                         std::to_string(handled) + " rows, not " + std::to_string(rows));
            if (side.check) {
                const long long found = side.check();
                require(found == rows, name + ": " + (s == 0 ? numeratorName : denominatorName) + " left " +
                                           std::to_string(found) + " rows, not " + std::to_string(rows));
            }
        }
        f.ratios.push_back(took[0] / took[1]);
        std::printf("%s round %d: %s %.4f s CPU, %s %.4f s CPU, %zu rows each\n", name.c_str(), round + 1,
                    numeratorName, took[0], denominatorName, took[1], std::size_t(rows));
        std::fflush(stdout);
    }
    return f;
}

// The same with a side that is the best of several means of the same work
// (a reference at several block sizes, say): in each round every means
// runs; the means with the lowest median time over all rounds is that
// side, and its time in each round gives the round's ratio. (The fastest
// means per round would pick, among runs of equal means, whichever caught a
// faster phase of a shared machine, a luck the other side never gets.)
inline Figure measureBest(const std::string& name, int rounds, long long rows, std::vector<Side> bestOf,
                          const std::vector<std::string>& bestNames, Side other, const char* otherName,
                          bool bestIsNumerator)
{
    Figure f{name, {}};
    const auto runSide = [&](Side& side, const std::string& sideName) {
        if (side.prepare)
            side.prepare();
        const double t0 = cpuSeconds();
        const long long handled = side.run();
        const double took = cpuSeconds() - t0;
        require(handled == rows || (handled == kCountedByCheck && side.check),
                name + ": " + sideName + " handled " + std::to_string(handled) + " rows, not " +
                                     std::to_string(rows));
        if (side.check) {
            const long long found = side.check();
            require(found == rows, name + ": " + sideName + " left " + std::to_string(found) + " rows, not " +
                                       std::to_string(rows));
        }
        return took;
    };
    std::vector<std::vector<double>> times(bestOf.size());
    std::vector<double> ours;
    for (int round = 0; round < rounds; ++round) {
        std::string line;
        for (int k = 0; k < 2; ++k) {
            if ((k == 0) == (round % 2 == 0)) {
                for (std::size_t i = 0; i < bestOf.size(); ++i) {
                    const double t = runSide(bestOf[i], bestNames[i]);
                    times[i].push_back(t);
                    line += bestNames[i] + " " + std::to_string(t) + " s, ";
                }
            } else {
                ours.push_back(runSide(other, otherName));
            }
        }
        std::printf("%s round %d: %s%s %.4f s CPU, %lld rows each\n", name.c_str(), round + 1, line.c_str(),
                    otherName, ours.back(), rows);
        std::fflush(stdout);
    }
    const auto median = [](std::vector<double> v) {
        std::sort(v.begin(), v.end());
        return v.size() % 2 ? v[v.size() / 2] : (v[v.size() / 2 - 1] + v[v.size() / 2]) / 2;
    };
    std::size_t winner = 0;
    for (std::size_t i = 1; i < times.size(); ++i)
        if (median(times[i]) < median(times[winner]))
            winner = i;
    for (std::size_t r = 0; r < ours.size(); ++r)
        f.ratios.push_back(bestIsNumerator ? times[winner][r] / ours[r] : ours[r] / times[winner][r]);
    std::printf("%s: the fastest means is %s (median %.4f s CPU; %s median %.4f s CPU)\n", name.c_str(),
                bestNames[winner].c_str(), median(times[winner]), otherName, median(ours));
    return f;
}

} // namespace benchrounds
