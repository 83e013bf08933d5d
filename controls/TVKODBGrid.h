#pragma once
// The data-aware grid of the lookup dialog: a table view over a model of
// dataset rows with an indicator column (current-row arrow, or check boxes
// whose ticks are the selected rows), highlight colours of its own, memo
// fields shown as their text, picture fields drawn into a square of the row
// height, a floating preview of the picture under the mouse, and a minimum
// data-row height.
//
// The model gives the grid, besides display and edit text:
//   headerData(col, Horizontal, FieldKindRole): TGridFieldKind of the column;
//   headerData(col, Horizontal, DisplayWidthRole): width in characters;
//   data(index, BlobRole): the bytes of a picture field.
//
// A model that also implements TGridDataLink lets the grid edit its rows in
// place: typing or F2 opens the cell editor, Enter keeps the value in the
// row being edited, leaving the row stores it, Escape drops the changes and
// Insert starts a new row. The indicator follows the dataset's state.
//
// Coordinates handed to the mouse handlers and MouseCoord are those of the
// grid widget itself: the title row is grid row 0 and the indicator column
// grid column 0, as in a classic data grid.
#include "core/IBQuery.h"

#include <QColor>
#include <QFlags>
#include <QHeaderView>
#include <QPointer>
#include <QTableView>

#include <functional>
#include <set>

class QFrame;
class QLabel;
class QPainter;

namespace kelpo {

enum TVKOGridRole {
    FieldKindRole = Qt::UserRole + 100,
    DisplayWidthRole,
    BlobRole,
};

enum class TGridFieldKind { Plain = 0, Memo = 1, Picture = 2 };

enum TDBGridOption {
    dgEditing = 0x1,
    dgAlwaysShowEditor = 0x2,
    dgTitles = 0x4,
    dgIndicator = 0x8,
    dgColumnResize = 0x10,
    dgColLines = 0x20,
    dgRowLines = 0x40,
    dgTabs = 0x80,
    dgRowSelect = 0x100,
    dgAlwaysShowSelection = 0x200,
    dgConfirmDelete = 0x400,
    dgCancelOnExit = 0x800,
    dgMultiSelect = 0x1000,
    dgTitleClick = 0x2000,
    dgTitleHotTrack = 0x4000,
};
Q_DECLARE_FLAGS(TDBGridOptions, TDBGridOption)

enum TGridDrawStateFlag { gdSelected = 0x1, gdFocused = 0x2, gdFixed = 0x4, gdRowSelected = 0x8 };
Q_DECLARE_FLAGS(TGridDrawState, TGridDrawStateFlag)

// State of the dataset behind the grid.
using TDataSetState = ::TDataSetState;

// What the grid asks of a model whose rows it may change.
class TGridDataLink {
public:
    virtual ~TGridDataLink();
    virtual TDataSetState State() const = 0;
    // The row being edited or inserted; -1 while browsing.
    virtual int EditRow() const = 0;
    virtual bool CanModify() const = 0;
    // A new empty row before `row`; false when none could be started.
    virtual bool InsertRow(int row) = 0;
    // Stores the changed or new row; false (the failure shown) when it
    // could not be stored, the row then stays as typed.
    virtual bool Post() = 0;
    // Drops the changes of the row.
    virtual void Cancel() = 0;
    // Called whenever State() changes.
    std::function<void()> OnStateChange;
};

struct TGridCell {
    int X = -1;   // grid column (0 = indicator)
    int Y = -1;   // grid row (0 = titles)
};

// Brush and font colour of the cell being drawn, as a drawing handler finds
// and may change them.
struct TGridCanvas {
    QPainter& painter;
    QColor brush;
    QColor fontColor;
};

class TVKOCustomDBGrid;

// The rows selected in the grid, kept in row order.
class TBookmarkList {
public:
    explicit TBookmarkList(TVKOCustomDBGrid& grid) : grid_(grid) {}
    int Count() const { return int(rows_.size()); }
    bool contains(int row) const { return rows_.count(row) > 0; }
    bool CurrentRowSelected() const;
    void setCurrentRowSelected(bool on);
    void setRowSelected(int row, bool on);
    void toggle(int row) { setRowSelected(row, !contains(row)); }
    void Clear();
    QList<int> rows() const { return QList<int>(rows_.begin(), rows_.end()); }

private:
    TVKOCustomDBGrid& grid_;
    std::set<int> rows_;
};

class TVKOCustomDBGrid : public QTableView {
    Q_OBJECT
public:
    explicit TVKOCustomDBGrid(QWidget* parent = nullptr);
    ~TVKOCustomDBGrid() override;

    // The model is the data source; the grid does not own it.
    void setDataSource(QAbstractItemModel* model) { setModel(model); }
    QAbstractItemModel* DataSource() const { return model(); }
    void setModel(QAbstractItemModel* model) override;

    QColor ActiveColor() const { return activeColor_; }
    void setActiveColor(const QColor& c);
    QColor ActiveTextColor() const { return activeTextColor_; }
    void setActiveTextColor(const QColor& c);
    bool IndicatorCheckBox() const { return indicatorCheckBox_; }
    void setIndicatorCheckBox(bool on);
    int MinRowHeightGrid() const { return minRowHeight_; }
    void setMinRowHeightGrid(int h);
    TDBGridOptions Options() const { return options_; }
    void setOptions(TDBGridOptions o);
    bool ReadOnly() const { return readOnly_; }
    void setReadOnly(bool on);
    bool DefaultDrawing = true;
    TDataSetState DataSetState() const { return dataSetState_; }
    void setDataSetState(TDataSetState s);

    TBookmarkList& SelectedRows() { return selected_; }
    const TBookmarkList& SelectedRows() const { return selected_; }
    // The current row (the dataset's current record), -1 without rows.
    int CurrentRow() const;
    void setCurrentRow(int row);

    // A layout pass: row heights, title height, indicator width, column widths.
    void LayoutChanged();
    int DefaultRowHeight() const;
    int IndicatorWidth() const;

    // Grid cell under a point of the grid widget; -1 parts when none.
    TGridCell MouseCoord(int x, int y) const;

    // Index of the indicator image of a data row, -1 for none.
    int IndicatorImage(int row) const;
    QPixmap IndicatorPixmap(int image) const;
    // The square of the row height, centred in the cell, that a picture
    // is stretched into.
    static QRect PictureRect(const QRect& cell);

    // Handlers, wired to the grid's own operations at construction; a user
    // of the grid may replace them.
    std::function<void(TGridCanvas&, const QRect&, int dataCol, int row, TGridDrawState)> OnDrawColumnCell;
    std::function<void(QObject* sender, Qt::KeyboardModifiers, int x, int y)> OnMouseMove;

    virtual void DrawPictureCell(TGridCanvas& canvas, const QRect& rect, int dataCol, int row,
                                 TGridDrawState state);
    void DefaultDrawColumnCell(TGridCanvas& canvas, const QRect& rect, int dataCol, int row,
                               TGridDrawState state);
    // The picture preview.
    void KRVMouseMove(QObject* sender, Qt::KeyboardModifiers shift, int x, int y);
    QFrame* PreviewPanel() const { return imagePanel_; }

    // Used by the cell delegate and the indicator.
    void paintCell(QPainter* p, const QRect& rect, const QModelIndex& index);
    void paintIndicator(QPainter* p, const QRect& rect, int row) const;
    void indicatorPressed(int row, Qt::KeyboardModifiers mods);
    TGridFieldKind fieldKind(int col) const;

signals:
    void OnDblClick();
    void OnTitleClick(int column);
    // The current record moved.
    void CurrentRowChanged(int row);

protected:
    void keyPressEvent(QKeyEvent* e) override;
    void mousePressEvent(QMouseEvent* e) override;
    void mouseDoubleClickEvent(QMouseEvent* e) override;
    bool eventFilter(QObject* watched, QEvent* e) override;
    void currentChanged(const QModelIndex& current, const QModelIndex& previous) override;
    void changeEvent(QEvent* e) override;

private:
    TGridDataLink* dataLink() const;
    bool editable() const;
    void modelWasReset();
    void moveToRow(int row);
    int textRowHeight() const;
    void hidePreview();
    void createPreview();
    bool isHighlighted(int row, int col) const;

    QColor activeColor_;
    QColor activeTextColor_;
    QPointer<QFrame> imagePanel_;      // FImagePanel, owned by the top-level window
    QPointer<QLabel> fieldImage_;      // FFieldImage
    int formMaxHeight_ = 0;
    int formMaxWidth_ = 0;
    int formOffsetLeft_ = 0;
    int formOffsetTop_ = 0;
    bool indicatorCheckBox_ = false;
    int minRowHeight_ = 0;
    TDBGridOptions options_;
    bool readOnly_ = false;
    TDataSetState dataSetState_ = TDataSetState::Browse;
    TBookmarkList selected_{*this};
    QList<QPixmap> images_;
    QMetaObject::Connection resetConn_;
    bool returningToEditRow_ = false;
};

class TVKODBGrid : public TVKOCustomDBGrid {
    Q_OBJECT
public:
    using TVKOCustomDBGrid::TVKOCustomDBGrid;
};

} // namespace kelpo

Q_DECLARE_OPERATORS_FOR_FLAGS(kelpo::TDBGridOptions)
Q_DECLARE_OPERATORS_FOR_FLAGS(kelpo::TGridDrawState)
