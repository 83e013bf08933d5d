// Server mode against the loopback server that the test command starts.
#include "platform/FbStatement.h"
#include "tests/support/ServerDatabase.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace fb;

namespace {

QString serverPassword() { return qEnvironmentVariable("KELPO_TEST_SERVER_PASSWORD"); }
QString serverName(const QString& path) { return testsupport::ServerDatabase::host() + QLatin1Char(':') + path; }

// The client hands a bare local name it cannot open to the server on this
// computer's default port, which the client's own firebird.conf sets. The
// test server listens on a port of its own: before the client library
// first loads, this process gets a configuration root (FIREBIRD) that is the
// installation's with that port, as a workstation of such a server has.
const bool clientKnowsTheServerPort = [] {
    const int port = testsupport::ServerDatabase::port();
    if (serverPassword().isEmpty() || port == 3050 || qEnvironmentVariableIsSet("FIREBIRD"))
        return false;
    QString installed;
    for (const QFileInfo& d : QDir(QStringLiteral("/usr/lib")).entryInfoList(QDir::Dirs | QDir::NoDotAndDotDot))
        if (QFileInfo::exists(d.filePath() + QStringLiteral("/firebird/3.0/firebird.msg")))
            installed = d.filePath() + QStringLiteral("/firebird/3.0");
    static QTemporaryDir root;
    QFile conf(root.path() + QStringLiteral("/firebird.conf"));
    QFile original(installed + QStringLiteral("/firebird.conf"));
    if (installed.isEmpty() || !original.open(QIODevice::ReadOnly) || !conf.open(QIODevice::WriteOnly))
        return false;
    conf.write(original.readAll() + "\nRemoteServicePort = " + QByteArray::number(port) + "\n");
    // The local engine looks for its character sets below the root; it takes
    // a module only from the file it named (copies, not links).
    QDir(root.path()).mkdir(QStringLiteral("intl"));
    for (const char* f : {"/intl/fbintl.conf", "/intl/libfbintl.so"})
        QFile::copy(installed + QLatin1String(f), root.path() + QLatin1String(f));
    qputenv("FIREBIRD", QFile::encodeName(root.path()));
    if (!qEnvironmentVariableIsSet("FIREBIRD_MSG"))
        qputenv("FIREBIRD_MSG", QFile::encodeName(installed));
    return true;
}();

TEST(FbServer, AttachWithRightPasswordAndRefuseWrongOne)
{
    if (serverPassword().isEmpty())
        GTEST_SKIP() << "no loopback server (KELPO_TEST_SERVER_PASSWORD unset)";
    // The server runs as its own user: the folder must be open to it.
    QTemporaryDir dir;
    QFile::setPermissions(dir.path(), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner |
                                          QFileDevice::ReadOther | QFileDevice::WriteOther | QFileDevice::ExeOther);
    const QString name = serverName(dir.path() + QStringLiteral("/srv.fdb"));

    Attachment creator;
    creator.create({name, QStringLiteral("KELPO_ADMIN"), serverPassword(), QStringLiteral("UTF8"), 3});
    creator.executeImmediate(QStringLiteral("CREATE TABLE S (X INTEGER)"));
    creator.disconnect();

    Attachment ok;
    ok.attach({name, QStringLiteral("KELPO_ADMIN"), serverPassword(), QStringLiteral("UTF8"), 3});
    Transaction tr(ok);
    tr.start();
    Statement st(tr);
    st.setSql(QStringLiteral("INSERT INTO S VALUES (:X)"));
    st.setParam(QStringLiteral("X"), 5);
    st.execute();
    st.setSql(QStringLiteral("SELECT SUM(X) FROM S"));
    st.execute();
    ASSERT_TRUE(st.fetch());
    EXPECT_EQ(st.value(0).toLongLong(), 5);
    tr.commit();

    Attachment wrong;
    try {
        wrong.attach({name, QStringLiteral("KELPO_ADMIN"), serverPassword() + QStringLiteral("x"),
                      QStringLiteral("UTF8"), 3});
        FAIL() << "wrong password accepted";
    } catch (const Error& e) {
        EXPECT_FALSE(wrong.connected());
        EXPECT_TRUE(e.message().contains(QStringLiteral("password"), Qt::CaseInsensitive)) << e.message().toStdString();
    }
    ok.drop();
}

// A file the process's own engine cannot open (the server holds it) is not
// handed on to the server when the attach asks for the local engine only.
TEST(FbServer, ALocalEngineOnlyAttachNeverReachesTheServer)
{
    if (serverPassword().isEmpty())
        GTEST_SKIP() << "no loopback server (KELPO_TEST_SERVER_PASSWORD unset)";
    QTemporaryDir dir;
    QFile::setPermissions(dir.path(), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner |
                                          QFileDevice::ReadOther | QFileDevice::WriteOther | QFileDevice::ExeOther);
    const QString path = dir.path() + QStringLiteral("/held.fdb");
    Attachment held;
    held.create({serverName(path), QStringLiteral("KELPO_ADMIN"), serverPassword(),
                 QStringLiteral("UTF8"), 3});

    ConnectParams p{path, QStringLiteral("KELPO_ADMIN"), serverPassword(), QStringLiteral("UTF8"), 3};
    {
        // Without the setting the server answers for the local name.
        Attachment handedOn;
        handedOn.attach(p);
        EXPECT_TRUE(handedOn.connected());
    }
    p.localEngineOnly = true;
    Attachment local;
    EXPECT_THROW(local.attach(p), Error);
    EXPECT_FALSE(local.connected());
    held.drop();
}

} // namespace
