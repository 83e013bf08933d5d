// An institute's two databases (7 and 7b) and a partner institute (8), each a
// program folder of its own, every step through the exchange window's
// buttons and the file carried between the folders. What one database of the
// institute made confidential becomes confidential at the other and never
// reaches the partner; a withdrawal outlives a replace; a replace keeps and
// names what the file's copy lacks; an export keeps the file's series
// consistent whatever their order; a full file of another institute comes in
// as a copy without confidential data. Each case reads every table of the
// files and databases it ends with.
#include "core/MaterialsData.h"
#include "tests/exchange/ClientFormFixture.h"
#include "tests/support/DbTestHelpers.h"
#include "tests/support/QtPrinters.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <functional>

namespace {

using xtest::one;
using xtest::rows;
using xtest::Site;

constexpr int kS1 = 260070301, kS2 = 260070302, kS3 = 260070303;
const QString s1 = QString::number(kS1), s2 = QString::number(kS2), s3 = QString::number(kS3);

// What only the owner may see: texts of the withdrawn product and premises
// beyond their basic data, and the seeded series' confidential rows.
const QStringList kSecrets = {"PaintTrade", "PaintRemark", "Street of plant 78", "Trade secret", "Secret plant",
                              "closed.pdf"};

class InstituteDatabasesTest : public xtest::ClientFormTest {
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

    // As the materials page stores a product's code: the data class saves
    // the series' materials, which takes the master row out.
    void setProductCode(const Site& site, int mid, const QString& pid, int code)
    {
        testsupport::connectNdm(site.db);
        auto list = TMaterialsData::loadmaterials(mid);
        ASSERT_TRUE(list);
        for (auto& m : *list)
            if (QString::number(m->mST_7007_PRODUCTID) == pid)
                m->mST_7050_PROD_CODE = code;
        ASSERT_TRUE(TMaterialsData::savematerials(*list));
        testsupport::disconnectNdm();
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
};

const QStringList kWithdrawn = {"master 0", "recorded 1", "premises code 1"};

// One case of the table: what it does, then what it checks, from the sites set up.
struct Case {
    const char* name;
    std::function<void()> run;
};

TEST_F(InstituteDatabasesTest, WhatOneDatabaseOfTheInstituteWithdrawsStaysWithdrawnEverywhere)
{
    // Both of the institute's databases hold the series with PublicPaint and
    // premises 78 public before each case.
    send(s7, s7b, &TClientForm::BBtn_Senden, {s1, s2});
    ASSERT_EQ(one(s7b.db, QStringLiteral("SELECT COUNT(*) FROM BAS_7100 WHERE ST_7107_PRODUCTID = ?"), {paint}), "1");
    const QString before = keepFile(s7, QStringLiteral("before.fdb"));

    const std::vector<Case> cases = {
        {"a withdrawal at 7 reaches 7b, and nothing of it the partner through 7b",
         [&] {
             withdraw(s7);
             send(s7, s7b, &TClientForm::BBtn_Senden, {s1, s2});
             EXPECT_EQ(withdrawnAt(s7b), kWithdrawn);
             const QString box = lastBox();
             // The product left the master; the premises row only took the code.
             EXPECT_TRUE(box.contains(QStringLiteral("the product \"PublicPaint\" (%1), out of the master").arg(paint)) &&
                         box.contains(QLatin1String("the premises \"Plant 78\" (78), which takes the code 1 here too")))
                 << box.toStdString();
             newFile(s7b);
             send(s7b, s8, &TClientForm::BBtn_Export_without, {s1, s2});
             EXPECT_EQ(withdrawnIn(s7b.exchangeFile()), QStringList{});
             EXPECT_EQ(withdrawnIn(s8.db), QStringList{});
             EXPECT_EQ(withoutMaster(s8.db), QStringList{});
         }},
        {"a withdrawal at 7b reaches 7, and nothing of it the partner through 7",
         [&] {
             withdraw(s7b);
             send(s7b, s7, &TClientForm::BBtn_Senden, {s1, s2});
             EXPECT_EQ(withdrawnAt(s7), kWithdrawn);
             newFile(s7);
             send(s7, s8, &TClientForm::BBtn_Export_without, {s1, s2});
             EXPECT_EQ(withdrawnIn(s7.exchangeFile()), QStringList{});
             EXPECT_EQ(withdrawnIn(s8.db), QStringList{});
         }},
        {"an older file imported twice after the withdrawal, at 7 and at 7b",
         [&] {
             withdraw(s7);
             send(s7, s7b, &TClientForm::BBtn_Senden, {s1, s2});
             for (const Site* site : {&s7, &s7b}) {
                 SCOPED_TRACE(site == &s7 ? "at 7" : "at 7b");
                 for (int round = 1; round <= 2; ++round) {
                     Site::copy(before, site->exchangeFile());
                     runAt(*site, false, &TClientForm::BBtn_Holen, {s1, s2});
                     EXPECT_EQ(withdrawnAt(*site), (QStringList{"master 0", "recorded 1", "premises code 1"}))
                         << "round " << round;
                 }
                 newFile(*site);
                 runAt(*site, true, &TClientForm::BBtn_Export_without, {s1, s2});
                 EXPECT_EQ(withdrawnIn(site->exchangeFile()), QStringList{});
             }
         }},
        // (New products made at 7 and at 7b, imported each way, belong here too.)
        {"a replace over a code-5 material added since the file was written",
         [&] {
             xtest::seedHeader(s7.db, kS3, 7, QVariant());
             runAt(s7, true, &TClientForm::BBtn_Senden, {s3});
             const QString older = keepFile(s7, QStringLiteral("s3.fdb"));
             const QString secret = QString::number(qint64(s7.user) * 1000000 + 8);
             xtest::exec(s7.db,
                         {"INSERT INTO ST_7000 (ST_7001_MID, ST_7002_MATRUN, ST_7004_IIDUSER, ST_7005_RUNMAT, "
                          "ST_7007_PRODUCTID, ST_7011_INGREDIENT, ST_7050_PROD_CODE, ST_7016_PRODNAME, "
                          "ST_7017_TRADEDNAME) VALUES (?, 1, 7, 8, ?, 0, 5, 'S3Secret', 'S3Trade')"},
                         {kS3, secret});
             const QStringList material =
                 rows(s7.db, QStringLiteral("SELECT * FROM ST_7000 WHERE ST_7001_MID = ?"), {kS3});
             Site::copy(older, s7.exchangeFile());
             runAt(s7, false, &TClientForm::BBtn_Holen, {s3});
             ASSERT_EQ(msgs.shown.size(), 2);
             const QString named =
                 QStringLiteral("the confidential material \"S3Secret\" (product %1, code 5 (Basic data only)): "
                                "the file's copy lacks it, it stays")
                     .arg(secret);
             for (const auto& m : msgs.shown)
                 EXPECT_TRUE(m.text.contains(named)) << m.text.toStdString();
             EXPECT_EQ(rows(s7.db, QStringLiteral("SELECT * FROM ST_7000 WHERE ST_7001_MID = ?"), {kS3}), material);
             EXPECT_EQ(holding(s7.db, {"S3Trade"}).size(), 1);
         }},
        {"reduced exports at 7b of two series sharing a withdrawn product, S2 first",
         [&] {
             withdraw(s7);
             send(s7, s7b, &TClientForm::BBtn_Senden, {s1, s2});
             newFile(s7b);
             runAt(s7b, true, &TClientForm::BBtn_Export_without, {s2});
             runAt(s7b, true, &TClientForm::BBtn_Export_without, {s1});
             EXPECT_EQ(withoutMaster(s7b.exchangeFile()), QStringList{});
             EXPECT_EQ(withdrawnIn(s7b.exchangeFile()), QStringList{});
             EXPECT_EQ(rows(s7b.exchangeFile(),
                            QStringLiteral("SELECT ST_7001_MID FROM ST_7000 WHERE ST_7007_PRODUCTID = ? ORDER BY 1"),
                            {paint}),
                       (QStringList{s1, s2}));
         }},
        {"reduced exports at 7b of two series sharing a withdrawn product, S1 first",
         [&] {
             withdraw(s7);
             send(s7, s7b, &TClientForm::BBtn_Senden, {s1, s2});
             newFile(s7b);
             runAt(s7b, true, &TClientForm::BBtn_Export_without, {s1});
             runAt(s7b, true, &TClientForm::BBtn_Export_without, {s2});
             EXPECT_EQ(withoutMaster(s7b.exchangeFile()), QStringList{});
             EXPECT_EQ(withdrawnIn(s7b.exchangeFile()), QStringList{});
         }},
        {"a full file of 7, written before and after the withdrawal, imported at 8",
         [&] {
             runAt(s7, true, &TClientForm::BBtn_Senden, {s1, s2});
             withdraw(s7);
             send(s7, s8, &TClientForm::BBtn_Senden, {s1, s2});
             EXPECT_EQ(rows(s7.exchangeFile(), QStringLiteral("SELECT COUNT(*) FROM BAS_7100 "
                                                               "WHERE ST_7107_PRODUCTID = ?"),
                            {paint}),
                       QStringList{"0"});
             EXPECT_EQ(withdrawnIn(s8.db), QStringList{});
             EXPECT_EQ(withoutMaster(s8.db), QStringList{});
             // The basic data of the "Basic data only" materials came in:
             // PublicPaint as the strictest code the file gives it says.
             EXPECT_EQ(rows(s8.db, QStringLiteral("SELECT ST_7001_MID || '/' || ST_7002_MATRUN || '/' || "
                                                    "ST_7016_PRODNAME FROM ST_7000 WHERE ST_7050_PROD_CODE = 5 "
                                                    "ORDER BY 1")),
                       (QStringList{s1 + "/2/Basic", s1 + "/5/PublicPaint", s2 + "/2/Basic", s2 + "/5/PublicPaint"}));
             const QString box = lastBox();
             EXPECT_TRUE(box.contains(QLatin1String("The file is a full one of another institute")) &&
                         box.contains(s2 + QStringLiteral(", ") + s1))
                 << box.toStdString();
         }},
    };

    // Each case on copies of the sites as they stand now.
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

} // namespace
