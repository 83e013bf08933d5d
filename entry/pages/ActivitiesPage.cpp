#include "entry/pages/ActivitiesPage.h"

#include <QAbstractButton>
#include "core/DbErrors.h"

#include "controls/LineText.h"
#include "controls/TAlignStringGrid.h"
#include "controls/TDateEdit.h"
#include "controls/TRadioGroup.h"
#include "controls/TTimeEdit.h"
#include "controls/TXEdit.h"
#include "controls/DateTimeValue.h"
#include "core/ActivityData.h"
#include "core/Helpers.h"
#include "core/NDM.h"
#include "core/RowValues.h"
#include "core/SampleData.h"
#include "core/TreeModel.h"
#include "controls/TreeView.h"
#include "core/Uebersetzer.h"
#include "core/WriteScope.h"
#include "pickers/ActivityClassPicking.h"
#include "entry/ComboBox.h"
#include "entry/TSeriesState.h"
#include "entry/pages/EntryServices.h"
#include "entry/pages/GridLayout.h"
#include "entry/pages/FieldRules.h"
#include "entry/pages/PageForm.h"
#include "entry/pages/RecordCycle.h"
#include "entry/pages/ScrollBoxSteps.h"
#include "platform/Abort.h"
#include "platform/Messenger.h"

#include <QKeyEvent>
#include <QScrollBar>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QScrollArea>
#include <QToolButton>
#include <QVBoxLayout>

#include <tuple>

namespace kelpo {

ActivitiesPage::ActivitiesPage(const EntryPageSpec& spec, TSeriesState& series, EntryServices& services,
                               QWidget* parent)
    : EntryPage(spec, series, services, parent), sources_(spec.name == QLatin1String("TS_5100"))
{
    if (sources_) {
        buildSources();
        wireSources();
    } else {
        buildActivities();
        wireActivities();
    }
    // The columns the page's text fields store: their limits.
    nameColumns(this, {{"E_5027", "ST_5027_AC_TIME"},
                       {"XE_5030", "ST_5030_SHIFT_PART"},
                       {"M_5040", "ST_5040_AC_TEXT"},
                       {"XE_5041", "ST_5041_ACTIVITY_CODE"},
                       {"XE_5042", "ST_5042_SOURCE_DOMAIN"},
                       {"XE_5045", "ST_5045_PHYSICAL_STATE"},
                       {"XE_5046", "ST_5046_ACTIVITY_CLASS"},
                       {"XE_5047", "ST_5047_ACTIVITY_SUBCLASS"},
                       {"XE_5068", "ST_5068_PROC_TEMP"},
                       {"M_5095", "ST_5095_REM"},
                       {"M_5195", "ST_5195_REM"}});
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
    DTP_5025 = named(new TDateEdit(start), QStringLiteral("DTP_5025"), 5025);
    TE_5025 = control<TTimeEdit>(start, "TE_5025", 5025);
    hs->addWidget(DTP_5025);
    hs->addWidget(TE_5025);
    hs->addStretch(1);
    g.add(L_5025, start);
    L_5026 = makeLabel(fields, "L_5026", QStringLiteral("Stop"), 5026, true);
    auto* stop = new QWidget(fields);
    auto* hp = new QHBoxLayout(stop);
    hp->setContentsMargins(0, 0, 0, 0);
    DTP_5026 = named(new TDateEdit(stop), QStringLiteral("DTP_5026"), 5026);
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

    // The activity class and the process details it asks for. The outer
    // panel clips the inner one: its height shows the process rows only when
    // the class asks for more than one box (the picker places the boxes).
    P_5000_Act_code = control<QFrame>(in, "P_5000_Act_code");
    P_5000_Act_code1 = control<QFrame>(P_5000_Act_code, "P_5000_Act_code1");
    auto* classPart = new QWidget(P_5000_Act_code1);
    FieldGrid gc(classPart, 2, FieldGrid::Beside);
    L_5041 = makeLabel(classPart, "L_5041", QStringLiteral("Activity class"), 5041, true);
    auto* code = new QWidget(classPart);
    auto* hc = new QHBoxLayout(code);
    hc->setContentsMargins(0, 0, 0, 0);
    XE_5041 = control<TXEdit>(code, "XE_5041", 5041);
    SB_Act_code = makeButton(code, "SB_Act_code", QStringLiteral("..."));
    hc->addWidget(XE_5041);
    hc->addWidget(SB_Act_code);
    gc.add(L_5041, code);
    M_act_titel = makeMemo(classPart, "M_act_titel", 0, 50, true);
    gc.add(nullptr, M_act_titel);
    L_5042 = makeLabel(classPart, "L_5042", QStringLiteral("Source domain"), 5042, true);
    XE_5042 = control<TXEdit>(classPart, "XE_5042", 5042);
    XE_5042->hide();
    M_source_domain_bez = makeMemo(classPart, "M_source_domain_bez", 0, 50, true);
    gc.add(L_5042, M_source_domain_bez);
    L_5046 = makeLabel(classPart, "L_5046", QStringLiteral("Class"), 5046, true);
    M_act_class_bez = makeMemo(classPart, "M_act_class_bez", 0, 50, true);
    gc.add(L_5046, M_act_class_bez);
    L_5047 = makeLabel(classPart, "L_5047", QStringLiteral("Subclass"), 5047, true);
    XE_5047 = control<TXEdit>(classPart, "XE_5047", 5047);
    L_5047->hide();
    XE_5047->hide();
    L_5045 = makeLabel(classPart, "L_5045", QStringLiteral("Physical state"), 5045, true);
    XE_5045 = control<TXEdit>(classPart, "XE_5045", 5045);
    XE_5045->setEing_Art(TXEdit::vInteger);
    XE_5045->hide();
    M_product = makeMemo(classPart, "M_product", 0, 50, true);
    gc.add(L_5045, M_product);
    const int width = 820;
    const int classHeight = classPart->sizeHint().height();
    classPart->setGeometry(0, 0, width, classHeight);

    const int rowHeight = 30;
    L_ACT_SHOW_1 = makeLabel(P_5000_Act_code1, "L_ACT_SHOW_1", QString(), 0, true);
    L_ACT_SHOW_1->setGeometry(4, classHeight + 4, 170, 22);
    P_5000_Process = control<QFrame>(P_5000_Act_code1, "P_5000_Process");
    P_5000_Process->setGeometry(0, classHeight + rowHeight, width, 2 * rowHeight);
    L_ACT_SHOW_2 = makeLabel(P_5000_Act_code1, "L_ACT_SHOW_2", QString(), 0, true);
    L_ACT_SHOW_2->setGeometry(4, classHeight + rowHeight + 4, 170, 22);
    L_ACT_SHOW_3 = makeLabel(P_5000_Act_code1, "L_ACT_SHOW_3", QString(), 0, true);
    L_ACT_SHOW_3->setGeometry(4, classHeight + 2 * rowHeight + 4, 170, 22);
    // The class edit is never shown: its left edge and width place the boxes.
    XE_5046 = control<TXEdit>(P_5000_Act_code1, "XE_5046", 5046);
    XE_5046->hide();
    XE_5046->setGeometry(180, 0, 360, 24);
    CB_5070 = control<TComboBox>(P_5000_Act_code1, "CB_5070", 5070);
    CB_5071 = control<TComboBox>(P_5000_Act_code1, "CB_5071", 5071);
    CB_5075 = control<TComboBox>(P_5000_Act_code1, "CB_5075", 5075);
    CB_5076 = control<TComboBox>(P_5000_Act_code1, "CB_5076", 5076);
    CB_5077 = control<TComboBox>(P_5000_Act_code1, "CB_5077", 5077);
    CB_5080 = control<TComboBox>(P_5000_Act_code1, "CB_5080", 5080);
    for (QWidget* w : {static_cast<QWidget*>(L_ACT_SHOW_1), static_cast<QWidget*>(L_ACT_SHOW_2),
                       static_cast<QWidget*>(L_ACT_SHOW_3), static_cast<QWidget*>(CB_5070),
                       static_cast<QWidget*>(CB_5071), static_cast<QWidget*>(CB_5075),
                       static_cast<QWidget*>(CB_5076), static_cast<QWidget*>(CB_5077),
                       static_cast<QWidget*>(CB_5080)}) {
        w->resize(w->width(), 24);
        w->hide();
    }
    P_5000_Act_code1->setGeometry(0, 0, width, classHeight + 3 * rowHeight);
    P_5000_Act_code->setMinimumWidth(width);
    P_5000_Act_code->setFixedHeight(P_5000_Act_code1->height() - P_5000_Process->height());
    v->addWidget(P_5000_Act_code);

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
    // The step buttons stay put whatever activity is shown.
    keepNumberInPlace(L_LFDNR_FirstOrder_5100);
    keepInPlace(L_Bezeichnung_Firstorder_5100, 200);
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
    keepNumberInPlace(L_5106_lfdnr);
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

namespace {

// Each activity's sources numbered as the grid shows them (1, 2, ... in list
// order), so that a delete leaves no gap between the numbers shown and
// stored; the numbers they had, for a save that fails.
std::vector<int> numberSourcesAsShown(TActivityList& activities)
{
    std::vector<int> before;
    for (auto& a : activities)
        for (int i = 0; i < int(a->mSecondsource.size()); ++i) {
            TSecondsource& src = *a->mSecondsource[i];
            before.push_back(src.mST_5106_SEC_NO);
            src.mST_5106_SEC_NO = i + 1;
            src.mLfdnr = i + 1;
        }
    return before;
}

void restoreSourceNumbers(TActivityList& activities, const std::vector<int>& before)
{
    std::size_t k = 0;
    for (auto& a : activities)
        for (auto& src : a->mSecondsource)
            if (k < before.size())
                src->mST_5106_SEC_NO = before[k++];
}

} // namespace

TabSave ActivitiesPage::save(QObject*)
{
    TSeriesState& s = series();
    if (!sources_ && s.liste_activity.empty())
        return TabSave::Nothing;
    // Activities and sources as they were read or last saved: nothing to write.
    if (s.stored.unchanged(&s.liste_activity, TActivityData::savedImage(s.liste_activity)))
        return TabSave::Unchanged;
    if (sources_ && labelNumber(L_LFDNR_FirstOrder_5100) == 0) {
        showMessage(message(24), 1, 4);
        return TabSave::Nothing;
    }
    const std::vector<int> numbers = numberSourcesAsShown(s.liste_activity);
    const QByteArray image = TActivityData::savedImage(s.liste_activity);
    bool saved = false;
    if (!sources_) {
        // The activities carry their sources: one write for both. The copies
        // of an activity's times in its points and in the links of measures
        // to it follow in the same transaction.
        WriteScope scope(NDM->IBDb1);
        saved = TActivityData::save_activity(scope, s.liste_activity);
        const int mid = s.messserieNr.toInt();
        for (const auto& a : s.liste_activity) {
            if (saved)
                saved = TPoints::setActivityTimes(scope, mid, a->mST_5005_AID, a->mST_5025_AC_TIME_START,
                                                  a->mST_5026_AC_TIME_STOP);
            if (saved)
                saved = T_5400::setActivityTimes(scope, mid, a->mST_5005_AID, a->mST_5025_AC_TIME_START,
                                                 a->mST_5026_AC_TIME_STOP);
        }
        if (saved)
            scope.commit();
    } else {
        // The sources page writes the sources alone.
        saved = TSecondsource::save_Secondsource(s.liste_activity);
    }
    if (!saved) {
        restoreSourceNumbers(s.liste_activity, numbers);
        return TabSave::Failed;
    }
    s.stored.keep(&s.liste_activity, image);
    return TabSave::Saved;
}

QString ActivitiesPage::activitiesCaption(EntryServices& services, const TSeriesState& series)
{
    if (TreeNode* n = series.treemaker->findNodebyTag(*services.navigationTree().model(), TTreeMaker::kActivities))
        return n->firstLine();
    return liste_uebersetzungen_80000.value(31).text;
}

namespace {
QString dropRecord(EntryServices& services)
{
    return QStringLiteral("click \"") + services.cancelCaption() + QStringLiteral("\" in the toolbar to drop this record");
}
QString buttonCaption(const QAbstractButton* b)
{
    return b->text().remove(QLatin1Char('&')).trimmed();
}
} // namespace

QString ActivitiesPage::noActivityMessage(EntryServices& services, const TSeriesState& series, const QComboBox* choice,
                                          const QAbstractButton* newButton)
{
    if (choice->count() > 0)
        return message(39) + QStringLiteral("\n\nChoose the activity of this record in \"") + fieldCaption(choice) +
               QStringLiteral("\", or ") + dropRecord(services) + QLatin1Char('.');
    const QString page = activitiesCaption(services, series);
    if (newButton)
        return message(39) + QStringLiteral("\n\nThis series has no activity yet: enter one on the page \"") + page +
               QStringLiteral("\" (its node in the tree, or \"") + buttonCaption(newButton) +
               QStringLiteral("\" beside \"") + fieldCaption(choice) +
               QStringLiteral("\"); this record waits here until you choose it. Or ") + dropRecord(services) +
               QLatin1Char('.');
    return message(39) + QStringLiteral("\n\nThis series has no activity yet: enter one on the page \"") + page +
           QStringLiteral("\" first and choose it here, or ") + dropRecord(services) + QLatin1Char('.');
}

QString ActivitiesPage::noActivityTimesMessage(EntryServices& services, const TSeriesState& series,
                                               const QComboBox* choice)
{
    return message(47) + QStringLiteral("\n\nChoose an activity that has them in \"") + fieldCaption(choice) +
           QStringLiteral("\", enter the times of this one on the page \"") + activitiesCaption(services, series) +
           QStringLiteral("\" and choose it here again, or ") + dropRecord(services) + QLatin1Char('.');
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
        if (auto list = TActivityData::load_activity(s.messserieNr.toInt(), sprache_geladen)) {
            s.liste_activity = std::move(*list);
            s.stored.keepRead(&s.liste_activity, s.liste_activity, &TActivityData::savedImage);
        }
    } catch (const std::exception& e) {
        // Nothing of an earlier series may stay: the page goes on empty.
        s.liste_activity.clear();
        showError(e);
    }
}

void ActivitiesPage::load_5000()
{
    TSeriesState& s = series();
    s.indexactivity_copy.clear();
    SB_paste_clipboard_5000->setEnabled(false);
    clear_5000();
    emptyGrid(ASG_5000);
    s.liste_Points.clear();

    setUpTime(TE_5026);
    setUpTime(TE_5025);
    translateGroup(this, 5000);

    GridLayout layout;
    layout.defaultRowHeight = 40;
    layout.columns = {GridColumn::fixed(50, QStringLiteral("Index")), GridColumn::fixed(100, L_5020),
                      GridColumn::fixed(500, L_5041), GridColumn::fixed(130, L_5025),
                      GridColumn::fixed(130, L_5026)};
    layout.apply(*ASG_5000);

    codes5020 = loadFieldCodes(services(), 5020);
    fillRadio(RG_5020, codes5020, CodeListChoice::None);
    for (auto [combo, list, field] :
         {std::tuple{CB_5035, &codes5035, 5035}, {CB_5036, &codes5036, 5036}, {CB_5037, &codes5037, 5037},
          {CB_5055, &codes5055, 5055}, {CB_5056, &codes5056, 5056}, {CB_5057, &codes5057, 5057},
          {CB_5070, &codes5070, 5070}, {CB_5071, &codes5071, 5071}, {CB_5075, &codes5075, 5075},
          {CB_5076, &codes5076, 5076}, {CB_5077, &codes5077, 5077}, {CB_5080, &codes5080, 5080}}) {
        *list = loadFieldCodes(services(), field);
        fillCombo(combo, *list, CodeListChoice::Default);
    }
    loadFieldCodes(services(), 5060);
    codes5069 = loadUnitCodes(services(), 5069);
    fillObjectCombo(CB_5069, codes5069, CodeListChoice::Default);
    propose_5000();

    P_5000_Act_code->setFixedHeight(P_5000_Act_code1->height() - P_5000_Process->height());

    readActivities();
    if (s.liste_activity.empty()) {
        // The activity choosers of the other pages list none; with
        // activities they are refilled below, keeping the items they hold.
        for (const QPointer<QComboBox>& combo : activityChoosers())
            if (combo)
                combo->clear();
        cycle.setNumber(0);
        cycle.markBlank();
        return;
    }

    const QString caption = activitiesCaption();
    TreeModel& tree2 = *services().activityTree().model();
    // The grid is filled by the record's showing below.
    std::vector<std::pair<QString, int>> labels;
    for (auto& a : s.liste_activity) {
        const QString label = activityLabel(a->mlfdNr, caption, *a);
        labels.emplace_back(label, a->mlfdNr);
        a->mActivityconnection = label;
        a->mBezeichnung_ohne_Zeit = label.left(label.indexOf(QLatin1Char('(')));
        s.newActivity = false;
    }
    // One drawing of the activity tree for all of them.
    s.activityRelation->addActivities(tree2, labels);

    fill_activity_combos();
    s.indexactivity = 1;
    TreeModel& tree1 = *services().navigationTree().model();
    if (TreeNode* node = s.treemaker->findNodebyTag(tree1, TTreeMaker::kActivities))
        s.treemaker->addSecondSource(tree1, node);
    // The activity the tree asked for, else the first (its position also
    // while the page holds its display back).
    const int n = s.lfdNrRelationTree;
    TActivityData* first = s.liste_activity[n >= 1 && n <= int(s.liste_activity.size()) ? n - 1 : 0].get();
    s.indexactivity = first->mlfdNr;
    zeige_5000(first);
}

std::vector<QPointer<QComboBox>> ActivitiesPage::activityChoosers()
{
    // A walk of the window costs more than the activities' reading: once
    // per window.
    QWidget* w = window();
    if (w != choosersOf_) {
        choosersOf_ = w;
        choosers_.clear();
        if (w) {
            static const QStringList names{QStringLiteral("CB_Activity_3100"), QStringLiteral("CB_Activity_5300"),
                                           QStringLiteral("CB_Activity_5800"), QStringLiteral("CB_Activity_4000")};
            for (QComboBox* combo : w->findChildren<QComboBox*>())
                if (names.contains(combo->objectName()))
                    choosers_.emplace_back(combo);
        }
    }
    return choosers_;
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

    codes5161 = loadFieldCodes(services(), 5161);
    codes5162 = loadFieldCodes(services(), 5162);
    codes5163 = loadFieldCodes(services(), 5163);
    codes5166 = loadFieldCodes(services(), 5166);
    fillCombo(CB_5161, codes5161, CodeListChoice::None);
    fillCombo(CB_5162, codes5162, CodeListChoice::None);
    fillCombo(CB_5163, codes5163, CodeListChoice::Default);
    fillCombo(CB_5166, codes5166, CodeListChoice::Default);

    auto none = [this] {
        sourceCycle.setNumber(0);
        emptyGrid(ASG_5100);
        clear_5100();
        sourceCycle.markBlank();
    };
    if (count == 0) {
        // No activity of this series or of one shown before heads the page.
        L_LFDNR_FirstOrder_5100->setText(QStringLiteral("0"));
        setPlacedText(L_Bezeichnung_Firstorder_5100, QString());
        none();
        return;
    }
    // A position outside the list names the first activity.
    if (s.indexactivity < 1 || s.indexactivity > count)
        s.indexactivity = 1;
    TActivityData& parent = *s.liste_activity[s.indexactivity - 1];
    L_LFDNR_FirstOrder_5100->setText(QString::number(parent.mlfdNr));
    setPlacedText(L_Bezeichnung_Firstorder_5100, parent.mST_5040_AC_TEXT.left(20));
    // The sources were read with their activity (or made by the page since):
    // an activity's in-memory sources stay as they are.
    if (parent.mSecondsource.empty()) {
        none();
        return;
    }
    zeige_5100(parent.mSecondsource.front().get());
}

namespace {

QString codeText(int code)
{
    return QString::number(code);
}

bool noTime(const TTimeEdit* t)
{
    return isEmptyDateTime(t->Zeit());
}

QString realText(std::optional<double> v)
{
    return v ? QString::number(*v, 'g', 15) : QString();
}

// An empty edit is no value, not 0.
std::optional<double> realOf(const QString& text)
{
    QString t = text.trimmed();
    if (t.isEmpty())
        return std::nullopt;
    t.replace(QLatin1Char(','), QLatin1Char('.'));
    bool ok = false;
    const double v = t.toDouble(&ok);
    return ok ? v : 0.0;
}

// A start or stop: the date and the time of one stamp.
FieldIo stampIo(TDateEdit* date, TTimeEdit* time)
{
    return {[date, time](const QString& t) { showStamp(date, time, t); },
            [date, time] { return stampOf(date, time); }, [time] { return noTime(time); }, {date, time}};
}

template <class F>
void swallowAll(F&& f)
{
    try {
        f();
    } catch (...) {
    }
}

} // namespace

void ActivitiesPage::wireActivities()
{
    setUpCycle5000();
    connect(sb_ok_5000, &QToolButton::clicked, this, [this] { swallowAll([&] { sb_ok_5000Click(sb_ok_5000); }); });
    connect(SB_New_5000, &QToolButton::clicked, this, [this] { SB_New_5000Click(); });
    connect(SB_Left_5000, &QToolButton::clicked, this, [this] { SB_Left_5000Click(); });
    connect(SB_Right_5000, &QToolButton::clicked, this, [this] { SB_Right_5000Click(); });
    connect(SB_copy_clipboard_5000, &QToolButton::clicked, this, [this] { SB_copy_clipboard_5000Click(); });
    connect(SB_paste_clipboard_5000, &QToolButton::clicked, this, [this] { SB_paste_clipboard_5000Click(); });
    connect(SB_Act_code, &QToolButton::clicked, this, [this] { SB_Act_codeClick(); });
    cycle.showChosenLines(ASG_5000, [this] { ASG_5000DblClick(); });
    onDatePairChange(DTP_5025, TE_5025, DTP_5026, TE_5026, this, [this] { calcDuration(); });
    // Leaving a date of the pair checks it against the series and the other date.
    checkDatePairOnExit(DTP_5025, DTP_5026, [this] { return services().seriesBegin(); },
                        [this] { return services().seriesEnd(); });
    XE_5041->installEventFilter(this);
    stepScrollBox(SCB_5000);
    bindKeyRules(KeyRule::BackspaceEmpties, CB_5035, CB_5036, CB_5037, CB_5055, CB_5056, CB_5057, CB_5069, CB_5070,
                 CB_5071, CB_5075, CB_5076, CB_5077, CB_5080);
}

void ActivitiesPage::wireSources()
{
    setUpCycle5100();
    connect(SB_Ok_5100, &QToolButton::clicked, this, [this] { SB_Ok_5100Click(); });
    connect(SB_New_5100, &QToolButton::clicked, this, [this] { SB_New_5100Click(); });
    connect(SB_Left_5100, &QToolButton::clicked, this, [this] { SB_Left_5100Click(); });
    connect(SB_Right_5100, &QToolButton::clicked, this, [this] { SB_Right_5100Click(); });
    connect(SB_Order_Up_5100, &QToolButton::clicked, this, [this] { SB_Order_Up_5100Click(); });
    connect(SB_Order_Down_5100, &QToolButton::clicked, this, [this] { SB_Order_Down_5100Click(); });
    sourceCycle.showChosenLines(ASG_5100, [this] { ASG_5100DblClick(); });
    stepScrollBox(SCB_5100);
    bindKeyRules(KeyRule::BackspaceEmpties, CB_5161, CB_5162, CB_5163, CB_5166);
}

bool ActivitiesPage::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == XE_5041 && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            takeOverClass(XE_5041->text());
            return true;
        }
    }
    return EntryPage::eventFilter(watched, event);
}

void ActivitiesPage::fill_activity_combos()
{
    services().fill_activity_combos();
}

void ActivitiesPage::commitShownRow(QObject* sender)
{
    if (sources_)
        sourceCycle.commit(sender);
    else
        sb_ok_5000Click(sender);
}

// ---- Activities ----

void ActivitiesPage::clear_5000()
{
    for (QWidget* w : {static_cast<QWidget*>(CB_5070), static_cast<QWidget*>(CB_5071),
                       static_cast<QWidget*>(CB_5075), static_cast<QWidget*>(CB_5076),
                       static_cast<QWidget*>(CB_5077), static_cast<QWidget*>(CB_5080),
                       static_cast<QWidget*>(L_ACT_SHOW_1), static_cast<QWidget*>(L_ACT_SHOW_2),
                       static_cast<QWidget*>(L_ACT_SHOW_3)})
        w->hide();
    RG_5020->setItemIndex(-1);
    for (QComboBox* cb : {static_cast<QComboBox*>(CB_5076), static_cast<QComboBox*>(CB_5070),
                          static_cast<QComboBox*>(CB_5075), static_cast<QComboBox*>(CB_5077),
                          static_cast<QComboBox*>(CB_5071), static_cast<QComboBox*>(CB_5080),
                          static_cast<QComboBox*>(CB_5035), static_cast<QComboBox*>(CB_5057),
                          static_cast<QComboBox*>(CB_5055), static_cast<QComboBox*>(CB_5069),
                          static_cast<QComboBox*>(CB_5056), static_cast<QComboBox*>(CB_5036),
                          static_cast<QComboBox*>(CB_5037)})
        cb->setCurrentIndex(-1);
    clearLine(XE_5068);
    TE_5025->setZeit(EmptyDateTime);
    TE_5026->setZeit(EmptyDateTime);
    for (QLineEdit* e : {static_cast<QLineEdit*>(E_5027), static_cast<QLineEdit*>(XE_5041),
                         static_cast<QLineEdit*>(XE_5030), static_cast<QLineEdit*>(XE_5042),
                         static_cast<QLineEdit*>(XE_5045), static_cast<QLineEdit*>(XE_5046),
                         static_cast<QLineEdit*>(XE_5047)})
        clearLine(e);
    for (QPlainTextEdit* m : {M_act_titel, M_act_class_bez, M_source_domain_bez, M_product, M_5095, M_5040})
        clearMemo(m);
    // The series' begin, or nothing: never a date of what was shown before.
    const QDate day = seriesBeginDate(series(), services());
    for (TDateEdit* d : {DTP_5025, DTP_5026})
        d->setDatum(day.isValid() ? fromQDate(day) : EmptyDateTime);
}

void ActivitiesPage::propose_5000()
{
    // What a new activity proposes, on an empty page and after New alike;
    // its commit stores what is shown.
    RG_5020->setItemIndex(codes5020.isEmpty() ? -1 : 0);
    selectDefault(CB_5069, codes5069);
}

void ActivitiesPage::calcDuration()
{
    E_5027->setText(pairDuration(dateOf(DTP_5025), toQTime(TE_5025->Zeit()), dateOf(DTP_5026),
                                 toQTime(TE_5026->Zeit()), true));
}

static ActivityClassTarget activityTargetOf(ActivitiesPage& p)
{
    ActivityClassTarget t;
    t.XE_5041 = p.XE_5041;
    t.M_act_titel = p.M_act_titel;
    t.XE_5042 = p.XE_5042;
    t.XE_5046 = p.XE_5046;
    t.XE_5047 = p.XE_5047;
    t.M_act_class_bez = p.M_act_class_bez;
    t.M_source_domain_bez = p.M_source_domain_bez;
    t.M_product = p.M_product;
    t.XE_5045 = p.XE_5045;
    t.L_5045 = p.L_5045;
    const std::pair<int, TComboBox*> combos[] = {{5070, p.CB_5070}, {5071, p.CB_5071}, {5075, p.CB_5075},
                                                 {5076, p.CB_5076}, {5077, p.CB_5077}, {5080, p.CB_5080}};
    const CodeList* lists[] = {&p.codes5070, &p.codes5071, &p.codes5075, &p.codes5076, &p.codes5077, &p.codes5080};
    for (int i = 0; i < 6; ++i) {
        t.combos.insert(combos[i].first, combos[i].second);
        t.codelists.insert(combos[i].first, lists[i]->lines());
    }
    t.L_ACT_SHOW_1 = p.L_ACT_SHOW_1;
    t.L_ACT_SHOW_2 = p.L_ACT_SHOW_2;
    t.L_ACT_SHOW_3 = p.L_ACT_SHOW_3;
    t.P_5000_Act_code = p.P_5000_Act_code;
    t.P_5000_Act_code1 = p.P_5000_Act_code1;
    t.P_5000_Process = p.P_5000_Process;
    return t;
}

void ActivitiesPage::takeOverClass(const QString& code)
{
    ActivityClassPicking* picker = activityClassPicking();
    if (!picker)
        return;
    const QString title = TActivityData::getBezfromActivityClass(code, sprache_aktuell);
    picker->takeOverInto(activityTargetOf(*this), code, title, sprache_aktuell);
}

void ActivitiesPage::SB_Act_codeClick()
{
    if (ActivityClassPicking* picker = activityClassPicking())
        picker->chooseInto(activityTargetOf(*this));
    XE_5041->setFocus();
}

void ActivitiesPage::zeige_5000(TActivityData* a)
{
    if (a) {
        cycle.show(cycle.indexOf(a) + 1);
        return;
    }
    clear_5000();
    fillGrid5000();
    const int n = labelNumber(L_5005_lfdnr);
    if (n >= 1 && n < ASG_5000->RowCount())
        ASG_5000->setRow(n);
}

void ActivitiesPage::shown5000(const TActivityData& a)
{
    series().indexactivity = a.mlfdNr;
    fillGrid5000();
    const int n = labelNumber(L_5005_lfdnr);
    if (n >= 1 && n < ASG_5000->RowCount())
        ASG_5000->setRow(n);
    selectActivityNode(n);
}

void ActivitiesPage::selectActivityNode(int n)
{
    TreeModel& tree2 = *services().activityTree().model();
    if (TreeNode* node = series().treemaker->findNode(tree2, n, activitiesCaption())) {
        tree2.clearSelection();
        tree2.select(node);
    }
}

void ActivitiesPage::fillRow5000(int row, const TActivityData& a)
{
    ASG_5000->setCells(0, row, QString::number(a.mlfdNr));
    ASG_5000->setCells(1, row, codes5020.textOfCode(codeText(a.mST_5020_ACT_KIND)));
    ASG_5000->setCells(2, row, a.mActTitel);
    // Start and stop with their dates, after a commit as after a refill:
    // an activity may last over days.
    ASG_5000->setCells(3, row, a.mST_5025_AC_TIME_START);
    ASG_5000->setCells(4, row, a.mST_5026_AC_TIME_STOP);
}

void ActivitiesPage::fillGrid5000()
{
    emptyGrid(ASG_5000);
    ASG_5000->setRowCount(2);
    int r = 1;
    for (const auto& a : series().liste_activity) {
        fillRow5000(r++, *a);
    }
    fitGridRows(ASG_5000, r - 1);
}

void ActivitiesPage::handTimesOn(const TActivityData& a)
{
    TSeriesState& s = series();
    const int mid = s.messserieNr.toInt();
    try {
        if (s.listeRMM_Relation.empty())
            if (auto read = T_5400::load_RMMRelation(mid, 0, 0))
                s.listeRMM_Relation = std::move(*read);
        for (auto& link : s.listeRMM_Relation)
            if (link->mST_5405_AID == a.mST_5005_AID) {
                link->mST_5425_AC_TIME_START = a.mST_5025_AC_TIME_START;
                link->mST_5426_AC_TIME_STOP = a.mST_5026_AC_TIME_STOP;
            }
        if (s.liste_Points.empty())
            if (auto read = TPoints::loadalle_points(mid))
                s.liste_Points = std::move(*read);
        for (auto& p : s.liste_Points)
            if (p->mST_3105_AID == a.mST_5005_AID) {
                p->mST_3125_AC_TIMESTART = a.mST_5025_AC_TIME_START;
                p->mST_3126_AC_TIMESTOP = a.mST_5026_AC_TIME_STOP;
            }
    } catch (const std::exception& e) {
        showError(e);
    }
}

// A grid line chosen: the row of its running number, no commit.
void ActivitiesPage::ASG_5000DblClick()
{
    cycle.showById(ASG_5000->Cells(0, ASG_5000->Row()));
}

void ActivitiesPage::ASG_5100DblClick()
{
    sourceCycle.showById(ASG_5100->Cells(0, ASG_5100->Row()));
}

void ActivitiesPage::setUpCycle5000()
{
    TSeriesState& s = series();
    auto& c = cycle;
    c.list = &s.liste_activity;
    c.number = L_5005_lfdnr;
    c.okButton = sb_ok_5000;
    c.pasteButton = SB_paste_clipboard_5000;
    c.copySlot = &s.indexactivity_copy;
    c.firstField = M_5040;
    c.leftMinimum = 1;
    c.stepReshows = true;
    c.idOf = [](const TActivityData& a) { return QString::number(a.mST_5005_AID); };
    c.noun = QStringLiteral("Activity");
    c.nameOf = [](const TActivityData& a) { return shortRecordName(a.mST_5040_AC_TEXT); };
    c.setId = [](TActivityData& a, const QString& id) { a.mST_5005_AID = id.toInt(); };
    c.setRunning = [](TActivityData& a, int n) { a.mlfdNr = n; };
    c.gridKeyOf = [](const TActivityData& a) { return QString::number(a.mlfdNr); };
    c.seriesId = [this] { return series().messserieNr; };
    c.form = this;
    c.check = [this](QObject*) {
        if (noTime(TE_5025) || noTime(TE_5026)) {
            showMessage(message(44), 1, 3);
            return false;
        }
        return !refusesStopBeforeStart(DTP_5025, TE_5025, DTP_5026, TE_5026);
    };
    c.beforeCommit = [this] { services().setCancelEnabled(true); };
    c.afterCommit = [this](TActivityData& a, bool appended) { committed5000(a, appended); };
    c.clear = [this] {
        fitGridRows(ASG_5000, cycle.count() + 1);
        clear_5000();
        propose_5000();
    };
    c.beforeShow = [this] { clear_5000(); };
    c.showExtra = [this](TActivityData& a) { shown5000(a); };
    c.cancelAtZero = [this] { load_5000(); };

    using F = CycleField<TActivityData>;
    using A = TActivityData;
    auto code = [](QComboBox* combo, const CodeList& list, int A::*member) {
        return cycleField(codeIo(combo, list, CodeRead::ByPosition), member);
    };
    // The kind is read only when one is chosen.
    F kind = cycleField<A>(
        codeIo(RG_5020, codes5020), [](const A& a) { return codeText(a.mST_5020_ACT_KIND); },
        [](A& a, const QString& t) { a.mST_5020_ACT_KIND = t.toInt(); });
    kind.keepWhenEmpty = true;
    // A stored activity shows its own unit or none; the list's default is
    // proposed only on a new one (clear_5000).
    FieldIo unit = codeIo(CB_5069, codes5069, CodeRead::ByPosition);
    FieldIo temperature = textIo(XE_5068);
    temperature.read = [this] {
        QString t = XE_5068->text().trimmed();
        t.replace(QLatin1Char(','), QLatin1Char('.'));
        return t;
    };
    // The class code last of the class texts: its take-over writes over
    // them when it finds the class, and places the process boxes.
    FieldIo classCode = textIo(XE_5041);
    classCode.show = [this](const QString& stored) {
        XE_5041->setText(stored);
        takeOverClass(stored);
    };
    // A paste takes everything but the times; the duration after the
    // stamps, whose change computes one.
    c.fields = {
        F{stampIo(DTP_5025, TE_5025), &A::mST_5025_AC_TIME_START, false},
        F{stampIo(DTP_5026, TE_5026), &A::mST_5026_AC_TIME_STOP, false},
        F{textIo(E_5027), &A::mST_5027_AC_TIME, false},
        kind,
        F{textIo(M_5040), &A::mST_5040_AC_TEXT},
        code(CB_5035, codes5035, &A::mST_5035_EXP_SIT_CODE),
        code(CB_5036, codes5036, &A::mST_5036_EXP_PATTERN),
        code(CB_5037, codes5037, &A::mST_5037_EXP_SITUATION),
        code(CB_5056, codes5056, &A::mST_5056_AUTOMATION),
        code(CB_5055, codes5055, &A::mST_5055_WORKING_PATTERN),
        code(CB_5057, codes5057, &A::mST_5057_DIST_SOURCE),
        cycleField(unit, &A::mST_5069_PROC_TEMP_UNIT),
        F{textIo(XE_5042), &A::mST_5042_SOURCE_DOMAIN},
        cycleField<A>(
            textIo(XE_5045),
            [](const A& a) { return a.mST_5045_PHYSICAL_STATE < 0 ? QString() : QString::number(a.mST_5045_PHYSICAL_STATE); },
            [](A& a, const QString& t) {
                bool ok = false;
                const int v = t.trimmed().toInt(&ok);
                a.mST_5045_PHYSICAL_STATE = ok ? v : -1;
            }),
        F{textIo(XE_5046), &A::mST_5046_ACTIVITY_CLASS},
        F{textIo(XE_5047), &A::mST_5047_ACTIVITY_SUBCLASS},
        F{textIo(M_act_titel), &A::mActTitel},
        F{textIo(M_source_domain_bez), &A::mSourcedomain},
        F{textIo(M_act_class_bez), &A::mClassBezeichnung},
        F{textIo(M_product), &A::mProdukt},
        F{classCode, &A::mST_5041_ACTIVITY_CODE},
        code(CB_5080, codes5080, &A::mst_5080_AGITATION),
        code(CB_5077, codes5077, &A::mst_5077_BLAST_TECH),
        code(CB_5075, codes5075, &A::mST_5075_ORIENTATION),
        code(CB_5070, codes5070, &A::mST_5070_SPRAY_TECH),
        code(CB_5076, codes5076, &A::mst_5076_DROP_HEIGHT),
        code(CB_5071, codes5071, &A::mST_5071_LOAD_TYPE),
        cycleField<A>(
            textIo(XE_5030), [](const A& a) { return realText(a.mST_5030_SHIFT_PART); },
            [](A& a, const QString& t) { a.mST_5030_SHIFT_PART = realOf(t); }),
        F{temperature, &A::mST_5068_PROC_TEMP},
        F{textIo(M_5095), &A::mst_5095_REM},
    };
}

void ActivitiesPage::committed5000(TActivityData& a, bool appended)
{
    TSeriesState& s = series();
    if (appended)
        s.newActivity = true;
    const int n = a.mlfdNr;
    s.indexactivity = n;
    a.mST_5001_MEASUREID = s.messserieNr.toInt();
    a.mST_5060_SECSOURCE = -1;

    if (ASG_5000->RowCount() <= n)
        fitGridRows(ASG_5000, n);
    fillRow5000(n, a);
    // The grid marks the activity committed, which stays shown.
    ASG_5000->setRow(n);

    // The activity tree: a new node, or the node renamed by the new times.
    TreeModel& tree2 = *services().activityTree().model();
    const QString label = activityLabel(n, activitiesCaption(), a);
    if (s.newActivity || n > int(ActivityRelation_Liste.size())) {
        s.activityRelation->addActivity(tree2, label, n);
        s.newActivity = false;
    } else {
        s.activityRelation->changeActivity(tree2, label, n);
        tree2.clearSelection();
        if (TreeNode* node = tree2.findByText(label))
            tree2.select(node);
    }
    a.mActivityconnection = label;
    a.mBezeichnung_ohne_Zeit = label.left(label.indexOf(QLatin1Char('(')));

    fill_activity_combos();
    TreeModel& tree1 = *services().navigationTree().model();
    TreeNode* node = services().selectedNode();
    if (!node || node->tag() != TTreeMaker::kActivities)
        node = s.treemaker->findNodebyTag(tree1, TTreeMaker::kActivities);
    if (node)
        s.treemaker->addSecondSource(tree1, node);
    handTimesOn(a);
}

// ---- Second sources ----

void ActivitiesPage::clear_5100()
{
    for (QComboBox* cb : {static_cast<QComboBox*>(CB_5161), static_cast<QComboBox*>(CB_5162),
                          static_cast<QComboBox*>(CB_5163), static_cast<QComboBox*>(CB_5166)})
        cb->setCurrentIndex(-1);
    clearMemo(M_5195);
}

TSecondsourceList* ActivitiesPage::shownSources() const
{
    TSeriesState& s = series();
    const int p = labelNumber(L_LFDNR_FirstOrder_5100);
    if (p >= 1 && p <= int(s.liste_activity.size()))
        return &s.liste_activity[p - 1]->mSecondsource;
    return &s.liste_secondsource;
}

void ActivitiesPage::fillGrid5100()
{
    emptyGrid(ASG_5100);
    ASG_5100->setRowCount(2);
    int r = 1;
    for (const auto& src : *shownSources()) {
        ASG_5100->setCells(0, r, QString::number(src->mLfdnr));
        ASG_5100->setCells(1, r, codes5161.textOfCode(codeText(src->mST_5161_SECSOURCE_TYPE)));
        ASG_5100->setCells(2, r, codes5162.textOfCode(codeText(src->mST_5162_SEC_PLACE)));
        ASG_5100->setCells(3, r, codes5163.textOfCode(codeText(src->mST_5163_SEC_DISTANCE)));
        ++r;
    }
    fitGridRows(ASG_5100, r - 1);
}

void ActivitiesPage::showFinding(const FindingKeys& keys)
{
    TSeriesState& s = series();
    const int aid = int(idValue(keys[0]));
    if (!sources_) {
        if (TActivityData* a = TActivityData::findbyaid(aid, s.liste_activity))
            zeige_5000(a);
        return;
    }
    const int secNo = int(idValue(keys[1]));
    for (int i = 0; i < int(s.liste_activity.size()); ++i) {
        if (s.liste_activity[i]->mST_5005_AID != aid)
            continue;
        s.indexactivity = i + 1;
        load_5100();
        for (const auto& src : s.liste_activity[i]->mSecondsource)
            if (src->mST_5106_SEC_NO == secNo)
                zeige_5100(src.get());
        return;
    }
}

void ActivitiesPage::zeige_5100(TSecondsource* src)
{
    if (src) {
        sourceCycle.show(sourceCycle.indexOf(src) + 1);
        return;
    }
    clear_5100();
    fillGrid5100();
}

void ActivitiesPage::shown5100(const TSecondsource& src)
{
    fillGrid5100();
    if (src.mLfdnr >= 1 && src.mLfdnr < ASG_5100->RowCount())
        ASG_5100->setRow(src.mLfdnr);
}

int ActivitiesPage::parentAid() const
{
    const TSeriesState& s = series();
    const int p = labelNumber(L_LFDNR_FirstOrder_5100);
    return p >= 1 && p <= int(s.liste_activity.size()) ? s.liste_activity[p - 1]->mST_5005_AID : 0;
}

void ActivitiesPage::committed5100(TSecondsource& t)
{
    t.mST_5101_MID = series().messserieNr.toInt();
    if (const int aid = parentAid())
        t.mST_5105_AID = aid;
    if (ASG_5100->RowCount() <= t.mLfdnr)
        fitGridRows(ASG_5100, t.mLfdnr);
    ASG_5100->setCells(0, t.mLfdnr, QString::number(t.mLfdnr));
    ASG_5100->setCells(1, t.mLfdnr, codes5161.textOfCode(codeText(t.mST_5161_SECSOURCE_TYPE)));
    ASG_5100->setCells(2, t.mLfdnr, codes5162.textOfCode(codeText(t.mST_5162_SEC_PLACE)));
    ASG_5100->setCells(3, t.mLfdnr, codes5163.textOfCode(codeText(t.mST_5163_SEC_DISTANCE)));
    if (L_LFDNR_FirstOrder_5100->text().isEmpty())
        L_LFDNR_FirstOrder_5100->setText(QStringLiteral("0"));
}

void ActivitiesPage::setUpCycle5100()
{
    auto& c = sourceCycle;
    // The sources of the activity shown above them.
    c.listOf = [this] { return shownSources(); };
    c.number = L_5106_lfdnr;
    c.okButton = SB_Ok_5100;
    c.firstField = CB_5161;
    c.leftMinimum = 1;
    c.form = this;
    c.stepReshows = true;
    c.unnamed = RecordCycle<TSecondsource>::Unnamed::Append;
    c.idOf = [](const TSecondsource& r) { return QString::number(r.mST_5106_SEC_NO); };
    c.noun = QStringLiteral("Secondary source");
    // A source shows no text of its own: its type.
    c.nameOf = [this](const TSecondsource& r) { return codes5161.textOfCode(QString::number(r.mST_5161_SECSOURCE_TYPE)); };
    // A source's key holds its activity's; the sources of every activity.
    c.keyOf = [](const TSecondsource& r) {
        return QString::number(r.mST_5105_AID) + QLatin1Char('/') + QString::number(r.mST_5106_SEC_NO);
    };
    c.parentKey = [this] { return QString::number(parentAid()); };
    // A delete elsewhere closes the gap in the numbers at its save.
    c.renumbered = true;
    c.allRows = [this] {
        std::vector<TSecondsource*> out;
        for (const auto& a : series().liste_activity)
            for (const auto& src : a->mSecondsource)
                out.push_back(src.get());
        for (const auto& src : series().liste_secondsource)
            out.push_back(src.get());
        return out;
    };
    c.setId = [](TSecondsource& r, const QString& id) { r.mST_5106_SEC_NO = id.toInt(); };
    c.setRunning = [](TSecondsource& r, int n) { r.mLfdnr = n; };
    c.gridKeyOf = [](const TSecondsource& r) { return QString::number(r.mLfdnr); };
    // A source is one of an activity of the open series.
    c.check = [this](QObject*) { return parentAid() != 0 || refuseWithoutParent(services(), message(24)); };
    c.beforeCommit = [this] { services().setCancelEnabled(true); };
    c.afterCommit = [this](TSecondsource& r, bool) { committed5100(r); };
    // New commits the shown source and appends an empty one at once.
    c.newAppends = true;
    c.newAllowed = [this] {
        const TSecondsource* shown = sourceCycle.row(sourceCycle.shown());
        return sourceCycle.count() == 0 || !shown || shown->mST_5101_MID != 0;
    };
    c.newRowAdded = [this](TSecondsource& r) {
        if (const int aid = parentAid())
            r.mST_5105_AID = aid;
        // The grid marks the new source, under its number.
        const int n = sourceCycle.count();
        fitGridRows(ASG_5100, n);
        ASG_5100->setCells(0, n, QString::number(n));
        ASG_5100->setRow(n);
    };
    c.clear = [this] { clear_5100(); };
    c.beforeShow = [this] { clear_5100(); };
    c.showExtra = [this](TSecondsource& r) { shown5100(r); };
    c.cancelAtZero = [this] { load_5100(); };
    using S = TSecondsource;
    auto code = [](QComboBox* combo, const CodeList& list, int S::*member) {
        return cycleField(codeIo(combo, list, CodeRead::ByPosition), member);
    };
    c.fields = {
        code(CB_5161, codes5161, &S::mST_5161_SECSOURCE_TYPE),
        code(CB_5162, codes5162, &S::mST_5162_SEC_PLACE),
        code(CB_5163, codes5163, &S::mST_5163_SEC_DISTANCE),
        code(CB_5166, codes5166, &S::mST_5166_SECWORK_PATTERN),
        CycleField<S>{textIo(M_5195), &S::mST_5195_REM},
    };

    parentStep.count = [this] { return int(series().liste_activity.size()); };
    parentStep.position = [this] { return series().indexactivity; };
    parentStep.up = SB_Order_Up_5100;
    parentStep.down = SB_Order_Down_5100;
    // The shown source is committed first; back to the previous activity
    // saves as well (the window's save commits it).
    parentStep.before = [this](QObject* sender) {
        if (sender == SB_Order_Down_5100) {
            services().SB_SpeichernClick(sender);
            services().setCancelEnabled(false);
        } else {
            sourceCycle.commit(sender);
        }
    };
    parentStep.go = [this](int p) {
        series().indexactivity = p;
        load_5100();
    };
}

} // namespace kelpo
