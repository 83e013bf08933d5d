// Two windows on one series: the entry window here, and another connection
// to the same database file standing for a second program (or a second
// client of the server) that saves the series in between.
#include "controls/TXEdit.h"
#include "core/SeriesClaim.h"
#include "entry/pages/PremisesPage.h"
#include "platform/Abort.h"
#include "platform/FbStatement.h"
#include "tests/support/FixtureSeries.h"
#include "tests/support/WindowFixture.h"

#include <QToolButton>
#include <gtest/gtest.h>

namespace {

using kelpo::SeriesClaim;
constexpr int kMid = 2501002;

class ConcurrentSaveTest : public testsupport::WindowFixture {
protected:
    void SetUp() override
    {
        WindowFixture::SetUp();
        showWindow();
        testsupport::storeFixtureSeries(kMid);
        other.attach({homeDb(), QStringLiteral("KELPO_ADMIN"), QString(), QStringLiteral("UTF8"), 3});
    }

    void TearDown() override
    {
        other.disconnect();
        WindowFixture::TearDown();
    }

    kelpo::PremisesPage& premises() const { return *qobject_cast<kelpo::PremisesPage*>(window->TS_1000); }

    void savePremiseSize(const QString& size)
    {
        window->PC_Eingabe->setCurrentWidget(window->TS_1000);
        premises().XE_1020->setText(size);
        window->SB_SpeichernClick(window->SB_Speichern);
    }

    QStringList stored() const
    {
        return testsupport::queryRows(QStringLiteral("SELECT ST_1020_PREMSIZE FROM ST_1000 WHERE ST_1001_MID = %1")
                                          .arg(kMid));
    }

    // The other program's save of the premise size, claimed as the entry
    // window claims its saves; `commit` false leaves it unfinished.
    std::unique_ptr<SeriesClaim> saveElsewhere(qlonglong read, const QString& size, bool commit = true)
    {
        auto claim = std::make_unique<SeriesClaim>(other, kMid, 1);
        EXPECT_EQ(claim->claim(read), SeriesClaim::Outcome::Claimed);
        fb::Transaction tr(other);
        tr.start();
        fb::Statement st(tr);
        st.setSql(QStringLiteral("UPDATE ST_1000 SET ST_1020_PREMSIZE = :S WHERE ST_1001_MID = :M"));
        st.setParam(QStringLiteral("S"), size);
        st.setParam(QStringLiteral("M"), kMid);
        st.execute();
        // The premise page shows the master row's size.
        st.setSql(QStringLiteral("UPDATE BAS_1100 SET BAS_1120_PREMSIZE = :S WHERE BAS_1102_PID = 500"));
        st.setParam(QStringLiteral("S"), size);
        st.execute();
        tr.commit();
        if (commit)
            claim->commit();
        return claim;
    }

    fb::Attachment other;
};

TEST_F(ConcurrentSaveTest, SaveAfterASaveElsewhereIsRefusedAndKeepsTheEdits)
{
    openSeries(kMid);
    const qlonglong readElsewhere = SeriesClaim::currentVersion(other, kMid, 1);

    // Alone, the window saves again and again.
    for (const char* size : {"10 staff", "11 staff"}) {
        ASSERT_NO_THROW(savePremiseSize(QString::fromLatin1(size)));
        EXPECT_EQ(stored(), QStringList{QString::fromLatin1(size)});
    }
    ASSERT_TRUE(msgs.shown.isEmpty()) << msgs.lastText().toStdString();

    // The other program read the series before those saves: its save is refused.
    {
        SeriesClaim late(other, kMid, 1);
        EXPECT_EQ(late.claim(readElsewhere), SeriesClaim::Outcome::ChangedElsewhere);
    }

    // It opens the series again and saves; now this window is behind.
    saveElsewhere(SeriesClaim::currentVersion(other, kMid, 1), QStringLiteral("20 staff"));
    EXPECT_THROW(savePremiseSize(QStringLiteral("12 staff")), kelpo::SaveError);
    ASSERT_EQ(msgs.shown.size(), 1);
    EXPECT_TRUE(msgs.lastText().contains(QStringLiteral("changed elsewhere"))) << msgs.lastText().toStdString();
    EXPECT_EQ(stored(), QStringList{"20 staff"}) << "the other program's save stands";
    EXPECT_EQ(premises().XE_1020->text(), QStringLiteral("12 staff")) << "the edit stays on screen";
    // Every save of the series is refused until it is opened again.
    window->PC_Eingabe->setCurrentWidget(window->TS_0000);
    EXPECT_THROW(window->SB_SpeichernClick(window->SB_Speichern), kelpo::SaveError);
    EXPECT_EQ(msgs.shown.size(), 2);

    // Opened again, the window shows the other save and saves its own.
    openSeries(kMid);
    EXPECT_EQ(premises().XE_1020->text(), QStringLiteral("20 staff"));
    ASSERT_NO_THROW(savePremiseSize(QStringLiteral("13 staff")));
    EXPECT_EQ(stored(), QStringList{"13 staff"});
    EXPECT_EQ(msgs.shown.size(), 2);
}

TEST_F(ConcurrentSaveTest, SaveWhileASaveElsewhereIsUnfinishedIsRefused)
{
    openSeries(kMid);
    auto unfinished = saveElsewhere(SeriesClaim::currentVersion(other, kMid, 1), QStringLiteral("20 staff"), false);
    EXPECT_THROW(savePremiseSize(QStringLiteral("12 staff")), kelpo::SaveError);
    EXPECT_EQ(msgs.shown.size(), 1);
    EXPECT_EQ(stored(), QStringList{"20 staff"});
    EXPECT_EQ(premises().XE_1020->text(), QStringLiteral("12 staff"));

    // The other save ended without storing its claim: nothing else changed
    // the header, so the window's save goes through.
    unfinished->rollback();
    msgs.clear();
    ASSERT_NO_THROW(window->SB_SpeichernClick(window->SB_Speichern));
    EXPECT_EQ(stored(), QStringList{"12 staff"});
    EXPECT_TRUE(msgs.shown.isEmpty()) << msgs.lastText().toStdString();
}

TEST_F(ConcurrentSaveTest, HeaderSaveAndPlausiCheckKeepTheWindowsOwnVersion)
{
    openSeries(kMid);
    kelpo::SeriesPage& p = seriesPage();
    window->PC_Eingabe->setCurrentWidget(window->TS_0000);
    p.XE_0010->setText(QStringLiteral("OWN-1"));
    ASSERT_NO_THROW(window->SB_SpeichernClick(window->SB_Speichern));
    window->SB_plausiClick(window->SB_plausi);
    msgs.clear();
    ASSERT_NO_THROW(savePremiseSize(QStringLiteral("14 staff")));
    EXPECT_EQ(stored(), QStringList{"14 staff"});
    EXPECT_TRUE(msgs.shown.isEmpty()) << msgs.lastText().toStdString();

    // A header saved elsewhere is a change of the series too.
    other.executeImmediate(QStringLiteral("UPDATE ST_0000 SET ST_0010_INTERN_CODE = 'OTHER' "
                                          "WHERE ST_0001_MEASUREID = %1").arg(kMid));
    window->PC_Eingabe->setCurrentWidget(window->TS_0000);
    p.XE_0010->setText(QStringLiteral("OWN-2"));
    EXPECT_THROW(window->SB_SpeichernClick(window->SB_Speichern), kelpo::SaveError);
    EXPECT_EQ(testsupport::queryRows(QStringLiteral("SELECT ST_0010_INTERN_CODE FROM ST_0000")),
              QStringList{"OTHER"});
    EXPECT_EQ(p.XE_0010->text(), QStringLiteral("OWN-2"));
}

} // namespace
