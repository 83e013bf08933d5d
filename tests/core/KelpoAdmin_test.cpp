// The administration's input checks, and names unique without regard to case.
#include "core/DatabaseNumber.h"
#include "core/KelpoAdmin.h"
#include "core/UserData.h"

#include "platform/FbStatement.h"
#include "platform/Messenger.h"
#include "tests/support/TestDatabase.h"

#include <QSet>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <functional>

namespace {

using kelpo::KelpoAdmin;

// "" when accepted, else the message.
std::string refusal(const std::function<void()>& check)
{
    try {
        check();
    } catch (const std::runtime_error& e) {
        return e.what();
    }
    return {};
}

TEST(KelpoAdminChecks, NamesAndPasswordsAreRefusedNotCut)
{
    struct Case {
        QString text;
        const char* name;       // message for a user name, "" = accepted
        const char* password;   // message for a password, "" = accepted
    };
    const QString nonUtf8 = QString::fromUtf8("b\xff" "ob");
    const Case cases[] = {
        {QStringLiteral("Müller Ä"), "", ""},
        {QString(100, QChar(0x00E9)), "", ""},   // 100 characters, 200 bytes
        {QString(128, QChar(0x00E9)), "the user name is longer than 100 characters",
         "the password is longer than 255 bytes"},   // 256 bytes
        {QString(101, QLatin1Char('a')), "the user name is longer than 100 characters", ""},
        {QString(256, QLatin1Char('a')), "the user name is longer than 100 characters",
         "the password is longer than 255 bytes"},
        {QStringLiteral("a\nb"), "the user name holds a line break", "the password holds a line break"},
        {QStringLiteral("a\rb"), "the user name holds a line break", "the password holds a line break"},
        {QStringLiteral("a\u2028b"), "the user name holds a line break", "the password holds a line break"},
        {QStringLiteral("a\tb"), "the user name holds a control character (U+0009)",
         "the password holds a control character (U+0009)"},
        {QStringLiteral("a\u0085b"), "the user name holds a line break", "the password holds a line break"},
        {QStringLiteral("a\u009bb"), "the user name holds a control character (U+009B)",
         "the password holds a control character (U+009B)"},
        {nonUtf8, "the user name is not valid UTF-8", "the password is not valid UTF-8"},
        {QString(QChar(0xD800)), "the user name is not valid UTF-8", "the password is not valid UTF-8"},
        {QStringLiteral("  "), "the user name must not be empty", ""},
        {QString(), "the user name must not be empty", "the password must not be empty"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(refusal([&] { KelpoAdmin::validateUserName(c.text); }), c.name) << c.text.toStdString();
        EXPECT_EQ(refusal([&] { KelpoAdmin::validatePassword(c.text); }), c.password) << c.text.toStdString();
    }
    EXPECT_EQ(refusal([] { KelpoAdmin::decodeUtf8("p\xc3w", "the password"); }), "the password is not valid UTF-8");
    EXPECT_EQ(KelpoAdmin::decodeUtf8("p\xc3\xa4w", "the password"), QStringLiteral("päw"));
}

QStringList rowsOf(fb::Statement& st, const char* sql)
{
    st.setSql(QString::fromLatin1(sql));
    st.execute();
    QStringList rows;
    while (st.fetch())
        rows << st.text(0) + QLatin1Char(' ') + st.text(1);
    return rows;
}

// Roles are stored by user name, so a name (without regard to case) is one
// user in the whole database: a namesake in another institute is refused,
// naming the institute that holds it, and nothing of it is written.
TEST(KelpoAdminChecks, UserNamesAreUniqueInTheWholeDatabase)
{
    testsupport::TestDatabase db;
    KelpoAdmin::addInstitute(db.path(), 2, QStringLiteral("Other Institute"));
    KelpoAdmin::addUser(db.path(), 1, QStringLiteral("alice"), QStringLiteral("pw"), {QStringLiteral("Measuring")});
    struct Case {
        int institute;
        const char* name;
        std::string refusal;   // empty: accepted
    } const cases[] = {
        {2, "alice", "a user alice exists already in institute 1; a user name belongs to one user in the whole "
                     "database"},
        {1, "alice", "a user alice exists already in institute 1; a user name belongs to one user in the whole "
                     "database"},
        {1, "ALICE", "a user alice exists already in institute 1; user names must differ in more than blanks or case in the "
                     "whole database"},
        {2, "Alice", "a user alice exists already in institute 1; user names must differ in more than blanks or case in the "
                     "whole database"},
        {2, "bob", ""},
        {1, "BOB", "a user bob exists already in institute 2; user names must differ in more than blanks or case in the "
                   "whole database"},
        {1, "b\x01", "the user name holds a control character (U+0001)"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(refusal([&] { KelpoAdmin::addUser(db.path(), c.institute, QString::fromUtf8(c.name),
                                                     QStringLiteral("pw"), {QStringLiteral("Administrator")}); }),
                  c.refusal)
            << c.institute << " " << c.name;

    fb::Attachment att;
    att.attach({db.path(), QStringLiteral("KELPO_ADMIN"), QString(), QStringLiteral("UTF8"), 3});
    fb::Transaction tr(att);
    tr.start();
    fb::Statement st(tr);
    EXPECT_EQ(rowsOf(st, "SELECT UM_0702_INSTITUTEID, UM_0711_USERNAME FROM UM_0700_USERS "
                         "WHERE UPPER(UM_0711_USERNAME) IN ('ALICE', 'BOB') ORDER BY 1"),
              QStringList({"1 alice", "2 bob"}));
    EXPECT_EQ(rowsOf(st, "SELECT USERNAME, ROLENAME FROM USERSINROLES WHERE UPPER(USERNAME) = 'ALICE' ORDER BY 2"),
              QStringList({"alice Measuring"}))
        << "the refused namesakes gave the first user no role";

    // The key per institute holds also against writers that skip the check.
    st.setSql(QStringLiteral("INSERT INTO UM_0700_USERS (UM_0701_USERID, UM_0702_INSTITUTEID, UM_0711_USERNAME, "
                             "UM_0712_UPPERUSERNAME) VALUES (999, 1, 'Alice', 'ALICE')"));
    EXPECT_THROW(st.execute(), fb::Error);
    tr.rollback();

    // A database from before the rule may hold one name in two institutes: a
    // password reset names the namesake it means.
    att.executeImmediate(QStringLiteral("INSERT INTO UM_0700_USERS (UM_0701_USERID, UM_0702_INSTITUTEID, "
                                        "UM_0711_USERNAME, UM_0712_UPPERUSERNAME) VALUES (998, 2, 'alice', 'ALICE')"));
    att.disconnect();
    EXPECT_EQ(refusal([&] { KelpoAdmin::setPassword(db.path(), QStringLiteral("alice"), QStringLiteral("new")); }),
              "users named alice exist in the institutes 1, 2; name one with --institute");
    EXPECT_EQ(refusal([&] { KelpoAdmin::setPassword(db.path(), QStringLiteral("alice"), QStringLiteral("new"), 3); }),
              "no user alice in institute 3");
    EXPECT_EQ(refusal([&] { KelpoAdmin::setPassword(db.path(), QStringLiteral("alice"), QStringLiteral("new"), 2); }),
              "");
}

// " alice" beside "alice" would be a look-alike in the start window's list:
// a name is stored without the blanks around it, and names that differ only
// in blanks or case are one name, for add-user and set-password alike.
TEST(KelpoAdminChecks, NamesDifferingOnlyInBlanksOrCaseAreOneName)
{
    testsupport::TestDatabase db;
    KelpoAdmin::addUser(db.path(), 1, QStringLiteral("alice"), QStringLiteral("pw"), {});
    const std::string taken = "a user alice exists already in institute 1; a user name belongs to one user in the "
                              "whole database";
    const std::string lookAlike = "a user alice exists already in institute 1; user names must differ in more than "
                                  "blanks or case in the whole database";
    struct Case {
        QString name;
        std::string addUser;   // refusal, empty: accepted
    } const cases[] = {
        {QStringLiteral(" alice"), taken},
        {QStringLiteral("alice  "), taken},
        {QStringLiteral("ALICE "), lookAlike},
        {QStringLiteral("al ice"), lookAlike},
        {QChar(0x00A0) + QStringLiteral("Alice"), lookAlike},
        {QStringLiteral("  bob "), ""},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(refusal([&] { KelpoAdmin::addUser(db.path(), 1, c.name, QStringLiteral("pw"), {}); }), c.addUser)
            << c.name.toStdString();
        // set-password finds the stored user by the same rule.
        EXPECT_EQ(refusal([&] { KelpoAdmin::setPassword(db.path(), c.name, QStringLiteral("new")); }), "")
            << c.name.toStdString();
    }
    EXPECT_EQ(refusal([&] { KelpoAdmin::setPassword(db.path(), QStringLiteral("carol"), QStringLiteral("new")); }),
              "no user carol");

    fb::Attachment att;
    att.attach({db.path(), QStringLiteral("KELPO_ADMIN"), QString(), QStringLiteral("UTF8"), 3});
    {
        fb::Transaction tr(att);
        tr.start();
        fb::Statement st(tr);
        EXPECT_EQ(rowsOf(st, "SELECT '[' || UM_0711_USERNAME || ']', UM_0712_UPPERUSERNAME FROM UM_0700_USERS "
                             "WHERE UPPER(UM_0711_USERNAME) CONTAINING 'ALICE' OR UPPER(UM_0711_USERNAME) "
                             "CONTAINING 'BOB' ORDER BY UM_0701_USERID"),
                  QStringList({"[alice] ALICE", "[bob] BOB"}));
    }
    // A look-alike stored before the rule: a password reset picks neither.
    att.executeImmediate(QStringLiteral("INSERT INTO UM_0700_USERS (UM_0701_USERID, UM_0702_INSTITUTEID, "
                                        "UM_0711_USERNAME, UM_0712_UPPERUSERNAME) VALUES (998, 1, 'Bo b', 'BO B')"));
    att.disconnect();
    EXPECT_EQ(refusal([&] { KelpoAdmin::setPassword(db.path(), QStringLiteral("bob"), QStringLiteral("new")); }),
              "users named like bob exist in institute 1 (names differing only in blanks or case); rename all but "
              "one first");
}

// Roles are kept by user name and outlive a removed user: a user added
// again under that name (by the name rule) gets exactly the roles named,
// and role rows of a name that no user holds grant nothing.
TEST(KelpoAdminChecks, AddUserOverLeftoverRolesGivesExactlyTheRolesNamed)
{
    testsupport::TestDatabase db;
    KelpoAdmin::addUser(db.path(), 1, QStringLiteral("oldadmin"), QStringLiteral("pw"), {QStringLiteral("Administrator")});
    KelpoAdmin::addUser(db.path(), 1, QStringLiteral("keeper"), QStringLiteral("pw"), {QStringLiteral("Measuring")});
    {
        fb::Attachment att;
        att.attach({db.path(), QStringLiteral("KELPO_ADMIN"), QString(), QStringLiteral("UTF8"), 3});
        // The user goes (as the outside client removes one); rows of look-alike
        // names were left by older tools.
        att.executeImmediate(QStringLiteral("DELETE FROM UM_0700_USERS WHERE UM_0711_USERNAME = 'oldadmin'"));
        att.executeImmediate(QStringLiteral("INSERT INTO USERSINROLES (USERNAME, ROLENAME) VALUES ('Old Admin', 'Measuring')"));
        att.executeImmediate(QStringLiteral("INSERT INTO USERSINROLES (USERNAME, ROLENAME) VALUES ('ghost', 'Administrator')"));
    }
    {
        testsupport::connectNdm(db.path());
        kelpo::ScriptedMessenger msgs;
        EXPECT_TRUE(TUserData().getuserroles(QStringLiteral("oldadmin"))->mAPPLICATIONNAME.isEmpty());
        EXPECT_TRUE(TUserData().getuserroles(QStringLiteral("ghost"))->mAPPLICATIONNAME.isEmpty());
        EXPECT_EQ(TUserData().getuserroles(QStringLiteral("keeper"))->mAPPLICATIONNAME,
                  QStringList({"Measurement", "Protocol"}));
        testsupport::disconnectNdm();
    }

    KelpoAdmin::addUser(db.path(), 1, QStringLiteral("oldadmin"), QStringLiteral("pw"), {QStringLiteral("Export")});
    fb::Attachment att;
    att.attach({db.path(), QStringLiteral("KELPO_ADMIN"), QString(), QStringLiteral("UTF8"), 3});
    fb::Transaction tr(att);
    tr.start();
    fb::Statement st(tr);
    EXPECT_EQ(rowsOf(st, "SELECT USERNAME, ROLENAME FROM USERSINROLES ORDER BY USERNAME, ROLENAME"),
              QStringList({"ghost Administrator", "keeper Measuring", "oldadmin Export"}));
    tr.commit();
    testsupport::connectNdm(db.path());
    EXPECT_EQ(TUserData().getuserroles(QStringLiteral("oldadmin"))->mAPPLICATIONNAME, QStringList({"Data Export"}));
    testsupport::disconnectNdm();
}

// kelpo-admin on a database made when names were unique over the whole table.
TEST(KelpoAdminChecks, AddUserGivesAnEarlierDatabaseTheKeyPerInstitute)
{
    testsupport::TestDatabase db;
    KelpoAdmin::addInstitute(db.path(), 2, QStringLiteral("Other Institute"));
    {
        fb::Attachment att;
        att.attach({db.path(), QStringLiteral("KELPO_ADMIN"), QString(), QStringLiteral("UTF8"), 3});
        att.executeImmediate(QStringLiteral("DROP INDEX UX_UM_0700_INSTITUTE_UPPERNAME"));
        att.executeImmediate(QStringLiteral("CREATE UNIQUE INDEX UX_UM_0700_USERNAME ON UM_0700_USERS (UM_0711_USERNAME)"));
        att.executeImmediate(
            QStringLiteral("CREATE UNIQUE INDEX UX_UM_0700_UPPERUSERNAME ON UM_0700_USERS (UM_0712_UPPERUSERNAME)"));
    }
    KelpoAdmin::addUser(db.path(), 1, QStringLiteral("alice"), QStringLiteral("pw"), {});
    fb::Attachment att;
    att.attach({db.path(), QStringLiteral("KELPO_ADMIN"), QString(), QStringLiteral("UTF8"), 3});
    fb::Transaction tr(att);
    tr.start();
    fb::Statement st(tr);
    EXPECT_EQ(rowsOf(st, "SELECT TRIM(S.RDB$FIELD_NAME), 0 FROM RDB$INDEX_SEGMENTS S "
                         "JOIN RDB$INDICES I ON I.RDB$INDEX_NAME = S.RDB$INDEX_NAME "
                         "WHERE I.RDB$RELATION_NAME = 'UM_0700_USERS' AND I.RDB$UNIQUE_FLAG = 1 "
                         "AND I.RDB$INDEX_NAME NOT STARTING WITH 'PK_' ORDER BY S.RDB$FIELD_POSITION"),
              QStringList({"UM_0702_INSTITUTEID 0", "UM_0712_UPPERUSERNAME 0"}));
}

// The last two digits of a user id are the user's part of the measurement
// numbers the user makes. Each database of an institute hands out parts of
// its own (database 0: 01 to 09, database n: n0 to n9), so users added at
// databases 0 and 1 never make one series number; a database whose users
// hold all its parts, or whose range of ids ends, gets no further user;
// and a number whose parts a user of a named database holds from before
// the division is refused at its create. Stored ids stay as they are.
TEST(KelpoAdminChecks, DatabasesOfAnInstituteHandOutSeriesNumbersApart)
{
    // Users stored as an older add-user or the administrator left them.
    auto store = [](const testsupport::TestDatabase& db, const QList<int>& users) {
        fb::Attachment att;
        att.attach({db.path(), QStringLiteral("KELPO_ADMIN"), QString(), QStringLiteral("UTF8"), 3});
        for (int id : users)
            att.executeImmediate(QStringLiteral("INSERT INTO UM_0700_USERS (UM_0701_USERID, UM_0702_INSTITUTEID, "
                                                "UM_0711_USERNAME, UM_0712_UPPERUSERNAME) VALUES (%1, 7, 'u%1', "
                                                "'U%1')")
                                     .arg(id));
    };
    // Database `number` of institute 7.
    auto database = [&store](const testsupport::TestDatabase& db, int number, const QList<int>& storedUsers = {}) {
        KelpoAdmin::addInstitute(db.path(), 7, QStringLiteral("Labor Nord"));
        {
            fb::Attachment att;
            att.attach({db.path(), QStringLiteral("KELPO_ADMIN"), QString(), QStringLiteral("UTF8"), 3});
            att.executeImmediate(QStringLiteral("UPDATE ZRINFO SET ZRI_INSTITUTE = 7"));
            kelpo::databasenumber::store(att, number);
        }
        store(db, storedUsers);
    };
    // The ids add-user gives until it refuses, and its refusal.
    auto addUntilRefused = [](const QString& file, const QString& name) {
        QList<int> ids;
        for (int n = 1; n <= 20; ++n) {
            const std::string why = refusal([&] {
                ids << KelpoAdmin::addUser(file, 7, name + QString::number(n), QStringLiteral("pw"), {});
            });
            if (!why.empty())
                return std::pair{ids, why};
        }
        return std::pair{ids, std::string("never refused")};
    };
    auto parts = [](const QList<int>& ids) {
        QSet<int> p;
        for (int id : ids)
            p.insert(id % KelpoAdmin::kUserParts);
        return p;
    };

    testsupport::TestDatabase first, second;
    database(first, 0);
    database(second, 1);
    const auto [atFirst, firstFull] = addUntilRefused(first.path(), QStringLiteral("anna"));
    const auto [atSecond, secondFull] = addUntilRefused(second.path(), QStringLiteral("bert"));
    EXPECT_EQ(atFirst, (QList<int>{700001, 700002, 700003, 700004, 700005, 700006, 700007, 700008, 700009}));
    EXPECT_EQ(atSecond, (QList<int>{710010, 710011, 710012, 710013, 710014, 710015, 710016, 710017, 710018, 710019}));
    EXPECT_FALSE(parts(atFirst).intersects(parts(atSecond)));
    EXPECT_EQ(firstFull, "database 0 of institute 7 has no user part left: the last two digits of a user id are the "
                         "user's part of new measurement numbers, each database of an institute hands out parts of "
                         "its own (database 0: 01 to 09, database n: n0 to n9), and users of institute 7 here hold "
                         "01 to 09 already");
    EXPECT_EQ(secondFull, "database 1 of institute 7 has no user part left: the last two digits of a user id are the "
                          "user's part of new measurement numbers, each database of an institute hands out parts of "
                          "its own (database 0: 01 to 09, database n: n0 to n9), and users of institute 7 here hold "
                          "10 to 19 already");

    // Ids continue after the users the database holds in its range, up to its end.
    testsupport::TestDatabase late;
    database(late, 1, {719905});
    EXPECT_EQ(KelpoAdmin::addUser(late.path(), 7, QStringLiteral("carl"), QStringLiteral("pw"), {}), 719910);
    store(late, {719995});
    const std::string rangeEnd = "institute 7 has no user id left in database 1: a user id is the institute times "
                                 "100000 plus a running number from 10001 to 19999, after every user the database "
                                 "holds in that range, and must stay below 2147483648";
    EXPECT_EQ(refusal([&] { KelpoAdmin::addUser(late.path(), 7, QStringLiteral("dora"), QStringLiteral("pw"), {}); }),
              rangeEnd);

    // A database from before the division whose users hold parts of number 1.
    testsupport::TestDatabase legacy;
    database(legacy, 0, {700001, 700002, 700003, 700004, 700005, 700006, 700007, 700008, 700009, 700010, 700011});
    QTemporaryDir dir;
    const QString third = dir.path() + QStringLiteral("/7c.fdb");
    EXPECT_EQ(refusal([&] {
                  KelpoAdmin::createMainDatabase(third, 7, QStringLiteral("Labor Nord"), 1, {legacy.path()});
              }),
              "the database number 1 is taken: " + legacy.path().toStdString() +
                  " holds the user id 700010 of institute 7, whose last two digits (the user's part of new "
                  "measurement numbers) are among those of that number (10 to 19); give another --database");
    EXPECT_FALSE(QFile::exists(third));
}

} // namespace
