/*
 * Finds out whether a database file can be attached within limitMs by running a program as a child
 * process on it. check() starts the child and turns the way its run ended into a Result. On the
 * child's side attachCheckIfAsked() recognises the command line and runChild() does the attach.
 */
#include "exchange/AttachCheck.h"

#include "exchange/ClientDataModule.h"
#include "platform/FbAttachment.h"
#include "platform/FbError.h"
#include "platform/Process.h"
#include "platform/TerminationSignals.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <cstdio>
#include <cstring>

namespace exchange {

QString AttachCheck::program;
// A sound file opens in a fraction of a second; the rest is for a busy machine.
int AttachCheck::limitMs = 30000;

AttachCheck::Result AttachCheck::check(const QString& file, const std::function<void()>& pump)
{
    const QString exe = program.isEmpty() ? QCoreApplication::applicationFilePath() : program;
    // Has to live until the run is over: its destructor removes the folder the child's engine
    // works in.
    QTemporaryDir lockFolder(QDir::tempPath() + QStringLiteral("/kelpo-check-XXXXXX"));
    if (!lockFolder.isValid())
        return Result::NotStarted;
    const kelpo::BoundedRun run = kelpo::runBounded(
        exe, {QString::fromLatin1(kArgument), file}, {QStringLiteral("FIREBIRD_LOCK=") + lockFolder.path()}, limitMs,
        [&] {
            // Runs repeatedly during the wait; returning false ends it, which comes back as
            // Stopped.
            if (pump)
                pump();
            return !kelpo::TerminationSignals::anyReceived();
        },
        50, kelpo::AdminSecret::Passed);
    switch (run.end) {
    case kelpo::BoundedEnd::Exited: return Result::Opened;
    case kelpo::BoundedEnd::TimedOut: return Result::NotOpened;
    case kelpo::BoundedEnd::Stopped: return Result::Stopped;
    case kelpo::BoundedEnd::NotStarted: break;
    }
    return Result::NotStarted;
}

int AttachCheck::runChild(const QString& file)
{
    try {
        fb::Attachment att;
        TClientDataModule::attachExchangeFile(att, file);
        att.disconnect();
        return 0;
    } catch (const fb::Error& e) {
        std::fprintf(stderr, "%s\n", e.message().toLocal8Bit().constData());
        return 1;
    }
}

std::optional<int> attachCheckIfAsked(int argc, char** argv)
{
    // Any other command line gives nullopt, and the program starts as usual.
    if (argc == 3 && std::strcmp(argv[1], AttachCheck::kArgument) == 0)
        return AttachCheck::runChild(QFile::decodeName(argv[2]));
    return std::nullopt;
}

} // namespace exchange
