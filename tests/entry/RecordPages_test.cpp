// The record pages inside the entry window on an opened fixture series: the
// window's New and Save reach the shown page's commit as they should, and
// pictures of the locations, premises and workers pages (written to
// $KELPO_TEST_ARTIFACTS when it is set).
#include "controls/TAlignStringGrid.h"
#include "controls/TXEdit.h"
#include "core/KelpoSession.h"
#include "core/Meldung.h"
#include "core/NDM.h"
#include "core/Uebersetzer.h"
#include "entry/F_start.h"
#include "entry/pages/LocationsPage.h"
#include "entry/pages/PremisesPage.h"
#include "entry/pages/SeriesPage.h"
#include "entry/pages/WorkersPage.h"
#include "platform/Messenger.h"
#include "tests/support/DbTestHelpers.h"
#include "tests/support/FixtureSeries.h"
#include "tests/support/TestDatabase.h"

#include <QDir>
#include <QFile>
#include <QLabel>
#include <QPixmap>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QToolButton>
#include <gtest/gtest.h>

namespace {

constexpr int kSeries = 2501002;

class RecordPagesTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        oldHome = qgetenv("KELPO_HOME");
        home = dir.path() + QStringLiteral("/home");
        QDir().mkpath(home + QStringLiteral("/database"));
        ASSERT_TRUE(QFile::copy(db.path(), homeDb()));
        QFile::setPermissions(homeDb(), QFile::ReadOwner | QFile::WriteOwner);
        qputenv("KELPO_HOME", home.toUtf8());
        if (!NDM)
            NDM = new TNDM;
        Session = &session;
        session.userid = 1;
        session.user_anmel = 1;
        if (!F_meldung)
            F_meldung = new TF_meldung;

        window = std::make_unique<TF_start>();
        F_start = window.get();
        TUebersetzer loader;
        liste_uebersetzungen_80000 = loader.ermittel_Liste(&NDM->IBTable_label, 1, 80000);
        liste_uebersetzungen_90000 = loader.ermittel_Liste(&NDM->IBTable_label, 1, 90000);
        window->setScreenWidth(1280);
        window->resize(1280, 900);
        window->show();

        testsupport::storeFixtureSeries(kSeries);
        for (const char* sql :
             {"INSERT INTO ST_2000 (ST_2001_MID, ST_2002_PID, ST_2003_LID, ST_2004_LOCATIONKIND, ST_2005_LOCATION, "
              "ST_2020_VOLUMNE) VALUES (2501002, 500, 3, 1, 'Packing hall', '1200')",
              "INSERT INTO BAS_1100 (BAS_1102_PID, BAS_1103_IID, BAS_1104_PREMISE, BAS_1107_PLACE, "
              "BAS_1123_BRANCHCODE, BAS_1142_ID_SECRET) VALUES (501, 1, 'Cement works', 'Lyon', '23.51', 0)",
              "INSERT INTO BAS_1100 (BAS_1102_PID, BAS_1103_IID, BAS_1104_PREMISE, BAS_1107_PLACE, "
              "BAS_1123_BRANCHCODE, BAS_1142_ID_SECRET) VALUES (502, 1, 'Plaster shop', 'Graz', '43.31', 0)",
              "UPDATE BAS_1100 SET BAS_1107_PLACE = 'Bremen', BAS_1123_BRANCHCODE = '23.61' "
              "WHERE BAS_1102_PID = 500",
              "UPDATE ST_8000 SET ST_8022_JOBCODE = '7123', ST_8021_JOBNAME = 'Plasterer' WHERE ST_8008_WID = 1",
              "UPDATE ST_8000 SET ST_8022_JOBCODE = '8114', ST_8021_JOBNAME = 'Kiln operator' "
              "WHERE ST_8008_WID = 2"})
            NDM->IBDb1.executeImmediate(QString::fromLatin1(sql));
        auto* series = qobject_cast<kelpo::SeriesPage*>(window->TS_0000);
        series->XE_messserie->setText(QString::number(kSeries));
        series->XE_messserieExit();
        ASSERT_EQ(window->series.messserieNr, QString::number(kSeries));
    }
    void TearDown() override
    {
        window.reset();
        F_start = nullptr;
        NDM->disconnect();
        Session = nullptr;
        liste_uebersetzungen_80000.clear();
        liste_uebersetzungen_90000.clear();
        liste_uebersetzungen_formular.clear();
        qputenv("KELPO_HOME", oldHome);
    }

    QString homeDb() const { return home + QStringLiteral("/database/kelpo.fdb"); }

    void showPage(QWidget* page)
    {
        window->PC_Eingabe->setCurrentWidget(page);
        window->load_tab(page);
    }

    void picture(const char* name)
    {
        const QString artifacts = qEnvironmentVariable("KELPO_TEST_ARTIFACTS");
        if (artifacts.isEmpty())
            return;
        QDir().mkpath(artifacts);
        window->grab().save(artifacts + QLatin1Char('/') + QLatin1String(name));
    }

    QByteArray oldHome;
    testsupport::TestDatabase db;
    QTemporaryDir dir;
    QString home;
    TKelpoSession session;
    kelpo::ScriptedMessenger msgs;
    std::unique_ptr<TF_start> window;
};

TEST_F(RecordPagesTest, WindowCommandsReachTheShownPage)
{
    auto* locations = qobject_cast<kelpo::LocationsPage*>(window->TS_2000);
    showPage(locations);
    ASSERT_EQ(window->series.liste_locations.size(), 3u);
    EXPECT_EQ(locations->ASG_2000->RowCount(), 4) << "header and three lines";
    picture("entry_TS_2000.png");

    // The window's New is the series' and the premise's: here it does nothing.
    locations->XE_2005->setText(QStringLiteral("Hall, east"));
    window->SB_neueClick(window->SB_neue);
    EXPECT_EQ(locations->XE_2005->text(), "Hall, east");

    // Save commits the shown worker first, then writes.
    auto* workers = qobject_cast<kelpo::WorkersPage*>(window->TS_8000);
    showPage(workers);
    ASSERT_EQ(window->series.liste_workers.size(), 2u);
    EXPECT_EQ(workers->M_8022->toPlainText(), "Plasterers");
    picture("entry_TS_8000.png");
    workers->XE_8020->setText(QStringLiteral("P-17"));
    window->SB_SpeichernClick(window->SB_Speichern);
    EXPECT_EQ(testsupport::queryRows(QStringLiteral("SELECT ST_8020_WNO FROM ST_8000 WHERE ST_8001_MID = 2501002 "
                                                    "AND ST_8008_WID = 1")),
              QStringList{"P-17"});

    auto* premises = qobject_cast<kelpo::PremisesPage*>(window->TS_1000);
    showPage(premises);
    EXPECT_EQ(premises->ASG_BAS_1100->RowCount(), 4);
    picture("entry_TS_1000_master.png");
    EXPECT_TRUE(msgs.shown.isEmpty()) << msgs.lastText().toStdString();
}

} // namespace
