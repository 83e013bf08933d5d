/*
 * Keeps the column list and the two tests for reduced material rows together, so that writing such
 * a row and checking it follow one rule.
 */
#include "exchange/ReducedCopy.h"

#include "platform/FbStatement.h"

namespace exchange {

const QStringList& basicMaterialColumns()
{
    static const QStringList columns = {
        QStringLiteral("ST_7001_MID"),        QStringLiteral("ST_7002_MATRUN"),    QStringLiteral("ST_7004_IIDUSER"),
        QStringLiteral("ST_7005_RUNMAT"),     QStringLiteral("ST_7007_PRODUCTID"), QStringLiteral("ST_7010_PURE"),
        QStringLiteral("ST_7011_INGREDIENT"), QStringLiteral("ST_7012_PARENT"),    QStringLiteral("ST_7014_NANO_YN"),
        QStringLiteral("ST_7016_PRODNAME"),   QStringLiteral("ST_7023_OECD"),      QStringLiteral("ST_7030_PRODFORM"),
        QStringLiteral("ST_7050_PROD_CODE")};
    return columns;
}

bool basicDataOnly(const QString& code, const QString& ingredient)
{
    // Blanks around the texts do not matter, but an empty ingredient is not "0", so a NULL flag
    // gives false.
    return code.trimmed() == QLatin1String("5") && ingredient.trimmed() == QLatin1String("0");
}

bool beyondBasicColumns(const fb::Statement& st)
{
    // NULL columns are passed over, so a row read whole still counts as reduced while its other
    // columns are empty.
    for (int i = 0; i < st.columnCount(); ++i)
        if (!st.isNull(i) && !basicMaterialColumns().contains(st.columnName(i).toUpper()))
            return true;
    return false;
}

} // namespace exchange
