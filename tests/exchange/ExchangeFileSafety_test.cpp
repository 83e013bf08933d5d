// The main database, a link or another file of the program as the exchange
// file, its template or its working copy: present at the start, swapped in
// while the window is open, or handed to the engine in place of the copy
// made; files of a user that stay as they are.
#include "tests/exchange/ExchangeFileSafety.h"

namespace {

using namespace xtest::safety;
using xtest::message;
using xtest::rows;
using xtest::Site;

// Each row puts a link in place of the exchange file or the template, then requires one refusal,
// an empty list and an untouched main database. The rows share one site, so each first puts back
// what the row before it changed.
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
    // A symbolic link is refused for being one, whatever it points at: the row with the text file
    // expects SymbolicLink as well. A hard link looks like a regular file, so it has to be
    // recognised as the main database itself.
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
        // Removes only the name: where the row before left a link here, the main database or the
        // text file behind it stays.
        QFile::remove(site.exchangeFile());
        {
            QFile t(text);
            ASSERT_TRUE(t.open(QIODevice::WriteOnly));
            t.write("my notes");
        }
        // The swap rows need a usable file, so that the window opens normally before the link
        // appears; the others have the link in place before the start.
        if (c.swapAfterStart)
            exchangeFileWithSeries();
        else
            c.prepare(site);
        const QString before = mainState(site);
        // Kept for its inode number, which tells another file put under the database's name from
        // the one that was there, even if the contents were equal.
        const struct stat mainBefore = statOf(site.db);
        msgs.clear();
        TClientForm& f = start(site);
        if (c.swapAfterStart) {
            ASSERT_TRUE(f.exchangeReady());
            // Shows that the list was filled from the good file; without this, the empty cell
            // expected after the swap would prove nothing.
            ASSERT_EQ(f.ASG_Quelle->Cells(2, 1), QStringLiteral("4711"));
            // A link cannot be made at a name that exists, so the good file has to go first.
            QFile::remove(site.exchangeFile());
            c.prepare(site);
        }
        tryEveryRun(f);
        // The whole list is compared, so a second message fails the row, even a repeated one. The
        // file named is the template only in the rows where the template is the link.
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

// The engine handed a name that no longer is the working copy made (the
// name re-pointed after the window's last look at it): the file it attached
// is told by its id and nothing reads it.
TEST_F(ExchangeFileSafetyTest, TheAttachedFileIsCheckedToBeTheWorkingCopyMade)
{
    exchangeFileWithSeries();
    // Each call of workingCopyName gives another name, so the one result is kept and used for the
    // program's files, the swap and the attach.
    const QString workingCopy = site.home() + QStringLiteral("/Temporary/") + exchange::workingCopyName();
    // The order is main database, working copy, template. All three are strings, so a mix-up would
    // compile and compare against the wrong file.
    const exchange::ProgramFiles files{site.db, workingCopy, site.templateFile()};
    struct Case {
        const char* name;
        std::function<void()> repoint;
        exchange::Refusal refusal;
    };
    const QString other = site.home() + QStringLiteral("/other.fdb");
    // Same contents, another inode: only the file's identity can tell it from the working copy,
    // hence Replaced and not MainDatabase.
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
        // The rows that link need the name free. The row left alone must keep the copy, since it
        // is the one the check has to accept.
        if (c.refusal != exchange::Refusal::None) {
            ASSERT_TRUE(QFile::remove(workingCopy));
        }
        c.repoint();
        exchange::FileOutcome attached;
        // Shows that connectExchange called the check at all; in the row left alone, an outcome
        // never filled in could pass for an acceptance.
        bool asked = false;
        // The callback can only answer yes or no to connectExchange, so the reason is carried out
        // through the captured outcome and compared below.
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
        // The symbolic link gives MainDatabase here, not SymbolicLink: what is judged is the file
        // the engine attached, and the name it was reached by no longer counts.
        EXPECT_EQ(attached.refusal, c.refusal);
        // The data module serves all the rows, so it has to let go of this row's file before the
        // next one connects.
        dm.disconnectExchange();
        QFile::remove(workingCopy);
    }
}

// The template is data like the exchange file: code in it is refused, and
// so is the same code in an exchange file, before an Export could run it.
TEST_F(ExchangeFileSafetyTest, ATemplateVouchesForNoCode)
{
    // The trigger's action is a write into the main database, so running it would leave a trace
    // there. It fires on an insert into ST_0000.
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
        // With the trigger in both files the message has to name the exchange file; the template
        // is named only when it stands alone.
        expectRefusedAsForeign(c.exchangeFile ? site.exchangeFile() : site.templateFile(),
                               QStringLiteral("trigger ON_EXPORT"));
        EXPECT_EQ(QFileInfo::exists(site.exchangeFile()), c.exchangeFile) << "the template is not copied on";
    }
}

// Names the installation's administrator while it lives.
struct AdministratorNamed {
    // The old value is read in the initializer, before the body overwrites it; the destructor
    // needs it to put the name back.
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
        // Created while the other name is set, so the tables belong to OTHER_ADMIN. The scope ends
        // before the window starts, which therefore runs under the installation's own name.
        kelpo::KelpoAdmin::createExchangeTemplate(site.exchangeFile());
        xtest::seedHeader(site.exchangeFile(), 800, 7, QVariant());
        // If the owner were not the other user, the rest of the test would pass without testing
        // anything, so it stops here.
        ASSERT_EQ(one(site.exchangeFile(), QStringLiteral("SELECT TRIM(RDB$OWNER_NAME) FROM RDB$RELATIONS "
                                                           "WHERE RDB$RELATION_NAME = 'ST_0000'")),
                  QStringLiteral("OTHER_ADMIN"));
    }
    TClientForm& f = start(site);
    EXPECT_TRUE(msgs.shown.isEmpty()) << shownTexts().join(QLatin1Char('\n')).toStdString();
    EXPECT_TRUE(f.exchangeReady());
    EXPECT_EQ(f.ASG_Quelle->Cells(2, 1), QStringLiteral("800"));
    // One run in each direction: series 4711 goes into the foreign file, then series 800 comes
    // from it into the main database.
    run(f.ASG_Server, {QStringLiteral("4711")}, f.BBtn_Senden);
    run(f.ASG_Quelle, {QStringLiteral("800")}, f.BBtn_Holen);
    // Only the runs' accounts of what they did.
    EXPECT_EQ(shownTexts(), (QStringList{xtest::closing(140, {"4711"}, site.exchangeFile()),
                                         xtest::closing(95, {"800"}, site.db)}));
    stop();
    // Exactly one row: the series arrived and was not stored twice.
    EXPECT_EQ(one(site.db, QStringLiteral("SELECT COUNT(*) FROM ST_0000 WHERE ST_0001_MEASUREID = 800")),
              QStringLiteral("1"));
    const auto counts = xtest::seriesCounts(site.db, 4711);
    {
        // The file is counted and given its trigger with its owner's name set again, and only for
        // this block.
        AdministratorNamed other("OTHER_ADMIN");
        EXPECT_EQ(xtest::seriesCounts(site.exchangeFile(), 4711), counts);
        // Its code is still refused, not run.
        xtest::ddl(site.exchangeFile(), QStringLiteral("CREATE TRIGGER GREETING ACTIVE ON CONNECT AS BEGIN ") +
                                            writeIntoMain(site) + QStringLiteral(" END"));
    }
    // Taken anew, because fetching series 800 has changed the main database since the start.
    const QString before = mainState(site);
    msgs.clear();
    TClientForm& g = start(site);
    // Stops the test when there is no message, since first() on an empty list is not allowed.
    ASSERT_EQ(msgs.shown.size(), 1);
    EXPECT_TRUE(shownTexts().first().startsWith(message(63))) << shownTexts().first().toStdString();
    EXPECT_EQ(msgs.shown.first().icon, kelpo::MsgIcon::Information);
    EXPECT_FALSE(g.exchangeReady());
    stop();
    // An ON CONNECT trigger fires at the attach itself, so the unchanged state shows that not even
    // opening the file ran it.
    EXPECT_EQ(mainState(site), before);
}

TEST_F(ExchangeFileSafetyTest, AUsersFilesOfEveryNameAndModeStayAndNewFilesAreTheOwnersOnly)
{
    // With this mask a file created with the usual 0666 would get 0666 & ~022 = 0644, so the 0600
    // expected below must come from the program. The mask holds for the whole process and is put
    // back at the end.
    const mode_t oldMask = ::umask(022);
    QFile::remove(site.exchangeFile());
    const QDir folder(site.home() + QStringLiteral("/KelpoExchange"));
    const UserFiles users(folder.path());

    TClientForm& f = start(site);
    // Opening the window makes no exchange file: only the template has joined the user's files.
    // KELPODBEXCHANGE.FDB follows with the first export.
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
    // The name chosen is of a file not in the folder's list so far; the window must be ready all
    // the same, and the export after it leaves kelpo.fdb there.
    f.BitBtn4Click();
    EXPECT_TRUE(f.exchangeReady()) << shownTexts().join(QLatin1Char('\n')).toStdString();
    run(f.ASG_Server, {QStringLiteral("4711")}, f.BBtn_Senden);
    EXPECT_EQ(users.othersCheckingMine(),
              (QStringList{QStringLiteral("KELPODBEXCHANGE.FDB"), QStringLiteral("KelpoDBxchange.fdb"),
                           QStringLiteral("kelpo.fdb")}));
    stop();
    ::umask(oldMask);
}

} // namespace
