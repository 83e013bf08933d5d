/*
 * Tests that pin how an import description is stored in ST_11000, reloaded and deleted together
 * with its readings in ST_11100, and how a mask is offered and chosen for it. Descriptions and
 * readings share the pair MID and IMID, so much of the work checks which id a save hands out and
 * which readings a delete takes along. The database tests build a TImpDescData, save it, then
 * compare raw table rows with what a second object loads. The first two tests need no database and
 * cover only the string rules and the status field.
 */
#include "timeseries/ImpDescData.h"

#include "core/WriteScope.h"
#include "timeseries/ImportErrors.h"
#include "timeseries/ImportRecords.h"
#include "tests/support/QtPrinters.h"
#include "tests/timeseries/ImportTestSupport.h"

using seriesdb::count;
using seriesdb::exec;

namespace {

class ImpDescDataTest : public seriesdb::SeriesDbTest {
protected:
    // The position goes into ST_11002_IMID only as a suggestion. IMIDClaimed is left alone, so
    // SaveDataDB may replace the value with another id.
    static TImpDescData fresh(const QString& sid, const QString& position)
    {
        TImpDescData d;
        d.ST_11001_MID = QStringLiteral("7");
        d.ST_11003_SID = sid;
        d.ST_11004_DID = QStringLiteral("3");
        d.ST_11002_IMID = position;
        return d;
    }
    // Inserts a reading directly, with no check that a description exists, which lets tests create
    // orphans. A different rsid gives a second reading under the same mid and imid.
    static void reading(int mid, int imid, int rsid = 1)
    {
        exec(QStringLiteral("INSERT INTO ST_11100 (ST_11101_MID, ST_11102_IMID, ST_11103_RSID, ST_11104_ISID) "
                            "VALUES (%1, %2, %3, 0)")
                 .arg(mid)
                 .arg(imid)
                 .arg(rsid));
    }
};

TEST(ImpDescData, UserMaskTypeNamesTheDelimiter)
{
    struct Case {
        const char* type;
        const char* delimiter;
        const char* caption;
        int vor;
        const char* next;
    };
    // The thousands digit picks the delimiter: 0, 1, 2 and 3 are covered, and 4 yields empty
    // strings. GetaktDeli_TYP swaps that digit for the new one and keeps the rest, so 2005 with
    // 3000 becomes 3005 and 999 with 1000 becomes 1999. Text that is empty or not a number counts
    // as 0, hence "abc" with 1000 gives 1000.
    const Case cases[] = {
        {"2005", ";", " OPTION > ;", 3000, "3005"}, {"999", "\t", " OPTION > TAB", 1000, "1999"},
        {"abc", "\t", " OPTION > TAB", 1000, "1000"}, {"3000", "|", " OPTION > |", 2000, "2000"},
        {"1042", "\t", " OPTION > TAB", 2000, "2042"}, {"4001", "", "", 1000, "1001"},
        {"", "\t", " OPTION > TAB", 3000, "3000"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.type);
        TImpDescData d;
        d.ST_11021_UserMASKTYP = QString::fromLatin1(c.type);
        EXPECT_EQ(d.GetaktDeli_TYPSTR(), QString::fromLatin1(c.delimiter));
        EXPECT_EQ(d.GetaktDeli_TYPCAP(), QString::fromLatin1(c.caption));
        EXPECT_EQ(d.GetaktDeli_TYP(c.vor), QString::fromLatin1(c.next));
    }
    EXPECT_EQ(TImpDescData().ST_11021_UserMASKTYP, QStringLiteral("0"));
}

TEST(ImpDescData, SettersMoveTheStatus)
{
    // The steps depend on each other, because each setter works from the status left by the one
    // before. A mask alone gives 1, adding a file gives 2, and clearing both ends at 0.
    TImpDescData d;
    d.setST_11020_MAskCodeSET(QStringLiteral("301"));
    EXPECT_TRUE(d.SAMPDATE_INS);
    EXPECT_EQ(d.ST_11019_STATUS, 1);
    d.setST_11005_FID(QStringLiteral("70001"));
    EXPECT_EQ(d.ST_11019_STATUS, 2);
    // Written past the setters to stand for a later stage. Swapping one file for another must not
    // pull 3 back to 2, while clearing the file does drop it to 1.
    d.ST_11019_STATUS = 3;
    d.setST_11005_FID(QStringLiteral("70002"));
    EXPECT_EQ(d.ST_11019_STATUS, 3);
    d.setST_11005_FID(QString());
    EXPECT_EQ(d.ST_11019_STATUS, 1);
    d.setST_11020_MAskCodeSET(QStringLiteral("30"));
    EXPECT_FALSE(d.SAMPDATE_INS);
    d.setST_11020_MAskCodeSET(QString());
    EXPECT_FALSE(d.SAMPDATE_INS);
    EXPECT_EQ(d.ST_11019_STATUS, 0);
}

TEST_F(ImpDescDataTest, RoundTripKeepsTheImportId)
{
    // This file row must exist before the last reload, which turns file id 70001 into the name
    // shift.csv.
    exec("INSERT INTO ST_2500 (ST_2501_MID, ST_2502_FILE_ID, ST_2503_FILEPOSITION, ST_2504_MARKLOC, "
         "ST_2511_FILENAME) VALUES (7, 70001, 'R', '1', 'shift.csv')");
    // The tab's position (5) is no stored id: a new row takes the smallest free one.
    TImpDescData d = fresh(QStringLiteral("1"), QStringLiteral("5"));
    d.SaveDataDB();
    EXPECT_EQ(d.ST_11002_IMID, QStringLiteral("0"));
    // Fields that were not filled arrive as NULL. That includes the user mask type, although the
    // object holds "0" for it by default.
    EXPECT_EQ(rows("SELECT * FROM ST_11000"),
              QStringList({"7|0|1|3|<null>|<null>|<null>|<null>|<null>|<null>"}));

    TImpDescData back;
    back.SetDBData(QStringLiteral("7"), QStringLiteral("1"));
    // The column is NULL in the table, yet loading gives "0", so callers need not handle an empty
    // state.
    EXPECT_EQ(back.ST_11030_LoadSuccess, QStringLiteral("0"));
    EXPECT_EQ(back.ST_11002_IMID, QStringLiteral("0"));
    EXPECT_TRUE(back.ST_11020_MASKCODE_Exist);
    EXPECT_EQ(back.ST_11019_STATUS, 0);

    // The row already exists under id 0. The save has to keep that id and write it back over the
    // 3, since readings are tied to the stored id.
    back.ST_11002_IMID = QStringLiteral("3");
    back.setST_11005_FID(QStringLiteral("70001"));
    back.setST_11020_MAskCodeSET(QStringLiteral("2"));
    back.ST_11021_UserMASKTYP = QStringLiteral("2000");
    back.ST_11021_MASKTYP = QStringLiteral("2");
    back.ST_11030_LoadSuccess = QStringLiteral("2");
    // Trailing blanks are cut on the way to the table, while the line break and the apostrophe in
    // the next field must survive unchanged.
    back.ST_11060_REM = QStringLiteral("9  ");
    back.ST_11070_Imp_Head = QStringLiteral("Instrument;PC-16\nit's");
    back.SaveDataDB();
    EXPECT_EQ(back.ST_11002_IMID, QStringLiteral("0"));
    EXPECT_EQ(rows("SELECT * FROM ST_11000"),
              QStringList({"7|0|1|3|70001|2|2000|2|9|Instrument;PC-16\nit's"}));

    TImpDescData again;
    again.SetDBData(QStringLiteral("7"), QStringLiteral("1"));
    EXPECT_EQ(again.ST_11005_Name, QStringLiteral("shift.csv"));
    EXPECT_EQ(again.DELIMITER, QStringLiteral(";"));
    EXPECT_EQ(again.ST_11021_UserMASKTYP, QStringLiteral("2000"));
    // A reload does not replay the setters: mask and file are both present, yet the status is 1,
    // where setting a mask and then a file gave 2.
    EXPECT_EQ(again.ST_11019_STATUS, 1);
    EXPECT_EQ(again.ST_11060_REM, QStringLiteral("9"));

    // Loading a pair with no row empties the object, including the MID set just before, so no old
    // key is left for a later save or delete.
    TImpDescData none;
    none.ST_11001_MID = QStringLiteral("7");
    none.SetDBData(QStringLiteral("7"), QStringLiteral("2"));
    EXPECT_EQ(none.ST_11001_MID, QString());
    EXPECT_EQ(none.DELIMITER, QString());

    // A sample id that is not a number must raise an error and not act as a condition matching
    // other rows. ADD_FAILURE catches a save that returns quietly, and the count shows that no row
    // was added.
    TImpDescData bad = fresh(QStringLiteral("1 or 1=1"), QStringLiteral("0"));
    try {
        bad.SaveDataDB();
        ADD_FAILURE() << "saved";
    } catch (const EmyDBfehler& e) {
        EXPECT_TRUE(e.message().startsWith(QStringLiteral("OB 11002 Error open table :"))) << e.message().toStdString();
    }
    EXPECT_EQ(count("SELECT COUNT(*) FROM ST_11000"), 1);
}

TEST_F(ImpDescDataTest, ANewDescriptionNeverTakesReadingsOfADeletedSample)
{
    // Samples 1, 2 and 3 receive ids 0, 1 and 2, with one reading each.
    for (int sid : {1, 2, 3}) {
        TImpDescData d = fresh(QString::number(sid), QString::number(sid - 1));
        d.SaveDataDB();
        reading(7, sid - 1);
    }
    // Sample 1 goes with its description; sample 3's readings stay under id 2.
    TImpDescData gone;
    gone.SetDBData(QStringLiteral("7"), QStringLiteral("1"));
    gone.loescheSatzinDB();
    // Plain SQL removes the description alone, leaving the reading under id 2 without an owner.
    exec("DELETE FROM ST_11000 WHERE ST_11003_SID = 3");
    // The same id under another MID must not block id 0 for MID 7.
    reading(8, 0);

    // The tab numbers the remaining samples 0 and 1 again.
    TImpDescData next = fresh(QStringLiteral("4"), QStringLiteral("1"));
    next.SaveDataDB();
    EXPECT_EQ(next.ST_11002_IMID, QStringLiteral("0"));
    // Ids 0 and 1 are held by descriptions and 2 by the orphaned reading, so 3 is the smallest
    // free id. Handing out 2 would attach old readings to sample 5.
    TImpDescData after = fresh(QStringLiteral("5"), QStringLiteral("0"));
    after.SaveDataDB();
    EXPECT_EQ(after.ST_11002_IMID, QStringLiteral("3"));

    // An id a load has claimed stays with its description.
    TImpDescData claimed = fresh(QStringLiteral("6"), QStringLiteral("7"));
    // Without the claim the save would pick 4, the smallest free id. A load may already have used
    // 7, so it has to stay.
    claimed.IMIDClaimed = true;
    claimed.SaveDataDB();
    EXPECT_EQ(claimed.ST_11002_IMID, QStringLiteral("7"));
    EXPECT_EQ(rows("SELECT ST_11003_SID, ST_11002_IMID FROM ST_11000 ORDER BY 1"),
              QStringList({"2|1", "4|0", "5|3", "6|7"}));
}

TEST_F(ImpDescDataTest, OffersTheFirstThreeValidMasksByCode)
{
    TImpDescData d;
    d.lang = QStringLiteral("1");
    ASSERT_TRUE(d.SetMAskCodeINFOFromDB(QStringLiteral("3")));
    EXPECT_EQ(d.MAskCodeINFO, QStringLiteral("1 - Counter export (day of year)\n"
                                             "2 - Size channels, date and time columns\n"));
    EXPECT_EQ(d.MASKIndex, 0);
    EXPECT_TRUE(d.ST_11020_MASKCODE_Exist);
    // With two masks found, the third slot must be empty and hold nothing to pick.
    EXPECT_TRUE(d.Rec_Mask[2].M_maskcode.isEmpty());
    d.SetMASKIndexNeu();
    EXPECT_EQ(d.MASKIndex, 0);

    // Code 0 would sort first but is not offered. Code 9 takes the third place, and 301 comes
    // fourth, beyond the three slots.
    exec("INSERT INTO BAS_0900 (ST_0904_DID, ST_0920_MASKCODE, ST_0921_MASKTYP, ST_0922_VALID) VALUES (3, 0, 2, 1)");
    exec("INSERT INTO BAS_0900 (ST_0904_DID, ST_0920_MASKCODE, ST_0921_MASKTYP, ST_0922_VALID) VALUES (3, 9, 2, 0)");
    exec("INSERT INTO BAS_0900 (ST_0904_DID, ST_0920_MASKCODE, ST_0921_MASKTYP, ST_0922_VALID) VALUES (3, 301, 7, 0)");
    ASSERT_TRUE(d.SetMAskCodeINFOFromDB(QStringLiteral("3")));
    EXPECT_EQ(d.MAskCodeINFO.split('\n', Qt::SkipEmptyParts),
              QStringList({"1 - Counter export (day of year)", "2 - Size channels, date and time columns",
                           "9 - Size channels, date and time columns"}));
    // The index counts from 0, so 1 takes the second offered mask and copies its code, type and
    // XML into the description.
    d.SetMASKFromREC(1);
    EXPECT_EQ(d.ST_11020_MAskCodeSET(), QStringLiteral("2"));
    EXPECT_EQ(d.ST_11021_MASKTYP, QStringLiteral("2"));
    EXPECT_TRUE(d.ST_11050_MAsk_XML.contains(QStringLiteral("<VALUEEND>18</VALUEEND>")));
    d.SetMASKIndexNeu();
    EXPECT_EQ(d.MASKIndex, 1);
    // SetMASKIndexNeu looks up the current code among the offered masks. 301 is not one of them,
    // so the index returns to 0.
    d.setST_11020_MAskCodeSET(QStringLiteral("301"));
    d.SetMASKIndexNeu();
    EXPECT_EQ(d.MASKIndex, 0);

    // With no mask for the DID, the earlier list must not linger: the text is replaced and the
    // index becomes -1, which is no valid slot.
    EXPECT_FALSE(d.SetMAskCodeINFOFromDB(QStringLiteral("99")));
    EXPECT_EQ(d.MAskCodeINFO, QStringLiteral("No data value import"));
    EXPECT_EQ(d.MASKIndex, -1);
    EXPECT_FALSE(d.ST_11020_MASKCODE_Exist);
    EXPECT_THROW(d.SetMAskCodeINFOFromDB(QStringLiteral("3 or 1=1")), EmyDBfehler);
}

TEST_F(ImpDescDataTest, RecordsOfTheMasterTables)
{
    TWMyBAS_0900_OB mask;
    EXPECT_FALSE(mask.get900SetFromDB());
    mask.ST_0904_DID = QStringLiteral("3");
    mask.ST_0920_MASKCODE = QStringLiteral("77");
    // True does not mean that a row was found. Code 77 has none, and the call still returns true
    // with the fields emptied, so callers must look at the content. The keys are cleared as well
    // and have to be set again before the next lookup.
    EXPECT_TRUE(mask.get900SetFromDB());
    EXPECT_EQ(mask.ST_0950_MASK_XML, QString());
    EXPECT_EQ(mask.ST_0904_DID, QString());
    mask.ST_0904_DID = QStringLiteral("3");
    mask.ST_0920_MASKCODE = QStringLiteral("2");
    EXPECT_TRUE(mask.get900SetFromDB());
    EXPECT_EQ(QStringList({mask.ST_0901_IID, mask.ST_0921_MASKTYP, mask.ST_0922_VALID, mask.ST_0925_VERSDATE}),
              QStringList({"1", "2", "0", "01.01.2025"}));

    TWMyBASICDATA_OB text;
    text.BD_FIELD_NO = QStringLiteral("11030");
    text.BD_CODE_NR = QStringLiteral("2");
    text.BD_LANG = QStringLiteral("1");
    EXPECT_EQ(text.getDesciptByFCL(), QStringLiteral("Loaded"));
    // The lookup uses up its keys even when it finds a text, which is why all three are filled
    // again below.
    EXPECT_EQ(text.BD_FIELD_NO, QString());
    text.BD_FIELD_NO = QStringLiteral("11030");
    text.BD_CODE_NR = QStringLiteral("2");
    text.BD_LANG = QStringLiteral("9");
    EXPECT_EQ(text.getDesciptByFCL(), QString());

    // Trailing blanks in the unit do not prevent a match.
    DimLookup.DIM_DIM = QStringLiteral("nm  ");
    EXPECT_TRUE(DimLookup.getDIMFromDIMDB());
    EXPECT_EQ(DimLookup.DIM_CODE, QStringLiteral("510"));
    // The quotes must be taken as part of the unit's text. Nothing matches, so the result is false
    // and the field is emptied.
    DimLookup.DIM_DIM = QStringLiteral("x' OR ''='");
    EXPECT_FALSE(DimLookup.getDIMFromDIMDB());
    EXPECT_EQ(DimLookup.DIM_DIM, QString());
}

TEST_F(ImpDescDataTest, DeletesRowAndReadingsAsOneUnit)
{
    // The empty position leaves the choice of id to the save: sample 1 gets 0 and sample 2 gets 1.
    // Two readings each make four in total.
    for (int sid : {1, 2}) {
        TImpDescData d = fresh(QString::number(sid), QString());
        d.SaveDataDB();
        reading(7, sid - 1);
        reading(7, sid - 1, 2);
    }
    TImpDescData first;
    first.SetDBData(QStringLiteral("7"), QStringLiteral("1"));

    // A failing reading delete keeps the description.
    seriesdb::refuseDeletesFrom(QStringLiteral("ST_11100"));
    try {
        first.loescheSatzinDB();
        ADD_FAILURE() << "deleted";
    } catch (const EmyDBfehler& e) {
        // The message ends in MID and IMID, here 7 and 0, so the failing description can be
        // identified.
        EXPECT_TRUE(e.message().startsWith(QStringLiteral("OB 11006 Error delete in table :7 - 0")))
            << e.message().toStdString();
    }
    EXPECT_EQ(count("SELECT COUNT(*) FROM ST_11000"), 2);
    // The trigger would make the remaining deletes of readings fail too.
    exec("DROP TRIGGER T_REFUSE_ST_11100");

    // Joined to the caller's scope, nothing is committed until the caller does.
    {
        kelpo::WriteScope scope(NDM->IBDb1);
        first.loescheSatzinDB(&scope);
        // The count still sees both rows because the delete is pending in the scope. Leaving the
        // block without a commit drops it, as the four readings afterwards show.
        EXPECT_EQ(count("SELECT COUNT(*) FROM ST_11000"), 2);
    }
    EXPECT_EQ(count("SELECT COUNT(*) FROM ST_11100"), 4);
    {
        kelpo::WriteScope scope(NDM->IBDb1);
        first.loescheSatzinDB(&scope);
        scope.commit();
    }
    EXPECT_EQ(rows("SELECT ST_11003_SID FROM ST_11000"), QStringList({"2"}));
    EXPECT_EQ(rows("SELECT DISTINCT ST_11102_IMID FROM ST_11100"), QStringList({"1"}));

    // A reading with no description, used to show how far each of the next two deletes reaches.
    reading(7, 5);
    TImpDescData all;
    all.ST_11001_MID = QStringLiteral("7");
    all.ST_11002_IMID = QStringLiteral("1");
    all.loescheWertezuSatzinDB();
    EXPECT_EQ(rows("SELECT ST_11102_IMID FROM ST_11100"), QStringList({"5"}));
    // Sample "0" with a blank id widens the delete to everything under MID 7: sample 2's
    // description goes, and so does the orphan under id 5. A caller that leaves these keys unset
    // by mistake would lose all of it.
    all.ST_11003_SID = QStringLiteral("0");
    all.ST_11002_IMID = QStringLiteral(" ");
    all.loescheSatzinDB();
    EXPECT_EQ(count("SELECT COUNT(*) FROM ST_11000"), 0);
    EXPECT_EQ(count("SELECT COUNT(*) FROM ST_11100"), 0);
}

} // namespace
