// Hostile and broken exchange files through the window: the main database
// reached through a link (present at start, swapped in, re-pointed during the
// runs), files that carry code, a file of another database user, a foreign
// table, a file lacking a column, a full disk and a damaged file. Each gives its message and leaves the main
// database as it was.
#include "exchange/ExchangeFileCheck.h"
#include "platform/AdminCredentials.h"
#include "tests/exchange/ClientFormFixture.h"

#include "core/KelpoAdmin.h"
#include "exchange/CaptionPanel.h"
#include "exchange/ExchangeFile.h"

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

namespace {

using xtest::ClientFormTest;
using xtest::message;
using xtest::one;
using xtest::rows;
using xtest::Site;

// Everything of the main database that a run could touch, as one text.
QString mainState(const Site& s)
{
    QStringList parts{QString::fromLatin1(xtest::seriesDigest(s.db, 4711))};
    for (const char* sql : {"SELECT COUNT(*) FROM ST_0000", "SELECT * FROM UM_0500_INSTITUTE ORDER BY 1",
                            "SELECT * FROM BAS_1100 ORDER BY 1", "SELECT * FROM BAS_7100 ORDER BY 2"})
        parts << rows(s.db, QString::fromLatin1(sql)).join(QLatin1Char('\n'));
    return parts.join(QLatin1Char('\n'));
}

QString quoted(const QString& s)
{
    return QLatin1Char('\'') + QString(s).replace(QLatin1Char('\''), QLatin1String("''")) + QLatin1Char('\'');
}

// A statement that renames every institute of the main database, run from
// inside the exchange file.
QString writeIntoMain(const Site& s)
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

    Site site{7};
};

// Message 59 for a refused file: the file and why, with the information picture.
QString refusedMessage(const QString& file, exchange::Refusal r)
{
    return message(59) + QLatin1Char('\r') + file + QLatin1Char('\r') + exchange::refusalText(r);
}

void hardLink(const QString& from, const QString& to)
{
    ASSERT_EQ(::link(QFile::encodeName(from).constData(), QFile::encodeName(to).constData()), 0);
}

struct stat statOf(const QString& path)
{
    struct stat st {};
    ::lstat(QFile::encodeName(path).constData(), &st);
    return st;
}

TEST_F(ExchangeFileSafetyTest, ALinkOrTheMainDatabaseNeverServesAsTheExchangeFile)
{
    using exchange::Refusal;
    struct Case {
        const char* name;
        std::function<void(Site&)> prepare;
        bool swapAfterStart;   // the link appears while the window is open
        bool templateRefused;  // the template is the link, the default file missing
        Refusal refusal;
    };
    const QString text = site.home() + QStringLiteral("/notes.txt");
    auto symlink = [](Site& s) { ASSERT_TRUE(QFile::link(s.db, s.exchangeFile())); };
    auto hard = [](Site& s) { hardLink(s.db, s.exchangeFile()); };
    auto textLink = [text](Site& s) { ASSERT_TRUE(QFile::link(text, s.exchangeFile())); };
    auto templateLink = [](Site& s) {
        QFile::remove(s.templateFile());
        ASSERT_TRUE(QFile::link(s.db, s.templateFile()));
    };
    auto templateHard = [](Site& s) {
        QFile::remove(s.templateFile());
        hardLink(s.db, s.templateFile());
    };
    const Case cases[] = {
        {"a link as the default file", symlink, false, false, Refusal::SymbolicLink},
        {"a hard link as the default file", hard, false, false, Refusal::MainDatabase},
        {"the default file turned into a link while the window is open", symlink, true, false, Refusal::SymbolicLink},
        {"the default file turned into a hard link while the window is open", hard, true, false,
         Refusal::MainDatabase},
        {"the default file turned into a link to a text file while the window is open", textLink, true, false,
         Refusal::SymbolicLink},
        {"the template a link to the main database, no default file", templateLink, false, true,
         Refusal::SymbolicLink},
        {"the template a hard link of the main database, no default file", templateHard, false, true,
         Refusal::MainDatabase},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Site::copy(xtest::exchangeTemplate(), site.templateFile());
        QFile::remove(site.exchangeFile());
        {
            QFile t(text);
            ASSERT_TRUE(t.open(QIODevice::WriteOnly));
            t.write("my notes");
        }
        if (c.swapAfterStart)
            exchangeFileWithSeries();
        else
            c.prepare(site);
        const QString before = mainState(site);
        const struct stat mainBefore = statOf(site.db);
        msgs.clear();
        TClientForm& f = start(site);
        if (c.swapAfterStart) {
            ASSERT_TRUE(f.exchangeReady());
            ASSERT_EQ(f.ASG_Quelle->Cells(2, 1), QStringLiteral("4711"));
            QFile::remove(site.exchangeFile());
            c.prepare(site);
        }
        tryEveryRun(f);
        EXPECT_EQ(shownTexts(), QStringList{refusedMessage(c.templateRefused ? site.templateFile() : site.exchangeFile(),
                                                           c.refusal)});
        for (const auto& m : msgs.shown)
            EXPECT_EQ(m.icon, kelpo::MsgIcon::Information);
        EXPECT_FALSE(f.exchangeReady());
        EXPECT_EQ(f.ASG_Quelle->Cells(2, 1), QString()) << "no list of a file not in use";
        stop();
        EXPECT_EQ(mainState(site), before);
        EXPECT_EQ(statOf(site.db).st_ino, mainBefore.st_ino);
        EXPECT_EQ(xtest::fileBytes(text), QByteArray("my notes"));
        if (c.templateRefused) {
            EXPECT_FALSE(QFileInfo::exists(site.exchangeFile())) << "no copy of the main database made";
        }
    }
}

// The default name re-pointed every few milliseconds, between a real exchange
// file, a link to the main database and a hard link of it, while Export and
// Delete run: whatever the name is at each moment, the main database is
// neither written nor replaced.
// A program folder in memory where the machine has one: renames on a busy
// disk wait for its journal, and the swaps must keep pace with the runs.
std::unique_ptr<Site> siteInMemory()
{
    const QByteArray old = qgetenv("TMPDIR");
    if (QFileInfo(QStringLiteral("/dev/shm")).isWritable())
        qputenv("TMPDIR", "/dev/shm");
    auto s = std::make_unique<Site>(7);
    qputenv("TMPDIR", old);
    if (old.isNull())
        qunsetenv("TMPDIR");
    xtest::seedMasters(s->db);
    xtest::seedSeries(s->db, 4711);
    return s;
}

TEST_F(ExchangeFileSafetyTest, ANameRePointedDuringTheRunsNeverReachesTheMainDatabase)
{
    const std::unique_ptr<Site> ram = siteInMemory();
    const Site& site = *ram;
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

// The working copy's name re-pointed at the main database (a link, a hard
// link) in bursts while Delete, Export, Export without confidential data and
// Import (answered No, and every third time Yes, so that it writes) run and
// the window makes and attaches new working copies: whatever the name is
// when the engine opens it, the engine never works on the main database
// through it.
TEST_F(ExchangeFileSafetyTest, AWorkingCopyNameRePointedDuringTheRunsNeverReachesTheMainDatabase)
{
    const std::unique_ptr<Site> ram = siteInMemory();
    const Site& site = *ram;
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
                const int rc = i % 16 < 8 ? ::symlink(mainDb.constData(), temp.constData())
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
    for (int round = 0; round < 200 && (round < 60 || copiedBack < 5 || refused < 5 || imported < 3); ++round) {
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
    EXPECT_GE(runs, 240);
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

// The engine handed a name that no longer is the working copy made (the
// name re-pointed after the window's last look at it): the file it attached
// is told by its id and nothing reads it.
TEST_F(ExchangeFileSafetyTest, TheAttachedFileIsCheckedToBeTheWorkingCopyMade)
{
    exchangeFileWithSeries();
    const QString workingCopy = site.home() + QStringLiteral("/Temporary/") + exchange::workingCopyName();
    const exchange::ProgramFiles files{site.db, workingCopy, site.templateFile()};
    struct Case {
        const char* name;
        std::function<void()> repoint;
        exchange::Refusal refusal;
    };
    const QString other = site.home() + QStringLiteral("/other.fdb");
    Site::copy(site.exchangeFile(), other);
    const Case cases[] = {
        {"left alone", [] {}, exchange::Refusal::None},
        {"a link to the main database", [&] { ASSERT_TRUE(QFile::link(site.db, workingCopy)); },
         exchange::Refusal::MainDatabase},
        {"a hard link of the main database", [&] { hardLink(site.db, workingCopy); },
         exchange::Refusal::MainDatabase},
        {"another exchange file", [&] { hardLink(other, workingCopy); }, exchange::Refusal::Replaced},
    };
    TClientDataModule dm;
    dm.connectOriginal(site.db);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        exchange::ExchangeFile file(files);
        ASSERT_TRUE(file.open(site.exchangeFile()).ok());
        ASSERT_TRUE(file.copyToWorkingCopy().ok());
        if (c.refusal != exchange::Refusal::None) {
            ASSERT_TRUE(QFile::remove(workingCopy));
        }
        c.repoint();
        exchange::FileOutcome attached;
        bool asked = false;
        const auto own = [&](const QByteArray& id) {
            asked = true;
            attached = file.checkAttached(id);
            return attached.ok();
        };
        if (c.refusal == exchange::Refusal::None) {
            EXPECT_NO_THROW(dm.connectExchange(workingCopy, own));
            EXPECT_TRUE(dm.IBDatenaustausch.connected());
        } else {
            EXPECT_THROW(dm.connectExchange(workingCopy, own), exchange::ReplacedFileError);
            EXPECT_FALSE(dm.IBDatenaustausch.connected());
        }
        EXPECT_TRUE(asked);
        EXPECT_EQ(attached.refusal, c.refusal);
        dm.disconnectExchange();
        QFile::remove(workingCopy);
    }
}

// The template is data like the exchange file: code in it is refused, and
// so is the same code in an exchange file, before an Export could run it.
TEST_F(ExchangeFileSafetyTest, ATemplateVouchesForNoCode)
{
    const QString trigger = QStringLiteral("CREATE TRIGGER ON_EXPORT FOR ST_0000 AFTER INSERT AS BEGIN ") +
                            writeIntoMain(site) + QStringLiteral(" END");
    struct Case {
        const char* name;
        bool exchangeFile;
    };
    for (const Case& c : {Case{"the template alone, no exchange file yet", false},
                          Case{"the template and the exchange file", true}}) {
        SCOPED_TRACE(c.name);
        QFile::remove(site.exchangeFile());
        Site::copy(xtest::exchangeTemplate(), site.templateFile());
        if (c.exchangeFile) {
            exchangeFileWithSeries();
            xtest::ddl(site.exchangeFile(), trigger);
        }
        xtest::ddl(site.templateFile(), trigger);
        expectRefusedAsForeign(c.exchangeFile ? site.exchangeFile() : site.templateFile(),
                               QStringLiteral("trigger ON_EXPORT"));
        EXPECT_EQ(QFileInfo::exists(site.exchangeFile()), c.exchangeFile) << "the template is not copied on";
    }
}

// Names the installation's administrator while it lives.
struct AdministratorNamed {
    explicit AdministratorNamed(const char* name) : old(qgetenv("KELPO_ADMIN_USER"))
    {
        qputenv("KELPO_ADMIN_USER", name);
    }
    ~AdministratorNamed() { qputenv("KELPO_ADMIN_USER", old); }
    QByteArray old;
};

TEST_F(ExchangeFileSafetyTest, AFileOfAnotherDatabaseUserIsUsedWithoutRunningItsCode)
{
    QFile::remove(site.exchangeFile());
    {
        // Made by an installation whose administrator has another name.
        AdministratorNamed other("OTHER_ADMIN");
        kelpo::KelpoAdmin::createExchangeTemplate(site.exchangeFile());
        xtest::seedHeader(site.exchangeFile(), 800, 7, QVariant());
        ASSERT_EQ(one(site.exchangeFile(), QStringLiteral("SELECT TRIM(RDB$OWNER_NAME) FROM RDB$RELATIONS "
                                                           "WHERE RDB$RELATION_NAME = 'ST_0000'")),
                  QStringLiteral("OTHER_ADMIN"));
    }
    TClientForm& f = start(site);
    EXPECT_TRUE(msgs.shown.isEmpty()) << shownTexts().join(QLatin1Char('\n')).toStdString();
    EXPECT_TRUE(f.exchangeReady());
    EXPECT_EQ(f.ASG_Quelle->Cells(2, 1), QStringLiteral("800"));
    run(f.ASG_Server, {QStringLiteral("4711")}, f.BBtn_Senden);
    run(f.ASG_Quelle, {QStringLiteral("800")}, f.BBtn_Holen);
    // Only the runs' accounts of what they did.
    EXPECT_EQ(shownTexts(), (QStringList{xtest::closing(140, {"4711"}, site.exchangeFile()),
                                         xtest::closing(95, {"800"}, site.db)}));
    stop();
    EXPECT_EQ(one(site.db, QStringLiteral("SELECT COUNT(*) FROM ST_0000 WHERE ST_0001_MEASUREID = 800")),
              QStringLiteral("1"));
    const auto counts = xtest::seriesCounts(site.db, 4711);
    {
        AdministratorNamed other("OTHER_ADMIN");
        EXPECT_EQ(xtest::seriesCounts(site.exchangeFile(), 4711), counts);
        // Its code is still refused, not run.
        xtest::ddl(site.exchangeFile(), QStringLiteral("CREATE TRIGGER GREETING ACTIVE ON CONNECT AS BEGIN ") +
                                            writeIntoMain(site) + QStringLiteral(" END"));
    }
    const QString before = mainState(site);
    msgs.clear();
    TClientForm& g = start(site);
    ASSERT_EQ(msgs.shown.size(), 1);
    EXPECT_TRUE(shownTexts().first().startsWith(message(63))) << shownTexts().first().toStdString();
    EXPECT_EQ(msgs.shown.first().icon, kelpo::MsgIcon::Information);
    EXPECT_FALSE(g.exchangeReady());
    stop();
    EXPECT_EQ(mainState(site), before);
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

TEST_F(ExchangeFileSafetyTest, AUsersFilesOfEveryNameAndModeStayAndNewFilesAreTheOwnersOnly)
{
    const mode_t oldMask = ::umask(022);
    QFile::remove(site.exchangeFile());
    const QDir folder(site.home() + QStringLiteral("/KelpoExchange"));
    const UserFiles users(folder.path());

    TClientForm& f = start(site);
    EXPECT_EQ(users.othersCheckingMine(), QStringList{QStringLiteral("KelpoDBxchange.fdb")});
    EXPECT_EQ(statOf(site.workingCopy()).st_mode & 0777, mode_t(0600));
    run(f.ASG_Server, {QStringLiteral("4711")}, f.BBtn_Senden);
    EXPECT_EQ(shownTexts(), QStringList{xtest::closing(140, {"4711"}, site.exchangeFile())});
    EXPECT_EQ(statOf(site.exchangeFile()).st_mode & 0777, mode_t(0600));
    EXPECT_EQ(statOf(site.workingCopy()).st_mode & 0777, mode_t(0600));
    EXPECT_EQ(users.othersCheckingMine(),
              (QStringList{QStringLiteral("KELPODBEXCHANGE.FDB"), QStringLiteral("KelpoDBxchange.fdb")}));
    // Choosing an exchange file of another name beside them leaves them as well.
    f.chooseFile = [&](const QString&) { return folder.filePath(QStringLiteral("kelpo.fdb")); };
    f.BitBtn4Click();
    EXPECT_TRUE(f.exchangeReady()) << shownTexts().join(QLatin1Char('\n')).toStdString();
    run(f.ASG_Server, {QStringLiteral("4711")}, f.BBtn_Senden);
    EXPECT_EQ(users.othersCheckingMine(),
              (QStringList{QStringLiteral("KELPODBEXCHANGE.FDB"), QStringLiteral("KelpoDBxchange.fdb"),
                           QStringLiteral("kelpo.fdb")}));
    stop();
    ::umask(oldMask);
}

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

TEST_F(ExchangeFileSafetyTest, AForeignTableOfTheSeriesListsNameGetsTheNoExchangeDatabaseMessage)
{
    QFile::remove(site.exchangeFile());
    {
        fb::Attachment att;
        att.create(xtest::login(site.exchangeFile(), QStringLiteral("WIN1252")), QStringLiteral("WIN1252"));
        att.executeImmediate(QStringLiteral("CREATE TABLE ST_0000 (NAME VARCHAR(20), AMOUNT INTEGER)"));
    }
    xtest::exec(site.exchangeFile(), {QStringLiteral("INSERT INTO ST_0000 VALUES ('pears', 3)")});
    TClientForm& f = start(site);
    EXPECT_EQ(shownTexts(), QStringList{message(58) + QStringLiteral("\rST_0000: AMOUNT, NAME, ST_0001_MEASUREID")});
    EXPECT_FALSE(f.exchangeReady());
    stop();
}

TEST_F(ExchangeFileSafetyTest, AFileThatCarriesCodeIsRefusedBeforeItRuns)
{
    struct Case {
        const char* name;
        QString ddl;
        const char* object;
    };
    const Case cases[] = {
        {"an ON CONNECT trigger writing into the main database",
         QStringLiteral("CREATE TRIGGER GREETING ACTIVE ON CONNECT AS BEGIN ") + writeIntoMain(site) +
             QStringLiteral(" END"),
         "trigger GREETING"},
        {"a table trigger",
         QStringLiteral("CREATE TRIGGER ON_DELETE FOR ST_0000 BEFORE DELETE AS BEGIN ") + writeIntoMain(site) +
             QStringLiteral(" END"),
         "trigger ON_DELETE"},
        {"a procedure", QStringLiteral("CREATE PROCEDURE HELPER AS BEGIN END"), "procedure HELPER"},
        {"a procedure of the template's name with another body",
         QStringLiteral("CREATE OR ALTER PROCEDURE GET_DIMENS_TRANS_VALUE (DIM_FROM INTEGER, DIM_TO INTEGER, "
                        "DIM_FROM_VALUE DOUBLE PRECISION) RETURNS (DIM_OK INTEGER, DIM_TRANS DOUBLE PRECISION) "
                        "AS BEGIN DIM_OK = 1; DIM_TRANS = 0; END"),
         "procedure GET_DIMENS_TRANS_VALUE"},
        {"a function", QStringLiteral("CREATE FUNCTION ONE RETURNS INTEGER AS BEGIN RETURN 1; END"),
         "function ONE"},
        {"a package", QStringLiteral("CREATE PACKAGE TOOLS AS BEGIN END"), "package TOOLS"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        exchangeFileWithSeries();
        xtest::ddl(site.exchangeFile(), c.ddl);
        expectRefusedAsForeign(site.exchangeFile(), QLatin1String(c.object));
    }
    // The file chosen in the dialog is refused the same way, and the
    // trigger was real: any other opening of the file runs it.
    exchangeFileWithSeries();
    const QString chosen = site.home() + QStringLiteral("/chosen.fdb");
    Site::copy(site.exchangeFile(), chosen);
    xtest::ddl(chosen, cases[0].ddl);
    const QString before = mainState(site);
    msgs.clear();
    TClientForm& f = start(site);
    f.chooseFile = [&](const QString&) { return chosen; };
    f.BitBtn4Click();
    tryEveryRun(f);
    ASSERT_EQ(msgs.shown.size(), 1) << shownTexts().join(QLatin1Char('\n')).toStdString();
    EXPECT_TRUE(shownTexts().first().startsWith(message(62) + QLatin1Char('\r') + message(63)));
    EXPECT_FALSE(f.exchangeReady());
    stop();
    EXPECT_EQ(mainState(site), before);
    one(chosen, QStringLiteral("SELECT COUNT(*) FROM ST_0000"));
    EXPECT_EQ(one(site.db, QStringLiteral("SELECT MIN(UM_0502_INSTITUTE) FROM UM_0500_INSTITUTE")),
              QStringLiteral("taken"));
}

TEST_F(ExchangeFileSafetyTest, EveryDefinitionTheTemplateLacksIsRefusedByName)
{
    struct Case {
        const char* name;
        QStringList ddl;
        const char* object;
        bool inTemplate;   // put into the template, with no exchange file yet
    };
    const Case cases[] = {
        {"a view", {QStringLiteral("CREATE VIEW SERIES_OF_7 AS SELECT * FROM ST_0000 WHERE ST_0002_INSTITUTEID = 7")},
         "view SERIES_OF_7", false},
        {"a view named like a series table", {QStringLiteral("CREATE VIEW ST_99999 AS SELECT * FROM ST_0000")},
         "view ST_99999", false},
        {"a computed column",
         {QStringLiteral("ALTER TABLE ST_3000 ADD TWICE COMPUTED BY (ST_3001_MID * 2)")},
         "computed column ST_3000.TWICE", false},
        {"a computed column with a sub-select",
         {QStringLiteral("ALTER TABLE ST_0000 ADD INSTITUTES COMPUTED BY ((SELECT COUNT(*) FROM UM_0500_INSTITUTE))")},
         "computed column ST_0000.INSTITUTES", false},
        {"a CHECK constraint",
         {QStringLiteral("ALTER TABLE ST_3000 ADD CONSTRAINT ONLY_SMALL CHECK (ST_3001_MID < 100000)")},
         "CHECK constraint ONLY_SMALL on ST_3000", false},
        {"a domain with a CHECK and a DEFAULT CURRENT_USER",
         {QStringLiteral("CREATE DOMAIN WHO AS VARCHAR(63) DEFAULT CURRENT_USER CHECK (VALUE <> '')"),
          QStringLiteral("ALTER TABLE ST_0000 ADD ADDED_BY WHO")},
         "domain WHO", false},
        {"a DEFAULT CURRENT_USER on a column of the template",
         {QStringLiteral("ALTER TABLE ST_0000 ALTER COLUMN ST_0036_CALVERSION SET DEFAULT CURRENT_USER")},
         "column ST_0000.ST_0036_CALVERSION with a default", false},
        {"the domain in the template",
         {QStringLiteral("CREATE DOMAIN WHO AS VARCHAR(63) DEFAULT CURRENT_USER CHECK (VALUE <> '')"),
          QStringLiteral("ALTER TABLE ST_0000 ADD ADDED_BY WHO")},
         "column ST_0000.ADDED_BY of domain WHO", true},
        {"a view in the template", {QStringLiteral("CREATE VIEW ST_99999 AS SELECT * FROM ST_0000")}, "view ST_99999",
         true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Site::copy(xtest::exchangeTemplate(), site.templateFile());
        QFile::remove(site.exchangeFile());
        if (!c.inTemplate)
            exchangeFileWithSeries();
        const QString file = c.inTemplate ? site.templateFile() : site.exchangeFile();
        for (const QString& sql : c.ddl)
            xtest::ddl(file, sql);
        expectRefusedAsForeign(file, QLatin1String(c.object));
    }
    Site::copy(xtest::exchangeTemplate(), site.templateFile());
}

TEST_F(ExchangeFileSafetyTest, AFileLackingAColumnAsksBeforeTheImportAndNoImportsNothing)
{
    exchangeFileWithSeries();
    xtest::ddl(site.exchangeFile(), QStringLiteral("ALTER TABLE ST_3000 DROP ST_3090_REM"));
    xtest::ddl(site.exchangeFile(), QStringLiteral("ALTER TABLE ST_5000 DROP ST_5040_AC_TEXT"));
    xtest::exec(site.db, {QStringLiteral("UPDATE ST_3000 SET ST_3090_REM = 'kept' WHERE ST_3001_MID = 4711")});
    const QString before = mainState(site);
    TClientForm& f = start(site);
    // The texts are the window's, loaded by its start.
    const QString question = message(53) + QStringLiteral("\r\rST_3000: ST_3090_REM\rST_5000: ST_5040_AC_TEXT");
    msgs.queueAnswer(1);
    run(f.ASG_Quelle, {QStringLiteral("4711")}, f.BBtn_Holen);
    EXPECT_EQ(shownTexts(), QStringList{question});
    EXPECT_TRUE(F_meldung->cmdCancel->isDefault()) << "No is the default";
    EXPECT_EQ(mainState(site), before);

    // Yes, and yes to replacing the series: the columns arrive empty.
    msgs.clear();
    msgs.queueAnswer(0);
    msgs.queueAnswer(0);
    run(f.ASG_Quelle, {QStringLiteral("4711")}, f.BBtn_Holen);
    ASSERT_GE(msgs.shown.size(), 2);
    EXPECT_EQ(msgs.shown[0].text, question);
    EXPECT_TRUE(msgs.shown[1].text.startsWith(message(82).arg(QStringLiteral("4711")))) << msgs.shown[1].text.toStdString();
    // The end says what came in, and where.
    ASSERT_EQ(msgs.shown.size(), 3);
    EXPECT_EQ(msgs.shown[2].icon, kelpo::MsgIcon::Information);
    EXPECT_EQ(msgs.shown[2].text, xtest::closing(95, {"4711"}, site.db));
    EXPECT_EQ(rows(site.db, QStringLiteral("SELECT DISTINCT ST_3090_REM FROM ST_3000 WHERE ST_3001_MID = 4711")),
              QStringList{QStringLiteral("<null>")});
}

// A tmpfs of the given size at path, or the reason why there is none.
QString mountSmallDisk(const QString& path, qint64 bytes)
{
    if (::geteuid() != 0)
        return QStringLiteral("mounting a small file system needs root");
    const QByteArray options = "size=" + QByteArray::number(bytes);
    if (::mount("tmpfs", QFile::encodeName(path).constData(), "tmpfs", 0, options.constData()) != 0)
        return QStringLiteral("cannot mount a tmpfs: ") + QString::fromLocal8Bit(std::strerror(errno));
    return QString();
}

TEST_F(ExchangeFileSafetyTest, AFullDiskNamesTheCauseAndTheFileStaysAsItWas)
{
    const QString disk = site.home() + QStringLiteral("/stick");
    QDir().mkpath(disk);
    const qint64 size = QFileInfo(site.templateFile()).size();
    // Room for the file, not for its new copy beside it.
    const QString reason = mountSmallDisk(disk, (size + 4095) / 4096 * 4096 + 65536);
    if (!reason.isEmpty())
        GTEST_SKIP() << reason.toStdString();
    struct Unmount {
        QString path;
        ~Unmount() { ::umount2(QFile::encodeName(path).constData(), MNT_DETACH); }
    } unmount{disk};

    const QString file = disk + QStringLiteral("/exchange.fdb");
    Site::copy(site.templateFile(), file);
    const QByteArray bytes = xtest::fileBytes(file);
    TClientForm& f = start(site);
    f.chooseFile = [&](const QString&) { return file; };
    f.BitBtn4Click();
    ASSERT_TRUE(f.exchangeReady()) << shownTexts().join(QLatin1Char('\n')).toStdString();
    run(f.ASG_Server, {QStringLiteral("4711")}, f.BBtn_Senden);
    EXPECT_EQ(shownTexts(), QStringList{message(50) + QLatin1Char(' ') + message(54) + QLatin1Char('\r') + file +
                                        QLatin1Char('\r') + QString::fromLocal8Bit(std::strerror(ENOSPC))});
    // The window shows the file as it is, ready for another try.
    EXPECT_TRUE(f.exchangeReady());
    EXPECT_EQ(f.ASG_Quelle->Cells(2, 1), QString());
    stop();
    EXPECT_EQ(xtest::fileBytes(file), bytes);
    EXPECT_EQ(QDir(disk).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
              QStringList{QStringLiteral("exchange.fdb")});
}

// A new exchange file chosen in a folder that cannot be written: the
// message names the file that could not be made, not the working copy.
TEST_F(ExchangeFileSafetyTest, ANewFileInAReadOnlyFolderNamesTheFileThatCouldNotBeMade)
{
    const QString folder = site.home() + QStringLiteral("/stick");
    QDir().mkpath(folder);
    // Root writes into any folder whatever its mode: a file system mounted read-only.
    int reason = EACCES;
    if (::geteuid() == 0) {
        if (::mount("tmpfs", QFile::encodeName(folder).constData(), "tmpfs", MS_RDONLY, nullptr) != 0)
            GTEST_SKIP() << "cannot mount a read-only tmpfs: " << std::strerror(errno);
        reason = EROFS;
    } else {
        ASSERT_EQ(::chmod(QFile::encodeName(folder).constData(), 0555), 0);
    }
    struct Unmount {
        QString path;
        ~Unmount()
        {
            ::umount2(QFile::encodeName(path).constData(), MNT_DETACH);
            ::chmod(QFile::encodeName(path).constData(), 0755);
        }
    } unmount{folder};

    const QString file = folder + QStringLiteral("/new.fdb");
    TClientForm& f = start(site);
    f.chooseFile = [&](const QString&) { return file; };
    msgs.clear();
    msgs.queueAnswer(0);   // make it
    f.BitBtn4Click();
    ASSERT_EQ(msgs.shown.size(), 2) << shownTexts().join(QLatin1Char('\n')).toStdString();
    EXPECT_EQ(msgs.shown[1].text, QStringLiteral("The exchange file could not be made.") + QLatin1Char('\r') + file +
                                      QLatin1Char('\r') + QString::fromLocal8Bit(std::strerror(reason)));
    EXPECT_FALSE(f.exchangeReady());
    EXPECT_FALSE(QFileInfo::exists(file));
}

TEST_F(ExchangeFileSafetyTest, ADamagedOrForeignFileSaysSoBeforeTheEnginesText)
{
    exchangeFileWithSeries();
    QFile file(site.exchangeFile());
    ASSERT_TRUE(file.open(QIODevice::ReadWrite));
    // Every page after the header marked as encrypted, as a foreign file may look.
    QByteArray data = file.readAll();
    for (qsizetype page = 8192; page < data.size(); page += 8192)
        data[page + 1] = char(data[page + 1] | 0x80);
    file.seek(0);
    file.write(data);
    file.close();
    const QString before = mainState(site);

    TClientForm& f = start(site);
    tryEveryRun(f);
    ASSERT_EQ(msgs.shown.size(), 1) << shownTexts().join(QLatin1Char('\n')).toStdString();
    const QStringList lines = shownTexts().first().split(QLatin1Char('\r'));
    ASSERT_GE(lines.size(), 3);
    EXPECT_EQ(lines[0], message(55));
    EXPECT_EQ(lines[1], site.exchangeFile());
    EXPECT_TRUE(lines[2].startsWith(QStringLiteral("Missing crypt plugin"))) << "the engine's text follows";
    EXPECT_FALSE(f.exchangeReady());
    stop();
    EXPECT_EQ(mainState(site), before);
}

TEST_F(ExchangeFileSafetyTest, AFileThatIsNotOnePlainDatabaseIsRefusedByNameBeforeTheEngineOpensIt)
{
    using exchange::Refusal;
    // A user's backup of the main database, where a file names its continuation or its shadow.
    const QString backup = site.home() + QStringLiteral("/backup.fdb");
    const QString shadowMade = site.home() + QStringLiteral("/made-shadow.fdb");
    struct Case {
        const char* name;
        bool inTemplate;     // the template, with no exchange file yet
        QString ddl;
        Refusal refusal;
        bool isTheShadow;    // the shadow the statement made serves as the file itself
    };
    const Case cases[] = {
        {"a continuation", false, QStringLiteral("ALTER DATABASE ADD FILE '%1' STARTING AT %2"), Refusal::Continuation,
         false},
        {"a continuation of the template", true, QStringLiteral("ALTER DATABASE ADD FILE '%1' STARTING AT %2"),
         Refusal::Continuation, false},
        {"a shadow", false, QStringLiteral("CREATE SHADOW 1 '%1'"), Refusal::Shadow, false},
        {"a shadow of the template", true, QStringLiteral("CREATE SHADOW 1 '%1'"), Refusal::Shadow, false},
        {"the shadow of another database", false, QStringLiteral("CREATE SHADOW 1 '%1'"), Refusal::ShadowOf, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Site::copy(xtest::exchangeTemplate(), site.templateFile());
        QFile::remove(site.exchangeFile());
        QFile::remove(backup);
        QFile::remove(shadowMade);
        if (!c.inTemplate)
            exchangeFileWithSeries();
        QString file = c.inTemplate ? site.templateFile() : site.exchangeFile();
        QString named = backup;
        if (c.isTheShadow) {
            // The shadow copied where the exchange file is expected; it names the file it shadows.
            const QString other = site.home() + QStringLiteral("/other.fdb");
            Site::copy(site.exchangeFile(), other);
            xtest::ddl(other, c.ddl.arg(shadowMade));
            Site::copy(shadowMade, site.exchangeFile());
            named = other;
        } else {
            // The engine makes the named file, next to take pages; a backup of the user's takes its place.
            const QString next = one(file, QStringLiteral("SELECT MON$PAGES + 1 FROM MON$DATABASE"));
            xtest::ddl(file, c.ddl.contains(QLatin1String("%2")) ? c.ddl.arg(backup, next) : c.ddl.arg(backup));
        }
        Site::copy(site.db, backup);
        const QByteArray backupBytes = xtest::fileBytes(backup);
        const QByteArray fileBytes = xtest::fileBytes(file);
        const QString before = mainState(site);
        msgs.clear();

        TClientForm& f = start(site);
        tryEveryRun(f);
        EXPECT_EQ(shownTexts(), QStringList{refusedMessage(file, c.refusal) + QLatin1Char('\r') + named})
            << shownTexts().join(QLatin1Char('\n')).toStdString();
        EXPECT_FALSE(f.exchangeReady());
        EXPECT_FALSE(QFile::exists(site.workingCopy())) << "no copy is left for the engine";
        stop();
        EXPECT_TRUE(xtest::fileBytes(backup) == backupBytes) << "the backup is as it was";
        EXPECT_TRUE(xtest::fileBytes(file) == fileBytes) << "the file is as it was";
        EXPECT_EQ(mainState(site), before);
    }
    Site::copy(xtest::exchangeTemplate(), site.templateFile());
}

// The bytes of a file changed in place, its size cut or kept.
void forge(const QString& file, const std::function<void(QByteArray&)>& change)
{
    QByteArray bytes = xtest::fileBytes(file);
    change(bytes);
    QFile f(file);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    ASSERT_EQ(f.write(bytes), bytes.size());
}

void put16(QByteArray& b, int at, int value)
{
    const quint16 v = quint16(value);
    std::memcpy(b.data() + at, &v, sizeof v);
}

int u16(const QByteArray& b, int at)
{
    quint16 v = 0;
    std::memcpy(&v, b.constData() + at, sizeof v);
    return v;
}

// Headers forged on the program's own template, as a file from another site
// may come: each is refused by name before the engine opens it (at the
// window's start, from the template, and chosen by its button), no run
// starts, and no file changes.
TEST_F(ExchangeFileSafetyTest, AForgedHeaderIsRefusedByNameBeforeTheEngineOpensIt)
{
    using exchange::Refusal;
    const QString backup = site.home() + QStringLiteral("/backup.fdb");
    const QString delta = site.home() + QStringLiteral("/exchange.delta");
    const QByteArray backupName = QFile::encodeName(backup);
    ASSERT_EQ(u16(xtest::fileBytes(xtest::exchangeTemplate()), 16), 8192);
    struct Case {
        const char* name;
        std::function<void(const QString&)> make;
        Refusal refusal;
        QString named;
    };
    const auto entry = [](int type, const QByteArray& bytes) { return char(type) + (char(bytes.size()) + bytes); };
    const Case cases[] = {
        {"a continuation entry after the recorded end, naming a copy of the main database",
         [&](const QString& file) {
             forge(file, [&](QByteArray& b) {
                 const QByteArray e = entry(2, backupName) + entry(3, QByteArray(4, '\x40')) + '\0';
                 b.replace(u16(b, 66), e.size(), e);
             });
         },
         Refusal::Continuation, backup},
        {"an entry the program does not know",
         [&](const QString& file) {
             forge(file, [&](QByteArray& b) {
                 const int end = u16(b, 66);
                 const QByteArray e = entry(11, "forged") + '\0';
                 b.replace(end, e.size(), e);
                 put16(b, 66, end + 8);
             });
         },
         Refusal::Damaged, QString()},
        {"a difference file",
         [&](const QString& file) {
             xtest::ddl(file, QStringLiteral("ALTER DATABASE ADD DIFFERENCE FILE '%1'").arg(delta));
         },
         Refusal::Difference, delta},
        {"a page size of 4096", [](const QString& file) { forge(file, [](QByteArray& b) { put16(b, 16, 4096); }); },
         Refusal::Damaged, QString()},
        {"a page size of 16384", [](const QString& file) { forge(file, [](QByteArray& b) { put16(b, 16, 16384); }); },
         Refusal::Damaged, QString()},
        {"a file cut 5,000 bytes short of its last page",
         [](const QString& file) { forge(file, [](QByteArray& b) { b.chop(5000); }); }, Refusal::Damaged, QString()},
        // Whole pages and an inventory after the header: the engine trusts it
        // and waits on the file without end.
        {"a page size of 16384 in whole pages, with a page inventory after the header",
         [](const QString& file) {
             forge(file, [](QByteArray& b) {
                 put16(b, 16, 16384);
                 b.append(QByteArray((16384 - b.size() % 16384) % 16384, '\0'));
                 b[16384] = 2;
             });
         },
         Refusal::PageSize, QString()},
    };
    // An engine that waits on a file ends the test program rather than hold it.
    const xtest::Deadline deadline(300000, "a forged header opened by the engine");
    enum class Way { Start, Template, Chosen };
    const QString chosenFile = site.home() + QStringLiteral("/KelpoExchange/chosen.fdb");
    for (const Case& c : cases)
        for (const Way way : {Way::Start, Way::Template, Way::Chosen}) {
            SCOPED_TRACE(std::string(c.name) + (way == Way::Start ? " at the start" : way == Way::Template ? " in the template" : " chosen"));
            Site::copy(xtest::exchangeTemplate(), site.templateFile());
            QFile::remove(site.exchangeFile());
            QFile::remove(chosenFile);
            if (way != Way::Template)
                exchangeFileWithSeries();
            const QString file = way == Way::Start ? site.exchangeFile() : way == Way::Template ? site.templateFile()
                                                                                               : chosenFile;
            if (way == Way::Chosen)
                Site::copy(site.exchangeFile(), chosenFile);
            c.make(file);
            Site::copy(site.db, backup);
            QMap<QString, QByteArray> bytes;
            for (const QString& p : {backup, site.exchangeFile(), site.templateFile(), chosenFile})
                bytes[p] = xtest::fileBytes(p);
            const QString before = mainState(site);
            msgs.clear();

            TClientForm& f = start(site);
            if (way == Way::Chosen) {
                ASSERT_TRUE(f.exchangeReady()) << shownTexts().join(QLatin1Char('\n')).toStdString();
                f.chooseFile = [&](const QString&) { return chosenFile; };
                f.BitBtn4Click();
            }
            tryEveryRun(f);
            QString text = refusedMessage(file, c.refusal);
            if (!c.named.isEmpty())
                text += QLatin1Char('\r') + c.named;
            EXPECT_EQ(shownTexts(), QStringList{text}) << shownTexts().join(QLatin1Char('\n')).toStdString();
            EXPECT_FALSE(f.exchangeReady());
            EXPECT_FALSE(QFile::exists(site.workingCopy())) << "no copy is left for the engine";
            stop();
            for (auto it = bytes.cbegin(); it != bytes.cend(); ++it)
                EXPECT_TRUE(xtest::fileBytes(it.key()) == it.value()) << it.key().toStdString() << " is as it was";
            EXPECT_FALSE(QFile::exists(delta));
            EXPECT_EQ(mainState(site), before);
        }
    Site::copy(xtest::exchangeTemplate(), site.templateFile());
}

// What gbak -b and gbak -c make of a file: the same exchange file, unless
// the restore gives it another page size.
void backUpAndRestore(const QString& file, const QStringList& restoreOptions)
{
    const QString backup = file + QStringLiteral(".fbk");
    const auto gbak = [](const QStringList& args) {
        QProcess p;
        p.setProcessChannelMode(QProcess::MergedChannels);
        p.start(QStringLiteral("gbak"), QStringList{QStringLiteral("-user"), kelpo::adminUser()} + args);
        ASSERT_TRUE(p.waitForFinished(300000)) << p.errorString().toStdString();
        ASSERT_EQ(p.exitCode(), 0) << p.readAll().toStdString();
    };
    gbak({QStringLiteral("-b"), file, backup});
    gbak(QStringList{QStringLiteral("-c")} + restoreOptions + QStringList{backup, file + QStringLiteral(".new")});
    QFile::remove(backup);
    Site::copy(file + QStringLiteral(".new"), file);
    QFile::remove(file + QStringLiteral(".new"));
}

TEST_F(ExchangeFileSafetyTest, ABackedUpAndRestoredExchangeFileIsTheSameFile)
{
    for (const QStringList& options : {QStringList{}, QStringList{QStringLiteral("-page_size"), QStringLiteral("16384")},
                                       QStringList{QStringLiteral("-page_size"), QStringLiteral("4096")}}) {
        SCOPED_TRACE(options.join(QLatin1Char(' ')).toStdString());
        exchangeFileWithSeries();
        backUpAndRestore(site.exchangeFile(), options);
        msgs.clear();
        if (!options.isEmpty()) {
            // Restored with another page size it is no exchange file of this
            // system any more: refused by name, and left as it is.
            const QByteArray bytes = xtest::fileBytes(site.exchangeFile());
            TClientForm& f = start(site);
            EXPECT_FALSE(f.exchangeReady());
            EXPECT_EQ(shownTexts(), QStringList{refusedMessage(site.exchangeFile(), exchange::Refusal::PageSize)})
                << shownTexts().join(QLatin1Char('\n')).toStdString();
            stop();
            EXPECT_TRUE(xtest::fileBytes(site.exchangeFile()) == bytes);
            continue;
        }
        TClientForm& f = start(site);
        EXPECT_TRUE(f.exchangeReady()) << shownTexts().join(QLatin1Char('\n')).toStdString();
        EXPECT_EQ(shownTexts(), QStringList());
        // Import, Export and Delete through the buttons, each replacing when asked.
        msgs.queueAnswer(0);
        run(f.ASG_Quelle, {QStringLiteral("4711")}, f.BBtn_Holen);
        ASSERT_EQ(msgs.shown.size(), 2) << shownTexts().join(QLatin1Char('\n')).toStdString();
        EXPECT_TRUE(msgs.shown[0].text.startsWith(message(82).arg(QStringLiteral("4711"))));
        EXPECT_EQ(msgs.shown[1].text, xtest::closing(95, {"4711"}, site.db));
        msgs.clear();
        msgs.queueAnswer(0);
        run(f.ASG_Server, {QStringLiteral("4711")}, f.BBtn_Senden);
        ASSERT_EQ(msgs.shown.size(), 2) << shownTexts().join(QLatin1Char('\n')).toStdString();
        EXPECT_TRUE(msgs.shown[0].text.startsWith(message(90).arg(QStringLiteral("4711"))));
        EXPECT_EQ(msgs.shown[1].text, xtest::closing(140, {"4711"}, site.exchangeFile()));
        EXPECT_EQ(xtest::seriesCounts(xtest::readingCopy(site.exchangeFile()), 4711), xtest::seriesCounts(site.db, 4711));
        msgs.clear();
        msgs.queueAnswer(0);
        run(f.ASG_Quelle, {QStringLiteral("4711")}, f.BBtn_Loeschen);
        EXPECT_EQ(shownTexts(), (QStringList{xtest::deleteQuestion(QStringLiteral("4711"), 2, 4, 2, 4, 1, 2),
                                             xtest::deletedClosing(1, {"4711"}, site.exchangeFile())}));
        EXPECT_EQ(one(site.exchangeFile(), QStringLiteral("SELECT COUNT(*) FROM ST_0000")), QStringLiteral("0"));
        stop();
    }
}

TEST_F(ExchangeFileSafetyTest, AFullDiskWhileTheWorkingCopyIsMadeNamesTheCause)
{
    exchangeFileWithSeries();
    const QString temporary = site.home() + QStringLiteral("/Temporary");
    // Room for half the file.
    const QString reason = mountSmallDisk(temporary, QFileInfo(site.exchangeFile()).size() / 2 / 4096 * 4096);
    if (!reason.isEmpty())
        GTEST_SKIP() << reason.toStdString();
    struct Unmount {
        QString path;
        ~Unmount() { ::umount2(QFile::encodeName(path).constData(), MNT_DETACH); }
    } unmount{temporary};
    const QByteArray bytes = xtest::fileBytes(site.exchangeFile());

    TClientForm& f = start(site);
    EXPECT_EQ(shownTexts(), QStringList{message(57) + QLatin1Char('\r') + QString::fromLocal8Bit(std::strerror(ENOSPC))});
    EXPECT_FALSE(f.exchangeReady());
    stop();
    EXPECT_EQ(xtest::fileBytes(site.exchangeFile()), bytes);
    EXPECT_EQ(QDir(temporary).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot), QStringList{})
        << "no half copy left";
}

// A name that is no file: the message says what it is, and nothing is copied.
TEST_F(ExchangeFileSafetyTest, AFolderOrAPipeAsTheExchangeFileIsNamedForWhatItIs)
{
    struct Case {
        const char* what;
        std::function<void(const QString&)> make;
        const char* word;
    };
    const Case cases[] = {
        {"a folder", [](const QString& p) { ASSERT_TRUE(QDir().mkpath(p)); }, "folder"},
        {"a FIFO", [](const QString& p) { ASSERT_EQ(::mkfifo(QFile::encodeName(p).constData(), 0600), 0); },
         "named pipe (FIFO)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        QDir(site.exchangeFile()).removeRecursively();
        QFile::remove(site.exchangeFile());
        c.make(site.exchangeFile());
        msgs.clear();
        TClientForm& f = start(site);
        ASSERT_EQ(msgs.shown.size(), 1) << shownTexts().join(QLatin1Char('\n')).toStdString();
        const QString shown = msgs.lastText();
        EXPECT_TRUE(shown.startsWith(message(57) + QLatin1Char('\r') + site.exchangeFile() + QLatin1Char('\r')))
            << shown.toStdString();
        EXPECT_TRUE(shown.section(QLatin1Char('\r'), 2).contains(QLatin1String(c.word))) << shown.toStdString();
        EXPECT_FALSE(f.exchangeReady());
        stop();
        EXPECT_FALSE(QFileInfo::exists(site.workingCopy()));
    }
    QDir(site.exchangeFile()).removeRecursively();
    QFile::remove(site.exchangeFile());
}

// A file far larger than its pages: the template extended by truncate.
class SparseFileTest : public ExchangeFileSafetyTest {
protected:
    static constexpr qint64 kSize = qint64(3) << 30;
    static constexpr qint64 kFew = qint64(64) << 20;
    void SetUp() override
    {
        ExchangeFileSafetyTest::SetUp();
        Site::copy(site.templateFile(), site.exchangeFile());
        ASSERT_TRUE(QFile(site.exchangeFile()).resize(kSize));
        ASSERT_LT(onDisk(site.exchangeFile()), kFew) << "the file system keeps holes";
    }
    static qint64 onDisk(const QString& path) { return qint64(statOf(path).st_blocks) * 512; }
    // The file as it stands, without reading gigabytes.
    static QString identity(const QString& path)
    {
        const struct stat st = statOf(path);
        return QStringLiteral("%1 %2 %3.%4").arg(st.st_ino).arg(st.st_size).arg(st.st_mtim.tv_sec).arg(st.st_mtim.tv_nsec);
    }
};

// Its holes stay holes in the working copy and in the copy back.
TEST_F(SparseFileTest, ItIsCopiedSparseBothWays)
{
    TClientForm& f = start(site);
    EXPECT_TRUE(f.exchangeReady()) << shownTexts().join(QLatin1Char('\n')).toStdString();
    EXPECT_EQ(statOf(site.workingCopy()).st_size, kSize);
    EXPECT_LT(onDisk(site.workingCopy()), kFew) << "no gigabytes written into Temporary/";
    run(f.ASG_Server, {QStringLiteral("4711")}, f.BBtn_Senden);
    EXPECT_EQ(msgs.lastText(), xtest::closing(140, {"4711"}, site.exchangeFile())) << msgs.lastText().toStdString();
    EXPECT_EQ(statOf(site.exchangeFile()).st_size, kSize);
    EXPECT_LT(onDisk(site.exchangeFile()), kFew) << "nor into the exchange file's folder";
    stop();
    EXPECT_EQ(xtest::seriesCounts(site.exchangeFile(), 4711), xtest::seriesCounts(site.db, 4711));
}

// A logout's signal after the first block of the copy stops it: no word on
// the file, the part made removed. The signal is blocked in this thread as
// the program blocks it, and pending once sent.
TEST_F(SparseFileTest, ATerminationRequestStopsTheCopyBetweenBlocks)
{
    sigset_t term, old;
    sigemptyset(&term);
    sigaddset(&term, SIGTERM);
    pthread_sigmask(SIG_BLOCK, &term, &old);
    const QString before = identity(site.exchangeFile());
    int blocks = 0;
    exchange::ExchangeFile::afterBlock = [&] {
        if (++blocks == 1)
            pthread_kill(pthread_self(), SIGTERM);
    };
    TClientForm& f = start(site);
    exchange::ExchangeFile::afterBlock = nullptr;
    EXPECT_EQ(blocks, 1) << "no block after the signal";
    EXPECT_TRUE(msgs.shown.isEmpty()) << "a termination is no fault of the file: "
                                      << shownTexts().join(QLatin1Char('\n')).toStdString();
    EXPECT_FALSE(f.exchangeReady());
    EXPECT_EQ(QDir(site.home() + QStringLiteral("/Temporary"))
                  .entryList({QStringLiteral("KelpoTEMPExchange*")}, QDir::Files | QDir::Hidden),
              QStringList())
        << "the partial copy is removed";
    stop();
    const timespec now{0, 0};
    EXPECT_EQ(sigtimedwait(&term, nullptr, &now), SIGTERM) << "the signal stays for the program's end";
    pthread_sigmask(SIG_SETMASK, &old, nullptr);
    EXPECT_EQ(identity(site.exchangeFile()), before);
}

} // namespace
