#pragma once
// The work activities of a measurement series (ST_5000) and their secondary
// emission sources (ST_5100). An activity owns the list of its sources.
//
// Service operations use no state of an object: they are static, and a
// caller may still call them on any instance. Activities are read on
// NDM->IBSQL1, their sources on NDM->IBSQL3 (inside the activity read), the
// activity-class titles on NDM->IBSQL_svz; writes run on NDM->IBSQL2.
#include <QByteArray>
#include <QString>
#include <memory>
#include <optional>
#include <vector>

class TActivityData;
class TSecondsource;
namespace kelpo {
class RowWriter;
class WriteScope;
}

class TSecondsourceList;
using TActivityList = std::vector<std::unique_ptr<TActivityData>>;

// One secondary source of an activity (row of ST_5100); codes hold -1 for NULL.
class TSecondsource {
public:
    int mST_5101_MID = 0;   // a source with 0 here is not saved
    int mST_5105_AID = 0;
    int mST_5106_SEC_NO = 0;
    int mST_5107_COMAID_SEC_NO = 0;
    int mST_5161_SECSOURCE_TYPE = 0;
    int mST_5162_SEC_PLACE = 0;
    int mST_5163_SEC_DISTANCE = 0;
    int mST_5166_SECWORK_PATTERN = 0;
    QString mST_5195_REM;
    int mLfdnr = 0;

    // The sources of one activity, numbered from 1. A database error raises
    // fb::Error with "database-error: ", two line breaks and the message; no
    // box is shown.
    static std::unique_ptr<TSecondsourceList> load_Secondsource(int mid, int aid);
    // Replaces the stored sources of every activity of the list by its own
    // list, in one transaction. False after an error (box shown).
    static bool save_Secondsource(const TActivityList& liste);
    static bool save_Secondsource(kelpo::WriteScope& scope, const TActivityList& liste);
    // nr -1: the sources of series mid (of activity aid when it is not 0);
    // any other nr: source nr of activity aid.
    static bool delete_secondsource(int mid, int aid, int nr);
    static bool delete_secondsource(kelpo::WriteScope& scope, int mid, int aid, int nr);
    // The activity's sources numbered 1, 2, ... in the order of `numbers`
    // (the numbers they are stored under now): a delete leaves no gap.
    static bool renumber(kelpo::WriteScope& scope, int mid, int aid, const std::vector<int>& numbers);
    static TSecondsource* find(int id, const TSecondsourceList& liste);
    static TSecondsource* findbyAID(int aId, const TSecondsourceList& liste);

private:
    static bool save(kelpo::RowWriter& w, const TActivityList& liste);
    static bool remove(kelpo::RowWriter& w, int mid, int aid, int nr);
};

// The sources of an activity. A copy holds copies of the sources, so that an
// activity copies whole (a snapshot of the rows as read).
class TSecondsourceList : public std::vector<std::unique_ptr<TSecondsource>> {
    using Base = std::vector<std::unique_ptr<TSecondsource>>;

public:
    using Base::Base;
    TSecondsourceList() = default;
    TSecondsourceList(TSecondsourceList&&) noexcept = default;
    TSecondsourceList& operator=(TSecondsourceList&&) noexcept = default;
    TSecondsourceList(const TSecondsourceList& other) : Base()
    {
        reserve(other.size());
        for (const auto& s : other)
            push_back(s ? std::make_unique<TSecondsource>(*s) : nullptr);
    }
    TSecondsourceList& operator=(const TSecondsourceList& other)
    {
        if (this != &other)
            *this = TSecondsourceList(other);
        return *this;
    }
};

// One activity of the series (row of ST_5000). Codes hold -1 for NULL, except
// mST_5020_ACT_KIND, which reads NULL as 0 and stores 0 as NULL. Start and stop are date-time texts, the activity time a time
// text; all are empty for NULL.
class TActivityData {
public:
    int mST_5001_MEASUREID = 0;
    int mST_5005_AID = 0;
    int mST_5020_ACT_KIND = 0;
    QString mST_5025_AC_TIME_START;
    QString mST_5026_AC_TIME_STOP;
    QString mST_5027_AC_TIME;
    std::optional<double> mST_5030_SHIFT_PART; // none: left empty, stored as NULL
    int mST_5035_EXP_SIT_CODE = 0;
    int mST_5036_EXP_PATTERN = 0;
    int mST_5037_EXP_SITUATION = 0;
    QString mST_5040_AC_TEXT;
    QString mST_5041_ACTIVITY_CODE;
    QString mST_5042_SOURCE_DOMAIN;
    int mST_5045_PHYSICAL_STATE = -1;
    QString mST_5046_ACTIVITY_CLASS;
    QString mST_5047_ACTIVITY_SUBCLASS;
    int mST_5055_WORKING_PATTERN = 0;
    int mST_5056_AUTOMATION = 0;
    int mST_5057_DIST_SOURCE = 0;
    int mST_5060_SECSOURCE = -1;
    QString mST_5068_PROC_TEMP;   // a number with "." or empty
    int mST_5069_PROC_TEMP_UNIT = 0;
    int mST_5070_SPRAY_TECH = 0;
    int mST_5071_LOAD_TYPE = 0;
    int mST_5075_ORIENTATION = 0;
    int mst_5076_DROP_HEIGHT = 0;
    int mst_5077_BLAST_TECH = 0;
    int mst_5080_AGITATION = 0;
    QString mst_5095_REM;
    int mlfdNr = 0;
    // Display texts, not stored.
    QString mActivityconnection;
    QString mBezeichnung_ohne_Zeit;
    QString mSourcedomain;
    QString mClassBezeichnung;
    QString mActTitel;   // the class title in the language of the load
    QString mProdukt;
    TSecondsourceList mSecondsource;
    QString mAC_DATETIME_START;   // start and stop as "dd.MM.yyyy HH:mm:ss"
    QString mAC_DATETIME_STOP;

    // The activities of series mid by activity id, each with its sources and
    // its class title in language sprache. A failed read of activities or
    // sources raises fb::Error ("database-error: ", two line breaks, the
    // message); a failed title look-up shows the box and gives nullptr.
    static std::unique_ptr<TActivityList> load_activity(int mid, int sprache);
    // Replaces every activity of the first element's series together with
    // the secondary sources of the listed activities, in one transaction:
    // a failure anywhere keeps what was stored. False after an error (box
    // shown); an empty list raises std::invalid_argument.
    static bool save_activity(const TActivityList& liste);
    // The same as part of the caller's unit of work: nothing is committed.
    static bool save_activity(kelpo::WriteScope& scope, const TActivityList& liste);
    // The rows a save of the activities and their sources writes (kelpo::rowsImage): a list whose
    // image is the one it was read as holds no change.
    static QByteArray savedImage(const TActivityList& liste);
    // Deletes activity aid of series mid (every activity when aid is 0).
    static bool delete_activity(int mid, int aid);
    static bool delete_activity(kelpo::WriteScope& scope, int mid, int aid);
    static TActivityData* find(int id, const TActivityList& liste);
    static TActivityData* findbyaid(int id, const TActivityList& liste);
    // The title of a valid activity class; empty when there is none or after
    // an error (box shown).
    static QString getBezfromActivityClass(const QString& code, int sprache);

private:
    static bool save(kelpo::RowWriter& w, const TActivityList& liste);
    static bool remove(kelpo::RowWriter& w, int mid, int aid);
};
