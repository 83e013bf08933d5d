// The statistics of one window (all seven results) against a bare
// selection baseline on the same data: nth_element for the 5 % percentile,
// the median and the 95 % percentile, and one pass for the mean. 460,800
// lognormal values, as many as eight hours of readings at 16 per second.
// Prints the ratio (our time / the baseline's) last, over rounds that
// alternate the sides (bench/AlternatingRounds.h).
#include "timeseries/MeasureStatistics.h"

#include "bench/AlternatingRounds.h"

#include <algorithm>
#include <iostream>
#include <numeric>
#include <random>
#include <vector>

namespace {

constexpr std::size_t kValues = 460800;

const std::vector<double>& data()
{
    static const std::vector<double> values = [] {
        std::mt19937_64 gen(42);
        std::lognormal_distribution<double> dist(8.0, 1.0);
        std::vector<double> v(kValues);
        for (double& x : v)
            x = dist(gen);
        return v;
    }();
    return values;
}

// The baseline: the three quantiles by selection and one pass for the mean.
long long baseline(std::vector<double>& v)
{
    const std::size_t n = v.size();
    auto at = [&](double p) {
        auto nth = v.begin() + std::ptrdiff_t(p * double(n - 1));
        std::nth_element(v.begin(), nth, v.end());
        return *nth;
    };
    volatile double sink = at(0.05) + at(0.5) + at(0.95) + std::accumulate(v.begin(), v.end(), 0.0) / double(n);
    (void)sink;
    return (long long)n;
}

long long ours(std::vector<double>& v)
{
    const kelpo::MeasureStatistics s = kelpo::computeStatistics(v);
    volatile double sink = s.mean + s.median;
    (void)sink;
    return (long long)s.count;
}

} // namespace

int main()
{
    // Each timed run handles the values 20 times over, every time from a
    // fresh copy made outside the timing.
    constexpr int kRepeat = 20;
    std::vector<std::vector<double>> copies;
    const auto fresh = [&] { copies.assign(kRepeat, data()); };
    const auto over = [&](long long (*f)(std::vector<double>&)) {
        long long n = 0;
        for (auto& v : copies)
            n += f(v);
        return n / kRepeat;
    };
    const benchrounds::Side base{fresh, [&] { return over(baseline); }, {}};
    const benchrounds::Side stats{fresh, [&] { return over(ours); }, {}};
    benchrounds::measure("statistics", 5, (long long)kValues, stats, base, "statistics", "baseline").print();
    return 0;
}
