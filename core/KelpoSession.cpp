#include "core/KelpoSession.h"

#include "core/DatabaseName.h"
#include "core/NDM.h"
#include "core/UserNameKey.h"
#include "platform/AdminCredentials.h"
#include "platform/DesktopServices.h"
#include "platform/HostInfo.h"
#include "platform/IniFile.h"
#include "platform/Messenger.h"

#include <QCoreApplication>
#include <QFileInfo>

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

    const bool found = QFileInfo::exists(p + QStringLiteral("kelpo.ini"));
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
    QString firstFailure;
    tell(params.database);
    try {
        NDM->IBDb1.connect();
        kelpo::usernamekey::ensureKey(NDM->IBDb1);
        return true;
    } catch (const fb::Error& e) {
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
        kelpo::Messenger::instance().error(QStringLiteral("Database Error: ") + firstFailure +
                                           QStringLiteral("\r\rRetry with ") + params.database + QStringLiteral(": ") +
                                           e.message() + QStringLiteral("\r\r"));
        kelpo::openDocument(p + QStringLiteral("Help/Kelpo_INI.pdf"));
        endRequested = true;
        QCoreApplication::exit(1);
        return false;
    }
    kelpo::usernamekey::ensureKey(NDM->IBDb1);
    // Only a retry that worked may replace the settings: a passing outage
    // must not overwrite a working set-up.
    if (!inidatei)
        openSettings();
    inidatei->writeString(QStringLiteral("KELPO"), QStringLiteral("Host"), address);
    inidatei->writeString(QStringLiteral("KELPO"), QStringLiteral("dbPfad"), kelpo::fallbackDatabaseFolder(p));
    return true;
}
