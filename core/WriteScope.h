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

class WriteScope {
public:
    // A read-write transaction of its own on the attachment, started now.
    explicit WriteScope(fb::Attachment& att);
    ~WriteScope();
    WriteScope(const WriteScope&) = delete;
    WriteScope& operator=(const WriteScope&) = delete;

    fb::Transaction& transaction() { return tr_; }
    // The statement for this text, prepared once per scope; parameters are
    // cleared for the caller, who binds and executes.
    fb::Statement& statement(const QString& sql);

    void commit();
    void rollback() noexcept;
    bool active() const { return tr_.active(); }

private:
    fb::Transaction tr_;
    QHash<QString, std::shared_ptr<fb::Statement>> statements_;
};

} // namespace kelpo
