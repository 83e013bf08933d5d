// An exchange file that another window or program changes while a window
// has it open: the window's copy back never writes its working copy over
// the change; it says so by the file's name, claims nothing it did not
// write, and the run can be repeated on the file as it is.
#include "exchange/ExchangeFile.h"
#include "tests/exchange/ClientFormFixture.h"

#include <QProcess>
#include <gtest/gtest.h>

#include <cstdio>

namespace {

using xtest::message;
using xtest::Site;

constexpr int kMidA = 30002;   // site a's series, exported by the other window
constexpr int kMidB = 40002;   // site b's series, exported by the window under test
constexpr int kMidOld = 30001; // in the file from the start

class SharedExchangeFileTest : public xtest::ClientFormTest {
protected:
    // The exchange program at `site` in a process of its own: ticks `mid`
    // and clicks the command's button; what its boxes said.
    static QString runElsewhere(const Site& site, const char* command, int mid)
    {
        QProcess p;
        xtest::startExchangeWindow(p, site, command, mid);
        EXPECT_TRUE(p.waitForFinished(120000));
        const QString said = QString::fromLocal8Bit(p.readAllStandardError());
        EXPECT_EQ(p.exitCode(), 0) << said.toStdString();
        return said;
    }
    static int seriesInFile(const QString& file, int mid)
    {
        return xtest::one(xtest::readingCopy(file), QStringLiteral("SELECT COUNT(*) FROM ST_0000 WHERE ST_0001_MEASUREID = ?"),
                          {mid})
            .toInt();
    }
};

// Window b has the file open while the file changes under it; then b runs
// its command. Its copy back is refused by the file's name, the change stays
// whole, and b's list shows the file as it is, ready for the run again.
TEST_F(SharedExchangeFileTest, ACopyBackNeverWritesOverAChangeMadeSinceTheFileWasRead)
{
    struct Case {
        const char* what;
        bool exportInB;   // else b deletes kMidOld
        // The change made while b has the file open; where another file
        // takes its place, that file's bytes.
        std::function<QByteArray(SharedExchangeFileTest*, const Site& a, const Site& partner)> change;
    };
    const Case cases[] = {
        {"another window's export, then an export", true,
         [](SharedExchangeFileTest*, const Site& a, const Site&) {
             const QString said = runElsewhere(a, "export", kMidA);
             EXPECT_TRUE(said.contains(xtest::closing(140, {QString::number(kMidA)}, a.exchangeFile())))
                 << said.toStdString();
             return QByteArray();
         }},
        {"another window's export, then a delete", false,
         [](SharedExchangeFileTest*, const Site& a, const Site&) {
             runElsewhere(a, "export", kMidA);
             return QByteArray();
         }},
        {"a partner's file copied over it (same inode), then an export", true,
         [](SharedExchangeFileTest*, const Site& a, const Site& partner) {
             QFile in(partner.exchangeFile()), out(a.exchangeFile());
             EXPECT_TRUE(in.open(QIODevice::ReadOnly) && out.open(QIODevice::ReadWrite | QIODevice::Truncate));
             out.write(in.readAll());
             out.close();
             return xtest::fileBytes(a.exchangeFile());
         }},
        {"a partner's file moved in its place, then a delete", false,
         [](SharedExchangeFileTest*, const Site& a, const Site& partner) {
             const QString moved = a.home() + QStringLiteral("/KelpoExchange/partner.fdb");
             Site::copy(partner.exchangeFile(), moved);
             EXPECT_EQ(::rename(QFile::encodeName(moved).constData(), QFile::encodeName(a.exchangeFile()).constData()),
                       0);
             return xtest::fileBytes(a.exchangeFile());
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Site a(7), b(8), partner(5);
        xtest::seedMasters(a.db);
        xtest::seedSeries(a.db, kMidA, 7);
        xtest::seedSeries(a.db, kMidOld, 7);
        xtest::seedMasters(b.db);
        xtest::seedSeries(b.db, kMidB, 8);
        Site::copy(a.templateFile(), a.exchangeFile());
        engineExport(a, a.exchangeFile(), kMidOld);
        // The partner's file: the old series and one of its own.
        xtest::seedMasters(partner.db);
        xtest::seedSeries(partner.db, 50002, 5);
        Site::copy(a.exchangeFile(), partner.exchangeFile());
        engineExport(partner, partner.exchangeFile(), 50002);

        // Series kMidA whole, as an export writes it.
        const QString whole = xtest::readingCopy(a.templateFile());
        engineExport(a, whole, kMidA);
        const QByteArray digestA = xtest::seriesDigest(whole, kMidA);

        // Window b works on site a's exchange file.
        TClientForm& f = start(b);
        f.chooseFile = [&](const QString&) { return a.exchangeFile(); };
        f.BitBtn4Click();
        ASSERT_TRUE(f.exchangeReady()) << shownTexts().join(QLatin1Char('\n')).toStdString();
        ASSERT_EQ(f.ASG_Quelle->Cells(2, 1), QString::number(kMidOld));

        const QByteArray replacedBy = c.change(this, a, partner);
        const QByteArray changed = xtest::fileBytes(a.exchangeFile());

        msgs.clear();
        msgs.queueAnswer(0);   // yes to a delete's question
        if (c.exportInB)
            run(f.ASG_Server, {QString::number(kMidB)}, f.BBtn_Senden);
        else
            run(f.ASG_Quelle, {QString::number(kMidOld)}, f.BBtn_Loeschen);

        // Refused by name; nothing said to be done that the file lacks.
        const QString refused = message(c.exportInB ? 50 : 65) + QLatin1Char('\r') + a.exchangeFile() + QLatin1Char('\r') +
                                exchange::refusalText(exchange::Refusal::Changed);
        const QStringList shown = shownTexts();
        ASSERT_FALSE(shown.isEmpty());
        EXPECT_TRUE(shown.last().startsWith(refused)) << shown.last().toStdString();
        for (const QString& s : shown)
            for (int done : {140, 142})
                EXPECT_FALSE(s.contains(message(done))) << s.toStdString();
        EXPECT_EQ(xtest::fileBytes(a.exchangeFile()), changed) << "the change stays as it was made";
        if (!replacedBy.isEmpty())
            EXPECT_EQ(changed, replacedBy);
        else
            EXPECT_EQ(xtest::seriesDigest(xtest::readingCopy(a.exchangeFile()), kMidA), digestA) << "the other window's series is whole";
        EXPECT_EQ(seriesInFile(a.exchangeFile(), kMidB), 0);
        EXPECT_EQ(seriesInFile(a.exchangeFile(), kMidOld), 1);

        // The list shows the file as it is now, and the run can be repeated on it.
        ASSERT_TRUE(f.exchangeReady());
        QStringList listed;
        for (int r = 1; r < f.ASG_Quelle->RowCount(); ++r)
            listed << f.ASG_Quelle->Cells(2, r);
        listed.sort();
        QStringList inFile = xtest::rows(xtest::readingCopy(a.exchangeFile()), QStringLiteral("SELECT ST_0001_MEASUREID FROM ST_0000"));
        inFile.sort();
        EXPECT_EQ(listed, inFile);
        msgs.clear();
        msgs.queueAnswer(0);
        if (c.exportInB)
            run(f.ASG_Server, {QString::number(kMidB)}, f.BBtn_Senden);
        else
            run(f.ASG_Quelle, {QString::number(kMidOld)}, f.BBtn_Loeschen);
        EXPECT_EQ(seriesInFile(a.exchangeFile(), kMidB), c.exportInB ? 1 : 0) << shownTexts().join('\n').toStdString();
        EXPECT_EQ(seriesInFile(a.exchangeFile(), kMidOld), c.exportInB ? 1 : 0);
        if (replacedBy.isEmpty())
            EXPECT_EQ(xtest::seriesDigest(xtest::readingCopy(a.exchangeFile()), kMidA), digestA);
        else
            EXPECT_EQ(seriesInFile(a.exchangeFile(), 50002), 1);
        stop();
    }
}

} // namespace
