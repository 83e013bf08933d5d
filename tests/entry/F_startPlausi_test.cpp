// The plausibility panel of the entry window over an opened series: the
// findings tree as the check built it, going to a finding (and staying put
// when the page shown cannot be saved), expand, collapse, a group heading,
// and the three searches.
#include "controls/TAlignStringGrid.h"
#include "core/PlausiCheck.h"
#include "entry/ComboBox.h"
#include "entry/pages/LocationsPage.h"
#include "entry/pages/RmmPage.h"
#include "entry/pages/SamplesPage.h"
#include "entry/pages/UsedMaterialsPage.h"
#include "entry/pages/WorkerTimesPage.h"
#include "entry/pages/WorkersPage.h"
#include "tests/support/FixtureSeries.h"
#include "tests/core/SeriesDbHelpers.h"
#include "tests/support/QtPrinters.h"
#include "tests/support/WindowFixture.h"

#include <QComboBox>
#include <QLabel>
#include <QToolButton>
#include <QTreeWidget>
#include <QTreeWidgetItemIterator>
#include <QPlainTextEdit>
#include <QTest>
#include <gtest/gtest.h>
#include <functional>

namespace {

using seriesdb::at;
using seriesdb::exec;

constexpr int kMid = 2501021;

// The tests address findings by their place in the tree, counted from 0 at the root. Another gap
// in the rows stored here would shift these numbers in every test.
class PlausiPanelTest : public testsupport::WindowFixture {
protected:
    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(WindowFixture::SetUp());
        showWindow(1280, QSize(1280, 900));

        // Complete but for the kind of location 2 ("Store").
        const QDateTime t = at(2025, 3, 4, 8);
        // The times below all start at 8:00. The activity ends at 9:00 and the sample at 10:00, so
        // the activity lies within the sample's time.
        exec("INSERT INTO ST_0000 (ST_0001_MEASUREID, ST_0002_INSTITUTEID, ST_0003_USERID, ST_0004_STUDYID, "
             "ST_0006_MEASURESTRATEGY, ST_0042_DATE_BEGIN, ST_0025_STATUS_WORK) VALUES (?, 1, 1, 1, 1, ?, '10')",
             {kMid, QDate(2025, 3, 4)});
        exec("INSERT INTO ST_1000 (ST_1001_MID, ST_1003_PREMRUN, ST_1023_BRANCHCODE, ST_1024_SHIFT_DURATION) "
             "VALUES (?, 1, 'C20', 8)",
             {kMid});
        exec("INSERT INTO ST_2000 (ST_2001_MID, ST_2002_PID, ST_2003_LID, ST_2005_LOCATION, ST_2004_LOCATIONKIND) "
             "VALUES (?, 1, 1, 'Hall', 1)",
             {kMid});
        // Leaves out ST_2004_LOCATIONKIND, which location 1 has. This is the one gap the check is
        // meant to report.
        exec("INSERT INTO ST_2000 (ST_2001_MID, ST_2002_PID, ST_2003_LID, ST_2005_LOCATION) VALUES (?, 1, 2, 'Store')",
             {kMid});
        exec("INSERT INTO ST_5000 (ST_5001_MID, ST_5005_AID, ST_5020_ACT_KIND, ST_5025_AC_TIME_START, "
             "ST_5026_AC_TIME_STOP) VALUES (?, 1, 1, ?, ?)",
             {kMid, t, t.addSecs(3600)});
        exec("INSERT INTO ST_3000 (ST_3001_MID, ST_3002_MPID, ST_3003_SID, ST_3007_MP_NAME, ST_3006_MEASDATE, "
             "ST_3014_SAMP_START, ST_3015_SAMP_STOP) VALUES (?, 1, 1, 'Bench', ?, ?, ?)",
             {kMid, QDate(2025, 3, 4), t, t.addSecs(7200)});

        ASSERT_NO_FATAL_FAILURE(openSeries(kMid));
        msgs.clear();
    }
    // The tree as shown: two blanks per level, then the text.
    QString shownTree() const
    {
        // The iterator also visits the children of collapsed nodes, so the result does not depend
        // on what is expanded. Depth is the number of parents: "Store" has two and is indented by
        // four blanks.
        QString out;
        for (QTreeWidgetItemIterator it(window->tv_plausi); *it; ++it) {
            int depth = 0;
            for (QTreeWidgetItem* p = (*it)->parent(); p; p = p->parent())
                ++depth;
            out += QString(depth * 2, ' ') + (*it)->text(0) + '\n';
        }
        return out;
    }
    int currentIndex() const
    {
        // Counts in the order of the tree from top to bottom, the same numbering that
        // plausiNodeIndex uses. Gives -1 when no node is current.
        int i = 0;
        for (QTreeWidgetItemIterator it(window->tv_plausi); *it; ++it, ++i)
            if (*it == window->tv_plausi->currentItem())
                return i;
        return -1;
    }
    void select(int index)
    {
        // An index beyond the last node changes nothing, so the former selection would stay.
        int i = 0;
        for (QTreeWidgetItemIterator it(window->tv_plausi); *it; ++it, ++i)
            if (i == index)
                window->tv_plausi->setCurrentItem(*it);
    }

};

TEST_F(PlausiPanelTest, FindingsShownAndOpened)
{
    window->SB_plausiClick(window->SB_plausi);
    ASSERT_TRUE(window->P_plausi_beweglich->isVisible());
    // Eight nodes, numbered 0 to 7: "Locations" is 4, "Store" 5 and "Kind of location" 6. The
    // literal numbers in these tests refer to this list.
    EXPECT_EQ(shownTree(), QString("Measurement: %1\n"
                                   "  Measurement\n"
                                   "  Activities\n"
                                   "  Premise\n"
                                   "  Locations\n"
                                   "    Store\n"
                                   "      Kind of location\n"
                                   "  Samples\n")
                               .arg(kMid));
    // Running the check leaves the work status as it was stored.
    EXPECT_EQ(window->series.measurementData.ST_0025_STATUS_WORK, "10");
    // The grid has one row per tree node, and Cells takes the column first. Row 6 is the finding
    // itself, with field 2004 in column 2 and location number 2 in column 5.
    EXPECT_EQ(window->ASG_plausi->RowCount(), 8);
    EXPECT_EQ(window->ASG_plausi->Cells(2, 6), "2004");
    EXPECT_EQ(window->ASG_plausi->Cells(5, 6), "2");
    EXPECT_EQ(currentIndex(), 1) << "the node after the root";

    // A picture of the window is saved only when this variable names a folder; a normal run writes
    // nothing.
    const QString artifacts = qEnvironmentVariable("KELPO_TEST_ARTIFACTS");
    if (!artifacts.isEmpty()) {
        QDir().mkpath(artifacts);
        window->grab().save(artifacts + QStringLiteral("/plausi_panel.png"));
    }

    // The root is a heading: nothing happens.
    select(0);
    window->SB_pl_okClick();
    EXPECT_EQ(window->activePage(), window->TS_0000);

    // Selecting the node already moves plausiNodeIndex, while the page changes only with the
    // double click.
    select(6);
    EXPECT_EQ(window->plausiNodeIndex, 6);
    window->tv_plausiDblClick();
    // The jump has to reach the page and also the record: location 2, and not the first one.
    EXPECT_EQ(window->activePage(), window->TS_2000);
    EXPECT_EQ(window->TS_2000->findChild<QLabel*>("L_2000_lfdNr")->text(), "2");
    EXPECT_EQ(window->series.indexlocation, 2);
    // Returns the control to be corrected. Its name ends in the finding's field number, here 2004.
    QWidget* control = window->plausiShowFinding(6);
    ASSERT_NE(control, nullptr);
    EXPECT_EQ(control->objectName(), "CB_2004");

    // With the check run again the same node stays selected.
    window->SB_plausiClick(window->SB_plausi);
    EXPECT_EQ(currentIndex(), 6);
}

// New on the series page shows a series without findings: the panel of the
// series before goes, and a New on another page keeps it.
TEST_F(PlausiPanelTest, NewSeriesTakesTheFindingsOfTheOneBeforeAway)
{
    window->SB_plausiClick(window->SB_plausi);
    ASSERT_TRUE(window->P_plausi_beweglich->isVisible());
    // New on the locations page adds a record to the same series, so its findings still apply and
    // the panel stays.
    window->PC_Eingabe->setCurrentWidget(window->TS_2000);
    window->SB_neueClick(window->SB_neue);
    EXPECT_TRUE(window->P_plausi_beweglich->isVisible());
    // On the series page the same button starts an empty series, to which the old findings no
    // longer belong.
    window->PC_Eingabe->setCurrentWidget(window->TS_0000);
    window->SB_neueClick(window->SB_neue);
    EXPECT_TRUE(window->series.messserieNr.isEmpty());
    EXPECT_FALSE(window->P_plausi_beweglich->isVisible());
}

TEST_F(PlausiPanelTest, FailedSaveOfThePageShownKeepsItWhereItIs)
{
    window->SB_plausiClick(window->SB_plausi);
    // Puts the page in front directly and not through the navigation tree, then loads it by hand.
    window->PC_Eingabe->setCurrentWidget(window->TS_5000);
    window->TS_5000->load();
    // Something typed, so that the page has a change to save.
    auto* text = window->TS_5000->findChild<QPlainTextEdit*>("M_5040");
    ASSERT_NE(text, nullptr);
    text->setFocus();
    QTest::keyClicks(text, QStringLiteral("x"));
    exec("CREATE EXCEPTION E_REFUSED 'refused by test'");
    // Fires on INSERT only, so the refusal depends on the page inserting rows into ST_5000 when it
    // saves.
    exec("CREATE TRIGGER T_REFUSE FOR ST_5000 BEFORE INSERT AS BEGIN EXCEPTION E_REFUSED; END");
    msgs.clear();
    // Finding 6 belongs to the locations page, so the jump would have to leave the activities page
    // and save it first.
    QWidget* control = window->plausiShowFinding(6);
    // The window itself comes back in place of a control, which tells the caller that the jump was
    // not made.
    EXPECT_EQ(control, window.get());
    EXPECT_EQ(window->activePage(), window->TS_5000);
    EXPECT_TRUE(msgs.lastText().contains("refused by test")) << msgs.lastText().toStdString();
}

TEST_F(PlausiPanelTest, ExpandCollapseAndSearches)
{
    window->SB_plausiClick(window->SB_plausi);
    // Collapsing leaves node 1 current, while expanding moves the selection to the root. The
    // search below therefore starts from node 0.
    window->SB_ColapsClick();
    EXPECT_EQ(currentIndex(), 1);
    EXPECT_FALSE(window->tv_plausi->topLevelItem(0)->isExpanded());
    window->SB_ExpandClick();
    EXPECT_EQ(currentIndex(), 0);
    EXPECT_TRUE(window->tv_plausi->topLevelItem(0)->isExpanded());
    EXPECT_TRUE(window->SB_plausi_such->isHidden());

    // Forward from the node after the selection, then from the top.
    msgs.queueInput(QStringLiteral("LOCATION"));
    window->SB_plausi_suchClick();
    EXPECT_EQ(window->plausiNodeIndex, 4);
    EXPECT_EQ(msgs.inputsAsked.last().caption, kelpo::EntryPage::message(16));
    window->SB_SuchUntenClick();
    EXPECT_EQ(window->plausiNodeIndex, 6);
    window->SB_SuchObenClick();
    EXPECT_EQ(window->plausiNodeIndex, 4);
    // The arrow searches reuse the text of the first one, so the input box came up just once.
    EXPECT_EQ(msgs.inputsAsked.size(), 1) << "the text is kept";

    // Below node 6 there is only "Samples". The downward search does not start again at the top:
    // it keeps the selection and reports the text as not found.
    select(6);
    window->SB_SuchUntenClick();
    EXPECT_EQ(window->plausiNodeIndex, 6);
    EXPECT_EQ(msgs.lastText(), "<LOCATION> " + kelpo::EntryPage::message(18));

    // No match follows node 6, so this search goes on from the top and stops at the root, whose
    // text begins with "Measurement". Node 1 would match too but comes later.
    msgs.queueInput(QStringLiteral("measurement"));
    window->SB_plausi_suchClick();
    EXPECT_EQ(window->plausiNodeIndex, 0) << "wrapped to the top";
}

} // namespace

namespace {

// The jump to a finding over the series of every page: the page shows the
// finding's own record, not the one it showed before, and a fix typed there
// and saved with the Save button lands in that record and nowhere else.
class PlausiJumpTest : public testsupport::WindowFixture {
protected:
    static constexpr int kSeries = 2501031;

    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(WindowFixture::SetUp());
        showWindow(1280, QSize(1280, 900));
        // The full series comes first, and the statements after it make the gaps and fillings that
        // the cases rely on. A new case may need its own change here.
        testsupport::storeFixtureSeries(kSeries);
        // A device for the samples, so that their commit is not refused.
        exec("INSERT INTO ST_0800 (ST_0801_IID, ST_0802_DID, ST_0804_INTERN_NAME) VALUES (1, 77, 'Pump A')");
        exec("UPDATE ST_3000 SET ST_3004_DID = 77 WHERE ST_3001_MID = ?", {kSeries});
        // A complete group of activity 1 before the fixture's group of activity 2.
        exec("INSERT INTO ST_5300 (ST_5301_MID, ST_5305_AID, ST_5307_PRO, ST_5308_SORT, ST_5310_USED_AS, "
             "ST_5320_AMOUNT_USED, ST_5321_AMOUNT_UNIT) VALUES (?, 1, 1000001, 1, 1, 5, 1)",
             {kSeries});
        // The fixture's second used material lacks its amount.
        exec("UPDATE ST_5300 SET ST_5320_AMOUNT_USED = NULL WHERE ST_5301_MID = ? AND ST_5305_AID = 2 AND "
             "ST_5307_PRO = 1000002",
             {kSeries});
        // The measures lack their ventilation.
        exec("UPDATE ST_4000 SET ST_4040_VENTILATION = NULL WHERE ST_4001_MID = ?", {kSeries});
        // Worker 2's first period lacks its begin.
        exec("UPDATE ST_5800 SET ST_5820_WORK_BEGIN = NULL WHERE ST_5801_MID = ? AND ST_5808_WID = 2 AND "
             "ST_5809_RID = 1",
             {kSeries});
        // Opened only after the last change, so that the window loads the rows with their gaps.
        ASSERT_NO_FATAL_FAILURE(openSeries(kSeries));
        msgs.clear();
    }

    // The findings table's row of the first finding of that tab whose keys
    // begin with `keys` ("*" takes any); -1 when there is none.
    int findingRow(int tab, const QStringList& keys) const
    {
        // Row 0 is the heading of the whole tree and is skipped. The returned number is the one
        // plausiShowFinding takes.
        const auto& findings = window->plausi().findings();
        for (int r = 1; r < int(findings.size()); ++r) {
            if (findings[r].tab.toInt() != tab)
                continue;
            bool same = true;
            // Only as many keys as given are compared, so {"2"} takes any finding of record 2, and
            // {"*", "2", "1"} ignores the first key. A list may not be longer than the keys of a
            // finding.
            for (int k = 0; k < keys.size(); ++k)
                same = same && (keys[k] == "*" || findings[r].keys[k].trimmed() == keys[k]);
            if (same)
                return r;
        }
        return -1;
    }

    static QStringList stored(QString sql)
    {
        // Yields one string per row with the columns joined by '|', and a missing value as
        // "<null>"; the comparison in the test relies on both.
        return testsupport::queryRows(sql.replace('?', QString::number(kSeries)));
    }

    // Every finding as "tab:field:keys", for a failure message.
    QString allFindings() const
    {
        QString out;
        for (const auto& f : window->plausi().findings())
            out += f.tab + ":" + f.field + ":" + f.keys[0] + "," + f.keys[1] + "," + f.keys[2] + "," + f.keys[3] + "\n";
        return out;
    }

    // P must be the page's real class: qobject_cast gives null for any other, and the result is
    // dereferenced without a check.
    template <class P>
    P& page(kelpo::EntryPage* p) const
    {
        return *qobject_cast<P*>(p);
    }
};

TEST_F(PlausiJumpTest, TheFindingsRecordIsShownAndTakesTheFix)
{
    struct Case {
        const char* what;
        int tab;
        QStringList keys;
        // Rows of the page's table, the fixed column last; the first column(s)
        // up to the last '|' name the row.
        QString sql;
        // Compared as a prefix, so it must not also begin the key of another row.
        QString target;                       // the finding's row, its key part
        std::function<QString()> shown;       // what the page shows
        QString expectShown;
        // Changes only the last column of the query. It need not cure the finding: the sample and
        // worker-time cases write a remark.
        std::function<void()> fix;
    };
    TF_start& w = *window;
    auto& locations = page<kelpo::LocationsPage>(w.TS_2000);
    auto& samples = page<kelpo::SamplesPage>(w.TS_3000);
    auto& points = page<kelpo::SamplePointsPage>(w.TS_3100);
    auto& times = page<kelpo::WorkerTimesPage>(w.TS_5800);
    auto& used = page<kelpo::UsedMaterialsPage>(w.TS_5300);
    auto& measures = page<kelpo::RmmPage>(w.TS_4000);
    auto& workers = page<kelpo::WorkersPage>(w.TS_8000);
    // Picks the last entry of a box, whatever it is. The test needs a value that differs from the
    // stored one, not a particular one.
    auto lastIndex = [](QComboBox* c) { c->setCurrentIndex(c->count() - 1); };
    // Nearly every case aims at a second record, so a page that simply showed its first one would
    // fail. For the used material "2 2 1000002 2" means group 2, two lines, that product, and grid
    // row 2.
    const std::vector<Case> cases{
        {"location", 2000, {"2"},
         "SELECT ST_2003_LID, ST_2005_LOCATION, ST_2004_LOCATIONKIND FROM ST_2000 WHERE ST_2001_MID = ? "
         "ORDER BY 1",
         "2|Hall 2", [&] { return locations.L_2000_lfdNr->text() + ' ' + locations.XE_2005->text(); }, "2 Hall 2",
         [&] { lastIndex(locations.CB_2004); }},
        {"measure", 4000, {"2", "1"},
         "SELECT ST_4003_LID, ST_4004_LCID, ST_4040_VENTILATION FROM ST_4000 WHERE ST_4001_MID = ? ORDER BY 1, 2",
         "2|1",
         [&] { return measures.L_LFDNR_FirstOrder_4000->text() + ' ' + measures.L_4004_LfdNr->text(); }, "2 1",
         [&] { lastIndex(measures.CB_4040); }},
        {"worker", 8000, {"2"},
         "SELECT ST_8008_WID, ST_8021_JOBNAME, ST_8030_TRAINED FROM ST_8000 WHERE ST_8001_MID = ? ORDER BY 1",
         "2|Worker 2", [&] { return workers.L_8000_LfdNr->text() + ' ' + workers.XE_8021->text(); },
         "2 Worker 2", [&] { lastIndex(workers.CB_8030); }},
        {"sample", 3000, {"2", "2"},
         "SELECT ST_3003_SID, ST_3007_MP_NAME, ST_3017_REM FROM ST_3000 WHERE ST_3001_MID = ? ORDER BY 1",
         "2|Point 2", [&] { return samples.L_3003_lfdnr->text() + ' ' + samples.CB_3007->currentText(); },
         "2 Point 2", [&] { samples.M_3017->setPlainText("fixed"); }},
        {"sample point", 3100, {"*", "2", "1"},
         "SELECT ST_3103_SID, ST_3105_AID, ST_3130_FUNCTION FROM ST_3100 WHERE ST_3101_MID = ? ORDER BY 1, 2",
         "2|1",
         [&] {
             return points.L_LFDNR_FirstOrder_3100->text() + ' ' + points.E_3102->text() + ' ' +
                    points.CB_Activity_3100->currentData().toString();
         },
         "2 Point 2 1", [&] { lastIndex(points.CB_3130); }},
        {"worker time", 5800, {"2", "1"},
         "SELECT ST_5808_WID, ST_5809_RID, ST_5805_AID, ST_5890_REM_WORKING FROM ST_5800 WHERE ST_5801_MID = ? "
         "ORDER BY 1, 2",
         "2|1|2",
         [&] {
             return times.L_Worker_LfdNr->text() + ' ' + times.L_5800_lfdnr->text() + ' ' +
                    times.CB_Activity_5800->currentData().toString();
         },
         "2 1 2", [&] { times.M_5890->setPlainText("fixed"); }},
        {"used material", 5300, {"2", "1000002"},
         "SELECT ST_5305_AID, ST_5307_PRO, ST_5320_AMOUNT_USED FROM ST_5300 WHERE ST_5301_MID = ? "
         "ORDER BY 1, 2",
         "2|1000002",
         [&] {
             return used.L_5300_lfdnr->text() + ' ' + QString::number(used.rowLines.size()) + ' ' +
                    used.E_7007_5300->text() + ' ' + QString::number(used.ASG_5300->Row());
         },
         "2 2 1000002 2",
         [&] {
             used.XE_5320->setText("3");
             used.SB_Refresh_Material->click();
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Run anew for each case, because the fix saved before may have removed a finding and
        // moved the rows after it.
        w.SB_plausiClick(w.SB_plausi);
        // Read before the jump, so that a jump which itself changed a record would be noticed too.
        const QStringList before = stored(c.sql);
        const int row = findingRow(c.tab, c.keys);
        // findingRow gives -1 for no match and must not be passed on. The message lists all
        // findings to show what the check did report.
        ASSERT_GE(row, 1) << "no finding in\n" << allFindings().toStdString();
        w.plausiShowFinding(row);
        // An ASSERT, because the fix below types into that page's controls and would mean nothing
        // with another page in front.
        ASSERT_EQ(w.activePage()->tag(), c.tab);
        EXPECT_EQ(c.shown(), c.expectShown);

        c.fix();
        msgs.clear();
        w.SB_Speichern->click();
        EXPECT_TRUE(msgs.shown.isEmpty()) << msgs.lastText().toStdString();
        const QStringList after = stored(c.sql);
        // The loop pairs the rows by index, which works only if the save neither added nor removed
        // one.
        ASSERT_EQ(after.size(), before.size()) << after.join(", ").toStdString();
        for (int i = 0; i < before.size(); ++i) {
            // Drops the last column: "2|1|<null>" gives the key "2|1", which matches the target of
            // the measure case.
            const QString key = before[i].section('|', 0, -2);
            if (key.startsWith(c.target)) {
                EXPECT_EQ(after[i].section('|', 0, -2), key);
                // The stored value must have changed and must not be null, so a fix that only
                // emptied the column would fail as well.
                EXPECT_NE(after[i].section('|', -1), before[i].section('|', -1)) << "the fix stored";
                EXPECT_NE(after[i].section('|', -1), "<null>");
            } else {
                // All other rows must be equal in full, including the column that the fix writes.
                EXPECT_EQ(after[i], before[i]) << "another record untouched";
            }
        }
    }
}

} // namespace
