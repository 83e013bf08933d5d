/*
 * Checks how workers are saved, loaded, found and deleted through TworkerData and table ST_8000.
 * The tests build lists with worker(), pass them to service, and compare the stored rows through
 * jobs() or rows(), which read the table without TworkerData. Failures are seen twice, in the
 * returned bool and in the messages collected in msgs. Each test that saves uses its own
 * ST_8001_MID values.
 */
#include "core/WorkerData.h"

#include "core/NDM.h"
#include "platform/Messenger.h"
#include "tests/support/DbTestHelpers.h"
#include "tests/support/QtPrinters.h"

#include <gtest/gtest.h>

namespace {

class WorkerDataTest : public testsupport::NdmDbTest {
protected:
    // The number is W followed by the id, so a test can address the same worker by either one: id
    // 3 has number W3.
    static std::unique_ptr<TworkerData> worker(const QString& mid, const QString& wid, const QString& job)
    {
        auto w = std::make_unique<TworkerData>();
        w->mST_8001_MID = mid;
        w->mST_8008_WID = wid;
        w->mST_8020_WNO = QStringLiteral("W") + wid;
        w->mST_8021_JOBNAME = job;
        return w;
    }

    // Gives one string per row, id and job joined by a bar and sorted by id, for example 1|welder.
    static QStringList jobs(int mid)
    {
        return rows(QStringLiteral("SELECT ST_8008_WID, ST_8021_JOBNAME FROM ST_8000 WHERE ST_8001_MID = %1 "
                                   "ORDER BY ST_8008_WID")
                        .arg(mid));
    }

    TworkerData service;
};

TEST_F(WorkerDataTest, StoredWorkerIsUpdatedAndNewOneInserted)
{
    TworkerList first;
    first.push_back(worker("20", "1", "welder"));
    first.push_back(worker("20", "2", "painter"));
    ASSERT_TRUE(service.saveworker(first));

    auto loaded = service.getworker(20);
    ASSERT_TRUE(loaded);
    ASSERT_EQ(loaded->size(), 2u);
    EXPECT_EQ((*loaded)[1]->mLFD_NR, 2);
    EXPECT_EQ((*loaded)[1]->mST_8020_WNO, "W2");

    // The list in memory lost worker 2, changed worker 1 and gained worker 3:
    // worker 1 is updated, worker 3 inserted, worker 2 stays stored.
    TworkerList second;
    // The move leaves a null pointer at position 0 of loaded, so that entry must not be used
    // afterwards.
    second.push_back(std::move((*loaded)[0]));
    second[0]->mST_8021_JOBNAME = "senior welder";
    second.push_back(worker("20", "3", "fitter"));
    ASSERT_TRUE(service.saveworker(second));
    EXPECT_EQ(jobs(20), (QStringList{"1|senior welder", "2|painter", "3|fitter"}));
    EXPECT_TRUE(msgs.shown.isEmpty());
}

TEST_F(WorkerDataTest, AFailingWorkerLeavesTheOthersSaved)
{
    TworkerList list;
    list.push_back(worker("30", "1", "one"));
    list.push_back(worker("30", "2", "two"));
    list.push_back(worker("30", "", "no id"));
    list.push_back(worker("30", "4", "four"));
    list[1]->mST_8022_JOBCODE = QString(41, QLatin1Char('9'));   // too long for its column
    EXPECT_FALSE(service.saveworker(list));
    // One message for each worker that failed: the one with the long job code and the one without
    // an id.
    EXPECT_EQ(msgs.shown.size(), 2);
    for (const kelpo::MessageRecord& m : msgs.shown)
        EXPECT_TRUE(m.text.startsWith("database-error: \r\r"));
    // Worker 4 comes after both failures and is stored all the same, so saving neither stops at an
    // error nor takes back earlier workers.
    EXPECT_EQ(jobs(30), (QStringList{"1|one", "4|four"}));

    // The same failure on an update keeps the stored row as it was.
    list[0]->mST_8021_JOBNAME = "changed";
    // The new job name is valid by itself. It must still not be stored, because the value yes
    // makes the update of this worker fail as a whole.
    list[0]->mST_8030_TRAINED = "yes";
    EXPECT_FALSE(service.saveworker(list));
    EXPECT_EQ(jobs(30), (QStringList{"1|one", "4|four"}));
}

TEST_F(WorkerDataTest, TextsRoundTrip)
{
    TworkerList list;
    list.push_back(worker("40", "1", "O'Hara's mate  "));
    // Text made only of blanks is stored as NULL, like the empty job code below, while the blanks
    // at the end of the job name are kept.
    list[0]->mST_8090_REMARKS_WORK = "   ";
    list[0]->mST_8022_JOBCODE = "";
    list[0]->mST_8030_TRAINED = "1";
    ASSERT_TRUE(service.saveworker(list));
    EXPECT_EQ(rows("SELECT ST_8021_JOBNAME, ST_8022_JOBCODE, ST_8030_TRAINED, ST_8032_BRIEFED, ST_8090_REMARKS_WORK "
                   "FROM ST_8000"),
              QStringList{"O'Hara's mate  |<null>|1|<null>|<null>"});
    auto loaded = service.getworker(40);
    ASSERT_TRUE(loaded);
    EXPECT_EQ((*loaded)[0]->mST_8021_JOBNAME, "O'Hara's mate  ");
    // NULL comes back as an empty string, so the three blanks are not restored.
    EXPECT_EQ((*loaded)[0]->mST_8090_REMARKS_WORK, "");
    EXPECT_EQ((*loaded)[0]->mST_8032_BRIEFED, "");
}

TEST_F(WorkerDataTest, FindsByWorkerId)
{
    TworkerList list;
    list.push_back(worker("50", "3", "a"));
    list.push_back(worker("50", "7", "b"));

    // The searches work on the list in memory; nothing is saved in this test. Position 1 holds id
    // 7, so a mix-up of id and position would show.
    EXPECT_EQ(service.findindex(7, list), 1);
    // The pointer still belongs to the list and is valid only as long as the list keeps that
    // worker.
    EXPECT_EQ(service.findworker(7, list), list[1].get());
    EXPECT_EQ(service.getindexof(list, "3"), 0);
    // A miss never looks like the first worker.
    EXPECT_EQ(service.findindex(5, list), -1);
    EXPECT_EQ(service.findworker(5, list), nullptr);
    EXPECT_EQ(service.getindexof(list, "5"), -1);
    EXPECT_EQ(service.getindexof(TworkerList(), "3"), -1);
}

TEST_F(WorkerDataTest, DeleteByEachScope)
{
    TworkerList list;
    for (const char* wid : {"1", "2", "3"})
        list.push_back(worker("60", wid, "job"));
    list.push_back(worker("61", "1", "job"));
    ASSERT_TRUE(service.saveworker(list));

    // An empty id or number drops that restriction. The three calls remove one worker by id, one
    // by number, and finally whatever is left of 60.
    ASSERT_TRUE(service.deleteworker("60", "2", ""));
    EXPECT_EQ(jobs(60), (QStringList{"1|job", "3|job"}));
    ASSERT_TRUE(service.deleteworker("60", "", "W3"));
    EXPECT_EQ(jobs(60), QStringList{"1|job"});
    ASSERT_TRUE(service.deleteworker("60", "", ""));
    EXPECT_TRUE(jobs(60).isEmpty());
    EXPECT_EQ(jobs(61), QStringList{"1|job"});

    // An id that is not a number is refused with one message. Taken as part of the condition, this
    // text would match every row.
    EXPECT_FALSE(service.deleteworker("61", "1 OR 1=1", ""));
    EXPECT_EQ(msgs.shown.size(), 1);
    EXPECT_EQ(jobs(61), QStringList{"1|job"});
}

} // namespace
