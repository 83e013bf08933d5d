// The other files a database file names, read from files the engine made:
// a continuation in the header, a declared shadow inside, a shadow's own
// header; and nothing for a plain database or a file that is no database.
#include "platform/FbAttachment.h"
#include "platform/FbFileLayout.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <cstring>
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

// The header page alone: what the header says, without the pages after it.
QString headerOnly(const QString& path)
{
    QFile in(path);
    EXPECT_TRUE(in.open(QIODevice::ReadOnly));
    QByteArray bytes = in.read(64 * 1024);
    quint16 pageSize = 0;
    std::memcpy(&pageSize, bytes.constData() + 16, sizeof pageSize);
    bytes.truncate(pageSize);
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

TEST_F(FbFileLayoutTest, AContinuationIsNamedByTheHeader)
{
    fb::Attachment att;
    const QString db = make("multi.fdb", att);
    const QString next = dir.path() + QStringLiteral("/multi.fd2");
    att.executeImmediate(QStringLiteral("ALTER DATABASE ADD FILE '%1' STARTING AT 5000").arg(next));
    att.disconnect();
    expectLayout(db, Other::Continuation, next);
    expectLayout(headerOnly(db), Other::Continuation, next);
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

} // namespace
