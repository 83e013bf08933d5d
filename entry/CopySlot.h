#pragma once
// The identity of the row a page copied: the series it belongs to and its id
// within the series. A list position would name another row after a delete
// or in another series.
#include <QString>

namespace kelpo {

struct CopySlot {
    QString series;
    QString id;
    bool isEmpty() const { return id.isEmpty(); }
    void clear()
    {
        series.clear();
        id.clear();
    }
};

} // namespace kelpo
