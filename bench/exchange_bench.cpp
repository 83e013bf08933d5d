// The exchange engine against a bare copy of the same rows: one series with
// 460,800 readings and its other rows exported from a main database into an
// exchange file and imported from there into a second main database (engine
// and commits, no file copies), against the strongest plain copy through the
// client API: one select per table and EXECUTE BLOCK inserts of 128 rows,
// prepared once per table, in one transaction per direction. Both sides run
// on the same attachments made before the clock starts, alternate within
// each round, and are measured in process CPU time (the embedded engine runs
// in the process); the databases live in /dev/shm where there is one. The
// rows that arrive are counted on both sides before a ratio is printed.
// Last lines: min/median/max of the per-round ratios, then
// "exchange ratio: <median>" (reference time / engine time).
//
// The exchange window's import: the Import button of the window
// (TClientForm::BBtn_HolenClick on the ticked series, with its questions,
// progress and the refill of the upper list) on a program folder of its own,
// against the engine alone importing the same series from the same exchange
// file (TAustausch::importSeries), each into a fresh copy of the same main
// database holding 2,000 other series, the window opened and the engine
// attached before the clock starts, sides alternating over eleven rounds.
// The rows that arrive are counted on both sides. Last lines: each side's
// min/median/max time, min/median/max of the per-round ratios, then
// "exchange window ratio: <median>" (window time / engine time).
//
// Exchange import after a kill: the attach of the main database
// (connectOriginal, where the indexes a killed import left are rebuilt) and
// the import of the series as the window's Import runs it
// (TAustausch::importSeries), after an import of the same series into the
// same database was killed (SIGKILL in a child process, once half of its
// readings are copied, before its commit), against the same attach and
// import on the database as the kill found it, which is what the killed
// import's rollback leaves: both sides import into a fresh copy of the same
// main database (2,000 other series, none with readings) from a fresh copy
// of the exchange file and write the same rows; the killed side also finds
// what the kill left (the engine keeps the index entries of the killed
// import's rows). The rebuild reads the whole readings table, so that its
// share grows with the readings of other series a main database holds.
// Three rounds, sides alternating; the readings are counted on both sides.
// Last line "exchange import after a kill ratio: <median>" (after a kill /
// clean), target at most 2. `exchange_bench --import-after-a-kill` runs
// this figure alone.
#include "bench/AlternatingRounds.h"
#include "bench/ProgramFolder.h"
#include "bench/RawFbClient.h"
#include "core/BulkWriteMark.h"
#include "core/KelpoAdmin.h"
#include "core/SeriesTables.h"
#include "exchange/AttachCheck.h"
#include "exchange/Austausch.h"
#include "exchange/ClientDataModule.h"
#include "exchange/ClientForm.h"
#include "controls/Meldung.h"
#include "controls/TAlignStringGrid.h"
#include "platform/Messenger.h"
#include "platform/AdminCredentials.h"
#include "platform/FbStatement.h"

#include <ibase.h>

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <algorithm>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <functional>
#include <iostream>
#include <optional>
#include <stdexcept>
#include <vector>

namespace {

using benchrounds::copyOf;
using benchrounds::makeProgramFolder;
using benchrounds::ProgramFolder;

constexpr int kMid = 4711;
constexpr int kImports = 4;
constexpr int kReadingsPerImport = 115200;   // 4 x 115,200 = 460,800 readings

fb::ConnectParams login(const QString& file, const char* charset)
{
    return {file, kelpo::adminUser(), kelpo::adminPassword(), QString::fromLatin1(charset), 3};
}

void seed(const QString& file)
{
    fb::Attachment att;
    att.attach(login(file, "UTF8"));
    fb::Transaction tr(att);
    tr.start();
    auto run = [&](const QString& sql, const QVariantList& p = {}) {
        fb::Statement st(tr);
        st.setSql(sql);
        for (int i = 0; i < p.size(); ++i)
            st.setParam(i, p[i]);
        st.execute();
    };
    const QVariantList m{kMid};
    run(QStringLiteral("INSERT INTO ST_0000 (ST_0001_MEASUREID, ST_0002_INSTITUTEID, ST_0003_USERID, "
                       "ST_0005_INPUTDATE) VALUES (?, 7, 1, DATE '2024-03-01')"), m);
    run(QStringLiteral("INSERT INTO ST_1000 (ST_1001_MID, ST_1002_PID, ST_1003_PREMRUN) VALUES (?, 33, 1)"), m);
    run(QStringLiteral("INSERT INTO ST_2000 (ST_2001_MID, ST_2003_LID, ST_2005_LOCATION) VALUES (?, 1, 'Hall')"), m);
    run(QStringLiteral("INSERT INTO ST_2500 (ST_2501_MID, ST_2502_FILE_ID, ST_2540_SECRET, ST_2590_BLOB) "
                       "VALUES (?, 99007001, 0, ?)"),
        {kMid, QByteArray(100000, 'x')});
    for (int s = 1; s <= kImports; ++s)
        run(QStringLiteral("INSERT INTO ST_3000 (ST_3001_MID, ST_3003_SID, ST_3004_DID) VALUES (?, ?, 501)"),
            {kMid, s});
    run(QStringLiteral("INSERT INTO ST_5000 (ST_5001_MID, ST_5005_AID, ST_5040_AC_TEXT) VALUES (?, 1, 'Filling')"), m);
    run(QStringLiteral("INSERT INTO ST_5300 (ST_5301_MID, ST_5305_AID, ST_5307_PRO) VALUES (?, 1, 9001)"), m);
    run(QStringLiteral("INSERT INTO ST_7000 (ST_7001_MID, ST_7002_MATRUN, ST_7004_IIDUSER, ST_7007_PRODUCTID, "
                       "ST_7011_INGREDIENT, ST_7050_PROD_CODE) VALUES (?, 1, 7, 9001, 0, 0)"), m);
    run(QStringLiteral("INSERT INTO ST_8000 (ST_8001_MID, ST_8008_WID) VALUES (?, 1)"), m);
    for (int v = 1; v <= 10; ++v)
        run(QStringLiteral("INSERT INTO ST_9000 (ST_9001_MID, ST_9003_SID, ST_9004_VID, ST_9032_VALUE) "
                           "VALUES (?, 1, ?, 0.5)"),
            {kMid, v});
    run(QStringLiteral("INSERT INTO ST_14000 (ST_14001_MID) VALUES (?)"), m);
    run(QStringLiteral("INSERT INTO ST_0800 (ST_0801_IID, ST_0802_DID, ST_0804_INTERN_NAME) VALUES (7, 501, 'CPC')"));
    run(QStringLiteral("INSERT INTO BAS_0900 (ST_0904_DID, ST_0901_IID, ST_0920_MASKCODE, ST_0950_MASK_XML) "
                       "VALUES (501, 7, 1, '<mask/>')"));
    run(QStringLiteral("INSERT INTO BAS_1100 (BAS_1102_PID, BAS_1103_IID, BAS_1142_ID_SECRET) VALUES (33, 7, 0)"));
    run(QStringLiteral("INSERT INTO BAS_7100 (ST_7104_IIDUSER, ST_7107_PRODUCTID) VALUES (7, 9001)"));

    fb::Statement head(tr);
    head.setSql(QStringLiteral("INSERT INTO ST_11000 (ST_11001_MID, ST_11002_IMID, ST_11003_SID, ST_11004_DID, "
                               "ST_11070_IMP_HEAD) VALUES (?, ?, ?, 501, 'Time;PNC')"));
    fb::Statement reading(tr);
    reading.setSql(QStringLiteral("INSERT INTO ST_11100 VALUES (?, ?, ?, 1, NULL, DATE '2024-03-01', ?, 3, 'PNC', "
                                  "1, 0.1, 140, ?, 162, 1.0)"));
    const QDateTime base(QDate(1899, 12, 30), QTime(0, 0), Qt::UTC);
    for (int imid = 1; imid <= kImports; ++imid) {
        head.setParam(0, kMid);
        head.setParam(1, imid);
        head.setParam(2, imid);
        head.execute();
        for (int r = 1; r <= kReadingsPerImport; ++r) {
            reading.setParam(0, kMid);
            reading.setParam(1, imid);
            reading.setParam(2, r);
            reading.setParam(3, base.addSecs(r % 86400));
            reading.setParam(4, 1000.0 + r);
            reading.execute();
        }
    }
    tr.commit();
}

// The same rows the engine moves: the series tables by the series id and the
// master rows the series points to.
struct RowSet {
    QString table;
    QString key;
    int value;
};

std::vector<RowSet> copiedRows()
{
    std::vector<RowSet> sets;
    for (const auto& t : kelpo::seriesTables())
        if (t.table != QLatin1String("ST_15000"))
            sets.push_back({t.table, t.seriesColumn, kMid});
    sets.push_back({QStringLiteral("ST_0800"), QStringLiteral("ST_0802_DID"), 501});
    sets.push_back({QStringLiteral("BAS_0900"), QStringLiteral("ST_0904_DID"), 501});
    sets.push_back({QStringLiteral("BAS_1100"), QStringLiteral("BAS_1102_PID"), 33});
    sets.push_back({QStringLiteral("BAS_7100"), QStringLiteral("ST_7107_PRODUCTID"), 9001});
    return sets;
}

double cpuSeconds()
{
    timespec ts{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &ts);
    return double(ts.tv_sec) + double(ts.tv_nsec) / 1e9;
}

// ---- the reference: the client API without our layer -------------------------

using namespace rawfb;

// One table's rows: a select into the fetch buffers, each row's values kept
// as the client holds them, written by an EXECUTE BLOCK of up to 128 rows
// (the rest by a plain insert), blob contents read and written through the
// blob calls. Text goes marked with the source's character set.
void rawCopyTable(isc_db_handle& from, isc_tr_handle& read, isc_db_handle& to, isc_tr_handle& write,
                  const RowSet& set)
{
    Status s;
    const std::string table = set.table.toStdString();
    RawStmt src(from, read, "SELECT * FROM " + table + " WHERE " + set.key.toStdString() + " = ?");
    const int n = src.out->sqld;
    std::vector<std::vector<char>> outBuf(static_cast<size_t>(n));
    std::vector<short> outInd(static_cast<size_t>(n));
    for (int i = 0; i < n; ++i) {
        XSQLVAR& v = src.out->sqlvar[i];
        outBuf[size_t(i)].assign(size_t(v.sqllen) + 2, 0);
        v.sqldata = outBuf[size_t(i)].data();
        v.sqlind = &outInd[size_t(i)];
    }
    qint32 key = set.value;
    short keyInd = 0;
    src.in->sqlvar[0].sqltype = SQL_LONG | 1;
    src.in->sqlvar[0].sqllen = 4;
    src.in->sqlvar[0].sqlscale = 0;
    src.in->sqlvar[0].sqldata = reinterpret_cast<char*>(&key);
    src.in->sqlvar[0].sqlind = &keyInd;

    std::string marks;
    for (int i = 0; i < n; ++i)
        marks += i ? ",?" : "?";
    RawStmt single(to, write, "INSERT INTO " + table + " VALUES (" + marks + ")");
    std::vector<std::string> decl(static_cast<size_t>(n));
    for (int i = 0; i < n; ++i)
        decl[size_t(i)] = declare(single.in->sqlvar[i]);
    int batch = 128;
    auto blockText = [&](int rows) {
        std::string t = "EXECUTE BLOCK (";
        for (int r = 0; r < rows; ++r)
            for (int c = 0; c < n; ++c)
                t += (r || c ? "," : "") + std::string("A") + std::to_string(r * n + c) + " " + decl[size_t(c)] + "=?";
        t += ") AS BEGIN\n";
        for (int r = 0; r < rows; ++r) {
            t += "INSERT INTO " + table + " VALUES(";
            for (int c = 0; c < n; ++c)
                t += (c ? ",:A" : ":A") + std::to_string(r * n + c);
            t += ");\n";
        }
        return t + "END";
    };
    while (batch > 1 && blockText(batch).size() > 60000)
        batch /= 2;
    std::unique_ptr<RawStmt> block;

    struct Cell {
        short type, scale, subtype, len, ind;
        size_t at;
    };
    std::vector<Cell> cells;
    std::vector<char> arena;
    std::vector<ISC_QUAD> blobIds;
    int rows = 0;
    auto bindRun = [&](RawStmt& st, int first, int count) {
        blobIds.assign(size_t(count * n), ISC_QUAD{});
        for (int r = 0; r < count; ++r)
            for (int c = 0; c < n; ++c) {
                Cell& cell = cells[size_t((first + r) * n + c)];
                XSQLVAR& v = st.in->sqlvar[r * n + c];
                v.sqltype = short(cell.type | 1);
                v.sqlscale = cell.scale;
                v.sqlsubtype = cell.subtype;
                v.sqllen = cell.len;
                v.sqlind = &cell.ind;
                v.sqldata = arena.data() + cell.at;
                if (cell.type == SQL_BLOB && cell.ind == 0) {
                    isc_blob_handle bh = 0;
                    ISC_QUAD& id = blobIds[size_t(r * n + c)];
                    isc_create_blob2(s.st, &to, &write, &bh, &id, 0, nullptr);
                    s.check();
                    qint64 size = 0;
                    std::memcpy(&size, arena.data() + cell.at, sizeof size);
                    const char* p = arena.data() + cell.at + sizeof size;
                    for (qint64 left = size; left > 0;) {
                        const auto chunk = static_cast<unsigned short>(std::min<qint64>(left, 32768));
                        isc_put_segment(s.st, &bh, chunk, p);
                        s.check();
                        p += chunk;
                        left -= chunk;
                    }
                    isc_close_blob(s.st, &bh);
                    s.check();
                    v.sqldata = reinterpret_cast<char*>(&id);
                }
            }
        isc_dsql_execute(s.st, &write, &st.h, 1, st.in);
        s.check();
    };
    auto writeRows = [&] {
        int row = 0;
        if (batch > 1)
            for (; rows - row >= batch; row += batch) {
                if (!block)
                    block = std::make_unique<RawStmt>(to, write, blockText(batch));
                bindRun(*block, row, batch);
            }
        for (; row < rows; ++row)
            bindRun(single, row, 1);
        cells.clear();
        arena.clear();
        rows = 0;
    };

    isc_dsql_execute(s.st, &read, &src.h, 1, src.in);
    s.check();
    for (;;) {
        const ISC_STATUS r = isc_dsql_fetch(s.st, &src.h, 1, src.out);
        if (r == 100)
            break;
        s.check();
        for (int i = 0; i < n; ++i) {
            const XSQLVAR& v = src.out->sqlvar[i];
            Cell cell{short(v.sqltype & ~1), v.sqlscale, v.sqlsubtype, v.sqllen, *v.sqlind, arena.size()};
            if (cell.ind < 0) {
                arena.resize(arena.size() + size_t(v.sqllen) + 2);
            } else if (cell.type == SQL_BLOB) {
                isc_blob_handle bh = 0;
                isc_open_blob2(s.st, &from, &read, &bh, reinterpret_cast<ISC_QUAD*>(v.sqldata), 0, nullptr);
                s.check();
                std::string content;
                char buf[32768];
                for (;;) {
                    unsigned short got = 0;
                    const ISC_STATUS g = isc_get_segment(s.st, &bh, &got, sizeof buf, buf);
                    if (g == isc_segstr_eof)
                        break;
                    if (g != 0 && g != isc_segment)
                        s.check();
                    content.append(buf, got);
                }
                isc_close_blob(s.st, &bh);
                const qint64 size = qint64(content.size());
                arena.insert(arena.end(), reinterpret_cast<const char*>(&size), reinterpret_cast<const char*>(&size) + 8);
                arena.insert(arena.end(), content.begin(), content.end());
                cell.len = sizeof(ISC_QUAD);
            } else if (cell.type == SQL_VARYING) {
                short len;
                std::memcpy(&len, v.sqldata, 2);
                arena.insert(arena.end(), v.sqldata, v.sqldata + 2 + len);
                cell.len = len;
            } else {
                arena.insert(arena.end(), v.sqldata, v.sqldata + v.sqllen);
            }
            cells.push_back(cell);
        }
        if (++rows == batch)
            writeRows();
    }
    writeRows();
}

void rawCopy(RawDb& from, RawDb& to)
{
    Status s;
    isc_tr_handle read = 0, write = 0;
    const char ro[] = {isc_tpb_version3, isc_tpb_read, isc_tpb_concurrency, isc_tpb_wait};
    const char rw[] = {isc_tpb_version3, isc_tpb_write, isc_tpb_concurrency, isc_tpb_wait};
    isc_start_transaction(s.st, &read, 1, &from.db, short(sizeof ro), ro);
    s.check();
    isc_start_transaction(s.st, &write, 1, &to.db, short(sizeof rw), rw);
    s.check();
    for (const RowSet& set : copiedRows())
        rawCopyTable(from.db, read, to.db, write, set);
    isc_commit_transaction(s.st, &write);
    s.check();
    isc_commit_transaction(s.st, &read);
    s.check();
}

// ---- runs ---------------------------------------------------------------------


// The rows of every copied set that a database holds.
qint64 countRows(const QString& file)
{
    fb::Attachment att;
    att.attach(login(file, "UTF8"));
    fb::Transaction tr(att, fb::Transaction::Mode::ReadOnly);
    tr.start();
    qint64 total = 0;
    for (const RowSet& set : copiedRows()) {
        fb::Statement st(tr);
        st.setSql(QStringLiteral("SELECT COUNT(*) FROM %1 WHERE %2 = ?").arg(set.table, set.key));
        st.setParam(0, set.value);
        st.execute();
        st.fetch();
        total += st.value(0).toLongLong();
    }
    tr.commit();
    return total;
}

double engineRun(const QString& source, const QString& exchangeFile, const QString& target)
{
    TClientDataModule out;
    out.connectOriginal(source);
    out.connectExchange(exchangeFile);
    TClientDataModule in;
    in.connectOriginal(target);
    in.connectExchange(exchangeFile);
    const double start = cpuSeconds();
    {
        TAustausch x(out);
        x.analytic_Da = true;
        x.exportSeries(QString::number(kMid), false);
    }
    {
        TAustausch x(in);
        x.analytic_Da = true;
        // The site of the series' institute: its premises come along too.
        x.iiduser = QStringLiteral("7");
        x.iduser = QStringLiteral("1");
        x.importSeries(QString::number(kMid));
    }
    return cpuSeconds() - start;
}

double referenceRun(const QString& source, const QString& exchangeFile, const QString& target)
{
    RawDb main(source, "UTF8");
    RawDb xfile(exchangeFile, "WIN1252");
    RawDb other(target, "UTF8");
    const double start = cpuSeconds();
    rawCopy(main, xfile);
    rawCopy(xfile, other);
    return cpuSeconds() - start;
}

// ---- the window's import ---------------------------------------------------------

constexpr int kWindowInstitute = 7;
constexpr int kOtherSeries = 2000;   // below kMid


// The window's Import of series kMid; the CPU seconds of the click.
double windowImport(const ProgramFolder& folder, int user)
{
    qputenv("KELPO_HOME", folder.home.toUtf8());
    TClientForm form({QStringLiteral("1"), QString::number(user), QString::number(kWindowInstitute)});
    form.show();
    QApplication::processEvents();
    if (!form.exchangeReady())
        throw std::runtime_error("the exchange window is not ready");
    bool ticked = false;
    for (int r = 1; r < form.ASG_Quelle->RowCount(); ++r)
        if (form.ASG_Quelle->Cells(2, r) == QString::number(kMid)) {
            form.ASG_Quelle->setCells(0, r, QStringLiteral("1"));
            ticked = true;
        }
    if (!ticked)
        throw std::runtime_error("the window does not list the series");
    const double start = cpuSeconds();
    form.BBtn_HolenClick();
    const double took = cpuSeconds() - start;
    // The module outlives the window: the other side runs with its own
    // attachments only.
    ClientDataModule->disconnectExchange();
    ClientDataModule->disconnectOriginal();
    return took;
}

// Series kMid imported as the window's Import runs it at the site of
// kWindowInstitute; `onRow` hears of each row copied.
void importAsTheWindow(TClientDataModule& dm, int user,
                       std::function<void(const QString& table, qint64 copied)> onRow = {})
{
    TAustausch x(dm);
    x.analytic_Da = true;
    x.iiduser = QString::number(kWindowInstitute);
    x.iduser = QString::number(user);
    x.onImportRow = std::move(onRow);
    x.importSeries(QString::number(kMid));
}

// The engine alone importing series kMid from `exchangeFile` into `target`.
double engineImport(const QString& target, const QString& exchangeFile, int user)
{
    TClientDataModule in;
    in.connectOriginal(target);
    in.connectExchange(exchangeFile);
    const double start = cpuSeconds();
    importAsTheWindow(in, user);
    return cpuSeconds() - start;
}

// ---- the import after a killed one ---------------------------------------------

constexpr qint64 kReadings = qint64(kImports) * kReadingsPerImport;

// In a child process of its own: the import of series kMid from
// `exchangeFile` into `main` as the window's Import runs it, killed
// (SIGKILL, as a crash or a kill from the task manager) once half of its
// readings are copied and before it commits.
int importKilledChild(const QString& main, const QString& exchangeFile, int user)
{
    TClientDataModule dm;
    dm.connectOriginal(main);
    dm.connectExchange(exchangeFile);
    importAsTheWindow(dm, user, [](const QString& table, qint64 copied) {
        if (table == QLatin1String("ST_11100") && copied >= kReadings / 2) {
            std::fflush(stdout);
            ::raise(SIGKILL);
        }
    });
    return 2;   // not reached: the series had too few readings
}

qint64 readingsOf(const QString& file)
{
    fb::Attachment att;
    att.attach(login(file, "UTF8"));
    fb::Transaction tr(att, fb::Transaction::Mode::ReadOnly);
    tr.start();
    fb::Statement st(tr);
    st.setSql(QStringLiteral("SELECT COUNT(*) FROM ST_11100 WHERE ST_11101_MID = ?"));
    st.setParam(0, kMid);
    st.execute();
    st.fetch();
    const qint64 n = st.value(0).toLongLong();
    st.close();
    tr.commit();
    return n;
}

// `mainBase`: the main database before the imports; `filled`: the exchange
// file holding series kMid; `expected`: the rows of series kMid's sets.
benchrounds::Figure importAfterKill(const QString& folder, const QString& mainBase, const QString& filled, int user,
                                   qint64 expected)
{
    // The marks of killed imports in a program folder of this run's own.
    const QByteArray home = qgetenv("KELPO_HOME");
    const QString programHome = folder + QStringLiteral("/kill-home");
    QDir().mkpath(programHome + QStringLiteral("/Temporary"));
    qputenv("KELPO_HOME", programHome.toLocal8Bit());
    const QString target = folder + QStringLiteral("/kill-main.fdb");
    const QString exchangeFile = folder + QStringLiteral("/kill-x.fdb");
    std::unique_ptr<TClientDataModule> dm;
    const auto marks = [] {
        return QDir(kelpo::BulkWriteMark::folder()).entryList({QStringLiteral("KelpoBulkWrite.*")}, QDir::Files);
    };
    // What a kill leaves stays in the database: every run starts from fresh copies.
    const auto fresh = [&] {
        dm.reset();
        copyOf(mainBase, target);
        copyOf(filled, exchangeFile);
    };
    const auto attachExchange = [&] {
        dm = std::make_unique<TClientDataModule>();
        dm->connectExchange(exchangeFile);
    };
    const auto killImport = [&] {
        benchrounds::runKilledChild({QStringLiteral("--import-killed"), target, exchangeFile, QString::number(user)},
                                    "exchange import after a kill");
        benchrounds::require(!marks().isEmpty(), "exchange import after a kill: the killed import left no mark");
        copyOf(filled, exchangeFile);
    };
    // Timed from the attach of the main database on: after a kill the repair runs there.
    const auto attachAndImport = [&] {
        dm->connectOriginal(target);
        qint64 readings = 0;
        importAsTheWindow(*dm, user, [&](const QString& table, qint64 copied) {
            if (table == QLatin1String("ST_11100"))
                readings = copied;
        });
        return readings;
    };
    const auto stored = [&] {
        dm.reset();
        benchrounds::require(countRows(target) == expected, "exchange import after a kill: rows missing");
        benchrounds::require(marks().isEmpty(), "exchange import after a kill: a mark stayed");
        return readingsOf(target);
    };
    const benchrounds::Side clean{[&] {
                                      fresh();
                                      attachExchange();
                                  },
                                  attachAndImport, stored};
    const benchrounds::Side killed{[&] {
                                       fresh();
                                       killImport();
                                       attachExchange();
                                   },
                                   attachAndImport, stored};
    benchrounds::Figure f = benchrounds::measure("exchange import after a kill", 3, kReadings, killed, clean,
                                                 "after a kill", "clean");
    f.target = "at most 2";
    dm.reset();
    QFile::remove(target);
    QFile::remove(exchangeFile);
    qputenv("KELPO_HOME", home);
    return f;
}

double median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v.size() % 2 ? v[v.size() / 2] : (v[v.size() / 2 - 1] + v[v.size() / 2]) / 2;
}

} // namespace

int main(int argc, char** argv)
{
    // The window opens each working copy in a child first, as the program does.
    if (const std::optional<int> checked = exchange::attachCheckIfAsked(argc, argv))
        return *checked;
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    if (argc == 5 && std::strcmp(argv[1], "--import-killed") == 0)
        return importKilledChild(QString::fromLocal8Bit(argv[2]), QString::fromLocal8Bit(argv[3]),
                                 std::atoi(argv[4]));
    const bool killOnly = argc == 2 && std::strcmp(argv[1], "--import-after-a-kill") == 0;
    QTemporaryDir dir(QFileInfo(QStringLiteral("/dev/shm")).isWritable()
                          ? QStringLiteral("/dev/shm/kelpo-exchange-bench-XXXXXX")
                          : QDir::tempPath() + QStringLiteral("/kelpo-exchange-bench-XXXXXX"));
    const QString source = dir.path() + QStringLiteral("/source.fdb");
    const QString emptyMain = dir.path() + QStringLiteral("/empty.fdb");
    const QString templ = dir.path() + QStringLiteral("/template.fdb");
    kelpo::KelpoAdmin::createMainDatabase(source, false);
    kelpo::KelpoAdmin::createMainDatabase(emptyMain, false);
    kelpo::KelpoAdmin::createExchangeTemplate(templ);
    seed(source);
    const qint64 expected = countRows(source);

    // Sides alternate within each round, the first side swapping per round.
    std::vector<double> refs, engines, ratios;
    for (int round = 1; round <= (killOnly ? 0 : 5); ++round) {
        double r = 0, e = 0;
        for (int side = 0; side < 2; ++side) {
            const bool ref = (side == 0) == (round % 2 == 1);
            const QString x = copyOf(templ, dir.path() + QStringLiteral("/x.fdb"));
            const QString t = copyOf(emptyMain, dir.path() + QStringLiteral("/t.fdb"));
            const double secs = ref ? referenceRun(source, x, t) : engineRun(source, x, t);
            const qint64 copied = countRows(t);
            if (copied != expected) {
                std::cerr << (ref ? "reference" : "engine") << " copied " << copied << " rows of " << expected << "\n";
                return 1;
            }
            (ref ? r : e) = secs;
        }
        std::cout << "round " << round << ": reference " << r << " s, engine " << e << " s CPU, " << expected
                  << " rows each\n";
        refs.push_back(r);
        engines.push_back(e);
        ratios.push_back(r / e);
    }
    if (!killOnly) {
        std::cout << "reference median " << median(refs) << " s, engine median " << median(engines) << " s\n";
        std::cout << "exchange ratio min/median/max: " << *std::min_element(ratios.begin(), ratios.end()) << " / "
                  << median(ratios) << " / " << *std::max_element(ratios.begin(), ratios.end()) << "\n";
        std::cout << "exchange ratio: " << median(ratios) << "\n";
    }

    // The window's import against the engine's, from one exchange file.
    kelpo::ScriptedMessenger quiet;
    quiet.defaultAnswer = 1;
    ClientDataModule = new TClientDataModule;
    F_meldung = new TF_meldung;
    const QString windowMain = dir.path() + QStringLiteral("/window-main.fdb");
    copyOf(emptyMain, windowMain);
    {
        fb::Attachment att;
        att.attach(login(windowMain, "UTF8"));
        att.executeImmediate(QStringLiteral("INSERT INTO UM_0500_INSTITUTE (UM_0501_IID, UM_0502_INSTITUTE, "
                                            "UM_0506_SHORTCUT) VALUES (7, 'Institute 7', 'I7')"));
        // A main database in use holds other series: the window lists them
        // again after the import, with the names of their institutes and users.
        att.executeImmediate(QStringLiteral(
            "EXECUTE BLOCK AS DECLARE m INTEGER = 1; BEGIN WHILE (m <= %1) DO BEGIN "
            "INSERT INTO ST_0000 (ST_0001_MEASUREID, ST_0002_INSTITUTEID, ST_0003_USERID, ST_0005_INPUTDATE) "
            "VALUES (:m, 7, 1, DATE '2024-03-01'); m = m + 1; END END")
                                 .arg(kOtherSeries));
    }
    // The window works for a user of the database's institute who may exchange.
    {
        fb::Attachment att;
        att.attach(login(windowMain, "UTF8"));
        att.executeImmediate(QStringLiteral("INSERT INTO ZRINFO (ZRI_INSTITUTE) VALUES (%1)").arg(kWindowInstitute));
        att.executeImmediate(QStringLiteral("INSERT INTO ROLES (ROLENAME, APPLICATIONNAME) "
                                            "VALUES ('Data Management', 'Data Exchange')"));
    }
    const int user = kelpo::KelpoAdmin::addUser(windowMain, kWindowInstitute, QStringLiteral("user7"),
                                                QStringLiteral("pw"), {QStringLiteral("Data Management")});
    const QString filled = dir.path() + QStringLiteral("/filled.fdb");
    copyOf(templ, filled);
    {
        TClientDataModule out;
        out.connectOriginal(source);
        out.connectExchange(filled);
        TAustausch x(out);
        x.analytic_Da = true;
        x.exportSeries(QString::number(kMid), false);
    }
    const ProgramFolder folder = makeProgramFolder(dir.path() + QStringLiteral("/home"), templ);
    // Eleven rounds: one side takes some seconds, and on a shared machine a
    // slow phase of that length lands on one side of a round; five rounds
    // let two such rounds move the median, eleven need six. Each side's
    // spread is printed, so that a swing shows on which side it lies.
    const int kWindowRounds = killOnly ? 0 : 11;
    std::vector<double> windowRatios, windowTimes, engineTimes;
    for (int round = 1; round <= kWindowRounds; ++round) {
        double w = 0, e = 0;
        for (int side = 0; side < 2; ++side) {
            const bool window = (side == 0) == (round % 2 == 1);
            QString target;
            if (window) {
                target = copyOf(windowMain, folder.main());
                copyOf(filled, folder.exchangeFile());
                w = windowImport(folder, user);
            } else {
                target = copyOf(windowMain, dir.path() + QStringLiteral("/t.fdb"));
                const QString x = copyOf(filled, dir.path() + QStringLiteral("/x.fdb"));
                e = engineImport(target, x, user);
            }
            const qint64 copied = countRows(target);
            if (copied != expected) {
                std::cerr << (window ? "window" : "engine") << " imported " << copied << " rows of " << expected
                          << "; last message: " << quiet.lastText().toStdString() << "\n";
                return 1;
            }
        }
        std::cout << "exchange window round " << round << ": window " << w << " s, engine " << e << " s CPU, "
                  << expected << " rows each\n";
        windowRatios.push_back(w / e);
        windowTimes.push_back(w);
        engineTimes.push_back(e);
    }
    benchrounds::Figure afterKill;
    try {
        afterKill = importAfterKill(dir.path(), windowMain, filled, user, expected);
    } catch (const std::exception& e) {
        std::fflush(stdout);
        std::cerr << "exchange_bench: " << e.what() << "\n";
        return 1;
    }
    delete F_meldung;
    F_meldung = nullptr;
    delete ClientDataModule;
    ClientDataModule = nullptr;
    if (killOnly) {
        afterKill.print();
        return 0;
    }
    const auto spread = [&](const char* side, const std::vector<double>& t) {
        std::cout << "exchange window " << side << " time min/median/max: "
                  << *std::min_element(t.begin(), t.end()) << " / " << median(t) << " / "
                  << *std::max_element(t.begin(), t.end()) << " s CPU\n";
    };
    spread("window", windowTimes);
    spread("engine", engineTimes);
    std::cout << "exchange window ratio min/median/max: "
              << *std::min_element(windowRatios.begin(), windowRatios.end()) << " / " << median(windowRatios)
              << " / " << *std::max_element(windowRatios.begin(), windowRatios.end()) << "\n";
    std::cout << "exchange window ratio: " << median(windowRatios) << "\n";
    std::cout.flush();
    afterKill.print();
    return 0;
}
