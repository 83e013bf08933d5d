// The timeline drawing the bars of a series (bench/OpenSeries.h: 40
// activities with 1,000 sample points, 200 measures and 150 worker periods
// linked to them at 1x, eight times that at 8x) from the user's choosing it:
// a double click on the series in the shown window's list of series, which
// reads the series, makes its bars and check list, runs Select and asks for
// the protocol program, up to the window painted with its bars. Before each
// timed choice the window shows a series without bars.
// - timeline draw: that at 1x against a bare loop doing the same work
//   straight. Before the timing the bare loop attaches, prepares its
//   statements, reads the bar captions once (as the timeline reads them
//   when it is shown) and builds and shows its one window: a check list of
//   the timeline's list's size beside one chart of the Gantt chart's size
//   with its two category axes and one item drawing the bars. Each timed drawing reads the series'
//   rows the bars are made of through the client API in one transaction
//   (and whether any sample has readings), makes the same labels, fills the
//   check list with the same checked entries (sample points red, with the
//   same tool tip saying why they drew nothing), replaces the chart's bars,
//   row labels (every k-th row, as many as fit) and time ticks (computed for
//   its own plot width on the same tidy steps), sets the same status line
//   and paints. Before each timed drawing both sides show no bars. After
//   each run the bars, both axes' labels and their places, the entries and
//   the status line of either side must be those the other showed before
//   the timing; ours / bare, target at most 1.5;
// - timeline draw growth: the drawing at 8x against eight times the drawing
//   at 1x, target at most 1.3 (linear); every run draws every bar.
// Process CPU time, sides alternated within each round
// (bench/AlternatingRounds.h), the database in a RAM folder.
#include "bench/AlternatingRounds.h"
#include "bench/OpenSeries.h"
#include "bench/RawFbClient.h"
#include "core/KelpoAdmin.h"
#include "core/NDM.h"
#include "platform/AdminCredentials.h"
#include "platform/Messenger.h"
#include "controls/TAlignStringGrid.h"
#include "timeseries/F_Timeline.h"
#include "timeseries/TimeTicks.h"

#include <QApplication>
#include <QCategoryAxis>
#include <QChart>
#include <QChartView>
#include <QFontMetrics>
#include <QGraphicsItem>
#include <QHBoxLayout>
#include <QListWidget>
#include <QMainWindow>
#include <QPainter>
#include <QSet>
#include <QStatusBar>
#include <QTemporaryDir>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <limits>
#include <map>
#include <memory>
#include <unordered_map>

namespace {

constexpr int kBaseMid = 2502000;
constexpr int kRounds = 11;

// Paints seen on a widget.
class PaintCount : public QObject {
public:
    explicit PaintCount(QWidget* w) { w->installEventFilter(this); }
    int paints = 0;

protected:
    bool eventFilter(QObject*, QEvent* e) override
    {
        if (e->type() == QEvent::Paint)
            ++paints;
        return false;
    }
};

// Lets the shown windows lay themselves out and paint.
void paintNow()
{
    for (int i = 0; i < 3; ++i) {
        QCoreApplication::sendPostedEvents();
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    }
}

// ---- the timeline ---------------------------------------------------------

struct Timeline {
    std::unique_ptr<TF_Timeline> window;

    Timeline()
    {
        window = std::make_unique<TF_Timeline>();
        window->entrySeries = [] { return QString(); };
        window->resize(1024, 695);
    }
    // Untimed, once: the window as the start window's "Timeline" shows it.
    void open()
    {
        NDM->connect();
        window->show();
        window->raise();
        window->activateWindow();
        paintNow();
    }
    // What a double click on the series in the list of series does.
    long long draw(int mid)
    {
        PaintCount painted(window->Chart1->viewport());
        kelpo::TAlignStringGrid* list = window->ASG_0000;
        int row = 1;
        while (row < list->RowCount() && list->Cells(0, row) != QString::number(mid))
            ++row;
        // The press of the double click takes the row, the click itself draws.
        list->setRow(row);
        window->ASG_0000DblClick();
        paintNow();
        return painted.paints > 0 && window->messserienr == QString::number(mid)
                   ? (long long)window->Chart1->Series1->bars().size()
                   : -1;
    }
    // Untimed: the window shows another series.
    void before(int other) { draw(other); }
};

// ---- what a drawing shows --------------------------------------------------

// Everything a drawing leaves on the screen: the bars, both axes' labels
// and where they stand, the check list's entries (text, check, colour, tool
// tip) and the status line. Two drawings of one series must leave the same.
struct Shown {
    struct Drawn {
        double start, stop;
        int row;
        QString label;
        QRgb color;
        bool operator==(const Drawn&) const = default;
    };
    std::vector<Drawn> bars;
    QStringList rowNames, tickNames;
    std::vector<double> rowAt, tickAt;
    double rowStart = 0, rowMin = 0, rowMax = 0, timeStart = 0, timeMin = 0, timeMax = 0;
    QStringList entries, tips;
    std::vector<int> checks;
    std::vector<QRgb> colors;   // 0 for the list's own colour
    QString status;
    bool operator==(const Shown&) const = default;
};

void readAxis(QCategoryAxis* a, QStringList& names, std::vector<double>& at, double& start, double& min,
              double& max)
{
    names = a->categoriesLabels();
    at.clear();
    for (const QString& n : names)
        at.push_back(a->endValue(n));
    start = a->startValue();
    min = a->min();
    max = a->max();
}

void readList(const QListWidget* list, Shown& s)
{
    for (int i = 0; i < list->count(); ++i) {
        const QListWidgetItem* item = list->item(i);
        s.entries << item->text();
        s.tips << item->toolTip();
        s.checks.push_back(item->checkState());
        const QVariant fg = item->data(Qt::ForegroundRole);
        s.colors.push_back(fg.isValid() ? fg.value<QBrush>().color().rgb() : 0);
    }
}

Shown shownBy(const TF_Timeline& w)
{
    Shown s;
    for (const kelpo::TGanttBar& b : w.Chart1->Series1->bars())
        s.bars.push_back({b.start, b.stop, b.row, b.label, b.color.rgb()});
    readAxis(w.Chart1->rowAxis(), s.rowNames, s.rowAt, s.rowStart, s.rowMin, s.rowMax);
    readAxis(w.Chart1->timeAxis(), s.tickNames, s.tickAt, s.timeStart, s.timeMin, s.timeMax);
    readList(w.ChkLB_ActivityRelation, s);
    s.status = const_cast<TF_Timeline&>(w).statusBar()->currentMessage();
    return s;
}

// ---- the bare loop ----------------------------------------------------------

struct Bar {
    double start, stop;
    int row;
    QString label;
    QColor color;
};

// The bars drawn as thick segments in the plot area.
class BareBars : public QGraphicsItem {
public:
    BareBars(QChart* chart, QCategoryAxis* x, QCategoryAxis* y, const std::vector<Bar>& bars)
        : QGraphicsItem(chart), chart_(chart), x_(x), y_(y), bars_(bars)
    {
        setZValue(10);
    }
    QRectF boundingRect() const override { return chart_->plotArea(); }
    void refresh()
    {
        prepareGeometryChange();
        update();
    }
    void paint(QPainter* p, const QStyleOptionGraphicsItem*, QWidget*) override
    {
        const QRectF plot = chart_->plotArea();
        const double x0 = x_->min(), x1 = x_->max(), y0 = y_->min(), y1 = y_->max();
        if (plot.width() <= 0 || x1 <= x0 || y1 <= y0)
            return;
        p->setClipRect(plot);
        const double rowHeight = plot.height() / (y1 - y0);
        for (const Bar& b : bars_) {
            const double xa = plot.left() + (b.start - x0) / (x1 - x0) * plot.width();
            const double xb = plot.left() + (b.stop - x0) / (x1 - x0) * plot.width();
            const double y = plot.bottom() - (b.row - y0) / (y1 - y0) * plot.height();
            QPen pen(b.color, std::max(3.0, rowHeight * 0.6));
            pen.setCapStyle(Qt::FlatCap);
            p->setPen(pen);
            p->drawLine(QPointF(xa, y), QPointF(std::max(xb, xa + 1), y));
        }
    }

private:
    QChart* chart_;
    QCategoryAxis* x_;
    QCategoryAxis* y_;
    const std::vector<Bar>& bars_;
};

// One prepared select with its row buffers, its one parameter the series.
class RawQuery {
public:
    RawQuery(isc_db_handle& db, isc_tr_handle& tr, const std::string& sql) : stmt_(db, tr, sql)
    {
        XSQLDA* out = stmt_.out;
        buf_.resize(std::size_t(out->sqld));
        ind_.resize(std::size_t(out->sqld));
        for (int i = 0; i < out->sqld; ++i) {
            XSQLVAR& v = out->sqlvar[i];
            buf_[std::size_t(i)].resize(std::size_t(v.sqllen) + 2);
            v.sqldata = buf_[std::size_t(i)].data();
            v.sqlind = &ind_[std::size_t(i)];
        }
        for (int i = 0; i < stmt_.in->sqld; ++i) {
            XSQLVAR& p = stmt_.in->sqlvar[i];
            p.sqltype = SQL_LONG + 1;
            p.sqllen = sizeof(ISC_LONG);
            p.sqlscale = 0;
            p.sqldata = reinterpret_cast<char*>(&param_);
            p.sqlind = &paramInd_;
        }
    }
    template <class Row>
    void rows(isc_tr_handle& tr, int param, Row&& row)
    {
        rawfb::Status s;
        param_ = param;
        isc_dsql_execute(s.st, &tr, &stmt_.h, 1, stmt_.in->sqld ? stmt_.in : nullptr);
        s.check();
        ISC_STATUS r;
        while ((r = isc_dsql_fetch(s.st, &stmt_.h, 1, stmt_.out)) == 0)
            row(*this);
        if (r != 100)
            s.check();
        isc_dsql_free_statement(s.st, &stmt_.h, DSQL_close);
        s.check();
    }
    bool null(int i) const { return ind_[std::size_t(i)] < 0; }
    int id(int i) const
    {
        if (ind_[std::size_t(i)] < 0)
            return 0;
        const XSQLVAR& v = stmt_.out->sqlvar[i];
        switch (v.sqltype & ~1) {
        case SQL_SHORT: return *reinterpret_cast<const short*>(v.sqldata);
        case SQL_LONG: return *reinterpret_cast<const ISC_LONG*>(v.sqldata);
        default: return int(*reinterpret_cast<const ISC_INT64*>(v.sqldata));
        }
    }
    // A timestamp as wall-clock seconds read as UTC; NaN for NULL.
    double seconds(int i) const
    {
        if (ind_[std::size_t(i)] < 0)
            return std::numeric_limits<double>::quiet_NaN();
        const auto* t = reinterpret_cast<const ISC_TIMESTAMP*>(stmt_.out->sqlvar[i].sqldata);
        return (double(t->timestamp_date) - 40587.0) * 86400.0 + double(t->timestamp_time / 10000);
    }
    QString text(int i) const
    {
        if (ind_[std::size_t(i)] < 0)
            return QString();
        const XSQLVAR& v = stmt_.out->sqlvar[i];
        if ((v.sqltype & ~1) == SQL_VARYING)
            return QString::fromUtf8(v.sqldata + 2, *reinterpret_cast<const short*>(v.sqldata));
        return QString::fromUtf8(v.sqldata, v.sqllen).trimmed();
    }

private:
    rawfb::RawStmt stmt_;
    std::vector<std::vector<char>> buf_;
    std::vector<short> ind_;
    ISC_LONG param_ = 0;
    short paramInd_ = 0;
};

void appendTwo(QString& out, int v)
{
    out += QLatin1Char(char('0' + v / 10));
    out += QLatin1Char(char('0' + v % 10));
}

// "dd.MM hh:mm" of wall-clock seconds; the zero date-time for none.
void appendStamp(QString& out, double secs)
{
    const QDateTime t = std::isnan(secs) ? QDateTime(QDate(1899, 12, 30), QTime(0, 0), Qt::UTC)
                                         : QDateTime::fromSecsSinceEpoch(qint64(secs), Qt::UTC);
    const QDate d = t.date();
    const QTime h = t.time();
    appendTwo(out, d.day());
    out += QLatin1Char('.');
    appendTwo(out, d.month());
    out += QLatin1Char(' ');
    appendTwo(out, h.hour());
    out += QLatin1Char(':');
    appendTwo(out, h.minute());
}

// "dd.MM.yyyy hh:mm:ss" of wall-clock seconds.
QString fullStamp(double secs)
{
    const QDateTime t = QDateTime::fromSecsSinceEpoch(qint64(secs), Qt::UTC);
    QString out;
    out.reserve(19);
    appendTwo(out, t.date().day());
    out += QLatin1Char('.');
    appendTwo(out, t.date().month());
    out += QLatin1Char('.');
    appendTwo(out, t.date().year() / 100);
    appendTwo(out, t.date().year() % 100);
    out += QLatin1Char(' ');
    appendTwo(out, t.time().hour());
    out += QLatin1Char(':');
    appendTwo(out, t.time().minute());
    out += QLatin1Char(':');
    appendTwo(out, t.time().second());
    return out;
}

struct BareBar {
    double start, stop;
    QString label;   // the whole label; the row's is the part before " ("
    int color;
    bool point = false;         // a sample point: its entry says why it drew nothing
    double from = 0, to = 0;    // the point's window
};

// The bare loop: its own attachment, statements, captions and window with
// one chart (two category axes and an item for the bars) beside a check
// list, made and shown before the timing; each drawing replaces the
// chart's categories, ranges and bars and the list's entries.
class Bare {
public:
    Bare(const QString& path, QSize chartSize, QSize listSize) : db_(path, "UTF8")
    {
        rawfb::Status s;
        static char tpb[] = {isc_tpb_version3, isc_tpb_read, isc_tpb_read_committed, isc_tpb_rec_version, isc_tpb_nowait};
        isc_start_transaction(s.st, &tr_, 1, &db_.db, short(sizeof tpb), tpb);
        s.check();
        const auto q = [&](const char* sql) { return std::make_unique<RawQuery>(db_.db, tr_, sql); };
        activities_ = q("SELECT ST_5005_AID, ST_5025_AC_TIME_START, ST_5026_AC_TIME_STOP FROM ST_5000 "
                        "WHERE ST_5001_MID = ? ORDER BY ST_5005_AID");
        samples_ = q("SELECT ST_3003_SID FROM ST_3000 WHERE ST_3001_MID = ? ORDER BY ST_3003_SID");
        points_ = q("SELECT ST_3103_SID, ST_3105_AID, ST_3114_SAMP_START, ST_3115_SAMP_STOP, ST_3125_AC_TIMESTART, "
                    "ST_3126_AC_TIMESTOP FROM ST_3100 WHERE ST_3101_MID = ?");
        imported_ = q("SELECT DISTINCT ST_11003_SID FROM ST_11000 WHERE ST_11001_MID = ?");
        locations_ = q("SELECT ST_2003_LID FROM ST_2000 WHERE ST_2001_MID = ? ORDER BY ST_2003_LID");
        measures_ = q("SELECT ST_4003_LID, ST_4004_LCID FROM ST_4000 WHERE ST_4001_MID = ? "
                      "ORDER BY ST_4003_LID, ST_4004_LCID");
        links_ = q("SELECT ST_5403_LID, ST_5404_LCID, ST_5405_AID, ST_5415_RRM_BEGIN, ST_5416_RRM_END FROM ST_5400 "
                   "WHERE ST_5401__MID = ? ORDER BY ST_5403_LID, ST_5404_LCID, ST_5405_AID");
        periods_ = q("SELECT ST_5808_WID, ST_5809_RID, ST_5805_AID, ST_5820_WORK_BEGIN, ST_5821_WORK_END FROM ST_5800 "
                     "WHERE ST_5801_MID = ? ORDER BY ST_5808_WID, ST_5809_RID");
        workers_ = q("SELECT ST_8008_WID FROM ST_8000 WHERE ST_8001_MID = ? ORDER BY ST_8008_WID");
        // The captions, read once as the timeline reads them when it is shown.
        RawQuery captions(db_.db, tr_,
                          "SELECT FN_FELD, FN_IDENTIFIER FROM N_FELDNAMEN WHERE FN_FELD IN (80031, 80041, 80042, "
                          "80054) AND FN_LANGUAGE = ?");
        captions.rows(tr_, 1, [&](const RawQuery& r) { caption_[r.id(0)] = r.text(1); });
        isc_commit_transaction(s.st, &tr_);
        s.check();

        window_ = std::make_unique<QMainWindow>();
        window_->resize(1024, 695);
        auto* central = new QWidget;
        auto* layout = new QHBoxLayout(central);
        list_ = new QListWidget;
        list_->setUniformItemSizes(true);
        list_->setFixedSize(listSize);
        layout->addWidget(list_, 0, Qt::AlignTop);
        chart_ = new QChart;
        chart_->setTitle(QStringLiteral("Timeline"));
        chart_->legend()->hide();
        chart_->setMargins(QMargins(4, 4, 4, 4));
        x_ = new QCategoryAxis;
        x_->setLabelsPosition(QCategoryAxis::AxisLabelsPositionOnValue);
        y_ = new QCategoryAxis;
        y_->setLabelsPosition(QCategoryAxis::AxisLabelsPositionOnValue);
        y_->setGridLineVisible(false);
        chart_->addAxis(x_, Qt::AlignBottom);
        chart_->addAxis(y_, Qt::AlignLeft);
        view_ = new QChartView(chart_);
        x_->setTitleText(QStringLiteral("Time"));
        view_->setRenderHint(QPainter::Antialiasing);
        view_->setFixedSize(chartSize);
        item_ = new BareBars(chart_, x_, y_, bars_);
        layout->addWidget(view_, 1);
        window_->setCentralWidget(central);
        // The labels follow the plot area, which they change in turn.
        QObject::connect(chart_, &QChart::plotAreaChanged, chart_, [this] {
            relabelTime();
            relabelRows();
            item_->refresh();
        });
        window_->show();
        paintNow();
    }
    ~Bare()
    {
        window_.reset();
        activities_.reset();
        samples_.reset();
        points_.reset();
        imported_.reset();
        locations_.reset();
        measures_.reset();
        links_.reset();
        periods_.reset();
        workers_.reset();
    }

    // Untimed: no bars, no entries, as the timeline shows a series without bars.
    void clear()
    {
        list_->clear();
        bars_.clear();
        rows_.clear();
        relabelRows();
        setRange(0, 1);
        window_->statusBar()->clearMessage();
        paintNow();
    }

    long long draw(int mid)
    {
        rawfb::Status s;
        static char tpb[] = {isc_tpb_version3, isc_tpb_read, isc_tpb_read_committed, isc_tpb_rec_version, isc_tpb_nowait};
        isc_start_transaction(s.st, &tr_, 1, &db_.db, short(sizeof tpb), tpb);
        s.check();
        struct Activity {
            int aid;
            double start, stop;
        };
        std::vector<Activity> acts;
        activities_->rows(tr_, mid, [&](const RawQuery& r) { acts.push_back({r.id(0), r.seconds(1), r.seconds(2)}); });
        std::unordered_map<int, int> numberOf;   // activity id -> running number
        for (std::size_t i = acts.size(); i-- > 0;)
            numberOf[acts[i].aid] = int(i) + 1;
        std::vector<std::vector<BareBar>> relationsOf(acts.size() + 1);
        const auto label = [](const QString& number, const QString& cap, double a, double b) {
            QString l;
            l.reserve(64);
            l += QLatin1Char('[');
            l += number;
            l += QLatin1String("] ");
            l += cap;
            l += QLatin1String(" (");
            appendStamp(l, a);
            l += QLatin1Char('-');
            appendStamp(l, b);
            l += QLatin1Char(')');
            return l;
        };
        const auto relate = [&](int aid, const QString& number, int cap, double a, double b, int color) -> BareBar* {
            const auto n = numberOf.find(aid);
            if (n == numberOf.end())
                return nullptr;
            auto& to = relationsOf[std::size_t(n->second)];
            to.push_back({a, b, label(number, caption_[cap], a, b), color});
            return &to.back();
        };
        // Sample points, numbered by sample and within it.
        std::unordered_map<int, int> sampleAt;
        int samples = 0;
        samples_->rows(tr_, mid, [&](const RawQuery& r) { sampleAt.emplace(r.id(0), ++samples); });
        struct Point {
            int aid;
            double start, stop, from, to;
        };
        std::vector<std::vector<Point>> pointsOf(std::size_t(samples) + 1);
        points_->rows(tr_, mid, [&](const RawQuery& r) {
            const auto at = sampleAt.find(r.id(0));
            if (at != sampleAt.end())
                pointsOf[std::size_t(at->second)].push_back(
                    {r.id(1), r.seconds(2), r.seconds(3), r.seconds(4), r.seconds(5)});
        });
        bool anyImport = false;
        imported_->rows(tr_, mid, [&](const RawQuery&) { anyImport = true; });
        for (int i = 1; i <= samples; ++i)
            for (std::size_t j = 0; j < pointsOf[std::size_t(i)].size(); ++j) {
                const Point& p = pointsOf[std::size_t(i)][j];
                if (BareBar* b = relate(p.aid, QStringLiteral("%1.%2").arg(i).arg(j + 1), 80054, p.start, p.stop, 23000)) {
                    b->point = true;
                    b->from = p.from;
                    b->to = p.to;
                }
            }
        // Measures, numbered by location and within it.
        std::unordered_map<int, int> locationAt;
        int locations = 0;
        locations_->rows(tr_, mid, [&](const RawQuery& r) { locationAt.emplace(r.id(0), ++locations); });
        std::map<std::pair<int, int>, int> measureAt;
        std::unordered_map<int, int> countOf;
        measures_->rows(tr_, mid, [&](const RawQuery& r) {
            measureAt.emplace(std::pair(r.id(0), r.id(1)), ++countOf[r.id(0)]);
        });
        links_->rows(tr_, mid, [&](const RawQuery& r) {
            if (r.id(2) <= 0)
                return;
            const auto l = locationAt.find(r.id(0));
            const auto c = measureAt.find(std::pair(r.id(0), r.id(1)));
            relate(r.id(2),
                   QStringLiteral("%1.%2").arg(l == locationAt.end() ? 0 : l->second).arg(c == measureAt.end() ? 1 : c->second),
                   80042, r.seconds(3), r.seconds(4), 30000);
        });
        // Worker periods, numbered by worker and within it.
        std::unordered_map<int, int> workerAt;
        int workers = 0;
        workers_->rows(tr_, mid, [&](const RawQuery& r) { workerAt.emplace(r.id(0), ++workers); });
        int lastWorker = -1, period = 0;
        periods_->rows(tr_, mid, [&](const RawQuery& r) {
            period = r.id(0) == lastWorker ? period + 1 : 1;
            lastWorker = r.id(0);
            if (r.null(2))
                return;
            const auto w = workerAt.find(r.id(0));
            relate(r.id(2), QStringLiteral("%1.%2").arg(w == workerAt.end() ? 1 : w->second).arg(period), 80041,
                   r.seconds(3), r.seconds(4), 60000);
        });
        isc_commit_transaction(s.st, &tr_);
        s.check();
        // The bench's series have no readings: every sample point says so.
        if (anyImport)
            throw std::runtime_error("the bare loop draws series without readings only");

        // The bars from the bottom row up: each activity above its relations,
        // the first activity at the top.
        std::vector<BareBar> bars;
        for (std::size_t a = acts.size(); a-- > 0;) {
            for (BareBar& b : relationsOf[a + 1])
                bars.push_back(std::move(b));
            bars.push_back({acts[a].start, acts[a].stop,
                            label(QString::number(a + 1), caption_[80031], acts[a].start, acts[a].stop), 1});
        }
        bars_.clear();
        bars_.reserve(bars.size());
        rows_.clear();
        rows_.reserve(qsizetype(bars.size()));
        double lo = std::numeric_limits<double>::infinity(), hi = -lo;
        QStringList reasons;
        std::vector<QString> tips(bars.size());
        for (std::size_t i = 0; i < bars.size(); ++i) {
            const BareBar& b = bars[i];
            QString row = b.label.left(b.label.indexOf(QLatin1Char('(')));
            for (double t : {b.start, b.stop})
                if (!std::isnan(t)) {
                    lo = std::min(lo, t);
                    hi = std::max(hi, t);
                }
            if (b.point) {
                QString why = row.trimmed();
                why += QLatin1String(": nothing drawn: ");
                if (std::isnan(b.from) || std::isnan(b.to))
                    why += QLatin1String("the link has no window, its activity's start or stop being empty");
                else {
                    why += b.to < b.from ? QLatin1String("the link's window ") : QLatin1String("the link's window is ");
                    why += fullStamp(b.from);
                    why += QLatin1String(" to ");
                    why += fullStamp(b.to);
                    if (b.to < b.from)
                        why += QLatin1String(" ends before it starts");
                }
                why += QLatin1String("; the sample has no readings stored.");
                reasons << why;
                tips[i] = std::move(why);
            }
            rows_ << row;
            bars_.push_back({std::isnan(b.start) ? 0 : b.start, std::isnan(b.stop) ? 0 : b.stop, int(i) + 1,
                             std::move(row), QColor(b.color & 0xFF, (b.color >> 8) & 0xFF, b.color >> 16)});
        }

        list_->clear();
        const QBrush red(QColor(0xFF, 0, 0));
        for (std::size_t k = bars.size(); k-- > 0;) {
            auto* item = new QListWidgetItem(QStringLiteral("%1: ").arg(bars.size() - k) + bars[k].label);
            item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
            item->setCheckState(Qt::Checked);
            if (bars[k].point) {
                item->setData(Qt::ForegroundRole, red);
                item->setToolTip(tips[k]);
            }
            list_->addItem(item);
        }

        y_->setRange(0.5, double(std::max<std::size_t>(1, bars_.size())) + 0.5);
        relabelRows();
        if (lo < hi) {
            const double margin = (hi - lo) / 100 * 5;
            setRange(lo - margin, hi + margin);
        }
        item_->refresh();
        QString status = QStringLiteral("0 sample link(s) with %L1 readings drawn.").arg(0);
        if (!reasons.isEmpty())
            status += QLatin1Char(' ') + reasons.mid(0, 3).join(QLatin1Char(' '));
        if (reasons.size() > 3)
            status += QStringLiteral(" %L1 more link(s) drew nothing: their entries in the list say why.")
                          .arg(reasons.size() - 3);
        window_->statusBar()->showMessage(QStringLiteral("Select: ") + status);
        PaintCount painted(view_->viewport());
        paintNow();
        return painted.paints > 0 ? (long long)bars_.size() : -1;
    }

    Shown shown() const
    {
        Shown s;
        for (const Bar& b : bars_)
            s.bars.push_back({b.start, b.stop, b.row, b.label, b.color.rgb()});
        readAxis(y_, s.rowNames, s.rowAt, s.rowStart, s.rowMin, s.rowMax);
        readAxis(x_, s.tickNames, s.tickAt, s.timeStart, s.timeMin, s.timeMax);
        readList(list_, s);
        s.status = window_->statusBar()->currentMessage();
        return s;
    }

private:
    void setRange(double min, double max)
    {
        min_ = min;
        max_ = max;
        x_->setRange(min, max);
        marginHolds_ = false;
        relabelTime();
        item_->refresh();
    }
    // Ticks on tidy steps for the plot's width, their labels apart; the
    // right margin takes half the widest label and only grows within a range.
    void relabelTime()
    {
        const kelpo::TimeTicks ticks = kelpo::timeTicks(min_, max_, int(chart_->plotArea().width()));
        QStringList labels;
        int widest = 0;
        const QFontMetrics metrics(x_->labelsFont());
        for (double at : ticks.positions) {
            QString l = kelpo::tickLabel(at, ticks.format);
            widest = std::max(widest, metrics.horizontalAdvance(l));
            while (labels.contains(l))
                l += QChar(0x200B);
            labels << l;
        }
        bool same = x_->startValue() == min_ && x_->categoriesLabels() == labels;
        for (qsizetype i = 0; same && i < labels.size(); ++i)
            same = x_->endValue(labels[i]) == ticks.positions[std::size_t(i)];
        if (!same) {
            for (const QString& l : x_->categoriesLabels())
                x_->remove(l);
            x_->setStartValue(min_);
            for (qsizetype i = 0; i < labels.size(); ++i)
                x_->append(labels[i], ticks.positions[std::size_t(i)]);
        }
        int right = std::max(4, widest / 2 + 4);
        if (marginHolds_)
            right = std::max(right, chart_->margins().right());
        marginHolds_ = true;
        if (chart_->margins().right() != right)
            chart_->setMargins(QMargins(4, 4, right, 4));
    }
    // Every k-th row named from the top, so that no two labels overlap.
    void relabelRows()
    {
        const qsizetype rows = rows_.size();
        const double height = std::max(100.0, chart_->plotArea().height());
        const double line = QFontMetricsF(y_->labelsFont()).height() + 16;
        const qsizetype every = std::max<qsizetype>(1, qsizetype(std::ceil(double(rows) * line / height)));
        std::vector<qsizetype> named;
        for (qsizetype i = rows - 1; i >= 0; i -= every)
            named.push_back(i);
        std::reverse(named.begin(), named.end());
        QStringList names;
        QSet<QString> used;
        for (qsizetype i : named) {
            QString l = rows_[i];
            while (used.contains(l))
                l += QChar(0x200B);
            used.insert(l);
            names << l;
        }
        const double start = 0.5;
        bool same = y_->startValue() == start && y_->categoriesLabels() == names;
        for (std::size_t k = 0; same && k < named.size(); ++k)
            same = y_->endValue(names[qsizetype(k)]) == double(1 + named[k]);
        if (same)
            return;
        for (const QString& l : y_->categoriesLabels())
            y_->remove(l);
        y_->setStartValue(start);
        for (std::size_t k = 0; k < named.size(); ++k)
            y_->append(names[qsizetype(k)], double(1 + named[k]));
    }

    rawfb::RawDb db_;
    isc_tr_handle tr_ = 0;
    std::unique_ptr<RawQuery> activities_, samples_, points_, imported_, locations_, measures_, links_, periods_,
        workers_;
    std::map<int, QString> caption_;
    std::unique_ptr<QMainWindow> window_;
    QListWidget* list_ = nullptr;
    QChart* chart_ = nullptr;
    QCategoryAxis* x_ = nullptr;
    QCategoryAxis* y_ = nullptr;
    QChartView* view_ = nullptr;
    BareBars* item_ = nullptr;
    std::vector<Bar> bars_;
    QStringList rows_;
    double min_ = 0, max_ = 1;
    bool marginHolds_ = false;
};

} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    kelpo::ScriptedMessenger quiet;
    QTemporaryDir dir(benchrounds::ramFolderTemplate());
    try {
        const QString path = dir.path() + QStringLiteral("/timeline.fdb");
        kelpo::KelpoAdmin::createMainDatabase(path, true);
        NDM = new TNDM;
        NDM->IBDb1.setParams({path, kelpo::adminUser(), kelpo::adminPassword(), QStringLiteral("UTF8"), 3});
        NDM->IBDb1.connect();
        openseries::exec(QStringLiteral("INSERT INTO BAS_1100 (BAS_1102_PID, BAS_1103_IID, BAS_1104_PREMISE, "
                                        "BAS_1142_ID_SECRET) VALUES (500, 1, 'Works', 0)"));
        const int small = kBaseMid + 1, large = kBaseMid + 8, empty = kBaseMid;
        // A series without bars: drawn before each timed drawing, so that
        // the chart never holds the rows it is to draw.
        openseries::exec(QStringLiteral("INSERT INTO ST_0000 (ST_0001_MEASUREID, ST_0002_INSTITUTEID, ST_0003_USERID, "
                                        "ST_0025_STATUS_WORK) VALUES (%1, 1, 1, '10')")
                             .arg(empty));
        const long long smallBars = openseries::storeSeries(small, 1) + 40;
        const long long largeBars = openseries::storeSeries(large, 8) + 8 * 40;

        Timeline timeline;
        timeline.open();
        // Once before the timing: the window's first showing sets up its grids.
        benchrounds::require(timeline.draw(small) == smallBars, "the timeline drew every bar of the series");
        const QSize chartSize = timeline.window->Chart1->size();
        const QSize listSize = timeline.window->ChkLB_ActivityRelation->size();
        std::printf("timeline draw: %lld bars at 1x, %lld at 8x; the Gantt chart %d x %d px\n", smallBars, largeBars,
                    chartSize.width(), chartSize.height());
        std::fflush(stdout);

        // What the timeline shows for the series must be what the bare loop
        // shows, and every timed drawing of either must show it again.
        Bare bare(path, chartSize, listSize);
        benchrounds::require(bare.draw(small) == smallBars, "the bare loop drew every bar of the series");
        const Shown expected = bare.shown();
        benchrounds::require(shownBy(*timeline.window) == expected,
                             "the timeline and the bare loop show the same bars, labels and entries");
        const auto same = [&](const Shown& s) { return s == expected ? smallBars : -1LL; };
        // `timeline_draw_bench --profile ours|bare`: that side's drawing
        // alone, many times over, for a profiler. With KELPO_PERF_CTL naming
        // the fifo of `perf record -D -1 --control fifo:PATH`, perf samples
        // the drawings only, not what comes before them.
        if (argc == 3 && std::strcmp(argv[1], "--profile") == 0) {
            const bool oursOnly = std::strcmp(argv[2], "ours") == 0;
            double drawing = 0, before = 0;
            FILE* perf = qEnvironmentVariableIsSet("KELPO_PERF_CTL")
                             ? std::fopen(qgetenv("KELPO_PERF_CTL").constData(), "w")
                             : nullptr;
            const auto tell = [perf](const char* what) {
                if (perf) {
                    std::fputs(what, perf);
                    std::fflush(perf);
                }
            };
            for (int k = 0; k < 300; ++k) {
                const double t0 = benchrounds::cpuSeconds();
                if (oursOnly)
                    timeline.before(empty);
                else
                    bare.clear();
                const double t1 = benchrounds::cpuSeconds();
                tell("enable\n");
                if (oursOnly)
                    timeline.draw(small);
                else
                    bare.draw(small);
                tell("disable\n");
                before += t1 - t0;
                drawing += benchrounds::cpuSeconds() - t1;
            }
            if (perf)
                std::fclose(perf);
            std::printf("%s: %.2f ms CPU a drawing, %.2f ms before it\n", argv[2], drawing / 300 * 1000,
                        before / 300 * 1000);
            NDM->disconnect();
            return 0;
        }
        const benchrounds::Side ours{[&] { timeline.before(empty); }, [&] { return timeline.draw(small); },
                                     [&] { return same(shownBy(*timeline.window)); }};
        const benchrounds::Side reference{[&] { bare.clear(); }, [&] { return bare.draw(small); },
                                          [&] { return same(bare.shown()); }};
        benchrounds::Figure draw =
            benchrounds::measure("timeline draw", kRounds, smallBars, ours, reference, "timeline", "bare loop");
        draw.target = "at most 1.5";

        // Growth: 8x against eight times 1x, alternating which goes first.
        benchrounds::Figure growth{"timeline draw growth", {}, "at most 1.3 (8x over eight times 1x)"};
        for (int round = 0; round < kRounds; ++round) {
            double took[2] = {0, 0};
            for (int k = 0; k < 2; ++k) {
                const int s = round % 2 == 0 ? k : 1 - k;
                const int mid = s == 0 ? small : large;
                const long long bars = s == 0 ? smallBars : largeBars;
                timeline.before(empty);
                const double t0 = benchrounds::cpuSeconds();
                const long long got = timeline.draw(mid);
                took[s] = benchrounds::cpuSeconds() - t0;
                benchrounds::require(got == bars, "timeline draw growth: drew " + std::to_string(got) + " bars, not " +
                                                      std::to_string(bars));
            }
            growth.ratios.push_back(took[1] / (8 * took[0]));
            std::printf("timeline draw growth round %d: 1x %.4f s CPU (%lld bars), 8x %.4f s CPU (%lld bars)\n",
                        round + 1, took[0], smallBars, took[1], largeBars);
            std::fflush(stdout);
        }
        // The bench's user has no role for the protocol program: that box is
        // part of every choice; any other is reported.
        for (const auto& shown : quiet.shown)
            if (!shown.text.startsWith(QStringLiteral("Starting the protocol program needs the role")))
                std::fprintf(stderr, "timeline_draw_bench: message: %s\n", shown.text.toLocal8Bit().constData());
        NDM->disconnect();
        draw.print();
        growth.print();
    } catch (const std::exception& e) {
        std::fflush(stdout);
        std::fprintf(stderr, "timeline_draw_bench: %s\n", e.what());
        return 1;
    }
    return 0;
}
