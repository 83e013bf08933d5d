// Two databases of one institute (7 and 7b) and a partner (8): products
// made at 7 and at 7b by each database's first user travel through the
// exchange window's buttons. No product id names two products in any
// database or file: the databases give their users, and so their
// products, ids of ranges of their own, and an import that meets an id
// whose master row here is another product is refused with both named.
#include "core/MaterialsData.h"
#include "core/NDM.h"
#include "tests/exchange/ClientFormFixture.h"
#include "tests/support/QtPrinters.h"

#include <QCryptographicHash>
#include <gtest/gtest.h>

namespace {

using xtest::rows;
using xtest::Site;

constexpr int kS1 = 4701;   // a series of 7
constexpr int kS3 = 4703;   // a series of 7b

// A public product of the site's logged-in user in the series, numbered and
// saved as the materials page numbers and saves a new product.
qint64 makeProduct(const Site& site, int mid, const QString& name)
{
    testsupport::connectNdm(site.db);
    auto m = std::make_unique<TMaterialsData>();
    m->mST_7001_MID = mid;
    m->mST_7002_MATRUN = 1;
    m->mST_7004_IIDUSER = site.user;
    m->mST_7005_RUNMAT = TMaterialsData::getnextRUNMAT(site.user, 0);
    m->mST_7007_PRODUCTID = TMaterialsData::erstelle_ProductID(site.user, m->mST_7005_RUNMAT);
    m->mNew = true;
    m->mST_7016_PRODNAME = name;
    for (int* code : {&m->mST_7010_PURE, &m->mST_7014_NANO_YN, &m->mST_7023_OECD, &m->mST_7024_KIND_DENS,
                      &m->mST_7026_DENSITY_UNIT, &m->mST_7030_PRODFORM, &m->mST_7031_VISCOSITY,
                      &m->mST_7032_DUSTINESS_CAT, &m->mST_7035_DUST_MEAS_SYSTEM, &m->mST_7037_DUSTINESS_UNIT,
                      &m->mST_7040_MOISTURE_CONT, &m->mST_7046_BET_UNIT, &m->mST_7061_CONC_UNIT,
                      &m->mST_7086_COATING_YN, &m->mST_7088_DOPING_YN})
        *code = -1;
    TMaterialsList list;
    list.push_back(std::move(m));
    EXPECT_TRUE(TMaterialsData::savematerials(list));
    const qint64 id = list.front()->mST_7007_PRODUCTID;
    testsupport::disconnectNdm();
    xtest::exec(site.db, {"INSERT INTO ST_5000 (ST_5001_MID, ST_5005_AID, ST_5040_AC_TEXT) VALUES (?, 1, 'Painting')"},
                {mid});
    xtest::exec(site.db, {"INSERT INTO ST_5300 (ST_5301_MID, ST_5305_AID, ST_5307_PRO, ST_5320_AMOUNT_USED) "
                          "VALUES (?, 1, ?, 2.5)"},
                {mid, id});
    return id;
}

// Ids to which the material and master rows give more than one name.
QStringList idsNamingTwoProducts(const QString& file)
{
    return rows(file, QStringLiteral(
                          "SELECT ID, LIST(N, ' / ') FROM (SELECT ST_7007_PRODUCTID ID, TRIM(ST_7016_PRODNAME) N "
                          "FROM ST_7000 UNION SELECT ST_7107_PRODUCTID, TRIM(ST_7116_PRODNAME) FROM BAS_7100) "
                          "GROUP BY ID HAVING COUNT(DISTINCT N) > 1"));
}

// Used materials whose product the series does not hold.
QString danglingUses(const QString& file)
{
    return xtest::one(file, QStringLiteral("SELECT COUNT(*) FROM ST_5300 u WHERE NOT EXISTS (SELECT 1 FROM ST_7000 m "
                                           "WHERE m.ST_7001_MID = u.ST_5301_MID AND m.ST_7007_PRODUCTID = u.ST_5307_PRO)"));
}

// Every row of every table of the series ("TABLE: row"), sorted.
QStringList seriesRows(const QString& file, int mid)
{
    fb::Attachment att;
    att.attach(xtest::login(file));
    QStringList all;
    for (const auto& t : kelpo::seriesTables())
        for (const QString& r : rows(att, QStringLiteral("SELECT * FROM %1 WHERE %2 = ?").arg(t.table, t.seriesColumn),
                                     {mid}))
            all << t.table + QStringLiteral(": ") + r;
    all.sort();
    return all;
}

// Every row of every table of the database, as one digest.
QByteArray databaseDigest(const QString& file)
{
    fb::Attachment att;
    att.attach(xtest::login(file));
    QCryptographicHash h(QCryptographicHash::Sha256);
    for (const QString& table : rows(att, QStringLiteral("SELECT TRIM(RDB$RELATION_NAME) FROM RDB$RELATIONS WHERE "
                                                         "COALESCE(RDB$SYSTEM_FLAG, 0) = 0 AND RDB$VIEW_BLR IS NULL "
                                                         "ORDER BY 1"))) {
        QStringList r = rows(att, QStringLiteral("SELECT * FROM %1").arg(table));
        r.sort();
        h.addData(table.toUtf8());
        for (const QString& line : r)
            h.addData(line.toUtf8());
    }
    return h.result().toHex();
}

class ProductIdsOfOneInstituteTest : public xtest::ClientFormTest {};

TEST_F(ProductIdsOfOneInstituteTest, NoIdNamesTwoProducts)
{
    enum { At7, At7b, At8 };
    struct Step {
        int from, to, mid;
        bool reduced;
    };
    struct Case {
        const char* what;
        int numberOf7b;   // 1 as the README makes it; 0 as before databases were numbered
        std::vector<Step> steps;
        int refusedAt;    // the site whose last import is refused, else -1
    };
    const Case cases[] = {
        {"7b's series imported at 7", 1, {{At7b, At7, kS3, false}}, -1},
        {"7's series imported at 7b", 1, {{At7, At7b, kS1, false}}, -1},
        {"both series at 8 through reduced copies", 1, {{At7, At8, kS1, true}, {At7b, At8, kS3, true}}, -1},
        {"7b unnumbered: its series at 7", 0, {{At7b, At7, kS3, false}}, At7},
        {"7b unnumbered: 7's series at 7b", 0, {{At7, At7b, kS1, false}}, At7b},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Site s7{7}, s7b{7, xtest::kAnalyticIni, c.numberOf7b}, s8{8};
        Site* sites[] = {&s7, &s7b, &s8};
        xtest::seedHeader(s7.db, kS1, 7, QVariant(), s7.user);
        xtest::seedHeader(s7b.db, kS3, 7, QVariant(), s7b.user);
        // Blanks at the end of a text do not travel.
        for (const Site* s : {&s7, &s7b})
            xtest::exec(s->db, {"UPDATE ST_0000 SET ST_0010_INTERN_CODE = 'abc'"});
        const qint64 a7Paint = makeProduct(s7, kS1, QStringLiteral("A7Paint"));
        const qint64 b7PaintY = makeProduct(s7b, kS3, QStringLiteral("B7PaintY"));
        if (c.numberOf7b == 0)
            ASSERT_EQ(a7Paint, b7PaintY) << "both first users hold one id";

        QByteArray before;
        for (size_t i = 0; i < c.steps.size(); ++i) {
            const Step& s = c.steps[i];
            Site& from = *sites[s.from];
            Site& to = *sites[s.to];
            runAt(from, true, s.reduced ? &TClientForm::BBtn_Export_without : &TClientForm::BBtn_Senden,
                  {QString::number(s.mid)});
            carry(from, to);
            const bool last = i + 1 == c.steps.size();
            if (last && c.refusedAt >= 0)
                before = databaseDigest(to.db);
            runAt(to, false, &TClientForm::BBtn_Holen, {QString::number(s.mid)});
            if (!last || c.refusedAt < 0) {
                EXPECT_EQ(seriesRows(to.db, s.mid), seriesRows(from.db, s.mid));
                EXPECT_EQ(msgs.lastText().section(QLatin1Char('\r'), 0, 0), xtest::runCounts(1, 1));
            }
        }
        if (c.refusedAt >= 0) {
            const Site& refusing = *sites[c.refusedAt];
            EXPECT_EQ(databaseDigest(refusing.db), before) << "nothing of the series is stored";
            const QString refusal = shownTexts().filter(QStringLiteral("not imported")).value(0);
            for (const QString& named : {QString::number(a7Paint), QStringLiteral("\"A7Paint\""),
                                         QStringLiteral("\"B7PaintY\"")})
                EXPECT_TRUE(refusal.contains(named)) << refusal.toStdString();
            EXPECT_TRUE(msgs.lastText().contains(xtest::runCounts(1, 0, 1))) << msgs.lastText().toStdString();
        } else {
            EXPECT_NE(a7Paint, b7PaintY);
        }
        // Every database and every file: one name per id, every use on a material.
        for (const Site* site : sites)
            for (const QString& file : {site->db, site->exchangeFile()}) {
                if (!QFile::exists(file))
                    continue;
                SCOPED_TRACE(file.toStdString());
                EXPECT_EQ(idsNamingTwoProducts(file), QStringList());
                EXPECT_EQ(danglingUses(file), QStringLiteral("0"));
            }
    }
}

} // namespace
