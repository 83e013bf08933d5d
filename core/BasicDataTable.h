#pragma once
// Code lists for combo boxes. A code list is a string list: line 0 holds the
// 0-based position of the default entry among the entry lines ("-1" for
// none), lines 1..n are "text=code" in query order. A text may itself hold
// "=", so a line is split at its last "=" (kelpo::codeOfLine/textOfLine).
//
// The readers leave their transaction open (the next user of the statement
// commits it). A database error shows the error box, rolls back and gives an
// empty list (no header) or an empty text.
#include <QHash>
#include <QString>
#include <QStringList>
#include <QVariantMap>
#include <memory>

class IBasicDataTable {
public:
    virtual ~IBasicDataTable() = default;
    virtual QStringList getSample_Strat(int language) = 0;
    virtual QStringList BS_SVZ_Bez_liste(int feld, int gueltig, int sprache) = 0;
    virtual QStringList BAS_Bez_liste(const QString& select_text, const QVariantMap& params = {}) = 0;
    virtual QString BAS_Bez(const QString& select_text, const QVariantMap& params = {}) = 0;
    virtual QStringList getSample_Carrier(int language) = 0;
    virtual QStringList getDimension(int feld, int gueltig, int language) = 0;
    virtual QString findTextbyValue(const QString& value, const QStringList& liste) = 0;
    virtual QString getDimensionByCode(const QString& value, int language) = 0;
    virtual QStringList getDimensionVDE(int feld, int vde, int gueltig, int language) = 0;
};

// No state: every operation works the same on any instance.
class TBasicDataTable : public IBasicDataTable {
public:
    // Codes of BASICDATATABLE for a field number, validity (0 = valid) and
    // language, ordered by BD_SORT then code; default from BD_DEFAULT = "1".
    QStringList BS_SVZ_Bez_liste(int feld, int gueltig, int sprache) override;
    // Every field's list of BS_SVZ_Bez_liste in one read, by field number; a
    // field without codes is absent. *ok false after a database error.
    static QHash<int, QStringList> BS_SVZ_alle_Listen(int gueltig, int sprache, bool* ok);
    // The caller's selection of two columns (text, code); header "-1". Values
    // go in as bound parameters (":NAME" in the text, NAME in params). A
    // selection of fewer than two columns raises std::out_of_range.
    QStringList BAS_Bez_liste(const QString& select_text, const QVariantMap& params = {}) override;
    // The first column of the first row as text; empty when there is no row.
    QString BAS_Bez(const QString& select_text, const QVariantMap& params = {}) override;
    // Valid sampling strategies / sample carriers of a language; header "-1".
    QStringList getSample_Strat(int language) override;
    QStringList getSample_Carrier(int language) override;
    // Units allowed for a field (and a value description); default marked "1".
    QStringList getDimension(int feld, int gueltig, int language) override;
    QStringList getDimensionVDE(int feld, int vde, int gueltig, int language) override;
    // DIM_DIM of a unit code (a numeric text); empty when there is none.
    QString getDimensionByCode(const QString& value, int language) override;
    // The whole first line whose code equals value exactly; the header line
    // has an empty code. Empty when none matches.
    QString findTextbyValue(const QString& value, const QStringList& liste) override;
};
