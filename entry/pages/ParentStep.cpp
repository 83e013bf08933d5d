/*
 * Moves a page to a neighbouring parent record; the hook runs first, and count and position are
 * read only after it, since it may change both.
 */
#include "entry/pages/ParentStep.h"
#include "core/DbErrors.h"

#include "platform/Abort.h"
#include "platform/Messenger.h"

#include <QAbstractButton>

#include <exception>

namespace kelpo {

void ParentStep::step(int delta, QObject* sender)
{
    try {
        if (before)
            before(sender);
        const int n = count();
        if (n == 0)
            return;
        // At position 3 of 3, delta 1 gives 4: nothing loads, only the buttons are refreshed.
        const int to = position() + delta;
        if (to >= 1 && to <= n)
            go(to);
        enableButtons();
    } catch (const SilentAbort&) {
    } catch (const std::exception& e) {
        showError(e);
    }
}

void ParentStep::enableButtons()
{
    const int p = position(), n = count();
    if (up)
        up->setEnabled(p < n);
    if (down)
        down->setEnabled(p > 1);
}

} // namespace kelpo
