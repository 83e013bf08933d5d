// Master rows that several series share (a product with its ingredients, a
// premise) and another workstation, a second attachment that saves them
// through another series: a save of the entry window writes such a row only
// when the window changed it, and only over the row it read. A row changed
// elsewhere since is never overwritten: the save stops naming it, stores
// nothing of the action and keeps what was typed.
#include "controls/TXEdit.h"
#include "core/MaterialsData.h"
#include "core/SeriesClaim.h"
#include "entry/F_start.h"
#include "entry/TreeMaker.h"
#include "entry/pages/MaterialsPage.h"
#include "entry/pages/PremisesPage.h"
#include "platform/FbStatement.h"
#include "platform/FbTransaction.h"
#include "platform/FbWriteGuard.h"
#include "tests/support/FixtureSeries.h"
#include "tests/support/QtPrinters.h"
#include "tests/support/WindowFixture.h"

#include <QLineEdit>
#include <QTest>
#include <gtest/gtest.h>

namespace {

constexpr int kMid = 2501002;
constexpr int kOther = 2501003;
constexpr qint64 kProduct = 1000011;
constexpr qint64 kIngredient = 1000012;
constexpr qint64 kSecond = 1000013;

class SharedMasterRowsTest : public testsupport::WindowFixture {
protected:
    void SetUp() override
    {
        WindowFixture::SetUp();
        showWindow();
        testsupport::storeFixtureSeries(kMid);
        testsupport::storeFixtureSeries(kOther);
        kelpo::SeriesClaim::guardSeriesWrites(NDM->IBDb1);
        other.attach({homeDb(), QStringLiteral("KELPO_ADMIN"), QString(), QStringLiteral("UTF8"), 3});
        // "Prod WS1" with its ingredient and a second product, public, used
        // by both series and kept in the master.
        struct Row {
            int run;
            qint64 id;
            int ingredient;
            const char* parent;
            const char* name;
        } const rows[] = {{11, kProduct, 0, "NULL", "Prod WS1"},
                          {12, kIngredient, 1, "1000011", "Ingr WS1"},
                          {13, kSecond, 0, "NULL", "Second product"}};
        for (const Row& r : rows) {
            for (int mid : {kMid, kOther})
                other.executeImmediate(
                    QStringLiteral("INSERT INTO ST_7000 (ST_7001_MID, ST_7002_MATRUN, ST_7004_IIDUSER, ST_7005_RUNMAT, "
                                   "ST_7007_PRODUCTID, ST_7011_INGREDIENT, ST_7012_PARENT, ST_7016_PRODNAME, "
                                   "ST_7050_PROD_CODE) VALUES (%1, %2, 1, %3, %4, %5, %6, '%7', 0)")
                        .arg(mid)
                        .arg(r.run - 8)
                        .arg(r.run)
                        .arg(r.id)
                        .arg(r.ingredient)
                        .arg(QLatin1String(r.parent), QLatin1String(r.name)));
            other.executeImmediate(
                QStringLiteral("INSERT INTO BAS_7100 (ST_7104_IIDUSER, ST_7105_RUNMAT, ST_7107_PRODUCTID, "
                               "ST_7108_PUB_REGUL, ST_7111_INGREDIENT, ST_7112_PARENT, ST_7116_PRODNAME, "
                               "ST_7150_PROD_CODE) VALUES (1, %1, %2, 0, %3, %4, '%5', 0)")
                    .arg(r.run)
                    .arg(r.id)
                    .arg(r.ingredient)
                    .arg(QLatin1String(r.parent), QLatin1String(r.name)));
        }
    }

    void TearDown() override
    {
        fb::setWriteGuard(NDM->IBDb1, {});
        other.disconnect();
        WindowFixture::TearDown();
    }

    // Workstation 2 saves the trade name of `id` through series kOther: its
    // copy there and the master row.
    void tradeNameElsewhere(qint64 id, const QString& name)
    {
        fb::Transaction tr(other);
        tr.start();
        fb::Statement st(tr);
        for (const char* sql : {"UPDATE ST_7000 SET ST_7017_TRADEDNAME = :N WHERE ST_7001_MID = :M AND "
                                "ST_7007_PRODUCTID = :ID",
                                "UPDATE BAS_7100 SET ST_7117_TRADEDNAME = :N WHERE ST_7107_PRODUCTID = :ID "
                                "AND :M IS NOT NULL"}) {
            st.setSql(QLatin1String(sql));
            st.setParam(QStringLiteral("N"), name);
            st.setParam(QStringLiteral("M"), kOther);
            st.setParam(QStringLiteral("ID"), id);
            st.execute();
            ASSERT_EQ(st.rowsAffected(), 1) << sql;
        }
        st.close();
        tr.commit();
    }

    kelpo::MaterialsPage& materials() const { return *qobject_cast<kelpo::MaterialsPage*>(window->TS_7000); }
    kelpo::PremisesPage& premises() const { return *qobject_cast<kelpo::PremisesPage*>(window->TS_1000); }

    TMaterialsData* material(qint64 id) const
    {
        for (const auto& m : window->series.liste_Materials)
            if (m->mST_7007_PRODUCTID == id)
                return m.get();
        ADD_FAILURE() << id;
        return nullptr;
    }

    // Typed into the version field of material `id`, then Ctrl+S.
    void saveVersion(qint64 id, const QString& version)
    {
        materials().zeige_7000(material(id));
        QLineEdit* field = materials().E_7018;
        field->setFocus();
        field->selectAll();
        QTest::keyClicks(field, version);
        QTest::keyClick(field, Qt::Key_S, Qt::ControlModifier);
    }

    static QStringList stored(const QString& sql) { return testsupport::queryRows(sql); }
    static QStringList master(qint64 id)
    {
        return stored(QStringLiteral("SELECT ST_7116_PRODNAME, ST_7117_TRADEDNAME, ST_7118_PRODVERSION FROM BAS_7100 "
                                     "WHERE ST_7107_PRODUCTID = %1")
                          .arg(id));
    }
    static QStringList seriesCopies()
    {
        return stored(QStringLiteral("SELECT ST_7002_MATRUN, ST_7007_PRODUCTID, ST_7017_TRADEDNAME, "
                                     "ST_7018_PRODVERSION FROM ST_7000 WHERE ST_7001_MID = %1 ORDER BY 1")
                          .arg(kMid));
    }

    // Ctrl+S stores the version put back over their master row.
    void expectNextSaveStoresVersion(qint64 id, const QStringList& theirs)
    {
        msgs.clear();
        QTest::keyClick(materials().E_7018, Qt::Key_S, Qt::ControlModifier);
        EXPECT_TRUE(msgs.shown.isEmpty()) << msgs.lastText().toStdString();
        const QString kept = theirs.value(0).section(QLatin1Char('|'), 0, 1);
        EXPECT_EQ(master(id), QStringList{kept + QStringLiteral("|typed here")});
        EXPECT_EQ(stored(QStringLiteral("SELECT ST_7018_PRODVERSION FROM ST_7000 WHERE ST_7001_MID = %1 AND "
                                        "ST_7007_PRODUCTID = %2")
                             .arg(kMid)
                             .arg(id)),
                  QStringList{"typed here"});
    }

    fb::Attachment other;
};

// The case: series A open on Materials since before workstation 2
// stored a trade name through series B; A changes only another product:
// the trade name stays, and so do the master rows A did not change (the
// catalogue's products of the fixture's own materials included).
TEST_F(SharedMasterRowsTest, ASaveOfAnotherProductLeavesAMasterRowChangedElsewhere)
{
    openSeries(kMid);
    ASSERT_NO_FATAL_FAILURE(choose(TTreeMaker::kMaterials));
    const QStringList catalogue = stored(QStringLiteral("SELECT ST_7107_PRODUCTID, ST_7116_PRODNAME FROM BAS_7100 "
                                                        "WHERE ST_7107_PRODUCTID < 1000010 ORDER BY 1"));
    ASSERT_FALSE(catalogue.isEmpty());
    tradeNameElsewhere(kProduct, QStringLiteral("TN2 from WS2"));

    saveVersion(kSecond, QStringLiteral("v2"));
    EXPECT_TRUE(msgs.shown.isEmpty()) << msgs.lastText().toStdString();
    EXPECT_EQ(master(kProduct), QStringList{"Prod WS1|TN2 from WS2|<null>"});
    EXPECT_EQ(master(kSecond), QStringList{"Second product|<null>|v2"});
    EXPECT_EQ(stored(QStringLiteral("SELECT ST_7018_PRODVERSION FROM ST_7000 WHERE ST_7001_MID = %1 AND "
                                    "ST_7007_PRODUCTID = %2")
                         .arg(kMid)
                         .arg(kSecond)),
              QStringList{"v2"});
    EXPECT_EQ(stored(QStringLiteral("SELECT ST_7107_PRODUCTID, ST_7116_PRODNAME FROM BAS_7100 "
                                    "WHERE ST_7107_PRODUCTID < 1000010 ORDER BY 1")),
              catalogue);

    // A change of the product itself, once the window reads it again,
    // goes over what workstation 2 stored and keeps its trade name.
    msgs.clear();
    openSeries(kOther);
    openSeries(kMid);
    ASSERT_NO_FATAL_FAILURE(choose(TTreeMaker::kMaterials));
    saveVersion(kProduct, QStringLiteral("v3"));
    EXPECT_TRUE(msgs.shown.isEmpty()) << msgs.lastText().toStdString();
    EXPECT_EQ(master(kProduct), QStringList{"Prod WS1|TN2 from WS2|v3"});
}

// A change of the product or of its ingredient over a master row that
// workstation 2 changed since the window read it: the save stops naming
// it, nothing of the action is stored, and the typed version stays.
class SharedMaterialChangedElsewhere : public SharedMasterRowsTest,
                                       public ::testing::WithParamInterface<qint64> {};

TEST_P(SharedMaterialChangedElsewhere, StopsNamingItWithNothingStored)
{
    const qint64 id = GetParam();
    openSeries(kMid);
    ASSERT_NO_FATAL_FAILURE(choose(TTreeMaker::kMaterials));
    const QStringList before = seriesCopies();
    tradeNameElsewhere(id, QStringLiteral("TN2 from WS2"));
    const QStringList theirs = master(id);
    // Another product changed too: the whole action stops.
    material(kSecond)->mST_7090_REMARKS = QStringLiteral("remark typed here");

    // The offer to open the series again, once for the one Ctrl+S: Not now.
    msgs.queueAnswer(1);
    saveVersion(id, QStringLiteral("typed here"));
    ASSERT_EQ(msgs.shown.size(), 1) << msgs.lastText().toStdString();
    const QString text = msgs.lastText();
    EXPECT_TRUE(text.contains(QLatin1Char('"') + material(id)->mST_7016_PRODNAME + QLatin1Char('"')))
        << text.toStdString();
    EXPECT_TRUE(text.contains(QString::number(id))) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("another workstation"))) << text.toStdString();
    EXPECT_EQ(master(id), theirs);
    EXPECT_EQ(master(kSecond), QStringList{"Second product|<null>|<null>"});
    EXPECT_EQ(seriesCopies(), before) << "nothing of the action stored";
    EXPECT_EQ(material(id)->mST_7018_PRODVERSION, QStringLiteral("typed here"));
    EXPECT_EQ(materials().E_7018->text(), QStringLiteral("typed here")) << "the input stays on the screen";

    // Open again with my input: the stored series shows their trade name
    // and the version put back, which the next Ctrl+S stores as OK would.
    msgs.clear();
    msgs.queueAnswer(0);
    QTest::keyClick(materials().E_7018, Qt::Key_S, Qt::ControlModifier);
    ASSERT_EQ(msgs.shown.size(), 1) << msgs.lastText().toStdString();
    ASSERT_EQ(material(id)->mST_7018_PRODVERSION, QStringLiteral("typed here")) << "put back";
    expectNextSaveStoresVersion(id, theirs);
}

// Open again with my input at the first refusal: one question, nothing
// stored by that Ctrl+S, and the next Ctrl+S stores what was put back.
TEST_P(SharedMaterialChangedElsewhere, OpenedAgainAtOnceTheNextSaveStoresTheInput)
{
    const qint64 id = GetParam();
    openSeries(kMid);
    ASSERT_NO_FATAL_FAILURE(choose(TTreeMaker::kMaterials));
    const QStringList before = seriesCopies();
    tradeNameElsewhere(id, QStringLiteral("TN2 from WS2"));
    const QStringList theirs = master(id);

    msgs.queueAnswer(0);
    saveVersion(id, QStringLiteral("typed here"));
    ASSERT_EQ(msgs.shown.size(), 1) << msgs.lastText().toStdString();
    EXPECT_EQ(master(id), theirs);
    EXPECT_EQ(seriesCopies(), before) << "nothing stored by the refused command";
    ASSERT_EQ(material(id)->mST_7018_PRODVERSION, QStringLiteral("typed here")) << "put back";
    materials().zeige_7000(material(id));
    ASSERT_EQ(materials().E_7018->text(), QStringLiteral("typed here"));

    expectNextSaveStoresVersion(id, theirs);
}

INSTANTIATE_TEST_SUITE_P(Materials, SharedMaterialChangedElsewhere, ::testing::Values(kProduct, kIngredient),
                         [](const auto& info) {
                             return std::string(info.param == kProduct ? "Product" : "Ingredient");
                         });

// The premise of the series, whose master row workstation 2 changed
// through another series: the save stops naming it, the input stays. The
// series opened again with the input put back shows their remark, and the
// next save stores the input over their row, keeping the remark.
TEST_F(SharedMasterRowsTest, APremiseChangedElsewhereStopsTheSaveNamingIt)
{
    openSeries(kMid);
    ASSERT_NO_FATAL_FAILURE(choose(TTreeMaker::kPremise));
    kelpo::PremisesPage& p = premises();
    ASSERT_EQ(p.XE_1002->text(), QStringLiteral("500"));
    other.executeImmediate(QStringLiteral("UPDATE BAS_1100 SET BAS_1190_REM = 'Remark from WS2' "
                                          "WHERE BAS_1102_PID = 500"));
    const QString masterRow = QStringLiteral("SELECT BAS_1104_PREMISE, BAS_1120_PREMSIZE, BAS_1190_REM FROM BAS_1100 "
                                             "WHERE BAS_1102_PID = 500");
    const QString link = QStringLiteral("SELECT ST_1020_PREMSIZE FROM ST_1000 WHERE ST_1001_MID = %1").arg(kMid);
    const QStringList linkBefore = stored(link);

    auto typeSize = [&](const QString& size) {
        p.XE_1020->setFocus();
        p.XE_1020->selectAll();
        QTest::keyClicks(p.XE_1020, size);
        QTest::keyClick(p.XE_1020, Qt::Key_S, Qt::ControlModifier);
    };
    msgs.queueAnswer(1);   // Not now
    typeSize(QStringLiteral("12"));
    ASSERT_EQ(msgs.shown.size(), 1) << msgs.lastText().toStdString();
    const QString text = msgs.lastText();
    EXPECT_TRUE(text.contains(QStringLiteral("\"Demo works\""))) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("500"))) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("another workstation"))) << text.toStdString();
    EXPECT_EQ(stored(masterRow), QStringList{"Demo works|<null>|Remark from WS2"});
    EXPECT_EQ(stored(link), linkBefore);
    EXPECT_EQ(p.XE_1020->text(), QStringLiteral("12")) << "the input stays on the screen";

    msgs.clear();
    msgs.queueAnswer(0);   // Open again with my input
    QTest::keyClick(p.XE_1020, Qt::Key_S, Qt::ControlModifier);
    ASSERT_EQ(msgs.shown.size(), 1) << msgs.lastText().toStdString();
    EXPECT_EQ(p.M_1090->toPlainText(), QStringLiteral("Remark from WS2"));
    EXPECT_EQ(p.XE_1020->text(), QStringLiteral("12")) << "put back";
    msgs.clear();
    QTest::keyClick(p.XE_1020, Qt::Key_S, Qt::ControlModifier);
    EXPECT_TRUE(msgs.shown.isEmpty()) << msgs.lastText().toStdString();
    EXPECT_EQ(stored(masterRow), QStringList{"Demo works|12|Remark from WS2"});
    EXPECT_EQ(stored(link), QStringList{"12"});
}

} // namespace
