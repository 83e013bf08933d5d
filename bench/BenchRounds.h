#pragma once
// What every benchmark shares: the process's CPU time (the embedded engine's
// threads included), a folder in RAM for its databases when there is one,
// and the closing lines of a figure: min, median and max of its rounds, then
// "<name> ratio: <median>".
#include <QDir>
#include <QFileInfo>
#include <QString>
#include <algorithm>
#include <ctime>
#include <iostream>
#include <vector>

namespace bench {

inline double cpuSeconds()
{
    timespec ts{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &ts);
    return double(ts.tv_sec) + double(ts.tv_nsec) / 1e9;
}

// A pattern for QTemporaryDir: /dev/shm when it is writable, else the temporary folder.
inline QString ramFolderPattern(const QString& name)
{
    const QString base =
        QFileInfo(QStringLiteral("/dev/shm")).isWritable() ? QStringLiteral("/dev/shm") : QDir::tempPath();
    return base + QLatin1Char('/') + name + QStringLiteral("-XXXXXX");
}

struct Spread {
    double min = 0, median = 0, max = 0;
};

inline Spread spread(std::vector<double> v)
{
    if (v.empty())
        return {};
    std::sort(v.begin(), v.end());
    const size_t n = v.size();
    const double median = n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
    return {v.front(), median, v.back()};
}

// The two closing lines of a figure; `detail` goes on the first.
inline void printRatio(const char* name, const std::vector<double>& rounds, const std::string& detail = {})
{
    const Spread s = spread(rounds);
    std::cout << name << " ratio over " << rounds.size() << " rounds: min " << s.min << ", median " << s.median
              << ", max " << s.max << (detail.empty() ? "" : "; ") << detail << "\n"
              << name << " ratio: " << s.median << std::endl;
}

} // namespace bench
