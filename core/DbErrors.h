#pragma once
// The error boxes of the data layer, shown through the messenger seam.
#include <QString>

namespace kelpo {

// "database-error: ", two carriage returns and the server message.
void showDatabaseError(const QString& message);
// The text and code-list loaders' form: "Database Error : ", the message,
// two carriage returns and "Notify you please, the KAPPA-DV".
void showLoaderDatabaseError(const QString& message);

} // namespace kelpo
