#pragma once
// Private to the Firebird layer: the client API and status handling.
#include <ibase.h>

#include "platform/FbAttachment.h"
#include "platform/FbError.h"

#include <vector>

namespace fb {

class Transaction;
class Statement;

struct Attachment::Impl {
    isc_db_handle db = 0;
    unsigned serial = 0;     // changes with every connect, to spot stale statement handles
    bool lost = false;       // the link to the server broke: the handle is dead
    short charset = 0;       // id of the connection character set, as text parameters carry it
    // The transactions started on this handle and not yet ended: a close
    // rolls them back, a dead handle takes them with it.
    std::vector<Transaction*> open;
    // Statements that keep prepared forms (Statement::keepPrepared): they
    // let them go before a schema change or a detach, which they would hold up.
    std::vector<Statement*> keepers;
    void dropKeptStatements(const Statement* except = nullptr);
};

// Throws fb::Error with the server's message when the status vector holds an error.
void check(const ISC_STATUS* status);
[[noreturn]] void raise(const ISC_STATUS* status);
// The same for a call on `att`: an error that says the link to the server
// broke marks the attachment as lost.
void check(const ISC_STATUS* status, Attachment& att);
[[noreturn]] void raise(const ISC_STATUS* status, Attachment& att);

} // namespace fb
