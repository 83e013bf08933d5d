// A logout's SIGTERM while the exchange program copies a long series: the
// run stops between blocks of rows, rolls back what it has not committed,
// leaves nothing half made, and the program ends as at any other moment. A
// request heard between two series stops the run before the next.
#include "tests/exchange/TerminatedRuns.h"

#include <pthread.h>

namespace {

using xtest::entries;
using xtest::kMid;
using xtest::Site;
using xtest::terminatedWhileCopying;

class TerminatedRunTest : public xtest::ClientFormTest {};

TEST_F(TerminatedRunTest, AnExportOrImportOfALongSeriesEndsWithin2sAndLeavesBothDatabasesAsTheyWere)
{
    Site a(7), b(8);
    xtest::seedMasters(a.db);
    xtest::seedSeries(a.db, kMid);
    xtest::addReadings(a.db);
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

// SIGTERM heard while a series is copied or deleted, too late for that
// series' own checks: the run stops before the next series, asks nothing
// more and writes nothing more.
TEST_F(TerminatedRunTest, ARequestHeardDuringASeriesStopsTheRunBeforeTheNext)
{
    const std::unique_ptr<Site> siteA = xtest::siteInMemory(7), siteB = xtest::siteInMemory(8);
    const Site &a = *siteA, &b = *siteB;
    xtest::seedMasters(a.db);
    xtest::seedSeries(a.db, 4801);
    xtest::seedSeries(a.db, 4802);
    Site::copy(a.templateFile(), a.exchangeFile());
    engineExport(a, a.exchangeFile(), 4801);
    engineExport(a, a.exchangeFile(), 4802);
    Site::copy(a.exchangeFile(), b.exchangeFile());
    const QByteArray file = xtest::fileBytes(a.exchangeFile());

    sigset_t term, old;
    sigemptyset(&term);
    sigaddset(&term, SIGTERM);
    pthread_sigmask(SIG_BLOCK, &term, &old);
    const auto signalOnce = [](bool& sent) {
        if (!sent)
            pthread_kill(pthread_self(), SIGTERM);
        sent = true;
    };
    const timespec now{0, 0};
    {
        SCOPED_TRACE("Import");
        TClientForm& f = start(b);
        ASSERT_TRUE(f.exchangeReady());
        bool sent = false;
        f.austausch->onImportRow = [&](const QString&, qint64) { signalOnce(sent); };
        msgs.clear();
        run(f.ASG_Quelle, {QStringLiteral("4801"), QStringLiteral("4802")}, f.BBtn_Holen);
        EXPECT_TRUE(sent);
        EXPECT_EQ(sigtimedwait(&term, nullptr, &now), SIGTERM);
        stop();
        EXPECT_TRUE(msgs.shown.isEmpty()) << shownTexts().join('\n').toStdString();
        // The list's first series, which the request came too late for; not the next.
        EXPECT_EQ(xtest::seriesCounts(b.db, 4801).value(QStringLiteral("ST_0000")) +
                      xtest::seriesCounts(b.db, 4802).value(QStringLiteral("ST_0000")),
                  1)
            << "the next series is not imported";
    }
    {
        SCOPED_TRACE("Delete");
        TClientForm& f = start(a);
        ASSERT_TRUE(f.exchangeReady());
        bool sent = false;
        f.austausch->onDeleteRows = [&](const QString&, qint64) { signalOnce(sent); };
        msgs.clear();
        msgs.defaultAnswer = 0;
        run(f.ASG_Quelle, {QStringLiteral("4801"), QStringLiteral("4802")}, f.BBtn_Loeschen);
        EXPECT_TRUE(sent);
        EXPECT_EQ(sigtimedwait(&term, nullptr, &now), SIGTERM);
        stop();
        // The question for the first series, none for the next.
        EXPECT_EQ(msgs.shown.size(), 1) << shownTexts().join('\n').toStdString();
        EXPECT_TRUE(xtest::fileBytes(a.exchangeFile()) == file) << "the exchange file is as it was";
    }
    pthread_sigmask(SIG_SETMASK, &old, nullptr);
}

} // namespace
