/*
 * Checks the materials of a series in ST_7000 together with the product master BAS_7100 and the
 * withdrawals in WITHDRAWN_PRODUCTS. A case plants rows by plain SQL or builds a TMaterialsList,
 * runs the static methods of TMaterialsData on it and reads the tables back. Saving replaces the
 * rows of the series and brings the master in line: products with code 0 are written there, those
 * with another code are kept out and recorded as withdrawn. What a save does to a withdrawal
 * depends on whether its list was loaded before or after it, so the order of loads and saves in
 * those cases matters. The finders that work in memory are checked without the database.
 */
#include "core/MaterialsData.h"
#include "core/TreeModel.h"

#include "tests/core/SeriesDbHelpers.h"
#include "tests/support/QtPrinters.h"

#include <limits>

using namespace seriesdb;

namespace {

// Builds a named product of user 1234, ready to save. A parent other than 0 makes it an ingredient
// of the product with that id.
std::unique_ptr<TMaterialsData> material(int matrun, qint64 productId, const QString& name, qint64 parent = 0)
{
    auto m = std::make_unique<TMaterialsData>();
    // savematerials gets no series argument, the rows carry it; a case that saves into another
    // series has to overwrite this 10.
    m->mST_7001_MID = 10;
    m->mST_7002_MATRUN = matrun;
    m->mST_7004_IIDUSER = 1234;
    // The last six digits of the id are the user's running number: 1234000017 % 1000000 = 17.
    m->mST_7005_RUNMAT = int(productId % 1000000);
    m->mST_7007_PRODUCTID = productId;
    m->mST_7011_INGREDIENT = parent == 0 ? 0 : 1;
    m->mST_7012_PARENT = parent;
    m->mST_7016_PRODNAME = name;
    // Codes left absent.
    for (int* c : {&m->mST_7010_PURE, &m->mST_7014_NANO_YN, &m->mST_7023_OECD, &m->mST_7024_KIND_DENS,
                   &m->mST_7026_DENSITY_UNIT, &m->mST_7030_PRODFORM, &m->mST_7031_VISCOSITY,
                   &m->mST_7032_DUSTINESS_CAT, &m->mST_7035_DUST_MEAS_SYSTEM, &m->mST_7037_DUSTINESS_UNIT,
                   &m->mST_7040_MOISTURE_CONT, &m->mST_7046_BET_UNIT, &m->mST_7061_CONC_UNIT,
                   &m->mST_7086_COATING_YN, &m->mST_7088_DOPING_YN})
        *c = -1;
    return m;
}

// Plants a series row past savematerials, so neither the master nor the withdrawals hear of it.
// The ingredient flag stays 0 even with a parent given; rows planted here are tied to their
// product by ST_7012_PARENT alone.
void insertMaterialRow(int mid, int matrun, int user, int runmat, qint64 productId, const QString& name,
                       const QVariant& parent = QVariant())
{
    exec("INSERT INTO ST_7000 (ST_7001_MID, ST_7002_MATRUN, ST_7004_IIDUSER, ST_7005_RUNMAT, ST_7007_PRODUCTID, "
         "ST_7011_INGREDIENT, ST_7012_PARENT, ST_7016_PRODNAME, ST_7050_PROD_CODE) VALUES (?, ?, ?, ?, ?, 0, ?, ?, 0)",
         {mid, matrun, user, runmat, productId, parent, name});
}

// Plants a master row with code 0 and the fixed density 1.5. Here the ingredient flag does follow
// the parent, and the OECD code and the density unit are NULL unless given.
void insertMasterRow(int user, int runmat, qint64 productId, const QString& name, const QVariant& parent = QVariant(),
                     const QVariant& oecd = QVariant(), const QVariant& densityUnit = QVariant())
{
    exec("INSERT INTO BAS_7100 (ST_7104_IIDUSER, ST_7105_RUNMAT, ST_7107_PRODUCTID, ST_7111_INGREDIENT, ST_7112_PARENT, "
         "ST_7116_PRODNAME, ST_7123_OECD, ST_7126_DENSITY_UNIT, ST_7125_DENSITY, ST_7150_PROD_CODE) "
         "VALUES (?, ?, ?, ?, ?, ?, ?, ?, 1.5, 0)",
         {user, runmat, productId, parent.isNull() ? 0 : 1, parent, name, oecd, densityUnit});
}

// Gives one column as texts sorted by its own value, so the expected lists are in alphabetical
// order and not in that of the run numbers. The column may be an expression, as with WP_PRODUCTID
// || '/' || WP_CODE, and the condition brings its own WHERE.
QVariantList storedNames(const QString& table, const QString& nameColumn, const QString& where = QString())
{
    QVariantList names;
    for (const QVariant& v : column(QStringLiteral("SELECT %1 FROM %2 %3 ORDER BY 1").arg(nameColumn, table, where)))
        names << v.toString();
    return names;
}

// The demo catalogue of the seed stays out of these cases.
class MaterialsTest : public SeriesDbTest {
protected:
    void SetUp() override
    {
        // The base goes first, since the seed rows must be there before they can be removed. With
        // them left in, the queries on BAS_7100 without a condition would return more than the
        // case planted.
        SeriesDbTest::SetUp();
        exec("DELETE FROM BAS_7100");
    }
};

} // namespace

TEST_F(MaterialsTest, ProductNumbersGoPastEverythingTheUserHoldsAndIdsAreNeverReused)
{
    insertMaterialRow(10, 1, 1234, 17, 1234000017, "stored product");
    // Number 40 belongs to user 99 and must not push user 1234 on: the next number is 18, not 41.
    insertMaterialRow(11, 1, 99, 40, 99000040, "another user's");

    // Two products added before a save: the window hands the last number back in.
    const int first = TMaterialsData::getnextRUNMAT(1234, 0);
    // The second argument is the last number given out and not yet saved. The tables still end at
    // 17, so without it this call would give 18 again.
    const int second = TMaterialsData::getnextRUNMAT(1234, first);
    EXPECT_EQ(first, 18);
    EXPECT_EQ(second, 19);
    EXPECT_EQ(TMaterialsData::erstelle_ProductID(1234, first), 1234000018);
    EXPECT_EQ(TMaterialsData::erstelle_ProductID(1234, second), 1234000019);

    // A product kept only in the master still owns its number.
    insertMasterRow(1234, 20, 1234000020, "master only");
    // ST_7000 ends at 17, the window at 19 and the master at 20; the highest of the three counts,
    // so 21 is next, with or without the 19 handed in.
    EXPECT_EQ(TMaterialsData::getnextRUNMAT(1234, 19), 21);
    EXPECT_EQ(TMaterialsData::getnextRUNMAT(1234, 0), 21);
    // A user without products starts at 1.
    EXPECT_EQ(TMaterialsData::getnextRUNMAT(77, 0), 1);
    EXPECT_TRUE(msgs.shown.isEmpty());
}

TEST_F(MaterialsTest, ProductIdIsUserTimesAMillionPlusNumberIn64Bits)
{
    // 3000 * 1000000 + 5 is above 2147483647, the largest 32-bit int, so the product must be
    // formed in 64 bits.
    EXPECT_EQ(TMaterialsData::erstelle_ProductID(3000, 5), Q_INT64_C(3000000005));
    // Here the multiplication by a million already overflows.
    EXPECT_THROW(TMaterialsData::erstelle_ProductID(std::numeric_limits<qint64>::max() / 1000, 1), std::overflow_error);
    // Here the multiplication still fits: 9223372036854 * 1000000 leaves 775807 up to the largest
    // qint64. Adding 999999999 goes past it, so the sum needs a check of its own.
    EXPECT_THROW(TMaterialsData::erstelle_ProductID(std::numeric_limits<qint64>::max() / 1000000, 999999999),
                 std::overflow_error);
}

TEST_F(MaterialsTest, SaveReplacesTheSeriesAndKeepsOnlyPublicProductsInTheMaster)
{
    insertMaterialRow(10, 1, 1234, 1, 1234000001, "gone from the series");
    insertMaterialRow(11, 1, 1234, 9, 1234000009, "other series");
    // Both products have an old master row: the one saved with code 0 must get its new text, the
    // one saved with code 5 must lose its row.
    insertMasterRow(1234, 2, 1234000002, "old master text of public");
    insertMasterRow(1234, 3, 1234000003, "old master text of secret");

    TMaterialsList liste;
    liste.push_back(material(1, 1234000002, "public"));
    liste.push_back(material(2, 1234000003, "secret"));
    liste.back()->mST_7050_PROD_CODE = 5;
    liste.push_back(material(3, 1234000004, ""));   // no name: not stored
    liste.push_back(material(4, 1234000005, "ingredient", 1234000002));
    // A comma is taken as the decimal sign: 2,5 is stored as 2.5.
    liste.back()->mST_7025_DENSITY = "2,5";
    ASSERT_TRUE(TMaterialsData::savematerials(liste));

    EXPECT_EQ(storedNames("ST_7000", "ST_7016_PRODNAME", "WHERE ST_7001_MID = 10"),
              QVariantList({"ingredient", "public", "secret"}));
    EXPECT_EQ(storedNames("ST_7000", "ST_7016_PRODNAME", "WHERE ST_7001_MID = 11"), QVariantList({"other series"}));
    EXPECT_EQ(storedNames("BAS_7100", "ST_7116_PRODNAME"), QVariantList({"ingredient", "public"}));
    EXPECT_EQ(scalar("SELECT ST_7112_PARENT FROM BAS_7100 WHERE ST_7107_PRODUCTID = 1234000005").toLongLong(),
              1234000002);
    EXPECT_EQ(scalar("SELECT ST_7108_PUB_REGUL FROM BAS_7100 WHERE ST_7107_PRODUCTID = 1234000002").toInt(), 0);
    // Parent 0 in memory means no parent and is stored as NULL.
    EXPECT_TRUE(scalar("SELECT ST_7012_PARENT FROM ST_7000 WHERE ST_7007_PRODUCTID = 1234000002").isNull());
    EXPECT_DOUBLE_EQ(scalar("SELECT ST_7025_DENSITY FROM ST_7000 WHERE ST_7007_PRODUCTID = 1234000005").toDouble(), 2.5);
    EXPECT_TRUE(msgs.shown.isEmpty());
    // The withdrawal is kept as data, until the product is saved public again.
    EXPECT_EQ(storedNames("WITHDRAWN_PRODUCTS", "WP_PRODUCTID || '/' || WP_CODE"), QVariantList({"1234000003/5"}));
    // Loaded after the withdrawal, so the list shows code 5 for the product, and setting it to 0
    // counts as the user's choice.
    auto again = TMaterialsData::loadmaterials(10);
    ASSERT_TRUE(again);
    for (auto& m : *again)
        if (m->mST_7007_PRODUCTID == 1234000003)
            m->mST_7050_PROD_CODE = 0;
    ASSERT_TRUE(TMaterialsData::savematerials(*again));
    EXPECT_EQ(storedNames("WITHDRAWN_PRODUCTS", "WP_PRODUCTID"), QVariantList{});
    // The name is back in the master with the withdrawal gone.
    EXPECT_EQ(storedNames("BAS_7100", "ST_7116_PRODNAME"), QVariantList({"ingredient", "public", "secret"}));
}

// A product withdrawn in one series keeps the strictest code any withdrawal
// gave it; a list read while the product was public, saved after the
// withdrawal, leaves it withdrawn; read since, its row shows the
// withdrawal's code, and "Public" chosen over that ends the withdrawal.
TEST_F(MaterialsTest, AWithdrawalKeepsItsStrictestCodeAndEndsOnlyWhenTheUserMakesTheProductPublic)
{
    constexpr qint64 kShared = 1234000007;
    insertMaterialRow(12, 1, 1234, 7, kShared, "shared");
    // Read while the product still has code 0 and kept aside until both withdrawals below are
    // stored.
    auto readBefore = TMaterialsData::loadmaterials(12);
    ASSERT_TRUE(readBefore);
    // Saves a fresh list with this one product into the given series. A failed ASSERT_TRUE leaves
    // the lambda but not the case, which then fails at the checks that follow.
    auto saveIn = [&](int mid, int code) {
        TMaterialsList liste;
        liste.push_back(material(1, kShared, "shared"));
        liste.back()->mST_7001_MID = mid;
        liste.back()->mST_7050_PROD_CODE = code;
        ASSERT_TRUE(TMaterialsData::savematerials(liste));
    };
    // The 10 of older data, then "Basic data only" in another series.
    saveIn(10, 10);
    // The later and smaller 5 must not replace the 10: there is one row for the product, not one
    // for each series.
    saveIn(11, 5);
    const QString withdrawals = QStringLiteral("WITHDRAWN_PRODUCTS");
    EXPECT_EQ(storedNames(withdrawals, "WP_PRODUCTID || '/' || WP_CODE"), QVariantList({"1234000007/10"}));

    (*readBefore)[0]->mST_7090_REMARKS = "typed while it read public";
    ASSERT_TRUE(TMaterialsData::savematerials(*readBefore));
    EXPECT_EQ(storedNames(withdrawals, "WP_PRODUCTID || '/' || WP_CODE"), QVariantList({"1234000007/10"}));
    EXPECT_EQ(storedNames("BAS_7100", "ST_7116_PRODNAME"), QVariantList{});

    auto again = TMaterialsData::loadmaterials(12);
    ASSERT_TRUE(again);
    // The list just saved for series 12 carried 0, yet loading it again gives the 10 of the
    // withdrawal.
    EXPECT_EQ((*again)[0]->mST_7050_PROD_CODE, 10);
    (*again)[0]->mST_7050_PROD_CODE = 0;
    // Now the list was read with 10 and carries 0. That difference ends the withdrawal and brings
    // the product back into the master.
    ASSERT_TRUE(TMaterialsData::savematerials(*again));
    EXPECT_EQ(storedNames(withdrawals, "WP_PRODUCTID"), QVariantList{});
    EXPECT_EQ(storedNames("BAS_7100", "ST_7116_PRODNAME"), QVariantList({"shared"}));
    EXPECT_TRUE(msgs.shown.isEmpty());
}

TEST_F(MaterialsTest, AbsentCodesStayAbsentExceptTheUnitsOfTheMaster)
{
    TMaterialsList liste;
    liste.push_back(material(1, 1234000001, "product"));
    ASSERT_TRUE(TMaterialsData::savematerials(liste));

    // In memory an absent code is -1 and an absent decimal an empty text; both are stored as NULL
    // in the series table.
    for (const char* column : {"ST_7023_OECD", "ST_7026_DENSITY_UNIT", "ST_7010_PURE", "ST_7025_DENSITY"})
        EXPECT_TRUE(scalar(QStringLiteral("SELECT %1 FROM ST_7000").arg(column)).isNull()) << column;
    EXPECT_TRUE(scalar("SELECT ST_7123_OECD FROM BAS_7100").isNull());
    EXPECT_TRUE(scalar("SELECT ST_7110_PURE FROM BAS_7100").isNull());
    // The density unit of the master is the exception: it stores the -1 itself, so a query for
    // NULL would not find it.
    EXPECT_EQ(scalar("SELECT ST_7126_DENSITY_UNIT FROM BAS_7100").toInt(), -1);

    auto loaded = TMaterialsData::loadmaterials(10);
    ASSERT_TRUE(loaded);
    ASSERT_EQ(loaded->size(), 1u);
    const TMaterialsData& m = *loaded->front();
    // On the way back NULL becomes -1 for a code, 0 for the parent and an empty text for a
    // decimal.
    EXPECT_EQ(m.mST_7023_OECD, -1);
    EXPECT_EQ(m.mST_7026_DENSITY_UNIT, -1);
    EXPECT_EQ(m.mST_7010_PURE, -1);
    EXPECT_EQ(m.mST_7012_PARENT, 0);
    EXPECT_EQ(m.mST_7025_DENSITY, QString());

    // Taken back from the master into another series.
    TMaterialsList other;
    ASSERT_TRUE(TMaterialsData::addMaterial(other, 1234000001, 20));
    ASSERT_EQ(other.size(), 1u);
    // The unit stored as -1 and the OECD code stored as NULL both arrive as -1.
    EXPECT_EQ(other.front()->mST_7026_DENSITY_UNIT, -1);
    EXPECT_EQ(other.front()->mST_7023_OECD, -1);
}

TEST_F(MaterialsTest, LoadNumbersTheRowsAndGivesDecimalsBackAsTypableText)
{
    // Planted with run numbers 5, 3, 4, so the expected order 3, 4, 5 must come from the load.
    insertMaterialRow(10, 5, 1234, 2, 1234000002, "second");
    insertMaterialRow(10, 3, 1234, 1, 1234000001, "first");
    insertMaterialRow(10, 4, 1234, 3, 1234000003, "ingredient", Q_INT64_C(1234000001));
    // One value that short number formats write as 1e-05, one with more digits than a double
    // holds, and a negative one.
    exec("UPDATE ST_7000 SET ST_7041_MOLMASS = ?, ST_7045_BET = ?, ST_7060_CONC = ?, ST_7023_OECD = 3 "
         "WHERE ST_7002_MATRUN = 3",
         {0.00001, 12345678901234567890.0, -2.5});

    auto liste = TMaterialsData::loadmaterials(10);
    ASSERT_TRUE(liste);
    ASSERT_EQ(liste->size(), 3u);
    const TMaterialsData& first = *(*liste)[0];
    EXPECT_EQ(first.mST_7002_MATRUN, 3);
    // mLfdnr counts the rows from 1 and goes into the node text, while the run number stays as
    // stored: run 3 is row 1 and run 5 is row 3.
    EXPECT_EQ(first.mLfdnr, 1);
    EXPECT_EQ(first.mNodeText, "[1] first");
    EXPECT_EQ((*liste)[2]->mNodeText, "[3] second");
    EXPECT_EQ((*liste)[1]->mST_7012_PARENT, Q_INT64_C(1234000001));
    EXPECT_EQ(first.mST_7023_OECD, 3);
    EXPECT_EQ(first.mST_7041_MOLMASS, "0.00001");
    // Fifteen significant digits are kept and the rest filled with zeros, without an exponent:
    // 12345678901234567890 becomes 123456789012346 and five zeros.
    EXPECT_EQ(first.mST_7045_BET, "12345678901234600000");
    EXPECT_EQ(first.mST_7060_CONC, "-2.5");

    // What was loaded saves back unchanged.
    ASSERT_TRUE(TMaterialsData::savematerials(*liste));
    EXPECT_DOUBLE_EQ(scalar("SELECT ST_7041_MOLMASS FROM ST_7000 WHERE ST_7002_MATRUN = 3").toDouble(), 0.00001);
}

TEST_F(MaterialsTest, LoadTakesEachMaterialsMasterRowAsStored)
{
    insertMasterRow(1234, 1, 1234000001, "catalogued");
    insertMasterRow(1234, 9, 1234000009, "not in the series");
    insertMaterialRow(10, 1, 1234, 1, 1234000001, "catalogued here");
    // The same product stands twice in the series, and each of its rows must get the master row.
    insertMaterialRow(10, 2, 1234, 1, 1234000001, "catalogued again");
    insertMaterialRow(10, 3, 1234, 2, 1234000002, "without a master row");

    auto liste = TMaterialsData::loadmaterials(10);
    ASSERT_TRUE(liste);
    ASSERT_EQ(liste->size(), 3u);
    // The master row is a list of values in the order of masterColumns, so the name is found by
    // the position of its column.
    const int name = int(TMaterialsData::masterColumns().indexOf(QStringLiteral("ST_7116_PRODNAME")));
    for (int i : {0, 1}) {
        SCOPED_TRACE(i);
        const TMaterialsData::MasterRead& read = (*liste)[i]->mMasterRead;
        EXPECT_TRUE(read.known);
        ASSERT_TRUE(read.row.has_value());
        // The name as the master has it, not the "catalogued here" of the series row.
        EXPECT_EQ(read.row->value(name), "catalogued");
    }
    // The master was read and has no row for this product: known is true while row is empty, so
    // the two must be tested separately.
    EXPECT_TRUE((*liste)[2]->mMasterRead.known);
    EXPECT_FALSE((*liste)[2]->mMasterRead.row.has_value());
}

TEST_F(MaterialsTest, AFailedSaveKeepsMaterialsAndMasterAsTheyWere)
{
    insertMaterialRow(10, 1, 1234, 1, 1234000001, "stored");
    insertMasterRow(1234, 1, 1234000001, "stored");

    TMaterialsList liste;
    liste.push_back(material(1, 1234000001, "renamed"));
    liste.push_back(material(2, 1234000002, "new"));

    // A decimal that is no number: refused before anything is written.
    liste.back()->mST_7060_CONC = "a lot";
    EXPECT_FALSE(TMaterialsData::savematerials(liste));
    EXPECT_TRUE(shownDatabaseError());

    // The master refuses its write after the series rows were written.
    liste.back()->mST_7060_CONC.clear();
    exec(QStringLiteral("CREATE EXCEPTION E_REFUSED 'refused by test'"));
    // The trigger lets inserts through and refuses update and delete, so it is the existing master
    // row of product 1234000001 that cannot be replaced.
    exec(QStringLiteral("CREATE TRIGGER T_REFUSE_BAS_7100 FOR BAS_7100 BEFORE UPDATE OR DELETE AS "
                        "BEGIN EXCEPTION E_REFUSED; END"));
    // Without this, the message of the first failure would satisfy the next check.
    msgs.clear();
    EXPECT_FALSE(TMaterialsData::savematerials(liste));
    EXPECT_TRUE(shownDatabaseError());
    // Neither "renamed" nor "new" is left in either table, so both are written in one transaction.
    EXPECT_EQ(storedNames("ST_7000", "ST_7016_PRODNAME"), QVariantList({"stored"}));
    EXPECT_EQ(storedNames("BAS_7100", "ST_7116_PRODNAME"), QVariantList({"stored"}));

    TMaterialsList empty;
    // An empty list names no series, as the id comes with the rows. This is answered by an
    // exception, not by false and a message.
    EXPECT_THROW(TMaterialsData::savematerials(empty), std::invalid_argument);
}

TEST_F(MaterialsTest, DeleteTakesOneIngredientAProductWithItsIngredientsOrTheSeries)
{
    // The flag and the id choose the scope: 1 with an id takes that ingredient, 0 with an id the
    // product and its ingredients, 0 with 0 the whole series. The names left are sorted and come
    // from both series.
    struct Case {
        int ingredient;
        qint64 productId;
        QVariantList left;
    };
    const Case cases[] = {
        {1, 3000000002, {"other product", "product", "untouched series"}},
        {0, 3000000001, {"other product", "untouched series"}},
        {0, 0, {"untouched series"}},
    };
    for (const Case& c : cases) {
        // Each case deletes something else, so both tables are emptied and filled again every
        // time.
        exec("DELETE FROM ST_7000");
        exec("DELETE FROM BAS_7100");
        insertMaterialRow(10, 1, 3000, 1, 3000000001, "product");
        insertMaterialRow(10, 2, 3000, 2, 3000000002, "ingredient", Q_INT64_C(3000000001));
        insertMaterialRow(10, 3, 3000, 3, 3000000003, "other product");
        // The same product id in series 11 must survive each case, since the delete is bound to
        // its series.
        insertMaterialRow(11, 1, 3000, 1, 3000000001, "untouched series");
        insertMasterRow(3000, 1, 3000000001, "master");
        EXPECT_TRUE(TMaterialsData::deletematerials(10, c.ingredient, c.productId));
        EXPECT_EQ(storedNames("ST_7000", "ST_7016_PRODNAME"), c.left) << c.ingredient << " " << c.productId;
        // Deleting from a series leaves the master row where it is.
        EXPECT_EQ(count("SELECT COUNT(*) FROM BAS_7100"), 1);
    }
}

TEST_F(MaterialsTest, AProductFromTheMasterComesWithItsIngredientsNumberedAfterTheList)
{
    insertMasterRow(1234, 7, 1234000007, "paint");
    insertMasterRow(1234, 8, 1234000008, "pigment", Q_INT64_C(1234000007), 2, 5);
    insertMasterRow(1234, 9, 1234000009, "unrelated");

    TMaterialsList liste;
    liste.push_back(material(4, 1234000001, "present"));
    liste.front()->mLfdnr = 1;
    liste.push_back(material(9, 0, "no product id"));   // its number does not count
    // Appends to the list it is given and returns the address of that same list, so the caller
    // gets nothing new to own.
    TMaterialsList* result = TMaterialsData::addMaterial(liste, 1234000007, 10);
    ASSERT_EQ(result, &liste);
    ASSERT_EQ(liste.size(), 4u);
    const TMaterialsData& paint = *liste[2];
    const TMaterialsData& pigment = *liste[3];
    EXPECT_EQ(paint.mST_7016_PRODNAME, "paint");
    EXPECT_EQ(paint.mST_7001_MID, 10);
    // The highest run number of an element with a product id is 4, so the new ones get 5 and 6.
    // Counting the 9 would have given 10 and 11.
    EXPECT_EQ(paint.mST_7002_MATRUN, 5);
    EXPECT_EQ(pigment.mST_7002_MATRUN, 6);
    // The row numbers go on after the 1 of the first element: 2 for the paint and 3 for its
    // ingredient.
    EXPECT_EQ(paint.mLfdnr, 2);
    EXPECT_EQ(pigment.mNodeText, "[3] pigment");
    EXPECT_EQ(pigment.mST_7012_PARENT, Q_INT64_C(1234000007));
    EXPECT_EQ(pigment.mST_7023_OECD, 2);
    EXPECT_EQ(pigment.mST_7026_DENSITY_UNIT, 5);
    EXPECT_EQ(pigment.mST_7025_DENSITY, "1.5");
    EXPECT_EQ(paint.mST_7005_RUNMAT, 7);
    EXPECT_TRUE(TMaterialsData::pruefeobvorhanden(liste, 1234000008));
    // The product is in the master but not in the list, and this method looks at the list. The two
    // with 7100 in their names look at the master.
    EXPECT_FALSE(TMaterialsData::pruefeobvorhanden(liste, 1234000009));
    EXPECT_EQ(TMaterialsData::getProNamebyNo(1234000008, liste), "pigment");

    EXPECT_EQ(TMaterialsData::getNobyName7100("paint", 0), Q_INT64_C(1234000007));
    // The same name with another second argument is not found; 0 is the answer for that.
    EXPECT_EQ(TMaterialsData::getNobyName7100("paint", 5), 0);
    EXPECT_TRUE(TMaterialsData::pruefeobin7100("unrelated", 0));
    EXPECT_FALSE(TMaterialsData::pruefeobin7100("nothing", 0));
}

TEST_F(MaterialsTest, IngredientsFollowTheirProductsCodeAndParent)
{
    insertMaterialRow(10, 1, 1234, 30, 1234000030, "stored");
    TMaterialsList liste;
    liste.push_back(material(1, 1234000001, "product"));
    liste.push_back(material(2, 1234000031, "ingredient a", 1234000001));
    liste.push_back(material(3, 1234000032, "ingredient b", 1234000001));
    // This one names its own id as its parent, so neither call below may touch it, but its number
    // 40 still counts as used.
    liste.push_back(material(4, 1234000040, "other ingredient", 1234000040));

    // Hands the product's code down to the rows that name it as their parent; the other ingredient
    // keeps its 0.
    TMaterialsData::setSecret(5, 1234000001, liste);
    EXPECT_EQ(liste[1]->mST_7050_PROD_CODE, 5);
    EXPECT_EQ(liste[2]->mST_7050_PROD_CODE, 5);
    EXPECT_EQ(liste[3]->mST_7050_PROD_CODE, 0);

    // Moving the ingredients: each gets a number of its own past all the user holds.
    TMaterialsData::setparent(1234000099, 1234000001, liste);
    EXPECT_EQ(liste[1]->mST_7012_PARENT, 1234000099);
    // The highest number stored is 30 and the highest in the list 40, so the two get 41 and 42.
    // The second must count the 41 just given, or both would have the same id.
    EXPECT_EQ(liste[1]->mST_7005_RUNMAT, 41);
    EXPECT_EQ(liste[2]->mST_7005_RUNMAT, 42);
    EXPECT_EQ(liste[2]->mST_7007_PRODUCTID, 1234000042);
    // The run numbers move on as well: the list ended at 4, so they become 5 and 6.
    EXPECT_EQ(liste[1]->mST_7002_MATRUN, 5);
    EXPECT_EQ(liste[2]->mST_7002_MATRUN, 6);
}

TEST(MaterialsList, FindersScanFromTheFront)
{
    TMaterialsList liste;
    for (int i = 1; i <= 3; ++i) {
        liste.push_back(std::make_unique<TMaterialsData>());
        liste.back()->mLfdnr = i;
        liste.back()->mST_7002_MATRUN = 10 + i;
        // The second element gets no product id, for the check of findNextMatRunNr below.
        liste.back()->mST_7007_PRODUCTID = i == 2 ? 0 : 100 + i;
    }
    EXPECT_EQ(TMaterialsData::findmaterial(2, liste), liste[1].get());
    EXPECT_EQ(TMaterialsData::findmaterial(7, liste), nullptr);
    EXPECT_EQ(TMaterialsData::findmaterialbyMATRUN(13, liste), liste[2].get());
    EXPECT_EQ(TMaterialsData::findparent(101, liste), liste[0].get());
    EXPECT_EQ(TMaterialsData::findindex(3, liste), 2);
    // An element that is not found gives the size of the list, here 3, and not -1; the result must
    // be compared with the size before it is used as an index.
    EXPECT_EQ(TMaterialsData::findindex(9, liste), 3);
    // The element without a product id does not count.
    EXPECT_EQ(TMaterialsData::findNextMatRunNr(liste), 14);
    liste[2]->mST_7007_PRODUCTID = 0;
    liste[0]->mST_7007_PRODUCTID = 0;
    // With no product id left in the list the count starts again at 1, although the run numbers 11
    // to 13 are still there.
    EXPECT_EQ(TMaterialsData::findNextMatRunNr(liste), 1);

    kelpo::TreeModel tree("Materials");
    kelpo::TreeNode* first = tree.addChild(tree.root(), "[1] paint");
    // The same text one level down and earlier in the tree. The search must pass it by and find
    // the node directly under the root, ignoring blanks around the text.
    tree.addChild(first, " [2] pigment ");
    kelpo::TreeNode* last = tree.addChild(tree.root(), "[2] pigment");
    EXPECT_EQ(TMaterialsData::findMaterialsNode(tree, "  [2] pigment"), last);
    EXPECT_EQ(TMaterialsData::findMaterialsNode(tree, "[3] none"), nullptr);
}

// New products of this window whose ids another workstation of the user
// stored meanwhile (a public product in the master, a confidential one only
// in its series) take the user's next numbers past both tables and the list;
// the ingredient follows its product, a free id stays, and nothing of the
// other workstation's rows changes.
TEST_F(MaterialsTest, NewIdsStoredElsewhereMoveOnAndTheirIngredientsFollow)
{
    // User 1234 times a million, so u + 1 is the id of this user's number 1.
    constexpr qint64 u = 1234000000;
    insertMasterRow(1234, 1, u + 1, "Theirs, public");
    insertMaterialRow(99, 1, 1234, 2, u + 2, "Theirs, confidential");
    // With code 5 and no master row, number 2 can be found as taken in the series table alone.
    exec("UPDATE ST_7000 SET ST_7050_PROD_CODE = 5 WHERE ST_7001_MID = 99");

    TMaterialsList list;
    list.push_back(material(1, u + 1, "Mine"));
    list.push_back(material(2, u + 2, "My ingredient", u + 1));
    list.push_back(material(3, u + 3, "My secret"));
    list.back()->mST_7050_PROD_CODE = 5;
    // mNew marks a product not stored so far. It is what makes an id already in the tables a clash
    // and not simply the product's own earlier row.
    for (auto& m : list)
        m->mNew = true;
    // Filled with old id to new id for the products that had to move, so the caller can follow
    // them.
    QHash<qint64, qint64> moved;
    ASSERT_TRUE(TMaterialsData::savematerials(list, &moved));

    // The tables hold 1 and 2 and the list holds 3, so the first free numbers are 4 and 5.
    EXPECT_EQ(moved, (QHash<qint64, qint64>{{u + 1, u + 4}, {u + 2, u + 5}}));
    EXPECT_EQ(list[0]->mST_7007_PRODUCTID, u + 4);
    EXPECT_EQ(list[0]->mST_7005_RUNMAT, 4);
    EXPECT_EQ(list[1]->mST_7007_PRODUCTID, u + 5);
    // The ingredient named u + 1, which now belongs to the other workstation's product, so its
    // parent must move along with its own id.
    EXPECT_EQ(list[1]->mST_7012_PARENT, u + 4);
    EXPECT_EQ(list[2]->mST_7007_PRODUCTID, u + 3);
    for (const auto& m : list)
        EXPECT_FALSE(m->mNew) << "stored: its master row is its own now";
    // COALESCE turns an absent parent into 0; without it the NULL would make the whole joined text
    // NULL. The product with code 5 is not in the master.
    EXPECT_EQ(column("SELECT ST_7107_PRODUCTID || ' ' || COALESCE(ST_7112_PARENT, 0) || ' ' || ST_7116_PRODNAME "
                     "FROM BAS_7100 ORDER BY ST_7107_PRODUCTID"),
              (QVariantList{"1234000001 0 Theirs, public", "1234000004 0 Mine", "1234000005 1234000004 My ingredient"}));
    EXPECT_EQ(column("SELECT ST_7001_MID || ' ' || ST_7007_PRODUCTID || ' ' || ST_7016_PRODNAME FROM ST_7000 "
                     "ORDER BY ST_7001_MID, ST_7002_MATRUN"),
              (QVariantList{"10 1234000004 Mine", "10 1234000005 My ingredient", "10 1234000003 My secret",
                            "99 1234000002 Theirs, confidential"}));

    // The next save replaces the master rows it wrote, and no other.
    list[0]->mST_7017_TRADENAME = QStringLiteral("Trade");
    // mNew is false by now, so the ids found in the tables are taken as the list's own and stay as
    // they are.
    ASSERT_TRUE(TMaterialsData::savematerials(list));
    // NULL and an empty trade name both show as a dash.
    EXPECT_EQ(column("SELECT ST_7107_PRODUCTID || ' ' || COALESCE(NULLIF(ST_7117_TRADEDNAME, ''), '-') FROM BAS_7100 "
                     "ORDER BY ST_7107_PRODUCTID"),
              (QVariantList{"1234000001 -", "1234000004 Trade", "1234000005 -"}));
}
