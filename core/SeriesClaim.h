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
// another window's claim is refused meanwhile. The action's own header write
// runs in that transaction (WriteScope::Writes::Header); its commit takes the
// hold again at once. At the end the claim compares the series' short lists
// with what they were when it was taken, and learns of writes to the long
// tables (readings, files, evaluation rows) from their writers (noteChange),
// so that its cost never grows with rows the action did not write: only a
// change moves the version (the held row is committed, its change date
// ST_0030_CHANGEDATE set to the day of the save, whatever page or command
// wrote); unchanged rows (a list written back as it was read) roll the
// claim back and the version and the date stay. The window then keeps the version its own commit made, never one
// another window made meanwhile; the program's other windows that held the
// version the claim started from keep it too (share), so that the program
// never refuses its own user's next save. A write of a series' rows on a
// guarded connection runs only under the claim of that series
// (guardSeriesWrites).
#include "platform/FbTransaction.h"

namespace fb {
class Statement;
}

#include <QByteArray>
#include <memory>

namespace kelpo {

// The series a window has open and the header version it last read or wrote.
// A window shares it with the program's other windows on one connection
// (SeriesClaim::share): a claim that ends in one of them hands its new
// version to those that held the version the claim started from.
class OpenSeries {
public:
    OpenSeries() = default;
    // A copy is a view of its own, shared with no one.
    OpenSeries(const OpenSeries& o) : mid_(o.mid_), institute_(o.institute_), version_(o.version_) {}
    OpenSeries& operator=(const OpenSeries& o)
    {
        mid_ = o.mid_;
        institute_ = o.institute_;
        version_ = o.version_;
        return *this;
    }
    ~OpenSeries();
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
        ChangedElsewhere,   // another connection changed the series since this window read it
        HeldElsewhere,      // unchanged, but another connection's action is writing it right now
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
    // Series `mid` as stored now (its institute and version), for a window
    // that shows no header of its own: its claim is refused only while
    // another one is unfinished, and its change moves the version.
    static OpenSeries storedNow(fb::Attachment& att, int mid);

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
    // The end of the action's writes: the version moves only when the
    // series' rows differ from those noted at take() or a writer noted a
    // change; the window keeps the version its own commit made.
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
    // A write of the action changed rows of the long tables (readings,
    // files, import descriptions, evaluation rows), which the claim does not
    // read back: the version moves at finish().
    static void noteChange(fb::Attachment& att);
    // The same when the write `st` just ran changed any row.
    static void noteChange(fb::Statement& st);
    // The action's writes so far were committed (a scope's commit, a shared
    // write statement's): a write refused later cannot take them back.
    static void noteCommit(fb::Attachment& att);

    // `view` is the series a window of the program on `att` shows: a claim
    // on `att` that ends with a new version hands it on to `view` when
    // `view` held the version the claim started from. Until `view` goes.
    static void share(fb::Attachment& att, OpenSeries& view);

    // From now on a write of a series' rows on `att` runs only under a live
    // claim of that series there (it takes the claim); without one, or when
    // the statement does not name the series of the rows it writes, it is
    // refused with std::logic_error before anything of it is done.
    static void guardSeriesWrites(fb::Attachment& att);

    // The transaction that holds the header, for the action's own header
    // write (taken first); nullptr when none holds it (a new series, or no
    // claim on `att`).
    static fb::Transaction* headerHold(fb::Attachment& att);
    // The header write in headerHold() is done: it is committed with the
    // day of the save as the change date, and the hold taken again at once.
    static void headerWritten(fb::Attachment& att);

private:
    // The innermost claim that lives on `att`; nullptr for none.
    static SeriesClaim* on(fb::Attachment& att);
    // The unfinished claim of series `mid` on `att`; nullptr for none.
    static SeriesClaim* of(fb::Attachment& att, int mid);
    void releaseHeader() noexcept;
    // The write guard's steps around the commit of a transaction that wrote
    // series rows: when it changed a claimed series, the series' change date
    // is written in it, and the claim holds the header again after it.
    static void beforeCommit(fb::Attachment& att, fb::Transaction& tr);
    static void afterCommit(fb::Attachment& att, fb::Transaction& tr, bool committed);
    // Holds the header again after the action's own header commit, which
    // made `own`; when someone else got in between, the claim is lost.
    void retake(qlonglong own);
    // The window keeps `version`, the one its claim's own commit made; the
    // program's other windows that held the version the claim started from
    // keep it too.
    void keep(qlonglong version);

    fb::Attachment& att_;
    OpenSeries& series_;
    std::unique_ptr<fb::Transaction> tr_;
    QByteArray before_;
    bool taken_ = false;
    bool finished_ = false;
    bool changed_ = false;
    bool noted_ = false;
    bool headerCommitted_ = false;
    bool committed_ = false;
    qlonglong ownVersion_ = 0;
    qlonglong startVersion_ = 0;
    // The series a claim of a series not stored yet writes (its first write's).
    int newSeries_ = 0;
    // The rows' transaction that wrote the date and the version its commit makes.
    fb::Transaction* dating_ = nullptr;
    qlonglong datedVersion_ = 0;
    Outcome outcome_ = Outcome::Claimed;
};

// What the short lists of a series hold, read in `tr`: a digest of their
// rows' content. The long tables are left out: their writers say so.
QByteArray seriesDigest(fb::Transaction& tr, int mid, int institute);

} // namespace kelpo
