// The timeline's concentration band on one shift of a 16-channel device at
// 1 Hz (460,800 readings):
// - chart paint: a repaint of the band (its line drawn from what it keeps
//   for its range and size) against drawing the same thinned segments, one
//   vertical min-max segment per pixel column, on a bare image; the two
//   pictures must be equal inside the plot area;
// - timeline read: the readings of the shift read by the timeline
//   (TMesswert::readPoints, time and value) against a bare client-API fetch
//   of the same rows into a reserved array, each on a fresh attachment;
// - evaluation read: the same readings as Calculate reads them
//   (TMesswert::getlisteXY, the 12 columns of each reading into typed
//   arrays) against a bare client-API fetch of the same 12 columns into a
//   reserved array of records and a byte pool for the captions, each on a
//   fresh attachment.
// The rounds alternate the sides (bench/AlternatingRounds.h). Prints the
// ratios last: ours / bare image for the paint, bare / ours for the reads.
#include "bench/AlternatingRounds.h"
#include "bench/BareClient.h"
#include "core/KelpoAdmin.h"
#include "core/NDM.h"
#include "platform/FbStatement.h"
#include "timeseries/Messwerte.h"
#include "timeseries/TimelineCharts.h"

#include <ibase.h>

#include <QApplication>
#include <QChartView>
#include <QGraphicsItem>
#include <QLogValueAxis>
#include <QPainter>
#include <QStyleOptionGraphicsItem>
#include <QTemporaryDir>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <iostream>
#include <memory>
#include <string>
#include <tuple>

namespace {

constexpr int kSeconds = 8 * 3600;
constexpr int kChannels = 16;
constexpr long long kReadings = (long long)kSeconds * kChannels;
constexpr int kRounds = 5;
constexpr int kRepaints = 200;   // per timed run: one repaint is far below the clock's grain
const QDateTime kStart(QDate(2024, 3, 1), QTime(6, 0), Qt::UTC);

double valueOf(long long i)
{
    // Particle counts spread over three decades, some readings without value.
    if (i % 9973 == 0)
        return std::nan("");
    return 100.0 * std::pow(10.0, double((i * 7919) % 3000) / 1000.0);
}

std::vector<TReadingPoint> shift()
{
    std::vector<TReadingPoint> out;
    out.reserve(std::size_t(kReadings));
    for (long long i = 0; i < kReadings; ++i) {
        const double v = valueOf(i);
        out.push_back({kStart.toMSecsSinceEpoch() + (i / kChannels) * 1000, std::isnan(v) ? 0 : v, !std::isnan(v)});
    }
    return out;
}

fb::ConnectParams params(const QString& path)
{
    return {path, QStringLiteral("KELPO_ADMIN"), QString(), QStringLiteral("UTF8"), 3};
}

// ---- chart paint -----------------------------------------------------------

QImage blank(QSize size)
{
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::white);
    return image;
}

benchrounds::Figure chartPaint(const std::vector<TReadingPoint>& readings)
{
    kelpo::TConcentrationChart chart;
    chart.setAttribute(Qt::WA_DontShowOnScreen);
    chart.addLine(kelpo::makeLine(QStringLiteral("[1.1] Sample link"), readings));
    chart.resize(1024, 700);
    chart.show();
    for (int i = 0; i < 5; ++i)
        QApplication::processEvents();
    benchrounds::require(chart.line(0).x.size() == std::size_t(kReadings), "the band holds every reading");

    auto* view = chart.findChild<QChartView*>(QStringLiteral("Band0"));
    QGraphicsItem* item = chart.lineItem(0);
    const QRectF plot = view->chart()->plotArea();
    const QSize size = view->viewport()->size();
    auto* axis = qobject_cast<QLogValueAxis*>(view->chart()->axes(Qt::Vertical).first());
    const auto [x0, x1] = chart.range(0);
    const std::vector<QLine> segments = kelpo::denseLines(chart.line(0), x0, x1, plot, axis->min(), axis->max());
    const QColor color = kelpo::colorOfValue(10708548);
    std::cout << "chart paint: plot area " << plot.width() << " x " << plot.height() << " px, " << segments.size()
              << " segments\n";

    // One repaint outside the timing builds what the band keeps.
    QImage ours = blank(size), bare = blank(size);
    {
        QPainter p(&ours);
        QStyleOptionGraphicsItem option;
        item->paint(&p, &option, nullptr);
    }
    const double c0 = benchrounds::cpuSeconds();
    chart.setRange(0, x0 + 1, x1);
    {
        QImage cold = blank(size);
        QPainter p(&cold);
        QStyleOptionGraphicsItem option;
        item->paint(&p, &option, nullptr);
    }
    std::cout << "chart paint: first repaint after a range change " << (benchrounds::cpuSeconds() - c0) * 1000
              << " ms CPU\n";
    chart.setRange(0, x0, x1);
    // For comparison: the whole band with axes, grid and labels drawn by Qt Charts.
    view->grab();
    const double g0 = benchrounds::cpuSeconds();
    for (int k = 0; k < 20; ++k)
        view->grab();
    std::cout << "chart paint: the whole band with its axes " << (benchrounds::cpuSeconds() - g0) / 20 * 1000
              << " ms CPU per repaint\n";

    const benchrounds::Side band{{},
                                 [&] {
                                     QStyleOptionGraphicsItem option;
                                     for (int k = 0; k < kRepaints; ++k) {
                                         QPainter p(&ours);
                                         item->paint(&p, &option, nullptr);
                                     }
                                     return kReadings;
                                 },
                                 {}};
    const benchrounds::Side image{{},
                                  [&] {
                                      for (int k = 0; k < kRepaints; ++k) {
                                          QPainter p(&bare);
                                          // Clipped to the plot area: the raster engine's
                                          // fastest way to draw these lines.
                                          p.setClipRect(plot);
                                          p.setPen(QPen(color, 0));
                                          p.drawLines(segments.data(), int(segments.size()));
                                      }
                                      return kReadings;
                                  },
                                  [&] {
                                      // The same pixels inside the plot area.
                                      const QRect inside = plot.toAlignedRect() & QRect(QPoint(0, 0), size);
                                      const bool same = ours.copy(inside) == bare.copy(inside);
                                      return same ? kReadings : 0LL;
                                  }};
    return benchrounds::measure("chart paint", kRounds, kReadings, band, image, "band repaint", "bare image");
}

// ---- timeline read ---------------------------------------------------------

void store(const QString& path, const std::vector<TReadingPoint>& readings)
{
    fb::Attachment att;
    att.attach(params(path));
    fb::Transaction tr(att);
    tr.start();
    fb::Statement imp(tr);
    imp.setSql(QStringLiteral("INSERT INTO ST_11000 (ST_11001_MID, ST_11002_IMID, ST_11003_SID) VALUES (1, 0, 1)"));
    imp.execute();
    fb::Statement st(tr);
    st.setSql(QStringLiteral("INSERT INTO ST_11100 (ST_11101_MID, ST_11102_IMID, ST_11103_RSID, ST_11104_ISID, "
                             "ST_11115_DATE, ST_11116_TIME, ST_11130_CAPTION, ST_11150_VALUE, ST_11120_PCLASS, "
                             "ST_11131_CAPGROUP, ST_11140_P_SIZE, ST_11141_P_SIZE_UNIT, ST_11151_VALUE_UNIT, "
                             "ST_11161_DN_FACTOR) VALUES (1, 0, ?, 0, ?, ?, ?, ?, 3, 1, ?, 140, 162, 1.0)"));
    for (std::size_t i = 0; i < readings.size(); ++i) {
        const QDateTime t = QDateTime::fromMSecsSinceEpoch(readings[i].timeMs, Qt::UTC);
        st.setParam(0, int(i + 1));
        st.setParam(1, t.date());
        st.setParam(2, t);
        st.setParam(3, QStringLiteral("%1 nm").arg(10 * (i % kChannels + 1)));
        st.setParam(4, readings[i].hasValue ? QVariant(readings[i].value) : QVariant());
        st.setParam(5, 0.1 * double(i % kChannels + 1));
        st.execute();
    }
    tr.commit();
}

using Bare = benchrounds::BareClient;

// The shift's readings in time order through the bare client API: the
// statement prepared and its window bound, the columns fetched into the
// buffers of `into` (NULL flags in `nulls`); `row` runs per fetched row.
template <class Row>
long long bareWindowRead(Bare& b, const std::string& columns, const std::vector<void*>& into, short* nulls, Row row)
{
    const std::string sql = "SELECT " + columns +
                            " FROM ST_11100 WHERE ST_11101_MID = ? AND ST_11102_IMID = ? AND ST_11116_TIME "
                            "BETWEEN ? AND ? ORDER BY ST_11116_TIME";
    const int n = int(into.size());
    b.start(true);
    isc_stmt_handle stmt = 0;
    isc_dsql_allocate_statement(b.st, &b.db, &stmt);
    b.check();
    auto* outDa = static_cast<XSQLDA*>(calloc(1, XSQLDA_LENGTH(n)));
    outDa->version = SQLDA_VERSION1;
    outDa->sqln = short(n);
    isc_dsql_prepare(b.st, &b.tr, &stmt, 0, sql.c_str(), 3, outDa);
    b.check();
    auto* in = static_cast<XSQLDA*>(calloc(1, XSQLDA_LENGTH(4)));
    in->version = SQLDA_VERSION1;
    in->sqln = 4;
    isc_dsql_describe_bind(b.st, &stmt, 1, in);
    b.check();
    qint32 mid = 1, imid = 0;
    const auto stamp = [](const QDateTime& t) {
        ISC_TIMESTAMP x;
        x.timestamp_date = ISC_DATE(t.date().toJulianDay() - 2400001);
        x.timestamp_time = ISC_TIME(t.time().msecsSinceStartOfDay()) * 10;
        return x;
    };
    ISC_TIMESTAMP from = stamp(kStart), to = stamp(kStart.addSecs(kSeconds));
    short inNull[4] = {};
    void* inData[4] = {&mid, &imid, &from, &to};
    for (int i = 0; i < 4; ++i) {
        in->sqlvar[i].sqldata = static_cast<char*>(inData[i]);
        in->sqlvar[i].sqlind = &inNull[i];
    }
    for (int i = 0; i < n; ++i) {
        outDa->sqlvar[i].sqldata = static_cast<char*>(into[std::size_t(i)]);
        outDa->sqlvar[i].sqlind = &nulls[i];
    }
    isc_dsql_execute(b.st, &b.tr, &stmt, 1, in);
    b.check();
    long long rows = 0;
    while (isc_dsql_fetch(b.st, &stmt, 1, outDa) == 0) {
        row();
        ++rows;
    }
    isc_dsql_free_statement(b.st, &stmt, DSQL_drop);
    free(in);
    free(outDa);
    b.commit();
    return rows;
}

// The same rows as the timeline reads them, into a reserved array.
long long bareRead(Bare& b, std::vector<TReadingPoint>& out)
{
    ISC_TIMESTAMP time{};
    double value = 0;
    struct {
        short length;
        char text[1024];
    } caption{};
    short nulls[3] = {};
    out.clear();
    // The channel captions kept once, as the product keeps them.
    std::vector<QByteArray> captions;
    qint32 last = -1;
    return bareWindowRead(b, "ST_11116_TIME, ST_11150_VALUE, ST_11130_CAPTION", {&time, &value, &caption}, nulls,
                          [&] {
        TReadingPoint p;
        p.timeMs = (qint64(time.timestamp_date) - 40587) * 86400000 + time.timestamp_time / 10;
        p.hasValue = nulls[1] >= 0;
        p.value = p.hasValue ? value : 0;
        if (nulls[2] >= 0) {
            const QByteArrayView bytes(caption.text, caption.length);
            if (last < 0 || captions[std::size_t(last)] != bytes) {
                last = -1;
                for (std::size_t i = 0; i < captions.size() && last < 0; ++i)
                    if (captions[i] == bytes)
                        last = qint32(i);
                if (last < 0) {
                    captions.emplace_back(bytes.data(), bytes.size());
                    last = qint32(captions.size() - 1);
                }
            }
            p.channel = last;
        }
        out.push_back(p);
    });
}

benchrounds::Figure timelineRead(const QString& folder, const std::vector<TReadingPoint>& readings)
{
    const QString path = folder + QStringLiteral("/read.fdb");
    kelpo::KelpoAdmin::createMainDatabase(path, false);
    store(path, readings);
    NDM = new TNDM;
    NDM->IBDb1.setParams(params(path));

    std::vector<TReadingPoint> bareOut;
    bareOut.reserve(std::size_t(kReadings));
    TReadingPoints ourOut;
    std::unique_ptr<Bare> bare;
    const QString from = kStart.toString(QStringLiteral("dd.MM.yyyy HH:mm:ss"));
    const QString to = kStart.addSecs(kSeconds).toString(QStringLiteral("dd.MM.yyyy HH:mm:ss"));
    // Both read what was stored, reading for reading; readings of one time
    // come in no fixed order, so both are compared sorted.
    const auto order = [](const TReadingPoint& a, const TReadingPoint& b) {
        return std::tie(a.timeMs, a.hasValue, a.value) < std::tie(b.timeMs, b.hasValue, b.value);
    };
    std::vector<TReadingPoint> stored = readings;
    std::sort(stored.begin(), stored.end(), order);
    const auto same = [&](std::vector<TReadingPoint> got) {
        if (got.size() != stored.size())
            return (long long)got.size();
        std::sort(got.begin(), got.end(), order);
        for (std::size_t i = 0; i < got.size(); ++i)
            if (got[i].timeMs != stored[i].timeMs || got[i].hasValue != stored[i].hasValue ||
                got[i].value != stored[i].value)
                return 0LL;
        return (long long)got.size();
    };
    const benchrounds::Side ours{[&] { NDM->IBDb1.connect(); },
                                 [&] {
                                     ourOut = TMesswert::readPoints(from, to, 1, 1);
                                     return (long long)ourOut.size();
                                 },
                                 [&] {
                                     NDM->disconnect();
                                     return same(std::vector<TReadingPoint>(ourOut.begin(), ourOut.end()));
                                 }};
    const benchrounds::Side api{[&] { bare = std::make_unique<Bare>(path); },
                                [&] { return bareRead(*bare, bareOut); },
                                [&] {
                                    bare.reset();
                                    return same(bareOut);
                                }};
    return benchrounds::measure("timeline read", kRounds, kReadings, api, ours, "bare fetch", "timeline read");
}

// ---- evaluation read ----------------------------------------------------------

const char* kEvaluationColumns =
    "ST_11103_RSID, ST_11104_ISID, ST_11115_DATE, ST_11116_TIME, ST_11120_PCLASS, ST_11130_CAPTION, "
    "ST_11131_CAPGROUP, ST_11140_P_SIZE, ST_11141_P_SIZE_UNIT, ST_11150_VALUE, ST_11151_VALUE_UNIT, "
    "ST_11161_DN_FACTOR";

// One reading as the bare side keeps it: the fetched values, the caption as
// a place in a byte pool.
struct BareReading {
    qint32 rsid, isid;
    ISC_DATE date;
    ISC_TIMESTAMP time;
    qint32 pClass, capGroup, pSizeUnit, valueUnit;
    double pSize, value, dnFactor;
    qint32 captionAt, captionLength;
    quint16 nulls;
};

struct BareReadings {
    std::vector<BareReading> rows;
    std::string captions;
};

// The 12 columns of the shift's readings into a reserved array.
long long bareEvaluationRead(Bare& b, BareReadings& out)
{
    BareReading r{};
    struct {
        short length;
        char bytes[1024];
    } caption{};
    short nulls[12] = {};
    out.rows.clear();
    out.captions.clear();
    return bareWindowRead(b, kEvaluationColumns,
                          {&r.rsid, &r.isid, &r.date, &r.time, &r.pClass, &caption, &r.capGroup, &r.pSize,
                           &r.pSizeUnit, &r.value, &r.valueUnit, &r.dnFactor},
                          nulls, [&] {
                              r.nulls = 0;
                              for (int i = 0; i < 12; ++i)
                                  if (nulls[i] < 0)
                                      r.nulls |= quint16(1u << i);
                              r.captionAt = qint32(out.captions.size());
                              r.captionLength = nulls[5] < 0 ? 0 : caption.length;
                              out.captions.append(caption.bytes, std::size_t(r.captionLength));
                              out.rows.push_back(r);
                          });
}

benchrounds::Figure evaluationRead(const QString& folder, const std::vector<TReadingPoint>& readings)
{
    const QString path = folder + QStringLiteral("/read.fdb");
    NDM->IBDb1.setParams(params(path));
    BareReadings bareOut;
    bareOut.rows.reserve(std::size_t(kReadings));
    bareOut.captions.reserve(std::size_t(kReadings) * 8);
    TReadingRows ourOut;
    std::unique_ptr<Bare> bare;
    const QString from = kStart.toString(QStringLiteral("dd.MM.yyyy HH:mm:ss"));
    const QString to = kStart.addSecs(kSeconds).toString(QStringLiteral("dd.MM.yyyy HH:mm:ss"));
    // Both sides read what was stored: the values, the sizes and the captions' length.
    double storedSum = 0;
    for (const TReadingPoint& p : readings)
        storedSum += p.hasValue ? p.value : 0;
    const auto sameSum = [&](double sum, double sizes, std::size_t captionBytes, std::size_t rows) {
        const bool same = std::abs(sum - storedSum) <= 1e-9 * std::abs(storedSum) &&
                          std::abs(sizes - 0.1 * 8.5 * double(kReadings)) < 1e-6 * double(kReadings) &&
                          captionBytes > 5 * rows;
        return same ? (long long)rows : 0LL;
    };
    const benchrounds::Side ours{[&] { NDM->IBDb1.connect(); },
                                 [&] {
                                     ourOut = TMesswert::getlisteXY(from, to, 1, 1);
                                     return (long long)ourOut.size();
                                 },
                                 [&] {
                                     NDM->disconnect();
                                     double sum = 0, sizes = 0;
                                     std::size_t bytes = 0;
                                     for (const auto& r : ourOut.readings) {
                                         sum += (r.nulls & (1u << TReadingRows::Value)) ? 0 : r.value;
                                         sizes += r.pSize;
                                         bytes += std::size_t(ourOut.captions.at(r.caption).size());
                                     }
                                     return sameSum(sum, sizes, bytes, ourOut.readings.size());
                                 }};
    const benchrounds::Side api{[&] { bare = std::make_unique<Bare>(path); },
                                [&] { return bareEvaluationRead(*bare, bareOut); },
                                [&] {
                                    bare.reset();
                                    double sum = 0, sizes = 0;
                                    for (const auto& r : bareOut.rows) {
                                        sum += (r.nulls & (1u << 9)) ? 0 : r.value;
                                        sizes += r.pSize;
                                    }
                                    return sameSum(sum, sizes, bareOut.captions.size(), bareOut.rows.size());
                                }};
    return benchrounds::measure("evaluation read", kRounds, kReadings, api, ours, "bare fetch", "evaluation read");
}

} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QTemporaryDir dir(benchrounds::ramFolderTemplate());
    const std::vector<TReadingPoint> readings = shift();
    try {
        std::vector<benchrounds::Figure> figures;
        figures.push_back(chartPaint(readings));
        figures.push_back(timelineRead(dir.path(), readings));
        figures.push_back(evaluationRead(dir.path(), readings));
        for (const auto& f : figures)
            f.print();
    } catch (const std::exception& e) {
        std::fflush(stdout);
        std::fprintf(stderr, "timeline_bench: %s\n", e.what());
        return 1;
    }
    return 0;
}
