/*
 * Holds the grid's texts and objects in a map of rows to columns, and the column settings and cell
 * colours in vectors sized by the counts. The setters for texts and objects finish with prune, so
 * a stored cell has a text or a valid object and no stored row is empty. Changing a count resizes
 * the vectors and leaves the map alone. Moving a column or row renumbers map keys with movedIndex,
 * which sends no two positions to the same place.
 */
#include "controls/AlignGridStore.h"

#include <algorithm>
#include <stdexcept>

namespace kelpo {

namespace {
[[noreturn]] void indexError()
{
    throw std::out_of_range("Grid index out of range");
}
} // namespace

// With from 1 and to 3, position 1 becomes 3, 2 becomes 1, 3 becomes 2, and 0 and 4 stay. With
// from 3 and to 1, 3 becomes 1, 1 becomes 2 and 2 becomes 3.
int movedIndex(int i, int from, int to)
{
    if (i == from)
        return to;
    if (from < to && i > from && i <= to)
        return i - 1;
    if (from > to && i >= to && i < from)
        return i + 1;
    return i;
}

AlignGridStore::AlignGridStore(int colCount, int rowCount, const NewColumn& defaults)
{
    // Must be set before setColCount, which gives each new column a colour list of rowCount_
    // entries.
    rowCount_ = std::max(1, rowCount);
    setColCount(colCount, defaults);
}

void AlignGridStore::setColCount(int n, const NewColumn& defaults)
{
    n = std::max(1, n);
    const int old = colCount();
    if (n == old)
        return;
    // Shrinking drops the settings and colours of the columns cut off, and the loop below then
    // does not run. Growing keeps the old columns and fills in just the new ones.
    columns_.resize(size_t(n));
    cellColors_.resize(size_t(n));
    for (int c = old; c < n; ++c) {
        GridColumnState& s = columns_[size_t(c)];
        s = GridColumnState();
        s.color = defaults.color;
        s.editing = defaults.editing;
        s.font = defaults.font;
        cellColors_[size_t(c)].assign(size_t(rowCount_), QColor());
    }
}

void AlignGridStore::setRowCount(int n)
{
    n = std::max(1, n);
    if (n == rowCount_)
        return;
    // Rows that remain keep their colours; added rows start with an invalid colour, meaning none
    // of their own.
    for (auto& col : cellColors_)
        col.resize(size_t(n), QColor());
    rowCount_ = n;
}

void AlignGridStore::checkCol(int col) const
{
    if (col < 0 || col >= colCount())
        indexError();
}

void AlignGridStore::checkCell(int col, int row) const
{
    if (col < 0 || row < 0)
        indexError();
}

AlignGridStore::Cell* AlignGridStore::find(int col, int row)
{
    auto r = cells_.find(row);
    if (r == cells_.end())
        return nullptr;
    auto c = r->second.find(col);
    return c == r->second.end() ? nullptr : &c->second;
}

const AlignGridStore::Cell* AlignGridStore::find(int col, int row) const
{
    // The cast is sound because the other find only looks up and never inserts.
    return const_cast<AlignGridStore*>(this)->find(col, row);
}

void AlignGridStore::prune(int col, int row)
{
    auto r = cells_.find(row);
    if (r == cells_.end())
        return;
    auto c = r->second.find(col);
    // A cell goes only when it has neither text nor object, so emptying the text of a cell with an
    // object keeps the cell. The row goes with its last cell.
    if (c != r->second.end() && c->second.text.isEmpty() && !c->second.object.isValid())
        r->second.erase(c);
    if (r->second.empty())
        cells_.erase(r);
}

QString AlignGridStore::cell(int col, int row) const
{
    checkCell(col, row);
    const Cell* c = find(col, row);
    return c ? c->text : QString();
}

void AlignGridStore::setCell(int col, int row, const QString& text)
{
    checkCell(col, row);
    // An empty text creates no entry for an unset cell. Written to an existing cell it leaves an
    // entry that prune then removes if there is no object.
    if (Cell* c = find(col, row))
        c->text = text;
    else if (!text.isEmpty())
        cells_[row][col].text = text;
    prune(col, row);
}

void AlignGridStore::clearTexts(int fromRow)
{
    // The loop headers have no increment because erase already returns the next iterator; stepping
    // on from an erased entry would be invalid. A negative fromRow starts at row 0.
    for (auto r = cells_.lower_bound(std::max(0, fromRow)); r != cells_.end();) {
        for (auto c = r->second.begin(); c != r->second.end();) {
            c->second.text.clear();
            c = c->second.object.isValid() ? std::next(c) : r->second.erase(c);
        }
        r = r->second.empty() ? cells_.erase(r) : std::next(r);
    }
}

QVariant AlignGridStore::object(int col, int row) const
{
    checkCell(col, row);
    const Cell* c = find(col, row);
    return c ? c->object : QVariant();
}

void AlignGridStore::setObject(int col, int row, const QVariant& obj)
{
    checkCell(col, row);
    if (Cell* c = find(col, row))
        c->object = obj;
    else if (obj.isValid())
        cells_[row][col].object = obj;
    prune(col, row);
}

void AlignGridStore::toggleCheck(int row)
{
    // An unset cell reads as the empty text, not as "0", so its first toggle stores "0" and its
    // second "1".
    setCell(0, row, cell(0, row) == QLatin1String("0") ? QStringLiteral("1") : QStringLiteral("0"));
}

GridColumnState& AlignGridStore::column(int col)
{
    checkCol(col);
    return columns_[size_t(col)];
}

const GridColumnState& AlignGridStore::column(int col) const
{
    checkCol(col);
    return columns_[size_t(col)];
}

QColor AlignGridStore::cellColor(int col, int row) const
{
    checkCol(col);
    if (row < 0 || row >= rowCount_)
        indexError();
    return cellColors_[size_t(col)][size_t(row)];
}

void AlignGridStore::setCellColor(int col, int row, const QColor& c)
{
    checkCol(col);
    if (row < 0 || row >= rowCount_)
        indexError();
    cellColors_[size_t(col)][size_t(row)] = c;
}

void AlignGridStore::initCellColors()
{
    for (auto& col : cellColors_)
        std::fill(col.begin(), col.end(), QColor());
}

void AlignGridStore::followEditingOption(bool goEditing)
{
    // Columns with editChange set keep their own value.
    for (auto& s : columns_)
        if (!s.editChange)
            s.editing = goEditing;
}

void AlignGridStore::moveColumn(int from, int to)
{
    checkCol(from);
    checkCol(to);
    if (from == to)
        return;
    // The travelling settings.
    GridColumnState moving = columns_[size_t(from)];
    // Each place takes the settings of its neighbour on the side of `to`. From 1 to 3, column 1
    // takes those of 2, column 2 those of 3, and column 3 the saved copy, which is needed because
    // the first step overwrites column 1.
    const int step = from < to ? 1 : -1;
    for (int c = from; c != to; c += step) {
        GridColumnState& dst = columns_[size_t(c)];
        const GridColumnState& src = columns_[size_t(c + step)];
        dst.alignment = src.alignment;
        dst.color = src.color;
        dst.editing = src.editing;
        dst.editChange = src.editChange;
    }
    GridColumnState& last = columns_[size_t(to)];
    last.alignment = moving.alignment;
    last.color = moving.color;
    last.editing = moving.editing;
    last.editChange = moving.editChange;

    // The texts of every stored row, also rows beyond the row count.
    const int lo = std::min(from, to), hi = std::max(from, to);
    for (auto& [row, cols] : cells_) {
        // The affected cells are taken out first and put back afterwards, because renumbering in
        // place could meet a key still in use. From 0 to 2, stored columns 0, 1 and 5 become 2, 0
        // and 5.
        std::map<int, Cell> moved;
        for (auto it = cols.lower_bound(lo); it != cols.end() && it->first <= hi;)
        {
            moved.emplace(movedIndex(it->first, from, to), std::move(it->second));
            it = cols.erase(it);
        }
        for (auto& [c, cell] : moved)
            cols.emplace(c, std::move(cell));
    }
}

void AlignGridStore::moveRow(int from, int to)
{
    // Both places must lie within the row count, so rows stored beyond it keep their numbers.
    if (from < 0 || to < 0 || from >= rowCount_ || to >= rowCount_)
        indexError();
    if (from == to)
        return;
    const int lo = std::min(from, to), hi = std::max(from, to);
    std::map<int, std::map<int, Cell>> moved;
    for (auto it = cells_.lower_bound(lo); it != cells_.end() && it->first <= hi;) {
        // The row's whole column map moves under its new key, so its texts and objects travel
        // together without touching single cells.
        moved.emplace(movedIndex(it->first, from, to), std::move(it->second));
        it = cells_.erase(it);
    }
    for (auto& [r, cols] : moved)
        cells_.emplace(r, std::move(cols));
}

} // namespace kelpo
