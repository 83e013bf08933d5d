#pragma once
// The entries each index of a table holds in a database file, as the
// engine's statistics (fbstat -i) count them: more than the table's rows
// when a killed write left entries of rows that were never stored.
#include <QMap>
#include <QString>

namespace testsupport {

// Index name -> nodes, for every index of `table`; empty (and a test
// failure) when fbstat gives none. The file must not be attached meanwhile.
// A database on a server is given by its name ("host/port:path") and the
// server's password.
QMap<QString, int> indexNodes(const QString& file, const QString& table, const QString& password = QString());

} // namespace testsupport
