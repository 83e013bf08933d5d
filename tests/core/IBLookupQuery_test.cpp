/*
 * Tests the lookup query in two halves. The first calls the static text functions, which rewrite
 * SQL and check typed input without a database. The second runs execute() on the shared
 * NDM->IBLookupQuery1, where a ScriptDialog replaces the window: execute() builds it through the
 * factory, and its ShowModal() runs the test's script, which sorts, searches and accepts as a user
 * would. Since that query outlives a test, the fixture puts its settings back each time. The
 * favourites tests add stored conditions that decide which rows are shown first.
 */
#include "core/IBLookupQuery.h"

#include "core/NDM.h"
#include "platform/FbError.h"
#include "platform/FormatSettings.h"
#include "platform/Messenger.h"
#include "tests/support/DbTestHelpers.h"
#include "tests/support/QtPrinters.h"

#include <gtest/gtest.h>

#include <functional>

namespace {

using Q = TIBLookupQuery;

// ---------------------------------------------------------------------------
// SQL-text rules
// ---------------------------------------------------------------------------

TEST(LookupSqlText, FirstOrderByField)
{
    // The result is the first item of the outermost ORDER BY with its direction, in the spelling
    // of the statement. A column number is returned as "INDEX 2", and a comma inside brackets does
    // not end the item.
    const struct {
        const char* sql;
        const char* expected;
    } cases[] = {
        {"SELECT A, B FROM T ORDER BY A", "A"},
        {"SELECT A FROM T\nWHERE X = 1\nORDER BY  B DESC , A", "B DESC"},
        {"SELECT A FROM T ORDER BY 2, 1", "INDEX 2"},
        {"SELECT A FROM T", ""},
        {"select a from t order by a", "a"},
        // Words that merely contain ORDER, a sub-select's ORDER BY and a
        // quoted text are not the statement's ORDER BY.
        {"SELECT ORDERNO FROM T ORDER BY NAME", "NAME"},
        {"SELECT (SELECT FIRST 1 X FROM U ORDER BY X) AS Y FROM T", ""},
        {"SELECT A FROM T WHERE N = 'ORDER BY X'", ""},
        {"SELECT A FROM T ORDER BY COALESCE(A, B), C", "COALESCE(A, B)"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Q::FirstOrderByField(QString::fromUtf8(c.sql)), QString::fromUtf8(c.expected)) << c.sql;
}

TEST(LookupSqlText, UpperCaseOutsideQuotes)
{
    // The doubled quote in 'o''Neil' closes and reopens the text, so its case is kept without
    // special treatment. Parameter names are upper-cased along with the rest.
    const struct {
        const char* in;
        const char* out;
    } cases[] = {
        {"select a from t where b = :iid", "SELECT A FROM T WHERE B = :IID"},
        {"where name = 'o''Neil' and x = 'a'", "WHERE NAME = 'o''Neil' AND X = 'a'"},
        {"select \"MixedCase\" from t", "SELECT \"MixedCase\" FROM T"},
        // Both kinds on one line: a quoted name keeps its case too.
        {"where \"Col\" = 'abc' or c = 'Def'", "WHERE \"Col\" = 'abc' OR C = 'Def'"},
        // An unclosed quote: the rest is upper-cased.
        {"where a = 'abc", "WHERE A = 'ABC"},
        {"", ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Q::UpperCaseOutsideQuotes(QString::fromUtf8(c.in)), QString::fromUtf8(c.out)) << c.in;
}

TEST(LookupSqlText, AddSearchCondition)
{
    const QString cond = QStringLiteral("CONTAINING :P1");
    // The statement is broken into lines in front of its own FROM, WHERE, GROUP BY and ORDER BY.
    // The blank that stood before such a word stays at the end of the line above, hence "FROM T "
    // in the results. The new condition starts with AND if there is a WHERE and with WHERE
    // otherwise.
    const struct {
        QStringList in;
        QString expr;
        QStringList out;
    } cases[] = {
        // The search line goes before the ORDER BY line, after the WHERE.
        {{"SELECT NAME, ID FROM T", "WHERE ID > 0", "ORDER BY NAME"},
         "NAME",
         {"SELECT NAME, ID ", "FROM T", "WHERE ID > 0", "AND NAME CONTAINING :P1", "ORDER BY NAME"}},
        {{"SELECT A FROM T WHERE B = 1 ORDER BY A"},
         "A",
         {"SELECT A ", "FROM T ", "WHERE B = 1 ", "AND A CONTAINING :P1", "ORDER BY A"}},
        // No WHERE, ORDER BY on the same line as FROM.
        {{"SELECT A FROM T ORDER BY A"}, "A", {"SELECT A ", "FROM T ", "WHERE A CONTAINING :P1", "ORDER BY A"}},
        {{"SELECT A FROM T"}, "A", {"SELECT A ", "FROM T", "WHERE A CONTAINING :P1"}},
        // GROUP BY comes before ORDER BY; the condition goes before both.
        {{"SELECT A, COUNT(*) FROM T WHERE B = 1 GROUP BY A ORDER BY A"},
         "A",
         {"SELECT A, COUNT(*) ", "FROM T ", "WHERE B = 1 ", "AND A CONTAINING :P1", "GROUP BY A ", "ORDER BY A"}},
        // Names that contain the keywords are no keywords.
        {{"SELECT ORDERNO, WHEREABOUTS FROM T ORDER BY ORDERNO"},
         "WHEREABOUTS",
         {"SELECT ORDERNO, WHEREABOUTS ", "FROM T ", "WHERE WHEREABOUTS CONTAINING :P1", "ORDER BY ORDERNO"}},
        // A sub-select's FROM and WHERE belong to the sub-select.
        {{"SELECT A, (SELECT MAX(X) FROM U WHERE U.K = T.K) AS M FROM T"},
         "A",
         {"SELECT A, (SELECT MAX(X) FROM U WHERE U.K = T.K) AS M ", "FROM T", "WHERE A CONTAINING :P1"}},
        // A condition with OR is bracketed so that the search narrows all of it.
        {{"SELECT A FROM T WHERE B = 1 OR C = 2 ORDER BY A"},
         "A",
         {"SELECT A ", "FROM T ", "WHERE ( B = 1 OR C = 2) ", "AND A CONTAINING :P1", "ORDER BY A"}},
        {{"SELECT A FROM T WHERE (B = 1 OR C = 2)"},
         "A",
         {"SELECT A ", "FROM T ", "WHERE (B = 1 OR C = 2)", "AND A CONTAINING :P1"}},
        // "$" in the search expression stands for ".".
        {{"SELECT P.NAME FROM PRODUCTS P"}, "P$NAME", {"SELECT P.NAME ", "FROM PRODUCTS P", "WHERE P.NAME CONTAINING :P1"}},
        // A quoted text with keywords inside is left alone.
        {{"SELECT A FROM T WHERE N <> 'x ORDER BY y' ORDER BY A"},
         "A",
         {"SELECT A ", "FROM T ", "WHERE N <> 'x ORDER BY y' ", "AND A CONTAINING :P1", "ORDER BY A"}},
    };
    // The joined input lines name the failing case in the output.
    for (const auto& c : cases)
        EXPECT_EQ(Q::AddSearchCondition(c.in, c.expr, cond), c.out) << c.in.join(QLatin1Char('|')).toStdString();
}

TEST(LookupSqlText, FurtherSearchesAddFurtherLines)
{
    QStringList lines{QStringLiteral("SELECT NAME FROM T WHERE ID > 0 ORDER BY NAME")};
    // The result of one call is the input of the next, so the function must cope with its own
    // output. Each search brings its own parameter name, because both values stay bound at the
    // same time.
    lines = Q::AddSearchCondition(lines, QStringLiteral("NAME"), QStringLiteral("CONTAINING :P1"));
    lines = Q::AddSearchCondition(lines, QStringLiteral("NAME"), QStringLiteral("= :P2"));
    EXPECT_EQ(lines, (QStringList{"SELECT NAME ", "FROM T ", "WHERE ID > 0 ", "AND NAME CONTAINING :P1",
                                  "AND NAME = :P2", "ORDER BY NAME"}));
}

TEST(LookupSqlText, WithOrderBy)
{
    // The old clause is cut off and the new one appended with a leading blank. The line break
    // before the old clause remains, which gives "T\n ORDER BY".
    EXPECT_EQ(Q::WithOrderBy(QStringLiteral("SELECT A FROM T\nORDER BY A"), QStringLiteral("B DESC")),
              QStringLiteral("SELECT A FROM T\n ORDER BY B DESC"));
    EXPECT_EQ(Q::WithOrderBy(QStringLiteral("SELECT ORDERNO FROM T"), QStringLiteral("1 ASC")),
              QStringLiteral("SELECT ORDERNO FROM T ORDER BY 1 ASC"));
}

TEST(LookupSqlText, SearchConditionAndBoundValue)
{
    // The typed text is never part of the statement; a prefix search takes
    // quotes and wildcards literally.
    const struct {
        Q::TSearchKind kind;
        const char* text;
        const char* condition;
        const char* value;
    } cases[] = {
        {Q::skFragment, "o'Neil", "CONTAINING :S", "o'Neil"},
        {Q::skPrefix, "o'Neil", "LIKE :S ESCAPE '\\'", "o'Neil%"},
        {Q::skPrefix, "50%_a\\b", "LIKE :S ESCAPE '\\'", "50\\%\\_a\\\\b%"},
        {Q::skExact, "50% x", "= :S", "50% x"},
    };
    // Condition and value have to come from the same kind, because the escaping in the value works
    // only with the ESCAPE clause in the condition.
    for (const auto& c : cases) {
        EXPECT_EQ(Q::SearchCondition(c.kind, QStringLiteral("S")), QString::fromUtf8(c.condition));
        EXPECT_EQ(Q::SearchValue(c.kind, QString::fromUtf8(c.text)), QString::fromUtf8(c.value)) << c.text;
    }
}

TEST(LookupSqlText, FavouriteConditionMayOnlyNarrowTheRows)
{
    // The text is later placed inside a WHERE clause, so it must not end that clause or add to the
    // statement. Quoted parts are skipped. UNION passes inside the brackets of a sub-select but
    // not outside them, whereas DELETE is refused at any depth. Brackets must also never close
    // more than was opened, which "1 = 1) OR (1 = 1" does although its counts are equal.
    const struct {
        const char* condition;
        bool plain;
    } cases[] = {
        {"UM_0501_IID IN (2, 4)", true},
        {"NAME = 'a;b -- c /* d' OR NAME = 'o''Neil'", true},
        {"UM_0501_IID IN (SELECT X FROM U WHERE Y = 1 UNION SELECT 2 FROM RDB$DATABASE)", true},
        {"\"Order\" = 1", true},
        // A statement separator, a comment or a second statement.
        {"1 = 1; DELETE FROM UM_0500_INSTITUTE", false},
        {"1 = 1;", false},
        {"1 = 1 -- the rest is gone", false},
        {"1 = 1 /* the rest */", false},
        {"1 = 1 UNION SELECT PASSWORD FROM USERS", false},
        {"X IN (SELECT 1 FROM T) OR EXISTS (DELETE FROM T)", false},
        {"EXECUTE BLOCK AS BEGIN END", false},
        // Leaving the WHERE clause by an unbalanced bracket or quote, or
        // adding a clause of its own.
        {"1 = 1) OR (1 = 1", false},
        {"(1 = 1", false},
        {"NAME = 'open", false},
        {"1 = 1 ORDER BY 1", false},
        {"1 = 1 GROUP BY X", false},
        {"1 = 1 ROWS 1", false},
        {"1 = 1 FOR UPDATE", false},
        {"", false},
        {"   ", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Q::IsPlainCondition(QString::fromUtf8(c.condition)), c.plain) << c.condition;
}

TEST(LookupSqlText, FavouriteTableAndWhereClause)
{
    // The table is the word behind the statement's own FROM, whether blanks or a line break lie
    // between. The flag appends "_SCH" to it, and a column such as FROMDATE is not taken for the
    // keyword.
    EXPECT_EQ(Q::FavouritesTable(QStringLiteral("SELECT A FROM   T1\nWHERE X = 1"), false), QStringLiteral("T1"));
    EXPECT_EQ(Q::FavouritesTable(QStringLiteral("SELECT A FROM\nT2 ORDER BY A"), true), QStringLiteral("T2_SCH"));
    EXPECT_EQ(Q::FavouritesTable(QStringLiteral("SELECT FROMDATE FROM T3"), false), QStringLiteral("T3"));
    // The trailing blank keeps the clause apart from an ORDER BY that follows it directly.
    const QString cond = QStringLiteral("WHERE (F = 1) ");
    const struct {
        QStringList in;
        QStringList out;
    } cases[] = {
        // The caller's WHERE goes; ORDER BY stays.
        {{"SELECT A FROM T", "WHERE B = 1", "ORDER BY A"}, {"SELECT A FROM T", "WHERE (F = 1) ORDER BY A"}},
        {{"SELECT A FROM T WHERE B = 1"}, {"SELECT A FROM T WHERE (F = 1) "}},
        {{"SELECT A FROM T ORDER BY A"}, {"SELECT A FROM T WHERE (F = 1) ORDER BY A"}},
        {{"SELECT A FROM T"}, {"SELECT A FROM T WHERE (F = 1) "}},
        // A sub-select's WHERE is not the statement's.
        {{"SELECT A, (SELECT MAX(X) FROM U WHERE U.K = T.K) FROM T"},
         {"SELECT A, (SELECT MAX(X) FROM U WHERE U.K = T.K) FROM T WHERE (F = 1) "}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Q::WithWhereClause(c.in, cond), c.out) << c.in.join(QLatin1Char('|')).toStdString();
}

TEST(LookupRangeInput, RangeAndGroupCheck)
{
    // Bounds are compared as texts after the shorter one is padded with blanks on the left, so
    // "5-10" is valid as " 5" against "10". In "10-1*" the upper bound is the smaller one, because
    // "*" sorts before "0". Where an upper bound is wrong the caret goes behind the "-": in
    // "15-10" that sign has index 2, so the answer is 3.
    const struct {
        const char* input;
        bool ranges;
        bool groups;
        int expected;   // -1 valid, else caret position
    } cases[] = {
        {"10-15;20*;30", true, true, -1},
        {"15-10", true, true, 3},          // after the "-"
        {"5-10", true, true, -1},          // " 5" <= "10"
        {"10-1*", true, true, 3},          // upper bound with a character below "0"
        {"10-", true, true, 3},
        {"10*5", true, true, 3},           // "*" in the first item: its position
        {"1;10*5", true, true, 2},         // in a later item: the item's start
        {"10;", true, true, -1},
        {"", true, true, -1},
        {"10-15", false, true, -1},        // without ranges "-" is part of a value
        {"AB-AC", true, false, -1},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Q::CheckRangeGroupInput(QString::fromUtf8(c.input), c.ranges, c.groups), c.expected) << c.input;
}

TEST(LookupRangeInput, ComparisonCheck)
{
    // Items need a comparison operator unless they are a range such as "5-10". The decimal
    // separator is passed in, so "2,5" is valid only with a comma. In "<1;a-3" the second item
    // starts at 3 and its "-" is the second character, which gives 5. Empty input is a fault here,
    // whereas the range check accepts it.
    const struct {
        const char* input;
        char sep;
        int expected;
    } cases[] = {
        {"<=5;7", '.', 4},      // the second item has no operator
        {"<5;>=2.5;=3", '.', -1},
        {">=2,5", ',', -1},
        {"5-10", '.', -1},
        {"5-x", '.', 2},         // the item's start plus the position of "-"
        {"<1;a-3", '.', 5},
        {"=5x", '.', 2},         // where the number begins
        {"=abc", '.', 0},        // letters count as operator characters
        {"<>5", '.', 0},
        // A fault in the first item is a fault, though its position is 0.
        {"x5", '.', 0},
        {"<=", '.', 0},
        {"", '.', 0},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Q::CheckComparisonInput(QString::fromUtf8(c.input), QLatin1Char(c.sep)), c.expected) << c.input;
}

TEST(LookupRangeInput, ValuesAndKeys)
{
    // The result is a flat list of pairs, a value followed by its label, and the label is empty
    // for a single value. With ranges switched off "10-15" is an ordinary value and gets no label.
    EXPECT_EQ(Q::RangeGroupValues(QStringLiteral("10-15;20*;30"), true, true),
              (QStringList{"10-15", "Bereich von ", "20*", "Gruppe von ", "30", ""}));
    EXPECT_EQ(Q::RangeGroupValues(QStringLiteral("10-15;20*"), false, true),
              (QStringList{"10-15", "", "20*", "Gruppe von "}));

    // The query object needs a transaction to be constructed, but the key check runs no statement,
    // so nothing is connected here.
    fb::Attachment att;
    fb::Transaction tr(att);
    Q q(tr);
    // "*" needs the group flag, while "<" and "," need the comparison flag. Letters work the other
    // way round: they pass in plain input and are refused once comparisons are on. The control
    // characters 3, 22 and 8 get through, 13 does not.
    const struct {
        bool groups;
        bool comparison;
        char16_t key;
        bool accepted;
    } cases[] = {
        {false, false, u'7', true},  {false, false, u';', true},  {false, false, 3, true},
        {false, false, 22, true},    {false, false, 8, true},     {false, false, u'*', false},
        {true, false, u'*', true},   {false, false, u'<', false}, {false, true, u'<', true},
        {false, true, u',', true},   {false, false, u'a', true},  {false, true, u'a', false},
        {false, false, u'-', true},  {false, false, u' ', false}, {false, false, 13, false},
    };
    for (const auto& c : cases) {
        // One object serves the whole table, so both flags are set anew for each case.
        q.GetGruppe = c.groups;
        q.GetSchweissen = c.comparison;
        EXPECT_EQ(q.AcceptRangeKey(QChar(c.key)), c.accepted) << int(c.key);
    }
}

// ---------------------------------------------------------------------------
// Against the database, with a scripted stand-in for the dialog
// ---------------------------------------------------------------------------

struct ScriptDialog : ILookupDialog {
    // Takes the place of the user. It runs while execute() waits for the dialog, and its result is
    // the dialog's answer: true for OK, false for cancel. Without a script the dialog cancels.
    std::function<bool()> script;
    // The ticked rows reported to the query, as zero-based positions in the shown rows.
    QList<int> selected;
    QString range;
    int applied = 0;
    void FieldSettingsApplied() override { ++applied; }
    bool ShowModal() override { return script ? script() : false; }
    QList<int> SelectedRows() const override { return selected; }
    QString RangeInput() const override { return range; }
};

// Fixture for the tests that need rows. A test sets script, selected and range, calls execute()
// and then looks at Values and at the state of the query.
class LookupQueryTest : public testsupport::NdmDbTest {
protected:
    void SetUp() override
    {
        NdmDbTest::SetUp();
        // These rows join the institute with id 1 that the test database already has, which makes
        // six. The names are chosen for the searches: two spellings of the same name with an
        // apostrophe, and three beginning with 50, where an unescaped % or _ would match too much.
        // The NULL country checks how an empty field is handed over.
        exec("INSERT INTO UM_0500_INSTITUTE VALUES (2, 'o''Neil Laboratory', 'ONL', 1)");
        exec("INSERT INTO UM_0500_INSTITUTE VALUES (3, 'O''NEILL Measurements', 'ONM', 2)");
        exec("INSERT INTO UM_0500_INSTITUTE VALUES (4, '50% Dust Lab', 'DL', 3)");
        exec("INSERT INTO UM_0500_INSTITUTE VALUES (5, '50_x Institute', 'X', NULL)");
        exec("INSERT INTO UM_0500_INSTITUTE VALUES (6, '500 Particles Ltd', 'PL', 4)");
        // The factory runs inside execute() and copies the members at that moment, so changing
        // script, selected or range later has no effect on a dialog already built.
        TIBLookupQuery::setDialogFactory([this](TIBLookupQuery&) {
            auto d = std::make_unique<ScriptDialog>();
            // A plain pointer for the running script. The query owns the dialog, so the pointer
            // must not be used after execute() has returned.
            dialog = d.get();
            d->script = script;
            d->selected = selected;
            d->range = range;
            return std::unique_ptr<ILookupDialog>(std::move(d));
        });
        q().setSQL(kSql);
        // The statement spells the parameter in lower case; names are matched without regard to
        // case. The value 1 lets through all six rows.
        q().setParam(QStringLiteral("MINID"), 1);
        q().Titles = QStringList{"Id", "Name", "Short", "Country"};
        q().DispWidth = QStringList{"5", "40", "x", ""};
    }
    void TearDown() override
    {
        // The factory captures this fixture and must not outlive it. The query is closed and reset
        // before the base class tears down.
        TIBLookupQuery::setDialogFactory({});
        resetQuery();
        NdmDbTest::TearDown();
    }

    static TIBLookupQuery& q() { return NDM->IBLookupQuery1; }

    // The module lives on between tests; put its settings back.
    static void resetQuery()
    {
        TIBLookupQuery& l = q();
        // A test with KeepOpen can leave the query open, so it is closed before its settings
        // change.
        l.Close();
        l.KeepOpen = l.MultiSelect = l.UseCheckBox = l.GetBereich = l.GetGruppe = l.GetSchweissen = false;
        l.EnableMessage = l.EnableTextsuche = true;
        l.Favoriten = l.FavLaerm = l.FavSchweissen = l.FavZusNumeric = false;
        l.FavEinschr.clear();
        l.FavZusFeld.clear();
        l.FavZusEinschr.clear();
        l.setNichtSuchenIn({});
        l.setOrgTextFelder({});
        l.Values.clear();
    }

    static void exec(const char* sql)
    {
        TNDM::begin(NDM->IBSQL2, QString::fromUtf8(sql));
        NDM->IBSQL2.execute();
        TNDM::finish(NDM->IBSQL2);
    }

    // The first column of every shown row.
    static QStringList ids(TIBQuery& ds)
    {
        QStringList out;
        for (int r = 0; r < ds.RecordCount(); ++r)
            out << ds.AsString(r, 0);
        return out;
    }

    // Lower-case keywords and line breaks are intended: a search works on an upper-cased copy, and
    // comparing with this text afterwards shows whether the original was restored exactly.
    const QString kSql = QStringLiteral(
        "Select UM_0501_IID, UM_0502_INSTITUTE, UM_0506_SHORTCUT, UM_0508_COUNTRY\n"
        "from UM_0500_INSTITUTE where UM_0501_IID >= :minid\n"
        "order by UM_0501_IID");

    // Not owned, and valid only while a dialog is being shown.
    ScriptDialog* dialog = nullptr;
    std::function<bool()> script;
    QList<int> selected;
    QString range;
};

TEST_F(LookupQueryTest, FieldsCarryKindSizeTitlesAndWidths)
{
    // The checks sit in the script because field settings are applied to the open data set, which
    // is closed again when execute() ends.
    script = [&] {
        TIBQuery& ds = q().ShownDataSet();
        EXPECT_EQ(ds.FieldCount(), 4);
        EXPECT_EQ(ds.Field(0).Kind, TFieldKind::Integer);
        EXPECT_EQ(ds.Field(1).Kind, TFieldKind::String);
        EXPECT_EQ(ds.Field(1).Size, 255);
        EXPECT_EQ(ds.Field(2).Size, 40);
        QStringList labels;
        QList<int> widths;
        for (int i = 0; i < ds.FieldCount(); ++i) {
            labels << ds.Field(i).DisplayLabel;
            widths << ds.Field(i).DisplayWidth;
        }
        EXPECT_EQ(labels, (QStringList{"Id", "Name", "Short", "Country"}));
        // "x" is no number and an empty entry keeps the default.
        EXPECT_EQ(widths, (QList<int>{5, 40, 40, 11}));
        EXPECT_EQ(q().StatusText(), QStringLiteral("F2 - Anzeige Kompletttext"));
        return false;
    };
    EXPECT_FALSE(q().execute());
}

TEST_F(LookupQueryTest, OkTakesTheCurrentRowAndRestoresTheQuery)
{
    // An old value that must be replaced, not added to, when a row is accepted.
    q().Values = QStringList{"old"};
    script = [&] {
        // Row numbers start at zero, so 4 is the fifth row, the one with id 5.
        q().ShownDataSet().setRecNo(4);   // the grid's current row
        // A negative result of OkStep() means the choice was accepted and the dialog may close.
        // Any other result is a caret position in the typed range, and the dialog stays open.
        return q().OkStep(QString(), {}) < 0;
    };
    ASSERT_TRUE(q().execute());
    // The columns of the row become one text each, and the NULL country becomes an empty one.
    EXPECT_EQ(q().Values, (QStringList{"5", "50_x Institute", "X", ""}));
    EXPECT_EQ(q().Values[3], QString());
    // After OK the data set is closed, its transaction ended, and the text and parameter are back
    // as the caller set them, ready for another execute().
    EXPECT_FALSE(q().Active());
    EXPECT_FALSE(NDM->IBTransaction1.active());
    EXPECT_EQ(q().SQLText(), kSql);
    EXPECT_EQ(q().ParamValue(QStringLiteral("MINID")).toInt(), 1);
}

TEST_F(LookupQueryTest, TitleClicksSortAndCancelRestoresTheSql)
{
    // Cancelling must leave the values of an earlier choice alone.
    q().Values = QStringList{"kept"};
    script = [&] {
        TIBQuery& ds = q().ShownDataSet();
        // Ordered by the id: its first click sorts descending, then ascending.
        q().SortByField(0);
        EXPECT_EQ(ids(ds), (QStringList{"6", "5", "4", "3", "2", "1"}));
        EXPECT_TRUE(ds.SQLText().endsWith(QLatin1String(" ORDER BY UM_0501_IID DESC")));
        q().SortByField(0);
        EXPECT_EQ(ids(ds).first(), QStringLiteral("1"));
        // Another column sorts ascending; the parameter stays bound.
        q().SortByField(3);
        // Sorting by a name leaves the ascending direction unwritten, whereas sorting by a column
        // number spells out ASC.
        EXPECT_TRUE(ds.SQLText().endsWith(QLatin1String(" ORDER BY UM_0508_COUNTRY")));
        EXPECT_EQ(ds.RecordCount(), 6);
        EXPECT_EQ(ds.Field(1).DisplayLabel, QStringLiteral("Name"));   // settings applied again
        return false;   // cancel
    };
    EXPECT_FALSE(q().execute());
    EXPECT_EQ(q().Values, QStringList{"kept"});
    EXPECT_EQ(q().SQLText(), kSql);
    EXPECT_FALSE(q().Active());
    EXPECT_FALSE(NDM->IBTransaction1.active());
}

TEST_F(LookupQueryTest, ColumnThatCannotBeNamedSortsByNumber)
{
    // The quoted alias contains a blank, so it is not usable as a plain name in ORDER BY and the
    // column position is used. As the statement has no order of its own, the first click sorts
    // ascending.
    q().setSQL(QStringLiteral("SELECT UM_0501_IID AS \"Lower id\", UM_0506_SHORTCUT FROM UM_0500_INSTITUTE"));
    script = [&] {
        TIBQuery& ds = q().ShownDataSet();
        q().SortByField(0);
        EXPECT_TRUE(ds.SQLText().endsWith(QLatin1String(" ORDER BY 1 ASC"))) << ds.SQLText().toStdString();
        q().SortByField(0);
        EXPECT_TRUE(ds.SQLText().endsWith(QLatin1String(" ORDER BY 1 DESC")));
        EXPECT_EQ(ids(ds).first(), QStringLiteral("6"));
        return false;
    };
    q().execute();
}

TEST_F(LookupQueryTest, TextSearchBindsTheTypedText)
{
    script = [&] {
        // The two text columns qualify; the id and the country are integers.
        const QList<int> fields = q().TextSearchFields();
        EXPECT_EQ(fields, (QList<int>{1, 2}));
        const QString name = q().SearchExpression(1);
        // Case-insensitive part match with a quote in the text.
        q().RunTextSearch(name, Q::skFragment, QStringLiteral("o'neil"));
        TIBQuery& ds = q().ShownDataSet();
        // Search results live in a data set of their own, so the original query stays untouched
        // for a reset. The cast makes both sides pointers to the common base type.
        EXPECT_NE(&ds, static_cast<TIBQuery*>(&q()));
        EXPECT_EQ(ids(ds), (QStringList{"2", "3"}));
        // The line breaks of the original are kept and new ones added before its keywords. The
        // typed text appears solely as a numbered parameter.
        EXPECT_EQ(ds.SQL(), (QStringList{"SELECT UM_0501_IID, UM_0502_INSTITUTE, UM_0506_SHORTCUT, UM_0508_COUNTRY",
                                         "FROM UM_0500_INSTITUTE ", "WHERE UM_0501_IID >= :MINID",
                                         "AND UM_0502_INSTITUTE CONTAINING :LU_SUCHE_1", "ORDER BY UM_0501_IID"}));
        // A second search narrows further.
        q().RunTextSearch(name, Q::skPrefix, QStringLiteral("O'NEILL"));
        EXPECT_EQ(ids(ds), QStringList{"3"});
        EXPECT_EQ(ds.SQL().size(), 6);
        EXPECT_TRUE(q().SearchShown());
        // Reset shows the query itself with all rows.
        q().ResetStep(Q::ResetSender::ResetButton);
        EXPECT_EQ(&q().ShownDataSet(), static_cast<TIBQuery*>(&q()));
        EXPECT_EQ(q().RecordCount(), 6);
        EXPECT_FALSE(q().SearchShown());
        // Wildcards in a prefix search are plain characters.
        q().RunTextSearch(name, Q::skPrefix, QStringLiteral("50%"));
        EXPECT_EQ(ids(q().ShownDataSet()), QStringList{"4"});
        q().ResetStep(Q::ResetSender::ResetButton);
        q().RunTextSearch(name, Q::skPrefix, QStringLiteral("50_"));
        EXPECT_EQ(ids(q().ShownDataSet()), QStringList{"5"});
        q().ResetStep(Q::ResetSender::ResetButton);
        q().RunTextSearch(name, Q::skExact, QStringLiteral("50% Dust Lab"));
        EXPECT_EQ(ids(q().ShownDataSet()), QStringList{"4"});
        // OK on a search result takes its current row and shows the query again.
        EXPECT_LT(q().OkStep(QString(), {}), 0);
        EXPECT_EQ(&q().ShownDataSet(), static_cast<TIBQuery*>(&q()));
        return true;
    };
    ASSERT_TRUE(q().execute());
    EXPECT_EQ(q().Values, (QStringList{"4", "50% Dust Lab", "DL", "3"}));
    EXPECT_EQ(q().SQLText(), kSql);
}

TEST_F(LookupQueryTest, SearchCandidatesLeaveOutExcludedAndShortFields)
{
    q().setSQL(QStringLiteral("SELECT BD_CODE_NR, BD_DESCRIPTION, BD_DEFAULT, BD_HELPLINK AS F_LINK, "
                              "BD_UPACT FROM BASICDATATABLE"));
    // Given in lower case to show that excluded names match whatever their case.
    q().setNichtSuchenIn({QStringLiteral("bd_upact")});
    script = [&] {
        EXPECT_EQ(q().TextSearchFields(), (QList<int>{1, 2}));   // F_..., excluded, integers out
        // The full-text list ignores both the exclusion and the F_ prefix and goes by size alone,
        // so columns 3 and 4 are in it.
        EXPECT_EQ(q().FullTextFields(), (QList<int>{1, 3, 4}));  // above 50 characters
        return false;
    };
    q().execute();
}

TEST_F(LookupQueryTest, FailedSearchKeepsTheShownRows)
{
    // The list gives a search expression per column position. Entry 1 names a column that does not
    // exist, so the database rejects the search on column 1.
    q().setOrgTextFelder({QString(), QStringLiteral("NO_SUCH_COLUMN")});
    script = [&] {
        EXPECT_THROW(q().RunTextSearch(q().SearchExpression(1), Q::skFragment, QStringLiteral("x")), fb::Error);
        // The shown data set is switched only after a search has succeeded, so after the exception
        // the user still sees the previous rows.
        EXPECT_EQ(&q().ShownDataSet(), static_cast<TIBQuery*>(&q()));
        EXPECT_FALSE(q().SearchShown());
        EXPECT_EQ(q().RecordCount(), 6);
        return false;
    };
    q().execute();
}

TEST_F(LookupQueryTest, EmptyResultShowsNoDialog)
{
    // No id reaches 100, so the query opens without rows.
    q().setParam(QStringLiteral("MINID"), 100);
    bool shown = false;
    // Assigns and returns true, so a dialog shown by mistake would be noticed twice: by the flag
    // and by a successful execute().
    script = [&] { return shown = true; };
    EXPECT_FALSE(q().execute());
    EXPECT_FALSE(shown);
    ASSERT_EQ(msgs.shown.size(), 1);
    EXPECT_EQ(msgs.shown[0].text, QStringLiteral("Keine Daten gefunden"));
    EXPECT_EQ(msgs.shown[0].icon, kelpo::MsgIcon::Information);
    EXPECT_FALSE(NDM->IBTransaction1.active());

    msgs.clear();
    // Switches off the notice alone; the return value stays false.
    q().EnableMessage = false;
    EXPECT_FALSE(q().execute());
    EXPECT_TRUE(msgs.shown.isEmpty());
}

TEST_F(LookupQueryTest, DatabaseErrorIsShownNotTakenForACancel)
{
    q().setSQL(QStringLiteral("SELECT NO_SUCH_COLUMN FROM UM_0500_INSTITUTE"));
    EXPECT_FALSE(q().execute());
    // The return value is the same as for a cancel, so the error message is what tells the two
    // apart.
    ASSERT_EQ(msgs.shown.size(), 1);
    EXPECT_EQ(msgs.shown[0].icon, kelpo::MsgIcon::Error);
    EXPECT_TRUE(msgs.shown[0].text.contains(QLatin1String("NO_SUCH_COLUMN"))) << msgs.shown[0].text.toStdString();
    EXPECT_EQ(q().SQLText(), QStringLiteral("SELECT NO_SUCH_COLUMN FROM UM_0500_INSTITUTE"));
    EXPECT_FALSE(NDM->IBTransaction1.active());
}

TEST_F(LookupQueryTest, CheckBoxesChooseByTicksAlone)
{
    q().MultiSelect = true;
    q().UseCheckBox = true;
    // The user presses OK without ticking anything. With check boxes the current row does not
    // count as a choice, so this ends like a cancel.
    script = [&] { return true; };
    EXPECT_FALSE(q().execute());   // nothing ticked
    EXPECT_TRUE(q().Values.isEmpty());

    // Rows 1 and 4 are ids 2 and 5. They come out in row order and not in the order of ticking,
    // with their four values each in one flat list.
    selected = {4, 1};
    EXPECT_TRUE(q().execute());
    EXPECT_EQ(q().Values, (QStringList{"2", "o'Neil Laboratory", "ONL", "1", "5", "50_x Institute", "X", ""}));

    // On a search result one ticked row that is not the current one is
    // still the choice.
    selected = {1};
    // Names containing an "l" belong to ids 1, 2, 3, 4 and 6. The tick on row 1 means id 2, while
    // the current row 3 is id 4, so taking the wrong one would be visible.
    script = [&] {
        q().RunTextSearch(QStringLiteral("UM_0502_INSTITUTE"), Q::skFragment, QStringLiteral("l"));
        q().ShownDataSet().setRecNo(3);
        return q().OkStep(QString(), selected) < 0;
    };
    EXPECT_TRUE(q().execute());
    EXPECT_EQ(q().Values, (QStringList{"2", "o'Neil Laboratory", "ONL", "1"}));
}

TEST_F(LookupQueryTest, RangeInput)
{
    q().GetBereich = true;
    q().GetGruppe = true;
    // An upper bound below the lower one, which OkStep() must turn down first.
    range = QStringLiteral("15-10");
    script = [&] {
        EXPECT_EQ(q().OkStep(range, {}), 3);   // the dialog stays open
        range = QStringLiteral("10-15;20*;30");
        // The dialog received its copy of the range when it was built, so it has to be updated
        // along with the text given to OkStep().
        dialog->range = range;
        return q().OkStep(range, {}) < 0;
    };
    EXPECT_TRUE(q().execute());
    // Tells the caller that Values holds pairs of value and label from the typed range and not the
    // columns of a row.
    EXPECT_TRUE(q().IsBereich);
    EXPECT_EQ(q().Values, (QStringList{"10-15", "Bereich von ", "20*", "Gruppe von ", "30", ""}));
}

TEST_F(LookupQueryTest, KeepOpenLeavesTheSortedQueryUnlessASearchWasShown)
{
    q().KeepOpen = true;
    script = [&] {
        q().SortByField(1);
        return true;
    };
    // With KeepOpen the sorted text also stays in place, where an ordinary execute() would have
    // restored the original.
    EXPECT_TRUE(q().execute());
    EXPECT_TRUE(q().Active());
    EXPECT_TRUE(q().SQLText().endsWith(QLatin1String("ORDER BY UM_0502_INSTITUTE")));

    // Open already: execute shows it as it is.
    script = [&] {
        EXPECT_EQ(q().AsString(0, 0), QStringLiteral("4"));   // "50% Dust Lab" first
        // Showing a search result cancels the effect of KeepOpen: the query is closed at the end
        // of this execute(), though its sorted text remains.
        q().RunTextSearch(QStringLiteral("UM_0502_INSTITUTE"), Q::skFragment, QStringLiteral("lab"));
        return false;
    };
    q().execute();
    EXPECT_FALSE(q().Active());
    EXPECT_TRUE(q().SQLText().endsWith(QLatin1String("ORDER BY UM_0502_INSTITUTE")));
}

TEST_F(LookupQueryTest, ValuesUseTheProcessWideFormats)
{
    // A reference to settings shared by the whole process, so the separator has to be put back
    // before other tests run.
    auto& fs = kelpo::formatSettings();
    const QChar sep = fs.decimalSeparator;
    fs.decimalSeparator = QLatin1Char(',');
    // RDB$DATABASE has exactly one row, which makes it suitable for selecting constants.
    q().setSQL(QStringLiteral("SELECT CAST(2.5 AS DOUBLE PRECISION) AS X, DATE '2024-03-07' AS D, "
                              "CAST(NULL AS INTEGER) AS N FROM RDB$DATABASE"));
    script = [&] { return true; };
    EXPECT_TRUE(q().execute());
    fs.decimalSeparator = sep;
    EXPECT_EQ(q().Values, (QStringList{"2,5", "07.03.2024", ""}));
}

TEST_F(LookupQueryTest, ParametersSurviveTextChanges)
{
    TIBQuery query(NDM->IBTransaction1);
    // Mixes an unnamed and a named parameter: the first is set by its position 0, the second by
    // name and in another case.
    query.setSQL(QStringLiteral("SELECT UM_0501_IID FROM UM_0500_INSTITUTE WHERE UM_0501_IID BETWEEN ? AND :hi"));
    query.setParam(0, 2);
    query.setParam(QStringLiteral("HI"), 3);
    // The text changes after both values were set, and they must still be bound when the query
    // opens.
    query.setSQL(query.SQLText() + QStringLiteral(" ORDER BY 1 DESC"));
    query.Open();
    EXPECT_EQ(ids(query), (QStringList{"3", "2"}));
    // The new statement fails in the database, and the open rows must not be given up for it.
    EXPECT_THROW(query.ReopenWith({QStringLiteral("SELECT NOPE FROM UM_0500_INSTITUTE")}), fb::Error);
    EXPECT_EQ(ids(query), (QStringList{"3", "2"}));   // the former rows and text stay
    EXPECT_TRUE(query.SQLText().endsWith(QLatin1String("DESC")));
    EXPECT_EQ(query.ParamCount(), 2);
    // Ends the transaction this local query worked in, since it is the shared one that other tests
    // expect to be inactive.
    NDM->IBTransaction1.commit();
}

} // namespace

// ---------------------------------------------------------------------------
// Favourites
// ---------------------------------------------------------------------------

class LookupFavouritesTest : public LookupQueryTest {
protected:
    // Stores one favourite condition. The table name is pasted in because an identifier cannot be
    // a parameter; the other values are bound. Leaving out the key and its field stores NULL in
    // both.
    static void store(const char* table, const QString& condition, const QString& tabname,
                      const QVariant& key = QVariant(), const QVariant& keyField = QVariant())
    {
        TNDM::begin(NDM->IBSQL2, QStringLiteral("INSERT INTO %1 (FAV_SQL, FAV_TABNAME, FAV_ZUS_EIN_SCHL, "
                                                "FAV_ZUS_EIN_SVZ_SCHL_FELD) VALUES (:C, :T, :K, :F)")
                                     .arg(QLatin1String(table)));
        NDM->IBSQL2.setParam(QStringLiteral("C"), condition);
        NDM->IBSQL2.setParam(QStringLiteral("T"), tabname);
        NDM->IBSQL2.setParam(QStringLiteral("K"), key);
        NDM->IBSQL2.setParam(QStringLiteral("F"), keyField);
        NDM->IBSQL2.execute();
        TNDM::finish(NDM->IBSQL2);
    }
    static const QString kTable;
};

const QString LookupFavouritesTest::kTable = QStringLiteral("UM_0500_INSTITUTE");

TEST_F(LookupFavouritesTest, FavouriteNarrowsTheRowsAndOtherRowsShowsTheRest)
{
    store("FAVORITEN", QStringLiteral("UM_0501_IID IN (2, 4, 6)"), kTable);
    q().Favoriten = true;
    // The caller's own restriction comes back through FavEinschr, with the
    // query's parameter value.
    q().FavEinschr = QStringLiteral("UM_0501_IID >= :MINID");
    q().setParam(QStringLiteral("MINID"), 3);
    script = [&] {
        EXPECT_TRUE(q().IsFavorit());
        TIBQuery& fav = q().ShownDataSet();
        // Favourites are held in a separate data set, which leaves the query available for the
        // remaining rows.
        EXPECT_NE(&fav, static_cast<TIBQuery*>(&q()));
        EXPECT_EQ(ids(fav), (QStringList{"4", "6"}));
        EXPECT_EQ(fav.Field(1).DisplayLabel, QStringLiteral("Name"));
        // A search narrows the favourites; reset shows them again.
        q().RunTextSearch(q().SearchExpression(1), Q::skFragment, QStringLiteral("Dust"));
        EXPECT_EQ(ids(q().ShownDataSet()), QStringList{"4"});
        q().ResetStep(Q::ResetSender::ResetButton);
        // A reset returns to where the search began, here the same favourites object, and not to
        // the full query.
        EXPECT_EQ(&q().ShownDataSet(), &fav);
        // The other rows: the query itself with all its rows.
        EXPECT_TRUE(q().OtherRows());
        EXPECT_FALSE(q().IsFavorit());
        EXPECT_EQ(&q().ShownDataSet(), static_cast<TIBQuery*>(&q()));
        EXPECT_EQ(ids(q()), (QStringList{"3", "4", "5", "6"}));
        // Row 2 of ids 3, 4, 5 and 6 is id 5, which is not a favourite and so proves which data
        // set was read.
        q().setRecNo(2);
        return q().OkStep(QString(), {}) < 0;
    };
    ASSERT_TRUE(q().execute());
    EXPECT_EQ(q().Values.value(0), QStringLiteral("5"));
    EXPECT_EQ(q().SQLText(), kSql);
}

TEST_F(LookupFavouritesTest, OkTakesTheFavouriteRow)
{
    store("FAVORITEN", QStringLiteral("UM_0502_INSTITUTE CONTAINING 'neil'"), kTable);
    q().Favoriten = true;
    script = [&] {
        EXPECT_EQ(ids(q().ShownDataSet()), (QStringList{"2", "3"}));
        // The second favourite is id 3; in the full query the same position would hold id 2.
        q().ShownDataSet().setRecNo(1);
        return q().OkStep(QString(), {}) < 0;
    };
    ASSERT_TRUE(q().execute());
    EXPECT_EQ(q().Values.value(0), QStringLiteral("3"));
}

TEST_F(LookupFavouritesTest, TableKeyAndLaermChooseTheStoredCondition)
{
    // Only the row for this table, key and key field counts.
    store("FAVORITENLAERM", QStringLiteral("UM_0501_IID = 2"), kTable + QStringLiteral("_SCH"),
          QStringLiteral("7"), QStringLiteral("KEYFIELD"));
    store("FAVORITENLAERM", QStringLiteral("UM_0501_IID = 3"), kTable + QStringLiteral("_SCH"),
          QStringLiteral("8"), QStringLiteral("KEYFIELD"));
    store("FAVORITENLAERM", QStringLiteral("UM_0501_IID = 4"), kTable + QStringLiteral("_SCH"));
    store("FAVORITEN", QStringLiteral("UM_0501_IID = 5"), kTable + QStringLiteral("_SCH"),
          QStringLiteral("7"), QStringLiteral("KEYFIELD"));
    q().Favoriten = q().FavLaerm = q().FavSchweissen = true;
    // With the numeric flag keys are compared as numbers, so "8.0" finds the stored 8. An empty
    // key finds the row stored with NULL keys.
    const struct {
        const char* key;
        bool numeric;
        QStringList shown;
    } cases[] = {
        {"7", false, {"2"}},
        {"8", true, {"3"}},
        {"8.0", true, {"3"}},
        {"", false, {"4"}},
        {"9", false, {"1", "2", "3", "4", "5", "6"}},   // none stored: all rows
    };
    for (const auto& c : cases) {
        q().FavZusEinschr = QString::fromUtf8(c.key);
        q().FavZusFeld = QStringLiteral("KEYFIELD");
        q().FavZusNumeric = c.numeric;
        QStringList shown;
        // Has to be assigned in each round: it captures variables of this loop pass by reference,
        // which are gone in the next one.
        script = [&] {
            shown = ids(q().ShownDataSet());
            return false;
        };
        q().execute();
        EXPECT_EQ(shown, c.shown) << c.key;
    }
}

TEST_F(LookupFavouritesTest, ConditionThatCouldDoMoreIsRefused)
{
    const char* conditions[] = {
        "1 = 1; DELETE FROM UM_0500_INSTITUTE",
        "UM_0501_IID = 2) OR (1 = 1",
        "UM_0501_IID = 2 UNION SELECT 9, 'x', 'y', 1 FROM RDB$DATABASE",
        "UM_0501_IID = 2 -- ",
        "UM_0501_IID = 2 ORDER BY 1",
    };
    q().Favoriten = true;
    for (const char* condition : conditions) {
        // Clears the condition of the previous round, so that the one stored next is the only
        // candidate.
        TNDM::begin(NDM->IBSQL2, QStringLiteral("DELETE FROM FAVORITEN"));
        NDM->IBSQL2.execute();
        TNDM::finish(NDM->IBSQL2);
        store("FAVORITEN", QString::fromUtf8(condition), kTable);
        // Starts as true so that a script that never ran would fail the check below.
        bool favourite = true;
        QStringList shown;
        script = [&] {
            favourite = q().IsFavorit();
            shown = ids(q().ShownDataSet());
            return false;
        };
        q().execute();
        // Not used: the query itself with its own rows.
        EXPECT_FALSE(favourite) << condition;
        EXPECT_EQ(shown, (QStringList{"1", "2", "3", "4", "5", "6"})) << condition;
    }
    // The first condition carries a DELETE; six rows left show that it was not executed.
    EXPECT_EQ(rows(QStringLiteral("SELECT COUNT(*) FROM UM_0500_INSTITUTE")), QStringList{"6"});
}

TEST_F(LookupFavouritesTest, FavouriteWithoutRowsShowsTheQueryItself)
{
    // An acceptable condition that matches no row. The user then gets the full query and not an
    // empty list.
    store("FAVORITEN", QStringLiteral("UM_0501_IID > 1000"), kTable);
    q().Favoriten = true;
    bool favourite = true;
    script = [&] {
        favourite = q().IsFavorit();
        EXPECT_EQ(q().ShownDataSet().RecordCount(), 6);
        return false;
    };
    q().execute();
    EXPECT_FALSE(favourite);
}
