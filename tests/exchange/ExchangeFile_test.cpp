// The exchange file on disk: which files are refused, that the copy back
// writes only the name in its folder, the permissions of new files, and
// what stopped copies back left.
#include "exchange/ClientDataModule.h"
#include "exchange/ExchangeFile.h"
#include "tests/exchange/ExchangeSites.h"
#include "tests/support/ServerDatabase.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <functional>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

using exchange::ExchangeFile;
using exchange::FileOutcome;
using exchange::Refusal;

void write(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

QByteArray read(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<none>");
}

mode_t modeOf(const QString& path)
{
    struct stat st {};
    ::lstat(QFile::encodeName(path).constData(), &st);
    return st.st_mode & 07777;
}

void hardLink(const QString& from, const QString& to)
{
    ASSERT_EQ(::link(QFile::encodeName(from).constData(), QFile::encodeName(to).constData()), 0);
}

// A program folder's files: the main database, the working copy, the
// template, and the exchange file's folder.
struct Files {
    Files()
    {
        QDir().mkpath(dir.path() + QStringLiteral("/x"));
        write(files.mainDatabase, "main");
        write(files.workingCopy, "working copy");
        write(files.templateFile, "template");
    }
    QString in(const char* name) const { return dir.path() + QStringLiteral("/x/") + QLatin1String(name); }
    QTemporaryDir dir;
    exchange::ProgramFiles files{dir.path() + QStringLiteral("/kelpo.fdb"), dir.path() + QStringLiteral("/work.fdb"),
                                 dir.path() + QStringLiteral("/template.fdb")};
};

TEST(ExchangeFile, RefusesLinksAndTheProgramsOwnFiles)
{
    struct Case {
        const char* name;
        std::function<void(Files&, const QString& target)> make;
        Refusal refusal;
    };
    const Case cases[] = {
        {"a regular file", [](Files&, const QString& t) { write(t, "exchange"); }, Refusal::None},
        {"a symbolic link to another file", [](Files& f, const QString& t) { QFile::link(f.in("other.txt"), t); },
         Refusal::SymbolicLink},
        {"a symbolic link to the main database",
         [](Files& f, const QString& t) { QFile::link(f.files.mainDatabase, t); }, Refusal::SymbolicLink},
        {"a dangling symbolic link", [](Files& f, const QString& t) { QFile::link(f.in("gone.fdb"), t); },
         Refusal::SymbolicLink},
        {"a hard link of the main database", [](Files& f, const QString& t) { hardLink(f.files.mainDatabase, t); },
         Refusal::MainDatabase},
        {"a hard link of the working copy", [](Files& f, const QString& t) { hardLink(f.files.workingCopy, t); },
         Refusal::WorkingCopy},
        {"a hard link of the template", [](Files& f, const QString& t) { hardLink(f.files.templateFile, t); },
         Refusal::Template},
        {"a folder", [](Files&, const QString& t) { QDir().mkpath(t); }, Refusal::NotRegularFile},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Files f;
        const QString target = f.in("KELPODBEXCHANGE.FDB");
        write(f.in("other.txt"), "my notes");
        c.make(f, target);
        ExchangeFile file(f.files);
        ASSERT_TRUE(file.open(target).ok());
        EXPECT_EQ(file.check().refusal, c.refusal);
        const FileOutcome copied = file.copyToWorkingCopy();
        EXPECT_EQ(copied.refusal, c.refusal);
        write(f.files.workingCopy, "new");
        const FileOutcome replaced = file.replaceFromWorkingCopy();
        EXPECT_EQ(replaced.refusal, c.refusal);
        if (c.refusal != Refusal::None) {
            EXPECT_EQ(replaced.file, target);
        }
        // Whatever the name was, no other file was written.
        EXPECT_EQ(read(f.files.mainDatabase), QByteArray("main"));
        EXPECT_EQ(read(f.files.templateFile), QByteArray("template"));
        EXPECT_EQ(read(f.in("other.txt")), QByteArray("my notes"));
        if (c.refusal == Refusal::None) {
            EXPECT_EQ(read(target), QByteArray("new"));
        }
    }
}

TEST(ExchangeFile, TheTemplateIsReadOnlyAsItself)
{
    struct Case {
        const char* name;
        std::function<void(Files&)> make;
        Refusal refusal;
    };
    const Case cases[] = {
        {"the template itself", [](Files&) {}, Refusal::None},
        {"a symbolic link to the main database",
         [](Files& f) {
             QFile::remove(f.files.templateFile);
             QFile::link(f.files.mainDatabase, f.files.templateFile);
         },
         Refusal::SymbolicLink},
        {"a hard link of the main database",
         [](Files& f) {
             QFile::remove(f.files.templateFile);
             hardLink(f.files.mainDatabase, f.files.templateFile);
         },
         Refusal::MainDatabase},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Files f;
        c.make(f);
        // Refused also while an exchange file exists: the template is read for its code.
        for (bool exchangeFileThere : {false, true}) {
            if (exchangeFileThere)
                write(f.in("e.fdb"), "exchange");
            ExchangeFile file(f.files);
            ASSERT_TRUE(file.open(f.in("e.fdb")).ok());
            const FileOutcome o = file.copyToWorkingCopy();
            EXPECT_EQ(o.refusal, c.refusal);
            if (c.refusal != Refusal::None) {
                EXPECT_EQ(o.file, f.files.templateFile);
                EXPECT_FALSE(QFile::exists(f.files.workingCopy)) << "no copy of the main database";
            } else {
                EXPECT_EQ(read(f.files.workingCopy), exchangeFileThere ? QByteArray("exchange") : QByteArray("template"));
            }
        }
    }
}

TEST(ExchangeFile, NewFilesAreTheOwnersOnlyAndAnOldFileKeepsItsPermissions)
{
    const mode_t oldMask = ::umask(022);
    Files f;
    const QString target = f.in("e.fdb");
    ExchangeFile file(f.files);
    ASSERT_TRUE(file.open(target).ok());
    ASSERT_TRUE(file.copyToWorkingCopy().ok());
    EXPECT_EQ(modeOf(f.files.workingCopy), mode_t(0600));
    EXPECT_EQ(read(f.files.workingCopy), QByteArray("template"));
    ASSERT_TRUE(file.replaceFromWorkingCopy().ok());
    EXPECT_EQ(modeOf(target), mode_t(0600));
    EXPECT_EQ(read(target), QByteArray("template"));

    ASSERT_EQ(::chmod(QFile::encodeName(target).constData(), 0640), 0);
    write(f.files.workingCopy, "second");
    ASSERT_TRUE(file.replaceFromWorkingCopy().ok());
    EXPECT_EQ(modeOf(target), mode_t(0640));
    EXPECT_EQ(read(target), QByteArray("second"));
    EXPECT_EQ(QDir(f.in("")).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
              QStringList{QStringLiteral("e.fdb")});
    ::umask(oldMask);

    // A folder that is not there: the system's words.
    ExchangeFile gone(f.files);
    EXPECT_EQ(gone.open(f.in("gone/x.fdb")).error, QString::fromLocal8Bit(std::strerror(ENOENT)));
}

TEST(ExchangeFile, TheFolderIsHeldWhileItsPathIsSwapped)
{
    // The exchange folder turned into a link to the main database's folder,
    // where a file of the exchange file's name is the main database.
    Files f;
    const QString folder = f.dir.path() + QStringLiteral("/ex");
    QDir().mkpath(folder);
    ExchangeFile file(f.files);
    ASSERT_TRUE(file.open(folder + QStringLiteral("/kelpo.fdb")).ok());
    ASSERT_TRUE(file.copyToWorkingCopy().ok());
    ASSERT_TRUE(QDir(folder).removeRecursively());
    ASSERT_TRUE(QFile::link(f.dir.path(), folder));
    write(f.files.workingCopy, "new");
    // The held folder is gone from the tree: the name is written there, never into the main database.
    FileOutcome o = file.replaceFromWorkingCopy();
    EXPECT_EQ(read(f.files.mainDatabase), QByteArray("main"));
    EXPECT_NE(o.error, QString());
}

QStringList entries(const QString& folder, const QString& pattern = QStringLiteral("*"))
{
    QStringList e = QDir(folder).entryList({pattern}, QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot | QDir::System);
    e.sort();
    return e;
}

TEST(ExchangeFile, AnOpeningRemovesOnlyWhatAStoppedCopyBackIntoThatFolderLeft)
{
    using Step = ExchangeFile::CopyBackStep;
    struct Killed {};
    Files f;
    QDir().mkpath(f.dir.path() + QStringLiteral("/y"));
    const QString other = f.dir.path() + QStringLiteral("/y/KELPODBEXCHANGE.FDB");
    write(f.in("KELPODBEXCHANGE.FDB"), "old");
    ExchangeFile file(f.files);
    ASSERT_TRUE(file.open(f.in("KELPODBEXCHANGE.FDB")).ok());
    ASSERT_TRUE(file.copyToWorkingCopy().ok());
    write(f.files.workingCopy, "new");

    // While a copy back runs, an opening of its folder (another window) leaves its file.
    ExchangeFile::afterStep = [&](Step s) {
        if (s != Step::FileRecorded)
            return;
        ExchangeFile meanwhile(f.files);
        EXPECT_TRUE(meanwhile.open(f.in("KELPODBEXCHANGE.FDB")).ok());
        EXPECT_EQ(entries(f.in(""), QStringLiteral(".KELPODBEXCHANGE.FDB.copying-*")).size(), 1);
        EXPECT_EQ(entries(f.dir.path(), QStringLiteral("KelpoCopyBack.*")).size(), 1);
    };
    EXPECT_TRUE(file.replaceFromWorkingCopy().ok());
    EXPECT_EQ(read(f.in("KELPODBEXCHANGE.FDB")), QByteArray("new"));
    EXPECT_EQ(entries(f.in("")), QStringList{QStringLiteral("KELPODBEXCHANGE.FDB")});
    EXPECT_EQ(entries(f.dir.path(), QStringLiteral("KelpoCopyBack.*")), QStringList());

    // Stopped: the opening of another folder leaves the record and the file,
    // the opening of its folder removes both.
    write(f.files.workingCopy, "newer");
    ExchangeFile::afterStep = [](Step s) {
        if (s == Step::Synced)
            throw Killed();
    };
    EXPECT_THROW(file.replaceFromWorkingCopy(), Killed);
    ExchangeFile::afterStep = nullptr;
    EXPECT_EQ(read(f.in("KELPODBEXCHANGE.FDB")), QByteArray("new"));
    ExchangeFile elsewhere(f.files);
    ASSERT_TRUE(elsewhere.open(other).ok());
    EXPECT_EQ(entries(f.in("")).size(), 2);
    EXPECT_EQ(entries(f.dir.path(), QStringLiteral("KelpoCopyBack.*")).size(), 1);
    ExchangeFile again(f.files);
    ASSERT_TRUE(again.open(f.in("KELPODBEXCHANGE.FDB")).ok());
    EXPECT_EQ(entries(f.in("")), QStringList{QStringLiteral("KELPODBEXCHANGE.FDB")});
    EXPECT_EQ(entries(f.dir.path(), QStringLiteral("KelpoCopyBack.*")), QStringList());
    EXPECT_EQ(read(f.files.mainDatabase), QByteArray("main"));
}

// Records in the working copy's folder that no copy back of this program
// left as they stand: the file a record names stays unless it is the one
// that copy back made, and a file that is no record stays as well.
TEST(ExchangeFile, AnOpeningKeepsWhatAForgedRecordNamesAndWhatIsNoRecord)
{
    Files f;
    const QString backup = f.in("kelpo-backup.fdb");
    write(backup, "backup");
    struct stat folder {}, named {};
    ASSERT_EQ(::stat(QFile::encodeName(f.in("")).constData(), &folder), 0);
    ASSERT_EQ(::stat(QFile::encodeName(backup).constData(), &named), 0);
    const auto n = [](quint64 v) { return QByteArray::number(v); };
    const auto copyLine = [&](dev_t device) {
        return "copy " + n(device) + ' ' + n(folder.st_ino) + ' ' +
               QFile::encodeName(QFileInfo(f.in("")).canonicalFilePath()).toHex() + ' ' +
               QByteArray("kelpo-backup.fdb").toHex() + '\n';
    };
    struct Case {
        const char* name;
        QByteArray text;
        mode_t mode;
    };
    const Case cases[] = {
        {"its inode recorded, on another device",
         copyLine(folder.st_dev) + "file " + n(named.st_dev + 1) + ' ' + n(named.st_ino) + '\n', 0600},
        {"the folder's device another, no inode yet", copyLine(folder.st_dev + 1), 0600},
        {"the folder's device another, in the copy back's first mode", copyLine(folder.st_dev + 1), 0200},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ::chmod(QFile::encodeName(backup).constData(), c.mode);
        write(f.dir.path() + QStringLiteral("/KelpoCopyBack.f0rGed"), c.text);
        ExchangeFile file(f.files);
        ASSERT_TRUE(file.open(f.in("KELPODBEXCHANGE.FDB")).ok());
        ::chmod(QFile::encodeName(backup).constData(), 0600);
        EXPECT_EQ(read(backup), QByteArray("backup"));
    }
    // A file of the record's name that holds no record.
    const QString notes = f.dir.path() + QStringLiteral("/KelpoCopyBack.notes");
    write(notes, "file 1 2\nmy notes\n");
    ExchangeFile file(f.files);
    ASSERT_TRUE(file.open(f.in("KELPODBEXCHANGE.FDB")).ok());
    EXPECT_EQ(read(notes), QByteArray("file 1 2\nmy notes\n"));
}

// Records that state a file's real device and inode: a name holding a byte
// the record's writer never writes, or any name other than one a copy back
// gives its new file, removes nothing; the exchange file and the template
// least of all.
TEST(ExchangeFile, ARecordRemovesOnlyAFileOfTheNameACopyBackGivesItsCopies)
{
    Files f;
    exchange::ProgramFiles files = f.files;
    files.templateFile = f.in("KelpoDBxchange.fdb");
    const QString exchangeFile = f.in("KELPODBEXCHANGE.FDB");
    const QString user = f.in("kelpo-backup.fdb");
    const QString copyForm = f.in(".kelpo-backup.fdb.copying-a1B2c3");
    for (const QString& p : {exchangeFile, files.templateFile, user, copyForm})
        write(p, QFileInfo(p).fileName().toUtf8());
    struct stat folder {};
    ASSERT_EQ(::stat(QFile::encodeName(f.in("")).constData(), &folder), 0);
    const auto n = [](quint64 v) { return QByteArray::number(v); };
    // The record a copy back writes, naming `name` and stating the device and inode of `file`.
    const auto record = [&](const QByteArray& name, const QString& file) {
        struct stat st {};
        ::stat(QFile::encodeName(file).constData(), &st);
        return "copy " + n(folder.st_dev) + ' ' + n(folder.st_ino) + ' ' +
               QFile::encodeName(QFileInfo(f.in("")).canonicalFilePath()).toHex() + ' ' + name.toHex() + "\nfile " +
               n(st.st_dev) + ' ' + n(st.st_ino) + '\n';
    };
    struct Case {
        const char* name;
        QByteArray text;
    };
    const Case cases[] = {
        {"the exchange file's name, a NUL and more", record(QByteArray("KELPODBEXCHANGE.FDB\0.copying-a1B2c3", 36),
                                                            exchangeFile)},
        {"the exchange file's name", record("KELPODBEXCHANGE.FDB", exchangeFile)},
        {"the template's name", record("KelpoDBxchange.fdb", files.templateFile)},
        {"a user's file", record("kelpo-backup.fdb", user)},
        {"a copy's name, a NUL and more", record(QByteArray(".kelpo-backup.fdb.copying-a1B2c3\0x", 34), copyForm)},
        {"a copy's name in hex digits the writer never writes",
         record(".kelpo-backup.fdb.copying-a1B2c3", copyForm).toUpper().replace("COPY ", "copy ").replace("FILE ",
                                                                                                       "file ")},
        {"a NUL between the fields", record(".kelpo-backup.fdb.copying-a1B2c3", copyForm).replace(' ', '\0')},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        write(f.dir.path() + QStringLiteral("/KelpoCopyBack.f0rGed"), c.text);
        ExchangeFile file(files);
        ASSERT_TRUE(file.open(exchangeFile).ok());
        for (const QString& p : {exchangeFile, files.templateFile, user, copyForm})
            EXPECT_EQ(read(p), QFileInfo(p).fileName().toUtf8()) << p.toStdString();
        EXPECT_TRUE(QFile::exists(f.dir.path() + QStringLiteral("/KelpoCopyBack.f0rGed"))) << "no record: it stays";
    }
    // The file a copy back made, named as it names it: removed, with its record.
    write(f.dir.path() + QStringLiteral("/KelpoCopyBack.f0rGed"),
          record(".kelpo-backup.fdb.copying-a1B2c3", copyForm));
    ExchangeFile file(files);
    ASSERT_TRUE(file.open(exchangeFile).ok());
    EXPECT_FALSE(QFile::exists(copyForm));
    EXPECT_FALSE(QFile::exists(f.dir.path() + QStringLiteral("/KelpoCopyBack.f0rGed")));
    for (const QString& p : {exchangeFile, files.templateFile, user})
        EXPECT_EQ(read(p), QFileInfo(p).fileName().toUtf8()) << p.toStdString();
}

// An exchange file that the Firebird server of this computer holds is
// refused, even with the installation's login, which that server takes:
// the window opens exchange files with its own engine only.
TEST(ExchangeFile, AFileTheServerHoldsIsNeverOpenedThroughTheServer)
{
    if (!testsupport::ServerDatabase::available())
        GTEST_SKIP() << "no loopback server (KELPO_TEST_SERVER_PASSWORD unset)";
    testsupport::ServerDatabase server(xtest::exchangeTemplate());
    const QByteArray oldPassword = qgetenv("KELPO_ADMIN_PASSWORD");
    qputenv("KELPO_ADMIN_PASSWORD", testsupport::ServerDatabase::password().toUtf8());
    fb::Attachment held;
    held.attach({server.name(), QStringLiteral("KELPO_ADMIN"), testsupport::ServerDatabase::password(),
                 QStringLiteral("WIN1252"), 3});
    ASSERT_TRUE(held.connected());

    fb::Attachment att;
    EXPECT_THROW(TClientDataModule::attachExchangeFile(att, server.path()), fb::Error);
    EXPECT_FALSE(att.connected());
    held.disconnect();
    qputenv("KELPO_ADMIN_PASSWORD", oldPassword);
}

} // namespace
