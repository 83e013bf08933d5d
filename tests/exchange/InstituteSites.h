#pragma once
// An institute's two databases (7 and 7b) and a partner institute (8), each a
// program folder of its own, with series S1 and S2 of institute 7 holding
// the public product PublicPaint and the public premises 78; the steps of
// the exchange window at them, and what they hold of the product and premises.
#include "core/MaterialsData.h"
#include "tests/exchange/ClientFormFixture.h"
#include "tests/support/DbTestHelpers.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <functional>
#include <vector>

namespace xtest {

inline constexpr int kS1 = 260070301, kS2 = 260070302, kS3 = 260070303;
inline const QString s1 = QString::number(kS1), s2 = QString::number(kS2), s3 = QString::number(kS3);

// What only the owner may see: texts of the withdrawn product and premises
// beyond their basic data, and the seeded series' confidential rows.
inline const QStringList kSecrets = {"PaintTrade",   "PaintRemark",  "Street of plant 78",
                                    "Trade secret", "Secret plant", "closed.pdf"};

// One case of a table: what it does, then what it checks, from the sites set up.
struct Case {
    const char* name;
    std::function<void()> run;
};

class InstituteSitesTest : public ClientFormTest {
protected:
    // The sites: institute 7, its second database, institute 8.
    Site s7{7}, s7b{7}, s8{8};
    QString paint;   // PublicPaint, a product of institute 7's first user
    QTemporaryDir keep;

    void SetUp() override
    {
        ClientFormTest::SetUp();
        xtest::seedMasters(s7.db);
        paint = QString::number(qint64(s7.user) * 1000000 + 7);
        for (int mid : {kS1, kS2}) {
            xtest::seedSeries(s7.db, mid);
            xtest::exec(s7.db,
                        {"INSERT INTO ST_7000 (ST_7001_MID, ST_7002_MATRUN, ST_7004_IIDUSER, ST_7005_RUNMAT, "
                         "ST_7007_PRODUCTID, ST_7011_INGREDIENT, ST_7050_PROD_CODE, ST_7016_PRODNAME, "
                         "ST_7017_TRADEDNAME, ST_7030_PRODFORM, ST_7090_REMARKS) "
                         "VALUES (?, 5, ?, 7, ?, 0, 0, 'PublicPaint', 'PaintTrade', 2, 'PaintRemark')"},
                        {mid, s7.user, paint});
            xtest::exec(s7.db, {"INSERT INTO ST_5300 (ST_5301_MID, ST_5305_AID, ST_5307_PRO) VALUES (?, 1, ?)"},
                        {mid, paint});
            xtest::exec(s7.db, {"INSERT INTO ST_1000 (ST_1001_MID, ST_1002_PID, ST_1003_PREMRUN) VALUES (?, 78, 3)"},
                        {mid});
        }
        xtest::exec(s7.db,
                    {"INSERT INTO BAS_7100 (ST_7104_IIDUSER, ST_7105_RUNMAT, ST_7107_PRODUCTID, ST_7116_PRODNAME, "
                     "ST_7117_TRADEDNAME, ST_7150_PROD_CODE, ST_7190_REMARKS) "
                     "VALUES (?, 7, ?, 'PublicPaint', 'PaintTrade', 0, 'PaintRemark')"},
                    {s7.user, paint});
        xtest::exec(s7.db, {"INSERT INTO BAS_1100 (BAS_1102_PID, BAS_1103_IID, BAS_1104_PREMISE, BAS_1107_PLACE, "
                            "BAS_1142_ID_SECRET) VALUES (78, 7, 'Plant 78', 'Street of plant 78', 0)"});
    }

    // As the materials page saves what was typed on the product's rows of
    // a series: the data class stores the series' materials, the product's
    // master row and its withdrawal with them.
    static void editMaterial(const Site& site, int mid, const QString& pid,
                             const std::function<void(TMaterialsData&)>& edit)
    {
        testsupport::connectNdm(site.db);
        auto list = TMaterialsData::loadmaterials(mid);
        ASSERT_TRUE(list);
        for (auto& m : *list)
            if (QString::number(m->mST_7007_PRODUCTID) == pid)
                edit(*m);
        ASSERT_TRUE(TMaterialsData::savematerials(*list));
        testsupport::disconnectNdm();
    }
    static void setProductCode(const Site& site, int mid, const QString& pid, int code)
    {
        editMaterial(site, mid, pid, [code](TMaterialsData& m) { m.mST_7050_PROD_CODE = code; });
    }
    // As the premises page stores "Confidential".
    static void makePremisesConfidential(const Site& site)
    {
        xtest::exec(site.db, {"UPDATE BAS_1100 SET BAS_1142_ID_SECRET = 1 WHERE BAS_1102_PID = 78"});
    }
    void withdraw(const Site& site)
    {
        setProductCode(site, kS1, paint, 5);
        makePremisesConfidential(site);
    }

    void send(const Site& from, const Site& to, QPushButton* TClientForm::*button, const QStringList& ids)
    {
        runAt(from, true, button, ids);
        carry(from, to);
        runAt(to, false, &TClientForm::BBtn_Holen, ids);
    }
    // A file for a partner: a new one made from the template.
    static void newFile(const Site& site) { Site::copy(site.templateFile(), site.exchangeFile()); }
    QString keepFile(const Site& site, const QString& name)
    {
        const QString path = keep.path() + QLatin1Char('/') + name;
        Site::copy(site.exchangeFile(), path);
        return path;
    }
    QString lastBox() const { return msgs.shown.isEmpty() ? QString() : msgs.shown.last().text; }

    // Every row of every table of a database holding one of `marks`.
    static QStringList holding(const QString& file, const QStringList& marks)
    {
        fb::Attachment att;
        att.attach(xtest::login(file));
        QStringList found;
        for (const QString& t : rows(att, QStringLiteral("SELECT TRIM(RDB$RELATION_NAME) FROM RDB$RELATIONS WHERE "
                                                         "COALESCE(RDB$SYSTEM_FLAG, 0) = 0 AND RDB$VIEW_BLR IS NULL "
                                                         "ORDER BY 1")))
            for (const QString& r : rows(att, QStringLiteral("SELECT * FROM %1").arg(t)))
                for (const QString& m : marks)
                    if (r.contains(m))
                        found << t + QStringLiteral(": ") + r;
        return found;
    }
    // What a database of the partner (or a file for it) must not hold of the
    // withdrawn product and premises: master rows, rows beyond the basic
    // data, and every secret text anywhere.
    QStringList withdrawnIn(const QString& file) const
    {
        QStringList found = holding(file, kSecrets);
        found << rows(file, QStringLiteral("SELECT 'master ' || ST_7107_PRODUCTID FROM BAS_7100 "
                                           "WHERE ST_7107_PRODUCTID IN (?, 9002, 9003, 9004)"),
                      {paint});
        found << rows(file, QStringLiteral("SELECT 'premises ' || BAS_1102_PID FROM BAS_1100 "
                                           "WHERE BAS_1102_PID IN (34, 78)"));
        found << rows(file, QStringLiteral("SELECT 'material ' || ST_7001_MID || '/' || ST_7002_MATRUN FROM ST_7000 "
                                           "WHERE ST_7007_PRODUCTID = ? AND ST_7050_PROD_CODE IS DISTINCT FROM 5"),
                      {paint});
        return found;
    }
    // The product and premises withdrawn at a database of the institute.
    QStringList withdrawnAt(const Site& site) const
    {
        return rows(site.db, QStringLiteral("SELECT 'master ' || COUNT(*) FROM BAS_7100 WHERE ST_7107_PRODUCTID = ? "
                                            "UNION ALL SELECT 'recorded ' || COUNT(*) FROM WITHDRAWN_PRODUCTS "
                                            "WHERE WP_PRODUCTID = ? UNION ALL SELECT 'premises code ' || "
                                            "BAS_1142_ID_SECRET FROM BAS_1100 WHERE BAS_1102_PID = 78"),
                    {paint, paint});
    }
    // Public material rows of a file whose product the file lacks.
    static QStringList withoutMaster(const QString& file)
    {
        return rows(file, QStringLiteral("SELECT ST_7001_MID || '/' || ST_7007_PRODUCTID FROM ST_7000 m "
                                         "WHERE COALESCE(m.ST_7050_PROD_CODE, 0) <= 0 AND NOT EXISTS (SELECT 1 FROM "
                                         "BAS_7100 b WHERE b.ST_7107_PRODUCTID = m.ST_7007_PRODUCTID)"));
    }
    // Each case on copies of the sites as they stand now.
    void runCases(const std::vector<Case>& cases)
    {
        QTemporaryDir start;
        for (const Site* site : {&s7, &s7b, &s8})
            Site::copy(site->db, start.path() + QStringLiteral("/%1.fdb").arg(quintptr(site)));
        for (const Case& c : cases) {
            SCOPED_TRACE(c.name);
            // Each program run is a process of its own: no attachment outlives it
            // onto the files put back.
            delete ClientDataModule;
            ClientDataModule = new TClientDataModule;
            for (const Site* site : {&s7, &s7b, &s8}) {
                Site::copy(start.path() + QStringLiteral("/%1.fdb").arg(quintptr(site)), site->db);
                QFile::remove(site->exchangeFile());
            }
            c.run();
        }
    }
};

// What a withdrawal of PublicPaint and premises 78 leaves at a database of the institute.
inline const QStringList kWithdrawn = {"master 0", "recorded 1", "premises code 1"};

} // namespace xtest
