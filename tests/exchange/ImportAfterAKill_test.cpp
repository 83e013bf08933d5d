// The exchange window after an Import that was killed before its commit:
// opening the main database repairs what the kill left before anything
// reads it, and the next Import through the button stores the series.
#include "tests/exchange/ClientFormFixture.h"
#include "tests/support/IndexNodes.h"
#include "tests/support/QtPrinters.h"

#include <QDir>
#include <QProcess>
#include <gtest/gtest.h>

namespace {

using xtest::ClientFormTest;
using xtest::rows;
using xtest::Site;

constexpr int kMid = 4711;
constexpr int kMore = 20000;   // readings beside the series' three

QStringList marks(const Site& site)
{
    return QDir(site.home() + QStringLiteral("/Temporary"))
        .entryList({QStringLiteral("KelpoBulkWrite.*")}, QDir::Files | QDir::Hidden);
}

// A killed Import leaves its mark, and the engine keeps index entries of
// readings it never stored: the window's opening of the main database
// rebuilds the indexes of the readings tables before anything reads them,
// so that each holds an entry per stored reading and no more, and removes
// the mark; an Import through the button then stores the series.
TEST_F(ClientFormTest, OpeningAfterAKilledImportRebuildsWhatTheKillLeftAndTheNextImportStores)
{
    Site a(7);
    Site b(5);
    xtest::seedMasters(a.db);
    xtest::seedSeries(a.db, kMid);
    xtest::ddl(a.db, QStringLiteral("EXECUTE BLOCK AS DECLARE I INTEGER = 0; BEGIN WHILE (I < %1) DO BEGIN "
                                    "INSERT INTO ST_11100 VALUES (%2, 1, 1000 + :I, 1, NULL, DATE '2024-03-01', "
                                    "DATEADD(:I * 100 MILLISECOND TO TIMESTAMP '2024-03-01 22:10:00'), 3, 'More', "
                                    "7, 0.1, 20, 1, 20, 1); I = I + 1; END END")
                         .arg(kMore)
                         .arg(kMid));
    Site::copy(a.templateFile(), a.exchangeFile());
    engineExport(a, a.exchangeFile(), kMid);
    Site::copy(a.exchangeFile(), b.exchangeFile());
    const int before = rows(b.db, QStringLiteral("SELECT COUNT(*) FROM ST_11100")).value(0).toInt();

    QProcess killed;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("KELPO_HOME"), b.home());
    killed.setProcessEnvironment(env);
    killed.start(QCoreApplication::applicationDirPath() + QStringLiteral("/test_helper_killed_exchange_import"),
                 {b.db, b.exchangeFile(), QString::number(b.institute), QString::number(b.user),
                  QString::number(kMid), QString::number(kMore / 2)});
    ASSERT_TRUE(killed.waitForFinished(120000));
    ASSERT_EQ(killed.exitStatus(), QProcess::CrashExit) << killed.readAllStandardError().toStdString();
    EXPECT_EQ(marks(b).size(), 1);
    ASSERT_GT(testsupport::indexNodes(b.db, QStringLiteral("ST_11100")).value(QStringLiteral("PK_ST_11100")), before);

    // The module outlives the window: it lets the database go for the engine's statistics.
    const auto closeWindow = [&] {
        stop();
        ClientDataModule->disconnectExchange();
        ClientDataModule->disconnectOriginal();
    };
    start(b);
    EXPECT_EQ(marks(b), QStringList());
    closeWindow();
    const auto entries = [](int n) {
        return QMap<QString, int>{{QStringLiteral("IX_ST_11100_TIME"), n}, {QStringLiteral("PK_ST_11100"), n}};
    };
    EXPECT_EQ(testsupport::indexNodes(b.db, QStringLiteral("ST_11100")), entries(before));

    TClientForm& f = start(b);
    run(f.ASG_Quelle, {QString::number(kMid)}, f.BBtn_Holen);
    EXPECT_EQ(msgs.shown.size(), 1) << shownTexts().join(QLatin1Char('\n')).toStdString();
    closeWindow();
    for (const QString& sql : {QStringLiteral("SELECT * FROM ST_11000 WHERE ST_11001_MID = ?"),
                               QStringLiteral("SELECT * FROM ST_11100 WHERE ST_11101_MID = ? "
                                              "ORDER BY ST_11102_IMID, ST_11103_RSID, ST_11104_ISID"),
                               QStringLiteral("SELECT * FROM ST_14000 WHERE ST_14001_MID = ?")})
        EXPECT_EQ(rows(b.db, sql, {kMid}), rows(a.db, sql, {kMid})) << sql.toStdString();
    const auto counts = xtest::seriesCounts(b.db, kMid);
    EXPECT_EQ(counts.value(QStringLiteral("ST_0000")), 1);
    EXPECT_EQ(counts.value(QStringLiteral("ST_11100")), kMore + 3);
    EXPECT_EQ(marks(b), QStringList());
    EXPECT_EQ(testsupport::indexNodes(b.db, QStringLiteral("ST_11100")), entries(before + kMore + 3));
}

} // namespace
