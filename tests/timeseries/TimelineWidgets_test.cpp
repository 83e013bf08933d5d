// The check list of many entries: rows of one size that still show every
// entry whole, whichever entry is the widest.
#include "timeseries/TimelineWidgets.h"

#include <QApplication>
#include <QListWidget>
#include <QScrollBar>
#include <QTest>
#include <gtest/gtest.h>

namespace {

TEST(TimelineWidgets, EqualRowsShowTheWidestEntryWhole)
{
    // The widest is neither the last nor the longest in characters, and
    // entries that differ only in digits count once.
    const QStringList cases[] = {
        {"1: iiiiiiiiiiiiiiii", "2: WWWWWWWWW", "3: ab"},
        {"WWWWWWWW", "iiiiiiiiiiiiiiiiiiiiiiiiiiiiii", "1"},
        {"10: 1.2 Sample point (01.02 10:00-01.02 11:00)", "9: 11.11 Sample point (01.02 10:00-01.02 11:00)",
         "8: 1.1 x"},
    };
    for (const QStringList& texts : cases) {
        QListWidget list;
        list.setFixedWidth(120);
        new kelpo::TEqualRowsDelegate(&list);
        for (const QString& t : texts) {
            auto* item = new QListWidgetItem(t);
            item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
            item->setCheckState(Qt::Checked);
            list.addItem(item);
        }
        list.show();
        QCoreApplication::processEvents();
        list.doItemsLayout();
        const QStyledItemDelegate own;
        QStyleOptionViewItem option;
        option.initFrom(&list);
        const int height = list.visualRect(list.model()->index(0, 0)).height();
        for (int r = 0; r < list.count(); ++r) {
            const QModelIndex index = list.model()->index(r, 0);
            const QRect shown = list.visualRect(index);
            EXPECT_GE(shown.width(), own.sizeHint(option, index).width()) << texts[r].toStdString();
            EXPECT_EQ(shown.height(), height) << texts[r].toStdString();
        }
        // Scrolled to the right end, the widest entry's end is in view.
        EXPECT_GE(list.horizontalScrollBar()->maximum() + list.viewport()->width(),
                  own.sizeHint(option, list.model()->index(int(texts.size()) - 1, 0)).width());
    }
}

} // namespace
