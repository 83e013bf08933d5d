/*
 * Loads, saves and deletes the activities of a measurement series (table ST_5000) and their second
 * sources (ST_5100), and converts between database rows and objects. A load reads the sources of
 * the whole series first, groups them by activity, then hands each group to its activity while
 * that read runs, looking up class titles on a separate statement. A save turns the objects into
 * rows first, then deletes the stored rows and inserts the new ones through a RowWriter. The
 * writing functions come in pairs, one on the shared statement IBSQL2 and one inside a caller's
 * WriteScope, both ending in the same private routine. The statements belong to the global NDM, so
 * it must be set up before any load or write.
 */
#include "core/ActivityData.h"

#include "core/NDM.h"
#include "core/RowValues.h"
#include "core/WMyStr_SQL.h"

#include <QDateTime>
#include <QHash>

#include <map>
#include <stdexcept>

using namespace kelpo::rowvalues;

namespace {

// Columns and values are matched by position: this list must keep the order and length of the row
// built in activityValues. Two swapped entries of the same type would be stored in each other's
// column without an error.
const QStringList kActivityColumns{
    "ST_5001_MID",           "ST_5005_AID",          "ST_5020_ACT_KIND",       "ST_5025_AC_TIME_START",
    "ST_5026_AC_TIME_STOP",  "ST_5027_AC_TIME",      "ST_5030_SHIFT_PART",     "ST_5035_EXP_SIT_CODE",
    "ST_5036_EXP_PATTERN",   "ST_5037_EXP_SITUATION", "ST_5040_AC_TEXT",       "ST_5041_ACTIVITY_CODE",
    "ST_5042_SOURCE_DOMAIN", "ST_5045_PHYSICAL_STATE", "ST_5046_ACTIVITY_CLASS", "ST_5047_ACTIVITY_SUBCLASS",
    "ST_5055_WORKING_PATTERN", "ST_5056_AUTOMATION",  "ST_5057_DIST_SOURCE",    "ST_5060_SECSOURCE",
    "ST_5068_PROC_TEMP",     "ST_5069_PROC_TEMP_UNIT", "ST_5070_SPRAY_TECH",   "ST_5071_LOAD_TYPE",
    "ST_5075_ORIENTATION",   "ST_5076_DROP_HEIGHT",  "ST_5077_BLAST_TECH",     "ST_5080_AGITATION",
    "ST_5095_REM"};

// Tied by position to sourceValues in the same way.
const QStringList kSourceColumns{
    "ST_5101_MID",          "ST_5105_AID",        "ST_5106_SEC_NO",       "ST_5107_COMAID_SEC_NO",
    "ST_5161_SECSOURCE_TYPE", "ST_5162_SEC_PLACE", "ST_5163_SEC_DISTANCE", "ST_5166_SECWORK_PATTERN",
    "ST_5195_REM"};

using Rows = std::vector<QVector<QVariant>>;

// Raises ValueError for a start, stop, activity time or process temperature
// that cannot become its column's type.
QVector<QVariant> activityValues(const TActivityData& a)
{
    // Used both for saving and for savedImage, so a change here alters what is written and what
    // counts as changed.
    return {a.mST_5001_MEASUREID,
            a.mST_5005_AID,
            // 0 is the kind of a row nobody chose one for: no code, so that
            // the check of compulsory fields finds it.
            a.mST_5020_ACT_KIND > 0 ? QVariant(a.mST_5020_ACT_KIND) : QVariant(),
            kelpo::sqlTimestampValue(a.mST_5025_AC_TIME_START),
            kelpo::sqlTimestampValue(a.mST_5026_AC_TIME_STOP),
            durationTimestamp(a.mST_5027_AC_TIME),
            a.mST_5030_SHIFT_PART ? QVariant(*a.mST_5030_SHIFT_PART) : QVariant(),
            code(a.mST_5035_EXP_SIT_CODE),
            code(a.mST_5036_EXP_PATTERN),
            code(a.mST_5037_EXP_SITUATION),
            textOrNull(a.mST_5040_AC_TEXT),
            textOrNull(a.mST_5041_ACTIVITY_CODE),
            textOrNull(a.mST_5042_SOURCE_DOMAIN),
            code(a.mST_5045_PHYSICAL_STATE),
            textOrNull(a.mST_5046_ACTIVITY_CLASS),
            textOrNull(a.mST_5047_ACTIVITY_SUBCLASS),
            code(a.mST_5055_WORKING_PATTERN),
            code(a.mST_5056_AUTOMATION),
            code(a.mST_5057_DIST_SOURCE),
            code(a.mST_5060_SECSOURCE),
            // The number as it stands: a decimal comma is refused, not mended.
            kelpo::sqlTextOrNullValue(a.mST_5068_PROC_TEMP, true),
            code(a.mST_5069_PROC_TEMP_UNIT),
            code(a.mST_5070_SPRAY_TECH),
            code(a.mST_5071_LOAD_TYPE),
            code(a.mST_5075_ORIENTATION),
            code(a.mst_5076_DROP_HEIGHT),
            code(a.mst_5077_BLAST_TECH),
            code(a.mst_5080_AGITATION),
            textOrNull(a.mst_5095_REM)};
}

// The series and activity ids come from the source itself, not from the activity that holds it, so
// they have to agree with that activity before a save.
QVector<QVariant> sourceValues(const TSecondsource& s)
{
    return {s.mST_5101_MID,
            s.mST_5105_AID,
            s.mST_5106_SEC_NO,
            idOrNull(s.mST_5107_COMAID_SEC_NO),
            code(s.mST_5161_SECSOURCE_TYPE),
            code(s.mST_5162_SEC_PLACE),
            code(s.mST_5163_SEC_DISTANCE),
            code(s.mST_5166_SECWORK_PATTERN),
            textOrNull(s.mST_5195_REM)};
}

// The sources of every listed activity, less those without a series id.
Rows sourceRows(const TActivityList& liste)
{
    // Rows come out in list order, activity by activity. A series id of 0 marks a source that is
    // passed over without an error.
    Rows rows;
    for (const auto& a : liste)
        for (const auto& s : a->mSecondsource)
            if (s->mST_5101_MID != 0)
                rows.push_back(sourceValues(*s));
    return rows;
}

// Both error codes are carried over, so a caller can still tell the kinds of failure apart. Being
// noreturn, it lets functions with a result end in a catch block that calls it.
[[noreturn]] void raiseDatabaseError(const fb::Error& e)
{
    throw fb::Error(QStringLiteral("database-error: \n\n") + e.message(), e.sqlcode(), e.gdscode());
}

// Start and stop as the access layer renders them; the zero date-time of old
// data stays empty like a NULL.
QString renderedDateTime(const fb::Statement& st, const char* column)
{
    return dateTimeText(st, column).isEmpty() ? QString() : text(st, column);
}

std::unique_ptr<TActivityData> activityFromRow(const fb::Statement& st)
{
    // The row is matched by column name, so the order of the table's columns does not matter.
    // Codes pass through codeOrMinusOne here and through `code` when written; the two have to
    // agree on the value that stands for no choice.
    auto a = std::make_unique<TActivityData>();
    a->mST_5001_MEASUREID = intOrZero(st, "ST_5001_MID");
    a->mST_5005_AID = intOrZero(st, "ST_5005_AID");
    a->mST_5020_ACT_KIND = intOrZero(st, "ST_5020_ACT_KIND");
    a->mST_5025_AC_TIME_START = dateTimeText(st, "ST_5025_AC_TIME_START");
    a->mST_5026_AC_TIME_STOP = dateTimeText(st, "ST_5026_AC_TIME_STOP");
    a->mST_5027_AC_TIME = durationText(st, "ST_5027_AC_TIME");
    a->mST_5030_SHIFT_PART = doubleOrNone(st, "ST_5030_SHIFT_PART");
    a->mST_5035_EXP_SIT_CODE = codeOrMinusOne(st, "ST_5035_EXP_SIT_CODE");
    a->mST_5036_EXP_PATTERN = codeOrMinusOne(st, "ST_5036_EXP_PATTERN");
    a->mST_5037_EXP_SITUATION = codeOrMinusOne(st, "ST_5037_EXP_SITUATION");
    a->mST_5040_AC_TEXT = text(st, "ST_5040_AC_TEXT");
    a->mST_5041_ACTIVITY_CODE = text(st, "ST_5041_ACTIVITY_CODE");
    a->mST_5042_SOURCE_DOMAIN = text(st, "ST_5042_SOURCE_DOMAIN");
    a->mST_5045_PHYSICAL_STATE = codeOrMinusOne(st, "ST_5045_PHYSICAL_STATE");
    a->mST_5046_ACTIVITY_CLASS = text(st, "ST_5046_ACTIVITY_CLASS");
    a->mST_5047_ACTIVITY_SUBCLASS = text(st, "ST_5047_ACTIVITY_SUBCLASS");
    a->mST_5055_WORKING_PATTERN = codeOrMinusOne(st, "ST_5055_WORKING_PATTERN");
    a->mST_5056_AUTOMATION = codeOrMinusOne(st, "ST_5056_AUTOMATION");
    a->mST_5057_DIST_SOURCE = codeOrMinusOne(st, "ST_5057_DIST_SOURCE");
    a->mST_5060_SECSOURCE = codeOrMinusOne(st, "ST_5060_SECSOURCE");
    a->mST_5068_PROC_TEMP = text(st, "ST_5068_PROC_TEMP");
    a->mST_5069_PROC_TEMP_UNIT = codeOrMinusOne(st, "ST_5069_PROC_TEMP_UNIT");
    a->mST_5070_SPRAY_TECH = codeOrMinusOne(st, "ST_5070_SPRAY_TECH");
    a->mST_5071_LOAD_TYPE = codeOrMinusOne(st, "ST_5071_LOAD_TYPE");
    a->mST_5075_ORIENTATION = codeOrMinusOne(st, "ST_5075_ORIENTATION");
    a->mst_5076_DROP_HEIGHT = codeOrMinusOne(st, "ST_5076_DROP_HEIGHT");
    a->mst_5077_BLAST_TECH = codeOrMinusOne(st, "ST_5077_BLAST_TECH");
    a->mst_5080_AGITATION = codeOrMinusOne(st, "ST_5080_AGITATION");
    a->mst_5095_REM = text(st, "ST_5095_REM");
    // These two texts are extra renderings of the start and stop read above. activityValues does
    // not write them, so changing them alone has no effect on a save.
    a->mAC_DATETIME_START = renderedDateTime(st, "ST_5025_AC_TIME_START");
    a->mAC_DATETIME_STOP = renderedDateTime(st, "ST_5026_AC_TIME_STOP");
    return a;
}

std::unique_ptr<TSecondsource> sourceFromRow(const fb::Statement& st)
{
    // mLfdnr is not a column and is left to the caller, who knows the place in the list.
    auto s = std::make_unique<TSecondsource>();
    s->mST_5101_MID = intOrZero(st, "ST_5101_MID");
    s->mST_5105_AID = intOrZero(st, "ST_5105_AID");
    s->mST_5106_SEC_NO = intOrZero(st, "ST_5106_SEC_NO");
    s->mST_5107_COMAID_SEC_NO = intOrZero(st, "ST_5107_COMAID_SEC_NO");
    s->mST_5161_SECSOURCE_TYPE = codeOrMinusOne(st, "ST_5161_SECSOURCE_TYPE");
    s->mST_5162_SEC_PLACE = codeOrMinusOne(st, "ST_5162_SEC_PLACE");
    s->mST_5163_SEC_DISTANCE = codeOrMinusOne(st, "ST_5163_SEC_DISTANCE");
    s->mST_5166_SECWORK_PATTERN = codeOrMinusOne(st, "ST_5166_SECWORK_PATTERN");
    s->mST_5195_REM = text(st, "ST_5195_REM");
    return s;
}

// The class title on the lookup pair; *ok is false after a database error
// (box shown, lookup transaction rolled back).
QString activityClassTitle(const QString& code, int sprache, bool* ok)
{
    QString title;
    // A statement of its own, because load_activity calls this while its read on IBSQL1 is still
    // open.
    fb::Statement& st = NDM->IBSQL_svz;
    *ok = guarded(st, [&] {
        TNDM::begin(st, QStringLiteral("SELECT FIRST 1 ACT_TITEL FROM ACTIVITY_CLASS "
                                       "WHERE ACT_VALID = 0 AND ACT_LANG = :LANG AND ACT_CODE = :CODE"));
        st.setParam(QStringLiteral("LANG"), sprache);
        st.setParam(QStringLiteral("CODE"), textOrNull(kelpo::trimBlanks(code)));
        st.execute();
        // The text is copied before the statement is finished, and `title` is set only after that
        // has succeeded; a failure on the way therefore gives an empty title. A code without a
        // matching row also gives an empty title, but with *ok true.
        const QString found = st.fetch() ? st.text(0) : QString();
        TNDM::finish(st);
        title = found;
    });
    return title;
}

// The second sources of every activity of the series in one read, each
// activity's in read order with its running number.
std::map<int, TSecondsourceList> seriesSources(int mid)
{
    std::map<int, TSecondsourceList> byAid;
    // On the shared read statement, read before the activities: during an
    // open the sources come from the snapshot the activities are read in.
    fb::Statement& st = NDM->IBSQL1;
    try {
        kelpo::loadRows(st, QStringLiteral("SELECT * FROM ST_5100 WHERE ST_5101_MID = :MID"),
                        {{QStringLiteral("MID"), mid}}, [&](const fb::Statement& row) {
                            std::unique_ptr<TSecondsource> s = sourceFromRow(row);
                            TSecondsourceList& list = byAid[s->mST_5105_AID];
                            // Numbers start at 1 within each activity: rows of activities 4, 4, 7
                            // get 1, 2, 1. This is the place in the list, not the stored
                            // ST_5106_SEC_NO.
                            s->mLfdnr = int(list.size()) + 1;
                            list.push_back(std::move(s));
                        });
    } catch (const fb::Error& e) {
        // The statement is shared, so it is closed and its transaction rolled back before the
        // error leaves; the next user does not find a half-read cursor.
        st.close();
        TNDM::rollbackQuietly(st.transaction());
        raiseDatabaseError(e);
    }
    return byAid;
}

} // namespace

// ---- TActivityData ----

std::unique_ptr<TActivityList> TActivityData::load_activity(int mid, int sprache)
{
    // A series without activities gives an empty list. A failed class title look-up gives nullptr,
    // while a failed read throws, so callers have to handle both.
    auto liste = std::make_unique<TActivityList>();
    fb::Statement& st = NDM->IBSQL1;
    auto abandon = [&] {
        st.close();
        TNDM::rollbackQuietly(st.transaction());
    };
    // Errors of the activity read itself leave as raised database errors.
    auto onRead = [&](auto&& step) {
        // Passes the step's result through, which lets the same wrapper serve the fetch condition,
        // the row conversion and the steps without a result.
        try {
            return step();
        } catch (const fb::Error& e) {
            abandon();
            raiseDatabaseError(e);
        }
    };

    // Called outside onRead because it cleans up and raises by itself; inside, the error text
    // would get its "database-error" heading twice. It must be through with IBSQL1 before the
    // activity query starts on that same statement.
    std::map<int, TSecondsourceList> sources = seriesSources(mid);
    // Activities of one class share its title: one look-up per code.
    QHash<QString, QString> titles;
    onRead([&] {
        TNDM::begin(st, QStringLiteral("SELECT * FROM ST_5000 WHERE ST_5001_MID = :MID ORDER BY ST_5005_AID"));
        st.setParam(QStringLiteral("MID"), mid);
        st.execute();
    });
    while (onRead([&] { return st.fetch(); })) {
        std::unique_ptr<TActivityData> a = onRead([&] { return activityFromRow(st); });
        // The list is moved, not copied, so it goes to the first activity with that id. Sources
        // whose activity is not found are dropped with the map.
        if (auto it = sources.find(a->mST_5005_AID); it != sources.end())
            a->mSecondsource = std::move(it->second);
        a->mlfdNr = int(liste->size()) + 1;
        // Empty titles are kept as well, so an unknown code used by ten activities costs one query
        // instead of ten. The key is the code as read, before blanks are trimmed.
        if (auto t = titles.constFind(a->mST_5041_ACTIVITY_CODE); t != titles.constEnd()) {
            a->mActTitel = *t;
        } else {
            bool ok = true;
            a->mActTitel = activityClassTitle(a->mST_5041_ACTIVITY_CODE, sprache, &ok);
            if (!ok) {
                // The activity read is still open at this point and has to be ended before
                // leaving.
                abandon();
                return nullptr;
            }
            titles.insert(a->mST_5041_ACTIVITY_CODE, a->mActTitel);
        }
        liste->push_back(std::move(a));
    }
    onRead([&] { TNDM::finish(st); });
    return liste;
}

bool TActivityData::save_activity(const TActivityList& liste)
{
    // For a save that stands alone; the overload with a scope lets the caller join it with other
    // writes.
    kelpo::RowWriter w(NDM->IBSQL2);
    return save(w, liste);
}

bool TActivityData::save_activity(kelpo::WriteScope& scope, const TActivityList& liste)
{
    kelpo::RowWriter w(scope);
    return save(w, liste);
}

bool TActivityData::save(kelpo::RowWriter& w, const TActivityList& liste)
{
    // The series id is taken from the first activity, so an empty list could not say which rows to
    // replace.
    if (liste.empty())
        throw std::invalid_argument("no activities to save");
    // All rows are built before the first delete: a time or temperature that cannot be converted
    // stops the save while the stored rows are still untouched.
    return w.guarded([&] {
        Rows activities;
        activities.reserve(liste.size());
        for (const auto& a : liste)
            activities.push_back(activityValues(*a));
        const Rows sources = sourceRows(liste);
        // One id serves both deletes, so every activity in the list must belong to the same
        // series. The whole series is replaced: a stored activity that is not in the list is gone
        // afterwards.
        const int mid = liste.front()->mST_5001_MEASUREID;
        // Sources are deleted before the activities and inserted after them, so none stands
        // without its activity in between.
        kelpo::deleteRows(w, QStringLiteral("ST_5100"), {{"ST_5101_MID", mid}});
        kelpo::deleteRows(w, QStringLiteral("ST_5000"), {{"ST_5001_MID", mid}});
        kelpo::insertRows(w, QStringLiteral("ST_5000"), kActivityColumns, activities);
        kelpo::insertRows(w, QStringLiteral("ST_5100"), kSourceColumns, sources);
        w.done();
    });
}

QByteArray TActivityData::savedImage(const TActivityList& liste)
{
    // Built from the very rows a save would insert, so differences that are not stored do not
    // show: a kind of 0 and one of -1 both become NULL and give the same image. It raises the same
    // conversion errors as a save.
    return kelpo::rowsImage([&](const auto& add) {
        for (const auto& a : liste)
            add(activityValues(*a));
        for (const auto& row : sourceRows(liste))
            add(row);
    });
}

bool TActivityData::delete_activity(int mid, int aid)
{
    kelpo::RowWriter w(NDM->IBSQL2);
    return remove(w, mid, aid);
}

bool TActivityData::delete_activity(kelpo::WriteScope& scope, int mid, int aid)
{
    kelpo::RowWriter w(scope);
    return remove(w, mid, aid);
}

bool TActivityData::remove(kelpo::RowWriter& w, int mid, int aid)
{
    return w.guarded([&] {
        // With aid 0 the activity condition is flagged off, which widens the delete to all
        // activities of the series.
        kelpo::deleteRows(w, QStringLiteral("ST_5000"), {{"ST_5001_MID", mid}, {"ST_5005_AID", aid, aid != 0}});
        w.done();
    });
}

TActivityData* TActivityData::find(int id, const TActivityList& liste)
{
    // Searches by the running number given on loading, not by the database key; findbyaid does the
    // latter. The two differ as soon as the ids have gaps: activities 1 and 3 have running numbers
    // 1 and 2.
    return kelpo::firstWhere(liste, [id](const TActivityData& a) { return a.mlfdNr == id; });
}

TActivityData* TActivityData::findbyaid(int id, const TActivityList& liste)
{
    return kelpo::firstWhere(liste, [id](const TActivityData& a) { return a.mST_5005_AID == id; });
}

QString TActivityData::getBezfromActivityClass(const QString& code, int sprache)
{
    // The outcome flag is not passed on, so an empty title can mean an unknown code or a failed
    // look-up.
    bool ok = true;
    return activityClassTitle(code, sprache, &ok);
}

// ---- TSecondsource ----

std::unique_ptr<TSecondsourceList> TSecondsource::load_Secondsource(int mid, int aid)
{
    auto liste = std::make_unique<TSecondsourceList>();
    // Uses IBSQL3 and so leaves a read in progress on IBSQL1 alone.
    fb::Statement& st = NDM->IBSQL3;
    try {
        kelpo::loadRows(st, QStringLiteral("SELECT * FROM ST_5100 WHERE ST_5101_MID = :MID AND ST_5105_AID = :AID"),
                        {{QStringLiteral("MID"), mid}, {QStringLiteral("AID"), aid}}, *liste, sourceFromRow,
                        &TSecondsource::mLfdnr);
    } catch (const fb::Error& e) {
        st.close();
        TNDM::rollbackQuietly(st.transaction());
        raiseDatabaseError(e);
    }
    return liste;
}

bool TSecondsource::save_Secondsource(const TActivityList& liste)
{
    kelpo::RowWriter w(NDM->IBSQL2);
    return save(w, liste);
}

bool TSecondsource::save_Secondsource(kelpo::WriteScope& scope, const TActivityList& liste)
{
    kelpo::RowWriter w(scope);
    return save(w, liste);
}

bool TSecondsource::save(kelpo::RowWriter& w, const TActivityList& liste)
{
    // Nothing to store counts as success here, whereas saving an empty activity list throws.
    if (liste.empty())
        return true;
    return w.guarded([&] {
        const Rows sources = sourceRows(liste);
        // Only the sources of the listed activities are replaced; others in the series stay. An
        // activity whose list is empty loses its stored sources.
        for (const auto& a : liste)
            kelpo::deleteRows(w, QStringLiteral("ST_5100"),
                              {{"ST_5101_MID", a->mST_5001_MEASUREID}, {"ST_5105_AID", a->mST_5005_AID}});
        kelpo::insertRows(w, QStringLiteral("ST_5100"), kSourceColumns, sources);
        w.done();
    });
}

bool TSecondsource::delete_secondsource(int mid, int aid, int nr)
{
    kelpo::RowWriter w(NDM->IBSQL2);
    return remove(w, mid, aid, nr);
}

bool TSecondsource::delete_secondsource(kelpo::WriteScope& scope, int mid, int aid, int nr)
{
    kelpo::RowWriter w(scope);
    return remove(w, mid, aid, nr);
}

bool TSecondsource::remove(kelpo::RowWriter& w, int mid, int aid, int nr)
{
    return w.guarded([&] {
        // In series 5, aid 0 with nr -1 covers all sources of the series, aid 2 with nr -1 those
        // of activity 2, and aid 2 with nr 3 a single number. Once a number is given the activity
        // condition stays on even for aid 0, so that number is not deleted across all activities.
        const bool byActivity = nr != -1 || aid != 0;
        kelpo::deleteRows(w, QStringLiteral("ST_5100"),
                          {{"ST_5101_MID", mid}, {"ST_5105_AID", aid, byActivity}, {"ST_5106_SEC_NO", nr, nr != -1}});
        w.done();
    });
}

bool TSecondsource::renumber(kelpo::WriteScope& scope, int mid, int aid, const std::vector<int>& numbers)
{
    // `numbers` holds the present source numbers in the wanted order; the entry at index i becomes
    // i + 1. They must be positive and distinct. A source left out keeps its number and can clash
    // with a new one.
    kelpo::RowWriter w(scope);
    return w.guarded([&] {
        // Through negative numbers, so that no number is taken twice on the way.
        auto move = [&](int from, int to) {
            fb::Statement& st = w.statement(QStringLiteral(
                "UPDATE ST_5100 SET ST_5106_SEC_NO = :TO WHERE ST_5101_MID = :MID AND ST_5105_AID = :AID AND "
                "ST_5106_SEC_NO = :FROM"));
            st.setParam(QStringLiteral("TO"), to);
            st.setParam(QStringLiteral("MID"), mid);
            st.setParam(QStringLiteral("AID"), aid);
            st.setParam(QStringLiteral("FROM"), from);
            st.execute();
        };
        // First pass: numbers that change are parked as negatives, which frees their old values.
        // Those already in place are skipped in both passes, so the two conditions must stay
        // alike.
        for (int i = 0; i < int(numbers.size()); ++i)
            if (numbers[i] != i + 1)
                move(numbers[i], -numbers[i]);
        // Second pass: for {2, 1, 3}, numbers 2 and 1 were parked as -2 and -1; now -2 becomes 1
        // and -1 becomes 2, while 3 is not touched. Moving 2 straight to 1 would have given two
        // rows number 1, and the next update would have hit both.
        for (int i = 0; i < int(numbers.size()); ++i)
            if (numbers[i] != i + 1)
                move(-numbers[i], i + 1);
        w.done();
    });
}

TSecondsource* TSecondsource::find(int id, const TSecondsourceList& liste)
{
    // Running numbers restart for each activity, so the list should hold the sources of one
    // activity.
    return kelpo::firstWhere(liste, [id](const TSecondsource& s) { return s.mLfdnr == id; });
}

TSecondsource* TSecondsource::findbyAID(int aId, const TSecondsourceList& liste)
{
    // Several sources can share an activity id; this gives the first in list order.
    return kelpo::firstWhere(liste, [aId](const TSecondsource& s) { return s.mST_5105_AID == aId; });
}
