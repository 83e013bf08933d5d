/*
 * Checks how the settings become a database name, and the messages for settings that cannot work.
 * Settings come either from a map through a lookup function or from a real settings file in a
 * temporary folder; both ways end in the same DatabaseSetup, which the message functions then
 * take. Host, folder and file name are joined into one string, and the server address is later
 * read back out of that string. The last test needs a POSIX system, since it makes links and named
 * pipes.
 */
#include "core/DatabaseName.h"
#include "platform/IniFile.h"
#include "tests/support/QtPrinters.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QMap>
#include <QTemporaryDir>

#include <sys/stat.h>
#include <unistd.h>

using namespace kelpo;

namespace {

// Ends with a separator; the tests for a missing file and for the fallback name also pass it
// without one.
const QString kProgramFolder = QStringLiteral("/opt/kelpo/");

using Settings = QMap<QString, QString>;

// The lookup answers an absent key with an empty string, so a missing setting and an empty one
// look alike here. No file is involved.
DatabaseSetup setupFrom(const Settings& values, const QString& folder = kProgramFolder)
{
    return databaseSetupFromSettings(folder, [values](const QString& key) { return values.value(key); });
}

struct NameCase {
    const char* what;
    Settings settings;
    QString expectedName;
    bool expectedServer;
};

} // namespace

TEST(DatabaseNameTest, NameFromTheSettings)
{
    // The separator added before the file name follows the style of the folder, and none is added
    // where one is already there. In server mode the host goes in front unless the folder already
    // starts with it: srv and D:\db give srv:D:\db\kelpo.fdb. The default folder applies only to
    // local mode, so a server without a folder gets just \kelpo.fdb. Either Netz or Net being
    // exactly 1 turns server mode on.
    const NameCase cases[] = {
        {"no keys: local default", {}, "/opt/kelpo/database/kelpo.fdb", false},
        {"local, Windows folder", {{"dbPfad", "D:\\db"}}, "D:\\db\\kelpo.fdb", false},
        {"local, Windows folder with separator", {{"dbPfad", "D:\\db\\"}}, "D:\\db\\kelpo.fdb", false},
        {"local, Linux folder", {{"dbPfad", "/data/db"}}, "/data/db/kelpo.fdb", false},
        {"local, Linux folder with separator", {{"dbPfad", "/data/db/"}}, "/data/db/kelpo.fdb", false},
        {"dbPath when dbPfad is empty", {{"dbPfad", ""}, {"dbPath", "E:\\data"}}, "E:\\data\\kelpo.fdb", false},
        {"dbPath when dbPfad is missing", {{"dbPath", "/srv/data"}}, "/srv/data/kelpo.fdb", false},
        {"dbPfad before dbPath", {{"dbPfad", "/a"}, {"dbPath", "/b"}}, "/a/kelpo.fdb", false},
        {"both folders empty", {{"dbPfad", ""}, {"dbPath", ""}}, "/opt/kelpo/database/kelpo.fdb", false},
        {"server with host", {{"Netz", "1"}, {"Host", "srv"}, {"dbPfad", "D:\\db"}}, "srv:D:\\db\\kelpo.fdb", true},
        {"server, folder already names the host",
         {{"Netz", "1"}, {"Host", "srv"}, {"dbPfad", "srv:D:\\db\\"}}, "srv:D:\\db\\kelpo.fdb", true},
        {"server, host compared exactly",
         {{"Netz", "1"}, {"Host", "SRV"}, {"dbPfad", "srv:D:\\db"}}, "SRV:srv:D:\\db\\kelpo.fdb", true},
        {"server, empty host", {{"Netz", "1"}, {"Host", ""}, {"dbPfad", "D:\\db"}}, "D:\\db\\kelpo.fdb", true},
        {"server, Linux folder", {{"Netz", "1"}, {"Host", "10.0.0.5"}, {"dbPfad", "/data/db"}},
         "10.0.0.5:/data/db/kelpo.fdb", true},
        {"server, dbPath", {{"Net", "1"}, {"Host", "srv"}, {"dbPath", "E:\\data\\"}}, "srv:E:\\data\\kelpo.fdb", true},
        {"server, no folder", {{"Netz", "1"}, {"Host", "srv"}}, "srv:\\kelpo.fdb", true},
        {"Netz 0 and Net 1", {{"Netz", "0"}, {"Net", "1"}, {"Host", "srv"}, {"dbPfad", "/db"}}, "srv:/db/kelpo.fdb", true},
        {"Netz 1 whatever Net says", {{"Netz", "1"}, {"Net", "0"}, {"Host", "srv"}, {"dbPfad", "/db"}},
         "srv:/db/kelpo.fdb", true},
        {"neither is 1", {{"Netz", "0"}, {"Net", "0"}, {"Host", "srv"}, {"dbPfad", "/db"}}, "/db/kelpo.fdb", false},
        {"a blank before the 1 does not count", {{"Netz", " 1"}, {"Net", "1 "}, {"Host", "srv"}, {"dbPfad", "/db"}},
         "/db/kelpo.fdb", false},
    };
    for (const NameCase& c : cases) {
        const DatabaseSetup s = setupFrom(c.settings);
        EXPECT_EQ(s.databaseName, c.expectedName) << c.what;
        EXPECT_EQ(s.serverMode, c.expectedServer) << c.what;
        // Settings handed over by a lookup function count as found, even when there are no keys at
        // all.
        EXPECT_TRUE(s.settingsFound) << c.what;
    }
}

TEST(DatabaseNameTest, KeptValuesAreComparedExactly)
{
    struct Case {
        QString value;
        bool on;
    };
    // Only the exact text true switches an option on; other case, a blank or a 1 leaves it off.
    const Case cases[] = {{"true", true}, {"TRUE", false}, {"True", false}, {" true", false}, {"1", false}, {"", false}};
    for (const Case& c : cases) {
        const DatabaseSetup s = setupFrom({{"WelcomePage", c.value}, {"Analytic", c.value}});
        EXPECT_EQ(s.welcomePage, c.on) << c.value.toStdString();
        EXPECT_EQ(s.analytic, c.on) << c.value.toStdString();
    }
    // Text settings are kept as they stand, blanks included.
    const DatabaseSetup s = setupFrom({{"P-Version", " 2.1 "}, {"Kelpo_Url", "https://example.org/m/"}});
    EXPECT_EQ(s.pVersion, QString(" 2.1 "));
    EXPECT_EQ(s.kelpoUrl, QString("https://example.org/m/"));
}

TEST(DatabaseNameTest, MissingSettingsFileGivesTheLocalDefault)
{
    QTemporaryDir dir;
    // Nothing writes this file, so the reader finds no settings and every option stays at its
    // default.
    const IniFile ini(dir.filePath("kelpo.ini"));
    // The program folder gives the same name with and without its closing separator.
    for (const QString& folder : {QStringLiteral("/opt/kelpo/"), QStringLiteral("/opt/kelpo")}) {
        const DatabaseSetup s = databaseSetupFromSettings(folder, ini);
        EXPECT_EQ(s.databaseName, QString("/opt/kelpo/database/kelpo.fdb"));
        EXPECT_FALSE(s.settingsFound);
        EXPECT_FALSE(s.serverMode);
        EXPECT_FALSE(s.welcomePage);
        EXPECT_TRUE(s.pVersion.isEmpty());
    }
}

// The retry after a failed connection goes to this computer's own server; the
// settings it writes make the next set-up build the same name in server mode
// and the local file otherwise.
TEST(DatabaseNameTest, FallbackNameAndTheSettingsItLeaves)
{
    EXPECT_EQ(fallbackDatabaseName("192.168.1.7", "/opt/kelpo"), QString("192.168.1.7:/opt/kelpo/database/kelpo.fdb"));
    // An empty host still leaves the colon in front of the path.
    EXPECT_EQ(fallbackDatabaseName("", "/opt/kelpo/"), QString(":/opt/kelpo/database/kelpo.fdb"));

    QTemporaryDir dir;
    const QString folder = dir.path() + "/";
    // This needs a folder that can be written to, so the temporary one stands in for the program
    // folder.
    IniFile ini(folder + "kelpo.ini");
    ASSERT_TRUE(ini.writeString("KELPO", "Netz", "1"));
    ASSERT_TRUE(ini.writeString("KELPO", "Host", "192.168.1.7"));
    ASSERT_TRUE(ini.writeString("KELPO", "dbPfad", fallbackDatabaseFolder(folder)));
    // The folder written above is the one the fallback name uses, so the ordinary set-up puts host
    // and folder together to the very same string.
    EXPECT_EQ(databaseSetupFromSettings(folder, ini).databaseName, fallbackDatabaseName("192.168.1.7", folder));

    ASSERT_TRUE(ini.writeString("KELPO", "Netz", "0"));
    // Host is still in the file, but with Netz at 0 it is ignored and the same folder gives a
    // plain local path.
    EXPECT_EQ(databaseSetupFromSettings(folder, ini).databaseName, folder + "database/kelpo.fdb");
}

TEST(DatabaseNameTest, ReadsSectionKelpoOfTheSettingsFile)
{
    QTemporaryDir dir;
    const QString folder = dir.path() + "/";
    QFile f(folder + "kelpo.ini");
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    // Section and key names are written in a different case than the program uses, and must be
    // found all the same. Host db1 and folder /var/kelpo then join to db1:/var/kelpo/kelpo.fdb.
    f.write("[Other]\nNetz=1\n[kelpo]\nwelcomepage=true\nNET=1\nhost=db1\nDBPFAD=/var/kelpo\nP-Version=3.0\n");
    f.close();
    const DatabaseSetup s = databaseSetupFromSettings(folder, IniFile(folder + "kelpo.ini"));
    EXPECT_TRUE(s.settingsFound);
    EXPECT_TRUE(s.serverMode);
    EXPECT_TRUE(s.welcomePage);
    EXPECT_EQ(s.databaseName, QString("db1:/var/kelpo/kelpo.fdb"));
    EXPECT_EQ(s.pVersion, QString("3.0"));
}

TEST(DatabaseNameTest, ServerPartOfTheName)
{
    struct Case {
        QString name, host, port;
    };
    // The text before the first colon is the host, except that a single letter is a drive. A
    // number after a slash in that part is the port, otherwise 3050 is taken. A local name leaves
    // host and port both empty.
    const Case cases[] = {
        {"srv:D:\\db\\kelpo.fdb", "srv", "3050"},
        {"10.0.0.5/3051:/data/db/kelpo.fdb", "10.0.0.5", "3051"},
        {"127.0.0.1:/tmp/kelpo.fdb", "127.0.0.1", "3050"},
        {"/data/db/kelpo.fdb", "", ""},
        {"D:\\db\\kelpo.fdb", "", ""},
        {"\\kelpo.fdb", "", ""},
    };
    for (const Case& c : cases) {
        const ServerAddress a = serverAddressOf(c.name);
        EXPECT_EQ(a.host, c.host) << c.name.toStdString();
        EXPECT_EQ(a.port, c.port) << c.name.toStdString();
    }
    // Server mode that names no server: the message names the setting.
    const DatabaseSetup none = setupFrom({{"Netz", "1"}});
    EXPECT_TRUE(missingHostMessage(none, "/opt/kelpo/kelpo.ini").contains("the setting Host is empty"));
    // Host is empty here too, but the folder brings srv: with it, so a server is named and there
    // is nothing to report.
    EXPECT_TRUE(missingHostMessage(setupFrom({{"Netz", "1"}, {"dbPfad", "srv:/db"}}), "kelpo.ini").isEmpty());
    EXPECT_TRUE(missingHostMessage(setupFrom({{"dbPfad", "/db"}}), "kelpo.ini").isEmpty());
}

// A local database that the settings name is looked at as the system
// resolves it before the engine sees the name: the client library expands
// a loop of links without end, and a pipe or a device is no database. The
// message names the setting, the file and the cause; a server's path is the
// server's, and a database still to be made is no fault.
TEST(DatabaseNameTest, ALocalDatabaseThatIsNoFileIsRefusedNamingTheSetting)
{
    QTemporaryDir dir;
    const QString home = dir.path() + "/";
    const QString ini = home + "kelpo.ini";
    QDir().mkpath(home + "pipe");
    QDir().mkpath(home + "empty");
    // The link points to itself, so following it never arrives at a file.
    ASSERT_EQ(::symlink((home + "loop").toLocal8Bit().constData(), (home + "loop").toLocal8Bit().constData()), 0);
    ASSERT_EQ(::mkfifo((home + "pipe/kelpo.fdb").toLocal8Bit().constData(), 0600), 0);
    QDir().mkpath(home + "device");
    // The name itself is only a link; the expected cause shows that its target is what gets
    // judged.
    ASSERT_EQ(::symlink("/dev/zero", (home + "device/kelpo.fdb").toLocal8Bit().constData()), 0);
    // This pipe stands where a folder is expected, so the fault lies in a parent of the database
    // path, not in its last part.
    ASSERT_EQ(::mkfifo((home + "fifo").toLocal8Bit().constData(), 0600), 0);
    struct Case {
        const char* settings;
        const char* key;     // the setting named, empty for none
        QString database;
        QString cause;
    };
    // The %1 in each settings text becomes the temporary folder, which ends with a slash. The
    // empty folder has no database yet and the last row belongs to a server, so neither may give a
    // message, although the server row uses the same looping path as the first.
    const Case cases[] = {
        {"dbPfad=%1loop", "dbPfad", home + "loop/kelpo.fdb", "passes through a loop of symbolic links"},
        {"dbPath=%1pipe", "dbPath", home + "pipe/kelpo.fdb", "is a named pipe (FIFO), not a file"},
        {"dbPfad=%1device/", "dbPfad", home + "device/kelpo.fdb", "is a device, not a file"},
        {"dbPfad=%1fifo", "dbPfad", home + "fifo/kelpo.fdb",
         "lies below " + home + "fifo, which is a named pipe (FIFO), not a folder"},
        {"dbPfad=%1empty", "", home + "empty/kelpo.fdb", ""},
        {"Netz=1\nHost=srv\ndbPfad=%1loop", "", "srv:" + home + "loop/kelpo.fdb", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.settings);
        QFile f(ini);
        // Truncating keeps settings of the row before, such as dbPath, out of this one.
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write("[KELPO]\n" + QString::fromLatin1(c.settings).arg(home).toUtf8() + "\n");
        f.close();
        const DatabaseSetup s = databaseSetupFromSettings(home, IniFile(ini));
        EXPECT_EQ(s.databaseName, c.database);
        const QString message = refusedSettingMessage(s, ini);
        // Without a key the message has to be empty, and the checks on its wording are skipped.
        if (!*c.key) {
            EXPECT_TRUE(message.isEmpty()) << message.toStdString();
            continue;
        }
        // Filling the three places in one call keeps a percent sign inside a path from being taken
        // as a place for the next value.
        EXPECT_TRUE(message.startsWith(QString("The setting %1 in the settings file %2 names the database %3")
                                           .arg(QLatin1String(c.key), ini, c.database)))
            << message.toStdString();
        EXPECT_TRUE(message.contains(c.cause)) << message.toStdString();
    }

    // The settings file itself: read only when it is a file.
    QFile::remove(ini);
    // The regular file had to go first, because mkfifo fails on a name that exists. Opening a pipe
    // for reading waits for a writer, so the set-up below would hang if it tried to read this one.
    ASSERT_EQ(::mkfifo(ini.toLocal8Bit().constData(), 0600), 0);
    const DatabaseSetup s = databaseSetupFromSettings(home, IniFile(ini));
    // Something stands at the path, so the settings count as found, and the message is about the
    // settings file rather than about a database.
    EXPECT_TRUE(s.settingsFound);
    const QString message = refusedSettingMessage(s, ini);
    EXPECT_TRUE(message.startsWith(QString("The settings file %1 is a named pipe (FIFO), not a file.").arg(ini)))
        << message.toStdString();
}
