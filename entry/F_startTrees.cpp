// The entry window's two trees: choosing a node of the navigation tree
// (the page shown saved first) and the activity tree panel.
#include "entry/F_start.h"

#include "controls/TAlignStringGrid.h"
#include "core/DatabaseInfo.h"
#include "entry/F_Startseite.h"
#include "core/KelpoSession.h"
#include "controls/Meldung.h"
#include "core/DbErrors.h"
#include "core/NDM.h"
#include "core/PlausiCheck.h"
#include "core/WriteScope.h"
#include "controls/TranslateControls.h"
#include "core/TreeModel.h"
#include "controls/TreeView.h"
#include "core/Uebersetzer.h"
#include "entry/ActivityLabels.h"
#include "entry/ActivityLinks.h"
#include "entry/DockPanels.h"
#include "entry/ProductLookup.h"
#include "entry/SampleImport.h"
#include "entry/pages/ActivitiesPage.h"
#include "entry/pages/AnalysisPage.h"
#include "entry/pages/LocationsPage.h"
#include "entry/pages/MaterialsPage.h"
#include "entry/pages/PremisesPage.h"
#include "entry/pages/RawDataPage.h"
#include "entry/pages/RmmPage.h"
#include "entry/pages/SamplesPage.h"
#include "entry/pages/FieldRules.h"
#include "entry/pages/SeriesPage.h"
#include "entry/pages/UsedMaterialsPage.h"
#include "entry/pages/WorkerTimesPage.h"
#include "entry/pages/WorkersPage.h"
#include "platform/Abort.h"
#include "platform/DesktopServices.h"
#include "platform/FbError.h"
#include "platform/FormatSettings.h"
#include "controls/GuardedApplication.h"
#include "platform/HostInfo.h"
#include "platform/Messenger.h"
#include "platform/PdfViewer.h"
#include "timeseries/ImportErrors.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QComboBox>
#include <QCoreApplication>
#include <QDir>
#include <QEventLoop>
#include <QFileInfo>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHelpEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QMouseEvent>
#include <QPushButton>
#include <QScreen>
#include <QScopedValueRollback>
#include <QScrollBar>
#include <QSplitter>
#include <QStyle>
#include <QTabBar>
#include <QTabWidget>
#include <QToolButton>
#include <QToolTip>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <map>
#include <utility>


void TF_start::Tree1SelectShape(kelpo::TreeNode* node)
{
    // Does not mark the node itself; callers such as plausiShowFinding and NewActivityClick select
    // it first. A node that is null or no longer in the model is ignored.
    if (!node || !Tree1->model()->contains(node))
        return;
    // Held through TreeNodePointer because the save below may draw the tree anew; both are tested
    // again before they are used.
    kelpo::TreeNodePointer chosen(node);
    kelpo::TreeNodePointer before(selectedNode_);
    // After a failed save the page does not change, so the marking has to go back from the clicked
    // node to the one that belongs to the page still shown.
    auto restoreSelection = [&] {
        Tree1->model()->clearSelection();
        if (before && Tree1->model()->contains(before)) {
            Tree1->model()->select(before);
            return;
        }
        // A reopening made the tree anew: the node of the page shown.
        for (int tag = TTreeMaker::kMeasurement; tag <= TTreeMaker::kAnalysis; ++tag)
            if (TTreeMaker::pageForTag(tag) == activePage()->objectName())
                if (kelpo::TreeNode* shown = series.treemaker->findNodebyTag(*Tree1->model(), tag)) {
                    // The old node is gone, so the remembered one is replaced too; the next failed
                    // save then has a valid node to return to.
                    selectedNode_ = shown;
                    Tree1->model()->select(shown);
                    return;
                }
    };
    try {
        // The save comes before anything of the new page is touched, so a failure leaves the page
        // and its entries in place.
        kelpo::TreeNodeSender sender(node);
        SB_SpeichernClick(&sender);
    } catch (const kelpo::SilentAbort&) {
        // plausiShowFinding reads this flag after the call to decide whether to go on to the
        // finding's page.
        navigationFailed_ = true;
        restoreSelection();
        return;
    } catch (const std::exception& e) {
        navigationFailed_ = true;
        // The selection is put right before the error is shown, so the tree already matches the
        // page while the message is up.
        restoreSelection();
        kelpo::showError(e);
        return;
    }
    // The save succeeded, but the chosen node did not survive it, so there is nothing left to
    // open.
    if (!chosen)
        return;
    openNavigationNode(chosen);
}

void TF_start::openNavigationNode(kelpo::TreeNode* chosen)
{
    // Saves nothing: both Tree1SelectShape and Tree2ClickShape save before they call it. The node
    // is used without a test and must not be null.
    try {
        SB_abbruch->setEnabled(true);
        // Remembered before the page loads; Tree1SelectShape takes it as the node to return to if
        // a later save fails.
        selectedNode_ = chosen;
        P_aktuell->setText(QStringLiteral("   ") + kelpo::panelCaption(chosen->firstLine()));
        openNodePage(chosen->tag());
    } catch (const kelpo::SilentAbort&) {
    } catch (const std::exception& e) {
        kelpo::showError(e);
    }
    // Reached after a failed opening as well, since the exceptions are caught above. It therefore
    // goes by the page really active, not by the node's tag.
    SB_neue->setVisible(activePage() == TS_0000 || activePage() == TS_1000);
}

void TF_start::openNodePage(int tag)
{
    // The parent area's node Tag goes into the child page's parent label.
    auto parentTag = [](kelpo::EntryPage* p, const char* labelName, int value) {
        // A page without a label of that name is passed over silently.
        if (auto* l = p->findChild<QLabel*>(QLatin1String(labelName)))
            l->setProperty("tag", value);
    };
    // The flag returns to its former value on every way out, including an exception from a page's
    // load.
    const QScopedValueRollback<bool> loading(loadingNodePage_, true);
    switch (tag) {
    case TTreeMaker::kMeasurement:
        PC_Eingabe->setCurrentWidget(TS_0000);
        // Without a series number the page is set up as for a new series; otherwise only its table
        // is filled again.
        if (series.messserieNr.isEmpty())
            initialisiere_0000();
        else if (auto* p = qobject_cast<kelpo::SeriesPage*>(TS_0000))
            p->fill_ASG_0000();   // what other workstations stored since
        if (auto* grid = TS_0000->findChild<QWidget*>(QStringLiteral("ASG_0000")); grid && grid->isVisible())
            grid->setFocus();
        Sprache1->menuAction()->setVisible(false);
        break;
    case TTreeMaker::kPremise:
        PC_Eingabe->setCurrentWidget(TS_1000);
        loadPage(TS_1000);
        break;
    case TTreeMaker::kSamples:
    case TTreeMaker::kLocations:
    case TTreeMaker::kWorkers:
    case TTreeMaker::kUsedMaterials:
    case TTreeMaker::kActivities: {
        // These areas need no preparation, so the page comes straight from the tag, and it is
        // loaded before it is shown.
        kelpo::EntryPage* p = page(TTreeMaker::pageForTag(tag));
        loadPage(p);
        PC_Eingabe->setCurrentWidget(p);
        break;
    }
    case TTreeMaker::kRawData:
        loadPage(TS_11000);
        // With no samples the page is loaded but not brought forward, and the page shown before
        // stays.
        if (!series.liste_Samples.empty())
            PC_Eingabe->setCurrentWidget(TS_11000);
        break;
    case TTreeMaker::kMaterials:
        loadPage(TS_7000);
        PC_Eingabe->setCurrentWidget(TS_7000);
        break;
    case TTreeMaker::kRmm:
        // Set before loadPage, so the page already finds its parent area in place when it loads.
        // The sample points and second sources below follow the same order.
        parentTag(TS_4000, "L_FirstOrder_4000", TTreeMaker::kLocations);
        loadPage(TS_4000);
        PC_Eingabe->setCurrentWidget(TS_4000);
        break;
    case TTreeMaker::kSamplePoints:
        parentTag(TS_3100, "L_FirstOrder_3100", TTreeMaker::kSamples);
        loadPage(TS_3100);
        PC_Eingabe->setCurrentWidget(TS_3100);
        break;
    case TTreeMaker::kSecondSources:
        parentTag(TS_5100, "L_FirstOrder_5100", TTreeMaker::kActivities);
        loadPage(TS_5100);
        PC_Eingabe->setCurrentWidget(TS_5100);
        break;
    case TTreeMaker::kAnalysis:
        PC_Eingabe->setCurrentWidget(TS_9000);
        loadPage(TS_9000);
        break;
    case TTreeMaker::kWorkerTimes: {
        PC_Eingabe->setCurrentWidget(TS_5800);
        const int n = int(series.liste_workers.size());
        // The worker of the activity tree's node, else the one the workers page showed.
        const int w = openedFromActivityTree_ ? series.lfdnrRelationTreeFirstOrder : series.indexworker;
        // Worker numbers start at 1. With 3 workers, 2 stays 2, while 0 and 5 both become 1; an
        // empty list gives 1 as well.
        series.indexworker = w >= 1 && w <= n ? w : 1;
        // The label gets the corrected number before the page loads, so both speak of the same
        // worker.
        if (auto* l = TS_5800->findChild<QLabel*>(QStringLiteral("L_8000_LfdNr")))
            l->setText(QString::number(series.indexworker));
        loadPage(TS_5800);
        break;
    }
    default:
        break;
    }
    // An opening of the series inside the page's load (the number field
    // left) read the page again without showing it.
    showPendingPage(activePage());
    // The page's records are read anew: none of them is new.
    markRecordsStored(activePage());
}

void TF_start::Tree1ClickBackground()
{
    const auto& sel = Tree1->model()->selected();
    // Scrolls to the selected node with a margin of 10 pixels. A node at left 40 and top 200 sets
    // the bars to 30 and 190; at left 6 the result would be negative and is held at 0. Without a
    // selection the tree is only redrawn.
    if (!sel.empty()) {
        const QRect r = Tree1->nodeRect(sel.front());
        Tree1->horizontalScrollBar()->setValue(qMax(0, r.left() - 10));
        Tree1->verticalScrollBar()->setValue(qMax(0, r.top() - 10));
    }
    Tree1->viewport()->update();
}

void TF_start::fill_activity_combos()
{
    // The combo boxes are looked up once and then remembered. If none was found the list stays
    // empty, and the next call searches again.
    if (activityChoosers_.empty())
        for (const char* name : {"CB_Activity_5300", "CB_Activity_3100", "CB_Activity_5800", "CB_Activity_4000"})
            if (auto* c = PC_Eingabe->findChild<QComboBox*>(QLatin1String(name)))
                activityChoosers_.emplace_back(c);
    std::vector<QComboBox*> choosers;
    // The guarded pointers turn null when a combo box is deleted, so only living ones are passed
    // on.
    for (const QPointer<QComboBox>& c : activityChoosers_)
        if (c)
            choosers.push_back(c);
    kelpo::ActivityLabels::fillActivityCombos(series.liste_activity, series.liste_activity_selector, choosers);
}

void TF_start::Tree2ClickShape(kelpo::TreeNode* node)
{
    if (!node || !Tree2->model()->contains(node))
        return;
    // Committed edits of the open page are saved before the activities are
    // read again; a failed save ends the click. Its commit or save may draw
    // the tree anew: the click then goes to the node of the same record.
    const kelpo::ActivityLabels::NodeRef ref = kelpo::ActivityLabels::readNode(*node);
    const QString clickedText = node->firstLine();
    kelpo::TreeNodeSender sender(node, [this, ref] { return kelpo::ActivityLabels::findAgain(*Tree2->model(), ref); });
    SB_SpeichernClick(&sender);
    // A save refused for a change elsewhere and let be: the edits stay in
    // the lists, the activities' too.
    const bool saved = !saveRefused_;
    // Asked for again instead of using the parameter, which may point to a deleted node by now.
    kelpo::TreeNode* clicked = sender.node();
    if (!clicked) {
        kelpo::Messenger::instance().information(
            QStringLiteral("\"%1\" is no longer in the activity tree after the save: its record is no longer "
                           "linked to an activity, or no longer stored. The page shown stays.")
                .arg(clickedText));
        return;
    }
    // Read afresh from the node as it stands after the save; the earlier reference serves only for
    // finding it again.
    const kelpo::ActivityLabels::NodeRef now = kelpo::ActivityLabels::readNode(*clicked);
    const bool isRoot = clicked == Tree2->root();
    if (saved) {
        // Nothing read means an empty list, and its stored image is forgotten too, so the empty
        // list is not kept as the stored state.
        auto read = TActivityData::load_activity(series.messserieNr.toInt(), sprache_geladen);
        series.liste_activity = read ? std::move(*read) : TActivityList();
        if (read)
            series.stored.keep(&series.liste_activity, TActivityData::savedImage(series.liste_activity));
        else
            series.stored.forget(&series.liste_activity);
    }
    Tree1->show();
    showActivityPanel();
    if (isRoot) {
        // The root stands for no record, so it does not stay selected and no page opens. The first
        // node still selected, if there is one, becomes the current one.
        Tree2->model()->deselect(Tree2->root());
        selectedActivityNode = Tree2->model()->firstSelected();
        return;
    }
    Tree2->model()->select(clicked);
    selectedActivityNode = clicked;
    // An empty parent number becomes 0, which stands for no activity; the choice in the combo box
    // below needs a number above 0.
    series.nummeractivity = now.parentNumber.isEmpty() ? 0 : now.parentNumber.toInt();
    // With first 2 and second 5 both numbers are taken over. With a negative first and second 5
    // only the second changes, and with both negative the earlier values stay.
    if (now.first >= 0) {
        series.lfdnrRelationTreeFirstOrder = now.first;
        series.lfdNrRelationTree = now.second;
    } else if (now.second >= 0) {
        series.lfdNrRelationTree = now.second;
    }
    // The two trees are linked by caption: the node's caption names the area to look for in the
    // navigation tree. Without a match the click ends with the activity node selected.
    kelpo::TreeNode* nav = series.treemaker->findHauptmenuNode(*Tree1->model(), now.caption);
    if (!nav)
        return;
    Tree1->model()->select(nav);
    {
        // Saved above: the page of the node opens without a second save.
        const QScopedValueRollback<bool> fromTree(openedFromActivityTree_, true);
        openNavigationNode(nav);
    }
    // The page's opening may draw the tree anew as well.
    if (kelpo::TreeNode* shown = sender.node()) {
        if (!shown->isSelected())
            Tree2->model()->select(shown);
        selectedActivityNode = shown;
    }
    // Activity numbers start at 1 and combo box entries at 0, so activity 3 selects entry 2. If
    // the box has fewer entries, its choice is left alone.
    if (series.nummeractivity > 0 && TActivityData::find(series.nummeractivity, series.liste_activity))
        if (auto* c = PC_Eingabe->findChild<QComboBox*>(QStringLiteral("CB_Activity_5800")))
            if (series.nummeractivity - 1 < c->count())
                c->setCurrentIndex(series.nummeractivity - 1);
}

void TF_start::Tree2ClickBackground()
{
    // Works like Tree1ClickBackground: the first selected node is brought near the top left
    // corner, with negative scroll positions held at 0.
    const auto& sel = Tree2->model()->selected();
    if (!sel.empty()) {
        const QRect r = Tree2->nodeRect(sel.front());
        Tree2->horizontalScrollBar()->setValue(qMax(0, r.left() - 10));
        Tree2->verticalScrollBar()->setValue(qMax(0, r.top() - 10));
    }
    Tree2->viewport()->update();
}

void TF_start::Tree2MouseMove()
{
    Tree2->unsetCursor();
}

void TF_start::TreeMouseEnter(QWidget* tree)
{
    tree->setFocus();
}

void TF_start::TreeMouseLeave()
{
    // Only a widget inside this window loses the focus; isAncestorOf is false for the window
    // itself, so its own focus stays.
    if (QWidget* f = focusWidget(); f && isAncestorOf(f))
        f->clearFocus();
}

void TF_start::NewActivityClick()
{
    kelpo::TreeNode* node =
        series.treemaker->findHauptmenuNode(*Tree1->model(), TTreeMaker::caption(TTreeMaker::kActivities));
    selectedNode_ = node;
    if (!node)
        return;
    // Selected here because Tree1SelectShape saves and opens the page but marks the node only when
    // it has to go back.
    Tree1->model()->select(node);
    Tree1SelectShape(node);
}

void TF_start::Tree1MouseEnter()
{
    Tree1->setFocus();
    Tree1->unsetCursor();
}

void TF_start::Tree1MouseMove()
{
    Tree1->unsetCursor();
}

void TF_start::Tree1MouseLeave()
{
    // Hands the focus that Tree1MouseEnter took back to the entry pages.
    PC_Eingabe->setFocus();
}
