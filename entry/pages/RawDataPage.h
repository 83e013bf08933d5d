#pragma once
// The raw-data page (TS_11000): one import panel per sample inside
// Scroll_SampPN_11000, where the user attaches the device's raw file, picks
// an import mask and the column delimiter and runs the import; the title
// strip with the series number and the save button; hidden caption labels.
//
// The panels own the samples' import descriptions; the series state lists
// them (liste_impdesc). Raw files are attachments of position "R", mark "1".
#include "entry/pages/EntryPage.h"
#include "timeseries/ImportRecords.h"

#include <QHash>
#include <QString>
#include <functional>
#include <vector>

class QLabel;
class QScrollArea;
class QToolButton;
class TImpDescData;
class TWMy_SampPN;
class TFileListData;

namespace kelpo {

class WriteScope;

class RawDataPage : public EntryPage {
    Q_OBJECT
public:
    RawDataPage(const EntryPageSpec& spec, TSeriesState& series, EntryServices& services,
                QWidget* parent = nullptr);

    ~RawDataPage() override;

    void load() override { load_11000(); }
    void reload() override { load_11000(); }
    TabSave save(QObject* sender) override;

    // Builds the tab anew from the samples of the open series.
    void load_11000();
    // Every description that differs from what it was when the page was
    // built or last saved, in one transaction; a failure rolls all of it
    // back and is shown. False after a failure. Nothing changed: nothing is
    // written and the series is not claimed.
    bool save_11000();
    // Whether a description differs from what it was when the page was built
    // or last saved.
    bool changed(const TImpDescData& d) const;

    // The panel commands; i is the sample's position.
    void MYBT_fileClick(int i);
    void MYRG_MaskClick(int i);
    // A new raw file for sample i, whose readings came from the file it has:
    // loaded in the import dialog, the file, the description naming it and
    // the readings change in one transaction; a file refused or not loaded
    // changes nothing.
    void replaceLoadedFile(int i, TFileListData& file, const QString& oldId, const QString& oldName);
    void MYBT_OPTIONSClick(int i);
    void MYBT_valueClick(int i);
    void SB_Delete_RAW_FILEClick(int i);
    void SB_Down_FILEClick(int i);
    // One action on the raw file of description d: `writes` (the file's
    // rows, and d's new file) and every changed description, in one
    // transaction. When any of it fails or is refused nothing is stored, d
    // keeps what it held and the failure is shown: `whatStays`, then its
    // cause. True when all is stored.
    bool writeFileAction(TImpDescData& d, const QString& whatStays, const std::function<void(WriteScope&)>& writes);

    // " <load code> <its text>", the text of field 11030 in that language.
    QString loadStatus(const QString& code, const QString& lang);
    // The panel of sample i when it has a file and a complete mask; otherwise
    // says what is missing and gives null.
    TWMy_SampPN* panelWithFileAndMask(int i);

    std::vector<TWMy_SampPN*> Liste_SampPN;
    TWMyBASICDATA_OB MyBas;
    bool loading_11000 = false;
    // What each description of the page would write, as it was when the
    // page was built or last saved.
    QHash<const TImpDescData*, QString> shownImages_;
    // The import of sample `sid` was deleted with the sample: its
    // description in liste_impdesc is reset.
    void importOfSampleDeleted(const QString& sid);

    QWidget* Panel23 = nullptr;
    QLabel* L_11000_Messserie = nullptr;
    QLabel* L_Messerie = nullptr;
    QToolButton* SB_OK_11000 = nullptr;
    QScrollArea* Scroll_SampPN_11000 = nullptr;
    QWidget* P_11000_Bottom = nullptr;
    QWidget* PN_Labels = nullptr;
    QWidget* PN_LABELS1 = nullptr;
    QLabel *L_MASKCODE_80072 = nullptr, *L_list = nullptr, *L_11003 = nullptr, *L_11004 = nullptr,
           *L_11005 = nullptr, *L_11020 = nullptr, *L_11030 = nullptr;

protected:
    // The panels' columns follow the scroll box's width (built while the
    // page was hidden they had none).
    bool eventFilter(QObject* watched, QEvent* event) override;
};

} // namespace kelpo
