#pragma once
// The lengths of the text columns of the series and master tables (ST_...,
// BAS_...), read from the database's own description once per database.
// The forms refuse a text longer than its column by this one table, so a
// column made longer or shorter changes the form's limit with it.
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

    // The field number a column carries ("ST_5041_ACTIVITY_CODE" 5041,
    // "BAS_1106_DEPARTMENT" 1106); 0 for a column of another kind.
    static int fieldNumberOf(const QString& column);

    // Characters the text column holds; 0 when it is none.
    int ofColumn(const QString& column) const { return columns_.value(column.toUpper(), 0); }
    // Characters a text of field `number` may hold: the shortest text
    // column that carries the number; 0 when none does.
    int ofField(int number) const { return fields_.value(number, 0); }
    bool isEmpty() const { return columns_.isEmpty(); }

private:
    void add(const QString& column, int length);
    QHash<QString, int> columns_;
    QHash<int, int> fields_;
};

} // namespace kelpo
