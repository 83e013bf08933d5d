#pragma once
// What the aligned string grid keeps, apart from drawing and geometry: the
// sparse cell texts and objects, the per-column settings and the per-cell
// colours. Cell texts live independently of the column and row counts, so a
// grid that shrinks and grows again shows its old texts; the per-column and
// per-cell settings follow the counts, new ones taking the defaults.
#include <QColor>
#include <QFont>
#include <QString>
#include <QVariant>

#include <map>
#include <vector>

namespace kelpo {

enum TColAlignment { tcaLeftJustify, tcaRightJustify, tcaCenter };

// New index of position i when the item at `from` moves to `to` (the
// columns and rows of the grid and its store move by the same rule).
int movedIndex(int i, int from, int to);

struct GridColumnState {
    TColAlignment alignment = tcaLeftJustify;
    QColor color;             // background of the column's data cells
    bool editing = false;     // the column can be edited
    bool editChange = false;  // editing was set per column, no longer follows the options
    QFont font;               // kept and returned only
    bool multiLine = false;
};

class AlignGridStore {
public:
    // Defaults that a column takes when it comes into being.
    struct NewColumn {
        QColor color;
        bool editing = false;
        QFont font;
    };

    AlignGridStore(int colCount, int rowCount, const NewColumn& defaults);

    int colCount() const { return int(columns_.size()); }
    int rowCount() const { return rowCount_; }
    // Counts below 1 become 1.
    void setColCount(int n, const NewColumn& defaults);
    void setRowCount(int n);

    // Any non-negative index; an unset cell reads as the empty text.
    QString cell(int col, int row) const;
    void setCell(int col, int row, const QString& text);
    // The texts of every row from `fromRow` on emptied (objects stay).
    void clearTexts(int fromRow);
    QVariant object(int col, int row) const;
    void setObject(int col, int row, const QVariant& obj);

    // Column 0 toggles as a check cell: "0" becomes "1", anything else "0".
    void toggleCheck(int row);

    // Indexes outside the counts throw std::out_of_range.
    GridColumnState& column(int col);
    const GridColumnState& column(int col) const;
    QColor cellColor(int col, int row) const;   // invalid QColor = none of its own
    void setCellColor(int col, int row, const QColor& c);
    void initCellColors();

    // Every column whose editability was not set per column follows goEditing.
    void followEditingOption(bool goEditing);

    // Moves a column (row) to another place, those between shifting by one.
    // Texts and objects travel, over all stored rows (columns); of the column
    // settings alignment, colour, editability and its per-column flag travel,
    // while font, multi-line flag and cell colours stay with the position.
    void moveColumn(int from, int to);
    void moveRow(int from, int to);

    // Drops every text and object.
    void clearCells() { cells_.clear(); }

private:
    struct Cell {
        QString text;
        QVariant object;
    };
    void checkCol(int col) const;
    void checkCell(int col, int row) const;
    Cell* find(int col, int row);
    const Cell* find(int col, int row) const;
    void prune(int col, int row);

    std::vector<GridColumnState> columns_;
    int rowCount_ = 0;
    std::vector<std::vector<QColor>> cellColors_;  // [col][row]
    std::map<int, std::map<int, Cell>> cells_;     // row -> col -> cell
};

} // namespace kelpo
