/*
 * Checks the readers that turn columns of a fetched row into numbers and display texts. Both tests
 * select constants from RDB$DATABASE, Firebird's system table with a single row, so no data has to
 * be set up. The first compares with fixed texts, the second compares each reader with a
 * conversion of the same column's QVariant. Reading needs an executed statement with a fetched
 * row, and the statement is closed before its transaction commits.
 */
#include "core/RowValues.h"

#include "core/NDM.h"
#include "tests/support/DbTestHelpers.h"

#include <gtest/gtest.h>
#include <optional>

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
    // Midnight counts as "no time", so a timestamp at 00:00:00 shows just its date.
    EXPECT_EQ(dateTimeText(st, "B"), QStringLiteral("01.03.2025"));
    // 30.12.1899 at midnight is the zero date and stands for an empty field.
    EXPECT_EQ(dateTimeText(st, "C"), QString());
    EXPECT_EQ(dateText(st, "A"), QStringLiteral("01.03.2025"));
    EXPECT_EQ(dateText(st, "D"), QDate(900, 1, 2).toString(QStringLiteral("dd.MM.yyyy")));
    // The same stored value as in column C, but for a time reader it is the genuine time midnight
    // and not empty.
    EXPECT_EQ(timeText(st, "E"), QStringLiteral("00:00:00"));
    EXPECT_EQ(timeText(st, "F"), QStringLiteral("07:08:09"));
    EXPECT_EQ(timeText(st, "G"), QStringLiteral("13:14:15"));
    // The date part is dropped only on the zero date; with another date timeText gives date and
    // time.
    EXPECT_EQ(timeText(st, "A"), QStringLiteral("01.03.2025 06:05:09"));
    EXPECT_EQ(dateTimeText(st, "H"), QString());
    // Indexes count from 0: A to H take 0 to 7, the first X is 8 and the second, at 9, is never
    // returned.
    EXPECT_EQ(st.columnIndex(QStringLiteral("x")), 8);
    EXPECT_EQ(st.columnIndex(QStringLiteral("X")), 8);
    EXPECT_EQ(st.columnIndex(QStringLiteral("nope")), -1);
    st.close();
    // A new statement text is looked up anew.
    st.setSql(QStringLiteral("SELECT 3 AS Y, 4 AS X FROM RDB$DATABASE"));
    st.execute();
    ASSERT_TRUE(st.fetch());
    // X has moved from index 8 to 1, so a position remembered from the old statement would be
    // wrong.
    EXPECT_EQ(intOrZero(st, "X"), 4);
    EXPECT_EQ(st.columnIndex(QStringLiteral("a")), -1);
    st.close();
    tr.commit();
}

// The readers take numbers, dates and times straight from the fetch buffer:
// every reader on every kind of column gives what the value of the column
// gave (NULLs, 64-bit ids, scaled numbers, times before 1970 and with
// milliseconds, texts with umlauts, numbers held as text).
TEST_F(RowValuesTest, NativeReadsGiveWhatTheValuesGave)
{
    fb::Transaction tr(NDM->IBDb1, fb::Transaction::Mode::ReadOnly);
    tr.start();
    fb::Statement st(tr);
    // The values sit on edges. BIG is 2^53 + 1, which a double cannot hold, so a detour through
    // double would change its last digit; BIG2 does not fit into 32 bits. TS0 and TS2 share the
    // zero date but differ in the time.
    st.setSql(QStringLiteral(
        "SELECT CAST(NULL AS INTEGER) AS N_INT, -17 AS I, CAST(9007199254740993 AS BIGINT) AS BIG, "
        "CAST(-3000000005 AS BIGINT) AS BIG2, CAST(7 AS SMALLINT) AS SM, CAST(-12.35 AS NUMERIC(15,2)) AS DECI, "
        "CAST(2.75 AS NUMERIC(9,2)) AS DECI2, CAST(1.0E-7 AS DOUBLE PRECISION) AS DBL, "
        "CAST(2.5 AS FLOAT) AS FLT, CAST(NULL AS DOUBLE PRECISION) AS N_DBL, "
        "CAST('2024-02-29' AS DATE) AS D, CAST('1899-12-30' AS DATE) AS D0, CAST('0900-01-02' AS DATE) AS D1, "
        "CAST(NULL AS DATE) AS N_D, CAST('2024-03-01 08:00:01.250' AS TIMESTAMP) AS TS, "
        "CAST('1899-12-30 13:14:15' AS TIMESTAMP) AS TS0, CAST('1850-06-01 00:00:00' AS TIMESTAMP) AS TS1, "
        "CAST('1899-12-30 00:00:00' AS TIMESTAMP) AS TS2, CAST('23:59:58.123' AS TIME) AS TM, "
        "CAST(NULL AS TIMESTAMP) AS N_TS, CAST('Größe äöü ß' AS VARCHAR(40)) AS TXT, "
        "CAST('Ölfass' AS CHAR(10)) AS FIX, CAST('42' AS VARCHAR(5)) AS NUMTXT, CAST(NULL AS VARCHAR(5)) AS N_TXT "
        "FROM RDB$DATABASE"));
    st.execute();
    ASSERT_TRUE(st.fetch());
    using namespace kelpo::rowvalues;
    // The readers as they were: the column's value converted.
    const auto dateOf = [](const QVariant& v) {
        return v.typeId() == QMetaType::QDateTime ? v.toDateTime().date() : v.toDate();
    };
    // Leaves the time out at midnight: TS1 becomes "01.06.1850", while TS becomes "01.03.2024
    // 08:00:01" without its milliseconds.
    const auto form = [](const QDate& d, const QTime& t) {
        QString s = d.toString(QStringLiteral("dd.MM.yyyy"));
        if (t != QTime(0, 0))
            s += QLatin1Char(' ') + t.toString(QStringLiteral("HH:mm:ss"));
        return s;
    };
    const auto wasDateTime = [&](const QVariant& v) {
        if (v.isNull())
            return QString();
        if (v.typeId() == QMetaType::QDate)
            return v.toDate() == zeroDate() ? QString() : v.toDate().toString(QStringLiteral("dd.MM.yyyy"));
        const QDateTime dt = v.toDateTime();
        // Empty only if date and time are both zero, so TS0 still gives "30.12.1899 13:14:15".
        return dt.date() == zeroDate() && dt.time() == QTime(0, 0) ? QString() : form(dt.date(), dt.time());
    };
    const auto wasTime = [&](const QVariant& v) {
        if (v.isNull())
            return QString();
        if (v.typeId() == QMetaType::QDateTime) {
            const QDateTime dt = v.toDateTime();
            return dt.date() != zeroDate() ? form(dt.date(), dt.time()) : dt.time().toString(QStringLiteral("HH:mm:ss"));
        }
        return v.toTime().toString(QStringLiteral("HH:mm:ss"));
    };
    // Reading every row twice shows the names found once stay right.
    for (int pass = 0; pass < 2; ++pass) {
        for (int c = 0; c < st.columnCount(); ++c) {
            // Keeps the bytes alive for this round, since col merely points into them.
            const QByteArray name = st.columnName(c).toLatin1();
            const char* col = name.constData();
            const QVariant v = st.value(c);
            SCOPED_TRACE(name.toStdString());
            EXPECT_EQ(intOrZero(st, col), v.isNull() ? 0 : v.toInt());
            // Here NULL becomes -1, which keeps it apart from a stored 0; intOrZero merges the
            // two.
            EXPECT_EQ(codeOrMinusOne(st, col), v.isNull() ? -1 : v.toInt());
            EXPECT_EQ(doubleOrZero(st, col), v.isNull() ? 0.0 : v.toDouble());
            // The empty optional is what separates NULL from 0.0.
            EXPECT_EQ(doubleOrNone(st, col), v.isNull() ? std::nullopt : std::optional<double>(v.toDouble()));
            EXPECT_EQ(text(st, col), st.text(c));
            // dateText ignores the time, so TS0 is empty here although dateTimeText shows it.
            EXPECT_EQ(dateText(st, col), v.isNull() || dateOf(v) == zeroDate()
                                             ? QString()
                                             : dateOf(v).toString(QStringLiteral("dd.MM.yyyy")));
            EXPECT_EQ(dateTimeText(st, col), wasDateTime(v));
            EXPECT_EQ(timeText(st, col), wasTime(v));
            // loadedText blanks D0 and TS2, but TS0 keeps its text because its time is not
            // midnight.
            const bool zero = (v.typeId() == QMetaType::QDate && v.toDate() == zeroDate()) ||
                              (v.typeId() == QMetaType::QDateTime && v.toDateTime().date() == zeroDate() &&
                               v.toDateTime().time() == QTime(0, 0));
            EXPECT_EQ(kelpo::loadedText(st, c), zero ? QString() : st.text(c));
        }
    }
    // Fixed expectations in addition to the loop, which would not notice an error shared by both
    // sides.
    EXPECT_EQ(text(st, "TXT"), QStringLiteral("Größe äöü ß"));
    // CHAR(10) is padded with blanks, which the reader has to strip.
    EXPECT_EQ(text(st, "FIX"), QStringLiteral("Ölfass"));
    EXPECT_EQ(st.text(st.columnIndex(QStringLiteral("BIG"))), QStringLiteral("9007199254740993"));
    EXPECT_EQ(intOrZero(st, "NUMTXT"), 42);
    // A misspelt column name must throw; returning 0 would look like a NULL column.
    EXPECT_THROW(intOrZero(st, "NOPE"), fb::Error);
    st.close();
    tr.commit();
}

} // namespace
