// Opening a series in the entry window as the user opens it, against the
// bare reads of what that command reads, both in this run.
//
// The user's open: the number typed into the series field and the field
// left (a warm open), or, in a window just made, the double click on the
// series in the overview (the first open). Timed from the key or the click
// to the window shown again, laid out and painted (offscreen): the series
// look-up, the reconnect check, the question before an open, the reads of
// every page, the activity tree and the paint. The typing and the overview
// (Ctrl+F) are the user's steps before and are not timed.
//
// The reference: the statements that command runs, the same texts with the
// same parameters, in one read-only transaction through our layer, each
// value taken the way the window's data classes take it (rows held as
// texts, the typed rows' columns by type, the activity tree's ids and times
// as numbers, code lists as texts) into plain arrays; the warm reference's
// statements stay prepared from one read to the next as the window's do,
// the first reference prepares its own. Both sides of a round hear every
// row fetched (a checksum of every value of every row read, in any order of
// the rows); the round counts only when the two checksums are equal, else
// the benchmark fails. The window's lists and activity tree are checked
// against the rows stored, and the window must have painted.
//
// The series at size 1x: 50 locations with 4 measures each, 200 samples
// with 5 points each, 40 activities, 30 workers with 5 periods each,
// 40 materials; 4x and 8x have that many times of each. Process CPU time,
// sides alternated within each round, the database in /dev/shm where there
// is one.
// Figures (last lines, each after its min/median/max line and a line
// saying what its reference does):
//   "open ratio": a warm open (the same series opened just before, so that
//                 closing a series of another size is not part of it) / the
//                 warm reference read, the largest of the per-size medians;
//   "open first ratio": the first open of a window just made on a fresh
//                 connection / the reference's first read in the same state
//                 (the database opened anew, a window made and its overview
//                 shown), its statements prepared in the timing.
#include "bench/OpenSeries.h"
#include "controls/TAlignStringGrid.h"
#include "controls/TXEdit.h"
#include "core/ActivityRelations.h"
#include "core/KelpoAdmin.h"
#include "core/NDM.h"
#include "core/RowValues.h"
#include "core/Uebersetzer.h"
#include "entry/F_start.h"
#include "entry/pages/SeriesPage.h"
#include "platform/AdminCredentials.h"
#include "platform/FbStatement.h"
#include "platform/FbTransaction.h"
#include "platform/Messenger.h"

#include "core/TreeModel.h"
#include "controls/TreeView.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>

#include <algorithm>
#include <cstring>
#include <ctime>
#include <iostream>
#include <map>
#include <memory>
#include <stdexcept>
#include <unordered_map>
#include <vector>

namespace {

using openseries::exec;
using openseries::storeSeries;

constexpr int kBaseMid = 2501000;
const int kSizes[] = {1, 4, 8};

double cpuMs()
{
    timespec ts{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &ts);
    return double(ts.tv_sec) * 1e3 + double(ts.tv_nsec) / 1e6;
}

// ---- what was read: every value of every row fetched -------------------------

struct ReadSum {
    quint64 sum = 0;     // of the rows' hashes: the rows' order is no part of it
    qint64 rows = 0;
    qint64 values = 0;
    bool operator==(const ReadSum& o) const { return sum == o.sum && rows == o.rows && values == o.values; }
};
ReadSum heard;

quint64 fnv(quint64 h, const void* data, std::size_t n)
{
    const auto* p = static_cast<const unsigned char*>(data);
    for (std::size_t i = 0; i < n; ++i) {
        h ^= p[i];
        h *= 1099511628211ull;
    }
    return h;
}

// Each value by its column's position and kind and as the engine gave it.
void hearRow(const fb::Statement& st)
{
    quint64 h = 14695981039346656037ull;
    const int n = st.columnCount();
    for (int c = 0; c < n; ++c) {
        const auto type = st.columnInfo(c).type;
        const int tag[2] = {c, int(type)};
        h = fnv(h, tag, sizeof tag);
        if (st.isNull(c)) {
            h = fnv(h, "\1", 1);
            continue;
        }
        using T = fb::Statement::ColumnType;
        switch (type) {
        case T::Text: {
            const QByteArrayView b = st.textBytes(c);
            h = fnv(h, b.data(), std::size_t(b.size()));
            break;
        }
        case T::Integer:
        case T::BigInt:
        case T::Boolean: {
            const qint64 v = st.int64At(c);
            h = fnv(h, &v, sizeof v);
            break;
        }
        case T::Numeric:
        case T::Float: {
            const double v = st.doubleAt(c);
            h = fnv(h, &v, sizeof v);
            break;
        }
        case T::Date:
        case T::Time:
        case T::Timestamp: {
            const qint64 v = st.msecsAt(c);
            h = fnv(h, &v, sizeof v);
            break;
        }
        default:
            break;   // a blob: its kind and whether it is NULL
        }
    }
    heard.sum += h;
    ++heard.rows;
    heard.values += n;
}

// `work` with every row fetched heard; the sum of what it read.
template <class Work>
ReadSum hearing(Work&& work)
{
    heard = {};
    fb::Statement::setRowHook(hearRow);
    work();
    fb::Statement::setRowHook(nullptr);
    return heard;
}

// `work` heard and timed: the sum of what it read, its CPU time in `ms`.
template <class Work>
ReadSum timedHearing(double& ms, Work&& work)
{
    return hearing([&] {
        const double t = cpuMs();
        work();
        ms = cpuMs() - t;
    });
}

void expectSame(const ReadSum& ours, const ReadSum& ref, const std::string& what)
{
    if (ours == ref)
        return;
    throw std::runtime_error(what + ": the window and the reference read different values (window " +
                             std::to_string(ours.rows) + " rows, " + std::to_string(ours.values) +
                             " values; reference " + std::to_string(ref.rows) + " rows, " +
                             std::to_string(ref.values) + " values, checksums " + std::to_string(ours.sum) +
                             " and " + std::to_string(ref.sum) + ")");
}

// ---- the reference -------------------------------------------------------------

// How the window's data classes take the values of a statement's rows.
enum class Take {
    Texts,   // rows held as texts: every value as its stored text
    Typed,   // texts as texts, numbers as numbers, dates and times as their texts, blobs as values
    Links,   // the activity tree: ids as numbers, times as date and time
    Codes,   // code lists and look-ups: every value as text
};

struct Param {
    const char* name;
    int number = 0;
    const char* text = nullptr;   // a text parameter; "MID" alone is the series
};

struct Read {
    const char* sql;
    Take take;
    std::vector<Param> params;
};

const char* const kLookUp =
    "SELECT ST_0001_MEASUREID FROM ST_0000 WHERE ST_0001_MEASUREID = :MID AND ST_0002_INSTITUTEID = :IID";
const char* const kHeader =
    "SELECT ST_0001_MEASUREID, ST_0002_INSTITUTEID, ST_0003_USERID, ST_0004_STUDYID, ST_0005_INPUTDATE, "
    "ST_0006_MEASURESTRATEGY, ST_0091_OECD, ST_0092_OECD_2, ST_0093_OECD_3, ST_0010_INTERN_CODE, "
    "ST_0012_PUB_REGUL, ST_0013_PUB_REGUL_DATE, ST_0020_BLOCKINGID, ST_0021_BLOCKDATE, "
    "ST_0025_STATUS_WORK, ST_0030_CHANGEDATE, ST_0036_CALVERSION, ST_0040_CAMPAIGN, ST_0042_DATE_BEGIN, "
    "ST_0044_DATE_END, ST_0096_ENM_REM, UM_0502_INSTITUTE, ST_0000.RDB$RECORD_VERSION FROM ST_0000 LEFT "
    "JOIN UM_0500_INSTITUTE ON ST_0002_INSTITUTEID = UM_0501_IID WHERE 1 = 1 AND ST_0001_MEASUREID = :MID "
    "AND ST_0002_INSTITUTEID = :IID ORDER BY ST_0002_INSTITUTEID, ST_0001_MEASUREID DESC";
const char* const kFiles =
    "SELECT ST_2501_MID, ST_2502_FILE_ID, ST_2503_FILEPOSITION, ST_2504_MARKLOC, ST_2505_STORELOC, "
    "ST_2508_SORTNO, ST_2510_SHORT_NAME, ST_2511_FILENAME, ST_2512_EXT, ST_2520_VERSION, ST_2530_VALID, "
    "ST_2540_SECRET, ST_2580_REMARKS FROM ST_2500 WHERE ST_2501_MID = :MID AND ST_2503_FILEPOSITION IN "
    "(:POS0, :POS1)";
const char* const kRowMarks =
    "SELECT CAST('ST_0000' AS VARCHAR(16)), (SELECT FIRST 1 RDB$RECORD_VERSION FROM ST_0000 WHERE "
    "ST_0001_MEASUREID = :MID), (SELECT FIRST 1 CAST(COALESCE(CHAR_LENGTH(CAST(ST_0001_MEASUREID AS "
    "VARCHAR(2000))) || ':' || CAST(ST_0001_MEASUREID AS VARCHAR(2000)), '-') || '|' || "
    "COALESCE(CHAR_LENGTH(CAST(ST_0002_INSTITUTEID AS VARCHAR(2000))) || ':' || CAST(ST_0002_INSTITUTEID "
    "AS VARCHAR(2000)), '-') || '|' || COALESCE(CHAR_LENGTH(CAST(ST_0003_USERID AS VARCHAR(2000))) || ':' "
    "|| CAST(ST_0003_USERID AS VARCHAR(2000)), '-') || '|' || COALESCE(CHAR_LENGTH(CAST(ST_0004_STUDYID "
    "AS VARCHAR(2000))) || ':' || CAST(ST_0004_STUDYID AS VARCHAR(2000)), '-') || '|' || "
    "COALESCE(CHAR_LENGTH(CAST(ST_0005_INPUTDATE AS VARCHAR(2000))) || ':' || CAST(ST_0005_INPUTDATE AS "
    "VARCHAR(2000)), '-') || '|' || COALESCE(CHAR_LENGTH(CAST(ST_0006_MEASURESTRATEGY AS VARCHAR(2000))) "
    "|| ':' || CAST(ST_0006_MEASURESTRATEGY AS VARCHAR(2000)), '-') || '|' || "
    "COALESCE(CHAR_LENGTH(CAST(ST_0091_OECD AS VARCHAR(2000))) || ':' || CAST(ST_0091_OECD AS "
    "VARCHAR(2000)), '-') || '|' || COALESCE(CHAR_LENGTH(CAST(ST_0092_OECD_2 AS VARCHAR(2000))) || ':' || "
    "CAST(ST_0092_OECD_2 AS VARCHAR(2000)), '-') || '|' || COALESCE(CHAR_LENGTH(CAST(ST_0093_OECD_3 AS "
    "VARCHAR(2000))) || ':' || CAST(ST_0093_OECD_3 AS VARCHAR(2000)), '-') || '|' || "
    "COALESCE(CHAR_LENGTH(CAST(ST_0010_INTERN_CODE AS VARCHAR(2000))) || ':' || CAST(ST_0010_INTERN_CODE "
    "AS VARCHAR(2000)), '-') || '|' || COALESCE(CHAR_LENGTH(CAST(ST_0012_PUB_REGUL AS VARCHAR(2000))) || "
    "':' || CAST(ST_0012_PUB_REGUL AS VARCHAR(2000)), '-') || '|' || "
    "COALESCE(CHAR_LENGTH(CAST(ST_0013_PUB_REGUL_DATE AS VARCHAR(2000))) || ':' || "
    "CAST(ST_0013_PUB_REGUL_DATE AS VARCHAR(2000)), '-') || '|' || "
    "COALESCE(CHAR_LENGTH(CAST(ST_0020_BLOCKINGID AS VARCHAR(2000))) || ':' || CAST(ST_0020_BLOCKINGID AS "
    "VARCHAR(2000)), '-') || '|' || COALESCE(CHAR_LENGTH(CAST(ST_0021_BLOCKDATE AS VARCHAR(2000))) || ':' "
    "|| CAST(ST_0021_BLOCKDATE AS VARCHAR(2000)), '-') || '|' || "
    "COALESCE(CHAR_LENGTH(CAST(ST_0025_STATUS_WORK AS VARCHAR(2000))) || ':' || CAST(ST_0025_STATUS_WORK "
    "AS VARCHAR(2000)), '-') || '|' || COALESCE(CHAR_LENGTH(CAST(ST_0036_CALVERSION AS VARCHAR(2000))) || "
    "':' || CAST(ST_0036_CALVERSION AS VARCHAR(2000)), '-') || '|' || "
    "COALESCE(CHAR_LENGTH(CAST(ST_0040_CAMPAIGN AS VARCHAR(2000))) || ':' || CAST(ST_0040_CAMPAIGN AS "
    "VARCHAR(2000)), '-') || '|' || COALESCE(CHAR_LENGTH(CAST(ST_0042_DATE_BEGIN AS VARCHAR(2000))) || "
    "':' || CAST(ST_0042_DATE_BEGIN AS VARCHAR(2000)), '-') || '|' || "
    "COALESCE(CHAR_LENGTH(CAST(ST_0044_DATE_END AS VARCHAR(2000))) || ':' || CAST(ST_0044_DATE_END AS "
    "VARCHAR(2000)), '-') || '|' || COALESCE(CHAR_LENGTH(CAST(ST_0096_ENM_REM AS VARCHAR(2000))) || ':' "
    "|| CAST(ST_0096_ENM_REM AS VARCHAR(2000)), '-') AS VARCHAR(8000)) FROM ST_0000 WHERE "
    "ST_0001_MEASUREID = :MID), CAST(NULL AS CHAR(8) CHARACTER SET OCTETS) FROM RDB$DATABASE UNION ALL "
    "SELECT CAST('ST_1000' AS VARCHAR(16)), (SELECT FIRST 1 RDB$RECORD_VERSION FROM ST_1000 WHERE "
    "ST_1001_MID = :MID), CAST(NULL AS VARCHAR(8000)), CAST(NULL AS CHAR(8) CHARACTER SET OCTETS) FROM "
    "RDB$DATABASE UNION ALL SELECT CAST('ST_2000' AS VARCHAR(16)), (SELECT FIRST 1 RDB$RECORD_VERSION "
    "FROM ST_2000 WHERE ST_2001_MID = :MID), CAST(NULL AS VARCHAR(8000)), CAST(NULL AS CHAR(8) CHARACTER "
    "SET OCTETS) FROM RDB$DATABASE UNION ALL SELECT CAST('ST_2500' AS VARCHAR(16)), (SELECT FIRST 1 "
    "RDB$RECORD_VERSION FROM ST_2500 WHERE ST_2501_MID = :MID), CAST(NULL AS VARCHAR(8000)), CAST(NULL AS "
    "CHAR(8) CHARACTER SET OCTETS) FROM RDB$DATABASE UNION ALL SELECT CAST('ST_3000' AS VARCHAR(16)), "
    "(SELECT FIRST 1 RDB$RECORD_VERSION FROM ST_3000 WHERE ST_3001_MID = :MID), CAST(NULL AS "
    "VARCHAR(8000)), CAST(NULL AS CHAR(8) CHARACTER SET OCTETS) FROM RDB$DATABASE UNION ALL SELECT "
    "CAST('ST_3100' AS VARCHAR(16)), (SELECT FIRST 1 RDB$RECORD_VERSION FROM ST_3100 WHERE ST_3101_MID = "
    ":MID), CAST(NULL AS VARCHAR(8000)), CAST(NULL AS CHAR(8) CHARACTER SET OCTETS) FROM RDB$DATABASE "
    "UNION ALL SELECT CAST('ST_4000' AS VARCHAR(16)), (SELECT FIRST 1 RDB$RECORD_VERSION FROM ST_4000 "
    "WHERE ST_4001_MID = :MID), CAST(NULL AS VARCHAR(8000)), CAST(NULL AS CHAR(8) CHARACTER SET OCTETS) "
    "FROM RDB$DATABASE UNION ALL SELECT CAST('ST_5000' AS VARCHAR(16)), (SELECT FIRST 1 "
    "RDB$RECORD_VERSION FROM ST_5000 WHERE ST_5001_MID = :MID), CAST(NULL AS VARCHAR(8000)), CAST(NULL AS "
    "CHAR(8) CHARACTER SET OCTETS) FROM RDB$DATABASE UNION ALL SELECT CAST('ST_5100' AS VARCHAR(16)), "
    "(SELECT FIRST 1 RDB$RECORD_VERSION FROM ST_5100 WHERE ST_5101_MID = :MID), CAST(NULL AS "
    "VARCHAR(8000)), CAST(NULL AS CHAR(8) CHARACTER SET OCTETS) FROM RDB$DATABASE UNION ALL SELECT "
    "CAST('ST_5300' AS VARCHAR(16)), (SELECT FIRST 1 RDB$RECORD_VERSION FROM ST_5300 WHERE ST_5301_MID = "
    ":MID), CAST(NULL AS VARCHAR(8000)), CAST(NULL AS CHAR(8) CHARACTER SET OCTETS) FROM RDB$DATABASE "
    "UNION ALL SELECT CAST('ST_5400' AS VARCHAR(16)), (SELECT FIRST 1 RDB$RECORD_VERSION FROM ST_5400 "
    "WHERE ST_5401__MID = :MID), CAST(NULL AS VARCHAR(8000)), CAST(NULL AS CHAR(8) CHARACTER SET OCTETS) "
    "FROM RDB$DATABASE UNION ALL SELECT CAST('ST_5800' AS VARCHAR(16)), (SELECT FIRST 1 "
    "RDB$RECORD_VERSION FROM ST_5800 WHERE ST_5801_MID = :MID), CAST(NULL AS VARCHAR(8000)), CAST(NULL AS "
    "CHAR(8) CHARACTER SET OCTETS) FROM RDB$DATABASE UNION ALL SELECT CAST('ST_7000' AS VARCHAR(16)), "
    "(SELECT FIRST 1 RDB$RECORD_VERSION FROM ST_7000 WHERE ST_7001_MID = :MID), CAST(NULL AS "
    "VARCHAR(8000)), CAST(NULL AS CHAR(8) CHARACTER SET OCTETS) FROM RDB$DATABASE UNION ALL SELECT "
    "CAST('ST_8000' AS VARCHAR(16)), (SELECT FIRST 1 RDB$RECORD_VERSION FROM ST_8000 WHERE ST_8001_MID = "
    ":MID), CAST(NULL AS VARCHAR(8000)), CAST(NULL AS CHAR(8) CHARACTER SET OCTETS) FROM RDB$DATABASE "
    "UNION ALL SELECT CAST('ST_8000' AS VARCHAR(16)), CAST(NULL AS BIGINT), CAST(ST_8008_WID AS "
    "VARCHAR(8000)), CAST(RDB$DB_KEY AS CHAR(8) CHARACTER SET OCTETS) FROM ST_8000 WHERE ST_8001_MID = "
    ":MID";
const char* const kPremises =
    "SELECT ST_1001_MID, ST_1002_PID, ST_1003_PREMRUN, ST_1020_PREMSIZE, ST_1021_SIZECODE, "
    "ST_1022_DEP_SENARIO, ST_1023_BRANCHCODE, ST_1024_SHIFT_DURATION, ST_1025_NO_SHIFT, "
    "ST_1050_WORKERS_EXP, ST_1051_WORKERS_EXPCODE, ST_1090_REM FROM ST_1000 WHERE ST_1001_MID = :MID "
    "ORDER BY ST_1003_PREMRUN";
const char* const kPremiseMasters =
    "SELECT BAS_1102_PID, BAS_1103_IID, BAS_1104_PREMISE, BAS_1105_SORTNAME, BAS_1106_DEPARTMENT, "
    "BAS_1107_PLACE, BAS_1108_COUNTRY, BAS_1120_PREMSIZE, BAS_1121_SIZECODE, BAS_1122_DEP_SENARIO, "
    "BAS_1123_BRANCHCODE, BAS_1124_SHIFT_DURATION, BAS_1125_NO_SHIFT, BAS_1140_USED, BAS_1142_ID_SECRET, "
    "BAS_1150_WORKERS_EXP, BAS_1151_WORKERS_EXPCODE, BAS_1190_REM FROM BAS_1100 ORDER BY "
    "BAS_1104_PREMISE, BAS_1102_PID";
const char* const kSources =
    "SELECT * FROM ST_5100 WHERE ST_5101_MID = :MID";
const char* const kActivities =
    "SELECT * FROM ST_5000 WHERE ST_5001_MID = :MID ORDER BY ST_5005_AID";
const char* const kActivityTitle =
    "SELECT FIRST 1 ACT_TITEL FROM ACTIVITY_CLASS WHERE ACT_VALID = 0 AND ACT_LANG = :LANG AND ACT_CODE = "
    ":CODE";
const char* const kDevices =
    "SELECT D.* FROM ST_0800 D WHERE EXISTS (SELECT 1 FROM DEVICES_CLASS C WHERE C.DEV_CODE = "
    "D.ST_0810_DEVICE_CODE) AND D.ST_0801_IID = :IID";
const char* const kSamples =
    "SELECT * FROM ST_3000 WHERE ST_3001_MID = :MID";
const char* const kPoints =
    "SELECT * FROM ST_3100 WHERE ST_3101_MID = :MID AND ST_3103_SID = :SID";
const char* const kLocations =
    "SELECT ST_2001_MID, ST_2002_PID, ST_2003_LID, ST_2004_LOCATIONKIND, ST_2005_LOCATION, "
    "ST_2006_SAMPLOC, ST_2007_LOCATIONSEN, ST_2015_LENGTH, ST_2016_WIDTH, ST_2017_HIGHT, ST_2020_VOLUMNE, "
    "ST_2030_NO_WORKERS, ST_2031_IN_WORKERS, ST_2040_HOUSEKEEP, ST_2050_REM FROM ST_2000 WHERE "
    "ST_2001_MID = :MID ORDER BY ST_2003_LID";
const char* const kMeasures =
    "SELECT ST_4001_MID, ST_4002_PNO, ST_4003_LID, ST_4004_LCID, ST_4015_RRM_BEGIN, ST_4016_RRM_END, "
    "ST_4035_SEGREGATION, ST_4040_VENTILATION, ST_4041_EFF_VENT, ST_4042_ACH, ST_4044_OP_AIRFLOW, "
    "ST_4050_FILTER_YN, ST_4051_FILTER_GROUP, ST_4052_FILTER_CLASS, ST_4055_RECIRC, ST_4070_RH, "
    "ST_4072_AIRFLOW, ST_4076_WD, ST_4078_AIR_PRESURE, ST_4080_TEMP, ST_4081_TEMP_DIM, ST_4090_REM, "
    "ST_4095_REM_INDOOR FROM ST_4000 WHERE ST_4001_MID = :MID AND ST_4003_LID = :LID ORDER BY "
    "ST_4003_LID, ST_4004_LCID";
const char* const kWorkers =
    "SELECT ST_8001_MID, ST_8008_WID, ST_8020_WNO, ST_8021_JOBNAME, ST_8022_JOBCODE, ST_8030_TRAINED, "
    "ST_8032_BRIEFED, ST_8052_SHAVEN, ST_8056_TRAIN_WEAR, ST_8057_TRAIN_STORE, ST_8058_TRAIN_MAIN, "
    "ST_8090_REMARKS_WORK FROM ST_8000 WHERE ST_8001_MID = :MID ORDER BY ST_8008_WID";
const char* const kMaterials =
    "SELECT * FROM ST_7000 WHERE ST_7001_MID = :MID ORDER BY ST_7002_MATRUN";
const char* const kProducts =
    "SELECT b.ST_7104_IIDUSER, b.ST_7105_RUNMAT, b.ST_7107_PRODUCTID, b.ST_7108_PUB_REGUL, "
    "b.ST_7110_PURE, b.ST_7111_INGREDIENT, b.ST_7112_PARENT, b.ST_7114_NANO_YN, b.ST_7116_PRODNAME, "
    "b.ST_7117_TRADEDNAME, b.ST_7118_PRODVERSION, b.ST_7119_NOTATION, b.ST_7120_PRODUCER, b.ST_7121_CAS, "
    "b.ST_7123_OECD, b.ST_7124_KIND_DENS, b.ST_7125_DENSITY, b.ST_7126_DENSITY_UNIT, b.ST_7130_PRODFORM, "
    "b.ST_7131_VISCOSITY, b.ST_7132_DUSTINESS_CAT, b.ST_7135_DUST_MEAS_SYSTEM, b.ST_7136_DUSTINESS_MEAS, "
    "b.ST_7137_DUSTINESS_UNIT, b.ST_7140_MOISTURE_CONT, b.ST_7141_MOLMASS, b.ST_7145_BET, "
    "b.ST_7146_BET_UNIT, b.ST_7150_PROD_CODE, b.ST_7160_CONC, b.ST_7161_CONC_UNIT, b.ST_7170_CHILD_YN, "
    "b.ST_7171_CHILD_COUNT, b.ST_7172_CHILD_LIST, b.ST_7180_PARTICLE, b.ST_7182_VSPEZ_AREA, "
    "b.ST_7186_COATING_YN, b.ST_7188_DOPING_YN, b.ST_7190_REMARKS FROM ST_7000 s JOIN BAS_7100 b ON "
    "b.ST_7107_PRODUCTID = s.ST_7007_PRODUCTID WHERE s.ST_7001_MID = :MID";
const char* const kUsedMaterials =
    "SELECT * FROM ST_5300 WHERE ST_5301_MID = :MID ORDER BY ST_5305_AID, ST_5308_SORT";
const char* const kPointLinks =
    "SELECT ST_3103_SID, ST_3105_AID, ST_3114_SAMP_START, ST_3115_SAMP_STOP FROM ST_3100 WHERE "
    "ST_3101_MID = :MID";
const char* const kMeasureLinks =
    "SELECT ST_5403_LID, ST_5404_LCID, ST_5405_AID, ST_5415_RRM_BEGIN, ST_5416_RRM_END FROM ST_5400 WHERE "
    "ST_5401__MID = :MID";
const char* const kMeasureKeys =
    "SELECT ST_4003_LID, ST_4004_LCID FROM ST_4000 WHERE ST_4001_MID = :MID";
const char* const kPeriods =
    "SELECT ST_5808_WID, ST_5809_RID, ST_5805_AID, ST_5820_WORK_BEGIN, ST_5821_WORK_END FROM ST_5800 "
    "WHERE ST_5801_MID = :MID";
const char* const kUsedLinks =
    "SELECT ST_5305_AID FROM ST_5300 WHERE ST_5301_MID = :MID ORDER BY ST_5305_AID, ST_5308_SORT";
const char* const kCodes =
    "SELECT BD_DESCRIPTION, BD_CODE_NR, BD_DEFAULT FROM BASICDATATABLE WHERE BD_VALID = :VALID AND "
    "BD_LANG = :LANG AND BD_FIELD_NO = :FELD ORDER BY BD_SORT, BD_CODE_NR";
const char* const kCountries =
    "SELECT C_NAME, C_NUMBER FROM COUNTRY WHERE C_LANG = :LANG ORDER BY C_NAME";
const char* const kAllCodes =
    "SELECT BD_FIELD_NO, BD_DESCRIPTION, BD_CODE_NR, BD_DEFAULT FROM BASICDATATABLE WHERE BD_VALID = "
    ":VALID AND BD_LANG = :LANG ORDER BY BD_FIELD_NO, BD_SORT, BD_CODE_NR";
const char* const kUnits =
    "SELECT VDIM_DIM, VDIM_CODE, VDIM_DEFAULT FROM VIEWFIELDDIMENS WHERE VDIM_FIELD = :FELD AND "
    "VDIM_VALID = :VALID AND VDIM_LANG = :LANG";
const char* const kDeviceKinds =
    "SELECT DEV_SHORT_TITEL, DEV_CODE FROM DEVICES_CLASS WHERE DEV_LANG = :LANG AND DEV_LEVEL = 5";
const char* const kMedia =
    "SELECT CM_SHORT_TITLE, CM_CODE FROM COLLECTION_MEDIA WHERE CM_LANG = :LANG ORDER BY CM_CODE";
const char* const kRmmClasses =
    "SELECT RMM_RID, RMM_LANG, RMM_CODE, RMM_CLASS, RMM_SUBCLASS, RMM_SUBSUBCLASS, RMM_LEVEL, RMM_VALID, "
    "RMM_TITEL, RMM_DEFINITION, RMM_HELP_LINK, RMM_PICT_ID, RMM_PIC_FILETYP, RMM_SHOW_VENT FROM RMM_CLASS "
    "WHERE RMM_LANG = :LANG ORDER BY RMM_CODE";
const char* const kFilterGroups =
    "SELECT DISTINCT FIL_GROUP, FIL_TYP FROM FILTER_CLASS WHERE FIL_LANG = :LANG AND FIL_VALID = 0 ORDER "
    "BY FIL_GROUP, FIL_TYP";
const char* const kFilters =
    "SELECT FIL_CLASS, FIL_CODE_NR FROM FILTER_CLASS WHERE FIL_LANG = :LANG AND FIL_VALID = 0 ORDER BY "
    "FIL_GROUP, FIL_CODE_NR";
const Read kWarmReads[] = {
    {kLookUp, Take::Texts, {{"MID"}, {"IID", 1}}},
    {kHeader, Take::Texts, {{"MID"}, {"IID", 1}}},
    {kFiles, Take::Texts, {{"MID"}, {"POS0", 0, "M"}, {"POS1", 0, "I"}}},
    {kRowMarks, Take::Typed, {{"MID"}}},
    {kPremises, Take::Texts, {{"MID"}}},
    {kPremiseMasters, Take::Texts, {}},
    {kSources, Take::Typed, {{"MID"}}},
    {kActivities, Take::Typed, {{"MID"}}},
    {kActivityTitle, Take::Codes, {{"LANG", 1}, {"CODE", 0, ""}}},
    {kDevices, Take::Typed, {{"IID", 1}}},
    {kSamples, Take::Typed, {{"MID"}}},
    {kPoints, Take::Typed, {{"MID"}, {"SID", 1}}},
    {kLocations, Take::Texts, {{"MID"}}},
    {kMeasures, Take::Typed, {{"MID"}, {"LID", 1}}},
    {kWorkers, Take::Texts, {{"MID"}}},
    {kMaterials, Take::Typed, {{"MID"}}},
    {kProducts, Take::Texts, {{"MID"}}},
    {kUsedMaterials, Take::Typed, {{"MID"}}},
    {kPointLinks, Take::Links, {{"MID"}}},
    {kMeasureLinks, Take::Links, {{"MID"}}},
    {kMeasureKeys, Take::Links, {{"MID"}}},
    {kPeriods, Take::Links, {{"MID"}}},
    {kUsedLinks, Take::Links, {{"MID"}}},
};
const Read kFirstReads[] = {
    {kHeader, Take::Texts, {{"MID"}, {"IID", 1}}},
    {kHeader, Take::Texts, {{"MID"}, {"IID", 1}}},
    {kFiles, Take::Texts, {{"MID"}, {"POS0", 0, "M"}, {"POS1", 0, "I"}}},
    {kRowMarks, Take::Typed, {{"MID"}}},
    {kCodes, Take::Codes, {{"FELD", 1021}, {"LANG", 1}, {"VALID", 0}}},
    {kCodes, Take::Codes, {{"FELD", 1051}, {"LANG", 1}, {"VALID", 0}}},
    {kCodes, Take::Codes, {{"FELD", 1142}, {"LANG", 1}, {"VALID", 0}}},
    {kCountries, Take::Codes, {{"LANG", 1}}},
    {kPremises, Take::Texts, {{"MID"}}},
    {kPremiseMasters, Take::Texts, {}},
    {kAllCodes, Take::Codes, {{"VALID", 0}, {"LANG", 1}}},
    {kUnits, Take::Codes, {{"FELD", 5069}, {"LANG", 1}, {"VALID", 0}}},
    {kSources, Take::Typed, {{"MID"}}},
    {kActivities, Take::Typed, {{"MID"}}},
    {kActivityTitle, Take::Codes, {{"LANG", 1}, {"CODE", 0, ""}}},
    {kDevices, Take::Typed, {{"IID", 1}}},
    {kDeviceKinds, Take::Codes, {{"LANG", 1}}},
    {kMedia, Take::Codes, {{"LANG", 1}}},
    {kUnits, Take::Codes, {{"FELD", 3041}, {"LANG", 1}, {"VALID", 0}}},
    {kSamples, Take::Typed, {{"MID"}}},
    {kPoints, Take::Typed, {{"MID"}, {"SID", 1}}},
    {kLocations, Take::Texts, {{"MID"}}},
    {kRmmClasses, Take::Typed, {{"LANG", 1}}},
    {kUnits, Take::Codes, {{"FELD", 4081}, {"LANG", 1}, {"VALID", 0}}},
    {kUnits, Take::Codes, {{"FELD", 4131}, {"LANG", 1}, {"VALID", 0}}},
    {kFilterGroups, Take::Codes, {{"LANG", 1}}},
    {kFilters, Take::Codes, {{"LANG", 1}}},
    {kMeasures, Take::Typed, {{"MID"}, {"LID", 1}}},
    {kWorkers, Take::Texts, {{"MID"}}},
    {kUnits, Take::Codes, {{"FELD", 7026}, {"LANG", 1}, {"VALID", 0}}},
    {kUnits, Take::Codes, {{"FELD", 7037}, {"LANG", 1}, {"VALID", 0}}},
    {kUnits, Take::Codes, {{"FELD", 7046}, {"LANG", 1}, {"VALID", 0}}},
    {kUnits, Take::Codes, {{"FELD", 7061}, {"LANG", 1}, {"VALID", 0}}},
    {kMaterials, Take::Typed, {{"MID"}}},
    {kProducts, Take::Texts, {{"MID"}}},
    {kUnits, Take::Codes, {{"FELD", 5321}, {"LANG", 1}, {"VALID", 0}}},
    {kUsedMaterials, Take::Typed, {{"MID"}}},
    {kPointLinks, Take::Links, {{"MID"}}},
    {kMeasureLinks, Take::Links, {{"MID"}}},
    {kMeasureKeys, Take::Links, {{"MID"}}},
    {kPeriods, Take::Links, {{"MID"}}},
    {kUsedLinks, Take::Links, {{"MID"}}},
};


// The values read, held as the window's lists hold them.
struct Taken {
    std::vector<QString> texts;
    std::vector<qint64> numbers;
    std::vector<double> reals;
    std::vector<kelpo::rowvalues::DateTimeValue> times;
    std::vector<QVariant> others;
    void clear()
    {
        texts.clear();
        numbers.clear();
        reals.clear();
        times.clear();
        others.clear();
    }
};

// The reads of one command on `db`: each distinct text one statement,
// prepared at its first use and kept.
class Reference {
public:
    Reference(fb::Attachment& db, const Read* reads, std::size_t count)
        : db_(db), tr_(db, fb::Transaction::Mode::ReadOnly), reads_(reads, reads + count)
    {
    }

    // The rows read.
    qint64 read(int mid)
    {
        db_.ping();
        taken_.clear();
        qint64 rows = 0;
        tr_.start();
        for (const Read& r : reads_) {
            Kept& k = statement(r.sql);
            fb::Statement& st = *k.st;
            for (const Param& p : r.params)
                st.setParam(QLatin1String(p.name), std::strcmp(p.name, "MID") == 0 ? QVariant(mid)
                                                   : p.text                        ? QVariant(QString::fromLatin1(p.text))
                                                                                   : QVariant(p.number));
            st.execute();
            if (k.types.empty())
                for (int c = 0; c < st.columnCount(); ++c)
                    k.types.push_back(st.columnInfo(c).type);
            const int n = int(k.types.size());
            while (st.fetch()) {
                ++rows;
                for (int c = 0; c < n; ++c)
                    take(st, c, k.types[std::size_t(c)], r.take);
            }
        }
        tr_.commit();
        return rows;
    }

private:
    using T = fb::Statement::ColumnType;
    struct Kept {
        std::unique_ptr<fb::Statement> st;
        std::vector<T> types;
    };

    Kept& statement(const char* sql)
    {
        Kept& k = statements_[sql];
        if (!k.st) {
            k.st = std::make_unique<fb::Statement>(tr_);
            k.st->setSql(QString::fromLatin1(sql));
        }
        return k;
    }

    void take(const fb::Statement& st, int c, T type, Take how)
    {
        switch (how) {
        case Take::Texts:
            taken_.texts.push_back(kelpo::loadedText(st, c));
            return;
        case Take::Codes:
            taken_.texts.push_back(st.text(c));
            return;
        case Take::Links:
            if (type == T::Date || type == T::Timestamp || type == T::Time)
                taken_.times.push_back(kelpo::rowvalues::dateTimeValue(st, c));
            else
                taken_.numbers.push_back(st.isNull(c) ? 0 : st.int64At(c));
            return;
        case Take::Typed:
            switch (type) {
            case T::Text:
                taken_.texts.push_back(st.text(c));
                return;
            case T::Integer:
            case T::BigInt:
            case T::Boolean:
                taken_.numbers.push_back(st.int64At(c));
                return;
            case T::Numeric:
            case T::Float:
                taken_.reals.push_back(st.doubleAt(c));
                return;
            case T::Date:
            case T::Time:
            case T::Timestamp:
                taken_.texts.push_back(kelpo::rowvalues::dateTimeText(st, c));
                return;
            default:
                taken_.others.push_back(st.value(c));
                return;
            }
        }
    }

    fb::Attachment& db_;
    fb::Transaction tr_;
    std::vector<Read> reads_;
    std::unordered_map<const char*, Kept> statements_;
    Taken taken_;
};

// ---- the window ------------------------------------------------------------------

// The rows stored for the series, counted by the server table by table.
using TableRows = std::map<std::string, qint64>;

TableRows storedRows(int mid)
{
    static const std::pair<const char*, const char*> tables[] = {
        {"ST_0000", "ST_0001_MEASUREID"}, {"ST_1000", "ST_1001_MID"}, {"ST_2000", "ST_2001_MID"},
        {"ST_3000", "ST_3001_MID"},       {"ST_3100", "ST_3101_MID"}, {"ST_5000", "ST_5001_MID"},
        {"ST_5100", "ST_5101_MID"},       {"ST_5300", "ST_5301_MID"}, {"ST_5400", "ST_5401__MID"},
        {"ST_5800", "ST_5801_MID"},       {"ST_7000", "ST_7001_MID"}, {"ST_8000", "ST_8001_MID"}};
    fb::Transaction tr(NDM->IBDb1, fb::Transaction::Mode::ReadOnly);
    tr.start();
    TableRows rows;
    for (const auto& [table, key] : tables) {
        fb::Statement st(tr);
        st.setSql(QStringLiteral("SELECT COUNT(*) FROM %1 WHERE %2 = ?").arg(QLatin1String(table), QLatin1String(key)));
        st.setParam(0, mid);
        st.execute();
        st.fetch();
        rows[table] = st.value(0).toLongLong();
    }
    tr.commit();
    return rows;
}

// What the window holds of the series after an open, table by table: the
// rows of its lists and the links of its activity tree of each kind.
TableRows shownRows(const TF_start& w)
{
    const TSeriesState& s = w.series;
    TableRows rows;
    rows["ST_0000"] = qint64(s.liste_measurement.size());
    rows["ST_1000"] = qint64(s.liste_Premise.size());
    rows["ST_2000"] = qint64(s.liste_locations.size());
    rows["ST_3000"] = qint64(s.liste_Samples.size());
    rows["ST_5000"] = qint64(s.liste_activity.size());
    qint64 sources = 0;
    for (const auto& a : s.liste_activity)
        sources += qint64(a->mSecondsource.size());
    rows["ST_5100"] = sources;
    qint64 used = 0;
    for (const auto& g : s.liste_usedmaterialgroup)
        used += qint64(g->size());
    rows["ST_5300"] = used;
    rows["ST_7000"] = qint64(s.liste_Materials.size());
    rows["ST_8000"] = qint64(s.liste_workers.size());
    qint64 points = 0, measures = 0, periods = 0;
    for (const auto& a : ActivityRelation_Liste) {
        points += qint64(a->mSamplePoints.size());
        measures += qint64(a->mRMMObject.size());
        periods += qint64(a->mWorker.size());
    }
    // Every point, measure and period of these series names an activity.
    rows["ST_3100"] = points;
    rows["ST_5400"] = measures;
    rows["ST_5800"] = periods;
    return rows;
}

void expectRows(const TableRows& got, const TableRows& want, const std::string& what)
{
    for (const auto& [table, rows] : want) {
        const auto at = got.find(table);
        const qint64 n = at == got.end() ? -1 : at->second;
        if (n != rows)
            throw std::runtime_error(what + ": " + table + " " + std::to_string(n) + " rows instead of " +
                                     std::to_string(rows));
    }
}

// Counts the paints of any widget.
struct Paints : QObject {
    int count = 0;
    bool eventFilter(QObject*, QEvent* e) override
    {
        if (e->type() == QEvent::Paint)
            ++count;
        return false;
    }
};

// A window as the program shows it.
struct Window {
    TF_start w;
    kelpo::SeriesPage* page = nullptr;
    Window()
    {
        F_start = &w;
        sprache_geladen = sprache_aktuell = 1;
        w.setScreenWidth(1280);
        w.show();
        w.activateWindow();
        QApplication::processEvents();
        page = qobject_cast<kelpo::SeriesPage*>(w.TS_0000);
        if (!page)
            throw std::runtime_error("no series page");
    }
    ~Window() { F_start = nullptr; }

    // The number typed into the series field (not timed).
    void type(int mid)
    {
        page->XE_messserie->setFocus();
        page->XE_messserie->selectAll();
        QTest::keyClicks(page->XE_messserie, QString::number(mid));
    }
    // The field left, the window laid out and painted again.
    void leave()
    {
        QTest::keyClick(page->XE_messserie, Qt::Key_Tab);
        QApplication::processEvents();
    }
    // The overview shown with Ctrl+F and the series' line chosen (not timed).
    void chooseInOverview(int mid)
    {
        QTest::keyClick(&w, Qt::Key_F, Qt::ControlModifier);
        QApplication::processEvents();
        kelpo::TAlignStringGrid& grid = *page->ASG_0000;
        for (int r = 1; r < grid.RowCount(); ++r)
            if (grid.Cells(0, r).trimmed() == QString::number(mid)) {
                grid.setRow(r);
                QApplication::processEvents();
                return;
            }
        throw std::runtime_error("the overview does not list the series");
    }
    // The double click on the chosen line, the window laid out and painted again.
    void doubleClick()
    {
        kelpo::TAlignStringGrid& grid = *page->ASG_0000;
        QTest::mouseDClick(grid.viewport(), Qt::LeftButton, {}, grid.CellRect(0, grid.Row()).center());
        QApplication::processEvents();
    }

    // The open shows the series: its lists, its tree and a paint.
    void expectShown(int mid, const TableRows& stored, int links, int paints, const std::string& what)
    {
        if (w.series.messserieNr != QString::number(mid) || page->XE_messserie->text() != QString::number(mid))
            throw std::runtime_error(what + ": the series was not opened");
        if (paints == 0)
            throw std::runtime_error(what + ": the window did not paint");
        expectRows(shownRows(w), stored, what);
        int shown = 0;
        const kelpo::TreeModel& tree = *w.Tree2->model();
        for (int i = 0; i < tree.count(); ++i)
            shown += tree.node(i)->level() == 2;
        if (shown != links)
            throw std::runtime_error(what + ": " + std::to_string(shown) + " links instead of " +
                                     std::to_string(links));
    }
};

struct Stats {
    double min, median, max;
};

Stats stats(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    const double med = v.size() % 2 ? v[v.size() / 2] : (v[v.size() / 2 - 1] + v[v.size() / 2]) / 2;
    return {v.front(), med, v.back()};
}

} // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    kelpo::ScriptedMessenger quiet;
    try {
        QTemporaryDir dir(QFileInfo(QStringLiteral("/dev/shm")).isWritable()
                              ? QStringLiteral("/dev/shm/kelpo-open-bench-XXXXXX")
                              : QDir::tempPath() + QStringLiteral("/kelpo-open-bench-XXXXXX"));
        const QString path = dir.path() + QStringLiteral("/open.fdb");
        kelpo::KelpoAdmin::createMainDatabase(path, true);
        const fb::ConnectParams login{path, kelpo::adminUser(), kelpo::adminPassword(), QStringLiteral("UTF8"), 3};
        NDM = new TNDM;
        NDM->IBDb1.setParams(login);
        NDM->IBDb1.connect();
        exec(QStringLiteral("INSERT INTO BAS_1100 (BAS_1102_PID, BAS_1103_IID, BAS_1104_PREMISE, BAS_1142_ID_SECRET) "
                            "VALUES (500, 1, 'Works', 0)"));
        std::map<int, int> links;
        std::map<int, TableRows> stored;
        for (int k : kSizes) {
            links[k] = storeSeries(kBaseMid + k, k);
            stored[k] = storedRows(kBaseMid + k);
        }

        TUebersetzer loader;
        liste_uebersetzungen_80000 = loader.ermittel_Liste(&NDM->IBTable_label, 1, 80000);
        liste_uebersetzungen_90000 = loader.ermittel_Liste(&NDM->IBTable_label, 1, 90000);
        sprache_geladen = sprache_aktuell = 1;
        Paints paints;
        app.installEventFilter(&paints);

        // First opens: each side in a state of its own made alike: the
        // database opened anew by a fresh connection, a window made and
        // shown, its overview shown; then the double click, or the
        // reference's reads with its statements prepared in the timing.
        std::vector<double> firstRatios;
        const int first = kBaseMid + 1;
        for (int round = 0; round < 3; ++round) {
            double ours = 0, ref = 0;
            ReadSum ourSum, refSum;
            for (int side = 0; side < 2; ++side) {
                NDM->disconnect();
                NDM->connect();
                Window window;
                window.chooseInOverview(first);
                if ((side == 0) == (round % 2 == 0)) {
                    paints.count = 0;
                    ourSum = timedHearing(ours, [&] { window.doubleClick(); });
                    window.expectShown(first, stored[1], links[1], paints.count, "the first open");
                } else {
                    Reference reference(NDM->IBDb1, kFirstReads, std::size(kFirstReads));
                    refSum = timedHearing(ref, [&] { reference.read(first); });
                }
            }
            expectSame(ourSum, refSum, "the first open");
            std::cout << "first open round " << round + 1 << ": ours " << ours << " ms, reference " << ref << " ms, "
                      << ourSum.rows << " rows and " << ourSum.values << " values read by each\n";
            firstRatios.push_back(ours / ref);
        }

        // Warm opens of every size in one window.
        Window window;
        window.chooseInOverview(first);
        window.doubleClick();
        Reference reference(NDM->IBDb1, kWarmReads, std::size(kWarmReads));
        reference.read(first);
        std::map<int, std::vector<double>> ratios;
        for (int round = 0; round < 5; ++round) {
            for (int k : kSizes) {
                const int mid = kBaseMid + k;
                double ours = 0, ref = 0;
                ReadSum ourSum, refSum;
                for (int side = 0; side < 2; ++side) {
                    if ((side == 0) == (round % 2 == 0)) {
                        // Warm: the same series was the one open before.
                        window.type(mid);
                        window.leave();
                        window.type(mid);
                        paints.count = 0;
                        ourSum = timedHearing(ours, [&] { window.leave(); });
                        window.expectShown(mid, stored[k], links[k], paints.count, "an open");
                    } else {
                        refSum = timedHearing(ref, [&] { reference.read(mid); });
                    }
                }
                expectSame(ourSum, refSum, "an open of size " + std::to_string(k) + "x");
                ratios[k].push_back(ours / ref);
                std::cout << "round " << round + 1 << ", size " << k << "x (" << ourSum.rows << " rows and "
                          << ourSum.values << " values read by each, " << links[k] << " links): ours " << ours
                          << " ms, reference " << ref << " ms\n";
            }
        }
        if (!quiet.shown.isEmpty())
            throw std::runtime_error("the window asked or said: " + quiet.lastText().toStdString());

        int worst = kSizes[0];
        for (int k : kSizes) {
            const Stats s = stats(ratios[k]);
            std::cout << "open ratio at " << k << "x min/median/max: " << s.min << " / " << s.median << " / " << s.max
                      << "\n";
            if (s.median > stats(ratios[worst]).median)
                worst = k;
        }
        const Stats open = stats(ratios[worst]);
        const Stats firstOpen = stats(firstRatios);
        std::cout << "open reference: the statements of the user's open (the series look-up, the header, the "
                     "pages' lists, the activity tree's links) with the same parameters, one read-only "
                     "transaction, each value taken as the window takes it, the statements prepared before; "
                     "the same values read as the window's (checksum)\n";
        std::cout << "open ratio (largest, at " << worst << "x) min/median/max: " << open.min << " / " << open.median
                  << " / " << open.max << "\n";
        std::cout << "open ratio: " << open.median << "\n";
        std::cout << "open target: at most 1.5\n";
        std::cout << "open first reference: the statements of the first open (its code lists included) in the "
                     "same state as the window's (database opened anew, a window made, its overview shown), "
                     "prepared in the timing; the same values read as the window's (checksum)\n";
        std::cout << "open first ratio min/median/max: " << firstOpen.min << " / " << firstOpen.median << " / "
                  << firstOpen.max << "\n";
        std::cout << "open first ratio: " << firstOpen.median << "\n";
        std::cout << "open first target: at most 2.0\n";
    } catch (const std::exception& e) {
        std::cout.flush();
        std::cerr << "open_series_bench: " << e.what() << "\n";
        return 1;
    }
    return 0;
}
