#include "platform/AdminCredentials.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace kelpo {

QString adminUser()
{
    const QString u = qEnvironmentVariable("KELPO_ADMIN_USER");
    return u.isEmpty() ? QStringLiteral("KELPO_ADMIN") : u;
}

QString adminPassword()
{
    if (qEnvironmentVariableIsSet("KELPO_ADMIN_PASSWORD"))
        return qEnvironmentVariable("KELPO_ADMIN_PASSWORD");
    const QString path = QDir::homePath() + QStringLiteral("/.config/kelpo/admin-password");
    QFileInfo info(path);
    if (!info.exists())
        return QString();
    // A file others can read is not trusted with the secret.
    const auto open = QFileDevice::ReadGroup | QFileDevice::WriteGroup | QFileDevice::ReadOther |
                      QFileDevice::WriteOther;
    if (info.permissions() & open)
        return QString();
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return QString();
    return QString::fromUtf8(f.readLine()).trimmed();
}

} // namespace kelpo
