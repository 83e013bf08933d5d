/*
 * Reads users, their roles and the institutes of a name, and holds the login values shared by the
 * whole process. The queries share the one statement NDM->IBSQL1, so a read has to be finished
 * before the next begins. Their path is the same: begin, bind, execute, fetch, finish. An
 * fb::Error rolls the read transaction back, shows the box and leaves an empty result, which
 * callers see as "not found" or "no rights".
 */
#include "core/UserData.h"

#include "core/DbErrors.h"
#include "core/NDM.h"
#include "core/UserRights.h"
#include "core/UserNameKey.h"

Tuser_liste user_liste;
QString loginname;

std::unique_ptr<TUserData> TUserData::getuserroles(const QString& USERNAME) const
{
    auto roles = std::make_unique<TUserData>();
    // Kept when the query gives no row; otherwise the stored name of the first row replaces it.
    roles->mUSERNAME = USERNAME;
    fb::Statement& st = NDM->IBSQL1;
    try {
        TNDM::begin(st, kelpo::UserRights::rolesSql());
        st.setParam(QStringLiteral("USERNAME"), USERNAME);
        st.execute();
        bool first = true;
        while (st.fetch()) {
            if (first) {
                roles->mUSERNAME = st.text(0);
                roles->mROLENAME = st.text(1);
                first = false;
            }
            roles->mAPPLICATIONNAME << st.text(2);
        }
        TNDM::finish(st);
    } catch (const fb::Error& e) {
        TNDM::rollbackQuietly(NDM->IBTransaction1);
        kelpo::showDatabaseError(e);
        // Rows fetched before the error are dropped, so a half-read list grants nothing.
        roles->mAPPLICATIONNAME.clear();
    }
    return roles;
}

std::optional<Tuser> TUserData::storedUser(int id, int institute) const
{
    fb::Statement& st = NDM->IBSQL1;
    try {
        TNDM::begin(st, QStringLiteral("SELECT UM_0701_USERID, UM_0711_USERNAME, UM_0720_USERPASSWORD, "
                                       "UM_0721_PASSWORDSALT FROM UM_0700_USERS "
                                       "WHERE UM_0701_USERID = :ID AND UM_0702_INSTITUTEID = :INSTITUT"));
        st.setParam(QStringLiteral("ID"), id);
        st.setParam(QStringLiteral("INSTITUT"), institute);
        st.execute();
        // Filled before finish, while the statement still stands on the row. An error raised by
        // finish still ends in the catch and gives nothing.
        std::optional<Tuser> u;
        if (st.fetch())
            u = Tuser{st.value(0).toInt(), st.text(1), st.text(2), st.text(3)};
        TNDM::finish(st);
        return u;
    } catch (const fb::Error& e) {
        TNDM::rollbackQuietly(NDM->IBTransaction1);
        kelpo::showDatabaseError(e);
    }
    return std::nullopt;
}

QString TUserData::getidfromUser(const QString& username) const
{
    fb::Statement& st = NDM->IBSQL1;
    try {
        TNDM::begin(st, QStringLiteral("SELECT UM_0701_USERID FROM UM_0700_USERS WHERE UM_0711_USERNAME = :NAME"));
        st.setParam(QStringLiteral("NAME"), username);
        st.execute();
        QString id;
        if (st.fetch())
            id = st.text(0);
        TNDM::finish(st);
        return id;
    } catch (const fb::Error& e) {
        TNDM::rollbackQuietly(NDM->IBTransaction1);
        kelpo::showDatabaseError(e);
    }
    return QString();
}

QStringList TUserData::institutesOfName(const QString& username) const
{
    fb::Statement& st = NDM->IBSQL1;
    try {
        TNDM::begin(st, QString());
        // institutesHolding sets its own query text and closes the statement after the last row.
        QStringList out = kelpo::usernamekey::institutesHolding(st, username);
        TNDM::finish(st);
        return out;
    } catch (const fb::Error& e) {
        TNDM::rollbackQuietly(NDM->IBTransaction1);
        kelpo::showDatabaseError(e.message());
    }
    return {};
}

bool TUserData::findAPPLICATIONNAME(const QString& APPLICATIONNAME, const QStringList& userroles)
{
    // An empty list, as after a failed getuserroles, gives false and so opens nothing.
    for (const QString& line : userroles)
        if (line == APPLICATIONNAME)
            return true;
    return false;
}
