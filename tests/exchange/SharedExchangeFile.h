#pragma once
// An exchange file that another window or program changes while a window
// has it open, and what the tests of it share: a row makes one change, the
// window's run then writes (the change was none) or is refused by the
// file's name, leaving the change whole.
#include "exchange/ExchangeFile.h"
#include "tests/exchange/ClientFormFixture.h"

#include <QProcess>
#include <gtest/gtest.h>

#include <cstdio>
#include <fcntl.h>
#include <functional>
#include <memory>
#include <sys/stat.h>

namespace xtest::shared {

constexpr int kMidA = 30002;   // site a's series, exported by the other window
constexpr int kMidB = 40002;   // site b's series, exported by the window under test
constexpr int kMidOld = 30001; // in the file from the start

class SharedExchangeFileTest : public xtest::ClientFormTest {
public:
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

    struct Files {
        const Site& a;
        const Site& partner;
        QString sameSize;   // the partner's series alone: as large as a's file, its header page the same
    };
    struct Case {
        const char* what;
        bool exportInB;   // else b deletes kMidOld
        bool during;      // at the export's first row, else before the run
        bool refused;
        // The change; where another file takes its place, that file's bytes.
        std::function<QByteArray(const Files&)> change;
    };

    // Window b has site a's file open while the file changes under it, before
    // its run or during it; then b runs its command. A change of what the
    // file holds is refused by the file's name, the change stays whole, and
    // b's list shows the file as it is, ready for the run again. New
    // permissions or a new access time are no change: the run writes, and so
    // does the next one.
    void runCase(const Case& c);
};

// The old modification time put back on a file: what `touch -r` or
// `cp --preserve` leaves.
inline void setModified(const QString& path, const timespec& modified)
{
    const timespec times[2] = {{0, UTIME_OMIT}, modified};
    EXPECT_EQ(::utimensat(AT_FDCWD, QFile::encodeName(path).constData(), times, 0), 0);
}

inline timespec modifiedOf(const QString& path)
{
    struct stat st {};
    ::stat(QFile::encodeName(path).constData(), &st);
    return st.st_mtim;
}

// Writes `bytes` over the file in place: its inode stays.
inline void writeInPlace(const QString& path, const QByteArray& bytes)
{
    QFile out(path);
    EXPECT_TRUE(out.open(QIODevice::ReadWrite | QIODevice::Truncate));
    EXPECT_EQ(out.write(bytes), bytes.size());
}

inline QStringList seriesOf(const QString& file)
{
    QStringList ids = xtest::rows(xtest::readingCopy(file), QStringLiteral("SELECT ST_0001_MEASUREID FROM ST_0000"));
    ids.sort();
    return ids;
}

inline void SharedExchangeFileTest::runCase(const Case& c)
{
    const std::unique_ptr<Site> siteA = xtest::siteInMemory(7), siteB = xtest::siteInMemory(8),
                                sitePartner = xtest::siteInMemory(5);
    const Site &a = *siteA, &b = *siteB, &partner = *sitePartner;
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
    // And one made from the template with the partner's series alone.
    const QString sameSize = partner.home() + QStringLiteral("/KelpoExchange/alone.fdb");
    Site::copy(a.templateFile(), sameSize);
    engineExport(partner, sameSize, 50002);
    const QByteArray digestPartner = xtest::seriesDigest(xtest::readingCopy(sameSize), 50002);
    const Files files{a, partner, sameSize};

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

    QByteArray replacedBy;
    bool changed = false;
    const auto change = [&] {
        changed = true;
        replacedBy = c.change(files);
    };
    if (c.during) {
        f.austausch->onExportRow = [&](const QString&, qint64) {
            if (!changed)
                change();
        };
    } else {
        change();
    }

    msgs.clear();
    msgs.queueAnswer(0);   // yes to a delete's question
    if (c.exportInB)
        run(f.ASG_Server, {QString::number(kMidB)}, f.BBtn_Senden);
    else
        run(f.ASG_Quelle, {QString::number(kMidOld)}, f.BBtn_Loeschen);
    f.austausch->onExportRow = nullptr;
    ASSERT_TRUE(changed);
    const QStringList shown = shownTexts();
    ASSERT_FALSE(shown.isEmpty());

    if (!c.refused) {
        // Written, and the window's next copy back writes over its own file too.
        EXPECT_EQ(shown.last(), xtest::closing(140, {QString::number(kMidB)}, a.exchangeFile()));
        EXPECT_EQ(seriesOf(a.exchangeFile()), (QStringList{QString::number(kMidOld), QString::number(kMidB)}));
        msgs.clear();
        msgs.queueAnswer(0);
        run(f.ASG_Quelle, {QString::number(kMidOld)}, f.BBtn_Loeschen);
        EXPECT_EQ(msgs.lastText(), xtest::deletedClosing(1, {QString::number(kMidOld)}, a.exchangeFile()))
            << msgs.lastText().toStdString();
        EXPECT_EQ(seriesOf(a.exchangeFile()), QStringList{QString::number(kMidB)});
        stop();
        return;
    }

    // Refused by name; nothing said to be done that the file lacks.
    const QByteArray now = xtest::fileBytes(a.exchangeFile());
    const QString refused = message(c.exportInB ? 50 : 65) + QLatin1Char('\r') + a.exchangeFile() + QLatin1Char('\r') +
                            exchange::refusalText(exchange::Refusal::Changed);
    EXPECT_TRUE(shown.last().startsWith(refused)) << shown.last().toStdString();
    for (const QString& s : shown)
        for (int done : {140, 142})
            EXPECT_FALSE(s.contains(message(done))) << s.toStdString();
    if (!replacedBy.isEmpty()) {
        EXPECT_TRUE(now == replacedBy) << "the file stays byte for byte as it was put there";
    } else {
        EXPECT_EQ(xtest::seriesDigest(xtest::readingCopy(a.exchangeFile()), kMidA), digestA)
            << "the other window's series is whole";
    }
    const QStringList before = seriesOf(a.exchangeFile());
    EXPECT_FALSE(before.contains(QString::number(kMidB)));
    if (before.contains(QStringLiteral("50002")) && !before.contains(QString::number(kMidOld))) {
        EXPECT_EQ(xtest::seriesDigest(xtest::readingCopy(a.exchangeFile()), 50002), digestPartner)
            << "the partner's series is whole";
    }

    // The list shows the file as it is now, and the run can be repeated on it.
    ASSERT_TRUE(f.exchangeReady());
    QStringList listed;
    for (int r = 1; r < f.ASG_Quelle->RowCount(); ++r)
        listed << f.ASG_Quelle->Cells(2, r);
    listed.sort();
    EXPECT_EQ(listed, before);
    msgs.clear();
    msgs.queueAnswer(0);
    if (c.exportInB)
        run(f.ASG_Server, {QString::number(kMidB)}, f.BBtn_Senden);
    else
        run(f.ASG_Quelle, {QString::number(kMidOld)}, f.BBtn_Loeschen);
    QStringList after = before;
    if (c.exportInB)
        after << QString::number(kMidB);
    else
        after.removeAll(QString::number(kMidOld));
    after.sort();
    EXPECT_EQ(seriesOf(a.exchangeFile()), after) << shownTexts().join('\n').toStdString();
    if (replacedBy.isEmpty()) {
        EXPECT_EQ(xtest::seriesDigest(xtest::readingCopy(a.exchangeFile()), kMidA), digestA);
    }
    stop();
}

} // namespace xtest::shared
