// No page holds the user: a refusal that keeps the user on a page names a
// way out, by the captions the user sees, and that way out works from there;
// a new series takes a stored premise; Cancel after the premise page's New
// shows the premise as stored; the step buttons on a new record commit it and
// step, or say why. Through the entry window on a fixture series, with the
// stored rows read.
#include "controls/DateTimeValue.h"
#include "controls/TAlignStringGrid.h"
#include "controls/TDateEdit.h"
#include "controls/TTimeEdit.h"
#include "controls/TreeView.h"
#include "core/TreeModel.h"
#include "entry/F_Startseite.h"
#include "entry/TreeMaker.h"
#include "entry/pages/EntryPage.h"
#include "entry/pages/SeriesPage.h"
#include "tests/support/FixtureSeries.h"
#include "tests/support/WindowFixture.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTest>
#include <QTime>
#include <QToolButton>
#include <functional>
#include <gtest/gtest.h>

namespace {

using T = TTreeMaker;

class WaysOutTest : public testsupport::WindowFixture {
protected:
    static constexpr int kSeries = 2501071;

    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(WindowFixture::SetUp());
        ASSERT_NO_FATAL_FAILURE(fresh());
    }

    void TearDown() override
    {
        window.reset();
        delete F_Startseite;
        F_Startseite = nullptr;
        WindowFixture::TearDown();
    }

    // The fixture series open, after `statements` changed it.
    void fresh(const QStringList& statements = {})
    {
        ASSERT_NO_FATAL_FAILURE(showFixtureSeries(kSeries, [&] {
            for (QString s : statements)
                testsupport::supportExecute(s.replace('?', QString::number(kSeries)));
        }));
        msgs.clear();
    }

    void type(const char* name, const QString& text) { typeText(child<QWidget>(name), text); }
    void click(const char* name) { QTest::mouseClick(child<QAbstractButton>(name), Qt::LeftButton); }
    QString text(const char* name) const
    {
        QWidget* w = child<QWidget>(name);
        if (auto* e = qobject_cast<QLineEdit*>(w))
            return e->text();
        if (auto* m = qobject_cast<QPlainTextEdit*>(w))
            return m->toPlainText();
        if (auto* l = qobject_cast<QLabel*>(w))
            return l->text();
        if (auto* c = qobject_cast<QComboBox*>(w))
            return c->currentText();
        return {};
    }

    // A navigation node clicked with the mouse, as the user does.
    void clickNode(int tag)
    {
        kelpo::TreeNode* node = window->series.treemaker->findNodebyTag(*window->Tree1->model(), tag);
        ASSERT_NE(node, nullptr) << tag;
        const QRect at = window->Tree1->nodeRect(node);
        ASSERT_FALSE(at.isEmpty()) << tag;
        QTest::mouseClick(window->Tree1->viewport(), Qt::LeftButton, {}, at.center());
    }

    // An item of a combo chosen by the user.
    void chooseItem(const char* name, const QString& item)
    {
        auto* combo = child<QComboBox>(name);
        const int at = combo->findText(item);
        ASSERT_GE(at, 0) << item.toStdString();
        combo->setFocus();
        combo->setCurrentIndex(at);
        emit combo->activated(at);
    }

    static QStringList stored(QString sql) { return testsupport::queryRows(sql.replace('?', QString::number(kSeries))); }

    QStringList shownTexts() const
    {
        QStringList out;
        for (const auto& m : msgs.shown)
            if (m.buttons.size() < 2)
                out << m.text;
        return out;
    }

    QWidget* page() const { return window->PC_Eingabe->currentWidget(); }

    // The series as it stands before any activity was entered.
    static QStringList withoutActivities()
    {
        return {"DELETE FROM ST_5300 WHERE ST_5301_MID = ?", "DELETE FROM ST_3100 WHERE ST_3101_MID = ?",
                "DELETE FROM ST_4000 WHERE ST_4001_MID = ?", "DELETE FROM ST_5800 WHERE ST_5801_MID = ?",
                "DELETE FROM ST_5000 WHERE ST_5001_MID = ?"};
    }

    // A worker time of 08:00 to 10:00 with a remark, typed as a user would.
    void typeWorkerTime(const QString& remark)
    {
        for (const char* box : {"TE_5820", "TE_5821"}) {
            auto* hour = child<kelpo::TTimeEdit>(box)->edstunde();
            hour->setFocus();
            QTest::keyClicks(hour, QLatin1String(box) == QLatin1String("TE_5820") ? "0800" : "1000");
        }
        type("M_5890", remark);
    }
};

// After a series with locations, a new series is saved and takes a stored
// premise by a double click on its line; the other series keeps its own.
TEST_F(WaysOutTest, ANewSeriesTakesAStoredPremiseByDoubleClick)
{
    ASSERT_NO_FATAL_FAILURE(choose(T::kLocations));
    ASSERT_NO_FATAL_FAILURE(choose(T::kMeasurement));
    kelpo::SeriesPage& p = seriesPage();
    window->SB_neue->click();
    p.DE_0042->setDatum(kelpo::fromQDate(QDate(2025, 6, 1)));
    type("XE_0001", QStringLiteral("7"));
    window->SB_SpeichernClick(window->SB_Speichern);
    const QString mid = window->series.messserieNr;
    ASSERT_FALSE(mid.isEmpty());
    ASSERT_NE(mid, QString::number(kSeries));
    ASSERT_EQ(shownTexts(), QStringList());

    ASSERT_NO_FATAL_FAILURE(choose(T::kPremise));
    auto* grid = child<kelpo::TAlignStringGrid>("ASG_BAS_1100");
    int line = 0;
    for (int r = 1; r < grid->RowCount(); ++r)
        if (grid->Cells(0, r).trimmed() == QLatin1String("500"))
            line = r;
    ASSERT_GT(line, 0);
    QTest::mouseDClick(grid->viewport(), Qt::LeftButton, {}, grid->CellRect(0, line).center());
    EXPECT_EQ(shownTexts(), QStringList());
    EXPECT_EQ(text("XE_1104"), "Demo works");
    ctrlS();
    EXPECT_EQ(testsupport::queryRows(QStringLiteral("SELECT ST_1002_PID FROM ST_1000 WHERE ST_1001_MID = ") + mid),
              QStringList{"500"});
    EXPECT_EQ(testsupport::queryRows(QStringLiteral("SELECT COUNT(*) FROM ST_2000 WHERE ST_2001_MID = ") + mid),
              QStringList{"0"});
    EXPECT_EQ(stored("SELECT COUNT(*) FROM ST_2000 WHERE ST_2001_MID = ? AND ST_2002_PID = 500"), QStringList{"2"})
        << "the other series' locations stay its own";
    EXPECT_EQ(shownTexts(), QStringList());
}

// New on the premise page, then a navigation: refused, naming Cancel; Cancel
// shows the premise as stored, and the page is left without a word.
TEST_F(WaysOutTest, CancelAfterThePremisesNewShowsThePremiseAndLetsTheUserLeave)
{
    ASSERT_NO_FATAL_FAILURE(choose(T::kPremise));
    ASSERT_EQ(text("XE_1002"), "500");
    window->SB_neue->click();
    ASSERT_EQ(text("XE_1002"), "");
    clickNode(T::kLocations);
    ASSERT_EQ(shownTexts().size(), 1);
    EXPECT_TRUE(shownTexts().front().contains(QStringLiteral("\"Cancel\""))) << shownTexts().front().toStdString();
    EXPECT_EQ(page(), window->TS_1000);
    msgs.clear();
    QTest::mouseClick(window->SB_abbruch, Qt::LeftButton);
    EXPECT_EQ(text("XE_1002"), "500");
    EXPECT_EQ(text("XE_1104"), "Demo works");
    clickNode(T::kLocations);
    EXPECT_EQ(page(), window->TS_2000);
    EXPECT_EQ(shownTexts(), QStringList());
    EXPECT_EQ(stored("SELECT ST_1002_PID FROM ST_1000 WHERE ST_1001_MID = ?"), QStringList{"500"});
    msgs.queueAnswer(1);
    window->close();
    EXPECT_FALSE(window->isVisible()) << "nothing is left to save";
}

// A used-material line changed to a product its group holds already:
// refused at every navigation, naming Cancel, which works.
TEST_F(WaysOutTest, ASecondLineOfOneProductNamesCancelAndCancelLetsTheUserLeave)
{
    window->series.lfdNrRelationTree = 0;
    ASSERT_NO_FATAL_FAILURE(choose(T::kUsedMaterials));
    ASSERT_EQ(text("CB_7016_5300"), "Paint");
    ASSERT_NO_FATAL_FAILURE(chooseItem("CB_7016_5300", QStringLiteral("Glue")));
    clickNode(T::kMaterials);
    ASSERT_EQ(shownTexts().size(), 1);
    EXPECT_TRUE(shownTexts().front().startsWith(kelpo::EntryPage::message(31)));
    EXPECT_TRUE(shownTexts().front().contains(QStringLiteral("\"Cancel\""))) << shownTexts().front().toStdString();
    EXPECT_EQ(page(), window->TS_5300);
    msgs.clear();
    QTest::mouseClick(window->SB_abbruch, Qt::LeftButton);
    EXPECT_EQ(text("CB_7016_5300"), "Paint");
    clickNode(T::kMaterials);
    EXPECT_EQ(page(), window->TS_7000);
    EXPECT_EQ(shownTexts(), QStringList());
    EXPECT_EQ(stored("SELECT ST_5307_PRO FROM ST_5300 WHERE ST_5301_MID = ? ORDER BY ST_5308_SORT"),
              (QStringList{"1000001", "1000002"}));
}

// A worker time or a sample point typed in a series without activities:
// the message names the ways out by their captions, and both go to the
// activities page, by the tree and by the "New" beside the activity; the
// record typed waits on its page.
TEST_F(WaysOutTest, ARecordWithoutAnActivityLetsTheUserEnterTheActivity)
{
    const QStringList noActivities = withoutActivities();
    const auto typeTimes = [&] { typeWorkerTime(QStringLiteral("Typed")); };
    const struct {
        const char* what;
        int node;
        const char* number;
        std::function<void()> typeIn;
        const char* ok;
        const char* newActivity;
        QString newCaption;
        const char* typed;
        QString typedText;
        const char* stored;
    } cases[] = {
        {"worker time", T::kWorkerTimes, "L_5800_lfdnr", typeTimes, "SB_OK_5800", "SB_Activity_new_5800",
         "New", "M_5890", "Typed", "SELECT COUNT(*) FROM ST_5800 WHERE ST_5801_MID = ?"},
        {"sample point", T::kSamplePoints, "L_3102_lfdnr", [&] { type("XED_3132", QStringLiteral("7")); },
         "SB_OK_3100", "SpeedButton3", "New activity", "XED_3132", "7",
         "SELECT COUNT(*) FROM ST_3100 WHERE ST_3101_MID = ?"},
    };
    for (const auto& c : cases)
        for (const char* wayOut : {"tree", "New beside the activity"}) {
            SCOPED_TRACE(std::string(c.what) + ", " + wayOut);
            ASSERT_NO_FATAL_FAILURE(fresh(noActivities));
            ASSERT_NO_FATAL_FAILURE(choose(c.node));
            QWidget* const recordPage = page();
            ASSERT_EQ(text(c.number), "0");
            c.typeIn();
            click(c.ok);
            ASSERT_EQ(shownTexts().size(), 1);
            const QString refusal = shownTexts().front();
            EXPECT_FALSE(refusal.contains(QStringLiteral("CB_Activity"))) << refusal.toStdString();
            EXPECT_TRUE(refusal.contains(QStringLiteral("\"") + c.newCaption + QStringLiteral("\" beside \"Activity\"")))
                << refusal.toStdString();
            EXPECT_TRUE(refusal.contains(QStringLiteral("\"Cancel\""))) << refusal.toStdString();
            msgs.clear();
            if (QLatin1String(wayOut) == QLatin1String("tree"))
                clickNode(T::kActivities);
            else
                click(c.newActivity);
            EXPECT_EQ(page(), window->TS_5000);
            EXPECT_EQ(shownTexts(), QStringList());
            EXPECT_EQ(stored(c.stored), QStringList{"0"});
            clickNode(c.node);
            EXPECT_EQ(page(), recordPage);
            EXPECT_EQ(text(c.typed), c.typedText) << "the record typed waits for its activity";
            EXPECT_EQ(shownTexts(), QStringList());
            // Closing asks about it: it is not saved.
            msgs.queueAnswer(2);
            window->close();
            EXPECT_TRUE(window->isVisible());
            ASSERT_EQ(msgs.shown.size(), 1);
            EXPECT_EQ(msgs.shown.back().text, "Save the changes before closing?");
        }
}

// A record typed in a series without activities waits for its activity
// while the user enters one. The close question's Yes stores it with the
// activity entered for it and closes; with several to choose from, the
// window stays open on the record and says why it is not stored.
TEST_F(WaysOutTest, ARecordWaitingForItsActivityIsStoredWithItOrKeepsTheWindowOpen)
{
    const QStringList noActivities = withoutActivities();
    const auto typeTimes = [&] { typeWorkerTime(QStringLiteral("wait2")); };
    const struct {
        const char* what;
        int node;
        std::function<void()> typeIn;
        const char* typed;
        QString typedText;
        const char* stored;  // the record typed, with an activity
    } records[] = {
        {"worker time", T::kWorkerTimes, typeTimes, "M_5890", "wait2",
         "SELECT COUNT(*) FROM ST_5800 WHERE ST_5801_MID = ? AND ST_5890_REM_WORKING = 'wait2' AND "
         "ST_5805_AID IS NOT NULL"},
        {"sample point", T::kSamplePoints, [&] { type("XED_3132", QStringLiteral("7")); }, "XED_3132", "7",
         "SELECT COUNT(*) FROM ST_3100 WHERE ST_3101_MID = ? AND ST_3132_SECSOURCE = 7 AND "
         "ST_3104_AID_LINK_RID IN (SELECT ST_5005_AID FROM ST_5000 WHERE ST_5001_MID = ?)"},
    };
    for (const auto& r : records)
        for (const int activities : {1, 2}) {
            SCOPED_TRACE(std::string(r.what) + ", activities entered: " + std::to_string(activities));
            ASSERT_NO_FATAL_FAILURE(fresh(noActivities));
            ASSERT_NO_FATAL_FAILURE(choose(r.node));
            QWidget* const recordPage = page();
            r.typeIn();
            clickNode(T::kActivities);
            ASSERT_EQ(page(), window->TS_5000);
            for (int i = 1; i <= activities; ++i) {
                if (i > 1)
                    click("SB_New_5000");
                type("M_5040", QStringLiteral("Activity %1").arg(i));
                child<kelpo::TTimeEdit>("TE_5025")->setZeit(kelpo::fromQTime(QTime(6, 0)));
                child<kelpo::TTimeEdit>("TE_5026")->setZeit(kelpo::fromQTime(QTime(18, 0)));
                click("sb_ok_5000");
            }
            ASSERT_EQ(shownTexts(), QStringList());
            F_Startseite = new TF_Startseite;
            msgs.queueAnswer(0);
            window->close();
            EXPECT_EQ(stored("SELECT COUNT(*) FROM ST_5000 WHERE ST_5001_MID = ?"),
                      QStringList{QString::number(activities)});
            if (activities == 1) {
                EXPECT_FALSE(window->isVisible());
                EXPECT_EQ(stored(r.stored), QStringList{"1"});
                EXPECT_EQ(shownTexts(), QStringList());
                EXPECT_FALSE(window->unsavedInput()) << "nothing is left to ask about";
                continue;
            }
            EXPECT_TRUE(window->isVisible());
            EXPECT_EQ(page(), recordPage);
            EXPECT_EQ(text(r.typed), r.typedText);
            EXPECT_EQ(stored(r.stored), QStringList{"0"});
            ASSERT_EQ(shownTexts().size(), 1);
            EXPECT_TRUE(shownTexts().front().contains(QStringLiteral("waits for its activity")))
                << shownTexts().front().toStdString();
            EXPECT_TRUE(window->unsavedInput());
        }
}

// "<" and ">" on a new record commit it and step, on every page alike, or
// refuse it saying why; a page holding one stored record or none included.
TEST_F(WaysOutTest, TheStepButtonsOnANewRecordCommitAndStepOrSayWhy)
{
    struct Case {
        const char* what;
        QStringList before;  // the series changed first
        int node;
        const char* newButton;
        std::function<void()> typeIn;
        const char* step;
        const char* label;
        QString shown;       // the number shown after the step
        QString count;
        QString rows;        // after Ctrl+S
        bool refused = false;
    };
    const QString oneLocation[] = {QStringLiteral("DELETE FROM ST_4000 WHERE ST_4001_MID = ? AND ST_4003_LID = 2"),
                                   QStringLiteral("DELETE FROM ST_2000 WHERE ST_2001_MID = ? AND ST_2003_LID = 2")};
    const std::vector<Case> cases{
        {"location, one stored, <", {oneLocation[0], oneLocation[1]}, T::kLocations, "SB_New_2000",
         [&] { type("XE_2005", QStringLiteral("Typed hall")); }, "SB_left_2000", "L_2000_lfdNr", "1",
         "SELECT COUNT(*) FROM ST_2000 WHERE ST_2001_MID = ?", "2"},
        {"location, none stored, >",
         {QStringLiteral("DELETE FROM ST_4000 WHERE ST_4001_MID = ?"),
          QStringLiteral("DELETE FROM ST_2000 WHERE ST_2001_MID = ?")},
         T::kLocations, nullptr, [&] { type("XE_2005", QStringLiteral("Typed hall")); }, "SB_Right_2000",
         "L_2000_lfdNr", "1", "SELECT COUNT(*) FROM ST_2000 WHERE ST_2001_MID = ?", "1"},
        {"worker, one stored, <", {QStringLiteral("DELETE FROM ST_5800 WHERE ST_5801_MID = ? AND ST_5808_WID = 2"),
                                   QStringLiteral("DELETE FROM ST_8000 WHERE ST_8001_MID = ? AND ST_8008_WID = 2")},
         T::kWorkers, "SB_8000_New", [&] { type("XE_8021", QStringLiteral("Typed job")); }, "SB_Left_8000",
         "L_8000_LfdNr", "1", "SELECT COUNT(*) FROM ST_8000 WHERE ST_8001_MID = ?", "2"},
        {"worker time, one stored, <",
         {QStringLiteral("DELETE FROM ST_5800 WHERE ST_5801_MID = ? AND ST_5808_WID = 1 AND ST_5809_RID = 2")},
         T::kWorkerTimes, "SB_New_5800",
         [&] {
             chooseItem("CB_Activity_5800", child<QComboBox>("CB_Activity_5800")->itemText(1));
             type("M_5890", QStringLiteral("Typed"));
         },
         "SB_Left_5800", "L_5800_lfdnr", "1", "SELECT COUNT(*) FROM ST_5800 WHERE ST_5801_MID = ? AND ST_5808_WID = 1",
         "2"},
        {"worker time without its activity, <",
         {QStringLiteral("DELETE FROM ST_5800 WHERE ST_5801_MID = ? AND ST_5808_WID = 1 AND ST_5809_RID = 2")},
         T::kWorkerTimes, "SB_New_5800", [&] { type("M_5890", QStringLiteral("Typed")); }, "SB_Left_5800",
         "L_5800_lfdnr", "2", "SELECT COUNT(*) FROM ST_5800 WHERE ST_5801_MID = ? AND ST_5808_WID = 1", "1", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_NO_FATAL_FAILURE(fresh(c.before));
        window->series.lfdnrRelationTreeFirstOrder = 1;
        ASSERT_NO_FATAL_FAILURE(choose(c.node));
        if (c.newButton)
            click(c.newButton);
        c.typeIn();
        msgs.clear();
        click(c.step);
        EXPECT_EQ(text(c.label), c.shown);
        if (c.refused) {
            ASSERT_EQ(shownTexts().size(), 1) << "the step says why";
            EXPECT_TRUE(shownTexts().front().startsWith(kelpo::EntryPage::message(39)));
            continue;
        }
        EXPECT_EQ(shownTexts(), QStringList());
        ctrlS();
        EXPECT_EQ(stored(c.count), QStringList{c.rows});
        EXPECT_EQ(shownTexts(), QStringList());
    }
}

} // namespace

namespace {

// A single click on a grid line shows its record, so that the grid marks
// the record shown (and Delete names that one); the worker-times page opens
// on the worker the workers page showed.
TEST_F(WaysOutTest, TheGridMarkAndTheWorkerFollowTheRecordShown)
{
    const struct {
        int node;
        const char* grid;
        const char* label;
    } grids[] = {{T::kRmm, "ASG_4000", "L_4004_LfdNr"}, {T::kWorkerTimes, "ASG_5800", "L_5800_lfdnr"}};
    for (const auto& c : grids) {
        SCOPED_TRACE(c.grid);
        ASSERT_NO_FATAL_FAILURE(choose(c.node));
        ASSERT_EQ(text(c.label), "1");
        auto* grid = child<kelpo::TAlignStringGrid>(c.grid);
        const QRect line = grid->CellRect(1, 2);
        ASSERT_FALSE(line.isEmpty());
        QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, line.center());
        EXPECT_EQ(grid->Row(), 2);
        EXPECT_EQ(text(c.label), "2") << "the line marked is the record shown";
    }
    EXPECT_EQ(shownTexts(), QStringList());

    ASSERT_NO_FATAL_FAILURE(choose(T::kWorkers));
    click("SB_Right_8000");
    ASSERT_EQ(text("L_8000_LfdNr"), "2");
    ASSERT_NO_FATAL_FAILURE(choose(T::kWorkerTimes));
    EXPECT_EQ(text("L_Worker_LfdNr"), "2");
    EXPECT_EQ(text("l_worker_bez"), "Worker 2 [102]");
}

} // namespace
