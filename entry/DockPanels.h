#pragma once
// The movable panels of the entry window: a panel is dragged by its header
// and dropped on a dock site, which takes it in; dropped anywhere else it
// floats in a small window of its own.
#include <QFrame>
#include <QPoint>
#include <QPointer>

namespace kelpo {

// Takes in the panels dropped on it; laid out top to bottom.
class DockSite : public QFrame {
    Q_OBJECT
public:
    explicit DockSite(QWidget* parent = nullptr);
    static const char* const kMimeType;

signals:
    // The object name of the panel dropped here.
    void panelDropped(const QString& panelName, kelpo::DockSite* site);

protected:
    void dragEnterEvent(QDragEnterEvent* e) override;
    void dragMoveEvent(QDragMoveEvent* e) override;
    void dropEvent(QDropEvent* e) override;
};

// Watches the header of a panel: a press and a move start dragging the
// panel; a press and a release without a move is a click.
class PanelDragger : public QObject {
    Q_OBJECT
public:
    PanelDragger(QWidget* panel, QWidget* header);

signals:
    void clicked();
    void droppedOutside(const QPoint& globalPos);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QPointer<QWidget> panel_;
    QPoint pressPos_;
    bool pressed_ = false;
};

} // namespace kelpo
