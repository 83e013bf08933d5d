/*
 * Builds the names of the timeline's export files and the bytes of its value list; it works on
 * text alone and opens no file. The names come from the texts of one statistics line, cleaned by
 * exportLabel and exportStamp. valueListCsv composes the whole table as one QString and converts
 * it once, at the end, through toWindows1252.
 */
#include "timeseries/TimelineExport.h"

namespace kelpo {

QString exportLabel(const QString& label)
{
    QString out = label;
    for (QChar& c : out)
        if (c == QLatin1Char('.') || c == QLatin1Char('/') || c == QLatin1Char('\\') || c.unicode() < 32 ||
            c.category() == QChar::Other_Control)
            c = QLatin1Char('_');
    return out;
}

QString exportStamp(const QString& dateTimeText)
{
    // "01.02.2024 10:30:00" becomes "01022024 103000"; the blank stays.
    QString out = dateTimeText;
    out.remove(QLatin1Char('.'));
    out.remove(QLatin1Char(':'));
    return out;
}

QString chartFileName(const TWerte& first)
{
    return exportLabel(first.Sample_Link) + QLatin1Char('_') + exportStamp(first.Start) + QLatin1Char('_') +
           exportStamp(first.Stop) + QStringLiteral(".jpeg");
}

QString valueListFileName(const TWerte& first, bool german)
{
    // Start and stop become part of a file name too.
    return (german ? QStringLiteral("Werteliste_") : QStringLiteral("Value_list_")) + exportLabel(exportStamp(first.Start)) + QLatin1Char('_') +
           exportLabel(exportStamp(first.Stop)) + QStringLiteral(".CSV");
}

QByteArray valueListCsv(const TWerteList& werte)
{
    QString text = QStringLiteral("Sample Link;Start;Stop;Arithmetic Mean;5% Percentile;95% Percentile;Median;"
                                  "Standard Deviation\r\n");
    // The fields follow the order of the titles in the header line, so a column has to be added or
    // moved in both places. An empty list gives the header line alone.
    for (const auto& w : werte)
        text += QStringList{w->Sample_Link, w->Start, w->Stop, w->ArithmeticMean, w->Percentile5,
                            w->Percentile95, w->Median, w->StandardDevation}
                    .join(QLatin1Char(';')) +
                QStringLiteral("\r\n");
    return toWindows1252(text);
}

QByteArray toWindows1252(const QString& text)
{
    // 0x80 .. 0x9F; 0 where the code page has no character.
    static const char16_t upper[32] = {0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
                                       0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0,      0x017D, 0,
                                       0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
                                       0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178};
    QByteArray out;
    out.reserve(text.size());
    for (QChar c : text) {
        const char16_t u = c.unicode();
        // In these two ranges Unicode and Windows-1252 share the same codes. 0x80 to 0x9F are left
        // out because the code page has other characters there.
        if (u < 0x80 || (u >= 0xA0 && u <= 0xFF)) {
            out += char(u);
            continue;
        }
        // Stays "?" unless the table holds u. Index 22 holds 0x2013, so an en dash becomes 0x80 +
        // 22 = 0x96.
        char b = '?';
        for (int i = 0; i < 32; ++i)
            if (upper[i] != 0 && upper[i] == u)
                b = char(0x80 + i);
        out += b;
    }
    return out;
}

} // namespace kelpo
