/*
 * Copies, deletes and looks up rows for the series in hand. The row helpers work through run_, so
 * a live Run must stand behind them, and its source and target, not the helper's name, decide
 * which database is read and which is written. What they prepare stays in prepared_ from one
 * series to the next, until endRun drops it.
 */
#include "exchange/AustauschRun.h"

using exchange::RowCopySpec;
using exchange::TextRule;
using exchange::wholeNumber;

// Blanks around the number are accepted, so " 12 " gives 12. An empty text, "12a" or a number
// beyond the int range throws, so no caller goes on with the 0 that toInt returns on failure.
int exchange::wholeNumber(const QString& text, const char* what)
{
    bool ok = false;
    const int n = text.trimmed().toInt(&ok);
    if (!ok)
        throw ExchangeError(QStringLiteral("'%1' is not a valid integer value (%2).").arg(text, QLatin1String(what)));
    return n;
}

void TAustausch::step()
{
    ++run_->steps;
    if (onStep)
        onStep(run_->steps);
}

// ------------------------------------------------------------ copies, deletes, tests

QHash<QString, std::function<void(QVariant&)>> TAustausch::importRewrite(bool withStudy)
{
    QHash<QString, std::function<void(QVariant&)>> r;
    // Institutes up to 200 keep institute, user and study.
    if (keepsMaker(originaliid))
        return r;
    // The ids are captured by value, but the study rewrite also captures this and queries through
    // run_, so the map must be used while the run lives.
    const QString iid = iiduser, uid = iduser;
    r.insert(QStringLiteral("ST_0002_INSTITUTEID"), [iid](QVariant& v) { v = iid; });
    r.insert(QStringLiteral("ST_0003_USERID"), [uid](QVariant& v) { v = uid; });
    // A NULL study skips MapStudyId, whose number check would throw on the empty text.
    if (withStudy)
        r.insert(QStringLiteral("ST_0004_STUDYID"), [this, iid](QVariant& v) {
            v = v.isNull() ? QString() : MapStudyId(v.toString(), iid);
        });
    return r;
}

void TAustausch::CopyRowsToMain(const QString& t, const QString& k, const QString& v)
{
    RowCopySpec s(t, k, v);
    s.rewrite = importRewrite(true);
    gatherIds(s);
    run_->copier.copy(s);
}

void TAustausch::CopyRowsToMain2(const QString& t, const QString& k, const QString& v, const QString& k2,
                                 const QString& w)
{
    // No rewrite is set here, so institute, user and study columns are not turned into this
    // site's.
    run_->copier.copy(RowCopySpec(t, k, v, k2, w));
}

void TAustausch::CopyRowsToMainKey3(const QString& t, const QString& k, const QString& v)
{
    RowCopySpec s(t, k, v);
    s.rewrite = importRewrite(false);
    run_->copier.copy(s);
}

void TAustausch::CopyRowsToExchange(const QString& t, const QString& k, const QString& v)
{
    RowCopySpec s(t, k, v);
    s.text = TextRule::TrimTrailing;
    gatherIds(s);
    run_->copier.copy(s);
}

void TAustausch::gatherIds(RowCopySpec& s)
{
    // The series' own rows of these tables name its devices and premises.
    std::optional<std::set<qint64>>* into = nullptr;
    // Table and key must both match: a copy of the same table by another key gathers nothing.
    if (s.table == QLatin1String("ST_3000") && s.key == QLatin1String("ST_3001_MID")) {
        s.collect = QStringLiteral("ST_3004_DID");
        into = &run_->devices;
    } else if (s.table == QLatin1String("ST_1000") && s.key == QLatin1String("ST_1001_MID")) {
        s.collect = QStringLiteral("ST_1002_PID");
        into = &run_->premises;
    } else {
        return;
    }
    // An empty set now stands for "gathered, none found", which namedIds tells apart from "never
    // gathered". A repeated copy starts over.
    into->emplace();
    s.into = &**into;
}

QStringList TAustausch::namedIds(const std::optional<std::set<qint64>>& gathered, const QString& sql,
                                 const QString& mid)
{
    if (!gathered)
        return sourceValues(sql, {mid});
    QStringList out;
    // The set yields each id once, in ascending order; the query above gives whatever order and
    // repeats its text allows.
    for (qint64 id : *gathered)
        out << QString::number(id);
    return out;
}

void TAustausch::CopyRowsToExchangeKey3(const QString& t, const QString& k, const QString& v)
{
    RowCopySpec s(t, k, v);
    // A NULL stays NULL: an empty text would come back to the owner as one.
    s.text = TextRule::CutKeepingNull;
    run_->copier.copy(s);
}

void TAustausch::CopyRowsToExchange2(const QString& t, const QString& k, const QString& v, const QString& k2,
                                     const QString& w)
{
    run_->copier.copy(RowCopySpec(t, k, v, k2, w));
}

void TAustausch::CopyDeviceToExchange(const QString& did)
{
    RowCopySpec s(QStringLiteral("ST_0800"), QStringLiteral("ST_0802_DID"), did);
    s.text = TextRule::CutToTarget;
    s.setKey = false;
    run_->copier.copy(s);
}

void TAustausch::CopyDeviceToMain(const QString& did)
{
    RowCopySpec s(QStringLiteral("ST_0800"), QStringLiteral("ST_0802_DID"), did);
    s.rewrite = importRewrite(true);
    s.setKey = false;
    run_->copier.copy(s);
}

void TAustausch::deleteRows(const QString& t, const QString& k, const QString& v, const QString& k2,
                            const QString& w)
{
    // Names cannot be bound as parameters, so they go into the text while the values are bound.
    // ST_3000 with key ST_3001_MID and no k2 gives "DELETE FROM ST_3000 WHERE ST_3001_MID = ?".
    QString sql = QStringLiteral("DELETE FROM %1 WHERE %2 = ?").arg(t, k);
    if (!k2.isEmpty())
        sql += QStringLiteral(" AND %1 = ?").arg(k2);
    fb::Statement& st = run_->scope.statement(sql);
    st.setParam(0, v);
    if (!k2.isEmpty())
        st.setParam(1, w);
    st.execute();
}

void TAustausch::DeleteRowsInMain(const QString& t, const QString& k, const QString& v)
{
    deleteRows(t, k, v, QString(), QString());
}

void TAustausch::DeleteRowsInMain2(const QString& t, const QString& k, const QString& v, const QString& k2,
                                   const QString& w)
{
    deleteRows(t, k, v, k2, w);
}

void TAustausch::DeleteRowsInExchange(const QString& t, const QString& k, const QString& v)
{
    // An empty id ends here, before any statement is prepared.
    if (v.isEmpty())
        return;
    deleteRows(t, k, v, QString(), QString());
}

void TAustausch::DeleteRowsInExchange2(const QString& t, const QString& k, const QString& v, const QString& k2,
                                       const QString& w)
{
    if (v.isEmpty())
        return;
    deleteRows(t, k, v, k2, w);
}

bool TAustausch::ExistsInMain(const QString& t, const QString& k, const QString& v)
{
    // The look goes through the target's write scope, so it takes in what the running series has
    // already written or deleted there.
    fb::Statement& st = run_->scope.statement(QStringLiteral("SELECT FIRST 1 1 FROM %1 WHERE %2 = ?").arg(t, k));
    st.setParam(0, v);
    st.execute();
    const bool found = st.fetch();
    // Closed before returning, as the scope may hand out the same statement for the next look.
    st.close();
    return found;
}

QString TAustausch::MapStudyId(const QString& oldStudy, const QString& iid)
{
    // The last four characters count: "2010037" gives "0037", so 37 is looked up within the
    // institute. Other than digits there throws; a number without a study gives an empty text.
    const int cur = wholeNumber(oldStudy.right(4), "running number of the study");
    fb::Statement& st = run_->scope.statement(
        QStringLiteral("SELECT BAS_0551_STID FROM BAS_0550 WHERE BAS_0552_INST = ? AND BAS_0553_CUR = ?"));
    st.setParam(0, iid);
    st.setParam(1, cur);
    st.execute();
    const QString id = st.fetch() ? st.text(0) : QString();
    st.close();
    return id;
}

std::unique_ptr<TAustausch::SourceRows> TAustausch::sourceRows(const QString& sql, const QStringList& params)
{
    auto rows = std::make_unique<SourceRows>(run_->prepared, run_->read, sql);
    for (int i = 0; i < params.size(); ++i)
        rows->st().setParam(i, params[i]);
    // The cursor is handed over before its first row, so callers begin with next(). It returns
    // itself to prepared_ when destroyed and must not outlive it.
    rows->st().execute();
    return rows;
}

TAustausch::Prepared& TAustausch::prepared()
{
    // Made on demand, so a single series also works without beginRun.
    if (!prepared_)
        prepared_ = std::make_unique<Prepared>();
    return *prepared_;
}

void TAustausch::beginRun()
{
    // A Run keeps a reference to the old object, so no series may be under way here or in endRun.
    prepared_ = std::make_unique<Prepared>();
    analysisLeftBehind = 0;
}

void TAustausch::endRun()
{
    prepared_.reset();
}

QStringList TAustausch::sourceValues(const QString& sql, const QStringList& params)
{
    // The rows are read to the end into a list, so the cursor is free again once this returns.
    auto rows = sourceRows(sql, params);
    QStringList out;
    while (rows->next())
        out << rows->text(0);
    return out;
}
