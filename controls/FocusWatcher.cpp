#include "controls/FocusWatcher.h"

#include <QApplication>
#include <QWidget>

namespace kelpo {

FocusWatcher::FocusWatcher(QWidget* target)
    : QObject(target)
    , target_(target)
{
    connect(qApp, &QApplication::focusChanged, this, &FocusWatcher::onFocusChanged);
}

bool FocusWatcher::contains(const QWidget* w) const
{
    return w && (w == target_ || target_->isAncestorOf(w));
}

void FocusWatcher::onFocusChanged(QWidget*, QWidget*)
{
    // A handler of an earlier watcher may already have moved the focus on;
    // judge the focus as it is, not as this (late) notification reports it.
    QWidget* now = QApplication::focusWidget();
    if (!now || now->window() != target_->window())
        return;
    QWidget* prev = lastInWindow_.data();
    lastInWindow_ = now;
    if (prev == now)
        return;
    const bool wasIn = contains(prev);
    const bool isIn = contains(now);
    if (wasIn && !isIn)
        emit exited();
    else if (!wasIn && isIn)
        emit entered();
}

} // namespace kelpo
