#pragma once
// The pace at which a run over many series shows its progress. Showing it
// (the bars repainted, the window's events handled) costs as much as the
// copy of a small series, so it is shown at once and then at most once an
// interval, each time as it stands then.
#include <QElapsedTimer>

namespace exchange {

class ProgressPace {
public:
    explicit ProgressPace(qint64 intervalMs = 200) : interval_(intervalMs) {}

    // Whether to show the progress now; the first time always.
    bool due()
    {
        if (shown_.isValid() && shown_.elapsed() < interval_)
            return false;
        shown_.start();
        return true;
    }
    // What was shown has gone (a question took the dialog's place): the next due() is true.
    void reset() { shown_.invalidate(); }

private:
    qint64 interval_;
    QElapsedTimer shown_;
};

} // namespace exchange
