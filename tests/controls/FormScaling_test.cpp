/*
 * Checks that one whole percentage, derived from the design size and the target size, is applied
 * to a window and everything in it. A builder lambda makes the same form for two cases: a target
 * equal to the design size, which must change nothing, and one of half that size. Both cases
 * compare geometry and the fonts that are set or inherited.
 */
#include "controls/FormScaling.h"
#include "tests/support/QtPrinters.h"

#include <gtest/gtest.h>

#include <QLabel>
#include <QLayout>
#include <QVBoxLayout>
#include <QWidget>

// The window, the controls placed in it and the fonts set on them follow the
// percentage; a font that is only inherited is not scaled a second time.
TEST(ScaleFormToScreenTest, ScalesTheWindowAndItsControls)
{
    auto build = [](QWidget& form, QLabel*& placed, QLabel*& inherits, QWidget*& panel, QLabel*& nested) {
        QFont f = form.font();
        f.setPointSizeF(10);
        form.setFont(f);
        form.resize(1078, 719);
        placed = new QLabel("placed", &form);
        placed->setGeometry(100, 50, 200, 30);
        // Copying the font and giving it its own size turns the inherited 10 points into an
        // explicit 16, so this label has to be scaled by itself.
        QFont big = placed->font();
        big.setPointSizeF(16);
        placed->setFont(big);
        inherits = new QLabel("inherits", &form);
        inherits->setGeometry(400, 300, 120, 40);
        panel = new QWidget(&form);
        panel->setGeometry(600, 400, 400, 200);
        auto* layout = new QVBoxLayout(panel);
        layout->setContentsMargins(10, 20, 10, 20);
        nested = new QLabel("nested", panel);
        layout->addWidget(nested);
    };

    {
        QWidget form;
        QLabel *placed, *inherits, *nested;
        QWidget* panel;
        build(form, placed, inherits, panel, nested);
        EXPECT_EQ(ScaleFormToScreen(&form, 719, 1078, 1078, 719), 100);
        EXPECT_EQ(form.size(), QSize(1078, 719));
        EXPECT_EQ(placed->geometry(), QRect(100, 50, 200, 30));
        EXPECT_EQ(placed->font().pointSizeF(), 16.0);
        EXPECT_EQ(inherits->font().pointSizeF(), 10.0);
    }
    {
        QWidget form;
        QLabel *placed, *inherits, *nested;
        QWidget* panel;
        build(form, placed, inherits, panel, nested);
        // The design size goes in as height, width, but the target as width, height. 539 is half
        // of 1078 and 360 just over half of 719, giving 50.
        EXPECT_EQ(ScaleFormToScreen(&form, 719, 1078, 539, 360), 50);
        EXPECT_EQ(form.size(), QSize(539, 360));
        EXPECT_EQ(placed->geometry(), QRect(50, 25, 100, 15));
        EXPECT_EQ(inherits->geometry(), QRect(200, 150, 60, 20));
        EXPECT_EQ(panel->geometry(), QRect(300, 200, 200, 100));
        EXPECT_EQ(panel->layout()->contentsMargins(), QMargins(5, 10, 5, 10));
        EXPECT_EQ(form.font().pointSizeF(), 5.0);
        EXPECT_EQ(placed->font().pointSizeF(), 8.0);
        EXPECT_EQ(inherits->font().pointSizeF(), 5.0);
        // Inherited through the panel: 10 becomes 5, where a second scaling would give 2.5.
        EXPECT_EQ(nested->font().pointSizeF(), 5.0);
    }
}
