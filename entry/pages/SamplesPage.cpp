#include "entry/pages/SamplesPage.h"

#include "controls/DateTimeValue.h"
#include "controls/TAlignStringGrid.h"
#include "controls/TDateEdit.h"
#include "controls/TRadioGroup.h"
#include "controls/TTimeEdit.h"
#include "core/NDM.h"
#include "core/TreeModel.h"
#include "core/TreeView.h"
#include "core/Uebersetzer.h"
#include "core/WriteScope.h"
#include "entry/ComboBox.h"
#include "entry/TSeriesState.h"
#include "entry/pages/EntryServices.h"
#include "entry/pages/PageForm.h"
#include "platform/Messenger.h"

#include <QFormLayout>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QScrollArea>
#include <QToolButton>
#include <QVBoxLayout>

#include <exception>

namespace kelpo {

namespace {

bool isSaveButton(const QObject* sender)
{
    return sender && sender->objectName() == QLatin1String("SB_Speichern");
}

QLineEdit* shownEdit(QWidget* parent, const char* name, int tag = 0)
{
    auto* e = named(new QLineEdit(parent), QLatin1String(name), tag);
    e->setReadOnly(true);
    return e;
}

TTimeEdit* timeEdit(QWidget* parent, const char* name, int tag)
{
    return named(new TTimeEdit(parent), QLatin1String(name), tag);
}

TDateEdit* dateEdit(QWidget* parent, const char* name, int tag)
{
    return named(new TDateEdit(parent), QLatin1String(name), tag);
}

// A date and a time side by side.
QWidget* dateAndTime(QWidget* parent, QWidget* date, QWidget* time)
{
    return buttonBar(parent, {date, time});
}

// Empties the data rows; the grid keeps its header and one empty row.
void emptyRows(TAlignStringGrid* grid)
{
    for (int r = 1; r < grid->RowCount(); ++r)
        for (int c = 0; c < grid->ColCount(); ++c)
            grid->setCells(c, r, QString());
    grid->setRowCount(2);
}

QLabel* field(QWidget* parent, const char* name, int tag, const char* caption)
{
    return makeLabel(parent, QLatin1String(name), QLatin1String(caption), tag);
}

// The series' begin date as the header holds it.
QDate seriesBegin(const TSeriesState& s)
{
    QString text = s.measurementData.ST_0042_DATE_BEGIN;
    text.remove(QLatin1Char('\''));
    return parseStamp(text).date();
}

} // namespace

// ---------------------------------------------------------------------------
// TS_3000
// ---------------------------------------------------------------------------

SamplesPage::SamplesPage(const EntryPageSpec& spec, TSeriesState& series, EntryServices& services,
                         QWidget* parent)
    : EntryPage(spec, series, services, parent)
{
    auto* v = new QVBoxLayout(this);
    L_3003_lfdnr = makeLabel(this, QStringLiteral("L_3003_lfdnr"), QStringLiteral("0"));
    SB_New_3000 = makeButton(this, QStringLiteral("SB_New_3000"), QStringLiteral("New"), 80052);
    SB_OK_3000 = makeButton(this, QStringLiteral("SB_OK_3000"), QStringLiteral("OK"), 80053);
    SB_Left_3000 = makeButton(this, QStringLiteral("SB_Left_3000"), QStringLiteral("<"));
    SB_Right_3000 = makeButton(this, QStringLiteral("SB_Right_3000"), QStringLiteral(">"));
    SB_copy_clipboard_3000 = makeButton(this, QStringLiteral("SB_copy_clipboard_3000"), QStringLiteral("Copy"));
    SB_paste_clipboard_3000 = makeButton(this, QStringLiteral("SB_paste_clipboard_3000"), QStringLiteral("Paste"));
    SB_paste_clipboard_3000->setEnabled(false);
    CB_Activity_3000 = makeCombo(this, "CB_Activity_3000", 0);
    CB_Activity_3000->setMinimumWidth(220);
    SB_Addto_3000 = makeButton(this, QStringLiteral("SB_Addto_3000"), QStringLiteral("Link"));
    v->addWidget(buttonBar(this, {L_3003_lfdnr, SB_Left_3000, SB_Right_3000, SB_New_3000, SB_OK_3000,
                                  SB_copy_clipboard_3000, SB_paste_clipboard_3000, CB_Activity_3000,
                                  SB_Addto_3000}));

    auto* scroll = new QScrollArea(this);
    scroll->setWidgetResizable(true);
    auto* fields = new QWidget(scroll);
    FieldGrid g(fields, 4);
    L_3007 = field(fields, "L_3007", 3007, "Measuring point");
    CB_3007 = makeCombo(fields, "CB_3007", 3007, true);
    g.add(L_3007, CB_3007);
    L_3012 = field(fields, "L_3012", 3012, "Sample number");
    E_3012 = named(new QLineEdit(fields), QStringLiteral("E_3012"), 3012);
    g.add(L_3012, E_3012);
    L_3006 = field(fields, "L_3006", 3006, "Date");
    DE_3006 = dateEdit(fields, "DE_3006", 3006);
    g.add(L_3006, DE_3006);
    L_3050 = field(fields, "L_3050", 3050, "Blank sample");
    RG_3050 = control<TRadioGroup>(fields, "RG_3050", 3050);
    g.add(L_3050, RG_3050);

    L_3004 = field(fields, "L_3004", 3004, "Device");
    CB_3004 = makeCombo(fields, "CB_3004", 3004);
    SB_Device = makeButton(fields, QStringLiteral("SB_Device"), QStringLiteral("..."));
    g.add(L_3004, buttonBar(fields, {CB_3004, SB_Device}));
    E_3004 = shownEdit(fields, "E_3004");
    g.add(nullptr, E_3004);
    L_3013 = field(fields, "L_3013", 3013, "Device number");
    E_3013 = shownEdit(fields, "E_3013", 3013);
    g.add(L_3013, E_3013);
    L_3011 = field(fields, "L_3011", 3011, "Device class");
    E_3011 = shownEdit(fields, "E_3011", 3011);
    g.add(L_3011, E_3011);

    L_3014 = field(fields, "L_3014", 3014, "Start");
    DTP_3014 = dateEdit(fields, "DTP_3014", 0);
    TE_3014 = timeEdit(fields, "TE_3014", 3014);
    g.add(L_3014, dateAndTime(fields, DTP_3014, TE_3014));
    L_3015 = field(fields, "L_3015", 3015, "Stop");
    DTP_3015 = dateEdit(fields, "DTP_3015", 0);
    TE_3015 = timeEdit(fields, "TE_3015", 3015);
    g.add(L_3015, dateAndTime(fields, DTP_3015, TE_3015));
    L_3016 = field(fields, "L_3016", 3016, "Sampling time");
    E_3016 = shownEdit(fields, "E_3016", 3016);
    g.add(L_3016, E_3016);
    L_3008 = field(fields, "L_3008", 3008, "Sampling situation");
    CB_3008 = makeCombo(fields, "CB_3008", 3008);
    g.add(L_3008, CB_3008);

    L_3009 = field(fields, "L_3009", 3009, "Sampling type");
    RG_3009 = control<TRadioGroup>(fields, "RG_3009", 3009);
    g.add(L_3009, RG_3009);
    L_3010 = field(fields, "L_3010", 3010, "Shift or task");
    RG_3010 = control<TRadioGroup>(fields, "RG_3010", 3010);
    g.add(L_3010, RG_3010);
    L_3030 = field(fields, "L_3030", 3030, "Impactor");
    RG_3030 = control<TRadioGroup>(fields, "RG_3030", 3030);
    g.add(L_3030, RG_3030);
    L_3032 = field(fields, "L_3032", 3032, "Impactor description");
    M_3032 = makeMemo(fields, "M_3032", 3032);
    g.add(L_3032, M_3032);

    L_3020 = field(fields, "L_3020", 3020, "Collection medium");
    CB_3020 = makeCombo(fields, "CB_3020", 3020);
    g.add(L_3020, CB_3020);
    L_3021 = field(fields, "L_3021", 3021, "Collection class");
    XE_3021 = makeEdit(fields, "XE_3021", 3021);
    SB_Collection_Class = makeButton(fields, QStringLiteral("SB_Collection_Class"), QStringLiteral("..."));
    CB_3021 = makeCombo(fields, "CB_3021", 0);
    CB_3021->hide();
    g.add(L_3021, buttonBar(fields, {XE_3021, SB_Collection_Class, CB_3021}));
    P_Collection = named(new QFrame(fields), QStringLiteral("P_Collection"));
    auto* pc = new QVBoxLayout(P_Collection);
    pc->setContentsMargins(0, 0, 0, 0);
    M_3021_Longtitle = makeMemo(P_Collection, "M_3021_Longtitle", 0, 40);
    M_3021_Longtitle->setReadOnly(true);
    pc->addWidget(M_3021_Longtitle);
    P_Collection->hide();
    g.add(nullptr, P_Collection, 2);
    L_3024 = field(fields, "L_3024", 3024, "Collection material");
    M_3024 = makeMemo(fields, "M_3024", 3024);
    g.add(L_3024, M_3024, 2);
    L_3025 = field(fields, "L_3025", 3025, "Remark on the collection");
    M_3025 = makeMemo(fields, "M_3025", 3025);
    g.add(L_3025, M_3025, 2);

    L_3035 = field(fields, "L_3035", 3035, "Dilution");
    RG_3035 = control<TRadioGroup>(fields, "RG_3035", 3035);
    g.add(L_3035, RG_3035);
    P_3000_Dilution = named(new QFrame(fields), QStringLiteral("P_3000_Dilution"));
    auto* pd = new QFormLayout(P_3000_Dilution);
    pd->setContentsMargins(0, 0, 0, 0);
    L_3036 = field(P_3000_Dilution, "L_3036", 3036, "Dilution detail 1");
    M_3036 = makeMemo(P_3000_Dilution, "M_3036", 3036, 36);
    pd->addRow(L_3036, M_3036);
    L_3037 = field(P_3000_Dilution, "L_3037", 3037, "Dilution detail 2");
    M_3037 = makeMemo(P_3000_Dilution, "M_3037", 3037, 36);
    pd->addRow(L_3037, M_3037);
    g.add(nullptr, P_3000_Dilution, 3);

    L_3040 = field(fields, "L_3040", 3040, "Volume flow");
    XE_3040 = makeEdit(fields, "XE_3040", 3040, TXEdit::vReal);
    g.add(L_3040, XE_3040);
    L_3041 = field(fields, "L_3041", 3041, "Unit");
    cb_3041 = makeCombo(fields, "cb_3041", 3041);
    g.add(L_3041, cb_3041);
    L_3028 = field(fields, "L_3028", 3028, "Time interval");
    TE_3028 = timeEdit(fields, "TE_3028", 3028);
    g.add(L_3028, TE_3028);
    L_3029 = field(fields, "L_3029", 3029, "Averaging interval");
    TE_3029 = timeEdit(fields, "TE_3029", 3029);
    g.add(L_3029, TE_3029);
    L_3070 = field(fields, "L_3070", 3070, "Air velocity");
    XE_3070 = makeEdit(fields, "XE_3070", 3070, TXEdit::vReal);
    g.add(L_3070, XE_3070);
    g.newLine();
    L_3077 = field(fields, "L_3077", 3077, "Remark on the strategy");
    M_3077 = makeMemo(fields, "M_3077", 3077);
    g.add(L_3077, M_3077, 2);
    L_3017 = field(fields, "L_3017", 3017, "Remark");
    M_3017 = makeMemo(fields, "M_3017", 3017);
    g.add(L_3017, M_3017, 2);
    scroll->setWidget(fields);
    v->addWidget(scroll, 2);

    ASG_3000 = named(new TAlignStringGrid(this), QStringLiteral("ASG_3000"));
    v->addWidget(ASG_3000, 1);
}

GridLayout SamplesPage::asgLayout()
{
    GridLayout l;
    l.columns = {GridColumn::fixed(50, QStringLiteral("Index")),
                 GridColumn::fixed(150, QStringLiteral("Device No.")),
                 GridColumn::fixed(200, QStringLiteral("Sampling ID")),
                 GridColumn::fixed(200, QStringLiteral("Measure Point")),
                 GridColumn::fixed(70, QStringLiteral("Start")),
                 GridColumn::fixed(70, QStringLiteral("Stop"))};
    l.defaultRowHeight = 40;
    return l;
}

void SamplesPage::load()
{
    TSeriesState& s = series();
    EntryServices& w = services();
    const int mid = s.messserieNr.toInt();

    s.indexsample_copy.clear();
    SB_paste_clipboard_3000->setEnabled(false);
    s.liste_Points.clear();
    for (TTimeEdit* t : {TE_3014, TE_3015, TE_3028, TE_3029})
        setUpTime(t, true);
    asgLayout().apply(*ASG_3000);

    // The institute's devices: internal name = device number.
    s.liste_devices.clear();
    try {
        if (auto read = TSampleData::getDevices(QString::number(s.institut)))
            s.liste_devices = std::move(*read);
    } catch (const std::exception& e) {
        Messenger::instance().error(QString::fromUtf8(e.what()));
    }
    QStringList& devices = w.codeList(3004);
    devices = QStringList{QStringLiteral("-1")};
    CB_3004->clear();
    for (const auto& d : s.liste_devices) {
        devices << d->mSt_0804_INTERN_NAME + QLatin1Char('=') + QString::number(d->mSt_0802_DID);
        CB_3004->addItem(d->mSt_0804_INTERN_NAME);
    }

    translateGroup(this, 3000);
    const QDate begin = seriesBegin(s);
    DE_3006->setDatum(begin.isValid() ? fromQDate(begin) : EmptyDateTime);

    // Situation and collection media hold data lines only, codes as item data.
    fillObjectCombo(CB_3008, loadFieldCodes(w, 3008), CodeListChoice::Default);
    for (auto [group, field] : {std::pair{RG_3009, 3009}, {RG_3010, 3010}, {RG_3030, 3030}, {RG_3035, 3035},
                                {RG_3050, 3050}})
        fillRadio(group, loadFieldCodes(w, field), CodeListChoice::Default);
    deviceClasses.clear();
    QStringList& media = w.codeList(3020);
    try {
        deviceClasses = TSampleData::getDeviceClass(sprache_geladen);
        media = TSampleData::getCollectionMedia(sprache_aktuell);
    } catch (const std::exception& e) {
        media.clear();
        Messenger::instance().error(QString::fromUtf8(e.what()));
    }
    fillObjectCombo(CB_3020, CodeList(media), CodeListChoice::Default);
    fillObjectCombo(cb_3041, loadUnitCodes(w, 3041), CodeListChoice::None);

    auto read = TSampleData::load_Samples(mid);
    s.liste_Samples = read ? std::move(*read) : TSampleList();
    QStringList& points = w.codeList(3007);
    points = QStringList{QStringLiteral("-1")};
    CB_3007->clear();
    s.liste_SamplesPoint.clear();

    TreeModel& tree = *w.navigationTree().model();
    TTreeMaker& maker = *s.treemaker;
    if (s.liste_Samples.empty()) {
        maker.removeSamplePoint(tree);
        clear_3000();
        L_3003_lfdnr->setText(QStringLiteral("0"));
        emptyRows(ASG_3000);
        return;
    }

    // The first sample of each name stands for its measuring point.
    for (const auto& sample : s.liste_Samples) {
        const QString& name = sample->mST_3007_MP_NAME;
        if (name.isEmpty() || CB_3007->findText(name, Qt::MatchFixedString | Qt::MatchCaseSensitive) >= 0)
            continue;
        points << name + QLatin1Char('=') + QString::number(sample->mST_3002_MPID);
        CB_3007->addItem(name);
        auto p = std::make_unique<TSamplePoints>();
        p->mMPID = sample->mST_3002_MPID;
        p->mSID = sample->mST_3003_SID;
        p->mMPName = name;
        p->mLfdnr = int(s.liste_SamplesPoint.size()) + 1;
        s.liste_SamplesPoint.push_back(std::move(p));
    }
    CB_3007->setCurrentIndex(-1);

    L_3003_lfdnr->setText(QStringLiteral("1"));
    if (!s.liste_SamplesPoint.empty()) {
        if (TreeNode* node = maker.findNodebyTag(tree, TTreeMaker::kSamples))
            maker.addSample(tree, node);
    }
    *s.samplesData = *s.liste_Samples.front();
    zeige_3000(*s.liste_Samples.front());
    s.indexsample = 1;
}

TabSave SamplesPage::save(QObject* sender)
{
    TSeriesState& s = series();
    if (s.liste_Samples.empty())
        return TabSave::Nothing;
    bool ok = false;
    try {
        WriteScope scope(NDM->IBDb1);
        ok = TSampleData::save_Samples(scope, s.liste_Samples);
        // The list holds the shown sample's points only: they replace that
        // sample's points, never the whole series'.
        if (ok && !s.liste_Points.empty())
            ok = TPoints::save_Point(scope, s.liste_Points);
        if (ok)
            scope.commit();
    } catch (const std::exception& e) {
        Messenger::instance().error(QString::fromUtf8(e.what()));
        ok = false;
    }
    if (ok)
        return TabSave::Saved;
    if (isSaveButton(sender))
        load();
    return TabSave::Failed;
}

// ---------------------------------------------------------------------------
// TS_3100
// ---------------------------------------------------------------------------

SamplePointsPage::SamplePointsPage(const EntryPageSpec& spec, TSeriesState& series, EntryServices& services,
                                   QWidget* parent)
    : EntryPage(spec, series, services, parent)
{
    auto* v = new QVBoxLayout(this);
    L_FirstOrder_3100 = makeLabel(this, QStringLiteral("L_FirstOrder_3100"), QStringLiteral("Samples"), 80022);
    L_LFDNR_FirstOrder_3100 = makeLabel(this, QStringLiteral("L_LFDNR_FirstOrder_3100"), QStringLiteral("0"));
    L_Bezeichnung_FirstOrder_3100 = makeLabel(this, QStringLiteral("L_Bezeichnung_FirstOrder_3100"), QString());
    L_3102_MPID = makeLabel(this, QStringLiteral("L_3102_MPID"), QString());
    L_3102_MPID->hide();
    SB_Order_Down_3100 = makeButton(this, QStringLiteral("SB_Order_Down_3100"), QStringLiteral("Previous sample"));
    SB_Order_Up_3100 = makeButton(this, QStringLiteral("SB_Order_Up_3100"), QStringLiteral("Next sample"));
    v->addWidget(buttonBar(this, {L_FirstOrder_3100, L_LFDNR_FirstOrder_3100, L_Bezeichnung_FirstOrder_3100,
                                  L_3102_MPID, SB_Order_Down_3100, SB_Order_Up_3100}));

    L_3102_lfdnr = makeLabel(this, QStringLiteral("L_3102_lfdnr"), QStringLiteral("0"));
    SB_New_3100 = makeButton(this, QStringLiteral("SB_New_3100"), QStringLiteral("New"), 80052);
    SB_OK_3100 = makeButton(this, QStringLiteral("SB_OK_3100"), QStringLiteral("OK"), 80053);
    SB_Left_3100 = makeButton(this, QStringLiteral("SB_Left_3100"), QStringLiteral("<"));
    SB_Right_3100 = makeButton(this, QStringLiteral("SB_Right_3100"), QStringLiteral(">"));
    v->addWidget(buttonBar(this, {L_3102_lfdnr, SB_Left_3100, SB_Right_3100, SB_New_3100, SB_OK_3100}));

    auto* fields = new QWidget(this);
    FieldGrid g(fields, 4);
    L_Activity_3100 = field(fields, "L_Activity_3100", 3105, "Activity");
    CB_Activity_3100 = makeCombo(fields, "CB_Activity_3100", 3105);
    SB_3100_addto = makeButton(fields, QStringLiteral("SB_3100_addto"), QStringLiteral("Link"), 80913);
    SB_Act_3100 = makeButton(fields, QStringLiteral("SB_Act_3100"), QStringLiteral("Activities"), 80915);
    g.add(L_Activity_3100, buttonBar(fields, {CB_Activity_3100, SB_3100_addto, SB_Act_3100}), 2);
    L_3103 = field(fields, "L_3103", 3103, "Sample");
    CB_3103 = makeCombo(fields, "CB_3103", 3103);
    g.add(L_3103, CB_3103);
    L_3102 = field(fields, "L_3102", 3102, "Measuring point");
    E_3102 = shownEdit(fields, "E_3102", 3102);
    g.add(L_3102, E_3102);
    L_3114 = field(fields, "L_3114", 3114, "Sampling start");
    TE_3114 = timeEdit(fields, "TE_3114", 3114);
    g.add(L_3114, TE_3114);
    L_3115 = field(fields, "L_3115", 3115, "Sampling stop");
    TE_3115 = timeEdit(fields, "TE_3115", 3115);
    g.add(L_3115, TE_3115);
    L_3125 = field(fields, "L_3125", 3125, "Activity start");
    TE_3125 = timeEdit(fields, "TE_3125", 3125);
    g.add(L_3125, TE_3125);
    L_3126 = field(fields, "L_3126", 3126, "Activity stop");
    TE_3126 = timeEdit(fields, "TE_3126", 3126);
    g.add(L_3126, TE_3126);
    L_3130 = field(fields, "L_3130", 3130, "Function");
    CB_3130 = makeCombo(fields, "CB_3130", 3130);
    g.add(L_3130, CB_3130);
    L_3132 = field(fields, "L_3132", 3132, "Secondary source");
    XED_3132 = makeEdit(fields, "XED_3132", 3132, TXEdit::vInteger);
    g.add(L_3132, XED_3132);
    L_3152 = field(fields, "L_3152", 3152, "Near or far field");
    RG_3152 = control<TRadioGroup>(fields, "RG_3152", 3152);
    g.add(L_3152, RG_3152, 2);
    L_3140 = field(fields, "L_3140", 3140, "Distance to source");
    CB_3140 = makeCombo(fields, "CB_3140", 3140);
    g.add(L_3140, CB_3140);
    L_3142 = field(fields, "L_3142", 3142, "Distance to worker");
    CB_3142 = makeCombo(fields, "CB_3142", 3142);
    g.add(L_3142, CB_3142);
    L_3144 = field(fields, "L_3144", 3144, "Distance to ventilation");
    CB_3144 = makeCombo(fields, "CB_3144", 3144);
    g.add(L_3144, CB_3144);
    v->addWidget(fields);

    ASG_3100 = named(new TAlignStringGrid(this), QStringLiteral("ASG_3100"));
    v->addWidget(ASG_3100, 1);
}

GridLayout SamplePointsPage::asgLayout() const
{
    GridLayout l;
    l.columns = {GridColumn::share(0.05, QStringLiteral("Index")), GridColumn::share(0.05, L_Activity_3100),
                 GridColumn::share(0.15, L_3103),                  GridColumn::share(0.15, L_3130),
                 GridColumn::share(0.15, L_3152),                  GridColumn::share(0.10, L_3114),
                 GridColumn::share(0.10, L_3115)};
    l.defaultRowHeight = 40;
    return l;
}

void SamplePointsPage::load()
{
    TSeriesState& s = series();
    EntryServices& w = services();
    for (TTimeEdit* t : {TE_3114, TE_3115, TE_3125, TE_3126})
        setUpTime(t, true);

    const int samples = int(s.liste_Samples.size());
    const int first = s.lfdnrRelationTreeFirstOrder;
    s.indexsample = first >= 1 && first <= samples ? first : 1;

    asgLayout().apply(*ASG_3100);
    for (int r = 1; r < ASG_3100->RowCount(); ++r)
        for (int c = 0; c < ASG_3100->ColCount(); ++c)
            ASG_3100->setCells(c, r, QString());

    SB_Order_Up_3100->setEnabled(s.indexsample < samples);
    SB_Order_Down_3100->setEnabled(s.indexsample >= 2);
    L_LFDNR_FirstOrder_3100->setText(QString::number(s.indexsample));

    translateGroup(this, 3100);
    for (auto [combo, field] : {std::pair{CB_3130, 3130}, {CB_3140, 3140}, {CB_3142, 3142}, {CB_3144, 3144}})
        fillObjectCombo(combo, loadFieldCodes(w, field), CodeListChoice::None);
    CB_3103->clear();
    w.codeList(3103) = QStringList{QStringLiteral("-1")};
    fillRadio(RG_3152, loadFieldCodes(w, 3152), CodeListChoice::Default);

    if (s.liste_SamplesPoint.empty() || samples == 0)
        return;
    const TSampleData& parent = *s.liste_Samples[s.indexsample - 1];
    L_LFDNR_FirstOrder_3100->setText(QString::number(parent.mLfdnr));
    L_3102_MPID->setText(QString::number(parent.mST_3002_MPID));
    L_Bezeichnung_FirstOrder_3100->setText(parent.mST_3012_ORGSAMPNO);
    E_3102->setText(parent.mST_3007_MP_NAME);
    setTimeOf(TE_3114, parent.mST_3014_SAMP_START);
    setTimeOf(TE_3115, parent.mST_3015_SAMP_STOP);
    s.liste_Points = std::move(*TPoints::load_Point(s.messserieNr.toInt(), parent.mST_3003_SID));

    if (s.liste_Points.empty()) {
        L_3102_lfdnr->setText(QStringLiteral("0"));
        clear_3100();
        if (!s.liste_activity.empty() && CB_Activity_3100->count() > 0)
            CB_Activity_3100->setCurrentIndex(0);
        return;
    }
    TreeModel& tree = *w.navigationTree().model();
    if (TreeNode* node = s.treemaker->findNodebyTag(tree, TTreeMaker::kSamples))
        s.treemaker->addSample(tree, node);
    if (s.lfdNrRelationTree < 1 || s.lfdNrRelationTree > int(s.liste_Points.size()))
        s.lfdNrRelationTree = 1;
    TPoints& shown = *s.liste_Points[s.lfdNrRelationTree - 1];
    *s.points = shown;
    zeige_3100(shown);
}

TabSave SamplePointsPage::save(QObject*)
{
    if (series().liste_Points.empty())
        return TabSave::Nothing;
    return TPoints::save_Point(series().liste_Points) ? TabSave::Saved : TabSave::Failed;
}

} // namespace kelpo
