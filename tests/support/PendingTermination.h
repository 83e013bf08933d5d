#pragma once
// For test programs that block the termination signals: the test learns the
// moment to send SIGTERM, and the program goes on once it is pending.
#include <QDeadlineTimer>
#include <QThread>

#include <csignal>
#include <cstdio>

namespace testsupport {

// Prints `word` on a line of standard output, then waits until SIGTERM is
// pending (a minute at the most).
inline void announceAndAwaitTermination(const char* word)
{
    std::printf("%s\n", word);
    std::fflush(stdout);
    sigset_t pending;
    const QDeadlineTimer deadline(60000);
    do {
        QThread::msleep(5);
        sigpending(&pending);
    } while (!sigismember(&pending, SIGTERM) && !deadline.hasExpired());
}

} // namespace testsupport
