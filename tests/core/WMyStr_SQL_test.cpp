/*
 * Checks two ways of turning entered text into SQL values: rules that build a literal as text, and
 * functions that give a QVariant to bind. Most tests run a table of inputs through one of these
 * ways and compare the result, or expect a ValueError for text that does not fit. literalToValue
 * joins the two, since it reads a literal back into a value; LiteralAndBoundValueAgree uses it to
 * show that both ways store the same thing. No database is involved, and the tests share only the
 * constants and helpers at the top.
 */
#include "core/WMyStr_SQL.h"
#include "tests/support/QtPrinters.h"

#include <gtest/gtest.h>

#include <QDate>
#include <QDateTime>
#include <QTime>
#include <functional>

using namespace kelpo;

namespace {

using Rule = std::function<QString(const QString&)>;

// Rule gives static methods, free functions and lambdas one type, so a single table can hold them
// all.
const Rule intNull = &TWMyStr_SQL::int_null;
const Rule numNull = &TWMyStr_SQL::num_null;
const Rule strNull = &TWMyStr_SQL::str_null;
const Rule strIsNull = &TWMyStr_SQL::str_isnull;
const Rule dateNull = &TWMyStr_SQL::date_nullS;
const Rule tstampNull = &TWMyStr_SQL::tstamp_nullS;
const Rule timeNull = &TWMyStr_SQL::time_nullS;
// With false the text is quoted; with true, as in the next rule, it is written as it stands and
// therefore has to be a number.
const Rule textOrNull = [](const QString& s) { return SqlTextOrNull(s, false); };
const Rule numberOrNull = [](const QString& s) { return SqlTextOrNull(s, true); };

// rule only labels the failure message, because a std::function cannot tell which function it
// holds.
struct LiteralCase {
    const char* rule;
    Rule fn;
    QString in;
    QString out;
};

// The type name is printed with the value, since a number 12 and a text 12 would otherwise look
// the same in a failure message.
std::string show(const QVariant& v)
{
    return v.isNull() ? std::string("NULL") : (QString(v.typeName()) + " " + v.toString()).toStdString();
}

// Same kind and value; doubles compared exactly on purpose (no arithmetic involved).
void expectValue(const QVariant& actual, const QVariant& expected, const std::string& what)
{
    // Whether the values are null is compared first, and the type is left out for nulls: a null
    // QVariant of any type counts as the expected NULL.
    EXPECT_EQ(actual.isNull(), expected.isNull()) << what << ": " << show(actual);
    if (expected.isNull() || actual.isNull())
        return;
    // QVariant equality converts between number types, so a double 12 would equal an integer 12.
    // Comparing the types separately catches that.
    EXPECT_EQ(actual.typeId(), expected.typeId()) << what << ": " << show(actual);
    EXPECT_EQ(actual, expected) << what << ": " << show(actual) << " instead of " << show(expected);
}

} // namespace

TEST(LiteralRulesTest, BuildLiterals)
{
    // The str rules drop trailing whitespace but keep leading blanks, then double each quote: two
    // quotes become four, and the enclosing pair makes six. str_isnull also brings the comparison,
    // so its result can follow a column name directly. Date rules turn slash, hyphen and comma
    // into dots without reordering the parts, so 2020-12-24 becomes '2020.12.24'. The time rule
    // turns comma and slash into colons. SqlTextOrNull keeps blanks on both sides, yet text made
    // only of blanks is still NULL.
    const LiteralCase cases[] = {
        {"int_null", intNull, "", "NULL"},
        {"int_null", intNull, "12", "12"},
        {"int_null", intNull, "-7", "-7"},
        {"int_null", intNull, "NULL", "NULL"},
        {"int_null", intNull, "null", "NULL"},
        {"num_null", numNull, "3,5", "3.5"},
        {"num_null", numNull, "-0,25", "-0.25"},
        {"num_null", numNull, "3.5", "3.5"},
        {"num_null", numNull, "42", "42"},
        {"num_null", numNull, "", "NULL"},
        {"num_null", numNull, "NULL", "NULL"},
        {"str_null", strNull, "O'Neil  ", "'O''Neil'"},
        {"str_null", strNull, "   ", "NULL"},
        {"str_null", strNull, "", "NULL"},
        {"str_null", strNull, "  lead", "'  lead'"},
        {"str_null", strNull, "tab\t\r\n", "'tab'"},
        {"str_null", strNull, "''", "''''''"},
        {"str_isnull", strIsNull, "", " IS NULL"},
        {"str_isnull", strIsNull, "  ", " IS NULL"},
        {"str_isnull", strIsNull, "O'Neil ", "= 'O''Neil'"},
        {"date_nullS", dateNull, "24/12/2020", "'24.12.2020'"},
        {"date_nullS", dateNull, "2020-12-24", "'2020.12.24'"},
        {"date_nullS", dateNull, "24,12,2020  ", "'24.12.2020'"},
        {"date_nullS", dateNull, " ", "NULL"},
        {"date_nullS", dateNull, "24.12.2020'", "'24.12.2020'''"},
        {"tstamp_nullS", tstampNull, "24/12/2020 10:30", "'24.12.2020 10:30'"},
        {"tstamp_nullS", tstampNull, "", "NULL"},
        {"time_nullS", timeNull, "10,30", "'10:30'"},
        {"time_nullS", timeNull, "10/30/15 ", "'10:30:15'"},
        {"time_nullS", timeNull, "  ", "NULL"},
        {"SqlTextOrNull", textOrNull, "  O'Neil ", "'  O''Neil '"},
        {"SqlTextOrNull", textOrNull, "  ", "NULL"},
        {"SqlTextOrNull", textOrNull, "", "NULL"},
        {"SqlTextOrNull asIs", numberOrNull, "12.5", "12.5"},
        {"SqlTextOrNull asIs", numberOrNull, "-3", "-3"},
        {"SqlTextOrNull asIs", numberOrNull, " ", "NULL"},
        {"SqlTextOrNull asIs", numberOrNull, "NULL", "NULL"},
        {"DoubleSingleQuotes", &DoubleSingleQuotes, "it's 'x'", "it''s ''x''"},
        {"DoubleSingleQuotes", &DoubleSingleQuotes, "", ""},
    };
    for (const LiteralCase& c : cases)
        EXPECT_EQ(c.fn(c.in), c.out) << c.rule << "(\"" << c.in.toStdString() << "\")";
}

// Text that a rule would write unquoted must be a number; anything else is
// refused before a statement exists, and the error names the text.
TEST(LiteralRulesTest, RefusesNonNumericText)
{
    struct Case {
        const char* rule;
        Rule fn;
        QString in;
    };
    // int_null does not trim: the empty string means NULL, but blanks alone or a blank before 12
    // are refused. num_null accepts a comma as decimal sign, so 1.5,3 would have two decimal
    // points and is refused. Exponents such as 1e5 are refused too. SqlTextOrNull with asIs does
    // not convert the comma, so 3,5 fails there although num_null takes it.
    const Case cases[] = {
        {"int_null", intNull, "12a"},
        {"int_null", intNull, "1.5"},
        {"int_null", intNull, "-"},
        {"int_null", intNull, " 12"},
        {"int_null", intNull, "   "},
        {"int_null", intNull, "1 OR 1=1"},
        {"int_null", intNull, "\xd9\xa3"},   // an Arabic-Indic digit is no digit here
        {"num_null", numNull, "1,5,3"},
        {"num_null", numNull, "1.5,3"},
        {"num_null", numNull, "abc"},
        {"num_null", numNull, "1e5"},
        {"num_null", numNull, ","},
        {"SqlTextOrNull asIs", numberOrNull, "3,5"},
        {"SqlTextOrNull asIs", numberOrNull, "1; DROP TABLE ST_0000"},
    };
    for (const Case& c : cases) {
        // EXPECT_THROW would hide the exception object, and the message has to be examined. If
        // nothing is thrown, ADD_FAILURE reports the literal that was built.
        try {
            const QString built = c.fn(c.in);
            ADD_FAILURE() << c.rule << "(\"" << c.in.toStdString() << "\") built " << built.toStdString();
        } catch (const ValueError& e) {
            EXPECT_TRUE(e.message().contains(c.in)) << e.message().toStdString();
        }
    }
}

TEST(LiteralRulesTest, IsITString)
{
    // Digits, dot, colon, hyphen and slash are accepted in any arrangement, so -1/2 passes
    // although it is neither a date nor a time. The empty string passes as well. One blank, comma,
    // letter or quote is enough for false.
    const std::pair<QString, bool> cases[] = {
        {"12.03.2020", true}, {"10:30", true}, {"-1/2", true}, {"", true},
        {"12 03", false}, {"3,5", false}, {"1e5", false}, {"'", false},
    };
    for (const auto& [text, expected] : cases)
        EXPECT_EQ(TWMyStr_SQL::IsITString(text), expected) << text.toStdString();
}

TEST(BoundValuesTest, ValuesFollowTheLiteralSemantics)
{
    using Fn = std::function<QVariant(const QString&)>;
    struct Case {
        const char* fn;
        Fn f;
        QString in;
        QVariant out;
    };
    // These wrappers fix the second argument, because the table calls its functions with the text
    // alone.
    const Fn textOrNullValue = [](const QString& s) { return sqlTextOrNullValue(s, false); };
    const Fn numberOrNullValue = [](const QString& s) { return sqlTextOrNullValue(s, true); };
    const QDate christmas(2020, 12, 24);
    // Whole numbers become qlonglong and fractions double, so sqlNumberValue gives an integer for
    // 12 but 3.5 for 3,5. Dates may start with the day or with the year, and the two-digit year 20
    // is read as 2020. sqlDateValue drops a time that follows, and sqlTimeValue drops a date in
    // front. A timestamp without a time means midnight, and timestamps are in UTC, so the time
    // zone of the machine does not matter. In a time, .5 seconds become 500 milliseconds.
    const Case cases[] = {
        {"sqlIntValue", &sqlIntValue, "", QVariant()},
        {"sqlIntValue", &sqlIntValue, "NULL", QVariant()},
        {"sqlIntValue", &sqlIntValue, "42", QVariant(qlonglong(42))},
        {"sqlIntValue", &sqlIntValue, "-3000000005", QVariant(qlonglong(-3000000005LL))},
        {"sqlNumberValue", &sqlNumberValue, "3,5", QVariant(3.5)},
        {"sqlNumberValue", &sqlNumberValue, "-0.25", QVariant(-0.25)},
        {"sqlNumberValue", &sqlNumberValue, "12", QVariant(qlonglong(12))},
        {"sqlNumberValue", &sqlNumberValue, "", QVariant()},
        {"sqlNumberValue", &sqlNumberValue, "null", QVariant()},
        {"sqlTextValue", &sqlTextValue, "O'Neil  ", QVariant(QString("O'Neil"))},
        {"sqlTextValue", &sqlTextValue, "  lead", QVariant(QString("  lead"))},
        {"sqlTextValue", &sqlTextValue, " \t ", QVariant()},
        {"sqlTextOrNullValue", textOrNullValue, "  a ", QVariant(QString("  a "))},
        {"sqlTextOrNullValue", textOrNullValue, "  ", QVariant()},
        {"sqlTextOrNullValue asIs", numberOrNullValue, "2.5", QVariant(2.5)},
        {"sqlTextOrNullValue asIs", numberOrNullValue, " ", QVariant()},
        {"sqlDateValue", &sqlDateValue, "24.12.2020", QVariant(christmas)},
        {"sqlDateValue", &sqlDateValue, "24/12/2020", QVariant(christmas)},
        {"sqlDateValue", &sqlDateValue, "24-12-2020  ", QVariant(christmas)},
        {"sqlDateValue", &sqlDateValue, "2020-12-24", QVariant(christmas)},
        {"sqlDateValue", &sqlDateValue, "4.1.2021", QVariant(QDate(2021, 1, 4))},
        {"sqlDateValue", &sqlDateValue, "24.12.2020 10:30:00", QVariant(christmas)},
        {"sqlDateValue", &sqlDateValue, "24.12.20", QVariant(christmas)},
        {"sqlDateValue", &sqlDateValue, "", QVariant()},
        {"sqlTimestampValue", &sqlTimestampValue, "24.12.2020 10:30:15",
         QVariant(QDateTime(christmas, QTime(10, 30, 15), Qt::UTC))},
        {"sqlTimestampValue", &sqlTimestampValue, "24/12/2020", QVariant(QDateTime(christmas, QTime(0, 0), Qt::UTC))},
        {"sqlTimestampValue", &sqlTimestampValue, "   ", QVariant()},
        {"sqlTimestampValue", &sqlTimestampValue, "24.12.2020", QVariant(QDateTime(christmas, QTime(0, 0), Qt::UTC))},
        {"sqlTimestampValue", &sqlTimestampValue, "24.12.2020 00:00:00 ",
         QVariant(QDateTime(christmas, QTime(0, 0), Qt::UTC))},
        {"sqlTimestampValue", &sqlTimestampValue, "30.12.1899 23:59:59",
         QVariant(QDateTime(QDate(1899, 12, 30), QTime(23, 59, 59), Qt::UTC))},
        {"sqlTimeValue", &sqlTimeValue, "10,30", QVariant(QTime(10, 30))},
        {"sqlTimeValue", &sqlTimeValue, "10/30/15", QVariant(QTime(10, 30, 15))},
        {"sqlTimeValue", &sqlTimeValue, "23:59:59.5", QVariant(QTime(23, 59, 59, 500))},
        {"sqlTimeValue", &sqlTimeValue, "00:00", QVariant(QTime(0, 0))},
        {"sqlTimeValue", &sqlTimeValue, "30.12.1899 07:05:00", QVariant(QTime(7, 5))},
        {"sqlTimeValue", &sqlTimeValue, "", QVariant()},
    };
    // The label repeats the call with its input, which identifies the failing row of the table.
    for (const Case& c : cases)
        expectValue(c.f(c.in), c.out, std::string(c.fn) + "(\"" + c.in.toStdString() + "\")");
}

TEST(BoundValuesTest, RefusesWhatNoColumnCouldTake)
{
    using Fn = std::function<QVariant(const QString&)>;
    // The twenty-digit number exceeds 9223372036854775807, the largest qlonglong, and must not
    // wrap round. sqlDateValue checks the time it drops, so 25:00 makes the whole text invalid.
    // 24:00:00 is not taken as midnight of the next day. A dot does not separate hours from
    // minutes: 10.30 is refused, although 10,30 is a valid time.
    const std::pair<Fn, QString> cases[] = {
        {&sqlIntValue, "x"},
        {&sqlIntValue, "1,5"},
        {&sqlIntValue, "99999999999999999999"},
        {&sqlNumberValue, "1,2,3"},
        {&sqlNumberValue, "zwölf"},
        {[](const QString& s) { return sqlTextOrNullValue(s, true); }, "3,5"},
        {&sqlDateValue, "31.02.2020"},
        {&sqlDateValue, "tomorrow"},
        {&sqlDateValue, "24.12"},
        {&sqlDateValue, "24.12.2020 25:00"},
        {&sqlTimestampValue, "24.12.2020 10:61"},
        {&sqlTimestampValue, "31.02.2020 10:00:00"},
        {&sqlTimestampValue, "24.12.2020 24:00:00"},
        {&sqlTimestampValue, "24.12.2020 10:00:6x"},
        {&sqlTimeValue, "25:00"},
        {&sqlTimeValue, "10.30"},
        {&sqlTimeValue, "noon"},
    };
    for (const auto& [fn, text] : cases)
        EXPECT_THROW(fn(text), ValueError) << text.toStdString();
}

// What is bound is what the literal would have stored: the literal of every
// rule, read back by literalToValue, equals the rule's bound value.
TEST(BoundValuesTest, LiteralAndBoundValueAgree)
{
    using Value = std::function<QVariant(const QString&)>;
    // kind tells literalToValue how to read the literal, because a quoted literal alone does not
    // show whether it is a text, a date or a time.
    struct Pair {
        Rule literal;
        Value value;
        SqlKind kind;
        QStringList inputs;
    };
    // For 3,5 num_null builds 3.5, which literalToValue reads as the double 3.5, the same value
    // sqlNumberValue gives. For 2020-12-24 the literal is '2020.12.24', so literalToValue must
    // also read dates that start with the year and use dots. The text with DROP TABLE has to come
    // back as one plain string, its quote doubled in the literal and single again in the value.
    const Pair pairs[] = {
        {intNull, &sqlIntValue, SqlKind::Number, {"", "0", "-17", "3000000005", "NULL"}},
        {numNull, &sqlNumberValue, SqlKind::Number, {"", "3,5", "-0.125", "7", ".5"}},
        {strNull, &sqlTextValue, SqlKind::Text, {"", "   ", "O'Neil  ", "  ''x''", "a'; DROP TABLE T; --"}},
        {textOrNull, [](const QString& s) { return sqlTextOrNullValue(s, false); }, SqlKind::Text,
         {"", "  ", " O'Neil "}},
        {numberOrNull, [](const QString& s) { return sqlTextOrNullValue(s, true); }, SqlKind::Number,
         {"", "1.25", "-4"}},
        {dateNull, &sqlDateValue, SqlKind::Date, {"", "24/12/2020", "2020-12-24", "01.02.2003 "}},
        {tstampNull, &sqlTimestampValue, SqlKind::Timestamp, {"", "24/12/2020 10:30", "24.12.2020 23:59:59"}},
        {timeNull, &sqlTimeValue, SqlKind::Time, {"", "10,30", "07:05:09"}},
    };
    for (const Pair& p : pairs)
        for (const QString& in : p.inputs)
            expectValue(literalToValue(p.literal(in), p.kind), p.value(in),
                        "literal " + p.literal(in).toStdString());
}

TEST(BoundValuesTest, LiteralToValue)
{
    struct Case {
        QString literal;
        SqlKind kind;
        QVariant value;
    };
    // Blanks around NULL and its case do not matter. A pair of quotes with nothing between them is
    // an empty text and not NULL. Four quotes are an enclosing pair around one doubled quote, so
    // they give a single quote. The kind decides the type: an unquoted 12 becomes an integer as
    // Number and a string as Text, and a quoted 7.5 with blanks around it still becomes a double
    // as Number.
    const Case cases[] = {
        {"NULL", SqlKind::Text, QVariant()},
        {" null ", SqlKind::Date, QVariant()},
        {"12", SqlKind::Number, QVariant(qlonglong(12))},
        {"-3.25", SqlKind::Number, QVariant(-3.25)},
        {"12", SqlKind::Text, QVariant(QString("12"))},
        {"'O''Neil'", SqlKind::Text, QVariant(QString("O'Neil"))},
        {"''", SqlKind::Text, QVariant(QString(""))},
        {"''''", SqlKind::Text, QVariant(QString("'"))},
        {"' 7.5 '", SqlKind::Number, QVariant(7.5)},
        {"'24.12.2020'", SqlKind::Date, QVariant(QDate(2020, 12, 24))},
        {"'10:30:00'", SqlKind::Time, QVariant(QTime(10, 30))},
        {"'24.12.2020 10:30:00'", SqlKind::Timestamp, QVariant(QDateTime(QDate(2020, 12, 24), QTime(10, 30), Qt::UTC))},
    };
    for (const Case& c : cases)
        expectValue(literalToValue(c.literal, c.kind), c.value, c.literal.toStdString());

    // A quoted literal must end at its closing quote, with each quote inside doubled; 'a'b' and
    // 'x' OR 1=1 break this rule. Without quotes only NULL or a number is accepted, so abc and the
    // empty string fail, and a bare 12 is no date. A comma is no decimal sign here, because
    // num_null has already replaced it when it builds a literal.
    const std::pair<QString, SqlKind> refused[] = {
        {"'abc", SqlKind::Text},
        {"'a'b'", SqlKind::Text},
        {"'x' OR 1=1", SqlKind::Text},
        {"1; DROP TABLE T", SqlKind::Number},
        {"abc", SqlKind::Text},
        {"", SqlKind::Text},
        {"12", SqlKind::Date},
        {"'abc'", SqlKind::Number},
        {"'3,5'", SqlKind::Number},
        {"'31.02.2020'", SqlKind::Date},
    };
    for (const auto& [literal, kind] : refused)
        EXPECT_THROW(literalToValue(literal, kind), ValueError) << literal.toStdString();
}
