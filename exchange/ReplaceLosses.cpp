/*
 * Lists what replacing a stored series by the file's copy would do to its confidential data: files
 * and materials the copy lacks, and codes it lowers. replaceLowers() works in stages, reading the
 * file's rows into a lookup table and then walking the rows of the main database against it. The
 * two stages on product codes share the table of incoming codes and the list of ids already named,
 * so their order matters and a product gets at most one line from both. The last stage, for the
 * owner's series only, compares filled columns instead of codes. Both databases are only read.
 */
#include "exchange/ReplaceLosses.h"

#include "exchange/ReducedCopy.h"

#include "platform/FbStatement.h"
#include "platform/FbTransaction.h"

#include <QHash>
#include <QSet>
#include <algorithm>
#include <functional>

namespace exchange {

namespace {

// Each row of `sql` for the series, in a read-only transaction of its own.
void eachRow(fb::Attachment& att, const QString& sql, const QString& mid,
             const std::function<void(const fb::Statement&)>& row)
{
    // The callback gets the statement itself, standing on the current row, so it must copy what it
    // wants to keep. The inner block ends the statement before its transaction is committed.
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
    // As 0, a NULL ranks below each confidential code, so a file's row without a code counts as
    // lowering one stored here.
    return st.isNull(i) ? 0 : st.value(i).toLongLong();
}

QString codeText(qint64 code)
{
    // Codes below 0 read as public too, in line with the queries below, which take only values
    // above 0 as confidential.
    if (code <= 0)
        return QStringLiteral("public");
    if (code == 5)
        return QStringLiteral("code 5 (Basic data only)");
    return QStringLiteral("code %1").arg(code);
}

// The captions of the materials' fields (N_FELDNAMEN, language 1, as the
// exchange program's texts), by field number.
QHash<int, QString> materialCaptions(fb::Attachment& main)
{
    QHash<int, QString> captions;
    fb::Transaction tr(main, fb::Transaction::Mode::ReadOnly);
    tr.start();
    {
        fb::Statement st(tr);
        st.setSql(QStringLiteral("SELECT FN_FELD, FN_IDENTIFIER FROM N_FELDNAMEN WHERE FN_LANGUAGE = 1 "
                                 "AND FN_FELD BETWEEN 7000 AND 7099"));
        st.execute();
        while (st.fetch())
            captions.insert(st.value(0).toInt(), st.text(1).trimmed());
        st.close();
    }
    tr.commit();
    return captions;
}

// A material's column by the caption of its field ("ST_7090_REMARKS" is
// field 7090), or by its name where the field has none.
QString fieldName(const QHash<int, QString>& captions, const QString& column)
{
    // A name without a number in that place gives 0, which has no caption because the query starts
    // at 7000, so the column's own name is returned.
    const QString caption = captions.value(column.mid(3, 4).toInt());
    return caption.isEmpty() ? column : caption;
}

QString runKey(const fb::Statement& st, int runAt, int pidAt)
{
    // The separator keeps the pairs 1, 23 and 12, 3 apart, which would both read "123" without it.
    return st.text(runAt).trimmed() + QLatin1Char('|') + st.text(pidAt).trimmed();
}

} // namespace

QStringList replaceLowers(fb::Attachment& file, fb::Attachment& main, const QString& mid, bool ownSeries)
{
    QStringList lines;

    // Public files are taken in as well, so that a file the copy lacks can be told from one it
    // carries with a lower code.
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
                // Code 3 here and none in the file gives "code 3 here, public in the file"; an
                // equal or higher code in the file gives no line.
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
                // A product can stand in several rows: codes 5, 2 and 3 leave 2. contains() is
                // needed because value() gives 0 for an unknown id, and then no code above 0 would
                // ever be entered.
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
                // A product the file lacks is left to the next stage and must not enter the named
                // list here, or that stage would pass over it.
                if (it == fileProducts.constEnd() || *it >= here || named.contains(pid))
                    return;
                named << pid;
                // Column 3 is the recorded withdrawal's code, 0 without a record, and column 4 the
                // number of master rows. In the owner's series with code 3 here, no record and no
                // master row, this gives max(0, 3) = 3; if the file says 1, the line tells that
                // the product keeps code 3.
                const qint64 withdrawn =
                    std::max(codeOf(st, 3), ownSeries && st.value(4).toLongLong() == 0 ? here : qint64(0));
                // The higher of the withdrawal's code and the file's is named: a recorded 1 with 2
                // in the file and 4 here reads "it keeps code 2".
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
                // An id in the file's table is present there with some code: a lowered one has its
                // line already, and an equal or higher one loses nothing.
                if (fileProducts.contains(pid) || named.contains(pid))
                    return;
                named << pid;
                lines << QStringLiteral("the confidential material \"%1\" (product %2, %3): ")
                                 .arg(st.text(1).trimmed(), pid, codeText(codeOf(st, 2))) +
                             (ownSeries ? QStringLiteral("the file's copy lacks it, it stays")
                                        : QStringLiteral("the file's copy lacks it, it would be deleted"));
            });
    // "Basic data only" materials the file's copy carries with their basic
    // columns alone (a copy without confidential data): the owner's series
    // takes those and keeps the rest of its row, named by the fields kept.
    if (ownSeries) {
        QSet<QString> basicOnly;
        // The whole row is read because beyondBasicColumns() has to see each column the file's
        // table has, not a chosen few.
        eachRow(file, QStringLiteral("SELECT * FROM ST_7000 WHERE ST_7001_MID = ?"), mid, [&](const fb::Statement& st) {
            const int runAt = st.columnIndex("ST_7002_MATRUN"), pidAt = st.columnIndex("ST_7007_PRODUCTID");
            const int codeAt = st.columnIndex("ST_7050_PROD_CODE"), ingredientAt = st.columnIndex("ST_7011_INGREDIENT");
            // Columns are found by name, since their order in the file need not be the one here. A
            // row that lacks one of these four, or has no product, cannot be judged or matched and
            // is passed over.
            if (runAt < 0 || pidAt < 0 || codeAt < 0 || ingredientAt < 0 || st.isNull(pidAt))
                return;
            // A single filled column beyond the basic ones shows a fuller copy, so such a row
            // stays out of the set and gets no line.
            if (basicDataOnly(st.text(codeAt), st.text(ingredientAt)) && !beyondBasicColumns(st))
                basicOnly.insert(runKey(st, runAt, pidAt));
        });
        if (!basicOnly.isEmpty()) {
            const QHash<int, QString> captions = materialCaptions(main);
            eachRow(main, QStringLiteral("SELECT * FROM ST_7000 WHERE ST_7001_MID = ? ORDER BY ST_7002_MATRUN"), mid,
                    [&](const fb::Statement& st) {
                        const int runAt = st.columnIndex("ST_7002_MATRUN"), pidAt = st.columnIndex("ST_7007_PRODUCTID");
                        // Both parts of the key must agree: a row here with the same
                        // ST_7002_MATRUN but another product is not the file's row.
                        if (!basicOnly.contains(runKey(st, runAt, pidAt)))
                            return;
                        // The ingredients' count and list follow the materials tree: nothing typed.
                        static const QStringList tree = {QStringLiteral("ST_7070_CHILD_YN"),
                                                         QStringLiteral("ST_7071_CHILD_COUNT"),
                                                         QStringLiteral("ST_7072_CHILD_LIST")};
                        QStringList kept;
                        // Gathers the filled columns that the file's row cannot supply, in the
                        // order of the table; a NULL here has nothing to keep.
                        for (int i = 0; i < st.columnCount(); ++i) {
                            const QString column = st.columnName(i).toUpper();
                            if (!st.isNull(i) && !basicMaterialColumns().contains(column) && !tree.contains(column))
                                kept << fieldName(captions, column);
                        }
                        // The row stored here holds no more than basic data itself, so there is
                        // nothing to report.
                        if (kept.isEmpty())
                            return;
                        lines << QStringLiteral("the confidential material \"%1\" (product %2, %3): the file's copy "
                                                "carries its basic data only; kept as stored here: %4")
                                     .arg(st.text(st.columnIndex("ST_7016_PRODNAME")).trimmed(),
                                          st.text(pidAt).trimmed(), codeText(5), kept.join(QStringLiteral(", ")));
                    });
        }
    }
    // The lines stand in the order of the stages: files, lowered products, missing materials,
    // materials with basic data only. An empty list means that none of these cases was found.
    return lines;
}

} // namespace exchange
