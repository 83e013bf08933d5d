// Our Firebird layer against the bare client API: 200,000 rows of the
// time-series reading shape inserted in one transaction with one prepared
// statement, then fetched back, each row's value read as a number. Both
// sides attach outside the timing, insert into a fresh database and select
// on a fresh attachment; the rounds alternate the sides
// (bench/AlternatingRounds.h). Prints the ratios (bare time / ours) last.
#include "bench/AlternatingRounds.h"
#include "bench/BareClient.h"
#include "core/KelpoAdmin.h"
#include "platform/FbStatement.h"

#include <ibase.h>

#include <QCoreApplication>
#include <QDateTime>
#include <QTemporaryDir>
#include <cstring>
#include <iostream>
#include <memory>

namespace {

constexpr int kRows = 200000;
constexpr int kRounds = 5;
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

long long layerInsert(fb::Attachment& att)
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
    return kRows;
}

long long layerSelect(fb::Attachment& att)
{
    fb::Transaction tr(att, fb::Transaction::Mode::ReadOnly);
    tr.start();
    fb::Statement st(tr);
    st.setSql(QString::fromLatin1(kSelect));
    st.setParam(0, 1);
    st.execute();
    double sum = 0;
    int n = 0;
    // The same work as the bare side: each row fetched, its value read as a
    // number (the native reader the program's bulk reads use).
    while (st.fetch()) {
        sum += st.doubleAt(12);
        ++n;
    }
    tr.commit();
    if (sum <= 0)
        throw std::runtime_error("sum");
    return n;
}

// ---- bare client API -------------------------------------------------------

using Bare = benchrounds::BareClient;

long long bareInsert(Bare& b)
{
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
            // Bound at its own length, as our layer binds a text.
            v.sqltype = SQL_VARYING | 1;
            v.sqllen = caption.len;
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
    return kRows;
}

long long bareSelect(Bare& b)
{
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
    if (sum <= 0)
        throw std::runtime_error("sum");
    return n;
}

long long countRows(const QString& path)
{
    fb::Attachment att;
    att.attach(params(path));
    fb::Transaction tr(att, fb::Transaction::Mode::ReadOnly);
    tr.start();
    fb::Statement st(tr);
    st.setSql(QStringLiteral("SELECT COUNT(*) FROM ST_11100 WHERE ST_11101_MID = 1"));
    st.execute();
    st.fetch();
    const long long n = st.int64At(0);
    tr.commit();
    return n;
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    QTemporaryDir dir(benchrounds::ramFolderTemplate());
    g_dir = &dir;
    // The same database for every round of a side: made fresh and attached
    // before the timing.
    QString layerDb, bareDb;
    std::unique_ptr<fb::Attachment> layerAtt;
    std::unique_ptr<Bare> bare;

    using benchrounds::Side;
    const Side layerIns{[&] {
                            layerDb = freshDatabase();
                            layerAtt = std::make_unique<fb::Attachment>();
                            layerAtt->attach(params(layerDb));
                        },
                        [&] { return layerInsert(*layerAtt); },
                        [&] {
                            layerAtt.reset();
                            return countRows(layerDb);
                        }};
    const Side bareIns{[&] {
                           bareDb = freshDatabase();
                           bare = std::make_unique<Bare>(bareDb);
                       },
                       [&] { return bareInsert(*bare); },
                       [&] {
                           bare.reset();
                           return countRows(bareDb);
                       }};
    // Each select on a fresh attachment to the database its side filled.
    const Side layerSel{[&] {
                            layerAtt = std::make_unique<fb::Attachment>();
                            layerAtt->attach(params(layerDb));
                        },
                        [&] { return layerSelect(*layerAtt); },
                        [&] {
                            layerAtt.reset();
                            return (long long)kRows;
                        }};
    const Side bareSel{[&] { bare = std::make_unique<Bare>(bareDb); }, [&] { return bareSelect(*bare); },
                       [&] {
                           bare.reset();
                           return (long long)kRows;
                       }};

    std::vector<benchrounds::Figure> figures;
    figures.push_back(benchrounds::measure("insert", kRounds, kRows, bareIns, layerIns, "bare", "layer"));
    figures.push_back(benchrounds::measure("select", kRounds, kRows, bareSel, layerSel, "bare", "layer"));
    for (const auto& f : figures)
        f.print();
    return 0;
}
