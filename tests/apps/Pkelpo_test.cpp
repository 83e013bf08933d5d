// Pkelpo as a whole process: one copy per user.
#include "tests/support/TestDatabase.h"

#include <QDir>
#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>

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

} // namespace
