// The timeline's concentration band on one shift of a 16-channel device at
// 1 Hz (460,800 readings):
// - chart paint: a repaint of the band (its line drawn from what it keeps
//   for its range and size) against drawing the same thinned segments, one
//   vertical min-max segment per pixel column, on a bare image; the two
//   pictures must be equal inside the plot area;
// - timeline read: the readings of the shift read by the timeline
//   (TMesswert::readPoints, time and value) against a bare client-API fetch
//   of the same rows into a reserved array, each on a fresh attachment;
// - timeline read memory: the resident memory the timeline window's Select
//   holds above its base (attached, the window made) once it has drawn one
//   sample link's readings (its line, statistics and band), at 8 times the
//   readings (3,686,400) against 8 times that at the readings once
//   (460,800); fresh processes, three rounds; VmRSS measured after freed
//   heap is given back to the system (malloc_trim), so it counts what is
//   held, not what the allocator keeps; prints the bytes a reading held
//   (target at most 16) and the peak during Select;
// - calculate: Calculate's copy of two sample links' readings (345,600 of
//   them) into evaluation rows as the button runs it (the count for the
//   evaluation number, then TMesswerteBerech::copy_Messdaten; the R script
//   not run) against the engine copying the same rows inside one EXECUTE
//   BLOCK through the bare client API; every run starts from an empty
//   evaluation table, and each side's stored rows (every column, with the
//   row ids) must match the first run's digest;
// - calculate memory: the resident memory a process takes above its base
//   (attached, before the copy) while it runs Calculate's copy on 4 times
//   the readings, against one on the readings once (fresh processes, three
//   rounds); then, once, the whole process's peak on a series of 5 million
//   readings (3.75 million of them copied), target below 100 MB;
// - calculate after a kill: the attach and Calculate's copy as the button
//   runs it after a Calculate of the same series was killed halfway
//   (SIGKILL before its commit, in a child process), the rebuild of the
//   indexes the killed one left at the attach included, against the same
//   attach and copy after a clean one; both find the
//   previous Calculate's rows stored, each run on a fresh copy of the
//   series (the engine keeps the index entries of the killed copy's rows).
//   `timeline_bench --calculate-after-a-kill` runs this figure alone.
// The rounds alternate the sides (bench/AlternatingRounds.h). Prints the
// ratios last: ours / bare image for the paint, bare / ours for the reads
// and the copy, growth at 8x / 8 times growth at 1x for the timeline's
// memory, growth at 4x / growth at 1x for Calculate's, after a kill /
// clean for the copy after a kill.
#include "bench/AlternatingRounds.h"
#include "bench/BareClient.h"
#include "core/KelpoAdmin.h"
#include "core/NDM.h"
#include "platform/FbStatement.h"
#include "platform/Messenger.h"
#include "timeseries/F_Timeline.h"
#include "timeseries/Messwerte.h"
#include "timeseries/TimelineCharts.h"

#include <ibase.h>

#include <QApplication>
#include <QChartView>
#include <QGraphicsItem>
#include <QLogValueAxis>
#include <QPainter>
#include <QStyleOptionGraphicsItem>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <algorithm>
#include <cmath>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iostream>
#include <malloc.h>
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
    benchrounds::require(chart.line(0).size() == std::size_t(kReadings), "the band holds every reading");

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
    TChannelCaptions captions;
    return bareWindowRead(b, "ST_11116_TIME, ST_11150_VALUE, ST_11130_CAPTION", {&time, &value, &caption}, nulls,
                          [&] {
        TReadingPoint p;
        p.timeMs = (qint64(time.timestamp_date) - 40587) * 86400000 + time.timestamp_time / 10;
        p.hasValue = nulls[1] >= 0;
        p.value = p.hasValue ? value : 0;
        if (nulls[2] >= 0)
            p.channel = captions.indexOf(QByteArrayView(caption.text, caption.length));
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

// ---- calculate ----------------------------------------------------------------

// Series 1 with two samples, each with one import of `perLink` readings of
// 16 channels at 1 Hz from kStart, made by the engine (fast enough for
// millions of readings). Sample 1's link takes the first half of each
// import's readings by its window, sample 2's link all of its own.
constexpr int kLinks = 2;

void storeCalculateSeries(const QString& path, long long perLink, int links = kLinks)
{
    kelpo::KelpoAdmin::createMainDatabase(path, false);
    fb::Attachment att;
    att.attach(params(path));
    fb::Transaction tr(att);
    tr.start();
    for (int sid = 1; sid <= links; ++sid) {
        fb::Statement head(tr);
        head.setSql(QStringLiteral("INSERT INTO ST_11000 (ST_11001_MID, ST_11002_IMID, ST_11003_SID) VALUES (1, ?, ?)"));
        head.setParam(0, sid);
        head.setParam(1, sid);
        head.execute();
        fb::Statement st(tr);
        st.setSql(QStringLiteral(
            "EXECUTE BLOCK (N INTEGER = ?, IMID INTEGER = ?, T0 TIMESTAMP = ?) AS\n"
            "DECLARE I INTEGER = 0;\n"
            "DECLARE T TIMESTAMP;\n"
            "BEGIN\n"
            "  WHILE (I < N) DO BEGIN\n"
            "    T = DATEADD(I / 16 SECOND TO T0);\n"
            "    INSERT INTO ST_11100 (ST_11101_MID, ST_11102_IMID, ST_11103_RSID, ST_11104_ISID, ST_11115_DATE,\n"
            "      ST_11116_TIME, ST_11120_PCLASS, ST_11130_CAPTION, ST_11131_CAPGROUP, ST_11140_P_SIZE,\n"
            "      ST_11141_P_SIZE_UNIT, ST_11150_VALUE, ST_11151_VALUE_UNIT, ST_11161_DN_FACTOR)\n"
            "    VALUES (1, :IMID, :I + 1, MOD(:I, 16), CAST(:T AS DATE), :T, 3, ((MOD(:I, 16) + 1) * 10) || ' nm', 1,\n"
            "      0.1 * (MOD(:I, 16) + 1), 140,\n"
            "      IIF(MOD(:I, 9973) = 0, NULL, 100 * POWER(10, MOD(CAST(:I AS BIGINT) * 7919, 3000) / 1000e0)),\n"
            "      162, 1.0);\n"
            "    I = I + 1;\n"
            "  END\n"
            "END"));
        st.setParam(0, qlonglong(perLink));
        st.setParam(1, sid);
        st.setParam(2, kStart);
        st.execute();
    }
    tr.commit();
}

QString stamp(const QDateTime& t)
{
    return t.toString(QStringLiteral("dd.MM.yyyy HH:mm:ss"));
}

// The links as the window hands them to Calculate: the point's window, the
// sample, the point's link row and activity.
std::vector<TEvaluationLink> calculateLinks(long long perLink)
{
    const int seconds = int(perLink / kChannels);
    return {{stamp(kStart), stamp(kStart.addSecs(seconds / 2 - 1)), 1, 1, 4, 1},
            {stamp(kStart), stamp(kStart.addSecs(seconds)), 2, 1, 5, 2}};
}

long long calculateRows(long long perLink)
{
    return perLink / 2 + perLink;
}

// Calculate's copy as the button runs it: the count of the series' rows
// for the evaluation number, then the copy with a progress that lets the
// window paint. The rows stored.
long long calculateCopy(const std::vector<TEvaluationLink>& links)
{
    TMesswerteBerech berech;
    const int evaluation = berech.anzahl_Auswertungen(QStringLiteral("1")) + 1;
    return berech.copy_Messdaten(links, QStringLiteral("1"), evaluation, [](int, qsizetype) {
        QCoreApplication::processEvents();
        return true;
    });
}

// The reference: the engine copies the same rows inside one statement, the
// links one after the other, with nothing between its reads and writes.
std::string engineCopySql(const std::vector<TEvaluationLink>& links)
{
    std::string sql = "EXECUTE BLOCK AS\n"
                      "DECLARE RID INTEGER = 0;\n"
                      "BEGIN\n"
                      "  DELETE FROM ST_15000 WHERE ST_15001_MID = 1;\n";
    const auto ts = [](const QString& t) {
        const QDateTime d = QDateTime::fromString(t, QStringLiteral("dd.MM.yyyy HH:mm:ss"));
        return "TIMESTAMP '" + d.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")).toStdString() + "'";
    };
    for (const TEvaluationLink& l : links) {
        sql += "  FOR SELECT ST_11115_DATE, ST_11116_TIME, ST_11120_PCLASS, ST_11130_CAPTION, ST_11131_CAPGROUP,\n"
               "      ST_11140_P_SIZE, ST_11141_P_SIZE_UNIT, ST_11150_VALUE, ST_11151_VALUE_UNIT, ST_11161_DN_FACTOR\n"
               "    FROM ST_11100 WHERE ST_11101_MID = 1 AND ST_11102_IMID = " +
               std::to_string(l.sid) + " AND ST_11116_TIME BETWEEN " + ts(l.timestart) + " AND " + ts(l.timestop) +
               "\n    ORDER BY ST_11116_TIME AS CURSOR C DO BEGIN\n"
               "    INSERT INTO ST_15000 VALUES (1, 1, :RID, " +
               std::to_string(l.aidLinkRid) + ", " + std::to_string(l.aid) +
               ", C.ST_11115_DATE, C.ST_11116_TIME, C.ST_11120_PCLASS, C.ST_11130_CAPTION, C.ST_11131_CAPGROUP,\n"
               "      C.ST_11140_P_SIZE, C.ST_11141_P_SIZE_UNIT, C.ST_11150_VALUE, C.ST_11151_VALUE_UNIT, "
               "C.ST_11161_DN_FACTOR);\n"
               "    RID = RID + 1;\n"
               "  END\n";
    }
    return sql + "END";
}

long long engineCopy(Bare& b, const std::string& sql)
{
    b.start(false);
    isc_dsql_execute_immediate(b.st, &b.db, &b.tr, 0, sql.c_str(), 3, nullptr);
    b.check();
    b.commit();
    return -1;   // counted by the check
}

// The series' evaluation rows: their number and a digest of every column
// of every row with its row id, so that two copies compare row for row.
std::pair<long long, long long> evaluationDigest(const QString& path)
{
    Bare b(path);
    b.start(true);
    isc_stmt_handle stmt = 0;
    isc_dsql_allocate_statement(b.st, &b.db, &stmt);
    b.check();
    auto* out = static_cast<XSQLDA*>(calloc(1, XSQLDA_LENGTH(2)));
    out->version = SQLDA_VERSION1;
    out->sqln = 2;
    const char* sql =
        "SELECT COUNT(*), SUM(MOD(HASH(ST_15002_EVALUATION || '|' || ST_15003_RID || '|' || "
        "COALESCE(ST_15005_AID_LINK_RID, '-') || '|' || COALESCE(ST_15006_AID, '-') || '|' || "
        "COALESCE(ST_15009_DATE, '-') || '|' || COALESCE(ST_15010_TIME, '-') || '|' || "
        "COALESCE(ST_15020_PCLASS, '-') || '|' || COALESCE(ST_15030_CAPTION, '-') || '|' || "
        "COALESCE(ST_15031_CAPGROUP, '-') || '|' || COALESCE(ST_15040_P_SIZE, '-') || '|' || "
        "COALESCE(ST_15041_P_SIZE_UNIT, '-') || '|' || COALESCE(ST_15050_VALUE, '-') || '|' || "
        "COALESCE(ST_15051_VALUE_UNIT, '-') || '|' || COALESCE(ST_15061_DN_FACTOR, '-')), 1000000007)) "
        "FROM ST_15000 WHERE ST_15001_MID = 1";
    isc_dsql_prepare(b.st, &b.tr, &stmt, 0, sql, 3, out);
    b.check();
    ISC_INT64 rows = 0, digest = 0;
    short nulls[2] = {};
    out->sqlvar[0].sqldata = reinterpret_cast<char*>(&rows);
    out->sqlvar[0].sqltype = SQL_INT64 + 1;
    out->sqlvar[0].sqlind = &nulls[0];
    out->sqlvar[1].sqldata = reinterpret_cast<char*>(&digest);
    out->sqlvar[1].sqltype = SQL_INT64 + 1;
    out->sqlvar[1].sqlscale = 0;
    out->sqlvar[1].sqlind = &nulls[1];
    isc_dsql_execute(b.st, &b.tr, &stmt, 1, nullptr);
    b.check();
    isc_dsql_fetch(b.st, &stmt, 1, out);
    b.check();
    isc_dsql_free_statement(b.st, &stmt, DSQL_drop);
    free(out);
    b.commit();
    return {rows, nulls[1] < 0 ? 0 : digest};
}

// Empties the series' evaluation rows and lets the engine collect them, so
// that each side starts from the same state.
void clearEvaluation(const QString& path)
{
    Bare b(path);
    b.start(false);
    isc_dsql_execute_immediate(b.st, &b.db, &b.tr, 0, "DELETE FROM ST_15000", 3, nullptr);
    b.check();
    b.commit();
    b.start(true);
    isc_dsql_execute_immediate(b.st, &b.db, &b.tr, 0,
                               "EXECUTE BLOCK AS DECLARE N INTEGER; BEGIN SELECT COUNT(*) FROM ST_15000 INTO :N; END",
                               3, nullptr);
    b.check();
    b.commit();
}

benchrounds::Figure calculate(const QString& folder)
{
    const long long perLink = kReadings / 2;
    const QString path = folder + QStringLiteral("/calculate.fdb");
    storeCalculateSeries(path, perLink);
    NDM->IBDb1.setParams(params(path));
    const std::vector<TEvaluationLink> links = calculateLinks(perLink);
    const long long rows = calculateRows(perLink);
    const std::string sql = engineCopySql(links);
    std::unique_ptr<Bare> bare;
    std::pair<long long, long long> first{-1, 0};
    // Each side's rows: the count, and the same digest as every other run.
    const auto same = [&] {
        const auto d = evaluationDigest(path);
        if (first.first < 0)
            first = d;
        return d == first ? d.first : -d.first;
    };
    const benchrounds::Side ours{[&] {
                                     clearEvaluation(path);
                                     NDM->IBDb1.connect();
                                 },
                                 [&] { return calculateCopy(links); },
                                 [&] {
                                     NDM->disconnect();
                                     return same();
                                 }};
    const benchrounds::Side engine{[&] {
                                       clearEvaluation(path);
                                       bare = std::make_unique<Bare>(path);
                                   },
                                   [&] {
                                       engineCopy(*bare, sql);
                                       return rows;
                                   },
                                   [&] {
                                       bare.reset();
                                       return same();
                                   }};
    return benchrounds::measure("calculate", kRounds, rows, engine, ours, "engine copy", "calculate");
}

// ---- calculate memory -------------------------------------------------------

long long statusKb(const char* key)
{
    QFile f(QStringLiteral("/proc/self/status"));
    if (!f.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray& line : f.readAll().split('\n'))
        if (line.startsWith(key))
            return line.mid(qsizetype(std::strlen(key))).trimmed().split(' ').front().toLongLong();
    return -1;
}

// In a child process of its own: Calculate's copy of the series at `path`
// with perLink readings per link; prints the rows stored, the resident
// memory once attached (the base) and the peak from then on, in kB.
int calculateChild(const QString& path, long long perLink)
{
    NDM = new TNDM;
    NDM->IBDb1.setParams(params(path));
    NDM->IBDb1.connect();
    // The peak counts from here: the process's start-up is no part of it.
    std::ofstream("/proc/self/clear_refs") << "5";
    const long long before = statusKb("VmRSS:");
    const long long rows = calculateCopy(calculateLinks(perLink));
    NDM->disconnect();
    std::printf("%lld %lld %lld\n", rows, before, statusKb("VmHWM:"));
    return rows == calculateRows(perLink) ? 0 : 1;
}

struct Peak {
    double baseKb;
    double peakKb;
    double growthKb() const { return peakKb - baseKb; }
};

// Calculate's copy of the series at `path` in a fresh process.
Peak calculateInChild(const QString& path, long long perLink, const char* label)
{
    QProcess child;
    child.start(QCoreApplication::applicationFilePath(),
                {QStringLiteral("--calculate-child"), path, QString::number(perLink)});
    benchrounds::require(child.waitForFinished(-1) && child.exitCode() == 0,
                         "calculate memory: the child failed: " + child.readAllStandardError().toStdString());
    const QList<QByteArray> v = child.readAllStandardOutput().trimmed().split(' ');
    benchrounds::require(v.size() == 3 && v[0].toLongLong() == calculateRows(perLink),
                         "calculate memory: the child stored the wrong number of rows");
    const Peak p{v[1].toDouble(), v[2].toDouble()};
    std::printf("calculate memory %s: %lld readings, %lld rows copied, %.1f MB once attached, peak %.1f MB, "
                "%.1f MB above the base\n",
                label, 2 * perLink, v[0].toLongLong(), p.baseKb / 1024, p.peakKb / 1024, p.growthKb() / 1024);
    return p;
}

// The memory Calculate's copy takes above the attached process (its base:
// the program, the client library and the engine), at 4 times the readings
// against the readings once; then the peak at issue 51's size.
benchrounds::Figure calculateMemory(const QString& folder)
{
    benchrounds::Figure f{"calculate memory", {}, "at most 1.2 (memory above the base at 4x over 1x)"};
    const long long base = kReadings / 2;
    for (int scale : {1, 4})
        storeCalculateSeries(folder + QStringLiteral("/memory%1.fdb").arg(scale), base * scale);
    for (int round = 0; round < 3; ++round) {
        double growth[2];
        for (int k = 0; k < 2; ++k) {
            const int s = round % 2 == 0 ? k : 1 - k;
            const int scale = s == 0 ? 1 : 4;
            growth[s] = calculateInChild(folder + QStringLiteral("/memory%1.fdb").arg(scale), base * scale,
                                         scale == 1 ? "1x" : "4x")
                            .growthKb();
        }
        f.ratios.push_back(growth[1] / growth[0]);
    }
    for (int scale : {1, 4})
        QFile::remove(folder + QStringLiteral("/memory%1.fdb").arg(scale));
    return f;
}

// The whole process's peak with 5 million readings in the series, one run
// (the series alone takes a minute to make).
void calculateMemoryAtFiveMillion(const QString& folder)
{
    constexpr long long kFiveMillion = 5000000;
    const QString path = folder + QStringLiteral("/memory5m.fdb");
    storeCalculateSeries(path, kFiveMillion / kLinks);
    const Peak p = calculateInChild(path, kFiveMillion / kLinks, "at 5 million readings");
    QFile::remove(path);
    std::printf("calculate memory at 5 million readings: peak %.1f MB (target: below 100 MB)\n", p.peakKb / 1024);
}

// ---- timeline read memory ---------------------------------------------------

// In a child process of its own: the timeline window's Select drawing one
// sample link whose window holds the `readings` readings of sample 1 (as
// loading the series leaves its bar), the line, its statistics and its band
// made; prints the readings drawn, the resident memory before Select (the
// base: attached, the window made) and after it (both after giving freed
// heap back to the system), and the peak from the base on, in kB.
int timelineMemoryChild(const QString& path, long long readings)
{
    kelpo::ScriptedMessenger quiet;
    NDM = new TNDM;
    NDM->IBDb1.setParams(params(path));
    NDM->IBDb1.connect();
    TF_Timeline window;
    window.resize(1024, 695);
    TPoints point;
    point.mST_3101_MID = 1;
    point.mST_3103_SID = 1;
    point.mST_3104_AID_LINK_RID = 1;
    point.mST_3105_AID = 1;
    point.mST_3125_AC_TIMESTART = stamp(kStart);
    point.mST_3126_AC_TIMESTOP = stamp(kStart.addSecs(int(readings / kChannels)));
    auto bar = std::make_unique<TGantItem>();
    bar->Lfdnr = QStringLiteral("1");
    bar->start = kStart;
    bar->stop = kStart.addSecs(int(readings / kChannels));
    bar->Datestart = stamp(bar->start);
    bar->Datestop = stamp(bar->stop);
    bar->Text = QStringLiteral("[1.1] Sample link (01.03 06:00-01.03 14:00)");
    bar->Text_ohne_Zeit = QStringLiteral("[1.1] Sample link ");
    bar->Farbe = QStringLiteral("23000");
    bar->kind = TBarKind::SamplePoint;
    bar->link = TSampleLink{1, 1, point};
    window.liste_Gant.push_back(std::move(bar));
    // The engine reads the readings once before the base is taken: its page
    // cache (a fixed number of pages) then holds what it will hold, and the
    // figure counts what Select holds.
    struct Count : TReadingSink {
        long long n = 0;
        void add(const TReadingPoint&) override { ++n; }
    } counted;
    TMesswert::readPoints(point.mST_3125_AC_TIMESTART, point.mST_3126_AC_TIMESTOP, 1, 1, counted);
    malloc_trim(0);
    std::ofstream("/proc/self/clear_refs") << "5";
    const long long before = statusKb("VmRSS:");
    window.Btn_SelectClick();
    for (int i = 0; i < 3; ++i)
        QCoreApplication::processEvents();
    const long long drawn = window.Chart2->lineCount() == 1 ? (long long)window.Chart2->line(0).size() : 0;
    malloc_trim(0);
    const long long after = statusKb("VmRSS:");
    const long long peak = statusKb("VmHWM:");
    NDM->disconnect();
    std::printf("%lld %lld %lld %lld\n", drawn, before, after, peak);
    return drawn == readings ? 0 : 1;
}

struct Held {
    double baseKb, afterKb, peakKb;
    double heldKb() const { return afterKb - baseKb; }
};

Held timelineMemoryInChild(const QString& path, long long readings, const char* label)
{
    QProcess child;
    child.start(QCoreApplication::applicationFilePath(),
                {QStringLiteral("--timeline-memory-child"), path, QString::number(readings)});
    benchrounds::require(child.waitForFinished(-1) && child.exitCode() == 0,
                         "timeline read memory: the child failed: " + child.readAllStandardError().toStdString());
    const QList<QByteArray> v = child.readAllStandardOutput().trimmed().split(' ');
    benchrounds::require(v.size() == 4 && v[0].toLongLong() == readings,
                         "timeline read memory: the child drew the wrong number of readings");
    const Held h{v[1].toDouble(), v[2].toDouble(), v[3].toDouble()};
    std::printf("timeline read memory %s: %lld readings drawn, %.1f MB before Select, %.1f MB held after it "
                "(%.1f bytes a reading), peak %.1f MB above the base (%.1f bytes a reading)\n",
                label, readings, h.baseKb / 1024, h.heldKb() / 1024, h.heldKb() * 1024 / double(readings),
                (h.peakKb - h.baseKb) / 1024, (h.peakKb - h.baseKb) * 1024 / double(readings));
    return h;
}

// The resident memory Select holds above the window's base once it has
// drawn a sample link (the line, its statistics, its band), at 8 times the
// readings against 8 times that at the readings once (fresh processes,
// three rounds).
benchrounds::Figure timelineReadMemory(const QString& folder)
{
    benchrounds::Figure f{"timeline read memory", {}, "at most 1.1 (memory above the base at 8x over 8 times 1x)"};
    for (int scale : {1, 8})
        storeCalculateSeries(folder + QStringLiteral("/select%1.fdb").arg(scale), kReadings * scale, 1);
    double perReading = 0, further = 0;
    for (int round = 0; round < 3; ++round) {
        double held[2];
        for (int k = 0; k < 2; ++k) {
            const int s = round % 2 == 0 ? k : 1 - k;
            const int scale = s == 0 ? 1 : 8;
            held[s] = timelineMemoryInChild(folder + QStringLiteral("/select%1.fdb").arg(scale), kReadings * scale,
                                            scale == 1 ? "1x" : "8x")
                          .heldKb();
        }
        f.ratios.push_back(held[1] / (8 * held[0]));
        perReading = std::max(perReading, held[1] * 1024 / double(8 * kReadings));
        further = std::max(further, (held[1] - held[0]) * 1024 / double(7 * kReadings));
    }
    for (int scale : {1, 8})
        QFile::remove(folder + QStringLiteral("/select%1.fdb").arg(scale));
    // What a reading costs: what 7 times the readings more hold over 1x (the
    // window's own objects, the same at both sizes, left out); and the
    // whole held at 8x over its readings.
    std::printf("timeline read memory: %.1f bytes a reading (the growth from 1x to 8x over the readings added; "
                "target: at most 16), %.1f bytes a reading with the band and grids at 8x\n",
                further, perReading);
    return f;
}

// ---- calculate after a kill --------------------------------------------------

// In a child process of its own: Calculate's copy of the series at `path`,
// killed (SIGKILL, as a crash or a kill from the task manager) once half of
// its rows are copied and before it commits.
int calculateKilledChild(const QString& path, long long perLink)
{
    NDM = new TNDM;
    NDM->IBDb1.setParams(params(path));
    NDM->IBDb1.connect();
    TMesswerteBerech berech;
    const int evaluation = berech.anzahl_Auswertungen(QStringLiteral("1")) + 1;
    const long long half = calculateRows(perLink) / 2;
    berech.copy_Messdaten(calculateLinks(perLink), QStringLiteral("1"), evaluation, [&](int, qsizetype rows) {
        if (rows >= half) {
            std::fflush(stdout);
            ::raise(SIGKILL);
        }
        return true;
    });
    return 2;   // not reached: the copy had no rows to copy
}

void killCalculate(const QString& path, long long perLink)
{
    benchrounds::runKilledChild({QStringLiteral("--calculate-killed"), path, QString::number(perLink)},
                                "calculate after a kill");
}

benchrounds::Figure calculateAfterKill(const QString& folder, long long perLink)
{
    // What a kill leaves stays in the database (the index entries of the
    // killed copy's rows): every run starts from a fresh copy of the series.
    // The marks of killed copies in a program folder of this run's own.
    const QByteArray home = qgetenv("KELPO_HOME");
    qputenv("KELPO_HOME", folder.toLocal8Bit());
    const QString series = folder + QStringLiteral("/killed-series.fdb");
    const QString path = folder + QStringLiteral("/killed.fdb");
    storeCalculateSeries(series, perLink);
    NDM->IBDb1.setParams(params(path));
    const std::vector<TEvaluationLink> links = calculateLinks(perLink);
    const long long rows = calculateRows(perLink);
    // Both sides find the previous Calculate's rows committed; the killed
    // side also finds what the killed copy left.
    const auto previous = [&] {
        QFile::remove(path);
        benchrounds::require(QFile::copy(series, path), "calculate after a kill: no copy of the series");
        NDM->IBDb1.connect();
        benchrounds::require(calculateCopy(links) == rows, "calculate after a kill: the previous copy failed");
        NDM->disconnect();
    };
    const auto stored = [&] {
        NDM->disconnect();
        return evaluationDigest(path).first;
    };
    // Timed from the attach on: after a kill the repair runs there.
    const auto attachAndCopy = [&] {
        NDM->IBDb1.connect();
        return calculateCopy(links);
    };
    const benchrounds::Side clean{previous, attachAndCopy, stored};
    const benchrounds::Side killed{[&] {
                                       previous();
                                       killCalculate(path, perLink);
                                   },
                                   attachAndCopy, stored};
    benchrounds::Figure f =
        benchrounds::measure("calculate after a kill", 3, rows, killed, clean, "after a kill", "clean");
    f.target = "at most 2";
    QFile::remove(path);
    QFile::remove(series);
    qputenv("KELPO_HOME", home);
    return f;
}

} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    if (argc == 4 && std::strcmp(argv[1], "--calculate-child") == 0)
        return calculateChild(QString::fromLocal8Bit(argv[2]), std::atoll(argv[3]));
    if (argc == 4 && std::strcmp(argv[1], "--timeline-memory-child") == 0)
        return timelineMemoryChild(QString::fromLocal8Bit(argv[2]), std::atoll(argv[3]));
    if (argc == 4 && std::strcmp(argv[1], "--calculate-killed") == 0)
        return calculateKilledChild(QString::fromLocal8Bit(argv[2]), std::atoll(argv[3]));
    QTemporaryDir dir(benchrounds::ramFolderTemplate());
    try {
        if (argc == 2 && std::strcmp(argv[1], "--timeline-read-memory") == 0) {
            timelineReadMemory(dir.path()).print();
            return 0;
        }
        if (argc == 2 && std::strcmp(argv[1], "--calculate-after-a-kill") == 0) {
            NDM = new TNDM;
            calculateAfterKill(dir.path(), kReadings / 2).print();
            return 0;
        }
        const std::vector<TReadingPoint> readings = shift();
        std::vector<benchrounds::Figure> figures;
        figures.push_back(chartPaint(readings));
        figures.push_back(timelineRead(dir.path(), readings));
        figures.push_back(timelineReadMemory(dir.path()));
        figures.push_back(calculate(dir.path()));
        figures.push_back(calculateMemory(dir.path()));
        figures.push_back(calculateAfterKill(dir.path(), kReadings / 2));
        for (const auto& f : figures)
            f.print();
        calculateMemoryAtFiveMillion(dir.path());
    } catch (const std::exception& e) {
        std::fflush(stdout);
        std::fprintf(stderr, "timeline_bench: %s\n", e.what());
        return 1;
    }
    return 0;
}
