#pragma once
// Statements that outlive the write scopes of one run over many series: each
// text is prepared once on its attachment, and each scope that shares them
// (WriteScope::share) runs them in its own transaction.
#include "platform/FbStatement.h"

#include <QString>
#include <map>
#include <memory>

namespace kelpo {

class SharedStatements {
public:
    // The statement for this text, prepared the first time and bound to
    // `tr` (of the attachment it was prepared on); its cursor is closed and
    // its parameters are cleared for the caller, who binds and executes.
    fb::Statement& statement(fb::Transaction& tr, const QString& sql);
    // Before the transaction they ran in ends.
    void closeAll() noexcept;

private:
    struct Prepared {
        // Where it was prepared: the transaction it was last bound to may
        // be gone (each scope of a run ends its own).
        fb::Attachment* on = nullptr;
        std::unique_ptr<fb::Statement> st;
    };
    std::map<QString, Prepared> statements_;
};

} // namespace kelpo
