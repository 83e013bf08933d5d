/*
 * Reads through the connection NDM holds, so NDM must be connected first; the read-only
 * transaction keeps a query from changing data.
 */
#include "tests/support/DbTestHelpers.h"

#include "core/NDM.h"
#include "platform/FbStatement.h"

namespace testsupport {

QStringList queryRows(const QString& sql)
{
    fb::Transaction tr(NDM->IBDb1, fb::Transaction::Mode::ReadOnly);
    tr.start();
    fb::Statement st(tr);
    st.setSql(sql);
    st.execute();
    QStringList out;
    while (st.fetch()) {
        QStringList cols;
        for (int i = 0; i < st.columnCount(); ++i)
            cols << (st.isNull(i) ? QStringLiteral("<null>") : st.text(i));
        // A "|" inside a value is not escaped.
        out << cols.join(QLatin1Char('|'));
    }
    st.close();
    tr.commit();
    return out;
}

} // namespace testsupport
