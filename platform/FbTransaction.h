#pragma once
#include "platform/FbAttachment.h"

#include <QStringList>

namespace fb {

struct WriteGuard;

class Transaction {
public:
    // ReadCommitted: read-only, each statement sees what is committed when
    // it runs (a look that lasts, kept open over many writes of others).
    enum class Mode { ReadWrite, ReadOnly, ReadCommitted };
    // Wait: a row locked by another transaction is waited for (the default).
    // NoWait: the statement fails at once with a lock conflict.
    enum class Lock { Wait, NoWait };
    explicit Transaction(Attachment& att, Mode mode = Mode::ReadWrite, Lock lock = Lock::Wait);
    ~Transaction();   // rolls back a transaction still active
    Transaction(const Transaction&) = delete;
    Transaction& operator=(const Transaction&) = delete;

    // Before start(): the transaction holds `table` for protected write from
    // its start, so that no other transaction writes it until this one ends;
    // a table another transaction has written and not yet ended makes the
    // start fail (at once with NoWait). A name the program owns.
    void reserveForWrite(const QString& table) { reserved_ << table; }

    void start();
    void commit();
    void commitRetaining();
    void rollback();
    bool active() const;
    // The convention of the data layer: commit if still active, then start.
    void restart();

    Attachment& attachment() const { return *att_; }
    // A write the attachment's write guard watches ran in this transaction:
    // the guard's commit steps run with its commit.
    void wroteGuarded() { guardedWrites_ = true; }
    Mode mode() const { return mode_; }
    void* handlePtr();   // isc_tr_handle*, for the layer's own use

private:
    friend class Attachment;
    void ended();   // the handle is gone: forget it and leave the attachment's list
    // The write guard's step before a commit; when it throws, its step
    // after a commit that was not made runs before the throw goes on.
    void beforeCommit(const WriteGuard* guard);

    Attachment* att_;
    Mode mode_;
    Lock lock_;
    QStringList reserved_;
    unsigned int handle_ = 0;
    bool guardedWrites_ = false;
};

} // namespace fb
