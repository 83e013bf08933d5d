/*
 * Serves a dataset to the grid as a flat table and carries the grid's changes back to it. Reads go
 * straight to the dataset; no row is copied here. A change starts with setData() or InsertRow(),
 * and Post() or Cancel() ends it. stateChanged() runs OnStateChange when the state has moved on,
 * and a database error in setData() or Post() is shown in a box and returned as false.
 */
#include "controls/IBQueryModel.h"

#include "core/ValueError.h"
#include "platform/FbError.h"
#include "platform/Messenger.h"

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
        // A blob gives no text here; its bytes go out under BlobRole.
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
        // Memo is asked first, so a memo field is not taken for a picture even when its Kind is
        // Blob.
        return int(f.IsMemo() ? TGridFieldKind::Memo
                              : f.Kind == TFieldKind::Blob ? TGridFieldKind::Picture : TGridFieldKind::Plain);
    case DisplayWidthRole:
        return f.DisplayWidth;
    default:
        return QVariant();
    }
}

Qt::ItemFlags TIBQueryModel::flags(const QModelIndex& index) const
{
    Qt::ItemFlags f = QAbstractTableModel::flags(index);
    if (index.isValid() && CanModify() && index.column() < ds_->FieldCount() &&
        ds_->Field(index.column()).Kind != TFieldKind::Blob)
        f |= Qt::ItemIsEditable;
    return f;
}

bool TIBQueryModel::setData(const QModelIndex& index, const QVariant& value, int role)
{
    if (role != Qt::EditRole || !(flags(index) & Qt::ItemIsEditable))
        return false;
    const int editRow = EditRow();
    // One row is edited at a time: while row 3 is open, a text for row 5 is refused until Post()
    // or Cancel().
    if (editRow >= 0 && editRow != index.row())
        return false;
    const TDataSetState before = ds_->State();
    try {
        // setFieldText() takes only a column and writes to the current record, so the record is
        // moved first. A row being edited is the current one already.
        if (editRow < 0)
            ds_->setRecNo(index.row());
        ds_->setFieldText(index.column(), value.toString());
    } catch (const ValueError& e) {
        Messenger::instance().error(e.message());
        return false;
    } catch (const fb::Error& e) {
        Messenger::instance().error(e.message());
        return false;
    }
    emit dataChanged(this->index(index.row(), 0), this->index(index.row(), columnCount() - 1));
    // Told only when the state differs, as on the first text typed into a row, not on each further
    // one.
    if (ds_->State() != before)
        stateChanged();
    return true;
}

TDataSetState TIBQueryModel::State() const
{
    // While Cancel() removes a new row this says Browse, so EditRow() gives -1 and a Post() called
    // by the view returns at once.
    return ds_ && !droppingRow_ ? ds_->State() : TDataSetState::Browse;
}

int TIBQueryModel::EditRow() const
{
    return State() == TDataSetState::Browse ? -1 : ds_->RecNo();
}

bool TIBQueryModel::CanModify() const
{
    return ds_ && ds_->Active() && ds_->CanModify();
}

bool TIBQueryModel::InsertRow(int row)
{
    if (!CanModify() || State() != TDataSetState::Browse)
        return false;
    // A row past the end appends: with 4 records, 9 becomes 4.
    row = std::clamp(row, 0, ds_->RecordCount());
    beginInsertRows(QModelIndex(), row, row);
    ds_->Insert(row);
    endInsertRows();
    stateChanged();
    return true;
}

bool TIBQueryModel::Post()
{
    if (State() == TDataSetState::Browse)
        return true;
    const int row = ds_->RecNo();
    if (State() == TDataSetState::Insert) {
        bool empty = true;
        // One value that is not null is enough to keep the row.
        for (int c = 0; c < ds_->FieldCount(); ++c)
            empty = empty && ds_->Value(row, c).isNull();
        // A new row left empty is dropped, not stored.
        if (empty) {
            Cancel();
            return true;
        }
    }
    try {
        ds_->Post();
    } catch (const fb::Error& e) {
        Messenger::instance().error(e.message());
        return false;
    }
    emit dataChanged(index(row, 0), index(row, columnCount() - 1));
    stateChanged();
    return true;
}

void TIBQueryModel::Cancel()
{
    // Taken before droppingRow_ is set, after which State() would answer Browse.
    const TDataSetState state = State();
    if (state == TDataSetState::Browse)
        return;
    const int row = ds_->RecNo();
    if (state == TDataSetState::Insert) {
        // The view moves its cursor off the row going away; that move must
        // not try to store it.
        droppingRow_ = true;
        beginRemoveRows(QModelIndex(), row, row);
        ds_->Cancel();
        endRemoveRows();
        droppingRow_ = false;
    } else {
        ds_->Cancel();
        emit dataChanged(index(row, 0), index(row, columnCount() - 1));
    }
    stateChanged();
}

void TIBQueryModel::stateChanged()
{
    if (OnStateChange)
        OnStateChange();
}

} // namespace kelpo
