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

#include <functional>
#include <memory>
#include <vector>

namespace kelpo {

class StoredLists {
public:
    void keep(const void* list, const QByteArray& image)
    {
        later_.remove(list);
        if (image.isEmpty())
            held_.remove(list);
        else
            held_.insert(list, image);
    }
    // The image of `rows` as just read, made from a copy of them when a save
    // first asks: most lists read are never saved, and a copy costs less
    // than the image. `image` is the data class's savedImage.
    template <class Row, class Image>
    void keepRead(const void* list, const std::vector<std::unique_ptr<Row>>& rows, Image image)
    {
        auto copy = std::make_shared<std::vector<std::unique_ptr<Row>>>();
        copy->reserve(rows.size());
        for (const auto& r : rows)
            copy->push_back(std::make_unique<Row>(*r));
        held_.remove(list);
        later_.insert(list, [copy, image] { return image(*copy); });
    }
    void forget(const void* list)
    {
        held_.remove(list);
        later_.remove(list);
    }
    void clear()
    {
        held_.clear();
        later_.clear();
    }
    bool unchanged(const void* list, const QByteArray& image) const
    {
        if (const auto l = later_.constFind(list); l != later_.constEnd()) {
            const QByteArray made = (*l)();
            later_.remove(list);
            if (!made.isEmpty())
                held_.insert(list, made);
        }
        const auto it = held_.constFind(list);
        return !image.isEmpty() && it != held_.constEnd() && *it == image;
    }

private:
    mutable QHash<const void*, QByteArray> held_;
    mutable QHash<const void*, std::function<QByteArray()>> later_;
};

} // namespace kelpo
