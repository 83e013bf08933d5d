/*
 * Splits text into a list, by lines or by a delimiter, and counts columns. split is a wrapper that
 * copies the views splitViews finds into strings.
 */
#include "timeseries/WMyZeile_ROW.h"

#include "timeseries/ReadingValues.h"

void TWMyZeile_ROW::setZeilListGesamt(const QString& text)
{
    ZeilList.clear();
    // Returns early because splitting an empty text would give a list with one empty line.
    if (text.isEmpty())
        return;
    QString t = text;
    // CR LF goes first; otherwise it would turn into two line ends and add an empty line.
    t.replace(QLatin1String("\r\n"), QLatin1String("\n")).replace(QLatin1Char('\r'), QLatin1Char('\n'));
    // Only one closing line end is dropped: "a\n\n" still gives "a" and an empty line.
    if (t.endsWith(QLatin1Char('\n')))
        t.chop(1);
    ZeilList = t.split(QLatin1Char('\n'));
}

void TWMyZeile_ROW::SetAnzSpaltNeu()
{
    const QString text = ZeilListGesamt();
    AnzahlSpalten = text.isEmpty() ? 0 : int(text.count(ZDelimiter)) + 1;
}

void TWMyZeile_ROW::splitViews(QStringView text, QChar delimiter, std::vector<QStringView>& out, bool emptyLast)
{
    qsizetype start = 0;
    for (;;) {
        const qsizetype at = text.indexOf(delimiter, start);
        if (at < 0)
            break;
        // The views point into the caller's text, which has to outlive them.
        out.push_back(kelpo::readings::trimmed(text.mid(start, at - start)));
        start = at + 1;
    }
    // "a;b;" leaves start at 4, the text's length, so only emptyLast adds the empty third field.
    // An empty text gives no field in either case, as start is still 0.
    if (start < text.size() || (emptyLast && start > 0))
        out.push_back(text.mid(start));
}

void TWMyZeile_ROW::split(QStringView text, QChar delimiter, QStringList& out, bool emptyLast)
{
    std::vector<QStringView> parts;
    splitViews(text, delimiter, parts, emptyLast);
    // The parts still refer to text at this point, so text must not point into the strings of out.
    out.clear();
    out.reserve(qsizetype(parts.size()));
    for (QStringView p : parts)
        out.append(p.toString());
}
