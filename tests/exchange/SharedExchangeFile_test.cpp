// An exchange file that another window or program changes before a
// window's run: the window's copy back never writes its working copy over
// the change; it says so by the file's name, claims nothing it did not
// write, and the run can be repeated on the file as it is. Two sessions of
// one program folder work side by side on one file.
#include "tests/exchange/SharedExchangeFile.h"
#include "exchange/ClientUebersetzer.h"
#include "platform/AdminCredentials.h"
#include "tests/support/ServerDatabase.h"

#include <QDir>

namespace {

using namespace xtest::shared;
using xtest::message;
using xtest::Site;

TEST_F(SharedExchangeFileTest, ACopyBackNeverWritesOverAChangeMadeSinceTheFileWasRead)
{
    const Case cases[] = {
        {"another window's export, then an export", true, false, true,
         [](const Files& f) {
             const QString said = runElsewhere(f.a, "export", kMidA);
             EXPECT_TRUE(said.contains(xtest::closing(140, {QString::number(kMidA)}, f.a.exchangeFile())))
                 << said.toStdString();
             return QByteArray();
         }},
        {"another window's export, then a delete", false, false, true,
         [](const Files& f) {
             runElsewhere(f.a, "export", kMidA);
             return QByteArray();
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        runCase(c);
    }
}

// Two sessions of one account on one program folder (the main database on
// a server, so that both can hold it), each with its Kelpo_Exchange on the
// same exchange file: both open it on working copies of their own, and each
// export either lands or is refused by the exchange file's name; no
// window calls a file damaged or says anything of another's working copy.
TEST_F(SharedExchangeFileTest, TwoSessionsOfOneProgramFolderWorkSideBySide)
{
    if (!testsupport::ServerDatabase::available())
        GTEST_SKIP() << "no loopback server (KELPO_TEST_SERVER_PASSWORD unset)";
    const std::unique_ptr<Site> site = xtest::siteInMemory(7, QString());
    const Site& a = *site;
    xtest::seedMasters(a.db);
    xtest::seedSeries(a.db, kMidA, 7);
    xtest::seedSeries(a.db, kMidOld, 7);
    Site::copy(a.templateFile(), a.exchangeFile());
    {
        // The windows' texts, to read what they said.
        TClientDataModule dm;
        dm.connectOriginal(a.db);
        liste_uebersetzungen_90000 = exchange::TUebersetzer(dm).ermittel_Liste(1, 90000);
    }
    ASSERT_FALSE(message(55).isEmpty());
    testsupport::ServerDatabase server(a.db);
    {
        QFile ini(a.home() + QStringLiteral("/kelpo.ini"));
        ASSERT_TRUE(ini.open(QIODevice::WriteOnly));
        ini.write(QStringLiteral("[KELPO]\r\nAnalytic=true\r\nNetz=1\r\nHost=%1\r\ndbPfad=%2\r\n")
                      .arg(testsupport::ServerDatabase::host(), server.folder())
                      .toUtf8());
    }
    // The programs started take this environment: the session is told by its display.
    struct Restore {
        const char* name;
        QByteArray value = qgetenv(name);
        ~Restore()
        {
            if (value.isNull())
                qunsetenv(name);
            else
                qputenv(name, value);
        }
    } password{"KELPO_ADMIN_PASSWORD"}, display{"DISPLAY"}, session{"XDG_SESSION_ID"};
    qputenv("KELPO_ADMIN_PASSWORD", testsupport::ServerDatabase::password().toUtf8());
    qunsetenv("XDG_SESSION_ID");

    QProcess one, two;
    const struct Session {
        QProcess* p;
        const char* display;
        int mid;
    } sessions[] = {{&one, ":81", kMidA}, {&two, ":82", kMidOld}};
    for (const Session& s : sessions) {
        qputenv("DISPLAY", s.display);
        xtest::startExchangeWindow(*s.p, a, "export", s.mid, {QStringLiteral("wait")});
    }
    // Both windows have the file open before either runs.
    for (const Session& s : sessions) {
        QByteArray out;
        while (!out.contains("ready") && s.p->waitForReadyRead(120000))
            out += s.p->readAllStandardOutput();
        ASSERT_TRUE(out.contains("ready")) << s.display << ": " << s.p->readAllStandardError().toStdString();
    }
    for (const Session& s : sessions)
        s.p->write("go\n");
    QStringList said;
    for (const Session& s : sessions) {
        EXPECT_TRUE(s.p->waitForFinished(120000));
        EXPECT_EQ(s.p->exitCode(), 0);
        said << QString::fromLocal8Bit(s.p->readAllStandardError());
    }
    const QString refused = message(50) + QLatin1Char('\r') + a.exchangeFile() + QLatin1Char('\r') +
                            exchange::refusalText(exchange::Refusal::Changed);
    QStringList landed;
    for (int i = 0; i < 2; ++i) {
        SCOPED_TRACE(sessions[i].display);
        const QString mid = QString::number(sessions[i].mid);
        const bool done = said[i].contains(xtest::closing(140, {mid}, a.exchangeFile()));
        EXPECT_TRUE(done || said[i].contains(refused)) << said[i].toStdString();
        EXPECT_FALSE(said[i].contains(message(55))) << said[i].toStdString();
        EXPECT_FALSE(said[i].contains(QStringLiteral("working copy"), Qt::CaseInsensitive)) << said[i].toStdString();
        if (done)
            landed << mid;
    }
    EXPECT_FALSE(landed.isEmpty());
    landed.sort();
    EXPECT_EQ(seriesOf(a.exchangeFile()), landed);
    EXPECT_EQ(QDir(a.home() + QStringLiteral("/Temporary")).entryList(QDir::Files | QDir::Hidden), QStringList())
        << "each window's working copy went with it";
}

// The working copy held by another program when the window opens it again
// after a copy back: the box names the working copy and says that nothing is
// known of the exchange file; it never calls the exchange file damaged.
TEST_F(SharedExchangeFileTest, AWorkingCopyHeldElsewhereIsNamedAsTheWorkingCopy)
{
    const std::unique_ptr<Site> site = xtest::siteInMemory(7);
    const Site& a = *site;
    xtest::seedMasters(a.db);
    xtest::seedSeries(a.db, kMidA, 7);
    Site::copy(a.templateFile(), a.exchangeFile());
    TClientForm& f = start(a);
    ASSERT_TRUE(f.exchangeReady()) << shownTexts().join(QLatin1Char('\n')).toStdString();
    const QString copy = f.bearb_Db;

    // While the window has let go of its copy, another program opens it.
    QProcess isql;
    exchange::ExchangeFile::afterStep = [&](exchange::ExchangeFile::CopyBackStep s) {
        if (s != exchange::ExchangeFile::CopyBackStep::RecordMade || isql.state() != QProcess::NotRunning)
            return;
        isql.start(QStringLiteral("isql-fb"), {QStringLiteral("-q"), QStringLiteral("-user"), kelpo::adminUser(), copy});
        isql.write("SELECT 'open' FROM RDB$DATABASE;\n");
        QByteArray out;
        while (!out.contains("open") && isql.waitForReadyRead(60000))
            out += isql.readAllStandardOutput();
        EXPECT_TRUE(out.contains("open")) << isql.readAllStandardError().toStdString();
    };
    msgs.clear();
    run(f.ASG_Server, {QString::number(kMidA)}, f.BBtn_Senden);
    exchange::ExchangeFile::afterStep = nullptr;
    isql.closeWriteChannel();
    if (!isql.waitForFinished(60000))
        isql.kill();
    const QStringList shown = shownTexts();
    const QString held = QStringLiteral("The working copy of the exchange file is open in another program, so the "
                                        "exchange file was not opened; this says nothing about the exchange file.") +
                         QLatin1Char('\r') + copy + QLatin1Char('\r');
    ASSERT_FALSE(shown.isEmpty());
    EXPECT_TRUE(shown.first().startsWith(held)) << shown.first().toStdString();
    for (const QString& s : shown)
        EXPECT_FALSE(s.contains(message(55))) << s.toStdString();
    // The run itself landed.
    EXPECT_EQ(seriesOf(a.exchangeFile()), QStringList{QString::number(kMidA)});
    stop();
}

} // namespace
