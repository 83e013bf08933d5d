#pragma once
// The rules by which the database set-up turns the settings file and the
// program folder into the Firebird database name, and the other values the
// set-up keeps. Pure: no connection, no widgets.
#include <QString>
#include <functional>

namespace kelpo {

class IniFile;

struct DatabaseSetup {
    QString databaseName;
    bool settingsFound = false;   // kelpo.ini existed; the kept values below come from it
    bool serverMode = false;      // the entry window's caption becomes "Net version"
    bool welcomePage = false;
    bool analytic = false;
    QString pVersion;
    QString kelpoUrl;
    QString substanceUrl;         // the outside substance search page
    // A value that cannot be used: the key and why (empty when none).
    QString refusedKey;
    QString refusedWhy;
};

// The program folder with a trailing "/" (appended when missing).
QString programFolderWithSeparator(const QString& programFolder);

// Values of section KELPO by key; an absent key reads as the empty text.
using KelpoValueReader = std::function<QString(const QString& key)>;

// readKelpo empty (no settings file): the local default database below the
// program folder, and no kept values.
DatabaseSetup databaseSetupFromSettings(const QString& programFolder,
                                        const KelpoValueReader& readKelpo);
// The same from kelpo.ini of the program folder (no settings file when it is missing).
DatabaseSetup databaseSetupFromSettings(const QString& programFolder, const IniFile& settings);

// The server part of a database name: "host:path" or "host/port:path" name
// a server (the port defaults to 3050); a path alone, or one that starts
// with a drive letter ("D:\db"), names a file on this computer (empty host).
struct ServerAddress {
    QString host;
    QString port;
    bool isServer() const { return !host.isEmpty(); }
    QString text() const;   // "host, port 3050"
};
ServerAddress serverAddressOf(const QString& databaseName);

// Server mode without a server: neither Host nor the database folder names
// one. The message for the settings; empty when a server is named.
QString missingHostMessage(const DatabaseSetup& setup, const QString& settingsFile);

// A setting whose value cannot be used (a P-Version longer than the
// database keeps, a Host with characters no host name has), naming the
// setting and the file; empty when every value can be used.
QString refusedSettingMessage(const DatabaseSetup& setup, const QString& settingsFile);

// Name and settings of the retry against this computer's own server by its address.
QString fallbackDatabaseFolder(const QString& programFolder);            // for dbPfad
QString fallbackDatabaseName(const QString& address, const QString& programFolder);

} // namespace kelpo
