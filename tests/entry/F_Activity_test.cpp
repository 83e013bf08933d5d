// The activity chooser: ticks from the database, the links written for the
// record passed (a sample or a worker), the un-tick question, Cancel.
#include "core/ActivityRelations.h"
#include "core/TreeModel.h"
#include "core/Uebersetzer.h"
#include "entry/F_Activity.h"
#include "controls/TAlignStringGrid.h"
#include "tests/support/PageFixture.h"

#include <QLabel>
#include <QScrollBar>
#include <QTest>
#include <QPushButton>

namespace {

// Drives the activity chooser against a database with three samples and three activities, and
// checks the rows it writes to ST_3100 for a sample and to ST_5800 for a worker. SetUp stores the
// samples and two links, fills the series' activity list and tree, and hands both to the chooser.
// A test then calls prepare with a kind (SID or WID) and a code, changes cells of column 0 and
// presses OK or Cancel. ticks() reads the result from the grid, pointsOf() from the database.
class ActivityChooserTest : public testsupport::PageFixture {
protected:
    void SetUp() override
    {
        PageFixture::SetUp();
        // The fixture's own rows.
        testsupport::SupportWrites own;
        // Both lists outlive the test body, so TearDown empties them again.
        liste_uebersetzungen_80000 = TUebersetzer().ermittel_Liste(&NDM->IBTable_label, 1, 80000);
        liste_uebersetzungen_90000 = TUebersetzer().ermittel_Liste(&NDM->IBTable_label, 1, 90000);
        TSampleList samples;
        // Samples 1 to 3 get the measuring points 7 to 9 (sid + 6), so that a point id cannot be
        // mistaken for a sample id: the 8 expected later can only be sample 2's point.
        for (int sid : {1, 2, 3}) {
            auto s = std::make_unique<TSampleData>();
            s->mST_3001_MID = kSeries;
            s->mST_3002_MPID = sid + 6;
            s->mST_3003_SID = sid;
            s->mST_3014_SAMP_START = QStringLiteral("0%1.06.2025 08:00:00").arg(sid);
            s->mST_3015_SAMP_STOP = QStringLiteral("0%1.06.2025 09:00:00").arg(sid);
            samples.push_back(std::move(s));
        }
        ASSERT_TRUE(TSampleData::save_Samples(samples));
        series.liste_Samples = std::move(*TSampleData::load_Samples(kSeries));
        // Sample 1 is linked to activity 1 and sample 3 to activity 2. Sample 2 gets no link, so a
        // test that opens it starts without ticks. The links carry function 4 and no measuring
        // point, which pointsOf shows as "1|1|<null>|4".
        for (auto [sid, aid] : {std::pair{1, 1}, {3, 2}}) {
            TPointsList one;
            auto p = std::make_unique<TPoints>();
            p->mST_3101_MID = kSeries;
            p->mST_3103_SID = sid;
            p->mST_3104_AID_LINK_RID = 1;
            p->mST_3105_AID = aid;
            p->mST_3130_FUNCTION = 4;
            one.push_back(std::move(p));
            ASSERT_TRUE(TPoints::save_Point(one));
        }
        // The points record shown last belongs to sample 1.
        series.points->mST_3103_SID = 1;
        // This is sample 1's point. A chooser that took the point from the record shown, not from
        // the sample passed, would write 7 where the test for sample 2 expects 8.
        series.points->mST_3102_MP_ID = 7;

        kelpo::TreeModel& tree2 = *services.activities.model();
        series.activityRelation->initActivityTree(tree2);
        // The start minute equals the activity's id (08:01 to 08:03), so a title in the tree tells
        // which activity its times came from.
        for (int aid : {1, 2, 3}) {
            auto a = std::make_unique<TActivityData>();
            a->mST_5005_AID = aid;
            a->mlfdNr = aid;
            a->mActTitel = QStringLiteral("Activity %1").arg(aid);
            a->mActivityconnection = QStringLiteral("[%1] Activities (x)").arg(aid);
            a->mST_5025_AC_TIME_START = QStringLiteral("02.06.2025 08:0%1:00").arg(aid);
            a->mST_5026_AC_TIME_STOP = QStringLiteral("02.06.2025 09:00:00");
            series.activityRelation->addActivity(tree2, a->mActivityconnection, aid);
            series.liste_activity.push_back(std::move(a));
        }
        services.chosen = services.navigation.root();
        for (auto [name, text] : {std::pair{"L_LFDNR_FirstOrder_3100", "2"}, {"L_Worker_LfdNr", "1"},
                                  {"L_Activity_3100", "Activity"}})
            (new QLabel(QLatin1String(text), &pages))->setObjectName(QLatin1String(name));
        chooser.setWindow(&series, &services, &pages);
    }
    void TearDown() override
    {
        liste_uebersetzungen_80000.clear();
        liste_uebersetzungen_90000.clear();
        PageFixture::TearDown();
    }

    // Row 0 holds the headings, so the ticks start at row 1; the list has one "0" or "1" per
    // activity.
    QStringList ticks() const
    {
        QStringList out;
        for (int r = 1; r < chooser.ASG_5000->RowCount(); ++r)
            out << chooser.ASG_5000->Cells(0, r);
        return out;
    }
    // The columns of a row are joined by "|": "2|3|8|<null>" is link 2 to activity 3 at measuring
    // point 8 without a function.
    static QStringList pointsOf(int sid)
    {
        return rows(QStringLiteral("SELECT ST_3104_AID_LINK_RID, ST_3105_AID, ST_3102_MP_ID, ST_3130_FUNCTION "
                                   "FROM ST_3100 WHERE ST_3103_SID = %1 ORDER BY 1")
                        .arg(sid));
    }

    // Declared before the chooser, so that it still exists when the chooser is destroyed: members
    // go in reverse order.
    QWidget pages;
    TF_Activity chooser;
};

TEST_F(ActivityChooserTest, TicksWriteThePointsOfThePassedSample)
{
    chooser.prepare(QStringLiteral("Samples: S-2"), QStringLiteral("SID"), QStringLiteral("2"));
    EXPECT_EQ(chooser.L_titel->text(), "Samples: S-2");
    EXPECT_EQ(chooser.ASG_5000->Cells(2, 0), "Activity");
    EXPECT_EQ(ticks(), QStringList({"0", "0", "0"}));
    chooser.ASG_5000->setCells(0, 1, QStringLiteral("1"));
    chooser.ASG_5000->setCells(0, 3, QStringLiteral("1"));
    chooser.cmdokClick();

    // Link ids 1 and 2, the sample's measuring point, no code and no second
    // source (no point of the sample to take them from); no other sample touched.
    EXPECT_EQ(pointsOf(2), QStringList({"1|1|8|<null>", "2|3|8|<null>"}));
    EXPECT_EQ(rows("SELECT ST_3132_SECSOURCE FROM ST_3100 WHERE ST_3103_SID = 2"),
              QStringList({"<null>", "<null>"}));
    EXPECT_EQ(pointsOf(1), QStringList{"1|1|<null>|4"});
    EXPECT_EQ(pointsOf(3), QStringList{"1|2|<null>|4"});
    const kelpo::TreeModel& tree2 = *services.activities.model();
    // Activity 3 became the sample's second link, so its node ends in ".2", hangs below activity 3
    // and carries that activity's start, 08:03.
    const kelpo::TreeNode* second = tree2.findFirst([](const kelpo::TreeNode& n) { return n.firstLine().startsWith("[2.2] "); });
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(second->parentNode()->firstLine(), "[3] Activities (x)");
    EXPECT_EQ(second->firstLine(), "[2.2] Measurement (02.06.2025 08:03:00-02.06.2025 09:00:00)");

    // Reopened: the stored links are ticked. Declining the question keeps a
    // tick; un-ticking every row deletes the sample's points.
    chooser.prepare(QStringLiteral("Samples: S-2"), QStringLiteral("SID"), QStringLiteral("2"));
    EXPECT_EQ(ticks(), QStringList({"1", "0", "1"}));
    // The answer is queued before the click, because the handler asks while it runs. The cell is
    // set to "0" first, as a user's click would leave it; the handler has to put the "1" back.
    msgs.queueAnswer(1);   // the second button: keep it
    chooser.ASG_5000->setCells(0, 1, QStringLiteral("0"));
    chooser.ASG_5000CheckBoxClick(0, 1);
    EXPECT_EQ(chooser.ASG_5000->Cells(0, 1), "1");
    for (int r : {1, 3}) {
        msgs.queueAnswer(0);
        chooser.ASG_5000->setCells(0, r, QStringLiteral("0"));
        chooser.ASG_5000CheckBoxClick(0, r);
    }
    EXPECT_EQ(ticks(), QStringList({"0", "0", "0"}));
    chooser.cmdokClick();
    EXPECT_TRUE(pointsOf(2).isEmpty());
    EXPECT_EQ(pointsOf(1).size(), 1);

    // Cancel writes nothing.
    chooser.prepare(QStringLiteral("Samples: S-2"), QStringLiteral("SID"), QStringLiteral("2"));
    // Sample 2 has no points at this moment, so a row found after Cancel could only come from this
    // tick.
    chooser.ASG_5000->setCells(0, 2, QStringLiteral("1"));
    chooser.cmdCancel->click();
    EXPECT_TRUE(pointsOf(2).isEmpty());
}

// Shown as the user sees it, the columns share the grid's width: the
// activities' names and times are readable, and nothing scrolls sideways.
TEST_F(ActivityChooserTest, TheColumnsFillTheGridShown)
{
    chooser.prepare(QStringLiteral("Workers: 5"), QStringLiteral("WID"), QStringLiteral("5"));
    chooser.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&chooser));
    QCoreApplication::processEvents();
    const kelpo::TAlignStringGrid& g = *chooser.ASG_5000;
    int sum = 0;
    // A column takes its width plus one grid line. With a viewport of 600 pixels the sum has to
    // lie between 540 and 600.
    for (int c = 0; c < g.ColCount(); ++c)
        sum += g.ColWidths(c) + g.GridLineWidth();
    EXPECT_LE(sum, g.viewport()->width());
    EXPECT_GE(sum, g.viewport()->width() * 9 / 10);
    EXPECT_FALSE(g.horizontalScrollBar()->isVisible());
    chooser.hide();
}

TEST_F(ActivityChooserTest, AWorkerWithoutTimesGetsOnePeriodPerTick)
{
    chooser.prepare(QStringLiteral("Workers: 5"), QStringLiteral("WID"), QStringLiteral("5"));
    chooser.ASG_5000->setCells(0, 1, QStringLiteral("1"));
    chooser.ASG_5000->setCells(0, 2, QStringLiteral("1"));
    chooser.cmdokClick();
    // Two ticks give the rows 1 and 2 for worker 5, numbered in the order of the grid.
    EXPECT_EQ(rows(QStringLiteral("SELECT ST_5801_MID, ST_5809_RID, ST_5805_AID FROM ST_5800 "
                                  "WHERE ST_5808_WID = 5 ORDER BY 2")),
              QStringList({QStringLiteral("%1|1|1").arg(kSeries), QStringLiteral("%1|2|2").arg(kSeries)}));
}

TEST_F(ActivityChooserTest, LinksThatCannotBeReadAreNeitherTickedNorTouched)
{
    // Gives worker 5 one link to activity 2, so that both cases below have a single stored row
    // with the value 2 to lose.
    testsupport::supportExecute(QStringLiteral("INSERT INTO ST_5800 (ST_5801_MID, ST_5808_WID, ST_5809_RID, "
                                               "ST_5805_AID) VALUES (%1, 5, 1, 2)")
                                    .arg(kSeries));
    const struct {
        const char* kind;
        const char* code;
        const char* table;
        const char* stored;
    } cases[] = {
        {"SID", "3", "ST_3100", "SELECT ST_3105_AID FROM ST_3100 WHERE ST_3103_SID = 3"},
        {"WID", "5", "ST_5800", "SELECT ST_5805_AID FROM ST_5800 WHERE ST_5808_WID = 5"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.kind);
        // A column that fails on every read of the table's rows.
        testsupport::supportExecute(QStringLiteral("ALTER TABLE %1 ADD BROKEN COMPUTED BY (1 / 0)").arg(c.table));
        const int shownBefore = int(msgs.shown.size());
        chooser.prepare(QStringLiteral("Links"), QLatin1String(c.kind), QLatin1String(c.code));
        EXPECT_GT(int(msgs.shown.size()), shownBefore);   // the read error is shown
        EXPECT_FALSE(chooser.cmdok->isEnabled());
        // Calls the handler directly, past the disabled button: the handler itself must also leave
        // the rows alone. The check after it reads one named column, so the failing column does
        // not disturb it.
        chooser.cmdokClick();
        EXPECT_EQ(rows(QLatin1String(c.stored)), QStringList{"2"});
        testsupport::supportExecute(QStringLiteral("ALTER TABLE %1 DROP BROKEN").arg(c.table));
    }
}

} // namespace
