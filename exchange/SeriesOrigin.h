#pragma once
// A series is its number and its origin: the user who made it
// (ST_0003_USERID, which saves and imports within an institute keep). Two
// databases of an institute whose users share the user part of series
// numbers make different series of one number; an import never replaces a
// series that another user made.
#include "exchange/RowCopy.h"

#include <QString>

namespace exchange {

// An import refused because the main database holds the series number as a
// series that another user made (makers as makerText gives them).
class OtherUserError : public ExchangeError {
public:
    OtherUserError(const QString& mid, const QString& mainMaker, const QString& fileMaker);
};

// A series' maker as the boxes name it: "anna (user 700001, database 0 of
// institute 7)", or "user 710001 (database 1 of institute 7)" when `name`
// is empty (a user this database does not know); the database where the id
// says it.
QString makerText(const QString& name, const QString& uid, const QString& institute);

// The closing box's line for a series an import left as it was.
QString otherUserLine(const QString& mid, const QString& mainMaker, const QString& fileMaker);

} // namespace exchange
