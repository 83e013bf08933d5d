#pragma once
// Two windows (two programs, or two clients of one server) may have the same
// series open; a save must not silently overwrite what the other one stored
// after this window read the series.
//
// Every save of a series moves its header row (ST_0000): the claim updates
// the row to its own values, which gives it a new record version. A window
// keeps the version it read when it opened the series; its save first claims
// the header in a transaction of its own, which is refused when the version
// is no longer the one the window read, or when another claim of the series
// is not finished. The claim stays open while the page writes and is
// committed after them, so a window that opens the series meanwhile keeps
// the older version and is refused in turn.
#include "platform/FbTransaction.h"

namespace kelpo {

class SeriesClaim {
public:
    enum class Outcome {
        Claimed,            // the header is this window's until commit or rollback
        ChangedElsewhere,   // another connection changed or deleted the series, or is saving it
    };

    // The header row's version now (in a transaction of its own); 0 when the
    // series has no header row.
    static qlonglong currentVersion(fb::Attachment& att, int mid, int institute);

    SeriesClaim(fb::Attachment& att, int mid, int institute);
    ~SeriesClaim();   // rolls back a claim not committed
    SeriesClaim(const SeriesClaim&) = delete;
    SeriesClaim& operator=(const SeriesClaim&) = delete;

    // Checks that the header still has version `seen` and moves it; other
    // database errors pass on as fb::Error.
    Outcome claim(qlonglong seen);
    // The header's version after the claim: the window's own from now on.
    qlonglong version() const { return version_; }

    void commit();
    void rollback() noexcept;

private:
    fb::Transaction tr_;
    int mid_;
    int institute_;
    qlonglong version_ = 0;
};

} // namespace kelpo
