#pragma once
// The exposure times of one worker of the series (TS_5800): the periods in
// which the worker took part in an activity, with the protective equipment
// worn. The page shows the worker named by its position in the worker list.
//
// Every time names an activity, and a worker has at most one time per
// activity; each time hangs below its activity in the activity tree.
#include "core/worker_timeData.h"
#include "entry/pages/ActivityWait.h"
#include "entry/pages/CodeListBinding.h"
#include "entry/pages/EntryPage.h"
#include "entry/pages/ParentStep.h"
#include "entry/pages/RecordCycle.h"

#include <QToolButton>
#include <functional>

class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QScrollArea;
class TComboBox;

namespace kelpo {

class TAlignStringGrid;
class TRadioGroup;
class TDateEdit;
class TTimeEdit;

class WorkerTimesPage : public EntryPage {
    Q_OBJECT
public:
    WorkerTimesPage(const EntryPageSpec& spec, TSeriesState& series, EntryServices& services,
                    QWidget* parent = nullptr);

    // The node of the page was chosen: the worker named by the activity tree
    // (the first one when it names none), its times shown.
    void load() override;
    // Writes the shown worker's times; with the Save button a failed write
    // reloads them.
    TabSave save(QObject* sender) override;
    // The Delete command on this page (entry/pages/RecordDelete.cpp).
    void deleteRecord(QObject* sender) override;
    // The stored times of the worker shown.
    void reload() override;
    void clear() override
    {
        activityWait.drop();
        clear_5800();
    }
    void resetTrees() override { activityWait.drop(); }
    // A new time typed in a series without activities, left for the
    // activities page to enter its activity: kept on the page, unsaved.
    bool holdsUnsavedInput() const override { return activityWait.waits(); }
    bool takeOnlyActivity() override;

    // Texts and code lists of the page.
    void init_5800();
    // The times of the worker at that 1-based position of the worker list.
    void load_5800(int position);

    void commitShownRow(QObject* sender) override { SB_OK_5800Click(sender); }
    void cancel(QObject*) override { cycle.cancel(); }
    void paste(QObject*) override { SB_paste_clipboard_5800Click(); }
    std::vector<RecordInput*> recordInputs() override { return {&cycle}; }
    // The worker of the finding (its WID first) with that worker's times,
    // then the time of the finding (its number second).
    void showFinding(const FindingKeys& keys) override;

    void clear_5800();
    // The record cycle over liste_worker_times; the order step over the
    // series' workers.
    RecordCycle<Tworker_timeData> cycle;
    ParentStep order;
    // Shows one time of the worker's list with its number, the worker's
    // label and the grid line: the one way the page changes the time shown.
    void zeige_5800(Tworker_timeData& time) { cycle.show(cycle.indexOf(&time) + 1); }
    void fill_ASG_5800();
    void ASG_5800DblClick();
    // The commit; false when refused (its message shown) or skipped.
    bool SB_OK_5800Click(QObject* sender) { return cycle.commit(sender) != nullptr; }
    // The shown time under the activity chosen, in the activity tree.
    void relink_worker_time();
    void SB_New_5800Click() { cycle.newRow(SB_New_5800); }
    void SB_Left_5800Click() { cycle.left(SB_Left_5800); }
    void SB_Right_5800Click() { cycle.right(SB_Right_5800); }
    void SB_copy_clipboard_5800Click() { cycle.copy(SB_copy_clipboard_5800); }
    void SB_paste_clipboard_5800Click() { cycle.paste(); }
    void SB_Order_Up_5800Click() { order.step(1, SB_Order_Up_5800); }
    void SB_Order_Down_5800Click() { order.step(-1, SB_Order_Down_5800); }
    // The activity chooser for the shown worker, then every worker's times
    // relinked in the activity tree.
    void SB_Act_5800Click();
    void RG_5840Click();
    void CB_Activity_5800Change();
    // Hours and minutes between the shown begin and end, both given.
    void calcDuration();

    // The activity chooser (caption, "WID", the worker's id); it writes the
    // worker's times of the ticked activities. Set by the window.
    std::function<void(const QString& caption, const QString& kind, const QString& id)> chooseActivities;

    CodeList codes5828, codes5830, codes5842, codes5846, codes5870, codes5880, codes5840, codes5843, codes5844,
        codes5848, codes5853;

    QScrollArea* SB_5800 = nullptr;
    QWidget* P_5800_1 = nullptr;
    QWidget* P_5800_3 = nullptr;
    QWidget* P_RPE_Other_yes = nullptr;
    QWidget* P_grid_5800 = nullptr;
    QLabel* L_5808_bez = nullptr;
    QLabel* L_5808 = nullptr;
    QLabel* L_Worker_LfdNr = nullptr;
    QLabel* l_worker_bez = nullptr;
    TComboBox* CB_5808 = nullptr;
    QToolButton *SB_Order_Down_5800 = nullptr, *SB_Order_Up_5800 = nullptr, *SB_Act_5800 = nullptr;
    QLabel* L_5800_ID_Text = nullptr;
    QLabel* L_5800_lfdnr = nullptr;
    QToolButton *SB_OK_5800 = nullptr, *SB_New_5800 = nullptr, *SB_Left_5800 = nullptr,
                *SB_Right_5800 = nullptr, *SB_copy_clipboard_5800 = nullptr, *SB_paste_clipboard_5800 = nullptr;
    QLabel* L_Activity_5800 = nullptr;
    TComboBox* CB_Activity_5800 = nullptr;
    QToolButton* SB_Activity_new_5800 = nullptr;
    QLabel* L_5820 = nullptr;
    TDateEdit* DTP_5820 = nullptr;
    TTimeEdit* TE_5820 = nullptr;
    QLabel* L_5821 = nullptr;
    TDateEdit* DTP_5821 = nullptr;
    TTimeEdit* TE_5821 = nullptr;
    QLabel* L_5822 = nullptr;
    QLineEdit* E_5822 = nullptr;
    QLabel *L_5828 = nullptr, *L_5830 = nullptr, *L_5832 = nullptr, *L_5840 = nullptr, *L_5842 = nullptr,
           *L_5846 = nullptr, *L_5870 = nullptr, *L_5880 = nullptr, *L_5890 = nullptr, *L_5895 = nullptr;
    QLabel *L_5843 = nullptr, *L_5844 = nullptr, *L_5848 = nullptr, *L_5853 = nullptr;
    TComboBox *CB_5828 = nullptr, *CB_5830 = nullptr, *CB_5842 = nullptr, *CB_5846 = nullptr,
              *CB_5870 = nullptr, *CB_5880 = nullptr;
    QPlainTextEdit* M_5832 = nullptr;
    TRadioGroup *RG_5840 = nullptr, *RG_5843 = nullptr, *RG_5844 = nullptr, *RG_5848 = nullptr,
                *RG_5853 = nullptr;
    QPlainTextEdit* M_5890 = nullptr;
    QPlainTextEdit* m_5895 = nullptr;
    TAlignStringGrid* ASG_5800 = nullptr;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void wire();
    void setUpCycle();
    // The commit's refusals (message shown); true lets the commit go on.
    bool acceptShown(QObject* sender);
    // The new time shown, left for the activities page to enter its activity.
    bool waitsForActivity(QObject* sender);
    ActivityWait activityWait;
public:
    // Message 39 with the way out: the activity to choose here, or, in a
    // series without one, the activities page to enter it on; Cancel drops
    // the record.
    QString noActivityMessage() const;
private:
    // The page's own part of showing a time (after the field table).
    void showExtra(Tworker_timeData& t);
    QString caption() const;
    QString shownWid() const;
    void selectTimeNodes();
    // The worker's text of the worker selector: job name, and " [number]"
    // when the worker has a number.
    QString workerText(int position) const;
};

} // namespace kelpo
