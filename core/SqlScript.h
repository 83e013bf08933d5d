#pragma once
// Splits an isql-style script into statements: ";" ends a statement unless
// "SET TERM" chose another terminator; strings and comments are respected.
// COMMIT lines and SET statements other than SET TERM are dropped: the
// applier commits each statement itself.
#include <QString>
#include <QStringList>

namespace kelpo {

QStringList splitSqlScript(const QString& script);

} // namespace kelpo
