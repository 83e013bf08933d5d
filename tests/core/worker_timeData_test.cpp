/*
 * Checks how worker periods are saved, loaded, filtered, deleted and looked up in a list. Series
 * 10 is the subject, and rows of series 11 serve as bystanders that must not be touched. Rows come
 * in through plain SQL or through saveworker_time, and most effects are read back with SQL,
 * independently of the class under test. The list lookups at the end use no stored rows.
 */
#include "core/worker_timeData.h"

#include "tests/core/SeriesDbHelpers.h"

using namespace seriesdb;

namespace {

// Sets the four keys and leaves every other field at its default, so a test fills in only what it
// is about.
std::unique_ptr<Tworker_timeData> period(const QString& wid, const QString& rid, const QString& aid)
{
    auto w = std::make_unique<Tworker_timeData>();
    w->mST_5801_MID = "10";
    w->mST_5808_WID = wid;
    w->mST_5809_RID = rid;
    w->mST_5805_AID = aid;
    return w;
}

// The text 'stored' marks rows written here. period() does not set that field, so counting the
// mark tells a kept row from one rewritten by a save. A null aid stores NULL.
void insertPeriodRow(int mid, int wid, int rid, const QVariant& aid)
{
    exec("INSERT INTO ST_5800 (ST_5801_MID, ST_5808_WID, ST_5809_RID, ST_5805_AID, ST_5832_RPE_MODEL) "
         "VALUES (?, ?, ?, ?, 'stored')",
         {mid, wid, rid, aid});
}

// "wid.rid" of the stored periods of series 10.
QVariantList storedPeriods()
{
    QVariantList keys;
    for (const QVariant& v : column("SELECT ST_5808_WID || '.' || ST_5809_RID FROM ST_5800 WHERE ST_5801_MID = 10 "
                                    "ORDER BY ST_5808_WID, ST_5809_RID"))
        keys << v.toString();
    return keys;
}

// The column name is pasted into the SQL because a name cannot be bound as a parameter. The query
// selects by series alone, so it fits tests with a single row in series 10.
QVariant periodColumn(const char* column)
{
    return scalar(QStringLiteral("SELECT %1 FROM ST_5800 WHERE ST_5801_MID = 10").arg(column));
}

using WorkerTimeTest = SeriesDbTest;

} // namespace

TEST_F(WorkerTimeTest, SaveReplacesEveryPeriodOfTheListedWorkersOnly)
{
    // Worker 2 starts with periods 1 and 2 and is saved with period 4 alone, so 2.1 and 2.2 go and
    // 2.4 comes. Worker 3 is not in the list and keeps 3.1, and worker 2 of series 11 keeps its
    // row.
    insertPeriodRow(10, 2, 1, 1);
    insertPeriodRow(10, 2, 2, 5);
    insertPeriodRow(10, 3, 1, 1);
    insertPeriodRow(11, 2, 1, 1);

    Tworker_timeList liste;
    liste.push_back(period("2", "4", "1"));
    ASSERT_TRUE(Tworker_timeData::saveworker_time(liste));
    EXPECT_EQ(storedPeriods(), QVariantList({"2.4", "3.1"}));
    EXPECT_EQ(count("SELECT COUNT(*) FROM ST_5800 WHERE ST_5801_MID = 11"), 1);

    // An empty list names no worker, so the save succeeds without deleting anything.
    Tworker_timeList empty;
    EXPECT_TRUE(Tworker_timeData::saveworker_time(empty));
    EXPECT_EQ(storedPeriods(), QVariantList({"2.4", "3.1"}));
}

TEST_F(WorkerTimeTest, EmptyTextsAreNull)
{
    Tworker_timeList liste;
    liste.push_back(period("2", "1", ""));
    Tworker_timeData& w = *liste.back();
    // Entered without seconds, the date-time comes back as 07:00:00 at its end, while the plain
    // time 08:30 below comes back as entered.
    w.mST_5820_WORK_BEGIN = "24.12.2020 07:00";
    w.mST_5822_WORKING_TIME = "08:30";
    w.mST_5830_RPE_TYP = "3";
    ASSERT_TRUE(Tworker_timeData::saveworker_time(liste));

    EXPECT_TRUE(periodColumn("ST_5805_AID").isNull());
    EXPECT_TRUE(periodColumn("ST_5821_WORK_END").isNull());
    EXPECT_TRUE(periodColumn("ST_5828_SEPERATION").isNull());
    EXPECT_EQ(periodColumn("ST_5830_RPE_TYP").toInt(), 3);
    EXPECT_TRUE(periodColumn("ST_5832_RPE_MODEL").isNull());
    EXPECT_TRUE(periodColumn("ST_5890_REM_WORKING").isNull());

    auto loaded = Tworker_timeData::getworker_time("10", "", "");
    ASSERT_TRUE(loaded);
    ASSERT_EQ(loaded->size(), 1u);
    const Tworker_timeData& r = *loaded->front();
    EXPECT_EQ(r.mLFD_NR, 1);
    EXPECT_EQ(r.mST_5801_MID, "10");
    EXPECT_EQ(r.mST_5805_AID, "");
    EXPECT_EQ(r.mST_5820_WORK_BEGIN, "24.12.2020 07:00:00");
    EXPECT_EQ(r.mST_5821_WORK_END, "");
    EXPECT_EQ(r.mST_5822_WORKING_TIME, "08:30");
    EXPECT_EQ(r.mST_5828_SEPERATION, "");
    EXPECT_EQ(r.mST_5830_RPE_TYP, "3");

    // Saved back unchanged, nothing turns into 0 or 30.12.1899.
    ASSERT_TRUE(Tworker_timeData::saveworker_time(*loaded));
    // A count of 1 shows two things: the second save replaced the row instead of adding one, and
    // the begin time survived beside the columns that stayed NULL.
    EXPECT_EQ(count("SELECT COUNT(*) FROM ST_5800 WHERE ST_5805_AID IS NULL AND ST_5821_WORK_END IS NULL "
                    "AND ST_5828_SEPERATION IS NULL AND ST_5820_WORK_BEGIN > '01.01.1900'"),
              1);
}

TEST_F(WorkerTimeTest, FailedSaveKeepsTheStoredPeriods)
{
    // spoil damages one field of a period. A plain function pointer is enough because the lambdas
    // capture nothing.
    struct Case {
        const char* what;
        void (*spoil)(Tworker_timeData&);
    };
    const Case cases[] = {
        {"a code that is no number", [](Tworker_timeData& w) { w.mST_5842_GOGGLES = "yes"; }},
        {"an end that is no date-time", [](Tworker_timeData& w) { w.mST_5821_WORK_END = "late"; }},
        {"a period number twice", [](Tworker_timeData& w) { w.mST_5809_RID = "1"; }},
    };
    insertPeriodRow(10, 2, 1, 1);
    insertPeriodRow(10, 2, 2, 5);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Without this, the message of one case could satisfy the check of the next.
        msgs.clear();
        Tworker_timeList liste;
        liste.push_back(period("2", "1", "1"));
        liste.push_back(period("2", "2", "1"));
        // Only the last of the two periods is spoiled, so one good period in the list must not be
        // saved without the other. In the third case it takes the number 1 of its neighbour, which
        // makes 2.1 occur twice.
        c.spoil(*liste.back());
        EXPECT_FALSE(Tworker_timeData::saveworker_time(liste));
        EXPECT_TRUE(shownDatabaseError());
        // The new list has the same keys as the stored rows, so this check alone would also pass
        // after a rewrite. The count of 'stored' marks below settles it.
        EXPECT_EQ(storedPeriods(), QVariantList({"2.1", "2.2"}));
        EXPECT_EQ(count("SELECT COUNT(*) FROM ST_5800 WHERE ST_5832_RPE_MODEL = 'stored'"), 2);
    }
}

TEST_F(WorkerTimeTest, ReadsFilterAndOrder)
{
    // Inserted out of order, so a sorted result cannot come from the order of insertion.
    insertPeriodRow(10, 3, 1, 2);
    insertPeriodRow(10, 2, 2, 1);
    insertPeriodRow(10, 2, 1, 2);
    insertPeriodRow(10, 4, 1, QVariant());
    insertPeriodRow(11, 2, 1, 2);

    auto keys = [](const std::unique_ptr<Tworker_timeList>& l) {
        QStringList k;
        for (const auto& w : *l)
            k << w->mST_5808_WID + "." + w->mST_5809_RID;
        return k;
    };
    EXPECT_EQ(keys(Tworker_timeData::getworker_time("10", "", "")), QStringList({"2.1", "2.2", "3.1", "4.1"}));
    EXPECT_EQ(keys(Tworker_timeData::getworker_time_orderbyWID("10", "", "")),
              QStringList({"2.1", "2.2", "3.1", "4.1"}));
    // The second argument filters by activity and the third by worker; an empty text switches its
    // filter off. Activity 2 gives 2.1 and 3.1, and adding worker 3 leaves 3.1.
    EXPECT_EQ(keys(Tworker_timeData::getworker_time("10", "2", "")), QStringList({"2.1", "3.1"}));
    EXPECT_EQ(keys(Tworker_timeData::getworker_time("10", "2", "3")), QStringList({"3.1"}));
    // Firebird puts NULL first in ascending order.
    EXPECT_EQ(keys(Tworker_timeData::getworker_time_orderbyAID("10", "", "")),
              QStringList({"4.1", "2.2", "2.1", "3.1"}));

    // Worker 2 has activity 1 through period 2.2, worker 3 does not. A miss is an ordinary answer,
    // so no message may appear.
    EXPECT_TRUE(Tworker_timeData::checken_worker_time("10", "1", "2"));
    EXPECT_FALSE(Tworker_timeData::checken_worker_time("10", "1", "3"));
    EXPECT_TRUE(msgs.shown.isEmpty());

    // Ids that are no integers never reach a statement.
    EXPECT_EQ(Tworker_timeData::getworker_time("10 or 1=1", "", ""), nullptr);
    EXPECT_TRUE(shownDatabaseError());
}

TEST_F(WorkerTimeTest, DeletesNarrowByTheirArguments)
{
    insertPeriodRow(10, 2, 1, 1);
    insertPeriodRow(10, 2, 2, 5);
    insertPeriodRow(10, 3, 1, 5);
    insertPeriodRow(10, 4, 1, 6);
    insertPeriodRow(10, 4, 2, 7);
    insertPeriodRow(11, 2, 1, 1);

    // The arguments are series, activity and worker. Period 2.2 goes; 3.1 has the same activity 5
    // but another worker and stays.
    ASSERT_TRUE(Tworker_timeData::deleteworker_time("10", "5", "2"));
    EXPECT_EQ(storedPeriods(), QVariantList({"2.1", "3.1", "4.1", "4.2"}));
    // entferneactivity only clears the activity: 4.2 loses its 7 but keeps its row, as the next
    // key list shows. deleteworker_time_activity removes the row itself, here 4.1 with activity 6.
    Tworker_timeData::entferneactivity(10, 7);
    EXPECT_EQ(count("SELECT COUNT(*) FROM ST_5800 WHERE ST_5801_MID = 10 AND ST_5805_AID IS NULL"), 1);
    Tworker_timeData::deleteworker_time_activity(10, 6);
    EXPECT_EQ(storedPeriods(), QVariantList({"2.1", "3.1", "4.2"}));
    ASSERT_TRUE(Tworker_timeData::deleteworker_time("10", "", "3"));
    EXPECT_EQ(storedPeriods(), QVariantList({"2.1", "4.2"}));
    // With both filters empty the whole series 10 goes. The one row counted below belongs to
    // series 11.
    ASSERT_TRUE(Tworker_timeData::deleteworker_time("10", "", ""));
    EXPECT_EQ(storedPeriods(), QVariantList());
    EXPECT_EQ(count("SELECT COUNT(*) FROM ST_5800"), 1);

    // Without a connection the two deletes fail in different ways: one returns false and shows a
    // message, the other throws to its caller.
    NDM->disconnect();
    EXPECT_FALSE(Tworker_timeData::deleteworker_time("10", "", ""));
    EXPECT_TRUE(shownDatabaseError());
    EXPECT_ANY_THROW(Tworker_timeData::deleteworker_time_activity(10, 1));
}

TEST_F(WorkerTimeTest, LookupsInTheListMissWithoutAValidLookingResult)
{
    Tworker_timeList liste;
    liste.push_back(period("2", "1", "5"));
    liste.push_back(period("3", "2", "5"));
    liste.push_back(period("3", "3", "6"));

    // Worker and activity must both match. The result points at the list's own element, so it is
    // valid only as long as the list holds that element.
    EXPECT_EQ(Tworker_timeData::findworker_time("3", "5", liste), liste[1].get());
    EXPECT_EQ(Tworker_timeData::findworker_time("3", "7", liste), nullptr);
    EXPECT_EQ(Tworker_timeData::findworker_time("3", "5", Tworker_timeList()), nullptr);

    // A hit in first place gives 0 and a miss gives -1, so the result must be compared and not
    // used as a truth value.
    EXPECT_EQ(Tworker_timeData::getindexofRID(liste, "1"), 0);
    EXPECT_EQ(Tworker_timeData::getindexofRID(liste, "3"), 2);
    EXPECT_EQ(Tworker_timeData::getindexofRID(liste, "9"), -1);
    EXPECT_EQ(Tworker_timeData::getindexofRID(Tworker_timeList(), "1"), -1);
    // Worker 3 occurs at positions 1 and 2; the first one counts.
    EXPECT_EQ(Tworker_timeData::getindexof(liste, "3"), 1);
    EXPECT_EQ(Tworker_timeData::getindexof(liste, "4"), -1);
}
