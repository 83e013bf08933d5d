// The plausibility panel of the entry window over an opened series: the
// findings tree as the check built it, going to a finding (and staying put
// when the page shown cannot be saved), expand, collapse, a group heading,
// and the three searches.
#include "controls/TAlignStringGrid.h"
#include "core/PlausiCheck.h"
#include "tests/core/SeriesDbHelpers.h"
#include "tests/support/QtPrinters.h"
#include "tests/support/WindowFixture.h"

#include <QComboBox>
#include <QLabel>
#include <QToolButton>
#include <QTreeWidget>
#include <QTreeWidgetItemIterator>
#include <gtest/gtest.h>

namespace {

using seriesdb::at;
using seriesdb::exec;

constexpr int kMid = 2501021;

class PlausiPanelTest : public testsupport::WindowFixture {
protected:
    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(WindowFixture::SetUp());
        showWindow(1280, QSize(1280, 900));

        // Complete but for the kind of location 2 ("Store").
        const QDateTime t = at(2025, 3, 4, 8);
        exec("INSERT INTO ST_0000 (ST_0001_MEASUREID, ST_0002_INSTITUTEID, ST_0003_USERID, ST_0004_STUDYID, "
             "ST_0006_MEASURESTRATEGY, ST_0042_DATE_BEGIN, ST_0025_STATUS_WORK) VALUES (?, 1, 1, 1, 1, ?, '10')",
             {kMid, QDate(2025, 3, 4)});
        exec("INSERT INTO ST_1000 (ST_1001_MID, ST_1003_PREMRUN, ST_1023_BRANCHCODE, ST_1024_SHIFT_DURATION) "
             "VALUES (?, 1, 'C20', 8)",
             {kMid});
        exec("INSERT INTO ST_2000 (ST_2001_MID, ST_2002_PID, ST_2003_LID, ST_2005_LOCATION, ST_2004_LOCATIONKIND) "
             "VALUES (?, 1, 1, 'Hall', 1)",
             {kMid});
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
        int i = 0;
        for (QTreeWidgetItemIterator it(window->tv_plausi); *it; ++it, ++i)
            if (*it == window->tv_plausi->currentItem())
                return i;
        return -1;
    }
    void select(int index)
    {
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
    EXPECT_EQ(shownTree(), QString("Measurement: %1\n"
                                   "  Measurement\n"
                                   "  Activities\n"
                                   "  Premise\n"
                                   "  Locations\n"
                                   "    Store\n"
                                   "      Kind of location\n"
                                   "  Samples\n")
                               .arg(kMid));
    EXPECT_EQ(window->series.measurementData.ST_0025_STATUS_WORK, "10");
    EXPECT_EQ(window->ASG_plausi->RowCount(), 8);
    EXPECT_EQ(window->ASG_plausi->Cells(2, 6), "2004");
    EXPECT_EQ(window->ASG_plausi->Cells(5, 6), "2");
    EXPECT_EQ(currentIndex(), 1) << "the node after the root";

    const QString artifacts = qEnvironmentVariable("KELPO_TEST_ARTIFACTS");
    if (!artifacts.isEmpty()) {
        QDir().mkpath(artifacts);
        window->grab().save(artifacts + QStringLiteral("/plausi_panel.png"));
    }

    // The root is a heading: nothing happens.
    select(0);
    window->SB_pl_okClick();
    EXPECT_EQ(window->activePage(), window->TS_0000);

    select(6);
    EXPECT_EQ(window->plausiNodeIndex, 6);
    window->tv_plausiDblClick();
    EXPECT_EQ(window->activePage(), window->TS_2000);
    EXPECT_EQ(window->TS_2000->findChild<QLabel*>("L_2000_lfdNr")->text(), "2");
    EXPECT_EQ(window->series.indexlocation, 2);
    QWidget* control = window->plausiShowFinding(6);
    ASSERT_NE(control, nullptr);
    EXPECT_EQ(control->objectName(), "CB_2004");

    // With the check run again the same node stays selected.
    window->SB_plausiClick(window->SB_plausi);
    EXPECT_EQ(currentIndex(), 6);
}

TEST_F(PlausiPanelTest, FailedSaveOfThePageShownKeepsItWhereItIs)
{
    window->SB_plausiClick(window->SB_plausi);
    window->PC_Eingabe->setCurrentWidget(window->TS_5000);
    window->TS_5000->load();
    exec("CREATE EXCEPTION E_REFUSED 'refused by test'");
    exec("CREATE TRIGGER T_REFUSE FOR ST_5000 BEFORE INSERT AS BEGIN EXCEPTION E_REFUSED; END");
    msgs.clear();
    QWidget* control = window->plausiShowFinding(6);
    EXPECT_EQ(control, window.get());
    EXPECT_EQ(window->activePage(), window->TS_5000);
    EXPECT_TRUE(msgs.lastText().contains("refused by test")) << msgs.lastText().toStdString();
}

TEST_F(PlausiPanelTest, ExpandCollapseAndSearches)
{
    window->SB_plausiClick(window->SB_plausi);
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
    EXPECT_EQ(msgs.inputsAsked.size(), 1) << "the text is kept";

    select(6);
    window->SB_SuchUntenClick();
    EXPECT_EQ(window->plausiNodeIndex, 6);
    EXPECT_EQ(msgs.lastText(), "<LOCATION> " + kelpo::EntryPage::message(18));

    msgs.queueInput(QStringLiteral("measurement"));
    window->SB_plausi_suchClick();
    EXPECT_EQ(window->plausiNodeIndex, 0) << "wrapped to the top";
}

} // namespace
