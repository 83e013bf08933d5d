/*
 * Starts child processes, waits for them or lets them run on, and searches /proc for running
 * copies of a program. The three public ways to start one share spawn, which gives 0 on failure.
 * startProgram leaves its child behind and notes the pid in a process-wide list that reapEnded
 * works through; startProgramAndWait and runBounded reap their own child and keep it out of that
 * list. isProgramRunning sifts the /proc entries by state and user, then by name, and last by the
 * folder of the program file.
 */
#include "platform/Process.h"

#include "platform/HostInfo.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QSocketNotifier>
#include <QThread>
#include <QTimer>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <csignal>
#include <poll.h>
#include <spawn.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace kelpo {

namespace {

// Children started and not yet reaped.
QList<pid_t>& unreaped()
{
    static QList<pid_t> pids;
    return pids;
}

// Asks for the listed pids one by one. Waiting for any child (-1) would also take the exit status
// of children that startProgramAndWait, runBounded or a QProcess is waiting for.
void reapEnded()
{
    QList<pid_t>& pids = unreaped();
    // Backwards, so that removing an entry does not shift those still to be visited.
    for (qsizetype i = pids.size() - 1; i >= 0; --i) {
        int status = 0;
        const pid_t r = ::waitpid(pids[i], &status, WNOHANG);
        // 0 means still running and keeps the entry. ECHILD means there is no such child to wait
        // for any more, so the entry would otherwise stay for good.
        if (r == pids[i] || (r < 0 && errno == ECHILD))
            pids.removeAt(i);
    }
}

// The descriptor becomes readable when the process ends, which lets poll and QSocketNotifier wait
// for it. Negative where the kernel lacks the call; callers then do without.
int openPidFd(pid_t pid)
{
    return int(::syscall(SYS_pidfd_open, pid, 0));
}

// Reaps a detached child as soon as it ends (while an event loop runs);
// without a loop, the next start or running test reaps it.
void reapWhenEnded(pid_t pid)
{
    // Listed before the watcher is set up, so that the early returns below still leave the pid for
    // a later reapEnded.
    unreaped().append(pid);
    if (!QCoreApplication::instance())
        return;
    const int fd = openPidFd(pid);
    if (fd < 0)
        return;
    auto* notifier = new QSocketNotifier(fd, QSocketNotifier::Read, QCoreApplication::instance());
    QObject::connect(notifier, &QSocketNotifier::activated, notifier, [notifier, fd] {
        // The descriptor stays readable once the child has ended, so the notifier would fire again
        // until it is deleted. It is disabled before the descriptor is closed.
        notifier->setEnabled(false);
        reapEnded();
        ::close(fd);
        // Deferred, because the notifier is still delivering its own signal here.
        notifier->deleteLater();
    });
}

// Our environment for a child; without the administrator password unless
// the child is to have it.
// `added` ("NAME=value") replaces a variable of ours of that name.
std::vector<char*> childEnvironment(AdminSecret secret, std::vector<QByteArray>& added)
{
    // The "=" is part of the comparison and the closing NUL is not, so a variable whose name
    // merely begins the same way is kept.
    static const char kSecret[] = "KELPO_ADMIN_PASSWORD=";
    // Holds pointers into environ and into `added`, not copies: both must stay unchanged until the
    // child is spawned.
    std::vector<char*> env;
    for (char** e = environ; *e; ++e) {
        if (secret != AdminSecret::Passed && std::strncmp(*e, kSecret, sizeof kSecret - 1) == 0)
            continue;
        // Names are compared up to and including the "=": an added "LANG=C" compares five
        // characters and replaces "LANG=de" but not "LANGUAGE=de".
        bool replaced = false;
        for (const QByteArray& a : added)
            replaced = replaced || (std::strncmp(*e, a.constData(), size_t(a.indexOf('=') + 1)) == 0);
        if (!replaced)
            env.push_back(*e);
    }
    for (QByteArray& a : added)
        env.push_back(a.data());
    env.push_back(nullptr);
    return env;
}

// Starts the program as our child with an empty signal mask, default
// dispositions (ours blocks the termination signals, and the Firebird client
// may ignore SIGPIPE) and descriptors 0 to 2 only. A name without "/" is looked up in PATH. 0 when it
// could not be started, errno then saying why.
pid_t spawn(const QString& program, const QStringList& arguments, const QString& workingFolder, bool newSession,
            AdminSecret secret, const QStringList& environment = {})
{
    if (program.isEmpty())
        return 0;
    std::vector<QByteArray> args;
    args.push_back(QFile::encodeName(program));
    for (const QString& a : arguments)
        args.push_back(QFile::encodeName(a));
    std::vector<char*> argv;
    // argv points into args, which therefore has to live until the spawn call has returned.
    for (QByteArray& a : args)
        argv.push_back(a.data());
    argv.push_back(nullptr);

    posix_spawnattr_t attr;
    posix_spawnattr_init(&attr);
    sigset_t none, defaults;
    sigemptyset(&none);
    sigemptyset(&defaults);
    // Exec resets caught signals but leaves ignored ones ignored, so the child would inherit an
    // ignored SIGPIPE without this. The signal mask survives exec as well and is emptied below.
    for (int sig : {SIGTERM, SIGINT, SIGHUP, SIGPIPE, SIGCHLD})
        sigaddset(&defaults, sig);
    posix_spawnattr_setsigmask(&attr, &none);
    posix_spawnattr_setsigdefault(&attr, &defaults);
    short flags = POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF;
    // In a session of its own the child has no controlling terminal, so a Ctrl+C or hangup of ours
    // does not reach it.
    if (newSession)
        flags |= POSIX_SPAWN_SETSID;
    posix_spawnattr_setflags(&attr, flags);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    const QByteArray folder = QFile::encodeName(workingFolder);
    // The child changes folder before it executes, so a relative program path with a "/" is
    // resolved from the working folder, not from ours.
    if (!workingFolder.isEmpty())
        posix_spawn_file_actions_addchdir_np(&actions, folder.constData());
    // Standard input, output and error only: the engine opens the database
    // without close-on-exec, and a child holding that handle keeps the file
    // locked for every other program until it ends.
    posix_spawn_file_actions_addclosefrom_np(&actions, 3);

    std::vector<QByteArray> added;
    // Entries without a "=" or with nothing before it are dropped.
    for (const QString& e : environment)
        if (e.indexOf(QLatin1Char('=')) > 0)
            added.push_back(QFile::encodeName(e));
    std::vector<char*> env = childEnvironment(secret, added);
    pid_t pid = 0;
    const int rc = program.contains(QLatin1Char('/'))
                       ? posix_spawn(&pid, argv[0], &actions, &attr, argv.data(), env.data())
                       : posix_spawnp(&pid, argv[0], &actions, &attr, argv.data(), env.data());
    posix_spawn_file_actions_destroy(&actions);
    posix_spawnattr_destroy(&attr);
    if (rc != 0) {
        // posix_spawn returns its error instead of setting errno. It is stored after the destroy
        // calls, so that they cannot overwrite it.
        errno = rc;
        return 0;
    }
    return pid;
}

} // namespace

bool startProgram(const QString& program, const QStringList& arguments, const QString& workingFolder,
                  AdminSecret secret)
{
    // Collects earlier children that no notifier watches, such as those started before the
    // application object existed.
    reapEnded();
    const pid_t pid = spawn(program, arguments, workingFolder, true, secret);
    if (pid <= 0)
        return false;
    reapWhenEnded(pid);
    return true;
}

// Looks for the child's end, sleeps, then pumps, in turn. With a pid descriptor the sleep ends as
// soon as the child does, so `intervalMs` sets the rhythm of `pump` and does not delay the return;
// without one the end is noticed up to an interval late.
int startProgramAndWait(const QString& program, const QStringList& arguments, const QString& workingFolder,
                        const std::function<void()>& pump, int intervalMs, bool ownSession, AdminSecret secret)
{
    const pid_t pid = spawn(program, arguments, workingFolder, ownSession, secret);
    if (pid <= 0)
        return -1;
    const int fd = openPidFd(pid);
    int status = 0;
    for (;;) {
        const pid_t r = ::waitpid(pid, &status, WNOHANG);
        if (r == pid)
            break;
        if (r < 0) {
            if (errno == EINTR)
                continue;
            // The exit status cannot be had, so the result is -1, as for a child killed by a
            // signal.
            status = -1;
            break;
        }
        if (fd >= 0) {
            pollfd p{fd, POLLIN, 0};
            ::poll(&p, 1, intervalMs);
        } else {
            QThread::msleep(ulong(intervalMs));
        }
        if (pump)
            pump();
    }
    if (fd >= 0)
        ::close(fd);
    return status != -1 && WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// The child's end is tested before the limit, so a child that has ended counts as Exited even if
// the deadline has passed meanwhile. If `keepWaiting` refuses after the deadline, the result is
// Stopped, not TimedOut.
BoundedRun runBounded(const QString& program, const QStringList& arguments, const QStringList& environment,
                      int limitMs, const std::function<bool()>& keepWaiting, int intervalMs, AdminSecret secret)
{
    BoundedRun run;
    const pid_t pid = spawn(program, arguments, QString(), false, secret, environment);
    if (pid <= 0)
        return run;
    const int fd = openPidFd(pid);
    QDeadlineTimer deadline(limitMs);
    int status = 0;
    for (;;) {
        const pid_t r = ::waitpid(pid, &status, WNOHANG);
        if (r == pid) {
            run.end = BoundedEnd::Exited;
            run.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
            break;
        }
        // The status was lost; exitCode keeps its initial -1.
        if (r < 0 && errno != EINTR) {
            run.end = BoundedEnd::Exited;
            break;
        }
        const bool go = !keepWaiting || keepWaiting();
        if (!go || deadline.hasExpired()) {
            run.end = go ? BoundedEnd::TimedOut : BoundedEnd::Stopped;
            ::kill(pid, SIGKILL);
            // Blocking is acceptable here, since SIGKILL can be neither caught nor ignored; the
            // call is repeated when a signal interrupts it.
            while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
            }
            break;
        }
        // The last sleep is cut to the time left: with an interval of 50 and 20 ms to go it waits
        // 20. At least 1 ms, so the loop does not spin.
        const int wait = int(std::min<qint64>(intervalMs, std::max<qint64>(1, deadline.remainingTime())));
        if (fd >= 0) {
            pollfd p{fd, POLLIN, 0};
            ::poll(&p, 1, wait);
        } else {
            QThread::msleep(ulong(wait));
        }
    }
    if (fd >= 0)
        ::close(fd);
    return run;
}

namespace {

// At most 4096 bytes: enough for the State and Uid lines near the top of a status file, while a
// long command line is cut.
QByteArray readSmallFile(const QString& path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return f.read(4096);
}

// State and real user id from /proc/<pid>/status; false when unreadable.
bool readStatus(const QString& dir, char* state, uint* uid)
{
    const QByteArray status = readSmallFile(dir + QStringLiteral("/status"));
    if (status.isEmpty())
        return false;
    bool haveState = false, haveUid = false;
    for (const QByteArray& line : status.split('\n')) {
        if (line.startsWith("State:")) {
            const QByteArray v = line.mid(6).trimmed();
            if (!v.isEmpty()) {
                *state = v.at(0);
                haveState = true;
            }
        } else if (line.startsWith("Uid:")) {
            // The line holds the real, effective, saved and file system ids separated by tabs.
            // simplified() turns the tabs into blanks, and the first number is the real id.
            const QList<QByteArray> parts = line.mid(4).simplified().split(' ');
            bool ok = false;
            *uid = parts.value(0).toUInt(&ok);
            haveUid = ok;
        }
    }
    return haveState && haveUid;
}

// The target of /proc/<pid>/exe; "" when unreadable (another user's).
QString exeTarget(const QString& dir)
{
    QString target = QFile::symLinkTarget(dir + QStringLiteral("/exe"));
    // The kernel adds this to the link when the file was removed or replaced while the program
    // runs. Without the cut, such a process would no longer match its name.
    const QString deleted = QStringLiteral(" (deleted)");
    if (target.endsWith(deleted))
        target.chop(deleted.size());
    return target;
}

ProcessNames namesOf(const QString& dir)
{
    ProcessNames n;
    QByteArray comm = readSmallFile(dir + QStringLiteral("/comm"));
    if (comm.endsWith('\n'))
        comm.chop(1);
    n.commandName = QFile::decodeName(comm);
    const QString target = exeTarget(dir);
    if (!target.isEmpty())
        n.exeName = QFileInfo(target).fileName();
    return n;
}

// Links are resolved so that two paths to one folder compare equal. A folder that does not exist
// has no canonical path; it falls back to its cleaned absolute path, since empty results would
// make any two such folders equal.
QString canonicalFolder(const QString& folder)
{
    const QString c = QFileInfo(folder).canonicalFilePath();
    return c.isEmpty() ? QDir::cleanPath(QFileInfo(folder).absoluteFilePath()) : c;
}

// The file the process was started from: its executable, or for a script
// the script's path, which the kernel hands the interpreter as one of its
// first arguments (after an option of the "#!" line, if any).
QString programFileOf(const QString& dir, const QString& wantedUpper)
{
    const QString exe = exeTarget(dir);
    // For a script this is the interpreter, whose name does not match, and the search goes on in
    // the command line.
    if (!exe.isEmpty() && QFileInfo(exe).fileName().toUpper() == wantedUpper)
        return exe;
    const QList<QByteArray> args = readSmallFile(dir + QStringLiteral("/cmdline")).split('\0');
    // Argument 0 is the interpreter. With "#!/bin/sh -e" the list is "/bin/sh", "-e", script, so
    // the path stands at 2; without an option, at 1.
    for (int i = 1; i < qMin(int(args.size()), 3); ++i) {
        const QString arg = QFile::decodeName(args[i]);
        if (QFileInfo(arg).fileName().toUpper() != wantedUpper)
            continue;
        if (QDir::isAbsolutePath(arg))
            return arg;
        // A relative script path is resolved from that process's working folder, not ours. An
        // unreadable one gives an empty result, which isProgramRunning takes as no match.
        const QString cwd = QFile::symLinkTarget(dir + QStringLiteral("/cwd"));
        return cwd.isEmpty() ? QString() : QDir(cwd).absoluteFilePath(arg);
    }
    return QString();
}

} // namespace

bool processNamesMatch(const ProcessNames& names, const QString& executableName)
{
    if (executableName.isEmpty())
        return false;
    const QString wanted = executableName.toUpper();
    return (!names.exeName.isEmpty() && names.exeName.toUpper() == wanted) ||
           (!names.commandName.isEmpty() && names.commandName.toUpper() == wanted);
}

// The calling process is not left out: asked for its own name and folder, it finds itself.
bool isProgramRunning(const QString& executableName, const QString& programFolder)
{
    reapEnded();
    const uint me = ::getuid();
    const QString folder = canonicalFolder(programFolder);
    const QString wanted = executableName.toUpper();
    const QDir proc(QStringLiteral("/proc"));
    const QStringList entries = proc.entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    for (const QString& e : entries) {
        bool numeric = false;
        // Only the entries with a number for a name are processes.
        e.toLongLong(&numeric);
        if (!numeric)
            continue;
        const QString dir = QStringLiteral("/proc/") + e;
        char state = '?';
        uint uid = 0;
        // Gone meanwhile, another user's, or ended and not yet reaped: not running.
        if (!readStatus(dir, &state, &uid) || uid != me || state == 'Z' || state == 'X' || state == 'x')
            continue;
        if (!processNamesMatch(namesOf(dir), executableName))
            continue;
        // A program of the same name from another program folder (another
        // installation, an older copy) is none of ours.
        const QString file = programFileOf(dir, wanted);
        if (!file.isEmpty() && canonicalFolder(QFileInfo(file).absolutePath()) == folder)
            return true;
    }
    return false;
}

QString alreadyRunningText(const QString& caption)
{
    return alreadyRunningText(caption, programFolder());
}

QString alreadyRunningText(const QString& caption, const QString& runningFolder)
{
    // Only the literal goes through arg(), so a "%1" within the caption is left alone.
    return caption + QStringLiteral(" - application is already running\r(program folder %1)")
                         .arg(QDir::toNativeSeparators(runningFolder));
}

// Events handled here can call back into the caller's own code before this returns.
void pumpMessagesFor(int ms)
{
    // Without an application object there are no events to deliver, so it just sleeps.
    if (!QCoreApplication::instance()) {
        QThread::msleep(ulong(ms));
        return;
    }
    QCoreApplication::processEvents();
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
}

} // namespace kelpo
