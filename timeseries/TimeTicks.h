#pragma once
// Ticks of a time axis on tidy steps: seconds, minutes, hours or days as the
// range and the room for labels need, placed on whole multiples of the step
// (a day step on midnight, an hour step on the full hour). Values are chart
// seconds (the wall clock read as UTC, see TimelineCharts.h).
#include <QString>
#include <vector>

namespace kelpo {

struct TimeTicks {
    double step = 0;                 // seconds between two ticks; 0: no ticks
    std::vector<double> positions;   // the ticks inside [min, max], ascending
    QString format;                  // QDateTime format of their labels
};

// The smallest tidy step that leaves at least `minSpacing` pixels between
// two ticks on an axis of `pixelWidth` pixels showing [min, max].
TimeTicks timeTicks(double min, double max, int pixelWidth, int minSpacing = 90);

// The label of a tick.
QString tickLabel(double seconds, const QString& format);

} // namespace kelpo
