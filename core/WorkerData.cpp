#include "core/WorkerData.h"

#include "core/SeriesRowValues.h"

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
constexpr int kIdColumns = 2;

QString columnNames()
{
    QStringList out;
    for (const Column& c : kColumns)
        out << QLatin1String(c.name);
    return out.join(QLatin1String(", "));
}

} // namespace

std::unique_ptr<TworkerList> TworkerData::getworker(int MID) const
{
    return kelpo::loadSeriesRows(
        NDM->IBTransaction1, NDM->IBSQL1,
        QStringLiteral("SELECT %1 FROM ST_8000 WHERE ST_8001_MID = :MID ORDER BY ST_8008_WID").arg(columnNames()),
        MID, kColumns, &TworkerData::mST_8001_MID);
}

bool TworkerData::saveworker(const TworkerList& workers) const
{
    bool allWritten = true;
    for (const auto& worker : workers) {
        std::vector<QVariant> values;
        bool stored = false;
        // The look-up, with the worker's values checked before any statement.
        bool ok = kelpo::guardedDb(NDM->IBTransaction1, [&] {
            int i = 0;
            for (const Column& c : kColumns) {
                const QString& text = (*worker).*(c.field);
                values.push_back(i < kIdColumns ? QVariant(kelpo::idValue(text))
                                                : kelpo::quotedTextValue(text, c.kind));
                ++i;
            }
            fb::Statement& st = NDM->IBSQL1;
            TNDM::begin(st, QStringLiteral("SELECT ST_8008_WID FROM ST_8000 WHERE ST_8001_MID = :MID AND ST_8008_WID = :WID"));
            st.setParam(QStringLiteral("MID"), values[0]);
            st.setParam(QStringLiteral("WID"), values[1]);
            st.execute();
            stored = st.fetch();
            TNDM::finish(st);
        });
        if (ok) {
            ok = kelpo::guardedDb(NDM->IBTransaction2, [&] {
                fb::Statement& st = NDM->IBSQL2;
                qint64 updated = 0;
                TNDM::begin(st, QString());
                if (stored) {
                    QStringList sets;
                    for (int i = kIdColumns; i < int(std::size(kColumns)); ++i)
                        sets << QStringLiteral("%1 = :%1").arg(QLatin1String(kColumns[i].name));
                    st.setSql(QStringLiteral("UPDATE ST_8000 SET %1 WHERE ST_8001_MID = :ST_8001_MID "
                                                   "AND ST_8008_WID = :ST_8008_WID")
                                        .arg(sets.join(QLatin1String(", "))));
                    for (int i = 0; i < int(values.size()); ++i)
                        st.setParam(QLatin1String(kColumns[i].name), values[i]);
                    st.execute();
                    updated = st.rowsAffected();
                }
                // A worker removed meanwhile is inserted again rather than lost.
                if (updated == 0) {
                    QStringList params;
                    for (const Column& c : kColumns)
                        params << QLatin1Char(':') + QLatin1String(c.name);
                    st.setSql(QStringLiteral("INSERT INTO ST_8000 (%1) VALUES (%2)")
                                        .arg(columnNames(), params.join(QLatin1String(", "))));
                    for (int i = 0; i < int(values.size()); ++i)
                        st.setParam(i, values[i]);
                    st.execute();
                }
                TNDM::finish(st);
            });
        }
        if (!ok)
            allWritten = false;
    }
    return allWritten;
}

bool TworkerData::deleteworker(const QString& MID, const QString& WID, const QString& WNO) const
{
    return kelpo::guardedDb(NDM->IBTransaction2, [&] {
        const qlonglong mid = kelpo::idValue(MID);
        const qlonglong wid = WID.isEmpty() ? 0 : kelpo::idValue(WID);
        QString sql = QStringLiteral("DELETE FROM ST_8000 WHERE ST_8001_MID = :MID");
        if (!WID.isEmpty())
            sql += QStringLiteral(" AND ST_8008_WID = :WID");
        if (!WNO.isEmpty())
            sql += QStringLiteral(" AND ST_8020_WNO = :WNO");
        fb::Statement& st = NDM->IBSQL2;
        TNDM::begin(st, sql);
        st.setParam(QStringLiteral("MID"), mid);
        if (!WID.isEmpty())
            st.setParam(QStringLiteral("WID"), wid);
        if (!WNO.isEmpty())
            st.setParam(QStringLiteral("WNO"), WNO);
        st.execute();
        TNDM::finish(st);
    });
}

TworkerData* TworkerData::findworker(int WID, const TworkerList& workers) const
{
    const int i = findindex(WID, workers);
    return i < 0 ? nullptr : workers[i].get();
}

int TworkerData::findindex(int WID, const TworkerList& workers) const
{
    return getindexof(workers, QString::number(WID));
}

int TworkerData::getindexof(const TworkerList& liste, const QString& wid) const
{
    for (int i = 0; i < int(liste.size()); ++i)
        if (liste[i]->mST_8008_WID == wid)
            return i;
    return -1;
}
