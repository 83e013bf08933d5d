/*
 * Serves lists from memory and calls the caller's read function only for what is not held. Each
 * lookup first passes through usable(), which drops everything held when the loaded language has
 * changed and turns holding off while ini_neu is set. Field and unit code lists share one hash,
 * told apart by the lowest bit of the key. Empty results are handed back but not stored, so the
 * next call reads again.
 */
#include "entry/pages/LoadedLists.h"

#include "core/KelpoSession.h"

namespace kelpo {

bool LoadedLists::usable()
{
    if (Session && Session->ini_neu) {
        clear();
        return false;
    }
    // clear() sets language_ to -1, so the new language has to be noted after it.
    if (language_ != sprache_geladen) {
        clear();
        language_ = sprache_geladen;
    }
    return true;
}

void LoadedLists::clear()
{
    lists_.clear();
    groups_.clear();
    named_.clear();
    rmm_.clear();
    rmmLanguage_ = -1;
    allFields_ = false;
    language_ = -1;
}

QStringList LoadedLists::fieldCodes(int field, const std::function<QStringList()>& read, const AllLists& readAll)
{
    if (!usable())
        return read();
    // The same key codeList() builds for Kind::Field: field 5 gives 10, while its unit list has
    // 11.
    const qint64 key = qint64(field) << 1;
    if (!allFields_) {
        QHash<int, QStringList> all;
        if (readAll(all)) {
            for (auto it = all.cbegin(); it != all.cend(); ++it)
                lists_.insert(qint64(it.key()) << 1, it.value());
            allFields_ = true;
        }
    }
    if (auto it = lists_.constFind(key); it != lists_.constEnd())
        return *it;
    // After a complete read, a missing key means there is nothing to read, so `read` is not
    // called.
    if (allFields_)
        return {QStringLiteral("-1")};  // a field without codes
    return codeList(Kind::Field, field, read);
}

namespace {

// What `held` has under `key`, else what `read` gives, kept when not empty.
template <class Key, class Value, class Read>
Value heldOrRead(QHash<Key, Value>& held, const Key& key, const Read& read)
{
    if (auto it = held.constFind(key); it != held.constEnd())
        return *it;
    Value v = read();
    if (!v.isEmpty())
        held.insert(key, v);
    return v;
}

} // namespace

QStringList LoadedLists::codeList(Kind kind, int field, const std::function<QStringList()>& read)
{
    if (!usable())
        return read();
    return heldOrRead(lists_, (qint64(field) << 1) | (kind == Kind::Unit ? 1 : 0), read);
}

TResultarray LoadedLists::textGroup(int group, const std::function<TResultarray()>& read)
{
    if (!usable())
        return read();
    return heldOrRead(groups_, group, read);
}

QStringList LoadedLists::namedList(const QString& key, const std::function<QStringList()>& read)
{
    if (!usable())
        return read();
    return heldOrRead(named_, key, read);
}

TRMMCatalogue LoadedLists::rmmCatalogue(int language, const std::function<TRMMCatalogue()>& read)
{
    if (!usable())
        return read();
    // One language is held at a time; asking for another replaces it.
    if (rmmLanguage_ != language || rmm_.empty()) {
        TRMMCatalogue read_ = read();
        rmm_.clear();
        rmmLanguage_ = -1;
        if (read_.empty())
            return read_;
        for (const auto& r : read_)
            rmm_.push_back(*r);
        rmmLanguage_ = language;
        return read_;
    }
    TRMMCatalogue copy;
    copy.reserve(rmm_.size());
    for (const TRMM& r : rmm_)
        copy.push_back(std::make_unique<TRMM>(r));
    return copy;
}

} // namespace kelpo
