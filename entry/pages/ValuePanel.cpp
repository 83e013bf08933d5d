/*
 * Builds one collapsible panel for editing a single measured value and moves its data between the
 * controls and a TTem row. Panel 0 carries the tags; takeOverFrom copies texts, fonts and limits
 * from a given panel onto this one by pairing both control lists position by position. The unit
 * lists depend on the value description, so setValueDescription comes before fillUnits, and
 * fillUnits before showRow, which can only select units already listed. showRow loads a row and
 * commitRow writes the fields back. Three overlapping parts share the right side, and the click
 * handlers decide which one shows.
 */
#include "entry/pages/ValuePanel.h"

#include "controls/TRadioGroup.h"
#include "controls/TXEdit.h"
#include "core/BasicDataTable.h"
#include "core/ConcentrationCalc.h"
#include "controls/Meldung.h"
#include "core/Uebersetzer.h"
#include "entry/ComboBox.h"
#include "entry/pages/PageForm.h"
#include "entry/pages/RecordCycle.h"
#include "pickers/FANALYTICAL_CLASS.h"

#include <QEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QToolButton>
#include <QVBoxLayout>
#include <memory>

namespace {

constexpr int kTitleHeight = 36;
constexpr int kBodyHeight = 196;
constexpr int kPanelWidth = 900;
constexpr int kEditHeight = 24;

// The lowest byte is red and the third byte blue, the reverse of the usual RRGGBB reading:
// 0xFF8000 gives red 0, green 128 and blue 255.
QColor fromTColor(int c)
{
    return QColor(c & 0xFF, (c >> 8) & 0xFF, (c >> 16) & 0xFF);
}

// Stems accepted here are already complete names for panel 0, so nameOf must not append another
// zero to them.
bool keepsZeroSuffix(const QString& stem)
{
    return stem.endsWith(QLatin1String("_0")) || stem == QLatin1String("P_Labor_Berechnung");
}

// These are starting settings only: takeOverFrom replaces all three with those of the template's
// field at the same position.
void setDecimal(kelpo::TXEdit* e)
{
    e->setEing_Art(kelpo::TXEdit::vReal);
    e->setMaxLength(18);
    e->setNachkomma(6);
}

// Works on a copy of the widget's palette, so its other colours stay as they are.
void setButtonTextColour(QWidget* w, const QColor& c)
{
    QPalette p = w->palette();
    p.setColor(QPalette::ButtonText, c);
    w->setPalette(p);
}

} // namespace

// Names must be unique per panel, so the number goes after the stem. "XE_9010_" becomes
// "XE_9010_0" for panel 0 and "XE_9010_2" for panel 2, while "L_Time_Dim_0" stays as it is for
// panel 0 and becomes "L_Time_Dim_02" for panel 2.
QString TValuePanel::nameOf(const QString& stem, int n)
{
    if (keepsZeroSuffix(stem))
        return n == 0 ? stem : stem + QString::number(n);
    return stem + QString::number(n);
}

// Every control of the panel is created through here, because the position in controls_ is what
// takeOverFrom matches on. A control made another way would miss the template's texts, and one
// made in a different order on some panels would shift all the pairs after it.
template <class W>
W* TValuePanel::make(QWidget* parent, const QString& stem, int tag, const QRect& geometry)
{
    auto* w = new W(parent);
    w->setObjectName(nameOf(stem, n_));
    // Only panel 0 puts tags on its controls; a tag of 0 means the control has none.
    if (n_ == 0 && tag != 0)
        w->setProperty("tag", tag);
    // A default QRect is invalid, which leaves the placement to the layout; the title and body
    // frames are made that way.
    if (geometry.isValid())
        w->setGeometry(geometry);
    controls_ << w;
    return w;
}

// The creation order below is fixed for all panels, since it fills controls_. n_ has to be set
// before the first make call, which uses it for the object names and the tag decision.
TValuePanel::TValuePanel(int n, QWidget* parent) : QFrame(parent), n_(n)
{
    setObjectName(nameOf(QStringLiteral("P_Value_"), n));
    if (n != 0)
        setProperty("tag", n);
    setFrameShape(QFrame::StyledPanel);
    setFrameShadow(QFrame::Raised);
    setMinimumWidth(kPanelWidth);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(1, 1, 1, 1);
    layout->setSpacing(1);

    const QRect none;
    P_Titel_VID = make<QFrame>(this, QStringLiteral("P_Titel_VID_"), 0, none);
    P_Titel_VID->setFixedHeight(kTitleHeight);
    P_Titel_VID->setAutoFillBackground(true);
    P_Titel_VID->setBackgroundRole(QPalette::AlternateBase);
    layout->addWidget(P_Titel_VID);
    L_lfdnr_9000_VID = make<QLabel>(P_Titel_VID, QStringLiteral("L_lfdnr_9000_VID_"), 0, QRect(6, 9, 24, 18));
    SB_Open = make<QToolButton>(P_Titel_VID, QStringLiteral("SB_Open_"), 0, QRect(34, 6, 24, 24));
    SB_Open->setArrowType(Qt::DownArrow);
    SB_Open->setAutoRaise(true);
    // The open and close buttons lie on the same spot, so just one of them may show at a time. The
    // panel starts expanded, which leaves the close button visible; expand and collapse swap them.
    SB_Open->hide();
    SB_Close = make<QToolButton>(P_Titel_VID, QStringLiteral("SB_Close_"), 0, QRect(34, 6, 24, 24));
    SB_Close->setArrowType(Qt::UpArrow);
    SB_Close->setAutoRaise(true);
    SB_Delete_Value = make<QToolButton>(P_Titel_VID, QStringLiteral("SB_Delete_Value_"), 80903, QRect(820, 6, 70, 24));
    SB_Delete_Value->setText(QStringLiteral("Delete"));
    L_Value = make<QLabel>(P_Titel_VID, QStringLiteral("L_Value_"), 0, QRect(64, 2, 330, 32));
    L_Value->setWordWrap(true);
    QFont bold = L_Value->font();
    bold.setBold(true);
    L_Value->setFont(bold);
    RG_Qualitativ = make<kelpo::TRadioGroup>(P_Titel_VID, QStringLiteral("RG_Qualitativ_"), 0, QRect(400, 1, 300, 34));
    RG_Qualitativ->setFlat(true);
    RG_Qualitativ->setColumns(2);

    P_Haupt_VID = make<QFrame>(this, QStringLiteral("P_Haupt_VID_"), 0, none);
    P_Haupt_VID->setFixedHeight(kBodyHeight);
    layout->addWidget(P_Haupt_VID);
    layout->addStretch(1);
    L_9010 = make<QLabel>(P_Haupt_VID, QStringLiteral("L_9010_"), 9010, QRect(8, 4, 200, 18));
    L_9010->setText(QStringLiteral("Analytical method"));
    XE_9010 = make<kelpo::TXEdit>(P_Haupt_VID, QStringLiteral("XE_9010_"), 0, QRect(8, 22, 140, kEditHeight));
    // The filter lets the panel see Return and Enter in the method field, see eventFilter.
    XE_9010->installEventFilter(this);
    SB_Analysis_method =
        make<QToolButton>(P_Haupt_VID, QStringLiteral("SB_Analysis_method_"), 80906, QRect(152, 22, 60, 24));
    SB_Analysis_method->setText(QStringLiteral("..."));
    M_9011 = make<QPlainTextEdit>(P_Haupt_VID, QStringLiteral("M_9011_"), 0, QRect(8, 50, 300, 54));
    M_9011->setReadOnly(true);
    L_9019 = make<QLabel>(P_Haupt_VID, QStringLiteral("L_9019_"), 9019, QRect(8, 108, 200, 18));
    L_9019->setText(QStringLiteral("Remark"));
    M_9019 = make<QPlainTextEdit>(P_Haupt_VID, QStringLiteral("M_9019_"), 2007, QRect(8, 126, 300, 62));
    L_9019->setBuddy(M_9019);

    // The qualitative, quantitative and laboratory parts all get this same rectangle. Whichever is
    // created later lies on top, so the ones not wanted must be hidden rather than left
    // underneath.
    const QRect part(320, 2, 570, 190);
    P_Qualitativ = make<QFrame>(P_Haupt_VID, QStringLiteral("P_Qualitativ_"), 0, part);
    P_Qualitativ->setFrameShape(QFrame::StyledPanel);
    L_9030 = make<QLabel>(P_Qualitativ, QStringLiteral("L_9030_"), 9030, QRect(8, 4, 200, 18));
    L_9030->setText(QStringLiteral("Likelihood"));
    RG_Likeli = make<kelpo::TRadioGroup>(P_Qualitativ, QStringLiteral("RG_Likeli_"), 0, QRect(8, 22, 550, 64));
    RG_Likeli->setColumns(5);
    L_9029 = make<QLabel>(P_Qualitativ, QStringLiteral("L_9029_"), 9028, QRect(8, 94, 200, 18));
    L_9029->setText(QStringLiteral("Qualitative value"));
    XE_QUA_Value = make<kelpo::TXEdit>(P_Qualitativ, QStringLiteral("XE_QUA_Value_"), 0, QRect(8, 112, 150, kEditHeight));
    setDecimal(XE_QUA_Value);
    L_9029->setBuddy(XE_QUA_Value);
    L_Dim_QU_Value = make<QLabel>(P_Qualitativ, QStringLiteral("L_Dim_QU_Value_"), 0, QRect(166, 94, 120, 18));
    L_Dim_QU_Value->hide();
    CB_QUA_Dim = make<TComboBox>(P_Qualitativ, QStringLiteral("CB_QUA_Dim_"), 0, QRect(166, 112, 140, kEditHeight));

    P_Quantitativ = make<QFrame>(P_Haupt_VID, QStringLiteral("P_Quantitativ_"), 0, part);
    P_Quantitativ->setFrameShape(QFrame::StyledPanel);
    L_9032 = make<QLabel>(P_Quantitativ, QStringLiteral("L_9032_"), 9032, QRect(8, 4, 150, 18));
    L_9032->setText(QStringLiteral("Value"));
    XE_Quantitativ =
        make<kelpo::TXEdit>(P_Quantitativ, QStringLiteral("XE_Quantitativ_"), 0, QRect(8, 22, 150, kEditHeight));
    setDecimal(XE_Quantitativ);
    L_9032->setBuddy(XE_Quantitativ);
    CB_Quantitativ_Dim =
        make<TComboBox>(P_Quantitativ, QStringLiteral("CB_Quantitativ_Dim_"), 0, QRect(166, 22, 140, kEditHeight));
    L_9046 = make<QLabel>(P_Quantitativ, QStringLiteral("L_9046_"), 9046, QRect(8, 54, 150, 18));
    L_9046->setText(QStringLiteral("Detection limit"));
    XE_Nachweis = make<kelpo::TXEdit>(P_Quantitativ, QStringLiteral("XE_Nachweis_"), 0, QRect(8, 72, 150, kEditHeight));
    setDecimal(XE_Nachweis);
    L_9046->setBuddy(XE_Nachweis);
    CB_Nachweis_Dim =
        make<TComboBox>(P_Quantitativ, QStringLiteral("CB_Nachweis_Dim_"), 0, QRect(166, 72, 140, kEditHeight));
    L_9069 = make<QLabel>(P_Quantitativ, QStringLiteral("L_9069_"), 9044, QRect(8, 104, 150, 18));
    L_9069->setText(QStringLiteral("Standard deviation"));
    XE_Standard = make<kelpo::TXEdit>(P_Quantitativ, QStringLiteral("XE_Standard_"), 0, QRect(8, 122, 150, kEditHeight));
    setDecimal(XE_Standard);
    L_9069->setBuddy(XE_Standard);
    B_Labor = make<QPushButton>(P_Quantitativ, QStringLiteral("B_Labor_"), 80929, QRect(330, 20, 130, 28));
    B_Labor->setText(QStringLiteral("Laboratory"));
    // Needs B_Labor to exist, so it comes after the button is made.
    setLabDone(false);

    P_Labor = make<QFrame>(P_Haupt_VID, QStringLiteral("P_Labor_"), 0, part);
    P_Labor->setFrameShape(QFrame::StyledPanel);
    L_9066 = make<QLabel>(P_Labor, QStringLiteral("L_9066_"), 9066, QRect(8, 4, 150, 18));
    L_9066->setText(QStringLiteral("Laboratory value"));
    XE_Lab_Value = make<kelpo::TXEdit>(P_Labor, QStringLiteral("XE_Lab_Value_"), 0, QRect(8, 22, 150, kEditHeight));
    setDecimal(XE_Lab_Value);
    L_9066->setBuddy(XE_Lab_Value);
    CB_Labor_Dim = make<TComboBox>(P_Labor, QStringLiteral("CB_Labor_Dim_"), 0, QRect(166, 22, 140, kEditHeight));
    // The fraction: laboratory value over flow times time.
    P_Labor_Berechnung = make<QFrame>(P_Labor, QStringLiteral("P_Labor_Berechnung"), 0, QRect(8, 56, 300, 60));
    L_Geteilt_gross = make<QLabel>(P_Labor_Berechnung, QStringLiteral("L_Geteilt_gross_0"), 0, QRect(4, 0, 24, 56));
    L_Geteilt_gross->setText(QStringLiteral("/"));
    QFont big = L_Geteilt_gross->font();
    big.setPointSize(big.pointSize() * 3);
    L_Geteilt_gross->setFont(big);
    L_Geteilt_klein = make<QLabel>(P_Labor_Berechnung, QStringLiteral("L_Geteilt_klein_0"), 0, QRect(34, 14, 250, 4));
    L_Geteilt_klein->setFrameShape(QFrame::HLine);
    L_Geteilt_klein->setAttribute(Qt::WA_TranslucentBackground);
    L_Volumen_Value = make<QLabel>(P_Labor_Berechnung, QStringLiteral("L_Volumen_Value_"), 0, QRect(34, 24, 70, 20));
    L_Volumen_Value->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    L_Volumen_Dim = make<QLabel>(P_Labor_Berechnung, QStringLiteral("L_Volumen_Dim_0"), 0, QRect(108, 24, 60, 20));
    L_Time_Value = make<QLabel>(P_Labor_Berechnung, QStringLiteral("L_Time_Value_"), 0, QRect(176, 24, 60, 20));
    L_Time_Value->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    L_Time_Dim = make<QLabel>(P_Labor_Berechnung, QStringLiteral("L_Time_Dim_0"), 0, QRect(240, 24, 30, 20));
    L_Time_Dim->setText(QStringLiteral("h"));
    B_Berechnen = make<QPushButton>(P_Labor, QStringLiteral("B_Berechnen_"), 80930, QRect(330, 20, 130, 28));
    B_Berechnen->setText(QStringLiteral("Calculate"));

    // Leaves the quantitative part as the one shown at the start, in line with item 0 of
    // RG_Qualitativ.
    P_Qualitativ->hide();
    P_Labor->hide();
    // 36 for the title, 196 for the body and 5 for margins and spacing give 237, the same height
    // expand computes from the frames.
    setFixedHeight(kTitleHeight + kBodyHeight + 5);

    // Open, close and delete only report the panel's number; the panel does not change its own
    // height or remove itself on a click. The receiver has to call expand or collapse.
    connect(SB_Open, &QToolButton::clicked, this, [this] { emit openClicked(n_); });
    connect(SB_Close, &QToolButton::clicked, this, [this] { emit closeClicked(n_); });
    connect(SB_Delete_Value, &QToolButton::clicked, this, [this] { emit deleteClicked(n_); });
    connect(SB_Analysis_method, &QToolButton::clicked, this, [this] { emit analysisMethodClicked(this); });
    connect(RG_Qualitativ, &kelpo::TRadioGroup::itemClicked, this, [this] { RG_QualtitativClick(); });
    connect(B_Labor, &QPushButton::clicked, this, [this] { B_LaborClick(); });
    connect(B_Berechnen, &QPushButton::clicked, this, [this] { B_BerechnenClick(); });
    // The columns the panel's text fields store: their limits.
    for (auto [field, column] : {std::pair<QWidget*, const char*>{XE_9010, "ST_9011_ANA_METH"},
                                 {M_9019, "ST_9019_REM_ANA"},
                                 {XE_QUA_Value, "ST_9028_QUA_VALUE"},
                                 {XE_Quantitativ, "ST_9032_VALUE"},
                                 {XE_Standard, "ST_9044_S"},
                                 {XE_Nachweis, "ST_9046_LIMIT"},
                                 {XE_Lab_Value, "ST_9066_LAB_VALUE"}})
        kelpo::nameColumn(field, QLatin1String(column));
}

// Makes this panel look like the template, then puts both radio groups on their starting items.
// Tooltips and fonts go to every paired control, texts to labels and buttons, items to radio
// groups and input settings to the edits; what the user typed into the template's fields is not
// copied.
void TValuePanel::takeOverFrom(const TValuePanel& tmpl)
{
    setPalette(tmpl.palette());
    setFont(tmpl.font());
    // Stopping at the shorter list keeps both indexes in range, though the pairing is only
    // meaningful when both panels were built by the same constructor.
    for (qsizetype i = 0; i < controls_.size() && i < tmpl.controls_.size(); ++i) {
        QWidget* to = controls_[i];
        const QWidget* from = tmpl.controls_[i];
        to->setToolTip(from->toolTip());
        to->setFont(from->font());
        // Only the target's type is tested. The static_cast of the source relies on the same
        // position holding the same type in both panels. Combo boxes and memos match no branch and
        // keep their contents.
        if (auto* l = qobject_cast<QLabel*>(to))
            l->setText(static_cast<const QLabel*>(from)->text());
        else if (auto* b = qobject_cast<QAbstractButton*>(to))
            b->setText(static_cast<const QAbstractButton*>(from)->text());
        else if (auto* r = qobject_cast<kelpo::TRadioGroup*>(to))
            r->setItems(static_cast<const kelpo::TRadioGroup*>(from)->Items());
        else if (auto* e = qobject_cast<kelpo::TXEdit*>(to)) {
            const auto* f = static_cast<const kelpo::TXEdit*>(from);
            e->setEing_Art(f->Eing_Art());
            e->setMaxLength(f->MaxLength());
            e->setNachkomma(f->Nachkomma());
        }
    }
    // The value description's title keeps its bold face whatever the template's font.
    QFont bold = L_Value->font();
    bold.setBold(true);
    L_Value->setFont(bold);
    // The selection is set after the loop because the items have only just been replaced there.
    // Index 0 is the quantitative choice, index 4 the fifth likelihood item.
    RG_Qualitativ->setItemIndex(0);
    RG_Likeli->setItemIndex(4);
}

// The code kept here decides which units setUnitsOf asks the table for. Changing it does not
// refill the combo boxes, so fillUnits has to follow.
void TValuePanel::setValueDescription(int code, const QString& title, int colour)
{
    vdeCode_ = code;
    L_Value->setText(title);
    QPalette p = L_Value->palette();
    p.setColor(QPalette::WindowText, fromTColor(colour));
    L_Value->setPalette(p);
}

// A null method empties both the short name and the title. The title memo is read-only for the
// user, so its text comes from here or from showRow, and commitRow stores it with the row.
void TValuePanel::setMethod(const Tmethode* methode)
{
    XE_9010->setText(methode ? methode->AC_SHORT : QString());
    kelpo::setMemoText(M_9011, methode ? methode->AC_TITEL : QString());
}

void TValuePanel::setUnitsOf(QComboBox* combo, IBasicDataTable& table, int field, int language)
{
    kelpo::fillObjectCombo(combo, kelpo::CodeList(table.getDimensionVDE(field, vdeCode_, 0, language)),
                           kelpo::CodeListChoice::Default);
}

// Each combo box is filled for the field its selection is stored in: 9029, 9036, 9047 and 9068 are
// the unit fields commitRow writes.
void TValuePanel::fillUnits(IBasicDataTable& table, int language)
{
    setUnitsOf(CB_QUA_Dim, table, 9029, language);
    setUnitsOf(CB_Quantitativ_Dim, table, 9036, language);
    setUnitsOf(CB_Nachweis_Dim, table, 9047, language);
    setUnitsOf(CB_Labor_Dim, table, 9068, language);
}

// Returns -1 both when nothing is selected and when the item's data is not a whole number, so
// callers see one value for "no unit".
int TValuePanel::unitOf(const QComboBox* combo)
{
    if (combo->currentIndex() < 0)
        return -1;
    bool ok = false;
    const int code = combo->currentData().toString().toInt(&ok);
    return ok ? code : -1;
}

// The code is searched for as decimal text, the form unitOf parses back. A code that is not in the
// list gives index -1, which clears the selection, and unitOf then returns -1.
void TValuePanel::selectUnit(QComboBox* combo, int code)
{
    combo->setCurrentIndex(combo->findData(QString::number(code)));
}

// Fills the fields from the row; the two code lists translate stored codes into radio positions
// and must be the same ones later given to commitRow. The value description's code is not taken
// from the row, so the unit lists have to match it already.
void TValuePanel::showRow(const TTem& row, const kelpo::CodeList& list9026, const kelpo::CodeList& list9030)
{
    L_Value->setText(row.mST_9022_VDE_PLAIN);
    RG_Qualitativ->setItemIndex(list9026.positionOfCode(QString::number(row.mST_9026_V_QUA)));
    // Only a code above 0 is looked up; 0 and negative codes show an empty method field.
    XE_9010->setText(row.mST_9011_ANA_METH > 0 ? TTem::getAnalyticShortbyCode(row.mST_9011_ANA_METH) : QString());
    kelpo::setMemoText(M_9011, row.mST_9012_ANA_METH_TXT);
    kelpo::setMemoText(M_9019, row.mST_9019_REM_ANA);
    XE_Nachweis->setText(row.mST_9046_LIMIT);
    selectUnit(CB_Nachweis_Dim, row.mST_9047_LIMIT_UNIT);
    XE_Quantitativ->setText(row.mST_9032_VALUE);
    selectUnit(CB_Quantitativ_Dim, row.mST_9036_UNIT);
    XE_Standard->setText(row.mST_9044_S);
    // A row that already has a laboratory value gets the button marked, as after a successful
    // calculation.
    setLabDone(!row.mST_9066_LAB_VALUE.isEmpty());
    XE_QUA_Value->setText(row.mST_9028_QUA_VALUE);
    selectUnit(CB_QUA_Dim, row.mST_9029_QUA_VALUE_UNIT);
    RG_Likeli->setItemIndex(list9030.positionOfCode(QString::number(row.mST_9030_LIKELIHOOD)));
    XE_Lab_Value->setText(row.mST_9066_LAB_VALUE);
    selectUnit(CB_Labor_Dim, row.mST_9068_LAB_UNIT);
    // The panel neither shows nor changes these five values. It holds them so that commitRow can
    // hand them back together with the texts they came with.
    stored9028_ = row.mStored9028;
    stored9032_ = row.mStored9032;
    stored9044_ = row.mStored9044;
    stored9046_ = row.mStored9046;
    stored9066_ = row.mStored9066;
    // A stored qualitative value opens on its own part.
    RG_QualtitativClick();
}

// The reverse of showRow. It writes the fields of all parts, hidden ones included, so switching
// between qualitative and quantitative does not by itself discard what was entered in the other
// part.
void TValuePanel::commitRow(TTem& row, const kelpo::CodeList& list9026, const kelpo::CodeList& list9030) const
{
    // Turns a radio position back into its code. With no item chosen, or a code that is not a
    // number, the row gets -1, the same convention as unitOf.
    auto lineCode = [](const kelpo::CodeList& list, int item) {
        bool ok = false;
        const int code = list.codeAt(item).toInt(&ok);
        return item >= 0 && ok ? code : -1;
    };
    row.mST_9022_VDE_PLAIN = L_Value->text();
    row.mST_9026_V_QUA = lineCode(list9026, RG_Qualitativ->ItemIndex());
    // The code is looked up only when a short name is present; with an empty field the row keeps
    // the code it had.
    if (!XE_9010->text().isEmpty())
        row.mST_9011_ANA_METH = TTem::getAnalyticCodebyShort(XE_9010->text());
    row.mST_9012_ANA_METH_TXT = M_9011->toPlainText();
    row.mST_9019_REM_ANA = M_9019->toPlainText();
    row.mST_9046_LIMIT = XE_Nachweis->text();
    row.mST_9047_LIMIT_UNIT = unitOf(CB_Nachweis_Dim);
    // The value and its string field both receive the text exactly as typed; the laboratory value
    // below is handled the same way.
    row.mST_9032_VALUE = XE_Quantitativ->text();
    row.mST_9034_VALUE_STR = XE_Quantitativ->text();
    row.mST_9036_UNIT = unitOf(CB_Quantitativ_Dim);
    row.mST_9044_S = XE_Standard->text();
    row.mST_9028_QUA_VALUE = XE_QUA_Value->text();
    row.mST_9029_QUA_VALUE_UNIT = unitOf(CB_QUA_Dim);
    row.mST_9030_LIKELIHOOD = lineCode(list9030, RG_Likeli->ItemIndex());
    row.mST_9066_LAB_VALUE = XE_Lab_Value->text();
    row.mST_9067_LAB_VALUE_STR = XE_Lab_Value->text();
    row.mST_9068_LAB_UNIT = unitOf(CB_Labor_Dim);
    row.mStored9028 = stored9028_;
    row.mStored9032 = stored9032_;
    row.mStored9044 = stored9044_;
    row.mStored9046 = stored9046_;
    row.mStored9066 = stored9066_;
}

// The height is fixed, so showing the body is not enough: it has to be recomputed here, or the
// body would be cut off.
void TValuePanel::expand()
{
    P_Haupt_VID->show();
    setFixedHeight(P_Titel_VID->height() + P_Haupt_VID->height() + 5);
    SB_Close->show();
    SB_Open->hide();
}

// Hiding the body keeps its controls and their contents, so commitRow works on a collapsed panel
// too. The height left is the title's 36 plus 2 for the layout margins, 38 in all.
void TValuePanel::collapse()
{
    P_Haupt_VID->hide();
    setFixedHeight(P_Titel_VID->height() + 2);
    SB_Close->hide();
    SB_Open->show();
}

bool TValuePanel::isCollapsed() const
{
    // isHidden reports the body's own hide state. isVisible would also be false while the page
    // around the panel is not on screen, and an expanded panel would then count as collapsed.
    return P_Haupt_VID->isHidden();
}

// Any position other than 0 shows the qualitative part, including -1 for no selection. Besides the
// click, showRow calls this to bring the parts in line with the loaded row.
void TValuePanel::RG_QualtitativClick()
{
    const bool quantitative = RG_Qualitativ->ItemIndex() == 0;
    P_Quantitativ->setVisible(quantitative);
    P_Qualitativ->setVisible(!quantitative);
    // The parts overlap: the laboratory part would stay on top of the one chosen.
    P_Labor->hide();
}

// Leaves the radio choice untouched. The user gets back through the Calculate button or by
// clicking an item of RG_Qualitativ.
void TValuePanel::B_LaborClick()
{
    P_Quantitativ->hide();
    P_Qualitativ->hide();
    P_Labor->show();
}

void TValuePanel::setLabDone(bool done)
{
    // The unmarked colour is read from a default palette and not from the button, whose own
    // palette may still hold the marking colour.
    setButtonTextColour(B_Labor, done ? labDoneColour() : QPalette().color(QPalette::ButtonText));
}

// Returns to the quantitative part before calculating, so the result or the message appears there.
// The mark is cleared first and set again only on success, so any other outcome leaves it off and
// the quantitative value and unit unchanged.
void TValuePanel::B_BerechnenClick()
{
    P_Quantitativ->show();
    setLabDone(false);
    P_Qualitativ->hide();
    P_Labor->hide();

    // Flow and time are taken as text from the labels of the fraction, so they count as shown
    // there.
    const TConcentrationCalc::Result r = TConcentrationCalc::calculate(
        XE_Lab_Value->text(), unitOf(CB_Labor_Dim), L_Volumen_Value->text(), L_Time_Value->text());
    if (r.outcome == TConcentrationCalc::Outcome::BadFlowOrTime) {
        // Uses the shared message box if there is one. Otherwise a temporary box is made, and
        // local owns it until this branch returns.
        std::unique_ptr<TF_meldung> local;
        TF_meldung* box = F_meldung;
        if (!box) {
            local = std::make_unique<TF_meldung>();
            box = local.get();
        }
        box->meldung(liste_uebersetzungen_90000.value(68).text, 1, 0, 0, 3);
        return;
    }
    if (r.outcome != TConcentrationCalc::Outcome::Value)
        return;
    XE_Quantitativ->setText(r.value);
    // A result unit missing from the combo box's list leaves it without a selection, see
    // selectUnit.
    selectUnit(CB_Quantitativ_Dim, r.unit);
    setLabDone(true);
}

// Reports Return and the keypad's Enter in the method field without consuming the key: the event
// still goes to the base class, so the field handles it as usual.
bool TValuePanel::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == XE_9010 && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter)
            emit methodEnterPressed(this);
    }
    return QFrame::eventFilter(watched, event);
}
