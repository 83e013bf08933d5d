// The exchange file's name re-pointed at the main database while the runs
// go on.
#include "tests/exchange/ExchangeFileSafety.h"

namespace {

using namespace xtest::safety;
using xtest::message;
using xtest::rows;
using xtest::Site;

// The default name re-pointed every few milliseconds, between a real exchange
// file, a link to the main database and a hard link of it, while Export and
// Delete run: whatever the name is at each moment, the main database is
// neither written nor replaced.
TEST_F(ExchangeFileSafetyTest, ANameRePointedDuringTheRunsNeverReachesTheMainDatabase)
{
    const QString real = site.home() + QStringLiteral("/real.fdb");
    Site::copy(site.templateFile(), real);
    Site::copy(site.templateFile(), site.exchangeFile());
    const QString before = mainState(site);
    const struct stat mainBefore = statOf(site.db);

    std::atomic<bool> done{false};
    std::thread swapper([&] {
        const QByteArray name = QFile::encodeName(site.exchangeFile());
        const QByteArray temp = QFile::encodeName(site.home() + QStringLiteral("/KelpoExchange/swap.tmp"));
        const QByteArray mainDb = QFile::encodeName(site.db);
        const QByteArray realFile = QFile::encodeName(real);
        // Half the time the real file, so that runs get through their checks
        // and the name changes under them between the check and the copy back.
        for (int i = 0; !done && i < 1000000; ++i) {
            ::unlink(temp.constData());
            const int rc = i % 4 == 0   ? ::symlink(mainDb.constData(), temp.constData())
                           : i % 4 == 1 ? ::link(mainDb.constData(), temp.constData())
                                        : ::link(realFile.constData(), temp.constData());
            if (rc == 0)
                ::rename(temp.constData(), name.constData());
            // Now and then the real file stays a while: a copy back refuses a
            // file changed since the run read it, so only a quiet spell lets
            // a run get through to its copy back.
            ::usleep(i % 40 == 39 ? 300000 : 5000);
        }
    });

    TClientForm& f = start(site);
    int copiedBack = 0, refused = 0;
    for (int round = 0; round < 400 && (round < 40 || copiedBack < 5 || refused < 5); ++round) {
        if (!f.exchangeReady()) {
            f.e_Da_verz->setText(site.home() + QStringLiteral("/KelpoExchange/"));
            f.ApplyExchangeFileChoice();
        }
        const qsizetype shown = msgs.shown.size();
        run(f.ASG_Server, {QStringLiteral("4711")}, f.BBtn_Senden);
        if (!f.Panel4->isHidden())
            ++copiedBack;
        run(f.ASG_Quelle, {QStringLiteral("4711")}, f.BBtn_Loeschen);
        for (qsizetype i = shown; i < msgs.shown.size(); ++i)
            if (msgs.shown[i].text.startsWith(message(59)))
                ++refused;
    }
    done = true;
    swapper.join();
    stop();
    // Both ways were taken: runs that copied back and runs that were refused.
    EXPECT_GE(copiedBack, 1);
    EXPECT_GE(refused, 1);
    const struct stat mainAfter = statOf(site.db);
    EXPECT_TRUE(S_ISREG(mainAfter.st_mode));
    EXPECT_EQ(mainAfter.st_ino, mainBefore.st_ino);
    EXPECT_EQ(mainAfter.st_dev, mainBefore.st_dev);
    EXPECT_EQ(mainState(site), before);
    EXPECT_EQ(xtest::seriesDigest(real, 4711), xtest::seriesDigest(site.templateFile(), 4711));
    // Every copy back finished or cleared away what it made.
    QStringList left = QDir(site.home() + QStringLiteral("/KelpoExchange"))
                           .entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot | QDir::System);
    left.removeOne(QStringLiteral("swap.tmp"));
    left.sort();
    EXPECT_EQ(left, (QStringList{QStringLiteral("KELPODBEXCHANGE.FDB"), QStringLiteral("KelpoDBxchange.fdb")}));
    EXPECT_EQ(QDir(site.home() + QStringLiteral("/Temporary")).entryList({QStringLiteral("KelpoCopyBack.*")}, QDir::Files),
              QStringList());
}

} // namespace
