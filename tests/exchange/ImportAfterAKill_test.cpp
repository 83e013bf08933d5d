// The exchange window after an Import that was killed before its commit:
// opening the main database repairs what the kill left before anything
// reads it, and the next Import through the button stores the series.
#include "tests/support/OwnLockFolder.h"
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

class KilledImportTest : public ClientFormTest {
protected:
    // Site a's series (with more readings beside it) exported and given to
    // site b, which holds readings of its own, and b's Import of it is
    // killed before its commit: the readings b held before.
    static int killedImport(const Site& a, const Site& b)
    {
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
        xtest::ddl(b.db, QStringLiteral("EXECUTE BLOCK AS DECLARE I INTEGER = 0; BEGIN WHILE (I < 100) DO BEGIN "
                                        "INSERT INTO ST_11100 VALUES (%1, 1, :I, 1, NULL, DATE '2024-03-01', "
                                        "DATEADD(:I SECOND TO TIMESTAMP '2024-03-01 10:00:00'), 3, 'Own', "
                                        "7, 0.1, 20, 1, 20, 1); I = I + 1; END END")
                             .arg(kMid + 2));
        const int before = rows(b.db, QStringLiteral("SELECT COUNT(*) FROM ST_11100")).value(0).toInt();

        QProcess killed;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("KELPO_HOME"), b.home());
        testsupport::giveOwnLockFolder(killed, b.home(), env);
        killed.start(QCoreApplication::applicationDirPath() + QStringLiteral("/test_helper_killed_exchange_import"),
                     {b.db, b.exchangeFile(), QString::number(b.institute), QString::number(b.user),
                      QString::number(kMid), QString::number(kMore / 2)});
        EXPECT_TRUE(killed.waitForFinished(120000));
        EXPECT_EQ(killed.exitStatus(), QProcess::CrashExit) << killed.readAllStandardError().toStdString();
        EXPECT_EQ(marks(b).size(), 1);
        EXPECT_GT(testsupport::indexNodes(b.db, QStringLiteral("ST_11100")).value(QStringLiteral("PK_ST_11100")), before);
        return before;
    }

    // The module outlives the window: it lets the database go for the engine's statistics.
    void closeWindow()
    {
        stop();
        ClientDataModule->disconnectExchange();
        ClientDataModule->disconnectOriginal();
    }
};

// A killed Import leaves its mark, and the engine keeps index entries of
// readings it never stored: the window's opening of the main database
// rebuilds the indexes of the readings tables before anything reads them,
// so that each holds an entry per stored reading and no more, and removes
// the mark; an Import through the button then stores the series.
TEST_F(KilledImportTest, OpeningAfterAKilledImportRebuildsWhatTheKillLeftAndTheNextImportStores)
{
    Site a(7);
    Site b(5);
    const int before = killedImport(a, b);
    ASSERT_FALSE(HasFailure());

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

// The main database opened while another attachment has written readings
// and not committed them (another workstation's import): a rebuild then
// would leave the readings' indexes without entries. The opening leaves
// them as the kill left them, so that a duplicate key is refused, and keeps
// the mark; the next opening, alone, rebuilds them and removes the mark.
TEST_F(KilledImportTest, OpeningWhileAnotherWritesReadingsKeepsTheIndexesAndTheMarkForALaterOne)
{
    Site a(7);
    Site b(5);
    const int before = killedImport(a, b);
    ASSERT_FALSE(HasFailure());
    ASSERT_GT(before, 0);
    const QString reading = QStringLiteral(
        "INSERT INTO ST_11100 VALUES (?, 1, 1, 1, NULL, DATE '2024-03-01', TIMESTAMP '2024-03-01 10:00:00', 3, "
        "'Other', 7, 0.1, 20, 1, 20, 1)");
    {
        fb::Attachment other;
        other.attach(xtest::login(b.db));
        fb::Transaction write(other);
        write.start();
        fb::Statement st(write);
        st.setSql(reading);
        st.setParam(0, kMid + 1);
        st.execute();
        start(b);
        EXPECT_EQ(marks(b).size(), 1) << "kept for a later opening";
        closeWindow();
        // Said once, naming the tables and what to do.
        ASSERT_EQ(msgs.shown.size(), 1) << shownTexts().join(QLatin1Char('\n')).toStdString();
        EXPECT_TRUE(msgs.shown[0].text.startsWith(QStringLiteral("The tables ")) &&
                    msgs.shown[0].text.contains(QStringLiteral("ST_11100")) &&
                    msgs.shown[0].text.contains(QStringLiteral("kelpo-admin repair")))
            << msgs.shown[0].text.toStdString();
        msgs.clear();
        st.close();
        write.rollback();
    }
    const QMap<QString, int> kept = testsupport::indexNodes(b.db, QStringLiteral("ST_11100"));
    EXPECT_GE(kept.value(QStringLiteral("PK_ST_11100")), before);
    EXPECT_GE(kept.value(QStringLiteral("IX_ST_11100_TIME")), before);
    EXPECT_THROW(xtest::exec(b.db, {reading, reading}, {kMid + 1}), fb::Error) << "the primary key holds its entries";

    start(b);
    EXPECT_EQ(marks(b), QStringList());
    closeWindow();
    EXPECT_EQ(testsupport::indexNodes(b.db, QStringLiteral("ST_11100")),
              (QMap<QString, int>{{QStringLiteral("IX_ST_11100_TIME"), before}, {QStringLiteral("PK_ST_11100"), before}}));
    EXPECT_TRUE(msgs.shown.isEmpty()) << shownTexts().join(QLatin1Char('\n')).toStdString();
}

} // namespace
