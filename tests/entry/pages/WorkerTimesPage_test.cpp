// The worker-times page alone: the times of the worker the activity tree
// names, and their save.
#include "controls/DateTimeValue.h"
#include "controls/TAlignStringGrid.h"
#include "controls/TDateEdit.h"
#include "controls/TRadioGroup.h"
#include "controls/TTimeEdit.h"
#include "core/ActivityData.h"
#include "core/TreeModel.h"
#include "core/WorkerData.h"
#include "core/worker_timeData.h"
#include "entry/ComboBox.h"
#include "entry/pages/WorkerTimesPage.h"
#include "tests/entry/pages/ComboClearing.h"
#include "tests/entry/pages/DataPageTest.h"

#include <QLabel>
#include <QLineEdit>
#include <QToolButton>

namespace {

// Two workers are stored, and both times belong to worker 2. Worker 1 has none, which gives the
// tests an empty case and a filled one without further set-up.
class WorkerTimesPageTest : public testsupport::DataPageTest {
protected:
    void SetUp() override
    {
        DataPageTest::SetUp();
        // The fixture's own rows.
        testsupport::SupportWrites own;
        TworkerList workers;
        // Worker 1 has an empty number, so its title is the job alone, "Operator"; worker 2 is
        // shown as "Welder [W2]".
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
        // Time 1 lies in activity 1 and time 2 in activity 2, so worker 2 keeps to one time per
        // activity.
        for (auto [rid, aid] : {std::pair{"1", "1"}, {"2", "2"}}) {
            auto t = std::make_unique<Tworker_timeData>();
            t->mST_5801_MID = QString::number(kSeries);
            t->mST_5805_AID = aid;
            t->mST_5808_WID = "2";
            t->mST_5809_RID = rid;
            // Only the begin is filled. The radio test adds an end by SQL before it commits these
            // times.
            t->mST_5820_WORK_BEGIN = "16.05.2025 08:00:00";
            times.push_back(std::move(t));
        }
        ASSERT_TRUE(Tworker_timeData::saveworker_time(times));
        // The workers are read back from the database, so the series holds them as stored and not
        // as typed above.
        series.liste_workers = std::move(*TworkerData().getworker(kSeries));
    }
};

TEST_F(WorkerTimesPageTest, ShowsTheWorkerTheWindowNames)
{
    auto page = makePage<kelpo::WorkerTimesPage>("TS_5800", 5800);
    // The position counts from 1: 2 is the second worker, the welder.
    series.indexworker = 2;
    page->load();

    EXPECT_GT(page->CB_5828->count(), 0) << "code lists filled on the first load";
    EXPECT_EQ(page->RG_5840->Columns(), page->RG_5840->Items().size());
    EXPECT_EQ(series.indexworker, 2);
    // load() filled this list for the named worker. The size is asserted because the next line
    // reads the second entry.
    ASSERT_EQ(series.liste_worker_times.size(), 2u);
    EXPECT_EQ(series.liste_worker_times[1]->mST_5809_RID, "2");
    EXPECT_EQ(page->L_Worker_LfdNr->text(), "2");
    EXPECT_EQ(page->l_worker_bez->text(), "Welder [W2]");
    // Up leads to the next higher worker and Down to the lower one, so the last worker has no Up
    // and the first no Down.
    EXPECT_FALSE(page->SB_Order_Up_5800->isEnabled()) << "the last worker";
    EXPECT_TRUE(page->SB_Order_Down_5800->isEnabled());

    // A position beyond the workers shows the first one; it has no times.
    series.indexworker = 7;
    page->load();
    EXPECT_EQ(page->L_Worker_LfdNr->text(), "1");
    EXPECT_EQ(page->l_worker_bez->text(), "Operator");
    // The times of worker 2 from the first load must be gone, not left under the name of worker 1.
    // A displayed number of 0 means that there is no time.
    EXPECT_TRUE(series.liste_worker_times.empty());
    EXPECT_EQ(page->L_5800_lfdnr->text(), "0");
    EXPECT_TRUE(page->SB_Order_Up_5800->isEnabled());
    EXPECT_FALSE(page->SB_Order_Down_5800->isEnabled());
    EXPECT_TRUE(msgs.shown.isEmpty());
}

TEST_F(WorkerTimesPageTest, SaveWritesTheTimesOfTheWorker)
{
    auto page = makePage<kelpo::WorkerTimesPage>("TS_5800", 5800);
    // Nothing has been loaded yet, so the save has nothing to write and says so instead of
    // reporting a success.
    EXPECT_EQ(saveAsWindow(*page, page->SB_OK_5800), kelpo::TabSave::Nothing);
    series.indexworker = 2;
    page->load();
    series.liste_worker_times[0]->mST_5890_REM_WORKING = "dusty";
    // One time is edited and the other dropped from the list in memory. The query below reads the
    // whole table, so its single row proves both that the remark was written and that the dropped
    // time was deleted.
    series.liste_worker_times.pop_back();
    EXPECT_EQ(saveAsWindow(*page, page->SB_OK_5800), kelpo::TabSave::Saved);
    EXPECT_EQ(rows("SELECT ST_5809_RID, ST_5890_REM_WORKING FROM ST_5800"), QStringList{"1|dusty"});

    series.liste_worker_times[0]->mST_5890_REM_WORKING = "dustier";
    // From here on the database turns down inserts into the table, which makes the next save fail
    // halfway through its work.
    refuseInserts("ST_5800");
    EXPECT_EQ(saveAsWindow(*page, page->SB_OK_5800), kelpo::TabSave::Failed);
    EXPECT_TRUE(errorShown());
    // The reload replaces the list in memory with what is stored. One time is still there, so the
    // failed save did not cost the row saved before.
    page->reload();
    EXPECT_EQ(series.liste_worker_times.size(), 1u) << "the stored time again";
}

// The commands with two activities in the activity tree and its chooser.
class WorkerTimesCycleTest : public WorkerTimesPageTest {
protected:
    void SetUp() override
    {
        WorkerTimesPageTest::SetUp();
        // The fixture's own rows.
        testsupport::SupportWrites own;
        // The tree is emptied first because childrenOf() finds an activity by its position:
        // activity 1 has to be the first child of the root.
        series.activityRelation->loesche_ActivityRelation_Liste();
        for (int aid : {1, 2}) {
            auto a = std::make_unique<TActivityData>();
            a->mST_5005_AID = aid;
            a->mlfdNr = aid;
            // The hour is aid + 6, so activity 1 runs from 07:00 to 07:30 and activity 2 from
            // 08:00 to 08:30. The fixed leading 0 allows one-digit hours only.
            a->mST_5025_AC_TIME_START = QStringLiteral("16.05.2025 0%1:00:00").arg(aid + 6);
            a->mST_5026_AC_TIME_STOP = QStringLiteral("16.05.2025 0%1:30:00").arg(aid + 6);
            series.liste_activity.push_back(std::move(a));
            series.activityRelation->addActivity(*services.activities.model(), QStringLiteral("[%1] Activity").arg(aid),
                                                 aid);
        }
        // The chooser is filled by hand after the page exists. Position 0 stands for activity 1
        // and position 1 for activity 2, with the activity number as item data.
        page = makePage<kelpo::WorkerTimesPage>("TS_5800", 5800);
        for (int aid : {1, 2})
            page->CB_Activity_5800->addItem(QStringLiteral("[%1] Activity").arg(aid), aid);
    }

    // Fills in begin and end as a user would. The end date lies the given number of days after
    // 16.05.2025, so 1 describes a shift past midnight.
    void setTimes(QTime begin, QTime end, int days = 0)
    {
        const QDate day(2025, 5, 16);
        page->DTP_5820->setDatum(kelpo::fromQDate(day));
        page->DTP_5821->setDatum(kelpo::fromQDate(day.addDays(days)));
        page->TE_5820->setZeit(kelpo::fromQTime(begin));
        page->TE_5821->setZeit(kelpo::fromQTime(end));
        // The duration is worked out last, when both dates and both times are in place.
        page->calcDuration();
    }

    // Gives the leading tag of each entry below an activity. The tag is worker.time: "[1.2]" is
    // time 2 of worker 1.
    QStringList childrenOf(int activity) const
    {
        QStringList out;
        // Activities count from 1, the children of the root from 0.
        for (auto* n : services.activities.root()->child(activity - 1)->children())
            out << n->firstLine().section(QLatin1Char(' '), 0, 0);
        return out;
    }

    std::unique_ptr<kelpo::WorkerTimesPage> page;
};

TEST_F(WorkerTimesCycleTest, CommitNeedsOneActivityPerTime)
{
    series.indexworker = 1;
    page->load();
    ASSERT_EQ(page->L_5800_lfdnr->text(), "0");
    setTimes(QTime(22, 0), QTime(6, 0), 1);
    // From 22:00 to 06:00 on the next day are 8 hours; without the extra day the end would lie
    // before the begin.
    EXPECT_EQ(page->E_5822->text(), "08:00");

    // No activity: message 39 with the way out, nothing committed; in a
    // series without activities it names the page to enter one on.
    page->SB_OK_5800Click(page->SB_OK_5800);
    ASSERT_EQ(msgs.shown.size(), 1);
    // Only the start is compared with the label text, because the page appends the advice on how
    // to go on.
    EXPECT_TRUE(msgs.shown[0].text.startsWith(liste_uebersetzungen_90000.value(39).text));
    EXPECT_TRUE(msgs.shown[0].text.contains("Cancel")) << msgs.shown[0].text.toStdString();
    EXPECT_TRUE(series.liste_worker_times.empty());
    {
        // clear() below throws the entries away, so text and data are kept to put the chooser back
        // in the same order. The later steps select by position.
        const QVariant a1 = page->CB_Activity_5800->itemData(0), a2 = page->CB_Activity_5800->itemData(1);
        const QString t1 = page->CB_Activity_5800->itemText(0), t2 = page->CB_Activity_5800->itemText(1);
        page->CB_Activity_5800->clear();
        // The message from the first attempt is dropped, so that the count below stands for the
        // second one alone.
        msgs.clear();
        page->SB_OK_5800Click(page->SB_OK_5800);
        ASSERT_EQ(msgs.shown.size(), 1);
        const QString text = msgs.shown[0].text;
        // The page to go to is named in quotes with the text of its navigation entry, so the check
        // follows that text if it changes.
        EXPECT_TRUE(text.contains(QLatin1Char('"') + navNode(80031)->firstLine() + QLatin1Char('"')))
            << text.toStdString();
        EXPECT_TRUE(text.contains("Cancel")) << text.toStdString();
        page->CB_Activity_5800->addItem(t1, a1);
        page->CB_Activity_5800->addItem(t2, a2);
        msgs.clear();
    }

    page->CB_Activity_5800->setCurrentIndex(0);
    EXPECT_TRUE(page->SB_OK_5800Click(page->SB_OK_5800));
    ASSERT_EQ(series.liste_worker_times.size(), 1u);
    ASSERT_EQ(saveAsWindow(*page, page.get()), kelpo::TabSave::Saved);
    // The query has no worker filter, so the times of worker 2 count as well. A single distinct
    // row of nulls means that untouched memos are stored as null and not as empty texts.
    EXPECT_EQ(rows("SELECT DISTINCT ST_5832_RPE_MODEL, ST_5890_REM_WORKING, ST_5895_REM_PPE FROM ST_5800"),
              QStringList{"<null>|<null>|<null>"})
        << "texts nobody typed";
    const Tworker_timeData& t = *series.liste_worker_times[0];
    EXPECT_EQ(t.mST_5809_RID, "1");
    EXPECT_EQ(t.mST_5805_AID, "1");
    EXPECT_EQ(t.mST_5808_WID, "1");
    // Date and time come from separate fields and are joined in the commit; the extra day moves
    // the end to the 17th.
    EXPECT_EQ(t.mST_5821_WORK_END, "17.05.2025 06:00:00");
    EXPECT_EQ(childrenOf(1), QStringList{"[1.1]"});

    // The same time edited in its activity is fine; a second one is not,
    // said in the page's words with the ways on.
    setTimes(QTime(21, 0), QTime(6, 0), 1);
    // The check for a second time in the activity has to leave out the time being edited, or no
    // stored time could ever be changed.
    EXPECT_TRUE(page->SB_OK_5800Click(page->SB_OK_5800));
    page->SB_New_5800Click();
    page->CB_Activity_5800->setCurrentIndex(0);
    // 08:00 to 09:00 does not overlap the stored 21:00 to 06:00. The refusal therefore comes from
    // the activity alone, not from the hours.
    setTimes(QTime(8, 0), QTime(9, 0));
    msgs.clear();
    EXPECT_FALSE(page->SB_OK_5800Click(page->SB_OK_5800));
    ASSERT_EQ(msgs.shown.size(), 1);
    // The expected message is put together from this title; an empty one would let a message
    // without a name pass.
    ASSERT_FALSE(page->l_worker_bez->text().isEmpty());
    // The message must give the hours of the stored time, 21:00 as last edited, and not the 08:00
    // just typed.
    EXPECT_EQ(msgs.shown[0].text,
              page->L_5808_bez->text() + " \"" + page->l_worker_bez->text() +
                  "\" has a period in the activity \"[1] Activity\" already: period 1 (" + page->L_5820->text() +
                  " 16.05.2025 21:00:00, " + page->L_5821->text() +
                  " 17.05.2025 06:00:00). A worker has one period per activity. Change the times of that period (it "
                  "is number 1 of this worker in the grid), or choose another activity for this one; Cancel drops "
                  "what you typed.");
    EXPECT_EQ(msgs.shown[0].icon, kelpo::MsgIcon::Warning) << "a refusal, no fault";
    EXPECT_EQ(series.liste_worker_times.size(), 1u);

    // Changing the activity is enough for the refused entry to be accepted, so the typed times
    // were still in the fields.
    page->CB_Activity_5800->setCurrentIndex(1);
    EXPECT_TRUE(page->SB_OK_5800Click(page->SB_OK_5800));
    ASSERT_EQ(series.liste_worker_times.size(), 2u);
    // Times are numbered per worker and not per activity: the first time in activity 2 still gets
    // number 2.
    EXPECT_EQ(series.liste_worker_times[1]->mST_5809_RID, "2");
    EXPECT_EQ(childrenOf(2), QStringList{"[1.2]"});
}

TEST_F(WorkerTimesCycleTest, AMemoLongerThanItIsStoredIsRefusedNamingTheField)
{
    series.indexworker = 1;
    page->load();
    setTimes(QTime(8, 0), QTime(9, 0));
    page->CB_Activity_5800->setCurrentIndex(0);
    // One character above the limit of 255 that the message names.
    const QString tooLong(256, QLatin1Char('m'));
    page->M_5832->setPlainText(tooLong);

    EXPECT_FALSE(page->SB_OK_5800Click(page->SB_OK_5800));
    ASSERT_EQ(msgs.shown.size(), 1);
    EXPECT_EQ(msgs.lastText(), "\"" + page->L_5832->text() +
                                   "\" holds 256 characters; at most 255 are stored. Please shorten it; what you "
                                   "typed is kept.");
    // The refusal comes before anything reaches the list, and the text stays in the memo in full
    // rather than being cut.
    EXPECT_TRUE(series.liste_worker_times.empty());
    EXPECT_EQ(page->M_5832->toPlainText(), tooLong);

    // Exactly 255 characters are still accepted, so the limit itself is included.
    page->M_5832->setPlainText(tooLong.left(255));
    msgs.clear();
    ASSERT_TRUE(page->SB_OK_5800Click(page->SB_OK_5800));
    ASSERT_EQ(saveAsWindow(*page, page->SB_OK_5800), kelpo::TabSave::Saved);
    EXPECT_TRUE(msgs.shown.isEmpty()) << msgs.lastText().toStdString();
    // The length is asked from the database, which shows that nothing was cut on the way there.
    EXPECT_EQ(rows("SELECT CHAR_LENGTH(ST_5832_RPE_MODEL) FROM ST_5800 WHERE ST_5808_WID = 1"), QStringList{"255"});
}

TEST_F(WorkerTimesCycleTest, BackspaceClearsACodeToNullAndEnterMovesOn)
{
    series.indexworker = 1;
    page->load();
    setTimes(QTime(8, 0), QTime(9, 0));
    page->CB_Activity_5800->setCurrentIndex(0);
    // Each combo is paired with its column. The select list and the expected row of nulls are both
    // built from this vector, so their order and number agree.
    const std::vector<testsupport::ClearedCombo> combos = {
        {page->CB_5828, "ST_5828_SEPERATION"}, {page->CB_5830, "ST_5830_RPE_TYP"},
        {page->CB_5842, "ST_5842_GOGGLES"},    {page->CB_5846, "ST_5846_HEARING"},
        {page->CB_5870, "ST_5870_COVER"},      {page->CB_5880, "ST_5880_TYP_GLOVE"},
    };
    // A value is chosen first; backspace on an empty combo would prove nothing.
    testsupport::chooseThenBackspace(combos);
    ASSERT_TRUE(page->SB_OK_5800Click(page->SB_OK_5800));
    ASSERT_EQ(saveAsWindow(*page, page->SB_OK_5800), kelpo::TabSave::Saved);
    EXPECT_EQ(rows(testsupport::selectColumns(combos, "ST_5800", "ST_5808_WID = 1")),
              QStringList{testsupport::allNull(combos.size())});

    // Focus only works on visible widgets in the active window, so the page is shown and activated
    // before the loop.
    page->show();
    page->CB_5808->show();
    QApplication::setActiveWindow(page.get());
    // Entering a panel of the worker or the equipment enables Cancel.
    for (QWidget* panel : {page->P_5800_1, page->P_RPE_Other_yes, page->P_5800_3}) {
        SCOPED_TRACE(panel->objectName().toStdString());
        panel->show();
        // The flag is reset for each panel, otherwise the first panel would answer for the others.
        services.cancelEnabled = false;
        // The focus has to start outside the panel. Setting it on a widget that already has it
        // sends no event, and the flag would stay false.
        page->SB_OK_5800->setFocus();
        QWidget* inside = nullptr;
        // Takes the first visible child that the Tab key can reach. A panel without one stops the
        // test at the assertion instead of crashing on a null pointer.
        for (QWidget* w : panel->findChildren<QWidget*>())
            if (!inside && (w->focusPolicy() & Qt::TabFocus) && w->isVisible())
                inside = w;
        ASSERT_NE(inside, nullptr);
        inside->setFocus();
        EXPECT_TRUE(services.cancelEnabled);
    }

    std::vector<QComboBox*> entered{page->CB_5808};
    for (const auto& c : combos)
        entered.push_back(c.combo);
    testsupport::enterMovesOn(entered);
}

// The radio answers of worker 2's stored times: a time without answers
// shows none, a paste of it removes time 1's, and "No" for other
// protection removes the answers of the panel it hides.
TEST_F(WorkerTimesCycleTest, RadioAnswersShowAndStoreWhatTheRowHolds)
{
    const auto exec = [](const char* sql) { testsupport::supportExecute(QLatin1String(sql)); };
    // One text per time of worker 2, ordered by the time's number, with bars between the columns:
    // number, fit test, other protection, optic, face, helmet.
    const auto answers = [] {
        return rows("SELECT ST_5809_RID, ST_5853_FIT_TEST, ST_5840_RPE_OTHER, ST_5843_USE_OPTIC, ST_5844_FACE, "
                    "ST_5848_HELMET FROM ST_5800 WHERE ST_5808_WID = 2 ORDER BY 1");
    };
    // Only time 1 is answered. Time 2 keeps its nulls and serves as the empty row to compare with
    // and to copy.
    const char* answered = "UPDATE ST_5800 SET ST_5853_FIT_TEST = 1, ST_5840_RPE_OTHER = 1, ST_5843_USE_OPTIC = 1, "
                           "ST_5844_FACE = 1, ST_5848_HELMET = 1 WHERE ST_5808_WID = 2 AND ST_5809_RID = 1";
    exec("UPDATE ST_5800 SET ST_5821_WORK_END = '16.05.2025 10:00:00' WHERE ST_5808_WID = 2");
    exec(answered);
    series.indexworker = 2;
    page->load();
    ASSERT_EQ(page->L_5800_lfdnr->text(), "1");
    // Code 1 is shown at position 0, and the answer in ST_5840_RPE_OTHER opens the panel with the
    // further questions.
    EXPECT_EQ(page->RG_5853->ItemIndex(), 0);
    EXPECT_TRUE(page->P_RPE_Other_yes->isVisibleTo(page.get()));

    page->SB_Right_5800Click();
    ASSERT_EQ(page->L_5800_lfdnr->text(), "2");
    const std::vector<kelpo::TRadioGroup*> groups{page->RG_5853, page->RG_5840, page->RG_5843, page->RG_5844,
                                                  page->RG_5848};
    // Position -1 means that no button is chosen. The answers of time 1 were on the page a moment
    // ago and must not remain for time 2.
    for (kelpo::TRadioGroup* g : groups)
        EXPECT_EQ(g->ItemIndex(), -1) << g->objectName().toStdString();
    page->SB_copy_clipboard_5800Click();
    // The unanswered time 2 is copied and pasted over time 1, so the paste has to clear answers
    // and not merely set them.
    page->SB_Left_5800Click();
    page->SB_paste_clipboard_5800Click();
    ASSERT_TRUE(page->SB_OK_5800Click(page->SB_OK_5800));
    ASSERT_EQ(saveAsWindow(*page, page->SB_OK_5800), kelpo::TabSave::Saved);
    // Time 1 lost its answers but kept its own number; the paste does not carry over the number of
    // the copied time.
    EXPECT_EQ(answers(), (QStringList{"1|<null>|<null>|<null>|<null>|<null>", "2|<null>|<null>|<null>|<null>|<null>"}));

    // The answers are written straight to the table, so the page knows nothing of them until the
    // load that follows.
    exec(answered);
    page->load();
    ASSERT_EQ(page->L_5800_lfdnr->text(), "1");
    page->RG_5840->setItemIndex(1);
    // The signal is sent by hand after the position is set, so that the page reacts as it does to
    // a click on the second answer.
    emit page->RG_5840->itemClicked(1);
    EXPECT_FALSE(page->P_RPE_Other_yes->isVisibleTo(page.get()));
    ASSERT_TRUE(page->SB_OK_5800Click(page->SB_OK_5800));
    ASSERT_EQ(saveAsWindow(*page, page->SB_OK_5800), kelpo::TabSave::Saved);
    // The fit test is not part of the hidden panel and keeps its 1. The second answer is stored by
    // its code, and the three questions of the hidden panel become null although they held 1
    // before.
    EXPECT_EQ(answers().value(0), "1|1|" + page->codes5840.codeAt(1) + "|<null>|<null>|<null>");
    EXPECT_TRUE(msgs.shown.isEmpty()) << msgs.lastText().toStdString();
}

TEST_F(WorkerTimesCycleTest, ChooserRelinksEveryWorkerAndOrderUpStaysOnTheLast)
{
    series.indexworker = 1;
    page->load();
    ASSERT_TRUE(series.liste_worker_times.empty());
    QString asked;
    // The callback takes the place of the chooser window and adds a time of worker 1 in activity 2
    // directly in the table. The page can only learn of it by reading the database again
    // afterwards.
    page->chooseActivities = [&](const QString&, const QString& kind, const QString& id) {
        asked = kind + "=" + id;
        testsupport::supportExecute(QStringLiteral("INSERT INTO ST_5800 (ST_5801_MID, ST_5805_AID, ST_5808_WID, ST_5809_RID, "
                            "ST_5820_WORK_BEGIN) VALUES (%1, 2, 1, 1, '16.05.2025 09:00:00')")
                 .arg(kSeries));
    };
    page->SB_Act_5800Click();
    EXPECT_EQ(asked, "WID=1") << "a worker without times is linked too";
    ASSERT_EQ(series.liste_worker_times.size(), 1u);
    // Worker 2 has times in both activities, worker 1 one in activity 2.
    EXPECT_EQ(childrenOf(1), QStringList{"[2.1]"});
    // All workers are linked again, not just the one shown. Below activity 2 the entry of worker 1
    // comes before that of worker 2, although it was stored later.
    EXPECT_EQ(childrenOf(2), (QStringList{"[1.1]", "[2.2]"}));

    page->load_5800(2);
    // The counter is compared with its value before the click, so saves from earlier steps do not
    // matter.
    const int saves = services.saveCommands;
    page->SB_Order_Up_5800Click();
    // Order up saves once even when there is no further worker to go to; the page then stays on
    // worker 2.
    EXPECT_EQ(services.saveCommands, saves + 1);
    EXPECT_EQ(page->L_Worker_LfdNr->text(), "2");
}

} // namespace
