/*
 * Checks how lists of codes are read from the database and how single entries are found in them. A
 * list starts with a header line holding the place of the default row, counted from 0, or -1 when
 * there is none; each line after it is "text=code". Some tests insert rows of their own through
 * the shared statement NDM->IBSQL2, others rely on rows the test database already has. Database
 * errors show up as message boxes collected in msgs, so many tests check the boxes together with
 * the results.
 */
#include "core/BasicDataTable.h"
#include "core/Helpers.h"
#include "core/NDM.h"
#include "platform/Messenger.h"
#include "tests/support/DbTestHelpers.h"
#include "tests/support/QtPrinters.h"

#include <gtest/gtest.h>

#include <stdexcept>

namespace {

class CodeListTest : public testsupport::NdmDbTest {
protected:
    // Adds one row in language 1, so it appears only in lists read for that language. def is the
    // text "1" for a default row and "0" otherwise, and the lists read with gueltig 0 are the ones
    // that show rows with valid 0.
    void addCode(int feld, int code, const QString& text, const QString& def, int sort, int valid = 0)
    {
        fb::Statement& q = NDM->IBSQL2;
        TNDM::begin(q, QStringLiteral("INSERT INTO BASICDATATABLE (BD_FIELD_NO, BD_CODE_NR, BD_LANG,"
                                      " BD_DESCRIPTION, BD_DEFAULT, BD_SORT, BD_VALID)"
                                      " VALUES (:F, :C, 1, :D, :DEF, :S, :V)"));
        q.setParam(QStringLiteral("F"), feld);
        q.setParam(QStringLiteral("C"), code);
        q.setParam(QStringLiteral("D"), text);
        q.setParam(QStringLiteral("DEF"), def);
        q.setParam(QStringLiteral("S"), sort);
        q.setParam(QStringLiteral("V"), valid);
        q.execute();
        TNDM::finish(q);
    }

    TBasicDataTable table;
};

TEST_F(CodeListTest, FieldListsWithTheirDefaultRow)
{
    addCode(5001, 1, "First", "1", 1);
    addCode(5001, 2, "Second", "1", 2);   // two defaults: the later one wins
    addCode(5001, 3, "Third", "0", 3);
    addCode(5002, 2, "B", "0", 1);         // same sort: by code
    addCode(5002, 1, "A", "0", 1);
    struct Case {
        const char* what;
        int feld, gueltig, sprache;
        QStringList expected;
    };
    // The header is a place, not a code: for 9030 it is 4 because "Not detected=5" is the fifth
    // row. A 0 therefore means the first row is the default, while -1 means no default. A field
    // without rows still gets its header, "-1". In 2040 the sort value outranks the code, so 9
    // stands before 1.
    const Case cases[] = {
        {"default on the last row", 9030, 0, 1,
         {"4", "Detected=1", "Probably detected=2", "Uncertain=3", "Probably not detected=4", "Not detected=5"}},
        {"no default", 2004, 0, 1, {"-1", "Indoor=1", "Outdoor=2", "Vehicle=3"}},
        {"default on the first row", 2540, 0, 1, {"0", "Not confidential=0", "Confidential=1"}},
        {"no default, by sort", 2040, 0, 1, {"-1", "Not known=9", "Good=1", "Fair=2", "Poor=3"}},
        {"invalid codes only with their validity", 2004, 1, 1, {"-1", "Tent=9"}},
        {"no valid code", 4711, 0, 1, {"-1"}},
        {"no code in the language", 2004, 0, 2, {"-1"}},
        {"two defaults", 5001, 0, 1, {"1", "First=1", "Second=2", "Third=3"}},
        {"same sort", 5002, 0, 1, {"-1", "A=1", "B=2"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(table.BS_SVZ_Bez_liste(c.feld, c.gueltig, c.sprache), c.expected);
    }

    // The one read of every field gives each field the list its own read gives.
    for (int gueltig : {0, 1}) {
        // Starts as false, so a true afterwards can only have been set by the call.
        bool ok = false;
        const QHash<int, QStringList> all = TBasicDataTable::BS_SVZ_alle_Listen(gueltig, 1, &ok);
        ASSERT_TRUE(ok);
        // The field numbers come from the table itself, so the comparison covers whatever fields
        // it holds and not a chosen few.
        fb::Statement& q = NDM->IBSQL2;
        TNDM::begin(q, QStringLiteral("SELECT DISTINCT BD_FIELD_NO FROM BASICDATATABLE WHERE BD_VALID = :V AND BD_LANG = 1"));
        q.setParam(QStringLiteral("V"), gueltig);
        q.execute();
        QList<int> fields;
        while (q.fetch())
            fields << q.value(0).toInt();
        // The field numbers are collected and the statement finished before the lists are read, so
        // no fetch is still open on it.
        TNDM::finish(q);
        EXPECT_EQ(all.size(), fields.size());
        for (int feld : fields) {
            SCOPED_TRACE(feld);
            // A field missing from the hash would give an empty list here and fail, because the
            // single read returns at least the header.
            EXPECT_EQ(all.value(feld), table.BS_SVZ_Bez_liste(feld, gueltig, 1));
        }
        // Field 5001 was added with validity 0 and must be in that round, which also rules out
        // comparing two empty results.
        EXPECT_TRUE(all.contains(5001) || gueltig == 1);
    }
    EXPECT_TRUE(msgs.shown.isEmpty());
}

TEST_F(CodeListTest, EqualsSignInATextKeepsItsCode)
{
    addCode(5003, 7, "pH=7 solution", "0", 1);
    addCode(5003, 8, "plain", "1", 2);
    const QStringList list = table.BS_SVZ_Bez_liste(5003, 0, 1);
    ASSERT_EQ(list, (QStringList{"1", "pH=7 solution=7", "plain=8"}));
    // The code is what follows the last "=". The next check looks for the text behind the first
    // "=" and must find nothing.
    EXPECT_EQ(table.findTextbyValue("7", list), "pH=7 solution=7");
    EXPECT_EQ(table.findTextbyValue("7 solution=7", list), "");
    EXPECT_EQ(kelpo::textOfLine(list[1]), "pH=7 solution");
    // These positions leave out the header: list[1] has index 0, the same counting the header uses
    // for the default row.
    EXPECT_EQ(indexOfCode(list, "7"), 0);
    EXPECT_EQ(indexOfText(list, "pH=7 solution"), 0);
}

TEST_F(CodeListTest, FindTextByValue)
{
    const QStringList list{"1", "Indoor=1", "Outdoor=2", "Again=2"};
    // Two lines have the code 2; the first one is returned.
    EXPECT_EQ(table.findTextbyValue("2", list), "Outdoor=2");
    EXPECT_EQ(table.findTextbyValue("", list), "1");   // the header has no code
    EXPECT_EQ(table.findTextbyValue("4", list), "");
    EXPECT_EQ(table.findTextbyValue("1", {}), "");
}

TEST_F(CodeListTest, FreeSelections)
{
    EXPECT_EQ(table.BAS_Bez_liste(QStringLiteral("SELECT BD_DESCRIPTION, BD_CODE_NR FROM BASICDATATABLE"
                                                 " WHERE BD_FIELD_NO = :F ORDER BY BD_CODE_NR"),
                                  {{"F", 2540}}),
              (QStringList{"-1", "Not confidential=0", "Confidential=1"}));
    // The text is read from the first column and the code from the second, so a selection with a
    // single column throws.
    EXPECT_THROW(table.BAS_Bez_liste(QStringLiteral("SELECT BD_DESCRIPTION FROM BASICDATATABLE")),
                 std::out_of_range);
    EXPECT_EQ(table.BAS_Bez(QStringLiteral("SELECT BD_DESCRIPTION FROM BASICDATATABLE"
                                           " WHERE BD_FIELD_NO = :F AND BD_CODE_NR = :C"),
                            {{"F", 2004}, {"C", 3}}),
              "Vehicle");
    EXPECT_EQ(table.BAS_Bez(QStringLiteral("SELECT BD_DESCRIPTION FROM BASICDATATABLE WHERE BD_FIELD_NO = -5")),
              "");
    EXPECT_TRUE(msgs.shown.isEmpty());
}

TEST_F(CodeListTest, UnitsStrategiesAndCarriers)
{
    const QStringList flow = table.getDimension(3041, 0, 1);
    ASSERT_EQ(flow.size(), 4);
    // The header counts rows from 0 and the rows start at list position 1, hence the + 1. The size
    // of 4 is the header and three units.
    EXPECT_EQ(flow[flow[0].toInt() + 1], "ml/min=140");
    EXPECT_EQ(QStringList(flow.mid(1)).count("l/h=162"), 1);

    const QStringList value = table.getDimensionVDE(9036, 1, 0, 1);
    ASSERT_EQ(value.size(), 4);
    EXPECT_EQ(value[value[0].toInt() + 1], "mg/m3=300");
    EXPECT_EQ(table.getDimensionVDE(9036, 2, 0, 1), QStringList{"-1"});

    EXPECT_EQ(table.getDimensionByCode("162", 1), "l/h");
    EXPECT_EQ(table.getDimensionByCode("999", 1), "");
    EXPECT_EQ(table.getDimensionByCode("", 1), "");
    EXPECT_TRUE(msgs.shown.isEmpty());
    // A code that is no number never reaches the database.
    EXPECT_EQ(table.getDimensionByCode("1 OR 1=1", 1), "");
    // This single box belongs to the text that is no number; the unknown code 999 and the empty
    // code above returned "" without one.
    ASSERT_EQ(msgs.shown.size(), 1);
    EXPECT_TRUE(msgs.lastText().startsWith("database-error: \r\r"));

    fb::Statement& q = NDM->IBSQL2;
    TNDM::begin(q, QStringLiteral("INSERT INTO SAMPLE_STRAT (RAT_CODE, RAT_SHORT, RAT_VALID, RAT_LANG)"
                                  " VALUES (:C, :S, :V, 1)"));
    q.setParam(QStringLiteral("C"), 1);
    q.setParam(QStringLiteral("S"), QStringLiteral("Personal"));
    q.setParam(QStringLiteral("V"), 0);
    q.execute();
    // The prepared insert is run again with three new values, without another begin().
    q.setParam(QStringLiteral("C"), 2);
    q.setParam(QStringLiteral("S"), QStringLiteral("Retired"));
    q.setParam(QStringLiteral("V"), 1);
    q.execute();
    TNDM::begin(q, QStringLiteral("INSERT INTO SAMPLE_CARRIER (CAR_CODE, CAR_SHORT, CAR_VALID, CAR_LANG)"
                                  " VALUES (5, 'Filter', 0, 1)"));
    q.execute();
    TNDM::finish(q);
    // "Retired" has validity 1 and is left out.
    EXPECT_EQ(table.getSample_Strat(1), (QStringList{"-1", "Personal=1"}));
    EXPECT_EQ(table.getSample_Carrier(1), (QStringList{"-1", "Filter=5"}));
}

TEST_F(CodeListTest, DatabaseErrorsGiveTheirBoxAndNoList)
{
    // A selection the server refuses: the loader's box, no header line.
    EXPECT_TRUE(table.BAS_Bez_liste(QStringLiteral("SELECT A, B FROM NO_SUCH_TABLE")).isEmpty());
    ASSERT_EQ(msgs.shown.size(), 1);
    EXPECT_EQ(msgs.shown[0].icon, kelpo::MsgIcon::Error);
    EXPECT_TRUE(msgs.lastText().startsWith("Database Error : "));
    EXPECT_TRUE(msgs.lastText().endsWith("\r\rNotify you please, the KAPPA-DV"));
    EXPECT_EQ(table.BAS_Bez(QStringLiteral("SELECT A FROM NO_SUCH_TABLE")), "");
    EXPECT_EQ(msgs.shown.size(), 2);

    // The statement recovers for the next reader.
    EXPECT_EQ(table.BS_SVZ_Bez_liste(2540, 0, 1).size(), 3);

    msgs.clear();
    NDM->disconnect();
    // With a failed read even the header is missing, which tells an error from a field that merely
    // has no codes and returns "-1".
    EXPECT_TRUE(table.BS_SVZ_Bez_liste(2004, 0, 1).isEmpty());
    EXPECT_TRUE(msgs.lastText().startsWith("Database Error : "));
    EXPECT_TRUE(table.getDimension(3041, 0, 1).isEmpty());
    EXPECT_TRUE(msgs.lastText().startsWith("database-error: \r\r"));
    EXPECT_TRUE(table.getSample_Strat(1).isEmpty());
    EXPECT_EQ(table.getDimensionByCode("140", 1), "");
    // One box for each of the four reads since the connection was closed.
    EXPECT_EQ(msgs.shown.size(), 4);
}

} // namespace
