#pragma once
// Two windows (two programs, or two clients of one server) may have the same
// series open; a write must not silently overwrite what the other one stored
// after this window read the series, and a window that only looks must not
// make the other one's next save fail.
//
// The token is the record version of the series' header row (ST_0000). A
// window keeps the version it read (OpenSeries). Every user action that may
// write the series runs under one SeriesClaim: the action's first write
// takes it (WriteScope, the shared write statements), which is refused when
// the version is no longer the one the window read, when the series is gone,
// or when another claim of it is not finished. The claim then holds the
// header row in a transaction of its own until the action ends, so that
// another window's claim is refused meanwhile. At the end the claim compares
// the series' rows with what they were when it was taken: only a change
// moves the version (the held row is committed); unchanged rows (a list
// written back as it was read) roll the claim back and the version stays.
// Either way the window's version becomes the header's current one, so that
// its own writes never refuse its next one.
#include "platform/FbTransaction.h"

#include <QByteArray>
#include <memory>

namespace kelpo {

// The series a window has open and the header version it last read or wrote.
class OpenSeries {
public:
    void open(int mid, int institute, qlonglong version)
    {
        mid_ = mid;
        institute_ = institute;
        version_ = version;
    }
    void close() { open(0, 0, 0); }
    void keep(qlonglong version) { version_ = version; }
    int mid() const { return mid_; }
    int institute() const { return institute_; }
    qlonglong version() const { return version_; }
    // A series read from the database; a new one has nothing to compare yet.
    bool readFromDatabase() const { return mid_ != 0 && version_ != 0; }

private:
    int mid_ = 0;
    int institute_ = 0;
    qlonglong version_ = 0;
};

class SeriesClaim {
public:
    enum class Outcome {
        Claimed,            // the header is this action's until finish()
        ChangedElsewhere,   // another connection changed the series, or is saving it
        Deleted,            // the series is no longer stored
    };

    // Raised by a write of the action whose claim was refused: the write
    // stops before anything of it is done.
    // (No std::exception: a handler of database errors must not take it.)
    struct Refused {
        Outcome outcome;
    };

    // The header row's version now (in a transaction of its own); 0 when the
    // series has no header row.
    static qlonglong currentVersion(fb::Attachment& att, int mid, int institute);

    // The claim of one user action on the series `series` holds; nothing is
    // taken yet. While it lives it is the action's claim (see beforeWrite).
    SeriesClaim(fb::Attachment& att, OpenSeries& series);
    ~SeriesClaim();   // a claim not finished is rolled back
    SeriesClaim(const SeriesClaim&) = delete;
    SeriesClaim& operator=(const SeriesClaim&) = delete;

    // Checks the version and holds the header; notes what the series holds.
    // Taken once; later calls give the first outcome. A series not read from
    // the database (a new one) is claimed without a check.
    Outcome take();
    bool taken() const { return taken_; }
    // What take() found (Claimed while nothing was taken).
    Outcome outcome() const { return outcome_; }
    // The action writes the header row itself: the held row is let go (the
    // check stands), so that the action's own write is not locked out.
    void releaseHeader() noexcept;
    // The end of the action's writes: the version moves only when the
    // series' rows differ from those noted at take(); the window's version
    // becomes the header's current one.
    void finish();
    // Whether finish() found a change.
    bool changed() const { return changed_; }

    // The first write of an action takes the action's claim: a write on
    // `att` that begins while a claim on it lives calls this, which raises
    // Refused when the claim is refused. Without a claim it does nothing.
    static void beforeWrite(fb::Attachment& att);
    // Whether a claim lives on `att`: a write started within an action
    // joins its claim.
    static bool live(fb::Attachment& att);
    // The same for a write of the header row itself, which then lets the
    // held row go (the action's own write must not wait for its claim).
    static void beforeHeaderWrite(fb::Attachment& att);

private:
    // The innermost claim that lives on `att`; nullptr for none.
    static SeriesClaim* on(fb::Attachment& att);

    fb::Attachment& att_;
    OpenSeries& series_;
    std::unique_ptr<fb::Transaction> tr_;
    QByteArray before_;
    bool taken_ = false;
    bool finished_ = false;
    bool changed_ = false;
    Outcome outcome_ = Outcome::Claimed;
};

// What a series holds: a digest of its rows in every series table, read in
// `tr`. Lists of a few rows compare by content; the tables of readings and
// files by their rows' count and record versions.
QByteArray seriesDigest(fb::Transaction& tr, int mid, int institute);

} // namespace kelpo
