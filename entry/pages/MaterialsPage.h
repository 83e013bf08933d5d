#pragma once
// The materials of the series (TS_7000): products and their ingredients,
// shown as the tree Tree_7000_Materials (root "Material", a node per product,
// below it a node per ingredient) beside the fields of the chosen material.
//
// OK commits the shown material and saves the whole page at once; a new
// product or ingredient gets its product id when it is created. Product ids
// are user id x 1,000,000 + a running number that is never handed out twice
// while the window lives (runMat of the series state survives loads).
#include "core/TreeModel.h"
#include "entry/pages/CodeListBinding.h"
#include "entry/pages/EntryPage.h"
#include "entry/pages/RecordCycle.h"

#include <QPointer>

class QGroupBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QRadioButton;
class QScrollArea;
class QToolButton;
class TComboBox;
class TMaterialsData;

namespace kelpo {

class TRadioGroup;
class TreeNode;
class TreeView;
class TXEdit;

class MaterialsPage : public EntryPage {
    Q_OBJECT
public:
    MaterialsPage(const EntryPageSpec& spec, TSeriesState& series, EntryServices& services,
                  QWidget* parent = nullptr);

    void load() override { load_7000(); }
    TabSave save(QObject* sender) override;
    // The Delete command on this page (entry/pages/RecordDelete.cpp).
    void deleteRecord(QObject* sender) override;
    void reload() override { load_7000(); }
    void clear() override { clear_7000(); }

    void load_7000();
    void commitShownRow(QObject* sender) override { SB_OK_7000Click(sender); }
    void cancel(QObject*) override { cycle.cancel(); }
    void paste(QObject*) override { cycle.paste(); }
    std::vector<RecordInput*> recordInputs() override { return {&cycle}; }
    // The material of the finding (its MATRUN first).
    void showFinding(const FindingKeys& keys) override;
    void resetTrees() override;

    // Shows one material: the one way the page changes the material it
    // shows (the cycle's show).
    void zeige_7000(TMaterialsData* material);
    void clear_7000();
    // Commits the shown material (the first product when the list is empty)
    // and saves the page. False when nothing was committed.
    bool SB_OK_7000Click(QObject* sender);
    // The CAS edit on leaving: digits typed alone put into their groups, an
    // incomplete number marked at the field.
    void showCasNumber();
    void markCasNumber(bool incomplete);
    void SB_7000_Add_ingredientClick();
    void Tree_7000_MaterialsSelectShape(TreeNode* node);
    void Tree_7000_MaterialsClickShape(TreeNode* node);
    void RB_7010_yesClick();
    void RB_7010_noClick();
    void RB_7014_yesClick();
    void RB_7014_noClick();
    void SP_Substance_LinkClick();
    // The product form chosen: its dependent fields shown or hidden.
    void CB_7030Select();

    // The node the commands work on (the one chosen or made last).
    TreeNode* currentNode() const { return current_; }
    // The record cycle over liste_Materials.
    RecordCycle<TMaterialsData> cycle;
    // The text "Website could not be opened!" is the page's own.
    static QString websiteFailure();

    static constexpr int kProductColour = 9605758;
    static constexpr int kIngredientColour = 7576979;
    static constexpr int kLabelColour = 12500410;

    CodeList codes7023, codes7024, codes7026, codes7030, codes7031, codes7032, codes7035, codes7037, codes7040,
        codes7046, codes7050, codes7061, codes7086, codes7088;

    QScrollArea* SCB_7000 = nullptr;
    TreeView* Tree_7000_Materials = nullptr;
    QLabel* L_7002_Lfdnr = nullptr;
    QToolButton *SB_OK_7000 = nullptr, *SB_7000_New_Material = nullptr, *SB_Left_7000 = nullptr,
                *SB_Right_7000 = nullptr, *SB_copy_clipboard_7000 = nullptr, *SB_paste_clipboard_7000 = nullptr,
                *SB_7000_Choose_Material = nullptr;
    QWidget* P_ingredient = nullptr;
    QToolButton* SB_7000_Add_ingredient = nullptr;
    QLabel* L_Material_Information = nullptr;
    QLabel* L_Nano_Type = nullptr;
    QGroupBox* GB_Material_Confidential = nullptr;
    QLabel *L_7016 = nullptr, *L_7017 = nullptr, *L_7018 = nullptr;
    QLineEdit *E_7016 = nullptr, *E_7017 = nullptr, *E_7018 = nullptr, *E_7019 = nullptr, *E_7020 = nullptr;
    QToolButton* SP_Substance_Link = nullptr;
    QLabel* L_7021 = nullptr;
    QLineEdit* ME_7021 = nullptr;
    QLabel *L_7010 = nullptr, *L_7014 = nullptr;
    QRadioButton *RB_7010_yes = nullptr, *RB_7010_no = nullptr, *RB_7014_yes = nullptr, *RB_7014_no = nullptr;
    QLabel *L_7023 = nullptr, *L_7024 = nullptr, *L_7025 = nullptr, *L_7030 = nullptr, *L_7031 = nullptr,
           *L_7032 = nullptr, *L_7035 = nullptr, *L_7036 = nullptr, *L_7040 = nullptr, *L_7041 = nullptr,
           *L_Dim_7041 = nullptr, *L_7045 = nullptr, *L_7050 = nullptr, *L_7060 = nullptr, *L_7071 = nullptr,
           *L_7080 = nullptr, *L_Dim_7080 = nullptr, *L_7082 = nullptr, *L_Dim_7082 = nullptr, *L_7086 = nullptr,
           *L_7088 = nullptr, *L_7090 = nullptr;
    TComboBox *CB_7023 = nullptr, *CB_7024 = nullptr, *CB_7026 = nullptr, *CB_7030 = nullptr, *CB_7031 = nullptr,
              *CB_7032 = nullptr, *CB_7035 = nullptr, *CB_7037 = nullptr, *CB_7040 = nullptr, *CB_7046 = nullptr,
              *CB_7050 = nullptr, *CB_7061 = nullptr;
    TXEdit *XE_7025 = nullptr, *XE_7036 = nullptr, *XE_7041 = nullptr, *XE_7045 = nullptr, *XE_7060 = nullptr,
           *XE_7071 = nullptr, *XE_7080 = nullptr, *XE_7082 = nullptr;
    TRadioGroup *RG_7086 = nullptr, *RG_7088 = nullptr;
    QPlainTextEdit* M_7090 = nullptr;

private:
    // An unnamed new product that is no longer shown leaves list and tree.
    void dropUnnamedNewProduct();
    void init_7000();
    // A new material with its running numbers and product id appended to the
    // list; nullptr (nothing appended) when no running number could be read.
    TMaterialsData* appendMaterial(int ingredient, qint64 parent);
    TreeNode* addMaterialNode(TreeNode* parent, const QString& text, int tag, bool ingredient);
    void setUpCycle();
    // The cycle's parts: the check of a commit (name, CAS number), the
    // commit into the tree and the save, the show and the paste.
    bool checkShown7000();
    void committed7000(TMaterialsData& m, bool created);
    void shown7000(const TMaterialsData& m);
    void pasted7000(const TMaterialsData& src);
    void showProductFields(bool product);
    void applyProductForm(int code);
    void applyNanoFields();
    void setInformation(int tag, int colour);
    // The nanomaterial label's tag, untranslated.
    void tagNanoType();
    void setNanoTypeTag();
    void selectOnly(TreeNode* node);
    void colourLabels(int colour);
    void retranslate();

    TreeNodePointer current_;
    bool ingredientShown_ = false;
};

} // namespace kelpo
