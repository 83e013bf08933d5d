// The test command's Firebird server (scripts/fbserver.sh), run as root: a
// server of its own in the folder it is given, on the port it writes there,
// with its own security database; the machine's Firebird installation is
// neither used nor written, so a service of the machine may run beside it.
#include "platform/FbStatement.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <unistd.h>

namespace {

int runScript(const QStringList& args, const QString& password)
{
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("KELPO_TEST_SERVER_PASSWORD"), password);
    p.setProcessEnvironment(env);
    p.setProcessChannelMode(QProcess::ForwardedChannels);
    p.start(QStringLiteral("bash"), QStringList{QStringLiteral(KELPO_SOURCE_DIR "/scripts/fbserver.sh")} + args);
    if (!p.waitForFinished(300000))
        p.kill();
    return p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
}

QByteArray firstLine(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readLine().trimmed() : QByteArray();
}

// An ended process that nobody has reaped yet does not run.
bool running(pid_t pid)
{
    const QList<QByteArray> stat = firstLine(QStringLiteral("/proc/%1/stat").arg(pid)).split(' ');
    return stat.size() > 2 && stat[2] != "Z";
}

TEST(FbServerScript, AServerOfItsOwnInItsFolderOnThePortItWrites)
{
    if (::geteuid() != 0 || !QFileInfo(QStringLiteral("/usr/sbin/firebird")).isExecutable())
        GTEST_SKIP() << "starts a Firebird server: root and the firebird3.0-server package are needed";
    QTemporaryDir parent;
    // The server's user passes through to its folder.
    QFile::setPermissions(parent.path(), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner |
                                             QFileDevice::ExeOther);
    const QString dir = parent.path() + QStringLiteral("/server");
    const QString password = QStringLiteral("pw%1x").arg(::getpid());
    ASSERT_EQ(runScript({QStringLiteral("start"), dir}, password), 0);
    bool ok = false;
    const int port = firstLine(dir + QStringLiteral("/port")).toInt(&ok);
    ASSERT_TRUE(ok);
    const pid_t pid = firstLine(dir + QStringLiteral("/pid")).toInt(&ok);
    ASSERT_TRUE(ok && pid > 0);
    struct Stop {
        QString dir, password;
        ~Stop() { runScript({QStringLiteral("stop"), dir}, password); }
    } stop{dir, password};

    // The server takes the login it was given and keeps its user's name.
    QTemporaryDir data;
    QFile::setPermissions(data.path(), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner |
                                           QFileDevice::ReadOther | QFileDevice::WriteOther | QFileDevice::ExeOther);
    fb::Attachment att;
    att.create({QStringLiteral("127.0.0.1/%1:%2/own.fdb").arg(port).arg(data.path()), QStringLiteral("KELPO_ADMIN"),
                password, QStringLiteral("WIN1252"), 3});
    fb::Transaction tr(att);
    tr.start();
    fb::Statement st(tr);
    st.setSql(QStringLiteral("SELECT CURRENT_USER FROM RDB$DATABASE"));
    st.execute();
    ASSERT_TRUE(st.fetch());
    EXPECT_EQ(st.value(0).toString().trimmed(), QStringLiteral("KELPO_ADMIN"));
    tr.commit();

    // What the server has open: its own security database, nothing of the installation's.
    QStringList open;
    QDirIterator fds(QStringLiteral("/proc/%1/fd").arg(pid), QDir::System | QDir::Files);
    while (fds.hasNext())
        open << QFileInfo(fds.next()).symLinkTarget();
    EXPECT_TRUE(open.contains(QFileInfo(dir + QStringLiteral("/security3.fdb")).canonicalFilePath()))
        << open.join(QLatin1Char(' ')).toStdString();
    for (const QString& f : open)
        EXPECT_FALSE(f.startsWith(QStringLiteral("/var/lib/firebird")) || f.startsWith(QStringLiteral("/etc/firebird")) ||
                     f.startsWith(QStringLiteral("/tmp/firebird/")))
            << f.toStdString();
    att.drop();

    ASSERT_EQ(runScript({QStringLiteral("stop"), dir}, password), 0);
    EXPECT_FALSE(running(pid)) << "the server still runs";
    EXPECT_FALSE(QFileInfo::exists(dir));
}

} // namespace
