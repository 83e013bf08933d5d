#include "timeseries/TimeTicks.h"

#include <QDateTime>

#include <cmath>

namespace kelpo {

namespace {

constexpr double kMinute = 60;
constexpr double kHour = 3600;
constexpr double kDay = 86400;

// Steps that divide the next larger unit, so that ticks meet its boundaries.
constexpr double kSteps[] = {1,          2,          5,          10,         15,         30,
                             kMinute,    2 * kMinute, 5 * kMinute, 10 * kMinute, 15 * kMinute, 30 * kMinute,
                             kHour,      2 * kHour,  3 * kHour,  6 * kHour,  12 * kHour,
                             kDay,       2 * kDay,   7 * kDay,   14 * kDay,  28 * kDay};

double tidyStep(double perPixel, int minSpacing)
{
    const double wanted = perPixel * minSpacing;
    for (double s : kSteps)
        if (s >= wanted)
            return s;
    // Beyond four weeks: whole multiples of 28 days on a 1-2-5 scale.
    double s = 28 * kDay;
    for (int k = 0; s < wanted; ++k)
        s *= (k % 3 == 1) ? 2.5 : 2;
    return s;
}

} // namespace

TimeTicks timeTicks(double min, double max, int pixelWidth, int minSpacing)
{
    TimeTicks t;
    if (!(max > min) || pixelWidth <= 0 || minSpacing <= 0 || !std::isfinite(min) || !std::isfinite(max))
        return t;
    t.step = tidyStep((max - min) / pixelWidth, minSpacing);
    // A tick on every whole multiple of the step (the epoch is a midnight).
    for (double k = std::ceil(min / t.step);; ++k) {
        const double at = k * t.step;
        if (at > max)
            break;
        t.positions.push_back(at);
    }
    const bool severalDays = std::floor(min / kDay) != std::floor(max / kDay);
    if (t.step >= kDay)
        t.format = QStringLiteral("dd.MM.yyyy");
    else if (severalDays && t.step >= kHour)
        t.format = QStringLiteral("dd.MM. hh.mm");
    else
        t.format = QStringLiteral("hh.mm.ss");
    return t;
}

QString tickLabel(double seconds, const QString& format)
{
    return QDateTime::fromMSecsSinceEpoch(qint64(std::llround(seconds * 1000.0)), Qt::UTC).toString(format);
}

} // namespace kelpo
