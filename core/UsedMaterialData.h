#pragma once
// The materials used in the activities of a series (ST_5300), kept in groups:
// one group per activity, in the order of the activity ids.
//
// Service operations use no state of an object: they are static, and a
// caller may still call them on any instance. Reads run on NDM->IBSQL1,
// writes on NDM->IBSQL2. A database error shows the database-error box,
// rolls back and gives the failure value.
#include <QByteArray>
#include <QString>
#include <QtGlobal>
#include <limits>
#include <memory>
#include <vector>

namespace kelpo {
class WriteScope;
}

class TUsedMaterialData;
using TUsedMaterialList = std::vector<std::unique_ptr<TUsedMaterialData>>;
using TUsedMaterialGroups = std::vector<std::unique_ptr<TUsedMaterialList>>;

// One product used in one activity (row of ST_5300). Codes hold -1 for NULL.
class TUsedMaterialData {
public:
    int mST_5301_MID = 0;
    int mST_5305_AID = 0;
    qint64 mST_5307_PRO = 0;        // product id
    int mST_5308_SORT = 0;
    int mST_5310_USED_AS = 0;
    // NaN stands for no amount (NULL), so that an unknown amount never turns
    // into 0 on its way through the entry window.
    double mST_5320_AMOUNT_USED = 0.0;
    int mST_5321_AMOUNT_UNIT = 0;
    QString mST_5390_REMARK;
    // Not stored.
    int mLfdnr = 0;                 // position within the group, from 1
    int mLfdnrGroup = 0;            // position of the group, from 1

    static bool hasAmount(double amount) { return amount == amount; }
    static constexpr double noAmount() { return std::numeric_limits<double>::quiet_NaN(); }

    // The groups of series mid: consecutive rows (by activity id, then sort
    // order) of one activity form a group. Empty when there are none;
    // nullptr after a database error.
    static std::unique_ptr<TUsedMaterialGroups> load_usedMaterial(int mid);
    // Replaces every used material of series mid by the rows of the groups,
    // in one transaction; false after an error, with the stored rows kept.
    static bool save_usedMaterial(const TUsedMaterialGroups& liste, int mid);
    // The rows a save of the list writes (kelpo::rowsImage): a list whose
    // image is the one it was read as holds no change.
    static QByteArray savedImage(const TUsedMaterialGroups& liste);
    // The used materials of series mid, of activity aid only when it is not 0.
    static bool delete_usedmaterial(int mid, int aid);
    // The same inside the caller's scope, no commit; errors propagate.
    static void delete_usedmaterial(kelpo::WriteScope& scope, int mid, int aid);
    // Every use of product nr in series mid.
    static bool delete_Material(qint64 nr, int mid);
    static void delete_Material(kelpo::WriteScope& scope, qint64 nr, int mid);

    // The first row of the product, nullptr when none.
    static TUsedMaterialData* findmaterial(qint64 produktnumber, const TUsedMaterialList& listeusedMaterial);
    // True when no row of the list has the product (so it may be added).
    static bool pruefeMaterial(qint64 nr, const TUsedMaterialList& liste);
};
