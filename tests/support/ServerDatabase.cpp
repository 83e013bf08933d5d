/*
 * Copies a database file to where a server running as another user can open it, and builds the
 * names that clients connect with.
 */
#include "tests/support/ServerDatabase.h"

#include <QFile>

namespace testsupport {

ServerDatabase::ServerDatabase(const QString& file)
{
    const auto open = QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner |
                      QFileDevice::ReadOther | QFileDevice::WriteOther | QFileDevice::ExeOther;
    // QTemporaryDir makes its folder for the owner alone; others need the execute right to reach
    // the file inside.
    QFile::setPermissions(dir_.path(), open);
    QFile::copy(file, path());
    // QFile::copy takes over the source's permissions, which may shut the server out.
    QFile::setPermissions(path(), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadOther |
                                      QFileDevice::WriteOther);
}

int ServerDatabase::port()
{
    bool ok = false;
    const int p = qEnvironmentVariableIntValue("KELPO_TEST_SERVER_PORT", &ok);
    return ok ? p : 3050;
}

QString ServerDatabase::host()
{
    return QStringLiteral("127.0.0.1/%1").arg(port());
}

QString ServerDatabase::name(int port) const
{
    return QStringLiteral("127.0.0.1/%1:%2").arg(port).arg(path());
}

} // namespace testsupport
