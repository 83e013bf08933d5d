#pragma once
// Where widgets sit within a page, to check that a choice moves nothing.
#include <QList>
#include <QRect>
#include <QWidget>

namespace testsupport {

inline QList<QRect> placesIn(const QWidget* page, const QList<QWidget*>& widgets)
{
    QList<QRect> out;
    for (const QWidget* w : widgets)
        out << QRect(w->mapTo(page, QPoint()), w->size());
    return out;
}

} // namespace testsupport
