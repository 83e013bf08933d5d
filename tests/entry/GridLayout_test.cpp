/*
 * Checks how a grid layout turns column descriptions into widths, header texts and row heights,
 * and how line heights follow wrapped text. One fixture holds a shown grid, three labels and a
 * layout that points at those labels, so a test can change a label and see whether the next pass
 * picks it up. Shares are computed from the grid's client width, so the expected widths are worked
 * out from the live grid instead of being written as pixels.
 */
#include "entry/pages/GridLayout.h"

#include "controls/TAlignStringGrid.h"
#include "tests/support/QtPrinters.h"

#include <gtest/gtest.h>

#include <QFontMetrics>
#include <QLabel>

using namespace kelpo;

namespace {

TEST(GridLayoutTest, ShareWidthCutsToWholePixels)
{
    struct Case {
        double fraction;
        int client;
        int width;
    };
    // The product is cut, not rounded: 0.15 of 517 is 77.55 and gives 77, and 0.05 of 99 is 4.95
    // and gives 4. A client width of 0 gives 0.
    const Case cases[] = {
        {0.15, 517, 77}, {0.6, 517, 310}, {0.1, 500, 50}, {0.05, 99, 4}, {0.35, 0, 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(shareWidth(c.fraction, c.client), c.width) << c.fraction << " of " << c.client;
}

struct GridFixture : ::testing::Test {
    void SetUp() override
    {
        grid.setScrollBars(TAlignStringGrid::ssNone);
        grid.resize(620, 300);
        grid.show();
        number.setText("No.");
        kind.setText("Kind");
        name.setText("Name");
        // The labels are handed over by address, so their text is read when the layout is applied,
        // not here. Columns 0 and 1 are ids, which makes column 2 the first visible one.
        layout.columns = {GridColumn::id(), GridColumn::id(),
                          GridColumn::share(0.1, &number), GridColumn::share(0.15, &kind),
                          GridColumn::fixed(70, "Start"), GridColumn::share(0.6, &name),
                          GridColumn::share(0.05, "unchanged").keepingHeader()};
        layout.defaultRowHeight = 21;
        layout.headerRowHeight = 42;
    }
    TAlignStringGrid grid;
    QLabel number, kind, name;
    GridLayout layout;
};

TEST_F(GridFixture, WidthsHeadersAndRowHeights)
{
    grid.setRowCount(3);
    // Written before the layout runs: column 6 keeps its header, so this text must survive and
    // "unchanged" must not appear.
    grid.setCells(6, 0, "own header");
    layout.apply(grid);

    const int client = grid.ClientWidth();
    ASSERT_GT(client, 500);
    ASSERT_EQ(grid.ColCount(), 7);
    const int widths[] = {1, 1, shareWidth(0.1, client), shareWidth(0.15, client), 70,
                          shareWidth(0.6, client), shareWidth(0.05, client)};
    const char* headers[] = {"", "", "No.", "Kind", "Start", "Name", "own header"};
    for (int c = 0; c < 7; ++c) {
        EXPECT_EQ(grid.ColWidths(c), widths[c]) << c;
        EXPECT_EQ(grid.Cells(c, 0), QString(headers[c])) << c;
    }
    EXPECT_EQ(grid.DefaultRowHeight(), 21);
    EXPECT_EQ(grid.RowHeights(0), 42);
    EXPECT_EQ(grid.RowHeights(2), 21);
}

TEST_F(GridFixture, RelayoutOnlyWhenTheFirstVisibleHeaderDiffers)
{
    EXPECT_TRUE(layout.applyIfChanged(grid)) << "first fill";
    EXPECT_FALSE(layout.applyIfChanged(grid)) << "nothing changed";

    // The odd width is a marker: a new layout pass would reset it to the 0.6 share.
    grid.setColWidths(5, 3);
    kind.setText("Art"); // a later column's label alone does not trigger it
    EXPECT_FALSE(layout.applyIfChanged(grid));
    EXPECT_EQ(grid.Cells(3, 0), "Kind");

    number.setText("Nr."); // another language
    EXPECT_TRUE(layout.applyIfChanged(grid));
    EXPECT_EQ(grid.Cells(2, 0), "Nr.");
    EXPECT_EQ(grid.Cells(3, 0), "Art");
    EXPECT_EQ(grid.ColWidths(5), shareWidth(0.6, grid.ClientWidth()));

    // The header "Nr." still matches here, so the column count alone has to cause the new layout.
    grid.setColCount(3);
    EXPECT_TRUE(layout.applyIfChanged(grid)) << "another column count";
    EXPECT_EQ(grid.ColCount(), 7);
}

TEST_F(GridFixture, WrappedLineHeights)
{
    layout.apply(grid);
    grid.setRowCount(4);
    const QFontMetrics fm(grid.font());
    const int line = fm.height();
    // One line plus its 5 pixels must stay below the default of 30, or the short rows would not
    // show that the default wins.
    ASSERT_LT(line + 5, 30);
    grid.setDefaultRowHeight(30);
    grid.setCells(3, 0, "Kind");
    grid.setCells(3, 1, "");
    grid.setCells(3, 2, "short");
    const QString longText =
        "a long description of the location that cannot fit into one line of this column";
    grid.setCells(3, 3, longText);

    fitLineHeights(grid, 3);
    EXPECT_EQ(grid.RowHeights(0), 30) << "header too";
    EXPECT_EQ(grid.RowHeights(1), 30);
    EXPECT_EQ(grid.RowHeights(2), 30);
    const int wrapped = grid.RowHeights(3);
    EXPECT_GE(wrapped, 3 * line + 5);
    // The text has the column width less 5 pixels to wrap in, and the height of 100000 leaves room
    // for every line.
    EXPECT_EQ(wrapped, fm.boundingRect(QRect(0, 0, grid.ColWidths(3) - 5, 100000),
                                       Qt::TextWordWrap, longText).height() + 5);

    // A wider column needs fewer lines; a text shorter than the default row
    // keeps the default, an empty one measures one line.
    EXPECT_LT(wrappedLineHeight(fm, longText, 2000, 0), wrapped);
    EXPECT_EQ(wrappedLineHeight(fm, "x", 200, 40), 40);
    EXPECT_EQ(wrappedLineHeight(fm, "", 200, 0), line + 5);
}

} // namespace
