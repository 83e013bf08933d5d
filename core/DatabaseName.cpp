/*
 * Turns the KELPO settings, or their absence, into one Firebird database name plus the kept
 * values. The IniFile overload settles whether the file can be read and wraps it in a reader; the
 * reader overload then does all the deciding. An unusable value does not stop the work: the first
 * one is noted in refusedKey and refusedWhy and a name is still built, so a caller has to ask
 * refusedSettingMessage and missingHostMessage before it opens that name. serverAddressOf goes the
 * other way and takes host and port out of a finished name.
 */
#include "core/DatabaseName.h"

#include "platform/IniFile.h"
#include "platform/NamedFile.h"

#include <QRegularExpression>

namespace kelpo {

namespace {

// Appended as it is, so every folder put before it must already end in a separator.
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
    // One backslash is enough to rule out the Unix style: "D:/data\db" gets "\", and so does a
    // bare "db", which has neither sign.
    const bool unixStyle = folder.contains(QLatin1Char('/')) && !folder.contains(QLatin1Char('\\'));
    return folder + (unixStyle ? QLatin1Char('/') : QLatin1Char('\\'));
}

// Characters the version column of the database information table holds.
constexpr int kMaxVersionLength = 255;

// A host name or IPv4 address, an IPv6 address in brackets, each with an
// optional "/port" (a number or a service name).
bool isHostSetting(const QString& host)
{
    // Static, so the pattern is compiled once. "db-srv/3051" matches; "srv:3051" does not, because
    // a colon is accepted only inside the brackets.
    static const QRegularExpression form(QStringLiteral(
        "^(?:[A-Za-z0-9](?:[A-Za-z0-9._-]{0,252})|\\[[0-9A-Fa-f:.]{2,45}\\])(?:/[A-Za-z0-9_-]{1,32})?$"));
    return form.match(host).hasMatch();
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
    // Must come before the first read: calling an empty std::function throws
    // std::bad_function_call.
    if (!readKelpo) {
        s.databaseName = localDefault(programFolder);
        return s;
    }
    s.settingsFound = true;
    // Values are compared exactly: "TRUE" or " 1" do not count.
    s.welcomePage = readKelpo(QStringLiteral("WelcomePage")) == QLatin1String("true");
    s.analytic = readKelpo(QStringLiteral("Analytic")) == QLatin1String("true");
    s.pVersion = readKelpo(QStringLiteral("P-Version"));
    // 255 characters pass, 256 are refused. The later checks run only while refusedKey is empty,
    // so this reason stands.
    if (s.pVersion.size() > kMaxVersionLength) {
        s.refusedKey = QStringLiteral("P-Version");
        s.refusedWhy = QStringLiteral("is %1 characters long; the database keeps at most %2")
                           .arg(s.pVersion.size())
                           .arg(kMaxVersionLength);
    }
    s.kelpoUrl = readKelpo(QStringLiteral("Kelpo_Url"));
    s.substanceUrl = readKelpo(QStringLiteral("Substance_Url"));

    // folderKey follows the key that was read last, so that a refusal names the setting the folder
    // came from. dbPfad wins when both are filled.
    QString folderKey = QStringLiteral("dbPfad");
    QString folder = readKelpo(folderKey);
    if (folder.isEmpty()) {
        folderKey = QStringLiteral("dbPath");
        folder = readKelpo(folderKey);
    }

    s.serverMode = readKelpo(QStringLiteral("Netz")) == QLatin1String("1")
                   || readKelpo(QStringLiteral("Net")) == QLatin1String("1");

    if (!s.serverMode) {
        s.databaseName = folder.isEmpty() ? localDefault(programFolder)
                                          : withFolderSeparator(folder) + kDatabaseFile;
        // Before the engine sees it: the client library expands a loop of links without end.
        if (!folder.isEmpty() && s.refusedKey.isEmpty()) {
            // An empty reason means the name can be used. Only a folder from the settings is
            // checked, not the default below the program folder.
            if (const QString why = kelpo::notAFileReason(s.databaseName); !why.isEmpty()) {
                s.refusedKey = folderKey;
                s.refusedWhy = QStringLiteral("names the database %1, which %2").arg(s.databaseName, why);
            }
        }
        return s;
    }

    // An empty Host is not refused here, because the folder may name the server itself;
    // missingHostMessage catches the case where neither does.
    const QString host = readKelpo(QStringLiteral("Host"));
    if (!host.isEmpty() && !isHostSetting(host) && s.refusedKey.isEmpty()) {
        s.refusedKey = QStringLiteral("Host");
        s.refusedWhy = QStringLiteral("holds characters no host name has; write the server's name or address, "
                                      "and /port when the server does not listen on port 3050");
    }
    // Host "srv" with "D:\db" gives "srv:D:\db\kelpo.fdb". With an empty Host the startsWith test
    // below is true for every folder, so no lone ":" is put in front.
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
    // "srv/3051:D:\db\kelpo.fdb" is cut at its first colon into "srv/3051", then at the slash into
    // host "srv" and port "3051". A backslash before that colon means the colon belongs to a path,
    // so the host stays empty.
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
    // Looks at the finished name, not at Host: an empty Host with the folder "srv:D:\db" passes,
    // with "D:\db" it gives the message.
    if (!setup.serverMode || serverAddressOf(setup.databaseName).isServer())
        return QString();
    return QStringLiteral("The settings file %1 asks for a database server (Netz=1 or Net=1), but names none: "
                          "the setting Host is empty. Set Host to the name or address of the database server "
                          "(host/port when the server does not listen on port 3050), and dbPfad to the "
                          "database folder on that server.")
        .arg(settingsFile);
}

QString refusedSettingMessage(const DatabaseSetup& setup, const QString& settingsFile)
{
    if (!setup.settingsRefused.isEmpty())
        return QStringLiteral("The settings file %1 %2. Nothing was opened; put a settings file in its place and "
                              "start the program again.")
            .arg(settingsFile, setup.settingsRefused);
    if (setup.refusedKey.isEmpty())
        return QString();
    // refusedWhy continues the sentence, so each reason has to begin with a verb, as in "is 300
    // characters long". The three texts are filled in by one arg call, so a "%1" inside a value
    // stays as it is.
    return QStringLiteral("The setting %1 in the settings file %2 %3. Nothing was opened; correct the setting "
                          "and start the program again.")
        .arg(setup.refusedKey, settingsFile, setup.refusedWhy);
}

DatabaseSetup databaseSetupFromSettings(const QString& programFolder, const IniFile& settings)
{
    if (const QString refused = settings.refusal(); !refused.isEmpty()) {
        // No value is read from a refused file: the set-up is the local default, marked as found
        // so that it differs from a missing file.
        DatabaseSetup s = databaseSetupFromSettings(programFolder, KelpoValueReader());
        s.settingsFound = true;
        s.settingsRefused = refused;
        return s;
    }
    if (!settings.exists())
        return databaseSetupFromSettings(programFolder, KelpoValueReader());
    // The lambda holds settings by reference, which is enough because the reader is used only
    // during this call and is not stored.
    return databaseSetupFromSettings(programFolder, [&settings](const QString& key) {
        return settings.readString(QStringLiteral("KELPO"), key);
    });
}

} // namespace kelpo
