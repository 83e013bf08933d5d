#pragma once
// Layout of the list grids of the entry pages: ids sit in columns 1 pixel
// wide, visible widths are fractions of the grid's client width cut to whole
// pixels (or fixed pixels), headers are the captions of the page's field
// labels. The layout is redone whenever the header of the first visible
// labelled column no longer equals its label's caption (first fill, another
// language). Each line is as high as the default row height or one chosen
// column's text wrapped into that column's width - 5, + 5, whichever is more.
#include <QString>

#include <vector>

class QFontMetrics;
class QLabel;

namespace kelpo {

class TAlignStringGrid;

struct GridColumn {
    enum class Width { Id, Fraction, Pixels };
    Width width = Width::Id;
    double fraction = 0; // of the client width, for Width::Fraction
    int pixels = 1;      // for Width::Pixels
    const QLabel* label = nullptr; // header from its caption when set
    QString header;                // else this fixed header
    bool keepHeader = false;       // leave the header cell as it is

    // A hidden id column, 1 pixel wide, empty header.
    static GridColumn id();
    static GridColumn share(double fraction, const QLabel* label);
    static GridColumn share(double fraction, const QString& header);
    static GridColumn fixed(int pixels, const QLabel* label);
    static GridColumn fixed(int pixels, const QString& header);
    // Returns this column with its header left untouched by the layout.
    GridColumn keepingHeader() const;
};

struct GridLayout {
    std::vector<GridColumn> columns;
    int defaultRowHeight = 0; // 0 keeps the grid's
    int headerRowHeight = 0;  // 0 takes the default row height

    // Column count, widths, header texts and row heights.
    void apply(TAlignStringGrid& grid) const;
    // True while the grid has the layout's column count and its first visible
    // column (the first that is no id column and sets its header) shows the
    // header the layout gives it: its label's caption or its fixed text.
    bool isCurrent(const TAlignStringGrid& grid) const;
    // apply() unless current; true when it laid the grid out.
    bool applyIfChanged(TAlignStringGrid& grid) const;
};

// A fraction of the client width cut to whole pixels.
int shareWidth(double fraction, int clientWidth);

// max(default row height, height of text wrapped into columnWidth - 5, + 5).
int wrappedLineHeight(const QFontMetrics& metrics, const QString& text, int columnWidth,
                      int defaultRowHeight);
// Gives every line of the grid, header included, the wrapped height of its
// text in the column, measured with the grid's font.
void fitLineHeights(TAlignStringGrid& grid, int column);

} // namespace kelpo
