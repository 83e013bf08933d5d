#pragma once
// The used materials of the series (TS_5300): which products of the
// materials page were used in which activity. The rows of one activity form
// a group; the page shows one group, its position in L_5300_lfdnr.
//
// The show and clear steps (zeige_5300_material, clear_5300) and
// fill_activity_combos are hooks the page's commands fill in.
#include "entry/pages/EntryPage.h"

#include "core/UsedMaterialData.h"

class QLabel;
class QLineEdit;
class QToolButton;
class TComboBox;

namespace kelpo {

class TAlignStringGrid;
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
    // The group shown: the element of the group list at L_5300_lfdnr;
    // nullptr for none.
    TUsedMaterialList* shownGroup() const;

    // Hooks of the page's commands.
    virtual void clear_5300() {}
    virtual void zeige_5300_material(TUsedMaterialData* /*line*/) {}
    virtual void fill_activity_combos() {}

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
};

} // namespace kelpo
