// The copy engine between two sites: what a series carries each way, the
// confidentiality filters, the rewriting of foreign series and the devices.
#include "exchange/Austausch.h"
#include "exchange/ClientDataModule.h"
#include "platform/Messenger.h"
#include "tests/exchange/ExchangeSites.h"

#include <gtest/gtest.h>

namespace {

using xtest::one;
using xtest::rows;
using xtest::Site;

class AustauschTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        xfile = tmp.path() + QStringLiteral("/exchange.fdb");
        Site::copy(xtest::exchangeTemplate(), xfile);
        xtest::seedMasters(a.db);
        xtest::seedSeries(a.db, 4711);
    }

    // One module and engine on a site and the exchange file, as the window has them.
    struct Engine {
        Engine(const Site& site, const QString& xfile, bool analytic) : x(dm)
        {
            dm.connectOriginal(site.db);
            dm.connectExchange(xfile);
            x.analytic_Da = analytic;
            x.iiduser = QString::number(site.institute);
            x.iduser = QString::number(site.user);
            x.onStep = [this](int s) { steps << s; };
        }
        TClientDataModule dm;
        TAustausch x;
        QList<int> steps;
    };

    QList<int> exportFrom(const Site& site, int mid, bool withoutConfidential, bool analytic = true)
    {
        Engine e(site, xfile, analytic);
        e.x.exportSeries(QString::number(mid), withoutConfidential);
        return e.steps;
    }
    QList<int> importInto(const Site& site, int mid, bool analytic = true)
    {
        Engine e(site, xfile, analytic);
        e.x.importSeries(QString::number(mid));
        return e.steps;
    }
    QStringList xrows(const QString& sql) { return rows(xfile, sql); }

    QList<int> allSteps() const
    {
        QList<int> s;
        for (int i = 1; i <= 20; ++i)
            s << i;
        return s;
    }

    kelpo::ScriptedMessenger msgs;
    QTemporaryDir tmp;
    QString xfile;
    Site a{7};
    Site b{5};
};

TEST_F(AustauschTest, FullExportAndImportCarryEveryTableOfTheSeries)
{
    EXPECT_EQ(exportFrom(a, 4711, false), allSteps());
    const auto source = xtest::seriesCounts(a.db, 4711);
    EXPECT_EQ(xtest::seriesCounts(xfile, 4711), source);
    EXPECT_EQ(source.value(QStringLiteral("ST_7000")), 4);
    EXPECT_EQ(source.value(QStringLiteral("ST_9000")), 2);
    // Export texts lose their trailing blanks; texts, blobs and numbers arrive as they were.
    EXPECT_EQ(xrows(QStringLiteral("SELECT ST_0010_INTERN_CODE FROM ST_0000")), QStringList{QStringLiteral("abc")});
    EXPECT_EQ(xrows(QStringLiteral("SELECT ST_11070_IMP_HEAD FROM ST_11000")),
              QStringList{QString::fromUtf8("Head \u00e4\u20ac")});
    EXPECT_EQ(xrows(QStringLiteral("SELECT ST_2590_BLOB FROM ST_2500 WHERE ST_2590_BLOB IS NOT NULL")),
              QStringList{QStringLiteral("0102ff")});
    EXPECT_EQ(xrows(QStringLiteral("SELECT COUNT(*) FROM BAS_0900 WHERE ST_0904_DID = 501")),
              QStringList{QStringLiteral("2")});
    // The device row takes its empty texts along as empty, not as NULL.
    EXPECT_EQ(xrows(QStringLiteral("SELECT ST_0804_INTERN_NAME, ST_0803_SERNO FROM ST_0800")),
              QStringList{QStringLiteral("Counter A|")});
    EXPECT_EQ(xrows(QStringLiteral("SELECT BAS_1102_PID FROM BAS_1100 ORDER BY 1")),
              (QStringList{QStringLiteral("33"), QStringLiteral("34")}));

    // Site 5 leaves out the confidential file of institute 7 and the premises
    // of institute 7, and takes the materials as a copy without confidential
    // data carries them: the public one whole, the "Basic data only" one
    // with its basic columns, with their used materials.
    EXPECT_EQ(importInto(b, 4711), allSteps());
    auto expected = source;
    expected[QStringLiteral("ST_2500")] = 1;
    expected[QStringLiteral("ST_7000")] = 2;
    expected[QStringLiteral("ST_5300")] = 2;
    EXPECT_EQ(xtest::seriesCounts(b.db, 4711), expected);
    EXPECT_EQ(rows(b.db, QStringLiteral("SELECT ST_2502_FILE_ID FROM ST_2500 WHERE ST_2501_MID = 4711")),
              QStringList{QStringLiteral("99007001")});
    EXPECT_EQ(one(b.db, QStringLiteral("SELECT COUNT(*) FROM BAS_1100")), QStringLiteral("0"));
    EXPECT_EQ(one(b.db, QStringLiteral("SELECT ST_0804_INTERN_NAME FROM ST_0800 WHERE ST_0802_DID = 501")),
              QStringLiteral("Counter A"));
    EXPECT_EQ(one(b.db, QStringLiteral("SELECT COUNT(*) FROM BAS_7100 WHERE ST_7107_PRODUCTID BETWEEN 9001 AND 9004")),
              QStringLiteral("1"));
    EXPECT_EQ(one(b.db, QStringLiteral("SELECT ST_2005_LOCATION FROM ST_2000 WHERE ST_2001_MID = 4711")),
              QString::fromUtf8("Hall \u00e4"));
    // Institute 7 is below 201: the header keeps its institute.
    EXPECT_EQ(one(b.db, QStringLiteral("SELECT ST_0002_INSTITUTEID FROM ST_0000 WHERE ST_0001_MEASUREID = 4711")),
              QStringLiteral("7"));

    // Site 7 takes its own confidential file and premises.
    Site c{7};
    importInto(c, 4711);
    EXPECT_EQ(xtest::seriesCounts(c.db, 4711), source);
    EXPECT_EQ(rows(c.db, QStringLiteral("SELECT BAS_1102_PID FROM BAS_1100 ORDER BY 1")),
              (QStringList{QStringLiteral("33"), QStringLiteral("34")}));
}

TEST_F(AustauschTest, ManyReadingsCrossInBatchesRowForRowAndABadTextStopsTheWholeSeries)
{
    // 301 readings: whole batches and a tail, NULLs and umlauts inside them.
    fb::Attachment att;
    att.attach(xtest::login(a.db));
    {
        fb::Transaction tr(att);
        tr.start();
        fb::Statement ins(tr);
        ins.setSql(QStringLiteral("INSERT INTO ST_11100 (ST_11101_MID, ST_11102_IMID, ST_11103_RSID, ST_11104_ISID, "
                                  "ST_11116_TIME, ST_11130_CAPTION, ST_11150_VALUE) VALUES (4711, 9, ?, 1, ?, ?, ?)"));
        for (int r = 1; r <= 301; ++r) {
            ins.setParam(0, r);
            ins.setParam(1, r % 5 ? QVariant(QDateTime(QDate(1899, 12, 30), QTime(0, 0), Qt::UTC).addSecs(r))
                                  : QVariant());
            ins.setParam(2, r % 3 ? QVariant(QStringLiteral("PNC \u00e4 %1").arg(r)) : QVariant());
            ins.setParam(3, r % 7 ? QVariant(r / 3.0) : QVariant());
            ins.execute();
        }
        tr.commit();
    }
    const QString readings = QStringLiteral("SELECT * FROM ST_11100 WHERE ST_11101_MID = 4711 ORDER BY 2, 3, 4");
    exportFrom(a, 4711, false);
    const QStringList source = rows(a.db, readings);
    ASSERT_EQ(source.size(), 304);
    EXPECT_EQ(rows(xfile, readings), source);
    importInto(b, 4711);
    EXPECT_EQ(rows(b.db, readings), source);

    // A text the exchange file cannot store, deep in a batch: the message
    // names it, and the file keeps the series as it was.
    xtest::exec(a.db, {QStringLiteral("UPDATE ST_11100 SET ST_11130_CAPTION = 'Ohm \u03a9' WHERE ST_11101_MID = 4711 "
                                      "AND ST_11102_IMID = 9 AND ST_11103_RSID = 200")});
    try {
        exportFrom(a, 4711, false);
        ADD_FAILURE() << "the export went through";
    } catch (const exchange::ExchangeError& e) {
        EXPECT_TRUE(e.message().contains(QStringLiteral("ST_11130_CAPTION"))) << e.message().toStdString();
        EXPECT_TRUE(e.message().contains(QStringLiteral("cannot store"))) << e.message().toStdString();
    }
    EXPECT_EQ(rows(xfile, readings), source);
}

// One engine runs series after series on the statements of the first: a
// series refused halfway through a batch leaves nothing behind, in its own
// target or in the next series, which arrive row for row.
TEST_F(AustauschTest, SeriesAfterSeriesOfOneRunArriveWholePastARefusedOne)
{
    for (int mid : {4712, 4713})
        xtest::seedSeries(a.db, mid);
    // Readings in every series; 4712's row 30 holds a text the exchange file cannot store.
    fb::Attachment att;
    att.attach(xtest::login(a.db));
    {
        fb::Transaction tr(att);
        tr.start();
        fb::Statement ins(tr);
        ins.setSql(QStringLiteral("INSERT INTO ST_11100 (ST_11101_MID, ST_11102_IMID, ST_11103_RSID, ST_11104_ISID, "
                                  "ST_11130_CAPTION, ST_11150_VALUE) VALUES (?, 9, ?, 1, ?, ?)"));
        for (int mid : {4711, 4712, 4713})
            for (int r = 1; r <= 50; ++r) {
                ins.setParam(0, mid);
                ins.setParam(1, r);
                ins.setParam(2, mid == 4712 && r == 30 ? QStringLiteral("Ohm \u03a9") : QStringLiteral("PNC %1").arg(r));
                ins.setParam(3, mid + r / 4.0);
                ins.execute();
            }
        tr.commit();
    }
    const auto readings = [](int mid) {
        return QStringLiteral("SELECT * FROM ST_11100 WHERE ST_11101_MID = %1 ORDER BY 2, 3, 4").arg(mid);
    };
    const QMap<QString, int> none = xtest::seriesCounts(xfile, 4712);
    {
        Engine e(a, xfile, true);
        e.x.exportSeries(QStringLiteral("4711"), false);
        EXPECT_THROW(e.x.exportSeries(QStringLiteral("4712"), false), exchange::ExchangeError);
        e.x.exportSeries(QStringLiteral("4713"), false);
    }
    for (int mid : {4711, 4713}) {
        SCOPED_TRACE(mid);
        EXPECT_EQ(xtest::seriesCounts(xfile, mid), xtest::seriesCounts(a.db, mid));
        EXPECT_EQ(rows(xfile, readings(mid)), rows(a.db, readings(mid)));
    }
    EXPECT_EQ(xtest::seriesCounts(xfile, 4712), none);

    // And back into another site, the missing series refused between the
    // others: each arrives as an engine of its own brings it.
    {
        Engine e(b, xfile, true);
        e.x.importSeries(QStringLiteral("4711"));
        EXPECT_THROW(e.x.importSeries(QStringLiteral("4712")), exchange::ExchangeError);
        e.x.importSeries(QStringLiteral("4713"));
    }
    Site c{5};
    for (int mid : {4711, 4713}) {
        SCOPED_TRACE(mid);
        importInto(c, mid);
        EXPECT_EQ(xtest::seriesDigest(b.db, mid), xtest::seriesDigest(c.db, mid));
        EXPECT_EQ(rows(b.db, readings(mid)), rows(a.db, readings(mid)));
    }
}

TEST_F(AustauschTest, ExportWithoutConfidentialDataFiltersFilesPremisesAndProducts)
{
    // A product text longer than the exchange file's column is cut to it; a NULL stays NULL.
    xtest::ddl(xfile, QStringLiteral("ALTER TABLE BAS_7100 DROP ST_7119_NOTATION"));
    xtest::ddl(xfile, QStringLiteral("ALTER TABLE BAS_7100 ADD ST_7119_NOTATION VARCHAR(40)"));
    xtest::exec(a.db, {QStringLiteral("UPDATE BAS_7100 SET ST_7119_NOTATION = ? WHERE ST_7107_PRODUCTID = 9001")},
                {QString(60, QLatin1Char('n'))});
    EXPECT_EQ(exportFrom(a, 4711, true), allSteps());
    EXPECT_EQ(xrows(QStringLiteral("SELECT ST_7119_NOTATION, ST_7117_TRADEDNAME FROM BAS_7100")),
              QStringList{QString(40, QLatin1Char('n')) + QStringLiteral("|<null>")});
    EXPECT_EQ(xrows(QStringLiteral("SELECT ST_2502_FILE_ID FROM ST_2500")), QStringList{QStringLiteral("99007001")});
    EXPECT_EQ(xrows(QStringLiteral("SELECT BAS_1102_PID FROM BAS_1100")), QStringList{QStringLiteral("33")});
    EXPECT_EQ(xrows(QStringLiteral("SELECT ST_5307_PRO FROM ST_5300 ORDER BY 1")),
              (QStringList{QStringLiteral("9001"), QStringLiteral("9002")}));
    // Code 0 whole, code 5 with its 13 basic columns only, code 10 and the ingredient not at all.
    const QString material = QStringLiteral(
        "SELECT ST_7001_MID, ST_7002_MATRUN, ST_7004_IIDUSER, ST_7005_RUNMAT, ST_7007_PRODUCTID, ST_7010_PURE, "
        "ST_7011_INGREDIENT, ST_7012_PARENT, ST_7014_NANO_YN, ST_7016_PRODNAME, ST_7023_OECD, ST_7030_PRODFORM, "
        "ST_7050_PROD_CODE, ST_7017_TRADEDNAME FROM ST_7000 ORDER BY ST_7002_MATRUN");
    const QStringList expected{
        QStringLiteral("4711|1|7|<null>|9001|<null>|0|<null>|<null>|Public|<null>|<null>|0|<null>"),
        QStringLiteral("4711|2|7|2|9002|1|0|0|1|Basic|3|4|5|<null>")};
    EXPECT_EQ(xrows(material), expected);

    importInto(b, 4711);
    EXPECT_EQ(rows(b.db, material), expected);
    EXPECT_EQ(one(b.db, QStringLiteral("SELECT COUNT(*) FROM ST_2500")), QStringLiteral("1"));
}

TEST_F(AustauschTest, AnImportReplacesTheMasterRowsTheFileCarriesButTheSitesOwnPremiseAndDeletesNoOther)
{
    // Series 4711 of institute 7 also stands on premises 35 of institute 5.
    xtest::exec(a.db, {QStringLiteral("INSERT INTO BAS_1100 (BAS_1102_PID, BAS_1103_IID, BAS_1104_PREMISE, "
                                      "BAS_1142_ID_SECRET) VALUES (35, 5, 'Neighbour', 0)"),
                       QStringLiteral("INSERT INTO ST_1000 (ST_1001_MID, ST_1002_PID, ST_1003_PREMRUN) "
                                      "VALUES (4711, 35, 3)")});
    const QString premises = QStringLiteral(
        "SELECT BAS_1102_PID, BAS_1103_IID, BAS_1104_PREMISE, BAS_1142_ID_SECRET FROM BAS_1100 WHERE BAS_1102_PID BETWEEN 33 AND 35 ORDER BY 1");
    const QString products =
        QStringLiteral("SELECT ST_7104_IIDUSER, ST_7107_PRODUCTID, ST_7116_PRODNAME FROM BAS_7100 WHERE ST_7107_PRODUCTID BETWEEN 9001 AND 9004 ORDER BY 2");
    const QStringList premisesBefore = rows(a.db, premises);
    const QStringList productsBefore = rows(a.db, products);
    ASSERT_EQ(premisesBefore.size(), 3);
    ASSERT_EQ(productsBefore.size(), 4);
    for (const bool withoutConfidential : {false, true}) {
        SCOPED_TRACE(withoutConfidential ? "export without confidential data" : "full export");
        Site::copy(xtest::exchangeTemplate(), xfile);
        exportFrom(a, 4711, withoutConfidential);
        // What the file carries replaces the site's rows by key; the site's
        // own premise, which no other site changes, stays as stored here.
        xtest::exec(xfile, {QStringLiteral("UPDATE BAS_1100 SET BAS_1104_PREMISE = 'Plant, new hall' "
                                           "WHERE BAS_1102_PID = 33"),
                            QStringLiteral("UPDATE BAS_7100 SET ST_7116_PRODNAME = 'Public, new' "
                                           "WHERE ST_7107_PRODUCTID = 9001")});
        importInto(a, 4711);
        const QStringList expectedPremises = premisesBefore;
        QStringList expectedProducts = productsBefore;
        expectedProducts[0] = QStringLiteral("7|9001|Public, new");
        EXPECT_EQ(rows(a.db, premises), expectedPremises);
        EXPECT_EQ(rows(a.db, products), expectedProducts);
        xtest::exec(a.db, {QStringLiteral("UPDATE BAS_1100 SET BAS_1104_PREMISE = 'Plant' WHERE BAS_1102_PID = 33"),
                           QStringLiteral("UPDATE BAS_7100 SET ST_7116_PRODNAME = 'Public' "
                                          "WHERE ST_7107_PRODUCTID = 9001")});
    }
}

TEST_F(AustauschTest, AnOwnersReducedCopyImportedBackLosesNothing)
{
    const QString files = QStringLiteral("SELECT * FROM ST_2500 WHERE ST_2501_MID = 4711 ORDER BY ST_2502_FILE_ID");
    const QString materials = QStringLiteral("SELECT * FROM ST_7000 WHERE ST_7001_MID = 4711 ORDER BY ST_7002_MATRUN");
    const QString uses = QStringLiteral("SELECT * FROM ST_5300 WHERE ST_5301_MID = 4711 ORDER BY ST_5307_PRO");
    // The product the file carries comes back through the template's text rule; the others stay.
    const QString products = QStringLiteral("SELECT * FROM BAS_7100 WHERE ST_7107_PRODUCTID > 9001 ORDER BY 2");
    const QStringList before[] = {rows(a.db, files), rows(a.db, materials), rows(a.db, uses), rows(a.db, products)};
    ASSERT_EQ(before[0].size(), 2);
    ASSERT_EQ(before[1].size(), 4);

    exportFrom(a, 4711, true);
    importInto(a, 4711);
    EXPECT_EQ(rows(a.db, files), before[0]);
    EXPECT_EQ(rows(a.db, materials), before[1]);
    EXPECT_EQ(rows(a.db, uses), before[2]);
    EXPECT_EQ(rows(a.db, products), before[3]);

    // What the file carries still replaces the site's rows: a public file,
    // and the basic columns of a material of product code 5 (its trade name stays).
    xtest::exec(xfile, {QStringLiteral("UPDATE ST_2500 SET ST_2511_FILENAME = 'renamed.pdf'"),
                        QStringLiteral("UPDATE ST_7000 SET ST_7016_PRODNAME = 'Basic, new' WHERE ST_7002_MATRUN = 2")});
    importInto(a, 4711);
    EXPECT_EQ(rows(a.db, QStringLiteral("SELECT ST_2502_FILE_ID, ST_2511_FILENAME FROM ST_2500 ORDER BY 1")),
              (QStringList{QStringLiteral("99007001|renamed.pdf"), QStringLiteral("99007002|closed.pdf")}));
    EXPECT_EQ(rows(a.db, QStringLiteral("SELECT ST_7002_MATRUN, ST_7016_PRODNAME, ST_7017_TRADEDNAME FROM ST_7000 "
                                        "ORDER BY 1")),
              (QStringList{QStringLiteral("1|Public|<null>"), QStringLiteral("2|Basic, new|Trade secret"),
                           QStringLiteral("3|Secret|<null>"), QStringLiteral("4|Ingredient|<null>")}));

    // Another institute's series keeps the file's rule: only what the file carries arrives.
    importInto(b, 4711);
    EXPECT_EQ(one(b.db, QStringLiteral("SELECT COUNT(*) FROM ST_7000")), QStringLiteral("2"));
    EXPECT_EQ(one(b.db, QStringLiteral("SELECT COUNT(*) FROM ST_2500")), QStringLiteral("1"));
}

TEST_F(AustauschTest, SeriesOfInstitutesFrom201UpBecomeTheImportingSites)
{
    // Site 5 has a study with running number 12, none with 13.
    xtest::exec(b.db, {QStringLiteral("INSERT INTO BAS_0550 (BAS_0551_STID, BAS_0552_INST, BAS_0553_CUR, "
                                      "BAS_0555_ABBREV) VALUES (50012, 5, 12, 'S12')")});
    struct Case {
        int mid;
        int institute;
        QVariant study;
        QString expected;   // institute|user|study at site 5
    };
    const QString user = QString::number(b.user);
    const Case cases[] = {
        {100, 150, 1500012, QStringLiteral("150|15000001|1500012")},
        {101, 201, 2010012, QStringLiteral("5|") + user + QStringLiteral("|50012")},
        {102, 201, 2010013, QStringLiteral("5|") + user + QStringLiteral("|<null>")},
        {103, 300, QVariant(), QStringLiteral("5|") + user + QStringLiteral("|<null>")},
    };
    for (const Case& c : cases) {
        xtest::seedHeader(a.db, c.mid, c.institute, c.study);
        exportFrom(a, c.mid, false);
        importInto(b, c.mid);
        EXPECT_EQ(one(b.db,
                      QStringLiteral("SELECT ST_0002_INSTITUTEID, ST_0003_USERID, ST_0004_STUDYID FROM ST_0000 "
                                     "WHERE ST_0001_MEASUREID = ?"),
                      {c.mid}),
                  c.expected)
            << "series " << c.mid;
    }
}

TEST_F(AustauschTest, ADeviceTheTargetKnowsStaysUnchanged)
{
    xtest::exec(b.db, {QStringLiteral("DELETE FROM BAS_0900"), QStringLiteral("DELETE FROM ST_0800"),
                       QStringLiteral("INSERT INTO ST_0800 (ST_0801_IID, ST_0802_DID, ST_0804_INTERN_NAME) "
                                      "VALUES (5, 501, 'Own counter')"),
                       QStringLiteral("INSERT INTO BAS_0900 (ST_0904_DID, ST_0901_IID, ST_0920_MASKCODE) "
                                      "VALUES (501, 5, 9)")});
    exportFrom(a, 4711, false);
    importInto(b, 4711);
    EXPECT_EQ(rows(b.db, QStringLiteral("SELECT ST_0801_IID, ST_0804_INTERN_NAME FROM ST_0800")),
              QStringList{QStringLiteral("5|Own counter")});
    EXPECT_EQ(rows(b.db, QStringLiteral("SELECT ST_0920_MASKCODE FROM BAS_0900")), QStringList{QStringLiteral("9")});
}

TEST_F(AustauschTest, WithoutAnalyticTheAnalysisValuesStayWhereTheyAre)
{
    exportFrom(a, 4711, false, false);
    EXPECT_EQ(xrows(QStringLiteral("SELECT COUNT(*) FROM ST_9000")), QStringList{QStringLiteral("0")});
    // The target keeps its own values of the series.
    xtest::exec(b.db, {QStringLiteral("INSERT INTO ST_9000 (ST_9001_MID, ST_9003_SID, ST_9004_VID) "
                                      "VALUES (4711, 7, 7)")});
    EXPECT_EQ(importInto(b, 4711, false), allSteps());
    EXPECT_EQ(rows(b.db, QStringLiteral("SELECT ST_9003_SID FROM ST_9000")), QStringList{QStringLiteral("7")});
}

TEST_F(AustauschTest, CodeListAndNamesForTheGrids)
{
    xtest::exec(a.db, {QStringLiteral("DELETE FROM BASICDATATABLE WHERE BD_FIELD_NO = 6"),
                       QStringLiteral("INSERT INTO BASICDATATABLE (BD_FIELD_NO, BD_CODE_NR, BD_LANG, "
                                      "BD_DESCRIPTION, BD_DEFAULT, BD_SORT, BD_VALID) VALUES (6, 2, 1, 'Worst case', '1', 2, 0)"),
                       QStringLiteral("INSERT INTO BASICDATATABLE (BD_FIELD_NO, BD_CODE_NR, BD_LANG, "
                                      "BD_DESCRIPTION, BD_DEFAULT, BD_SORT, BD_VALID) VALUES (6, 1, 1, 'A=B', '0', 1, 0)"),
                       QStringLiteral("INSERT INTO BASICDATATABLE (BD_FIELD_NO, BD_CODE_NR, BD_LANG, "
                                      "BD_DESCRIPTION, BD_DEFAULT, BD_SORT, BD_VALID) VALUES (6, 3, 2, 'Other', '0', 1, 0)")});
    Engine e(a, xfile, true);
    const auto list = e.x.LoadBasicDataList(6, 0, 1);
    ASSERT_TRUE(list.has_value());
    EXPECT_EQ(*list, (QStringList{QStringLiteral("1"), QStringLiteral("A=B=1"), QStringLiteral("Worst case=2")}));
    EXPECT_EQ(TAustausch::NameForValue(*list, QStringLiteral("1")), QStringLiteral("A=B"));
    EXPECT_EQ(TAustausch::NameForValue(*list, QStringLiteral("9")), QString());
    EXPECT_EQ(TAustausch::NameForValue(*list, QStringLiteral("1 ")), QString());

    e.x.strategie_liste = *list;
    const auto grid = e.x.seriesRows(false, 2);
    ASSERT_EQ(grid.size(), 1);
    EXPECT_EQ(grid.first(), (QStringList{QStringLiteral("4711"), QStringLiteral("I7"), QStringLiteral("user7"),
                                         QString(), QStringLiteral("01.03.2024"), QStringLiteral("Worst case")}));
}

TEST_F(AustauschTest, EachRowOfAListShowsTheNamesOfItsOwnIds)
{
    // Ids shared by several series and the same number standing for an
    // institute in one column and a study in another.
    xtest::exec(a.db,
                {QStringLiteral("INSERT INTO BAS_0550 (BAS_0551_STID, BAS_0555_ABBREV) VALUES (201, 'Study 201')")});
    xtest::seedHeader(a.db, 4712, 201, 201, a.user);
    xtest::seedHeader(a.db, 4713, 7, 201, 999);
    xtest::seedHeader(a.db, 4714, 201, QVariant(), a.user);
    Engine e(a, xfile, true);
    const auto grid = e.x.seriesRows(false, 2);
    ASSERT_EQ(grid.size(), 4);
    // A user id counts within the series' institute: user7 is institute 7's,
    // an id no user of the institute holds shows as the id it is.
    const QString user = QStringLiteral("user7");
    const QString id = QStringLiteral("User id %1").arg(a.user);
    const QList<QStringList> expected = {
        {QStringLiteral("4714"), QStringLiteral("I201"), id, QString()},
        {QStringLiteral("4713"), QStringLiteral("I7"), QStringLiteral("User id 999"), QStringLiteral("Study 201")},
        {QStringLiteral("4712"), QStringLiteral("I201"), id, QStringLiteral("Study 201")},
        {QStringLiteral("4711"), QStringLiteral("I7"), user, QString()},
    };
    for (int i = 0; i < expected.size(); ++i)
        EXPECT_EQ(grid[i].mid(0, 4), expected[i]) << "row " << i;
}

TEST_F(AustauschTest, AnInstituteWithoutAShortcutShowsItsNameAndAnUnknownOneItsIdInBothLists)
{
    // As a database made for its own institute holds it.
    xtest::exec(a.db, {QStringLiteral("UPDATE UM_0500_INSTITUTE SET UM_0506_SHORTCUT = NULL WHERE UM_0501_IID = 7")});
    exportFrom(a, 4711, false);
    xtest::seedHeader(xfile, 800, 999, QVariant());   // an institute this site does not know
    Engine e(a, xfile, true);
    EXPECT_EQ(e.x.seriesRows(false, 2).value(0).value(1), QStringLiteral("Institute 7"));
    const auto lower = e.x.seriesRows(true, 2);
    ASSERT_EQ(lower.size(), 2);
    EXPECT_EQ(lower[0].value(1), QStringLiteral("Institute 7"));
    EXPECT_EQ(lower[1].value(1), QStringLiteral("Institute id 999"));
}

} // namespace
