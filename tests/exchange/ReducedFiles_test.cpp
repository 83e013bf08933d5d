// A file for another institute, each step through the exchange window's
// buttons: a "Basic data only" material carries its basic columns and no
// other; a reduced export is refused for each kind of confidential row the
// file holds, and a new file for the partner is made through the file choice.
#include "tests/exchange/ConfidentialSites.h"
#include "tests/support/QtPrinters.h"

#include <QFileInfo>
#include <QLineEdit>

#include <gtest/gtest.h>

namespace {

using xtest::rows;
using xtest::Site;
using ConfidentialFilesTest = xtest::ConfidentialFilesTest;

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

} // namespace
