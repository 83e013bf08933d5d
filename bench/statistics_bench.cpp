// The statistics of one window (all seven results) against a bare
// selection baseline on the same data: nth_element for the 5 % percentile,
// the median and the 95 % percentile, and one pass for the mean. 460,800
// lognormal values, as many as eight hours of readings at 16 per second.
// Prints the ratio (our time / the baseline's) last.
#include "timeseries/MeasureStatistics.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <iostream>
#include <map>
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

void BM_Baseline(benchmark::State& state)
{
    std::vector<double> v;
    for (auto _ : state) {
        state.PauseTiming();
        v = data();
        state.ResumeTiming();
        const std::size_t n = v.size();
        auto at = [&](double p) {
            auto nth = v.begin() + std::ptrdiff_t(p * double(n - 1));
            std::nth_element(v.begin(), nth, v.end());
            return *nth;
        };
        benchmark::DoNotOptimize(at(0.05));
        benchmark::DoNotOptimize(at(0.5));
        benchmark::DoNotOptimize(at(0.95));
        benchmark::DoNotOptimize(std::accumulate(v.begin(), v.end(), 0.0) / double(n));
    }
    state.SetItemsProcessed(state.iterations() * std::int64_t(kValues));
}

void BM_Statistics(benchmark::State& state)
{
    std::vector<double> v;
    for (auto _ : state) {
        state.PauseTiming();
        v = data();
        state.ResumeTiming();
        const kelpo::MeasureStatistics s = kelpo::computeStatistics(v);
        benchmark::DoNotOptimize(s);
    }
    state.SetItemsProcessed(state.iterations() * std::int64_t(kValues));
}

class RatioReporter : public benchmark::ConsoleReporter {
public:
    std::map<std::string, double> rate;
    void ReportRuns(const std::vector<Run>& runs) override
    {
        ConsoleReporter::ReportRuns(runs);
        for (const Run& r : runs) {
            if (r.run_type != Run::RT_Aggregate) {
                auto it = r.counters.find("items_per_second");
                if (it != r.counters.end())
                    rate[r.run_name.function_name] = std::max(rate[r.run_name.function_name], double(it->second));
            }
        }
    }
};

} // namespace

// Interleaved so that warm-up and cache effects fall on both sides alike.
BENCHMARK(BM_Baseline)->Iterations(20)->Repetitions(5)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Statistics)->Iterations(20)->Repetitions(5)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    std::cout << "statistics ratio: " << reporter.rate["BM_Baseline"] / reporter.rate["BM_Statistics"] << "\n";
    return 0;
}
