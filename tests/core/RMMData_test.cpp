/*
 * Runs the static services of TRMMData and T_5400 against a real database and checks what they
 * leave in ST_4000 (measures), ST_5400 (links from a measure to an activity) and ST_4100 (controls
 * of a measure). Starting rows are mostly written with plain SQL, so a load or delete is not
 * judged by the save that is itself under test. Results come back as short key texts such as
 * "2.1>7", compared as whole lists, so a surplus row fails a test just as a missing one does. The
 * shown messages are the second thing checked: they stay empty on success and hold a database
 * error on failure.
 */
#include "core/RMMData.h"

#include "tests/core/SeriesDbHelpers.h"
#include "tests/support/QtPrinters.h"

using namespace seriesdb;

namespace {

// Builds a measure in memory that save_RMMData accepts as it stands. The activity is left unset,
// so saving it writes no link until a test assigns maid.
std::unique_ptr<TRMMData> measure(int mid, int lid, int lcid)
{
    auto r = std::make_unique<TRMMData>();
    r->mST_4001_MID = mid;
    r->mST_4002_PNO = 1;
    r->mST_4003_LID = lid;
    r->mST_4004_LCID = lcid;
    // Times travel as dd.MM.yyyy HH:mm:ss texts; a text that is no date makes the whole save fail.
    r->mST_4015_RRM_BEGIN = QStringLiteral("01.03.2024 08:00:00");
    r->mST_4016_RRM_END = QStringLiteral("01.03.2024 12:30:00");
    // In the code fields -1 means "no answer" and is stored as NULL, while 0 is an answer of its
    // own.
    r->mST_4035_SEGREGATION = -1;
    r->mST_4040_VENTILATION = 50;
    r->mST_4041_EFF_VENT = -1;
    r->mST_4050_FILTER_YN = -1;
    r->mST_4055_RECIRC = -1;
    r->mST_4076_WD = -1;
    r->mST_4081_TEMP_DIM = -1;
    return r;
}

// The remark 'stored' marks a row written here. A measure from measure() sets no remark, so a row
// that still says 'stored' has not been overwritten by a save.
void insertMeasureRow(int mid, int lid, int lcid)
{
    exec("INSERT INTO ST_4000 (ST_4001_MID, ST_4003_LID, ST_4004_LCID, ST_4090_REM) VALUES (?, ?, ?, 'stored')",
         {mid, lid, lcid});
}

// The series column of this table is spelled with two underscores, ST_5401__MID, unlike the field
// mST_5401_MID. The start time is fixed at 09:00, so a test can tell an untouched link from a
// rewritten one.
void insertLinkRow(int mid, int lid, int lcid, int aid)
{
    exec("INSERT INTO ST_5400 (ST_5401__MID, ST_5403_LID, ST_5404_LCID, ST_5405_AID, ST_5425_AC_TIME_START) "
         "VALUES (?, ?, ?, ?, ?)",
         {mid, lid, lcid, aid, at(2024, 3, 1, 9)});
}

// The number no tells several controls of one measure apart.
void insertControlRow(int mid, int lid, int lcid, int no)
{
    exec("INSERT INTO ST_4100 (ST_4101_MID, ST_4103_LID, ST_4104_LCID, ST_4110_LC_ID_NO) VALUES (?, ?, ?, ?)",
         {mid, lid, lcid, no});
}

// "lid.lcid" of every stored measure of the series, in key order.
QStringList measuresOf(int mid)
{
    QStringList keys;
    // The fixed order lets tests compare with a literal list, whatever order the rows were written
    // in.
    for (const QVariant& v : column("SELECT ST_4003_LID || '.' || ST_4004_LCID FROM ST_4000 WHERE ST_4001_MID = ? "
                                    "ORDER BY ST_4003_LID, ST_4004_LCID",
                                    {mid}))
        keys << v.toString();
    return keys;
}

// "lid.lcid>aid" of every stored link of the series.
QStringList linksOf(int mid)
{
    QStringList keys;
    // No DISTINCT here: a link stored twice shows up as two equal entries.
    for (const QVariant& v : column("SELECT ST_5403_LID || '.' || ST_5404_LCID || '>' || ST_5405_AID FROM ST_5400 "
                                    "WHERE ST_5401__MID = ? ORDER BY ST_5403_LID, ST_5404_LCID, ST_5405_AID",
                                    {mid}))
        keys << v.toString();
    return keys;
}

// Gives "lid.lcid#no" for each stored control, so "2.1#1" is control 1 of measure 2.1.
QStringList controlsOf(int mid)
{
    QStringList keys;
    for (const QVariant& v : column("SELECT ST_4103_LID || '.' || ST_4104_LCID || '#' || ST_4110_LC_ID_NO FROM ST_4100 "
                                    "WHERE ST_4101_MID = ? ORDER BY ST_4103_LID, ST_4104_LCID, ST_4110_LC_ID_NO",
                                    {mid}))
        keys << v.toString();
    return keys;
}

// A stored timestamp as written, whatever the time zone.
QString wallClock(const QVariant& v)
{
    return v.toDateTime().toString(QStringLiteral("dd.MM.yyyy HH:mm:ss"));
}

using RMMDataTest = SeriesDbTest;

} // namespace

// Loads a sparse row, saves it back unchanged and looks at the columns again. Opening and saving
// must not invent values for columns that were never filled.
TEST_F(RMMDataTest, RoundTripKeepsNullCodesNumbersAndTimes)
{
    // A row as older data may hold it: every code NULL, numbers and a time set.
    exec("INSERT INTO ST_4000 (ST_4001_MID, ST_4003_LID, ST_4004_LCID, ST_4015_RRM_BEGIN, ST_4042_ACH, ST_4070_RH, "
         "ST_4080_TEMP, ST_4051_FILTER_GROUP) VALUES (10, 1, 1, ?, 0.0000001, 45.5, -3.25, 'G1')",
         {at(2024, 3, 1, 8, 15)});

    auto loaded = TRMMData::load_RMMData(10, 1);
    // A null pointer means the read failed, so the test has to stop here before it dereferences
    // the list.
    ASSERT_TRUE(loaded);
    ASSERT_EQ(loaded->size(), 1u);
    const TRMMData& r = *loaded->front();
    EXPECT_EQ(r.mLfdNr, 1);
    EXPECT_EQ(r.maid, 0);
    // NULL must load as -1. Were it read as 0, the next save would turn "not answered" into a real
    // code.
    for (int codeValue : {r.mST_4002_PNO, r.mST_4035_SEGREGATION, r.mST_4040_VENTILATION, r.mST_4041_EFF_VENT,
                          r.mST_4050_FILTER_YN, r.mST_4055_RECIRC, r.mST_4076_WD, r.mST_4081_TEMP_DIM})
        EXPECT_EQ(codeValue, -1);
    EXPECT_EQ(r.mST_4015_RRM_BEGIN, "01.03.2024 08:15:00");
    EXPECT_EQ(r.mST_4016_RRM_END, "");
    // The text must be plain decimal. Qt's default number format would give 1e-07 for this value.
    EXPECT_EQ(r.mST_4042_ACH, "0.0000001");
    EXPECT_EQ(r.mST_4070_RH, "45.5");
    EXPECT_EQ(r.mST_4080_TEMP, "-3.25");
    EXPECT_EQ(r.mST_4072_AIRFLOW, "");
    EXPECT_EQ(r.mST_4051_FILTER_GROUP, "G1");

    ASSERT_TRUE(TRMMData::save_RMMData(*loaded));
    EXPECT_TRUE(msgs.shown.isEmpty());
    // "No answer" stays NULL; nothing turned into 0.
    EXPECT_EQ(count("SELECT COUNT(*) FROM ST_4000 WHERE ST_4001_MID = 10 AND ST_4055_RECIRC IS NULL AND "
                    "ST_4050_FILTER_YN IS NULL AND ST_4035_SEGREGATION IS NULL AND ST_4002_PNO IS NULL AND "
                    "ST_4016_RRM_END IS NULL AND ST_4072_AIRFLOW IS NULL"),
              1);
    // Compared exactly on purpose: the way from column to text and back to column must not lose a
    // digit.
    EXPECT_EQ(scalar("SELECT ST_4042_ACH FROM ST_4000 WHERE ST_4001_MID = 10").toDouble(), 0.0000001);
    EXPECT_EQ(wallClock(scalar("SELECT ST_4015_RRM_BEGIN FROM ST_4000 WHERE ST_4001_MID = 10")),
              "01.03.2024 08:15:00");
    // A freshly loaded measure carries no activity: no link is written.
    EXPECT_TRUE(linksOf(10).isEmpty());
}

// Covers the conversions on the way from entered text to column: decimal comma, the word NULL,
// decimal point, codes 0 and 1, and empty text.
TEST_F(RMMDataTest, SaveConvertsTypedNumbersAndStoresCodes)
{
    TRMMDataList liste;
    liste.push_back(measure(10, 1, 1));
    TRMMData& r = *liste.back();
    // The air change field takes a decimal comma, so "1,5" is stored as 1.5. The humidity field
    // does not: FailedSaveWritesNeitherMeasuresNorLinks expects "45,5" to be refused there.
    r.mST_4042_ACH = QStringLiteral("1,5");
    // The literal word NULL counts as no value and must not fail as a bad number.
    r.mST_4044_OP_AIRFLOW = QStringLiteral("NULL");
    r.mST_4070_RH = QStringLiteral("55.5");
    r.mST_4055_RECIRC = 0;
    r.mST_4050_FILTER_YN = 1;
    r.mST_4090_REM = QString();
    ASSERT_TRUE(TRMMData::save_RMMData(liste));

    // The queries need no WHERE because the one saved measure is the only row of the table.
    EXPECT_EQ(scalar("SELECT ST_4042_ACH FROM ST_4000").toDouble(), 1.5);
    EXPECT_TRUE(scalar("SELECT ST_4044_OP_AIRFLOW FROM ST_4000").isNull());
    EXPECT_EQ(scalar("SELECT ST_4070_RH FROM ST_4000").toDouble(), 55.5);
    EXPECT_EQ(scalar("SELECT ST_4055_RECIRC FROM ST_4000").toInt(), 0);
    // Needed next to the check for 0, since toInt() also returns 0 for a NULL value.
    EXPECT_FALSE(scalar("SELECT ST_4055_RECIRC FROM ST_4000").isNull());
    EXPECT_EQ(scalar("SELECT ST_4050_FILTER_YN FROM ST_4000").toInt(), 1);
    // An empty text is stored as NULL.
    EXPECT_TRUE(scalar("SELECT ST_4090_REM FROM ST_4000").isNull());
}

// A save replaces the measures of those locations that occur in its list. Here these are 1 and 2,
// so location 3 must survive although the list has nothing for it.
TEST_F(RMMDataTest, LocationWideReplaceDropsMissingMeasuresWithTheirLinksAndControls)
{
    insertMeasureRow(10, 1, 1);
    insertMeasureRow(10, 1, 2);
    insertMeasureRow(10, 2, 1);
    insertMeasureRow(10, 2, 3);
    insertMeasureRow(10, 3, 1);   // a location the list does not hold
    insertLinkRow(10, 2, 1, 7);
    insertLinkRow(10, 2, 3, 7);
    insertLinkRow(10, 2, 3, 8);
    insertLinkRow(10, 3, 1, 8);
    insertControlRow(10, 2, 1, 1);
    insertControlRow(10, 2, 3, 1);
    insertControlRow(10, 2, 3, 2);
    // Same location and LCID as the measure that gets dropped from series 10; a delete that
    // ignored the series would remove this row too.
    insertMeasureRow(20, 2, 3);   // another series
    insertLinkRow(20, 2, 3, 7);

    TRMMDataList liste;
    liste.push_back(measure(10, 1, 1));
    liste.push_back(measure(10, 2, 1));
    // Measure 2.2 is new, while the stored 1.2 and 2.3 are absent from the list.
    liste.push_back(measure(10, 2, 2));
    ASSERT_TRUE(TRMMData::save_RMMData(liste));

    // From 1.1, 1.2, 2.1, 2.3 and 3.1 the save drops 1.2 and 2.3 and adds 2.2. Link 2.1>7 stays
    // although the saved 2.1 names no activity: saving without an activity does not remove
    // existing links.
    EXPECT_EQ(measuresOf(10), QStringList({"1.1", "2.1", "2.2", "3.1"}));
    // Measure 2.3 went with both its links and its local controls; the kept
    // measures keep theirs, and so does the other series.
    EXPECT_EQ(linksOf(10), QStringList({"2.1>7", "3.1>8"}));
    EXPECT_EQ(controlsOf(10), QStringList({"2.1#1"}));
    EXPECT_EQ(measuresOf(20), QStringList({"2.3"}));
    EXPECT_EQ(linksOf(20), QStringList({"2.3>7"}));
}

// The same measure can stand in the list more than once. Two equal entries for 1.1 with activity 5
// must end as one measure and one link.
TEST_F(RMMDataTest, OneLinkPerMeasureAndActivityWhateverTheListHoldsTwice)
{
    TRMMDataList liste;
    for (int i = 0; i < 2; ++i) {
        liste.push_back(measure(10, 1, 1));
        liste.back()->maid = 5;
        liste.back()->mactime_start = QStringLiteral("01.03.2024 09:00:00");
        liste.back()->mactime_stop = QStringLiteral("01.03.2024 10:00:00");
    }
    // A second measure with the same activity keeps its own link, so links are told apart by
    // measure and activity together.
    liste.push_back(measure(10, 1, 2));
    liste.back()->maid = 5;

    ASSERT_TRUE(TRMMData::save_RMMData(liste));
    // Saving the same list again must replace the rows, neither adding to them nor failing on
    // existing keys.
    ASSERT_TRUE(TRMMData::save_RMMData(liste));
    EXPECT_EQ(measuresOf(10), QStringList({"1.1", "1.2"}));
    EXPECT_EQ(linksOf(10), QStringList({"1.1>5", "1.2>5"}));

    auto links = T_5400::load_RMMRelation(10, 1, 1);
    ASSERT_TRUE(links);
    ASSERT_EQ(links->size(), 1u);
    // The link repeats PNO, begin and end of its measure, whereas its activity times come from
    // mactime_start and mactime_stop.
    EXPECT_EQ(links->front()->mST_5402_PNO, 1);
    EXPECT_EQ(links->front()->mST_5415_RRM_BEGIN, "01.03.2024 08:00:00");
    EXPECT_EQ(links->front()->mST_5416_RRM_END, "01.03.2024 12:30:00");
    EXPECT_EQ(links->front()->mST_5425_AC_TIME_START, "01.03.2024 09:00:00");
    EXPECT_EQ(links->front()->mST_5426_AC_TIME_STOP, "01.03.2024 10:00:00");
    EXPECT_EQ(links->front()->mLfdnr, 1);
}

// A save is all or nothing. Each case spoils one field of the last measure, and afterwards the
// tables must look as they did before the call.
TEST_F(RMMDataTest, FailedSaveWritesNeitherMeasuresNorLinks)
{
    struct Case {
        const char* what;
        // A plain function pointer is enough, as the lambdas below capture nothing.
        void (*spoil)(TRMMData&);
    };
    const Case cases[] = {
        // Refused before anything is written.
        {"humidity with a decimal comma", [](TRMMData& r) { r.mST_4070_RH = QStringLiteral("45,5"); }},
        {"begin that is no date", [](TRMMData& r) { r.mST_4015_RRM_BEGIN = QStringLiteral("soon"); }},
        // Refused by the database after the first row and its link went in.
        {"filter group too long for its column", [](TRMMData& r) { r.mST_4051_FILTER_GROUP = QString(41, 'x'); }},
    };
    insertMeasureRow(10, 1, 1);
    // Measure 1.9 is missing from the saved list, so a successful save would drop it together with
    // link 1.9>3. Its survival shows that the deleting part was undone as well.
    insertMeasureRow(10, 1, 9);
    insertLinkRow(10, 1, 9, 3);

    // The rows are not set up again between cases; each case relies on the one before having
    // changed nothing.
    for (const Case& c : cases) {
        // Without this the error shown for one case would satisfy the check of the next.
        msgs.clear();
        TRMMDataList liste;
        liste.push_back(measure(10, 1, 1));
        liste.back()->maid = 5;
        liste.push_back(measure(10, 1, 2));
        liste.back()->maid = 6;
        // The first measure stays valid, so a save that kept partial work would leave link 1.1>5
        // behind.
        c.spoil(*liste.back());

        EXPECT_FALSE(TRMMData::save_RMMData(liste)) << c.what;
        EXPECT_TRUE(shownDatabaseError()) << c.what;
        EXPECT_EQ(measuresOf(10), QStringList({"1.1", "1.9"})) << c.what;
        EXPECT_EQ(linksOf(10), QStringList({"1.9>3"})) << c.what;
        // Row 1.1 is present before and after, so its key proves nothing; the remark shows it was
        // not overwritten.
        EXPECT_EQ(scalar("SELECT ST_4090_REM FROM ST_4000 WHERE ST_4004_LCID = 1").toString(), "stored") << c.what;
    }
}

// Deleting one measure removes its controls and its links to all activities, even if the call
// names just one activity.
TEST_F(RMMDataTest, DeleteMeasureTakesItsControlsAndEveryLink)
{
    for (int lcid : {1, 2}) {
        insertMeasureRow(10, 1, lcid);
        insertControlRow(10, 1, lcid, 1);
        insertLinkRow(10, 1, lcid, 7);
        insertLinkRow(10, 1, lcid, 8);
    }
    // Series 20 repeats the keys of series 10 to catch a delete that does not filter by series.
    insertMeasureRow(20, 1, 1);
    insertControlRow(20, 1, 1, 1);
    insertLinkRow(20, 1, 1, 7);

    // The entry window passes the activity of the first link; the link to the
    // other activity must not be left dangling.
    TRMMData::delete_RMMData(10, 1, 1, 7);
    EXPECT_EQ(measuresOf(10), QStringList({"1.2"}));
    EXPECT_EQ(linksOf(10), QStringList({"1.2>7", "1.2>8"}));
    EXPECT_EQ(controlsOf(10), QStringList({"1.2#1"}));

    // With 0 for location, LCID and activity the delete widens to the whole series.
    TRMMData::delete_RMMData(10, 0, 0, 0);
    EXPECT_TRUE(measuresOf(10).isEmpty());
    EXPECT_TRUE(linksOf(10).isEmpty());
    EXPECT_TRUE(controlsOf(10).isEmpty());
    EXPECT_EQ(measuresOf(20), QStringList({"1.1"}));
    EXPECT_EQ(linksOf(20), QStringList({"1.1>7"}));
    EXPECT_EQ(controlsOf(20), QStringList({"1.1#1"}));
    EXPECT_TRUE(msgs.shown.isEmpty());
}

// The measure row refuses to go, so the links and controls removed with it have to come back. The
// failure shows as a message and does not leave the call as an exception.
TEST_F(RMMDataTest, DeleteMeasureFailureRollsBackEveryStep)
{
    insertMeasureRow(10, 1, 1);
    insertControlRow(10, 1, 1, 1);
    insertLinkRow(10, 1, 1, 7);
    refuseDeletesFrom(QStringLiteral("ST_4000"));

    TRMMData::delete_RMMData(10, 1, 1, 0);
    EXPECT_TRUE(shownDatabaseError());
    EXPECT_EQ(measuresOf(10), QStringList({"1.1"}));
    EXPECT_EQ(linksOf(10), QStringList({"1.1>7"}));
    EXPECT_EQ(controlsOf(10), QStringList({"1.1#1"}));
}

// Removes everything tied to activity 7 in two calls that work on a list read beforehand.
TEST_F(RMMDataTest, DeleteByActivityLeavesNoDanglingLinksAndOtherSeriesAlone)
{
    insertMeasureRow(10, 1, 1);
    insertMeasureRow(10, 2, 1);
    insertMeasureRow(10, 2, 2);
    insertLinkRow(10, 1, 1, 7);
    insertLinkRow(10, 1, 1, 8);   // the same measure linked to another activity
    insertLinkRow(10, 2, 1, 7);
    insertLinkRow(10, 2, 2, 8);
    insertControlRow(10, 1, 1, 1);
    insertMeasureRow(20, 1, 1);   // same location and LCID in another series
    insertLinkRow(20, 1, 1, 7);

    // This has to be read first: the list is found through the links, which the deletes below
    // remove.
    const T_5400List linked = T_5400::getListe_LCID(10, 7);
    ASSERT_EQ(linked.size(), 2u);
    EXPECT_EQ(linked[0]->mST_5401_MID, 10);
    EXPECT_EQ(linked[0]->mST_5403_LID, 1);
    EXPECT_EQ(linked[0]->mST_5404_LCID, 1);
    EXPECT_EQ(linked[0]->mST_5405_AID, 0);   // only the measure's key is carried

    // Deletes the measures 1.1 and 2.1 with all their links, among them 1.1>8, which the call for
    // activity 7 would not reach.
    T_5400::deleteRMMbyLCID(linked);
    T_5400::deleteRMMactivity(10, 7, 0, 0);

    // Measure 2.2 is linked to activity 8 alone and therefore stays.
    EXPECT_EQ(measuresOf(10), QStringList({"2.2"}));
    EXPECT_EQ(linksOf(10), QStringList({"2.2>8"}));
    EXPECT_TRUE(controlsOf(10).isEmpty());
    EXPECT_EQ(measuresOf(20), QStringList({"1.1"}));
    EXPECT_EQ(linksOf(20), QStringList({"1.1>7"}));
}

// In the T_5400 services a 0 or an empty text means "do not narrow by this". The counts drop from
// 3 to 2 to 1 as location and LCID are added.
TEST_F(RMMDataTest, LinkServicesNarrowByTheirArguments)
{
    insertLinkRow(10, 1, 1, 7);
    insertLinkRow(10, 1, 2, 8);
    insertLinkRow(10, 2, 1, 9);

    EXPECT_EQ(T_5400::load_RMMRelation(10, 0, 0)->size(), 3u);
    EXPECT_EQ(T_5400::load_RMMRelation(10, 1, 0)->size(), 2u);
    EXPECT_EQ(T_5400::load_RMMRelation(10, 1, 2)->size(), 1u);
    EXPECT_EQ(T_5400::getAID(10, 1, 2), 8);
    EXPECT_EQ(T_5400::getAID(10, 2, 0), 9);
    // 0 is the answer for "no link", so it cannot be the id of a real activity.
    EXPECT_EQ(T_5400::getAID(10, 3, 1), 0);

    // checken_RMM takes its ids as texts, in the order series, activity, location.
    struct Check {
        const char *mid, *aid, *lid;
        bool expected;
    };
    // Activity 8 is linked at location 1 only, so asking for it at location 2 gives false, while
    // activity 9 is found there.
    for (const Check& c : {Check{"10", "", "", true}, Check{"10", "8", "", true}, Check{"10", "8", "2", false},
                           Check{"10", "9", "2", true}, Check{"11", "", "", false}})
        EXPECT_EQ(T_5400::checken_RMM(c.mid, c.aid, c.lid), c.expected) << c.mid << " " << c.aid << " " << c.lid;
    EXPECT_TRUE(msgs.shown.isEmpty());

    // A link written at once replaces the one of the same measure and activity
    // and leaves its links to other activities; activity 0 writes nothing.
    auto r = measure(10, 1, 1);
    T_5400::save_RMMRelation(*r, 7, QStringLiteral("01.03.2024 09:30:00"), QString());
    T_5400::save_RMMRelation(*r, 0, QString(), QString());
    T_5400::save_RMMRelation(*r, 8, QString(), QString());
    // The first call rewrites 1.1>7, the second writes nothing and the third adds 1.1>8; the links
    // of 1.2 and 2.1 are not touched.
    EXPECT_EQ(linksOf(10), QStringList({"1.1>7", "1.1>8", "1.2>8", "2.1>9"}));
    // The link was inserted with 09:00, so 09:30 proves it was replaced and not merely kept.
    EXPECT_EQ(wallClock(scalar("SELECT ST_5425_AC_TIME_START FROM ST_5400 WHERE ST_5404_LCID = 1 AND "
                               "ST_5405_AID = 7")),
              "01.03.2024 09:30:00");
    EXPECT_TRUE(scalar("SELECT ST_5426_AC_TIME_STOP FROM ST_5400 WHERE ST_5404_LCID = 1 AND ST_5405_AID = 7").isNull());

    T_5400::deleteRMMactivity(10, 0, 1, 1);   // every link of measure 1.1
    EXPECT_EQ(linksOf(10), QStringList({"1.2>8", "2.1>9"}));
    T_5400::deleteRMMactivity(10, 9, 0, 0);
    EXPECT_EQ(linksOf(10), QStringList({"1.2>8"}));

    // The replace of all links of the series, which no window uses.
    T_5400List all;
    for (int aid : {4, 5}) {
        all.push_back(std::make_unique<T_5400>());
        all.back()->mST_5401_MID = 10;
        all.back()->mST_5403_LID = 3;
        all.back()->mST_5404_LCID = 1;
        all.back()->mST_5405_AID = aid;
    }
    // The new list takes the place of the remaining link 1.2>8, although its entries belong to
    // another location.
    T_5400::save_RMMRelation_All(all);
    EXPECT_EQ(linksOf(10), QStringList({"3.1>4", "3.1>5"}));
}

TEST_F(RMMDataTest, ListFunctions)
{
    TRMMDataList liste;
    EXPECT_EQ(TRMMData::getnextLCID(liste), 1);
    EXPECT_EQ(TRMMData::getindexoflcid(liste, 1), -1);
    // The order 1, 4, 2 is deliberate: the next LCID is the highest plus one, 5. Counting entries
    // would give 4, going by the last entry 3, and filling the gap also 3.
    for (int lcid : {1, 4, 2}) {
        liste.push_back(measure(10, 1, lcid));
        liste.back()->maid = lcid == 4 ? 9 : 0;
    }
    EXPECT_EQ(TRMMData::getnextLCID(liste), 5);
    EXPECT_EQ(TRMMData::getindexoflcid(liste, 4), 1);
    // A miss is no position: not the first measure's.
    EXPECT_EQ(TRMMData::getindexoflcid(liste, 3), -1);
    // The result points to the object owned by the list, so it is good only as long as the list
    // keeps that measure.
    EXPECT_EQ(TRMMData::findRMMbyLCID(liste, 2), liste[2].get());
    EXPECT_EQ(TRMMData::findRMMbyLCID(liste, 3), nullptr);
    EXPECT_EQ(TRMMData::findRMMbyLCID_AID(liste, 4, 9), liste[1].get());
    // Here 0 is compared like any other activity and is no wildcard: measure 4 carries 9, so
    // nothing is found.
    EXPECT_EQ(TRMMData::findRMMbyLCID_AID(liste, 4, 0), nullptr);
}

TEST_F(RMMDataTest, LocationIdsAndFilterLists)
{
    // Inserted in descending order, so the result below also shows the sorting.
    for (int lid : {3, 1})
        exec("INSERT INTO ST_2000 (ST_2001_MID, ST_2003_LID) VALUES (10, ?)", {lid});
    exec("INSERT INTO ST_2000 (ST_2001_MID, ST_2003_LID) VALUES (20, 2)");
    auto lids = TRMMData::loadlid(10);
    ASSERT_TRUE(lids);
    EXPECT_EQ(*lids, QStringList({"1", "3"}));

    exec("DELETE FROM FILTER_CLASS");   // only the filters of the test
    exec("INSERT INTO FILTER_CLASS (FIL_CLASS, FIL_CODE_NR, FIL_GROUP, FIL_TYP, FIL_VALID, FIL_LANG) VALUES "
         "('E10', 'F1', 'EPA', 1, 0, 1)");
    exec("INSERT INTO FILTER_CLASS (FIL_CLASS, FIL_CODE_NR, FIL_GROUP, FIL_TYP, FIL_VALID, FIL_LANG) VALUES "
         "('E11', 'F2', 'EPA', 1, 0, 1)");
    exec("INSERT INTO FILTER_CLASS (FIL_CLASS, FIL_CODE_NR, FIL_GROUP, FIL_TYP, FIL_VALID, FIL_LANG) VALUES "
         "('H13', 'F3', 'HEPA', 2, 0, 1)");
    exec("INSERT INTO FILTER_CLASS (FIL_CLASS, FIL_CODE_NR, FIL_GROUP, FIL_TYP, FIL_VALID, FIL_LANG) VALUES "
         "('H14', 'F4', 'HEPA', 2, 1, 1)");   // not valid
    exec("INSERT INTO FILTER_CLASS (FIL_CLASS, FIL_CODE_NR, FIL_GROUP, FIL_TYP, FIL_VALID, FIL_LANG) VALUES "
         "('U15', 'F5', 'ULPA', 3, 0, 2)");   // other language

    // Both lists open with a "-1" entry, followed by name=value pairs. Groups pair FIL_GROUP with
    // FIL_TYP, and the two EPA rows collapse into one entry.
    EXPECT_EQ(TRMMData::getFiltergroup(1), QStringList({"-1", "EPA=1", "HEPA=2"}));
    // An empty group means all groups. H14 is left out because FIL_VALID is 1, where 0 marks a
    // valid filter, and U15 because its language is 2.
    EXPECT_EQ(TRMMData::getFilter(1, QString()), QStringList({"-1", "E10=F1", "E11=F2", "H13=F3"}));
    EXPECT_EQ(TRMMData::getFilter(1, QStringLiteral("HEPA")), QStringList({"-1", "H13=F3"}));
}

// On a lost connection these reads show a message and return a fixed value. For the first three
// that is a null pointer, distinct from an empty list.
TEST_F(RMMDataTest, ReadsReportDatabaseErrorsWithTheirFailureValues)
{
    testsupport::disconnectNdm();
    EXPECT_EQ(TRMMData::load_RMMData(10, 0), nullptr);
    EXPECT_EQ(TRMMData::loadlid(10), nullptr);
    EXPECT_EQ(T_5400::load_RMMRelation(10, 0, 0), nullptr);
    EXPECT_TRUE(T_5400::getListe_LCID(10, 7).empty());
    // The same 0 as for "no link", so the message is the only sign of an error; the same goes for
    // the empty list above and the false below.
    EXPECT_EQ(T_5400::getAID(10, 0, 0), 0);
    EXPECT_FALSE(T_5400::checken_RMM("10", "", ""));
    // One message for each of the six reads above.
    EXPECT_EQ(msgs.shown.size(), 6);
    EXPECT_TRUE(shownDatabaseError());
    // These have no handler: the error reaches the caller.
    EXPECT_THROW(TRMMData::getFilter(1, QString()), fb::Error);
    EXPECT_THROW(T_5400::deleteRMMactivity(10, 7, 0, 0), fb::Error);
}
