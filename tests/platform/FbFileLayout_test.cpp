// The other files a database file names, read from files the engine made:
// a continuation in the header, a declared shadow inside, a shadow's own
// header, a difference file; nothing for a plain database or a file that is
// no database; and forged headers the engine would read otherwise than they
// look, which are damaged.
#include "platform/FbAttachment.h"
#include "platform/FbFileLayout.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <fcntl.h>
#include <unistd.h>

namespace {

using fb::FileLayout;
using Other = fb::FileLayout::Other;

FileLayout layoutOf(const QString& path)
{
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC);
    EXPECT_GE(fd, 0) << path.toStdString();
    const FileLayout l = fb::fileLayout(fd);
    if (fd >= 0)
        ::close(fd);
    return l;
}

void expectLayout(const QString& path, Other other, const QString& named)
{
    const FileLayout l = layoutOf(path);
    EXPECT_EQ(int(l.other), int(other)) << path.toStdString();
    EXPECT_EQ(l.path, named) << path.toStdString();
}

// The header page and the page inventory alone: what the header says,
// without the pages that hold RDB$FILES.
QString headerOnly(const QString& path)
{
    QFile in(path);
    EXPECT_TRUE(in.open(QIODevice::ReadOnly));
    QByteArray bytes = in.read(64 * 1024);
    quint16 pageSize = 0;
    std::memcpy(&pageSize, bytes.constData() + 16, sizeof pageSize);
    bytes.truncate(2 * pageSize);
    const QString out = path + QStringLiteral(".header");
    QFile o(out);
    EXPECT_TRUE(o.open(QIODevice::WriteOnly));
    o.write(bytes);
    return out;
}

class FbFileLayoutTest : public ::testing::Test {
protected:
    // A database with a table and a row, attached.
    QString make(const char* name, fb::Attachment& att)
    {
        const QString path = dir.path() + QLatin1Char('/') + QLatin1String(name);
        att.create({path, QStringLiteral("KELPO_ADMIN"), QString(), QStringLiteral("WIN1252"), 3},
                   QStringLiteral("WIN1252"));
        att.executeImmediate(QStringLiteral("CREATE TABLE T (S VARCHAR(200))"));
        return path;
    }
    QTemporaryDir dir;
};

TEST_F(FbFileLayoutTest, APlainDatabaseOrNoDatabaseNamesNothing)
{
    fb::Attachment att;
    const QString plain = make("plain.fdb", att);
    att.disconnect();
    expectLayout(plain, Other::None, QString());
    for (const QByteArray& bytes : {QByteArray(), QByteArray("not a database"), QByteArray(8192, '\x01')}) {
        const QString path = dir.path() + QStringLiteral("/other");
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
        f.close();
        expectLayout(path, Other::None, QString());
    }
}

TEST_F(FbFileLayoutTest, AContinuationOrADifferenceFileIsNamedByTheHeader)
{
    const struct {
        const char* file;
        const char* ddl;
        Other other;
    } cases[] = {
        {"multi.fdb", "ALTER DATABASE ADD FILE '%1' STARTING AT 5000", Other::Continuation},
        {"delta.fdb", "ALTER DATABASE ADD DIFFERENCE FILE '%1'", Other::Difference},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        fb::Attachment att;
        const QString db = make(c.file, att);
        const QString named = db + QStringLiteral(".other");
        att.executeImmediate(QString::fromLatin1(c.ddl).arg(named));
        att.disconnect();
        expectLayout(db, c.other, named);
        expectLayout(headerOnly(db), c.other, named);
    }
}

TEST_F(FbFileLayoutTest, AShadowIsNamedInsideAndAShadowNamesItsDatabase)
{
    fb::Attachment att;
    const QString db = make("shadowed.fdb", att);
    const QString shadow = dir.path() + QStringLiteral("/shadow.fdb");
    att.executeImmediate(QStringLiteral("CREATE SHADOW 1 '%1'").arg(shadow));
    expectLayout(db, Other::Shadow, shadow);
    // The header does not name a shadow.
    expectLayout(headerOnly(db), Other::None, QString());
    expectLayout(shadow, Other::ShadowOf, db);
    expectLayout(headerOnly(shadow), Other::ShadowOf, db);
    // Dropped: the deleted row and its old version name nothing.
    att.executeImmediate(QStringLiteral("DROP SHADOW 1"));
    att.disconnect();
    expectLayout(db, Other::None, QString());
}

// A file extended far beyond its pages is read where it holds data: its
// holes are passed over, and pages after a hole are read; a stop asked for
// ends the reading with nothing known.
TEST_F(FbFileLayoutTest, HolesArePassedOverAndAStopEndsTheReading)
{
    fb::Attachment att;
    const QString plain = make("plain.fdb", att);
    att.disconnect();
    const QString db = make("shadowed.fdb", att);
    const QString shadow = dir.path() + QStringLiteral("/shadow.fdb");
    att.executeImmediate(QStringLiteral("CREATE SHADOW 1 '%1'").arg(shadow));
    att.disconnect();
    const auto read = [](const QString& path, const std::function<bool()>& stop) {
        const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC);
        EXPECT_GE(fd, 0);
        const FileLayout l = fb::fileLayout(fd, stop);
        ::close(fd);
        return l;
    };
    int asked = 0;
    const auto counting = [&] {
        ++asked;
        return false;
    };
    // A plain database followed by three gigabytes of hole.
    ASSERT_TRUE(QFile(plain).resize(qint64(3) << 30));
    FileLayout l = read(plain, counting);
    EXPECT_EQ(int(l.other), int(Other::None));
    EXPECT_FALSE(l.stopped);
    EXPECT_LT(asked, 64) << "a block read for each megabyte of hole";
    // The pages that declare the shadow, after the hole.
    QFile in(db), out(plain);
    ASSERT_TRUE(in.open(QIODevice::ReadOnly));
    ASSERT_TRUE(out.open(QIODevice::Append));
    out.write(in.readAll());
    out.close();
    asked = 0;
    l = read(plain, counting);
    EXPECT_EQ(int(l.other), int(Other::Shadow));
    EXPECT_EQ(l.path, shadow);
    EXPECT_LT(asked, 64);
    l = read(plain, [] { return true; });
    EXPECT_TRUE(l.stopped);
    EXPECT_EQ(int(l.other), int(Other::None));
}

// A header forged on a plain database of 8192-byte pages, as another site's
// file may come: each is read as the engine would read it.
TEST_F(FbFileLayoutTest, AForgedHeaderIsReadAsTheEngineReadsIt)
{
    fb::Attachment att;
    const QString plain = make("forged.fdb", att);
    att.disconnect();
    QFile in(plain);
    ASSERT_TRUE(in.open(QIODevice::ReadOnly));
    const QByteArray original = in.readAll();
    in.close();
    const auto u16At = [&](int at) {
        quint16 v;
        std::memcpy(&v, original.constData() + at, sizeof v);
        return int(v);
    };
    ASSERT_EQ(u16At(16), 8192);
    const int end = u16At(66);
    const QString other = dir.path() + QStringLiteral("/other.fdb");
    const QByteArray otherName = QFile::encodeName(other);
    const auto entry = [](int type, const QByteArray& bytes) { return char(type) + (char(bytes.size()) + bytes); };
    const auto put16 = [](QByteArray& b, int at, int v) {
        const quint16 x = quint16(v);
        std::memcpy(b.data() + at, &x, sizeof x);
    };
    struct Case {
        const char* name;
        std::function<void(QByteArray&)> forge;
        Other other;
        QString named;
    };
    const Case cases[] = {
        {"a continuation written where the end mark stood, the recorded end left",
         [&](QByteArray& b) {
             const QByteArray e = entry(2, otherName) + entry(3, QByteArray(4, '\x10')) + '\0';
             b.replace(end, e.size(), e);
         },
         Other::Continuation, other},
        {"an entry the program does not know",
         [&](QByteArray& b) {
             const QByteArray e = entry(9, "abcd") + '\0';
             b.replace(end, e.size(), e);
             put16(b, 66, end + 6);
         },
         Other::Damaged, QString()},
        {"a known entry after the recorded end",
         [&](QByteArray& b) {
             const QByteArray e = entry(4, QByteArray(4, '\x01')) + '\0';
             b.replace(end, e.size(), e);
         },
         Other::Damaged, QString()},
        {"a recorded end past the end mark", [&](QByteArray& b) { put16(b, 66, end + 10); }, Other::Damaged,
         QString()},
        {"entries without an end mark on the page",
         [&](QByteArray& b) {
             for (int at = end; at + 2 <= 8192; at += 2) {
                 b[at] = char(4);
                 b[at + 1] = char(0);
             }
         },
         Other::Damaged, QString()},
        {"locked for a backup", [&](QByteArray& b) { b[43] = char(b[43] | 0x04); }, Other::Difference, QString()},
        {"a page size of 4096", [&](QByteArray& b) { put16(b, 16, 4096); }, Other::Damaged, QString()},
        {"a page size of 16384", [&](QByteArray& b) { put16(b, 16, 16384); }, Other::Damaged, QString()},
        {"a page size the engine never makes", [&](QByteArray& b) { put16(b, 16, 1024); }, Other::Damaged,
         QString()},
        {"a file cut short of a page", [&](QByteArray& b) { b.chop(5000); }, Other::Damaged, QString()},
        {"a page size of 16384 on whole pages of it",
         [&](QByteArray& b) {
             put16(b, 16, 16384);
             b.truncate(b.size() / 16384 * 16384);
         },
         Other::Damaged, QString()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QByteArray bytes = original;
        c.forge(bytes);
        const QString path = dir.path() + QStringLiteral("/forged-copy.fdb");
        QFile out(path);
        ASSERT_TRUE(out.open(QIODevice::WriteOnly | QIODevice::Truncate));
        out.write(bytes);
        out.close();
        expectLayout(path, c.other, c.named);
    }
}

} // namespace
