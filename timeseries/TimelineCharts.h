#pragma once
// The two charts of the timeline window on Qt Charts: the Gantt chart of the
// activities and their linked items, and the concentration chart with one
// band per line, each band with its own time axis and logarithmic value
// axis. The bars and lines are drawn by items of our own on the charts, so
// that thick bars, gaps in a line and lines of several hundred thousand
// readings cost nothing extra; the axes, titles and layout are Qt Charts'.
//
// Chart values on the time axis are wall-clock seconds since the epoch read
// as UTC (chartSeconds), so no time zone or daylight-saving shift enters.
#include "timeseries/Messwerte.h"

#include <QChartView>
#include <QColor>
#include <QDateTime>
#include <QHash>
#include <QImage>
#include <QLine>
#include <QRectF>
#include <QString>
#include <QStringList>
#include <QWidget>

#include <algorithm>
#include <limits>
#include <memory>
#include <span>
#include <utility>
#include <vector>

class QCheckBox;
class QLabel;
class QRubberBand;
class QVBoxLayout;
class QHBoxLayout;
class QDateTimeAxis;
class QCategoryAxis;
class QLogValueAxis;
class QGraphicsItem;

namespace kelpo {

double chartSeconds(const QDateTime& wallClock);
QDateTime wallClockOf(double seconds);
// A colour value of the form 0x00BBGGRR.
QColor colorOfValue(int bgr);

// ---------------------------------------------------------------------------
// Gantt chart

struct TGanttBar {
    double start = 0;
    double stop = 0;
    int row = 0;           // from 1 at the bottom
    QString label;         // the row's axis label
    QColor color;
};

class TGanttSeries : public QObject {
    Q_OBJECT
public:
    explicit TGanttSeries(QObject* parent = nullptr);
    void Clear();
    void AddGanttColor(double start, double stop, int row, const QString& label, const QColor& color);
    // All bars at once in place of the ones drawn: the chart lays its rows
    // out once, not once per bar.
    void setBars(std::vector<TGanttBar> bars);
    const std::vector<TGanttBar>& bars() const { return bars_; }
    bool Active() const { return active_; }
    void setActive(bool on);

signals:
    void changed();

private:
    std::vector<TGanttBar> bars_;
    bool active_ = true;
};

class TGanttBarsItem;

class TGanttChart : public QChartView {
    Q_OBJECT
public:
    explicit TGanttChart(QWidget* parent = nullptr);
    ~TGanttChart() override;

    TGanttSeries* Series1;
    TGanttSeries* Series2;

    // The fixed range of the time axis.
    void setRange(double min, double max);
    std::pair<double, double> range() const { return {min_, max_}; }
    // The time axis: its labels sit on tidy ticks (timeTicks).
    QCategoryAxis* timeAxis() const { return x_; }
    QCategoryAxis* rowAxis() const { return y_; }
    // The axis-scroll tool: dragging the time axis by dx pixels moves the
    // shown range the other way by as much time as dx pixels show.
    void scrollByPixels(double dx);
    // Where the time axis is drawn (below the plot area), in view pixels.
    QRect timeAxisArea() const;
    // Lays the chart out for its new bars and range now. Its layout request
    // would otherwise come after the window's repaint, which then paints
    // the chart twice: once with the old layout and once with the new.
    void layOutNow();

protected:
    void mousePressEvent(QMouseEvent* e) override;
    void mouseMoveEvent(QMouseEvent* e) override;
    void mouseReleaseEvent(QMouseEvent* e) override;

private:
    void rebuildRows();
    void relabelRows();
    void relabelTime();

    QChart* chart_;
    QCategoryAxis* x_;
    QCategoryAxis* y_;
    TGanttBarsItem* item_;
    double min_ = 0;
    double max_ = 1;
    int rowLo_ = 1;
    QStringList rowLabels_;   // the label of each row from rowLo_ up
    bool marginHolds_ = false;   // the time labels' margin may only grow
    bool dragging_ = false;
    double dragX_ = 0;
};

// ---------------------------------------------------------------------------
// Concentration chart

// One line: its readings in time order, in 14 bytes a reading: the time
// as whole seconds after the line's first reading (32 bits), the
// milliseconds of the stored time with the channel (16 bits: which of the
// line's distinct ones) and the value. A line with more than 65,536
// distinct milliseconds-and-channel pairs keeps each pair itself (32 bits).
// Lines of tens of millions of readings stay within what a desktop holds.
class TLineData {
public:
    QString title;
    QStringList channels;          // the captions of the size channels
    LargeArray<double> y;          // NaN for a reading without value

    std::size_t size() const { return y.size(); }
    bool empty() const { return y.empty(); }
    // Chart seconds cut to the second, never decreasing.
    double x(std::size_t i) const { return double(baseOf(i) + offset_[i]); }
    double firstX() const { return x(0); }
    double lastX() const { return x(size() - 1); }
    // The first reading whose x is not below `at`, and the first whose x
    // lies above it.
    std::size_t lowerBound(double at) const;
    std::size_t upperBound(double at) const;
    // The stored time (wall clock as UTC) and the channel (-1 for none).
    qint64 storedMs(std::size_t i) const;
    qint32 channel(std::size_t i) const;

    // Appends the reading read next (value NaN for none). A time that goes
    // back (a time-of-day window wrapping past midnight) goes on the next
    // day. Channels from 4,194,302 on are kept as none.
    void append(qint64 storedMs, double value, qint32 channel = -1);
    void reserve(std::size_t n);
    // Once read: the room grown for readings that never came goes back.
    void releaseUnused() noexcept
    {
        y.releaseUnused();
        offset_.releaseUnused();
        kind_.releaseUnused();
        stamp_.releaseUnused();
        kindOf_ = {};
    }

private:
    // The readings from `from` on lie `base` seconds on from their offsets:
    // a new part starts where an offset would leave 32 bits (68 years, as
    // between readings stored without date, on 01.01.1900, and dated ones).
    struct Part {
        std::size_t from;
        qint64 base;
    };
    qint64 baseOf(std::size_t i) const
    {
        if (parts_.size() == 1)
            return parts_.front().base;
        const auto after = std::upper_bound(parts_.begin(), parts_.end(), i,
                                            [](std::size_t k, const Part& p) { return k < p.from; });
        return std::prev(after)->base;
    }
    std::vector<Part> parts_;
    qint64 last_ = 0;                  // x of the last reading, in seconds
    qint64 shiftDays_ = 0;             // days added to the stored times from now on
    // A stamp: the milliseconds (10 bits) and the channel + 1 (22 bits).
    quint32 stampOf(std::size_t i) const { return wide_ ? stamp_[i] : kinds_[kind_[i]]; }
    void appendStamp(quint32 stamp);
    void widen();
    LargeArray<qint32> offset_;        // x less its part's base
    LargeArray<quint16> kind_;         // the reading's stamp in kinds_
    std::vector<quint32> kinds_;       // the distinct stamps, in the order first read
    QHash<quint32, quint16> kindOf_;   // the index of each in kinds_, while reading
    quint16 lastKind_ = 0;
    bool wide_ = false;                // each reading keeps its stamp in stamp_
    LargeArray<quint32> stamp_;
    std::vector<std::pair<std::size_t, qint64>> shifts_;   // from reading i on, shiftDays_ days
};

// Appends the readings of a read to a line as they are fetched, so that a
// read holds nothing besides the line.
class TLineReader : public TReadingSink {
public:
    explicit TLineReader(TLineData& line) : line_(line) {}
    void add(const TReadingPoint& p) override
    {
        line_.append(p.timeMs, p.hasValue ? p.value : std::numeric_limits<double>::quiet_NaN(), p.channel);
    }

private:
    TLineData& line_;
};

// Builds the line of readings in the order read. A time that goes back (a
// time-of-day window wrapping past midnight) goes on the next day.
std::shared_ptr<TLineData> makeLine(const QString& title, std::span<const TReadingPoint> readings,
                                    const QStringList& channels = {});

// The values of the line whose x lies in [from, to].
std::vector<double> valuesBetween(const TLineData& line, double from, double to);

// What one line draws in a band that shows [x0, x1] when it has few
// readings there: polylines in chart values, split wherever a
// reading has no value or one the logarithmic axis cannot show (<= 0).
std::vector<std::vector<std::pair<double, double>>> drawnSegments(const TLineData& line, double x0, double x1);

// A dense line draws one vertical segment per pixel column: the lowest and
// highest drawable value of the readings in that column (column 0 is the
// band's left edge; -1 and width hold the readings just beside the view).
// `first` and `last` are the column's first and last value; `joined` says
// that the reading before the first one lies in an earlier column and is
// drawable, so the line goes on from there without a gap.
struct TColumnSpan {
    int column = 0;
    double lo = 0;
    double hi = 0;
    double first = 0;
    double last = 0;
    bool joined = false;
};
std::vector<TColumnSpan> columnSpans(const TLineData& line, double x0, double x1, int width);
// A line is dense in a view when it has more than this many readings per
// pixel column there.
constexpr std::size_t kDensePerColumn = 2;
bool denseInView(const TLineData& line, double x0, double x1, int width);
// A dense line in pixels of `plot`, whose value axis is logarithmic from y0
// to y1: one vertical segment per pixel column that lies wholly inside the
// plot area, and a line across columns without readings.
std::vector<QLine> denseLines(const TLineData& line, double x0, double x1, const QRectF& plot, double y0, double y1);

class TLineItem;

class TConcentrationChart : public QWidget {
    Q_OBJECT
public:
    explicit TConcentrationChart(QWidget* parent = nullptr);
    ~TConcentrationChart() override;

    void clearLines();
    int addLine(std::shared_ptr<const TLineData> line);
    int lineCount() const { return int(bands_.size()); }
    const TLineData& line(int p) const { return *bands_[std::size_t(p)].data; }

    bool lineVisible(int p) const;
    void setLineVisible(int p, bool on);

    // The range of line p's time axis (chart seconds).
    std::pair<double, double> range(int p) const;
    void setRange(int p, double min, double max);
    void autoRange(int p);

    // Where band p and its plot area lie, in this widget's coordinates.
    QRect bandGeometry(int p) const;
    QRectF plotArea(int p) const;
    QWidget* legendBox(int p) const;
    // The item that draws line p into its band.
    QGraphicsItem* lineItem(int p) const;

    // Where line p's time axis is drawn (below its plot area), in this
    // widget's coordinates. Dragging there scrolls that axis alone (the
    // axis-scroll tool); dragging anywhere else zooms.
    QRect timeAxisArea(int p) const;
    // A zoom rectangle between two x coordinates of this widget: every time
    // axis takes the times that lie under them on that axis.
    void zoomByPixels(double x0, double x1);
    // Every time axis back to the range of its line.
    void undoZoom();

    // The whole chart drawn at the given size.
    QImage renderImage(QSize size) const;

signals:
    void zoomed();
    void undoZoomed();
    void legendClicked(int p);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    struct Band {
        std::shared_ptr<const TLineData> data;
        QChartView* view = nullptr;
        QChart* chart = nullptr;
        QDateTimeAxis* x = nullptr;
        QLogValueAxis* y = nullptr;
        TLineItem* item = nullptr;
        QCheckBox* legend = nullptr;
        double min = 0;
        double max = 1;
    };
    void applyRange(Band& b);
    double timeAt(const Band& b, double widgetX) const;

    QLabel* title_;
    QWidget* bandsBox_;
    QVBoxLayout* bandsLayout_;
    QWidget* legendBox_;
    QHBoxLayout* legendLayout_;
    std::vector<Band> bands_;
    QRubberBand* rubber_ = nullptr;
    QPoint dragStart_;
    bool dragging_ = false;
    int axisDrag_ = -1;   // the band whose time axis is dragged
    double axisDragX_ = 0;
};

} // namespace kelpo
