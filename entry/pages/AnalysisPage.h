#pragma once
// The analysis values of one sample (TS_9000): one value panel per value of
// the sample, each a copy of the hidden template P_Value_0 in ScrollBox1
// (the copies are built by the value-panel container), and the sample's
// files ("SG" attachments) in the file panel P_9000_Datei.
//
// ScrollBox1 is a scroll area; the template and the value panels are
// children of its widget(), stacked top to bottom.
//
// The show step (zeige_9000) and the commit of the panels into the value
// list (SB_OK_9000Click) are hooks the value panels fill in.
#include "entry/pages/EntryPage.h"

#include <functional>

class QLabel;
class QListWidget;
class QPlainTextEdit;
class QPushButton;
class QScrollArea;
class QToolButton;
class TComboBox;

namespace kelpo {

class FileAttachments;
class TRadioGroup;
class TXEdit;

class AnalysisPage : public EntryPage {
    Q_OBJECT
public:
    AnalysisPage(const EntryPageSpec& spec, TSeriesState& series, EntryServices& services,
                 QWidget* parent = nullptr);

    void load() override { load_9000(); }
    // Commits the panels, then writes the values of the sample shown, also
    // when there are none left.
    TabSave save(QObject* sender) override;
    void reload() override { load_9000(); }

    void load_9000();
    // The widget inside ScrollBox1 that holds the template and the panels.
    QWidget* valuePanelHost() const;

    // Hooks of the value panels. Showing a sample ends with its files
    // (refillSampleFiles).
    virtual void zeige_9000()
    {
        if (refillSampleFiles)
            refillSampleFiles();
    }
    // The file preview closed and LB_9014 refilled with the files of the
    // sample shown; set by the sample's attachment list.
    std::function<void()> refillSampleFiles;
    // Id of the sample at L_LFDNR_FirstOrder_9000; "" for none.
    QString shownSampleId() const;
    virtual void SB_OK_9000Click(QObject* /*sender*/) {}

    // ---- The page ----
    QLabel* L_Samples_9000 = nullptr;
    TComboBox* CB_Samples_9000 = nullptr;
    QLabel* L_LFDNR_FirstOrder_9000 = nullptr;
    QToolButton *SB_Order_Down_9000 = nullptr, *SB_Order_Up_9000 = nullptr, *SB_VID_Add = nullptr,
                *SB_Close_All = nullptr, *SB_Open_All = nullptr;
    QScrollArea* ScrollBox1 = nullptr;

    // ---- Files of the sample ----
    QWidget* P_9000_Datei = nullptr;
    QWidget* P_9012 = nullptr;
    QLabel* L_9090 = nullptr;
    QListWidget* LB_9014 = nullptr;
    QToolButton* SB_9014 = nullptr;
    QWidget* P_9000_Datei_1 = nullptr;
    QWidget* P_9014 = nullptr;
    TXEdit* XE_9014 = nullptr;
    QPlainTextEdit* M_9014 = nullptr;
    QLabel* L_2540_4 = nullptr;
    TRadioGroup* RG_2540_4 = nullptr;
    QToolButton *Sp_9012_1 = nullptr, *Sp_9012_2 = nullptr, *Sp_9012_3 = nullptr, *Sp_9012_4 = nullptr;
    FileAttachments* filesSG = nullptr;

    // ---- The template value panel ----
    QWidget* P_Value_0 = nullptr;
    QWidget* P_Titel_VID_0 = nullptr;
    QLabel* L_lfdnr_9000_VID_0 = nullptr;
    QToolButton *SB_Open_0 = nullptr, *SB_Close_0 = nullptr, *SB_Delete_Value_0 = nullptr;
    QLabel* L_Value_0 = nullptr;
    TRadioGroup* RG_Qualitativ_0 = nullptr;
    QWidget* P_Haupt_VID_0 = nullptr;
    QLabel* L_9010_0 = nullptr;
    QToolButton* SB_Analysis_method_0 = nullptr;
    TXEdit* XE_9010_0 = nullptr;
    QPlainTextEdit* M_9011_0 = nullptr;
    QLabel* L_9019_0 = nullptr;
    QPlainTextEdit* M_9019_0 = nullptr;
    QWidget* P_Qualitativ_0 = nullptr;
    QLabel* L_9030_0 = nullptr;
    TRadioGroup* RG_Likeli_0 = nullptr;
    QLabel* L_9029_0 = nullptr;
    TXEdit* XE_QUA_Value_0 = nullptr;
    QLabel* L_Dim_QU_Value_0 = nullptr;
    TComboBox* CB_QUA_Dim_0 = nullptr;
    QWidget* P_Quantitativ_0 = nullptr;
    QLabel* L_9032_0 = nullptr;
    TXEdit* XE_Quantitativ_0 = nullptr;
    TComboBox* CB_Quantitativ_Dim_0 = nullptr;
    QLabel* L_9046_0 = nullptr;
    TXEdit* XE_Nachweis_0 = nullptr;
    TComboBox* CB_Nachweis_Dim_0 = nullptr;
    QLabel* L_9069_0 = nullptr;
    TXEdit* XE_Standard_0 = nullptr;
    QPushButton* B_Labor_0 = nullptr;
    QWidget* P_Labor_0 = nullptr;
    QLabel* L_9066_0 = nullptr;
    TXEdit* XE_Lab_Value_0 = nullptr;
    TComboBox* CB_Labor_Dim_0 = nullptr;
    QWidget* P_Labor_Berechnung = nullptr;
    QLabel *L_Volumen_Value_0 = nullptr, *L_Volumen_Dim_0 = nullptr, *L_Time_Value_0 = nullptr,
           *L_Time_Dim_0 = nullptr, *L_Geteilt_klein_0 = nullptr, *L_Geteilt_gross_0 = nullptr;
    QPushButton* B_Berechnen_0 = nullptr;

private:
    void buildTemplate(QWidget* host);
    void buildFiles(QWidget* parent);
};

} // namespace kelpo
