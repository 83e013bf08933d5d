#pragma once
// The materials of a measurement series (ST_7000): products and their
// ingredients, which form a tree through ST_7012_PARENT, and the product
// master BAS_7100 that keeps every public product for use in other series.
//
// A product id is user id x 1,000,000 + that user's running product number;
// the next running number is taken past everything the user holds in
// ST_7000 and in BAS_7100 and past the last number handed out since the load,
// so that no product id is ever handed out twice.
//
// Service operations use no state of an object: they are static, and a caller
// may still call them on any instance. Reads run on NDM->IBSQL1, writes on
// NDM->IBSQL2. A database error (or a decimal text that is no number) shows
// the database-error box, rolls back and gives the failure value.
#include <QByteArray>
#include <QHash>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVector>
#include <QtGlobal>
#include <memory>
#include <optional>
#include <vector>

namespace kelpo {
class WriteScope;
}

class TMaterialsData;
using TMaterialsList = std::vector<std::unique_ptr<TMaterialsData>>;

namespace kelpo {
class TreeModel;
class TreeNode;
}

// One material (row of ST_7000). Codes hold -1 for NULL; the other integers
// and the parent id read NULL as 0. Decimals are held as the text typed
// ("." or "," as decimal separator, empty for NULL).
class TMaterialsData {
public:
    int mST_7001_MID = 0;
    int mST_7002_MATRUN = 0;
    int mST_7004_IIDUSER = 0;
    int mST_7005_RUNMAT = 0;
    qint64 mST_7007_PRODUCTID = 0;
    int mST_7010_PURE = 0;
    int mST_7011_INGREDIENT = 0;   // 0 for a product
    qint64 mST_7012_PARENT = 0;    // product id of the product; 0 for a product
    int mST_7014_NANO_YN = 0;
    QString mST_7016_PRODNAME;
    QString mST_7017_TRADENAME;    // column ST_7017_TRADEDNAME
    QString mST_7018_PRODVERSION;
    QString mST_7019_NOTATION;
    QString mST_7020_PRODUCER;
    QString mST_7021_CAS;
    int mST_7023_OECD = 0;
    int mST_7024_KIND_DENS = 0;
    QString mST_7025_DENSITY;
    int mST_7026_DENSITY_UNIT = 0;
    int mST_7030_PRODFORM = 0;
    int mST_7031_VISCOSITY = 0;
    int mST_7032_DUSTINESS_CAT = 0;
    int mST_7035_DUST_MEAS_SYSTEM = 0;
    QString mST_7036_DUSTINESS_MEAS;
    int mST_7037_DUSTINESS_UNIT = 0;
    int mST_7040_MOISTURE_CONT = 0;
    QString mST_7041_MOLMASS;
    QString mST_7045_BET;
    int mST_7046_BET_UNIT = 0;
    int mST_7050_PROD_CODE = 0;    // confidentiality; only 0 goes into the master
    QString mST_7060_CONC;
    int mST_7061_CONC_UNIT = 0;
    int mST_7070_CHILD_YN = 0;      // -1: stored as NULL
    int mST_7071_CHILD_COUNT = 0;   // -1: stored as NULL
    QString mST_7072_CHILD_LIST;
    QString mST_7080_PARTICLE;
    QString mST_7082_VSPEZ_AREA;
    int mST_7086_COATING_YN = 0;
    int mST_7088_DOPING_YN = 0;
    QString mST_7090_REMARKS;
    // Not stored.
    QString mStatus;               // the entry window's
    QString mNodeText;             // "[lfdnr] product name", the materials-tree text
    int mcountofingredients = 0;   // the entry window's
    int mLfdnr = 0;
    // The product id was made here and is not stored yet: no master row of
    // it was read, and the save inserts one, never replaces one.
    bool mNew = false;
    // What this window read of the product's master row (BAS_7100) when it
    // loaded the material, took it from the master or stored it: a save
    // writes the master row only when the material differs from `shown`,
    // only the columns that differ, and only while the stored row is still
    // `row`. Not `known` for a material a caller built: its master row is
    // replaced as a whole.
    struct MasterRead {
        bool known = false;
        std::optional<QStringList> row;   // nullopt: no master row was stored
        QVector<QVariant> shown;          // the material's master values as read
        int code = -1;                    // the confidentiality code as read
    };
    MasterRead mMasterRead;

    // The materials of series MID by running number, numbered 1, 2, ...;
    // nullptr after a database error. A material of a product withdrawn
    // here (WITHDRAWN_PRODUCTS) reads the withdrawal's code where its row
    // holds a lower one or none: the product is not public here.
    static std::unique_ptr<TMaterialsList> loadmaterials(int MID);
    // Replaces the stored materials of the first element's series by the
    // elements that have a product name, and writes to the master what this
    // window changed (see MasterRead): a public product's changed columns,
    // or its whole row when none is stored; a product made confidential
    // leaves the master. A withdrawal ends only where a material read with
    // a code above 0 is saved public: a save of one read public leaves a
    // withdrawn product's withdrawal and master as they are. A master row another workstation changed since it
    // was read stops the save with kelpo::MasterRowChanged naming the
    // product, nothing stored and nothing said. A material with an id this window made
    // (mNew) never replaces a master row: its id is taken by inserting its
    // master row, and an id another workstation took meanwhile is replaced
    // in the list by the user's next number (the ingredients follow;
    // `renumbered` gets old id -> new id). One transaction; false after an
    // error, with everything stored as before. An empty list raises
    // std::invalid_argument.
    static bool savematerials(TMaterialsList& materials, QHash<qint64, qint64>* renumbered = nullptr);
    // The rows a save of the list writes (kelpo::rowsImage): a list whose
    // image is the one it was read as holds no change.
    static QByteArray savedImage(const TMaterialsList& materials);
    // The columns of a master row as MasterRead::row holds them.
    static const QStringList& masterColumns();
    // ingredient not 0: the one material productid of series MID; else
    // productid not 0: that product with its ingredients; else every material
    // of the series. The master is not touched.
    static bool deletematerials(int MID, int ingredient, qint64 productid);
    // The same inside the caller's scope, no commit; errors propagate.
    static void deletematerials(kelpo::WriteScope& scope, int MID, int ingredient, qint64 productid);

    // 1 + the largest of: the user's running numbers stored in ST_7000 and in
    // BAS_7100, and runMat (the last number handed out since the load, 0 for
    // none). 0 after a database error.
    static int getnextRUNMAT(int IIDUser, int runMat);
    // IIDUser x 1,000,000 + runmat; std::overflow_error beyond 64 bits.
    static qint64 erstelle_ProductID(qint64 IIDUser, qint64 runmat);
    // 1 + the largest running number among the elements with a product id.
    static int findNextMatRunNr(const TMaterialsList& liste);

    // Every ingredient of product produktcode gets the confidentiality code.
    static TMaterialsList& setSecret(int secretcode, qint64 produktcode, TMaterialsList& listeMaterial);
    // Every ingredient of oldProductID moves to newProductID with a new
    // running number in the series and a new product id of its own user.
    static TMaterialsList& setparent(qint64 newProductID, qint64 oldProductID, TMaterialsList& listeMaterial);

    // Finders: the first match, nullptr (findindex: the element count) when none.
    static TMaterialsData* findmaterial(int lfdnr, const TMaterialsList& listeMaterial);
    static TMaterialsData* findmaterialbyMATRUN(int aMatRun, const TMaterialsList& listeMaterial);
    static TMaterialsData* findparent(qint64 parent, const TMaterialsList& listeMaterial);
    static int findindex(int lfdnr, const TMaterialsList& listeMaterial);
    static bool pruefeobvorhanden(const TMaterialsList& liste, qint64 Produktid);

    // Appends the master product Produktid and its ingredients as new
    // materials of series mid; nullptr (and the list unchanged) after a
    // database error.
    static TMaterialsList* addMaterial(TMaterialsList& liste, qint64 Produktid, int mid);

    // The last node whose first line, trimmed, is nodetext trimmed; nullptr when none.
    static kelpo::TreeNode* findMaterialsNode(const kelpo::TreeModel& tree, const QString& nodetext);
    // Product name of the first element with that product id; empty when none.
    static QString getProNamebyNo(qint64 ProduktNo, const TMaterialsList& liste);
    // The master product of that name and confidentiality code: its id (0
    // when none or after an error), resp. whether there is one.
    static qint64 getNobyName7100(const QString& ProduktName, int secret);
    static bool pruefeobin7100(const QString& Prodname, int secret);
};
