// The exchange engine against a bare copy of the same rows: one series with
// 460,800 readings and its other rows exported from a main database into an
// exchange file and imported from there into a second main database (engine
// and commits, no file copies), against one prepared insert per table in one
// transaction per direction. Prints the times and, last, the ratio
// bare time / engine time.
#include "core/KelpoAdmin.h"
#include "core/SeriesTables.h"
#include "exchange/Austausch.h"
#include "exchange/ClientDataModule.h"
#include "platform/AdminCredentials.h"
#include "platform/FbStatement.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <algorithm>
#include <iostream>
#include <vector>

namespace {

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

// One direction: every row set read by one select and written by one prepared insert.
void bareCopy(fb::Attachment& from, fb::Attachment& to)
{
    fb::Transaction read(from, fb::Transaction::Mode::ReadOnly);
    fb::Transaction write(to);
    read.start();
    write.start();
    for (const RowSet& p : copiedRows()) {
        fb::Statement src(read);
        src.setSql(QStringLiteral("SELECT * FROM %1 WHERE %2 = ?").arg(p.table, p.key));
        src.setParam(0, p.value);
        src.execute();
        QStringList marks;
        for (int i = 0; i < src.columnCount(); ++i)
            marks << QStringLiteral("?");
        fb::Statement ins(write);
        ins.setSql(QStringLiteral("INSERT INTO %1 VALUES (%2)").arg(p.table, marks.join(QLatin1Char(','))));
        ins.prepare();
        while (src.fetch()) {
            for (int i = 0; i < src.columnCount(); ++i)
                ins.setParam(i, src.value(i));
            ins.execute();
        }
    }
    write.commit();
    read.commit();
}

QString copyOf(const QString& file, const QString& to)
{
    QFile::remove(to);
    if (!QFile::copy(file, to))
        throw std::runtime_error("cannot copy " + file.toStdString());
    QFile::setPermissions(to, QFile::ReadOwner | QFile::WriteOwner);
    return to;
}

// The exchange file starts as a copy of the template and stays one in its code.
double engineRun(const QString& source, const QString& exchangeFile, const QString& target)
{
    const QString templ = exchangeFile;
    TClientDataModule out;
    out.connectOriginal(source);
    out.connectExchange(exchangeFile, templ);
    TClientDataModule in;
    in.connectOriginal(target);
    QElapsedTimer t;
    t.start();
    {
        TAustausch x(out);
        x.analytic_Da = true;
        x.exportSeries(QString::number(kMid), false);
    }
    out.disconnectExchange();
    in.connectExchange(exchangeFile, templ);
    const qint64 exportNs = t.nsecsElapsed();
    QElapsedTimer t2;
    t2.start();
    {
        TAustausch x(in);
        x.analytic_Da = true;
        x.iiduser = QStringLiteral("5");
        x.iduser = QStringLiteral("1");
        x.importSeries(QString::number(kMid));
    }
    return (exportNs + t2.nsecsElapsed()) / 1e9;
}

double bareRun(const QString& source, const QString& exchangeFile, const QString& target)
{
    fb::Attachment main, xfile, other;
    main.attach(login(source, "UTF8"));
    xfile.attach(login(exchangeFile, "WIN1252"));
    other.attach(login(target, "UTF8"));
    QElapsedTimer t;
    t.start();
    bareCopy(main, xfile);
    bareCopy(xfile, other);
    return t.nsecsElapsed() / 1e9;
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    QTemporaryDir dir;
    const QString source = dir.path() + QStringLiteral("/source.fdb");
    const QString emptyMain = dir.path() + QStringLiteral("/empty.fdb");
    const QString templ = dir.path() + QStringLiteral("/template.fdb");
    kelpo::KelpoAdmin::createMainDatabase(source, false);
    kelpo::KelpoAdmin::createMainDatabase(emptyMain, false);
    kelpo::KelpoAdmin::createExchangeTemplate(templ);
    seed(source);

    // Interleaved rounds, the best of each side.
    double engine = 1e30, bare = 1e30;
    for (int round = 1; round <= 3; ++round) {
        const double b = bareRun(source, copyOf(templ, dir.path() + QStringLiteral("/bx.fdb")),
                                 copyOf(emptyMain, dir.path() + QStringLiteral("/bt.fdb")));
        const double e = engineRun(source, copyOf(templ, dir.path() + QStringLiteral("/ex.fdb")),
                                   copyOf(emptyMain, dir.path() + QStringLiteral("/et.fdb")));
        std::cout << "round " << round << ": bare " << b << " s, engine " << e << " s\n";
        bare = std::min(bare, b);
        engine = std::min(engine, e);
    }
    std::cout << "bare copy (export + import): " << bare << " s\n";
    std::cout << "engine (export + import): " << engine << " s\n";
    std::cout << "exchange ratio: " << bare / engine << "\n";
    return 0;
}
