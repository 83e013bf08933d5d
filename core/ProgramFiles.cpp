#include "core/ProgramFiles.h"

#include "core/DatabaseName.h"
#include "platform/SingleInstance.h"

#include <QFileInfo>

namespace kelpo {

const QString ProgramFiles::kClient = QStringLiteral("Kelpo_Client");
const QString ProgramFiles::kExport = QStringLiteral("Kelpo_Export");
const QString ProgramFiles::kProto = QStringLiteral("Kelpo_Proto");
const QString ProgramFiles::kExchange = QStringLiteral("Kelpo_Exchange");

QString exchangeInstanceName(const QString& databaseName)
{
    // A local file by its real path, so that every spelling of it is one database.
    QString scope = databaseName.trimmed();
    if (!serverAddressOf(scope).isServer()) {
        const QString real = QFileInfo(scope).canonicalFilePath();
        if (!real.isEmpty())
            scope = real;
    }
    return SingleInstance::sessionName(ProgramFiles::kExchange, scope);
}

} // namespace kelpo
