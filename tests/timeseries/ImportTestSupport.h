#pragma once
// Fixtures of the import tests: masks and raw files from fixtures/, masks
// varied element by element, and a description as the raw-data tab fills it.
#include "timeseries/ImpDescData.h"
#include "tests/core/SeriesDbHelpers.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

namespace importtest {

inline QByteArray fixture(const QString& name)
{
    QFile f(QStringLiteral(KELPO_IMPORT_FIXTURES "/") + name);
    if (!f.open(QIODevice::ReadOnly))
        throw std::runtime_error("missing fixture " + name.toStdString());
    return f.readAll();
}

inline QString mask(const QString& name)
{
    return QString::fromUtf8(fixture(name));
}

// The mask with the first element `name` holding `value` (attributes kept);
// the element is added to CAPPART when the mask has none.
inline QString withElement(QString xml, const QString& name, const QString& value)
{
    const QRegularExpression re(QStringLiteral("<%1(\\s[^>]*)?>[^<]*</%1>").arg(name));
    const auto m = re.match(xml);
    if (m.hasMatch())
        return xml.replace(m.capturedStart(), m.capturedLength(),
                           QStringLiteral("<%1%2>%3</%1>").arg(name, m.captured(1), value));
    return xml.replace(QStringLiteral("</CAPPART>"), QStringLiteral("<%1>%2</%1></CAPPART>").arg(name, value));
}

inline QString withoutElement(QString xml, const QString& name)
{
    return xml.remove(QRegularExpression(QStringLiteral("<%1(\\s[^>]*)?>[^<]*</%1>").arg(name)));
}

// Series 7, sample 1, device 3, import id 0, the sampling date 01.03.2024.
inline TImpDescData description(const QString& maskXml, const QString& delimiter = QStringLiteral(";"),
                                const QString& maskCode = QStringLiteral("2"))
{
    TImpDescData d;
    d.ST_11001_MID = QStringLiteral("7");
    d.ST_11003_SID = QStringLiteral("1");
    d.ST_11004_DID = QStringLiteral("3");
    d.ST_11002_IMID = QStringLiteral("0");
    d.setST_11020_MAskCodeSET(maskCode);
    d.ST_11050_MAsk_XML = maskXml;
    d.DELIMITER = delimiter;
    d.SAMPLEDATE = QStringLiteral("01.03.2024");
    return d;
}

// The readings of series 7: import id, running number, series id, date,
// date and time, caption, size, size unit, value, value unit.
inline QStringList readings()
{
    return testsupport::queryRows(QStringLiteral(
        "SELECT ST_11102_IMID, ST_11103_RSID, ST_11104_ISID, ST_11115_DATE, ST_11116_TIME, ST_11130_CAPTION, "
        "ST_11140_P_SIZE, ST_11141_P_SIZE_UNIT, ST_11150_VALUE, ST_11151_VALUE_UNIT FROM ST_11100 "
        "WHERE ST_11101_MID = 7 ORDER BY ST_11102_IMID, ST_11103_RSID"));
}

} // namespace importtest
