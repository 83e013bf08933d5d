#include "exchange/ProductIdClash.h"

#include "platform/FbStatement.h"
#include "platform/FbTransaction.h"

#include <utility>
#include <vector>

namespace exchange {

namespace {

// A name as the tables compare it: trailing blanks are no part of it.
QString nameOf(const fb::Statement& st, int i)
{
    if (st.isNull(i))
        return QString();
    QString s = st.text(i);
    while (!s.isEmpty() && s.back().isSpace())
        s.chop(1);
    return s;
}

} // namespace

const QString& fileProductsSql()
{
    // The file's product master rows of the series' materials. A material
    // row is the series' own copy, which a site may rename for its series;
    // the master row is the product.
    static const QString sql = QStringLiteral(
        "SELECT p.ST_7107_PRODUCTID, p.ST_7116_PRODNAME FROM BAS_7100 p WHERE EXISTS "
        "(SELECT 1 FROM ST_7000 m WHERE m.ST_7001_MID = ? AND m.ST_7007_PRODUCTID = p.ST_7107_PRODUCTID) ORDER BY 1");
    return sql;
}

const QString& mainProductSql()
{
    // A product id is its user's id times a million plus the user's number.
    static const QString sql = QStringLiteral(
        "SELECT p.ST_7116_PRODNAME FROM BAS_7100 p WHERE p.ST_7107_PRODUCTID = ? AND EXISTS "
        "(SELECT 1 FROM UM_0700_USERS u WHERE u.UM_0701_USERID = CAST(p.ST_7107_PRODUCTID AS BIGINT) / 1000000 "
        "AND u.UM_0702_INSTITUTEID = ?)");
    return sql;
}

QStringList productIdClashes(fb::Statement& fileProducts, fb::Statement& mainProduct, const QString& mid,
                             const QString& institute)
{
    std::vector<std::pair<QString, QString>> incoming;
    fileProducts.setParam(0, mid);
    fileProducts.execute();
    while (fileProducts.fetch())
        incoming.emplace_back(fileProducts.text(0).trimmed(), nameOf(fileProducts, 1));
    fileProducts.close();
    QStringList lines;
    for (const auto& [pid, name] : incoming) {
        mainProduct.setParam(0, pid);
        mainProduct.setParam(1, institute.trimmed());
        mainProduct.execute();
        if (mainProduct.fetch()) {
            const QString here = nameOf(mainProduct, 0);
            if (here != name)
                lines << QStringLiteral("The product id %1 is \"%2\" here and \"%3\" in the file").arg(pid, here, name);
        }
        mainProduct.close();
    }
    return lines;
}

QStringList productIdClashes(fb::Attachment& file, fb::Attachment& main, const QString& mid,
                             const QString& institute)
{
    fb::Transaction fileTr(file, fb::Transaction::Mode::ReadOnly);
    fb::Transaction mainTr(main, fb::Transaction::Mode::ReadOnly);
    fileTr.start();
    mainTr.start();
    QStringList lines;
    {
        fb::Statement fileProducts(fileTr), mainProduct(mainTr);
        fileProducts.setSql(fileProductsSql());
        mainProduct.setSql(mainProductSql());
        lines = productIdClashes(fileProducts, mainProduct, mid, institute);
    }
    fileTr.commit();
    mainTr.commit();
    return lines;
}

QString productIdClashText(const QString& mid, const QStringList& clashes)
{
    return QStringLiteral("Measurement series %1 is not imported: one product id would name two products.\r")
               .arg(mid) +
           clashes.join(QLatin1Char('\r')) +
           QStringLiteral("\rTwo databases gave their products these ids each on its own. Where a product was only "
                          "renamed, give it one name in both databases and import the series again.");
}

} // namespace exchange
