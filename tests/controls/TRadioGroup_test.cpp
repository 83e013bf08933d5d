/*
 * Checks a radio group laid out in columns: how its items, the chosen index and the click signal
 * act on each other when code sets them, when the user clicks, and when the items are given again.
 */
#include "controls/TRadioGroup.h"

#include <QRadioButton>
#include <QSignalSpy>
#include <QTest>
#include <gtest/gtest.h>

namespace {

TEST(TRadioGroupTest, ItemsColumnsIndexAndUserClicks)
{
    kelpo::TRadioGroup group;
    group.setItems({"a", "b", "c", "d", "e"});
    group.setColumns(2);
    group.resize(300, 200);
    group.show();
    EXPECT_EQ(group.ItemIndex(), -1) << "no item until one is chosen";

    // Column by column: three in the first, two in the second.
    const QList<QRadioButton*> b = group.buttons();
    ASSERT_EQ(b.size(), 5);
    // The positions compared below mean something only once the shown group has been laid out.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&group, 60000));
    EXPECT_EQ(b[0]->x(), b[2]->x());
    EXPECT_LT(b[0]->x(), b[3]->x());
    EXPECT_EQ(b[3]->y(), b[0]->y());

    QSignalSpy clicks(&group, &kelpo::TRadioGroup::itemClicked);
    group.setItemIndex(2);
    EXPECT_EQ(group.ItemIndex(), 2);
    group.setItemIndex(-1);
    EXPECT_EQ(group.ItemIndex(), -1);
    // Index 7 lies beyond the last item, 4, and counts as no choice; it is neither an error nor
    // cut down to 4.
    group.setItemIndex(7);
    EXPECT_EQ(group.ItemIndex(), -1);
    EXPECT_EQ(clicks.count(), 0) << "code never signals";

    // The click lands near the left end at half height, on the button's own circle, not in the
    // empty space beside its caption.
    QTest::mouseClick(b[4], Qt::LeftButton, {}, QPoint(5, b[4]->height() / 2));
    EXPECT_EQ(group.ItemIndex(), 4);
    ASSERT_EQ(clicks.count(), 1);
    EXPECT_EQ(clicks[0][0].toInt(), 4);

    // Item 4 was chosen until here; other items drop the choice instead of carrying the index
    // over.
    group.setItems({"x", "y"});
    EXPECT_EQ(group.ItemIndex(), -1);
    EXPECT_EQ(group.buttons().size(), 2);

    // The same items again: the same buttons, none chosen, the captions
    // the items (a caption changed meanwhile goes back).
    const QList<QRadioButton*> kept = group.buttons();
    group.setItemIndex(1);
    kept[0]->setText("changed");
    group.setItems({"x", "y"});
    EXPECT_EQ(group.buttons(), kept);
    EXPECT_EQ(group.ItemIndex(), -1);
    EXPECT_EQ(kept[0]->text(), "x");
    EXPECT_EQ(kept[1]->text(), "y");
    EXPECT_EQ(group.Items(), QStringList({"x", "y"}));
}

} // namespace
