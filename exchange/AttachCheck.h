#pragma once
// The database engine may wait without end on a file from outside (a header
// it trusts and cannot read through), and nothing ends that wait inside the
// process: every working copy is attached once in a child process first,
// with a time limit. The child runs the engine on a lock folder of its own,
// so a child killed inside the engine holds no lock another program needs.
#include <QString>

#include <functional>
#include <optional>

namespace exchange {

class AttachCheck {
public:
    // The command line of the child: this argument and the file.
    static constexpr const char* kArgument = "--attach-check";
    // The program run as the child; empty: this program's own file.
    static QString program;
    static int limitMs;

    enum class Result {
        Opened,      // the attach ended in time (an error of the engine is the caller's own attach's to tell)
        NotOpened,   // not ended in time: the child was killed
        Stopped,     // a termination signal ended the wait
        NotStarted,  // the child could not be started
    };
    // `pump` is called while the child runs (the caller's windows paint there).
    static Result check(const QString& file, const std::function<void()>& pump);

    // The child: attaches and detaches `file`; 0, or 1 with the engine's
    // message on standard error.
    static int runChild(const QString& file);
};

// First thing in main: the child's work when the command line asks for it.
std::optional<int> attachCheckIfAsked(int argc, char** argv);

} // namespace exchange
