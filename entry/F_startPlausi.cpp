// The plausibility panel of the entry window: the check shown as the tree
// tv_plausi (and the table ASG_plausi), going from a finding to its page,
// record and field, expanding, collapsing, closing and the text search.
#include "entry/F_start.h"

#include "controls/TAlignStringGrid.h"
#include "controls/TDateEdit.h"
#include "controls/TRadioGroup.h"
#include "controls/TTimeEdit.h"
#include "core/KelpoSession.h"
#include "core/PlausiCheck.h"
#include "entry/pages/EntryPage.h"
#include "controls/TranslateControls.h"
#include "core/TreeModel.h"
#include "controls/TreeView.h"
#include "core/Uebersetzer.h"
#include "platform/Abort.h"
#include "controls/GuardedApplication.h"
#include "platform/Messenger.h"

#include <QApplication>
#include <QComboBox>
#include <QEvent>
#include <QGroupBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTabWidget>
#include <QTextEdit>
#include <QToolButton>
#include <QTreeWidget>

namespace {

// The row of the findings table a node shows (its TValue).
constexpr int kRowRole = Qt::UserRole;
// Its absolute index in the tree.
constexpr int kIndexRole = Qt::UserRole + 1;

// The panel's own names for the search direction; searchPlausi translates them to
// kelpo::PlausiSearch, and anything other than kUp or kDown searches with wrap-around.
enum SearchHow { kWrap, kDown, kUp };

// The default cursor whenever the mouse comes over the tree or a command
// button, or the tree gets the focus.
class CursorReset : public QObject {
public:
    // The window is also the QObject parent, so the filter is deleted with it and window_ cannot
    // outlive its target.
    CursorReset(TF_start* window) : QObject(window), window_(window) {}
    bool eventFilter(QObject*, QEvent* e) override
    {
        switch (e->type()) {
        case QEvent::Enter:
        case QEvent::MouseMove:
        case QEvent::FocusIn:
            window_->resetScreenCursor();
            break;
        default:
            break;
        }
        // False passes the event on: the filter only watches, and the tree and buttons still react
        // as usual.
        return false;
    }

private:
    TF_start* window_;
};

// The navigation node of each tab of a finding.
int navigationTag(int tab)
{
    // The cases are the page tags a finding carries as text; "3100", for example, arrives here as
    // 3100 and gives kSamplePoints. A tab without a case gives 0, and plausiShowFinding hands that
    // to the node lookup like any other value.
    switch (tab) {
    case 1: return TTreeMaker::kMeasurement;
    case 1000: return TTreeMaker::kPremise;
    case 2000: return TTreeMaker::kLocations;
    case 3000: return TTreeMaker::kSamples;
    case 3100: return TTreeMaker::kSamplePoints;
    case 4000: return TTreeMaker::kRmm;
    case 5000: return TTreeMaker::kActivities;
    case 5100: return TTreeMaker::kSecondSources;
    case 5800: return TTreeMaker::kWorkerTimes;
    case 7000: return TTreeMaker::kMaterials;
    case 5300: return TTreeMaker::kUsedMaterials;
    case 8000: return TTreeMaker::kWorkers;
    default: return 0;
    }
}

bool isFieldControl(const QWidget* w)
{
    // Group boxes and radio groups count as fields themselves, so a finding can point at a whole
    // group. Labels do not, and so cannot be taken for the field when they carry the same tag.
    return qobject_cast<const QPlainTextEdit*>(w) || qobject_cast<const QTextEdit*>(w) ||
           qobject_cast<const QLineEdit*>(w) || qobject_cast<const kelpo::TTimeEdit*>(w) ||
           qobject_cast<const kelpo::TDateEdit*>(w) || qobject_cast<const QComboBox*>(w) ||
           qobject_cast<const QGroupBox*>(w) || qobject_cast<const kelpo::TRadioGroup*>(w);
}

} // namespace

void TF_start::connectPlausiPanel()
{
    // The check object is made here, and the other methods use plausi_ without testing it, so this
    // must run before any of them.
    plausi_ = std::make_unique<kelpo::PlausiCheck>();
    SB_plausi_such->setProperty("tag", 80906);
    SB_SuchUnten->setProperty("tag", 80909);
    SB_SuchOben->setProperty("tag", 80910);
    // Nine columns for the nine values plausiCheck writes per finding: text, tab, field, two
    // blanks and four keys. A change to one needs the same change to the other.
    ASG_plausi->setColCount(9);
    ASG_plausi->setRowCount(1);
    ASG_feld->setColCount(4);
    ASG_feld->setRowCount(1);

    // The slots below copy this local lambda through [=]; held by reference it would dangle as
    // soon as this method returns.
    auto run = [this](auto&& f) {
        kelpo::runGuarded(f);
    };
    connect(SB_pl_ok, &QToolButton::clicked, this, [=, this] { run([this] { SB_pl_okClick(); }); });
    connect(SB_pl_abbruch, &QToolButton::clicked, this, [=, this] { run([this] { SB_pl_abbruchClick(); }); });
    connect(SB_Expand, &QToolButton::clicked, this, [=, this] { run([this] { SB_ExpandClick(); }); });
    connect(SB_Colaps, &QToolButton::clicked, this, [=, this] { run([this] { SB_ColapsClick(); }); });
    connect(SB_plausi_such, &QToolButton::clicked, this, [=, this] { run([this] { SB_plausi_suchClick(); }); });
    connect(SB_SuchOben, &QToolButton::clicked, this, [=, this] { run([this] { SB_SuchObenClick(); }); });
    connect(SB_SuchUnten, &QToolButton::clicked, this, [=, this] { run([this] { SB_SuchUntenClick(); }); });
    // The signal also hands over the previous item, which is dropped. The new item may be null,
    // for instance when the tree is emptied, and tv_plausiChange allows for that.
    connect(tv_plausi, &QTreeWidget::currentItemChanged, this,
            [this](QTreeWidgetItem* item) { tv_plausiChange(item); });
    connect(tv_plausi, &QTreeWidget::itemDoubleClicked, this,
            [=, this] { run([this] { tv_plausiDblClick(); }); });

    auto* reset = new CursorReset(this);
    // Without tracking, Qt reports mouse moves only while a button is held, and the filter would
    // miss plain movement.
    tv_plausi->setMouseTracking(true);
    tv_plausi->installEventFilter(reset);
    // In a scroll area the viewport receives the mouse events and the tree itself the focus
    // events, so the filter has to sit on both.
    tv_plausi->viewport()->installEventFilter(reset);
    for (QToolButton* b : {SB_Expand, SB_Colaps, SB_pl_ok, SB_pl_abbruch, SB_SuchOben, SB_SuchUnten, SB_plausi_such}) {
        b->setMouseTracking(true);
        b->installEventFilter(reset);
    }
}

void TF_start::resetScreenCursor()
{
    // Qt keeps override cursors on a stack. The loop takes off every level, so cursors set by
    // nested calls go too, not just the topmost.
    while (QApplication::overrideCursor())
        QApplication::restoreOverrideCursor();
}

// ---------------------------------------------------------------------------
// The check
// ---------------------------------------------------------------------------

void TF_start::plausiCheck()
{
    QApplication::setOverrideCursor(Qt::WaitCursor);
    tv_plausi->setUpdatesEnabled(false);
    // Holds to the end of the method, the final selection included. While the tree is rebuilt,
    // tv_plausiChange is therefore not called, and plausiNodeIndex still has its value from before
    // the run when indexAfterRun needs it.
    const QSignalBlocker block(tv_plausi);
    tv_plausi->clear();

    kelpo::PlausiCheck::Input in;
    in.mid = series.messserieNr;
    in.institute = series.institut;
    in.creator = series.creator;
    in.language = sprache_geladen;
    in.showFieldNumbers = Session && Session->Feld_num;
    in.captions = liste_uebersetzungen_80000;
    in.usedMaterialGroupAids = series.usedMaterialGroupAids();
    if (const QString words = kelpo::EntryPage::message(72); !words.isEmpty())
        in.stopBeforeStart = words;
    // The check stores the series' status in its header row.
    bool checked = false;
    // The order around && matters: the call on the left runs the check and gives checked its
    // value, which is read afterwards. If either the write or the check fails, the status in
    // memory stays as it was.
    const bool ok = writeSeries([&] { checked = plausi_->run(in, *series.measurement); }) && checked;
    if (ok) {
        series.measurementData.ST_0025_STATUS_WORK = plausi_->status();
        // Stored now: the header page holds no change for it.
        if (!series.storedHeader.ST_0001_MEASUREID.isEmpty())
            series.storedHeader.ST_0025_STATUS_WORK = plausi_->status();
    }

    // The compulsory-field list and the findings table, row 0 kept empty
    // in the first and the root in the second.
    const auto& fields = plausi_->fields();
    // One row more than there are fields: fields[0] goes to row 1, and row 0 stays empty.
    ASG_feld->setRowCount(int(fields.size()) + 1);
    for (int i = 0; i < int(fields.size()); ++i)
        ASG_feld->setRows(i + 1, {fields[i].group, QString::number(fields[i].field), fields[i].column, fields[i].label});
    const auto& findings = plausi_->findings();
    // At least one row remains even without findings. The table row equals the index in findings,
    // so the row kept in a tree node serves for both.
    ASG_plausi->setRowCount(std::max<int>(1, int(findings.size())));
    for (int r = 0; r < int(findings.size()); ++r) {
        const kelpo::PlausiFinding& f = findings[r];
        ASG_plausi->setRows(r, {f.text, f.tab, f.field, QString(), QString(), f.keys[0], f.keys[1], f.keys[2],
                                f.keys[3]});
    }

    // The tree: each node keeps its row.
    std::vector<QTreeWidgetItem*> items(findings.size(), nullptr);
    int index = 0;
    // A parent has to come before its children in this order. A finding whose parent has no item
    // yet is placed at the top level instead.
    for (int row : plausi_->displayOrder()) {
        const kelpo::PlausiFinding& f = findings[row];
        QTreeWidgetItem* item = f.parent < 0 || !items[f.parent] ? new QTreeWidgetItem(tv_plausi)
                                                                  : new QTreeWidgetItem(items[f.parent]);
        item->setText(0, f.text);
        item->setData(0, kRowRole, row);
        // Counts nodes in the order they are made, while plausiNodes counts them depth first; the
        // two agree only if displayOrder is depth first too. Rows 0, 3 and 5 shown in that order
        // get the indexes 0, 1 and 2.
        item->setData(0, kIndexRole, index++);
        static const QStyle::StandardPixmap icons[] = {QStyle::SP_DialogApplyButton, QStyle::SP_FileIcon,
                                                       QStyle::SP_MessageBoxWarning, QStyle::SP_MessageBoxCritical};
        // States 1 to 4 pick icons 0 to 3, so state 3 shows the warning sign. Any other state
        // leaves the node without an icon.
        if (f.state >= 1 && f.state <= 4)
            item->setIcon(0, style()->standardIcon(icons[f.state - 1]));
        items[row] = item;
    }
    tv_plausi->expandAll();
    tv_plausi->setUpdatesEnabled(true);
    QApplication::restoreOverrideCursor();

    const int n = int(plausiNodes().size());
    if (n > 0)
        selectPlausiNode(kelpo::PlausiCheck::indexAfterRun(plausiNodeIndex, n));
}

bool TF_start::plausiOfOpenSeries() const
{
    // Compares the same three values that plausiCheck passed in as mid, institute and creator.
    return plausi_->madeFor(series.messserieNr, series.institut, series.creator);
}

void TF_start::forgetPlausiFindings()
{
    // Tree, table and findings are emptied together, because a node left behind would keep a row
    // number that no longer leads to a finding. plausiNodeIndex is not reset; its users test it
    // against the number of nodes.
    P_plausi_beweglich->hide();
    tv_plausi->clear();
    ASG_plausi->setRowCount(1);
    ASG_plausi->setRows(0, QStringList(ASG_plausi->ColCount(), QString()));
    plausi_->clear();
}

QList<QTreeWidgetItem*> TF_start::plausiNodes() const
{
    // The iterator goes depth first, parents before children, and includes nodes inside collapsed
    // branches. Positions in this list therefore do not change with expanding and collapsing.
    QList<QTreeWidgetItem*> out;
    for (QTreeWidgetItemIterator it(tv_plausi); *it; ++it)
        out << *it;
    return out;
}

void TF_start::selectPlausiNode(int index)
{
    const QList<QTreeWidgetItem*> nodes = plausiNodes();
    // An index outside the tree is ignored and leaves both the selection and plausiNodeIndex
    // alone.
    if (index < 0 || index >= nodes.size())
        return;
    tv_plausi->setCurrentItem(nodes[index]);
    // Set here as well as in tv_plausiChange, since that handler is not called while plausiCheck
    // blocks the tree's signals.
    plausiNodeIndex = index;
}

// ---------------------------------------------------------------------------
// Commands of the panel
// ---------------------------------------------------------------------------

void TF_start::tv_plausiChange(QTreeWidgetItem* item)
{
    // A null item keeps the last index, so the next check can start from the place the user had
    // reached.
    if (item)
        plausiNodeIndex = item->data(0, kIndexRole).toInt();
}

void TF_start::SB_pl_okClick()
{
    const QList<QTreeWidgetItem*> nodes = plausiNodes();
    if (plausiNodeIndex < 0 || plausiNodeIndex >= nodes.size())
        return;
    // The index counts nodes in the tree, the row counts findings; they differ as soon as the
    // display order differs from the order of the findings.
    const int row = nodes[plausiNodeIndex]->data(0, kRowRole).toInt();
    if (row < 1)
        return;   // a group heading
    QWidget* w = plausiShowFinding(row);
    // The widget may be the window, the page or a field. A hidden one is left out, as Qt would not
    // give it the focus until it is shown.
    if (w && w->isVisible())
        w->setFocus();
}

void TF_start::SB_pl_abbruchClick()
{
    // Only hides the panel: the findings, the tree and the chosen index are kept.
    P_plausi_beweglich->hide();
}

void TF_start::SB_ExpandClick()
{
    QApplication::setOverrideCursor(Qt::WaitCursor);
    // repaint draws at once; an ordinary update would wait for the event loop, which gets its turn
    // only after the expanding is done.
    repaint();
    tv_plausi->expandAll();
    selectPlausiNode(0);
    QApplication::restoreOverrideCursor();
}

void TF_start::SB_ColapsClick()
{
    QApplication::setOverrideCursor(Qt::WaitCursor);
    repaint();
    tv_plausi->collapseAll();
    // Node 1 is the one after the root in depth-first order. A tree with a single node keeps its
    // selection.
    if (plausiNodes().size() > 1)
        selectPlausiNode(1);
    QApplication::restoreOverrideCursor();
}

void TF_start::searchPlausi(int how, bool alwaysAsk, int title)
{
    // The up and down buttons reuse the last text and ask only if there is none; the search button
    // asks each time. title is the number of the message used as the dialog's caption.
    if (alwaysAsk || plausiSearchText.isEmpty()) {
        // The dialog works on a copy holding the last text. Cancelling or confirming an empty text
        // leaves plausiSearchText unchanged.
        QString text = plausiSearchText;
        if (!kelpo::Messenger::instance().inputQuery(kelpo::EntryPage::message(title), kelpo::EntryPage::message(17),
                                                     text, this) ||
            text.isEmpty())
            return;
        plausiSearchText = text;
    }
    QStringList texts;
    const QList<QTreeWidgetItem*> nodes = plausiNodes();
    // Collected in plausiNodes order, so plausiNodeIndex can serve as the starting point and the
    // hit can go straight to selectPlausiNode.
    for (const QTreeWidgetItem* n : nodes)
        texts << n->text(0);
    const auto kind = how == kUp ? kelpo::PlausiSearch::Up : how == kDown ? kelpo::PlausiSearch::Down
                                                                          : kelpo::PlausiSearch::Wrap;
    const int hit = kelpo::plausiSearch(texts, plausiNodeIndex, plausiSearchText, kind);
    // A negative result means no match; the message is shown and the selection stays where it was.
    if (hit < 0) {
        kelpo::Messenger::instance().information(
            kelpo::plausiNotFound(plausiSearchText, kelpo::EntryPage::message(18)));
        return;
    }
    tv_plausi->setFocus();
    selectPlausiNode(hit);
}

void TF_start::SB_plausi_suchClick()
{
    searchPlausi(kWrap, true, 16);
}

void TF_start::SB_SuchUntenClick()
{
    searchPlausi(kDown, false, 20);
}

void TF_start::SB_SuchObenClick()
{
    searchPlausi(kUp, false, 19);
}

// ---------------------------------------------------------------------------
// Going to a finding
// ---------------------------------------------------------------------------

QWidget* TF_start::plausiShowFinding(int row)
{
    // The result tells how far the jump got: the window if no page was reached, the page once it
    // is shown, and the field if one with the finding's tag was found.
    QWidget* result = this;
    // A finding of a series no longer open names no record of this one.
    if (!plausiOfOpenSeries())
        return result;
    const auto& findings = plausi_->findings();
    if (row < 1 || row >= int(findings.size()))
        return result;
    // A copy, not a reference, so the finding stays valid even if saving or changing the page
    // replaces the list.
    const kelpo::PlausiFinding f = findings[row];
    const int tab = f.tab.toInt();
    kelpo::EntryPage* target = nullptr;
    // The loop does not stop at the first match, so the last page with the tag wins. TS_Uebersicht
    // is never a target, even with a matching tag.
    for (kelpo::EntryPage* p : pages())
        if (p->tag() == tab && p != TS_Uebersicht)
            target = p;
    if (!target)
        return result;

    // The finding's navigation node first: the page shown is saved before
    // the page changes, and a failed save ends the jump here.
    kelpo::TreeNode* node = series.treemaker->findNodebyTag(*Tree1->model(), navigationTag(tab));
    if (node) {
        // Cleared before the call because Tree1SelectShape sets the flag on a failed save but does
        // not reset it; an old failure would otherwise end this jump.
        navigationFailed_ = false;
        Tree1->model()->clearSelection();
        Tree1->model()->select(node);
        Tree1SelectShape(node);
        if (navigationFailed_)
            return result;
    } else {
        // Without a node there is no Tree1SelectShape to do the saving, so it is done here. A
        // silent abort ends the jump; other exceptions go on to the caller.
        try {
            SB_SpeichernClick(Tree1);
        } catch (const kelpo::SilentAbort&) {
            return result;
        }
    }
    PC_Eingabe->setCurrentWidget(target);
    target->setFocus();
    result = target;

    // The record of the finding, shown by the page itself; a key that is no
    // number (area and record nodes) or a record that is gone leaves the
    // page as it is.
    try {
        target->showFinding(f.keys);
    } catch (const std::exception&) {
        return result;
    }

    if (!f.field.isEmpty()) {
        bool found = false;
        // Starts as the page, so a field that is not found still returns the page.
        QWidget* control = target;
        focusControlByTag(target, f.field.toInt(), found, control);
        result = control;
    }
    return result;
}

void TF_start::focusControlByTag(QWidget* control, int tag, bool& found, QWidget*& result)
{
    if (found || !control)
        return;
    // Searches depth first through direct children only; found stops the whole recursion at the
    // first hit.
    const QList<QWidget*> children = control->findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly);
    // A control with the wanted tag is tested itself, not searched. That matters for fields which
    // have child widgets of their own, such as text edits with their viewport, and it lets a
    // tagged group box win over its contents.
    if (!children.isEmpty() && kelpo::tagOf(control) != tag) {
        for (QWidget* child : children) {
            focusControlByTag(child, tag, found, result);
            if (found)
                return;
        }
        return;
    }
    // A control with the right tag but of another kind, such as a label, is passed over, and the
    // search continues with its siblings.
    if (kelpo::tagOf(control) == tag && isFieldControl(control)) {
        result = control;
        found = true;
    }
}
