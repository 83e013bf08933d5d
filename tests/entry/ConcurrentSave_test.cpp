// Two windows on one series: the entry window here, and another connection
// to the same database file standing for a second program (or a second
// client of the server) that saves the series in between. Only writes that
// change the series move its version; every write of the window (a save, a
// delete, a premise choice) is refused once the series changed elsewhere,
// and a series deleted elsewhere is said to be deleted.
#include "controls/DateTimeValue.h"
#include "controls/TDateEdit.h"
#include "controls/TTimeEdit.h"
#include "controls/TXEdit.h"
#include "core/SeriesClaim.h"
#include "core/MaterialsData.h"
#include "core/WriteScope.h"
#include "controls/TAlignStringGrid.h"
#include "controls/TreeView.h"
#include "core/TreeModel.h"
#include "entry/EntryPickers.h"
#include "entry/F_Activity.h"
#include "entry/F_start.h"
#include "entry/TreeMaker.h"
#include "core/IBLookupQuery.h"
#include "entry/pages/MaterialsPage.h"
#include "entry/pages/SamplesPage.h"
#include "entry/pages/WorkerTimesPage.h"
#include "entry/pages/PremisesPage.h"
#include "entry/pages/SeriesPage.h"
#include "platform/Abort.h"
#include "platform/FbStatement.h"
#include "platform/FbBatch.h"
#include "platform/FbWriteGuard.h"
#include "tests/support/FixtureSeries.h"
#include "tests/support/QtPrinters.h"
#include "tests/support/WindowFixture.h"
#include "timeseries/F_Timeline.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QDate>
#include <QFile>
#include <QLineEdit>
#include <QLabel>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStatusBar>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <gtest/gtest.h>

namespace {

using kelpo::OpenSeries;
using kelpo::SeriesClaim;
constexpr int kMid = 2501002;

class ConcurrentSaveTest : public testsupport::WindowFixture {
protected:
    void SetUp() override
    {
        WindowFixture::SetUp();
        showWindow();
        testsupport::storeFixtureSeries(kMid);
        // As in the program: no write of a series' rows without its claim.
        SeriesClaim::guardSeriesWrites(NDM->IBDb1);
        other.attach({homeDb(), QStringLiteral("KELPO_ADMIN"), QString(), QStringLiteral("UTF8"), 3});
    }

    void TearDown() override
    {
        fb::setWriteGuard(NDM->IBDb1, {});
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

    // The series as the other program reads it now.
    OpenSeries readElsewhere()
    {
        OpenSeries s;
        s.open(kMid, 1, SeriesClaim::currentVersion(other, kMid, 1));
        return s;
    }

    // The other program's save of the premise size, claimed as the entry
    // window claims its saves; `finish` false leaves it unfinished.
    std::unique_ptr<SeriesClaim> saveElsewhere(OpenSeries& seen, const QString& size, bool finish = true)
    {
        auto claim = std::make_unique<SeriesClaim>(other, seen);
        EXPECT_EQ(claim->take(), SeriesClaim::Outcome::Claimed);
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
        if (finish)
            claim->finish();
        return claim;
    }

    fb::Attachment other;
};

TEST_F(ConcurrentSaveTest, SaveAfterASaveElsewhereIsRefusedAndKeepsTheEdits)
{
    openSeries(kMid);
    OpenSeries readBefore = readElsewhere();

    // Alone, the window saves again and again.
    for (const char* size : {"10 staff", "11 staff"}) {
        ASSERT_NO_THROW(savePremiseSize(QString::fromLatin1(size)));
        EXPECT_EQ(stored(), QStringList{QString::fromLatin1(size)});
    }
    ASSERT_TRUE(msgs.shown.isEmpty()) << msgs.lastText().toStdString();

    // The other program read the series before those saves: its save is refused.
    {
        SeriesClaim late(other, readBefore);
        EXPECT_EQ(late.take(), SeriesClaim::Outcome::ChangedElsewhere);
    }

    // It opens the series again and saves; now this window is behind.
    OpenSeries readAgain = readElsewhere();
    saveElsewhere(readAgain, QStringLiteral("20 staff"));
    EXPECT_THROW(savePremiseSize(QStringLiteral("12 staff")), kelpo::SaveError);
    ASSERT_EQ(msgs.shown.size(), 1);
    EXPECT_TRUE(msgs.lastText().contains(QStringLiteral("changed elsewhere"))) << msgs.lastText().toStdString();
    EXPECT_EQ(stored(), QStringList{"20 staff"}) << "the other program's save stands";
    EXPECT_EQ(premises().XE_1020->text(), QStringLiteral("12 staff")) << "the edit stays on screen";
    // Every save of the series is refused until it is opened again.
    window->PC_Eingabe->setCurrentWidget(window->TS_0000);
    seriesPage().XE_0040->setText(QStringLiteral("Typed campaign"));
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
    OpenSeries read = readElsewhere();
    auto unfinished = saveElsewhere(read, QStringLiteral("20 staff"), false);
    EXPECT_THROW(savePremiseSize(QStringLiteral("12 staff")), kelpo::SaveError);
    EXPECT_EQ(msgs.shown.size(), 1);
    EXPECT_EQ(stored(), QStringList{"20 staff"});
    EXPECT_EQ(premises().XE_1020->text(), QStringLiteral("12 staff"));

    // The other save ends; its change moves the version, and the window,
    // opened before, is refused until it opens the series again.
    unfinished->finish();
    unfinished.reset();
    msgs.clear();
    EXPECT_THROW(window->SB_SpeichernClick(window->SB_Speichern), kelpo::SaveError);
    EXPECT_EQ(msgs.shown.size(), 1);
    openSeries(kMid);
    premises().XE_1020->setText(QStringLiteral("12 staff"));
    msgs.clear();
    ASSERT_NO_THROW(window->SB_SpeichernClick(window->SB_Speichern));
    EXPECT_EQ(stored(), QStringList{"12 staff"});
    EXPECT_TRUE(msgs.shown.isEmpty()) << msgs.lastText().toStdString();
}

// Another workstation's action holds the series and has changed nothing yet
// (a Calculate stopped mid-way): a save of typed input is told that the
// series is being written and to save again, with the input kept and no
// reopening offered; once the other action ends unchanged, the same save
// goes through.
TEST_F(ConcurrentSaveTest, ASeriesHeldByAnUnfinishedWriteElsewhereSaysSoAndOffersNoReopening)
{
    openSeries(kMid);
    window->PC_Eingabe->setCurrentWidget(window->TS_1000);
    premises().XE_1020->setFocus();
    premises().XE_1020->selectAll();
    QTest::keyClicks(premises().XE_1020, QStringLiteral("30 staff"));
    OpenSeries read = readElsewhere();
    auto holding = std::make_unique<SeriesClaim>(other, read);
    ASSERT_EQ(holding->take(), SeriesClaim::Outcome::Claimed);
    for (int attempt = 0; attempt < 2; ++attempt) {
        msgs.clear();
        EXPECT_THROW(window->SB_SpeichernClick(window->SB_Speichern), kelpo::SaveError);
        ASSERT_EQ(msgs.shown.size(), 1);
        EXPECT_TRUE(msgs.shown[0].text.startsWith(
            QStringLiteral("Another workstation is writing this measurement series right now")))
            << msgs.shown[0].text.toStdString();
        EXPECT_FALSE(msgs.shown[0].buttons.contains(QStringLiteral("Open again with my input")));
        EXPECT_EQ(premises().XE_1020->text(), QStringLiteral("30 staff"));
    }
    holding->finish();
    holding.reset();
    msgs.clear();
    ASSERT_NO_THROW(window->SB_SpeichernClick(window->SB_Speichern));
    EXPECT_TRUE(msgs.shown.isEmpty()) << msgs.lastText().toStdString();
    EXPECT_EQ(stored(), QStringList{"30 staff"});
}

TEST_F(ConcurrentSaveTest, HeaderSaveAndPlausiCheckKeepTheWindowsOwnVersion)
{
    // A status the check changes.
    other.executeImmediate(
        QStringLiteral("UPDATE ST_0000 SET ST_0025_STATUS_WORK = '30' WHERE ST_0001_MEASUREID = %1").arg(kMid));
    openSeries(kMid);
    kelpo::SeriesPage& p = seriesPage();
    window->PC_Eingabe->setCurrentWidget(window->TS_0000);
    p.XE_0010->setText(QStringLiteral("OWN-1"));
    ASSERT_NO_THROW(window->SB_SpeichernClick(window->SB_Speichern));
    window->SB_plausiClick(window->SB_plausi);
    ASSERT_EQ(testsupport::queryRows(QStringLiteral("SELECT ST_0025_STATUS_WORK FROM ST_0000")), QStringList{"10"});
    msgs.clear();
    ASSERT_NO_THROW(savePremiseSize(QStringLiteral("14 staff")));
    EXPECT_EQ(stored(), QStringList{"14 staff"});
    EXPECT_TRUE(msgs.shown.isEmpty()) << msgs.lastText().toStdString();

    // A header saved elsewhere is a change of the series too.
    other.executeImmediate(QStringLiteral("UPDATE ST_0000 SET ST_0010_INTERN_CODE = 'OTHER' "
                                          "WHERE ST_0001_MEASUREID = %1").arg(kMid));
    // The header page holds the status the check stored: a Save there with
    // nothing typed says nothing.
    window->PC_Eingabe->setCurrentWidget(window->TS_0000);
    msgs.clear();
    window->SB_Speichern->click();
    EXPECT_TRUE(msgs.shown.isEmpty()) << msgs.lastText().toStdString();
    p.XE_0010->setText(QStringLiteral("OWN-2"));
    EXPECT_THROW(window->SB_SpeichernClick(window->SB_Speichern), kelpo::SaveError);
    EXPECT_EQ(testsupport::queryRows(QStringLiteral("SELECT ST_0010_INTERN_CODE FROM ST_0000")),
              QStringList{"OTHER"});
    EXPECT_EQ(p.XE_0010->text(), QStringLiteral("OWN-2"));
}

// Looking claims nothing: navigation clicks whose automatic saves write the
// lists back unchanged, and a Delete answered No, leave the version as the
// other program read it, so that its next save goes through.
TEST_F(ConcurrentSaveTest, LookingLeavesTheOtherWindowsSaveAlone)
{
    openSeries(kMid);
    OpenSeries read = readElsewhere();
    const qlonglong before = read.version();
    choose(TTreeMaker::kLocations);
    choose(TTreeMaker::kSamples);
    choose(TTreeMaker::kLocations);
    msgs.queueAnswer(1);   // No
    window->SB_loeschenClick(window->SB_loeschen);
    ASSERT_EQ(msgs.shown.size(), 1) << "the delete's question";
    EXPECT_EQ(SeriesClaim::currentVersion(other, kMid, 1), before);
    EXPECT_EQ(testsupport::queryRows(QStringLiteral("SELECT COUNT(*) FROM ST_2000 WHERE ST_2001_MID = %1").arg(kMid)),
              QStringList{"2"});

    saveElsewhere(read, QStringLiteral("20 staff"));
    EXPECT_EQ(stored(), QStringList{"20 staff"});
}

// The points hold times of their own (08:1x to 09:0x) inside their sample's
// 08:00 to 10:00: the page shows the sample's, and a look stores neither.
TEST_F(ConcurrentSaveTest, ALookAtSamplePointsKeepsTheirOwnTimes)
{
    auto points = [] {
        return testsupport::queryRows(QStringLiteral("SELECT ST_3104_AID_LINK_RID || ' ' || ST_3114_SAMP_START || ' ' "
                                                     "|| ST_3115_SAMP_STOP || ' ' || RDB$RECORD_VERSION FROM ST_3100 "
                                                     "WHERE ST_3101_MID = %1 ORDER BY 1")
                                          .arg(kMid));
    };
    const QStringList before = points();
    ASSERT_FALSE(before.isEmpty());
    openSeries(kMid);
    const qlonglong version = readElsewhere().version();
    choose(TTreeMaker::kSamplePoints);
    auto& page = *window->findChild<kelpo::SamplePointsPage*>();
    EXPECT_EQ(kelpo::toQTime(page.TE_3114->Zeit()).toString(QStringLiteral("HH:mm")), QStringLiteral("08:00")) << "the sample's start";
    page.SB_Right_3100->click();
    choose(TTreeMaker::kLocations);
    window->SB_Speichern->click();
    EXPECT_TRUE(msgs.shown.isEmpty()) << msgs.lastText().toStdString();
    EXPECT_EQ(points(), before);
    EXPECT_EQ(SeriesClaim::currentVersion(other, kMid, 1), version);
}

// Two workstations of one user make New with the same running number. The
// one that stores second is refused by name each time it saves, keeps what
// it typed, and never turns its Save into an update of the other's series:
// after a first Save that failed for a reason of its own, and when the
// other stored the number between this Save's check and its insert.
TEST_F(ConcurrentSaveTest, ANewSeriesNeverTakesOverANumberStoredElsewhere)
{
    const int yy = QDate::currentDate().year() % 100;
    const QString id = QString::number(((yy * 1000 + 1) * 100 + 1) * 100 + 8);
    auto storeElsewhere = [&] {
        fb::Transaction tr(other);
        tr.start();
        fb::Statement st(tr);
        st.setSql(QStringLiteral("INSERT INTO ST_0000 (ST_0001_MEASUREID, ST_0002_INSTITUTEID, ST_0040_CAMPAIGN, "
                                 "ST_0042_DATE_BEGIN) VALUES (:M, 1, 'Theirs', DATE '2025-01-02')"));
        st.setParam(QStringLiteral("M"), id.toLongLong());
        st.execute();
        tr.commit();
    };
    auto theirs = [&] {
        return testsupport::queryRows(QStringLiteral("SELECT ST_0002_INSTITUTEID || ' ' || ST_0040_CAMPAIGN || ' ' || "
                                                     "ST_0042_DATE_BEGIN || ' ' || RDB$RECORD_VERSION FROM ST_0000 "
                                                     "WHERE ST_0001_MEASUREID = %1")
                                          .arg(id));
    };
    // The first Save's insert is refused by the database, or finds the
    // number stored by then (a transaction of its own stores it first).
    other.executeImmediate(QStringLiteral("CREATE EXCEPTION E_REFUSED 'refused for now'"));
    const struct {
        const char* road;
        bool storedDuringTheFirstSave;
        const char* trigger;
    } roads[] = {{"a first Save that failed, then the number stored elsewhere", false,
                  "BEGIN EXCEPTION E_REFUSED; END"},
                 {"the number stored elsewhere during the first Save", true,
                  "BEGIN IF (NEW.ST_0040_CAMPAIGN IS DISTINCT FROM 'Theirs') THEN IN AUTONOMOUS TRANSACTION DO "
                  "INSERT INTO ST_0000 (ST_0001_MEASUREID, ST_0002_INSTITUTEID, ST_0040_CAMPAIGN, "
                  "ST_0042_DATE_BEGIN) VALUES (NEW.ST_0001_MEASUREID, 1, 'Theirs', DATE '2025-01-02'); END"}};
    for (const auto& road : roads) {
        SCOPED_TRACE(road.road);
        testsupport::supportExecute(QStringLiteral("DELETE FROM ST_0000 WHERE ST_0001_MEASUREID = %1").arg(id));
        window->SB_neue->click();
        kelpo::SeriesPage& p = seriesPage();
        ASSERT_TRUE(p.XE_0001->isVisible());
        p.DE_0042->setDatum(kelpo::fromQDate(QDate(2025, 3, 1)));
        p.XE_0001->setFocus();
        QTest::keyClicks(p.XE_0001, QStringLiteral("8"));
        p.XE_0040->setFocus();
        QTest::keyClicks(p.XE_0040, QStringLiteral("Mine"));
        msgs.clear();

        other.executeImmediate(
            QStringLiteral("CREATE TRIGGER T_FIRST_SAVE FOR ST_0000 BEFORE INSERT AS %1").arg(QLatin1String(road.trigger)));
        QTest::keyClick(window.get(), Qt::Key_S, Qt::ControlModifier);
        other.executeImmediate(QStringLiteral("DROP TRIGGER T_FIRST_SAVE"));
        ASSERT_EQ(msgs.shown.size(), 1);
        EXPECT_TRUE(msgs.lastText().contains(road.storedDuringTheFirstSave ? id + QStringLiteral(" already exists")
                                                                           : QStringLiteral("refused for now")))
            << msgs.lastText().toStdString();
        if (!road.storedDuringTheFirstSave)
            storeElsewhere();
        const QStringList stored = theirs();
        ASSERT_EQ(stored.size(), 1);

        for (int save = 0; save < 2; ++save) {
            msgs.clear();
            if (save == 0)
                window->SB_Speichern->click();
            else
                QTest::keyClick(window.get(), Qt::Key_S, Qt::ControlModifier);
            ASSERT_EQ(msgs.shown.size(), 1) << save;
            EXPECT_TRUE(msgs.lastText().contains(id + QStringLiteral(" already exists")))
                << msgs.lastText().toStdString();
            EXPECT_TRUE(msgs.lastText().contains(QStringLiteral("running number"))) << msgs.lastText().toStdString();
            EXPECT_EQ(theirs(), stored) << save;
            EXPECT_TRUE(p.XE_0001->isVisible());
            EXPECT_EQ(p.XE_0001->text(), QStringLiteral("8"));
            EXPECT_EQ(p.XE_0040->text(), QStringLiteral("Mine"));
            EXPECT_EQ(kelpo::toQDate(p.DE_0042->Datum()), QDate(2025, 3, 1));
        }
        EXPECT_TRUE(window->series.messserieNr.isEmpty());

        // Another running number stores the typed series.
        p.XE_0001->setFocus();
        p.XE_0001->selectAll();
        QTest::keyClicks(p.XE_0001, QStringLiteral("9"));
        msgs.clear();
        window->SB_Speichern->click();
        EXPECT_TRUE(msgs.shown.isEmpty()) << msgs.lastText().toStdString();
        EXPECT_EQ(testsupport::queryRows(
                      QStringLiteral("SELECT ST_0040_CAMPAIGN FROM ST_0000 WHERE ST_0001_MEASUREID = %1").arg(id.toLongLong() + 1)),
                  QStringList{"Mine"});
        EXPECT_EQ(theirs(), stored);
        testsupport::supportExecute(
            QStringLiteral("DELETE FROM ST_0000 WHERE ST_0001_MEASUREID = %1").arg(id.toLongLong() + 1));
    }
}

// Pages looked at write nothing, the raw-data page and the header page
// included (left by a navigation click, or saved with nothing typed): the
// other program's save afterwards goes through. After it, pages chosen in
// this window without typing say nothing; the refusal is said once, when
// something typed cannot be saved.
TEST_F(ConcurrentSaveTest, PagesLookedAtWriteNothingAndOnlyTypedInputIsRefused)
{
    using T = TTreeMaker;
    const int pages[] = {T::kRawData, T::kActivities, T::kSecondSources, T::kSamplePoints, T::kWorkers,
                         T::kMeasurement, T::kWorkerTimes, T::kMaterials, T::kRmm, T::kSamples, T::kLocations};
    auto lookEverywhere = [&] {
        for (int tag : pages)
            choose(tag);
        choose(T::kMeasurement);
        window->SB_Speichern->click();
    };
    auto typeCampaign = [&](const QString& text) {
        choose(T::kMeasurement);
        QLineEdit* campaign = seriesPage().XE_0040;
        campaign->setFocus();
        campaign->selectAll();
        QTest::keyClicks(campaign, text);
        window->SB_Speichern->click();
    };
    auto storedCampaign = [&] {
        return testsupport::queryRows(
            QStringLiteral("SELECT ST_0040_CAMPAIGN FROM ST_0000 WHERE ST_0001_MEASUREID = %1").arg(kMid));
    };
    // The points show their sample's times, which a save stores: here they
    // are the stored ones already.
    other.executeImmediate(QStringLiteral("UPDATE ST_3100 SET ST_3114_SAMP_START = '2025-03-01 08:00:00', "
                                               "ST_3115_SAMP_STOP = '2025-03-01 10:00:00' WHERE ST_3101_MID = %1")
                                    .arg(kMid));
    openSeries(kMid);
    typeCampaign(QStringLiteral("Spring"));
    EXPECT_EQ(storedCampaign(), QStringList{"Spring"});
    OpenSeries read = readElsewhere();
    const qlonglong before = read.version();
    lookEverywhere();
    EXPECT_TRUE(msgs.shown.isEmpty()) << msgs.lastText().toStdString();
    EXPECT_EQ(SeriesClaim::currentVersion(other, kMid, 1), before);
    EXPECT_EQ(testsupport::queryRows(QStringLiteral("SELECT COUNT(*) FROM ST_11000 WHERE ST_11001_MID = %1").arg(kMid)),
              QStringList{"0"})
        << "no import description written for a visit";
    saveElsewhere(read, QStringLiteral("20 staff"));
    EXPECT_EQ(stored(), QStringList{"20 staff"});

    lookEverywhere();
    EXPECT_TRUE(msgs.shown.isEmpty()) << "nothing typed, nothing refused: " << msgs.lastText().toStdString();

    // Typed and left: refused once, the edit kept.
    choose(T::kLocations);
    EXPECT_TRUE(msgs.shown.isEmpty()) << msgs.lastText().toStdString();
    auto* location = window->findChild<QLineEdit*>(QStringLiteral("XE_2005"));
    ASSERT_NE(location, nullptr);
    location->setFocus();
    location->selectAll();
    QTest::keyClicks(location, QStringLiteral("Typed hall"));
    msgs.queueAnswer(1);   // the offer to open the series again: Not now
    choose(T::kSamples);
    ASSERT_EQ(msgs.shown.size(), 1);
    EXPECT_TRUE(msgs.lastText().contains(QStringLiteral("changed elsewhere"))) << msgs.lastText().toStdString();
    EXPECT_EQ(testsupport::queryRows(
                  QStringLiteral("SELECT COUNT(*) FROM ST_2000 WHERE ST_2001_MID = %1 AND ST_2005_LOCATION = 'Typed hall'")
                      .arg(kMid)),
              QStringList{"0"});

    // A campaign typed on the header page is refused the same way.
    msgs.queueAnswer(1);
    typeCampaign(QStringLiteral("Autumn"));
    ASSERT_EQ(msgs.shown.size(), 2);
    EXPECT_TRUE(msgs.lastText().contains(QStringLiteral("changed elsewhere"))) << msgs.lastText().toStdString();
    EXPECT_EQ(storedCampaign(), QStringList{"Spring"});
    EXPECT_EQ(seriesPage().XE_0040->text(), QStringLiteral("Autumn"));
}

// A premise choice writes the window's location list as it stands: after a
// save elsewhere it is refused, and the other program's rows stand.
TEST_F(ConcurrentSaveTest, PremiseChoiceAfterASaveElsewhereIsRefused)
{
    NDM->IBDb1.executeImmediate(QStringLiteral("INSERT INTO BAS_1100 (BAS_1102_PID, BAS_1103_IID, BAS_1104_PREMISE, "
                                               "BAS_1142_ID_SECRET) VALUES (501, 1, 'Second works', 0)"));
    openSeries(kMid);
    choose(TTreeMaker::kPremise);
    OpenSeries read = readElsewhere();
    other.executeImmediate(QStringLiteral("UPDATE ST_2000 SET ST_2005_LOCATION = 'Renamed elsewhere' "
                                          "WHERE ST_2001_MID = %1 AND ST_2003_LID = 1").arg(kMid));
    saveElsewhere(read, QStringLiteral("20 staff"));

    kelpo::PremisesPage& p = premises();
    for (int r = 1; r < p.ASG_BAS_1100->RowCount(); ++r)
        if (p.ASG_BAS_1100->Cells(0, r).trimmed() == QLatin1String("501"))
            p.ASG_BAS_1100->setRow(r);
    ASSERT_GE(p.ASG_BAS_1100->Row(), 1);
    msgs.clear();
    msgs.queueAnswer(0);   // Yes, another premise
    p.ASG_BAS_1100DblClick();
    ASSERT_FALSE(msgs.shown.isEmpty());
    EXPECT_TRUE(msgs.lastText().contains(QStringLiteral("changed elsewhere"))) << msgs.lastText().toStdString();
    EXPECT_EQ(testsupport::queryRows(QStringLiteral("SELECT ST_2002_PID || ' ' || ST_2005_LOCATION FROM ST_2000 "
                                                    "WHERE ST_2001_MID = %1 ORDER BY ST_2003_LID").arg(kMid)),
              (QStringList{"500 Renamed elsewhere", "500 Hall 2"}));
    EXPECT_EQ(p.XE_1002->text(), QStringLiteral("500")) << "the choice did not happen";
}

// A premise number typed as new is stored elsewhere meanwhile, by the same
// institute: the save names it, and neither that premise nor the series'
// premise is overwritten with what was typed here, which stays shown.
TEST_F(ConcurrentSaveTest, ANewPremiseNumberStoredElsewhereIsNotOverwritten)
{
    openSeries(kMid);
    choose(TTreeMaker::kPremise);
    kelpo::PremisesPage& p = premises();
    ASSERT_EQ(p.XE_1002->text(), QStringLiteral("500"));
    auto type = [](QWidget* field, const QString& text) {
        field->setFocus();
        if (auto* e = qobject_cast<QLineEdit*>(field))
            e->selectAll();
        QTest::keyClicks(field, text);
    };
    type(p.XE_1002, QStringLiteral("502"));
    type(p.XE_1104, QStringLiteral("My works"));
    ASSERT_EQ(p.XE_1002->text(), QStringLiteral("502"));
    other.executeImmediate(QStringLiteral("INSERT INTO BAS_1100 (BAS_1102_PID, BAS_1103_IID, BAS_1104_PREMISE, "
                                          "BAS_1142_ID_SECRET) VALUES (502, 1, 'Their works', 0)"));
    auto storedRows = [] {
        return testsupport::queryRows(
            QStringLiteral("SELECT (SELECT BAS_1104_PREMISE || ' ' || RDB$RECORD_VERSION FROM BAS_1100 WHERE "
                           "BAS_1102_PID = 502) || ' ' || (SELECT LIST(ST_1002_PID) FROM ST_1000 WHERE ST_1001_MID = %1) "
                           "FROM RDB$DATABASE")
                .arg(kMid));
    };
    const QStringList before = storedRows();
    ASSERT_TRUE(before.front().startsWith(QStringLiteral("Their works "))) << before.front().toStdString();
    for (int save = 0; save < 2; ++save) {
        msgs.clear();
        if (save == 0)
            QTest::keyClick(window.get(), Qt::Key_S, Qt::ControlModifier);
        else
            window->SB_Speichern->click();
        ASSERT_EQ(msgs.shown.size(), 1) << save;
        EXPECT_TRUE(msgs.lastText().contains(QStringLiteral("502 already exists"))) << msgs.lastText().toStdString();
        EXPECT_EQ(storedRows(), before) << save;
        EXPECT_EQ(p.XE_1002->text(), QStringLiteral("502"));
        EXPECT_EQ(p.XE_1104->text(), QStringLiteral("My works"));
    }
}

// The other workstation stores the new premise's number after the page
// looked it up, while the save runs (its insert commits in a transaction of
// its own when this save links the series): the save inserts only, so it is
// refused by name with nothing written, and their master row stands.
TEST_F(ConcurrentSaveTest, ANewPremiseStoredElsewhereDuringTheSaveIsNotOverwritten)
{
    other.executeImmediate(QStringLiteral(
        "CREATE TRIGGER T_OTHER_PREMISE FOR ST_1000 AFTER INSERT AS BEGIN "
        "IF (NEW.ST_1002_PID = 503 AND NOT EXISTS (SELECT 1 FROM BAS_1100 WHERE BAS_1102_PID = 503)) THEN "
        "IN AUTONOMOUS TRANSACTION DO INSERT INTO BAS_1100 (BAS_1102_PID, BAS_1103_IID, BAS_1104_PREMISE, "
        "BAS_1142_ID_SECRET) VALUES (503, 1, 'Their works', 0); END"));
    openSeries(kMid);
    choose(TTreeMaker::kPremise);
    kelpo::PremisesPage& p = premises();
    for (auto [field, text] : {std::pair{p.XE_1002, "503"}, std::pair{p.XE_1104, "My works"}}) {
        field->setFocus();
        field->selectAll();
        QTest::keyClicks(field, QString::fromLatin1(text));
    }
    msgs.clear();
    QTest::keyClick(window.get(), Qt::Key_S, Qt::ControlModifier);
    ASSERT_EQ(msgs.shown.size(), 1);
    EXPECT_TRUE(msgs.lastText().contains(QStringLiteral("503 already exists"))) << msgs.lastText().toStdString();
    EXPECT_EQ(testsupport::queryRows(QStringLiteral("SELECT BAS_1104_PREMISE FROM BAS_1100 WHERE BAS_1102_PID = 503")),
              QStringList{"Their works"});
    EXPECT_EQ(testsupport::queryRows(QStringLiteral("SELECT ST_1002_PID FROM ST_1000 WHERE ST_1001_MID = %1").arg(kMid)),
              QStringList{"500"})
        << "the link is not written either";
    EXPECT_EQ(p.XE_1002->text(), QStringLiteral("503"));
    EXPECT_EQ(p.XE_1104->text(), QStringLiteral("My works"));
}

// The other program deletes the series: a double click on its row in the
// overview and the window's next save both say so; the edits stay on screen
// and the overview lists what is stored.
TEST_F(ConcurrentSaveTest, SeriesDeletedElsewhereIsSaidAndTheEditsStay)
{
    openSeries(kMid);
    kelpo::SeriesPage& p = seriesPage();
    window->PC_Eingabe->setCurrentWidget(window->TS_0000);
    p.fill_ASG_0000();
    int row = -1;
    for (int r = 1; r < p.ASG_0000->RowCount(); ++r)
        if (p.ASG_0000->Cells(0, r).trimmed() == QString::number(kMid))
            row = r;
    ASSERT_GE(row, 1);
    other.executeImmediate(QStringLiteral("DELETE FROM ST_2000 WHERE ST_2001_MID = %1").arg(kMid));
    other.executeImmediate(QStringLiteral("DELETE FROM ST_1000 WHERE ST_1001_MID = %1").arg(kMid));
    other.executeImmediate(QStringLiteral("DELETE FROM ST_0000 WHERE ST_0001_MEASUREID = %1").arg(kMid));

    msgs.clear();
    p.ASG_0000->setRow(row);
    p.openFromGrid(false);
    ASSERT_EQ(msgs.shown.size(), 1);
    EXPECT_TRUE(msgs.lastText().contains(QStringLiteral("no longer exists"))) << msgs.lastText().toStdString();
    EXPECT_EQ(window->series.messserieNr, QString::number(kMid)) << "the window still shows what was typed";

    p.XE_0010->setText(QStringLiteral("typed after the delete"));
    msgs.clear();
    EXPECT_THROW(window->SB_SpeichernClick(window->SB_Speichern), kelpo::SaveError);
    ASSERT_EQ(msgs.shown.size(), 1);
    EXPECT_TRUE(msgs.lastText().contains(QStringLiteral("deleted on another workstation")))
        << msgs.lastText().toStdString();
    EXPECT_EQ(p.XE_0010->text(), QStringLiteral("typed after the delete"));
    EXPECT_TRUE(testsupport::queryRows(
                    QStringLiteral("SELECT 1 FROM ST_0000 WHERE ST_0001_MEASUREID = %1").arg(kMid)).isEmpty())
        << "nothing was written";
    for (int r = 1; r < p.ASG_0000->RowCount(); ++r)
        EXPECT_NE(p.ASG_0000->Cells(0, r).trimmed(), QString::number(kMid)) << "the overview lists what is stored";
}

// The look-up dialog while the other program saves: it is answered with
// the first product it lists.
class SaveElsewhereThenChoose : public ILookupDialog {
public:
    SaveElsewhereThenChoose(TIBLookupQuery& q, std::function<void()> elsewhere)
        : q_(q), elsewhere_(std::move(elsewhere))
    {
    }
    void FieldSettingsApplied() override {}
    bool ShowModal() override
    {
        elsewhere_();
        return q_.ShownDataSet().RecordCount() > 0;
    }
    QList<int> SelectedRows() const override { return {0}; }
    QString RangeInput() const override { return {}; }

private:
    TIBLookupQuery& q_;
    std::function<void()> elsewhere_;
};

// A write of the series' rows that no claim covers cannot start: it is
// refused before anything of it is written, and a claim lets it through.
TEST_F(ConcurrentSaveTest, AWriteOutsideAClaimCannotStart)
{
    openSeries(kMid);
    TF_start& w = *window;
    const QStringList before = testsupport::queryRows(
        QStringLiteral("SELECT COUNT(*) FROM ST_7000 WHERE ST_7001_MID = %1").arg(kMid));
    EXPECT_THROW(TMaterialsData::savematerials(w.series.liste_Materials), std::logic_error);
    EXPECT_THROW(TMaterialsData::deletematerials(kMid, 0, 1000001), std::logic_error);
    // Rows sent in batches and texts run at once pass the same check.
    {
        fb::Transaction tr(NDM->IBDb1);
        tr.start();
        fb::BatchInsert batch(tr, QStringLiteral("ST_7000"),
                              {QStringLiteral("ST_7001_MID"), QStringLiteral("ST_7002_MATRUN")});
        batch.setEveryRow(0, kMid);
        EXPECT_THROW(
            {
                for (int run = 900; run < 900 + 2 * batch.maxRows(); ++run) {
                    batch.set(1, run);
                    batch.endRow();
                }
                batch.flush();
            },
            std::logic_error);
        tr.rollback();
    }
    EXPECT_THROW(NDM->IBDb1.executeImmediate(QStringLiteral("DELETE FROM ST_7000 WHERE ST_7001_MID = %1").arg(kMid)),
                 std::logic_error);
    EXPECT_EQ(testsupport::queryRows(QStringLiteral("SELECT COUNT(*) FROM ST_7000 WHERE ST_7001_MID = %1").arg(kMid)),
              before);
    // Rows of no series are no concern of a claim; the same statement given
    // a series write next is checked again, and the other way round.
    {
        fb::Transaction tr(NDM->IBDb1);
        tr.start();
        fb::Statement st(tr);
        st.setSql(QStringLiteral("UPDATE BAS_1100 SET BAS_1104_PREMISE = 'Works' WHERE BAS_1102_PID = 500"));
        EXPECT_NO_THROW(st.execute());
        st.setSql(QStringLiteral("DELETE FROM ST_7000 WHERE ST_7001_MID = %1").arg(kMid));
        EXPECT_THROW(st.execute(), std::logic_error);
        st.setSql(QStringLiteral("UPDATE BAS_1100 SET BAS_1104_PREMISE = 'Works' WHERE BAS_1102_PID = 500"));
        EXPECT_NO_THROW(st.execute());
        tr.commit();
    }
    // However the text is spelt, the engine reads it as a write of the
    // series: a note between the keywords, a block that returns rows.
    for (const char* text :
         {"INSERT /* note */ INTO ST_7000 (ST_7001_MID, ST_7002_MATRUN) VALUES (%1, 950)",
          "insert -- note\n into \"ST_7000\" (st_7002_matrun, st_7001_mid) values (951, ?)",
          "EXECUTE BLOCK RETURNS (N INTEGER) AS BEGIN DELETE FROM ST_7000 WHERE ST_7001_MID = %1; "
          "N = ROW_COUNT; SUSPEND; END",
          "EXECUTE BLOCK (M INTEGER = ?) RETURNS (N INTEGER) AS BEGIN UPDATE ST_7000 SET ST_7005_RUNMAT = 9 "
          "WHERE ST_7001_MID = :M; N = ROW_COUNT; SUSPEND; END"}) {
        QString sql = QString::fromLatin1(text);
        if (sql.contains(QLatin1String("%1")))
            sql = sql.arg(kMid);
        fb::Transaction tr(NDM->IBDb1);
        tr.start();
        fb::Statement st(tr);
        st.setSql(sql);
        if (sql.contains(QLatin1Char('?')))
            st.setParam(0, kMid);
        EXPECT_THROW(
            {
                st.execute();
                st.fetch();
            },
            std::logic_error)
            << text;
        tr.rollback();
    }
    EXPECT_EQ(testsupport::queryRows(QStringLiteral("SELECT COUNT(*) FROM ST_7000 WHERE ST_7001_MID = %1").arg(kMid)),
              before);

    // The claim of this series lets its writes through, and no other
    // series' rows: not by a data class, not by a text of its own.
    constexpr int kOther = kMid + 1;
    testsupport::storeFixtureSeries(kOther);
    const QString otherRows =
        QStringLiteral("SELECT ST_7002_MATRUN, ST_7005_RUNMAT FROM ST_7000 WHERE ST_7001_MID = %1").arg(kOther);
    const QStringList otherBefore = testsupport::queryRows(otherRows);
    ASSERT_FALSE(otherBefore.isEmpty());
    auto& services = static_cast<kelpo::EntryServices&>(w);
    EXPECT_THROW(services.writeSeries([&] { TMaterialsData::deletematerials(kOther, 0, 1000001); }),
                 std::logic_error);
    EXPECT_THROW(services.writeSeries([&] {
        NDM->IBDb1.executeImmediate(QStringLiteral("UPDATE ST_7000 SET ST_7005_RUNMAT = 9 WHERE ST_7001_MID = %1 OR "
                                                   "ST_7001_MID = %2")
                                        .arg(kMid)
                                        .arg(kOther));
    }),
                 std::logic_error);
    EXPECT_EQ(testsupport::queryRows(otherRows), otherBefore);
    EXPECT_TRUE(services.writeSeries([&] { EXPECT_TRUE(TMaterialsData::savematerials(w.series.liste_Materials)); }));
    EXPECT_TRUE(msgs.shown.isEmpty()) << msgs.lastText().toStdString();
}

// Under the series' own claim a statement whose text hides the series of
// the rows it writes is refused too; the refusal undoes the whole action and
// says so, or, when the action had committed a step already, says that.
TEST_F(ConcurrentSaveTest, AStatementThatHidesItsSeriesIsRefusedUnderTheClaim)
{
    openSeries(kMid);
    auto& services = static_cast<kelpo::EntryServices&>(*window);
    const QString rowsOf =
        QStringLiteral("SELECT ST_7001_MID, ST_7002_MATRUN, ST_7005_RUNMAT FROM ST_7000 ORDER BY 1, 2");
    const QStringList before = testsupport::queryRows(rowsOf);
    ASSERT_FALSE(before.isEmpty());
    const QString touch =
        QStringLiteral("UPDATE ST_7000 SET ST_7005_RUNMAT = ST_7005_RUNMAT WHERE ST_7001_MID = ?");
    const char* texts[] = {
        "EXECUTE BLOCK (S INTEGER = ?) AS BEGIN BEGIN END S = 999; "
        "DELETE FROM ST_7000 WHERE ST_7001_MID = :S; END",
        "EXECUTE BLOCK (S INTEGER = ?) AS DECLARE X INTEGER; BEGIN "
        "FOR SELECT 1 FROM RDB$DATABASE INTO :X DO BEGIN END S = 999; "
        "UPDATE ST_7000 SET ST_7005_RUNMAT = 9 WHERE ST_7001_MID = :S; END",
        "EXECUTE BLOCK (S INTEGER = ?) AS DECLARE X INTEGER; BEGIN BEGIN X = 1; WHEN ANY DO BEGIN END END S = 999; "
        "DELETE FROM ST_7000 WHERE ST_7001_MID = :S; END",
        "EXECUTE BLOCK (S INTEGER = ?) AS DECLARE X DOUBLE PRECISION; BEGIN "
        "EXECUTE PROCEDURE GET_DIMENS_TRANS_VALUE(1, 1, 1) RETURNING_VALUES :S, :X; "
        "DELETE FROM ST_7000 WHERE ST_7001_MID = :S; END",
        "UPDATE OR INSERT INTO ST_7000 (ST_7001_MID, ST_7002_MATRUN, ST_7005_RUNMAT) VALUES (?, 1, 9) "
        "MATCHING (ST_7002_MATRUN)",
        "EXECUTE BLOCK (S INTEGER = ?) AS BEGIN EXECUTE STATEMENT 'DELETE FROM ST_7000'; END",
        "CREATE TRIGGER T_MOVE FOR ST_7000 BEFORE INSERT AS BEGIN NEW.ST_7001_MID = 999; END",
    };
    for (const bool committedFirst : {false, true}) {
        for (const char* text : texts) {
            const QString sql = QString::fromLatin1(text);
            QString refusal;
            services.writeSeries([&] {
                if (committedFirst) {
                    // A step of the action committed before: it writes the values back as they are.
                    kelpo::WriteScope scope(NDM->IBDb1);
                    fb::Statement& st = scope.statement(touch);
                    st.setParam(0, kMid);
                    st.execute();
                    scope.commit();
                }
                kelpo::WriteScope scope(NDM->IBDb1);
                fb::Statement& st = scope.statement(sql);
                if (sql.contains(QLatin1Char('?')))
                    st.setParam(0, kMid);
                try {
                    st.execute();
                    scope.commit();
                } catch (const std::logic_error& e) {
                    refusal = QString::fromUtf8(e.what());
                }
            });
            EXPECT_TRUE(refusal.contains(committedFirst ? QLatin1String("before that step stays stored")
                                                        : QLatin1String("the whole action was undone")))
                << text << ": " << refusal.toStdString();
            EXPECT_EQ(testsupport::queryRows(rowsOf), before) << text;
        }
    }
    EXPECT_EQ(testsupport::queryRows(QStringLiteral("SELECT COUNT(*) FROM RDB$TRIGGERS WHERE RDB$TRIGGER_NAME = "
                                                    "'T_MOVE'")),
              QStringList{"0"});
}

// The timeline's Calculate on the series the entry window shows: one
// program, one view of the series. Its claim moves the version; the entry
// window's next save of a typed value is not refused for it, and a window
// behind before Calculate (the other program saved) stays behind.
class CalculateHereTest : public ConcurrentSaveTest {
protected:
    void SetUp() override
    {
        ConcurrentSaveTest::SetUp();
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
    }

    void TearDown() override
    {
        timeline.reset();
        ConcurrentSaveTest::TearDown();
    }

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

    std::unique_ptr<TF_Timeline> timeline;
};

// Typed after Calculate and saved by Ctrl+S; typed before Calculate (which
// leaves it on the screen, unsaved) and saved by the close question's Yes.
TEST_F(CalculateHereTest, ASaveAfterTheProgramsOwnCalculateStoresWhatIsTyped)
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

// Calculate claims the series as stored now: a window that was behind
// before it learns nothing from it, and its save stays refused.
TEST_F(CalculateHereTest, AWindowBehindBeforeCalculateStaysBehind)
{
    openSeries(kMid);
    OpenSeries read = readElsewhere();
    saveElsewhere(read, QStringLiteral("20 staff"));
    ASSERT_NO_FATAL_FAILURE(calculate());
    msgs.clear();
    typeSize(QStringLiteral("12 staff"));
    msgs.queueAnswer(1);   // the offer to open the series again: Not now
    QTest::keyClick(premises().XE_1020, Qt::Key_S, Qt::ControlModifier);
    ASSERT_EQ(msgs.shown.size(), 1);
    EXPECT_TRUE(msgs.lastText().contains(QStringLiteral("changed elsewhere"))) << msgs.lastText().toStdString();
    EXPECT_EQ(stored(), QStringList{"20 staff"});
    EXPECT_EQ(premises().XE_1020->text(), QStringLiteral("12 staff"));
}

enum class Writer {
    PointsChooser,
    WorkerTimesChooser,
    ProductLookup,
    FileDelete,
    LocalControlAdd,
    LocalControlDelete,
    PointDelete,
    WorkerTimeDelete,
    MeasureDelete,
    UsedMaterialGroupDelete,
    UsedMaterialLastLineDelete,
};

class EveryWriterTest : public ConcurrentSaveTest, public ::testing::WithParamInterface<Writer> {
protected:
    void TearDown() override
    {
        TIBLookupQuery::setDialogFactory({});
        window.reset();
        delete F_Activity;
        F_Activity = nullptr;
        ConcurrentSaveTest::TearDown();
    }

    // The other program opens the series and saves it; the version it left.
    void saveElsewhereNow()
    {
        OpenSeries read = readElsewhere();
        saveElsewhere(read, QStringLiteral("20 staff"));
        versionElsewhere = SeriesClaim::currentVersion(other, kMid, 1);
    }

    // The chooser, opened by a page's activity button after the page's own
    // save: the other program saves while it is open, then the user takes
    // activity 2 away and presses OK. True when the chooser is still open
    // with that tick afterwards.
    bool chooseWithoutActivity2(QToolButton* button)
    {
        bool refusedAndOpen = false;
        QTimer::singleShot(0, F_Activity, [&] {
            saveElsewhereNow();
            kelpo::TAlignStringGrid& g = *F_Activity->ASG_5000;
            for (int r = 1; r < g.RowCount(); ++r)
                if (g.Cells(6, r) == QLatin1String("2"))
                    g.setCells(0, r, QStringLiteral("0"));
            QTest::mouseClick(F_Activity->findChild<QPushButton*>(QStringLiteral("cmdok")), Qt::LeftButton);
            int ticked = 0;
            for (int r = 1; r < g.RowCount(); ++r)
                ticked += g.Cells(0, r) == QLatin1String("1");
            refusedAndOpen = F_Activity->isVisible() && ticked == 1;
            QTest::mouseClick(F_Activity->findChild<QPushButton*>(QStringLiteral("cmdCancel")), Qt::LeftButton);
        });
        QTest::mouseClick(button, Qt::LeftButton);
        return refusedAndOpen;
    }

    template <class T>
    T* child(const char* name) const
    {
        T* c = window->findChild<T*>(QLatin1String(name));
        EXPECT_NE(c, nullptr) << name;
        return c;
    }

    void click(const char* name) { QTest::mouseClick(child<QAbstractButton>(name), Qt::LeftButton); }

    // A click on line `row` of a list box.
    static void clickLine(QListWidget* list, int row)
    {
        ASSERT_LT(row, list->count());
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualItemRect(list->item(row)).center());
    }

    // Questions answered: `answer` for the next one (0 yes, 1 no).
    void answer(int a) { msgs.queueAnswer(a); }

    int refusals() const
    {
        int n = 0;
        for (const auto& m : msgs.shown)
            n += m.text.contains(QStringLiteral("changed elsewhere"));
        return n;
    }

    // The messages shown that are no question.
    int notices() const
    {
        int n = 0;
        for (const auto& m : msgs.shown)
            n += m.buttons.size() < 2;
        return n;
    }

    qlonglong versionElsewhere = 0;
};

// Every write outside the page's Save takes the claim too, each reached by
// its own command: after a save elsewhere the command done in vain (a
// delete answered No, an Add with nothing chosen) says nothing and claims
// nothing; done in earnest it is refused once, nothing of it is written,
// the version stays the other program's, and the user's screen stays.
TEST_P(EveryWriterTest, EveryWriteOfTheSeriesIsRefusedAfterASaveElsewhere)
{
    // A catalogue product the series does not hold, listed first.
    NDM->IBDb1.executeImmediate(QStringLiteral("INSERT INTO BAS_7100 (ST_7105_RUNMAT, ST_7107_PRODUCTID, "
                                               "ST_7116_PRODNAME) VALUES (1, 1999001, '  First product')"));
    // Two local-control classes, one of them on the first measure; a file of the series.
    for (const char* row : {"1, 1, 'LC.1', 1, 0, 'Local exhaust ventilation', 1", "2, 1, 'LC.2', 1, 0, 'Enclosure', 0"})
        NDM->IBDb1.executeImmediate(QStringLiteral("INSERT INTO RMM_CLASS (RMM_RID, RMM_LANG, RMM_CODE, RMM_LEVEL, "
                                                   "RMM_VALID, RMM_TITEL, RMM_SHOW_VENT) VALUES (%1)")
                                        .arg(QLatin1String(row)));
    other.executeImmediate(QStringLiteral("INSERT INTO ST_4100 (ST_4101_MID, ST_4102_PNO, ST_4103_LID, ST_4104_LCID, "
                                          "ST_4110_LC_ID_NO, ST_4120_LC_CODE) VALUES (%1, 500, 1, 1, 1, 'LC.1')")
                               .arg(kMid));
    other.executeImmediate(QStringLiteral("INSERT INTO ST_2500 (ST_2501_MID, ST_2502_FILE_ID, ST_2503_FILEPOSITION, "
                                          "ST_2504_MARKLOC, ST_2510_SHORT_NAME, ST_2511_FILENAME, ST_2512_EXT) "
                                          "VALUES (%1, 25010020001, 'M', '0', 'report', 'report.pdf', '.pdf')")
                               .arg(kMid));
    // The points show their sample's times, which a save stores: here they
    // are the stored ones already.
    other.executeImmediate(QStringLiteral("UPDATE ST_3100 SET ST_3114_SAMP_START = '2025-03-01 08:00:00', "
                                          "ST_3115_SAMP_STOP = '2025-03-01 10:00:00' WHERE ST_3101_MID = %1")
                               .arg(kMid));
    F_Activity = new TF_Activity;
    kelpo::connectEntryPickers(window->series, *window, window->PC_Eingabe);
    TIBLookupQuery::setDialogFactory([this](TIBLookupQuery& q) {
        return std::unique_ptr<ILookupDialog>(new SaveElsewhereThenChoose(q, [this] { saveElsewhereNow(); }));
    });
    openSeries(kMid);
    auto stored = [] {
        return testsupport::queryRows(
            QStringLiteral("SELECT (SELECT LIST(ST_3105_AID) FROM ST_3100 WHERE ST_3101_MID = %1 AND ST_3103_SID = 1) "
                           "|| ' ' || (SELECT LIST(ST_5805_AID) FROM ST_5800 WHERE ST_5801_MID = %1 AND "
                           "ST_5808_WID = 1) || ' ' || (SELECT COUNT(*) FROM ST_7000 WHERE ST_7001_MID = %1) "
                           "|| ' ' || (SELECT COUNT(*) FROM ST_2500 WHERE ST_2501_MID = %1) "
                           "|| ' ' || (SELECT LIST(ST_4120_LC_CODE) FROM ST_4100 WHERE ST_4101_MID = %1) "
                           "|| ' ' || (SELECT COUNT(*) FROM ST_5300 WHERE ST_5301_MID = %1) "
                           "|| ' ' || (SELECT COUNT(*) FROM ST_4000 WHERE ST_4001_MID = %1) "
                           "|| ' ' || (SELECT COUNT(*) FROM ST_5400 WHERE ST_5401__MID = %1) "
                           "FROM RDB$DATABASE")
                .arg(kMid));
    };
    const QStringList before = stored();
    ASSERT_EQ(before.size(), 1);
    ASSERT_FALSE(before.front().isEmpty());

    TF_start& w = *window;
    TSeriesState& s = w.series;
    msgs.clear();
    // The command done in vain after the save elsewhere: its question, if
    // it asks one, and nothing refused.
    auto inVain = [&](const std::function<void()>& command, bool asks = true) {
        saveElsewhereNow();
        command();
        EXPECT_EQ(int(msgs.shown.size()) - notices(), asks ? 1 : 0) << "the question";
        EXPECT_EQ(refusals(), 0) << msgs.lastText().toStdString();
        EXPECT_EQ(SeriesClaim::currentVersion(other, kMid, 1), versionElsewhere);
    };
    auto windowDelete = [&](int tag, const auto& list, size_t count, const char* what) {
        ASSERT_NO_FATAL_FAILURE(choose(tag));
        ASSERT_EQ(list.size(), count);
        inVain([&] {
            answer(1);
            click("SB_loeschen");
        });
        answer(0);
        click("SB_loeschen");
        EXPECT_EQ(list.size(), count) << what;
    };
    switch (GetParam()) {
    case Writer::PointsChooser:
        ASSERT_NO_FATAL_FAILURE(choose(TTreeMaker::kSamplePoints));
        EXPECT_TRUE(chooseWithoutActivity2(qobject_cast<kelpo::SamplePointsPage*>(w.TS_3100)->SB_Act_3100))
            << "the chooser stays open with the user's ticks";
        break;
    case Writer::WorkerTimesChooser:
        ASSERT_NO_FATAL_FAILURE(choose(TTreeMaker::kWorkerTimes));
        EXPECT_TRUE(chooseWithoutActivity2(qobject_cast<kelpo::WorkerTimesPage*>(w.TS_5800)->SB_Act_5800))
            << "the chooser stays open with the user's ticks";
        break;
    case Writer::ProductLookup: {
        ASSERT_NO_FATAL_FAILURE(choose(TTreeMaker::kMaterials));
        const size_t shown = s.liste_Materials.size();
        QTest::mouseClick(qobject_cast<kelpo::MaterialsPage*>(w.TS_7000)->SB_7000_Choose_Material, Qt::LeftButton);
        EXPECT_EQ(s.liste_Materials.size(), shown) << "the list holds what is stored";
        break;
    }
    case Writer::FileDelete: {
        w.PC_Eingabe->setCurrentWidget(w.TS_0000);
        auto* files = child<QListWidget>("LB_0007");
        ASSERT_EQ(files->count(), 1);
        inVain([&] {
            clickLine(files, 0);
            answer(1);
            click("SB_0007_2");
        });
        clickLine(files, 0);
        answer(0);
        click("SB_0007_2");
        EXPECT_EQ(files->count(), 1) << "the file stays listed";
        break;
    }
    case Writer::LocalControlAdd: {
        ASSERT_NO_FATAL_FAILURE(choose(TTreeMaker::kRmm));
        ASSERT_EQ(s.liste_RMMClasses.size(), 1u);
        inVain([&] { click("SB_AddLocalControl"); }, false);
        auto* classes = child<QComboBox>("CB_RMM_Titel");
        const int shown = classes->currentIndex();
        ASSERT_NE(shown, 1);
        classes->setCurrentIndex(1);
        emit classes->activated(1);
        click("SB_AddLocalControl");
        // The refused add leaves the list as stored, and leaving the page
        // then writes nothing and says nothing more.
        EXPECT_EQ(s.liste_RMMClasses.size(), 1u) << "the list as stored";
        EXPECT_EQ(child<kelpo::TAlignStringGrid>("ASG_localcontrol")->Cells(1, 1).trimmed(), QStringLiteral("LC.1"));
        EXPECT_EQ(child<kelpo::TAlignStringGrid>("ASG_localcontrol")->Cells(1, 2).trimmed(), QString());
        EXPECT_EQ(classes->currentIndex(), shown) << "the control shown is the stored one";
        ASSERT_NO_FATAL_FAILURE(choose(TTreeMaker::kLocations));
        break;
    }
    case Writer::LocalControlDelete: {
        ASSERT_NO_FATAL_FAILURE(choose(TTreeMaker::kRmm));
        ASSERT_EQ(s.liste_RMMClasses.size(), 1u);
        auto* grid = child<kelpo::TAlignStringGrid>("ASG_localcontrol");
        inVain([&] {
            grid->setRow(1);
            answer(1);
            click("SB_Delete_LocalControl");
        });
        grid->setRow(1);
        answer(0);
        click("SB_Delete_LocalControl");
        EXPECT_EQ(s.liste_RMMClasses.size(), 1u) << "the control stays listed";
        break;
    }
    // The window's Delete on a page's shown record: answered No, then Yes.
    case Writer::PointDelete:
        windowDelete(TTreeMaker::kSamplePoints, s.liste_Points, 2, "the point stays listed");
        break;
    case Writer::WorkerTimeDelete:
        windowDelete(TTreeMaker::kWorkerTimes, s.liste_worker_times, 2, "the period stays listed");
        break;
    case Writer::MeasureDelete:
        windowDelete(TTreeMaker::kRmm, s.liste_RMMObject, 2, "the measure stays listed");
        break;
    case Writer::UsedMaterialGroupDelete:
        windowDelete(TTreeMaker::kUsedMaterials, s.liste_usedmaterialgroup, 1, "the group stays listed");
        break;
    case Writer::UsedMaterialLastLineDelete: {
        // The first line goes from the list; the last one takes the group with it.
        ASSERT_NO_FATAL_FAILURE(choose(TTreeMaker::kUsedMaterials));
        ASSERT_EQ(s.liste_usedmaterialgroup.size(), 1u);
        TUsedMaterialList& group = *s.liste_usedmaterialgroup.front();
        auto* grid = child<kelpo::TAlignStringGrid>("ASG_5300");
        auto deleteLine = [&](int a) {
            grid->setRow(1);
            answer(a);
            click("SB_Delete_Material");
        };
        inVain([&] { deleteLine(1); });
        deleteLine(0);
        ASSERT_EQ(group.size(), 1u);
        deleteLine(0);
        ASSERT_EQ(s.liste_usedmaterialgroup.size(), 1u);
        EXPECT_EQ(group.size(), 1u) << "the last line stays listed";
        EXPECT_EQ(grid->Cells(3, 1).trimmed(), QStringLiteral("1000002")) << "and shown";
        break;
    }
    }
    EXPECT_EQ(refusals(), 1) << msgs.lastText().toStdString();
    EXPECT_EQ(notices(), 1) << "the refusal alone is said";
    EXPECT_TRUE(msgs.lastText().contains(QStringLiteral("changed elsewhere"))) << msgs.lastText().toStdString();
    EXPECT_EQ(stored(), before);
    EXPECT_EQ(SeriesClaim::currentVersion(other, kMid, 1), versionElsewhere) << "this window moved no version";
}

INSTANTIATE_TEST_SUITE_P(Commands, EveryWriterTest,
                         ::testing::Values(Writer::PointsChooser, Writer::WorkerTimesChooser, Writer::ProductLookup,
                                           Writer::FileDelete, Writer::LocalControlAdd, Writer::LocalControlDelete,
                                           Writer::PointDelete, Writer::WorkerTimeDelete, Writer::MeasureDelete,
                                           Writer::UsedMaterialGroupDelete,
                                           Writer::UsedMaterialLastLineDelete),
                         [](const auto& info) {
                             switch (info.param) {
                             case Writer::PointsChooser: return std::string("PointsChooser");
                             case Writer::WorkerTimesChooser: return std::string("WorkerTimesChooser");
                             case Writer::ProductLookup: return std::string("ProductLookup");
                             case Writer::FileDelete: return std::string("FileDelete");
                             case Writer::LocalControlAdd: return std::string("LocalControlAdd");
                             case Writer::LocalControlDelete: return std::string("LocalControlDelete");
                             case Writer::PointDelete: return std::string("PointDelete");
                             case Writer::WorkerTimeDelete: return std::string("WorkerTimeDelete");
                             case Writer::MeasureDelete: return std::string("MeasureDelete");
                             case Writer::UsedMaterialGroupDelete: return std::string("UsedMaterialGroupDelete");
                             case Writer::UsedMaterialLastLineDelete:
                                 return std::string("UsedMaterialLastLineDelete");
                             }
                             return std::string();
                         });

} // namespace
