// A withdrawal ends only where the user makes the product public: saves of
// the product's rows that read "Public" (one of another series, one an older
// file wrote) and imports of older files leave it withdrawn, out of the
// master and reduced in every export without confidential data; "Public"
// chosen over "Basic data only" ends it. At the database that withdrew it
// and at the institute's other database, which received it.
#include "tests/exchange/InstituteSites.h"
#include "tests/support/QtPrinters.h"

#include <gtest/gtest.h>

namespace {

using xtest::Case;
using xtest::kS1;
using xtest::kS2;
using xtest::kWithdrawn;
using xtest::rows;
using xtest::s1;
using xtest::s2;
using xtest::Site;

class WithdrawalsTest : public xtest::InstituteSitesTest {
protected:
    static void typeRemark(const Site& site, int mid, const QString& pid, const QString& remark)
    {
        editMaterial(site, mid, pid, [&](TMaterialsData& m) { m.mST_7090_REMARKS = remark; });
    }
    // The codes of PublicPaint's rows in S1 and S2.
    QStringList paintCodes(const Site& site) const
    {
        return rows(site.db,
                    QStringLiteral("SELECT ST_7001_MID || ': ' || COALESCE(ST_7050_PROD_CODE, -1) FROM ST_7000 "
                                   "WHERE ST_7007_PRODUCTID = ? ORDER BY 1"),
                    {paint});
    }
};

TEST_F(WithdrawalsTest, OnlyPublicChosenOverAConfidentialCodeEndsAWithdrawal)
{
    send(s7, s7b, &TClientForm::BBtn_Senden, {s1, s2});
    const QString before = keepFile(s7, QStringLiteral("before.fdb"));
    const QStringList typed = {"Typed in S2", "Typed in S1"};
    const QStringList stillWithdrawn = {QString(s1 + ": 5"), QString(s2 + ": 5")};

    // At `site`, where PublicPaint is withdrawn: a remark on S2's row, the
    // older file of S1 imported, a remark on S1's row; then "Public" on S1's.
    auto typedThenMadePublic = [&](const Site& site) {
        typeRemark(site, kS2, paint, typed[0]);
        EXPECT_EQ(withdrawnAt(site), kWithdrawn) << "after the save of S2's row";
        Site::copy(before, site.exchangeFile());
        runAt(site, false, &TClientForm::BBtn_Holen, {s1});
        EXPECT_EQ(withdrawnAt(site), kWithdrawn) << "after the import of the older file";
        EXPECT_EQ(paintCodes(site), stillWithdrawn) << "after the import of the older file";
        typeRemark(site, kS1, paint, typed[1]);
        EXPECT_EQ(withdrawnAt(site), kWithdrawn) << "after the save of S1's row";

        newFile(site);
        runAt(site, true, &TClientForm::BBtn_Export_without, {s1, s2});
        EXPECT_EQ(withdrawnIn(site.exchangeFile()), QStringList{});
        EXPECT_EQ(holding(site.exchangeFile(), typed), QStringList{});
        EXPECT_EQ(rows(site.exchangeFile(),
                       QStringLiteral("SELECT ST_7001_MID || ': ' || ST_7050_PROD_CODE FROM ST_7000 "
                                      "WHERE ST_7007_PRODUCTID = ? ORDER BY 1"),
                       {paint}),
                  stillWithdrawn);

        setProductCode(site, kS1, paint, 0);
        EXPECT_EQ(withdrawnAt(site), (QStringList{"master 1", "recorded 0", "premises code 1"}));
    };

    runCases({
        {"withdrawn at 7",
         [&] {
             withdraw(s7);
             typedThenMadePublic(s7);
         }},
        {"withdrawn at 7, received at 7b",
         [&] {
             withdraw(s7);
             send(s7, s7b, &TClientForm::BBtn_Senden, {s1, s2});
             ASSERT_EQ(withdrawnAt(s7b), kWithdrawn);
             typedThenMadePublic(s7b);
         }},
    });
}

} // namespace
