#pragma once
// The string grid in which the windows show lists of rows: the behaviour of a
// classic string grid (fixed rows and columns, sparse cell texts, selection,
// in-place editing, sizing and moving of rows and columns) with per-column
// alignment, colour, font, editability and multi-line flag, per-cell colours,
// a check-box column in column 0, a marker of the current row and row heights
// that follow the edited text. Cell contents are drawn by the grid itself; the
// OnDrawCell signal exists for callers that connect to it but is never raised.
//
// Coordinates (mouse events, MouseCoord, CellRect) are those of the viewport,
// the grid's client area. OnClick follows the classic grid: it fires whenever
// the current cell is moved through the grid (mouse, keys, wheel, and the Row
// and Col setters when the value changes).
#include "controls/AlignGridStore.h"

#include <QAbstractScrollArea>
#include <QPointer>
#include <QStringList>

#include <optional>
#include <stdexcept>
#include <vector>

class QPainter;

namespace kelpo {

class FocusWatcher;
class TInplaceEdit;

struct TGridCoord {
    int X = -1; // column
    int Y = -1; // row
    bool operator==(const TGridCoord& o) const { return X == o.X && Y == o.Y; }
    bool operator!=(const TGridCoord& o) const { return !(*this == o); }
};

struct TGridRect {
    int Left = 0;
    int Top = 0;
    int Right = 0;
    int Bottom = 0;
};

// Misuse of the grid's structure (fixed counts too large, grid too large).
class EInvalidGridOperation : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

class TAlignStringGrid : public QAbstractScrollArea {
    Q_OBJECT
public:
    enum TGridOption {
        goFixedVertLine = 0x1,
        goFixedHorzLine = 0x2,
        goVertLine = 0x4,
        goHorzLine = 0x8,
        goRangeSelect = 0x10,
        goDrawFocusSelected = 0x20,
        goRowSizing = 0x40,
        goColSizing = 0x80,
        goRowMoving = 0x100,
        goColMoving = 0x200,
        goEditing = 0x400,
        goTabs = 0x800,
        goRowSelect = 0x1000,
        goAlwaysShowEditor = 0x2000,
        goThumbTracking = 0x4000,
        goFixedColClick = 0x8000,
        goFixedRowClick = 0x10000,
        goFixedHotTrack = 0x20000,
    };
    Q_DECLARE_FLAGS(TGridOptions, TGridOption)
    Q_FLAG(TGridOptions)
    enum TGridDrawingStyle { gdsClassic, gdsThemed, gdsGradient };
    Q_ENUM(TGridDrawingStyle)
    enum TScrollStyle { ssNone, ssHorizontal, ssVertical, ssBoth };
    Q_ENUM(TScrollStyle)
    enum TGridDrawState { gdSelected = 0x1, gdFocused = 0x2, gdFixed = 0x4, gdRowSelected = 0x8,
                          gdHotTrack = 0x10, gdPressed = 0x20 };

private:
    Q_PROPERTY(int ColCount READ ColCount WRITE setColCount)
    Q_PROPERTY(int RowCount READ RowCount WRITE setRowCount)
    Q_PROPERTY(int FixedCols READ FixedCols WRITE setFixedCols)
    Q_PROPERTY(int FixedRows READ FixedRows WRITE setFixedRows)
    Q_PROPERTY(int DefaultColWidth READ DefaultColWidth WRITE setDefaultColWidth)
    Q_PROPERTY(int DefaultRowHeight READ DefaultRowHeight WRITE setDefaultRowHeight)
    Q_PROPERTY(int GridLineWidth READ GridLineWidth WRITE setGridLineWidth)
    Q_PROPERTY(int Row READ Row WRITE setRow)
    Q_PROPERTY(int Col READ Col WRITE setCol)
    Q_PROPERTY(int TopRow READ TopRow WRITE setTopRow)
    Q_PROPERTY(int LeftCol READ LeftCol WRITE setLeftCol)
    Q_PROPERTY(TGridOptions Options READ Options WRITE setOptions)
    Q_PROPERTY(TGridDrawingStyle DrawingStyle READ DrawingStyle WRITE setDrawingStyle)
    Q_PROPERTY(TScrollStyle ScrollBars READ ScrollBars WRITE setScrollBars)
    Q_PROPERTY(QColor Color READ Color WRITE setColor)
    Q_PROPERTY(QColor FixedColor READ FixedColor WRITE setFixedColor)
    Q_PROPERTY(QColor GradientStartColor READ GradientStartColor WRITE setGradientStartColor)
    Q_PROPERTY(QColor GradientEndColor READ GradientEndColor WRITE setGradientEndColor)
    Q_PROPERTY(bool DefaultDrawing READ DefaultDrawing WRITE setDefaultDrawing)
    Q_PROPERTY(bool EditorMode READ EditorMode WRITE setEditorMode)
    Q_PROPERTY(bool ShowSelect READ ShowSelect WRITE setShowSelect)
    Q_PROPERTY(bool ExpandRows READ ExpandRows WRITE setExpandRows)
    Q_PROPERTY(bool FixedColCheckBox READ FixedColCheckBox WRITE setFixedColCheckBox)
    Q_PROPERTY(bool FixedColChecked READ FixedColChecked WRITE setFixedColChecked)
    Q_PROPERTY(bool ShowAccelChar READ ShowAccelChar WRITE setShowAccelChar)
    Q_PROPERTY(bool ShowMarker READ ShowMarker WRITE setShowMarker)

public:
    explicit TAlignStringGrid(QWidget* parent = nullptr);
    ~TAlignStringGrid() override;

    // Size and geometry.
    int ColCount() const { return store_.colCount(); }
    void setColCount(int n);
    int RowCount() const { return store_.rowCount(); }
    void setRowCount(int n);
    int FixedCols() const { return fixedCols_; }
    void setFixedCols(int n);
    int FixedRows() const { return fixedRows_; }
    void setFixedRows(int n);
    int DefaultColWidth() const { return defaultColWidth_; }
    void setDefaultColWidth(int w);
    int DefaultRowHeight() const { return defaultRowHeight_; }
    void setDefaultRowHeight(int h);
    int GridLineWidth() const { return gridLineWidth_; }
    void setGridLineWidth(int w);
    int ColWidths(int ACol) const;
    void setColWidths(int ACol, int w);
    int RowHeights(int ARow) const;
    void setRowHeights(int ARow, int h);
    int ClientWidth() const;
    int ClientHeight() const;

    // Cells.
    QString Cells(int ACol, int ARow) const { return store_.cell(ACol, ARow); }
    void setCells(int ACol, int ARow, const QString& text);
    // Every text of the rows below the fixed first one emptied, and the grid
    // back to that row and one empty row (objects stay).
    void emptyRows();
    QVariant Objects(int ACol, int ARow) const { return store_.object(ACol, ARow); }
    void setObjects(int ACol, int ARow, const QVariant& obj) { store_.setObject(ACol, ARow, obj); }
    QStringList Cols(int ACol) const;              // ColCount... RowCount entries
    void setCols(int ACol, const QStringList& texts);
    QStringList Rows(int ARow) const;              // ColCount entries
    void setRows(int ARow, const QStringList& texts);

    // Current cell, selection, scrolling.
    int Row() const { return current_.Y; }
    void setRow(int r);
    int Col() const { return current_.X; }
    void setCol(int c);
    TGridRect Selection() const;
    void setSelection(const TGridRect& r);
    int TopRow() const { return topRow_; }
    void setTopRow(int r);
    int LeftCol() const { return leftCol_; }
    void setLeftCol(int c);
    int VisibleColCount() const;
    int VisibleRowCount() const;
    TGridCoord MouseCoord(int X, int Y) const;
    QRect CellRect(int ACol, int ARow) const;      // empty when not visible

    // Options and look.
    TGridOptions Options() const { return options_; }
    void setOptions(TGridOptions o);
    TGridDrawingStyle DrawingStyle() const { return drawingStyle_; }
    void setDrawingStyle(TGridDrawingStyle s);
    TScrollStyle ScrollBars() const { return scrollBars_; }
    void setScrollBars(TScrollStyle s);
    QColor Color() const { return color_; }
    void setColor(const QColor& c);
    QColor FixedColor() const { return fixedColor_; }
    void setFixedColor(const QColor& c);
    QColor GradientStartColor() const { return gradientStart_; }
    void setGradientStartColor(const QColor& c);
    QColor GradientEndColor() const { return gradientEnd_; }
    void setGradientEndColor(const QColor& c);
    bool DefaultDrawing() const { return defaultDrawing_; }
    void setDefaultDrawing(bool on);

    // In-place editing.
    bool EditorMode() const { return editorMode_; }
    void setEditorMode(bool on);
    void ShowEditor();
    void HideEditor();
    QWidget* InplaceEditor() const;                // null until first shown

    // Additions of this grid.
    bool ShowSelect() const { return showSelect_; }
    void setShowSelect(bool on) { showSelect_ = on; }
    // The current row drawn as selected: a list that shows none of its rows
    // hides the mark (Selection() is then -1 all round) until the current
    // cell moves again.
    bool showsCurrentRow() const { return !currentRowHidden_; }
    void hideCurrentRow();
    bool ExpandRows() const { return expandRows_; }
    void setExpandRows(bool on) { expandRows_ = on; }
    bool FixedColCheckBox() const { return fixedColCheckBox_; }
    void setFixedColCheckBox(bool on);
    bool FixedColChecked() const { return fixedColChecked_; }
    void setFixedColChecked(bool on);
    bool ShowAccelChar() const { return showAccelChar_; }
    void setShowAccelChar(bool on);
    bool ShowMarker() const { return showMarker_; }
    void setShowMarker(bool on);

    TColAlignment ColAlignment(int ACol) const { return store_.column(ACol).alignment; }
    void setColAlignment(int ACol, TColAlignment a);
    QColor ColColor(int ACol) const { return store_.column(ACol).color; }
    void setColColor(int ACol, const QColor& c);
    bool ColEditing(int ACol) const { return store_.column(ACol).editing; }
    void setColEditing(int ACol, bool on);
    QFont ColFont(int ACol) const { return store_.column(ACol).font; }
    void setColFont(int ACol, const QFont& f);
    bool ColMultiLine(int ACol) const { return store_.column(ACol).multiLine; }
    void setColMultiLine(int ACol, bool on);
    // An invalid QColor (clNone) means the cell has no colour of its own.
    QColor CellColor(int ACol, int ARow) const { return store_.cellColor(ACol, ARow); }
    void setCellColor(int ACol, int ARow, const QColor& c);
    void InitCellColors() { store_.initCellColors(); }
    static QColor clNone() { return QColor(); }

    // Structure.
    void MoveColumn(int FromIndex, int ToIndex);
    void MoveRow(int FromIndex, int ToIndex);
    void DeleteColumn(int ACol);
    void DeleteRow(int ARow);

    // Is (ACol, ARow) a check cell: column 0 of a data row, with the check-box
    // column on and column 0 fixed.
    bool isCheckCell(int ACol, int ARow) const;

    const AlignGridStore& store() const { return store_; }

signals:
    void OnClick();
    void OnDblClick();
    void OnEnter();
    void OnExit();
    void OnKeyDown(int& Key, Qt::KeyboardModifiers Shift);
    void OnKeyUp(int& Key, Qt::KeyboardModifiers Shift);
    // A handler may change the key or clear it (null QChar).
    void OnKeyPress(QChar& Key);
    void OnMouseDown(Qt::MouseButton Button, Qt::KeyboardModifiers Shift, int X, int Y);
    void OnMouseMove(Qt::KeyboardModifiers Shift, int X, int Y);
    void OnMouseUp(Qt::MouseButton Button, Qt::KeyboardModifiers Shift, int X, int Y);
    void OnSelectCell(int ACol, int ARow, bool& CanSelect);
    void OnGetEditText(int ACol, int ARow, QString& Value);
    void OnSetEditText(int ACol, int ARow, const QString& Value);
    void OnColumnMoved(int FromIndex, int ToIndex);
    void OnRowMoved(int FromIndex, int ToIndex);
    void OnTopLeftChanged();
    void OnFixedCellClick(kelpo::TAlignStringGrid* Sender, int ACol, int ARow);
    void OnCheckBoxClick(kelpo::TAlignStringGrid* Sender, int ACol, int ARow);
    // Never raised: the grid draws its cells itself.
    void OnDrawCell(int ACol, int ARow, const QRect& Rect, int State);

protected:
    bool event(QEvent* e) override;
    void paintEvent(QPaintEvent* e) override;
    bool holdsNoData() const;
    void resizeEvent(QResizeEvent* e) override;
    void scrollContentsBy(int dx, int dy) override;
    void keyPressEvent(QKeyEvent* e) override;
    void keyReleaseEvent(QKeyEvent* e) override;
    void mousePressEvent(QMouseEvent* e) override;
    void mouseMoveEvent(QMouseEvent* e) override;
    void mouseReleaseEvent(QMouseEvent* e) override;
    void mouseDoubleClickEvent(QMouseEvent* e) override;
    void wheelEvent(QWheelEvent* e) override;
    void focusInEvent(QFocusEvent* e) override;
    void focusOutEvent(QFocusEvent* e) override;
    void changeEvent(QEvent* e) override;
    bool viewportEvent(QEvent* e) override;

private:
    friend class TInplaceEdit;
    enum GridState { gsNormal, gsSelecting, gsRowSizing, gsColSizing, gsRowMoving, gsColMoving };
    struct Span {
        int index;
        int pos;
    };

    AlignGridStore::NewColumn newColumnDefaults() const;
    void checkColIndex(int c) const;
    void checkRowIndex(int r) const;
    void sizeChanged();
    void fillCheckColumn(const QString& text);
    void updateScrollBars();
    void setTopLeft(int top, int left);

    struct Axis;
    Axis colAxis() const;
    Axis rowAxis() const;
    int vLineWidth() const;
    int hLineWidth() const;
    int colExtent(int c) const;
    int rowExtent(int r) const;
    std::vector<Span> visibleColumns() const;
    std::vector<Span> visibleRows() const;
    std::optional<int> colLeft(int c) const;
    std::optional<int> rowTop(int r) const;
    int maxTopRow() const;
    int maxLeftCol() const;
    int fixedWidth() const;
    int fixedHeight() const;
    void clampInView(TGridCoord cell);

    bool moveCurrent(int ACol, int ARow, bool moveAnchor, bool show);
    void focusCell(int ACol, int ARow, bool moveAnchor);
    void moveAnchor(TGridCoord cell);
    bool inSelection(int c, int r) const;
    bool navigate(int key, Qt::KeyboardModifiers mods);
    // The grid's part of a typed character (OnKeyPress, Enter, Space); true
    // when the key is used up.
    bool gridKeyPress(QChar& key);
    void toggleSelectedChecks();

    bool canEditShow() const;
    void updateEdit();
    void hideEdit();
    void showEditorChar(QChar ch);
    void placeEditor();
    void editorTextChanged();
    void setEditText(int ACol, int ARow, const QString& value);
    int textHeight(const QString& text, int width) const;

    GridState sizingStateAt(int x, int y, int* index) const;

    void drawCell(QPainter& p, int c, int r, const QRect& rect);
    void drawBackground(QPainter& p, int c, int r, const QRect& fill, bool fixed);
    void drawHighlight(QPainter& p, int c, int r, const QRect& fill, QColor* textColor);
    void drawCheckFrame(QPainter& p, const QRect& rect);
    void drawTick(QPainter& p, const QRect& rect);
    void drawMarker(QPainter& p, const QRect& rect);

    AlignGridStore store_;
    std::vector<int> colWidths_;
    std::vector<int> rowHeights_;
    int fixedCols_ = 1;
    int fixedRows_ = 1;
    int defaultColWidth_ = 64;
    int defaultRowHeight_ = 24;
    int gridLineWidth_ = 1;
    TGridOptions options_;
    TGridDrawingStyle drawingStyle_ = gdsThemed;
    TScrollStyle scrollBars_ = ssBoth;
    QColor color_;
    QColor fixedColor_;
    QColor gradientStart_;
    QColor gradientEnd_;
    bool defaultDrawing_ = true;

    TGridCoord current_{1, 1};
    TGridCoord anchor_{1, 1};
    int topRow_ = 1;
    int leftCol_ = 1;
    bool syncingScrollBars_ = false;

    bool showSelect_ = true;
    bool hideSelection_ = false; // set by each paint: no data to select
    bool currentRowHidden_ = false;
    bool expandRows_ = false;
    bool fixedColCheckBox_ = false;
    bool fixedColChecked_ = false;
    bool showAccelChar_ = false;
    bool showMarker_ = false;

    bool editorMode_ = false;
    TInplaceEdit* editor_ = nullptr;
    TGridCoord editorCell_;
    QString editorOriginal_;
    bool loadingEditor_ = false;

    GridState state_ = gsNormal;
    int sizingIndex_ = -1;
    int sizingOffset_ = 0;
    int moveIndex_ = -1;
    int movePos_ = -1;
    bool pressStartedRowResize_ = false;
    bool pressWasDouble_ = false;
    bool fixedPressed_ = false;
    TGridCoord pressedCell_;
    TGridCoord hotCell_;

    FocusWatcher* watcher_ = nullptr;
};

} // namespace kelpo

Q_DECLARE_OPERATORS_FOR_FLAGS(kelpo::TAlignStringGrid::TGridOptions)
