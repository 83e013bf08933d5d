#pragma once
// The locations page (TS_2000): the locations of the series' premise, with
// the pictures ("LB") and documents ("LG") attached to each.
#include "entry/pages/EntryPage.h"
#include "entry/pages/CodeListBinding.h"
#include "entry/pages/GridLayout.h"
#include "entry/pages/RecordCycle.h"

#include "core/LocationData.h"

class QLabel;
class QListWidget;
class QPlainTextEdit;
class QToolButton;
class TComboBox;

namespace kelpo {

class FileAttachments;
class TAlignStringGrid;
class TRadioGroup;
class TXEdit;

class LocationsPage : public EntryPage {
    Q_OBJECT
public:
    LocationsPage(const EntryPageSpec& spec, TSeriesState& series, EntryServices& services, QWidget* parent = nullptr);

    // load_2000: texts and code lists when first needed, the locations of the
    // series, the RMM node below the locations node while there are any.
    void load() override;
    // init_2000.
    void init_2000();
    // Writes liste_locations; with the Save button a failed write reloads.
    TabSave save(QObject* sender) override;
    // The Delete command on this page (entry/pages/RecordDelete.cpp).
    void deleteRecord(QObject* sender) override;
    void clear() override { clear_2000(); }
    void commitShownRow(QObject* sender) override { SB_OK_2000Click(sender); }
    void cancel(QObject* sender) override;
    void paste(QObject* sender) override { SB_paste_clipboard_2000Click(sender); }
    std::vector<RecordInput*> recordInputs() override { return {&cycle}; }
    // The location of the finding (its id first).
    void showFinding(const FindingKeys& keys) override;

    // The record cycle over liste_locations.
    RecordCycle<TLocationData> cycle;

    // Shows location n (1-based) with its number, index and grid line: the
    // one way the page changes the location it shows.
    void showLocation(int n) { cycle.show(n); }
    void zeige_2000(TLocationData& location);
    void clear_2000();
    void fill_ASG_2000();
    // Shows the grid's current line without committing the shown location.
    void ASG_2000DblClick();
    // Commits the shown location into the list; an empty form commits nothing.
    void SB_OK_2000Click(QObject* sender);
    void SB_New_2000Click();
    void SB_Right_2000Click();
    void SB_left_2000Click();
    void SB_copy_clipboard_2000Click();
    // Everything of the copied location but its name and files.
    void SB_paste_clipboard_2000Click(QObject* sender);
    // Length x width x height into CB_2020 when all three are given.
    void calc_volume_2000();
    // Leaving the workers inside: never more than the workers.
    void XE_2031Exit();

    // Shows the attachment lists of the location shown; set by the
    // attachment lists, empty until then.
    std::function<void(TLocationData&)> showLocationFiles;

    // Columns of ASG_2000: the three ids, number, kind, volume, name.
    GridLayout asgLayout() const;

protected:
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void setUpCycle();
    void bindFieldRules();
    void zeigeExtra(TLocationData& row);

public:

    CodeList codes2004;
    CodeList codes2020;
    CodeList codes2040;
    CodeList codes2540;

    QWidget* SB_2000;  // the field area; entering it enables Cancel

    QLabel* L_2000_lfdNr;
    QLabel* L_2003;
    TXEdit* XE_2003;
    QLabel* L_2004;
    TComboBox* CB_2004;
    QLabel* L_2005;
    TXEdit* XE_2005;
    QLabel* L_2006;
    QPlainTextEdit* M_2006;
    QLabel* L_2007;
    QPlainTextEdit* M_2007;
    QLabel* L_2015;
    TXEdit* XE_2015;
    QLabel* L_2016;
    TXEdit* XE_2016;
    QLabel* L_2017;
    TXEdit* XE_2017;
    QLabel* L_2020;
    TComboBox* CB_2020;
    QLabel* L_2030;
    TXEdit* XE_2030;
    QLabel* L_2031;
    TXEdit* XE_2031;
    QLabel* L_2040;
    TComboBox* CB_2040;
    QLabel* L_2050;
    QPlainTextEdit* M_2050;

    QToolButton* SB_New_2000;
    QToolButton* SB_OK_2000;
    QToolButton* SB_left_2000;
    QToolButton* SB_Right_2000;
    QToolButton* SB_copy_clipboard_2000;
    QToolButton* SB_paste_clipboard_2000;

    QLabel* L_G_2000;
    QLabel* L_2000_ID_Text;
    TAlignStringGrid* ASG_2000;

    // The two attachment lists of a location: pictures and documents.
    QLabel* L_2010;
    QListWidget* LB_2010;
    QToolButton* SB_2010;
    QWidget* P_2010;
    TXEdit* xe_2010;
    QPlainTextEdit* M_2010;
    TRadioGroup* RG_2540_LB;
    QToolButton* SB_2010_1;
    QToolButton* SB_2010_2;
    QToolButton* SB_2010_3;
    QToolButton* SB_2010_4;
    QLabel* L_2011;
    QListWidget* LB_2011;
    QToolButton* SB_2011;
    QWidget* P_2011;
    TXEdit* XE_2011;
    QPlainTextEdit* M_2011;
    TRadioGroup* RG_2540_LG;
    QToolButton* SB_2011_1;
    QToolButton* SB_2011_2;
    QToolButton* SB_2011_3;
    QToolButton* SB_2011_4;
    FileAttachments* filesLB = nullptr;
    FileAttachments* filesLG = nullptr;

private:
    void bindAttachments();
};

} // namespace kelpo
