/*
 * Looks statements up by SQL text, prepares new ones and rebinds known ones to the caller's
 * transaction; closeAll closes them but keeps the entries.
 */
#include "core/SharedStatements.h"

namespace kelpo {

fb::Statement& SharedStatements::statement(fb::Transaction& tr, const QString& sql)
{
    auto it = statements_.find(sql);
    // A text prepared on another attachment gets a new statement, which replaces and destroys the
    // old one.
    if (it == statements_.end() || it->second.on != &tr.attachment()) {
        auto st = std::make_unique<fb::Statement>(tr);
        st->setSql(sql);
        st->prepare();
        it = statements_.insert_or_assign(sql, Prepared{&tr.attachment(), std::move(st)}).first;
    }
    fb::Statement& st = *it->second.st;
    st.setTransaction(tr);
    // A form lost with a reconnect prepares again.
    st.prepare();
    st.clearParams();
    return st;
}

void SharedStatements::closeAll() noexcept
{
    for (auto& st : statements_)
        st.second.st->close();
}

} // namespace kelpo
