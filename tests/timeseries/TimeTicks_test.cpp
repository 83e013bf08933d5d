// Ticks of the timeline's time axes on tidy steps.
#include "timeseries/TimeTicks.h"

#include "timeseries/TimelineCharts.h"

#include <QDateTime>
#include <gtest/gtest.h>

#include <cmath>
#include <tuple>

namespace {

double at(int day, int h, int m, int s = 0)
{
    return kelpo::chartSeconds(QDateTime(QDate(2024, 3, day), QTime(h, m, s), Qt::UTC));
}

TEST(TimeTicks, TidyStepsForTheRangeAndTheWidth)
{
    struct Case {
        const char* name;
        double min, max;
        int width;
        double step;
        const char* first;
        const char* last;
        std::size_t count;
    };
    const Case cases[] = {
        // A working day on a wide chart: hours, on the full hour.
        {"a shift", at(1, 7, 39), at(1, 15, 21), 900, 3600, "08.00.00", "15.00.00", 8},
        // The same on a narrow one: two hours, on even hours.
        {"a shift, narrow", at(1, 7, 39), at(1, 15, 21), 400, 2 * 3600, "08.00.00", "14.00.00", 4},
        {"twenty minutes", at(1, 10, 3, 20), at(1, 10, 23, 50), 900, 5 * 60, "10.05.00", "10.20.00", 4},
        {"a minute", at(1, 10, 0, 7), at(1, 10, 1, 7), 900, 10, "10.00.10", "10.01.00", 6},
        // Across midnight the labels name the day.
        {"a night shift", at(1, 20, 10), at(2, 6, 5), 900, 3600, "01.03. 21.00", "02.03. 06.00", 10},
        {"a week", at(1, 0, 0), at(8, 0, 0), 900, 86400, "01.03.2024", "08.03.2024", 8},
        {"two months", at(1, 0, 0), at(30, 0, 0) + 31 * 86400.0, 900, 7 * 86400, "07.03.2024", "25.04.2024", 8},
        {"a tick on either edge", at(1, 8, 0), at(1, 9, 0), 900, 10 * 60, "08.00.00", "09.00.00", 7},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const kelpo::TimeTicks t = kelpo::timeTicks(c.min, c.max, c.width);
        EXPECT_EQ(t.step, c.step);
        ASSERT_EQ(t.positions.size(), c.count);
        EXPECT_EQ(kelpo::tickLabel(t.positions.front(), t.format).toStdString(), c.first);
        EXPECT_EQ(kelpo::tickLabel(t.positions.back(), t.format).toStdString(), c.last);
        for (double p : t.positions) {
            EXPECT_GE(p, c.min);
            EXPECT_LE(p, c.max);
            EXPECT_EQ(std::fmod(p, c.step), 0.0);
        }
        // Never closer than the room of a label.
        EXPECT_GE(c.step / (c.max - c.min) * c.width, 90.0);
    }
    // Nothing to tick.
    for (const auto& [lo, hi, w] : {std::tuple{5.0, 5.0, 900}, std::tuple{6.0, 5.0, 900}, std::tuple{0.0, 60.0, 0}})
        EXPECT_TRUE(kelpo::timeTicks(lo, hi, w).positions.empty());
    // Years still give a step.
    EXPECT_GT(kelpo::timeTicks(0, 40 * 365 * 86400.0, 900).positions.size(), 2u);
}

} // namespace
