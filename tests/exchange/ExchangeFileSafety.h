#pragma once
// Hostile and broken exchange files through the window, and what the tests
// of them share: a program folder in memory with series 4711 in its main
// database, the state of the main database, the window started on a file
// and tried with every run. Each file gives its message and leaves the main
// database as it was.
#include "core/KelpoAdmin.h"
#include "exchange/CaptionPanel.h"
#include "exchange/ExchangeFile.h"
#include "exchange/ExchangeFileCheck.h"
#include "platform/AdminCredentials.h"
#include "tests/exchange/ClientFormFixture.h"
#include "tests/exchange/ExchangeSites.h"

#include <QDir>
#include <QLineEdit>
#include <QMap>
#include <QProcess>
#include <atomic>
#include <csignal>
#include <pthread.h>
#include <cerrno>
#include <cstring>
#include <functional>
#include <sys/mount.h>
#include <sys/stat.h>
#include <ctime>
#include <thread>
#include <unistd.h>

namespace xtest::safety {

using xtest::ClientFormTest;
using xtest::message;
using xtest::one;
using xtest::rows;
using xtest::Site;

// Everything of the main database that a run could touch, as one text.
inline QString mainState(const Site& s)
{
    QStringList parts{QString::fromLatin1(xtest::seriesDigest(s.db, 4711))};
    for (const char* sql : {"SELECT COUNT(*) FROM ST_0000", "SELECT * FROM UM_0500_INSTITUTE ORDER BY 1",
                            "SELECT * FROM BAS_1100 ORDER BY 1", "SELECT * FROM BAS_7100 ORDER BY 2"})
        parts << rows(s.db, QString::fromLatin1(sql)).join(QLatin1Char('\n'));
    return parts.join(QLatin1Char('\n'));
}

inline QString quoted(const QString& s)
{
    return QLatin1Char('\'') + QString(s).replace(QLatin1Char('\''), QLatin1String("''")) + QLatin1Char('\'');
}

// A statement that renames every institute of the main database, run from
// inside the exchange file.
inline QString writeIntoMain(const Site& s)
{
    return QStringLiteral("EXECUTE STATEMENT 'UPDATE UM_0500_INSTITUTE SET UM_0502_INSTITUTE = ''taken''' "
                          "ON EXTERNAL %1 AS USER %2 PASSWORD %3;")
        .arg(quoted(s.db), quoted(kelpo::adminUser()), quoted(kelpo::adminPassword()));
}

class ExchangeFileSafetyTest : public ClientFormTest {
protected:
    void SetUp() override
    {
        ClientFormTest::SetUp();
        xtest::seedMasters(site.db);
        xtest::seedSeries(site.db, 4711);
    }
    // The default exchange file with series 4711 in it.
    void exchangeFileWithSeries()
    {
        Site::copy(site.templateFile(), site.exchangeFile());
        engineExport(site, site.exchangeFile(), 4711);
    }
    // Ticks 4711 in both grids and tries every run.
    void tryEveryRun(TClientForm& f)
    {
        run(f.ASG_Quelle, {QStringLiteral("4711")}, f.BBtn_Loeschen);
        run(f.ASG_Quelle, {QStringLiteral("4711")}, f.BBtn_Holen);
        run(f.ASG_Server, {QStringLiteral("4711")}, f.BBtn_Senden);
        run(f.ASG_Server, {QStringLiteral("4711")}, f.BBtn_Export_without);
    }

    // A start of the window on `file` and every run: one message 63 that
    // names the file and the object, informing only; no run; the main
    // database as it was.
    void expectRefusedAsForeign(const QString& file, const QString& object)
    {
        const QString before = mainState(site);
        msgs.clear();
        TClientForm& f = start(site);
        tryEveryRun(f);
        ASSERT_EQ(msgs.shown.size(), 1) << shownTexts().join(QLatin1Char('\n')).toStdString();
        const QString shown = shownTexts().first();
        EXPECT_TRUE(shown.startsWith(message(63) + QLatin1Char('\r') + file + QLatin1Char('\r'))) << shown.toStdString();
        EXPECT_TRUE(shown.section(QLatin1Char('\r'), 2).split(QStringLiteral(", ")).contains(object))
            << shown.toStdString();
        EXPECT_EQ(msgs.shown.first().icon, kelpo::MsgIcon::Information) << "it only informs";
        EXPECT_FALSE(f.exchangeReady());
        stop();
        EXPECT_EQ(mainState(site), before);
    }

    // In memory where the machine has it: the engine's writes wait for no
    // busy disk, and renames keep pace with the runs that race them.
    std::unique_ptr<Site> ram_ = xtest::siteInMemory(7);
    Site& site = *ram_;
};

// Message 59 for a refused file: the file and why, with the information picture.
inline QString refusedMessage(const QString& file, exchange::Refusal r)
{
    return message(59) + QLatin1Char('\r') + file + QLatin1Char('\r') + exchange::refusalText(r);
}

inline void hardLink(const QString& from, const QString& to)
{
    ASSERT_EQ(::link(QFile::encodeName(from).constData(), QFile::encodeName(to).constData()), 0);
}

inline struct stat statOf(const QString& path)
{
    struct stat st {};
    ::lstat(QFile::encodeName(path).constData(), &st);
    return st;
}

// A user's own files beside the exchange file, of every name shape a copy
// back ever used and every mode, a hard link and a symbolic link among them.
class UserFiles {
public:
    explicit UserFiles(const QString& folder) : folder_(folder)
    {
        for (const File& f : files_) {
            const QString path = folder_.filePath(QLatin1String(f.name));
            QFile u(path);
            EXPECT_TRUE(u.open(QIODevice::WriteOnly));
            u.write(QByteArray("mine: ") + f.name);
            u.close();
            ::chmod(QFile::encodeName(path).constData(), f.mode);
        }
        hardLink(folder_.filePath(QStringLiteral(".kelpo.fdb.Backup")),
                 folder_.filePath(QStringLiteral(".KELPODBEXCHANGE.FDB.Ab12Cd")));
        EXPECT_TRUE(QFile::link(QStringLiteral("KELPODBEXCHANGE.FDB"),
                                folder_.filePath(QStringLiteral(".KELPODBEXCHANGE.FDB.copying-Zz9Zz9"))));
    }
    // Every one still there as it was; the other entries of the folder.
    QStringList othersCheckingMine() const
    {
        QStringList e = folder_.entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot | QDir::System);
        for (const File& f : files_) {
            const QString n = QLatin1String(f.name);
            if (!e.removeOne(n)) {
                ADD_FAILURE() << "gone: " << f.name;
                continue;
            }
            EXPECT_EQ(statOf(folder_.filePath(n)).st_mode & 07777, f.mode) << f.name;
            ::chmod(QFile::encodeName(folder_.filePath(n)).constData(), 0600);
            EXPECT_EQ(xtest::fileBytes(folder_.filePath(n)), QByteArray("mine: ") + f.name) << f.name;
            ::chmod(QFile::encodeName(folder_.filePath(n)).constData(), f.mode);
        }
        EXPECT_TRUE(e.removeOne(QStringLiteral(".KELPODBEXCHANGE.FDB.Ab12Cd"))) << "the hard link is gone";
        EXPECT_EQ(statOf(folder_.filePath(QStringLiteral(".kelpo.fdb.Backup"))).st_nlink, nlink_t(2));
        EXPECT_TRUE(e.removeOne(QStringLiteral(".KELPODBEXCHANGE.FDB.copying-Zz9Zz9"))) << "the link is gone";
        e.sort();
        return e;
    }

private:
    struct File {
        const char* name;
        mode_t mode;
    };
    const File files_[9] = {{".KELPODBEXCHANGE.FDB.Backup", 0200},
                            {".KELPODBEXCHANGE.FDB.before", 0600},
                            {".KELPODBEXCHANGE.FDB.k1LL3d", 0644},
                            {".KELPODBEXCHANGE.FDB.copying-a1B2c3", 0200},
                            {".KELPODBEXCHANGE.FDB.copying-x9Y8z7", 0},
                            {".kelpo.fdb.Backup", 0200},
                            {".kelpo.fdb.copying-Q1w2E3", 0200},
                            {"KelpoCopyBack.a1B2c3", 0200},
                            {".archive.FDB.before", 0600}};
    QDir folder_;
};

} // namespace xtest::safety
