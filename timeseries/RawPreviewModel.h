#pragma once
// The preview of a raw file as a lazy table over the import: row 0 the column
// numbers, row 1 the captions, data lines from row 2, each split only when
// the view asks for it. Columns from the mask's last value column on are
// blue when the file has more columns than the mask reads.
#include <QAbstractTableModel>
#include <QHash>
#include <QStringList>

class TRawImport;

class TRawPreviewModel : public QAbstractTableModel {
    Q_OBJECT
public:
    explicit TRawPreviewModel(const TRawImport& import, QObject* parent = nullptr);

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;

    // The text of a cell, as the grid shows it.
    QString cell(int col, int row) const;
    // The colour of a column of its own; invalid when it has none.
    QColor columnColor(int col) const;

private:
    const QStringList& fieldsOf(int dataLine) const;

    const TRawImport& import_;
    mutable QHash<int, QStringList> cache_;
};
