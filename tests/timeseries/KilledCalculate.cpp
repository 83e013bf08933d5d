// A Calculate killed halfway: run by the tests as a process of its own,
// it copies the links given into evaluation rows of the series, one reading
// per chunk, and kills itself (SIGKILL, as a crash does) before the commit
// once `rows` rows are copied.
//   test_helper_killed_calculate DATABASE SERIES EVALUATION ROWS START|STOP|SID|MID|LINK|AID ...
#include "core/NDM.h"
#include "platform/AdminCredentials.h"
#include "timeseries/Messwerte.h"

#include <QApplication>

#include <csignal>
#include <cstdlib>

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() < 6)
        return 2;
    std::vector<TEvaluationLink> links;
    for (const QString& a : args.mid(5)) {
        const QStringList f = a.split(QLatin1Char('|'));
        if (f.size() != 6)
            return 2;
        links.push_back({f[0], f[1], f[2].toInt(), f[3].toInt(), f[4].toInt(), f[5].toInt()});
    }
    NDM = new TNDM;
    NDM->IBDb1.setParams({args[1], kelpo::adminUser(), kelpo::adminPassword(), QStringLiteral("UTF8"), 3});
    NDM->IBDb1.connect();
    const qsizetype kill = args[4].toLongLong();
    TMesswerteBerech().copy_Messdaten(
        links, args[2], args[3].toInt(),
        [&](int, qsizetype copied) {
            if (copied >= kill)
                ::raise(SIGKILL);
            return true;
        },
        512);
    return 3;   // not killed: fewer rows than asked for
}
