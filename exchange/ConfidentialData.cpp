/*
 * Lists in words what an exchange file holds that an export without confidential data would not
 * pass on, grouped by measurement series. One Reader queries the file and one the main database,
 * whose knowledge can overrule the codes in the file. Series about to be replaced are left out.
 * Findings go through add into a map by series number or into the loose list, and become the
 * returned lines at the end. The order of the steps matters: materials are collected before
 * masterPassable judges a product, and carried is filled before the used materials are checked.
 */
#include "exchange/ConfidentialData.h"

#include "exchange/ReducedCopy.h"

#include "platform/FbStatement.h"
#include "platform/FbTransaction.h"

#include <QHash>
#include <QMap>
#include <QSet>
#include <QVariantList>
#include <algorithm>
#include <functional>

namespace exchange {

namespace {

// A product id is the id of the user who made it times this plus the user's running number.
constexpr qint64 kProductsPerUser = 1000000;

// No code, or one not above 0: what the export without confidential data passes on.
bool isPublic(const fb::Statement& st, int i)
{
    return st.isNull(i) || st.value(i).toLongLong() <= 0;
}

// Reads of one database in a read-only transaction of their own.
class Reader {
public:
    explicit Reader(fb::Attachment& att) : tr_(att, fb::Transaction::Mode::ReadOnly) { tr_.start(); }
    ~Reader()
    {
        // An exception must not leave the destructor, least of all while another one is unwinding.
        // The transaction is read-only, so a failed commit loses no data.
        try {
            if (tr_.active())
                tr_.commit();
        } catch (...) {
        }
    }
    void each(const QString& sql, const QVariantList& params, const std::function<void(const fb::Statement&)>& row)
    {
        // Each call has a statement of its own, so a row callback may start further queries, as
        // the master row pass does on the main database.
        fb::Statement st(tr_);
        st.setSql(sql);
        for (int i = 0; i < params.size(); ++i)
            st.setParam(i, params[i]);
        st.execute();
        while (st.fetch())
            row(st);
        st.close();
    }
    // Reads through all rows of the result; the callers keep that to one with FIRST 1.
    bool any(const QString& sql, const QVariantList& params)
    {
        bool found = false;
        each(sql, params, [&](const fb::Statement&) { found = true; });
        return found;
    }
    QStringList texts(const QString& sql, const QVariantList& params = {})
    {
        // Firebird pads CHAR values such as RDB$FIELD_NAME with blanks; untrimmed, they would not
        // match the names and ids they are compared with.
        QStringList out;
        each(sql, params, [&](const fb::Statement& st) { out << st.text(0).trimmed(); });
        return out;
    }

private:
    fb::Transaction tr_;
};

// One row of ST_7000 in the file, kept only for series that are not being replaced.
struct Material {
    QString mid, run, pid, name;
    bool publicCode = false;
    bool basicOnly = false;   // code 5, no ingredient, nothing beyond the basic columns
};

} // namespace

QStringList confidentialData(fb::Attachment& file, fb::Attachment& main, const QString& institute,
                             const QStringList& replaced)
{
    Reader f(file), m(main);
    // Compared as trimmed text, so the ids in replaced must be spelled as the file's ids read:
    // "007" would not match "7".
    const QSet<QString> skipped(replaced.cbegin(), replaced.cend());

    // What the export of the replaced series removes from the file and writes anew.
    QSet<QString> replacedProducts, replacedPremises;
    // The main database, not the file, says which products and premises these series use. If
    // series 12 is replaced and uses product 3000007 there, the file's master row of that product
    // is not listed, even when series 15 uses it too; the material rows of series 15 are still
    // judged.
    for (const QString& mid : replaced) {
        for (const QString& pid : m.texts(QStringLiteral("SELECT DISTINCT ST_7007_PRODUCTID FROM ST_7000 "
                                                         "WHERE ST_7001_MID = ? AND ST_7007_PRODUCTID IS NOT NULL"),
                                          {mid}))
            replacedProducts.insert(pid);
        for (const QString& pid : m.texts(QStringLiteral("SELECT DISTINCT ST_1002_PID FROM ST_1000 "
                                                         "WHERE ST_1001_MID = ? AND ST_1002_PID IS NOT NULL"),
                                          {mid}))
            replacedPremises.insert(pid);
    }

    // Keyed by number so that series 9 comes before series 10, which text order would reverse.
    QMap<qint64, QStringList> bySeries;
    QStringList loose;
    // Files a finding under its series and drops a repeat of the same words there, such as a
    // product used in several runs. An id that is not a number goes to the loose list.
    auto add = [&](const QString& mid, const QString& what) {
        bool ok = false;
        const qint64 n = mid.toLongLong(&ok);
        if (!ok) {
            loose << what;
            return;
        }
        QStringList& items = bySeries[n];
        if (!items.contains(what))
            items << what;
    };

    // Files.
    f.each(QStringLiteral("SELECT ST_2501_MID, ST_2511_FILENAME, ST_2502_FILE_ID FROM ST_2500 "
                          "WHERE ST_2540_SECRET > 0 ORDER BY ST_2502_FILE_ID"),
           {}, [&](const fb::Statement& st) {
               if (skipped.contains(st.text(0).trimmed()))
                   return;
               const QString name = st.text(1).trimmed();
               add(st.text(0).trimmed(), QStringLiteral("the confidential file \"%1\"")
                                             .arg(name.isEmpty() ? st.text(2).trimmed() : name));
           });

    // Materials: beyond the basic columns, a row of product code 5 carries nothing.
    QStringList beyondBasic;
    // The columns come from the file's own system table, so a further column this file happens to
    // have is tested as well.
    for (const QString& c :
         f.texts(QStringLiteral("SELECT RDB$FIELD_NAME FROM RDB$RELATION_FIELDS WHERE RDB$RELATION_NAME = 'ST_7000'")))
        if (!exchange::basicMaterialColumns().contains(c))
            beyondBasic << c + QStringLiteral(" IS NULL");
    // Without further columns the test is the constant 1, because CASE WHEN needs a condition. For
    // columns A and B it reads CASE WHEN A IS NULL AND B IS NULL THEN 1 ELSE 0 END.
    const QString basicOnly = beyondBasic.isEmpty() ? QStringLiteral("1")
                                                    : QStringLiteral("CASE WHEN ") + beyondBasic.join(QStringLiteral(" AND ")) +
                                                          QStringLiteral(" THEN 1 ELSE 0 END");
    QList<Material> materials;
    f.each(QStringLiteral("SELECT ST_7001_MID, ST_7002_MATRUN, ST_7007_PRODUCTID, ST_7016_PRODNAME, ST_7050_PROD_CODE, "
                          "ST_7011_INGREDIENT, %1 FROM ST_7000 ORDER BY ST_7001_MID, ST_7002_MATRUN")
               .arg(basicOnly),
           {}, [&](const fb::Statement& st) {
               Material x;
               x.mid = st.text(0).trimmed();
               if (skipped.contains(x.mid))
                   return;
               x.run = st.text(1).trimmed();
               x.pid = st.text(2).trimmed();
               x.name = st.text(3).trimmed();
               x.publicCode = isPublic(st, 4);
               x.basicOnly = basicDataOnly(st.text(4), st.text(5)) && st.value(6).toLongLong() == 1;
               materials << x;
           });

    // A product's master row goes out only as the export writes it: this
    // site's main database holds it, has not withdrawn it and knows no
    // confidential material of it. One this site knows only by its materials, or not at all though
    // one of its users made it, was made confidential or deleted here.
    // Another site's product unknown here goes by the file's own codes.
    QHash<QString, bool> passable;
    // The answer is kept for each product id, since materials and master rows ask for the same
    // products again and again.
    auto masterPassable = [&](const QString& pid) {
        auto it = passable.constFind(pid);
        if (it != passable.constEnd())
            return *it;
        bool ok = false;
        const bool master = m.any(QStringLiteral("SELECT FIRST 1 1 FROM BAS_7100 WHERE ST_7107_PRODUCTID = ?"), {pid});
        const bool used = m.any(QStringLiteral("SELECT FIRST 1 1 FROM ST_7000 WHERE ST_7007_PRODUCTID = ?"), {pid});
        // Withdrawal is tested first and outweighs a master row that is still there.
        if (m.any(QStringLiteral("SELECT FIRST 1 1 FROM WITHDRAWN_PRODUCTS WHERE WP_PRODUCTID = ?"), {pid})) {
            ok = false;
        } else if (master || used) {
            // The strictest code this database knows for it decides.
            ok = master && !m.any(QStringLiteral("SELECT FIRST 1 1 FROM ST_7000 WHERE ST_7007_PRODUCTID = ? "
                                                 "AND ST_7050_PROD_CODE > 0"),
                                  {pid});
        } else {
            // Product 3000007 gives 3000007 / 1000000 = 3, so user 3 of this institute is looked
            // up. An id that is not a number becomes 0 and counts as not made here.
            const qint64 id = pid.toLongLong();
            const bool own = id > 0 && m.any(QStringLiteral("SELECT FIRST 1 1 FROM UM_0700_USERS "
                                                            "WHERE UM_0701_USERID = ? AND UM_0702_INSTITUTEID = ?"),
                                             {id / kProductsPerUser, institute});
            // One material row in the file with a code above 0 is enough to hold the master row
            // back. That includes a basicOnly row, which may pass itself while its product's
            // master row may not.
            ok = !own && std::none_of(materials.cbegin(), materials.cend(), [&](const Material& x) {
                return x.pid == pid && !x.publicCode;
            });
        }
        return *passable.insert(pid, ok);
    };

    QSet<QString> carried;   // "mid|pid" of the materials a copy without confidential data writes
    for (const Material& x : materials) {
        // A row passes in two ways: it shows basic data only, or its code is public and its
        // product's master row may go out too. A public code without a product id is not enough.
        if (x.basicOnly || (x.publicCode && !x.pid.isEmpty() && masterPassable(x.pid))) {
            carried.insert(x.mid + QLatin1Char('|') + x.pid);
            continue;
        }
        // Both values go in with one arg call, so a material name that contains "%2" is not filled
        // with the run or product.
        add(x.mid, x.pid.isEmpty() ? QStringLiteral("the material \"%1\" (run %2)").arg(x.name, x.run)
                                   : QStringLiteral("the material \"%1\" (product %2)").arg(x.name, x.pid));
    }

    f.each(QStringLiteral("SELECT ST_7107_PRODUCTID, ST_7116_PRODNAME FROM BAS_7100 ORDER BY ST_7107_PRODUCTID"), {},
           [&](const fb::Statement& st) {
               const QString pid = st.text(0).trimmed();
               if (replacedProducts.contains(pid) || masterPassable(pid))
                   return;
               const QString what = QStringLiteral("the master row of product \"%1\" (%2)").arg(st.text(1).trimmed(), pid);
               bool named = false;
               // The master row is named under every series whose materials use the product, and
               // is loose when none does.
               for (const Material& x : std::as_const(materials))
                   if (x.pid == pid) {
                       add(x.mid, what);
                       named = true;
                   }
               if (!named)
                   loose << what;
           });

    f.each(QStringLiteral("SELECT DISTINCT ST_5301_MID, ST_5307_PRO FROM ST_5300 ORDER BY 1, 2"), {},
           [&](const fb::Statement& st) {
               const QString mid = st.text(0).trimmed(), pid = st.text(1).trimmed();
               // A used material follows its material row: where that was not carried, or the
               // series has none for the product, it is listed.
               if (skipped.contains(mid) || carried.contains(mid + QLatin1Char('|') + pid))
                   return;
               add(mid, QStringLiteral("the used material of product %1").arg(pid));
           });

    // Premises: confidential in the file, or here since it was written.
    QMultiHash<QString, QString> premiseSeries;
    f.each(QStringLiteral("SELECT DISTINCT ST_1002_PID, ST_1001_MID FROM ST_1000 WHERE ST_1002_PID IS NOT NULL"), {},
           [&](const fb::Statement& st) {
               if (!skipped.contains(st.text(1).trimmed()))
                   premiseSeries.insert(st.text(0).trimmed(), st.text(1).trimmed());
           });
    f.each(QStringLiteral("SELECT BAS_1102_PID, BAS_1104_PREMISE, BAS_1142_ID_SECRET FROM BAS_1100 "
                          "ORDER BY BAS_1102_PID"),
           {}, [&](const fb::Statement& st) {
               const QString pid = st.text(0).trimmed();
               if (replacedPremises.contains(pid))
                   return;
               // An empty code is read differently on the two sides: in the file it counts as
               // public, in the main database as confidential. Premises the main database does not
               // know go by the file's code alone.
               if (isPublic(st, 2) && !m.any(QStringLiteral("SELECT FIRST 1 1 FROM BAS_1100 WHERE BAS_1102_PID = ? "
                                                            "AND (BAS_1142_ID_SECRET IS NULL OR BAS_1142_ID_SECRET > 0)"),
                                             {pid}))
                   return;
               const QString what = QStringLiteral("the confidential premises \"%1\" (%2)").arg(st.text(1).trimmed(), pid);
               const QStringList mids = premiseSeries.values(pid);
               if (mids.isEmpty())
                   loose << what;
               for (const QString& mid : mids)
                   add(mid, what);
           });

    // Rows can outlast their series' entry in ST_0000; this set decides which of the two wordings
    // a series gets.
    const QSet<QString> listed = [&] {
        const QStringList ids = f.texts(QStringLiteral("SELECT ST_0001_MEASUREID FROM ST_0000"));
        return QSet<QString>(ids.cbegin(), ids.cend());
    }();
    QStringList lines;
    for (auto it = bySeries.cbegin(); it != bySeries.cend(); ++it) {
        const QString mid = QString::number(it.key());
        lines << (listed.contains(mid) ? QStringLiteral("Measurement series %1: %2")
                                       : QStringLiteral("Measurement series %1 (deleted from the file's list, its rows "
                                                        "stay in the file): %2"))
                     .arg(mid, it.value().join(QStringLiteral("; ")));
    }
    if (!loose.isEmpty())
        lines << QStringLiteral("Of no measurement series: ") + loose.join(QStringLiteral("; "));
    // An empty list means that nothing was found.
    return lines;
}

} // namespace exchange
