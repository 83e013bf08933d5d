/*
 * Looks up the administrator's login afresh at every call and keeps no copy. The user name falls
 * back to a fixed default, while the password comes from the environment or else from a file and
 * may come back empty. The source functions repeat the getters' tests in the same order, so both
 * sides must change together or the message names the wrong origin.
 */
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

namespace {

QString passwordFile()
{
    return QDir::homePath() + QStringLiteral("/.config/kelpo/admin-password");
}

// A file others can read is not trusted with the secret.
bool tooOpen(const QFileInfo& info)
{
    // Execute bits do not count: mode 0600 passes, 0640 and 0644 are refused.
    const auto open = QFileDevice::ReadGroup | QFileDevice::WriteGroup | QFileDevice::ReadOther |
                      QFileDevice::WriteOther;
    return info.permissions() & open;
}

} // namespace

QString adminUserSource()
{
    return qEnvironmentVariable("KELPO_ADMIN_USER").isEmpty()
               ? QStringLiteral("KELPO_ADMIN (KELPO_ADMIN_USER is not set)")
               : QStringLiteral("%1 (from KELPO_ADMIN_USER)").arg(adminUser());
}

QString adminPasswordSource()
{
    if (qEnvironmentVariableIsSet("KELPO_ADMIN_PASSWORD"))
        return QStringLiteral("The password was taken from the environment variable KELPO_ADMIN_PASSWORD.");
    const QString path = passwordFile();
    const QFileInfo info(path);
    if (!info.exists())
        return QStringLiteral("No password was given: KELPO_ADMIN_PASSWORD is not set and the file %1 does not "
                              "exist.")
            .arg(path);
    if (tooOpen(info))
        return QStringLiteral("No password was given: KELPO_ADMIN_PASSWORD is not set, and the file %1 was not "
                              "read because others may read it (it must be readable by its owner only).")
            .arg(path);
    return QStringLiteral("The password was read from the file %1 (KELPO_ADMIN_PASSWORD is not set).").arg(path);
}

QString adminPassword()
{
    // A variable that is set but empty still wins: the file is not consulted and the password is
    // empty.
    if (qEnvironmentVariableIsSet("KELPO_ADMIN_PASSWORD"))
        return qEnvironmentVariable("KELPO_ADMIN_PASSWORD");
    const QString path = passwordFile();
    QFileInfo info(path);
    if (!info.exists())
        return QString();
    if (tooOpen(info))
        return QString();
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return QString();
    // Only the first line counts, and trimming takes blanks at either end along with the line
    // break.
    return QString::fromUtf8(f.readLine()).trimmed();
}

} // namespace kelpo
