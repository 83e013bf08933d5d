/*
 * Creates the widgets of TF_start, stores them in its member pointers and connects their signals
 * to the window's handlers. buildWindow is the driver: it calls one builder per region and puts
 * the results into layouts and splitters, so a builder has to run before the line that uses its
 * members. Small helpers create, name and tag the widgets, and a table drives the creation of the
 * tab pages. The object names matter beyond debugging, because buttons and dropped panels are
 * recognised by them. Many parts start hidden or disabled and wait for later code to bring them
 * up.
 */
#include "entry/F_start.h"

// The entry window's controls, built once: the top bar, the left column with
// the navigation tree, the tab pages, the version panel and the menu.

#include "core/MasterRows.h"

#include <optional>

#include "controls/TAlignStringGrid.h"
#include "core/DatabaseInfo.h"
#include "core/Helpers.h"
#include "entry/F_Startseite.h"
#include "core/KelpoSession.h"
#include "controls/Meldung.h"
#include "core/DbErrors.h"
#include "core/NDM.h"
#include "core/PlausiCheck.h"
#include "core/SeriesClaim.h"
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
#include "entry/pages/FileAttachments.h"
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
#include <QDialog>
#include <QMenuBar>
#include <QMouseEvent>
#include <QPushButton>
#include <QScopedValueRollback>
#include <QScreen>
#include <QScrollBar>
#include <QSplitter>
#include <QStyle>
#include <QTabBar>
#include <QTabWidget>
#include <QTimer>
#include <QToolButton>
#include <QToolTip>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <map>
#include <utility>

namespace {

// Shared by the top bar and the root node of Tree1, so a change here recolours both.
const QColor kBarColour(144, 174, 210);
const QColor kTeal(41, 165, 162);

// Stores the number as a dynamic property, so widgets, menus and actions can carry one without
// subclassing. On an object that was never tagged, property("tag") is an invalid QVariant, which
// toInt() turns into 0.
void setTag(QObject* o, int tag)
{
    o->setProperty("tag", tag);
}

// Returns the pointer with its own type, so that creating, naming and assigning fit into one
// expression. buildWindow finds buttons by object name and the dock handlers compare it, so
// renaming a widget can silently break such a lookup.
template <class W>
W* named(W* w, const char* name)
{
    w->setObjectName(QLatin1String(name));
    return w;
}

// Borderless by default; callers that want a visible edge set another frame shape afterwards. The
// parent owns the panel, but placing it in a layout is left to the caller.
QFrame* makePanel(QWidget* parent, const char* name)
{
    auto* p = named(new QFrame(parent), name);
    p->setFrameShape(QFrame::NoFrame);
    return p;
}

// The icon comes from the parent's style, so parent must not be null. With an empty caption Qt
// draws the icon alone, despite the text-beside-icon style. The caller still has to add the button
// to a layout and connect its click.
QToolButton* makeSpeedButton(QWidget* parent, const char* name, const QString& caption, int tag,
                             QStyle::StandardPixmap icon)
{
    auto* b = named(new QToolButton(parent), name);
    b->setText(caption);
    b->setIcon(parent->style()->standardIcon(icon));
    b->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    b->setAutoRaise(true);
    // Zero means "no tag": the property is then not set at all, as for SB_plausi.
    if (tag)
        setTag(b, tag);
    return b;
}

// The bar is the menu's parent because addMenu does not take ownership. A tag goes on the menu
// itself, not on its action.
QMenu* makeMenu(QMenuBar* bar, const char* name, const QString& caption, int tag)
{
    auto* m = named(new QMenu(caption, bar), name);
    if (tag)
        setTag(m, tag);
    bar->addMenu(m);
    // The entry seen in the bar is a QAction separate from the QMenu, so it needs the name too.
    // Extra2Click, for one, is handed this action and not the menu.
    m->menuAction()->setObjectName(QLatin1String(name));
    return m;
}

// The menu is made the action's parent since addAction alone would not own it.
QAction* makeItem(QMenu* menu, const char* name, const QString& caption, int tag)
{
    auto* a = named(new QAction(caption, menu), name);
    if (tag)
        setTag(a, tag);
    menu->addAction(a);
    return a;
}

// Gives the constructors of the different page classes one common function signature, so that
// PageDef can hold them as plain function pointers. A class used here must derive from EntryPage
// and take these three arguments.
template <class Page>
kelpo::EntryPage* makePage(const kelpo::EntryPageSpec& spec, TSeriesState& series, kelpo::EntryServices& services)
{
    // The page has no parent yet; addTab in buildPages gives it one.
    return new Page(spec, series, services);
}

// The tab pages in page order. A page not built yet is an empty page that
// answers every step with nothing.
struct PageDef {
    // Pointer to the window member that receives the page. The table can thus fill named members
    // such as TS_3000 from a loop, through this->*(d.field).
    kelpo::EntryPage* TF_start::*field;
    const char* name;
    int tag;
    // Read as Latin-1 and used as the tab text, which pageCaption falls back on when the
    // navigation gives no caption for the page.
    const char* caption;
    // Called when the page factory is empty or returns null for this entry.
    kelpo::EntryPage* (*make)(const kelpo::EntryPageSpec&, TSeriesState&, kelpo::EntryServices&);
};

// Row order is tab index order and does not follow the numbers in the names: TS_3000 gets index 2
// and TS_2000 index 7. A row inserted in the middle shifts the indexes after it. TS_5000 and
// TS_5100 are two separate objects of the same class, told apart by their spec.
const PageDef kPages[] = {
    {&TF_start::TS_0000, "TS_0000", 1, "Measurement", makePage<kelpo::SeriesPage>},
    {&TF_start::TS_1000, "TS_1000", 1000, "Premise", makePage<kelpo::PremisesPage>},
    {&TF_start::TS_3000, "TS_3000", 3000, "Samples", makePage<kelpo::SamplesPage>},
    {&TF_start::TS_5000, "TS_5000", 5000, "Activities", makePage<kelpo::ActivitiesPage>},
    {&TF_start::TS_5300, "TS_5300", 5300, "Used materials", makePage<kelpo::UsedMaterialsPage>},
    {&TF_start::TS_7000, "TS_7000", 7000, "Materials", makePage<kelpo::MaterialsPage>},
    {&TF_start::TS_8000, "TS_8000", 8000, "Workers", makePage<kelpo::WorkersPage>},
    {&TF_start::TS_2000, "TS_2000", 2000, "Locations", makePage<kelpo::LocationsPage>},
    {&TF_start::TS_4500, "TS_4500", 4500, "Climate", makePage<kelpo::EntryPage>},
    {&TF_start::TS_5800, "TS_5800", 5800, "Worker exposure times", makePage<kelpo::WorkerTimesPage>},
    {&TF_start::TS_4000, "TS_4000", 4000, "Risk management measures", makePage<kelpo::RmmPage>},
    {&TF_start::TS_3100, "TS_3100", 3100, "Sample points", makePage<kelpo::SamplePointsPage>},
    {&TF_start::TS_5100, "TS_5100", 5100, "Secondary sources", makePage<kelpo::ActivitiesPage>},
    {&TF_start::TS_11000, "TS_11000", 11000, "Raw data", makePage<kelpo::RawDataPage>},
    {&TF_start::TS_Uebersicht, "TS_Uebersicht", 0, "Overview", makePage<kelpo::EntryPage>},
    {&TF_start::TS_9000, "TS_9000", 0, "Analysis values", makePage<kelpo::AnalysisPage>},
};

} // namespace

// Meant to run once per window, as it overwrites the member pointers without deleting earlier
// widgets. The factory may be empty; buildPages then takes the pages from its own table.
void TF_start::buildWindow(const PageFactory& pages)
{
    setWindowTitle(QStringLiteral("KELPO"));
    auto* central = named(new QWidget(this), "centralWidget");
    setCentralWidget(central);
    auto* v = new QVBoxLayout(central);
    v->setContentsMargins(0, 0, 0, 0);
    v->setSpacing(0);

    // Creates P_aktuell, so it must come before the line that adds it to the layout.
    buildTopBar(central);
    v->addWidget(P_aktuell);

    Panel3 = makePanel(central, "Panel3");
    // Stretch 1 hands this panel the height left over by the top bar, which is fixed at 34 pixels.
    v->addWidget(Panel3, 1);
    auto* h3 = new QHBoxLayout(Panel3);
    h3->setContentsMargins(0, 0, 0, 0);
    Splitter_plausi = named(new QSplitter(Qt::Horizontal, Panel3), "Splitter_plausi");
    // Keeps the user from dragging a pane down to nothing; it stops at its minimum width, 200 for
    // P_plausi_right.
    Splitter_plausi->setChildrenCollapsible(false);
    h3->addWidget(Splitter_plausi);

    Panel2 = makePanel(Splitter_plausi, "Panel2");
    Splitter_plausi->addWidget(Panel2);
    P_plausi_right = named(new kelpo::DockSite(Splitter_plausi), "P_plausi_right");
    P_plausi_right->setMinimumWidth(200);
    Splitter_plausi->addWidget(P_plausi_right);
    // Extra width goes to Panel2 while the right dock keeps its own: a window made 100 pixels
    // wider widens Panel2 by 100.
    Splitter_plausi->setStretchFactor(0, 1);
    Splitter_plausi->setStretchFactor(1, 0);
    // A hidden pane takes no room in the splitter, so Panel2 fills the width until the dock is
    // shown.
    P_plausi_right->hide();

    auto* h2 = new QHBoxLayout(Panel2);
    h2->setContentsMargins(0, 0, 0, 0);
    Splitter_menu = named(new QSplitter(Qt::Horizontal, Panel2), "Splitter_menu");
    Splitter_menu->setChildrenCollapsible(false);
    h2->addWidget(Splitter_menu);

    // Sets P_auswahl_befehl, which the next line adds first so that it is pane 0, left of the
    // pages.
    buildLeftColumn(Splitter_menu);
    Splitter_menu->addWidget(P_auswahl_befehl);
    // Must precede the button search below, which looks through the finished pages under
    // PC_Eingabe. A name that no page has, as can happen with pages from the factory, is skipped
    // by the null check.
    buildPages(Splitter_menu, pages);
    // The "New" buttons beside the activity choosers open the activities page.
    for (const char* name : {"SpeedButton3", "SpeedButton5", "SpeedButton6", "SB_Activity_new_5800"})
        if (auto* b = PC_Eingabe->findChild<QAbstractButton*>(QLatin1String(name)))
            connect(b, &QAbstractButton::clicked, this, [this] { kelpo::runGuarded([&] { NewActivityClick(); }); });
    Splitter_menu->addWidget(PC_Eingabe);
    Splitter_menu->setStretchFactor(0, 0);
    Splitter_menu->setStretchFactor(1, 1);
    // Starting proportions rather than fixed widths: QSplitter spreads the room it really has by
    // these weights. With the stretch factors above, later growth goes to the pages.
    Splitter_menu->setSizes({275, 800});

    buildVersionPanel();
    buildMenu();

    // Comes late because the panels, both dock sites and the splitter must exist by now. The
    // pointers are matched by position, and the two dock sites have the same type, so swapping
    // them would still compile.
    docks_ = new kelpo::DockPanels({this, P_Activity_beweglich, P_plausi_beweglich, Tree2, P_Activity_left,
                                    P_plausi_right, Splitter_plausi, P_Activity_Relation},
                                   this);
    // Filters by object name, so a different panel dropped on this site is ignored here. The
    // emitting site is passed on and tells dockActivityPanel where the panel goes.
    connect(P_plausi_right, &kelpo::DockSite::panelDropped, this, [this](const QString& name, kelpo::DockSite* site) {
        if (name == P_Activity_beweglich->objectName())
            kelpo::runGuarded([&] { dockActivityPanel(site); });
    });
    // The same for the left site, so the activity panel can be dropped back into the column.
    connect(P_Activity_left, &kelpo::DockSite::panelDropped, this, [this](const QString& name, kelpo::DockSite* site) {
        if (name == P_Activity_beweglich->objectName())
            kelpo::runGuarded([&] { dockActivityPanel(site); });
    });
}

// The bar is itself a label: its own text sits on the left while a layout on top of it carries the
// commands and the premise at the right end.
void TF_start::buildTopBar(QWidget* parent)
{
    P_aktuell = named(new QLabel(parent), "P_aktuell");
    P_aktuell->setFixedHeight(34);
    // A child label normally lets its parent show through; without this the Window colour set
    // below would not be painted.
    P_aktuell->setAutoFillBackground(true);
    QPalette pal = P_aktuell->palette();
    pal.setColor(QPalette::Window, kBarColour);
    pal.setColor(QPalette::WindowText, Qt::white);
    P_aktuell->setPalette(pal);
    QFont f = P_aktuell->font();
    f.setBold(true);
    // Relative to the inherited font: 9 points become 10.8.
    f.setPointSizeF(f.pointSizeF() * 1.2);
    P_aktuell->setFont(f);
    auto* bar = new QHBoxLayout(P_aktuell);
    bar->setContentsMargins(0, 0, 4, 0);
    bar->setSpacing(4);
    // The leading stretch pushes what follows to the right edge and leaves the left free for the
    // label's text.
    bar->addStretch(1);

    P_aktuell_cmd = makePanel(P_aktuell, "P_aktuell_cmd");
    auto* cmd = new QHBoxLayout(P_aktuell_cmd);
    cmd->setContentsMargins(0, 0, 0, 0);
    cmd->setSpacing(2);
    SB_neue = makeSpeedButton(P_aktuell_cmd, "SB_neue", QStringLiteral("New"), 80905, QStyle::SP_FileIcon);
    SB_Speichern = makeSpeedButton(P_aktuell_cmd, "SB_Speichern", QStringLiteral("Save"), 80901,
                                   QStyle::SP_DialogSaveButton);
    SB_loeschen = makeSpeedButton(P_aktuell_cmd, "SB_loeschen", QStringLiteral("Delete"), 80903, QStyle::SP_TrashIcon);
    SB_suchen = makeSpeedButton(P_aktuell_cmd, "SB_suchen", QStringLiteral("Search"), 80906,
                                QStyle::SP_FileDialogContentsView);
    SB_abbruch = makeSpeedButton(P_aktuell_cmd, "SB_abbruch", QStringLiteral("Cancel"), 80902,
                                 QStyle::SP_DialogCancelButton);
    SB_plausi = makeSpeedButton(P_aktuell_cmd, "SB_plausi", QStringLiteral("Check"), 0, QStyle::SP_DialogApplyButton);
    SB_plausi->setToolTip(QStringLiteral("plausibility"));
    SB_Hilfe = makeSpeedButton(P_aktuell_cmd, "SB_Hilfe", QStringLiteral("Help"), 80914, QStyle::SP_MessageBoxQuestion);
    // The order in this list is the order of the buttons from left to right.
    for (QToolButton* b : {SB_neue, SB_Speichern, SB_loeschen, SB_suchen, SB_abbruch, SB_plausi, SB_Hilfe})
        cmd->addWidget(b);
    // Hidden in its own right, so it stays hidden even when P_aktuell_cmd is shown later.
    SB_suchen->hide();
    // Nothing to cancel yet; noteInput enables it as soon as the user types into a field.
    SB_abbruch->setEnabled(false);
    P_aktuell_cmd->hide();
    bar->addWidget(P_aktuell_cmd);

    P_aktuell_Premise = makePanel(P_aktuell, "P_aktuell_Premise");
    auto* prem = new QHBoxLayout(P_aktuell_Premise);
    prem->setContentsMargins(8, 0, 8, 0);
    L_Premise = named(new QLabel(QStringLiteral("Premise:"), P_aktuell_Premise), "L_Premise");
    setTag(L_Premise, 80016);
    L_aktuell_Premise = named(new QLabel(P_aktuell_Premise), "L_aktuell_Premise");
    // Room for a long name from the start, so the commands beside it never move.
    L_aktuell_Premise->setFixedWidth(L_aktuell_Premise->fontMetrics().averageCharWidth() * 32);
    prem->addWidget(L_Premise);
    prem->addWidget(L_aktuell_Premise);
    P_aktuell_Premise->hide();
    bar->addWidget(P_aktuell_Premise);

    // A spacer made as a panel, since a widget can be shown and hidden together with its
    // neighbours while plain layout spacing cannot.
    P_Abstand = makePanel(P_aktuell, "P_Abstand");
    P_Abstand->setFixedWidth(10);
    P_Abstand->hide();
    bar->addWidget(P_Abstand);

    // Qt does not support exceptions leaving a slot, so these handlers are called through
    // kelpo::runGuarded. The button is passed as the sender; other callers pass something else, as
    // closeEvent does when it saves with the window itself.
    connect(SB_neue, &QToolButton::clicked, this, [this] { kelpo::runGuarded([&] { SB_neueClick(SB_neue); }); });
    connect(SB_Speichern, &QToolButton::clicked, this, [this] { kelpo::runGuarded([&] { SB_SpeichernClick(SB_Speichern); }); });
    connect(SB_loeschen, &QToolButton::clicked, this, [this] { kelpo::runGuarded([&] { SB_loeschenClick(SB_loeschen); }); });
    connect(SB_suchen, &QToolButton::clicked, this, [this] { kelpo::runGuarded([&] { SB_suchenClick(SB_suchen); }); });
    connect(SB_abbruch, &QToolButton::clicked, this, [this] { kelpo::runGuarded([&] { SB_abbruchClick(SB_abbruch); }); });
    connect(SB_plausi, &QToolButton::clicked, this, [this] { kelpo::runGuarded([&] { SB_plausiClick(SB_plausi); }); });
    connect(SB_Hilfe, &QToolButton::clicked, this, [this] { kelpo::runGuarded([&] { SB_HilfeClick(); }); });
}

// Stacks, from top to bottom, the navigation tree, the dock site of the activity panel, the check
// panel and the exit button. Only the first two have a stretch factor and share the spare height.
void TF_start::buildLeftColumn(QWidget* parent)
{
    P_auswahl_befehl = makePanel(parent, "P_auswahl_befehl");
    P_auswahl_befehl->setMinimumWidth(200);
    auto* col = new QVBoxLayout(P_auswahl_befehl);
    col->setContentsMargins(2, 2, 2, 2);
    col->setSpacing(2);

    Tree1 = named(new kelpo::TreeView(P_auswahl_befehl), "Tree1");
    {
        kelpo::TreeNodeFormat f;
        f.autoSize = false;
        f.width = 170;
        f.height = 26;
        f.color = kBarColour;
        f.gradient = kelpo::TreeNodeFormat::Gradient::Radial;
        f.gradientStart = kBarColour;
        f.gradientEnd = Qt::white;
        f.fontBold = true;
        // A darker shade derived from the fill: darker(130) divides the brightness by 1.3, giving
        // about (111, 134, 162).
        f.borderColor = kBarColour.darker(130);
        f.shadowSize = 2;
        Tree1->root()->setFormat(f);
        Tree1->root()->setText(QStringLiteral("Measurement"));
        Tree1->setGridStep(32);
    }
    Tree1->hide();
    // Stretch 3 against 2 for the dock site below: of 500 spare pixels the tree gets about 300.
    // While the tree is hidden it takes no share.
    col->addWidget(Tree1, 3);
    connect(Tree1, &kelpo::TreeView::nodeClicked, this,
            [this](kelpo::TreeNode* n) { kelpo::runGuarded([&] { Tree1SelectShape(n); }); });

    P_Activity_left = named(new kelpo::DockSite(P_auswahl_befehl), "P_Activity_left");
    col->addWidget(P_Activity_left, 2);

    // The dock site is only the parent here; the panel is not yet put into any layout.
    P_Activity_beweglich = makePanel(P_Activity_left, "P_Activity_beweglich");
    P_Activity_beweglich->setFrameShape(QFrame::StyledPanel);
    auto* act = new QVBoxLayout(P_Activity_beweglich);
    act->setContentsMargins(0, 0, 0, 0);
    act->setSpacing(0);
    // Serves both as the title of the panel and as the handle it is dragged by, hence the move
    // cursor set below.
    P_Activity_Relation = named(new QLabel(QStringLiteral("Activity Relations"), P_Activity_beweglich),
                                "P_Activity_Relation");
    setTag(P_Activity_Relation, 80092);
    P_Activity_Relation->setFixedHeight(24);
    P_Activity_Relation->setAutoFillBackground(true);
    P_Activity_Relation->setIndent(6);
    {
        QPalette pal = P_Activity_Relation->palette();
        pal.setColor(QPalette::Window, kTeal);
        pal.setColor(QPalette::WindowText, Qt::white);
        P_Activity_Relation->setPalette(pal);
        QFont f = P_Activity_Relation->font();
        f.setBold(true);
        P_Activity_Relation->setFont(f);
    }
    P_Activity_Relation->setCursor(Qt::SizeAllCursor);
    act->addWidget(P_Activity_Relation);
    Tree2 = named(new kelpo::TreeView(P_Activity_beweglich), "Tree2");
    kelpo::layoutActivityTree(*Tree2);
    Tree2->hide();
    act->addWidget(Tree2, 1);
    connect(Tree2, &kelpo::TreeView::nodeClicked, this,
            [this](kelpo::TreeNode* n) { kelpo::runGuarded([&] { Tree2ClickShape(n); }); });
    connect(Tree2, &kelpo::TreeView::backgroundClicked, this, [this] { Tree2ClickBackground(); });
    P_Activity_beweglich->hide();   // placed by the first showing
    // Separates a click on the title from a drag. A click goes to P_Activity_RelationClick and a
    // drop outside the dock sites floats the panel at that point. A drop on a site arrives through
    // panelDropped, which buildWindow connects.
    auto* dragger = new kelpo::PanelDragger(P_Activity_beweglich, P_Activity_Relation);
    connect(dragger, &kelpo::PanelDragger::clicked, this, [this] { kelpo::runGuarded([&] { P_Activity_RelationClick(); }); });
    connect(dragger, &kelpo::PanelDragger::droppedOutside, this,
            [this](const QPoint& p) { kelpo::runGuarded([&] { floatActivityPanel(p); }); });

    P_plausi_beweglich = makePanel(P_auswahl_befehl, "P_plausi_beweglich");
    P_plausi_beweglich->setFrameShape(QFrame::StyledPanel);
    P_plausi_beweglich->setAutoFillBackground(true);
    // Child widgets inherit this cursor, so the command row and the tree set the arrow again. The
    // move cursor remains over the panel's own margin.
    P_plausi_beweglich->setCursor(Qt::SizeAllCursor);
    auto* pl = new QVBoxLayout(P_plausi_beweglich);
    pl->setContentsMargins(2, 2, 2, 2);
    P_plausi_befehl = makePanel(P_plausi_beweglich, "P_plausi_befehl");
    P_plausi_befehl->setCursor(Qt::ArrowCursor);
    auto* plb = new QHBoxLayout(P_plausi_befehl);
    plb->setContentsMargins(0, 0, 0, 0);
    SB_Expand = makeSpeedButton(P_plausi_befehl, "SB_Expand", QString(), 80907, QStyle::SP_ArrowDown);
    SB_Colaps = makeSpeedButton(P_plausi_befehl, "SB_Colaps", QString(), 80908, QStyle::SP_ArrowUp);
    SB_pl_ok = makeSpeedButton(P_plausi_befehl, "SB_pl_ok", QString(), 80911, QStyle::SP_DialogOkButton);
    SB_pl_abbruch = makeSpeedButton(P_plausi_befehl, "SB_pl_abbruch", QString(), 80912, QStyle::SP_DialogCloseButton);
    SB_SuchOben = makeSpeedButton(P_plausi_befehl, "SB_SuchOben", QString(), 0, QStyle::SP_ArrowUp);
    SB_SuchUnten = makeSpeedButton(P_plausi_befehl, "SB_SuchUnten", QString(), 0, QStyle::SP_ArrowDown);
    SB_plausi_such = makeSpeedButton(P_plausi_befehl, "SB_plausi_such", QString(), 0,
                                     QStyle::SP_FileDialogContentsView);
    for (QToolButton* b : {SB_Expand, SB_Colaps, SB_pl_ok, SB_pl_abbruch, SB_SuchOben, SB_SuchUnten, SB_plausi_such})
        plb->addWidget(b);
    plb->addStretch(1);
    SB_SuchOben->hide();
    SB_SuchUnten->hide();
    SB_plausi_such->hide();
    pl->addWidget(P_plausi_befehl);
    tv_plausi = named(new QTreeWidget(P_plausi_beweglich), "tv_plausi");
    tv_plausi->setHeaderHidden(true);
    tv_plausi->setCursor(Qt::ArrowCursor);
    pl->addWidget(tv_plausi, 1);
    // Neither this grid nor ASG_feld is added to the layout, and both are hidden, so they take no
    // room in the panel.
    ASG_plausi = named(new kelpo::TAlignStringGrid(P_plausi_beweglich), "ASG_plausi");
    ASG_plausi->hide();
    ASG_feld = named(new kelpo::TAlignStringGrid(P_plausi_beweglich), "ASG_feld");
    ASG_feld->hide();
    P_plausi_beweglich->hide();
    col->addWidget(P_plausi_beweglich);

    // The ampersand makes Alt+E press the button. noteInput skips this button by pointer, so
    // pressing it does not count as leaving the shown record.
    cmdende = named(new QPushButton(QStringLiteral("&Ende"), P_auswahl_befehl), "cmdende");
    setTag(cmdende, 80004);
    col->addWidget(cmdende);
    // close() runs closeEvent, which asks about unsaved input and may keep the window open.
    connect(cmdende, &QPushButton::clicked, this, [this] { close(); });
}

// The pages receive the series state and this window, as their services, by reference, so both
// must outlive them.
void TF_start::buildPages(QWidget* parent, const PageFactory& pages)
{
    PC_Eingabe = named(new QTabWidget(parent), "PC_Eingabe");
    for (const PageDef& d : kPages) {
        const kelpo::EntryPageSpec spec{QLatin1String(d.name), d.tag, QString::fromLatin1(d.caption)};
        // The empty check comes first because calling an empty factory would fail. A factory may
        // also return null for pages it does not replace, and those come from the table.
        kelpo::EntryPage* p = pages ? pages(spec, series, *this) : nullptr;
        if (!p)
            p = d.make(spec, series, *this);
        // Gives the tab widget ownership of the page. The first addTab also makes that page
        // current and emits currentChanged, which goes unheard because the connection is made
        // after the loop, when the page members are filled.
        PC_Eingabe->addTab(p, spec.caption);
        this->*(d.field) = p;
    }
    // A page the open read without showing its records loads before it is
    // seen, whatever makes it the page shown.
    connect(PC_Eingabe, &QTabWidget::currentChanged, this, [this](int index) {
        // The index is -1 when no tab is left; widget() then returns null and the cast fails
        // quietly. While loadingNodePage_ is set, the page is not loaded from here.
        if (auto* p = qobject_cast<kelpo::EntryPage*>(PC_Eingabe->widget(index)); p && !loadingNodePage_)
            showPendingPage(p);
    });
}

// A child of the window that belongs to no layout, so it lies over the other content. The three
// value labels are created empty and must be filled elsewhere.
void TF_start::buildVersionPanel()
{
    P_version = makePanel(this, "P_version");
    P_version->setFrameShape(QFrame::Panel);
    P_version->setFrameShadow(QFrame::Raised);
    P_version->setAutoFillBackground(true);
    auto* g = new QGridLayout(P_version);
    Label48 = named(new QLabel(QStringLiteral("Version"), P_version), "Label48");
    setTag(Label48, 80060);
    lbversion = named(new QLabel(P_version), "lbversion");
    Label43 = named(new QLabel(QStringLiteral("SVZ-Update "), P_version), "Label43");
    setTag(Label43, 80062);
    lbsvzdatum = named(new QLabel(P_version), "lbsvzdatum");
    Label50 = named(new QLabel(QStringLiteral("Programm-Update "), P_version), "Label50");
    setTag(Label50, 80061);
    lbprogdatum = named(new QLabel(P_version), "lbprogdatum");
    SBB_1 = makeSpeedButton(P_version, "SBB_1", QString(), 80908, QStyle::SP_TitleBarCloseButton);
    g->addWidget(Label48, 0, 0);
    g->addWidget(lbversion, 0, 1);
    g->addWidget(SBB_1, 0, 2, Qt::AlignRight | Qt::AlignTop);
    g->addWidget(Label43, 1, 0);
    g->addWidget(lbsvzdatum, 1, 1);
    g->addWidget(Label50, 2, 0);
    g->addWidget(lbprogdatum, 2, 1);
    // With no layout managing the panel itself, its size has to be given explicitly.
    P_version->resize(360, 120);
    P_version->hide();
    connect(SBB_1, &QToolButton::clicked, this, [this] { SBB_1Click(); });
}

// Needs no other builder to have run: its handlers are called only when the user opens a menu or
// picks an item.
void TF_start::buildMenu()
{
    M_kelpo = named(new QMenuBar(this), "M_kelpo");
    setMenuBar(M_kelpo);

    mdatei = makeMenu(M_kelpo, "mdatei", QStringLiteral("&Programm"), 80001);
    mNeue = makeItem(mdatei, "mNeue", QStringLiteral("&Neue Messung"), 80002);
    mNeue->setEnabled(false);
    // addSeparator creates the action itself, so the name is set afterwards instead of through
    // makeItem.
    ml = mdatei->addSeparator();
    ml->setObjectName(QStringLiteral("ml"));
    mbeenden = makeItem(mdatei, "mbeenden", QStringLiteral("B&eenden"), 80004);

    Extra2 = makeMenu(M_kelpo, "Extra2", QStringLiteral("Extra"), 80005);
    Hilfe1 = makeItem(Extra2, "Hilfe1", QStringLiteral("Hilfe"), 80007);
    // The shortcut works without opening the menu, while this window is the active one.
    Hilfe1->setShortcut(QKeySequence(Qt::Key_F1));
    Hilfe1->setShortcutContext(Qt::WindowShortcut);
    Version = makeItem(Extra2, "Version", QStringLiteral("Version"), 0);
    Einstellungen1 = makeItem(Extra2, "Einstellungen1", QStringLiteral("Einstellungen"), 80038);
    Einstellungen1->setVisible(false);

    Sprache1 = makeMenu(M_kelpo, "Sprache1", QStringLiteral("Sprache"), 80008);
    // The entry in the bar is hidden through its action; setVisible on the QMenu would concern the
    // popup instead.
    Sprache1->menuAction()->setVisible(false);
    Sprache1->setEnabled(false);

    // A plain action placed directly in the bar: one click triggers it and no menu drops down. The
    // bar is its parent, because addAction would not own it.
    imeline1 = named(new QAction(QStringLiteral("Timeline"), M_kelpo), "imeline1");
    M_kelpo->addAction(imeline1);

    // aboutToShow fires before the menu appears, so a change the handler makes to the items is
    // visible in the same opening.
    connect(mdatei, &QMenu::aboutToShow, this, [this] { mdateiClick(); });
    connect(Extra2, &QMenu::aboutToShow, this, [this] { kelpo::runGuarded([&] { Extra2Click(Extra2->menuAction()); }); });
    // The same path as the exit button: closeEvent decides whether the window really closes.
    connect(mbeenden, &QAction::triggered, this, [this] { close(); });
    connect(Hilfe1, &QAction::triggered, this, [this] { kelpo::runGuarded([&] { Hilfe1Click(); }); });
    connect(Version, &QAction::triggered, this, [this] { VersionClick(); });
    connect(imeline1, &QAction::triggered, this, [this] { kelpo::runGuarded([&] { imeline1Click(); }); });
}
