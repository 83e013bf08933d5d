// The timeline drawing the bars of a series (bench/OpenSeries.h: 40
// activities with 1,000 sample points, 200 measures and 150 worker periods
// linked to them at 1x, eight times that at 8x) from the user's choosing it:
// a double click on the series in the shown window's list of series, which
// reads the series, makes its bars and check list, runs Select and asks for
// the protocol program, up to the window painted with its bars. Before each
// timed choice the window shows a series without bars.
// - timeline draw: that at 1x against a bare loop doing the same work
//   straight: the series' rows the bars are made of read through the
//   client API (one transaction, the statements prepared before the
//   timing), the same labels made, the same bars put into the same Qt Charts
//   objects in one step (a chart in a view of the Gantt chart's size, its
//   row axis taking the row labels, its time axis the same ticks, the bars
//   drawn by one item) and the same entries into a check list beside it, in
//   a window of the timeline's size shown before the timing, up to painted;
//   ours / bare, target at most 1.5;
// - timeline draw growth: the drawing at 8x against eight times the drawing
//   at 1x, target at most 1.3 (linear).
// Process CPU time, sides alternated within each round
// (bench/AlternatingRounds.h), the database in a RAM folder; every run must
// draw every bar of the series, the bare loop with the same labels, before a
// ratio counts.
#include "bench/AlternatingRounds.h"
#include "bench/OpenSeries.h"
#include "bench/RawFbClient.h"
#include "core/KelpoAdmin.h"
#include "core/NDM.h"
#include "platform/AdminCredentials.h"
#include "platform/Messenger.h"
#include "controls/TAlignStringGrid.h"
#include "timeseries/F_Timeline.h"

#include <QApplication>
#include <QCategoryAxis>
#include <QChart>
#include <QChartView>
#include <QGraphicsItem>
#include <QHBoxLayout>
#include <QListWidget>
#include <QPainter>
#include <QTemporaryDir>

#include <cmath>
#include <cstdio>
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

// ---- the bare loop ----------------------------------------------------------

struct Bar {
    double start, stop;
    int row;
    QString label;
    QColor color;
};

class BareBars : public QGraphicsItem {
public:
    BareBars(QChart* chart, QCategoryAxis* x, QCategoryAxis* y, const std::vector<Bar>& bars)
        : QGraphicsItem(chart), chart_(chart), x_(x), y_(y), bars_(bars)
    {
        setZValue(10);
    }
    QRectF boundingRect() const override { return chart_->plotArea(); }
    void paint(QPainter* p, const QStyleOptionGraphicsItem*, QWidget*) override
    {
        const QRectF plot = chart_->plotArea();
        const double x0 = x_->min(), x1 = x_->max(), y0 = y_->min(), y1 = y_->max();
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

// The same bars, rows and time ticks, taken from a drawing of the window.
struct Drawn {
    std::vector<Bar> bars;
    QStringList rows;   // the row labels, from the bottom row up
    double rowMin = 0, rowMax = 1;
    QStringList ticks;
    std::vector<double> tickAt;
    double timeMin = 0, timeMax = 1, timeStart = 0;
    QSize size;
};

Drawn drawnBy(const TF_Timeline& w)
{
    Drawn d;
    for (const kelpo::TGanttBar& b : w.Chart1->Series1->bars())
        d.bars.push_back({b.start, b.stop, b.row, b.label, b.color});
    QCategoryAxis* y = w.Chart1->rowAxis();
    d.rows = y->categoriesLabels();
    d.rowMin = y->min();
    d.rowMax = y->max();
    QCategoryAxis* x = w.Chart1->timeAxis();
    d.ticks = x->categoriesLabels();
    for (const QString& t : d.ticks)
        d.tickAt.push_back(x->endValue(t));
    d.timeMin = x->min();
    d.timeMax = x->max();
    d.timeStart = x->startValue();
    d.size = w.Chart1->size();
    return d;
}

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

// "dd.MM hh:mm" of wall-clock seconds; the zero date-time for none.
void appendStamp(QString& out, double secs)
{
    const QDateTime t = std::isnan(secs) ? QDateTime(QDate(1899, 12, 30), QTime(0, 0), Qt::UTC)
                                         : QDateTime::fromSecsSinceEpoch(qint64(secs), Qt::UTC);
    const QDate d = t.date();
    const QTime h = t.time();
    const auto two = [&out](int v) {
        out += QLatin1Char(char('0' + v / 10));
        out += QLatin1Char(char('0' + v % 10));
    };
    two(d.day());
    out += QLatin1Char('.');
    two(d.month());
    out += QLatin1Char(' ');
    two(h.hour());
    out += QLatin1Char(':');
    two(h.minute());
}

struct BareBar {
    double start, stop;
    QString label;   // the whole label; the row's is the part before " ("
    int color;
};

// The bare loop: its own attachment, statements and window, made before
// the timing.
class Bare {
public:
    explicit Bare(const QString& path) : db_(path, "UTF8")
    {
        rawfb::Status s;
        static char tpb[] = {isc_tpb_version3, isc_tpb_read, isc_tpb_read_committed, isc_tpb_rec_version, isc_tpb_nowait};
        isc_start_transaction(s.st, &tr_, 1, &db_.db, short(sizeof tpb), tpb);
        s.check();
        const auto q = [&](const char* sql) { return std::make_unique<RawQuery>(db_.db, tr_, sql); };
        captions_ = q("SELECT FN_FELD, FN_IDENTIFIER FROM N_FELDNAMEN WHERE FN_FELD IN (80031, 80041, 80042, 80054) "
                      "AND FN_LANGUAGE = ?");
        activities_ = q("SELECT ST_5005_AID, ST_5025_AC_TIME_START, ST_5026_AC_TIME_STOP FROM ST_5000 "
                        "WHERE ST_5001_MID = ? ORDER BY ST_5005_AID");
        samples_ = q("SELECT ST_3003_SID FROM ST_3000 WHERE ST_3001_MID = ? ORDER BY ST_3003_SID");
        points_ = q("SELECT ST_3103_SID, ST_3105_AID, ST_3114_SAMP_START, ST_3115_SAMP_STOP FROM ST_3100 "
                    "WHERE ST_3101_MID = ?");
        locations_ = q("SELECT ST_2003_LID FROM ST_2000 WHERE ST_2001_MID = ? ORDER BY ST_2003_LID");
        measures_ = q("SELECT ST_4003_LID, ST_4004_LCID FROM ST_4000 WHERE ST_4001_MID = ? "
                      "ORDER BY ST_4003_LID, ST_4004_LCID");
        links_ = q("SELECT ST_5403_LID, ST_5404_LCID, ST_5405_AID, ST_5415_RRM_BEGIN, ST_5416_RRM_END FROM ST_5400 "
                   "WHERE ST_5401__MID = ? ORDER BY ST_5403_LID, ST_5404_LCID, ST_5405_AID");
        periods_ = q("SELECT ST_5808_WID, ST_5809_RID, ST_5805_AID, ST_5820_WORK_BEGIN, ST_5821_WORK_END FROM ST_5800 "
                     "WHERE ST_5801_MID = ? ORDER BY ST_5808_WID, ST_5809_RID");
        workers_ = q("SELECT ST_8008_WID FROM ST_8000 WHERE ST_8001_MID = ? ORDER BY ST_8008_WID");
        isc_commit_transaction(s.st, &tr_);
        s.check();
        // One window, shown before the timing as the timeline's is.
        window_ = std::make_unique<QWidget>();
        window_->resize(1024, 695);
        layout_ = new QHBoxLayout(window_.get());
        list_ = new QListWidget;
        list_->setUniformItemSizes(true);
        list_->setFixedWidth(340);
        layout_->addWidget(list_);
        window_->show();
        paintNow();
    }
    ~Bare()
    {
        window_.reset();
        captions_.reset();
        activities_.reset();
        samples_.reset();
        points_.reset();
        locations_.reset();
        measures_.reset();
        links_.reset();
        periods_.reset();
        workers_.reset();
    }

    // The series' bars from the top row down, as the timeline's check list
    // names them, and the row labels from the bottom up.
    QStringList entries;
    QStringList rowLabels;

    long long draw(int mid, const Drawn& d)
    {
        rawfb::Status s;
        static char tpb[] = {isc_tpb_version3, isc_tpb_read, isc_tpb_read_committed, isc_tpb_rec_version, isc_tpb_nowait};
        isc_start_transaction(s.st, &tr_, 1, &db_.db, short(sizeof tpb), tpb);
        s.check();
        std::map<int, QString> caption;
        captions_->rows(tr_, 1, [&](const RawQuery& r) { caption[r.id(0)] = r.text(1); });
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
        const auto relate = [&](int aid, const QString& number, int cap, double a, double b, int color) {
            const auto n = numberOf.find(aid);
            if (n != numberOf.end())
                relationsOf[std::size_t(n->second)].push_back({a, b, label(number, caption[cap], a, b), color});
        };
        // Sample points, numbered by sample and within it.
        std::unordered_map<int, int> sampleAt;
        int samples = 0;
        samples_->rows(tr_, mid, [&](const RawQuery& r) { sampleAt.emplace(r.id(0), ++samples); });
        struct Point {
            int aid;
            double start, stop;
        };
        std::vector<std::vector<Point>> pointsOf(std::size_t(samples) + 1);
        points_->rows(tr_, mid, [&](const RawQuery& r) {
            const auto at = sampleAt.find(r.id(0));
            if (at != sampleAt.end())
                pointsOf[std::size_t(at->second)].push_back({r.id(1), r.seconds(2), r.seconds(3)});
        });
        for (int i = 1; i <= samples; ++i)
            for (std::size_t j = 0; j < pointsOf[std::size_t(i)].size(); ++j) {
                const Point& p = pointsOf[std::size_t(i)][j];
                relate(p.aid, QStringLiteral("%1.%2").arg(i).arg(j + 1), 80054, p.start, p.stop, 23000);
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

        // The bars from the bottom row up: each activity above its relations,
        // the first activity at the top.
        std::vector<BareBar> bars;
        for (std::size_t a = acts.size(); a-- > 0;) {
            for (BareBar& b : relationsOf[a + 1])
                bars.push_back(std::move(b));
            bars.push_back({acts[a].start, acts[a].stop,
                            label(QString::number(a + 1), caption[80031], acts[a].start, acts[a].stop), 1});
        }
        std::vector<Bar> drawn;
        drawn.reserve(bars.size());
        rowLabels.clear();
        for (std::size_t i = 0; i < bars.size(); ++i) {
            const BareBar& b = bars[i];
            QString row = b.label.left(b.label.indexOf(QLatin1Char('(')));
            drawn.push_back({b.start, b.stop, int(i) + 1, row, QColor(b.color & 0xFF, (b.color >> 8) & 0xFF, b.color >> 16)});
            rowLabels << row;
        }

        list_->clear();
        entries.clear();
        for (std::size_t k = bars.size(); k-- > 0;) {
            auto* item = new QListWidgetItem(QStringLiteral("%1: ").arg(bars.size() - k) + bars[k].label);
            item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
            item->setCheckState(Qt::Checked);
            list_->addItem(item);
            entries << item->text();
        }

        auto* chart = new QChart;
        chart->setTitle(QStringLiteral("Timeline"));
        chart->legend()->hide();
        auto* x = new QCategoryAxis;
        x->setLabelsPosition(QCategoryAxis::AxisLabelsPositionOnValue);
        auto* y = new QCategoryAxis;
        y->setLabelsPosition(QCategoryAxis::AxisLabelsPositionCenter);
        y->setGridLineVisible(false);
        x->setStartValue(d.timeStart);
        for (qsizetype i = 0; i < d.ticks.size(); ++i)
            x->append(d.ticks[i], d.tickAt[std::size_t(i)]);
        x->setRange(d.timeMin, d.timeMax);
        y->setStartValue(d.rowMin);
        for (qsizetype i = 0; i < d.rows.size(); ++i)
            y->append(d.rows[i], d.rowMin + double(i) + 1);
        y->setRange(d.rowMin, d.rowMax);
        chart->addAxis(x, Qt::AlignBottom);
        chart->addAxis(y, Qt::AlignLeft);
        delete view_;
        view_ = new QChartView(chart);
        x->setTitleText(QStringLiteral("Time"));
        view_->setRenderHint(QPainter::Antialiasing);
        bars_ = std::move(drawn);
        new BareBars(chart, x, y, bars_);
        layout_->addWidget(view_, 1);
        PaintCount painted(view_->viewport());
        paintNow();
        return painted.paints > 0 ? (long long)bars_.size() : -1;
    }
    void close() {}

private:
    rawfb::RawDb db_;
    isc_tr_handle tr_ = 0;
    std::unique_ptr<RawQuery> captions_, activities_, samples_, points_, locations_, measures_, links_, periods_,
        workers_;
    std::unique_ptr<QWidget> window_;
    QHBoxLayout* layout_ = nullptr;
    QListWidget* list_ = nullptr;
    QChartView* view_ = nullptr;
    std::vector<Bar> bars_;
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
        const Drawn drawn = drawnBy(*timeline.window);
        std::printf("timeline draw: %lld bars at 1x, %lld at 8x; the Gantt chart %d x %d px\n", smallBars, largeBars,
                    drawn.size.width(), drawn.size.height());
        std::fflush(stdout);

        // The check list's entries and the row labels the timeline drew.
        QStringList entries;
        for (int i = 0; i < timeline.window->ChkLB_ActivityRelation->count(); ++i)
            entries << timeline.window->ChkLB_ActivityRelation->item(i)->text();
        QStringList rowLabels;
        for (const Bar& b : drawn.bars)
            rowLabels << b.label;
        Bare bare(path);
        const benchrounds::Side ours{[&] { timeline.before(empty); }, [&] { return timeline.draw(small); },
                                     [&] { return smallBars; }};
        const benchrounds::Side reference{{}, [&] { return bare.draw(small, drawn); }, [&] {
                                              bare.close();
                                              const bool same = bare.entries == entries && bare.rowLabels == rowLabels;
                                              return same ? smallBars : -1;
                                          }};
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
