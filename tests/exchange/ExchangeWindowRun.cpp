// The exchange program as a user runs it, in a process of its own
// (KELPO_HOME its program folder): its main as Kelpo_Exchange's, then, once
// the window waits for the user, series MID ticked in its list and the
// command's button clicked; the program ends after the run, or when a
// termination signal ends it. Every box goes to standard error and takes its
// first button (KELPO_MESSAGES=stderr).
//   test_helper_exchange_window export|import|delete MID LANGUAGE USER INSTITUTE
#include "controls/GuardedApplication.h"
#include "controls/TAlignStringGrid.h"
#include "exchange/AttachCheck.h"
#include "exchange/ClientForm.h"
#include "platform/Messenger.h"
#include "platform/TerminationSignals.h"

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
    if (args.size() != 6)
        return 2;
    const QString command = args[1];
    const QString mid = args[2];
    runWhenWaiting([command, mid] {
        TClientForm* f = ClientForm;
        if (!f || !f->exchangeReady()) {
            std::fprintf(stderr, "not ready\n");
            QCoreApplication::exit(3);
            return;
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
    return runExchangeProgram(args.mid(3));
}
