#include "entry/pages/RmmPage.h"

#include "controls/TAlignStringGrid.h"
#include "controls/TDateEdit.h"
#include "controls/TRadioGroup.h"
#include "controls/TTimeEdit.h"
#include "core/TranslateControls.h"
#include "core/TreeModel.h"
#include "core/TreeView.h"
#include "core/Uebersetzer.h"
#include "entry/ComboBox.h"
#include "entry/TSeriesState.h"
#include "entry/pages/EntryServices.h"
#include "entry/pages/PageForm.h"
#include "platform/Messenger.h"

#include <QFormLayout>
#include <QFrame>
#include <QLabel>
#include <QPlainTextEdit>
#include <QScrollArea>
#include <QTabWidget>
#include <QToolButton>
#include <QVBoxLayout>

#include <exception>
#include <functional>

namespace kelpo {

namespace {

QLabel* field(QWidget* parent, const char* name, int tag, const char* caption)
{
    return makeLabel(parent, QLatin1String(name), QLatin1String(caption), tag);
}

QFrame* panel(QWidget* parent, const char* name)
{
    auto* p = named(new QFrame(parent), QLatin1String(name));
    p->setFrameShape(QFrame::NoFrame);
    return p;
}

void emptyRows(TAlignStringGrid* grid)
{
    for (int r = 1; r < grid->RowCount(); ++r)
        for (int c = 0; c < grid->ColCount(); ++c)
            grid->setCells(c, r, QString());
    grid->setRowCount(2);
}

// A code list read that raises is reported and gives no list.
QStringList guardedList(const std::function<QStringList()>& read)
{
    try {
        return read();
    } catch (const std::exception& e) {
        Messenger::instance().error(QString::fromUtf8(e.what()));
        return {};
    }
}

} // namespace

RmmPage::RmmPage(const EntryPageSpec& spec, TSeriesState& series, EntryServices& services, QWidget* parent)
    : EntryPage(spec, series, services, parent)
{
    auto* v = new QVBoxLayout(this);
    auto* header = new QWidget(this);
    header_ = header;
    auto* hv = new QVBoxLayout(header);
    hv->setContentsMargins(0, 0, 0, 0);
    auto* locationCaption = new QLabel(QStringLiteral("Location"), header);
    L_LFDNR_FirstOrder_4000 = makeLabel(header, QStringLiteral("L_LFDNR_FirstOrder_4000"), QStringLiteral("0"));
    L_Bezeichnung_Firstorder_4000 = makeLabel(header, QStringLiteral("L_Bezeichnung_Firstorder_4000"), QString());
    SB_Order_Down_4000 = makeButton(header, QStringLiteral("SB_Order_Down_4000"), QStringLiteral("Previous location"));
    SB_Order_Up_4000 = makeButton(header, QStringLiteral("SB_Order_Up_4000"), QStringLiteral("Next location"));
    hv->addWidget(buttonBar(header, {locationCaption, L_LFDNR_FirstOrder_4000, L_Bezeichnung_Firstorder_4000,
                                     SB_Order_Down_4000, SB_Order_Up_4000}));

    L_4004_LfdNr = makeLabel(header, QStringLiteral("L_4004_LfdNr"), QStringLiteral("0"));
    SB_New_4000 = makeButton(header, QStringLiteral("SB_New_4000"), QStringLiteral("New"), 80052);
    SB_OK_4000 = makeButton(header, QStringLiteral("SB_OK_4000"), QStringLiteral("OK"), 80053);
    SB_Left_4000 = makeButton(header, QStringLiteral("SB_Left_4000"), QStringLiteral("<"));
    SB_Right_4000 = makeButton(header, QStringLiteral("SB_Right_4000"), QStringLiteral(">"));
    SB_copy_clipboard_4000 = makeButton(header, QStringLiteral("SB_copy_clipboard_4000"), QStringLiteral("Copy"));
    SB_paste_clipboard_4000 = makeButton(header, QStringLiteral("SB_paste_clipboard_4000"), QStringLiteral("Paste"));
    SB_paste_clipboard_4000->setEnabled(false);
    CB_Activity_4000 = makeCombo(header, "CB_Activity_4000", 0);
    CB_Activity_4000->setMinimumWidth(220);
    SpeedButton5 = makeButton(header, QStringLiteral("SpeedButton5"), QStringLiteral("New activity"));
    hv->addWidget(buttonBar(header, {L_4004_LfdNr, SB_Left_4000, SB_Right_4000, SB_New_4000, SB_OK_4000,
                                     SB_copy_clipboard_4000, SB_paste_clipboard_4000, CB_Activity_4000,
                                     SpeedButton5}));
    auto* times = new QWidget(header);
    FieldGrid tg(times, 2);
    L_4015 = field(times, "L_4015", 4015, "Begin");
    DTP_4015 = named(new TDateEdit(times), QStringLiteral("DTP_4015"));
    TE_4015 = named(new TTimeEdit(times), QStringLiteral("TE_4015"), 4015);
    tg.add(L_4015, buttonBar(times, {DTP_4015, TE_4015}));
    L_4016 = field(times, "L_4016", 4016, "End");
    DTP_4016 = named(new TDateEdit(times), QStringLiteral("DTP_4016"));
    TE_4016 = named(new TTimeEdit(times), QStringLiteral("TE_4016"), 4016);
    tg.add(L_4016, buttonBar(times, {DTP_4016, TE_4016}));
    hv->addWidget(times);
    v->addWidget(header);

    PC_4000 = new QTabWidget(this);

    // Ventilation
    Tab_4000_Ventilation = named(new QWidget, QStringLiteral("Tab_4000_Ventilation"));
    auto* tv = new QVBoxLayout(Tab_4000_Ventilation);
    SCB_4000 = named(new QScrollArea(Tab_4000_Ventilation), QStringLiteral("SCB_4000"));
    SCB_4000->setWidgetResizable(true);
    auto* vent = new QWidget(SCB_4000);
    FieldGrid g(vent, 3);
    L_4035 = field(vent, "L_4035", 4035, "Segregation");
    CB_4035 = makeCombo(vent, "CB_4035", 4035);
    g.add(L_4035, CB_4035);
    L_4040 = field(vent, "L_4040", 4040, "Ventilation");
    CB_4040 = makeCombo(vent, "CB_4040", 4040);
    g.add(L_4040, CB_4040);
    L_4041 = field(vent, "L_4041", 4041, "Effectiveness");
    CB_4041 = makeCombo(vent, "CB_4041", 4041);
    g.add(L_4041, CB_4041);
    L_4042 = field(vent, "L_4042", 4042, "Air changes per hour");
    XE_4042 = makeEdit(vent, "XE_4042", 4042, TXEdit::vReal);
    g.add(L_4042, XE_4042);
    L_4044 = field(vent, "L_4044", 4044, "Operating air flow");
    XE_4044 = makeEdit(vent, "XE_4044", 4044, TXEdit::vReal);
    g.add(L_4044, XE_4044);
    P_4000_Filter = panel(vent, "P_4000_Filter");
    auto* pf = new QFormLayout(P_4000_Filter);
    L_4050 = field(P_4000_Filter, "L_4050", 4050, "Filter");
    RG_4050 = control<TRadioGroup>(P_4000_Filter, "RG_4050", 4050);
    pf->addRow(L_4050, RG_4050);
    L_4055 = field(P_4000_Filter, "L_4055", 4055, "Recirculation");
    RG_4055 = control<TRadioGroup>(P_4000_Filter, "RG_4055", 4055);
    pf->addRow(L_4055, RG_4055);
    P_4000_FilterClass = panel(P_4000_Filter, "P_4000_FilterClass");
    auto* pfc = new QFormLayout(P_4000_FilterClass);
    L_4051 = field(P_4000_FilterClass, "L_4051", 4051, "Filter group");
    CB_4051 = makeCombo(P_4000_FilterClass, "CB_4051", 4051);
    L_Filtertyp = makeLabel(P_4000_FilterClass, QStringLiteral("L_Filtertyp"), QString());
    pfc->addRow(L_4051, buttonBar(P_4000_FilterClass, {CB_4051, L_Filtertyp}));
    L_4052 = field(P_4000_FilterClass, "L_4052", 4052, "Filter class");
    CB_4052 = makeCombo(P_4000_FilterClass, "CB_4052", 4052);
    pfc->addRow(L_4052, CB_4052);
    P_4000_FilterClass->hide();
    pf->addRow(P_4000_FilterClass);
    P_4000_Filter->hide();
    g.addWide(P_4000_Filter);
    L_4090 = field(vent, "L_4090", 4090, "Remark");
    M_4090 = makeMemo(vent, "M_4090", 4090);
    g.add(L_4090, M_4090, 3);
    SCB_4000->setWidget(vent);
    tv->addWidget(SCB_4000);
    PC_4000->addTab(Tab_4000_Ventilation, QStringLiteral("Ventilation"));

    // Local controls
    Tab_4100_localcontrol = named(new QWidget, QStringLiteral("Tab_4100_localcontrol"));
    auto* tl = new QVBoxLayout(Tab_4100_localcontrol);
    SCB_4100 = named(new QScrollArea(Tab_4100_localcontrol), QStringLiteral("SCB_4100"));
    SCB_4100->setWidgetResizable(true);
    auto* local = new QWidget(SCB_4100);
    FieldGrid lg(local, 3);
    L_4120 = field(local, "L_4120", 4120, "Control code");
    CB_RMM_Titel = makeCombo(local, "CB_RMM_Titel", 4120);
    SB_AddLocalControl = makeButton(local, QStringLiteral("SB_AddLocalControl"), QStringLiteral("Add to List"));
    SB_Delete_LocalControl = makeButton(local, QStringLiteral("SB_Delete_LocalControl"), QStringLiteral("Delete"));
    lg.add(L_4120, buttonBar(local, {CB_RMM_Titel, SB_AddLocalControl, SB_Delete_LocalControl}), 3);
    M_RMM_definition = makeMemo(local, "M_RMM_definition", 0, 60);
    M_RMM_definition->setReadOnly(true);
    lg.add(nullptr, M_RMM_definition, 2);
    IM_RMM = named(new QLabel(local), QStringLiteral("IM_RMM"));
    IM_RMM->setFixedSize(96, 64);
    lg.add(nullptr, IM_RMM);
    P_Show_Vent = panel(local, "P_Show_Vent");
    FieldGrid sv(P_Show_Vent, 3);
    L_4130 = field(P_Show_Vent, "L_4130", 4130, "Volume flow");
    XE_4130 = makeEdit(P_Show_Vent, "XE_4130", 4130, TXEdit::vReal);
    sv.add(L_4130, XE_4130);
    L_4131 = field(P_Show_Vent, "L_4131", 4131, "Unit");
    CB_4131 = makeCombo(P_Show_Vent, "CB_4131", 4131);
    sv.add(L_4131, CB_4131);
    L_4144 = field(P_Show_Vent, "L_4144", 4144, "Operating air flow");
    XE_4144 = makeEdit(P_Show_Vent, "XE_4144", 4144, TXEdit::vReal);
    sv.add(L_4144, XE_4144);
    L_4135 = field(P_Show_Vent, "L_4135", 4135, "Recirculation");
    RG_4135 = control<TRadioGroup>(P_Show_Vent, "RG_4135", 4135);
    sv.add(L_4135, RG_4135);
    L_4141 = field(P_Show_Vent, "L_4141", 4141, "Effectiveness");
    CB_4141 = makeCombo(P_Show_Vent, "CB_4141", 4141);
    sv.add(L_4141, CB_4141);
    L_4140 = field(P_Show_Vent, "L_4140", 4140, "Filter");
    RG_4140 = control<TRadioGroup>(P_Show_Vent, "RG_4140", 4140);
    sv.add(L_4140, RG_4140);
    P_4100_Filterclass = panel(P_Show_Vent, "P_4100_Filterclass");
    auto* plf = new QFormLayout(P_4100_Filterclass);
    L_4143 = field(P_4100_Filterclass, "L_4143", 4143, "Filter group");
    CB_4143 = makeCombo(P_4100_Filterclass, "CB_4143", 4143);
    L_4100_Filtertyp = makeLabel(P_4100_Filterclass, QStringLiteral("L_4100_Filtertyp"), QString());
    plf->addRow(L_4143, buttonBar(P_4100_Filterclass, {CB_4143, L_4100_Filtertyp}));
    L_4142 = field(P_4100_Filterclass, "L_4142", 4142, "Filter class");
    CB_4142 = makeCombo(P_4100_Filterclass, "CB_4142", 4142);
    plf->addRow(L_4142, CB_4142);
    P_4100_Filterclass->hide();
    sv.addWide(P_4100_Filterclass);
    P_Show_Vent->hide();
    lg.addWide(P_Show_Vent);
    L_4170 = field(local, "L_4170", 4170, "Remark");
    M_4170 = makeMemo(local, "M_4170", 4170);
    lg.add(L_4170, M_4170, 3);
    ASG_localcontrol = named(new TAlignStringGrid(local), QStringLiteral("ASG_localcontrol"));
    ASG_localcontrol->setMinimumHeight(90);
    lg.addWide(ASG_localcontrol);
    SCB_4100->setWidget(local);
    tl->addWidget(SCB_4100);
    PC_4000->addTab(Tab_4100_localcontrol, QStringLiteral("Local controls"));

    // Indoor conditions
    Tab_4000_Indoorcondition = named(new QWidget, QStringLiteral("Tab_4000_Indoorcondition"));
    FieldGrid ig(Tab_4000_Indoorcondition, 3);
    L_4070 = field(Tab_4000_Indoorcondition, "L_4070", 4070, "Relative humidity (%)");
    XE_4070 = makeEdit(Tab_4000_Indoorcondition, "XE_4070", 4070, TXEdit::vReal);
    ig.add(L_4070, XE_4070);
    L_4072 = field(Tab_4000_Indoorcondition, "L_4072", 4072, "Air flow");
    XE_4072 = makeEdit(Tab_4000_Indoorcondition, "XE_4072", 4072, TXEdit::vReal);
    ig.add(L_4072, XE_4072);
    L_4076 = field(Tab_4000_Indoorcondition, "L_4076", 4076, "Wind direction");
    CB_4076 = makeCombo(Tab_4000_Indoorcondition, "CB_4076", 4076);
    ig.add(L_4076, CB_4076);
    L_4078 = field(Tab_4000_Indoorcondition, "L_4078", 4078, "Air pressure");
    XE_4078 = makeEdit(Tab_4000_Indoorcondition, "XE_4078", 4078, TXEdit::vReal);
    ig.add(L_4078, XE_4078);
    L_4080 = field(Tab_4000_Indoorcondition, "L_4080", 4080, "Temperature");
    XE_4080 = makeEdit(Tab_4000_Indoorcondition, "XE_4080", 4080, TXEdit::vReal);
    ig.add(L_4080, XE_4080);
    L_4081 = field(Tab_4000_Indoorcondition, "L_4081", 4081, "Unit");
    CB_4081 = makeCombo(Tab_4000_Indoorcondition, "CB_4081", 4081);
    ig.add(L_4081, CB_4081);
    L_4095 = field(Tab_4000_Indoorcondition, "L_4095", 4095, "Remark on indoor conditions");
    M_4095 = makeMemo(Tab_4000_Indoorcondition, "M_4095", 4095);
    ig.add(L_4095, M_4095, 3);
    ig.layout()->setRowStretch(100, 1);
    PC_4000->addTab(Tab_4000_Indoorcondition, QStringLiteral("Indoor conditions"));
    v->addWidget(PC_4000, 2);

    ASG_4000 = named(new TAlignStringGrid(this), QStringLiteral("ASG_4000"));
    v->addWidget(ASG_4000, 1);
}

GridLayout RmmPage::asgLayout()
{
    GridLayout l;
    l.columns = {GridColumn::fixed(50, QStringLiteral("Index")),        GridColumn::fixed(100, QStringLiteral("Premise")),
                 GridColumn::fixed(150, QStringLiteral("Location")),    GridColumn::fixed(350, QStringLiteral("Ventilation")),
                 GridColumn::fixed(70, QStringLiteral("Start")),        GridColumn::fixed(70, QStringLiteral("Stop"))};
    l.defaultRowHeight = 40;
    return l;
}

GridLayout RmmPage::localControlLayout()
{
    GridLayout l;
    l.columns = {GridColumn::fixed(50, QStringLiteral("Index")), GridColumn::fixed(100, QStringLiteral("Code")),
                 GridColumn::fixed(300, QStringLiteral("RMM"))};
    l.defaultRowHeight = 25;
    return l;
}

void RmmPage::load()
{
    TSeriesState& s = series();
    EntryServices& w = services();
    for (TTimeEdit* t : {TE_4015, TE_4016}) {
        t->setTrenner(QLatin1Char(':'));
        t->setSprache(TTimeEdit::Englisch);
    }
    s.indexrmm_copy.clear();
    SB_paste_clipboard_4000->setEnabled(false);

    // The parent location: the one the tree asked for, never beyond the list
    // and, while there are locations, never before the first.
    const int locations = int(s.liste_locations.size());
    if (s.lfdnrRelationTreeFirstOrder > 0)
        s.indexlocation = s.lfdnrRelationTreeFirstOrder;
    SB_Order_Up_4000->setEnabled(s.indexlocation < locations);
    SB_Order_Down_4000->setEnabled(s.indexlocation >= 2);
    s.indexlocation = qMin(s.indexlocation, locations);
    if (locations > 0 && s.indexlocation < 1)
        s.indexlocation = 1;
    if (locations > 0) {
        const TLocationData& loc = *s.liste_locations[s.indexlocation - 1];
        L_LFDNR_FirstOrder_4000->setText(QString::number(loc.mLFD_NR));
        L_Bezeichnung_Firstorder_4000->setText(loc.mST_2005_LOCATION);
    }

    asgLayout().apply(*ASG_4000);
    localControlLayout().apply(*ASG_localcontrol);

    translateGroup(header_, 4000);
    translateControls(Tab_4000_Ventilation, 4000);
    translateControls(Tab_4000_Indoorcondition, 4000);
    translateGroup(Tab_4100_localcontrol, 4100);

    s.liste_RMM.clear();
    try {
        s.liste_RMM = TRMM::getRMM(sprache_aktuell);
    } catch (const std::exception& e) {
        Messenger::instance().error(QString::fromUtf8(e.what()));
    }
    CB_RMM_Titel->clear();
    for (const auto& r : s.liste_RMM)
        CB_RMM_Titel->addItem(r->mRMM_CODE.trimmed() + QStringLiteral("   ") + r->mRMM_TITEL, r->mRMM_CODE);
    CB_RMM_Titel->setCurrentIndex(-1);

    const CodeListChoice def = CodeListChoice::Default;
    const CodeListChoice none = CodeListChoice::None;
    fillObjectCombo(CB_4035, loadFieldCodes(w, 4035), def);
    fillObjectCombo(CB_4040, loadFieldCodes(w, 4040), def);
    fillObjectCombo(CB_4041, loadFieldCodes(w, 4041), def);
    fillRadio(RG_4050, loadFieldCodes(w, 4050), none);
    const CodeList groups(guardedList([] { return TRMMData::getFiltergroup(sprache_geladen); }));
    const CodeList filters(guardedList([] { return TRMMData::getFilter(sprache_geladen, QString()); }));
    fillObjectCombo(CB_4051, groups, none);
    fillObjectCombo(CB_4052, filters, none);
    fillRadio(RG_4055, loadFieldCodes(w, 4055), none);
    fillObjectCombo(CB_4076, loadFieldCodes(w, 4076), def);
    fillObjectCombo(CB_4081, loadUnitCodes(w, 4081), def);
    fillObjectCombo(CB_4131, loadUnitCodes(w, 4131), def);
    fillRadio(RG_4135, loadFieldCodes(w, 4135), none);
    fillRadio(RG_4140, loadFieldCodes(w, 4140), none);
    fillObjectCombo(CB_4141, loadFieldCodes(w, 4141), none);
    fillObjectCombo(CB_4143, groups, none);
    fillObjectCombo(CB_4142, filters, none);

    if (locations == 0) {
        // Nothing of another location or series stays on the page.
        s.liste_RMMObject.clear();
        s.liste_RMMClasses.clear();
        L_4004_LfdNr->setText(QStringLiteral("0"));
        emptyRows(ASG_4000);
        emptyRows(ASG_localcontrol);
        return;
    }
    const int position = L_LFDNR_FirstOrder_4000->text().toInt();
    const TLocationData& loc = *s.liste_locations[qBound(1, position, locations) - 1];
    auto read = TRMMData::load_RMMData(s.messserieNr.toInt(), loc.mST_2003_LID.toInt());
    s.liste_RMMObject = read ? std::move(*read) : TRMMDataList();
    if (s.liste_RMMObject.empty()) {
        L_4004_LfdNr->setText(QStringLiteral("0"));
        emptyRows(ASG_4000);
        emptyRows(ASG_localcontrol);
        s.liste_RMMClasses.clear();
        clear_4000();
        return;
    }
    if (s.lfdNrRelationTree < 1 || s.lfdNrRelationTree > int(s.liste_RMMObject.size()))
        s.lfdNrRelationTree = 1;
    zeige_4000(*s.liste_RMMObject[s.lfdNrRelationTree - 1]);
}

TabSave RmmPage::save(QObject* sender)
{
    if (series().liste_RMMObject.empty())
        return TabSave::Nothing;
    if (TRMMData::save_RMMData(series().liste_RMMObject))
        return TabSave::Saved;
    if (sender && sender->objectName() == QLatin1String("SB_Speichern"))
        load();
    return TabSave::Failed;
}

} // namespace kelpo
