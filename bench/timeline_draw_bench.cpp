// The timeline drawing the bars of a series (bench/OpenSeries.h: 40
// activities with 1,000 sample points, 200 measures and 150 worker periods
// linked to them at 1x, eight times that at 8x), as the start window's
// "Timeline" shows it with the series open in the entry window: the window
// shown, the series read, its bars, the check list and Select, up to the
// window painted with its bars.
// - timeline draw: that at 1x against a bare loop putting the same bars
//   into the same Qt Charts objects in one step (a chart in a view of the
//   Gantt chart's size, its row axis taking every bar's row label, its time
//   axis the same ticks, the bars drawn by one item), also up to painted;
//   ours / bare, target at most 1.5;
// - timeline draw growth: the drawing at 8x against eight times the drawing
//   at 1x, target at most 1.3 (linear).
// Process CPU time, sides alternated within each round
// (bench/AlternatingRounds.h), the database in a RAM folder; every run must
// draw every bar of the series before a ratio counts.
#include "bench/AlternatingRounds.h"
#include "bench/OpenSeries.h"
#include "core/KelpoAdmin.h"
#include "core/NDM.h"
#include "platform/AdminCredentials.h"
#include "platform/Messenger.h"
#include "timeseries/F_Timeline.h"

#include <QApplication>
#include <QCategoryAxis>
#include <QChart>
#include <QChartView>
#include <QGraphicsItem>
#include <QPainter>
#include <QTemporaryDir>

#include <cstdio>
#include <memory>

namespace {

constexpr int kBaseMid = 2502000;
constexpr int kRounds = 5;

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
    QString series;

    Timeline()
    {
        window = std::make_unique<TF_Timeline>();
        window->entrySeries = [this] { return series; };
        window->resize(1024, 695);
    }
    // What the start window's "Timeline" does with the series open.
    long long draw(int mid)
    {
        series = QString::number(mid);
        PaintCount painted(window->Chart1->viewport());
        NDM->connect();
        window->show();
        window->raise();
        window->activateWindow();
        paintNow();
        return painted.paints > 0 ? (long long)window->Chart1->Series1->bars().size() : -1;
    }
    void close()
    {
        window->close();
        paintNow();
    }
    // Untimed: the window shows another series, then closes.
    void before(int other)
    {
        draw(other);
        close();
    }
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

long long bareDraw(const Drawn& d, std::unique_ptr<QChartView>& view)
{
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
    view = std::make_unique<QChartView>(chart);
    x->setTitleText(QStringLiteral("Time"));
    view->setRenderHint(QPainter::Antialiasing);
    new BareBars(chart, x, y, d.bars);
    view->resize(d.size);
    PaintCount painted(view->viewport());
    view->show();
    paintNow();
    return painted.paints > 0 ? (long long)d.bars.size() : -1;
}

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
        // Once before the timing: the window's first showing sets up its grids.
        benchrounds::require(timeline.draw(small) == smallBars, "the timeline drew every bar of the series");
        const Drawn drawn = drawnBy(*timeline.window);
        timeline.close();
        std::printf("timeline draw: %lld bars at 1x, %lld at 8x; the Gantt chart %d x %d px\n", smallBars, largeBars,
                    drawn.size.width(), drawn.size.height());
        std::fflush(stdout);

        std::unique_ptr<QChartView> bare;
        const benchrounds::Side ours{[&] { timeline.before(empty); }, [&] { return timeline.draw(small); }, [&] {
                                         timeline.close();
                                         return smallBars;
                                     }};
        const benchrounds::Side reference{{}, [&] { return bareDraw(drawn, bare); }, [&] {
                                              auto* rows = qobject_cast<QCategoryAxis*>(
                                                  bare->chart()->axes(Qt::Vertical).first());
                                              const bool all = rows && rows->count() == drawn.rows.size();
                                              bare.reset();
                                              return all ? smallBars : -1;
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
                timeline.close();
            }
            growth.ratios.push_back(took[1] / (8 * took[0]));
            std::printf("timeline draw growth round %d: 1x %.4f s CPU (%lld bars), 8x %.4f s CPU (%lld bars)\n",
                        round + 1, took[0], smallBars, took[1], largeBars);
            std::fflush(stdout);
        }
        if (!quiet.shown.isEmpty())
            std::fprintf(stderr, "timeline_draw_bench: message: %s\n", quiet.lastText().toLocal8Bit().constData());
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
