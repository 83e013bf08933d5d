#pragma once
// The workers page (TS_8000): the exposed workers of the series.
#include "entry/pages/EntryPage.h"
#include "entry/pages/GridLayout.h"

class QLabel;
class QPlainTextEdit;
class QToolButton;
class TComboBox;

namespace kelpo {

class TAlignStringGrid;
class TRadioGroup;
class TXEdit;

class WorkersPage : public EntryPage {
    Q_OBJECT
public:
    WorkersPage(const EntryPageSpec& spec, TSeriesState& series, EntryServices& services, QWidget* parent = nullptr);

    // load_8000: texts and code lists when first needed, the workers of the
    // series, the worker selector of the exposure times and the worker-times
    // node while there are workers.
    void load() override;
    // init_8000.
    void init_8000();
    // Writes liste_workers; with the Save button a failed write reloads.
    TabSave save(QObject* sender) override;
    // The Delete command on this page (entry/pages/RecordDelete.cpp).
    void deleteRecord(QObject* sender) override;
    void clear() override { clear_8000(); }

    // fill_CB_5808: the worker selector list, "-1" and then one line per
    // worker: job name [" [" number "]"] "=" WID.
    void fill_CB_5808();

    // Steps of the record cycle, built with it.
    virtual void clear_8000() {}
    virtual void fill_ASG_8000() {}
    virtual void ASG_8000DblClick() {}

    // Columns of ASG_8000: MID, WID, number, job, occupation, trained, remark.
    GridLayout asgLayout() const;

    QLabel* L_8000_LfdNr;
    QLabel* L_8020;
    TXEdit* XE_8020;
    QLabel* L_8021;
    TXEdit* XE_8021;
    QLabel* L_8022;
    TXEdit* XE_8022;
    QToolButton* SB_8022;
    QPlainTextEdit* M_8022;
    QLabel* L_8030;
    TComboBox* CB_8030;
    QLabel* L_8032;
    TRadioGroup* RG_8032;
    QLabel* L_8052;
    TRadioGroup* RG_8052;
    QLabel* L_8056;
    TRadioGroup* RG_8056;
    QLabel* L_8057;
    TRadioGroup* RG_8057;
    QLabel* L_8058;
    TRadioGroup* RG_8058;
    QLabel* L_8090;
    QPlainTextEdit* M_8090;

    QToolButton* SB_8000_New;
    QToolButton* SB_OK_8000;
    QToolButton* SB_Left_8000;
    QToolButton* SB_Right_8000;
    QToolButton* SB_copy_clipboard_8000;
    QToolButton* SB_paste_clipboard_8000;

    QLabel* L_G_8000;
    TAlignStringGrid* ASG_8000;
};

} // namespace kelpo
