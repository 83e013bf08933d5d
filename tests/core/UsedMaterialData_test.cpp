/*
 * Checks loading, saving, searching and deleting the used materials of a series in table ST_5300.
 * insertUsedRow and storedRows go to the table with plain SQL, so what TUsedMaterialData reads or
 * writes is compared with something other than itself. Loaded and saved data have the same shape,
 * a list of groups that each hold the rows of one activity. Series 10 is the one under test; rows
 * of series 11, where present, must stay untouched.
 */
#include "core/UsedMaterialData.h"

#include "tests/core/SeriesDbHelpers.h"

#include <cmath>

using namespace seriesdb;

namespace {

// The unit is stored as NULL, which the load test relies on when it expects -1 for it. A test
// overrides usedAs or amount only where their values matter.
void insertUsedRow(int mid, int aid, qint64 pro, int sort, const QVariant& usedAs = 1, const QVariant& amount = 2.5)
{
    exec("INSERT INTO ST_5300 (ST_5301_MID, ST_5305_AID, ST_5307_PRO, ST_5308_SORT, ST_5310_USED_AS, "
         "ST_5320_AMOUNT_USED, ST_5321_AMOUNT_UNIT, ST_5390_REMARK) VALUES (?, ?, ?, ?, ?, ?, NULL, 'r')",
         {mid, aid, pro, sort, usedAs, amount});
}

// Builds an unsaved entry for series 10. The unit is set to -1, the value that a NULL unit also
// has after loading.
std::unique_ptr<TUsedMaterialData> used(int aid, qint64 pro)
{
    auto u = std::make_unique<TUsedMaterialData>();
    u->mST_5301_MID = 10;
    u->mST_5305_AID = aid;
    u->mST_5307_PRO = pro;
    u->mST_5321_AMOUNT_UNIT = -1;
    return u;
}

// "aid:product" of the stored rows of series 10.
QVariantList storedRows()
{
    // Sorting uses the two columns and not the joined text, so the expected lists do not depend on
    // insertion order.
    QVariantList rows;
    for (const QVariant& v : column("SELECT ST_5305_AID || ':' || ST_5307_PRO FROM ST_5300 WHERE ST_5301_MID = 10 "
                                    "ORDER BY ST_5305_AID, ST_5307_PRO"))
        rows << v.toString();
    return rows;
}

using UsedMaterialTest = SeriesDbTest;

} // namespace

TEST_F(UsedMaterialTest, RowsOfOneActivityFormAGroup)
{
    // Activity 7 goes in before 4, and sort 2 before sort 1, so a load that kept insertion order
    // would fail the checks below.
    insertUsedRow(10, 7, 300, 1);
    insertUsedRow(10, 4, 200, 2);
    insertUsedRow(10, 4, 100, 1);
    insertUsedRow(11, 4, 100, 1);

    auto groups = TUsedMaterialData::load_usedMaterial(10);
    ASSERT_TRUE(groups);
    ASSERT_EQ(groups->size(), 2u);
    const TUsedMaterialList& first = *(*groups)[0];
    const TUsedMaterialList& second = *(*groups)[1];
    ASSERT_EQ(first.size(), 2u);
    ASSERT_EQ(second.size(), 1u);
    EXPECT_EQ(first[0]->mST_5307_PRO, 100);   // by sort order within the activity
    EXPECT_EQ(first[0]->mLfdnr, 1);
    EXPECT_EQ(first[1]->mLfdnr, 2);
    // mLfdnr starts again at 1 in each group, whereas mLfdnrGroup numbers the groups themselves:
    // product 200 is row 2 of group 1, and activity 7 is row 1 of group 2.
    EXPECT_EQ(first[1]->mLfdnrGroup, 1);
    EXPECT_EQ(second[0]->mST_5305_AID, 7);
    EXPECT_EQ(second[0]->mLfdnr, 1);
    EXPECT_EQ(second[0]->mLfdnrGroup, 2);
    EXPECT_EQ(second[0]->mST_5321_AMOUNT_UNIT, -1);
    EXPECT_DOUBLE_EQ(second[0]->mST_5320_AMOUNT_USED, 2.5);

    // The result is true when the product is not yet in the list, so 200 gives false, and an empty
    // list gives true.
    EXPECT_FALSE(TUsedMaterialData::pruefeMaterial(200, first));
    EXPECT_TRUE(TUsedMaterialData::pruefeMaterial(300, first));
    EXPECT_TRUE(TUsedMaterialData::pruefeMaterial(300, TUsedMaterialList{}));
    EXPECT_EQ(TUsedMaterialData::findmaterial(200, first), first[1].get());
    EXPECT_EQ(TUsedMaterialData::findmaterial(300, first), nullptr);

    // A series without rows gives an empty list of groups, not a null pointer.
    auto none = TUsedMaterialData::load_usedMaterial(99);
    ASSERT_TRUE(none);
    EXPECT_TRUE(none->empty());
}

TEST_F(UsedMaterialTest, SaveReplacesTheSeriesAndKeepsAbsentValuesAbsent)
{
    insertUsedRow(10, 4, 100, 1);
    insertUsedRow(11, 4, 100, 1);

    TUsedMaterialGroups groups;
    groups.push_back(std::make_unique<TUsedMaterialList>());
    // 3000000005 is above 2147483647, the largest signed 32-bit value, so the product number must
    // stay 64 bits wide all the way to the column.
    groups.back()->push_back(used(5, 3000000005));
    // -1 and noAmount() mark values that are absent in memory; saving must turn both into NULL.
    groups.back()->back()->mST_5310_USED_AS = -1;
    groups.back()->back()->mST_5320_AMOUNT_USED = TUsedMaterialData::noAmount();
    groups.push_back(std::make_unique<TUsedMaterialList>());
    groups.back()->push_back(used(6, 100));
    groups.back()->back()->mST_5320_AMOUNT_USED = 0.0;
    ASSERT_TRUE(TUsedMaterialData::save_usedMaterial(groups, 10));

    EXPECT_EQ(storedRows(), QVariantList({"5:3000000005", "6:100"}));
    EXPECT_EQ(count("SELECT COUNT(*) FROM ST_5300 WHERE ST_5301_MID = 11"), 1);
    EXPECT_TRUE(scalar("SELECT ST_5310_USED_AS FROM ST_5300 WHERE ST_5305_AID = 5").isNull());
    EXPECT_TRUE(scalar("SELECT ST_5320_AMOUNT_USED FROM ST_5300 WHERE ST_5305_AID = 5").isNull());
    EXPECT_EQ(scalar("SELECT ST_5320_AMOUNT_USED FROM ST_5300 WHERE ST_5305_AID = 6").toDouble(), 0.0);

    auto loaded = TUsedMaterialData::load_usedMaterial(10);
    ASSERT_TRUE(loaded);
    const TUsedMaterialData& u = *(*loaded)[0]->front();
    EXPECT_EQ(u.mST_5310_USED_AS, -1);
    EXPECT_FALSE(TUsedMaterialData::hasAmount(u.mST_5320_AMOUNT_USED));
    EXPECT_TRUE(TUsedMaterialData::hasAmount((*loaded)[1]->front()->mST_5320_AMOUNT_USED));
}

TEST_F(UsedMaterialTest, AFailedSaveKeepsTheStoredRows)
{
    insertUsedRow(10, 4, 100, 1);
    TUsedMaterialGroups groups;
    groups.push_back(std::make_unique<TUsedMaterialList>());
    groups.back()->push_back(used(5, 200));
    groups.back()->push_back(used(5, 200));   // the same product twice: the second insert fails
    // Saving replaces the rows of the series, so a failure halfway must undo everything: neither
    // the removal of 4:100 nor the first insert of 5:200 may remain.
    EXPECT_FALSE(TUsedMaterialData::save_usedMaterial(groups, 10));
    EXPECT_TRUE(shownDatabaseError());
    EXPECT_EQ(storedRows(), QVariantList({"4:100"}));
}

TEST_F(UsedMaterialTest, DeletesByActivityOrByProductInItsFull64Bits)
{
    const qint64 big = Q_INT64_C(3000000005);
    // Here 3000000005 - 4294967296 = -1294967291. A delete that compared only the low 32 bits
    // would hit this row too.
    const qint64 truncated = qint64(qint32(big));   // what a 32-bit id would have become
    // Each delete below needs the same four rows, so the table is emptied before they are inserted
    // again.
    auto fill = [&] {
        exec("DELETE FROM ST_5300");
        insertUsedRow(10, 4, big, 1);
        insertUsedRow(10, 4, truncated, 2);
        insertUsedRow(10, 7, big, 1);
        insertUsedRow(11, 4, big, 1);
    };

    fill();
    // The product comes first and the series second, the reverse of delete_usedmaterial, which
    // begins with the series. The product disappears from activities 4 and 7 alike.
    EXPECT_TRUE(TUsedMaterialData::delete_Material(big, 10));
    EXPECT_EQ(storedRows(), QVariantList({QStringLiteral("4:%1").arg(truncated)}));
    EXPECT_EQ(count("SELECT COUNT(*) FROM ST_5300 WHERE ST_5301_MID = 11"), 1);

    fill();
    EXPECT_TRUE(TUsedMaterialData::delete_usedmaterial(10, 4));
    EXPECT_EQ(storedRows(), QVariantList({QStringLiteral("7:%1").arg(big)}));

    fill();
    // Activity 0 stands for all activities of the series.
    EXPECT_TRUE(TUsedMaterialData::delete_usedmaterial(10, 0));
    EXPECT_TRUE(storedRows().isEmpty());
    EXPECT_EQ(count("SELECT COUNT(*) FROM ST_5300 WHERE ST_5301_MID = 11"), 1);
}
