// The sample points page: stepping between samples, the commit with its link
// ids, and the links of a point in the activity tree.
#include "controls/DateTimeValue.h"
#include "controls/TAlignStringGrid.h"
#include "controls/TTimeEdit.h"
#include "controls/TXEdit.h"
#include "core/ActivityRelations.h"
#include "core/SampleData.h"
#include "core/TreeModel.h"
#include "core/Uebersetzer.h"
#include "entry/ActivityLabels.h"
#include "entry/ComboBox.h"
#include "entry/pages/SamplesPage.h"
#include "platform/Abort.h"
#include "tests/entry/pages/SubRecordPageFixture.h"

#include <QLabel>
#include <QTime>
#include <QToolButton>

namespace {

class SamplePointsTest : public testsupport::SubRecordPageFixture {
protected:
    void SetUp() override
    {
        SubRecordPageFixture::SetUp();
        // The fixture's own rows.
        testsupport::SupportWrites own;
        storeReferenceRows();
        TSampleList samples;
        for (int sid : {1, 2, 3}) {
            auto s = std::make_unique<TSampleData>();
            s->mST_3001_MID = kSeries;
            s->mST_3002_MPID = 1;
            s->mST_3003_SID = sid;
            s->mST_3004_DID = 1;
            s->mST_3007_MP_NAME = QStringLiteral("Bench");
            s->mST_3012_ORGSAMPNO = QStringLiteral("S-%1").arg(sid);
            s->mST_3014_SAMP_START = QStringLiteral("23.05.2025 08:00:00");
            s->mST_3015_SAMP_STOP = QStringLiteral("23.05.2025 10:00:00");
            samples.push_back(std::move(s));
        }
        ASSERT_TRUE(TSampleData::save_Samples(samples));
        // Sample 1 has a point of activity 1 with link id 5.
        TPointsList stored;
        auto p = std::make_unique<TPoints>();
        p->mST_3101_MID = kSeries;
        p->mST_3103_SID = 1;
        p->mST_3104_AID_LINK_RID = 5;
        p->mST_3105_AID = 1;
        stored.push_back(std::move(p));
        ASSERT_TRUE(TPoints::save_Point(stored));

        for (int aid : {1, 2}) {
            auto a = std::make_unique<TActivityData>();
            a->mST_5005_AID = aid;
            a->mlfdNr = aid;
            a->mActivityconnection = QStringLiteral("[%1] Activities (23.05 08:00-23.05 10:00)").arg(aid);
            a->mST_5025_AC_TIME_START = QStringLiteral("23.05.2025 08:00:00");
            a->mST_5026_AC_TIME_STOP = QStringLiteral("23.05.2025 10:00:00");
            series.liste_activity.push_back(std::move(a));
        }
        kelpo::TreeModel& tree2 = *services.activities.model();
        series.activityRelation->initActivityTree(tree2);
        for (const auto& a : series.liste_activity)
            series.activityRelation->addActivity(tree2, a->mActivityconnection, a->mlfdNr);

        samplesPage = makePage<kelpo::SamplesPage>("TS_3000", 3000);
        samplesPage->load();
        page = makePage<kelpo::SamplePointsPage>("TS_3100", 3100);
        kelpo::ActivityLabels::fillActivityCombos(series.liste_activity, series.liste_activity_selector,
                                                  {page->CB_Activity_3100});
        services.chosen = nodeOf(TTreeMaker::kSamplePoints);
        ASSERT_NE(services.chosen, nullptr);
        // The window's Save: the shown row's commit, the tab's save; a
        // failure aborts the caller.
        services.saveCommand = [this](QObject* sender) {
            senders << sender;
            page->commitShownRow(sender);
            if (refuseSave || saveAsWindow(*page, sender) == kelpo::TabSave::Failed)
                throw kelpo::SaveError();
        };
    }
    QList<QObject*> senders;
    bool refuseSave = false;

    void showSample(int n)
    {
        series.lfdnrRelationTreeFirstOrder = n;
        page->load();
    }

    // Nodes whose label starts with that number, and their activities.
    QStringList linksOf(const QString& number) const
    {
        QStringList out;
        for (const kelpo::TreeNode* n : services.activities.model()->findAll(
                 [&](const kelpo::TreeNode& n) { return n.firstLine().startsWith(number + " "); }))
            out << n->parentNode()->firstLine().left(3);
        return out;
    }

    void commitWithActivity(int index)
    {
        page->CB_Activity_3100->setCurrentIndex(index);
        page->CB_Activity_3100Select();
        page->SB_OK_3100Click(page->SB_OK_3100);
    }

    std::unique_ptr<kelpo::SamplesPage> samplesPage;
    std::unique_ptr<kelpo::SamplePointsPage> page;
};

TEST_F(SamplePointsTest, OrderButtonsStepBetweenTheSamples)
{
    showSample(2);
    page->SB_Order_Up_3100Click();
    EXPECT_EQ(series.indexsample, 3);
    EXPECT_EQ(page->L_Bezeichnung_FirstOrder_3100->text(), "S-3");
    EXPECT_FALSE(page->SB_Order_Up_3100->isEnabled());

    showSample(2);
    page->SB_Order_Down_3100Click();
    EXPECT_EQ(series.indexsample, 1);
    EXPECT_EQ(page->L_Bezeichnung_FirstOrder_3100->text(), "S-1");
    EXPECT_FALSE(page->SB_Order_Down_3100->isEnabled());
    EXPECT_TRUE(page->SB_Order_Up_3100->isEnabled());
    ASSERT_EQ(series.liste_Points.size(), 1u);
    EXPECT_EQ(page->CB_Activity_3100->currentIndex(), 0);
}

TEST_F(SamplePointsTest, NewAndOrderRunTheWindowsSave)
{
    showSample(2);
    const std::size_t points = series.liste_Points.size();
    page->SB_New_3100Click();
    page->SB_Order_Up_3100Click();
    EXPECT_EQ(senders, (QList<QObject*>{page->SB_New_3100, page->SB_Order_Up_3100}));
    EXPECT_EQ(series.indexsample, 3);

    // A failed save ends both where they are.
    showSample(2);
    refuseSave = true;
    const QString number = page->L_3102_lfdnr->text();
    page->SB_New_3100Click();
    EXPECT_EQ(page->L_3102_lfdnr->text(), number);
    page->SB_Order_Down_3100Click();
    EXPECT_EQ(series.indexsample, 2);
    EXPECT_EQ(series.liste_Points.size(), points);
    EXPECT_TRUE(msgs.shown.isEmpty()) << msgs.lastText().toStdString();
}

TEST_F(SamplePointsTest, UnsavedPointsGetDistinctLinkIdsAndOneNodeEach)
{
    showSample(2);
    ASSERT_TRUE(series.liste_Points.empty());
    msgs.clear();
    // Without an activity the commit is refused.
    page->L_3102_lfdnr->setText(QStringLiteral("1"));
    page->CB_Activity_3100->setCurrentIndex(-1);
    page->SB_OK_3100Click(page->SB_OK_3100);
    EXPECT_EQ(msgs.shown.size(), 1);
    EXPECT_TRUE(series.liste_Points.empty());

    commitWithActivity(0);
    ASSERT_EQ(series.liste_Points.size(), 1u);
    EXPECT_EQ(series.liste_Points[0]->mST_3104_AID_LINK_RID, 6) << "after the stored 5";
    EXPECT_EQ(series.liste_Points[0]->mST_3103_SID, 2);
    EXPECT_EQ(series.liste_Points[0]->mST_3114_SAMP_START, "23.05.2025 08:00:00");
    EXPECT_EQ(linksOf("[2.1]"), QStringList{"[1]"});
    // Linked again to the same activity: still one node.
    commitWithActivity(0);
    EXPECT_EQ(linksOf("[2.1]"), QStringList{"[1]"});
    // Moved to activity 2: only there.
    commitWithActivity(1);
    EXPECT_EQ(linksOf("[2.1]"), QStringList{"[2]"});
    EXPECT_EQ(series.liste_Points[0]->mST_3105_AID, 2);

    // A second point before any save.
    page->L_3102_lfdnr->setText(QStringLiteral("2"));
    commitWithActivity(0);
    ASSERT_EQ(series.liste_Points.size(), 2u);
    EXPECT_EQ(series.liste_Points[1]->mST_3104_AID_LINK_RID, 7);
    EXPECT_EQ(page->ASG_3100->Cells(0, 2), "2");
    EXPECT_EQ(page->ASG_3100->Cells(1, 2), "1");

    // The same activity as the first point: refused as a duplicate link.
    page->L_3102_lfdnr->setText(QStringLiteral("3"));
    msgs.clear();
    commitWithActivity(1);
    EXPECT_EQ(msgs.shown.size(), 1);
    EXPECT_EQ(series.liste_Points.size(), 2u);

    // No activity chosen: the link leaves the tree and the relation list.
    page->cycle.show(1);
    page->CB_Activity_3100->setCurrentIndex(-1);
    page->SB_3100_addtoClick(page->SB_3100_addto);
    EXPECT_TRUE(linksOf("[2.1]").isEmpty());
    series.activityRelation->drawTree(*services.activities.model(), false);
    EXPECT_TRUE(linksOf("[2.1]").isEmpty()) << "a redraw does not bring it back";
    EXPECT_EQ(series.liste_Points[0]->mST_3105_AID, 0);
}

TEST_F(SamplePointsTest, GridHoldsTheHeaderAndOneRowPerPoint)
{
    showSample(1);
    ASSERT_EQ(series.liste_Points.size(), 1u);
    EXPECT_EQ(page->ASG_3100->RowCount(), 2) << "the header and the stored point";

    // No point: the one empty row a grid keeps under its header.
    showSample(2);
    ASSERT_TRUE(series.liste_Points.empty());
    EXPECT_EQ(page->ASG_3100->RowCount(), 2);

    commitWithActivity(0);
    EXPECT_EQ(page->ASG_3100->RowCount(), 2);
    EXPECT_EQ(page->ASG_3100->Cells(0, 1), "1");

    // New gives the new point its row, and only that one.
    page->SB_New_3100Click();
    EXPECT_EQ(page->ASG_3100->RowCount(), 3);
    commitWithActivity(1);
    ASSERT_EQ(series.liste_Points.size(), 2u);
    EXPECT_EQ(page->ASG_3100->RowCount(), 3);
    EXPECT_EQ(page->ASG_3100->Cells(0, 2), "2");
}

TEST_F(SamplePointsTest, NewPointTakesThePreselectedActivityWithItsTimes)
{
    showSample(2);
    ASSERT_TRUE(series.liste_Points.empty());
    EXPECT_EQ(page->CB_Activity_3100->currentIndex(), 0);
    EXPECT_EQ(kelpo::toQTime(page->TE_3125->Zeit()), QTime(8, 0));
    EXPECT_EQ(kelpo::toQTime(page->TE_3126->Zeit()), QTime(10, 0));
    // The samples are listed before the point is stored.
    ASSERT_EQ(page->CB_3103->count(), 3);
    EXPECT_EQ(page->CB_3103->currentText(), "S-2");

    msgs.clear();
    page->SB_OK_3100Click(page->SB_OK_3100);
    EXPECT_TRUE(msgs.shown.isEmpty()) << msgs.lastText().toStdString();
    ASSERT_EQ(series.liste_Points.size(), 1u);
    const TPoints& p = *series.liste_Points[0];
    EXPECT_EQ(p.mST_3103_SID, 2);
    EXPECT_EQ(p.mST_3105_AID, 1);
    EXPECT_EQ(p.mST_3125_AC_TIMESTART, "23.05.2025 08:00:00");
}

// After the last point of a sample is deleted the page shows that sample
// as for a sample without points: nothing pending, so leaving says nothing,
// and OK stores a point of the proposed activity with its times. The
// deleted point's link leaves the activity tree.
TEST_F(SamplePointsTest, DeletingTheLastPointShowsItsSampleWithNothingPending)
{
    liste_uebersetzungen_90000 = TUebersetzer().ermittel_Liste(&NDM->IBTable_label, 1, 90000);
    showSample(2);
    commitWithActivity(0);
    ASSERT_EQ(saveAsWindow(*page, page->SB_OK_3100), kelpo::TabSave::Saved);
    ASSERT_EQ(linksOf("[2.1]"), QStringList{"[1]"});

    deleteAsWindow(*page, nullptr);
    EXPECT_EQ(msgs.lastText(), "Delete the sample point (Activity \"[1] Activities (23.05 08:00-23.05 10:00)\", "
                               "Sample \"S-2\", Measuring point \"Bench\")?");
    EXPECT_EQ(testsupport::queryRows(QStringLiteral("SELECT COUNT(*) FROM ST_3100 WHERE ST_3103_SID = 2")),
              QStringList{"0"});
    EXPECT_TRUE(linksOf("[2.1]").isEmpty()) << "the deleted point's link";
    EXPECT_EQ(page->L_3102_lfdnr->text(), "0");
    EXPECT_EQ(page->CB_3103->currentText(), "S-2");
    EXPECT_EQ(page->CB_Activity_3100->currentIndex(), 0);
    EXPECT_EQ(kelpo::toQTime(page->TE_3125->Zeit()), QTime(8, 0));
    EXPECT_EQ(kelpo::toQTime(page->TE_3126->Zeit()), QTime(10, 0));

    // Leaving and New say nothing; Cancel shows the sample without points.
    msgs.clear();
    EXPECT_NO_THROW(page->commitShownRow(&services.navigation));
    page->SB_New_3100Click();
    EXPECT_EQ(page->L_3102_lfdnr->text(), "1");
    EXPECT_TRUE(msgs.shown.isEmpty()) << msgs.lastText().toStdString();
    page->cancel(nullptr);
    EXPECT_EQ(page->L_3102_lfdnr->text(), "0");
    EXPECT_EQ(page->CB_Activity_3100->currentIndex(), 0);

    page->SB_OK_3100Click(page->SB_OK_3100);
    EXPECT_TRUE(msgs.shown.isEmpty()) << msgs.lastText().toStdString();
    ASSERT_EQ(saveAsWindow(*page, page->SB_OK_3100), kelpo::TabSave::Saved);
    EXPECT_EQ(testsupport::queryRows(QStringLiteral("SELECT ST_3105_AID FROM ST_3100 WHERE ST_3103_SID = 2 AND "
                                                    "ST_3125_AC_TIMESTART = TIMESTAMP '2025-05-23 08:00:00'")),
              QStringList{"1"});
}

// The refusal names what is missing and what to do: choose an activity
// (with times, entered on the activities page), or drop the record with the
// toolbar's Cancel, which it enables. A navigation click is refused alike;
// after Cancel nothing is pending and leaving says nothing.
TEST_F(SamplePointsTest, RefusedNewPointNamesWhatIsMissingAndTheWayOut)
{
    // An activity without times (as older data may hold).
    series.liste_activity[1]->mST_5025_AC_TIME_START.clear();
    series.liste_activity[1]->mST_5026_AC_TIME_STOP.clear();
    liste_uebersetzungen_90000 = TUebersetzer().ermittel_Liste(&NDM->IBTable_label, 1, 90000);
    const QString activities = nodeOf(TTreeMaker::kActivities)->firstLine();
    const struct {
        int activity;
        int message;
    } cases[] = {{-1, 39}, {1, 47}};
    for (const auto& c : cases) {
        QObject* const senders[] = {page->SB_OK_3100, &services.navigation};
        for (QObject* sender : senders) {
            showSample(3);
            page->CB_Activity_3100->setCurrentIndex(c.activity);
            page->CB_Activity_3100Select();
            services.cancelEnabled = false;
            msgs.clear();
            if (sender == page->SB_OK_3100)
                page->SB_OK_3100Click(sender);
            else
                EXPECT_THROW(page->commitShownRow(sender), kelpo::SilentAbort) << c.activity;
            ASSERT_EQ(msgs.shown.size(), 1) << c.activity;
            const QString text = msgs.lastText();
            EXPECT_FALSE(kelpo::EntryPage::message(c.message).isEmpty());
            EXPECT_TRUE(text.startsWith(kelpo::EntryPage::message(c.message))) << text.toStdString();
            EXPECT_TRUE(text.contains("\"Cancel\" in the toolbar")) << text.toStdString();
            if (c.message == 47)
                EXPECT_TRUE(text.contains('"' + activities + '"')) << text.toStdString();
            EXPECT_TRUE(services.cancelEnabled) << c.activity;
            EXPECT_TRUE(series.liste_Points.empty()) << c.activity;
        }
        // Cancel drops the record: the sample without points again, left
        // without a word.
        page->cancel(nullptr);
        EXPECT_EQ(page->CB_Activity_3100->currentIndex(), 0);
        msgs.clear();
        EXPECT_NO_THROW(page->commitShownRow(&services.navigation));
        EXPECT_TRUE(msgs.shown.isEmpty()) << msgs.lastText().toStdString();
        EXPECT_TRUE(series.liste_Points.empty()) << c.activity;
    }
}

TEST_F(SamplePointsTest, EmptySecondarySourceStaysEmpty)
{
    showSample(2);
    page->XED_3132->clear();
    page->SB_OK_3100Click(page->SB_OK_3100);
    ASSERT_EQ(saveAsWindow(*page, page->SB_OK_3100), kelpo::TabSave::Saved);
    EXPECT_EQ(testsupport::queryRows(QStringLiteral("SELECT COUNT(*) FROM ST_3100 WHERE ST_3103_SID = 2 AND ST_3132_SECSOURCE IS NULL")),
              QStringList{"1"});

    page->XED_3132->setText(QStringLiteral("9"));
    showSample(2);
    ASSERT_EQ(series.liste_Points.size(), 1u);
    EXPECT_EQ(series.liste_Points[0]->mST_3132_SECSOURCE, -1);
    EXPECT_TRUE(page->XED_3132->text().isEmpty());
}

} // namespace
