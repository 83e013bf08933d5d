/*
 * Runs the form on which the work periods of one worker are entered: activity, begin and end,
 * protective equipment and remarks. load picks the worker and load_5800 reads that worker's
 * periods into liste_worker_times, fills the grid and shows one. The cycle object works the period
 * buttons through the fields and callbacks bound in setUpCycle, while order steps from worker to
 * worker. L_Worker_LfdNr and L_5800_lfdnr are more than display: their numbers are read back to
 * find the current worker and period. A committed period is linked into the activity tree and the
 * grid is refilled; save then writes the list if its image has changed.
 */
#include "entry/pages/WorkerTimesPage.h"

#include "controls/LineText.h"
#include "controls/DateTimeValue.h"
#include "controls/TDateEdit.h"
#include "controls/FocusWatcher.h"
#include "controls/TAlignStringGrid.h"
#include "controls/TRadioGroup.h"
#include "controls/TTimeEdit.h"
#include "core/ActivityData.h"
#include "core/Helpers.h"
#include "core/TreeModel.h"
#include "controls/TreeView.h"
#include "core/Uebersetzer.h"
#include "core/KelpoSession.h"
#include "core/RowValues.h"
#include "core/worker_timeData.h"
#include "entry/ActivityLinks.h"
#include "entry/ComboBox.h"
#include "entry/TSeriesState.h"
#include "entry/pages/ActivitiesPage.h"
#include "entry/pages/EntryServices.h"
#include "entry/pages/GridLayout.h"
#include "entry/pages/FieldRules.h"
#include "entry/pages/PageForm.h"
#include "entry/pages/RecordCycle.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QScrollArea>
#include <QToolButton>
#include <QVBoxLayout>

#include <tuple>
#include <utility>

namespace kelpo {

namespace {

// The two editors come back through the reference parameters, while the returned container is what
// goes into the grid. Both editors carry the same tag because together they form one stamp.
QWidget* stamp(QWidget* parent, TDateEdit*& date, TTimeEdit*& time, const char* dateName, const char* timeName,
               int tag)
{
    auto* w = new QWidget(parent);
    auto* h = new QHBoxLayout(w);
    h->setContentsMargins(0, 0, 0, 0);
    date = named(new TDateEdit(w), QLatin1String(dateName), tag);
    time = control<TTimeEdit>(w, timeName, tag);
    h->addWidget(date);
    h->addWidget(time);
    h->addStretch(1);
    return w;
}

} // namespace

// The widgets are made first, then setUpCycle and wire run. Both use the widget pointers directly,
// so a control they mention has to exist before they are called.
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
    // Hidden, but its text is still needed: fill_ASG_5800 uses it as a column heading and as the
    // sign that the grid is already laid out.
    L_5808 = makeLabel(P_5800_1, "L_5808", QStringLiteral("Worker"), 5808, true);
    L_5808->hide();
    L_Worker_LfdNr = makeLabel(P_5800_1, "L_Worker_LfdNr", QStringLiteral("0"), 0, true);
    l_worker_bez = makeLabel(P_5800_1, "l_worker_bez", QString(), 0, false);
    l_worker_bez->setMinimumWidth(220);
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
    // Nothing has been copied yet; load_5800 disables the button again whenever it empties the
    // copy slot.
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
    // Messages name the chooser by its label.
    L_Activity_5800->setBuddy(CB_Activity_5800);
    ha->addWidget(CB_Activity_5800, 1);
    ha->addWidget(SB_Activity_new_5800);
    g.add(L_Activity_5800, act);
    L_5822 = makeLabel(period, "L_5822", QStringLiteral("Working time"), 5822, true);
    E_5822 = control<QLineEdit>(period, "E_5822", 5822);
    // Not for typing: the text comes from calcDuration, from the chosen activity or from the
    // stored period.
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
    // Shown only while RG_5840 stands on its first item; showExtra, the paste and RG_5840Click
    // each apply that rule.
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
    // The grid's room stays while it is hidden: the form above keeps its place.
    keepRoomWhenHidden({P_grid_5800});
    setUpCycle();
    wire();
    // The columns the page's text fields store: their limits.
    nameColumns(this, {{"E_5822", "ST_5822_WORKING_TIME"},
                       {"M_5832", "ST_5832_RPE_MODEL"},
                       {"M_5890", "ST_5890_REM_WORKING"},
                       {"m_5895", "ST_5895_REM_PPE"}});
}

// Positions count from 1. The selector list is indexed with the position itself, its entry 0 being
// unused here, while the worker list needs position - 1: position 2 reads selector[2] or
// workers[1]. Without a selector line the text is put together from job name and number, such as
// "Welder [12]", or the job name alone when there is no number. A position outside both lists
// gives an empty text.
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

// Loads the captions and code lists and puts the page into its state without a worker. load calls
// it before load_5800, which then sets the worker label and the fields.
void WorkerTimesPage::init_5800()
{
    translateGroup(this, 5800);
    // Each list is stored in its member as well as in the combo, because clear_5800, the cycle's
    // fields and the grid go on using the members to find defaults and translate codes.
    for (auto [combo, list, field] :
         {std::tuple{CB_5828, &codes5828, 5828}, {CB_5830, &codes5830, 5830}, {CB_5842, &codes5842, 5842},
          {CB_5846, &codes5846, 5846}, {CB_5870, &codes5870, 5870}, {CB_5880, &codes5880, 5880}}) {
        *list = loadFieldCodes(services(), field);
        fillCombo(combo, *list, CodeListChoice::Default);
    }
    for (auto [group, list, field] :
         {std::tuple{RG_5840, &codes5840, 5840}, {RG_5843, &codes5843, 5843}, {RG_5844, &codes5844, 5844},
          {RG_5848, &codes5848, 5848}, {RG_5853, &codes5853, 5853}}) {
        loadRadioCodes(group, services(), field);
        *list = CodeList(services().codeList(field));
    }
    L_Worker_LfdNr->setText(QStringLiteral("0"));
    l_worker_bez->clear();
    CB_Activity_5800->setCurrentIndex(-1);
}

void WorkerTimesPage::load()
{
    TSeriesState& s = series();
    // The time typed before its activity was entered: shown as it was left.
    if (activityWait.end() && labelNumber(L_Worker_LfdNr) >= 1) {
        if (CB_Activity_5800->isVisible())
            CB_Activity_5800->setFocus();
        return;
    }
    const int workers = int(s.liste_workers.size());
    // The worker the window names: the one the workers page showed, or the
    // one of the activity tree's node.
    int position = s.indexworker;
    // A position outside the list falls back to the first worker: 7 with three workers becomes 1.
    // With no workers it also becomes 1, which is above the count of 0, so load_5800 is given 0
    // below.
    if (position < 1 || position > workers)
        position = 1;
    s.indexworker = position;
    // An empty combo means the lists were never loaded; ini_neu asks for them to be loaded again.
    if (CB_5828->count() == 0 || (Session && Session->ini_neu))
        init_5800();
    // Without a worker the page shows none, nor a period of one shown before.
    load_5800(position <= workers ? position : 0);
}

// Replaces the list of periods by those of the worker at this position and shows one of them.
// Position 0, or one beyond the list, leaves the list empty and the page without a worker.
// Uncommitted input is lost here, so callers commit or save beforehand when it matters.
void WorkerTimesPage::load_5800(int position)
{
    TSeriesState& s = series();
    clear_5800();
    // The copy names a period of the list that is about to be replaced, so the slot and its button
    // are reset together.
    s.indexworkertimes_copy.clear();
    SB_paste_clipboard_5800->setEnabled(false);

    const int workers = int(s.liste_workers.size());
    // Emptied before the read, so a failed read leaves no periods of the previous worker under the
    // new name.
    s.liste_worker_times.clear();
    if (position >= 1 && position <= workers) {
        const TworkerData& w = *s.liste_workers[position - 1];
        if (auto times = Tworker_timeData::getworker_time_orderbyWID(s.messserieNr, QString(), w.mST_8008_WID)) {
            s.liste_worker_times = std::move(*times);
            // The image of what was just read is what save compares against to recognise an
            // unchanged list.
            s.stored.keep(&s.liste_worker_times, Tworker_timeData::savedImage(s.liste_worker_times));
        }
        L_Worker_LfdNr->setText(QString::number(w.mLFD_NR));
        s.indexworker = position;
        const QString text = workerText(position);
        l_worker_bez->setText(text);
        l_worker_bez->setToolTip(text);
    } else {
        L_Worker_LfdNr->setText(QStringLiteral("0"));
        l_worker_bez->clear();
        l_worker_bez->setToolTip(QString());
    }
    // The worker's periods read are the stored ones, also after a step to
    // another worker.
    cycle.markStored();
    // With three workers and number 3 shown, 3 < 3 is false, so Up is off while Down is on. At
    // number 1 only Up is on.
    const int shown = labelNumber(L_Worker_LfdNr);
    SB_Order_Up_5800->setEnabled(shown < workers);
    SB_Order_Down_5800->setEnabled(shown >= 2);

    fill_ASG_5800();
    const int times = int(s.liste_worker_times.size());
    // This has to follow fill_ASG_5800, which puts the grid on row 1. A tree number outside the
    // list leaves that first row chosen.
    if (s.lfdNrRelationTree >= 1 && s.lfdNrRelationTree <= times)
        ASG_5800->setRow(s.lfdNrRelationTree);
    if (times > 0) {
        // Shows the period of the current grid row, just as a choice made in the grid does.
        ASG_5800DblClick();
    } else {
        // Number 0 stands for a period not yet in the list; acceptShown and waitsForActivity rely
        // on it.
        L_5800_lfdnr->setText(QStringLiteral("0"));
        cycle.markBlank();
    }
}

// The whole list is written, not just the shown period. Its image is taken before writing but kept
// only after success, so after a failure the list still differs from the stored image and the next
// save tries again.
TabSave WorkerTimesPage::save(QObject* sender)
{
    TSeriesState& s = series();
    const Tworker_timeList& times = s.liste_worker_times;
    if (times.empty())
        return TabSave::Nothing;
    const QByteArray image = Tworker_timeData::savedImage(times);
    if (s.stored.unchanged(&s.liste_worker_times, image))
        return TabSave::Unchanged;
    if (Tworker_timeData::saveworker_time(times)) {
        s.stored.keep(&s.liste_worker_times, image);
        return TabSave::Saved;
    }
    // Whether the page falls back to the stored periods depends on who asked for the save;
    // otherwise the input stays in the form.
    if (showsStoredAfterFailedSave(sender))
        reload();
    return TabSave::Failed;
}

// With an empty list the form is simply blanked to number 0; otherwise the shown worker's periods
// are read from the database again, which discards changes in memory.
void WorkerTimesPage::reload()
{
    if (series().liste_worker_times.empty()) {
        clear_5800();
        L_5800_lfdnr->setText(QStringLiteral("0"));
        cycle.markBlank();
    } else {
        load_5800(labelNumber(L_Worker_LfdNr));
    }
    fill_ASG_5800();
}

namespace {

// The time of day alone decides. clear_5800 already fills the dates with the begin of the series,
// so a date by itself does not mean that somebody entered a stamp.
bool noTime(const TTimeEdit* t)
{
    return isEmptyDateTime(t->Zeit());
}

// A begin or end: the date and the time of day of one stamp.
FieldIo stampIo(TDateEdit* date, TTimeEdit* time)
{
    return {[date, time](const QString& t) { showStamp(date, time, t); },
            [date, time] { return stampOf(date, time); }, [time] { return noTime(time); }, {date, time}};
}

} // namespace

// Binds the period list, the form's widgets and the page's own rules to the cycle, and the worker
// list to order. The cycle keeps the address of liste_worker_times, which is why load_5800 clears
// and refills that same list object. Nothing is loaded here; the callbacks read series and labels
// when they run.
void WorkerTimesPage::setUpCycle()
{
    TSeriesState& s = series();
    auto& c = cycle;
    c.list = &s.liste_worker_times;
    c.number = L_5800_lfdnr;
    c.okButton = SB_OK_5800;
    c.pasteButton = SB_paste_clipboard_5800;
    c.copySlot = &s.indexworkertimes_copy;
    c.firstField = CB_Activity_5800;
    c.leftMinimum = 2;
    c.idOf = [](const Tworker_timeData& t) { return t.mST_5809_RID; };
    c.noun = QStringLiteral("Period");
    // Worker and period number together make the key: worker 12 and period 3 give "12/3" here and
    // "12.3" as the copy id below.
    c.keyOf = [](const Tworker_timeData& t) { return t.mST_5808_WID + QLatin1Char('/') + t.mST_5809_RID; };
    c.parentKey = [this] { return shownWid(); };
    // The worker chooser picks whose times are shown.
    c.notOfRecord = {CB_5808};
    c.setId = [](Tworker_timeData& t, const QString& id) { t.mST_5809_RID = id; };
    c.setRunning = [](Tworker_timeData& t, int n) { t.mLFD_NR = n; };
    // A time is copied by worker and number.
    c.copyIdOf = [](const Tworker_timeData& t) { return t.mST_5808_WID + QLatin1Char('.') + t.mST_5809_RID; };
    c.seriesId = [this] { return series().messserieNr; };

    // The activity: shown by its AID, read as "0" when none is chosen.
    FieldIo activity;
    activity.show = [this](const QString& aid) {
        // Cleared first, so an empty or zero id leaves nothing chosen. An id the chooser does not
        // hold ends the same way, since findData then gives -1. Ids are compared as whole numbers
        // because that is how the chooser stores them.
        CB_Activity_5800->setCurrentIndex(-1);
        if (aid.trimmed().toInt() > 0)
            CB_Activity_5800->setCurrentIndex(CB_Activity_5800->findData(aid.trimmed().toInt()));
    };
    activity.read = [this] {
        return CB_Activity_5800->currentIndex() >= 0 ? QString::number(CB_Activity_5800->currentData().toInt())
                                                     : QStringLiteral("0");
    };
    activity.isEmpty = [this] { return CB_Activity_5800->currentIndex() < 0; };
    activity.widgets = {CB_Activity_5800};
    // Named as the chooser shows it.
    activity.text = [this](const QString& aid) {
        // An activity the chooser does not list is named by its bare id.
        const int i = CB_Activity_5800->findData(aid.trimmed().toInt());
        return i >= 0 ? CB_Activity_5800->itemText(i) : aid;
    };

    using F = CycleField<Tworker_timeData>;
    using T = Tworker_timeData;
    // The list is handed over through a function returning the member itself. The constructor runs
    // this before init_5800 has filled the lists, so a copy taken at this point would miss the
    // codes loaded later.
    auto code = [](QComboBox* combo, const CodeList& list, QString T::*member) {
        return F{codeIo(combo, [&list]() -> const CodeList& { return list; }, CodeRead::ByText), member};
    };
    // A radio group shows what the row holds, none included, and stores
    // what it shows.
    auto radio = [](TRadioGroup* group, const CodeList& list, QString T::*member) {
        return F{codeIo(group, list), member};
    };
    // The false on the first four keeps activity, stamps and working time out of a paste. Pasting
    // therefore carries the equipment and remarks over without giving a worker a second period in
    // the same activity, which acceptShown would refuse.
    c.fields = {
        F{activity, &T::mST_5805_AID, false},
        F{stampIo(DTP_5820, TE_5820), &T::mST_5820_WORK_BEGIN, false},
        F{stampIo(DTP_5821, TE_5821), &T::mST_5821_WORK_END, false},
        F{textIo(E_5822), &T::mST_5822_WORKING_TIME, false},
        // The protective equipment and the remark on the work: what the paste takes.
        F{textIo(M_5890), &T::mST_5890_REM_WORKING},
        F{textIo(M_5832), &T::mST_5832_RPE_MODEL},
        F{textIo(m_5895), &T::mST_5895_REM_PPE},
        code(CB_5828, codes5828, &T::mST_5828_SEPERATION),
        code(CB_5830, codes5830, &T::mST_5830_RPE_TYP),
        code(CB_5842, codes5842, &T::mST_5842_GOGGLES),
        code(CB_5846, codes5846, &T::mST_5846_HEARING),
        code(CB_5870, codes5870, &T::mST_5870_COVER),
        code(CB_5880, codes5880, &T::mST_5880_TYP_GLOVE),
        radio(RG_5853, codes5853, &T::mST_5853_FIT_TEST),
        radio(RG_5840, codes5840, &T::mST_5840_RPE_OTHER),
        radio(RG_5843, codes5843, &T::mST_5843_USE_OPTIC),
        radio(RG_5844, codes5844, &T::mST_5844_FACE),
        radio(RG_5848, codes5848, &T::mST_5848_HELMET),
    };
    c.form = this;
    // No worker and nothing typed: nothing a time could belong to. A new
    // time the user typed into without its times is refused like OK
    // refuses it.
    c.skip = [this](QObject* sender) { return shownWid().isEmpty() ? cycle.untouched() : waitsForActivity(sender); };
    c.check = [this](QObject* sender) { return acceptShown(sender); };
    // The worker id is set first because the grid finds the worker's name by it.
    // relink_worker_time refills the grid only when it finds the activity's node, so the last call
    // covers the case without one.
    c.afterCommit = [this](Tworker_timeData& t, bool) {
        t.mST_5801_MID = series().messserieNr;
        t.mST_5808_WID = shownWid();
        relink_worker_time();
        fill_ASG_5800();
    };
    c.clear = [this] { clear_5800(); };
    c.beforeShow = [this] { clear_5800(); };
    c.showExtra = [this](Tworker_timeData& t) { showExtra(t); };
    // The paste sets the answer of RG_5840 but not the visibility of the panel that depends on it,
    // so that is brought into line here.
    c.pasteExtra = [this](const Tworker_timeData&) { P_RPE_Other_yes->setVisible(RG_5840->ItemIndex() == 0); };
    // Cancelling a period that has no number yet has no record to go back to, so the worker's
    // stored periods are read again.
    c.cancelAtZero = [this] { load(); };

    order.count = [this] { return int(series().liste_workers.size()); };
    order.position = [this] { return labelNumber(L_Worker_LfdNr); };
    // The window's save commits the shown time first.
    order.before = [this](QObject* sender) { services().SB_SpeichernClick(sender); };
    order.go = [this](int p) {
        load_5800(p);
        P_5800_1->setFocus();
    };
    order.down = SB_Order_Down_5800;
    order.up = SB_Order_Up_5800;
}

QString WorkerTimesPage::noActivityMessage() const
{
    return ActivitiesPage::noActivityMessage(services(), series(), CB_Activity_5800, SB_Activity_new_5800);
}

// With three stored periods the numbers 1 to 3 are existing ones, while 0 or 4 counts as new. The
// wait is also told whether anything has been typed.
bool WorkerTimesPage::waitsForActivity(QObject* sender)
{
    const int n = labelNumber(L_5800_lfdnr);
    const bool isNew = n < 1 || n > int(series().liste_worker_times.size());
    return activityWait.begin(sender, series(), CB_Activity_5800, isNew, !cycle.untouched());
}

bool WorkerTimesPage::takeOnlyActivity()
{
    return ActivityWait::chooseOnly(CB_Activity_5800, series());
}

// Decides whether the shown period may enter the list. The checks run from worker and times over
// the activity and its uniqueness to the order of the stamps and the length. The first that fails
// tells the user why and returns false, with the input left in place.
bool WorkerTimesPage::acceptShown(QObject*)
{
    // A period is one of a worker of the open series.
    if (shownWid().isEmpty())
        return refuseWithoutParent(services(), QStringLiteral("Please save a worker first; exposure times belong "
                                                              "to a worker."));
    // Only a new period without either time is stopped here. One time is enough to go on, and an
    // existing period may lose both.
    if (labelNumber(L_5800_lfdnr) == 0 && noTime(TE_5820) && noTime(TE_5821)) {
        showMessage(message(69), 1, 3);
        return false;
    }
    const QString aid = CB_Activity_5800->currentIndex() >= 0
                            ? QString::number(CB_Activity_5800->currentData().toInt())
                            : QStringLiteral("0");
    // "0" is the text for no activity, the same one the cycle's activity field reads.
    if (aid == QLatin1String("0")) {
        showMessage(noActivityMessage(), 1, 3);
        if (CB_Activity_5800->isVisible())
            CB_Activity_5800->setFocus();
        return false;
    }
    const QString wid = shownWid();
    const Tworker_timeList& list = series().liste_worker_times;
    if (!wid.isEmpty() && !list.empty()) {
        const Tworker_timeData* other = Tworker_timeData::findworker_time(wid, aid, list);
        // The period may find itself, so its own number is let through. Editing period 2 and
        // finding 2 is fine; a new period has number 0 and clashes with whatever is found.
        if (other && other->mLFD_NR != labelNumber(L_5800_lfdnr)) {
            // In the page's words: the worker and the activity as shown, the
            // period that holds them, and the ways on from here.
            QStringList times;
            for (auto [label, value] : {std::pair{L_5820, other->mST_5820_WORK_BEGIN}, {L_5821, other->mST_5821_WORK_END}})
                if (!value.trimmed().isEmpty())
                    times << label->text().trimmed() + QLatin1Char(' ') + value.trimmed();
            // The texts go in with a single arg call, so a percent sign in a worker's or
            // activity's name is not taken for a place marker. Number %4 appears twice and is
            // filled in both places; %5 is empty when the other period has no times.
            showMessage(QStringLiteral("%1 \"%2\" has a period in the activity \"%3\" already: period %4%5. A worker "
                                       "has one period per activity. Change the times of that period (it is "
                                       "number %4 of this worker in the grid), or choose another activity for this "
                                       "one; Cancel drops what you typed.")
                            .arg(L_5808_bez->text().trimmed(), l_worker_bez->text().trimmed(),
                                 CB_Activity_5800->currentText().trimmed(), QString::number(other->mLFD_NR),
                                 times.isEmpty() ? QString() : QStringLiteral(" (") + times.join(QStringLiteral(", ")) +
                                                                   QLatin1Char(')')),
                        1, 3);
            if (CB_Activity_5800->isVisible())
                CB_Activity_5800->setFocus();
            return false;
        }
    }
    if (refusesStopBeforeStart(DTP_5820, TE_5820, DTP_5821, TE_5821))
        return false;
    // The working time is a time of day in the database.
    const QString duration = E_5822->text().trimmed();
    // Only the part before the first colon counts: "26:30" gives 26 and is refused, "23:59" gives
    // 23 and passes. An empty duration gives 0 and passes too.
    if (duration.section(QLatin1Char(':'), 0, 0).toInt() >= 24) {
        showMessage(QStringLiteral("\"%1\" %2 is a day or more: the database holds the working time of a period "
                                   "as a time of day, less than 24:00, so this period cannot be stored. Change its "
                                   "dates or times, or drop it with Cancel; what you typed is kept until then.")
                        .arg(fieldCaption(E_5822), duration),
                    1, 3);
        return false;
    }
    return true;
}

// Brings what lies outside the record's fields into line with the period shown: the worker's
// number and name, the worker buttons, the equipment panel, the grid row and the tree.
void WorkerTimesPage::showExtra(Tworker_timeData& t)
{
    const auto& workers = series().liste_workers;
    for (int i = 0; i < int(workers.size()); ++i)
        if (workers[i]->mST_8008_WID == t.mST_5808_WID) {
            L_Worker_LfdNr->setText(QString::number(i + 1));
            const QString text = workerText(i + 1);
            l_worker_bez->setText(text);
            l_worker_bez->setToolTip(text);
        }
    order.enableButtons();
    P_RPE_Other_yes->setVisible(RG_5840->ItemIndex() == 0);
    // Row 0 holds the headings, so period 1 sits in row 1 and the row count is one above the last
    // period's number.
    if (ASG_5800->isVisible() && t.mLFD_NR >= 1 && t.mLFD_NR < ASG_5800->RowCount())
        ASG_5800->setRow(t.mLFD_NR);
    // Comes last because it reads the worker number set above.
    selectTimeNodes();
}

void WorkerTimesPage::wire()
{
    connect(SB_OK_5800, &QToolButton::clicked, this, [this] { SB_OK_5800Click(SB_OK_5800); });
    connect(SB_New_5800, &QToolButton::clicked, this, [this] { SB_New_5800Click(); });
    connect(SB_Left_5800, &QToolButton::clicked, this, [this] { SB_Left_5800Click(); });
    connect(SB_Right_5800, &QToolButton::clicked, this, [this] { SB_Right_5800Click(); });
    connect(SB_copy_clipboard_5800, &QToolButton::clicked, this, [this] { SB_copy_clipboard_5800Click(); });
    connect(SB_paste_clipboard_5800, &QToolButton::clicked, this, [this] { SB_paste_clipboard_5800Click(); });
    connect(SB_Order_Up_5800, &QToolButton::clicked, this, [this] { SB_Order_Up_5800Click(); });
    connect(SB_Order_Down_5800, &QToolButton::clicked, this, [this] { SB_Order_Down_5800Click(); });
    connect(SB_Act_5800, &QToolButton::clicked, this, [this] { SB_Act_5800Click(); });
    cycle.showChosenLines(ASG_5800, [this] { ASG_5800DblClick(); });
    connect(RG_5840, &TRadioGroup::itemClicked, this, [this] { RG_5840Click(); });
    connect(CB_Activity_5800, &QComboBox::activated, this, [this] { CB_Activity_5800Change(); });
    // A change to either stamp recalculates the working time, so the disabled field follows the
    // pair.
    onDatePairChange(DTP_5820, TE_5820, DTP_5821, TE_5821, this, [this] { calcDuration(); });
    // Leaving a date of the pair checks it against the series and the other date.
    checkDatePairOnExit(DTP_5820, DTP_5821, [this] { return services().seriesBegin(); },
                        [this] { return services().seriesEnd(); });
    // Clicks on the empty part of the form arrive at the viewport, not at the scroll area, so
    // eventFilter has to watch it there.
    SB_5800->viewport()->installEventFilter(this);
    bindKeyRules(KeyRule::EnterMovesOnBackspaceEmpties, CB_5828, CB_5830, CB_5842, CB_5846, CB_5870, CB_5880);
    bindKeyRule(CB_5808, KeyRule::EnterMovesOn);
    // Entering the worker or equipment panels makes the page cancellable.
    for (QWidget* panel : {P_5800_1, P_RPE_Other_yes, P_5800_3}) {
        auto* watch = new FocusWatcher(panel);
        connect(watch, &FocusWatcher::entered, this, [this] { services().setCancelEnabled(true); });
    }
}

// A click beside the fields moves the focus to the scroll box, so the field being edited is left.
// The event is still passed on to the base class and not swallowed.
bool WorkerTimesPage::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == SB_5800->viewport() && event->type() == QEvent::MouseButtonPress)
        SB_5800->setFocus();
    return EntryPage::eventFilter(watched, event);
}

// The selected node lends its first line only if it is a worker-times node; with another node, or
// none, the translated text number 41 is used. relink_worker_time builds the result into the
// period's label in the tree.
QString WorkerTimesPage::caption() const
{
    if (TreeNode* n = services().selectedNode())
        if (n->tag() == TTreeMaker::kWorkerTimes)
            return n->firstLine();
    return liste_uebersetzungen_80000.value(41).text;
}

// Turns the number label back into the worker's id. An empty result is the page's sign for no
// worker: acceptShown refuses on it and SB_Act_5800Click opens no chooser.
QString WorkerTimesPage::shownWid() const
{
    const auto& workers = series().liste_workers;
    const int p = labelNumber(L_Worker_LfdNr);
    return p >= 1 && p <= int(workers.size()) ? workers[p - 1]->mST_8008_WID : QString();
}

void WorkerTimesPage::calcDuration()
{
    // With one time missing there is no length to work out, and the field keeps what it held, such
    // as the working time taken from the activity.
    if (noTime(TE_5820) || noTime(TE_5821))
        return;
    E_5822->setText(pairDuration(dateOf(DTP_5820), toQTime(TE_5820->Zeit()), dateOf(DTP_5821),
                                 toQTime(TE_5821->Zeit()), false));
}

// Puts the fields into the state of a new period: no activity, no times, empty texts and the
// default code of each list. It also runs before a stored period is shown, so nothing of the
// previous one shines through. The two number labels are left alone.
void WorkerTimesPage::clear_5800()
{
    CB_Activity_5800->setCurrentIndex(-1);
    TE_5820->setZeit(EmptyDateTime);
    TE_5821->setZeit(EmptyDateTime);
    clearLine(E_5822);
    for (QPlainTextEdit* m : {M_5890, M_5832, m_5895})
        clearMemo(m);
    for (auto [combo, list] : {std::pair{CB_5828, &codes5828}, {CB_5830, &codes5830}, {CB_5842, &codes5842},
                               {CB_5846, &codes5846}, {CB_5870, &codes5870}, {CB_5880, &codes5880}})
        selectDefault(combo, *list);
    for (auto [group, list] : {std::pair{RG_5840, &codes5840}, {RG_5843, &codes5843}, {RG_5844, &codes5844},
                               {RG_5848, &codes5848}, {RG_5853, &codes5853}}) {
        // The adapter lets the radio groups take their default through the same function as the
        // combos.
        RadioGroupAdapter a(group);
        selectDefault(a, *list);
    }
    P_RPE_Other_yes->hide();
    // The series' begin, or nothing: never a date of what was shown before.
    const QDate day = seriesBeginDate(series(), services());
    for (TDateEdit* d : {DTP_5820, DTP_5821})
        d->setDatum(day.isValid() ? fromQDate(day) : EmptyDateTime);
}

// Worker and period are passed as the numbers in the two labels, so both must be up to date before
// the call.
void WorkerTimesPage::selectTimeNodes()
{
    series().treemaker->selectedNode(*services().activityTree().model(), labelNumber(L_Worker_LfdNr),
                                     labelNumber(L_5800_lfdnr), caption());
}

// Rebuilds the grid from the list, one row per period under the heading row. It puts the selection
// back on row 1, so a caller that wants another row has to choose it afterwards.
void WorkerTimesPage::fill_ASG_5800()
{
    const Tworker_timeList& list = series().liste_worker_times;
    if (list.empty()) {
        ASG_5800->hide();
        P_grid_5800->hide();
        return;
    }
    // The heading of column 2 tells whether the layout still fits. It differs on the first call
    // and after a change of language, and only then are the columns set up again.
    if (ASG_5800->Cells(2, 0) != L_5808->text()) {
        GridLayout l;
        l.defaultRowHeight = 40;
        QString id = L_5800_ID_Text->text();
        // Drops the last character of the caption, so "No." becomes "No".
        id.chop(1);
        // The shares add up to 0.99 of the width. The three id columns after them are numbers 6 to
        // 8 and take worker, activity and series id; ASG_5800DblClick reads 6 and 7, so a new
        // column in front of them changes those numbers.
        l.columns = {GridColumn::share(0.06, id),
                     GridColumn::share(0.06, L_Activity_5800),
                     GridColumn::share(0.28, L_5808),
                     GridColumn::share(0.10, L_5820),
                     GridColumn::share(0.10, L_5821),
                     GridColumn::share(0.39, L_5830),
                     GridColumn::id(),
                     GridColumn::id(),
                     GridColumn::id()};
        l.apply(*ASG_5800);
    }
    fitGridRows(ASG_5800, int(list.size()));
    int row = 1;
    for (const auto& t : list) {
        QString activity;
        // The narrow column gets just the text between the brackets of the chooser's entry: "[3]
        // Welding" gives "3". An activity not listed, or an entry without a closed pair of
        // brackets, leaves the cell empty.
        const int at = CB_Activity_5800->findData(t->mST_5805_AID.trimmed().toInt());
        if (at >= 0) {
            const QString label = CB_Activity_5800->itemText(at);
            const int open = int(label.indexOf(QLatin1Char('['))), close = int(label.indexOf(QLatin1Char(']')));
            if (open >= 0 && close > open)
                activity = label.mid(open + 1, close - open - 1);
        }
        QString worker;
        for (int i = 0; i < int(series().liste_workers.size()); ++i)
            if (series().liste_workers[i]->mST_8008_WID == t->mST_5808_WID)
                worker = workerText(i + 1);
        // The values must stay in the order of the columns laid out above.
        ASG_5800->setRows(row, {QString::number(t->mLFD_NR), activity, worker, t->mST_5820_WORK_BEGIN,
                                t->mST_5821_WORK_END, codes5830.textOfCode(t->mST_5830_RPE_TYP), t->mST_5808_WID,
                                t->mST_5805_AID, t->mST_5801_MID});
        ++row;
    }
    ASG_5800->setRow(1);
    fitLineHeights(*ASG_5800, 2);
    ASG_5800->show();
    P_grid_5800->show();
}

// The row leads to its period through worker id and activity id, not through its position. The
// pair is enough because acceptShown admits one period per worker and activity. A row without a
// worker id shows nothing.
void WorkerTimesPage::ASG_5800DblClick()
{
    const int row = ASG_5800->Row();
    const QString wid = ASG_5800->Cells(6, row).trimmed();
    if (wid.isEmpty())
        return;
    if (Tworker_timeData* t =
            Tworker_timeData::findworker_time(wid, ASG_5800->Cells(7, row).trimmed(), series().liste_worker_times))
        zeige_5800(*t);
}

// The first key is the worker's id, the second the period's. Both pass through idValue into plain
// number text before they are compared with the trimmed ids of the lists. The worker's periods are
// loaded first, which shows one of them, and the wanted one is shown over it. An unknown worker
// leaves the page as it is.
void WorkerTimesPage::showFinding(const FindingKeys& keys)
{
    TSeriesState& s = series();
    const QString wid = QString::number(idValue(keys[0]));
    const QString rid = QString::number(idValue(keys[1]));
    for (int i = 0; i < int(s.liste_workers.size()); ++i) {
        if (s.liste_workers[i]->mST_8008_WID.trimmed() != wid)
            continue;
        s.indexworker = i + 1;
        load_5800(i + 1);
        for (const auto& t : s.liste_worker_times)
            if (t->mST_5809_RID.trimmed() == rid)
                zeige_5800(*t);
        return;
    }
}

// Hangs the shown period into the activity tree below its activity. The node is found by the
// chooser's text, so tree and chooser must name an activity alike.
void WorkerTimesPage::relink_worker_time()
{
    TSeriesState& s = series();
    TreeModel& tree2 = *services().activityTree().model();
    TreeNode* node = CB_Activity_5800->currentIndex() >= 0 ? tree2.findByText(CB_Activity_5800->currentText())
                                                           : nullptr;
    const int n = labelNumber(L_5800_lfdnr);
    Tworker_timeList& list = s.liste_worker_times;
    // Only a node of level 1 is accepted as the activity. The period must already be in the list,
    // so number 0 gets no link; the final selection of the tree nodes runs in either case.
    if (node && node->level() == 1 && n >= 1 && n <= int(list.size())) {
        Tworker_timeData& t = *list[n - 1];
        t.mST_5805_AID = QString::number(CB_Activity_5800->currentData().toInt());
        // Period 1 of worker 2 is labelled "[2.1]", followed by the caption and, in round
        // brackets, the shortened begin and end joined by a hyphen.
        const QString label = QLatin1Char('[') + L_Worker_LfdNr->text() + QLatin1Char('.') + L_5800_lfdnr->text() +
                              QStringLiteral("] ") + caption() + QStringLiteral(" (") +
                              shortStamp(t.mST_5820_WORK_BEGIN) + QLatin1Char('-') + shortStamp(t.mST_5821_WORK_END) +
                              QLatin1Char(')');
        s.activityRelation->addActivityChild(tree2, node, label, n, labelNumber(L_Worker_LfdNr),
                                             QStringLiteral("5800"));
        fill_ASG_5800();
    }
    selectTimeNodes();
}

void WorkerTimesPage::RG_5840Click()
{
    // The first item opens the further questions and moves the focus into them; another choice
    // hides them and empties their answers.
    const bool other = RG_5840->ItemIndex() == 0;
    P_RPE_Other_yes->setVisible(other);
    if (other) {
        P_RPE_Other_yes->setFocus();
        return;
    }
    // Answers that no longer apply are not kept hidden and stored.
    reset_combo(CB_5842);
    reset_combo(CB_5846);
    for (TRadioGroup* g : {RG_5843, RG_5844, RG_5848})
        g->setItemIndex(-1);
}

void WorkerTimesPage::CB_Activity_5800Change()
{
    // The activity's times are offered only while both times are empty, so a time already entered
    // is not overwritten.
    if (CB_Activity_5800->currentIndex() < 0 || !noTime(TE_5820) || !noTime(TE_5821))
        return;
    const TActivityData* a =
        TActivityData::findbyaid(CB_Activity_5800->currentData().toInt(), series().liste_activity);
    if (!a)
        return;
    showStamp(DTP_5820, TE_5820, a->mST_5025_AC_TIME_START);
    showStamp(DTP_5821, TE_5821, a->mST_5026_AC_TIME_STOP);
    // Keeps hours and minutes: "07:30:00" becomes "07:30". It is set after the stamps, so the
    // activity's own duration stands even if their change has made calcDuration run.
    E_5822->setText(a->mST_5027_AC_TIME.section(QLatin1Char(':'), 0, 1));
}

// Opens the chooser that gives the shown worker periods in several activities, with the form's
// values as their template. Without activities there is nothing to choose from and the click does
// nothing.
void WorkerTimesPage::SB_Act_5800Click()
{
    TSeriesState& s = series();
    if (s.liste_activity.empty())
        return;
    try {
        // The shown period is committed and saved before the chooser opens, because load_5800
        // below reads the list from the database again and would drop what was not stored.
        SB_OK_5800Click(SB_Act_5800);
        services().SB_SpeichernClick(SB_Act_5800);
        // The template of the times the chooser makes: the form's values.
        auto tmpl = std::make_unique<Tworker_timeData>();
        // Also true for number 0, so the values of a new period serve as a template too. A number
        // beyond the list leaves the template empty.
        if (labelNumber(L_5800_lfdnr) <= int(s.liste_worker_times.size())) {
            tmpl->mST_5801_MID = s.messserieNr;
            tmpl->mST_5808_WID = shownWid();
            cycle.readFields(*tmpl);
        }
        s.worker_time = std::move(tmpl);
        // The worker shown names the chooser's worker, with or without times.
        const QString wid = shownWid();
        if (wid.isEmpty())
            return;
        if (chooseActivities)
            chooseActivities(L_5808_bez->text() + QStringLiteral(": ") + l_worker_bez->toolTip(),
                             QStringLiteral("WID"), wid);
        // Reads back what the chooser has stored before the tree is brought up to date: first the
        // shown period's link, then the links of this kind as a whole.
        load_5800(labelNumber(L_Worker_LfdNr));
        relink_worker_time();
        ActivityLinks(s, *services().activityTree().model()).rebuild({QStringLiteral("5800")});
    } catch (...) {
    }
}

} // namespace kelpo
