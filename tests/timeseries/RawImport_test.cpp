/*
 * Turns small raw exports into stored readings on a real database and compares codes, messages and
 * rows. TRawImport::open() reads the import mask, finds the caption row and splits the file;
 * load() then stores the readings of that import or raises an error that leaves the stored ones
 * alone. The tests run tables of cases that change a mask element or a detail of the file, with
 * the shift mask as the usual base. Since the cases of a loop share one database, they either
 * clear the readings first, count on a load replacing its own import, or prove that nothing
 * changed.
 */
#include "timeseries/RawImport.h"

#include "core/WriteScope.h"
#include "timeseries/F_DataLoad.h"
#include "timeseries/ImportErrors.h"
#include "timeseries/ReadingBatch.h"
#include "tests/support/QtPrinters.h"
#include "tests/timeseries/ImportTestSupport.h"

using namespace importtest;
using seriesdb::exec;
using seriesdb::scalar;

namespace {

// Adds two shortcuts to the shared database fixture: one runs both steps of an import, the other
// reads back what series 7 holds.
class RawImportTest : public seriesdb::SeriesDbTest {
protected:
    // Opens and loads; the open code, and the load's failure message.
    static int openAndLoad(const TImpDescData& d, const QByteArray& raw, QString* failure = nullptr,
                           TRawImport* out = nullptr)
    {
        // A caller that wants to ask the import afterwards passes its own object; otherwise a
        // local one serves for the call.
        TRawImport own;
        TRawImport& imp = out ? *out : own;
        const int code = imp.open(d, raw);
        // With any other code there is nothing to load. WrongFormat still goes on, because load()
        // is expected to refuse such a file with a message of its own.
        if (code == TRawImport::Success || code == TRawImport::WrongFormat) {
            try {
                imp.load();
            } catch (const EmyImportError& e) {
                // Only import errors are turned into a text; an exception of another type leaves
                // the helper and fails the test.
                if (failure)
                    *failure = e.message();
            }
        }
        return code;
    }

    // Date, date and time, caption, particle size and value of each reading.
    static QStringList stored()
    {
        // The series id comes first in each row text. Sorting by import id and running number
        // gives the order of the file, line by line and column by column, which the expected lists
        // rely on.
        return rows(QStringLiteral("SELECT ST_11104_ISID, ST_11115_DATE, ST_11116_TIME, ST_11130_CAPTION, "
                                   "ST_11140_P_SIZE, ST_11150_VALUE FROM ST_11100 WHERE ST_11101_MID = 7 "
                                   "ORDER BY ST_11102_IMID, ST_11103_RSID"));
    }
};

// The mask's CAPFIND selects how the caption row is found: by a search text, by line index (1),
// after an empty line (3), or not in the file at all because the mask brings its own (4). Each
// rule is tried with a file that fits and with one that does not.
TEST_F(RawImportTest, FindsTheCaptionRowByEveryRule)
{
    const QString base = mask(QStringLiteral("shift_mask.xml"));
    const QByteArray shift = fixture(QStringLiteral("shift.csv"));
    // The caption row is the very first line, so the head is empty and there is no blank line to
    // search for.
    const QByteArray headless = "Date;Time;10 nm;25 nm;100 nm\n01.03.2024;08:00:00;1;2;3\n";
    // Data from the first line on, for the rule where the mask itself holds the captions.
    const QByteArray noHead = "01.03.2024;08:00:00;1;2;3\n01.03.2024;08:00:01;4;5;6\n";
    QByteArray crCrLf = shift;
    // The doubled CR must neither add empty lines nor change the line counts.
    crCrLf.replace("\r\n", "\r\r\n");
    // headLines counts the lines above the caption row. Both counts are 0 for a file that could
    // not be opened.
    struct Case {
        const char* name;
        QString mask;
        QByteArray raw;
        int code;
        int headLines;
        int dataLines;
    };
    // CAPROW counts from zero: index 3 is the fourth line and leaves three head lines. Code 10
    // comes when the rule points to no line or is unknown, and 12 when the search text is nowhere,
    // when the index is empty or when the rule is written with a blank.
    const Case cases[] = {
        {"search text", base, shift, 0, 3, 3},
        {"CR CR LF line ends", base, crCrLf, 0, 3, 3},
        {"line index", withElement(withElement(base, "CAPFIND", "1"), "CAPROW", "3"), shift, 0, 3, 3},
        {"after the empty line", withElement(base, "CAPFIND", "3"), shift, 0, 3, 3},
        {"the mask's own caption row",
         withElement(withElement(base, "CAPFIND", "4"), "CAPSEARCH", "Date;Time;10 nm;25 nm;100 nm"), noHead, 0, 0, 2},
        {"search text in the first line", base, headless, 0, 0, 1},
        {"line index outside the file", withElement(withElement(base, "CAPFIND", "1"), "CAPROW", "40"), shift, 10, 0, 0},
        {"no empty line", withElement(base, "CAPFIND", "3"), headless, 10, 0, 0},
        {"unknown rule", withElement(base, "CAPFIND", "7"), shift, 10, 0, 0},
        {"search text nowhere", withElement(base, "CAPSEARCH", "Nowhere"), shift, 12, 0, 0},
        {"empty line index", withElement(withElement(base, "CAPFIND", "1"), "CAPROW", ""), shift, 12, 0, 0},
        {"rule with blanks", withElement(base, "CAPFIND", " 0"), shift, 12, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TRawImport imp;
        EXPECT_EQ(imp.open(description(c.mask), c.raw), c.code) << imp.message().toStdString();
        EXPECT_EQ(imp.head().size(), c.headLines);
        EXPECT_EQ(imp.dataLineCount(), c.dataLines);
        if (c.code == 0) {
            EXPECT_EQ(imp.message(), QStringLiteral("set caption successful"));
            // Captions count from 0 here, so index 2 is the third column, the first one with
            // values. It holds for captions taken from the mask as well.
            EXPECT_EQ(imp.captions().value(2), QStringLiteral("10 nm"));
            EXPECT_EQ(imp.dataFields(0).value(0), QStringLiteral("01.03.2024"));
        }
    }
    TRawImport imp;
    // A file without its caption row, delimiter lines only among them: what
    // was expected is named, and nothing stored is touched.
    const std::pair<QString, QByteArray> missing[] = {{QStringLiteral("Nowhere"), shift},
                                                      {QStringLiteral("Date"), ";;;;\n;;;;\n;;;;\n"}};
    for (const auto& [searched, raw] : missing) {
        // The same object is opened again and again, so each open() has to replace the message of
        // the one before.
        imp.open(description(withElement(base, "CAPSEARCH", searched)), raw);
        EXPECT_EQ(imp.message(), "The file holds no caption row: the import mask looks for a line containing \"" +
                                     searched + "\". Nothing was loaded and the readings stored before stay.");
    }
    imp.open(description(withElement(base, "CAPFIND", "7")), shift);
    EXPECT_EQ(imp.message(), QStringLiteral("The file holds no caption row where the import mask looks for it "
                                            "(caption rule 7), so it cannot be loaded with this mask. Choose "
                                            "another import mask of the device and import again. Nothing was "
                                            "loaded; the readings stored before stay."));
    // After three opens the list holds a single notice, so notices do not pile up from one open()
    // to the next.
    EXPECT_EQ(imp.notices(), QStringList{QStringLiteral("end find Caption")});
    EXPECT_FALSE(imp.canLoad());
}

// Each case loads a small file into an emptied table and compares the complete rows, so that a
// value shifted to a neighbouring column or caption is noticed.
TEST_F(RawImportTest, StoresTheReadingsOfEachLayout)
{
    // A mask without date and time reading columns 3 to 5 of ";" lines.
    const QString plain = withElement(withElement(mask(QStringLiteral("shift_mask.xml")), "DATETIME_SEP", "0"),
                                      "P_size", "0");
    // For files whose date and time share the first column: the values then start at column 2.
    const QString oneColumn = withElement(withElement(withElement(plain, "DATETIME_SEP", "2"), "DATE", "1"),
                                          "VALUESTART", "2");
    // The expected readings are written as stored() returns them: series id, date, date and time,
    // caption, size, value.
    struct Case {
        const char* name;
        QString mask;
        QByteArray raw;
        QString delimiter;
        QString maskCode;
        QStringList readings;
    };
    // Columns count from 1. Separator rule 0 leaves date and time NULL. A VALUEEND of 9 stops at
    // the last caption. With TYP 1, 03.12.2019 is the 12th of March, and both 10:00 and 10.00.01
    // are read as times. The cell NULL becomes a reading without value. Lines with a time but no
    // date take the sampling date 01.03.2024, and a mask without both columns stores 01.01.1900
    // 12:00:00.
    const Case cases[] = {
        {"decimal comma, columns 3 to 5", plain, "Date;B;C3;C4;C5\na;b;1,5;2;3\n", ";", "2",
         {"0|<null>|<null>|C3|0|1.5", "0|<null>|<null>|C4|0|2", "0|<null>|<null>|C5|0|3"}},
        {"last value column beyond the captions", withElement(plain, "VALUEEND", "9"),
         "Date;B;C3;C4;C5;C6\n1;2;3;4;5;6\n", ";", "2",
         {"0|<null>|<null>|C3|0|3", "0|<null>|<null>|C4|0|4", "0|<null>|<null>|C5|0|5", "0|<null>|<null>|C6|0|6"}},
        {"date and time split at a blank",
         withElement(withElement(oneColumn, "DATETIME_SEP", "2").replace("<DATETIME_SEP>", "<DATETIME_SEP SEP=\" \">"),
                     "VALUEEND", "2"),
         "Date;V;W\n12.03.2019 14:05:00;5;6\n", ";", "2", {"0|12.03.2019|12.03.2019 14:05:00|V|0|5"}},
        {"month first", withElement(withElement(mask(QStringLiteral("shift_mask.xml")), "P_size", "0"), "DATE", "1")
                            .replace("TYP=\"0\"", "TYP=\"1\""),
         "Date;Time;A;B;C\n03.12.2019;10:00;1;2;3\n3.12.2019;10.00.01;4;5;6\n", ";", "2",
         {"0|12.03.2019|12.03.2019 10:00:00|A|0|1", "0|12.03.2019|12.03.2019 10:00:00|B|0|2",
          "0|12.03.2019|12.03.2019 10:00:00|C|0|3", "0|12.03.2019|12.03.2019 10:00:01|A|0|4",
          "0|12.03.2019|12.03.2019 10:00:01|B|0|5", "0|12.03.2019|12.03.2019 10:00:01|C|0|6"}},
        {"a leading empty field keeps its column", withElement(plain, "VALUEEND", "3"), "Date\tB\tC\n\tb\t5\n",
         "\t", "2", {"0|<null>|<null>|C|0|5"}},
        {"series id column, sizes from the captions",
         withElement(withElement(withElement(plain, "RID", "1"), "P_size", "1"), "VALUEEND", "4"),
         "Date;B;25 nm;10.5 nm\n42;b;1;2\n43;b;3;NULL\n", ";", "2",
         {"42|<null>|<null>|25 nm|25|1", "42|<null>|<null>|10.5 nm|10.5|2", "43|<null>|<null>|25 nm|25|3",
          "43|<null>|<null>|10.5 nm|10.5|<null>"}},
        {"two caption fields get the sampling date", withElement(withElement(mask(QStringLiteral("shift_mask.xml")), "P_size", "0"), "VALUEEND", "3"),
         "Date Time;Value\n08:00:00;5\n", ";", "2", {"0|01.03.2024|01.03.2024 08:00:00|Value|0|5"}},
        {"mask code 301 puts the sampling date in front",
         withElement(withElement(withElement(withElement(plain, "DATETIME_SEP", "1"), "VALUESTART", "3"), "VALUEEND", "4"),
                     "CAPSEARCH", "Time"),
         "Time;A;B\n08:00:00;1;2\n", ";", "301",
         {"0|01.03.2024|01.03.2024 08:00:00|A|0|1", "0|01.03.2024|01.03.2024 08:00:00|B|0|2"}},
        {"no date and time columns", withoutElement(withoutElement(withElement(plain, "DATETIME_SEP", "1"), "DATE"), "TIME"),
         "Date;B;C\n1;2;3\n", ";", "2",
         {"0|01.01.1900|01.01.1900 12:00:00|C|0|3"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Empties the table, since stored() would otherwise list readings left over from the case
        // before.
        exec(QStringLiteral("DELETE FROM ST_11100"));
        QString failure;
        TRawImport imp;
        openAndLoad(description(c.mask, c.delimiter, c.maskCode), c.raw, &failure, &imp);
        EXPECT_EQ(failure, QString()) << imp.message().toStdString();
        EXPECT_EQ(stored(), c.readings);
        // The import's own count has to agree with the rows found in the table.
        EXPECT_EQ(imp.loadCount(), c.readings.size());
    }
    TRawImport imp;
    // Index 6 is the case with two caption fields, so a case inserted before it shifts this
    // number.
    imp.open(description(cases[6].mask), cases[6].raw);
    EXPECT_EQ(imp.captions(), QStringList({"Date", "Date Time", "Value"}));
    // The preview shows the sampling date where captions() has the added "Date", because that
    // column is filled from the description and not from the file.
    EXPECT_EQ(imp.previewCaptions(), QStringList({"01.03.2024", "Date Time", "Value"}));
}

// The counter writes the time as day of the year with a fraction. For 1.234567E+02, day 123 of the
// leap year 2024 is 2 May, and 0.4567 of a day is 39458.88 seconds, or 10:57:38.880. The year
// comes from the sampling date.
TEST_F(RawImportTest, CounterLinesOfTheDemoMask)
{
    TImpDescData d = description(QString(), QStringLiteral("\t"), QString());
    d.lang = QStringLiteral("1");
    // The mask comes from the database here and not from a fixture. The records have to be fetched
    // before SetMASKFromREC() can choose one of them.
    ASSERT_TRUE(d.SetMAskCodeINFOFromDB(QStringLiteral("3")));
    d.SetMASKFromREC(0);
    ASSERT_EQ(d.ST_11020_MAskCodeSET(), QStringLiteral("1"));

    TRawImport imp;
    ASSERT_EQ(openAndLoad(d, fixture(QStringLiteral("cpc.txt")), nullptr, &imp), 0) << imp.message().toStdString();
    EXPECT_EQ(imp.dataFields(0), QStringList({"02.05.2024", "10:57:38.880", "4711"}));
    // A count that is missing in the file shows as the text NULL in the preview and is stored as a
    // reading without value.
    EXPECT_EQ(imp.dataFields(1).value(2), QStringLiteral("NULL"));
    EXPECT_EQ(rows("SELECT ST_11150_VALUE, ST_11151_VALUE_UNIT, ST_11141_P_SIZE_UNIT, ST_11140_P_SIZE FROM ST_11100 "
                   "ORDER BY ST_11103_RSID"),
              QStringList({"4711|511|510|0", "<null>|511|510|0", "12|511|510|0"}));
    EXPECT_EQ(scalar("SELECT ST_11116_TIME FROM ST_11100 WHERE ST_11103_RSID = 1").toDateTime(),
              QDateTime(QDate(2024, 5, 2), QTime(10, 57, 38, 880), Qt::UTC));
    // The third line begins the year: day 1 with no fraction is 01.01.2024 at midnight.
    EXPECT_EQ(scalar("SELECT ST_11116_TIME FROM ST_11100 WHERE ST_11103_RSID = 3").toDateTime(),
              QDateTime(QDate(2024, 1, 1), QTime(0, 0), Qt::UTC));
    // The same day number with a sampling date in 2019, which is no leap year, falls one day
    // later, on 3 May. The day and month of the sampling date play no part.
    EXPECT_EQ(TRawImport::convertCpcLine(QStringLiteral("1.234567E+02\t4711"), QStringLiteral("24.12.2019")),
              QStringLiteral("03.05.2019\t10:57:38.880\t4711"));
    TRawImport single;
    // A file of one data line without any head, which also checks the singular in the report.
    ASSERT_EQ(openAndLoad(d, "1.234567E+02\t4711\n", nullptr, &single), 0);
    EXPECT_TRUE(single.loadReport().startsWith("1 reading of sample 1 stored")) << single.loadReport().toStdString();

    // Another device's export read with the counter mask: its head line is
    // named with what it holds, and nothing stored changes.
    const QStringList before = rows("SELECT * FROM ST_11100 ORDER BY ST_11103_RSID");
    TRawImport other;
    // The first line does not begin with a day number, so open() fails here and the good second
    // line does not help.
    EXPECT_EQ(other.open(d, "#mSEMS SN:103\tScan 1\r\n1.234567E+02\t4711\r\n"), TRawImport::Failed);
    // The TAB inside the quoted line appears as a blank, while the delimiter is named by its word.
    EXPECT_EQ(other.message(),
              QStringLiteral("Line 1 is not a line of the counter export that the import mask reads: it holds "
                             "\"#mSEMS SN:103 Scan 1\", where such a line begins with the day of the year in exponent "
                             "notation (like 1.234567E+02). The caption row is the import mask's own, \"Date Time "
                             "Count\"; the data start at line 1. The columns are split at the delimiter TAB. Choose "
                             "another import mask, or another delimiter with the button \"OPTION > TAB\" of the "
                             "sample's panel, and import again. Nothing was loaded; the readings stored before stay."));
    EXPECT_EQ(rows("SELECT * FROM ST_11100 ORDER BY ST_11103_RSID"), before);
}

// A load deletes and writes by series and import id together. The rows prepared here share one of
// the two with the import, so a delete that looked at a single column would take them away.
TEST_F(RawImportTest, ASecondLoadReplacesOnlyItsOwnImport)
{
    // Sample 1 already has import id 4, while the description below comes with 0.
    exec("INSERT INTO ST_11000 (ST_11001_MID, ST_11002_IMID, ST_11003_SID) VALUES (7, 4, 1)");
    // Same series, other import: must survive both loads.
    exec("INSERT INTO ST_11100 (ST_11101_MID, ST_11102_IMID, ST_11103_RSID, ST_11104_ISID, ST_11150_VALUE) "
         "VALUES (7, 5, 1, 0, 99)");
    exec("INSERT INTO ST_11100 (ST_11101_MID, ST_11102_IMID, ST_11103_RSID, ST_11104_ISID, ST_11150_VALUE) "
         "VALUES (8, 4, 1, 0, 98)");
    // The tab's position id (0) gives way to the stored row's import id.
    const TImpDescData d = description(mask(QStringLiteral("shift_mask.xml")));
    TRawImport imp;
    ASSERT_EQ(imp.open(d, fixture(QStringLiteral("shift.csv"))), 0);
    ASSERT_TRUE(imp.load());
    // The second load starts again at running number 1. Three lines with three value columns give
    // 9 readings, not 18.
    ASSERT_TRUE(imp.load());
    EXPECT_EQ(imp.importId(), QStringLiteral("4"));
    // Grouped by series and import: the loaded import has 9 readings numbered 1 to 9, and the two
    // foreign rows are unchanged.
    EXPECT_EQ(rows("SELECT ST_11101_MID, ST_11102_IMID, COUNT(*), MIN(ST_11103_RSID), MAX(ST_11103_RSID) "
                   "FROM ST_11100 GROUP BY 1, 2 ORDER BY 1, 2"),
              QStringList({"7|4|9|1|9", "7|5|1|1|1", "8|4|1|1|1"}));
    // The sizes come from the captions "10 nm", "25 nm" and "100 nm"; the same two unit numbers go
    // with every reading.
    EXPECT_EQ(rows("SELECT ST_11140_P_SIZE, ST_11141_P_SIZE_UNIT, ST_11151_VALUE_UNIT FROM ST_11100 "
                   "WHERE ST_11101_MID = 7 AND ST_11102_IMID = 4 AND ST_11103_RSID <= 3 ORDER BY ST_11103_RSID"),
              QStringList({"10|510|400", "25|510|400", "100|510|400"}));
}

// Some faults are found by open(), others not before load(). Wherever an import stops, by an error
// or by the user, the earlier readings and the description row must be the same as before it.
TEST_F(RawImportTest, BrokenInputsLeaveEverythingAsItWas)
{
    const QString base = mask(QStringLiteral("shift_mask.xml"));
    const QByteArray shift = fixture(QStringLiteral("shift.csv"));
    // An earlier import of the sample with its description.
    exec("INSERT INTO ST_11000 (ST_11001_MID, ST_11002_IMID, ST_11003_SID, ST_11030_LOADSUCCESS, ST_11060_REM) "
         "VALUES (7, 0, 1, 2, '9')");
    {
        // Stores nine readings first, so that a lost or doubled row can be seen afterwards.
        TRawImport earlier;
        ASSERT_EQ(earlier.open(description(base), shift), 0);
        ASSERT_TRUE(earlier.load());
    }
    const QStringList readingsBefore = readings();
    const QStringList descriptionsBefore = rows("SELECT * FROM ST_11000");
    ASSERT_EQ(readingsBefore.size(), 9);

    // The long cell consists of digits, so the length of the line is the one thing to complain
    // about.
    QByteArray longLine = "Head\nDate;Time;A;B;C\n01.03.2024;08:00:00;" + QByteArray(2 * 1024 * 1024, '1') + "\n";
    QByteArray badCell = shift;
    badCell.replace("1,5", "1,5x");
    // The message is compared by its beginning. With cancel set, the case expects no message,
    // since the load is stopped through its callback.
    struct Case {
        const char* name;
        QString mask;
        QByteArray raw;
        QString delimiter;
        int code;
        QString message;
        bool cancel;
    };
    // Code 0 together with a message means that the file opens well and load() finds the fault, as
    // with the line that ends early or the cell "1,5x". With the wrong delimiter, open() already
    // answers 11 and load() still raises its own error. An empty line, the end mark or a line of
    // bare delimiters directly below the captions leaves no data at all, which is code 12.
    const Case cases[] = {
        {"truncated last line", base, fixture(QStringLiteral("truncated.csv")), ";", 0, "Line 7 has no column 5.", false},
        {"wrong delimiter", base, shift, "|", 11,
         "The caption row has 1 columns, fewer than the first value column 3: wrong delimiter or mask ?", false},
        {"caption row narrower than the first value column", withElement(base, "CAPSEARCH", "Count"),
         "Count\n15\n16\n", ";", 0,
         "The caption row has 1 columns, fewer than the first value column 3: wrong delimiter or mask ?", false},
        {"non-numeric cell", base, badCell, ";", 0, "Line 5, column 3: \"1,5x\" is not a number.", false},
        {"a 2 MiB line", base, longLine, ";", 12, "The raw file cannot be imported: Line 3 is longer than 1 MiB.", false},
        {"not well-formed XML", mask(QStringLiteral("broken_mask.xml")), shift, ";", 12,
         "The import mask of the sample cannot be used: The import mask is not well-formed XML", false},
        {"missing VALUESTART", withoutElement(base, "VALUESTART"), shift, ";", 12,
         "The import mask of the sample cannot be used: LOST VALUESTART in MASKfile", false},
        {"unknown size unit", withElement(base, "CAP_SIZEDIM", "furlong"), shift, ";", 12, "Error Dimens OB furlong",
         false},
        {"no delimiter", base, shift, "", 12, "The raw file cannot be imported: The import description names no column delimiter.",
         false},
        {"cancel at half way", base, shift, ";", 0, "", true},
        {"no data line", base, "Head\r\nDate;Time;10 nm;25 nm;100 nm\r\n", ";", 12,
         "The file holds no data line below its caption row", false},
        {"a blank line right after the captions", base,
         "Date;Time;10 nm;25 nm;100 nm\n\n01.03.2024;08:00:00;1;2;3\n", ";", 12,
         "The file holds no data line below its caption row", false},
        {"only the end mark below the captions", base, "Date;Time;10 nm;25 nm;100 nm\nEND\n", ";", 12,
         "The file holds no data line below its caption row", false},
        {"lines of delimiters only below the captions", base, "Date;Time;10 nm;25 nm;100 nm\n;;;;\n ; ;;;\n", ";",
         12, "The file holds no data line below its caption row", false},
        {"lines of the bar delimiter only", base, "Date|Time|10 nm|25 nm|100 nm\n||||\n||||\n", "|", 12,
         "The file holds no data line below its caption row", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TRawImport imp;
        const int code = imp.open(description(c.mask, c.delimiter), c.raw);
        EXPECT_EQ(code, c.code) << imp.message().toStdString();
        // Tells the two kinds of cases apart: after these codes the message is expected from
        // load(), after the others from open().
        const bool read = code == TRawImport::Success || code == TRawImport::WrongFormat;
        QString message = read ? QString() : imp.message();
        if (read) {
            int calls = 0;
            try {
                // Counts the calls and, in the cancel case, answers false from half of the total
                // on.
                const bool stored = imp.load([&](int done, int total) {
                    ++calls;
                    return !c.cancel || done < total / 2;
                });
                // A cancelled load returns false and does not raise, so a caller can tell it from
                // an error.
                EXPECT_EQ(stored, !c.cancel);
            } catch (const EmyImportError& e) {
                message = e.message();
            }
            // The second call is the one answered with false; no further call may follow it.
            if (c.cancel)
                EXPECT_EQ(calls, 2);
        } else {
            // After a failed open() there is nothing to store, and load() raises an error instead
            // of quietly doing nothing.
            EXPECT_THROW(imp.load(), EmyImportError);
        }
        EXPECT_TRUE(c.message.isEmpty() ? message.isEmpty() : message.startsWith(c.message)) << message.toStdString();
        EXPECT_FALSE(imp.loaded());
        // Complete rows are compared, not counts, so a reading replaced by another would be found
        // too.
        EXPECT_EQ(readings(), readingsBefore);
        EXPECT_EQ(rows("SELECT * FROM ST_11000"), descriptionsBefore);

        // The import as the tab runs it: a failure changes only result and message.
        if (code == TRawImport::Failed) {
            // Gives the description the marks of an earlier import, in order to see which of them
            // a failed one overwrites.
            TImpDescData d = description(c.mask, c.delimiter);
            d.ST_11070_Imp_Head = QStringLiteral("old head");
            d.ST_11030_LoadSuccess = QStringLiteral("2");
            d.ST_11060_REM = QStringLiteral("9");
            d.ST_11019_STATUS = 3;
            // The result is given three ways: as the return value, as RUECK with ErrorMeld in the
            // description, and as the message shown.
            EXPECT_EQ(ImportRawFile(d, c.raw), 12);
            EXPECT_EQ(d.RUECK, 12);
            EXPECT_EQ(d.ErrorMeld, imp.message());
            EXPECT_EQ(msgs.lastText(), imp.message());
            // Head, success mark and remark still describe the readings that are stored, so a
            // failed import has to leave them.
            EXPECT_EQ(QStringList({d.ST_11070_Imp_Head, d.ST_11030_LoadSuccess, d.ST_11060_REM}),
                      QStringList({"old head", "2", "9"}));
            EXPECT_EQ(d.ST_11019_STATUS, 3);
        }
    }
}

// A delimiter at the end of a line opens one more, empty field, which is a reading without value.
// A line that stops before that delimiter lacks the column and is refused.
TEST_F(RawImportTest, AnEmptyLastFieldIsAnEmptyValue)
{
    // Particle sizes from the captions are turned off, because captions such as A, B and C hold no
    // number.
    const QString base = withElement(mask(QStringLiteral("shift_mask.xml")), "P_size", "0");
    struct Case {
        const char* name;
        QString mask;
        QByteArray raw;
        QString delimiter;
        int columns;           // of the preview
        QStringList values;    // stored, in order
        QString failure;
    };
    // "1;2;" after date and time fills five columns, the last one empty; "1;2" fills four and
    // fails at column 5. A delimiter at the end of the caption row adds no column, so a TAB export
    // that closes each line with a TAB still counts five.
    const Case cases[] = {
        {"the mask reaches the empty last column", base, "Date;Time;A;B;C\n01.03.2024;08:00:00;1;2;\n", ";", 5,
         {"1", "2", "<null>"}, ""},
        {"every line of a TAB export ends with a TAB", base,
         "Date\tTime\tA\tB\tC\t\r\n01.03.2024\t08:00:00\t1\t2\t\t\r\n01.03.2024\t08:00:01\t4\t\t6\t\r\n", "\t", 5,
         {"1", "2", "<null>", "4", "<null>", "6"}, ""},
        {"a caption row ending in the delimiter names no further column", withElement(base, "VALUEEND", "4"),
         "Date;Time;A;B;\n01.03.2024;08:00:00;1;2;\n", ";", 4, {"1", "2"}, ""},
        {"an empty first and last field", withElement(withElement(base, "VALUESTART", "1"), "DATETIME_SEP", "0"),
         "Date;B;C\n;5;\n", ";", 3, {"<null>", "5", "<null>"}, ""},
        {"a line that ends early still lacks the column", base, "Date;Time;A;B;C\n01.03.2024;08:00:00;1;2\n", ";",
         5, {}, "Line 2 has no column 5. Nothing was loaded; the readings stored before stay."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The values are read without a filter, so the readings of the previous case have to go
        // first.
        exec(QStringLiteral("DELETE FROM ST_11100"));
        TRawImport imp;
        QString failure;
        EXPECT_EQ(openAndLoad(description(c.mask, c.delimiter), c.raw, &failure, &imp), 0)
            << imp.message().toStdString();
        EXPECT_EQ(imp.columnCount(), c.columns);
        // Holds for the line that is too short as well: opening does not find that fault, load()
        // does.
        EXPECT_TRUE(imp.canLoad());
        EXPECT_EQ(failure, c.failure);
        // For the failing case the list is empty, so the two values before the missing column were
        // not kept either.
        EXPECT_EQ(rows(QStringLiteral("SELECT ST_11150_VALUE FROM ST_11100 ORDER BY ST_11103_RSID")), c.values);
    }
}

// A file the mask does not fit is shown with the load off; the message says
// which line was taken as the caption row and what it holds, how the
// delimiter split it, where another delimiter is chosen, and that the
// readings stored before stay.
TEST_F(RawImportTest, TheFormCheckSaysWhatItFound)
{
    const QString base = mask(QStringLiteral("shift_mask.xml"));
    const QByteArray shift = fixture(QStringLiteral("shift.csv"));
    // The button named by the caption it carries for the description's delimiter.
    const auto advice = [](const char* caption) {
        // Builds the closing advice, which differs between the cases in the caption of the button
        // alone.
        return QStringLiteral("If the file uses another delimiter, choose it with the button \"%1\" of the sample's "
                              "panel and import again. Nothing was loaded; the readings stored before stay.")
            .arg(QLatin1String(caption));
    };
    // Every text in `said` must occur somewhere in the message, while the notices have to match
    // completely.
    struct Case {
        const char* name;
        QString mask;
        QByteArray raw;
        QString delimiter;
        int code;
        QStringList said;    // the message holds each
        QStringList notices;
    };
    // Code 11 comes when the first field below the captions is no date, time or number. A
    // delimiter that splits nothing shows up this way too, since the whole line is then the first
    // field. The last case opens with code 0: seven columns against a last value column of 5 bring
    // a notice, because columns 6 and 7 would be left out.
    const Case cases[] = {
        {"a delimiter that splits nothing", base, shift, "|", 11,
         {"The file does not have the form the import mask expects. Line 4 was taken as the caption row: "
          "\"Date;Time;10 nm;25 nm;100 nm\". Its first data line, line 5, begins with \"01.03.2024;08:00:00;1,5;2;3\", "
          "which is not a date, a time or a number. The columns were split at the delimiter \"|\": 1 column(s) in "
          "the caption row, 1 in line 5. " + advice("OPTION > |")},
         {}},
        {"TAB on a semicolon file", base, shift, "\t", 11,
         {"Line 4 was taken as the caption row", "The columns were split at the delimiter TAB: 1 column(s)",
          advice("OPTION > TAB")},
         {}},
        {"a wrong first field where the delimiter splits", base, "Date;Time;A;B;C\nabc;08:00:00;1;2;3\n", ";", 11,
         {"Line 1 was taken as the caption row: \"Date;Time;A;B;C\".", "line 2, begins with \"abc\"",
          "delimiter \";\": 5 column(s) in the caption row, 5 in line 2.", advice("OPTION > ;")},
         {}},
        {"the mask's own caption row",
         withElement(withElement(base, "CAPFIND", "4"), "CAPSEARCH", "Date;Time;A;B;C"), "x;08:00:00;1;2;3\n", ";",
         11,
         {"The caption row is the import mask's own, \"Date;Time;A;B;C\"; the data start at line 1. Its first data "
          "line, line 1, begins with \"x\"",
          advice("OPTION > ;")},
         {}},
        {"columns after the mask's last value column", base, "Date;Time;A;B;C;D;E\n01.03.2024;08:00:00;1;2;3;4;5\n",
         ";", 0, {"set caption successful"},
         {"Is this the right mask ? Please controll the Data !  5\nThe file has 7 columns at the delimiter \";\"; "
          "the mask's last value column is 5, so the columns from 6 on would not be stored."}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TRawImport imp;
        EXPECT_EQ(imp.open(description(c.mask, c.delimiter), c.raw), c.code);
        for (const QString& part : c.said)
            EXPECT_TRUE(imp.message().contains(part)) << imp.message().toStdString() << "\nlacks: " << part.toStdString();
        EXPECT_EQ(imp.notices(), c.notices);
        // Also false for the case with code 0: success in opening does not by itself release the
        // load, so a caller has to ask canLoad() too.
        EXPECT_FALSE(imp.canLoad());
    }
}

// The data end at a line without values; lines with text after it are named
// in the load's report, so that a part of a file is never reported as all
// of it. The mask's end mark ends the data as the file says.
TEST_F(RawImportTest, TheReportNamesLinesLeftAfterTheData)
{
    // One caption line and one data line are put together in different ways, so each line number
    // in the report can be counted off.
    const QByteArray captions = "Date;Time;10 nm;25 nm;100 nm\n";
    const QByteArray line = "01.03.2024;08:00:00;1;2;3\n";
    // The added text is empty where the report should say nothing about remaining lines.
    struct Case {
        const char* name;
        QByteArray raw;
        QString after;    // what the report adds
    };
    const Case cases[] = {
        {"two exports joined with an empty line between", captions + line + "\n" + captions + line,
         " The data end at line 3, which holds no values; 2 line(s) with text after it (lines 4 to 5) were not "
         "read."},
        {"a line of delimiters, then a sum", captions + line + ";;;;\n\nSum;;1;2;3\n\n",
         " The data end at line 3, which holds no values; 1 line(s) with text after it (lines 5 to 5) were not "
         "read."},
        {"empty lines only", captions + line + "\n\n \n", ""},
        {"the end mark, then more", captions + line + "END\n" + line, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TRawImport imp;
        ASSERT_EQ(openAndLoad(description(mask(QStringLiteral("shift_mask.xml"))), c.raw, nullptr, &imp), 0);
        EXPECT_TRUE(imp.loadReport().startsWith("3 readings of sample 1 stored")) << imp.loadReport().toStdString();
        // Comparing the end of the report also proves that nothing is added in the cases with an
        // empty text.
        EXPECT_TRUE(imp.loadReport().endsWith("lines 2 to 2 of the file)." + c.after)) << imp.loadReport().toStdString();
    }
}

// Readings outside the sample's start and stop are stored, and the report
// says how many, since the timeline draws none of them for the sample.
TEST_F(RawImportTest, TheReportCountsTheReadingsOutsideTheSample)
{
    const QByteArray captions = "Date;Time;10 nm;25 nm;100 nm\n";
    // Start and stop are full hours. A start of -1 stores no row for the sample at all.
    struct Case {
        const char* name;
        int start;           // the sample's hours on 01.03.2024; -1: no times
        int stop;
        QByteArray lines;
        QString after;       // what the report adds
    };
    // The common end of the sentence; the cases put "All of them lie" or the number of readings in
    // front of it.
    const QString window = QStringLiteral(" outside the sample's start and stop (01.03.2024 09:00:00 to 01.03.2024 "
                                          "10:00:00). The timeline draws and counts, for each point of the sample, "
                                          "the readings within the times of that point's activity.");
    // Readings are counted, not lines: one line outside gives 3, and when both lines are outside
    // the report says "All of them" instead of 6. Start and stop themselves belong to the sample.
    // A line without date and time cannot lie within it and counts as outside.
    const Case cases[] = {
        {"all before the start", 9, 10,
         "01.03.2024;08:00:00;1;2;3\n01.03.2024;08:04:00;1;2;3\n", " All of them lie" + window},
        {"one line inside", 9, 10,
         "01.03.2024;08:00:00;1;2;3\n01.03.2024;09:30:00;1;2;3\n", " 3 of them lie" + window},
        {"the stop itself is inside", 9, 10,
         "01.03.2024;09:00:00;1;2;3\n01.03.2024;10:00:00;1;2;3\n", ""},
        {"a line without a time stamp", 9, 10,
         "01.03.2024;09:30:00;1;2;3\n;;1;2;3\n", " 3 of them lie" + window},
        {"a sample without times", -1, -1, "01.03.2024;08:00:00;1;2;3\n", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Removes the times of the previous case, so that each case has one sample row or none.
        exec("DELETE FROM ST_3000");
        if (c.start >= 0)
            exec("INSERT INTO ST_3000 (ST_3001_MID, ST_3003_SID, ST_3014_SAMP_START, ST_3015_SAMP_STOP) "
                 "VALUES (7, 1, ?, ?)",
                 {QDateTime(QDate(2024, 3, 1), QTime(c.start, 0)), QDateTime(QDate(2024, 3, 1), QTime(c.stop, 0))});
        TRawImport imp;
        ASSERT_EQ(openAndLoad(description(mask(QStringLiteral("shift_mask.xml"))), captions + c.lines, nullptr, &imp),
                  0);
        EXPECT_TRUE(imp.loadReport().endsWith("of the file)." + c.after)) << imp.loadReport().toStdString();
    }
}

// Readings are stored in batches of kRows, and a line's three readings may be split between two of
// them. The cases put the fault or the end of the file right at the edges, where a reading could
// be lost, stored twice or given the wrong line.
TEST_F(RawImportTest, BatchesStoreEveryReadingOrNone)
{
    // Three readings a line, one second apart; reading r (1-based) of the load is line (r - 1) / 3 + 3, column
    // (r - 1) % 3 + 3, and `badReading` is no number.
    const QString base = mask(QStringLiteral("shift_mask.xml"));
    // Each value is its reading's number less one, so number, value and position in the file can
    // be worked out from one another. A bad cell is "x" and its value column counted from 0.
    const auto file = [](int lines, int badReading) {
        QByteArray raw = "Head\nDate;Time;10 nm;25 nm;100 nm\n";
        for (int i = 0; i < lines; ++i) {
            // One second more per line: the number of different times in the table is then the
            // number of lines.
            raw += "01.03.2024;" + QTime(8, 0).addSecs(i).toString(QStringLiteral("HH:mm:ss")).toLatin1();
            for (int c = 0; c < 3; ++c)
                raw += (3 * i + c + 1 == badReading) ? ";x" + QByteArray::number(c) : ";" + QByteArray::number(3 * i + c);
            raw += "\n";
        }
        return raw;
    };
    constexpr int n = TReadingBatch::kRows;
    {
        // The block takes its four shared and seven parameters a reading, and nothing of its body.
        kelpo::WriteScope scope(NDM->IBDb1);
        EXPECT_EQ(scope.statement(TReadingBatch::blockSql(n, 7)).paramCount(), 4 + 7 * n);
    }
    exec("INSERT INTO ST_11000 (ST_11001_MID, ST_11002_IMID, ST_11003_SID) VALUES (7, 0, 1)");
    {
        TRawImport earlier;
        ASSERT_EQ(earlier.open(description(base), fixture(QStringLiteral("shift.csv"))), 0);
        ASSERT_TRUE(earlier.load());
    }
    // Taken once for all cases. It stays valid because the failing cases come first in the table;
    // the successful ones replace these readings.
    const QStringList before = readings();
    // badReading counts from 1 over the whole file, and 0 means that every cell is a number.
    struct Case {
        const char* name;
        int lines;
        int badReading;
    };
    // With three readings a line, n lines fill exactly three batches, and five lines more leave 15
    // readings over. A fault in that tail must also undo the full batches stored before it.
    const Case cases[] = {
        {"the bad cell ends the first batch", 100, n},
        {"the bad cell opens the second batch", 100, n + 1},
        {"the bad cell is the tail's last", n + 5, 3 * (n + 5)},
        {"exactly three batches", n, 0},
        {"whole batches and a tail", n + 5, 0},
        {"fewer readings than a batch", 2, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TRawImport imp;
        ASSERT_EQ(imp.open(description(base), file(c.lines, c.badReading)), 0);
        QString failure;
        try {
            imp.load();
        } catch (const EmyImportError& e) {
            failure = e.message();
        }
        if (c.badReading) {
            // Traced for reading 5: the index is 4, so the line is 4 / 3 + 3 = 4, the column 4 % 3
            // + 3 = 4 and the cell "x1". The 3 added to the line stands for the head, the captions
            // and counting from 1.
            const int index = c.badReading - 1;
            EXPECT_EQ(failure, QStringLiteral("Line %1, column %2: \"x%3\" is not a number. Nothing was loaded; the "
                                              "readings stored before stay.")
                                   .arg(index / 3 + 3)
                                   .arg(index % 3 + 3)
                                   .arg(index % 3));
            EXPECT_FALSE(imp.loaded());
            // Full batches may have been sent before the bad cell, yet the table shows the earlier
            // import unchanged.
            EXPECT_EQ(readings(), before);
        } else {
            EXPECT_EQ(failure, QString());
            EXPECT_EQ(imp.loadCount(), 3 * c.lines);
            // Every reading once, numbered without a gap, each with its own line's time and value.
            EXPECT_EQ(rows("SELECT COUNT(*), MIN(ST_11103_RSID), MAX(ST_11103_RSID), COUNT(DISTINCT ST_11116_TIME), "
                           "SUM(ST_11150_VALUE) FROM ST_11100 WHERE ST_11101_MID = 7"),
                      QStringList{QStringLiteral("%1|1|%1|%2|%3")
                                      .arg(3 * c.lines)
                                      .arg(c.lines)
                                      .arg(qlonglong(3 * c.lines) * (3 * c.lines - 1) / 2)});
            // Looks at the first reading, the end of the first line and the very last reading, to
            // see that caption, size and value stay together across batches.
            EXPECT_EQ(rows("SELECT ST_11103_RSID, ST_11130_CAPTION, ST_11140_P_SIZE, ST_11150_VALUE FROM ST_11100 "
                           "WHERE ST_11101_MID = 7 AND ST_11103_RSID IN (1, 3, " + QString::number(3 * c.lines) +
                           ") ORDER BY 1"),
                      QStringList({"1|10 nm|10|0", "3|100 nm|100|2",
                                   QStringLiteral("%1|100 nm|100|%2").arg(3 * c.lines).arg(3 * c.lines - 1)}));
        }
    }
}

TEST_F(RawImportTest, AReadingTheDatabaseRefusesIsNamedAndNothingStays)
{
    // A series id beyond the column's range in the second batch: the batch is refused, and stored again one
    // reading at a time up to the culprit.
    const QString base = withElement(withElement(mask(QStringLiteral("shift_mask.xml")), "RID", "1"), "DATETIME_SEP",
                                     "0");
    QByteArray raw = "Date;B;10 nm;25 nm;100 nm\n";
    for (int i = 0; i < 100; ++i)
        raw += (i == 60 ? QByteArray("9999999999") : QByteArray::number(i)) + ";b;1;2;3\n";
    TRawImport imp;
    ASSERT_EQ(imp.open(description(base), raw), 0) << imp.message().toStdString();
    try {
        imp.load();
        // Reached when no exception came, which must count as a failure and not as a passed test.
        ADD_FAILURE() << "loaded";
    } catch (const EmyDBfehler& e) {
        // The message names line and column of the single refused reading, not the batch it was
        // sent with. Column 3 is the first value column, so the fault shows at the line's first
        // reading.
        EXPECT_TRUE(e.message().startsWith(QStringLiteral("Line 62, column 3: OB 11101 Error store value :1 <>")))
            << e.message().toStdString();
    }
    // The 60 good lines before it are gone as well.
    EXPECT_EQ(seriesdb::count("SELECT COUNT(*) FROM ST_11100"), 0);
}

// The same text goes in as UTF-8 without and with a byte order mark, as Latin-1 and as UTF-16. The
// micro sign shows whether the encoding was recognised, as its bytes differ between them.
TEST_F(RawImportTest, TheFileIsReadInEveryEncoding)
{
    const QString base = withElement(mask(QStringLiteral("shift_mask.xml")), "P_size", "0");
    const QString text = QStringLiteral("Kopf \u00B5\r\nDate;Time;A \u00B5m;B;C\r\n01.03.2024;08:00:00;1;2;3\r\n");
    // The length is given because the bytes are a byte order mark and not a text. The loop below
    // copies each character as it lies in memory, which fits this mark on a little-endian machine.
    QByteArray utf16le("\xFF\xFE", 2);
    for (QChar ch : text)
        utf16le += QByteArray(reinterpret_cast<const char*>(&ch), 2);
    const QByteArray encodings[] = {text.toUtf8(), "\xEF\xBB\xBF" + text.toUtf8(), text.toLatin1(), utf16le};
    for (const QByteArray& raw : encodings) {
        // Names the case by its first four bytes in hex, since the text itself looks the same in
        // each one.
        SCOPED_TRACE(raw.left(4).toHex().toStdString());
        TRawImport imp;
        ASSERT_EQ(imp.open(description(base), raw), 0) << imp.message().toStdString();
        EXPECT_EQ(imp.head(), QStringList{QStringLiteral("Kopf \u00B5")});
        // The sign has to survive in the captions too, because they are stored with every reading.
        EXPECT_EQ(imp.captions().value(2), QStringLiteral("A \u00B5m"));
        EXPECT_EQ(imp.dataFields(0), QStringList({"01.03.2024", "08:00:00", "1", "2", "3"}));
    }
}

// The shift mask takes the particle size from the caption, so a caption without a number leaves
// its column without a size. open() accepts such a file; load() refuses it as a whole and does not
// skip the column.
TEST_F(RawImportTest, ParticleSizesNeedANumberInEveryCaption)
{
    TRawImport imp;
    ASSERT_EQ(imp.open(description(mask(QStringLiteral("shift_mask.xml"))),
                       "Date;Time;10 nm;abc;100 nm\n01.03.2024;08:00:00;1;2;3\n"),
              0);
    try {
        imp.load();
        ADD_FAILURE() << "loaded";
    } catch (const EmyFilefehler& e) {
        // Columns count from 1: date, time, "10 nm", then "abc" as column 4.
        EXPECT_EQ(e.message(), QStringLiteral("Column 4: the caption \"abc\" gives no particle size. Nothing was "
                                              "loaded; the readings stored before stay."));
    }
    // The readings of the column before it, whose caption is good, are not stored either.
    EXPECT_EQ(seriesdb::count("SELECT COUNT(*) FROM ST_11100"), 0);
}

} // namespace
