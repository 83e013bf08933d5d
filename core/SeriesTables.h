#pragma once
// The tables that hold one measurement series, with the column that holds
// the series id, in schema order (header first). The series delete and the
// exchange copy walk this list; the schema test keeps it in step.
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
struct SeriesRowMarks {
    QHash<QString, qlonglong> versions;
    QString header;   // the header's values (no change date); empty: none read
    bool isEmpty() const { return versions.isEmpty() && header.isEmpty(); }
    void clear()
    {
        versions.clear();
        header.clear();
    }
};
// Read on `st`, whose transaction runs and whose text is
// seriesRowMarksSql() (kept prepared from one read to the next).
const QString& seriesRowMarksSql();
SeriesRowMarks seriesRowMarks(fb::Statement& st, int mid);
// Whether a row of series `mid` still carries one of `marks`, or its header
// still holds the values read.
bool seriesRowsSurvive(fb::Attachment& att, int mid, const SeriesRowMarks& marks);

} // namespace kelpo
