// Our Firebird layer against the bare client API: 200,000 rows of the
// time-series reading shape inserted in one transaction with one prepared
// statement (fb::Statement::setParam and execute per row against the bare
// isc_dsql_execute with native buffers), then fetched back with every
// column read as the row loaders read theirs (kelpo::rowvalues: numbers,
// texts, dates and times by column name, on a statement of the database
// module that keeps its prepared form) against a bare fetch that makes the
// same values and texts from its buffers by hand. Both sides attach outside
// the timing, insert into a fresh database and select on a fresh
// attachment; the rounds alternate the sides (bench/AlternatingRounds.h).
// Prints the ratios (bare time / ours) last.
#include "bench/AlternatingRounds.h"
#include "bench/BareClient.h"
#include "core/KelpoAdmin.h"
#include "core/NDM.h"
#include "core/RowValues.h"
#include "platform/FbStatement.h"

#include <ibase.h>

#include <QCoreApplication>
#include <QDateTime>
#include <QTemporaryDir>
#include <cstdio>
#include <cstring>
#include <iostream>
#include <memory>
#include <vector>

namespace {

constexpr int kRows = 200000;
// Nine rounds: a side takes about 2 s, and on a shared machine a slower
// phase that starts inside a round lands on one side only; the median of
// nine keeps two or three such rounds out.
constexpr int kRounds = 9;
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

// What a select makes of the rows, the same on both sides.
struct Taken {
    long long rows = 0;
    qint64 whole = 0;
    double numbers = 0;
    qint64 textLength = 0;

    bool operator==(const Taken&) const = default;
};

Taken g_layerTaken, g_bareTaken;

long long layerSelect(fb::Attachment& att)
{
    using namespace kelpo::rowvalues;
    fb::Transaction tr(att, fb::Transaction::Mode::ReadOnly);
    fb::Statement st(tr);
    st.keepPrepared(TNDM::kKeptForms);
    TNDM::begin(st, QString::fromLatin1(kSelect));
    st.setParam(0, 1);
    st.execute();
    Taken t;
    // Every column as a loader reads it: by name, in the kind its row field holds.
    while (st.fetch()) {
        t.whole += intOrZero(st, "ST_11101_MID") + intOrZero(st, "ST_11102_IMID") + intOrZero(st, "ST_11103_RSID") +
                   intOrZero(st, "ST_11104_ISID") + codeOrMinusOne(st, "ST_11105_MARKER") +
                   codeOrMinusOne(st, "ST_11120_PCLASS") + codeOrMinusOne(st, "ST_11131_CAPGROUP") +
                   codeOrMinusOne(st, "ST_11141_P_SIZE_UNIT") + codeOrMinusOne(st, "ST_11151_VALUE_UNIT");
        t.textLength += dateText(st, "ST_11115_DATE").size() + timeText(st, "ST_11116_TIME").size() +
                        text(st, "ST_11130_CAPTION").size();
        t.numbers += doubleOrNone(st, "ST_11140_P_SIZE").value_or(0) + doubleOrNone(st, "ST_11150_VALUE").value_or(0) +
                     doubleOrNone(st, "ST_11161_DN_FACTOR").value_or(0);
        ++t.rows;
    }
    TNDM::finish(st);
    g_layerTaken = t;
    return t.rows;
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
    std::vector<char> caption;
    short nulls[15] = {};
    for (int c = 0; c < 15; ++c) {
        XSQLVAR& v = in->sqlvar[c];
        v.sqlind = &nulls[c];
        switch (v.sqltype & ~1) {
        case SQL_LONG: v.sqldata = reinterpret_cast<char*>(&ints[c]); break;
        case SQL_DOUBLE: v.sqldata = reinterpret_cast<char*>(&dbls[c]); break;
        case SQL_TYPE_DATE: v.sqldata = reinterpret_cast<char*>(&date); break;
        case SQL_TIMESTAMP: v.sqldata = reinterpret_cast<char*>(&ts); break;
        case SQL_VARYING: {
            // Bound in its described form, as our layer binds a text that
            // fits: the message keeps the statement's own layout.
            const short len = 3;
            caption.assign(std::size_t(v.sqllen) + 2, 0);
            std::memcpy(caption.data(), &len, 2);
            std::memcpy(caption.data() + 2, "PNC", 3);
            v.sqldata = caption.data();
            break;
        }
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

// "dd.MM.yyyy" and "HH:mm:ss" by hand.
QString dateDigits(ISC_DATE d)
{
    const QDate date = QDate::fromJulianDay(qint64(d) + 2400001);
    char buf[11];
    std::snprintf(buf, sizeof buf, "%02d.%02d.%04d", date.day(), date.month(), date.year());
    return QString::fromLatin1(buf, 10);
}

QString timeDigits(ISC_TIME t)
{
    const int s = int(t / 10000);
    char buf[9];
    std::snprintf(buf, sizeof buf, "%02d:%02d:%02d", s / 3600, s / 60 % 60, s % 60);
    return QString::fromLatin1(buf, 8);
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
    alignas(8) char buffers[15][1100];
    short nulls[15];
    for (int c = 0; c < 15; ++c) {
        out->sqlvar[c].sqldata = buffers[c];
        out->sqlvar[c].sqlind = &nulls[c];
    }
    isc_dsql_execute(b.st, &b.tr, &stmt, 1, in);
    b.check();
    Taken t;
    const auto whole = [&](int c, int ifNull) {
        qint32 v;
        std::memcpy(&v, buffers[c], 4);
        return nulls[c] < 0 ? ifNull : v;
    };
    const auto number = [&](int c) {
        double v;
        std::memcpy(&v, buffers[c], 8);
        return nulls[c] < 0 ? 0 : v;
    };
    while (isc_dsql_fetch(b.st, &stmt, 1, out) == 0) {
        t.whole += whole(0, 0) + whole(1, 0) + whole(2, 0) + whole(3, 0) + whole(4, -1) + whole(7, -1) +
                   whole(9, -1) + whole(11, -1) + whole(13, -1);
        ISC_DATE date;
        std::memcpy(&date, buffers[5], 4);
        ISC_TIMESTAMP ts;
        std::memcpy(&ts, buffers[6], 8);
        short length;
        std::memcpy(&length, buffers[8], 2);
        t.textLength += (nulls[5] < 0 ? 0 : dateDigits(date).size()) +
                        (nulls[6] < 0 ? 0 : timeDigits(ts.timestamp_time).size()) +
                        (nulls[8] < 0 ? 0 : QString::fromUtf8(buffers[8] + 2, length).size());
        t.numbers += number(10) + number(12) + number(14);
        ++t.rows;
    }
    isc_dsql_free_statement(b.st, &stmt, DSQL_drop);
    free(in);
    free(out);
    b.commit();
    g_bareTaken = t;
    return t.rows;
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
    // Both sides must make the same of the rows (the first round's bare side sets the mark).
    const auto same = [](const Taken& t) {
        static Taken first;
        if (first.rows == 0)
            first = t;
        return t == first ? t.rows : 0LL;
    };
    const Side layerSel{[&] {
                            layerAtt = std::make_unique<fb::Attachment>();
                            layerAtt->attach(params(layerDb));
                        },
                        [&] { return layerSelect(*layerAtt); },
                        [&] {
                            layerAtt.reset();
                            return same(g_layerTaken);
                        }};
    const Side bareSel{[&] { bare = std::make_unique<Bare>(bareDb); }, [&] { return bareSelect(*bare); },
                       [&] {
                           bare.reset();
                           return same(g_bareTaken);
                       }};

    std::vector<benchrounds::Figure> figures;
    figures.push_back(benchrounds::measure("insert", kRounds, kRows, bareIns, layerIns, "bare", "layer"));
    figures.push_back(benchrounds::measure("select", kRounds, kRows, bareSel, layerSel, "bare", "layer"));
    for (const auto& f : figures)
        f.print();
    return 0;
}
