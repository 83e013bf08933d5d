/*
 * Words database failures and shows them in the messenger's error box. showError picks the form by
 * the exception's real type; the fb::Error overload then shows either the sentence on an
 * unreachable server or the server's own message under a fixed first line. databaseErrorText
 * builds that sentence and takes host and port from the database name the error carries.
 */
#include "core/DbErrors.h"

#include "core/DatabaseName.h"
#include "platform/FbError.h"
#include "platform/Messenger.h"

namespace kelpo {

void showDatabaseError(const QString& message)
{
    Messenger::instance().error(QStringLiteral("database-error: \r\r") + message);
}

QString databaseErrorText(const fb::Error& error)
{
    if (!error.serverUnreachable())
        return error.message();
    const ServerAddress server = serverAddressOf(error.database());
    // "srv/3051:/data/kelpo.fdb" gives " (srv, port 3051)"; a name without a host adds nothing.
    const QString which = server.isServer() ? QStringLiteral(" (%1)").arg(server.text()) : QString();
    return QStringLiteral("The database server%1 cannot be reached. Nothing was saved, and your edits are kept "
                          "on the screen. Once the server runs again, repeat the action: the program "
                          "connects again by itself.\r\r%2")
        .arg(which, error.message());
}

void showDatabaseError(const fb::Error& error)
{
    // The sentence on a server out of reach says it all.
    if (error.serverUnreachable())
        Messenger::instance().error(databaseErrorText(error));
    else
        showDatabaseError(error.message());
}

// Either fragment is enough. Both are compared with exact case, so the answer depends on the
// wording of the engine's message.
bool heldByAnotherProgram(const fb::Error& error)
{
    // The embedded engine opens a file for one process at a time; another
    // holder shows as a failed lock with the engine's "incompatible" text.
    return error.message().contains(QLatin1String("\"lock\" operation")) ||
           error.message().contains(QLatin1String("incompatible with current"));
}

QString heldByAnotherProgramText(const QString& database)
{
    return QStringLiteral("The database %1 is open in another program (another Pkelpo or Kelpo_Exchange, "
                          "kelpo-admin, isql-fb, or a Firebird server that serves it). Close that program and "
                          "start again; to share the database between workstations, let a Firebird server serve "
                          "it (the settings Netz, Host and dbPfad).")
        .arg(database);
}

void showError(const std::exception& error)
{
    // The pointer form of dynamic_cast gives null for any other exception instead of throwing; its
    // what() text is then read as UTF-8.
    if (const auto* db = dynamic_cast<const fb::Error*>(&error))
        showDatabaseError(*db);
    else
        Messenger::instance().error(QString::fromUtf8(error.what()));
}

void showLoaderDatabaseError(const QString& message)
{
    Messenger::instance().error(QStringLiteral("Database Error : ") + message +
                                QStringLiteral("\r\rNotify you please, the KAPPA-DV"));
}

} // namespace kelpo
