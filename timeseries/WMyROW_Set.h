#pragma once
// The reading being stored: one row of ST_11100 as texts, kept from line to
// line of a load (what a line does not set stays as the previous line left
// it). The import turns the texts into typed values before they are bound.
#include "core/WMyStr_SQL.h"

#include <QString>

class TWMyROW_Set : public TWMyStr_SQL {
public:
    TWMyROW_Set() { iniALL(); }

    QString PCLASS;
    QString iSID;
    QString ImportID;
    QString MID;
    QString Marker;
    QString RSID;
    int GRSID = 0;            // the running count of the load
    QString date;
    QString caption;
    QString time;
    QString factor;
    QString value;
    QString InsertTable;
    QString CAPGROUP;
    QString value_unit;
    QString P_unit;

    // The particle size: the number before the first blank of the text
    // ("25 nm" gives "25", "10.5 nm" "10.5"), "0" for an empty text.
    const QString& P_size() const { return P_size_; }
    void setP_size(const QString& text);

    // Every text empty, the particle size "0", the count 0.
    void iniALL();
    // The next running number as text (also kept in RSID).
    QString generateRSID();
    // Splits `date` at the first `sep`: date before it, time after its first
    // character; both hold the whole text when sep is empty or absent.
    void SeperateDateTotime(const QString& sep);
    // W = 1: the date was written month first; day and month are swapped.
    void SetGDate(int W);

private:
    QString P_size_;
};
