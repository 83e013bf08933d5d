#include "core/BulkWriteMark.h"

#include "platform/FbError.h"
#include "platform/FbStatement.h"
#include "platform/FbTransaction.h"
#include "platform/HostInfo.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QRandomGenerator>

#include <algorithm>

#include <cerrno>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace kelpo {

namespace {

const char kPrefix[] = "KelpoBulkWrite.";

// The database of a mark (the engine's id of its file, else its name as
// attached), as its line starts.
QByteArray databaseOf(fb::Attachment& att)
{
    QByteArray id;
    try {
        id = att.fileId();
    } catch (const fb::Error&) {
    }
    if (id.isEmpty())
        id = "name:" + att.params().database.toUtf8();
    return "bulk-write " + id.toHex() + ' ';
}

// Only plain names enter a statement's text.
bool plainName(const QString& name)
{
    static const QRegularExpression plain(QStringLiteral("^[A-Z][A-Z0-9_$]{0,62}$"));
    return plain.match(name).hasMatch();
}

// Rebuilds every active index of the table, each in a transaction of its
// own that waits for no lock; one refused (rights, in use on a server) is
// left as it is. The rebuild's own read of the table removes the killed
// write's rows on the way.
void rebuildIndexes(fb::Attachment& att, const QString& table)
{
    if (!plainName(table))
        return;
    try {
        QStringList names;
        {
            fb::Transaction tr(att, fb::Transaction::Mode::ReadOnly);
            tr.start();
            fb::Statement st(tr);
            st.setSql(QStringLiteral("SELECT TRIM(RDB$INDEX_NAME) FROM RDB$INDICES WHERE RDB$RELATION_NAME = ? "
                                     "AND COALESCE(RDB$INDEX_INACTIVE, 0) = 0 ORDER BY RDB$INDEX_NAME"));
            st.setParam(0, table);
            st.execute();
            while (st.fetch())
                names << st.value(0).toString();
            st.close();
            tr.commit();
        }
        for (const QString& name : names) {
            if (!plainName(name))
                continue;
            fb::Transaction tr(att, fb::Transaction::Mode::ReadWrite, fb::Transaction::Lock::NoWait);
            tr.start();
            {
                fb::Statement st(tr);
                st.setSql(QStringLiteral("ALTER INDEX ") + name + QStringLiteral(" ACTIVE"));
                st.execute();
            }
            tr.commit();
        }
    } catch (const fb::Error&) {
    }
}

} // namespace

void BulkWriteMark::repairKilled(fb::Attachment& att)
{
    const QString dir = folder();
    const QStringList names =
        QDir(dir).entryList({QString::fromLatin1(kPrefix) + QLatin1Char('*')}, QDir::Files | QDir::Hidden | QDir::System);
    if (names.isEmpty())
        return;
    const QByteArray database = databaseOf(att);
    // One try per table: a rebuild refused once (a server where others use
    // the table, missing rights) is refused again, and every try reads the
    // whole table.
    QStringList tried;
    for (const QString& n : names) {
        const QByteArray path = QFile::encodeName(dir + QLatin1Char('/') + n);
        const int fd = ::open(path.constData(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
        if (fd < 0)
            continue;
        struct stat held {}, named {};
        // A write at work holds its mark locked; a mark removed meanwhile was a finished write's.
        if (::fstat(fd, &held) == 0 && S_ISREG(held.st_mode) && ::flock(fd, LOCK_EX | LOCK_NB) == 0 &&
            ::lstat(path.constData(), &named) == 0 && named.st_dev == held.st_dev && named.st_ino == held.st_ino) {
            char buf[1024];
            const ssize_t got = ::pread(fd, buf, sizeof buf, 0);
            const QByteArray line(buf, int(std::max<ssize_t>(got, 0)));
            if (line.startsWith(database) && line.endsWith('\n')) {
                const QStringList tables = QString::fromLatin1(line.mid(database.size()).chopped(1))
                                               .split(QLatin1Char(' '), Qt::SkipEmptyParts);
                for (const QString& table : tables) {
                    if (tried.contains(table))
                        continue;
                    tried << table;
                    rebuildIndexes(att, table);
                }
                ::unlink(path.constData());
            }
        }
        ::close(fd);
    }
}

QString BulkWriteMark::folder()
{
    return programFolder() + QStringLiteral("/Temporary");
}

BulkWriteMark::BulkWriteMark(fb::Attachment& att, const QStringList& tables)
{
    // A write killed while this connection was attached (another program
    // of this folder) is repaired here.
    repairKilled(att);
    const QByteArray line = databaseOf(att) + tables.join(QLatin1Char(' ')).toLatin1() + '\n';
    if (!QDir().mkpath(folder()))
        return;
    for (int attempt = 0; attempt < 10 && fd_ < 0; ++attempt) {
        path_ = QFile::encodeName(folder() + QLatin1Char('/') + QLatin1String(kPrefix) +
                                  QString::number(QRandomGenerator::global()->generate64(), 36));
        fd_ = ::open(path_.constData(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
        if (fd_ < 0 && errno != EEXIST)
            return;
    }
    if (fd_ < 0)
        return;
    // Locked before its line is written: a mark without its line is never taken for a killed write.
    if (::flock(fd_, LOCK_EX) != 0 || ::write(fd_, line.constData(), size_t(line.size())) != line.size() ||
        ::fsync(fd_) != 0) {
        ::unlink(path_.constData());
        ::close(fd_);
        fd_ = -1;
    }
}

BulkWriteMark::~BulkWriteMark()
{
    // The name goes while the lock is held: an unlocked mark is always a killed write's.
    if (fd_ >= 0) {
        ::unlink(path_.constData());
        ::close(fd_);
    }
}

} // namespace kelpo
