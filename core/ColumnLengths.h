#pragma once
// The lengths of the text columns of the series and master tables (ST_...,
// BAS_...), read from the database's own description once per database.
// The forms refuse a text longer than the column a field stores (named in
// its page's field list) by this one table, so a column made longer or
// shorter changes the form's limit with it.
#include <QHash>
#include <QString>

namespace kelpo {

class ColumnLengths {
public:
    // The table of the connected database, read at its first use for that
    // database. Empty (no limits) when it could not be read.
    static const ColumnLengths& current();
    // The next current() reads the database again.
    static void forget();
    // Reads the connected database's text columns; throws fb::Error.
    static ColumnLengths read();

    // Characters the text column holds; 0 when it is none.
    int ofColumn(const QString& column) const { return columns_.value(column.toUpper(), 0); }
    bool isEmpty() const { return columns_.isEmpty(); }

private:
    void add(const QString& column, int length);
    QHash<QString, int> columns_;
};

} // namespace kelpo
