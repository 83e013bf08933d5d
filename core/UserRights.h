#pragma once
// The rights a user's roles give: the application names of ROLES that the
// programs check where the work is done, not only by the button that starts
// it. They are the application's rights of a user who logged in; whoever can
// read the database file or holds the administrator password is not bound
// by them.
#include <QString>
#include <QStringList>

namespace fb {
class Statement;
}

namespace kelpo {

class UserRights {
public:
    // The application names the programs check.
    static const QString kMeasurement;
    static const QString kProtocol;
    static const QString kDataExchange;

    // The role rows of the user named by the parameter USERNAME: USERNAME,
    // ROLENAME and APPLICATIONNAME, in application name order. Rows of a
    // name that no user holds (left by a removed user) grant nothing.
    static QString rolesSql();
    // The application names the roles of the user of that name give (a name
    // held by two roles twice), in name order; rows of a name that no user
    // holds (left by a removed user) give none. `st` runs in the caller's
    // started transaction.
    static QStringList applicationsOf(fb::Statement& st, const QString& userName);

    // A program started for a user and an institute (its command line)
    // works only when the user is one of that institute, the institute is
    // the database's own and the user's roles give `application`. The
    // refusal that says which of these fails; empty when the user may work.
    static QString refusalFor(fb::Statement& st, int user, int institute, const QString& application);

    // "<what> needs the role "<application>", which user <user> does not hold."
    static QString missingRoleText(const QString& what, const QString& application, const QString& user);
};

} // namespace kelpo
