// An exchange Import killed halfway: run by the tests as a process of its
// own (KELPO_HOME the program folder), it imports series MID from the
// exchange file into the main database as the window's Import does, for
// the site's institute and user, and kills itself (SIGKILL, as a crash
// does) before the commit once READINGS readings are copied.
//   test_helper_killed_exchange_import MAIN EXCHANGE INSTITUTE USER MID READINGS
#include "exchange/Austausch.h"
#include "exchange/ClientDataModule.h"

#include <QCoreApplication>

#include <csignal>

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() != 7)
        return 2;
    TClientDataModule dm;
    dm.connectOriginal(args[1]);
    dm.connectExchange(args[2]);
    TAustausch x(dm);
    x.analytic_Da = true;
    x.iiduser = args[3];
    x.iduser = args[4];
    const qint64 kill = args[6].toLongLong();
    x.onImportRow = [kill](const QString& table, qint64 copied) {
        if (table == QLatin1String("ST_11100") && copied >= kill)
            ::raise(SIGKILL);
    };
    x.importSeries(args[5]);
    return 3;   // not killed: fewer readings than asked for
}
