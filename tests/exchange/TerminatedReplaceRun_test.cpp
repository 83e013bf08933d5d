// A logout's SIGTERM while the exchange program deletes a long series from
// the exchange file, or the old copy of a series a run replaces: the delete
// stops between blocks of readings, rolls back, and the old series stays
// whole where it was.
#include "tests/exchange/TerminatedRuns.h"

namespace {

using xtest::entries;
using xtest::kMid;
using xtest::kReadings;
using xtest::Site;
using xtest::terminatedWhileCopying;

class TerminatedReplaceRunTest : public xtest::ClientFormTest {};

// A Delete of the series from the exchange file, and the replace of a
// stored series by an Import or an Export: SIGTERM while the old series'
// readings are deleted leaves the old series whole where it was.
TEST_F(TerminatedReplaceRunTest, ADeleteOrAReplaceOfALongSeriesEndsWithin2sAndLeavesTheOldSeries)
{
    const std::unique_ptr<Site> siteA = xtest::siteInMemory(7), siteB = xtest::siteInMemory(8);
    const Site &a = *siteA, &b = *siteB;
    xtest::seedMasters(a.db);
    xtest::seedSeries(a.db, kMid);
    xtest::addReadings(a.db);
    // Site b holds the series as well, imported before.
    xtest::seedSeries(b.db, kMid);
    xtest::addReadings(b.db);
    Site::copy(a.templateFile(), a.exchangeFile());
    engineExport(a, a.exchangeFile(), kMid);
    Site::copy(a.exchangeFile(), b.exchangeFile());
    const QByteArray file = xtest::fileBytes(a.exchangeFile());
    const QStringList folder = entries(a.home() + QStringLiteral("/KelpoExchange"));
    {
        SCOPED_TRACE("Delete");
        terminatedWhileCopying(a, "delete");
        EXPECT_TRUE(xtest::fileBytes(a.exchangeFile()) == file) << "the exchange file is as it was";
        EXPECT_EQ(entries(a.home() + QStringLiteral("/KelpoExchange")), folder) << "nothing half made is left";
    }
    {
        SCOPED_TRACE("Export replacing the file's copy");
        terminatedWhileCopying(a, "export");
        EXPECT_TRUE(xtest::fileBytes(a.exchangeFile()) == file);
        EXPECT_EQ(entries(a.home() + QStringLiteral("/KelpoExchange")), folder);
    }
    const QMap<QString, int> before = xtest::seriesCounts(b.db, kMid);
    ASSERT_EQ(before.value(QStringLiteral("ST_11100")), kReadings + 3);
    {
        SCOPED_TRACE("Import replacing the main database's copy");
        terminatedWhileCopying(b, "import");
        EXPECT_EQ(xtest::seriesCounts(b.db, kMid), before) << "the stored series is whole";
        EXPECT_TRUE(xtest::fileBytes(b.exchangeFile()) == file);
    }
}

} // namespace
