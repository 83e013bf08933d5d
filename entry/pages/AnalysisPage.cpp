#include "entry/pages/AnalysisPage.h"

#include "controls/TRadioGroup.h"
#include "controls/TXEdit.h"
#include "core/SampleData.h"
#include "core/Tem.h"
#include "entry/ComboBox.h"
#include "entry/TSeriesState.h"
#include "entry/pages/EntryServices.h"
#include "entry/pages/FileAttachments.h"
#include "entry/pages/PageForm.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QToolButton>
#include <QVBoxLayout>

namespace kelpo {

namespace {

constexpr char kTemplate[] = "P_Value_0";

TXEdit* decimalEdit(QWidget* parent, const char* name)
{
    auto* e = control<TXEdit>(parent, name);
    e->setEing_Art(TXEdit::vReal);
    e->setMaxLength(18);
    return e;
}

QFrame* panel(QWidget* parent, const char* name)
{
    auto* p = control<QFrame>(parent, name);
    p->setFrameShape(QFrame::StyledPanel);
    return p;
}

} // namespace

AnalysisPage::AnalysisPage(const EntryPageSpec& spec, TSeriesState& series, EntryServices& services,
                           QWidget* parent)
    : EntryPage(spec, series, services, parent)
{
    auto* v = new QVBoxLayout(this);

    L_Samples_9000 = makeLabel(this, "L_Samples_9000", QStringLiteral("Sample"), 0, true);
    CB_Samples_9000 = control<TComboBox>(this, "CB_Samples_9000");
    CB_Samples_9000->setMinimumWidth(240);
    L_LFDNR_FirstOrder_9000 = makeLabel(this, "L_LFDNR_FirstOrder_9000", QStringLiteral("0"), 0, true);
    L_LFDNR_FirstOrder_9000->hide();
    SB_Order_Down_9000 = makeButton(this, "SB_Order_Down_9000", QStringLiteral("<"));
    SB_Order_Up_9000 = makeButton(this, "SB_Order_Up_9000", QStringLiteral(">"));
    SB_VID_Add = makeButton(this, "SB_VID_Add", QStringLiteral("Add values"));
    SB_Close_All = makeButton(this, "SB_Close_All", QStringLiteral("Close all"));
    SB_Open_All = makeButton(this, "SB_Open_All", QStringLiteral("Open all"));
    SB_Open_All->hide();
    v->addWidget(buttonBar(this, {L_Samples_9000, CB_Samples_9000, L_LFDNR_FirstOrder_9000, SB_Order_Down_9000,
                                  SB_Order_Up_9000, SB_VID_Add, SB_Close_All, SB_Open_All}));

    auto* body = new QHBoxLayout;
    v->addLayout(body, 1);
    ScrollBox1 = control<QScrollArea>(this, "ScrollBox1");
    ScrollBox1->setWidgetResizable(true);
    auto* host = new QWidget(ScrollBox1);
    auto* hv = new QVBoxLayout(host);
    hv->setAlignment(Qt::AlignTop);
    ScrollBox1->setWidget(host);
    buildTemplate(host);
    body->addWidget(ScrollBox1, 3);
    buildFiles(this);
    body->addWidget(P_9000_Datei, 1);

    filesSG = new FileAttachments(this, series, services,
                                  {QStringLiteral("SG"), L_9090, LB_9014, SB_9014, P_9014, XE_9014, M_9014,
                                   RG_2540_4, Sp_9012_1, Sp_9012_2, Sp_9012_3, Sp_9012_4});
    filesSG->setPreviewArea(P_9000_Datei, P_9000_Datei_1);
    filesSG->markForAdd = [this]() -> std::optional<QString> {
        const QString sid = shownSampleId();
        return sid.isEmpty() ? std::nullopt : std::optional<QString>(sid);
    };
    refillSampleFiles = [this] { filesSG->showSample(shownSampleId()); };
}

QString AnalysisPage::shownSampleId() const
{
    const TSeriesState& s = series();
    const int n = labelNumber(L_LFDNR_FirstOrder_9000);
    if (n < 1 || n > int(s.liste_Samples.size()))
        return QString();
    return QString::number(s.liste_Samples[size_t(n - 1)]->mST_3003_SID);
}

void AnalysisPage::buildTemplate(QWidget* host)
{
    P_Value_0 = panel(host, kTemplate);
    auto* outer = new QVBoxLayout(P_Value_0);
    outer->setContentsMargins(2, 2, 2, 2);

    P_Titel_VID_0 = control<QFrame>(P_Value_0, "P_Titel_VID_0");
    auto* title = new QHBoxLayout(P_Titel_VID_0);
    title->setContentsMargins(0, 0, 0, 0);
    L_lfdnr_9000_VID_0 = makeLabel(P_Titel_VID_0, "L_lfdnr_9000_VID_0", QStringLiteral("0"), 0, true);
    L_Value_0 = makeLabel(P_Titel_VID_0, "L_Value_0", QString(), 0, true);
    QFont bold = L_Value_0->font();
    bold.setBold(true);
    L_Value_0->setFont(bold);
    RG_Qualitativ_0 = control<TRadioGroup>(P_Titel_VID_0, "RG_Qualitativ_0");
    RG_Qualitativ_0->setColumns(2);
    SB_Open_0 = makeButton(P_Titel_VID_0, "SB_Open_0", QStringLiteral("+"));
    SB_Open_0->hide();
    SB_Close_0 = makeButton(P_Titel_VID_0, "SB_Close_0", QStringLiteral("-"));
    SB_Delete_Value_0 = makeButton(P_Titel_VID_0, "SB_Delete_Value_0", QStringLiteral("Delete"), 80903);
    title->addWidget(L_lfdnr_9000_VID_0);
    title->addWidget(L_Value_0, 1);
    title->addWidget(RG_Qualitativ_0);
    title->addWidget(SB_Open_0);
    title->addWidget(SB_Close_0);
    title->addWidget(SB_Delete_Value_0);
    outer->addWidget(P_Titel_VID_0);

    P_Haupt_VID_0 = control<QFrame>(P_Value_0, "P_Haupt_VID_0");
    auto* main = new QGridLayout(P_Haupt_VID_0);
    main->setContentsMargins(0, 0, 0, 0);
    L_9010_0 = makeLabel(P_Haupt_VID_0, "L_9010_0", QStringLiteral("Analytical method"), 9010, true);
    SB_Analysis_method_0 = makeButton(P_Haupt_VID_0, "SB_Analysis_method_0", QStringLiteral("..."), 80906);
    XE_9010_0 = control<TXEdit>(P_Haupt_VID_0, "XE_9010_0");
    M_9011_0 = makeMemo(P_Haupt_VID_0, "M_9011_0", 0, 40, true);
    L_9019_0 = makeLabel(P_Haupt_VID_0, "L_9019_0", QStringLiteral("Remark on the analysis"), 9019, true);
    M_9019_0 = makeMemo(P_Haupt_VID_0, "M_9019_0", 0, 40);
    main->addWidget(L_9010_0, 0, 0);
    main->addWidget(XE_9010_0, 0, 1);
    main->addWidget(SB_Analysis_method_0, 0, 2);
    main->addWidget(M_9011_0, 0, 3);
    main->addWidget(L_9019_0, 1, 0);
    main->addWidget(M_9019_0, 1, 1, 1, 3);
    main->setColumnStretch(3, 1);

    // The three ways of entering the value share one place.
    P_Qualitativ_0 = control<QFrame>(P_Haupt_VID_0, "P_Qualitativ_0");
    auto* qual = new QGridLayout(P_Qualitativ_0);
    qual->setContentsMargins(0, 0, 0, 0);
    L_9030_0 = makeLabel(P_Qualitativ_0, "L_9030_0", QStringLiteral("Likelihood"), 9030, true);
    RG_Likeli_0 = control<TRadioGroup>(P_Qualitativ_0, "RG_Likeli_0");
    RG_Likeli_0->setColumns(5);
    L_9029_0 = makeLabel(P_Qualitativ_0, "L_9029_0", QStringLiteral("Qualitative value"), 9028, true);
    XE_QUA_Value_0 = decimalEdit(P_Qualitativ_0, "XE_QUA_Value_0");
    L_Dim_QU_Value_0 = makeLabel(P_Qualitativ_0, "L_Dim_QU_Value_0", QString(), 0, true);
    L_Dim_QU_Value_0->hide();
    CB_QUA_Dim_0 = control<TComboBox>(P_Qualitativ_0, "CB_QUA_Dim_0");
    qual->addWidget(L_9030_0, 0, 0);
    qual->addWidget(RG_Likeli_0, 0, 1, 1, 3);
    qual->addWidget(L_9029_0, 1, 0);
    qual->addWidget(XE_QUA_Value_0, 1, 1);
    qual->addWidget(L_Dim_QU_Value_0, 1, 2);
    qual->addWidget(CB_QUA_Dim_0, 1, 3);
    P_Qualitativ_0->hide();
    main->addWidget(P_Qualitativ_0, 2, 0, 1, 4);

    P_Quantitativ_0 = control<QFrame>(P_Haupt_VID_0, "P_Quantitativ_0");
    auto* quant = new QGridLayout(P_Quantitativ_0);
    quant->setContentsMargins(0, 0, 0, 0);
    L_9032_0 = makeLabel(P_Quantitativ_0, "L_9032_0", QStringLiteral("Value"), 9032, true);
    XE_Quantitativ_0 = decimalEdit(P_Quantitativ_0, "XE_Quantitativ_0");
    CB_Quantitativ_Dim_0 = control<TComboBox>(P_Quantitativ_0, "CB_Quantitativ_Dim_0");
    L_9046_0 = makeLabel(P_Quantitativ_0, "L_9046_0", QStringLiteral("Detection limit"), 9046, true);
    XE_Nachweis_0 = decimalEdit(P_Quantitativ_0, "XE_Nachweis_0");
    CB_Nachweis_Dim_0 = control<TComboBox>(P_Quantitativ_0, "CB_Nachweis_Dim_0");
    L_9069_0 = makeLabel(P_Quantitativ_0, "L_9069_0", QStringLiteral("Standard deviation"), 9044, true);
    XE_Standard_0 = decimalEdit(P_Quantitativ_0, "XE_Standard_0");
    B_Labor_0 = control<QPushButton>(P_Quantitativ_0, "B_Labor_0", 80929);
    B_Labor_0->setText(QStringLiteral("Laboratory"));
    quant->addWidget(L_9032_0, 0, 0);
    quant->addWidget(XE_Quantitativ_0, 0, 1);
    quant->addWidget(CB_Quantitativ_Dim_0, 0, 2);
    quant->addWidget(L_9046_0, 1, 0);
    quant->addWidget(XE_Nachweis_0, 1, 1);
    quant->addWidget(CB_Nachweis_Dim_0, 1, 2);
    quant->addWidget(L_9069_0, 2, 0);
    quant->addWidget(XE_Standard_0, 2, 1);
    quant->addWidget(B_Labor_0, 2, 2);
    main->addWidget(P_Quantitativ_0, 3, 0, 1, 4);

    P_Labor_0 = control<QFrame>(P_Haupt_VID_0, "P_Labor_0");
    auto* lab = new QGridLayout(P_Labor_0);
    lab->setContentsMargins(0, 0, 0, 0);
    L_9066_0 = makeLabel(P_Labor_0, "L_9066_0", QStringLiteral("Laboratory value"), 9066, true);
    XE_Lab_Value_0 = decimalEdit(P_Labor_0, "XE_Lab_Value_0");
    CB_Labor_Dim_0 = control<TComboBox>(P_Labor_0, "CB_Labor_Dim_0");
    P_Labor_Berechnung = control<QFrame>(P_Labor_0, "P_Labor_Berechnung");
    auto* frac = new QGridLayout(P_Labor_Berechnung);
    frac->setContentsMargins(0, 0, 0, 0);
    L_Geteilt_gross_0 = makeLabel(P_Labor_Berechnung, "L_Geteilt_gross_0", QStringLiteral("/"), 0, true);
    L_Volumen_Value_0 = makeLabel(P_Labor_Berechnung, "L_Volumen_Value_0", QString(), 0, true);
    L_Volumen_Dim_0 = makeLabel(P_Labor_Berechnung, "L_Volumen_Dim_0", QString(), 0, true);
    L_Geteilt_klein_0 = makeLabel(P_Labor_Berechnung, "L_Geteilt_klein_0", QStringLiteral("x"), 0, true);
    L_Time_Value_0 = makeLabel(P_Labor_Berechnung, "L_Time_Value_0", QString(), 0, true);
    L_Time_Dim_0 = makeLabel(P_Labor_Berechnung, "L_Time_Dim_0", QStringLiteral("h"), 0, true);
    frac->addWidget(L_Geteilt_gross_0, 0, 0);
    frac->addWidget(L_Volumen_Value_0, 0, 1);
    frac->addWidget(L_Volumen_Dim_0, 0, 2);
    frac->addWidget(L_Geteilt_klein_0, 0, 3);
    frac->addWidget(L_Time_Value_0, 0, 4);
    frac->addWidget(L_Time_Dim_0, 0, 5);
    B_Berechnen_0 = control<QPushButton>(P_Labor_0, "B_Berechnen_0", 80930);
    B_Berechnen_0->setText(QStringLiteral("Calculate"));
    lab->addWidget(L_9066_0, 0, 0);
    lab->addWidget(XE_Lab_Value_0, 0, 1);
    lab->addWidget(CB_Labor_Dim_0, 0, 2);
    lab->addWidget(P_Labor_Berechnung, 1, 0, 1, 3);
    lab->addWidget(B_Berechnen_0, 2, 2);
    P_Labor_0->hide();
    main->addWidget(P_Labor_0, 4, 0, 1, 4);

    outer->addWidget(P_Haupt_VID_0);
    P_Value_0->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Maximum);
    host->layout()->addWidget(P_Value_0);
    P_Value_0->hide();
}

void AnalysisPage::buildFiles(QWidget* parent)
{
    P_9000_Datei = control<QFrame>(parent, "P_9000_Datei");
    auto* v = new QVBoxLayout(P_9000_Datei);
    v->setContentsMargins(0, 0, 0, 0);

    P_9012 = control<QFrame>(P_9000_Datei, "P_9012");
    auto* bar = new QVBoxLayout(P_9012);
    bar->setContentsMargins(0, 0, 0, 0);
    L_9090 = makeLabel(P_9012, "L_9090", QStringLiteral("Files"), 9090, true);
    SB_9014 = makeButton(P_9012, "SB_9014", QStringLiteral("Add"));
    bar->addWidget(buttonBar(P_9012, {L_9090, SB_9014}));
    LB_9014 = control<QListWidget>(P_9012, "LB_9014");
    bar->addWidget(LB_9014, 1);
    bar->addStretch(0);
    v->addWidget(P_9012, 1);

    P_9000_Datei_1 = control<QFrame>(P_9000_Datei, "P_9000_Datei_1");
    auto* pv = new QVBoxLayout(P_9000_Datei_1);
    pv->setContentsMargins(0, 0, 0, 0);
    P_9014 = control<QFrame>(P_9000_Datei_1, "P_9014");
    FieldGrid g(P_9014, 1, FieldGrid::Beside);
    XE_9014 = control<TXEdit>(P_9014, "XE_9014");
    XE_9014->setMaxLength(20);
    g.add(makeLabel(P_9014, "L_9014_Short", QStringLiteral("Short name"), 0, true), XE_9014);
    M_9014 = makeMemo(P_9014, "M_9014", 0, 50);
    g.add(makeLabel(P_9014, "L_9014_Remark", QStringLiteral("Remark"), 0, true), M_9014);
    L_2540_4 = makeLabel(P_9014, "L_2540_4", QStringLiteral("Confidentiality"), 0, true);
    RG_2540_4 = control<TRadioGroup>(P_9014, "RG_2540_4");
    g.add(L_2540_4, RG_2540_4);
    Sp_9012_1 = makeButton(P_9014, "Sp_9012_1", QStringLiteral("Save"));
    Sp_9012_2 = makeButton(P_9014, "Sp_9012_2", QStringLiteral("Delete"));
    Sp_9012_3 = makeButton(P_9014, "Sp_9012_3", QStringLiteral("Close"));
    Sp_9012_4 = makeButton(P_9014, "Sp_9012_4", QStringLiteral("Open"));
    g.addWide(buttonBar(P_9014, {Sp_9012_1, Sp_9012_2, Sp_9012_3, Sp_9012_4}));
    pv->addWidget(P_9014);
    P_9000_Datei_1->hide();
    v->addWidget(P_9000_Datei_1);
}

QWidget* AnalysisPage::valuePanelHost() const
{
    return ScrollBox1->widget();
}

void AnalysisPage::load_9000()
{
    TSeriesState& s = series();
    s.tem = std::make_unique<TTem>();

    // The preview of a file closed, the list of the last sample gone.
    P_9000_Datei_1->hide();
    LB_9014->clear();
    LB_9014->hide();
    s.FileList_SG.clear();

    translateGroup(this, 9000);

    fillRadio(RG_2540_4, loadFieldCodes(services(), 2540), CodeListChoice::Default);
    fillRadio(RG_Qualitativ_0, loadFieldCodes(services(), 9026), CodeListChoice::None);
    fillRadio(RG_Likeli_0, loadFieldCodes(services(), 9030), CodeListChoice::None);

    // Every value panel of the last sample goes; the template stays.
    QWidget* host = valuePanelHost();
    for (QWidget* w : host->findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly))
        if (w != P_Value_0)
            delete w;
    ScrollBox1->hide();
    s.liste_TEM.clear();

    CB_Samples_9000->clear();
    L_LFDNR_FirstOrder_9000->setText(QStringLiteral("0"));
    if (s.liste_Samples.empty())
        return;
    for (const auto& sample : s.liste_Samples)
        CB_Samples_9000->addItem(QLatin1Char('[') + QString::number(sample->mLfdnr) + QStringLiteral("] ") +
                                 sample->mST_3012_ORGSAMPNO);
    const int first = s.liste_Samples.front()->mLfdnr;
    L_LFDNR_FirstOrder_9000->setText(QString::number(first));
    CB_Samples_9000->setCurrentIndex(first >= 1 && first <= CB_Samples_9000->count() ? first - 1 : 0);
    zeige_9000();
}

TabSave AnalysisPage::save(QObject* sender)
{
    SB_OK_9000Click(sender);
    TSeriesState& s = series();
    const int n = labelNumber(L_LFDNR_FirstOrder_9000);
    // Without a sample shown there is nothing the values could belong to.
    if (n < 1 || n > int(s.liste_Samples.size()))
        return TabSave::Nothing;
    const QString sid = QString::number(s.liste_Samples[n - 1]->mST_3003_SID);
    return TTem::save_TEM(s.liste_TEM, s.messserieNr, sid) ? TabSave::Saved : TabSave::Failed;
}

} // namespace kelpo
