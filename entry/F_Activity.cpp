/*
 * Lets the user tick which activities a sample or a worker is linked to, and stores that choice.
 * setWindow() has to name the series first; prepare() then fills one grid row per activity and
 * ticks the links that storedLinks() read. cmdokClick() reads the grid back, reuses the stored
 * record of a linked row or builds a new one, and passes the writing to writeSeries(). Steps for
 * the activity tree are collected meanwhile and run only after the write went through. Column 6
 * carries the activity id that ties a grid row to its record.
 */
#include "entry/F_Activity.h"

#include "controls/TAlignStringGrid.h"
#include "core/TreeModel.h"
#include "controls/TreeView.h"
#include "entry/ActivityLabels.h"
#include "entry/TSeriesState.h"
#include "entry/pages/EntryServices.h"
#include "entry/pages/PageForm.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include <functional>
#include <memory>
#include <vector>

TF_Activity* F_Activity = nullptr;
QString TF_Activity::kind;

TF_Activity::TF_Activity(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("F_Activity"));
    setWindowTitle(QStringLiteral("choose Activity"));
    resize(820, 420);
    auto* v = new QVBoxLayout(this);
    L_titel = new QLabel(this);
    L_titel->setObjectName(QStringLiteral("L_titel"));
    QFont f = L_titel->font();
    f.setBold(true);
    L_titel->setFont(f);
    v->addWidget(L_titel);
    Label39 = new QLabel(QStringLiteral("List of Activity"), this);
    Label39->setObjectName(QStringLiteral("Label39"));
    v->addWidget(Label39);
    ASG_5000 = new kelpo::TAlignStringGrid(this);
    ASG_5000->setObjectName(QStringLiteral("ASG_5000"));
    v->addWidget(ASG_5000, 1);
    // The viewport is watched rather than the dialog, because a scroll bar that comes or goes
    // changes the usable width too.
    ASG_5000->viewport()->installEventFilter(this);
    auto* h = new QHBoxLayout;
    h->addStretch(1);
    cmdok = new QPushButton(QStringLiteral("&ok"), this);
    cmdok->setObjectName(QStringLiteral("cmdok"));
    cmdCancel = new QPushButton(QStringLiteral("Cancel"), this);
    cmdCancel->setObjectName(QStringLiteral("cmdCancel"));
    h->addWidget(cmdok);
    h->addWidget(cmdCancel);
    v->addLayout(h);
    connect(cmdok, &QPushButton::clicked, this, [this] { cmdokClick(); });
    connect(cmdCancel, &QPushButton::clicked, this, [this] { done(2); });
    connect(ASG_5000, &kelpo::TAlignStringGrid::OnCheckBoxClick, this,
            [this](kelpo::TAlignStringGrid*, int c, int r) { ASG_5000CheckBoxClick(c, r); });
}

// The six shares add up to 0.995 and each width is cut to whole pixels, which leaves room for the
// one-pixel seventh column. A viewport of 820 with lines of 1 gives 813 to share: 40, 81, 321 and
// three times 121, 805 in all. Before prepare() has set seven columns there is nothing to fit.
void TF_Activity::fitColumns()
{
    kelpo::TAlignStringGrid& g = *ASG_5000;
    if (g.ColCount() < 7)
        return;
    // The grid lines take their pixels too: the columns fit without a scroll bar.
    const int width = qMax(100, g.viewport()->width() - g.ColCount() * g.GridLineWidth());
    const double shares[6] = {0.05, 0.10, 0.395, 0.15, 0.15, 0.15};
    for (int c = 0; c < 6; ++c)
        g.setColWidths(c, int(width * shares[c]));
    // One pixel hides the activity id from the user while cmdokClick() and linkInTree() can still
    // read it from the cell.
    g.setColWidths(6, 1);
}

bool TF_Activity::eventFilter(QObject* watched, QEvent* e)
{
    if (watched == ASG_5000->viewport() && e->type() == QEvent::Resize)
        fitColumns();
    return QDialog::eventFilter(watched, e);
}

void TF_Activity::setWindow(TSeriesState* series, kelpo::EntryServices* services, QWidget* pages)
{
    series_ = series;
    services_ = services;
    pages_ = pages;
}

QString TF_Activity::labelText(const char* name) const
{
    const QLabel* l = pages_ ? pages_->findChild<QLabel*>(QLatin1String(name)) : nullptr;
    return l ? l->text() : QString();
}

// Gives 0 when the pages are not set, the label is not found or its text is no number.
int TF_Activity::labelNumber(const char* name) const
{
    return labelText(name).trimmed().toInt();
}

// Keeps kind and code for cmdokClick(), so the grid has to be prepared anew for each record.
// series_ must be set by then. The headings come from the labels of the page the record belongs
// to, and a label not found leaves its heading empty.
void TF_Activity::prepare(const QString& code_text, const QString& code_bez, const QString& code)
{
    kind = code_bez;
    code_ = code;
    L_titel->setText(code_text);
    const bool sid = kind == QLatin1String("SID");
    kelpo::TAlignStringGrid& g = *ASG_5000;
    g.setDefaultRowHeight(40);
    g.setColCount(7);
    g.setFixedRows(1);
    g.setFixedCols(1);
    g.setFixedColCheckBox(true);
    fitColumns();
    const TActivityList& acts = series_->liste_activity;
    // Row 0 holds the headings, so activity i stands in row i + 1 and three activities need four
    // rows.
    g.setRowCount(int(acts.size()) + 1);
    g.setRows(0, {QString(), QStringLiteral("Index"), labelText(sid ? "L_Activity_3100" : "L_Activity_5800"),
                  labelText(sid ? "L_3114" : "L_5820"), labelText(sid ? "L_3115" : "L_5821"),
                  labelText(sid ? "L_3016" : "L_5822"), QStringLiteral(" ")});
    for (int c = 1; c <= 6; ++c)
        g.setColColor(c, Qt::white);
    QSet<int> linked;
    // After a failed read the ticks may lack stored links. OK is disabled so that this picture
    // cannot replace what the database holds.
    readFailed_ = !storedLinks(linked);
    cmdok->setEnabled(!readFailed_);
    for (int i = 0; i < int(acts.size()); ++i) {
        const TActivityData& a = *acts[i];
        const QString aid = QString::number(a.mST_5005_AID);
        g.setRows(i + 1, {linked.contains(a.mST_5005_AID) ? QStringLiteral("1") : QStringLiteral("0"),
                          QString::number(a.mlfdNr), a.mActTitel, a.mST_5025_AC_TIME_START, a.mST_5026_AC_TIME_STOP,
                          a.mST_5027_AC_TIME, aid});
    }
}

// The two reads report failure differently: points through the flag, worker times through a null
// pointer. An empty list is a success and means a record without links. Several links to one
// activity become one id in the set.
bool TF_Activity::storedLinks(QSet<int>& aids) const
{
    const QString mid = series_->messserieNr;
    if (kind == QLatin1String("SID")) {
        bool failed = false;
        const auto points = TPoints::load_Point(mid.toInt(), code_.toInt(), &failed);
        for (const auto& p : *points)
            aids.insert(p->mST_3105_AID);
        return !failed;
    }
    const auto times = Tworker_timeData::getworker_time(mid, QString(), code_);
    if (!times)
        return false;
    for (const auto& t : *times)
        aids.insert(t->mST_5805_AID.toInt());
    return true;
}

int TF_Activity::activity(const QString& code_text, const QString& code_bez, const QString& code)
{
    prepare(code_text, code_bez, code);
    return exec();
}

void TF_Activity::ASG_5000CheckBoxClick(int, int ARow)
{
    // The cell already holds the new state here, so "0" means the tick was just taken away. Any
    // answer but 1 puts it back.
    if (ASG_5000->Cells(0, ARow) != QLatin1String("0"))
        return;
    const QString text = ASG_5000->Cells(2, 0) + QLatin1Char(' ') + ASG_5000->Cells(1, ARow) + QLatin1Char(' ')
                         + kelpo::message(25);
    if (kelpo::showMessage(text, 2, 3, 15) != 1)
        ASG_5000->setCells(0, ARow, QStringLiteral("1"));
}

// `first` is the record's own number and i the number of the link within it. When the activity is
// not in the series' list, nothing is added and only the selection is attempted.
void TF_Activity::linkInTree(int row, int i, int first, const QString& type, const QString& start,
                             const QString& stop)
{
    kelpo::TreeModel& tree2 = *services_->activityTree().model();
    const kelpo::TreeNode* nav = services_->selectedNode();
    const QString caption = nav ? nav->firstLine() : QString();
    const TActivityData* a = TActivityData::findbyaid(ASG_5000->Cells(6, row).toInt(), series_->liste_activity);
    if (a) {
        const QString label = kelpo::ActivityLabels::itemLabel(first, i, caption, start, stop);
        kelpo::ActivityLabels::addTo(*series_->activityRelation, tree2, a->mActivityconnection, nav, label, i, first,
                                     type);
    }
    kelpo::ActivityLabels::selectItem(tree2, first, i, caption);
}

void TF_Activity::cmdokClick()
{
    if (!series_ || !services_) {
        done(1);
        return;
    }
    // Links that could not be read are neither kept nor deleted by a guess.
    if (readFailed_) {
        done(2);
        return;
    }
    TSeriesState& s = *series_;
    kelpo::TreeModel& tree2 = *services_->activityTree().model();
    const QString mid = s.messserieNr;
    int i = 0;
    // The activity tree shows the links once they are stored; a refused
    // write leaves tree and ticks as they are.
    std::vector<std::function<void()>> showLinks;
    // The tree node of a ticked row, with its activity's times as they are now.
    auto showLink = [&](int r, int i, int f, const QString& type, int aid) {
        const TActivityData* a = TActivityData::findbyaid(aid, s.liste_activity);
        showLinks.push_back([this, r, i, f, type, start = a ? a->mST_5025_AC_TIME_START : QString(),
                             stop = a ? a->mST_5026_AC_TIME_STOP : QString()] {
            linkInTree(r, i, f, type, start, stop);
        });
    };
    // Stays empty for a kind other than WID and SID; OK then closes with 1 and writes nothing.
    std::function<void()> write;
    if (kind == QLatin1String("WID")) {
        const int f = labelNumber("L_Worker_LfdNr");
        // The worker's stored periods; a new one takes the series and the
        // worker passed, never another worker's.
        std::unique_ptr<Tworker_timeList> stored = Tworker_timeData::getworker_time(mid, QString(), code_);
        if (!stored) {
            done(2);
            return;
        }
        // Has to be the first step: it clears the worker's old nodes, and the steps collected in
        // the loop add the new ones.
        showLinks.push_back([&s, &tree2, f] { s.activityRelation->deleteChilds(tree2, QStringLiteral("5800"), f); });
        // std::function needs a callable that can be copied, so the list of records is shared with
        // the write instead of moved into it.
        auto links = std::make_shared<Tworker_timeList>();
        // The window's current period serves as a pattern only when it belongs to this worker;
        // otherwise a new record starts blank.
        const Tworker_timeData* tmpl =
            s.worker_time && s.worker_time->mST_5808_WID == code_ ? s.worker_time.get() : nullptr;
        for (int r = 1; r < ASG_5000->RowCount(); ++r) {
            if (ASG_5000->Cells(0, r) != QLatin1String("1"))
                continue;
            const QString aid = ASG_5000->Cells(6, r);
            auto rec = std::make_unique<Tworker_timeData>();
            // A row linked before keeps its stored values, times included, and gets nothing but a
            // new number. The grid's times go into new records alone.
            const Tworker_timeData* found = Tworker_timeData::findworker_time(code_, aid, *stored);
            if (found) {
                *rec = *found;
            } else {
                if (tmpl)
                    *rec = *tmpl;
                rec->mST_5801_MID = mid;
                rec->mST_5808_WID = code_;
                rec->mST_5805_AID = aid;
                rec->mST_5820_WORK_BEGIN = ASG_5000->Cells(3, r);
                rec->mST_5821_WORK_END = ASG_5000->Cells(4, r);
                rec->mST_5822_WORKING_TIME = ASG_5000->Cells(5, r);
            }
            ++i;
            // Numbers follow the ticked rows, not the grid rows: with rows 2 and 5 ticked the
            // links become 1 and 2.
            rec->mST_5809_RID = QString::number(i);
            showLink(r, i, f, QStringLiteral("5800"), aid.toInt());
            links->push_back(std::move(rec));
        }
        // An empty list carries no series or worker to save for, so taking away the last tick goes
        // through the delete call, which is given both.
        write = [this, links, mid] {
            if (links->empty())
                Tworker_timeData::deleteworker_time(mid, QString(), code_);
            else
                Tworker_timeData::saveworker_time(*links);
        };
    } else if (kind == QLatin1String("SID")) {
        const int f = labelNumber("L_LFDNR_FirstOrder_3100");
        const int sid = code_.toInt();
        // The points of the sample passed, whatever sample `points` was last.
        bool failed = false;
        const std::unique_ptr<TPointsList> stored = TPoints::load_Point(mid.toInt(), sid, &failed);
        if (failed) {
            done(2);
            return;
        }
        showLinks.push_back([&s, &tree2, f] { s.activityRelation->deleteChilds(tree2, QStringLiteral("3100"), f); });
        const TSampleData* sample = TSampleData::findSamplebyID(s.liste_Samples, sid);
        // As with the worker, the current point is a pattern only if it belongs to this sample.
        const TPoints* tmpl = s.points && s.points->mST_3103_SID == sid ? s.points.get() : nullptr;
        auto links = std::make_shared<TPointsList>();
        for (int r = 1; r < ASG_5000->RowCount(); ++r) {
            if (ASG_5000->Cells(0, r) != QLatin1String("1"))
                continue;
            const int aid = ASG_5000->Cells(6, r).toInt();
            auto p = std::make_unique<TPoints>();
            const TPoints* found = TPoints::findPoint(*stored, sid, aid);
            if (found) {
                *p = *found;
            } else {
                if (tmpl) {
                    *p = *tmpl;
                } else {
                    // Only a point built without a pattern gets these -1 values; a copied one
                    // keeps those of the pattern.
                    p->mST_3130_FUNCTION = p->mST_3140_DIST_SOURCE = p->mST_3142_DIST_WORKER = -1;
                    p->mST_3144_DIST_VENTIL = p->mST_3152_NEARFIELD = p->mST_3132_SECSOURCE = -1;
                }
                p->mST_3101_MID = mid.toInt();
                p->mST_3103_SID = sid;
                // A new point takes the sample's place and times over whatever the pattern held.
                // With no sample found, the pattern's values remain.
                if (sample) {
                    p->mST_3102_MP_ID = sample->mST_3002_MPID;
                    p->mST_3114_SAMP_START = sample->mST_3014_SAMP_START;
                    p->mST_3115_SAMP_STOP = sample->mST_3015_SAMP_STOP;
                }
                // These are the activity's times from the grid, kept beside the sample's start and
                // stop set above.
                p->mST_3125_AC_TIMESTART = ASG_5000->Cells(3, r);
                p->mST_3126_AC_TIMESTOP = ASG_5000->Cells(4, r);
            }
            ++i;
            // The link number is written twice, and both fields have to stay equal; stored points
            // are renumbered here as well.
            p->mST_3104_AID_LINK_RID = i;
            p->mST_3105_AID = aid;
            p->mLfdNr = i;
            showLink(r, i, f, QStringLiteral("3100"), aid);
            links->push_back(std::move(p));
        }
        write = [links, mid, sid] {
            if (links->empty())
                TPoints::delete_Point(mid.toInt(), sid, 0);
            else
                TPoints::save_Point(*links);
        };
    }
    // The links are a write of the series: under its claim, as a save is.
    if (write && !services_->writeSeries(write))
        return;   // the window said why; the ticks stay for another try or Cancel
    // Order matters: the clearing step comes first, then one step per ticked row in grid order.
    // Each ends in selectItem(), the last one for the last ticked row.
    for (const auto& step : showLinks)
        step();
    done(1);
}
