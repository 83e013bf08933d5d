#include "exchange/ReplaceLosses.h"

#include "platform/FbStatement.h"
#include "platform/FbTransaction.h"

#include <QHash>
#include <algorithm>
#include <functional>

namespace exchange {

namespace {

// Each row of `sql` for the series, in a read-only transaction of its own.
void eachRow(fb::Attachment& att, const QString& sql, const QString& mid,
             const std::function<void(const fb::Statement&)>& row)
{
    fb::Transaction tr(att, fb::Transaction::Mode::ReadOnly);
    tr.start();
    {
        fb::Statement st(tr);
        st.setSql(sql);
        st.setParam(0, mid);
        st.execute();
        while (st.fetch())
            row(st);
        st.close();
    }
    tr.commit();
}

// A code as stored; no code is public.
qint64 codeOf(const fb::Statement& st, int i)
{
    return st.isNull(i) ? 0 : st.value(i).toLongLong();
}

QString codeText(qint64 code)
{
    if (code <= 0)
        return QStringLiteral("public");
    if (code == 5)
        return QStringLiteral("code 5 (Basic data only)");
    return QStringLiteral("code %1").arg(code);
}

} // namespace

QStringList replaceLowers(fb::Attachment& file, fb::Attachment& main, const QString& mid, bool ownSeries)
{
    QStringList lines;

    QHash<QString, qint64> fileFiles;
    eachRow(file, QStringLiteral("SELECT ST_2502_FILE_ID, ST_2540_SECRET FROM ST_2500 WHERE ST_2501_MID = ?"), mid,
            [&](const fb::Statement& st) { fileFiles.insert(st.text(0).trimmed(), codeOf(st, 1)); });
    eachRow(main,
            QStringLiteral("SELECT ST_2502_FILE_ID, ST_2511_FILENAME, ST_2540_SECRET FROM ST_2500 "
                           "WHERE ST_2501_MID = ? AND ST_2540_SECRET > 0 ORDER BY ST_2502_FILE_ID"),
            mid, [&](const fb::Statement& st) {
                const QString id = st.text(0).trimmed();
                const QString name = st.text(1).trimmed();
                const qint64 here = codeOf(st, 2);
                const QString what = QStringLiteral("the confidential file \"%1\" (%2)").arg(name.isEmpty() ? id : name, id);
                const auto it = fileFiles.constFind(id);
                if (it == fileFiles.constEnd()) {
                    lines << what + (ownSeries ? QStringLiteral(": the file's copy lacks it, it stays")
                                               : QStringLiteral(": the file's copy lacks it, it would be deleted"));
                } else if (*it < here) {
                    lines << what + QStringLiteral(": %1 here, %2 in the file").arg(codeText(here), codeText(*it));
                }
            });

    // The lowest code the file's copy gives a product: the row that replaces.
    QHash<QString, qint64> fileProducts;
    eachRow(file,
            QStringLiteral("SELECT ST_7007_PRODUCTID, ST_7050_PROD_CODE FROM ST_7000 "
                           "WHERE ST_7001_MID = ? AND ST_7007_PRODUCTID IS NOT NULL"),
            mid, [&](const fb::Statement& st) {
                const QString pid = st.text(0).trimmed();
                const qint64 code = codeOf(st, 1);
                if (!fileProducts.contains(pid) || code < fileProducts.value(pid))
                    fileProducts.insert(pid, code);
            });
    QStringList named;
    // A product withdrawn here (recorded, or in the owner's series a
    // confidential one without a master row, which the import records)
    // keeps its withdrawal's code whatever the file's copy says.
    eachRow(main,
            QStringLiteral("SELECT m.ST_7007_PRODUCTID, m.ST_7016_PRODNAME, m.ST_7050_PROD_CODE, "
                           "COALESCE((SELECT w.WP_CODE FROM WITHDRAWN_PRODUCTS w "
                           "WHERE w.WP_PRODUCTID = m.ST_7007_PRODUCTID), 0), "
                           "(SELECT COUNT(*) FROM BAS_7100 b WHERE b.ST_7107_PRODUCTID = m.ST_7007_PRODUCTID) "
                           "FROM ST_7000 m WHERE m.ST_7001_MID = ? AND m.ST_7050_PROD_CODE > 0 "
                           "AND m.ST_7007_PRODUCTID IS NOT NULL ORDER BY m.ST_7002_MATRUN"),
            mid, [&](const fb::Statement& st) {
                const QString pid = st.text(0).trimmed();
                const qint64 here = codeOf(st, 2);
                const auto it = fileProducts.constFind(pid);
                if (it == fileProducts.constEnd() || *it >= here || named.contains(pid))
                    return;
                named << pid;
                const qint64 withdrawn =
                    std::max(codeOf(st, 3), ownSeries && st.value(4).toLongLong() == 0 ? here : qint64(0));
                lines << QStringLiteral("the product \"%1\" (%2): %3 here, %4 in the file")
                                 .arg(st.text(1).trimmed(), pid, codeText(here), codeText(*it)) +
                             (withdrawn > 0 ? QStringLiteral("; withdrawn here, it keeps %1 and stays out of the "
                                                             "product master")
                                                  .arg(codeText(std::max(withdrawn, *it)))
                                            : QString());
            });
    // Confidential materials ("Basic data only" included) the file's copy
    // lacks: the owner's own series keeps them, as its confidential files.
    eachRow(main,
            QStringLiteral("SELECT ST_7007_PRODUCTID, ST_7016_PRODNAME, ST_7050_PROD_CODE FROM ST_7000 "
                           "WHERE ST_7001_MID = ? AND ST_7050_PROD_CODE > 0 AND ST_7007_PRODUCTID IS NOT NULL "
                           "ORDER BY ST_7002_MATRUN"),
            mid, [&](const fb::Statement& st) {
                const QString pid = st.text(0).trimmed();
                if (fileProducts.contains(pid) || named.contains(pid))
                    return;
                named << pid;
                lines << QStringLiteral("the confidential material \"%1\" (product %2, %3): ")
                                 .arg(st.text(1).trimmed(), pid, codeText(codeOf(st, 2))) +
                             (ownSeries ? QStringLiteral("the file's copy lacks it, it stays")
                                        : QStringLiteral("the file's copy lacks it, it would be deleted"));
            });
    return lines;
}

} // namespace exchange
