#pragma once
// Other programs: start by file name with an argument list (no shell, so no
// argument can be split or interpreted), start and wait, and the test whether
// a process of a given executable name runs for this user.
#include <QString>
#include <QStringList>

#include <functional>

namespace kelpo {

// Whether a started program gets the administrator password of our
// environment (KELPO_ADMIN_PASSWORD): only the system's own programs, which
// attach to the database themselves, need it; a document opener, a viewer
// or a script has no use for it, nor have the programs they start.
enum class AdminSecret { Withheld, Passed };

// Starts `program` with `arguments` as they are, in `workingFolder` (our own
// when empty), in a session of its own, with an empty signal mask; it is
// reaped when it ends; it inherits standard input, output and error only.
// A name without "/" is looked up in PATH. False when it
// could not be started (missing file, not executable); errno then says why.
bool startProgram(const QString& program, const QStringList& arguments, const QString& workingFolder,
                  AdminSecret secret = AdminSecret::Withheld);

// Starts `program` (as startProgram does, but in our session unless
// `ownSession`) and waits until it has ended; while it runs, `pump` is
// called every `intervalMs` milliseconds (the caller keeps its windows
// responsive there). Returns the exit code, or -1 when it could not start
// or crashed.
int startProgramAndWait(const QString& program, const QStringList& arguments, const QString& workingFolder,
                        const std::function<void()>& pump, int intervalMs = 100, bool ownSession = false,
                        AdminSecret secret = AdminSecret::Withheld);

// How a bounded run ended.
enum class BoundedEnd { Exited, TimedOut, Stopped, NotStarted };
struct BoundedRun {
    BoundedEnd end = BoundedEnd::NotStarted;
    int exitCode = -1;   // with Exited; -1 when it crashed
};

// Starts `program` (as startProgramAndWait does, in our session, with
// `environment` ("NAME=value") added to ours) and waits at most `limitMs`
// for its end; `keepWaiting` is called every `intervalMs` while it runs and
// stops the wait by returning false. A child that has not ended by then is
// killed and reaped: nothing of it outlives the call.
BoundedRun runBounded(const QString& program, const QStringList& arguments, const QStringList& environment,
                      int limitMs, const std::function<bool()>& keepWaiting, int intervalMs = 50,
                      AdminSecret secret = AdminSecret::Withheld);

// True when a live process of this user runs the program `executableName`
// (file name without folder, compared upper-cased, whole name) of the folder
// `programFolder`: a program of that name from another folder does not count.
// The executable name of a process is the file name of the program it runs;
// for a script started by its own file name the kernel's command name, which
// holds the script's file name (up to 15 characters), and its folder is that
// of the script's path on the interpreter's command line.
bool isProgramRunning(const QString& executableName, const QString& programFolder);

// "<caption> - application is already running" and the program folder
// whose copy runs (this one's: no other counts).
QString alreadyRunningText(const QString& caption);
// The same naming the program folder of the copy that runs.
QString alreadyRunningText(const QString& caption, const QString& runningFolder);

// The names under which one process counts (for the test above): the file
// name of /proc/<pid>/exe and the kernel's command name.
struct ProcessNames {
    QString exeName;
    QString commandName;
};
bool processNamesMatch(const ProcessNames& names, const QString& executableName);

// Processes the pending events and then lets the event loop run for
// `ms` milliseconds, so that a waiting caller neither freezes nor spins.
void pumpMessagesFor(int ms);

} // namespace kelpo
