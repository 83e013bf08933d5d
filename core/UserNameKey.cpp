/*
 * Finds users by name and moves the table to the unique key per institute. Names are compared in
 * two ways: usersNamed, and checkNameIsFree through it, ignores blanks and case in program code,
 * while institutesHolding ignores case alone and leaves the comparison to the server. Both run on
 * the caller's statement and close it after the last row, whereas ensureKey works directly on an
 * attachment.
 */
#include "core/UserNameKey.h"

#include "platform/FbError.h"
#include "platform/FbStatement.h"

#include <stdexcept>

namespace kelpo::usernamekey {

namespace {

// The keys of earlier databases, each over the whole table.
const char* const kWholeTableKeys[] = {"UX_UM_0700_USERNAME", "UX_UM_0700_UPPERUSERNAME"};

// Uses a transaction of its own, committed before the return, so that this read is no longer open
// when ensureKey goes on to create or drop an index.
bool indexExists(fb::Attachment& att, const QString& name)
{
    fb::Transaction tr(att, fb::Transaction::Mode::ReadOnly);
    tr.start();
    fb::Statement st(tr);
    st.setSql(QStringLiteral("SELECT 1 FROM RDB$INDICES WHERE RDB$INDEX_NAME = :NAME"));
    st.setParam(QStringLiteral("NAME"), name);
    st.execute();
    const bool found = st.fetch();
    st.close();
    tr.commit();
    return found;
}

} // namespace

QString sameNameForm(const QString& name)
{
    QString form;
    form.reserve(name.size());
    // Drops blanks inside the name as well as around it, tabs included: " al ice" becomes "alice"
    // and then "ALICE".
    for (const QChar c : name)
        if (!c.isSpace())
            form += c;
    return form.toUpper();
}

std::vector<StoredUser> usersNamed(fb::Statement& st, const QString& name, int institute)
{
    // Every name is read: the blanks of a stored name are not in any key,
    // and the table holds an institute's staff, not more.
    st.setSql(QStringLiteral("SELECT UM_0701_USERID, UM_0702_INSTITUTEID, UM_0711_USERNAME FROM UM_0700_USERS "
                             "ORDER BY UM_0702_INSTITUTEID, UM_0701_USERID"));
    st.execute();
    // Worked out once; the form of a stored name is built only for rows that pass the institute
    // test.
    const QString wanted = sameNameForm(name);
    std::vector<StoredUser> out;
    while (st.fetch()) {
        StoredUser u{st.value(0).toInt(), st.value(1).toInt(), st.value(2).toString()};
        if ((institute == 0 || u.institute == institute) && sameNameForm(u.name) == wanted)
            out.push_back(u);
    }
    st.close();
    return out;
}

void checkNameIsFree(fb::Statement& st, const QString& name)
{
    const std::vector<StoredUser> holders = usersNamed(st, name);
    if (holders.empty())
        return;
    // The query's order makes this the holder with the lowest institute, and within it the lowest
    // user id.
    const StoredUser& u = holders.front();
    const std::string where = " in institute " + std::to_string(u.institute);
    // The same spelling gets the plain message. Otherwise the stored spelling is shown: asking for
    // "Al ice" while "alice" exists names alice, so the reader sees which name is in the way.
    if (u.name == name)
        throw std::runtime_error("a user " + name.toStdString() + " exists already" + where +
                                 "; a user name belongs to one user in the whole database");
    throw std::runtime_error("a user " + u.name.toStdString() + " exists already" + where +
                             "; user names must differ in more than blanks or case in the whole database");
}

QStringList institutesHolding(fb::Statement& st, const QString& name)
{
    // The CAST gives the parameter a type, which the server cannot derive inside UPPER. There is
    // no DISTINCT: two matching users of one institute give two entries, so a size above one means
    // more than one user.
    st.setSql(QStringLiteral("SELECT UM_0702_INSTITUTEID FROM UM_0700_USERS "
                             "WHERE UPPER(UM_0711_USERNAME) = UPPER(CAST(:NAME AS VARCHAR(100))) "
                             "ORDER BY UM_0702_INSTITUTEID"));
    st.setParam(QStringLiteral("NAME"), name);
    st.execute();
    QStringList out;
    while (st.fetch())
        out << st.text(0);
    st.close();
    return out;
}

bool ensureKey(fb::Attachment& att)
{
    try {
        // The new key first: an old one goes only when the rule still holds.
        if (!indexExists(att, QLatin1String(kIndexName)))
            att.executeImmediate(QStringLiteral("CREATE UNIQUE INDEX %1 ON UM_0700_USERS "
                                                "(UM_0702_INSTITUTEID, UM_0712_UPPERUSERNAME)")
                                     .arg(QLatin1String(kIndexName)));
        for (const char* old : kWholeTableKeys)
            if (indexExists(att, QLatin1String(old)))
                att.executeImmediate(QStringLiteral("DROP INDEX %1").arg(QLatin1String(old)));
        return true;
    } catch (const fb::Error&) {
        // A failed CREATE skips the loop, so the old keys stay. The next call looks up each index
        // again and goes on with what is still to do.
        return false;
    }
}

} // namespace kelpo::usernamekey
