#include "entry/pages/GridLayout.h"

#include "controls/TAlignStringGrid.h"

#include <QEvent>
#include <QFontMetrics>
#include <QLabel>

#include <algorithm>
#include <climits>
#include <cmath>

namespace kelpo {

GridColumn GridColumn::id()
{
    return GridColumn{};
}

GridColumn GridColumn::share(double fraction, const QLabel* label)
{
    GridColumn c;
    c.width = Width::Fraction;
    c.fraction = fraction;
    c.label = label;
    return c;
}

GridColumn GridColumn::share(double fraction, const QString& header)
{
    GridColumn c = share(fraction, nullptr);
    c.header = header;
    return c;
}

GridColumn GridColumn::fixed(int pixels, const QLabel* label)
{
    GridColumn c;
    c.width = Width::Pixels;
    c.pixels = pixels;
    c.label = label;
    return c;
}

GridColumn GridColumn::fixed(int pixels, const QString& header)
{
    GridColumn c = fixed(pixels, nullptr);
    c.header = header;
    return c;
}

GridColumn GridColumn::keepingHeader() const
{
    GridColumn c = *this;
    c.keepHeader = true;
    return c;
}

namespace {

QString headerOf(const GridColumn& c)
{
    return c.label ? c.label->text() : c.header;
}

// The first column that is shown and whose header the layout sets; -1 when none.
int firstVisible(const std::vector<GridColumn>& columns)
{
    for (size_t i = 0; i < columns.size(); ++i)
        if (columns[i].width != GridColumn::Width::Id && !columns[i].keepHeader)
            return int(i);
    return -1;
}

} // namespace

namespace {

// Keeps the share columns of a grid at their fractions of the client width
// when the grid changes size, also when it was filled while hidden.
class ShareKeeper : public QObject {
public:
    ShareKeeper(TAlignStringGrid& grid) : QObject(&grid), grid_(grid), viewport_(grid.viewport())
    {
        viewport_->installEventFilter(this);
    }
    std::vector<GridColumn> columns;

    // A share column is never narrower than the longest text of its lines
    // (a date is not cut to "10.03.202"); lines that wrap keep the share.
    void resize()
    {
        const int client = grid_.ClientWidth();
        const QFontMetrics metrics(grid_.font());
        for (size_t i = 0; i < columns.size() && int(i) < grid_.ColCount(); ++i) {
            if (columns[i].width != GridColumn::Width::Fraction)
                continue;
            const int col = int(i);
            int width = shareWidth(columns[i].fraction, client);
            if (!grid_.ColMultiLine(col))
                for (int r = 1; r < grid_.RowCount(); ++r)
                    width = std::max(width, metrics.horizontalAdvance(grid_.Cells(col, r)) + 8);
            if (grid_.ColWidths(col) != width)
                grid_.setColWidths(col, width);
        }
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        // Before each paint too: the lines are filled after the layout. The
        // grid is asked nothing for other events: the viewport's hide event
        // comes while the grid is destroyed, when it is a grid no more.
        if ((event->type() == QEvent::Resize || event->type() == QEvent::Paint) && watched == viewport_)
            resize();
        return false;
    }

private:
    TAlignStringGrid& grid_;
    QObject* viewport_;
};

} // namespace

int shareWidth(double fraction, int clientWidth)
{
    return int(std::trunc(fraction * clientWidth));
}

void GridLayout::apply(TAlignStringGrid& grid) const
{
    if (columns.empty())
        return;
    grid.setColCount(int(columns.size()));
    if (grid.RowCount() < 1)
        grid.setRowCount(1);
    if (defaultRowHeight > 0)
        grid.setDefaultRowHeight(defaultRowHeight); // resets every line
    grid.setRowHeights(0, headerRowHeight > 0 ? headerRowHeight : grid.DefaultRowHeight());

    const int client = grid.ClientWidth();
    for (size_t i = 0; i < columns.size(); ++i) {
        const GridColumn& c = columns[i];
        const int col = int(i);
        switch (c.width) {
        case GridColumn::Width::Id:
            grid.setColWidths(col, 1);
            break;
        case GridColumn::Width::Fraction:
            grid.setColWidths(col, shareWidth(c.fraction, client));
            break;
        case GridColumn::Width::Pixels:
            grid.setColWidths(col, c.pixels);
            break;
        }
        if (!c.keepHeader)
            grid.setCells(col, 0, c.width == GridColumn::Width::Id ? QString() : headerOf(c));
    }
    ShareKeeper* keeper = nullptr;
    for (QObject* child : grid.children())
        if ((keeper = dynamic_cast<ShareKeeper*>(child)))
            break;
    if (!keeper)
        keeper = new ShareKeeper(grid);
    keeper->columns = columns;
}

bool GridLayout::isCurrent(const TAlignStringGrid& grid) const
{
    if (grid.ColCount() != int(columns.size()) || grid.RowCount() < 1)
        return false;
    const int c = firstVisible(columns);
    return c < 0 || grid.Cells(c, 0) == headerOf(columns[size_t(c)]);
}

bool GridLayout::applyIfChanged(TAlignStringGrid& grid) const
{
    if (isCurrent(grid))
        return false;
    apply(grid);
    return true;
}

int wrappedLineHeight(const QFontMetrics& metrics, const QString& text, int columnWidth,
                      int defaultRowHeight)
{
    const QRect box(0, 0, std::max(columnWidth - 5, 1), INT_MAX / 4);
    // An empty text still takes one line, as the window's text measurement does.
    const int textHeight = text.isEmpty()
                               ? metrics.height()
                               : metrics.boundingRect(box, Qt::TextWordWrap, text).height();
    return std::max(defaultRowHeight, textHeight + 5);
}

void fitLineHeights(TAlignStringGrid& grid, int column)
{
    const QFontMetrics metrics(grid.font());
    const int width = grid.ColWidths(column);
    for (int r = 0; r < grid.RowCount(); ++r)
        grid.setRowHeights(r, wrappedLineHeight(metrics, grid.Cells(column, r), width,
                                                grid.DefaultRowHeight()));
}

} // namespace kelpo
