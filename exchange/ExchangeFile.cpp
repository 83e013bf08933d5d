#include "exchange/ExchangeFile.h"

#include <QFile>
#include <QRandomGenerator>
#include <QRegularExpression>

#include <cerrno>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace exchange {

QString refusalText(Refusal r)
{
    switch (r) {
    case Refusal::SymbolicLink: return QStringLiteral("It is a symbolic link; only the file itself can be used.");
    case Refusal::NotRegularFile: return QStringLiteral("It is not a regular file.");
    case Refusal::MainDatabase: return QStringLiteral("It is the main database.");
    case Refusal::WorkingCopy: return QStringLiteral("It is the working copy of the exchange file.");
    case Refusal::Template: return QStringLiteral("It is the empty template of the exchange file.");
    case Refusal::Replaced: return QStringLiteral("It is no longer the working copy the program made: another file took its name.");
    case Refusal::None: break;
    }
    return QString();
}

namespace {

QString systemError(int err)
{
    return QString::fromLocal8Bit(std::strerror(err));
}

FileOutcome failed(int err)
{
    FileOutcome o;
    o.error = systemError(err);
    return o;
}

FileOutcome refused(Refusal r, const QString& file)
{
    FileOutcome o;
    o.refusal = r;
    o.file = file;
    return o;
}

// The files a file must not be, as they are now; a missing one is none.
bool isFile(const struct stat& st, const QString& path)
{
    struct stat other {};
    return !path.isEmpty() && ::stat(QFile::encodeName(path).constData(), &other) == 0 &&
           other.st_dev == st.st_dev && other.st_ino == st.st_ino;
}

struct Guarded {
    bool mainDatabase = true;
    bool workingCopy = true;
    bool templateFile = true;
};

Refusal classify(const struct stat& st, const ProgramFiles& f, Guarded g)
{
    if (S_ISLNK(st.st_mode))
        return Refusal::SymbolicLink;
    if (!S_ISREG(st.st_mode))
        return Refusal::NotRegularFile;
    if (g.mainDatabase && isFile(st, f.mainDatabase))
        return Refusal::MainDatabase;
    if (g.workingCopy && isFile(st, f.workingCopy))
        return Refusal::WorkingCopy;
    if (g.templateFile && isFile(st, f.templateFile))
        return Refusal::Template;
    return Refusal::None;
}

// Opens a file for reading without following a link at its name; the
// refusal of what it is, or the system's error.
FileOutcome openChecked(int folder, const QString& name, const QString& path, const ProgramFiles& f, Guarded g,
                        int* fd)
{
    *fd = ::openat(folder, QFile::encodeName(name).constData(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (*fd < 0)
        return errno == ELOOP ? refused(Refusal::SymbolicLink, path) : failed(errno);
    struct stat st {};
    Refusal r = ::fstat(*fd, &st) == 0 ? classify(st, f, g) : Refusal::NotRegularFile;
    if (r != Refusal::None) {
        ::close(*fd);
        *fd = -1;
        return refused(r, path);
    }
    return {};
}

bool writeAll(int fd, const char* data, ssize_t size)
{
    while (size > 0) {
        const ssize_t n = ::write(fd, data, size_t(size));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        data += n;
        size -= n;
    }
    return true;
}

// 0 or the errno of the failure.
int copyAll(int in, int out)
{
    std::vector<char> buf(1 << 20);
    for (;;) {
        const ssize_t n = ::read(in, buf.data(), buf.size());
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            return errno;
        if (n == 0)
            return 0;
        if (!writeAll(out, buf.data(), n))
            return errno ? errno : EIO;
    }
}

// A copy back writes its new file with this mode until it renames it: a
// leftover of a killed copy back is told from a user's file of a like name.
constexpr mode_t kCopyingMode = S_IWUSR;

QString folderOf(const QString& path)
{
    const qsizetype slash = path.lastIndexOf(QLatin1Char('/'));
    return slash < 0 ? QStringLiteral(".") : slash == 0 ? QStringLiteral("/") : path.left(slash);
}

QString nameOf(const QString& path)
{
    return path.mid(path.lastIndexOf(QLatin1Char('/')) + 1);
}

} // namespace

QByteArray engineFileId(dev_t device, ino_t inode)
{
    // The engine's form: the bytes of st_dev and then st_ino, in hex.
    QByteArray raw(reinterpret_cast<const char*>(&device), sizeof device);
    raw.append(reinterpret_cast<const char*>(&inode), sizeof inode);
    return raw.toHex();
}

ExchangeFile::~ExchangeFile()
{
    for (int fd : {folder_, copyFolder_, copy_})
        if (fd >= 0)
            ::close(fd);
}

bool ExchangeFile::isLeftoverName(const QString& name, const QString& exchangeName)
{
    static const QRegularExpression suffix(QStringLiteral("^[A-Za-z0-9]{6}$"));
    const QString prefix = QLatin1Char('.') + exchangeName + QLatin1Char('.');
    return !exchangeName.isEmpty() && name.size() == prefix.size() + 6 && name.startsWith(prefix) &&
           suffix.match(name.mid(prefix.size())).hasMatch();
}

FileOutcome ExchangeFile::open(const QString& path)
{
    if (folder_ >= 0)
        ::close(folder_);
    path_ = path;
    name_ = nameOf(path);
    folder_ = ::open(QFile::encodeName(folderOf(path)).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (folder_ < 0)
        return failed(errno);
    if (name_.isEmpty())
        return refused(Refusal::NotRegularFile, path);

    // A copy back that is still running holds a lock on its file.
    const int listFd = ::dup(folder_);
    DIR* dir = listFd >= 0 ? ::fdopendir(listFd) : nullptr;
    if (!dir) {
        if (listFd >= 0)
            ::close(listFd);
        return {};
    }
    QList<QByteArray> leftovers;
    while (const dirent* e = ::readdir(dir))
        if (isLeftoverName(QFile::decodeName(e->d_name), name_))
            leftovers << QByteArray(e->d_name);
    ::closedir(dir);
    // Only what a copy back made: its mode while it copies, our own, no copy back at work on it.
    for (const QByteArray& n : leftovers) {
        const int fd = ::openat(folder_, n.constData(), O_WRONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
        if (fd < 0)
            continue;
        struct stat st {};
        if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && (st.st_mode & 07777) == kCopyingMode &&
            st.st_uid == ::geteuid() && ::flock(fd, LOCK_EX | LOCK_NB) == 0)
            ::unlinkat(folder_, n.constData(), 0);
        ::close(fd);
    }
    return {};
}

FileOutcome ExchangeFile::check() const
{
    if (folder_ < 0)
        return failed(EBADF);
    struct stat st {};
    if (::fstatat(folder_, QFile::encodeName(name_).constData(), &st, AT_SYMLINK_NOFOLLOW) != 0)
        return errno == ENOENT ? FileOutcome{} : failed(errno);
    const Refusal r = classify(st, files_, {});
    return r == Refusal::None ? FileOutcome{} : refused(r, path_);
}

FileOutcome ExchangeFile::copyToWorkingCopy()
{
    for (int* fd : {&copy_, &copyFolder_})
        if (*fd >= 0) {
            ::close(*fd);
            *fd = -1;
        }
    source_.clear();
    // The working copy itself chosen as the exchange file stays where it is.
    const FileOutcome checked = check();
    if (checked.refusal == Refusal::WorkingCopy)
        return checked;
    copyFolder_ = ::open(QFile::encodeName(folderOf(files_.workingCopy)).constData(),
                         O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (copyFolder_ < 0)
        return failed(errno);
    const QByteArray copy = QFile::encodeName(nameOf(files_.workingCopy));
    // The old copy goes first: a failed copy must not leave it to be exported into.
    if (::unlinkat(copyFolder_, copy.constData(), 0) != 0 && errno != ENOENT)
        return failed(errno);
    if (!checked.ok())
        return checked;
    const QString t = files_.templateFile;
    const Guarded templateGuard{true, true, false};
    struct stat st {};
    if (::lstat(QFile::encodeName(t).constData(), &st) == 0) {
        const Refusal r = classify(st, files_, templateGuard);
        if (r != Refusal::None)
            return refused(r, t);
    }
    int in = -1;
    FileOutcome o;
    QString source = path_;
    if (::fstatat(folder_, QFile::encodeName(name_).constData(), &st, AT_SYMLINK_NOFOLLOW) == 0) {
        o = openChecked(folder_, name_, path_, files_, {}, &in);
    } else if (errno != ENOENT) {
        return failed(errno);
    } else {
        // No exchange file yet: the template is copied, never written.
        source = t;
        const int tf = ::open(QFile::encodeName(folderOf(t)).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        if (tf < 0)
            return failed(errno);
        o = openChecked(tf, nameOf(t), t, files_, templateGuard, &in);
        ::close(tf);
    }
    if (in < 0)
        return o;

    int err = 0;
    // A new file of our own; O_EXCL and O_NOFOLLOW refuse whatever took the name meanwhile.
    const int out =
        ::openat(copyFolder_, copy.constData(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (out < 0)
        err = errno;
    if (!err && ::fchmod(out, 0600) != 0)
        err = errno;
    if (!err)
        err = copyAll(in, out);
    ::close(in);
    if (!err && ::fsync(out) != 0)
        err = errno;
    if (err) {
        if (out >= 0) {
            // Only our own file goes, whatever took the name meanwhile.
            struct stat mine {}, named {};
            if (::fstat(out, &mine) == 0 &&
                ::fstatat(copyFolder_, copy.constData(), &named, AT_SYMLINK_NOFOLLOW) == 0 &&
                mine.st_dev == named.st_dev && mine.st_ino == named.st_ino)
                ::unlinkat(copyFolder_, copy.constData(), 0);
            ::close(out);
        }
        return failed(err);
    }
    copy_ = out;
    source_ = source;
    return {};
}

FileOutcome ExchangeFile::checkWorkingCopy() const
{
    struct stat mine {};
    if (copy_ < 0 || ::fstat(copy_, &mine) != 0)
        return failed(EBADF);
    struct stat st {};
    if (::fstatat(copyFolder_, QFile::encodeName(nameOf(files_.workingCopy)).constData(), &st,
                  AT_SYMLINK_NOFOLLOW) != 0)
        return errno == ENOENT ? refused(Refusal::Replaced, files_.workingCopy) : failed(errno);
    if (st.st_dev == mine.st_dev && st.st_ino == mine.st_ino)
        return {};
    const Refusal r = classify(st, files_, Guarded{true, false, true});
    return refused(r == Refusal::None ? Refusal::Replaced : r, files_.workingCopy);
}

FileOutcome ExchangeFile::checkAttached(const QByteArray& id) const
{
    struct stat mine {};
    if (copy_ < 0 || ::fstat(copy_, &mine) != 0)
        return failed(EBADF);
    if (!id.isEmpty() && id == engineFileId(mine.st_dev, mine.st_ino))
        return {};
    struct stat main {};
    const QString mainDb = files_.mainDatabase;
    if (!mainDb.isEmpty() && ::stat(QFile::encodeName(mainDb).constData(), &main) == 0 &&
        id == engineFileId(main.st_dev, main.st_ino))
        return refused(Refusal::MainDatabase, files_.workingCopy);
    return refused(Refusal::Replaced, files_.workingCopy);
}

FileOutcome ExchangeFile::replaceFromWorkingCopy() const
{
    if (folder_ < 0)
        return failed(EBADF);
    // The name as it stands: an old file keeps its permissions, a new one is the owner's only.
    const QByteArray name = QFile::encodeName(name_);
    mode_t mode = 0600;
    struct stat old {};
    if (::fstatat(folder_, name.constData(), &old, AT_SYMLINK_NOFOLLOW) == 0) {
        const Refusal r = classify(old, files_, {});
        if (r != Refusal::None)
            return refused(r, path_);
        mode = old.st_mode & 0666;
    } else if (errno != ENOENT) {
        return failed(errno);
    }

    // The copy made, through its own handle: whatever its name points at now is never read.
    if (copy_ < 0)
        return failed(EBADF);
    const int in = ::dup(copy_);
    if (in < 0)
        return failed(errno);
    if (::lseek(in, 0, SEEK_SET) != 0) {
        const int err = errno;
        ::close(in);
        return failed(err);
    }

    static const char kChars[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
    QByteArray temp;
    int out = -1;
    for (int attempt = 0; attempt < 100 && out < 0; ++attempt) {
        temp = "." + name + ".";
        for (int i = 0; i < 6; ++i)
            temp += kChars[QRandomGenerator::global()->bounded(int(sizeof(kChars) - 1))];
        out = ::openat(folder_, temp.constData(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC,
                       kCopyingMode);
        if (out < 0 && errno != EEXIST)
            break;
    }
    if (out < 0) {
        const int err = errno;
        ::close(in);
        return failed(err);
    }
    // Held until the rename, so that the next opening of the folder leaves it alone.
    ::flock(out, LOCK_EX);
    // The copying mode marks it as ours until it is the file.
    int err = ::fchmod(out, kCopyingMode) != 0 ? errno : 0;
    if (!err)
        err = copyAll(in, out);
    ::close(in);
    if (!err && ::fchmod(out, mode) != 0)
        err = errno;
    // Every byte on the disk before the rename makes it the file.
    if (!err && ::fsync(out) != 0)
        err = errno;
    // The name inside the held folder: a link swapped in meanwhile is replaced, never followed.
    if (!err && ::renameat(folder_, temp.constData(), folder_, name.constData()) != 0)
        err = errno;
    if (err) {
        ::unlinkat(folder_, temp.constData(), 0);
        ::close(out);
        return failed(err);
    }
    ::close(out);
    ::fsync(folder_);
    return {};
}

} // namespace exchange
