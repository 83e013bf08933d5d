#pragma once
// The risk-management page (TS_4000): the measures of one location of the
// series on the sheets ventilation and indoor conditions, and the local
// controls of the shown measure on a sheet of their own.
#include "core/RMMClassesData.h"
#include "core/RMMData.h"
#include "entry/pages/CodeListBinding.h"
#include "entry/pages/EntryPage.h"
#include "entry/pages/GridLayout.h"
#include "entry/pages/LocalControlInput.h"
#include "entry/pages/ParentStep.h"
#include "entry/pages/RecordCycle.h"

#include <QToolButton>

class QFrame;
class QLabel;
class QPlainTextEdit;
class QScrollArea;
class QTabWidget;
class TComboBox;
class TLocationData;

namespace kelpo {

class TAlignStringGrid;
class TDateEdit;
class TRadioGroup;
class TTimeEdit;
class TXEdit;

class RmmPage : public EntryPage {
    Q_OBJECT
public:
    RmmPage(const EntryPageSpec& spec, TSeriesState& series, EntryServices& services, QWidget* parent = nullptr);

    // load_4000: the parent location (clamped into the locations), the
    // catalogue, texts and code lists, and that location's measures.
    void load() override;
    // Writes liste_RMMObject; with the Save button a failed write reloads.
    TabSave save(QObject* sender) override;
    // The Delete command on this page (entry/pages/RecordDelete.cpp).
    void deleteRecord(QObject* sender) override;
    void clear() override { clear_4000(); }

    void commitShownRow(QObject* sender) override { SB_OK_4000Click(sender); }
    void cancel(QObject*) override { cycle.cancel(); }
    void paste(QObject* sender) override { SB_paste_clipboard_4000Click(sender); }
    std::vector<RecordInput*> recordInputs() override { return {&cycle, &localInput}; }
    // The location of the finding (its LID first) with its measures, then
    // the measure of the finding (its LCID second).
    void showFinding(const FindingKeys& keys) override;

    void clear_4000();
    // The record cycle over liste_RMMObject; the order step over the
    // series' locations.
    RecordCycle<TRMMData> cycle;
    // The input typed into the shown measure's local controls.
    LocalControlInput localInput{*this};
    ParentStep order;
    // Shows a measure with its links and its local controls (both read
    // from the database): the one way the page changes the measure shown.
    void zeige_4000(TRMMData& rmm) { cycle.show(cycle.indexOf(&rmm) + 1); }
    void zeige_4100(TRMMClassesData& control);

    // The commit of the shown measure; false when nothing was committed. A
    // missing time shows message 69 from the OK button; from another
    // command it stops that command (message 69) only when the form was
    // edited, else the command goes on.
    bool SB_OK_4000Click(QObject* sender) { return cycle.commit(sender) != nullptr; }
    // The link command: the link of the shown measure to the activity
    // chosen (or, with none chosen, its links removed), written at once.
    void SB_addto_4000Click(QObject* sender);
    // The user's choice of an activity for the shown measure: empty begin
    // and end take the activity's times; the commit then links it.
    void CB_Activity_4000Change();
    // "Add to List": a measure not in the list yet is committed first.
    void SB_AddLocalControlClick(QObject* sender);
    void SB_New_4000Click() { cycle.newRow(SB_New_4000); }
    void SB_Left_4000Click() { cycle.left(SB_Left_4000); }
    void SB_Right_4000Click() { cycle.right(SB_Right_4000); }
    void ASG_4000DblClick();
    void SB_copy_clipboard_4000Click() { cycle.copy(SB_copy_clipboard_4000); }
    void SB_paste_clipboard_4000Click(QObject*) { cycle.paste(); }
    void SB_Order_Up_4000Click() { order.step(1, SB_Order_Up_4000); }
    void SB_Order_Down_4000Click() { order.step(-1, SB_Order_Down_4000); }
    void SB_Delete_LocalControlClick();
    void ASG_localcontrolDblClick();
    void CB_RMM_TitelChange();
    // The user's choice of a catalogue entry: the shown control keeps what
    // was typed for it; a listed entry shows its control, another one an
    // empty form for the control Add to List adds.
    void CB_RMM_TitelSelect();
    void RG_4050Click();
    void RG_4140Click();
    void CB_4040Change();
    void CB_4051Select();
    void CB_4143Select();
    // A click on the filter or ventilation panel: the scroll box takes the focus.
    void P_4000_FilterClick();

    // "[m.n] caption" and the full label with the measure's period.
    QString labelPrefix(int m, int n) const;
    QString fullLabel(const TRMMData& r) const;
    // The measure as a question names it: its full label, and the codes of
    // its local controls when it is the one shown.
    QString measureName(const TRMMData& r) const;

    CodeList codes4035, codes4040, codes4041, codes4050, codes4055, codes4076, codes4081, codes4131, codes4135,
        codes4140, codes4141, filterGroups, filters4052, filters4142;

    // The fixed columns of the two grids the loader sets.
    static GridLayout asgLayout();
    static GridLayout localControlLayout();

    QLabel* L_LFDNR_FirstOrder_4000;
    QLabel* L_Bezeichnung_Firstorder_4000;
    QToolButton* SB_Order_Down_4000;
    QToolButton* SB_Order_Up_4000;

    QLabel* L_4004_LfdNr;
    QToolButton* SB_New_4000;
    QToolButton* SB_OK_4000;
    QToolButton* SB_Left_4000;
    QToolButton* SB_Right_4000;
    QToolButton* SB_copy_clipboard_4000;
    QToolButton* SB_paste_clipboard_4000;
    TComboBox* CB_Activity_4000;
    QToolButton* SpeedButton5;

    QLabel* L_4015;
    TDateEdit* DTP_4015;
    TTimeEdit* TE_4015;
    QLabel* L_4016;
    TDateEdit* DTP_4016;
    TTimeEdit* TE_4016;

    QTabWidget* PC_4000;
    QWidget* Tab_4000_Ventilation;
    QScrollArea* SCB_4000;
    QLabel* L_4035;
    TComboBox* CB_4035;
    QLabel* L_4040;
    TComboBox* CB_4040;
    QLabel* L_4041;
    TComboBox* CB_4041;
    QLabel* L_4042;
    TXEdit* XE_4042;
    QLabel* L_4044;
    TXEdit* XE_4044;
    QFrame* P_4000_Filter;
    QLabel* L_4050;
    TRadioGroup* RG_4050;
    QLabel* L_4055;
    TRadioGroup* RG_4055;
    QFrame* P_4000_FilterClass;
    QLabel* L_4051;
    TComboBox* CB_4051;
    QLabel* L_Filtertyp;
    QLabel* L_4052;
    TComboBox* CB_4052;
    QLabel* L_4090;
    QPlainTextEdit* M_4090;

    QWidget* Tab_4000_Indoorcondition;
    QLabel* L_4070;
    TXEdit* XE_4070;
    QLabel* L_4072;
    TXEdit* XE_4072;
    QLabel* L_4076;
    TComboBox* CB_4076;
    QLabel* L_4078;
    TXEdit* XE_4078;
    QLabel* L_4080;
    TXEdit* XE_4080;
    QLabel* L_4081;
    TComboBox* CB_4081;
    QLabel* L_4095;
    QPlainTextEdit* M_4095;

    QWidget* Tab_4100_localcontrol;
    QScrollArea* SCB_4100;
    QLabel* L_4120;
    TComboBox* CB_RMM_Titel;
    QToolButton* SB_AddLocalControl;
    QToolButton* SB_Delete_LocalControl;
    QPlainTextEdit* M_RMM_definition;
    QLabel* IM_RMM;
    QFrame* P_Show_Vent;
    QLabel* L_4130;
    TXEdit* XE_4130;
    QLabel* L_4131;
    TComboBox* CB_4131;
    QLabel* L_4135;
    TRadioGroup* RG_4135;
    QLabel* L_4140;
    TRadioGroup* RG_4140;
    QLabel* L_4141;
    TComboBox* CB_4141;
    QLabel* L_4144;
    TXEdit* XE_4144;
    QFrame* P_4100_Filterclass;
    QLabel* L_4143;
    TComboBox* CB_4143;
    QLabel* L_4100_Filtertyp;
    QLabel* L_4142;
    TComboBox* CB_4142;
    QLabel* L_4170;
    QPlainTextEdit* M_4170;
    TAlignStringGrid* ASG_localcontrol;

    TAlignStringGrid* ASG_4000;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    // The filter classes of one group (all classes for an empty group).
    CodeList filtersOfGroup(const QString& group) const;
    void refillClasses(QComboBox* combo, CodeList& classes, const QString& group);

private:
    void wire();
    void setUpCycle();
    // The page's own part of showing a measure (after the field table).
    void showExtra(TRMMData& r);
    // The paste's own part: the filter answers, the copied local controls.
    void pasteExtra(const TRMMData& src);
    // The commit's own part: ids, filter answers, local controls, link, tree.
    void afterCommit(TRMMData& r);
    // The filter answers, shown only for a filter ventilation, and read back.
    void showFilter(const TRMMData& r);
    void readFilter(TRMMData& r) const;
    void fillGrid4000();
    void fillGridLocal();
    void fillRmmCombo();
    // The local-control part of a commit: the chosen catalogue entry added,
    // the shown local control written, the list stored at once with its
    // measure when that is not stored yet.
    void commitLocalControl(TRMMData& owner);
    // The local controls listed are those stored (right after a read or a delete).
    void keepStoredControls();
    // The local control the fields belong to; nullptr while none is shown.
    TRMMClassesData* shownControl() const;
    // The fields of the local-control form into a control, and a control's
    // values into those fields.
    void readLocalFields(TRMMClassesData& d) const;
    void showLocalFields(const TRMMClassesData& d);
    // The key ("LID/LCID") of the measure shown, or of the one its commit
    // makes when the form shows a new measure; empty when none.
    QString shownMeasureKey() const;
    // The location of the open series whose measures the page lists;
    // nullptr when the series has none.
    const TLocationData* shownLocation() const;
    // The same into the shown control, the fields the user changed noted.
    void takeLocalFields(TRMMClassesData& d);
    friend class LocalControlInput;
    void clearLocalValues();
    void clearLocalPart();
    void selectRecordNodes(const TRMMData& r);
    void askDeleteLocalControl();
    QString caption() const;
    void markEdited() { edited_ = true; }

    bool edited_ = false;   // the measure's fields were typed into since shown
    bool addingControl_ = false;   // "Add to List" runs the commit
    bool linkChosen_ = false; // the user chose the activity of the shown measure
    int shownLocal_ = 0;    // running number of the local control shown
    int lastShownLocal_ = 0; // the one shown before a new catalogue entry was chosen
    QWidget* header_ = nullptr; // the numbers, commands and period above the sheets
    // What the room kept for the hidden local-control panels was last made of.
    QList<int> keptRoomKey_;
};

} // namespace kelpo
