/*
 * Draws and drives a table view in the manner of a database grid: title row, indicator column with
 * row pictures, row marks and a hover preview for picture fields. The cell delegate and the
 * vertical header hand painting and presses back to the grid, so options, colours and marks are
 * decided in one place. A model that is also a TGridDataLink adds editing: its state reaches the
 * indicator column through a callback, and leaving the edited row posts it in currentChanged().
 * Changes of options, font or model pass through LayoutChanged(), which recomputes heights and the
 * indicator width.
 */
#include "controls/TVKODBGrid.h"

#include <QFrame>
#include <QImage>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QStyledItemDelegate>

namespace kelpo {

namespace {

// The shapes below are drawn with literal coordinates for this size, so it cannot be changed
// alone.
constexpr int kImageSize = 13;

// Shapes get a transparent ground so that the button colour of the indicator column shows through;
// the boxes are opaque and start from white.
QPixmap drawImage(const std::function<void(QPainter&)>& draw, bool transparent)
{
    QImage img(kImageSize, kImageSize, QImage::Format_ARGB32);
    img.fill(transparent ? Qt::transparent : Qt::white);
    QPainter p(&img);
    draw(p);
    p.end();
    return QPixmap::fromImage(img);
}

// The seven indicator pictures: arrow, I-beam, asterisk, dot, arrow around
// a dot, ticked box, empty box. The black shapes lie in columns 3 to 8.
QList<QPixmap> makeIndicatorImages()
{
    const QPolygon triangle({QPoint(3, 1), QPoint(8, 6), QPoint(3, 11)});
    // Dark edges at the top and left against light grey at the bottom and right make the box look
    // sunken. They take up columns and rows 0 to 11; column 12 and row 12 stay white.
    auto box = [](QPainter& p) {
        p.fillRect(0, 0, 13, 13, QColor(255, 255, 255));
        p.fillRect(0, 0, 12, 1, QColor(128, 128, 128));
        p.fillRect(0, 0, 1, 12, QColor(128, 128, 128));
        p.fillRect(1, 1, 10, 1, Qt::black);
        p.fillRect(1, 1, 1, 10, Qt::black);
        p.fillRect(1, 11, 11, 1, QColor(192, 192, 192));
        p.fillRect(11, 1, 1, 11, QColor(192, 192, 192));
    };
    // The position in this list is the number IndicatorImage() returns, so inserting or moving a
    // picture changes what the rows show.
    QList<QPixmap> out;
    out << drawImage([&](QPainter& p) {
        p.setPen(Qt::black);
        p.setBrush(Qt::black);
        p.drawPolygon(triangle);
    }, true);
    out << drawImage([](QPainter& p) {
        p.fillRect(3, 2, 6, 1, Qt::black);
        p.fillRect(5, 3, 2, 7, Qt::black);
        p.fillRect(3, 10, 6, 1, Qt::black);
    }, true);
    out << drawImage([](QPainter& p) {
        p.setPen(QPen(Qt::black, 1));
        p.drawLine(3, 6, 8, 6);
        p.drawLine(5, 3, 5, 9);
        p.drawLine(6, 3, 6, 9);
        p.drawLine(3, 3, 8, 9);
        p.drawLine(3, 9, 8, 3);
    }, true);
    out << drawImage([](QPainter& p) {
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        p.setBrush(Qt::black);
        p.drawEllipse(QRectF(3.5, 4.5, 4, 4));
    }, true);
    out << drawImage([&](QPainter& p) {
        p.setPen(Qt::black);
        p.setBrush(Qt::NoBrush);
        p.drawPolygon(triangle);
        p.setBrush(Qt::black);
        p.drawEllipse(QRectF(3.5, 5, 2, 2));
    }, true);
    out << drawImage([&](QPainter& p) {
        box(p);
        p.setPen(QPen(Qt::black, 2));
        p.drawLine(3, 6, 5, 8);
        p.drawLine(5, 8, 9, 4);
    }, false);
    out << drawImage([&](QPainter& p) { box(p); }, false);
    return out;
}

// Bypasses the styled item painting: paintCell() of the grid draws each cell, so the grid's
// options and drawing hooks apply. Editors are still created by the base class.
class CellDelegate : public QStyledItemDelegate {
public:
    explicit CellDelegate(TVKOCustomDBGrid* grid) : QStyledItemDelegate(grid), grid_(grid) {}

    void paint(QPainter* p, const QStyleOptionViewItem& opt, const QModelIndex& index) const override
    {
        grid_->paintCell(p, opt.rect, index);
    }

    // The editor gets a memo's text, nothing for a picture, else the edit text.
    void setEditorData(QWidget* editor, const QModelIndex& index) const override
    {
        if (auto* edit = qobject_cast<QLineEdit*>(editor)) {
            edit->setText(grid_->fieldKind(index.column()) == TGridFieldKind::Picture
                              ? QString()
                              : index.data(Qt::EditRole).toString());
            return;
        }
        QStyledItemDelegate::setEditorData(editor, index);
    }

private:
    TVKOCustomDBGrid* grid_;
};

// Vertical header showing row pictures instead of row numbers. It does not pass presses to the
// base class, so a click goes to indicatorPressed() and starts no header selection or resizing.
class Indicator : public QHeaderView {
public:
    explicit Indicator(TVKOCustomDBGrid* grid) : QHeaderView(Qt::Vertical, grid), grid_(grid)
    {
        setSectionResizeMode(QHeaderView::Fixed);
        // Lets the grid alone decide the row height; a larger minimum from the style would limit
        // how low the rows can be.
        setMinimumSectionSize(1);
        setSectionsClickable(false);
        setHighlightSections(false);
        setMouseTracking(true);
    }

protected:
    void paintSection(QPainter* p, const QRect& rect, int logicalIndex) const override
    {
        grid_->paintIndicator(p, rect, logicalIndex);
    }
    void mousePressEvent(QMouseEvent* e) override
    {
        if (e->button() != Qt::LeftButton)
            return;
        const int row = logicalIndexAt(e->position().toPoint());
        if (row >= 0)
            grid_->indicatorPressed(row, e->modifiers());
    }
    // The second press of a double-click does nothing here, so a tick toggled by the first press
    // stays as it is.
    void mouseDoubleClickEvent(QMouseEvent*) override {}

private:
    TVKOCustomDBGrid* grid_;
};

} // namespace

// ---------------------------------------------------------------------------

TGridDataLink::~TGridDataLink() = default;

// Marks are plain row numbers. Without a current cell CurrentRow() is -1, which counts as not
// selected.
bool TBookmarkList::CurrentRowSelected() const
{
    const int row = grid_.CurrentRow();
    return row >= 0 && contains(row);
}

void TBookmarkList::setCurrentRowSelected(bool on)
{
    const int row = grid_.CurrentRow();
    if (row >= 0)
        setRowSelected(row, on);
}

void TBookmarkList::setRowSelected(int row, bool on)
{
    if (row < 0)
        return;
    if (on)
        rows_.insert(row);
    else
        rows_.erase(row);
    // A mark shows twice, as the highlight of the row's cells and as its indicator picture, so
    // both viewports need the repaint.
    grid_.viewport()->update();
    grid_.verticalHeader()->viewport()->update();
}

void TBookmarkList::Clear()
{
    // Plain navigation and clicks call this often; with nothing marked there is nothing to
    // repaint.
    if (rows_.empty())
        return;
    rows_.clear();
    grid_.viewport()->update();
    grid_.verticalHeader()->viewport()->update();
}

// ---------------------------------------------------------------------------

TVKOCustomDBGrid::TVKOCustomDBGrid(QWidget* parent) : QTableView(parent)
{
    setItemDelegate(new CellDelegate(this));
    // Must come before the event filter is installed on verticalHeader()->viewport() below, or the
    // filter would sit on the header replaced here.
    setVerticalHeader(new Indicator(this));
    // The view's own selection stays off: the current index and selected_ decide what is
    // highlighted, see isHighlighted().
    setSelectionMode(QAbstractItemView::NoSelection);
    setCornerButtonEnabled(false);
    setWordWrap(false);
    horizontalHeader()->setHighlightSections(false);
    horizontalHeader()->setSectionsClickable(true);
    horizontalHeader()->setMinimumSectionSize(1);
    horizontalHeader()->setMouseTracking(true);
    // Without tracking, moves arrive only while a button is held, but the picture preview follows
    // plain hovering.
    viewport()->setMouseTracking(true);
    // Mouse events go to the viewports rather than to the grid or its headers, so all three are
    // watched; eventFilter() turns their moves into OnMouseMove.
    viewport()->installEventFilter(this);
    horizontalHeader()->viewport()->installEventFilter(this);
    verticalHeader()->viewport()->installEventFilter(this);
    connect(horizontalHeader(), &QHeaderView::sectionClicked, this, [this](int section) {
        // The option is tested at click time, so switching dgTitleClick needs no new connection.
        if (options_ & dgTitleClick)
            emit OnTitleClick(section);
    });

    images_ = makeIndicatorImages();
    activeColor_ = palette().color(QPalette::Highlight);
    activeTextColor_ = palette().color(QPalette::HighlightedText);
    // Both hooks start with the grid's own handlers. A replacement for OnDrawColumnCell has to
    // draw picture fields itself, since DefaultDrawColumnCell() only fills their background; one
    // for OnMouseMove has to call KRVMouseMove() to keep the preview.
    OnDrawColumnCell = [this](TGridCanvas& c, const QRect& r, int col, int row, TGridDrawState s) {
        DrawPictureCell(c, r, col, row, s);
    };
    OnMouseMove = [this](QObject* sender, Qt::KeyboardModifiers shift, int x, int y) {
        KRVMouseMove(sender, shift, x, y);
    };
    setOptions(dgEditing | dgTitles | dgIndicator | dgColumnResize | dgColLines | dgRowLines | dgTabs |
               dgConfirmDelete | dgCancelOnExit | dgTitleClick | dgTitleHotTrack);
}

TVKOCustomDBGrid::~TVKOCustomDBGrid()
{
    // The callback captures this grid. A view does not own its model, so the link may live on and
    // must not call into a destroyed grid.
    if (TGridDataLink* link = dataLink())
        link->OnStateChange = nullptr;
}

// Null without a model, and also for a plain item model that is no TGridDataLink; the grid then
// counts as not editable().
TGridDataLink* TVKOCustomDBGrid::dataLink() const
{
    return dynamic_cast<TGridDataLink*>(model());
}

// Row selection rules out editing even with dgEditing set. A true result also means that
// dataLink() is not null, which the Insert key relies on.
bool TVKOCustomDBGrid::editable() const
{
    const TGridDataLink* link = dataLink();
    return link && link->CanModify() && !readOnly_ && (options_ & dgEditing) && !(options_ & dgRowSelect);
}

void TVKOCustomDBGrid::setModel(QAbstractItemModel* m)
{
    if (model()) {
        // The old model is cut off before the swap, so neither its resets nor its state changes
        // reach the grid afterwards.
        disconnect(resetConn_);
        if (TGridDataLink* link = dataLink())
            link->OnStateChange = nullptr;
    }
    QTableView::setModel(m);
    // Connected after the base class has taken the model, so on a reset the view's own handling
    // runs before modelWasReset().
    if (m)
        resetConn_ = connect(m, &QAbstractItemModel::modelReset, this, [this] { modelWasReset(); });
    if (TGridDataLink* link = dataLink()) {
        link->OnStateChange = [this, link] { setDataSetState(link->State()); };
        // The link may already be editing or inserting, so its state is fetched now instead of
        // waiting for the next change.
        setDataSetState(link->State());
    }
    modelWasReset();
}

void TVKOCustomDBGrid::modelWasReset()
{
    // Marks are row numbers of the old data and mean nothing for the new rows.
    selected_.Clear();
    setReadOnly(readOnly_);   // the new rows may or may not be changeable
    LayoutChanged();
    // Default columns: one per field, as wide as its display width.
    if (QAbstractItemModel* m = model()) {
        const QFontMetrics fm(font());
        const int avg = fm.averageCharWidth();
        for (int c = 0; c < m->columnCount(); ++c) {
            // Without a display width in the model toInt() gives 0, which counts as 10 characters.
            int chars = m->headerData(c, Qt::Horizontal, DisplayWidthRole).toInt();
            if (chars <= 0)
                chars = 10;
            // Ten characters at an average of 8 pixels give 80 - 4 + 3 = 79; a title 90 pixels
            // wide raises that to 94. Widths the user has dragged are overwritten.
            int w = chars * avg - avg / 2 + 3;
            if (options_ & dgTitles)
                w = std::max(w, fm.horizontalAdvance(m->headerData(c, Qt::Horizontal).toString()) + 4);
            setColumnWidth(c, w);
        }
        // Setting the index reports the row through currentChanged(). With no rows nothing becomes
        // current, so -1 is sent directly.
        if (m->rowCount() > 0)
            setCurrentIndex(m->index(0, 0));
        else
            emit CurrentRowChanged(-1);
    }
}

void TVKOCustomDBGrid::setActiveColor(const QColor& c)
{
    if (c == activeColor_)
        return;
    activeColor_ = c;
    viewport()->update();
}

void TVKOCustomDBGrid::setActiveTextColor(const QColor& c)
{
    if (c == activeTextColor_)
        return;
    activeTextColor_ = c;
    viewport()->update();
}

void TVKOCustomDBGrid::setIndicatorCheckBox(bool on)
{
    if (on == indicatorCheckBox_)
        return;
    indicatorCheckBox_ = on;
    // The column grows from 11 to 18 pixels for check boxes, and updateGeometries() then places
    // the viewport beside it.
    verticalHeader()->setFixedWidth(IndicatorWidth());
    updateGeometries();
    viewport()->update();
    verticalHeader()->viewport()->update();
}

// A font 15 pixels high gives 18, or 19 with row lines.
int TVKOCustomDBGrid::textRowHeight() const
{
    return fontMetrics().height() + 3 + ((options_ & dgRowLines) ? 1 : 0);
}

int TVKOCustomDBGrid::DefaultRowHeight() const
{
    return verticalHeader()->defaultSectionSize();
}

int TVKOCustomDBGrid::IndicatorWidth() const
{
    return (options_ & dgIndicator) ? (indicatorCheckBox_ ? 18 : 11) : 0;
}

// Sets the height for rows still to come, then brings existing ones to it; the comparison spares
// rows that already fit.
static void applyRowHeight(QHeaderView* rows, int h)
{
    rows->setDefaultSectionSize(h);
    for (int i = 0; i < rows->count(); ++i)
        if (rows->sectionSize(i) != h)
            rows->resizeSection(i, h);
}

void TVKOCustomDBGrid::setMinRowHeightGrid(int h)
{
    if (h == minRowHeight_)
        return;
    minRowHeight_ = h;
    const int textHeight = textRowHeight();
    // The title row keeps its text height; only data rows take the minimum.
    applyRowHeight(verticalHeader(), textHeight < h ? h : textHeight);
    viewport()->update();
}

// Needed after a change of font, options or rows. Column widths are left alone; they come from
// modelWasReset().
void TVKOCustomDBGrid::LayoutChanged()
{
    applyRowHeight(verticalHeader(), minRowHeight_ > 0 ? minRowHeight_ : textRowHeight());
    if (options_ & dgTitles)
        horizontalHeader()->setFixedHeight(QFontMetrics(horizontalHeader()->font()).height() + 4);
    if (options_ & dgIndicator)
        verticalHeader()->setFixedWidth(IndicatorWidth());
    updateGeometries();
    viewport()->update();
}

void TVKOCustomDBGrid::setOptions(TDBGridOptions o)
{
    // Read before options_ is overwritten, since the marks are dropped only when multi-selection
    // is being switched off.
    const bool wasMulti = options_ & dgMultiSelect;
    options_ = o;
    horizontalHeader()->setVisible(o & dgTitles);
    verticalHeader()->setVisible(o & dgIndicator);
    setShowGrid(o & (dgColLines | dgRowLines));
    horizontalHeader()->setSectionResizeMode((o & dgColumnResize) ? QHeaderView::Interactive : QHeaderView::Fixed);
    // With row selection Tab has no cells to step through and moves the focus on instead.
    setTabKeyNavigation((o & dgTabs) && !(o & dgRowSelect));
    // The value is the same, but editable() depends on the new options, so the edit triggers are
    // worked out again.
    setReadOnly(readOnly_);
    if (wasMulti && !(o & dgMultiSelect))
        selected_.Clear();
    LayoutChanged();
}

// AnyKeyPressed is granted only to a grid that is editable(). One barred by its data or by row
// selection keeps the two explicit triggers; one that is read-only or lacks dgEditing gets none.
void TVKOCustomDBGrid::setReadOnly(bool on)
{
    readOnly_ = on;
    EditTriggers triggers = QAbstractItemView::NoEditTriggers;
    if (editable())
        triggers = QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed |
                   QAbstractItemView::AnyKeyPressed;
    else if (!readOnly_ && (options_ & dgEditing))
        triggers = QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed;
    setEditTriggers(triggers);
}

void TVKOCustomDBGrid::setDataSetState(TDataSetState s)
{
    dataSetState_ = s;
    // The state shows only in the indicator pictures, so the cells need no repaint.
    verticalHeader()->viewport()->update();
}

int TVKOCustomDBGrid::CurrentRow() const
{
    const QModelIndex i = currentIndex();
    return i.isValid() ? i.row() : -1;
}

void TVKOCustomDBGrid::setCurrentRow(int row)
{
    moveToRow(row);
}

// Keeps the column and takes the nearest row for one out of range: with 10 rows, -1 becomes 0 and
// 12 becomes 9. The test for an empty model must stay first, because std::clamp needs an upper
// bound that is not below the lower.
void TVKOCustomDBGrid::moveToRow(int row)
{
    QAbstractItemModel* m = model();
    if (!m || m->rowCount() == 0)
        return;
    row = std::clamp(row, 0, m->rowCount() - 1);
    const int col = std::max(0, currentIndex().column());
    setCurrentIndex(m->index(row, col));
}

void TVKOCustomDBGrid::currentChanged(const QModelIndex& current, const QModelIndex& previous)
{
    QTableView::currentChanged(current, previous);
    // Leaving the row being edited stores it; a row that cannot be stored
    // keeps the cursor.
    TGridDataLink* link = dataLink();
    // Post() stands last because it has an effect: it may run only when the cursor really leaves
    // the row being edited.
    if (link && !returningToEditRow_ && link->State() != TDataSetState::Browse && previous.isValid() &&
        previous.row() == link->EditRow() && current.row() != link->EditRow() && !link->Post()) {
        // With row 3 in edit and a click on row 5, a failed Post() sets the cursor back to 3. The
        // flag keeps the nested call from posting again; that call also repaints and reports row
        // 3, so this one returns at once.
        returningToEditRow_ = true;
        setCurrentIndex(model()->index(link->EditRow(), std::max(0, current.column())));
        returningToEditRow_ = false;
        return;
    }
    viewport()->update();
    verticalHeader()->viewport()->update();
    // A move between columns of one row is not reported. The first cell to become current is, as
    // previous is invalid then.
    if (current.row() != previous.row() || !previous.isValid())
        emit CurrentRowChanged(current.isValid() ? current.row() : -1);
}

void TVKOCustomDBGrid::changeEvent(QEvent* e)
{
    QTableView::changeEvent(e);
    // Row and title heights are computed from font metrics and would no longer fit the new font.
    if (e->type() == QEvent::FontChange)
        LayoutChanged();
}

TGridFieldKind TVKOCustomDBGrid::fieldKind(int col) const
{
    if (!model() || col < 0 || col >= model()->columnCount())
        return TGridFieldKind::Plain;
    return TGridFieldKind(model()->headerData(col, Qt::Horizontal, FieldKindRole).toInt());
}

// ---------------------------------------------------------------------------
// Drawing
// ---------------------------------------------------------------------------

bool TVKOCustomDBGrid::isHighlighted(int row, int col) const
{
    // Marked rows stay highlighted without the focus; the current cell or row does so only with
    // dgAlwaysShowSelection.
    if ((options_ & dgMultiSelect) && model() && selected_.contains(row))
        return true;
    const QModelIndex cur = currentIndex();
    const bool selected = (options_ & dgRowSelect) ? row == cur.row() : (row == cur.row() && col == cur.column());
    return selected && (hasFocus() || (options_ & dgAlwaysShowSelection));
}

void TVKOCustomDBGrid::paintCell(QPainter* p, const QRect& rect, const QModelIndex& index)
{
    const int row = index.row();
    const int col = index.column();
    const QModelIndex cur = currentIndex();
    // The state tells position regardless of focus, while the colours below follow
    // isHighlighted(). Without the focus a hook can therefore get gdSelected together with the
    // normal colours.
    TGridDrawState state;
    const bool current = row == cur.row();
    if ((options_ & dgRowSelect) ? current : index == cur)
        state |= gdSelected;
    if (index == cur && hasFocus())
        state |= gdFocused;
    if ((options_ & dgRowSelect) && current)
        state |= gdRowSelected;

    const bool highlight = isHighlighted(row, col);
    // Built anew for each cell, so a colour changed by a hook does not carry over to the next one.
    TGridCanvas canvas{*p, highlight ? activeColor_ : palette().color(QPalette::Base),
                       highlight ? activeTextColor_ : palette().color(QPalette::Text)};
    if (!isEnabled())
        canvas.fontColor = palette().color(QPalette::Disabled, QPalette::Text);

    p->save();
    // Keeps hooks inside the cell; a picture square can be wider than a narrow column.
    p->setClipRect(rect);
    if (DefaultDrawing)
        DefaultDrawColumnCell(canvas, rect, col, row, state);
    // Runs after the default drawing and so paints over it.
    if (OnDrawColumnCell)
        OnDrawColumnCell(canvas, rect, col, row, state);
    p->restore();
}

void TVKOCustomDBGrid::DefaultDrawColumnCell(TGridCanvas& canvas, const QRect& rect, int dataCol, int row,
                                             TGridDrawState)
{
    canvas.painter.fillRect(rect, canvas.brush);
    QAbstractItemModel* m = model();
    if (!m)
        return;
    const QModelIndex index = m->index(row, dataCol);
    const QString text = fieldKind(dataCol) == TGridFieldKind::Picture ? QString() : index.data().toString();
    if (text.isEmpty())
        return;
    // Only the horizontal part counts, as text sits at the top of the cell. A model that gives no
    // alignment yields 0, taken as left.
    Qt::Alignment align = Qt::Alignment(index.data(Qt::TextAlignmentRole).toInt()) & Qt::AlignHorizontal_Mask;
    if (!align)
        align = Qt::AlignLeft;
    canvas.painter.setPen(canvas.fontColor);
    canvas.painter.setFont(font());
    canvas.painter.drawText(rect.adjusted(2, 2, -2, 0), int(align | Qt::AlignTop | Qt::TextSingleLine), text);
}

// A square as high as the row, centred across the cell: 63 by 20 pixels puts it 21 pixels in. A
// cell narrower than it is high gives a negative offset, so at 10 by 21 it starts 5 pixels left of
// the cell.
QRect TVKOCustomDBGrid::PictureRect(const QRect& cell)
{
    const int h = cell.height();
    const int left = cell.left() + int((cell.width() - h) / 2.0);   // truncated towards zero
    return QRect(left, cell.top(), h, h);
}

void TVKOCustomDBGrid::DrawPictureCell(TGridCanvas& canvas, const QRect& rect, int dataCol, int row,
                                       TGridDrawState state)
{
    // As the preset hook this is called for every cell, so fields without pictures are passed on
    // to the text drawing.
    if (fieldKind(dataCol) != TGridFieldKind::Picture) {
        DefaultDrawColumnCell(canvas, rect, dataCol, row, state);
        return;
    }
    QColor fill = palette().color(QPalette::Base);
    // Goes by the state, not by isHighlighted(), so the current picture cell keeps the active
    // colour without the focus.
    if (state & (gdSelected | gdRowSelected)) {
        fill = activeColor_;
        canvas.fontColor = activeTextColor_;
    }
    canvas.brush = fill;
    canvas.painter.fillRect(rect, fill);
    const QByteArray blob = model()->index(row, dataCol).data(BlobRole).toByteArray();
    if (blob.isEmpty())
        return;
    QImage picture;
    // A picture that cannot be read leaves the cell as its background.
    if (!picture.loadFromData(blob))
        return;
    // The picture is scaled to the square; its own proportions are not kept.
    canvas.painter.drawImage(PictureRect(rect), picture);
}

void TVKOCustomDBGrid::paintIndicator(QPainter* p, const QRect& rect, int row) const
{
    QRect cell = rect;
    p->fillRect(cell, palette().color(QPalette::Button));
    p->setPen(palette().color(QPalette::Light));
    p->drawLine(cell.topLeft(), cell.topRight());
    p->drawLine(cell.topLeft(), cell.bottomLeft());
    p->setPen(palette().color(QPalette::Dark));
    p->drawLine(cell.bottomLeft(), cell.bottomRight());
    p->drawLine(cell.topRight(), cell.bottomRight());

    const int image = IndicatorImage(row);
    if (image < 0)
        return;
    int frame = 2;
    // With both kinds of lines the cell shrinks by one pixel on each side and the frame by one, so
    // the picture lands in the same place either way.
    if ((options_ & dgRowLines) && (options_ & dgColLines)) {
        cell.adjust(1, 1, -1, -1);
        frame = 1;
    }
    const int right = cell.x() + cell.width();
    const int bottom = cell.y() + cell.height();
    // The 9 counts picture columns 0 to 8, since the shapes end at column 8. In an 11 pixel column
    // x is 11 - 2 - 9 = 0; with check boxes in 18 pixels it is 18 - 2 - 13 = 3.
    int x = right - frame - (indicatorCheckBox_ ? kImageSize : 9);
    if (layoutDirection() == Qt::RightToLeft)
        x += 1;
    const int y = (cell.top() + bottom - kImageSize) / 2;
    p->drawPixmap(x, y, images_.at(image));
}

// Returns a position in images_, or -1 for no picture. Early returns set the priority: edit and
// insert state of the current row come before marks, and marks before the plain arrow.
int TVKOCustomDBGrid::IndicatorImage(int row) const
{
    QAbstractItemModel* m = model();
    if (!m || row < 0 || row >= m->rowCount())
        return -1;
    int image = indicatorCheckBox_ ? 6 : -1;
    const bool multi = options_ & dgMultiSelect;
    const bool current = row == CurrentRow();
    // Selected rows show only under multi-selection.
    const bool selected = multi && selected_.contains(row);
    if (!current && !selected)
        return image;
    // With check boxes but no multi-selection the tick follows the cursor: the current row gets 5,
    // the others 6.
    const int base = indicatorCheckBox_ ? (multi ? 6 : 5) : 0;
    if (current && dataSetState_ == TDataSetState::Edit)
        return indicatorCheckBox_ ? 6 : 1;
    if (current && dataSetState_ == TDataSetState::Insert)
        return indicatorCheckBox_ ? 6 : 2;
    if (dataSetState_ != TDataSetState::Browse)
        return base;
    if (selected)
        return indicatorCheckBox_ ? 5 : (current ? 4 : 3);
    return base;
}

QPixmap TVKOCustomDBGrid::IndicatorPixmap(int image) const
{
    // value() gives a null pixmap for a number outside the list, such as the -1 of a row without a
    // picture.
    return images_.value(image);
}

// ---------------------------------------------------------------------------
// Keys and mouse
// ---------------------------------------------------------------------------

void TVKOCustomDBGrid::keyPressEvent(QKeyEvent* e)
{
    const int key = e->key();
    const Qt::KeyboardModifiers mods = e->modifiers();
    const bool multi = options_ & dgMultiSelect;
    const bool shift = mods & Qt::ShiftModifier;
    const bool ctrl = mods & Qt::ControlModifier;
    QAbstractItemModel* m = model();

    // Handled before everything else, so with check boxes Space does not reach the base class,
    // where it could start an edit.
    if (key == Qt::Key_Space && indicatorCheckBox_) {
        if (m && CurrentRow() >= 0)
            selected_.toggle(CurrentRow());
        return;
    }
    const bool navigation = key == Qt::Key_Up || key == Qt::Key_Down || key == Qt::Key_PageUp ||
                            key == Qt::Key_PageDown || key == Qt::Key_Home || key == Qt::Key_End;
    if (navigation || key == Qt::Key_Escape || key == Qt::Key_Insert) {
        // Marks both the row left and the row reached: Shift+Down on row 4 marks 4 and 5, and
        // earlier marks stay. CurrentRow() is read again after the move because the cursor may
        // have stayed, at the last row or after a failed Post().
        if (multi && shift && (key == Qt::Key_Up || key == Qt::Key_Down) && m && CurrentRow() >= 0) {
            selected_.setRowSelected(CurrentRow(), true);
            moveToRow(CurrentRow() + (key == Qt::Key_Up ? -1 : 1));
            selected_.setRowSelected(CurrentRow(), true);
            return;
        }
        // Check boxes keep their ticks while the user moves about.
        if (multi && !indicatorCheckBox_)
            selected_.Clear();
    }
    TGridDataLink* link = dataLink();
    if (key == Qt::Key_Escape) {
        // The first Escape drops the pending change and is used up; only in browse state does the
        // key go on to the parent.
        if (link && link->State() != TDataSetState::Browse) {
            link->Cancel();
            return;
        }
        e->ignore();   // the window's cancel button takes it
        return;
    }
    if (key == Qt::Key_Insert) {
        if (!editable() || !m)
            return;
        // A row still in edit is stored first; if that fails, no row is inserted and the cursor
        // stays.
        if (link->State() != TDataSetState::Browse && !link->Post())
            return;
        // An empty table has no current cell, so -1 is raised to 0 and the new row becomes the
        // first.
        const int row = std::max(0, CurrentRow());
        const int col = std::max(0, currentIndex().column());
        if (link->InsertRow(row)) {
            returningToEditRow_ = true;   // moving onto the new row stores nothing
            setCurrentIndex(m->index(row, col));
            returningToEditRow_ = false;
        }
        return;
    }
    // Jumps to the first or last row in the same column. Home and End alone in a grid without row
    // selection are left to the view, which moves within the row.
    if ((key == Qt::Key_Home || key == Qt::Key_End) && ((options_ & dgRowSelect) || ctrl)) {
        if (m)
            moveToRow(key == Qt::Key_Home ? 0 : m->rowCount() - 1);
        return;
    }
    QTableView::keyPressEvent(e);
}

void TVKOCustomDBGrid::mousePressEvent(QMouseEvent* e)
{
    // The base class goes first and moves the cursor, so the marks are set after any posting that
    // the move causes.
    QTableView::mousePressEvent(e);
    if (e->button() != Qt::LeftButton)
        return;
    const QModelIndex index = indexAt(e->position().toPoint());
    if (!index.isValid() || !(options_ & dgMultiSelect))
        return;
    // Ctrl toggles one row and keeps the rest; a plain click leaves the clicked row as the only
    // mark, except that check boxes keep their ticks.
    if (e->modifiers() & Qt::ControlModifier)
        selected_.toggle(index.row());
    else if (!indicatorCheckBox_) {
        selected_.Clear();
        selected_.setRowSelected(index.row(), true);
    }
}

// The base handler is not called, so listeners get OnDblClick instead of the view's own
// doubleClicked signal. With check boxes a double-click toggles the tick under multi-selection and
// OnDblClick is not sent.
void TVKOCustomDBGrid::mouseDoubleClickEvent(QMouseEvent* e)
{
    if (e->button() != Qt::LeftButton)
        return;
    // The click that began the double-click has moved there already.
    const QModelIndex index = indexAt(e->position().toPoint());
    if (index.isValid() && index.row() != CurrentRow())
        moveToRow(index.row());
    if (indicatorCheckBox_) {
        if ((options_ & dgMultiSelect) && model() && CurrentRow() >= 0)
            selected_.toggle(CurrentRow());
        return;
    }
    emit OnDblClick();
}

void TVKOCustomDBGrid::indicatorPressed(int row, Qt::KeyboardModifiers mods)
{
    // The marks below use CurrentRow() and not row, because a failed Post() can hold the cursor on
    // the edited row.
    moveToRow(row);
    setFocus(Qt::MouseFocusReason);
    if (!(options_ & dgMultiSelect) || !model())
        return;
    // With check boxes a plain press on the indicator toggles the tick, unlike a plain click in
    // the cells.
    if (indicatorCheckBox_ || (mods & Qt::ControlModifier))
        selected_.toggle(CurrentRow());
    else {
        selected_.Clear();
        selected_.setRowSelected(CurrentRow(), true);
    }
}

bool TVKOCustomDBGrid::eventFilter(QObject* watched, QEvent* e)
{
    if (e->type() == QEvent::MouseMove) {
        auto* w = qobject_cast<QWidget*>(watched);
        auto* me = static_cast<QMouseEvent*>(e);
        if (w && OnMouseMove) {
            // Converted from the watched viewport to the grid's coordinates, which MouseCoord()
            // expects.
            const QPoint p = w->mapTo(this, me->position().toPoint());
            OnMouseMove(this, me->modifiers(), p.x(), p.y());
        }
    }
    return QTableView::eventFilter(watched, e);
}

// Counts titles as row 0 and the indicator as column 0, so data starts at 1: the cell at model row
// 4, column 2 gives Y 5, X 3.
TGridCell TVKOCustomDBGrid::MouseCoord(int x, int y) const
{
    TGridCell cell;
    const QRect vp = viewport()->geometry();
    const QRect titles = horizontalHeader()->isVisible() ? horizontalHeader()->geometry() : QRect();
    const QRect indicator = verticalHeader()->isVisible() ? verticalHeader()->geometry() : QRect();

    if (titles.isValid() && y >= titles.top() && y <= titles.bottom())
        cell.Y = 0;
    else if (y >= vp.top() && y <= vp.bottom()) {
        // rowAt() and columnAt() expect viewport coordinates, hence the subtraction; they give -1
        // past the last row or column.
        const int r = rowAt(y - vp.top());
        cell.Y = r >= 0 ? r + 1 : -1;
    }
    if (indicator.isValid() && x >= indicator.left() && x <= indicator.right())
        cell.X = 0;
    else if (x >= vp.left() && x <= vp.right()) {
        const int c = columnAt(x - vp.left());
        cell.X = c >= 0 ? c + 1 : -1;
    }
    // A miss on one axis discards the other too, so callers do not get half a position.
    if (cell.X < 0 || cell.Y < 0)
        return TGridCell{};
    return cell;
}

void TVKOCustomDBGrid::hidePreview()
{
    if (imagePanel_)
        imagePanel_->hide();
}

void TVKOCustomDBGrid::createPreview()
{
    QWidget* top = window();
    // The offset turns grid coordinates into window coordinates, in which the panel is placed.
    const QPoint offset = top == this ? QPoint(0, 0) : mapTo(top, QPoint(0, 0));
    formOffsetLeft_ += offset.x();
    formOffsetTop_ += offset.y();
    // As a child of the window the panel can reach beyond the grid's edges, and it is deleted with
    // the window.
    imagePanel_ = new QFrame(top);
    imagePanel_->setObjectName(QStringLiteral("FImagePanel"));
    imagePanel_->setFrameStyle(QFrame::Box | QFrame::Plain);
    imagePanel_->setLineWidth(1);
    imagePanel_->hide();
    fieldImage_ = new QLabel(imagePanel_);
    fieldImage_->setObjectName(QStringLiteral("FFieldImage"));
    fieldImage_->move(1, 1);
    formMaxHeight_ = top->height();
    formMaxWidth_ = top->width();
}

void TVKOCustomDBGrid::KRVMouseMove(QObject*, Qt::KeyboardModifiers, int x, int y)
{
    const TGridCell cell = MouseCoord(x, y);
    QAbstractItemModel* m = model();
    const int col = cell.X - 1;
    const int row = cell.Y - 1;
    // Titles and indicator give 0 and misses are below 1, so fieldKind() is asked only about a
    // real column.
    if (!m || cell.X < 1 || cell.X > m->columnCount() || cell.Y <= 0 || fieldKind(col) != TGridFieldKind::Picture) {
        hidePreview();
        return;
    }
    const QByteArray blob = m->index(row, col).data(BlobRole).toByteArray();
    QImage picture;
    // An empty or unreadable picture also hides the panel, or the picture of the previous cell
    // would stay on show.
    if (blob.isEmpty() || !picture.loadFromData(blob)) {
        hidePreview();
        return;
    }
    if (!imagePanel_)
        createPreview();
    fieldImage_->setPixmap(QPixmap::fromImage(picture));
    fieldImage_->adjustSize();
    // Two pixels more each way leave room for the frame; the label sits at (1, 1).
    imagePanel_->resize(fieldImage_->width() + 2, fieldImage_->height() + 2);
    imagePanel_->show();
    imagePanel_->raise();

    const int px = x + formOffsetLeft_;
    // Left of the pointer with a gap of 10, or right of it if that would pass the window's left
    // edge. For a panel 120 wide, a pointer at 200 gives 70; at 100 the result would be -30, so it
    // goes to 110.
    const int left = px - imagePanel_->width() - 10 < 0 ? px + 10 : px - imagePanel_->width() - 10;
    const int py = y + formOffsetTop_;
    // Opens downwards from the pointer and flips above it when it would pass the height limit: 300
    // + 200 against 450 gives a top of 100.
    const int top = py + imagePanel_->height() > formMaxHeight_ ? py - imagePanel_->height() : py;
    imagePanel_->move(left, top);
    imagePanel_->repaint();
}

} // namespace kelpo
