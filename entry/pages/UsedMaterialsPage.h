#pragma once
// The used materials of the series (TS_5300): which products of the
// materials page were used in which activity. The rows of one activity form
// a group; the page shows one group, its position in L_5300_lfdnr (the
// count of groups + 1 for a new group that has no line yet).
//
// A line whose product is no longer among the materials gets no grid row,
// so the grid keeps a map from its rows to the lines of the group: Change
// and Delete act on the mapped line.
#include "entry/pages/CodeListBinding.h"
#include "entry/pages/EntryPage.h"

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
    TabSave save(QObject* sender) override;
    // The Delete command on this page (entry/pages/RecordDelete.cpp).
    void deleteRecord(QObject* sender) override;
    void reload() override { load_5300(); }
    void clear() override { clear_5300(); }

    void load_5300();
    void cancel(QObject* sender) override;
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

    void SP_New_5300Click();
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

private:
    // Left and Right: save, then the group at position + step.
    void stepGroup(QObject* sender, int step);
    // Use, amount and unit of the fields into the line.
    void readLineFields(TUsedMaterialData& line) const;
    // The grid row from the fields.
    void writeRow(int row);
    // Whether the product and activity needed for a line are given (else
    // message 34).
    bool lineInputGiven() const;
    QString navigationCaption() const;
    // The group's node in the activity tree relabelled and alone selected.
    void markGroupNode(int position, int lines);

    std::unique_ptr<TUsedMaterialList> newGroup_;
    QPointer<TreeNode> selectedActivityNode_;
};

} // namespace kelpo
