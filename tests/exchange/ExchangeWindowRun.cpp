// The exchange program as a user runs it, in a process of its own
// (KELPO_HOME its program folder): its main as Kelpo_Exchange's, then, once
// the window waits for the user, series MID ticked in its list and the
// command's button clicked; the program ends after the run, or when a
// termination signal ends it. Every box goes to standard error and takes its
// first button (KELPO_MESSAGES=stderr). With "hold" the copy of series MID
// prints "copying" once it has copied a thousand readings, or deleted its
// first block of them, and goes on only when SIGTERM is pending; a block of
// readings deleted after that prints "deleted after the request". With "wait"
// the window prints "ready" once it waits for the user and clicks when a
// line arrives on its standard input.
//   test_helper_exchange_window export|import|delete MID LANGUAGE USER INSTITUTE [hold|wait]
#include "controls/GuardedApplication.h"
#include "controls/TAlignStringGrid.h"
#include "exchange/AttachCheck.h"
#include "exchange/ClientForm.h"
#include "platform/Messenger.h"
#include "platform/TerminationSignals.h"
#include "tests/support/PendingTermination.h"

#include <QPushButton>
#include <QThread>
#include <QTimer>

#include <cstdio>
#include <functional>

namespace {

void runWhenWaiting(const std::function<void()>& action)
{
    // The start-up lets events run while it checks a file: the command waits
    // for the program's own event loop.
    QTimer::singleShot(10, [action] {
        if (QThread::currentThread()->loopLevel() == 0)
            runWhenWaiting(action);
        else
            action();
    });
}

void holdUntilTerminated(const QString& table, qint64 copied)
{
    if (table != QLatin1String("ST_11100") || copied != 1000)
        return;
    testsupport::announceAndAwaitTermination("copying");
}

void holdAtFirstDelete(const QString& table, qint64)
{
    static bool held = false;
    if (table != QLatin1String("ST_11100"))
        return;
    if (held) {
        std::printf("deleted after the request\n");
        std::fflush(stdout);
        return;
    }
    held = true;
    testsupport::announceAndAwaitTermination("copying");
}

} // namespace

int main(int argc, char** argv)
{
    if (const std::optional<int> checked = exchange::attachCheckIfAsked(argc, argv))
        return *checked;
    kelpo::TerminationSignals::block();
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    kelpo::GuardedApplication app(argc, argv);
    kelpo::TerminationSignals termination;
    kelpo::StreamMessenger::installFromEnvironment();
    const QStringList args = app.arguments();
    const bool more = args.size() == 7 && (args[6] == QLatin1String("hold") || args[6] == QLatin1String("wait"));
    if (args.size() != 6 && !more)
        return 2;
    const QString command = args[1];
    const QString mid = args[2];
    const bool hold = args.size() == 7 && args[6] == QLatin1String("hold");
    const bool wait = args.size() == 7 && args[6] == QLatin1String("wait");
    runWhenWaiting([command, mid, hold, wait] {
        TClientForm* f = ClientForm;
        if (!f || !f->exchangeReady()) {
            std::fprintf(stderr, "not ready\n");
            QCoreApplication::exit(3);
            return;
        }
        if (hold) {
            f->austausch->onExportRow = holdUntilTerminated;
            f->austausch->onImportRow = holdUntilTerminated;
            f->austausch->onDeleteRows = holdAtFirstDelete;
        }
        if (wait) {
            std::printf("ready\n");
            std::fflush(stdout);
            char line[16];
            if (!std::fgets(line, sizeof line, stdin)) {
                QCoreApplication::exit(4);
                return;
            }
        }
        kelpo::TAlignStringGrid* grid = command == QLatin1String("export") ? f->ASG_Server : f->ASG_Quelle;
        for (int r = 1; r < grid->RowCount(); ++r)
            if (grid->Cells(2, r) == mid)
                grid->setCells(0, r, QStringLiteral("1"));
        QPushButton* button = command == QLatin1String("export")   ? f->BBtn_Senden
                              : command == QLatin1String("import") ? f->BBtn_Holen
                                                                   : f->BBtn_Loeschen;
        button->click();
        QCoreApplication::quit();
    });
    return runExchangeProgram(args.mid(3, 3));
}
