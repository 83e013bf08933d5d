#pragma once
// The import description of one sample (a row of ST_11000) with the working
// state the raw-data tab needs: which device and mask, which raw file (an
// attachment, position "R"), which column delimiter, and how the last import
// ended. The readings themselves are rows of ST_11100.
//
// User mask type (ST_11021_UserMASKTYP): its first character names the
// delimiter when the value is 1000 or more: "1" TAB, "2" ";", "3" "|"; a
// smaller value, an empty text or one that is no number means TAB. The rest
// (the value without its first character, or the whole value below 1000)
// stays when the delimiter changes.
//
// Load code (ST_11030_LoadSuccess): "0" when stored without a result, "2"
// after a load that stored every line. Status (ST_11019_STATUS, in memory):
// 0 nothing chosen, 1 a mask chosen, 2 a raw file attached, 3 imported.
//
// Import id: a stored row keeps its ST_11002_IMID. A description without a
// row gets the smallest id that neither ST_11000 nor ST_11100 of the series
// uses, so that it never takes over the readings of a deleted sample; an id
// a load of this description has claimed (IMIDClaimed) is kept.
//
// Every database failure rolls back at once and raises EmyDBfehler with the
// operation's fixed text followed by the cause. Ids are bound, never pasted.
#include "core/WMyStr_SQL.h"

#include <QString>

namespace kelpo {
class WriteScope;
}
namespace fb {
class Transaction;
}

struct MYMAskRec {
    QString M_DID;
    QString M_maskcode;
    QString M_masktyp;
    QString M_MaskXML;
};

class TImpDescData : public TWMyStr_SQL {
public:
    TImpDescData() { iniALL(); }

    QString ST_11001_MID;
    QString ST_11003_SID;
    QString ST_11003_NAME;            // sample name, not stored
    QString ST_11004_DID;
    QString ST_11004_NAME;            // device title, not stored
    QString ST_11005_Name;            // raw file name, not stored
    QString ST_11002_IMID;
    bool ST_11020_MASKCODE_Exist = false;
    QString ST_11021_MASKTYP;
    QString ST_11021_UserMASKTYP;
    QString ST_11022_VAlid;
    QString ST_11030_LoadSuccess;
    QString ST_11050_MAsk_XML;        // not stored here
    QString ST_11060_REM;             // stored-reading count of the last import
    QString ST_11070_Imp_Head;
    int lfdnr = 0;
    bool RowinDB = false;
    int ST_11019_STATUS = 0;
    QString MAskCodeINFO;
    int MASKIndex = 0;
    QString lang;
    MYMAskRec Rec_Mask[3];
    int RUECK = 0;                    // 0, 10, 11 or 12 (the import failed)
    QString ErrorMeld;
    QString SAMPLEDATE;               // dd.mm.yyyy
    bool SAMPDATE_INS = false;
    QString DELIMITER;
    short Options = 0;
    bool IMIDClaimed = false;         // ST_11002_IMID holds readings of a load

    // File id of the raw file: empty sets status 1, else 2 unless already 3.
    const QString& ST_11005_FID() const { return FST_11005_FIleID; }
    void setST_11005_FID(const QString& fid);
    // Chosen mask code: status 1 when set, else 0; "301" puts the sampling
    // date in front of every line.
    const QString& ST_11020_MAskCodeSET() const { return FST_11020_MAskCodeSET; }
    void setST_11020_MAskCodeSET(const QString& code);

    void iniALL();
    void iniRec_MasK();

    // Loads the row of (MID, SID); without one the description is cleared.
    void SetDBData(const QString& MID, const QString& SID);
    // Inserts or updates the row of (ST_11001_MID, ST_11003_SID). Joins the
    // caller's scope without committing it when one is given.
    void SaveDataDB(kelpo::WriteScope* scope = nullptr);
    // The device's valid masks, the first three by code; true when it has one.
    bool SetMAskCodeINFOFromDB(const QString& DID);
    // Offered mask i (0..2) becomes the chosen one.
    void SetMASKFromREC(int i);
    // MASKIndex := the position of the chosen mask among the offered ones.
    void SetMASKIndexNeu();

    QString GetaktDeli_TYPCAP() const;      // " OPTION > TAB", " OPTION > ;", " OPTION > |"
    QString GetaktDeli_TYPSTR() const;      // TAB, ";", "|"; empty otherwise
    QString GetaktDeli_TYP(int Vor) const;  // Vor + the rest of the user mask type

    // The row of (MID, SID) - every description of the series when SID is
    // "0" - and then its readings, in one transaction; joins the caller's
    // scope without committing it when one is given.
    void loescheSatzinDB(kelpo::WriteScope* scope = nullptr);
    // The readings of (MID, IMID) - every reading of the series when IMID
    // is " ".
    void loescheWertezuSatzinDB(kelpo::WriteScope* scope = nullptr);

    // The import id for the readings of (mid, sid) in transaction tr, by the
    // rule above; `claimed` is an id the description already holds readings
    // under ("" for none).
    static qlonglong settleImportId(fb::Transaction& tr, qlonglong mid, qlonglong sid, const QString& claimed);

private:
    // The user mask type split into its delimiter digit and its rest.
    int delimiterDigit() const;
    int maskTypeRest() const;

    QString FST_11005_FIleID;
    QString FST_11020_MAskCodeSET;
};
