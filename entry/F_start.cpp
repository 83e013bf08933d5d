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
#include <QScopeGuard>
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

constexpr int kHintHidePause = 9000;   // ms a hint stays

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
        // Nothing was written and the edits stay. Only a click on either
        // tree goes on, while its node (or the node of its record drawn
        // anew) is shown, so that the series can be opened again on its
        // page; after a reopening it stays on the page opened again, which
        // shows the input put back or the record it was typed into.
        reopenedWithInput_ = false;
        kelpo::TreeNode* node = kelpo::TreeNodeSender::nodeOf(from.data());
        const bool clickedLives = node && (Tree1->model()->contains(node) || Tree2->model()->contains(node));
        if (!clickedLives || reopenings_ != reopenings)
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
    forgetPlausiFindings();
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
    // The premise shown goes unless the premises' read shows it again: a
    // label cleared and set to the same name would only be painted anew.
    premiseShown_ = false;
    auto noPremise = qScopeGuard([this] {
        if (!premiseShown_)
            L_aktuell_Premise->clear();
    });
    // Nothing of the series opened before stays, whatever a read below finds.
    series.resetSeriesRows();
    // Its findings name records of that series, none of this one.
    if (!plausiOfOpenSeries())
        forgetPlausiFindings();

    const int mid = series.messserieNr.toInt();
    markSeriesRows();
    // The version of the header as read before every other row of the series.
    series.openSeries.open(mid, series.institut, 0);
    for (const TMeasurementData& row : series.liste_measurement)
        if (row.ST_0001_MEASUREID.trimmed().toInt() == mid)
            series.openSeries.keep(row.recordVersion);
    // The premise, its master row and the label come with the premises page's load.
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

    // Only the page shown shows its records now; another reads its lists
    // and shows them when it is shown.
    kelpo::EntryPage* const shown = activePage();
    const auto read = [this, shown](kelpo::EntryPage* p) {
        if (p == shown) {
            loadPage(p);
            return;
        }
        p->holdDisplayBack(true);
        const auto release = qScopeGuard([p] { p->holdDisplayBack(false); });
        p->load();
    };

    read(TS_1000);
    if (!premiseShown_)
        L_aktuell_Premise->clear();
    noPremise.dismiss();
    read(TS_5000);
    // The activities' load fills the choosers when it finds activities.
    if (series.liste_activity.empty())
        fill_activity_combos();
    read(TS_3000);
    ids.samples = idsOf(series.liste_Samples, [](const TSampleData& r) { return r.mST_3003_SID; });
    read(TS_3100);

    selectedNode_ = series.treemaker->findHauptmenuNode(nav, TTreeMaker::caption(TTreeMaker::kLocations));
    read(TS_2000);
    ids.locations = idsOf(series.liste_locations, [](const TLocationData& r) { return r.mST_2003_LID.toInt(); });
    read(TS_4000);

    selectedNode_ = series.treemaker->findHauptmenuNode(nav, TTreeMaker::caption(TTreeMaker::kWorkers));
    read(TS_8000);
    ids.workers = idsOf(series.liste_workers, [](const TworkerData& r) { return r.mST_8008_WID.toInt(); });

    selectedNode_ = series.treemaker->findHauptmenuNode(nav, TTreeMaker::caption(TTreeMaker::kWorkers));
    read(TS_7000);
    read(TS_5300);
    // A page the open does not read (its records hang on a record its node
    // chooses) loads before it is shown: it shows nothing of the series before.
    for (kelpo::EntryPage* p : pages())
        if (p != shown && p != TS_0000)
            p->markDisplayPending();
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
    premiseShown_ = true;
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
    // Built on the model: the view is enabled here anyway, and a disabled
    // moment would only hand its focus away.
    series.treemaker->initTree(*Tree1->model());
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
        forgetPlausiFindings();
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
    if (written) {
        ++seriesWrites_;
        markSeriesRows();
    }
    return true;
}

void TF_start::markSeriesRows()
{
    rowMarks_.clear();
    const int mid = series.messserieNr.toInt();
    if (!NDM || mid == 0)
        return;
    // On the shared read statement: its text stays prepared, and during an
    // open the marks come from the snapshot the rows are read in.
    fb::Statement& st = NDM->IBSQL1;
    try {
        TNDM::begin(st, kelpo::seriesRowMarksSql());
        rowMarks_ = kelpo::seriesRowMarks(st, mid);
        TNDM::finish(st);
    } catch (const fb::Error&) {
        // Unknown: the records are then weighed by their fields alone.
        rowMarks_.clear();
        st.close();
        TNDM::rollbackQuietly(st.transaction());
    }
}

void TF_start::offeringReopening(const std::function<void()>& command)
{
    const int refusals = claimRefusals_;
    {
        const QScopedValueRollback<bool> offer(offerReopen_, true);
        reopenChosen_ = false;
        command();
    }
    // After the command: the reopening reads every page anew.
    if (claimRefusals_ != refusals && std::exchange(reopenChosen_, false))
        reopenCarryingInput();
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
        loadPage(p);
        markRecordsStored(p);
    }
}

void TF_start::loadPage(kelpo::EntryPage* page)
{
    const bool pending = page->displayPending();
    page->settleDisplay();
    page->load();
    // The page showed nothing of the series before: the input already
    // weighed is weighed against its records as shown now.
    if (pending && inputSinceSave_)
        beforeInput_.insert(page->objectName(), kelpo::FieldValues::of(page));
}

void TF_start::showPendingPage(kelpo::EntryPage* page)
{
    if (!page->displayPending())
        return;
    loadPage(page);
    markRecordsStored(page);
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


