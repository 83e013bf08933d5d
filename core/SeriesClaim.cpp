#include "core/SeriesClaim.h"

#include "platform/FbStatement.h"

namespace kelpo {

namespace {

const QString kVersionSql = QStringLiteral("SELECT RDB$RECORD_VERSION FROM ST_0000 "
                                           "WHERE ST_0001_MEASUREID = :MID AND ST_0002_INSTITUTEID = :IID");

qlonglong readVersion(fb::Transaction& tr, int mid, int institute)
{
    fb::Statement st(tr);
    st.setSql(kVersionSql);
    st.setParam(QStringLiteral("MID"), mid);
    st.setParam(QStringLiteral("IID"), institute);
    st.execute();
    const qlonglong v = st.fetch() ? st.value(0).toLongLong() : 0;
    st.close();
    return v;
}

// Another transaction holds or has changed the row since this one began.
bool isConflict(const fb::Error& e)
{
    constexpr long kDeadlock = 335544336;        // isc_deadlock
    constexpr long kLockConflict = 335544345;    // isc_lock_conflict
    constexpr long kUpdateConflict = 335544451;  // isc_update_conflict
    return e.gdscode() == kDeadlock || e.gdscode() == kLockConflict || e.gdscode() == kUpdateConflict ||
           e.sqlcode() == -913;
}

} // namespace

qlonglong SeriesClaim::currentVersion(fb::Attachment& att, int mid, int institute)
{
    fb::Transaction tr(att, fb::Transaction::Mode::ReadOnly);
    tr.start();
    const qlonglong v = readVersion(tr, mid, institute);
    tr.commit();
    return v;
}

SeriesClaim::SeriesClaim(fb::Attachment& att, int mid, int institute)
    // No wait: a window never hangs on another window's unfinished save.
    : tr_(att, fb::Transaction::Mode::ReadWrite, fb::Transaction::Lock::NoWait), mid_(mid), institute_(institute)
{
    tr_.start();
}

SeriesClaim::~SeriesClaim()
{
    rollback();
}

SeriesClaim::Outcome SeriesClaim::claim(qlonglong seen)
{
    if (readVersion(tr_, mid_, institute_) != seen)
        return Outcome::ChangedElsewhere;
    try {
        fb::Statement st(tr_);
        // The row keeps its values; the update alone gives it a new version.
        st.setSql(QStringLiteral("UPDATE ST_0000 SET ST_0030_CHANGEDATE = ST_0030_CHANGEDATE "
                                 "WHERE ST_0001_MEASUREID = :MID AND ST_0002_INSTITUTEID = :IID"));
        st.setParam(QStringLiteral("MID"), mid_);
        st.setParam(QStringLiteral("IID"), institute_);
        st.execute();
        if (st.rowsAffected() == 0)
            return Outcome::ChangedElsewhere;
    } catch (const fb::Error& e) {
        if (!isConflict(e))
            throw;
        rollback();
        return Outcome::ChangedElsewhere;
    }
    version_ = readVersion(tr_, mid_, institute_);
    return Outcome::Claimed;
}

void SeriesClaim::commit()
{
    tr_.commit();
}

void SeriesClaim::rollback() noexcept
{
    try {
        if (tr_.active())
            tr_.rollback();
    } catch (...) {
    }
}

} // namespace kelpo
