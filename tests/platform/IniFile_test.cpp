#include "platform/IniFile.h"
#include "tests/support/QtPrinters.h"
#include "tests/support/SpecialFiles.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <future>
#include <grp.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

using kelpo::IniFile;

namespace {

QByteArray readAll(const QString& path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return f.readAll();
}

void writeAll(const QString& path, const QByteArray& data)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(data);
}

struct ReadCase {
    const char* section;
    const char* key;
    const char* expected;
};

const QByteArray kSample =
    "; settings of the program\n"
    "[Other]\n"
    "Netz=1\n"
    "[KELPO]\n"
    " WelcomePage = true\n"
    "Netz= 1\n"
    "Net=1\n"
    "Host=srv\n"
    "dbPfad=D:\\db\\\n"
    "Empty=\n"
    "Quoted=\"x\"\n"
    "Trail=abc  \n"
    "noequals\n"
    "net=2\n"
    "[kelpo]\n"
    "Host=second\n"
    "Only=here\n";

} // namespace

// The matching rules, for files with LF and with CRLF line ends.
TEST(IniFileTest, ReadsByTheSettingsRules)
{
    const ReadCase cases[] = {
        {"KELPO", "Net", "1"},
        {"kelpo", "NET", "1"},                 // names without regard to case
        {"KELPO", "WelcomePage", " true"},     // blanks around the key ignored, value as written
        {"KELPO", "Netz", " 1"},               // a blank before the value stays
        {"KELPO", "Host", "srv"},              // first section of a name wins
        {"KELPO", "Only", ""},                 // ... so the second one is never read
        {"KELPO", "dbPfad", "D:\\db\\"},
        {"KELPO", "Empty", ""},
        {"KELPO", "Quoted", "\"x\""},
        {"KELPO", "Trail", "abc  "},
        {"KELPO", "Missing", ""},
        {"KELPO", "noequals", ""},
        {"Nowhere", "Net", ""},
        {"Other", "Netz", "1"},
    };
    for (const char* eol : {"\n", "\r\n"}) {
        QTemporaryDir dir;
        const QString path = dir.filePath("kelpo.ini");
        QByteArray content = kSample;
        content.replace("\n", eol);
        writeAll(path, content);
        const IniFile ini(path);
        for (const ReadCase& c : cases)
            EXPECT_EQ(ini.readString(c.section, c.key), QString::fromUtf8(c.expected))
                << "[" << c.section << "] " << c.key << " with line end " << (eol[0] == '\r' ? "CRLF" : "LF");
        EXPECT_TRUE(ini.valueExists("kelpo", "EMPTY"));
        EXPECT_FALSE(ini.valueExists("kelpo", "Missing"));
        EXPECT_TRUE(ini.sectionExists("other"));
    }
}

TEST(IniFileTest, MissingFileReadsAsDefault)
{
    QTemporaryDir dir;
    const IniFile ini(dir.filePath("kelpo.ini"));
    EXPECT_FALSE(ini.exists());
    EXPECT_EQ(ini.readString("KELPO", "Host"), QString());
    EXPECT_EQ(ini.readString("KELPO", "Host", "dflt"), QString("dflt"));
}

TEST(IniFileTest, ReadsUtf8AndOldAnsiFiles)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("kelpo.ini");
    const IniFile ini(path);
    writeAll(path, "\xEF\xBB\xBF[KELPO]\ndbPfad=D:\\M\xC3\xBCller\n");
    EXPECT_EQ(ini.readString("KELPO", "dbPfad"), QString::fromUtf8("D:\\M\xC3\xBCller"));
    writeAll(path, "[KELPO]\ndbPfad=D:\\M\xFCller\n");
    EXPECT_EQ(ini.readString("KELPO", "dbPfad"), QString::fromUtf8("D:\\M\xC3\xBCller"));
}

TEST(IniFileTest, WriteKeepsEverythingElseInItsOrder)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("kelpo.ini");
    writeAll(path,
             "; settings\n"
             "[KELPO]\n"
             "Netz=1\n"
             "  host = old\n"
             "\n"
             "[Other]\n"
             "A=1\n");
    IniFile ini(path);
    ASSERT_TRUE(ini.writeString("kelpo", "HOST", "10.0.0.5"));
    ASSERT_TRUE(ini.writeString("KELPO", "dbPfad", "/opt/kelpo/database/"));
    ASSERT_TRUE(ini.writeString("New", "K", " v"));
    EXPECT_EQ(readAll(path),
              "; settings\n"
              "[KELPO]\n"
              "Netz=1\n"
              "  host =10.0.0.5\n"
              "dbPfad=/opt/kelpo/database/\n"
              "\n"
              "[Other]\n"
              "A=1\n"
              "[New]\n"
              "K= v\n");
    EXPECT_EQ(ini.readString("New", "K"), QString(" v"));
    // Nothing but the settings file is left behind in the folder.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList{"kelpo.ini"});
}

TEST(IniFileTest, WriteKeepsCrLfLineEnds)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("kelpo.ini");
    writeAll(path, "[KELPO]\r\nNetz=1\r\n");
    IniFile ini(path);
    ASSERT_TRUE(ini.writeString("KELPO", "Host", "srv"));
    EXPECT_EQ(readAll(path), QByteArray("[KELPO]\r\nNetz=1\r\nHost=srv\r\n"));
}

TEST(IniFileTest, WriteCreatesTheFileAndOtherObjectsSeeIt)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("kelpo.ini");
    const IniFile reader(path);
    EXPECT_EQ(reader.readString("KELPO", "Host"), QString());

    IniFile writer(path);
    ASSERT_TRUE(writer.writeString("KELPO", "Host", "192.168.1.7"));
    ASSERT_TRUE(writer.writeString("KELPO", "dbPfad", "/opt/kelpo/database/"));
    EXPECT_TRUE(reader.exists());
    EXPECT_EQ(reader.readString("KELPO", "Host"), QString("192.168.1.7"));
    EXPECT_EQ(readAll(path), QByteArray("[KELPO]\nHost=192.168.1.7\ndbPfad=/opt/kelpo/database/\n"));
}

// A value with a line break would add keys of its own; such writes are refused
// and leave the file as it was, as does a folder that cannot take the file.
TEST(IniFileTest, RefusedWritesLeaveTheFileAlone)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("kelpo.ini");
    const QByteArray before = "[KELPO]\nNetz=0\n";
    writeAll(path, before);
    IniFile ini(path);
    EXPECT_FALSE(ini.writeString("KELPO", "Host", "srv\nNetz=1"));
    EXPECT_FALSE(ini.writeString("KELPO", "Host", "srv\rNetz=1"));
    EXPECT_FALSE(ini.writeString("KELPO", "Ho=st", "x"));
    EXPECT_FALSE(ini.writeString("KEL]PO", "Host", "x"));
    EXPECT_FALSE(ini.writeString("KELPO", "", "x"));
    EXPECT_EQ(readAll(path), before);

    IniFile nowhere(dir.filePath("missing-folder/kelpo.ini"));
    EXPECT_FALSE(nowhere.writeString("KELPO", "Host", "srv"));
}

// A write changes the bytes of its own line only, in the file's encoding.
TEST(IniFileTest, WriteKeepsTheFilesOwnEncodingAndBytes)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("kelpo.ini");
    struct Case {
        QByteArray before;
        const char* key;
        QString value;
        QByteArray after;   // empty: refused, file unchanged
    };
    const Case cases[] = {
        // Windows-1252 with mixed line ends and no final one.
        {"[KELPO]\r\nName=M\xfcller \x80\r\nHost=old\n[X]\nY=\x93q\x94", "Host", QString::fromUtf8("n\xc3\xa9u \xe2\x82\xac"),
         "[KELPO]\r\nName=M\xfcller \x80\r\nHost=n\xe9u \x80\n[X]\nY=\x93q\x94"},
        {"[KELPO]\r\nName=M\xfcller\r\n[X]\nY=\x93q\x94", "Host", "srv",
         "[KELPO]\r\nName=M\xfcller\r\nHost=srv\r\n[X]\nY=\x93q\x94"},
        {"[X]\nY=\x93q\x94", "Host", "srv", "[X]\nY=\x93q\x94\n[KELPO]\nHost=srv\n"},
        {"[KELPO]\nName=M\xfcller\n", "Host", QString::fromUtf8("\xce\xa9"), ""},   // no Windows-1252 byte for it
        // UTF-8 with its byte-order mark.
        {"\xEF\xBB\xBF[KELPO]\nName=M\xc3\xbcller\nHost=old\n", "Host", QString::fromUtf8("\xce\xa9"),
         "\xEF\xBB\xBF[KELPO]\nName=M\xc3\xbcller\nHost=\xce\xa9\n"},
        {"[KELPO]\nHost=old\n", "Host", QString::fromUtf8("a\0b", 3), ""},
    };
    for (const Case& c : cases) {
        writeAll(path, c.before);
        IniFile ini(path);
        EXPECT_EQ(ini.writeString("KELPO", c.key, c.value), !c.after.isEmpty()) << c.before.toStdString();
        EXPECT_EQ(readAll(path), c.after.isEmpty() ? c.before : c.after);
        if (!c.after.isEmpty())
            EXPECT_EQ(ini.readString("KELPO", c.key), c.value);
    }
}

// A database name read with a NUL in it would be cut there: refused.
TEST(IniFileTest, ValueWithNulIsRefused)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("kelpo.ini");
    writeAll(path, QByteArray("[KELPO]\ndbPfad=/data\0/other\nHost=srv\n", 37));
    const IniFile ini(path);
    EXPECT_THROW(ini.readString("KELPO", "dbPfad"), IniFile::BadValue);
    EXPECT_EQ(ini.readString("KELPO", "Host"), QString("srv"));
}

// What IniFile makes of a name: the value read, whether a write went
// through, and the refusal.
struct Access {
    QString value;
    bool written = false;
    QString refusal;
};

Access access(const QString& path)
{
    IniFile ini(path);
    Access a;
    a.refusal = ini.refusal();
    a.value = ini.readString("KELPO", "Host", "none");
    a.written = ini.writeString("KELPO", "Host", "other");
    return a;
}

// The same as a user who is not root (root reads every file): in a child
// that has given up root for nobody.
Access accessAsAnotherUser(const QString& path)
{
    if (::geteuid() != 0)
        return access(path);
    int fds[2];
    if (::pipe(fds) != 0)
        return {};
    const pid_t child = ::fork();
    if (child == 0) {
        ::close(fds[0]);
        if (::setgroups(0, nullptr) != 0 || ::setgid(65534) != 0 || ::setuid(65534) != 0)
            ::_exit(2);
        const Access a = access(path);
        const QByteArray out = a.value.toUtf8() + '\0' + (a.written ? "1" : "0") + '\0' + a.refusal.toUtf8();
        const bool sent = ::write(fds[1], out.constData(), size_t(out.size())) == out.size();
        ::_exit(sent ? 0 : 3);
    }
    ::close(fds[1]);
    QByteArray in;
    char buf[4096];
    for (ssize_t n; (n = ::read(fds[0], buf, sizeof buf)) > 0;)
        in.append(buf, n);
    ::close(fds[0]);
    int status = 0;
    ::waitpid(child, &status, 0);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "the child as nobody ended with " << status;
    const QList<QByteArray> parts = in.split('\0');
    if (parts.size() != 3)
        return {};
    return {QString::fromUtf8(parts[0]), parts[1] == "1", QString::fromUtf8(parts[2])};
}

// A name that is no settings file, or a file that cannot be read, reads as
// none, is refused with its reason and is never written over: a read would
// wait for ever on a named pipe, or never end on a device, and a write over
// a file that could not be read would drop every other setting in it.
TEST(IniFileTest, ANameThatIsNoReadableRegularFileOfBoundedSizeIsNeitherReadNorReplaced)
{
    QTemporaryDir dir;
    // Open to the user of the unreadable case, so that only the file's own mode keeps it out.
    QFile::setPermissions(dir.path(), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner |
                                          QFileDevice::ReadOther | QFileDevice::WriteOther | QFileDevice::ExeOther);
    const QString path = dir.filePath("kelpo.ini");
    const QByteArray name = QFile::encodeName(path);
    const QByteArray settings = "[KELPO]\nHost=srv\n";
    QByteArray overLong = settings;
    while (overLong.size() <= 1024 * 1024)
        overLong += "; a comment that only makes the file longer\n";
    struct Case {
        const char* what;
        std::function<void()> make;
        QString reason;
        bool anotherUser = false;
    };
    const Case cases[] = {
        {"named pipe", [&] { ASSERT_EQ(::mkfifo(name.constData(), 0600), 0); }, "is a named pipe (FIFO), not a file"},
        {"link to /dev/zero", [&] { ASSERT_EQ(::symlink("/dev/zero", name.constData()), 0); },
         "is a device, not a file (through its links: /dev/zero)"},
        {"link to itself", [&] { ASSERT_EQ(::symlink(name.constData(), name.constData()), 0); },
         "passes through a loop of symbolic links"},
        {"link to nothing", [&] { ASSERT_EQ(::symlink("/no/such/kelpo.ini", name.constData()), 0); },
         "is a symbolic link to /no/such/kelpo.ini, which does not exist"},
        {"folder", [&] { ASSERT_TRUE(QDir().mkdir(path)); }, "is a folder, not a file"},
        // A regular file whose first read fails: the process's memory at address 0.
        {"link to a file whose read fails", [&] { ASSERT_EQ(::symlink("/proc/self/mem", name.constData()), 0); },
         "cannot be read: " + QString::fromLocal8Bit(std::strerror(EIO))},
        {"longer than 1 MiB", [&] { writeAll(path, overLong); },
         QString("is %1 bytes long; at most 1048576 bytes are read from it").arg(overLong.size())},
        {"socket", [&] { testsupport::makeSocket(name); }, "is a socket, not a file"},
        {"mode 000, read by a user who may not read it",
         [&] {
             writeAll(path, settings);
             ASSERT_TRUE(QFile::setPermissions(path, {}));
         },
         "cannot be opened: " + QString::fromLocal8Bit(std::strerror(EACCES)), true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        QDir(path).removeRecursively();
        QFile::remove(path);
        c.make();
        struct stat before {};
        ASSERT_EQ(::lstat(name.constData(), &before), 0);
        // A test that would wait for ever ends the program instead.
        auto reads = std::async(std::launch::async, [&] { return c.anotherUser ? accessAsAnotherUser(path) : access(path); });
        if (reads.wait_for(std::chrono::seconds(60)) != std::future_status::ready) {
            std::fprintf(stderr, "the settings file %s is still being read after 60 s\n", c.what);
            std::_Exit(1);
        }
        const Access a = reads.get();
        EXPECT_EQ(a.refusal, c.reason);
        EXPECT_EQ(a.value, QString("none"));
        EXPECT_FALSE(a.written);
        struct stat after {};
        ASSERT_EQ(::lstat(name.constData(), &after), 0);
        EXPECT_EQ(after.st_mode, before.st_mode);
        EXPECT_EQ(after.st_ino, before.st_ino);
    }

    // Up to the bound a settings file is read and written as ever.
    QDir(path).removeRecursively();
    QFile::remove(path);
    QByteArray atLimit = overLong.left(1024 * 1024 - 1) + "\n";
    writeAll(path, atLimit);
    IniFile ini(path);
    EXPECT_EQ(ini.readString("KELPO", "Host"), QString("srv"));
}
