#pragma once
// The movable panels of the entry window: a panel is dragged by its header
// and dropped on a dock site, which takes it in; dropped anywhere else it
// floats in a small window of its own. DockPanels places the entry window's
// two movable panels (the activity tree panel and the plausibility panel).
#include <QFrame>
#include <QPoint>
#include <QPointer>

class QLabel;
class QSplitter;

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

// The entry window's movable panels and where they go. On screens up to
// the docking width both live in the left column (the plausibility panel
// covering the activity tree); wider screens dock them into the right-hand
// site, the plausibility panel covering the activity tree while the activity
// panel holds that site.
class DockPanels : public QObject {
    Q_OBJECT
public:
    struct Parts {
        QWidget* window;          // parent of a floating panel
        QWidget* activityPanel;   // P_Activity_beweglich
        QWidget* plausiPanel;     // P_plausi_beweglich
        QWidget* activityTree;    // Tree2
        DockSite* leftSite;       // P_Activity_left
        DockSite* rightSite;      // P_plausi_right
        QSplitter* rightSplitter; // Splitter_plausi
        QLabel* activityHeader;   // P_Activity_Relation
    };
    explicit DockPanels(const Parts& parts, QObject* parent = nullptr);

    // The first showing: the activity panel docks left up to `dockingWidth`
    // pixels of screen width, right above. Nothing when it is shown already.
    void placeActivityPanel(int screenWidth, int dockingWidth);
    void dockActivityPanel(DockSite* site);
    void floatActivityPanel(const QPoint& globalPos);
    // A click on the activity panel's header shows it again; the
    // plausibility panel goes when it covers the activity tree or the
    // activity panel holds the right-hand site.
    void activityHeaderClicked();
    // Where the plausibility panel goes when the check runs.
    void placePlausiPanel(int screenWidth, int dockingWidth);
    // A site shows only while it holds a shown panel.
    void updateDockSites();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void putPlausiIntoActivityTree();
    void movePlausiPanel(QEvent* event);
    // While the plausibility panel covers the activity tree, the header
    // above it names the plausibility check.
    void showHeaderOfCoveringPanel();

    Parts p_;
    QPoint plausiGrab_;
    QString activityCaption_;
    bool headerShowsPlausi_ = false;
};

} // namespace kelpo
