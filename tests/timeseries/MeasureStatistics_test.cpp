// The statistics of a window: the results in the timeline's number texts,
// the edge cases of few values, and our percentiles against R's.
#include "core/ValueError.h"
#include "timeseries/MeasureStatistics.h"
#include "timeseries/Messwerte.h"
#include "tests/support/QtPrinters.h"

#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTextStream>
#include <gtest/gtest.h>

#include <cmath>
#include <random>

namespace {

// One case of the table test: the readings as their texts, and the seven results in the order
// resultsOf() returns them. An empty expected text stands for a result that is not given.
struct Row {
    QStringList values;
    QStringList expected;   // P5, P95, mean, median, min, max, SD
};

// The order must match Row::expected, because the two lists are compared by position.
QStringList resultsOf(const TWerte& w)
{
    return {w.Percentile5, w.Percentile95, w.ArithmeticMean, w.Median, w.Min, w.Max, w.StandardDevation};
}

// Percentiles interpolate between neighbours at position (n - 1) * p of the sorted values. For 1
// to 5, P5 lies at 4 * 0.05 = 0.2, which gives 1,200, and P95 at 3.8, which gives 4,800. The
// deviation divides by n - 1: the square root of 10 / 4 is 1,581.
TEST(MeasureStatistics, ResultsInOneFormatThreeDecimalsNoGroups)
{
    // Two equal values with a fourth decimal: the results round to 12345,679, carry no thousands
    // dot, and the deviation is exactly zero.
    const QStringList twice{"12345,6789", "12345,6789"};
    const std::vector<Row> rows{
        {{"1", "5", "3", "2", "4"}, {"1,200", "4,800", "3,000", "3,000", "1,000", "5,000", "1,581"}},
        {{"2", "4"}, {"2,100", "3,900", "3,000", "3,000", "2,000", "4,000", "1,414"}},
        {QStringList(6, "7"), {"7,000", "7,000", "7,000", "7,000", "7,000", "7,000", "0,000"}},
        {twice, {"12345,679", "12345,679", "12345,679", "12345,679", "12345,679", "12345,679", "0,000"}},
        // One value: no standard deviation (n - 1 is zero).
        {{"2,5"}, {"2,500", "2,500", "2,500", "2,500", "2,500", "2,500", ""}},
        // No value: nothing to show.
        {{}, {"", "", "", "", "", "", ""}},
        // Numbers, not texts, are ordered: 10 comes after 9.
        {{"10", "9"}, {"9,050", "9,950", "9,500", "9,500", "9,000", "10,000", "0,707"}},
    };
    for (const Row& r : rows) {
        TWerte w;
        w.Werte = r.values;
        w.Berechne(w.Werte);
        EXPECT_EQ(resultsOf(w), r.expected) << r.values.join(' ').toStdString();
    }
    // Positive when the first indexed text is the larger number; "9" and "9,0" are equal although
    // their texts differ.
    EXPECT_EQ(CompareValuesNumerically({"10", "9"}, 0, 1), 1);
    EXPECT_EQ(CompareValuesNumerically({"9", "9,0"}, 0, 1), 0);

    // The separator of the language in use; thousands never grouped.
    TWerte english;
    // Sets the separator of the results alone: the readings below still come with a decimal comma.
    english.decimal = QLatin1Char('.');
    english.Berechne(QStringList{"1073651,2", "565,3", "1583,405"});
    EXPECT_EQ(resultsOf(english), QStringList({"667,111", "966444,420", "358599,968", "1583,405", "565,300",
                                               "1073651,200", "619252,741"})
                                      .replaceInStrings(",", "."));
}

// formatGeneral changes to an exponent for very small and very large numbers and drops binary
// noise, so 0.1 + 0.2 reads 0,3. formatNumber3 groups thousands, formatFixed does not. A negative
// number that rounds to zero loses its sign, and 999.9996 carries over into a new group.
TEST(MeasureStatistics, NumberTexts)
{
    EXPECT_EQ(kelpo::formatGeneral(0.00001), "0,00001");
    EXPECT_EQ(kelpo::formatGeneral(0.0000015), "1,5E-6");
    EXPECT_EQ(kelpo::formatGeneral(1e15), "1E15");
    EXPECT_EQ(kelpo::formatGeneral(0.1 + 0.2), "0,3");
    EXPECT_EQ(kelpo::formatGeneral(-1234.5), "-1234,5");
    EXPECT_EQ(kelpo::formatNumber3(1234567.8916), "1.234.567,892");
    EXPECT_EQ(kelpo::formatNumber3(123456789012.345), "123.456.789.012,000");
    EXPECT_EQ(kelpo::formatNumber3(-0.0001), "0,000");
    EXPECT_EQ(kelpo::formatNumber3(999.9996), "1.000,000");
    EXPECT_EQ(kelpo::formatFixed(1234567.8916, 3, QLatin1Char(',')), "1234567,892");
    EXPECT_EQ(kelpo::formatFixed(-0.0001, 3, QLatin1Char('.')), "0.000");
    EXPECT_EQ(kelpo::formatFixed(-2.5, 3, QLatin1Char('.')), "-2.500");
    EXPECT_EQ(kelpo::formatFixed(1e-7, 3, QLatin1Char(',')), "0,000");
}

TEST(MeasureStatistics, AValueThatIsNoNumberStopsAndKeepsTheResults)
{
    // Gives the object results first, so that a refused call has something it could spoil.
    TWerte w;
    w.Berechne(QStringList{"1", "3"});
    for (const QString& bad : {"1.5", "x", "", "1,2,3"})
        EXPECT_THROW(w.Berechne(QStringList{"2", bad}), kelpo::ValueError) << bad.toStdString();
    // Still the mean of 1 and 3: a refused list must not leave partly updated results behind.
    EXPECT_EQ(w.ArithmeticMean, "2,000");
}

// Sends the same random values through R and through computeStatistics(), then checks its order
// statistics against a plain sort. Without R the whole test is skipped, the sort comparison
// included.
TEST(MeasureStatistics, PercentilesEqualThoseOfR)
{
    const QString rscript = QStandardPaths::findExecutable(QStringLiteral("Rscript"));
    if (rscript.isEmpty())
        GTEST_SKIP() << "Rscript is not installed";

    // A fixed seed keeps the values the same from run to run, so a difference can be reproduced.
    std::mt19937_64 gen(20240301);
    std::lognormal_distribution<double> dist(3.0, 1.2);
    std::vector<double> values(1000);
    for (double& v : values)
        v = dist(gen);

    QTemporaryDir dir;
    const QString file = dir.path() + QStringLiteral("/values.txt");
    {
        // The stream and the file go out of scope at the end of this block, which flushes and
        // closes the file before R opens it. Seventeen significant digits bring each double back
        // unchanged.
        QFile f(file);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        QTextStream out(&f);
        for (double v : values)
            out << QString::number(v, 'g', 17) << '\n';
    }
    QProcess r;
    // Type 7 is R's linear interpolation at (n - 1) * p, the rule the results here follow.
    r.start(rscript, {QStringLiteral("--vanilla"), QStringLiteral("-e"),
                      QStringLiteral("x <- scan('%1', quiet = TRUE); "
                                     "q <- quantile(x, c(0.05, 0.5, 0.95), type = 7, names = FALSE); "
                                     "cat(sprintf('%.17g', c(q, mean(x), sd(x))), sep = '\\n')")
                          .arg(file)});
    ASSERT_TRUE(r.waitForFinished(60000));
    ASSERT_EQ(r.exitCode(), 0) << r.readAllStandardError().toStdString();
    const QStringList lines = QString::fromUtf8(r.readAllStandardOutput()).split('\n', Qt::SkipEmptyParts);
    ASSERT_EQ(lines.size(), 5);

    const kelpo::MeasureStatistics s = kelpo::computeStatistics(values);
    // Same order as R prints: the three quantiles, then mean and deviation.
    const double ours[5] = {s.percentile5, s.median, s.percentile95, s.mean, s.standardDeviation};
    const char* names[5] = {"P5", "median", "P95", "mean", "sd"};
    for (int i = 0; i < 5; ++i)
        EXPECT_NEAR(ours[i], lines[i].toDouble(), 1e-9) << names[i];
    // The selection agrees with a full sort for every size near the edges.
    for (std::size_t n : {1u, 2u, 3u, 19u, 20u, 21u, 22u, 101u}) {
        // Around 21 values the position of P5 passes a whole index: 20 values give 0.95, 21 give
        // 1.0 and 22 give 1.05, so the number of neighbours needed changes there.
        std::vector<double> part(values.begin(), values.begin() + n);
        std::vector<double> sorted = part;
        std::sort(sorted.begin(), sorted.end());
        const kelpo::MeasureStatistics p = kelpo::computeStatistics(part);
        EXPECT_EQ(p.percentile5, kelpo::percentileOfSorted(sorted, 5)) << n;
        EXPECT_EQ(p.percentile95, kelpo::percentileOfSorted(sorted, 95)) << n;
        // The median may differ by a few last binary digits, while both percentiles must match
        // exactly.
        EXPECT_DOUBLE_EQ(p.median, kelpo::percentileOfSorted(sorted, 50)) << n;
        EXPECT_EQ(p.min, sorted.front());
        EXPECT_EQ(p.max, sorted.back());
    }
}

} // namespace
