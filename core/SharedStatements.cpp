#include "core/SharedStatements.h"

namespace kelpo {

fb::Statement& SharedStatements::statement(fb::Transaction& tr, const QString& sql)
{
    auto it = statements_.find(sql);
    if (it == statements_.end() || &it->second->transaction().attachment() != &tr.attachment()) {
        auto st = std::make_unique<fb::Statement>(tr);
        st->setSql(sql);
        st->prepare();
        it = statements_.insert_or_assign(sql, std::move(st)).first;
    }
    fb::Statement& st = *it->second;
    st.setTransaction(tr);
    // A form lost with a reconnect prepares again.
    st.prepare();
    st.clearParams();
    return st;
}

void SharedStatements::closeAll() noexcept
{
    for (auto& st : statements_)
        st.second->close();
}

} // namespace kelpo
