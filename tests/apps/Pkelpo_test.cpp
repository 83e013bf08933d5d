// Pkelpo as a whole process: one copy per user.
#include "tests/support/TestDatabase.h"

#include <QDir>
#include <QProcess>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <unistd.h>

namespace {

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
    const QString exe = qEnvironmentVariable("KELPO_HOME") + QStringLiteral("/Pkelpo");
    ASSERT_TRUE(QFileInfo::exists(exe)) << exe.toStdString();
    testsupport::TestDatabase db;
    QTemporaryDir home, runtime;
    QDir().mkpath(home.path() + QStringLiteral("/database"));
    ASSERT_TRUE(QFile::copy(db.path(), home.path() + QStringLiteral("/database/kelpo.fdb")));

    QProcess first;
    first.setProcessEnvironment(childEnv(home.path(), runtime.path()));
    first.start(exe, {});
    ASSERT_TRUE(first.waitForStarted());
    // The first copy is up once it holds its lock and stays in its event loop.
    ASSERT_FALSE(first.waitForFinished(3000)) << first.readAllStandardError().toStdString();

    QProcess second;
    second.setProcessEnvironment(childEnv(home.path(), runtime.path()));
    second.start(exe, {});
    ASSERT_TRUE(second.waitForFinished(15000));
    EXPECT_EQ(second.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(second.exitCode(), 0);
    EXPECT_TRUE(second.readAllStandardError().contains("Kelpo - application is already running"));

    EXPECT_EQ(first.state(), QProcess::Running) << "the first copy was disturbed";
    first.terminate();
    first.waitForFinished(5000);
}

// Root reads every file; the unreadable case needs an ordinary user.
constexpr uid_t kNobody = 65534;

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

    struct Case {
        const char* what;
        const char* cause;
    };
    for (const Case c : {Case{"missing", "No such file or directory"}, Case{"corrupt", "is not a valid database"},
                         Case{"unreadable", "Permission denied"}}) {
        SCOPED_TRACE(c.what);
        QTemporaryDir home, runtime;
        const QString db = home.path() + QStringLiteral("/database/kelpo.fdb");
        if (QLatin1String(c.what) != QLatin1String("missing"))
            QDir().mkpath(home.path() + QStringLiteral("/database"));
        if (QLatin1String(c.what) == QLatin1String("corrupt")) {
            QFile f(db);
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
            QByteArray junk(65536, Qt::Uninitialized);
            for (char& b : junk)
                b = char(QRandomGenerator::global()->bounded(256));
            f.write(junk);
        } else if (QLatin1String(c.what) == QLatin1String("unreadable")) {
            ASSERT_TRUE(QFile::copy(good.path(), db));
            QFile::setPermissions(db, QFileDevice::Permissions());
        }
        QProcess p;
        QProcessEnvironment env = childEnv(home.path(), runtime.path());
        env.insert(QStringLiteral("HOME"), home.path());
        p.setProcessEnvironment(env);
        if (root) {
            // The program runs as an ordinary user; the unreadable file stays root's.
            for (const QString& path : {home.path(), runtime.path(), home.path() + QStringLiteral("/database")})
                if (QFileInfo::exists(path))
                    giveTo(path, kNobody);
            if (QLatin1String(c.what) == QLatin1String("corrupt"))
                giveTo(db, kNobody);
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
        const QString first = err.mid(box).section(QStringLiteral("\r\rRetry with "), 0, 0);
        EXPECT_TRUE(first.contains(db)) << first.toStdString();
        EXPECT_TRUE(first.contains(QLatin1String(c.cause))) << first.toStdString();
        EXPECT_TRUE(err.contains(QStringLiteral("[Error] The document ") + home.path() +
                                 QStringLiteral("/Help/Kelpo_INI.pdf is missing.")))
            << err.toStdString();
    }
}

} // namespace
