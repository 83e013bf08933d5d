/*
 * Fills a combo box twice per case and tells from the model's rowsRemoved signal whether the
 * second fill emptied it first. Either way the box must end up holding the case's items, in count,
 * text, data type and value.
 */
#include "entry/pages/ComboItems.h"

#include <gtest/gtest.h>

#include <QComboBox>
#include <QSignalSpy>

using namespace kelpo;

namespace {

// A box filled with Red (1) and Green (2), then given other items: filled
// anew unless the items are the same in text, data, data type and order.
TEST(ComboItemsTest, RefilledOnlyForOtherItems)
{
    const ComboItems held{{QStringLiteral("Red"), 1}, {QStringLiteral("Green"), 2}};
    struct Case {
        const char* what;
        ComboItems items;
        bool refilled;
    };
    const Case cases[] = {
        {"the same", held, false},
        {"another text", {{QStringLiteral("Red"), 1}, {QStringLiteral("Lime"), 2}}, true},
        {"another code", {{QStringLiteral("Red"), 1}, {QStringLiteral("Green"), 3}}, true},
        {"the code as text", {{QStringLiteral("Red"), 1}, {QStringLiteral("Green"), QStringLiteral("2")}}, true},
        {"the code as a long", {{QStringLiteral("Red"), 1}, {QStringLiteral("Green"), qint64(2)}}, true},
        {"another order", {{QStringLiteral("Green"), 2}, {QStringLiteral("Red"), 1}}, true},
        {"one more", {{QStringLiteral("Red"), 1}, {QStringLiteral("Green"), 2}, {QStringLiteral("Blue"), 4}}, true},
        {"none", {}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        QComboBox box;
        setComboItems(&box, held);
        box.setCurrentIndex(1);
        // Watched only after the first fill, so that a removal counted here comes from the second
        // setComboItems.
        QSignalSpy removed(box.model(), &QAbstractItemModel::rowsRemoved);
        setComboItems(&box, c.items);
        EXPECT_EQ(removed.count() > 0, c.refilled);
        EXPECT_TRUE(holdsItems(&box, c.items));
        // Stops the test on a wrong count, since the loop below uses the box's row numbers to
        // index c.items.
        ASSERT_EQ(box.count(), c.items.size());
        for (int i = 0; i < box.count(); ++i) {
            EXPECT_EQ(box.itemText(i), c.items[i].first);
            // The value check alone would miss the type: QVariants of int 2 and qint64 2 compare
            // equal.
            EXPECT_EQ(box.itemData(i).metaType(), c.items[i].second.metaType());
            EXPECT_EQ(box.itemData(i), c.items[i].second);
        }
    }
}

} // namespace
