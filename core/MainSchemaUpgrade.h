#pragma once
// A main database made before a table of the main database's own was added
// lacks it, and every command that uses the table would fail on it. The
// programs add such a table at their attach, before any user action, from
// the very script the admin tool's create applies; nothing can write a
// table that does not exist yet, so the change races no other writer.
#include <QString>
#include <QStringList>

namespace fb {
class Attachment;
class Statement;
}

namespace kelpo::mainschema {

// Whether the database of `st`'s transaction has the table (its name as
// the engine keeps it, upper case).
bool tableExists(fb::Statement& st, const QString& table);

// The tables of the main-only scripts the attached database lacks.
QStringList missingTables(fb::Attachment& att);

// Adds each missing table (its CREATE TABLE and the statements up to the
// next one) in a transaction of its own and checks that it exists
// afterwards; one another attachment added meanwhile counts as added.
// Returns the tables added. Throws std::runtime_error naming the table, the
// database and the engine's word when one is still missing.
QStringList addMissingTables(fb::Attachment& att);

// What a program runs after every attach of its main database: the repair
// of what killed writes left, then the missing tables. Never throws: a
// table that could not be added is told through the messenger, naming the
// command that adds it.
void afterAttach(fb::Attachment& att);

} // namespace kelpo::mainschema
