// An Import through the exchange window in server mode connects again after
// the server went away and came back.
#include "tests/exchange/ClientFormFixture.h"
#include "tests/support/QtPrinters.h"
#include "tests/support/ServerDatabase.h"
#include "tests/support/TcpProxy.h"

#include <QFile>
#include <gtest/gtest.h>

namespace {

using xtest::rows;
using xtest::Site;

using ServerRestart = xtest::ClientFormTest;

// Site 7's main database on the loopback server, reached through a relay
// that can stop and start. The window connects again before each action: a
// restart between two actions costs nothing, and while the server is away
// the Import says so in an error box.
TEST_F(ServerRestart, TheImportAfterAServerRestartConnectsAgain)
{
    if (!testsupport::ServerDatabase::available())
        GTEST_SKIP() << "no loopback server (KELPO_TEST_SERVER_PASSWORD unset)";
    Site a{7, QString()};
    Site b{5};
    xtest::seedSeries(b.db, 4711, 5);
    xtest::seedSeries(b.db, 4712, 5);
    Site::copy(xtest::exchangeTemplate(), a.exchangeFile());
    engineExport(b, a.exchangeFile(), 4711);
    engineExport(b, a.exchangeFile(), 4712);

    testsupport::TcpProxy relay;
    testsupport::ServerDatabase server(a.db);
    const QByteArray oldPassword = qgetenv("KELPO_ADMIN_PASSWORD");
    qputenv("KELPO_ADMIN_PASSWORD", testsupport::ServerDatabase::password().toUtf8());
    {
        QFile ini(a.home() + QStringLiteral("/kelpo.ini"));
        ASSERT_TRUE(ini.open(QIODevice::WriteOnly));
        ini.write(QStringLiteral("[KELPO]\r\nAnalytic=true\r\nNetz=1\r\nHost=127.0.0.1/%1\r\ndbPfad=%2\r\n")
                      .arg(relay.port())
                      .arg(server.folder())
                      .toUtf8());
    }
    // The lower list keeps its ticks after an Import: one series at a time.
    auto importOnly = [&](const QString& id) {
        for (int r = 1; r < form->ASG_Quelle->RowCount(); ++r)
            form->ASG_Quelle->setCells(0, r, QStringLiteral("0"));
        msgs.clear();
        run(form->ASG_Quelle, {id}, form->BBtn_Holen);
    };
    auto stored = [&] {
        return rows(server.name(), QStringLiteral("SELECT ST_0001_MEASUREID FROM ST_0000 WHERE ST_0001_MEASUREID "
                                                  "IN (4711, 4712) ORDER BY 1"));
    };

    TClientForm& f = start(a);
    ASSERT_TRUE(f.exchangeReady());
    ASSERT_EQ(ClientDataModule->IBOriginal.params().database, server.name(relay.port()));

    relay.stop();
    relay.start();
    importOnly(QStringLiteral("4711"));
    ASSERT_EQ(msgs.shown.size(), 1) << msgs.lastText().toStdString();
    EXPECT_TRUE(msgs.shown[0].text.startsWith(xtest::runCounts(1, 1) + '\r' + xtest::message(95)))
        << msgs.shown[0].text.toStdString();
    EXPECT_EQ(stored(), QStringList{"4711"});

    // A sort of the exchange file's list after a restart.
    relay.stop();
    relay.start();
    msgs.clear();
    emit f.ASG_Quelle->OnFixedCellClick(f.ASG_Quelle, 3, 0);
    EXPECT_TRUE(msgs.shown.isEmpty()) << msgs.lastText().toStdString();
    EXPECT_EQ(f.sortierspalte, 3);
    QStringList listed;
    for (int r = 1; r < f.ASG_Quelle->RowCount(); ++r)
        listed << f.ASG_Quelle->Cells(2, r);
    EXPECT_TRUE(listed.contains(QStringLiteral("4712"))) << listed.join(QLatin1Char(' ')).toStdString();
    EXPECT_TRUE(f.BBtn_Holen->isEnabled());

    // A sort orders the rows shown and reads no database: the server away changes nothing.
    relay.stop();
    msgs.clear();
    emit f.ASG_Quelle->OnFixedCellClick(f.ASG_Quelle, 2, 0);
    EXPECT_TRUE(msgs.shown.isEmpty()) << msgs.lastText().toStdString();
    EXPECT_EQ(f.ASG_Quelle->Cells(2, 1), QStringLiteral("4711"));
    EXPECT_EQ(f.ASG_Quelle->Cells(2, 2), QStringLiteral("4712"));
    EXPECT_TRUE(f.BBtn_Holen->isEnabled());

    importOnly(QStringLiteral("4712"));
    ASSERT_EQ(msgs.shown.size(), 1) << msgs.lastText().toStdString();
    EXPECT_EQ(msgs.shown[0].icon, kelpo::MsgIcon::Error);
    EXPECT_EQ(msgs.shown[0].buttons.size(), 1);
    EXPECT_TRUE(msgs.shown[0].text.contains(
        QStringLiteral("The database server (127.0.0.1, port %1) cannot be reached.").arg(relay.port())))
        << msgs.shown[0].text.toStdString();

    relay.start();
    importOnly(QStringLiteral("4712"));
    ASSERT_EQ(msgs.shown.size(), 1) << msgs.lastText().toStdString();
    EXPECT_TRUE(msgs.shown[0].text.startsWith(xtest::runCounts(1, 1) + '\r' + xtest::message(95)))
        << msgs.shown[0].text.toStdString();
    EXPECT_EQ(stored(), (QStringList{"4711", "4712"}));
    stop();
    qputenv("KELPO_ADMIN_PASSWORD", oldPassword);
}

} // namespace
