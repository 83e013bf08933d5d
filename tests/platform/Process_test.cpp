// Starting other programs with an argument list, waiting for one, and the
// test whether a program of a given executable name runs.
#include "platform/Process.h"
#include "platform/TerminationSignals.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>
#include <gtest/gtest.h>

#include <csignal>
#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

// Names of our own, so that parallel tests of the start window (which use
// the Kelpo program names) never see these processes.
const QString kName = QStringLiteral("Kelpo_Probe");

QString writeScript(const QString& folder, const QString& name, const QString& body)
{
    const QString path = folder + QLatin1Char('/') + name;
    QFile f(path);
    EXPECT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(("#!/bin/sh\n" + body + "\n").toUtf8());
    f.close();
    f.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    return path;
}

// A copy of the sleep program under another file name: a compiled program
// whose executable name is the copy's name.
QString sleepCopy(const QString& folder, const QString& name)
{
    const QString path = folder + QLatin1Char('/') + name;
    EXPECT_TRUE(QFile::copy(QStringLiteral("/bin/sleep"), path));
    QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    return path;
}

bool waitFor(const std::function<bool()>& cond, int ms = 60000)
{
    QDeadlineTimer deadline(ms);
    while (!cond()) {
        if (deadline.hasExpired())
            return false;
        QThread::msleep(20);
    }
    return true;
}

QString readAll(const QString& path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return QString::fromUtf8(f.readAll());
}

TEST(ProcessNames, WholeNameWithoutRegardToCase)
{
    struct Case {
        const char* exe;
        const char* comm;
        const char* wanted;
        bool match;
    };
    const Case cases[] = {
        {"Kelpo_Client", "Kelpo_Client", "Kelpo_Client", true},
        {"kelpo_client", "kelpo_client", "Kelpo_Client", true},
        {"KELPO_CLIENT", "", "kelpo_client", true},
        {"Kelpo_Client_old", "Kelpo_Client_o", "Kelpo_Client", false},   // whole name only
        {"Kelpo_Clien", "Kelpo_Clien", "Kelpo_Client", false},
        {"dash", "Kelpo_Client", "Kelpo_Client", true},                // a script: its command name
        {"", "", "Kelpo_Client", false},
        {"Kelpo_Client", "Kelpo_Client", "", false},
    };
    for (const Case& c : cases) {
        const kelpo::ProcessNames names{QString::fromUtf8(c.exe), QString::fromUtf8(c.comm)};
        EXPECT_EQ(kelpo::processNamesMatch(names, QString::fromUtf8(c.wanted)), c.match)
            << c.exe << " / " << c.comm << " vs " << c.wanted;
    }
}

TEST(ProcessRunning, FindsRunningProgramsByNameAndForgetsEndedOnes)
{
    QTemporaryDir dir;
    const QString lower = sleepCopy(dir.path(), kName.toLower());
    const QString longer = sleepCopy(dir.path(), kName + QStringLiteral("_old"));

    EXPECT_FALSE(kelpo::isProgramRunning(kName, dir.path()));

    QProcess other;
    other.start(longer, {QStringLiteral("30")});
    ASSERT_TRUE(other.waitForStarted());
    EXPECT_FALSE(kelpo::isProgramRunning(kName, dir.path())) << "a longer name must not count";
    EXPECT_TRUE(kelpo::isProgramRunning(kName + QStringLiteral("_OLD"), dir.path()));

    QProcess p;
    p.start(lower, {QStringLiteral("30")});
    ASSERT_TRUE(p.waitForStarted());
    EXPECT_TRUE(kelpo::isProgramRunning(kName, dir.path())) << "the name is compared without regard to case";

    p.kill();
    p.waitForFinished();
    other.kill();
    other.waitForFinished();
    EXPECT_FALSE(kelpo::isProgramRunning(kName, dir.path()));
}

TEST(ProcessRunning, ScriptCountsUnderItsOwnNameAndAnUnreapedOneDoesNot)
{
    QTemporaryDir dir;
    const QString hold = dir.path() + QStringLiteral("/hold");
    QFile(hold).open(QIODevice::WriteOnly);
    const QString script = writeScript(dir.path(), kName,
                                       QStringLiteral("while [ -e '%1' ]; do sleep 0.05; done").arg(hold));
    QProcess p;
    p.start(script, {});
    ASSERT_TRUE(p.waitForStarted());
    EXPECT_TRUE(waitFor([&] { return kelpo::isProgramRunning(kName, dir.path()); }));
    QFile::remove(hold);
    ASSERT_TRUE(p.waitForFinished(60000));
    EXPECT_FALSE(kelpo::isProgramRunning(kName, dir.path()));

    // An ended process that nobody has reaped yet (a zombie) is not running;
    // a wait on it would otherwise never end where init does not reap.
    const QString quick = sleepCopy(dir.path(), kName + QStringLiteral("Z"));
    const QByteArray path = quick.toLocal8Bit();
    const pid_t pid = ::fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
        ::execl(path.constData(), path.constData(), "0", static_cast<char*>(nullptr));
        ::_exit(127);
    }
    const QString status = QStringLiteral("/proc/%1/status").arg(pid);
    EXPECT_TRUE(waitFor([&] { return readAll(status).contains(QStringLiteral("State:\tZ")); }));
    EXPECT_FALSE(kelpo::isProgramRunning(kName + QStringLiteral("Z"), dir.path()));
    int ws = 0;
    ::waitpid(pid, &ws, 0);
}

// Another installation's program of the same name (a compiled one or a
// script) runs: only a copy of the program folder asked about counts.
TEST(ProcessRunning, OnlyACopyOfTheGivenProgramFolderCounts)
{
    QTemporaryDir ours, other;
    const QString hold = other.path() + QStringLiteral("/hold");
    QFile(hold).open(QIODevice::WriteOnly);
    struct Case {
        const char* what;
        QString file;
    } const cases[] = {
        {"compiled", sleepCopy(other.path(), kName + QStringLiteral("C"))},
        {"script", writeScript(other.path(), kName + QStringLiteral("S"),
                               QStringLiteral("while [ -e '%1' ]; do sleep 0.05; done").arg(hold))},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const QString name = QFileInfo(c.file).fileName();
        QProcess p;
        p.start(c.file, {QStringLiteral("30")});
        ASSERT_TRUE(p.waitForStarted());
        ASSERT_TRUE(waitFor([&] { return kelpo::isProgramRunning(name, other.path()); }));
        EXPECT_FALSE(kelpo::isProgramRunning(name, ours.path()));
        // The folder as written another way is the same folder.
        EXPECT_TRUE(kelpo::isProgramRunning(name, other.path() + QStringLiteral("/./")));
        p.kill();
        p.waitForFinished();
    }
}

TEST(ProcessStart, ArgumentsArriveAsGivenWithoutAShell)
{
    QTemporaryDir dir;
    const QString log = dir.path() + QStringLiteral("/args.log");
    const QString script = writeScript(
        dir.path(), QStringLiteral("recorder"),
        QStringLiteral("pwd > '%1.pwd'\nfor a in \"$@\"; do printf '[%s]' \"$a\"; done > '%1.tmp'\nmv '%1.tmp' '%1'")
            .arg(log));
    const QStringList args{QStringLiteral("1"), QStringLiteral("O'Brien \"Bo\""), QStringLiteral("$HOME"),
                           QStringLiteral("; touch x"), QString()};
    ASSERT_TRUE(kelpo::startProgram(script, args, dir.path()));
    ASSERT_TRUE(waitFor([&] { return QFile::exists(log); }));
    EXPECT_EQ(readAll(log), QStringLiteral("[1][O'Brien \"Bo\"][$HOME][; touch x][]"));
    EXPECT_EQ(readAll(log + QStringLiteral(".pwd")).trimmed(), QDir(dir.path()).canonicalPath());
    EXPECT_FALSE(QFile::exists(dir.path() + QStringLiteral("/x")));

    EXPECT_FALSE(kelpo::startProgram(dir.path() + QStringLiteral("/missing"), {}, dir.path()));
}

// The administrator password reaches only a program started to have it.
TEST(ProcessStart, TheAdministratorPasswordGoesOnlyWhereItIsPassed)
{
    QTemporaryDir dir;
    const QString log = dir.path() + QStringLiteral("/env.log");
    const QString script = writeScript(dir.path(), QStringLiteral("env-recorder"),
                                       QStringLiteral("env > '%1.tmp'; mv '%1.tmp' '%1'").arg(log));
    const QByteArray old = qgetenv("KELPO_ADMIN_PASSWORD");
    qputenv("KELPO_ADMIN_PASSWORD", "s3cret-probe");
    qputenv("KELPO_PROBE_OTHER", "kept");
    struct Case {
        const char* what;
        std::function<void()> start;
        bool receives;
    };
    const Case cases[] = {
        {"detached", [&] { kelpo::startProgram(script, {}, dir.path()); }, false},
        {"waited for", [&] { kelpo::startProgramAndWait(script, {}, dir.path(), {}); }, false},
        {"detached, passed",
         [&] { kelpo::startProgram(script, {}, dir.path(), kelpo::AdminSecret::Passed); }, true},
        {"waited for, passed",
         [&] { kelpo::startProgramAndWait(script, {}, dir.path(), {}, 100, false, kelpo::AdminSecret::Passed); },
         true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        QFile::remove(log);
        c.start();
        ASSERT_TRUE(waitFor([&] { return QFile::exists(log); }));
        const QString env = readAll(log);
        EXPECT_EQ(env.contains(QStringLiteral("s3cret-probe")), c.receives);
        EXPECT_TRUE(env.contains(QStringLiteral("KELPO_PROBE_OTHER=kept")));
    }
    qunsetenv("KELPO_PROBE_OTHER");
    if (old.isNull())
        qunsetenv("KELPO_ADMIN_PASSWORD");
    else
        qputenv("KELPO_ADMIN_PASSWORD", old);
}

TEST(ProcessStart, StartAndWaitPumpsUntilTheEndAndGivesTheExitCode)
{
    QTemporaryDir dir;
    const QString script = writeScript(dir.path(), QStringLiteral("slow"), QStringLiteral("sleep 0.4\nexit 3"));
    int pumps = 0;
    EXPECT_EQ(kelpo::startProgramAndWait(script, {}, dir.path(), [&] { ++pumps; }, 50), 3);
    EXPECT_GE(pumps, 2);
    EXPECT_EQ(kelpo::startProgramAndWait(dir.path() + QStringLiteral("/missing"), {}, dir.path(), {}), -1);
}

// Our programs block the termination signals; what they start must not
// inherit that, and a detached start is reaped once it ends.
TEST(ProcessStart, StartedProgramsGetAnEmptySignalMaskAndAreReaped)
{
    sigset_t old;
    pthread_sigmask(SIG_SETMASK, nullptr, &old);
    kelpo::TerminationSignals::block();
    // As the Firebird client may do.
    const auto oldPipe = ::signal(SIGPIPE, SIG_IGN);

    QTemporaryDir dir;
    const QString hold = dir.path() + QStringLiteral("/hold");
    QFile(hold).open(QIODevice::WriteOnly);
    const QString log = dir.path() + QStringLiteral("/status");
    const QString script = writeScript(
        dir.path(), kName,
        // Read by the shell itself: a command it forked would read the mask
        // the shell blocks for the moment of the fork.
        QStringLiteral("while IFS= read -r l; do case \"$l\" in Sig[BI][lg][kn]:*) printf '%s\\n' \"$l\";; esac; "
                       "done < /proc/$$/status > '%1.tmp'; mv '%1.tmp' '%1'\n"
                       "while [ -e '%2' ]; do sleep 0.05; done")
            .arg(log, hold));
    ASSERT_TRUE(kelpo::startProgram(script, {}, dir.path()));
    ASSERT_TRUE(waitFor([&] { return QFile::exists(log); }));
    // Signals 1 to 31 (the C library keeps some of its own above).
    auto mask = [&](const char* field) {
        for (const QString& line : readAll(log).split(QLatin1Char('\n')))
            if (line.startsWith(QLatin1String(field)))
                return line.section(QLatin1Char('\t'), 1).toULongLong(nullptr, 16) & 0x7fffffffULL;
        return ~0ULL;
    };
    EXPECT_EQ(mask("SigBlk:"), 0u) << readAll(log).toStdString();
    EXPECT_EQ(mask("SigIgn:"), 0u) << readAll(log).toStdString();
    QString pid;
    for (const QString& e : QDir(QStringLiteral("/proc")).entryList(QDir::Dirs))
        if (QFile::symLinkTarget(QStringLiteral("/proc/%1/cwd").arg(e)) == QDir(dir.path()).canonicalPath()
            && readAll(QStringLiteral("/proc/%1/comm").arg(e)).trimmed() == kName)
            pid = e;
    ASSERT_FALSE(pid.isEmpty());
    QFile::remove(hold);
    // Ended and reaped: no zombie stays behind while the event loop runs.
    EXPECT_TRUE(waitFor([&] {
        QCoreApplication::processEvents();
        return !QFile::exists(QStringLiteral("/proc/") + pid);
    }));

    QFile::remove(log);
    const QString once = writeScript(dir.path(), QStringLiteral("once"),
                                     QStringLiteral("while IFS= read -r l; do case \"$l\" in SigBlk:*) printf '%s\\n' \"$l\";; esac; "
                                                    "done < /proc/$$/status > '%1'").arg(log));
    EXPECT_EQ(kelpo::startProgramAndWait(once, {}, dir.path(), {}), 0);
    EXPECT_EQ(readAll(log).trimmed(), QStringLiteral("SigBlk:\t0000000000000000"));

    ::signal(SIGPIPE, oldPipe);
    pthread_sigmask(SIG_SETMASK, &old, nullptr);
}


// A started program gets standard input, output and error only: never a
// handle of ours (the engine opens the database file without close-on-exec,
// and a child holding it keeps the file locked after we let it go).
TEST(ProcessStart, StartedProgramsHoldOnlyStandardInputOutputAndError)
{
    QTemporaryDir dir;
    const QString held = dir.path() + QStringLiteral("/kelpo.fdb");
    const int fd = ::open(QFile::encodeName(held).constData(), O_RDWR | O_CREAT, 0600);
    ASSERT_GE(fd, 3);
    const QString name = QStringLiteral("Kelpo_FdProbe");
    const QString program = sleepCopy(dir.path(), name);
    // The started copy's own descriptors, read from outside while it runs.
    QString pid;
    auto descriptorsOfChild = [&] {
        pid.clear();
        EXPECT_TRUE(waitFor([&] {
            for (const QString& e : QDir(QStringLiteral("/proc")).entryList(QDir::Dirs))
                if (readAll(QStringLiteral("/proc/%1/comm").arg(e)).trimmed() == name &&
                    QFile::symLinkTarget(QStringLiteral("/proc/%1/cwd").arg(e)) == QDir(dir.path()).canonicalPath())
                    pid = e;
            return !pid.isEmpty();
        }));
        // Read once the copy sleeps: during its exec the name is already
        // the new one while the starter's close-on-exec handles still close.
        EXPECT_TRUE(waitFor([&] {
            const QString stat = readAll(QStringLiteral("/proc/%1/stat").arg(pid));
            return stat.section(QLatin1Char(')'), -1).trimmed().startsWith(QLatin1Char('S'));
        }));
        QStringList fds;
        const QString folder = QStringLiteral("/proc/%1/fd").arg(pid);
        for (const QString& e : QDir(folder).entryList(QDir::AllEntries | QDir::System | QDir::NoDotAndDotDot))
            fds << e + QLatin1Char('=') + QFile::symLinkTarget(folder + QLatin1Char('/') + e);
        fds.sort();
        return fds;
    };
    auto numbers = [](const QStringList& fds) {
        QStringList out;
        for (const QString& f : fds)
            out << f.section(QLatin1Char('='), 0, 0);
        return out.join(QLatin1Char(' ')).toStdString();
    };
    const std::string standard = "0 1 2";

    ASSERT_TRUE(kelpo::startProgram(program, {QStringLiteral("30")}, dir.path()));
    const QStringList detached = descriptorsOfChild();
    EXPECT_EQ(numbers(detached), standard) << detached.join(QLatin1Char(' ')).toStdString();
    ::kill(pid_t(pid.toInt()), SIGTERM);

    QStringList waited;
    kelpo::startProgramAndWait(program, {QStringLiteral("30")}, dir.path(), [&] {
        if (!waited.isEmpty())
            return;
        waited = descriptorsOfChild();
        ::kill(pid_t(pid.toInt()), SIGTERM);
    });
    EXPECT_EQ(numbers(waited), standard) << waited.join(QLatin1Char(' ')).toStdString();
    ::close(fd);
}

} // namespace
