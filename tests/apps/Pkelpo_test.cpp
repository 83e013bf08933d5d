// Pkelpo as a whole process: one copy per user; a logout's signal ends it
// through its normal close.
#include "platform/FbAttachment.h"
#include "tests/support/OwnLockFolder.h"
#include "tests/support/TestDatabase.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QElapsedTimer>
#include <QProcess>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QThread>
#include <gtest/gtest.h>

#include <csignal>
#include <unistd.h>

namespace {

// Starts from the test's own environment, so PATH and the like survive, and overrides four
// variables. Two programs given the same home and runtime folder share both, which is how a test
// makes a second copy meet the first. The offscreen platform lets Qt run without a display, and
// KELPO_MESSAGES sends the boxes' text to standard error, where the tests read it.
QProcessEnvironment childEnv(const QString& home, const QString& runtime)
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("KELPO_HOME"), home);
    env.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtime);
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    env.insert(QStringLiteral("KELPO_MESSAGES"), QStringLiteral("stderr"));
    return env;
}

TEST(Pkelpo, SecondCopyIsRefusedAndFirstRunsOn)
{
    // This KELPO_HOME is the test's own and locates the program; the child gets a different one,
    // the temporary home, from childEnv.
    const QString exe = qEnvironmentVariable("KELPO_HOME") + QStringLiteral("/Pkelpo");
    ASSERT_TRUE(QFileInfo::exists(exe)) << exe.toStdString();
    testsupport::TestDatabase db;
    QTemporaryDir home, runtime;
    QDir().mkpath(home.path() + QStringLiteral("/database"));
    // QFile::copy makes no folders, so the database folder has to exist before it.
    ASSERT_TRUE(QFile::copy(db.path(), home.path() + QStringLiteral("/database/kelpo.fdb")));

    QProcess first;
    first.setProcessEnvironment(childEnv(home.path(), runtime.path()));
    first.start(exe, {});
    ASSERT_TRUE(first.waitForStarted());
    // The first copy is up once it holds its lock and stays in its event loop.
    ASSERT_FALSE(first.waitForFinished(3000)) << first.readAllStandardError().toStdString();

    QProcess second;
    // Same home and runtime folder as the first copy; with others the two would not be copies of
    // one installation.
    second.setProcessEnvironment(childEnv(home.path(), runtime.path()));
    second.start(exe, {});
    // The second copy must end by itself, and with status 0: being refused is not counted as a
    // failure.
    ASSERT_TRUE(second.waitForFinished(60000));
    EXPECT_EQ(second.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(second.exitCode(), 0);
    const QString said = QString::fromUtf8(second.readAllStandardError());
    EXPECT_TRUE(said.contains("Kelpo - application is already running")) << said.toStdString();
    EXPECT_TRUE(said.contains("program folder " + home.path())) << said.toStdString();

    EXPECT_EQ(first.state(), QProcess::Running) << "the first copy was disturbed";
    // On Unix this sends SIGTERM. Waiting afterwards lets the program close before the QProcess
    // destructor would kill it.
    first.terminate();
    first.waitForFinished(60000);
}

// True once the process has the database file open (the start page's set-up
// connected it).
bool holdsFile(qint64 pid, const QString& file)
{
    // The links under /proc show resolved paths, so the name is resolved too before comparing. The
    // file must exist, as canonicalFilePath gives an empty string otherwise.
    const QString target = QFileInfo(file).canonicalFilePath();
    const QString fds = QStringLiteral("/proc/%1/fd").arg(pid);
    // QDir::System keeps entries such as sockets and pipes, whose links lead to no ordinary file,
    // in the list. For a process that has gone the list is empty and the answer is false.
    for (const QString& fd : QDir(fds).entryList(QDir::AllEntries | QDir::System | QDir::NoDotAndDotDot))
        if (QFile::symLinkTarget(fds + QLatin1Char('/') + fd) == target)
            return true;
    return false;
}

// The parameter is the number of the signal to send.
class PkelpoSignal : public ::testing::TestWithParam<int> {};

TEST_P(PkelpoSignal, EndsThroughItsNormalCloseAndFreesTheDatabase)
{
    const QString exe = qEnvironmentVariable("KELPO_HOME") + QStringLiteral("/Pkelpo");
    testsupport::TestDatabase db;
    QTemporaryDir home, runtime;
    QDir().mkpath(home.path() + QStringLiteral("/database"));
    const QString file = home.path() + QStringLiteral("/database/kelpo.fdb");
    ASSERT_TRUE(QFile::copy(db.path(), file));

    QProcess p;
    p.setProcessEnvironment(childEnv(home.path(), runtime.path()));
    p.start(exe, {});
    ASSERT_TRUE(p.waitForStarted());
    QDeadlineTimer up(30000);
    // Polls every 20 ms for at most 30 s. The loop can also end without the file being open, so
    // the check is repeated as an assertion below.
    while (!holdsFile(p.processId(), file) && !up.hasExpired() && p.state() == QProcess::Running)
        QThread::msleep(20);
    ASSERT_TRUE(holdsFile(p.processId(), file)) << p.readAllStandardError().toStdString();
    // Let the start window come up and its event loop run.
    ASSERT_FALSE(p.waitForFinished(500));

    ::kill(pid_t(p.processId()), GetParam());
    ASSERT_TRUE(p.waitForFinished(60000)) << "still running 60 s after " << strsignal(GetParam());
    // A signal left to its default action would show as CrashExit; NormalExit with code 0 means
    // the program caught it and returned by its own path.
    EXPECT_EQ(p.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(p.exitCode(), 0) << p.readAllStandardError().toStdString();

    // Another embedded user of the same lock folder gets in at once.
    {
        // This inner block ends the test's own connection before gfix starts, because a full
        // validation needs the database to itself.
        QElapsedTimer t;
        t.start();
        fb::Attachment att;
        att.attach({file, QStringLiteral("KELPO_ADMIN"), QString(), QStringLiteral("UTF8"), 3});
        EXPECT_LT(t.elapsed(), 60000);
        att.disconnect();
    }

    QProcess gfix;
    // With both channels merged, one check for empty output catches an error reported on either.
    gfix.setProcessChannelMode(QProcess::MergedChannels);
    gfix.start(QStringLiteral("gfix"), {QStringLiteral("-v"), QStringLiteral("-full"), QStringLiteral("-user"),
                                        QStringLiteral("KELPO_ADMIN"), file});
    ASSERT_TRUE(gfix.waitForFinished(60000));
    EXPECT_EQ(gfix.exitCode(), 0);
    EXPECT_EQ(gfix.readAll().trimmed(), QByteArray()) << "validation found errors";
}

// The generator names the cases TERM, INT and HUP, so a failure shows its signal; gtest accepts
// just letters, digits and underscores here.
INSTANTIATE_TEST_SUITE_P(TermIntHup, PkelpoSignal, ::testing::Values(SIGTERM, SIGINT, SIGHUP),
                         [](const ::testing::TestParamInfo<int>& i) { return std::string(sigabbrev_np(i.param)); });

// Root reads every file; the unreadable case needs an ordinary user.
constexpr uid_t kNobody = 65534;

// Sets owner and group to the same number. A failure is recorded without stopping the test.
void giveTo(const QString& path, uid_t uid)
{
    if (::chown(path.toLocal8Bit().constData(), uid, uid) != 0)
        ADD_FAILURE() << "chown " << path.toStdString();
}

// Each database fault ends in the error box, whose text names the database
// file and the cause of the first attempt, then in the box for the missing
// settings help; the program ends.
TEST(Pkelpo, DatabaseFaultsNameTheFile)
{
    const QString exe = qEnvironmentVariable("KELPO_HOME") + QStringLiteral("/Pkelpo");
    ASSERT_TRUE(QFileInfo::exists(exe)) << exe.toStdString();
    const bool root = ::geteuid() == 0;
    testsupport::TestDatabase good;

    // The first text selects how the fault is set up, the second is what the error box must
    // contain.
    struct Case {
        const char* what;
        const char* cause;
    };
    for (const Case c : {Case{"missing", "No such file or directory"}, Case{"corrupt", "is not a valid database"},
                         Case{"unreadable", "Permission denied"}}) {
        SCOPED_TRACE(c.what);
        QTemporaryDir home, runtime;
        const QString db = home.path() + QStringLiteral("/database/kelpo.fdb");
        // The missing case lacks the folder as well as the file.
        if (QLatin1String(c.what) != QLatin1String("missing"))
            QDir().mkpath(home.path() + QStringLiteral("/database"));
        if (QLatin1String(c.what) == QLatin1String("corrupt")) {
            // The file object goes out of scope before the program starts, which closes it and
            // puts the junk on disk.
            QFile f(db);
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
            QByteArray junk(65536, Qt::Uninitialized);
            for (char& b : junk)
                b = char(QRandomGenerator::global()->bounded(256));
            f.write(junk);
        } else if (QLatin1String(c.what) == QLatin1String("unreadable")) {
            ASSERT_TRUE(QFile::copy(good.path(), db));
            // No permission bits at all: even the owner cannot open the file, but root could.
            QFile::setPermissions(db, QFileDevice::Permissions());
        }
        QProcess p;
        QProcessEnvironment env = childEnv(home.path(), runtime.path());
        // setpriv changes the ids but leaves HOME alone, so it is pointed at a folder the new user
        // can be given.
        env.insert(QStringLiteral("HOME"), home.path());
        p.setProcessEnvironment(env);
        if (root) {
            // The program runs as an ordinary user, who cannot use root's
            // lock folder; the unreadable file stays root's.
            testsupport::giveOwnLockFolder(p, home.path(), env);
            for (const QString& path : {home.path(), runtime.path(), home.path() + QStringLiteral("/database"),
                                        home.path() + QStringLiteral("/engine-lock")})
                if (QFileInfo::exists(path))
                    giveTo(path, kNobody);
            // The new user must be able to read the junk, or the cause would be the permission and
            // not the content.
            if (QLatin1String(c.what) == QLatin1String("corrupt"))
                giveTo(db, kNobody);
            // setpriv replaces itself with the program, so the exit status read below is Pkelpo's.
            p.start(QStringLiteral("setpriv"), {QStringLiteral("--reuid=65534"), QStringLiteral("--regid=65534"),
                                                QStringLiteral("--clear-groups"), exe});
        } else {
            p.start(exe, {});
        }
        ASSERT_TRUE(p.waitForFinished(60000));
        const QString err = QString::fromUtf8(p.readAllStandardError());
        EXPECT_EQ(p.exitCode(), 1) << err.toStdString();
        const qsizetype box = err.indexOf(QStringLiteral("[Error] Database Error: "));
        ASSERT_GE(box, 0) << err.toStdString();
        // Cuts the text from the box's start up to the retry notice, so a file name or cause given
        // for a later attempt cannot satisfy the checks.
        const QString first = err.mid(box).section(QStringLiteral("\r\rRetry with "), 0, 0);
        EXPECT_TRUE(first.contains(db)) << first.toStdString();
        EXPECT_TRUE(first.contains(QLatin1String(c.cause))) << first.toStdString();
        EXPECT_TRUE(err.contains(QStringLiteral("[Error] The document ") + home.path() +
                                 QStringLiteral("/Help/Kelpo_INI.pdf is missing.")))
            << err.toStdString();
    }
}

} // namespace
