#include "entry/F_start.h"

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

TF_start* F_start = nullptr;

QString getTempPath()
{
    QString p = QDir::tempPath();
    if (!p.endsWith(QLatin1Char('/')))
        p += QLatin1Char('/');
    return p;
}

namespace kelpo {

// A panel shows "&" as the mark of its accelerator, not as a character.
QString panelCaption(const QString& text)
{
    QString out;
    for (int i = 0; i < text.size(); ++i) {
        if (text.at(i) == QLatin1Char('&') && i + 1 < text.size())
            ++i;
        out += text.at(i);
    }
    return out;
}

} // namespace kelpo

using kelpo::panelCaption;

namespace {

const QColor kBarColour(144, 174, 210);
const QColor kTeal(41, 165, 162);
constexpr int kHintHidePause = 9000;   // ms a hint stays

void setTag(QObject* o, int tag)
{
    o->setProperty("tag", tag);
}

template <class W>
W* named(W* w, const char* name)
{
    w->setObjectName(QLatin1String(name));
    return w;
}

QFrame* makePanel(QWidget* parent, const char* name)
{
    auto* p = named(new QFrame(parent), name);
    p->setFrameShape(QFrame::NoFrame);
    return p;
}

QToolButton* makeSpeedButton(QWidget* parent, const char* name, const QString& caption, int tag,
                             QStyle::StandardPixmap icon)
{
    auto* b = named(new QToolButton(parent), name);
    b->setText(caption);
    b->setIcon(parent->style()->standardIcon(icon));
    b->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    b->setAutoRaise(true);
    if (tag)
        setTag(b, tag);
    return b;
}

QMenu* makeMenu(QMenuBar* bar, const char* name, const QString& caption, int tag)
{
    auto* m = named(new QMenu(caption, bar), name);
    if (tag)
        setTag(m, tag);
    bar->addMenu(m);
    m->menuAction()->setObjectName(QLatin1String(name));
    return m;
}

QAction* makeItem(QMenu* menu, const char* name, const QString& caption, int tag)
{
    auto* a = named(new QAction(caption, menu), name);
    if (tag)
        setTag(a, tag);
    menu->addAction(a);
    return a;
}

QString text90000(int k)
{
    return liste_uebersetzungen_90000.value(k).text;
}

// Ends a local event loop when the watched window is hidden or goes. A
// minimized window is hidden by the window system but stays visible: its loop
// and its modality go on, since a modality changed while the window is shown
// stays registered with Qt and would block every other window for good.
class HideWatcher : public QObject {
public:
    explicit HideWatcher(QEventLoop& loop) : loop_(loop) {}
    bool eventFilter(QObject* watched, QEvent* e) override
    {
        if (e->type() == QEvent::Hide) {
            auto* w = qobject_cast<QWidget*>(watched);
            if (!w || !w->isVisible())
                loop_.quit();
        }
        return false;
    }

private:
    QEventLoop& loop_;
};

// A user action started from a signal: exceptions end it here, the way the
// guard at the event boundary ends them.
template <class F>
void guarded(F&& f)
{
    kelpo::runGuarded(std::forward<F>(f));
}

template <class Page>
kelpo::EntryPage* makePage(const kelpo::EntryPageSpec& spec, TSeriesState& series, kelpo::EntryServices& services)
{
    return new Page(spec, series, services);
}

// The tab pages in page order. A page not built yet is an empty page that
// answers every step with nothing.
struct PageDef {
    kelpo::EntryPage* TF_start::*field;
    const char* name;
    int tag;
    const char* caption;
    kelpo::EntryPage* (*make)(const kelpo::EntryPageSpec&, TSeriesState&, kelpo::EntryServices&);
};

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

// ---------------------------------------------------------------------------
// Creation
// ---------------------------------------------------------------------------

TF_start::TF_start(QWidget* parent, PageFactory pages) : QMainWindow(parent)
{
    setObjectName(QStringLiteral("F_start"));
    buildWindow(pages);
    FormCreate();
    connectPlausiPanel();
    if (Session)
        Session->entryWindow = this;
    // The timeline's Calculate, a claim of this program, must not leave this
    // window behind.
    if (NDM)
        kelpo::SeriesClaim::share(NDM->IBDb1, series.openSeries);
    qApp->installEventFilter(this);
    auto& hooks = kelpo::translationHooks();
    hooks.fieldNumberMode = [] { return Session && Session->Feld_num; };
    hooks.labelFieldHelp = [this](QLabel* l) { onLabelDblClick(l); };
}

TF_start::~TF_start()
{
    qApp->removeEventFilter(this);
    kelpo::translationHooks().labelFieldHelp = {};
    if (F_start == this)
        F_start = nullptr;
}

void TF_start::buildWindow(const PageFactory& pages)
{
    setWindowTitle(QStringLiteral("KELPO"));
    auto* central = named(new QWidget(this), "centralWidget");
    setCentralWidget(central);
    auto* v = new QVBoxLayout(central);
    v->setContentsMargins(0, 0, 0, 0);
    v->setSpacing(0);

    buildTopBar(central);
    v->addWidget(P_aktuell);

    Panel3 = makePanel(central, "Panel3");
    v->addWidget(Panel3, 1);
    auto* h3 = new QHBoxLayout(Panel3);
    h3->setContentsMargins(0, 0, 0, 0);
    Splitter_plausi = named(new QSplitter(Qt::Horizontal, Panel3), "Splitter_plausi");
    Splitter_plausi->setChildrenCollapsible(false);
    h3->addWidget(Splitter_plausi);

    Panel2 = makePanel(Splitter_plausi, "Panel2");
    Splitter_plausi->addWidget(Panel2);
    P_plausi_right = named(new kelpo::DockSite(Splitter_plausi), "P_plausi_right");
    P_plausi_right->setMinimumWidth(200);
    Splitter_plausi->addWidget(P_plausi_right);
    Splitter_plausi->setStretchFactor(0, 1);
    Splitter_plausi->setStretchFactor(1, 0);
    P_plausi_right->hide();

    auto* h2 = new QHBoxLayout(Panel2);
    h2->setContentsMargins(0, 0, 0, 0);
    Splitter_menu = named(new QSplitter(Qt::Horizontal, Panel2), "Splitter_menu");
    Splitter_menu->setChildrenCollapsible(false);
    h2->addWidget(Splitter_menu);

    buildLeftColumn(Splitter_menu);
    Splitter_menu->addWidget(P_auswahl_befehl);
    buildPages(Splitter_menu, pages);
    // The "New" buttons beside the activity choosers open the activities page.
    for (const char* name : {"SpeedButton3", "SpeedButton5", "SpeedButton6", "SB_Activity_new_5800"})
        if (auto* b = PC_Eingabe->findChild<QAbstractButton*>(QLatin1String(name)))
            connect(b, &QAbstractButton::clicked, this, [this] { guarded([&] { NewActivityClick(); }); });
    Splitter_menu->addWidget(PC_Eingabe);
    Splitter_menu->setStretchFactor(0, 0);
    Splitter_menu->setStretchFactor(1, 1);
    Splitter_menu->setSizes({275, 800});

    buildVersionPanel();
    buildMenu();

    docks_ = new kelpo::DockPanels({this, P_Activity_beweglich, P_plausi_beweglich, Tree2, P_Activity_left,
                                    P_plausi_right, Splitter_plausi, P_Activity_Relation},
                                   this);
    connect(P_plausi_right, &kelpo::DockSite::panelDropped, this, [this](const QString& name, kelpo::DockSite* site) {
        if (name == P_Activity_beweglich->objectName())
            guarded([&] { dockActivityPanel(site); });
    });
    connect(P_Activity_left, &kelpo::DockSite::panelDropped, this, [this](const QString& name, kelpo::DockSite* site) {
        if (name == P_Activity_beweglich->objectName())
            guarded([&] { dockActivityPanel(site); });
    });
}

void TF_start::buildTopBar(QWidget* parent)
{
    P_aktuell = named(new QLabel(parent), "P_aktuell");
    P_aktuell->setFixedHeight(34);
    P_aktuell->setAutoFillBackground(true);
    QPalette pal = P_aktuell->palette();
    pal.setColor(QPalette::Window, kBarColour);
    pal.setColor(QPalette::WindowText, Qt::white);
    P_aktuell->setPalette(pal);
    QFont f = P_aktuell->font();
    f.setBold(true);
    f.setPointSizeF(f.pointSizeF() * 1.2);
    P_aktuell->setFont(f);
    auto* bar = new QHBoxLayout(P_aktuell);
    bar->setContentsMargins(0, 0, 4, 0);
    bar->setSpacing(4);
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
    for (QToolButton* b : {SB_neue, SB_Speichern, SB_loeschen, SB_suchen, SB_abbruch, SB_plausi, SB_Hilfe})
        cmd->addWidget(b);
    SB_suchen->hide();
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

    P_Abstand = makePanel(P_aktuell, "P_Abstand");
    P_Abstand->setFixedWidth(10);
    P_Abstand->hide();
    bar->addWidget(P_Abstand);

    connect(SB_neue, &QToolButton::clicked, this, [this] { guarded([&] { SB_neueClick(SB_neue); }); });
    connect(SB_Speichern, &QToolButton::clicked, this, [this] { guarded([&] { SB_SpeichernClick(SB_Speichern); }); });
    connect(SB_loeschen, &QToolButton::clicked, this, [this] { guarded([&] { SB_loeschenClick(SB_loeschen); }); });
    connect(SB_suchen, &QToolButton::clicked, this, [this] { guarded([&] { SB_suchenClick(SB_suchen); }); });
    connect(SB_abbruch, &QToolButton::clicked, this, [this] { guarded([&] { SB_abbruchClick(SB_abbruch); }); });
    connect(SB_plausi, &QToolButton::clicked, this, [this] { guarded([&] { SB_plausiClick(SB_plausi); }); });
    connect(SB_Hilfe, &QToolButton::clicked, this, [this] { guarded([&] { SB_HilfeClick(); }); });
}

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
        f.borderColor = kBarColour.darker(130);
        f.shadowSize = 2;
        Tree1->root()->setFormat(f);
        Tree1->root()->setText(QStringLiteral("Measurement"));
        Tree1->setGridStep(32);
    }
    Tree1->hide();
    col->addWidget(Tree1, 3);
    connect(Tree1, &kelpo::TreeView::nodeClicked, this,
            [this](kelpo::TreeNode* n) { guarded([&] { Tree1SelectShape(n); }); });

    P_Activity_left = named(new kelpo::DockSite(P_auswahl_befehl), "P_Activity_left");
    col->addWidget(P_Activity_left, 2);

    P_Activity_beweglich = makePanel(P_Activity_left, "P_Activity_beweglich");
    P_Activity_beweglich->setFrameShape(QFrame::StyledPanel);
    auto* act = new QVBoxLayout(P_Activity_beweglich);
    act->setContentsMargins(0, 0, 0, 0);
    act->setSpacing(0);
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
            [this](kelpo::TreeNode* n) { guarded([&] { Tree2ClickShape(n); }); });
    connect(Tree2, &kelpo::TreeView::backgroundClicked, this, [this] { Tree2ClickBackground(); });
    P_Activity_beweglich->hide();   // placed by the first showing
    auto* dragger = new kelpo::PanelDragger(P_Activity_beweglich, P_Activity_Relation);
    connect(dragger, &kelpo::PanelDragger::clicked, this, [this] { guarded([&] { P_Activity_RelationClick(); }); });
    connect(dragger, &kelpo::PanelDragger::droppedOutside, this,
            [this](const QPoint& p) { guarded([&] { floatActivityPanel(p); }); });

    P_plausi_beweglich = makePanel(P_auswahl_befehl, "P_plausi_beweglich");
    P_plausi_beweglich->setFrameShape(QFrame::StyledPanel);
    P_plausi_beweglich->setAutoFillBackground(true);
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
    ASG_plausi = named(new kelpo::TAlignStringGrid(P_plausi_beweglich), "ASG_plausi");
    ASG_plausi->hide();
    ASG_feld = named(new kelpo::TAlignStringGrid(P_plausi_beweglich), "ASG_feld");
    ASG_feld->hide();
    P_plausi_beweglich->hide();
    col->addWidget(P_plausi_beweglich);

    cmdende = named(new QPushButton(QStringLiteral("&Ende"), P_auswahl_befehl), "cmdende");
    setTag(cmdende, 80004);
    col->addWidget(cmdende);
    connect(cmdende, &QPushButton::clicked, this, [this] { close(); });
}

void TF_start::buildPages(QWidget* parent, const PageFactory& pages)
{
    PC_Eingabe = named(new QTabWidget(parent), "PC_Eingabe");
    for (const PageDef& d : kPages) {
        const kelpo::EntryPageSpec spec{QLatin1String(d.name), d.tag, QString::fromLatin1(d.caption)};
        kelpo::EntryPage* p = pages ? pages(spec, series, *this) : nullptr;
        if (!p)
            p = d.make(spec, series, *this);
        PC_Eingabe->addTab(p, spec.caption);
        this->*(d.field) = p;
    }
}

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
    P_version->resize(360, 120);
    P_version->hide();
    connect(SBB_1, &QToolButton::clicked, this, [this] { SBB_1Click(); });
}

void TF_start::buildMenu()
{
    M_kelpo = named(new QMenuBar(this), "M_kelpo");
    setMenuBar(M_kelpo);

    mdatei = makeMenu(M_kelpo, "mdatei", QStringLiteral("&Programm"), 80001);
    mNeue = makeItem(mdatei, "mNeue", QStringLiteral("&Neue Messung"), 80002);
    mNeue->setEnabled(false);
    ml = mdatei->addSeparator();
    ml->setObjectName(QStringLiteral("ml"));
    mbeenden = makeItem(mdatei, "mbeenden", QStringLiteral("B&eenden"), 80004);

    Extra2 = makeMenu(M_kelpo, "Extra2", QStringLiteral("Extra"), 80005);
    Hilfe1 = makeItem(Extra2, "Hilfe1", QStringLiteral("Hilfe"), 80007);
    Hilfe1->setShortcut(QKeySequence(Qt::Key_F1));
    Hilfe1->setShortcutContext(Qt::WindowShortcut);
    Version = makeItem(Extra2, "Version", QStringLiteral("Version"), 0);
    Einstellungen1 = makeItem(Extra2, "Einstellungen1", QStringLiteral("Einstellungen"), 80038);
    Einstellungen1->setVisible(false);

    Sprache1 = makeMenu(M_kelpo, "Sprache1", QStringLiteral("Sprache"), 80008);
    Sprache1->menuAction()->setVisible(false);
    Sprache1->setEnabled(false);

    imeline1 = named(new QAction(QStringLiteral("Timeline"), M_kelpo), "imeline1");
    M_kelpo->addAction(imeline1);

    connect(mdatei, &QMenu::aboutToShow, this, [this] { mdateiClick(); });
    connect(Extra2, &QMenu::aboutToShow, this, [this] { guarded([&] { Extra2Click(Extra2->menuAction()); }); });
    connect(mbeenden, &QAction::triggered, this, [this] { close(); });
    connect(Hilfe1, &QAction::triggered, this, [this] { guarded([&] { Hilfe1Click(); }); });
    connect(Version, &QAction::triggered, this, [this] { VersionClick(); });
    connect(imeline1, &QAction::triggered, this, [this] { guarded([&] { imeline1Click(); }); });
}

void TF_start::FormCreate()
{
    resize(1075, 755);
    setWindowState(Qt::WindowMaximized);
    QFont hint = font();
    hint.setPointSizeF(qRound(hint.pointSizeF() * 1.1));
    QToolTip::setFont(hint);

    if (Session)
        Session->ini_neu = false;
    init();

    programFileDate_ = QFileInfo(QCoreApplication::applicationFilePath()).lastModified().date();
    sprache_geladen = 0;
    sprache_aktuell = 1;

    const bool connected = NDM && NDM->connected();
    if (connected)
        fillLanguageMenu();

    PC_Eingabe->tabBar()->hide();
    PC_Eingabe->setCurrentIndex(0);

    if (connected)
        readInstitute();

    // Whatever the reads above found: the worker selector and the empty
    // series number are there for the pages that need them.
    series.codeliste_5808.clear();
    series.messserieNr.clear();
}

void TF_start::init()
{
    kelpo::formatSettings().decimalSeparator = QLatin1Char('.');
    series.treemaker->analysisSwitch = [] {
        return F_Startseite ? F_Startseite->Analytic_Tag : (Session && Session->mAnalytic);
    };
    if (Session && Session->datenbank_einrichten() && Session->netVersion)
        setWindowTitle(QStringLiteral("Net version"));
    uebersetzer = std::make_shared<TUebersetzer>();
    Tree2->model()->deselect(Tree2->root());
}

void TF_start::fillLanguageMenu()
{
    for (const kelpo::LanguageItem& l : kelpo::DatabaseInfo::languages(sprache_aktuell)) {
        auto* item = new QAction(l.name, Sprache1);
        item->setData(l.code);   // the language code, as the item's help context
        Sprache1->addAction(item);
        connect(item, &QAction::triggered, this, [this, item] { guarded([&] { spracheClick(item); }); });
    }
}

void TF_start::readInstitute()
{
    const std::optional<kelpo::InstituteRow> row = kelpo::DatabaseInfo::readInstitute(programFileDate_);
    if (!row)
        return;
    series.institut = row->institute;
    if (!row->found)
        return;
    series.COUNTRY = row->country;
    lbversion->setText(row->version);
    lbsvzdatum->setText(row->masterDataDate);
    lbprogdatum->setText(row->programDate);
}

// ---------------------------------------------------------------------------
// Showing and closing
// ---------------------------------------------------------------------------

void TF_start::showEvent(QShowEvent* event)
{
    QMainWindow::showEvent(event);
    if (!event->spontaneous()) {
        fitToScreen();
        // The window manager may place the window at its own size, and on a
        // busy machine it maps the window late: for a few seconds the window
        // looks again and asks once more while it does not cover the screen.
        auto* check = new QTimer(this);
        check->setInterval(300);
        connect(check, &QTimer::timeout, this, [this, check, ticks = 0]() mutable {
            if (isVisible() && !coversAvailableArea())
                fitToScreen(true);
            if (++ticks >= 10)
                check->deleteLater();
        });
        check->start();
        guarded([&] { FormShow(); });
    }
}

bool TF_start::coversAvailableArea() const
{
    const QScreen* s = screen() ? screen() : QGuiApplication::primaryScreen();
    if (!s)
        return true;
    const QRect area = s->availableGeometry();
    const QRect frame = frameGeometry();
    return frame.width() >= area.width() - 16 && frame.height() >= area.height() - 16;
}

void TF_start::fitToScreen(bool askAgain)
{
    QScreen* s = screen() ? screen() : QGuiApplication::primaryScreen();
    if (!s)
        return;
    // Within the available area while it is not maximized.
    const QRect area = s->availableGeometry();
    const QMargins frame(geometry().left() - frameGeometry().left(), geometry().top() - frameGeometry().top(),
                         frameGeometry().right() - geometry().right(), frameGeometry().bottom() - geometry().bottom());
    const QSize room(area.width() - frame.left() - frame.right(), area.height() - frame.top() - frame.bottom());
    if (askAgain)
        setWindowState(windowState() & ~Qt::WindowMaximized);
    if (!area.contains(frameGeometry()))
        setGeometry(kelpo::placeOnArea(area, size().boundedTo(room), frame));
    setWindowState(windowState() | Qt::WindowMaximized);
}

void TF_start::FormShow()
{
    if (F_Startseite && F_Startseite->Welcome1 && F_Startseite->Welcome1->isChecked())
        kelpo::openDocument(kelpo::programFolder() + QStringLiteral("/Help/Kelpo_Help_Start.pdf"));

    reset_trees();

    sprache_geladen = sprache_aktuell;

    liste_uebersetzungen_90000 = uebersetzer->ermittel_Liste(&NDM->IBTable_label, sprache_aktuell, 90000);
    liste_uebersetzungen_80000 = uebersetzer->ermittel_Liste(&NDM->IBTable_label, sprache_aktuell, 80000);
    liste_uebersetzungen_formular = uebersetzer->ermittel_Liste(&NDM->IBTable_label, sprache_geladen, 700);

    docks_->placeActivityPanel(screenWidth(), kDockingWidth);

    series.treemaker->initTree(*Tree1);
    series.activityRelation->initActivityTree(*Tree2->model());

    translateControls(P_auswahl_befehl, 700);
    translateControls(P_aktuell_cmd, 700);
    if (P_Activity_beweglich->parentWidget() == P_plausi_right)
        translateControls(P_Activity_beweglich, 700);
    translateMenu(M_kelpo);

    for (kelpo::EntryPage* p : pages())
        p->windowShown();

    translateControls(P_version, 0);

    Tree1->setEnabled(true);
    PC_Eingabe->setCurrentWidget(TS_0000);
    initialisiere_0000();

    Sprache1->menuAction()->setVisible(false);

    P_aktuell->setText(QStringLiteral("   ") + panelCaption(Tree1->root()->firstLine()));

    Tree1->show();
    Tree2->show();

    SB_neueClick(this);
}

void TF_start::changeEvent(QEvent* event)
{
    QMainWindow::changeEvent(event);
    // Minimising the window minimises the whole program.
    if (event->type() == QEvent::WindowStateChange && isMinimized()) {
        for (QWidget* w : QApplication::topLevelWidgets())
            if (w != this && qobject_cast<QMainWindow*>(w) && w->isVisible() && !w->isMinimized())
                w->showMinimized();
    }
}

// ---------------------------------------------------------------------------
// Keys, wheel, hints and panel mouse
// ---------------------------------------------------------------------------

bool TF_start::belongsHere(const QWidget* w) const
{
    if (!w)
        return false;
    const QWidget* top = w->window();
    if (top == this)
        return true;
    // The activity panel floating in a window of its own.
    return top == P_Activity_beweglich;
}

bool TF_start::eventFilter(QObject* watched, QEvent* event)
{
    noteInput(watched, event);
    switch (event->type()) {
    case QEvent::KeyPress: {
        auto* w = qobject_cast<QWidget*>(watched);
        if (!belongsHere(w))
            break;
        auto* key = static_cast<QKeyEvent*>(event);
        // A key not taken by its receiver travels on to the parents.
        if (event == lastKeyEvent_ && key->key() == lastKey_ && key->modifiers() == lastKeyModifiers_ &&
            lastKeyTarget_ && w != lastKeyTarget_ && w->isAncestorOf(lastKeyTarget_))
            break;
        lastKeyEvent_ = event;
        lastKey_ = key->key();
        lastKeyModifiers_ = key->modifiers();
        lastKeyTarget_ = w;
        FormKeyDown(key);
        break;
    }
    case QEvent::Wheel:
        // No wheel ever changes the choice of a combo box of this window.
        if (auto* c = qobject_cast<QComboBox*>(watched); c && belongsHere(c))
            return true;
        break;
    case QEvent::ToolTip: {
        auto* w = qobject_cast<QWidget*>(watched);
        if (!belongsHere(w) || w->toolTip().isEmpty())
            break;
        auto* he = static_cast<QHelpEvent*>(event);
        QToolTip::showText(he->globalPos(), w->toolTip(), w, QRect(), kHintHidePause);
        return true;
    }
    case QEvent::MouseButtonRelease:
        if (watched == P_version) {
            SBB_1Click();
            return true;
        }
        if (watched == Tree1->viewport()) {
            const QPoint at = static_cast<QMouseEvent*>(event)->position().toPoint() +
                              QPoint(Tree1->horizontalScrollBar()->value(), Tree1->verticalScrollBar()->value());
            if (!Tree1->nodeAt(at))
                Tree1ClickBackground();
        }
        break;
    case QEvent::Enter:
        if (watched == Tree1)
            Tree1MouseEnter();
        else if (watched == Tree2 || watched->objectName() == QLatin1String("Tree_7000_Materials"))
            TreeMouseEnter(static_cast<QWidget*>(watched));
        break;
    case QEvent::Leave:
        if (watched == Tree1)
            Tree1MouseLeave();
        else if (watched == Tree2 || watched->objectName() == QLatin1String("Tree_7000_Materials"))
            TreeMouseLeave();
        break;
    case QEvent::MouseMove:
        if (watched == Tree1->viewport())
            Tree1MouseMove();
        else if (watched == Tree2->viewport())
            Tree2MouseMove();
        break;
    default:
        break;
    }
    return QMainWindow::eventFilter(watched, event);
}

void TF_start::FormKeyDown(QKeyEvent* key)
{
    const bool ctrl = key->modifiers() & Qt::ControlModifier;
    const bool alt = key->modifiers() & Qt::AltModifier;
    const int k = key->key();
    // One action: an exception ends the lines after it.
    guarded([&] {
        if (ctrl && k == Qt::Key_N)
            SB_neueClick(this);
        if (ctrl && k == Qt::Key_S)
            SB_SpeichernClick(this);
        if (alt && k == Qt::Key_S)
            close();
        if (ctrl && k == Qt::Key_D)
            SB_loeschenClick(this);
        if (ctrl && k == Qt::Key_F)
            SB_suchenClick(this);
        if (ctrl && k == Qt::Key_Z)
            SB_abbruchClick(this);
        if (ctrl && k == Qt::Key_P)
            SB_plausiClick(this);
    });
}

// ---------------------------------------------------------------------------
// Movable panels
// ---------------------------------------------------------------------------

int TF_start::screenWidth() const
{
    if (screenWidthOverride_ > 0)
        return screenWidthOverride_;
    const QScreen* s = QGuiApplication::primaryScreen();
    return s ? s->geometry().width() : 0;
}

void TF_start::dockActivityPanel(kelpo::DockSite* site)
{
    docks_->dockActivityPanel(site);
}

void TF_start::floatActivityPanel(const QPoint& globalPos)
{
    docks_->floatActivityPanel(globalPos);
}

void TF_start::P_Activity_RelationClick()
{
    docks_->activityHeaderClicked();
}

void TF_start::placePlausiPanel()
{
    docks_->placePlausiPanel(screenWidth(), kDockingWidth);
}

// ---------------------------------------------------------------------------
// Services of the window
// ---------------------------------------------------------------------------

kelpo::EntryPage* TF_start::activePage() const
{
    return static_cast<kelpo::EntryPage*>(PC_Eingabe->currentWidget());
}

kelpo::EntryPage* TF_start::page(const QString& name) const
{
    for (kelpo::EntryPage* p : pages())
        if (p->objectName() == name)
            return p;
    return nullptr;
}

QList<kelpo::EntryPage*> TF_start::pages() const
{
    QList<kelpo::EntryPage*> out;
    for (int i = 0; i < PC_Eingabe->count(); ++i)
        out << static_cast<kelpo::EntryPage*>(PC_Eingabe->widget(i));
    return out;
}

bool TF_start::isSaveButton(const QObject* sender)
{
    return sender && sender->objectName() == QLatin1String("SB_Speichern");
}

void TF_start::SB_SpeichernClick(QObject* sender)
{
    saveWindow(sender, true);
}

void TF_start::saveWindow(QObject* sender, bool commitShown)
{
    // One command saves once: a save inside the commit would show a
    // refusal a second time, and after a reopening there the outer save
    // would store the input put back before it was seen.
    if (committingForSave_)
        return;
    // A reopening rebuilds the navigation and the pages' parts: the sender
    // (a node, a panel's button) may be gone after it, so it is held here
    // and asked about only while it lives.
    const QPointer<QObject> from(sender);
    const bool saveButton = isSaveButton(sender);
    const int reopenings = reopenings_;
    kelpo::EntryPage::OneMessagePerFault once;
    kelpo::formatSettings().decimalSeparator = QLatin1Char('.');
    // A server that went away and came back since the last action: the
    // save goes over a new connection (a failure shows with the save's own).
    if (NDM)
        NDM->available();
    // Outside any handler: a row the page refuses aborts the save.
    bool refusedInCommit = false;
    if (commitShown) {
        const QScopedValueRollback<bool> committing(committingForSave_, true);
        // A commit that writes (local controls) and is refused because the
        // series changed elsewhere offers the reopening as the save does.
        const QScopedValueRollback<bool> offer(offerReopen_, true);
        reopenChosen_ = false;
        const int refusals = claimRefusals_;
        try {
            ok_active_tab(sender);
        } catch (const kelpo::SilentAbort&) {
            if (claimRefusals_ == refusals)
                throw;
        }
        refusedInCommit = claimRefusals_ != refusals;
    }
    if (refusedInCommit) {
        saveRefused_ = true;
        // After the commit has ended: the reopening reads every page anew.
        reopenedWithInput_ = std::exchange(reopenChosen_, false) && reopenCarryingInput();
    }
    TabSave result = refusedInCommit ? TabSave::Failed : save_active_tab(sender);
    // What was typed into an attachment's preview is saved with the page.
    if ((result == TabSave::Saved || result == TabSave::Unchanged) && !storeTypedAttachments())
        result = TabSave::Failed;
    if (result == TabSave::Failed && saveRefused_) {
        // Nothing was written and the edits stay. Only the navigation goes
        // on, so that the series can be opened again on its page; after a
        // reopening it stays on the page opened again, which shows the
        // input put back or the record it was typed into.
        reopenedWithInput_ = false;
        auto* node = qobject_cast<kelpo::TreeNode*>(from.data());
        if (!node || !Tree1->model()->contains(node) || reopenings_ != reopenings)
            throw kelpo::SaveError();
        return;
    }
    if (result == TabSave::Failed) {
        // The page keeps the edits (only its own Save may reread it, and
        // does so itself); a header that was not written stops every save,
        // the button's too.
        if (!saveButton || activePage() == TS_0000)
            throw kelpo::SaveError();
    } else if (result == TabSave::Saved && activePage() == TS_0000) {
        // A stored header shows the series' areas.
        series.treemaker->addMeasurementChilds(*Tree1->model());
    }
    // Only a save that wrote something settles the edits; one that wrote
    // nothing (no series number yet) leaves them to the close question.
    if (result == TabSave::Saved || result == TabSave::Unchanged) {
        inputSinceSave_ = pageHoldsUnsavedInput();
        markRecordsStored(activePage());
    }
    if (P_plausi_beweglich->isVisible() && from.data() != SB_loeschen)
        SB_plausiClick(SB_Speichern);
}

void TF_start::Extra2Click(QObject* sender)
{
    SB_SpeichernClick(sender);
}

void TF_start::mdateiClick()
{
    try {
        SB_SpeichernClick(mdatei->menuAction());
    } catch (...) {
    }
}

void TF_start::Hilfe1Click()
{
    // The manual's destinations are named after the pages (TS_9000 has no Tag of its own).
    static const QStringList pages{"TS_0000", "TS_1000", "TS_2000", "TS_3000", "TS_3100", "TS_4000",
                                   "TS_5000", "TS_5100", "TS_5800", "TS_7000", "TS_8000", "TS_9000"};
    const QString name = activePage() ? activePage()->objectName() : QString();
    const QString screen = pages.contains(name) ? QStringLiteral("SCREEN") + name.mid(3) : QString();
    kelpo::openPdfAt(kelpo::programFolder() + QStringLiteral("/Help/KELPO_HELP.pdf"), screen);
}

void TF_start::VersionClick()
{
    P_version->adjustSize();
    P_version->move((width() - P_version->width()) / 2, (height() - P_version->height()) / 3);
    P_version->show();
    P_version->raise();
}

void TF_start::SBB_1Click()
{
    P_version->hide();
}

void TF_start::SB_HilfeClick()
{
    const QString path = kelpo::programFolder() + QStringLiteral("/Help/Kelpo_Help.pdf");
    // A missing document has had its own box; any other failure is said with its cause.
    QString why;
    if (!kelpo::openDocument(path, &why) && !why.isEmpty())
        kelpo::Messenger::instance().error(
            QStringLiteral("The help document %1 could not be opened: %2.").arg(path, why));
}

void TF_start::onLabelDblClick(QLabel* label)
{
    if (!label)
        return;
    kelpo::openPdfAt(kelpo::programFolder() + QStringLiteral("/Help/KELPO_HELP.pdf"),
                     QStringLiteral("Field") + QString::number(kelpo::tagOf(label)));
}

void TF_start::spracheClick(QAction* item)
{
    if (item)
        sprache_aktuell = item->data().toInt();
    FormShow();
}

void TF_start::imeline1Click()
{
    QWidget* w = Session ? Session->timelineWindow.data() : nullptr;
    if (!w)
        return;
    if (w->isVisible()) {
        w->raise();
        w->activateWindow();
        return;
    }
    const Qt::WindowModality before = w->windowModality();
    w->setWindowModality(Qt::ApplicationModal);
    QEventLoop loop;
    HideWatcher watcher(loop);
    w->installEventFilter(&watcher);
    connect(w, &QObject::destroyed, &loop, &QEventLoop::quit);
    w->show();
    loop.exec();
    if (Session && Session->timelineWindow) {
        w->removeEventFilter(&watcher);
        w->setWindowModality(before);
    }
}

void TF_start::initialisiere_0000()
{
    P_aktuell_cmd->show();
    P_aktuell_Premise->show();
    L_aktuell_Premise->clear();
    if (auto* p = qobject_cast<kelpo::SeriesPage*>(TS_0000))
        p->initialisiere_0000();
    else
        series.messserieNr.clear();
    P_plausi_beweglich->hide();
}

QDate TF_start::seriesBegin() const
{
    auto* p = qobject_cast<kelpo::SeriesPage*>(TS_0000);
    return p ? kelpo::dateOf(p->DE_0042) : QDate();
}

QDate TF_start::seriesEnd() const
{
    auto* p = qobject_cast<kelpo::SeriesPage*>(TS_0000);
    return p ? kelpo::dateOf(p->DE_0044) : QDate();
}

bool TF_start::load_0000()
{
    auto* p = qobject_cast<kelpo::SeriesPage*>(TS_0000);
    return p && p->load_0000();
}

void TF_start::load_measurement()
{
    // Every read of the open in one snapshot, started once.
    TNDM::SharedRead snapshot;
    reset_trees();
    L_aktuell_Premise->clear();
    // Nothing of the series opened before stays, whatever a read below finds.
    series.resetSeriesRows();

    const int mid = series.messserieNr.toInt();
    markSeriesRows();
    // The version of the header as read before every other row of the series.
    series.openSeries.open(mid, series.institut, 0);
    for (const TMeasurementData& row : series.liste_measurement)
        if (row.ST_0001_MEASUREID.trimmed().toInt() == mid)
            series.openSeries.keep(row.recordVersion);
    series.liste_Premise = series.measurement->getPremise(mid);
    if (!series.liste_Premise.empty()) {
        const int pid = series.liste_Premise.front().ST_1002_PID.trimmed().toInt();
        series.liste_Premise_BAS = pid != 0 ? series.measurement->getPremise_BAS(pid) : TListe_Premise_BAS();
        if (!series.liste_Premise_BAS.empty())
            L_aktuell_Premise->setText(series.liste_Premise_BAS.front().BAS_1104_PREMISE);
    }
    series.indexPremise = 0;
    kelpo::TreeModel& nav = *Tree1->model();
    series.treemaker->addMeasurementChilds(nav);

    // The ids the links are ordered by, as the loads below read them.
    kelpo::ActivityLinks::ReadIds ids;
    const auto idsOf = [](const auto& list, const auto& id) {
        std::vector<int> out;
        out.reserve(list.size());
        for (const auto& row : list)
            out.push_back(id(*row));
        return out;
    };

    TS_1000->load();
    TS_5000->load();
    // The activities' load fills the choosers when it finds activities.
    if (series.liste_activity.empty())
        fill_activity_combos();
    TS_3000->load();
    ids.samples = idsOf(series.liste_Samples, [](const TSampleData& r) { return r.mST_3003_SID; });
    TS_3100->load();

    selectedNode_ = series.treemaker->findHauptmenuNode(nav, TTreeMaker::caption(TTreeMaker::kLocations));
    TS_2000->load();
    ids.locations = idsOf(series.liste_locations, [](const TLocationData& r) { return r.mST_2003_LID.toInt(); });
    TS_4000->load();

    selectedNode_ = series.treemaker->findHauptmenuNode(nav, TTreeMaker::caption(TTreeMaker::kWorkers));
    TS_8000->load();
    ids.workers = idsOf(series.liste_workers, [](const TworkerData& r) { return r.mST_8008_WID.toInt(); });

    selectedNode_ = series.treemaker->findHauptmenuNode(nav, TTreeMaker::caption(TTreeMaker::kWorkers));
    TS_7000->load();
    TS_5300->load();
    // The links of every kind in one drawing of the activity tree: each
    // drawing rebuilds the whole tree, and the loads above only select in
    // it (a selection a drawing clears).
    kelpo::ActivityLinks links(series, *Tree2->model());
    links.useReadIds(std::move(ids));
    links.rebuild({QStringLiteral("3100"), QStringLiteral("4000"), QStringLiteral("5800"), QStringLiteral("5300")});
    selectedNode_ = series.treemaker->findHauptmenuNode(nav, TTreeMaker::caption(TTreeMaker::kWorkers));
    // Every page shows the series as stored: what was typed before the open
    // (the number that opened it included) is nothing to ask about.
    inputSinceSave_ = false;
    forgetRecordInput();
    for (kelpo::EntryPage* p : pages())
        markRecordsStored(p);
}

kelpo::TreeView& TF_start::navigationTree()
{
    return *Tree1;
}

kelpo::TreeView& TF_start::activityTree()
{
    return *Tree2;
}

void TF_start::showPremise(const QString& name)
{
    L_aktuell_Premise->setText(name);
}

QString TF_start::shownPremise() const
{
    return L_aktuell_Premise->text();
}

bool TF_start::pageHoldsUnsavedInput() const
{
    for (kelpo::EntryPage* p : pages())
        if (p->holdsUnsavedInput())
            return true;
    for (const kelpo::FileAttachments* files : findChildren<kelpo::FileAttachments*>())
        if (files->holdsInput())
            return true;
    return false;
}

QString TF_start::cancelCaption() const
{
    const QString text = SB_abbruch->text().remove(QLatin1Char('&')).trimmed();
    return text.isEmpty() ? QStringLiteral("Cancel") : text;
}

void TF_start::showActivityPanel()
{
    if (!P_Activity_beweglich->isVisible())
        docks_->placeActivityPanel(screenWidth(), kDockingWidth);
}

void TF_start::reset_trees()
{
    Tree2->show();
    Tree2->model()->removeChildren(Tree2->root());
    series.clearTreeLists();
    Tree1->model()->removeChildren(Tree1->root());
    for (kelpo::EntryPage* p : pages())
        p->resetTrees();
    series.treemaker->initTree(*Tree1);
    Tree1->setEnabled(true);
}

void TF_start::SB_plausiClick(QObject* sender)
{
    if (series.messserieNr.isEmpty())
        return;
    try {
        if (!isSaveButton(sender))
            SB_SpeichernClick(sender);
        plausiCheck();
        placePlausiPanel();
        P_plausi_beweglich->show();
        P_plausi_beweglich->raise();
        docks_->updateDockSites();
        P_plausi_beweglich->setFocus();
    } catch (const kelpo::SilentAbort&) {
    } catch (const std::exception& e) {
        kelpo::showError(e);
    }
}

void TF_start::Change()
{
    SB_abbruch->setEnabled(true);
}

void TF_start::setCancelEnabled(bool on)
{
    SB_abbruch->setEnabled(on);
}

// ---------------------------------------------------------------------------
// Dispatch to the page shown
// ---------------------------------------------------------------------------

void TF_start::SB_neueClick(QObject* sender)
{
    // A new series or a new premise; the other pages have their own New.
    if (activePage() == TS_0000 || activePage() == TS_1000)
        activePage()->newRecord(sender);
    // The findings were those of the series shown before; a new series has
    // none until it is stored.
    if (series.messserieNr.isEmpty())
        P_plausi_beweglich->hide();
}

void TF_start::SB_loeschenClick(QObject* sender)
{
    // A number on the series page that is not the open series: the save
    // would open it, so the check comes first.
    if (activePage() == TS_0000) {
        if (auto* p = qobject_cast<kelpo::SeriesPage*>(TS_0000); p && !p->showsOpenSeries()) {
            kelpo::EntryPage::meldung(kelpo::EntryPage::message(14), 1, 0, 0, 3);
            return;
        }
    }
    // What the page has committed is saved first; a failed save ends the
    // command. The shown row is the one deleted: its edits go with it.
    saveWindow(sender, false);
    // The claim is taken by the delete's first write, after its question:
    // a question answered No claims nothing.
    bool wrote = false;
    if (!claimedWrite([&] { activePage()->deleteRecord(sender); }, &wrote))
        return;
    // A question answered No (or a new record dropped unstored) deleted
    // nothing: the edits and Cancel stay as they were.
    if (!wrote || series.messserieNr.isEmpty())
        return;
    // The deletes are committed: the links are read anew and there is
    // nothing left to cancel.
    kelpo::ActivityLinks links(series, *Tree2->model());
    links.rebuild({QStringLiteral("4000"), QStringLiteral("5800"), QStringLiteral("3100")});
    SB_abbruch->setEnabled(false);
    if (P_plausi_beweglich->isVisible())
        SB_plausiClick(sender);
}

void TF_start::openNavigationNode(int tag)
{
    kelpo::TreeNode* node = series.treemaker->findNodebyTag(*Tree1->model(), tag);
    if (!node)
        return;
    Tree1->model()->clearSelection();
    Tree1->model()->select(node);
    Tree1SelectShape(node);
}

void TF_start::importOfSampleDeleted(const QString& sid)
{
    if (auto* p = qobject_cast<kelpo::RawDataPage*>(TS_11000))
        p->importOfSampleDeleted(sid);
}

int TF_start::delete_import_of_sample(const QString& sid)
{
    kelpo::SampleImport import = kelpo::SampleImport::find(series.messserieNr, sid);
    if (!import.found())
        return 1;
    if (kelpo::EntryPage::meldung(kelpo::EntryPage::message(41) + import.name(), 2, 919, 920, 3) != 1)
        return 2;
    bool removed = false;
    writeSeries([&] {
        try {
            kelpo::WriteScope scope(NDM->IBDb1);
            import.remove(scope);
            scope.commit();
            removed = true;
        } catch (const EmyImportError& e) {
            kelpo::showDatabaseError(e.message());
        } catch (const fb::Error& e) {
            kelpo::showDatabaseError(e);
        }
    });
    if (!removed)
        return 1;
    importOfSampleDeleted(sid);
    return 1;
}

void TF_start::SB_abbruchClick(QObject* sender)
{
    activePage()->cancel(sender);
    // What was typed into the shown record alone is dropped: nothing is left
    // to save. So too when a command that left nothing (a refused step or
    // navigation) came between: no page differs from its state before the
    // input, and no record holds input committed since the save.
    if (inputInShownRecordOnly_ || (!pageHoldsUnsavedInput() && typedSinceSave().isEmpty()))
        inputSinceSave_ = false;
}

void TF_start::SB_suchenClick(QObject* sender)
{
    if (activePage() == TS_0000) {
        if (auto* p = qobject_cast<kelpo::SeriesPage*>(TS_0000))
            p->search(sender);
    } else if (activePage() == TS_7000) {
        auto caption = [this](const char* name) {
            const QLabel* l = findChild<QLabel*>(QLatin1String(name));
            return l ? l->text() : QString();
        };
        if (kelpo::lookupProduct(series, *this, caption("L_7016"), caption("L_7017"), caption("L_7018"),
                                 caption("L_7007_5300")) == kelpo::ProductLookup::Added)
            TS_7000->load();
    }
}

void TF_start::ok_active_tab(QObject* sender)
{
    activePage()->commitShownRow(sender);
}

TF_start::TabSave TF_start::save_active_tab(QObject* sender)
{
    kelpo::EntryPage* page = activePage();
    saveRefused_ = false;
    TabSave result = TabSave::Nothing;
    offerReopen_ = true;
    reopenChosen_ = false;
    const bool written = writeSeries([&] { result = page->save(sender); });
    offerReopen_ = false;
    if (!written) {
        saveRefused_ = true;
        // As the refusal offered: the stored series with the input put back.
        reopenedWithInput_ = std::exchange(reopenChosen_, false) && reopenCarryingInput();
        return TabSave::Failed;
    }
    return result;
}

bool TF_start::writeSeries(const std::function<void()>& writes)
{
    return claimedWrite(writes, nullptr);
}

bool TF_start::claimedWrite(const std::function<void()>& writes, bool* wrote)
{
    bool written = false;
    const kelpo::SeriesClaim::Outcome outcome = series.writeClaimed(writes, &written);
    if (wrote)
        *wrote = written;
    if (outcome != kelpo::SeriesClaim::Outcome::Claimed) {
        seriesClaimRefused(outcome);
        return false;
    }
    // The rows this window wrote are the ones it holds now.
    if (written)
        markSeriesRows();
    return true;
}

void TF_start::markSeriesRows()
{
    rowMarks_.clear();
    const int mid = series.messserieNr.toInt();
    if (!NDM || mid == 0)
        return;
    try {
        rowMarks_ = kelpo::seriesRowMarks(NDM->IBDb1, mid);
    } catch (const fb::Error&) {
        // Unknown: the records are then weighed by their fields alone.
    }
}

void TF_start::followOpenSeries()
{
    series.followOpenSeries();
}

void TF_start::seriesClaimRefused(kelpo::SeriesClaim::Outcome outcome)
{
    ++claimRefusals_;
    if (outcome == kelpo::SeriesClaim::Outcome::Deleted) {
        // The screen keeps what was typed, so that it can be copied; the
        // overview shows the series that are stored now.
        kelpo::EntryPage::meldung(
            QStringLiteral("This measurement series was deleted on another workstation. Nothing was saved; what "
                           "you typed stays on the screen so that you can copy it."),
            1, 0, 0, 3);
        if (auto* p = qobject_cast<kelpo::SeriesPage*>(TS_0000))
            p->fill_ASG_0000();
        return;
    }
    if (outcome == kelpo::SeriesClaim::Outcome::HeldElsewhere) {
        // Nothing stored changed: reopening would bring back the same series and the same refusal.
        kelpo::EntryPage::meldung(
            QStringLiteral("Another workstation is writing this measurement series right now (a save or a "
                           "Calculate). Nothing was saved; what you typed stays on the screen. Save again in a "
                           "moment."),
            1, 0, 0, 3);
        return;
    }
    QString text = kelpo::EntryPage::message(80);
    if (text.isEmpty())
        text = QStringLiteral("This measurement series was changed elsewhere after it was opened here. Nothing "
                              "was saved; open the series again.");
    // A product or premise that other series share, changed elsewhere.
    if (!series.masterRefusal.isEmpty())
        text = kelpo::masterRowChangedText(kelpo::MasterRowChanged{std::exchange(series.masterRefusal, QString())},
                                           QStringLiteral("Open the series again to see it as it is stored now."));
    // A refused save of typed input offers that opening at once, so that
    // following the advice costs none of the input.
    if (offerReopen_ && inputSinceSave_ && !reopenChosen_) {
        text += QStringLiteral("\r\rOpen it again now? What you typed is put back onto the stored series wherever "
                               "the same field was not changed elsewhere.");
        reopenChosen_ = kelpo::Messenger::instance().ask(kelpo::MsgIcon::Warning, windowTitle(), text,
                                                         {QStringLiteral("Open again with my input"),
                                                          QStringLiteral("Not now")}) == 0;
        return;
    }
    kelpo::EntryPage::meldung(text, 1, 0, 0, 3);
}

void TF_start::load_tab(QWidget* page)
{
    if (auto* p = qobject_cast<kelpo::EntryPage*>(page)) {
        p->load();
        markRecordsStored(p);
    }
}

void TF_start::clear_0000()
{
    TS_0000->clear();
    P_plausi_beweglich->hide();
}

void TF_start::clear_1000()
{
    TS_1000->clear();
}


