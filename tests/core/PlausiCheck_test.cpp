// The compulsory-field check against the seeded field definitions.
#include "core/PlausiCheck.h"

#include "core/Measurement.h"
#include "core/Uebersetzer.h"
#include "tests/core/SeriesDbHelpers.h"
#include "tests/support/QtPrinters.h"

#include <gtest/gtest.h>

namespace {

using namespace seriesdb;

// Key of the series the fixture stores. The helpers bind it as the first value of their rows, and
// the root node of a dump shows it as "Measurement: 2024201".
constexpr int kMid = 2024201;

// Each test starts from a series without gaps and spoils just what it wants to see reported, so a
// finding in a dump comes from the test's own change.
class PlausiCheckTest : public SeriesDbTest {
protected:
    void SetUp() override
    {
        // The base class goes first, because the inserts below need the database it prepares.
        SeriesDbTest::SetUp();
        TUebersetzer loader;
        in.mid = QString::number(kMid);
        in.institute = 1;
        in.captions = loader.ermittel_Liste(&NDM->IBTable_label, 1, 80000);

        // A series without gaps: header, premises, a location with a
        // measure, an activity with a secondary source, a sample with a point.
        const QDateTime t = at(2024, 3, 4, 8);
        // The work status starts as '10'. Only a run that writes its result can turn it into the
        // "30" that the tests read back.
        exec("INSERT INTO ST_0000 (ST_0001_MEASUREID, ST_0002_INSTITUTEID, ST_0004_STUDYID, "
             "ST_0006_MEASURESTRATEGY, ST_0042_DATE_BEGIN, ST_0025_STATUS_WORK) VALUES (?, 1, 1, 1, ?, '10')",
             {kMid, QDate(2024, 3, 4)});
        exec("INSERT INTO ST_1000 (ST_1001_MID, ST_1003_PREMRUN, ST_1023_BRANCHCODE, ST_1024_SHIFT_DURATION) "
             "VALUES (?, 1, 'C20', 8)",
             {kMid});
        addLocation(1, "Hall", 1);
        exec("INSERT INTO ST_4000 (ST_4001_MID, ST_4003_LID, ST_4004_LCID, ST_4015_RRM_BEGIN, ST_4040_VENTILATION) "
             "VALUES (?, 1, 1, ?, 20)",
             {kMid, t});
        // The stop lies one hour after the start, so the activity is neither incomplete nor
        // reversed.
        exec("INSERT INTO ST_5000 (ST_5001_MID, ST_5005_AID, ST_5020_ACT_KIND, ST_5025_AC_TIME_START, "
             "ST_5026_AC_TIME_STOP) VALUES (?, 1, 1, ?, ?)",
             {kMid, t, t.addSecs(3600)});
        exec("INSERT INTO ST_5100 (ST_5101_MID, ST_5105_AID, ST_5106_SEC_NO, ST_5161_SECSOURCE_TYPE, "
             "ST_5163_SEC_DISTANCE) VALUES (?, 1, 1, 1, 2)",
             {kMid});
        // Measuring point 1 and sample 12 differ on purpose: swapped keys would show in the dump.
        addSample(1, 12, "Point one");
        addPoint(1, 12, 1);
    }

    // The kind is a QVariant so that a test can pass an empty one. It is stored as NULL and leaves
    // the compulsory field 2004 unfilled.
    static void addLocation(int lid, const char* name, const QVariant& kind)
    {
        exec("INSERT INTO ST_2000 (ST_2001_MID, ST_2003_LID, ST_2005_LOCATION, ST_2004_LOCATIONKIND) "
             "VALUES (?, ?, ?, ?)",
             {kMid, lid, name, kind});
    }
    static void addSample(int mpid, int sid, const char* point)
    {
        exec("INSERT INTO ST_3000 (ST_3001_MID, ST_3002_MPID, ST_3003_SID, ST_3007_MP_NAME, ST_3006_MEASDATE, "
             "ST_3014_SAMP_START, ST_3015_SAMP_STOP) VALUES (?, ?, ?, ?, ?, ?, ?)",
             {kMid, mpid, sid, point, QDate(2024, 3, 4), at(2024, 3, 4, 8), at(2024, 3, 4, 10)});
    }
    // Ties the point to activity 1. No stop time is stored, which is why the caption of such a
    // point ends after the dash. An empty function leaves field 3130 as a gap.
    static void addPoint(int mpid, int sid, const QVariant& function)
    {
        exec("INSERT INTO ST_3100 (ST_3101_MID, ST_3102_MP_ID, ST_3103_SID, ST_3104_AID_LINK_RID, ST_3105_AID, "
             "ST_3125_AC_TIMESTART, ST_3130_FUNCTION) VALUES (?, ?, ?, 1, 1, ?, ?)",
             {kMid, mpid, sid, at(2024, 3, 4, 8), function});
    }

    // Reads the status from the table and not from the check, so a result that was computed but
    // not saved is noticed.
    QString storedStatus() const
    {
        return scalar("SELECT ST_0025_STATUS_WORK FROM ST_0000 WHERE ST_0001_MEASUREID = ?", {kMid}).toString();
    }

    // The subtree of one area node in the dump.
    static QString areaLines(const QString& dump, const QString& area)
    {
        // Area nodes are the lines indented by exactly two blanks. Each of them switches the flag
        // on or off, and deeper lines keep the state of the area above them. An area that is
        // absent gives an empty string.
        QStringList out;
        bool inside = false;
        for (const QString& line : dump.split('\n', Qt::SkipEmptyParts)) {
            // Position 4 skips the indent, the one-digit node state and a blank: "  4
            // Samples|3000" leaves "Samples|3000". The added bar makes the whole caption match and
            // not just its beginning.
            if (line.startsWith("  ") && !line.startsWith("    "))
                inside = line.mid(4).startsWith(area + "|");
            if (inside)
                out << line;
        }
        // Joined without a final line break, so the expected texts end without one too.
        return out.join('\n');
    }

    // One object serves all runs of a test. A second run has to replace the findings of the first.
    kelpo::PlausiCheck check;
    kelpo::PlausiCheck::Input in;
    TMeasurement measurement;
};

TEST_F(PlausiCheckTest, CompleteSeriesIsThirty)
{
    ASSERT_TRUE(check.run(in, measurement));
    EXPECT_EQ(check.status(), "30");
    EXPECT_EQ(storedStatus(), "30");
    // Workers and materials have no node while they have no record.
    EXPECT_EQ(check.dump(), QString("1 Measurement: %1|1|||||\n"
                                    "  1 Measurement|1|||||\n"
                                    "  1 Activities|5000|||||\n"
                                    "  1 Premise|1000|||||\n"
                                    "  1 Locations|2000|||||\n"
                                    "  1 Samples|3000|||||\n")
                                .arg(kMid));
    // The numbers are those in the column names, for example 4 for ST_0004_STUDYID. Fields such as
    // 5310 or 8021 are listed although the series has no used material and no worker: the list
    // follows the definitions, not the records.
    QStringList got;
    for (const kelpo::PlausiField& f : check.fields())
        got << QString::number(f.field);
    EXPECT_EQ(got.join(' '), "4 6 42 1023 1024 2004 2005 3006 3014 3015 3125 3130 4015 4040 5020 5025 5026 "
                             "5161 5163 5310 5320 5820 5821 7016 7030 8021 8030");
    EXPECT_TRUE(msgs.shown.isEmpty());
}

TEST_F(PlausiCheckTest, MissingFieldIsFoundAndGoneAfterTheFix)
{
    // Location 2 has a name but no kind, so exactly one compulsory field is empty.
    addLocation(2, "Store", QVariant());
    // Puts the number in front of the caption of a missing field, here "2004: Kind of location".
    in.showFieldNumbers = true;
    ASSERT_TRUE(check.run(in, measurement));
    EXPECT_EQ(check.status(), "10");
    EXPECT_EQ(storedStatus(), "10");
    // The gap itself has state 3, its record 2, and the area and the root above it 4. Areas
    // without a gap stay at 1, and the complete location "Hall" gets no node. After the caption
    // come table, field and the keys of the record.
    EXPECT_EQ(check.dump(), QString("4 Measurement: %1|1|||||\n"
                                    "  1 Measurement|1|||||\n"
                                    "  1 Activities|5000|||||\n"
                                    "  1 Premise|1000|||||\n"
                                    "  4 Locations|2000|||||\n"
                                    "    2 Store|2000||2|||\n"
                                    "      3 2004: Kind of location|2000|2004|2|||\n"
                                    "  1 Samples|3000|||||\n")
                                .arg(kMid));
    // The table rows in creation order are the tree rows.
    EXPECT_EQ(check.findings()[6].field, "2004");
    // Parents are given as zero-based rows: 0 is the root, 1 to 4 are Measurement, Activities,
    // Premise and Locations, 5 is "Store" and 6 its missing field.
    EXPECT_EQ(check.findings()[6].parent, 5);

    exec("UPDATE ST_2000 SET ST_2004_LOCATIONKIND = 1 WHERE ST_2001_MID = ?", {kMid});
    ASSERT_TRUE(check.run(in, measurement));
    EXPECT_EQ(check.status(), "30");
    // The root and the five areas remain. More rows would mean that findings of the first run were
    // kept.
    EXPECT_EQ(check.findings().size(), 6u);
    EXPECT_FALSE(check.dump().contains("Store"));
    EXPECT_EQ(storedStatus(), "30");
}

TEST_F(PlausiCheckTest, SubRecordsFindTheirParentOrHangUnderTheArea)
{
    // A measure of a location that is gone.
    exec("INSERT INTO ST_4000 (ST_4001_MID, ST_4003_LID, ST_4004_LCID) VALUES (?, 9, 1)", {kMid});
    // Measuring point 1 / sample 12 is complete; 11 / 2 has a point with a gap.
    addSample(11, 2, "Point eleven");
    // The key pairs 1/12 and 11/2 both read "112" when written without a separator. The gap must
    // end up under 11/2 and leave the complete pair alone.
    addPoint(11, 2, QVariant());
    ASSERT_TRUE(check.run(in, measurement));
    EXPECT_EQ(check.status(), "10");
    const QString dump = check.dump();
    // Location 9 does not exist, so its measure hangs directly under the area instead of being
    // lost. Begin and Ventilation are missing because the insert leaves both columns NULL.
    EXPECT_EQ(areaLines(dump, "Locations"), "  4 Locations|2000|||||\n"
                                            "    2 Risk management measures: 1|4000||9|1||\n"
                                            "      3 Begin|4000|4015|9|1||\n"
                                            "      3 Ventilation|4000|4040|9|1||")
        << dump.toStdString();
    // The sample is complete, yet it and its measuring point appear, since they form the path down
    // to the point with the gap.
    EXPECT_EQ(areaLines(dump, "Samples"), "  4 Samples|3000|||||\n"
                                          "    2 Point eleven|3000||11|2||\n"
                                          "      2 04.03.2024 08:00:00 - 04.03.2024 10:00:00|3000||11|2||\n"
                                          "        2 Sample points: 04.03.2024 08:00:00 - |3100||11|2|1|\n"
                                          "          3 Function|3100|3130|11|2|1|")
        << dump.toStdString();
}

// A stored row whose stop lies before its start is listed on its stop's
// field, whatever page holds it; a row that stops after it starts is not.
TEST_F(PlausiCheckTest, RowsThatStopBeforeTheyStartAreListed)
{
    const QDateTime t = at(2024, 3, 4, 8);
    // The series itself: its End a day before its Begin.
    exec("UPDATE ST_0000 SET ST_0044_DATE_END = ? WHERE ST_0001_MEASUREID = ?", {QDate(2024, 3, 3), kMid});
    // Gives 08:00 to 07:00. The field is filled, so it is the order of the times that is reported
    // and not a missing value.
    exec("UPDATE ST_5000 SET ST_5026_AC_TIME_STOP = ? WHERE ST_5001_MID = ?", {t.addSecs(-3600), kMid});
    exec("UPDATE ST_3000 SET ST_3015_SAMP_STOP = ? WHERE ST_3001_MID = ?", {t.addSecs(-60), kMid});
    exec("UPDATE ST_3100 SET ST_3126_AC_TIMESTOP = ? WHERE ST_3101_MID = ?", {t.addSecs(-1), kMid});
    exec("UPDATE ST_4000 SET ST_4016_RRM_END = ? WHERE ST_4001_MID = ?", {t.addSecs(-1), kMid});
    // Job name and training are filled, so the worker adds no gap of his own and only his periods
    // matter.
    exec("INSERT INTO ST_8000 (ST_8001_MID, ST_8008_WID, ST_8020_WNO, ST_8021_JOBNAME, ST_8030_TRAINED) "
         "VALUES (?, 1, 101, 'Welder', 1)",
         {kMid});
    // Period 1 ends at 06:00, two hours before its start, and period 2 at 10:00. Only the first
    // may be listed.
    for (int rid : {1, 2})
        exec("INSERT INTO ST_5800 (ST_5801_MID, ST_5808_WID, ST_5809_RID, ST_5805_AID, ST_5820_WORK_BEGIN, "
             "ST_5821_WORK_END) VALUES (?, 1, ?, 1, ?, ?)",
             {kMid, rid, t, t.addSecs(rid == 1 ? -7200 : 7200)});
    // This text becomes the caption of the findings, in place of the name of the stop field.
    in.stopBeforeStart = "Stop before start.";
    ASSERT_TRUE(check.run(in, measurement));
    EXPECT_EQ(check.status(), "10");
    const QString dump = check.dump();
    // The header has no record node of its own, so the finding hangs directly under the area,
    // which therefore shows 2 where areas with record nodes show 4.
    EXPECT_EQ(areaLines(dump, "Measurement"), "  2 Measurement|1|||||\n"
                                              "    3 Stop before start.|1|44||||")
        << dump.toStdString();
    EXPECT_EQ(areaLines(dump, "Activities"), "  4 Activities|5000|||||\n"
                                             "    2 08:00:00 - 07:00:00|5000||1|||\n"
                                             "      3 Stop before start.|5000|5026|1|||")
        << dump.toStdString();
    EXPECT_EQ(areaLines(dump, "Samples"), "  4 Samples|3000|||||\n"
                                          "    2 Point one|3000||1|12||\n"
                                          "      2 04.03.2024 08:00:00 - 04.03.2024 07:59:00|3000||1|12||\n"
                                          "        3 Stop before start.|3000|3015|1|12||\n"
                                          "        2 Sample points: 04.03.2024 08:00:00 - 04.03.2024 07:59:59|3100||1|12|1|\n"
                                          "          3 Stop before start.|3100|3126|1|12|1|")
        << dump.toStdString();
    EXPECT_TRUE(dump.contains("      3 Stop before start.|4000|4016|1|1||\n")) << dump.toStdString();
    EXPECT_TRUE(dump.contains("      3 Stop before start.|5800|5821|1|1|1|\n")) << dump.toStdString();
    // Six rows are reversed: the series, the activity, the sample, its point, the measure and the
    // worker's first period.
    EXPECT_EQ(dump.count("Stop before start."), 6) << "the worker's second period stops after it starts";
}

TEST_F(PlausiCheckTest, MaterialsShowOnlyGapsTheirFormShowsAndUsedMaterialsTakeTheirGroupText)
{
    // The material's own fields are filled. It gets a node only because its used-material row
    // below lacks the amount, field 5320.
    exec("INSERT INTO ST_7000 (ST_7001_MID, ST_7002_MATRUN, ST_7004_IIDUSER, ST_7005_RUNMAT, ST_7007_PRODUCTID, "
         "ST_7011_INGREDIENT, ST_7016_PRODNAME, ST_7030_PRODFORM) VALUES (?, 1, 5, 1, 5000001, 0, 'Paint', 2)",
         {kMid});
    exec("INSERT INTO ST_7000 (ST_7001_MID, ST_7002_MATRUN, ST_7007_PRODUCTID, ST_7011_INGREDIENT) "
         "VALUES (?, 2, 5000002, 1)",
         {kMid});
    // An ingredient has no product form to fill: nothing to find.
    exec("INSERT INTO ST_7000 (ST_7001_MID, ST_7002_MATRUN, ST_7007_PRODUCTID, ST_7011_INGREDIENT, ST_7016_PRODNAME) "
         "VALUES (?, 3, 5000003, 1, 'Silica')",
         {kMid});
    // Belongs to "Paint" through the product number 5000001, which both rows carry.
    exec("INSERT INTO ST_5300 (ST_5301_MID, ST_5305_AID, ST_5307_PRO, ST_5308_SORT, ST_5310_USED_AS) "
         "VALUES (?, 1, 5000001, 1, 1)",
         {kMid});
    // The group number is the position of the activity in this list, counted from one: activity 1
    // stands second, hence "group 2".
    in.usedMaterialGroupAids = QStringList{"4", "1"};
    // A list shared by the program, filled here with one marked entry. The run must leave it as it
    // found it, which the last two lines test.
    liste_uebersetzungen_formular = TResultarray(1);
    liste_uebersetzungen_formular[0].text = "page";
    ASSERT_TRUE(check.run(in, measurement));
    // The second material is an ingredient: its missing name is reported, its equally empty
    // product form is not. Its node caption is empty because the name would have supplied it.
    EXPECT_EQ(areaLines(check.dump(), "Materials"),
              "  4 Materials|7000|||||\n"
              "    2 Paint|7000||1|5|1|5000001\n"
              "      2 Used materials, group 2|5300||1|5000001|1|\n"
              "        3 Amount used|5300|5320|1|5000001|1|\n"
              "    2 |7000||2|||5000002\n"
              "      3 Product name|7000|7016|2|||5000002");
    ASSERT_EQ(liste_uebersetzungen_formular.size(), 1);
    EXPECT_EQ(liste_uebersetzungen_formular[0].text, "page");
}

TEST_F(PlausiCheckTest, FieldListGapsAndUnknownNamesDoNotStopTheCheck)
{
    exec("INSERT INTO N_FELD (FE_FELD, FE_FELDGRUPPE, FE_DB_FIELDNAME, FE_CONPULSORY, FE_GUELT) "
         "VALUES (2006, 2000, 'ST_2006_NO_SUCH_COLUMN', 1, 0)");
    // No compulsory field of locations, activities or anything above 5800.
    exec("DELETE FROM N_FELD WHERE FE_FELDGRUPPE IN (2000, 5000) OR FE_FELDGRUPPE > 5800");
    // The measure of location 1 stays behind but is complete, so the area gets no child node.
    exec("DELETE FROM ST_2000 WHERE ST_2001_MID = ?", {kMid});
    ASSERT_TRUE(check.run(in, measurement));
    for (const kelpo::PlausiField& f : check.fields())
        EXPECT_NE(f.field, 2006);
    // No location at all counts as incomplete.
    EXPECT_EQ(check.status(), "10");
    EXPECT_EQ(areaLines(check.dump(), "Locations"), "  3 Locations|2000|||||");
    // The activity still exists but has no compulsory field left, which counts as complete.
    EXPECT_EQ(areaLines(check.dump(), "Activities"), "  1 Activities|5000|||||");
    EXPECT_TRUE(msgs.shown.isEmpty());
}

TEST(PlausiSearch, ForwardWrapDownAndUp)
{
    const QStringList nodes{"Measurement: 7", "Measurement", "Activities", "Premise",
                            "Locations",      "Store",       "Kind of location", "Samples"};
    using kelpo::PlausiSearch;
    // Start row, text, direction and the row that must be found, or -1 for none.
    struct Case {
        int current;
        const char* text;
        PlausiSearch how;
        int expected;
    };
    // Case does not matter and part of a caption is enough. Down and Up stop at the ends of the
    // list. The search moves off the current row first: "location" from row 4 gives 6, although
    // row 4 matches as well. Two rows at the ends differ: Wrap from the last row can return that
    // row, and Up from row 0 can return row 0. An empty text finds nothing.
    const Case cases[] = {
        {0, "STORE", PlausiSearch::Wrap, 5},         {5, "measurement", PlausiSearch::Wrap, 0},
        {0, "measurement", PlausiSearch::Wrap, 1},   {7, "samples", PlausiSearch::Wrap, 7},
        {0, "Measurement: 7", PlausiSearch::Wrap, -1}, {4, "location", PlausiSearch::Down, 6},
        {6, "store", PlausiSearch::Down, -1},         {6, "location", PlausiSearch::Up, 4},
        {0, "measurement", PlausiSearch::Up, 0},      {3, "samples", PlausiSearch::Up, -1},
        {2, "", PlausiSearch::Down, -1},
    };
    for (const Case& c : cases)
        EXPECT_EQ(kelpo::plausiSearch(nodes, c.current, c.text, c.how), c.expected)
            << c.current << " " << c.text << " " << int(c.how);
    EXPECT_EQ(kelpo::plausiSearch({}, 0, "x", PlausiSearch::Wrap), -1);
    EXPECT_EQ(kelpo::plausiNotFound("weld", "was not found."), "<weld> was not found.");
    // A selected row that still exists is kept. The root, and a row past the end such as 8 of 8,
    // fall back to row 1, the first area.
    EXPECT_EQ(kelpo::PlausiCheck::indexAfterRun(4, 8), 4);
    EXPECT_EQ(kelpo::PlausiCheck::indexAfterRun(0, 8), 1);
    EXPECT_EQ(kelpo::PlausiCheck::indexAfterRun(8, 8), 1);
}

} // namespace
