#include "entry/pages/WorkerTimesPage.h"

#include "controls/TAlignStringGrid.h"
#include "controls/TRadioGroup.h"
#include "controls/TTimeEdit.h"
#include "core/Helpers.h"
#include "core/KelpoSession.h"
#include "core/worker_timeData.h"
#include "entry/ComboBox.h"
#include "entry/TSeriesState.h"
#include "entry/pages/EntryServices.h"
#include "entry/pages/PageForm.h"

#include <QDateEdit>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QScrollArea>
#include <QToolButton>
#include <QVBoxLayout>

namespace kelpo {

namespace {

QWidget* stamp(QWidget* parent, QDateEdit*& date, TTimeEdit*& time, const char* dateName, const char* timeName,
               int tag)
{
    auto* w = new QWidget(parent);
    auto* h = new QHBoxLayout(w);
    h->setContentsMargins(0, 0, 0, 0);
    date = datePicker(w, dateName, tag);
    time = control<TTimeEdit>(w, timeName, tag);
    h->addWidget(date);
    h->addWidget(time);
    h->addStretch(1);
    return w;
}

} // namespace

WorkerTimesPage::WorkerTimesPage(const EntryPageSpec& spec, TSeriesState& series, EntryServices& services,
                                 QWidget* parent)
    : EntryPage(spec, series, services, parent)
{
    QWidget* in = scrolledPage(this, SB_5800, "SB_5800");
    auto* v = new QVBoxLayout(in);

    // The worker whose times are shown.
    P_5800_1 = control<QFrame>(in, "P_5800_1");
    auto* head = new QHBoxLayout(P_5800_1);
    head->setContentsMargins(0, 0, 0, 0);
    L_5808_bez = makeLabel(P_5800_1, "L_5808_bez", QStringLiteral("Worker"), 5808, true);
    L_5808 = makeLabel(P_5800_1, "L_5808", QStringLiteral("Worker"), 5808, true);
    L_5808->hide();
    L_Worker_LfdNr = makeLabel(P_5800_1, "L_Worker_LfdNr", QStringLiteral("0"), 0, true);
    l_worker_bez = makeLabel(P_5800_1, "l_worker_bez", QString(), 0, true);
    CB_5808 = control<TComboBox>(P_5800_1, "CB_5808", 5808);
    CB_5808->hide();
    SB_Order_Down_5800 = makeButton(P_5800_1, "SB_Order_Down_5800", QStringLiteral("<"));
    SB_Order_Up_5800 = makeButton(P_5800_1, "SB_Order_Up_5800", QStringLiteral(">"));
    SB_Act_5800 = makeButton(P_5800_1, "SB_Act_5800", QStringLiteral("Activities"), 80915);
    for (QWidget* w : {static_cast<QWidget*>(L_5808_bez), static_cast<QWidget*>(L_Worker_LfdNr),
                       static_cast<QWidget*>(l_worker_bez), static_cast<QWidget*>(SB_Order_Down_5800),
                       static_cast<QWidget*>(SB_Order_Up_5800), static_cast<QWidget*>(SB_Act_5800)})
        head->addWidget(w);
    head->addStretch(1);
    v->addWidget(P_5800_1);

    L_5800_ID_Text = makeLabel(in, "L_5800_ID_Text", QStringLiteral("No."), 0, true);
    L_5800_lfdnr = makeLabel(in, "L_5800_lfdnr", QStringLiteral("99"), 0, true);
    SB_OK_5800 = makeButton(in, "SB_OK_5800", QStringLiteral("OK"), 80053);
    SB_New_5800 = makeButton(in, "SB_New_5800", QStringLiteral("New"), 80052);
    SB_Left_5800 = makeButton(in, "SB_Left_5800", QStringLiteral("<"));
    SB_Right_5800 = makeButton(in, "SB_Right_5800", QStringLiteral(">"));
    SB_copy_clipboard_5800 = makeButton(in, "SB_copy_clipboard_5800", QStringLiteral("Copy"));
    SB_paste_clipboard_5800 = makeButton(in, "SB_paste_clipboard_5800", QStringLiteral("Paste"));
    SB_paste_clipboard_5800->setEnabled(false);
    v->addWidget(buttonBar(in, {L_5800_ID_Text, L_5800_lfdnr, SB_OK_5800, SB_New_5800, SB_Left_5800,
                                SB_Right_5800, SB_copy_clipboard_5800, SB_paste_clipboard_5800}));

    auto* period = new QWidget(in);
    FieldGrid g(period, 2, FieldGrid::Beside);
    L_Activity_5800 = makeLabel(period, "L_Activity_5800", QStringLiteral("Activity"), 0, true);
    auto* act = new QWidget(period);
    auto* ha = new QHBoxLayout(act);
    ha->setContentsMargins(0, 0, 0, 0);
    CB_Activity_5800 = control<TComboBox>(act, "CB_Activity_5800");
    SB_Activity_new_5800 = makeButton(act, "SB_Activity_new_5800", QStringLiteral("New"), 80052);
    ha->addWidget(CB_Activity_5800, 1);
    ha->addWidget(SB_Activity_new_5800);
    g.add(L_Activity_5800, act);
    L_5822 = makeLabel(period, "L_5822", QStringLiteral("Working time"), 5822, true);
    E_5822 = control<QLineEdit>(period, "E_5822", 5822);
    E_5822->setEnabled(false);
    g.add(L_5822, E_5822);
    L_5820 = makeLabel(period, "L_5820", QStringLiteral("Begin of work"), 5820, true);
    g.add(L_5820, stamp(period, DTP_5820, TE_5820, "DTP_5820", "TE_5820", 5820));
    L_5821 = makeLabel(period, "L_5821", QStringLiteral("End of work"), 5821, true);
    g.add(L_5821, stamp(period, DTP_5821, TE_5821, "DTP_5821", "TE_5821", 5821));
    setUpTime(TE_5820, false);
    setUpTime(TE_5821, false);
    L_5890 = makeLabel(period, "L_5890", QStringLiteral("Remark on the work"), 5890, true);
    M_5890 = makeMemo(period, "M_5890", 5890, 50);
    g.addWide(L_5890);
    g.addWide(M_5890);
    v->addWidget(period);

    // The protective equipment.
    auto* ppe = new QWidget(in);
    FieldGrid gp(ppe, 2, FieldGrid::Beside);
    L_5828 = makeLabel(ppe, "L_5828", QStringLiteral("Separation"), 5828, true);
    CB_5828 = control<TComboBox>(ppe, "CB_5828", 5828);
    gp.add(L_5828, CB_5828);
    L_5830 = makeLabel(ppe, "L_5830", QStringLiteral("Respiratory protection"), 5830, true);
    CB_5830 = control<TComboBox>(ppe, "CB_5830", 5830);
    gp.add(L_5830, CB_5830);
    L_5832 = makeLabel(ppe, "L_5832", QStringLiteral("Model"), 5832, true);
    M_5832 = makeMemo(ppe, "M_5832", 5832, 50);
    gp.add(L_5832, M_5832);
    L_5853 = makeLabel(ppe, "L_5853", QStringLiteral("Fit test"), 5853, true);
    RG_5853 = control<TRadioGroup>(ppe, "RG_5853", 5853);
    gp.add(L_5853, RG_5853);
    L_5840 = makeLabel(ppe, "L_5840", QStringLiteral("Other respiratory protection"), 5840, true);
    RG_5840 = control<TRadioGroup>(ppe, "RG_5840", 5840);
    gp.add(L_5840, RG_5840);
    v->addWidget(ppe);

    P_RPE_Other_yes = control<QFrame>(in, "P_RPE_Other_yes");
    FieldGrid go(P_RPE_Other_yes, 2, FieldGrid::Beside);
    L_5842 = makeLabel(P_RPE_Other_yes, "L_5842", QStringLiteral("Goggles"), 5842, true);
    CB_5842 = control<TComboBox>(P_RPE_Other_yes, "CB_5842", 5842);
    go.add(L_5842, CB_5842);
    L_5843 = makeLabel(P_RPE_Other_yes, "L_5843", QStringLiteral("Use of optical protection"), 5843, true);
    RG_5843 = control<TRadioGroup>(P_RPE_Other_yes, "RG_5843", 5843);
    go.add(L_5843, RG_5843);
    L_5844 = makeLabel(P_RPE_Other_yes, "L_5844", QStringLiteral("Face protection"), 5844, true);
    RG_5844 = control<TRadioGroup>(P_RPE_Other_yes, "RG_5844", 5844);
    go.add(L_5844, RG_5844);
    L_5846 = makeLabel(P_RPE_Other_yes, "L_5846", QStringLiteral("Hearing protection"), 5846, true);
    CB_5846 = control<TComboBox>(P_RPE_Other_yes, "CB_5846", 5846);
    go.add(L_5846, CB_5846);
    L_5848 = makeLabel(P_RPE_Other_yes, "L_5848", QStringLiteral("Helmet"), 5848, true);
    RG_5848 = control<TRadioGroup>(P_RPE_Other_yes, "RG_5848", 5848);
    go.add(L_5848, RG_5848);
    P_RPE_Other_yes->hide();
    v->addWidget(P_RPE_Other_yes);

    P_5800_3 = control<QFrame>(in, "P_5800_3");
    FieldGrid g3(P_5800_3, 2, FieldGrid::Beside);
    L_5870 = makeLabel(P_5800_3, "L_5870", QStringLiteral("Protective clothing"), 5870, true);
    CB_5870 = control<TComboBox>(P_5800_3, "CB_5870", 5870);
    g3.add(L_5870, CB_5870);
    L_5880 = makeLabel(P_5800_3, "L_5880", QStringLiteral("Gloves"), 5880, true);
    CB_5880 = control<TComboBox>(P_5800_3, "CB_5880", 5880);
    g3.add(L_5880, CB_5880);
    L_5895 = makeLabel(P_5800_3, "L_5895", QStringLiteral("Remark on protective equipment"), 5895, true);
    m_5895 = makeMemo(P_5800_3, "m_5895", 5895, 50);
    g3.addWide(L_5895);
    g3.addWide(m_5895);
    v->addWidget(P_5800_3);

    P_grid_5800 = control<QFrame>(in, "P_grid_5800");
    auto* vg = new QVBoxLayout(P_grid_5800);
    vg->setContentsMargins(0, 0, 0, 0);
    ASG_5800 = control<TAlignStringGrid>(P_grid_5800, "ASG_5800");
    ASG_5800->setMinimumHeight(160);
    ASG_5800->setRowCount(2);
    vg->addWidget(ASG_5800);
    v->addWidget(P_grid_5800, 1);
}

QString WorkerTimesPage::workerText(int position) const
{
    const QStringList& selector = series().codeliste_5808;
    if (position >= 1 && position < selector.size())
        return textOfLine(selector[position]);
    const TworkerList& workers = series().liste_workers;
    if (position < 1 || position > int(workers.size()))
        return QString();
    const TworkerData& w = *workers[position - 1];
    return w.mST_8020_WNO.isEmpty() ? w.mST_8021_JOBNAME
                                    : w.mST_8021_JOBNAME + QStringLiteral(" [") + w.mST_8020_WNO + QLatin1Char(']');
}

void WorkerTimesPage::init_5800()
{
    translateGroup(this, 5800);
    for (auto [combo, field] : {std::pair{CB_5828, 5828}, {CB_5830, 5830}, {CB_5842, 5842}, {CB_5846, 5846},
                                {CB_5870, 5870}, {CB_5880, 5880}})
        fillCombo(combo, loadFieldCodes(services(), field), CodeListChoice::Default);
    for (auto [group, field] : {std::pair{RG_5840, 5840}, {RG_5843, 5843}, {RG_5844, 5844}, {RG_5848, 5848},
                                {RG_5853, 5853}})
        loadRadioCodes(group, services(), field);
    L_Worker_LfdNr->setText(QStringLiteral("0"));
    l_worker_bez->clear();
    CB_Activity_5800->setCurrentIndex(-1);
}

void WorkerTimesPage::load()
{
    TSeriesState& s = series();
    const int workers = int(s.liste_workers.size());
    int position = s.lfdnrRelationTreeFirstOrder;
    if (position < 1 || position > workers)
        position = 1;
    s.indexworker = position;
    if (CB_5828->count() == 0 || (Session && Session->ini_neu))
        init_5800();
    if (position <= workers)
        load_5800(position);
}

void WorkerTimesPage::load_5800(int position)
{
    TSeriesState& s = series();
    clear_5800();
    s.indexworkertimes_copy.clear();
    SB_paste_clipboard_5800->setEnabled(false);

    const int workers = int(s.liste_workers.size());
    s.liste_worker_times.clear();
    if (position >= 1 && position <= workers) {
        const TworkerData& w = *s.liste_workers[position - 1];
        if (auto times = Tworker_timeData::getworker_time_orderbyWID(s.messserieNr, QString(), w.mST_8008_WID))
            s.liste_worker_times = std::move(*times);
        L_Worker_LfdNr->setText(QString::number(w.mLFD_NR));
        const QString text = workerText(position);
        l_worker_bez->setText(text);
        l_worker_bez->setToolTip(text);
    }
    const int shown = labelNumber(L_Worker_LfdNr);
    SB_Order_Up_5800->setEnabled(shown < workers);
    SB_Order_Down_5800->setEnabled(shown >= 2);

    fill_ASG_5800();
    const int times = int(s.liste_worker_times.size());
    if (s.lfdNrRelationTree >= 1 && s.lfdNrRelationTree <= times)
        ASG_5800->setRow(s.lfdNrRelationTree);
    if (times > 0)
        ASG_5800DblClick();
    else
        L_5800_lfdnr->setText(QStringLiteral("0"));
}

TabSave WorkerTimesPage::save(QObject*)
{
    const Tworker_timeList& times = series().liste_worker_times;
    if (times.empty())
        return TabSave::Nothing;
    return Tworker_timeData::saveworker_time(times) ? TabSave::Saved : TabSave::Failed;
}

void WorkerTimesPage::reload()
{
    if (series().liste_worker_times.empty()) {
        clear_5800();
        L_5800_lfdnr->setText(QStringLiteral("0"));
    } else {
        load_5800(labelNumber(L_Worker_LfdNr));
    }
    fill_ASG_5800();
}

} // namespace kelpo
