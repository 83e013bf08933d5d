// A delete is final on every record page: after the page's delete of one of
// several records and of its last one, each typed into first, the next save
// by any way a user starts it (Ctrl+S, the toolbar's Save, a navigation
// click, the close question's Yes) writes nothing back, whatever the form
// shows then.
#pragma once

#include "core/SeriesTables.h"
#include "entry/F_Startseite.h"
#include "entry/TreeMaker.h"
#include "entry/pages/RmmPage.h"
#include "tests/support/FixtureSeries.h"
#include "tests/support/QtPrinters.h"
#include "tests/support/WindowFixture.h"

#include <QAbstractButton>
#include <QTest>
#include <QToolButton>
#include <functional>
#include <gtest/gtest.h>

namespace deletedstays {

// Drives a table of record pages through every pairing of page, delete case and way of saving, and
// compares the database before and after the save. For each pairing, runPages() asks for the
// fixture series, applies the page's setup SQL, opens the page, types into a field, deletes the
// record and checks the count. seriesRows() then takes a snapshot, one of the four saves runs, and
// changes() must find no difference between that snapshot and the rows read again. The window, the
// session and the scripted answers are shared through the fixture, so each pass sets what it needs
// before it acts.
constexpr int kSeries = 2501098;

class DeletedStaysDeletedTest : public testsupport::WindowFixture {
protected:
    // The entry window goes first, then the start window, then whatever the base fixture holds.
    // Deleting a null F_Startseite does nothing, so this also suits a test that never made one,
    // and the reset to null leaves no dangling global for the next test.
    void TearDown() override
    {
        window.reset();
        delete F_Startseite;
        F_Startseite = nullptr;
        WindowFixture::TearDown();
    }

    // Every row of the series in every table but the header (whose change
    // date a save may move), each table's rows sorted.
    static QStringList seriesRows()
    {
        QStringList out;
        for (const kelpo::SeriesTable& t : kelpo::seriesTables()) {
            if (t.table == QLatin1String("ST_0000"))
                continue;
            // The two-string arg() fills %1 and %2 in one pass and the second arg() fills %3. For
            // table ST_5100 with series column ST_5101_MID this gives "SELECT * FROM ST_5100 WHERE
            // ST_5101_MID = 2501098".
            QStringList rows = testsupport::queryRows(
                QStringLiteral("SELECT * FROM %1 WHERE %2 = %3").arg(t.table, t.seriesColumn).arg(kSeries));
            // SQL promises no order without ORDER BY. changes() looks rows up by content, so the
            // sort only keeps the lists and a failure's output in a steady order.
            rows.sort();
            // The table name in front keeps equal rows of two tables apart.
            for (const QString& r : rows)
                out << t.table + QLatin1Char(':') + r;
        }
        return out;
    }

    // The rows `now` holds beyond `before` ("+") and lacks ("-").
    static QStringList changes(const QStringList& before, const QStringList& now)
    {
        // A row that was altered in place appears twice, as "+" with its new content and "-" with
        // its old. Rows are compared by presence, not by how often they occur, and two equal
        // states give an empty list.
        QStringList out;
        for (const QString& r : now)
            if (!before.contains(r))
                out << QLatin1Char('+') + r;
        for (const QString& r : before)
            if (!now.contains(r))
                out << QLatin1Char('-') + r;
        return out;
    }

    // Fills %1 with the series and returns the result as text, so a COUNT query yields a string
    // such as "1" and is compared with strings.
    static QString count(const QString& sql)
    {
        return testsupport::queryRows(QString(sql).arg(kSeries)).join(' ');
    }

    void click(const char* name) { QTest::mouseClick(child<QAbstractButton>(name), Qt::LeftButton); }

    // The names must equal the `what` texts of the page table and stand in the table's order,
    // because the closing check compares the list of pages run with `only` as a whole.
    void runPages(const QStringList& only);
};

// Runs the pages named in `only` through the table.
inline void DeletedStaysDeletedTest::runPages(const QStringList& only)
{
    using T = TTreeMaker;
    session.mAnalytic = true;
    // One row of the table below. Its SQL keeps the marker %1 until a pass fills in the series,
    // and two rows may share a node when one page holds two kinds of record.
    struct Page {
        const char* what;
        int node;
        // Must bring the page to two records as `count` sees them, since one is expected to remain
        // after the delete. An empty list means that the fixture already holds two.
        QStringList several;      // rows beside the fixture (%1 the series)
        // Must bring `count` to exactly one, so that the delete leaves 0. It is empty where the
        // fixture has just one.
        QStringList last;         // the rows that leave one record to delete
        QString count;            // the page's records (%1 the series)
        const char* typed;        // a field of the record, typed into before its delete
        bool onlyOne = false;     // the page holds one record at most
        std::function<void()> show = {};     // to the record deleted
        std::function<void()> remove = {};   // the delete; the toolbar's when unset
    };
    // Builds n inserts for activity 1, numbered from 1. Passing "%1" as the first argument puts
    // the marker back in its own place, so only %2 is filled here and the series can follow later.
    // For n = 2 the second statement ends in VALUES (%1, 1, 2, 1, 'Source 2').
    auto sources = [](int n) {
        QStringList out;
        for (int no = 1; no <= n; ++no)
            out << QStringLiteral("INSERT INTO ST_5100 (ST_5101_MID, ST_5105_AID, ST_5106_SEC_NO, "
                                  "ST_5161_SECSOURCE_TYPE, ST_5195_REM) VALUES (%1, 1, %2, 1, 'Source %2')")
                       .arg(QStringLiteral("%1"), QString::number(no));
        return out;
    };
    auto controls = [](int n) {
        // The measures as the page stores them (no code is NULL, a link
        // holds its activity's times): typed into, a measure's commit at
        // the delete of its control rewrites it unchanged.
        QStringList out{
            "UPDATE ST_4000 SET ST_4035_SEGREGATION = NULL, ST_4040_VENTILATION = NULL, ST_4041_EFF_VENT = NULL, "
            "ST_4050_FILTER_YN = NULL, ST_4055_RECIRC = NULL, ST_4076_WD = NULL, ST_4081_TEMP_DIM = NULL "
            "WHERE ST_4001_MID = %1",
            "UPDATE ST_5400 l SET ST_5425_AC_TIME_START = (SELECT ST_5025_AC_TIME_START FROM ST_5000 WHERE "
            "ST_5001_MID = l.ST_5401__MID AND ST_5005_AID = l.ST_5405_AID), ST_5426_AC_TIME_STOP = (SELECT "
            "ST_5026_AC_TIME_STOP FROM ST_5000 WHERE ST_5001_MID = l.ST_5401__MID AND ST_5005_AID = l.ST_5405_AID) "
            "WHERE ST_5401__MID = %1"};
        // These inserts follow the two updates, so controls(2) yields four statements and
        // controls(1) three. All of them belong to location 1 and measure 1 and differ in number
        // and remark only.
        for (int no = 1; no <= n; ++no)
            out << QStringLiteral("INSERT INTO ST_4100 (ST_4101_MID, ST_4102_PNO, ST_4103_LID, ST_4104_LCID, "
                                  "ST_4110_LC_ID_NO, ST_4120_LC_CODE, ST_4170_REM) VALUES (%1, 500, 1, 1, %2, "
                                  "'E1', 'Control %2')")
                       .arg(QStringLiteral("%1"), QString::number(no));
        return out;
    };
    // The running number serves as both ST_9004_VID and ST_9005_SORT, hence %2 twice: the second
    // insert reads VALUES (%1, 1, 1, 2, 2, 1012, 0.5).
    auto values = [](int n) {
        QStringList out;
        for (int vid = 1; vid <= n; ++vid)
            out << QStringLiteral("INSERT INTO ST_9000 (ST_9001_MID, ST_9002_MPID, ST_9003_SID, ST_9004_VID, "
                                  "ST_9005_SORT, ST_9021_VDE_CODE, ST_9044_S) VALUES (%1, 1, 1, %2, %2, 1012, 0.5)")
                       .arg(QStringLiteral("%1"), QString::number(vid));
        return out;
    };
    // The "used materials" row counts distinct activities, not lines. This line for activity 1
    // raises that count from one to two, while the last-record case needs no setup.
    const QString usedByActivity1 = QStringLiteral(
        "INSERT INTO ST_5300 (ST_5301_MID, ST_5305_AID, ST_5307_PRO, ST_5308_SORT) VALUES (%1, 1, 1000001, 1)");
    // Where a setup takes two deletes, the rows that carry the record's number in another table go
    // first, for example ST_5800 before ST_8000 for worker 2. The record is then removed with
    // nothing left pointing to it.
    const std::vector<Page> pages{
        {"locations", T::kLocations, {},
         {"DELETE FROM ST_4000 WHERE ST_4001_MID = %1 AND ST_4003_LID = 2",
          "DELETE FROM ST_2000 WHERE ST_2001_MID = %1 AND ST_2003_LID = 2"},
         "SELECT COUNT(*) FROM ST_2000 WHERE ST_2001_MID = %1", "M_2050"},
        {"samples", T::kSamples, {},
         {"DELETE FROM ST_3100 WHERE ST_3101_MID = %1 AND ST_3103_SID = 2",
          "DELETE FROM ST_3000 WHERE ST_3001_MID = %1 AND ST_3003_SID = 2"},
         "SELECT COUNT(*) FROM ST_3000 WHERE ST_3001_MID = %1", "M_3017"},
        {"sample points", T::kSamplePoints, {},
         {"DELETE FROM ST_3100 WHERE ST_3101_MID = %1 AND ST_3103_SID = 1 AND ST_3104_AID_LINK_RID = 2"},
         "SELECT COUNT(*) FROM ST_3100 WHERE ST_3101_MID = %1 AND ST_3103_SID = 1", "XED_3132"},
        {"measures", T::kRmm, {},
         {"DELETE FROM ST_5400 WHERE ST_5401__MID = %1 AND ST_5403_LID = 1 AND ST_5404_LCID = 2",
          "DELETE FROM ST_4000 WHERE ST_4001_MID = %1 AND ST_4003_LID = 1 AND ST_4004_LCID = 2"},
         "SELECT COUNT(*) FROM ST_4000 WHERE ST_4001_MID = %1 AND ST_4003_LID = 1", "M_4090"},
        {"local controls", T::kRmm, controls(2), controls(1),
         "SELECT COUNT(*) FROM ST_4100 WHERE ST_4101_MID = %1", "M_4170", false,
         [this] {
             auto* rmm = qobject_cast<kelpo::RmmPage*>(window->TS_4000);
             ASSERT_NE(rmm, nullptr);
             // Local controls share the node of the measures and sit on a tab of that page. The
             // tab must be in front before the pass types into M_4170.
             rmm->PC_4000->setCurrentWidget(rmm->Tab_4100_localcontrol);
         },
         [this] { click("SB_Delete_LocalControl"); }},
        {"activities", T::kActivities, {},
         {"DELETE FROM ST_5000 WHERE ST_5001_MID = %1 AND ST_5005_AID = 2"},
         "SELECT COUNT(*) FROM ST_5000 WHERE ST_5001_MID = %1", "M_5095"},
        {"secondary sources", T::kSecondSources, sources(2), sources(1),
         "SELECT COUNT(*) FROM ST_5100 WHERE ST_5101_MID = %1", "M_5195"},
        {"worker times", T::kWorkerTimes, {},
         {"DELETE FROM ST_5800 WHERE ST_5801_MID = %1 AND ST_5808_WID = 1 AND ST_5809_RID = 2"},
         "SELECT COUNT(*) FROM ST_5800 WHERE ST_5801_MID = %1 AND ST_5808_WID = 1", "M_5890"},
        {"workers", T::kWorkers, {},
         {"DELETE FROM ST_5800 WHERE ST_5801_MID = %1 AND ST_5808_WID = 2",
          "DELETE FROM ST_8000 WHERE ST_8001_MID = %1 AND ST_8008_WID = 2"},
         "SELECT COUNT(*) FROM ST_8000 WHERE ST_8001_MID = %1", "M_8090"},
        {"materials", T::kMaterials, {},
         {"DELETE FROM ST_5300 WHERE ST_5301_MID = %1 AND ST_5307_PRO = 1000002",
          "DELETE FROM ST_7000 WHERE ST_7001_MID = %1 AND ST_7007_PRODUCTID = 1000002"},
         "SELECT COUNT(*) FROM ST_7000 WHERE ST_7001_MID = %1", "E_7017"},
        {"used materials", T::kUsedMaterials, {usedByActivity1}, {},
         "SELECT COUNT(DISTINCT ST_5305_AID) FROM ST_5300 WHERE ST_5301_MID = %1", "XE_5320"},
        {"used material lines", T::kUsedMaterials, {},
         {"DELETE FROM ST_5300 WHERE ST_5301_MID = %1 AND ST_5307_PRO = 1000002"},
         "SELECT COUNT(*) FROM ST_5300 WHERE ST_5301_MID = %1", "XE_5320", false, {},
         [this] { click("SB_Delete_Material"); }},
        {"analysis values", T::kAnalysis, values(2), values(1),
         "SELECT COUNT(*) FROM ST_9000 WHERE ST_9001_MID = %1", "M_9019_1", false, {},
         [this] {
             // The button is looked up inside its own panel, after the panel itself has been
             // found.
             auto* panel = window->findChild<QWidget*>("P_Value_1");
             ASSERT_NE(panel, nullptr);
             QTest::mouseClick(panel->findChild<QAbstractButton*>("SB_Delete_Value_1"), Qt::LeftButton);
         }},
        {"premise", T::kPremise, {}, {}, "SELECT COUNT(*) FROM ST_1000 WHERE ST_1001_MID = %1", "XE_1106", true},
    };
    enum class Way { CtrlS, SaveButton, Navigation, CloseYes };
    const std::vector<std::pair<Way, const char*>> ways{
        {Way::CtrlS, "Ctrl+S"}, {Way::SaveButton, "toolbar Save"}, {Way::Navigation, "navigation click"},
        {Way::CloseYes, "close question Yes"}};
    // Collects the names that matched, for the comparison with `only` at the end.
    QStringList run;
    for (const Page& p : pages) {
        if (!only.contains(QLatin1String(p.what)))
            continue;
        run << QLatin1String(p.what);
        for (const bool last : {false, true}) {
            // A page whose only record is the one its setting leaves.
            if (!last && p.onlyOne)
                continue;
            for (const auto& [way, wayName] : ways) {
                SCOPED_TRACE(std::string(p.what) + (last ? ", its last record, " : ", one of several, ") + wayName);
                // Asked for in every pass, because the pass before has deleted records. The lambda
                // hands over the setup and fills in the series, so "ST_2001_MID = %1" becomes
                // "ST_2001_MID = 2501098".
                ASSERT_NO_FATAL_FAILURE(showFixtureSeries(kSeries, [&] {
                    for (const QString& sql : last ? p.last : p.several)
                        testsupport::supportExecute(sql.arg(kSeries));
                }));
                // Activity 1 is the one that the inserted secondary sources and the added material
                // line belong to. Both indexes are set before choose() opens the page.
                window->series.indexactivity = 1;
                window->series.lfdNrRelationTree = 0;
                ASSERT_NO_FATAL_FAILURE(choose(p.node));
                if (p.show)
                    p.show();
                // Leaves an unsaved edit on the very record about to be deleted, the state in
                // which a later save would have something to write back.
                typeText(child<QWidget>(p.typed), QStringLiteral("7"));
                msgs.clear();
                msgs.defaultAnswer = 0;   // every question confirmed
                // An unset std::function tests as false, which selects the toolbar's delete. An
                // ASSERT inside the lambda leaves only the lambda, so the wrapper is what ends
                // runPages() too.
                if (p.remove)
                    ASSERT_NO_FATAL_FAILURE(p.remove());
                else
                    window->SB_loeschen->click();
                // Read from the database before any save, which proves that the delete itself took
                // effect. Without it, a delete that did nothing would pass the comparison below.
                ASSERT_EQ(count(p.count), last ? QStringLiteral("0") : QStringLiteral("1")) << "deleted";
                msgs.clear();
                // Taken after the delete, so the delete's own changes are part of the baseline and
                // only the save's remain to be seen.
                const QStringList afterDelete = seriesRows();
                switch (way) {
                case Way::CtrlS:
                    ctrlS();
                    break;
                case Way::SaveButton:
                    window->SB_Speichern->click();
                    break;
                case Way::Navigation:
                    // The target must differ from the page shown, or there would be no leaving it.
                    // The rows above all lead to kMeasurement; the other branch serves a row for
                    // that node itself.
                    ASSERT_NO_FATAL_FAILURE(choose(p.node == T::kMeasurement ? T::kPremise : T::kMeasurement));
                    break;
                case Way::CloseYes:
                    // Only this way makes a start window, and it must exist before close() runs.
                    // It is deleted after the comparison; in the other ways that delete meets a
                    // null pointer.
                    F_Startseite = new TF_Startseite;
                    window->close();
                    break;
                }
                // Rows found here are printed with their table, so a record written back to
                // ST_5100 would show as "+ST_5100:" and its content.
                EXPECT_EQ(changes(afterDelete, seriesRows()), QStringList()) << "written by the save";
                delete F_Startseite;
                F_Startseite = nullptr;
            }
        }
    }
    // A name that matches no page would test nothing.
    EXPECT_EQ(run, only);
}

} // namespace deletedstays

