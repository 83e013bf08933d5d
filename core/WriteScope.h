#pragma once
// One user action's writes: the outermost caller starts a scope and commits
// it; the data-class operations it calls join it and never commit, restart
// or begin a transaction of their own. Whatever was not committed is rolled
// back when the scope ends (an exception, an early return).
#include "platform/FbStatement.h"

#include <QHash>
#include <QString>
#include <memory>

namespace kelpo {

class SharedStatements;

class WriteScope {
public:
    enum class Writes {
        Rows,     // rows of their own transaction
        Header,   // the series' header row, which the action's claim holds
    };
    // A read-write transaction of its own on the attachment, started now.
    // Header: when a claim holds the header, the scope runs in the claim's
    // transaction (its commit keeps the hold; a rollback keeps it too).
    explicit WriteScope(fb::Attachment& att, Writes writes = Writes::Rows);
    ~WriteScope();
    WriteScope(const WriteScope&) = delete;
    WriteScope& operator=(const WriteScope&) = delete;

    fb::Transaction& transaction() { return *tr_; }
    // The statement for this text, prepared once per scope; parameters are
    // cleared for the caller, who binds and executes.
    fb::Statement& statement(const QString& sql);
    // From now on statement() takes its statements from `shared`, which
    // outlives the scope (a run of many series prepares each text once).
    void share(SharedStatements& shared) { shared_ = &shared; }
    // Whether the scope runs in the transaction that holds the header.
    bool onHeaderHold() const { return !own_; }

    void commit();
    void rollback() noexcept;
    bool active() const { return own_ ? own_->active() : !done_; }

private:
    void start(fb::Attachment& att, Writes writes);
    void savepoint(const char* sql);

    std::unique_ptr<fb::Transaction> own_;
    // The claim's, when not own_: not to be touched once done_ (the claim
    // holds the header in a new one after the commit).
    fb::Transaction* tr_ = nullptr;
    fb::Attachment* att_ = nullptr;
    bool done_ = false;
    QHash<QString, std::shared_ptr<fb::Statement>> statements_;
    SharedStatements* shared_ = nullptr;
};

} // namespace kelpo
