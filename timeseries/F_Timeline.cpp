/*
 * Shows one measurement series as bars over time and the readings of its checked sample links as
 * lines. load_Timeline turns database rows into liste_Gant and the check list, and Btn_SelectClick
 * turns the checked items into bars, lines, statistics and series entries; zoom and legend
 * handlers then recompute the statistics from memory. Two index rules hold this together: item i
 * of liste_Gant is chart row i + 1 and stands mirrored in the check list, and line p of Chart2 is
 * lines_[p] and entry p of RG_Series. FormShow has to fill liste_Measurement before a series is
 * loaded, because the header dates are looked up there.
 */
#include "timeseries/F_Timeline.h"

#include "controls/TAlignStringGrid.h"
#include "core/ActivityLinkRows.h"
#include "core/BasicDataTable.h"
#include "core/DbErrors.h"
#include "controls/FormScaling.h"
#include "core/Helpers.h"
#include "core/KelpoSession.h"
#include "core/NDM.h"
#include "core/RMMData.h"
#include "controls/TranslateControls.h"
#include "core/Uebersetzer.h"
#include "core/ValueError.h"
#include "core/WMyStr_SQL.h"
#include "platform/FbError.h"
#include "controls/GuardedApplication.h"
#include "platform/HostInfo.h"
#include "platform/Messenger.h"
#include "platform/TerminationSignals.h"
#include "timeseries/TimelineWidgets.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QHBoxLayout>
#include <QElapsedTimer>
#include <QHash>
#include <QHeaderView>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QScreen>
#include <QStatusBar>
#include <QTabWidget>
#include <QStyle>
#include <QTableView>
#include <QTableWidget>
#include <QToolTip>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>
#include <limits>
#include <map>
#include <unordered_map>
#include <tuple>

// The constructor and destructor leave this pointer alone, so code that creates a window has to
// assign it itself.
TF_Timeline* F_Timeline = nullptr;

namespace {

// One colour value for each kind of bar. load_Timeline draws with it and also keeps it as text in
// Farbe, from which Btn_SelectClick gets the colour back.
constexpr int kActivityColor = 1;
constexpr int kPointColor = 23000;
constexpr int kRMMColor = 30000;
constexpr int kWorkerColor = 60000;

// An index outside the list gives an empty text, so a label list that is short or was not loaded
// leaves captions blank instead of reading past its end.
QString textAt(const TResultarray& list, int n)
{
    return n >= 0 && n < list.size() ? list[n].text : QString();
}

// The control translation reads the process-wide lists: they hold the
// window's own texts for the call and the entry window's again afterwards.
class LentTexts {
public:
    LentTexts(TResultarray& t80000, TResultarray& t90000, TResultarray& form)
        : t80000_(t80000), t90000_(t90000), form_(form)
    {
        swapAll();
    }
    ~LentTexts() { swapAll(); }
    // A copy would swap once more when it is destroyed and leave the lists exchanged.
    LentTexts(const LentTexts&) = delete;
    LentTexts& operator=(const LentTexts&) = delete;

private:
    // Swapping twice restores the start, so one function both lends the lists and gives them back.
    // As the destructor calls it, the entry window's texts return even when the translation
    // throws.
    void swapAll()
    {
        std::swap(t80000_, liste_uebersetzungen_80000);
        std::swap(t90000_, liste_uebersetzungen_90000);
        std::swap(form_, liste_uebersetzungen_formular);
    }
    TResultarray& t80000_;
    TResultarray& t90000_;
    TResultarray& form_;
};

// A date-time text of the program; invalid for an empty text. A text that
// is no date-time raises ValueError.
QDateTime dateTimeOf(const QString& text)
{
    const QVariant v = kelpo::sqlTimestampValue(text);
    return v.isNull() ? QDateTime() : v.toDateTime();
}

// Writes two digits and moves the caller's pointer on. v must be 0 to 99: 7 becomes "07", while
// 100 would give a character that is no digit.
void putTwo(QChar*& at, int v)
{
    *at++ = QLatin1Char(char('0' + v / 10));
    *at++ = QLatin1Char(char('0' + v % 10));
}

// Thousands of bars each take a few of these: written digit by digit.
QString dateTimeText(const QDateTime& dt)
{
    if (!dt.isValid())
        return QString();
    const QDate d = dt.date();
    const QTime t = dt.time();
    // The fixed layout below has room for four year digits, so other years take the slower general
    // way.
    if (d.year() < 1000 || d.year() > 9999)
        return dt.toString(QStringLiteral("dd.MM.yyyy HH:mm:ss"));
    // The text starts uninitialized, so each of its 19 places must be written: 10 for the date, 1
    // blank and 8 for the time.
    QString s(19, Qt::Uninitialized);
    QChar* at = s.data();
    putTwo(at, d.day());
    *at++ = QLatin1Char('.');
    putTwo(at, d.month());
    *at++ = QLatin1Char('.');
    // The year goes out in two halves: 2024 gives 20 and 24.
    putTwo(at, d.year() / 100);
    putTwo(at, d.year() % 100);
    *at++ = QLatin1Char(' ');
    putTwo(at, t.hour());
    *at++ = QLatin1Char(':');
    putTwo(at, t.minute());
    *at++ = QLatin1Char(':');
    putTwo(at, t.second());
    return s;
}

// Why a checked sample link drew nothing: its window, and where the
// sample's readings lie.
QString whyNothingDrawn(const TGantItem& g, const TMesswert::Stored& stored)
{
    // g must have its link set. Btn_SelectClick meets this by collecting only sample points that
    // have one.
    const TPoints& p = g.link->point;
    const QDateTime from = dateTimeOf(p.mST_3125_AC_TIMESTART);
    const QDateTime to = dateTimeOf(p.mST_3126_AC_TIMESTOP);
    QString window;
    if (!from.isValid() || !to.isValid())
        window = QStringLiteral("the link has no window, its activity's start or stop being empty");
    else if (to < from)
        window = QStringLiteral("the link's window %1 to %2 ends before it starts")
                     .arg(dateTimeText(from), dateTimeText(to));
    else
        window = QStringLiteral("the link's window is %1 to %2").arg(dateTimeText(from), dateTimeText(to));
    QString readings;
    if (stored.count == 0)
        readings = QStringLiteral("the sample has no readings stored");
    else if (stored.count == 1)
        readings = QStringLiteral("the sample's one reading lies at %1").arg(dateTimeText(stored.first));
    else
        readings = QStringLiteral("the sample's %L1 readings lie from %2 to %3")
                       .arg(stored.count)
                       .arg(dateTimeText(stored.first), dateTimeText(stored.last));
    // The three texts go in with a single arg() call, so a "%2" that happens to stand in a label
    // is not taken for a placeholder.
    return QStringLiteral("%1: nothing drawn: %2; %3.").arg(g.Text_ohne_Zeit.trimmed(), window, readings);
}

// The times of a label, "dd.mm hh:mm" with the time separator of the
// format settings; an empty time shows as the zero date-time.
void appendLabelTime(QString& out, const QDateTime& dt, QChar timeSeparator)
{
    const QDateTime v = dt.isValid() ? dt : QDateTime(QDate(1899, 12, 30), QTime(0, 0), Qt::UTC);
    // At most 11 characters are written, as in "01.03 06:05"; without a time separator it is 10,
    // "01.03 0605". The append below takes just the part that was filled.
    QChar buf[12];
    QChar* at = buf;
    putTwo(at, v.date().day());
    *at++ = QLatin1Char('.');
    putTwo(at, v.date().month());
    *at++ = QLatin1Char(' ');
    putTwo(at, v.time().hour());
    if (!timeSeparator.isNull())
        *at++ = timeSeparator;
    putTwo(at, v.time().minute());
    out.append(buf, at - buf);
}

QString barLabel(const QString& number, const QString& caption, const QDateTime& start, const QDateTime& stop)
{
    const QChar separator = kelpo::formatSettings().timeSeparator;
    QString l;
    // 32 covers the rest of the label: 7 characters of brackets, blanks and dash and twice at most
    // 11 for the times, 29 in all.
    l.reserve(number.size() + caption.size() + 32);
    l += QLatin1Char('[');
    l += number;
    l += QLatin1String("] ");
    l += caption;
    l += QLatin1String(" (");
    appendLabelTime(l, start, separator);
    l += QLatin1Char('-');
    appendLabelTime(l, stop, separator);
    l += QLatin1Char(')');
    return l;
}

// Cuts at the first parenthesis, so one inside the caption would shorten the label there. The
// blank before it stays, "[2.1] X ", which is why messages trim the result.
QString beforeParenthesis(const QString& label)
{
    const qsizetype p = label.indexOf(QLatin1Char('('));
    return p < 0 ? label : label.left(p);
}

// The time span the bars take in.
struct Span {
    // The ends start the wrong way round, so the first valid time sets both of them without a
    // special case.
    double min = std::numeric_limits<double>::infinity();
    double max = -std::numeric_limits<double>::infinity();
    void widen(const QDateTime& dt)
    {
        if (!dt.isValid())
            return;   // an empty time takes nothing in
        const double s = kelpo::chartSeconds(dt);
        min = std::min(min, s);
        max = std::max(max, s);
    }
    // False while no time has been taken in, and also when all the times are equal. Callers then
    // leave the chart's range alone instead of setting one without width.
    bool spans() const { return min < max; }
};

// One bar before it goes on the chart.
struct Relation {
    // This is mlfdNr, counted from 1 in reading order, and not the activity's mST_5005_AID.
    int activity = 0;   // running number of its activity
    QString label;
    QDateTime start;
    QDateTime stop;
    int color = 0;
    TBarKind kind = TBarKind::Activity;
    // Filled for sample points alone; Btn_SelectClick reads readings through it.
    std::optional<TSampleLink> link;
};

// Qt does not support exceptions that leave a slot through its event loop, and the handlers can
// raise ValueError or database errors, so they are run through kelpo::runGuarded.
template <class F>
void guardedHandler(F&& f)
{
    kelpo::runGuarded(std::forward<F>(f));
}

} // namespace

TF_Timeline::TF_Timeline(QWidget* parent) : QMainWindow(parent)
{
    setObjectName(QStringLiteral("F_Timeline"));
    setWindowTitle(QStringLiteral("Timeline"));
    // The controls come first, because FormCreate walks over the existing child widgets and scales
    // them.
    buildControls();
    FormCreate();
}

TF_Timeline::~TF_Timeline() = default;

// Builds the four pages and connects the signals at the end, so that filling the controls here
// cannot reach a handler while some members are still null.
void TF_Timeline::buildControls()
{
    PageControl1 = new QTabWidget(this);
    PageControl1->setObjectName(QStringLiteral("PageControl1"));
    setCentralWidget(PageControl1);

    // Activity relations.
    TabSheet1 = new QWidget;
    TabSheet1->setObjectName(QStringLiteral("TabSheet1"));
    PageControl1->addTab(TabSheet1, QStringLiteral("Activity relations"));
    auto* v1 = new QVBoxLayout(TabSheet1);
    L_G_0000 = new QLabel(QStringLiteral("List of measurement series"), TabSheet1);
    L_G_0000->setObjectName(QStringLiteral("L_G_0000"));
    L_G_0000->setProperty("tag", 80063);
    v1->addWidget(L_G_0000);
    ASG_0000 = new kelpo::TAlignStringGrid(TabSheet1);
    ASG_0000->setObjectName(QStringLiteral("ASG_0000"));
    ASG_0000->setColCount(5);
    ASG_0000->setFixedCols(0);
    ASG_0000->setDefaultColWidth(120);
    ASG_0000->setOptions(ASG_0000->Options() | kelpo::TAlignStringGrid::goRowSelect);
    ASG_0000->setFixedHeight(150);
    v1->addWidget(ASG_0000);
    auto* h1 = new QHBoxLayout;
    v1->addLayout(h1, 1);
    auto* left = new QVBoxLayout;
    h1->addLayout(left);
    CB_All = new QCheckBox(QStringLiteral("check all"), TabSheet1);
    CB_All->setObjectName(QStringLiteral("CB_All"));
    CB_All->setChecked(true);
    left->addWidget(CB_All);
    ChkLB_ActivityRelation = new QListWidget(TabSheet1);
    ChkLB_ActivityRelation->setObjectName(QStringLiteral("ChkLB_ActivityRelation"));
    ChkLB_ActivityRelation->setFixedWidth(340);
    // A series may have thousands of entries.
    new kelpo::TEqualRowsDelegate(ChkLB_ActivityRelation);
    left->addWidget(ChkLB_ActivityRelation, 1);
    Btn_Select = new QPushButton(QStringLiteral("&Select"), TabSheet1);
    Btn_Select->setObjectName(QStringLiteral("Btn_Select"));
    left->addWidget(Btn_Select);
    Btn_Close = new QPushButton(QStringLiteral("&Close"), TabSheet1);
    Btn_Close->setObjectName(QStringLiteral("Btn_Close"));
    left->addWidget(Btn_Close);
    Chart1 = new kelpo::TGanttChart(TabSheet1);
    h1->addWidget(Chart1, 1);

    // Measurements.
    TabSheet2 = new QWidget;
    TabSheet2->setObjectName(QStringLiteral("TabSheet2"));
    PageControl1->addTab(TabSheet2, QStringLiteral("Measurements"));
    auto* v2 = new QVBoxLayout(TabSheet2);
    Chart2 = new kelpo::TConcentrationChart(TabSheet2);
    v2->addWidget(Chart2, 1);
    auto* buttons = new QHBoxLayout;
    v2->addLayout(buttons);
    B_Unzoom = new QPushButton(QStringLiteral("Unzoom"), TabSheet2);
    B_Unzoom->setObjectName(QStringLiteral("B_Unzoom"));
    B_Export = new QPushButton(QStringLiteral("Export"), TabSheet2);
    B_Export->setObjectName(QStringLiteral("B_Export"));
    BitBtn1 = new QPushButton(QStringLiteral("&Close"), TabSheet2);
    BitBtn1->setObjectName(QStringLiteral("BitBtn1"));
    buttons->addWidget(B_Unzoom);
    buttons->addWidget(B_Export);
    buttons->addStretch(1);
    buttons->addWidget(BitBtn1);
    advStr_Measure = new QTableWidget(1, 8, TabSheet2);
    advStr_Measure->setObjectName(QStringLiteral("advStr_Measure"));
    advStr_Measure->horizontalHeader()->setDefaultSectionSize(150);
    advStr_Measure->verticalHeader()->hide();
    advStr_Measure->setWordWrap(false);
    advStr_Measure->setEditTriggers(QAbstractItemView::NoEditTriggers);
    advStr_Measure->setFixedHeight(130);
    v2->addWidget(advStr_Measure);

    // Data.
    TabSheet3 = new QWidget;
    TabSheet3->setObjectName(QStringLiteral("TabSheet3"));
    PageControl1->addTab(TabSheet3, QStringLiteral("Data"));
    auto* v3 = new QVBoxLayout(TabSheet3);
    RG_Series = new kelpo::TSeriesRadioGroup(QStringLiteral("Series"), TabSheet3);
    RG_Series->setObjectName(QStringLiteral("RG_Series"));
    v3->addWidget(RG_Series);
    AdvStr_Data = new QTableView(TabSheet3);
    AdvStr_Data->setObjectName(QStringLiteral("AdvStr_Data"));
    dataModel_ = new kelpo::TReadingsModel(this);
    AdvStr_Data->setModel(dataModel_);
    AdvStr_Data->horizontalHeader()->setDefaultSectionSize(150);
    // The Time column holds a whole time stamp, milliseconds included.
    const int cellMargins = 2 * (AdvStr_Data->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, AdvStr_Data) + 1);
    // The column is 150 pixels wide, or more when the font needs it for the 23 characters of a
    // full time stamp.
    AdvStr_Data->horizontalHeader()->resizeSection(
        0, std::max(150, AdvStr_Data->fontMetrics().horizontalAdvance(QStringLiteral("00.00.0000 00:00:00.000")) +
                             cellMargins + 12));
    AdvStr_Data->verticalHeader()->setDefaultSectionSize(AdvStr_Data->fontMetrics().height() + 6);
    v3->addWidget(AdvStr_Data, 1);

    // Results.
    Results = new QWidget;
    Results->setObjectName(QStringLiteral("Results"));
    PageControl1->addTab(Results, QStringLiteral("Results"));
    auto* v4 = new QVBoxLayout(Results);
    bbtn_calculate = new QPushButton(QStringLiteral("&Calculate"), Results);
    bbtn_calculate->setObjectName(QStringLiteral("bbtn_calculate"));
    v4->addWidget(bbtn_calculate, 0, Qt::AlignLeft);
    v4->addStretch(1);

    connect(ASG_0000, &kelpo::TAlignStringGrid::OnDblClick, this, [this] { guardedHandler([&] { ASG_0000DblClick(); }); });
    // The tab change hands the Data page its readings, which showDataGrid holds back while another
    // page is in front.
    connect(PageControl1, &QTabWidget::currentChanged, this, [this] { showDataGrid(); });
    connect(Btn_Select, &QPushButton::clicked, this, [this] { guardedHandler([&] { Btn_SelectClick(); }); });
    // clicked comes from the user's action; setChecked() called by the program does not send it.
    connect(CB_All, &QCheckBox::clicked, this, [this] { guardedHandler([&] { CB_AllClick(); }); });
    // itemChanged is also sent when the program sets a check state, colour or tool tip.
    // fillingCheckList_ is true during those changes, so that they are not taken for a click.
    connect(ChkLB_ActivityRelation, &QListWidget::itemChanged, this, [this](QListWidgetItem* item) {
        if (!fillingCheckList_)
            guardedHandler([&] { ChkLB_ActivityRelationClickCheck(ChkLB_ActivityRelation->row(item)); });
    });
    connect(Chart2, &kelpo::TConcentrationChart::zoomed, this, [this] { guardedHandler([&] { Chart2Zoom(); }); });
    connect(Chart2, &kelpo::TConcentrationChart::undoZoomed, this,
            [this] { guardedHandler([&] { Chart2UndoZoom(); }); });
    connect(Chart2, &kelpo::TConcentrationChart::legendClicked, this,
            [this] { guardedHandler([&] { Chart2ClickLegend(); }); });
    connect(B_Unzoom, &QPushButton::clicked, this, [this] { guardedHandler([&] { B_UnzoomClick(); }); });
    connect(RG_Series, &kelpo::TSeriesRadioGroup::itemClicked, this,
            [this] { guardedHandler([&] { RG_SeriesClick(); }); });
    connect(BitBtn1, &QPushButton::clicked, this, &QWidget::close);
    connect(Btn_Close, &QPushButton::clicked, this, &QWidget::close);
    connect(bbtn_calculate, &QPushButton::clicked, this, [this] { guardedHandler([&] { bbtn_calculateClick(); }); });
    connect(B_Export, &QPushButton::clicked, this, [this] { guardedHandler([&] { B_ExportClick(); }); });
}

void TF_Timeline::FormCreate()
{
    resize(1024, 695);
    // Hints in the entry window's font, a little larger, shown for 9 s.
    QFont hintFont = Session && Session->entryWindow ? Session->entryWindow->font() : font();
    // A font set in pixels has a point size of -1 and is left as it is. Otherwise 10 points become
    // 11, and 9 points become round(9.9) = 10.
    if (hintFont.pointSizeF() > 0)
        hintFont.setPointSizeF(std::round(1.1 * hintFont.pointSizeF()));
    // This font applies to the tool tips of the whole application, not just of this window.
    QToolTip::setFont(hintFont);
    // Reaches the widgets that exist now; one created later keeps Qt's own duration.
    for (QWidget* w : findChildren<QWidget*>())
        w->setToolTipDuration(9000);
    if (const QScreen* s = screen())
        ScaleFormToScreen(this, 755, s->size().width() <= 1300 ? 1024 : 1366);

    // The language of the system, when the language list knows its name.
    int language = 1;
    const QString name = kelpo::systemLanguageName().left(19).trimmed().toLower();
    germanNames_ = name == QLatin1String("german");
    // The language stays 1 when there is no connection, no system name or no matching row.
    if (NDM && NDM->connected() && !name.isEmpty()) {
        fb::Statement& st = NDM->IBSQL_svz;
        try {
            TNDM::begin(st, QStringLiteral("Select BD_CODE_NR from BASICDATATABLE where BD_VALID=0 and "
                                           "BD_FIELD_NO=100 and BD_DESCRIPTION=:name"));
            st.setParam(QStringLiteral("name"), name);
            st.execute();
            if (st.fetch())
                language = st.value(0).toInt();
            TNDM::finish(st);
        } catch (const fb::Error& e) {
            // The transaction is ended before the message comes up, so that it does not stay open
            // while the user reads.
            TNDM::rollbackQuietly(st.transaction());
            kelpo::Messenger::instance().error(QStringLiteral("DB-Error : ") + e.message());
            // finish() also stands inside the try, so an error may come after the value was read;
            // the default is put back for that case.
            language = 1;
        }
    }
    language_ = language;
    decimal_ = kelpo::systemDecimalSeparator();
}

void TF_Timeline::showEvent(QShowEvent* e)
{
    QMainWindow::showEvent(e);
    // Spontaneous show events come from the window system, for example when a minimised window
    // returns. Reloading then would throw away what is checked and drawn.
    if (!e->spontaneous())
        guardedHandler([&] { FormShow(); });
}

void TF_Timeline::closeEvent(QCloseEvent* e)
{
    // The lines' readings go; what the lines stand for stays for Calculate.
    Chart2->clearLines();
    // Only the data pointer goes; gantIndex stays, so linkOfLine still answers after closing.
    // recompute is kept off the emptied lines by also counting the lines of Chart2, which were
    // cleared above.
    for (TShownLine& l : lines_)
        l.data.reset();
    dataModel_->clear();
    gridLine_.reset();
    QMainWindow::closeEvent(e);
}

// A failed connect is reported here, so callers simply give up on false. Without an NDM object the
// answer is false with no message.
bool TF_Timeline::ensureConnected()
{
    if (!NDM)
        return false;
    if (NDM->connected())
        return true;
    try {
        NDM->connect();
        return true;
    } catch (const fb::Error& e) {
        kelpo::showDatabaseError(e);
        return false;
    }
}

// Covers Select, Calculate and the choice of a series; the tabs, the charts and the check list
// stay usable with what is in memory.
void TF_Timeline::setDatabaseCommandsEnabled(bool on)
{
    Btn_Select->setEnabled(on);
    bbtn_calculate->setEnabled(on);
    ASG_0000->setEnabled(on);
}

void TF_Timeline::FormShow()
{
    // Made anew at each show, even when the method returns right below.
    messwerteberech = std::make_unique<TMesswerteBerech>();
    // While the script runs the connection stays closed; the window keeps
    // what it shows.
    if (runnerRunning_ || !ensureConnected())
        return;
    // An uebersetzer set beforehand serves all three lists; otherwise a TUebersetzer is made for
    // this call.
    std::shared_ptr<IUebersetzer> loader = uebersetzer ? uebersetzer : std::make_shared<TUebersetzer>();
    texts90000_ = loader->ermittel_Liste(&NDM->IBTable_label, language_, 90000);
    texts80000_ = loader->ermittel_Liste(&NDM->IBTable_label, language_, 80000);
    // Read in kLoadedLanguage, while the two lists above follow language_. The bar captions can
    // therefore be in another language than the grid's headers.
    textsForm_ = loader->ermittel_Liste(&NDM->IBTable_label, kLoadedLanguage, 1);
    {
        // The block keeps the lending as short as the translation itself; at its end the global
        // lists are back.
        LentTexts lent(texts80000_, texts90000_, textsForm_);
        translateControls(this, 1);
    }
    // The order matters: fill_SeriesList asks this object for the series, and load_Timeline looks
    // for its header in the list filled there.
    measurement = std::make_shared<TMeasurement>();
    fill_SeriesList();
    // Without an entrySeries function, or with an empty answer from it, no series is loaded here.
    const QString open = entrySeries ? entrySeries() : QString();
    if (!open.isEmpty()) {
        messserienr = open;
        load_Timeline();
    }
}

void TF_Timeline::fill_SeriesList()
{
    liste_Measurement = measurement->getMeasurementData(0, 0);
    if (liste_Measurement.empty()) {
        ASG_0000->hide();
        L_G_0000->hide();
        TNDM::finish(NDM->IBSQL1);
        return;
    }
    TBasicDataTable basicDataTable;
    const QStringList feld_0004_liste = basicDataTable.BAS_Bez_liste(
        QStringLiteral("SELECT BAS_0555_ABBREV,BAS_0551_STID FROM BAS_0550 order by BAS_0554_SORT"));
    const QStringList feld_0009_liste = basicDataTable.BS_SVZ_Bez_liste(9, 0, kLoadedLanguage);

    // One row more than there are series, for the header in row 0; series i stands in row i + 1.
    ASG_0000->setRowCount(int(liste_Measurement.size()) + 1);
    for (std::size_t i = 0; i < liste_Measurement.size(); ++i) {
        const TMeasurementData& m = liste_Measurement[i];
        const int row = int(i) + 1;
        ASG_0000->setCells(0, row, m.ST_0001_MEASUREID);
        ASG_0000->setCells(1, row, textOfCode(feld_0004_liste, m.ST_0004_STUDYID));
        // Another site's series: this database knows only its institute's number.
        ASG_0000->setCells(2, row, m.UM_0502_INSTITUTE.isEmpty() ? kelpo::instituteIdText(m.ST_0002_INSTITUTEID)
                                                                 : m.UM_0502_INSTITUTE);
        ASG_0000->setCells(3, row, textOfCode(feld_0009_liste, m.ST_0091_OECD));
        ASG_0000->setCells(4, row, m.ST_0005_INPUTDATE);
    }
    ASG_0000->setRow(1);
    // Headers: the texts of the columns' own fields (series id 1, study 4,
    // OECD 91, input date 5); group 1 is indexed by field number - 1. The
    // institute has no field text of its own there.
    if (ASG_0000->Cells(0, 0) != textAt(textsForm_, 0)) {
        // Reached when the first header cell differs from its text, so a later show with the same
        // text keeps the column widths the user has set.
        const int h = L_G_0000->sizeHint().height();
        ASG_0000->setDefaultRowHeight(h);
        ASG_0000->setRowHeights(0, int(std::round(1.5 * h)));
        // Shares of the visible width. They add up to 0.995, so the five columns stay just within
        // it.
        const double f[5] = {0.15, 0.15, 0.3, 0.25, 0.145};
        for (int c = 0; c < 5; ++c)
            ASG_0000->setColWidths(c, int(ASG_0000->ClientWidth() * f[c]));
        const int entries[5] = {0, 3, -1, 90, 4};
        for (int c = 0; c < 5; ++c)
            ASG_0000->setCells(c, 0, entries[c] < 0 ? QStringLiteral("Institute") : textAt(textsForm_, entries[c]));
    }
    const int lineHeight = std::max(ASG_0000->DefaultRowHeight(), ASG_0000->fontMetrics().height() + 5);
    for (int r = 1; r < ASG_0000->RowCount(); ++r)
        ASG_0000->setRowHeights(r, lineHeight);
    ASG_0000->show();
    L_G_0000->show();
    TNDM::finish(NDM->IBSQL1);
}

void TF_Timeline::ASG_0000DblClick()
{
    const int row = ASG_0000->Row();
    // Row 0 is the header, and a double click there loads nothing.
    if (row < 1 || row >= ASG_0000->RowCount())
        return;
    // messserienr must go on naming the series that is drawn, because highlightDrawnSeries selects
    // its row by it. After a failed connect the selection jumps back to that row.
    const QString drawn = messserienr;
    messserienr = ASG_0000->Cells(0, row);
    // Without the database the chart keeps the series it draws.
    if (!ensureConnected()) {
        messserienr = drawn;
        highlightDrawnSeries();
        return;
    }
    load_Timeline();
    startProtocol();
}

// Selects the first row with the drawn series' id and leaves the selection as it is when there is
// none.
void TF_Timeline::highlightDrawnSeries()
{
    for (int r = 1; r < ASG_0000->RowCount(); ++r)
        if (!messserienr.isEmpty() && ASG_0000->Cells(0, r) == messserienr) {
            ASG_0000->setRow(r);
            return;
        }
}

// Rebuilds the window for messserienr: the rows become Relation values, these become bars with
// their items and check list entries, and Btn_SelectClick then reads the lines. A missing
// connection or an id that is no number returns before anything is cleared, so the old drawing
// stays.
void TF_Timeline::load_Timeline()
{
    if (!ensureConnected())
        return;
    bool ok = false;
    const int id = messserienr.toInt(&ok);
    if (!ok)
        return;
    // Points into liste_Measurement, which must not change until the bars are built. It stays null
    // for a series that is not in the list, and the header dates then add nothing to the range.
    const TMeasurementData* header = nullptr;
    for (const TMeasurementData& m : liste_Measurement)
        if (m.ST_0001_MEASUREID == messserienr)
            header = &m;
    // Emptied together with the check list, since an entry finds its bar purely by counting from
    // the end of liste_Gant.
    strliste.clear();
    liste_Gant.clear();
    fillingCheckList_ = true;
    ChkLB_ActivityRelation->clear();
    fillingCheckList_ = false;

    // Only the columns the bars are made of are read: whole rows (remarks,
    // secondary sources, class titles) would cost more than the drawing.
    // Activities and their labels.
    liste_activity = std::make_unique<TActivityList>();
    if (const auto read = ActivityLinkRows::activities(id)) {
        for (const ActivityLinkRows::Activity& r : *read) {
            auto a = std::make_unique<TActivityData>();
            a->mST_5001_MEASUREID = id;
            a->mST_5005_AID = r.aid;
            a->mST_5025_AC_TIME_START = r.start;
            a->mST_5026_AC_TIME_STOP = r.stop;
            // Numbered before it is added, hence the + 1: the first activity read gets 1, whatever
            // its AID. Relations refer to an activity by this number.
            a->mlfdNr = int(liste_activity->size()) + 1;
            a->mActivityconnection = barLabel(QString::number(a->mlfdNr), textAt(texts80000_, 31), dateTimeOf(r.start),
                                              dateTimeOf(r.stop));
            a->mBezeichnung_ohne_Zeit = beforeParenthesis(a->mActivityconnection);
            liste_activity->push_back(std::move(a));
        }
    }

    // The activities by their number.
    QHash<int, const TActivityData*> activityOf;
    activityOf.reserve(qsizetype(liste_activity->size()));
    for (auto it = liste_activity->rbegin(); it != liste_activity->rend(); ++it)
        activityOf.insert((*it)->mST_5005_AID, it->get());   // the first of equal numbers wins
    const auto findActivity = [&activityOf](int aid) { return activityOf.value(aid, nullptr); };

    // Filled with sample points, then measures, then worker times. Within one activity the bars
    // keep this order on the chart.
    std::vector<Relation> relations;
    // Sample points: the series' points read at once, then shared out to
    // their samples.
    liste_Samples = std::make_unique<TSampleList>();
    if (const auto sids = ActivityLinkRows::sampleIds(id)) {
        for (const int sid : *sids) {
            auto sample = std::make_unique<TSampleData>();
            sample->mST_3001_MID = id;
            sample->mST_3003_SID = sid;
            sample->mLfdnr = int(liste_Samples->size()) + 1;
            liste_Samples->push_back(std::move(sample));
        }
    }
    const auto allPoints = ActivityLinkRows::points(id);
    // Holds pointers into allPoints, which therefore has to stay alive and unchanged while the
    // samples are walked through.
    std::unordered_map<int, std::vector<const ActivityLinkRows::Point*>> pointsOf;
    if (allPoints)
        for (const ActivityLinkRows::Point& p : *allPoints)
            pointsOf[p.sid].push_back(&p);
    for (std::size_t i = 0; i < liste_Samples->size(); ++i) {
        const TSampleData& sample = *(*liste_Samples)[i];
        const auto found = pointsOf.find(sample.mST_3003_SID);
        if (found == pointsOf.end())
            continue;
        const std::vector<const ActivityLinkRows::Point*>& points = found->second;
        for (std::size_t j = 0; j < points.size(); ++j) {
            const ActivityLinkRows::Point& read = *points[j];
            const TActivityData* act = findActivity(read.aid);
            // A point whose activity is not known gets no bar but keeps its number: if the second
            // of three points drops out, the first sample shows 1.1 and 1.3.
            if (!act)
                continue;
            TPoints p;
            p.mST_3101_MID = id;
            p.mST_3103_SID = read.sid;
            p.mST_3104_AID_LINK_RID = read.linkRid;
            p.mST_3105_AID = read.aid;
            p.mST_3114_SAMP_START = kelpo::rowvalues::dateTimeText(read.start);
            p.mST_3115_SAMP_STOP = kelpo::rowvalues::dateTimeText(read.stop);
            p.mST_3125_AC_TIMESTART = kelpo::rowvalues::dateTimeText(read.windowStart);
            p.mST_3126_AC_TIMESTOP = kelpo::rowvalues::dateTimeText(read.windowStop);
            p.mLfdNr = int(j) + 1;   // numbered within its sample, as load_Point numbers them
            Relation r;
            r.activity = act->mlfdNr;
            // Taken from the same text that is kept in the link, so the bar and the link tell the
            // same moment.
            r.start = dateTimeOf(p.mST_3114_SAMP_START);
            r.stop = dateTimeOf(p.mST_3115_SAMP_STOP);
            // Sample number and point number, both from 1. Samples without points are counted too,
            // so the second point of the third sample is 3.2 in any case.
            r.label = barLabel(QStringLiteral("%1.%2").arg(i + 1).arg(j + 1), textAt(texts80000_, 54), r.start, r.stop);
            r.color = kPointColor;
            r.kind = TBarKind::SamplePoint;
            // p is moved away here, so its times had to be read before.
            r.link = TSampleLink{id, sample.mST_3003_SID, std::move(p)};
            relations.push_back(std::move(r));
        }
    }

    // Links of risk-management measures; positions that are not found count
    // as 0 for the location and 1 for the measure.
    const auto lids = ActivityLinkRows::locationIds(id);
    const auto links = ActivityLinkRows::measureLinks(id);
    // Each location's measures in their stored order, read at once: a
    // measure's position is its index among its location's measures.
    std::unordered_map<int, std::unordered_map<int, int>> measureAt;
    if (links && !links->empty()) {
        if (const auto all = ActivityLinkRows::measureKeys(id)) {
            std::unordered_map<int, int> countOf;
            for (const ActivityLinkRows::MeasureKey& m : *all) {
                // Counts separately for each location. Keys (1, 5), (1, 7), (2, 5) as location and
                // measure give location 1 the positions 5 at 0 and 7 at 1, and location 2 the
                // position 5 at 0. In the list for the whole series, 5 stays at 0 because the
                // later equal key does not replace it.
                const int at = countOf[m.lid]++;
                measureAt[m.lid].try_emplace(m.lcid, at);   // the first equal one wins
            }
            // Location 0 stands for the whole series.
            measureAt[0].clear();
            for (std::size_t k = 0; k < all->size(); ++k)
                measureAt[0].try_emplace((*all)[k].lcid, int(k));
        }
    }
    QHash<int, int> lidAt;
    if (lids)
        for (qsizetype k = qsizetype(lids->size()) - 1; k >= 0; --k)
            lidAt.insert((*lids)[std::size_t(k)], int(k));   // the first equal one wins
    if (links) {
        for (const ActivityLinkRows::MeasureLink& link : *links) {
            if (link.aid <= 0)
                continue;
            // The lookup's -1 plus 1 gives 0 for an unknown location, while one at index 1 shows
            // as 2. With the measure's own fallback of 1, a link with neither found is labelled
            // 0.1.
            const int l = lids ? lidAt.value(link.lid, -1) + 1 : 0;
            int ci = -1;
            if (const auto loc = measureAt.find(link.lid); loc != measureAt.end())
                if (const auto m = loc->second.find(link.lcid); m != loc->second.end())
                    ci = m->second;
            const int c = ci < 0 ? 1 : ci + 1;
            const TActivityData* act = findActivity(link.aid);
            if (!act)
                continue;
            Relation r;
            r.activity = act->mlfdNr;
            r.start = dateTimeOf(kelpo::rowvalues::dateTimeText(link.begin));
            r.stop = dateTimeOf(kelpo::rowvalues::dateTimeText(link.end));
            r.label = barLabel(QStringLiteral("%1.%2").arg(l).arg(c), textAt(texts80000_, 42), r.start, r.stop);
            r.color = kRMMColor;
            r.kind = TBarKind::RMM;
            relations.push_back(std::move(r));
        }
    }

    // Worker exposure times; positions not found count as 1.
    const auto periods = ActivityLinkRows::periods(id);
    const auto workers = ActivityLinkRows::workerIds(id);
    QHash<int, int> workerIndex;
    if (workers)
        for (qsizetype k = qsizetype(workers->size()) - 1; k >= 0; --k)
            workerIndex.insert((*workers)[std::size_t(k)], int(k));   // the first equal one wins
    // A period's position is its index among its worker's periods, which
    // come in worker and period order (worker and period are the key).
    int lastWorker = 0;
    int position = 0;
    if (periods) {
        for (std::size_t k = 0; k < periods->size(); ++k) {
            const ActivityLinkRows::Period& t = (*periods)[k];
            // Workers 4, 4, 7 get the positions 1, 2, 1. The test for k > 0 keeps a first worker
            // numbered 0 from matching the starting value of lastWorker. Counting comes before the
            // skips below, so a period without an activity still uses up its number.
            position = k > 0 && t.wid == lastWorker ? position + 1 : 1;
            lastWorker = t.wid;
            if (!t.aid)
                continue;
            const int wi = workerIndex.value(t.wid, -1);
            const int w = wi < 0 ? 1 : wi + 1;
            const TActivityData* act = findActivity(*t.aid);
            if (!act)
                continue;
            Relation r;
            r.activity = act->mlfdNr;
            r.start = dateTimeOf(kelpo::rowvalues::dateTimeText(t.begin));
            r.stop = dateTimeOf(kelpo::rowvalues::dateTimeText(t.end));
            r.label = barLabel(QStringLiteral("%1.%2").arg(w).arg(position), textAt(texts80000_, 41), r.start, r.stop);
            r.color = kWorkerColor;
            r.kind = TBarKind::WorkerTime;
            relations.push_back(std::move(r));
        }
    }

    // lines_ holds indexes into liste_Gant, which is being rebuilt, so the old lines go before the
    // new items come.
    Chart2->clearLines();
    lines_.clear();

    // Bars: from the last activity to the first, each above its relations.
    Span span;
    if (!liste_activity->empty() && header) {
        // An empty or broken header date gives no starting range.
        try {
            // Whole days are taken in: a series of just 01.03.2024 spans 00:00:00 to 23:59:59,
            // even when its bars cover a single hour.
            if (!header->ST_0042_DATE_BEGIN.isEmpty() && !header->ST_0044_DATE_END.isEmpty()) {
                span.widen(dateTimeOf(header->ST_0042_DATE_BEGIN + QStringLiteral("  00:00:00")));
                span.widen(dateTimeOf(header->ST_0044_DATE_END + QStringLiteral(" 23:59:59")));
            }
        } catch (const kelpo::ValueError&) {
        }
    }
    std::vector<kelpo::TGanttBar> bars;
    bars.reserve(relations.size() + liste_activity->size());
    int y = 1;
    // Adds the bar, its item and its label in one go, which keeps y equal to the index in
    // liste_Gant plus 1. Entries added to only one of them would break the mapping from check list
    // to bar.
    auto addBar = [&](const Relation& r) {
        span.widen(r.start);
        span.widen(r.stop);
        const QString axisLabel = beforeParenthesis(r.label);
        // An empty time is drawn at 0 but was not taken into the span, so it does not stretch the
        // range back to that point.
        bars.push_back({r.start.isValid() ? kelpo::chartSeconds(r.start) : 0,
                        r.stop.isValid() ? kelpo::chartSeconds(r.stop) : 0, y, axisLabel,
                        kelpo::colorOfValue(r.color)});
        auto g = std::make_unique<TGantItem>();
        g->Lfdnr = QString::number(y);
        g->Datestart = dateTimeText(r.start);
        g->Datestop = dateTimeText(r.stop);
        g->start = r.start;
        g->stop = r.stop;
        g->Text = r.label;
        g->Text_ohne_Zeit = axisLabel;
        g->Farbe = QString::number(r.color);
        g->kind = r.kind;
        g->link = r.link;
        liste_Gant.push_back(std::move(g));
        strliste << r.label;
        ++y;
    };
    // Each activity's relations in list order.
    std::map<int, std::vector<const Relation*>> relationsOf;
    // Keeps pointers into relations, so nothing may be added to that vector from here on.
    for (const Relation& r : relations)
        relationsOf[r.activity].push_back(&r);
    try {
        // With two activities, the second having one sample point, row 1 is that point, row 2 the
        // second activity and row 3 the first. Read from the top, the check list then starts with
        // the first activity.
        for (auto it = liste_activity->rbegin(); it != liste_activity->rend(); ++it) {
            const TActivityData& a = **it;
            if (const auto own = relationsOf.find(a.mlfdNr); own != relationsOf.end())
                for (const Relation* r : own->second)
                    addBar(*r);
            Relation own;
            own.label = a.mActivityconnection;
            own.start = dateTimeOf(a.mST_5025_AC_TIME_START);
            own.stop = dateTimeOf(a.mST_5026_AC_TIME_STOP);
            own.color = kActivityColor;
            addBar(own);
        }
    } catch (...) {
        // What was built before a broken time stays shown.
        Chart1->Series1->setBars(std::move(bars));
        throw;
    }
    Chart1->Series1->setBars(std::move(bars));
    if (span.spans())
        rangeToChart1(span.min, span.max);
    Chart1->Series2->setActive(false);
    Chart1->Series1->setActive(true);
    liste_werte.clear();

    // The check list shows the bars from the top row down.
    fillingCheckList_ = true;
    // t walks the labels backwards while k numbers the entries from 1, so entry 0 is the last bar
    // built. gantIndexOfEntry reverses exactly this.
    for (int t = int(strliste.size()) - 1, k = 1; t >= 0; --t, ++k) {
        auto* item = new QListWidgetItem(QStringLiteral("%1: ").arg(k) + strliste[t]);
        item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
        item->setCheckState(Qt::Checked);
        ChkLB_ActivityRelation->addItem(item);
    }
    fillingCheckList_ = false;
    highlightDrawnSeries();
    // Does the rest of the loading: it reads the sample links and fills Chart2, the statistics and
    // the series choice.
    Btn_SelectClick();
}

// Adds 5 percent of the span on each side: two hours, 7200 s, get 360 s before and after. Callers
// check first that min is below max.
void TF_Timeline::rangeToChart1(double min, double max)
{
    const double margin = (max - min) / 100 * 5;
    Chart1->setRange(min - margin, max + margin);
}

// With 10 bars entry 0 is item 9 and entry 9 is item 0. The entry is not checked: -1 gives 10 and
// 10 gives -1, so callers test the result against both ends.
int TF_Timeline::gantIndexOfEntry(int entry) const
{
    return int(liste_Gant.size()) - 1 - entry;
}

// Works from the checked items of liste_Gant in two passes, first the bars and then the readings
// of the sample links. Nothing is cleared before the connection stands. A link with readings is
// added to RG_Series, Chart2, lines_ and liste_werte in the same pass, so one index fits all four
// until recompute rebuilds the statistics.
void TF_Timeline::Btn_SelectClick()
{
    if (!ensureConnected())
        return;
    RG_Series->clearItems();

    Span span;
    if (!liste_Gant.empty()) {
        // The lowest bar counts whether it is checked or not, so a range can be found even with no
        // entry checked.
        span.widen(liste_Gant.front()->start);
        span.widen(liste_Gant.front()->stop);
    }
    std::vector<kelpo::TGanttBar> bars;
    bars.reserve(liste_Gant.size());
    for (std::size_t r = 0; r < liste_Gant.size(); ++r) {
        const TGantItem& g = *liste_Gant[r];
        if (!g.Status)
            continue;
        const QDateTime& start = g.start;
        const QDateTime& stop = g.stop;
        span.widen(start);
        span.widen(stop);
        // The row comes from the item's place in liste_Gant and not from a count of drawn bars:
        // unchecked items leave a gap, and the others keep their rows.
        bars.push_back({start.isValid() ? kelpo::chartSeconds(start) : 0, stop.isValid() ? kelpo::chartSeconds(stop) : 0,
                        int(r) + 1, g.Text_ohne_Zeit, kelpo::colorOfValue(g.Farbe.toInt())});
    }
    Chart1->Series1->setBars(std::move(bars));
    if (span.spans())
        rangeToChart1(span.min, span.max);

    Chart2->clearLines();
    lines_.clear();
    liste_werte.clear();

    // The checked sample links, read one after the other with a progress
    // that keeps the windows painting; Cancel keeps the lines read so far.
    std::vector<std::size_t> links;
    // Collects indexes, not items, because lines_ needs them to find the way back. All these links
    // belong to the one series in liste_Gant, so the mid of the first is enough to ask for the
    // samples with imports.
    for (std::size_t r = 0; r < liste_Gant.size(); ++r) {
        const TGantItem& g = *liste_Gant[r];
        if (g.Status && g.kind == TBarKind::SamplePoint && g.link)
            links.push_back(r);
    }
    kelpo::TStepProgress progress(this, QStringLiteral("PD_select"), QString(), true);
    progress.setMaximum(int(links.size()));
    // A logout's signal, read while the windows paint, stops the reading as
    // Cancel does, so that the program closes at once.
    const auto goOn = [&progress](int k) { return progress.step(k) && !kelpo::TerminationSignals::anyReceived(); };
    // A sample without an import has no readings: nothing to ask for.
    const QSet<int> imported = links.empty() ? QSet<int>() : TMesswert::samplesWithImports(liste_Gant[links.front()]->link->mid);
    int n = 0;
    qsizetype total = 0;
    bool cancelled = false;
    QStringList reasons;
    // A link with nothing to read takes no time: it gets a stage of its own
    // only when the last one shown (or Select's start) is 50 ms old, so
    // that many such links do not each wait for the windows to paint.
    QElapsedTimer sinceShown;
    sinceShown.start();
    for (std::size_t k = 0; k < links.size() && !cancelled; ++k) {
        TGantItem& g = *liste_Gant[links[k]];
        const bool stored = imported.contains(g.link->sid);
        // Made only when shown: a series may have a thousand links to skip.
        const auto reading = [&] {
            return QStringLiteral("Reading sample link %1 of %2: %3")
                .arg(k + 1)
                .arg(links.size())
                .arg(g.Text_ohne_Zeit.trimmed());
        };
        if (stored || sinceShown.elapsed() >= 50) {
            progress.setLabel(reading());
            if (!goOn(int(k))) {
                cancelled = true;
                break;
            }
            sinceShown.start();
        } else if (progress.cancelled() || kelpo::TerminationSignals::anyReceived()) {
            // Links passed over without a stage still look at Cancel and at the signal, so a long
            // run of them can be stopped too.
            cancelled = true;
            break;
        }
        const TPoints& point = g.link->point;
        // The readings go straight into the line: time and value, nothing else.
        auto line = std::make_shared<kelpo::TLineData>();
        line->title = g.Text_ohne_Zeit;
        if (stored) {
            kelpo::TLineReader into(*line);
            TMesswert::readPoints(
                point.mST_3125_AC_TIMESTART, point.mST_3126_AC_TIMESTOP, g.link->sid, g.link->mid, into,
                [&](qsizetype read) {
                    // Called with the count read so far; a false answer from goOn ends the reading
                    // in the middle of a link.
                    progress.setLabel(reading() + QStringLiteral("\n%L1 readings").arg(read));
                    return goOn(int(k));
                },
                &cancelled, &line->channels);
            line->releaseUnused();
        }
        // Checked before anything is recorded for this link: a line that was read in part is not
        // drawn, and the links before it stay.
        if (cancelled)
            break;
        // Decides between green and red in colorCheckList. The reason is emptied as well, so that
        // one from an earlier Select does not remain.
        g.Datenvorhanden = !line->empty();
        g.nothingDrawn.clear();
        if (line->empty()) {
            g.nothingDrawn =
                whyNothingDrawn(g, stored ? TMesswert::storedReadings(g.link->sid, g.link->mid) : TMesswert::Stored());
            reasons << g.nothingDrawn;
            // An empty link gets no series entry and no line, which keeps the indexes of RG_Series
            // and lines_ equal.
            continue;
        }
        total += qsizetype(line->size());
        auto werte = std::make_unique<TWerte>();
        werte->decimal = decimal_;
        werte->Activity = QString::number(point.mST_3105_AID);
        werte->Sample_Link = g.Text_ohne_Zeit;
        RG_Series->addItem(g.Text_ohne_Zeit);
        {
            // The values alone, for as long as the statistics take.
            std::vector<double> values = kelpo::valuesBetween(*line, line->firstX(), line->lastX());
            werte->Berechne(values);
        }
        // The chart and lines_ receive the line in the same pass, so line p of the chart is
        // lines_[p]; recompute and linkOfLine rely on it.
        Chart2->addLine(line);
        lines_.push_back({int(links[k]), line});
        // The times of the first and last reading drawn, which can lie inside the link's window.
        werte->Start = dateTimeText(kelpo::wallClockOf(line->firstX()));
        werte->Stop = dateTimeText(kelpo::wallClockOf(line->lastX()));
        liste_werte.push_back(std::move(werte));
        ++n;
    }
    anzahlbottomaxis = n;
    Chart1->layOutNow();
    // Has to follow the loop, since it shows the Datenvorhanden and nothingDrawn values just set.
    colorCheckList();
    ChkLB_ActivityRelation->doItemsLayout();
    fill_MeasureGrid();
    // The Data page lets go of the earlier line first. When no line was drawn it stays empty;
    // otherwise the first series is chosen and passed on to it.
    dataModel_->clear();
    gridLine_.reset();
    if (!RG_Series->Items().isEmpty()) {
        RG_Series->setItemIndex(0);
        RG_SeriesClick();
    }
    QString drawn = QStringLiteral("%1 sample link(s) with %L2 readings drawn.").arg(n).arg(total);
    // A few reasons; every link's own stays in its entry's tool tip.
    constexpr qsizetype kReasonsShown = 3;
    if (!reasons.isEmpty())
        drawn += QLatin1Char(' ') + reasons.mid(0, kReasonsShown).join(QLatin1Char(' '));
    // Of five reasons three are written out and 5 - 3 = 2 are counted.
    if (reasons.size() > kReasonsShown)
        drawn += QStringLiteral(" %L1 more link(s) drew nothing: their entries in the list say why.")
                     .arg(reasons.size() - kReasonsShown);
    statusBar()->showMessage(cancelled ? QStringLiteral("Select cancelled: ") + drawn
                                       : QStringLiteral("Select: ") + drawn);
}

// Sample points turn green with readings and red without; other bars get an empty value, which is
// the list's own colour. An unchecked sample point keeps the colour of its last reading but shows
// no reason.
void TF_Timeline::colorCheckList()
{
    for (int e = 0; e < ChkLB_ActivityRelation->count(); ++e) {
        const int gi = gantIndexOfEntry(e);
        if (gi < 0 || gi >= int(liste_Gant.size()))
            continue;
        const TGantItem& g = *liste_Gant[std::size_t(gi)];
        QListWidgetItem* item = ChkLB_ActivityRelation->item(e);
        // Only what changes is set: each change tells the list, which
        // would otherwise hear of every entry of a long series.
        const QVariant foreground = g.kind == TBarKind::SamplePoint
                                        ? QVariant(QBrush(g.Datenvorhanden ? QColor(0, 0x80, 0) : QColor(0xFF, 0, 0)))
                                        : QVariant();
        const QString tip = g.kind == TBarKind::SamplePoint && g.Status ? g.nothingDrawn : QString();
        // Setting a colour or tool tip sends itemChanged, which would otherwise be handled as a
        // click on the check box.
        fillingCheckList_ = true;
        if (item->data(Qt::ForegroundRole) != foreground)
            item->setData(Qt::ForegroundRole, foreground);
        if (item->toolTip() != tip)
            item->setToolTip(tip);
        fillingCheckList_ = false;
    }
}

// The flag holds back one handler call for each entry, so Status is set here directly. The charts
// follow at the next Select.
void TF_Timeline::CB_AllClick()
{
    const bool on = CB_All->isChecked();
    fillingCheckList_ = true;
    for (int e = 0; e < ChkLB_ActivityRelation->count(); ++e) {
        ChkLB_ActivityRelation->item(e)->setCheckState(on ? Qt::Checked : Qt::Unchecked);
        const int gi = gantIndexOfEntry(e);
        if (gi >= 0 && gi < int(liste_Gant.size()))
            liste_Gant[std::size_t(gi)]->Status = on;
    }
    fillingCheckList_ = false;
}

// Notes the choice and draws nothing; the next Select acts on it. An index of -1, for an item no
// longer in the list, is turned away below.
void TF_Timeline::ChkLB_ActivityRelationClickCheck(int index)
{
    const int gi = gantIndexOfEntry(index);
    if (index < 0 || gi < 0 || gi >= int(liste_Gant.size()))
        return;
    liste_Gant[std::size_t(gi)]->Status = ChkLB_ActivityRelation->item(index)->checkState() == Qt::Checked;
}

// Rebuilds the statistics from the readings in memory, without the database, for the lines visible
// in Chart2. After a legend click they cover each whole line; after zooming or undoing a zoom they
// cover the range the chart gives for that line.
void TF_Timeline::recompute(Recompute mode)
{
    liste_werte.clear();
    for (int p = 0; p < int(lines_.size()) && p < Chart2->lineCount(); ++p) {
        if (!Chart2->lineVisible(p))
            continue;
        const kelpo::TLineData& line = *lines_[std::size_t(p)].data;
        double from = line.firstX();
        double to = line.lastX();
        if (mode != Recompute::Legend)
            std::tie(from, to) = Chart2->range(p);
        const std::size_t first = line.lowerBound(from);
        // With readings at 100, 160 and 220 and a window from 110 to 150, the first candidate is
        // 160, already past the end, so the line gets no row.
        if (first == line.size() || line.x(first) > to)
            continue;   // no reading in the window
        auto werte = std::make_unique<TWerte>();
        werte->decimal = decimal_;
        werte->Sample_Link = line.title;
        std::vector<double> values = kelpo::valuesBetween(line, from, to);
        werte->Berechne(values);
        // These are the window's ends, not the first and last reading inside it. After a legend
        // click the two are the same.
        werte->Start = dateTimeText(kelpo::wallClockOf(from));
        werte->Stop = dateTimeText(kelpo::wallClockOf(to));
        liste_werte.push_back(std::move(werte));
    }
    fill_MeasureGrid();
}

void TF_Timeline::Chart2Zoom()
{
    recompute(Recompute::Zoom);
}

void TF_Timeline::Chart2UndoZoom()
{
    recompute(Recompute::UndoZoom);
}

void TF_Timeline::Chart2ClickLegend()
{
    recompute(Recompute::Legend);
}

void TF_Timeline::B_UnzoomClick()
{
    Chart2->undoZoom();
}

void TF_Timeline::RG_SeriesClick()
{
    const int i = RG_Series->ItemIndex();
    if (i < 0 || i >= int(lines_.size()))
        return;
    // The link is present without a test, because Btn_SelectClick adds lines only for items that
    // have one.
    const TGantItem& g = *liste_Gant[std::size_t(lines_[std::size_t(i)].gantIndex)];
    fill_DataGrid(QString::number(g.link->point.mST_3105_AID));
}

// Only notes which line the Data page should show; showDataGrid passes it on when that page is in
// front.
void TF_Timeline::fill_DataGrid(const QString& activity)
{
    const int i = RG_Series->ItemIndex();
    if (i < 0 || i >= int(lines_.size()))
        return;
    dataModel_->setDecimal(decimal_);
    gridLine_ = lines_[std::size_t(i)].data;
    gridActivity_ = activity;
    showDataGrid();
}

// Called for a new line and for each change of page. Comparing the lines keeps the model from
// being filled again when the user just switches back and forth.
void TF_Timeline::showDataGrid()
{
    // A table keeps a few bytes for each of its rows (its row header): the
    // grid takes its line's readings only once its tab is shown.
    if (PageControl1->currentWidget() == TabSheet3 && gridLine_ && dataModel_->line() != gridLine_)
        dataModel_->setLine(gridLine_, gridActivity_);
}

void TF_Timeline::fill_MeasureGrid()
{
    advStr_Measure->clearContents();
    advStr_Measure->setColumnCount(8);
    advStr_Measure->setHorizontalHeaderLabels({QStringLiteral("Sample Link"), QStringLiteral("Start"),
                                               QStringLiteral("Stop"), QStringLiteral("Arithmetic Mean"),
                                               QStringLiteral("5% Percentile"), QStringLiteral("95% Percentile"),
                                               QStringLiteral("Median"), QStringLiteral("Standard Deviation")});
    // One empty line when there is nothing to show.
    advStr_Measure->setRowCount(std::max<int>(1, int(liste_werte.size())));
    for (std::size_t r = 0; r < liste_werte.size(); ++r) {
        const TWerte& w = *liste_werte[r];
        // The order must match the headers set above.
        const QString cells[8] = {w.Sample_Link,    w.Start,        w.Stop,   w.ArithmeticMean,
                                  w.Percentile5,    w.Percentile95, w.Median, w.StandardDevation};
        for (int c = 0; c < 8; ++c)
            advStr_Measure->setItem(int(r), c, new QTableWidgetItem(cells[c]));
    }
    // Columns wide enough for their texts (the sample links are long).
    advStr_Measure->resizeColumnsToContents();
    QHeaderView* header = advStr_Measure->horizontalHeader();
    // resizeColumnsToContents may have made columns narrow; each gets at least the default width
    // back.
    for (int c = 0; c < 8; ++c)
        header->resizeSection(c, std::max(header->defaultSectionSize(), header->sectionSize(c)));
    // The blank line of an empty grid has no current cell.
    if (liste_werte.empty())
        advStr_Measure->setCurrentCell(-1, -1);
}

// Goes from line p over its gantIndex to the sample link, and gives null when either index is out
// of range or the bar has no link. The pointer leads into liste_Gant and is valid until
// load_Timeline empties that list.
const TSampleLink* TF_Timeline::linkOfLine(int p) const
{
    if (p < 0 || p >= int(lines_.size()))
        return nullptr;
    const int gi = lines_[std::size_t(p)].gantIndex;
    if (gi < 0 || gi >= int(liste_Gant.size()) || !liste_Gant[std::size_t(gi)]->link)
        return nullptr;
    return &*liste_Gant[std::size_t(gi)]->link;
}
