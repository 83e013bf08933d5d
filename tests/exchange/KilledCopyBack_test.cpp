// A copy back killed at each of its steps: the exchange file stays whole
// and the next opening removes only what the copy back left.
#include "tests/exchange/ExchangeFileSafety.h"

namespace {

using namespace xtest::safety;
using xtest::message;
using xtest::rows;
using xtest::Site;

TEST_F(ExchangeFileSafetyTest, AKilledCopyBackLeavesTheFileWholeAndTheNextOpeningRemovesOnlyWhatItLeft)
{
    using Step = exchange::ExchangeFile::CopyBackStep;
    struct Killed : std::runtime_error {
        Killed() : std::runtime_error("killed") {}
    };
    const QDir folder(site.home() + QStringLiteral("/KelpoExchange"));
    const QDir temporary(site.home() + QStringLiteral("/Temporary"));
    const UserFiles users(folder.path());
    for (const Step at : {Step::RecordMade, Step::Recorded, Step::Created, Step::FileRecorded, Step::PartCopied,
                          Step::Copied, Step::ModeSet, Step::Synced, Step::Renamed, Step::FolderSynced}) {
        SCOPED_TRACE(int(at));
        // A file shared with the group: the copy back gives its new file that mode.
        Site::copy(site.templateFile(), site.exchangeFile());
        ::chmod(QFile::encodeName(site.exchangeFile()).constData(), 0640);
        const QByteArray old = xtest::fileBytes(site.exchangeFile());
        TClientForm& f = start(site);
        QByteArray made;
        exchange::ExchangeFile::afterStep = [&](Step s) {
            if (s == Step::RecordMade)
                made = xtest::fileBytes(site.workingCopy());
            if (s == at)
                throw Killed();
        };
        run(f.ASG_Server, {QStringLiteral("4711")}, f.BBtn_Senden);
        exchange::ExchangeFile::afterStep = nullptr;
        stop();
        // Whole, the old or the new.
        const QByteArray now = xtest::fileBytes(site.exchangeFile());
        ASSERT_FALSE(made.isEmpty());
        EXPECT_TRUE(now == (at >= Step::Renamed ? made : old));
        // What the kill left: the new file beside it, and the record.
        const QStringList left = users.othersCheckingMine();
        EXPECT_EQ(left.size(), at >= Step::Created && at < Step::Renamed ? 3 : 2) << left.join(QLatin1Char(' ')).toStdString();
        EXPECT_EQ(temporary.entryList({QStringLiteral("KelpoCopyBack.*")}, QDir::Files | QDir::Hidden).size(), 1);

        // The next opening.
        msgs.clear();
        TClientForm& g = start(site);
        EXPECT_TRUE(g.exchangeReady()) << shownTexts().join(QLatin1Char('\n')).toStdString();
        EXPECT_TRUE(msgs.shown.isEmpty()) << shownTexts().join(QLatin1Char('\n')).toStdString();
        EXPECT_EQ(users.othersCheckingMine(),
                  (QStringList{QStringLiteral("KELPODBEXCHANGE.FDB"), QStringLiteral("KelpoDBxchange.fdb")}));
        EXPECT_EQ(temporary.entryList({QStringLiteral("KelpoCopyBack.*")}, QDir::Files | QDir::Hidden),
                  QStringList());
        // And a copy back after it is whole and leaves nothing; the series is there once the new file is.
        if (at >= Step::Renamed)
            msgs.queueAnswer(0);
        run(g.ASG_Server, {QStringLiteral("4711")}, g.BBtn_Senden);
        // The question when the new file holds the series, and the run's end.
        ASSERT_EQ(msgs.shown.size(), at >= Step::Renamed ? 2 : 1) << shownTexts().join(QLatin1Char('\n')).toStdString();
        EXPECT_TRUE(msgs.lastText().startsWith(xtest::runCounts(1, 1) + '\r' + message(140)))
            << msgs.lastText().toStdString();
        if (at >= Step::Renamed) {
            EXPECT_TRUE(msgs.shown[0].text.startsWith(message(90).arg(QStringLiteral("4711"))));
        }
        stop();
        EXPECT_EQ(statOf(site.exchangeFile()).st_mode & 0777, mode_t(0640));
        EXPECT_EQ(users.othersCheckingMine(),
                  (QStringList{QStringLiteral("KELPODBEXCHANGE.FDB"), QStringLiteral("KelpoDBxchange.fdb")}));
        EXPECT_EQ(xtest::seriesCounts(site.exchangeFile(), 4711), xtest::seriesCounts(site.db, 4711));
    }
}

} // namespace
