#pragma once
// The process-wide format settings by which numbers, dates and times are shown
// and typed (the entry window sets the decimal separator "." when it is
// created and before every save, the timeline "," when it is shown).
// Storage never goes through these settings: values travel to and from the
// database as typed values, and texts meant for storage use "." and
// dd.MM.yyyy / HH:mm:ss whatever is set here.
//
// Date and time formats use the pattern letters of formatDateTime:
// d, m, y for the date, h, n (minutes), s, z; "/" stands for the date
// separator and ":" for the time separator.
#include <QChar>
#include <QString>
#include <QStringList>

namespace kelpo {

struct FormatSettings {
    QChar decimalSeparator = QLatin1Char('.');
    QChar dateSeparator = QLatin1Char('.');
    QChar timeSeparator = QLatin1Char(':');
    QString shortDateFormat = QStringLiteral("dd/mm/yyyy");
    QString longDateFormat = QStringLiteral("dddd, d. mmmm yyyy");
    QString shortTimeFormat = QStringLiteral("hh:nn");
    QString longTimeFormat = QStringLiteral("hh:nn:ss");
    QString timeAMString = QStringLiteral("AM");
    QString timePMString = QStringLiteral("PM");
    QStringList shortMonthNames{"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
    QStringList longMonthNames{"January", "February", "March", "April", "May", "June",
                               "July", "August", "September", "October", "November", "December"};
    // Sunday first, as the day names of the pattern letters ddd and dddd count.
    QStringList shortDayNames{"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
    QStringList longDayNames{"Sunday", "Monday", "Tuesday", "Wednesday", "Thursday", "Friday", "Saturday"};
};

// The settings of this process; user-interface thread only.
FormatSettings& formatSettings();

// A number as a person writes it: no exponent, the fewest digits that read
// back as the same double, the decimal separator of these settings.
QString displayNumber(double value);

} // namespace kelpo
