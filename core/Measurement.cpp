/*
 * Reads, saves and deletes the header of a measurement series (ST_0000), its premise row (ST_1000)
 * and the premise master (BAS_1100). One column table per record type drives the select lists, the
 * reading of rows, the conversion of literals and the insert and update statements, so the order
 * of entries in a table matters. Look-ups run on NDM's first transaction, and the list reads and
 * the series search leave their outcome in lastReadFailed_. Header writes and the combined premise
 * save go through a WriteScope that has to be committed, while the plain premise writes use NDM's
 * second transaction. A save converts its literals before the first statement runs and leaves a
 * header or master row untouched when nothing in it differs.
 */
#include "core/Measurement.h"

#include "core/MasterRows.h"
#include "core/RowValues.h"
#include "core/SeriesClaim.h"
#include "core/WriteScope.h"

#include <QDate>
#include <QStringList>

using kelpo::SqlKind;

namespace {

// How a record's literal becomes the value bound for its column.
enum class Kind { Id, OptionalId, Text, Number, Date };

// Ties a column name to the record's text member and to the way its literal is bound. A new column
// needs one entry in its table, and the select, insert, update and load code picks it up from
// there.
template <class Rec>
struct Column {
    // Used both as the column name and, with a colon in front, as the parameter name, so it has to
    // be a plain SQL identifier.
    const char* name;
    QString Rec::*field;
    Kind kind;
};

// Id and OptionalId go through different converters, the second for columns that may be without an
// id. The other kinds share one converter that is told which SQL type to produce.
QVariant literalValue(const QString& literal, Kind kind)
{
    switch (kind) {
    case Kind::Id:
        return QVariant(kelpo::literalIdValue(literal));
    case Kind::OptionalId:
        return kelpo::optionalLiteralIdValue(literal);
    case Kind::Text:
        return kelpo::literalToValue(literal, SqlKind::Text);
    case Kind::Number:
        return kelpo::literalToValue(literal, SqlKind::Number);
    case Kind::Date:
        return kelpo::literalToValue(literal, SqlKind::Date);
    }
    // Reached only by a value outside the enum; each kind listed above returns in the switch.
    return QVariant();
}

using MCol = Column<TMeasurementData>;
using PCol = Column<TPremiseData>;
using BCol = Column<TPremiseData_BAS>;

// The header's columns in record order (the institute's name comes from the join).
const MCol kHeader[] = {
    {"ST_0001_MEASUREID", &TMeasurementData::ST_0001_MEASUREID, Kind::Id},
    {"ST_0002_INSTITUTEID", &TMeasurementData::ST_0002_INSTITUTEID, Kind::Id},
    {"ST_0003_USERID", &TMeasurementData::ST_0003_USERID, Kind::OptionalId},
    {"ST_0004_STUDYID", &TMeasurementData::ST_0004_STUDYID, Kind::OptionalId},
    {"ST_0005_INPUTDATE", &TMeasurementData::ST_0005_INPUTDATE, Kind::Date},
    {"ST_0006_MEASURESTRATEGY", &TMeasurementData::ST_0006_MEASURESTRATEGY, Kind::Number},
    {"ST_0091_OECD", &TMeasurementData::ST_0091_OECD, Kind::Number},
    {"ST_0092_OECD_2", &TMeasurementData::ST_0092_OECD_2, Kind::Number},
    {"ST_0093_OECD_3", &TMeasurementData::ST_0093_OECD_3, Kind::Number},
    {"ST_0010_INTERN_CODE", &TMeasurementData::ST_0010_INTERN_CODE, Kind::Text},
    {"ST_0012_PUB_REGUL", &TMeasurementData::ST_0012_PUB_REGUL, Kind::Number},
    {"ST_0013_PUB_REGUL_DATE", &TMeasurementData::ST_0013_PUB_REGUL_DATE, Kind::Date},
    {"ST_0020_BLOCKINGID", &TMeasurementData::ST_0020_BLOCKINGID, Kind::OptionalId},
    {"ST_0021_BLOCKDATE", &TMeasurementData::ST_0021_BLOCKDATE, Kind::Date},
    {"ST_0025_STATUS_WORK", &TMeasurementData::ST_0025_STATUS_WORK, Kind::Text},
    {"ST_0030_CHANGEDATE", &TMeasurementData::ST_0030_CHANGEDATE, Kind::Date},
    {"ST_0036_CALVERSION", &TMeasurementData::ST_0036_CALVERSION, Kind::Text},
    {"ST_0040_CAMPAIGN", &TMeasurementData::ST_0040_CAMPAIGN, Kind::Text},
    {"ST_0042_DATE_BEGIN", &TMeasurementData::ST_0042_DATE_BEGIN, Kind::Date},
    {"ST_0044_DATE_END", &TMeasurementData::ST_0044_DATE_END, Kind::Date},
    {"ST_0096_ENM_REM", &TMeasurementData::ST_0096_ENM_REM, Kind::Text},
};

// What a save writes: never the block date or the calculation version; the
// change date as today's date, set apart.
bool savedHeaderColumn(const MCol& c)
{
    // Drops three of the 21 header columns and keeps the order of the rest, so the measure id
    // stays at position 0 and the institute id at position 1, where savemeasurement picks them up.
    // Naming one of those two here would shift the positions.
    const QString n = QLatin1String(c.name);
    return n != QLatin1String("ST_0021_BLOCKDATE") && n != QLatin1String("ST_0036_CALVERSION")
        && n != QLatin1String("ST_0030_CHANGEDATE");
}

// replacePremiseRow takes the delete's key from positions 0 (ST_1001_MID) and 2 (ST_1003_PREMRUN)
// of this table. Add new columns behind them, or adapt the positions there.
const PCol kPremise[] = {
    {"ST_1001_MID", &TPremiseData::ST_1001_MID, Kind::Id},
    {"ST_1002_PID", &TPremiseData::ST_1002_PID, Kind::OptionalId},
    {"ST_1003_PREMRUN", &TPremiseData::ST_1003_PREMRUN, Kind::Id},
    {"ST_1020_PREMSIZE", &TPremiseData::ST_1020_PREMSIZE, Kind::Text},
    {"ST_1021_SIZECODE", &TPremiseData::ST_1021_SIZECODE, Kind::Number},
    {"ST_1022_DEP_SENARIO", &TPremiseData::ST_1022_DEP_SENARIO, Kind::Text},
    {"ST_1023_BRANCHCODE", &TPremiseData::ST_1023_BRANCHCODE, Kind::Text},
    {"ST_1024_SHIFT_DURATION", &TPremiseData::ST_1024_SHIFT_DURATION, Kind::Number},
    {"ST_1025_NO_SHIFT", &TPremiseData::ST_1025_NO_SHIFT, Kind::Number},
    {"ST_1050_WORKERS_EXP", &TPremiseData::ST_1050_WORKERS_EXP, Kind::Text},
    {"ST_1051_WORKERS_EXPCODE", &TPremiseData::ST_1051_WORKERS_EXPCODE, Kind::Number},
    {"ST_1090_REM", &TPremiseData::ST_1090_REM, Kind::Text},
};

// BAS_1102_PID has to stay first: both master saves take the row's key from position 0 of the
// converted values.
const BCol kPremiseBas[] = {
    {"BAS_1102_PID", &TPremiseData_BAS::BAS_1102_PID, Kind::Id},
    {"BAS_1103_IID", &TPremiseData_BAS::BAS_1103_IID, Kind::OptionalId},
    {"BAS_1104_PREMISE", &TPremiseData_BAS::BAS_1104_PREMISE, Kind::Text},
    {"BAS_1105_SORTNAME", &TPremiseData_BAS::BAS_1105_SORTNAME, Kind::Text},
    {"BAS_1106_DEPARTMENT", &TPremiseData_BAS::BAS_1106_DEPARTMENT, Kind::Text},
    {"BAS_1107_PLACE", &TPremiseData_BAS::BAS_1107_PLACE, Kind::Text},
    {"BAS_1108_COUNTRY", &TPremiseData_BAS::BAS_1108_COUNTRY, Kind::Number},
    {"BAS_1120_PREMSIZE", &TPremiseData_BAS::BAS_1120_PREMSIZE, Kind::Text},
    {"BAS_1121_SIZECODE", &TPremiseData_BAS::BAS_1121_SIZECODE, Kind::Number},
    {"BAS_1122_DEP_SENARIO", &TPremiseData_BAS::BAS_1122_DEP_SENARIO, Kind::Text},
    {"BAS_1123_BRANCHCODE", &TPremiseData_BAS::BAS_1123_BRANCHCODE, Kind::Text},
    {"BAS_1124_SHIFT_DURATION", &TPremiseData_BAS::BAS_1124_SHIFT_DURATION, Kind::Number},
    {"BAS_1125_NO_SHIFT", &TPremiseData_BAS::BAS_1125_NO_SHIFT, Kind::Number},
    {"BAS_1140_USED", &TPremiseData_BAS::BAS_1140_USED, Kind::OptionalId},
    {"BAS_1142_ID_SECRET", &TPremiseData_BAS::BAS_1142_ID_SECRET, Kind::Number},
    {"BAS_1150_WORKERS_EXP", &TPremiseData_BAS::BAS_1150_WORKERS_EXP, Kind::Text},
    {"BAS_1151_WORKERS_EXPCODE", &TPremiseData_BAS::BAS_1151_WORKERS_EXPCODE, Kind::Number},
    {"BAS_1190_REM", &TPremiseData_BAS::BAS_1190_REM, Kind::Text},
};

// The master premise's columns, and a row read of it as their texts.
QStringList premiseBasColumns()
{
    // Same order as premiseBasTexts, because savePremiseWithMaster compares the two lists position
    // by position once the row has been read under these names.
    QStringList names;
    for (const BCol& c : kPremiseBas)
        names << QLatin1String(c.name);
    return names;
}

QStringList premiseBasTexts(const TPremiseData_BAS& row)
{
    // Holds the texts as they were loaded, without conversion to literals, so the record passed in
    // must be one that was read and not one prepared for saving.
    QStringList texts;
    for (const BCol& c : kPremiseBas)
        texts << row.*(c.field);
    return texts;
}

// A column's name with the value its literal stands for.
struct Bound {
    // Without the leading colon; the SQL builders add it, while setParam is given the bare name.
    QString name;
    QVariant value;
};

// Every literal of the record converted before any statement runs.
template <class Rec, std::size_t N>
std::vector<Bound> boundValues(const Rec& rec, const Column<Rec> (&cols)[N], bool (*wanted)(const Column<Rec>&) = nullptr)
{
    // The result keeps the order of the column table, and callers index into it. Without a filter
    // each column is taken; with one, a rejected column leaves no gap, so later positions move up.
    std::vector<Bound> out;
    for (const Column<Rec>& c : cols)
        if (!wanted || wanted(c))
            out.push_back({QLatin1String(c.name), literalValue(rec.*(c.field), c.kind)});
    return out;
}

// Names and placeholders are built in the same pass and so stay paired: values A and B for table T
// give INSERT INTO T (A, B) VALUES (:A, :B).
QString insertSql(const char* table, const std::vector<Bound>& values)
{
    QStringList names, params;
    for (const Bound& b : values) {
        names << b.name;
        params << QLatin1Char(':') + b.name;
    }
    return QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
        .arg(QLatin1String(table), names.join(QLatin1String(", ")), params.join(QLatin1String(", ")));
}

// SET of every value but the key columns, which go into the WHERE clause.
QString updateSql(const char* table, const std::vector<Bound>& values, const QStringList& keys,
                  const QString& extraSet = QString())
{
    // Sorts each value by whether its name is among the keys: with values A, B, C and key A the
    // result is UPDATE T SET B = :B, C = :C WHERE A = :A. At least one key has to be among the
    // values, or the WHERE clause ends up empty.
    QStringList sets, where;
    if (!extraSet.isEmpty())
        sets << extraSet;
    for (const Bound& b : values) {
        if (keys.contains(b.name))
            where << b.name + QStringLiteral(" = :") + b.name;
        else
            sets << b.name + QStringLiteral(" = :") + b.name;
    }
    return QStringLiteral("UPDATE %1 SET %2 WHERE %3")
        .arg(QLatin1String(table), sets.join(QLatin1String(", ")), where.join(QLatin1String(" AND ")));
}

// The names given must match the placeholders of the SQL set just before, so the same list has to
// go to the SQL builder and to this function.
void bindAll(fb::Statement& st, const std::vector<Bound>& values)
{
    for (const Bound& b : values)
        st.setParam(b.name, b.value);
}

// The column order here is the order in which the loaders count their index upwards, so select
// list and reading loop must use the same table.
template <class Rec, std::size_t N>
QString columnList(const Column<Rec> (&cols)[N])
{
    QStringList names;
    for (const Column<Rec>& c : cols)
        names << QLatin1String(c.name);
    return names.join(QLatin1String(", "));
}

// Update the row of `keys`; when it is gone by now, insert it, so that a save
// never reports success for nothing written. `extra` are columns set by both.
void updateOrInsert(fb::Statement& st, const char* table, const std::vector<Bound>& values,
                    const QStringList& keys, const std::vector<Bound>& extra = {})
{
    // The additional columns are merged in before either statement is built, so the update and the
    // insert carry exactly the same values.
    std::vector<Bound> all = values;
    all.insert(all.end(), extra.begin(), extra.end());
    st.setSql(updateSql(table, all, keys));
    bindAll(st, all);
    st.execute();
    // No affected row means that the keys match nothing any more; the insert below then stores the
    // full record, keys included.
    if (st.rowsAffected() > 0)
        return;
    st.setSql(insertSql(table, all));
    bindAll(st, all);
    st.execute();
}

// Both parts are needed, since two institutes may hold a series of the same number. The names must
// be spelled as in kHeader, or updateSql would put them into SET instead of WHERE.
const QStringList kHeaderKeys{QStringLiteral("ST_0001_MEASUREID"), QStringLiteral("ST_0002_INSTITUTEID")};

// Whether the stored row of `keys` differs from `values` in any column (or
// is gone), compared by the server in the columns' own types.
bool differsFromStored(fb::Statement& st, const char* table, const std::vector<Bound>& values,
                       const QStringList& keys)
{
    // The key columns select the row and the others are compared. IS NOT DISTINCT FROM treats two
    // NULLs as equal, where a plain = would give unknown and report an unchanged row with a NULL
    // in it as different.
    QStringList same, where;
    for (const Bound& b : values)
        (keys.contains(b.name) ? where : same) << b.name + QStringLiteral(" IS NOT DISTINCT FROM :") + b.name;
    st.setSql(QStringLiteral("SELECT CASE WHEN %1 THEN 0 ELSE 1 END FROM %2 WHERE %3")
                  .arg(same.join(QLatin1String(" AND ")), QLatin1String(table), where.join(QLatin1String(" AND "))));
    bindAll(st, values);
    st.execute();
    // No row fetched means the row is gone, which counts as a difference so that the caller goes
    // on to write it.
    const bool differs = !st.fetch() || st.value(0).toInt() != 0;
    // Callers go on to use the same statement for their write, so the cursor is closed before new
    // SQL is set on it.
    st.close();
    return differs;
}

// The series' premise row, replaced whole: its delete and insert share the
// caller's transaction, so the stored row stays when either fails.
const QString kDeletePremiseRow = QStringLiteral("DELETE FROM ST_1000 WHERE ST_1001_MID = :ST_1001_MID "
                                                 "AND ST_1003_PREMRUN = :ST_1003_PREMRUN");

// Deletes by series and running number and inserts the new values, so columns are not merged with
// the old row. It neither commits nor catches errors; that is left to the caller's transaction.
void replacePremiseRow(fb::Statement& st, const std::vector<Bound>& values)
{
    st.setSql(kDeletePremiseRow);
    // Positions 0 and 2 are the series and the running number in kPremise, so the values have to
    // come from that table without a filter.
    st.setParam(QStringLiteral("ST_1001_MID"), values[0].value);
    st.setParam(QStringLiteral("ST_1003_PREMRUN"), values[2].value);
    st.execute();
    st.setSql(insertSql("ST_1000", values));
    bindAll(st, values);
    st.execute();
}

// The engine's SQLCODE for a key that is stored already.
constexpr int kUniqueKeyViolation = -803;

// A write of the series' header: in the transaction of the action's claim
// when it holds the header (the hold is never let go), else in one of its
// own. Database errors are shown and give false.
template <typename Work>
bool headerWrite(Work&& work)
{
    // The result says only that no error was raised. Work that returns early without a commit also
    // gives true, so callers with a further outcome carry it out in a variable of their own, such
    // as `taken` or `changed`.
    try {
        kelpo::WriteScope scope(NDM->IBDb1, kelpo::WriteScope::Writes::Header);
        work(scope);
        return true;
    } catch (const fb::Error& e) {
        kelpo::showDatabaseError(e);
    } catch (const kelpo::ValueError& e) {
        kelpo::showDatabaseError(e.message());
    }
    return false;
}

} // namespace

// A 0 for either argument leaves that condition out, so 0 and 0 read every series. Within an
// institute the highest series number comes first.
TListe_Measurement TMeasurement::getMeasurementData(int mID, int INSTITUT)
{
    TListe_Measurement list;
    fb::Statement& st = NDM->IBSQL1;
    const bool ok = kelpo::guardedDb(NDM->IBTransaction1, [&] {
        // The record version is a pseudo column of Firebird that changes when a row is written; it
        // is kept with the record. The constant condition lets both optional filters be appended
        // with AND. The left join keeps a series whose institute has no row of its own.
        QString sql = QStringLiteral("SELECT %1, UM_0502_INSTITUTE, ST_0000.RDB$RECORD_VERSION FROM ST_0000 "
                                     "LEFT JOIN UM_0500_INSTITUTE ON ST_0002_INSTITUTEID = UM_0501_IID "
                                     "WHERE 1 = 1")
                          .arg(columnList(kHeader));
        if (mID != 0)
            sql += QStringLiteral(" AND ST_0001_MEASUREID = :MID");
        if (INSTITUT != 0)
            sql += QStringLiteral(" AND ST_0002_INSTITUTEID = :IID");
        sql += QStringLiteral(" ORDER BY ST_0002_INSTITUTEID, ST_0001_MEASUREID DESC");
        TNDM::begin(st, sql);
        // Bound under the same conditions under which the placeholders were appended, as a
        // parameter has to be present in the SQL.
        if (mID != 0)
            st.setParam(QStringLiteral("MID"), mID);
        if (INSTITUT != 0)
            st.setParam(QStringLiteral("IID"), INSTITUT);
        kelpo::readRows(st, [&](const fb::Statement& st) {
            TMeasurementData d;
            // The index runs through the select list: 0 to 20 are the columns of kHeader, 21 is
            // the institute's name and 22 the record version. A column added to kHeader moves the
            // last two along by itself.
            int i = 0;
            for (const MCol& c : kHeader)
                d.*(c.field) = kelpo::loadedText(st, i++);
            d.UM_0502_INSTITUTE = kelpo::loadedText(st, i++);
            d.recordVersion = st.value(i).toLongLong();
            list.push_back(d);
        });
    });
    // Lets a caller tell an empty result from a failed read, since both return an empty list. The
    // next read through this object overwrites it.
    lastReadFailed_ = !ok;
    // An error may come after some rows were added; a partial list is not handed out.
    if (!ok)
        list.clear();
    return list;
}

void TMeasurement::setMeasurementData(const TMeasurementData& ameasurementData)
{
    measurementData = ameasurementData;
}

TMeasurementData TMeasurement::asLiterals(const TMeasurementData& loaded)
{
    // Turns a record as getMeasurementData loads it into the literal form that savemeasurement and
    // savedImage expect. Members outside kHeader, the institute's name and the record version, are
    // copied as they are.
    TMeasurementData out = loaded;
    for (const MCol& c : kHeader)
        out.*(c.field) = SqlTextOrNull(loaded.*(c.field), false);
    return out;
}

QByteArray TMeasurement::savedImage(const TMeasurementData& literals)
{
    // Uses the same filter as the save, so a difference in the block date, the change date or the
    // calculation version alone does not alter the image. The bound values are compared and not
    // the literals, so two spellings that convert to the same value count as equal.
    return kelpo::rowsImage([&](const auto& add) {
        QVariantList row;
        for (const Bound& b : boundValues(literals, kHeader, &savedHeaderColumn))
            row << b.value;
        add(row);
    });
}

// With INSTITUT 0 the number is searched over all institutes. False stands for not found as well
// as for a failed read; lastReadFailed_ separates the two.
bool TMeasurement::messserie_suchen(const QString& MID, int INSTITUT)
{
    bool found = false;
    fb::Statement& st = NDM->IBSQL1;
    const bool ok = kelpo::guardedDb(NDM->IBTransaction1, [&] {
        const qlonglong mid = kelpo::idValue(MID);
        QString sql = QStringLiteral("SELECT ST_0001_MEASUREID FROM ST_0000 WHERE ST_0001_MEASUREID = :MID");
        if (INSTITUT != 0)
            sql += QStringLiteral(" AND ST_0002_INSTITUTEID = :IID");
        TNDM::begin(st, sql);
        st.setParam(QStringLiteral("MID"), mid);
        if (INSTITUT != 0)
            st.setParam(QStringLiteral("IID"), INSTITUT);
        st.execute();
        found = st.fetch();
        TNDM::finish(st);
    });
    lastReadFailed_ = !ok;
    return ok && found;
}

// Answers a blank for saved or nothing to save, E for a new series whose number is taken, and F
// for a failed look-up or write. The record has to hold literals, as asLiterals makes them.
QChar TMeasurement::savemeasurement(const TMeasurementData& data, const QString& status)
{
    // A new series ("N") is inserted, never updated into a row this window
    // did not read: a number stored meanwhile (by another workstation, or
    // after a failed first save here) is answered "E" with nothing written.
    // Any other status updates the stored header, or inserts one that is
    // gone, so that a save never succeeds with nothing written.
    const bool isNew = status == QLatin1String("N");
    // Filled by the look-up and used again by the write, so the literals are converted once and a
    // failing one ends the save before a write transaction is opened.
    std::vector<Bound> values;
    bool exists = false;

    if (!kelpo::guardedDb(NDM->IBTransaction1, [&] {
            values = boundValues(data, kHeader, &savedHeaderColumn);
            fb::Statement& st = NDM->IBSQL1;
            TNDM::begin(st, QStringLiteral("SELECT ST_0001_MEASUREID FROM ST_0000 "
                                           "WHERE ST_0001_MEASUREID = :MID AND ST_0002_INSTITUTEID = :IID"));
            // Positions 0 and 1 are the measure id and the institute id, which the filter for
            // saved columns lets through.
            st.setParam(QStringLiteral("MID"), values[0].value);
            st.setParam(QStringLiteral("IID"), values[1].value);
            st.execute();
            exists = st.fetch();
            TNDM::finish(st);
        }))
        return QLatin1Char('F');
    if (isNew && exists)
        return QLatin1Char('E');

    // Set when the insert meets a stored key. The work then returns normally and headerWrite gives
    // true, so this flag is what keeps the save from being reported as done.
    bool taken = false;
    const bool ok = headerWrite([&](kelpo::WriteScope& scope) {
        fb::Statement st(scope.transaction());
        // The change date is not among the compared values. If it were, each save on a later day
        // would differ from the stored row and write a header whose content is the same.
        if (exists && !differsFromStored(st, "ST_0000", values, kHeaderKeys)) {
            // Nothing to write: the header keeps its row version, so the
            // other windows that have the series open keep theirs.
            return;
        }
        // A new series is dated at its first save too: the exchange tells
        // the newer copy by this date.
        const std::vector<Bound> changed{{QStringLiteral("ST_0030_CHANGEDATE"), QVariant(QDate::currentDate())}};
        if (exists) {
            // The row may have gone since the look-up; the insert inside this call then stores it
            // again.
            updateOrInsert(st, "ST_0000", values, kHeaderKeys, changed);
        } else {
            // A plain insert for a row the look-up did not find. Trying an update first would
            // overwrite a series that another workstation stored under this number in between.
            std::vector<Bound> inserted = values;
            inserted.insert(inserted.end(), changed.begin(), changed.end());
            st.setSql(insertSql("ST_0000", inserted));
            bindAll(st, inserted);
            try {
                st.execute();
            } catch (const fb::Error& e) {
                // Stored by another workstation since the look-up above.
                if (!isNew || e.sqlcode() != kUniqueKeyViolation)
                    throw;
                taken = true;
                return;
            }
        }
        st.close();
        // The work has to commit itself; the early returns above leave without one because they
        // have nothing to keep.
        scope.commit();
    });
    // Tested before `ok`, which is true in this case as well.
    if (taken)
        return QLatin1Char('E');
    return ok ? QLatin1Char(' ') : QLatin1Char('F');
}

// True means that the statement ran and was committed, also when no row matched. Only the header
// row is addressed here; premise rows are removed through deletePremise.
bool TMeasurement::deleteMeasurement(const QString& MID, int INSTITUT)
{
    // The institute is part of the series' key: a delete for one series never
    // reaches the same number of other institutes, also not with 0.
    return headerWrite([&](kelpo::WriteScope& scope) {
        fb::Statement st(scope.transaction());
        st.setSql(QStringLiteral("DELETE FROM ST_0000 WHERE ST_0001_MEASUREID = :MID "
                                 "AND ST_0002_INSTITUTEID = :IID"));
        st.setParam(QStringLiteral("MID"), kelpo::idValue(MID));
        st.setParam(QStringLiteral("IID"), INSTITUT);
        st.execute();
        st.close();
        scope.commit();
    });
}

bool TMeasurement::savemeasurement_status(const QString& MID, int INSTITUT, const QString& status)
{
    // A status stored already needs no write and takes no claim of the
    // series: a check that finds what it found before changes nothing.
    bool same = false;
    if (!kelpo::guardedDb(NDM->IBTransaction1, [&] {
            fb::Statement& st = NDM->IBSQL1;
            TNDM::begin(st, QStringLiteral("SELECT 1 FROM ST_0000 WHERE ST_0001_MEASUREID = :MID AND "
                                           "ST_0002_INSTITUTEID = :IID AND ST_0025_STATUS_WORK IS NOT DISTINCT "
                                           "FROM :STATUS"));
            st.setParam(QStringLiteral("MID"), kelpo::idValue(MID));
            st.setParam(QStringLiteral("IID"), INSTITUT);
            // A null status counts as an empty text here and in the write below, so the look-up
            // compares with the very value that would be stored.
            st.setParam(QStringLiteral("STATUS"), status.isNull() ? QStringLiteral("") : status);
            st.execute();
            same = st.fetch();
            TNDM::finish(st);
        }))
        return false;
    if (same)
        return true;

    // Stays 0 unless the header is found. A header found with the same status gives 1 without a
    // write, and one that is updated gives the number of rows the update reached.
    qint64 changed = 0;
    const bool ok = headerWrite([&](kelpo::WriteScope& scope) {
        const qlonglong mid = kelpo::idValue(MID);
        const QString value = status.isNull() ? QStringLiteral("") : status;
        fb::Statement st(scope.transaction());
        // The same status is not written again: the header keeps its version.
        st.setSql(QStringLiteral("SELECT CASE WHEN ST_0025_STATUS_WORK IS NOT DISTINCT FROM :STATUS THEN 0 "
                                 "ELSE 1 END FROM ST_0000 "
                                 "WHERE ST_0001_MEASUREID = :MID AND ST_0002_INSTITUTEID = :IID"));
        st.setParam(QStringLiteral("STATUS"), value);
        st.setParam(QStringLiteral("MID"), mid);
        st.setParam(QStringLiteral("IID"), INSTITUT);
        st.execute();
        // Looked up again inside the write transaction, because the header may have been deleted
        // or given this status since the first look-up. A missing row sets `stored` and `differs`
        // to false, and the method ends with false.
        const bool stored = st.fetch();
        const bool differs = stored && st.value(0).toInt() != 0;
        st.close();
        changed = stored ? 1 : 0;
        if (!differs)
            return;
        st.setSql(QStringLiteral("UPDATE ST_0000 SET ST_0025_STATUS_WORK = :STATUS "
                                 "WHERE ST_0001_MEASUREID = :MID AND ST_0002_INSTITUTEID = :IID"));
        st.setParam(QStringLiteral("STATUS"), value);
        st.setParam(QStringLiteral("MID"), mid);
        st.setParam(QStringLiteral("IID"), INSTITUT);
        st.execute();
        // Replaces the provisional 1 by the real count, so an update that reaches no row is not
        // reported as saved.
        changed = st.rowsAffected();
        st.close();
        scope.commit();
    });
    // A status for a header that is not stored was not saved.
    return ok && changed > 0;
}

// Rows come in the order of their running number. A MID of 0 or below leaves the series condition
// out of the statement.
TListe_Premise TMeasurement::getPremise(int MID)
{
    TListe_Premise list;
    fb::Statement& st = NDM->IBSQL1;
    const bool ok = kelpo::guardedDb(NDM->IBTransaction1, [&] {
        QString sql = QStringLiteral("SELECT %1 FROM ST_1000").arg(columnList(kPremise));
        if (MID > 0)
            sql += QStringLiteral(" WHERE ST_1001_MID = :MID");
        sql += QStringLiteral(" ORDER BY ST_1003_PREMRUN");
        TNDM::begin(st, sql);
        if (MID > 0)
            st.setParam(QStringLiteral("MID"), MID);
        kelpo::readRows(st, [&](const fb::Statement& st) {
            TPremiseData d;
            int i = 0;
            for (const PCol& c : kPremise)
                d.*(c.field) = kelpo::loadedText(st, i++);
            d.ST_1001_MID = QString::number(MID);
            list.push_back(d);
        });
    });
    // As with the headers, an empty list can mean no rows or a failed read, and this flag tells
    // which.
    lastReadFailed_ = !ok;
    if (!ok)
        list.clear();
    return list;
}

bool TMeasurement::savePremise(const TPremiseData& PremiseData)
{
    // The delete and the insert are one unit: the stored row stays when either fails.
    return kelpo::guardedDb(NDM->IBTransaction2, [&] {
        // Converted before the delete runs, so a literal that cannot be converted stops the save
        // while the stored row is still there.
        const std::vector<Bound> values = boundValues(PremiseData, kPremise);
        fb::Statement& st = NDM->IBSQL2;
        TNDM::begin(st, kDeletePremiseRow);
        replacePremiseRow(st, values);
        TNDM::finish(st);
    });
}

// A PID above 0 reads that one master premise, other values read them all. The PID as second sort
// key gives premises of the same name a fixed order.
TListe_Premise_BAS TMeasurement::getPremise_BAS(int PID)
{
    TListe_Premise_BAS list;
    fb::Statement& st = NDM->IBSQL1;
    const bool ok = kelpo::guardedDb(NDM->IBTransaction1, [&] {
        QString sql = QStringLiteral("SELECT %1 FROM BAS_1100").arg(columnList(kPremiseBas));
        if (PID > 0)
            sql += QStringLiteral(" WHERE BAS_1102_PID = :PID");
        sql += QStringLiteral(" ORDER BY BAS_1104_PREMISE, BAS_1102_PID");
        TNDM::begin(st, sql);
        if (PID > 0)
            st.setParam(QStringLiteral("PID"), PID);
        kelpo::readRows(st, [&](const fb::Statement& st) {
            TPremiseData_BAS d;
            int i = 0;
            for (const BCol& c : kPremiseBas)
                d.*(c.field) = kelpo::loadedText(st, i++);
            list.push_back(d);
        });
    });
    lastReadFailed_ = !ok;
    if (!ok)
        list.clear();
    return list;
}

// Looks the number up in the read transaction and writes in the other one. A row that was found is
// updated, or inserted again if it has gone meanwhile; one that was not found is only inserted, so
// a number stored in between fails on the key instead of being overwritten.
bool TMeasurement::savePremise_BAS(const TPremiseData_BAS& PremiseData_BAS)
{
    std::vector<Bound> values;
    bool exists = false;
    if (!kelpo::guardedDb(NDM->IBTransaction1, [&] {
            values = boundValues(PremiseData_BAS, kPremiseBas);
            fb::Statement& st = NDM->IBSQL1;
            TNDM::begin(st, QStringLiteral("SELECT BAS_1102_PID FROM BAS_1100 WHERE BAS_1102_PID = :PID"));
            st.setParam(QStringLiteral("PID"), values[0].value);
            st.execute();
            exists = st.fetch();
            TNDM::finish(st);
        }))
        return false;

    return kelpo::guardedDb(NDM->IBTransaction2, [&] {
        fb::Statement& st = NDM->IBSQL2;
        // Starts without SQL, because each branch below sets its own statement.
        TNDM::begin(st, QString());
        if (exists) {
            updateOrInsert(st, "BAS_1100", values, {QStringLiteral("BAS_1102_PID")});
        } else {
            st.setSql(insertSql("BAS_1100", values));
            bindAll(st, values);
            st.execute();
        }
        TNDM::finish(st);
    });
}

// Stores the series' premise row and, depending on the arguments, the master row in one
// transaction. Without `master` only the premise row is written; with `master` and `read` the
// master row is changed if it still is what was read; with `master` alone it is inserted as new.
// The premise row is kept only if the master part succeeds too.
IMeasurement::PremiseSaved TMeasurement::savePremiseWithMaster(const TPremiseData& premise,
                                                               const TPremiseData_BAS* master,
                                                               const TPremiseData_BAS* read,
                                                               TPremiseData_BAS* stored)
{
    try {
        const std::vector<Bound> link = boundValues(premise, kPremise);
        // Stays empty without a master record; the read-back further down tests for that before it
        // uses the key at position 0.
        std::vector<Bound> values;
        if (master)
            values = boundValues(*master, kPremiseBas);
        // Opened after both conversions, so a literal that cannot be converted ends in Failed
        // before a write transaction exists.
        kelpo::WriteScope scope(NDM->IBDb1);
        fb::Statement st(scope.transaction());
        replacePremiseRow(st, link);
        if (master && read) {
            // Only over the row this window read, and only when it changed it.
            const std::optional<QStringList> now = kelpo::lockedMasterRow(
                scope.transaction(), QStringLiteral("BAS_1100"), QStringLiteral("BAS_1102_PID"), values[0].value,
                premiseBasColumns(), QString());
            // A row that has gone is treated like one that was changed: it is not inserted again
            // over the other workstation's delete.
            if (!now || *now != premiseBasTexts(*read))
                return PremiseSaved::ChangedElsewhere;   // the scope rolls the link back
            // BAS_1140_USED is left out, so a difference in that column alone does not lead to a
            // write. When another column differs, the update below writes it along with the rest,
            // since it takes the full `values`.
            std::vector<Bound> compared;
            for (const Bound& b : values)
                if (b.name != QLatin1String("BAS_1140_USED"))
                    compared.push_back(b);
            if (!differsFromStored(st, "BAS_1100", compared, {QStringLiteral("BAS_1102_PID")}))
                master = nullptr;
        }
        if (master && !read) {
            // Inserted only: a number another workstation stored since this
            // window looked it up is theirs.
            st.setSql(insertSql("BAS_1100", values));
            bindAll(st, values);
            try {
                st.execute();
            } catch (const fb::Error& e) {
                // Only a key that is stored already means the number is taken; other errors go to
                // the handler at the end and give Failed.
                if (e.sqlcode() != kUniqueKeyViolation)
                    throw;
                return PremiseSaved::Taken;   // the scope rolls the link back
            }
        } else if (master) {
            updateOrInsert(st, "BAS_1100", values, {QStringLiteral("BAS_1102_PID")});
        }
        // Reads the master row back before the commit and in the same transaction, so the caller
        // gets it as the server holds it, this write included, and can pass it as `read` at the
        // next save. It is filled also when the master needed no write. Use it only when the
        // answer is Saved, because the commit can still fail after this point.
        if (stored && !values.empty()) {
            *stored = TPremiseData_BAS();
            st.setSql(QStringLiteral("SELECT %1 FROM BAS_1100 WHERE BAS_1102_PID = :PID").arg(columnList(kPremiseBas)));
            st.setParam(QStringLiteral("PID"), values[0].value);
            st.execute();
            if (st.fetch()) {
                int i = 0;
                for (const BCol& c : kPremiseBas)
                    stored->*(c.field) = kelpo::loadedText(st, i++);
            }
        }
        st.close();
        scope.commit();
        return PremiseSaved::Saved;
    } catch (const kelpo::MasterRowChanged&) {
        // Gives the same answer as the text comparison above, and shows no error box, so telling
        // the user is left to the caller.
        return PremiseSaved::ChangedElsewhere;
    } catch (const fb::Error& e) {
        kelpo::showDatabaseError(e);
    } catch (const kelpo::ValueError& e) {
        kelpo::showDatabaseError(e.message());
    }
    return PremiseSaved::Failed;
}

// An empty PID deletes all premise rows of the series, a given one only the rows that link to that
// master premise. The master table is not touched, and true does not say that a row was there.
bool TMeasurement::deletePremise(const QString& MID, const QString& PID)
{
    return kelpo::guardedDb(NDM->IBTransaction2, [&] {
        const qlonglong mid = kelpo::idValue(MID);
        const bool narrowed = !PID.isEmpty();
        // Both ids are converted before the statement is set up; the 0 is a filler that is not
        // bound when no PID was given.
        const qlonglong pid = narrowed ? kelpo::idValue(PID) : 0;
        fb::Statement& st = NDM->IBSQL2;
        QString sql = QStringLiteral("DELETE FROM ST_1000 WHERE ST_1001_MID = :MID");
        if (narrowed)
            sql += QStringLiteral(" AND ST_1002_PID = :PID");
        TNDM::begin(st, sql);
        st.setParam(QStringLiteral("MID"), mid);
        if (narrowed)
            st.setParam(QStringLiteral("PID"), pid);
        st.execute();
        TNDM::finish(st);
    });
}

// For a caller that deletes the premises as part of a larger action: nothing is caught or
// committed here, so an error reaches the caller, who decides about the whole transaction.
void TMeasurement::deletePremise(kelpo::WriteScope& scope, const QString& MID, const QString& PID)
{
    const qlonglong mid = kelpo::idValue(MID);
    const bool narrowed = !PID.isEmpty();
    fb::Statement& st = scope.statement(narrowed ? QStringLiteral("DELETE FROM ST_1000 WHERE ST_1001_MID = :MID AND ST_1002_PID = :PID")
                                                 : QStringLiteral("DELETE FROM ST_1000 WHERE ST_1001_MID = :MID"));
    st.setParam(QStringLiteral("MID"), mid);
    // The shorter statement has no such placeholder, so the parameter is set under the same
    // condition that chose the SQL.
    if (narrowed)
        st.setParam(QStringLiteral("PID"), kelpo::idValue(PID));
    st.execute();
}
