/*
 * Computes summary statistics of plain doubles and converts numbers to and from text with explicit
 * separators. computeStatistics gathers sum, extremes and squared deviations in linear passes,
 * then has rankOf name the sorted positions it needs and selectPositions put just those in place.
 * interpolate reads the percentiles from that partly ordered array; percentileOfSorted uses the
 * same rank rule on data already in order. The formatting functions round with snprintf first and
 * derive sign and layout from the rounded digits, while parseNumber goes the other way.
 */
#include "timeseries/MeasureStatistics.h"

#include "core/ValueError.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <limits>

namespace kelpo {

namespace {

// Puts the order statistics of the wanted positions (sorted, unique, each in
// [offset, offset + (last - first))) at their places. Each step selects the
// middle position and goes on in the two parts beside it, so every later
// selection works on a smaller range.
void selectPositions(double* first, double* last, std::size_t offset, const std::size_t* pBegin,
                     const std::size_t* pEnd)
{
    // Positions are absolute, so offset, the position of *first, is taken off before indexing. For
    // the positions 0 to 4 the first step selects 2, the recursion handles 0 and 1, and the loop
    // goes on with 3 and 4 at offset 3.
    while (pBegin != pEnd && first != last) {
        const std::size_t* mid = pBegin + (pEnd - pBegin) / 2;
        double* nth = first + (*mid - offset);
        // At either end of the range the wanted value is a plain minimum or maximum, which a
        // single scan finds.
        if (nth == first)
            std::iter_swap(first, std::min_element(first, last));
        else if (nth == last - 1)
            std::iter_swap(nth, std::max_element(first, last));
        else
            std::nth_element(first, nth, last);
        selectPositions(first, nth, offset, pBegin, mid);
        first = nth + 1;
        offset = *mid + 1;
        pBegin = mid + 1;
    }
}

struct Rank {
    std::size_t k = 0;   // 0-based position of x(floor r)
    double f = 0.0;      // r - floor r
};

// Splits the 1-based rank into a 0-based position and a fraction: n = 5 and p = 95 give 0.95 * 4 +
// 1 = 4.8, so k = 3 and f = 0.8. n must be at least 1, because n - 1 would wrap around at 0; the
// callers return early for no values.
Rank rankOf(std::size_t n, double p)
{
    const double r = p / 100.0 * double(n - 1) + 1.0;
    Rank rk;
    const double k = std::floor(r);
    rk.k = std::size_t(k) - 1;
    rk.f = r - k;
    if (rk.k >= n - 1) {   // r = n: the last value
        rk.k = n - 1;
        rk.f = 0.0;
    }
    return rk;
}

double interpolate(const double* x, std::size_t n, Rank r)
{
    // Keeps x[r.k + 1] from being read past the end. Otherwise x[3] = 10, x[4] = 20 and f = 0.8
    // give 18.
    if (r.k + 1 >= n || r.f == 0.0)
        return x[r.k];
    return x[r.k] + r.f * (x[r.k + 1] - x[r.k]);
}

struct Digits {
    bool negative = false;
    QString digits;   // significant digits, no trailing zeros (at least one digit)
    int exponent = 0; // decimal exponent of the first digit
};

// v rounded to `significant` digits.
Digits roundedDigits(double v, int significant)
{
    char buf[64];
    // The %e form rounds and settles the exponent together, carries included: 999.96 to 4 digits
    // prints as 1.000e+03, which ends as digits "1" and exponent 3.
    std::snprintf(buf, sizeof buf, "%.*e", significant - 1, v);
    Digits d;
    const char* p = buf;
    if (*p == '-') {
        d.negative = true;
        ++p;
    }
    for (; *p && *p != 'e'; ++p)
        if (*p >= '0' && *p <= '9')
            d.digits += QLatin1Char(*p);
    if (*p == 'e')
        d.exponent = std::atoi(p + 1);
    while (d.digits.size() > 1 && d.digits.endsWith(QLatin1Char('0')))
        d.digits.chop(1);
    return d;
}

QString nonFinite(double v)
{
    if (std::isnan(v))
        return QStringLiteral("NAN");
    return v < 0 ? QStringLiteral("-INF") : QStringLiteral("INF");
}

QString groupThousands(const QString& intPart, QChar sep)
{
    QString out;
    const qsizetype n = intPart.size();
    for (qsizetype i = 0; i < n; ++i) {
        if (i > 0 && (n - i) % 3 == 0)
            out += sep;
        out += intPart.at(i);
    }
    return out;
}

} // namespace

MeasureStatistics computeStatistics(std::vector<double>& values)
{
    MeasureStatistics s;
    const std::size_t n = values.size();
    s.count = n;
    if (n == 0)
        return s;

    double sum = 0.0;
    double lo = values[0];
    double hi = values[0];
    for (double v : values) {
        sum += v;
        if (v < lo)
            lo = v;
        if (v > hi)
            hi = v;
    }
    s.mean = sum / double(n);
    s.min = lo;
    s.max = hi;
    if (n > 1) {
        double sq = 0.0;
        for (double v : values) {
            const double d = v - s.mean;
            sq += d * d;
        }
        s.standardDeviation = std::sqrt(sq / double(n - 1));
    } else {
        s.standardDeviation = std::numeric_limits<double>::quiet_NaN();
    }

    const Rank r5 = rankOf(n, 5.0);
    const Rank r95 = rankOf(n, 95.0);
    // A percentile may need its position and the next one, the median the two middle ones, which
    // coincide for odd n. For n = 5 the list 0, 1, 3, 4, 2, 2 becomes 0 to 4; for n = 1 the
    // neighbours at 1 are dropped as out of range.
    std::vector<std::size_t> wanted{r5.k, r5.k + 1, r95.k, r95.k + 1, (n - 1) / 2, n / 2};
    wanted.erase(std::remove_if(wanted.begin(), wanted.end(), [n](std::size_t k) { return k >= n; }),
                 wanted.end());
    std::sort(wanted.begin(), wanted.end());
    wanted.erase(std::unique(wanted.begin(), wanted.end()), wanted.end());
    selectPositions(values.data(), values.data() + n, 0, wanted.data(), wanted.data() + wanted.size());

    // Only the wanted positions are sure to hold their sorted values now; the rest is merely
    // partitioned around them.
    const double* x = values.data();
    s.percentile5 = interpolate(x, n, r5);
    s.percentile95 = interpolate(x, n, r95);
    s.median = n % 2 ? x[(n - 1) / 2] : (x[n / 2 - 1] + x[n / 2]) / 2.0;
    return s;
}

double percentileOfSorted(const std::vector<double>& sorted, double p)
{
    if (sorted.empty())
        return std::numeric_limits<double>::quiet_NaN();
    return interpolate(sorted.data(), sorted.size(), rankOf(sorted.size(), p));
}

QString formatGeneral(double v, NumberSeparators s)
{
    if (!std::isfinite(v))
        return nonFinite(v);
    // Also catches -0.0, which compares equal to 0.0.
    if (v == 0.0)
        return QStringLiteral("0");
    const Digits d = roundedDigits(v, 15);
    QString out = d.negative ? QStringLiteral("-") : QString();
    if (d.exponent < -5 || d.exponent >= 15) {
        out += d.digits.at(0);
        if (d.digits.size() > 1)
            out += s.decimal + d.digits.mid(1);
        out += QLatin1Char('E') + QString::number(d.exponent);
        return out;
    }
    // 0.0012 has digits "12" and exponent -3, so two zeros follow the separator: 0,0012.
    if (d.exponent < 0)
        return out + QLatin1Char('0') + s.decimal + QString(-d.exponent - 1, QLatin1Char('0')) + d.digits;
    const int intDigits = d.exponent + 1;
    // Puts back zeros that roundedDigits cut: 1200 has digits "12" and four integer places.
    if (d.digits.size() <= intDigits)
        return out + d.digits + QString(intDigits - d.digits.size(), QLatin1Char('0'));
    return out + d.digits.left(intDigits) + s.decimal + d.digits.mid(intDigits);
}

QString formatNumber3(double v, NumberSeparators s)
{
    if (!std::isfinite(v))
        return nonFinite(v);
    const double a = std::fabs(v);
    const int exponent = a == 0.0 ? 0 : roundedDigits(a, 12).exponent;
    if (exponent >= 12)
        return formatGeneral(v, s);
    // At most 12 significant digits: fewer decimals for large integer parts.
    const int decimals = std::min(3, 12 - std::max(exponent + 1, 1));
    char buf[64];
    std::snprintf(buf, sizeof buf, "%.*f", decimals, a);
    QString text = QString::fromLatin1(buf);
    QString intPart = text.section(QLatin1Char('.'), 0, 0);
    QString frac = text.section(QLatin1Char('.'), 1);
    frac += QString(3 - frac.size(), QLatin1Char('0'));
    const bool allZero = std::none_of(buf, buf + std::strlen(buf), [](char c) { return c >= '1' && c <= '9'; });
    QString out = (v < 0 && !allZero) ? QStringLiteral("-") : QString();
    return out + groupThousands(intPart, s.thousands) + s.decimal + frac;
}

QString formatFixed(double v, int decimals, QChar decimal)
{
    if (!std::isfinite(v))
        return nonFinite(v);
    // The largest double has 309 integer digits, which leaves room for up to 89 decimals; snprintf
    // cuts off anything longer.
    char buf[400];
    std::snprintf(buf, sizeof buf, "%.*f", decimals, std::fabs(v));
    QString text = QString::fromLatin1(buf);
    const bool allZero = std::none_of(buf, buf + std::strlen(buf), [](char c) { return c >= '1' && c <= '9'; });
    if (v < 0 && !allZero)
        text.prepend(QLatin1Char('-'));
    text.replace(QLatin1Char('.'), decimal);
    return text;
}

double parseNumber(QStringView text, NumberSeparators s)
{
    const QStringView t = text.trimmed();
    QByteArray ascii;
    ascii.reserve(t.size());
    for (QChar c : t) {
        // from_chars reads only a point, so the chosen separator is replaced by one. The filter
        // also keeps out "inf" and "nan", which from_chars would accept.
        if (c == s.decimal)
            ascii += '.';
        else if ((c >= QLatin1Char('0') && c <= QLatin1Char('9')) || c == QLatin1Char('-') ||
                 c == QLatin1Char('+') || c == QLatin1Char('e') || c == QLatin1Char('E'))
            ascii += char(c.unicode());
        else
            throw ValueError(QStringLiteral("'%1' is not a valid floating point value").arg(text));
    }
    const char* b = ascii.constData();
    const char* e = b + ascii.size();
    // from_chars takes a leading minus but no plus.
    if (b != e && *b == '+')
        ++b;
    double v = 0.0;
    const auto res = std::from_chars(b, e, v);
    // Catches empty input, values outside the range of double and leftover characters, as in
    // "1-2".
    if (b == e || res.ec != std::errc() || res.ptr != e)
        throw ValueError(QStringLiteral("'%1' is not a valid floating point value").arg(text));
    return v;
}

} // namespace kelpo
