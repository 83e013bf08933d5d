#pragma once
// The tables that hold one measurement series, with the column that holds
// the series id, in schema order (header first). The series delete and the
// exchange copy walk this list; the schema test keeps it in step.
#include <QString>
#include <vector>

namespace kelpo {

struct SeriesTable {
    QString table;
    QString seriesColumn;
};

const std::vector<SeriesTable>& seriesTables();

} // namespace kelpo
