/*
 * Moves risk-management measures and their activity links between the tables ST_4000 and ST_5400
 * and lists of row objects. Reads run on IBSQL1 and turn NULL into -1, 0 or an empty text; saves
 * turn a row back into a value list whose order must match the column lists at the top. A save
 * converts its values before its first delete, and its deletes and writes share one transaction.
 * The larger helpers take the source of their statements as a function, so the same steps serve a
 * transaction opened here and a caller's WriteScope. Local controls in ST_4100 are touched here
 * just to delete them along with their measure.
 */
#include "core/RMMData.h"

#include "core/NDM.h"
#include "core/RowValues.h"
#include "core/WriteScope.h"
#include "core/WMyStr_SQL.h"
#include "platform/FbStatement.h"

#include <QLocale>
#include <QVariantList>
#include <algorithm>
#include <functional>
#include <utility>

using namespace kelpo::rowvalues;

namespace {

// The order is shared with measureValues: its list carries no names, so the value at a position
// belongs to the column at that position. A new column needs an entry at the same place in both,
// and a line in load_RMMData.
const QStringList kMeasureColumns{
    "ST_4001_MID",         "ST_4002_PNO",          "ST_4003_LID",          "ST_4004_LCID",
    "ST_4015_RRM_BEGIN",   "ST_4016_RRM_END",      "ST_4035_SEGREGATION",  "ST_4040_VENTILATION",
    "ST_4041_EFF_VENT",    "ST_4042_ACH",          "ST_4044_OP_AIRFLOW",   "ST_4050_FILTER_YN",
    "ST_4051_FILTER_GROUP", "ST_4052_FILTER_CLASS", "ST_4055_RECIRC",      "ST_4070_RH",
    "ST_4072_AIRFLOW",     "ST_4076_WD",           "ST_4078_AIR_PRESURE",  "ST_4080_TEMP",
    "ST_4081_TEMP_DIM",    "ST_4090_REM",          "ST_4095_REM_INDOOR"};

// Both linkValues overloads follow this order. The MID column has two underscores in the database,
// while the member mST_5401_MID has one.
const QStringList kLinkColumns{"ST_5401__MID",      "ST_5402_PNO",          "ST_5403_LID",
                               "ST_5404_LCID",      "ST_5405_AID",          "ST_5415_RRM_BEGIN",
                               "ST_5416_RRM_END",   "ST_5425_AC_TIME_START", "ST_5426_AC_TIME_STOP"};

// "UPDATE OR INSERT": a key the statement already wrote is written again, not
// twice, so a list that holds a measure or a link twice keeps one row.
QString upsertSql(const QString& table, const QStringList& columns, const QString& matching)
{
    // The colon before %3 serves the first placeholder and the separator brings the others:
    // columns A and B give "(A, B) VALUES (:A, :B)".
    return QStringLiteral("UPDATE OR INSERT INTO %1 (%2) VALUES (:%3) MATCHING (%4)")
        .arg(table, columns.join(QStringLiteral(", ")), columns.join(QStringLiteral(", :")), matching);
}

// The premises number is not part of the key, so a row that differs just in PNO overwrites the
// stored one.
const QString kMeasureKey = QStringLiteral("ST_4001_MID, ST_4003_LID, ST_4004_LCID");
// The activity belongs to the key: one measure can hold a link to activity 3 and another to
// activity 7.
const QString kLinkKey = QStringLiteral("ST_5401__MID, ST_5403_LID, ST_5404_LCID, ST_5405_AID");

// A number column as the row's text: plain decimal digits with "." and as
// many digits as the value needs to come back unchanged.
QString numberText(const fb::Statement& st, const char* column)
{
    // A null text here goes back to NULL on save. A stored 21.50 reads as "21.5", and the 'f'
    // format keeps large or tiny values free of an exponent, which the numeric rule of the save
    // would have to parse.
    const QVariant v = st.value(QLatin1String(column));
    if (v.isNull())
        return QString();
    return QString::number(v.toDouble(), 'f', QLocale::FloatingPointShortest);
}

// Converts one row for ST_4000 in the order of kMeasureColumns. Codes go through code(), so -1
// becomes NULL while 0 is stored as 0; the ids MID, LID and LCID are written as they are. A text
// that cannot be converted stops the caller at this point.
QVariantList measureValues(const TRMMData& r)
{
    return {r.mST_4001_MID,
            code(r.mST_4002_PNO),
            r.mST_4003_LID,
            r.mST_4004_LCID,
            kelpo::sqlTimestampValue(r.mST_4015_RRM_BEGIN),
            kelpo::sqlTimestampValue(r.mST_4016_RRM_END),
            code(r.mST_4035_SEGREGATION),
            code(r.mST_4040_VENTILATION),
            code(r.mST_4041_EFF_VENT),
            kelpo::sqlNumberValue(r.mST_4042_ACH),
            kelpo::sqlNumberValue(r.mST_4044_OP_AIRFLOW),
            code(r.mST_4050_FILTER_YN),
            textOrNull(r.mST_4051_FILTER_GROUP),
            textOrNull(r.mST_4052_FILTER_CLASS),
            code(r.mST_4055_RECIRC),
            // Written as typed: a number with "." only; a comma is refused.
            kelpo::sqlTextOrNullValue(r.mST_4070_RH, true),
            kelpo::sqlNumberValue(r.mST_4072_AIRFLOW),
            code(r.mST_4076_WD),
            kelpo::sqlNumberValue(r.mST_4078_AIR_PRESURE),
            kelpo::sqlNumberValue(r.mST_4080_TEMP),
            code(r.mST_4081_TEMP_DIM),
            textOrNull(r.mST_4090_REM),
            textOrNull(r.mst_4095_REM_INDOOR)};
}

// The link of a measure to an activity: key and validity period are copied from the measure, and
// start and stop come from the activity. The aid is passed in because save_RMMRelation links to an
// activity other than the row's maid.
QVariantList linkValues(const TRMMData& rmm, int aid, const QString& start, const QString& stop)
{
    return {rmm.mST_4001_MID,
            code(rmm.mST_4002_PNO),
            rmm.mST_4003_LID,
            rmm.mST_4004_LCID,
            aid,
            kelpo::sqlTimestampValue(rmm.mST_4015_RRM_BEGIN),
            kelpo::sqlTimestampValue(rmm.mST_4016_RRM_END),
            kelpo::sqlTimestampValue(start),
            kelpo::sqlTimestampValue(stop)};
}

// The same nine values from a link row. Keep both overloads in step, as they feed the same column
// list.
QVariantList linkValues(const T_5400& l)
{
    return {l.mST_5401_MID,
            code(l.mST_5402_PNO),
            l.mST_5403_LID,
            l.mST_5404_LCID,
            l.mST_5405_AID,
            kelpo::sqlTimestampValue(l.mST_5415_RRM_BEGIN),
            kelpo::sqlTimestampValue(l.mST_5416_RRM_END),
            kelpo::sqlTimestampValue(l.mST_5425_AC_TIME_START),
            kelpo::sqlTimestampValue(l.mST_5426_AC_TIME_STOP)};
}

// " AND column = :name" for each narrowing value that is not 0.
struct Narrowing {
    // Starts with " AND ", so it must be appended to a text that already has a WHERE condition.
    QString where;
    // The values wait here because they can be bound only once the statement has its full text.
    std::vector<std::pair<QString, int>> params;
    // Text and value are added together, so each placeholder in the condition has its value:
    // add("ST_5403_LID", "LID", 7) appends " AND ST_5403_LID = :LID" and keeps the pair LID, 7.
    void add(const char* column, const char* name, int value)
    {
        // A 0 means "do not narrow": the statement then covers all values of that column. Callers
        // that mean the value 0 itself cannot use this struct.
        if (value == 0)
            return;
        where += QStringLiteral(" AND %1 = :%2").arg(QLatin1String(column), QLatin1String(name));
        params.emplace_back(QLatin1String(name), value);
    }
    // Call it after the text holding the condition has been set on st. MID is not among these
    // values; the callers bind it themselves.
    void bind(fb::Statement& st) const
    {
        for (const auto& [name, value] : params)
            st.setParam(name, value);
    }
};

// Deletes on IBSQL2 (in its open transaction) the local controls, the links
// and the measures of series mid, narrowed by lid and lcid when not 0.
void deleteMeasuresWithDependants(const std::function<fb::Statement&(const QString&)>& statement, int mid, int lid,
                                  int lcid)
{
    // The same three key parts under the column names of one table.
    struct Step {
        const char* table;
        const char* mid;
        const char* lid;
        const char* lcid;
    };
    // Controls and links go before the measures, so at no step inside the transaction does one of
    // them stand without its measure.
    static const Step steps[] = {{"ST_4100", "ST_4101_MID", "ST_4103_LID", "ST_4104_LCID"},
                                 {"ST_5400", "ST_5401__MID", "ST_5403_LID", "ST_5404_LCID"},
                                 {"ST_4000", "ST_4001_MID", "ST_4003_LID", "ST_4004_LCID"}};
    for (const Step& s : steps) {
        // Built anew per table because the column names differ; the placeholder names stay the
        // same.
        Narrowing n;
        n.add(s.lid, "LID", lid);
        n.add(s.lcid, "LCID", lcid);
        // With lid 3 and lcid 0 the first text ends in "ST_4101_MID = :MID AND ST_4103_LID = :LID"
        // and takes all controls of location 3. With both 0 the whole series is emptied.
        fb::Statement& st = statement(
            QStringLiteral("DELETE FROM %1 WHERE %2 = :MID").arg(QLatin1String(s.table), QLatin1String(s.mid)) +
            n.where);
        st.setParam(QStringLiteral("MID"), mid);
        n.bind(st);
        st.execute();
    }
}

} // namespace

// ---------------------------------------------------------------------------
// TRMMData
// ---------------------------------------------------------------------------

std::unique_ptr<TRMMDataList> TRMMData::load_RMMData(int MID, int LID)
{
    // The rows get no activity: maid stays 0, so saving the list as loaded writes no link rows.
    // Callers that want links set maid and the two activity times first.
    auto list = std::make_unique<TRMMDataList>();
    fb::Statement& st = NDM->IBSQL1;
    const bool ok = guarded(st, [&] {
        QString sql = QStringLiteral("SELECT %1 FROM ST_4000 WHERE ST_4001_MID = :MID").arg(kMeasureColumns.join(", "));
        if (LID != 0)
            sql += QStringLiteral(" AND ST_4003_LID = :LID ORDER BY ST_4003_LID, ST_4004_LCID");
        else
            sql += QStringLiteral(" ORDER BY ST_4003_LID, ST_4004_LCID");
        TNDM::begin(st, sql);
        st.setParam(QStringLiteral("MID"), MID);
        // Bound under the same test that put :LID in the text.
        if (LID != 0)
            st.setParam(QStringLiteral("LID"), LID);
        // Runs once per fetched row; the inner st is the same statement, seen as const.
        kelpo::readRows(st, [&](const fb::Statement& st) {
            auto r = std::make_unique<TRMMData>();
            // Taken from the argument, since the WHERE clause lets no other series through.
            r->mST_4001_MID = MID;
            // Codes and the premises number read NULL as -1, ids read it as 0. That keeps a
            // missing code apart from the real code 0, and measureValues turns -1 back into NULL.
            r->mST_4002_PNO = codeOrMinusOne(st, "ST_4002_PNO");
            r->mST_4003_LID = intOrZero(st, "ST_4003_LID");
            r->mST_4004_LCID = intOrZero(st, "ST_4004_LCID");
            r->mST_4015_RRM_BEGIN = dateTimeText(st, "ST_4015_RRM_BEGIN");
            r->mST_4016_RRM_END = dateTimeText(st, "ST_4016_RRM_END");
            r->mST_4035_SEGREGATION = codeOrMinusOne(st, "ST_4035_SEGREGATION");
            r->mST_4040_VENTILATION = codeOrMinusOne(st, "ST_4040_VENTILATION");
            r->mST_4041_EFF_VENT = codeOrMinusOne(st, "ST_4041_EFF_VENT");
            r->mST_4042_ACH = numberText(st, "ST_4042_ACH");
            r->mST_4044_OP_AIRFLOW = numberText(st, "ST_4044_OP_AIRFLOW");
            r->mST_4050_FILTER_YN = codeOrMinusOne(st, "ST_4050_FILTER_YN");
            r->mST_4051_FILTER_GROUP = text(st, "ST_4051_FILTER_GROUP");
            r->mST_4052_FILTER_CLASS = text(st, "ST_4052_FILTER_CLASS");
            r->mST_4055_RECIRC = codeOrMinusOne(st, "ST_4055_RECIRC");
            r->mST_4070_RH = numberText(st, "ST_4070_RH");
            r->mST_4072_AIRFLOW = numberText(st, "ST_4072_AIRFLOW");
            r->mST_4076_WD = codeOrMinusOne(st, "ST_4076_WD");
            r->mST_4078_AIR_PRESURE = numberText(st, "ST_4078_AIR_PRESURE");
            r->mST_4080_TEMP = numberText(st, "ST_4080_TEMP");
            r->mST_4081_TEMP_DIM = codeOrMinusOne(st, "ST_4081_TEMP_DIM");
            r->mST_4090_REM = text(st, "ST_4090_REM");
            r->mst_4095_REM_INDOOR = text(st, "ST_4095_REM_INDOOR");
            // Counted before the row is added, so the numbering starts at 1 and follows the sort
            // order.
            r->mLfdNr = int(list->size()) + 1;
            list->push_back(std::move(r));
        });
    });
    // Rows read before an error are thrown away. A partial list would look complete, and saving it
    // would delete the measures it lacks.
    if (!ok)
        return nullptr;
    return list;
}

namespace {

// The writes of a measures save through the statement of each text.
void writeMeasures(const std::function<fb::Statement&(const QString&)>& statement, const TRMMDataList& liste)
{
    // Every value is converted before anything is written.
    std::vector<QVariantList> measures;
    // Kept apart from the measures because rows without an activity add none.
    std::vector<QVariantList> links;
    // The locations to replace, without repeats: rows of (5,1), (5,1) and (5,2) give two entries.
    // An empty list gives none, so nothing is deleted for it.
    std::vector<std::pair<int, int>> locations;   // (MID, LID) in list order
    for (const auto& r : liste) {
        // A conversion error leaves the function here, before the first DELETE has run.
        measures.push_back(measureValues(*r));
        if (r->maid > 0)
            links.push_back(linkValues(*r, r->maid, r->mactime_start, r->mactime_stop));
        const std::pair<int, int> loc{r->mST_4001_MID, r->mST_4003_LID};
        // A linear search that keeps list order. The pair is compared, since the same LID may
        // occur in two series.
        if (std::find(locations.begin(), locations.end(), loc) == locations.end())
            locations.push_back(loc);
    }

    // Every location of the list loses all its stored measures first.
    fb::Statement* st = &statement(QStringLiteral("DELETE FROM ST_4000 WHERE ST_4001_MID = :MID AND ST_4003_LID = :LID"));
    // The text is set once and run again with new parameters for each location.
    for (const auto& [mid, lid] : locations) {
        st->setParam(QStringLiteral("MID"), mid);
        st->setParam(QStringLiteral("LID"), lid);
        st->execute();
    }

    // The stored rows of these locations are gone by now, so the matching key takes effect between
    // rows of the list. Two rows with LCID 4, one for activity 3 and one for activity 7, leave one
    // measure with the values of the later row, and two links.
    st = &statement(upsertSql(QStringLiteral("ST_4000"), kMeasureColumns, kMeasureKey));
    kelpo::executeRows(*st, measures);

    // Links were not cleared before, so the key decides: a link to the same activity is updated,
    // and links to other activities stay as they are.
    st = &statement(upsertSql(QStringLiteral("ST_5400"), kLinkColumns, kLinkKey));
    kelpo::executeRows(*st, links);

    // A measure the replace dropped takes its links and local controls along.
    st = &statement(QStringLiteral(
        "DELETE FROM ST_5400 L WHERE L.ST_5401__MID = :MID AND L.ST_5403_LID = :LID AND NOT EXISTS ("
        "SELECT 1 FROM ST_4000 M WHERE M.ST_4001_MID = L.ST_5401__MID AND M.ST_4003_LID = L.ST_5403_LID "
        "AND M.ST_4004_LCID = L.ST_5404_LCID)"));
    // Must run after the measures are written back. Run earlier, NOT EXISTS would hold for all
    // links of the location and remove them. If LCIDs 1, 2 and 3 were stored and the list holds 1
    // and 3, the links of 2 go here.
    for (const auto& [mid, lid] : locations) {
        st->setParam(QStringLiteral("MID"), mid);
        st->setParam(QStringLiteral("LID"), lid);
        st->execute();
    }
    // The same test for the local controls, which this save does not write itself and which
    // otherwise would outlive their measure.
    st = &statement(QStringLiteral(
        "DELETE FROM ST_4100 C WHERE C.ST_4101_MID = :MID AND C.ST_4103_LID = :LID AND NOT EXISTS ("
        "SELECT 1 FROM ST_4000 M WHERE M.ST_4001_MID = C.ST_4101_MID AND M.ST_4003_LID = C.ST_4103_LID "
        "AND M.ST_4004_LCID = C.ST_4104_LCID)"));
    for (const auto& [mid, lid] : locations) {
        st->setParam(QStringLiteral("MID"), mid);
        st->setParam(QStringLiteral("LID"), lid);
        st->execute();
    }
}

} // namespace

bool TRMMData::save_RMMData(const TRMMDataList& liste)
{
    fb::Statement& st = NDM->IBSQL2;
    return guarded(st, [&] {
        // Opens the transaction once; writeMeasures then puts its texts one after another on this
        // same statement.
        TNDM::begin(st, QString());
        writeMeasures(
            [&](const QString& sql) -> fb::Statement& {
                st.setSql(sql);
                return st;
            },
            liste);
        // Kept inside the guarded body, so that an error while finishing also makes the save
        // return false.
        TNDM::finish(st);
    });
}

QByteArray TRMMData::savedImage(const TRMMDataList& liste)
{
    // Uses the same value functions and the same maid test as the save. Fields that are not
    // stored, such as mLfdNr and mRelation, therefore do not count as a change, nor do the
    // activity times of a row whose maid is 0.
    return kelpo::rowsImage([&](const auto& add) {
        for (const auto& r : liste) {
            add(measureValues(*r));
            if (r->maid > 0)
                add(linkValues(*r, r->maid, r->mactime_start, r->mactime_stop));
        }
    });
}

bool TRMMData::save_RMMData(kelpo::WriteScope& scope, const TRMMDataList& liste)
{
    // done() is not called: for a writer on a scope it does nothing, as the caller ends the
    // transaction.
    kelpo::RowWriter w(scope);
    return w.guarded([&] {
        writeMeasures([&](const QString& sql) -> fb::Statement& { return w.statement(sql); }, liste);
    });
}

bool T_5400::setActivityTimes(kelpo::WriteScope& scope, int mid, int aid, const QString& start, const QString& stop)
{
    // The links hold their own copy of the activity's period, which must follow when the activity
    // is moved. No location is named, so the links of this activity in all locations of the series
    // are updated.
    return kelpo::copyTimes(scope, "ST_5400", "ST_5401__MID", mid, "ST_5405_AID", aid, "ST_5425_AC_TIME_START",
                            "ST_5426_AC_TIME_STOP", start, stop);
}

void TRMMData::delete_RMMData(int mid, int lid, int lcid, int /*aid*/)
{
    // The links go with their measures whatever activity they name: a link
    // to a measure that no longer exists would dangle.
    fb::Statement& st = NDM->IBSQL2;
    // The result is dropped, so a caller of this overload is not told whether the delete went
    // through.
    guarded(st, [&] {
        TNDM::begin(st, QString());
        deleteMeasuresWithDependants(
            [&](const QString& sql) -> fb::Statement& {
                st.setSql(sql);
                return st;
            },
            mid, lid, lcid);
        TNDM::finish(st);
    });
}

void TRMMData::delete_RMMData(kelpo::WriteScope& scope, int mid, int lid, int lcid, int /*aid*/)
{
    // Nothing is caught here: the caller owns the transaction and has to deal with a failure of
    // the whole unit of work.
    deleteMeasuresWithDependants([&](const QString& sql) -> fb::Statement& { return scope.statement(sql); }, mid,
                                 lid, lcid);
}

void TRMMData::storeIfMissing(fb::Statement& st, const TRMMData& r)
{
    // Converted first, so a bad value is reported before the database is asked, even if the
    // measure turns out to be stored already.
    const QVariantList values = measureValues(r);
    st.setSql(QStringLiteral("SELECT COUNT(*) AS N FROM ST_4000 WHERE ST_4001_MID = :MID AND ST_4003_LID = :LID "
                             "AND ST_4004_LCID = :LCID"));
    st.setParam(QStringLiteral("MID"), r.mST_4001_MID);
    st.setParam(QStringLiteral("LID"), r.mST_4003_LID);
    st.setParam(QStringLiteral("LCID"), r.mST_4004_LCID);
    st.execute();
    // COUNT(*) gives one row even when nothing matches, so the number decides and not the fetch
    // alone.
    const bool stored = st.fetch() && st.value(QStringLiteral("N")).toInt() > 0;
    // Ends the query before the same statement gets a new text below.
    st.close();
    if (stored)
        return;
    st.setSql(upsertSql(QStringLiteral("ST_4000"), kMeasureColumns, kMeasureKey));
    kelpo::executeRow(st, values);
}

int TRMMData::getnextLCID(const TRMMDataList& liste)
{
    // One more than the highest LCID, so gaps are not filled: 1, 2 and 5 give 6, and an empty list
    // gives 1. The list must hold all measures of the location, or the result may already be in
    // use.
    int top = 0;
    for (const auto& r : liste)
        top = std::max(top, r->mST_4004_LCID);
    return top + 1;
}

int TRMMData::getindexoflcid(const TRMMDataList& liste, int lcid)
{
    // An LCID is unique just within its location. In a list over several locations this finds the
    // first row with that number, whatever its location.
    return kelpo::indexWhere(liste, [lcid](const TRMMData& r) { return r.mST_4004_LCID == lcid; });
}

TRMMData* TRMMData::findRMMbyLCID(const TRMMDataList& liste, int lcid)
{
    // The pointer refers to a row the list owns; it must not be deleted and ends with that row.
    return kelpo::firstWhere(liste, [&](const auto& r) { return r.mST_4004_LCID == lcid; });
}

TRMMData* TRMMData::findRMMbyLCID_AID(const TRMMDataList& liste, int lcid, int aid)
{
    // For lists that hold a measure once per linked activity. Rows fresh from load_RMMData have
    // maid 0 and match just aid 0.
    return kelpo::firstWhere(liste, [&](const auto& r) { return r.mST_4004_LCID == lcid && r.maid == aid; });
}

std::unique_ptr<QStringList> TRMMData::loadlid(int MID)
{
    auto lines = std::make_unique<QStringList>();
    fb::Statement& st = NDM->IBSQL1;
    const bool ok = guarded(st, [&] {
        // Reads the locations from ST_2000 and not from the measures, so a location without
        // measures is listed too.
        TNDM::begin(st, QStringLiteral("SELECT ST_2003_LID FROM ST_2000 WHERE ST_2001_MID = :MID ORDER BY ST_2003_LID"));
        st.setParam(QStringLiteral("MID"), MID);
        kelpo::readRows(st, [&](const fb::Statement& st) { lines->append(st.text(0)); });
    });
    if (!ok)
        return nullptr;
    return lines;
}

QStringList TRMMData::getFiltergroup(int language)
{
    // This entry stands first even when the query finds no filter, so the list is not empty.
    QStringList lines{QStringLiteral("-1")};
    fb::Statement& st = NDM->IBSQL1;
    propagating(st, [&] {
        // A group covers several classes; DISTINCT leaves one line per pair of group and type.
        TNDM::begin(st, QStringLiteral("SELECT DISTINCT FIL_GROUP, FIL_TYP FROM FILTER_CLASS "
                                       "WHERE FIL_LANG = :LANG AND FIL_VALID = 0 ORDER BY FIL_GROUP, FIL_TYP"));
        st.setParam(QStringLiteral("LANG"), language);
        kelpo::readRows(st, [&](const fb::Statement& st) { lines.append(st.text(0) + QLatin1Char('=') + st.text(1)); });
    });
    return lines;
}

QStringList TRMMData::getFilter(int language, const QString& FilterGroup)
{
    QStringList lines{QStringLiteral("-1")};
    fb::Statement& st = NDM->IBSQL1;
    propagating(st, [&] {
        // An empty FilterGroup drops the group condition, and the classes of all groups of the
        // language are listed, sorted by group first.
        QString sql = QStringLiteral("SELECT FIL_CLASS, FIL_CODE_NR FROM FILTER_CLASS WHERE FIL_LANG = :LANG "
                                     "AND FIL_VALID = 0");
        if (!FilterGroup.isEmpty())
            sql += QStringLiteral(" AND FIL_GROUP = :GRP");
        TNDM::begin(st, sql + QStringLiteral(" ORDER BY FIL_GROUP, FIL_CODE_NR"));
        st.setParam(QStringLiteral("LANG"), language);
        // GRP may be bound only when the condition above put it in the text.
        if (!FilterGroup.isEmpty())
            st.setParam(QStringLiteral("GRP"), FilterGroup);
        kelpo::readRows(st, [&](const fb::Statement& st) { lines.append(st.text(0) + QLatin1Char('=') + st.text(1)); });
    });
    return lines;
}

// ---------------------------------------------------------------------------
// T_5400
// ---------------------------------------------------------------------------

std::unique_ptr<T_5400List> T_5400::load_RMMRelation(int MID, int LID, int LCID)
{
    auto list = std::make_unique<T_5400List>();
    fb::Statement& st = NDM->IBSQL1;
    const bool ok = guarded(st, [&] {
        // LID 0 with LCID 2 finds the links of measure 2 in all locations of the series, since the
        // two conditions are independent.
        Narrowing n;
        n.add("ST_5403_LID", "LID", LID);
        n.add("ST_5404_LCID", "LCID", LCID);
        TNDM::begin(st, QStringLiteral("SELECT %1 FROM ST_5400 WHERE ST_5401__MID = :MID").arg(kLinkColumns.join(", ")) +
                            n.where + QStringLiteral(" ORDER BY ST_5403_LID, ST_5404_LCID, ST_5405_AID"));
        st.setParam(QStringLiteral("MID"), MID);
        // After begin, because the placeholders exist only once the text is set.
        n.bind(st);
        kelpo::readRows(st, [&](const fb::Statement& st) {
            auto l = std::make_unique<T_5400>();
            l->mST_5401_MID = intOrZero(st, "ST_5401__MID");
            l->mST_5402_PNO = codeOrMinusOne(st, "ST_5402_PNO");
            l->mST_5403_LID = intOrZero(st, "ST_5403_LID");
            l->mST_5404_LCID = intOrZero(st, "ST_5404_LCID");
            l->mST_5405_AID = intOrZero(st, "ST_5405_AID");
            l->mST_5415_RRM_BEGIN = dateTimeText(st, "ST_5415_RRM_BEGIN");
            l->mST_5416_RRM_END = dateTimeText(st, "ST_5416_RRM_END");
            l->mST_5425_AC_TIME_START = dateTimeText(st, "ST_5425_AC_TIME_START");
            l->mST_5426_AC_TIME_STOP = dateTimeText(st, "ST_5426_AC_TIME_STOP");
            l->mLfdnr = int(list->size()) + 1;
            list->push_back(std::move(l));
        });
    });
    // As with the measures, a partial result is dropped: save_RMMRelation_All would take the
    // missing links for deleted ones.
    if (!ok)
        return nullptr;
    return list;
}

void T_5400::save_RMMRelation(const TRMMData& rmm, int aid, const QString& actime_start, const QString& actime_end,
                              bool storeMeasure)
{
    if (aid <= 0)
        return;
    // A different statement from the IBSQL2 used by the list saves, so this write does not replace
    // a text set there.
    fb::Statement& st = NDM->IBSQL4;
    guarded(st, [&] {
        // Converted before the transaction opens: a bad time text leaves the old link in place.
        const QVariantList values = linkValues(rmm, aid, actime_start, actime_end);
        TNDM::begin(st, QStringLiteral("DELETE FROM ST_5400 WHERE ST_5401__MID = :MID AND ST_5403_LID = :LID "
                                       "AND ST_5404_LCID = :LCID AND ST_5405_AID = :AID"));
        st.setParam(QStringLiteral("MID"), rmm.mST_4001_MID);
        st.setParam(QStringLiteral("LID"), rmm.mST_4003_LID);
        st.setParam(QStringLiteral("LCID"), rmm.mST_4004_LCID);
        st.setParam(QStringLiteral("AID"), aid);
        st.execute();
        // Reuses st and changes its text and parameters, so it has to come after the delete has
        // run and before the insert text is set.
        if (storeMeasure)
            TRMMData::storeIfMissing(st, rmm);
        // A plain INSERT is enough, because the delete above has removed a link with the same four
        // key values.
        st.setSql(insertSql(QStringLiteral("ST_5400"), kLinkColumns));
        kelpo::executeRow(st, values);
        TNDM::finish(st);
    });
}

void T_5400::save_RMMRelation_All(const T_5400List& liste)
{
    // Without a first element there is no series to name, so an empty list leaves the stored links
    // alone. deleteRMMactivity clears a series.
    if (liste.empty())
        return;
    fb::Statement& st = NDM->IBSQL2;
    guarded(st, [&] {
        std::vector<QVariantList> rows;
        for (const auto& l : liste)
            rows.push_back(linkValues(*l));
        // Clears the whole series of the first element, while the rows are written with their own
        // MID. The list must therefore belong to one series and be complete: one loaded for a
        // single location would drop the links of the others.
        TNDM::begin(st, QStringLiteral("DELETE FROM ST_5400 WHERE ST_5401__MID = :MID"));
        st.setParam(QStringLiteral("MID"), liste.front()->mST_5401_MID);
        st.execute();
        st.setSql(insertSql(QStringLiteral("ST_5400"), kLinkColumns));
        kelpo::executeRows(st, rows);
        TNDM::finish(st);
    });
}

void T_5400::deleteRMMactivity(int mid, int aid, int lid, int lcid)
{
    fb::Statement& st = NDM->IBSQL2;
    propagating(st, [&] {
        // Aid 7 with lid and lcid 0 removes activity 7 from all measures of the series; three
        // zeros remove all its links. The measures themselves stay.
        Narrowing n;
        n.add("ST_5405_AID", "AID", aid);
        n.add("ST_5403_LID", "LID", lid);
        n.add("ST_5404_LCID", "LCID", lcid);
        TNDM::begin(st, QStringLiteral("DELETE FROM ST_5400 WHERE ST_5401__MID = :MID") + n.where);
        st.setParam(QStringLiteral("MID"), mid);
        n.bind(st);
        st.execute();
        TNDM::finish(st);
    });
}

T_5400List T_5400::getListe_LCID(int mid, int aid)
{
    T_5400List list;
    fb::Statement& st = NDM->IBSQL1;
    const bool ok = guarded(st, [&] {
        // The aid is compared as given, without narrowing: 0 does not stand for all activities
        // here.
        TNDM::begin(st, QStringLiteral("SELECT ST_5401__MID, ST_5403_LID, ST_5404_LCID FROM ST_5400 "
                                       "WHERE ST_5401__MID = :MID AND ST_5405_AID = :AID "
                                       "ORDER BY ST_5403_LID, ST_5404_LCID"));
        st.setParam(QStringLiteral("MID"), mid);
        st.setParam(QStringLiteral("AID"), aid);
        kelpo::readRows(st, [&](const fb::Statement& st) {
            // Just the three key fields are filled. That suits deleteRMMbyLCID; the activity stays
            // 0, so the list must not go to save_RMMRelation_All.
            auto l = std::make_unique<T_5400>();
            l->mST_5401_MID = intOrZero(st, "ST_5401__MID");
            l->mST_5403_LID = intOrZero(st, "ST_5403_LID");
            l->mST_5404_LCID = intOrZero(st, "ST_5404_LCID");
            list.push_back(std::move(l));
        });
    });
    // Partial results are dropped, so a delete based on this list does not run on half of the
    // measures.
    if (!ok)
        list.clear();
    return list;
}

void T_5400::deleteRMMbyLCID(const T_5400List& liste)
{
    if (liste.empty())
        return;
    fb::Statement& st = NDM->IBSQL2;
    guarded(st, [&] {
        TNDM::begin(st, QString());
        // Exactly the listed measures: a location or LCID of 0 must not widen the delete.
        for (const char* sql :
             {"DELETE FROM ST_4100 WHERE ST_4101_MID = :MID AND ST_4103_LID = :LID AND ST_4104_LCID = :LCID",
              "DELETE FROM ST_5400 WHERE ST_5401__MID = :MID AND ST_5403_LID = :LID AND ST_5404_LCID = :LCID",
              "DELETE FROM ST_4000 WHERE ST_4001_MID = :MID AND ST_4003_LID = :LID AND ST_4004_LCID = :LCID"}) {
            // One text per table, run for all listed measures before the next table follows;
            // ST_4000 comes last.
            st.setSql(QLatin1String(sql));
            for (const auto& l : liste) {
                st.setParam(QStringLiteral("MID"), l->mST_5401_MID);
                st.setParam(QStringLiteral("LID"), l->mST_5403_LID);
                st.setParam(QStringLiteral("LCID"), l->mST_5404_LCID);
                st.execute();
            }
        }
        TNDM::finish(st);
    });
}

int T_5400::getAID(int MID, int LID, int LCID)
{
    // Stays 0 when there is no link or the query fails; a caller cannot tell the two apart.
    int aid = 0;
    fb::Statement& st = NDM->IBSQL1;
    guarded(st, [&] {
        Narrowing n;
        n.add("ST_5403_LID", "LID", LID);
        n.add("ST_5404_LCID", "LCID", LCID);
        // The sort makes the pick definite: links to activities 4 and 9 of one measure give 4.
        // With LID or LCID 0 the lowest location and measure come first.
        TNDM::begin(st, QStringLiteral("SELECT FIRST 1 ST_5405_AID FROM ST_5400 WHERE ST_5401__MID = :MID") + n.where +
                            QStringLiteral(" ORDER BY ST_5403_LID, ST_5404_LCID, ST_5405_AID"));
        st.setParam(QStringLiteral("MID"), MID);
        n.bind(st);
        st.execute();
        if (st.fetch())
            aid = intOrZero(st, "ST_5405_AID");
        TNDM::finish(st);
    });
    return aid;
}

bool T_5400::checken_RMM(const QString& MID, const QString& AID, const QString& LID)
{
    bool found = false;
    fb::Statement& st = NDM->IBSQL1;
    guarded(st, [&] {
        // The texts are converted before the query starts, so a malformed id ends in the error
        // path and the answer is false.
        const QVariant mid = kelpo::sqlIntValue(MID);
        const QVariant aid = kelpo::sqlIntValue(AID);
        const QVariant lid = kelpo::sqlIntValue(LID);
        QString sql = QStringLiteral("SELECT FIRST 1 1 FROM ST_5400 WHERE ST_5401__MID = :MID");
        // Here the empty text means "do not narrow". "0" is a real value and is compared, unlike
        // the 0 in the methods that take numbers.
        if (!AID.isEmpty())
            sql += QStringLiteral(" AND ST_5405_AID = :AID");
        if (!LID.isEmpty())
            sql += QStringLiteral(" AND ST_5403_LID = :LID");
        TNDM::begin(st, sql);
        st.setParam(QStringLiteral("MID"), mid);
        if (!AID.isEmpty())
            st.setParam(QStringLiteral("AID"), aid);
        if (!LID.isEmpty())
            st.setParam(QStringLiteral("LID"), lid);
        st.execute();
        // The selected constant is not read; it matters just whether a row came back.
        found = st.fetch();
        TNDM::finish(st);
    });
    return found;
}
