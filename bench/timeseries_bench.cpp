// The raw-data import against the strongest reference of the same work: a
// generated shift of a 16-channel device at 1 Hz (28,800 lines, 460,800
// readings) read with the demo size-channel mask and stored by the import
// (TRawImport::open and load: the file opened, parsed and stored, as the
// raw-data tab does), against the same readings, parsed beforehand, stored
// through the import's own EXECUTE BLOCK statement text straight through
// the client API at 32, 64 and 128 readings per execute, the statements
// prepared before the timing; the fastest of the three over the rounds
// (lowest median) is the reference ("import ratio", its time / the import's
// time in each round).
// "import limit ratio", target at least 0.8: the same rows made inside the
// engine by one EXECUTE BLOCK loop (no client transfer, prepared before the
// timing) against the import (loop time / import time), the strongest way
// this design has to write them. Every side attaches outside the timing, each on a fresh copy of the
// demo database in a RAM folder, alternating within each round; the rows
// written are compared column by column (counts, sums, extremes) before a
// ratio is printed. Times are CPU time of the process.
//
// Memory: each measurement runs in a process of its own (this program with
// --memory), attached and warmed by a reference store of one shift, so that
// the engine's cache is part of the base. The peak resident memory above that
// base while the file is read into memory and imported, divided by the
// file's size, for one shift and for four.
//
// "import after a kill", target at most 2: the attach and the import of the
// shift as the raw-data tab runs it after the same import was killed
// halfway (SIGKILL from its progress once half of the lines are stored,
// before its commit, in a child process: a crash or a kill from the task
// manager), the rebuild of the indexes the killed one left at the attach
// included, against the same attach and import on a database no import was
// killed on. Both sides start from a fresh copy of one database whose
// readings table holds another series' shift, so that the rebuild has
// stored rows to read as a user's database has; the killed side also finds
// what the kill left (the engine keeps the index entries of the killed
// import's rows). The rebuild reads every stored reading, so the figure
// grows with the readings the table holds besides the file's.
// `timeseries_bench --import-after-a-kill` runs this figure alone.
#include "bench/AlternatingRounds.h"
#include "bench/BareClient.h"
#include "core/KelpoAdmin.h"
#include "core/NDM.h"
#include "platform/AdminCredentials.h"
#include "platform/FbStatement.h"
#include "timeseries/ImpDescData.h"
#include "timeseries/RawImport.h"
#include "timeseries/ReadingBatch.h"

#include <ibase.h>

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iostream>
#include <memory>
#include <sstream>
#include <vector>

namespace {

constexpr int kShiftLines = 28800;
constexpr int kChannels = 16;
constexpr int kRounds = 5;
constexpr int kMemoryRounds = 3;
// The reference's readings per execute, the best of which counts.
constexpr int kReferenceRows[] = {32, 64, 128};
constexpr int kJulianOffset = 2400001;

QByteArray rawFile(int lines)
{
    QByteArray raw = "Instrument;PC-16\r\nSerial;PC-2024-003\r\n\r\nDate;Time";
    for (int c = 0; c < kChannels; ++c)
        raw += ";" + QByteArray::number(10.0 * (c + 1), 'f', 1) + " nm";
    raw += "\r\n";
    raw.reserve(raw.size() + qsizetype(lines) * 130);
    const QDateTime start(QDate(2024, 3, 1), QTime(6, 0), Qt::UTC);
    char buf[32];
    for (int i = 0; i < lines; ++i) {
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

QStringList captions()
{
    QStringList out;
    for (int c = 0; c < kChannels; ++c)
        out << QString::number(10.0 * (c + 1), 'f', 1) + QStringLiteral(" nm");
    return out;
}

fb::ConnectParams params(const QString& path)
{
    return {path, kelpo::adminUser(), kelpo::adminPassword(), QStringLiteral("UTF8"), 3};
}

QString copyOf(const QString& templ, const QString& folder, const QString& name)
{
    const QString path = folder + QLatin1Char('/') + name + QStringLiteral(".fdb");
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

TImpDescData description(int mid)
{
    TImpDescData d;
    d.lang = QStringLiteral("1");
    if (!d.SetMAskCodeINFOFromDB(QStringLiteral("3")))
        throw std::runtime_error("no demo masks");
    d.SetMASKFromREC(1);
    d.ST_11001_MID = QString::number(mid);
    d.ST_11003_SID = QStringLiteral("1");
    d.ST_11002_IMID = QStringLiteral("0");
    d.DELIMITER = QStringLiteral(";");
    d.SAMPLEDATE = QStringLiteral("01.03.2024");
    return d;
}

// ---- the reference: parsed beforehand, stored through the client API ---------

struct Reading {
    ISC_DATE date;
    ISC_TIMESTAMP stamp;
    double value;
};

// One reading per line and channel, in the file's order.
std::vector<Reading> parsedReadings(const QByteArray& raw)
{
    std::vector<Reading> out;
    const QList<QByteArray> lines = raw.split('\n');
    out.reserve(size_t(lines.size()) * kChannels);
    for (qsizetype i = 4; i < lines.size(); ++i) {
        const QList<QByteArray> f = lines[i].trimmed().split(';');
        if (f.size() < 2 + kChannels)
            continue;
        const QDate date = QDate::fromString(QString::fromLatin1(f[0]), QStringLiteral("dd.MM.yyyy"));
        const QTime time = QTime::fromString(QString::fromLatin1(f[1]), QStringLiteral("HH:mm:ss"));
        const ISC_DATE d = ISC_DATE(date.toJulianDay() - kJulianOffset);
        const ISC_TIMESTAMP ts{d, ISC_TIME(time.msecsSinceStartOfDay()) * 10};
        for (int c = 0; c < kChannels; ++c) {
            QByteArray v = f[2 + c];
            v.replace(',', '.');
            out.push_back({d, ts, v.toDouble()});
        }
    }
    return out;
}

struct Units {
    int size = 0;
    int value = 0;
};

using Bare = benchrounds::BareClient;

// The block statement for n readings with every parameter bound in the type it was declared with.
class Block {
public:
    Block(Bare& b, int n, int captionLength) : b_(b), n_(n)
    {
        isc_dsql_allocate_statement(b.st, &b.db, &stmt_);
        b.check();
        const QByteArray sql = TReadingBatch::blockSql(n, captionLength).toUtf8();
        isc_dsql_prepare(b.st, &b.tr, &stmt_, 0, sql.constData(), 3, nullptr);
        b.check();
        const int count = 4 + 7 * n;
        in_ = static_cast<XSQLDA*>(std::calloc(1, XSQLDA_LENGTH(count)));
        in_->version = SQLDA_VERSION1;
        in_->sqln = short(count);
        isc_dsql_describe_bind(b.st, &stmt_, 1, in_);
        b.check();
        size_t bytes = 0;
        for (int i = 0; i < count; ++i)
            bytes += size_t(in_->sqlvar[i].sqllen + 2 + 7) / 8 * 8;
        buf_.assign(bytes, 0);
        nulls_.assign(size_t(count), 0);
        size_t at = 0;
        for (int i = 0; i < count; ++i) {
            XSQLVAR& v = in_->sqlvar[i];
            v.sqldata = buf_.data() + at;
            v.sqlind = &nulls_[size_t(i)];
            at += size_t(v.sqllen + 2 + 7) / 8 * 8;
        }
    }
    ~Block()
    {
        isc_dsql_free_statement(b_.st, &stmt_, DSQL_drop);
        std::free(in_);
    }
    template <class T>
    void set(int i, const T& value)
    {
        std::memcpy(in_->sqlvar[i].sqldata, &value, sizeof value);
    }
    void setText(int i, const QByteArray& text)
    {
        const short len = short(text.size());
        std::memcpy(in_->sqlvar[i].sqldata, &len, 2);
        std::memcpy(in_->sqlvar[i].sqldata + 2, text.constData(), size_t(len));
    }
    void execute()
    {
        isc_dsql_execute(b_.st, &b_.tr, &stmt_, 1, in_);
        b_.check();
    }
    int rows() const { return n_; }

private:
    Bare& b_;
    int n_;
    isc_stmt_handle stmt_ = 0;
    XSQLDA* in_ = nullptr;
    std::vector<char> buf_;
    std::vector<short> nulls_;
};

// The reference's store, prepared before the timing: attached, the
// transaction started, the block statements for n readings and for the
// tail prepared, the shared parameters bound.
struct PreparedStore {
    PreparedStore(const QString& path, int n, std::size_t readings, int mid, const Units& units) : bare(path)
    {
        const QStringList names = captions();
        int captionLength = 1;
        for (int c = 0; c < kChannels; ++c) {
            caption.push_back(names[c].toUtf8());
            size.push_back(10.0 * (c + 1));
            captionLength = std::max(captionLength, int(names[c].size()));
        }
        bare.start(false);
        full = std::make_unique<Block>(bare, n, captionLength);
        if (readings % std::size_t(n))
            rest = std::make_unique<Block>(bare, int(readings % std::size_t(n)), captionLength);
        for (Block* block : {full.get(), rest.get()}) {
            if (!block)
                continue;
            block->set(0, qint32(mid));
            block->set(1, qint32(0));
            block->set(2, qint32(units.size));
            block->set(3, qint32(units.value));
        }
    }
    Bare bare;
    std::vector<QByteArray> caption;
    std::vector<double> size;
    std::unique_ptr<Block> full, rest;
};

// Stores the readings through the prepared blocks and commits; the rows stored.
long long bareStore(PreparedStore& s, const std::vector<Reading>& readings)
{
    const std::size_t n = std::size_t(s.full->rows());
    for (std::size_t at = 0; at < readings.size();) {
        Block& block = readings.size() - at >= n ? *s.full : *s.rest;
        int p = 4;
        for (int k = 0; k < block.rows(); ++k, ++at) {
            const Reading& r = readings[at];
            const std::size_t channel = at % kChannels;
            block.set(p++, qint32(at + 1));
            block.set(p++, qint32(0));
            block.set(p++, r.date);
            block.set(p++, r.stamp);
            block.setText(p++, s.caption[channel]);
            block.set(p++, s.size[channel]);
            block.set(p++, r.value);
        }
        block.execute();
    }
    s.full.reset();
    s.rest.reset();
    s.bare.commit();
    return (long long)readings.size();
}

// The same rows made inside the engine by one loop: line i of the file,
// channel c, the value "A,B" of the file as (10 A + B) / 10.
QByteArray engineLoopSql(int mid, const Units& units)
{
    return QStringLiteral(
               "EXECUTE BLOCK AS\n"
               "DECLARE a INTEGER = 0; DECLARE i INTEGER; DECLARE c INTEGER;\n"
               "BEGIN\n"
               "  WHILE (a < %1) DO BEGIN\n"
               "    i = a / %2; c = MOD(a, %2);\n"
               "    INSERT INTO ST_11100 VALUES (%3, 0, :a + 1, 0, NULL, DATE '2024-03-01',\n"
               "      DATEADD(:i SECOND TO TIMESTAMP '2024-03-01 06:00:00'), 0, (10 * (:c + 1)) || '.0 nm', NULL,\n"
               "      10e0 * (:c + 1), %4, ((1000 + MOD(:i * 7 + :c * 13, 5000)) * 10 + MOD(:i + :c, 10)) / 10e0,\n"
               "      %5, NULL);\n"
               "    a = a + 1;\n"
               "  END\n"
               "END")
        .arg(kShiftLines * kChannels)
        .arg(kChannels)
        .arg(mid)
        .arg(units.size)
        .arg(units.value)
        .toUtf8();
}

struct PreparedLoop {
    PreparedLoop(const QString& path, int mid, const Units& units) : bare(path)
    {
        bare.start(false);
        isc_dsql_allocate_statement(bare.st, &bare.db, &stmt);
        bare.check();
        const QByteArray sql = engineLoopSql(mid, units);
        isc_dsql_prepare(bare.st, &bare.tr, &stmt, 0, sql.constData(), 3, nullptr);
        bare.check();
    }
    long long run()
    {
        isc_dsql_execute(bare.st, &bare.tr, &stmt, 1, nullptr);
        bare.check();
        isc_dsql_free_statement(bare.st, &stmt, DSQL_drop);
        bare.commit();
        return (long long)kShiftLines * kChannels;
    }
    Bare bare;
    isc_stmt_handle stmt = 0;
};

// ---- our import ------------------------------------------------------------

// Opens and stores the file as the raw-data tab does (NDM attached before); the readings stored.
long long importStore(const QByteArray& raw, int mid)
{
    const TImpDescData d = description(mid);
    TRawImport import;
    if (import.open(d, raw) != TRawImport::Success)
        throw std::runtime_error(import.message().toStdString());
    if (!import.load())
        throw std::runtime_error("the import was cancelled");
    return import.loadCount();
}

// What a side wrote under series `mid`, to compare both sides by; the count goes to `rows`.
QString written(const QString& path, int mid, long long& rows)
{
    fb::Attachment att;
    att.attach(params(path));
    fb::Transaction tr(att);
    tr.start();
    fb::Statement st(tr);
    st.setSql(QStringLiteral(
        "SELECT COUNT(*), COUNT(DISTINCT ST_11103_RSID), SUM(ST_11102_IMID), SUM(ST_11104_ISID), "
        "SUM(ST_11150_VALUE), SUM(ST_11140_P_SIZE), MIN(ST_11116_TIME), MAX(ST_11116_TIME), MIN(ST_11115_DATE), "
        "SUM(ST_11141_P_SIZE_UNIT), SUM(ST_11151_VALUE_UNIT), COUNT(ST_11105_MARKER), SUM(ST_11120_PCLASS), "
        "COUNT(DISTINCT ST_11130_CAPTION) FROM ST_11100 WHERE ST_11101_MID = ?"));
    st.setParam(0, mid);
    st.execute();
    st.fetch();
    rows = st.value(0).toLongLong();
    QStringList out;
    for (int i = 0; i < st.columnCount(); ++i)
        out << st.text(i);
    st.close();
    tr.commit();
    return out.join(QLatin1Char('|'));
}

qint64 statusKb(const char* key)
{
    std::ifstream in("/proc/self/status");
    std::string line;
    const std::string k = std::string(key) + ":";
    while (std::getline(in, line))
        if (line.compare(0, k.size(), k) == 0)
            return std::stoll(line.substr(k.size()));
    return -1;
}

// The child: attached, warmed, then the file read and imported; prints the
// bytes above the base, the file's size and the readings stored.
int memoryRun(const QString& db, const QString& file, const Units& units)
{
    connectNdm(db);
    {
        const std::vector<Reading> readings = parsedReadings(rawFile(kShiftLines));
        PreparedStore warm(db, 64, readings.size(), 2, units);
        bareStore(warm, readings);
    }
    std::ofstream("/proc/self/clear_refs") << "5";
    const qint64 base = statusKb("VmRSS");
    qint64 fileSize = 0;
    long long stored = 0;
    {
        QFile f(file);
        if (!f.open(QIODevice::ReadOnly))
            throw std::runtime_error("no file");
        const QByteArray raw = f.readAll();
        fileSize = raw.size();
        stored = importStore(raw, 1);
    }
    const qint64 peak = statusKb("VmHWM");
    NDM->disconnect();
    std::cout << "memory " << (peak - base) * 1024 << " " << fileSize << " " << stored << std::endl;
    return 0;
}

// ---- import after a kill -------------------------------------------------------

// In a child process of its own: the import of the shift into series 1 of
// the database at `path`, killed (SIGKILL) once half of its lines are
// stored and before it commits.
int importKilledChild(const QString& path)
{
    connectNdm(path);
    const TImpDescData d = description(1);
    TRawImport import;
    if (import.open(d, rawFile(kShiftLines)) != TRawImport::Success)
        return 2;
    import.load([](int done, int total) {
        if (done >= total / 2)
            ::raise(SIGKILL);
        return true;
    });
    return 3;   // not reached: the file had no lines to store
}

benchrounds::Figure importAfterKill(const QString& folder, const QString& templ, const QByteArray& raw)
{
    // The marks of killed imports in a program folder of this run's own.
    const QByteArray home = qgetenv("KELPO_HOME");
    qputenv("KELPO_HOME", folder.toLocal8Bit());
    const long long expected = (long long)kShiftLines * kChannels;
    // Another series' shift stored beforehand.
    const QString base = copyOf(templ, folder, QStringLiteral("killed-base"));
    connectNdm(base);
    benchrounds::require(importStore(raw, 2) == expected, "import after a kill: the other series' shift failed");
    NDM->disconnect();
    QString path;
    const auto fresh = [&] {
        path = copyOf(base, folder, QStringLiteral("killed"));
        NDM->IBDb1.setParams(params(path));
    };
    const QDir temporary(folder + QStringLiteral("/Temporary"));
    const QStringList marks{QStringLiteral("KelpoBulkWrite.*")};
    const auto kill = [&] {
        benchrounds::runKilledChild({QStringLiteral("--import-killed"), path}, "import after a kill");
        benchrounds::require(temporary.entryList(marks, QDir::Files | QDir::Hidden).size() == 1,
                             "import after a kill: the killed import left no mark");
    };
    // Timed from the attach on: after a kill the repair runs there.
    const auto attachAndImport = [&] {
        NDM->IBDb1.connect();
        return importStore(raw, 1);
    };
    // Both sides must store the same rows, and the repair must have taken the mark.
    QString firstRows;
    const auto stored = [&] {
        NDM->disconnect();
        long long rows = 0;
        const QString what = written(path, 1, rows);
        if (firstRows.isEmpty())
            firstRows = what;
        benchrounds::require(what == firstRows, "import after a kill: other rows stored: " + what.toStdString());
        benchrounds::require(temporary.entryList(marks, QDir::Files | QDir::Hidden).isEmpty(),
                             "import after a kill: the mark stayed");
        return rows;
    };
    const benchrounds::Side clean{fresh, attachAndImport, stored};
    const benchrounds::Side killed{[&] {
                                       fresh();
                                       kill();
                                   },
                                   attachAndImport, stored};
    benchrounds::Figure f =
        benchrounds::measure("import after a kill", kRounds, expected, killed, clean, "after a kill", "clean");
    f.target = "at most 2";
    QFile::remove(path);
    QFile::remove(base);
    qputenv("KELPO_HOME", home);
    return f;
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    NDM = new TNDM;
    const QStringList args = app.arguments();
    if (args.size() == 6 && args[1] == QLatin1String("--memory"))
        return memoryRun(args[2], args[3], {args[4].toInt(), args[5].toInt()});
    if (args.size() == 3 && args[1] == QLatin1String("--import-killed"))
        return importKilledChild(args[2]);

    QTemporaryDir dir(benchrounds::ramFolderTemplate());
    const QString templ = dir.path() + QStringLiteral("/demo.fdb");
    kelpo::KelpoAdmin::createMainDatabase(templ, true);

    const QByteArray raw = rawFile(kShiftLines);
    if (args.size() == 2 && args[1] == QLatin1String("--import-after-a-kill")) {
        importAfterKill(dir.path(), templ, raw).print();
        return 0;
    }
    const long long expected = (long long)kShiftLines * kChannels;
    const std::vector<Reading> readings = parsedReadings(raw);
    benchrounds::require((long long)readings.size() == expected, "the reference parsed a wrong count");

    // The units the import looks up, so that the reference writes the same rows.
    Units units;
    {
        const QString probe = copyOf(templ, dir.path(), QStringLiteral("probe"));
        connectNdm(probe);
        importStore(rawFile(10), 1);
        NDM->disconnect();
        fb::Attachment att;
        att.attach(params(probe));
        fb::Transaction tr(att);
        tr.start();
        fb::Statement st(tr);
        st.setSql(QStringLiteral("SELECT FIRST 1 ST_11141_P_SIZE_UNIT, ST_11151_VALUE_UNIT FROM ST_11100"));
        st.execute();
        st.fetch();
        units = {st.value(0).toInt(), st.value(1).toInt()};
        st.close();
        tr.commit();
    }

    // Each side on a fresh copy, attached before the timing; all must write the same rows.
    QString path, firstRows;
    std::unique_ptr<PreparedStore> store;
    std::unique_ptr<PreparedLoop> loop;
    const auto fresh = [&] {
        path = copyOf(templ, dir.path(), QStringLiteral("run"));
    };
    const auto check = [&](const char* side) {
        long long rows = 0;
        const QString what = written(path, 1, rows);
        if (firstRows.isEmpty())
            firstRows = what;
        benchrounds::require(what == firstRows, std::string(side) + " wrote other rows: " + what.toStdString() +
                                                    " / " + firstRows.toStdString());
        return rows;
    };
    std::vector<benchrounds::Side> references;
    std::vector<std::string> referenceNames;
    for (const int n : kReferenceRows) {
        references.push_back({[&, n] {
                                  fresh();
                                  store = std::make_unique<PreparedStore>(path, n, readings.size(), 1, units);
                              },
                              [&] { return bareStore(*store, readings); },
                              [&] {
                                  store.reset();
                                  return check("the reference");
                              }});
        referenceNames.push_back("reference " + std::to_string(n) + " rows");
    }
    const benchrounds::Side ours{[&] {
                                     fresh();
                                     connectNdm(path);
                                 },
                                 [&] { return importStore(raw, 1); },
                                 [&] {
                                     NDM->disconnect();
                                     return check("the import");
                                 }};
    const benchrounds::Side engineLoop{[&] {
                                           fresh();
                                           loop = std::make_unique<PreparedLoop>(path, 1, units);
                                       },
                                       [&] { return loop->run(); },
                                       [&] {
                                           loop.reset();
                                           return check("the engine loop");
                                       }};
    const benchrounds::Figure time = benchrounds::measureBest("import", kRounds, expected, references,
                                                              referenceNames, ours, "import", true);
    const benchrounds::Figure limit =
        benchrounds::measure("import limit", kRounds, expected, engineLoop, ours, "engine loop", "import");

    // Memory, each measurement in a process of its own.
    std::vector<double> memory[2];
    const int sizes[2] = {1, 4};
    for (int s = 0; s < 2; ++s) {
        const QString file = dir.path() + QStringLiteral("/shift%1.csv").arg(sizes[s]);
        {
            QFile f(file);
            benchrounds::require(f.open(QIODevice::WriteOnly) && f.write(rawFile(sizes[s] * kShiftLines)) > 0,
                                 "cannot write the file");
        }
        for (int round = 0; round < kMemoryRounds; ++round) {
            fresh();
            QProcess child;
            child.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--memory"), path, file,
                                                                  QString::number(units.size),
                                                                  QString::number(units.value)});
            benchrounds::require(child.waitForFinished(-1) && child.exitCode() == 0,
                                 "memory run failed: " + child.readAllStandardError().toStdString());
            std::istringstream out(child.readAllStandardOutput().toStdString());
            std::string word;
            double above = 0, fileSize = 0;
            long long stored = 0;
            out >> word >> above >> fileSize >> stored;
            long long rows = 0;
            written(path, 1, rows);
            benchrounds::require(word == "memory" && fileSize > 0 && stored == sizes[s] * expected &&
                                     rows == stored,
                                 "the memory run stored " + std::to_string(rows) + " readings");
            std::printf("import memory, %d shift(s), round %d: %.2f MB above the base for a %.2f MB file, %lld "
                        "readings\n",
                        sizes[s], round + 1, above / 1e6, fileSize / 1e6, rows);
            memory[s].push_back(above / fileSize);
        }
        QFile::remove(file);
    }
    QFile::remove(path);
    const benchrounds::Figure afterKill = importAfterKill(dir.path(), templ, raw);

    time.print();
    limit.print();
    // The figure is the larger median of the two sizes.
    const auto median = [](std::vector<double> v) {
        std::sort(v.begin(), v.end());
        return v.size() % 2 ? v[v.size() / 2] : (v[v.size() / 2 - 1] + v[v.size() / 2]) / 2;
    };
    const std::vector<double> worse = median(memory[0]) >= median(memory[1]) ? memory[0] : memory[1];
    std::printf("import memory ratio over %d rounds each: 1 shift min %.3f, median %.3f, max %.3f; 4 shifts min "
                "%.3f, median %.3f, max %.3f\n",
                kMemoryRounds, *std::min_element(memory[0].begin(), memory[0].end()), median(memory[0]),
                *std::max_element(memory[0].begin(), memory[0].end()),
                *std::min_element(memory[1].begin(), memory[1].end()), median(memory[1]),
                *std::max_element(memory[1].begin(), memory[1].end()));
    std::printf("import memory ratio: %.3f\n", median(worse));
    afterKill.print();
    return 0;
}
