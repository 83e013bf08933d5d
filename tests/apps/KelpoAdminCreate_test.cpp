// kelpo-admin create killed or interrupted half way leaves no database under
// the final name, and the next create succeeds.
#include "platform/FbStatement.h"
#include "tests/support/OwnLockFolder.h"
#include "tests/support/TestDatabase.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>
#include <gtest/gtest.h>

#include <csignal>

namespace {

QString admin()
{
    return qEnvironmentVariable("KELPO_HOME") + QStringLiteral("/kelpo-admin");
}

QStringList leftovers(const QString& folder)
{
    return QDir(folder).entryList(QDir::Files | QDir::Hidden);
}

// Size of the file that process `pid` has under construction, -1 while there is none.
qint64 temporarySize(const QString& target, qint64 pid)
{
    const QFileInfo f(target + QStringLiteral(".creating-") + QString::number(pid));
    return f.exists() ? f.size() : -1;
}

TEST(KelpoAdminCreate, KilledOrInterruptedCreateLeavesNoDatabase)
{
    // A complete database of the same scripts gives the size to aim the kills at.
    const qint64 full = QFileInfo(testsupport::TestDatabase().path()).size();
    ASSERT_GT(full, 0);
    QTemporaryDir dir;
    const QString target = dir.path() + QStringLiteral("/kelpo.fdb");

    int halfWay = 0;
    for (int sig : {SIGKILL, SIGTERM}) {
        for (double share : {0.0, 0.4, 0.8}) {
            SCOPED_TRACE(std::string(sigabbrev_np(sig)) + " at " + std::to_string(share));
            QProcess p;
            testsupport::giveOwnLockFolder(p, dir.path());
            p.start(admin(), {QStringLiteral("create"), target});
            ASSERT_TRUE(p.waitForStarted());
            QDeadlineTimer deadline(120000);
            while (p.state() == QProcess::Running && temporarySize(target, p.processId()) < qint64(share * double(full))
                   && !deadline.hasExpired())
                QThread::msleep(2);
            if (p.state() != QProcess::Running) {
                // Finished before this point: a whole database, which the next round must not find.
                ASSERT_EQ(p.exitCode(), 0) << p.readAllStandardError().toStdString();
                ASSERT_TRUE(QFile::remove(target));
                continue;
            }
            ::kill(pid_t(p.processId()), sig);
            ASSERT_TRUE(p.waitForFinished(60000));
            if (p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0) {
                // The signal came after the rename: the database is whole.
                ASSERT_TRUE(QFile::remove(target));
                continue;
            }
            ++halfWay;
            EXPECT_FALSE(QFileInfo::exists(target));
            if (sig == SIGTERM) {
                EXPECT_EQ(p.exitStatus(), QProcess::NormalExit);
                const QByteArray err = p.readAllStandardError();
                EXPECT_EQ(err.count('\n'), 1) << err.toStdString();
                EXPECT_TRUE(err.contains("interrupted by SIGTERM")) << err.toStdString();
                EXPECT_EQ(leftovers(dir.path()), QStringList()) << "an interrupted create removes its temporary file";
            }
        }
    }

    EXPECT_GE(halfWay, 4) << "most kills should land while the create works";

    // A later create clears what the killed ones left and succeeds.
    QProcess p;
    p.start(admin(), {QStringLiteral("create"), target});
    ASSERT_TRUE(p.waitForFinished(120000));
    ASSERT_EQ(p.exitCode(), 0) << p.readAllStandardError().toStdString();
    EXPECT_EQ(leftovers(dir.path()), QStringList{QStringLiteral("kelpo.fdb")});
    fb::Attachment att;
    att.attach({target, QStringLiteral("KELPO_ADMIN"), QString(), QStringLiteral("UTF8"), 3});
    fb::Transaction tr(att, fb::Transaction::Mode::ReadOnly);
    tr.start();
    fb::Statement st(tr);
    st.setSql(QStringLiteral("SELECT COUNT(*) FROM ROLES"));
    st.execute();
    ASSERT_TRUE(st.fetch());
    EXPECT_GT(st.value(0).toInt(), 0) << "the seed is in";
}

} // namespace
