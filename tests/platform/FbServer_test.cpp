// Server mode against the loopback server that the test command starts.
#include "platform/FbStatement.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace fb;

namespace {

QString serverPassword() { return qEnvironmentVariable("KELPO_TEST_SERVER_PASSWORD"); }

TEST(FbServer, AttachWithRightPasswordAndRefuseWrongOne)
{
    if (serverPassword().isEmpty())
        GTEST_SKIP() << "no loopback server (KELPO_TEST_SERVER_PASSWORD unset)";
    // The server runs as its own user: the folder must be open to it.
    QTemporaryDir dir;
    QFile::setPermissions(dir.path(), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner |
                                          QFileDevice::ReadOther | QFileDevice::WriteOther | QFileDevice::ExeOther);
    const QString name = QStringLiteral("127.0.0.1:") + dir.path() + QStringLiteral("/srv.fdb");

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
    held.create({QStringLiteral("127.0.0.1:") + path, QStringLiteral("KELPO_ADMIN"), serverPassword(),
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
