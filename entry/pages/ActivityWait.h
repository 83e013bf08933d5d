#pragma once
// A new record typed in a series without activities cannot be committed: it
// lacks its activity. The command that goes to the activities page to enter
// one (its tree node, or a "New" beside an activity chooser, which chooses
// that node) leaves it uncommitted, as typed, on its page; the page shows it
// again when it is shown next, and until then the window counts it as input
// not saved.
class QComboBox;
class QObject;
class TSeriesState;

namespace kelpo {

class ActivityWait {
public:
    // True, and the record waits, when `sender` is the activities node while
    // the shown record is new and typed into, `choice` holds no activity and
    // the series has none.
    bool begin(QObject* sender, const TSeriesState& series, const QComboBox* choice, bool isNew, bool typed);
    // The page is shown again: true once after a wait began.
    bool end();
    // The record is gone (the page cleared, another series).
    void drop() { waits_ = false; }
    bool waits() const { return waits_; }
    // The record shown again after its wait takes the series' only activity
    // in `choice`, chosen as the user chooses it; false when the series has
    // none or several.
    static bool chooseOnly(QComboBox* choice, const TSeriesState& series);

private:
    bool waits_ = false;
};

} // namespace kelpo
