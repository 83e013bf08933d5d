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
#include <chrono>
#include <condition_variable>
#include <csignal>
#include <mutex>
#include <thread>
#include <cstring>
#include <fcntl.h>
#include <functional>
#include <sys/file.h>
#include <sys/mman.h>
#include <sys/mount.h>
#include <sys/wait.h>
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
        {"a hard link of another window's working copy",
         [](Files& f, const QString& t) {
             const QString other = f.dir.path() + QStringLiteral("/KelpoTEMPExchange.1.aBcDeF.fdb");
             write(other, "other window");
             hardLink(other, t);
         },
         Refusal::WorkingCopy},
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

// ------------------------------------------------------------ what the copy back compares

namespace identity {

constexpr int kPage = exchange::kExchangePageSize;

// Three pages: the header page and two more; another file of the same size
// and header page differs in the last page only.
QByteArray bytes(char last)
{
    return QByteArray(kPage, 'H') + QByteArray(kPage, 'a') + QByteArray(kPage, last);
}

struct stat statOf(const QString& path)
{
    struct stat st {};
    ::lstat(QFile::encodeName(path).constData(), &st);
    return st;
}

// Gives the file the modification time `modified` (its access time stays).
void setModified(const QString& path, const timespec& modified)
{
    const timespec times[2] = {{0, UTIME_OMIT}, modified};
    ASSERT_EQ(::utimensat(AT_FDCWD, QFile::encodeName(path).constData(), times, 0), 0);
}

// Writes `content` into the file in place (its inode stays).
void writeInPlace(const QString& path, const QByteArray& content)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::ReadWrite | QIODevice::Truncate));
    ASSERT_EQ(f.write(content), content.size());
}

// A tmpfs of its own at `path`; why not, when it cannot be.
QString mountTmpfs(const QString& path)
{
    if (::geteuid() != 0)
        return QStringLiteral("mounting a file system needs root");
    QDir().mkpath(path);
    if (::mount("tmpfs", QFile::encodeName(path).constData(), "tmpfs", 0, "size=8m") != 0)
        return QStringLiteral("cannot mount a tmpfs: ") + QString::fromLocal8Bit(std::strerror(errno));
    return QString();
}

void unmount(const QString& path)
{
    ::umount2(QFile::encodeName(path).constData(), MNT_DETACH);
}

// An exchange folder on a file system that keeps a file's times when it is
// written through a mapping (no writeback, no time stamp at a write fault
// after the first), with the program's files beside it.
struct Place {
    Place()
    {
        QDir().mkpath(folder());
        write(files.mainDatabase, "main");
        write(files.templateFile, "template");
    }
    QString folder() const { return dir.path() + QStringLiteral("/x"); }
    QString exchangeFile() const { return folder() + QStringLiteral("/KELPODBEXCHANGE.FDB"); }
    QStringList left() const
    {
        QStringList e = QDir(folder()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot | QDir::System);
        e += QDir(dir.path()).entryList({QStringLiteral("KelpoCopyBack.*")}, QDir::Files | QDir::Hidden);
        e.sort();
        return e;
    }
    QTemporaryDir dir{QDir(QStringLiteral("/dev/shm")).exists() ? QStringLiteral("/dev/shm/kelpo-identity-XXXXXX")
                                                                : QDir::tempPath() + QStringLiteral("/kelpo-identity-XXXXXX")};
    exchange::ProgramFiles files{dir.path() + QStringLiteral("/kelpo.fdb"), dir.path() + QStringLiteral("/work.fdb"),
                                 dir.path() + QStringLiteral("/template.fdb")};
    void* mapping = nullptr;
};

} // namespace identity

// Each row changes one part of what the copy back compares, after the
// working copy was read: the copy back refuses it by the file's name before
// it writes anything, and the file stays as the change left it. A change
// of permissions or of the access time is no change: the copy back writes,
// and writes again after it.
TEST(ExchangeFile, ACopyBackRefusesAChangeOfAnyOnePartOfTheFileItRead)
{
    using namespace identity;
    using Step = ExchangeFile::CopyBackStep;
    struct Case {
        const char* what;
        bool refused;
        // Before the working copy is read (the file's state then), and after it.
        std::function<void(Place&)> before;
        std::function<QString(Place&)> change;   // why the row cannot be made, or empty
    };
    const Case cases[] = {
        {"another inode: the same bytes and times copied in its place", true, {},
         [](Place& p) {
             const QString other = p.folder() + QStringLiteral("/partner.fdb");
             write(other, bytes('b'));
             setModified(other, statOf(p.exchangeFile()).st_mtim);
             EXPECT_EQ(::rename(QFile::encodeName(other).constData(), QFile::encodeName(p.exchangeFile()).constData()), 0);
             return QString();
         }},
        {"another size: a page of zeros added, the old modification time put back", true, {},
         [](Place& p) {
             const timespec old = statOf(p.exchangeFile()).st_mtim;
             EXPECT_TRUE(QFile(p.exchangeFile()).resize(4 * kPage));
             setModified(p.exchangeFile(), old);
             return QString();
         }},
        {"another modification time: the same bytes touched", true, {},
         [](Place& p) {
             timespec later = statOf(p.exchangeFile()).st_mtim;
             later.tv_sec += 60;
             setModified(p.exchangeFile(), later);
             return QString();
         }},
        {"the change time only: other bytes of the same size and header page, the old modification time put back",
         true, {},
         [](Place& p) {
             const timespec old = statOf(p.exchangeFile()).st_mtim;
             writeInPlace(p.exchangeFile(), bytes('c'));
             setModified(p.exchangeFile(), old);
             return QString();
         }},
        {"the header page only, written through a mapping that keeps the times", true,
         [](Place& p) {
             // The first write through the mapping stamps the times, before the read.
             const int fd = ::open(QFile::encodeName(p.exchangeFile()).constData(), O_RDWR);
             void* map = ::mmap(nullptr, kPage, PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
             ::close(fd);
             ASSERT_NE(map, MAP_FAILED);
             static_cast<char*>(map)[0] = 'H';
             p.mapping = map;
         },
         [](Place& p) {
             const struct stat was = statOf(p.exchangeFile());
             static_cast<char*>(p.mapping)[1] = 'X';
             const struct stat now = statOf(p.exchangeFile());
             ::munmap(p.mapping, kPage);
             if (now.st_mtim.tv_nsec != was.st_mtim.tv_nsec || now.st_ctim.tv_nsec != was.st_ctim.tv_nsec ||
                 now.st_mtim.tv_sec != was.st_mtim.tv_sec || now.st_ctim.tv_sec != was.st_ctim.tv_sec)
                 return QStringLiteral("this file system stamps the times at every write through a mapping");
             return QString();
         }},
        {"gone since it was read", true, {},
         [](Place& p) {
             EXPECT_TRUE(QFile::remove(p.exchangeFile()));
             return QString();
         }},
        {"there was none: a file made where none was read", true,
         [](Place& p) { QFile::remove(p.exchangeFile()); },
         [](Place& p) {
             write(p.exchangeFile(), bytes('b'));
             return QString();
         }},
        {"new permissions", false, {},
         [](Place& p) {
             EXPECT_EQ(::chmod(QFile::encodeName(p.exchangeFile()).constData(), 0640), 0);
             return QString();
         }},
        {"a new access time", false, {},
         [](Place& p) {
             const timespec times[2] = {{12345, 0}, {0, UTIME_OMIT}};
             EXPECT_EQ(::utimensat(AT_FDCWD, QFile::encodeName(p.exchangeFile()).constData(), times, 0), 0);
             return QString();
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Place p;
        write(p.exchangeFile(), bytes('b'));
        if (c.before)
            c.before(p);
        ExchangeFile file(p.files);
        ASSERT_TRUE(file.open(p.exchangeFile()).ok());
        ASSERT_TRUE(file.copyToWorkingCopy().ok());
        write(p.files.workingCopy, "new");
        const QString cannot = c.change(p);
        if (!cannot.isEmpty()) {
            ADD_FAILURE() << "the row changes more than one part: " << cannot.toStdString();
            continue;
        }
        const QByteArray changed = read(p.exchangeFile());
        const QStringList left = p.left();
        int steps = 0;
        ExchangeFile::afterStep = [&](Step) { ++steps; };
        const FileOutcome o = file.replaceFromWorkingCopy();
        ExchangeFile::afterStep = nullptr;
        if (c.refused) {
            EXPECT_EQ(o.refusal, Refusal::Changed) << o.error.toStdString();
            EXPECT_EQ(o.file, p.exchangeFile());
            // The first comparison, before anything is made.
            EXPECT_EQ(steps, 0);
            EXPECT_EQ(read(p.exchangeFile()), changed);
            EXPECT_EQ(p.left(), left);
        } else {
            EXPECT_TRUE(o.ok()) << o.error.toStdString() << int(o.refusal);
            EXPECT_EQ(read(p.exchangeFile()), QByteArray("new"));
            // Its own file is no change: the next copy back writes too.
            write(p.files.workingCopy, "newer");
            EXPECT_TRUE(file.replaceFromWorkingCopy().ok());
            EXPECT_EQ(read(p.exchangeFile()), QByteArray("newer"));
        }
    }
}

// The device alone: a file of another file system with the inode number,
// the bytes and the times of the one read, mounted at its name.
TEST(ExchangeFile, ACopyBackRefusesAFileOfAnotherDeviceWithTheSameInodeBytesAndTimes)
{
    using namespace identity;
    Place p;
    const QString other = p.dir.path() + QStringLiteral("/y");
    struct Unmount {
        QStringList paths;
        ~Unmount()
        {
            for (const QString& path : paths)
                unmount(path);
        }
    } unmounts;
    for (const QString& at : {p.folder(), other}) {
        const QString why = mountTmpfs(at);
        if (!why.isEmpty())
            GTEST_SKIP() << why.toStdString();
        unmounts.paths.prepend(at);
    }
    write(p.exchangeFile(), bytes('b'));
    ExchangeFile file(p.files);
    ASSERT_TRUE(file.open(p.exchangeFile()).ok());
    ASSERT_TRUE(file.copyToWorkingCopy().ok());
    write(p.files.workingCopy, "new");
    // Two fresh file systems number their files alike.
    const struct stat was = statOf(p.exchangeFile());
    QString twin;
    for (int i = 0; i < 64 && twin.isEmpty(); ++i) {
        const QString candidate = other + QStringLiteral("/f%1").arg(i);
        write(candidate, bytes('b'));
        if (statOf(candidate).st_ino == was.st_ino)
            twin = candidate;
    }
    if (twin.isEmpty())
        GTEST_SKIP() << "the second file system gives no file the inode number " << was.st_ino;
    setModified(twin, was.st_mtim);
    if (::mount(QFile::encodeName(twin).constData(), QFile::encodeName(p.exchangeFile()).constData(), nullptr, MS_BIND,
                nullptr) != 0)
        GTEST_SKIP() << "cannot mount a file over a file: " << std::strerror(errno);
    unmounts.paths.prepend(p.exchangeFile());
    const struct stat now = statOf(p.exchangeFile());
    ASSERT_NE(now.st_dev, was.st_dev);
    ASSERT_EQ(now.st_ino, was.st_ino);
    ASSERT_EQ(now.st_size, was.st_size);
    ASSERT_TRUE(now.st_mtim.tv_sec == was.st_mtim.tv_sec && now.st_mtim.tv_nsec == was.st_mtim.tv_nsec);

    int steps = 0;
    ExchangeFile::afterStep = [&](ExchangeFile::CopyBackStep) { ++steps; };
    const FileOutcome o = file.replaceFromWorkingCopy();
    ExchangeFile::afterStep = nullptr;
    EXPECT_EQ(o.refusal, Refusal::Changed) << o.error.toStdString();
    EXPECT_EQ(steps, 0);
    EXPECT_EQ(read(p.exchangeFile()), bytes('b'));
}

// A change made while the new file is written is found by the second
// comparison, under the folder's lock: nothing is renamed, nothing is left.
TEST(ExchangeFile, AChangeWhileTheCopyIsWrittenIsRefusedBeforeTheRename)
{
    using namespace identity;
    using Step = ExchangeFile::CopyBackStep;
    Place p;
    write(p.exchangeFile(), bytes('b'));
    ExchangeFile file(p.files);
    ASSERT_TRUE(file.open(p.exchangeFile()).ok());
    ASSERT_TRUE(file.copyToWorkingCopy().ok());
    write(p.files.workingCopy, "new");
    const QStringList left = p.left();
    ExchangeFile::afterStep = [&](Step s) {
        if (s != Step::Synced)
            return;
        const timespec old = statOf(p.exchangeFile()).st_mtim;
        writeInPlace(p.exchangeFile(), bytes('c'));
        setModified(p.exchangeFile(), old);
    };
    const FileOutcome o = file.replaceFromWorkingCopy();
    ExchangeFile::afterStep = nullptr;
    EXPECT_EQ(o.refusal, Refusal::Changed) << o.error.toStdString();
    EXPECT_EQ(read(p.exchangeFile()), bytes('c'));
    EXPECT_EQ(p.left(), left);
}

// Two windows' copies back into one folder: while one holds the folder
// between its comparison and its rename, the other waits, and then finds
// the file changed; neither writes over the other.
TEST(ExchangeFile, TwoCopiesBackAtOnceTakeTheFolderOneAfterTheOther)
{
    using namespace identity;
    using Step = ExchangeFile::CopyBackStep;
    Place p;
    write(p.exchangeFile(), bytes('b'));
    exchange::ProgramFiles second = p.files;
    second.workingCopy = p.dir.path() + QStringLiteral("/work2.fdb");
    ExchangeFile a(p.files), b(second);
    for (ExchangeFile* x : {&a, &b}) {
        ASSERT_TRUE(x->open(p.exchangeFile()).ok());
        ASSERT_TRUE(x->copyToWorkingCopy().ok());
    }
    write(p.files.workingCopy, "from a");
    write(second.workingCopy, "from b");

    std::mutex m;
    std::condition_variable cv;
    bool waiting = false, bDone = false;
    FileOutcome ofB;
    std::thread windowB;
    const std::thread::id windowA = std::this_thread::get_id();
    ExchangeFile::lockAwaited = [&] {
        const std::lock_guard<std::mutex> lock(m);
        waiting = true;
        cv.notify_all();
    };
    ExchangeFile::afterStep = [&](Step s) {
        if (std::this_thread::get_id() != windowA || s != Step::Checked || windowB.joinable())
            return;
        windowB = std::thread([&] {
            const FileOutcome o = b.replaceFromWorkingCopy();
            const std::lock_guard<std::mutex> lock(m);
            ofB = o;
            bDone = true;
            cv.notify_all();
        });
        std::unique_lock<std::mutex> lock(m);
        cv.wait_for(lock, std::chrono::seconds(60), [&] { return waiting || bDone; });
    };
    const FileOutcome ofA = a.replaceFromWorkingCopy();
    if (windowB.joinable())
        windowB.join();
    ExchangeFile::afterStep = nullptr;
    ExchangeFile::lockAwaited = nullptr;
    EXPECT_TRUE(ofA.ok()) << ofA.error.toStdString();
    EXPECT_TRUE(waiting) << "window b waited for the folder";
    EXPECT_EQ(ofB.refusal, Refusal::Changed) << ofB.error.toStdString();
    EXPECT_EQ(read(p.exchangeFile()), QByteArray("from a"));
}

// A logout's signal once the new file is written: the copy back stops under
// the folder's lock, before the rename, and leaves nothing.
TEST(ExchangeFile, ATerminationRequestBeforeTheRenameStopsTheCopyBack)
{
    using namespace identity;
    using Step = ExchangeFile::CopyBackStep;
    Place p;
    write(p.exchangeFile(), bytes('b'));
    ExchangeFile file(p.files);
    ASSERT_TRUE(file.open(p.exchangeFile()).ok());
    ASSERT_TRUE(file.copyToWorkingCopy().ok());
    write(p.files.workingCopy, "new");
    const QStringList left = p.left();
    sigset_t term, old;
    sigemptyset(&term);
    sigaddset(&term, SIGTERM);
    pthread_sigmask(SIG_BLOCK, &term, &old);
    ExchangeFile::afterStep = [&](Step s) {
        if (s == Step::Synced)
            pthread_kill(pthread_self(), SIGTERM);
    };
    const FileOutcome o = file.replaceFromWorkingCopy();
    ExchangeFile::afterStep = nullptr;
    const timespec now{0, 0};
    EXPECT_EQ(sigtimedwait(&term, nullptr, &now), SIGTERM);
    pthread_sigmask(SIG_SETMASK, &old, nullptr);
    EXPECT_TRUE(o.stopped);
    EXPECT_EQ(o.refusal, Refusal::None);
    EXPECT_EQ(read(p.exchangeFile()), bytes('b'));
    EXPECT_EQ(p.left(), left);
}

// Each window names its working copy for itself; it goes with the window,
// and an opening removes those that windows no longer running left, and
// nothing else.
TEST(ExchangeFile, AWorkingCopyIsTheWindowsOwnAndGoesWithIt)
{
    using namespace identity;
    const QString a = exchange::workingCopyName(), b = exchange::workingCopyName();
    EXPECT_NE(a, b);
    EXPECT_TRUE(a.startsWith(QStringLiteral("KelpoTEMPExchange.%1.").arg(::getpid()))) << a.toStdString();
    EXPECT_TRUE(a.endsWith(QStringLiteral(".fdb")));

    Place p;
    write(p.exchangeFile(), bytes('b'));
    // A process that ran and ended.
    const pid_t ended = ::fork();
    if (ended == 0)
        ::_exit(0);
    ASSERT_GT(ended, 0);
    ::waitpid(ended, nullptr, 0);
    const auto left = [&](const char* six) {
        return p.dir.path() + QStringLiteral("/KelpoTEMPExchange.%1.%2.fdb").arg(ended).arg(QLatin1String(six));
    };
    const QString gone = left("aaaaaa");
    write(gone, "left by a killed window");
    const QString running = p.dir.path() + QStringLiteral("/KelpoTEMPExchange.%1.bbbbbb.fdb").arg(::getpid());
    write(running, "another window of this process");
    const QString held = left("cccccc");
    write(held, "a window elsewhere holds it");
    const int heldFd = ::open(QFile::encodeName(held).constData(), O_RDONLY);
    struct flock inUse {};
    inUse.l_type = F_RDLCK;
    inUse.l_whence = SEEK_SET;
    ASSERT_EQ(::fcntl(heldFd, F_OFD_SETLK, &inUse), 0);
    const QString linked = left("dddddd");
    write(linked, "a user's hard link");
    hardLink(linked, p.dir.path() + QStringLiteral("/mine.fdb"));
    const QString pointing = left("eeeeee");
    ASSERT_TRUE(QFile::link(p.files.mainDatabase, pointing));
    QStringList others{p.dir.path() + QStringLiteral("/KelpoTEMPExchange.fdb"),
                       p.dir.path() + QStringLiteral("/KelpoTEMPExchange.%1.abc.fdb").arg(ended),
                       p.dir.path() + QStringLiteral("/KelpoTEMPExchange.%1.aaaaaa.fdb.bak").arg(ended)};
    for (const QString& o : others)
        write(o, "not a working copy");
    others << running << held << linked;
    // A window whose process this system does not see (another computer on
    // a shared program folder): its own copy, which it holds.
    exchange::ProgramFiles elsewhereFiles = p.files;
    elsewhereFiles.workingCopy = left("ffffff");
    ExchangeFile elsewhere(elsewhereFiles);
    ASSERT_TRUE(elsewhere.open(p.exchangeFile()).ok());
    ASSERT_TRUE(elsewhere.copyToWorkingCopy().ok());
    others << elsewhereFiles.workingCopy;

    {
        ExchangeFile file(p.files);
        ASSERT_TRUE(file.open(p.exchangeFile()).ok());
        EXPECT_FALSE(QFile::exists(gone));
        for (const QString& o : others)
            EXPECT_TRUE(QFile::exists(o)) << o.toStdString();
        EXPECT_TRUE(QFileInfo(pointing).isSymLink());
        EXPECT_EQ(read(p.files.mainDatabase), QByteArray("main"));
        ASSERT_TRUE(file.copyToWorkingCopy().ok());
        EXPECT_EQ(read(p.files.workingCopy), bytes('b'));
    }
    EXPECT_FALSE(QFile::exists(p.files.workingCopy)) << "the working copy goes with its window";
    ::close(heldFd);
}
