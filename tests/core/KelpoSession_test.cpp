// The database set-up against real connections: the local default, the
// failure road with its retry, and the end after a second failure.
#include "core/KelpoSession.h"
#include "core/NDM.h"
#include "platform/IniFile.h"
#include "platform/Messenger.h"
#include "tests/support/HomeFolderTest.h"
#include "tests/support/TestDatabase.h"

#include <QDir>
#include <QFile>
#include <gtest/gtest.h>

namespace {

class SetUpRoad : public testsupport::HomeFolderTest {
protected:
    void SetUp() override
    {
        HomeFolderTest::SetUp();
        if (!NDM)
            NDM = new TNDM;
        Session = &session;
    }
    void TearDown() override
    {
        NDM->disconnect();
        Session = nullptr;
        HomeFolderTest::TearDown();
    }
    QString ini() const { return home.path() + QStringLiteral("/kelpo.ini"); }
    void writeIni(const QString& text)
    {
        QFile f(ini());
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(text.toUtf8());
    }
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
    EXPECT_EQ(NDM->IBDb1.params().database, home.path() + QStringLiteral("/database/kelpo.fdb"));
    EXPECT_FALSE(QFile::exists(ini())) << "a working set-up wrote settings";
    EXPECT_TRUE(msgs.shown.isEmpty());
}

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
    const QString first = text.section(QStringLiteral("\r\rRetry with "), 0, 0);
    EXPECT_TRUE(first.contains(QStringLiteral("/no/such/folder/kelpo.fdb"))) << first.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("\r\rRetry with 127.0.0.1:") + home.path() +
                              QStringLiteral("/database/kelpo.fdb: ")))
        << text.toStdString();
    // The settings help is missing too: its own box, nothing opened.
    EXPECT_EQ(msgs.shown[1].text,
              QStringLiteral("The document ") + home.path() + QStringLiteral("/Help/Kelpo_INI.pdf is missing."));
    EXPECT_TRUE(opened.isEmpty());
    kelpo::IniFile f(ini());
    EXPECT_EQ(f.readString(QStringLiteral("KELPO"), QStringLiteral("Host")), QStringLiteral("dbserver"));
    EXPECT_EQ(f.readString(QStringLiteral("KELPO"), QStringLiteral("dbPfad")), QStringLiteral("/no/such/folder/"));
    EXPECT_EQ(session.PVersion, QStringLiteral("2.1"));
}

TEST_F(SetUpRoad, RetryThroughOwnServerRewritesSettingsOnlyAfterSuccess)
{
    const QString pw = qEnvironmentVariable("KELPO_TEST_SERVER_PASSWORD");
    if (pw.isEmpty())
        GTEST_SKIP() << "no loopback server";
    testsupport::TestDatabase db;
    placeDatabase(db.path());
    // The server runs as its own user.
    const auto open = QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner |
                      QFileDevice::ReadOther | QFileDevice::WriteOther | QFileDevice::ExeOther;
    QFile::setPermissions(home.path(), open);
    QFile::setPermissions(home.path() + QStringLiteral("/database"), open);
    QFile::setPermissions(home.path() + QStringLiteral("/database/kelpo.fdb"),
                          QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadOther |
                              QFileDevice::WriteOther);
    const QByteArray oldPw = qgetenv("KELPO_ADMIN_PASSWORD");
    qputenv("KELPO_ADMIN_PASSWORD", pw.toUtf8());
    writeIni(QStringLiteral("[KELPO]\ndbPfad=/no/such/folder\n"));

    EXPECT_TRUE(session.datenbank_einrichten());
    EXPECT_TRUE(NDM->connected());
    EXPECT_EQ(NDM->IBDb1.params().database,
              QStringLiteral("127.0.0.1:") + home.path() + QStringLiteral("/database/kelpo.fdb"));
    EXPECT_TRUE(msgs.shown.isEmpty());
    kelpo::IniFile f(ini());
    EXPECT_EQ(f.readString(QStringLiteral("KELPO"), QStringLiteral("Host")), QStringLiteral("127.0.0.1"));
    EXPECT_EQ(f.readString(QStringLiteral("KELPO"), QStringLiteral("dbPfad")), home.path() + QStringLiteral("/database/"));
    NDM->disconnect();
    qputenv("KELPO_ADMIN_PASSWORD", oldPw);
}

} // namespace
