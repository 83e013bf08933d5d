/*
 * Words the refusal and the report line for a series number that the main database and the
 * exchange file hold from different users, with both makers described by makerText.
 */
#include "exchange/SeriesOrigin.h"

#include "core/DatabaseNumber.h"

exchange::OtherUserError::OtherUserError(const QString& mid, const QString& mainMaker, const QString& fileMaker)
    : ExchangeError(QStringLiteral("The main database holds measurement series %1 made by %2; the exchange file's "
                                   "series of that number was made by %3. An import never replaces another user's "
                                   "series: it was not imported.")
                        .arg(mid, mainMaker, fileMaker))
{
}

QString exchange::makerText(const QString& name, const QString& uid, const QString& institute)
{
    const QString id = uid.trimmed(), iid = institute.trimmed();
    // A negative result means that no database can be told from the id, and the place is then left
    // out: an empty name and user 700001 give just "user 700001", a known name gives "anna (user
    // 700001)".
    const int database = kelpo::databasenumber::ofUser(id.toLongLong(), iid.toInt());
    const QString where =
        database < 0 ? QString() : QStringLiteral("database %1 of institute %2").arg(database).arg(iid);
    if (name.trimmed().isEmpty())
        return QStringLiteral("user ") + id + (where.isEmpty() ? QString() : QStringLiteral(" (") + where + u')');
    return name.trimmed() + QStringLiteral(" (user ") + id + (where.isEmpty() ? QString() : QStringLiteral(", ") + where) +
           u')';
}

QString exchange::otherUserLine(const QString& mid, const QString& mainMaker, const QString& fileMaker)
{
    return QStringLiteral("%1: made here by %2, in the file by %3").arg(mid, mainMaker, fileMaker);
}
