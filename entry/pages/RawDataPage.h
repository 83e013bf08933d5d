#pragma once
// The raw-data page (TS_11000): one import panel per sample inside
// Scroll_SampPN_11000, built by the raw-data import. Here only its frame:
// the title strip with the series number and the save button, the scroll
// box and the hidden caption labels the panels take their texts from.
//
// load_11000 and save_11000 are hooks the raw-data import fills in.
#include "entry/pages/EntryPage.h"

class QLabel;
class QScrollArea;
class QToolButton;

namespace kelpo {

class RawDataPage : public EntryPage {
    Q_OBJECT
public:
    RawDataPage(const EntryPageSpec& spec, TSeriesState& series, EntryServices& services,
                QWidget* parent = nullptr);

    void load() override { load_11000(); }
    // The import descriptions are written by save_11000, which reports its
    // own failures.
    TabSave save(QObject* /*sender*/) override
    {
        save_11000();
        return TabSave::Nothing;
    }

    virtual void load_11000() {}
    virtual void save_11000() {}
    // The import of sample `sid` was deleted with the sample: its
    // description in liste_impdesc is reset.
    virtual void importOfSampleDeleted(const QString& /*sid*/) {}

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
};

} // namespace kelpo
