// The exchange file on disk: which files are refused, that the copy back
// writes only the name in its folder, the permissions of new files, and
// the leftovers of interrupted copies back.
#include "exchange/ExchangeFile.h"

#include <QDir>
#include <QFile>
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

// What a copy back killed half-way leaves: its name, the mode it copies in.
void leftover(const QString& path, mode_t mode = S_IWUSR)
{
    write(path, "half a copy");
    ASSERT_EQ(::chmod(QFile::encodeName(path).constData(), mode), 0);
}

TEST(ExchangeFile, OpeningAFolderRemovesOnlyLeftoversOfItsOwnInterruptedCopiesBack)
{
    Files f;
    leftover(f.in(".KELPODBEXCHANGE.FDB.a1B2c3"));
    const QStringList kept = {
        // A copy back of another file, or a user's file of a like name, is not ours to remove.
        QStringLiteral(".other.fdb.ZZZZZZ"), QStringLiteral(".KELPODBEXCHANGE.FDB.backup"),
        QStringLiteral(".kelpo.fdb.backup"), QStringLiteral(".archive.FDB.before"),
        QStringLiteral(".KELPODBEXCHANGE.FDB.locked"), QStringLiteral(".notes.txt.a1B2c3"),
        QStringLiteral(".KELPODBEXCHANGE.FDB.abc"), QStringLiteral("KELPODBEXCHANGE.FDB"),
        QStringLiteral(".KELPODBEXCHANGE.FDB.linked")};
    leftover(f.in(".other.fdb.ZZZZZZ"));
    leftover(f.in(".KELPODBEXCHANGE.FDB.backup"), 0600);
    leftover(f.in(".kelpo.fdb.backup"), 0600);
    leftover(f.in(".archive.FDB.before"), 0600);
    leftover(f.in(".KELPODBEXCHANGE.FDB.locked"));
    leftover(f.in(".notes.txt.a1B2c3"));
    leftover(f.in(".KELPODBEXCHANGE.FDB.abc"));
    write(f.in("KELPODBEXCHANGE.FDB"), QByteArray());
    // A link of that form is no leftover: the file it names stays.
    ASSERT_TRUE(QFile::link(f.files.mainDatabase, f.in(".KELPODBEXCHANGE.FDB.linked")));
    // A copy back still running holds its file locked.
    const int held = ::open(QFile::encodeName(f.in(".KELPODBEXCHANGE.FDB.locked")).constData(), O_WRONLY);
    ASSERT_GE(held, 0);
    ASSERT_EQ(::flock(held, LOCK_EX), 0);

    ExchangeFile file(f.files);
    ASSERT_TRUE(file.open(f.in("KELPODBEXCHANGE.FDB")).ok());
    QStringList left = QDir(f.in("")).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot | QDir::System);
    left.sort();
    QStringList expected = kept;
    expected.sort();
    EXPECT_EQ(left, expected);
    EXPECT_EQ(read(f.files.mainDatabase), QByteArray("main"));
    EXPECT_EQ(read(f.in(".kelpo.fdb.backup")), QByteArray("half a copy"));
    ::close(held);
}

TEST(ExchangeFile, LeftoverNames)
{
    struct Case {
        const char* name;
        const char* exchangeName;
        bool leftover;
    };
    const Case cases[] = {
        {".KELPODBEXCHANGE.FDB.Ab12Cd", "KELPODBEXCHANGE.FDB", true},
        {".x.gdb.fdb.000000", "x.gdb.fdb", true},
        {".a b.Fdb.zzzzzz", "a b.Fdb", true},
        {".KELPODBEXCHANGE.FDB.Ab12Cd", "kelpodbexchange.fdb", false},
        {".other.fdb.Ab12Cd", "KELPODBEXCHANGE.FDB", false},
        {"KELPODBEXCHANGE.FDB.Ab12Cd", "KELPODBEXCHANGE.FDB", false},
        {".KELPODBEXCHANGE.FDB.Ab12C", "KELPODBEXCHANGE.FDB", false},
        {".KELPODBEXCHANGE.FDB.Ab12Cde", "KELPODBEXCHANGE.FDB", false},
        {".KELPODBEXCHANGE.FDB.Ab-2Cd", "KELPODBEXCHANGE.FDB", false},
        {"..Ab12Cd", "", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ExchangeFile::isLeftoverName(QLatin1String(c.name), QLatin1String(c.exchangeName)), c.leftover)
            << c.name << " beside " << c.exchangeName;
}

} // namespace
