// The exchange window on many small series: 2,000 series of 14 rows each
// (a header, locations, samples, limit values, activities, a worker and
// analysis values) exported by the window's Export
// (TClientForm::BBtn_SendenClick on all of them ticked, with its progress,
// the copy back of the working copy and the refill of the lower list) into
// a fresh exchange file, and imported by the window's Import
// (TClientForm::BBtn_HolenClick, with its questions, progress and the refill
// of the upper list) from the exchange file holding them into a main
// database that lacks them. The reference is a bare copy of the same rows
// through the client API: for each series one write transaction, each
// series table selected by the series id and its rows inserted, the
// statements prepared before the timing, either row by row or each table's
// rows of the series in one EXECUTE BLOCK (the faster of the two over the
// rounds counts). Sides alternate over five rounds, each on fresh copies
// of the same databases in a RAM folder, attached before the clock starts,
// in CPU time of the process. Before a round counts, what each side left is
// read back from the database it wrote and compared table by table with the
// series copied: each table's rows and a checksum of every value of them. Last lines, each with its target:
// "exchange many ratio: <median>" (reference time / window Import time) and
// "exchange many export ratio: <median>" (reference time / window Export time).
// `exchange_many_bench N` runs on N series.
#include "bench/AlternatingRounds.h"
#include "bench/ProgramFolder.h"
#include "bench/RawFbClient.h"
#include "controls/Meldung.h"
#include "controls/TAlignStringGrid.h"
#include "exchange/AttachCheck.h"
#include "core/KelpoAdmin.h"
#include "core/SeriesTables.h"
#include "exchange/ClientDataModule.h"
#include "exchange/ClientForm.h"
#include "platform/AdminCredentials.h"
#include "platform/FbStatement.h"
#include "platform/Messenger.h"

#include <ibase.h>

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <cstdlib>
#include <cstring>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace {

using benchrounds::copyOf;
using benchrounds::makeProgramFolder;
using benchrounds::ProgramFolder;

using benchrounds::require;

constexpr int kInstitute = 7;
constexpr int kRowsPerSeries = 14;
constexpr int kFirstSeries = 10001;
// A run takes a few seconds, and this machine kind has slow phases: five
// rounds give a median that one slow round does not move.
constexpr int kRounds = 5;

fb::ConnectParams login(const QString& file, const char* charset)
{
    return {file, kelpo::adminUser(), kelpo::adminPassword(), QString::fromLatin1(charset), 3};
}


// The tables an exchange of these series copies: every series table the
// window's runs visit (analysis values included).
std::vector<kelpo::SeriesTable> copiedTables()
{
    std::vector<kelpo::SeriesTable> out;
    for (const auto& t : kelpo::seriesTables())
        if (t.table != QLatin1String("ST_15000"))
            out.push_back(t);
    return out;
}

// `count` series from kFirstSeries on, kRowsPerSeries rows each.
void seedSeries(const QString& file, int count)
{
    fb::Attachment att;
    att.attach(login(file, "UTF8"));
    att.executeImmediate(QStringLiteral(
        "EXECUTE BLOCK AS DECLARE m INTEGER = %1; DECLARE i INTEGER; BEGIN WHILE (m < %2) DO BEGIN "
        "INSERT INTO ST_0000 (ST_0001_MEASUREID, ST_0002_INSTITUTEID, ST_0003_USERID, ST_0005_INPUTDATE, "
        "ST_0006_MEASURESTRATEGY) VALUES (:m, %3, 1, DATE '2024-03-01', 1); "
        "i = 1; WHILE (i <= 2) DO BEGIN "
        "INSERT INTO ST_2000 (ST_2001_MID, ST_2003_LID, ST_2005_LOCATION) VALUES (:m, :i, 'Hall ' || :i); "
        "INSERT INTO ST_4000 (ST_4001_MID, ST_4003_LID, ST_4004_LCID) VALUES (:m, :i, 1); "
        "INSERT INTO ST_5000 (ST_5001_MID, ST_5005_AID, ST_5040_AC_TEXT) VALUES (:m, :i, 'Filling'); "
        "i = i + 1; END "
        "i = 1; WHILE (i <= 3) DO BEGIN "
        "INSERT INTO ST_3000 (ST_3001_MID, ST_3003_SID) VALUES (:m, :i); "
        "INSERT INTO ST_9000 (ST_9001_MID, ST_9003_SID, ST_9004_VID, ST_9032_VALUE) VALUES (:m, :i, 1, 0.5 * :i); "
        "i = i + 1; END "
        "INSERT INTO ST_8000 (ST_8001_MID, ST_8008_WID) VALUES (:m, 1); "
        "m = m + 1; END END")
                             .arg(kFirstSeries)
                             .arg(kFirstSeries + count)
                             .arg(kInstitute));
}

// What a copy of the series left in a database: each table's rows and a
// checksum of their values (every column of every row, by column name, in
// any order of the rows), so that rows moved between tables or values
// changed on the way show.
struct Outputs {
    std::map<QString, long long> rows;
    std::map<QString, quint64> sums;
    long long total = 0;
};

quint64 fnv(quint64 h, const QByteArray& bytes)
{
    for (const char c : bytes) {
        h ^= quint8(c);
        h *= 1099511628211ull;
    }
    return h;
}

Outputs readOutputs(const QString& file, const char* charset, int count)
{
    fb::Attachment att;
    att.attach(login(file, charset));
    fb::Transaction tr(att, fb::Transaction::Mode::ReadOnly);
    tr.start();
    Outputs out;
    for (const auto& t : copiedTables()) {
        fb::Statement st(tr);
        st.setSql(QStringLiteral("SELECT * FROM %1 WHERE %2 BETWEEN ? AND ?").arg(t.table, t.seriesColumn));
        st.setParam(0, kFirstSeries);
        st.setParam(1, kFirstSeries + count - 1);
        st.execute();
        long long& rows = out.rows[t.table];
        quint64& sum = out.sums[t.table];
        while (st.fetch()) {
            quint64 h = 14695981039346656037ull;
            for (int c = 0; c < st.columnCount(); ++c) {
                h = fnv(h, st.columnName(c).toUtf8());
                h = fnv(h, st.isNull(c) ? QByteArrayLiteral("\1null") : st.value(c).toString().toUtf8());
            }
            sum += h; // the rows' order is not part of the copy
            ++rows;
        }
        out.total += rows;
    }
    tr.commit();
    return out;
}

// The rows of the series that a database holds, after its outputs have been
// compared table by table with those of the seeded series.
long long checkedRows(const Outputs& want, const QString& file, const char* charset, int count,
                      const std::string& what)
{
    const Outputs got = readOutputs(file, charset, count);
    for (const auto& [table, rows] : want.rows) {
        require(got.rows.at(table) == rows, what + ": " + table.toStdString() + " holds " +
                                                std::to_string(got.rows.at(table)) + " rows, not " +
                                                std::to_string(rows));
        require(got.sums.at(table) == want.sums.at(table),
                what + ": the values of " + table.toStdString() + " differ from those of the series copied");
    }
    return got.total;
}

// ---- the reference: the client API without our layer ---------------------------

using namespace rawfb;

constexpr int kMaxBlock = 8;

// One table: its select by the series id, its single insert and its
// EXECUTE BLOCK inserts of 2 to kMaxBlock rows, all prepared once.
struct RawTable {
    std::unique_ptr<RawStmt> select, single;
    std::map<int, std::unique_ptr<RawStmt>> blocks;
    int n = 0;
    std::vector<std::vector<char>> outBuf;
    std::vector<short> outInd;
    qint32 key = 0;
    short keyInd = 0;

    RawTable(RawDb& from, isc_tr_handle& read, RawDb& to, isc_tr_handle& write, const kelpo::SeriesTable& t,
             bool useBlocks)
    {
        const std::string table = t.table.toStdString();
        select = std::make_unique<RawStmt>(from.db, read,
                                           "SELECT * FROM " + table + " WHERE " + t.seriesColumn.toStdString() + " = ?");
        n = select->out->sqld;
        outBuf.resize(size_t(n));
        outInd.resize(size_t(n));
        for (int i = 0; i < n; ++i) {
            XSQLVAR& v = select->out->sqlvar[i];
            outBuf[size_t(i)].assign(size_t(v.sqllen) + 2, 0);
            v.sqldata = outBuf[size_t(i)].data();
            v.sqlind = &outInd[size_t(i)];
        }
        XSQLVAR& k = select->in->sqlvar[0];
        k.sqltype = SQL_LONG | 1;
        k.sqllen = 4;
        k.sqlscale = 0;
        k.sqldata = reinterpret_cast<char*>(&key);
        k.sqlind = &keyInd;
        std::string marks;
        for (int i = 0; i < n; ++i)
            marks += i ? ",?" : "?";
        single = std::make_unique<RawStmt>(to.db, write, "INSERT INTO " + table + " VALUES (" + marks + ")");
        if (!useBlocks)
            return;
        std::vector<std::string> decl(static_cast<size_t>(n));
        for (int i = 0; i < n; ++i)
            decl[size_t(i)] = declare(single->in->sqlvar[i]);
        for (int rows = 2; rows <= kMaxBlock; ++rows) {
            std::string text = "EXECUTE BLOCK (";
            for (int r = 0; r < rows; ++r)
                for (int c = 0; c < n; ++c)
                    text += (r || c ? "," : "") + std::string("A") + std::to_string(r * n + c) + " " +
                            decl[size_t(c)] + "=?";
            text += ") AS BEGIN\n";
            for (int r = 0; r < rows; ++r) {
                text += "INSERT INTO " + table + " VALUES(";
                for (int c = 0; c < n; ++c)
                    text += (c ? ",:A" : ":A") + std::to_string(r * n + c);
                text += ");\n";
            }
            blocks.emplace(rows, std::make_unique<RawStmt>(to.db, write, text + "END"));
        }
    }
};

// The bare copy of series after series, each in a write transaction of its own.
struct RawCopy {
    std::unique_ptr<RawDb> from, to;
    isc_tr_handle read = 0, write = 0;
    std::vector<kelpo::SeriesTable> tables = copiedTables();
    std::vector<std::unique_ptr<RawTable>> prepared;
    bool useBlocks = false;

    struct Cell {
        short type, scale, subtype, len, ind;
        size_t at;
    };
    std::vector<Cell> cells;
    std::vector<char> arena;

    void open(const QString& source, const char* sourceSet, const QString& target, const char* targetSet)
    {
        prepared.clear();
        from.reset();
        to.reset();
        from = std::make_unique<RawDb>(source, sourceSet);
        to = std::make_unique<RawDb>(target, targetSet);
        Status s;
        const char ro[] = {isc_tpb_version3, isc_tpb_read, isc_tpb_concurrency, isc_tpb_wait};
        const char rw[] = {isc_tpb_version3, isc_tpb_write, isc_tpb_concurrency, isc_tpb_wait};
        isc_start_transaction(s.st, &read, 1, &from->db, short(sizeof ro), ro);
        s.check();
        isc_start_transaction(s.st, &write, 1, &to->db, short(sizeof rw), rw);
        s.check();
        for (const auto& t : tables)
            prepared.push_back(std::make_unique<RawTable>(*from, read, *to, write, t, useBlocks));
        isc_commit_transaction(s.st, &write);
        s.check();
    }

    void bindRun(RawTable& t, RawStmt& st, int first, int count)
    {
        Status s;
        for (int r = 0; r < count; ++r)
            for (int c = 0; c < t.n; ++c) {
                Cell& cell = cells[size_t((first + r) * t.n + c)];
                XSQLVAR& v = st.in->sqlvar[r * t.n + c];
                v.sqltype = short(cell.type | 1);
                v.sqlscale = cell.scale;
                v.sqlsubtype = cell.subtype;
                v.sqllen = cell.len;
                v.sqlind = &cell.ind;
                v.sqldata = arena.data() + cell.at;
            }
        isc_dsql_execute(s.st, &write, &st.h, 1, st.in);
        s.check();
    }

    long long copyTable(RawTable& t, int mid)
    {
        Status s;
        t.key = mid;
        isc_dsql_execute(s.st, &read, &t.select->h, 1, t.select->in);
        s.check();
        cells.clear();
        arena.clear();
        int rows = 0;
        for (;;) {
            const ISC_STATUS r = isc_dsql_fetch(s.st, &t.select->h, 1, t.select->out);
            if (r == 100)
                break;
            s.check();
            for (int i = 0; i < t.n; ++i) {
                const XSQLVAR& v = t.select->out->sqlvar[i];
                Cell cell{short(v.sqltype & ~1), v.sqlscale, v.sqlsubtype, v.sqllen, *v.sqlind, arena.size()};
                require(cell.ind < 0 || cell.type != SQL_BLOB, "the reference copies no blob contents");
                if (cell.ind < 0) {
                    arena.resize(arena.size() + size_t(v.sqllen) + 2);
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
            ++rows;
        }
        isc_dsql_free_statement(s.st, &t.select->h, DSQL_close);
        s.check();
        int row = 0;
        if (useBlocks)
            while (rows - row >= 2) {
                const int take = std::min(rows - row, kMaxBlock);
                bindRun(t, *t.blocks.at(take), row, take);
                row += take;
            }
        for (; row < rows; ++row)
            bindRun(t, *t.single, row, 1);
        return rows;
    }

    long long run(int count)
    {
        Status s;
        const char rw[] = {isc_tpb_version3, isc_tpb_write, isc_tpb_concurrency, isc_tpb_wait};
        long long rows = 0;
        for (int mid = kFirstSeries; mid < kFirstSeries + count; ++mid) {
            isc_start_transaction(s.st, &write, 1, &to->db, short(sizeof rw), rw);
            s.check();
            for (auto& t : prepared)
                rows += copyTable(*t, mid);
            isc_commit_transaction(s.st, &write);
            s.check();
        }
        return rows;
    }

    void close()
    {
        Status s;
        if (read)
            isc_commit_transaction(s.st, &read);
        prepared.clear();
        from.reset();
        to.reset();
    }
};

// ---- the window --------------------------------------------------------------------


// The exchange window of the folder, opened and showing its lists.
struct Window {
    std::unique_ptr<TClientForm> form;
    Window(const ProgramFolder& folder, int user)
    {
        qputenv("KELPO_HOME", folder.home.toUtf8());
        form = std::make_unique<TClientForm>(
            QStringList{QStringLiteral("1"), QString::number(user), QString::number(kInstitute)});
        form->show();
        QApplication::processEvents();
        require(form->exchangeReady(), "the exchange window is not ready");
    }
    ~Window()
    {
        form.reset();
        // The module outlives the window: the other side runs with its own attachments only.
        ClientDataModule->disconnectExchange();
        ClientDataModule->disconnectOriginal();
    }
    // Ticks every series the grid lists; gives their count.
    static int tickAll(kelpo::TAlignStringGrid* grid)
    {
        int ticked = 0;
        for (int r = 1; r < grid->RowCount(); ++r)
            if (!grid->Cells(2, r).isEmpty()) {
                grid->setCells(0, r, QStringLiteral("1"));
                ++ticked;
            }
        return ticked;
    }
};

} // namespace

int main(int argc, char** argv)
{
    // The window opens each working copy in a child first, as the program does.
    if (const std::optional<int> checked = exchange::attachCheckIfAsked(argc, argv))
        return *checked;
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const int count = argc > 1 ? std::atoi(argv[1]) : 2000;
    if (count < 1) {
        std::fprintf(stderr, "usage: exchange_many_bench [series]\n");
        return 2;
    }
    const long long rows = (long long)count * kRowsPerSeries;
    try {
        QTemporaryDir dir(benchrounds::ramFolderTemplate());
        const QString templ = dir.path() + QStringLiteral("/template.fdb");
        const QString emptyMain = dir.path() + QStringLiteral("/empty.fdb");
        kelpo::KelpoAdmin::createExchangeTemplate(templ);
        kelpo::KelpoAdmin::createMainDatabase(emptyMain, false);
        {
            fb::Attachment att;
            att.attach(login(emptyMain, "UTF8"));
            att.executeImmediate(QStringLiteral("INSERT INTO UM_0500_INSTITUTE (UM_0501_IID, UM_0502_INSTITUTE, "
                                                "UM_0506_SHORTCUT) VALUES (%1, 'Institute 7', 'I7')")
                                     .arg(kInstitute));
            att.executeImmediate(QStringLiteral("INSERT INTO ZRINFO (ZRI_INSTITUTE) VALUES (%1)").arg(kInstitute));
            att.executeImmediate(QStringLiteral("INSERT INTO ROLES (ROLENAME, APPLICATIONNAME) "
                                                "VALUES ('Data Management', 'Data Exchange')"));
        }
        const int user = kelpo::KelpoAdmin::addUser(emptyMain, kInstitute, QStringLiteral("user7"),
                                                    QStringLiteral("pw"), {QStringLiteral("Data Management")});
        const QString fullMain = copyOf(emptyMain, dir.path() + QStringLiteral("/full.fdb"));
        seedSeries(fullMain, count);
        const Outputs seeded = readOutputs(fullMain, "UTF8", count);
        require(seeded.total == rows, "the seeded series do not hold their rows");

        kelpo::ScriptedMessenger quiet;
        quiet.defaultAnswer = 1;
        ClientDataModule = new TClientDataModule;
        F_meldung = new TF_meldung;
        const ProgramFolder folder = makeProgramFolder(dir.path() + QStringLiteral("/home"), templ);

        // The exchange file holding every series, for the import: the window's own export.
        const QString filled = dir.path() + QStringLiteral("/filled.fdb");
        {
            copyOf(fullMain, folder.main());
            copyOf(templ, folder.exchangeFile());
            Window w(folder, user);
            require(Window::tickAll(w.form->ASG_Server) == count, "the window does not list every series");
            w.form->BBtn_SendenClick();
        }
        copyOf(folder.exchangeFile(), filled);
        checkedRows(seeded, filled, "WIN1252", count,
                    "the export (last message: " + quiet.lastText().toStdString() + ")");

        const auto figure = [&](const std::string& name, bool importing) {
            const QString source = importing ? filled : fullMain;
            const QString baseTarget = importing ? emptyMain : templ;
            const char* sourceSet = importing ? "WIN1252" : "UTF8";
            const char* targetSet = importing ? "UTF8" : "WIN1252";
            // The reference, in two means.
            const QString refSource = dir.path() + QStringLiteral("/ref-source.fdb");
            const QString refTarget = dir.path() + QStringLiteral("/ref-target.fdb");
            RawCopy singles, blocks;
            blocks.useBlocks = true;
            const auto reference = [&](RawCopy& raw) {
                return benchrounds::Side{
                    [&] {
                        copyOf(source, refSource);
                        copyOf(baseTarget, refTarget);
                        raw.open(refSource, sourceSet, refTarget, targetSet);
                    },
                    [&] { return raw.run(count); },
                    [&] {
                        raw.close();
                        return checkedRows(seeded, refTarget, targetSet, count, name + ": the reference");
                    }};
            };
            std::unique_ptr<Window> window;
            const benchrounds::Side ours{
                [&] {
                    copyOf(importing ? emptyMain : fullMain, folder.main());
                    copyOf(importing ? filled : templ, folder.exchangeFile());
                    window = std::make_unique<Window>(folder, user);
                    require(Window::tickAll(importing ? window->form->ASG_Quelle : window->form->ASG_Server) == count,
                            name + ": the window does not list every series");
                },
                [&] {
                    if (importing)
                        window->form->BBtn_HolenClick();
                    else
                        window->form->BBtn_SendenClick();
                    // The window says no count: the check reads back what arrived.
                    return benchrounds::kCountedByCheck;
                },
                [&] {
                    window.reset();
                    return importing ? checkedRows(seeded, folder.main(), "UTF8", count, name + ": the window")
                                     : checkedRows(seeded, folder.exchangeFile(), "WIN1252", count,
                                                   name + ": the window");
                }};
            benchrounds::Figure f = benchrounds::measureBest(name, kRounds, rows, {reference(singles), reference(blocks)},
                                                             {"bare copy row by row", "bare copy in blocks"}, ours,
                                                             importing ? "window Import" : "window Export", true);
            f.target = "at least 0.8";
            return f;
        };
        const benchrounds::Figure exports = figure("exchange many export", false);
        const benchrounds::Figure imports = figure("exchange many", true);
        delete F_meldung;
        F_meldung = nullptr;
        delete ClientDataModule;
        ClientDataModule = nullptr;
        std::printf("exchange many export reference: each series copied from the main database into the "
                    "exchange file in a write transaction of its own, every series table selected by the series "
                    "id and its rows inserted through the client API, row by row or in EXECUTE BLOCKs of up to "
                    "%d rows (the faster), statements prepared before the clock\n",
                    kMaxBlock);
        exports.print();
        std::printf("exchange many reference: the same bare copy from the exchange file into the main "
                    "database\n");
        imports.print();
    } catch (const std::exception& e) {
        std::fflush(stdout);
        std::fprintf(stderr, "exchange_many_bench: %s\n", e.what());
        return 1;
    }
    return 0;
}
