// Our Firebird layer against the bare client API: 200,000 rows of the
// time-series reading shape inserted in one transaction with one prepared
// statement, then read back column by column. Prints the ratios last.
#include "core/KelpoAdmin.h"
#include "platform/FbStatement.h"

#include <benchmark/benchmark.h>
#include <ibase.h>

#include <QCoreApplication>
#include <QDateTime>
#include <QTemporaryDir>
#include <cstring>
#include <iostream>
#include <map>

namespace {

constexpr int kRows = 200000;
const char* kInsert = "INSERT INTO ST_11100 VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)";
const char* kSelect = "SELECT * FROM ST_11100 WHERE ST_11101_MID = ?";

QTemporaryDir* g_dir = nullptr;
int g_dbNo = 0;

QString freshDatabase()
{
    const QString path = g_dir->path() + QStringLiteral("/b%1.fdb").arg(++g_dbNo);
    kelpo::KelpoAdmin::createMainDatabase(path, false);
    return path;
}

fb::ConnectParams params(const QString& path)
{
    return {path, QStringLiteral("KELPO_ADMIN"), QString(), QStringLiteral("UTF8"), 3};
}

// ---- our layer -------------------------------------------------------------

void layerInsert(fb::Attachment& att)
{
    fb::Transaction tr(att);
    tr.start();
    fb::Statement st(tr);
    st.setSql(QString::fromLatin1(kInsert));
    const QDate day(2024, 3, 1);
    for (int i = 0; i < kRows; ++i) {
        st.setParam(0, 1);
        st.setParam(1, 1);
        st.setParam(2, 1);
        st.setParam(3, i);
        st.setParam(4, i % 7);
        st.setParam(5, day);
        st.setParam(6, QDateTime(QDate(1899, 12, 30), QTime::fromMSecsSinceStartOfDay((i % 86400) * 1000), Qt::UTC));
        st.setParam(7, 3);
        st.setParam(8, QStringLiteral("PNC"));
        st.setParam(9, 1);
        st.setParam(10, 0.1 * (i % 13));
        st.setParam(11, 140);
        st.setParam(12, 1000.0 + i);
        st.setParam(13, 162);
        st.setParam(14, 1.0);
        st.execute();
    }
    tr.commit();
}

double layerSelect(fb::Attachment& att)
{
    fb::Transaction tr(att, fb::Transaction::Mode::ReadOnly);
    tr.start();
    fb::Statement st(tr);
    st.setSql(QString::fromLatin1(kSelect));
    st.setParam(0, 1);
    st.execute();
    double sum = 0;
    int n = 0;
    while (st.fetch()) {
        for (int c = 0; c < st.columnCount(); ++c) {
            const QVariant v = st.value(c);
            if (c == 12)
                sum += v.toDouble();
        }
        ++n;
    }
    tr.commit();
    if (n != kRows)
        throw std::runtime_error("row count");
    return sum;
}

// ---- bare client API -------------------------------------------------------

struct Bare {
    ISC_STATUS_ARRAY st{};
    isc_db_handle db = 0;
    isc_tr_handle tr = 0;
    void check()
    {
        if (st[0] == 1 && st[1]) {
            char buf[512];
            const ISC_STATUS* p = st;
            fb_interpret(buf, sizeof buf, &p);
            throw std::runtime_error(buf);
        }
    }
    explicit Bare(const QString& path)
    {
        const QByteArray name = path.toUtf8();
        const char dpb[] = {isc_dpb_version1, isc_dpb_user_name, 11, 'K', 'E', 'L', 'P', 'O', '_', 'A', 'D', 'M', 'I', 'N',
                            isc_dpb_lc_ctype, 4, 'U', 'T', 'F', '8'};
        isc_attach_database(st, 0, name.constData(), &db, sizeof dpb, dpb);
        check();
    }
    ~Bare() { isc_detach_database(st, &db); }
    void start(bool readOnly)
    {
        const char tpb[] = {isc_tpb_version3, char(readOnly ? isc_tpb_read : isc_tpb_write), isc_tpb_concurrency,
                            isc_tpb_wait};
        isc_start_transaction(st, &tr, 1, &db, sizeof tpb, tpb);
        check();
    }
    void commit()
    {
        isc_commit_transaction(st, &tr);
        check();
    }
};

void bareInsert(const QString& path)
{
    Bare b(path);
    b.start(false);
    isc_stmt_handle stmt = 0;
    isc_dsql_allocate_statement(b.st, &b.db, &stmt);
    b.check();
    isc_dsql_prepare(b.st, &b.tr, &stmt, 0, kInsert, 3, nullptr);
    b.check();
    auto* in = static_cast<XSQLDA*>(calloc(1, XSQLDA_LENGTH(15)));
    in->version = SQLDA_VERSION1;
    in->sqln = 15;
    isc_dsql_describe_bind(b.st, &stmt, 1, in);
    b.check();
    // Every column bound with its own type.
    qint32 ints[15] = {};
    double dbls[15] = {};
    ISC_DATE date = QDate(2024, 3, 1).toJulianDay() - 2400001;
    ISC_TIMESTAMP ts{};
    struct { short len; char data[8]; } caption{3, {'P', 'N', 'C'}};
    short nulls[15] = {};
    for (int c = 0; c < 15; ++c) {
        XSQLVAR& v = in->sqlvar[c];
        v.sqlind = &nulls[c];
        switch (v.sqltype & ~1) {
        case SQL_LONG: v.sqldata = reinterpret_cast<char*>(&ints[c]); break;
        case SQL_DOUBLE: v.sqldata = reinterpret_cast<char*>(&dbls[c]); break;
        case SQL_TYPE_DATE: v.sqldata = reinterpret_cast<char*>(&date); break;
        case SQL_TIMESTAMP: v.sqldata = reinterpret_cast<char*>(&ts); break;
        case SQL_VARYING:
            v.sqldata = reinterpret_cast<char*>(&caption);
            break;
        default: throw std::runtime_error("unexpected column type");
        }
    }
    ts.timestamp_date = QDate(1899, 12, 30).toJulianDay() - 2400001;
    for (int i = 0; i < kRows; ++i) {
        ints[0] = ints[1] = ints[2] = 1;
        ints[3] = i;
        ints[4] = i % 7;
        ts.timestamp_time = ISC_TIME((i % 86400) * 10000);
        ints[7] = 3;
        ints[9] = 1;
        dbls[10] = 0.1 * (i % 13);
        ints[11] = 140;
        dbls[12] = 1000.0 + i;
        ints[13] = 162;
        dbls[14] = 1.0;
        isc_dsql_execute(b.st, &b.tr, &stmt, 1, in);
        b.check();
    }
    isc_dsql_free_statement(b.st, &stmt, DSQL_drop);
    free(in);
    b.commit();
}

double bareSelect(const QString& path)
{
    Bare b(path);
    b.start(true);
    isc_stmt_handle stmt = 0;
    isc_dsql_allocate_statement(b.st, &b.db, &stmt);
    auto* out = static_cast<XSQLDA*>(calloc(1, XSQLDA_LENGTH(15)));
    out->version = SQLDA_VERSION1;
    out->sqln = 15;
    isc_dsql_prepare(b.st, &b.tr, &stmt, 0, kSelect, 3, out);
    b.check();
    auto* in = static_cast<XSQLDA*>(calloc(1, XSQLDA_LENGTH(1)));
    in->version = SQLDA_VERSION1;
    in->sqln = 1;
    isc_dsql_describe_bind(b.st, &stmt, 1, in);
    qint32 mid = 1;
    short inNull = 0;
    in->sqlvar[0].sqldata = reinterpret_cast<char*>(&mid);
    in->sqlvar[0].sqlind = &inNull;
    char buffers[15][300];
    short nulls[15];
    for (int c = 0; c < 15; ++c) {
        out->sqlvar[c].sqldata = buffers[c];
        out->sqlvar[c].sqlind = &nulls[c];
    }
    isc_dsql_execute(b.st, &b.tr, &stmt, 1, in);
    b.check();
    double sum = 0;
    int n = 0;
    while (isc_dsql_fetch(b.st, &stmt, 1, out) == 0) {
        double v;
        std::memcpy(&v, buffers[12], 8);
        sum += v;
        ++n;
    }
    isc_dsql_free_statement(b.st, &stmt, DSQL_drop);
    free(in);
    free(out);
    b.commit();
    if (n != kRows)
        throw std::runtime_error("row count");
    return sum;
}

// Each benchmark run gets a database of its own; select runs read the rows
// their own insert put there.
std::map<std::string, QString> g_filled;

void BM_LayerInsert(benchmark::State& state)
{
    for (auto _ : state) {
        state.PauseTiming();
        const QString path = freshDatabase();
        fb::Attachment att;
        att.attach(params(path));
        state.ResumeTiming();
        layerInsert(att);
        g_filled["layer"] = path;
    }
    state.SetItemsProcessed(state.iterations() * kRows);
}

void BM_BareInsert(benchmark::State& state)
{
    for (auto _ : state) {
        state.PauseTiming();
        const QString path = freshDatabase();
        state.ResumeTiming();
        bareInsert(path);
        g_filled["bare"] = path;
    }
    state.SetItemsProcessed(state.iterations() * kRows);
}

void BM_LayerSelect(benchmark::State& state)
{
    fb::Attachment att;
    att.attach(params(g_filled["layer"]));
    for (auto _ : state)
        benchmark::DoNotOptimize(layerSelect(att));
    state.SetItemsProcessed(state.iterations() * kRows);
}

void BM_BareSelect(benchmark::State& state)
{
    for (auto _ : state)
        benchmark::DoNotOptimize(bareSelect(g_filled["bare"]));
    state.SetItemsProcessed(state.iterations() * kRows);
}

class RatioReporter : public benchmark::ConsoleReporter {
public:
    std::map<std::string, double> rate;
    void ReportRuns(const std::vector<Run>& runs) override
    {
        ConsoleReporter::ReportRuns(runs);
        for (const Run& r : runs) {
            if (r.run_type != Run::RT_Aggregate) {
                auto it = r.counters.find("items_per_second");
                if (it != r.counters.end())
                    rate[r.run_name.function_name] = std::max(rate[r.run_name.function_name], double(it->second));
            }
        }
    }
};

} // namespace

// Interleaved so that warm-up and cache effects fall on both sides alike.
BENCHMARK(BM_BareInsert)->Iterations(1)->Repetitions(5)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LayerInsert)->Iterations(1)->Repetitions(5)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BareSelect)->Iterations(1)->Repetitions(5)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LayerSelect)->Iterations(1)->Repetitions(5)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    QTemporaryDir dir;
    g_dir = &dir;
    benchmark::Initialize(&argc, argv);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    std::cout << "insert ratio: " << reporter.rate["BM_LayerInsert"] / reporter.rate["BM_BareInsert"] << "\n";
    std::cout << "select ratio: " << reporter.rate["BM_LayerSelect"] / reporter.rate["BM_BareSelect"] << "\n";
    return 0;
}
