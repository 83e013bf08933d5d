#pragma once
// Readings put in place for the timeline tests: an import description in
// ST_11000 and its readings in ST_11100, written through the database layer
// in one transaction with one prepared insert, as an import stores them.
#include "core/NDM.h"
#include "platform/FbStatement.h"
#include "tests/support/ProgramWriteGuard.h"

#include <QDateTime>
#include <QVariant>
#include <optional>
#include <vector>

namespace storedreadings {

struct Reading {
    QDateTime time;                 // wall clock
    std::optional<double> value;    // none: a reading without value
};

// Readings every `stepSeconds` from `from` up to and including `to`, valued
// by `valueAt` (index from 0).
template <class F>
std::vector<Reading> every(const QDateTime& from, const QDateTime& to, int stepSeconds, F valueAt)
{
    std::vector<Reading> out;
    int i = 0;
    for (QDateTime t = from; t <= to; t = t.addSecs(stepSeconds), ++i)
        out.push_back({t, valueAt(i)});
    return out;
}

inline std::vector<Reading> every(const QDateTime& from, const QDateTime& to, int stepSeconds)
{
    return every(from, to, stepSeconds, [](int i) { return std::optional<double>(1.0 + i % 17); });
}

inline QDateTime utc(int y, int mo, int d, int h = 0, int mi = 0, int s = 0)
{
    return QDateTime(QDate(y, mo, d), QTime(h, mi, s), Qt::UTC);
}

// Stores import imid of sample sid of series mid with its readings.
inline void storeImport(int mid, int imid, int sid, const std::vector<Reading>& readings)
{
    testsupport::SupportWrites own;
    fb::Transaction tr(NDM->IBDb1);
    tr.start();
    {
        fb::Statement head(tr);
        head.setSql(QStringLiteral("INSERT INTO ST_11000 (ST_11001_MID, ST_11002_IMID, ST_11003_SID, "
                                   "ST_11030_LOADSUCCESS) VALUES (?, ?, ?, 1)"));
        head.setParam(0, mid);
        head.setParam(1, imid);
        head.setParam(2, sid);
        head.execute();
        fb::Statement ins(tr);
        ins.setSql(QStringLiteral("INSERT INTO ST_11100 VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"));
        int rsid = 0;
        for (const Reading& r : readings) {
            const QVariant values[15] = {mid, imid, ++rsid, 1, QVariant(), r.time.date(), r.time, 3,
                                         QStringLiteral("Number concentration"), 1, 0.1, 20,
                                         r.value ? QVariant(*r.value) : QVariant(), 30, 1.0};
            for (int i = 0; i < 15; ++i)
                ins.setParam(i, values[i]);
            ins.execute();
        }
    }
    tr.commit();
}

} // namespace storedreadings
