/*
 * Presents an opened import as a read-only grid for a table view. Row 0 numbers the columns, row 1
 * holds the captions, and the rows below hold the data lines. Text for a cell goes from data()
 * through cell() to fieldsOf(), which splits a line when first asked for and keeps its fields in a
 * cache. While the import has no columns, a placeholder grid appears instead.
 */
#include "timeseries/RawPreviewModel.h"

#include "timeseries/ImportErrors.h"
#include "timeseries/RawImport.h"

#include <QBrush>
#include <QColor>
#include <QFont>

namespace {

// Before a file is shown the grid has five rows and columns "Name 1" to "Name 5".
constexpr int kEmptySize = 5;

} // namespace

TRawPreviewModel::TRawPreviewModel(const TRawImport& import, QObject* parent)
    : QAbstractTableModel(parent), import_(import)
{
}

int TRawPreviewModel::rowCount(const QModelIndex& parent) const
{
    if (parent.isValid())
        return 0;
    return import_.columnCount() == 0 ? kEmptySize : 2 + import_.dataLineCount();
}

int TRawPreviewModel::columnCount(const QModelIndex& parent) const
{
    if (parent.isValid())
        return 0;
    return import_.columnCount() == 0 ? kEmptySize : import_.columnCount();
}

// The returned reference points into the cache, so use it before the next call, which may clear or
// rehash it.
const QStringList& TRawPreviewModel::fieldsOf(int dataLine) const
{
    auto it = cache_.constFind(dataLine);
    if (it != cache_.constEnd())
        return *it;
    if (cache_.size() > 512)
        cache_.clear();
    QStringList fields;
    // A line that raises EmyImportError is cached as an empty list, so its row stays blank and
    // painting goes on.
    try {
        fields = import_.dataFields(dataLine);
    } catch (const EmyImportError&) {
    }
    return *cache_.insert(dataLine, fields);
}

QString TRawPreviewModel::cell(int col, int row) const
{
    if (import_.columnCount() == 0)
        return row == 0 && col < kEmptySize ? QStringLiteral("Name %1").arg(col + 1) : QString();
    if (row == 0)
        return QString::number(col + 1);
    if (row == 1)
        return import_.previewCaptions().value(col);
    // value() gives an empty string where a line has fewer fields than the grid has columns.
    return fieldsOf(row - 2).value(col);
}

QColor TRawPreviewModel::columnColor(int col) const
{
    // With valueEnd() 4 and six columns, columns 4 and 5 turn blue, headed 5 and 6; elsewhere the
    // invalid colour means unmarked.
    if (import_.columnCount() > 0 && import_.valueEndTooSmall() && col >= import_.valueEnd())
        return QColor(0, 0, 255);
    return QColor();
}

QVariant TRawPreviewModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid())
        return QVariant();
    const int row = index.row(), col = index.column();
    switch (role) {
    case Qt::DisplayRole:
    case Qt::ToolTipRole:
        return cell(col, row);
    case Qt::BackgroundRole: {
        const QColor c = columnColor(col);
        if (c.isValid())
            return QBrush(c);
        if (row == 0)
            return QBrush(QColor(0xF0, 0xF0, 0xF0));
        return QVariant();
    }
    case Qt::ForegroundRole:
        if (columnColor(col).isValid())
            return QBrush(Qt::white);
        return QVariant();
    case Qt::FontRole:
        if (row == 1) {
            QFont f;
            f.setBold(true);
            return f;
        }
        return QVariant();
    case Qt::TextAlignmentRole:
        return row == 0 ? QVariant(Qt::AlignCenter) : QVariant(Qt::AlignLeft | Qt::AlignVCenter);
    default:
        return QVariant();
    }
}
