#pragma once
// Products this database took out of its product master for their
// confidentiality (table WITHDRAWN_PRODUCTS): a withdrawal is kept as data,
// so that no exchange brings the master row back as a row merely missing.
// The materials page records a withdrawal and ends it only when the user
// saves a material of it public over a confidential code; an import records
// one it finds or receives from the institute's other database, and lowers
// no material of the product below its code. Each call works in the statement's
// transaction and never commits. Data access only.
#include <QString>

namespace fb {
class Statement;
}

namespace kelpo {

// The statement texts; each call below gives the statement its text unless
// it holds it already (a statement prepared once for it, as a write scope's).
const QString& recordWithdrawalSql();
const QString& endWithdrawalSql();
const QString& withdrawalCodeSql();

// Records product `id` as withdrawn with `code`, keeping a higher code
// recorded before.
void recordWithdrawal(fb::Statement& st, qint64 id, int code);
// The user made the product public here: no longer withdrawn.
void endWithdrawal(fb::Statement& st, qint64 id);
// The code product `id` was withdrawn with; 0 when it is not withdrawn here.
int withdrawalCode(fb::Statement& st, qint64 id);

} // namespace kelpo
