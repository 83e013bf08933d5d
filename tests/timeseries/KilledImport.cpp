// An import of readings killed halfway: run by the tests as a process of its
// own, it imports the raw file with the mask (";" between the columns) into
// import 0 of sample SID of series MID, as a repeated load of that sample
// does, and kills itself (SIGKILL, as a crash does) before the commit once
// LINES data lines are stored.
//   test_helper_killed_import DATABASE MASKFILE RAWFILE MID SID LINES
#include "core/NDM.h"
#include "platform/AdminCredentials.h"
#include "timeseries/ImpDescData.h"
#include "timeseries/RawImport.h"

#include <QCoreApplication>
#include <QFile>

#include <csignal>

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() != 7)
        return 2;
    QFile mask(args[2]), raw(args[3]);
    if (!mask.open(QIODevice::ReadOnly) || !raw.open(QIODevice::ReadOnly))
        return 2;
    TImpDescData d;
    d.ST_11001_MID = args[4];
    d.ST_11003_SID = args[5];
    d.ST_11002_IMID = QStringLiteral("0");
    d.IMIDClaimed = true;
    d.ST_11050_MAsk_XML = QString::fromUtf8(mask.readAll());
    d.DELIMITER = QStringLiteral(";");
    d.SAMPLEDATE = QStringLiteral("01.03.2024");
    NDM = new TNDM;
    NDM->IBDb1.setParams({args[1], kelpo::adminUser(), kelpo::adminPassword(), QStringLiteral("UTF8"), 3});
    NDM->IBDb1.connect();
    TRawImport import;
    if (import.open(d, raw.readAll()) != TRawImport::Success)
        return 2;
    const int kill = args[6].toInt();
    import.load([kill](int done, int) {
        if (done >= kill)
            ::raise(SIGKILL);
        return true;
    });
    return 3;   // not killed: fewer lines than asked for
}
