#include "tests/support/ServerDatabase.h"

#include <QFile>

namespace testsupport {

ServerDatabase::ServerDatabase(const QString& file)
{
    const auto open = QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner |
                      QFileDevice::ReadOther | QFileDevice::WriteOther | QFileDevice::ExeOther;
    QFile::setPermissions(dir_.path(), open);
    QFile::copy(file, path());
    QFile::setPermissions(path(), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadOther |
                                      QFileDevice::WriteOther);
}

QString ServerDatabase::name(int port) const
{
    return QStringLiteral("127.0.0.1/%1:%2").arg(port).arg(path());
}

} // namespace testsupport
