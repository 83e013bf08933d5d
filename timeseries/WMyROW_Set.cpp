/*
 * Keeps the texts of the reading being stored and cuts up the raw ones: particle size, date and
 * time. A load begins with iniALL; after that each line overwrites only what it sets, and
 * generateRSID numbers the rows through the shared count GRSID.
 */
#include "timeseries/WMyROW_Set.h"

#include "timeseries/ReadingValues.h"

void TWMyROW_Set::setP_size(const QString& text)
{
    // Trimmed first, since a leading blank would otherwise end the number before it began. A text
    // without a blank is kept whole, so "25nm" stays "25nm".
    const QStringView t = kelpo::readings::trimmed(text);
    const qsizetype blank = t.indexOf(QLatin1Char(' '));
    P_size_ = (blank >= 0 ? t.left(blank) : t).toString();
    if (P_size_.isEmpty())
        P_size_ = QStringLiteral("0");
}

void TWMyROW_Set::iniALL()
{
    PCLASS.clear();
    iSID.clear();
    ImportID.clear();
    MID.clear();
    Marker.clear();
    RSID.clear();
    date.clear();
    caption.clear();
    time.clear();
    factor.clear();
    value.clear();
    InsertTable.clear();
    CAPGROUP.clear();
    value_unit.clear();
    P_unit.clear();
    setP_size(QString());
    GRSID = 0;
}

QString TWMyROW_Set::generateRSID()
{
    // Counted up before use, so the first number after iniALL is "1".
    ++GRSID;
    RSID = QString::number(GRSID);
    return RSID;
}

void TWMyROW_Set::SeperateDateTotime(const QString& sep)
{
    const qsizetype at = sep.isEmpty() ? -1 : date.indexOf(sep);
    if (at < 0) {
        time = date;
        return;
    }
    // The time is taken before date is shortened. "01.02.2024 10:30" split at a blank gives the
    // date "01.02.2024" and the time "10:30".
    time = date.mid(at + 1);
    date = date.left(at);
}

void TWMyROW_Set::SetGDate(int W)
{
    if (W == 1)
        date = kelpo::readings::swapDayMonth(date);
}
