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
    // Why the settings file itself cannot be read (a named pipe, a device,
    // a loop of links, too long); empty when it can or is missing.
    QString settingsRefused;
};

// The program folder with a trailing "/" (appended when missing).
QString programFolderWithSeparator(const QString& programFolder);

// Values of section KELPO by key; an absent key reads as the empty text.
using KelpoValueReader = std::function<QString(const QString& key)>;

// readKelpo empty (no settings file): the local default database below the
// program folder, and no kept values. A local database named by the settings
// is checked as the system resolves it (a loop of links, a named pipe, a
// device is refused); a server's path is the server's.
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
// database keeps, a Host with characters no host name has, a database
// folder that leads to no file), naming the setting and the file, or a
// settings file that cannot be read, naming it; empty when every value can be used.
QString refusedSettingMessage(const DatabaseSetup& setup, const QString& settingsFile);

// Name and settings of the retry against this computer's own server by its address.
QString fallbackDatabaseFolder(const QString& programFolder);            // for dbPfad
QString fallbackDatabaseName(const QString& address, const QString& programFolder);

} // namespace kelpo
