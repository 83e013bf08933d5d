// What a concentration line draws: gaps, values the logarithmic axis cannot
// show, thinning of long lines, and times that wrap past midnight.
#include "timeseries/TimelineCharts.h"

#include <QApplication>
#include <QCategoryAxis>
#include <QTest>
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>

namespace {

using Segments = std::vector<std::vector<std::pair<double, double>>>;

// Reading i at i seconds (times `step`) after the epoch.
kelpo::TLineData line(const std::vector<double>& y, qint64 step = 1)
{
    kelpo::TLineData l;
    for (std::size_t i = 0; i < y.size(); ++i)
        l.append(qint64(i) * step * 1000, y[i]);
    return l;
}

std::vector<double> xs(const kelpo::TLineData& l)
{
    std::vector<double> out;
    for (std::size_t i = 0; i < l.size(); ++i)
        out.push_back(l.x(i));
    return out;
}

TEST(TimelineCharts, GapsAndValuesBelowTheLogAxisSplitALine)
{
    const double none = std::nan("");
    const kelpo::TLineData l = line({1, 2, none, 3, 0, -1, 4, 5});
    const Segments expected{{{0, 1}, {1, 2}}, {{3, 3}}, {{6, 4}, {7, 5}}};
    EXPECT_EQ(kelpo::drawnSegments(l, 0, 7), expected);
    // Out of view: only the readings beside the view are kept.
    EXPECT_EQ(kelpo::drawnSegments(l, 6.5, 6.6), (Segments{{{6, 4}, {7, 5}}}));
    // The zero and the negative value count in the statistics all the same.
    EXPECT_EQ(kelpo::valuesBetween(l, 3, 5), (std::vector<double>{3, 0, -1}));
}

TEST(TimelineCharts, ADenseLineDrawsOneSpanPerPixelColumn)
{
    std::vector<double> y(200001);
    for (std::size_t i = 0; i < y.size(); ++i)
        y[i] = 10 + double(i % 1000) + (i == 123457 ? 1e6 : 0);
    y[150100] = std::nan("");
    const kelpo::TLineData l = line(y);
    EXPECT_TRUE(kelpo::denseInView(l, 0, 200000, 100));
    EXPECT_FALSE(kelpo::denseInView(l, 1000, 1150, 100)) << "zoomed in, every reading is drawn";
    const auto spans = kelpo::columnSpans(l, 0, 200000, 100);
    // One span per column, and a second one in the column of the gap.
    ASSERT_EQ(spans.size(), 102u);
    double highest = 0;
    int unjoined = 0;
    for (std::size_t k = 0; k < spans.size(); ++k) {
        highest = std::max(highest, spans[k].hi);
        EXPECT_LE(spans[k].lo, spans[k].hi);
        unjoined += spans[k].joined ? 0 : 1;
        if (k > 0) {
            EXPECT_LE(spans[k - 1].column, spans[k].column);
        }
    }
    EXPECT_EQ(highest, 10 + 457 + 1e6) << "a single peak survives";
    EXPECT_EQ(unjoined, 2) << "the line starts, and starts again after the gap";
    EXPECT_EQ(spans.front().column, 0);
    EXPECT_EQ(spans.back().column, 100) << "the last reading lies on the right edge";

    // Columns without readings between two readings: the second joins the first.
    const kelpo::TLineData sparse = line({5, 6, 7});
    const auto two = kelpo::columnSpans(sparse, 0, 2, 10);
    ASSERT_EQ(two.size(), 3u);
    EXPECT_EQ(two[1].column, 5);
    EXPECT_TRUE(two[1].joined);
    EXPECT_EQ(two[1].first, 6);
}

TEST(TimelineCharts, TimesThatGoBackContinueOnTheNextDay)
{
    const auto ms = [](int h, int m, int s, int z = 0) {
        return QDateTime(QDate(1900, 1, 1), QTime(h, m, s, z), Qt::UTC).toMSecsSinceEpoch();
    };
    // A window of several days wrapping past midnight: each day's readings
    // after midnight come after the evening's ones.
    const std::vector<TReadingPoint> read{{ms(23, 59, 0, 900), 1, true, 2},
                                          {ms(0, 0, 30), 0, false, -1},
                                          {ms(0, 1, 0), 2, true, 0},
                                          {ms(0, 1, 0, 5), 3, true, 1},
                                          {ms(23, 58, 0), 4, true, 0},
                                          {ms(0, 0, 0, 999), 5, true, 4194301}};
    const auto l = kelpo::makeLine("x", read, {"10 nm", "20 nm", "30 nm"});
    const double base = kelpo::chartSeconds(QDateTime(QDate(1900, 1, 1), QTime(23, 59, 0), Qt::UTC));
    EXPECT_EQ(xs(*l), (std::vector<double>{base, base + 90, base + 120, base + 120, base + 86340, base + 86460}));
    EXPECT_TRUE(std::isnan(l->y[1]));
    EXPECT_EQ(l->y[5], 5);
    // The stored times, to the millisecond, and the channels come back as read.
    for (std::size_t i = 0; i < read.size(); ++i) {
        EXPECT_EQ(l->storedMs(i), read[i].timeMs) << i;
        EXPECT_EQ(l->channel(i), read[i].channel) << i;
    }
    EXPECT_EQ(l->lowerBound(base + 120), 2u);
    EXPECT_EQ(l->upperBound(base + 120), 4u);
    EXPECT_EQ(l->upperBound(base + 119.5), 2u);
    EXPECT_EQ(kelpo::valuesBetween(*l, base + 100, base + 86400), (std::vector<double>{2, 3, 4}));

    // Readings stored without date (01.01.1900) and dated ones in one line.
    const qint64 dated = QDateTime(QDate(2024, 3, 1), QTime(9, 0), Qt::UTC).toMSecsSinceEpoch();
    const auto mixed = kelpo::makeLine("x", std::vector<TReadingPoint>{{ms(8, 0, 0), 1, true}, {dated, 2, true},
                                                                       {dated + 1500, 3, true}});
    EXPECT_EQ(xs(*mixed), (std::vector<double>{base - 57540, double(dated / 1000), double(dated / 1000) + 1}));
    EXPECT_EQ(mixed->storedMs(2), dated + 1500);
    EXPECT_EQ(mixed->lowerBound(double(dated / 1000)), 1u);
}

// A line keeps each distinct milliseconds-and-channel pair once while it has
// at most 65,536 of them, and each reading's own from then on: the stored
// times and channels come back as read either way, also for readings
// appended after the line gave back its unused room.
TEST(TimelineCharts, StoredTimesAndChannelsComeBackAsRead)
{
    const qint64 t0 = QDateTime(QDate(2024, 3, 1), QTime(6, 0), Qt::UTC).toMSecsSinceEpoch();
    struct Case {
        const char* name;
        std::function<TReadingPoint(qint64)> reading;
    };
    const Case cases[] = {
        {"16 channels at 1 Hz", [&](qint64 i) { return TReadingPoint{t0 + i / 16 * 1000, double(i), true, qint32(i % 16)}; }},
        {"channels out of order, 10 Hz",
         [&](qint64 i) { return TReadingPoint{t0 + i / 7 * 100, double(i), true, qint32((i * 5) % 7) - 1}; }},
        {"a new pair every reading", [&](qint64 i) { return TReadingPoint{t0 + i * 1001, double(i), true, qint32(i)}; }},
    };
    constexpr qint64 kHalf = 40000;
    for (const Case& c : cases) {
        kelpo::TLineData l;
        for (qint64 i = 0; i < 2 * kHalf; ++i) {
            if (i == kHalf)
                l.releaseUnused();
            const TReadingPoint r = c.reading(i);
            l.append(r.timeMs, r.value, r.channel);
        }
        ASSERT_EQ(l.size(), std::size_t(2 * kHalf)) << c.name;
        for (qint64 i = 0; i < 2 * kHalf; ++i) {
            const TReadingPoint r = c.reading(i);
            ASSERT_EQ(l.storedMs(std::size_t(i)), r.timeMs) << c.name << " " << i;
            ASSERT_EQ(l.channel(std::size_t(i)), r.channel) << c.name << " " << i;
        }
    }
}

// The Gantt chart's axis-scroll tool: dragging the time axis moves the
// shown range, the labels stay on tidy ticks.
TEST(TimelineCharts, DraggingTheGanttTimeAxisScrollsIt)
{
    kelpo::TGanttChart chart;
    chart.resize(1000, 500);
    chart.show();
    QApplication::processEvents();
    const double lo = kelpo::chartSeconds(QDateTime(QDate(2024, 3, 1), QTime(7, 39), Qt::UTC));
    const double hi = kelpo::chartSeconds(QDateTime(QDate(2024, 3, 1), QTime(15, 21), Qt::UTC));
    chart.setRange(lo, hi);
    QApplication::processEvents();
    const QStringList before = chart.timeAxis()->categoriesLabels();
    ASSERT_FALSE(before.isEmpty());
    EXPECT_EQ(before.front(), "08.00.00");

    const QRect axis = chart.timeAxisArea();
    ASSERT_TRUE(axis.isValid());
    const double width = chart.chart()->plotArea().width();
    const QPoint from = axis.center();
    QTest::mousePress(chart.viewport(), Qt::LeftButton, {}, from);
    QTest::mouseMove(chart.viewport(), from - QPoint(100, 0));
    QTest::mouseMove(chart.viewport(), from - QPoint(200, 0));
    QTest::mouseRelease(chart.viewport(), Qt::LeftButton, {}, from - QPoint(200, 0));
    // 200 pixels to the left show later times.
    const double shift = 200 / width * (hi - lo);
    EXPECT_NEAR(chart.range().first, lo + shift, 1e-6);
    EXPECT_NEAR(chart.range().second, hi + shift, 1e-6);
    const QStringList after = chart.timeAxis()->categoriesLabels();
    EXPECT_NE(after, before);
    for (const QString& l : after)
        EXPECT_TRUE(l.endsWith(QLatin1String(".00.00"))) << l.toStdString();

    // A drag on the plot itself does not scroll.
    const auto range = chart.range();
    const QPoint inPlot = chart.mapFromScene(chart.chart()->mapToScene(chart.chart()->plotArea().center()));
    QTest::mousePress(chart.viewport(), Qt::LeftButton, {}, inPlot);
    QTest::mouseMove(chart.viewport(), inPlot - QPoint(150, 0));
    QTest::mouseRelease(chart.viewport(), Qt::LeftButton, {}, inPlot - QPoint(150, 0));
    EXPECT_EQ(chart.range(), range);
}

// The concentration chart's axis-scroll tool: dragging one band's time axis
// moves that axis alone and zooms nothing.
TEST(TimelineCharts, DraggingATimeAxisOfTheConcentrationChartScrollsThatBand)
{
    kelpo::TConcentrationChart chart;
    for (const char* title : {"Sample link 1", "Sample link 2"}) {
        auto l = std::make_shared<kelpo::TLineData>(line({10, 20, 30, 40, 50, 60, 70, 80, 90, 100}, 60));
        l->title = QString::fromUtf8(title);
        chart.addLine(l);
    }
    chart.resize(1000, 700);
    chart.show();
    QApplication::processEvents();
    int zooms = 0;
    QObject::connect(&chart, &kelpo::TConcentrationChart::zoomed, [&zooms] { ++zooms; });
    const auto before0 = chart.range(0);
    const auto [lo, hi] = chart.range(1);

    const QRect axis = chart.timeAxisArea(1);
    ASSERT_TRUE(axis.isValid());
    const double width = chart.plotArea(1).width();
    QWidget* viewport = chart.childAt(axis.center());
    ASSERT_NE(viewport, nullptr);
    const QPoint from = viewport->mapFrom(&chart, axis.center());
    QTest::mousePress(viewport, Qt::LeftButton, {}, from);
    QTest::mouseMove(viewport, from + QPoint(120, 0));
    QTest::mouseRelease(viewport, Qt::LeftButton, {}, from + QPoint(120, 0));
    const double shift = 120 / width * (hi - lo);
    EXPECT_NEAR(chart.range(1).first, lo - shift, 1e-6);
    EXPECT_NEAR(chart.range(1).second, hi - shift, 1e-6);
    EXPECT_EQ(chart.range(0), before0);
    EXPECT_EQ(zooms, 0);
}

} // namespace
