#pragma once
// The text groups and code lists the page loaders read, kept for the loaded
// language: opening one series after another reads them once. They are read
// again after a change of the loaded language, and every time while new
// texts are asked for (ini_neu). A failed (empty) read is never kept.
#include "core/RMMClassesData.h"
#include "core/Uebersetzer.h"

#include <QHash>
#include <QStringList>
#include <functional>

namespace kelpo {

class LoadedLists {
public:
    enum class Kind { Field, Unit };

    // The list of that kind and field; `read` gives it when not held.
    QStringList codeList(Kind kind, int field, const std::function<QStringList()>& read);
    // A field's code list; the first ask reads every field's list at once
    // through `readAll` (false after a failed read: `read` serves then).
    using AllLists = std::function<bool(QHash<int, QStringList>&)>;
    QStringList fieldCodes(int field, const std::function<QStringList()>& read, const AllLists& readAll);
    // Text group `group`; `read` gives it when not held.
    TResultarray textGroup(int group, const std::function<TResultarray()>& read);
    // The list of another code table under `key` (its language in the key).
    QStringList namedList(const QString& key, const std::function<QStringList()>& read);
    // The local-control catalogue of `language`, a copy of the one held.
    TRMMCatalogue rmmCatalogue(int language, const std::function<TRMMCatalogue()>& read);
    void clear();

private:
    // Whether held lists may serve; forgets them when the language changed.
    bool usable();

    int language_ = -1;
    bool allFields_ = false;
    QHash<qint64, QStringList> lists_;
    QHash<int, TResultarray> groups_;
    QHash<QString, QStringList> named_;
    int rmmLanguage_ = -1;
    std::vector<TRMM> rmm_;
};

} // namespace kelpo
