#include "exchange/ExchangeFile.h"

#include "platform/FbFileLayout.h"
#include "platform/TerminationSignals.h"

#include <QCryptographicHash>
#include <QFile>
#include <QThread>
#include <QRandomGenerator>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>
#include <functional>
#include <optional>
#include <vector>

namespace exchange {

QString refusalText(Refusal r, FileKind kind)
{
    if (r == Refusal::NotRegularFile) {
        switch (kind) {
        case FileKind::Folder: return QStringLiteral("It is a folder, not a file: the exchange file is a file inside a folder.");
        case FileKind::Fifo:
            return QStringLiteral("It is a named pipe (FIFO), not a file: it holds no database, and reading it would "
                                  "wait for another program to write into it.");
        case FileKind::Device: return QStringLiteral("It is a device, not a file: it holds no database.");
        case FileKind::Socket: return QStringLiteral("It is a socket, not a file: it holds no database.");
        case FileKind::Unknown: break;
        }
    }
    switch (r) {
    case Refusal::SymbolicLink: return QStringLiteral("It is a symbolic link; only the file itself can be used.");
    case Refusal::NotRegularFile: return QStringLiteral("It is not a regular file.");
    case Refusal::MainDatabase: return QStringLiteral("It is the main database.");
    case Refusal::WorkingCopy: return QStringLiteral("It is the working copy of the exchange file.");
    case Refusal::Template: return QStringLiteral("It is the empty template of the exchange file.");
    case Refusal::Replaced: return QStringLiteral("It is no longer the working copy the program made: another file took its name.");
    case Refusal::Continuation:
        return QStringLiteral("It is not one plain database: it names a continuation file, which the database engine "
                              "would open and write into:");
    case Refusal::Shadow:
        return QStringLiteral("It is not one plain database: it names a shadow file, which the database engine would "
                              "open and write into:");
    case Refusal::ShadowOf: return QStringLiteral("It is the shadow of another database, not a database of its own:");
    case Refusal::Difference:
        return QStringLiteral("It is not one plain database: it declares a difference file of a backup, which the "
                              "database engine opens and writes into while the file is locked for that backup.");
    case Refusal::Damaged:
        return QStringLiteral("It is damaged: its first pages are not as the database engine writes them (the page "
                              "size, the whole pages or the entries of its header), so the engine would read it "
                              "otherwise than it looks.");
    case Refusal::PageSize:
        return QStringLiteral("Its page size is not that of the exchange files of this system (%1 bytes, as their "
                              "template has): it was not made by this system, and the database engine could wait on "
                              "it without end.").arg(kExchangePageSize);
    case Refusal::NotOpened:
        return QStringLiteral("The database engine did not finish opening it in the time it is given: it is not as "
                              "this system makes its exchange files, and the engine would wait on it without end.");
    case Refusal::Changed:
        return QStringLiteral("Another program changed it after this window read it (another exchange window, or a "
                              "file copied or moved in its place): this window did not write over that change.");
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

FileKind kindOf(mode_t mode)
{
    if (S_ISDIR(mode))
        return FileKind::Folder;
    if (S_ISFIFO(mode))
        return FileKind::Fifo;
    if (S_ISCHR(mode) || S_ISBLK(mode))
        return FileKind::Device;
    if (S_ISSOCK(mode))
        return FileKind::Socket;
    return FileKind::Unknown;
}

// The refusal of what a name is, said in words when it is no regular file.
FileOutcome refused(Refusal r, const QString& file, const struct stat& st)
{
    FileOutcome o = refused(r, file);
    if (r == Refusal::NotRegularFile)
        o.kind = kindOf(st.st_mode);
    return o;
}

FileOutcome stoppedOutcome()
{
    FileOutcome o;
    o.stopped = true;
    return o;
}

// The files a file must not be, as they are now; a missing one is none.
bool isFile(const struct stat& st, const QString& path)
{
    struct stat other {};
    return !path.isEmpty() && ::stat(QFile::encodeName(path).constData(), &other) == 0 &&
           other.st_dev == st.st_dev && other.st_ino == st.st_ino;
}

QString folderOf(const QString& path);

// The name a window gives its working copy: the prefix, the window's
// process id, six letters or digits, ".fdb". The process id, when the name
// is one.
const QByteArray kWorkingCopyPrefix = "KelpoTEMPExchange.";
std::optional<pid_t> workingCopyProcess(const QByteArray& name)
{
    if (!name.startsWith(kWorkingCopyPrefix) || !name.endsWith(".fdb"))
        return std::nullopt;
    const QList<QByteArray> parts =
        name.mid(kWorkingCopyPrefix.size(), name.size() - kWorkingCopyPrefix.size() - 4).split('.');
    if (parts.size() != 2 || parts[0].isEmpty() || parts[0].size() > 9 || parts[1].size() != 6)
        return std::nullopt;
    for (const char c : parts[0])
        if (c < '0' || c > '9')
            return std::nullopt;
    for (const char c : parts[1])
        if (!std::isalnum(static_cast<unsigned char>(c)))
            return std::nullopt;
    return pid_t(parts[0].toInt());
}

// A working copy of any window of the program folder (each has its own).
bool isAnyWorkingCopy(const struct stat& st, const QString& workingCopy)
{
    if (isFile(st, workingCopy))
        return true;
    if (workingCopy.isEmpty())
        return false;
    const int folder =
        ::open(QFile::encodeName(folderOf(workingCopy)).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    DIR* dir = folder >= 0 ? ::fdopendir(folder) : nullptr;
    if (!dir) {
        if (folder >= 0)
            ::close(folder);
        return false;
    }
    bool found = false;
    while (const dirent* e = ::readdir(dir)) {
        struct stat other {};
        if (workingCopyProcess(QByteArray(e->d_name)) &&
            ::fstatat(::dirfd(dir), e->d_name, &other, AT_SYMLINK_NOFOLLOW) == 0 && other.st_dev == st.st_dev &&
            other.st_ino == st.st_ino) {
            found = true;
            break;
        }
    }
    ::closedir(dir);
    return found;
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
    if (g.workingCopy && isAnyWorkingCopy(st, f.workingCopy))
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
        return refused(r, path, st);
    }
    return {};
}


bool allZero(const char* data, size_t size)
{
    for (size_t i = 0; i < size; ++i)
        if (data[i] != 0)
            return false;
    return true;
}

bool writeAllAt(int fd, const char* data, size_t size, off_t at)
{
    while (size > 0) {
        const ssize_t n = ::pwrite(fd, data, size, at);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        data += n;
        size -= size_t(n);
        at += n;
    }
    return true;
}

// Each block of a file's data in order, a megabyte at most: holes are passed
// over. A termination request stops the walk between blocks. 0, ECANCELED
// when stopped, the errno of the failure, or what `block` returned; *end is
// where the data read ended.
int eachBlock(int in, const std::function<int(off_t at, const char* data, size_t size)>& block, off_t* end)
{
    constexpr size_t kBlock = 1 << 20;
    std::vector<char> buf(kBlock);
    off_t pos = 0;
    for (;;) {
        if (kelpo::TerminationSignals::requested())
            return ECANCELED;
        off_t data = ::lseek(in, pos, SEEK_DATA);
        if (data < 0) {
            if (errno == ENXIO)
                break;   // no data after pos: the rest is a hole
            if (errno != EINVAL)
                return errno;
            data = pos;   // a file system that knows no holes
        }
        // Up to the next hole, a block at most.
        off_t hole = ::lseek(in, data, SEEK_HOLE);
        size_t want = kBlock;
        if (hole > data && size_t(hole - data) < want)
            want = size_t(hole - data);
        const ssize_t n = ::pread(in, buf.data(), want, data);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            return errno;
        if (n == 0)
            break;
        if (const int err = block(data, buf.data(), size_t(n)))
            return err;
        pos = data + n;
    }
    *end = pos;
    return 0;
}

// A digest of a file's content, the same however its zeros are stored:
// each page that holds more than zeros, by its place. Files of one size and
// one digest hold the same bytes.
class ContentDigest {
public:
    void add(off_t at, const char* data, size_t size)
    {
        while (size > 0) {
            const qint64 page = at / kExchangePageSize;
            if (page != page_) {
                flush();
                page_ = page;
            }
            const size_t in = size_t(at % kExchangePageSize);
            const size_t n = std::min(size, size_t(kExchangePageSize) - in);
            std::memcpy(bytes_.data() + in, data, n);
            at += off_t(n);
            data += n;
            size -= n;
        }
    }
    QByteArray result()
    {
        flush();
        return hash_.result();
    }

private:
    void flush()
    {
        if (page_ >= 0 && !allZero(bytes_.constData(), size_t(bytes_.size()))) {
            const quint64 place = quint64(page_);
            hash_.addData(QByteArrayView(reinterpret_cast<const char*>(&place), sizeof place));
            hash_.addData(bytes_);
        }
        bytes_.fill('\0');
        page_ = -1;
    }
    QCryptographicHash hash_{QCryptographicHash::Sha256};
    QByteArray bytes_ = QByteArray(kExchangePageSize, '\0');
    qint64 page_ = -1;
};

// The whole file, holes kept as holes: only where the file holds data is
// read, a block of zeros is passed over, and the copy gets the file's length
// at the end; `digest`, where given, takes what was read. A termination
// request stops it between blocks. 0, ECANCELED when stopped, or the errno
// of the failure.
int copyAll(int in, int out, ContentDigest* digest, std::function<void()> afterFirstBlock = {})
{
    off_t pos = 0;
    int err = eachBlock(
        in,
        [&](off_t at, const char* data, size_t n) {
            if (digest)
                digest->add(at, data, n);
            if (!allZero(data, n) && !writeAllAt(out, data, n, at))
                return errno ? errno : EIO;
            if (afterFirstBlock) {
                afterFirstBlock();
                afterFirstBlock = nullptr;
            }
            if (ExchangeFile::afterBlock)
                ExchangeFile::afterBlock();
            return 0;
        },
        &pos);
    if (err)
        return err;
    if (kelpo::TerminationSignals::requested())
        return ECANCELED;
    struct stat st {};
    if (::fstat(in, &st) != 0)
        return errno;
    if (::ftruncate(out, std::max(pos, st.st_size)) != 0)
        return errno;
    return 0;
}

// The content digest of the file open at fd; 0, ECANCELED or the errno.
int digestOf(int fd, QByteArray* result)
{
    ContentDigest digest;
    off_t end = 0;
    const int err = eachBlock(
        fd,
        [&](off_t at, const char* data, size_t n) {
            digest.add(at, data, n);
            return 0;
        },
        &end);
    if (!err)
        *result = digest.result();
    return err;
}

// A copy back creates its new file with this mode and gives it the file's
// own mode once its device and inode are recorded.
constexpr mode_t kCopyingMode = S_IWUSR;

// The record of a copy back: a file of the program's own beside the working
// copy, written before the new file exists and held locked while it runs.
const char kRecordPrefix[] = "KelpoCopyBack.";


QByteArray randomSuffix()
{
    static const char kChars[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
    QByteArray out;
    for (int i = 0; i < 6; ++i)
        out += kChars[QRandomGenerator::global()->bounded(int(sizeof(kChars) - 1))];
    return out;
}

// The path of an open folder as the system resolves it.
QByteArray realPathOf(int folder)
{
    char buf[4096];
    const QByteArray link = "/proc/self/fd/" + QByteArray::number(folder);
    const ssize_t n = ::readlink(link.constData(), buf, sizeof buf);
    return n > 0 && size_t(n) < sizeof buf ? QByteArray(buf, n) : QByteArray();
}

// Writes the whole line and puts it on the disk.
int appendLine(int fd, const QByteArray& line)
{
    if (::lseek(fd, 0, SEEK_END) < 0 || !writeAll(fd, line.constData(), line.size()))
        return errno ? errno : EIO;
    return ::fsync(fd) != 0 ? errno : 0;
}

// A record as read back: the folder and name of the new file, and its
// device and inode once they were written.
struct Record {
    bool complete = false;   // the line naming the file was written whole
    dev_t folderDevice = 0;
    ino_t folderInode = 0;
    QByteArray folderPath;
    QByteArray name;
    bool fileKnown = false;
    dev_t fileDevice = 0;
    ino_t fileInode = 0;
};

// The bytes the writer of a record writes in a field: decimal digits, or
// the hex digits of QByteArray::toHex.
bool onlyBytes(const QByteArray& field, const char* allowed)
{
    if (field.isEmpty())
        return false;
    for (const char c : field)
        if (!std::strchr(allowed, c) || c == '\0')
            return false;
    return true;
}
constexpr char kDecimal[] = "0123456789";
constexpr char kHex[] = "0123456789abcdef";

// The name a copy back gives its new file: "." + the exchange file's name +
// ".copying-" + six letters or digits, in the folder itself.
bool isCopyName(const QByteArray& name)
{
    static const QByteArray kMark = ".copying-";
    const qsizetype mark = name.lastIndexOf(kMark);
    if (!name.startsWith('.') || mark < 2 || name.size() != mark + kMark.size() + 6 || name.contains('/') ||
        name.contains('\0'))
        return false;
    for (qsizetype i = mark + kMark.size(); i < name.size(); ++i)
        if (!std::isalnum(static_cast<unsigned char>(name[i])))
            return false;
    return true;
}

// A text is a record only as its writer writes it: whole lines of the two
// forms, each field of the bytes its writer puts there, the name one a copy
// back gives its new file.
std::optional<Record> parseRecord(const QByteArray& text)
{
    Record r;
    const QList<QByteArray> lines = text.split('\n');
    for (qsizetype i = 0; i < lines.size(); ++i) {
        const QByteArray& line = lines[i];
        // The last piece has no line end: a copy back stopped mid-write left it.
        if (i == lines.size() - 1)
            break;
        const QList<QByteArray> f = line.split(' ');
        if (i == 0 && f.size() == 5 && f[0] == "copy" && onlyBytes(f[1], kDecimal) && onlyBytes(f[2], kDecimal) &&
            onlyBytes(f[3], kHex) && onlyBytes(f[4], kHex) && f[3].size() % 2 == 0 && f[4].size() % 2 == 0) {
            r.folderDevice = dev_t(f[1].toULongLong());
            r.folderInode = ino_t(f[2].toULongLong());
            r.folderPath = QByteArray::fromHex(f[3]);
            r.name = QByteArray::fromHex(f[4]);
            // A name the copy back never gives its new file: no record of it.
            if (!isCopyName(r.name))
                return std::nullopt;
            r.complete = true;
        } else if (i == 1 && r.complete && f.size() == 3 && f[0] == "file" && onlyBytes(f[1], kDecimal) &&
                   onlyBytes(f[2], kDecimal)) {
            r.fileKnown = true;
            r.fileDevice = dev_t(f[1].toULongLong());
            r.fileInode = ino_t(f[2].toULongLong());
        } else {
            return std::nullopt;
        }
    }
    return r;
}


QByteArray readAll(int fd)
{
    QByteArray out;
    char buf[4096];
    for (;;) {
        const ssize_t n = ::read(fd, buf, sizeof buf);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0 || out.size() > 65536)
            return out;
        out.append(buf, n);
    }
}

QString folderOf(const QString& path)
{
    const qsizetype slash = path.lastIndexOf(QLatin1Char('/'));
    return slash < 0 ? QStringLiteral(".") : slash == 0 ? QStringLiteral("/") : path.left(slash);
}

QString nameOf(const QString& path)
{
    return path.mid(path.lastIndexOf(QLatin1Char('/')) + 1);
}

// A checksum of a file's header page; nothing when it cannot be read.
std::optional<QByteArray> headerChecksum(int fd)
{
    QByteArray page(kExchangePageSize, Qt::Uninitialized);
    qsizetype got = 0;
    while (got < page.size()) {
        const ssize_t n = ::pread(fd, page.data() + got, size_t(page.size() - got), off_t(got));
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            return std::nullopt;
        if (n == 0)
            break;
        got += n;
    }
    page.truncate(got);
    return QCryptographicHash::hash(page, QCryptographicHash::Sha256);
}

bool sameTime(const struct timespec& a, const struct timespec& b)
{
    return a.tv_sec == b.tv_sec && a.tv_nsec == b.tv_nsec;
}

// Copies back into one folder by this program check and rename one after
// the other. Only where the folder can be locked, and a holder that does
// not let go within 10 s is passed by: the check itself still guards.
class FolderLock {
public:
    explicit FolderLock(int folder) : folder_(folder)
    {
        for (int waited = 0; waited < 10000; waited += 10) {
            if (::flock(folder_, LOCK_EX | LOCK_NB) == 0) {
                held_ = true;
                return;
            }
            if (errno != EWOULDBLOCK && errno != EINTR)
                return;
            if (kelpo::TerminationSignals::requested())
                return;
            if (waited == 0 && ExchangeFile::lockAwaited)
                ExchangeFile::lockAwaited();
            QThread::msleep(10);
        }
    }
    ~FolderLock()
    {
        if (held_)
            ::flock(folder_, LOCK_UN);
    }
    FolderLock(const FolderLock&) = delete;
    FolderLock& operator=(const FolderLock&) = delete;

private:
    int folder_;
    bool held_ = false;
};

} // namespace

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

QByteArray engineFileId(dev_t device, ino_t inode)
{
    // The engine's form: the bytes of st_dev and then st_ino, in hex.
    QByteArray raw(reinterpret_cast<const char*>(&device), sizeof device);
    raw.append(reinterpret_cast<const char*>(&inode), sizeof inode);
    return raw.toHex();
}

QString workingCopyName()
{
    return QString::fromLatin1(kWorkingCopyPrefix + QByteArray::number(qlonglong(::getpid())) + '.' + randomSuffix() +
                               ".fdb");
}

ExchangeFile::~ExchangeFile()
{
    // The working copy made goes with it, should its name still hold it.
    if (copy_ >= 0 && copyFolder_ >= 0) {
        const QByteArray copy = QFile::encodeName(nameOf(files_.workingCopy));
        struct stat mine {}, named {};
        if (::fstat(copy_, &mine) == 0 && ::fstatat(copyFolder_, copy.constData(), &named, AT_SYMLINK_NOFOLLOW) == 0 &&
            mine.st_dev == named.st_dev && mine.st_ino == named.st_ino)
            ::unlinkat(copyFolder_, copy.constData(), 0);
    }
    for (int fd : {folder_, copyFolder_, copy_})
        if (fd >= 0)
            ::close(fd);
}

std::function<void(ExchangeFile::CopyBackStep)> ExchangeFile::afterStep;
std::function<void()> ExchangeFile::afterBlock;
std::function<void()> ExchangeFile::lockAwaited;

FileOutcome ExchangeFile::open(const QString& path)
{
    if (folder_ >= 0)
        ::close(folder_);
    path_ = path;
    name_ = nameOf(path);
    folder_ = ::open(QFile::encodeName(folderOf(path)).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (folder_ < 0)
        return failed(errno);
    if (name_.isEmpty()) {
        FileOutcome o = refused(Refusal::NotRegularFile, path);
        o.kind = FileKind::Folder;
        return o;
    }
    removeLeftovers();
    return {};
}

void ExchangeFile::removeLeftovers() const
{
    const Fd records(::open(QFile::encodeName(folderOf(files_.workingCopy)).constData(),
                            O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    struct stat here {};
    if (records.fd < 0 || ::fstat(folder_, &here) != 0)
        return;
    const QByteArray herePath = realPathOf(folder_);
    const int listFd = ::dup(records.fd);
    DIR* dir = listFd >= 0 ? ::fdopendir(listFd) : nullptr;
    if (!dir) {
        if (listFd >= 0)
            ::close(listFd);
        return;
    }
    QList<QByteArray> names, copies;
    while (const dirent* e = ::readdir(dir)) {
        const QByteArray n(e->d_name);
        if (n.startsWith(kRecordPrefix))
            names << n;
        else if (workingCopyProcess(n))
            copies << n;
    }
    ::closedir(dir);

    // Working copies of windows that no longer run: of the program's name,
    // this user's, one link, their process gone and no window holding them.
    const QByteArray own = QFile::encodeName(nameOf(files_.workingCopy));
    for (const QByteArray& n : copies) {
        const pid_t pid = *workingCopyProcess(n);
        if (n == own || ::kill(pid, 0) == 0 || errno != ESRCH)
            continue;
        const Fd left(::openat(records.fd, n.constData(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
        struct stat st {}, named {};
        struct flock held {};
        held.l_type = F_WRLCK;
        held.l_whence = SEEK_SET;
        if (left.fd < 0 || ::fstat(left.fd, &st) != 0 || !S_ISREG(st.st_mode) || st.st_uid != ::geteuid() ||
            st.st_nlink != 1 || ::fcntl(left.fd, F_OFD_GETLK, &held) != 0 || held.l_type != F_UNLCK)
            continue;
        if (::fstatat(records.fd, n.constData(), &named, AT_SYMLINK_NOFOLLOW) == 0 && named.st_dev == st.st_dev &&
            named.st_ino == st.st_ino)
            ::unlinkat(records.fd, n.constData(), 0);
    }

    for (const QByteArray& n : names) {
        const Fd rec(::openat(records.fd, n.constData(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
        struct stat rs {};
        // A copy back at work holds its record locked.
        if (rec.fd < 0 || ::fstat(rec.fd, &rs) != 0 || !S_ISREG(rs.st_mode) || rs.st_uid != ::geteuid() ||
            ::flock(rec.fd, LOCK_EX | LOCK_NB) != 0)
            continue;
        const QByteArray text = readAll(rec.fd);
        // Only a record of a copy back: one stopped before its first line is empty.
        if (!text.isEmpty() && !text.startsWith("copy "))
            continue;
        const std::optional<Record> parsed = parseRecord(text);
        // Not as its writer writes it: no record, and nothing it names is touched.
        if (!parsed)
            continue;
        const Record& r = *parsed;
        if (r.complete) {
            const bool sameFolder = (r.folderDevice == here.st_dev && r.folderInode == here.st_ino) ||
                                    (!herePath.isEmpty() && r.folderPath == herePath);
            // A record of another folder waits for that folder's opening.
            if (!sameFolder)
                continue;
            // Only a file of the name a copy back gives its new file; never
            // the exchange file, the template or another file of the program,
            // whatever a record says.
            const Fd left(r.name != QFile::encodeName(name_)
                              ? ::openat(folder_, r.name.constData(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC)
                              : -1);
            struct stat st {}, exchangeFile {};
            const auto isExchangeFile = [&] {
                return ::fstatat(folder_, QFile::encodeName(name_).constData(), &exchangeFile,
                                 AT_SYMLINK_NOFOLLOW) == 0 &&
                       exchangeFile.st_dev == st.st_dev && exchangeFile.st_ino == st.st_ino;
            };
            if (left.fd >= 0 && ::fstat(left.fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_nlink == 1 &&
                st.st_uid == ::geteuid() && classify(st, files_, {}) == Refusal::None && !isExchangeFile()) {
                // Its device and inode once recorded; before that, the folder's
                // device and the mode it was made with. Another device is not ours.
                const bool mine = r.fileKnown ? st.st_dev == r.fileDevice && st.st_ino == r.fileInode
                                              : st.st_dev == r.folderDevice && (st.st_mode & 07777) == kCopyingMode;
                if (mine)
                    ::unlinkat(folder_, r.name.constData(), 0);
            }
        }
        ::unlinkat(records.fd, n.constData(), 0);
    }
}

FileOutcome ExchangeFile::check() const
{
    if (folder_ < 0)
        return failed(EBADF);
    struct stat st {};
    if (::fstatat(folder_, QFile::encodeName(name_).constData(), &st, AT_SYMLINK_NOFOLLOW) != 0)
        return errno == ENOENT ? FileOutcome{} : failed(errno);
    const Refusal r = classify(st, files_, {});
    return r == Refusal::None ? FileOutcome{} : refused(r, path_, st);
}

FileOutcome ExchangeFile::copyToWorkingCopy()
{
    for (int* fd : {&copy_, &copyFolder_})
        if (*fd >= 0) {
            ::close(*fd);
            *fd = -1;
        }
    source_.clear();
    sourceIdentity_.clear();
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
            return refused(r, t, st);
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

    struct stat read {};
    ::fstat(in, &read);
    int err = 0;
    // A new file of our own; O_EXCL and O_NOFOLLOW refuse whatever took the name meanwhile.
    const int out =
        ::openat(copyFolder_, copy.constData(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (out < 0)
        err = errno;
    if (!err && ::fchmod(out, 0600) != 0)
        err = errno;
    // In use while this holds it: no cleanup of another window takes it.
    if (!err) {
        struct flock in_use {};
        in_use.l_type = F_RDLCK;
        in_use.l_whence = SEEK_SET;
        if (::fcntl(out, F_OFD_SETLK, &in_use) != 0)
            err = errno;
    }
    // What a copy back compares the name with: this file, or that there was none.
    ContentDigest digest;
    if (!err)
        err = copyAll(in, out, source == path_ ? &digest : nullptr);
    std::optional<QByteArray> header;
    if (!err && source == path_) {
        header = headerChecksum(in);
        if (!header)
            err = errno ? errno : EIO;
    }
    ::close(in);
    if (!err && ::fsync(out) != 0)
        err = errno;
    // What the engine would open beside the copy, read before it opens anything.
    FileOutcome layout;
    if (!err) {
        const fb::FileLayout l = fb::fileLayout(out, [] { return kelpo::TerminationSignals::requested() != 0; });
        if (l.stopped)
            err = ECANCELED;
        const Refusal r = l.other == fb::FileLayout::Other::Continuation ? Refusal::Continuation
                          : l.other == fb::FileLayout::Other::Shadow     ? Refusal::Shadow
                          : l.other == fb::FileLayout::Other::ShadowOf   ? Refusal::ShadowOf
                          : l.other == fb::FileLayout::Other::Difference ? Refusal::Difference
                          : l.other == fb::FileLayout::Other::Damaged    ? Refusal::Damaged
                          : l.pageSize != 0 && l.pageSize != kExchangePageSize ? Refusal::PageSize
                                                                         : Refusal::None;
        if (r != Refusal::None) {
            layout = refused(r, source);
            layout.named = l.path;
        }
    }
    if (err || !layout.ok()) {
        if (out >= 0) {
            // Only our own file goes, whatever took the name meanwhile.
            struct stat mine {}, named {};
            if (::fstat(out, &mine) == 0 &&
                ::fstatat(copyFolder_, copy.constData(), &named, AT_SYMLINK_NOFOLLOW) == 0 &&
                mine.st_dev == named.st_dev && mine.st_ino == named.st_ino)
                ::unlinkat(copyFolder_, copy.constData(), 0);
            ::close(out);
        }
        return err == ECANCELED ? stoppedOutcome() : err ? failed(err) : layout;
    }
    copy_ = out;
    source_ = source;
    readAs_ = ReadAs{};
    if (header)
        rememberRead(read, *header, digest.result());
    sourceIdentity_ = QByteArray::number(qulonglong(read.st_dev)) + ' ' + QByteArray::number(qulonglong(read.st_ino)) +
                      ' ' + QByteArray::number(qlonglong(read.st_size)) + ' ' +
                      QByteArray::number(qlonglong(read.st_mtim.tv_sec)) + '.' +
                      QByteArray::number(qlonglong(read.st_mtim.tv_nsec)) + ' ' +
                      QByteArray::number(qlonglong(read.st_ctim.tv_sec)) + '.' +
                      QByteArray::number(qlonglong(read.st_ctim.tv_nsec));
    return {};
}

void ExchangeFile::rememberRead(const struct stat& st, const QByteArray& header, const QByteArray& content)
{
    readAs_.exists = true;
    readAs_.device = st.st_dev;
    readAs_.inode = st.st_ino;
    readAs_.size = st.st_size;
    readAs_.modified = st.st_mtim;
    readAs_.changed = st.st_ctim;
    readAs_.header = header;
    readAs_.content = content;
}

FileOutcome ExchangeFile::unchangedSinceRead() const
{
    const QByteArray name = QFile::encodeName(name_);
    struct stat st {};
    if (::fstatat(folder_, name.constData(), &st, AT_SYMLINK_NOFOLLOW) != 0) {
        if (errno != ENOENT)
            return failed(errno);
        // Gone since: moved away or deleted by another program.
        return readAs_.exists ? refused(Refusal::Changed, path_) : FileOutcome{};
    }
    // Made where there was none.
    if (!readAs_.exists)
        return refused(Refusal::Changed, path_);
    // A file put in its place has another inode, one written in place
    // another modification time.
    if (!S_ISREG(st.st_mode) || st.st_dev != readAs_.device || st.st_ino != readAs_.inode ||
        st.st_size != readAs_.size || !sameTime(st.st_mtim, readAs_.modified))
        return refused(Refusal::Changed, path_);
    const Fd now(::openat(folder_, name.constData(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
    struct stat opened {};
    if (now.fd < 0 || ::fstat(now.fd, &opened) != 0)
        return errno == ENOENT || errno == ELOOP ? refused(Refusal::Changed, path_) : failed(errno);
    if (opened.st_dev != st.st_dev || opened.st_ino != st.st_ino)
        return refused(Refusal::Changed, path_);
    // The header page for file systems whose times are coarse.
    const std::optional<QByteArray> header = headerChecksum(now.fd);
    if (!header)
        return failed(errno);
    if (*header != readAs_.header)
        return refused(Refusal::Changed, path_);
    if (sameTime(opened.st_ctim, readAs_.changed))
        return {};
    // Only the change time moved: new permissions, an access time, or new
    // bytes put in under the old modification time. The content decides.
    QByteArray content;
    if (const int err = digestOf(now.fd, &content))
        return err == ECANCELED ? stoppedOutcome() : failed(err);
    return content == readAs_.content ? FileOutcome{} : refused(Refusal::Changed, path_);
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

FileOutcome ExchangeFile::replaceFromWorkingCopy()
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
    // Whatever changed the file since it was read stays: nothing is copied.
    if (FileOutcome o = unchangedSinceRead(); !o.ok())
        return o;

    // The copy made, through its own handle: whatever its name points at now is never read.
    if (copy_ < 0)
        return failed(EBADF);
    const Fd in(::dup(copy_));
    if (in.fd < 0)
        return failed(errno);
    if (::lseek(in.fd, 0, SEEK_SET) != 0)
        return failed(errno);
    struct stat folder {};
    if (::fstat(folder_, &folder) != 0)
        return failed(errno);
    const auto step = [](CopyBackStep s) {
        if (afterStep)
            afterStep(s);
    };

    // The record comes first, locked while this runs: whatever moment a kill
    // stops the copy back at, the next opening finds what it made, and only that.
    const Fd records(::open(QFile::encodeName(folderOf(files_.workingCopy)).constData(),
                            O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (records.fd < 0)
        return failed(errno);
    QByteArray recordName;
    Fd record;
    for (int attempt = 0; attempt < 100 && record.fd < 0; ++attempt) {
        recordName = kRecordPrefix + randomSuffix();
        record.fd = ::openat(records.fd, recordName.constData(),
                             O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
        if (record.fd < 0 && errno != EEXIST)
            break;
    }
    if (record.fd < 0)
        return failed(errno);
    ::flock(record.fd, LOCK_EX);
    step(CopyBackStep::RecordMade);

    QByteArray temp;
    int out = -1;
    int err = 0;
    const QByteArray folderPath = realPathOf(folder_);
    for (int attempt = 0; attempt < 100 && out < 0 && !err; ++attempt) {
        temp = "." + name + ".copying-" + randomSuffix();
        struct stat taken {};
        if (::fstatat(folder_, temp.constData(), &taken, AT_SYMLINK_NOFOLLOW) == 0)
            continue;
        // Each name is on the disk before a file of that name exists.
        err = ::ftruncate(record.fd, 0) != 0 ? errno : 0;
        if (!err)
            err = appendLine(record.fd, "copy " + QByteArray::number(quint64(folder.st_dev)) + ' ' +
                                            QByteArray::number(quint64(folder.st_ino)) + ' ' + folderPath.toHex() +
                                            ' ' + temp.toHex() + '\n');
        if (!err && attempt == 0) {
            ::fsync(records.fd);
            step(CopyBackStep::Recorded);
        }
        if (!err) {
            out = ::openat(folder_, temp.constData(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC,
                           kCopyingMode);
            if (out < 0 && errno != EEXIST)
                err = errno;
        }
    }
    if (out < 0 && !err)
        err = EEXIST;
    Fd outFd(out);
    const auto discard = [&] {
        // Only our own file goes, whatever took the name meanwhile.
        struct stat mine {}, named {};
        if (out >= 0 && ::fstat(out, &mine) == 0 &&
            ::fstatat(folder_, temp.constData(), &named, AT_SYMLINK_NOFOLLOW) == 0 && mine.st_dev == named.st_dev &&
            mine.st_ino == named.st_ino)
            ::unlinkat(folder_, temp.constData(), 0);
        ::unlinkat(records.fd, recordName.constData(), 0);
    };
    const auto fail = [&](int e) {
        discard();
        return failed(e);
    };
    if (err)
        return fail(err);
    step(CopyBackStep::Created);

    struct stat made {};
    err = ::fstat(out, &made) != 0 ? errno : 0;
    if (!err)
        err = appendLine(record.fd, "file " + QByteArray::number(quint64(made.st_dev)) + ' ' +
                                        QByteArray::number(quint64(made.st_ino)) + '\n');
    if (err)
        return fail(err);
    step(CopyBackStep::FileRecorded);

    // What the file will hold, for the next copy back to compare with.
    ContentDigest content;
    err = copyAll(in.fd, out, &content, [&] { step(CopyBackStep::PartCopied); });
    if (err == ECANCELED) {
        fail(err);
        return stoppedOutcome();
    }
    if (err)
        return fail(err);
    step(CopyBackStep::Copied);
    if (::fchmod(out, mode) != 0)
        return fail(errno);
    step(CopyBackStep::ModeSet);
    // Every byte on the disk before the rename makes it the file.
    if (::fsync(out) != 0)
        return fail(errno);
    step(CopyBackStep::Synced);
    const std::optional<QByteArray> header = headerChecksum(in.fd);
    if (!header)
        return fail(errno ? errno : EIO);
    {
        // The check and the rename as one, for every copy back of this
        // program into the folder: a change made while the copy was written
        // is not written over either.
        const FolderLock lock(folder_);
        if (kelpo::TerminationSignals::requested()) {
            discard();
            return stoppedOutcome();
        }
        if (FileOutcome o = unchangedSinceRead(); !o.ok()) {
            discard();
            return o;
        }
        step(CopyBackStep::Checked);
        // The name inside the held folder: a link swapped in meanwhile is replaced, never followed.
        if (::renameat(folder_, temp.constData(), folder_, name.constData()) != 0)
            return fail(errno);
        step(CopyBackStep::Renamed);
        ::fsync(folder_);
    }
    step(CopyBackStep::FolderSynced);
    ::unlinkat(records.fd, recordName.constData(), 0);
    // The file written is what the next copy back compares with, as the
    // folder shows it once the file is closed; should another have taken
    // the name already, the next copy back finds that.
    struct stat written {}, named {};
    const bool known = ::fstat(out, &written) == 0;
    ::close(outFd.fd);
    outFd.fd = -1;
    if (::fstatat(folder_, name.constData(), &named, AT_SYMLINK_NOFOLLOW) == 0 && known &&
        named.st_dev == written.st_dev && named.st_ino == written.st_ino)
        written = named;
    readAs_ = ReadAs{};
    if (known)
        rememberRead(written, *header, content.result());
    return {};
}

} // namespace exchange
