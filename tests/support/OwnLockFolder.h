#pragma once
// A process a test kills with SIGKILL may die holding a mutex in the
// embedded engine's shared lock files (the user mapping's among them); a
// mutex left that way blocks every later attach of every process that
// shares the folder. Such a process gets a lock folder of its own below
// `parent`, so that it can only block itself.
#include <QDir>
#include <QProcess>
#include <QProcessEnvironment>
#include <QString>

namespace testsupport {

inline void giveOwnLockFolder(QProcess& process, const QString& parent,
                              QProcessEnvironment env = QProcessEnvironment::systemEnvironment())
{
    const QString folder = parent + QStringLiteral("/engine-lock");
    QDir().mkpath(folder);
    env.insert(QStringLiteral("FIREBIRD_LOCK"), folder);
    process.setProcessEnvironment(env);
}

} // namespace testsupport
