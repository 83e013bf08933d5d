#pragma once
// The workplace locations of a series (ST_2000): one row, and the service
// that loads, saves, finds and deletes them. Every column is held as text,
// ids and codes included; the empty text stands for NULL.
#include <QList>
#include <QByteArray>
#include <QString>

#include <memory>
#include <vector>

class TLocationData;
namespace kelpo {
class RowWriter;
class WriteScope;
}
using TLocationList = std::vector<std::unique_ptr<TLocationData>>;

class TLocationData {
public:
    TLocationData() = default;

    QString mST_2001_MID;
    QString mST_2002_PID;
    QString mST_2003_LID;
    QString mST_2004_LOCATIONKIND;
    QString mST_2005_LOCATION;
    QString mST_2006_SAMPLOC;
    QString mST_2007_LOCATIONSEN;
    QString mST_2010_PICT_UPLOAD;   // no column
    QString mST_2015_LENGTH;
    QString mST_2016_WIDTH;
    QString mST_2017_HIGHT;
    QString mST_2020_VOLUMNE;
    QString mST_2030_NO_WORKERS;
    QString mST_2031_IN_WORKERS;
    QString mST_2040_HOUSEKEEP;
    QString mST_2050_REM;
    int mLFD_NR = 0;
    QList<QString> mRmm;            // carried along, never filled

    // The locations of the series in the order of their ids, numbered 1, 2, ...;
    // no list after a database error.
    std::unique_ptr<TLocationList> getLocation(int MID) const;
    // Replaces every stored location of the series by the list, as one unit.
    bool saveLocation(const QString& MID, const TLocationList& Locations) const;
    // The same as part of the caller's unit of work: nothing is committed.
    bool saveLocation(kelpo::WriteScope& scope, const QString& MID, const TLocationList& Locations) const;
    // The rows a save of the list writes (kelpo::rowsImage): a list whose
    // image is the one it was read as holds no change.
    static QByteArray savedImage(const TLocationList& Locations);
    // The first row with that location id; nullptr when there is none.
    TLocationData* findLocation(int LIDRun, const TLocationList& listeLocations) const;
    // The 0-based position of the first row with that id; -1 when none.
    int findindex(int LIDRun, const TLocationList& listeLocations) const;
    // The rows of the series, narrowed by premises and location id when given.
    bool deleteLocation(const QString& MID, const QString& PID, const QString& LID) const;
    bool deleteLocation(kelpo::WriteScope& scope, const QString& MID, const QString& PID, const QString& LID) const;

private:
    bool save(kelpo::RowWriter& w, const QString& MID, const TLocationList& Locations) const;
    bool remove(kelpo::RowWriter& w, const QString& MID, const QString& PID, const QString& LID) const;
};
