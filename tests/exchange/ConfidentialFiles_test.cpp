// What is marked confidential stays at its institute, each step through the
// exchange window's buttons: each code the code list of field 2540 offers
// above 0 (and the 10 of older data) is kept from the other institute by
// either export and its import there, and the owner gets its files back
// whole; a file written without confidential data holds none of any series;
// a product made confidential here stays out of the master; a premises row
// kept at an import is named; a series deleted from the file leaves nothing
// of it there; a new file for a partner is made through the file choice.
#include "tests/exchange/ClientFormFixture.h"
#include "tests/support/QtPrinters.h"

#include <QFileInfo>
#include <QTemporaryDir>
#include <QLineEdit>

#include <gtest/gtest.h>

namespace {

using xtest::rows;
using xtest::Site;

class ConfidentialFilesTest : public xtest::ClientFormTest {
protected:
    // A product of the site's first user, public, used by the series as material 5.
    static QString addOwnProduct(const Site& site, int mid)
    {
        const QString pid = QString::number(qint64(site.user) * 1000000 + 2);
        xtest::exec(site.db,
                    {QStringLiteral("INSERT INTO ST_7000 (ST_7001_MID, ST_7002_MATRUN, ST_7004_IIDUSER, "
                                    "ST_7007_PRODUCTID, ST_7011_INGREDIENT, ST_7050_PROD_CODE, ST_7016_PRODNAME, "
                                    "ST_7017_TRADEDNAME) VALUES (?, 5, ?, ?, 0, 0, 'Prod Other', 'Other trade')")},
                    {mid, site.institute, pid});
        xtest::exec(site.db,
                    {QStringLiteral("INSERT INTO ST_5300 (ST_5301_MID, ST_5305_AID, ST_5307_PRO) VALUES (?, 1, ?)")},
                    {mid, pid});
        xtest::exec(site.db,
                    {QStringLiteral("INSERT INTO BAS_7100 (ST_7104_IIDUSER, ST_7107_PRODUCTID, ST_7116_PRODNAME) "
                                    "VALUES (?, ?, 'Prod Other')")},
                    {site.institute, pid});
        return pid;
    }
    // As the materials page stores "Basic data only": the code on the
    // material, the product's master row gone.
    static void makeBasicDataOnly(const Site& site, const QString& pid)
    {
        xtest::exec(site.db,
                    {QStringLiteral("UPDATE ST_7000 SET ST_7050_PROD_CODE = 5 WHERE ST_7007_PRODUCTID = ?"),
                     QStringLiteral("DELETE FROM BAS_7100 WHERE ST_7107_PRODUCTID = ?")},
                    {pid});
    }
    // What a copy without confidential data never writes, found in a file
    // (the seeded series: file 99007002, premises 34, products 9002 to 9004).
    static QStringList confidentialIn(const QString& file, const QString& ownProduct)
    {
        QStringList found;
        found << rows(file, QStringLiteral("SELECT 'file ' || ST_2501_MID || '/' || ST_2502_FILE_ID FROM ST_2500 "
                                           "WHERE ST_2540_SECRET > 0"));
        found << rows(file, QStringLiteral("SELECT 'premises ' || BAS_1102_PID FROM BAS_1100 "
                                           "WHERE BAS_1142_ID_SECRET IS NULL OR BAS_1142_ID_SECRET > 0"));
        found << rows(file, QStringLiteral("SELECT 'material ' || ST_7001_MID || '/' || ST_7002_MATRUN FROM ST_7000 "
                                           "WHERE (ST_7050_PROD_CODE > 0 OR ST_7007_PRODUCTID = ?) AND NOT "
                                           "(ST_7050_PROD_CODE = 5 AND ST_7011_INGREDIENT = 0 AND "
                                           "ST_7017_TRADEDNAME IS NULL)"),
                      {ownProduct});
        found << rows(file, QStringLiteral("SELECT 'product ' || ST_7107_PRODUCTID FROM BAS_7100 "
                                           "WHERE ST_7107_PRODUCTID IN (9002, 9003, 9004, ?)"),
                      {ownProduct});
        found << rows(file, QStringLiteral("SELECT 'used ' || ST_5301_MID || '/' || ST_5307_PRO FROM ST_5300 "
                                           "WHERE ST_5307_PRO IN (9003, 9004)"));
        return found;
    }
    // A full Export at one site, its Import at the other.
    void send(const Site& from, const Site& to, const QString& id)
    {
        runAt(from, true, &TClientForm::BBtn_Senden, {id});
        carry(from, to);
        runAt(to, false, &TClientForm::BBtn_Holen, {id});
    }
    // A box that opens with `start`, or says it after a run's counts.
    bool shown(const QString& start) const
    {
        for (const QString& t : shownTexts())
            if (t.startsWith(start) || t.contains(QLatin1Char('\r') + start))
                return true;
        return false;
    }
};

TEST_F(ConfidentialFilesTest, AConfidentialFileNeverReachesAnotherInstituteAndComesBackToItsOwnerWhole)
{
    constexpr int kMid = 260070101;
    const QString id = QString::number(kMid);
    Site a{7};
    xtest::seedMasters(a.db);
    // Files 99007001 (code 0) and 99007002 (code 10), both of institute 7.
    xtest::seedSeries(a.db, kMid);
    const QStringList codes =
        rows(a.db, QStringLiteral("SELECT BD_CODE_NR FROM BASICDATATABLE WHERE BD_FIELD_NO = 2540 AND BD_LANG = 1 "
                                  "AND BD_CODE_NR > 0 ORDER BY 1"));
    ASSERT_FALSE(codes.isEmpty());
    // A file of each code as the entry window stores it, and one without a code (public).
    qint64 fid = qint64(kMid) * 10000;
    for (const QString& code : codes)
        xtest::exec(a.db,
                    {QStringLiteral("INSERT INTO ST_2500 (ST_2501_MID, ST_2502_FILE_ID, ST_2511_FILENAME, "
                                    "ST_2540_SECRET, ST_2590_BLOB) VALUES (?, ?, ?, ?, ?)")},
                    {kMid, ++fid, QStringLiteral("secret%1.txt").arg(code), code.toInt(),
                     QByteArray("CONFIDENTIAL contract ") + code.toLatin1()});
    const qint64 uncoded = ++fid;
    xtest::exec(a.db,
                {QStringLiteral("INSERT INTO ST_2500 (ST_2501_MID, ST_2502_FILE_ID, ST_2511_FILENAME, ST_2590_BLOB) "
                                "VALUES (?, ?, 'uncoded.txt', x'0102')")},
                {kMid, uncoded});
    const QString files = QStringLiteral("SELECT * FROM ST_2500 WHERE ST_2501_MID = ? ORDER BY ST_2502_FILE_ID");
    const QStringList owned = rows(a.db, files, {kMid});
    ASSERT_EQ(owned.size(), codes.size() + 3);

    for (QPushButton* TClientForm::*button : {&TClientForm::BBtn_Senden, &TClientForm::BBtn_Export_without}) {
        SCOPED_TRACE(button == &TClientForm::BBtn_Senden ? "full Export" : "Export without confidential data");
        Site b{8};
        runAt(a, true, button, {id});
        // The full copy, for the institute's own sites, carries every file.
        const bool full = button == &TClientForm::BBtn_Senden;
        EXPECT_EQ(rows(a.exchangeFile(), files, {kMid}).size(), full ? owned.size() : 2);
        carry(a, b);
        runAt(b, false, &TClientForm::BBtn_Holen, {id});
        EXPECT_EQ(rows(b.db, QStringLiteral("SELECT ST_2502_FILE_ID FROM ST_2500 WHERE ST_2501_MID = ? ORDER BY 1"),
                       {kMid}),
                  (QStringList{QStringLiteral("99007001"), QString::number(uncoded)}));
        EXPECT_EQ(xtest::one(b.db, QStringLiteral("SELECT COUNT(*) FROM ST_2500 WHERE ST_2540_SECRET > 0")),
                  QStringLiteral("0"));

        // Site 8 sends the series back with its full Export; the owner replaces its copy.
        runAt(b, true, &TClientForm::BBtn_Senden, {id});
        carry(b, a);
        runAt(a, false, &TClientForm::BBtn_Holen, {id});
        EXPECT_EQ(rows(a.db, files, {kMid}), owned);
    }
}

// Site 7 writes a full Export for its own second site into the default
// file, then makes a product "Basic data only" and exports "without
// confidential data" into the same file for institute 8: the file then holds
// nothing confidential of any series, or the run refused, named the series
// and left the file as it was.
TEST_F(ConfidentialFilesTest, AFileWrittenWithoutConfidentialDataHoldsNoneOfAnySeries)
{
    constexpr int kFull = 260070150, kReduced = 260070151;
    const struct {
        const char* name;
        QStringList ticked;   // for the reduced export
        bool keptAtQuestion;  // No when asked to replace the series written whole
        bool refused;
    } cases[] = {
        {"another series of the file was written whole", {QString::number(kReduced)}, false, true},
        {"the series written whole is written again", {QString::number(kFull)}, false, false},
        {"the series written whole is kept at the question",
         {QString::number(kFull), QString::number(kReduced)}, true, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Site a{7}, b{8};
        xtest::seedMasters(a.db);
        xtest::seedSeries(a.db, kFull);
        xtest::seedSeries(a.db, kReduced);
        const QString pid = addOwnProduct(a, kFull);
        runAt(a, true, &TClientForm::BBtn_Senden, {QString::number(kFull)});
        ASSERT_FALSE(confidentialIn(a.exchangeFile(), pid).isEmpty());
        makeBasicDataOnly(a, pid);
        const QByteArray before = xtest::fileBytes(a.exchangeFile());

        {
            TClientForm& f = start(a);
            msgs.clear();
            if (c.keptAtQuestion)
                msgs.queueAnswer(1);
            run(f.ASG_Server, c.ticked, f.BBtn_Export_without);
            stop();
        }
        EXPECT_FALSE(shown(xtest::message(141)) && !confidentialIn(a.exchangeFile(), pid).isEmpty())
            << "success words over a file with confidential data";
        if (c.refused) {
            EXPECT_EQ(xtest::fileBytes(a.exchangeFile()), before);
            EXPECT_FALSE(shown(xtest::message(141)));
            const QString last = msgs.shown.isEmpty() ? QString() : msgs.shown.last().text;
            // The box names the series and what of it is confidential.
            EXPECT_TRUE(last.contains(QString::number(kFull)) && last.contains(QLatin1String("closed.pdf")) &&
                        last.contains(QLatin1String("Prod Other")))
                << last.toStdString();
            EXPECT_EQ(rows(a.exchangeFile(), QStringLiteral("SELECT ST_0001_MEASUREID FROM ST_0000")),
                      QStringList{QString::number(kFull)});
            continue;
        }
        EXPECT_TRUE(shown(xtest::message(141)));
        EXPECT_EQ(confidentialIn(a.exchangeFile(), pid), QStringList{});
        // Institute 8 gets nothing of it either.
        carry(a, b);
        runAt(b, false, &TClientForm::BBtn_Holen, {QString::number(kFull)});
        EXPECT_EQ(confidentialIn(b.db, pid), QStringList{});
    }
}

// Site 7 made its product "Basic data only" (its master row left BAS_7100);
// the series comes back from site 8, whose full Export carries the old public
// master row: the product stays out of site 7's master, another institute's
// product is taken over as before.
TEST_F(ConfidentialFilesTest, AProductMadeConfidentialHereStaysOutOfTheMasterAfterARoundTrip)
{
    constexpr int kMid = 260070150;
    const QString id = QString::number(kMid);
    Site a{7}, b{8};
    xtest::seedMasters(a.db);
    xtest::seedSeries(a.db, kMid);
    const QString pid = addOwnProduct(a, kMid);
    runAt(a, true, &TClientForm::BBtn_Senden, {id});
    carry(a, b);
    runAt(b, false, &TClientForm::BBtn_Holen, {id});
    ASSERT_EQ(xtest::one(b.db, QStringLiteral("SELECT COUNT(*) FROM BAS_7100 WHERE ST_7107_PRODUCTID = ?"), {pid}),
              QStringLiteral("1"));

    makeBasicDataOnly(a, pid);
    xtest::exec(b.db, {"UPDATE BAS_7100 SET ST_7116_PRODNAME = 'Public, renamed at 8' WHERE ST_7107_PRODUCTID = 9001"});
    runAt(b, true, &TClientForm::BBtn_Senden, {id});
    carry(b, a);
    runAt(a, false, &TClientForm::BBtn_Holen, {id});
    EXPECT_EQ(xtest::one(a.db, QStringLiteral("SELECT COUNT(*) FROM BAS_7100 WHERE ST_7107_PRODUCTID = ?"), {pid}),
              QStringLiteral("0"));
    EXPECT_EQ(xtest::one(a.db, QStringLiteral("SELECT ST_7116_PRODNAME FROM BAS_7100 WHERE ST_7107_PRODUCTID = 9001")),
              QStringLiteral("Public, renamed at 8"));
}

// The institute's two databases: its second site changed a premises row and
// sends the series back whole; the import keeps the row stored here and its
// closing box names it.
TEST_F(ConfidentialFilesTest, AKeptPremisesRowIsNamedInTheImportsClosingBox)
{
    constexpr int kMid = 260070150;
    const QString id = QString::number(kMid);
    Site a{7}, second{7};
    xtest::seedMasters(a.db);
    xtest::seedSeries(a.db, kMid);
    runAt(a, true, &TClientForm::BBtn_Senden, {id});
    carry(a, second);
    runAt(second, false, &TClientForm::BBtn_Holen, {id});
    ASSERT_EQ(xtest::one(second.db, QStringLiteral("SELECT BAS_1104_PREMISE FROM BAS_1100 WHERE BAS_1102_PID = 33")),
              QStringLiteral("Plant"));
    xtest::exec(second.db, {"UPDATE BAS_1100 SET BAS_1104_PREMISE = 'Plant, new hall' WHERE BAS_1102_PID = 33"});
    runAt(second, true, &TClientForm::BBtn_Senden, {id});
    carry(second, a);
    runAt(a, false, &TClientForm::BBtn_Holen, {id});

    EXPECT_EQ(xtest::one(a.db, QStringLiteral("SELECT BAS_1104_PREMISE FROM BAS_1100 WHERE BAS_1102_PID = 33")),
              QStringLiteral("Plant"));
    ASSERT_FALSE(msgs.shown.isEmpty());
    const QString closing = msgs.shown.last().text;
    EXPECT_TRUE(closing.startsWith(xtest::runCounts(1, 1) + '\r' + xtest::message(95))) << closing.toStdString();
    // Premises 33 differs; the unchanged confidential premises 34 is not named.
    EXPECT_TRUE(closing.contains(QLatin1String("33 (Plant)"))) << closing.toStdString();
    EXPECT_FALSE(closing.contains(QLatin1String("Secret plant"))) << closing.toStdString();
}

// Site 7 writes two series whole into its file, the first with a product and
// a premises row of its own; "Delete" of the first leaves no row of it in the
// file and no master row only it used, and keeps those the second uses;
// "Delete" of the second leaves a file without any master row.
TEST_F(ConfidentialFilesTest, DeleteLeavesNoRowOfTheSeriesAndNoMasterRowOnlyItUsed)
{
    constexpr int kS1 = 260070160, kS2 = 260070161;
    Site a{7};
    xtest::seedMasters(a.db);
    xtest::seedSeries(a.db, kS1);
    xtest::seedSeries(a.db, kS2);
    const QString own = addOwnProduct(a, kS1);
    xtest::exec(a.db, {"INSERT INTO BAS_1100 (BAS_1102_PID, BAS_1103_IID, BAS_1104_PREMISE, BAS_1142_ID_SECRET) "
                       "VALUES (35, 7, 'Only S1', 1)"});
    xtest::exec(a.db, {"INSERT INTO ST_1000 (ST_1001_MID, ST_1002_PID, ST_1003_PREMRUN) VALUES (?, 35, 3)"}, {kS1});
    runAt(a, true, &TClientForm::BBtn_Senden, {QString::number(kS1), QString::number(kS2)});
    const QString file = a.exchangeFile();
    ASSERT_EQ(xtest::one(file, QStringLiteral("SELECT COUNT(*) FROM BAS_7100 WHERE ST_7107_PRODUCTID = ?"), {own}),
              QStringLiteral("1"));

    const QString masters = QStringLiteral(
        "SELECT 'premises ' || BAS_1102_PID FROM BAS_1100 UNION ALL "
        "SELECT 'product ' || ST_7107_PRODUCTID FROM BAS_7100 UNION ALL "
        "SELECT 'device ' || ST_0802_DID FROM ST_0800 UNION ALL "
        "SELECT 'mask ' || ST_0904_DID || '/' || ST_0920_MASKCODE FROM BAS_0900 ORDER BY 1");
    runAt(a, false, &TClientForm::BBtn_Loeschen, {QString::number(kS1)});
    const QMap<QString, int> left = xtest::seriesCounts(file, kS1);
    for (auto it = left.cbegin(); it != left.cend(); ++it)
        EXPECT_EQ(it.value(), 0) << it.key().toStdString();
    EXPECT_EQ(xtest::seriesCounts(file, kS2), xtest::seriesCounts(a.db, kS2));
    EXPECT_EQ(rows(file, masters),
              (QStringList{"device 501", "mask 501/1", "mask 501/2", "premises 33", "premises 34", "product 9001",
                           "product 9002", "product 9003", "product 9004"}));

    runAt(a, false, &TClientForm::BBtn_Loeschen, {QString::number(kS2)});
    EXPECT_EQ(rows(file, masters), QStringList{});
    for (const QString& t : xtest::exchangedTables())
        EXPECT_EQ(xtest::one(file, QStringLiteral("SELECT COUNT(*) FROM %1").arg(t)), QStringLiteral("0"))
            << t.toStdString();
}

// Series S2 of the file uses one master row of S1 through one table only
// (as an older program or another site may have left it): "Delete" of S1
// keeps that row and takes every other row only S1 used.
TEST_F(ConfidentialFilesTest, DeleteKeepsAMasterRowAnotherSeriesUsesThroughAnyOfItsTables)
{
    constexpr int kS1 = 260070165, kS2 = 260070166;
    Site a{7};
    xtest::seedMasters(a.db);
    xtest::seedSeries(a.db, kS1);
    xtest::seedHeader(a.db, kS2, 7, QVariant());
    runAt(a, true, &TClientForm::BBtn_Senden, {QString::number(kS1), QString::number(kS2)});
    QTemporaryDir keep;
    const QString written = keep.path() + QStringLiteral("/written.fdb");
    Site::copy(a.exchangeFile(), written);
    const QString masters = QStringLiteral(
        "SELECT 'premises ' || BAS_1102_PID FROM BAS_1100 UNION ALL "
        "SELECT 'product ' || ST_7107_PRODUCTID FROM BAS_7100 UNION ALL "
        "SELECT 'device ' || ST_0802_DID FROM ST_0800 UNION ALL "
        "SELECT 'mask ' || ST_0904_DID || '/' || ST_0920_MASKCODE FROM BAS_0900 ORDER BY 1");
    const QStringList device = {"device 501", "mask 501/1", "mask 501/2"};
    const struct {
        const char* use;
        QStringList kept;
    } cases[] = {
        {"INSERT INTO ST_7000 (ST_7001_MID, ST_7002_MATRUN, ST_7007_PRODUCTID, ST_7016_PRODNAME) "
         "VALUES (?, 1, 9001, 'Public')",
         {"product 9001"}},
        {"INSERT INTO ST_5300 (ST_5301_MID, ST_5305_AID, ST_5307_PRO) VALUES (?, 1, 9001)", {"product 9001"}},
        {"INSERT INTO ST_1000 (ST_1001_MID, ST_1002_PID, ST_1003_PREMRUN) VALUES (?, 33, 1)", {"premises 33"}},
        {"INSERT INTO ST_2000 (ST_2001_MID, ST_2002_PID, ST_2003_LID) VALUES (?, 33, 1)", {"premises 33"}},
        {"INSERT INTO ST_3000 (ST_3001_MID, ST_3003_SID, ST_3004_DID) VALUES (?, 1, 501)", device},
        {"INSERT INTO ST_11000 (ST_11001_MID, ST_11002_IMID, ST_11004_DID) VALUES (?, 1, 501)", device},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.use);
        Site::copy(written, a.exchangeFile());
        xtest::exec(a.exchangeFile(), {QString::fromLatin1(c.use)}, {kS2});
        runAt(a, false, &TClientForm::BBtn_Loeschen, {QString::number(kS1)});
        EXPECT_EQ(rows(a.exchangeFile(), masters), c.kept);
        EXPECT_EQ(rows(a.exchangeFile(), QStringLiteral("SELECT ST_0001_MEASUREID FROM ST_0000")),
                  QStringList{QString::number(kS2)});
    }
}

// A "Basic data only" material with a value in every column the schema
// gives ST_7000: the export without confidential data carries exactly its
// basic columns, and so does the import of a full file at another institute.
TEST_F(ConfidentialFilesTest, ABasicDataOnlyMaterialCarriesItsBasicColumnsAndNoOther)
{
    constexpr int kMid = 260070168;
    const QString id = QString::number(kMid);
    const QStringList basic = {"ST_7001_MID",      "ST_7002_MATRUN",     "ST_7004_IIDUSER", "ST_7005_RUNMAT",
                               "ST_7007_PRODUCTID", "ST_7010_PURE",       "ST_7011_INGREDIENT", "ST_7012_PARENT",
                               "ST_7014_NANO_YN",  "ST_7016_PRODNAME",   "ST_7023_OECD",    "ST_7030_PRODFORM",
                               "ST_7050_PROD_CODE"};
    Site a{7}, b{8};
    xtest::seedHeader(a.db, kMid, 7, QVariant());
    xtest::exec(a.db, {"INSERT INTO ST_7000 (ST_7001_MID, ST_7002_MATRUN, ST_7007_PRODUCTID, ST_7011_INGREDIENT, "
                       "ST_7050_PROD_CODE) VALUES (?, 1, 9002, 0, 5)"},
                {kMid});
    // Every other column gets a value of its type.
    const QStringList columns = rows(
        a.db, QStringLiteral("SELECT TRIM(r.RDB$FIELD_NAME), f.RDB$FIELD_TYPE FROM RDB$RELATION_FIELDS r "
                             "JOIN RDB$FIELDS f ON f.RDB$FIELD_NAME = r.RDB$FIELD_SOURCE "
                             "WHERE r.RDB$RELATION_NAME = 'ST_7000' ORDER BY r.RDB$FIELD_POSITION"));
    QStringList all;
    for (const QString& c : columns) {
        const QString name = c.section(QLatin1Char('|'), 0, 0);
        const int type = c.section(QLatin1Char('|'), 1, 1).toInt();
        all << name;
        if (QStringList{"ST_7001_MID", "ST_7002_MATRUN", "ST_7007_PRODUCTID", "ST_7011_INGREDIENT",
                        "ST_7050_PROD_CODE"}
                .contains(name))
            continue;
        const QString value = type == 12 ? QStringLiteral("DATE '2024-03-01'")
                              : type == 13 ? QStringLiteral("TIME '08:00:00'")
                              : type == 35 ? QStringLiteral("TIMESTAMP '2024-03-01 08:00:00'")
                              : (type == 14 || type == 37 || type == 261) ? QStringLiteral("'v'")
                                                                            : QStringLiteral("3");
        xtest::exec(a.db, {QStringLiteral("UPDATE ST_7000 SET %1 = %2 WHERE ST_7001_MID = ?").arg(name, value)},
                    {kMid});
    }
    const QString filled = QStringLiteral("SELECT * FROM ST_7000 WHERE ST_7001_MID = ?");
    ASSERT_FALSE(rows(a.db, filled, {kMid}).value(0).contains(QLatin1String("<null>")));
    // The columns of the row that hold a value.
    auto carried = [&](const QString& file) {
        const QStringList values = rows(file, filled, {kMid}).value(0).split(QLatin1Char('|'));
        QStringList held;
        for (int i = 0; i < values.size() && i < all.size(); ++i)
            if (values[i] != QLatin1String("<null>"))
                held << all[i];
        return held;
    };

    runAt(a, true, &TClientForm::BBtn_Export_without, {id});
    EXPECT_EQ(carried(a.exchangeFile()), basic);
    Site::copy(a.templateFile(), a.exchangeFile());
    send(a, b, id);
    EXPECT_EQ(carried(b.db), basic);
}

// The refusal of a reduced export names the way out, and the window takes
// it: "..." with a name that holds no file makes a copy of the template
// (after asking), and the reduced export into it succeeds. A No makes nothing.
TEST_F(ConfidentialFilesTest, ANewFileMadeThroughTheFileChoiceTakesTheReducedExport)
{
    constexpr int kFull = 260070170, kMid = 260070171;
    const QString id = QString::number(kMid);
    Site a{7};
    xtest::seedMasters(a.db);
    xtest::seedSeries(a.db, kFull);
    xtest::seedSeries(a.db, kMid);
    runAt(a, true, &TClientForm::BBtn_Senden, {QString::number(kFull)});
    const QByteArray before = xtest::fileBytes(a.exchangeFile());
    const QString partner = a.home() + QStringLiteral("/KelpoExchange/PARTNER8.FDB");

    TClientForm& f = start(a);
    msgs.clear();
    run(f.ASG_Server, {id}, f.BBtn_Export_without);
    ASSERT_EQ(msgs.shown.size(), 1);
    EXPECT_TRUE(msgs.shown[0].text.endsWith(xtest::message(162).arg(f.setup().templateFile)));
    EXPECT_EQ(xtest::fileBytes(a.exchangeFile()), before);

    f.chooseFile = [&](const QString&) { return partner; };
    msgs.clear();
    msgs.queueAnswer(1);
    f.BitBtn4Click();
    ASSERT_EQ(msgs.shown.size(), 1);
    EXPECT_TRUE(msgs.shown[0].text.contains(partner) && msgs.shown[0].text.contains(f.setup().templateFile))
        << msgs.shown[0].text.toStdString();
    EXPECT_FALSE(QFileInfo::exists(partner));
    EXPECT_EQ(f.dbname_da, a.exchangeFile());

    msgs.clear();
    f.BitBtn4Click();
    ASSERT_EQ(msgs.shown.size(), 1);
    EXPECT_TRUE(QFileInfo::exists(partner)) << "made when chosen";
    EXPECT_EQ(f.dbname_da, partner);
    EXPECT_EQ(f.e_da_name->text(), QStringLiteral("PARTNER8.FDB"));
    ASSERT_TRUE(f.exchangeReady());
    EXPECT_EQ(rows(xtest::readingCopy(partner), QStringLiteral("SELECT COUNT(*) FROM ST_0000")), QStringList{"0"});

    msgs.clear();
    run(f.ASG_Server, {id}, f.BBtn_Export_without);
    EXPECT_EQ(shownTexts(), QStringList{xtest::closing(141, {id}, partner)});
    stop();
    EXPECT_EQ(rows(partner, QStringLiteral("SELECT ST_0001_MEASUREID FROM ST_0000")), QStringList{id});
    EXPECT_EQ(confidentialIn(partner, QString()), QStringList{});
    EXPECT_EQ(xtest::fileBytes(a.exchangeFile()), before);
}

// The check before a reduced export looks at each kind of row on its own: a
// file whose only confidential rows are a premises row, or used-material
// lines of a confidential product, is refused and left as it was.
TEST_F(ConfidentialFilesTest, EachKindOfConfidentialRowAloneRefusesAReducedExport)
{
    constexpr int kFull = 260070180, kReduced = 260070181;
    // What leaves the file of the series written whole, but for the kind tested.
    const QStringList otherFiles = {"DELETE FROM ST_2500 WHERE ST_2540_SECRET > 0"};
    const QStringList otherProducts = {"DELETE FROM ST_7000 WHERE ST_7050_PROD_CODE > 0",
                                       "DELETE FROM BAS_7100 WHERE ST_7107_PRODUCTID IN (9002, 9003, 9004)"};
    const struct {
        const char* name;
        QStringList strip;
        const char* named;
    } cases[] = {
        {"a confidential premises row only",
         otherFiles + otherProducts + QStringList{"DELETE FROM ST_5300 WHERE ST_5307_PRO IN (9002, 9003, 9004)"},
         "the confidential premises \"Secret plant\" (34)"},
        {"used-material lines of a confidential product only",
         otherFiles + otherProducts +
             QStringList{"DELETE FROM ST_5300 WHERE ST_5307_PRO IN (9002, 9004)", "DELETE FROM ST_1000 WHERE ST_1002_PID = 34",
                         "DELETE FROM BAS_1100 WHERE BAS_1102_PID = 34"},
         "the used material of product 9003"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Site a{7};
        xtest::seedMasters(a.db);
        xtest::seedSeries(a.db, kFull);
        xtest::seedSeries(a.db, kReduced);
        // The reduced export of the other series would itself take premises 34 out of the file.
        xtest::exec(a.db, {"DELETE FROM ST_1000 WHERE ST_1001_MID = ? AND ST_1002_PID = 34"}, {kReduced});
        runAt(a, true, &TClientForm::BBtn_Senden, {QString::number(kFull)});
        xtest::exec(a.exchangeFile(), c.strip);
        const QByteArray before = xtest::fileBytes(a.exchangeFile());

        TClientForm& f = start(a);
        msgs.clear();
        run(f.ASG_Server, {QString::number(kReduced)}, f.BBtn_Export_without);
        stop();
        ASSERT_EQ(msgs.shown.size(), 1);
        const QString box = msgs.shown[0].text;
        EXPECT_TRUE(box.startsWith(xtest::message(161).arg(a.exchangeFile()))) << box.toStdString();
        EXPECT_TRUE(box.contains(QStringLiteral("Measurement series %1: %2").arg(kFull).arg(QLatin1String(c.named))))
            << box.toStdString();
        EXPECT_EQ(xtest::fileBytes(a.exchangeFile()), before);
    }
}

// The institute's two databases: the second receives the public products of
// the first with their master rows, a reduced export there carries them; a
// product the second made "Basic data only" stays out of its master when the
// first sends the series again, and one made so in another series too.
TEST_F(ConfidentialFilesTest, TheInstitutesSecondDatabaseGetsItsPublicProductsButNotOneItWithdrew)
{
    constexpr int kS1 = 260070190, kS2 = 260070191;
    const QString s1 = QString::number(kS1), s2 = QString::number(kS2);
    Site a{7}, second{7};
    xtest::seedMasters(a.db);
    xtest::seedSeries(a.db, kS1);
    xtest::seedSeries(a.db, kS2);
    const QString paint = addOwnProduct(a, kS1);
    const QString later = QString::number(qint64(a.user) * 1000000 + 3);
    xtest::exec(a.db,
                {"INSERT INTO ST_7000 (ST_7001_MID, ST_7002_MATRUN, ST_7004_IIDUSER, ST_7007_PRODUCTID, "
                 "ST_7011_INGREDIENT, ST_7050_PROD_CODE, ST_7016_PRODNAME) VALUES (?, 6, 7, ?, 0, 0, 'LaterSecret')",
                 "INSERT INTO ST_5300 (ST_5301_MID, ST_5305_AID, ST_5307_PRO) VALUES (?, 1, ?)"},
                {kS2, later});
    xtest::exec(a.db, {"INSERT INTO BAS_7100 (ST_7104_IIDUSER, ST_7107_PRODUCTID, ST_7116_PRODNAME) "
                       "VALUES (7, ?, 'LaterSecret')"},
                {later});
    const QString master = QStringLiteral("SELECT ST_7107_PRODUCTID FROM BAS_7100 WHERE ST_7107_PRODUCTID IN (?, ?) "
                                          "ORDER BY 1");
    runAt(a, true, &TClientForm::BBtn_Senden, {s1, s2});
    carry(a, second);
    runAt(second, false, &TClientForm::BBtn_Holen, {s1, s2});
    EXPECT_EQ(rows(second.db, master, {paint, later}), (QStringList{paint, later}));

    // A reduced export at the second database carries both, material and use.
    Site::copy(second.templateFile(), second.exchangeFile());
    runAt(second, true, &TClientForm::BBtn_Export_without, {s1, s2});
    EXPECT_EQ(rows(second.exchangeFile(), master, {paint, later}), (QStringList{paint, later}));
    EXPECT_EQ(rows(second.exchangeFile(),
                   QStringLiteral("SELECT ST_5301_MID || '/' || ST_5307_PRO FROM ST_5300 "
                                  "WHERE ST_5307_PRO IN (?, ?) ORDER BY 1"),
                   {paint, later}),
              (QStringList{s1 + QLatin1Char('/') + paint, s2 + QLatin1Char('/') + later}));

    // The second database withdraws PublicPaint in its series, LaterSecret
    // in another series of its own; the first sends both series again.
    makeBasicDataOnly(second, paint);
    xtest::seedHeader(second.db, 260070192, 7, QVariant());
    xtest::exec(second.db,
                {"INSERT INTO ST_7000 (ST_7001_MID, ST_7002_MATRUN, ST_7004_IIDUSER, ST_7007_PRODUCTID, "
                 "ST_7011_INGREDIENT, ST_7050_PROD_CODE, ST_7016_PRODNAME) VALUES (260070192, 1, 7, ?, 0, 10, "
                 "'LaterSecret')",
                 "DELETE FROM BAS_7100 WHERE ST_7107_PRODUCTID = ?"},
                {later});
    runAt(a, true, &TClientForm::BBtn_Senden, {s1, s2});
    carry(a, second);
    runAt(second, false, &TClientForm::BBtn_Holen, {s1, s2});
    EXPECT_EQ(rows(second.db, master, {paint, later}), QStringList{});
}

} // namespace
