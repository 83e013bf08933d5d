/*
 * Receives SIGTERM, SIGINT and SIGHUP without a handler, as blocked signals that stay pending
 * until something consumes them. block() has to come first, since sigtimedwait and signalfd both
 * count on the signals being blocked. takePending(), which waitReadable() also uses, and
 * readPending(), run by the notifier, consume a signal and record its number in signalRead;
 * requested() only peeks.
 */
#include "platform/TerminationSignals.h"

#include <QCoreApplication>
#include <QSocketNotifier>

#include <cerrno>
#include <csignal>
#include <ctime>
#include <poll.h>
#include <sys/signalfd.h>
#include <unistd.h>

namespace kelpo {

namespace {

sigset_t terminationSet()
{
    sigset_t set;
    sigemptyset(&set);
    sigaddset(&set, SIGTERM);
    sigaddset(&set, SIGINT);
    sigaddset(&set, SIGHUP);
    return set;
}

int signalRead = 0;

} // namespace

bool TerminationSignals::anyReceived()
{
    return signalRead != 0;
}

void TerminationSignals::block()
{
    const sigset_t set = terminationSet();
    pthread_sigmask(SIG_BLOCK, &set, nullptr);
}

int TerminationSignals::takePending()
{
    const sigset_t set = terminationSet();
    const timespec now{0, 0};
    const int sig = sigtimedwait(&set, nullptr, &now);
    if (sig <= 0)
        return 0;
    signalRead = sig;
    return sig;
}

int TerminationSignals::requested()
{
    // A consumed signal is no longer pending, so the record is asked before sigpending.
    if (signalRead)
        return signalRead;
    sigset_t pending;
    if (sigpending(&pending) != 0)
        return 0;
    for (const int sig : {SIGTERM, SIGINT, SIGHUP})
        if (sigismember(&pending, sig) == 1)
            return sig;
    return 0;
}

int TerminationSignals::waitReadable(int fd)
{
    const sigset_t set = terminationSet();
    const int sfd = signalfd(-1, &set, SFD_CLOEXEC | SFD_NONBLOCK);
    pollfd fds[2] = {{fd, POLLIN, 0}, {sfd, POLLIN, 0}};
    int result = 0;
    for (;;) {
        // Taking comes before each poll, so a signal already pending wins over a readable fd. The
        // signalfd is never read here: it only wakes the poll, and the next round takes the
        // signal.
        if (const int sig = takePending()) {
            result = sig;
            break;
        }
        // Without a signalfd nothing wakes the poll for a signal, so it runs in slices of 200 ms
        // with a look at the pending set between them.
        const int n = ::poll(fds, sfd >= 0 ? 2 : 1, sfd >= 0 ? -1 : 200);
        if (n < 0 && errno != EINTR)
            break;
        if (n > 0 && fds[0].revents != 0)
            break;
    }
    if (sfd >= 0)
        ::close(sfd);
    return result;
}

const char* TerminationSignals::name(int signalNumber)
{
    switch (signalNumber) {
    case SIGTERM:
        return "SIGTERM";
    case SIGINT:
        return "SIGINT";
    case SIGHUP:
        return "SIGHUP";
    default:
        return "a signal";
    }
}

TerminationSignals::TerminationSignals(bool quitEventLoop, QObject* parent)
    : QObject(parent), quitEventLoop_(quitEventLoop)
{
    const sigset_t set = terminationSet();
    fd_ = signalfd(-1, &set, SFD_CLOEXEC | SFD_NONBLOCK);
    if (fd_ < 0)
        return;
    notifier_ = new QSocketNotifier(fd_, QSocketNotifier::Read, this);
    connect(notifier_, &QSocketNotifier::activated, this, &TerminationSignals::readPending);
}

TerminationSignals::~TerminationSignals()
{
    // The notifier goes first, so that it never watches a closed descriptor.
    delete notifier_;
    if (fd_ >= 0)
        ::close(fd_);
}

void TerminationSignals::readPending()
{
    signalfd_siginfo info;
    // The descriptor does not block: once no signal is left the read fails and the loop ends.
    while (::read(fd_, &info, sizeof info) == ssize_t(sizeof info)) {
        signalRead = int(info.ssi_signo);
        // Every further signal ends again any loop a closing step has started.
        if (quitEventLoop_)
            QCoreApplication::exit(0);
        emit received(int(info.ssi_signo));
    }
}

} // namespace kelpo
