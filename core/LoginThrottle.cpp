/*
 * Keeps one run of failures per normalised user name: failed() raises the count and sets the
 * deadline, waitLeft() reads what remains of it, and succeeded() drops both.
 */
#include "core/LoginThrottle.h"

#include "core/UserNameKey.h"

#include <algorithm>

namespace kelpo {

int LoginThrottle::standardDelay(int failuresInARow)
{
    constexpr int kFirst = 1000, kLongest = 30000;
    // The clamp keeps the shift within int: five failures give 1000 << 4 = 16000, six give 32000,
    // cut to 30000.
    const int doublings = std::clamp(failuresInARow - 1, 0, 15);
    return std::min(kFirst << doublings, kLongest);
}

qint64 LoginThrottle::waitLeft(const QString& name) const
{
    const auto it = runs_.constFind(usernamekey::sameNameForm(name));
    return it == runs_.constEnd() ? 0 : std::max<qint64>(it->until.remainingTime(), 0);
}

int LoginThrottle::failuresInARow(const QString& name) const
{
    return runs_.value(usernamekey::sameNameForm(name)).failures;
}

int LoginThrottle::failed(const QString& name)
{
    Run& run = runs_[usernamekey::sameNameForm(name)];
    ++run.failures;
    // An empty delay function or a negative result means no wait.
    const int ms = std::max(delay_ ? delay_(run.failures) : 0, 0);
    run.until = QDeadlineTimer(ms, Qt::PreciseTimer);
    return ms;
}

void LoginThrottle::succeeded(const QString& name)
{
    runs_.remove(usernamekey::sameNameForm(name));
}

} // namespace kelpo
