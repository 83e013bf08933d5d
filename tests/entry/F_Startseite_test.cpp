// The start window against the demo database: the fill, the login with the
// salted check value, the role gates, the menu settings, and the launcher
// with stand-in programs that record how they were started.
#include "tests/support/OwnLockFolder.h"
#include "tests/support/Pictures.h"
#include "entry/F_Startseite.h"

#include "controls/Meldung.h"
#include "core/Helpers.h"
#include "core/DatabaseInfo.h"
#include "core/KelpoAdmin.h"
#include "core/KelpoSession.h"
#include "core/NDM.h"
#include "core/PasswordCheck.h"
#include "core/ProgramFiles.h"
#include "core/Uebersetzer.h"
#include "platform/AdminCredentials.h"
#include "platform/DesktopServices.h"
#include "platform/FbAttachment.h"
#include "platform/FbStatement.h"
#include "platform/FbTransaction.h"
#include "platform/HostInfo.h"
#include "platform/IniFile.h"
#include "platform/Messenger.h"
#include "platform/Process.h"
#include "platform/SingleInstance.h"
#include "tests/support/HomeFolderTest.h"
#include "tests/support/ProgramWriteGuard.h"
#include "tests/support/TestDatabase.h"
#include "tests/entry/StartWindowFixture.h"
#include "tests/support/QtPrinters.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QFrame>
#include <QHash>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QMenuBar>
#include <QProcess>
#include <QPushButton>
#include <QScreen>
#include <QSet>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <gtest/gtest.h>

#include <QThread>

#include <cmath>
#include <thread>
#include <sys/resource.h>
#include <unistd.h>

namespace {

using namespace starttest;

// Drives the start window from its first fill through the login to the start of the outside
// programs, and checks the messages, the shared session, the connection and the arguments passed.
// The StartWindow fixture supplies the database, show() and login(); derived fixtures store other
// users before the window opens or, in Launcher, put shell scripts into the program folder that
// append to one log. A test shows the window, logs in where it needs to, and then presses.
// readFile returns an empty string for a file it cannot open, so the log can be polled before a
// script has created it.
QString readFile(const QString& path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return QString::fromUtf8(f.readAll());
}

// Checks the condition first, so one that already holds costs no time, and then every 20 ms.
// QTest::qWait runs the event loop during the pause, so timers, process signals and the window's
// own work go on. The 60 s are an upper bound for slow machines and not a delay; after them the
// result is false and the caller decides what that means.
bool waitUntil(const std::function<bool()>& cond, int ms = 60000)
{
    QDeadlineTimer deadline(ms);
    while (!cond()) {
        if (deadline.hasExpired())
            return false;
        QTest::qWait(20);
    }
    return true;
}

// Pins the check value for fixed inputs, since stored passwords can be compared only as long as
// the same salt and password give the same text. The second case differs from the first in the
// password, the third in the salt, and the fourth takes letters outside ASCII, which depend on how
// the text is turned into bytes.
TEST(LoginCheckValue, KnownSaltAndPasswordGiveTheKnownValue)
{
    struct Case {
        QString salt, password, value;
    };
    const Case cases[] = {
        {kSalt, kPassword, kCheckValue},
        {kSalt, QStringLiteral("geheim1"), QStringLiteral("l9X/AcOssH3kljuzckAOmA==")},
        {QStringLiteral("AQIDBAUGBwgJCgsMDQ4PEA=="), kPassword, QStringLiteral("bpPZkbMW0gzJjnP3t+JGNB==")},
        {kSalt, QStringLiteral("P\u00e4sswort\u20ac"), QStringLiteral("FgYJH+PSn0ap4MqKBmomrg==")},
    };
    for (const Case& c : cases) {
        const QString v = kelpo::passwordCheckValueB64(c.salt, c.password);
        EXPECT_EQ(v, c.value) << c.password.toStdString();
        // Base64 turns each 3 bytes into 4 characters. 16 bytes are five full groups (20
        // characters) and one byte over, which gives 4 more with two "=" as padding: 24 in all.
        EXPECT_EQ(v.size(), 24);
        EXPECT_TRUE(v.endsWith(QStringLiteral("==")));
    }
}

TEST_F(StartWindow, ShowingFillsInstituteUsersAndTexts)
{
    TF_Startseite* w = show();
    EXPECT_TRUE(msgs.shown.isEmpty()) << shownTexts().join(" | ").toStdString();
    EXPECT_EQ(w->institut, 1);
    EXPECT_EQ(w->L_institut->text(), QStringLiteral("Demo Institute for Occupational Safety"));
    ASSERT_EQ(w->MessinrCB->count(), 3);
    EXPECT_EQ(w->MessinrCB->itemText(Miller), QStringLiteral("Miller"));
    EXPECT_EQ(w->MessinrCB->itemText(Norole), QStringLiteral("Norole"));
    EXPECT_EQ(w->MessinrCB->itemText(OBrien), kOBrien);
    EXPECT_EQ(w->MessinrCB->currentIndex(), 0) << "the list shows its first user";
    EXPECT_EQ(w->MessinrCB->currentText(), QStringLiteral("Miller"));
    // The list has one entry more than the box: entry 0 is empty, so box item i belongs to entry i
    // + 1. Item 0, Miller, is entry 1 with id 2053, and the last item, 2, is entry 3 with id 1200.
    // Code that indexes the list with the box's index must add that one.
    ASSERT_EQ(user_liste.size(), 4);
    EXPECT_TRUE(user_liste[0].name.isEmpty());
    EXPECT_EQ(user_liste[1].index, 2053);
    EXPECT_EQ(user_liste[3].index, 1200);

    // The texts of the database replace the design captions.
    EXPECT_EQ(w->B_Anmelden->text(), QStringLiteral("Log in"));
    EXPECT_EQ(w->L_711->text(), QStringLiteral("Authorised user"));
    EXPECT_EQ(w->SB_Transfer->text(), QStringLiteral("Transfer to Server"));
    EXPECT_EQ(w->Label50->text(), QStringLiteral("Program update"));
    EXPECT_EQ(w->mdatei->title(), QStringLiteral("&Program"));
    EXPECT_EQ(w->mbeenden->text(), QStringLiteral("E&xit"));
    EXPECT_EQ(w->CheckUpdate1->text(), QStringLiteral("Check Update"));

    // The version of the settings is recorded once; the language menu is hidden.
    EXPECT_EQ(scalar(QStringLiteral("SELECT ZRI_VERSION FROM ZRINFO")).toString(), QStringLiteral("2.3"));
    EXPECT_EQ(w->lbversion->text(), QStringLiteral("2.3"));
    EXPECT_EQ(w->lbsvzdatum->text(), QStringLiteral("01.01.2025"));
    EXPECT_FALSE(w->Sprache1->menuAction()->isVisible());
    ASSERT_EQ(w->Sprache1->actions().size(), 1);
    EXPECT_EQ(w->Sprache1->actions()[0]->text(), QStringLiteral("english"));
    EXPECT_EQ(sprache_aktuell, 1);

    // Before a login only the login panel can be reached.
    EXPECT_TRUE(w->P_Login->isVisible());
    EXPECT_FALSE(w->P_Buttons->isVisible());
    EXPECT_FALSE(w->CheckUpdate1->isEnabled());
    EXPECT_FALSE(w->UserUpdate1->isEnabled());
    EXPECT_TRUE(NDM->connected());
}

// The four refusals must look the same to the user, so that the text does not tell whether the
// name or the password was at fault. The cases run one after the other in the same window, which
// also shows that a refusal leaves it ready for the next try.
TEST_F(StartWindow, RefusedLoginsGiveMessageSixAndChangeNothing)
{
    TF_Startseite* w = show();
    struct Case {
        const char* what;
        int item;
        QString password;
    };
    const Case cases[] = {
        {"wrong password", Miller, QStringLiteral("Geheim2")},
        {"other letter case", Miller, QStringLiteral("GEHEIM1")},
        {"no user chosen", -1, kPassword},
        {"another user's password", OBrien, kPassword},
    };
    for (const Case& c : cases) {
        msgs.clear();
        login(c.item, c.password);
        ASSERT_EQ(msgs.shown.size(), 1) << c.what;
        EXPECT_EQ(msgs.shown[0].text, QStringLiteral("The password is wrong or no user is chosen.")) << c.what;
        EXPECT_EQ(msgs.shown[0].caption, QStringLiteral("Error")) << c.what;
        EXPECT_EQ(msgs.shown[0].icon, kelpo::MsgIcon::Error) << c.what;
        EXPECT_TRUE(w->Ed_Passwort->text().isEmpty()) << c.what << ": the password stays in the box";
        EXPECT_TRUE(w->P_Login->isVisible()) << c.what;
        EXPECT_FALSE(w->P_Buttons->isVisible()) << c.what;
        // A refusal keeps the connection open, while a successful login closes it. The next try
        // needs the database again to read the user's row.
        EXPECT_TRUE(NDM->connected()) << c.what;
        EXPECT_EQ(session.userid, 0) << c.what;
        EXPECT_TRUE(loginname.isEmpty()) << c.what;
    }
}

// Each wrong password in a row for a name starts a longer wait before the
// next try of that name; the window stays live and other names are free.
TEST_F(StartWindow, WrongPasswordsInARowSlowTheNextTryOfThatNameDown)
{
    TF_Startseite* w = show();
    QList<int> asked;
    // Replaces the waiting rule by a short one: the first failure costs 300 ms, the second 600 ms.
    // The list notes the count passed at each failure, so the test can see both that a failure was
    // counted and as which one in the row.
    w->loginThrottle.setDelay([&](int failures) {
        asked << failures;
        return 300 * failures;
    });
    login(Miller, QStringLiteral("Geheim2"));
    EXPECT_EQ(msgs.lastText(), QStringLiteral("The password is wrong or no user is chosen."));
    EXPECT_EQ(asked, QList<int>({1}));
    EXPECT_FALSE(w->B_Anmelden->isEnabled());
    w->MessinrCB->setCurrentIndex(OBrien);
    EXPECT_TRUE(w->B_Anmelden->isEnabled()) << "another name waits for nothing";
    w->MessinrCB->setCurrentIndex(Miller);
    EXPECT_FALSE(w->B_Anmelden->isEnabled());

    // Enter in the password box meanwhile checks nothing.
    msgs.clear();
    // The Return key does not go through the disabled button, so this path needs a check of its
    // own. The password typed is the right one and is still not looked at. At most 300 ms are
    // left, which the message gives as 1 s, and the attempt is not counted: the list keeps its one
    // entry.
    QTest::keyClicks(w->Ed_Passwort, kPassword);
    QTest::keyClick(w->Ed_Passwort, Qt::Key_Return);
    ASSERT_EQ(msgs.shown.size(), 1);
    EXPECT_EQ(msgs.lastText(),
              QStringLiteral("The password of Miller was wrong several times in a row: the next try is taken in 1 s."));
    EXPECT_TRUE(w->P_Login->isVisible());
    EXPECT_EQ(asked.size(), 1);

    ASSERT_TRUE(waitUntil([&] { return w->B_Anmelden->isEnabled(); }));
    w->Ed_Passwort->clear();
    login(Miller, QStringLiteral("Geheim3"));
    // The second wrong password is counted as 2, although another name was chosen in between: the
    // run belongs to the name and not to what the box shows.
    EXPECT_EQ(asked, QList<int>({1, 2}));
    EXPECT_FALSE(w->B_Anmelden->isEnabled());
    ASSERT_TRUE(waitUntil([&] { return w->B_Anmelden->isEnabled(); }));

    // The right password ends the run.
    login(Miller, kPassword);
    EXPECT_FALSE(w->P_Login->isVisible());
    EXPECT_EQ(w->loginThrottle.failuresInARow(QStringLiteral("Miller")), 0);
    // A success asks for no delay, so the list stays at two entries.
    EXPECT_EQ(asked.size(), 2);
}

// The password is checked against the user's row as stored at the login,
// not as the list read it: a reset on another workstation and a removed
// user count without a refill.
TEST_F(StartWindow, TheLoginReadsTheUsersRowAtTheLogin)
{
    TF_Startseite* w = show();
    // Changes the stored password after the window has read its user list, so the list still shows
    // Miller as before.
    kelpo::KelpoAdmin::setPassword(db.path(), QStringLiteral("Miller"), QStringLiteral("Reset9"));
    {
        // A second attachment acts as the other workstation. It lives in a block of its own, so it
        // is gone before the login. User 1200 is O'Brien, whose item stays in the box although his
        // row no longer exists.
        fb::Attachment other;
        other.attach({db.path(), kelpo::adminUser(), kelpo::adminPassword(), QStringLiteral("UTF8"), 3});
        other.executeImmediate(QStringLiteral("DELETE FROM UM_0700_USERS WHERE UM_0701_USERID = 1200"));
    }
    struct Case {
        int item;
        QString password;
    };
    // Both logins use what was valid when the list was read: the removed user with his password,
    // and Miller with the password from before the reset. Either would succeed if the login
    // trusted the list.
    for (const Case& c : {Case{OBrien, QStringLiteral("export-pw")}, Case{Miller, kPassword}}) {
        msgs.clear();
        login(c.item, c.password);
        ASSERT_EQ(msgs.shown.size(), 1);
        EXPECT_EQ(msgs.lastText(), QStringLiteral("The password is wrong or no user is chosen."));
        EXPECT_TRUE(w->P_Login->isVisible());
    }
    msgs.clear();
    login(Miller, QStringLiteral("Reset9"));
    EXPECT_EQ(msgs.lastText(), QStringLiteral("You are logged in."));
    EXPECT_FALSE(w->P_Login->isVisible());
    EXPECT_EQ(loginname, QStringLiteral("Miller"));
}

TEST_F(StartWindow, LoginGatesTheButtonsByTheUsersRoles)
{
    struct Gates {
        bool input, proto, update, exchange, transfer, exportB, updateItems;
    };
    struct Case {
        const char* what;
        int item;
        QString password;
        int userid, user_anmel;
        QString name;
        Gates gates;
    };
    // The expected user_anmel is the last two digits of the user id: 2053 gives 53, 1200 gives 0
    // and 100003 gives 3. The last two cases show that leading zeros vanish because the value is a
    // number.
    const Case cases[] = {
        {"every role", Miller, kPassword, 2053, 53, QStringLiteral("Miller"),
         {true, true, true, true, true, true, true}},
        {"only Data Export", OBrien, QStringLiteral("export-pw"), 1200, 0, kOBrien,
         {false, false, false, false, false, true, false}},
        // Export and Transfer stay as designed; the update items stay closed.
        {"no role", Norole, QStringLiteral("nopw"), 100003, 3, QStringLiteral("Norole"),
         {false, false, false, false, false, false, false}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        msgs.clear();
        // user_liste and the session outlive the window, so they are reset before each case;
        // otherwise the values of the user before could satisfy the checks.
        user_liste.clear();
        session.userid = 0;
        TF_Startseite* w = show();
        login(c.item, c.password);
        ASSERT_EQ(msgs.shown.size(), 1);
        EXPECT_EQ(msgs.shown[0].text, QStringLiteral("You are logged in."));
        EXPECT_EQ(msgs.shown[0].icon, kelpo::MsgIcon::Information);
        EXPECT_TRUE(w->Ed_Passwort->text().isEmpty());
        EXPECT_FALSE(w->P_Login->isVisible());
        EXPECT_TRUE(w->P_Buttons->isVisible());

        EXPECT_EQ(session.userid, c.userid);
        EXPECT_EQ(session.user_anmel, c.user_anmel);
        EXPECT_EQ(w->iduser, QString::number(c.userid));
        EXPECT_EQ(loginname, c.name);
        // Kept for the commands that check them where they work.
        EXPECT_EQ(session.userApplications, w->liste_userroles);
        EXPECT_EQ(session.userInstitute, 1);

        EXPECT_EQ(w->SB_Input->isEnabled(), c.gates.input);
        EXPECT_EQ(w->SPB_Protokoll->isEnabled(), c.gates.proto);
        EXPECT_EQ(w->SB_DataUpdate->isEnabled(), c.gates.update);
        EXPECT_EQ(w->SPB_Data->isEnabled(), c.gates.exchange);
        EXPECT_EQ(w->SB_Transfer->isEnabled(), c.gates.transfer);
        EXPECT_EQ(w->SB_Export->isEnabled(), c.gates.exportB);
        EXPECT_EQ(w->CheckUpdate1->isEnabled(), c.gates.updateItems);
        EXPECT_EQ(w->UserUpdate1->isEnabled(), c.gates.updateItems);
        // The timeline depends on no role: it is enabled in all three cases, also for the user
        // without one.
        EXPECT_TRUE(w->SB_Timeline->isEnabled());

        EXPECT_FALSE(NDM->connected()) << "the login closes the connection";
    }
}

TEST_F(StartWindow, RolesListsApplicationNamesInNameOrder)
{
    show();
    // The names come sorted, with "Data Exchange" before "Data Export" because "c" sorts before
    // "p". The comparison below is on the whole list, so a change in the order fails the test as
    // well.
    const auto roles = TUserData().getuserroles(QStringLiteral("Miller"));
    EXPECT_EQ(roles->mUSERNAME, QStringLiteral("Miller"));
    EXPECT_EQ(roles->mROLENAME, QStringLiteral("Administrator"));
    EXPECT_EQ(roles->mAPPLICATIONNAME,
              QStringList({"Data Exchange", "Data Export", "Data Transfer", "Data Update", "Measurement", "Protocol"}));
    EXPECT_TRUE(TUserData::findAPPLICATIONNAME(QStringLiteral("Data Update"), roles->mAPPLICATIONNAME));
    // The lookup minds letter case. A name spelled differently in the ROLES table would therefore
    // open nothing.
    EXPECT_FALSE(TUserData::findAPPLICATIONNAME(QStringLiteral("data update"), roles->mAPPLICATIONNAME));
    // An unknown user gives an object with an empty list and not a null pointer, so the caller can
    // read the list without a check; getidfromUser gives an empty string likewise. Neither case
    // shows a message.
    EXPECT_TRUE(TUserData().getuserroles(QStringLiteral("Nobody"))->mAPPLICATIONNAME.isEmpty());
    EXPECT_EQ(TUserData().getidfromUser(QStringLiteral("Miller")), QStringLiteral("2053"));
    EXPECT_EQ(TUserData().getidfromUser(QStringLiteral("Nobody")), QString());
    EXPECT_TRUE(msgs.shown.isEmpty());
}

// A database from before names were one user each: "Miller" of this
// institute (only "Measuring") and "MILLER" of institute 2 (an
// administrator, another password). Roles go by name, so neither password
// logs the name in.
class StartWindowForeignNamesake : public StartWindow {
protected:
    // Replaces the usual demo users. The administrator of institute 2 is made with KelpoAdmin,
    // while Miller of institute 1 is inserted by SQL with the known salt and check value, so that
    // kPassword fits him. The connection is closed at the end, so that the window opens the
    // database itself.
    void addDemoUsers() override
    {
        kelpo::KelpoAdmin::addInstitute(db.path(), 2, QStringLiteral("Other Institute"));
        kelpo::KelpoAdmin::addUser(db.path(), 2, QStringLiteral("MILLER"), QStringLiteral("other-pw"),
                                   {QStringLiteral("Administrator")});
        testsupport::connectNdm(db.path());
        exec(QStringLiteral("INSERT INTO UM_0700_USERS (UM_0701_USERID, UM_0702_INSTITUTEID, UM_0711_USERNAME, "
                            "UM_0712_UPPERUSERNAME, UM_0720_USERPASSWORD, UM_0721_PASSWORDSALT) "
                            "VALUES (2053, 1, 'Miller', 'MILLER', :P, :S)"),
             {{"P", kCheckValue}, {"S", kSalt}});
        exec(QStringLiteral("INSERT INTO USERSINROLES (USERNAME, ROLENAME) VALUES ('Miller', 'Measuring')"));
        NDM->disconnect();
    }
};

TEST_F(StartWindowForeignNamesake, NameHeldTwiceDoesNotLogIn)
{
    TF_Startseite* w = show();
    // The box lists the users of this institute only, so the namesake cannot be seen there. The
    // conflict comes to light at the login.
    ASSERT_EQ(w->MessinrCB->count(), 1);
    // Tries the password of each holder of the name. If the second one logged in, the user of one
    // institute would get in with a password set in the other; if the first did, Miller would hold
    // the roles stored for either spelling.
    for (const QString& password : {kPassword, QStringLiteral("other-pw")}) {
        msgs.clear();
        login(0, password);
        ASSERT_EQ(msgs.shown.size(), 1);
        EXPECT_EQ(msgs.shown[0].text,
                  QStringLiteral("The user name Miller is held by users of the institutes 1, 2. Roles are kept per "
                                 "user name, so this name cannot log in until the administrator renames one of these "
                                 "users."));
        EXPECT_EQ(msgs.shown[0].icon, kelpo::MsgIcon::Error);
        EXPECT_EQ(session.userid, 0);
        EXPECT_TRUE(w->iduser.isEmpty());
        EXPECT_FALSE(w->P_Login->isHidden());
        EXPECT_TRUE(w->Ed_Passwort->text().isEmpty());
    }
}

// A database made when user names were unique over the whole table: its
// set-up gives it the key per institute.
class StartWindowEarlierUserKey : public StartWindow {
protected:
    // Takes the database back to two unique indexes over the whole table, one on the name and one
    // on its upper-case form, in place of the one per institute. The single user gives the set-up
    // a row that the new key has to accept.
    void addDemoUsers() override
    {
        kelpo::KelpoAdmin::addInstitute(db.path(), 2, QStringLiteral("Other Institute"));
        testsupport::connectNdm(db.path());
        exec(QStringLiteral("DROP INDEX UX_UM_0700_INSTITUTE_UPPERNAME"));
        exec(QStringLiteral("CREATE UNIQUE INDEX UX_UM_0700_USERNAME ON UM_0700_USERS (UM_0711_USERNAME)"));
        exec(QStringLiteral("CREATE UNIQUE INDEX UX_UM_0700_UPPERUSERNAME ON UM_0700_USERS (UM_0712_UPPERUSERNAME)"));
        exec(insert, {{"ID", 2053}, {"INST", 1}, {"N", "Miller"}});
        NDM->disconnect();
    }
    // The name is bound once and used twice, and the database makes the upper-case form itself, so
    // the two columns cannot disagree. The CAST gives the parameter a type, which it would not
    // have inside UPPER. The user has no password, since this test never logs in.
    const QString insert = QStringLiteral(
        "INSERT INTO UM_0700_USERS (UM_0701_USERID, UM_0702_INSTITUTEID, UM_0711_USERNAME, UM_0712_UPPERUSERNAME) "
        "VALUES (:ID, :INST, :N, UPPER(CAST(:N AS VARCHAR(100))))");
};

TEST_F(StartWindowEarlierUserKey, SetUpGivesTheKeyPerInstitute)
{
    show();
    ASSERT_TRUE(NDM->connected());
    // Joins the columns of all unique indexes of the table except the primary key into one text.
    // Exactly the pair institute and upper-case name must come out: an earlier index left in place
    // would add its column to the list.
    EXPECT_EQ(scalar(QStringLiteral("SELECT LIST(TRIM(S.RDB$FIELD_NAME), ',') FROM RDB$INDEX_SEGMENTS S "
                                    "JOIN RDB$INDICES I ON I.RDB$INDEX_NAME = S.RDB$INDEX_NAME "
                                    "WHERE I.RDB$RELATION_NAME = 'UM_0700_USERS' AND I.RDB$UNIQUE_FLAG = 1 "
                                    "AND I.RDB$INDEX_NAME NOT STARTING WITH 'PK_'"))
                  .toString(),
              QStringLiteral("UM_0702_INSTITUTEID,UM_0712_UPPERUSERNAME"));
    // Miller may now exist in institute 2 as well. In institute 1 "MILLER" is refused, because its
    // upper-case form equals that of the Miller stored there. The first insert would fail if one
    // of the indexes over the whole table were still there.
    EXPECT_NO_THROW(exec(insert, {{"ID", 7}, {"INST", 2}, {"N", "Miller"}}));
    EXPECT_THROW(exec(insert, {{"ID", 8}, {"INST", 1}, {"N", "MILLER"}}), fb::Error);
    TNDM::rollbackQuietly(NDM->IBTransaction2);
    EXPECT_TRUE(msgs.shown.isEmpty());
}

// An attach may wait on another program holding the engine's lock: before
// it, a notice names the database, and the event loop has run (it is painted).
TEST_F(StartWindow, OpeningNoticeNamesTheDatabaseBeforeTheAttach)
{
    // The starting values are the opposite of what is expected, so a timer that finds no notice
    // leaves values that fail the checks below.
    struct Seen {
        bool visible = false;
        bool connected = true;
        QString text;
    } seen;
    bool fired = false;
    // A timer of 0 ms fires at the first pass through the event loop. It is set before show(), so
    // it runs inside show() and sees the state at that moment: the notice has to be up and the
    // connection still closed. The cast relies on the widget named P_opening being a QLabel.
    QTimer::singleShot(0, [&] {
        fired = true;
        for (QWidget* w : QApplication::topLevelWidgets())
            if (w->objectName() == QLatin1String("P_opening")) {
                seen.visible = w->isVisible();
                seen.text = static_cast<QLabel*>(w)->text();
            }
        seen.connected = NDM->connected();
    });
    show();
    ASSERT_TRUE(fired) << "no event ran before the attach";
    EXPECT_TRUE(seen.visible);
    EXPECT_FALSE(seen.connected);
    EXPECT_EQ(seen.text, QStringLiteral("Opening the database %1 …").arg(db.folder() + QStringLiteral("/kelpo.fdb")));
    EXPECT_TRUE(NDM->connected());
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w->objectName() == QLatin1String("P_opening"))
            EXPECT_FALSE(w->isVisible()) << "the notice goes once the database is open";
}

// A Calculate killed before its commit left its mark: the attach at the
// start rebuilds the evaluation rows' indexes, and while it runs the notice
// says so and how long it may take.
TEST_F(StartWindow, NoticeSaysWhatTheRepairAfterAKilledWriteDoesWhileItRuns)
{
    // Runs the interrupted write in a process of its own, since the test cannot kill itself.
    // CrashExit proves that the helper was killed and did not end normally; a normal end would
    // leave nothing to repair, and the test would prove nothing.
    QProcess killed;
    testsupport::giveOwnLockFolder(killed, home.path());
    killed.start(QCoreApplication::applicationDirPath() + QStringLiteral("/test_helper_killed_calculate"),
                 {db.path(), QStringLiteral("4711"), QStringLiteral("1"), QStringLiteral("0"),
                  QStringLiteral("01.03.2024 09:00|01.03.2024 09:01|1|4711|1|1")});
    ASSERT_TRUE(killed.waitForFinished(120000));
    ASSERT_EQ(killed.exitStatus(), QProcess::CrashExit) << killed.readAllStandardError().toStdString();
    const QDir temporary(home.path() + QStringLiteral("/Temporary"));
    const QStringList marks{QStringLiteral("KelpoBulkWrite.*")};
    // One mark must exist before the start, and none after it. Hidden files are included, so a
    // mark cannot be missed because of its name.
    ASSERT_EQ(temporary.entryList(marks, QDir::Files | QDir::Hidden).size(), 1);

    QStringList shown;
    QTimer watch;
    // With an interval of 0 the timer fires on each pass of the event loop that show() lets
    // through. A text is added only when it differs from the last one, so the list holds the
    // sequence of notices however often the timer fires.
    QObject::connect(&watch, &QTimer::timeout, [&] {
        for (QWidget* w : QApplication::topLevelWidgets())
            if (w->objectName() == QLatin1String("P_opening") && w->isVisible()) {
                const QString text = static_cast<QLabel*>(w)->text();
                if (shown.isEmpty() || shown.last() != text)
                    shown << text;
            }
    });
    watch.start(0);
    show();
    watch.stop();
    EXPECT_EQ(shown, QStringList({QStringLiteral("Opening the database %1 …").arg(db.path()),
                                  QStringLiteral("Repairing the indexes of ST_15000 left by an interrupted write; "
                                                 "this can take a minute or more on tables of millions of rows.")}));
    EXPECT_TRUE(NDM->connected());
    EXPECT_EQ(temporary.entryList(marks, QDir::Files | QDir::Hidden), QStringList());
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w->objectName() == QLatin1String("P_opening"))
            EXPECT_FALSE(w->isVisible());
    EXPECT_TRUE(msgs.shown.isEmpty()) << shownTexts().join(QLatin1Char('\n')).toStdString();
}

TEST_F(StartWindow, InstituteWithoutUsersRefusesTheLogin)
{
    // Moves the installation to institute 2, which has no users. The users of institute 1 remain
    // in the table, so an empty box shows that the fill goes by the institute and not by the table
    // as a whole.
    testsupport::connectNdm(db.path());
    exec(QStringLiteral("UPDATE ZRINFO SET ZRI_INSTITUTE = 2"));
    exec(QStringLiteral("INSERT INTO UM_0500_INSTITUTE (UM_0501_IID, UM_0502_INSTITUTE) VALUES (2, 'Empty')"));
    NDM->disconnect();

    TF_Startseite* w = show();
    EXPECT_EQ(w->institut, 2);
    EXPECT_EQ(w->MessinrCB->count(), 0);
    // Without users the list lacks even its empty entry 0, so the usual step from box item to
    // entry i + 1 leads nowhere.
    EXPECT_TRUE(user_liste.isEmpty());
    login(-1, kPassword);
    ASSERT_EQ(msgs.shown.size(), 1);
    EXPECT_EQ(msgs.shown[0].text, QStringLiteral("The password is wrong or no user is chosen."));

    // A chosen item beyond a list that was never filled is refused too.
    w->MessinrCB->addItem(QStringLiteral("Ghost"));
    // Item 0 would belong to entry 1 of a list that has no entries. The login has to check the
    // range before it reads, and the empty password must not match anything.
    login(0, QString());
    EXPECT_EQ(msgs.shown.size(), 2);
    EXPECT_EQ(msgs.lastText(), QStringLiteral("The password is wrong or no user is chosen."));
    EXPECT_TRUE(w->P_Login->isVisible());
}

TEST_F(StartWindow, DatabaseWithoutInstituteGives9999AndNoUsers)
{
    testsupport::connectNdm(db.path());
    exec(QStringLiteral("UPDATE ZRINFO SET ZRI_INSTITUTE = 77"));
    NDM->disconnect();
    TF_Startseite* w = show();
    // 9999 is the value for an installation row that names an institute without a record. The
    // start goes on without a message, but the list stays empty, so nobody can be chosen.
    EXPECT_EQ(w->institut, 9999);
    EXPECT_EQ(w->MessinrCB->count(), 0);
    EXPECT_TRUE(msgs.shown.isEmpty());
}

// A database the start cannot read its texts from: one box says why and the
// program ends, rather than a window in which nobody can log in.
TEST_F(StartWindow, AStartThatCannotReadItsTextsSaysWhyInOneBoxAndEnds)
{
    testsupport::connectNdm(db.path());
    // The database can still be attached after this, and only the query for the texts fails. That
    // separates this case from a database that cannot be opened, and the column's name has to turn
    // up in the message.
    NDM->IBDb1.executeImmediate(QStringLiteral("ALTER TABLE N_FELDNAMEN DROP FN_IDENTIFIER"));
    NDM->disconnect();
    show();
    ASSERT_EQ(msgs.shown.size(), 1) << shownTexts().join(" | ").toStdString();
    EXPECT_TRUE(msgs.shown[0].text.startsWith(
        QStringLiteral("The start window could not read its texts and users from the database %1").arg(db.path())))
        << msgs.shown[0].text.toStdString();
    EXPECT_TRUE(msgs.shown[0].text.contains(QStringLiteral("FN_IDENTIFIER"))) << msgs.shown[0].text.toStdString();
    EXPECT_EQ(msgs.shown[0].icon, kelpo::MsgIcon::Error);
    EXPECT_TRUE(session.endRequested);
    EXPECT_FALSE(NDM->connected());
    // The end the program asked for stops every event loop until the
    // application's own loop has run: let it run once for the next tests.
    QTimer::singleShot(0, qApp, &QCoreApplication::quit);
    QCoreApplication::exec();
}

TEST_F(StartWindow, KeysOfTheUserListAndThePasswordBox)
{
    TF_Startseite* w = show();
    // Keyboard focus takes effect only in the active window, so the window is made active before
    // the keys are sent and the focus is checked.
    QApplication::setActiveWindow(w);
    w->MessinrCB->setCurrentIndex(OBrien);
    QTest::keyClick(w->MessinrCB, Qt::Key_Backspace);
    // Backspace takes the choice back to -1, which is "no user", and not to the first item. The
    // login refuses that index.
    EXPECT_EQ(w->MessinrCB->currentIndex(), -1);

    w->MessinrCB->setCurrentIndex(Miller);
    w->MessinrCB->setFocus();
    QTest::keyClick(w->MessinrCB, Qt::Key_Return);
    EXPECT_EQ(w->focusWidget(), w->Ed_Passwort);
    EXPECT_EQ(w->MessinrCB->currentIndex(), Miller);
    EXPECT_TRUE(msgs.shown.isEmpty()) << "Enter in the user list only moves the focus";
    // Enter in the password box logs in.
    QTest::keyClicks(w->Ed_Passwort, kPassword);
    QTest::keyClick(w->Ed_Passwort, Qt::Key_Return);
    ASSERT_EQ(msgs.shown.size(), 1);
    EXPECT_EQ(msgs.shown[0].text, QStringLiteral("You are logged in."));
    EXPECT_TRUE(w->Ed_Passwort->text().isEmpty());
    EXPECT_FALSE(w->P_Login->isVisible());
    EXPECT_EQ(session.userid, 2053);
}

TEST_F(StartWindow, ConfirmationBoxTakesTheFontSizeOfTheWindow)
{
    TF_Startseite* w = show();
    QApplication::setActiveWindow(w);
    const struct {
        double windowPoints;
        double boxPoints;
    } cases[] = {{15.0, 15.0}, {8.0, TF_meldung::kDesignPoints}, {12.0, 12.0}};
    // A window with larger letters passes its size on: 15 gives 15. A window with smaller letters
    // does not: 8 gives the design size, which is the lower limit for the box.
    for (const auto& c : cases) {
        QFont f = w->font();
        f.setPointSizeF(c.windowPoints);
        w->setFont(f);
        F_meldung->meldung(QStringLiteral("You are logged in."), 1, 0, 0, 1);
        EXPECT_NEAR(F_meldung->Memo1->font().pointSizeF(), c.boxPoints, 0.5) << c.windowPoints;
        // The box is 408 pixels wide at the design size and grows in proportion to its letters; at
        // one and a half times the design size that is 612. The 8 pixels allow for rounding.
        EXPECT_NEAR(F_meldung->width(), 408 * c.boxPoints / TF_meldung::kDesignPoints, 8) << "the box grows with it";
    }
}

TEST_F(StartWindow, ProgramDateIsWrittenOnlyWhenItDiffers)
{
    // The window shows the date of the running program's file, which here is the test program
    // itself.
    const QDate fileDate = QFileInfo(QCoreApplication::applicationFilePath()).lastModified().date();
    const QDate other(2000, 1, 1);
    struct Case {
        const char* what;
        QDate stored;
        QDate secondRowAfter;
    };
    const Case cases[] = {
        {"same date", fileDate, other},
        {"older date", QDate(2001, 2, 3), fileDate},
        {"no date", QDate(), fileDate},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        testsupport::connectNdm(db.path());
        // Removes the extra row of the case before, so that each case has exactly one row without
        // an institute.
        exec(QStringLiteral("DELETE FROM ZRINFO WHERE ZRI_INSTITUTE IS NULL"));
        exec(QStringLiteral("UPDATE ZRINFO SET ZRI_PROG_DAT = :D"), {{"D", c.stored.isValid() ? QVariant(c.stored) : QVariant()}});
        // A second row, not joined to an institute: written only by an update.
        exec(QStringLiteral("INSERT INTO ZRINFO (ZRI_INSTITUTE, ZRI_PROG_DAT) VALUES (NULL, :D)"), {{"D", other}});
        NDM->disconnect();

        TF_Startseite* w = show();
        EXPECT_EQ(w->lbprogdatum->text(), fileDate.toString(QStringLiteral("dd.MM.yyyy")));
        // The update of the start writes the date into every row, so the extra row tells whether
        // an update ran. With the same date stored it keeps 01.01.2000; with an older or a missing
        // date it gets the file's date. The institute's own row cannot tell, since it ends with
        // the file's date either way.
        EXPECT_EQ(scalar(QStringLiteral("SELECT ZRI_PROG_DAT FROM ZRINFO WHERE ZRI_INSTITUTE IS NULL")).toDate(),
                  c.secondRowAfter);
        EXPECT_EQ(scalar(QStringLiteral("SELECT ZRI_PROG_DAT FROM ZRINFO WHERE ZRI_INSTITUTE = 1")).toDate(), fileDate);
    }
}

// Another workstation starting at the same moment writes the installation's
// row: this start waits for it or goes on, and never fails on it.
TEST_F(StartWindow, AnotherProgramWritingTheInstallationRowCostsTheStartNothing)
{
    struct Case {
        const char* what;
        int holdMs;       // how long the other attachment holds its written row
        int rowWaitMs;    // how long the start waits for it
        QString stored;   // the version stored afterwards
    };
    const Case cases[] = {
        {"the other commits while the start waits", 400, 20000, QStringLiteral("2.3")},
        {"the other holds the row past the wait", 1500, 200, QStringLiteral("0.9")},
    };
    // The wait is a setting shared by the whole program, so the old value is kept and put back
    // after the loop for the tests that follow.
    const int oldWait = kelpo::DatabaseInfo::rowWaitMs;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        msgs.clear();
        user_liste.clear();
        // Makes the second round load its texts again, so the check of the button's caption is not
        // met by what the first round left.
        sprache_geladen = 0;
        kelpo::DatabaseInfo::rowWaitMs = c.rowWaitMs;
        fb::Attachment other;
        other.attach({db.path(), kelpo::adminUser(), kelpo::adminPassword(), QStringLiteral("UTF8"), 3});
        fb::Transaction tr(other);
        // The update stays uncommitted, so its row is locked against the start. In the first case
        // the lock goes after 400 ms, well within the wait of 20000 ms, and the start writes its
        // 2.3 over the 0.9. In the second the start waits only 200 ms of the 1500 ms, leaves the
        // row alone, and the 0.9 of the other program remains.
        tr.start();
        fb::Statement st(tr);
        st.setSql(QStringLiteral("UPDATE ZRINFO SET ZRI_VERSION = '0.9', ZRI_PROG_DAT = DATE '2001-02-03'"));
        st.execute();
        st.close();
        // The commit needs a thread of its own because show() keeps this one busy while it waits
        // for the row. The join comes before the disconnect, since the thread still uses the
        // transaction.
        std::thread commit([&] {
            QThread::msleep(ulong(c.holdMs));
            tr.commit();
        });
        TF_Startseite* w = show();
        commit.join();
        other.disconnect();
        EXPECT_TRUE(msgs.shown.isEmpty()) << shownTexts().join(" | ").toStdString();
        EXPECT_EQ(w->MessinrCB->count(), 3);
        EXPECT_EQ(w->L_institut->text(), QStringLiteral("Demo Institute for Occupational Safety"));
        EXPECT_EQ(w->B_Anmelden->text(), QStringLiteral("Log in"));
        EXPECT_EQ(scalar(QStringLiteral("SELECT ZRI_VERSION FROM ZRINFO")).toString(), c.stored);
        // The window and its connection go before the next round, so that the next show() attaches
        // anew and meets the lock of that round.
        window.reset();
        NDM->disconnect();
    }
    kelpo::DatabaseInfo::rowWaitMs = oldWait;
}

TEST_F(StartWindow, HelpVersionPanelAndClosing)
{
    TF_Startseite* w = show();
    const QString help = home.path() + QStringLiteral("/Help/Kelpo_Help.pdf");
    // A missing document: a box that names it, at once.
    w->Hilfe1->trigger();
    EXPECT_TRUE(opened.isEmpty());
    ASSERT_EQ(msgs.shown.size(), 1);
    EXPECT_EQ(msgs.shown[0].text, QStringLiteral("The document ") + help + QStringLiteral(" is missing."));
    EXPECT_EQ(msgs.shown[0].icon, kelpo::MsgIcon::Error);

    msgs.clear();
    QDir().mkpath(home.path() + QStringLiteral("/Help"));
    // An empty file is enough: the command looks whether the document exists and then passes its
    // path on, and the fixture's handler only notes that path.
    QFile(help).open(QIODevice::WriteOnly);
    w->Hilfe1->trigger();
    EXPECT_EQ(opened, QStringList{help});
    EXPECT_TRUE(msgs.shown.isEmpty());
    // No program takes it, or the desktop's opener cannot start (its
    // interpreter is missing): the box says so in words, never a number.
    openResult = false;
    w->Hilfe1->trigger();
    ASSERT_EQ(msgs.shown.size(), 1);
    EXPECT_EQ(msgs.shown[0].text,
              "The help document " + help + " could not be opened: no program of this computer took it.");
    EXPECT_EQ(msgs.shown[0].icon, kelpo::MsgIcon::Error);
    msgs.clear();
    QTemporaryDir tools;
    const QString opener = tools.path() + QStringLiteral("/xdg-open");
    {
        QFile f(opener);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        // The script exists and may be executed, but its interpreter does not exist. The system
        // then fails the start with "No such file or directory", which the box has to pass on
        // together with the opener's path.
        f.write("#!/nonexistent/interpreter\n");
        f.close();
        f.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    }
    const QByteArray oldPath = qgetenv("PATH");
    // PATH holds nothing but the folder with this script, so an opener installed on the machine
    // cannot be found instead.
    qputenv("PATH", tools.path().toUtf8());
    // An empty handler switches to the program's own way of opening documents, and the call
    // returns the fixture's handler. Handler and PATH are put back before the assertions, so a
    // failed assertion cannot leave them changed.
    const kelpo::OpenDocumentHandler ours = kelpo::setOpenDocumentHandler({});
    w->Hilfe1->trigger();
    kelpo::setOpenDocumentHandler(ours);
    qputenv("PATH", oldPath);
    ASSERT_EQ(msgs.shown.size(), 1);
    EXPECT_EQ(msgs.shown[0].text, "The help document " + help +
                                      " could not be opened: the program that opens documents, " + opener +
                                      ", could not be started (No such file or directory).");
    msgs.clear();

    w->Version->trigger();
    EXPECT_TRUE(w->P_version->isVisible());
    w->SBB_1->click();
    EXPECT_FALSE(w->P_version->isVisible());

    w->mbeenden->trigger();
    EXPECT_FALSE(w->isVisible());
    EXPECT_FALSE(NDM->connected());
}

// ---------------------------------------------------------------------------
// Launcher
// ---------------------------------------------------------------------------

class Launcher : public StartWindow {
protected:
    void SetUp() override
    {
        StartWindow::SetUp();
        log = home.path() + QStringLiteral("/calls.log");
        // The client script loops as long as this file exists, for at most 400 pauses of 0.05 s,
        // about 20 s, so it ends even if a test fails before it removes the file. Without the file
        // the script ends at once, which is the case in most tests.
        hold = home.path() + QStringLiteral("/client.hold");
        // The scripts inherit this variable and use it to look into the test process's folder
        // under /proc. They count its open handles of the database file: 0 means that the
        // connection was closed before the program started.
        qputenv("KELPO_TEST_PID", QByteArray::number(qint64(::getpid())));
        // Each stand-in records its name, its arguments, its working folder and
        // how many handles of the database file this test process holds.
        const QString record = QStringLiteral(
            "{ printf '%s' \"$(basename \"$0\")\"; for a in \"$@\"; do printf '[%s]' \"$a\"; done; "
            "printf ' cwd=%s fdb=%s\\n' \"$(pwd)\" \"$(ls -l /proc/$KELPO_TEST_PID/fd 2>/dev/null | grep -c 'kelpo.fdb')\"; "
            "} >> '%1'\n").arg(log);
        // Kept so that a test can put the recording script back after a holder has overwritten it.
        recordScript = record;
        for (const QString& name : {kelpo::ProgramFiles::kExchange, kelpo::ProgramFiles::kExport, kelpo::ProgramFiles::kProto})
            writeScript(home.path(), name, record);
        // The client works until the test removes its hold file.
        writeScript(home.path(), kelpo::ProgramFiles::kClient,
                    record + QStringLiteral("n=0; while [ -e '%1' ] && [ $n -lt 400 ]; do sleep 0.05; n=$((n+1)); done")
                                 .arg(hold));
        // Plain widgets are enough here, since the tests check only whether the launcher makes
        // them visible.
        Session->entryWindow = &entry;
        Session->timelineWindow = &timeline;
    }

    void TearDown() override
    {
        // The files go first, because the scripts run for as long as they exist. Then each process
        // gets up to 3 s to end, and only after that does the base class take down what they were
        // started from.
        QFile::remove(hold);
        for (auto& h : holders) {
            QFile::remove(h.second);
            h.first->waitForFinished(3000);
        }
        holders.clear();
        StartWindow::TearDown();
    }

    // Overwrites a script of the same name, so tests use it to swap what a program does. The file
    // has to be executable for its owner, since the launcher takes a file without that right for
    // no program.
    static void writeScript(const QString& folder, const QString& name, const QString& body)
    {
        QFile f(folder + QLatin1Char('/') + name);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(("#!/bin/sh\n" + body + "\n").toUtf8());
        f.close();
        f.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    }

    // A program of that name that runs until the test ends: a copy of this
    // program folder, or (`otherFolder`) one of another installation.
    QString recordScript;   // the stand-ins' body

    // Starts a script that loops until its hold file is removed, and returns once isProgramRunning
    // sees it, so a press right after it meets a running program. The hold file is made before the
    // start; otherwise the script would end at its first check. The connection is closed
    // afterwards, so a test that needs it open calls NDM->connect() again.
    void runHolder(const QString& name, bool otherFolder = false)
    {
        const QString h = holderDir.path() + QLatin1Char('/') + name + QStringLiteral(".hold");
        QFile(h).open(QIODevice::WriteOnly);
        const QString folder = otherFolder ? holderDir.path() : home.path();
        const QString file = folder + QLatin1Char('/') + name;
        // In the program folder the holder takes the stand-in's place: a
        // press while it runs starts nothing.
        writeScript(folder, name, QStringLiteral("while [ -e '%1' ]; do sleep 0.05; done").arg(h));
        // Started without the database open: a child would inherit the
        // engine's handle of the file and keep it locked after a hand-over.
        NDM->disconnect();
        auto p = std::make_unique<QProcess>();
        p->start(file, {});
        ASSERT_TRUE(p->waitForStarted());
        ASSERT_TRUE(waitUntil([&] { return kelpo::isProgramRunning(name, folder); }));
        holders.emplace_back(std::move(p), h);
    }

    // Removes the message of the login, so that a test counts only the messages of its own
    // presses. The login has closed the connection, which is therefore closed when this returns.
    TF_Startseite* loggedIn(int item = Miller, const QString& password = kPassword)
    {
        TF_Startseite* w = show();
        login(item, password);
        msgs.clear();
        return w;
    }

    // One line per started program, in the order of the starts; an empty list as long as no script
    // has written.
    QStringList calls() const
    {
        return readFile(log).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    }

    // The recorded call of a program that does not make us wait; it has ended
    // when this returns, so that the next step does not see it running.
    QString awaitCall(const QString& name, int count = 1)
    {
        // The count goes over the calls of all programs and not over those of this name, so a test
        // passes the running total: 1 for its first start, 2 for the second, whichever programs
        // they were. On a timeout the result is an empty string, which the caller's comparison
        // then reports too.
        const bool seen = waitUntil([&] { return calls().size() >= count; });
        EXPECT_TRUE(seen) << "no call of " << name.toStdString();
        EXPECT_TRUE(waitUntil([&] { return !kelpo::isProgramRunning(name, home.path()); }));
        return seen ? calls().last() : QString();
    }

    // The scripts print their folder with pwd, which can give the path with its links resolved, so
    // the expected text takes the canonical path.
    QString cwd() const { return QStringLiteral(" cwd=") + QDir(home.path()).canonicalPath(); }

    QString log, hold;
    QTemporaryDir holderDir;
    // Each process together with the file whose removal ends it.
    std::vector<std::pair<std::unique_ptr<QProcess>, QString>> holders;
    QWidget entry, timeline;
};

TEST_F(Launcher, EachItemStartsItsProgramWithItsArgumentsAfterClosingTheConnection)
{
    TF_Startseite* w = loggedIn();
    struct Case {
        const char* what;
        std::function<void()> press;
        QString call;
    };
    // In the log each argument stands in brackets of its own, so "[1][2053][1]" is three
    // arguments. An argument split or joined on the way would change the brackets.
    const Case cases[] = {
        {"Data Exchange", [&] { w->SPB_Data->click(); }, QStringLiteral("Kelpo_Exchange[1][2053][1]")},
        {"Export", [&] { w->SB_Export->click(); }, QStringLiteral("Kelpo_Export[1][Miller]")},
        {"Protocol", [&] { w->SPB_Protokoll->click(); }, QStringLiteral("Kelpo_Proto[1][Miller][xx][Open]")},
        {"Data Update", [&] { w->SB_DataUpdate->click(); }, QStringLiteral("Kelpo_Client[1][Stammdatei]")},
        {"Transfer to Server", [&] { w->SB_Transfer->click(); }, QStringLiteral("Kelpo_Client[1][Transfer]")},
        {"User Update", [&] { w->UserUpdate1->trigger(); }, QStringLiteral("Kelpo_Client[1][User]")},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // As after opening the timeline: the connection is open before the press.
        NDM->connect();
        c.press();
        // Takes the program's name from the expected text, up to its first bracket, and raises the
        // total because the log is never emptied between the cases.
        const QString call = awaitCall(c.call.section(QLatin1Char('['), 0, 0), ++n);
        EXPECT_EQ(call, c.call + cwd() + QStringLiteral(" fdb=0")) << "started while holding the database";
        // The connection open before is back once the program has ended.
        EXPECT_TRUE(NDM->connected());
        EXPECT_TRUE(w->P_Buttons->isEnabled());
        EXPECT_FALSE(w->L_Datatransfer->isVisible());
    }

    // The version check keeps the connection open.
    NDM->connect();
    w->CheckUpdate1->trigger();
    const QString call = awaitCall(kelpo::ProgramFiles::kClient, ++n);
    EXPECT_TRUE(call.startsWith(QStringLiteral("Kelpo_Client[1][Version][2.3]") + cwd() + QStringLiteral(" fdb=")));
    // Here the count must not be 0: the script sees the database file still open in the test
    // process, unlike in the cases above.
    EXPECT_NE(call.section(QStringLiteral("fdb="), 1).toInt(), 0);
    EXPECT_TRUE(NDM->connected());
    EXPECT_TRUE(msgs.shown.isEmpty()) << shownTexts().join(" | ").toStdString();
}

TEST_F(Launcher, LoginNameTravelsAsOneArgumentAndExchangeGetsTheCurrentUserId)
{
    TF_Startseite* w = loggedIn(OBrien, QStringLiteral("export-pw"));
    w->SB_Export->click();
    // The name holds an apostrophe, a space and double quotes. It arrives within one pair of
    // brackets, so it was passed on as an argument and not through a command line that would have
    // to be split again.
    EXPECT_EQ(awaitCall(kelpo::ProgramFiles::kExport), QStringLiteral("Kelpo_Export[1][O'Brien \"Bo\"]") + cwd() +
                                                     QStringLiteral(" fdb=0"));

    // Opening a series makes its creator the current user id.
    session.userid = 4711;
    w->SPB_DataClick();
    // Cuts the line at its first space, so the working folder and the handle count are left out of
    // the comparison.
    EXPECT_EQ(awaitCall(kelpo::ProgramFiles::kExchange, 2).section(QLatin1Char(' '), 0, 0),
              QStringLiteral("Kelpo_Exchange[1][4711][1]"));
}

// The system's own programs attach to the database themselves: they get the
// administrator password (the viewer, the browser and R do not).
TEST_F(Launcher, TheOutsideProgramsGetTheAdministratorPassword)
{
    TF_Startseite* w = loggedIn();
    // This script notes the variable it finds in its environment in place of its arguments.
    const QString record = QStringLiteral("echo \"$(basename \"$0\") secret=$KELPO_ADMIN_PASSWORD\" >> '%1'").arg(log);
    writeScript(home.path(), kelpo::ProgramFiles::kExchange, record);
    writeScript(home.path(), kelpo::ProgramFiles::kClient, record);
    const QByteArray old = qgetenv("KELPO_ADMIN_PASSWORD");
    qputenv("KELPO_ADMIN_PASSWORD", "s3cret-probe");
    w->SPB_Data->click();
    const QString exchange = awaitCall(kelpo::ProgramFiles::kExchange);
    w->SB_Transfer->click();
    const QString client = awaitCall(kelpo::ProgramFiles::kClient, 2);
    qputenv("KELPO_ADMIN_PASSWORD", old);
    // qgetenv returns a null array for a variable that was not set, and qputenv would leave it set
    // but empty. A program started later could take that for an empty password, so the variable is
    // removed instead.
    if (old.isNull())
        qunsetenv("KELPO_ADMIN_PASSWORD");
    EXPECT_EQ(exchange, QStringLiteral("Kelpo_Exchange secret=s3cret-probe"));
    EXPECT_EQ(client, QStringLiteral("Kelpo_Client secret=s3cret-probe"));
}

TEST_F(Launcher, ARunningProgramIsNotStartedTwice)
{
    TF_Startseite* w = loggedIn();
    struct Case {
        QString program;
        std::function<void()> press;
        QString caption;
    };
    // Kelpo_Exchange counts per session and database (see below).
    const Case cases[] = {
        {kelpo::ProgramFiles::kExport, [&] { w->SB_Export->click(); }, QStringLiteral("Kelpo-Export")},
        {kelpo::ProgramFiles::kProto, [&] { w->SPB_Protokoll->click(); }, QStringLiteral("Kelpo-Protocol")},
    };
    const QString folder = QDir::toNativeSeparators(home.path());
    int started = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.program.toStdString());
        // A program of that name from another installation is none of ours.
        msgs.clear();
        // The copy has the same name but runs from another folder, so the press must start our own
        // program as usual.
        runHolder(c.program, true);
        NDM->connect();
        c.press();
        EXPECT_TRUE(msgs.shown.isEmpty()) << msgs.lastText().toStdString();
        EXPECT_TRUE(awaitCall(c.program, ++started).startsWith(c.program));

        // Now the copy runs from the program folder itself. The press must end in a message that
        // names the folder, and must not touch the connection, which is opened before it to make
        // that visible.
        runHolder(c.program);
        NDM->connect();
        c.press();
        ASSERT_EQ(msgs.shown.size(), 1);
        EXPECT_EQ(msgs.shown[0].text,
                  c.caption + QStringLiteral(" - application is already running\r(program folder %1)").arg(folder));
        EXPECT_EQ(msgs.shown[0].icon, kelpo::MsgIcon::Information);
        EXPECT_TRUE(NDM->connected()) << "a refusal leaves the connection";
    }
    // An unwanted start would write its line a moment after the press, so the test gives it 300 ms
    // before it counts. Two starts are expected in all, one for each program from the first half
    // of its round.
    QTest::qWait(300);
    EXPECT_EQ(calls().size(), started) << calls().join(" | ").toStdString();
}

// Kelpo_Exchange runs once per user session and main database: a copy that
// another session of the same account runs (its own runtime folder and
// display) from these very program files keeps nothing from starting here; a
// copy of this session from another program folder is refused by its folder.
TEST_F(Launcher, KelpoExchangeRunsOncePerSessionAndItsRefusalNamesTheFolderOfTheCopyThatRuns)
{
    TF_Startseite* w = loggedIn();
    const QString database = NDM->IBDb1.params().database;
    QTemporaryDir runtimeA, runtimeB, folderA;
    const QStringList vars{QStringLiteral("XDG_RUNTIME_DIR"), QStringLiteral("DISPLAY"),
                           QStringLiteral("XDG_SESSION_ID"), QStringLiteral("WAYLAND_DISPLAY")};
    // The test's own session comes back however the test ends.
    struct Restore {
        QStringList vars;
        QHash<QString, QByteArray> saved;
        ~Restore()
        {
            // A variable that was not set before comes back as null and is removed, not set to an
            // empty text.
            for (const QString& v : vars) {
                if (saved.value(v).isNull())
                    qunsetenv(v.toLatin1().constData());
                else
                    qputenv(v.toLatin1().constData(), saved.value(v));
            }
        }
    } restore{vars, {}};
    for (const QString& v : vars)
        restore.saved.insert(v, qgetenv(v.toLatin1().constData()));
    // Puts this process into a user session by changing the variables that tell sessions apart,
    // and returns the lock file that Kelpo_Exchange would use there for this database. The two
    // results must differ; if they were the same, the copy of session A would block session B.
    auto enter = [&](const QString& runtime, const char* display, const char* session) {
        qputenv("XDG_RUNTIME_DIR", runtime.toUtf8());
        qputenv("DISPLAY", display);
        qputenv("XDG_SESSION_ID", session);
        qunsetenv("WAYLAND_DISPLAY");
        return kelpo::SingleInstance::lockPath(kelpo::exchangeInstanceName(database));
    };
    const QString lockA = enter(runtimeA.path(), ":71", "71");
    const QString lockB = enter(runtimeB.path(), ":72", "72");
    ASSERT_FALSE(lockA.isEmpty());
    ASSERT_NE(lockA, lockB);
    // A copy of Kelpo_Exchange that holds a session's name, as the program does.
    auto holdAs = [&](const QString& lock, const QString& folder) {
        // The script takes the lock with flock, writes its program folder into the lock file and
        // holds the lock until its hold file goes. That folder is what the refusal shows. The
        // number in the file name keeps several holders apart.
        const QString h = holderDir.path() + QStringLiteral("/exchange%1.hold").arg(holders.size());
        QFile(h).open(QIODevice::WriteOnly);
        writeScript(folder, kelpo::ProgramFiles::kExchange,
                    QStringLiteral("exec flock -x '%1' sh -c \"printf %s '%2' > '%1'; while [ -e '%3' ]; do sleep 0.05; "
                                   "done\"")
                        .arg(lock, folder, h));
        NDM->disconnect();
        auto p = std::make_unique<QProcess>();
        p->start(folder + QLatin1Char('/') + kelpo::ProgramFiles::kExchange, {});
        ASSERT_TRUE(p->waitForStarted());
        // The check gets only the name and not the folder of the lock, so the session whose lock
        // is taken must have been entered before.
        ASSERT_TRUE(waitUntil([&] { return kelpo::SingleInstance::heldBy(QFileInfo(lock).completeBaseName()); }));
        holders.emplace_back(std::move(p), h);
        NDM->connect();
    };

    // Session A runs it from this program folder; session B starts its own.
    enter(runtimeA.path(), ":71", "71");
    holdAs(lockA, home.path());
    // Session A's copy goes on undisturbed: its script replaced itself with flock by exec, so no
    // shell reads this file any more. The press in session B then finds a program that records its
    // call.
    writeScript(home.path(), kelpo::ProgramFiles::kExchange, recordScript);
    enter(runtimeB.path(), ":72", "72");
    msgs.clear();
    w->SPB_Data->click();
    EXPECT_TRUE(msgs.shown.isEmpty()) << msgs.lastText().toStdString();
    EXPECT_TRUE(awaitCall(kelpo::ProgramFiles::kExchange).startsWith(kelpo::ProgramFiles::kExchange));

    // In session B a copy from another program folder runs: refused by that folder.
    holdAs(lockB, folderA.path());
    msgs.clear();
    w->SPB_Data->click();
    ASSERT_EQ(msgs.shown.size(), 1);
    EXPECT_EQ(msgs.shown[0].text, QStringLiteral("Kelpo-Exchange - application is already running\r(program folder %1)")
                                      .arg(folderA.path()));
    QTest::qWait(300);
    // One call in all: the press that session A's copy did not hinder. The refused press has added
    // none.
    EXPECT_EQ(calls().size(), 1) << calls().join(" | ").toStdString();
}

TEST_F(Launcher, NothingStartsWhileTheClientRuns)
{
    TF_Startseite* w = loggedIn();
    // The running client blocks the three items without a message, unlike an item whose own
    // program is running. Nothing is started, and the connection, opened again after the holder's
    // start, stays as it was.
    runHolder(kelpo::ProgramFiles::kClient);
    NDM->connect();
    w->SPB_Data->click();
    w->SB_Export->click();
    w->SPB_Protokoll->click();
    QTest::qWait(300);
    EXPECT_TRUE(calls().isEmpty()) << calls().join(" | ").toStdString();
    EXPECT_TRUE(msgs.shown.isEmpty()) << msgs.lastText().toStdString();
    EXPECT_TRUE(NDM->connected());
}

TEST_F(Launcher, MeasurementAndTimelineOpenTheConnectionAndShowTheirWindows)
{
    TF_Startseite* w = loggedIn();
    runHolder(kelpo::ProgramFiles::kProto);
    w->SB_Input->click();
    ASSERT_EQ(msgs.shown.size(), 1);
    EXPECT_EQ(msgs.shown[0].text, QStringLiteral("Please close the Kelpo-Protocol!"));
    EXPECT_EQ(msgs.shown[0].icon, kelpo::MsgIcon::Information);
    // The refusal comes before the database is opened: after the login the connection was closed,
    // and it still is.
    EXPECT_FALSE(NDM->connected());
    EXPECT_FALSE(entry.isVisible());

    // Removing the file ends the program, and the wait makes sure that it is gone before the
    // second press.
    QFile::remove(holders.back().second);
    ASSERT_TRUE(waitUntil([&] { return !kelpo::isProgramRunning(kelpo::ProgramFiles::kProto, home.path()); }));
    w->SB_Input->click();
    EXPECT_TRUE(NDM->connected());
    EXPECT_TRUE(entry.isVisible());

    NDM->disconnect();
    w->SB_Timeline->click();
    EXPECT_TRUE(NDM->connected());
    EXPECT_TRUE(timeline.isVisible());
    // Still the one message from the refusal: neither of the two openings has added another.
    EXPECT_EQ(msgs.shown.size(), 1);
}

TEST_F(Launcher, WaitForTheClientKeepsTheWindowAliveAndDoesNotSpin)
{
    TF_Startseite* w = loggedIn();
    // Made before the press, so the client keeps running until the timer below removes the file.
    QFile(hold).open(QIODevice::WriteOnly);
    bool probed = false;
    // The click returns only when the client has ended, so the checks on the waiting window have
    // to run from a timer inside it. That the timer fires at all shows that the event loop runs.
    // It also removes the hold file at its end; without that the click would last until the script
    // gives up by itself.
    QTimer::singleShot(1000, w, [&] {
        probed = true;
        EXPECT_TRUE(w->waitingForClient());
        EXPECT_FALSE(w->P_Buttons->isEnabled());
        EXPECT_FALSE(w->SB_DataUpdate->isEnabled());
        EXPECT_TRUE(w->L_Datatransfer->isVisible());
        EXPECT_TRUE(w->P_version->isVisible());
        EXPECT_FALSE(NDM->connected()) << "connected while the client works on the database";
        // Closing now must not pull the window away under the wait.
        w->close();
        EXPECT_TRUE(w->isVisible());
        QFile::remove(hold);
    });
    rusage before{}, after{};
    ::getrusage(RUSAGE_SELF, &before);
    QElapsedTimer wall;
    wall.start();
    w->SB_DataUpdate->click();
    const double wallMs = double(wall.elapsed());
    ::getrusage(RUSAGE_SELF, &after);
    // Adds user and system time in milliseconds: 1 s and 500000 µs give 1500 ms. RUSAGE_SELF
    // leaves out child processes, so the client's own loop does not count.
    auto ms = [](const rusage& r) {
        return (r.ru_utime.tv_sec + r.ru_stime.tv_sec) * 1000.0 + (r.ru_utime.tv_usec + r.ru_stime.tv_usec) / 1000.0;
    };
    ASSERT_TRUE(probed);
    // The file goes only when the timer fires after 1000 ms, so a shorter time would mean that the
    // click did not wait for the client.
    EXPECT_GE(wallMs, 1000.0);
    // A wait that checks without pausing keeps a processor busy all along.
    EXPECT_LT(ms(after) - ms(before), wallMs * 0.5);

    EXPECT_FALSE(w->waitingForClient());
    EXPECT_FALSE(w->L_Datatransfer->isVisible());
    EXPECT_TRUE(w->SB_DataUpdate->isEnabled());
    // The close asked for during the wait follows once the wait has ended.
    EXPECT_FALSE(w->isVisible());
    EXPECT_FALSE(NDM->connected());
}

TEST_F(Launcher, UserUpdateRefillsTheStartPage)
{
    TF_Startseite* w = loggedIn();
    // The client's user update adds a user; the refill lists it.
    kelpo::KelpoAdmin::addUser(db.path(), 1, QStringLiteral("Newcomer"), QStringLiteral("pw"), {});
    // The hold file does not exist, so the client ends at once. The trigger returns only after the
    // wait and the refill, so the checks follow directly. The box then has the three demo users
    // and the new one.
    w->UserUpdate1->trigger();
    EXPECT_TRUE(NDM->connected());
    EXPECT_EQ(w->MessinrCB->count(), 4);
    EXPECT_TRUE(w->P_version->isVisible()) << "the version panel stays with the refreshed dates";
    EXPECT_TRUE(w->UserUpdate1->isEnabled());
    EXPECT_TRUE(msgs.shown.isEmpty());
}

// The outside programs are no part of this system: an item whose program is
// not in the program folder (or is no program file) says which program and
// where it was looked for, and does nothing else.
TEST_F(Launcher, AnItemWhoseProgramIsNotThereSaysWhichAndWhere)
{
    TF_Startseite* w = loggedIn();
    struct Case {
        const char* what;
        QString program;
        std::function<void()> press;
    };
    const Case cases[] = {
        {"Protocol", kelpo::ProgramFiles::kProto, [&] { w->SPB_Protokoll->click(); }},
        {"Export", kelpo::ProgramFiles::kExport, [&] { w->SB_Export->click(); }},
        {"Data Exchange", kelpo::ProgramFiles::kExchange, [&] { w->SPB_Data->click(); }},
        {"Transfer to Server", kelpo::ProgramFiles::kClient, [&] { w->SB_Transfer->click(); }},
        {"Data Update", kelpo::ProgramFiles::kClient, [&] { w->SB_DataUpdate->click(); }},
        {"User Update", kelpo::ProgramFiles::kClient, [&] { w->UserUpdate1->trigger(); }},
        {"Check Update", kelpo::ProgramFiles::kClient, [&] { w->CheckUpdate1->trigger(); }},
    };
    // The first round has no file at all, the second a file its owner may read and write but not
    // execute. Both must give the same kind of message. The old file is removed first, since SetUp
    // has put a script that can run in its place.
    for (const bool present : {false, true}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.what) + (present ? ", a file that is no program" : ", no file"));
            const QString path = home.path() + QLatin1Char('/') + c.program;
            QFile::remove(path);
            if (present) {
                QFile f(path);
                ASSERT_TRUE(f.open(QIODevice::WriteOnly));
                f.write("#!/bin/sh\n");
                f.close();
                f.setPermissions(QFile::ReadOwner | QFile::WriteOwner);
            }
            NDM->connect();
            msgs.clear();
            c.press();
            ASSERT_EQ(msgs.shown.size(), 1);
            const QString text = msgs.shown[0].text;
            EXPECT_EQ(msgs.shown[0].icon, kelpo::MsgIcon::Warning);
            EXPECT_TRUE(text.startsWith(QStringLiteral("The program %1 ").arg(c.program))) << text.toStdString();
            EXPECT_TRUE(text.contains(path)) << text.toStdString();
            // Kelpo_Exchange comes with this system; the others do not.
            const bool ours = c.program == kelpo::ProgramFiles::kExchange;
            EXPECT_EQ(text.contains(QStringLiteral("not part of this system")), !ours) << text.toStdString();
            EXPECT_EQ(text.contains(QStringLiteral("is a program of this system")), ours) << text.toStdString();
            // Nothing was started, so the connection must not have been given up for it, and the
            // window must not be left in its waiting state.
            EXPECT_TRUE(NDM->connected()) << "the connection stays";
            EXPECT_FALSE(w->P_version->isVisible());
            EXPECT_TRUE(w->P_Buttons->isEnabled());
        }
    }
    EXPECT_TRUE(calls().isEmpty()) << calls().join(" | ").toStdString();
}

// An installation whose program folder (KELPO_HOME) is another folder than
// Pkelpo's own: the system's Kelpo_Exchange is started from beside Pkelpo.
TEST_F(Launcher, DataExchangeIsFoundBesideTheRunningProgram)
{
    TF_Startseite* w = loggedIn();
    QFile::remove(home.path() + QLatin1Char('/') + kelpo::ProgramFiles::kExchange);
    QTemporaryDir installed;
    // This script records its full path and not just its name, so the log shows from which folder
    // it was started.
    writeScript(installed.path(), kelpo::ProgramFiles::kExchange,
                QStringLiteral("{ printf '%s' \"$0\"; for a in \"$@\"; do printf '[%s]' \"$a\"; done; "
                               "printf ' cwd=%s\\n' \"$(pwd)\"; } >> '%1'").arg(log));
    w->programsBeside = installed.path();
    NDM->connect();
    w->SPB_Data->click();
    EXPECT_TRUE(msgs.shown.isEmpty()) << shownTexts().join(" | ").toStdString();
    ASSERT_TRUE(waitUntil([&] { return calls().size() == 1; }));
    // The program comes from the other folder, but its working folder is still the program folder,
    // where it finds the installation's files.
    EXPECT_EQ(calls().last(), installed.path() + QStringLiteral("/Kelpo_Exchange[1][2053][1]") + cwd());
    // awaitCall looks for the program in the home folder, so the wait for its end is written out
    // here with the folder it runs from.
    EXPECT_TRUE(waitUntil([&] { return !kelpo::isProgramRunning(kelpo::ProgramFiles::kExchange, installed.path()); }));
    EXPECT_TRUE(NDM->connected()) << "the connection is back after the exchange";
}

// A viewer started while the database is open holds none of its handles:
// Data Exchange gets the database (the engine's lock of the file) while the
// viewer still runs.
TEST_F(Launcher, DataExchangeGetsTheDatabaseWhileAStartedViewerRuns)
{
    TF_Startseite* w = show();
    ASSERT_TRUE(NDM->connected());
    QTemporaryDir tools;
    const QString viewerHold = tools.path() + QStringLiteral("/viewer.hold");
    const QString viewerPid = tools.path() + QStringLiteral("/viewer.pid");
    // The viewer writes its process id and then loops as long as this file exists, so it is still
    // running when the exchange starts.
    QFile(viewerHold).open(QIODevice::WriteOnly);
    writeScript(tools.path(), QStringLiteral("xdg-open"),
                QStringLiteral("echo $$ > '%1'; while [ -e '%2' ]; do sleep 0.05; done").arg(viewerPid, viewerHold));
    const QByteArray oldPath = qgetenv("PATH");
    // The folder is put in front of PATH and does not replace it, because the script needs sleep
    // from the system. PATH is put back before the assertion below, so a failure does not leave it
    // changed.
    qputenv("PATH", tools.path().toUtf8() + ':' + oldPath);
    kelpo::setOpenDocumentHandler({});
    QDir().mkpath(home.path() + QStringLiteral("/Help"));
    QFile(home.path() + QStringLiteral("/Help/Kelpo_Help.pdf")).open(QIODevice::WriteOnly);
    w->Hilfe1->trigger();
    const bool viewerRuns = waitUntil([&] { return QFileInfo(viewerPid).size() > 0; });
    qputenv("PATH", oldPath);
    ASSERT_TRUE(viewerRuns);

    // The login comes after the viewer's start, because it closes the connection, and the viewer
    // has to be started while the database is open for an inherited handle to show.
    login(Miller, kPassword);
    // The exchange program takes the engine's lock of the database file.
    writeScript(home.path(), kelpo::ProgramFiles::kExchange,
                QStringLiteral("if flock -n '%1' true; then echo free; else echo locked; fi >> '%2'")
                    .arg(db.path(), log));
    NDM->connect();
    w->SPB_Data->click();
    // flock -n does not wait: it fails at once if another process holds the lock, and the script
    // then writes "locked". A viewer that had inherited the handle would keep the lock although
    // the window has closed its connection.
    EXPECT_EQ(awaitCall(kelpo::ProgramFiles::kExchange), QStringLiteral("free"));
    EXPECT_TRUE(QFile::exists(QStringLiteral("/proc/") + readFile(viewerPid).trimmed())) << "the viewer still runs";
    QFile::remove(viewerHold);
}

// A user who may transfer but not update: the transfer must not open the
// update items.
class LauncherTransferOnly : public Launcher {
protected:
    // Keeps the usual users and gives Norole one role with Data Transfer as its only application.
    // The other user of that test class with few rights, O'Brien, cannot press Transfer at all.
    void addDemoUsers() override
    {
        StartWindow::addDemoUsers();
        testsupport::connectNdm(db.path());
        exec(QStringLiteral("INSERT INTO ROLES (ROLENAME, APPLICATIONNAME) VALUES ('Courier', 'Data Transfer')"));
        exec(QStringLiteral("INSERT INTO USERSINROLES (USERNAME, ROLENAME) VALUES ('Norole', 'Courier')"));
        NDM->disconnect();
    }
};

TEST_F(LauncherTransferOnly, TransferKeepsTheUpdateItemsClosed)
{
    TF_Startseite* w = loggedIn(Norole, QStringLiteral("nopw"));
    ASSERT_TRUE(w->SB_Transfer->isEnabled());
    EXPECT_FALSE(w->UserUpdate1->isEnabled());
    NDM->connect();
    w->SB_Transfer->click();
    EXPECT_EQ(awaitCall(kelpo::ProgramFiles::kClient).section(QLatin1Char(' '), 0, 0),
              QStringLiteral("Kelpo_Client[1][Transfer]"));
    // The end of the wait enables the window's buttons again. The update items must come back as
    // the user's roles allow, and not simply as enabled.
    EXPECT_FALSE(w->UserUpdate1->isEnabled());
    EXPECT_FALSE(w->CheckUpdate1->isEnabled());
    EXPECT_TRUE(NDM->connected()) << "the connection is back after a transfer";
}

TEST_F(StartWindow, ScreenshotsBeforeAndAfterLogin)
{
    TF_Startseite* w = show();
    // Waits 50 ms for pending painting and then grabs the window itself, not the screen, so it
    // works without a real display as well.
    auto save = [&](const char* name) {
        QTest::qWait(50);
        const QImage img = w->grab().toImage();
        EXPECT_TRUE(testsupport::hasContent(img));
        EXPECT_TRUE(testsupport::keepPicture(img, QLatin1String(name)));
    };
    // Before: the login asks for user and password. After: the login is
    // gone and the user's one program (export) can be started.
    w->MessinrCB->setCurrentIndex(Miller);
    EXPECT_TRUE(w->P_Login->isVisible());
    EXPECT_FALSE(w->P_Buttons->isVisible());
    save("start_window_before_login.png");
    login(OBrien, QStringLiteral("export-pw"));
    EXPECT_FALSE(w->P_Login->isVisible()) << msgs.lastText().toStdString();
    EXPECT_TRUE(w->P_Buttons->isVisible());
    EXPECT_TRUE(w->SB_Export->isEnabled());
    EXPECT_FALSE(w->SB_Input->isEnabled());
    save("start_window_after_login.png");
}

// On a 1280 x 720 screen the scaled window lies wholly on the screen, and
// its pictures fill the part left of the login. Run offscreen, the test runs
// itself once more on an Xvfb screen of that size and keeps a grab of it.
TEST_F(StartWindow, WholeWindowOnA1280x720Screen)
{
    const char* self = "StartWindow.WholeWindowOnA1280x720Screen";
    // The process started below runs on xcb, so it takes the second half of the test and does not
    // start itself again.
    if (QGuiApplication::platformName() != QLatin1String("xcb")) {
        if (QStandardPaths::findExecutable(QStringLiteral("xvfb-run")).isEmpty())
            GTEST_SKIP() << "no xvfb-run";
        QProcess p;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
        p.setProcessEnvironment(env);
        // The -a option lets xvfb-run choose a free display number, so test runs side by side do
        // not collide. The filter limits the second process to this one test.
        p.start(QStringLiteral("xvfb-run"),
                {QStringLiteral("-a"), QStringLiteral("-s"), QStringLiteral("-screen 0 1280x720x24"),
                 QCoreApplication::applicationFilePath(), QStringLiteral("--gtest_filter=") + QLatin1String(self)});
        ASSERT_TRUE(p.waitForFinished(180000));
        const QString out = QString::fromUtf8(p.readAllStandardOutput() + p.readAllStandardError());
        EXPECT_EQ(p.exitCode(), 0) << out.toStdString();
        // An exit code of 0 is not enough: a run in which the test was skipped or the filter
        // matched nothing gives it too. The text proves that one test ran and passed.
        EXPECT_TRUE(out.contains(QStringLiteral("[  PASSED  ] 1 test"))) << out.toStdString();
        return;
    }

    writeIni(QString());   // Scaled missing: scaled to the screen
    TF_Startseite* w = show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(w));
    QTest::qWait(300);
    QScreen* screen = w->screen();
    ASSERT_EQ(screen->geometry().size(), QSize(1280, 720));
    const QRect area = screen->availableGeometry();
    auto text = [](const QRect& r) {
        return QStringLiteral("%1,%2 %3x%4").arg(r.x()).arg(r.y()).arg(r.width()).arg(r.height()).toStdString();
    };
    // frameGeometry takes in the title bar and border that a window manager may add, so the whole
    // window has to fit and not only its contents.
    EXPECT_TRUE(area.contains(w->frameGeometry())) << text(w->frameGeometry());
    // Panel1 is checked in screen coordinates as well, since a child widget can reach beyond a
    // window that itself fits.
    const QRect bar(w->Panel1->mapToGlobal(QPoint(0, 0)), w->Panel1->size());
    EXPECT_TRUE(area.contains(bar)) << text(bar);

    const QImage shot = screen->grabWindow(0).toImage();
    ASSERT_FALSE(shot.isNull());
    const QString folder = qEnvironmentVariable("KELPO_TEST_ARTIFACTS");
    if (!folder.isEmpty()) {
        QDir().mkpath(folder);
        EXPECT_TRUE(shot.save(folder + QStringLiteral("/start_window_1280x720.png")));
    }
    // Left of the login panel is a picture, not an empty area.
    const QRect left(w->P_Start->mapToGlobal(QPoint(0, 0)), QSize(w->P_Login->x(), w->P_Login->height()));
    QSet<QRgb> colours;
    // Looks at every fourth pixel in both directions, one in sixteen, which is quick and still
    // enough. A plain area or a simple gradient gives few colours, while a picture gives far more
    // than 200.
    for (int y = left.top(); y < left.bottom(); y += 4)
        for (int x = left.left(); x < left.right(); x += 4)
            colours.insert(shot.pixel(x, y));
    EXPECT_GT(colours.size(), 200);
}

} // namespace
