// What a series claim costs on a long series: an unchanged one-row write of
// the locations page (TLocationData::saveLocation, the locations page holding
// one location) under the series' claim (claim, the write, the claim's
// finish), on a series with 460,800 readings against the same write on a
// series without readings, both in this run. This is the database part of
// the entry window's Save, not the window's Save itself: the window reading
// its fields and showing the result again are not timed; they do not depend
// on the readings. Process CPU time, sides alternated within each round, the
// database in /dev/shm where there is one; each side's saves must each have
// written the row, left it stored and moved no version before a ratio is
// printed.
// Figure (last line, after its min/median/max line):
//   "claim ratio": long series / series without readings (1.0: the claim
//                  costs nothing for the readings it does not touch).
#include "AlternatingRounds.h"

#include "core/KelpoAdmin.h"
#include "core/LocationData.h"
#include "core/NDM.h"
#include "core/SeriesClaim.h"
#include "platform/AdminCredentials.h"
#include "platform/FbStatement.h"
#include "platform/Messenger.h"

#include <QCoreApplication>
#include <QTemporaryDir>

#include <cstdio>
#include <memory>
#include <string>

namespace {

constexpr int kLongMid = 2601001;
constexpr int kShortMid = 2601002;
constexpr int kReadings = 460800;
// Saves per timed run: one save alone is too short for a CPU clock.
constexpr int kSaves = 20;

void exec(const QString& sql)
{
    NDM->IBDb1.executeImmediate(sql);
}

// A series with one location and `readings` readings in one import.
void storeSeries(int mid, int readings)
{
    exec(QStringLiteral("INSERT INTO ST_0000 (ST_0001_MEASUREID, ST_0002_INSTITUTEID, ST_0003_USERID, "
                        "ST_0025_STATUS_WORK) VALUES (%1, 1, 1, '10')")
             .arg(mid));
    exec(QStringLiteral("INSERT INTO ST_1000 (ST_1001_MID, ST_1002_PID, ST_1003_PREMRUN) VALUES (%1, 500, 1)").arg(mid));
    exec(QStringLiteral("INSERT INTO ST_2000 (ST_2001_MID, ST_2002_PID, ST_2003_LID, ST_2005_LOCATION) "
                        "VALUES (%1, 500, 1, 'Hall')")
             .arg(mid));
    if (readings == 0)
        return;
    exec(QStringLiteral("INSERT INTO ST_11000 (ST_11001_MID, ST_11002_IMID, ST_11003_SID) VALUES (%1, 1, 1)").arg(mid));
    exec(QStringLiteral("EXECUTE BLOCK AS DECLARE i INTEGER = 0; BEGIN WHILE (i < %2) DO BEGIN "
                        "INSERT INTO ST_11100 (ST_11101_MID, ST_11102_IMID, ST_11103_RSID, ST_11104_ISID, "
                        "ST_11116_TIME, ST_11150_VALUE) VALUES (%1, 1, :i / 8 + 1, MOD(:i, 8) + 1, "
                        "DATEADD(:i / 8 SECOND TO TIMESTAMP '2025-03-01 06:00:00'), :i * 0.5); i = i + 1; END END")
             .arg(mid)
             .arg(readings));
}

long long count(const QString& sql)
{
    fb::Transaction tr(NDM->IBDb1, fb::Transaction::Mode::ReadOnly);
    tr.start();
    fb::Statement st(tr);
    st.setSql(sql);
    st.execute();
    const long long n = st.fetch() ? st.value(0).toLongLong() : -1;
    tr.commit();
    return n;
}

// The locations page's list as the page read it: one location.
TLocationList pageRows(int mid)
{
    std::unique_ptr<TLocationList> read = TLocationData().getLocation(mid);
    benchrounds::require(read && read->size() == 1, "the page reads its one location");
    return std::move(*read);
}

// One side: kSaves saves of the series' page under a claim each; gives the
// saves that wrote the row and moved no version.
benchrounds::Side side(int mid, kelpo::OpenSeries& open, const TLocationList& rows)
{
    auto version = std::make_shared<qlonglong>(0);
    benchrounds::Side s;
    s.prepare = [&open, mid, version] {
        open.open(mid, 1, kelpo::SeriesClaim::currentVersion(NDM->IBDb1, mid, 1));
        *version = open.version();
    };
    s.run = [&open, &rows, mid] {
        long long saved = 0;
        for (int i = 0; i < kSaves; ++i) {
            kelpo::SeriesClaim claim(NDM->IBDb1, open);
            const bool ok = TLocationData().saveLocation(QString::number(mid), rows);
            claim.finish();
            saved += ok && claim.taken() && claim.outcome() == kelpo::SeriesClaim::Outcome::Claimed &&
                     !claim.changed();
        }
        return saved;
    };
    s.check = [&open, mid, version] {
        const bool same = open.version() == *version &&
                          kelpo::SeriesClaim::currentVersion(NDM->IBDb1, mid, 1) == *version;
        const long long stored =
            count(QStringLiteral("SELECT COUNT(*) FROM ST_2000 WHERE ST_2001_MID = %1 AND ST_2005_LOCATION = 'Hall'")
                      .arg(mid));
        return same && stored == 1 ? kSaves : 0;
    };
    return s;
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    kelpo::ScriptedMessenger quiet;
    QTemporaryDir dir(benchrounds::ramFolderTemplate());
    const QString path = dir.path() + QStringLiteral("/claim.fdb");
    kelpo::KelpoAdmin::createMainDatabase(path, true);
    NDM = new TNDM;
    NDM->IBDb1.setParams({path, kelpo::adminUser(), kelpo::adminPassword(), QStringLiteral("UTF8"), 3});
    NDM->IBDb1.connect();
    exec(QStringLiteral("INSERT INTO BAS_1100 (BAS_1102_PID, BAS_1103_IID, BAS_1104_PREMISE, BAS_1142_ID_SECRET) "
                        "VALUES (500, 1, 'Works', 0)"));
    storeSeries(kLongMid, kReadings);
    storeSeries(kShortMid, 0);
    benchrounds::require(count(QStringLiteral("SELECT COUNT(*) FROM ST_11100 WHERE ST_11101_MID = %1").arg(kLongMid)) ==
                             kReadings,
                         "the long series holds its readings");
    std::printf("claim: the locations page's write under a claim (not the window's Save), %d readings against none, "
                "%d unchanged one-row writes per run\n", kReadings, kSaves);

    kelpo::OpenSeries longOpen, shortOpen;
    const TLocationList longRows = pageRows(kLongMid), shortRows = pageRows(kShortMid);
    benchrounds::Figure f =
        benchrounds::measure("claim", 9, kSaves, side(kLongMid, longOpen, longRows),
                             side(kShortMid, shortOpen, shortRows), "460,800 readings", "no readings");
    f.target = "about 1.0 (the claimed page write costs the same on a long series)";
    if (!quiet.shown.isEmpty())
        std::fprintf(stderr, "message: %s\n", quiet.lastText().toStdString().c_str());
    f.print();
    delete NDM;
    NDM = nullptr;
    return 0;
}
