/*
 * Exercises the import helpers on literal input, with no files or database involved: text to
 * numbers, dates and times, raw bytes to text, one line to fields, and an XML mask to its
 * settings. Mostly, tables pair an input with its expected result, and SCOPED_TRACE names the
 * input when a row fails. The reading row test is different: it carries one row object through
 * several steps, so its later expectations depend on what earlier calls left behind. The mask
 * tests cover a full mask, absent or odd elements, and the nesting limit.
 */
#include "timeseries/ReadingValues.h"

#include "timeseries/ImportErrors.h"
#include "timeseries/ImportMask.h"
#include "timeseries/WMyROW_Set.h"
#include "timeseries/WMyZeile_ROW.h"
#include "tests/support/QtPrinters.h"

#include <gtest/gtest.h>

namespace rv = kelpo::readings;

namespace {

TEST(ReadingValues, NumbersDatesAndTimesWithoutTheLocale)
{
    // For Null and Bad rows the value is a filler, as the loop compares it only for Parsed::Value.
    struct Number {
        const char* text;
        rv::Parsed parsed;
        double value;
    };
    // Comma and point both work as the decimal mark, but only one may occur, so there is no
    // thousands grouping. Outer blanks are tolerated, a blank after the sign is not, and an
    // exponent needs digits on both sides of the e.
    const Number numbers[] = {
        {"1,5", rv::Parsed::Value, 1.5},   {" -2.25 ", rv::Parsed::Value, -2.25}, {"1.234567E+02", rv::Parsed::Value, 123.4567},
        {"+3", rv::Parsed::Value, 3},      {".5", rv::Parsed::Value, 0.5},        {"NULL", rv::Parsed::Null, 0},
        {"null", rv::Parsed::Null, 0},     {"", rv::Parsed::Null, 0},             {"1,5x", rv::Parsed::Bad, 0},
        {"1,2,3", rv::Parsed::Bad, 0},     {"1.2.3", rv::Parsed::Bad, 0},         {"e5", rv::Parsed::Bad, 0},
        {"1e", rv::Parsed::Bad, 0},        {"- 1", rv::Parsed::Bad, 0},
    };
    for (const Number& n : numbers) {
        SCOPED_TRACE(n.text);
        double v = 0;
        EXPECT_EQ(rv::parseNumber(QString::fromLatin1(n.text), v), n.parsed);
        if (n.parsed == rv::Parsed::Value)
            EXPECT_DOUBLE_EQ(v, n.value);
    }

    struct Date {
        const char* text;
        QDate date;
    };
    // A two-digit year falls in the current century, so the expectation is computed from the
    // clock: integer division turns 2024 into 20, then 2000, and "19" becomes 2019.
    const int century = QDate::currentDate().year() / 100 * 100;
    // A trailing time is accepted and dropped, other trailing text is Bad. 31.02.2019 has the
    // right shape but is no calendar day, so it is Bad too.
    const Date dates[] = {
        {"12.03.2019", QDate(2019, 3, 12)}, {"12/03/2019", QDate(2019, 3, 12)}, {"12-03-2019", QDate(2019, 3, 12)},
        {"12,03,2019", QDate(2019, 3, 12)}, {"3.1.2019", QDate(2019, 1, 3)},    {"2019-03-12", QDate(2019, 3, 12)},
        {"12.03.19", QDate(century + 19, 3, 12)}, {"12.03.2019 14:05", QDate(2019, 3, 12)},
        {"31.02.2019", QDate()},            {"12.03", QDate()},                  {"12.03.2019 noon", QDate()},
        {"a.b.c", QDate()},
    };
    for (const Date& d : dates) {
        SCOPED_TRACE(d.text);
        QDate out;
        EXPECT_EQ(rv::parseDate(QString::fromLatin1(d.text), out), d.date.isValid() ? rv::Parsed::Value : rv::Parsed::Bad);
        // On Bad both sides are null dates, so a failed parse must not leave a half-built date in
        // out.
        EXPECT_EQ(out, d.date);
    }

    struct Time {
        const char* text;
        QTime time;
    };
    // The fraction is a decimal part, not a millisecond count: ".8" means 800 ms. Points may
    // separate the parts, yet a date such as 12.03.2019 must not pass as a time.
    const Time times[] = {
        {"14:05:00", QTime(14, 5)}, {"12.00.00", QTime(12, 0)}, {"8:5", QTime(8, 5)},
        {"10:57:38.880", QTime(10, 57, 38, 880)}, {"10:57:38.8", QTime(10, 57, 38, 800)},
        {"25:00:00", QTime()}, {"12.03.2019", QTime()}, {"14", QTime()},
    };
    for (const Time& t : times) {
        SCOPED_TRACE(t.text);
        QTime out;
        EXPECT_EQ(rv::parseTime(QString::fromLatin1(t.text), out), t.time.isValid() ? rv::Parsed::Value : rv::Parsed::Bad);
        EXPECT_EQ(out, t.time);
    }

    // The MM.DD order swaps parsed parts.
    EXPECT_EQ(rv::swapDayMonth(QStringLiteral("03.12.2019")), QStringLiteral("12.03.2019"));
    // The swap moves the digits as written, adding no zero, and keeps the separators and any time.
    // A year-first date comes back unchanged.
    EXPECT_EQ(rv::swapDayMonth(QStringLiteral("3.12.2019")), QStringLiteral("12.3.2019"));
    EXPECT_EQ(rv::swapDayMonth(QStringLiteral("3/12/2019 10:00")), QStringLiteral("12/3/2019 10:00"));
    EXPECT_EQ(rv::swapDayMonth(QStringLiteral("2019-12-03")), QStringLiteral("2019-12-03"));
    // Trailing text makes the conversion throw instead of yielding the leading 1.
    EXPECT_THROW(rv::intValue(QStringLiteral("1 or 1=1")), kelpo::ValueError);
}

TEST(ReadingValues, RawTextByItsBytes)
{
    // The literal is split because a hex escape would otherwise swallow the digits 25.
    EXPECT_EQ(rv::decodeRawText("\xEF\xBB\xBF" "25 \xC2\xB5m"), QStringLiteral("25 \u00B5m"));
    EXPECT_EQ(rv::decodeRawText("25 \xC2\xB5m"), QStringLiteral("25 \u00B5m"));
    // A lone B5 byte is not valid UTF-8, so the text is read as Windows-1252, where 80 is the euro
    // sign.
    EXPECT_EQ(rv::decodeRawText("25 \xB5m \x80"), QStringLiteral("25 \u00B5m \u20AC"));
    // The explicit length of 6 is needed because the UTF-16 text contains zero bytes, where a
    // plain C string would end.
    EXPECT_EQ(rv::decodeRawText(QByteArray("\xFF\xFE" "A\0;\0", 6)), QStringLiteral("A;"));
}

TEST(ReadingValues, SplittingAndTheReadingRow)
{
    QStringList f;
    // A trailing delimiter opens no further empty field, whereas an empty field in the middle is
    // kept.
    TWMyZeile_ROW::split(u"a;b;", QLatin1Char(';'), f);
    EXPECT_EQ(f, QStringList({"a", "b"}));
    TWMyZeile_ROW::split(u" a ;;b ", QLatin1Char(';'), f);
    EXPECT_EQ(f, QStringList({"a", "", "b "}));
    TWMyZeile_ROW line;
    line.ZDelimiter = QLatin1Char(';');
    line.setZeilListGesamt(QStringLiteral("a;b;c"));
    line.SetAnzSpaltNeu();
    EXPECT_EQ(line.AnzahlSpalten, 3);
    line.setZeilListGesamtDELimiter(QStringLiteral("x;y"));
    EXPECT_EQ(line.ZeilListGesamtDELimiter(), QStringLiteral("x;y"));

    TWMyROW_Set row;
    EXPECT_EQ(row.P_size(), QStringLiteral("0"));
    // The same row is reused, so the empty caption must reset the size to "0" and not keep the
    // earlier 10.5.
    const std::pair<const char*, const char*> sizes[] = {{"25 nm", "25"}, {"10.5 nm", "10.5"}, {"", "0"}, {"abc", "abc"}};
    for (const auto& [caption, size] : sizes) {
        row.setP_size(QString::fromLatin1(caption));
        EXPECT_EQ(row.P_size(), QString::fromLatin1(size));
    }
    row.date = QStringLiteral("12.03.2019 14:05:00");
    row.SeperateDateTotime(QStringLiteral(" "));
    EXPECT_EQ(QStringList({row.date, row.time}), QStringList({"12.03.2019", "14:05:00"}));
    // Without the separator in the text, time receives the whole date text, replacing the 14:05:00
    // from the step before.
    row.date = QStringLiteral("12.03.2019");
    row.SeperateDateTotime(QStringLiteral("T"));
    EXPECT_EQ(QStringList({row.date, row.time}), QStringList({"12.03.2019", "12.03.2019"}));
    row.SetGDate(1);
    EXPECT_EQ(row.date, QStringLiteral("03.12.2019"));
    EXPECT_EQ(row.generateRSID(), QStringLiteral("1"));
    EXPECT_EQ(row.generateRSID(), QStringLiteral("2"));
}

TEST(ImportMask, ReadsEveryElement)
{
    // CAPROW is read from the CAPTION inside DATA, not from the outer one. Search text and the SEP
    // attribute keep their blanks, while column numbers and flags are trimmed.
    const TImportMask m = TImportMask::read(QStringLiteral(
        "<ANY><CAPTION><CAPFIND>0</CAPFIND><CAPSEARCH> Date </CAPSEARCH>"
        "<DATETIME_SEP SEP=\" \"> 2 </DATETIME_SEP><CAP_SIZEDIM>nm</CAP_SIZEDIM><VALUE_DIM CAP=\"1/cm3\">1</VALUE_DIM>"
        "<CAPPART><RID> 1 </RID><DATE TYP='1'>2</DATE><TIME>3</TIME><P_size>1</P_size>"
        "<VALUESTART> 4</VALUESTART><VALUEEND>9</VALUEEND></CAPPART></CAPTION>"
        "<DATA><CAPTION><CAPROW>2</CAPROW></CAPTION><DATAART><DATATYP>CPC</DATATYP></DATAART>"
        "<DATANULL><NULLTYP>-999</NULLTYP></DATANULL><DATAEND><ENDFIND> 1 </ENDFIND><ENDSEARCH>END</ENDSEARCH>"
        "</DATAEND></DATA></ANY>"));
    EXPECT_EQ(QStringList({m.capFind, m.capSearch, m.capRow, m.dateTimeSep, m.dateTimeSepSep, m.capSizeDim}),
              QStringList({"0", " Date ", "2", "2", " ", "nm"}));
    EXPECT_EQ(QStringList({m.valueDim, m.valueDimCap, m.rid, m.date, m.time, m.pSize, m.valueStart, m.valueEnd}),
              QStringList({"1", "1/cm3", "1", "2", "3", "1", "4", "9"}));
    EXPECT_EQ(m.dateOrder, 1);
    EXPECT_EQ(m.dataArt, 81);
    EXPECT_EQ(m.nullTyp, QStringLiteral("-999"));
    EXPECT_TRUE(m.endFind);
    EXPECT_EQ(m.endSearch, QStringLiteral("END"));
    EXPECT_TRUE(m.sizesFromCaptions());

    // Without DATA: kind 0, no null or end marker.
    const TImportMask bare = TImportMask::read(QStringLiteral("<M><CAPTION><CAPFIND>1</CAPFIND></CAPTION></M>"));
    EXPECT_EQ(bare.dataArt, 0);
    EXPECT_TRUE(bare.nullTyp.isEmpty());
    EXPECT_FALSE(bare.endFind);
    EXPECT_TRUE(bare.capRow.isEmpty());

    struct Order {
        const char* xml;
        int order;
    };
    // The order is found in the raw text, so unclosed fragments work. The match is exact in case
    // and spacing, and the first DATE decides.
    const Order orders[] = {{"<DATE TYP=\"1\">", 1}, {"<DATE TYP='1'>", 1}, {"<DATE TYP= \"1\">", 0},
                            {"<DATE TYP=\"0\"><DATE TYP=\"1\">", 0}, {"<date typ=\"1\">", 0}, {"", 0}};
    for (const Order& o : orders) {
        SCOPED_TRACE(o.xml);
        EXPECT_EQ(TImportMask::dateOrderOf(QString::fromLatin1(o.xml)), o.order);
    }
    // The kind must match exactly; other case or a stray blank gives 0, the same as a mask without
    // DATA.
    const QString kinds[] = {"cpc", " CPC", "CPC "};
    for (const QString& k : kinds)
        EXPECT_EQ(TImportMask::read("<M><DATA><DATAART><DATATYP>" + k + "</DATATYP></DATAART></DATA></M>").dataArt, 0);
    EXPECT_FALSE(TImportMask::read("<M><DATA><DATAEND><ENDFIND>yes</ENDFIND><ENDSEARCH>E</ENDSEARCH></DATAEND></DATA></M>")
                     .endFind);
    EXPECT_THROW(TImportMask::read(QStringLiteral("<M><CAPTION></M>")), EmyMASKfehler);
}

TEST(ImportMask, AMaskNestedBeyondReasonIsRefusedAtOnce)
{
    // The tags balance at any depth, so only the depth itself can cause a refusal.
    auto nested = [](int depth) { return QString(QStringLiteral("<A>")).repeated(depth) +
                                         QString(QStringLiteral("</A>")).repeated(depth); };
    EXPECT_NO_THROW(TImportMask::read(nested(64)));
    try {
        TImportMask::read(nested(100000));
        ADD_FAILURE() << "a mask nested 100000 deep was read";
    } catch (const EmyMASKfehler& e) {
        EXPECT_EQ(e.message(), QStringLiteral("The import mask is nested deeper than 64 levels."));
    }
}

} // namespace
