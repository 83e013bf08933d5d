#pragma once
// One line of a raw file split into its fields at the delimiter. Every part
// before a delimiter becomes a field trimmed of blanks and control
// characters; the part after the last delimiter is added as it stands and
// only when it is not empty ("a;b;" gives two fields, "a;;b" three). A data
// line of a device export may end with the delimiter before an empty last
// value: with `emptyLast` that part is a field too ("a;b;" gives three).
#include "core/WMyStr_SQL.h"

#include <QString>
#include <QStringList>
#include <QStringView>
#include <vector>

class TWMyZeile_ROW : public TWMyStr_SQL {
public:
    TWMyZeile_ROW() = default;

    QStringList ZeilList;
    QChar ZDelimiter = QLatin1Char('\t');
    int AnzahlSpalten = 0;

    // The list as lines; writing replaces the list by the lines of the text.
    QString ZeilListGesamt() const { return ZeilList.join(QLatin1Char('\n')); }
    void setZeilListGesamt(const QString& text);
    // The list joined by the delimiter; writing splits the text into it.
    QString ZeilListGesamtDELimiter() const { return ZeilList.join(ZDelimiter); }
    void setZeilListGesamtDELimiter(const QString& text) { split(text, ZDelimiter, ZeilList); }

    // AnzahlSpalten := the delimiters of the list's text + 1, 0 when empty.
    void SetAnzSpaltNeu();

    // The splitting rule above, into `out`.
    static void split(QStringView text, QChar delimiter, QStringList& out, bool emptyLast = false);
    // The same into views of `text`, appended to `out`.
    static void splitViews(QStringView text, QChar delimiter, std::vector<QStringView>& out, bool emptyLast = false);
};
