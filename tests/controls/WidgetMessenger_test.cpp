// Where a box goes: over the window the user works in, also while the focus
// moves and no window is active, never over a window that was used earlier.
#include "controls/WidgetMessenger.h"

#include <QApplication>
#include <QDialog>
#include <QTest>
#include <QWidget>
#include <QWindow>
#include <gtest/gtest.h>

namespace {

QWindow* transientOf(QWidget& box)
{
    return box.windowHandle() ? box.windowHandle()->transientParent() : nullptr;
}

void activate(QWidget& w)
{
    w.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&w));
}

TEST(WorkingWindow, BoxGoesOverTheWindowInUse)
{
    kelpo::WidgetMessenger::trackWorkingWindow();
    QWidget start, entry, popup(nullptr, Qt::Popup);
    start.setWindowTitle(QStringLiteral("start"));
    entry.setWindowTitle(QStringLiteral("entry"));
    start.show();
    entry.show();
    QDialog box;

    ASSERT_NO_FATAL_FAILURE(activate(start));
    EXPECT_EQ(kelpo::WidgetMessenger::placeOverWorkingWindow(box), &start);
    EXPECT_EQ(transientOf(box), start.windowHandle()) << "the login box";

    ASSERT_NO_FATAL_FAILURE(activate(entry));
    EXPECT_EQ(kelpo::WidgetMessenger::placeOverWorkingWindow(box), &entry);
    EXPECT_EQ(transientOf(box), entry.windowHandle());

    // A focus change under way: no window is active, the box still belongs
    // to the entry window and not to the start window of the earlier box.
    QApplication::setActiveWindow(nullptr);
    ASSERT_EQ(QApplication::activeWindow(), nullptr);
    EXPECT_EQ(kelpo::WidgetMessenger::placeOverWorkingWindow(box), &entry);
    EXPECT_EQ(transientOf(box), entry.windowHandle());

    // A popup is never a box's window, nor the box itself, nor a hidden one.
    popup.show();
    EXPECT_EQ(kelpo::WidgetMessenger::workingWindow(), &entry);
    EXPECT_EQ(kelpo::WidgetMessenger::workingWindow(&entry), &start);
    popup.hide();
    entry.hide();
    EXPECT_EQ(kelpo::WidgetMessenger::workingWindow(), &start);
}

} // namespace
