/*
 * Draws two kinds of chart over time: coloured bars in numbered rows, and a stack of bands with
 * one line of readings each on a logarithmic axis. Times are seconds of the wall clock read as UTC
 * and become local times just for the bands' axes. The bars and lines are graphics items of their
 * own that turn values into pixels from the stored range and the plot area, so axis, item and
 * range have to be set together. TLineData keeps its times from ever decreasing, which the binary
 * searches behind the drawing rely on. Mouse drags become pixel distances, then times, and end in
 * setRange.
 */
#include "timeseries/TimelineCharts.h"

#include "timeseries/TimeTicks.h"

#include <QCategoryAxis>
#include <QCheckBox>
#include <QCoreApplication>
#include <QDateTimeAxis>
#include <QFontMetrics>
#include <QGraphicsItem>
#include <QHBoxLayout>
#include <QLabel>
#include <QLogValueAxis>
#include <QMouseEvent>
#include <QPainter>
#include <QRubberBand>
#include <QSet>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>
#include <limits>
#include <map>

namespace kelpo {

namespace {

// Packed as colorOfValue unpacks it, with red in the lowest byte: red 68, green 102, blue 163.
constexpr int kLineColor = 10708548;

// The value of a time axis for a chart value: the wall clock as local time,
// which is how the axis turns its values into labels.
QDateTime axisTime(double seconds)
{
    const QDateTime wall = wallClockOf(seconds);
    return QDateTime(wall.date(), wall.time(), Qt::LocalTime);
}

// A logarithmic axis has no place for zero or a negative value, so these leave a gap in the line
// just as NaN does.
bool drawable(double y)
{
    return !std::isnan(y) && y > 0;
}

} // namespace

// Takes the date and time as they read and drops the value's own time zone. As UTC each day has
// 86400 seconds, so the axis has no jump where daylight saving begins or ends.
double chartSeconds(const QDateTime& wallClock)
{
    return double(QDateTime(wallClock.date(), wallClock.time(), Qt::UTC).toMSecsSinceEpoch()) / 1000.0;
}

QDateTime wallClockOf(double seconds)
{
    // Rounded, as the product can fall just below a whole millisecond and a plain cast would then
    // lose one.
    return QDateTime::fromMSecsSinceEpoch(qint64(std::llround(seconds * 1000.0)), Qt::UTC);
}

QColor colorOfValue(int bgr)
{
    return QColor(bgr & 0xFF, (bgr >> 8) & 0xFF, (bgr >> 16) & 0xFF);
}

// ---------------------------------------------------------------------------
// Gantt chart

TGanttSeries::TGanttSeries(QObject* parent) : QObject(parent) {}

void TGanttSeries::Clear()
{
    bars_.clear();
    emit changed();
}

// Each call emits changed, on which the chart goes through the bars of both series again; for many
// bars setBars does it with a single signal.
void TGanttSeries::AddGanttColor(double start, double stop, int row, const QString& label, const QColor& color)
{
    bars_.push_back({start, stop, row, label, color});
    emit changed();
}

void TGanttSeries::setBars(std::vector<TGanttBar> bars)
{
    bars_ = std::move(bars);
    emit changed();
}

void TGanttSeries::setActive(bool on)
{
    if (active_ == on)
        return;
    active_ = on;
    emit changed();
}

// The bars of the active series as thick segments in the plot area.
class TGanttBarsItem : public QGraphicsItem {
public:
    TGanttBarsItem(TGanttChart* view, QChart* chart) : QGraphicsItem(chart), view_(view), chart_(chart)
    {
        setZValue(10);
    }
    QRectF boundingRect() const override { return chart_->plotArea(); }
    void refresh()
    {
        // The bounding rectangle follows the plot area, so the scene has to hear of a change of
        // geometry and not just of a repaint.
        prepareGeometryChange();
        update();
    }
    void paint(QPainter* p, const QStyleOptionGraphicsItem*, QWidget*) override
    {
        const QRectF plot = chart_->plotArea();
        const auto [x0, x1] = view_->range();
        const double y0 = view_->rowAxis()->min();
        const double y1 = view_->rowAxis()->max();
        // An empty plot or range would lead to a division by zero below.
        if (plot.width() <= 0 || x1 <= x0 || y1 <= y0)
            return;
        p->save();
        p->setClipRect(plot);
        const double rowHeight = plot.height() / (y1 - y0);
        for (const TGanttSeries* s : {view_->Series1, view_->Series2}) {
            if (!s->Active())
                continue;
            for (const TGanttBar& b : s->bars()) {
                // With a plot 200 pixels wide from x 50 and a range of 0 to 100, a start of 25
                // lies at 50 + 0.25 * 200 = 100.
                const double xa = plot.left() + (b.start - x0) / (x1 - x0) * plot.width();
                const double xb = plot.left() + (b.stop - x0) / (x1 - x0) * plot.width();
                // Rows count upwards from the bottom. For rows 1 and 2 the axis runs from 0.5 to
                // 2.5, which puts row 1 a quarter of the height above the lower edge.
                const double y = plot.bottom() - (b.row - y0) / (y1 - y0) * plot.height();
                QPen pen(b.color, std::max(3.0, rowHeight * 0.6));
                // The pen's default square cap would lengthen a bar at both ends by half its
                // thickness and so show wrong times.
                pen.setCapStyle(Qt::FlatCap);
                p->setPen(pen);
                // A bar narrower than a pixel is still drawn one pixel long, so that a short run
                // does not vanish.
                p->drawLine(QPointF(xa, y), QPointF(std::max(xb, xa + 1), y));
            }
        }
        p->restore();
    }

private:
    TGanttChart* view_;
    QChart* chart_;
};

TGanttChart::TGanttChart(QWidget* parent) : QChartView(parent)
{
    setObjectName(QStringLiteral("Chart1"));
    Series1 = new TGanttSeries(this);
    Series1->setObjectName(QStringLiteral("Series1"));
    Series2 = new TGanttSeries(this);
    Series2->setObjectName(QStringLiteral("Series2"));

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
    setChart(chart_);
    // A title given before the chart is on its scene leaves the axis out of
    // the layout.
    x_->setTitleText(QStringLiteral("Time"));
    setRenderHint(QPainter::Antialiasing);
    // Has to exist before setRange and rebuildRows, which both refresh it. As a child of the chart
    // it is deleted with the chart.
    item_ = new TGanttBarsItem(this, chart_);
    setRange(0, 1);
    rebuildRows();

    // A new plot area changes how many labels fit, and new labels can change the plot area in
    // turn. The two relabel methods end this circle by leaving an axis alone that already has the
    // right labels.
    connect(chart_, &QChart::plotAreaChanged, this, [this] {
        relabelTime();
        relabelRows();
        item_->refresh();
    });
    for (TGanttSeries* s : {Series1, Series2})
        connect(s, &TGanttSeries::changed, this, [this] { rebuildRows(); });
}

TGanttChart::~TGanttChart() = default;

void TGanttChart::setRange(double min, double max)
{
    min_ = min;
    max_ = max;
    x_->setRange(min, max);
    // Lets the right margin shrink again: the next relabelTime sets it afresh for the new range.
    marginHolds_ = false;
    relabelTime();
    item_->refresh();
}

void TGanttChart::relabelTime()
{
    // Before the chart is laid out the width can be 0; timeTicks then gives no ticks and the axis
    // stays without labels.
    const TimeTicks ticks = timeTicks(min_, max_, int(chart_->plotArea().width()));
    QStringList labels;
    int widest = 0;
    const QFontMetrics metrics(x_->labelsFont());
    for (double at : ticks.positions) {
        // Labels must differ; a mark nobody sees keeps a repeated one apart.
        QString l = tickLabel(at, ticks.format);
        // Measured before invisible marks are added, as this width decides the right margin.
        widest = std::max(widest, metrics.horizontalAdvance(l));
        while (labels.contains(l))
            l += QChar(0x200B);
        labels << l;
    }
    // Every change of the axis lays the chart out again, which comes back
    // here: the same ticks leave it as it is.
    bool same = x_->startValue() == min_ && x_->categoriesLabels() == labels;
    for (qsizetype i = 0; same && i < labels.size(); ++i)
        same = x_->endValue(labels[i]) == ticks.positions[std::size_t(i)];
    if (!same) {
        // The loop runs over a copy of the list, so removing from the axis does not disturb it.
        for (const QString& l : x_->categoriesLabels())
            x_->remove(l);
        // Set while the axis has no categories, so that it becomes the lower end of the first one.
        // Each append then needs a new label and a higher end value than the last, which the
        // ascending ticks provide.
        x_->setStartValue(min_);
        for (qsizetype i = 0; i < labels.size(); ++i)
            x_->append(labels[i], ticks.positions[std::size_t(i)]);
    }
    // A label stands centred on its mark: the last one needs half its width
    // beside the plot. Within one range the margin only grows: the ticks
    // change with the plot's width, which the margin changes, and a margin
    // that also shrank could swing between two widths for ever.
    int right = std::max(4, widest / 2 + 4);
    // A widest label of 60 pixels asks for a margin of 34. If a later pass in the same range has
    // labels of 40 pixels, which would need 24, the margin stays at 34.
    if (marginHolds_)
        right = std::max(right, chart_->margins().right());
    marginHolds_ = true;
    if (chart_->margins().right() != right)
        chart_->setMargins(QMargins(4, 4, right, 4));
}

// Delivers the chart's waiting layout request at once, so that a caller can read the plot area
// without returning to the event loop first.
void TGanttChart::layOutNow()
{
    QCoreApplication::sendPostedEvents(chart_, QEvent::LayoutRequest);
}

// The strip from the plot's lower edge to the chart's, as wide as the plot and in the view's
// coordinates, which the mouse handlers use too.
QRect TGanttChart::timeAxisArea() const
{
    const QRectF plot = chart_->plotArea();
    const QPointF topLeft = mapFromScene(chart_->mapToScene(QPointF(plot.left(), plot.bottom())));
    const QPointF bottomRight = mapFromScene(chart_->mapToScene(QPointF(plot.right(), chart_->size().height())));
    return QRectF(topLeft, bottomRight).toAlignedRect();
}

void TGanttChart::scrollByPixels(double dx)
{
    const double width = chart_->plotArea().width();
    if (width <= 0 || !(max_ > min_))
        return;
    // The content follows the mouse: 50 pixels to the right on a plot 500 wide moves a range of 0
    // to 100 to -10 to 90.
    const double shift = -dx / width * (max_ - min_);
    setRange(min_ + shift, max_ + shift);
}

void TGanttChart::mousePressEvent(QMouseEvent* e)
{
    if (e->button() == Qt::LeftButton && timeAxisArea().contains(e->position().toPoint())) {
        dragging_ = true;
        dragX_ = e->position().x();
        e->accept();
        return;
    }
    QChartView::mousePressEvent(e);
}

void TGanttChart::mouseMoveEvent(QMouseEvent* e)
{
    if (dragging_) {
        scrollByPixels(e->position().x() - dragX_);
        // Moves along with the mouse, so that each event scrolls by the distance since the one
        // before and not by the whole drag again.
        dragX_ = e->position().x();
        e->accept();
        return;
    }
    QChartView::mouseMoveEvent(e);
}

void TGanttChart::mouseReleaseEvent(QMouseEvent* e)
{
    if (dragging_ && e->button() == Qt::LeftButton) {
        dragging_ = false;
        e->accept();
        return;
    }
    QChartView::mouseReleaseEvent(e);
}

void TGanttChart::rebuildRows()
{
    // 0 stands for no row found yet, so the bars' row numbers have to start at 1.
    int lo = 0;
    int hi = 0;
    for (const TGanttSeries* s : {Series1, Series2}) {
        if (!s->Active())
            continue;
        for (const TGanttBar& b : s->bars()) {
            lo = lo == 0 ? b.row : std::min(lo, b.row);
            hi = std::max(hi, b.row);
        }
    }
    // Without a bar in an active series the chart shows one unnamed row.
    if (hi == 0) {
        lo = 1;
        hi = 1;
    }
    // Pointers to the labels inside the bars, copied into rowLabels_ below before a series can
    // change. The first bar of a row names it, and Series1 comes before Series2.
    std::vector<const QString*> labels(std::size_t(hi - lo + 1), nullptr);
    for (const TGanttSeries* s : {Series1, Series2}) {
        if (!s->Active())
            continue;
        for (const TGanttBar& b : s->bars())
            if (!labels[std::size_t(b.row - lo)])
                labels[std::size_t(b.row - lo)] = &b.label;
    }
    rowLo_ = lo;
    rowLabels_.clear();
    rowLabels_.reserve(qsizetype(labels.size()));
    for (const QString* label : labels)
        rowLabels_ << (label ? *label : QString());
    // Half a row of room at each end keeps the outer bars inside the plot: rows 3 to 5 give 2.5 to
    // 5.5. An unchanged range is not set again, which spares the chart a new layout.
    if (y_->min() != lo - 0.5 || y_->max() != hi + 0.5)
        y_->setRange(lo - 0.5, hi + 0.5);
    relabelRows();
    item_->refresh();
}

void TGanttChart::relabelRows()
{
    // Labels closer than a line of text would cover each other, and the
    // axis would lay out every one of them to hide most: every k-th row is
    // named, counted from the top row, each label on its row.
    const qsizetype rows = rowLabels_.size();
    // A chart not yet laid out has next to no height, so at least 100 pixels are assumed.
    const double height = std::max(100.0, chart_->plotArea().height());
    // The axis gives each label an equal share of its height less a padding
    // above and below, and shortens a label taller than that to "...".
    const double line = QFontMetricsF(y_->labelsFont()).height() + 16;
    // 40 rows at 32 pixels a label on a height of 400 give 3.2, so each 4th row is named: indexes
    // 39, 35 and so on down to 3.
    const qsizetype every = std::max<qsizetype>(1, qsizetype(std::ceil(double(rows) * line / height)));
    std::vector<qsizetype> named;
    for (qsizetype i = rows - 1; i >= 0; i -= every)
        named.push_back(i);
    // Collected from the top row down, but the axis takes its categories in ascending order.
    std::reverse(named.begin(), named.end());
    // Category labels must differ from each other; invisible marks keep
    // equal or empty row labels apart.
    QStringList names;
    QSet<QString> used;
    for (qsizetype i : named) {
        QString l = rowLabels_[i];
        while (used.contains(l))
            l += QChar(0x200B);
        used.insert(l);
        names << l;
    }
    const double start = rowLo_ - 0.5;
    bool same = y_->startValue() == start && y_->categoriesLabels() == names;
    for (std::size_t k = 0; same && k < named.size(); ++k)
        same = y_->endValue(names[qsizetype(k)]) == double(rowLo_ + named[k]);
    if (same)
        return;
    for (const QString& l : y_->categoriesLabels())
        y_->remove(l);
    y_->setStartValue(start);
    // Labels stand on a category's end value, so that value is the row number itself.
    for (std::size_t k = 0; k < named.size(); ++k)
        y_->append(names[qsizetype(k)], double(rowLo_ + named[k]));
}

// ---------------------------------------------------------------------------
// Concentration chart

namespace {

// A stamp packs two things into 32 bits: the milliseconds, 0 to 999, in the low 10 and the channel
// plus one in the upper 22, where 0 means no channel. Channel 3 at 250 ms is 4 * 1024 + 250 =
// 4346.
constexpr quint32 kMsBits = 10;
constexpr quint32 kMsMask = (1u << kMsBits) - 1;
constexpr quint32 kChannelLimit = (1u << (32 - kMsBits)) - 1;

// Rounds down where the language's division rounds towards zero. For a time before 1970 this keeps
// the milliseconds from going negative: -1 ms is second -1 with 999 ms left over.
qint64 floorDiv(qint64 a, qint64 b)
{
    const qint64 q = a / b;
    return (a % b != 0 && (a < 0) != (b < 0)) ? q - 1 : q;
}

} // namespace

void TLineData::reserve(std::size_t n)
{
    y.reserve(n);
    offset_.reserve(n);
    if (wide_)
        stamp_.reserve(n);
    else
        kind_.reserve(n);
}

// Adds a reading and keeps the times from decreasing. When a second lies before the last one,
// whole days are added until it does not, and later readings keep that shift: 23:59:50 followed by
// 00:00:10 with the same stored date continues 20 seconds later. A step back of one second also
// costs a whole day, so readings have to come in their order of recording.
void TLineData::append(qint64 storedMs, double value, qint32 channel)
{
    const qint64 second = floorDiv(storedMs, 1000);
    const quint32 ms = quint32(storedMs - second * 1000);
    qint64 at = second + shiftDays_ * 86400;
    if (!empty() && at < last_) {
        while (at < last_) {
            ++shiftDays_;
            at += 86400;
        }
        // Noted before the reading is appended, when size() is still the index it will get;
        // storedMs uses this to take the days off again.
        shifts_.emplace_back(size(), shiftDays_);
    }
    // Offsets are 32-bit seconds from the base of their part, which reach about 68 years; a
    // reading further on opens a new part. The test for empty comes first, as there is no part to
    // look at before the first reading.
    if (empty() || at - parts_.back().base > std::numeric_limits<qint32>::max())
        parts_.push_back({size(), at});
    const qint64 offset = at - parts_.back().base;
    last_ = at;
    // A channel that is negative or does not fit the 22 bits is stored as 0, which channel() gives
    // back as -1.
    const quint32 c = channel >= 0 && quint32(channel) + 1 < kChannelLimit ? quint32(channel) + 1 : 0;
    offset_.push_back(qint32(offset));
    appendStamp(ms | (c << kMsBits));
    y.push_back(value);
}

// Stores a stamp as a 16-bit index into kinds_, the table of distinct stamps, which takes half the
// room of the stamp itself. The table holds up to 65536 of them; the next new one makes widen()
// change over to a full stamp per reading.
void TLineData::appendStamp(quint32 stamp)
{
    if (wide_) {
        stamp_.push_back(stamp);
        return;
    }
    // The channels of a reading time come in the same order time after
    // time: the stamp first read after the last one is tried first.
    if (!kinds_.empty()) {
        // With kinds 0, 1 and 2 taking turns, 1 is tried after 0 and 0 again after 2; a hit needs
        // no look into the hash.
        const std::size_t next = lastKind_ + 1u < kinds_.size() ? lastKind_ + 1u : 0;
        if (kinds_[next] == stamp) {
            lastKind_ = quint16(next);
            kind_.push_back(lastKind_);
            return;
        }
        // The hash only speeds up the search and can be filled again from kinds_ when more
        // readings follow.
        if (kindOf_.isEmpty())   // given back once read
            for (std::size_t k = 0; k < kinds_.size(); ++k)
                kindOf_.insert(kinds_[k], quint16(k));
        const auto known = kindOf_.constFind(stamp);
        if (known != kindOf_.cend()) {
            lastKind_ = *known;
            kind_.push_back(lastKind_);
            return;
        }
    }
    // The index of one more kind would no longer fit 16 bits.
    if (kinds_.size() > std::numeric_limits<quint16>::max()) {
        widen();
        stamp_.push_back(stamp);
        return;
    }
    lastKind_ = quint16(kinds_.size());
    kinds_.push_back(stamp);
    kindOf_.insert(stamp, lastKind_);
    kind_.push_back(lastKind_);
}

void TLineData::widen()
{
    LargeArray<quint32> stamps;
    // Room for one more, the stamp that made the change necessary and is appended right after it.
    stamps.reserve(kind_.size() + 1);
    for (const quint16 k : kind_)
        stamps.push_back(kinds_[k]);
    stamp_.swap(stamps);
    kind_ = {};
    kinds_ = {};
    kindOf_ = {};
    wide_ = true;
}

std::size_t TLineData::lowerBound(double at) const
{
    // x never decreases: the first reading not below `at`.
    std::size_t lo = 0, hi = size();
    while (lo < hi) {
        const std::size_t mid = lo + (hi - lo) / 2;
        if (x(mid) < at)
            lo = mid + 1;
        else
            hi = mid;
    }
    return lo;
}

// The first reading after `at`, or size() when there is none. Together with lowerBound it gives a
// half-open index range that includes the readings exactly on either limit.
std::size_t TLineData::upperBound(double at) const
{
    std::size_t lo = 0, hi = size();
    while (lo < hi) {
        const std::size_t mid = lo + (hi - lo) / 2;
        if (x(mid) <= at)
            lo = mid + 1;
        else
            hi = mid;
    }
    return lo;
}

qint64 TLineData::storedMs(std::size_t i) const
{
    qint64 days = 0;
    // Finds the last shift noted at or before reading i. With shifts of 1 day from reading 100 and
    // 2 days from reading 250, reading 180 has 1 day taken off, and reading 99 none.
    const auto after = std::upper_bound(shifts_.begin(), shifts_.end(), i,
                                        [](std::size_t k, const std::pair<std::size_t, qint64>& s) { return k < s.first; });
    if (after != shifts_.begin())
        days = std::prev(after)->second;
    const qint64 second = baseOf(i) + offset_[i] - days * 86400;
    return second * 1000 + qint64(stampOf(i) & kMsMask);
}

qint32 TLineData::channel(std::size_t i) const
{
    return qint32(stampOf(i) >> kMsBits) - 1;
}

std::shared_ptr<TLineData> makeLine(const QString& title, std::span<const TReadingPoint> readings,
                                    const QStringList& channels)
{
    auto l = std::make_shared<TLineData>();
    l->title = title;
    l->channels = channels;
    l->reserve(readings.size());
    TLineReader reader(*l);
    for (const TReadingPoint& r : readings)
        reader.add(r);
    return l;
}

// Both limits belong to the range. Only NaN is left out: zero and negative values are returned,
// although the chart does not draw them.
std::vector<double> valuesBetween(const TLineData& line, double from, double to)
{
    std::vector<double> out;
    const std::size_t i0 = line.lowerBound(from);
    const std::size_t i1 = line.upperBound(to);
    // When `from` lies after `to`, i1 can be the smaller one, and the unsigned difference would
    // ask for an enormous amount of memory.
    if (i1 > i0)
        out.reserve(i1 - i0);
    for (std::size_t i = i0; i < i1; ++i)
        if (!std::isnan(line.y[i]))
            out.push_back(line.y[i]);
    return out;
}

namespace {

// The readings in view [x0, x1] and one on each side, so that lines leave the band.
std::pair<std::size_t, std::size_t> inView(const TLineData& line, double x0, double x1)
{
    const std::size_t n = line.size();
    // When the view lies between two readings, both searches give the same index; the steps
    // outwards below then return the two neighbours, and their line crosses the view.
    std::size_t i0 = line.lowerBound(x0);
    std::size_t i1 = line.upperBound(x1);
    if (i0 > 0)
        --i0;
    if (i1 < n)
        ++i1;
    return {i0, i1};
}

} // namespace

std::vector<std::vector<std::pair<double, double>>> drawnSegments(const TLineData& line, double x0, double x1)
{
    std::vector<std::vector<std::pair<double, double>>> out;
    if (line.empty())
        return out;
    const auto [i0, i1] = inView(line, x0, x1);
    std::vector<std::pair<double, double>> current;
    for (std::size_t i = i0; i < i1; ++i) {
        if (drawable(line.y[i])) {
            // Each reading that cannot be drawn ends a segment: the values 5, 7, 0, 3 give one of
            // two points and one of a single point.
            current.emplace_back(line.x(i), line.y[i]);
        } else if (!current.empty()) {
            out.push_back(std::move(current));
            // A vector that was moved from has no promised content, so it is emptied before it is
            // used again.
            current.clear();
        }
    }
    if (!current.empty())
        out.push_back(std::move(current));
    return out;
}

bool denseInView(const TLineData& line, double x0, double x1, int width)
{
    if (width <= 0 || x1 <= x0 || line.empty())
        return false;
    const auto [i0, i1] = inView(line, x0, x1);
    // Counts the readings that cannot be drawn as well, as they too would have to be walked.
    return i1 - i0 > kDensePerColumn * std::size_t(width);
}

// Folds the readings that fall into one pixel column into a span with their lowest, highest, first
// and last value. A gap inside a column starts another span for the same column, so there can be
// more spans than columns, and column numbers may repeat.
std::vector<TColumnSpan> columnSpans(const TLineData& line, double x0, double x1, int width)
{
    std::vector<TColumnSpan> out;
    if (line.empty() || width <= 0 || x1 <= x0)
        return out;
    const auto [i0, i1] = inView(line, x0, x1);
    out.reserve(std::size_t(width) + 2);
    // Columns per second: a range of 0 to 100 on 50 columns gives 0.5, so time 7 falls into column
    // 3, and time -20 is clamped from -10 to -1.
    const double scale = double(width) / (x1 - x0);
    TColumnSpan cur;
    bool open = false;
    bool after = false;   // the reading before was drawable
    for (std::size_t i = i0; i < i1; ++i) {
        const double y = line.y[i];
        if (!drawable(y)) {
            after = false;
            continue;
        }
        // The readings beside the view fall into the columns next to it.
        const int c = int(std::clamp(std::floor((line.x(i) - x0) * scale), -1.0, double(width)));
        if (open && c == cur.column && after) {
            cur.lo = std::min(cur.lo, y);
            cur.hi = std::max(cur.hi, y);
            cur.last = y;
        } else {
            if (open)
                out.push_back(cur);
            // `after` tells whether the line runs on from the reading before; after a gap it is
            // false and the new span stands by itself.
            cur = {c, y, y, y, y, after};
            open = true;
        }
        after = true;
    }
    if (open)
        out.push_back(cur);
    return out;
}

std::vector<QLine> denseLines(const TLineData& line, double x0, double x1, const QRectF& plot, double y0, double y1)
{
    std::vector<QLine> out;
    // The pixel columns that lie wholly inside the plot area.
    const int left = int(std::ceil(plot.left()));
    const int width = int(std::floor(plot.right())) - left;
    // The logarithms below need a lower end above zero, and the scaling needs an upper end above
    // the lower one.
    if (width <= 0 || y1 <= y0 || y0 <= 0)
        return out;
    const double l0 = std::log10(y0);
    const double l1 = std::log10(y1);
    // Equal factors take equal heights: on an axis from 1 to 1000 the value 10 lies a third of the
    // way up.
    const auto py = [&](double y) {
        return int(std::lround(plot.bottom() - (std::log10(y) - l0) / (l1 - l0) * plot.height()));
    };
    const auto spans = columnSpans(line, x0, x1, width);
    out.reserve(spans.size() + 8);
    for (std::size_t k = 0; k < spans.size(); ++k) {
        const TColumnSpan& s = spans[k];
        double lo = s.lo, hi = s.hi;
        if (s.joined) {
            // This index exists: a span is joined only if a drawable reading came before it, and
            // that reading opened a span.
            const TColumnSpan& before = spans[k - 1];
            if (before.column + 1 == s.column) {
                // Stretching this column's stroke to the last value of its neighbour makes the two
                // strokes meet, with no slanted line between them.
                lo = std::min(lo, before.last);
                hi = std::max(hi, before.last);
            } else {
                // Columns without readings between: the line crosses them.
                out.emplace_back(left + before.column, py(before.last), left + s.column, py(s.first));
            }
        }
        // The spans beside the view, at -1 and at width, serve the joins only and get no stroke of
        // their own.
        if (s.column >= 0 && s.column < width)
            out.emplace_back(left + s.column, py(hi), left + s.column, py(lo));
    }
    return out;
}

// One line drawn into its band's plot area, never outside it. What it draws
// is kept in pixels for the range, plot area and value axis it was made for,
// so that a repaint does not walk the readings: a dense line as one
// vertical segment per pixel column without antialiasing, a sparse one as
// polylines.
class TLineItem : public QGraphicsItem {
public:
    TLineItem(QChart* chart, std::shared_ptr<const TLineData> data, QLogValueAxis* y)
        : QGraphicsItem(chart), chart_(chart), data_(std::move(data)), y_(y)
    {
        setZValue(10);
    }
    QRectF boundingRect() const override { return chart_->plotArea(); }
    void setRange(double min, double max)
    {
        min_ = min;
        max_ = max;
        refresh();
    }
    void refresh()
    {
        prepareGeometryChange();
        update();
    }
    void paint(QPainter* p, const QStyleOptionGraphicsItem*, QWidget*) override
    {
        const QRectF plot = chart_->plotArea();
        if (plot.width() <= 0 || max_ <= min_ || y_->max() <= y_->min() || y_->min() <= 0)
            return;
        // Holds what the pixels depend on besides the readings. These are not part of it, so a
        // line that grew after a paint would keep its old picture until the range, plot or value
        // axis changes.
        const Key key{min_, max_, plot, y_->min(), y_->max()};
        if (!(key == key_))
            rebuild(key);
        p->save();
        p->setClipRect(plot);
        if (dense_) {
            p->setRenderHint(QPainter::Antialiasing, false);
            // A pen of width 0 is drawn one pixel wide whatever the scale, matching the one stroke
            // per column.
            p->setPen(QPen(colorOfValue(kLineColor), 0));
            p->drawLines(lines_.data(), int(lines_.size()));
        } else {
            p->setPen(QPen(colorOfValue(kLineColor), 1.5));
            for (const QPolygonF& poly : polylines_) {
                // A single reading between two gaps has no line to either side and would not be
                // seen as a polyline.
                if (poly.size() == 1)
                    p->drawPoint(poly.first());
                else
                    p->drawPolyline(poly);
            }
        }
        p->restore();
    }

private:
    struct Key {
        double min = 0;
        double max = 0;
        QRectF plot;
        double y0 = 0;
        double y1 = 0;
        bool operator==(const Key& o) const
        {
            return min == o.min && max == o.max && plot == o.plot && y0 == o.y0 && y1 == o.y1;
        }
    };

    void rebuild(const Key& key)
    {
        key_ = key;
        lines_.clear();
        polylines_.clear();
        const QRectF& plot = key.plot;
        const int width = int(plot.width());
        const double l0 = std::log10(key.y0);
        const double l1 = std::log10(key.y1);
        const auto py = [&](double y) { return plot.bottom() - (std::log10(y) - l0) / (l1 - l0) * plot.height(); };
        dense_ = denseInView(*data_, key.min, key.max, width);
        if (dense_) {
            lines_ = denseLines(*data_, key.min, key.max, plot, key.y0, key.y1);
            return;
        }
        for (const auto& seg : drawnSegments(*data_, key.min, key.max)) {
            QPolygonF poly;
            poly.reserve(qsizetype(seg.size()));
            for (const auto& [x, y] : seg)
                poly << QPointF(plot.left() + (x - key.min) / (key.max - key.min) * plot.width(), py(y));
            polylines_.push_back(std::move(poly));
        }
    }

    QChart* chart_;
    std::shared_ptr<const TLineData> data_;
    QLogValueAxis* y_;
    double min_ = 0;
    double max_ = 1;
    // Its plot is empty, and paint returns early for such a plot, so the first real paint finds a
    // different key and builds the pixels.
    Key key_{0, 0, QRectF(), 0, 0};
    bool dense_ = false;
    std::vector<QLine> lines_;
    std::vector<QPolygonF> polylines_;
};

TConcentrationChart::TConcentrationChart(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("Chart2"));
    setAutoFillBackground(true);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, Qt::white);
    setPalette(pal);
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(4, 4, 4, 4);
    outer->setSpacing(2);
    title_ = new QLabel(QStringLiteral("Measure"), this);
    title_->setAlignment(Qt::AlignCenter);
    QFont f = title_->font();
    f.setBold(true);
    title_->setFont(f);
    outer->addWidget(title_);
    bandsBox_ = new QWidget(this);
    bandsLayout_ = new QVBoxLayout(bandsBox_);
    bandsLayout_->setContentsMargins(0, 0, 0, 0);
    bandsLayout_->setSpacing(0);
    outer->addWidget(bandsBox_, 1);
    legendBox_ = new QWidget(this);
    legendLayout_ = new QHBoxLayout(legendBox_);
    legendLayout_->setContentsMargins(0, 0, 0, 0);
    // Two stretches: addLine inserts its check box before the last one, so the boxes stay centred
    // between them.
    legendLayout_->addStretch(1);
    legendLayout_->addStretch(1);
    outer->addWidget(legendBox_);
    // A child of the whole widget and not of one band, so that the rectangle can reach across
    // several bands.
    rubber_ = new QRubberBand(QRubberBand::Rectangle, this);
}

TConcentrationChart::~TConcentrationChart() = default;

void TConcentrationChart::clearLines()
{
    for (Band& b : bands_) {
        // The view takes its chart with it, and the chart its axes and line item, so the view and
        // the check box are what has to be deleted.
        delete b.view;
        delete b.legend;
    }
    bands_.clear();
}

int TConcentrationChart::addLine(std::shared_ptr<const TLineData> line)
{
    Band b;
    b.data = std::move(line);
    b.chart = new QChart;
    b.chart->legend()->hide();
    b.chart->setMargins(QMargins(2, 2, 8, 2));
    b.chart->setBackgroundRoundness(0);
    b.x = new QDateTimeAxis;
    b.x->setFormat(QStringLiteral("hh:mm:ss"));
    b.x->setTickCount(7);
    b.y = new QLogValueAxis;
    b.y->setBase(10);
    b.y->setLabelFormat(QStringLiteral("%g"));
    b.y->setTitleText(QStringLiteral("#/cm³"));
    b.chart->addAxis(b.x, Qt::AlignBottom);
    b.chart->addAxis(b.y, Qt::AlignLeft);

    // The value axis spans the decades of the line's drawable values.
    double lo = std::numeric_limits<double>::infinity();
    double hi = 0;
    for (double v : b.data->y)
        if (drawable(v)) {
            lo = std::min(lo, v);
            hi = std::max(hi, v);
        }
    double d0 = 0, d1 = 1;
    // Values from 3 to 250 give an axis from 1 to 1000. If the one value is 10, both ends fall on
    // the same decade and the axis becomes 10 to 100; without a drawable value it is 1 to 10.
    if (hi > 0) {
        d0 = std::floor(std::log10(lo));
        d1 = std::ceil(std::log10(hi));
        if (d1 <= d0)
            d1 = d0 + 1;
    }
    b.y->setRange(std::pow(10.0, d0), std::pow(10.0, d1));

    b.view = new QChartView(b.chart, bandsBox_);
    b.view->setObjectName(QStringLiteral("Band%1").arg(bands_.size()));
    b.view->setRenderHint(QPainter::Antialiasing);
    b.view->setMinimumHeight(60);
    // The mouse events of a graphics view arrive at its viewport, so that is where eventFilter has
    // to listen.
    b.view->viewport()->installEventFilter(this);
    b.item = new TLineItem(b.chart, b.data, b.y);
    TLineItem* item = b.item;
    connect(b.chart, &QChart::plotAreaChanged, b.view, [item] { item->refresh(); });
    bandsLayout_->addWidget(b.view, 1);

    // The index is captured by the check box's handler below. It stays right because clearLines
    // removes the bands together, along with their check boxes.
    const int p = int(bands_.size());
    b.legend = new QCheckBox(b.data->title, legendBox_);
    b.legend->setChecked(true);
    legendLayout_->insertWidget(legendLayout_->count() - 1, b.legend);
    connect(b.legend, &QCheckBox::clicked, this, [this, p](bool on) {
        setLineVisible(p, on);
        emit legendClicked(p);
    });
    // Stored before autoRange, which looks the band up by its index.
    bands_.push_back(b);
    autoRange(p);
    return p;
}

bool TConcentrationChart::lineVisible(int p) const
{
    return bands_[std::size_t(p)].item->isVisible();
}

void TConcentrationChart::setLineVisible(int p, bool on)
{
    Band& b = bands_[std::size_t(p)];
    b.item->setVisible(on);
    // setChecked does not emit clicked, so this does not come back through the handler set in
    // addLine. Only the line is hidden; its band keeps its place.
    b.legend->setChecked(on);
}

std::pair<double, double> TConcentrationChart::range(int p) const
{
    const Band& b = bands_[std::size_t(p)];
    return {b.min, b.max};
}

void TConcentrationChart::setRange(int p, double min, double max)
{
    Band& b = bands_[std::size_t(p)];
    // A zoom dragged from right to left passes its times the other way round.
    b.min = std::min(min, max);
    b.max = std::max(min, max);
    applyRange(b);
}

void TConcentrationChart::autoRange(int p)
{
    Band& b = bands_[std::size_t(p)];
    if (b.data->empty()) {
        b.min = 0;
        b.max = 1;
    } else {
        b.min = b.data->firstX();
        b.max = b.data->lastX();
    }
    applyRange(b);
}

void TConcentrationChart::applyRange(Band& b)
{
    // An axis needs some width; a single reading gets a minute around it.
    double lo = b.min, hi = b.max;
    // Only the axis and the item get the widened range; b keeps its own, so range() still returns
    // the single time.
    if (hi <= lo) {
        lo -= 30;
        hi += 30;
    }
    // Both get the same limits, the axis as local times and the item as chart seconds; otherwise
    // the labels would not fit the line.
    b.x->setRange(axisTime(lo), axisTime(hi));
    b.item->setRange(lo, hi);
}

QRect TConcentrationChart::bandGeometry(int p) const
{
    const Band& b = bands_[std::size_t(p)];
    return QRect(b.view->mapTo(this, QPoint(0, 0)), b.view->size());
}

QRectF TConcentrationChart::plotArea(int p) const
{
    const Band& b = bands_[std::size_t(p)];
    // From the chart through its scene to the viewport, and from there to this widget, so that the
    // areas of different bands can be compared with one mouse position.
    const QRect inView = b.view->mapFromScene(b.chart->mapToScene(b.chart->plotArea())).boundingRect();
    return QRectF(b.view->viewport()->mapTo(this, inView.topLeft()), QSizeF(inView.size()));
}

QRect TConcentrationChart::timeAxisArea(int p) const
{
    const QRectF plot = plotArea(p);
    const QRect band = bandGeometry(p);
    return QRectF(QPointF(plot.left(), plot.bottom()), QPointF(plot.right(), band.bottom())).toAlignedRect();
}

QWidget* TConcentrationChart::legendBox(int p) const
{
    return bands_[std::size_t(p)].legend;
}

QGraphicsItem* TConcentrationChart::lineItem(int p) const
{
    return bands_[std::size_t(p)].item;
}

double TConcentrationChart::timeAt(const Band& b, double widgetX) const
{
    // The index comes from the address, so b has to be an element of bands_ and not a copy.
    const int p = int(&b - bands_.data());
    const QRectF plot = plotArea(p);
    if (plot.width() <= 0)
        return b.min;
    // With a plot 600 pixels wide from x 60 and a range of 0 to 3600, x 160 is 600. A position
    // outside the plot gives a time outside the range.
    return b.min + (widgetX - plot.left()) / plot.width() * (b.max - b.min);
}

void TConcentrationChart::zoomByPixels(double x0, double x1)
{
    if (bands_.empty() || x0 == x1)
        return;
    // The same pixels can mean different times in each band, as the bands scroll separately. The
    // times are read off them all before the first range changes, so that they belong to the
    // picture the user dragged over.
    std::vector<std::pair<double, double>> ranges;
    for (const Band& b : bands_)
        ranges.emplace_back(timeAt(b, x0), timeAt(b, x1));
    for (std::size_t p = 0; p < bands_.size(); ++p)
        setRange(int(p), ranges[p].first, ranges[p].second);
    emit zoomed();
}

// Goes back to the full extent of each line, not to the zoom before the last one.
void TConcentrationChart::undoZoom()
{
    for (std::size_t p = 0; p < bands_.size(); ++p)
        autoRange(int(p));
    emit undoZoomed();
}

// Watches the viewports of the bands. A press on a time axis scrolls that one band, a press
// elsewhere draws a rectangle whose width zooms them all. Returning true keeps an event from the
// chart view; false lets it through.
bool TConcentrationChart::eventFilter(QObject* watched, QEvent* event)
{
    auto* w = qobject_cast<QWidget*>(watched);
    if (!w)
        return false;
    switch (event->type()) {
    case QEvent::MouseButtonPress: {
        auto* m = static_cast<QMouseEvent*>(event);
        if (m->button() != Qt::LeftButton)
            return false;
        // Kept in this widget's coordinates, as a drag may start in one band and end over another.
        dragStart_ = w->mapTo(this, m->position().toPoint());
        for (int p = 0; p < lineCount(); ++p) {
            if (timeAxisArea(p).contains(dragStart_)) {
                axisDrag_ = p;
                axisDragX_ = dragStart_.x();
                return true;
            }
        }
        dragging_ = true;
        rubber_->setGeometry(QRect(dragStart_, QSize()));
        rubber_->show();
        return true;
    }
    case QEvent::MouseMove: {
        auto* m = static_cast<QMouseEvent*>(event);
        if (axisDrag_ >= 0) {
            const double x = w->mapTo(this, m->position().toPoint()).x();
            const Band& b = bands_[std::size_t(axisDrag_)];
            const double width = plotArea(axisDrag_).width();
            if (width > 0) {
                // The axis moves with the mouse, so a drag to the right shows earlier times;
                // axisDragX_ is then set anew, and the next event adds its own distance only.
                const double shift = -(x - axisDragX_) / width * (b.max - b.min);
                setRange(axisDrag_, b.min + shift, b.max + shift);
            }
            axisDragX_ = x;
            return true;
        }
        if (!dragging_)
            return false;
        rubber_->setGeometry(QRect(dragStart_, w->mapTo(this, m->position().toPoint())).normalized());
        return true;
    }
    case QEvent::MouseButtonRelease: {
        if (axisDrag_ >= 0) {
            axisDrag_ = -1;
            return true;
        }
        if (!dragging_)
            return false;
        auto* m = static_cast<QMouseEvent*>(event);
        dragging_ = false;
        rubber_->hide();
        const QPoint end = w->mapTo(this, m->position().toPoint());
        // Dragging either way zooms; a click does nothing.
        if (std::abs(end.x() - dragStart_.x()) > 3)
            zoomByPixels(dragStart_.x(), end.x());
        return true;
    }
    default:
        return false;
    }
}

// Draws into a second chart with the same lines, visibility and ranges, so that the one on the
// screen keeps its size. The readings are shared with it, not copied.
QImage TConcentrationChart::renderImage(QSize size) const
{
    TConcentrationChart copy;
    // Lets show() below start the layout without a window appearing.
    copy.setAttribute(Qt::WA_DontShowOnScreen);
    for (std::size_t p = 0; p < bands_.size(); ++p) {
        copy.addLine(bands_[p].data);
        copy.setLineVisible(int(p), lineVisible(int(p)));
        copy.setRange(int(p), bands_[p].min, bands_[p].max);
    }
    copy.resize(size);
    copy.show();
    // Let the charts lay themselves out at that size before drawing.
    for (int i = 0; i < 3; ++i) {
        // Sending events can post new ones, such as further layout requests, hence more than one
        // round. User input stays in the queue meanwhile and is delivered later.
        QCoreApplication::sendPostedEvents();
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    }
    QImage image = copy.grab().toImage();
    copy.hide();
    // On a display that is scaled up, grab returns more pixels than the widget's size names; the
    // caller gets exactly the size it asked for.
    if (image.size() != size)
        image = image.scaled(size, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    return image;
}

} // namespace kelpo
