// A series travels to another site and comes back, each step through the
// exchange window's buttons, the file carried between the sites' folders:
// the owner gets the series as the other site left it, keeps what a copy
// without confidential data never took along, and the lists name each
// series' user within its institute (another site's by its id, said as such).
#include "core/KelpoAdmin.h"
#include "tests/exchange/ClientFormFixture.h"

#include <gtest/gtest.h>

namespace {

using xtest::rows;
using xtest::Site;

class OwnSeriesBackTest : public xtest::ClientFormTest {
protected:
    void SetUp() override
    {
        ClientFormTest::SetUp();
        xtest::seedMasters(a.db);
        xtest::seedSeries(a.db, 4711);
    }

    static QStringList materials(const QString& file, const QString& columns = QStringLiteral("*"))
    {
        return rows(file, QStringLiteral("SELECT %1 FROM ST_7000 WHERE ST_7001_MID = 4711 ORDER BY ST_7002_MATRUN")
                              .arg(columns));
    }
    static QStringList uses(const QString& file)
    {
        return rows(file, QStringLiteral("SELECT * FROM ST_5300 WHERE ST_5301_MID = 4711 ORDER BY ST_5307_PRO"));
    }
    // Used-material rows whose product the series does not hold.
    static QString dangling(const QString& file)
    {
        return xtest::one(file, QStringLiteral("SELECT COUNT(*) FROM ST_5300 u WHERE u.ST_5301_MID = 4711 AND NOT "
                                               "EXISTS (SELECT 1 FROM ST_7000 m WHERE m.ST_7001_MID = 4711 AND "
                                               "m.ST_7007_PRODUCTID = u.ST_5307_PRO)"));
    }

    // Databases from before user ids were made from the institute: both
    // sites numbered their users from 1.
    void firstUsersShareTheirId()
    {
        for (Site* s : {&a, &b}) {
            xtest::exec(s->db, {"UPDATE UM_0700_USERS SET UM_0701_USERID = 1"});
            s->user = 1;
        }
        xtest::exec(a.db, {"UPDATE ST_0000 SET ST_0003_USERID = 1"});
    }

    Site a{7};
    Site b{5};
};

TEST_F(OwnSeriesBackTest, AMaterialAddedAtTheOtherSiteComesInBesideTheConfidentialOne)
{
    const QStringList before = materials(a.db);
    const QStringList usesBefore = uses(a.db);
    ASSERT_EQ(before.size(), 4);

    runAt(a, true, &TClientForm::BBtn_Export_without, {QStringLiteral("4711")});
    carry(a, b);
    runAt(b, false, &TClientForm::BBtn_Holen, {QStringLiteral("4711")});
    // Site 5 holds runs 1 and 2; its materials page numbers a new one
    // "highest run + 1", the run of the owner's confidential material.
    ASSERT_EQ(materials(b.db, QStringLiteral("ST_7002_MATRUN")), (QStringList{"1", "2"}));
    xtest::exec(b.db, {"INSERT INTO ST_7000 (ST_7001_MID, ST_7002_MATRUN, ST_7004_IIDUSER, ST_7005_RUNMAT, "
                       "ST_7007_PRODUCTID, ST_7011_INGREDIENT, ST_7050_PROD_CODE, ST_7016_PRODNAME) "
                       "VALUES (4711, 3, 1, 1, 1000001, 0, 0, 'Added at 5')",
                       "INSERT INTO BAS_7100 (ST_7104_IIDUSER, ST_7107_PRODUCTID, ST_7116_PRODNAME) "
                       "VALUES (1, 1000001, 'Added at 5')",
                       "INSERT INTO ST_5300 (ST_5301_MID, ST_5305_AID, ST_5307_PRO, ST_5320_AMOUNT_USED) "
                       "VALUES (4711, 1, 1000001, 2.5)"});
    runAt(b, true, &TClientForm::BBtn_Senden, {QStringLiteral("4711")});
    carry(b, a);
    runAt(a, false, &TClientForm::BBtn_Holen, {QStringLiteral("4711")});

    // The owner's four materials as they were, the new one under run 5.
    const QStringList after = materials(a.db);
    ASSERT_EQ(after.size(), 5);
    EXPECT_EQ(after.mid(0, 4), before);
    EXPECT_EQ(materials(a.db, QStringLiteral("ST_7002_MATRUN, ST_7007_PRODUCTID, ST_7016_PRODNAME")).last(),
              QStringLiteral("5|1000001|Added at 5"));
    EXPECT_EQ(uses(a.db), QStringList(usesBefore) << QStringLiteral("4711|1|1000001|<null>|<null>|2.5|<null>|<null>"));
    EXPECT_EQ(dangling(a.db), QStringLiteral("0"));
}

TEST_F(OwnSeriesBackTest, WhatTheOtherSiteDeletedFromAFullCopyIsDeletedAtTheOwner)
{
    const QStringList before = materials(a.db);
    const QStringList usesBefore = uses(a.db);
    runAt(a, true, &TClientForm::BBtn_Senden, {QStringLiteral("4711")});
    carry(a, b);
    runAt(b, false, &TClientForm::BBtn_Holen, {QStringLiteral("4711")});
    // Site 5 deletes the public material with its used material and the public file.
    xtest::exec(b.db, {"DELETE FROM ST_7000 WHERE ST_7001_MID = 4711 AND ST_7007_PRODUCTID = 9001",
                       "DELETE FROM ST_5300 WHERE ST_5301_MID = 4711 AND ST_5307_PRO = 9001",
                       "DELETE FROM ST_2500 WHERE ST_2501_MID = 4711 AND ST_2502_FILE_ID = 99007001"});
    runAt(b, true, &TClientForm::BBtn_Senden, {QStringLiteral("4711")});
    carry(b, a);
    runAt(a, false, &TClientForm::BBtn_Holen, {QStringLiteral("4711")});

    // Site 5 got the materials as a copy without confidential data carries
    // them; the owner keeps its confidential ones, which it never received.
    EXPECT_EQ(materials(a.db), before.mid(1));
    EXPECT_EQ(uses(a.db), usesBefore.mid(1));
    EXPECT_EQ(dangling(a.db), QStringLiteral("0"));
    // The confidential file never reached site 5: it stays; the public one is gone.
    EXPECT_EQ(rows(a.db, QStringLiteral("SELECT ST_2502_FILE_ID FROM ST_2500 WHERE ST_2501_MID = 4711")),
              QStringList{QStringLiteral("99007002")});
}

// Product 9002 twice as a code-5 material (runs 2 and 6), run 6 stored
// after run 2 or before it: the reduced copy carries both without their
// trade names, the other site edits both, and each run comes back onto its
// own row, its confidential columns kept and the other site's edits in.
TEST_F(OwnSeriesBackTest, TwoConfidentialRunsOfOneProductComeBackEachOntoItsOwnRow)
{
    const QString run6 = QStringLiteral(
        "INSERT INTO ST_7000 (ST_7001_MID, ST_7002_MATRUN, ST_7004_IIDUSER, ST_7005_RUNMAT, ST_7007_PRODUCTID, "
        "ST_7010_PURE, ST_7011_INGREDIENT, ST_7012_PARENT, ST_7014_NANO_YN, ST_7016_PRODNAME, ST_7017_TRADEDNAME, "
        "ST_7018_PRODVERSION, ST_7023_OECD, ST_7030_PRODFORM, ST_7050_PROD_CODE, ST_7090_REMARKS) "
        "VALUES (4711, 6, 7, 6, 9002, 0, 0, 0, 0, 'Basic again', 'Second trade secret', 'v6', 1, 2, 5, 'Note 6')");
    const QStringList edits = {
        "UPDATE ST_7000 SET ST_7016_PRODNAME = 'Basic edited at 5', ST_7023_OECD = 9 "
        "WHERE ST_7001_MID = 4711 AND ST_7002_MATRUN = 2",
        "UPDATE ST_7000 SET ST_7016_PRODNAME = 'Second edited at 5', ST_7030_PRODFORM = 8 "
        "WHERE ST_7001_MID = 4711 AND ST_7002_MATRUN = 6"};
    for (const bool run2Last : {false, true}) {
        SCOPED_TRACE(run2Last ? "run 2 stored after run 6" : "run 6 stored after run 2");
        Site owner{7};
        Site other{5};
        xtest::seedMasters(owner.db);
        if (run2Last) {
            xtest::exec(owner.db, {run6});
            xtest::seedSeries(owner.db, 4711);
        } else {
            xtest::seedSeries(owner.db, 4711);
            xtest::exec(owner.db, {run6});
        }
        ASSERT_EQ(rows(owner.db, QStringLiteral("SELECT ST_7002_MATRUN FROM ST_7000 WHERE ST_7001_MID = 4711 "
                                                "AND ST_7007_PRODUCTID = 9002 AND ST_7011_INGREDIENT = 0")),
                  run2Last ? (QStringList{"6", "2"}) : (QStringList{"2", "6"}));
        // What the owner should hold in the end: its rows with the other site's edits.
        QTemporaryDir expectedDir;
        const QString expected = expectedDir.path() + QStringLiteral("/expected.fdb");
        Site::copy(owner.db, expected);
        xtest::exec(expected, edits);

        runAt(owner, true, &TClientForm::BBtn_Export_without, {QStringLiteral("4711")});
        carry(owner, other);
        runAt(other, false, &TClientForm::BBtn_Holen, {QStringLiteral("4711")});
        ASSERT_EQ(materials(other.db, QStringLiteral("ST_7002_MATRUN, ST_7017_TRADEDNAME")),
                  (QStringList{"1|<null>", "2|<null>", "6|<null>"}));
        xtest::exec(other.db, edits);
        runAt(other, true, &TClientForm::BBtn_Senden, {QStringLiteral("4711")});
        carry(other, owner);
        runAt(owner, false, &TClientForm::BBtn_Holen, {QStringLiteral("4711")});

        EXPECT_EQ(materials(owner.db), materials(expected));
        EXPECT_EQ(materials(owner.db, QStringLiteral("ST_7002_MATRUN, ST_7016_PRODNAME, ST_7017_TRADEDNAME")),
                  (QStringList{"1|Public|<null>", "2|Basic edited at 5|Trade secret", "3|Secret|<null>",
                               "4|Ingredient|<null>", "6|Second edited at 5|Second trade secret"}));
        EXPECT_EQ(uses(owner.db), uses(expected));
    }
}

// Both sites' first users hold the id 1 (databases from before ids were
// made from the institute), so both made product 1000001. Site 5 keeps its
// own master rows as stored: the material of institute 7's series would
// name site 5's product. The series is refused with both products named,
// and nothing of it is stored.
TEST_F(OwnSeriesBackTest, AnImportRefusesASeriesWhoseProductIdNamesAnotherProductHere)
{
    firstUsersShareTheirId();
    xtest::exec(a.db, {"INSERT INTO BAS_7100 (ST_7104_IIDUSER, ST_7105_RUNMAT, ST_7107_PRODUCTID, "
                       "ST_7116_PRODNAME, ST_7150_PROD_CODE) VALUES (1, 1, 1000001, 'Made at 7', 0)",
                       "INSERT INTO ST_7000 (ST_7001_MID, ST_7002_MATRUN, ST_7004_IIDUSER, ST_7005_RUNMAT, "
                       "ST_7007_PRODUCTID, ST_7011_INGREDIENT, ST_7050_PROD_CODE, ST_7016_PRODNAME) "
                       "VALUES (4711, 5, 1, 1, 1000001, 0, 0, 'Made at 7')"});
    xtest::exec(b.db, {"INSERT INTO BAS_7100 (ST_7104_IIDUSER, ST_7105_RUNMAT, ST_7107_PRODUCTID, "
                       "ST_7116_PRODNAME, ST_7150_PROD_CODE, ST_7190_REMARKS) "
                       "VALUES (1, 1, 1000001, 'Made at 5', 0, 'Site 5 looks it up')"});
    const QString products = QStringLiteral("SELECT * FROM BAS_7100 ORDER BY ST_7107_PRODUCTID");
    const QStringList before = rows(b.db, products);

    runAt(a, true, &TClientForm::BBtn_Senden, {QStringLiteral("4711")});
    carry(a, b);
    runAt(b, false, &TClientForm::BBtn_Holen, {QStringLiteral("4711")});

    EXPECT_EQ(rows(b.db, products), before);
    EXPECT_EQ(materials(b.db), QStringList());
    EXPECT_EQ(xtest::one(b.db, QStringLiteral("SELECT COUNT(*) FROM ST_0000 WHERE ST_0001_MEASUREID = 4711")),
              QStringLiteral("0"));
    ASSERT_EQ(msgs.shown.size(), 2);
    const QString refusal = msgs.shown.first().text;
    EXPECT_TRUE(refusal.contains(QStringLiteral("The product id 1000001 is \"Made at 5\" here and \"Made at 7\" in the "
                                                "file")))
        << refusal.toStdString();
    EXPECT_TRUE(msgs.lastText().contains(xtest::runCounts(1, 0, 1))) << msgs.lastText().toStdString();
    // The engine refuses it alike, whoever calls it.
    EXPECT_THROW(engineImport(b, b.exchangeFile(), 4711), exchange::ExchangeError);
    EXPECT_EQ(rows(b.db, products), before);
    EXPECT_EQ(materials(b.db), QStringList());
}

TEST_F(OwnSeriesBackTest, TheListsNameAUserWithinTheInstituteOfTheSeries)
{
    // Both sites gave their first user the id 1; site 5 also knows a user of institute 7.
    firstUsersShareTheirId();
    const int known = kelpo::KelpoAdmin::addUser(b.db, 7, QStringLiteral("guest7"), QStringLiteral("pw"), {});
    xtest::seedHeader(a.db, 4712, 7, QVariant(), known);
    runAt(a, true, &TClientForm::BBtn_Senden, {QStringLiteral("4711"), QStringLiteral("4712")});
    carry(a, b);
    runAt(b, false, &TClientForm::BBtn_Holen, {QStringLiteral("4711"), QStringLiteral("4712")});

    TClientForm& f = start(b);
    for (auto* grid : {f.ASG_Server, f.ASG_Quelle}) {
        QMap<QString, QString> users;
        for (int r = 1; r < grid->RowCount(); ++r)
            users[grid->Cells(2, r)] = grid->Cells(4, r);
        EXPECT_EQ(users.value(QStringLiteral("4711")), QStringLiteral("User id %1").arg(a.user))
            << grid->objectName().toStdString();
        EXPECT_EQ(users.value(QStringLiteral("4712")), QStringLiteral("guest7")) << grid->objectName().toStdString();
    }
}

} // namespace
