#pragma once
// The statistics of one window of readings on plain numbers, and the number
// texts the timeline shows them in.
//
// Percentiles interpolate linearly between order statistics at the 1-based
// rank p/100 * (n - 1) + 1 (R's default, type 7). The order statistics are
// found by selection on nested ranges, never by sorting the whole window.
// The standard deviation divides by n - 1 and takes a second pass over the
// values, which keeps it exact for large, nearly equal values.
//
// The texts use separators given explicitly, never the process-wide ones:
// the timeline shows "," and "." while the entry window keeps its own.
#include <QChar>
#include <QString>
#include <QStringView>

#include <cstddef>
#include <vector>

namespace kelpo {

struct MeasureStatistics {
    std::size_t count = 0;          // nothing below is set when 0
    double percentile5 = 0.0;
    double percentile95 = 0.0;
    double mean = 0.0;
    double min = 0.0;
    double max = 0.0;
    double median = 0.0;
    double standardDeviation = 0.0; // NaN for a single value
};

// Reorders `values` (NaN must not occur).
MeasureStatistics computeStatistics(std::vector<double>& values);

// The p-percentile of values sorted ascending; NaN for none.
double percentileOfSorted(const std::vector<double>& sorted, double p);

struct NumberSeparators {
    QChar decimal = QLatin1Char(',');
    QChar thousands = QLatin1Char('.');
};

// Shortest form with at most 15 significant digits; scientific ("1,5E-7")
// below 0.00001 and from 10^15 on.
QString formatGeneral(double v, NumberSeparators s = {});
// Thousands separators and exactly three decimals, at most 12 significant
// digits ("12.345,679"); from 10^12 on the general form.
QString formatNumber3(double v, NumberSeparators s = {});

// Exactly `decimals` decimals after `decimal`, no thousands separators
// ("-1234,500"); a result that rounds to zero has no minus sign.
QString formatFixed(double v, int decimals, QChar decimal);

// A number text with the decimal separator of `s` (no thousands separators,
// blanks around allowed, an exponent allowed). Raises ValueError otherwise.
double parseNumber(QStringView text, NumberSeparators s = {});

} // namespace kelpo
