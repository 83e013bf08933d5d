#pragma once
// The sampling part of a measurement series: samples (ST_3000), sample points
// that link a sample to an activity (ST_3100), the measuring points the entry
// window keeps in memory, and the read-only sampling devices (ST_0800).
//
// Service operations use no state of an object: they are static, and a
// caller may still call them on any instance. Reads run
// on NDM->IBSQL1, writes on NDM->IBSQL2. A database error (or a value that
// cannot become its column's type) in an operation with a handler shows the
// database-error box, rolls back and gives the failure value; the look-ups of
// devices and code lists and the deletes by activity let errors propagate.
#include <QByteArray>
#include <QString>
#include <QStringList>
#include <memory>
#include <vector>

class TSampleData;
class TPoints;
class TSamplePoints;
class TDevices;
namespace kelpo {
class RowWriter;
class WriteScope;
}

using TSampleList = std::vector<std::unique_ptr<TSampleData>>;
using TPointsList = std::vector<std::unique_ptr<TPoints>>;
using TSamplePointsList = std::vector<std::unique_ptr<TSamplePoints>>;
using TDevicesList = std::vector<std::unique_ptr<TDevices>>;

// One sample of the series (row of ST_3000). Codes hold -1 for NULL; dates
// and times are texts (empty for NULL); decimals are the text as typed.
class TSampleData {
public:
    int mST_3001_MID = 0;
    int mST_3002_MPID = 0;
    int mST_3003_SID = 0;
    int mST_3004_DID = 0;
    QString mST_3006_MEASDATE;
    QString mST_3007_MP_NAME;
    QString mST_3077_STRAT_REM;
    int mST_3008_SAMP_SIT = 0;
    int mST_3009_SAMPSPECS = 0;
    int mST_3010_SHIFTTASK = 0;
    QString mST_3011_DEVICE_CODE;
    QString mST_3012_ORGSAMPNO;
    QString mST_3013_ORGDEVICENO;
    QString mST_3014_SAMP_START;
    QString mST_3015_SAMP_STOP;
    QString mST_3016_SAMPTIME;
    QString mST_3017_REM;
    int mST_3020_COLLECTION = 0;
    QString mST_3021_SAMPL_CARRIER;
    QString mST_3024_COLL_MAERTIAL;
    QString mST_3025_COLL_REM;
    QString mST_3028_TIME_INTERVAL;
    QString mST_3029_AVER_INTERVAL;
    int mST_3030_IMPACTORY = 0;
    QString mST_3032_IMPACT_DESC;
    int mST_3035_DILUTION = 0;
    QString mST_3036_DILUTION_1;
    QString mST_3037_DILUTION_2;
    QString mST_3040_VOL_FLOW;
    int mST_3041_VOL_FLOW_UNIT = 0;
    int mST_3050_BLANK = 0;
    QString mST_3070_AIR_VELOCITY;
    QString mst_3090_REM;              // loaded only; the save writes the strategy remark there
    int mLfdnr = 0;

    // The samples of series MID ordered by sample id; nullptr after an error.
    static std::unique_ptr<TSampleList> load_Samples(int MID);
    // Replaces every sample of the series of the first element. A measurement
    // date that is no date is emptied in the row and stored as NULL. An empty
    // list raises std::invalid_argument before anything is touched.
    static bool save_Samples(TSampleList& liste);
    // The same as part of the caller's unit of work: nothing is committed.
    static bool save_Samples(kelpo::WriteScope& scope, TSampleList& liste);
    // The rows a save of the list writes (kelpo::rowsImage): a list whose
    // image is the one it was read as holds no change.
    static QByteArray savedImage(const TSampleList& liste);
    // Deletes the sample points and then the samples of series mid (of sample
    // sid only, when sid is not 0) in one transaction.
    static bool delete_Sample(int mid, int sid);
    static bool delete_Sample(kelpo::WriteScope& scope, int mid, int sid);
    static TSampleData* findSamplebyID(const TSampleList& liste, int id);

    // The last device of the list with exactly that internal name.
    static TDevices* findDevice(const QString& Intern_Name, const TDevicesList& liste);
    // Devices that have a device class, of the institute when instituteID is
    // not empty (a text that is no integer raises ValueError).
    static std::unique_ptr<TDevicesList> getDevices(const QString& instituteID);
    static QString getDeviceTitlebycode(int language, const QString& code);
    static QString getDeviceInternalNamebydid(int did);
    // Code lists: "-1" (no default), then "title=code" lines.
    static QStringList getCollectionMedia(int language);
    // "title=code" lines of the level-5 device classes, with no header line.
    static QStringList getDeviceClass(int language);
    static QStringList load_SampleCarrier(int language);
};

// A sample point: sample mST_3103_SID of measuring point mST_3102_MP_ID
// linked to activity mST_3105_AID (row of ST_3100).
class TPoints {
public:
    int mST_3101_MID = 0;
    int mST_3102_MP_ID = 0;
    int mST_3103_SID = 0;
    int mST_3104_AID_LINK_RID = 0;
    int mST_3105_AID = 0;
    QString mST_3114_SAMP_START;
    QString mST_3115_SAMP_STOP;
    QString mST_3125_AC_TIMESTART;
    QString mST_3126_AC_TIMESTOP;
    int mST_3130_FUNCTION = 0;
    int mST_3132_SECSOURCE = 0;
    int mST_3140_DIST_SOURCE = 0;
    int mST_3142_DIST_WORKER = 0;
    int mST_3144_DIST_VENTIL = 0;
    int mST_3152_NEARFIELD = 0;
    int mLfdNr = 0;

    // The points of one sample, in the database's order. Never nullptr; empty
    // after an error (box shown), which `failed` tells when given.
    static std::unique_ptr<TPointsList> load_Point(int mid, int sid, bool* failed = nullptr);
    // Every point of the series in one read, in the database's order; each
    // sample's points keep the order load_Point gives them. Never nullptr.
    static std::unique_ptr<TPointsList> load_SeriesPoints(int mid);
    // The points of the series that have an activity, by sample and link id.
    static std::unique_ptr<TPointsList> loadalle_points(int mid);
    // Replace the points of the first element's sample (a secondary-source
    // code of -1 is stored as -1), or of its whole series (stored as NULL).
    // False after an error; an empty list raises std::invalid_argument.
    static bool save_Point(const TPointsList& liste);
    static bool save_allePoint(const TPointsList& liste);
    // The same as part of the caller's unit of work: nothing is committed.
    static bool save_Point(kelpo::WriteScope& scope, const TPointsList& liste);
    static bool save_allePoint(kelpo::WriteScope& scope, const TPointsList& liste);
    // The rows a save of the list writes (kelpo::rowsImage): a list whose
    // image is the one it was read as holds no change.
    static QByteArray savedImage(const TPointsList& liste);
    // Every stored point of sample sid of series mid takes the sample's
    // start and stop (date-time texts, empty for NULL), as part of the
    // caller's unit of work. False after an error (box shown).
    static bool setSampleTimes(kelpo::WriteScope& scope, int mid, int sid, const QString& start,
                               const QString& stop);
    // Every stored point of series mid linked to activity aid takes the
    // activity's start and stop as its copy (date-time texts, empty for
    // NULL), as part of the caller's unit of work; a point that holds them
    // already is not written. False after an error (box shown).
    static bool setActivityTimes(kelpo::WriteScope& scope, int mid, int aid, const QString& start,
                                 const QString& stop);
    // Every stored point of sample sid of series mid takes the sample's
    // measuring point (NULL when mpid is not above 0), as part of the
    // caller's unit of work. False after an error (box shown).
    static bool setMeasuringPoint(kelpo::WriteScope& scope, int mid, int sid, int mpid);
    // The next free link id of the series: 1 + the largest, 1 when none, 0
    // after an error.
    static int getmax_RID(int mid);
    static bool delete_Point(int mid, int sid, int rid);
    static bool delete_Point(kelpo::WriteScope& scope, int mid, int sid, int rid);
    // No handler: errors propagate (after a rollback).
    static void delete_Point_activity(int mid, int aid);
    static void entferneactivity(int mid, int aid);
    // Whether the series holds a point of that activity and sample; the three
    // texts must be integers.
    static bool checken_Points(const QString& MID, const QString& AID, const QString& SID);
    static TPoints* findPointbyLfdnr(const TPointsList& liste, int lfdnr);
    static TPoints* findPoint(const TPointsList& liste, int sid, int aid);
};

// A measuring point as the entry window lists it; never stored as such.
class TSamplePoints {
public:
    int mMPID = 0;
    int mSID = 0;
    QString mMPName;
    int mLfdnr = 0;

    static TSamplePoints* findPointbyID(const TSamplePointsList& liste, int id);
};

// A sampling device of an institute (ST_0800), read only; NULLs read as 0 / "".
class TDevices {
public:
    int mSt_0801_IID = 0;
    int mSt_0802_DID = 0;
    QString mSt_0803_SERNO;
    QString mSt_0804_INTERN_NAME;
    QString mSt_0810_DEVICE_CODE;
    int mST_0820_COLLECTION = 0;
    QString mST_0828_TIINTER;
    double mST_0840_VOL = 0.0;
    int mST_0841_VOL_DIM = 0;
};
