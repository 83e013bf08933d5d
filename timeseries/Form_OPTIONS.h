#pragma once
// The delimiter dialog of the raw-data tab: how the raw file separates its
// columns (0 TAB, 1 ";", 2 "|"). Made once and reused; it opens on the
// delimiter last confirmed in it.
#include <QDialog>

class QToolButton;

namespace kelpo {
class TRadioGroup;
}

class TForm_OPTIONS : public QDialog {
    Q_OBJECT
public:
    explicit TForm_OPTIONS(QWidget* parent = nullptr);

    int DELI_Typ() const { return FDELI_Typ; }
    void setDELI_Typ(int t) { FDELI_Typ = t; }
    // The last showing ended with confirm.
    bool DELI_Change() const { return FDELI_Change; }
    void setDELI_Change(bool on) { FDELI_Change = on; }

    void FormShow();
    void SB_OK_4000Click();
    void SB_loeschenClick();

    // The one dialog of the program, made at its first use.
    static TForm_OPTIONS& instance();

    QToolButton* SB_OK_4000;
    QToolButton* SB_loeschen;
    QToolButton* SB_help;
    kelpo::TRadioGroup* RG_DELI;

protected:
    void showEvent(QShowEvent* event) override;

private:
    int FDELI_Typ = 0;
    bool FDELI_Change = false;
};

extern TForm_OPTIONS* Form_OPTIONS;
