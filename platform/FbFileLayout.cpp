#include "platform/FbFileLayout.h"

#include <QByteArray>
#include <QFile>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <sys/stat.h>
#include <unistd.h>

namespace fb {

namespace {

// The header page (page 0), as the engine of on-disk structure 12 writes it.
constexpr int kPageType = 0;           // byte: 1 for the header page, 5 for a data page
constexpr int kPageFlags = 1;          // byte
constexpr int kPageSize = 16;          // 16 bits
constexpr int kOdsVersion = 18;        // 16 bits: 12, with the Firebird flag 0x8000
constexpr int kHeaderFlags = 42;       // 16 bits
constexpr int kHeaderEnd = 66;         // 16 bits: the offset of the entry list's end mark
constexpr int kHeaderEntries = 132;    // the list of entries: type, length, bytes
constexpr quint8 kHeaderPage = 1;
constexpr quint8 kPageInventory = 2;   // page 1, always
constexpr quint8 kDataPage = 5;
constexpr quint16 kOds12 = 12;
constexpr quint16 kActiveShadow = 0x1;
constexpr quint16 kBackupState = 0xc00;   // locked for nbackup, or merging its changes back
constexpr quint8 kEntryEnd = 0;
constexpr quint8 kEntryRootFile = 1;   // of a shadow: the database it belongs to
constexpr quint8 kEntryFile = 2;       // the next file of a multi-file database
constexpr quint8 kEntryLastPage = 3;   // the last page of this file, with kEntryFile
constexpr quint8 kEntrySweep = 4;      // the sweep interval
constexpr quint8 kEntryDifference = 6; // the difference file of nbackup
constexpr quint8 kEntryBackupGuid = 7; // the mark of nbackup's last lock
constexpr quint8 kEncryptedPage = 0x80;

// The page sizes the engine makes (a smaller one asked for becomes 4096).
bool enginePageSize(int size)
{
    return size == 4096 || size == 8192 || size == 16384;
}

// A data page: its relation and its record slots (offset and length each).
constexpr int kDataRelation = 20;
constexpr int kDataCount = 22;
constexpr int kDataSlots = 24;
constexpr quint16 kRelationFiles = 10;   // RDB$FILES
constexpr quint16 kFileDifference = 0x20;   // RDB$FILE_FLAGS of a difference file

// A record: its flags and, for a whole current version, the compressed
// data after a header of 13 bytes.
constexpr int kRecordFlags = 10;
constexpr int kRecordData = 13;
constexpr quint16 kDeleted = 0x1, kOldVersion = 0x2, kFragment = 0x4, kIncomplete = 0x8, kBlob = 0x10,
                  kLongTransaction = 0x400;
// RDB$FILES decompressed: RDB$FILE_NAME (length, then text) after the null
// flags, RDB$FILE_FLAGS and RDB$SHADOW_NUMBER near the end.
constexpr int kFileNameLength = 4;
constexpr int kFileFlags = 272;
constexpr int kShadowNumber = 274;

quint16 u16(const char* p)
{
    quint16 v;
    std::memcpy(&v, p, sizeof v);
    return v;
}

// Whole bytes from offset on, or fewer at the end of the file.
qint64 readAt(int fd, char* buf, qint64 size, qint64 offset)
{
    qint64 done = 0;
    while (done < size) {
        const ssize_t n = ::pread(fd, buf + done, size_t(size - done), off_t(offset + done));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            break;
        done += n;
    }
    return done;
}

QString fileName(const char* p, int length)
{
    return QFile::decodeName(QByteArray(p, length));
}

// The engine's run-length form: a positive count of bytes taken as they
// are, or a negative count of repeats of the next byte.
QByteArray decompressed(const char* p, int size, int limit)
{
    QByteArray out;
    for (int i = 0; i < size && out.size() < limit;) {
        const int count = static_cast<signed char>(p[i++]);
        if (count > 0) {
            const int n = std::min(count, size - i);
            out.append(p + i, n);
            i += n;
        } else if (count < 0 && i < size) {
            out.append(-count, p[i++]);
        }
    }
    return out;
}

// The current rows of RDB$FILES: each names a continuation or a shadow.
FileLayout filesNamedInside(int fd, int pageSize, qint64 fileSize, const std::function<bool()>& stop)
{
    constexpr qint64 kChunk = 1 << 20;   // a multiple of every page size
    QByteArray buf(kChunk, Qt::Uninitialized);
    // Seeking for data moves the file offset, which is the caller's.
    const off_t offset = ::lseek(fd, 0, SEEK_CUR);
    const struct Restore {
        int fd;
        off_t offset;
        ~Restore()
        {
            if (offset >= 0)
                ::lseek(fd, offset, SEEK_SET);
        }
    } restore{fd, offset};
    for (qint64 at = pageSize; at < fileSize; at += kChunk) {
        if (stop && stop()) {
            FileLayout stopped;
            stopped.stopped = true;
            return stopped;
        }
        // A hole holds no page: on from the page where data begins again.
        const off_t data = ::lseek(fd, off_t(at), SEEK_DATA);
        if (data < 0 && errno == ENXIO)
            break;
        if (data > at)
            at = qint64(data) / pageSize * pageSize;
        const qint64 got = readAt(fd, buf.data(), kChunk, at);
        for (qint64 pageAt = 0; pageAt + pageSize <= got; pageAt += pageSize) {
            const char* page = buf.constData() + pageAt;
            if (quint8(page[kPageType]) != kDataPage || (quint8(page[kPageFlags]) & kEncryptedPage) ||
                u16(page + kDataRelation) != kRelationFiles)
                continue;
            const int count = u16(page + kDataCount);
            for (int slot = 0; slot < count && kDataSlots + 4 * (slot + 1) <= pageSize; ++slot) {
                const int offset = u16(page + kDataSlots + 4 * slot);
                const int length = u16(page + kDataSlots + 4 * slot + 2);
                if (length < kRecordData || offset + length > pageSize)
                    continue;
                const quint16 flags = u16(page + offset + kRecordFlags);
                // Deleted rows and older versions name nothing now.
                if (flags & (kDeleted | kOldVersion | kFragment | kBlob))
                    continue;
                FileLayout found{FileLayout::Other::Continuation, {}};
                if (!(flags & (kIncomplete | kLongTransaction))) {
                    const QByteArray row =
                        decompressed(page + offset + kRecordData, length - kRecordData, kShadowNumber + 2);
                    if (row.size() >= kFileNameLength + 2) {
                        const int n = u16(row.constData() + kFileNameLength);
                        if (kFileNameLength + 2 + n <= row.size())
                            found.path = fileName(row.constData() + kFileNameLength + 2, n);
                    }
                    if (row.size() >= kShadowNumber + 2 && u16(row.constData() + kShadowNumber) != 0)
                        found.other = FileLayout::Other::Shadow;
                    else if (row.size() >= kFileFlags + 2 && (u16(row.constData() + kFileFlags) & kFileDifference))
                        found.other = FileLayout::Other::Difference;
                } else {
                    found.other = FileLayout::Other::Shadow;
                }
                return found;
            }
        }
        if (got < kChunk)
            break;
    }
    return {};
}

FileLayout layoutOf(int fd, QByteArray& header, int pageSize, qint64 fileSize, const std::function<bool()>& stop);

} // namespace

FileLayout fileLayout(int fd, const std::function<bool()>& stop)
{
    struct stat st {};
    if (fd < 0 || ::fstat(fd, &st) != 0)
        return {};
    QByteArray header(1024, '\0');
    if (readAt(fd, header.data(), header.size(), 0) < header.size())
        return {};
    const char* h = header.constData();
    if (quint8(h[kPageType]) != kHeaderPage || (u16(h + kOdsVersion) & 0x7fff) != kOds12)
        return {};
    // What the engine trusts before it reads anything else: the page size,
    // whole pages, and the page inventory after the header.
    const int pageSize = u16(h + kPageSize);
    const FileLayout found = layoutOf(fd, header, pageSize, qint64(st.st_size), stop);
    FileLayout out{found.other, found.path, pageSize};
    out.stopped = found.stopped;
    return out;
}

namespace {

FileLayout layoutOf(int fd, QByteArray& header, int pageSize, qint64 fileSize, const std::function<bool()>& stop)
{
    using Other = FileLayout::Other;
    const char* h = header.constData();
    if (!enginePageSize(pageSize) || fileSize % pageSize != 0 || fileSize < 2 * qint64(pageSize))
        return {Other::Damaged, {}};
    header.resize(pageSize);
    char inventory = 0;
    if (readAt(fd, header.data(), pageSize, 0) < pageSize || readAt(fd, &inventory, 1, pageSize) < 1 ||
        quint8(inventory) != kPageInventory)
        return {Other::Damaged, {}};
    h = header.constData();

    // The entries as the engine reads them: up to their end mark, which the
    // engine writes where the header records it.
    const quint16 flags = u16(h + kHeaderFlags);
    const int recordedEnd = u16(h + kHeaderEnd);
    bool damaged = recordedEnd < kHeaderEntries;
    QString continuation, difference, root;
    bool hasContinuation = false, hasDifference = false;
    for (int at = kHeaderEntries;;) {
        if (at >= pageSize) {
            damaged = true;   // no end mark on the page
            break;
        }
        const quint8 type = quint8(h[at]);
        if (type == kEntryEnd) {
            damaged = damaged || at != recordedEnd;
            break;
        }
        if (at >= recordedEnd)
            damaged = true;
        if (at + 2 > pageSize || at + 2 + quint8(h[at + 1]) > pageSize) {
            damaged = true;
            break;
        }
        const int length = quint8(h[at + 1]);
        const QString name = fileName(h + at + 2, length);
        switch (type) {
        case kEntryFile:
            if (!hasContinuation)
                continuation = name;
            hasContinuation = true;
            break;
        case kEntryDifference:
            difference = name;
            hasDifference = true;
            break;
        case kEntryRootFile:
            root = name;
            break;
        case kEntryLastPage:
        case kEntrySweep:
        case kEntryBackupGuid:
            break;
        default:
            damaged = true;   // an entry the program does not know
        }
        at += 2 + length;
    }
    if (hasContinuation)
        return {Other::Continuation, continuation};
    // Locked for a backup, the engine writes into the difference file as it attaches.
    if (hasDifference || (flags & kBackupState))
        return {Other::Difference, difference};
    if (flags & kActiveShadow)
        return {Other::ShadowOf, root};
    if (damaged)
        return {Other::Damaged, {}};
    // A shadow is named only inside: the engine finds it in RDB$FILES as it attaches.
    return filesNamedInside(fd, pageSize, fileSize, stop);
}

} // namespace

} // namespace fb
