// The record pages inside the entry window on an opened fixture series: the
// window's New and Save reach the shown page's commit as they should, and
// pictures of the locations, premises and workers pages (written to
// $KELPO_TEST_ARTIFACTS when it is set).
#include "controls/TAlignStringGrid.h"
#include "entry/pages/LocationsPage.h"
#include "entry/pages/PremisesPage.h"
#include "entry/pages/WorkersPage.h"
#include "tests/support/FixtureSeries.h"
#include "tests/support/WindowFixture.h"

#include <QLabel>
#include <QPixmap>
#include <QTabWidget>
#include <QToolButton>
#include <gtest/gtest.h>

namespace {

// Runs one entry window through three record pages in a single test. The fixture class stores the
// series, alters its rows by SQL and only then opens it, so the counts and texts the test expects
// rest on those statements. The test then shows the locations, workers and premises pages in turn,
// calling the window's button handlers directly. Input and messages from one page are still there
// when the next is shown, so the order of the steps matters.
constexpr int kSeries = 2501002;

class RecordPagesTest : public testsupport::WindowFixture {
protected:
    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(WindowFixture::SetUp());
        showWindow(1280, QSize(1280, 900));

        testsupport::storeFixtureSeries(kSeries);
        // The literal 2501002 in the first statement must stay equal to kSeries, or the added
        // location falls outside the opened series.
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
            testsupport::supportExecute(QString::fromLatin1(sql));
        // Opened last, so that what the window reads already holds the rows changed above. A fatal
        // failure here makes GoogleTest skip the test body.
        ASSERT_NO_FATAL_FAILURE(openSeries(kSeries));
    }

    void showPage(QWidget* page)
    {
        window->PC_Eingabe->setCurrentWidget(page);
        window->load_tab(page);
    }

    void picture(const char* name)
    {
        const QString artifacts = qEnvironmentVariable("KELPO_TEST_ARTIFACTS");
        // An unset variable reads as an empty string, so an ordinary run writes no pictures.
        if (artifacts.isEmpty())
            return;
        QDir().mkpath(artifacts);
        window->grab().save(artifacts + QLatin1Char('/') + QLatin1String(name));
    }
};

TEST_F(RecordPagesTest, WindowCommandsReachTheShownPage)
{
    auto* locations = qobject_cast<kelpo::LocationsPage*>(window->TS_2000);
    showPage(locations);
    // The inserted location with ST_2003_LID 3 is the third; the grid adds its header row, giving
    // 4.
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
    // The text expected is "Plasterers", not the "Plasterer" that SetUp stored in ST_8021_JOBNAME.
    EXPECT_EQ(workers->M_8022->toPlainText(), "Plasterers");
    picture("entry_TS_8000.png");
    workers->XE_8020->setText(QStringLiteral("P-17"));
    window->SB_SpeichernClick(window->SB_Speichern);
    // Read back from the database, because the field alone would show P-17 even if nothing had
    // been written.
    EXPECT_EQ(testsupport::queryRows(QStringLiteral("SELECT ST_8020_WNO FROM ST_8000 WHERE ST_8001_MID = 2501002 "
                                                    "AND ST_8008_WID = 1")),
              QStringList{"P-17"});

    auto* premises = qobject_cast<kelpo::PremisesPage*>(window->TS_1000);
    showPage(premises);
    // A header and the premises 500, 501 and 502 of BAS_1100: 500 was only updated in SetUp, the
    // other two were inserted.
    EXPECT_EQ(premises->ASG_BAS_1100->RowCount(), 4);
    picture("entry_TS_1000_master.png");
    // The test never clears msgs, so a message recorded on an earlier page fails it here too.
    EXPECT_TRUE(msgs.shown.isEmpty()) << msgs.lastText().toStdString();
}

} // namespace
