// A night shift on the timeline: two activities around midnight with their
// sample points, a measure and a worker's exposure, and readings every ten
// seconds. The two chart tabs go to $KELPO_TEST_ARTIFACTS/timeline_gantt.png
// and timeline_measure.png; under a real display (QT_QPA_PLATFORM=xcb, e.g.
// xvfb-run) they are grabs of the screen, offscreen grabs of the window.
#include "core/NDM.h"
#include "tests/timeseries/StoredReadings.h"
#include "tests/timeseries/TimelineSeries.h"
#include "timeseries/F_Timeline.h"

#include <QDir>
#include <QGuiApplication>
#include <QScreen>
#include <QTabWidget>
#include <QTest>

#include <cmath>

using namespace timelineseries;
using storedreadings::every;
using storedreadings::storeImport;
using storedreadings::utc;

namespace {

constexpr int kMid = 24001102;

class TimelineScreenshot : public seriesdb::SeriesDbTest {};

QImage grabWindow(QWidget* w)
{
    QTest::qWait(300);
    if (QGuiApplication::platformName() == QLatin1String("xcb"))
        return QGuiApplication::primaryScreen()->grabWindow(0).copy(w->frameGeometry()).toImage();
    return w->grab().toImage();
}

void save(const QImage& image, const QString& name)
{
    const QString artifacts = qEnvironmentVariable("KELPO_TEST_ARTIFACTS");
    if (artifacts.isEmpty())
        return;
    QDir().mkpath(artifacts);
    EXPECT_TRUE(image.save(artifacts + QLatin1Char('/') + name));
}

TEST_F(TimelineScreenshot, ANightShiftOnBothChartTabs)
{
    header(kMid, "01.03.2024", "02.03.2024");
    activities(kMid, {{1, "01.03.2024 22:00", "02.03.2024 02:00"}, {2, "02.03.2024 02:30", "02.03.2024 06:30"}});
    samples(kMid, {1, 2, 3});
    points(kMid, {{1, 1, 1, "01.03.2024 22:00", "02.03.2024 02:00", "01.03.2024 22:00", "02.03.2024 02:00"},
                  {2, 2, 2, "02.03.2024 02:30", "02.03.2024 06:30", "02.03.2024 02:30", "02.03.2024 06:30"},
                  {3, 3, 1, "01.03.2024 23:00", "02.03.2024 01:00", "01.03.2024 23:00", "02.03.2024 01:00"}});
    measure(kMid, 1, 1, 1, "01.03.2024 22:30", "02.03.2024 01:30", "01.03.2024 22:00", "02.03.2024 02:00");
    workerTime(kMid, 1, 1, 2, utc(2024, 3, 2, 3, 0), utc(2024, 3, 2, 6, 0));

    // Particle counts with a background, bursts while mixing and a slow decay.
    auto counts = [](double base, double period) {
        return [base, period](int i) -> std::optional<double> {
            if (i % 997 == 500)
                return std::nullopt;
            const double t = i / period;
            const double burst = std::pow(std::max(0.0, std::sin(t)), 8) * 40000;
            return base * (1.0 + 0.3 * std::sin(i * 0.7)) + burst + 50 * (i % 13);
        };
    };
    storeImport(kMid, 1, 1, every(utc(2024, 3, 1, 21, 0), utc(2024, 3, 2, 8, 0), 10, counts(3000, 120)));
    storeImport(kMid, 2, 2, every(utc(2024, 3, 1, 21, 0), utc(2024, 3, 2, 8, 0), 10, counts(800, 300)));

    TF_Timeline w;
    w.entrySeries = [] { return QString::number(kMid); };
    w.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&w, 60000));
    EXPECT_EQ(w.Chart2->lineCount(), 2);
    EXPECT_EQ(w.Chart1->Series1->bars().size(), 7u);
    // The line of the first point runs through midnight.
    ASSERT_GE(w.Chart2->lineCount(), 1);
    EXPECT_EQ(w.Chart2->line(0).size(), 4u * 360 + 1);
    EXPECT_TRUE(msgs.shown.isEmpty()) << msgs.lastText().toStdString();

    save(grabWindow(&w), QStringLiteral("timeline_gantt.png"));
    w.PageControl1->setCurrentWidget(w.TabSheet2);
    save(grabWindow(&w), QStringLiteral("timeline_measure.png"));
}

} // namespace
