/*
 * Moves two panels between dock sites, a floating window and the activity tree. PanelDragger turns
 * a left-button drag on a header into a QDrag that carries the panel's object name; a DockSite
 * that takes it emits panelDropped(), and a drop nobody takes ends in droppedOutside(). These
 * signals only report, and the moving is done by DockPanels. It changes parent and layout of the
 * activity panel and then calls updateDockSites(), so a site without a shown panel disappears. Its
 * event filter keeps the header caption and the covering panel's size in step.
 */
#include "entry/DockPanels.h"

#include <QApplication>
#include <QCursor>
#include <QDrag>
#include <QDragEnterEvent>
#include <QLabel>
#include <QMimeData>
#include <QMouseEvent>
#include <QSplitter>
#include <QVBoxLayout>

namespace kelpo {

const char* const DockSite::kMimeType = "application/x-kelpo-panel";

DockSite::DockSite(QWidget* parent) : QFrame(parent)
{
    setAcceptDrops(true);
    auto* l = new QVBoxLayout(this);
    l->setContentsMargins(0, 0, 0, 0);
    l->setSpacing(0);
}

void DockSite::dragEnterEvent(QDragEnterEvent* e)
{
    if (e->mimeData()->hasFormat(QLatin1String(kMimeType)))
        e->acceptProposedAction();
}

void DockSite::dragMoveEvent(QDragMoveEvent* e)
{
    if (e->mimeData()->hasFormat(QLatin1String(kMimeType)))
        e->acceptProposedAction();
}

void DockSite::dropEvent(QDropEvent* e)
{
    if (!e->mimeData()->hasFormat(QLatin1String(kMimeType)))
        return;
    // Accepting makes QDrag::exec() in PanelDragger return something other than IgnoreAction, so
    // this drop is not reported as droppedOutside() as well.
    e->acceptProposedAction();
    emit panelDropped(QString::fromUtf8(e->mimeData()->data(QLatin1String(kMimeType))), this);
}

PanelDragger::PanelDragger(QWidget* panel, QWidget* header) : QObject(header), panel_(panel)
{
    header->installEventFilter(this);
}

bool PanelDragger::eventFilter(QObject* watched, QEvent* event)
{
    switch (event->type()) {
    case QEvent::MouseButtonPress: {
        auto* m = static_cast<QMouseEvent*>(event);
        if (m->button() == Qt::LeftButton) {
            pressed_ = true;
            pressPos_ = m->position().toPoint();
        }
        break;
    }
    case QEvent::MouseMove: {
        auto* m = static_cast<QMouseEvent*>(event);
        if (!pressed_ || !(m->buttons() & Qt::LeftButton) || !panel_)
            break;
        // Below the start distance a movement still counts as a click. With a distance of 10, a
        // shift of (6, 3) sums to 9 and waits, while (6, 4) sums to 10 and starts the drag.
        if ((m->position().toPoint() - pressPos_).manhattanLength() < QApplication::startDragDistance())
            break;
        // The drag takes over the mouse, so the header may not see the release. Cleared here, this
        // press cannot turn a later release into clicked().
        pressed_ = false;
        auto* drag = new QDrag(watched);
        auto* mime = new QMimeData;
        mime->setData(QLatin1String(DockSite::kMimeType), panel_->objectName().toUtf8());
        drag->setMimeData(mime);
        drag->setPixmap(panel_->grab().scaledToWidth(qMin(panel_->width(), 200)));
        if (drag->exec(Qt::MoveAction) == Qt::IgnoreAction)
            emit droppedOutside(QCursor::pos());
        return true;
    }
    case QEvent::MouseButtonRelease:
        if (pressed_) {
            pressed_ = false;
            emit clicked();
        }
        break;
    default:
        break;
    }
    return false;
}

} // namespace kelpo

// ---------------------------------------------------------------------------

namespace kelpo {

namespace {

void takeOutOfLayout(QWidget* w)
{
    if (QLayout* l = w->parentWidget() ? w->parentWidget()->layout() : nullptr)
        l->removeWidget(w);
}

} // namespace

DockPanels::DockPanels(const Parts& parts, QObject* parent) : QObject(parent), p_(parts)
{
    p_.plausiPanel->installEventFilter(this);
    p_.activityTree->installEventFilter(this);
}

void DockPanels::placeActivityPanel(int screenWidth, int dockingWidth)
{
    if (!p_.activityPanel->isHidden())
        return;
    dockActivityPanel(screenWidth <= dockingWidth ? p_.leftSite : p_.rightSite);
    p_.activityPanel->show();
    updateDockSites();
}

void DockPanels::updateDockSites()
{
    // isHidden() asks for the child's own state. isVisible() is false for each child of a hidden
    // site, so a hidden site could not come back.
    auto holdsPanel = [](QWidget* site) {
        for (QWidget* c : site->findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
            if (!c->isHidden() && !c->isWindow())
                return true;
        return false;
    };
    p_.leftSite->setVisible(holdsPanel(p_.leftSite));
    const bool rightWasHidden = p_.rightSite->isHidden();
    p_.rightSite->setVisible(holdsPanel(p_.rightSite));
    // Room is dealt out only as the site appears, so widths the user drags later stay. With a
    // minimum width up to 280, a splitter of 1000 is divided into 720 and 280; at 560 or less it
    // keeps its own division.
    if (rightWasHidden && !p_.rightSite->isHidden()) {
        const int total = p_.rightSplitter->width();
        const int right = qMax(p_.rightSite->minimumWidth(), 280);
        if (total > 2 * right)
            p_.rightSplitter->setSizes({total - right, right});
    }
}

void DockPanels::dockActivityPanel(DockSite* site)
{
    QWidget* p = p_.activityPanel;
    // setParent() hides a widget, so its state is noted first and restored after the move.
    const bool wasShown = !p->isHidden();
    p->setParent(site);
    site->layout()->addWidget(p);
    if (wasShown)
        p->show();
    site->show();
    if (site != p_.leftSite)
        p_.leftSite->hide();   // the navigation tree takes the whole column
    updateDockSites();
}

void DockPanels::floatActivityPanel(const QPoint& globalPos)
{
    QWidget* p = p_.activityPanel;
    const QSize size = p->size();
    // Qt::Tool makes the panel a window of its own, so the position below counts in screen
    // coordinates.
    p->setParent(p_.window, Qt::Tool);
    p->resize(size);
    p->move(globalPos);
    p->show();
    p_.leftSite->hide();
    updateDockSites();
}

void DockPanels::activityHeaderClicked()
{
    // Hiding sends a Hide event through eventFilter(), which gives the header its own caption
    // back.
    if (p_.plausiPanel->parentWidget() == p_.activityTree || p_.activityPanel->parentWidget() == p_.rightSite)
        p_.plausiPanel->hide();
    p_.activityPanel->show();
    updateDockSites();
}

// Covers the whole tree outside any layout; eventFilter() repeats the geometry when the tree is
// resized. setParent() hides the panel, so showing it is left to the caller.
void DockPanels::putPlausiIntoActivityTree()
{
    QWidget* p = p_.plausiPanel;
    takeOutOfLayout(p);
    p->setParent(p_.activityTree);
    p->setGeometry(p_.activityTree->rect());
}

void DockPanels::placePlausiPanel(int screenWidth, int dockingWidth)
{
    const bool activityRight = p_.activityPanel->parentWidget() == p_.rightSite;
    if (screenWidth <= dockingWidth || activityRight) {
        putPlausiIntoActivityTree();
    } else {
        QWidget* p = p_.plausiPanel;
        takeOutOfLayout(p);
        p->setParent(p_.rightSite);
        p_.rightSite->layout()->addWidget(p);
    }
}

bool DockPanels::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == p_.plausiPanel) {
        switch (event->type()) {
        case QEvent::Show:
        case QEvent::Hide:
        case QEvent::ParentChange:
            showHeaderOfCoveringPanel();
            return false;
        case QEvent::MouseButtonPress:
        case QEvent::MouseMove:
            movePlausiPanel(event);
            return true;
        default:
            break;
        }
    } else if (watched == p_.activityTree && event->type() == QEvent::Resize) {
        if (p_.plausiPanel->parentWidget() == p_.activityTree)
            p_.plausiPanel->setGeometry(p_.activityTree->rect());
    }
    return false;
}

void DockPanels::showHeaderOfCoveringPanel()
{
    QLabel* header = p_.activityHeader;
    if (!header)
        return;
    const bool covering =
        p_.plausiPanel->parentWidget() == p_.activityTree && p_.plausiPanel->isVisibleTo(p_.activityTree);
    // Acting on a change alone keeps activityCaption_ right: a second pass while covering would
    // store the plausibility text as the caption to restore.
    if (covering == headerShowsPlausi_)
        return;
    if (covering) {
        activityCaption_ = header->text();
        header->setText(QStringLiteral("Plausibility check"));
    } else {
        header->setText(activityCaption_);
    }
    headerShowsPlausi_ = covering;
}

void DockPanels::movePlausiPanel(QEvent* event)
{
    auto* m = static_cast<QMouseEvent*>(event);
    QWidget* p = p_.plausiPanel;
    if (event->type() == QEvent::MouseButtonPress) {
        if (m->button() == Qt::LeftButton)
            plausiGrab_ = m->position().toPoint();
        return;
    }
    if (!(m->buttons() & Qt::LeftButton) || !p->parentWidget())
        return;
    // Following the mouse takes the panel out of the layout of its place.
    if (QLayout* l = p->parentWidget()->layout(); l && l->indexOf(p) >= 0) {
        const QRect g = p->geometry();
        l->removeWidget(p);
        p->setGeometry(g);
    }
    // Both points are in panel coordinates, so their difference is the way still to go. Grabbed at
    // (10, 5) with the mouse now at (14, 5), a panel at (100, 50) moves to (104, 50), and the
    // mouse is over the grabbed point again.
    p->move(p->pos() + m->position().toPoint() - plausiGrab_);
    p->raise();
}

} // namespace kelpo
