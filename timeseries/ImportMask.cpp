/*
 * Turns the XML text of an import mask into a flat TImportMask. The text is first streamed through
 * to bound its nesting, then parsed into a tree from which texts and attributes are copied by
 * element path. A missing element thus ends as an empty text, not as a failure, while excessive
 * depth and malformed XML raise EmyMASKfehler. The date order comes from the raw text instead of
 * the tree.
 */
#include "timeseries/ImportMask.h"

#include "timeseries/ImportErrors.h"

#include <QDomDocument>
#include <QXmlStreamReader>

namespace {

// Far deeper than any mask is written; the document parser needs time
// beyond measure for a text nested many thousand levels deep.
constexpr int kMaxDepth = 64;

// The root counts as level 1, so 64 nested elements pass and the 65th start tag returns true.
// Malformed text ends the loop early with false; the tree parser in read then reports the fault.
bool nestedTooDeep(const QString& xml)
{
    QXmlStreamReader r(xml);
    int depth = 0;
    while (!r.atEnd()) {
        const auto t = r.readNext();
        if (t == QXmlStreamReader::StartElement && ++depth > kMaxDepth)
            return true;
        if (t == QXmlStreamReader::EndElement)
            --depth;
    }
    return false;
}

// A null parent yields a null element, so calls can be chained untested: without DATA, the lookup
// of CAPROW simply gives an empty text.
QDomElement child(const QDomElement& e, const char* name)
{
    return e.isNull() ? QDomElement() : e.firstChildElement(QLatin1String(name));
}

QString trimmedText(const QDomElement& e)
{
    return e.text().trimmed();
}

} // namespace

std::optional<int> TImportMask::wholeNumber(const QString& text)
{
    // Nine characters at most, sign included, keep v at or below 999999999, so it cannot overflow
    // an int.
    if (text.isEmpty() || text.size() > 9)
        return std::nullopt;
    int i = text[0] == QLatin1Char('-') || text[0] == QLatin1Char('+') ? 1 : 0;
    if (i == text.size())
        return std::nullopt;
    int v = 0;
    for (int k = i; k < text.size(); ++k) {
        // isDigit also accepts digits of other scripts; the second test bars them, since
        // subtracting '0' fits only '0' to '9'.
        if (!text[k].isDigit() || text[k].unicode() > '9')
            return std::nullopt;
        v = v * 10 + (text[k].unicode() - '0');
    }
    return text[0] == QLatin1Char('-') ? -v : v;
}

int TImportMask::dateOrderOf(const QString& xml)
{
    const QLatin1String key("<DATE TYP=");
    const qsizetype at = xml.indexOf(key);
    if (at < 0)
        return 0;
    // The key has 10 characters: for a match at 0 the quote stands at 10 and the digit at 11.
    const qsizetype digit = at + key.size() + 1;
    if (digit >= xml.size() || !xml[digit].isDigit() || xml[digit].unicode() > '9')
        return 0;
    return xml[digit].unicode() - '0';
}

TImportMask TImportMask::read(const QString& xml)
{
    if (nestedTooDeep(xml))
        throw EmyMASKfehler(QStringLiteral("The import mask is nested deeper than %1 levels.").arg(kMaxDepth));
    QDomDocument doc;
    QString error;
    int line = 0, col = 0;
    if (!doc.setContent(xml, &error, &line, &col))
        throw EmyMASKfehler(QStringLiteral("The import mask is not well-formed XML (line %1, column %2: %3).")
                                .arg(line)
                                .arg(col)
                                .arg(error));
    const QDomElement root = doc.documentElement();
    const QDomElement caption = child(root, "CAPTION");
    const QDomElement data = child(root, "DATA");
    const QDomElement cappart = child(caption, "CAPPART");

    TImportMask m;
    m.capFind = child(caption, "CAPFIND").text();
    m.capSearch = child(caption, "CAPSEARCH").text();
    m.capRow = child(child(data, "CAPTION"), "CAPROW").text();
    const QDomElement dts = child(caption, "DATETIME_SEP");
    m.dateTimeSep = trimmedText(dts);
    m.dateTimeSepSep = dts.attribute(QStringLiteral("SEP"));
    m.capSizeDim = child(caption, "CAP_SIZEDIM").text();
    const QDomElement vd = child(caption, "VALUE_DIM");
    m.valueDim = vd.text();
    m.valueDimCap = vd.attribute(QStringLiteral("CAP"));
    m.rid = trimmedText(child(cappart, "RID"));
    m.date = trimmedText(child(cappart, "DATE"));
    m.time = trimmedText(child(cappart, "TIME"));
    m.pSize = trimmedText(child(cappart, "P_size"));
    m.valueStart = trimmedText(child(cappart, "VALUESTART"));
    m.valueEnd = child(cappart, "VALUEEND").text();
    m.dateOrder = dateOrderOf(xml);

    m.dataArt = child(child(data, "DATAART"), "DATATYP").text() == QLatin1String("CPC") ? 81 : 0;
    m.nullTyp = child(child(data, "DATANULL"), "NULLTYP").text();
    const QDomElement end = child(data, "DATAEND");
    // Compared as a number below, so "1", "01" and "+1" all count; a text that is no number gives
    // nullopt, which never equals 1.
    const QString endFind = trimmedText(child(end, "ENDFIND"));
    m.endSearch = child(end, "ENDSEARCH").text();
    // An empty end text is found nowhere.
    m.endFind = wholeNumber(endFind) == 1 && !m.endSearch.isEmpty();
    return m;
}
