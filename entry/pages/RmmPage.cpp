/*
 * Builds and runs the entry form for the measures of one location, including their filter answers,
 * local controls and link to an activity. load() settles the location, fills the code lists and
 * reads its measures; the record cycle set up here then moves the plain fields between form and
 * record and calls back for the rest. A commit puts the measure into the series' list, which
 * save() stores later, while local controls and a newly chosen link are written during the commit
 * itself. The location, the lists and the remembered activity live in the shared TSeriesState,
 * with positions counted from 1 and 0 meaning none. The code lists must be loaded before a record
 * is shown or read, as codes are found by position in them.
 */
#include "entry/pages/RmmPage.h"
#include "core/DbErrors.h"

#include "controls/LineText.h"
#include "controls/DateTimeValue.h"
#include "controls/TAlignStringGrid.h"
#include "controls/TDateEdit.h"
#include "controls/TRadioGroup.h"
#include "controls/TTimeEdit.h"
#include "core/ActivityData.h"
#include "core/RowValues.h"
#include "controls/TranslateControls.h"
#include "core/TreeModel.h"
#include "controls/TreeView.h"
#include "core/Uebersetzer.h"
#include "entry/ComboBox.h"
#include "entry/TSeriesState.h"
#include "entry/pages/EntryServices.h"
#include "entry/pages/FieldRules.h"
#include "entry/pages/LoadedLists.h"
#include "entry/pages/PageForm.h"
#include "entry/pages/RecordCycle.h"
#include "entry/pages/ScrollBoxSteps.h"
#include "platform/Abort.h"
#include "platform/Messenger.h"

#include <QScopeGuard>
#include <QFormLayout>
#include <QFrame>
#include <QLabel>
#include <QMouseEvent>
#include <QPixmap>
#include <QPlainTextEdit>
#include <QScrollArea>
#include <QTabWidget>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>
#include <exception>
#include <functional>

namespace kelpo {

namespace {

// What the room kept for a hidden panel is made of: which of its widgets are
// hidden, and the sizes and size rules of those without a layout of their
// own. Laying the panel out again from an equal key gives the same room.
QList<int> keptRoomKey(const QWidget* panel)
{
    // The search goes through all levels, so the children of nested panels count too, in an order
    // that stays the same as long as the widget tree does.
    const QList<QWidget*> all = panel->findChildren<QWidget*>();
    QList<int> key;
    // An upper bound: one number for the count, then at most twelve per widget, its hidden flag
    // and eleven sizes and rules. Three widgets of which one has a layout reserve 37 and use 1 +
    // 12 + 12 + 1 = 26.
    key.reserve(1 + 12 * all.size());
    key << int(all.size());
    for (const QWidget* w : all) {
        // isHidden() tells whether the widget itself was hidden, even while a parent is not on
        // screen. isVisible() would be false for the whole content of a hidden panel and so tell
        // nothing.
        key << int(w->isHidden());
        // A widget with a layout takes its size from its children, which are in the list
        // themselves.
        if (w->layout())
            continue;
        const QSize hint = w->sizeHint();
        const QSize least = w->minimumSizeHint();
        const QSizePolicy p = w->sizePolicy();
        key << hint.width() << hint.height() << least.width() << least.height() << w->minimumWidth()
            << w->minimumHeight() << w->maximumWidth() << w->maximumHeight() << int(p.horizontalPolicy())
            << int(p.verticalPolicy()) << int(p.retainSizeWhenHidden());
    }
    return key;
}


// Name and caption are read as Latin-1, so a literal passed here must stay within plain ASCII to
// show the same in any source encoding.
QLabel* field(QWidget* parent, const char* name, int tag, const char* caption)
{
    return makeLabel(parent, QLatin1String(name), QLatin1String(caption), tag);
}

// Without a frame the panel is not seen itself: it serves to show or hide a group of fields in one
// step.
QFrame* panel(QWidget* parent, const char* name)
{
    auto* p = named(new QFrame(parent), QLatin1String(name));
    p->setFrameShape(QFrame::NoFrame);
    return p;
}


// A code list read that raises is reported and gives no list.
QStringList guardedList(const std::function<QStringList()>& read)
{
    // Callers can go on without a check: after a failed read they work with an empty list.
    // Exceptions not derived from std::exception still pass through.
    try {
        return read();
    } catch (const std::exception& e) {
        showError(e);
        return {};
    }
}

} // namespace

// The order matters: setUpCycle() and wire() take the widget pointers as they are at that moment,
// and wire() searches the finished areas for input fields. A field created after wire() would not
// mark the measure as edited. The names given to nameColumns() are the object names set here, so
// renaming a field means changing both.
RmmPage::RmmPage(const EntryPageSpec& spec, TSeriesState& series, EntryServices& services, QWidget* parent)
    : EntryPage(spec, series, services, parent)
{
    auto* v = new QVBoxLayout(this);
    auto* header = new QWidget(this);
    // Kept because load() translates this area as a group and wire() looks through it for input
    // fields.
    header_ = header;
    auto* hv = new QVBoxLayout(header);
    hv->setContentsMargins(0, 0, 0, 0);
    auto* locationCaption = new QLabel(QStringLiteral("Location"), header);
    L_LFDNR_FirstOrder_4000 = makeLabel(header, QStringLiteral("L_LFDNR_FirstOrder_4000"), QStringLiteral("0"));
    L_Bezeichnung_Firstorder_4000 = makeLabel(header, QStringLiteral("L_Bezeichnung_Firstorder_4000"), QString());
    SB_Order_Down_4000 = makeButton(header, QStringLiteral("SB_Order_Down_4000"), QStringLiteral("Previous location"));
    SB_Order_Up_4000 = makeButton(header, QStringLiteral("SB_Order_Up_4000"), QStringLiteral("Next location"));
    // Steps and commands stay put whatever location and activity are shown.
    keepNumberInPlace(L_LFDNR_FirstOrder_4000);
    keepInPlace(L_Bezeichnung_Firstorder_4000, 240);
    hv->addWidget(buttonBar(header, {locationCaption, L_LFDNR_FirstOrder_4000, L_Bezeichnung_Firstorder_4000,
                                     SB_Order_Down_4000, SB_Order_Up_4000}));

    L_4004_LfdNr = makeLabel(header, QStringLiteral("L_4004_LfdNr"), QStringLiteral("0"));
    SB_New_4000 = makeButton(header, QStringLiteral("SB_New_4000"), QStringLiteral("New"), 80052);
    SB_OK_4000 = makeButton(header, QStringLiteral("SB_OK_4000"), QStringLiteral("OK"), 80053);
    SB_Left_4000 = makeButton(header, QStringLiteral("SB_Left_4000"), QStringLiteral("<"));
    SB_Right_4000 = makeButton(header, QStringLiteral("SB_Right_4000"), QStringLiteral(">"));
    SB_copy_clipboard_4000 = makeButton(header, QStringLiteral("SB_copy_clipboard_4000"), QStringLiteral("Copy"));
    SB_paste_clipboard_4000 = makeButton(header, QStringLiteral("SB_paste_clipboard_4000"), QStringLiteral("Paste"));
    // There is nothing to paste yet; load() disables the button again whenever it empties the copy
    // slot.
    SB_paste_clipboard_4000->setEnabled(false);
    CB_Activity_4000 = makeCombo(header, "CB_Activity_4000", 0);
    CB_Activity_4000->setFixedWidth(320);
    keepNumberInPlace(L_4004_LfdNr);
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
    // Lets the content follow the width of the scroll area instead of keeping a size of its own.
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
    // This panel sits inside the filter panel, so its fields are seen only while both are shown:
    // the ventilation choice opens the outer one, the filter answer the inner one.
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
    // The ventilation and filter choices show these panels.
    keepRoomWhenHidden({P_4000_Filter, P_4000_FilterClass});
    g.addWide(P_4000_Filter);
    L_4090 = field(vent, "L_4090", 4090, "Remark");
    M_4090 = makeMemo(vent, "M_4090", 4090);
    g.add(L_4090, M_4090, 3);
    SCB_4000->setWidget(vent);
    tv->addWidget(SCB_4000);
    // The tab widget takes over the page, which was created without a parent, and deletes it in
    // the end.
    PC_4000->addTab(Tab_4000_Ventilation, QStringLiteral("Ventilation"));

    // Local controls
    Tab_4100_localcontrol = named(new QWidget, QStringLiteral("Tab_4100_localcontrol"));
    auto* tl = new QVBoxLayout(Tab_4100_localcontrol);
    SCB_4100 = named(new QScrollArea(Tab_4100_localcontrol), QStringLiteral("SCB_4100"));
    SCB_4100->setWidgetResizable(true);
    auto* local = new QWidget(SCB_4100);
    FieldGrid lg(local, 3);
    L_4120 = field(local, "L_4120", 4120, "Control code");
    // Lists the whole catalogue, so the entry chosen may be no local control of the measure yet.
    // commitLocalControl() decides whether it becomes one.
    CB_RMM_Titel = makeCombo(local, "CB_RMM_Titel", 4120);
    CB_RMM_Titel->setMinimumWidth(360);
    SB_AddLocalControl = makeButton(local, QStringLiteral("SB_AddLocalControl"), QStringLiteral("Add to List"));
    SB_Delete_LocalControl = makeButton(local, QStringLiteral("SB_Delete_LocalControl"), QStringLiteral("Delete"));
    lg.add(L_4120, buttonBar(local, {CB_RMM_Titel, SB_AddLocalControl, SB_Delete_LocalControl}), 3);
    M_RMM_definition = makeMemo(local, "M_RMM_definition", 0, 60);
    M_RMM_definition->setReadOnly(true);
    lg.add(nullptr, M_RMM_definition, 2);
    IM_RMM = named(new QLabel(local), QStringLiteral("IM_RMM"));
    // CB_RMM_TitelChange() scales pictures to this size and keeps their proportions: one of 300 by
    // 100 is shown as 96 by 32. The fixed size also keeps the fields around it still when the
    // picture changes.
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
    // The control and filter choices show these panels.
    keepRoomWhenHidden({P_Show_Vent, P_4100_Filterclass});
    lg.addWide(P_Show_Vent);
    L_4170 = field(local, "L_4170", 4170, "Remark");
    M_4170 = makeMemo(local, "M_4170", 4170);
    lg.add(L_4170, M_4170, 3);
    ASG_localcontrol = named(new TAlignStringGrid(local), QStringLiteral("ASG_localcontrol"));
    // Row 0 holds the titles and row 1 stays blank until there are entries; the filling methods
    // start at row 1.
    ASG_localcontrol->setRowCount(2);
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
    // A row far below those in use takes the spare height, so the fields stay together at the top
    // of the tab.
    ig.layout()->setRowStretch(100, 1);
    PC_4000->addTab(Tab_4000_Indoorcondition, QStringLiteral("Indoor conditions"));
    // With stretch 2 here and 1 for the grid below, the tabs get about two thirds of the spare
    // height.
    v->addWidget(PC_4000, 2);

    ASG_4000 = named(new TAlignStringGrid(this), QStringLiteral("ASG_4000"));
    ASG_4000->setRowCount(2);
    v->addWidget(ASG_4000, 1);
    setUpCycle();
    wire();
    // The columns the page's text fields store: their limits.
    nameColumns(this, {{"XE_4042", "ST_4042_ACH"},
                       {"XE_4044", "ST_4044_OP_AIRFLOW"},
                       {"XE_4070", "ST_4070_RH"},
                       {"XE_4072", "ST_4072_AIRFLOW"},
                       {"XE_4078", "ST_4078_AIR_PRESURE"},
                       {"XE_4080", "ST_4080_TEMP"},
                       {"M_4090", "ST_4090_REM"},
                       {"M_4095", "ST_4095_REM_INDOOR"},
                       {"XE_4130", "ST_4130_VOL_FLOW"},
                       {"XE_4144", "ST_4144_OP_AIRFLOW"},
                       {"M_4170", "ST_4170_REM"}});
}

// The columns follow the order in which fillGrid4000() writes its cells. The index must stay the
// first one, because ASG_4000DblClick() reads the measure's running number from column 0.
GridLayout RmmPage::asgLayout()
{
    GridLayout l;
    l.columns = {GridColumn::fixed(50, QStringLiteral("Index")),        GridColumn::fixed(100, QStringLiteral("Premise")),
                 GridColumn::fixed(150, QStringLiteral("Location")),    GridColumn::fixed(350, QStringLiteral("Ventilation")),
                 GridColumn::fixed(130, QStringLiteral("Start")),        GridColumn::fixed(130, QStringLiteral("Stop"))};
    l.defaultRowHeight = 40;
    return l;
}

// Matches the cells written by fillGridLocal(). Column 0 must stay the index: showing and deleting
// a control both read it as the 1-based position in liste_RMMClasses.
GridLayout RmmPage::localControlLayout()
{
    GridLayout l;
    l.columns = {GridColumn::fixed(50, QStringLiteral("Index")), GridColumn::fixed(100, QStringLiteral("Code")),
                 GridColumn::fixed(300, QStringLiteral("RMM"))};
    l.defaultRowHeight = 25;
    return l;
}

// Runs on more than the first opening: a step to another location, a cancel at number 0, a jump to
// a finding and some failed saves come here too. It therefore replaces everything held for the
// former location. It ends in one of three ways: no location gives an empty page, a location
// without measures a blank form, and otherwise the measure asked for is shown.
void RmmPage::load()
{
    TSeriesState& s = series();
    EntryServices& w = services();
    for (TTimeEdit* t : {TE_4015, TE_4016}) {
        t->setTrenner(QLatin1Char(':'));
        t->setSprache(TTimeEdit::Englisch);
    }
    // Slot and button are reset together. As a step to another location runs load(), it empties
    // the copy slot as well.
    s.indexrmm_copy.clear();
    SB_paste_clipboard_4000->setEnabled(false);

    // The parent location: the one the tree asked for, never beyond the list
    // and, while there are locations, never before the first.
    const int locations = int(s.liste_locations.size());
    // The tree's request counts from 1, and 0 means that nothing was asked for; the location shown
    // last then stays.
    if (s.lfdnrRelationTreeFirstOrder > 0)
        s.indexlocation = s.lfdnrRelationTreeFirstOrder;
    SB_Order_Up_4000->setEnabled(s.indexlocation < locations);
    SB_Order_Down_4000->setEnabled(s.indexlocation >= 2);
    // With three locations a request for 5 ends at 3, and an unset 0 becomes 1 below. Without
    // locations the index ends at 0 or less, and shownLocation() then gives null.
    s.indexlocation = qMin(s.indexlocation, locations);
    if (locations > 0 && s.indexlocation < 1)
        s.indexlocation = 1;
    if (locations > 0) {
        const TLocationData& loc = *s.liste_locations[s.indexlocation - 1];
        L_LFDNR_FirstOrder_4000->setText(QString::number(loc.mLFD_NR));
        setPlacedText(L_Bezeichnung_Firstorder_4000, loc.mST_2005_LOCATION);
    }

    asgLayout().apply(*ASG_4000);
    localControlLayout().apply(*ASG_localcontrol);

    translateGroup(header_, 4000);
    // The group's texts the line above loaded (none while held back).
    if (!displayHeldBack()) {
        // The two tabs share group 4000 with the header, so its texts are only applied here. The
        // local controls have a group of their own, 4100.
        translateControls(Tab_4000_Ventilation, 4000);
        translateControls(Tab_4000_Indoorcondition, 4000);
    }
    translateGroup(Tab_4100_localcontrol, 4100);

    // Emptied first, so that a failed read leaves no catalogue rather than the former one, perhaps
    // in another language.
    s.liste_RMM.clear();
    try {
        auto read = [] { return TRMM::getRMM(sprache_aktuell); };
        LoadedLists* held = services().loadedLists();
        // Where lists are held between loads the catalogue comes from there, and read is handed
        // over for the case that it is needed; otherwise it is read directly.
        s.liste_RMM = held ? held->rmmCatalogue(sprache_aktuell, read) : read();
    } catch (const std::exception& e) {
        showError(e);
    }
    // Must follow the read of the catalogue: a position in the combo is used as the index into
    // liste_RMM.
    fillRmmCombo();

    const CodeListChoice def = CodeListChoice::Default;
    const CodeListChoice none = CodeListChoice::None;
    // The lists are assigned to the members in place. The field readers made in setUpCycle() hold
    // references to some of them and so see the new contents without being set up again.
    codes4035 = loadFieldCodes(w, 4035);
    codes4040 = loadFieldCodes(w, 4040);
    codes4041 = loadFieldCodes(w, 4041);
    codes4050 = loadFieldCodes(w, 4050);
    codes4055 = loadFieldCodes(w, 4055);
    codes4076 = loadFieldCodes(w, 4076);
    codes4081 = loadUnitCodes(w, 4081);
    codes4131 = loadUnitCodes(w, 4131);
    codes4135 = loadFieldCodes(w, 4135);
    codes4140 = loadFieldCodes(w, 4140);
    codes4141 = loadFieldCodes(w, 4141);
    fillObjectCombo(CB_4035, codes4035, def);
    fillObjectCombo(CB_4040, codes4040, def);
    fillObjectCombo(CB_4041, codes4041, def);
    fillRadio(RG_4050, codes4050, none);
    filterGroups = CodeList(heldList(QStringLiteral("filter groups"),
                                     [] { return guardedList([] { return TRMMData::getFiltergroup(sprache_geladen); }); }));
    filters4052 = CodeList(heldList(QStringLiteral("filters"),
                                    [] { return guardedList([] { return TRMMData::getFilter(sprache_geladen, QString()); }); }));
    // One read serves both class lists. Later each is replaced separately by refillClasses(), as
    // the measure and the shown local control may have different filter groups.
    filters4142 = filters4052;
    fillObjectCombo(CB_4051, filterGroups, none);
    fillObjectCombo(CB_4052, filters4052, none);
    fillRadio(RG_4055, codes4055, none);
    fillObjectCombo(CB_4076, codes4076, def);
    fillObjectCombo(CB_4081, codes4081, def);
    fillObjectCombo(CB_4131, codes4131, def);
    fillRadio(RG_4135, codes4135, none);
    fillRadio(RG_4140, codes4140, none);
    fillObjectCombo(CB_4141, codes4141, none);
    fillObjectCombo(CB_4143, filterGroups, none);
    fillObjectCombo(CB_4142, filters4142, none);
    // The lists above refill only what changed: the same contents keep the
    // room laid out for them.
    if (QList<int> key = keptRoomKey(P_Show_Vent); key != keptRoomKey_) {
        // The key covers the inner filter class panel too, because that is a child of P_Show_Vent.
        updateKeptRoom({P_4100_Filterclass, P_Show_Vent});
        // Stored once the room is laid out, so that the next load with an equal key skips the
        // work.
        keptRoomKey_ = std::move(key);
    }

    if (locations == 0) {
        // Nothing of another location or series stays on the page.
        s.liste_RMMObject.clear();
        s.liste_RMMClasses.clear();
        L_LFDNR_FirstOrder_4000->setText(QStringLiteral("0"));
        setPlacedText(L_Bezeichnung_Firstorder_4000, QString());
        L_4004_LfdNr->setText(QStringLiteral("0"));
        emptyGrid(ASG_4000);
        emptyGrid(ASG_localcontrol);
        clear_4000();
        cycle.markBlank();
        return;
    }
    // The number on the label, the location's mLFD_NR, is used as the position in the list, so the
    // two must run alike. The bounds keep the index inside the list: a label showing 0 leads to
    // the first location.
    const int position = L_LFDNR_FirstOrder_4000->text().toInt();
    const TLocationData& loc = *s.liste_locations[qBound(1, position, locations) - 1];
    auto read = TRMMData::load_RMMData(s.messserieNr.toInt(), loc.mST_2003_LID.toInt());
    // When the read gives nothing the list is left empty, and it is not noted as the stored state.
    // Only a list that was really read becomes what save() compares with.
    s.liste_RMMObject = read ? std::move(*read) : TRMMDataList();
    if (read)
        s.stored.keepRead(&s.liste_RMMObject, s.liste_RMMObject, &TRMMData::savedImage);
    // The measures of the location read are the stored ones, also after a
    // step to another location.
    cycle.markStored();
    if (s.liste_RMMObject.empty()) {
        L_4004_LfdNr->setText(QStringLiteral("0"));
        emptyGrid(ASG_4000);
        emptyGrid(ASG_localcontrol);
        s.liste_RMMClasses.clear();
        clear_4000();
        cycle.markBlank();
        return;
    }
    // A number from the tree that does not fit this location falls back to the first measure: 7 in
    // a list of four becomes 1. The list is not empty here, so position 1 exists.
    if (s.lfdNrRelationTree < 1 || s.lfdNrRelationTree > int(s.liste_RMMObject.size()))
        s.lfdNrRelationTree = 1;
    zeige_4000(*s.liste_RMMObject[s.lfdNrRelationTree - 1]);
}

// Stores the list of measures as a whole, and only when its image differs from the one kept at the
// last read or save. Local controls are not part of this; commitLocalControl() writes them.
TabSave RmmPage::save(QObject* sender)
{
    TSeriesState& s = series();
    if (s.liste_RMMObject.empty())
        return TabSave::Nothing;
    const QByteArray image = TRMMData::savedImage(s.liste_RMMObject);
    if (s.stored.unchanged(&s.liste_RMMObject, image))
        return TabSave::Unchanged;
    if (TRMMData::save_RMMData(s.liste_RMMObject)) {
        // Noted only after a successful write. After a failed one the old image stays, so the next
        // save still sees the change and tries again.
        s.stored.keep(&s.liste_RMMObject, image);
        return TabSave::Saved;
    }
    // Depending on what triggered the save, the page goes back to the stored measures or leaves
    // the input standing; the result is Failed either way.
    if (showsStoredAfterFailedSave(sender))
        load();
    return TabSave::Failed;
}

namespace {

// Turns the code at the chosen position into a number. A code "50" gives 50, while a text that is
// no number gives -1, so that code 0 stays distinct from no answer.
int chosenCode(const QComboBox* combo, const CodeList& list)
{
    bool ok = false;
    const int v = codeByPosition(combo, list).toInt(&ok);
    return ok ? v : -1;
}

// The same for radio groups. ItemIndex() is -1 while nothing is chosen, and codeAt() is asked with
// that too. The items must stand in the order of the list, which holds because the group is filled
// from it.
int chosenCode(TRadioGroup* group, const CodeList& list)
{
    bool ok = false;
    const int v = list.codeAt(group->ItemIndex()).toInt(&ok);
    return ok ? v : -1;
}

// The adapter lets selectCode(), which also serves the combos, set a radio group. The code is
// looked up as text, so the -1 stored for no answer is searched for as "-1".
void showCode(TRadioGroup* group, const CodeList& list, int code)
{
    RadioGroupAdapter a(group);
    selectCode(a, list, QString::number(code));
}

// The time of day alone decides whether a begin or end was entered. The date cannot, because
// clear_4000() fills it in with the series' begin when that is known.
bool noTime(const TTimeEdit* t)
{
    return isEmptyDateTime(t->Zeit());
}

// Tells whether a ventilation choice asks for filter details: codes 50 to 70 do, 49 and 71 do not.
// The item at position 0 never counts, whatever its code. showFilter() and CB_4040Change() both
// rely on this, so they agree on when the panel is shown.
bool isFilterVentilation(const QComboBox* combo)
{
    if (combo->currentIndex() <= 0)
        return false;
    const int code = combo->currentData().toInt();
    return code > 49 && code <= 70;
}

// A begin or end: the date and the time of day of one stamp.
FieldIo stampIo(TDateEdit* date, TTimeEdit* time)
{
    // The parts are how to show a stamp, how to read it, how to tell that it is empty, and the
    // widgets concerned. Emptiness goes by the time alone, so a date filled in by the page is not
    // taken for input.
    return {[date, time](const QString& t) { showStamp(date, time, t); },
            [date, time] { return stampOf(date, time); }, [time] { return noTime(time); }, {date, time}};
}

} // namespace

// Describes the measure to the general record cycle: where the list is, how records are named and
// numbered, which fields they have, and what happens around showing, committing and pasting. It is
// called once, before load() has filled anything, so the callbacks look up lists and location when
// they run.
void RmmPage::setUpCycle()
{
    TSeriesState& s = series();
    auto& c = cycle;
    // The cycle keeps the address of the list, so load() has to assign new contents to this same
    // list object, as it does.
    c.list = &s.liste_RMMObject;
    c.number = L_4004_LfdNr;
    c.okButton = SB_OK_4000;
    c.pasteButton = SB_paste_clipboard_4000;
    c.copySlot = &s.indexrmm_copy;
    c.firstField = CB_Activity_4000;
    c.leftMinimum = 1;
    c.idOf = [](const TRMMData& r) { return QString::number(r.mST_4004_LCID); };
    c.noun = QStringLiteral("Measure");
    c.nameOf = [](const TRMMData& r) {
        return r.mST_4015_RRM_BEGIN.isEmpty() ? QString() : r.mST_4015_RRM_BEGIN + QLatin1Char('-') + r.mST_4016_RRM_END;
    };
    // New LCIDs are counted from the measures of the loaded location, so two locations may use the
    // same one; only together with the LID does it name a measure. LID 12 with LCID 3 gives
    // "12/3", and shownMeasureKey() must build the same form.
    c.keyOf = [](const TRMMData& r) {
        return QString::number(r.mST_4003_LID) + QLatin1Char('/') + QString::number(r.mST_4004_LCID);
    };
    // The LID is a text in the location; going through a number gives it the plain form it has in
    // the measure's own key.
    c.parentKey = [this] {
        const TLocationData* location = shownLocation();
        return location ? QString::number(location->mST_2003_LID.toInt()) : QString();
    };
    c.setId = [](TRMMData& r, const QString& id) { r.mST_4004_LCID = id.toInt(); };
    c.setRunning = [](TRMMData& r, int n) { r.mLfdNr = n; };
    // The first measure of a location gets 1, later ones the next number after the list.
    // shownMeasureKey() and pasteExtra() count on the same rule for a measure not yet listed.
    c.nextId = [this] {
        const TRMMDataList& list = series().liste_RMMObject;
        return QString::number(list.empty() ? 1 : TRMMData::getnextLCID(list));
    };
    // A measure is copied by location and LCID.
    c.copyIdOf = [](const TRMMData& r) {
        return QString::number(r.mST_4003_LID) + QLatin1Char('.') + QString::number(r.mST_4004_LCID);
    };
    c.seriesId = [this] { return series().messserieNr; };

    using F = CycleField<TRMMData>;
    // The list is captured by reference and looked up at each use, as load() replaces its
    // contents. Only a list that lives as long as the page, such as a member, may be passed here.
    auto code = [](QComboBox* combo, const CodeList& list, int TRMMData::*member) {
        return cycleField(codeIo(combo, [&list]() -> const CodeList& { return list; }, CodeRead::ByPosition), member);
    };
    // The filter answers are left out on purpose of this table: whether they apply depends on the
    // ventilation and on each other, so showFilter() and readFilter() move them. The ids come from
    // the location in afterCommit().
    c.fields = {
        code(CB_4035, codes4035, &TRMMData::mST_4035_SEGREGATION),
        code(CB_4040, codes4040, &TRMMData::mST_4040_VENTILATION),
        code(CB_4041, codes4041, &TRMMData::mST_4041_EFF_VENT),
        code(CB_4076, codes4076, &TRMMData::mST_4076_WD),
        code(CB_4081, codes4081, &TRMMData::mST_4081_TEMP_DIM),
        F{textIo(XE_4042), &TRMMData::mST_4042_ACH},
        F{textIo(XE_4044), &TRMMData::mST_4044_OP_AIRFLOW},
        F{textIo(XE_4070), &TRMMData::mST_4070_RH},
        F{textIo(XE_4072), &TRMMData::mST_4072_AIRFLOW},
        F{textIo(XE_4078), &TRMMData::mST_4078_AIR_PRESURE},
        F{textIo(XE_4080), &TRMMData::mST_4080_TEMP},
        F{textIo(M_4090), &TRMMData::mST_4090_REM},
        F{textIo(M_4095), &TRMMData::mst_4095_REM_INDOOR},
        F{stampIo(DTP_4015, TE_4015), &TRMMData::mST_4015_RRM_BEGIN, false},
        F{stampIo(DTP_4016, TE_4016), &TRMMData::mST_4016_RRM_END, false},
    };
    // A missing time refuses the measure: from OK with message 69; from
    // another command it stops that command (message 69) only when the form
    // was edited, else the command goes on without the commit.
    c.form = this;
    // The local controls' input is their own (localInput).
    c.notOfRecord = {Tab_4100_localcontrol};
    c.skip = [this](QObject* sender) {
        return sender != SB_OK_4000 && !edited_ && (noTime(TE_4015) || noTime(TE_4016));
    };
    c.check = [this](QObject*) {
        // A measure is one of a location of the open series.
        if (!shownLocation())
            return refuseWithoutParent(services(), QStringLiteral("Please save a location first; measures belong "
                                                                  "to a location."));
        // With both times given, the only ground left for a refusal is an end before the begin,
        // judged by date and time together.
        if (!noTime(TE_4015) && !noTime(TE_4016))
            return !refusesStopBeforeStart(DTP_4015, TE_4015, DTP_4016, TE_4016);
        showMessage(message(69), 1, 3);
        return false;
    };
    c.afterCommit = [this](TRMMData& r, bool) { afterCommit(r); };
    c.clear = [this] {
        clear_4000();
        // The list is emptied along with the form. Otherwise a new measure would take over the
        // controls of the one shown before, because commitLocalControl() writes the measure's ids
        // on every entry. The clearing before a record is shown leaves the list alone, as
        // showExtra() reads it anew.
        series().liste_RMMClasses.clear();
    };
    c.beforeShow = [this] { clear_4000(); };
    c.showExtra = [this](TRMMData& r) { showExtra(r); };
    c.pasteExtra = [this](const TRMMData& src) { pasteExtra(src); };
    c.cancelAtZero = [this] { load(); };
    c.afterStepCommit = [this] { services().setCancelEnabled(false); };

    order.count = [this] { return int(series().liste_locations.size()); };
    order.position = [this] { return series().indexlocation; };
    // The series is saved before the location changes, because load() replaces the list of
    // measures with that of the next location.
    order.before = [this](QObject* sender) { services().SB_SpeichernClick(sender); };
    order.go = [this](int p) {
        TSeriesState& st = series();
        // Both numbers are set: load() prefers the tree's request to indexlocation, so an old
        // request left standing would lead back to the former location.
        st.indexlocation = p;
        st.lfdnrRelationTreeFirstOrder = p;
        L_LFDNR_FirstOrder_4000->setText(QString::number(st.liste_locations[p - 1]->mLFD_NR));
        load();
    };
    order.down = SB_Order_Down_4000;
    order.up = SB_Order_Up_4000;
}

// Completes a measure whose plain fields have been read. The ids come first, because the local
// controls copy them; then the filter answers, the controls, the grid and the link; last the links
// and the tree label take over the measure's new times.
void RmmPage::afterCommit(TRMMData& r)
{
    TSeriesState& s = series();
    r.mST_4001_MID = s.messserieNr.toInt();
    if (const TLocationData* location = shownLocation()) {
        bool ok = false;
        const int pno = location->mST_2002_PID.toInt(&ok);
        // A premise number that is no number is stored as -1, the same mark chosenCode() uses for
        // no answer.
        r.mST_4002_PNO = ok ? pno : -1;
        r.mST_4003_LID = location->mST_2003_LID.toInt();
    }
    readFilter(r);

    // Local controls are written at once, with their measure; so is the
    // link, but only when the user chose the activity of this measure.
    commitLocalControl(r);
    fillGrid4000();
    // Must come after the local controls are written: saving a link shows the measure again, and
    // that reads its controls back from the store.
    if (linkChosen_)
        SB_addto_4000Click(SB_OK_4000);

    selectRecordNodes(r);
    TreeModel& tree2 = *services().activityTree().model();
    if (TreeNode* first = tree2.firstSelected()) {
        // The list holds the links of the whole location, so both ids are compared. If the measure
        // has several links, it ends up with the activity and times of the last one.
        for (auto& link : s.listeRMM_Relation)
            if (link->mST_5403_LID == r.mST_4003_LID && link->mST_5404_LCID == r.mST_4004_LCID) {
                r.maid = link->mST_5405_AID;
                link->mST_5415_RRM_BEGIN = r.mST_4015_RRM_BEGIN;
                link->mST_5416_RRM_END = r.mST_4016_RRM_END;
                // If the activity is not in the list, the link keeps the times it had, and the
                // measure takes those.
                if (TActivityData* a = TActivityData::findbyaid(link->mST_5405_AID, s.liste_activity)) {
                    link->mST_5425_AC_TIME_START = a->mST_5025_AC_TIME_START;
                    link->mST_5426_AC_TIME_STOP = a->mST_5026_AC_TIME_STOP;
                }
                // The save rewrites this link: with its activity's times, not blanks.
                r.mactime_start = link->mST_5425_AC_TIME_START;
                r.mactime_stop = link->mST_5426_AC_TIME_STOP;
            }
        // The label contains begin and end, which this commit may have changed.
        first->setFirstLine(fullLabel(r));
    }
    edited_ = false;
}

// Shows the filter part in two stages: the answers when the ventilation asks for them, then group
// and class when the first answer, a filter, is chosen. It goes by the ventilation shown in
// CB_4040, not by the record, so that combo must hold the record's value before this runs.
void RmmPage::showFilter(const TRMMData& r)
{
    P_4000_Filter->hide();
    // Unset first, so that a measure whose ventilation needs no filter shows no answers, and the
    // second stage below is skipped for it.
    RG_4050->setItemIndex(-1);
    RG_4055->setItemIndex(-1);
    if (isFilterVentilation(CB_4040)) {
        showCode(RG_4050, codes4050, r.mST_4050_FILTER_YN);
        showCode(RG_4055, codes4055, r.mST_4055_RECIRC);
        P_4000_Filter->show();
    }
    P_4000_FilterClass->hide();
    reset_combo(CB_4051);
    reset_combo(CB_4052);
    L_Filtertyp->clear();
    if (RG_4050->ItemIndex() == 0) {
        P_4000_FilterClass->show();
        // The group is stored by its text, the class by its code; that is why the two are looked
        // up differently.
        const int g = filterGroups.positionOfText(r.mST_4051_FILTER_GROUP);
        CB_4051->setCurrentIndex(g);
        // For a stored group the list does not contain. It pairs with chosenOrKept() in
        // readFilter(), so that a commit does not drop the value just because the combo cannot
        // show it.
        keepUnlisted(CB_4051, r.mST_4051_FILTER_GROUP);
        L_Filtertyp->setText(filterGroups.codeAt(g));
        // The class list must be that of the group before the class is selected, since the code is
        // looked up in it.
        refillClasses(CB_4052, filters4052, r.mST_4051_FILTER_GROUP);
        selectCode(CB_4052, filters4052, r.mST_4052_FILTER_CLASS);
        keepUnlisted(CB_4052, r.mST_4052_FILTER_CLASS);
    }
}

// The counterpart of showFilter(). Answers of hidden panels have been unset by then, so they are
// read as not given, and no old choice is stored unseen.
void RmmPage::readFilter(TRMMData& r) const
{
    r.mST_4050_FILTER_YN = chosenCode(RG_4050, codes4050);
    r.mST_4051_FILTER_GROUP = chosenOrKept(CB_4051, CB_4051->currentText());
    r.mST_4052_FILTER_CLASS = chosenOrKept(CB_4052, codeByPosition(CB_4052, filters4052));
    r.mST_4055_RECIRC = chosenCode(RG_4055, codes4055);
}

// Shows what the field table does not cover: the location, the activity link, the filter part,
// both grids and the local controls. The plain fields must be shown already, as showFilter() looks
// at the ventilation combo.
void RmmPage::showExtra(TRMMData& r)
{
    TSeriesState& s = series();
    const int locations = int(s.liste_locations.size());
    // The measure may have been reached by another way than the location buttons, so the shown
    // location is set from the measure's LID and the buttons follow.
    for (int i = 0; i < locations; ++i)
        if (s.liste_locations[i]->mST_2003_LID.toInt() == r.mST_4003_LID)
            s.indexlocation = i + 1;
    order.enableButtons();

    const int mid = s.messserieNr.toInt();
    auto links = T_5400::load_RMMRelation(mid, r.mST_4003_LID, 0);
    s.listeRMM_Relation = links ? std::move(*links) : T_5400List();
    CB_Activity_4000->setCurrentIndex(-1);
    if (!s.listeRMM_Relation.empty()) {
        // The activity remembered from an earlier choice may lie beyond a list that has become
        // shorter; the position is then forgotten.
        if (s.nummeractivity > int(s.liste_activity.size()))
            s.nummeractivity = 0;
        // The measure's own link: the remembered activity only when the
        // measure is linked to it, else the first link stored; never an
        // activity the measure is not linked to, or a commit would link it.
        int aid = 0;
        // If the remembered activity has id 17 and the measure is linked to 12 and 17, 17 is
        // shown. If it is linked to 12 alone, the remembered one does not count and the link is
        // looked up in the store.
        if (s.nummeractivity > 0) {
            const int remembered = s.liste_activity[s.nummeractivity - 1]->mST_5005_AID;
            for (const auto& link : s.listeRMM_Relation)
                if (link->mST_5403_LID == r.mST_4003_LID && link->mST_5404_LCID == r.mST_4004_LCID &&
                    link->mST_5405_AID == remembered)
                    aid = remembered;
        }
        if (aid == 0)
            aid = T_5400::getAID(mid, r.mST_4003_LID, r.mST_4004_LCID);
        // An activity missing from the combo gives position -1 as well, so nothing is chosen
        // rather than a wrong one.
        CB_Activity_4000->setCurrentIndex(aid > 0 ? CB_Activity_4000->findData(aid) : -1);
    }
    if (s.indexlocation >= 1 && s.indexlocation <= locations)
        L_LFDNR_FirstOrder_4000->setText(QString::number(s.liste_locations[s.indexlocation - 1]->mLFD_NR));

    showFilter(r);
    fillGrid4000();

    auto controls = TRMMClassesData::load_RMM(mid, r.mST_4003_LID, r.mST_4004_LCID);
    s.liste_RMMClasses = controls ? std::move(*controls) : TRMMClassesList();
    // Notes the controls just read as the stored state. Without it the next commit of the measure
    // would see them as changed and write them.
    keepStoredControls();
    // Without controls the local part stays as empty as clear_4000() left it.
    if (!s.liste_RMMClasses.empty())
        zeige_4100(*s.liste_RMMClasses.front());

    selectRecordNodes(r);
    // Row 0 holds the titles, so the running number is also the row of the measure.
    if (r.mLfdNr >= 1 && r.mLfdNr < ASG_4000->RowCount())
        ASG_4000->setRow(r.mLfdNr);
    edited_ = false;
}

// Adds to a paste what the field table does not carry: the filter answers and the local controls.
// The controls are read from the store by the ids of the copied measure and stay in memory until
// the next commit.
void RmmPage::pasteExtra(const TRMMData& src)
{
    TSeriesState& s = series();
    showFilter(src);
    // A paste counts as input. With a time missing, another command then stops with the message
    // instead of passing over the pasted values.
    edited_ = true;

    // The copied measure's local controls, for the shown measure: its own
    // LCID when it is in the list, the next free one for a new measure.
    auto controls = TRMMClassesData::load_RMM(s.messserieNr.toInt(), src.mST_4003_LID, src.mST_4004_LCID);
    s.liste_RMMClasses = controls ? std::move(*controls) : TRMMClassesList();
    // The number on the label decides for whom the controls are. For 2 in a list of three they get
    // the LCID of the second measure; for 0 they get the one a new measure will receive on its
    // commit.
    const int n = labelNumber(L_4004_LfdNr);
    const int lcid = n >= 1 && n <= int(s.liste_RMMObject.size()) ? s.liste_RMMObject[n - 1]->mST_4004_LCID
                                                                   : TRMMData::getnextLCID(s.liste_RMMObject);
    // The other ids follow in commitLocalControl(). The list is not noted as stored here, so the
    // commit compares it with the former image and writes what is new.
    for (auto& c : s.liste_RMMClasses)
        c->mST_4104_LCID = lcid;
    // The position of the shown control still refers to the former list, so it is reset before one
    // of the new controls is shown.
    clearLocalPart();
    if (!s.liste_RMMClasses.empty())
        zeige_4100(*s.liste_RMMClasses.front());
}

void RmmPage::wire()
{
    // The commands whose commit writes the measure's local controls and its
    // link at once: refused because the series changed elsewhere, they offer
    // the reopening with the input as every save does.
    auto offering = [this](const std::function<void()>& command) {
        // The command is copied into the returned function, because it runs long after wire() has
        // ended.
        return [this, command] { services().offeringReopening(command); };
    };
    connect(SB_OK_4000, &QToolButton::clicked, this, offering([this] { SB_OK_4000Click(SB_OK_4000); }));
    connect(SB_New_4000, &QToolButton::clicked, this, offering([this] { SB_New_4000Click(); }));
    connect(SB_Left_4000, &QToolButton::clicked, this, offering([this] { SB_Left_4000Click(); }));
    connect(SB_Right_4000, &QToolButton::clicked, this, offering([this] { SB_Right_4000Click(); }));
    connect(SB_copy_clipboard_4000, &QToolButton::clicked, this, [this] { SB_copy_clipboard_4000Click(); });
    connect(SB_paste_clipboard_4000, &QToolButton::clicked, this,
            [this] { SB_paste_clipboard_4000Click(SB_paste_clipboard_4000); });
    connect(SB_Order_Up_4000, &QToolButton::clicked, this, [this] { SB_Order_Up_4000Click(); });
    connect(SB_Order_Down_4000, &QToolButton::clicked, this, [this] { SB_Order_Down_4000Click(); });
    connect(SB_AddLocalControl, &QToolButton::clicked, this,
            offering([this] { SB_AddLocalControlClick(SB_AddLocalControl); }));
    connect(SB_Delete_LocalControl, &QToolButton::clicked, this, [this] { SB_Delete_LocalControlClick(); });
    cycle.showChosenLines(ASG_4000, [this] { ASG_4000DblClick(); });
    // A line chosen with the mouse shows that local control.
    onLineChosen(ASG_localcontrol, [this](int) { ASG_localcontrolDblClick(); });
    // activated is sent for a choice by the user, not when code sets the position. The handlers
    // below therefore stay quiet while load() and the showing methods fill the combos; where those
    // need the same effect they call the handler themselves.
    connect(CB_RMM_Titel, &QComboBox::activated, this, [this] { CB_RMM_TitelSelect(); });
    connect(RG_4050, &TRadioGroup::itemClicked, this, [this] { RG_4050Click(); });
    connect(RG_4140, &TRadioGroup::itemClicked, this, [this] { RG_4140Click(); });
    connect(CB_4040, &QComboBox::activated, this, [this] { CB_4040Change(); });
    connect(CB_4051, &QComboBox::activated, this, [this] { CB_4051Select(); });
    connect(CB_Activity_4000, &QComboBox::activated, this, [this] { CB_Activity_4000Change(); });
    onExit(DTP_4015, [this] { startDateExit(services().seriesBegin(), DTP_4015, DTP_4016); });
    onExit(DTP_4016, [this] { stopDateExit(services().seriesEnd(), DTP_4015, DTP_4016); });
    for (QWidget* w : {static_cast<QWidget*>(P_4000_Filter), static_cast<QWidget*>(P_Show_Vent)})
        w->installEventFilter(this);
    connect(CB_4143, &QComboBox::activated, this, [this] { CB_4143Select(); });
    // An emptied filter group shows no group code beside it.
    connect(CB_4051, &QComboBox::currentIndexChanged, this, [this](int i) {
        // This listens to every change of the position, since the combo is also emptied from code,
        // by reset_combo() for instance.
        if (i < 0)
            L_Filtertyp->clear();
    });
    connect(CB_4143, &QComboBox::currentIndexChanged, this, [this](int i) {
        if (i < 0)
            L_4100_Filtertyp->clear();
    });
    // Backspace clears a code choice; the measure then counts as edited.
    for (QWidget* c : std::initializer_list<QWidget*>{CB_4035, CB_4040, CB_4041, CB_4051, CB_4052, CB_4076, CB_4081})
        bindKeyRule(c, KeyRule::BackspaceEmpties, [this] { markEdited(); });
    // These belong to the local controls, so emptying them does not mark the measure as edited.
    bindKeyRules(KeyRule::BackspaceEmpties, CB_4131, CB_4141, CB_4142, CB_4143, CB_RMM_Titel);
    // A right click on a line asks to delete that local control.
    connect(ASG_localcontrol, &TAlignStringGrid::OnMouseUp, this,
            [this](Qt::MouseButton button, Qt::KeyboardModifiers, int x, int y) {
                if (button != Qt::RightButton)
                    return;
                const TGridCoord at = ASG_localcontrol->MouseCoord(x, y);
                if (at.Y >= 1)
                    ASG_localcontrol->setRow(at.Y);
                askDeleteLocalControl();
            });
    stepScrollBox(SCB_4100);
    stepScrollBox(SCB_4000);

    // What the user changes on the measure, so that a refused commit of
    // another command does not drop it.
    for (QWidget* area : {header_, static_cast<QWidget*>(Tab_4000_Ventilation),
                          static_cast<QWidget*>(Tab_4000_Indoorcondition)}) {
        // The tab of the local controls is left out, as its input is tracked in localInput.
        // textEdited is sent for typing only, so showing a record does not mark it.
        for (QLineEdit* e : area->findChildren<QLineEdit*>())
            connect(e, &QLineEdit::textEdited, this, [this] { markEdited(); });
        // The activity combo is passed over because CB_Activity_4000Change() marks the measure
        // itself.
        for (QComboBox* c : area->findChildren<QComboBox*>())
            if (c != CB_Activity_4000)
                connect(c, &QComboBox::activated, this, [this] { markEdited(); });
        for (TRadioGroup* g : area->findChildren<TRadioGroup*>())
            connect(g, &TRadioGroup::itemClicked, this, [this] { markEdited(); });
        for (QPlainTextEdit* m : area->findChildren<QPlainTextEdit*>())
            connect(m, &QPlainTextEdit::textChanged, this, [this, m] {
                // textChanged is also sent when code fills the remark; the focus tells the user's
                // typing apart from that.
                if (m->hasFocus())
                    markEdited();
            });
    }
}

// A click on the bare area of either panel is used to move the focus. The event is then passed on,
// so the click keeps its usual effect.
bool RmmPage::eventFilter(QObject* watched, QEvent* event)
{
    if ((watched == P_4000_Filter || watched == P_Show_Vent) && event->type() == QEvent::MouseButtonPress)
        P_4000_FilterClick();
    return EntryPage::eventFilter(watched, event);
}

// Tries three sources in turn: the selected tree node if it is one of measures, then the node
// found in the navigation tree by its tag, and last the translated text 42. Labels and the node
// search in the activity tree both use the result, so they fit together.
QString RmmPage::caption() const
{
    if (TreeNode* n = services().selectedNode())
        if (n->tag() == TTreeMaker::kRmm)
            return n->firstLine();
    if (TreeNode* n = series().treemaker->findNodebyTag(*services().navigationTree().model(), TTreeMaker::kRmm))
        return n->firstLine();
    return liste_uebersetzungen_80000.value(42).text;
}

// With location 2, measure 3 and the caption "Measure" this gives "[2.3] Measure". fullLabel()
// adds begin and end in brackets.
QString RmmPage::labelPrefix(int m, int n) const
{
    return QLatin1Char('[') + QString::number(m) + QLatin1Char('.') + QString::number(n) + QStringLiteral("] ") +
           caption();
}

QString RmmPage::fullLabel(const TRMMData& r) const
{
    return labelPrefix(labelNumber(L_LFDNR_FirstOrder_4000), r.mLfdNr) + QStringLiteral(" (") +
           shortStamp(r.mST_4015_RRM_BEGIN) + QLatin1Char('-') + shortStamp(r.mST_4016_RRM_END) + QLatin1Char(')');
}

QString RmmPage::measureName(const TRMMData& r) const
{
    QString name = fullLabel(r);
    QStringList codes;
    // The list of local controls belongs to the measure on the form, so the codes are named for
    // that one alone; another measure gets its plain label.
    if (labelNumber(L_4004_LfdNr) == r.mLfdNr)
        for (const auto& c : series().liste_RMMClasses)
            codes << c->mST_4120_LC_CODE.trimmed();
    if (!codes.isEmpty())
        name += QStringLiteral(" with ") + L_4120->text() + QStringLiteral(" ") + codes.join(QStringLiteral(", "));
    return name;
}

// Empties the values of a local control but leaves the catalogue choice, the grid and the position
// alone. CB_RMM_TitelSelect() needs just this when a new entry has been chosen and is to start
// blank.
void RmmPage::clearLocalValues()
{
    RG_4135->setItemIndex(-1);
    RG_4140->setItemIndex(-1);
    // Called directly so that the filter class panel, its two combos and the code beside them
    // follow the emptied answer.
    RG_4140Click();
    for (QComboBox* c : {static_cast<QComboBox*>(CB_4131), static_cast<QComboBox*>(CB_4141),
                         static_cast<QComboBox*>(CB_4142), static_cast<QComboBox*>(CB_4143)})
        reset_combo(c);
    L_4100_Filtertyp->clear();
    clearMemo(M_4170);
    clearLine(XE_4130);
    clearLine(XE_4144);
}

// Puts the whole local tab into the state of no control shown. The list itself is not touched:
// callers that want it empty or replaced do so themselves, and those that go on with it fill the
// grid again.
void RmmPage::clearLocalPart()
{
    CB_RMM_Titel->setCurrentIndex(-1);
    clearMemo(M_RMM_definition);
    P_Show_Vent->hide();
    IM_RMM->clear();
    clearLocalValues();
    emptyGrid(ASG_localcontrol);
    shownLocal_ = 0;
    lastShownLocal_ = 0;
}

void RmmPage::fillRmmCombo()
{
    // The catalogue is the same at most loads: the box keeps its items then.
    QStringList texts;
    QVariantList codes;
    // The items stand in the order of the catalogue. commitLocalControl(), zeige_4100() and the
    // choice handlers use a position in the combo as an index into liste_RMM, so sorting or
    // leaving out entries here would break them.
    for (const auto& r : series().liste_RMM) {
        texts << r->mRMM_CODE.trimmed() + QStringLiteral("   ") + r->mRMM_TITEL;
        codes << r->mRMM_CODE;
    }
    setComboItems(CB_RMM_Titel, texts, codes);
    // Nothing is proposed: a commit takes a chosen entry for one the user may want to add.
    CB_RMM_Titel->setCurrentIndex(-1);
}

// Brings the form into the state of a new measure. It runs before each record is shown as well, so
// a field the record does not set keeps nothing of the former one.
void RmmPage::clear_4000()
{
    for (QComboBox* c : {CB_Activity_4000, CB_4035, CB_4040, CB_4041, CB_4051, CB_4052, CB_4076, CB_4081})
        reset_combo(c);
    selectDefault(CB_4081, codes4081);
    for (TXEdit* e : {XE_4042, XE_4044, XE_4070, XE_4072, XE_4078, XE_4080})
        clearLine(e);
    clearMemo(M_4090);
    clearMemo(M_4095);
    RG_4050->setItemIndex(-1);
    RG_4055->setItemIndex(-1);
    P_4000_Filter->hide();
    P_4000_FilterClass->hide();
    L_Filtertyp->clear();
    // Empty times are what noTime() looks for, so a cleared form cannot be committed until both
    // have been entered.
    TE_4015->setZeit(EmptyDateTime);
    TE_4016->setZeit(EmptyDateTime);
    // A link chosen for the former measure must not be written for the next one.
    linkChosen_ = false;
    clearLocalPart();
    // The series' begin, or nothing: never a date of what was shown before.
    const QDate begin = seriesBeginDate(series(), services());
    for (TDateEdit* d : {DTP_4015, DTP_4016})
        d->setDatum(begin.isValid() ? fromQDate(begin) : EmptyDateTime);
    edited_ = false;
}

// Rebuilds the grid from the list, one row per measure from row 1 on. The location is the same for
// all rows, as the list holds the measures of the shown location.
void RmmPage::fillGrid4000()
{
    emptyGrid(ASG_4000);
    const auto& list = series().liste_RMMObject;
    const int m = labelNumber(L_LFDNR_FirstOrder_4000);
    const auto& locs = series().liste_locations;
    const QString location = m >= 1 && m <= int(locs.size()) ? locs[m - 1]->mST_2005_LOCATION : QString();
    int row = 1;
    for (const auto& r : list) {
        // One more than the row about to be filled, because of the title row: three measures make
        // four rows.
        ASG_4000->setRowCount(row + 1);
        ASG_4000->setRows(row, {QString::number(r->mLfdNr), services().shownPremise(), location,
                                codes4040.textOfCode(QString::number(r->mST_4040_VENTILATION)),
                                r->mST_4015_RRM_BEGIN, r->mST_4016_RRM_END});
        ++row;
    }
    fitGridRows(ASG_4000, row - 1);
}

void RmmPage::fillGridLocal()
{
    emptyGrid(ASG_localcontrol);
    int row = 1;
    for (const auto& c : series().liste_RMMClasses) {
        ASG_localcontrol->setRowCount(row + 1);
        // A code the catalogue does not have gives a position below 0; the control is listed all
        // the same, without a title.
        const int at = TRMM::getIndexfromList(series().liste_RMM, c->mST_4120_LC_CODE);
        ASG_localcontrol->setRows(row, {QString::number(c->mLfdNr), c->mST_4120_LC_CODE,
                                        at >= 0 ? series().liste_RMM[at]->mRMM_TITEL : QString()});
        ++row;
    }
    fitGridRows(ASG_localcontrol, row - 1);
}

// Finds the measure in the activity tree by location number, running number and caption, the parts
// its label starts with. Callers then pick up the result with firstSelected(), which may be null.
void RmmPage::selectRecordNodes(const TRMMData& r)
{
    TreeModel& tree2 = *services().activityTree().model();
    series().treemaker->selectedNode(tree2, labelNumber(L_LFDNR_FirstOrder_4000), r.mLfdNr, caption());
}

// Goes to the measure named by a LID and an LCID. The location is opened first through load(),
// which replaces the list, and the measure is then searched in the new one. If the LCID is not
// found the first measure stays shown; if the location is not found nothing changes.
void RmmPage::showFinding(const FindingKeys& keys)
{
    TSeriesState& s = series();
    const QString lid = QString::number(idValue(keys[0]));
    const int lcid = int(idValue(keys[1]));
    for (int i = 0; i < int(s.liste_locations.size()); ++i) {
        if (s.liste_locations[i]->mST_2003_LID.trimmed() != lid)
            continue;
        s.lfdnrRelationTreeFirstOrder = i + 1;
        s.lfdNrRelationTree = 1;
        load();
        for (const auto& r : s.liste_RMMObject)
            if (r->mST_4004_LCID == lcid)
                zeige_4000(*r);
        return;
    }
}

// Shows one local control. The catalogue part comes first, since it unsets the filter answer and
// decides about the ventilation panel; the stored values are put in after that and would otherwise
// be lost.
void RmmPage::zeige_4100(TRMMClassesData& d)
{
    CB_RMM_Titel->setCurrentIndex(TRMM::getIndexfromList(series().liste_RMM, d.mST_4120_LC_CODE));
    CB_RMM_TitelChange();
    showLocalFields(d);
    fillGridLocal();
    // From here on the fields belong to this control, and shownControl() will read them into it.
    // The second number is where a failed addition returns to.
    shownLocal_ = d.mLfdNr;
    lastShownLocal_ = d.mLfdNr;
    if (d.mLfdNr >= 1 && d.mLfdNr < ASG_localcontrol->RowCount())
        ASG_localcontrol->setRow(d.mLfdNr);
}

void RmmPage::showLocalFields(const TRMMClassesData& d)
{
    selectCode(CB_4131, codes4131, QString::number(d.mST_4131_UNIT));
    selectCode(CB_4141, codes4141, QString::number(d.mST_4141_EFF_VENT));
    // The classes are refilled for the stored group before the class is selected, because its code
    // is looked up among them.
    refillClasses(CB_4142, filters4142, d.mST_4143_FILTER_GROUP);
    selectCode(CB_4142, filters4142, d.mST_4142_FILTER_CLASS);
    keepUnlisted(CB_4142, d.mST_4142_FILTER_CLASS);
    const int g = filterGroups.positionOfText(d.mST_4143_FILTER_GROUP);
    CB_4143->setCurrentIndex(g);
    keepUnlisted(CB_4143, d.mST_4143_FILTER_GROUP);
    L_4100_Filtertyp->setText(filterGroups.codeAt(g));
    XE_4130->setText(d.mST_4130_VOL_FLOW);
    XE_4144->setText(d.mST_4144_OP_AIRFLOW);
    setMemoText(M_4170, d.mST_4170_REM);
    showCode(RG_4140, codes4140, d.mST_4140_FILTER_YN);
    // Runs after group and class have been set: it shows them when the answer is a filter and
    // empties them again when it is not, so a leftover class is neither seen nor stored.
    RG_4140Click();
    showCode(RG_4135, codes4135, d.mST_4135_RECIRC);
}

// Gives the key of the measure the form stands for, even before it is in the list: a new one gets
// the key its commit would give it. With an empty list and location 12 that is "12/1". Without a
// location the result is empty.
QString RmmPage::shownMeasureKey() const
{
    const TSeriesState& s = series();
    if (const QString key = cycle.shownKey(); !key.isEmpty())
        return key;
    // A form numbered "0" commits into the first measure when there is one.
    if (cycle.shown() == 0 && cycle.count() > 0)
        return cycle.keyOf(*cycle.row(1));
    const TLocationData* location = shownLocation();
    if ((cycle.shown() >= 1 && cycle.shown() <= cycle.count()) || !location)
        return {};
    const int lcid = s.liste_RMMObject.empty() ? 1 : TRMMData::getnextLCID(s.liste_RMMObject);
    return QString::number(location->mST_2003_LID.toInt()) + QLatin1Char('/') + QString::number(lcid);
}

// Null when there is no location or the index lies outside the list, which callers have to check.
// The location belongs to the series, so the pointer should not be kept across a load.
const TLocationData* RmmPage::shownLocation() const
{
    const TSeriesState& s = series();
    const int il = s.indexlocation;
    return il >= 1 && il <= int(s.liste_locations.size()) ? s.liste_locations[il - 1].get() : nullptr;
}

// Shows what the catalogue says about the chosen entry: definition, picture and whether
// ventilation details apply. It does not touch the list of controls, so entries can be looked at
// freely.
void RmmPage::CB_RMM_TitelChange()
{
    const int i = CB_RMM_Titel->currentIndex();
    const auto& catalogue = series().liste_RMM;
    // The filter answer belongs to the ventilation details: hidden with
    // them, it holds none, as nobody gave it.
    if (i < 0 || i >= int(catalogue.size())) {
        P_Show_Vent->hide();
        RG_4140->setItemIndex(-1);
        RG_4140Click();
        return;
    }
    const TRMM& entry = *catalogue[i];
    setMemoText(M_RMM_definition, TRMM::getDefinition(sprache_aktuell, entry.mRMM_CODE));
    QImage image;
    // A picture that cannot be read is reported and then treated like a missing one, so the rest
    // of the entry is still shown.
    try {
        image = TRMMClassesData::getImage(entry.mRMM_CODE);
    } catch (const std::exception& e) {
        showError(e);
    }
    if (image.isNull())
        IM_RMM->clear();
    else
        IM_RMM->setPixmap(QPixmap::fromImage(image).scaled(IM_RMM->size(), Qt::KeepAspectRatio,
                                                           Qt::SmoothTransformation));
    // The filter answer is given by the user or stored, never proposed:
    // a proposal nobody confirmed would be stored as an answer.
    P_Show_Vent->setVisible(entry.mRMM_SHOW_VENT == 1);
    // zeige_4100() puts the stored answer back right after this, through showLocalFields().
    RG_4140->setItemIndex(-1);
    RG_4140Click();
}

// The filter class is asked for only when the first item (a filter) is chosen.
static void showFilterClass(const TRadioGroup* filter, QWidget* panel, QComboBox* classes, QComboBox* group,
                            QLabel* type)
{
    // Any other position, also -1 for no answer, hides the panel and empties class, group and the
    // code beside it. A later commit then finds nothing in them to store.
    if (filter->ItemIndex() == 0) {
        panel->show();
        return;
    }
    panel->hide();
    reset_combo(classes);
    reset_combo(group);
    type->clear();
}

void RmmPage::RG_4050Click()
{
    showFilterClass(RG_4050, P_4000_FilterClass, CB_4052, CB_4051, L_Filtertyp);
}

void RmmPage::RG_4140Click()
{
    showFilterClass(RG_4140, P_4100_Filterclass, CB_4142, CB_4143, L_4100_Filtertyp);
}

// A change between two choices that need a filter keeps the answers, say from code 50 to 60. A
// change to one outside 50 to 70 hides the panel and drops them.
void RmmPage::CB_4040Change()
{
    const bool filter = isFilterVentilation(CB_4040);
    P_4000_Filter->setVisible(filter);
    // Answers that no longer apply are not kept hidden and stored.
    if (!filter) {
        RG_4050->setItemIndex(-1);
        RG_4055->setItemIndex(-1);
        // Carries the dropped answer on to group and class.
        RG_4050Click();
    }
}

void RmmPage::CB_Activity_4000Change()
{
    TSeriesState& s = series();
    const int i = CB_Activity_4000->currentIndex();
    // The activity's times are a proposal for a measure that has none. One time already entered is
    // enough to leave both as they are.
    if (i >= 0 && noTime(TE_4015) && noTime(TE_4016)) {
        const TActivityData* a = TActivityData::findbyaid(CB_Activity_4000->currentData().toInt(), s.liste_activity);
        if (a) {
            showStamp(DTP_4015, TE_4015, a->mST_5025_AC_TIME_START);
            showStamp(DTP_4016, TE_4016, a->mST_5026_AC_TIME_STOP);
        }
    }
    // Remembered as a position from 1, with 0 for none. showExtra() uses it as a place in
    // liste_activity, so the combo must list the activities in that order.
    s.nummeractivity = i + 1;
    // The choice alone writes nothing. The next commit sees this mark and lets
    // SB_addto_4000Click() store the link.
    linkChosen_ = true;
    markEdited();
}

// The code of the group goes beside the combo, while its text selects the classes. showFilter()
// does the same for a stored measure.
void RmmPage::CB_4051Select()
{
    L_Filtertyp->setText(filterGroups.codeAt(CB_4051->currentIndex()));
    refillClasses(CB_4052, filters4052, filterGroups.textAt(CB_4051->currentIndex()));
}

void RmmPage::CB_4143Select()
{
    L_4100_Filtertyp->setText(filterGroups.codeAt(CB_4143->currentIndex()));
    refillClasses(CB_4142, filters4142, filterGroups.textAt(CB_4143->currentIndex()));
}

// Reads the classes on every call; a failed read is reported and gives an empty list.
CodeList RmmPage::filtersOfGroup(const QString& group) const
{
    return CodeList(guardedList([&] { return TRMMData::getFilter(sprache_geladen, group); }));
}

// The code list and the combo must change together: the chosen class is later read by its position
// in the list, so a list of another group would give a wrong code.
void RmmPage::refillClasses(QComboBox* combo, CodeList& classes, const QString& group)
{
    // The class combo lists the classes of the group shown.
    classes = filtersOfGroup(group);
    fillObjectCombo(combo, classes, CodeListChoice::None);
}

void RmmPage::P_4000_FilterClick()
{
    SCB_4000->setFocus();
}

// Null while no control is shown. The pointer stays good when a control is added, as the list owns
// each entry separately, but not once that entry is erased or the list replaced.
TRMMClassesData* RmmPage::shownControl() const
{
    TRMMClassesList& list = series().liste_RMMClasses;
    return shownLocal_ >= 1 && shownLocal_ <= int(list.size()) ? list[shownLocal_ - 1].get() : nullptr;
}

// The counterpart of showLocalFields(). It sets the entered values and leaves ids, code and
// running number alone, so the caller must make sure that the fields really belong to this
// control.
void RmmPage::readLocalFields(TRMMClassesData& d) const
{
    d.mST_4131_UNIT = chosenCode(CB_4131, codes4131);
    d.mST_4141_EFF_VENT = chosenCode(CB_4141, codes4141);
    d.mST_4140_FILTER_YN = chosenCode(RG_4140, codes4140);
    d.mST_4135_RECIRC = chosenCode(RG_4135, codes4135);
    d.mST_4142_FILTER_CLASS = chosenOrKept(CB_4142, codeByPosition(CB_4142, filters4142));
    d.mST_4143_FILTER_GROUP = chosenOrKept(CB_4143, CB_4143->currentText());
    d.mST_4130_VOL_FLOW = XE_4130->text();
    d.mST_4144_OP_AIRFLOW = XE_4144->text();
    d.mST_4170_REM = M_4170->toPlainText();
}

// The values before and after are compared, so that only what was really typed is noted as input.
void RmmPage::takeLocalFields(TRMMClassesData& d)
{
    const TRMMClassesData before = d;
    readLocalFields(d);
    localInput.noteTyped(before, d);
}

// Writes the local controls of a measure in one go: it takes the shown fields, adds the chosen
// catalogue entry if wanted, sets the ids and stores the list if it changed. The owner must have
// its own ids by then. If the write does not succeed, the list and the shown control go back to
// what they were.
void RmmPage::commitLocalControl(TRMMData& owner)
{
    TSeriesState& s = series();
    TRMMClassesList& list = s.liste_RMMClasses;
    // The fields are the shown control's, whatever the catalogue choice
    // names now: they go to it before another control is added.
    TRMMClassesData* shown = shownControl();
    if (shown)
        takeLocalFields(*shown);
    // The list as it was, for a write that is refused or fails.
    TRMMClassesList before;
    // Each entry is copied, as the list owns its controls. The copy is made after the fields were
    // taken over, so going back to it does not lose what was typed for the shown control.
    for (const auto& c : list)
        before.push_back(std::make_unique<TRMMClassesData>(*c));
    const int shownBefore = shownLocal_;
    const int i = CB_RMM_Titel->currentIndex();
    if (i >= 0 && i < int(s.liste_RMM.size())) {
        // A code is listed at most once per measure. If it is there already nothing is added; if
        // not, the button adds it without a question, and any other commit needs the answer 1.
        const QString code = s.liste_RMM[i]->mRMM_CODE;
        // A catalogue entry looked at is no local control: "Add to List"
        // adds it, any other commit asks.
        if (!TRMMClassesData::findcode(list, code) && !addingControl_ &&
            showMessage(QStringLiteral("The catalogue shows \"%1\", which is no local control of this measure. "
                                       "Add it as a local control?\n\nCancel leaves it out; \"%2\" adds a local "
                                       "control.")
                            .arg(CB_RMM_Titel->currentText().simplified(),
                                 SB_AddLocalControl->text().remove(QLatin1Char('&'))),
                        2, 3) != 1) {
            // Takes the declined entry off the form, so that the next commit does not ask about it
            // again.
            if (!shown) {
                CB_RMM_Titel->setCurrentIndex(-1);
                clearMemo(M_RMM_definition);
                IM_RMM->clear();
            }
        } else if (!TRMMClassesData::findcode(list, code)) {
            const TRMM entry = TRMM::getRMMbyCode(sprache_aktuell, code);
            auto c = std::make_unique<TRMMClassesData>();
            // The running number is the place in the list, which shownControl() relies on: after
            // two controls the new one gets 3. The number below is the stored id, by which a
            // control is deleted.
            c->mLfdNr = int(list.size()) + 1;
            c->mST_4110_LC_ID_NO = TRMMClassesData::getNextNo(list);
            c->mST_4120_LC_CODE = code;
            c->mST_4122_LC_CLASS = entry.mRMM_CLASS;
            c->mST_4125_LC_SUBCLASS = entry.mRMM_SUBCLASS;
            c->mST_4127_LC_SUBSUBCLASS = entry.mRMM_SUBSUBCLASS;
            // Fields typed while no control was shown are the new one's;
            // else it starts empty and is shown so.
            if (!shown)
                readLocalFields(*c);
            list.push_back(std::move(c));
            // When another control was shown, the fields were its own, so the new one is shown
            // with its empty values. Otherwise the fields already hold the new one's values and
            // only position and grid are brought up to date; lastShownLocal_ keeps the former
            // control in case the write fails.
            if (shown) {
                zeige_4100(*list.back());
            } else {
                shownLocal_ = list.back()->mLfdNr;
                fillGridLocal();
                ASG_localcontrol->setRow(shownLocal_);
            }
        }
    }
    // There is nothing to write. Removals do not pass through here: askDeleteLocalControl() stores
    // them at once.
    if (list.empty())
        return;
    // The measure's ids on every local control (one measure per list).
    for (auto& c : list) {
        c->mST_4101_MID = owner.mST_4001_MID;
        c->mST_4102_PNO = owner.mST_4002_PNO;
        c->mST_4103_LID = owner.mST_4003_LID;
        c->mST_4104_LCID = owner.mST_4004_LCID;
    }
    // A control added is input of its own, kept also when its write is refused.
    if (list.size() > before.size())
        localInput.noteNew(*list.back(), before);
    // Controls as they were read write nothing, so that a commit of the
    // measure alone claims nothing.
    const QByteArray image = TRMMClassesData::savedImage(list);
    if (s.stored.unchanged(&list, image))
        return;
    // Stays false both when writeSeries() does not carry out the write and when the write itself
    // reports a failure, so the two cases are treated alike below.
    bool written = false;
    services().writeSeries([&] { written = TRMMClassesData::save_RMM(list, &owner); });
    if (written) {
        s.stored.keep(&list, image);
        return;
    }
    // Not stored, so not listed: a control the commit added leaves the list
    // and the control shown before is shown again, so that no later commit
    // adds it once more. Typed values of a listed control stay in the fields.
    const bool added = list.size() > before.size();
    list = std::move(before);
    // The control shown before the new one was chosen is shown again.
    shownLocal_ = shownBefore > 0 || !added ? shownBefore : lastShownLocal_;
    // If control 2 was shown when a new entry was chosen, shownBefore is 0 and lastShownLocal_ is
    // 2, so a failed addition shows control 2 again. If nothing was added, the fields are left as
    // typed and only the grid is filled again.
    if (!added) {
        fillGridLocal();
        if (shownLocal_ >= 1 && shownLocal_ < ASG_localcontrol->RowCount())
            ASG_localcontrol->setRow(shownLocal_);
    } else if (shownLocal_ >= 1 && shownLocal_ <= int(list.size())) {
        zeige_4100(*list[shownLocal_ - 1]);
    } else {
        // No control was shown before, so the local part is emptied. That empties the grid too,
        // which is why it is filled again afterwards.
        clearLocalPart();
        fillGridLocal();
    }
}

// To be called right after the list was read from the store or a control was deleted there. For a
// pasted list it would be wrong, as its controls would then never be written.
void RmmPage::keepStoredControls()
{
    TSeriesState& s = series();
    s.stored.keep(&s.liste_RMMClasses, TRMMClassesData::savedImage(s.liste_RMMClasses));
}

// Adds the chosen entry in one of two ways. For a measure already listed the controls are written
// directly, without committing its other fields; for a new one the whole measure is committed, as
// the controls need its ids.
void RmmPage::SB_AddLocalControlClick(QObject*)
{
    TSeriesState& s = series();
    const int n = labelNumber(L_4004_LfdNr);
    if (n == 0 || n > int(s.liste_RMMObject.size())) {
        // A measure not in the list yet: committing it adds the control.
        addingControl_ = true;
        // Resets the mark on every way out, also when the commit is refused or raises. If it
        // stayed set, later commits would add entries without asking.
        const auto done = qScopeGuard([this] { addingControl_ = false; });
        SB_OK_4000Click(SB_OK_4000);
        return;
    }
    // This way does not go through the cycle, so the lengths of the texts on the tab are checked
    // here.
    if (refusesTooLongTextsIn(Tab_4100_localcontrol))
        return;
    addingControl_ = true;
    const auto done = qScopeGuard([this] { addingControl_ = false; });
    commitLocalControl(*s.liste_RMMObject[n - 1]);
}

// Stores the chosen activity for the shown measure, or removes the measure's links when none is
// chosen. The store comes first, then the record and the tree, so that a refused write leaves
// those as they were.
void RmmPage::SB_addto_4000Click(QObject*)
{
    TSeriesState& s = series();
    const int n = labelNumber(L_4004_LfdNr);
    if (CB_Activity_4000->count() == 0 || s.liste_RMMObject.empty() || n < 1 || n > int(s.liste_RMMObject.size()))
        return;
    TRMMData& r = *s.liste_RMMObject[n - 1];
    const int m = labelNumber(L_LFDNR_FirstOrder_4000);
    TreeModel& tree2 = *services().activityTree().model();
    if (CB_Activity_4000->currentIndex() < 0) {
        bool written = true;
        try {
            written = services().writeSeries(
                [&] { T_5400::deleteRMMactivity(r.mST_4001_MID, 0, r.mST_4003_LID, r.mST_4004_LCID); });
        } catch (const std::exception& e) {
            showError(e);
        }
        // linkChosen_ stays set on this way out, so the next commit tries again.
        if (!written)
            return;
        // Every link of the measure is gone, so is every child it has.
        for (int guard = tree2.count(); guard > 0; --guard) {
            // Selected anew in each round, since the child found last is gone. The loop ends when
            // no child is left, when a round removes nothing, or after as many rounds as the tree
            // had nodes, so it cannot run forever.
            selectRecordNodes(r);
            TreeNode* node = tree2.firstSelected();
            if (!node)
                break;
            const int before = tree2.count();
            s.activityRelation->deleteChild(tree2, node, QStringLiteral("4000"), n, m, true);
            if (tree2.count() >= before)
                break;
        }
        // Gone from the location's links too, so that no later commit takes one back.
        T_5400List& links = s.listeRMM_Relation;
        links.erase(std::remove_if(links.begin(), links.end(),
                                   [&](const auto& l) {
                                       return l->mST_5403_LID == r.mST_4003_LID && l->mST_5404_LCID == r.mST_4004_LCID;
                                   }),
                    links.end());
        r.maid = 0;
    } else {
        // The activity's node is found by its text, so the combo and the tree must show the same
        // one. Without a node on level 1 nothing is written.
        TreeNode* node = tree2.findByText(CB_Activity_4000->currentText());
        if (node && node->level() == 1) {
            const int aid = CB_Activity_4000->currentData().toInt();
            TActivityData* a = TActivityData::findbyaid(aid, s.liste_activity);
            const QString start = a ? a->mST_5025_AC_TIME_START : QString();
            const QString stop = a ? a->mST_5026_AC_TIME_STOP : QString();
            if (!services().writeSeries([&] { T_5400::save_RMMRelation(r, aid, start, stop, true); }))
                return;
            r.maid = aid;
            r.mactime_start = start;
            r.mactime_stop = stop;
            const QString label = fullLabel(r);
            s.activityRelation->addActivityChild(tree2, node, label, n, m, QStringLiteral("4000"));
            r.mRelation = label;
            // Showing the measure again resets the edited mark, although this method may have been
            // called with input still open.
            const bool wasEdited = edited_;
            zeige_4000(r);
            edited_ = wasEdited;
        }
    }
    linkChosen_ = false;
    selectRecordNodes(r);
}

void RmmPage::ASG_4000DblClick()
{
    // The grid's first column holds the measure's running number.
    cycle.show(ASG_4000->Cells(0, ASG_4000->Row()).trimmed().toInt());
}

// A blank row reads as 0 and is ignored, so a click into an empty grid does nothing.
void RmmPage::ASG_localcontrolDblClick()
{
    const int n = ASG_localcontrol->Cells(0, ASG_localcontrol->Row()).trimmed().toInt();
    TRMMClassesList& list = series().liste_RMMClasses;
    if (n < 1 || n > int(list.size()))
        return;
    // What was typed for the shown control stays with it.
    if (TRMMClassesData* shown = shownControl())
        takeLocalFields(*shown);
    zeige_4100(*list[n - 1]);
}

// Handles three cases. With no control shown, the entry is just displayed and typed values stay
// for the control it may become. A listed entry brings up its control. A new one starts blank,
// after the shown control has taken its values.
void RmmPage::CB_RMM_TitelSelect()
{
    const int i = CB_RMM_Titel->currentIndex();
    const auto& catalogue = series().liste_RMM;
    const QString code = i >= 0 && i < int(catalogue.size()) ? catalogue[i]->mRMM_CODE : QString();
    TRMMClassesData* shown = shownControl();
    if (!shown) {
        CB_RMM_TitelChange();
        return;
    }
    // Choosing the same entry again must not reload the control, or values just typed would be
    // replaced by those in the list.
    if (shown->mST_4120_LC_CODE == code)
        return;
    // Another control chosen: the shown one keeps what was typed for it;
    // a listed one is shown, a new one starts with empty fields.
    takeLocalFields(*shown);
    if (TRMMClassesData* listed = TRMMClassesData::findcode(series().liste_RMMClasses, code)) {
        zeige_4100(*listed);
        return;
    }
    clearLocalValues();
    // From here on the fields belong to no listed control, so a commit will not read them into the
    // former one. Its position is remembered for the case that the addition fails.
    lastShownLocal_ = shownLocal_;
    shownLocal_ = 0;
    CB_RMM_TitelChange();
}

void RmmPage::SB_Delete_LocalControlClick()
{
    askDeleteLocalControl();
}

// Deletes the control of the current grid row, after a question, in the store and then in the
// list. The list is touched only after the store has done it, and the measure is then shown again
// so that grid, numbers and fields agree.
void RmmPage::askDeleteLocalControl()
{
    TSeriesState& s = series();
    // The measure's edits are committed first: the measure is shown again
    // from the list below.
    if (!cycle.leaveForLine(ASG_localcontrol))
        return;
    // Read only now, since the commit above may have filled the grid and the list again.
    const QString cell = ASG_localcontrol->Cells(0, ASG_localcontrol->Row()).trimmed();
    if (cell.isEmpty())
        return;
    TRMMClassesList& list = s.liste_RMMClasses;
    const int n = cell.toInt();
    if (n < 1 || n > int(list.size()))
        return;
    // A copy, because the entry is erased below while its ids are still needed for the read at the
    // end.
    const TRMMClassesData d = *list[n - 1];
    // The control by its catalogue entry, as the grid and the catalogue show it.
    QString entry = d.mST_4120_LC_CODE.trimmed();
    // Adds the title, so that a code such as AB with the title Booth is asked about as AB "Booth";
    // without a title the code stands alone.
    for (const auto& r : s.liste_RMM)
        if (r->mRMM_CODE.trimmed() == entry && !r->mRMM_TITEL.trimmed().isEmpty())
            entry += QStringLiteral(" \"") + r->mRMM_TITEL.trimmed() + QLatin1Char('"');
    if (showMessage(QStringLiteral("Delete the local control %1 of this measure?").arg(entry), 2, 3) != 1)
        return;
    // Refused when the series changed elsewhere, or failed (the box said
    // why): the control stays listed.
    bool deleted = false;
    if (!services().writeSeries([&] {
            deleted =
                TRMMClassesData::delete_RMM(d.mST_4101_MID, d.mST_4103_LID, d.mST_4104_LCID, d.mST_4110_LC_ID_NO);
        }) ||
        !deleted)
        return;
    list.erase(list.begin() + (n - 1));
    // Keeps the image in step with the store; otherwise the shorter list would look like a change
    // still to be written.
    keepStoredControls();
    const int shown = labelNumber(L_4004_LfdNr);
    if (shown >= 1 && shown <= int(s.liste_RMMObject.size())) {
        // The measure is shown again because of its controls alone, so whether it counts as edited
        // must not change.
        const bool wasEdited = edited_;
        zeige_4000(*s.liste_RMMObject[shown - 1]);
        edited_ = wasEdited;
        return;
    }
    // The measure is not in the list and cannot be shown from there, so its remaining controls are
    // read by the ids of the deleted one, and the first of them is shown.
    auto controls = TRMMClassesData::load_RMM(d.mST_4101_MID, d.mST_4103_LID, d.mST_4104_LCID);
    list = controls ? std::move(*controls) : TRMMClassesList();
    keepStoredControls();
    clearLocalPart();
    if (!list.empty())
        zeige_4100(*list.front());
}

} // namespace kelpo
