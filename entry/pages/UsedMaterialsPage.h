#pragma once
// The used materials of the series (TS_5300): which products of the
// materials page were used in which activity. The rows of one activity form
// a group; the page shows one group, its position in L_5300_lfdnr (the
// count of groups + 1 for a new group that has no line yet).
//
// A line whose product is no longer among the materials gets no grid row,
// so the grid keeps a map from its rows to the lines of the group: Change
// and Delete act on the mapped line.
//
// The fields of a line are a record like any other page's: the shown line
// runs on the record cycle (Change is its OK), so that a navigation click,
// Ctrl+S, the group steps and a click on another line commit what was typed
// into it, or refuse with the page's message and keep it shown. Fields typed
// while no line is shown are a new line, added as Add to List adds it.
#include "core/TreeModel.h"
#include "entry/pages/CodeListBinding.h"
#include "entry/pages/EntryPage.h"
#include "entry/pages/RecordCycle.h"

#include "core/UsedMaterialData.h"

#include <QPointer>
#include <memory>
#include <vector>

class QLabel;
class QLineEdit;
class QToolButton;
class TComboBox;

namespace kelpo {

class TAlignStringGrid;
class TreeNode;
class TXEdit;

class UsedMaterialsPage : public EntryPage {
    Q_OBJECT
public:
    UsedMaterialsPage(const EntryPageSpec& spec, TSeriesState& series, EntryServices& services,
                      QWidget* parent = nullptr);

    void load() override { load_5300(); }
    // The shown line's edits into the group (or a typed new line added);
    // a refusal raises SilentAbort, which ends the save that asked for it.
    void commitShownRow(QObject* sender) override { lines.commit(sender); }
    TabSave save(QObject* sender) override;
    // The Delete command on this page (entry/pages/RecordDelete.cpp).
    void deleteRecord(QObject* sender) override;
    void reload() override { load_5300(); }
    void clear() override
    {
        clear_5300();
        markLineShown(0);
    }

    void load_5300();
    void cancel(QObject* sender) override;
    std::vector<RecordInput*> recordInputs() override { return {&lines}; }
    // The group shown: the element of the group list at L_5300_lfdnr;
    // nullptr for none.
    TUsedMaterialList* shownGroup() const;
    // The shown group, or the new group that has no line yet.
    TUsedMaterialList* currentGroup() const;

    // Shows group n (1-based) with its number, grid and first line: the one
    // way the page changes the group it shows.
    void showGroup(int n);
    // The group of the finding (the AID of its lines first), then its line
    // of the product (second).
    void showFinding(const FindingKeys& keys) override;
    void zeige_5300(TUsedMaterialList& group);
    void zeige_5300_material(TUsedMaterialData* line);
    void clear_5300();
    // The grid from the group; the lines behind the rows in rowLines.
    void fill_ASG_5300(const TUsedMaterialList& group);
    // This page's activity chooser and the activity code list (label=AID)
    // from the series' activities.
    void fill_activity_combos();

    // New: a group for an activity that has none; without such an
    // activity it says why there is none and what to use instead.
    void SP_New_5300Click();
    static QString noActivityForNewGroup(bool noActivities);
    void SB_Left_5300Click();
    void SB_Right_5300Click();
    void SB_Add_MaterialClick();
    void SB_Refresh_MaterialClick();
    void SB_Delete_MaterialClick();
    void SB_Addto_5300Click();
    void ASG_5300Click();
    void CB_7016_5300Change();
    void CB_Activity_5300Change();

    // The line behind grid row `row`; nullptr for none.
    TUsedMaterialData* lineOfRow(int row) const;
    // "[g] caption (n)": the group's label in the activity tree.
    QString groupLabel(int position, int lines) const;
    TreeNode* selectedActivityNode() const { return selectedActivityNode_; }

    CodeList codes5310;
    CodeList codes5321;
    CodeList codesActivity;
    std::vector<TUsedMaterialData*> rowLines;

    QLabel* L_5300_lfdnr = nullptr;
    QToolButton *SP_New_5300 = nullptr, *SB_Left_5300 = nullptr, *SB_Right_5300 = nullptr;
    QLabel* L_Activity_5300 = nullptr;
    TComboBox* CB_Activity_5300 = nullptr;
    QLineEdit* E_Activity_5300 = nullptr;
    QLineEdit* E_AID = nullptr;
    QLabel* L_7017_5300 = nullptr;
    TComboBox* CB_7016_5300 = nullptr;
    QLabel* L_7007_5300 = nullptr;
    QLineEdit* E_7007_5300 = nullptr;
    QLabel* L_7014_5300 = nullptr;
    QLineEdit* E_7014_5300 = nullptr;
    QLabel* L_7030_5300 = nullptr;
    QLineEdit* E_7030_5300 = nullptr;
    QLabel* L_7010_5300 = nullptr;
    QLineEdit* E_7010_5300 = nullptr;
    QLabel* L_5333 = nullptr;
    TXEdit* XE_7071 = nullptr;
    QLabel* L_5310 = nullptr;
    TComboBox* CB_5310 = nullptr;
    QLabel* L_5320 = nullptr;
    TXEdit* XE_5320 = nullptr;
    QLabel* L_5321 = nullptr;
    TComboBox* CB_5321 = nullptr;
    QToolButton *SB_Add_Material = nullptr, *SB_Refresh_Material = nullptr, *SB_Delete_Material = nullptr,
                *SB_Addto_5300 = nullptr;
    TAlignStringGrid* ASG_5300 = nullptr;

    // The lines of the group shown: the shown line's 1-based position in
    // its group in a hidden label ("0" none).
    RecordCycle<TUsedMaterialData> lines;
    QLabel* L_5300_line = nullptr;

private:
    void setUpLines();
    // A line appended to the shown group (the group joins the list with its
    // first line, which fixes the group's activity).
    TUsedMaterialData* appendLine();
    TUsedMaterialList* groupForNewLine();
    std::unique_ptr<TUsedMaterialData> newLine(const TUsedMaterialList& group, int position);
    // Product and activity given, the product in no other line of the group.
    bool lineAcceptable();
    // The name of a product of the series, its number when it has none.
    QString productName(qint64 product) const;
    void lineCommitted(TUsedMaterialData& line, bool appended);
    // The fields as they are now are the shown line (or an untouched new one).
    void markLineShown(int n);
    // After Add to List: an empty form for the next line.
    void startNextLine();
    QWidget* lineForm_ = nullptr;
    TUsedMaterialList noLines_;
    // Left and Right: save, then the group at position + step.
    void stepGroup(QObject* sender, int step);
    // Use, amount and unit of the fields into the line.
    void readLineFields(TUsedMaterialData& line) const;
    // The grid row from the fields.
    void writeRow(int row);
    // Message 31 for a product a line of the group holds; for the shown
    // line's own product it says which commands store the line's change.
    QString alreadyUsedMessage(qint64 product) const;
    // Whether the product and activity needed for a line are given (else
    // message 34).
    bool lineInputGiven() const;
    QString navigationCaption() const;
    // The group's node in the activity tree relabelled and alone selected.
    void markGroupNode(int position, int lines);

    std::unique_ptr<TUsedMaterialList> newGroup_;
    TreeNodePointer selectedActivityNode_;
};

} // namespace kelpo
