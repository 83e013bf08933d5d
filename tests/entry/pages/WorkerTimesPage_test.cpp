// The worker-times page alone: the times of the worker the activity tree
// names, and their save.
#include "controls/TRadioGroup.h"
#include "core/WorkerData.h"
#include "core/worker_timeData.h"
#include "entry/ComboBox.h"
#include "entry/pages/WorkerTimesPage.h"
#include "tests/entry/pages/DataPageTest.h"

#include <QLabel>
#include <QToolButton>

namespace {

class WorkerTimesPageTest : public testsupport::DataPageTest {
protected:
    void SetUp() override
    {
        DataPageTest::SetUp();
        TworkerList workers;
        for (auto [wid, wno, job] : {std::tuple{"1", "", "Operator"}, {"2", "W2", "Welder"}}) {
            auto w = std::make_unique<TworkerData>();
            w->mST_8001_MID = QString::number(kSeries);
            w->mST_8008_WID = wid;
            w->mST_8020_WNO = wno;
            w->mST_8021_JOBNAME = job;
            workers.push_back(std::move(w));
        }
        ASSERT_TRUE(TworkerData().saveworker(workers));
        Tworker_timeList times;
        for (auto [rid, aid] : {std::pair{"1", "1"}, {"2", "2"}}) {
            auto t = std::make_unique<Tworker_timeData>();
            t->mST_5801_MID = QString::number(kSeries);
            t->mST_5805_AID = aid;
            t->mST_5808_WID = "2";
            t->mST_5809_RID = rid;
            t->mST_5820_WORK_BEGIN = "16.05.2025 08:00:00";
            times.push_back(std::move(t));
        }
        ASSERT_TRUE(Tworker_timeData::saveworker_time(times));
        series.liste_workers = std::move(*TworkerData().getworker(kSeries));
    }
};

TEST_F(WorkerTimesPageTest, ShowsTheWorkerTheActivityTreeNames)
{
    auto page = makePage<kelpo::WorkerTimesPage>("TS_5800", 5800);
    series.lfdnrRelationTreeFirstOrder = 2;
    page->load();

    EXPECT_GT(page->CB_5828->count(), 0) << "code lists filled on the first load";
    EXPECT_EQ(page->RG_5840->Columns(), page->RG_5840->Items().size());
    EXPECT_EQ(series.indexworker, 2);
    ASSERT_EQ(series.liste_worker_times.size(), 2u);
    EXPECT_EQ(series.liste_worker_times[1]->mST_5809_RID, "2");
    EXPECT_EQ(page->L_Worker_LfdNr->text(), "2");
    EXPECT_EQ(page->l_worker_bez->text(), "Welder [W2]");
    EXPECT_FALSE(page->SB_Order_Up_5800->isEnabled()) << "the last worker";
    EXPECT_TRUE(page->SB_Order_Down_5800->isEnabled());

    // A position beyond the workers shows the first one; it has no times.
    series.lfdnrRelationTreeFirstOrder = 7;
    page->load();
    EXPECT_EQ(page->L_Worker_LfdNr->text(), "1");
    EXPECT_EQ(page->l_worker_bez->text(), "Operator");
    EXPECT_TRUE(series.liste_worker_times.empty());
    EXPECT_EQ(page->L_5800_lfdnr->text(), "0");
    EXPECT_TRUE(page->SB_Order_Up_5800->isEnabled());
    EXPECT_FALSE(page->SB_Order_Down_5800->isEnabled());
    EXPECT_TRUE(msgs.shown.isEmpty());
}

TEST_F(WorkerTimesPageTest, SaveWritesTheTimesOfTheWorker)
{
    auto page = makePage<kelpo::WorkerTimesPage>("TS_5800", 5800);
    EXPECT_EQ(page->save(page->SB_OK_5800), kelpo::TabSave::Nothing);
    series.lfdnrRelationTreeFirstOrder = 2;
    page->load();
    series.liste_worker_times[0]->mST_5890_REM_WORKING = "dusty";
    series.liste_worker_times.pop_back();
    EXPECT_EQ(page->save(page->SB_OK_5800), kelpo::TabSave::Saved);
    EXPECT_EQ(rows("SELECT ST_5809_RID, ST_5890_REM_WORKING FROM ST_5800"), QStringList{"1|dusty"});

    refuseInserts("ST_5800");
    EXPECT_EQ(page->save(page->SB_OK_5800), kelpo::TabSave::Failed);
    EXPECT_TRUE(errorShown());
    page->reload();
    EXPECT_EQ(series.liste_worker_times.size(), 1u) << "the stored time again";
}

} // namespace
