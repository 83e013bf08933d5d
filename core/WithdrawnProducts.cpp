/*
 * Stores the highest code a product was withdrawn with, drops it again and reads it back, on a
 * statement the caller supplies. Each call puts its own text into the statement when needed, then
 * binds by position and executes.
 */
#include "core/WithdrawnProducts.h"

#include "platform/FbStatement.h"

namespace kelpo {

namespace {

void use(fb::Statement& st, const QString& sql)
{
    if (st.sql() != sql)
        st.setSql(sql);
}

} // namespace

const QString& recordWithdrawalSql()
{
    // The id is bound twice, as key and for the subquery reading the stored code. COALESCE matters
    // because MAXVALUE with a NULL argument is NULL. Stored 3 and given 2 keeps 3; with no row, 2
    // is stored.
    static const QString sql = QStringLiteral(
        "UPDATE OR INSERT INTO WITHDRAWN_PRODUCTS (WP_PRODUCTID, WP_CODE, WP_DATE) "
        "VALUES (?, MAXVALUE(CAST(? AS INTEGER), COALESCE((SELECT w.WP_CODE FROM WITHDRAWN_PRODUCTS w "
        "WHERE w.WP_PRODUCTID = ?), 0)), CURRENT_TIMESTAMP) MATCHING (WP_PRODUCTID)");
    return sql;
}

const QString& endWithdrawalSql()
{
    static const QString sql = QStringLiteral("DELETE FROM WITHDRAWN_PRODUCTS WHERE WP_PRODUCTID = ?");
    return sql;
}

const QString& withdrawalCodeSql()
{
    static const QString sql = QStringLiteral("SELECT WP_CODE FROM WITHDRAWN_PRODUCTS WHERE WP_PRODUCTID = ?");
    return sql;
}

void recordWithdrawal(fb::Statement& st, qint64 id, int code)
{
    use(st, recordWithdrawalSql());
    st.setParam(0, id);
    st.setParam(1, code);
    st.setParam(2, id);
    st.execute();
}

void endWithdrawal(fb::Statement& st, qint64 id)
{
    use(st, endWithdrawalSql());
    st.setParam(0, id);
    st.execute();
}

int withdrawalCode(fb::Statement& st, qint64 id)
{
    use(st, withdrawalCodeSql());
    st.setParam(0, id);
    st.execute();
    const int code = st.fetch() ? st.value(0).toInt() : 0;
    st.close();
    return code;
}

} // namespace kelpo
