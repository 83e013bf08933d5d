#pragma once
// Local controls of a risk-management measure (ST_4100) and the read-only
// risk-management catalogue (RMM_CLASS) with its pictures (N_PICTURES).
//
// In memory: codes and the premises number hold -1 for NULL and store -1 as
// NULL (recirculation and filter included: "no answer" never turns into 0);
// number texts use "." and are written by the numeric rule (empty or "NULL"
// gives NULL, a decimal comma becomes a point).
//
// The service operations are static: they use no state of a row.
#include <QByteArray>
#include <QImage>
#include <QString>
#include <memory>
#include <vector>

namespace kelpo {
class WriteScope;
}

class TRMMClassesData;
class TRMM;
class TRMMData;

using TRMMClassesList = std::vector<std::unique_ptr<TRMMClassesData>>;
using TRMMCatalogue = std::vector<std::unique_ptr<TRMM>>;

class TRMMClassesData {
public:
    int mST_4101_MID = 0;
    int mST_4102_PNO = 0;
    int mST_4103_LID = 0;
    int mST_4104_LCID = 0;
    int mST_4110_LC_ID_NO = 0;
    QString mST_4120_LC_CODE;
    QString mST_4122_LC_CLASS;
    QString mST_4125_LC_SUBCLASS;
    QString mST_4127_LC_SUBSUBCLASS;
    QString mST_4130_VOL_FLOW;
    int mST_4131_UNIT = 0;
    int mST_4135_RECIRC = 0;
    int mST_4140_FILTER_YN = 0;
    int mST_4141_EFF_VENT = 0;
    QString mST_4142_FILTER_CLASS;
    QString mST_4143_FILTER_GROUP;
    QString mST_4144_OP_AIRFLOW;
    QString mST_4170_REM;
    int mLfdNr = 0;
    QImage mIMAGE;   // not loaded, not stored

    // The local controls of one measure, by number; null after a database error.
    static std::unique_ptr<TRMMClassesList> load_RMM(int MID, int LID, int LCID);

    // Replaces the stored local controls of the measure of the first element
    // with the list, in one transaction. The list must not be empty and every
    // element must belong to that measure (std::invalid_argument before
    // anything is touched). Database error: box, rollback, nothing written.
    // With owner, the measure's own row is stored first when missing, in the
    // same transaction. True when written.
    static bool save_RMM(const TRMMClassesList& liste, const TRMMData* owner = nullptr);
    // The rows a save of the list writes (kelpo::rowsImage): a list whose
    // image is the one it was read as holds no change.
    static QByteArray savedImage(const TRMMClassesList& liste);

    // Deletes the local controls of the series, narrowed by lid, lcid and
    // lcidno when not 0. Database error: box, rollback, false.
    static bool delete_RMM(int mid, int lid, int lcid, int lcidno);
    // The same inside the caller's scope, no commit; errors propagate.
    static void delete_RMM(kelpo::WriteScope& scope, int mid, int lid, int lcid, int lcidno);

    // First element whose code equals code exactly; null when none.
    static TRMMClassesData* findcode(const TRMMClassesList& liste, const QString& code);
    // 1 + the largest number in the list; 1 for an empty list.
    static int getNextNo(const TRMMClassesList& liste);

    // The picture of the catalogue entry of that code (blanks around it
    // ignored), any language; a null image when there is none or its bytes
    // are empty or no picture. Database errors propagate.
    static QImage getImage(const QString& aST_4120_LC_CODE);
};

// One entry of the risk-management catalogue; the reads fill only the fields
// they name, the others stay empty or 0.
class TRMM {
public:
    int mRMM_RID = 0;
    int mRMM_LANG = 0;
    QString mRMM_CODE;
    QString mRMM_CLASS;
    QString mRMM_SUBCLASS;
    QString mRMM_SUBSUBCLASS;
    int mRMM_LEVEL = 0;
    int mRMM_VALID = 0;
    QString mRMM_TITEL;
    QString mRMM_DEFINITION;
    QString mRMM_HELP_LINK;
    int mRMM_PICT_ID = 0;
    QString mRMM_PIC_FILETYP;
    int mRMM_SHOW_VENT = 0;

    // The catalogue in one language, by code. Database errors propagate.
    static TRMMCatalogue getRMM(int language);
    // The entry of that code and language; an empty entry when there is none.
    static TRMM getRMMbyCode(int language, const QString& code);
    // Its definition text; empty when there is none.
    static QString getDefinition(int language, const QString& aST_4120_LC_CODE);
    // 0-based position of the first entry with exactly that code; -1 when none.
    static int getIndexfromList(const TRMMCatalogue& l, const QString& Searching);
};
