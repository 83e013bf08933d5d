#pragma once
// The error boxes of the data layer, shown through the messenger seam.
#include <QString>

#include <exception>

namespace fb { class Error; }

namespace kelpo {

// "database-error: ", two carriage returns and the server message.
void showDatabaseError(const QString& message);
// The same for an error of the database layer; a server that cannot be
// reached is said in words alone (databaseErrorText), without that first line.
void showDatabaseError(const fb::Error& error);
// An error that ends an action: a database error as showDatabaseError
// shows it, any other with its own text in the error box.
void showError(const std::exception& error);
// The text for an error of the database layer: for a server that cannot
// be reached, that it cannot be reached (host and port), that nothing was
// saved, that the edits are kept, and that the next action connects again;
// the server's own message follows. Any other error: its message.
QString databaseErrorText(const fb::Error& error);
// Whether the error says that another process holds the database file
// (the embedded engine opens a file for one process at a time).
bool heldByAnotherProgram(const fb::Error& error);
// What to tell then: which database, that another program has it open, and
// what to do.
QString heldByAnotherProgramText(const QString& database);
// The text and code-list loaders' form: "Database Error : ", the message,
// two carriage returns and "Notify you please, the KAPPA-DV".
void showLoaderDatabaseError(const QString& message);

} // namespace kelpo
