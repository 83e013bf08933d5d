// A logout's SIGTERM while the timeline draws a series of a thousand bars
// ends the program through its normal close, as at any other moment.
#include "tests/support/OwnLockFolder.h"
#include "tests/timeseries/StoredReadings.h"
#include "tests/timeseries/TimelineSeries.h"

#include <QCoreApplication>
#include <QProcess>

#include <csignal>

using namespace seriesdb;
using namespace timelineseries;

namespace {

constexpr int kMid = 24001201;
constexpr int kActivities = 40;
constexpr int kSamples = 200;
constexpr int kPointsPerSample = 5;
constexpr int kSamplesWithReadings = 20;

class TimelineSignal : public SeriesDbTest {
protected:
    // 1,040 bars: 40 activities and 1,000 sample links, the links of the
    // first 20 samples with readings in their window.
    void largeSeries()
    {
        header(kMid, "01.03.2024", "01.03.2024");
        std::vector<Activity> acts;
        for (int a = 1; a <= kActivities; ++a)
            acts.push_back({a, QStringLiteral("01.03.2024 %1:00").arg(6 + a / 4, 2, 10, QLatin1Char('0')),
                            QStringLiteral("01.03.2024 %1:00").arg(7 + a / 4, 2, 10, QLatin1Char('0'))});
        activities(kMid, acts);
        std::vector<int> sids;
        for (int s = 1; s <= kSamples; ++s)
            sids.push_back(s);
        samples(kMid, sids);
        TPointsList points;
        for (int s = 1; s <= kSamples; ++s)
            for (int j = 1; j <= kPointsPerSample; ++j) {
                auto p = std::make_unique<TPoints>();
                p->mST_3101_MID = kMid;
                p->mST_3102_MP_ID = 1;
                p->mST_3103_SID = s;
                p->mST_3104_AID_LINK_RID = j;
                p->mST_3105_AID = (s + j) % kActivities + 1;
                p->mST_3114_SAMP_START = QStringLiteral("01.03.2024 06:%1").arg(j, 2, 10, QLatin1Char('0'));
                p->mST_3115_SAMP_STOP = QStringLiteral("01.03.2024 07:%1").arg(j, 2, 10, QLatin1Char('0'));
                p->mST_3125_AC_TIMESTART = QStringLiteral("01.03.2024 06:00");
                p->mST_3126_AC_TIMESTOP = QStringLiteral("01.03.2024 18:00");
                for (int* c : {&p->mST_3130_FUNCTION, &p->mST_3132_SECSOURCE, &p->mST_3140_DIST_SOURCE,
                               &p->mST_3142_DIST_WORKER, &p->mST_3144_DIST_VENTIL, &p->mST_3152_NEARFIELD})
                    *c = -1;
                points.push_back(std::move(p));
            }
        ASSERT_TRUE(TPoints::save_allePoint(points));
        for (int s = 1; s <= kSamplesWithReadings; ++s)
            storedreadings::storeImport(kMid, s, s,
                                        storedreadings::every(storedreadings::utc(2024, 3, 1, 6, 0),
                                                              storedreadings::utc(2024, 3, 1, 8, 0), 60));
    }
};

TEST_F(TimelineSignal, ASigtermWhileItDrawsEndsTheProgramThroughItsNormalClose)
{
    ASSERT_NO_FATAL_FAILURE(largeSeries());
    // The program holds the database alone, as it does.
    NDM->disconnect();

    QProcess program;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("KELPO_MESSAGES"), QStringLiteral("stderr"));
    testsupport::giveOwnLockFolder(program, QFileInfo(db.path()).absolutePath(), env);
    program.start(QCoreApplication::applicationDirPath() + QStringLiteral("/test_helper_timeline_program"),
                  {db.path(), QString::number(kMid)});
    ASSERT_TRUE(program.waitForStarted());
    while (!program.canReadLine() && program.waitForReadyRead(60000)) {
    }
    ASSERT_EQ(program.readLine().trimmed(), "drawing") << program.readAllStandardError().toStdString();

    ::kill(pid_t(program.processId()), SIGTERM);
    const bool ended = program.waitForFinished(60000);
    if (!ended) {
        program.kill();
        program.waitForFinished();
    }
    ASSERT_TRUE(ended) << "still running 60 s after SIGTERM";
    EXPECT_EQ(program.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(program.exitCode(), 0);
    // No message box came up (the program writes each one to its error output).
    const QString said = QString::fromUtf8(program.readAllStandardError());
    EXPECT_FALSE(said.contains(QLatin1Char('['))) << said.toStdString();
    // The drawing stopped at the signal: not every link with readings was read.
    const QByteArray out = program.readAllStandardOutput().trimmed();
    ASSERT_TRUE(out.startsWith("lines ")) << out.toStdString();
    EXPECT_LT(out.mid(6).toInt(), kSamplesWithReadings * kPointsPerSample) << out.toStdString();

    // The database was closed: it opens again at once.
    NDM->IBDb1.connect();
    EXPECT_EQ(count("SELECT COUNT(*) FROM ST_3100 WHERE ST_3101_MID = ?", {kMid}), kSamples * kPointsPerSample);
}

} // namespace
