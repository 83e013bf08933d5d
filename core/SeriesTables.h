#pragma once
// The tables that hold one measurement series, with the column that holds
// the series id, in schema order (header first). The series delete and the
// exchange copy walk this list; the schema test keeps it in step.
#include <QByteArray>
#include <QHash>
#include <QString>
#include <vector>

namespace fb {
class Attachment;
class Statement;
}

namespace kelpo {

struct SeriesTable {
    QString table;
    QString seriesColumn;
};

const std::vector<SeriesTable>& seriesTables();

// The series' rows as the engine knows them: of each table the entry
// window's open reads that holds rows of series `mid`, the record version of
// one of them. A record version is the number of the transaction that wrote
// the row, never given again, and a series deleted elsewhere takes all its
// rows with it: while one row read is stored still, the series stored is the
// one read, however alike a series stored anew under its number may be.
// Every save of the series writes its header's change date, so the header
// is weighed by its values as well: equal to the header read in every column
// but that date, it is the header read, written again by a save elsewhere.
// A record a page keeps by a key of its table's columns is weighed by its
// row's DB_KEY too: an update keeps it, a delete and an insert under the
// same key give the row another one. (The engine may give a deleted row's
// DB_KEY to a new row once the old one is collected: the record made anew
// then counts as changed, which loses no input either.)
struct SeriesRowMarks {
    QHash<QString, qlonglong> versions;
    QString header;   // the header's values (no change date); empty: none read
    // Table -> record key -> DB_KEY, for the tables whose records have one.
    QHash<QString, QHash<QString, QByteArray>> dbKeys;
    bool isEmpty() const { return versions.isEmpty() && header.isEmpty(); }
    void clear()
    {
        versions.clear();
        header.clear();
        dbKeys.clear();
    }
    // Whether the row of `key` in `table`, read under these marks and stored
    // in `now`, is another row than the one read: deleted and stored anew
    // under its key.
    bool madeAnew(const SeriesRowMarks& now, const QString& table, const QString& key) const;
};
// Read on `st`, whose transaction runs and whose text is
// seriesRowMarksSql() (kept prepared from one read to the next).
const QString& seriesRowMarksSql();
SeriesRowMarks seriesRowMarks(fb::Statement& st, int mid);
// Whether a row of series `mid` still carries one of `marks`, or its header
// still holds the values read.
bool seriesRowsSurvive(fb::Attachment& att, int mid, const SeriesRowMarks& marks);

} // namespace kelpo
