#pragma once
// The workers page (TS_8000): the exposed workers of the series.
#include "entry/pages/EntryPage.h"
#include "entry/pages/CodeListBinding.h"
#include "entry/pages/GridLayout.h"
#include "entry/pages/RecordCycle.h"

#include "core/WorkerData.h"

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
    void commitShownRow(QObject* sender) override { SB_OK_8000Click(sender); }
    // The worker of the shown number again; "0" reloads the page.
    void cancel(QObject* sender) override;
    void paste(QObject* sender) override { SB_paste_clipboard_8000Click(sender); }
    std::vector<RecordInput*> recordInputs() override { return {&cycle}; }
    // The worker of the finding (its WID first).
    void showFinding(const FindingKeys& keys) override;

    // fill_CB_5808: the worker selector list, "-1" and then one line per
    // worker: job name [" [" number "]"] "=" WID.
    void fill_CB_5808();

    // The record cycle over liste_workers.
    RecordCycle<TworkerData> cycle;
    // Shows worker n (1-based) with its number, index and grid line: the
    // one way the page changes the worker it shows.
    void showWorker(int n) { cycle.show(n); }

    void zeige_8000(TworkerData& worker);
    void clear_8000();
    void fill_ASG_8000();
    // Shows the worker of the grid's current line without committing.
    void ASG_8000DblClick();
    // Commits the shown worker; nothing without a job name.
    void SB_OK_8000Click(QObject* sender);
    // The grid marks the worker shown; a new one, not listed yet, none.
    void markShownLine();
    void SB_8000_NewClick();
    void SB_Left_8000Click();
    void SB_Right_8000Click();
    void SB_copy_clipboard_8000Click();
    // Everything of the copied worker but the worker number.
    void SB_paste_clipboard_8000Click(QObject* sender);
    // The occupation picker, modally.
    void SB_8022Click();
    // Leaving the occupation code: its title, or the code emptied.
    void XE_8022Exit();

    // The ISCO-08 title of a code in the current language; empty for none.
    static QString occupationTitle(const QString& code);

    CodeList codes8030;
    CodeList codes8032;
    CodeList codes8052;
    CodeList codes8056;
    CodeList codes8057;
    CodeList codes8058;

    // Columns of ASG_8000: MID, WID, number, job, occupation, trained, remark.
    GridLayout asgLayout() const;

    QWidget* SB_8000;  // the field area; entering it enables Cancel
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

protected:
    void showEvent(QShowEvent* event) override;

private:
    void setUpCycle();
    void bindFieldRules();
};

} // namespace kelpo
