// Products and premises between sites, each step through the exchange
// window's buttons: a product made confidential here stays out of the
// master; a premises row kept at an import is named; the institute's second
// database gets its public products but not one it withdrew.
#include "tests/exchange/ConfidentialSites.h"
#include "tests/support/QtPrinters.h"

#include <gtest/gtest.h>

namespace {

using xtest::rows;
using xtest::Site;
using ConfidentialFilesTest = xtest::ConfidentialFilesTest;

// Site 7 made its product "Basic data only" (its master row left BAS_7100);
// the series comes back from site 8, whose full Export carries the old public
// master row: the product stays out of site 7's master, another institute's
// product is taken over as before.
TEST_F(ConfidentialFilesTest, AProductMadeConfidentialHereStaysOutOfTheMasterAfterARoundTrip)
{
    constexpr int kMid = 260070150;
    const QString id = QString::number(kMid);
    Site a{7}, b{8};
    xtest::seedMasters(a.db);
    xtest::seedSeries(a.db, kMid);
    const QString pid = addOwnProduct(a, kMid);
    runAt(a, true, &TClientForm::BBtn_Senden, {id});
    carry(a, b);
    runAt(b, false, &TClientForm::BBtn_Holen, {id});
    ASSERT_EQ(xtest::one(b.db, QStringLiteral("SELECT COUNT(*) FROM BAS_7100 WHERE ST_7107_PRODUCTID = ?"), {pid}),
              QStringLiteral("1"));

    makeBasicDataOnly(a, pid);
    xtest::exec(b.db, {"UPDATE BAS_7100 SET ST_7116_PRODNAME = 'Public, renamed at 8' WHERE ST_7107_PRODUCTID = 9001"});
    runAt(b, true, &TClientForm::BBtn_Senden, {id});
    carry(b, a);
    runAt(a, false, &TClientForm::BBtn_Holen, {id});
    EXPECT_EQ(xtest::one(a.db, QStringLiteral("SELECT COUNT(*) FROM BAS_7100 WHERE ST_7107_PRODUCTID = ?"), {pid}),
              QStringLiteral("0"));
    EXPECT_EQ(xtest::one(a.db, QStringLiteral("SELECT ST_7116_PRODNAME FROM BAS_7100 WHERE ST_7107_PRODUCTID = 9001")),
              QStringLiteral("Public, renamed at 8"));
}

// The institute's two databases: its second site changed a premises row and
// sends the series back whole; the import keeps the row stored here and its
// closing box names it.
TEST_F(ConfidentialFilesTest, AKeptPremisesRowIsNamedInTheImportsClosingBox)
{
    constexpr int kMid = 260070150;
    const QString id = QString::number(kMid);
    Site a{7}, second{7};
    xtest::seedMasters(a.db);
    xtest::seedSeries(a.db, kMid);
    runAt(a, true, &TClientForm::BBtn_Senden, {id});
    carry(a, second);
    runAt(second, false, &TClientForm::BBtn_Holen, {id});
    ASSERT_EQ(xtest::one(second.db, QStringLiteral("SELECT BAS_1104_PREMISE FROM BAS_1100 WHERE BAS_1102_PID = 33")),
              QStringLiteral("Plant"));
    xtest::exec(second.db, {"UPDATE BAS_1100 SET BAS_1104_PREMISE = 'Plant, new hall' WHERE BAS_1102_PID = 33"});
    runAt(second, true, &TClientForm::BBtn_Senden, {id});
    carry(second, a);
    runAt(a, false, &TClientForm::BBtn_Holen, {id});

    EXPECT_EQ(xtest::one(a.db, QStringLiteral("SELECT BAS_1104_PREMISE FROM BAS_1100 WHERE BAS_1102_PID = 33")),
              QStringLiteral("Plant"));
    ASSERT_FALSE(msgs.shown.isEmpty());
    const QString closing = msgs.shown.last().text;
    EXPECT_TRUE(closing.startsWith(xtest::runCounts(1, 1) + '\r' + xtest::message(95))) << closing.toStdString();
    // Premises 33 differs; the unchanged confidential premises 34 is not named.
    EXPECT_TRUE(closing.contains(QLatin1String("33 (Plant)"))) << closing.toStdString();
    EXPECT_FALSE(closing.contains(QLatin1String("Secret plant"))) << closing.toStdString();
}

// The institute's two databases: the second receives the public products of
// the first with their master rows, a reduced export there carries them; a
// product the second made "Basic data only" stays out of its master when the
// first sends the series again, and one made so in another series too.
TEST_F(ConfidentialFilesTest, TheInstitutesSecondDatabaseGetsItsPublicProductsButNotOneItWithdrew)
{
    constexpr int kS1 = 260070190, kS2 = 260070191;
    const QString s1 = QString::number(kS1), s2 = QString::number(kS2);
    Site a{7}, second{7};
    xtest::seedMasters(a.db);
    xtest::seedSeries(a.db, kS1);
    xtest::seedSeries(a.db, kS2);
    const QString paint = addOwnProduct(a, kS1);
    const QString later = QString::number(qint64(a.user) * 1000000 + 3);
    xtest::exec(a.db,
                {"INSERT INTO ST_7000 (ST_7001_MID, ST_7002_MATRUN, ST_7004_IIDUSER, ST_7007_PRODUCTID, "
                 "ST_7011_INGREDIENT, ST_7050_PROD_CODE, ST_7016_PRODNAME) VALUES (?, 6, 7, ?, 0, 0, 'LaterSecret')",
                 "INSERT INTO ST_5300 (ST_5301_MID, ST_5305_AID, ST_5307_PRO) VALUES (?, 1, ?)"},
                {kS2, later});
    xtest::exec(a.db, {"INSERT INTO BAS_7100 (ST_7104_IIDUSER, ST_7107_PRODUCTID, ST_7116_PRODNAME) "
                       "VALUES (7, ?, 'LaterSecret')"},
                {later});
    const QString master = QStringLiteral("SELECT ST_7107_PRODUCTID FROM BAS_7100 WHERE ST_7107_PRODUCTID IN (?, ?) "
                                          "ORDER BY 1");
    runAt(a, true, &TClientForm::BBtn_Senden, {s1, s2});
    carry(a, second);
    runAt(second, false, &TClientForm::BBtn_Holen, {s1, s2});
    EXPECT_EQ(rows(second.db, master, {paint, later}), (QStringList{paint, later}));

    // A reduced export at the second database carries both, material and use.
    Site::copy(second.templateFile(), second.exchangeFile());
    runAt(second, true, &TClientForm::BBtn_Export_without, {s1, s2});
    EXPECT_EQ(rows(second.exchangeFile(), master, {paint, later}), (QStringList{paint, later}));
    EXPECT_EQ(rows(second.exchangeFile(),
                   QStringLiteral("SELECT ST_5301_MID || '/' || ST_5307_PRO FROM ST_5300 "
                                  "WHERE ST_5307_PRO IN (?, ?) ORDER BY 1"),
                   {paint, later}),
              (QStringList{s1 + QLatin1Char('/') + paint, s2 + QLatin1Char('/') + later}));

    // The second database withdraws PublicPaint in its series, LaterSecret
    // in another series of its own; the first sends both series again.
    makeBasicDataOnly(second, paint);
    xtest::seedHeader(second.db, 260070192, 7, QVariant());
    xtest::exec(second.db,
                {"INSERT INTO ST_7000 (ST_7001_MID, ST_7002_MATRUN, ST_7004_IIDUSER, ST_7007_PRODUCTID, "
                 "ST_7011_INGREDIENT, ST_7050_PROD_CODE, ST_7016_PRODNAME) VALUES (260070192, 1, 7, ?, 0, 10, "
                 "'LaterSecret')",
                 "DELETE FROM BAS_7100 WHERE ST_7107_PRODUCTID = ?"},
                {later});
    runAt(a, true, &TClientForm::BBtn_Senden, {s1, s2});
    carry(a, second);
    runAt(second, false, &TClientForm::BBtn_Holen, {s1, s2});
    EXPECT_EQ(rows(second.db, master, {paint, later}), QStringList{});
}

} // namespace
