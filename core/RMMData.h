#pragma once
// Risk-management measures of a location (ST_4000) and their links to the
// activities of the series (ST_5400).
//
// In memory: codes and the premises number hold -1 for NULL and store -1 as
// NULL; date-times are "dd.MM.yyyy HH:mm:ss" texts (empty for NULL); number
// texts use "." and are written by the numeric rule (empty or "NULL" gives
// NULL, a decimal comma becomes a point). The relative humidity is written
// as typed and must already be a number with ".".
//
// The service operations are static: they use no state of a row.
#include <QByteArray>
#include <QString>
#include <QStringList>
#include <memory>
#include <vector>

namespace kelpo {
class WriteScope;
}

class TRMMData;
class T_5400;
namespace fb { class Statement; }

using TRMMDataList = std::vector<std::unique_ptr<TRMMData>>;
using T_5400List = std::vector<std::unique_ptr<T_5400>>;

class TRMMData {
public:
    int mST_4001_MID = 0;
    int mST_4002_PNO = 0;
    int mST_4003_LID = 0;
    int mST_4004_LCID = 0;
    QString mST_4015_RRM_BEGIN;
    QString mST_4016_RRM_END;
    int mST_4035_SEGREGATION = 0;
    int mST_4040_VENTILATION = 0;
    int mST_4041_EFF_VENT = 0;
    QString mST_4042_ACH;
    QString mST_4044_OP_AIRFLOW;
    int mST_4050_FILTER_YN = 0;
    QString mST_4051_FILTER_GROUP;
    QString mST_4052_FILTER_CLASS;
    int mST_4055_RECIRC = 0;
    QString mST_4070_RH;
    QString mST_4072_AIRFLOW;
    int mST_4076_WD = 0;
    QString mST_4078_AIR_PRESURE;
    QString mST_4080_TEMP;
    int mST_4081_TEMP_DIM = 0;
    QString mST_4090_REM;
    QString mst_4095_REM_INDOOR;
    int mLfdNr = 0;
    // The activity to link on save (0 = none) and that activity's period.
    int maid = 0;
    QString mactime_start;
    QString mactime_stop;
    QString mRelation;

    // The measures of location LID of the series (LID 0: of every location).
    // Null after a database error.
    static std::unique_ptr<TRMMDataList> load_RMMData(int MID, int LID);

    // Replaces the stored measures of every location the list holds with the
    // list, writes the activity link of each row with maid > 0 and removes the
    // links and local controls of measures the replace dropped; all in one
    // transaction. False (nothing written) after a database error.
    static bool save_RMMData(const TRMMDataList& liste);
    // The same joined to the caller's scope (nothing committed here).
    static bool save_RMMData(kelpo::WriteScope& scope, const TRMMDataList& liste);
    // The rows a save of the list writes (measures and their links) (kelpo::rowsImage): a list whose
    // image is the one it was read as holds no change.
    static QByteArray savedImage(const TRMMDataList& liste);

    // Deletes the measures of the series (narrowed by lid and lcid when not 0)
    // with their local controls and their activity links, in one transaction.
    // aid narrows nothing: every link of a deleted measure goes with it,
    // whatever activity it names. Database errors: box, rollback.
    static void delete_RMMData(int mid, int lid, int lcid, int aid);
    // The same inside the caller's scope, no commit; errors propagate.
    static void delete_RMMData(kelpo::WriteScope& scope, int mid, int lid, int lcid, int aid);

    // Inside the caller's open write on st: stores the measure's row unless
    // a row of its MID, LID and LCID is stored (a stored one stays as it is),
    // so that local controls and links written at once never lack their
    // measure. Database errors propagate.
    static void storeIfMissing(fb::Statement& st, const TRMMData& r);

    static int getnextLCID(const TRMMDataList& liste);
    // 0-based position of the first row with that LCID; -1 when none.
    static int getindexoflcid(const TRMMDataList& liste, int lcid);
    static TRMMData* findRMMbyLCID(const TRMMDataList& liste, int lcid);
    static TRMMData* findRMMbyLCID_AID(const TRMMDataList& liste, int lcid, int aid);

    // The location ids of the series as decimal texts; null after a database error.
    static std::unique_ptr<QStringList> loadlid(int MID);

    // Code lists of the filter combo boxes: "-1", then "group=type" lines,
    // resp. "class=code" lines. Database errors propagate.
    static QStringList getFiltergroup(int language);
    static QStringList getFilter(int language, const QString& FilterGroup);
};

class T_5400 {
public:
    int mST_5401_MID = 0;
    int mST_5402_PNO = 0;
    int mST_5403_LID = 0;
    int mST_5404_LCID = 0;
    int mST_5405_AID = 0;
    QString mST_5415_RRM_BEGIN;
    QString mST_5416_RRM_END;
    QString mST_5425_AC_TIME_START;
    QString mST_5426_AC_TIME_STOP;
    int mLfdnr = 0;

    // Links of the series, narrowed by LID and LCID when not 0. Null after a
    // database error.
    static std::unique_ptr<T_5400List> load_RMMRelation(int MID, int LID, int LCID);

    // Writes (replaces) the link of measure rmm to activity aid at once, on the
    // nested write pair; nothing when aid is not greater than 0.
    // With storeMeasure the measure's own row is stored first when missing,
    // in the same transaction.
    static void save_RMMRelation(const TRMMData& rmm, int aid, const QString& actime_start,
                                 const QString& actime_end, bool storeMeasure = false);

    // Replaces every link of the series of the first element with the list.
    static void save_RMMRelation_All(const T_5400List& liste);

    // Every link of series mid to activity aid takes the activity's start
    // and stop as its copy (date-time texts, empty for NULL), as part of the
    // caller's unit of work; a link that holds them already is not written.
    // False after an error (box shown).
    static bool setActivityTimes(kelpo::WriteScope& scope, int mid, int aid, const QString& start,
                                 const QString& stop);

    // Deletes the links of the series, narrowed by aid, lid and lcid when not
    // 0. Database errors propagate (after the rollback).
    static void deleteRMMactivity(int mid, int aid, int lid, int lcid);

    // The measures linked to activity aid (measurement id, LID and LCID only).
    // Empty after a database error.
    static T_5400List getListe_LCID(int mid, int aid);

    // Deletes the measures of the list with their local controls and all their
    // links (to whatever activity), in one transaction.
    static void deleteRMMbyLCID(const T_5400List& liste);

    // Activity of the first link of the measure; 0 when none or after an error.
    static int getAID(int MID, int LID, int LCID);

    // Whether the series holds a link, narrowed by AID and LID when not empty.
    static bool checken_RMM(const QString& MID, const QString& AID, const QString& LID);
};
