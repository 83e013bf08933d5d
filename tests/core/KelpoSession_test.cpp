// The database set-up against real connections: the local default, the
// failure road with its retry, and the end after a second failure.
#include "core/DatabaseName.h"
#include "core/KelpoSession.h"
#include "core/MaterialsData.h"
#include "core/NDM.h"
#include "platform/AdminCredentials.h"
#include "platform/FbStatement.h"
#include "platform/IniFile.h"
#include "platform/Messenger.h"
#include "tests/support/HomeFolderTest.h"
#include "tests/support/ServerDatabase.h"
#include "tests/support/SmallDisk.h"
#include "tests/support/TcpProxy.h"
#include "tests/support/TestDatabase.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QProcess>
#include <QFile>
#include <QFileInfo>
#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <memory>

namespace {

// Gives each test a home folder, a session of its own and a messenger that records boxes in place
// of showing them. The fixture's session is published through the global Session, while the global
// NDM is shared by the tests, so a test must leave it disconnected for the next.
class SetUpRoad : public testsupport::HomeFolderTest {
protected:
    void SetUp() override
    {
        HomeFolderTest::SetUp();
        // Created only when it is still null and not deleted here: later tests in the same process
        // find the same object and reuse it.
        if (!NDM)
            NDM = new TNDM;
        Session = &session;
    }
    void TearDown() override
    {
        // The connection goes first, while the home folder that may hold its database still
        // exists. Session is then cleared because the member it points to dies with the fixture.
        NDM->disconnect();
        Session = nullptr;
        HomeFolderTest::TearDown();
    }
    QString ini() const { return home.path() + QStringLiteral("/kelpo.ini"); }
    // Opening with WriteOnly empties an existing file, so a loop can write new settings for each
    // case. The file closes on return, which puts the text on disk before the set-up reads it. A
    // failed ASSERT leaves only this helper, not the calling test.
    void writeIni(const QString& text)
    {
        QFile f(ini());
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(text.toUtf8());
    }
    // QFile::copy does not overwrite: a second call fails while kelpo.fdb is still in the folder.
    // The folder itself may exist already, since mkpath then simply succeeds.
    void placeDatabase(const QString& from)
    {
        QDir().mkpath(home.path() + QStringLiteral("/database"));
        ASSERT_TRUE(QFile::copy(from, home.path() + QStringLiteral("/database/kelpo.fdb")));
    }

    TKelpoSession session;
    kelpo::ScriptedMessenger msgs;
};

TEST_F(SetUpRoad, LocalDefaultWithoutSettingsFile)
{
    testsupport::TestDatabase db;
    placeDatabase(db.path());
    EXPECT_TRUE(session.datenbank_einrichten());
    EXPECT_TRUE(NDM->connected());
    // The bare path, without a host and colon before it, shows that the database was opened as a
    // local file and not through a server.
    EXPECT_EQ(NDM->IBDb1.params().database, home.path() + QStringLiteral("/database/kelpo.fdb"));
    EXPECT_FALSE(QFile::exists(ini())) << "a working set-up wrote settings";
    EXPECT_TRUE(msgs.shown.isEmpty());
}

// A main database made before withdrawals were kept as data lacks their
// table: the start adds it, and a save that withdraws a product keeps the
// withdrawal there.
TEST_F(SetUpRoad, AnOlderDatabaseGetsTheTableOfWithdrawalsAtTheStart)
{
    testsupport::TestDatabase db;
    placeDatabase(db.path());
    // The test drops the table through an attachment of its own and closes it before the start, so
    // the set-up meets the file in the state an older database would have.
    fb::Attachment att;
    att.attach({home.path() + QStringLiteral("/database/kelpo.fdb"), kelpo::adminUser(), kelpo::adminPassword(),
                QStringLiteral("UTF8"), 3});
    att.executeImmediate(QStringLiteral("DROP TABLE WITHDRAWN_PRODUCTS"));
    att.disconnect();

    ASSERT_TRUE(session.datenbank_einrichten());
    EXPECT_TRUE(msgs.shown.isEmpty());
    TMaterialsList list;
    // The list owns the object and m only refers to it, so m is valid as long as the list keeps
    // that entry.
    auto& m = *list.emplace_back(std::make_unique<TMaterialsData>());
    m.mST_7001_MID = 10;
    m.mST_7002_MATRUN = 1;
    m.mST_7004_IIDUSER = 1234;
    m.mST_7005_RUNMAT = 3;
    // The number fits the two values above: 1234 * 1000000 + 3 = 1234000003. It and the code 5 are
    // what the query below must find in the table.
    m.mST_7007_PRODUCTID = 1234000003;
    m.mST_7016_PRODNAME = QStringLiteral("secret");
    m.mST_7050_PROD_CODE = 5;
    EXPECT_TRUE(TMaterialsData::savematerials(list));
    EXPECT_TRUE(msgs.shown.isEmpty()) << msgs.lastText().toStdString();

    // Starting the transaction anew after the save lets the query see what the save committed;
    // under snapshot isolation an older transaction would keep its older view.
    NDM->IBTransaction4.restart();
    fb::Statement st(NDM->IBTransaction4);
    st.setSql(QStringLiteral("SELECT WP_PRODUCTID, WP_CODE FROM WITHDRAWN_PRODUCTS"));
    st.execute();
    ASSERT_TRUE(st.fetch());
    EXPECT_EQ(st.value(0).toLongLong(), 1234000003);
    EXPECT_EQ(st.value(1).toInt(), 5);
    // No second row: one save of one product leaves exactly one withdrawal.
    EXPECT_FALSE(st.fetch());
    st.close();
    NDM->IBTransaction4.commit();
}

// A login that may not add the table (not the database's owner) is told
// so once at the start, with the command that adds it, the engine's reason
// a sentence of its own.
TEST_F(SetUpRoad, ATableThatCannotBeAddedIsNamedWithTheCommandThatAddsIt)
{
    testsupport::TestDatabase db;
    placeDatabase(db.path());
    {
        // The drop must run under the normal administrator login, so it comes before
        // KELPO_ADMIN_USER is changed, and the block ends the attachment's life before the start.
        fb::Attachment att;
        att.attach({home.path() + QStringLiteral("/database/kelpo.fdb"), kelpo::adminUser(),
                    kelpo::adminPassword(), QStringLiteral("UTF8"), 3});
        att.executeImmediate(QStringLiteral("DROP TABLE WITHDRAWN_PRODUCTS"));
    }
    const QByteArray oldUser = qgetenv("KELPO_ADMIN_USER");
    qputenv("KELPO_ADMIN_USER", "ANOTHER_LOGIN");
    // The result is kept and checked only after the login has been put back. A failed ASSERT
    // returns at once, and before that point it would leave the changed login to the tests that
    // follow.
    const bool started = session.datenbank_einrichten();
    // The start window attaches again.
    NDM->disconnect();
    NDM->IBDb1.connect();
    qputenv("KELPO_ADMIN_USER", oldUser);
    EXPECT_TRUE(started);
    // One box in all, although the database was attached twice: the second connect must not repeat
    // the message. The start itself still counts as a success.
    ASSERT_EQ(msgs.shown.size(), 1);
    const QString text = msgs.lastText();
    EXPECT_TRUE(text.contains(QLatin1String("lacks the table WITHDRAWN_PRODUCTS")) &&
                text.contains(QLatin1String("kelpo-admin repair ") + home.path()))
        << text.toStdString();
    // Each of the engine's lines ends with its full stop.
    const QString reason = text.section(QStringLiteral("could not be added: "), 1).section(QStringLiteral("\r\r"), 0, 0);
    // The reason is the text between "could not be added: " and the next "\r\r". The stop and
    // space after "failed" show that the engine's lines were joined as sentences, and the ending
    // shows that the last one has its stop too.
    EXPECT_TRUE(reason.contains(QLatin1String("failed. ")) && reason.endsWith(QLatin1String("operation.")))
        << reason.toStdString();
}

// No database is placed in the home folder, so the retry fails as well as the first attempt. The
// settings have a Host but no Netz=1, so this is not a server start, which would not be retried on
// this computer.
TEST_F(SetUpRoad, SecondFailureShowsErrorOpensHelpEndsAndKeepsSettings)
{
    writeIni(QStringLiteral("[KELPO]\ndbPfad=/no/such/folder/\nHost=dbserver\nP-Version=2.1\n"));
    EXPECT_FALSE(session.datenbank_einrichten());
    EXPECT_TRUE(session.endRequested);
    EXPECT_FALSE(NDM->connected());
    // The box gives the first attempt's failure, which names the file, then the retry's.
    ASSERT_EQ(msgs.shown.size(), 2);
    EXPECT_EQ(msgs.shown[0].icon, kelpo::MsgIcon::Error);
    const QString text = msgs.shown[0].text;
    EXPECT_TRUE(text.startsWith(QStringLiteral("Database Error: ")));
    EXPECT_TRUE(text.endsWith(QStringLiteral("\r\r")));
    // Cuts the box's text at the retry's heading. What remains is the first attempt's part alone,
    // so the path of the settings cannot be found by mistake in the retry's part.
    const QString first = text.section(QStringLiteral("\r\rRetry with "), 0, 0);
    EXPECT_TRUE(first.contains(QStringLiteral("/no/such/folder/kelpo.fdb"))) << first.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("\r\rRetry with 127.0.0.1:") + home.path() +
                              QStringLiteral("/database/kelpo.fdb: ")))
        << text.toStdString();
    // The settings help is missing too: its own box, nothing opened.
    EXPECT_EQ(msgs.shown[1].text,
              QStringLiteral("The document ") + home.path() + QStringLiteral("/Help/Kelpo_INI.pdf is missing."));
    EXPECT_TRUE(opened.isEmpty());
    // Read again from the disk: the address and folder of the failed retry must not have replaced
    // Host and dbPfad.
    kelpo::IniFile f(ini());
    EXPECT_EQ(f.readString(QStringLiteral("KELPO"), QStringLiteral("Host")), QStringLiteral("dbserver"));
    EXPECT_EQ(f.readString(QStringLiteral("KELPO"), QStringLiteral("dbPfad")), QStringLiteral("/no/such/folder/"));
    // The P-Version of the settings reaches the session even when no database could be opened.
    EXPECT_EQ(session.PVersion, QStringLiteral("2.1"));
}

// The local database held by another process (here isql-fb, attached and
// waiting for input): the start says that another program has it open and
// what to do, tries no server, and opens no settings help.
TEST_F(SetUpRoad, ADatabaseAnotherProgramHoldsIsNamedAsSuch)
{
    testsupport::TestDatabase db;
    placeDatabase(db.path());
    const QString file = home.path() + QStringLiteral("/database/kelpo.fdb");
    QProcess holder;
    holder.start(QStringLiteral("isql-fb"), {QStringLiteral("-q"), QStringLiteral("-user"), QStringLiteral("KELPO_ADMIN"), file});
    ASSERT_TRUE(holder.waitForStarted(60000)) << "isql-fb (firebird3.0-utils) is needed";
    // A started process need not be attached yet. The word held in the output proves that isql-fb
    // has opened the database and answered a query; with its input left open it then stays
    // attached.
    holder.write("SELECT 'held' FROM RDB$DATABASE;\n");
    QByteArray out;
    QDeadlineTimer deadline(120000);
    // Ends when the word has arrived, after 120 seconds, or when isql-fb has stopped, for instance
    // because it could not attach. Each wait lasts at most a second, so that all three are looked
    // at again.
    while (!out.contains("held") && !deadline.hasExpired() && holder.state() == QProcess::Running)
        if (holder.waitForReadyRead(1000))
            out += holder.readAllStandardOutput();
    ASSERT_TRUE(out.contains("held")) << out.toStdString() << holder.readAllStandardError().toStdString();

    EXPECT_FALSE(session.datenbank_einrichten());
    EXPECT_TRUE(session.endRequested);
    // A single box means that neither a retry nor the missing settings help was reported.
    ASSERT_EQ(msgs.shown.size(), 1) << msgs.lastText().toStdString();
    EXPECT_EQ(msgs.shown[0].text,
              QStringLiteral("Database Error: The database %1 is open in another program (another Pkelpo or "
                             "Kelpo_Exchange, kelpo-admin, isql-fb, or a Firebird server that serves it). Close that "
                             "program and start again; to share the database between workstations, let a Firebird "
                             "server serve it (the settings Netz, Host and dbPfad).\r\r")
                  .arg(file));
    EXPECT_TRUE(opened.isEmpty());
    EXPECT_FALSE(QFile::exists(ini())) << "a failed start wrote settings";
    // The end of its input makes isql-fb quit and release the file. The wait keeps the home folder
    // from being cleared away while the process still has the database open.
    holder.closeWriteChannel();
    ASSERT_TRUE(holder.waitForFinished(60000));
}

// Only a retry that worked writes its settings, Host and dbPfad together;
// a settings file that cannot take them (its disk full) stays byte for
// byte, and a box names it, both settings and the system's reason.
TEST_F(SetUpRoad, RetryThroughOwnServerRewritesSettingsOnlyAfterSuccess)
{
    const QString pw = qEnvironmentVariable("KELPO_TEST_SERVER_PASSWORD");
    if (pw.isEmpty())
        GTEST_SKIP() << "no loopback server";
    testsupport::TestDatabase db;
    // The old password is read when restore is created, before the next line changes it, and put
    // back by the destructor. That covers the early returns of ASSERT and GTEST_SKIP inside the
    // loop as well.
    struct Password {
        QByteArray old = qgetenv("KELPO_ADMIN_PASSWORD");
        ~Password() { qputenv("KELPO_ADMIN_PASSWORD", old); }
    } restore;
    qputenv("KELPO_ADMIN_PASSWORD", pw.toUtf8());
    // This computer's own server is the test server, on its own port.
    const QString own = testsupport::ServerDatabase::host();
    // The retry goes to the address this provider gives. The lambda holds its own copy of the
    // address, so it does not depend on a local variable of this test.
    kelpo::setLocalAddressProvider([own] { return own; });
    const QString folder = home.path() + QStringLiteral("/database/");
    // The folder does not exist, so the first attempt must fail and the retry must do the work.
    // The exact bytes are kept for the comparison on the full disk.
    const QByteArray settings = "[KELPO]\ndbPfad=/no/such/folder\n";

    for (const bool full : {false, true}) {
        SCOPED_TRACE(full ? "on a full disk" : "on a disk with room");
        std::unique_ptr<testsupport::SmallDisk> disk;
        // The disk gets the size of the database plus 1 MiB: a database of 2 MiB gives a disk of 3
        // MiB. It must be in place before the database is copied, so that the copy lands on it.
        if (full) {
            // The program folder on a disk of its own with room for the database only.
            disk = std::make_unique<testsupport::SmallDisk>(home.path(), QFileInfo(db.path()).size() + 1024 * 1024);
            if (!disk->failure().isEmpty())
                GTEST_SKIP() << disk->failure().toStdString();
        }
        placeDatabase(db.path());
        // The server runs as its own user.
        const auto open = QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner |
                          QFileDevice::ReadOther | QFileDevice::WriteOther | QFileDevice::ExeOther;
        // Both folders need the execute right for others, or the server's user could not pass
        // through them to the file. The file needs only reading and writing.
        QFile::setPermissions(home.path(), open);
        QFile::setPermissions(home.path() + QStringLiteral("/database"), open);
        QFile::setPermissions(home.path() + QStringLiteral("/database/kelpo.fdb"),
                              QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadOther |
                                  QFileDevice::WriteOther);
        writeIni(QString::fromUtf8(settings));
        if (full) {
            // Filling comes last: the database and the settings need room first, and only the
            // later rewrite of the settings is to find none.
            ASSERT_TRUE(disk->fill(home.path() + QStringLiteral("/filler")));
        }
        msgs.clear();

        // True on the full disk as well: settings that cannot be saved do not undo a connection
        // that works.
        EXPECT_TRUE(session.datenbank_einrichten());
        EXPECT_TRUE(NDM->connected());
        EXPECT_EQ(NDM->IBDb1.params().database, own + QStringLiteral(":") + folder + QStringLiteral("kelpo.fdb"));
        kelpo::IniFile f(ini());
        if (!full) {
            EXPECT_TRUE(msgs.shown.isEmpty());
            EXPECT_EQ(f.readString(QStringLiteral("KELPO"), QStringLiteral("Host")), own);
            EXPECT_EQ(f.readString(QStringLiteral("KELPO"), QStringLiteral("dbPfad")), folder);
        } else {
            EXPECT_EQ(msgs.shown.size(), 1);
            // All five values go into one arg call, which replaces the places in a single pass, so
            // a percent sign in a path cannot be taken for a place. The reason comes from strerror
            // and so follows the system's wording.
            EXPECT_EQ(msgs.lastText(),
                      QStringLiteral("The database was reached through %1, but the settings Host=%2 and dbPfad=%3 "
                                     "could not be saved: the settings file %4 cannot be written: %5.\r\rThe next "
                                     "start uses the settings as they are.")
                          .arg(NDM->IBDb1.params().database, own, folder, ini(),
                               QString::fromLocal8Bit(std::strerror(ENOSPC))));
            // Read as raw bytes and not through IniFile, so that a changed line end, order or
            // cut-off tail would show too.
            QFile file(ini());
            ASSERT_TRUE(file.open(QIODevice::ReadOnly));
            EXPECT_EQ(file.readAll(), settings);
        }
        // The connection and the session's settings file are let go before the pass ends, because
        // the small disk is destroyed there and must not have files of this process open on it.
        NDM->disconnect();
        session.inidatei.reset();
    }
}

// Every box is logged beside the opening notice's calls, so that the order
// of the two shows.
class LoggingMessenger : public kelpo::ScriptedMessenger {
public:
    // Only a reference is kept, so the list must be created before the messenger and outlive it.
    explicit LoggingMessenger(QStringList& log) : log_(log) {}
    int ask(kelpo::MsgIcon icon, const QString& caption, const QString& text, const QStringList& buttons,
            QWidget* parent) override
    {
        // Logged before the box is passed on; the base class still records it in shown and gives
        // the scripted answer.
        log_ << QStringLiteral("box");
        return ScriptedMessenger::ask(icon, caption, text, buttons, parent);
    }

private:
    QStringList& log_;
};

// A value the program cannot use is refused before anything is opened,
// naming the setting and the file, not reported as some later failure.
TEST_F(SetUpRoad, SettingsThatCannotBeUsedAreNamedWithTheirFile)
{
    // A usable database lies at the local default, so a start that ignored the refused P-Version
    // could connect. The missing connection therefore comes from the refusal and not from a
    // missing file.
    testsupport::TestDatabase db;
    placeDatabase(db.path());
    // The field says is compared with the start of the message only, which lets the last case stop
    // before the advice. Its %1 is filled with the path of the settings file at the check.
    struct Case {
        QString settings;
        QString says;
    } const cases[] = {
        {QStringLiteral("P-Version=%1\n").arg(QString(100000, QLatin1Char('7'))),
         QStringLiteral("The setting P-Version in the settings file %1 is 100000 characters long; the database "
                        "keeps at most 255.")},
        {QStringLiteral("Netz=1\nHost=127.0.0.1;touch x\ndbPfad=/srv/db/\n"),
         QStringLiteral("The setting Host in the settings file %1 holds characters no host name has; write the "
                        "server's name or address, and /port when the server does not listen on port 3050.")},
        {QStringLiteral("Netz=1\nHost=db server\ndbPfad=/srv/db/\n"),
         QStringLiteral("The setting Host in the settings file %1 holds characters no host name has")},
    };
    for (const Case& c : cases) {
        // Only the first 40 characters go into the trace, since one of the settings is 100000
        // digits long.
        SCOPED_TRACE(c.settings.left(40).toStdString());
        msgs.clear();
        // The case before has set this flag; without the reset its old value would satisfy the
        // check below.
        session.endRequested = false;
        writeIni(QStringLiteral("[KELPO]\n") + c.settings);
        EXPECT_FALSE(session.datenbank_einrichten());
        EXPECT_TRUE(session.endRequested);
        EXPECT_FALSE(NDM->connected()) << "nothing is opened with a refused setting";
        ASSERT_FALSE(msgs.shown.isEmpty());
        EXPECT_TRUE(msgs.shown[0].text.startsWith(QStringLiteral("Database Error: ") + c.says.arg(ini())))
            << msgs.shown[0].text.left(300).toStdString();
    }
    // Host names, addresses and ports that are well formed pass the check.
    for (const char* host : {"dbserver", "db-1.example.org", "127.0.0.1/3051", "[::1]", "srv_2/gds_db"}) {
        // The settings come from a function here and not from a file, so only the check runs and
        // nothing is opened. Netz must read 1 so that Host counts; every other key reads as empty.
        kelpo::DatabaseSetup s = kelpo::databaseSetupFromSettings(home.path(), [&](const QString& key) {
            return key == QLatin1String("Netz") ? QStringLiteral("1")
                   : key == QLatin1String("Host") ? QString::fromLatin1(host) : QString();
        });
        EXPECT_TRUE(s.refusedKey.isEmpty()) << host;
    }
}

TEST_F(SetUpRoad, ServerStartFailuresNameWhatToCheckAndAreNotRetriedLocally)
{
    const QString pw = qEnvironmentVariable("KELPO_TEST_SERVER_PASSWORD");
    if (pw.isEmpty())
        GTEST_SKIP() << "no loopback server";
    testsupport::TestDatabase db;
    testsupport::ServerDatabase server(db.path());
    testsupport::TcpProxy closed;
    closed.stop();   // a port where nothing listens
    const QByteArray oldPw = qgetenv("KELPO_ADMIN_PASSWORD");
    const QByteArray oldUser = qgetenv("KELPO_ADMIN_USER");
    // The expected text says that KELPO_ADMIN_USER is not set and names the login KELPO_ADMIN, so
    // a value from the surroundings would break the comparison. It is put back at the end.
    qunsetenv("KELPO_ADMIN_USER");
    const QString settings = ini();
    const QString name = server.folder() + QStringLiteral("/kelpo.fdb");
    auto serverName = [&](const QString& host) { return host + QStringLiteral(":") + name; };
    const QString unreachable = QStringLiteral(
        "Database Error: The database server %1 cannot be reached on port %2 (database %3). Check the settings Host "
        "(the server's name or address; host/port when the server does not listen on port 3050) and dbPfad (the "
        "database folder on the server) in %4, and that the server runs.\r\rServer message: ");
    struct Case {
        const char* what;
        QString host;
        QString password;
        QString expectStart;   // the box's text up to the server's own message
    };
    // Each case spoils one thing and leaves the rest valid. The ending .invalid is reserved and
    // never resolves, and without a port the message names 3050. The case without a Host expects
    // no server message, as there is no server to ask.
    const Case cases[] = {
        {"wrong password", testsupport::ServerDatabase::host(), pw + QStringLiteral("-wrong"),
         QStringLiteral("Database Error: The database server 127.0.0.1 (the setting Host in %1) refused the "
                        "administrator login KELPO_ADMIN (KELPO_ADMIN_USER is not set) for the database %2. The "
                        "password was taken from the environment variable KELPO_ADMIN_PASSWORD. Check that this "
                        "login exists on the server with this password.\r\rServer message: ")
             .arg(settings, serverName(testsupport::ServerDatabase::host()))},
        {"wrong port", QStringLiteral("127.0.0.1/%1").arg(closed.port()), pw,
         unreachable.arg(QStringLiteral("127.0.0.1"), QString::number(closed.port()),
                         serverName(QStringLiteral("127.0.0.1/%1").arg(closed.port())), settings)},
        {"unknown host", QStringLiteral("kelpo-no-such-host.invalid"), pw,
         unreachable.arg(QStringLiteral("kelpo-no-such-host.invalid"), QStringLiteral("3050"),
                         serverName(QStringLiteral("kelpo-no-such-host.invalid")), settings)},
        {"no Host", QString(), pw,
         QStringLiteral("Database Error: The settings file %1 asks for a database server (Netz=1 or Net=1), but "
                        "names none: the setting Host is empty. Set Host to the name or address of the database "
                        "server (host/port when the server does not listen on port 3050), and dbPfad to the "
                        "database folder on that server.\r\r")
             .arg(settings)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The log is declared before the messenger that refers to it. For the length of the pass
        // this messenger receives the boxes in place of the fixture's own.
        QStringList log;
        LoggingMessenger boxes(log);
        session.endRequested = false;
        // The session calls this with the database's name when the notice appears and with an
        // empty one when it goes, so both moments land in the same log as the boxes.
        session.opening = [&](const QString& database) {
            log << (database.isEmpty() ? QStringLiteral("notice gone") : QStringLiteral("notice"));
        };
        qputenv("KELPO_ADMIN_PASSWORD", c.password.toUtf8());
        writeIni(QStringLiteral("[KELPO]\nNetz=1\nHost=%1\ndbPfad=%2\n").arg(c.host, server.folder()));

        EXPECT_FALSE(session.datenbank_einrichten());
        EXPECT_TRUE(session.endRequested);
        EXPECT_FALSE(NDM->connected());
        // One box for the failure (no retry on this computer), then the one
        // for the missing settings help.
        ASSERT_EQ(boxes.shown.size(), 2);
        const QString text = boxes.shown[0].text;
        EXPECT_TRUE(text.startsWith(c.expectStart)) << text.toStdString() << "\n" << c.expectStart.toStdString();
        EXPECT_FALSE(text.contains(QStringLiteral("Retry"))) << text.toStdString();
        EXPECT_TRUE(text.endsWith(QStringLiteral("\r\r")));
        // The notice is gone before the first box shows.
        ASSERT_FALSE(log.isEmpty());
        // With the log notice, notice gone, box, box the index is 2 and entry 1 must be "notice
        // gone". The check for more than 0 also catches -1, when no box was logged, and keeps box
        // - 1 within the list.
        const qsizetype box = log.indexOf(QStringLiteral("box"));
        ASSERT_GT(box, 0) << log.join(", ").toStdString();
        EXPECT_EQ(log[box - 1], QStringLiteral("notice gone")) << log.join(", ").toStdString();
        kelpo::IniFile f(ini());
        EXPECT_EQ(f.readString(QStringLiteral("KELPO"), QStringLiteral("Host")), c.host) << "settings kept";
        // The function refers to this pass's log, which ends here while the session lives on, so
        // it must not stay behind.
        session.opening = nullptr;
    }
    qputenv("KELPO_ADMIN_PASSWORD", oldPw);
    // A login variable that was not set before stays unset and does not come back as an empty one.
    if (!oldUser.isEmpty())
        qputenv("KELPO_ADMIN_USER", oldUser);
}

} // namespace
