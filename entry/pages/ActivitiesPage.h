#pragma once
// The activities of the series (TS_5000) and the secondary sources of one
// activity (TS_5100): one data area, so one class, built as the one page or
// the other by the name it is given. The sources hang on their activity
// (mSecondsource), so saving the activities writes the sources as well.
//
// Both pages step through the common record cycle; the activities' hooks
// keep the activity tree, the choosers and the times handed on to links and
// points; the sources' cycle runs over the sources of the activity shown
// above them, which the parent step moves.
#include "core/ActivityData.h"
#include "entry/pages/CodeListBinding.h"
#include "entry/pages/EntryPage.h"
#include "entry/pages/ParentStep.h"
#include "entry/pages/RecordCycle.h"

#include <QComboBox>
#include <QPointer>
#include <QToolButton>

#include <vector>

class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QScrollArea;
class TActivityData;
class TComboBox;

class QAbstractButton;

namespace kelpo {

class TAlignStringGrid;
class TRadioGroup;
class TDateEdit;
class TTimeEdit;
class TXEdit;

class ActivitiesPage : public EntryPage {
    Q_OBJECT
public:
    ActivitiesPage(const EntryPageSpec& spec, TSeriesState& series, EntryServices& services,
                   QWidget* parent = nullptr);

    bool isSourcesPage() const { return sources_; }

    void load() override;
    TabSave save(QObject* sender) override;
    // The Delete command on this page (entry/pages/RecordDelete.cpp).
    void deleteRecord(QObject* sender) override;
    void reload() override { load(); }
    void clear() override;

    void load_5000();
    void load_5100();

    // The activity's label in the activity tree: "[n] caption (start-stop)";
    // a start or stop that is empty or no date-time leaves its part empty.
    static QString activityLabel(int n, const QString& caption, const TActivityData& a);

    void commitShownRow(QObject* sender) override;
    void cancel(QObject*) override { sources_ ? sourceCycle.cancel() : cycle.cancel(); }
    std::vector<RecordInput*> recordInputs() override
    {
        return {sources_ ? static_cast<RecordInput*>(&sourceCycle) : &cycle};
    }
    void paste(QObject*) override
    {
        if (!sources_)
            cycle.paste();
    }
    // The activity of the finding (its AID first); on the sources page that
    // activity's source of the finding (its number second).
    void showFinding(const FindingKeys& keys) override;

    // Shows one activity (nullptr: the form cleared and the grid refilled):
    // the one way the page changes the activity it shows (the cycle's show).
    void zeige_5000(TActivityData* activity);
    // Likewise one source of the activity shown above them.
    void zeige_5100(TSecondsource* source);
    void clear_5000();
    // The kind and unit a new activity proposes.
    void propose_5000();
    void clear_5100();
    // Refills the activity choosers of the other pages (the window's).
    void fill_activity_combos();

    // ---- Commands of TS_5000 ----
    // The commit; the committed activity, nullptr when refused (a sender
    // other than the OK button then ends the caller silently).
    TActivityData* sb_ok_5000Click(QObject* sender) { return cycle.commit(sender); }
    void SB_New_5000Click() { cycle.newRow(SB_New_5000); }
    void SB_Left_5000Click() { cycle.left(SB_Left_5000); }
    void SB_Right_5000Click() { cycle.right(SB_Right_5000); }
    void ASG_5000DblClick();
    void SB_copy_clipboard_5000Click() { cycle.copy(SB_copy_clipboard_5000); }
    void SB_paste_clipboard_5000Click() { cycle.paste(); }
    void SB_Act_codeClick();
    // The duration of the shown start and stop into E_5027.
    void calcDuration();
    // The activity class of a code taken over without the dialog (show,
    // paste, Enter in XE_5041).
    void takeOverClass(const QString& code);

    // ---- Commands of TS_5100 ----
    void SB_Ok_5100Click() { sourceCycle.commit(SB_Ok_5100); }
    void SB_New_5100Click() { sourceCycle.newRow(SB_New_5100); }
    void SB_Left_5100Click() { sourceCycle.left(SB_Left_5100); }
    void SB_Right_5100Click() { sourceCycle.right(SB_Right_5100); }
    void ASG_5100DblClick();
    void SB_Order_Up_5100Click() { parentStep.step(1, SB_Order_Up_5100); }
    void SB_Order_Down_5100Click() { parentStep.step(-1, SB_Order_Down_5100); }

    CodeList codes5020, codes5035, codes5036, codes5037, codes5055, codes5056, codes5057, codes5069,
        codes5070, codes5071, codes5075, codes5076, codes5077, codes5080;
    CodeList codes5161, codes5162, codes5163, codes5166;

    // ---- TS_5000 ----
    QScrollArea* SCB_5000 = nullptr;
    QLabel* L_5005_lfdnr = nullptr;
    QLabel* L_5020 = nullptr;
    TRadioGroup* RG_5020 = nullptr;
    QLabel* L_5025 = nullptr;
    TDateEdit* DTP_5025 = nullptr;
    TTimeEdit* TE_5025 = nullptr;
    QLabel* L_5026 = nullptr;
    TDateEdit* DTP_5026 = nullptr;
    TTimeEdit* TE_5026 = nullptr;
    QLabel* L_5027 = nullptr;
    QLineEdit* E_5027 = nullptr;
    QLabel* L_5030 = nullptr;
    TXEdit* XE_5030 = nullptr;
    QLabel *L_5035 = nullptr, *L_5036 = nullptr, *L_5037 = nullptr;
    TComboBox *CB_5035 = nullptr, *CB_5036 = nullptr, *CB_5037 = nullptr;
    QLabel* L_5040 = nullptr;
    QPlainTextEdit* M_5040 = nullptr;
    QWidget* P_5000_Act_code = nullptr;
    QWidget* P_5000_Act_code1 = nullptr;
    QWidget* P_5000_Process = nullptr;
    QLabel* L_5041 = nullptr;
    TXEdit* XE_5041 = nullptr;
    QToolButton* SB_Act_code = nullptr;
    QPlainTextEdit* M_act_titel = nullptr;
    QLabel* L_5042 = nullptr;
    TXEdit* XE_5042 = nullptr;
    QPlainTextEdit* M_source_domain_bez = nullptr;
    QLabel* L_5045 = nullptr;
    TXEdit* XE_5045 = nullptr;
    QLabel* L_5046 = nullptr;
    TXEdit* XE_5046 = nullptr;
    QPlainTextEdit* M_act_class_bez = nullptr;
    QLabel* L_5047 = nullptr;
    TXEdit* XE_5047 = nullptr;
    QPlainTextEdit* M_product = nullptr;
    QLabel *L_ACT_SHOW_1 = nullptr, *L_ACT_SHOW_2 = nullptr, *L_ACT_SHOW_3 = nullptr;
    TComboBox *CB_5070 = nullptr, *CB_5071 = nullptr, *CB_5075 = nullptr, *CB_5076 = nullptr,
              *CB_5077 = nullptr, *CB_5080 = nullptr;
    QLabel *L_5055 = nullptr, *L_5056 = nullptr, *L_5057 = nullptr;
    TComboBox *CB_5055 = nullptr, *CB_5056 = nullptr, *CB_5057 = nullptr;
    QLabel* L_5068 = nullptr;
    TXEdit* XE_5068 = nullptr;
    QLabel* L_5069 = nullptr;
    TComboBox* CB_5069 = nullptr;
    QLabel* L_5095 = nullptr;
    QPlainTextEdit* M_5095 = nullptr;
    TAlignStringGrid* ASG_5000 = nullptr;
    QToolButton *sb_ok_5000 = nullptr, *SB_New_5000 = nullptr, *SB_Left_5000 = nullptr,
                *SB_Right_5000 = nullptr, *SB_copy_clipboard_5000 = nullptr,
                *SB_paste_clipboard_5000 = nullptr;

    // ---- TS_5100 ----
    QScrollArea* SCB_5100 = nullptr;
    QLabel* L_FirstOrder_5100 = nullptr;
    QLabel* L_LFDNR_FirstOrder_5100 = nullptr;
    QLabel* L_Bezeichnung_Firstorder_5100 = nullptr;
    QLabel* L_5106_lfdnr = nullptr;
    QLabel *L_5161 = nullptr, *L_5162 = nullptr, *L_5163 = nullptr, *L_5166 = nullptr;
    TComboBox *CB_5161 = nullptr, *CB_5162 = nullptr, *CB_5163 = nullptr, *CB_5166 = nullptr;
    QLabel* L_5195 = nullptr;
    QPlainTextEdit* M_5195 = nullptr;
    TAlignStringGrid* ASG_5100 = nullptr;
    QToolButton *SB_Ok_5100 = nullptr, *SB_New_5100 = nullptr, *SB_Left_5100 = nullptr,
                *SB_Right_5100 = nullptr, *SB_Order_Up_5100 = nullptr, *SB_Order_Down_5100 = nullptr;

    // The record cycles over liste_activity and over the shown activity's
    // sources; the step over the activities above the sources.
    RecordCycle<TActivityData> cycle;
    RecordCycle<TSecondsource> sourceCycle;
    // The caption of the activities page, as its navigation node shows it.
    static QString activitiesCaption(EntryServices& services, const TSeriesState& series);
    // The refusals of a record of another page for want of its activity,
    // with the way out: the activity to choose in `choice`, or, in a series
    // without one, this page to enter it on; Cancel drops the record.
    // Message 39 (no activity chosen) and 47 (the chosen one has no times).
    // `newButton`, when given, is the button beside the choice that opens
    // the activities page with the record kept waiting for its activity.
    static QString noActivityMessage(EntryServices& services, const TSeriesState& series, const QComboBox* choice,
                                     const QAbstractButton* newButton = nullptr);
    static QString noActivityTimesMessage(EntryServices& services, const TSeriesState& series,
                                          const QComboBox* choice);
    ParentStep parentStep;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // The activity choosers of the other pages of the window, found once.
    std::vector<QPointer<QComboBox>> activityChoosers();
    QPointer<QWidget> choosersOf_;
    std::vector<QPointer<QComboBox>> choosers_;

    void buildActivities();
    void wireActivities();
    void wireSources();
    void fillGrid5000();
    void fillGrid5100();
    void fillRow5000(int row, const TActivityData& a);
    void setUpCycle5000();
    void setUpCycle5100();
    // The cycle's parts of showing and committing a row.
    void shown5000(const TActivityData& a);
    void committed5000(TActivityData& a, bool appended);
    void shown5100(const TSecondsource& src);
    void committed5100(TSecondsource& src);
    // The AID of the activity shown above the sources; 0 when none.
    int parentAid() const;
    void handTimesOn(const TActivityData& a);
    void selectActivityNode(int n);
    // The sources of the activity named by L_LFDNR_FirstOrder_5100 (the
    // activity's own list), liste_secondsource when it names none.
    TSecondsourceList* shownSources() const;
    void buildSources();
    void readActivities();
    QString activitiesCaption() const { return activitiesCaption(services(), series()); }

    bool sources_;
};

} // namespace kelpo
