/*
 * Makes a scroll area move a fixed step per wheel notch and take focus on a mouse press, through
 * an event filter on its viewport.
 */
#include "entry/pages/ScrollBoxSteps.h"

#include <QEvent>
#include <QScrollArea>
#include <QScrollBar>
#include <QWheelEvent>

namespace kelpo {

namespace {

class ScrollBoxSteps : public QObject {
public:
    explicit ScrollBoxSteps(QScrollArea* box) : QObject(box), box_(box) {}

protected:
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() == QEvent::MouseButtonPress) {
            box_->setFocus(Qt::MouseFocusReason);
            return false;
        }
        if (event->type() != QEvent::Wheel)
            return false;
        // Fine-grained wheels send parts of a notch: they add up.
        rest_ += static_cast<QWheelEvent*>(event)->angleDelta().y();
        // Division truncates toward zero, so the remainder keeps its sign: 200 gives one notch and
        // leaves 80, -200 gives -1 and -80.
        const int notches = rest_ / 120;
        rest_ -= notches * 120;
        QScrollBar* bar = box_->verticalScrollBar();
        bar->setValue(bar->value() - notches * kScrollBoxWheelStep);
        // Consumed, or the scroll area would scroll by its own step too.
        return true;
    }

private:
    QScrollArea* box_;
    int rest_ = 0;
};

} // namespace

void stepScrollBox(QScrollArea* box)
{
    if (!box)
        return;
    // The box owns the filter as its QObject parent.
    box->viewport()->installEventFilter(new ScrollBoxSteps(box));
}

} // namespace kelpo
