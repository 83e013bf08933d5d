#pragma once
// The order step of a sub-record page over its parent list (the RMM page's
// location, the worker-times page's worker): the page's commit and save run
// first, then the parent before or after the shown one is loaded, and the
// two order buttons follow the new position. A save that fails stops the
// step silently; any other error is shown.
#include <QString>
#include <functional>

class QAbstractButton;
class QObject;

namespace kelpo {

struct ParentStep {
    std::function<int()> count;            // parents in the list
    std::function<int()> position;         // the shown parent, 1-based
    std::function<void(QObject* sender)> before; // commit and save
    std::function<void(int position)> go;  // loads the parent at that position
    QAbstractButton* down = nullptr;       // enabled while a parent is before
    QAbstractButton* up = nullptr;         // enabled while a parent is after

    void step(int delta, QObject* sender);
    void enableButtons();
};

} // namespace kelpo
