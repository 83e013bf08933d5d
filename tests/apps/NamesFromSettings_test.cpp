// The programs as whole processes, given names that lead to no file: a
// database path through a loop of links, a settings file that is a named
// pipe or a device. Each ends with a message naming the setting or the file
// and the cause: no crash, no hang.
#include "tests/support/SpecialFiles.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <functional>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Far above any start: past it the program hangs.
constexpr int kDeadlineMs = 120000;
constexpr uid_t kNobody = 65534;

QString exe(const char* name)
{
    return qEnvironmentVariable("KELPO_HOME") + QLatin1Char('/') + QLatin1String(name);
}

struct Outcome {
    bool ended = false;
    bool crashed = false;
    int status = -1;
    QString err;
};

// As root, `asOtherUser` runs the program as nobody (root reads every file).
Outcome runIn(const QString& home, const QString& program, const QStringList& args, bool asOtherUser = false)
{
    QTemporaryDir runtime;
    const bool drop = asOtherUser && ::geteuid() == 0;
    if (drop && ::chown(QFile::encodeName(runtime.path()).constData(), kNobody, kNobody) != 0)
        return {};
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("KELPO_HOME"), home);
    env.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtime.path());
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    env.insert(QStringLiteral("KELPO_MESSAGES"), QStringLiteral("stderr"));
    p.setProcessEnvironment(env);
    if (drop)
        p.start(QStringLiteral("setpriv"),
                QStringList{"--reuid=65534", "--regid=65534", "--clear-groups", program} + args);
    else
        p.start(program, args);
    Outcome r;
    r.ended = p.waitForStarted() && p.waitForFinished(kDeadlineMs);
    if (!r.ended) {
        p.kill();
        p.waitForFinished();
    }
    r.crashed = p.exitStatus() == QProcess::CrashExit;
    r.status = p.exitCode();
    r.err = QString::fromUtf8(p.readAllStandardError());
    return r;
}

class NamesFromSettings : public ::testing::Test {
protected:
    void SetUp() override
    {
        for (const char* name : {"Pkelpo", "Kelpo_Exchange", "kelpo-admin"})
            if (!QFileInfo(exe(name)).isExecutable())
                GTEST_SKIP() << name << " is not built";
        home = dir.path();
        ini = home + QStringLiteral("/kelpo.ini");
        loop = home + QStringLiteral("/loop");
        ASSERT_EQ(::symlink(QFile::encodeName(loop).constData(), QFile::encodeName(loop).constData()), 0);
    }
    void writeSettings(const QByteArray& text)
    {
        QFile f(ini);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(text);
    }

    QTemporaryDir dir;
    QString home, ini, loop;
};

// The two programs' set-up, started as the desktop and the start window start them.
struct Program {
    const char* name;
    QStringList args;
};
const Program kPrograms[] = {{"Pkelpo", {}}, {"Kelpo_Exchange", {"1", "701", "7"}}};

TEST_F(NamesFromSettings, ADatabasePathThroughALoopOfLinksIsRefusedNamingTheSetting)
{
    writeSettings("[KELPO]\ndbPfad=" + QFile::encodeName(loop) + "\n");
    for (const Program& p : kPrograms) {
        SCOPED_TRACE(p.name);
        const Outcome r = runIn(home, exe(p.name), p.args);
        ASSERT_TRUE(r.ended) << "no end within the deadline";
        EXPECT_FALSE(r.crashed) << r.err.toStdString();
        EXPECT_EQ(r.status, 1) << r.err.toStdString();
        EXPECT_TRUE(r.err.contains(QStringLiteral("The setting dbPfad in the settings file %1 names the database "
                                                  "%2/kelpo.fdb, which passes through a loop of symbolic links")
                                       .arg(ini, loop)))
            << r.err.toStdString();
    }

    // The admin tool takes the name from its command line: one line on standard error.
    const QString db = loop + QStringLiteral("/kelpo.fdb");
    for (const QStringList& args : {QStringList{"repair", db}, QStringList{"add-institute", db, "--id", "9", "--name", "X"},
                                    QStringList{"create", db}}) {
        SCOPED_TRACE(args.first().toStdString());
        const Outcome r = runIn(home, exe("kelpo-admin"), args);
        ASSERT_TRUE(r.ended);
        EXPECT_FALSE(r.crashed) << r.err.toStdString();
        EXPECT_EQ(r.status, 1) << r.err.toStdString();
        EXPECT_TRUE(r.err.startsWith(QStringLiteral("kelpo-admin: ")) && r.err.count(QLatin1Char('\n')) == 1 &&
                    r.err.endsWith(QStringLiteral(" %1 passes through a loop of symbolic links.\n").arg(db)))
            << r.err.toStdString();
    }
}

// A settings file that is there but is no file, or cannot be read, is never
// taken for no settings (which would open the local database in place of
// the server's).
TEST_F(NamesFromSettings, ASettingsFileThatIsAPipeOrADeviceOrUnreadableIsRefusedByNameWithoutWaiting)
{
    const QByteArray name = QFile::encodeName(ini);
    const QByteArray serverSettings = "[KELPO]\nNetz=1\nHost=dbserver\ndbPfad=/srv/kelpo/\n";
    struct Case {
        const char* what;
        std::function<void()> make;
        QString cause;
        bool asOtherUser = false;
    };
    const Case cases[] = {
        {"named pipe", [&] { ASSERT_EQ(::mkfifo(name.constData(), 0600), 0); }, "is a named pipe (FIFO), not a file"},
        {"link to /dev/zero", [&] { ASSERT_EQ(::symlink("/dev/zero", name.constData()), 0); },
         "is a device, not a file (through its links: /dev/zero)"},
        {"socket", [&] { testsupport::makeSocket(name); }, "is a socket, not a file"},
        {"mode 000, read by a user who may not read it",
         [&] {
             writeSettings(serverSettings);
             ASSERT_TRUE(QFile::setPermissions(ini, {}));
         },
         "cannot be opened: " + QString::fromLocal8Bit(std::strerror(EACCES)), true},
    };
    // The other user passes through to the program folder.
    QFile::setPermissions(home, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner |
                                    QFileDevice::ExeOther);
    for (const Case& c : cases) {
        QFile::remove(ini);
        c.make();
        for (const Program& p : kPrograms) {
            SCOPED_TRACE(std::string(c.what) + ", " + p.name);
            const Outcome r = runIn(home, exe(p.name), p.args, c.asOtherUser);
            ASSERT_TRUE(r.ended) << "no end within the deadline";
            EXPECT_FALSE(r.crashed) << r.err.toStdString();
            EXPECT_EQ(r.status, 1) << r.err.toStdString();
            EXPECT_TRUE(r.err.contains(QStringLiteral("The settings file %1 %2. Nothing was opened").arg(ini, c.cause)))
                << r.err.toStdString();
        }
    }
}

} // namespace
