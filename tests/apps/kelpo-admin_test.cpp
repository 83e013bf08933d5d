// kelpo-admin as a whole process: what each command makes, and that every
// refusal is one line in words with its exit status.
#include "core/NDM.h"
#include "core/PasswordCheck.h"
#include "platform/AdminCredentials.h"
#include "platform/FbStatement.h"
#include "tests/support/DbTestHelpers.h"
#include "tests/support/TestDatabase.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <sys/stat.h>

namespace {

// What one run leaves behind. The status stays -1 if the program did not start and becomes -1 if
// it crashed, so neither can pass for an expected status.
struct Outcome {
    int status = -1;
    QString out, err;
};

// Runs one command to its end and collects its result. The input, mostly a password line, goes to
// standard input as UTF-8. The working folder decides what relative file names in the arguments
// mean.
Outcome admin(const QStringList& args, const QString& input = QString(), const QString& workingFolder = QString())
{
    Outcome r;
    QProcess p;
    if (!workingFolder.isEmpty())
        p.setWorkingDirectory(workingFolder);
    p.start(qEnvironmentVariable("KELPO_HOME") + QStringLiteral("/kelpo-admin"), args);
    if (!p.waitForStarted())
        return r;
    p.write(input.toUtf8());
    // Closing the channel gives the program an end of input; otherwise a read that goes on to the
    // end would wait until the time limit.
    p.closeWriteChannel();
    p.waitForFinished(120000);
    r.status = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
    r.out = QString::fromUtf8(p.readAllStandardOutput());
    r.err = QString::fromUtf8(p.readAllStandardError());
    return r;
}

// Opens the database in the test process just for this query, and gives each row as one string
// with its columns joined by '|'. It must disconnect before returning: while the test holds the
// file, a run of kelpo-admin is refused, as DatabaseHeldByAnotherProgramIsSaidInWords shows.
QStringList rowsOf(const QString& database, const QString& sql)
{
    testsupport::connectNdm(database);
    const QStringList rows = testsupport::queryRows(sql);
    testsupport::disconnectNdm();
    return rows;
}

// Gives each test a database and an empty folder of its own, so what one test creates or changes
// cannot reach another.
class AdminTool : public ::testing::Test {
protected:
    // A skip in SetUp keeps the test body from running, so a build without the tool reports
    // skipped tests instead of failures.
    void SetUp() override
    {
        if (!QFileInfo(qEnvironmentVariable("KELPO_HOME") + QStringLiteral("/kelpo-admin")).isExecutable())
            GTEST_SKIP() << "kelpo-admin is not built";
    }
    // Just builds the path and creates nothing, so it also serves for files that must not come
    // into being.
    QString fresh(const char* name) const { return dir.path() + QLatin1Char('/') + QLatin1String(name); }

    testsupport::TestDatabase db;
    QTemporaryDir dir;
};

TEST_F(AdminTool, CommandsAndRefusals)
{
    // Institute 1007 would make in 2026 the numbers (27007...) that institute 7 makes in 2027.
    const QString kLateInstitute = QStringLiteral(
        "^kelpo-admin: the institute id must be below 1000: a measurement number begins with \\(year mod 100\\) x "
        "1000 \\+ institute, so institute 1007 would make the numbers that institute 7 makes 1 year\\(s\\) later$");
    const QString d = db.path();
    const QString created = fresh("made.fdb");
    // One command line with its expected result. An empty pattern means that the command must
    // print nothing.
    struct Case {
        const char* what;
        QStringList args;
        QString input;
        int status;
        QString line;   // the one line of output (stdout on success, stderr else), a pattern
    };
    // The rows run in order against the same files: the first makes made.fdb, which the second
    // must refuse to overwrite, and kim has to be added before the password can change. Status 2
    // goes with arguments refused as they stand, such as the id 'x', and status 1 with what is met
    // on the way, such as an existing file, an unknown role or an empty password.
    const Case cases[] = {
        {"create with an institute of its own", {"create", created, "--institute", "7", "--name", "Labor Nord"}, {}, 0, {}},
        {"create over a file", {"create", created}, {}, 1, "^kelpo-admin: file exists already: .*made\\.fdb$"},
        {"create with half the institute", {"create", fresh("a.fdb"), "--institute", "7"}, {}, 2,
         "^kelpo-admin: create needs --institute and --name together$"},
        {"create with an empty institute name", {"create", fresh("b.fdb"), "--institute", "7", "--name", " "}, {}, 2,
         "^kelpo-admin: the institute name must not be empty$"},
        {"create with a word for the id", {"create", fresh("c.fdb"), "--institute", "x", "--name", "N"}, {}, 2,
         "^kelpo-admin: --institute needs a number, not 'x'$"},
        {"create with an institute of 1000 or more", {"create", fresh("f.fdb"), "--institute", "1007", "--name", "N"},
         {}, 2, kLateInstitute},
        {"create with institute 0", {"create", fresh("f.fdb"), "--institute", "0", "--name", "N"}, {}, 2,
         "^kelpo-admin: the institute id must be a positive number$"},
        {"create with an extra argument", {"create", fresh("d.fdb"), "extra"}, {}, 2,
         "^kelpo-admin: unexpected argument 'extra'$"},
        {"an institute id twice", {"add-institute", d, "--id", "1", "--name", "Again"}, {}, 1,
         "^kelpo-admin: an institute 1 exists already \\(Demo Institute for Occupational Safety\\)$"},
        {"an institute of 1000 or more", {"add-institute", d, "--id", "1007", "--name", "Late"}, {}, 2, kLateInstitute},
        {"an empty institute name", {"add-institute", d, "--id", "5", "--name", ""}, {}, 2,
         "^kelpo-admin: the institute name must not be empty$"},
        {"add-institute with an extra argument", {"add-institute", d, "--id", "5", "--name", "X", "--roles", "A"}, {}, 2,
         "^kelpo-admin: unexpected argument '--roles'$"},
        {"an option twice", {"add-institute", d, "--id", "5", "--id", "6", "--name", "X"}, {}, 2,
         "^kelpo-admin: --id is given twice$"},
        {"roles with blanks around them", {"add-user", d, "--institute", "1", "--name", "kim", "--roles", " Measuring , Export "},
         "first-pw\n", 0, "^user kim has id \\d+$"},
        {"a user of institute -1", {"add-user", d, "--institute", "-1", "--name", "lee", "--roles", "Measuring"}, "pw\n",
         2, "^kelpo-admin: the institute id must be a positive number$"},
        {"a user name with a tab", {"add-user", d, "--institute", "1", "--name", "l\tee", "--roles", "Measuring"},
         "pw\n", 2, "^kelpo-admin: the user name holds a control character \\(U\\+0009\\)$"},
        {"the password of an empty name", {"set-password", d, "--name", " "}, "pw\n", 2,
         "^kelpo-admin: the user name must not be empty$"},
        {"an unknown role", {"add-user", d, "--institute", "1", "--name", "lee", "--roles", "Measuring,Boss"}, "pw\n", 1,
         "^kelpo-admin: no role Boss; the roles are: Administrator, .*Measuring.*$"},
        {"a new password", {"set-password", d, "--name", "kim"}, "second-pw\n", 0, "^new password set for user kim$"},
        {"the password of nobody", {"set-password", d, "--name", "ghost"}, "pw\n", 1, "^kelpo-admin: no user ghost$"},
        {"an empty password", {"set-password", d, "--name", "kim"}, "\n", 1,
         "^kelpo-admin: the password must not be empty$"},
        {"set-password without a name", {"set-password", d}, "pw\n", 2, "^kelpo-admin: set-password needs --name$"},
        {"options before the file", {"add-user", "--institute", "1"}, {}, 2,
         "^kelpo-admin: add-user needs the database file first$"},
        {"an unknown command", {"drop", d}, {}, 2, "^kelpo-admin: unknown command 'drop'.*$"},
        {"no database there", {"set-password", fresh("none.fdb"), "--name", "kim"}, "pw\n", 1,
         "^kelpo-admin: there is no database .*none\\.fdb$"},
        {"create in a folder that does not exist", {"create", fresh("no/such/e.fdb")}, {}, 1,
         "^kelpo-admin: there is no folder .*/no/such; create it first$"},
        {"create on a server by host and port", {"create", "127.0.0.1/3050:/srv/kelpo/f.fdb"}, {}, 1,
         "^kelpo-admin: 127\\.0\\.0\\.1/3050:/srv/kelpo/f\\.fdb names a database on a server; .*"
         "copy it into the server's database folder .*chown firebird:firebird.*$"},
        {"create on a server by host", {"create", "dbserver:kelpo/g.fdb"}, {}, 1,
         "^kelpo-admin: dbserver:kelpo/g\\.fdb names a database on a server; .*$"},
    };
    // The checks inside are EXPECTs, so one failing row does not hide the rows after it.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Running in the temporary folder matters for names such as dbserver:kelpo/g.fdb: should
        // the tool take one for a relative path, the stray file would land where the folder
        // listing below finds it.
        const Outcome r = admin(c.args, c.input, dir.path());
        EXPECT_EQ(r.status, c.status) << r.err.toStdString();
        // A success speaks on standard output and a refusal on standard error; the other channel
        // must stay empty.
        const QString shown = c.status == 0 ? r.out : r.err;
        // Counts line ends before trimming, so a second line or a missing line end fails even
        // where the pattern would match.
        EXPECT_EQ(shown.count(QLatin1Char('\n')), c.line.isEmpty() ? 0 : 1) << shown.toStdString();
        if (!c.line.isEmpty())
            EXPECT_TRUE(QRegularExpression(c.line).match(shown.trimmed()).hasMatch()) << shown.toStdString();
        EXPECT_TRUE((c.status == 0 ? r.err : r.out).isEmpty()) << "nothing on the other channel";
    }

    // The new database's own institute replaces the demo one.
    EXPECT_EQ(rowsOf(created, "SELECT UM_0501_IID, UM_0502_INSTITUTE FROM UM_0500_INSTITUTE"),
              QStringList{"7|Labor Nord"});
    // The id is kept in ZRINFO as well as in the institute table, and both must have changed from
    // the demo institute to 7.
    EXPECT_EQ(rowsOf(created, "SELECT ZRI_INSTITUTE FROM ZRINFO"), QStringList{"7"});
    // So are the master rows seeded for the demo institute: its devices and
    // their masks, its studies (the other institute's study stays its own).
    EXPECT_EQ(rowsOf(created, "SELECT ST_0801_IID, COUNT(*) FROM ST_0800 GROUP BY 1"), QStringList{"7|3"});
    EXPECT_EQ(rowsOf(created, "SELECT DISTINCT ST_0901_IID FROM BAS_0900"), QStringList{"7"});
    // Two rows moved to institute 7, while the one of institute 2 was left alone. A create that
    // renumbered without looking at the old id would give 7|3.
    EXPECT_EQ(rowsOf(created, "SELECT BAS_0552_INST, COUNT(*) FROM BAS_0550 GROUP BY 1"), (QStringList{"2|1", "7|2"}));
    // Readable and writable by its owner alone.
    struct stat made {};
    ASSERT_EQ(::stat(QFile::encodeName(created).constData(), &made), 0);
    // The mask keeps the set-id and sticky bits besides the nine permission bits, so the
    // comparison is exact.
    EXPECT_EQ(made.st_mode & 07777, 0600u);
    // Nothing of the refused creates: no file, no folder.
    for (const char* never : {"a.fdb", "b.fdb", "c.fdb", "d.fdb"})
        EXPECT_FALSE(QFile::exists(fresh(never))) << never;
    // The listing includes hidden entries and folders, so it also catches a leftover temporary
    // file, the refused f.fdb, and a folder 'no' made on the way to no/such/e.fdb.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden),
              (QStringList{"made.fdb"}));

    // Trimmed roles; the new password checks, the first one no longer does.
    EXPECT_EQ(rowsOf(d, "SELECT ROLENAME FROM USERSINROLES WHERE USERNAME = 'kim' ORDER BY 1"),
              (QStringList{"Export", "Measuring"}));
    const QStringList kim = rowsOf(d, "SELECT UM_0721_PASSWORDSALT, UM_0720_USERPASSWORD FROM UM_0700_USERS "
                                      "WHERE UM_0711_USERNAME = 'kim'");
    // Must hold before kim[0] is used; it also shows that the new password changed the row instead
    // of adding a second one.
    ASSERT_EQ(kim.size(), 1);
    const QString salt = kim[0].section(QLatin1Char('|'), 0, 0);
    const QString check = kim[0].section(QLatin1Char('|'), 1, 1);
    // The check value is computed afresh from the stored salt and the password. Equality shows
    // that set-password left a salt and a value that belong together.
    EXPECT_EQ(kelpo::passwordCheckValueB64(salt, QStringLiteral("second-pw")), check);
    EXPECT_NE(kelpo::passwordCheckValueB64(salt, QStringLiteral("first-pw")), check);
    // One of lee's refusals names a good role before the unknown one, so this also shows that a
    // user is not left half added.
    EXPECT_TRUE(rowsOf(d, "SELECT 1 FROM UM_0700_USERS WHERE UM_0711_USERNAME = 'lee'").isEmpty());
}

// Product ids are made from user ids, so two sites' users never share an
// id: a new user's id is the institute × 100,000 plus a running number
// that continues after every user the database holds; stored ids stay.
// The last two digits are the user's part of new measurement numbers: the
// running number skips a part a user of the institute holds, and a
// database whose users hold all the parts it hands out gets no further user.
TEST_F(AdminTool, UsersOfTwoInstitutesNeverShareAnId)
{
    // A second, separate database, so that the two sites count their users independently.
    testsupport::TestDatabase other;
    const QString site7 = db.path(), site5 = other.path();
    {
        // The block ends this connection before kelpo-admin opens the same file.
        fb::Attachment att;
        att.attach({site5, QStringLiteral("KELPO_ADMIN"), QString(), QStringLiteral("UTF8"), 3});
        // Three users of institute 1 with small ids, as a database may already hold. They move
        // site 5's running number to 3, so bert becomes 5 × 100,000 + 4 = 500004.
        for (int id : {1, 2, 3})
            att.executeImmediate(QStringLiteral("INSERT INTO UM_0700_USERS (UM_0701_USERID, UM_0702_INSTITUTEID, "
                                                "UM_0711_USERNAME, UM_0712_UPPERUSERNAME) VALUES (%1, 1, 'old%1', "
                                                "'OLD%1')")
                                     .arg(id));
    }
    // Both databases need their institute before a user can be added to it. Without it the rows
    // below would fail for another reason, hence the ASSERT.
    for (const auto& [file, id] : {std::pair{site7, "7"}, {site5, "5"}})
        ASSERT_EQ(admin({"add-institute", file, "--id", id, "--name", QStringLiteral("Institute ") + id}).status, 0);
    // After anna, carl and dora: users of institute 7 holding the parts 04 to 99 and 00.
    auto fillInstitute7 = [&] {
        fb::Attachment att;
        att.attach({site7, QStringLiteral("KELPO_ADMIN"), QString(), QStringLiteral("UTF8"), 3});
        // Adds 97 users, the last being 700100 with the part 00. With anna on 01 and carl on 02,
        // institute 7 has the part 03 left: dora's 100003 ends in 03 too, but she belongs to
        // institute 1. The next running numbers are 101 and 102, whose parts are held, then 103,
        // which is free.
        for (int id = 700004; id <= 700100; ++id)
            att.executeImmediate(QStringLiteral("INSERT INTO UM_0700_USERS (UM_0701_USERID, UM_0702_INSTITUTEID, "
                                                "UM_0711_USERNAME, UM_0712_UPPERUSERNAME) VALUES (%1, 7, 'u%1', "
                                                "'U%1')")
                                     .arg(id));
    };
    // The order of the rows is part of the test, because each id depends on the users before it.
    // In site 7 the running number goes on across institutes: anna gets 1, carl 2, and dora 3
    // although she is the first one added to institute 1.
    struct Case {
        QString file;
        const char* institute;
        const char* name;
        int status;
        const char* line;
    } const cases[] = {
        {site7, "7", "anna", 0, "user anna has id 700001"},
        {site5, "5", "bert", 0, "user bert has id 500004"},
        {site7, "7", "carl", 0, "user carl has id 700002"},
        {site7, "1", "dora", 0, "user dora has id 100003"},
        // 700101 and 700102 would share the parts of anna and carl.
        {site7, "7", "emil", 0, "user emil has id 700103"},
        {site7, "7", "fred", 1,
         "kelpo-admin: database 0 of institute 7 has no user part left: the last two digits of a user id are the "
         "user's part of new measurement numbers, each database of an institute hands out parts of its own "
         "(database 0: 01 to 09, database n: n0 to n9), and users of institute 7 here hold 01 to 09 already"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Filled at this point and not earlier, since anna, carl and dora need the low running
        // numbers. Once emil has taken 03, the parts 01 to 09 are all held, so fred is refused.
        if (QLatin1String(c.name) == QLatin1String("emil"))
            fillInstitute7();
        const Outcome r = admin({"add-user", c.file, "--institute", c.institute, "--name", c.name, "--roles", "Measuring"},
                                QStringLiteral("pw\n"));
        EXPECT_EQ(r.status, c.status) << r.err.toStdString();
        // Compares the whole text, not a pattern, so the ids and the wording must match exactly.
        EXPECT_EQ((c.status == 0 ? r.out : r.err).trimmed(), QString::fromUtf8(c.line));
    }
    // The ids 1 to 3 do not fit the scheme of institute × 100,000, yet adding bert must not
    // renumber them.
    EXPECT_EQ(rowsOf(site5, "SELECT UM_0701_USERID FROM UM_0700_USERS ORDER BY 1"),
              (QStringList{"1", "2", "3", "500004"}));
}

// A second database of an institute gets a number of its own at its
// create; its users' ids, and so the ids of the products they make, lie in
// that number's range. A number that a database the administrator names
// holds, or whose range its users hold, is refused, as is a named database
// of another institute.
TEST_F(AdminTool, DatabasesOfOneInstituteGiveTheirUsersIdsApart)
{
    // The legacy database is the fixture's own copy, whose file name kelpo.fdb appears in the
    // refusal expected below.
    const QString first = fresh("7.fdb"), second = fresh("7b.fdb"), legacy = db.path();
    // A database from before the numbers whose administrator once gave a user an id of number 1's range.
    {
        // The connection lives in a block of its own, so it is gone before the tool reads this
        // database.
        fb::Attachment att;
        att.attach({legacy, QStringLiteral("KELPO_ADMIN"), QString(), QStringLiteral("UTF8"), 3});
        // Without this table the database has no number to compare, so a clash can show in its
        // users' ids alone.
        att.executeImmediate(QStringLiteral("DROP TABLE DATABASE_NUMBER"));
        // Together with the next insert this gives the copy what create writes for institute 7:
        // its id in ZRINFO and its row in the institute table.
        att.executeImmediate(QStringLiteral("UPDATE ZRINFO SET ZRI_INSTITUTE = 7"));
        att.executeImmediate(QStringLiteral("INSERT INTO UM_0500_INSTITUTE (UM_0501_IID, UM_0502_INSTITUTE) "
                                            "VALUES (7, 'Labor Nord')"));
        // 710005 is 7 × 100,000 + 1 × 10,000 + 5, so it lies in the range of database number 1.
        att.executeImmediate(QStringLiteral("INSERT INTO UM_0700_USERS (UM_0701_USERID, UM_0702_INSTITUTEID, "
                                            "UM_0711_USERNAME, UM_0712_UPPERUSERNAME) VALUES (710005, 7, 'old', 'OLD')"));
    }
    // %1 takes the number and %2 the file name as a pattern, its dot escaped. The rows append the
    // reason after the closing blank.
    const QString taken = QStringLiteral("^kelpo-admin: the database number %1 is taken: .*/%2 ");
    // Later rows rely on earlier ones: 7.fdb and 7b.fdb must exist with the numbers 0 and 1 before
    // a third create can clash with them. The first user of number 1 gets 710010, not 710001,
    // because database 1 hands out the parts 10 to 19: 700,000 + 10,000 + 10. The refused creates
    // can share the name 7c.fdb as long as none of them leaves a file.
    struct Case {
        const char* what;
        QStringList args;
        int status;
        QString line;   // a pattern
    } const cases[] = {
        {"the first database", {"create", first, "--institute", "7", "--name", "Labor Nord"}, 0, {}},
        {"its first user", {"add-user", first, "--institute", "7", "--name", "anna", "--roles", "Measuring"}, 0,
         "^user anna has id 700001$"},
        {"the second as number 1", {"create", second, "--institute", "7", "--name", "Labor Nord", "--database", "1",
                                    "--other-database", first}, 0, {}},
        {"the second's first user", {"add-user", second, "--institute", "7", "--name", "bert", "--roles", "Measuring"},
         0, "^user bert has id 710010$"},
        {"a third as number 1", {"create", fresh("7c.fdb"), "--institute", "7", "--name", "Labor Nord", "--database",
                                 "1", "--other-database", first, "--other-database", second}, 1,
         taken.arg("1", "7b\\.fdb") + "is database 1 of institute 7; give another --database$"},
        {"a third as number 0", {"create", fresh("7c.fdb"), "--institute", "7", "--name", "Labor Nord",
                                 "--other-database", first}, 1,
         taken.arg("0", "7\\.fdb") + "is database 0 of institute 7; give another --database$"},
        {"a number whose range a user holds", {"create", fresh("7c.fdb"), "--institute", "7", "--name", "Labor Nord",
                                               "--database", "1", "--other-database", legacy}, 1,
         taken.arg("1", "kelpo\\.fdb") + "holds the user id 710005, which lies in the range of that number; give "
                                          "another --database$"},
        {"another institute's database", {"create", fresh("8.fdb"), "--institute", "8", "--name", "Labor Sued",
                                          "--database", "1", "--other-database", first}, 1,
         "^kelpo-admin: the database .*/7\\.fdb is a database of institute 7, not of institute 8$"},
        {"number 10", {"create", fresh("7c.fdb"), "--institute", "7", "--name", "Labor Nord", "--database", "10"}, 2,
         "^kelpo-admin: the database number must be 0 to 9$"},
        {"number -1", {"create", fresh("7c.fdb"), "--institute", "7", "--name", "Labor Nord", "--database", "-1"}, 2,
         "^kelpo-admin: the database number must be 0 to 9$"},
        {"the exchange template made", {"create-exchange-template", fresh("template.fdb")}, 0, {}},
        {"the exchange template as another database", {"create", fresh("7c.fdb"), "--institute", "7", "--name",
                                                       "Labor Nord", "--database", "2", "--other-database",
                                                       fresh("template.fdb")}, 1,
         "^kelpo-admin: the database .*/template\\.fdb is no main database: .*$"},
        {"one database named twice", {"create", fresh("7c.fdb"), "--institute", "7", "--name", "Labor Nord",
                                      "--database", "2", "--other-database", first, "--other-database", second,
                                      "--other-database", first}, 2,
         "^kelpo-admin: --other-database names the database .*/7\\.fdb twice$"},
        {"one database by two names", {"create", fresh("7c.fdb"), "--institute", "7", "--name", "Labor Nord",
                                       "--database", "2", "--other-database", first, "--other-database", "./7.fdb"},
         2, "^kelpo-admin: --other-database names the database \\./7\\.fdb twice$"},
        {"a number without an institute", {"create", fresh("7c.fdb"), "--database", "1"}, 2,
         "^kelpo-admin: --database and --other-database need --institute and --name$"},
        {"another database without its name", {"create", fresh("7c.fdb"), "--institute", "7", "--name", "N",
                                                "--other-database"}, 2,
         "^kelpo-admin: --other-database needs a value$"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The working folder makes ./7.fdb the same file as the full path in first. The row with
        // one database under two names depends on that.
        const Outcome r = admin(c.args, QStringLiteral("pw\n"), dir.path());
        EXPECT_EQ(r.status, c.status) << r.err.toStdString();
        const QString shown = (c.status == 0 ? r.out : r.err).trimmed();
        // Compared directly, because an empty pattern would match whatever the command printed.
        if (c.line.isEmpty())
            EXPECT_EQ(shown, QString());
        else
            EXPECT_TRUE(QRegularExpression(c.line).match(shown).hasMatch()) << shown.toStdString();
    }
    // The number given with --database is stored in the new database, and a create without that
    // option stores 0.
    EXPECT_EQ(rowsOf(second, "SELECT DBN_NUMBER FROM DATABASE_NUMBER"), QStringList{"1"});
    EXPECT_EQ(rowsOf(first, "SELECT DBN_NUMBER FROM DATABASE_NUMBER"), QStringList{"0"});
    // One check after the loop covers the refused creates that used this name; a file left by an
    // early one would also have made the later ones report an existing file.
    EXPECT_FALSE(QFile::exists(fresh("7c.fdb")));
    EXPECT_FALSE(QFile::exists(fresh("8.fdb")));
}

TEST_F(AdminTool, DatabaseHeldByAnotherProgramIsSaidInWords)
{
    // The test process itself plays the other program: it keeps the database open while
    // kelpo-admin runs as a second process.
    testsupport::connectNdm(db.path());
    // This database has no user kim, but the tool must not get that far: being unable to open the
    // file is reported first.
    const Outcome r = admin({"set-password", db.path(), "--name", "kim"}, "pw\n");
    // Released before the checks, so the database is closed however they turn out.
    testsupport::disconnectNdm();
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err.count(QLatin1Char('\n')), 1);
    EXPECT_TRUE(r.err.startsWith("kelpo-admin: the database " + db.path() + " is in use by another program"))
        << r.err.toStdString();
    // Firebird's own message for a file held by another engine instance calls it incompatible with
    // the current one, which would mislead an administrator, so that wording must not come
    // through.
    EXPECT_FALSE(r.err.contains("incompatible"));
}

// The repair of what an interrupted write left is one command; with no
// such write marked it says so. (Its repair is tested with a killed Calculate.)
TEST_F(AdminTool, RepairWithNothingMarkedSaysSo)
{
    // Finding nothing to do is a success: status 0, with the answer on standard output.
    const Outcome r = admin({"repair", db.path()});
    EXPECT_EQ(r.status, 0) << r.err.toStdString();
    EXPECT_TRUE(r.out.startsWith("nothing waits for a repair")) << r.out.toStdString();
}

// A main database made before withdrawals were kept as data lacks their
// table; the command the programs name for it adds it.
TEST_F(AdminTool, RepairAddsTheTableAnOlderDatabaseLacks)
{
    // One set of connection data for the count and for the DROP, so both work on the same file as
    // the same user.
    const fb::ConnectParams login{db.path(), kelpo::adminUser(), kelpo::adminPassword(), QStringLiteral("UTF8"), 3};
    // Asks Firebird's own catalogue and returns 1 if the table exists and 0 if not. It opens a
    // connection for each call and closes it on return, so it can run before and after the repair
    // without holding the file during it.
    auto tableCount = [&] {
        fb::Attachment att;
        att.attach(login);
        // Declared after the attachment and before the statement, so the three are destroyed in
        // the reverse order: statement, transaction, attachment.
        fb::Transaction tr(att, fb::Transaction::Mode::ReadOnly);
        tr.start();
        fb::Statement st(tr);
        st.setSql(QStringLiteral("SELECT COUNT(*) FROM RDB$RELATIONS WHERE RDB$RELATION_NAME = 'WITHDRAWN_PRODUCTS'"));
        st.execute();
        // COUNT(*) without grouping gives exactly one row, even for no match, so a single fetch is
        // enough.
        st.fetch();
        return st.value(0).toInt();
    };
    {
        // The block closes this connection before the count and the repair open their own.
        fb::Attachment att;
        att.attach(login);
        // Dropping the table turns a current database into one that lacks it.
        att.executeImmediate(QStringLiteral("DROP TABLE WITHDRAWN_PRODUCTS"));
    }
    // Makes sure that the DROP took effect; otherwise the repair would have no table to add and
    // the failure would point at the wrong place.
    ASSERT_EQ(tableCount(), 0);
    const Outcome r = admin({"repair", db.path()});
    EXPECT_EQ(r.status, 0) << r.err.toStdString();
    // One run does both jobs and reports them in one text: it adds the table, then finds no
    // interrupted write waiting.
    EXPECT_TRUE(r.out.startsWith("added the table WITHDRAWN_PRODUCTS, which the database lacked; nothing waits"))
        << r.out.toStdString();
    // Looks in the database itself, since the message alone would not prove that the new table was
    // committed.
    EXPECT_EQ(tableCount(), 1);
}

} // namespace
