#include "core/KelpoSession.h"

#include "core/DatabaseName.h"
#include "core/DbErrors.h"
#include "core/NDM.h"
#include "platform/FbError.h"
#include "core/UserNameKey.h"
#include "platform/AdminCredentials.h"
#include "platform/DesktopServices.h"
#include "platform/HostInfo.h"
#include "platform/IniFile.h"
#include "platform/Messenger.h"

#include <QCoreApplication>

TKelpoSession* Session = nullptr;

TKelpoSession::TKelpoSession() = default;
TKelpoSession::~TKelpoSession() = default;

QString TKelpoSession::programFolderSlash()
{
    return kelpo::programFolderWithSeparator(kelpo::programFolder());
}

void TKelpoSession::openSettings()
{
    inidatei = std::make_unique<kelpo::IniFile>(programFolderSlash() + QStringLiteral("kelpo.ini"));
}

bool TKelpoSession::datenbank_einrichten()
{
    const QString p = programFolderSlash();

    // A name that is no settings file (a named pipe, a device, a loop of
    // links) counts as found, so that the set-up refuses it by name.
    const kelpo::IniFile ini(p + QStringLiteral("kelpo.ini"));
    const bool found = ini.exists() || !ini.refusal().isEmpty();
    kelpo::DatabaseSetup setup;
    if (found) {
        openSettings();
        setup = kelpo::databaseSetupFromSettings(p, *inidatei);
        mWelcomePage = setup.welcomePage;
        mAnalytic = setup.analytic;
        PVersion = setup.pVersion;
        Kelpo_Url = setup.kelpoUrl;
        Substance_Url = setup.substanceUrl;
        netVersion = setup.serverMode;
    } else {
        setup = kelpo::databaseSetupFromSettings(p, kelpo::KelpoValueReader());
    }

    NDM->disconnect();
    fb::ConnectParams params;
    params.database = setup.databaseName;
    params.user = kelpo::adminUser();
    params.password = kelpo::adminPassword();
    params.charset = QStringLiteral("UTF8");
    NDM->IBDb1.setParams(params);
    auto tell = [this](const QString& database) {
        if (opening)
            opening(database);
    };
    struct Done {
        std::function<void(const QString&)> tell;
        ~Done() { tell(QString()); }
    } done{tell};
    // The notice goes before any box shows: it would cover the box's text.
    auto fail = [&](const QString& text, bool settingsHelp = true) {
        tell(QString());
        kelpo::Messenger::instance().error(QStringLiteral("Database Error: ") + text + QStringLiteral("\r\r"));
        // The settings help is for a set-up that failed, not for a database another program holds.
        if (settingsHelp)
            kelpo::openDocument(p + QStringLiteral("Help/Kelpo_INI.pdf"));
        endRequested = true;
        QCoreApplication::exit(1);
        return false;
    };

    if (const QString refused = kelpo::refusedSettingMessage(setup, p + QStringLiteral("kelpo.ini"));
        !refused.isEmpty())
        return fail(refused);

    if (setup.serverMode) {
        // A server set-up that fails is reported as it is: a retry against a
        // file on this computer has nothing to do with it.
        const QString missing = kelpo::missingHostMessage(setup, p + QStringLiteral("kelpo.ini"));
        if (!missing.isEmpty())
            return fail(missing);
        tell(params.database);
        try {
            NDM->IBDb1.connect();
        } catch (const fb::Error& e) {
            if (kelpo::heldByAnotherProgram(e))
                return fail(kelpo::heldByAnotherProgramText(params.database), false);
            return fail(startFailureText(e, params.database, p + QStringLiteral("kelpo.ini")));
        }
        kelpo::usernamekey::ensureKey(NDM->IBDb1);
        return true;
    }

    QString firstFailure;
    tell(params.database);
    try {
        NDM->IBDb1.connect();
        kelpo::usernamekey::ensureKey(NDM->IBDb1);
        return true;
    } catch (const fb::Error& e) {
        // Held by another program: a retry through a server would meet the same lock.
        if (kelpo::heldByAnotherProgram(e))
            return fail(kelpo::heldByAnotherProgramText(params.database), false);
        // No message yet: one retry against this computer's own server. The
        // first failure names the database and the cause; the box gives it.
        firstFailure = e.message();
    }

    // The address matters only here; resolving it may wait on the name service.
    const QString address = kelpo::localIPv4Address();
    params.database = kelpo::fallbackDatabaseName(address, p);
    NDM->IBDb1.setParams(params);
    tell(params.database);
    try {
        NDM->IBDb1.connect();
    } catch (const fb::Error& e) {
        return fail(firstFailure + QStringLiteral("\r\rRetry with ") + params.database + QStringLiteral(": ") +
                    e.message());
    }
    kelpo::usernamekey::ensureKey(NDM->IBDb1);
    // Only a retry that worked may replace the settings: a passing outage
    // must not overwrite a working set-up.
    if (!inidatei)
        openSettings();
    // Both or neither: a Host without its dbPfad would lead the next start elsewhere.
    if (!inidatei->writeStrings(QStringLiteral("KELPO"), {{QStringLiteral("Host"), address},
                                                          {QStringLiteral("dbPfad"), kelpo::fallbackDatabaseFolder(p)}}))
        kelpo::Messenger::instance().warning(
            QStringLiteral("The database was reached through %1, but the settings Host=%2 and dbPfad=%3 could not "
                           "be saved: the settings file %4 %5.\r\rThe next start uses the settings as they are.")
                .arg(params.database, address, kelpo::fallbackDatabaseFolder(p), inidatei->fileName(),
                     inidatei->writeError()));
    return true;
}

QString TKelpoSession::startFailureText(const fb::Error& e, const QString& database, const QString& settingsFile)
{
    const kelpo::ServerAddress server = kelpo::serverAddressOf(database);
    switch (e.kind()) {
    case fb::Error::Kind::LoginRefused:
        return QStringLiteral("The database server %1 (the setting Host in %2) refused the administrator login "
                              "%3 for the database %4. %5 Check that this login exists on the server with this "
                              "password.\r\rServer message: %6")
            .arg(server.host, settingsFile, kelpo::adminUserSource(), database, kelpo::adminPasswordSource(),
                 e.message());
    case fb::Error::Kind::Unreachable:
    case fb::Error::Kind::LinkLost:
        return QStringLiteral("The database server %1 cannot be reached on port %2 (database %3). Check the "
                              "settings Host (the server's name or address; host/port when the server does not "
                              "listen on port 3050) and dbPfad (the database folder on the server) in %4, and "
                              "that the server runs.\r\rServer message: %5")
            .arg(server.host, server.port, database, settingsFile, e.message());
    case fb::Error::Kind::Other:
        break;
    }
    return e.message();
}
