#pragma once
// A check that runs before every write of watched tables on one attachment:
// those writes can then not run unless the check lets them. Which tables a
// statement writes, and the owner of the rows it writes, are read from its
// text as the engine reads it (SqlWrites), for every statement the engine
// says may write (an EXECUTE BLOCK with RETURNS is a select to the engine).
#include <QString>

#include <functional>
#include <map>
#include <optional>
#include <vector>

namespace fb {

class Attachment;
class Transaction;

struct WriteGuard {
    // The watched tables (upper case), each with the column (upper case)
    // that names the owner of its rows.
    std::map<QString, QString> owners;
    // Runs before each execute of a write of watched tables with the owner
    // of every row it may write (nullopt: one its text does not give; a
    // NULL owner names no row and is left out); throws to stop it.
    std::function<void(const std::vector<std::optional<qlonglong>>& owners)> check;
    // Runs in a transaction that wrote watched tables before its commit (it
    // may write there too: whatever must be stored with those rows; a throw
    // stops the commit), and after the commit, with whether it was made.
    std::function<void(Transaction& tr)> beforeCommit;
    std::function<void(Transaction& tr, bool committed)> afterCommit;
};

// Installs `guard` for the writes on `att`; an empty guard removes it.
void setWriteGuard(const Attachment& att, WriteGuard guard);
// The guard of `att`; nullptr when none is installed.
const WriteGuard* writeGuard(const Attachment& att);

} // namespace fb
