#pragma once
// The samples page (TS_3000) and the sample points page (TS_3100): the
// samples of the series, and the links of one sample to the activities.
#include "entry/pages/EntryPage.h"
#include "entry/pages/GridLayout.h"

#include <QStringList>

class QFrame;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QToolButton;
class TComboBox;
class TPoints;
class TSampleData;

namespace kelpo {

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

    // Steps of the record cycle, built with it.
    virtual void clear_3000() {}
    virtual void zeige_3000(TSampleData& /*sample*/) {}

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
    void clear() override { clear_3100(); }

    // Steps of the record cycle, built with it.
    virtual void clear_3100() {}
    virtual void zeige_3100(TPoints& /*point*/) {}

    // The columns of ASG_3100 the loader sets.
    GridLayout asgLayout() const;

    QLabel* L_FirstOrder_3100;
    QLabel* L_LFDNR_FirstOrder_3100;
    QLabel* L_Bezeichnung_FirstOrder_3100;
    QLabel* L_3102_MPID;
    QToolButton* SB_Order_Down_3100;
    QToolButton* SB_Order_Up_3100;

    QLabel* L_3102_lfdnr;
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
    TTimeEdit* TE_3114;
    QLabel* L_3115;
    TTimeEdit* TE_3115;
    QLabel* L_3125;
    TTimeEdit* TE_3125;
    QLabel* L_3126;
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
};

} // namespace kelpo
