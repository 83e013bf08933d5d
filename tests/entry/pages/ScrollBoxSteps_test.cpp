// The wheel and the click of the pages' scroll boxes.
#include "entry/pages/ScrollBoxSteps.h"

#include <QApplication>
#include <QLineEdit>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>
#include <QVBoxLayout>
#include <QWheelEvent>
#include <gtest/gtest.h>

namespace {

// Sends one wheel event with an empty pixel delta, so the movement is carried by the angle delta
// alone. sendEvent delivers at once, so the scroll bar can be read as soon as this returns.
void wheel(QWidget* over, int delta)
{
    QWheelEvent e(QPointF(5, 5), over->mapToGlobal(QPointF(5, 5)), QPoint(), QPoint(0, delta), Qt::NoButton,
                  Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(over, &e);
}

TEST(ScrollBoxStepsTest, TenPixelsPerNotch)
{
    QScrollArea box;
    auto* inner = new QWidget;
    // Far taller than the 200 pixel box, which gives the bar room for the start values of 20 and
    // 50.
    inner->setMinimumHeight(2000);
    auto* edit = new QLineEdit(inner);
    edit->move(10, 100);
    box.setWidget(inner);
    box.resize(300, 200);
    kelpo::stepScrollBox(&box);
    box.show();
    QApplication::processEvents();
    QScrollBar* bar = box.verticalScrollBar();

    struct Case {
        const char* name;
        int start;
        std::vector<int> deltas;   // wheel deltas in a row; -120 is a notch down
        int position;
    } cases[] = {
        {"a notch down", 0, {-120}, 10},
        {"three notches down", 0, {-360}, 30},
        {"a notch up", 50, {120}, 40},
        {"up at the top", 0, {120}, 0},
        {"half notches add up", 0, {-60, -60, -60}, 10},
        {"back and forth", 20, {-120, 120}, 20},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        bar->setValue(c.start);
        for (int d : c.deltas)
            wheel(box.viewport(), d);
        EXPECT_EQ(bar->value(), c.position);
        // Only the half-notch case has three deltas: 3 x -60 is -180, one full notch and -60 left
        // over. A fourth -60 completes that notch, so the next case starts from zero. The others
        // get a delta of 0.
        wheel(box.viewport(), c.deltas.size() == 3 ? -60 : 0);   // leave no half notch behind
    }
    // A click into the box gives it the focus.
    edit->setFocus();
    QTest::mouseClick(box.viewport(), Qt::LeftButton, {}, QPoint(250, 150));
    EXPECT_TRUE(box.hasFocus() || QApplication::focusWidget() == &box || box.focusWidget() == &box);
}

} // namespace
