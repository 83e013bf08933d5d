/*
 * Runs a group of writes in a transaction of its own or, for header writes under a claim, in the
 * claim's transaction behind a savepoint. own_ tells the two cases apart, and done_ marks the
 * second as finished. Statements are cached by their text and closed before the work is committed
 * or rolled back.
 */
#include "core/WriteScope.h"

#include "core/SeriesClaim.h"
#include "core/SharedStatements.h"

namespace kelpo {

WriteScope::WriteScope(fb::Attachment& att, Writes writes)
{
    start(att, writes);
}

void WriteScope::start(fb::Attachment& att, Writes writes)
{
    att_ = &att;
    // Before the scope's transaction: what the claim notes as the series'
    // rows precedes the scope's writes.
    SeriesClaim::beforeWrite(att);
    if (writes == Writes::Header) {
        if (fb::Transaction* hold = SeriesClaim::headerHold(att)) {
            tr_ = hold;
            // A failure of this scope undoes its own writes, not the hold.
            savepoint("SAVEPOINT KELPO_HEADER_WRITE");
            return;
        }
    }
    // Also reached for Header when no claim holds the header.
    own_ = std::make_unique<fb::Transaction>(att, fb::Transaction::Mode::ReadWrite);
    tr_ = own_.get();
    tr_->start();
}

void WriteScope::savepoint(const char* sql)
{
    fb::Statement st(*tr_);
    st.setSql(QString::fromLatin1(sql));
    st.execute();
}

WriteScope::~WriteScope()
{
    // Statements go before their transaction ends.
    statements_.clear();
    rollback();
}

fb::Statement& WriteScope::statement(const QString& sql)
{
    if (shared_)
        return shared_->statement(*tr_, sql);
    auto it = statements_.find(sql);
    if (it == statements_.end()) {
        auto st = std::make_shared<fb::Statement>(*tr_);
        st->setSql(sql);
        st->prepare();
        it = statements_.insert(sql, st);
    }
    fb::Statement& st = **it;
    // A reused statement may still have an open cursor and the previous caller's values.
    st.close();
    st.clearParams();
    return st;
}

void WriteScope::commit()
{
    for (auto& st : statements_)
        st->close();
    if (shared_)
        shared_->closeAll();
    if (own_) {
        tr_->commit();
        SeriesClaim::noteCommit(*att_);
        return;
    }
    if (done_)
        return;
    // The cached statements belong to the claim's transaction, which must not be touched after
    // headerWritten, so they go first. done_ then keeps the destructor's rollback away from it.
    statements_.clear();
    done_ = true;
    SeriesClaim::headerWritten(*att_);
    SeriesClaim::noteCommit(*att_);
}

void WriteScope::rollback() noexcept
{
    try {
        for (auto& st : statements_)
            st->close();
        if (shared_)
            shared_->closeAll();
        if (own_) {
            if (tr_->active())
                tr_->rollback();
            return;
        }
        if (!done_) {
            // Set before the attempt, so a failing ROLLBACK TO is not tried again by the
            // destructor.
            done_ = true;
            savepoint("ROLLBACK TO SAVEPOINT KELPO_HEADER_WRITE");
        }
    } catch (...) {
    }
}

} // namespace kelpo
