#include "core/DbErrors.h"

#include "platform/Messenger.h"

namespace kelpo {

void showDatabaseError(const QString& message)
{
    Messenger::instance().error(QStringLiteral("database-error: \r\r") + message);
}

void showLoaderDatabaseError(const QString& message)
{
    Messenger::instance().error(QStringLiteral("Database Error : ") + message +
                                QStringLiteral("\r\rNotify you please, the KAPPA-DV"));
}

} // namespace kelpo
