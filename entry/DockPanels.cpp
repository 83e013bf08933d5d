#include "entry/DockPanels.h"

#include <QApplication>
#include <QCursor>
#include <QDrag>
#include <QDragEnterEvent>
#include <QMimeData>
#include <QMouseEvent>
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
        if ((m->position().toPoint() - pressPos_).manhattanLength() < QApplication::startDragDistance())
            break;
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
