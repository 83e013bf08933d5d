#pragma once
// Two sites of the exchange: program folders of their own, each with a main
// database of its institute, the exchange template and kelpo.ini; and a
// series with a row in every table the exchange carries.
#include "core/DatabaseNumber.h"
#include "core/KelpoAdmin.h"
#include "core/SeriesTables.h"
#include "platform/AdminCredentials.h"
#include "platform/FbStatement.h"
#include "tests/support/TestDatabase.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMap>
#include <QTemporaryDir>
#include <QVariantList>
#include <gtest/gtest.h>
#include <memory>

#include <sys/wait.h>
#include <unistd.h>

namespace xtest {

inline fb::ConnectParams login(const QString& file, const QString& charset = QStringLiteral("UTF8"))
{
    return fb::ConnectParams{file, kelpo::adminUser(), kelpo::adminPassword(), charset, 3};
}

// Statements on a database file, each batch committed on its own.
inline void exec(const QString& file, const QStringList& sqls, const QVariantList& params = {})
{
    fb::Attachment att;
    att.attach(login(file));
    fb::Transaction tr(att);
    tr.start();
    for (const QString& sql : sqls) {
        fb::Statement st(tr);
        st.setSql(sql);
        if (!params.isEmpty()) {
            for (int i = 0; i < params.size(); ++i)
                st.setParam(i, params[i]);
        }
        st.execute();
    }
    tr.commit();
}

inline void ddl(const QString& file, const QString& sql)
{
    fb::Attachment att;
    att.attach(login(file));
    att.executeImmediate(sql);
}

// Rows as texts ("<null>" for NULL), columns joined by "|".
inline QStringList rows(fb::Attachment& att, const QString& sql, const QVariantList& params = {})
{
    fb::Transaction tr(att, fb::Transaction::Mode::ReadOnly);
    tr.start();
    QStringList out;
    {
        fb::Statement st(tr);
        st.setSql(sql);
        for (int i = 0; i < params.size(); ++i)
            st.setParam(i, params[i]);
        st.execute();
        while (st.fetch()) {
            QStringList cols;
            for (int i = 0; i < st.columnCount(); ++i) {
                if (st.isNull(i))
                    cols << QStringLiteral("<null>");
                else if (st.value(i).typeId() == QMetaType::QByteArray)
                    cols << QString::fromLatin1(st.value(i).toByteArray().toHex());
                else
                    cols << st.text(i);
            }
            out << cols.join(QLatin1Char('|'));
        }
    }
    tr.commit();
    return out;
}

inline QStringList rows(const QString& file, const QString& sql, const QVariantList& params = {})
{
    fb::Attachment att;
    att.attach(login(file));
    return rows(att, sql, params);
}

inline QString one(const QString& file, const QString& sql, const QVariantList& params = {})
{
    const QStringList r = rows(file, sql, params);
    return r.isEmpty() ? QString() : r.first();
}

// The tables a series fills, the product rows included.
inline QStringList exchangedTables()
{
    QStringList t;
    for (const auto& s : kelpo::seriesTables())
        if (s.table != QLatin1String("ST_15000"))
            t << s.table;
    return t;
}

inline QMap<QString, int> seriesCounts(const QString& file, int mid)
{
    fb::Attachment att;
    att.attach(login(file));
    QMap<QString, int> counts;
    for (const auto& s : kelpo::seriesTables()) {
        if (s.table == QLatin1String("ST_15000"))
            continue;
        counts[s.table] =
            rows(att, QStringLiteral("SELECT COUNT(*) FROM %1 WHERE %2 = ?").arg(s.table, s.seriesColumn), {mid})
                .value(0)
                .toInt();
    }
    return counts;
}

// Every row of every table of the series, in key order, as one digest.
inline QByteArray seriesDigest(const QString& file, int mid)
{
    fb::Attachment att;
    att.attach(login(file));
    QCryptographicHash h(QCryptographicHash::Sha256);
    for (const auto& s : kelpo::seriesTables()) {
        QStringList r = rows(att, QStringLiteral("SELECT * FROM %1 WHERE %2 = ?").arg(s.table, s.seriesColumn), {mid});
        r.sort();
        for (const QString& line : r)
            h.addData(line.toUtf8());
    }
    return h.result().toHex();
}

inline QByteArray fileBytes(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// A copy of an exchange file for the engine to read: an attach writes the
// file it opens, which a window that has the file open takes, rightly, for
// another program's change.
inline QString readingCopy(const QString& file)
{
    static QTemporaryDir dir;
    static int n = 0;
    const QString copy = dir.path() + QStringLiteral("/reading-%1.fdb").arg(++n);
    if (!QFile::copy(file, copy))
        throw std::runtime_error("cannot copy " + file.toStdString());
    QFile::setPermissions(copy, QFile::ReadOwner | QFile::WriteOwner);
    return copy;
}

// The empty exchange template, made once per process.
inline const QString& exchangeTemplate()
{
    static QTemporaryDir dir;
    static QString path;
    if (path.isEmpty()) {
        path = dir.path() + QStringLiteral("/KelpoDBxchange.fdb");
        kelpo::KelpoAdmin::createExchangeTemplate(path);
    }
    return path;
}

inline const QString kAnalyticIni = QStringLiteral("[KELPO]\r\nAnalytic=true\r\n");

// A program folder with the main database of one institute; `database`
// numbers it among the institute's databases, as kelpo-admin create does.
struct Site {
    explicit Site(int institute, const QString& ini = kAnalyticIni, int database = 0)
        : institute(institute)
    {
        const QString home = dir.path();
        QDir().mkpath(home + QStringLiteral("/database"));
        QDir().mkpath(home + QStringLiteral("/KelpoExchange"));
        QDir().mkpath(home + QStringLiteral("/Temporary"));
        db = home + QStringLiteral("/database/kelpo.fdb");
        copy(seeded.path(), db);
        copy(exchangeTemplate(), templateFile());
        QStringList institutes;
        for (int iid : {5, 7, 8, 150, 201, 300})
            institutes << QStringLiteral("INSERT INTO UM_0500_INSTITUTE (UM_0501_IID, UM_0502_INSTITUTE, "
                                         "UM_0506_SHORTCUT) VALUES (%1, 'Institute %1', 'I%1')")
                              .arg(iid);
        exec(db, institutes);
        // The database is the site's institute's; its user may exchange.
        exec(db, {QStringLiteral("UPDATE ZRINFO SET ZRI_INSTITUTE = %1").arg(institute)});
        if (database != 0) {
            fb::Attachment att;
            att.attach(login(db));
            kelpo::databasenumber::store(att, database);
        }
        user = kelpo::KelpoAdmin::addUser(db, institute, QStringLiteral("user%1").arg(institute),
                                          QStringLiteral("pw"), {QStringLiteral("Data Management")});
        if (!ini.isNull()) {
            QFile f(home + QStringLiteral("/kelpo.ini"));
            f.open(QIODevice::WriteOnly);
            f.write(ini.toUtf8());
        }
    }
    static void copy(const QString& from, const QString& to)
    {
        QFile::remove(to);
        if (!QFile::copy(from, to))
            throw std::runtime_error("cannot copy " + from.toStdString());
        QFile::setPermissions(to, QFile::ReadOwner | QFile::WriteOwner);
    }
    QString home() const { return dir.path(); }
    QString templateFile() const { return dir.path() + QStringLiteral("/KelpoExchange/KelpoDBxchange.fdb"); }
    QString exchangeFile() const { return dir.path() + QStringLiteral("/KelpoExchange/KELPODBEXCHANGE.FDB"); }
    // The working copy of the window on this program folder (each window
    // names its own); a name of none while there is none.
    QString workingCopy() const
    {
        const QString temporary = dir.path() + QStringLiteral("/Temporary/");
        const QStringList copies = QDir(temporary).entryList({QStringLiteral("KelpoTEMPExchange.*.fdb")},
                                                            QDir::Files | QDir::System | QDir::Hidden);
        return copies.size() == 1 ? temporary + copies[0] : temporary + QStringLiteral("KelpoTEMPExchange.none.fdb");
    }
    // The name a working copy a killed window left has: its process ended.
    QString leftWorkingCopy() const
    {
        const pid_t ended = ::fork();
        if (ended == 0)
            ::_exit(0);
        ::waitpid(ended, nullptr, 0);
        return dir.path() + QStringLiteral("/Temporary/KelpoTEMPExchange.%1.kiLLed.fdb").arg(ended);
    }

    int institute;
    int user = 0;
    QTemporaryDir dir;
    testsupport::TestDatabase seeded;
    QString db;
};

// A program folder in memory where the machine has one: the engine's writes
// there wait for no busy disk.
inline std::unique_ptr<Site> siteInMemory(int institute, const QString& ini = kAnalyticIni)
{
    const QByteArray old = qgetenv("TMPDIR");
    if (QFileInfo(QStringLiteral("/dev/shm")).isWritable())
        qputenv("TMPDIR", "/dev/shm");
    auto s = std::make_unique<Site>(institute, ini);
    qputenv("TMPDIR", old);
    if (old.isNull())
        qunsetenv("TMPDIR");
    return s;
}

// The header of a series only; user 0: the institute's first user as kelpo-admin numbers them.
inline void seedHeader(const QString& file, int mid, int institute, const QVariant& study, int user = 0)
{
    if (user == 0)
        user = institute * kelpo::KelpoAdmin::kUserIdsPerInstitute + 1;
    exec(file,
         {QStringLiteral("INSERT INTO ST_0000 (ST_0001_MEASUREID, ST_0002_INSTITUTEID, ST_0003_USERID, "
                         "ST_0004_STUDYID, ST_0005_INPUTDATE, ST_0006_MEASURESTRATEGY, ST_0010_INTERN_CODE) "
                         "VALUES (?, ?, ?, ?, DATE '2024-03-01', 2, 'abc   ')")},
         {mid, institute, user, study});
}

// A series of institute 7 with a row in every table, files public and
// confidential, materials of product codes 0, 5 and 10 and an ingredient,
// a public and a secret premises row and a device with two masks.
inline void seedSeries(const QString& file, int mid, int institute = 7)
{
    seedHeader(file, mid, institute, QVariant());
    const QVariantList m{mid};
    const QStringList sql = {
        "INSERT INTO ST_1000 (ST_1001_MID, ST_1002_PID, ST_1003_PREMRUN) VALUES (?, 33, 1)",
        "INSERT INTO ST_1000 (ST_1001_MID, ST_1002_PID, ST_1003_PREMRUN) VALUES (?, 34, 2)",
        "INSERT INTO ST_2000 (ST_2001_MID, ST_2002_PID, ST_2003_LID, ST_2005_LOCATION) VALUES (?, 33, 1, 'Hall \u00e4')",
        "INSERT INTO ST_2500 (ST_2501_MID, ST_2502_FILE_ID, ST_2511_FILENAME, ST_2540_SECRET, ST_2590_BLOB) "
        "VALUES (?, 99007001, 'open.pdf', 0, x'0102ff')",
        "INSERT INTO ST_2500 (ST_2501_MID, ST_2502_FILE_ID, ST_2511_FILENAME, ST_2540_SECRET) "
        "VALUES (?, 99007002, 'closed.pdf', 10)",
        "INSERT INTO ST_3000 (ST_3001_MID, ST_3003_SID, ST_3004_DID, ST_3014_SAMP_START) "
        "VALUES (?, 1, 501, TIMESTAMP '2024-03-01 08:00:00')",
        "INSERT INTO ST_3000 (ST_3001_MID, ST_3003_SID, ST_3004_DID) VALUES (?, 2, 501)",
        "INSERT INTO ST_3100 (ST_3101_MID, ST_3103_SID, ST_3104_AID_LINK_RID, ST_3105_AID) VALUES (?, 1, 1, 1)",
        "INSERT INTO ST_4000 (ST_4001_MID, ST_4003_LID, ST_4004_LCID) VALUES (?, 1, 1)",
        "INSERT INTO ST_4100 (ST_4101_MID, ST_4103_LID, ST_4104_LCID, ST_4110_LC_ID_NO) VALUES (?, 1, 1, 1)",
        "INSERT INTO ST_4500 (ST_4501__MID, ST_4520_CLIMATE) VALUES (?, 1)",
        "INSERT INTO ST_5000 (ST_5001_MID, ST_5005_AID, ST_5040_AC_TEXT) VALUES (?, 1, 'Filling')",
        "INSERT INTO ST_5100 (ST_5101_MID, ST_5105_AID, ST_5106_SEC_NO) VALUES (?, 1, 1)",
        "INSERT INTO ST_5300 (ST_5301_MID, ST_5305_AID, ST_5307_PRO) VALUES (?, 1, 9001)",
        "INSERT INTO ST_5300 (ST_5301_MID, ST_5305_AID, ST_5307_PRO) VALUES (?, 1, 9002)",
        "INSERT INTO ST_5300 (ST_5301_MID, ST_5305_AID, ST_5307_PRO) VALUES (?, 1, 9003)",
        "INSERT INTO ST_5300 (ST_5301_MID, ST_5305_AID, ST_5307_PRO) VALUES (?, 1, 9004)",
        "INSERT INTO ST_5400 (ST_5401__MID, ST_5403_LID, ST_5404_LCID, ST_5405_AID) VALUES (?, 1, 1, 1)",
        "INSERT INTO ST_5800 (ST_5801_MID, ST_5808_WID, ST_5809_RID) VALUES (?, 1, 1)",
        "INSERT INTO ST_7000 (ST_7001_MID, ST_7002_MATRUN, ST_7004_IIDUSER, ST_7007_PRODUCTID, ST_7011_INGREDIENT, "
        "ST_7050_PROD_CODE, ST_7016_PRODNAME) VALUES (?, 1, 7, 9001, 0, 0, 'Public')",
        "INSERT INTO ST_7000 (ST_7001_MID, ST_7002_MATRUN, ST_7004_IIDUSER, ST_7005_RUNMAT, ST_7007_PRODUCTID, "
        "ST_7010_PURE, ST_7011_INGREDIENT, ST_7012_PARENT, ST_7014_NANO_YN, ST_7016_PRODNAME, ST_7017_TRADEDNAME, "
        "ST_7023_OECD, ST_7030_PRODFORM, ST_7050_PROD_CODE) "
        "VALUES (?, 2, 7, 2, 9002, 1, 0, 0, 1, 'Basic', 'Trade secret', 3, 4, 5)",
        "INSERT INTO ST_7000 (ST_7001_MID, ST_7002_MATRUN, ST_7004_IIDUSER, ST_7007_PRODUCTID, ST_7011_INGREDIENT, "
        "ST_7050_PROD_CODE, ST_7016_PRODNAME) VALUES (?, 3, 7, 9003, 0, 10, 'Secret')",
        "INSERT INTO ST_7000 (ST_7001_MID, ST_7002_MATRUN, ST_7004_IIDUSER, ST_7007_PRODUCTID, ST_7011_INGREDIENT, "
        "ST_7012_PARENT, ST_7050_PROD_CODE, ST_7016_PRODNAME) VALUES (?, 4, 7, 9004, 1, 9002, 5, 'Ingredient')",
        "INSERT INTO ST_8000 (ST_8001_MID, ST_8008_WID, ST_8021_JOBNAME) VALUES (?, 1, 'Operator')",
        "INSERT INTO ST_9000 (ST_9001_MID, ST_9003_SID, ST_9004_VID, ST_9032_VALUE) VALUES (?, 1, 1, 0.125)",
        "INSERT INTO ST_9000 (ST_9001_MID, ST_9003_SID, ST_9004_VID, ST_9032_VALUE) VALUES (?, 1, 2, 3.5)",
        "INSERT INTO ST_11000 (ST_11001_MID, ST_11002_IMID, ST_11003_SID, ST_11070_IMP_HEAD) "
        "VALUES (?, 1, 1, 'Head \u00e4\u20ac')",
        "INSERT INTO ST_11100 (ST_11101_MID, ST_11102_IMID, ST_11103_RSID, ST_11104_ISID, ST_11150_VALUE) "
        "VALUES (?, 1, 1, 1, 10.5)",
        "INSERT INTO ST_11100 (ST_11101_MID, ST_11102_IMID, ST_11103_RSID, ST_11104_ISID, ST_11150_VALUE) "
        "VALUES (?, 1, 2, 1, 11.5)",
        "INSERT INTO ST_11100 (ST_11101_MID, ST_11102_IMID, ST_11103_RSID, ST_11104_ISID, ST_11150_VALUE) "
        "VALUES (?, 1, 3, 1, 12.5)",
        "INSERT INTO ST_14000 (ST_14001_MID) VALUES (?)",
    };
    exec(file, sql, m);
}

// The master rows the series points to: a device with two masks, a public
// and a secret premises row, the products of the materials.
inline void seedMasters(const QString& file)
{
    exec(file, {
        "INSERT INTO ST_0800 (ST_0801_IID, ST_0802_DID, ST_0804_INTERN_NAME) VALUES (7, 501, 'Counter A')",
        "INSERT INTO BAS_0900 (ST_0904_DID, ST_0901_IID, ST_0920_MASKCODE, ST_0950_MASK_XML) "
        "VALUES (501, 7, 1, '<mask/>')",
        "INSERT INTO BAS_0900 (ST_0904_DID, ST_0901_IID, ST_0920_MASKCODE) VALUES (501, 7, 2)",
        "INSERT INTO BAS_1100 (BAS_1102_PID, BAS_1103_IID, BAS_1104_PREMISE, BAS_1142_ID_SECRET) "
        "VALUES (33, 7, 'Plant', 0)",
        "INSERT INTO BAS_1100 (BAS_1102_PID, BAS_1103_IID, BAS_1104_PREMISE, BAS_1142_ID_SECRET) "
        "VALUES (34, 7, 'Secret plant', 1)",
        "INSERT INTO BAS_7100 (ST_7104_IIDUSER, ST_7107_PRODUCTID, ST_7116_PRODNAME) VALUES (7, 9001, 'Public')",
        "INSERT INTO BAS_7100 (ST_7104_IIDUSER, ST_7107_PRODUCTID, ST_7116_PRODNAME) VALUES (7, 9002, 'Basic')",
        "INSERT INTO BAS_7100 (ST_7104_IIDUSER, ST_7107_PRODUCTID, ST_7116_PRODNAME) VALUES (7, 9003, 'Secret')",
        "INSERT INTO BAS_7100 (ST_7104_IIDUSER, ST_7107_PRODUCTID, ST_7116_PRODNAME) VALUES (7, 9004, 'Ingredient')",
    });
}

} // namespace xtest
