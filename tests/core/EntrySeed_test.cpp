// The demo seed of the entry pages: every page finds its code lists with a
// usable default, its units, studies, countries and texts.
#include "core/BasicDataTable.h"
#include "core/Helpers.h"
#include "core/KelpoAdmin.h"
#include "core/NDM.h"
#include "core/Uebersetzer.h"
#include "tests/support/DbTestHelpers.h"
#include "tests/support/QtPrinters.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QRegularExpression>
#include <QSet>

namespace {

// Gives each test a connected demo database and a table object to read its lists through.
class EntrySeedTest : public testsupport::NdmDbTest {
protected:
    TBasicDataTable table;
};

// Every page finds its code lists; a list proposes a default only where one
// answer is a sensible preset, none for answers about the workplace, the
// exposure, the equipment or the worker.
TEST_F(EntrySeedTest, OneCodeListPerPageDefaultOnlyWhereAPresetFits)
{
    struct Case {
        const char* page;
        int field;
        const char* defaultCode;   // empty: none
    };
    const Case cases[] = {
        {"TS_0000", 6, ""},     {"TS_0000", 12, "10"},  {"TS_1000", 1021, ""},  {"TS_1000", 1142, "0"},
        {"TS_2000", 2004, ""},  {"TS_2000", 2540, "0"}, {"TS_3000", 3008, ""},  {"TS_3100", 3130, ""},
        {"TS_4000", 4040, ""},  {"TS_4000", 4140, ""},  {"TS_5000", 5020, ""},  {"TS_5000", 5035, ""},
        {"TS_5100", 5163, ""},  {"TS_5300", 5310, ""},  {"TS_5800", 5830, ""},  {"TS_7000", 7030, ""},
        {"TS_7000", 7050, "0"}, {"TS_8000", 8030, ""},  {"TS_9000", 9030, "5"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.page) + " field " + std::to_string(c.field));
        // Element 0 of a list is the position of the default, counted from the first entry, or -1
        // for none. The entries follow from element 1 as text=code, so default 0 means list[1].
        const QStringList list = table.BS_SVZ_Bez_liste(c.field, 0, 1);
        // The position and at least two entries: a list with one answer would offer no choice.
        ASSERT_GE(list.size(), 3);
        bool ok = false;
        const int def = list[0].toInt(&ok);
        // The upper bound keeps list[def + 1] inside the list: with three elements the default may
        // be 0 or 1, which reads element 1 or 2.
        ASSERT_TRUE(ok && def >= -1 && def < list.size() - 1) << list[0].toStdString();
        EXPECT_EQ(def < 0 ? QString() : kelpo::codeOfLine(list[def + 1]), QString(c.defaultCode));
        for (qsizetype i = 1; i < list.size(); ++i)
            EXPECT_FALSE(kelpo::textOfLine(list[i]).isEmpty()) << list[i].toStdString();
    }
    // Units keep theirs.
    const QStringList temperature = table.getDimension(5069, 0, 1);
    ASSERT_GE(temperature.size(), 2);
    // A default of -1 would pick element 0, the position itself, so this also shows that a default
    // is set.
    EXPECT_EQ(kelpo::codeOfLine(temperature[temperature[0].toInt() + 1]), "500");
    EXPECT_TRUE(msgs.shown.isEmpty());
}

TEST_F(EntrySeedTest, ClassListsHoldTheirLowerBounds)
{
    // Two fields share the same classes. Comparing whole lists checks the order as well as the
    // codes.
    for (int field : {1021, 1051}) {
        QStringList codes;
        const QStringList list = table.BS_SVZ_Bez_liste(field, 0, 1);
        for (qsizetype i = 1; i < list.size(); ++i)
            codes << kelpo::codeOfLine(list[i]);
        EXPECT_EQ(codes, QStringList({"0", "10", "50", "250"})) << field;
    }
}

TEST_F(EntrySeedTest, UnitsStudiesAndCountries)
{
    const QStringList amount = table.getDimension(5321, 0, 1);
    ASSERT_GE(amount.size(), 3);
    // Unit lists are laid out like the code lists, with the position of the default first.
    EXPECT_EQ(amount[int(amount[0].toInt()) + 1], "kg=600");
    // The position plus two units.
    EXPECT_EQ(table.getDimensionVDE(9068, 1, 0, 1).size(), 3);

    // The study list of the demo institute leaves another institute's study out.
    const QStringList studies = table.BAS_Bez_liste(
        "SELECT BAS_0555_ABBREV, BAS_0551_STID FROM BAS_0550 WHERE BAS_0552_INST = :I "
        "ORDER BY BAS_0554_SORT",
        {{"I", 1}});
    // The leading -1 says that no study is proposed; the rest follows the sort column.
    EXPECT_EQ(studies, QStringList({"-1", "NanoExpo 2024=1", "Welding fumes=2"}));

    const QStringList countries =
        table.BAS_Bez_liste("SELECT C_NAME, C_NUMBER FROM COUNTRY WHERE C_LANG = 1 ORDER BY C_NAME");
    const QStringList institute =
        rows("SELECT UM_0508_COUNTRY FROM UM_0500_INSTITUTE WHERE UM_0501_IID = 1");
    ASSERT_EQ(institute.size(), 1);
    // The list holds text=code lines, so the institute's country is looked up by its number, not
    // by its name.
    EXPECT_GE(indexOfCode(countries, institute[0]), 0) << "the institute's country is listed";
}

TEST_F(EntrySeedTest, PageGroupsHaveTheirLabelTexts)
{
    TUebersetzer loader;
    struct Case {
        int group;
        int field;
    };
    // A group's texts are stored by their distance from the group number: field 1021 of group 1000
    // is element 21, and field 42 of group 1 is element 41.
    const Case cases[] = {{1, 42}, {1000, 1021}, {2000, 2005}, {3000, 3008}, {3100, 3130},
                          {4000, 4040}, {4100, 4131}, {5000, 5041}, {5100, 5161}, {5300, 5310},
                          {5800, 5830}, {7000, 7030}, {8000, 8021}, {9000, 9032}};
    for (const Case& c : cases) {
        const TResultarray g = loader.ermittel_Liste(&NDM->IBTable_label, 1, c.group);
        // Stops before the next line can read past the end of a group that is too short.
        ASSERT_GT(g.size(), c.field - c.group) << c.group;
        EXPECT_FALSE(g[c.field - c.group].text.isEmpty()) << c.field;
    }
    // Message texts form a group of their own, and the numbers below are already distances from
    // its start.
    const TResultarray messages = loader.ermittel_Liste(&NDM->IBTable_label, 1, 90000);
    for (int m : {11, 12, 14, 15, 24, 42, 52, 60, 73}) {
        ASSERT_GT(messages.size(), m);
        EXPECT_FALSE(messages[m].text.isEmpty()) << "message " << m;
    }
}

// Every text row of the seed files has its own key, so that no seed file
// repeats a text another one already holds.
TEST(EntrySeed, TextKeysAreUniqueOverTheSeedFiles)
{
    // Skips the column list and captures the first two numbers of the values, which together make
    // the key. Case does not matter, and blanks or line breaks may stand between the parts.
    const QRegularExpression row(
        R"(INSERT INTO N_FELDNAMEN\s*\([^)]*\)\s*VALUES\s*\(\s*(\d+)\s*,\s*(\d+))",
        QRegularExpression::CaseInsensitiveOption);
    // Declared outside the loop over the files, so a key repeated in a later file is noticed too.
    QSet<QString> keys;
    int count = 0;
    for (const QString& name : kelpo::KelpoAdmin::demoSeedScripts()) {
        QFile f(name);
        ASSERT_TRUE(f.open(QIODevice::ReadOnly)) << name.toStdString();
        const QString text = QString::fromUtf8(f.readAll());
        for (auto it = row.globalMatch(text); it.hasNext();) {
            const auto m = it.next();
            // The slash keeps pairs such as 1, 11 and 11, 1 apart, which would otherwise both read
            // 111.
            const QString key = m.captured(1) + "/" + m.captured(2);
            EXPECT_FALSE(keys.contains(key)) << name.toStdString() << " repeats text " << key.toStdString();
            keys.insert(key);
            ++count;
        }
    }
    // If the pattern stopped matching the seed files, no key could repeat and the test would pass
    // without checking anything; the count prevents that.
    EXPECT_GT(count, 200);
}

} // namespace
