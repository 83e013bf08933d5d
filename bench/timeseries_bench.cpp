// The raw-data import against a bare prepared insert: a generated shift of a
// 16-channel device at 1 Hz (28,800 lines, 460,800 readings) read with the
// demo size-channel mask and stored by the import, and the same readings,
// parsed beforehand, through one prepared insert in one transaction. Each
// side runs on a fresh copy of the demo database, interleaved; the best run
// of each counts. Times are the process's CPU time (wall time is printed
// too), and the databases live in /dev/shm where there is one: on a shared
// machine wall time and disk flushes measure the neighbours' work. Prints
// the parse throughput and, last, the import ratio (bare time / import time).
#include "core/KelpoAdmin.h"
#include "core/NDM.h"
#include "platform/AdminCredentials.h"
#include "platform/FbStatement.h"
#include "timeseries/ImpDescData.h"
#include "timeseries/RawImport.h"
#include "timeseries/ReadingValues.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QElapsedTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <algorithm>
#include <ctime>
#include <cstdio>
#include <iostream>
#include <vector>

namespace {

constexpr int kLines = 28800;
constexpr int kChannels = 16;
constexpr int kRuns = 5;

// Seconds of CPU time of the whole process (the embedded engine's threads too).
double cpuSeconds()
{
    timespec ts{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &ts);
    return ts.tv_sec + ts.tv_nsec / 1e9;
}

struct Took {
    double cpu = 0;
    double wall = 0;
};

class Stopwatch {
public:
    Stopwatch() { restart(); }
    void restart()
    {
        wall_.start();
        cpu_ = cpuSeconds();
    }
    Took took() const { return {cpuSeconds() - cpu_, wall_.elapsed() / 1000.0}; }

private:
    QElapsedTimer wall_;
    double cpu_ = 0;
};

QByteArray shiftFile()
{
    QByteArray raw = "Instrument;PC-16\r\nSerial;PC-2024-003\r\n\r\nDate;Time";
    for (int c = 0; c < kChannels; ++c)
        raw += ";" + QByteArray::number(10.0 * (c + 1), 'f', 1) + " nm";
    raw += "\r\n";
    const QDateTime start(QDate(2024, 3, 1), QTime(6, 0));
    char buf[32];
    for (int i = 0; i < kLines; ++i) {
        const QDateTime t = start.addSecs(i);
        raw += t.toString(QStringLiteral("dd.MM.yyyy;HH:mm:ss")).toLatin1();
        for (int c = 0; c < kChannels; ++c) {
            std::snprintf(buf, sizeof buf, ";%d,%d", 1000 + (i * 7 + c * 13) % 5000, (i + c) % 10);
            raw += buf;
        }
        raw += "\r\n";
    }
    return raw;
}

fb::ConnectParams params(const QString& path)
{
    return {path, kelpo::adminUser(), kelpo::adminPassword(), QStringLiteral("UTF8"), 3};
}

QString copyOf(const QString& templ, const QString& folder, int n)
{
    const QString path = folder + QStringLiteral("/run%1.fdb").arg(n);
    QFile::remove(path);
    if (!QFile::copy(templ, path))
        throw std::runtime_error("copy failed");
    QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner);
    return path;
}

void connectNdm(const QString& path)
{
    NDM->disconnect();
    NDM->IBDb1.setParams(params(path));
    NDM->IBDb1.connect();
}

TImpDescData description()
{
    TImpDescData d;
    d.lang = QStringLiteral("1");
    if (!d.SetMAskCodeINFOFromDB(QStringLiteral("3")))
        throw std::runtime_error("no demo masks");
    d.SetMASKFromREC(1);
    d.ST_11001_MID = QStringLiteral("1");
    d.ST_11003_SID = QStringLiteral("1");
    d.ST_11002_IMID = QStringLiteral("0");
    d.DELIMITER = QStringLiteral(";");
    d.SAMPLEDATE = QStringLiteral("01.03.2024");
    return d;
}

// One reading as the bare insert binds it.
struct Reading {
    int rsid;
    QDate date;
    QDateTime stamp;
    int channel;
    double value;
};

std::vector<Reading> parsedReadings(const QByteArray& raw)
{
    std::vector<Reading> out;
    out.reserve(size_t(kLines) * kChannels);
    const QList<QByteArray> lines = raw.split('\n');
    int rsid = 0;
    for (int i = 4; i < 4 + kLines; ++i) {
        const QList<QByteArray> f = lines[i].trimmed().split(';');
        const QDate date = QDate::fromString(QString::fromLatin1(f[0]), QStringLiteral("dd.MM.yyyy"));
        const QDateTime stamp(date, QTime::fromString(QString::fromLatin1(f[1]), QStringLiteral("HH:mm:ss")));
        for (int c = 0; c < kChannels; ++c) {
            QByteArray v = f[2 + c];
            v.replace(',', '.');
            out.push_back({++rsid, date, stamp, c, v.toDouble()});
        }
    }
    return out;
}

Took bareStore(const QString& path, const std::vector<Reading>& readings, const QStringList& captions)
{
    fb::Attachment att;
    att.attach(params(path));
    Stopwatch t;
    {
        fb::Transaction tr(att);
        tr.start();
        fb::Statement st(tr);
        st.setSql(QStringLiteral("INSERT INTO ST_11100 (ST_11101_MID, ST_11102_IMID, ST_11103_RSID, ST_11104_ISID, "
                                 "ST_11105_MARKER, ST_11115_DATE, ST_11116_TIME, ST_11120_PCLASS, ST_11130_CAPTION, "
                                 "ST_11131_CAPGROUP, ST_11140_P_SIZE, ST_11141_P_SIZE_UNIT, ST_11150_VALUE, "
                                 "ST_11151_VALUE_UNIT, ST_11161_DN_FACTOR) "
                                 "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"));
        st.prepare();
        st.setParam(0, 1);
        st.setParam(1, 0);
        st.setParam(3, 0);
        st.setParam(4, QVariant());
        st.setParam(7, 0);
        st.setParam(9, QVariant());
        st.setParam(11, 510);
        st.setParam(13, 400);
        st.setParam(14, QVariant());
        for (const Reading& r : readings) {
            st.setParam(2, r.rsid);
            st.setParam(5, r.date);
            st.setParam(6, r.stamp);
            st.setParam(8, captions[r.channel]);
            st.setParam(10, 10.0 * (r.channel + 1));
            st.setParam(12, r.value);
            st.execute();
        }
        tr.commit();
    }
    return t.took();
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    QTemporaryDir dir(QFileInfo(QStringLiteral("/dev/shm")).isWritable()
                          ? QStringLiteral("/dev/shm/kelpo-bench-XXXXXX")
                          : QDir::tempPath() + QStringLiteral("/kelpo-bench-XXXXXX"));
    const QString templ = dir.path() + QStringLiteral("/demo.fdb");
    kelpo::KelpoAdmin::createMainDatabase(templ, true);
    NDM = new TNDM;

    const QByteArray raw = shiftFile();
    const std::vector<Reading> readings = parsedReadings(raw);
    QStringList captions;
    for (int c = 0; c < kChannels; ++c)
        captions << QString::number(10.0 * (c + 1), 'f', 1) + QStringLiteral(" nm");

    double bestParse = 1e9, bestImport = 1e9, bestBare = 1e9;
    int n = 0;
    for (int run = 0; run < kRuns; ++run) {
        const Took bare = bareStore(copyOf(templ, dir.path(), ++n), readings, captions);
        bestBare = std::min(bestBare, bare.cpu);

        connectNdm(copyOf(templ, dir.path(), ++n));
        const TImpDescData d = description();
        Stopwatch t;
        TRawImport import;
        if (import.open(d, raw) != TRawImport::Success)
            throw std::runtime_error(import.message().toStdString());
        if (!import.load() || import.loadCount() != kLines * kChannels)
            throw std::runtime_error("load");
        const Took total = t.took();

        // Reading alone: the file opened and every line split and its values read.
        t.restart();
        TRawImport reader;
        reader.open(d, raw);
        double sum = 0;
        for (int i = 0; i < reader.dataLineCount(); ++i) {
            const QStringList f = reader.dataFields(i);
            for (int c = 2; c < f.size(); ++c) {
                double v = 0;
                kelpo::readings::parseNumber(f[c], v);
                sum += v;
            }
        }
        const double parse = t.took().cpu;
        if (sum <= 0)
            throw std::runtime_error("parse");
        NDM->disconnect();
        bestParse = std::min(bestParse, parse);
        bestImport = std::min(bestImport, total.cpu);
        std::cout << "run " << run + 1 << ": bare " << bare.cpu << " s CPU (" << bare.wall << " s wall), import "
                  << total.cpu << " s CPU (" << total.wall << " s wall), reading alone " << parse << " s CPU\n";
    }
    std::cout << "lines: " << kLines << ", readings: " << kLines * kChannels << ", file: " << raw.size() << " bytes\n";
    std::cout << "parse throughput: " << kLines / bestParse << " lines/s, " << raw.size() / bestParse / 1e6
              << " MB/s\n";
    std::cout << "bare insert: " << bestBare << " s CPU, import: " << bestImport << " s CPU\n";
    std::cout << "import ratio: " << bestBare / bestImport << "\n";
    return 0;
}
