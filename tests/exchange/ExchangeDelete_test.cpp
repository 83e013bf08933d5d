// "Delete" in the exchange file through the window's button: a series
// deleted from the file leaves nothing of it there and no master row only it
// used, and keeps every master row another series of the file uses.
#include "tests/exchange/ConfidentialSites.h"
#include "tests/support/QtPrinters.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

using xtest::rows;
using xtest::Site;
using ConfidentialFilesTest = xtest::ConfidentialFilesTest;

// Site 7 writes two series whole into its file, the first with a product and
// a premises row of its own; "Delete" of the first leaves no row of it in the
// file and no master row only it used, and keeps those the second uses;
// "Delete" of the second leaves a file without any master row.
TEST_F(ConfidentialFilesTest, DeleteLeavesNoRowOfTheSeriesAndNoMasterRowOnlyItUsed)
{
    constexpr int kS1 = 260070160, kS2 = 260070161;
    Site a{7};
    xtest::seedMasters(a.db);
    xtest::seedSeries(a.db, kS1);
    xtest::seedSeries(a.db, kS2);
    const QString own = addOwnProduct(a, kS1);
    xtest::exec(a.db, {"INSERT INTO BAS_1100 (BAS_1102_PID, BAS_1103_IID, BAS_1104_PREMISE, BAS_1142_ID_SECRET) "
                       "VALUES (35, 7, 'Only S1', 1)"});
    xtest::exec(a.db, {"INSERT INTO ST_1000 (ST_1001_MID, ST_1002_PID, ST_1003_PREMRUN) VALUES (?, 35, 3)"}, {kS1});
    runAt(a, true, &TClientForm::BBtn_Senden, {QString::number(kS1), QString::number(kS2)});
    const QString file = a.exchangeFile();
    ASSERT_EQ(xtest::one(file, QStringLiteral("SELECT COUNT(*) FROM BAS_7100 WHERE ST_7107_PRODUCTID = ?"), {own}),
              QStringLiteral("1"));

    const QString masters = QStringLiteral(
        "SELECT 'premises ' || BAS_1102_PID FROM BAS_1100 UNION ALL "
        "SELECT 'product ' || ST_7107_PRODUCTID FROM BAS_7100 UNION ALL "
        "SELECT 'device ' || ST_0802_DID FROM ST_0800 UNION ALL "
        "SELECT 'mask ' || ST_0904_DID || '/' || ST_0920_MASKCODE FROM BAS_0900 ORDER BY 1");
    runAt(a, false, &TClientForm::BBtn_Loeschen, {QString::number(kS1)});
    const QMap<QString, int> left = xtest::seriesCounts(file, kS1);
    for (auto it = left.cbegin(); it != left.cend(); ++it)
        EXPECT_EQ(it.value(), 0) << it.key().toStdString();
    EXPECT_EQ(xtest::seriesCounts(file, kS2), xtest::seriesCounts(a.db, kS2));
    EXPECT_EQ(rows(file, masters),
              (QStringList{"device 501", "mask 501/1", "mask 501/2", "premises 33", "premises 34", "product 9001",
                           "product 9002", "product 9003", "product 9004"}));

    runAt(a, false, &TClientForm::BBtn_Loeschen, {QString::number(kS2)});
    EXPECT_EQ(rows(file, masters), QStringList{});
    for (const QString& t : xtest::exchangedTables())
        EXPECT_EQ(xtest::one(file, QStringLiteral("SELECT COUNT(*) FROM %1").arg(t)), QStringLiteral("0"))
            << t.toStdString();
}

// Series S2 of the file uses one master row of S1 through one table only
// (as an older program or another site may have left it): "Delete" of S1
// keeps that row and takes every other row only S1 used.
TEST_F(ConfidentialFilesTest, DeleteKeepsAMasterRowAnotherSeriesUsesThroughAnyOfItsTables)
{
    constexpr int kS1 = 260070165, kS2 = 260070166;
    Site a{7};
    xtest::seedMasters(a.db);
    xtest::seedSeries(a.db, kS1);
    xtest::seedHeader(a.db, kS2, 7, QVariant());
    runAt(a, true, &TClientForm::BBtn_Senden, {QString::number(kS1), QString::number(kS2)});
    QTemporaryDir keep;
    const QString written = keep.path() + QStringLiteral("/written.fdb");
    Site::copy(a.exchangeFile(), written);
    const QString masters = QStringLiteral(
        "SELECT 'premises ' || BAS_1102_PID FROM BAS_1100 UNION ALL "
        "SELECT 'product ' || ST_7107_PRODUCTID FROM BAS_7100 UNION ALL "
        "SELECT 'device ' || ST_0802_DID FROM ST_0800 UNION ALL "
        "SELECT 'mask ' || ST_0904_DID || '/' || ST_0920_MASKCODE FROM BAS_0900 ORDER BY 1");
    const QStringList device = {"device 501", "mask 501/1", "mask 501/2"};
    const struct {
        const char* use;
        QStringList kept;
    } cases[] = {
        {"INSERT INTO ST_7000 (ST_7001_MID, ST_7002_MATRUN, ST_7007_PRODUCTID, ST_7016_PRODNAME) "
         "VALUES (?, 1, 9001, 'Public')",
         {"product 9001"}},
        {"INSERT INTO ST_5300 (ST_5301_MID, ST_5305_AID, ST_5307_PRO) VALUES (?, 1, 9001)", {"product 9001"}},
        {"INSERT INTO ST_1000 (ST_1001_MID, ST_1002_PID, ST_1003_PREMRUN) VALUES (?, 33, 1)", {"premises 33"}},
        {"INSERT INTO ST_2000 (ST_2001_MID, ST_2002_PID, ST_2003_LID) VALUES (?, 33, 1)", {"premises 33"}},
        {"INSERT INTO ST_3000 (ST_3001_MID, ST_3003_SID, ST_3004_DID) VALUES (?, 1, 501)", device},
        {"INSERT INTO ST_11000 (ST_11001_MID, ST_11002_IMID, ST_11004_DID) VALUES (?, 1, 501)", device},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.use);
        Site::copy(written, a.exchangeFile());
        xtest::exec(a.exchangeFile(), {QString::fromLatin1(c.use)}, {kS2});
        runAt(a, false, &TClientForm::BBtn_Loeschen, {QString::number(kS1)});
        EXPECT_EQ(rows(a.exchangeFile(), masters), c.kept);
        EXPECT_EQ(rows(a.exchangeFile(), QStringLiteral("SELECT ST_0001_MEASUREID FROM ST_0000")),
                  QStringList{QString::number(kS2)});
    }
}

} // namespace
