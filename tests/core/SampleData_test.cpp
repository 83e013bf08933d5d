/*
 * Exercises the sample table ST_3000, the point table ST_3100 and the device and code lists around
 * them. A test builds objects in memory or inserts rows by SQL, calls the static functions of
 * TSampleData or TPoints, and then mostly reads the tables back with its own SQL, so that a wrong
 * save is not covered up by a load that is wrong in the same way. Failures are judged by the
 * return value or exception, by the messages gathered in msgs, and by the rows that are left. Once
 * a test has called NDM->disconnect(), it runs no more SQL of its own.
 */
#include "core/SampleData.h"
#include "core/ValueError.h"

#include "tests/core/SeriesDbHelpers.h"

#include <stdexcept>

using namespace seriesdb;

namespace {

// Gives a sample that saves without complaint, so that a test changes just the field it is about.
// The -1 codes stand for "nothing chosen" and reach the table as NULL; ST_3009 gets a real code,
// 2, to show that other values pass unchanged. Text members not set here stay empty, among them
// the name in ST_3007.
std::unique_ptr<TSampleData> sample(int mid, int sid)
{
    auto s = std::make_unique<TSampleData>();
    s->mST_3001_MID = mid;
    s->mST_3002_MPID = 1;
    s->mST_3003_SID = sid;
    s->mST_3004_DID = 5;
    s->mST_3006_MEASDATE = QStringLiteral("24.12.2020");
    s->mST_3008_SAMP_SIT = -1;
    s->mST_3009_SAMPSPECS = 2;
    s->mST_3010_SHIFTTASK = -1;
    s->mST_3020_COLLECTION = -1;
    s->mST_3030_IMPACTORY = -1;
    s->mST_3035_DILUTION = -1;
    s->mST_3041_VOL_FLOW_UNIT = -1;
    s->mST_3050_BLANK = -1;
    return s;
}

// The counterpart of sample() for points. The distance worker is the one source code with a real
// value, 4, so a load can show that it survives next to neighbours that are -1.
std::unique_ptr<TPoints> point(int mid, int sid, int rid, int aid)
{
    auto p = std::make_unique<TPoints>();
    p->mST_3101_MID = mid;
    p->mST_3102_MP_ID = 1;
    p->mST_3103_SID = sid;
    p->mST_3104_AID_LINK_RID = rid;
    p->mST_3105_AID = aid;
    p->mST_3130_FUNCTION = -1;
    p->mST_3132_SECSOURCE = -1;
    p->mST_3140_DIST_SOURCE = -1;
    p->mST_3142_DIST_WORKER = 4;
    p->mST_3144_DIST_VENTIL = -1;
    p->mST_3152_NEARFIELD = -1;
    return p;
}

// The name 'stored' marks rows that were there before the call under test. Samples from sample()
// have no name, so a query on this text tells old rows from rows that a save has written.
void insertSampleRow(int mid, int sid)
{
    exec("INSERT INTO ST_3000 (ST_3001_MID, ST_3003_SID, ST_3007_MP_NAME) VALUES (?, ?, 'stored')", {mid, sid});
}

// The activity is a QVariant so that a test can store NULL, which the point reads treat
// differently from a real activity.
void insertPointRow(int mid, int sid, int rid, const QVariant& aid)
{
    exec("INSERT INTO ST_3100 (ST_3101_MID, ST_3103_SID, ST_3104_AID_LINK_RID, ST_3105_AID) VALUES (?, ?, ?, ?)",
         {mid, sid, rid, aid});
}

// A column name cannot be bound as a parameter, so it is put into the statement text; the two ids
// are bound.
QVariant sampleColumn(const char* column, int mid, int sid)
{
    return scalar(QStringLiteral("SELECT %1 FROM ST_3000 WHERE ST_3001_MID = ? AND ST_3003_SID = ?").arg(column),
                  {mid, sid});
}

using SampleDataTest = SeriesDbTest;

} // namespace

TEST_F(SampleDataTest, SaveAndLoadKeepCodesTimesAndNumbers)
{
    TSampleList liste;
    liste.push_back(sample(10, 1));
    TSampleData& s = *liste.back();
    // Either decimal sign is accepted on input, but loading gives back the point: "1,5" is stored
    // as the number 1.5 and comes back as "1.5".
    s.mST_3040_VOL_FLOW = QStringLiteral("1,5");
    s.mST_3070_AIR_VELOCITY = QStringLiteral("0.25");
    s.mST_3016_SAMPTIME = QStringLiteral("02:30:00");
    // A duration of zero is a value and not a gap: it must come back as "00:00:00", while the
    // average interval, left empty here, is stored as NULL and comes back empty.
    s.mST_3028_TIME_INTERVAL = QStringLiteral("00:00:00");
    s.mST_3014_SAMP_START = QStringLiteral("24.12.2020 08:15:00");
    s.mST_3021_SAMPL_CARRIER = QStringLiteral("7");
    // The two remarks differ on purpose. The save fills column ST_3090_REM from this member and
    // passes over mst_3090_REM, yet the load puts the column into mst_3090_REM, so "strategy" is
    // expected there at the end.
    s.mST_3077_STRAT_REM = QStringLiteral("strategy");
    s.mst_3090_REM = QStringLiteral("ignored");

    ASSERT_TRUE(TSampleData::save_Samples(liste));
    EXPECT_TRUE(msgs.shown.isEmpty());

    // -1 codes are NULL, the volume-flow unit's too.
    EXPECT_TRUE(sampleColumn("ST_3008_SAMP_SIT", 10, 1).isNull());
    EXPECT_EQ(sampleColumn("ST_3009_SAMPSPECS", 10, 1).toInt(), 2);
    EXPECT_TRUE(sampleColumn("ST_3041_VOL_FLOW_UNIT", 10, 1).isNull());
    EXPECT_DOUBLE_EQ(sampleColumn("ST_3040_VOL_FLOW", 10, 1).toDouble(), 1.5);
    // A time of day is stored as a timestamp on 30 December 1899, the zero day of Delphi's date
    // type, so "02:30:00" becomes 1899-12-30 02:30.
    EXPECT_EQ(sampleColumn("ST_3016_SAMPTIME", 10, 1).toDateTime(), at(1899, 12, 30, 2, 30));
    EXPECT_TRUE(sampleColumn("ST_3015_SAMP_STOP", 10, 1).isNull());
    EXPECT_TRUE(sampleColumn("ST_3029_AVER_INTERVAL", 10, 1).isNull());
    EXPECT_EQ(sampleColumn("ST_3090_REM", 10, 1).toString(), "strategy");
    // An empty text is stored as NULL.
    EXPECT_TRUE(sampleColumn("ST_3007_MP_NAME", 10, 1).isNull());

    auto loaded = TSampleData::load_Samples(10);
    ASSERT_TRUE(loaded);
    ASSERT_EQ(loaded->size(), 1u);
    const TSampleData& r = *loaded->front();
    // The running number is not stored from the sample; it counts the loaded rows from 1.
    EXPECT_EQ(r.mLfdnr, 1);
    EXPECT_EQ(r.mST_3008_SAMP_SIT, -1);
    EXPECT_EQ(r.mST_3041_VOL_FLOW_UNIT, -1);
    EXPECT_EQ(r.mST_3040_VOL_FLOW, "1.5");
    EXPECT_EQ(r.mST_3070_AIR_VELOCITY, "0.25");
    EXPECT_EQ(r.mST_3006_MEASDATE, "24.12.2020");
    EXPECT_EQ(r.mST_3014_SAMP_START, "24.12.2020 08:15:00");
    EXPECT_EQ(r.mST_3015_SAMP_STOP, "");
    EXPECT_EQ(r.mST_3016_SAMPTIME, "02:30:00");
    EXPECT_EQ(r.mST_3028_TIME_INTERVAL, "00:00:00");
    EXPECT_EQ(r.mST_3029_AVER_INTERVAL, "");
    EXPECT_EQ(r.mST_3021_SAMPL_CARRIER, "7");
    EXPECT_EQ(r.mst_3090_REM, "strategy");
}

// For a date, a start or a stop, the zero day means "not entered", just like NULL. This differs
// from a duration, where zero is kept as "00:00:00".
TEST_F(SampleDataTest, NullAndZeroDateTimesLoadEmptyAndSaveAsNull)
{
    exec("INSERT INTO ST_3000 (ST_3001_MID, ST_3003_SID, ST_3006_MEASDATE, ST_3014_SAMP_START, ST_3015_SAMP_STOP) "
         "VALUES (10, 1, ?, NULL, ?)",
         {QDate(1899, 12, 30), at(1899, 12, 30)});

    auto loaded = TSampleData::load_Samples(10);
    ASSERT_TRUE(loaded);
    ASSERT_EQ(loaded->size(), 1u);
    EXPECT_EQ(loaded->front()->mST_3006_MEASDATE, "");
    EXPECT_EQ(loaded->front()->mST_3014_SAMP_START, "");
    EXPECT_EQ(loaded->front()->mST_3015_SAMP_STOP, "");
    EXPECT_EQ(loaded->front()->mST_3016_SAMPTIME, "");

    // The loaded list is saved unchanged, so one round trip turns the zero dates in the table into
    // real NULLs.
    ASSERT_TRUE(TSampleData::save_Samples(*loaded));
    EXPECT_EQ(count("SELECT COUNT(*) FROM ST_3000 WHERE ST_3006_MEASDATE IS NULL AND ST_3014_SAMP_START IS NULL "
                    "AND ST_3015_SAMP_STOP IS NULL AND ST_3016_SAMPTIME IS NULL"),
              1);
}

// A measurement date that cannot be read does not stop the save, unlike an unreadable sampling
// start. The save also writes to the caller's list: the bad text is emptied there, so that the
// object and the row agree afterwards.
TEST_F(SampleDataTest, MeasurementDateThatIsNoDateIsEmptiedAndStoredAsNull)
{
    struct Case {
        const char* text;
        const char* keptInRow;
        QVariant stored;
    };
    // 31.02.2020 has the right form but is no calendar day, so a check of the pattern alone would
    // let it through. Each case saves sample 10/1 again, which works because a save replaces the
    // rows of its series.
    const Case cases[] = {
        {"", "", QVariant()},
        {"00.00.0000", "", QVariant()},
        {"31.02.2020", "", QVariant()},
        {"01.03.2020", "01.03.2020", QDate(2020, 3, 1)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        TSampleList liste;
        liste.push_back(sample(10, 1));
        liste.back()->mST_3006_MEASDATE = QString::fromLatin1(c.text);
        ASSERT_TRUE(TSampleData::save_Samples(liste));
        EXPECT_EQ(liste.back()->mST_3006_MEASDATE, QString::fromLatin1(c.keptInRow));
        EXPECT_EQ(sampleColumn("ST_3006_MEASDATE", 10, 1), c.stored);
    }
    EXPECT_TRUE(msgs.shown.isEmpty());
}

// A save first has to clear the series and then write the new rows, so a failure in between could
// lose data. The fault is put into the second sample, behind a valid first one, to show that
// neither the removal nor a row already written stays.
TEST_F(SampleDataTest, FailedSaveKeepsTheStoredSamples)
{
    struct Case {
        const char* what;
        void (*spoil)(TSampleList&);
    };
    const Case cases[] = {
        {"a volume flow with two commas", [](TSampleList& l) { l[1]->mST_3040_VOL_FLOW = "1,5,0"; }},
        {"a carrier that is no number", [](TSampleList& l) { l[1]->mST_3021_SAMPL_CARRIER = "abc"; }},
        {"a start that is no date-time", [](TSampleList& l) { l[1]->mST_3014_SAMP_START = "31.02.2020 10:00"; }},
        {"two samples with one id", [](TSampleList& l) { l[1]->mST_3003_SID = 1; }},
    };
    // Sample 1 is also in the new list and sample 9 is not. An overwritten row would lose its
    // 'stored' name, and a removal that was kept would take away both.
    insertSampleRow(10, 1);
    insertSampleRow(10, 9);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Without this, the message of the case before would satisfy the check for a shown error.
        msgs.clear();
        TSampleList liste;
        liste.push_back(sample(10, 1));
        liste.push_back(sample(10, 2));
        liste[0]->mST_3040_VOL_FLOW = "1,5";
        c.spoil(liste);

        EXPECT_FALSE(TSampleData::save_Samples(liste));
        EXPECT_TRUE(shownDatabaseError());
        // The failed save must also end its transaction, not just report the error.
        EXPECT_FALSE(NDM->IBTransaction2.active());
        EXPECT_EQ(column("SELECT ST_3003_SID FROM ST_3000 WHERE ST_3001_MID = 10 AND ST_3007_MP_NAME = 'stored' "
                         "ORDER BY ST_3003_SID"),
                  QVariantList({1, 9}));
        // The query above looks at 'stored' rows alone and would miss a new one left behind; the
        // total of 2 rules that out.
        EXPECT_EQ(count("SELECT COUNT(*) FROM ST_3000"), 2);
    }
}

// save_Samples is given no series id besides the one in its samples. It replaces the whole series,
// not just samples with equal ids: storing sample 3 removes samples 1 and 2.
TEST_F(SampleDataTest, SaveReplacesOnlyTheSeriesOfTheList)
{
    insertSampleRow(10, 1);
    insertSampleRow(10, 2);
    insertSampleRow(11, 1);
    TSampleList liste;
    liste.push_back(sample(10, 3));
    ASSERT_TRUE(TSampleData::save_Samples(liste));
    EXPECT_EQ(column("SELECT ST_3003_SID FROM ST_3000 WHERE ST_3001_MID = 10"), QVariantList({3}));
    EXPECT_EQ(count("SELECT COUNT(*) FROM ST_3000 WHERE ST_3001_MID = 11"), 1);

    // An empty list names no series, so it is refused with an exception instead of being taken as
    // "delete everything". Clearing a series is the job of delete_Sample with sample id 0.
    TSampleList empty;
    EXPECT_THROW(TSampleData::save_Samples(empty), std::invalid_argument);
    // The two rows are sample 3 of series 10 and the untouched sample of series 11.
    EXPECT_EQ(count("SELECT COUNT(*) FROM ST_3000"), 2);
}

// The second argument narrows the delete to one sample, and 0 stands for all samples of the
// series. Points go together with their samples, and series 11 is there to show that the series id
// always limits the delete.
TEST_F(SampleDataTest, DeleteSampleRemovesPointsAndSamples)
{
    for (int sid : {1, 2}) {
        insertSampleRow(10, sid);
        insertPointRow(10, sid, sid, 1);
    }
    insertSampleRow(11, 1);
    insertPointRow(11, 1, 1, 1);

    ASSERT_TRUE(TSampleData::delete_Sample(10, 2));
    EXPECT_EQ(column("SELECT ST_3003_SID FROM ST_3000 WHERE ST_3001_MID = 10"), QVariantList({1}));
    EXPECT_EQ(column("SELECT ST_3103_SID FROM ST_3100 WHERE ST_3101_MID = 10"), QVariantList({1}));

    ASSERT_TRUE(TSampleData::delete_Sample(10, 0));
    EXPECT_EQ(count("SELECT COUNT(*) FROM ST_3000 WHERE ST_3001_MID = 10"), 0);
    EXPECT_EQ(count("SELECT COUNT(*) FROM ST_3100 WHERE ST_3101_MID = 10"), 0);
    EXPECT_EQ(count("SELECT COUNT(*) FROM ST_3000 WHERE ST_3001_MID = 11"), 1);
    EXPECT_EQ(count("SELECT COUNT(*) FROM ST_3100 WHERE ST_3101_MID = 11"), 1);
}

// The delete is blocked on the sample table alone. The point must still be there afterwards, which
// holds only if both deletes stand or fall together.
TEST_F(SampleDataTest, DeleteSampleThatFailsKeepsItsPoints)
{
    insertSampleRow(10, 1);
    insertPointRow(10, 1, 1, 1);
    refuseDeletesFrom("ST_3000");

    EXPECT_FALSE(TSampleData::delete_Sample(10, 0));
    EXPECT_TRUE(shownDatabaseError());
    EXPECT_EQ(count("SELECT COUNT(*) FROM ST_3100 WHERE ST_3101_MID = 10"), 1);
    EXPECT_EQ(count("SELECT COUNT(*) FROM ST_3000 WHERE ST_3001_MID = 10"), 1);
}

// Each function has its own way to report a lost connection, and callers have to know which: a
// null list for samples, 0 for the link id, an empty but non-null list for points, and false for
// the check.
TEST_F(SampleDataTest, FailureValuesAfterADatabaseError)
{
    NDM->disconnect();
    EXPECT_EQ(TSampleData::load_Samples(10), nullptr);
    EXPECT_TRUE(shownDatabaseError());
    // 0 cannot be mistaken for a usable id, since a series without points already gives 1.
    EXPECT_EQ(TPoints::getmax_RID(10), 0);
    EXPECT_TRUE(TPoints::load_Point(10, 1)->empty());
    EXPECT_FALSE(TPoints::checken_Points("10", "1", "1"));
    // One message for each of the four calls; none fails silently and none reports twice.
    EXPECT_EQ(msgs.shown.size(), 4);
}

TEST_F(SampleDataTest, PointsStoreCodesByTheirSave)
{
    TPointsList liste;
    liste.push_back(point(10, 1, 1, 3));
    // The seconds may be left out on input; loading adds them, so the text comes back as
    // "24.12.2020 08:00:00".
    liste.back()->mST_3114_SAMP_START = "24.12.2020 08:00";
    liste.push_back(point(10, 1, 2, 4));

    // Both saves store an absent secondary source (-1) as NULL.
    ASSERT_TRUE(TPoints::save_Point(liste));
    EXPECT_EQ(count("SELECT COUNT(*) FROM ST_3100 WHERE ST_3132_SECSOURCE IS NULL"), 2);
    // The same list is saved again by the other function. The counts stay at 2 and do not rise to
    // 4, because the rows of the first save are replaced.
    ASSERT_TRUE(TPoints::save_allePoint(liste));
    EXPECT_EQ(count("SELECT COUNT(*) FROM ST_3100 WHERE ST_3132_SECSOURCE IS NULL AND ST_3130_FUNCTION IS NULL"), 2);
    EXPECT_EQ(count("SELECT COUNT(*) FROM ST_3100 WHERE ST_3115_SAMP_STOP IS NULL AND ST_3125_AC_TIMESTART IS NULL"),
              2);

    auto loaded = TPoints::load_Point(10, 1);
    ASSERT_EQ(loaded->size(), 2u);
    // The running number is given out by the load, starting at 1.
    const TPoints& first = *TPoints::findPointbyLfdnr(*loaded, 1);
    EXPECT_EQ(first.mST_3132_SECSOURCE, -1);
    EXPECT_EQ(first.mST_3142_DIST_WORKER, 4);
    EXPECT_EQ(first.mST_3115_SAMP_STOP, "");
    // The two numbers are the sample id and the activity id, not the link id. A pair that does not
    // occur gives a null pointer, as the next line shows.
    EXPECT_EQ(TPoints::findPoint(*loaded, 1, 3)->mST_3114_SAMP_START, "24.12.2020 08:00:00");
    EXPECT_EQ(TPoints::findPoint(*loaded, 1, 5), nullptr);
}

// The two saves differ in what they clear first. save_Point replaces the points of one sample, so
// link 2 of sample 2 stays beside the new link 5; save_allePoint replaces the points of the whole
// series, so link 5 alone is left.
TEST_F(SampleDataTest, PointSavesReplaceTheirScope)
{
    insertPointRow(10, 1, 1, 1);
    insertPointRow(10, 2, 2, 1);
    insertPointRow(11, 1, 1, 1);

    TPointsList one;
    one.push_back(point(10, 1, 5, 2));
    ASSERT_TRUE(TPoints::save_Point(one));
    EXPECT_EQ(column("SELECT ST_3104_AID_LINK_RID FROM ST_3100 WHERE ST_3101_MID = 10 ORDER BY 1"),
              QVariantList({2, 5}));

    ASSERT_TRUE(TPoints::save_allePoint(one));
    EXPECT_EQ(column("SELECT ST_3104_AID_LINK_RID FROM ST_3100 WHERE ST_3101_MID = 10"), QVariantList({5}));
    EXPECT_EQ(count("SELECT COUNT(*) FROM ST_3100 WHERE ST_3101_MID = 11"), 1);

    // A failing row keeps what was stored.
    TPointsList bad;
    bad.push_back(point(10, 1, 6, 2));
    bad.back()->mST_3126_AC_TIMESTOP = "noon";
    EXPECT_FALSE(TPoints::save_allePoint(bad));
    EXPECT_TRUE(shownDatabaseError());
    EXPECT_EQ(column("SELECT ST_3104_AID_LINK_RID FROM ST_3100 WHERE ST_3101_MID = 10"), QVariantList({5}));
}

TEST_F(SampleDataTest, NextLinkIdAndPointReads)
{
    // In spite of its name, the function returns the next free link id, not the highest one in
    // use: 1 for a series without points, and 8 once link 7 exists. Link 40 belongs to series 11
    // and must not count.
    EXPECT_EQ(TPoints::getmax_RID(10), 1);
    insertPointRow(10, 2, 7, 1);
    insertPointRow(10, 1, 3, QVariant());
    insertPointRow(10, 1, 4, 0);
    insertPointRow(10, 1, 5, 2);
    insertPointRow(11, 1, 40, 1);
    EXPECT_EQ(TPoints::getmax_RID(10), 8);

    // The series read leaves out points without an activity and orders by
    // sample and link; the sample read keeps them, with NULL read as 0.
    auto alle = TPoints::loadalle_points(10);
    // Of the four points of series 10, link 3 has a NULL activity and link 4 has 0; both count as
    // "without an activity", which leaves links 5 and 7.
    ASSERT_EQ(alle->size(), 2u);
    EXPECT_EQ((*alle)[0]->mST_3104_AID_LINK_RID, 5);
    EXPECT_EQ((*alle)[1]->mST_3104_AID_LINK_RID, 7);
    // The running number goes on across samples: link 7 is the first point of sample 2, but the
    // second in the list.
    EXPECT_EQ((*alle)[1]->mLfdNr, 2);
    auto ofSample = TPoints::load_Point(10, 1);
    ASSERT_EQ(ofSample->size(), 3u);
    // Links 3 and 4 both read as activity 0 here, and the lookup has to give link 3.
    EXPECT_EQ(TPoints::findPoint(*ofSample, 1, 0)->mST_3104_AID_LINK_RID, 3);

    EXPECT_TRUE(TPoints::checken_Points("10", "2", "1"));
    EXPECT_FALSE(TPoints::checken_Points("10", "2", "2"));
    EXPECT_TRUE(msgs.shown.isEmpty());
    // An id text that is no plain number is an error and shows a message. The miss two lines above
    // returns the same false but shows nothing, so the return value alone does not tell the two
    // apart.
    EXPECT_FALSE(TPoints::checken_Points("10", "2 or 1=1", "1"));
    EXPECT_TRUE(shownDatabaseError());
}

TEST_F(SampleDataTest, PointDeletesNarrowByTheirArguments)
{
    insertPointRow(10, 1, 1, 1);
    insertPointRow(10, 1, 2, 2);
    insertPointRow(10, 2, 3, 1);
    insertPointRow(11, 1, 1, 1);

    ASSERT_TRUE(TPoints::delete_Point(10, 1, 2));
    EXPECT_EQ(column("SELECT ST_3104_AID_LINK_RID FROM ST_3100 WHERE ST_3101_MID = 10 ORDER BY 1"),
              QVariantList({1, 3}));
    // This sets the activity to NULL and keeps the rows, whereas delete_Point_activity below
    // removes them. Links 1 and 3 both had activity 1, hence the count of 2.
    TPoints::entferneactivity(10, 1);
    EXPECT_EQ(count("SELECT COUNT(*) FROM ST_3100 WHERE ST_3101_MID = 10 AND ST_3105_AID IS NULL"), 2);
    insertPointRow(10, 3, 4, 6);
    TPoints::delete_Point_activity(10, 6);
    EXPECT_EQ(count("SELECT COUNT(*) FROM ST_3100 WHERE ST_3101_MID = 10"), 2);
    // Zeros do not narrow the delete, so all points of series 10 go and the one of series 11 is
    // left.
    ASSERT_TRUE(TPoints::delete_Point(10, 0, 0));
    EXPECT_EQ(count("SELECT COUNT(*) FROM ST_3100"), 1);

    NDM->disconnect();
    // There is no return value to carry a failure, so the error reaches the caller as an
    // exception.
    EXPECT_ANY_THROW(TPoints::delete_Point_activity(10, 1));
}

TEST_F(SampleDataTest, DevicesAndCodeLists)
{
    // Only the devices of this test: the demo seed's would mix into the lists.
    exec("DELETE FROM BAS_0900");
    exec("DELETE FROM ST_0800");
    exec("DELETE FROM DEVICES_CLASS");
    exec("INSERT INTO DEVICES_CLASS (DEV_CODE, DEV_SHORT_TITEL, DEV_LEVEL, DEV_LANG) VALUES ('CPC', 'Counter', 5, 1)");
    exec("INSERT INTO DEVICES_CLASS (DEV_CODE, DEV_SHORT_TITEL, DEV_LEVEL, DEV_LANG) VALUES ('CPC', 'Zaehler', 5, 2)");
    exec("INSERT INTO DEVICES_CLASS (DEV_CODE, DEV_SHORT_TITEL, DEV_LEVEL, DEV_LANG) VALUES ('GRP', 'Group', 4, 1)");
    exec("INSERT INTO ST_0800 (ST_0801_IID, ST_0802_DID, ST_0804_INTERN_NAME, ST_0810_DEVICE_CODE, ST_0840_VOL) "
         "VALUES (1, 1, 'cpc-a', 'CPC', 2.5)");
    exec("INSERT INTO ST_0800 (ST_0801_IID, ST_0802_DID, ST_0804_INTERN_NAME, ST_0810_DEVICE_CODE) "
         "VALUES (2, 2, 'cpc-b', 'CPC')");
    exec("INSERT INTO ST_0800 (ST_0801_IID, ST_0802_DID, ST_0804_INTERN_NAME, ST_0810_DEVICE_CODE) "
         "VALUES (1, 3, 'loose', 'NONE')");

    // Devices without a class are left out; a class named in two languages
    // does not list its device twice.
    auto all = TSampleData::getDevices("");
    // An empty text asks for the devices of all institutes. 'loose' has a code that is missing
    // from DEVICES_CLASS, so 2 of the 3 devices remain.
    EXPECT_EQ(all->size(), 2u);
    auto ofInstitute = TSampleData::getDevices("1");
    ASSERT_EQ(ofInstitute->size(), 1u);
    EXPECT_EQ(ofInstitute->front()->mSt_0802_DID, 1);
    EXPECT_DOUBLE_EQ(ofInstitute->front()->mST_0840_VOL, 2.5);
    // The insert gave no unit for the volume; the member then reads 0, not -1 as the codes of a
    // sample do.
    EXPECT_EQ(ofInstitute->front()->mST_0841_VOL_DIM, 0);
    EXPECT_THROW(TSampleData::getDevices("1 or 1=1"), kelpo::ValueError);

    TDevicesList named;
    for (int did : {1, 2, 3}) {
        named.push_back(std::make_unique<TDevices>());
        named.back()->mSt_0802_DID = did;
        named.back()->mSt_0804_INTERN_NAME = did == 3 ? "other" : "twin";
    }
    // Devices 1 and 2 share the name, and the later one in the list wins. The comparison is
    // case-sensitive, so "Twin" finds nothing.
    EXPECT_EQ(TSampleData::findDevice("twin", named)->mSt_0802_DID, 2);
    EXPECT_EQ(TSampleData::findDevice("Twin", named), nullptr);

    EXPECT_EQ(TSampleData::getDeviceTitlebycode(2, "CPC"), "Zaehler");
    EXPECT_EQ(TSampleData::getDeviceTitlebycode(3, "CPC"), "");
    EXPECT_EQ(TSampleData::getDeviceInternalNamebydid(2), "cpc-b");
    EXPECT_EQ(TSampleData::getDeviceInternalNamebydid(99), "");
    // Entries have the form title=code. 'Group' has the right language but is left out; it is on
    // level 4 and no device uses it.
    EXPECT_EQ(TSampleData::getDeviceClass(1), QStringList({"Counter=CPC"}));

    exec("DELETE FROM COLLECTION_MEDIA");
    exec("INSERT INTO COLLECTION_MEDIA (CM_CODE, CM_SHORT_TITLE, CM_LANG) VALUES (20, 'Grid', 1)");
    exec("INSERT INTO COLLECTION_MEDIA (CM_CODE, CM_SHORT_TITLE, CM_LANG) VALUES (10, 'Filter', 1)");
    exec("INSERT INTO COLLECTION_MEDIA (CM_CODE, CM_SHORT_TITLE, CM_LANG) VALUES (10, 'Filtre', 2)");
    // The leading "-1" is the entry for "nothing chosen", the same code that saves as NULL. Grid
    // was inserted before Filter, so the order must come from the read and not from the inserts.
    EXPECT_EQ(TSampleData::getCollectionMedia(1), QStringList({"-1", "Filter=10", "Grid=20"}));

    // A CAR_VALID of 0 means the carrier is offered and 1 means it is not, contrary to what the
    // name suggests. The table is not emptied first, so the exact comparison below also needs it
    // to hold no other offered carrier in language 1.
    exec("INSERT INTO SAMPLE_CARRIER (CAR_CODE, CAR_SHORT, CAR_VALID, CAR_LANG) VALUES (1, 'Tube', 0, 1)");
    exec("INSERT INTO SAMPLE_CARRIER (CAR_CODE, CAR_SHORT, CAR_VALID, CAR_LANG) VALUES (2, 'Old', 1, 1)");
    EXPECT_EQ(TSampleData::load_SampleCarrier(1), QStringList({"-1", "Tube=1"}));
}

// The results are compared by address: a find returns a pointer into the caller's list, not a
// copy, so the pointer must not outlive the list.
TEST_F(SampleDataTest, FindsReturnNothingOnAMiss)
{
    TSampleList samples;
    samples.push_back(sample(10, 4));
    EXPECT_EQ(TSampleData::findSamplebyID(samples, 4), samples[0].get());
    EXPECT_EQ(TSampleData::findSamplebyID(samples, 5), nullptr);

    TSamplePointsList places;
    places.push_back(std::make_unique<TSamplePoints>());
    places.back()->mMPID = 7;
    EXPECT_EQ(TSamplePoints::findPointbyID(places, 7), places[0].get());
    EXPECT_EQ(TSamplePoints::findPointbyID(places, 8), nullptr);
}
