/*
 * Keeps the database number in the table DATABASE_NUMBER, which may not exist yet, and finds the
 * number whose range holds a user id. read answers 0 without the table; store makes it first and
 * then replaces its content in a separate transaction.
 */
#include "core/DatabaseNumber.h"

#include "core/KelpoAdmin.h"
#include "core/MainSchemaUpgrade.h"

#include "platform/FbStatement.h"

#include <stdexcept>
#include <string>

namespace kelpo::databasenumber {

namespace {

const QString kTable = QStringLiteral("DATABASE_NUMBER");

bool hasTable(fb::Statement& st)
{
    return mainschema::tableExists(st, kTable);
}

} // namespace

void check(int number)
{
    if (number < 0 || number >= kLimit)
        throw std::runtime_error("the database number must be 0 to " + std::to_string(kLimit - 1));
}

int ofUser(qint64 userId, int institute)
{
    // For institute 12 the id 1230005 divides to 12 with remainder 30005, which lies in the range
    // of database 3.
    if (institute <= 0 || userId / KelpoAdmin::kUserIdsPerInstitute != institute)
        return -1;
    return ofRunning(int(userId % KelpoAdmin::kUserIdsPerInstitute));
}

int read(fb::Statement& st)
{
    if (!hasTable(st))
        return 0;
    st.setSql(QStringLiteral("SELECT MAX(DBN_NUMBER) FROM DATABASE_NUMBER"));
    st.execute();
    // MAX over an empty table still returns one row, holding NULL, hence the isNull test.
    const int number = st.fetch() && !st.isNull(0) ? st.value(0).toInt() : 0;
    st.close();
    return number;
}

void store(fb::Attachment& att, int number)
{
    // Comes first, so that a refused number creates no table.
    check(number);
    bool made = false;
    {
        fb::Transaction tr(att, fb::Transaction::Mode::ReadOnly);
        tr.start();
        fb::Statement st(tr);
        made = hasTable(st);
        tr.commit();
    }
    if (!made)
        att.executeImmediate(QStringLiteral(
            "CREATE TABLE DATABASE_NUMBER (DBN_NUMBER INTEGER NOT NULL, "
            "CONSTRAINT CK_DATABASE_NUMBER CHECK (DBN_NUMBER BETWEEN 0 AND 9))"));
    fb::Transaction tr(att);
    tr.start();
    fb::Statement st(tr);
    // Delete and insert share one commit, so no other connection sees the old number gone and the
    // new one not yet there.
    st.setSql(QStringLiteral("DELETE FROM DATABASE_NUMBER"));
    st.execute();
    st.setSql(QStringLiteral("INSERT INTO DATABASE_NUMBER (DBN_NUMBER) VALUES (?)"));
    st.setParam(0, number);
    st.execute();
    tr.commit();
}

} // namespace kelpo::databasenumber
