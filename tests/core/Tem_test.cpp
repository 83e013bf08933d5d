/*
 * Runs the values of a sample through TTem, from load over save to delete, and checks its number
 * texts and its lookups of method titles and standard units. The database tests put rows in place
 * by SQL or build a TTemList in memory, call TTem, and then read ST_9000 directly, so a fault in
 * loading cannot hide one in saving. Numbers are held as text in the process-wide decimal
 * separator, which is why tests that depend on it set it through a guard object. The caught
 * message boxes tell a reported database error from a quiet result.
 */
#include "core/Tem.h"

#include "platform/FormatSettings.h"
#include "tests/core/SeriesDbHelpers.h"
#include "tests/support/QtPrinters.h"

using namespace seriesdb;

namespace {

// Sets the process-wide decimal separator for one test and puts it back.
class DecimalSeparator {
public:
    // The old separator is saved in the initializer list, before the body overwrites it.
    explicit DecimalSeparator(char c) : saved_(kelpo::formatSettings().decimalSeparator)
    {
        kelpo::formatSettings().decimalSeparator = QLatin1Char(c);
    }
    // Runs also when an ASSERT leaves the test early, so a comma set here does not leak into the
    // tests that follow in the same process.
    ~DecimalSeparator() { kelpo::formatSettings().decimalSeparator = saved_; }

private:
    QChar saved_;
};

// A value that can be saved as it is. With 2 in mST_9026_V_QUA a likelihood would not be stored; a
// test that wants one has to set 1. No remark is set, which tells these values from the rows of
// insertValueRow.
std::unique_ptr<TTem> value(int mid, int sid, int vid)
{
    auto t = std::make_unique<TTem>();
    t->mST_9001_MID = mid;
    t->mST_9002_MPID = 1;
    t->mST_9003_SID = sid;
    t->mST_9004_VID = vid;
    t->mST_9026_V_QUA = 2;
    t->mST_9036_UNIT = 300;
    return t;
}

// The remark 'stored' marks a row as put here by SQL. FailedSaveKeepsTheStoredValues relies on it
// to recognise the old row.
void insertValueRow(int mid, int sid, int vid)
{
    exec("INSERT INTO ST_9000 (ST_9001_MID, ST_9003_SID, ST_9004_VID, ST_9092_REM) VALUES (?, ?, ?, 'stored')",
         {mid, sid, vid});
}

// The column name goes into the SQL text itself, since a parameter cannot stand for a name. A
// missing row gives an empty QVariant, which is null just as a stored NULL is, so a null check
// alone does not prove that the row exists.
QVariant stored(const char* column, int mid = 10, int sid = 1, int vid = 1)
{
    return scalar(QStringLiteral("SELECT %1 FROM ST_9000 WHERE ST_9001_MID = ? AND ST_9003_SID = ? AND "
                                 "ST_9004_VID = ?")
                      .arg(QLatin1String(column)),
                  {mid, sid, vid});
}

// Folds sample and value id into one number: sample 2 with value 1 gives 201. This stays
// unambiguous while value ids are below 100.
QVariantList valueIdsOf(int mid)
{
    return column("SELECT ST_9003_SID * 100 + ST_9004_VID FROM ST_9000 WHERE ST_9001_MID = ? "
                  "ORDER BY ST_9003_SID, ST_9004_VID",
                  {mid});
}

using TemTest = SeriesDbTest;

} // namespace

TEST(TemNumberText, ShortestPlainDecimalThatReadsBackAndTheDisplaySeparator)
{
    struct Case {
        double value;
        const char* text;
    };
    // Exponents are written out, so 1e-5 becomes "0.00001", and -0.0 loses its sign. One third
    // needs sixteen digits before the text reads back as the same double.
    const Case cases[] = {{0.42, "0.42"},       {0.01, "0.01"},         {0.05, "0.05"},
                          {1234.5, "1234.5"},   {0.0, "0"},             {-0.0, "0"},
                          {-2.5, "-2.5"},       {1e-5, "0.00001"},      {0.000123456789, "0.000123456789"},
                          {6.02214076e23, "602214076000000000000000"}, {1.0 / 3.0, "0.3333333333333333"}};
    for (const Case& c : cases) {
        const QString text = TTem::numberText(c.value);
        EXPECT_EQ(text, QString::fromLatin1(c.text)) << c.value;
        EXPECT_EQ(text.toDouble(), c.value) << c.value;
    }

    DecimalSeparator comma(',');
    EXPECT_EQ(TTem::numberText(1234.5), "1234,5");
}

TEST_F(TemTest, UnchangedSaveKeepsEveryStoredDigitAndEveryNull)
{
    // Written out this is six zeros after the separator and then the fifteen digits, a text that a
    // fixed small number of decimals would cut off.
    const double fifteenDigits = 1.23456789012345e-7;
    exec("INSERT INTO ST_9000 (ST_9001_MID, ST_9003_SID, ST_9004_VID, ST_9032_VALUE, ST_9044_S, ST_9066_LAB_VALUE, "
         "ST_9034_VALUE_STR) VALUES (10, 1, 1, 1234.5, ?, 0, '')",
         {fifteenDigits});

    // The second pass loads what the first one saved, so digits and NULLs have to survive two
    // saves in a row, one under each separator.
    for (char separator : {'.', ','}) {
        DecimalSeparator sep(separator);
        auto loaded = TTem::get_TEM(QStringLiteral("10"), QStringLiteral("1"), QString());
        ASSERT_TRUE(loaded);
        ASSERT_EQ(loaded->size(), 1u);
        const TTem& t = *loaded->front();
        const QString point = QString(QLatin1Char(separator));
        EXPECT_EQ(t.mST_9001_MID, 10);
        EXPECT_EQ(t.mST_9032_VALUE, "1234" + point + "5");
        EXPECT_EQ(t.mST_9044_S, "0" + point + "000000123456789012345");
        EXPECT_EQ(t.mST_9066_LAB_VALUE, "0");
        EXPECT_EQ(t.mST_9046_LIMIT, "");
        EXPECT_EQ(t.mST_9028_QUA_VALUE, "0");   // NULL shows 0
        // A NULL code loads as -1, and the save below turns -1 back into NULL.
        for (int codeValue : {t.mST_9002_MPID, t.mST_9011_ANA_METH, t.mST_9026_V_QUA, t.mST_9030_LIKELIHOOD,
                              t.mST_9036_UNIT, t.mST_9058_TIME})
            EXPECT_EQ(codeValue, -1);
        EXPECT_EQ(t.mLfdNr, 0);

        ASSERT_TRUE(TTem::save_TEM(*loaded, QStringLiteral("10"), QStringLiteral("1")));
        EXPECT_EQ(stored("ST_9032_VALUE").toDouble(), 1234.5);
        EXPECT_EQ(stored("ST_9044_S").toDouble(), fifteenDigits);
        EXPECT_EQ(stored("ST_9066_LAB_VALUE").toDouble(), 0.0);
        EXPECT_FALSE(stored("ST_9066_LAB_VALUE").isNull());
        EXPECT_TRUE(stored("ST_9046_LIMIT").isNull());
        EXPECT_TRUE(stored("ST_9028_QUA_VALUE").isNull());
        EXPECT_TRUE(stored("ST_9011_ANA_METH").isNull());
        EXPECT_TRUE(stored("ST_9036_UNIT").isNull());
        // An empty text goes back as NULL.
        EXPECT_TRUE(stored("ST_9034_VALUE_STR").isNull());
    }
    EXPECT_TRUE(msgs.shown.isEmpty());
}

TEST_F(TemTest, EditedNumberTextsAreReadWhateverTheSeparator)
{
    DecimalSeparator comma(',');
    struct Case {
        const char* text;
        QVariant expected;
    };
    // With the comma set, a point is still accepted as the decimal sign. "2,5E+2" is 2.5 times
    // 100, so 250 is stored. Both an empty text and the word NULL store NULL.
    const Case cases[] = {{"2,5E+2", 250.0}, {"1.5", 1.5},         {"-3,25", -3.25},
                          {"4e-3", 0.004},   {"", QVariant()},     {"NULL", QVariant()}};
    for (const Case& c : cases) {
        TTemList liste;
        liste.push_back(value(10, 1, 1));
        liste.back()->mST_9032_VALUE = QString::fromLatin1(c.text);
        ASSERT_TRUE(TTem::save_TEM(liste, QStringLiteral("10"), QStringLiteral("1"))) << c.text;
        EXPECT_EQ(stored("ST_9032_VALUE"), c.expected) << c.text;
    }
    // The text of a loaded value, once changed, is what is stored.
    auto loaded = TTem::get_TEM(QStringLiteral("10"), QStringLiteral("1"), QStringLiteral("1"));
    ASSERT_TRUE(loaded);
    loaded->front()->mST_9032_VALUE = QStringLiteral("7,5");
    ASSERT_TRUE(TTem::save_TEM(*loaded, QStringLiteral("10"), QStringLiteral("1")));
    EXPECT_EQ(stored("ST_9032_VALUE").toDouble(), 7.5);
    EXPECT_TRUE(msgs.shown.isEmpty());
}

TEST_F(TemTest, LikelihoodOnlyForAQualitativeValue)
{
    struct Case {
        int qualitative;
        int likelihood;
        QVariant expected;
    };
    // Of the settings tried, 1 alone keeps the likelihood; with 2, -1 or 0 the 3 is dropped and
    // NULL stored. A likelihood of -1 means none was chosen and gives NULL even with 1.
    const Case cases[] = {{1, 3, 3}, {1, -1, QVariant()}, {2, 3, QVariant()}, {-1, 3, QVariant()}, {0, 3, QVariant()}};
    for (const Case& c : cases) {
        TTemList liste;
        liste.push_back(value(10, 1, 1));
        liste.back()->mST_9026_V_QUA = c.qualitative;
        liste.back()->mST_9030_LIKELIHOOD = c.likelihood;
        ASSERT_TRUE(TTem::save_TEM(liste, QStringLiteral("10"), QStringLiteral("1")));
        EXPECT_EQ(stored("ST_9030_LIKELIHOOD"), c.expected) << c.qualitative << " " << c.likelihood;
    }
}

TEST_F(TemTest, ReplaceLoadAndDeleteBySample)
{
    for (int sid : {1, 2})
        for (int vid : {1, 2})
            insertValueRow(10, sid, vid);
    // A second series with the same sample and value ids; it must still be there at the end.
    insertValueRow(20, 1, 1);

    // An empty id drops that restriction: the series alone gives four values, sample 2 gives two,
    // and sample 2 with value 2 gives one.
    EXPECT_EQ(TTem::get_TEM(QStringLiteral("10"), QString(), QString())->size(), 4u);
    EXPECT_EQ(TTem::get_TEM(QStringLiteral("10"), QStringLiteral("2"), QString())->size(), 2u);
    auto one = TTem::get_TEM(QStringLiteral("10"), QStringLiteral("2"), QStringLiteral("2"));
    ASSERT_EQ(one->size(), 1u);
    EXPECT_EQ(one->front()->mST_9092_REM, "stored");

    TTemList liste;
    liste.push_back(value(10, 1, 3));
    // A save replaces the whole sample: 101 and 102 go, 103 comes, and sample 2 keeps its rows.
    ASSERT_TRUE(TTem::save_TEM(liste, QStringLiteral("10"), QStringLiteral("1")));
    EXPECT_EQ(valueIdsOf(10), QVariantList({103, 201, 202}));
    // Saving an empty list therefore empties the sample.
    ASSERT_TRUE(TTem::save_TEM(TTemList(), QStringLiteral("10"), QStringLiteral("2")));
    EXPECT_EQ(valueIdsOf(10), QVariantList({103}));

    insertValueRow(10, 2, 1);
    TTem::delete_Tem(QStringLiteral("10"), QStringLiteral("2"));
    EXPECT_EQ(valueIdsOf(10), QVariantList({103}));
    // Without a sample id the delete takes the values of the whole series.
    TTem::delete_Tem(QStringLiteral("10"), QString());
    EXPECT_TRUE(valueIdsOf(10).isEmpty());
    EXPECT_EQ(valueIdsOf(20), QVariantList({101}));
    EXPECT_TRUE(msgs.shown.isEmpty());
}

TEST_F(TemTest, FailedSaveKeepsTheStoredValues)
{
    insertValueRow(10, 1, 1);
    struct Case {
        const char* what;
        void (*spoil)(TTem&);
    };
    // The spoiled value is the second in the list, behind one that is fine by itself, so a save
    // that kept the good part would be noticed. In the last case it takes id 1, which the first
    // value already has.
    const Case cases[] = {
        {"value that is no number", [](TTem& t) { t.mST_9032_VALUE = QStringLiteral("1.2.3"); }},
        {"text too long for its column", [](TTem& t) { t.mST_9034_VALUE_STR = QString(256, 'x'); }},
        {"value id twice", [](TTem& t) { t.mST_9004_VID = 1; }},
    };
    for (const Case& c : cases) {
        // Otherwise the message of the previous case would satisfy the check below.
        msgs.clear();
        TTemList liste;
        liste.push_back(value(10, 1, 1));
        liste.push_back(value(10, 1, 2));
        c.spoil(*liste.back());
        EXPECT_FALSE(TTem::save_TEM(liste, QStringLiteral("10"), QStringLiteral("1"))) << c.what;
        EXPECT_TRUE(shownDatabaseError()) << c.what;
        EXPECT_EQ(valueIdsOf(10), QVariantList({101})) << c.what;
        // The id alone proves nothing, because the list also holds a value 1; the remark shows
        // that the old row is still there.
        EXPECT_EQ(stored("ST_9092_REM").toString(), "stored") << c.what;
    }
}

TEST_F(TemTest, AnalyticalMethodTitles)
{
    exec("INSERT INTO ANALYTICAL_CLASS (AC_RID, AC_CODE, AC_SHORT, AC_LANG) VALUES ('1.1', 110, 'GRAV', 1)");
    exec("INSERT INTO ANALYTICAL_CLASS (AC_RID, AC_CODE, AC_SHORT, AC_LANG) VALUES ('1.1', 110, 'GRAV-DE', 2)");
    exec("INSERT INTO ANALYTICAL_CLASS (AC_RID, AC_CODE, AC_SHORT, AC_LANG) VALUES ('1.2', 120, 'SEM', 1)");

    // Code 110 has a title in two languages. The lookup by code gives the one with language 1,
    // while the lookup by title finds the code from either. An unknown code gives an empty text
    // and an unknown title 0, both without a message.
    EXPECT_EQ(TTem::getAnalyticShortbyCode(110), "GRAV");
    EXPECT_EQ(TTem::getAnalyticShortbyCode(999), "");
    EXPECT_EQ(TTem::getAnalyticCodebyShort(QStringLiteral("SEM")), 120);
    EXPECT_EQ(TTem::getAnalyticCodebyShort(QStringLiteral("GRAV-DE")), 110);
    EXPECT_EQ(TTem::getAnalyticCodebyShort(QStringLiteral("XRD")), 0);
    EXPECT_TRUE(msgs.shown.isEmpty());
}

TEST_F(TemTest, StandardUnitConversionAndItsRefusal)
{
    // A unit with a standard unit but no factor: the procedure refuses it.
    exec("INSERT INTO DIMENS (DIM_CODE, DIM_LANG, DIM_DIM, DIM_STAND_CODE) VALUES (302, 1, 'ng/m3', 300)");
    exec("INSERT INTO DIMENSTOVDE (DIMV_CODE, DIMV_STAND_CODE) VALUES (302, 300)");

    struct Case {
        int unit;
        double value;
        double expected;
    };
    // 100 ml/min are 6000 ml in an hour, which is 6 l/h. The result -1 covers the missing factor,
    // the missing standard unit and the missing choice alike, and none of them shows a message.
    const Case cases[] = {
        {140, 100.0, 6.0},   // ml/min -> l/h
        {141, 2.0, 120.0},   // l/min -> l/h
        {162, 5.0, 5.0},     // already the standard unit
        {301, 1500.0, 1.5},  // ug/m3 -> mg/m3
        {302, 1.0, -1.0},    // no factor
        {400, 1.0, -1.0},    // no standard unit: no conversion row
        {-1, 1.0, -1.0},     // no unit chosen
    };
    for (const Case& c : cases)
        EXPECT_DOUBLE_EQ(TTem::getStandard(c.unit, c.value), c.expected) << c.unit;
    EXPECT_TRUE(msgs.shown.isEmpty());
}

TEST_F(TemTest, ReadsReportErrorsWithTheirFailureValues)
{
    // The id is no number, so the query fails; the failure shows as nullptr and not as an empty
    // list.
    EXPECT_EQ(TTem::get_TEM(QStringLiteral("ten"), QString(), QString()), nullptr);
    EXPECT_TRUE(shownDatabaseError());

    msgs.clear();
    testsupport::disconnectNdm();
    EXPECT_EQ(TTem::get_TEM(QStringLiteral("10"), QString(), QString()), nullptr);
    EXPECT_EQ(TTem::getAnalyticShortbyCode(110), "");
    EXPECT_EQ(TTem::getAnalyticCodebyShort(QStringLiteral("GRAV")), 0);
    EXPECT_DOUBLE_EQ(TTem::getStandard(140, 1.0), -1.0);
    TTem::delete_Tem(QStringLiteral("10"), QString());
    // Five calls were made since the messages were cleared, and each reports its own error,
    // delete_Tem included, though it returns no result.
    EXPECT_EQ(msgs.shown.size(), 5);
    EXPECT_TRUE(shownDatabaseError());
}
