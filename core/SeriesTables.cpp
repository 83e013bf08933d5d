#include "core/SeriesTables.h"

namespace kelpo {

const std::vector<SeriesTable>& seriesTables()
{
    static const std::vector<SeriesTable> tables = {
        {"ST_0000", "ST_0001_MEASUREID"}, {"ST_1000", "ST_1001_MID"},   {"ST_2000", "ST_2001_MID"},
        {"ST_2500", "ST_2501_MID"},       {"ST_3000", "ST_3001_MID"},   {"ST_3100", "ST_3101_MID"},
        {"ST_4000", "ST_4001_MID"},       {"ST_4100", "ST_4101_MID"},   {"ST_4500", "ST_4501__MID"},
        {"ST_5000", "ST_5001_MID"},       {"ST_5100", "ST_5101_MID"},   {"ST_5300", "ST_5301_MID"},
        {"ST_5400", "ST_5401__MID"},      {"ST_5800", "ST_5801_MID"},   {"ST_7000", "ST_7001_MID"},
        {"ST_8000", "ST_8001_MID"},       {"ST_9000", "ST_9001_MID"},   {"ST_11000", "ST_11001_MID"},
        {"ST_11100", "ST_11101_MID"},     {"ST_14000", "ST_14001_MID"}, {"ST_15000", "ST_15001_MID"},
    };
    return tables;
}

} // namespace kelpo
