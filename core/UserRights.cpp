/*
 * Decides whether a user may work with an application. Roles hang on the user name, not the id, so
 * refusalFor first compares the institute with the database's own, then turns id and institute
 * into a name, and last looks that name up through applicationsOf. The three queries run one after
 * another on the same statement, each closed before the next one's SQL is set.
 */
#include "core/UserRights.h"

#include "platform/FbStatement.h"

namespace kelpo {

const QString UserRights::kMeasurement = QStringLiteral("Measurement");
const QString UserRights::kProtocol = QStringLiteral("Protocol");
const QString UserRights::kDataExchange = QStringLiteral("Data Exchange");

QString UserRights::rolesSql()
{
    // The column order is fixed: applicationsOf here and TUserData::getuserroles read the columns
    // by position. A role without a row in ROLES falls out of the join and gives no application
    // name.
    return QStringLiteral("SELECT USERSINROLES.USERNAME, ROLES.ROLENAME, ROLES.APPLICATIONNAME "
                          "FROM USERSINROLES JOIN ROLES ON ROLES.ROLENAME = USERSINROLES.ROLENAME "
                          "WHERE USERSINROLES.USERNAME = :USERNAME "
                          "AND EXISTS (SELECT 1 FROM UM_0700_USERS "
                          "WHERE UM_0700_USERS.UM_0711_USERNAME = USERSINROLES.USERNAME) "
                          "ORDER BY ROLES.APPLICATIONNAME");
}

QStringList UserRights::applicationsOf(fb::Statement& st, const QString& userName)
{
    st.setSql(rolesSql());
    st.setParam(QStringLiteral("USERNAME"), userName);
    st.execute();
    QStringList out;
    while (st.fetch())
        out << st.text(2);
    st.close();
    return out;
}

QString UserRights::refusalFor(fb::Statement& st, int user, int institute, const QString& application)
{
    st.setSql(QStringLiteral("SELECT ZRI_INSTITUTE FROM ZRINFO"));
    st.execute();
    // A missing ZRINFO row leaves this null. The null test has to come before toInt, which would
    // turn it into 0 and let institute 0 pass.
    const QVariant own = st.fetch() ? st.value(0) : QVariant();
    st.close();
    if (own.isNull() || own.toInt() != institute)
        return own.isNull() ? QStringLiteral("Institute %1 is not the institute of this database, which names none.")
                                  .arg(institute)
                            : QStringLiteral("Institute %1 is not the institute of this database (%2).")
                                  .arg(institute)
                                  .arg(own.toInt());

    st.setSql(QStringLiteral("SELECT UM_0711_USERNAME FROM UM_0700_USERS "
                             "WHERE UM_0701_USERID = :ID AND UM_0702_INSTITUTEID = :IID"));
    st.setParam(QStringLiteral("ID"), user);
    st.setParam(QStringLiteral("IID"), institute);
    st.execute();
    const bool found = st.fetch();
    // Copied before the close, since applicationsOf reuses the statement for its own query.
    const QString name = found ? st.text(0) : QString();
    st.close();
    if (!found)
        return QStringLiteral("User %1 is not a user of institute %2.").arg(user).arg(institute);

    // The comparison is case-sensitive. For user 7, alice, without the role, the text reads:
    // Protocol needs the role "Protocol", which user alice (7) does not hold.
    if (!applicationsOf(st, name).contains(application))
        return missingRoleText(application, application, QStringLiteral("%1 (%2)").arg(name).arg(user));
    return QString();
}

QString UserRights::missingRoleText(const QString& what, const QString& application, const QString& user)
{
    // One arg call fills the three places in a single pass, so a "%1" inside a value is not taken
    // for a placeholder.
    return QStringLiteral("%1 needs the role \"%2\", which user %3 does not hold.").arg(what, application, user);
}

} // namespace kelpo
