#pragma once
// SIGTERM (desktop logout), SIGINT and SIGHUP end a program through its normal
// close, never inside a handler. They are blocked in main before any thread
// starts, so every thread inherits the mask, and read as ordinary input:
// through a signalfd in the event loop, or by polling where no loop runs.
// Without this the Firebird client installs its own handler at the first
// attachment and shuts its engine down under the program, and a handler of
// ours would make the later detach hang.
#include <QObject>

#include <stdexcept>

class QSocketNotifier;

namespace kelpo {

class TerminationSignals : public QObject {
    Q_OBJECT
public:
    // Blocks the three signals in the calling thread. Call first in main.
    static void block();
    // Takes one of them if it is pending (without waiting); 0 when none is.
    // A signal taken counts as received (see anyReceived).
    static int takePending();
    // One of them received or waiting to be read, which stays so: the
    // event loop still reads it and ends the program. Its number, or 0.
    static int requested();
    // Waits until `fd` is readable (0) or one of the signals arrives (its number).
    static int waitReadable(int fd);
    // "SIGTERM", "SIGINT", "SIGHUP".
    static const char* name(int signalNumber);

    // Reads the signals while the event loop runs. Each one emits received();
    // with quitEventLoop it also ends every running event loop with exit
    // code 0, so that the program closes as after its last window.
    explicit TerminationSignals(bool quitEventLoop = true, QObject* parent = nullptr);
    ~TerminationSignals() override;

    // A signal was read; one read before the event loop ran could not end
    // it (the start-up's painting runs events), so the caller checks first.
    static bool anyReceived();

signals:
    void received(int signalNumber);

private:
    void readPending();

    int fd_ = -1;
    bool quitEventLoop_;
    QSocketNotifier* notifier_ = nullptr;
};

// A step stopped because the program was told to end: no fault of what it
// worked on, and nothing to report but the end.
class TerminationRequested : public std::runtime_error {
public:
    explicit TerminationRequested(int signalNumber, const std::string& what)
        : std::runtime_error(what), signal_(signalNumber) {}
    int signalNumber() const { return signal_; }

private:
    int signal_;
};

} // namespace kelpo
