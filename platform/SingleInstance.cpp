/*
 * Takes and tests named locks with flock. The constructor gets a path from lockPath, checks the
 * opened file and tries for the exclusive lock without waiting; it ends with fd_ open, with error_
 * set, or refused with the holder's note in holder_, which may be empty. heldBy probes the same
 * file with a shared lock that it drops at once. The lock belongs to the open descriptor, so
 * closing it releases the name.
 */
#include "platform/SingleInstance.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace kelpo {

namespace {

QString systemError(int err)
{
    return QString::fromLocal8Bit(std::strerror(err));
}

// The fallback folder: made private when new, refused when it is a link, not
// ours or open to others.
QString privateFolder(const QString& dir, QString* error)
{
    const QByteArray native = QFile::encodeName(dir);
    // An existing folder is no error; old or new, it goes through the same checks below.
    if (::mkdir(native.constData(), 0700) != 0 && errno != EEXIST) {
        *error = QStringLiteral("The lock folder %1 cannot be made: %2").arg(dir, systemError(errno));
        return QString();
    }
    struct stat info;
    // lstat does not follow a link, so a link to a folder fails the S_ISDIR test.
    if (::lstat(native.constData(), &info) != 0) {
        *error = QStringLiteral("The lock folder %1 cannot be read: %2").arg(dir, systemError(errno));
        return QString();
    }
    if (!S_ISDIR(info.st_mode)) {
        *error = QStringLiteral("The lock folder %1 is not a folder.").arg(dir);
        return QString();
    }
    if (info.st_uid != ::getuid()) {
        *error = QStringLiteral("The lock folder %1 belongs to another user (uid %2).").arg(dir).arg(info.st_uid);
        return QString();
    }
    if ((info.st_mode & 0777) != 0700) {
        *error = QStringLiteral("The lock folder %1 is open to other users (mode %2, not 0700).")
                     .arg(dir, QString::number(info.st_mode & 0777, 8).rightJustified(4, QLatin1Char('0')));
        return QString();
    }
    return dir;
}

// The X server a DISPLAY names, as the server names itself: ":75",
// ":75.0" and "unix:75.1" are one server (the screen is no part of it, and
// "unix" is the local one).
QByteArray xServerOf(QByteArray display)
{
    // The last colon, since a host part may hold colons itself. "unix/:75.1" splits into "unix/"
    // and "75.1" and ends as ":75"; "tcp/host:75" ends as "host:75".
    const qsizetype colon = display.lastIndexOf(':');
    if (colon < 0)
        return display;
    QByteArray host = display.left(colon);
    QByteArray number = display.mid(colon + 1);
    if (const qsizetype dot = number.indexOf('.'); dot >= 0)
        number.truncate(dot);
    if (const qsizetype slash = host.lastIndexOf('/'); slash >= 0)   // "unix/:75", "tcp/host:75"
        host = host.mid(slash + 1);
    if (host == "unix")
        host.clear();
    return host + ':' + number;
}

} // namespace

QString SingleInstance::lockPath(const QString& name, QString* error)
{
    QString ignored;
    if (!error)
        error = &ignored;
    error->clear();
    QString dir = qEnvironmentVariable("XDG_RUNTIME_DIR");
    if (dir.isEmpty() || !QDir(dir).exists())
        dir = privateFolder(QDir::tempPath() + QStringLiteral("/kelpo-") + QString::number(::getuid()), error);
    if (dir.isEmpty())
        return QString();
    return dir + QLatin1Char('/') + name + QStringLiteral(".lock");
}

QString SingleInstance::sessionName(const QString& name, const QString& scope)
{
    // The line breaks keep the parts apart, so that text moving from one value to the next still
    // gives another key.
    QByteArray key = qgetenv("XDG_SESSION_ID") + '\n' + xServerOf(qgetenv("DISPLAY")) + '\n' +
                     qgetenv("WAYLAND_DISPLAY") + '\n';
    key += scope.toUtf8();
    // The hash keeps "/" and other characters of the scope out of the file name, and its length
    // fixed at 24 hex digits.
    return name + QLatin1Char('-') +
           QString::fromLatin1(QCryptographicHash::hash(key, QCryptographicHash::Sha256).toHex().left(24));
}

bool SingleInstance::heldBy(const QString& name, QString* note)
{
    if (note)
        note->clear();
    const QString path = lockPath(name);
    if (path.isEmpty())
        return false;
    // Opened without O_CREAT, so a look leaves no file behind; no file means no holder.
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
    if (fd < 0)
        return false;
    // A shared lock never keeps a holder out for long, nor another look.
    bool held = false;
    // Locks of separate opens conflict even within one process, so a name held by a guard of this
    // process counts as held too.
    if (::flock(fd, LOCK_SH | LOCK_NB) != 0) {
        // Other failures of flock say nothing about a holder and count as not held.
        held = errno == EWOULDBLOCK;
        if (held && note) {
            char buf[4096];
            const ssize_t n = ::pread(fd, buf, sizeof buf, 0);
            *note = n > 0 ? QString::fromUtf8(buf, int(n)) : QString();
        }
    }
    ::close(fd);
    return held;
}

SingleInstance::SingleInstance(const QString& name, const QString& note)
{
    const QString path = lockPath(name, &error_);
    if (path.isEmpty())
        return;
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (fd < 0) {
        error_ = QStringLiteral("The lock file %1 cannot be opened: %2").arg(path, systemError(errno));
        return;
    }
    struct stat info;
    // Checked on the descriptor, not the path, so the file examined is the very one that gets
    // locked.
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode) || info.st_uid != ::getuid()) {
        error_ = QStringLiteral("The lock file %1 is not a file of this user.").arg(path);
        ::close(fd);
        return;
    }
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        if (errno != EWOULDBLOCK) {
            error_ = QStringLiteral("The lock file %1 cannot be locked: %2").arg(path, systemError(errno));
        } else {
            char buf[4096];
            const ssize_t n = ::pread(fd, buf, sizeof buf, 0);
            // Empty as well when the holder has its lock but has not written its note yet.
            holder_ = n > 0 ? QString::fromUtf8(buf, int(n)) : QString();
        }
        ::close(fd);
        return;
    }
    fd_ = fd;
    const QByteArray text = note.toUtf8();
    // The note is touched only once the lock is held; earlier, a refused copy would wipe the
    // holder's. Truncating first removes the tail of a longer old note.
    if (::ftruncate(fd, 0) == 0 && !text.isEmpty()) {
        // Without the note a refused copy only cannot name this one.
        const ssize_t written = ::pwrite(fd, text.constData(), size_t(text.size()), 0);
        (void)written;
    }
}

SingleInstance::~SingleInstance()
{
    // The file stays in place. If it were deleted, one copy could lock the removed file it had
    // already opened while another locked a new one.
    if (fd_ >= 0)
        ::close(fd_);
}

} // namespace kelpo
