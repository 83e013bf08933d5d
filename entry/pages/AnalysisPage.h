#pragma once
// The analysis values of one sample (TS_9000): one value panel per value of
// the sample, each a copy of the hidden template P_Value_0 (value panel
// number 0) in ScrollBox1, built, sorted and removed by the panel manager
// `vid`; the sample's files ("SG" attachments) in the file panel P_9000_Datei.
//
// ScrollBox1 is a scroll area; the template and the value panels are
// children of its widget(), stacked top to bottom.
//
// The page has no single-record form: the commit (SB_OK_9000Click) turns the
// panels into the series' liste_TEM, the save writes that list for the
// sample shown.
#include "core/Tem.h"
#include "entry/pages/CodeListBinding.h"
#include "entry/pages/EntryPage.h"

#include <functional>
#include <memory>

class QLabel;
class QListWidget;
class QPlainTextEdit;
class QScrollArea;
class QToolButton;
class TComboBox;
class TSampleData;
class TValuePanel;
class TVid_Panel;

namespace kelpo {

class FileAttachments;
class TRadioGroup;
class TXEdit;

class AnalysisPage : public EntryPage {
    Q_OBJECT
public:
    AnalysisPage(const EntryPageSpec& spec, TSeriesState& series, EntryServices& services,
                 QWidget* parent = nullptr);
    ~AnalysisPage() override;

    void load() override { load_9000(); }
    // Commits the panels, then writes the values of the sample shown, also
    // when there are none left; with the Save button a failed write reloads.
    TabSave save(QObject* sender) override;
    // The Delete command on this page (entry/pages/RecordDelete.cpp).
    void deleteRecord(QObject* sender) override;
    void reload() override { load_9000(); }
    QHash<QString, QString> partIdentities() const override;
    // The file preview is the same row only while the file is stored as read.
    PartProof partProof(const QString& part) const override;
    void showParts(const QHash<QString, QString>& read) override;
    // "Value 1 (Mass concentration) of sample [1]".
    QString partCaption(const QString& part) const override;

    void load_9000();
    // The sample at the position in L_LFDNR_FirstOrder_9000: its flow and
    // time on the template's calculation labels, its value panels, its files.
    void zeige_9000();
    // One panel per row of liste_TEM, filled from the row.
    void build_VID_panels();
    // The panels into liste_TEM, numbered in display order.
    void SB_OK_9000Click(QObject* sender);
    // The sample's panels built anew with names from 1 (sample change, order
    // buttons, the delete of the sample's values).
    void showSampleAfresh();

    void SB_VID_AddClick();
    void SB_Analysis_methodClick(TValuePanel* panel);
    // Enter in a panel's method edit: the method by its short title.
    void XE_9010_KeyPress(TValuePanel* panel);
    void SB_Open_AllClick();
    void SB_Close_AllClick();
    // Another sample chosen: the shown one's values committed and saved
    // first; a failed save keeps the sample, its values and the combo.
    void CB_Samples_9000Change();
    void SB_Order_Up_9000Click();
    void SB_Order_Down_9000Click();
    void XE_9014Exit();

    // The "SG" attachment list of the sample shown (LB_9014 and the
    // window's FileList_SG) is refilled by the attachment lists through this
    // step at the end of every zeige_9000; nothing while it is empty.
    std::function<void(AnalysisPage&)> refillSampleFiles;

    // The widget inside ScrollBox1 that holds the template and the panels.
    QWidget* valuePanelHost() const;
    // The panel manager of the sample shown (made anew by every load).
    TVid_Panel* vid() const { return vid_.get(); }
    // The sample shown; null when none.
    TSampleData* shownSample() const;
    // The value rows the panels show, for the sample given.
    TTemList panelRows(const TSampleData& sample) const;
    // Id of the sample at L_LFDNR_FirstOrder_9000; "" for none.
    QString shownSampleId() const;
    // A sample named as the samples page shows it (its number and measuring point).
    QString sampleName(const TSampleData& row) const;
    // The question before a value panel's Delete (entry/pages/RecordDelete.cpp):
    // names that one value of the sample shown; true when confirmed.
    bool confirmValueDelete(int n);
    // After a value panel's Delete: the values left are stored at once, as
    // the toolbar's Delete stores.
    void valueDeleted();

    // ---- The page ----
    QLabel* L_Samples_9000 = nullptr;
    TComboBox* CB_Samples_9000 = nullptr;
    QLabel* L_LFDNR_FirstOrder_9000 = nullptr;
    QToolButton *SB_Order_Down_9000 = nullptr, *SB_Order_Up_9000 = nullptr, *SB_OK_9000 = nullptr,
                *SB_VID_Add = nullptr,
                *SB_Close_All = nullptr, *SB_Open_All = nullptr;
    QScrollArea* ScrollBox1 = nullptr;
    // The template value panel (hidden): the loader translates it and fills
    // its radio groups and calculation labels; every panel copies them.
    TValuePanel* P_Value_0 = nullptr;

    // ---- Files of the sample ----
    QWidget* P_9000_Datei = nullptr;
    QWidget* P_9012 = nullptr;
    QLabel* L_9090 = nullptr;
    QListWidget* LB_9014 = nullptr;
    QToolButton* SB_9014 = nullptr;
    QWidget* P_9000_Datei_1 = nullptr;
    QWidget* P_9014 = nullptr;
    QLabel* L_BEZ_9012 = nullptr;
    TXEdit* XE_9014 = nullptr;
    QPlainTextEdit* M_9014 = nullptr;
    QLabel* L_2540_4 = nullptr;
    TRadioGroup* RG_2540_4 = nullptr;
    QToolButton *Sp_9012_1 = nullptr, *Sp_9012_2 = nullptr, *Sp_9012_3 = nullptr, *Sp_9012_4 = nullptr;
    FileAttachments* filesSG = nullptr;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void buildFiles(QWidget* parent);
    void newManager();
    // Commit, then the window's Save; for leaving the sample shown.
    void commitAndSave(QObject* sender);
    void showPosition(int position);

    std::unique_ptr<TVid_Panel> vid_;
    CodeList list9026_, list9030_;
};

} // namespace kelpo
