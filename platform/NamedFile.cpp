/*
 * Finds out what a path really names and puts any refusal into words that continue a sentence
 * after the name. One entry point only asks the system with stat and opens nothing; the other
 * opens the file without waiting, checks the open descriptor and then reads at most a given number
 * of bytes. Both share the helpers that turn a file type or an errno value into text, where an
 * empty string means there is nothing to object to.
 */
#include "platform/NamedFile.h"

#include <QFile>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace kelpo {

namespace {

// Expects the result of stat or fstat, which follow links, so a link is judged by its target.
// Empty text stands for a regular file.
QString kindOf(const struct stat& st)
{
    if (S_ISFIFO(st.st_mode))
        return QStringLiteral("is a named pipe (FIFO), not a file");
    if (S_ISCHR(st.st_mode) || S_ISBLK(st.st_mode))
        return QStringLiteral("is a device, not a file");
    if (S_ISSOCK(st.st_mode))
        return QStringLiteral("is a socket, not a file");
    if (S_ISDIR(st.st_mode))
        return QStringLiteral("is a folder, not a file");
    if (!S_ISREG(st.st_mode))
        return QStringLiteral("is not a file");
    return QString();
}

// "… (through its links: /dev/zero)" when the name is not the file itself.
QString withTarget(const QByteArray& name, const QString& why)
{
    struct stat st {};
    char resolved[PATH_MAX];
    // lstat looks at the last part of the name only: a link among the folders before it adds
    // nothing to the text. When realpath cannot resolve the name, the reason goes out without the
    // target.
    if (::lstat(name.constData(), &st) != 0 || !S_ISLNK(st.st_mode) || !::realpath(name.constData(), resolved))
        return why;
    return why + QStringLiteral(" (through its links: %1)").arg(QFile::decodeName(resolved));
}

QString systemReason(int err)
{
    return QString::fromLocal8Bit(std::strerror(err));
}

// "lies below /srv/db, which is a named pipe (FIFO), not a folder": the
// first folder of the name that is none.
QString notAFolderOnTheWay(const QByteArray& name)
{
    // Cuts the name back one slash at a time and overwrites found on each hit, so the topmost
    // offender is left at the end. For /srv/db/a/b with a regular file /srv/db, stat fails on
    // /srv/db/a, /srv/db is noted, /srv is a folder, and the slash at position 0 ends the loop.
    QByteArray folder = name;
    QByteArray found;
    while (true) {
        const qsizetype slash = folder.lastIndexOf('/');
        if (slash <= 0)
            break;
        folder.truncate(slash);
        struct stat st {};
        if (::stat(folder.constData(), &st) == 0 && !S_ISDIR(st.st_mode))
            found = folder;
    }
    if (found.isEmpty())
        return QString();
    struct stat st {};
    ::stat(found.constData(), &st);
    QString kind = S_ISFIFO(st.st_mode)                        ? QStringLiteral("a named pipe (FIFO)")
                   : (S_ISCHR(st.st_mode) || S_ISBLK(st.st_mode)) ? QStringLiteral("a device")
                   : S_ISSOCK(st.st_mode)                      ? QStringLiteral("a socket")
                   : S_ISREG(st.st_mode)                       ? QStringLiteral("a file")
                                                               : QStringLiteral("something else");
    return QStringLiteral("lies below %1, which is %2, not a folder").arg(QFile::decodeName(found), kind);
}

QString errnoReason(const QByteArray& name, int err)
{
    switch (err) {
    case ELOOP:
        return QStringLiteral("passes through a loop of symbolic links");
    case ENAMETOOLONG:
        return QStringLiteral("is longer than the system takes for a file name");
    case ENOTDIR:
        return notAFolderOnTheWay(name);
    // Empty for the remaining codes, ENOENT among them: notAFileReason() then raises no objection
    // to a file still to be made, and readSmallFile() falls back to the system's own words.
    default:
        return QString();
    }
}

} // namespace

QString notAFileReason(const QString& path)
{
    const QByteArray name = QFile::encodeName(path);
    struct stat st {};
    if (::stat(name.constData(), &st) != 0)
        return errnoReason(name, errno);
    const QString kind = kindOf(st);
    return kind.isEmpty() ? kind : withTarget(name, kind);
}

SmallFile readSmallFile(const QString& path, qint64 limit)
{
    SmallFile out;
    const QByteArray name = QFile::encodeName(path);
    // Without waiting: opening a named pipe for reading would wait for a writer.
    const int fd = ::open(name.constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (fd < 0) {
        // Kept at once, because the calls below may overwrite errno.
        const int err = errno;
        struct stat st {};
        if (err == ENOENT) {
            // No file, unless the name is a link that leads nowhere.
            char target[PATH_MAX];
            const ssize_t n = ::readlink(name.constData(), target, sizeof target - 1);
            // readlink fails on a name that does not exist, so a plain missing file returns with
            // found false and refused empty. It writes no closing NUL, hence the explicit length.
            if (n > 0)
                out.refused = QStringLiteral("is a symbolic link to %1, which does not exist")
                                  .arg(QFile::decodeName(QByteArray(target, n)));
            return out;
        }
        // What the name is tells more than the error (a socket cannot be opened at all).
        if (::stat(name.constData(), &st) == 0) {
            if (const QString kind = kindOf(st); !kind.isEmpty()) {
                out.refused = withTarget(name, kind);
                return out;
            }
        }
        out.refused = errnoReason(name, err);
        if (out.refused.isEmpty())
            out.refused = QStringLiteral("cannot be opened: %1").arg(systemReason(err));
        return out;
    }
    // Closes the descriptor on every return from here on.
    struct FdCloser {
        int fd;
        ~FdCloser() { ::close(fd); }
    } closer{fd};
    // What was opened decides, not what the name shows now.
    struct stat st {};
    if (::fstat(fd, &st) != 0) {
        out.refused = QStringLiteral("cannot be read: %1").arg(systemReason(errno));
        return out;
    }
    // A named pipe or a folder can be opened with these flags without an error, so it is turned
    // away here, before the first read.
    if (const QString kind = kindOf(st); !kind.isEmpty()) {
        out.refused = withTarget(name, kind);
        return out;
    }
    if (st.st_size > limit) {
        out.refused = QStringLiteral("is %1 bytes long; at most %2 bytes are read from it")
                          .arg(qint64(st.st_size))
                          .arg(limit);
        return out;
    }
    // A regular file: reads never block; it may still grow meanwhile.
    const int flags = ::fcntl(fd, F_GETFL);
    if (flags >= 0)
        ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK);
    QByteArray data;
    data.reserve(qsizetype(st.st_size) + 1);
    char buf[65536];
    // Asks for up to one byte more than the limit, since the file may have grown after fstat. With
    // a limit of 100, a file of 100 bytes gives 100, then the request for one more gives 0 and the
    // file is accepted; if a 101st byte arrives, the loop ends and the size check below refuses
    // it.
    while (data.size() <= limit) {
        const ssize_t n = ::read(fd, buf, size_t(std::min<qint64>(sizeof buf, limit + 1 - data.size())));
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0) {
            out.refused = QStringLiteral("cannot be read: %1").arg(systemReason(errno));
            return out;
        }
        if (n == 0)
            break;
        data.append(buf, n);
    }
    if (data.size() > limit) {
        out.refused = QStringLiteral("is longer than %1 bytes, the most that is read from it").arg(limit);
        return out;
    }
    // Set only once the whole file is in, so a failed read never hands out partial bytes. An empty
    // file counts as found, with empty bytes.
    out.found = true;
    out.bytes = std::move(data);
    return out;
}

} // namespace kelpo
