// The entry window and the timeline are one program: Calculate on the series
// the entry window shows writes under a claim of its own, and the entry
// window's next save of a typed value must not be refused for it. A window
// that was behind before Calculate (another program saved) stays behind.
#include "controls/TXEdit.h"
#include "core/SeriesClaim.h"
#include "entry/pages/PremisesPage.h"
#include "platform/FbStatement.h"
#include "tests/support/FixtureSeries.h"
#include "tests/support/WindowFixture.h"
#include "timeseries/F_Timeline.h"

#include <QFile>
#include <QPushButton>
#include <QStatusBar>
#include <QTest>
#include <gtest/gtest.h>

namespace {

using kelpo::OpenSeries;
using kelpo::SeriesClaim;
constexpr int kMid = 2501003;

class OneViewOfASeriesTest : public testsupport::WindowFixture {
protected:
    void SetUp() override
    {
        WindowFixture::SetUp();
        // A stand-in for the R script, which Calculate runs after its copy.
        const QString runner = home + QStringLiteral("/runner");
        QFile script(runner);
        ASSERT_TRUE(script.open(QIODevice::WriteOnly));
        script.write("#!/bin/sh\nexit 0\n");
        script.close();
        script.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        QFile ini(home + QStringLiteral("/kelpo.ini"));
        ASSERT_TRUE(ini.open(QIODevice::WriteOnly));
        ini.write(("[KELPO]\nRScript=" + runner + "\n").toUtf8());
        ini.close();

        showWindow();
        testsupport::storeFixtureSeries(kMid);
        // Readings of sample 1 inside its point of activity 1, and a row of
        // an earlier calculation.
        testsupport::SupportWrites own;
        NDM->IBDb1.executeImmediate(QStringLiteral("UPDATE ST_3100 SET ST_3125_AC_TIMESTART = '2025-03-01 08:00:00', "
                                                   "ST_3126_AC_TIMESTOP = '2025-03-01 08:30:00' "
                                                   "WHERE ST_3101_MID = %1 AND ST_3103_SID = 1 AND ST_3105_AID = 1")
                                        .arg(kMid));
        NDM->IBDb1.executeImmediate(QStringLiteral("INSERT INTO ST_11000 (ST_11001_MID, ST_11002_IMID, ST_11003_SID, "
                                                   "ST_11030_LOADSUCCESS) VALUES (%1, 1, 1, 1)")
                                        .arg(kMid));
        for (int r = 1; r <= 3; ++r)
            NDM->IBDb1.executeImmediate(
                QStringLiteral("INSERT INTO ST_11100 (ST_11101_MID, ST_11102_IMID, ST_11103_RSID, ST_11104_ISID, "
                               "ST_11115_DATE, ST_11116_TIME, ST_11130_CAPTION, ST_11150_VALUE) VALUES "
                               "(%1, 1, %2, 1, '2025-03-01', '2025-03-01 08:0%2:00', 'Ch A', %2.5)")
                    .arg(kMid)
                    .arg(r));
        NDM->IBDb1.executeImmediate(
            QStringLiteral("INSERT INTO ST_15000 (ST_15001_MID, ST_15002_EVALUATION, ST_15003_RID) VALUES (%1, 1, 0)")
                .arg(kMid));
        other.attach({homeDb(), QStringLiteral("KELPO_ADMIN"), QString(), QStringLiteral("UTF8"), 3});
    }

    void TearDown() override
    {
        timeline.reset();
        other.disconnect();
        WindowFixture::TearDown();
    }

    kelpo::PremisesPage& premises() const { return *qobject_cast<kelpo::PremisesPage*>(window->TS_1000); }

    // The timeline shows the entry window's series; its Calculate button.
    void calculate()
    {
        if (!timeline) {
            timeline = std::make_unique<TF_Timeline>();
            timeline->entrySeries = [] { return F_start ? F_start->series.messserieNr : QString(); };
            timeline->show();
        }
        QTest::mouseClick(timeline->bbtn_calculate, Qt::LeftButton);
        const QString said = timeline->statusBar()->currentMessage();
        ASSERT_TRUE(said.startsWith(QStringLiteral("Calculate: evaluation ")) &&
                    said.contains(QStringLiteral(" with 3 readings stored")))
            << said.toStdString();
    }

    // Typed with keys into the premise page's size field.
    void typeSize(const QString& size)
    {
        window->PC_Eingabe->setCurrentWidget(window->TS_1000);
        premises().XE_1020->setFocus();
        premises().XE_1020->selectAll();
        QTest::keyClicks(premises().XE_1020, size);
    }

    QStringList stored() const
    {
        return testsupport::queryRows(
            QStringLiteral("SELECT ST_1020_PREMSIZE FROM ST_1000 WHERE ST_1001_MID = %1").arg(kMid));
    }

    // Another program saves the premise size under its own claim.
    void saveElsewhere(const QString& size)
    {
        OpenSeries seen;
        seen.open(kMid, 1, SeriesClaim::currentVersion(other, kMid, 1));
        SeriesClaim claim(other, seen);
        ASSERT_EQ(claim.take(), SeriesClaim::Outcome::Claimed);
        fb::Transaction tr(other);
        tr.start();
        fb::Statement st(tr);
        st.setSql(QStringLiteral("UPDATE ST_1000 SET ST_1020_PREMSIZE = :S WHERE ST_1001_MID = :M"));
        st.setParam(QStringLiteral("S"), size);
        st.setParam(QStringLiteral("M"), kMid);
        st.execute();
        tr.commit();
        claim.finish();
    }

    std::unique_ptr<TF_Timeline> timeline;
    fb::Attachment other;
};

// Calculate moves the series' version; the entry window of the same program
// learns it, whether the value is typed after Calculate (Ctrl+S) or was
// typed before it (the close question's Yes).
TEST_F(OneViewOfASeriesTest, ASaveAfterTheProgramsOwnCalculateStoresWhatIsTyped)
{
    openSeries(kMid);
    const qlonglong before = SeriesClaim::currentVersion(other, kMid, 1);

    ASSERT_NO_FATAL_FAILURE(calculate());
    EXPECT_NE(SeriesClaim::currentVersion(other, kMid, 1), before) << "Calculate wrote the series";
    msgs.clear();
    typeSize(QStringLiteral("12 staff"));
    QTest::keyClick(premises().XE_1020, Qt::Key_S, Qt::ControlModifier);
    EXPECT_TRUE(msgs.shown.isEmpty()) << msgs.lastText().toStdString();
    EXPECT_EQ(stored(), QStringList{"12 staff"});

    // Typed before a second Calculate, saved by the close question's Yes;
    // Calculate leaves the typed value on the screen.
    typeSize(QStringLiteral("13 staff"));
    ASSERT_NO_FATAL_FAILURE(calculate());
    EXPECT_EQ(premises().XE_1020->text(), QStringLiteral("13 staff"));
    EXPECT_EQ(stored(), QStringList{"12 staff"}) << "Calculate saves no typed input";
    msgs.clear();
    msgs.queueAnswer(0);
    window->close();
    ASSERT_EQ(msgs.shown.size(), 1) << msgs.lastText().toStdString();
    EXPECT_EQ(msgs.shown[0].text, QStringLiteral("Save the changes before closing?"));
    EXPECT_FALSE(window->isVisible());
    EXPECT_EQ(stored(), QStringList{"13 staff"});
}

// Another program saved after this window read the series: Calculate (which
// claims the series as stored now) hands this window nothing, and its save
// stays refused.
TEST_F(OneViewOfASeriesTest, AWindowBehindBeforeCalculateStaysBehind)
{
    openSeries(kMid);
    ASSERT_NO_FATAL_FAILURE(saveElsewhere(QStringLiteral("20 staff")));
    ASSERT_NO_FATAL_FAILURE(calculate());
    msgs.clear();
    typeSize(QStringLiteral("12 staff"));
    QTest::keyClick(premises().XE_1020, Qt::Key_S, Qt::ControlModifier);
    ASSERT_EQ(msgs.shown.size(), 1);
    EXPECT_TRUE(msgs.lastText().contains(QStringLiteral("changed elsewhere"))) << msgs.lastText().toStdString();
    EXPECT_EQ(stored(), QStringList{"20 staff"});
    EXPECT_EQ(premises().XE_1020->text(), QStringLiteral("12 staff"));
}

} // namespace
