#pragma once
// The working copy's name re-pointed at the main database while the runs go
// on: one program for each kind of link, half the rounds each.
#include "tests/exchange/ExchangeFileSafety.h"

namespace xtest::safety {

// The working copy's name re-pointed at the main database (a symbolic or a
// hard link) in bursts while Delete, Export, Export without confidential data and
// Import (answered No, and every third time Yes, so that it writes) run and
// the window makes and attaches new working copies: whatever the name is
// when the engine opens it, the engine never works on the main database
// through it.
class RePointedWorkingCopyNameTest : public ExchangeFileSafetyTest {
protected:
    enum class Link { Symbolic, Hard };
    void raceTheName(Link kind)
    {
        Site::copy(site.templateFile(), site.exchangeFile());
        engineExport(site, site.exchangeFile(), 4711);
        const QString before = mainState(site);
        const struct stat mainBefore = statOf(site.db);

        // The window names its working copy once, for as long as it runs.
        TClientForm& f = start(site);
        const QString workingCopy = f.bearb_Db;
        std::atomic<bool> done{false};
        // Quiet spells between the bursts, so that runs also get through; they
        // grow while no run does (a slower build, a sanitizer's, opens slower).
        std::atomic<int> quiet{6};
        std::thread swapper([&] {
            const QByteArray name = QFile::encodeName(workingCopy);
            const QByteArray temp = QFile::encodeName(site.home() + QStringLiteral("/Temporary/swap.tmp"));
            const QByteArray mainDb = QFile::encodeName(site.db);
            for (int i = 0, step = 0; !done && i < 1000000; ++i) {
                if (step < 2) {
                    ::unlink(temp.constData());
                    const int rc = kind == Link::Symbolic ? ::symlink(mainDb.constData(), temp.constData())
                                                          : ::link(mainDb.constData(), temp.constData());
                    if (rc == 0)
                        ::rename(temp.constData(), name.constData());
                }
                step = (step + 1) % (2 + quiet);
                ::usleep(2000);
            }
        });
        // The swaps end with the test, whichever way it ends.
        struct Join {
            std::atomic<bool>& done;
            std::thread& t;
            ~Join()
            {
                done = true;
                t.join();
            }
        } join{done, swapper};

        const QString refusal = message(59) + QLatin1Char('\r') + workingCopy + QLatin1Char('\r');
        // The series' header row version in the main database: an import that
        // wrote the series moves it.
        const auto headerVersion = [&] {
            return rows(site.db, QStringLiteral("SELECT RDB$RECORD_VERSION FROM ST_0000 WHERE ST_0001_MEASUREID = 4711"));
        };
        int runs = 0, copiedBack = 0, refused = 0, imported = 0;
        const auto runOnce = [&](kelpo::TAlignStringGrid* grid, QPushButton* button) {
            if (!f.exchangeReady()) {
                f.e_Da_verz->setText(site.home() + QStringLiteral("/KelpoExchange/"));
                f.ApplyExchangeFileChoice();
            }
            const qsizetype shown = msgs.shown.size();
            run(grid, {QStringLiteral("4711")}, button);
            ++runs;
            for (qsizetype i = shown; i < msgs.shown.size(); ++i)
                if (msgs.shown[i].text.startsWith(refusal))
                    ++refused;
        };
        QString kept = before;
        for (int round = 0; round < 200 && (round < 30 || copiedBack < 5 || refused < 5 || imported < 3); ++round) {
            const int throughBefore = copiedBack + imported;
            runOnce(f.ASG_Quelle, f.BBtn_Loeschen);
            runOnce(f.ASG_Server, f.BBtn_Senden);
            if (!f.Panel4->isHidden())
                ++copiedBack;
            runOnce(f.ASG_Server, f.BBtn_Export_without);
            // Delete and the exports write only into the exchange file.
            EXPECT_EQ(mainState(site), kept) << "round " << round;
            // Every third import replaces the series (Yes): an import that writes
            // into the main database, raced as well. No leaves it as it was.
            const bool replace = round % 3 == 2;
            const QStringList version = headerVersion();
            msgs.defaultAnswer = replace ? 0 : 1;
            runOnce(f.ASG_Quelle, f.BBtn_Holen);
            msgs.defaultAnswer = 0;
            if (replace) {
                imported += headerVersion() != version;
                kept = mainState(site);
            } else {
                EXPECT_EQ(mainState(site), kept) << "round " << round;
            }
            if (copiedBack + imported == throughBefore)
                quiet = std::min(quiet * 2, 500);
        }
        stop();
        EXPECT_GE(runs, 120);
        // Every way was taken: runs that copied back, working copies that were
        // refused, imports that wrote into the main database.
        EXPECT_GE(copiedBack, 1);
        EXPECT_GE(refused, 1);
        EXPECT_GE(imported, 1);
        const struct stat mainAfter = statOf(site.db);
        EXPECT_TRUE(S_ISREG(mainAfter.st_mode));
        EXPECT_EQ(mainAfter.st_ino, mainBefore.st_ino);
        EXPECT_EQ(mainAfter.st_dev, mainBefore.st_dev);
        EXPECT_EQ(mainState(site), kept);
    }
};

} // namespace xtest::safety
