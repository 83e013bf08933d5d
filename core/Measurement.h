#pragma once
// The series header (ST_0000), the premises row of a series (ST_1000) and the
// premises master (BAS_1100). The only code of the main program that touches
// these three tables.
//
// The records are texts named like their columns. A loaded record holds
// display text ("" for NULL, numbers with ".", dates dd.MM.yyyy); a record
// handed to a save holds ready SQL literals made by the caller (NULL, a bare
// number, or a quoted text or 'dd.mm.yyyy' date). The literals are turned
// into typed values and bound; they never become part of a statement.
#include <QByteArray>
#include <QChar>
#include <QString>

#include <memory>
#include <vector>

struct TMeasurementData {
    QString ST_0001_MEASUREID;
    QString ST_0002_INSTITUTEID;
    QString ST_0003_USERID;
    QString ST_0004_STUDYID;
    QString ST_0005_INPUTDATE;
    QString ST_0006_MEASURESTRATEGY;
    QString ST_0091_OECD;
    QString ST_0092_OECD_2;
    QString ST_0093_OECD_3;
    QString ST_0010_INTERN_CODE;
    QString ST_0012_PUB_REGUL;
    QString ST_0013_PUB_REGUL_DATE;
    QString ST_0020_BLOCKINGID;
    QString ST_0021_BLOCKDATE;
    QString ST_0025_STATUS_WORK;
    QString ST_0030_CHANGEDATE;
    QString ST_0036_CALVERSION;
    QString ST_0040_CAMPAIGN;
    QString ST_0042_DATE_BEGIN;
    QString ST_0044_DATE_END;
    QString ST_0096_ENM_REM;
    QString UM_0502_INSTITUTE;   // the institute's name; loaded only
    qlonglong recordVersion = 0; // the header row's version when it was read; loaded only
};

struct TPremiseData {
    QString ST_1001_MID;
    QString ST_1002_PID;
    QString ST_1003_PREMRUN;
    QString ST_1020_PREMSIZE;
    QString ST_1021_SIZECODE;
    QString ST_1022_DEP_SENARIO;
    QString ST_1023_BRANCHCODE;
    QString ST_1024_SHIFT_DURATION;
    QString ST_1025_NO_SHIFT;
    QString ST_1050_WORKERS_EXP;
    QString ST_1051_WORKERS_EXPCODE;
    QString ST_1090_REM;
};

struct TPremiseData_BAS {
    QString BAS_1102_PID;
    QString BAS_1103_IID;
    QString BAS_1104_PREMISE;
    QString BAS_1105_SORTNAME;
    QString BAS_1106_DEPARTMENT;
    QString BAS_1107_PLACE;
    QString BAS_1108_COUNTRY;
    QString BAS_1120_PREMSIZE;
    QString BAS_1121_SIZECODE;
    QString BAS_1122_DEP_SENARIO;
    QString BAS_1123_BRANCHCODE;
    QString BAS_1124_SHIFT_DURATION;
    QString BAS_1125_NO_SHIFT;
    QString BAS_1140_USED;
    QString BAS_1142_ID_SECRET;
    QString BAS_1150_WORKERS_EXP;
    QString BAS_1151_WORKERS_EXPCODE;
    QString BAS_1190_REM;
};

using TListe_Measurement = std::vector<TMeasurementData>;
using TListe_Premise = std::vector<TPremiseData>;
using TListe_Premise_BAS = std::vector<TPremiseData_BAS>;

// Held by the entry window and the timeline through a shared pointer; the
// object lives as long as a holder does.
namespace kelpo {
class WriteScope;
}

class IMeasurement {
public:
    virtual ~IMeasurement() = default;

    // Headers with the institute's name; 0 for either argument means any.
    virtual TListe_Measurement getMeasurementData(int mID, int INSTITUT) = 0;
    virtual void setMeasurementData(const TMeasurementData& ameasurementData) = 0;
    // Whether the header is stored (INSTITUT 0: in any institute).
    virtual bool messserie_suchen(const QString& MID, int INSTITUT) = 0;
    // " " when stored, "F" after a failure (said), "E" when a new series'
    // ("N") number is stored already (nothing written, nothing said).
    virtual QChar savemeasurement(const TMeasurementData& measurementData, const QString& status) = 0;
    // The header of one series: the institute is always part of the key.
    virtual bool deleteMeasurement(const QString& MID, int INSTITUT) = 0;
    virtual bool savemeasurement_status(const QString& MID, int INSTITUT, const QString& status) = 0;
    virtual TListe_Premise getPremise(int MID) = 0;
    virtual bool savePremise(const TPremiseData& PremiseData) = 0;
    virtual TListe_Premise_BAS getPremise_BAS(int PID) = 0;
    virtual bool savePremise_BAS(const TPremiseData_BAS& PremiseData_BAS) = 0;
    virtual bool deletePremise(const QString& MID, const QString& PID) = 0;
    // What savePremiseWithMaster did.
    enum class PremiseSaved { Saved, Failed, Taken, ChangedElsewhere };
    // The series' premise row and, when `master` is given, its master row,
    // in one transaction. `read` is the master row as this window read it
    // (getPremise_BAS); nullptr: the number was not read as a master row
    // here: its row is inserted only, and a number stored meanwhile
    // (another workstation) gives Taken with nothing written and nothing
    // said. Otherwise the master row is updated only where `master` differs
    // from the stored row (the user column follows a change), and only
    // while the stored row is still `read`: a row changed or removed
    // elsewhere since gives ChangedElsewhere, with nothing written and
    // nothing said. Failed after an error, said, with nothing written.
    // Saved: `stored`, when given, gets the master row as stored now (its
    // number empty when there is none).
    virtual PremiseSaved savePremiseWithMaster(const TPremiseData& premise, const TPremiseData_BAS* master,
                                               const TPremiseData_BAS* read, TPremiseData_BAS* stored) = 0;
    // Whether the last header read (getMeasurementData, messserie_suchen)
    // failed, its error shown: its empty answer says nothing about the series.
    virtual bool lastReadFailed() const { return false; }
};

class TMeasurement : public IMeasurement {
public:
    TMeasurement() = default;

    TListe_Measurement getMeasurementData(int mID, int INSTITUT) override;
    void setMeasurementData(const TMeasurementData& ameasurementData) override;
    bool messserie_suchen(const QString& MID, int INSTITUT) override;
    QChar savemeasurement(const TMeasurementData& measurementData, const QString& status) override;
    bool deleteMeasurement(const QString& MID, int INSTITUT) override;
    bool savemeasurement_status(const QString& MID, int INSTITUT, const QString& status) override;
    TListe_Premise getPremise(int MID) override;
    bool savePremise(const TPremiseData& PremiseData) override;
    TListe_Premise_BAS getPremise_BAS(int PID) override;
    bool savePremise_BAS(const TPremiseData_BAS& PremiseData_BAS) override;
    bool deletePremise(const QString& MID, const QString& PID) override;
    PremiseSaved savePremiseWithMaster(const TPremiseData& premise, const TPremiseData_BAS* master,
                                       const TPremiseData_BAS* read, TPremiseData_BAS* stored) override;
    // The same inside the caller's scope, no commit; errors propagate.
    static void deletePremise(kelpo::WriteScope& scope, const QString& MID, const QString& PID);
    bool lastReadFailed() const override { return lastReadFailed_; }

    // A loaded header as the literals a save of it hands on.
    static TMeasurementData asLiterals(const TMeasurementData& loaded);
    // The values a save of these literals binds for the columns it writes,
    // as one value to compare: a header that gives the image it was read as
    // holds no change. Empty when a literal does not convert.
    static QByteArray savedImage(const TMeasurementData& literals);

    // The record last passed to setMeasurementData.
    TMeasurementData measurementData;

private:
    bool lastReadFailed_ = false;
};
