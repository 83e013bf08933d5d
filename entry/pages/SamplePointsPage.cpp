// The sample points page's record cycle, show, stepping between samples and
// the links of a point to the activities (the page's controls are built with
// the samples page's in SamplesPage.cpp).
#include "entry/pages/SamplesPage.h"
#include "core/DbErrors.h"

#include "controls/DateTimeValue.h"
#include "controls/TAlignStringGrid.h"
#include "controls/TDateEdit.h"
#include "controls/TRadioGroup.h"
#include "controls/TTimeEdit.h"
#include "controls/TXEdit.h"
#include "controls/Meldung.h"
#include "core/TreeModel.h"
#include "controls/TreeView.h"
#include "core/Uebersetzer.h"
#include "entry/ActivityLabels.h"
#include "entry/ActivityLinks.h"
#include "entry/ComboBox.h"
#include "entry/TSeriesState.h"
#include "entry/pages/ActivitiesPage.h"
#include "entry/pages/EntryServices.h"
#include "entry/pages/PageForm.h"
#include "platform/Abort.h"
#include "platform/Messenger.h"

#include <QLabel>
#include <QLineEdit>
#include <QToolButton>

#include <algorithm>
#include <exception>

namespace kelpo {

namespace {

// A box counts as filled when it holds something other than the empty value and that value
// converts to a valid time. The cycle's check and SB_OK_3100Click both decide with it.
bool hasTime(const TTimeEdit* e)
{
    return !isEmptyDateTime(e->Zeit()) && toQTime(e->Zeit()).isValid();
}

// A code text that is empty or not a number gives -1, so that a missing choice stays different
// from a real code 0.
int positionCode(const QComboBox* combo, const CodeList& list)
{
    bool ok = false;
    const int code = codeByPosition(combo, list).trimmed().toInt(&ok);
    return ok ? code : -1;
}

void warn(int n)
{
    showMessage(message(n), 1, 3);
}

} // namespace

// Ties the record cycle to the address of liste_Points and to widget pointers, so the controls
// must exist before this runs. The lambdas call series() when they run, not when they are set.
void SamplePointsPage::setUpCycle()
{
    auto& c = cycle;
    TSeriesState& s = series();
    c.list = &s.liste_Points;
    c.number = L_3102_lfdnr;
    c.okButton = SB_OK_3100;
    c.firstField = CB_Activity_3100;
    c.leftMinimum = 1;
    c.form = this;
    // The sample's and the activity's times are theirs, shown here: a change
    // of them does not make the point another one.
    c.notOfRecord = {DTP_3114, TE_3114, DTP_3115, TE_3115, DTP_3125, TE_3125, DTP_3126, TE_3126};
    c.idOf = [](const TPoints& r) { return QString::number(r.mST_3104_AID_LINK_RID); };
    c.noun = QStringLiteral("Sample point");
    // Sample id and link id together, for example "12/5" for link 5 of sample 12.
    c.keyOf = [](const TPoints& r) {
        return QString::number(r.mST_3103_SID) + QLatin1Char('/') + QString::number(r.mST_3104_AID_LINK_RID);
    };
    c.parentKey = [this] {
        const TSampleData* sample = parentSample();
        return sample ? QString::number(sample->mST_3003_SID) : QString();
    };
    c.setId = [](TPoints& r, const QString& id) { r.mST_3104_AID_LINK_RID = id.toInt(); };
    c.setRunning = [](TPoints& r, int n) { r.mLfdNr = n; };
    c.seriesId = [this] { return series().messserieNr; };
    // Two unsaved points never share a link id: the larger of the stored
    // and the listed next id.
    c.nextId = [this] {
        // With 8 from getmax_RID and listed points carrying 8 and 9, the loop raises next to 10.
        // The lower bound of 1 keeps an empty series from handing out 0.
        int next = TPoints::getmax_RID(series().messserieNr.toInt());
        for (const auto& p : series().liste_Points)
            next = std::max(next, p->mST_3104_AID_LINK_RID + 1);
        return QString::number(std::max(next, 1));
    };
    c.check = [this](QObject* sender) {
        if (CB_Activity_3100->currentIndex() < 0) {
            refuseActivity();
            if (sender == SB_OK_3100 && CB_Activity_3100->isVisible())
                CB_Activity_3100->setFocus();
            return false;
        }
        if (!hasTime(TE_3114) || !hasTime(TE_3115)) {
            warn(44);
            return false;
        }
        const TSampleData* sample = parentSample();
        const int aid = CB_Activity_3100->currentData().toInt();
        // The same activity may be linked to a sample once. Finding the shown point itself is no
        // conflict, which is why the running numbers are compared: point 2 taking the activity of
        // point 1 is refused, point 1 committed again is not.
        if (sample && CB_Activity_3100->currentData().isValid() && !series().liste_Points.empty()) {
            const TPoints* twin = TPoints::findPoint(series().liste_Points, sample->mST_3003_SID, aid);
            if (twin && twin->mLfdNr > 0 && twin->mLfdNr != cycleNumber(L_3102_lfdnr)) {
                showMessage(L_FirstOrder_3100->text() + QStringLiteral(": ") + L_LFDNR_FirstOrder_3100->text()
                                + QStringLiteral(" & ") + L_Activity_3100->text() + QStringLiteral(": ")
                                + QString::number(aid) + QLatin1Char(' ') + message(11),
                            1, 2);
                return false;
            }
        }
        return true;
    };
    c.afterCommit = [this](TPoints& p, bool appended) {
        TSeriesState& st = series();
        services().setCancelEnabled(true);
        const TSampleData* sample = parentSample();
        // An appended point takes its ids from the shown sample, while an existing one keeps the
        // ids it has.
        if (appended && sample) {
            p.mST_3102_MP_ID = sample->mST_3002_MPID;
            p.mST_3103_SID = sample->mST_3003_SID;
        }
        p.mST_3101_MID = st.messserieNr.toInt();
        if (sample) {
            p.mST_3114_SAMP_START = sample->mST_3014_SAMP_START;
            p.mST_3115_SAMP_STOP = sample->mST_3015_SAMP_STOP;
        }
        // The activity's times with their dates: the boxes show only the
        // time of day, which is no timestamp.
        {
            // The combo's position serves as index into liste_activity, so both must have the same
            // order. Outside the list the times become empty instead of keeping those of an
            // earlier activity.
            const int i = CB_Activity_3100->currentIndex();
            const TActivityList& acts = st.liste_activity;
            const bool act = i >= 0 && i < int(acts.size());
            p.mST_3125_AC_TIMESTART = act ? acts[i]->mST_5025_AC_TIME_START : QString();
            p.mST_3126_AC_TIMESTOP = act ? acts[i]->mST_5026_AC_TIME_STOP : QString();
        }
        p.mST_3130_FUNCTION = positionCode(CB_3130, CodeList(services().codeList(3130)));
        p.mST_3140_DIST_SOURCE = positionCode(CB_3140, CodeList(services().codeList(3140)));
        p.mST_3142_DIST_WORKER = positionCode(CB_3142, CodeList(services().codeList(3142)));
        p.mST_3144_DIST_VENTIL = positionCode(CB_3144, CodeList(services().codeList(3144)));
        // Empty is no secondary source (-1, stored as NULL), not 0.
        p.mST_3132_SECSOURCE = XED_3132->text().trimmed().isEmpty() ? -1 : XED_3132->text().trimmed().toInt();
        {
            bool ok = false;
            const int code = CodeList(services().codeList(3152)).codeAt(RG_3152->ItemIndex()).toInt(&ok);
            p.mST_3152_NEARFIELD = ok ? code : -1;
        }
        fill_ASG_3100();
        // The point's nodes show its sample's times.
        TreeModel& tree2 = *services().activityTree().model();
        // selectItem leaves its matches in tree2.selected(), which the loop below then relabels.
        // The sample's times must already be in p, since the label is made from them.
        const int first = cycleNumber(L_LFDNR_FirstOrder_3100);
        const QString caption = services().selectedNode() ? services().selectedNode()->firstLine() : QString();
        selectedActivityNode = ActivityLabels::selectItem(tree2, first, p.mLfdNr, caption);
        for (TreeNode* n : tree2.selected())
            n->setFirstLine(ActivityLabels::itemLabel(first, p.mLfdNr, caption, p.mST_3114_SAMP_START,
                                                      p.mST_3115_SAMP_STOP));
    };
    c.clear = [this] { clear_3100(); };
    c.showExtra = [this](TPoints& p) { zeige_3100(p); };
    c.cancelAtZero = [this] { load(); };
}

// The index counts from 1, so sample 1 is element 0. An index of 0 or beyond the list gives null,
// and callers have to test for it. The list keeps ownership of the sample.
TSampleData* SamplePointsPage::parentSample() const
{
    const TSeriesState& s = series();
    const int p = s.indexsample;
    return p >= 1 && p <= int(s.liste_Samples.size()) ? s.liste_Samples[p - 1].get() : nullptr;
}

void SamplePointsPage::refuseActivity()
{
    // The way out the message names: the toolbar's Cancel drops the point.
    services().setCancelEnabled(true);
    EntryServices& w = services();
    showMessage(CB_Activity_3100->currentIndex() < 0
                    ? ActivitiesPage::noActivityMessage(w, series(), CB_Activity_3100, SpeedButton3)
                    : ActivitiesPage::noActivityTimesMessage(w, series(), CB_Activity_3100),
                1, 3);
}

// clear_3100 drops both choices, so sample and first activity are chosen after it. markBlank comes
// last, so that these preset values do not count as typed input.
void SamplePointsPage::showNoPoint()
{
    L_3102_lfdnr->setText(QStringLiteral("0"));
    clear_3100();
    fillSampleCombo();
    if (const TSampleData* sample = parentSample())
        CB_3103->setCurrentIndex(CB_3103->findData(sample->mST_3003_SID));
    if (!series().liste_activity.empty() && CB_Activity_3100->count() > 0)
        CB_Activity_3100->setCurrentIndex(0);
    showActivityTimes();
    cycle.markBlank();
}

// Empties the activity's times and the two choosers. The code boxes, the secondary source and the
// sample's times are left as they are, so a caller that wants them changed must set them itself.
void SamplePointsPage::clear_3100()
{
    setStampOf(DTP_3125, TE_3125, QString());
    setStampOf(DTP_3126, TE_3126, QString());
    CB_3103->setCurrentIndex(-1);
    CB_Activity_3100->setCurrentIndex(-1);
}

void SamplePointsPage::zeige_3100(TPoints& point)
{
    TSeriesState& s = series();
    clear_3100();
    const int samples = int(s.liste_Samples.size());
    const int p = s.indexsample;
    // With three samples and the third shown, Up is off and Down is on.
    SB_Order_Up_3100->setEnabled(p < samples);
    SB_Order_Down_3100->setEnabled(p >= 2);
    TSampleData* sample = parentSample();
    if (sample)
        L_LFDNR_FirstOrder_3100->setText(QString::number(sample->mLfdnr));

    fillSampleCombo();

    // An activity id of 0 means no link and shows no choice. An id the chooser lacks gives -1 from
    // findData and ends the same way.
    const int at = CB_Activity_3100->findData(point.mST_3105_AID);
    CB_Activity_3100->setCurrentIndex(point.mST_3105_AID > 0 ? at : -1);
    L_3102_lfdnr->setText(QString::number(point.mLfdNr));
    CB_3103->setCurrentIndex(CB_3103->findData(point.mST_3103_SID));
    // The boxes are the sample's times (not typed here); the point's row
    // takes them when the point is committed (OK, or leaving it typed into),
    // never on a look, so that a look stores nothing.
    if (sample) {
        E_3102->setText(sample->mST_3007_MP_NAME);
        setStampOf(DTP_3114, TE_3114, sample->mST_3014_SAMP_START);
        setStampOf(DTP_3115, TE_3115, sample->mST_3015_SAMP_STOP);
    }
    // Reads the chooser's current position, so it has to follow the choice made above.
    showActivityTimes();
    EntryServices& w = services();
    selectCode(CB_3130, CodeList(w.codeList(3130)), QString::number(point.mST_3130_FUNCTION));
    selectCode(CB_3140, CodeList(w.codeList(3140)), QString::number(point.mST_3140_DIST_SOURCE));
    selectCode(CB_3142, CodeList(w.codeList(3142)), QString::number(point.mST_3142_DIST_WORKER));
    selectCode(CB_3144, CodeList(w.codeList(3144)), QString::number(point.mST_3144_DIST_VENTIL));
    RadioGroupAdapter near(RG_3152);
    selectCode(near, CodeList(w.codeList(3152)), QString::number(point.mST_3152_NEARFIELD));
    XED_3132->setText(point.mST_3132_SECSOURCE < 0 ? QString() : QString::number(point.mST_3132_SECSOURCE));
    fill_ASG_3100();
    if (TreeNode* nav = w.selectedNode())
        selectedActivityNode = ActivityLabels::selectItem(*w.activityTree().model(),
                                                          cycleNumber(L_LFDNR_FirstOrder_3100), point.mLfdNr,
                                                          nav->firstLine());
}

// Without afresh, an equal number of items is taken as proof that the combo is up to date. A
// caller that needs changed texts taken over passes true, as load does.
void SamplePointsPage::fillSampleCombo(bool afresh)
{
    const TSeriesState& s = series();
    if (!afresh && CB_3103->count() == int(s.liste_Samples.size()))
        return;
    QStringList& lines = services().codeList(3103);
    lines = QStringList{QStringLiteral("-1")};
    QStringList texts;
    QVariantList ids;
    texts.reserve(qsizetype(s.liste_Samples.size()));
    ids.reserve(qsizetype(s.liste_Samples.size()));
    for (const auto& sm : s.liste_Samples) {
        // A sample without a number of its own is listed by its running number: running number 3
        // with id 17 gives the line "3=17".
        const QString text = sm->mST_3012_ORGSAMPNO.isEmpty() ? QString::number(sm->mLfdnr) : sm->mST_3012_ORGSAMPNO;
        lines << text + QLatin1Char('=') + QString::number(sm->mST_3003_SID);
        texts << text;
        ids << sm->mST_3003_SID;
    }
    setComboItems(CB_3103, texts, ids);
}

void SamplePointsPage::showActivityTimes()
{
    const int i = CB_Activity_3100->currentIndex();
    const TActivityList& acts = series().liste_activity;
    if (i < 0 || i >= int(acts.size())) {
        setStampOf(DTP_3125, TE_3125, QString());
        setStampOf(DTP_3126, TE_3126, QString());
        return;
    }
    setStampOf(DTP_3125, TE_3125, acts[i]->mST_5025_AC_TIME_START);
    setStampOf(DTP_3126, TE_3126, acts[i]->mST_5026_AC_TIME_STOP);
}

// Row 0 is the header and point i stands in row i + 1, so the shown running number can be used
// directly as the row to select. An activity missing from liste_activity leaves its cell empty.
void SamplePointsPage::fill_ASG_3100()
{
    const TSeriesState& s = series();
    for (int r = 1; r < ASG_3100->RowCount(); ++r)
        for (int c = 0; c < 7 && c < ASG_3100->ColCount(); ++c)
            ASG_3100->setCells(c, r, QString());
    fitGridRows(ASG_3100, int(s.liste_Points.size()));
    const CodeList functions(services().codeList(3130));
    const CodeList near(services().codeList(3152));
    for (int i = 0; i < int(s.liste_Points.size()); ++i) {
        const TPoints& p = *s.liste_Points[i];
        const TActivityData* a = TActivityData::findbyaid(p.mST_3105_AID, s.liste_activity);
        ASG_3100->setRows(i + 1, {QString::number(p.mLfdNr), a ? QString::number(a->mlfdNr) : QString(),
                                  L_Bezeichnung_FirstOrder_3100->text(),
                                  functions.textOfCode(QString::number(p.mST_3130_FUNCTION)),
                                  near.textOfCode(QString::number(p.mST_3152_NEARFIELD)), p.mST_3114_SAMP_START,
                                  p.mST_3115_SAMP_STOP});
    }
    const int n = cycleNumber(L_3102_lfdnr);
    if (n >= 1 && n < ASG_3100->RowCount())
        ASG_3100->setRow(n);
}

bool SamplePointsPage::takeOnlyActivity()
{
    return ActivityWait::chooseOnly(CB_Activity_3100, series());
}

// Runs for OK and also, with another button as sender, before the page moves on. A refusal then
// has to stop the caller's move, which the SilentAbort does; for OK itself a plain return is
// enough.
void SamplePointsPage::SB_OK_3100Click(QObject* sender)
{
    // No sample: nothing typed is nothing to commit; input is refused, never dropped.
    if (cycleNumber(L_LFDNR_FirstOrder_3100) == 0) {
        if (cycle.untouched())
            return;
        refuseWithoutParent(services(), message(40));
        if (sender != SB_OK_3100)
            throw SilentAbort();
        return;
    }
    const int n = cycleNumber(L_3102_lfdnr);
    // A number of 0 or one beyond the list marks a new point: with two points listed, number 3 is
    // new. When begin takes the point over, nothing is committed here.
    if (activityWait.begin(sender, series(), CB_Activity_3100, n == 0 || n > cycle.count(), !cycle.untouched()))
        return;
    if (n == 0 && !hasTime(TE_3125) && !hasTime(TE_3126)) {
        // An untouched new point is left without a word; one typed into is
        // refused like OK refuses it. Name what is really missing: the
        // activity, or its times.
        if (sender != SB_OK_3100 && cycle.untouched())
            return;
        refuseActivity();
        if (sender != SB_OK_3100)
            throw SilentAbort();
        return;
    }
    // Null means the commit was refused, and then no link may be made. On success the activity is
    // linked first and the row shown afterwards, so that the boxes reflect what the linking wrote
    // into it.
    TPoints* p = cycle.commit(sender);
    if (!p)
        return;
    SB_3100_addtoClick(sender);
    if (TPoints* shown = cycle.row(cycleNumber(L_3102_lfdnr)))
        zeige_3100(*shown);
}

// The result is true whenever it returns at all. A refusal reaches the caller as an exception that
// skips the rest of its step, so callers need a handler.
bool SamplePointsPage::saveFirst(QObject* sender)
{
    // The window's Save (which commits the shown point first), so that its
    // plausibility rerun follows; a refused point or a failed save aborts
    // silently after its own message.
    services().SB_SpeichernClick(sender);
    return true;
}

void SamplePointsPage::SB_New_3100Click()
{
    try {
        if (!saveFirst(SB_New_3100))
            return;
        // The new point gets a number one past the list, such as 4 after three points, and a grid
        // row to match. It joins the list when it is committed; until then that number is what
        // marks it as new.
        fitGridRows(ASG_3100, cycle.count() + 1);
        L_3102_lfdnr->setText(QString::number(cycle.count() + 1));
        clear_3100();
        if (const TSampleData* sample = parentSample())
            CB_3103->setCurrentIndex(CB_3103->findData(sample->mST_3003_SID));
        cycle.markBlank();
        if (CB_Activity_3100->isVisible())
            CB_Activity_3100->setFocus();
    } catch (const SilentAbort&) {
    } catch (const std::exception& e) {
        showError(e);
    }
}

void SamplePointsPage::SB_Right_3100Click()
{
    try {
        if (series().liste_Points.empty())
            return;
        // Commits the shown point before moving. A refusal throws and ends in the handler below,
        // so the page stays on this point. The number is read after the commit, and on the last
        // point nothing moves.
        SB_OK_3100Click(SB_Right_3100);
        const int n = cycleNumber(L_3102_lfdnr);
        if (n < cycle.count())
            cycle.show(n + 1);
    } catch (...) {
    }
}

void SamplePointsPage::SB_Left_3100Click()
{
    try {
        if (series().liste_Points.empty())
            return;
        SB_OK_3100Click(SB_Left_3100);
        int n = cycleNumber(L_3102_lfdnr);
        if (n > 1)
            --n;
        // Clamped to the list: from point 1 it shows 1 again, and a number of 5 with three points
        // leads to 3.
        cycle.show(std::min(std::max(n, 1), cycle.count()));
    } catch (...) {
    }
}

void SamplePointsPage::ASG_3100DblClick()
{
    const int line = ASG_3100->Row();
    if (line < 1 || ASG_3100->Cells(0, line).trimmed().isEmpty())
        return;
    // The point is looked up by the running number in column 0 and not by the grid row.
    if (TPoints* p = TPoints::findPointbyLfdnr(series().liste_Points, ASG_3100->Cells(0, line).trimmed().toInt()))
        cycle.show(p->mLfdNr);
}

void SamplePointsPage::SB_Order_Up_3100Click()
{
    stepSample(1, SB_Order_Up_3100);
}

void SamplePointsPage::SB_Order_Down_3100Click()
{
    stepSample(-1, SB_Order_Down_3100);
}

void SamplePointsPage::stepSample(int step, QObject* sender)
{
    TSeriesState& s = series();
    try {
        if (!saveFirst(sender))
            return;
        if (step < 0)
            services().setCancelEnabled(false);
        const int samples = int(s.liste_Samples.size());
        // Stops at both ends: with three samples, a step of 1 from the second leads to the third
        // and from there nowhere. load takes the sample from lfdnrRelationTreeFirstOrder, so
        // setting indexsample alone would not move the page.
        if (samples > 0 && (step > 0 ? s.indexsample < samples : s.indexsample > 1)) {
            s.indexsample += step;
            s.lfdnrRelationTreeFirstOrder = s.indexsample;
            s.lfdNrRelationTree = 1;
            load();
        }
        SB_Order_Up_3100->setEnabled(s.indexsample < samples);
        SB_Order_Down_3100->setEnabled(s.indexsample > 1);
    } catch (const SilentAbort&) {
    } catch (const std::exception& e) {
        showError(e);
    }
}

// Carries the chosen activity into the point's row and into the activity tree. Without a choice it
// takes the link out of both.
void SamplePointsPage::SB_3100_addtoClick(QObject*)
{
    if (CB_Activity_3100->count() == 0)
        return;
    TSeriesState& s = series();
    EntryServices& w = services();
    TreeModel& tree2 = *w.activityTree().model();
    const TreeNode* nav = w.selectedNode();
    const QString caption = nav ? nav->firstLine() : QString();
    const int first = cycleNumber(L_LFDNR_FirstOrder_3100);
    const int n = cycleNumber(L_3102_lfdnr);
    TPoints* point = cycle.row(n);

    if (CB_Activity_3100->currentIndex() < 0) {
        if (point)
            point->mST_3105_AID = 0;
        // Out of the relation list as well (without renumbering), so that
        // no redraw brings the link back while the point has no activity.
        ActivityLabels::selectItem(tree2, first, n, caption);
        const size_t found = tree2.selected().size();
        // Each pass searches anew, because a deletion changes the tree the last result came from.
        // The count taken beforehand bounds the loop even if a node should stay.
        for (size_t k = 0; k < found; ++k) {
            const TreeNode* current = ActivityLabels::selectItem(tree2, first, n, caption);
            if (!current)
                break;
            s.activityRelation->deleteChild(tree2, current, QStringLiteral("3100"), n, first, true);
        }
        selectedActivityNode = nullptr;
        return;
    }
    if (s.liste_Points.empty())
        return;
    // Without a tree node for the chosen activity the row keeps the activity id it had, so row and
    // tree change together.
    if (TreeNode* a = ActivityLabels::activityNode(tree2, CB_Activity_3100->currentText(), nav)) {
        if (point) {
            point->mST_3105_AID = CB_Activity_3100->currentData().toInt();
            if (const TActivityData* act = TActivityData::findbyaid(point->mST_3105_AID, s.liste_activity)) {
                point->mST_3125_AC_TIMESTART = act->mST_5025_AC_TIME_START;
                point->mST_3126_AC_TIMESTOP = act->mST_5026_AC_TIME_STOP;
            }
            const QString label =
                ActivityLabels::itemLabelShort(first, n, caption, point->mST_3114_SAMP_START, point->mST_3115_SAMP_STOP);
            s.activityRelation->addActivityChild(tree2, a, label, n, first, QStringLiteral("3100"));
        }
    }
    selectedActivityNode = ActivityLabels::selectItem(tree2, first, n, caption);
}

void SamplePointsPage::SB_Act_3100Click()
{
    TSeriesState& s = series();
    if (s.liste_activity.empty())
        return;
    try {
        // The point is committed and saved before the chooser opens, and load then reads the
        // points again. A refusal on the way jumps to the handler, and the chooser does not open.
        SB_OK_3100Click(SB_Act_3100);
        if (!saveFirst(SB_Act_3100))
            return;
        const TSampleData* sample = parentSample();
        if (!sample)
            return;
        if (showActivityChooser)
            showActivityChooser(L_FirstOrder_3100->text() + QStringLiteral(": ") + L_Bezeichnung_FirstOrder_3100->text(),
                                QStringLiteral("SID"), QString::number(sample->mST_3003_SID));
        load();
        // The sample links of the tree anew from the database; the shown
        // sample's points stay in liste_Points.
        TreeModel& tree2 = *services().activityTree().model();
        // The links of all samples go before the rebuild, so that it does not add to old ones.
        for (int i = 1; i <= int(s.liste_Samples.size()); ++i)
            s.activityRelation->deleteChilds(tree2, QStringLiteral("3100"), i);
        ActivityLinks(s, tree2).rebuild({QStringLiteral("3100")});
    } catch (...) {
    }
}

void SamplePointsPage::CB_Activity_3100Select()
{
    showActivityTimes();
}

void SamplePointsPage::cancel(QObject*)
{
    cycle.cancel();
}

} // namespace kelpo
