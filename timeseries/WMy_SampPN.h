#pragma once
// The import panels of the raw-data tab: one TWMy_SampPN per sample with five
// columns (sample, device, raw file, mask, import), and TW_PNVorgabe with what
// all panels of the tab share (column titles, panel height). The tab fills
// the panels and binds their commands; the panel owns its sample's import
// description.
#include "timeseries/ImpDescData.h"

#include <QFrame>
#include <QString>
#include <QStringList>
#include <memory>

class QLabel;
class QPushButton;
class QToolButton;

namespace kelpo {
class TRadioGroup;
}

class TW_PNVorgabe {
public:
    int Anzahl_Samp() const { return FAnzahl_Samp; }
    void setAnzahl_Samp(int n) { FAnzahl_Samp = n; }
    QString Titel() const { return FTitel.join(QLatin1Char('\n')); }
    void setTitel(const QString& lines) { FTitel = lines.split(QLatin1Char('\n')); }
    void setTitel(const QStringList& lines) { FTitel = lines; }
    int HeightPAR() const { return FHeightPAR; }
    // Stores the height for all panels; one panel gets its share, kept
    // within 100 .. 160 pixels (no samples count as one).
    void setHeightPAR(int height);
    int HeightPN() const { return FHeightPN; }
    void setHeightPN(int height) { FHeightPN = height; }
    // Title line lfd; empty outside the lines.
    QString getPArtTitel(int lfd) const { return FTitel.value(lfd); }

private:
    int FAnzahl_Samp = 0;
    QStringList FTitel;
    int FHeightPAR = 0;
    int FHeightPN = 0;
};

class TWMy_SampPN : public QFrame {
    Q_OBJECT
public:
    explicit TWMy_SampPN(QWidget* owner = nullptr);
    ~TWMy_SampPN() override;

    TImpDescData& LocImpRaw() { return *FLocImpRaw; }
    void setLocImpRaw(std::unique_ptr<TImpDescData> d) { FLocImpRaw = std::move(d); }
    bool DFileExist() const { return FDFileExist; }
    // True also colours the raw-file title silver.
    void setDFileExist(bool on);

    // Places the panel as number lfd into the content of a scroll box
    // (`paren`, the widget inside it), `scrollWidth` wide, with the height
    // and titles of `Vorgab`, above the panels placed before it.
    void erzeugen(int lfd, const TW_PNVorgabe& Vorgab, QWidget* paren, int scrollWidth);
    // The four columns' width for a scroll box of that client width.
    void setScrollWidth(int scrollWidth);

    // Width of each of the first columns in a scroll box that wide.
    static int columnWidth(int scrollWidth) { return (scrollWidth - 5) / 5 - 5; }

    QLabel* TxT_SID;
    QFrame *PN_point, *PN_Device, *PN_MASK, *PN_FILE_CMD, *PN_file, *PN_MASK_CMD, *PN_LOAD;
    QLabel *LB_SAMP_Head, *LB_DEV_Head, *LB_MASK_Head, *LB_VAlue_Head, *LB_FILE_Head;
    QLabel* LB_file;
    QPushButton* Bt_file;
    QPushButton* BT_OPTIONS;
    QToolButton *SB_Delete_RAW_FILE, *SB_Down_FILE, *SB_MASK_INFO;
    QLabel *LB_SAMP, *LB_SAMP_Point, *LB_DEV, *LB_DEV_START;
    kelpo::TRadioGroup* RG_MASK;
    QPushButton* BT_SET_Value;
    QLabel *LB_LOAD_ANZ, *LB_LOAD_STAtus;

private:
    void fillFileHead();

    std::unique_ptr<TImpDescData> FLocImpRaw;
    bool FDFileExist = false;
};
