#include "platform/FbTransaction.h"
#include "platform/FbInternal.h"
#include "platform/FbWriteGuard.h"

#include <algorithm>

namespace fb {

Transaction::Transaction(Attachment& att, Mode mode, Lock lock) : att_(&att), mode_(mode), lock_(lock) {}

Transaction::~Transaction()
{
    if (active()) {
        ISC_STATUS_ARRAY st;
        isc_rollback_transaction(st, &handle_);
        ended();
    }
}

void Transaction::ended()
{
    handle_ = 0;
    guardedWrites_ = false;
    auto& open = att_->impl()->open;
    open.erase(std::remove(open.begin(), open.end(), this), open.end());
}

bool Transaction::active() const { return handle_ != 0; }

void* Transaction::handlePtr() { return &handle_; }

void Transaction::start()
{
    if (active())
        throw Error(QStringLiteral("transaction is already active"));
    // A lost link, or a close the owner wants undone, attaches again here:
    // the next action of the user finds the database back.
    att_->reopenIfWanted();
    if (!att_->connected())
        throw Error(QStringLiteral("database not connected"));
    // Isolation stays the server's default (concurrency) unless the caller
    // asks for read committed; so does the lock resolution (wait).
    QByteArray tpb;
    tpb += char(isc_tpb_version3);
    tpb += char(mode_ == Mode::ReadWrite ? isc_tpb_write : isc_tpb_read);
    if (mode_ == Mode::ReadCommitted) {
        tpb += char(isc_tpb_read_committed);
        tpb += char(isc_tpb_rec_version);
    } else {
        tpb += char(isc_tpb_concurrency);
    }
    tpb += char(lock_ == Lock::NoWait ? isc_tpb_nowait : isc_tpb_wait);
    for (const QString& table : reserved_) {
        const QByteArray name = att_->encode(table);
        if (name.isEmpty() || name.size() > 255)
            throw Error(QStringLiteral("invalid table name to reserve"));
        tpb += char(isc_tpb_lock_write);
        tpb += char(name.size());
        tpb += name;
        tpb += char(isc_tpb_protected);
    }
    ISC_STATUS_ARRAY st;
    isc_start_transaction(st, &handle_, 1, &att_->impl()->db, short(tpb.size()), tpb.constData());
    check(st, *att_);
    att_->impl()->open.push_back(this);
}

void Transaction::beforeCommit(const WriteGuard* guard)
{
    if (!guard || !guard->beforeCommit)
        return;
    try {
        guard->beforeCommit(*this);
    } catch (...) {
        if (guard->afterCommit)
            guard->afterCommit(*this, false);
        throw;
    }
}

void Transaction::commit()
{
    if (!active())
        throw Error(QStringLiteral("transaction is not active"));
    const WriteGuard* guard = guardedWrites_ ? writeGuard(*att_) : nullptr;
    beforeCommit(guard);
    ISC_STATUS_ARRAY st;
    isc_commit_transaction(st, &handle_);
    const bool committed = st[0] != 1 || st[1] == 0;
    if (committed)
        ended();
    if (guard && guard->afterCommit)
        guard->afterCommit(*this, committed);
    check(st, *att_);
}

void Transaction::commitRetaining()
{
    if (!active())
        throw Error(QStringLiteral("transaction is not active"));
    const WriteGuard* guard = guardedWrites_ ? writeGuard(*att_) : nullptr;
    beforeCommit(guard);
    ISC_STATUS_ARRAY st;
    isc_commit_retaining(st, &handle_);
    const bool committed = st[0] != 1 || st[1] == 0;
    if (guard && guard->afterCommit)
        guard->afterCommit(*this, committed);
    check(st, *att_);
    guardedWrites_ = false;
}

void Transaction::rollback()
{
    if (!active())
        return;
    ISC_STATUS_ARRAY st;
    isc_rollback_transaction(st, &handle_);
    // After a lost connection the handle is gone either way.
    ended();
    check(st, *att_);
}

void Transaction::restart()
{
    // After a lost link there is nothing to commit: the handle went with it
    // (a link the user's action asked to check is checked here first).
    att_->reopenIfWanted();
    if (active())
        commit();
    start();
}

} // namespace fb
