#pragma once
// The exchange file on disk. Every step works on the file it checked: the
// folder is opened once and held, a name inside it is never resolved
// through a link, and the copy back writes a new file in that folder and
// renames it over the name, so that no other file is ever written. The
// template and the working copy are read the same way. No widgets.
#include <QByteArray>
#include <QString>
#include <functional>

#include <sys/stat.h>
#include <sys/types.h>
#include <ctime>
#include <unistd.h>

namespace exchange {

// Why a file cannot serve as the exchange file, its template or the working copy.
enum class Refusal {
    None, SymbolicLink, NotRegularFile, MainDatabase, WorkingCopy, Template, Replaced,
    // Not one plain database: the engine would open and write the file it names.
    Continuation, Shadow, ShadowOf, Difference,
    // Not as the engine writes a database: the engine would read it otherwise, or wait on it.
    Damaged,
    // Another page size than the template's, which no exchange file of this system has.
    PageSize,
    // The engine did not finish opening the file within the time it is given.
    NotOpened,
    // Another program changed the file, or put another in its place, after the working copy was read.
    Changed
};

// The page size of the template the program makes, and so of every exchange file.
constexpr int kExchangePageSize = 8192;

// What a name is when it is not a regular file.
enum class FileKind { Unknown, Folder, Fifo, Device, Socket };

// The line that says why, after the file's path; a name that is not a
// regular file says what it is.
QString refusalText(Refusal r, FileKind kind = FileKind::Unknown);

// The files of the program that never serve as an exchange file.
struct ProgramFiles {
    QString mainDatabase;   // local path
    QString workingCopy;
    QString templateFile;
};

// The end of a step: a refused file (and which), or the system's text of a failure.
struct FileOutcome {
    Refusal refusal = Refusal::None;
    QString file;      // the refused file
    QString named;     // the other file it names, where that is why
    QString error;     // the system's text of a failure
    FileKind kind = FileKind::Unknown;   // what a NotRegularFile is
    bool stopped = false;  // a termination request stopped the copy; its part is removed
    bool ok() const { return refusal == Refusal::None && error.isEmpty() && !stopped; }
};

class ExchangeFile {
public:
    explicit ExchangeFile(const ProgramFiles& files) : files_(files) {}
    ~ExchangeFile();
    ExchangeFile(const ExchangeFile&) = delete;
    ExchangeFile& operator=(const ExchangeFile&) = delete;

    // Opens the folder of path (a link to the folder is followed, once) and
    // removes what interrupted copies back left there (see CopyBackStep).
    FileOutcome open(const QString& path);
    const QString& path() const { return path_; }

    // The exchange file as its name stands now; a missing file is fine.
    FileOutcome check() const;
    // A new working copy (owner only) of the exchange file, or of the
    // template when there is none: each read from the file that was checked.
    // Holes of the file stay holes in the copy (and blocks of zeros become
    // holes), so that a file far larger than its pages fills no disk; a
    // termination request stops the copy between blocks (stopped) and the
    // part made is removed.
    // A file whose database names a continuation, a shadow or a difference
    // file, or whose header the engine would read otherwise than it looks,
    // is refused before the engine ever opens the copy.
    // The copy is made in its folder held open and stays open itself, so
    // that it is known by device and inode for as long as it is used.
    FileOutcome copyToWorkingCopy();
    // The file the working copy came from: the exchange file or the template.
    const QString& source() const { return source_; }
    // What the source was when it was read (device, inode, size, change
    // times): any change of the file, or another file, gives another value.
    const QByteArray& sourceIdentity() const { return sourceIdentity_; }
    // Replaces the exchange file by the working copy the program made (read
    // through its own handle, never by name): a new file in the held folder,
    // flushed and renamed over the name. On failure, or stopped by a
    // termination request, the file is as it was. A file that is no longer
    // as the working copy read it (another window's copy back, a file copied
    // or moved in its place, or one made where there was none) is refused
    // (Changed) and left as it is: it is compared before the copy and again,
    // under a lock of the folder, before the rename. A file whose change time
    // alone moved (new permissions, an access time) is the same file only
    // when its content is. After a copy back the file written is the one the
    // next copy back compares with.
    FileOutcome replaceFromWorkingCopy();
    // The working copy's name before the engine opens it: still the file made.
    FileOutcome checkWorkingCopy() const;
    // The file the engine attached, by the engine's id of it: the working
    // copy made, or the refusal of what it is instead.
    FileOutcome checkAttached(const QByteArray& engineFileId) const;

    // The steps of a copy back, in their order. Before it makes its new file
    // beside the exchange file, a copy back writes a record of it (the
    // folder, the new file's name, then its device and inode) beside the
    // working copy and holds it locked; the next opening of the folder removes
    // the files its unlocked records name, and nothing else.
    enum class CopyBackStep {
        RecordMade, Recorded, Created, FileRecorded, PartCopied, Copied, ModeSet, Synced, Checked, Renamed,
        FolderSynced
    };
    // Called after each step; a test stops the copy back there by throwing,
    // which leaves what a kill at that moment leaves.
    static std::function<void(CopyBackStep)> afterStep;
    // Called after each block either copy wrote or passed as a hole.
    static std::function<void()> afterBlock;
    // Called when a copy back finds the folder locked by another and waits.
    static std::function<void()> lockAwaited;

private:
    // What killed copies back into this folder left, by their records.
    void removeLeftovers() const;
    // The name holds the file as it was read (see ReadAs), or the refusal.
    FileOutcome unchangedSinceRead() const;
    void rememberRead(const struct stat& st, const QByteArray& header, const QByteArray& content);

    // The exchange file as the working copy read it, or that there was none.
    struct ReadAs {
        bool exists = false;
        dev_t device = 0;
        ino_t inode = 0;
        off_t size = 0;
        struct timespec modified {};
        struct timespec changed {};
        QByteArray header;    // checksum of its header page
        QByteArray content;   // digest of its content (see ContentDigest)
    };

    ProgramFiles files_;
    QString path_;
    QString name_;
    QString source_;
    QByteArray sourceIdentity_;
    ReadAs readAs_;
    int folder_ = -1;
    int copyFolder_ = -1;   // the folder of the working copy
    int copy_ = -1;         // the working copy made, open
};

// A name of its own for a window's working copy, in the program folder's
// Temporary/ that every session of the program folder shares: it carries the
// process and a random part. The copy goes with the window; one a killed
// window left goes at the next opening of an exchange file.
QString workingCopyName();

// The engine's id of a file (device and inode), as fb::Attachment::fileId gives it.
QByteArray engineFileId(dev_t device, ino_t inode);

// A file descriptor closed when it goes: a copy back stopped at any point
// leaves what a killed one leaves.
struct Fd {
    int fd = -1;
    Fd() = default;
    explicit Fd(int f) : fd(f) {}
    Fd(const Fd&) = delete;
    Fd& operator=(const Fd&) = delete;
    ~Fd()
    {
        if (fd >= 0)
            ::close(fd);
    }
};

// Writes every byte, going on after a signal; false on any failure.
bool writeAll(int fd, const char* data, ssize_t size);

} // namespace exchange
