/*
 * Computes a concentration from a laboratory value, a flow and a sampling time, and prepares the
 * flow and time texts shown beside it. flowLabels turns a clock time into decimal hours through
 * hoursOf and writes numbers with floatText, in a form that readNumber can read back. calculate
 * parses such texts, checks flow and time before the laboratory value, and reports the reason when
 * there is no result. Nothing is kept between calls apart from the compiled patterns; the
 * separators come from the format settings.
 */
#include "core/ConcentrationCalc.h"

#include "core/BasicDataTable.h"
#include "core/Tem.h"
#include "platform/FormatSettings.h"

#include <QRegularExpression>
#include <QStringList>
#include <cmath>

namespace {

constexpr int kCountUnit = 500;        // laboratory unit whose flow counts in millionths
constexpr int kCountResultUnit = 511;
constexpr int kResultUnit = 452;
constexpr int kFlowMlPerMin = 140;
constexpr int kFlowShownUnit = 162;

} // namespace

bool TConcentrationCalc::readNumber(const QString& text, double& value)
{
    QString t = text.trimmed();
    if (t.isEmpty())
        return false;
    const QChar sep = kelpo::formatSettings().decimalSeparator;
    if (sep != QLatin1Char('.'))
        t.replace(sep, QLatin1Char('.'));
    // Both marks become a point, so "1,5" and "1.5" are equal. Grouped digits are refused:
    // "1.234,5" turns into "1.234.5", which the pattern rejects.
    t.replace(QLatin1Char(','), QLatin1Char('.'));
    static const QRegularExpression number(QStringLiteral("^[-+]?(\\d+\\.?\\d*|\\.\\d+)([eE][-+]?\\d+)?$"));
    if (!number.match(t).hasMatch())
        return false;
    bool ok = false;
    const double d = t.toDouble(&ok);   // C locale
    if (!ok || !std::isfinite(d))
        return false;
    // Written only on success; a caller's variable keeps its old content when the text is refused.
    value = d;
    return true;
}

double TConcentrationCalc::secondsOf(double hours)
{
    const double x = hours * 3600.0;
    const double lower = std::floor(x);
    const double rest = x - lower;
    if (rest > 0.5)
        return lower + 1;
    if (rest < 0.5)
        return lower;
    // Exactly half: 2.5 gives 2 and 3.5 gives 4.
    return std::fmod(lower, 2.0) == 0.0 ? lower : lower + 1;
}

QString TConcentrationCalc::floatText(double value)
{
    // Fifteen digits hide binary remainders: 0.1 + 0.2 shows as 0.3. Very small or large values
    // get an exponent, upper-cased to "E".
    QString s = QString::number(value, 'g', 15).toUpper();
    s.replace(QLatin1Char('.'), kelpo::formatSettings().decimalSeparator);
    return s;
}

TConcentrationCalc::Result TConcentrationCalc::calculate(const QString& labValue, int labUnit, const QString& flow,
                                                         const QString& hours, const Standard& standard)
{
    Result r;
    double volume = 0;
    double duration = 0;
    // Flow and time first: a sample without them gets no value whatever the
    // laboratory value is, and the user is told why.
    const bool haveFlow = readNumber(flow, volume) && volume > 0;
    const bool haveTime = readNumber(hours, duration);
    r.seconds = haveTime ? secondsOf(duration) : 0;
    // The rounded seconds decide, so a time above zero can still fail: 0.0001 hours is 0.36
    // seconds and rounds to 0.
    if (!haveFlow || !haveTime || !(r.seconds > 0)) {
        r.outcome = Outcome::BadFlowOrTime;
        return r;
    }

    double lab = 0;
    if (labUnit == 0 || labUnit == -1 || !readNumber(labValue, lab))
        return r;
    const double s = standard ? standard(labUnit, lab) : TTem::getStandard(labUnit, lab);
    // -1 is the mark for a unit without conversion, so the outcome stays NoValue.
    if (s == -1.0)
        return r;
    double v = volume;
    int unit = kResultUnit;
    if (labUnit == kCountUnit) {
        // Dividing the volume by a million raises the result by the same factor: a standard value
        // of 2 with flow 100 over 2 hours gives 10000 here, against 0.01 for other units.
        v = volume / 1000000.0;
        unit = kCountResultUnit;
    }
    // Uses the unrounded hours; r.seconds serves the check above and the caller.
    const double c = s / v / duration;
    if (c == 0 || !std::isfinite(c))
        return r;
    r.outcome = Outcome::Value;
    // Nine significant digits are what the calculation claims.
    r.value = TTem::numberText(QString::number(c, 'e', 8).toDouble());
    r.unit = unit;
    return r;
}

bool TConcentrationCalc::hoursOf(const QString& time, double& hours)
{
    // A time held with a date shows it in front; the time of day is the last part.
    const QStringList words = time.trimmed().split(QLatin1Char(' '), Qt::SkipEmptyParts);
    if (words.isEmpty())
        return false;
    // "01.02.2024 08:30:00" leaves "08:30:00", which becomes 8.5 hours.
    QString t = words.last();
    const QChar sep = kelpo::formatSettings().timeSeparator;
    if (sep != QLatin1Char(':'))
        t.replace(sep, QLatin1Char(':'));
    // A sampling time longer than a day keeps all its hours ("49:30:00").
    static const QRegularExpression clock(QStringLiteral("^(\\d{1,6}):(\\d{1,2})(?::(\\d{1,2}))?$"));
    const auto m = clock.match(t);
    if (!m.hasMatch())
        return false;
    // The hours have no upper bound but their six digits, which fit an int; "49:30:00" gives 49.5.
    const int h = m.captured(1).toInt();
    const int min = m.captured(2).toInt();
    const int s = m.captured(3).isEmpty() ? 0 : m.captured(3).toInt();
    if (min > 59 || s > 59)
        return false;
    hours = h + min / 60.0 + s / 3600.0;
    return true;
}

TConcentrationCalc::FlowLabels TConcentrationCalc::flowLabels(const QString& flow, int flowUnit,
                                                              const QString& samplingTime, IBasicDataTable& table,
                                                              int language)
{
    FlowLabels l;
    if (flow.isEmpty())
        return l;
    l.flow = flow;
    l.unit = table.getDimensionByCode(QString::number(flowUnit), language);
    double h = 0;
    // An unreadable time also shows "0", which calculate answers with BadFlowOrTime.
    l.hours = samplingTime.isEmpty() || !hoursOf(samplingTime, h) ? QStringLiteral("0") : floatText(h);
    double f = 0;
    // A flow of 500 in unit 140 shows as 30 in unit 162. A text that is no number stays as it is,
    // with its own unit.
    if (flowUnit == kFlowMlPerMin && readNumber(flow, f)) {
        l.flow = floatText(f / 1000 * 60);
        l.unit = table.getDimensionByCode(QString::number(kFlowShownUnit), language);
    }
    return l;
}
