#pragma once
// One value panel of the analysis page: the outer panel P_Value_<n> with its
// title strip and body and the three overlapping entry parts (quantitative,
// qualitative, laboratory). Panel 0 is the hidden template: the page
// translates it and fills its radio groups and calculation labels; every
// other panel takes the template's captions, hints, fonts and radio items
// when it is built.
//
// Control names are the stem with the panel number; the stems ending in "_0"
// keep it and take the number behind it (L_Time_Dim_0<n>), and
// P_Labor_Berechnung takes the number without an underscore.
#include "core/Tem.h"
#include "entry/ComboBox.h"
#include "entry/pages/CodeListBinding.h"

#include <QFrame>
#include <QList>
#include <QString>

class QLabel;
class QPlainTextEdit;
class QPushButton;
class QToolButton;
class IBasicDataTable;
struct Tmethode;

namespace kelpo {
class TRadioGroup;
class TXEdit;
}

class TValuePanel : public QFrame {
    Q_OBJECT
public:
    TValuePanel(int n, QWidget* parent);

    int number() const { return n_; }
    static QString nameOf(const QString& stem, int n);

    // Captions, hints, fonts, input rules and radio items of the template.
    void takeOverFrom(const TValuePanel& tmpl);
    // The value description and the method (may be null) of a new panel.
    void setValueDescription(int code, const QString& title, int colour);
    void setMethod(const Tmethode* methode);
    // The four unit combos: units allowed for the field and the value
    // description, the list's default chosen.
    void fillUnits(IBasicDataTable& table, int language);
    int vdeCode() const { return vdeCode_; }

    // The controls from a stored row; the kind of result is the position of
    // its code in the list of field 9026, the likelihood that of its code in
    // the list of field 9030.
    void showRow(const TTem& row, const kelpo::CodeList& list9026, const kelpo::CodeList& list9030);
    // The panel's columns of a row (the rest is the caller's).
    void commitRow(TTem& row, const kelpo::CodeList& list9026, const kelpo::CodeList& list9030) const;

    // The unit code of a unit combo, -1 when nothing is chosen; choosing a
    // code not listed chooses nothing.
    static int unitOf(const QComboBox* combo);
    static void selectUnit(QComboBox* combo, int code);

    void expand();
    void collapse();
    bool isCollapsed() const;

    // Item 0 shows the quantitative part, any other (or none) the qualitative.
    void RG_QualtitativClick();
    void B_LaborClick();
    // The value from the laboratory value, or message 68 for a sample
    // without a usable flow or time.
    void B_BerechnenClick();

    // Colour of B_Labor_<n>: green once a laboratory value made the value.
    static QColor labDoneColour() { return QColor(0, 128, 0); }
    void setLabDone(bool done);

    QFrame* P_Titel_VID;
    QLabel* L_lfdnr_9000_VID;
    QToolButton* SB_Open;
    QToolButton* SB_Close;
    QToolButton* SB_Delete_Value;
    QLabel* L_Value;
    kelpo::TRadioGroup* RG_Qualitativ;
    QFrame* P_Haupt_VID;
    QLabel* L_9010;
    QToolButton* SB_Analysis_method;
    kelpo::TXEdit* XE_9010;
    QPlainTextEdit* M_9011;
    QLabel* L_9019;
    QPlainTextEdit* M_9019;
    QFrame* P_Qualitativ;
    QLabel* L_9030;
    kelpo::TRadioGroup* RG_Likeli;
    QLabel* L_9029;
    kelpo::TXEdit* XE_QUA_Value;
    QLabel* L_Dim_QU_Value;
    TComboBox* CB_QUA_Dim;
    QFrame* P_Quantitativ;
    QLabel* L_9032;
    kelpo::TXEdit* XE_Quantitativ;
    TComboBox* CB_Quantitativ_Dim;
    QLabel* L_9046;
    kelpo::TXEdit* XE_Nachweis;
    TComboBox* CB_Nachweis_Dim;
    QLabel* L_9069;
    kelpo::TXEdit* XE_Standard;
    QPushButton* B_Labor;
    QFrame* P_Labor;
    QLabel* L_9066;
    kelpo::TXEdit* XE_Lab_Value;
    TComboBox* CB_Labor_Dim;
    QFrame* P_Labor_Berechnung;
    QLabel* L_Volumen_Value;
    QLabel* L_Volumen_Dim;
    QLabel* L_Time_Value;
    QLabel* L_Time_Dim;
    QLabel* L_Geteilt_klein;
    QLabel* L_Geteilt_gross;
    QPushButton* B_Berechnen;

signals:
    void openClicked(int n);
    void closeClicked(int n);
    void deleteClicked(int n);
    // The page answers these with the analytical-method picker.
    void analysisMethodClicked(TValuePanel* panel);
    void methodEnterPressed(TValuePanel* panel);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    template <class W>
    W* make(QWidget* parent, const QString& stem, int tag, const QRect& geometry);
    void setUnitsOf(QComboBox* combo, IBasicDataTable& table, int field, int language);

    int n_;
    int vdeCode_ = 0;
    QList<QWidget*> controls_;   // creation order, the same in every panel
    // What the shown row held behind its number texts, for full precision.
    TTem::StoredNumber stored9028_, stored9032_, stored9044_, stored9046_, stored9066_;
};
