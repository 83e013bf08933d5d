// The Delete command of the entry window on the series page: the whole open
// series in one transaction, another series and the master rows untouched,
// a failing table keeping everything, and numbers that are not the open
// series deleting nothing.
#include "core/TreeModel.h"
#include "entry/TreeMaker.h"
#include "tests/core/SeriesDbHelpers.h"
#include "tests/support/FixtureSeries.h"
#include "tests/support/QtPrinters.h"
#include "tests/support/WindowFixture.h"

#include <QToolButton>
#include <gtest/gtest.h>

namespace {

using seriesdb::count;
using seriesdb::exec;
using seriesdb::fillRow;
using seriesdb::firstColumnCount;
using seriesdb::kSeriesTables;

// Both numbers get a row in each table of kSeriesTables, so a delete that reached beyond 2501011
// would show as rows missing from 2501012.
constexpr int kA = 2501011;
constexpr int kB = 2501012;

// Starts with a shown window and no series open. A test stores its rows first, then calls open,
// then sends the command, since the command works on what the window has loaded and on the page in
// front.
class DeleteCommandTest : public testsupport::WindowFixture {
protected:
    void SetUp() override
    {
        // An ASSERT that fails inside a called function only returns from that function. The
        // wrapper makes SetUp stop too, so nothing below runs on a half-built window.
        ASSERT_NO_FATAL_FAILURE(WindowFixture::SetUp());
        showWindow();
        page = &seriesPage();
    }

    // The tables that hold a row of the series.
    static QStringList tablesHolding(int mid)
    {
        // The list keeps the order of kSeriesTables. Equal to kSeriesTables therefore means that
        // every table holds a row, and equal to an empty list that none does.
        QStringList out;
        for (const QString& t : kSeriesTables)
            if (firstColumnCount(t, mid) > 0)
                out << t;
        return out;
    }

    // Series A and B with a row in every table, a premise and a product of
    // the master tables.
    void storeTwoSeries()
    {
        for (int mid : {kA, kB})
            for (const QString& t : kSeriesTables)
                fillRow(t, mid);
        // There is no WHERE, so both series get the same begin date after their rows are in.
        exec("UPDATE ST_0000 SET ST_0042_DATE_BEGIN = '2025-03-01'");
        fillRow("BAS_1100", 900);
        fillRow("BAS_7100", 1);
    }

    // Loads the series, brings the series page to the front and empties the message log, so that
    // shown[0] is the first message of the command under test and not one left over from opening.
    void open(int mid)
    {
        ASSERT_NO_FATAL_FAILURE(openSeries(mid));
        // Delete acts on the page in front: here it takes the whole series, while the record tests
        // below reach a single record through the same click.
        window->PC_Eingabe->setCurrentWidget(window->TS_0000);
        msgs.clear();
    }

    // Ctrl+D.
    void deleteShown() { window->SB_loeschenClick(window.get()); }

    // Borrowed from the window and never deleted here; null until SetUp has shown the window.
    kelpo::SeriesPage* page = nullptr;
};

TEST_F(DeleteCommandTest, OpenSeriesGoesWholeAndNothingElse)
{
    storeTwoSeries();
    // Checked before the delete, because an empty result afterwards proves something only if every
    // table had a row to lose.
    ASSERT_EQ(tablesHolding(kA), kSeriesTables);
    open(kA);
    // Compared before and after instead of with a fixed number, so the test holds whatever else
    // the product table contains.
    const int products = count("SELECT COUNT(*) FROM BAS_7100");
    deleteShown();
    // ASSERT and not EXPECT, since the next check reads shown[0] and must not run on an empty
    // list.
    ASSERT_FALSE(msgs.shown.isEmpty());
    // The message starts its tally on a second line. Each table got one row for the series, which
    // is why both counts read 1.
    EXPECT_TRUE(msgs.shown[0].text.contains(QString::number(kA) + " " + kelpo::EntryPage::message(25) +
                                            "\nDeleted with it - premise links: 1, locations: 1,"))
        << msgs.shown[0].text.toStdString();
    EXPECT_EQ(tablesHolding(kA), QStringList());
    EXPECT_EQ(tablesHolding(kB), kSeriesTables);
    // Premise 900 and the products are master rows that other series may use. Only the links of
    // the series to them go with it.
    EXPECT_EQ(count("SELECT COUNT(*) FROM BAS_1100 WHERE BAS_1102_PID = 900"), 1);
    EXPECT_EQ(count("SELECT COUNT(*) FROM BAS_7100"), products);
    // After the delete the window holds no series: the number is empty in the state and on the
    // page, the status is 'N' and the sample list is cleared.
    EXPECT_TRUE(window->series.messserieNr.isEmpty());
    EXPECT_EQ(window->series.status, QLatin1Char('N'));
    EXPECT_TRUE(page->XE_messserie->text().isEmpty());
    EXPECT_TRUE(window->series.liste_Samples.empty());
}

TEST_F(DeleteCommandTest, FailingTableKeepsTheWholeSeriesOpen)
{
    storeTwoSeries();
    // Only this one table refuses. Rows already deleted from other tables have to come back, which
    // happens only if the whole delete is one transaction that is rolled back.
    seriesdb::refuseDeletesFrom(QStringLiteral("ST_7000"));
    open(kA);
    deleteShown();
    // The window puts its own prefix before the database's text, and both parts are checked, so an
    // unrelated database error would not pass.
    EXPECT_TRUE(msgs.lastText().startsWith("database-error: ")) << msgs.lastText().toStdString();
    EXPECT_TRUE(msgs.lastText().contains("refused by test"));
    EXPECT_EQ(tablesHolding(kA), kSeriesTables);
    // The number stays in the state, so the series is still open and the command can be given
    // again.
    EXPECT_EQ(window->series.messserieNr, QString::number(kA));
}

TEST_F(DeleteCommandTest, NumberThatIsNotTheOpenSeriesDeletesNothing)
{
    storeTwoSeries();
    window->PC_Eingabe->setCurrentWidget(window->TS_0000);
    msgs.clear();
    // The first half has no series open and an empty number field, although both series are in the
    // database. The command must answer with message 14 instead of deleting.
    deleteShown();
    ASSERT_FALSE(msgs.shown.isEmpty());
    EXPECT_EQ(msgs.lastText(), kelpo::EntryPage::message(14)) << "no series open, no number";

    open(kA);
    // setText changes the field alone. The field now reads 2501012 while the open series is still
    // 2501011, and this difference must stop the command.
    page->XE_messserie->setText(QString::number(kB));   // typed, not opened
    deleteShown();
    EXPECT_EQ(msgs.lastText(), kelpo::EntryPage::message(14));
    // Neither number may win: the open series is kept as well as the typed one.
    EXPECT_EQ(tablesHolding(kA), kSeriesTables);
    EXPECT_EQ(tablesHolding(kB), kSeriesTables);
}

TEST_F(DeleteCommandTest, ImportOfASampleIsAskedForOnlyWhenThereIsOne)
{
    // The rows form a chain for sample 2 only: its ST_11000 row points to file 5, and the ST_2500
    // row with that file id gives the name counter.txt. Sample 1 has no ST_11000 row.
    exec("INSERT INTO ST_0000 (ST_0001_MEASUREID, ST_0002_INSTITUTEID, ST_0042_DATE_BEGIN) VALUES (?, 1, '2025-03-01')",
         {kA});
    exec("INSERT INTO ST_2500 (ST_2501_MID, ST_2502_FILE_ID, ST_2503_FILEPOSITION, ST_2504_MARKLOC, ST_2511_FILENAME) "
         "VALUES (?, 5, 'R', '1', 'counter.txt')",
         {kA});
    exec("INSERT INTO ST_11000 (ST_11001_MID, ST_11002_IMID, ST_11003_SID, ST_11005_FID) VALUES (?, 1, 2, 5)", {kA});
    exec("INSERT INTO ST_11100 (ST_11101_MID, ST_11102_IMID, ST_11103_RSID, ST_11104_ISID) VALUES (?, 1, 1, 0)", {kA});
    open(kA);
    // Without an import there is nothing to ask. The method returns 1 at once and no message is
    // shown.
    EXPECT_EQ(window->delete_import_of_sample("1"), 1);
    EXPECT_TRUE(msgs.shown.isEmpty());

    // Answer 1 is No. The method then returns 2 and keeps both rows, one in each table, which
    // gives the sum of 2.
    msgs.queueAnswer(1);
    EXPECT_EQ(window->delete_import_of_sample("2"), 2);
    EXPECT_EQ(msgs.lastText(), kelpo::EntryPage::message(41) + "counter.txt");
    EXPECT_EQ(count("SELECT COUNT(*) FROM ST_11000") + count("SELECT COUNT(*) FROM ST_11100"), 2);

    // No answer is queued this time and the import is removed. The return value is 1 again, so 1
    // covers both "nothing to remove" and "removed", and 2 means declined.
    EXPECT_EQ(window->delete_import_of_sample("2"), 1);
    EXPECT_EQ(count("SELECT COUNT(*) FROM ST_11000") + count("SELECT COUNT(*) FROM ST_11100"), 0);
}

// The Delete command on the record pages of a fixture series: the question
// names the record, and the activity tree follows a measure's delete.
class RecordDeleteCommandTest : public testsupport::WindowFixture {
protected:
    static constexpr int kSeries = 2501013;

    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(WindowFixture::SetUp());
        showWindow();
        testsupport::storeFixtureSeries(kSeries);
        // Belongs to measure 1 of location 1. Its code E1 is what the delete question is later
        // searched for.
        exec("INSERT INTO ST_4100 (ST_4101_MID, ST_4102_PNO, ST_4103_LID, ST_4104_LCID, ST_4110_LC_ID_NO, "
             "ST_4120_LC_CODE) VALUES (?, 500, 1, 1, 1, 'E1')",
             {kSeries});
        // A second group of used materials, under activity 1.
        exec("INSERT INTO ST_5300 (ST_5301_MID, ST_5305_AID, ST_5307_PRO, ST_5308_SORT) VALUES (?, 1, 1000001, 1)",
             {kSeries});
        ASSERT_NO_FATAL_FAILURE(openSeries(kSeries));
        // Both positions go back to 0 after opening, so a page chosen by a test starts at its
        // first record and the delete has a known target.
        window->series.lfdNrRelationTree = 0;
        window->series.lfdnrRelationTreeFirstOrder = 0;
        msgs.clear();
    }

    // "activity: child" for each measure under an activity of the tree.
    QStringList measureNodes() const
    {
        // Nodes are recognised by the translated caption, and only the number before the first
        // blank is kept, so "[1.2] caption" becomes "[1.2]".
        const QString caption = liste_uebersetzungen_80000.value(42).text;
        QStringList out;
        for (const kelpo::TreeNode* a : window->Tree2->model()->root()->children())
            for (const kelpo::TreeNode* c : a->children())
                if (c->firstLine().contains(caption))
                    out << a->firstLine().section(QLatin1Char(' '), 0, 0) + QLatin1Char(' ') +
                               c->firstLine().section(QLatin1Char(' '), 0, 0);
        // Sorted, so the expected lists do not depend on the order in which the tree holds its
        // nodes.
        out.sort();
        return out;
    }
};

TEST_F(RecordDeleteCommandTest, AMeasureLeavesTheActivityTreeAndTheQuestionNamesIt)
{
    ASSERT_NO_FATAL_FAILURE(choose(TTreeMaker::kRmm));
    // Pins the links before the delete: activity 1 has measures 1.2 and 2.1, activity 2 has
    // measure 1.1.
    ASSERT_EQ(measureNodes(), (QStringList{"[1] [1.2]", "[1] [2.1]", "[2] [1.1]"}));
    // Answer 0 is Yes, so this delete goes through.
    msgs.queueAnswer(0);
    window->SB_loeschenClick(window.get());
    ASSERT_FALSE(msgs.shown.isEmpty());
    const QString question = msgs.shown[0].text;
    EXPECT_TRUE(question.startsWith(QStringLiteral("[1.1] ") + liste_uebersetzungen_80000.value(42).text))
        << question.toStdString();
    EXPECT_TRUE(question.contains(QStringLiteral("E1"))) << question.toStdString();
    // Location 1 had measures 1.1 and 1.2, and one row is left. In the tree "[2] [1.1]" goes, and
    // the remaining measure changes from [1.2] to [1.1] while staying under activity 1.
    EXPECT_EQ(count("SELECT COUNT(*) FROM ST_4000 WHERE ST_4003_LID = 1"), 1);
    // The measure stored second is the location's first now.
    EXPECT_EQ(measureNodes(), (QStringList{"[1] [1.1]", "[1] [2.1]"}));
}

TEST_F(RecordDeleteCommandTest, TheWorkerQuestionNamesTheWorker)
{
    ASSERT_NO_FATAL_FAILURE(choose(TTreeMaker::kWorkers));
    // Answer 1 declines, so the test can read the question and still find the worker's row in the
    // table.
    msgs.queueAnswer(1);
    window->SB_loeschenClick(window.get());
    ASSERT_FALSE(msgs.shown.isEmpty());
    const QString question = msgs.shown[0].text;
    EXPECT_TRUE(question.contains(QStringLiteral("101"))) << question.toStdString();
    EXPECT_TRUE(question.contains(QStringLiteral("Worker 1"))) << question.toStdString();
    EXPECT_EQ(count("SELECT COUNT(*) FROM ST_8000 WHERE ST_8008_WID = 1"), 1) << "answered No";
}


// "activity child" for every linked record of the activity tree.
QStringList linkedNodes(const kelpo::TreeModel& tree)
{
    // Cuts each child's text at the first bracket "(" and trims it, so details shown in
    // parentheses do not enter the comparison. The kind of record stays in the text, which lets
    // callers filter by it.
    QStringList out;
    for (const kelpo::TreeNode* a : tree.root()->children())
        for (const kelpo::TreeNode* c : a->children())
            out << a->firstLine().section(QLatin1Char(' '), 0, 0) + QLatin1Char(' ') +
                       c->firstLine().section(QLatin1Char('('), 0, 0).trimmed();
    out.sort();
    return out;
}

// A worker period's and a used-material group's delete unlink that record's
// own node of the activity tree, whether no node was clicked there or
// another record's node was; the other nodes stay.
TEST_F(RecordDeleteCommandTest, PeriodAndUsedMaterialsTakeTheirOwnNodeOutOfTheActivityTree)
{
    // A reference to the live model, so each later call of the lambda sees the tree as the last
    // delete left it.
    const kelpo::TreeModel& tree2 = *window->Tree2->model();
    const QString times = liste_uebersetzungen_80000.value(41).text;
    const QString used = liste_uebersetzungen_80000.value(30).text;
    auto of = [&](const QString& kind) { return linkedNodes(tree2).filter(kind); };
    ASSERT_EQ(of(times), (QStringList{"[1] [1.1] " + times, "[2] [1.2] " + times, "[2] [2.1] " + times}));
    ASSERT_EQ(of(used), (QStringList{"[1] [1] " + used, "[2] [2] " + used}));
    // The nodes of all other kinds, noted once before the first delete. Every case must leave this
    // list unchanged.
    QStringList rest = linkedNodes(tree2);
    rest.removeIf([&](const QString& l) { return l.contains(times) || l.contains(used); });

    // The cases build on each other and cannot be reordered. Deleting period [1.1] turns [1.2]
    // into [1.1], and deleting group [1] turns [2] into [1], so each expected list starts from the
    // case before.
    const struct {
        const char* clicked;  // a node of another record clicked first; none when empty
        int tag;
        QStringList times, used;
    } cases[] = {
        // Worker 1's first period, then its second (numbered first now).
        {"", TTreeMaker::kWorkerTimes, {"[2] [1.1] " + times, "[2] [2.1] " + times},
         {"[1] [1] " + used, "[2] [2] " + used}},
        {"", TTreeMaker::kUsedMaterials, {"[2] [1.1] " + times, "[2] [2.1] " + times}, {"[2] [1] " + used}},
        {"[2.1] Worker", TTreeMaker::kUsedMaterials, {"[2] [1.1] " + times, "[2] [2.1] " + times}, {}},
        {"[1.2] Risk", TTreeMaker::kWorkerTimes, {"[2] [2.1] " + times}, {}},
    };
    for (const auto& c : cases) {
        const QString clicked = QString::fromLatin1(c.clicked);
        if (!clicked.isEmpty()) {
            kelpo::TreeNode* node = window->Tree2->model()->findFirst(
                [&](const kelpo::TreeNode& n) { return n.firstLine().startsWith(clicked); });
            ASSERT_NE(node, nullptr) << c.clicked;
            // Leaves another record's node as the clicked one. The check after it makes sure that
            // this is really so, because otherwise the case would only repeat the one without a
            // click.
            window->Tree2ClickShape(node);
            ASSERT_EQ(window->linkingActivityNode(), node) << c.clicked;
        }
        // The page's first record, as after a click in the navigation tree.
        window->series.lfdNrRelationTree = 0;
        // Set again in every round, so that the click and the delete before it have no say in
        // which record is deleted.
        window->series.lfdnrRelationTreeFirstOrder = 0;
        window->series.indexworker = 0;
        ASSERT_NO_FATAL_FAILURE(choose(c.tag));
        msgs.clear();
        window->SB_loeschenClick(window.get());
        EXPECT_EQ(of(times), c.times) << c.clicked << ' ' << c.tag;
        EXPECT_EQ(of(used), c.used) << c.clicked << ' ' << c.tag;
        // Catches a delete that unlinks the clicked node, such as the worker or the risk, instead
        // of the record's own.
        QStringList left = linkedNodes(tree2);
        left.removeIf([&](const QString& l) { return l.contains(times) || l.contains(used); });
        EXPECT_EQ(left, rest) << c.clicked << ' ' << c.tag;
    }
    // The database has to agree with the tree: both periods of worker 1 and both used-material
    // groups are gone, so the two counts add up to 0.
    EXPECT_EQ(count("SELECT COUNT(*) FROM ST_5800 WHERE ST_5808_WID = 1") +
                  count("SELECT COUNT(*) FROM ST_5300"),
              0);
}

} // namespace
