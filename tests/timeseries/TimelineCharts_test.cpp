// What a concentration line draws: gaps, values the logarithmic axis cannot
// show, thinning of long lines, and times that wrap past midnight.
#include "timeseries/TimelineCharts.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

using Segments = std::vector<std::vector<std::pair<double, double>>>;

kelpo::TLineData line(const std::vector<double>& y)
{
    kelpo::TLineData l;
    for (std::size_t i = 0; i < y.size(); ++i) {
        l.x.push_back(double(i));
        l.y.push_back(y[i]);
    }
    return l;
}

TEST(TimelineCharts, GapsAndValuesBelowTheLogAxisSplitALine)
{
    const double none = std::nan("");
    const kelpo::TLineData l = line({1, 2, none, 3, 0, -1, 4, 5});
    const Segments expected{{{0, 1}, {1, 2}}, {{3, 3}}, {{6, 4}, {7, 5}}};
    EXPECT_EQ(kelpo::drawnSegments(l, 0, 7, 500), expected);
    // Out of view: only the readings beside the view are kept.
    EXPECT_EQ(kelpo::drawnSegments(l, 6.5, 6.6, 500), (Segments{{{6, 4}, {7, 5}}}));
    // The zero and the negative value count in the statistics all the same.
    EXPECT_EQ(kelpo::valuesBetween(l, 3, 5), (std::vector<double>{3, 0, -1}));
}

TEST(TimelineCharts, ALongLineKeepsTheLowestAndHighestPointPerPixelColumn)
{
    std::vector<double> y(200001);
    for (std::size_t i = 0; i < y.size(); ++i)
        y[i] = 10 + double(i % 1000) + (i == 123457 ? 1e6 : 0);
    y[150000] = std::nan("");
    const kelpo::TLineData l = line(y);
    const Segments drawn = kelpo::drawnSegments(l, 0, 200000, 100);
    ASSERT_EQ(drawn.size(), 2u);
    std::size_t points = 0;
    double highest = 0;
    for (const auto& seg : drawn)
        for (const auto& [x, v] : seg) {
            ++points;
            highest = std::max(highest, v);
        }
    EXPECT_LE(points, 2u * 102);
    EXPECT_EQ(highest, 10 + 457 + 1e6) << "a single peak survives the thinning";
    // Up to the limit every reading is drawn.
    EXPECT_EQ(kelpo::drawnSegments(l, 0, 200000, 100, 300000).front().size(), 150000u);
}

TEST(TimelineCharts, TimesThatGoBackContinueOnTheNextDay)
{
    const auto ms = [](int h, int m, int s, int z = 0) {
        return QDateTime(QDate(1900, 1, 1), QTime(h, m, s, z), Qt::UTC).toMSecsSinceEpoch();
    };
    const auto l = kelpo::makeLine("x", {{ms(23, 59, 0, 900), 1, true}, {ms(0, 0, 30), 0, false}, {ms(0, 1, 0), 2, true}});
    const double base = kelpo::chartSeconds(QDateTime(QDate(1900, 1, 1), QTime(23, 59, 0), Qt::UTC));
    EXPECT_EQ(l->x, (std::vector<double>{base, base + 90, base + 120}));
    EXPECT_TRUE(std::isnan(l->y[1]));
    EXPECT_EQ(l->storedMs[2], ms(0, 1, 0));
}

} // namespace
