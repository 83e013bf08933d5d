#pragma once
// What each list of the open series held when it was last read from the
// database or written to it, as the rows its save writes (the data class's
// savedImage). A page's save compares its list with that image: a list that
// gives the same rows holds no change, so the save writes nothing and takes
// no claim of the series; looking at a page never rewrites it.
//
// An image is kept only right after a read and after a save that wrote the
// list; a list with no kept image (or an empty image: a value that does not
// convert) always counts as changed, so that nothing typed is ever skipped.
#include <QByteArray>
#include <QHash>

namespace kelpo {

class StoredLists {
public:
    void keep(const void* list, const QByteArray& image)
    {
        if (image.isEmpty())
            held_.remove(list);
        else
            held_.insert(list, image);
    }
    void forget(const void* list) { held_.remove(list); }
    void clear() { held_.clear(); }
    bool unchanged(const void* list, const QByteArray& image) const
    {
        const auto it = held_.constFind(list);
        return !image.isEmpty() && it != held_.constEnd() && *it == image;
    }

private:
    QHash<const void*, QByteArray> held_;
};

} // namespace kelpo
