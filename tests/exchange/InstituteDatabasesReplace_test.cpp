// An institute's two databases (7 and 7b) and a partner institute (8), each a
// program folder of its own, every step through the exchange window's
// buttons and the file carried between the folders: a replace keeps and
// names what the file's copy lacks; an export keeps the file's series
// consistent whatever their order; a full file of another institute comes in
// as a copy without confidential data. Each case reads every table of the
// files and databases it ends with.
#include "tests/exchange/InstituteSites.h"
#include "tests/support/QtPrinters.h"

#include <gtest/gtest.h>

namespace {

using xtest::one;
using xtest::rows;
using xtest::Site;
using xtest::Case;
using xtest::kS3;
using xtest::s1;
using xtest::s2;
using xtest::s3;

using InstituteDatabasesTest = xtest::InstituteSitesTest;

TEST_F(InstituteDatabasesTest, AReplaceKeepsWhatTheFileLacksAndReducedFilesStayConsistent)
{
    // Both of the institute's databases hold the series with PublicPaint and
    // premises 78 public before each case.
    send(s7, s7b, &TClientForm::BBtn_Senden, {s1, s2});
    ASSERT_EQ(one(s7b.db, QStringLiteral("SELECT COUNT(*) FROM BAS_7100 WHERE ST_7107_PRODUCTID = ?"), {paint}), "1");

    const std::vector<Case> cases = {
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

    runCases(cases);
}

} // namespace
