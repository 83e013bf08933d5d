#pragma once
// The rows of a query (core/IBQuery.h) as a table model for the data-aware
// grid: display text as the fields give it, memo fields as their whole text,
// picture fields as bytes under BlobRole, captions and display widths from
// the field descriptions. A dataset with an update table can be changed in
// place through the grid.
#include "controls/TVKODBGrid.h"
#include "core/IBQuery.h"

#include <QAbstractTableModel>

namespace kelpo {

class TIBQueryModel : public QAbstractTableModel, public TGridDataLink {
    Q_OBJECT
public:
    explicit TIBQueryModel(QObject* parent = nullptr) : QAbstractTableModel(parent) {}

    // Shows another dataset, or the same one after it was opened again or
    // its field settings changed.
    void setDataSet(TIBQuery* ds);
    TIBQuery* DataSet() const { return ds_; }

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    // A typed text into a field of the row; the row starts being edited.
    bool setData(const QModelIndex& index, const QVariant& value, int role = Qt::EditRole) override;

    TDataSetState State() const override;
    int EditRow() const override;
    bool CanModify() const override;
    bool InsertRow(int row) override;
    bool Post() override;
    void Cancel() override;

private:
    void stateChanged();

    TIBQuery* ds_ = nullptr;
    bool droppingRow_ = false;
};

} // namespace kelpo
