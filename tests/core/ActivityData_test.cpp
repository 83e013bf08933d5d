/*
 * Tests how activities (ST_5000) and their secondary sources (ST_5100) are saved, loaded and
 * deleted. Lists are built in memory by source() and activity(), or rows are inserted by plain
 * SQL; the result is then read with separate queries, so that a NULL in the table can be told from
 * a 0 or an empty text. An activity owns its sources, and save_activity() stores both or neither.
 * Failures come back in two ways: a failed save returns false and shows a database error, while a
 * load without a connection throws fb::Error.
 */
#include "core/ActivityData.h"

#include "tests/core/SeriesDbHelpers.h"

#include <stdexcept>

using namespace seriesdb;

namespace {

// The -1 values stand for "no code" and are stored as NULL, while the place 2 is a real code, so
// one source shows both cases. With mid 0 the source belongs to no series and the save passes over
// it.
std::unique_ptr<TSecondsource> source(int mid, int aid, int no)
{
    auto s = std::make_unique<TSecondsource>();
    s->mST_5101_MID = mid;
    s->mST_5105_AID = aid;
    s->mST_5106_SEC_NO = no;
    s->mST_5161_SECSOURCE_TYPE = -1;
    s->mST_5162_SEC_PLACE = 2;
    s->mST_5163_SEC_DISTANCE = -1;
    s->mST_5166_SECWORK_PATTERN = -1;
    return s;
}

std::unique_ptr<TActivityData> activity(int mid, int aid)
{
    auto a = std::make_unique<TActivityData>();
    a->mST_5001_MEASUREID = mid;
    a->mST_5005_AID = aid;
    a->mST_5025_AC_TIME_START = "24.12.2020 08:00";
    a->mST_5026_AC_TIME_STOP = "24.12.2020 09:30";
    // Sets the listed codes to "none" through pointers to the members. The activity kind and the
    // secondary-source code are not among them; a test that needs certain values there sets them
    // itself.
    for (int* c : {&a->mST_5035_EXP_SIT_CODE, &a->mST_5036_EXP_PATTERN, &a->mST_5037_EXP_SITUATION,
                   &a->mST_5055_WORKING_PATTERN, &a->mST_5056_AUTOMATION, &a->mST_5057_DIST_SOURCE,
                   &a->mST_5069_PROC_TEMP_UNIT, &a->mST_5070_SPRAY_TECH, &a->mST_5071_LOAD_TYPE,
                   &a->mST_5075_ORIENTATION, &a->mst_5076_DROP_HEIGHT, &a->mst_5077_BLAST_TECH,
                   &a->mst_5080_AGITATION})
        *c = -1;
    return a;
}

// Goes round save_activity(), so a test of loading or deleting does not depend on saving. Only the
// key and the text are given.
void insertActivityRow(int mid, int aid)
{
    exec("INSERT INTO ST_5000 (ST_5001_MID, ST_5005_AID, ST_5040_AC_TEXT) VALUES (?, ?, 'stored')", {mid, aid});
}

void insertSourceRow(int mid, int aid, int no)
{
    exec("INSERT INTO ST_5100 (ST_5101_MID, ST_5105_AID, ST_5106_SEC_NO) VALUES (?, ?, ?)", {mid, aid, no});
}

// A column name cannot be a bound parameter, so it is put into the SQL text; the keys are bound.
// The QVariant is returned as it is, so the caller can ask for NULL.
QVariant activityColumn(const char* column, int mid, int aid)
{
    return scalar(QStringLiteral("SELECT %1 FROM ST_5000 WHERE ST_5001_MID = ? AND ST_5005_AID = ?").arg(column),
                  {mid, aid});
}

// Packs both keys into one number, activity times 100 plus source number: source 1 of activity 2
// gives 201. This is unambiguous as long as the source numbers stay below 100. Sorted by the
// query, so a test can compare whole lists.
QVariantList storedSources(int mid)
{
    QVariantList keys;
    // The statement has its own block so that it is destroyed before its transaction is committed.
    NDM->IBTransaction4.restart();
    {
        fb::Statement st(NDM->IBTransaction4);
        st.setSql("SELECT ST_5105_AID, ST_5106_SEC_NO FROM ST_5100 WHERE ST_5101_MID = ? ORDER BY 1, 2");
        st.setParam(0, mid);
        st.execute();
        while (st.fetch())
            keys << st.value(0).toInt() * 100 + st.value(1).toInt();
    }
    NDM->IBTransaction4.commit();
    return keys;
}

using ActivityDataTest = SeriesDbTest;

} // namespace

// The first activity carries values, the second has its times emptied; both go through one save
// and one load.
TEST_F(ActivityDataTest, SaveAndLoadKeepCodesAndTimes)
{
    TActivityList liste;
    liste.push_back(activity(10, 1));
    TActivityData& a = *liste.back();
    a.mST_5036_EXP_PATTERN = 3;
    a.mST_5060_SECSOURCE = -1;
    a.mST_5027_AC_TIME = "01:30:00";
    a.mST_5068_PROC_TEMP = "12.5";
    a.mST_5041_ACTIVITY_CODE = "";
    a.mST_5030_SHIFT_PART = 0.25;
    liste.push_back(activity(10, 2));
    liste.back()->mST_5025_AC_TIME_START = "";
    liste.back()->mST_5026_AC_TIME_STOP = "";
    liste.back()->mST_5020_ACT_KIND = 2;

    ASSERT_TRUE(TActivityData::save_activity(liste));
    EXPECT_TRUE(activityColumn("ST_5035_EXP_SIT_CODE", 10, 1).isNull());
    EXPECT_EQ(activityColumn("ST_5036_EXP_PATTERN", 10, 1).toInt(), 3);
    EXPECT_TRUE(activityColumn("ST_5060_SECSOURCE", 10, 1).isNull());
    // No kind chosen is no code (the compulsory-field check looks for NULL).
    EXPECT_TRUE(activityColumn("ST_5020_ACT_KIND", 10, 1).isNull());
    EXPECT_EQ(activityColumn("ST_5020_ACT_KIND", 10, 2).toInt(), 2);
    // A duration is stored as a date-time on the day 30.12.1899, so "01:30:00" becomes half past
    // one on that day.
    EXPECT_EQ(activityColumn("ST_5027_AC_TIME", 10, 1).toDateTime(), at(1899, 12, 30, 1, 30));
    EXPECT_DOUBLE_EQ(activityColumn("ST_5068_PROC_TEMP", 10, 1).toDouble(), 12.5);
    EXPECT_TRUE(activityColumn("ST_5041_ACTIVITY_CODE", 10, 1).isNull());
    EXPECT_TRUE(activityColumn("ST_5040_AC_TEXT", 10, 1).isNull()) << "an empty text is NULL";
    // Empty times of a new activity are NULL, never 30.12.1899.
    EXPECT_EQ(count("SELECT COUNT(*) FROM ST_5000 WHERE ST_5005_AID = 2 AND ST_5025_AC_TIME_START IS NULL "
                    "AND ST_5026_AC_TIME_STOP IS NULL AND ST_5027_AC_TIME IS NULL AND ST_5068_PROC_TEMP IS NULL"),
              1);

    auto loaded = TActivityData::load_activity(10, 1);
    ASSERT_TRUE(loaded);
    ASSERT_EQ(loaded->size(), 2u);
    const TActivityData& r = *loaded->front();
    // Counts the position in the list from 1; it is not the activity's key.
    EXPECT_EQ(r.mlfdNr, 1);
    EXPECT_EQ(r.mST_5035_EXP_SIT_CODE, -1);
    EXPECT_EQ(r.mST_5036_EXP_PATTERN, 3);
    EXPECT_EQ(r.mST_5069_PROC_TEMP_UNIT, -1);
    EXPECT_EQ(r.mST_5060_SECSOURCE, -1);  // NULL reads as no code, and goes back as NULL
    // Saved without seconds, the time comes back with them.
    EXPECT_EQ(r.mST_5025_AC_TIME_START, "24.12.2020 08:00:00");
    EXPECT_EQ(r.mAC_DATETIME_STOP, "24.12.2020 09:30:00");
    EXPECT_EQ(r.mST_5027_AC_TIME, "01:30:00");
    EXPECT_EQ(r.mST_5068_PROC_TEMP, "12.5");
    // For a missing value value_or() gives -1, which fails the check without reading an empty
    // optional.
    EXPECT_DOUBLE_EQ(r.mST_5030_SHIFT_PART.value_or(-1), 0.25);
    // An empty part of shift stays empty, not 0.
    EXPECT_TRUE(activityColumn("ST_5030_SHIFT_PART", 10, 2).isNull());
    EXPECT_FALSE((*loaded)[1]->mST_5030_SHIFT_PART.has_value());
    EXPECT_EQ((*loaded)[1]->mST_5025_AC_TIME_START, "");
    EXPECT_EQ((*loaded)[1]->mAC_DATETIME_START, "");
    EXPECT_EQ((*loaded)[1]->mST_5027_AC_TIME, "");

    // A NULL secondary-source code comes back as 0 and is saved as 0; a NULL
    // kind comes back as 0 and stays NULL.
    EXPECT_EQ(r.mST_5020_ACT_KIND, 0);
    ASSERT_TRUE(TActivityData::save_activity(*loaded));
    EXPECT_EQ(activityColumn("ST_5060_SECSOURCE", 10, 1).toInt(), 0);
    EXPECT_TRUE(activityColumn("ST_5020_ACT_KIND", 10, 1).isNull());
    EXPECT_EQ(count("SELECT COUNT(*) FROM ST_5000 WHERE ST_5025_AC_TIME_START < '01.01.1900'"), 0);
}

TEST_F(ActivityDataTest, LoadBringsSourcesAndClassTitles)
{
    exec("INSERT INTO ACTIVITY_CLASS (ACT_CODE, ACT_TITEL, ACT_VALID, ACT_LANG) VALUES ('A1', 'Grinding', 0, 1)");
    exec("INSERT INTO ACTIVITY_CLASS (ACT_CODE, ACT_TITEL, ACT_VALID, ACT_LANG) VALUES ('A2', 'Retired', 1, 1)");
    // The blanks around the code are deliberate: the look-up still has to find class A1. Activity
    // 5 is also inserted before 2, so insertion order and key order differ.
    exec("INSERT INTO ST_5000 (ST_5001_MID, ST_5005_AID, ST_5041_ACTIVITY_CODE) VALUES (10, 5, ' A1 ')");
    exec("INSERT INTO ST_5000 (ST_5001_MID, ST_5005_AID, ST_5041_ACTIVITY_CODE) VALUES (10, 2, 'A2')");
    insertSourceRow(10, 5, 1);
    insertSourceRow(10, 5, 2);
    // Same activity number but another series; it must not turn up at activity 2 of series 10.
    insertSourceRow(11, 2, 1);

    auto loaded = TActivityData::load_activity(10, 1);
    ASSERT_TRUE(loaded);
    ASSERT_EQ(loaded->size(), 2u);
    // find() goes by position and findbyaid() by key. With the keys 2 and 5 in order, position 2
    // is activity 5.
    const TActivityData& second = *TActivityData::find(2, *loaded);
    EXPECT_EQ(second.mST_5005_AID, 5);
    EXPECT_EQ(second.mActTitel, "Grinding");
    ASSERT_EQ(second.mSecondsource.size(), 2u);
    EXPECT_EQ(second.mSecondsource[1]->mLfdnr, 2);
    EXPECT_EQ(second.mSecondsource[0]->mST_5161_SECSOURCE_TYPE, -1);
    const TActivityData& first = *TActivityData::findbyaid(2, *loaded);
    EXPECT_EQ(first.mActTitel, "");   // the class is not valid
    EXPECT_TRUE(first.mSecondsource.empty());
    EXPECT_EQ(TActivityData::findbyaid(3, *loaded), nullptr);

    // The second argument is the language. Both classes have titles in language 1 only, so with 2
    // the activities still load but their titles stay empty.
    auto inGerman = TActivityData::load_activity(10, 2);
    ASSERT_TRUE(inGerman);
    EXPECT_EQ(TActivityData::findbyaid(5, *inGerman)->mActTitel, "");
    EXPECT_EQ(TActivityData::getBezfromActivityClass("  A1", 1), "Grinding");
    EXPECT_TRUE(msgs.shown.isEmpty());
}

TEST_F(ActivityDataTest, SaveWritesSourcesInTheSameTransaction)
{
    TActivityList liste;
    liste.push_back(activity(10, 1));
    liste.back()->mSecondsource.push_back(source(10, 1, 1));
    liste.back()->mSecondsource.push_back(source(0, 1, 2));   // no series: not saved
    liste.push_back(activity(10, 2));
    liste.back()->mSecondsource.push_back(source(10, 2, 1));

    ASSERT_TRUE(TActivityData::save_activity(liste));
    EXPECT_EQ(storedSources(10), QVariantList({101, 201}));
    // Counts over every series, so a source stored in spite of its mid 0 would make it 3. It also
    // shows -1 going in as NULL and 2 as it is.
    EXPECT_EQ(count("SELECT COUNT(*) FROM ST_5100 WHERE ST_5161_SECSOURCE_TYPE IS NULL AND ST_5162_SEC_PLACE = 2"),
              2);

    // A source that cannot be stored brings back the activities and sources
    // stored before.
    struct Case {
        // Each case damages one thing in a list that could otherwise be saved. The lambdas capture
        // nothing, so a plain function pointer can hold them.
        const char* what;
        void (*spoil)(TActivityList&);
    };
    const Case cases[] = {
        {"two sources with one number", [](TActivityList& l) { l[0]->mSecondsource.push_back(source(10, 3, 7));
                                                               l[0]->mSecondsource.push_back(source(10, 3, 7)); }},
        {"a remark too long", [](TActivityList& l) { l[0]->mSecondsource.front()->mST_5195_REM = QString(3000, 'x'); }},
        {"a stop that is no date-time", [](TActivityList& l) { l[0]->mST_5026_AC_TIME_STOP = "31.02.2020"; }},
        {"a process temperature with a comma", [](TActivityList& l) { l[0]->mST_5068_PROC_TEMP = "12,5"; }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Otherwise the error shown for the previous case would satisfy the check for this one.
        msgs.clear();
        TActivityList changed;
        changed.push_back(activity(10, 3));
        changed.back()->mSecondsource.push_back(source(10, 3, 1));
        c.spoil(changed);
        EXPECT_FALSE(TActivityData::save_activity(changed));
        EXPECT_TRUE(shownDatabaseError());
        // Activity 3 must not be left behind either, although in some cases only its source is at
        // fault.
        EXPECT_EQ(column("SELECT ST_5005_AID FROM ST_5000 WHERE ST_5001_MID = 10 ORDER BY 1"), QVariantList({1, 2}));
        EXPECT_EQ(storedSources(10), QVariantList({101, 201}));
    }

    TActivityList empty;
    // An empty list is refused with an exception, not with false and a message.
    EXPECT_THROW(TActivityData::save_activity(empty), std::invalid_argument);
}

TEST_F(ActivityDataTest, SourceSaveReplacesTheListedActivitiesOnly)
{
    insertSourceRow(10, 1, 1);
    insertSourceRow(10, 1, 2);
    insertSourceRow(10, 2, 1);
    TActivityList liste;
    liste.push_back(activity(10, 1));
    liste.back()->mSecondsource.push_back(source(10, 1, 3));
    liste.back()->mSecondsource.push_back(source(0, 1, 4));

    ASSERT_TRUE(TSecondsource::save_Secondsource(liste));
    // Sources 101 and 102 give way to 103, because activity 1 is in the list. Activity 2 is not,
    // so 201 stays.
    EXPECT_EQ(storedSources(10), QVariantList({103, 201}));

    // A second source with number 3 repeats a key. The save fails as a whole, and the 103 of the
    // save before is still there.
    liste.back()->mSecondsource.push_back(source(10, 1, 3));
    EXPECT_FALSE(TSecondsource::save_Secondsource(liste));
    EXPECT_TRUE(shownDatabaseError());
    EXPECT_EQ(storedSources(10), QVariantList({103, 201}));
}

TEST_F(ActivityDataTest, DeletesNarrowByTheirArguments)
{
    struct Case {
        int aid, nr;
        QVariantList left;
    };
    // Activity 0 means all activities of the series, and number -1 all sources of the activity.
    // From 101, 102 and 201, the arguments 1 and 2 take away 102 only.
    const Case cases[] = {
        {0, -1, {}},
        {1, -1, {201}},
        {1, 2, {101, 201}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.aid << " " << c.nr);
        // Each case starts from the same four rows, whatever the one before deleted.
        exec("DELETE FROM ST_5100");
        insertSourceRow(10, 1, 1);
        insertSourceRow(10, 1, 2);
        insertSourceRow(10, 2, 1);
        insertSourceRow(11, 1, 1);
        ASSERT_TRUE(TSecondsource::delete_secondsource(10, c.aid, c.nr));
        EXPECT_EQ(storedSources(10), c.left);
        // Series 11 has the same activity and source number as a deleted row, so this fails if the
        // series is left out of the condition.
        EXPECT_EQ(storedSources(11), QVariantList({101}));
    }

    insertActivityRow(10, 1);
    insertActivityRow(10, 2);
    insertActivityRow(11, 1);
    ASSERT_TRUE(TActivityData::delete_activity(10, 2));
    EXPECT_EQ(column("SELECT ST_5005_AID FROM ST_5000 WHERE ST_5001_MID = 10"), QVariantList({1}));
    ASSERT_TRUE(TActivityData::delete_activity(10, 0));
    // The row left is that of series 11, as the count covers the whole table.
    EXPECT_EQ(count("SELECT COUNT(*) FROM ST_5000"), 1);
}

TEST_F(ActivityDataTest, ReadErrorsAreRaisedNotShown)
{
    NDM->disconnect();
    try {
        TActivityData::load_activity(10, 1);
        FAIL() << "no error raised";
    } catch (const fb::Error& e) {
        EXPECT_TRUE(e.message().startsWith("database-error: \n\n")) << e.message().toStdString();
    }
    EXPECT_THROW(TSecondsource::load_Secondsource(10, 1), fb::Error);
    // Has to come before the title look-up below, which does show a message.
    EXPECT_TRUE(msgs.shown.isEmpty());

    // Unlike the loads, this look-up catches the error itself: it shows it and returns an empty
    // title.
    EXPECT_EQ(TActivityData::getBezfromActivityClass("A1", 1), "");
    EXPECT_TRUE(shownDatabaseError());
}

TEST_F(ActivityDataTest, FailedTitleLookUpGivesNoList)
{
    // The row is there so that the load has an activity to return and fails over the titles alone.
    insertActivityRow(10, 1);
    exec("DROP TABLE ACTIVITY_CLASS");
    // With the connection intact and only the class table gone, the load shows the error and
    // returns a null pointer instead of throwing. A caller has to check for it before using the
    // list.
    EXPECT_EQ(TActivityData::load_activity(10, 1), nullptr);
    EXPECT_TRUE(shownDatabaseError());
    // The failure must not leave the transaction open.
    EXPECT_FALSE(NDM->IBTransaction1.active());
}
