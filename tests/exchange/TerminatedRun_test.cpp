// A logout's SIGTERM while the exchange program copies a long series: the
// run stops between blocks of rows, rolls back what it has not committed,
// leaves nothing half made, and the program ends as at any other moment.
#include "tests/exchange/ClientFormFixture.h"

#include <QDir>
#include <QElapsedTimer>
#include <QProcess>
#include <gtest/gtest.h>

#include <csignal>

namespace {

using xtest::Site;

constexpr int kMid = 4711;
constexpr int kReadings = 300000;

QStringList entries(const QString& folder)
{
    QStringList e = QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
    e.sort();
    return e;
}

void addReadings(const QString& db)
{
    xtest::ddl(db, QStringLiteral("EXECUTE BLOCK AS DECLARE I INTEGER = 0; BEGIN WHILE (I < %1) DO BEGIN "
                                  "INSERT INTO ST_11100 VALUES (%2, 1, 1000 + :I, 1, NULL, DATE '2024-03-01', "
                                  "DATEADD(:I * 100 MILLISECOND TO TIMESTAMP '2024-03-01 22:10:00'), 3, 'More', "
                                  "7, 0.1, 20, 1, 20, 1); I = I + 1; END END")
                       .arg(kReadings)
                       .arg(kMid));
}

// The program at `site` runs the command on series kMid and is sent SIGTERM
// once it has copied a thousand of the series' readings; true when it ended
// within 2 s, as it does at any other moment.
bool terminatedWhileCopying(const Site& site, const char* command)
{
    QProcess p;
    xtest::startExchangeWindow(p, site, command, kMid, {QStringLiteral("hold")});
    QByteArray out;
    while (!out.contains("copying") && p.waitForReadyRead(120000))
        out += p.readAllStandardOutput();
    EXPECT_TRUE(out.contains("copying")) << p.readAllStandardError().toStdString();
    ::kill(pid_t(p.processId()), SIGTERM);
    QElapsedTimer t;
    t.start();
    const bool inTime = p.waitForFinished(2000);
    if (!inTime && !p.waitForFinished(300000))
        p.kill();
    const QString said = QString::fromLocal8Bit(p.readAllStandardError());
    EXPECT_TRUE(inTime) << "ended after " << t.elapsed() << " ms";
    EXPECT_EQ(p.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(p.exitCode(), 0) << said.toStdString();
    // Told to end, the program reports no failure.
    EXPECT_FALSE(said.contains(QStringLiteral("failed"))) << said.toStdString();
    return inTime;
}

class TerminatedRunTest : public xtest::ClientFormTest {};

TEST_F(TerminatedRunTest, AnExportOrImportOfALongSeriesEndsWithin2sAndLeavesBothDatabasesAsTheyWere)
{
    Site a(7), b(8);
    xtest::seedMasters(a.db);
    xtest::seedSeries(a.db, kMid);
    addReadings(a.db);
    Site::copy(a.templateFile(), a.exchangeFile());
    const QByteArray empty = xtest::fileBytes(a.exchangeFile());
    const QStringList folder = entries(a.home() + QStringLiteral("/KelpoExchange"));
    {
        SCOPED_TRACE("Export");
        terminatedWhileCopying(a, "export");
        EXPECT_TRUE(xtest::fileBytes(a.exchangeFile()) == empty) << "the exchange file is as it was";
        EXPECT_EQ(entries(a.home() + QStringLiteral("/KelpoExchange")), folder) << "nothing half made is left";
    }

    // Site b imports the series from a file that holds it whole.
    Site::copy(a.templateFile(), b.exchangeFile());
    engineExport(a, b.exchangeFile(), kMid);
    const QByteArray file = xtest::fileBytes(b.exchangeFile());
    const QMap<QString, int> before = xtest::seriesCounts(b.db, kMid);
    {
        SCOPED_TRACE("Import");
        terminatedWhileCopying(b, "import");
        EXPECT_EQ(xtest::seriesCounts(b.db, kMid), before) << "no part of the series is stored";
        EXPECT_TRUE(xtest::fileBytes(b.exchangeFile()) == file);
        EXPECT_EQ(QDir(b.home() + QStringLiteral("/Temporary"))
                      .entryList({QStringLiteral("KelpoBulkWrite.*")}, QDir::Files | QDir::Hidden),
                  QStringList())
            << "no mark of a killed write";
    }
}

} // namespace
