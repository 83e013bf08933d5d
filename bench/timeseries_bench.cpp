// The raw-data import against the strongest reference of the same work: a
// generated shift of a 16-channel device at 1 Hz (28,800 lines, 460,800
// readings) read with the demo size-channel mask and stored by the import
// (the file opened, parsed and stored, as the raw-data tab does), against the
// same readings, parsed beforehand, stored through EXECUTE BLOCK statements
// of 128 readings straight through the client API (the import's own
// statement text, at 128 rows where the import uses 64). Both sides
// attach outside the timing, each on a fresh copy of the demo database in a
// RAM folder, alternating within each round; the rows written are counted
// and compared before a ratio is printed. Times are CPU time of the process.
//
// Memory: each measurement runs in a process of its own (this program with
// --memory), attached and warmed by a reference store of one shift, so that
// the engine's cache is part of the base. The peak resident memory above that
// base while the file is read into memory and imported, divided by the
// file's size, for one shift and for four.
#include "bench/BenchRounds.h"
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
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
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
// The reference's readings per execute.
constexpr int kReferenceRows = 128;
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

class Bare {
public:
    explicit Bare(const QString& path)
    {
        const QByteArray name = path.toUtf8();
        const QByteArray user = kelpo::adminUser().toUtf8();
        QByteArray dpb;
        dpb += char(isc_dpb_version1);
        dpb += char(isc_dpb_user_name);
        dpb += char(user.size());
        dpb += user;
        dpb += char(isc_dpb_lc_ctype);
        dpb += char(4);
        dpb += "UTF8";
        isc_attach_database(st_, 0, name.constData(), &db_, short(dpb.size()), dpb.constData());
        check();
    }
    ~Bare() { isc_detach_database(st_, &db_); }

    void start()
    {
        const char tpb[] = {isc_tpb_version3, isc_tpb_write, isc_tpb_concurrency, isc_tpb_wait};
        isc_start_transaction(st_, &tr_, 1, &db_, sizeof tpb, tpb);
        check();
    }
    void commit()
    {
        isc_commit_transaction(st_, &tr_);
        check();
    }

    // The block statement for n readings with every parameter bound in the type it was declared with.
    class Block {
    public:
        Block(Bare& b, int n, int captionLength) : b_(b), n_(n)
        {
            isc_dsql_allocate_statement(b.st_, &b.db_, &stmt_);
            b.check();
            const QByteArray sql = TReadingBatch::blockSql(n, captionLength).toUtf8();
            isc_dsql_prepare(b.st_, &b.tr_, &stmt_, 0, sql.constData(), 3, nullptr);
            b.check();
            const int count = 4 + 7 * n;
            in_ = static_cast<XSQLDA*>(std::calloc(1, XSQLDA_LENGTH(count)));
            in_->version = SQLDA_VERSION1;
            in_->sqln = short(count);
            isc_dsql_describe_bind(b.st_, &stmt_, 1, in_);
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
            isc_dsql_free_statement(b_.st_, &stmt_, DSQL_drop);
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
            isc_dsql_execute(b_.st_, &b_.tr_, &stmt_, 1, in_);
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

private:
    void check()
    {
        if (st_[0] == 1 && st_[1]) {
            char buf[512];
            const ISC_STATUS* p = st_;
            fb_interpret(buf, sizeof buf, &p);
            throw std::runtime_error(buf);
        }
    }

    ISC_STATUS_ARRAY st_{};
    isc_db_handle db_ = 0;
    isc_tr_handle tr_ = 0;
};

// Stores the readings under series `mid`; the CPU seconds of the work after the attach.
double bareStore(const QString& path, int mid, const std::vector<Reading>& readings, const Units& units)
{
    const QStringList names = captions();
    std::vector<QByteArray> caption;
    std::vector<double> size;
    int captionLength = 1;
    for (int c = 0; c < kChannels; ++c) {
        caption.push_back(names[c].toUtf8());
        size.push_back(10.0 * (c + 1));
        captionLength = std::max(captionLength, int(names[c].size()));
    }
    Bare b(path);
    const double start = bench::cpuSeconds();
    b.start();
    {
        const int n = kReferenceRows;
        Bare::Block full(b, n, captionLength);
        const size_t tail = readings.size() % size_t(n);
        std::unique_ptr<Bare::Block> rest;
        if (tail)
            rest = std::make_unique<Bare::Block>(b, int(tail), captionLength);
        for (Bare::Block* block : {&full, rest.get()}) {
            if (!block)
                continue;
            block->set(0, qint32(mid));
            block->set(1, qint32(0));
            block->set(2, qint32(units.size));
            block->set(3, qint32(units.value));
        }
        for (size_t at = 0; at < readings.size();) {
            Bare::Block& block = readings.size() - at >= size_t(n) ? full : *rest;
            int p = 4;
            for (int k = 0; k < block.rows(); ++k, ++at) {
                const Reading& r = readings[at];
                const int channel = int(at % kChannels);
                block.set(p++, qint32(at + 1));
                block.set(p++, qint32(0));
                block.set(p++, r.date);
                block.set(p++, r.stamp);
                block.setText(p++, caption[size_t(channel)]);
                block.set(p++, size[size_t(channel)]);
                block.set(p++, r.value);
            }
            block.execute();
        }
    }
    b.commit();
    return bench::cpuSeconds() - start;
}

// ---- our import ------------------------------------------------------------

// The CPU seconds of opening and storing the file (NDM attached to `path` before).
double importStore(const QByteArray& raw, int mid, int expected)
{
    const TImpDescData d = description(mid);
    const double start = bench::cpuSeconds();
    TRawImport import;
    if (import.open(d, raw) != TRawImport::Success)
        throw std::runtime_error(import.message().toStdString());
    if (!import.load() || import.loadCount() != expected)
        throw std::runtime_error("the import stored a wrong count");
    return bench::cpuSeconds() - start;
}

// What a side wrote under series `mid`, to compare both sides by.
QString written(const QString& path, int mid)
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

// The child: attached, warmed, then the file read and imported; prints the bytes above the base and the file's size.
int memoryRun(const QString& db, const QString& file, int shifts, const Units& units)
{
    connectNdm(db);
    bareStore(db, 2, parsedReadings(rawFile(kShiftLines)), units);
    std::ofstream("/proc/self/clear_refs") << "5";
    const qint64 base = statusKb("VmRSS");
    qint64 fileSize = 0;
    {
        QFile f(file);
        if (!f.open(QIODevice::ReadOnly))
            throw std::runtime_error("no file");
        const QByteArray raw = f.readAll();
        fileSize = raw.size();
        importStore(raw, 1, shifts * kShiftLines * kChannels);
    }
    const qint64 peak = statusKb("VmHWM");
    NDM->disconnect();
    std::cout << "memory " << (peak - base) * 1024 << " " << fileSize << std::endl;
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    NDM = new TNDM;
    const QStringList args = app.arguments();
    if (args.size() == 7 && args[1] == QLatin1String("--memory"))
        return memoryRun(args[2], args[3], args[4].toInt(), {args[5].toInt(), args[6].toInt()});

    QTemporaryDir dir(bench::ramFolderPattern(QStringLiteral("kelpo-bench")));
    const QString templ = dir.path() + QStringLiteral("/demo.fdb");
    kelpo::KelpoAdmin::createMainDatabase(templ, true);

    const QByteArray raw = rawFile(kShiftLines);
    const int expected = kShiftLines * kChannels;
    const std::vector<Reading> readings = parsedReadings(raw);
    if (int(readings.size()) != expected)
        throw std::runtime_error("parse");

    // The units the import looks up, so that the reference writes the same rows.
    Units units;
    {
        const QString probe = copyOf(templ, dir.path(), QStringLiteral("probe"));
        connectNdm(probe);
        importStore(rawFile(10), 1, 10 * kChannels);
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

    std::vector<double> ratios;
    double bareSum = 0, importSum = 0;
    for (int round = 0; round < kRounds; ++round) {
        double bare = 0, ours = 0;
        QString bareRows, ourRows;
        for (int side = 0; side < 2; ++side) {
            // The sides take turns at going first.
            const bool reference = (side == 0) == (round % 2 == 0);
            const QString path = copyOf(templ, dir.path(), QStringLiteral("r%1s%2").arg(round).arg(side));
            if (reference) {
                bare = bareStore(path, 1, readings, units);
                bareRows = written(path, 1);
            } else {
                connectNdm(path);
                ours = importStore(raw, 1, expected);
                NDM->disconnect();
                ourRows = written(path, 1);
            }
            QFile::remove(path);
        }
        if (!bareRows.startsWith(QString::number(expected) + QLatin1Char('|')) || bareRows != ourRows)
            throw std::runtime_error(("the sides wrote different rows: " + bareRows + " / " + ourRows).toStdString());
        std::cout << "round " << round + 1 << ": reference " << bare << " s CPU, import " << ours << " s CPU, "
                  << expected << " readings each (" << ourRows.toStdString() << ")" << std::endl;
        ratios.push_back(bare / ours);
        bareSum += bare;
        importSum += ours;
    }

    // Memory, each measurement in a process of its own.
    std::vector<double> memory[2];
    const int sizes[2] = {1, 4};
    for (int s = 0; s < 2; ++s) {
        const QString file = dir.path() + QStringLiteral("/shift%1.csv").arg(sizes[s]);
        {
            QFile f(file);
            if (!f.open(QIODevice::WriteOnly) || f.write(rawFile(sizes[s] * kShiftLines)) < 0)
                throw std::runtime_error("cannot write the file");
        }
        for (int round = 0; round < kMemoryRounds; ++round) {
            const QString path = copyOf(templ, dir.path(), QStringLiteral("m%1r%2").arg(s).arg(round));
            QProcess child;
            child.start(QCoreApplication::applicationFilePath(),
                        {QStringLiteral("--memory"), path, file, QString::number(sizes[s]), QString::number(units.size),
                         QString::number(units.value)});
            if (!child.waitForFinished(-1) || child.exitCode() != 0)
                throw std::runtime_error("memory run failed: " + child.readAllStandardError().toStdString());
            std::istringstream out(child.readAllStandardOutput().toStdString());
            std::string word;
            double above = 0, fileSize = 0;
            out >> word >> above >> fileSize;
            if (word != "memory" || fileSize <= 0)
                throw std::runtime_error("memory run printed nothing");
            const QString rows = written(path, 1);
            if (!rows.startsWith(QString::number(sizes[s] * expected) + QLatin1Char('|')))
                throw std::runtime_error("the memory run stored a wrong count: " + rows.toStdString());
            std::cout << "memory, " << sizes[s] << " shift(s): " << above / 1e6 << " MB above the base for a "
                      << fileSize / 1e6 << " MB file" << std::endl;
            memory[s].push_back(above / fileSize);
            QFile::remove(path);
        }
        QFile::remove(file);
    }

    std::cout << "lines: " << kShiftLines << ", readings: " << expected << ", file: " << raw.size() << " bytes; "
              << "mean reference " << bareSum / kRounds << " s CPU, mean import " << importSum / kRounds << " s CPU\n";
    bench::printRatio("import", ratios, "reference time / import time");
    const bench::Spread one = bench::spread(memory[0]), four = bench::spread(memory[1]);
    std::cout << "import memory ratio over " << kMemoryRounds << " rounds each: 1 shift min " << one.min << ", median "
              << one.median << ", max " << one.max << "; 4 shifts min " << four.min << ", median " << four.median
              << ", max " << four.max << "\n"
              << "import memory ratio: " << std::max(one.median, four.median) << std::endl;
    return 0;
}
