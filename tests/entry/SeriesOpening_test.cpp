// The series page inside the entry window against a demo database: the
// header save of a new series, a header the database refuses, reopening from
// the overview and the work-status rule of opening.
#include "controls/DateTimeValue.h"
#include "controls/TAlignStringGrid.h"
#include "controls/TDateEdit.h"
#include "entry/F_Startseite.h"
#include "entry/FieldValues.h"
#include "entry/TreeMaker.h"
#include "core/TreeModel.h"
#include "controls/TreeView.h"
#include "entry/pages/PremisesPage.h"
#include "entry/ComboBox.h"
#include "entry/pages/RmmPage.h"
#include "platform/Abort.h"
#include "platform/FbAttachment.h"
#include "tests/support/FixtureSeries.h"
#include "tests/support/QtPrinters.h"
#include "tests/support/WindowFixture.h"

#include <QDate>
#include <QLabel>
#include <QPixmap>
#include <QPlainTextEdit>
#include <QTabWidget>
#include <QTest>
#include <QToolButton>
#include <functional>
#include <gtest/gtest.h>

namespace {

// Drives the real entry window and checks each step in three places: the page's fields, the
// window's series state and the rows in the database. The fixture adds little to its base: show()
// brings the window up and hands back the series page, saveNewSeries() fills the two inputs a new
// series needs and saves, and expectedId() computes the number that save must produce. The tests
// call show() before they touch a page, then open, save, delete or step, and read the tables back
// with plain SQL. Collected messages count as results too, so tests clear them before the step
// they judge.
class SeriesOpeningTest : public testsupport::WindowFixture {
protected:
    // The reference stays usable for the whole test because the page belongs to the window; tests
    // keep it while series are opened, replaced and deleted on it.
    kelpo::SeriesPage& show()
    {
        showWindow();
        return seriesPage();
    }

    // A new series of today with running number 7, saved with the button.
    void saveNewSeries(kelpo::SeriesPage& p)
    {
        // The page must be in the new-series state, with the running number field shown. Date and
        // running number both go into the series number, which expectedId() rebuilds from the same
        // current date.
        p.DE_0042->setDatum(kelpo::fromQDate(QDate::currentDate()));
        p.XE_0001->setText(QStringLiteral("7"));
        // Calls the handler directly instead of clicking, so an exception from the save reaches
        // the caller without passing through Qt's signal dispatch. RefusedHeaderStopsTheSave
        // relies on this.
        window->SB_SpeichernClick(window->SB_Speichern);
    }

    // Builds the number by shifting decimal places: two digits of year, three of institute, two
    // for a fixed 1, two for the running number 7. In 2025 with institute 1: 25 * 1000 + 1 =
    // 25001, then 2500101, then 250010107. The digit groups hold only while the institute stays
    // below 1000.
    QString expectedId() const
    {
        const int yy = QDate::currentDate().year() % 100;
        return QString::number(((yy * 1000 + window->series.institut) * 100 + 1) * 100 + 7);
    }

    // Counts the root as well, so a new series without children gives 1 and a saved one without
    // records gives 6. The cast keeps comparisons with plain int literals free of signed/unsigned
    // mixing.
    int shownNodes() const { return int(window->Tree1->shownNodes().size()); }
};

// Runs one series through save, New, reopening and the status rule in sequence. Later parts depend
// on the single row stored by the first, which is why their statements need no WHERE clause.
TEST_F(SeriesOpeningTest, NewSeriesSavedOverviewedAndReopened)
{
    kelpo::SeriesPage& p = show();
    ASSERT_TRUE(p.XE_0001->isVisible());
    ASSERT_EQ(shownNodes(), 1);
    saveNewSeries(p);

    const QString id = expectedId();
    // Columns come back joined by a bar, one string per row. The query has no WHERE, so a second
    // row stored by mistake would fail the comparison too.
    EXPECT_EQ(testsupport::queryRows(QStringLiteral("SELECT ST_0001_MEASUREID, ST_0025_STATUS_WORK, "
                                                    "ST_0020_BLOCKINGID, ST_0003_USERID FROM ST_0000")),
              QStringList{id + QStringLiteral("|10|0|1")});
    // Reports each unexpected message with its text, which says more on failure than a count
    // would.
    for (const auto& m : msgs.shown) ADD_FAILURE() << m.text.toStdString();
    EXPECT_EQ(p.XE_messserie->text(), id);
    EXPECT_TRUE(p.XE_messserie->isVisible());
    EXPECT_FALSE(p.XE_0001->isVisible());
    EXPECT_EQ(shownNodes(), 6) << "the root's five children";
    // A blank status marks a series just saved here; the same series shows 'A' once it has been
    // opened again further down.
    EXPECT_EQ(window->series.status, QLatin1Char(' '));
    ASSERT_TRUE(p.ASG_0000->isVisible());
    // Cells takes the column first, then the row. Row 0 is skipped throughout these tests, so row
    // 1 is the first series listed.
    EXPECT_EQ(p.ASG_0000->Cells(0, 1), id);

    // Another series first, then the saved one again from the overview.
    window->SB_neueClick(window->SB_neue);
    // New has to empty the number here; otherwise the later check that the double click set it
    // would prove nothing.
    EXPECT_TRUE(window->series.messserieNr.isEmpty());
    p.fill_ASG_0000();
    p.ASG_0000->setRow(1);
    // Emits the grid's signal without a mouse event, so the selected row set just before decides
    // which series opens. The route through a real double click is covered in
    // AHeaderSaveStoresWhatIsTypedInTheSeriesShown.
    emit p.ASG_0000->OnDblClick();
    EXPECT_EQ(window->series.status, QLatin1Char('A'));
    EXPECT_EQ(window->series.messserieNr, id);
    EXPECT_EQ(p.XE_messserie->text(), id);
    EXPECT_EQ(shownNodes(), 6);
    auto* premises = qobject_cast<kelpo::PremisesPage*>(window->TS_1000);
    EXPECT_EQ(premises->L_Betrieb_lfd->text(), QStringLiteral("0")) << "the premises loader ran";

    // The work status decides, compared as text.
    const struct {
        const char* status;
        bool opens;
    } cases[] = {{"59", true}, {"60", false}, {"9", false}, {"100", true}};
    for (const auto& c : cases) {
        testsupport::supportExecute(QStringLiteral("UPDATE ST_0000 SET ST_0025_STATUS_WORK = '%1'").arg(c.status));
        msgs.clear();
        // A marker that shows whether the load touched the page: an opened series overwrites it
        // with the row's empty code, a refused one must leave it standing.
        p.XE_0010->setText(QStringLiteral("kept"));
        // Both the field and the series state are set again in every round, because a refused load
        // empties them and the next case would otherwise start without a number.
        p.XE_messserie->setText(id);
        window->series.messserieNr = id;
        EXPECT_EQ(p.load_0000(), c.opens) << c.status;
        if (c.opens) {
            EXPECT_TRUE(msgs.shown.isEmpty()) << c.status;
            EXPECT_TRUE(p.XE_0010->text().isEmpty()) << c.status;
        } else {
            // Fatal on purpose: the text check that follows reads the last message and needs one
            // to exist.
            ASSERT_EQ(msgs.shown.size(), 1) << c.status;
            // Compares with the entry of the translation list instead of a literal, so a changed
            // wording does not break the test.
            EXPECT_EQ(msgs.lastText(), liste_uebersetzungen_90000.value(52).text);
            EXPECT_EQ(p.XE_0010->text(), QStringLiteral("kept")) << c.status;
            EXPECT_TRUE(p.XE_messserie->text().isEmpty()) << c.status;
            EXPECT_TRUE(window->series.messserieNr.isEmpty()) << c.status;
        }
    }

    // A header without a status gets the one the rules give: a Save with
    // nothing typed stores it.
    testsupport::supportExecute(QStringLiteral("UPDATE ST_0000 SET ST_0025_STATUS_WORK = NULL"));
    // The status cases left the page in whatever state the last one gave, so the series is opened
    // afresh through the field's exit handler before the save.
    window->series.messserieNr = id;
    p.XE_messserie->setText(id);
    p.XE_messserieExit();
    // Drops what the opening may have reported, so that the check after the click judges the save
    // alone.
    msgs.clear();
    window->SB_Speichern->click();
    EXPECT_TRUE(msgs.shown.isEmpty()) << msgs.lastText().toStdString();
    // The stored "10" is the same status a brand new series received at the start of this test.
    EXPECT_EQ(testsupport::queryRows(QStringLiteral("SELECT ST_0025_STATUS_WORK FROM ST_0000")), QStringList{"10"});
}

TEST_F(SeriesOpeningTest, DeletedSeriesLeavesTheNewSeriesStateOfAFreshStart)
{
    kelpo::SeriesPage& p = show();
    // Remembered before the save, and required to be non-empty, so that finding the same text
    // after the delete means it was restored and not merely blank both times.
    const QString prefix = p.E_year_institute->text();
    ASSERT_FALSE(prefix.isEmpty());
    saveNewSeries(p);
    ASSERT_EQ(window->series.messserieNr, expectedId());

    msgs.clear();
    window->SB_loeschenClick(window->SB_loeschen);
    EXPECT_TRUE(testsupport::queryRows(QStringLiteral("SELECT ST_0001_MEASUREID FROM ST_0000")).isEmpty());
    EXPECT_TRUE(p.E_year_institute->isVisible());
    EXPECT_EQ(p.E_year_institute->text(), prefix);
    EXPECT_TRUE(p.XE_0001->isVisible());
    EXPECT_TRUE(p.XE_0001->text().isEmpty());
    EXPECT_FALSE(p.XE_messserie->isVisible());
    // 'N' is what makes the next save an insert. The second save below depends on it, since the
    // deleted row can no longer be updated.
    EXPECT_EQ(window->series.status, QLatin1Char('N'));
    EXPECT_EQ(shownNodes(), 1);

    // And a new series is saved from there.
    msgs.clear();
    // Uses the same date and running number as the deleted series, so the same number must be free
    // again and end up as the only row.
    saveNewSeries(p);
    for (const auto& m : msgs.shown) ADD_FAILURE() << m.text.toStdString();
    EXPECT_EQ(testsupport::queryRows(QStringLiteral("SELECT ST_0001_MEASUREID FROM ST_0000")), QStringList{expectedId()});
    EXPECT_EQ(window->series.messserieNr, expectedId());
}

// The overview shows what is stored when the series page is shown: a series
// another workstation stored meanwhile is listed without New or Cancel.
TEST_F(SeriesOpeningTest, TheOverviewShowsASeriesStoredElsewhereWhenThePageIsShown)
{
    // Stays open through both cases. The checks at the end of each round make sure that refreshing
    // the list neither switches the series nor moves the marked row away from it.
    constexpr int kA = 2501002;
    kelpo::SeriesPage& p = show();
    testsupport::storeFixtureSeries(kA);
    openSeries(kA);
    struct Case {
        const char* how;
        int mid;
        int before;   // the page shown before the Measurement node is clicked
    };
    // Each case stores a different number, so the second cannot pass on the row the first one
    // added. In the second case the Measurement page is already in front, so the click changes no
    // page and must still refresh the list.
    const Case cases[] = {
        {"from another page", 2501005, TTreeMaker::kPremise},
        {"clicked again on the page itself", 2501006, TTreeMaker::kMeasurement},
    };
    // Reads the grid anew on each call, from row 1 on, and trims the cells so that padding does
    // not matter in the comparison.
    auto listed = [&p] {
        QStringList out;
        for (int r = 1; r < p.ASG_0000->RowCount(); ++r)
            out << p.ASG_0000->Cells(0, r).trimmed();
        return out;
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.how);
        // A fatal failure inside a helper only returns from that helper; this wrapper ends the
        // test as well, instead of letting it go on from the wrong page.
        ASSERT_NO_FATAL_FAILURE(choose(c.before));
        {
            // A separate attachment plays the other workstation, so the window's own save path
            // takes no part in storing the row. The block closes it before the page is shown
            // again.
            fb::Attachment other;
            other.attach({homeDb(), QStringLiteral("KELPO_ADMIN"), QString(), QStringLiteral("UTF8"), 3});
            other.executeImmediate(QStringLiteral("INSERT INTO ST_0000 (ST_0001_MEASUREID, ST_0002_INSTITUTEID, "
                                                  "ST_0003_USERID, ST_0025_STATUS_WORK) VALUES (%1, 1, 1, '10')")
                                       .arg(c.mid));
            other.disconnect();
        }
        ASSERT_NO_FATAL_FAILURE(choose(TTreeMaker::kMeasurement));
        EXPECT_TRUE(listed().contains(QString::number(c.mid))) << listed().join(' ').toStdString();
        // Looks at the row the grid has selected, not at a fixed index, because the list grows by
        // one in every round.
        EXPECT_EQ(p.ASG_0000->Cells(0, p.ASG_0000->Row()).trimmed(), QString::number(kA)) << "the open series marked";
        EXPECT_EQ(window->series.messserieNr, QString::number(kA));
    }
    EXPECT_TRUE(msgs.shown.isEmpty()) << msgs.lastText().toStdString();
}

TEST_F(SeriesOpeningTest, RefusedHeaderStopsTheSave)
{
    // The trigger raises on every insert into the header table but leaves updates alone. The
    // refusal therefore comes from the database itself, after the page's input has been accepted.
    changeDatabase({QStringLiteral("CREATE EXCEPTION E_NO_SERIES 'no new series'"),
                    QStringLiteral("CREATE TRIGGER T_NO_SERIES FOR ST_0000 BEFORE INSERT AS "
                                   "BEGIN EXCEPTION E_NO_SERIES; END")});
    kelpo::SeriesPage& p = show();
    // The error has to leave the save handler, so that nothing after the header save runs, and the
    // user must still see exactly one message.
    EXPECT_THROW(saveNewSeries(p), kelpo::SaveError);
    ASSERT_EQ(msgs.shown.size(), 1);
    // The text of the database exception must reach the user inside the message; other wording
    // around it is allowed.
    EXPECT_TRUE(msgs.lastText().contains(QStringLiteral("no new series")));
    EXPECT_TRUE(testsupport::queryRows(QStringLiteral("SELECT ST_0001_MEASUREID FROM ST_0000")).isEmpty());
    // Still a new series: its next save inserts it, never updates a row.
    EXPECT_EQ(window->series.status, QLatin1Char('N'));
    EXPECT_TRUE(window->series.messserieNr.isEmpty());
    EXPECT_TRUE(p.XE_0001->isVisible());
    EXPECT_FALSE(p.XE_messserie->isVisible());
    EXPECT_EQ(shownNodes(), 1) << "no tree children";
}

TEST_F(SeriesOpeningTest, FixtureSeriesOpenedAndReplaced)
{
    kelpo::SeriesPage& p = show();
    constexpr int kA = 2501002;
    constexpr int kB = 2501003;
    testsupport::storeFixtureSeries(kA);
    // Premises 600 and 601 belong to institute 2 and differ in the secret flag, for the grid
    // check. Series B gets two links: premise 700, which has no master row, as run 1, and premise
    // 500 as run 2.
    for (const char* sql :
         {"INSERT INTO BAS_1100 (BAS_1102_PID, BAS_1103_IID, BAS_1104_PREMISE, BAS_1142_ID_SECRET) "
          "VALUES (600, 2, 'Foreign secret', 1)",
          "INSERT INTO BAS_1100 (BAS_1102_PID, BAS_1103_IID, BAS_1104_PREMISE, BAS_1142_ID_SECRET) "
          "VALUES (601, 2, 'Foreign public', 0)",
          "INSERT INTO ST_0000 (ST_0001_MEASUREID, ST_0002_INSTITUTEID, ST_0003_USERID, ST_0025_STATUS_WORK) "
          "VALUES (2501003, 1, 1, '10')",
          "INSERT INTO ST_1000 (ST_1001_MID, ST_1002_PID, ST_1003_PREMRUN, ST_1020_PREMSIZE) "
          "VALUES (2501003, 700, 1, '40 staff')",
          "INSERT INTO ST_1000 (ST_1001_MID, ST_1002_PID, ST_1003_PREMRUN) VALUES (2501003, 500, 2)"})
        testsupport::supportExecute(QString::fromLatin1(sql));

    p.XE_messserie->setText(QString::number(kA));
    p.XE_messserieExit();
    auto* premises = qobject_cast<kelpo::PremisesPage*>(window->TS_1000);
    EXPECT_EQ(window->series.status, QLatin1Char('A'));
    EXPECT_EQ(window->L_aktuell_Premise->text(), QStringLiteral("Demo works"));
    EXPECT_EQ(premises->XE_1002->text(), QStringLiteral("500"));
    EXPECT_EQ(premises->XE_1104->text(), QStringLiteral("Demo works"));
    EXPECT_EQ(premises->L_Betrieb_lfd->text(), QStringLiteral("1"));
    // isVisibleTo asks whether the panel would show if its page did. isVisible would be false
    // whenever another tab is in front. The panel is hidden for A's single link and shown for B's
    // two.
    EXPECT_FALSE(premises->P_B_Lfd_Nr->isVisibleTo(premises));
    // The count is 1 root, 5 areas and 7 nodes for the kinds of records the fixture series holds.
    EXPECT_EQ(shownNodes(), 13) << "root, five areas, locations, workers, used materials, worker times, RMM, "
                                   "sample points and second sources";
    QStringList grid;
    for (int r = 1; r < premises->ASG_BAS_1100->RowCount(); ++r)
        grid << premises->ASG_BAS_1100->Cells(0, r);
    // Sorted because only the set of premises matters here, not the order the grid lists them in.
    // 600 must be missing: foreign and secret. 601 is foreign but public, so it stays.
    grid.sort();
    EXPECT_EQ(grid, QStringList({"500", "601"})) << "no foreign confidential premise";

    const QString artifacts = qEnvironmentVariable("KELPO_TEST_ARTIFACTS");
    // Pictures are written only when the environment variable names a folder. The block ends on
    // the series page, so the second half starts from the same page with or without it.
    if (!artifacts.isEmpty()) {
        QDir().mkpath(artifacts);
        window->resize(1280, 900);
        window->PC_Eingabe->setCurrentWidget(window->TS_0000);
        p.fill_ASG_0000();
        window->grab().save(artifacts + QStringLiteral("/entry_TS_0000.png"));
        window->PC_Eingabe->setCurrentWidget(window->TS_1000);
        window->grab().save(artifacts + QStringLiteral("/entry_TS_1000.png"));
        window->PC_Eingabe->setCurrentWidget(window->TS_0000);
    }

    // B: two premise links, the first without a master row.
    p.XE_messserie->setText(QString::number(kB));
    p.XE_messserieExit();
    EXPECT_EQ(window->series.messserieNr, QString::number(kB));
    EXPECT_TRUE(window->L_aktuell_Premise->text().isEmpty());
    // Premise 700 comes first because its link has run number 1. Its name stays empty for want of
    // a master row, while the staff size is filled from the link.
    EXPECT_EQ(premises->XE_1002->text(), QStringLiteral("700"));
    EXPECT_TRUE(premises->XE_1104->text().isEmpty());
    EXPECT_EQ(premises->XE_1020->text(), QStringLiteral("40 staff")) << "the link's own copy";
    EXPECT_TRUE(premises->P_B_Lfd_Nr->isVisibleTo(premises));
    EXPECT_EQ(window->series.liste_Premise.size(), 2u);
    EXPECT_TRUE(p.XE_0010->text().isEmpty()) << "A's internal code is gone";
    // Series B has no activities, so whatever is still found in the list or in the second tree
    // would be left over from A.
    EXPECT_TRUE(window->series.liste_activity.empty());
    EXPECT_TRUE(window->Tree2->root()->children().empty());
}

// The login user is 1. A series of user 7 opened and saved keeps user 7;
// the premise master row saved with it, and a new series afterwards, are
// stored under the login user.
TEST_F(SeriesOpeningTest, AnotherUsersSeriesKeepsItsCreatorAndNewRowsTakeTheLoginUser)
{
    kelpo::SeriesPage& p = show();
    constexpr int kA = 2501002;
    testsupport::storeFixtureSeries(kA);
    // User 7 differs from the login user 1, so each later check can tell a kept creator from an
    // overwritten one. The premise master row gets the same 7 below.
    testsupport::supportExecute(QStringLiteral("UPDATE ST_0000 SET ST_0003_USERID = 7"));
    NDM->IBDb1.executeImmediate(QStringLiteral("UPDATE BAS_1100 SET BAS_1140_USED = 7 WHERE BAS_1102_PID = 500"));
    openSeries(kA);
    EXPECT_EQ(session.userid, 1) << "opening a series leaves the login user";

    // The same Save button serves every page, so the page in front has to be chosen first: here
    // the header, further down the premise.
    window->PC_Eingabe->setCurrentWidget(window->TS_0000);
    p.XE_0010->setText(QStringLiteral("changed"));
    window->SB_SpeichernClick(window->SB_Speichern);
    EXPECT_EQ(testsupport::queryRows(QStringLiteral("SELECT ST_0003_USERID, ST_0010_INTERN_CODE FROM ST_0000 "
                                                    "WHERE ST_0001_MEASUREID = %1").arg(kA)),
              QStringList{QStringLiteral("7|changed")});

    auto* premises = qobject_cast<kelpo::PremisesPage*>(window->TS_1000);
    window->PC_Eingabe->setCurrentWidget(premises);
    ASSERT_EQ(premises->XE_1002->text(), QStringLiteral("500"));
    premises->XE_1107->setText(QStringLiteral("Lyon"));
    window->SB_SpeichernClick(window->SB_Speichern);
    // The master row changes hands: the 7 set above becomes 1 together with the new place, unlike
    // the header, which kept its 7.
    EXPECT_EQ(testsupport::queryRows(QStringLiteral("SELECT BAS_1140_USED, BAS_1107_PLACE FROM BAS_1100 "
                                                    "WHERE BAS_1102_PID = 500")),
              QStringList{QStringLiteral("1|Lyon")});

    window->PC_Eingabe->setCurrentWidget(window->TS_0000);
    window->SB_neueClick(window->SB_neue);
    saveNewSeries(p);
    EXPECT_EQ(testsupport::queryRows(QStringLiteral("SELECT ST_0003_USERID FROM ST_0000 WHERE ST_0001_MEASUREID = ")
                                     + expectedId()),
              QStringList{QStringLiteral("1")});
    // Asked again after the new series was saved, to show that the later save did not reach back
    // to the first series.
    EXPECT_EQ(testsupport::queryRows(QStringLiteral("SELECT ST_0003_USERID FROM ST_0000 WHERE ST_0001_MEASUREID = %1")
                                         .arg(kA)),
              QStringList{QStringLiteral("7")});
    EXPECT_EQ(session.userid, 1);
    for (const auto& m : msgs.shown)
        ADD_FAILURE() << m.text.toStdString();
}

// A header save goes to the series shown, whatever the number fields held
// before: a running number typed after New and left behind by an open from
// the overview, or a save refused for a missing date.
TEST_F(SeriesOpeningTest, AHeaderSaveStoresWhatIsTypedInTheSeriesShown)
{
    kelpo::SeriesPage& p = show();
    constexpr int kA = 2501002;
    testsupport::storeFixtureSeries(kA);
    window->PC_Eingabe->setCurrentWidget(window->TS_0000);
    // Sends a real mouse click to the button, so the typed text takes the same route to the save
    // as a user's input does.
    auto save = [&] { QTest::mouseClick(window->SB_Speichern, Qt::LeftButton); };

    // The cases run one after the other on the same window and series. An ASSERT inside one of
    // these functions leaves only that function, not the test.
    const struct {
        const char* what;
        std::function<void()> before;
    } cases[] = {
        {"a running number typed, then an open from the overview",
         [&] {
             // Leaves a 9 in the running number field of a new series and then opens a stored one.
             // The later check finds a single row, so the 9 must not have produced a second
             // series.
             window->SB_neue->click();
             p.XE_0001->setFocus();
             QTest::keyClicks(p.XE_0001, QStringLiteral("9"));
             p.fill_ASG_0000();
             p.ASG_0000->setRow(1);
             ASSERT_EQ(p.ASG_0000->Cells(0, 1), QString::number(kA));
             // The event goes to the viewport, since that is the widget of a scroll area that
             // receives mouse input on the cells.
             QTest::mouseDClick(p.ASG_0000->viewport(), Qt::LeftButton, {}, p.ASG_0000->CellRect(0, 1).center());
         }},
        {"a save refused for its missing date",
         [&] {
             // Provokes the refusal by emptying the date, then puts a valid one back so that the
             // next save can go through.
             p.DE_0042->setDatum(kelpo::EmptyDateTime);
             save();
             ASSERT_EQ(msgs.shown.size(), 1u);
             EXPECT_EQ(msgs.lastText(), liste_uebersetzungen_90000.value(73).text);
             p.DE_0042->setDatum(kelpo::fromQDate(QDate(2025, 3, 2)));
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        msgs.clear();
        c.before();
        // Cleared a second time because the refused save has left its expected message, which must
        // not count against the save that follows.
        msgs.clear();
        // The text differs per case, so the second cannot pass on what the first one stored.
        const QString code = QStringLiteral("typed, %1").arg(c.what);
        p.XE_0010->setFocus();
        // Selecting everything first makes the typing replace the old code; otherwise it would be
        // added to it.
        p.XE_0010->selectAll();
        QTest::keyClicks(p.XE_0010, code);
        save();
        for (const auto& m : msgs.shown)
            ADD_FAILURE() << m.text.toStdString();
        EXPECT_EQ(p.XE_0010->text(), code);
        EXPECT_EQ(testsupport::queryRows(QStringLiteral("SELECT ST_0001_MEASUREID, ST_0010_INTERN_CODE FROM ST_0000")),
                  QStringList{QStringLiteral("%1|%2").arg(kA).arg(code)});
    }
}

TEST_F(SeriesOpeningTest, ClickingAnActivityTreeNodeOpensItsPageAtItsRecord)
{
    kelpo::SeriesPage& p = show();
    constexpr int kA = 2501002;
    testsupport::storeFixtureSeries(kA);
    p.XE_messserie->setText(QString::number(kA));
    p.XE_messserieExit();
    kelpo::TreeModel& tree2 = *window->Tree2->model();
    // Finds the first node whose first line starts with the given label. The closing bracket
    // belongs to the prefix: "[2] " does not match "[2.1] ".
    auto nodeOf = [&](const QString& prefix) {
        return tree2.findFirst([&](const kelpo::TreeNode& n) { return n.firstLine().startsWith(prefix); });
    };

    // A measure of location 2 under activity 1.
    kelpo::TreeNode* measure = nodeOf(QStringLiteral("[2.1] "));
    ASSERT_NE(measure, nullptr);
    window->Tree2ClickShape(measure);
    EXPECT_EQ(window->PC_Eingabe->currentWidget(), window->TS_4000);
    // The label [2.1] splits into location 2 and measure 1, and the parent activity of the node is
    // 1. All three must reach the series state for the page to show the right record.
    EXPECT_EQ(window->series.lfdnrRelationTreeFirstOrder, 2);
    EXPECT_EQ(window->series.lfdNrRelationTree, 1);
    EXPECT_EQ(window->series.nummeractivity, 1);
    EXPECT_EQ(window->series.liste_activity.size(), 2u);

    // An activity: its page, no parent activity.
    kelpo::TreeNode* activity = nodeOf(QStringLiteral("[2] "));
    ASSERT_NE(activity, nullptr);
    window->Tree2ClickShape(activity);
    EXPECT_EQ(window->PC_Eingabe->currentWidget(), window->TS_5000);
    EXPECT_EQ(window->series.lfdNrRelationTree, 2);
    // 0 stands for no parent, so the 1 left by the measure clicked before must be reset.
    EXPECT_EQ(window->series.nummeractivity, 0);

    // Pictures of the samples pages of this series.
    const QString artifacts = qEnvironmentVariable("KELPO_TEST_ARTIFACTS");
    if (!artifacts.isEmpty()) {
        QDir().mkpath(artifacts);
        window->resize(1280, 1000);
        // The first element fixes the pair type and the second, a bare brace list, takes it over;
        // the casts turn the enum tags into the int that the search is given.
        for (auto [tag, file] : {std::pair{int(TTreeMaker::kSamples), "entry_TS_3000.png"},
                                 {int(TTreeMaker::kSamplePoints), "entry_TS_3100.png"}}) {
            kelpo::TreeNode* n = window->series.treemaker->findNodebyTag(*window->Tree1->model(), tag);
            ASSERT_NE(n, nullptr);
            window->Tree1->model()->select(n);
            window->Tree1SelectShape(n);
            window->grab().save(artifacts + QLatin1Char('/') + QLatin1String(file));
        }
    }
}

// A click on measure 2.1 under activity 1 opens the RMM page; stepping
// through the location's three measures, copying and saving link none of
// the others to activity 1.
TEST_F(SeriesOpeningTest, SteppingThroughMeasuresAfterATreeClickWritesNoLink)
{
    kelpo::SeriesPage& p = show();
    constexpr int kA = 2501002;
    testsupport::storeFixtureSeries(kA);
    // Adds measures 2 and 3 to location 2 without linking them to an activity. Only measure 1 has
    // a link there, so any new link must come from the stepping, copying or saving.
    for (int lcid : {2, 3})
        testsupport::supportExecute(QStringLiteral("INSERT INTO ST_4000 (ST_4001_MID, ST_4002_PNO, ST_4003_LID, "
                                                   "ST_4004_LCID, ST_4015_RRM_BEGIN, ST_4016_RRM_END) VALUES "
                                                   "(%1, 500, 2, %2, '2025-03-01 08:00:00', '2025-03-01 11:00:00')")
                                        .arg(kA)
                                        .arg(lcid));
    const auto links = [] {
        return testsupport::queryRows(QStringLiteral("SELECT ST_5403_LID, ST_5404_LCID, ST_5405_AID FROM ST_5400 "
                                                     "ORDER BY 1, 2, 3"));
    };
    const QStringList before = links();
    // Each row reads location, measure, activity; "2|1|1" is the measure that gets clicked. The
    // extra parentheses keep the commas of the list from splitting the macro's arguments.
    ASSERT_EQ(before, (QStringList{"1|1|2", "1|2|1", "2|1|1"}));
    p.XE_messserie->setText(QString::number(kA));
    p.XE_messserieExit();
    kelpo::TreeNode* measure = window->Tree2->model()->findFirst(
        [](const kelpo::TreeNode& n) { return n.firstLine().startsWith(QStringLiteral("[2.1] ")); });
    ASSERT_NE(measure, nullptr);
    window->Tree2ClickShape(measure);
    auto* rmm = qobject_cast<kelpo::RmmPage*>(window->TS_4000);
    ASSERT_EQ(window->PC_Eingabe->currentWidget(), rmm);
    ASSERT_EQ(rmm->L_4004_LfdNr->text(), QStringLiteral("1"));

    // From measure 1 this goes to 2 and 3, copies there, and returns to 2. The save below
    // therefore happens on a measure without a link, after activity 1 was set by the tree click.
    for (QToolButton* step : {rmm->SB_Right_4000, rmm->SB_Right_4000, rmm->SB_copy_clipboard_4000, rmm->SB_Left_4000})
        step->click();
    EXPECT_EQ(rmm->L_4004_LfdNr->text(), QStringLiteral("2"));
    // -1 is Qt's index for no selection; activity 1 from the tree click must not be preselected
    // here.
    EXPECT_EQ(rmm->CB_Activity_4000->currentIndex(), -1) << "measure 2 has no link";
    window->SB_SpeichernClick(window->SB_Speichern);
    EXPECT_EQ(links(), before);
    for (const auto& m : msgs.shown)
        ADD_FAILURE() << m.text.toStdString();
}

} // namespace

// An open shows records only on the page shown. Every other page it reads
// shows its records as its own load shows them however it becomes the page
// shown (its navigation node, a jump that makes it shown without one, after
// input elsewhere), holds no input before that, and makes none of it: the
// input the window weighs is only what was typed.
TEST_F(SeriesOpeningTest, APageTheOpenReadShowsItsRecordsHoweverItIsShown)
{
    constexpr int kA = 2501002;
    constexpr int kB = 2501003;
    // Series B is stored next to A only so that there is something else to open in between.
    ASSERT_NO_FATAL_FAILURE(showFixtureSeries(kA, [] { testsupport::storeFixtureSeries(kB); }));
    using T = TTreeMaker;
    enum class Way { Node, MadeShown, MadeShownAfterInput };
    const struct {
        Way way;
        const char* what;
    } ways[] = {{Way::Node, "its navigation node"},
                {Way::MadeShown, "made the page shown"},
                {Way::MadeShownAfterInput, "made the page shown after input on the series page"}};
    for (int tag : {T::kPremise, T::kActivities, T::kSamples, T::kSamplePoints, T::kLocations, T::kRmm, T::kWorkers,
                    T::kMaterials, T::kUsedMaterials}) {
        kelpo::EntryPage* page = window->page(T::pageForTag(tag));
        ASSERT_NE(page, nullptr) << tag;
        std::pair<QHash<QString, QString>, kelpo::FieldValues> shownByNode;
        for (const auto& w : ways) {
            SCOPED_TRACE(page->objectName().toStdString() + ", " + w.what);
            msgs.clear();
            // A fresh open of the series from the series page.
            ASSERT_NO_FATAL_FAILURE(choose(T::kMeasurement));
            // Going through B first makes the open of A a real change of series, so nothing shown
            // for A can be left from the round before.
            ASSERT_NO_FATAL_FAILURE(openSeries(kB));
            ASSERT_NO_FATAL_FAILURE(openSeries(kA));
            ASSERT_EQ(window->activePage(), window->TS_0000);
            EXPECT_FALSE(window->unsavedInput());
            QString remark;
            switch (w.way) {
            case Way::Node:
                ASSERT_NO_FATAL_FAILURE(choose(tag));
                break;
            case Way::MadeShownAfterInput: {
                auto* memo = child<QPlainTextEdit>("M_0096_enm_rem");
                // Builds the quoted caption that the question is expected to list. Input wrongly
                // reported by any other page would appear beside it and break the comparison.
                remark = QLatin1Char('"') + kelpo::EntryPage::fieldCaption(memo) + QLatin1Char('"');
                memo->setFocus();
                QTest::keyClicks(memo, QStringLiteral("Typed remark"));
                ASSERT_TRUE(window->unsavedInput());
                // Intended: after the typing, this way shows the page just as MadeShown does.
                [[fallthrough]];
            }
            case Way::MadeShown:
                // Changes the tab without selecting a tree node, so the page cannot count on its
                // node's handler to show its records.
                window->PC_Eingabe->setCurrentWidget(page);
                break;
            }
            ASSERT_EQ(window->activePage(), page);
            // Every input field with its value, and the records shown.
            const auto shownOn = [page] {
                return std::make_pair(kelpo::FieldValues::valuesIn(page, {}), kelpo::FieldValues::of(page));
            };
            const auto shown = shownOn();
            if (w.way == Way::Node) {
                shownByNode = shown;
                // Guards the comparisons: two empty pages would be equal as well, so at least one
                // field has to hold a value.
                int filled = 0;
                for (const QString& value : shown.first)
                    filled += !value.isEmpty();
                EXPECT_GT(filled, 0) << "a record of the series is shown";
            } else {
                EXPECT_EQ(shown.first, shownByNode.first);
                EXPECT_TRUE(shown.second.sameRecord(shownByNode.second));
            }
            // What its own load shows, once more.
            page->load();
            const auto again = shownOn();
            EXPECT_EQ(again.first, shown.first);
            EXPECT_TRUE(again.second.sameRecord(shown.second));

            if (w.way == Way::MadeShownAfterInput) {
                // Only the remark is input; Cancel keeps it.
                msgs.queueAnswer(2);
                EXPECT_FALSE(window->askBeforeOpening(QString::number(kA)));
                ASSERT_EQ(msgs.shown.size(), 1u);
                EXPECT_TRUE(msgs.lastText().startsWith(QStringLiteral("What you typed since the last save (%1) ")
                                                           .arg(remark)))
                    << msgs.lastText().toStdString();
                // Dropped by the next open: "Open and lose the input".
                msgs.clear();
                msgs.queueAnswer(1);
                // Also cleans up: the remark is dropped with this open, so the next page's round
                // starts without input and its opens are not interrupted by a question.
                ASSERT_NO_FATAL_FAILURE(openSeries(kB));
                ASSERT_EQ(msgs.shown.size(), 1u);
            } else {
                EXPECT_FALSE(window->unsavedInput());
                EXPECT_TRUE(msgs.shown.isEmpty()) << msgs.lastText().toStdString();
            }
        }
    }
}
