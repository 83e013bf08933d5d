#include "core/WriteScope.h"

#include "core/SeriesClaim.h"

namespace kelpo {

namespace {

// Before the scope's transaction: what the claim notes as the series' rows
// precedes the scope's writes.
fb::Attachment& claimed(fb::Attachment& att)
{
    SeriesClaim::beforeWrite(att);
    return att;
}

} // namespace

WriteScope::WriteScope(fb::Attachment& att) : tr_(claimed(att), fb::Transaction::Mode::ReadWrite)
{
    tr_.start();
}

WriteScope::~WriteScope()
{
    // Statements go before their transaction ends.
    statements_.clear();
    rollback();
}

fb::Statement& WriteScope::statement(const QString& sql)
{
    auto it = statements_.find(sql);
    if (it == statements_.end()) {
        auto st = std::make_shared<fb::Statement>(tr_);
        st->setSql(sql);
        st->prepare();
        it = statements_.insert(sql, st);
    }
    fb::Statement& st = **it;
    st.close();
    st.clearParams();
    return st;
}

void WriteScope::commit()
{
    for (auto& st : statements_)
        st->close();
    tr_.commit();
}

void WriteScope::rollback() noexcept
{
    try {
        for (auto& st : statements_)
            st->close();
        if (tr_.active())
            tr_.rollback();
    } catch (...) {
    }
}

} // namespace kelpo
