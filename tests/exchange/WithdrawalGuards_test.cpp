// What keeps a withdrawal and the master rows of the file in place, each
// case on its own: an export leaves a master row this database lacks in
// the file while a series of the file that this database lacks uses it; the
// withdrawal alone makes a reduced export carry the basic data only; an
// import that replaces the series records what its stored copy withdrew; an
// import never brings back the master row of another institute's product
// withdrawn here.
#include "tests/exchange/InstituteSites.h"
#include "tests/support/QtPrinters.h"

#include <gtest/gtest.h>

namespace {

using xtest::kS1;
using xtest::kS2;
using xtest::kS3;
using xtest::kWithdrawn;
using xtest::one;
using xtest::rows;
using xtest::s1;
using xtest::s2;
using xtest::s3;
using xtest::Site;

using WithdrawalGuardsTest = xtest::InstituteSitesTest;

TEST_F(WithdrawalGuardsTest, EachRuleOnItsOwn)
{
    send(s7, s7b, &TClientForm::BBtn_Senden, {s1, s2});
    const QString before = keepFile(s7, QStringLiteral("before.fdb"));
    const QString master = QStringLiteral("SELECT COUNT(*) FROM BAS_7100 WHERE ST_7107_PRODUCTID = ?");
    // 7b's own series S3 uses PublicPaint, public there.
    auto paintInS3At7b = [&] {
        xtest::exec(s7b.db,
                    {"INSERT INTO ST_7000 (ST_7001_MID, ST_7002_MATRUN, ST_7004_IIDUSER, ST_7005_RUNMAT, "
                     "ST_7007_PRODUCTID, ST_7011_INGREDIENT, ST_7050_PROD_CODE, ST_7016_PRODNAME) "
                     "VALUES (?, 1, ?, 7, ?, 0, 0, 'PublicPaint')"},
                    {kS3, s7.user, paint});
    };

    runCases({
        {"a full export at 7 keeps the master row 7 lacks for 7b's series in the file",
         [&] {
             xtest::seedHeader(s7b.db, kS3, 7, QVariant());
             paintInS3At7b();
             runAt(s7b, true, &TClientForm::BBtn_Senden, {s3});
             carry(s7b, s7);
             withdraw(s7);
             runAt(s7, true, &TClientForm::BBtn_Senden, {s1});
             EXPECT_EQ(one(s7.exchangeFile(), master, {paint}), QStringLiteral("1"));
             EXPECT_EQ(rows(s7.exchangeFile(), QStringLiteral("SELECT ST_0001_MEASUREID FROM ST_0000 ORDER BY 1")),
                       (QStringList{s1, s3}));
         }},
        {"either export at 7 keeps a master row 7 merely lacks for 7b's series in the file",
         [&] {
             const QString premises = QStringLiteral("SELECT COUNT(*) FROM BAS_1100 WHERE BAS_1102_PID = 78");
             xtest::seedHeader(s7b.db, kS3, 7, QVariant());
             xtest::exec(s7b.db, {"INSERT INTO ST_1000 (ST_1001_MID, ST_1002_PID, ST_1003_PREMRUN) VALUES (?, 78, 1)"},
                         {kS3});
             runAt(s7b, true, &TClientForm::BBtn_Senden, {s3});
             const QString premisesOnly = keepFile(s7b, QStringLiteral("premises.fdb"));
             paintInS3At7b();
             runAt(s7b, true, &TClientForm::BBtn_Senden, {s3});
             const QString withProduct = keepFile(s7b, QStringLiteral("product.fdb"));
             // Neither row withdrawn or confidential at 7: only missing there.
             xtest::exec(s7.db, {"DELETE FROM BAS_7100 WHERE ST_7107_PRODUCTID = ?"}, {paint});
             xtest::exec(s7.db, {"DELETE FROM BAS_1100 WHERE BAS_1102_PID = 78"});
             // A copy without confidential data refuses a file with a product
             // that 7 knows only by its materials, so it meets the premises alone.
             const struct {
                 const char* name;
                 QPushButton* TClientForm::*button;
                 QString file;
                 QString masterRows;
             } runs[] = {{"Export", &TClientForm::BBtn_Senden, withProduct, QStringLiteral("1")},
                         {"Export without confidential data", &TClientForm::BBtn_Export_without, premisesOnly,
                          QStringLiteral("0")}};
             for (const auto& r : runs) {
                 SCOPED_TRACE(r.name);
                 Site::copy(r.file, s7.exchangeFile());
                 runAt(s7, true, r.button, {s1});
                 EXPECT_EQ(rows(s7.exchangeFile(), QStringLiteral("SELECT ST_0001_MEASUREID FROM ST_0000 ORDER BY 1")),
                           (QStringList{s1, s3}));
                 EXPECT_EQ(one(s7.exchangeFile(), master, {paint}), r.masterRows);
                 EXPECT_EQ(one(s7.exchangeFile(), premises), QStringLiteral("1"));
             }
         }},
        {"the withdrawal alone makes a reduced export carry the basic data of a row that reads public",
         [&] {
             withdraw(s7);
             // S1 no longer holds PublicPaint: only S2's row, public, is left.
             testsupport::connectNdm(s7.db);
             ASSERT_TRUE(TMaterialsData::deletematerials(kS1, 0, paint.toLongLong()));
             testsupport::disconnectNdm();
             ASSERT_EQ(one(s7.db, QStringLiteral("SELECT MAX(ST_7050_PROD_CODE) FROM ST_7000 "
                                                 "WHERE ST_7007_PRODUCTID = ?"),
                           {paint}),
                       QStringLiteral("0"));
             newFile(s7);
             runAt(s7, true, &TClientForm::BBtn_Export_without, {s2});
             EXPECT_EQ(rows(s7.exchangeFile(),
                            QStringLiteral("SELECT ST_7001_MID || ': ' || ST_7050_PROD_CODE FROM ST_7000 "
                                           "WHERE ST_7007_PRODUCTID = ?"),
                            {paint}),
                       QStringList{s2 + QStringLiteral(": 5")});
             EXPECT_EQ(withdrawnIn(s7.exchangeFile()), QStringList{});
         }},
        {"an import replacing S1 records the withdrawal its stored copy shows, which no record kept",
         [&] {
             withdraw(s7);
             // As a program from before withdrawals were kept as data left it.
             xtest::exec(s7.db, {"DELETE FROM WITHDRAWN_PRODUCTS"});
             Site::copy(before, s7.exchangeFile());
             runAt(s7, false, &TClientForm::BBtn_Holen, {s1});
             EXPECT_EQ(withdrawnAt(s7), kWithdrawn);
         }},
        {"another institute's product withdrawn here gets no master row back from its institute's file",
         [&] {
             constexpr int kT = 260080301;
             const QString t = QString::number(kT);
             const QString glue = QString::number(qint64(s8.user) * 1000000 + 1);
             xtest::seedHeader(s8.db, kT, 8, QVariant());
             xtest::exec(s8.db,
                         {"INSERT INTO ST_7000 (ST_7001_MID, ST_7002_MATRUN, ST_7004_IIDUSER, ST_7005_RUNMAT, "
                          "ST_7007_PRODUCTID, ST_7011_INGREDIENT, ST_7050_PROD_CODE, ST_7016_PRODNAME) "
                          "VALUES (?, 1, ?, 1, ?, 0, 0, 'Glue of 8')"},
                         {kT, s8.user, glue});
             xtest::exec(s8.db,
                         {"INSERT INTO BAS_7100 (ST_7104_IIDUSER, ST_7105_RUNMAT, ST_7107_PRODUCTID, "
                          "ST_7116_PRODNAME, ST_7150_PROD_CODE) VALUES (?, 1, ?, 'Glue of 8', 0)"},
                         {s8.user, glue});
             send(s8, s7, &TClientForm::BBtn_Senden, {t});
             ASSERT_EQ(one(s7.db, master, {glue}), QStringLiteral("1"));
             setProductCode(s7, kT, glue, 5);
             ASSERT_EQ(one(s7.db, master, {glue}), QStringLiteral("0"));

             send(s8, s7, &TClientForm::BBtn_Senden, {t});
             EXPECT_EQ(one(s7.db, master, {glue}), QStringLiteral("0"));
             EXPECT_EQ(rows(s7.db, QStringLiteral("SELECT ST_7050_PROD_CODE FROM ST_7000 WHERE ST_7007_PRODUCTID = ? "
                                                  "UNION ALL SELECT WP_CODE FROM WITHDRAWN_PRODUCTS "
                                                  "WHERE WP_PRODUCTID = ?"),
                            {glue, glue}),
                       (QStringList{"5", "5"}));
         }},
    });
}

} // namespace
