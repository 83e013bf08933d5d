#include "core/DatabaseName.h"

#include "platform/IniFile.h"

namespace kelpo {

namespace {

const QString kDatabaseFile = QStringLiteral("kelpo.fdb");

bool endsInSeparator(const QString& folder)
{
    return folder.endsWith(QLatin1Char('/')) || folder.endsWith(QLatin1Char('\\'));
}

// Folders in the settings are taken as written, so they may be Windows
// folders ("D:\db", "srv:D:\db") for a Windows server or Linux folders
// ("/data/db"). A folder that uses only "/" gets "/"; every other one,
// the empty folder included, gets "\".
QString withFolderSeparator(const QString& folder)
{
    if (endsInSeparator(folder))
        return folder;
    const bool unixStyle = folder.contains(QLatin1Char('/')) && !folder.contains(QLatin1Char('\\'));
    return folder + (unixStyle ? QLatin1Char('/') : QLatin1Char('\\'));
}

QString localDefault(const QString& programFolder)
{
    return fallbackDatabaseFolder(programFolder) + kDatabaseFile;
}

} // namespace

QString programFolderWithSeparator(const QString& programFolder)
{
    return programFolder.endsWith(QLatin1Char('/')) ? programFolder : programFolder + QLatin1Char('/');
}

QString fallbackDatabaseFolder(const QString& programFolder)
{
    return programFolderWithSeparator(programFolder) + QStringLiteral("database/");
}

QString fallbackDatabaseName(const QString& address, const QString& programFolder)
{
    return address + QLatin1Char(':') + fallbackDatabaseFolder(programFolder) + kDatabaseFile;
}

DatabaseSetup databaseSetupFromSettings(const QString& programFolder,
                                        const KelpoValueReader& readKelpo)
{
    DatabaseSetup s;
    if (!readKelpo) {
        s.databaseName = localDefault(programFolder);
        return s;
    }
    s.settingsFound = true;
    // Values are compared exactly: "TRUE" or " 1" do not count.
    s.welcomePage = readKelpo(QStringLiteral("WelcomePage")) == QLatin1String("true");
    s.analytic = readKelpo(QStringLiteral("Analytic")) == QLatin1String("true");
    s.pVersion = readKelpo(QStringLiteral("P-Version"));
    s.kelpoUrl = readKelpo(QStringLiteral("Kelpo_Url"));
    s.substanceUrl = readKelpo(QStringLiteral("Substance_Url"));

    QString folder = readKelpo(QStringLiteral("dbPfad"));
    if (folder.isEmpty())
        folder = readKelpo(QStringLiteral("dbPath"));

    s.serverMode = readKelpo(QStringLiteral("Netz")) == QLatin1String("1")
                   || readKelpo(QStringLiteral("Net")) == QLatin1String("1");

    if (!s.serverMode) {
        s.databaseName = folder.isEmpty() ? localDefault(programFolder)
                                          : withFolderSeparator(folder) + kDatabaseFile;
        return s;
    }

    const QString host = readKelpo(QStringLiteral("Host"));
    folder = withFolderSeparator(folder);
    // A folder that already starts with the host (srv:D:\db\) gets no second prefix.
    if (folder.startsWith(host, Qt::CaseSensitive))
        s.databaseName = folder + kDatabaseFile;
    else
        s.databaseName = host + QLatin1Char(':') + folder + kDatabaseFile;
    return s;
}

QString ServerAddress::text() const
{
    return QStringLiteral("%1, port %2").arg(host, port);
}

ServerAddress serverAddressOf(const QString& databaseName)
{
    ServerAddress a;
    const qsizetype colon = databaseName.indexOf(QLatin1Char(':'));
    // One letter before the colon is a drive, not a host.
    if (colon <= 1)
        return a;
    const QString server = databaseName.left(colon);
    if (server.contains(QLatin1Char('\\')))
        return a;
    const qsizetype slash = server.indexOf(QLatin1Char('/'));
    a.host = slash < 0 ? server : server.left(slash);
    a.port = slash < 0 ? QStringLiteral("3050") : server.mid(slash + 1);
    return a;
}

QString missingHostMessage(const DatabaseSetup& setup, const QString& settingsFile)
{
    if (!setup.serverMode || serverAddressOf(setup.databaseName).isServer())
        return QString();
    return QStringLiteral("The settings file %1 asks for a database server (Netz=1 or Net=1), but names none: "
                          "the setting Host is empty. Set Host to the name or address of the database server "
                          "(host/port when the server does not listen on port 3050), and dbPfad to the "
                          "database folder on that server.")
        .arg(settingsFile);
}

DatabaseSetup databaseSetupFromSettings(const QString& programFolder, const IniFile& settings)
{
    if (!settings.exists())
        return databaseSetupFromSettings(programFolder, KelpoValueReader());
    return databaseSetupFromSettings(programFolder, [&settings](const QString& key) {
        return settings.readString(QStringLiteral("KELPO"), key);
    });
}

} // namespace kelpo
