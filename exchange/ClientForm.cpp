#include "exchange/ClientForm.h"

#include "core/DbErrors.h"
#include "controls/OpeningNotice.h"
#include "exchange/AttachCheck.h"
#include "exchange/ReferenceTemplate.h"
#include "core/BulkWriteMark.h"
#include "platform/TerminationSignals.h"

#include "controls/TAlignStringGrid.h"
#include "controls/FormScaling.h"
#include "core/DatabaseName.h"
#include "core/Helpers.h"
#include "controls/Meldung.h"
#include "core/Uebersetzer.h"
#include "exchange/CaptionPanel.h"
#include "exchange/ClientDataModule.h"
#include "exchange/ClientMessages.h"
#include "exchange/ClientUebersetzer.h"
#include "exchange/ConfidentialData.h"
#include "exchange/ExchangeFileCheck.h"
#include "exchange/ProductIdClash.h"
#include "exchange/ProgressPace.h"
#include "exchange/SeriesOrigin.h"
#include "controls/GuardedApplication.h"
#include "platform/HostInfo.h"
#include "platform/Messenger.h"
#include "platform/Process.h"
#include "platform/SingleInstance.h"
#include "core/ProgramFiles.h"

#include <QApplication>
#include <QCollator>
#include <QCloseEvent>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QProgressDialog>
#include <QPushButton>
#include <QScreen>
#include <QStyle>
#include <QVBoxLayout>

#include <algorithm>

TClientForm* ClientForm = nullptr;
int sprache_exchange = 1;

namespace {

using exchange::report;
using exchange::text90;
using kelpo::TAlignStringGrid;

constexpr int kDesignHeight = 682;
constexpr int kDesignWidth = 1043;
// Steps of one series' copy (the engine's onStep).
constexpr int kSteps = 20;
// The ids a closing box lists before it says how many more there are.
constexpr int kListedIds = 60;
const QString kChooseDatabase = QStringLiteral("Please choose a Database for Export!");

struct GridColumn {
    const char* header;
    double share;
};
const GridColumn kColumns[8] = {{"", 0.05},          {"Index", 0.10},        {"Measure ID", 0.10},
                                {"Institute ID", 0.15}, {"User ", 0.15},     {"Study ", 0.15},
                                {"Input date ", 0.10},  {"Measurement strategy ", 0.15}};

void setTag(QObject* o, int tag) { o->setProperty("tag", tag); }

// "The database server (host, port) cannot be reached. ... repeat the action ..."
constexpr int kServerAwayMessage = 89;

QString errorText(const std::exception& e)
{
    if (const auto* x = dynamic_cast<const exchange::ExchangeError*>(&e))
        return x->message();
    if (const auto* f = dynamic_cast<const fb::Error*>(&e)) {
        if (!f->serverUnreachable())
            return f->message();
        // A server that cannot be reached is said in words.
        const kelpo::ServerAddress server = kelpo::serverAddressOf(f->database());
        return text90(kServerAwayMessage)
                   .arg(server.isServer() ? QStringLiteral(" (") + server.text() + QLatin1Char(')') : QString()) +
               QStringLiteral("\r\r") + f->message();
    }
    return QString::fromUtf8(e.what());
}

// The import's question whether to replace a stored series, and its refusal
// of another institute's series of the same number.
constexpr int kOtherInstituteMessage = 81;
constexpr int kHeldAlreadyMessage = 82;
constexpr int kFileChangedMessage = 83;
constexpr int kMainChangedMessage = 84;
constexpr int kNeverChangedMessage = 85;
constexpr int kFileNewerMessage = 86;
constexpr int kFileOlderMessage = 87;
constexpr int kSameDayMessage = 88;
// The export's: the file's copy is the one replaced.
constexpr int kExportHeldAlreadyMessage = 90;
constexpr int kMainNewerMessage = 91;
constexpr int kMainOlderMessage = 92;
constexpr int kExportSameDayMessage = 93;
constexpr int kExportOtherInstituteMessage = 94;
// Captions of the question's buttons (group 80000): "Replace" and "No".
constexpr int kReplaceCaption = 936;
constexpr int kNoCaption = 15;

// "Measurement series imported into the main database:", the ids and the database follow.
constexpr int kImportedMessage = 95;
// Then the products whose master rows the main database kept as its institute's own.
constexpr int kKeptProductsMessage = 96;
// The closing messages of the runs: the ids and the file or database follow.
constexpr int kExportedMessage = 140;
constexpr int kExportedReducedMessage = 141;
constexpr int kDeletedMessage = 142;
// A run that stored nothing, and why when nothing was ticked.
constexpr int kNoneExportedMessage = 143;
constexpr int kNoneImportedMessage = 144;
constexpr int kNoneDeletedMessage = 145;
constexpr int kNoneTickedMessage = 146;
// The counts that open a closing box: ticked, done, refused, left at the user's answer.
constexpr int kRunCountsMessage = 211;
// After the listed ids: how many more the run did.
constexpr int kMoreIdsMessage = 212;
// Analysis values a run left behind (%1 the series, %2 the settings file).
constexpr int kAnalysisLeftMessage = 213;
// The status beside the progress: what the last run did (%1 the ids).
constexpr int kExportedStatus = 147;
constexpr int kImportedStatus = 148;
constexpr int kDeletedStatus = 149;
constexpr int kNoneExportedStatus = 150;
constexpr int kNoneImportedStatus = 151;
constexpr int kNoneDeletedStatus = 152;
// What an empty list says.
constexpr int kEmptyFileNote = 153;
constexpr int kEmptyMainNote = 154;
// The import's kept premises rows; the export without confidential data
// refused for a file holding confidential data (%1 the file), and the way out (%1 the template).
constexpr int kKeptPremisesMessage = 160;
constexpr int kConfidentialInFileMessage = 161;
constexpr int kConfidentialWayOutMessage = 162;

// Told to end (a logout): a run goes no further; what it has not committed
// is rolled back, and the exchange file is not written.
void stopIfTold()
{
    if (const int sig = kelpo::TerminationSignals::requested())
        throw kelpo::TerminationRequested(sig, std::string("interrupted by ") + kelpo::TerminationSignals::name(sig));
}

QPushButton* makeButton(QWidget* parent, const char* name, const QString& caption, int tag,
                        QStyle::StandardPixmap icon = QStyle::SP_CustomBase)
{
    auto* b = new QPushButton(caption, parent);
    b->setObjectName(QLatin1String(name));
    if (tag)
        setTag(b, tag);
    if (icon != QStyle::SP_CustomBase)
        b->setIcon(parent->style()->standardIcon(icon));
    b->setMinimumHeight(33);
    return b;
}

TCaptionPanel* makePanel(QWidget* parent, const char* name, int tag = 0)
{
    auto* p = new TCaptionPanel(parent);
    p->setObjectName(QLatin1String(name));
    if (tag)
        setTag(p, tag);
    return p;
}

TAlignStringGrid* makeGrid(QWidget* parent, const char* name)
{
    auto* g = new TAlignStringGrid(parent);
    g->setObjectName(QLatin1String(name));
    g->setOptions(g->Options() | TAlignStringGrid::goRowSelect | TAlignStringGrid::goRangeSelect |
                  TAlignStringGrid::goFixedColClick | TAlignStringGrid::goFixedRowClick);
    g->setFixedColCheckBox(true);
    g->setFixedColChecked(false);
    g->setShowAccelChar(false);
    g->setShowSelect(true);
    g->setExpandRows(false);
    return g;
}

template <class F>
auto guarded(F f)
{
    return [f] { kelpo::runGuarded(f); };
}

} // namespace

TClientForm::TClientForm(const QStringList& arguments, QWidget* parent)
    : QWidget(parent), arguments_(arguments)
{
    setObjectName(QStringLiteral("ClientForm"));
    setWindowTitle(QStringLiteral("Kelpo data exchange"));
    QFont f(QStringLiteral("Arial"));
    f.setPointSize(9);
    setFont(f);
    resize(1027, 644);
    buildControls();
    FormCreate();
}

TClientForm::~TClientForm()
{
    if (ClientForm == this)
        ClientForm = nullptr;
}

void TClientForm::buildControls()
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    Panel1 = makePanel(this, "Panel1", 80091);
    Panel1->setCaption(QStringLiteral("Measurement series "));
    Panel1->setFixedHeight(25);
    layout->addWidget(Panel1);

    ASG_Server = makeGrid(this, "ASG_Server");
    layout->addWidget(ASG_Server, 1);

    Panel3 = makePanel(this, "Panel3");
    Panel3->setFixedHeight(49);
    auto* l3 = new QHBoxLayout(Panel3);
    l3->setContentsMargins(8, 8, 8, 8);
    BBtn_Senden = makeButton(Panel3, "BBtn_Senden", QStringLiteral("  Export"), 80926, QStyle::SP_ArrowDown);
    BBtn_Export_without =
        makeButton(Panel3, "BBtn_Export_without", QStringLiteral("  Export"), 80933, QStyle::SP_ArrowDown);
    BBtn_Holen = makeButton(Panel3, "BBtn_Holen", QStringLiteral("   Import"), 80927, QStyle::SP_ArrowUp);
    L_anzeige = new QLabel(Panel3);
    L_anzeige->setObjectName(QStringLiteral("L_anzeige"));
    L_anzeige->setMinimumWidth(80);
    pb = new QProgressBar(Panel3);
    pb->setObjectName(QStringLiteral("pb"));
    pb->setRange(0, kSteps);
    pb->hide();
    Panel4 = makePanel(Panel3, "Panel4", 80114);
    Panel4->setCaption(QStringLiteral("Com"));
    Panel4->setMinimumWidth(120);
    Panel4->hide();
    l3->addWidget(BBtn_Senden);
    l3->addWidget(BBtn_Export_without);
    l3->addWidget(BBtn_Holen);
    l3->addSpacing(16);
    l3->addWidget(L_anzeige);
    l3->addWidget(pb, 1);
    l3->addWidget(Panel4);
    // The progress bar and the end notice keep their room while hidden: the
    // buttons beside them keep their size when they appear.
    for (QWidget* w : std::initializer_list<QWidget*>{pb, Panel4}) {
        QSizePolicy p = w->sizePolicy();
        p.setRetainSizeWhenHidden(true);
        w->setSizePolicy(p);
    }
    layout->addWidget(Panel3);

    Panel2 = makePanel(this, "Panel2", 80091);
    Panel2->setFixedHeight(41);
    auto* l2 = new QHBoxLayout(Panel2);
    l2->setContentsMargins(8, 6, 8, 6);
    Label2 = new QLabel(QStringLiteral("Externes Verzeichnis"), Panel2);
    Label2->setObjectName(QStringLiteral("Label2"));
    setTag(Label2, 80112);
    e_Da_verz = new QLineEdit(Panel2);
    e_Da_verz->setObjectName(QStringLiteral("e_Da_verz"));
    e_Da_verz->setReadOnly(true);
    BitBtn4 = makeButton(Panel2, "BitBtn4", QStringLiteral("..."), 0);
    BitBtn4->setMinimumHeight(24);
    BitBtn4->setFixedWidth(32);
    Label6 = new QLabel(QStringLiteral("Dateiname"), Panel2);
    Label6->setObjectName(QStringLiteral("Label6"));
    setTag(Label6, 80113);
    Label6->hide();
    e_da_name = new QLineEdit(Panel2);
    e_da_name->setObjectName(QStringLiteral("e_da_name"));
    e_da_name->setReadOnly(true);
    l2->addWidget(Label2);
    l2->addWidget(e_Da_verz, 3);
    l2->addWidget(BitBtn4);
    l2->addWidget(Label6);
    l2->addWidget(e_da_name, 1);
    layout->addWidget(Panel2);

    ASG_Quelle = makeGrid(this, "ASG_Quelle");
    layout->addWidget(ASG_Quelle, 1);

    Panel5 = makePanel(this, "Panel5");
    Panel5->setFixedHeight(45);
    auto* l5 = new QHBoxLayout(Panel5);
    l5->setContentsMargins(8, 6, 8, 6);
    BBtn_Loeschen = makeButton(Panel5, "BBtn_Loeschen", QStringLiteral("Delete"), 80928, QStyle::SP_TrashIcon);
    cmdende = makeButton(Panel5, "cmdende", QStringLiteral("&Ende"), 80004, QStyle::SP_DialogCloseButton);
    l5->addWidget(BBtn_Loeschen);
    l5->addStretch(1);
    l5->addWidget(cmdende);
    layout->addWidget(Panel5);

    for (TAlignStringGrid* g : {ASG_Server, ASG_Quelle})
        QObject::connect(g, &TAlignStringGrid::OnFixedCellClick, this, [this](TAlignStringGrid* s, int c, int r) {
            kelpo::runGuarded([&] { FixedCellClick(s, c, r); });
        });
    QObject::connect(BBtn_Senden, &QPushButton::clicked, this, guarded([this] { BBtn_SendenClick(); }));
    QObject::connect(BBtn_Export_without, &QPushButton::clicked, this,
                     guarded([this] { BBtn_Export_withoutClick(); }));
    QObject::connect(BBtn_Holen, &QPushButton::clicked, this, guarded([this] { BBtn_HolenClick(); }));
    QObject::connect(BBtn_Loeschen, &QPushButton::clicked, this, guarded([this] { BBtn_LoeschenClick(); }));
    QObject::connect(BitBtn4, &QPushButton::clicked, this, guarded([this] { BitBtn4Click(); }));
    QObject::connect(cmdende, &QPushButton::clicked, this, guarded([this] { cmdendeClick(); }));

    setExchangeReady(false);
    e_Da_verz->clear();
}

void TClientForm::FormCreate()
{
    ScaleFormToScreen(this, kDesignHeight, kDesignWidth);
    if (const QScreen* s = screen())
        move(s->availableGeometry().center() - rect().center());
}

void TClientForm::showEvent(QShowEvent* e)
{
    QWidget::showEvent(e);
    if (shown_)
        return;
    shown_ = true;
    kelpo::runGuarded([this] { FormShow(); });
}

void TClientForm::closeEvent(QCloseEvent* e)
{
    // A run ends in its own time; its transaction is open.
    if (running_) {
        e->ignore();
        return;
    }
    QWidget::closeEvent(e);
}

void TClientForm::requestEnd(int exitCode)
{
    endRequested_ = true;
    exitCode_ = exitCode;
    QMetaObject::invokeMethod(qApp, &QCoreApplication::quit, Qt::QueuedConnection);
}

// ------------------------------------------------------------ start-up

void TClientForm::FormShow()
{
    sprache_exchange = 1;
    sortierspalte = 2;
    // Without arguments the program ends before it touches any file.
    if (arguments_.isEmpty()) {
        requestEnd(0);
        return;
    }
    // The launcher's command line, three whole numbers: the language, the
    // user and the institute. Anything else ends the program before it
    // touches a file.
    int numbers[3] = {0, 0, 0};
    bool wellFormed = arguments_.size() == 3;
    for (int i = 0; wellFormed && i < 3; ++i)
        numbers[i] = arguments_.at(i).trimmed().toInt(&wellFormed);
    if (!wellFormed) {
        kelpo::Messenger::instance().error(
            QStringLiteral("Kelpo_Exchange is started by the start window's \"Data Exchange\" with three whole "
                           "numbers: the language, the user id and the institute id. Its command line is not of "
                           "that form: the program ends without touching a file."));
        requestEnd(2);
        return;
    }
    user_ = numbers[1];
    institute_ = numbers[2];
    if (!datenbank_einrichten())
        return;

    iduser = QString::number(user_);
    iiduser = QString::number(institute_);
    austausch->iduser = iduser;
    austausch->iiduser = iiduser;
    sprache_exchange = numbers[0];
    col = 0;
    Initialize();
}

bool TClientForm::datenbank_einrichten()
{
    setup_ = exchange::exchangeSetup(kelpo::programFolder());
    austausch = std::make_unique<TAustausch>(*ClientDataModule);
    austausch->analytic_Da = setup_.analytic;
    austausch->netz_modus = setup_.serverMode;
    netz_Da = setup_.serverMode;
    if (!setup_.refusedSetting.isEmpty()) {
        kelpo::Messenger::instance().error(QStringLiteral("Database Error: ") + setup_.refusedSetting +
                                           QStringLiteral("\r\r"));
        requestEnd(1);
        return false;
    }
    // One copy per user session and main database; the one that runs is named.
    instance_ = std::make_unique<kelpo::SingleInstance>(kelpo::exchangeInstanceName(setup_.mainDatabase),
                                                        kelpo::programFolder());
    if (!instance_->acquired()) {
        if (!instance_->error().isEmpty())
            kelpo::Messenger::instance().error(instance_->error());
        else
            kelpo::Messenger::instance().information(
                kelpo::alreadyRunningText(QStringLiteral("Kelpo-Exchange"), instance_->holder()));
        requestEnd(instance_->error().isEmpty() ? 0 : 1);
        return false;
    }
    try {
        // An attach may wait on another program holding the engine's lock.
        kelpo::OpeningNotice notice;
        notice.showFor(setup_.mainDatabase);
        // So does a repair after a killed write, which runs in the attach.
        kelpo::BulkWriteMark::setNotice([&notice](const QString& text) {
            if (text.isEmpty())
                notice.hide();
            else
                notice.showText(text);
        });
        const struct Forget {
            ~Forget() { kelpo::BulkWriteMark::setNotice(nullptr); }
        } forget;
        ClientDataModule->connectOriginal(setup_.mainDatabase);
    } catch (const fb::Error& e) {
        kelpo::Messenger::instance().error(QStringLiteral("Database Error: ") +
                                           (kelpo::heldByAnotherProgram(e)
                                                ? kelpo::heldByAnotherProgramText(setup_.mainDatabase)
                                                : e.message()) +
                                           QStringLiteral("\r\r"));
        requestEnd(1);
        return false;
    }

    // The program works for the user and the institute of its command line:
    // they are checked before any exchange file is touched.
    QString refusal;
    try {
        refusal = ClientDataModule->userRefusal(user_, institute_);
    } catch (const fb::Error& e) {
        refusal = QStringLiteral("Database Error: ") + e.message();
    }
    if (!refusal.isEmpty()) {
        kelpo::Messenger::instance().error(
            QStringLiteral("%1\r\rKelpo_Exchange works only for a user of this database's institute who holds the "
                           "role \"Data Exchange\": the program ends without touching an exchange file.")
                .arg(refusal));
        ClientDataModule->disconnectOriginal();
        requestEnd(1);
        return false;
    }

    // The texts come before the working copy so that its messages can be shown.
    exchange::uebersetzer = std::make_unique<exchange::TUebersetzer>(*ClientDataModule);
    liste_uebersetzungen_80000 = exchange::uebersetzer->ermittel_Liste(sprache_exchange, 80000);
    liste_uebersetzungen_90000 = exchange::uebersetzer->ermittel_Liste(sprache_exchange, 90000);
    exchange::uebersetzer->caption_setzen_rek(this, 80000);
    exchange::uebersetzer->caption_setzen_rek(Panel1, 80000);
    exchange::uebersetzer->caption_setzen_rek(Panel2, 80000);

    da_verzeichnis = setup_.exchangeFolder;
    da_datenbank = setup_.exchangeName;
    dbname_da = da_verzeichnis + da_datenbank;
    e_Da_verz->setText(da_verzeichnis);
    e_da_name->setText(da_datenbank);
    const bool ready = kopiere_org_DA_in_bearb_verz(dbname_da) && reconnectExchange();
    setExchangeReady(ready);
    return true;
}

void TClientForm::setExchangeReady(bool ready)
{
    exchangeReady_ = ready;
    updateCommands();
    if (!ready)
        e_Da_verz->setText(kChooseDatabase);
}

void TClientForm::updateCommands()
{
    // Export and import need the lower list as well as the working copy.
    const bool lower = exchangeReady_ && lowerGridFilled_;
    BBtn_Senden->setEnabled(lower);
    BBtn_Holen->setEnabled(lower);
    BBtn_Export_without->setEnabled(exchangeReady_);
    BBtn_Loeschen->setEnabled(exchangeReady_);
}

// ------------------------------------------------------------ grids

void TClientForm::Initialize()
{
    austausch->strategie_liste = austausch->LoadBasicDataList(6, 0, sprache_exchange).value_or(QStringList());
    for (TAlignStringGrid* g : {ASG_Server, ASG_Quelle}) {
        g->setDefaultRowHeight(40);
        g->setColCount(8);
        g->setCells(0, 0, QString());
        const int width = g->ClientWidth();
        for (int c = 0; c < 8; ++c) {
            if (c > 0)
                g->setCells(c, 0, QString::fromLatin1(kColumns[c].header));
            g->setColWidths(c, int(width * kColumns[c].share));
        }
        if (g == ASG_Server)
            fuelle_Grid(sortierspalte);
        else
            fuelle_DatenausGrid(sortierspalte);
    }
}

void TClientForm::fillGrid(TAlignStringGrid* grid, const QList<QStringList>& rows, const QString& emptyNote)
{
    for (int r = 1; r < grid->RowCount(); ++r) {
        grid->setCells(0, r, QStringLiteral("0"));
        for (int c = 1; c < 8; ++c)
            grid->setCells(c, r, QString());
    }
    grid->setRowCount(2);
    // The rows' room at once, not row by row.
    grid->setRowCount(std::max(2, int(rows.size()) + 1));
    int r = 0;
    for (const QStringList& row : rows) {
        ++r;
        grid->setCells(0, r, QStringLiteral("0"));
        grid->setCells(1, r, QString::number(r));
        for (int c = 0; c < row.size() && c < 6; ++c)
            grid->setCells(c + 2, r, row[c]);
    }
    for (int c = 1; c < 8; ++c)
        grid->setColColor(c, QColor(0xFF, 0xFF, 0xFF));
    // The grid keeps one data row: without series it is no row to tick.
    grid->setRowHeights(1, rows.isEmpty() ? 0 : grid->DefaultRowHeight());
    QLabel* note = emptyNoteOf(grid);
    note->setText(emptyNote);
    note->setVisible(rows.isEmpty() && !emptyNote.isEmpty());
    sortRows(grid);
}

QLabel* TClientForm::emptyNoteOf(TAlignStringGrid* grid)
{
    const QString name = grid == ASG_Quelle ? QStringLiteral("L_emptyQuelle") : QStringLiteral("L_emptyServer");
    if (auto* note = grid->findChild<QLabel*>(name))
        return note;
    // Over the list's empty area, below its header.
    auto* note = new QLabel(grid->viewport());
    note->setObjectName(name);
    note->setAlignment(Qt::AlignCenter);
    note->setWordWrap(true);
    auto* layout = new QVBoxLayout(grid->viewport());
    layout->addWidget(note);
    note->hide();
    return note;
}

namespace {

// The shown texts compared as a reader orders them: numbers by value,
// letters without regard to case, the input date by its date.
bool shownBefore(const QString& a, const QString& b, int column)
{
    if (column == 6) {
        const QDate da = QDate::fromString(a, QStringLiteral("dd.MM.yyyy"));
        const QDate db = QDate::fromString(b, QStringLiteral("dd.MM.yyyy"));
        if (da.isValid() && db.isValid())
            return da < db;
    }
    static const QCollator collator = [] {
        QCollator c;
        c.setNumericMode(true);
        c.setCaseSensitivity(Qt::CaseInsensitive);
        return c;
    }();
    return collator.compare(a, b) < 0;
}

} // namespace

void TClientForm::sortRows(TAlignStringGrid* grid)
{
    const GridOrder order = orderOf(grid);
    QList<QStringList> rows;
    for (int r = 1; r < grid->RowCount(); ++r)
        if (!grid->Cells(2, r).isEmpty())
            rows << grid->Rows(r);
    if (rows.size() < 2)
        return;
    std::stable_sort(rows.begin(), rows.end(), [&](const QStringList& x, const QStringList& y) {
        return order.descending ? shownBefore(y.value(order.column), x.value(order.column), order.column)
                                : shownBefore(x.value(order.column), y.value(order.column), order.column);
    });
    for (int r = 1; r <= rows.size(); ++r) {
        QStringList row = rows[r - 1];
        row[1] = QString::number(r);
        grid->setRows(r, row);
    }
    grid->viewport()->update();
}

void TClientForm::fuelle_Grid(int aCol)
{
    fillGrid(ASG_Server, austausch->seriesRows(false, aCol), text90(kEmptyMainNote));
}

void TClientForm::fuelle_DatenausGrid(int ACol)
{
    if (!ClientDataModule->IBDatenaustausch.connected()) {
        fillGrid(ASG_Quelle, {});
        setExchangeReady(false);
        return;
    }
    try {
        fillGrid(ASG_Quelle, austausch->seriesRows(true, ACol), text90(kEmptyFileNote));
        lowerGridFilled_ = true;
        updateCommands();
    } catch (const fb::Error& e) {
        // The names come from the main database: a server away is no
        // fault of the file, and the list stays as it was.
        if (e.serverUnreachable()) {
            report(errorText(e));
            return;
        }
        fillGrid(ASG_Quelle, {});
        lowerGridFilled_ = false;
        updateCommands();
        e_Da_verz->setText(kChooseDatabase);
    } catch (const std::exception&) {
        // Only the commands that need the lower list go off.
        fillGrid(ASG_Quelle, {});
        lowerGridFilled_ = false;
        updateCommands();
        e_Da_verz->setText(kChooseDatabase);
    }
}

void TClientForm::FixedCellClick(TAlignStringGrid* Sender, int ACol, int ARow)
{
    if (ACol <= 1 || running_)
        return;
    ClientDataModule->checkLinkAtNextUse();
    col = ACol;
    row = ARow;
    SortGridByColumn(Sender, ACol);
}

void TClientForm::SortGridByColumn(TAlignStringGrid* Sender, int ACol)
{
    // The rows as they stand, their ticks kept: no reload.
    TAlignStringGrid* grid = Sender && Sender->objectName() == QLatin1String("ASG_Quelle") ? ASG_Quelle : ASG_Server;
    GridOrder& order = orderOf(grid);
    order.descending = order.column == ACol ? !order.descending : false;
    order.column = ACol;
    sortRows(grid);
    sortierspalte = ACol;
}

QStringList TClientForm::tickedIds(TAlignStringGrid* grid) const
{
    QStringList ids;
    for (int r = 1; r < grid->RowCount(); ++r)
        if (!grid->Cells(2, r).isEmpty() && grid->Cells(0, r) == QLatin1String("1"))
            ids << grid->Cells(2, r);
    return ids;
}

void TClientForm::clearTicks(TAlignStringGrid* grid)
{
    for (int r = 1; r < grid->RowCount(); ++r)
        grid->setCells(0, r, QStringLiteral("0"));
    grid->viewport()->update();
}

// ------------------------------------------------------------ runs

// Commands stay off while a run works in its transaction; afterwards the run
// buttons follow the working copy.
TClientForm::RunGuard::RunGuard(TClientForm* form) : form_(form)
{
    ClientDataModule->checkLinkAtNextUse();
    form_->running_ = true;
    for (QWidget* w : form_->commands())
        w->setEnabled(false);
}

TClientForm::RunGuard::~RunGuard()
{
    form_->running_ = false;
    form_->BitBtn4->setEnabled(true);
    form_->cmdende->setEnabled(true);
    form_->setExchangeReady(form_->exchangeReady_);
}

QList<QWidget*> TClientForm::commands() const
{
    return {BBtn_Senden, BBtn_Export_without, BBtn_Holen, BBtn_Loeschen, BitBtn4, cmdende};
}

int TClientForm::SeriesProgress::maximum() const
{
    return std::max(n, 1) * kSteps;
}

int TClientForm::SeriesProgress::value() const
{
    return std::min(maximum(), std::max(k - 1, 0) * kSteps + std::clamp(step, 0, kSteps));
}

void TClientForm::showSeriesProgress(QProgressDialog& dlg, const SeriesProgress& now)
{
    dlg.setLabelText(QStringLiteral("Series %1 of %2: %3").arg(now.k).arg(now.n).arg(now.id));
    if (dlg.maximum() != now.maximum())
        dlg.setRange(0, now.maximum());
    dlg.setValue(now.value());
    if (pb->maximum() != now.maximum())
        pb->setRange(0, now.maximum());
    pb->setValue(now.value());
    pb->show();
    L_anzeige->setText(now.id);
    QApplication::processEvents();
}

namespace {

std::unique_ptr<QProgressDialog> makeProgress(QWidget* parent)
{
    auto dlg = std::make_unique<QProgressDialog>(parent);
    dlg->setObjectName(QStringLiteral("progress"));
    // Titled by the work, wide enough to show the title whole.
    dlg->setWindowTitle(QStringLiteral("Data exchange"));
    dlg->setMinimumWidth(420);
    dlg->setWindowModality(Qt::WindowModal);
    dlg->setCancelButton(nullptr);
    dlg->setMinimumDuration(0);
    dlg->setAutoClose(false);
    dlg->setAutoReset(false);
    // The dialog would show itself after its built-in delay even while a
    // question (message 61) is open, and take that box's input: it shows
    // only when a series starts.
    dlg->reset();
    return dlg;
}

// Before any box: a dialog merely hidden comes back by its show timer while
// the box waits, over the box, and takes its input.
void endProgress(QProgressDialog& dlg)
{
    dlg.reset();
    dlg.hide();
}

} // namespace

void TClientForm::followSteps(QProgressDialog& dlg, exchange::ProgressPace& pace, SeriesProgress& now, int n)
{
    now.n = n;
    now.counts.ticked = n;
    austausch->onStep = [this, &dlg, &pace, &now](int step) {
        now.step = step;
        if (pace.due())
            showSeriesProgress(dlg, now);
    };
}

bool TClientForm::mayCopySeries(const QString& id, bool exporting, QProgressDialog& dlg, exchange::ProgressPace& pace,
                                SeriesProgress& now)
{
    ++now.k;
    now.step = 0;
    const TAustausch::SeriesCopies copies = austausch->compareWithMain(id, exporting);
    if (!exporting && copies.otherUser()) {
        // Nothing to ask: the series here stays, and the closing box says why.
        otherUsersNow_ << exchange::otherUserLine(id, makerText(copies.importInstitute, copies.mainUser),
                                                  makerText(copies.fileInstitute, copies.fileUser));
        ++now.counts.refused;
        return false;
    }
    if (copies.refused()) {
        endProgress(dlg);
        pace.reset();
        refuseOtherInstitute(id, copies, exporting);
        ++now.counts.refused;
        return false;
    }
    if (exporting ? copies.inFile : copies.inMain) {
        endProgress(dlg);
        pace.reset();
        if (!confirmReplace(id, copies, exporting)) {
            ++now.counts.declined;
            return false;
        }
    }
    loweredNow_ = copies.lowered;
    now.id = id;
    if (pace.due())
        showSeriesProgress(dlg, now);
    return true;
}


bool TClientForm::runMayStart()
{
    // The file as it stands now: a link or the main database swapped in meanwhile is refused.
    if (file_ && !showRefusal(file_->check()))
        return true;
    ClientDataModule->disconnectExchange();
    setExchangeReady(false);
    // The list no longer stands for a file in use.
    fillGrid(ASG_Quelle, {});
    Panel4->hide();
    return false;
}

QString TClientForm::instituteText(const QString& iid)
{
    const QString shortcut = austausch->InstituteShortcut(iid);
    return shortcut.isEmpty() ? iid : iid + QStringLiteral(" (") + shortcut + QLatin1Char(')');
}

QString TClientForm::makerText(const QString& iid, const QString& uid)
{
    const QString name = austausch->UserName(iid, uid);
    return exchange::makerText(name == kelpo::userIdText(uid) ? QString() : name, uid, iid);
}

void TClientForm::refuseOtherInstitute(const QString& id, const TAustausch::SeriesCopies& copies, bool exporting)
{
    if (copies.otherInstitutes.isEmpty()) {
        F_meldung->meldung(exchange::productIdClashText(id, copies.productClashes), 1, 0, 0, 2);
        return;
    }
    // Nothing to decide: the series of two institutes cannot both be stored.
    const QString main = instituteText(copies.otherInstitutes.value(0));
    const QString file = instituteText(copies.fileInstitute);
    F_meldung->meldung(exporting ? text90(kExportOtherInstituteMessage).arg(id, file, main)
                                 : text90(kOtherInstituteMessage).arg(id, main, file),
                       1, 0, 0, 2);
}

namespace {

// What a replace takes away or makes public, after the question's verdict.
QString loweredText(const QStringList& lowered)
{
    if (lowered.isEmpty())
        return QString();
    return QStringLiteral("\r\rThe copy in the main database holds what the file's copy lacks or would make "
                          "public:\r") +
           lowered.join(QLatin1Char('\r'));
}

} // namespace

bool TClientForm::confirmReplace(const QString& id, const TAustausch::SeriesCopies& copies, bool exporting)
{
    auto changed = [](const QDate& d) {
        return d.isValid() ? d.toString(QStringLiteral("dd.MM.yyyy")) : text90(kNeverChangedMessage);
    };
    using Newer = TAustausch::SeriesCopies::Newer;
    // The copy that would replace the other one.
    const Newer incoming = exporting ? Newer::Main : Newer::File;
    const int verdict = copies.newer == Newer::Unknown ? (exporting ? kExportSameDayMessage : kSameDayMessage)
                        : copies.newer == incoming     ? (exporting ? kMainNewerMessage : kFileNewerMessage)
                                                       : (exporting ? kMainOlderMessage : kFileOlderMessage);
    // Two series that share a number: which copy is newer says nothing.
    const QString verdictText =
        copies.otherUser()
            ? QStringLiteral("These are two different series of one number: the main database's was made by %1, "
                             "the exchange file's by %2. Replacing takes the other user's series out of the "
                             "exchange file. Replace it?")
                  .arg(makerText(copies.importInstitute, copies.mainUser),
                       makerText(copies.fileInstitute, copies.fileUser))
            : text90(verdict);
    const QString text = text90(exporting ? kExportHeldAlreadyMessage : kHeldAlreadyMessage).arg(id) +
                         QLatin1Char('\r') + text90(kFileChangedMessage).arg(changed(copies.fileChanged)) +
                         QLatin1Char('\r') + text90(kMainChangedMessage).arg(changed(copies.mainChanged)) +
                         QStringLiteral("\r\r") + verdictText + loweredText(copies.lowered);
    // No is the default: a replace loses what only the replaced copy holds.
    return F_meldung->meldung(text, 2, kReplaceCaption, kNoCaption, copies.newer == incoming ? 4 : 3, true) == 1;
}

bool TClientForm::refusedAsConfidential(const QStringList& replaced)
{
    const QStringList found = exchange::confidentialData(ClientDataModule->IBDatenaustausch,
                                                         ClientDataModule->IBOriginal, iiduser, replaced);
    if (found.isEmpty())
        return false;
    report(text90(kConfidentialInFileMessage).arg(dbname_da) + QStringLiteral("\r\r") +
           found.join(QLatin1Char('\r')) + QStringLiteral("\r\r") +
           text90(kConfidentialWayOutMessage).arg(setup_.templateFile));
    return true;
}

bool TClientForm::confirmDelete(const QString& id)
{
    const TAustausch::DeletedWith w = austausch->deletedWithSeries(id);
    const QString with = QStringLiteral("With it go from the exchange file: files %1, materials %2; master rows no "
                                        "other series in the file uses: premises %3, products %4, devices %5, "
                                        "import masks %6.")
                             .arg(w.files)
                             .arg(w.materials)
                             .arg(w.premises)
                             .arg(w.products)
                             .arg(w.devices)
                             .arg(w.masks);
    // Yes/no with the warning picture; 1 is yes.
    return F_meldung->meldung(text90(64) + QLatin1Char(' ') + id + QLatin1Char('\r') + with, 2, 0, 15, 3) == 1;
}

bool TClientForm::acceptLackingColumns()
{
    const QStringList lacking = austausch->columnsLackingInExchange();
    if (lacking.isEmpty())
        return true;
    // No is the default: an import that empties values must be chosen.
    return F_meldung->meldung(text90(53) + QStringLiteral("\r\r") + lacking.join(QLatin1Char('\r')), 2, 0, 15, 3,
                              true) == 1;
}

void TClientForm::BBtn_SendenClick()
{
    runExport(false);
}

void TClientForm::BBtn_Export_withoutClick()
{
    runExport(true);
}

void TClientForm::runExport(bool withoutConfidential)
{
    if (running_ || !exchangeReady_ || (!withoutConfidential && !lowerGridFilled_))
        return;
    RunGuard guard(this);
    clearStatus();
    if (!runMayStart())
        return;
    QApplication::processEvents();
    const QStringList ids = tickedIds(ASG_Server);
    auto dlg = makeProgress(this);
    exchange::ProgressPace pace;
    SeriesProgress now;
    followSteps(*dlg, pace, now, int(ids.size()));
    const RunStatements statements(*austausch);
    QStringList exported;
    try {
        // A file for another institute carries nothing confidential of any
        // series: one that holds some is refused before anything is written.
        if (withoutConfidential && !ids.isEmpty() && refusedAsConfidential(ids)) {
            showStatus(text90(kNoneExportedStatus));
            austausch->onStep = nullptr;
            clearTicks(ASG_Quelle);
            return;
        }
        for (const QString& id : ids) {
            stopIfTold();
            if (!mayCopySeries(id, true, *dlg, pace, now))
                continue;
            austausch->exportSeries(id, withoutConfidential);
            exported << id;
        }
        stopIfTold();
        // The bar beside the status shows the whole run done.
        if (!now.id.isEmpty()) {
            pb->setRange(0, now.maximum());
            pb->setValue(now.maximum());
            L_anzeige->setText(now.id);
        }
        austausch->endRun();
        endProgress(*dlg);
        // What the run left decides (a series not replaced stays as it was):
        // the file is not written, and the working copy starts again from it.
        if (withoutConfidential && !exported.isEmpty() && refusedAsConfidential({})) {
            const bool again = kopiere_org_DA_in_bearb_verz(dbname_da) && reconnectExchange();
            setExchangeReady(again);
            if (again)
                fuelle_DatenausGrid(sortierspalte);
            else
                fillGrid(ASG_Quelle, {});
            showStatus(text90(kNoneExportedStatus));
            austausch->onStep = nullptr;
            clearTicks(ASG_Quelle);
            return;
        }
        QApplication::setOverrideCursor(Qt::WaitCursor);
        const bool copied = copyWorkingCopyBack(50);
        QApplication::restoreOverrideCursor();
        const bool connected = exchangeReady_ && reconnectExchange();
        if (connected) {
            setExchangeReady(true);
            e_Da_verz->setText(da_verzeichnis);
            fuelle_DatenausGrid(sortierspalte);
        } else {
            setExchangeReady(false);
            // The list no longer stands for a file in use.
            fillGrid(ASG_Quelle, {});
        }
        QApplication::processEvents();
        // A copy back that failed has said so: the file holds nothing of this run.
        if (copied)
            endRun(exported, now.counts, withoutConfidential ? kExportedReducedMessage : kExportedMessage,
                   kNoneExportedMessage, kExportedStatus, kNoneExportedStatus, dbname_da);
        else
            clearStatus();
    } catch (const kelpo::TerminationRequested&) {
        // The program ends: no failure to tell.
        endProgress(*dlg);
        clearStatus();
    } catch (const std::exception& e) {
        endProgress(*dlg);
        report(text90(50) + QLatin1Char(' ') + errorText(e));
        clearStatus();
    }
    austausch->onStep = nullptr;
    clearTicks(ASG_Quelle);
}

void TClientForm::BBtn_HolenClick()
{
    if (running_ || !exchangeReady_ || !lowerGridFilled_)
        return;
    RunGuard guard(this);
    clearStatus();
    if (!runMayStart())
        return;
    QApplication::processEvents();
    const QStringList ids = tickedIds(ASG_Quelle);
    auto dlg = makeProgress(this);
    exchange::ProgressPace pace;
    SeriesProgress now;
    followSteps(*dlg, pace, now, int(ids.size()));
    const RunStatements statements(*austausch);
    QStringList imported;
    QStringList lowered;   // what the replaces took away or made public, by series
    try {
        if (!ids.isEmpty() && !acceptLackingColumns()) {
            // The user's No ends the run: the status says what came of it.
            showStatus(text90(kNoneImportedStatus));
            austausch->onStep = nullptr;
            return;
        }
        austausch->keptProducts.clear();
        austausch->keptPremises.clear();
        austausch->withdrawnHereToo.clear();
        austausch->fromFullFiles.clear();
        loweredNow_.clear();
        otherUsersNow_.clear();
        for (const QString& id : ids) {
            stopIfTold();
            if (!mayCopySeries(id, false, *dlg, pace, now))
                continue;
            austausch->importSeries(id);
            imported << id;
            if (!loweredNow_.isEmpty())
                lowered << QStringLiteral("Measurement series %1: ").arg(id) + loweredNow_.join(QStringLiteral("; "));
        }
        // The bar beside the status shows the whole run done.
        if (!now.id.isEmpty()) {
            pb->setRange(0, now.maximum());
            pb->setValue(now.maximum());
            L_anzeige->setText(now.id);
        }
        austausch->endRun();
        endProgress(*dlg);
        fuelle_Grid(2);
        QApplication::processEvents();
        // The main database changed where nothing on screen shows it: say what came in.
        QString kept;
        if (!otherUsersNow_.isEmpty())
            kept = QStringLiteral("Not imported: another user made the main database's series of the same number, "
                                  "and an import never replaces another user's series. These series stay here as "
                                  "they are, and nothing of the file's copy was stored:\r") +
                   otherUsersNow_.join(QLatin1Char('\r'));
        if (!austausch->keptProducts.isEmpty())
            kept += (kept.isEmpty() ? QString() : QStringLiteral("\r")) + text90(kKeptProductsMessage) +
                    QLatin1Char('\r') + austausch->keptProducts.join(QStringLiteral(", "));
        if (!austausch->keptPremises.isEmpty())
            kept += (kept.isEmpty() ? QString() : QStringLiteral("\r")) + text90(kKeptPremisesMessage) +
                    QLatin1Char('\r') + austausch->keptPremises.join(QStringLiteral(", "));
        if (!lowered.isEmpty())
            kept += (kept.isEmpty() ? QString() : QStringLiteral("\r")) +
                    QStringLiteral("Lacking or made public in the file's copy that replaced the main database's:\r") +
                    lowered.join(QLatin1Char('\r'));
        if (!austausch->withdrawnHereToo.isEmpty())
            kept += (kept.isEmpty() ? QString() : QStringLiteral("\r")) +
                    QStringLiteral("Confidential at the institute's other database, so confidential here too:\r") +
                    austausch->withdrawnHereToo.join(QLatin1Char('\r'));
        if (!austausch->fromFullFiles.isEmpty())
            kept += (kept.isEmpty() ? QString() : QStringLiteral("\r")) +
                    QStringLiteral("The file is a full one of another institute, with its confidential data: these "
                                   "series were imported as a copy without confidential data carries them:\r") +
                    austausch->fromFullFiles.join(QStringLiteral(", "));
        endRun(imported, now.counts, kImportedMessage, kNoneImportedMessage, kImportedStatus, kNoneImportedStatus,
               setup_.mainDatabase, kept);
    } catch (const kelpo::TerminationRequested&) {
        endProgress(*dlg);
        clearStatus();
    } catch (const std::exception& e) {
        endProgress(*dlg);
        QString text = text90(50) + QLatin1Char(' ') + errorText(e);
        // The series before the failing one are stored.
        if (!imported.isEmpty())
            text += QStringLiteral("\r\r") + text90(kImportedMessage) + QLatin1Char('\r') +
                    imported.join(QStringLiteral(", "));
        report(text);
        clearStatus();
        if (!imported.isEmpty())
            showStatus(text90(kImportedStatus).arg(imported.join(QStringLiteral(", "))));
    }
    austausch->onStep = nullptr;
    clearTicks(ASG_Server);
}

void TClientForm::BBtn_LoeschenClick()
{
    if (running_ || !exchangeReady_)
        return;
    RunGuard guard(this);
    clearStatus();
    if (!runMayStart())
        return;
    QApplication::processEvents();
    const QStringList ids = tickedIds(ASG_Quelle);
    QStringList deleted;
    const RunStatements statements(*austausch);
    try {
        for (const QString& id : ids) {
            stopIfTold();
            if (!confirmDelete(id))
                continue;
            austausch->deleteSeriesInExchange(id);
            deleted << id;
        }
        stopIfTold();
        austausch->endRun();
        const bool copied = copyWorkingCopyBack(65);
        const bool connected = exchangeReady_ && reconnectExchange();
        if (connected) {
            setExchangeReady(true);
            e_Da_verz->setText(da_verzeichnis);
            fuelle_DatenausGrid(2);
        } else {
            setExchangeReady(false);
            // The list no longer stands for a file in use.
            fillGrid(ASG_Quelle, {});
        }
        QApplication::processEvents();
        if (copied)
            endRun(deleted, RunCounts{int(ids.size()), 0, int(ids.size() - deleted.size()), true}, kDeletedMessage,
                   kNoneDeletedMessage, kDeletedStatus, kNoneDeletedStatus, dbname_da);
        else
            clearStatus();
    } catch (const kelpo::TerminationRequested&) {
        clearStatus();
    } catch (const std::exception& e) {
        report(text90(65) + QLatin1Char(' ') + errorText(e));
        clearStatus();
    }
    clearTicks(ASG_Server);
}

void TClientForm::clearStatus()
{
    L_anzeige->clear();
    pb->hide();
    pb->setValue(0);
    Panel4->hide();
}

void TClientForm::showStatus(const QString& text)
{
    // Many series would widen the window: the panel shows what fits, the tip all.
    const QString shown = Panel4->fontMetrics().elidedText(text, Qt::ElideRight, 420);
    Panel4->setCaption(shown);
    Panel4->setToolTip(text);
    Panel4->setMinimumWidth(std::max(120, Panel4->fontMetrics().horizontalAdvance(shown) + 16));
    Panel4->show();
}

void TClientForm::endRun(const QStringList& done, const RunCounts& counts, int doneMessage, int noneMessage,
                         int doneStatus, int noneStatus, const QString& where, const QString& more)
{
    // The counts come first: whether every ticked series arrived shows at once.
    QString countsText;
    if (counts.deletion) {
        // A delete refuses none and replaces none: it deletes, or keeps at the user's No.
        countsText = QStringLiteral("Series ticked: %1. Deleted: %2.").arg(counts.ticked).arg(done.size());
        if (counts.declined > 0)
            countsText += QStringLiteral(" Not deleted at your answer: %1.").arg(counts.declined);
    } else {
        countsText =
            text90(kRunCountsMessage).arg(counts.ticked).arg(done.size()).arg(counts.refused).arg(counts.declined);
    }
    QString text;
    if (done.isEmpty()) {
        // Nothing of this run is shown as its progress.
        clearStatus();
        showStatus(text90(noneStatus));
        text = text90(noneMessage) + QLatin1Char('\r') +
               (counts.ticked == 0 ? text90(kNoneTickedMessage) : countsText);
    } else {
        showStatus(text90(doneStatus).arg(done.join(QStringLiteral(", "))));
        QString ids = done.mid(0, kListedIds).join(QStringLiteral(", "));
        if (done.size() > kListedIds)
            ids += QLatin1Char(' ') + text90(kMoreIdsMessage).arg(done.size() - kListedIds);
        text = countsText;
        // Beside the counts, not below a long list: what the copies lack.
        if (austausch->analysisLeftBehind > 0)
            text += QLatin1Char('\r') + text90(kAnalysisLeftMessage)
                                            .arg(austausch->analysisLeftBehind)
                                            .arg(setup_.programFolder + QStringLiteral("kelpo.ini"));
        text += QLatin1Char('\r') + text90(doneMessage) + QLatin1Char('\r') + ids + QLatin1Char('\r') + where;
    }
    if (!more.isEmpty())
        text += QLatin1Char('\r') + more;
    F_meldung->meldung(text, 1, 0, 0, 1);
}

void TClientForm::cmdendeClick()
{
    close();
}


// ------------------------------------------------------------ program

int runExchangeProgram(const QStringList& arguments)
{
    int rc = 0;
    const bool ok = kelpo::runGuarded([&] {
        ClientForm = new TClientForm(arguments);
        ClientDataModule = new TClientDataModule;
        F_meldung = new TF_meldung;
        ClientForm->show();
        // A signal during the start-up ends the program through the same close.
        rc = ClientForm->endRequested()                   ? ClientForm->exitCode()
             : kelpo::TerminationSignals::anyReceived() ? 0
                                                          : qApp->exec();
    });
    if (!ok)
        rc = 1;
    // The window goes before the module it reads.
    delete ClientForm;
    ClientForm = nullptr;
    delete F_meldung;
    F_meldung = nullptr;
    exchange::uebersetzer.reset();
    delete ClientDataModule;
    ClientDataModule = nullptr;
    return rc;
}
