#include "platform/Process.h"

#include <QCoreApplication>
#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QThread>
#include <QTimer>

#include <unistd.h>

namespace kelpo {

bool startProgram(const QString& program, const QStringList& arguments, const QString& workingFolder)
{
    return QProcess::startDetached(program, arguments, workingFolder);
}

int startProgramAndWait(const QString& program, const QStringList& arguments, const QString& workingFolder,
                        const std::function<void()>& pump, int intervalMs)
{
    QProcess p;
    p.setProgram(program);
    p.setArguments(arguments);
    p.setWorkingDirectory(workingFolder);
    p.setProcessChannelMode(QProcess::ForwardedChannels);
    p.start();
    if (!p.waitForStarted())
        return -1;
    while (!p.waitForFinished(intervalMs)) {
        if (p.state() == QProcess::NotRunning)
            break;
        if (pump)
            pump();
    }
    if (p.exitStatus() != QProcess::NormalExit)
        return -1;
    return p.exitCode();
}

namespace {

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
            const QList<QByteArray> parts = line.mid(4).simplified().split(' ');
            bool ok = false;
            *uid = parts.value(0).toUInt(&ok);
            haveUid = ok;
        }
    }
    return haveState && haveUid;
}

ProcessNames namesOf(const QString& dir)
{
    ProcessNames n;
    QByteArray comm = readSmallFile(dir + QStringLiteral("/comm"));
    if (comm.endsWith('\n'))
        comm.chop(1);
    n.commandName = QFile::decodeName(comm);
    QString target = QFile::symLinkTarget(dir + QStringLiteral("/exe"));
    const QString deleted = QStringLiteral(" (deleted)");
    if (target.endsWith(deleted))
        target.chop(deleted.size());
    if (!target.isEmpty())
        n.exeName = QFileInfo(target).fileName();
    return n;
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

bool isProgramRunning(const QString& executableName)
{
    const uint me = ::getuid();
    const QDir proc(QStringLiteral("/proc"));
    const QStringList entries = proc.entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    for (const QString& e : entries) {
        bool numeric = false;
        e.toLongLong(&numeric);
        if (!numeric)
            continue;
        const QString dir = QStringLiteral("/proc/") + e;
        char state = '?';
        uint uid = 0;
        // Gone meanwhile, another user's, or ended and not yet reaped: not running.
        if (!readStatus(dir, &state, &uid) || uid != me || state == 'Z' || state == 'X' || state == 'x')
            continue;
        if (processNamesMatch(namesOf(dir), executableName))
            return true;
    }
    return false;
}

void pumpMessagesFor(int ms)
{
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
