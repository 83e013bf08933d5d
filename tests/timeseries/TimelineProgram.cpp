// The timeline as the program shows it from the start window, run by the
// tests as a process of its own: the termination signals are blocked and
// read as Pkelpo's main reads them, and the window is shown on the series
// given as the series open in the entry window. It prints "drawing" and
// starts the drawing once the signal the test sends is pending; after its
// normal close it prints the number of lines the concentration chart drew.
//   test_helper_timeline_program DATABASE SERIES
#include "controls/GuardedApplication.h"
#include "core/KelpoSession.h"
#include "core/NDM.h"
#include "platform/AdminCredentials.h"
#include "platform/Messenger.h"
#include "platform/TerminationSignals.h"
#include "tests/support/PendingTermination.h"
#include "timeseries/F_Timeline.h"

#include <QTimer>

#include <cstdio>

int main(int argc, char** argv)
{
    kelpo::TerminationSignals::block();
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    kelpo::GuardedApplication app(argc, argv);
    kelpo::TerminationSignals termination;
    kelpo::StreamMessenger::installFromEnvironment();
    const QStringList args = app.arguments();
    if (args.size() != 3)
        return 2;
    TKelpoSession session;
    Session = &session;
    NDM = new TNDM;
    NDM->IBDb1.setParams({args[1], kelpo::adminUser(), kelpo::adminPassword(), QStringLiteral("UTF8"), 3});
    NDM->IBDb1.connect();
    F_Timeline = new TF_Timeline;
    const QString series = args[2];
    F_Timeline->entrySeries = [series] { return series; };
    QTimer::singleShot(0, [] {
        // The signal arrives while the drawing runs: it is pending when it starts.
        testsupport::announceAndAwaitTermination("drawing");
        F_Timeline->show();
    });
    const int rc = app.exec();
    const int lines = F_Timeline->Chart2->lineCount();
    delete F_Timeline;
    F_Timeline = nullptr;
    delete NDM;
    NDM = nullptr;
    Session = nullptr;
    std::printf("lines %d\n", lines);
    return rc;
}
