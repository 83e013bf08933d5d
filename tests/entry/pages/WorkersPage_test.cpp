// The workers page alone: its loader with the worker selector and the
// worker-times node, and its save.
#include "controls/TRadioGroup.h"
#include "core/TreeModel.h"
#include "core/WorkerData.h"
#include "entry/ComboBox.h"
#include "entry/pages/WorkersPage.h"
#include "tests/entry/pages/SubRecordPageFixture.h"

#include "controls/TAlignStringGrid.h"
#include "controls/TXEdit.h"
#include "entry/PickerLaunch.h"

#include <QLabel>
#include <QPlainTextEdit>
#include <QToolButton>

namespace {

// Stores workers in the fixture's database, loads them into a WorkersPage and checks the controls,
// the selector, the tree and the save. Rows go in through saveworker and come back through the
// page's load into series.liste_workers, the list that the page and the tests both work on. Rows
// therefore have to be stored before load runs, and a change made to the list afterwards stays in
// memory until something saves it. The later tests start from a loaded page with three workers and
// go through New, OK, Copy, Paste, Cancel and moving.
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

    // The second worker has no number on purpose, to cover the selector label without brackets. A
    // failing ASSERT leaves only this helper, so callers check the list size after load as well.
    void storeWorkers()
    {
        testsupport::SupportWrites own;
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
    // Each worker's entry is the job name, the number in brackets if there is one, then "=" and
    // the worker id: Welder, W1 and 1 give "Welder [W1]=1". The leading "-1" belongs to no worker.
    EXPECT_EQ(series.codeliste_5808, (QStringList{"-1", "Welder [W1]=1", "Painter=2"}));
    ASSERT_NE(nodeOf(TTreeMaker::kWorkerTimes), nullptr);
    EXPECT_EQ(nodeOf(TTreeMaker::kWorkerTimes)->parentNode(), nodeOf(TTreeMaker::kWorkers));
    // Radio groups lay their items out in one line.
    EXPECT_GT(page->RG_8032->Items().size(), 0);
    EXPECT_EQ(page->RG_8032->Columns(), page->RG_8032->Items().size());
    EXPECT_EQ(page->L_8021->text(), "Job name");
    EXPECT_TRUE(msgs.shown.isEmpty()) << msgs.lastText().toStdString();

    storeOtherSeries();
    // The same page is loaded again for a series without workers, so whatever the first load left
    // behind would show here.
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
    // Added in memory only: the list now holds three workers and the table two, so the size tells
    // whether a reload took place.
    series.liste_workers.push_back(worker(QStringLiteral("3"), QString(), QStringLiteral("Driver")));

    EXPECT_EQ(saveAsWindow(*page, page.get()), kelpo::TabSave::Failed);
    EXPECT_EQ(series.liste_workers.size(), 3u) << "edits stay for other senders";

    // A plain QObject is enough, because the sender is told apart by its object name.
    QObject saveButton;
    saveButton.setObjectName(QStringLiteral("SB_Speichern"));
    EXPECT_EQ(saveAsWindow(*page, &saveButton), kelpo::TabSave::Failed);
    EXPECT_EQ(series.liste_workers.size(), 2u) << "the Save button shows the stored workers again";
}

class WorkersCycleTest : public WorkersPageTest {
protected:
    void SetUp() override
    {
        WorkersPageTest::SetUp();
        // The fixture's own rows.
        testsupport::SupportWrites own;
        TworkerList list;
        list.push_back(worker(QStringLiteral("1"), QStringLiteral("W1"), QStringLiteral("Welder")));
        list.push_back(worker(QStringLiteral("2"), QString(), QStringLiteral("Painter")));
        auto third = worker(QStringLiteral("3"), QStringLiteral("W3"), QStringLiteral("Plasterer"));
        third->mST_8022_JOBCODE = QStringLiteral("7123");
        third->mST_8090_REMARKS_WORK = QStringLiteral("night shift");
        // The list owns its workers, so the pointer is moved in and third is null from here on;
        // the code below goes through the list instead.
        list.push_back(std::move(third));
        ASSERT_TRUE(TworkerData().saveworker(list));
        page = makePage<kelpo::WorkersPage>("TS_8000", 8000);
        page->load();
        ASSERT_EQ(series.liste_workers.size(), 3u);
        // The third worker answers every question with the last entry.
        auto& w = *series.liste_workers[2];
        // Positions count from 0, hence count() - 1 for the last. These codes are set in memory
        // only, so a reload would drop them.
        w.mST_8030_TRAINED = page->codes8030.codeAt(page->codes8030.count() - 1);
        w.mST_8032_BRIEFED = page->codes8032.codeAt(page->codes8032.count() - 1);
        w.mST_8058_TRAIN_MAIN = page->codes8058.codeAt(page->codes8058.count() - 1);
    }
    std::unique_ptr<kelpo::WorkersPage> page;
};

TEST_F(WorkersCycleTest, AWorkerWithoutJobNameIsNeverCommitted)
{
    page->SB_8000_New->click();
    // The new worker is numbered one past the list, 3 + 1, before it is part of it.
    EXPECT_EQ(page->L_8000_LfdNr->text(), "4");
    page->XE_8020->setText(QStringLiteral("W9"));
    page->M_8090->setPlainText(QStringLiteral("no job"));
    msgs.clear();
    page->SB_OK_8000->click();
    // Moving away tries to commit too, so OK and Left give one message each and the refusal also
    // stops the move.
    page->SB_Left_8000->click();
    EXPECT_EQ(series.liste_workers.size(), 3u);
    // Typed into, it is refused with a message each time, and stays shown
    // with what was typed.
    EXPECT_EQ(msgs.shown.size(), 2);
    EXPECT_EQ(page->L_8000_LfdNr->text(), "4");
    EXPECT_EQ(page->XE_8020->text(), "W9");

    page->XE_8021->setText(QStringLiteral("Driver"));
    page->SB_OK_8000->click();
    ASSERT_EQ(series.liste_workers.size(), 4u);
    EXPECT_EQ(series.liste_workers[3]->mST_8008_WID, "4");
    EXPECT_EQ(series.liste_workers[3]->mST_8001_MID, QString::number(kSeries));
    EXPECT_EQ(series.codeliste_5808.last(), "Driver [W9]=4");
    // Row 0 is the heading, so four workers make five rows. Cells takes the column first: row 4 is
    // the fourth worker.
    EXPECT_EQ(page->ASG_8000->RowCount(), 5);
    EXPECT_EQ(page->ASG_8000->Cells(3, 4), "Driver");
}

TEST_F(WorkersCycleTest, PasteTakesAllButTheWorkerNumber)
{
    page->ASG_8000->setRow(3);
    page->ASG_8000DblClick();
    EXPECT_EQ(page->L_8000_LfdNr->text(), "3");
    // The title comes from looking up code 7123, not from the job name "Plasterer".
    EXPECT_EQ(page->M_8022->toPlainText(), "Plasterers");
    page->XE_8021->setText(QStringLiteral("Plasterer"));
    page->SB_copy_clipboard_8000->click();
    // The grid marks the worker shown, and none for a new one.
    const auto marked = [&] { return page->ASG_8000->showsCurrentRow() ? page->ASG_8000->Row() : 0; };
    EXPECT_EQ(marked(), 3) << "after Copy";
    page->SB_8000_New->click();
    EXPECT_EQ(marked(), 0) << "after New";
    page->SB_paste_clipboard_8000->click();
    EXPECT_EQ(marked(), 0) << "after Paste";

    EXPECT_TRUE(page->XE_8020->text().isEmpty());
    EXPECT_EQ(page->XE_8021->text(), "Plasterer");
    EXPECT_EQ(page->XE_8022->text(), "7123");
    EXPECT_EQ(page->M_8022->toPlainText(), "Plasterers");
    EXPECT_EQ(page->M_8090->toPlainText(), "night shift");
    EXPECT_EQ(page->CB_8030->currentIndex(), page->codes8030.count() - 1);
    EXPECT_EQ(page->RG_8032->ItemIndex(), page->codes8032.count() - 1);
    EXPECT_EQ(page->RG_8058->ItemIndex(), page->codes8058.count() - 1);
    // An empty code keeps the default the new form has.
    EXPECT_EQ(page->RG_8052->ItemIndex(), page->codes8052.defaultPosition());

    page->SB_OK_8000->click();
    ASSERT_EQ(series.liste_workers.size(), 4u);
    EXPECT_EQ(marked(), 4) << "after OK";
    EXPECT_EQ(series.liste_workers[3]->mST_8032_BRIEFED, series.liste_workers[2]->mST_8032_BRIEFED);
    EXPECT_EQ(series.liste_workers[3]->mST_8020_WNO, "");
}

TEST_F(WorkersCycleTest, CancelMovesAndTheOccupationCode)
{
    // Cancel shows the committed worker again; "0" reloads the stored list.
    page->XE_8021->setText(QStringLiteral("Welder typo"));
    page->cancel(page.get());
    EXPECT_EQ(page->XE_8021->text(), "Welder");
    // Already at the first worker, so Left stays there.
    page->SB_Left_8000->click();
    EXPECT_EQ(page->L_8000_LfdNr->text(), "1");
    page->SB_Right_8000->click();
    page->SB_Right_8000->click();
    // From 1 the clicks lead to 2, then 3, and the last one stays at 3; indexworker counts from 1.
    page->SB_Right_8000->click();
    EXPECT_EQ(page->L_8000_LfdNr->text(), "3");
    EXPECT_EQ(series.indexworker, 3);
    // Shortens only the list in memory; the three stored rows let the reload show as a size of 3
    // again.
    series.liste_workers.pop_back();
    page->L_8000_LfdNr->setText(QStringLiteral("0"));
    page->cancel(page.get());
    EXPECT_EQ(series.liste_workers.size(), 3u);

    // Leaving the code: an unknown one is emptied with its title.
    page->XE_8022->setText(QStringLiteral("7131"));
    // setText does not move the focus, so the exit handler is called by hand.
    page->XE_8022Exit();
    EXPECT_EQ(page->M_8022->toPlainText(), "Painters and related workers");
    page->XE_8022->setText(QStringLiteral("9999"));
    page->XE_8022Exit();
    EXPECT_TRUE(page->XE_8022->text().isEmpty());
    EXPECT_TRUE(page->M_8022->toPlainText().isEmpty());

    // The picker button opens the occupation picker on the page's fields.
    QLineEdit* key = nullptr;
    // Starts on another picker, so Isco can only come from the button's call.
    kelpo::TreePicker which = kelpo::TreePicker::Nace;
    kelpo::pickerLauncher() = [&](kelpo::TreePicker p, QLineEdit* k, QWidget*) {
        which = p;
        key = k;
    };
    page->SB_8022->click();
    // The launcher is shared and its lambda refers to this test's locals, so it has to be cleared
    // before they go out of scope.
    kelpo::pickerLauncher() = {};
    EXPECT_EQ(which, kelpo::TreePicker::Isco);
    EXPECT_EQ(key, page->XE_8022);
}

} // namespace
