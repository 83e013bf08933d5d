#pragma once
// Analysis values of the samples (ST_9000), the short titles of the
// analytical methods, and the conversion of a value into the standard unit
// of its unit.
//
// In memory: ids that form the key load NULL as 0; every other integer
// column loads NULL as -1 and stores -1 as NULL. The five number columns are
// held as display texts "d.dddddddd E±x" (written without the blank, with
// the process-wide decimal separator; NULL gives "" except for the
// qualitative value, which shows 0). The display text keeps nine digits;
// storage keeps all of them: a text the save finds unchanged since the load
// writes back the stored value itself, any other text is read as a number
// (with "." or the display separator, exponent allowed).
//
// The service operations are static: they use no state of a row.
#include <QByteArray>
#include <QString>
#include <QVariant>
#include <memory>
#include <vector>

namespace kelpo {
class WriteScope;
}

class TTem;
using TTemList = std::vector<std::unique_ptr<TTem>>;

class TTem {
public:
    int mST_9001_MID = 0;
    int mST_9002_MPID = 0;
    int mST_9003_SID = 0;
    int mST_9004_VID = 0;
    int mST_9005_SORT = 0;
    int mST_9010_ANA_TECH = 0;
    int mST_9011_ANA_METH = 0;
    QString mST_9012_ANA_METH_TXT;
    int mST_9013_OWN_ANA_METH = 0;
    int mST_9018_ANA_SPEC = 0;
    QString mST_9019_REM_ANA;
    int mST_9020_VDE_GRP = 0;
    int mST_9021_VDE_CODE = 0;
    QString mST_9022_VDE_PLAIN;
    int mST_9025_V_MAIN = 0;
    int mST_9026_V_QUA = 0;
    QString mST_9028_QUA_VALUE;
    int mST_9029_QUA_VALUE_UNIT = 0;
    int mST_9030_LIKELIHOOD = 0;
    int mST_9031_SIGN = 0;
    QString mST_9032_VALUE;
    QString mST_9034_VALUE_STR;
    int mST_9036_UNIT = 0;
    QString mST_9040_LOW_95_CLASS;
    QString mST_9042_HIGH_95_CLASS;
    QString mST_9044_S;
    QString mST_9046_LIMIT;
    int mST_9047_LIMIT_UNIT = 0;
    int mST_9050_VAL = 0;
    int mST_9058_TIME = 0;
    QString mST_9060_VOL;
    int mST_9061_VOL_UNIT = 0;
    int mST_9064_LAB_DES = 0;
    int mST_9065_LAB_SIGN = 0;
    QString mST_9066_LAB_VALUE;
    QString mST_9067_LAB_VALUE_STR;
    int mST_9068_LAB_UNIT = 0;
    int mST_9069_STD_LIKE = 0;
    int mST_9070_STD_QUA = 0;
    int mST_9071_STD_SIGN = 0;
    QString mST_9072_STD_VALUE;
    int mST_9074_STD_UNIT = 0;
    QString mST_9076_STD_LOW_95;
    QString mST_9077_STD_HIGH_95;
    QString mST_9078_STD_S;
    QString mST_9092_REM;
    int mLfdNr = 0;
    double mVolumenstrom = 0.0;

    // What the load read behind a number text: the text it showed and the
    // stored value (null for NULL). A row built anew from the same texts keeps
    // full precision by taking these over from the loaded row.
    struct StoredNumber {
        QString shown;
        QVariant value;
        bool loaded = false;
    };
    StoredNumber mStored9028, mStored9032, mStored9044, mStored9046, mStored9066;

    // The values of series mid, narrowed by sample sid and value vid when not
    // empty (decimal ids). Null after a database error or an id that is no
    // integer.
    static std::unique_ptr<TTemList> get_TEM(const QString& mid, const QString& sid, const QString& vid);

    // Replaces the values of sample (mid, sid) with the list in one
    // transaction; an empty list removes them. False (stored values kept)
    // after a database error or a number text that is no number.
    static bool save_TEM(const TTemList& liste_TEM, const QString& mid, const QString& sid);
    // The rows a save of the list writes (kelpo::rowsImage): a list whose
    // image is the one it was read as holds no change.
    static QByteArray savedImage(const TTemList& liste_TEM);

    // Deletes the values of series mid, of sample sid only when sid is not empty.
    static void delete_Tem(const QString& mid, const QString& sid);
    // The values of sample sid of series mid inside the caller's scope, no
    // commit; errors (an id that is no integer included) propagate.
    static void delete_Tem(kelpo::WriteScope& scope, const QString& mid, const QString& sid);

    // AC_SHORT of the method code (any language); empty when none or after an error.
    static QString getAnalyticShortbyCode(int code);
    // AC_CODE of the short title; 0 when none or after an error.
    static int getAnalyticCodebyShort(const QString& shortTitle);

    // aValue converted from unit aDimFrom into that unit's standard unit;
    // -1.0 when no conversion exists (no standard unit known, or the
    // procedure refuses) or the standard unit could not be read. Database
    // errors of the procedure call propagate.
    static double getStandard(int aDimFrom, double aValue);

    // The display text of a stored number: 1234.5 -> "1234.5", 1e-5 -> "0.00001".
    static QString numberText(double value);
};
