#include "controls/IBQueryModel.h"

#include "controls/TVKODBGrid.h"

namespace kelpo {

void TIBQueryModel::setDataSet(TIBQuery* ds)
{
    beginResetModel();
    ds_ = ds;
    endResetModel();
}

int TIBQueryModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() || !ds_ || !ds_->Active() ? 0 : ds_->RecordCount();
}

int TIBQueryModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() || !ds_ || !ds_->Active() ? 0 : ds_->FieldCount();
}

QVariant TIBQueryModel::data(const QModelIndex& index, int role) const
{
    if (!ds_ || !index.isValid() || index.column() >= ds_->FieldCount())
        return QVariant();
    const TField& f = ds_->Field(index.column());
    switch (role) {
    case Qt::DisplayRole:
    case Qt::EditRole:
        return f.Kind == TFieldKind::Blob ? QString() : ds_->AsString(index.row(), index.column());
    case Qt::TextAlignmentRole:
        return int((f.IsNumeric() ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignVCenter);
    case BlobRole:
        return f.Kind == TFieldKind::Blob ? ds_->Value(index.row(), index.column()) : QVariant();
    default:
        return QVariant();
    }
}

QVariant TIBQueryModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (!ds_ || orientation != Qt::Horizontal || section < 0 || section >= ds_->FieldCount())
        return QAbstractTableModel::headerData(section, orientation, role);
    const TField& f = ds_->Field(section);
    switch (role) {
    case Qt::DisplayRole:
        return f.DisplayLabel;
    case FieldKindRole:
        return int(f.IsMemo() ? TGridFieldKind::Memo
                              : f.Kind == TFieldKind::Blob ? TGridFieldKind::Picture : TGridFieldKind::Plain);
    case DisplayWidthRole:
        return f.DisplayWidth;
    default:
        return QVariant();
    }
}

} // namespace kelpo
