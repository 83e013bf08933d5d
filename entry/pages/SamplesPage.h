#pragma once
// The samples page (TS_3000) and the sample points page (TS_3100): the
// samples of the series, and the links of one sample to the activities.
#include "core/TreeModel.h"
#include "core/SampleData.h"
#include "entry/pages/ActivityWait.h"
#include "entry/pages/EntryPage.h"
#include "entry/pages/GridLayout.h"
#include "entry/pages/RecordCycle.h"

#include <QHash>
#include <QPointer>
#include <QStringList>
#include <functional>
#include <set>

class QFrame;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QToolButton;
class TComboBox;

namespace kelpo {

class TreeNode;
class TAlignStringGrid;
class TDateEdit;
class TRadioGroup;
class TTimeEdit;
class TXEdit;

class SamplesPage : public EntryPage {
    Q_OBJECT
public:
    SamplesPage(const EntryPageSpec& spec, TSeriesState& series, EntryServices& services, QWidget* parent = nullptr);

    // load_3000: devices, texts and code lists, the samples of the series,
    // their measuring points and the sample-points node.
    void load() override;
    // Writes the samples and, after them, the shown sample's points, as one
    // unit; with the Save button a failed write reloads.
    TabSave save(QObject* sender) override;
    // The Delete command on this page (entry/pages/RecordDelete.cpp).
    void deleteRecord(QObject* sender) override;
    void clear() override { clear_3000(); }
    void commitShownRow(QObject* sender) override { SB_OK_3000Click(sender); }
    void cancel(QObject* sender) override;
    void paste(QObject* sender) override { SB_paste_clipboard_3000Click(sender); }
    std::vector<RecordInput*> recordInputs() override { return {&cycle}; }
    // The sample of the finding (its SID second).
    void showFinding(const FindingKeys& keys) override;

    // The record cycle over liste_Samples.
    RecordCycle<TSampleData> cycle;
    // Shows sample n (1-based) with its number, index and grid line: the one
    // way the page changes the sample it shows.
    void showSample(int n) { cycle.show(n); }

    void clear_3000();
    // Shows a sample; the number label stays with the caller.
    void zeige_3000(TSampleData& sample);
    void fill_ASG_3000();
    // Commits the shown sample: refuses one without start, stop or device
    // (44) or without measuring point (46); a refusal for another sender
    // than SB_OK_3000 aborts the caller silently.
    void SB_OK_3000Click(QObject* sender);
    void SB_New_3000Click();
    void SB_Right_3000Click();
    void SB_Left_3000Click();
    void SB_copy_clipboard_3000Click();
    // Every field of the copied sample but its times, duration and remark.
    void SB_paste_clipboard_3000Click(QObject* sender);
    void ASG_3000DblClick();
    // The device pick list on the data module's lookup query.
    void SB_DeviceClick();
    // The device chosen in CB_3004: its fields, or all emptied.
    void CB_3004Change();
    void SB_Collection_ClassClick();
    // The collection class's long title; an unknown code is emptied.
    void XE_3021Exit();
    void XE_3021Change();
    void bindCancelEnablers();
    void RG_3035Click();
    // Sampling time from the start and stop pair.
    void TE_3014Exit();
    void TE_3015Exit() { TE_3014Exit(); }
    void DTP_3014Exit();
    void DTP_3015Exit();
    // Links the shown sample to an activity; a sample link is no kind the
    // relations keep, so the tree stays as it was.
    void SB_Addto_3000Click();

    // Opens the collection-class picker; the picker module sets it (the
    // page does not depend on the pickers). Empty: nothing happens.
    std::function<void(SamplesPage&)> showCollectionPicker;

    // The fixed columns of ASG_3000 the loader sets.
    static GridLayout asgLayout();
    // The device classes of the loaded language, for the page's routines.
    QStringList deviceClasses;

    QLabel* L_3003_lfdnr;
    QToolButton* SB_New_3000;
    QToolButton* SB_OK_3000;
    QToolButton* SB_Left_3000;
    QToolButton* SB_Right_3000;
    QToolButton* SB_copy_clipboard_3000;
    QToolButton* SB_paste_clipboard_3000;

    QLabel* L_3007;
    TComboBox* CB_3007;
    QLabel* L_3012;
    QLineEdit* E_3012;
    QLabel* L_3006;
    TDateEdit* DE_3006;
    QLabel* L_3004;
    TComboBox* CB_3004;
    QToolButton* SB_Device;
    QLineEdit* E_3004;
    QLabel* L_3013;
    QLineEdit* E_3013;
    QLabel* L_3011;
    QLineEdit* E_3011;
    QLabel* L_3014;
    TDateEdit* DTP_3014;
    TTimeEdit* TE_3014;
    QLabel* L_3015;
    TDateEdit* DTP_3015;
    TTimeEdit* TE_3015;
    QLabel* L_3016;
    QLineEdit* E_3016;
    QLabel* L_3008;
    TComboBox* CB_3008;
    QLabel* L_3009;
    TRadioGroup* RG_3009;
    QLabel* L_3010;
    TRadioGroup* RG_3010;
    QLabel* L_3050;
    TRadioGroup* RG_3050;
    QLabel* L_3020;
    TComboBox* CB_3020;
    QLabel* L_3021;
    TXEdit* XE_3021;
    TComboBox* CB_3021;
    QToolButton* SB_Collection_Class;
    QFrame* P_Collection;
    QPlainTextEdit* M_3021_Longtitle;
    QLabel* L_3024;
    QPlainTextEdit* M_3024;
    QLabel* L_3025;
    QPlainTextEdit* M_3025;
    QLabel* L_3028;
    TTimeEdit* TE_3028;
    QLabel* L_3029;
    TTimeEdit* TE_3029;
    QLabel* L_3030;
    TRadioGroup* RG_3030;
    QLabel* L_3032;
    QPlainTextEdit* M_3032;
    QLabel* L_3035;
    TRadioGroup* RG_3035;
    QFrame* P_3000_Dilution;
    QLabel* L_3036;
    QPlainTextEdit* M_3036;
    QLabel* L_3037;
    QPlainTextEdit* M_3037;
    QLabel* L_3040;
    TXEdit* XE_3040;
    QLabel* L_3041;
    TComboBox* cb_3041;
    QLabel* L_3070;
    TXEdit* XE_3070;
    QLabel* L_3077;
    QPlainTextEdit* M_3077;
    QLabel* L_3017;
    QPlainTextEdit* M_3017;
    TComboBox* CB_Activity_3000;
    QToolButton* SB_Addto_3000;

    TAlignStringGrid* ASG_3000;

private:
    void setUpCycle();
    void showExtra(TSampleData& s);
    bool checkSample(QObject* sender);
    void afterCommit(TSampleData& s, bool appended);
    void pasteExtra(const TSampleData& s);
    void showDevice(int did);
    void showCollectionTitle();
    // The window's code list of a field, read into a CodeList once for as
    // long as the window's list stays the same.
    const CodeList& list(int field) const { return keptCodeList(field); }

    // Samples (by SID) whose start and stop, or measuring point, a commit
    // changed since the last save: the save gives their stored points the
    // new times, or the new measuring point.
    std::set<int> retimed_;
    std::set<int> moved_;
};

class SamplePointsPage : public EntryPage {
    Q_OBJECT
public:
    SamplePointsPage(const EntryPageSpec& spec, TSeriesState& series, EntryServices& services,
                     QWidget* parent = nullptr);

    // load_3100: the parent sample (clamped into the samples), texts and code
    // lists, and that sample's points.
    void load() override;
    // Writes the shown sample's points.
    TabSave save(QObject* sender) override;
    // The Delete command on this page (entry/pages/RecordDelete.cpp).
    void deleteRecord(QObject* sender) override;
    void clear() override
    {
        activityWait.drop();
        clear_3100();
    }
    void resetTrees() override { activityWait.drop(); }
    // A new point typed in a series without activities, left for the
    // activities page to enter its activity: kept on the page, unsaved.
    bool holdsUnsavedInput() const override { return activityWait.waits(); }
    bool takeOnlyActivity() override;
    void commitShownRow(QObject* sender) override { SB_OK_3100Click(sender); }
    std::vector<RecordInput*> recordInputs() override { return {&cycle}; }
    void cancel(QObject* sender) override;
    // The point of the finding: its sample (SID second) with that sample's
    // points, then the point of the activity (third).
    void showFinding(const FindingKeys& keys) override;

    // The record cycle over liste_Points.
    RecordCycle<TPoints> cycle;
    // Shows point n (1-based) of the shown sample: the one way the page
    // changes the point it shows.
    void showPoint(int n) { cycle.show(n); }
    // Shows the sample at that 1-based position with its stored points, the
    // first of them shown.
    void showSample(int position);

    void clear_3100();
    // The shown sample without a point shown (none stored, or the last one
    // deleted): a new point of it with the first activity proposed with its
    // times, as if chosen; nothing typed, so leaving says nothing.
    void showNoPoint();
    void zeige_3100(TPoints& point);
    void fill_ASG_3100();
    // Commits the shown point and links it to the chosen activity.
    void SB_OK_3100Click(QObject* sender);
    // Saves the page first, then a new point.
    void SB_New_3100Click();
    void SB_Right_3100Click();
    void SB_Left_3100Click();
    void ASG_3100DblClick();
    // The next and the previous sample, after a save.
    void SB_Order_Up_3100Click();
    void SB_Order_Down_3100Click();
    // Links the shown point to the chosen activity, or unlinks it in the
    // tree when none is chosen.
    void SB_3100_addtoClick(QObject* sender);
    // The activity chooser for the shown sample, then the page and the
    // sample links of the activity tree anew.
    void SB_Act_3100Click();
    // The chosen activity's start and stop into TE_3125 and TE_3126 (no
    // time without a choice); also for the activity preselected by load.
    void CB_Activity_3100Select();
    // The refusal of a point without its activity or the activity's times,
    // saying what to do, with the toolbar's Cancel enabled to drop it.
    void refuseActivity();

    // The new point shown, left for the activities page to enter its activity.
    ActivityWait activityWait;

    // Opens the activity chooser (set by the window; the page does not
    // depend on the pickers): heading, kind, id; returns its result.
    std::function<int(const QString&, const QString&, const QString&)> showActivityChooser;
    // The activity node last selected for the shown point.
    TreeNodePointer selectedActivityNode;

    // The columns of ASG_3100 the loader sets.
    GridLayout asgLayout() const;

    QLabel* L_FirstOrder_3100;
    QLabel* L_LFDNR_FirstOrder_3100;
    QLabel* L_Bezeichnung_FirstOrder_3100;
    QLabel* L_3102_MPID;
    QToolButton* SB_Order_Down_3100;
    QToolButton* SB_Order_Up_3100;

    QLabel* L_3102_lfdnr;
    QToolButton* SpeedButton3;
    QToolButton* SB_New_3100;
    QToolButton* SB_OK_3100;
    QToolButton* SB_Left_3100;
    QToolButton* SB_Right_3100;

    QLabel* L_Activity_3100;
    TComboBox* CB_Activity_3100;
    QToolButton* SB_3100_addto;
    QToolButton* SB_Act_3100;
    QLabel* L_3103;
    TComboBox* CB_3103;
    QLabel* L_3102;
    QLineEdit* E_3102;
    QLabel* L_3114;
    TDateEdit* DTP_3114;
    TTimeEdit* TE_3114;
    QLabel* L_3115;
    TDateEdit* DTP_3115;
    TTimeEdit* TE_3115;
    QLabel* L_3125;
    TDateEdit* DTP_3125;
    TTimeEdit* TE_3125;
    QLabel* L_3126;
    TDateEdit* DTP_3126;
    TTimeEdit* TE_3126;
    QLabel* L_3130;
    TComboBox* CB_3130;
    QLabel* L_3132;
    TXEdit* XED_3132;
    QLabel* L_3140;
    TComboBox* CB_3140;
    QLabel* L_3142;
    TComboBox* CB_3142;
    QLabel* L_3144;
    TComboBox* CB_3144;
    QLabel* L_3152;
    TRadioGroup* RG_3152;

    TAlignStringGrid* ASG_3100;

private:
    void setUpCycle();
    // The series' samples into CB_3103 (and its code list), when not there
    // (their number differs), or `afresh`.
    void fillSampleCombo(bool afresh = false);
    void showActivityTimes();
    // Saves the page (as the Save command with this sender); false when the
    // save failed.
    bool saveFirst(QObject* sender);
    TSampleData* parentSample() const;
    // Saves the shown point and goes to the next (1) or previous (-1)
    // sample; going back also disables Cancel.
    void stepSample(int step, QObject* sender);
};

} // namespace kelpo
