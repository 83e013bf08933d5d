// The schema as made by the admin tool: column order of every table against
// the table definitions, the unit-conversion procedure, the exchange template
// and the admin tool's users.
#include "core/KelpoAdmin.h"
#include "core/PasswordCheck.h"
#include "core/SeriesTables.h"
#include "platform/FbStatement.h"
#include "tests/core/schema_expected.h"
#include "tests/support/QtPrinters.h"
#include "tests/support/TestDatabase.h"

#include <QCryptographicHash>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

using namespace kelpo::schema_expected;

fb::ConnectParams adminParams(const QString& path)
{
    return {path, QStringLiteral("KELPO_ADMIN"), QString(), QStringLiteral("UTF8"), 3};
}

// Reads the column names from Firebird's catalogue in their defined order. The table name must be
// given as the catalogue holds it, in upper case for names created without quotes. An unknown
// table gives an empty list and no error, which the check for absent tables relies on. The
// statement passed in gets new SQL, so a caller must have finished reading its own result first.
QStringList columnsOf(fb::Statement& st, const QString& table)
{
    st.setSql(QStringLiteral("SELECT TRIM(RDB$FIELD_NAME) FROM RDB$RELATION_FIELDS WHERE RDB$RELATION_NAME = :T "
                             "ORDER BY RDB$FIELD_POSITION"));
    st.setParam(QStringLiteral("T"), table);
    st.execute();
    QStringList cols;
    while (st.fetch())
        cols << st.value(0).toString();
    return cols;
}

// The lists are compared in order, so a column in the wrong place fails just like a missing one.
// EXPECT lets the loop go on, so one run names every table that differs.
void expectTables(fb::Statement& st, const std::vector<ExpectedTable>& tables)
{
    for (const auto& t : tables) {
        QStringList want;
        for (const char* c : t.columns)
            want << QString::fromLatin1(c);
        EXPECT_EQ(columnsOf(st, QString::fromLatin1(t.name)), want) << t.name;
    }
}

TEST(Schema, ColumnOrderOfEveryTableInMainDatabaseAndExchangeTemplate)
{
    testsupport::TestDatabase db;
    QTemporaryDir dir;
    const QString tmpl = dir.path() + QStringLiteral("/template.fdb");
    kelpo::KelpoAdmin::createExchangeTemplate(tmpl);

    // Both files go through the same checks, because series and master tables must have the same
    // layout in the database and in the exchange template.
    for (const QString& path : {db.path(), tmpl}) {
        fb::Attachment att;
        att.attach(adminParams(path));
        fb::Transaction tr(att, fb::Transaction::Mode::ReadOnly);
        tr.start();
        fb::Statement st(tr);
        expectTables(st, kSeriesTables);
        expectTables(st, kMasterTables);
        // These tables must exist in the main database and be absent from the template, where
        // columnsOf then gives an empty list.
        for (const auto& t : kMainOnlyTables) {
            if (path == db.path())
                expectTables(st, {t});
            else
                EXPECT_EQ(columnsOf(st, QString::fromLatin1(t.name)), QStringList{}) << t.name;
        }
        // For these tables just the first column is compared. The ASSERT has to come before it,
        // since first() must not be called on an empty list.
        for (const auto& [table, first] : kSeriesKeyOnlyTables) {
            const QStringList cols = columnsOf(st, QString::fromLatin1(table));
            ASSERT_FALSE(cols.isEmpty()) << table;
            EXPECT_EQ(cols.first(), QString::fromLatin1(first)) << table;
        }
        EXPECT_EQ(columnsOf(st, QStringLiteral("ST_11000")).size(), 10);
        EXPECT_EQ(columnsOf(st, QStringLiteral("ST_11100")).size(), 15);
        // The per-series table list is every ST_ table but the device master
        // ST_0800, each with its series column.
        st.setSql(QStringLiteral("SELECT TRIM(RDB$RELATION_NAME) FROM RDB$RELATIONS "
                                 "WHERE RDB$RELATION_NAME STARTING WITH 'ST_' AND RDB$RELATION_NAME <> 'ST_0800' "
                                 "AND RDB$VIEW_BLR IS NULL"));
        st.execute();
        QStringList stTables;
        while (st.fetch())
            stTables << st.value(0).toString();
        // Comparing the two full lists works in both directions: a new ST_ table without an entry
        // in seriesTables() fails, and so does an entry whose table is gone or that is listed
        // twice. Both are sorted because the catalogue query sets no order.
        QStringList listed;
        for (const auto& t : kelpo::seriesTables()) {
            listed << t.table;
            EXPECT_TRUE(columnsOf(st, t.table).contains(t.seriesColumn)) << t.table.toStdString();
        }
        stTables.sort();
        listed.sort();
        EXPECT_EQ(listed, stTables);
        // Mixed-case names the statements use keep working.
        st.setSql(QStringLiteral("SELECT COUNT(*) FROM N_feld WHERE 1 = 0"));
        EXPECT_NO_THROW(st.execute());
    }
}

// The procedure reports a refusal in its result row and not by an error: DIM_OK is then -1 and
// DIM_TRANS is -1.0. A caller must look at DIM_OK first, because DIM_TRANS holds a number in
// either case.
TEST(Schema, UnitConversionConvertsAndRefuses)
{
    testsupport::TestDatabase db;
    fb::Attachment att;
    att.attach(adminParams(db.path()));
    fb::Transaction tr(att);
    tr.start();
    fb::Statement st(tr);
    st.setSql(QStringLiteral("EXECUTE PROCEDURE GET_DIMENS_TRANS_VALUE(:F, :T, :V)"));
    struct Case { int from, to; double value; int ok; double result; };
    // The cases are a real conversion (30.0 times 0.06 gives 1.8), a unit to itself, which returns
    // the value unchanged, and two pairs that must be refused.
    for (const Case c : {Case{140, 162, 30.0, 1, 1.8}, Case{162, 162, 5.0, 1, 5.0}, Case{400, 0, 3.0, -1, -1.0},
                         Case{400, 300, 3.0, -1, -1.0}}) {
        st.setParam(QStringLiteral("F"), c.from);
        st.setParam(QStringLiteral("T"), c.to);
        st.setParam(QStringLiteral("V"), c.value);
        st.execute();
        ASSERT_TRUE(st.fetch());
        EXPECT_EQ(st.value(QStringLiteral("DIM_OK")).toInt(), c.ok) << c.from << "->" << c.to;
        EXPECT_DOUBLE_EQ(st.value(QStringLiteral("DIM_TRANS")).toDouble(), c.result) << c.from << "->" << c.to;
    }
}

TEST(Schema, AdminToolStoresSaltedCheckValueAndRoles)
{
    testsupport::TestDatabase db;
    kelpo::KelpoAdmin::addInstitute(db.path(), 7, QStringLiteral("Second Institute"));
    const int id = kelpo::KelpoAdmin::addUser(db.path(), 7, QStringLiteral("Anna"), QStringLiteral("s3cret Ä"),
                                              {QStringLiteral("Measuring"), QStringLiteral("Export")});
    // The three refusals are a name already taken in the institute, an institute that does not
    // exist and a role that does not exist.
    EXPECT_THROW(kelpo::KelpoAdmin::addUser(db.path(), 7, QStringLiteral("Anna"), QStringLiteral("x"), {}),
                 std::runtime_error);
    EXPECT_THROW(kelpo::KelpoAdmin::addUser(db.path(), 99, QStringLiteral("Bob"), QStringLiteral("x"), {}),
                 std::runtime_error);
    EXPECT_THROW(kelpo::KelpoAdmin::addUser(db.path(), 7, QStringLiteral("Bob"), QStringLiteral("x"),
                                            {QStringLiteral("NoSuchRole")}),
                 std::runtime_error);

    // The read-only connection is opened after the tool's calls, so it sees what they have
    // committed.
    fb::Attachment att;
    att.attach(adminParams(db.path()));
    fb::Transaction tr(att, fb::Transaction::Mode::ReadOnly);
    tr.start();
    fb::Statement st(tr);
    st.setSql(QStringLiteral("SELECT UM_0702_INSTITUTEID, UM_0720_USERPASSWORD, UM_0721_PASSWORDSALT, "
                             "UM_0712_UPPERUSERNAME FROM UM_0700_USERS WHERE UM_0701_USERID = :ID"));
    st.setParam(QStringLiteral("ID"), id);
    st.execute();
    ASSERT_TRUE(st.fetch());
    EXPECT_EQ(st.value(0).toInt(), 7);
    const QString check = st.value(1).toString();
    const QString salt = st.value(2).toString();
    // An MD5 value has 16 bytes. Base64 turns five groups of three bytes into 20 characters and
    // the one byte left over into two characters and "==", 24 in all.
    EXPECT_EQ(check.size(), 24);
    EXPECT_TRUE(check.endsWith(QStringLiteral("==")));
    // The salt is taken from the row, and the check value is worked out again from it, which is
    // how a login can be tested without the password being stored. A change of case in the
    // password must give another value.
    EXPECT_EQ(kelpo::passwordCheckValueB64(salt, QStringLiteral("s3cret Ä")), check);
    EXPECT_NE(kelpo::passwordCheckValueB64(salt, QStringLiteral("S3cret Ä")), check);
    EXPECT_EQ(st.value(3).toString(), QStringLiteral("ANNA"));
    EXPECT_FALSE(st.fetch());

    st.setSql(QStringLiteral("SELECT COUNT(*) FROM USERSINROLES WHERE USERNAME = 'Anna'"));
    st.execute();
    ASSERT_TRUE(st.fetch());
    EXPECT_EQ(st.value(0).toInt(), 2);
}

TEST(Schema, CheckValueOfKnownSaltAndPassword)
{
    // MD5 over 0x01 0x02 followed by "ab" as UTF-16LE, in Base64.
    const QByteArray salt("\x01\x02", 2);
    // The literal is split because a hex escape takes in all hex digits that follow, and the
    // letter a would become part of "\x02". The length 6 is given because the zero bytes of the
    // UTF-16 text would otherwise end the string early.
    const QByteArray data = QByteArray("\x01\x02" "a\0b\0", 6);
    EXPECT_EQ(kelpo::passwordCheckValue(salt, QStringLiteral("ab")),
              QString::fromLatin1(QCryptographicHash::hash(data, QCryptographicHash::Md5).toBase64()));
}

} // namespace
