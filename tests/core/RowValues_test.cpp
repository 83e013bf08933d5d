#include "core/RowValues.h"

#include "core/NDM.h"
#include "tests/support/DbTestHelpers.h"

#include <gtest/gtest.h>

namespace {

using RowValuesTest = testsupport::NdmDbTest;

// Stored dates and times as row texts, and columns found by name in any
// letter case (the first of two equal names).
TEST_F(RowValuesTest, DateAndTimeFormsAndColumnsByName)
{
    fb::Transaction tr(NDM->IBDb1, fb::Transaction::Mode::ReadOnly);
    tr.start();
    fb::Statement st(tr);
    st.setSql(QStringLiteral(
        "SELECT CAST('2025-03-01 06:05:09' AS TIMESTAMP) AS A, CAST('2025-03-01 00:00:00' AS TIMESTAMP) AS B, "
        "CAST('1899-12-30 00:00:00' AS TIMESTAMP) AS C, CAST('0900-01-02' AS DATE) AS D, "
        "CAST('1899-12-30 00:00:00' AS TIMESTAMP) AS E, CAST('07:08:09' AS TIME) AS F, "
        "CAST('1899-12-30 13:14:15' AS TIMESTAMP) AS G, CAST(NULL AS TIMESTAMP) AS H, 1 AS X, 2 AS X "
        "FROM RDB$DATABASE"));
    st.execute();
    ASSERT_TRUE(st.fetch());
    using namespace kelpo::rowvalues;
    EXPECT_EQ(dateTimeText(st, "A"), QStringLiteral("01.03.2025 06:05:09"));
    EXPECT_EQ(dateTimeText(st, "B"), QStringLiteral("01.03.2025"));
    EXPECT_EQ(dateTimeText(st, "C"), QString());
    EXPECT_EQ(dateText(st, "A"), QStringLiteral("01.03.2025"));
    EXPECT_EQ(dateText(st, "D"), QDate(900, 1, 2).toString(QStringLiteral("dd.MM.yyyy")));
    EXPECT_EQ(timeText(st, "E"), QStringLiteral("00:00:00"));
    EXPECT_EQ(timeText(st, "F"), QStringLiteral("07:08:09"));
    EXPECT_EQ(timeText(st, "G"), QStringLiteral("13:14:15"));
    EXPECT_EQ(timeText(st, "A"), QStringLiteral("01.03.2025 06:05:09"));
    EXPECT_EQ(dateTimeText(st, "H"), QString());
    EXPECT_EQ(st.columnIndex(QStringLiteral("x")), 8);
    EXPECT_EQ(st.columnIndex(QStringLiteral("X")), 8);
    EXPECT_EQ(st.columnIndex(QStringLiteral("nope")), -1);
    st.close();
    // A new statement text is looked up anew.
    st.setSql(QStringLiteral("SELECT 3 AS Y, 4 AS X FROM RDB$DATABASE"));
    st.execute();
    ASSERT_TRUE(st.fetch());
    EXPECT_EQ(intOrZero(st, "X"), 4);
    EXPECT_EQ(st.columnIndex(QStringLiteral("a")), -1);
    st.close();
    tr.commit();
}

} // namespace
