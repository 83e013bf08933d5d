/*
 * Loads, replaces and deletes the exposure periods in ST_5800. Reads meet in readPeriods, where
 * Filter supplies both the condition and its values; saves turn every period into a value row in
 * the order of kColumns. Without a scope, an operation works on an NDM statement inside guarded,
 * which turns an error into a result, or inside propagating, which lets it out. Operations given a
 * WriteScope just execute on its statement and leave the commit to the scope's owner.
 */
#include "core/worker_timeData.h"

#include "core/NDM.h"
#include "core/RowValues.h"
#include "core/WMyStr_SQL.h"
#include "core/WriteScope.h"

using namespace kelpo::rowvalues;

namespace {

// periodValues must list its values in exactly this order, because the INSERT built from these
// names takes them by position. saveworker_time also relies on position 0 being the series and
// position 2 the worker. A new column needs an entry here, in periodValues and in periodFromRow.
const QStringList kColumns{
    "ST_5801_MID",        "ST_5805_AID",       "ST_5808_WID",        "ST_5809_RID",
    "ST_5820_WORK_BEGIN", "ST_5821_WORK_END",  "ST_5822_WORKING_TIME", "ST_5828_SEPERATION",
    "ST_5830_RPE_TYP",    "ST_5832_RPE_MODEL", "ST_5840_RPE_OTHER",  "ST_5842_GOGGLES",
    "ST_5843_USE_OPTIC",  "ST_5844_FACE",      "ST_5846_HEARING",    "ST_5848_HELMET",
    "ST_5853_FIT_TEST",   "ST_5870_COVER",     "ST_5880_TYP_GLOVE",  "ST_5890_REM_WORKING",
    "ST_5895_REM_PPE"};

// Raises ValueError for an id, code, date-time or time text that cannot
// become its column's type.
QVector<QVariant> periodValues(const Tworker_timeData& w)
{
    using kelpo::sqlIntValue;
    return {sqlIntValue(w.mST_5801_MID),
            sqlIntValue(w.mST_5805_AID),
            sqlIntValue(w.mST_5808_WID),
            sqlIntValue(w.mST_5809_RID),
            kelpo::sqlTimestampValue(w.mST_5820_WORK_BEGIN),
            kelpo::sqlTimestampValue(w.mST_5821_WORK_END),
            kelpo::sqlTimeValue(w.mST_5822_WORKING_TIME),
            sqlIntValue(w.mST_5828_SEPERATION),
            sqlIntValue(w.mST_5830_RPE_TYP),
            textOrNull(w.mST_5832_RPE_MODEL),
            sqlIntValue(w.mST_5840_RPE_OTHER),
            sqlIntValue(w.mST_5842_GOGGLES),
            sqlIntValue(w.mST_5843_USE_OPTIC),
            sqlIntValue(w.mST_5844_FACE),
            sqlIntValue(w.mST_5846_HEARING),
            sqlIntValue(w.mST_5848_HELMET),
            sqlIntValue(w.mST_5853_FIT_TEST),
            sqlIntValue(w.mST_5870_COVER),
            sqlIntValue(w.mST_5880_TYP_GLOVE),
            textOrNull(w.mST_5890_REM_WORKING),
            textOrNull(w.mST_5895_REM_PPE)};
}

// Columns are read by name, so the order in which SELECT * delivers them does not matter. mLFD_NR
// stays 0 here; readPeriods numbers the rows.
std::unique_ptr<Tworker_timeData> periodFromRow(const fb::Statement& st)
{
    auto w = std::make_unique<Tworker_timeData>();
    w->mST_5801_MID = text(st, "ST_5801_MID");
    w->mST_5805_AID = text(st, "ST_5805_AID");
    w->mST_5808_WID = text(st, "ST_5808_WID");
    w->mST_5809_RID = text(st, "ST_5809_RID");
    w->mST_5820_WORK_BEGIN = dateTimeText(st, "ST_5820_WORK_BEGIN");
    w->mST_5821_WORK_END = dateTimeText(st, "ST_5821_WORK_END");
    // The working time as stored: hours and minutes as the page works it
    // out, the seconds too where the stored time has them.
    w->mST_5822_WORKING_TIME = timeText(st, "ST_5822_WORKING_TIME");
    // "07:30:00" becomes "07:30", while "07:30:15" stays whole. The length test matters: "07:00"
    // also ends in ":00" and would otherwise be cut to "07".
    if (w->mST_5822_WORKING_TIME.size() == 8 && w->mST_5822_WORKING_TIME.endsWith(QLatin1String(":00")))
        w->mST_5822_WORKING_TIME.chop(3);
    w->mST_5828_SEPERATION = text(st, "ST_5828_SEPERATION");
    w->mST_5830_RPE_TYP = text(st, "ST_5830_RPE_TYP");
    w->mST_5832_RPE_MODEL = text(st, "ST_5832_RPE_MODEL");
    w->mST_5840_RPE_OTHER = text(st, "ST_5840_RPE_OTHER");
    w->mST_5842_GOGGLES = text(st, "ST_5842_GOGGLES");
    w->mST_5843_USE_OPTIC = text(st, "ST_5843_USE_OPTIC");
    w->mST_5844_FACE = text(st, "ST_5844_FACE");
    w->mST_5846_HEARING = text(st, "ST_5846_HEARING");
    w->mST_5848_HELMET = text(st, "ST_5848_HELMET");
    w->mST_5853_FIT_TEST = text(st, "ST_5853_FIT_TEST");
    w->mST_5870_COVER = text(st, "ST_5870_COVER");
    w->mST_5880_TYP_GLOVE = text(st, "ST_5880_TYP_GLOVE");
    w->mST_5890_REM_WORKING = text(st, "ST_5890_REM_WORKING");
    w->mST_5895_REM_PPE = text(st, "ST_5895_REM_PPE");
    return w;
}

// The series condition, narrowed by activity and worker when they are given;
// the ids are checked before the statement is set up.
struct Filter {
    QVariant mid, aid, wid;
    bool byActivity, byWorker;

    // An empty AID or WID means no narrowing, but the series is always a condition. An empty MID
    // becomes NULL, which "=" never matches, so it selects or deletes nothing instead of
    // everything. A text that is no integer raises ValueError here, before any statement is
    // involved.
    Filter(const QString& MID, const QString& AID, const QString& WID)
        : mid(kelpo::sqlIntValue(MID)),
          aid(AID.isEmpty() ? QVariant() : kelpo::sqlIntValue(AID)),
          wid(WID.isEmpty() ? QVariant() : kelpo::sqlIntValue(WID)),
          byActivity(!AID.isEmpty()),
          byWorker(!WID.isEmpty())
    {
    }

    // The text depends on the two flags alone, never on the ids. Deletes of the same shape
    // therefore share one prepared statement in a WriteScope, which looks statements up by text.
    QString where() const
    {
        QString w = QStringLiteral(" WHERE ST_5801_MID = :MID");
        if (byActivity)
            w += QStringLiteral(" AND ST_5805_AID = :AID");
        if (byWorker)
            w += QStringLiteral(" AND ST_5808_WID = :WID");
        return w;
    }

    // Tests the same flags as where(), so that exactly the parameters named in the text are set;
    // the two must change together. The statement needs its text before this is called.
    void bind(fb::Statement& st) const
    {
        st.setParam(QStringLiteral("MID"), mid);
        if (byActivity)
            st.setParam(QStringLiteral("AID"), aid);
        if (byWorker)
            st.setParam(QStringLiteral("WID"), wid);
    }
};

// orderBy goes into the SQL as it is, so it must be a fixed column list, as the callers here pass,
// and never input. Rows collected before an error are discarded: the caller gets either the
// complete list or nullptr.
std::unique_ptr<Tworker_timeList> readPeriods(const QString& MID, const QString& AID, const QString& WID,
                                              const QString& orderBy)
{
    auto liste = std::make_unique<Tworker_timeList>();
    fb::Statement& st = NDM->IBSQL1;
    const bool ok = guarded(st, [&] {
        const Filter filter(MID, AID, WID);
        TNDM::begin(st, QStringLiteral("SELECT * FROM ST_5800") + filter.where() + QStringLiteral(" ORDER BY ") +
                            orderBy);
        filter.bind(st);
        kelpo::readRows(st, [&](const fb::Statement& st) {
            liste->push_back(periodFromRow(st));
            // Taken after push_back, so numbering starts at 1 and follows the sort order: three
            // rows get 1, 2, 3.
            liste->back()->mLFD_NR = int(liste->size());
        });
    });
    if (!ok)
        return nullptr;
    return liste;
}

} // namespace

std::unique_ptr<Tworker_timeList> Tworker_timeData::getworker_time(const QString& MID, const QString& AID,
                                                                   const QString& WID)
{
    return readPeriods(MID, AID, WID, QStringLiteral("ST_5808_WID, ST_5809_RID"));
}

// Gives the same rows in the same order as getworker_time.
std::unique_ptr<Tworker_timeList> Tworker_timeData::getworker_time_orderbyWID(const QString& MID,
                                                                              const QString& AID,
                                                                              const QString& WID)
{
    return readPeriods(MID, AID, WID, QStringLiteral("ST_5808_WID, ST_5809_RID"));
}

std::unique_ptr<Tworker_timeList> Tworker_timeData::getworker_time_orderbyAID(const QString& MID,
                                                                              const QString& AID,
                                                                              const QString& WID)
{
    // With the activity leading the sort, a period can get another mLFD_NR than the loads sorted
    // by worker give it.
    return readPeriods(MID, AID, WID, QStringLiteral("ST_5805_AID, ST_5808_WID, ST_5809_RID"));
}

// All three ids are always conditions here, unlike in Filter: an empty AID is bound as NULL and
// matches no row, not even a period without activity. False can also mean that the check failed,
// as the result of guarded is not passed on.
bool Tworker_timeData::checken_worker_time(const QString& MID, const QString& AID, const QString& WID)
{
    bool found = false;
    fb::Statement& st = NDM->IBSQL1;
    guarded(st, [&] {
        const QVariant mid = kelpo::sqlIntValue(MID);
        const QVariant aid = kelpo::sqlIntValue(AID);
        const QVariant wid = kelpo::sqlIntValue(WID);
        TNDM::begin(st, QStringLiteral("SELECT FIRST 1 1 FROM ST_5800 WHERE ST_5801_MID = :MID "
                                       "AND ST_5805_AID = :AID AND ST_5808_WID = :WID"));
        st.setParam(QStringLiteral("MID"), mid);
        st.setParam(QStringLiteral("AID"), aid);
        st.setParam(QStringLiteral("WID"), wid);
        st.execute();
        const bool any = st.fetch();
        TNDM::finish(st);
        // Assigned only after finish, so an error at any step leaves the answer false.
        found = any;
    });
    return found;
}

QByteArray Tworker_timeData::savedImage(const Tworker_timeList& worker_times)
{
    // The image is made from the converted values, not the texts: a working time of "08:30" and
    // one of "08:30:00" are the same value in it. No guard surrounds the conversion, so a
    // ValueError reaches the caller.
    return kelpo::rowsImage([&](const auto& add) {
        for (const auto& w : worker_times)
            add(periodValues(*w));
    });
}

bool Tworker_timeData::saveworker_time(const Tworker_timeList& worker_times)
{
    if (worker_times.empty())
        return true;
    fb::Statement& st = NDM->IBSQL2;
    return guarded(st, [&] {
        TNDM::begin(st, QStringLiteral("DELETE FROM ST_5800 WHERE ST_5801_MID = :MID AND ST_5808_WID = :WID"));
        // Every period is converted before the first DELETE runs, so a text that cannot be stored
        // raises while the old rows are still untouched.
        std::vector<QVector<QVariant>> rows;
        rows.reserve(worker_times.size());
        for (const auto& w : worker_times)
            rows.push_back(periodValues(*w));
        // Every period of each listed worker goes, whatever its activity.
        for (const auto& values : rows) {
            // Positions 0 and 2 are the series and the worker. A worker with three periods in the
            // list is deleted three times, the repeats finding nothing. All deletes must precede
            // the first insert: interleaved, a worker's second period would remove the first one
            // just written.
            st.setParam(QStringLiteral("MID"), values[0]);
            st.setParam(QStringLiteral("WID"), values[2]);
            st.execute();
        }
        // The insert reuses the statement that ran the deletes, and finish comes after both, so an
        // error while inserting never leaves the deletes finished on their own.
        st.setSql(insertSql(QStringLiteral("ST_5800"), kColumns));
        kelpo::executeRows(st, rows);
        TNDM::finish(st);
    });
}

// Both ids are compared as exact texts. An empty AID finds a period without activity, whereas in
// the database calls using Filter it means any activity. The list keeps ownership of the result.
Tworker_timeData* Tworker_timeData::findworker_time(const QString& WID, const QString& AID,
                                                    const Tworker_timeList& worker_times)
{
    return kelpo::firstWhere(worker_times, [&](const auto& w) { return w.mST_5805_AID == AID && w.mST_5808_WID == WID; });
}

// Each empty id widens the delete: with AID and WID both empty, all periods of the series go.
// False reports an error; finding nothing to delete still counts as success.
bool Tworker_timeData::deleteworker_time(const QString& MID, const QString& AID, const QString& WID)
{
    fb::Statement& st = NDM->IBSQL2;
    return guarded(st, [&] {
        const Filter filter(MID, AID, WID);
        TNDM::begin(st, QStringLiteral("DELETE FROM ST_5800") + filter.where());
        filter.bind(st);
        st.execute();
        TNDM::finish(st);
    });
}

void Tworker_timeData::deleteworker_time(kelpo::WriteScope& scope, const QString& MID, const QString& WID)
{
    // The empty activity makes Filter leave that condition out.
    deleteworker_time(scope, MID, QString(), WID);
}

void Tworker_timeData::deleteworker_time(kelpo::WriteScope& scope, const QString& MID, const QString& AID,
                                         const QString& WID)
{
    // The ids are converted first, so a bad one raises before the scope is asked for a statement.
    // Nothing is caught here; the scope's owner sees the error and decides about the rollback.
    const Filter filter(MID, AID, WID);
    fb::Statement& st = scope.statement(QStringLiteral("DELETE FROM ST_5800") + filter.where());
    filter.bind(st);
    st.execute();
}

void Tworker_timeData::deleteworker_period(kelpo::WriteScope& scope, const QString& MID, const QString& WID,
                                           const QString& RID)
{
    // Worker and period are fixed parts of the condition, so an empty id cannot widen this delete
    // as it does with Filter. The worker is needed because period numbers repeat from one worker
    // to the next.
    fb::Statement& st = scope.statement(QStringLiteral(
        "DELETE FROM ST_5800 WHERE ST_5801_MID = :MID AND ST_5808_WID = :WID AND ST_5809_RID = :RID"));
    st.setParam(QStringLiteral("MID"), kelpo::idValue(MID));
    st.setParam(QStringLiteral("WID"), kelpo::idValue(WID));
    st.setParam(QStringLiteral("RID"), kelpo::idValue(RID));
    st.execute();
}

// Removes the activity's periods for all workers of the series; entferneactivity keeps those rows
// and only clears their activity.
void Tworker_timeData::deleteworker_time_activity(int mid, int aid)
{
    fb::Statement& st = NDM->IBSQL2;
    propagating(st, [&] {
        TNDM::begin(st, QStringLiteral("DELETE FROM ST_5800 WHERE ST_5801_MID = :MID AND ST_5805_AID = :AID"));
        st.setParam(QStringLiteral("MID"), mid);
        st.setParam(QStringLiteral("AID"), aid);
        st.execute();
        TNDM::finish(st);
    });
}

void Tworker_timeData::entferneactivity(int mid, int aid)
{
    fb::Statement& st = NDM->IBSQL2;
    propagating(st, [&] {
        // The changed periods load with an empty mST_5805_AID afterwards. Running it again for the
        // same activity changes nothing, since "=" does not match NULL.
        TNDM::begin(st, QStringLiteral(
                            "UPDATE ST_5800 SET ST_5805_AID = NULL WHERE ST_5801_MID = :MID AND ST_5805_AID = :AID"));
        st.setParam(QStringLiteral("MID"), mid);
        st.setParam(QStringLiteral("AID"), aid);
        st.execute();
        TNDM::finish(st);
    });
}

// The worker is not compared. In a list of several workers, the first period with that number
// wins, whoever it belongs to.
int Tworker_timeData::getindexofRID(const Tworker_timeList& liste, const QString& Rid)
{
    return kelpo::indexWhere(liste, [&](const Tworker_timeData& w) { return w.mST_5809_RID == Rid; });
}

// In a list sorted by worker this is the start of the worker's block: with worker ids 3, 3, 5,
// looking for "5" gives 2. Sorted by activity, the worker's other periods need not follow
// directly.
int Tworker_timeData::getindexof(const Tworker_timeList& liste, const QString& wid)
{
    return kelpo::indexWhere(liste, [&](const Tworker_timeData& w) { return w.mST_5808_WID == wid; });
}
