// The workers page alone: its loader with the worker selector and the
// worker-times node, and its save.
#include "controls/TRadioGroup.h"
#include "core/TreeModel.h"
#include "core/WorkerData.h"
#include "entry/ComboBox.h"
#include "entry/pages/WorkersPage.h"
#include "tests/entry/pages/SubRecordPageFixture.h"

#include <QLabel>

namespace {

class WorkersPageTest : public testsupport::SubRecordPageFixture {
protected:
    static std::unique_ptr<TworkerData> worker(const QString& wid, const QString& number, const QString& job)
    {
        auto w = std::make_unique<TworkerData>();
        w->mST_8001_MID = QString::number(kSeries);
        w->mST_8008_WID = wid;
        w->mST_8020_WNO = number;
        w->mST_8021_JOBNAME = job;
        return w;
    }

    void storeWorkers()
    {
        TworkerList list;
        list.push_back(worker(QStringLiteral("1"), QStringLiteral("W1"), QStringLiteral("Welder")));
        list.push_back(worker(QStringLiteral("2"), QString(), QStringLiteral("Painter")));
        ASSERT_TRUE(TworkerData().saveworker(list));
    }
};

TEST_F(WorkersPageTest, LoadFillsTheWorkerSelectorAndTheWorkerTimesNode)
{
    storeWorkers();
    auto page = makePage<kelpo::WorkersPage>("TS_8000", 8000);
    page->load();

    ASSERT_EQ(series.liste_workers.size(), 2u);
    EXPECT_EQ(series.codeliste_5808, (QStringList{"-1", "Welder [W1]=1", "Painter=2"}));
    ASSERT_NE(nodeOf(TTreeMaker::kWorkerTimes), nullptr);
    EXPECT_EQ(nodeOf(TTreeMaker::kWorkerTimes)->parentNode(), nodeOf(TTreeMaker::kWorkers));
    // Radio groups lay their items out in one line.
    EXPECT_GT(page->RG_8032->Items().size(), 0);
    EXPECT_EQ(page->RG_8032->Columns(), page->RG_8032->Items().size());
    EXPECT_EQ(page->L_8021->text(), "Job name");
    EXPECT_TRUE(msgs.shown.isEmpty()) << msgs.lastText().toStdString();

    storeOtherSeries();
    series.messserieNr = QString::number(kOtherSeries);
    page->load();
    EXPECT_TRUE(series.liste_workers.empty());
    EXPECT_EQ(page->L_8000_LfdNr->text(), "0");
    EXPECT_EQ(nodeOf(TTreeMaker::kWorkerTimes), nullptr);
}

TEST_F(WorkersPageTest, AFailedSaveIsReportedAndOnlyTheSaveButtonReloads)
{
    storeWorkers();
    auto page = makePage<kelpo::WorkersPage>("TS_8000", 8000);
    page->load();
    refuseInsertsInto(QStringLiteral("ST_8000"));
    series.liste_workers.push_back(worker(QStringLiteral("3"), QString(), QStringLiteral("Driver")));

    EXPECT_EQ(page->save(page.get()), kelpo::TabSave::Failed);
    EXPECT_EQ(series.liste_workers.size(), 3u) << "edits stay for other senders";

    QObject saveButton;
    saveButton.setObjectName(QStringLiteral("SB_Speichern"));
    EXPECT_EQ(page->save(&saveButton), kelpo::TabSave::Failed);
    EXPECT_EQ(series.liste_workers.size(), 2u) << "the Save button shows the stored workers again";
}

} // namespace
