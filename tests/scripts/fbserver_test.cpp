// The test command's Firebird server (scripts/fbserver.sh), run as root: a
// server of its own in the folder it is given, on a free loopback port it
// writes there, with its own security database; the machine's Firebird
// installation is neither used nor written, so a service of the machine may
// run beside it. Its stop ends only that server.
#include "platform/FbStatement.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QSet>
#include "tests/support/QtPrinters.h"
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <algorithm>
#include <arpa/inet.h>
#include <cerrno>
#include <cstring>
#include <memory>
#include <netinet/in.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <unistd.h>
#include <utility>
#include <vector>

namespace {

int runScript(const QStringList& args, const QString& password, QString* err = nullptr)
{
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("KELPO_TEST_SERVER_PASSWORD"), password);
    p.setProcessEnvironment(env);
    p.setProcessChannelMode(err ? QProcess::ForwardedOutputChannel : QProcess::ForwardedChannels);
    p.start(QStringLiteral("bash"), QStringList{QStringLiteral(KELPO_SOURCE_DIR "/scripts/fbserver.sh")} + args);
    if (!p.waitForFinished(300000))
        p.kill();
    if (err)
        *err = QString::fromLocal8Bit(p.readAllStandardError());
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

// Listening sockets on 127.0.0.2, a loopback address the server does not
// use, on every port of the script's range but a few: a port held on
// another address is no free port either.
class HeldPorts {
public:
    static constexpr int kFirst = 20000, kEnd = 32000;
    HeldPorts()
    {
        rlimit files {};
        ::getrlimit(RLIMIT_NOFILE, &files);
        const rlim_t need = kEnd - kFirst + 1024;
        if (files.rlim_cur < need) {
            files.rlim_cur = need;
            files.rlim_max = std::max(files.rlim_max, need);
            ::setrlimit(RLIMIT_NOFILE, &files);
        }
        for (int port = kFirst; port < kEnd; ++port) {
            if (port % 600 == 7) {
                free << port;
                continue;
            }
            const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
            sockaddr_in a {};
            a.sin_family = AF_INET;
            a.sin_port = htons(uint16_t(port));
            a.sin_addr.s_addr = htonl(0x7F000002);
            if (fd < 0 || ::bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0 || ::listen(fd, 1) != 0) {
                failed = QStringLiteral("port %1 on 127.0.0.2: %2").arg(port).arg(QString::fromLocal8Bit(std::strerror(errno)));
                if (fd >= 0)
                    ::close(fd);
                return;
            }
            fds.push_back(fd);
        }
    }
    ~HeldPorts()
    {
        for (const int fd : fds)
            ::close(fd);
    }
    QSet<int> free;
    QString failed;

private:
    std::vector<int> fds;
};

// The local addresses ("0100007F:4E21") of the sockets process `pid` listens on, IPv6 ones marked "6:".
QStringList listeningAddresses(pid_t pid)
{
    QSet<QString> own;
    QDirIterator fds(QStringLiteral("/proc/%1/fd").arg(pid), QDir::System | QDir::Files);
    while (fds.hasNext())
        own << QFileInfo(fds.next()).symLinkTarget().section(QLatin1Char('/'), -1);
    QStringList out;
    for (const char* table : {"/proc/net/tcp", "/proc/net/tcp6"}) {
        QFile f(QString::fromLatin1(table));
        if (!f.open(QIODevice::ReadOnly))
            continue;
        f.readLine();
        while (!f.atEnd()) {
            const QList<QByteArray> cols = f.readLine().simplified().split(' ');
            if (cols.size() > 9 && cols[3] == "0A" && own.contains(QStringLiteral("socket:[%1]").arg(QString::fromLatin1(cols[9]))))
                out << (QByteArray(table).endsWith('6') ? QStringLiteral("6:") : QString()) + QString::fromLatin1(cols[1]);
        }
    }
    return out;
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
    auto held = std::make_unique<HeldPorts>();
    ASSERT_EQ(held->failed, QString());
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
    // A port no other socket holds, on loopback only.
    EXPECT_TRUE(held->free.contains(port)) << "port " << port << " is held on 127.0.0.2";
    held.reset();
    EXPECT_EQ(listeningAddresses(pid), QStringList{QStringLiteral("0100007F:%1").arg(port, 4, 16, QLatin1Char('0')).toUpper()});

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

    // A folder whose server has ended and whose pid another process holds
    // now: that process is left alone, and said to be someone else's.
    QProcess other;
    other.start(QStringLiteral("sleep"), {QStringLiteral("600")});
    ASSERT_TRUE(other.waitForStarted());
    struct Stale {
        const char* what;
        pid_t pid;
    } const stale[] = {
        {"a process of another program", pid_t(other.processId())},
        {"the server of another folder", pid},
    };
    for (const Stale& c : stale) {
        SCOPED_TRACE(c.what);
        const QString staleDir = parent.path() + QStringLiteral("/stale");
        ASSERT_TRUE(QDir().mkpath(staleDir));
        for (const auto& [name, text] : {std::pair{"firebird.conf", QByteArray("# kelpo test server\n")},
                                         std::pair{"pid", QByteArray::number(c.pid) + '\n'},
                                         std::pair{"port", QByteArray::number(port == 31999 ? 20000 : port + 1) + '\n'}}) {
            QFile f(staleDir + QLatin1Char('/') + QLatin1String(name));
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
            f.write(text);
        }
        QString err;
        EXPECT_EQ(runScript({QStringLiteral("stop"), staleDir}, password, &err), 0);
        EXPECT_TRUE(running(c.pid)) << "the process " << c.pid << " was stopped";
        EXPECT_TRUE(err.contains(QStringLiteral("the process %1 is not the Firebird server of %2").arg(c.pid).arg(staleDir)))
            << err.toStdString();
        EXPECT_FALSE(QFileInfo::exists(staleDir));
    }
    other.kill();
    other.waitForFinished();

    ASSERT_EQ(runScript({QStringLiteral("stop"), dir}, password), 0);
    EXPECT_FALSE(running(pid)) << "the server still runs";
    EXPECT_FALSE(QFileInfo::exists(dir));
}

} // namespace
