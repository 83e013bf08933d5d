#include "platform/FbTransaction.h"
#include "platform/FbInternal.h"

namespace fb {

Transaction::Transaction(Attachment& att, Mode mode, Lock lock) : att_(&att), mode_(mode), lock_(lock) {}

Transaction::~Transaction()
{
    if (active()) {
        ISC_STATUS_ARRAY st;
        isc_rollback_transaction(st, &handle_);
        handle_ = 0;
    }
}

bool Transaction::active() const { return handle_ != 0; }

void* Transaction::handlePtr() { return &handle_; }

void Transaction::start()
{
    if (active())
        throw Error(QStringLiteral("transaction is already active"));
    if (!att_->connected())
        throw Error(QStringLiteral("database not connected"));
    // Isolation stays the server's default (concurrency); so does the lock
    // resolution (wait) unless the caller asks otherwise.
    const char tpb[] = {char(isc_tpb_version3), char(mode_ == Mode::ReadOnly ? isc_tpb_read : isc_tpb_write),
                        char(isc_tpb_concurrency), char(lock_ == Lock::NoWait ? isc_tpb_nowait : isc_tpb_wait)};
    ISC_STATUS_ARRAY st;
    isc_start_transaction(st, &handle_, 1, &att_->impl()->db, short(sizeof tpb), tpb);
    check(st);
}

void Transaction::commit()
{
    if (!active())
        throw Error(QStringLiteral("transaction is not active"));
    ISC_STATUS_ARRAY st;
    isc_commit_transaction(st, &handle_);
    check(st);
    handle_ = 0;
}

void Transaction::commitRetaining()
{
    if (!active())
        throw Error(QStringLiteral("transaction is not active"));
    ISC_STATUS_ARRAY st;
    isc_commit_retaining(st, &handle_);
    check(st);
}

void Transaction::rollback()
{
    if (!active())
        return;
    ISC_STATUS_ARRAY st;
    isc_rollback_transaction(st, &handle_);
    // After a lost connection the handle is gone either way.
    handle_ = 0;
    check(st);
}

void Transaction::restart()
{
    if (active())
        commit();
    start();
}

} // namespace fb
