/*
 * Loads, saves and deletes the samples (ST_3000) and the sample points (ST_3100) of a series, and
 * reads the device and code lists that go with them. Rows become objects with texts, ids and
 * codes, and go back as values in a fixed column order. A save replaces rows: it converts the
 * list, deletes the stored rows and inserts the list again. Reads share NDM->IBSQL1; writes use
 * NDM->IBSQL2 and commit, or join a caller's WriteScope and leave the commit to it. Some methods
 * report a database error by their result after the error box, others roll back and let the
 * exception pass.
 */
#include "core/SampleData.h"

#include "core/NDM.h"
#include "core/PointEvaluations.h"
#include "core/RowValues.h"
#include "core/WMyStr_SQL.h"

#include <algorithm>
#include <stdexcept>

using namespace kelpo::rowvalues;

namespace {

// The insert pairs these names with the values of sampleValues by position alone, so a column
// added, removed or moved here needs the same change there. Note that ST_3077_STRAT_REM stands
// seventh, outside the numeric order. The load reads columns by name and does not depend on this
// order.
const QStringList kSampleColumns{
    "ST_3001_MID",           "ST_3002_MPID",          "ST_3003_SID",         "ST_3004_DID",
    "ST_3006_MEASDATE",      "ST_3007_MP_NAME",       "ST_3077_STRAT_REM",   "ST_3008_SAMP_SIT",
    "ST_3009_SAMPSPECS",     "ST_3010_SHIFTTASK",     "ST_3011_DEVICE_CODE", "ST_3012_ORGSAMPNO",
    "ST_3013_ORGDEVICENO",   "ST_3014_SAMP_START",    "ST_3015_SAMP_STOP",   "ST_3016_SAMPTIME",
    "ST_3017_REM",           "ST_3020_COLLECTION",    "ST_3021_SAMPL_CARRIER", "ST_3024_COLL_MAERTIAL",
    "ST_3025_COLL_REM",      "ST_3028_TIME_INTERVAL", "ST_3029_AVER_INTERVAL", "ST_3030_IMPACTORY",
    "ST_3032_IMPACT_DESC",   "ST_3035_DILUTION",      "ST_3036_DILUTION_1",  "ST_3037_DILUTION_2",
    "ST_3040_VOL_FLOW",      "ST_3041_VOL_FLOW_UNIT", "ST_3050_BLANK",       "ST_3070_AIR_VELOCITY",
    "ST_3090_REM"};

// The same pairing by position holds between these names and the values of pointValues.
const QStringList kPointColumns{
    "ST_3101_MID",          "ST_3102_MP_ID",       "ST_3103_SID",        "ST_3104_AID_LINK_RID",
    "ST_3105_AID",          "ST_3114_SAMP_START",  "ST_3115_SAMP_STOP",  "ST_3125_AC_TIMESTART",
    "ST_3126_AC_TIMESTOP",  "ST_3130_FUNCTION",    "ST_3132_SECSOURCE",  "ST_3140_DIST_SOURCE",
    "ST_3142_DIST_WORKER",  "ST_3144_DIST_VENTIL", "ST_3152_NEARFIELD"};

// The measurement date: a text that is no date is emptied in the row itself
// and stored as NULL, and the save goes on.
QVariant measurementDate(TSampleData& s)
{
    // The conversion error is caught here because the guard around the save would otherwise roll
    // everything back for one bad date. Emptying the field keeps the row in step with the NULL
    // that is stored. The change is made in memory while the values are collected, so it stays
    // even when a later step of the save fails.
    try {
        const QVariant d = kelpo::sqlDateValue(s.mST_3006_MEASDATE);
        // A text that converts to NULL is emptied as well, so the row reads as it will after the
        // next load.
        if (d.isNull())
            s.mST_3006_MEASDATE.clear();
        return d;
    } catch (const kelpo::ValueError&) {
        s.mST_3006_MEASDATE.clear();
        return QVariant();
    }
}

// The values of one sample in the order of kSampleColumns; raises ValueError
// for a text that cannot become its column's type.
QVector<QVariant> sampleValues(TSampleData& s)
{
    // Three ways to NULL meet here: idOrNull turns a reference of 0 into NULL, code turns -1 into
    // NULL, and textOrNull does it for an empty text. The series and sample ids are bound as they
    // are, 0 included. Apart from the measurement date, a text that does not convert raises
    // ValueError and ends the save. The row is not const because measurementDate may empty its
    // date.
    return {s.mST_3001_MID,
            idOrNull(s.mST_3002_MPID),
            s.mST_3003_SID,
            idOrNull(s.mST_3004_DID),
            measurementDate(s),
            textOrNull(s.mST_3007_MP_NAME),
            textOrNull(s.mST_3077_STRAT_REM),
            code(s.mST_3008_SAMP_SIT),
            code(s.mST_3009_SAMPSPECS),
            code(s.mST_3010_SHIFTTASK),
            textOrNull(s.mST_3011_DEVICE_CODE),
            textOrNull(s.mST_3012_ORGSAMPNO),
            textOrNull(s.mST_3013_ORGDEVICENO),
            kelpo::sqlTimestampValue(s.mST_3014_SAMP_START),
            kelpo::sqlTimestampValue(s.mST_3015_SAMP_STOP),
            durationTimestamp(s.mST_3016_SAMPTIME),
            textOrNull(s.mST_3017_REM),
            code(s.mST_3020_COLLECTION),
            kelpo::sqlIntValue(s.mST_3021_SAMPL_CARRIER),
            textOrNull(s.mST_3024_COLL_MAERTIAL),
            textOrNull(s.mST_3025_COLL_REM),
            kelpo::sqlTimeValue(s.mST_3028_TIME_INTERVAL),
            kelpo::sqlTimeValue(s.mST_3029_AVER_INTERVAL),
            code(s.mST_3030_IMPACTORY),
            textOrNull(s.mST_3032_IMPACT_DESC),
            code(s.mST_3035_DILUTION),
            textOrNull(s.mST_3036_DILUTION_1),
            textOrNull(s.mST_3037_DILUTION_2),
            kelpo::sqlNumberValue(s.mST_3040_VOL_FLOW),
            code(s.mST_3041_VOL_FLOW_UNIT),
            code(s.mST_3050_BLANK),
            kelpo::sqlNumberValue(s.mST_3070_AIR_VELOCITY),
            textOrNull(s.mST_3077_STRAT_REM)};
}

// Makes one sample from the current row of a SELECT *. The series number comes from the caller,
// whose WHERE clause has fixed it already.
std::unique_ptr<TSampleData> sampleFromRow(const fb::Statement& st, int mid)
{
    auto s = std::make_unique<TSampleData>();
    s->mST_3001_MID = mid;
    // A NULL point or device reference reads as 0, which idOrNull turns back into NULL on saving.
    // The codes further down do the same with -1, which leaves 0 free as a real code.
    s->mST_3002_MPID = intOrZero(st, "ST_3002_MPID");
    s->mST_3003_SID = intOrZero(st, "ST_3003_SID");
    s->mST_3004_DID = intOrZero(st, "ST_3004_DID");
    s->mST_3006_MEASDATE = dateText(st, "ST_3006_MEASDATE");
    s->mST_3007_MP_NAME = text(st, "ST_3007_MP_NAME");
    s->mST_3077_STRAT_REM = text(st, "ST_3077_STRAT_REM");
    s->mST_3008_SAMP_SIT = codeOrMinusOne(st, "ST_3008_SAMP_SIT");
    s->mST_3009_SAMPSPECS = codeOrMinusOne(st, "ST_3009_SAMPSPECS");
    s->mST_3010_SHIFTTASK = codeOrMinusOne(st, "ST_3010_SHIFTTASK");
    s->mST_3011_DEVICE_CODE = text(st, "ST_3011_DEVICE_CODE");
    s->mST_3012_ORGSAMPNO = text(st, "ST_3012_ORGSAMPNO");
    s->mST_3013_ORGDEVICENO = text(st, "ST_3013_ORGDEVICENO");
    s->mST_3014_SAMP_START = dateTimeText(st, "ST_3014_SAMP_START");
    s->mST_3015_SAMP_STOP = dateTimeText(st, "ST_3015_SAMP_STOP");
    // A duration may pass 24 hours, so it needs its own reader: "26:30" is stored as 30.12.1899
    // plus one day and 2:30, that is 31.12.1899 02:30, and reads back as "26:30:00". timeText
    // would show that value with its date.
    s->mST_3016_SAMPTIME = durationText(st, "ST_3016_SAMPTIME");
    s->mST_3017_REM = text(st, "ST_3017_REM");
    s->mST_3020_COLLECTION = codeOrMinusOne(st, "ST_3020_COLLECTION");
    s->mST_3021_SAMPL_CARRIER = text(st, "ST_3021_SAMPL_CARRIER");
    s->mST_3024_COLL_MAERTIAL = text(st, "ST_3024_COLL_MAERTIAL");
    s->mST_3025_COLL_REM = text(st, "ST_3025_COLL_REM");
    s->mST_3028_TIME_INTERVAL = timeText(st, "ST_3028_TIME_INTERVAL");
    s->mST_3029_AVER_INTERVAL = timeText(st, "ST_3029_AVER_INTERVAL");
    s->mST_3030_IMPACTORY = codeOrMinusOne(st, "ST_3030_IMPACTORY");
    s->mST_3032_IMPACT_DESC = text(st, "ST_3032_IMPACT_DESC");
    s->mST_3035_DILUTION = codeOrMinusOne(st, "ST_3035_DILUTION");
    s->mST_3036_DILUTION_1 = text(st, "ST_3036_DILUTION_1");
    s->mST_3037_DILUTION_2 = text(st, "ST_3037_DILUTION_2");
    // Held as text although it is saved as a number: an empty field can then stand for NULL, which
    // a plain double could not tell from 0. The air velocity below works the same way.
    s->mST_3040_VOL_FLOW = text(st, "ST_3040_VOL_FLOW");
    s->mST_3041_VOL_FLOW_UNIT = codeOrMinusOne(st, "ST_3041_VOL_FLOW_UNIT");
    s->mST_3050_BLANK = codeOrMinusOne(st, "ST_3050_BLANK");
    s->mST_3070_AIR_VELOCITY = text(st, "ST_3070_AIR_VELOCITY");
    s->mst_3090_REM = text(st, "ST_3090_REM");
    return s;
}

// The values of one point in the order of kPointColumns. Start and stop
// texts must be date-times; empty ones are stored as NULL, and so is an
// absent secondary source (-1) by both saves.
QVector<QVariant> pointValues(const TPoints& p)
{
    // Takes the point as const and changes nothing in it. There is no lenient road as for a
    // sample's measurement date: one start or stop text that is no date-time raises ValueError,
    // and the whole save is given up.
    return {p.mST_3101_MID,
            idOrNull(p.mST_3102_MP_ID),
            p.mST_3103_SID,
            p.mST_3104_AID_LINK_RID,
            idOrNull(p.mST_3105_AID),
            kelpo::sqlTimestampValue(p.mST_3114_SAMP_START),
            kelpo::sqlTimestampValue(p.mST_3115_SAMP_STOP),
            kelpo::sqlTimestampValue(p.mST_3125_AC_TIMESTART),
            kelpo::sqlTimestampValue(p.mST_3126_AC_TIMESTOP),
            code(p.mST_3130_FUNCTION),
            code(p.mST_3132_SECSOURCE),
            code(p.mST_3140_DIST_SOURCE),
            code(p.mST_3142_DIST_WORKER),
            code(p.mST_3144_DIST_VENTIL),
            code(p.mST_3152_NEARFIELD)};
}

// Makes one point from the current row. A missing activity (ST_3105_AID NULL) becomes 0, the value
// that findPoint compares with and that idOrNull stores as NULL again.
std::unique_ptr<TPoints> pointFromRow(const fb::Statement& st, int mid)
{
    auto p = std::make_unique<TPoints>();
    p->mST_3101_MID = mid;
    p->mST_3102_MP_ID = intOrZero(st, "ST_3102_MP_ID");
    p->mST_3103_SID = intOrZero(st, "ST_3103_SID");
    p->mST_3104_AID_LINK_RID = intOrZero(st, "ST_3104_AID_LINK_RID");
    p->mST_3105_AID = intOrZero(st, "ST_3105_AID");
    p->mST_3114_SAMP_START = dateTimeText(st, "ST_3114_SAMP_START");
    p->mST_3115_SAMP_STOP = dateTimeText(st, "ST_3115_SAMP_STOP");
    p->mST_3125_AC_TIMESTART = dateTimeText(st, "ST_3125_AC_TIMESTART");
    p->mST_3126_AC_TIMESTOP = dateTimeText(st, "ST_3126_AC_TIMESTOP");
    p->mST_3130_FUNCTION = codeOrMinusOne(st, "ST_3130_FUNCTION");
    p->mST_3132_SECSOURCE = codeOrMinusOne(st, "ST_3132_SECSOURCE");
    p->mST_3140_DIST_SOURCE = codeOrMinusOne(st, "ST_3140_DIST_SOURCE");
    p->mST_3142_DIST_WORKER = codeOrMinusOne(st, "ST_3142_DIST_WORKER");
    p->mST_3144_DIST_VENTIL = codeOrMinusOne(st, "ST_3144_DIST_VENTIL");
    p->mST_3152_NEARFIELD = codeOrMinusOne(st, "ST_3152_NEARFIELD");
    return p;
}

// The points of `sql` with its parameters, numbered from 1.
std::unique_ptr<TPointsList> readPoints(int mid, const QString& sql, const QVariantMap& params,
                                        bool* failed = nullptr)
{
    // `mid` only fills the field of each point; the rows are chosen by `params`, so both must name
    // the same series.
    auto liste = std::make_unique<TPointsList>();
    // The statement is shared with the other reads, so code that runs per row must not start
    // another read on it before this one has finished.
    fb::Statement& st = NDM->IBSQL1;
    const bool ok = guarded(st, [&] {
        kelpo::loadRows(st, sql, params, *liste, [mid](const fb::Statement& row) { return pointFromRow(row, mid); },
                        &TPoints::mLfdNr);
    });
    // A half-read list must not reach a save that replaces the stored points.
    if (!ok)
        liste->clear();
    // An empty list alone may mean "no points" or "could not read"; `failed` tells the two apart.
    // A caller that passes no pointer sees just the empty list.
    if (failed)
        *failed = !ok;
    return liste;
}

// Deletes the stored points of the first element's sample (or of its whole
// series) and inserts every element, in one transaction.
bool replacePoints(kelpo::RowWriter& w, const TPointsList& liste, bool wholeSeries)
{
    // Checked outside the guard, so the exception reaches the caller with no error box and no
    // rollback. The first element names the rows to delete, so an empty list cannot be saved;
    // removing the last point is the work of delete_Point.
    if (liste.empty())
        throw std::invalid_argument("no sample points to save");
    return w.guarded([&] {
        // Converting all points first means that a bad text is found before the stored ones are
        // deleted.
        std::vector<QVector<QVariant>> rows;
        rows.reserve(liste.size());
        for (const auto& p : liste)
            rows.push_back(pointValues(*p));
        // The keys come from the first element alone, so the list must hold points of one sample,
        // or of one series with `wholeSeries`. With MID 12 and SID 3 in front, the delete covers
        // sample 3 of series 12, or all points of series 12 when the SID key is left out. Points
        // of a further sample would be inserted next to their stored rows. Stored points that the
        // list lacks are gone afterwards.
        kelpo::deleteRows(w, QStringLiteral("ST_3100"),
                          {{"ST_3101_MID", liste.front()->mST_3101_MID},
                           {"ST_3103_SID", liste.front()->mST_3103_SID, !wholeSeries}});
        kelpo::insertRows(w, QStringLiteral("ST_3100"), kPointColumns, rows);
        w.done();
    });
}

// Replaces the samples of a whole series, unlike replacePoints, which can work on one sample. The
// list must therefore be complete: a stored sample missing from it is deleted. The points in
// ST_3100 are not touched.
bool saveSamples(kelpo::RowWriter& w, TSampleList& liste)
{
    // Thrown before the guard starts, as in replacePoints; a series loses its last sample through
    // delete_Sample.
    if (liste.empty())
        throw std::invalid_argument("no samples to save");
    return w.guarded([&] {
        // Every value is made before the first statement runs.
        std::vector<QVector<QVariant>> rows;
        rows.reserve(liste.size());
        for (auto& s : liste)
            rows.push_back(sampleValues(*s));
        // Only the first element's series is cleared, so all samples in the list must belong to
        // it.
        kelpo::deleteRows(w, QStringLiteral("ST_3000"), {{"ST_3001_MID", liste.front()->mST_3001_MID}});
        kelpo::insertRows(w, QStringLiteral("ST_3000"), kSampleColumns, rows);
        w.done();
    });
}

// Points and samples go together: a failure keeps both.
// The evaluation rows of the points go with them.
void deleteEvaluations(kelpo::RowWriter& w, const kelpo::PointSelection& which)
{
    // Each statement is requested from the writer, which puts these deletes into the same
    // transaction as those of the points, so that they are committed or rolled back together.
    kelpo::TPointEvaluations::deleteOfPoints([&](const QString& sql) -> fb::Statement& { return w.statement(sql); },
                                             which);
}

// With `sid` 0 the sample key drops out of both deletes: (12, 3) removes sample 3 of series 12,
// while (12, 0) removes all samples and points of series 12. A caller must not pass 0 for "no
// sample chosen".
bool deleteSample(kelpo::RowWriter& w, int mid, int sid)
{
    return w.guarded([&] {
        // Evaluations go first, then points, then samples, so each delete runs while the rows it
        // hangs on are still there.
        deleteEvaluations(w, {mid, sid, 0, 0});
        kelpo::deleteRows(w, QStringLiteral("ST_3100"), {{"ST_3101_MID", mid}, {"ST_3103_SID", sid, sid != 0}});
        kelpo::deleteRows(w, QStringLiteral("ST_3000"), {{"ST_3001_MID", mid}, {"ST_3003_SID", sid, sid != 0}});
        w.done();
    });
}

// A 0 widens the delete: `rid` 0 takes all points of the sample, and `sid` and `rid` both 0 take
// all points of the series. The samples themselves stay.
bool deletePoint(kelpo::RowWriter& w, int mid, int sid, int rid)
{
    return w.guarded([&] {
        deleteEvaluations(w, {mid, sid, rid, 0});
        kelpo::deleteRows(w, QStringLiteral("ST_3100"),
                          {{"ST_3101_MID", mid}, {"ST_3103_SID", sid, sid != 0}, {"ST_3104_AID_LINK_RID", rid, rid != 0}});
        w.done();
    });
}

// Gives lines of the form first column, "=", second column; a row with "Filter" and 3 becomes
// "Filter=3". The queries passed in must therefore select the title first and the code second, and
// must use the parameter :LANG.
QStringList codeList(const QString& sql, int language, bool withHeader)
{
    QStringList lines;
    // The leading entry is the bare "-1", without a "=", and matches the -1 that stands for an
    // absent code in the rows. Code that splits the lines must expect it.
    if (withHeader)
        lines << QStringLiteral("-1");
    fb::Statement& st = NDM->IBSQL1;
    // An error leaves by exception, so a caller never receives a list cut short.
    propagating(st, [&] {
        kelpo::loadRows(st, sql, {{QStringLiteral("LANG"), language}},
                        [&](const fb::Statement& row) { lines << row.text(0) + QLatin1Char('=') + row.text(1); });
    });
    return lines;
}

} // namespace

// ---- TSampleData ----

std::unique_ptr<TSampleList> TSampleData::load_Samples(int MID)
{
    // Returns nullptr after a database error and an empty list for a series without samples;
    // callers have to keep the two apart.
    auto liste = std::make_unique<TSampleList>();
    fb::Statement& st = NDM->IBSQL1;
    const bool ok = guarded(st, [&] {
        kelpo::loadRows(st, QStringLiteral("SELECT * FROM ST_3000 WHERE ST_3001_MID = :MID"),
                        {{QStringLiteral("MID"), MID}}, *liste,
                        [MID](const fb::Statement& row) { return sampleFromRow(row, MID); });
    });
    if (!ok)
        return nullptr;
    // By sample id, sorted here: an ORDER BY would fetch these wide rows in
    // the key's index order, which costs more than the sort.
    std::sort(liste->begin(), liste->end(),
              [](const auto& a, const auto& b) { return a->mST_3003_SID < b->mST_3003_SID; });
    // Numbered only after the sort, so that the running number follows the sample id. The
    // numbering built into loadRows would follow the order of fetching: ids fetched as 7, 2, 5
    // would get 1, 2, 3, but here 2, 5, 7 do.
    int n = 0;
    for (auto& sample : *liste)
        sample->mLfdnr = ++n;
    return liste;
}

// Runs alone and commits at its end. The list is not const, because a measurement date that is no
// date is emptied in it.
bool TSampleData::save_Samples(TSampleList& liste)
{
    kelpo::RowWriter w(NDM->IBSQL2);
    return saveSamples(w, liste);
}

// Nothing is final until the caller commits the scope. On failure the scope is rolled back with
// everything written in it before, so after false the caller has to give up the whole operation.
bool TSampleData::save_Samples(kelpo::WriteScope& scope, TSampleList& liste)
{
    kelpo::RowWriter w(scope);
    return saveSamples(w, liste);
}

QByteArray TSampleData::savedImage(const TSampleList& liste)
{
    // Built from the converted values in list order, so a changed order of the samples counts as a
    // change too.
    return kelpo::rowsImage([&](const auto& add) {
        for (const auto& s : liste) {
            // Without the copy, merely asking for the image could empty a measurement date the
            // user is still typing.
            TSampleData copy = *s;   // the save's values, the row left as it is
            add(sampleValues(copy));
        }
    });
}

// `sid` 0 deletes all samples of the series, see deleteSample.
bool TSampleData::delete_Sample(int mid, int sid)
{
    kelpo::RowWriter w(NDM->IBSQL2);
    return deleteSample(w, mid, sid);
}

bool TSampleData::delete_Sample(kelpo::WriteScope& scope, int mid, int sid)
{
    kelpo::RowWriter w(scope);
    return deleteSample(w, mid, sid);
}

// The pointer belongs to the list and is valid only as long as the element stays in it.
TSampleData* TSampleData::findSamplebyID(const TSampleList& liste, int id)
{
    return kelpo::firstWhere(liste, [id](const TSampleData& s) { return s.mST_3003_SID == id; });
}

TDevices* TSampleData::findDevice(const QString& Intern_Name, const TDevicesList& liste)
{
    // The loop runs on after a match, so among devices of the same internal name the last one
    // wins, whereas firstWhere would give the first. The comparison is exact, case and blanks
    // included.
    TDevices* found = nullptr;
    for (const auto& d : liste)
        if (d->mSt_0804_INTERN_NAME == Intern_Name)
            found = d.get();
    return found;
}

std::unique_ptr<TDevicesList> TSampleData::getDevices(const QString& instituteID)
{
    auto liste = std::make_unique<TDevicesList>();
    // Converted before the statement is begun: a text that is no number raises ValueError with no
    // transaction to undo. An empty id means the devices of all institutes.
    const QVariant institute = instituteID.isEmpty() ? QVariant() : kelpo::sqlIntValue(instituteID);
    fb::Statement& st = NDM->IBSQL1;
    propagating(st, [&] {
        // Only devices with a class; a class named in several languages must
        // not list its devices more than once.
        QString sql = QStringLiteral(
            "SELECT D.* FROM ST_0800 D WHERE EXISTS "
            "(SELECT 1 FROM DEVICES_CLASS C WHERE C.DEV_CODE = D.ST_0810_DEVICE_CODE)");
        // The condition and its parameter are added under the same test, since :IID may be bound
        // only when the text contains it.
        if (!instituteID.isEmpty())
            sql += QStringLiteral(" AND D.ST_0801_IID = :IID");
        QVariantMap params;
        if (!instituteID.isEmpty())
            params.insert(QStringLiteral("IID"), institute);
        kelpo::loadRows(st, sql, params, *liste, [](const fb::Statement& st) {
            auto d = std::make_unique<TDevices>();
            d->mSt_0801_IID = intOrZero(st, "ST_0801_IID");
            d->mSt_0802_DID = intOrZero(st, "ST_0802_DID");
            d->mSt_0803_SERNO = text(st, "ST_0803_SERNO");
            d->mSt_0804_INTERN_NAME = text(st, "ST_0804_INTERN_NAME");
            d->mSt_0810_DEVICE_CODE = text(st, "ST_0810_DEVICE_CODE");
            d->mST_0820_COLLECTION = intOrZero(st, "ST_0820_COLLECTION");
            d->mST_0828_TIINTER = text(st, "ST_0828_TIINTER");
            d->mST_0840_VOL = doubleOrZero(st, "ST_0840_VOL");
            d->mST_0841_VOL_DIM = intOrZero(st, "ST_0841_VOL_DIM");
            return d;
        });
    });
    return liste;
}

QString TSampleData::getDeviceTitlebycode(int language, const QString& code)
{
    // Stays empty when no class has this code in this language. An empty code is bound as NULL,
    // and since "= NULL" is never true in SQL, it finds nothing.
    QString title;
    fb::Statement& st = NDM->IBSQL1;
    propagating(st, [&] {
        TNDM::begin(st, QStringLiteral(
                            "SELECT DEV_SHORT_TITEL FROM DEVICES_CLASS WHERE DEV_LANG = :LANG AND DEV_CODE = :CODE"));
        st.setParam(QStringLiteral("LANG"), language);
        st.setParam(QStringLiteral("CODE"), textOrNull(code));
        st.execute();
        // One row is enough; should there be more, the rest are not fetched.
        if (st.fetch())
            title = st.text(0);
        TNDM::finish(st);
    });
    return title;
}

QString TSampleData::getDeviceInternalNamebydid(int did)
{
    // Searches by device id alone, without the institute. An unknown id gives an empty text, not
    // an error.
    QString name;
    fb::Statement& st = NDM->IBSQL1;
    propagating(st, [&] {
        TNDM::begin(st, QStringLiteral("SELECT ST_0804_INTERN_NAME FROM ST_0800 WHERE ST_0802_DID = :DID"));
        st.setParam(QStringLiteral("DID"), did);
        st.execute();
        if (st.fetch())
            name = st.text(0);
        TNDM::finish(st);
    });
    return name;
}

QStringList TSampleData::getCollectionMedia(int language)
{
    // Sorted by code, with the "-1" entry in front.
    return codeList(QStringLiteral("SELECT CM_SHORT_TITLE, CM_CODE FROM COLLECTION_MEDIA "
                                   "WHERE CM_LANG = :LANG ORDER BY CM_CODE"),
                    language, true);
}

QStringList TSampleData::getDeviceClass(int language)
{
    // Has no "-1" entry, unlike the two other code lists, and no ORDER BY, so the order of the
    // lines is up to the server.
    return codeList(QStringLiteral("SELECT DEV_SHORT_TITEL, DEV_CODE FROM DEVICES_CLASS "
                                   "WHERE DEV_LANG = :LANG AND DEV_LEVEL = 5"),
                    language, false);
}

QStringList TSampleData::load_SampleCarrier(int language)
{
    return codeList(QStringLiteral("SELECT CAR_SHORT, CAR_CODE FROM SAMPLE_CARRIER "
                                   "WHERE CAR_LANG = :LANG AND CAR_VALID = 0"),
                    language, true);
}

// ---- TPoints ----

std::unique_ptr<TPointsList> TPoints::load_Point(int mid, int sid, bool* failed)
{
    // Without an ORDER BY the running numbers follow the order in which the server delivers the
    // rows.
    return readPoints(mid, QStringLiteral("SELECT * FROM ST_3100 WHERE ST_3101_MID = :MID AND ST_3103_SID = :SID"),
                      {{QStringLiteral("MID"), mid}, {QStringLiteral("SID"), sid}}, failed);
}

std::unique_ptr<TPointsList> TPoints::load_SeriesPoints(int mid)
{
    // Passes no `failed`, so an empty result can also mean a database error whose box has been
    // shown.
    return readPoints(mid, QStringLiteral("SELECT * FROM ST_3100 WHERE ST_3101_MID = :MID"),
                      {{QStringLiteral("MID"), mid}});
}

std::unique_ptr<TPointsList> TPoints::loadalle_points(int mid)
{
    // Leaves out points without an activity: a NULL in ST_3105_AID does not satisfy "> 0". The
    // result is therefore not the complete series, and handing it to save_allePoint would delete
    // the points left out.
    return readPoints(mid,
                      QStringLiteral("SELECT * FROM ST_3100 WHERE ST_3101_MID = :MID AND ST_3105_AID > 0 "
                                     "ORDER BY ST_3103_SID, ST_3104_AID_LINK_RID"),
                      {{QStringLiteral("MID"), mid}});
}

// Replaces the points of one sample, that of the first element; save_allePoint replaces those of
// the whole series.
bool TPoints::save_Point(const TPointsList& liste)
{
    kelpo::RowWriter w(NDM->IBSQL2);
    return replacePoints(w, liste, false);
}

bool TPoints::save_allePoint(const TPointsList& liste)
{
    kelpo::RowWriter w(NDM->IBSQL2);
    return replacePoints(w, liste, true);
}

bool TPoints::save_Point(kelpo::WriteScope& scope, const TPointsList& liste)
{
    kelpo::RowWriter w(scope);
    return replacePoints(w, liste, false);
}

bool TPoints::save_allePoint(kelpo::WriteScope& scope, const TPointsList& liste)
{
    kelpo::RowWriter w(scope);
    return replacePoints(w, liste, true);
}

QByteArray TPoints::savedImage(const TPointsList& liste)
{
    // No copy is needed as for the samples, because pointValues leaves the point unchanged.
    return kelpo::rowsImage([&](const auto& add) {
        for (const auto& p : liste)
            add(pointValues(*p));
    });
}

bool TPoints::setSampleTimes(kelpo::WriteScope& scope, int mid, int sid, const QString& start, const QString& stop)
{
    // The points carry their own copy of the sample's start and stop, which has to follow when the
    // sample's times change.
    return kelpo::copyTimes(scope, "ST_3100", "ST_3101_MID", mid, "ST_3103_SID", sid, "ST_3114_SAMP_START",
                            "ST_3115_SAMP_STOP", start, stop);
}

bool TPoints::setActivityTimes(kelpo::WriteScope& scope, int mid, int aid, const QString& start,
                               const QString& stop)
{
    // Selects by activity instead of by sample, so points of several samples may change, and fills
    // the activity's pair of columns.
    return kelpo::copyTimes(scope, "ST_3100", "ST_3101_MID", mid, "ST_3105_AID", aid, "ST_3125_AC_TIMESTART",
                            "ST_3126_AC_TIMESTOP", start, stop);
}

bool TPoints::setMeasuringPoint(kelpo::WriteScope& scope, int mid, int sid, int mpid)
{
    kelpo::RowWriter w(scope);
    return w.guarded([&] {
        // Changes the points of the sample in place, so their other columns keep what is stored.
        fb::Statement& st = w.statement(QStringLiteral(
            "UPDATE ST_3100 SET ST_3102_MP_ID = :MPID WHERE ST_3101_MID = :MID AND ST_3103_SID = :SID"));
        // Negative ids become NULL as well, while idOrNull would do so just for 0.
        st.setParam(QStringLiteral("MPID"), mpid > 0 ? QVariant(mpid) : QVariant());
        st.setParam(QStringLiteral("MID"), mid);
        st.setParam(QStringLiteral("SID"), sid);
        st.execute();
        w.done();
    });
}

// Gives the next free number, not the largest one: 8 when the largest is 7, and 1 for a series
// without points. After a database error it gives 0, which must not be used as a number. Nothing
// is reserved, so two calls without an insert between them give the same result.
int TPoints::getmax_RID(int mid)
{
    int next = 0;
    fb::Statement& st = NDM->IBSQL1;
    guarded(st, [&] {
        TNDM::begin(st, QStringLiteral("SELECT MAX(ST_3104_AID_LINK_RID) FROM ST_3100 WHERE ST_3101_MID = :MID"));
        st.setParam(QStringLiteral("MID"), mid);
        st.execute();
        // MAX over no rows still delivers one row, holding NULL, so a successful fetch alone is
        // not enough. The value is read before finish ends the statement.
        const int largest = st.fetch() && !st.isNull(0) ? st.value(0).toInt() : 0;
        TNDM::finish(st);
        next = largest + 1;
    });
    return next;
}

// A 0 for `sid` or `rid` widens the delete, see deletePoint.
bool TPoints::delete_Point(int mid, int sid, int rid)
{
    kelpo::RowWriter w(NDM->IBSQL2);
    return deletePoint(w, mid, sid, rid);
}

bool TPoints::delete_Point(kelpo::WriteScope& scope, int mid, int sid, int rid)
{
    kelpo::RowWriter w(scope);
    return deletePoint(w, mid, sid, rid);
}

void TPoints::delete_Point_activity(int mid, int aid)
{
    fb::Statement& st = NDM->IBSQL2;
    propagating(st, [&] {
        // Begun once here, with the texts set afterwards, so that the deletes below share one
        // transaction and the single finish commits them together.
        TNDM::begin(st, QString());
        // The selection uses 0 for the parts it does not name, as deleteSample does for the
        // activity, so an `aid` of 0 would no longer limit the evaluations to one activity.
        if (aid != 0)
            kelpo::TPointEvaluations::deleteOfPoints(
                [&](const QString& sql) -> fb::Statement& {
                    // Just the text is exchanged; a new begin at this point would break up the
                    // common transaction.
                    st.setSql(sql);
                    return st;
                },
                {mid, 0, 0, aid});
        st.setSql(QStringLiteral("DELETE FROM ST_3100 WHERE ST_3101_MID = :MID AND ST_3105_AID = :AID"));
        st.setParam(QStringLiteral("MID"), mid);
        st.setParam(QStringLiteral("AID"), aid);
        st.execute();
        TNDM::finish(st);
    });
}

// Detaches the points from the activity but keeps them. They load with activity 0 from then on and
// no longer appear in loadalle_points.
void TPoints::entferneactivity(int mid, int aid)
{
    fb::Statement& st = NDM->IBSQL2;
    propagating(st, [&] {
        TNDM::begin(st, QStringLiteral(
                            "UPDATE ST_3100 SET ST_3105_AID = NULL WHERE ST_3101_MID = :MID AND ST_3105_AID = :AID"));
        st.setParam(QStringLiteral("MID"), mid);
        st.setParam(QStringLiteral("AID"), aid);
        st.execute();
        TNDM::finish(st);
    });
}

// False means "not found" as well as "failed", the latter after the error box. An id text that is
// no number also ends as a failure, because the conversions run inside the guard.
bool TPoints::checken_Points(const QString& MID, const QString& AID, const QString& SID)
{
    bool found = false;
    fb::Statement& st = NDM->IBSQL1;
    guarded(st, [&] {
        TNDM::begin(st, QStringLiteral("SELECT FIRST 1 1 FROM ST_3100 WHERE ST_3101_MID = :MID "
                                       "AND ST_3105_AID = :AID AND ST_3103_SID = :SID"));
        const QVariant mid = kelpo::sqlIntValue(MID);
        const QVariant aid = kelpo::sqlIntValue(AID);
        const QVariant sid = kelpo::sqlIntValue(SID);
        st.setParam(QStringLiteral("MID"), mid);
        st.setParam(QStringLiteral("AID"), aid);
        st.setParam(QStringLiteral("SID"), sid);
        st.execute();
        // Kept aside until finish has succeeded, so that an error there still gives false.
        const bool any = st.fetch();
        TNDM::finish(st);
        found = any;
    });
    return found;
}

// Looks for the running number given at loading, which starts at 1 and is not an index into the
// list.
TPoints* TPoints::findPointbyLfdnr(const TPointsList& liste, int lfdnr)
{
    return kelpo::firstWhere(liste, [lfdnr](const TPoints& p) { return p.mLfdNr == lfdnr; });
}

TPoints* TPoints::findPoint(const TPointsList& liste, int sid, int aid)
{
    // Several points may share a sample and an activity; the first in list order is returned.
    // Since a NULL activity loads as 0, `aid` 0 finds a point without one.
    return kelpo::firstWhere(liste, [sid, aid](const TPoints& p) { return p.mST_3103_SID == sid && p.mST_3105_AID == aid; });
}

// ---- TSamplePoints ----

TSamplePoints* TSamplePoints::findPointbyID(const TSamplePointsList& liste, int id)
{
    // The result is owned by the list; nullptr when the id does not occur.
    return kelpo::firstWhere(liste, [id](const TSamplePoints& p) { return p.mMPID == id; });
}
