#include "core/SeriesClaim.h"

#include "core/MasterRows.h"
#include "core/SeriesTables.h"
#include "platform/FbError.h"
#include "platform/FbStatement.h"
#include "platform/FbWriteGuard.h"

#include <QCryptographicHash>
#include <QDate>
#include <QStringList>

#include <algorithm>
#include <stdexcept>
#include <vector>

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
    return isRowConflict(e);
}

// The row keeps its values; the update alone gives it a new version.
qint64 touchHeader(fb::Transaction& tr, int mid, int institute)
{
    fb::Statement st(tr);
    st.setSql(QStringLiteral("UPDATE ST_0000 SET ST_0030_CHANGEDATE = ST_0030_CHANGEDATE "
                             "WHERE ST_0001_MEASUREID = :MID AND ST_0002_INSTITUTEID = :IID"));
    st.setParam(QStringLiteral("MID"), mid);
    st.setParam(QStringLiteral("IID"), institute);
    st.execute();
    return st.rowsAffected();
}

// The series' change date: the day of the save that changed its rows, set
// in the transaction whose commit moves the version.
void markChanged(fb::Transaction& tr, int mid, int institute)
{
    fb::Statement st(tr);
    st.setSql(QStringLiteral("UPDATE ST_0000 SET ST_0030_CHANGEDATE = :TODAY WHERE ST_0001_MEASUREID = :MID "
                             "AND ST_0002_INSTITUTEID = :IID AND ST_0030_CHANGEDATE IS DISTINCT FROM :TODAY"));
    st.setParam(QStringLiteral("TODAY"), QDate::currentDate());
    st.setParam(QStringLiteral("MID"), mid);
    st.setParam(QStringLiteral("IID"), institute);
    st.execute();
}

// The change date of a save's rows, written in the rows' own transaction:
// the update gives the header the version that transaction's commit makes.
bool dateRows(fb::Transaction& tr, int mid, int institute)
{
    fb::Statement st(tr);
    st.setSql(QStringLiteral("UPDATE ST_0000 SET ST_0030_CHANGEDATE = :TODAY "
                             "WHERE ST_0001_MEASUREID = :MID AND ST_0002_INSTITUTEID = :IID"));
    st.setParam(QStringLiteral("TODAY"), QDate::currentDate());
    st.setParam(QStringLiteral("MID"), mid);
    st.setParam(QStringLiteral("IID"), institute);
    st.execute();
    return st.rowsAffected() > 0;
}

// Tables whose rows are many or hold files: never read back by a claim;
// their writers note a change (SeriesClaim::noteChange).
bool longTable(const QString& table)
{
    static const QStringList tables{QStringLiteral("ST_2500"), QStringLiteral("ST_11100"),
                                    QStringLiteral("ST_14000"), QStringLiteral("ST_15000")};
    return tables.contains(table);
}

QString valueText(const QVariant& v)
{
    if (v.isNull())
        return QStringLiteral("\x01");
    if (v.typeId() == QMetaType::QByteArray)
        return QString::fromLatin1(v.toByteArray().toBase64());
    return v.toString();
}

// The claims that live, innermost last.
std::vector<SeriesClaim*>& liveClaims()
{
    static std::vector<SeriesClaim*> claims;
    return claims;
}

// The windows' views of their series, with the connection of their program.
std::vector<std::pair<fb::Attachment*, OpenSeries*>>& sharedViews()
{
    static std::vector<std::pair<fb::Attachment*, OpenSeries*>> views;
    return views;
}

} // namespace

OpenSeries::~OpenSeries()
{
    auto& views = sharedViews();
    views.erase(std::remove_if(views.begin(), views.end(), [this](const auto& v) { return v.second == this; }),
                views.end());
}

void SeriesClaim::share(fb::Attachment& att, OpenSeries& view)
{
    auto& views = sharedViews();
    if (std::none_of(views.begin(), views.end(), [&](const auto& v) { return v.second == &view; }))
        views.emplace_back(&att, &view);
}

void SeriesClaim::keep(qlonglong version)
{
    series_.keep(version);
    // A window that was behind already (it held another version) stays behind.
    if (version == 0 || startVersion_ == 0 || version == startVersion_)
        return;
    for (const auto& [att, view] : sharedViews())
        if (att == &att_ && view != &series_ && view->mid() == series_.mid() &&
            view->institute() == series_.institute() && view->version() == startVersion_)
            view->keep(version);
}

QByteArray seriesDigest(fb::Transaction& tr, int mid, int institute)
{
    QCryptographicHash hash(QCryptographicHash::Sha256);
    for (const SeriesTable& t : seriesTables()) {
        if (longTable(t.table))
            continue;
        const bool header = t.table == QLatin1String("ST_0000");
        const QString where = QStringLiteral(" FROM %1 WHERE %2 = :MID").arg(t.table, t.seriesColumn) +
                              (header ? QStringLiteral(" AND ST_0002_INSTITUTEID = :IID") : QString());
        fb::Statement st(tr);
        st.setSql(QStringLiteral("SELECT *") + where);
        st.setParam(QStringLiteral("MID"), mid);
        if (header)
            st.setParam(QStringLiteral("IID"), institute);
        st.execute();
        // Rows in any order: a list written back in another order is the same list.
        QStringList rows;
        while (st.fetch()) {
            QStringList values;
            for (int i = 0; i < st.columnCount(); ++i)
                values << valueText(st.value(i));
            rows << values.join(QChar(0x1f));
        }
        st.close();
        rows.sort();
        hash.addData(t.table.toUtf8());
        hash.addData(QByteArrayView("\x1e", 1));
        hash.addData(rows.join(QChar(0x1e)).toUtf8());
        hash.addData(QByteArrayView("\x1d", 1));
    }
    return hash.result();
}

qlonglong SeriesClaim::currentVersion(fb::Attachment& att, int mid, int institute)
{
    fb::Transaction tr(att, fb::Transaction::Mode::ReadOnly);
    tr.start();
    const qlonglong v = readVersion(tr, mid, institute);
    tr.commit();
    return v;
}

OpenSeries SeriesClaim::storedNow(fb::Attachment& att, int mid)
{
    OpenSeries s;
    fb::Transaction tr(att, fb::Transaction::Mode::ReadOnly);
    tr.start();
    fb::Statement st(tr);
    st.setSql(QStringLiteral("SELECT FIRST 1 ST_0002_INSTITUTEID, RDB$RECORD_VERSION FROM ST_0000 "
                             "WHERE ST_0001_MEASUREID = :MID ORDER BY ST_0002_INSTITUTEID"));
    st.setParam(QStringLiteral("MID"), mid);
    st.execute();
    if (st.fetch())
        s.open(mid, st.value(0).toInt(), st.value(1).toLongLong());
    st.close();
    tr.commit();
    return s;
}

SeriesClaim::SeriesClaim(fb::Attachment& att, OpenSeries& series) : att_(att), series_(series)
{
    liveClaims().push_back(this);
}

SeriesClaim::~SeriesClaim()
{
    auto& claims = liveClaims();
    claims.erase(std::remove(claims.begin(), claims.end(), this), claims.end());
    releaseHeader();
}

SeriesClaim::Outcome SeriesClaim::take()
{
    if (taken_)
        return outcome_;
    taken_ = true;
    const int mid = series_.mid();
    const int institute = series_.institute();
    // No wait: a window never hangs on another window's unfinished save.
    tr_ = std::make_unique<fb::Transaction>(att_, fb::Transaction::Mode::ReadWrite, fb::Transaction::Lock::NoWait);
    tr_->start();
    if (mid == 0) {
        releaseHeader();
        return outcome_;
    }
    const qlonglong now = readVersion(*tr_, mid, institute);
    if (series_.readFromDatabase()) {
        if (now != series_.version()) {
            outcome_ = now == 0 ? Outcome::Deleted : Outcome::ChangedElsewhere;
            releaseHeader();
            return outcome_;
        }
        try {
            if (touchHeader(*tr_, mid, institute) == 0)
                outcome_ = Outcome::Deleted;
        } catch (const fb::Error& e) {
            if (!isConflict(e))
                throw;
            // The version is still the one read: nothing changed yet, another action holds it.
            outcome_ = Outcome::HeldElsewhere;
        }
        if (outcome_ != Outcome::Claimed) {
            releaseHeader();
            return outcome_;
        }
        startVersion_ = now;
    }
    before_ = seriesDigest(*tr_, mid, institute);
    return outcome_;
}

void SeriesClaim::releaseHeader() noexcept
{
    try {
        if (tr_ && tr_->active())
            tr_->rollback();
    } catch (...) {
    }
}

void SeriesClaim::finish()
{
    if (finished_)
        return;
    finished_ = true;
    if (!taken_ || outcome_ != Outcome::Claimed || series_.mid() == 0) {
        releaseHeader();
        return;
    }
    const int mid = series_.mid();
    const int institute = series_.institute();
    if (!tr_ || !tr_->active()) {
        // The action deleted the series: the window keeps what its own
        // commit made.
        changed_ = headerCommitted_;
        if (headerCommitted_)
            keep(ownVersion_);
        return;
    }
    bool differs = noted_;
    if (!differs) {
        fb::Transaction read(att_, fb::Transaction::Mode::ReadOnly);
        read.start();
        differs = seriesDigest(read, mid, institute) != before_;
        read.commit();
    }
    changed_ = differs || headerCommitted_;
    if (!series_.readFromDatabase()) {
        // Nothing was held (no version to check against): the window learns
        // the version the series has now.
        releaseHeader();
        series_.keep(currentVersion(att_, mid, institute));
        return;
    }
    if (differs) {
        // The held row is this transaction's own: its version is the one
        // the commit makes.
        {
            // The date is the claim's own write, made while it still holds.
            finished_ = false;
            struct Done {
                bool& finished;
                ~Done() { finished = true; }
            } done{finished_};
            markChanged(*tr_, mid, institute);
        }
        const qlonglong own = readVersion(*tr_, mid, institute);
        tr_->commit();
        keep(own);
    } else {
        releaseHeader();
        if (headerCommitted_)
            keep(ownVersion_);
    }
}

SeriesClaim* SeriesClaim::on(fb::Attachment& att)
{
    const auto& claims = liveClaims();
    for (auto it = claims.rbegin(); it != claims.rend(); ++it)
        if (&(*it)->att_ == &att)
            return *it;
    return nullptr;
}

void SeriesClaim::beforeWrite(fb::Attachment& att)
{
    SeriesClaim* c = on(att);
    if (!c || c->finished_)
        return;
    const Outcome o = c->take();
    if (o != Outcome::Claimed)
        throw Refused{o};
}

bool SeriesClaim::live(fb::Attachment& att)
{
    return on(att) != nullptr;
}

void SeriesClaim::noteChange(fb::Attachment& att)
{
    if (SeriesClaim* c = on(att))
        c->noted_ = true;
}

void SeriesClaim::noteChange(fb::Statement& st)
{
    if (st.rowsAffected() > 0)
        noteChange(st.transaction().attachment());
}

void SeriesClaim::noteCommit(fb::Attachment& att)
{
    if (SeriesClaim* c = on(att))
        c->committed_ = true;
}

SeriesClaim* SeriesClaim::of(fb::Attachment& att, int mid)
{
    const auto& claims = liveClaims();
    for (auto it = claims.rbegin(); it != claims.rend(); ++it) {
        SeriesClaim* c = *it;
        if (&c->att_ != &att || c->finished_)
            continue;
        const int held = c->series_.mid() != 0 ? c->series_.mid() : c->newSeries_;
        if (held == mid)
            return c;
        if (held == 0) {
            // A new series: its claim is the claim of the series its first write names.
            c->newSeries_ = mid;
            return c;
        }
    }
    return nullptr;
}

void SeriesClaim::guardSeriesWrites(fb::Attachment& att)
{
    fb::WriteGuard guard;
    for (const SeriesTable& t : seriesTables())
        guard.owners.emplace(t.table, t.seriesColumn);
    guard.beforeCommit = [&att](fb::Transaction& tr) { beforeCommit(att, tr); };
    guard.afterCommit = [&att](fb::Transaction& tr, bool committed) { afterCommit(att, tr, committed); };
    guard.check = [&att](const std::vector<std::optional<qlonglong>>& series) {
        for (const auto& mid : series) {
            if (!mid) {
                // The refusal ends the action, whose open transaction is rolled back.
                const SeriesClaim* c = on(att);
                throw std::logic_error(
                    c && c->committed_
                        ? "A measurement series is written by a statement that does not name the series of its "
                          "rows: the statement was refused and the action stopped there. What the action had "
                          "saved before that step stays stored; nothing after it was written."
                        : "A measurement series is written by a statement that does not name the series of its "
                          "rows: the statement was refused and the whole action was undone; nothing of it was "
                          "stored.");
            }
            SeriesClaim* c = of(att, int(*mid));
            if (!c)
                throw std::logic_error("A measurement series is written without its claim: nothing was written.");
            const Outcome o = c->take();
            if (o != Outcome::Claimed)
                throw Refused{o};
        }
    };
    fb::setWriteGuard(att, std::move(guard));
}

void SeriesClaim::beforeCommit(fb::Attachment& att, fb::Transaction& tr)
{
    for (SeriesClaim* c : std::vector<SeriesClaim*>(liveClaims())) {
        if (&c->att_ != &att || c->finished_ || !c->taken_ || c->outcome_ != Outcome::Claimed || !c->tr_ ||
            !c->tr_->active() || c->tr_.get() == &tr || !c->series_.readFromDatabase())
            continue;
        const int mid = c->series_.mid();
        const int institute = c->series_.institute();
        if (!c->noted_ && seriesDigest(tr, mid, institute) == c->before_)
            continue;
        // The rows' transaction takes the header over from the hold for the
        // date, so that both are stored together or neither is.
        c->releaseHeader();
        c->dating_ = &tr;
        c->datedVersion_ = dateRows(tr, mid, institute) ? readVersion(tr, mid, institute) : 0;
    }
}

void SeriesClaim::afterCommit(fb::Attachment& att, fb::Transaction& tr, bool committed)
{
    for (SeriesClaim* c : std::vector<SeriesClaim*>(liveClaims())) {
        if (&c->att_ != &att || c->dating_ != &tr)
            continue;
        c->dating_ = nullptr;
        if (committed) {
            c->headerCommitted_ = true;
            c->ownVersion_ = c->datedVersion_;
            if (c->ownVersion_ != 0)
                c->retake(c->ownVersion_);
        } else {
            // Nothing of the transaction is stored: the claim holds the
            // version it held before, unless the rows' transaction still
            // holds the header (then the action cannot go on).
            c->retake(c->headerCommitted_ ? c->ownVersion_ : c->startVersion_);
        }
    }
}

fb::Transaction* SeriesClaim::headerHold(fb::Attachment& att)
{
    beforeWrite(att);
    SeriesClaim* c = on(att);
    if (!c || c->finished_ || !c->tr_ || !c->tr_->active() || !c->series_.readFromDatabase())
        return nullptr;
    return c->tr_.get();
}

void SeriesClaim::headerWritten(fb::Attachment& att)
{
    SeriesClaim* c = on(att);
    if (!c || !c->tr_ || !c->tr_->active())
        return;
    markChanged(*c->tr_, c->series_.mid(), c->series_.institute());
    const qlonglong own = readVersion(*c->tr_, c->series_.mid(), c->series_.institute());
    c->tr_->commit();
    c->headerCommitted_ = true;
    c->ownVersion_ = own;
    if (own != 0)
        c->retake(own);
}

void SeriesClaim::retake(qlonglong own)
{
    const int mid = series_.mid();
    const int institute = series_.institute();
    tr_ = std::make_unique<fb::Transaction>(att_, fb::Transaction::Mode::ReadWrite, fb::Transaction::Lock::NoWait);
    tr_->start();
    bool held = readVersion(*tr_, mid, institute) == own;
    if (held) {
        try {
            held = touchHeader(*tr_, mid, institute) > 0;
        } catch (const fb::Error& e) {
            if (!isConflict(e))
                throw;
            held = false;
        }
    }
    if (!held) {
        // Another window got in after the commit: what it wrote is not
        // this window's, and the action's further writes are refused.
        releaseHeader();
        outcome_ = Outcome::ChangedElsewhere;
        return;
    }
    // What the series holds now is what the rest of the action is compared with.
    before_ = seriesDigest(*tr_, mid, institute);
    noted_ = false;
}

} // namespace kelpo
