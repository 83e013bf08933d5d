/*
 * Converts worker rows between ST_8000 and text fields by way of one column table, which drives
 * the SELECT list, the UPDATE, the INSERT and the change image. Saving and savedImage share
 * workerValues, so the image reflects what a save would store. Writes go through a RowWriter,
 * built either on NDM->IBSQL2 or on the caller's WriteScope. Lookups compare the worker id as
 * text.
 */
#include "core/WorkerData.h"

#include "core/RowValues.h"

using kelpo::SqlKind;

namespace {

struct Column {
    const char* name;
    QString TworkerData::*field;
    SqlKind kind;
};

// The two ids first, then the columns written as SqlTextOrNull literals.
const Column kColumns[] = {
    {"ST_8001_MID", &TworkerData::mST_8001_MID, SqlKind::Number},
    {"ST_8008_WID", &TworkerData::mST_8008_WID, SqlKind::Number},
    {"ST_8020_WNO", &TworkerData::mST_8020_WNO, SqlKind::Text},
    {"ST_8021_JOBNAME", &TworkerData::mST_8021_JOBNAME, SqlKind::Text},
    {"ST_8022_JOBCODE", &TworkerData::mST_8022_JOBCODE, SqlKind::Text},
    {"ST_8030_TRAINED", &TworkerData::mST_8030_TRAINED, SqlKind::Number},
    {"ST_8032_BRIEFED", &TworkerData::mST_8032_BRIEFED, SqlKind::Number},
    {"ST_8052_SHAVEN", &TworkerData::mST_8052_SHAVEN, SqlKind::Number},
    {"ST_8056_TRAIN_WEAR", &TworkerData::mST_8056_TRAIN_WEAR, SqlKind::Number},
    {"ST_8057_TRAIN_STORE", &TworkerData::mST_8057_TRAIN_STORE, SqlKind::Number},
    {"ST_8058_TRAIN_MAIN", &TworkerData::mST_8058_TRAIN_MAIN, SqlKind::Number},
    {"ST_8090_REMARKS_WORK", &TworkerData::mST_8090_REMARKS_WORK, SqlKind::Text},
};
// Splits kColumns: entries 0 and 1 are the row's key and go through idValue, while the UPDATE's
// SET list starts at entry 2. A column placed among the first two would silently drop out of the
// SET list.
constexpr int kIdColumns = 2;

std::vector<QVariant> workerValues(const TworkerData& worker)
{
    // The values stand in kColumns order; saveOne and the INSERT pair them with the column names
    // by position.
    std::vector<QVariant> values;
    int i = 0;
    for (const Column& c : kColumns) {
        const QString& text = worker.*(c.field);
        values.push_back(i < kIdColumns ? QVariant(kelpo::idValue(text)) : kelpo::quotedTextValue(text, c.kind));
        ++i;
    }
    return values;
}

QStringList columnList()
{
    QStringList out;
    for (const Column& c : kColumns)
        out << QLatin1String(c.name);
    return out;
}

} // namespace

std::unique_ptr<TworkerList> TworkerData::getworker(int MID) const
{
    return kelpo::loadSeriesRows(
        NDM->IBTransaction1, NDM->IBSQL1,
        QStringLiteral("SELECT %1 FROM ST_8000 WHERE ST_8001_MID = :MID ORDER BY ST_8008_WID").arg(columnList().join(QLatin1String(", "))),
        MID, kColumns, &TworkerData::mST_8001_MID);
}

// Updates the stored worker or, when there is none (also one removed
// meanwhile), inserts it. The values are checked before any statement.
void TworkerData::saveOne(kelpo::RowWriter& w, const TworkerData& worker)
{
    const std::vector<QVariant> values = workerValues(worker);
    QStringList sets;
    // arg() replaces both %1, giving "ST_8020_WNO = :ST_8020_WNO". Parameters named after their
    // columns let the loop below bind the SET values and the two key ids alike.
    for (int k = kIdColumns; k < int(std::size(kColumns)); ++k)
        sets << QStringLiteral("%1 = :%1").arg(QLatin1String(kColumns[k].name));
    fb::Statement& st = w.statement(QStringLiteral("UPDATE ST_8000 SET %1 WHERE ST_8001_MID = :ST_8001_MID "
                                                   "AND ST_8008_WID = :ST_8008_WID")
                                        .arg(sets.join(QLatin1String(", "))));
    for (int k = 0; k < int(values.size()); ++k)
        st.setParam(QLatin1String(kColumns[k].name), values[k]);
    st.execute();
    // No row carried this key, so the same values are inserted, ids included.
    if (st.rowsAffected() == 0)
        kelpo::insertRows(w, QStringLiteral("ST_8000"), columnList(), std::vector<std::vector<QVariant>>{values});
}

QByteArray TworkerData::savedImage(const TworkerList& workers)
{
    // Nothing is guarded here: an error workerValues raises for a text it cannot convert reaches
    // the caller.
    return kelpo::rowsImage([&](const auto& add) {
        for (const auto& worker : workers)
            add(workerValues(*worker));
    });
}

bool TworkerData::saveworker(const TworkerList& workers) const
{
    // Each worker on its own: a failing one leaves the others saved.
    bool allWritten = true;
    for (const auto& worker : workers) {
        // A fresh writer for each worker keeps the units of work apart. done() is reached only
        // when saveOne raised nothing.
        kelpo::RowWriter w(NDM->IBSQL2);
        if (!w.guarded([&] {
                saveOne(w, *worker);
                w.done();
            }))
            allWritten = false;
    }
    return allWritten;
}

bool TworkerData::saveworker(kelpo::WriteScope& scope, const TworkerList& workers) const
{
    kelpo::RowWriter w(scope);
    // One guard surrounds the whole loop, so the first error skips the remaining workers. Ending
    // the unit of work stays with the owner of the scope.
    return w.guarded([&] {
        for (const auto& worker : workers)
            saveOne(w, *worker);
    });
}

bool TworkerData::deleteworker(const QString& MID, const QString& WID, const QString& WNO) const
{
    kelpo::RowWriter w(NDM->IBSQL2);
    return remove(w, MID, WID, WNO);
}

bool TworkerData::deleteworker(kelpo::WriteScope& scope, const QString& MID, const QString& WID,
                               const QString& WNO) const
{
    kelpo::RowWriter w(scope);
    return remove(w, MID, WID, WNO);
}

bool TworkerData::remove(kelpo::RowWriter& w, const QString& MID, const QString& WID, const QString& WNO)
{
    return w.guarded([&] {
        const qlonglong mid = kelpo::idValue(MID);
        // The 0 is a mere placeholder, since the flag !WID.isEmpty() below switches that condition
        // off. With WID empty and WNO "12", the series and the worker number alone select the
        // rows.
        const qlonglong wid = WID.isEmpty() ? 0 : kelpo::idValue(WID);
        kelpo::deleteRows(w, QStringLiteral("ST_8000"),
                          {{"ST_8001_MID", mid}, {"ST_8008_WID", wid, !WID.isEmpty()}, {"ST_8020_WNO", WNO, !WNO.isEmpty()}});
        w.done();
    });
}

// The list keeps ownership; the pointer is valid only as long as its element stays in the list.
TworkerData* TworkerData::findworker(int WID, const TworkerList& workers) const
{
    const int i = findindex(WID, workers);
    return i < 0 ? nullptr : workers[i].get();
}

int TworkerData::findindex(int WID, const TworkerList& workers) const
{
    // The number becomes plain digits and is matched as text: 7 finds "7" but not "07".
    return getindexof(workers, QString::number(WID));
}

int TworkerData::getindexof(const TworkerList& liste, const QString& wid) const
{
    return kelpo::indexWhere(liste, [&](const TworkerData& w) { return w.mST_8008_WID == wid; });
}
