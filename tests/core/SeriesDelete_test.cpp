/*
 * Deletes whole series, and single records of a series, and checks which rows remain. A test
 * starts with two series, kA and kB, holding one row in each table of kSeriesTables, so the rows
 * of kB show whether a delete reached too far. The rows are written and counted through the
 * helpers of seriesdb, which work in a transaction of their own and so see what was really
 * committed. The last test passes one WriteScope through several deletes and compares the outcome
 * without and with its commit.
 */
#include "core/SeriesDelete.h"

#include "core/FileListData.h"
#include "core/Tem.h"
#include "core/WriteScope.h"
#include "core/worker_timeData.h"
#include "tests/core/SeriesDbHelpers.h"

#include <gtest/gtest.h>

namespace {

using namespace seriesdb;

constexpr int kA = 2024101;
constexpr int kB = 2024102;

class SeriesDeleteTest : public SeriesDbTest {
protected:
    // One row of the series in every table: the series id first, 1 in every
    // other column that may not be NULL.
    static void fillSeries(int mid)
    {
        for (const QString& table : kSeriesTables)
            fillRow(table, mid);
    }

    // Lists the deviations, not the tables that hold rows: a table is named when its count for the
    // series is not exactly 1, for example "ST_7000=0". An empty list means the series is as
    // fillSeries left it.
    static QStringList tablesHolding(int mid)
    {
        QStringList out;
        for (const QString& t : kSeriesTables)
            if (firstColumnCount(t, mid) != 1)
                out << t + "=" + QString::number(firstColumnCount(t, mid));
        return out;
    }

    void SetUp() override
    {
        SeriesDbTest::SetUp();
        fillSeries(kA);
        fillSeries(kB);
        // Master rows lie outside kSeriesTables; they are here so that a delete that followed a
        // reference to them would be noticed.
        exec("INSERT INTO BAS_1100 (BAS_1102_PID, BAS_1103_IID, BAS_1104_PREMISE) VALUES (1, 1, 'Works')");
        exec("INSERT INTO BAS_7100 (ST_7107_PRODUCTID, ST_7116_PRODNAME) VALUES (1, 'Paint')");
    }
};

TEST_F(SeriesDeleteTest, DeletesEveryTableOfTheSeriesAndKeepsTheMasters)
{
    // Without this check a fill that wrote nothing would let the zero counts below pass.
    ASSERT_TRUE(tablesHolding(kA).isEmpty()) << tablesHolding(kA).join(" ").toStdString();
    EXPECT_TRUE(kelpo::deleteSeries(kA, 1));
    for (const QString& t : kSeriesTables)
        EXPECT_EQ(firstColumnCount(t, kA), 0) << t.toStdString();
    EXPECT_TRUE(tablesHolding(kB).isEmpty()) << tablesHolding(kB).join(" ").toStdString();
    EXPECT_EQ(count("SELECT COUNT(*) FROM BAS_1100 WHERE BAS_1102_PID = 1"), 1);
    EXPECT_EQ(count("SELECT COUNT(*) FROM BAS_7100 WHERE ST_7107_PRODUCTID = 1"), 1);
    EXPECT_TRUE(msgs.shown.isEmpty());
}

TEST_F(SeriesDeleteTest, AFailingTableKeepsAllOfTheSeries)
{
    // Whatever was deleted before the trigger fires has to come back, so the check below covers
    // the whole series and not just ST_7000.
    refuseDeletesFrom("ST_7000");
    EXPECT_FALSE(kelpo::deleteSeries(kA, 1));
    EXPECT_TRUE(shownDatabaseError());
    EXPECT_TRUE(tablesHolding(kA).isEmpty()) << tablesHolding(kA).join(" ").toStdString();
}

TEST_F(SeriesDeleteTest, AnotherInstitutesNumberDeletesNothing)
{
    // A refusal is not an error: the result is false, but no message box appears.
    EXPECT_FALSE(kelpo::deleteSeries(kA, 2));
    EXPECT_TRUE(tablesHolding(kA).isEmpty()) << tablesHolding(kA).join(" ").toStdString();
    EXPECT_TRUE(msgs.shown.isEmpty());
}

// What hangs on a record by its id goes in the caller's transaction: the
// files of a location and of a sample, a sample's values, worker periods.
TEST_F(SeriesDeleteTest, ByIdDeletesJoinTheCallersScope)
{
    const QString mid = QString::number(kA);
    // The rows include near misses: 13 shares "LB" with 11 but has mark 4, and 14 shares "SG" with
    // 15 but has mark 3. Both must outlive the deletes below.
    for (const auto& [fid, pos, mark] : {std::tuple{11, "LB", "3"}, {12, "LG", "3"}, {13, "LB", "4"},
                                         {14, "SG", "3"}, {15, "SG", "5"}})
        exec("INSERT INTO ST_2500 (ST_2501_MID, ST_2502_FILE_ID, ST_2503_FILEPOSITION, ST_2504_MARKLOC) "
             "VALUES (?, ?, ?, ?)",
             {kA, fid, pos, mark});
    exec("INSERT INTO ST_9000 (ST_9001_MID, ST_9003_SID, ST_9004_VID) VALUES (?, 3, 1)", {kA});
    exec("INSERT INTO ST_5800 (ST_5801_MID, ST_5808_WID, ST_5809_RID) VALUES (?, 7, 1)", {kA});
    // The lower bound of 10 keeps the row written by fillSeries out of the result.
    const auto files = [] {
        QStringList out;
        for (const QVariant& v : column("SELECT ST_2502_FILE_ID FROM ST_2500 WHERE ST_2501_MID = ? "
                                        "AND ST_2502_FILE_ID > 10 ORDER BY 1",
                                        {kA}))
            out << v.toString();
        return out;
    };
    const auto work = [&](kelpo::WriteScope& scope) {
        TFileListData::deleteMarkedFiles(scope, mid, "LB", "3");
        TFileListData::deleteMarkedFiles(scope, mid, "LG", "3");
        TFileListData::deleteMarkedFiles(scope, mid, "SG", "5");
        TTem::delete_Tem(scope, mid, "3");
        Tworker_timeData::deleteworker_time(scope, mid, "7");
    };
    {
        // The scope ends with the block and was not committed, so its deletes are undone.
        kelpo::WriteScope scope(NDM->IBDb1);
        work(scope);
    }   // not committed: all stays
    EXPECT_EQ(files(), QStringList({"11", "12", "13", "14", "15"}));

    kelpo::WriteScope scope(NDM->IBDb1);
    work(scope);
    scope.commit();
    EXPECT_EQ(files(), QStringList({"13", "14"}));
    EXPECT_EQ(count("SELECT COUNT(*) FROM ST_9000 WHERE ST_9001_MID = ? AND ST_9003_SID = 3", {kA}), 0);
    // The one row left is the one from fillSeries, which belongs to another sample than 3.
    EXPECT_EQ(count("SELECT COUNT(*) FROM ST_9000 WHERE ST_9001_MID = ?", {kA}), 1);
    EXPECT_EQ(count("SELECT COUNT(*) FROM ST_5800 WHERE ST_5801_MID = ?", {kA}), 1);
    EXPECT_EQ(count("SELECT COUNT(*) FROM ST_5800 WHERE ST_5801_MID = ?", {kB}), 1);
}

} // namespace
