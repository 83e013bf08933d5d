#include "entry/pages/ActivitiesPage.h"

#include "controls/TAlignStringGrid.h"
#include "controls/TRadioGroup.h"
#include "controls/TTimeEdit.h"
#include "controls/TXEdit.h"
#include "core/ActivityData.h"
#include "core/TreeModel.h"
#include "core/TreeView.h"
#include "core/Uebersetzer.h"
#include "entry/ComboBox.h"
#include "entry/TSeriesState.h"
#include "entry/pages/EntryServices.h"
#include "entry/pages/GridLayout.h"
#include "entry/pages/PageForm.h"
#include "platform/Messenger.h"

#include <QDateEdit>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QScrollArea>
#include <QToolButton>
#include <QVBoxLayout>

namespace kelpo {

ActivitiesPage::ActivitiesPage(const EntryPageSpec& spec, TSeriesState& series, EntryServices& services,
                               QWidget* parent)
    : EntryPage(spec, series, services, parent), sources_(spec.name == QLatin1String("TS_5100"))
{
    if (sources_)
        buildSources();
    else
        buildActivities();
}

void ActivitiesPage::buildActivities()
{
    QWidget* in = scrolledPage(this, SCB_5000, "SCB_5000");
    auto* v = new QVBoxLayout(in);

    L_5005_lfdnr = makeLabel(in, "L_5005_lfdnr", QStringLiteral("0"), 0, true);
    sb_ok_5000 = makeButton(in, "sb_ok_5000", QStringLiteral("OK"), 80053);
    SB_New_5000 = makeButton(in, "SB_New_5000", QStringLiteral("New"), 80052);
    SB_Left_5000 = makeButton(in, "SB_Left_5000", QStringLiteral("<"));
    SB_Right_5000 = makeButton(in, "SB_Right_5000", QStringLiteral(">"));
    SB_copy_clipboard_5000 = makeButton(in, "SB_copy_clipboard_5000", QStringLiteral("Copy"));
    SB_paste_clipboard_5000 = makeButton(in, "SB_paste_clipboard_5000", QStringLiteral("Paste"));
    SB_paste_clipboard_5000->setEnabled(false);
    v->addWidget(buttonBar(in, {L_5005_lfdnr, sb_ok_5000, SB_New_5000, SB_Left_5000, SB_Right_5000,
                                SB_copy_clipboard_5000, SB_paste_clipboard_5000}));

    auto* fields = new QWidget(in);
    FieldGrid g(fields, 2, FieldGrid::Beside);
    L_5020 = makeLabel(fields, "L_5020", QStringLiteral("Kind of activity"), 5020, true);
    RG_5020 = control<TRadioGroup>(fields, "RG_5020", 5020);
    g.add(L_5020, RG_5020);
    L_5040 = makeLabel(fields, "L_5040", QStringLiteral("Description"), 5040, true);
    M_5040 = makeMemo(fields, "M_5040", 5040, 50);
    g.add(L_5040, M_5040);
    L_5025 = makeLabel(fields, "L_5025", QStringLiteral("Start"), 5025, true);
    auto* start = new QWidget(fields);
    auto* hs = new QHBoxLayout(start);
    hs->setContentsMargins(0, 0, 0, 0);
    DTP_5025 = datePicker(start, "DTP_5025", 5025);
    TE_5025 = control<TTimeEdit>(start, "TE_5025", 5025);
    hs->addWidget(DTP_5025);
    hs->addWidget(TE_5025);
    hs->addStretch(1);
    g.add(L_5025, start);
    L_5026 = makeLabel(fields, "L_5026", QStringLiteral("Stop"), 5026, true);
    auto* stop = new QWidget(fields);
    auto* hp = new QHBoxLayout(stop);
    hp->setContentsMargins(0, 0, 0, 0);
    DTP_5026 = datePicker(stop, "DTP_5026", 5026);
    TE_5026 = control<TTimeEdit>(stop, "TE_5026", 5026);
    hp->addWidget(DTP_5026);
    hp->addWidget(TE_5026);
    hp->addStretch(1);
    g.add(L_5026, stop);
    L_5027 = makeLabel(fields, "L_5027", QStringLiteral("Duration"), 5027, true);
    E_5027 = control<QLineEdit>(fields, "E_5027", 5027);
    E_5027->setEnabled(false);
    g.add(L_5027, E_5027);
    L_5030 = makeLabel(fields, "L_5030", QStringLiteral("Part of shift"), 5030, true);
    XE_5030 = control<TXEdit>(fields, "XE_5030", 5030);
    XE_5030->setEing_Art(TXEdit::vReal);
    g.add(L_5030, XE_5030);
    L_5035 = makeLabel(fields, "L_5035", QStringLiteral("Exposure situation"), 5035, true);
    CB_5035 = control<TComboBox>(fields, "CB_5035", 5035);
    g.add(L_5035, CB_5035);
    L_5036 = makeLabel(fields, "L_5036", QStringLiteral("Exposure pattern"), 5036, true);
    CB_5036 = control<TComboBox>(fields, "CB_5036", 5036);
    g.add(L_5036, CB_5036);
    L_5037 = makeLabel(fields, "L_5037", QStringLiteral("Situation detail"), 5037, true);
    CB_5037 = control<TComboBox>(fields, "CB_5037", 5037);
    g.add(L_5037, CB_5037);
    v->addWidget(fields);

    // The activity class and the process details it asks for.
    P_5000_Act_code1 = control<QFrame>(in, "P_5000_Act_code1");
    auto* vc = new QVBoxLayout(P_5000_Act_code1);
    vc->setContentsMargins(0, 0, 0, 0);
    P_5000_Act_code = control<QFrame>(P_5000_Act_code1, "P_5000_Act_code");
    FieldGrid gc(P_5000_Act_code, 2, FieldGrid::Beside);
    L_5041 = makeLabel(P_5000_Act_code, "L_5041", QStringLiteral("Activity class"), 5041, true);
    auto* code = new QWidget(P_5000_Act_code);
    auto* hc = new QHBoxLayout(code);
    hc->setContentsMargins(0, 0, 0, 0);
    XE_5041 = control<TXEdit>(code, "XE_5041", 5041);
    SB_Act_code = makeButton(code, "SB_Act_code", QStringLiteral("..."));
    hc->addWidget(XE_5041);
    hc->addWidget(SB_Act_code);
    gc.add(L_5041, code);
    M_act_titel = makeMemo(P_5000_Act_code, "M_act_titel", 0, 50, true);
    gc.add(nullptr, M_act_titel);
    L_5042 = makeLabel(P_5000_Act_code, "L_5042", QStringLiteral("Source domain"), 5042, true);
    XE_5042 = control<TXEdit>(P_5000_Act_code, "XE_5042", 5042);
    XE_5042->hide();
    M_source_domain_bez = makeMemo(P_5000_Act_code, "M_source_domain_bez", 0, 50, true);
    gc.add(L_5042, M_source_domain_bez);
    L_5046 = makeLabel(P_5000_Act_code, "L_5046", QStringLiteral("Class"), 5046, true);
    XE_5046 = control<TXEdit>(P_5000_Act_code, "XE_5046", 5046);
    XE_5046->hide();
    M_act_class_bez = makeMemo(P_5000_Act_code, "M_act_class_bez", 0, 50, true);
    gc.add(L_5046, M_act_class_bez);
    L_5047 = makeLabel(P_5000_Act_code, "L_5047", QStringLiteral("Subclass"), 5047, true);
    XE_5047 = control<TXEdit>(P_5000_Act_code, "XE_5047", 5047);
    L_5047->hide();
    XE_5047->hide();
    L_5045 = makeLabel(P_5000_Act_code, "L_5045", QStringLiteral("Physical state"), 5045, true);
    XE_5045 = control<TXEdit>(P_5000_Act_code, "XE_5045", 5045);
    XE_5045->setEing_Art(TXEdit::vInteger);
    XE_5045->hide();
    M_product = makeMemo(P_5000_Act_code, "M_product", 0, 50, true);
    gc.add(L_5045, M_product);
    vc->addWidget(P_5000_Act_code);
    P_5000_Process = control<QFrame>(P_5000_Act_code1, "P_5000_Process");
    FieldGrid gp(P_5000_Process, 3, FieldGrid::Beside);
    L_ACT_SHOW_1 = makeLabel(P_5000_Process, "L_ACT_SHOW_1", QString(), 0, true);
    L_ACT_SHOW_2 = makeLabel(P_5000_Process, "L_ACT_SHOW_2", QString(), 0, true);
    L_ACT_SHOW_3 = makeLabel(P_5000_Process, "L_ACT_SHOW_3", QString(), 0, true);
    CB_5070 = control<TComboBox>(P_5000_Process, "CB_5070", 5070);
    CB_5071 = control<TComboBox>(P_5000_Process, "CB_5071", 5071);
    CB_5075 = control<TComboBox>(P_5000_Process, "CB_5075", 5075);
    CB_5076 = control<TComboBox>(P_5000_Process, "CB_5076", 5076);
    CB_5077 = control<TComboBox>(P_5000_Process, "CB_5077", 5077);
    CB_5080 = control<TComboBox>(P_5000_Process, "CB_5080", 5080);
    gp.add(L_ACT_SHOW_1, CB_5070);
    gp.add(nullptr, CB_5071);
    gp.add(nullptr, CB_5075);
    gp.add(L_ACT_SHOW_2, CB_5076);
    gp.add(nullptr, CB_5077);
    gp.add(L_ACT_SHOW_3, CB_5080);
    for (QWidget* w : {static_cast<QWidget*>(L_ACT_SHOW_1), static_cast<QWidget*>(L_ACT_SHOW_2),
                       static_cast<QWidget*>(L_ACT_SHOW_3), static_cast<QWidget*>(CB_5070),
                       static_cast<QWidget*>(CB_5071), static_cast<QWidget*>(CB_5075),
                       static_cast<QWidget*>(CB_5076), static_cast<QWidget*>(CB_5077),
                       static_cast<QWidget*>(CB_5080)})
        w->hide();
    vc->addWidget(P_5000_Process);
    v->addWidget(P_5000_Act_code1);

    auto* more = new QWidget(in);
    FieldGrid gm(more, 2, FieldGrid::Beside);
    L_5055 = makeLabel(more, "L_5055", QStringLiteral("Working pattern"), 5055, true);
    CB_5055 = control<TComboBox>(more, "CB_5055", 5055);
    gm.add(L_5055, CB_5055);
    L_5056 = makeLabel(more, "L_5056", QStringLiteral("Automation"), 5056, true);
    CB_5056 = control<TComboBox>(more, "CB_5056", 5056);
    gm.add(L_5056, CB_5056);
    L_5057 = makeLabel(more, "L_5057", QStringLiteral("Distance to source"), 5057, true);
    CB_5057 = control<TComboBox>(more, "CB_5057", 5057);
    gm.add(L_5057, CB_5057);
    L_5068 = makeLabel(more, "L_5068", QStringLiteral("Process temperature"), 5068, true);
    XE_5068 = control<TXEdit>(more, "XE_5068", 5068);
    XE_5068->setEing_Art(TXEdit::vReal);
    gm.add(L_5068, XE_5068);
    L_5069 = makeLabel(more, "L_5069", QStringLiteral("Unit"), 5069, true);
    CB_5069 = control<TComboBox>(more, "CB_5069", 5069);
    gm.add(L_5069, CB_5069);
    L_5095 = makeLabel(more, "L_5095", QStringLiteral("Remark"), 5095, true);
    M_5095 = makeMemo(more, "M_5095", 5095, 50);
    gm.add(L_5095, M_5095);
    v->addWidget(more);

    ASG_5000 = control<TAlignStringGrid>(in, "ASG_5000");
    ASG_5000->setMinimumHeight(160);
    ASG_5000->setRowCount(2);
    v->addWidget(ASG_5000, 1);
}

void ActivitiesPage::buildSources()
{
    QWidget* in = scrolledPage(this, SCB_5100, "SCB_5100");
    auto* v = new QVBoxLayout(in);

    auto* parentBar = new QWidget(in);
    auto* hp = new QHBoxLayout(parentBar);
    hp->setContentsMargins(0, 0, 0, 0);
    L_FirstOrder_5100 = makeLabel(parentBar, "L_FirstOrder_5100", QStringLiteral("Activity"), 0, true);
    L_LFDNR_FirstOrder_5100 = makeLabel(parentBar, "L_LFDNR_FirstOrder_5100", QStringLiteral("0"), 0, true);
    L_Bezeichnung_Firstorder_5100 = makeLabel(parentBar, "L_Bezeichnung_Firstorder_5100", QString(), 0, true);
    SB_Order_Down_5100 = makeButton(parentBar, "SB_Order_Down_5100", QStringLiteral("<"));
    SB_Order_Up_5100 = makeButton(parentBar, "SB_Order_Up_5100", QStringLiteral(">"));
    hp->addWidget(L_FirstOrder_5100);
    hp->addWidget(L_LFDNR_FirstOrder_5100);
    hp->addWidget(L_Bezeichnung_Firstorder_5100);
    hp->addWidget(SB_Order_Down_5100);
    hp->addWidget(SB_Order_Up_5100);
    hp->addStretch(1);
    v->addWidget(parentBar);

    L_5106_lfdnr = makeLabel(in, "L_5106_lfdnr", QStringLiteral("0"), 0, true);
    SB_Ok_5100 = makeButton(in, "SB_Ok_5100", QStringLiteral("OK"), 80053);
    SB_New_5100 = makeButton(in, "SB_New_5100", QStringLiteral("New"), 80052);
    SB_Left_5100 = makeButton(in, "SB_Left_5100", QStringLiteral("<"));
    SB_Right_5100 = makeButton(in, "SB_Right_5100", QStringLiteral(">"));
    v->addWidget(buttonBar(in, {L_5106_lfdnr, SB_Ok_5100, SB_New_5100, SB_Left_5100, SB_Right_5100}));

    auto* fields = new QWidget(in);
    FieldGrid g(fields, 2, FieldGrid::Beside);
    L_5161 = makeLabel(fields, "L_5161", QStringLiteral("Type of source"), 5161, true);
    CB_5161 = control<TComboBox>(fields, "CB_5161", 5161);
    g.add(L_5161, CB_5161);
    L_5162 = makeLabel(fields, "L_5162", QStringLiteral("Place"), 5162, true);
    CB_5162 = control<TComboBox>(fields, "CB_5162", 5162);
    g.add(L_5162, CB_5162);
    L_5163 = makeLabel(fields, "L_5163", QStringLiteral("Distance"), 5163, true);
    CB_5163 = control<TComboBox>(fields, "CB_5163", 5163);
    g.add(L_5163, CB_5163);
    L_5166 = makeLabel(fields, "L_5166", QStringLiteral("Work pattern"), 5166, true);
    CB_5166 = control<TComboBox>(fields, "CB_5166", 5166);
    g.add(L_5166, CB_5166);
    L_5195 = makeLabel(fields, "L_5195", QStringLiteral("Remark"), 5195, true);
    M_5195 = makeMemo(fields, "M_5195", 5195, 50);
    g.add(L_5195, M_5195);
    v->addWidget(fields);

    ASG_5100 = control<TAlignStringGrid>(in, "ASG_5100");
    ASG_5100->setMinimumHeight(160);
    ASG_5100->setRowCount(2);
    v->addWidget(ASG_5100, 1);
}

void ActivitiesPage::load()
{
    if (sources_)
        load_5100();
    else
        load_5000();
}

void ActivitiesPage::clear()
{
    if (sources_)
        clear_5100();
    else
        clear_5000();
}

TabSave ActivitiesPage::save(QObject*)
{
    TSeriesState& s = series();
    if (!sources_) {
        if (s.liste_activity.empty())
            return TabSave::Nothing;
        // The activities carry their sources: one write for both.
        return TActivityData::save_activity(s.liste_activity) ? TabSave::Saved : TabSave::Failed;
    }
    if (labelNumber(L_LFDNR_FirstOrder_5100) == 0) {
        showMessage(message(24), 1, 4);
        return TabSave::Nothing;
    }
    return TSecondsource::save_Secondsource(s.liste_activity) ? TabSave::Saved : TabSave::Failed;
}

QString ActivitiesPage::activitiesCaption() const
{
    if (TreeNode* n = series().treemaker->findNodebyTag(*services().navigationTree().model(),
                                                         TTreeMaker::kActivities))
        return n->firstLine();
    return liste_uebersetzungen_80000.value(31).text;
}

QString ActivitiesPage::activityLabel(int n, const QString& caption, const TActivityData& a)
{
    return QLatin1Char('[') + QString::number(n) + QStringLiteral("] ") + caption + QStringLiteral(" (") +
           shortStamp(a.mST_5025_AC_TIME_START) + QLatin1Char('-') + shortStamp(a.mST_5026_AC_TIME_STOP) +
           QLatin1Char(')');
}

void ActivitiesPage::readActivities()
{
    TSeriesState& s = series();
    s.liste_activity.clear();
    try {
        if (auto list = TActivityData::load_activity(s.messserieNr.toInt(), sprache_geladen))
            s.liste_activity = std::move(*list);
    } catch (const std::exception& e) {
        // Nothing of an earlier series may stay: the page goes on empty.
        s.liste_activity.clear();
        Messenger::instance().error(QString::fromUtf8(e.what()));
    }
}

void ActivitiesPage::load_5000()
{
    TSeriesState& s = series();
    s.indexactivity_copy.clear();
    SB_paste_clipboard_5000->setEnabled(false);
    clear_5000();
    emptyGrid(ASG_5000);

    // The activity choosers of the other pages are refilled below.
    if (QWidget* w = window())
        for (const char* name : {"CB_Activity_3100", "CB_Activity_5300", "CB_Activity_5800", "CB_Activity_4000"})
            for (auto* combo : w->findChildren<QComboBox*>(QLatin1String(name)))
                combo->clear();
    s.liste_Points.clear();

    setUpTime(TE_5026);
    setUpTime(TE_5025);
    translateGroup(this, 5000);

    GridLayout layout;
    layout.defaultRowHeight = 40;
    layout.columns = {GridColumn::fixed(50, QStringLiteral("Index")), GridColumn::fixed(100, L_5020),
                      GridColumn::fixed(500, L_5041), GridColumn::fixed(70, L_5025),
                      GridColumn::fixed(70, L_5026)};
    layout.apply(*ASG_5000);

    const CodeList kinds = loadFieldCodes(services(), 5020);
    fillRadio(RG_5020, kinds, CodeListChoice::None);
    RG_5020->setItemIndex(kinds.isEmpty() ? -1 : 0);
    for (auto [combo, field] : {std::pair{CB_5035, 5035}, {CB_5036, 5036}, {CB_5037, 5037}, {CB_5055, 5055},
                                {CB_5056, 5056}, {CB_5057, 5057}})
        fillCombo(combo, loadFieldCodes(services(), field), CodeListChoice::Default);
    loadFieldCodes(services(), 5060);
    fillObjectCombo(CB_5069, loadUnitCodes(services(), 5069), CodeListChoice::Default);
    for (auto [combo, field] : {std::pair{CB_5070, 5070}, {CB_5071, 5071}, {CB_5075, 5075}, {CB_5076, 5076},
                                {CB_5077, 5077}, {CB_5080, 5080}})
        fillCombo(combo, loadFieldCodes(services(), field), CodeListChoice::Default);

    const int h = P_5000_Act_code1->height() - P_5000_Process->height();
    if (h > 0)
        P_5000_Act_code->setMinimumHeight(h);

    readActivities();
    if (s.liste_activity.empty()) {
        L_5005_lfdnr->setText(QStringLiteral("0"));
        return;
    }

    const QString caption = activitiesCaption();
    TreeModel& tree2 = *services().activityTree().model();
    int r = 1;
    for (auto& a : s.liste_activity) {
        ASG_5000->setCells(0, r, QString::number(a->mlfdNr));
        ASG_5000->setCells(1, r, kinds.textOfCode(QString::number(a->mST_5020_ACT_KIND)));
        ASG_5000->setCells(2, r, a->mActTitel);
        ASG_5000->setCells(3, r, a->mST_5025_AC_TIME_START);
        ASG_5000->setCells(4, r, a->mST_5026_AC_TIME_STOP);
        ASG_5000->setRowCount(ASG_5000->RowCount() + 1);
        ++r;
        const QString label = activityLabel(a->mlfdNr, caption, *a);
        s.activityRelation->addActivity(tree2, label, a->mlfdNr);
        a->mActivityconnection = label;
        a->mBezeichnung_ohne_Zeit = label.left(label.indexOf(QLatin1Char('(')));
        s.newActivity = false;
    }

    fill_activity_combos();
    s.indexactivity = 1;
    TreeModel& tree1 = *services().navigationTree().model();
    if (TreeNode* node = s.treemaker->findNodebyTag(tree1, TTreeMaker::kActivities))
        s.treemaker->addSecondSource(tree1, node);
    L_5005_lfdnr->setText(QStringLiteral("1"));
    zeige_5000(s.liste_activity.front().get());

    const int n = s.lfdNrRelationTree;
    if (n >= 1 && n <= int(s.liste_activity.size())) {
        L_5005_lfdnr->setText(QString::number(n));
        s.indexactivity = n;
        zeige_5000(s.liste_activity[n - 1].get());
    }
}

void ActivitiesPage::load_5100()
{
    TSeriesState& s = series();
    const int count = int(s.liste_activity.size());
    SB_Order_Up_5100->setEnabled(s.indexactivity < count);
    SB_Order_Down_5100->setEnabled(s.indexactivity >= 2);
    if (s.indexactivity > 0 && s.indexactivity <= count)
        L_LFDNR_FirstOrder_5100->setText(QString::number(s.liste_activity[s.indexactivity - 1]->mlfdNr));

    if (QWidget* w = window()) {
        if (auto* p = w->findChild<QWidget*>(QStringLiteral("P_aktuell")))
            translateGroupPanel(p, 700);
        if (auto* p = w->findChild<QWidget*>(QStringLiteral("P_aktuell_cmd")))
            translateGroupPanel(p, 5000);
    }
    translateGroup(this, 5100);

    GridLayout layout;
    layout.defaultRowHeight = 40;
    layout.columns = {GridColumn::fixed(50, QStringLiteral("Index")), GridColumn::fixed(250, L_5161),
                      GridColumn::fixed(250, L_5162), GridColumn::fixed(250, L_5163)};
    layout.apply(*ASG_5100);

    fillCombo(CB_5161, loadFieldCodes(services(), 5161), CodeListChoice::None);
    fillCombo(CB_5162, loadFieldCodes(services(), 5162), CodeListChoice::None);
    fillCombo(CB_5163, loadFieldCodes(services(), 5163), CodeListChoice::Default);
    fillCombo(CB_5166, loadFieldCodes(services(), 5166), CodeListChoice::Default);

    auto none = [this] {
        L_5106_lfdnr->setText(QStringLiteral("0"));
        emptyGrid(ASG_5100);
        clear_5100();
    };
    if (count == 0) {
        none();
        return;
    }
    // A position outside the list names the first activity.
    if (s.indexactivity < 1 || s.indexactivity > count)
        s.indexactivity = 1;
    TActivityData& parent = *s.liste_activity[s.indexactivity - 1];
    L_LFDNR_FirstOrder_5100->setText(QString::number(parent.mlfdNr));
    L_Bezeichnung_Firstorder_5100->setText(parent.mST_5040_AC_TEXT.left(20));
    // The sources were read with their activity (or made by the page since):
    // an activity's in-memory sources stay as they are.
    if (parent.mSecondsource.empty()) {
        none();
        return;
    }
    zeige_5100(parent.mSecondsource.front().get());
}

} // namespace kelpo
