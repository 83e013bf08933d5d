/*
 * Keeps one settings object for the process and writes numbers with its decimal separator.
 */
#include "platform/FormatSettings.h"

#include <QLocale>

namespace kelpo {

FormatSettings& formatSettings()
{
    static FormatSettings settings;
    return settings;
}

QString displayNumber(double value)
{
    // Negative zero is shown as 0, not -0.
    QString s = QString::number(value == 0.0 ? 0.0 : value, 'f', QLocale::FloatingPointShortest);
    s.replace(QLatin1Char('.'), formatSettings().decimalSeparator);
    return s;
}

} // namespace kelpo
