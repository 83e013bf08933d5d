#pragma once
// Tells when the keyboard focus enters or leaves a widget and its children
// within its own window. Focus that goes to another window, a popup or nowhere
// (window deactivation) is no leaving: the move is judged when the focus comes
// back to a widget of this window, against the widget that had it last there.
#include <QObject>
#include <QPointer>

class QWidget;

namespace kelpo {

class FocusWatcher : public QObject {
    Q_OBJECT
public:
    explicit FocusWatcher(QWidget* target);

    bool contains(const QWidget* w) const;

signals:
    void entered();
    void exited();

private:
    void onFocusChanged(QWidget* old, QWidget* now);

    QWidget* target_;
    QPointer<QWidget> lastInWindow_;
};

} // namespace kelpo
