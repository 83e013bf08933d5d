/*
 * Loads, saves, finds and deletes the rows of table ST_2000 through one column table, which fixes
 * the select list, the insert list and the order of the converted values. Loading runs on
 * NDM->IBTransaction1 and NDM->IBSQL1, while a write uses a RowWriter built either on NDM->IBSQL2
 * or on the caller's WriteScope. Both forms of a write end in the same private method, so they
 * differ only in whose unit of work they join. The change image is made from the same converted
 * values that a save inserts.
 */
#include "core/LocationData.h"

#include "core/RowValues.h"

using kelpo::SqlKind;

namespace {

// Ties a column name to the member holding its text; the pointer to member lets one loop read that
// field from whichever row it is given.
struct Column {
    const char* name;
    QString TLocationData::*field;
    SqlKind kind;   // how the text is written after the three ids
};

// The columns in table order; mST_2010_PICT_UPLOAD has none.
const Column kColumns[] = {
    {"ST_2001_MID", &TLocationData::mST_2001_MID, SqlKind::Number},
    {"ST_2002_PID", &TLocationData::mST_2002_PID, SqlKind::Number},
    {"ST_2003_LID", &TLocationData::mST_2003_LID, SqlKind::Number},
    {"ST_2004_LOCATIONKIND", &TLocationData::mST_2004_LOCATIONKIND, SqlKind::Number},
    {"ST_2005_LOCATION", &TLocationData::mST_2005_LOCATION, SqlKind::Text},
    {"ST_2006_SAMPLOC", &TLocationData::mST_2006_SAMPLOC, SqlKind::Text},
    {"ST_2007_LOCATIONSEN", &TLocationData::mST_2007_LOCATIONSEN, SqlKind::Text},
    {"ST_2015_LENGTH", &TLocationData::mST_2015_LENGTH, SqlKind::Number},
    {"ST_2016_WIDTH", &TLocationData::mST_2016_WIDTH, SqlKind::Number},
    {"ST_2017_HIGHT", &TLocationData::mST_2017_HIGHT, SqlKind::Number},
    {"ST_2020_VOLUMNE", &TLocationData::mST_2020_VOLUMNE, SqlKind::Number},
    {"ST_2030_NO_WORKERS", &TLocationData::mST_2030_NO_WORKERS, SqlKind::Number},
    {"ST_2031_IN_WORKERS", &TLocationData::mST_2031_IN_WORKERS, SqlKind::Number},
    {"ST_2040_HOUSEKEEP", &TLocationData::mST_2040_HOUSEKEEP, SqlKind::Number},
    {"ST_2050_REM", &TLocationData::mST_2050_REM, SqlKind::Text},
};
// The ids have to stay the first three entries of kColumns, because rowValues picks their
// conversion by position and ignores their kind.
constexpr int kIdColumns = 3;

QStringList columnList()
{
    QStringList out;
    for (const Column& c : kColumns)
        out << QLatin1String(c.name);
    return out;
}

// The values of one row, all converted before anything is written. The series
// and location ids are required; a location without premises keeps NULL, so
// that a row loaded with an empty premises id can be saved again.
std::vector<QVariant> rowValues(const TLocationData& row)
{
    std::vector<QVariant> values;
    int i = 0;
    for (const Column& c : kColumns) {
        const QString& text = row.*(c.field);
        // Position 1 is ST_2002_PID, the one id that may be empty. Positions 0 and 2 take the
        // required-id conversion, and 3 to 14 are converted by their kind.
        if (i == 1)
            values.push_back(kelpo::optionalIdValue(text));
        else if (i < kIdColumns)
            values.push_back(QVariant(kelpo::idValue(text)));
        else
            values.push_back(kelpo::quotedTextValue(text, c.kind));
        ++i;
    }
    return values;
}

} // namespace

std::unique_ptr<TLocationList> TLocationData::getLocation(int MID) const
{
    // Only the column names are put into the SQL text; the series id is handed over separately for
    // :MID.
    return kelpo::loadSeriesRows(
        NDM->IBTransaction1, NDM->IBSQL1,
        QStringLiteral("SELECT %1 FROM ST_2000 WHERE ST_2001_MID = :MID ORDER BY ST_2003_LID")
            .arg(columnList().join(QLatin1String(", "))),
        MID, kColumns, &TLocationData::mST_2001_MID);
}

bool TLocationData::saveLocation(const QString& MID, const TLocationList& Locations) const
{
    kelpo::RowWriter w(NDM->IBSQL2);
    return save(w, MID, Locations);
}

bool TLocationData::saveLocation(kelpo::WriteScope& scope, const QString& MID, const TLocationList& Locations) const
{
    kelpo::RowWriter w(scope);
    return save(w, MID, Locations);
}

bool TLocationData::save(kelpo::RowWriter& w, const QString& MID, const TLocationList& Locations) const
{
    return w.guarded([&] {
        // Every value is checked before the delete, so a bad row stores nothing.
        const qlonglong mid = kelpo::idValue(MID);
        std::vector<std::vector<QVariant>> rows;
        rows.reserve(Locations.size());
        for (const auto& row : Locations)
            rows.push_back(rowValues(*row));
        // The delete goes by the MID argument but the insert by each row's own mST_2001_MID, so
        // the two must agree for this to be a replacement.
        kelpo::deleteRows(w, QStringLiteral("ST_2000"), {{"ST_2001_MID", mid}});
        kelpo::insertRows(w, QStringLiteral("ST_2000"), columnList(), rows);
        w.done();
    });
}

QByteArray TLocationData::savedImage(const TLocationList& Locations)
{
    // Members without an entry in kColumns, such as mLFD_NR, do not reach the image, so changing
    // them alone does not count as a change.
    return kelpo::rowsImage([&](const auto& add) {
        for (const auto& row : Locations)
            add(rowValues(*row));
    });
}

TLocationData* TLocationData::findLocation(int LIDRun, const TLocationList& listeLocations) const
{
    const int i = findindex(LIDRun, listeLocations);
    // The list keeps ownership, so the pointer is good only while that row stays in it.
    return i < 0 ? nullptr : listeLocations[i].get();
}

int TLocationData::findindex(int LIDRun, const TLocationList& listeLocations) const
{
    // Ids are compared as text: 7 finds "7" but not "07".
    const QString id = QString::number(LIDRun);
    return kelpo::indexWhere(listeLocations, [&](const TLocationData& l) { return l.mST_2003_LID == id; });
}

bool TLocationData::deleteLocation(const QString& MID, const QString& PID, const QString& LID) const
{
    kelpo::RowWriter w(NDM->IBSQL2);
    return remove(w, MID, PID, LID);
}

bool TLocationData::deleteLocation(kelpo::WriteScope& scope, const QString& MID, const QString& PID,
                                   const QString& LID) const
{
    kelpo::RowWriter w(scope);
    return remove(w, MID, PID, LID);
}

bool TLocationData::remove(kelpo::RowWriter& w, const QString& MID, const QString& PID, const QString& LID) const
{
    return w.guarded([&] {
        const qlonglong mid = kelpo::idValue(MID);
        // The 0 is only a filler for an empty id, since the flag in the condition list below
        // leaves that condition out. With MID "12", PID "" and LID "3", the rows of series 12 with
        // location 3 go, whatever their premises; with both empty, the whole series goes.
        const qlonglong pid = PID.isEmpty() ? 0 : kelpo::idValue(PID);
        const qlonglong lid = LID.isEmpty() ? 0 : kelpo::idValue(LID);
        kelpo::deleteRows(w, QStringLiteral("ST_2000"),
                          {{"ST_2001_MID", mid}, {"ST_2002_PID", pid, !PID.isEmpty()}, {"ST_2003_LID", lid, !LID.isEmpty()}});
        w.done();
    });
}
