// The activities and second-sources pages alone on a fixture series of two
// activities: what the loaders put in the lists, the grid and the trees, and
// what the saves write.
#include "controls/TAlignStringGrid.h"
#include "controls/DateTimeValue.h"
#include "controls/TDateEdit.h"
#include "controls/TRadioGroup.h"
#include "controls/TTimeEdit.h"
#include "controls/TXEdit.h"
#include "core/ActivityData.h"
#include "entry/ComboBox.h"
#include "entry/pages/ActivitiesPage.h"
#include "entry/pages/CodeListBinding.h"
#include "pickers/fSVZ_ACTIVITY_CLASS_Baum.h"
#include "tests/entry/pages/ComboClearing.h"
#include "tests/entry/pages/ShownCodes.h"
#include "tests/entry/pages/DataPageTest.h"

#include <QApplication>
#include <functional>
#include <QComboBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QLabel>
#include <QTest>
#include <QToolButton>

namespace {

// Stores two activities of the series before each test of this fixture, so that the tests can
// compare what the page reads with rows they know. Activity 1 has both times, a text and one
// second source; activity 2 has a stop but no start, no text and no source, which gives the edge
// cases. The usual path is load, which fills series.liste_activity, then an edit of that list or
// of the form, then a save checked by SQL. A form edit reaches the list through the commit
// button's handler first; the table changes with the save.
class ActivitiesPageTest : public testsupport::DataPageTest {
protected:
    void SetUp() override
    {
        DataPageTest::SetUp();
        // The fixture's own rows.
        testsupport::SupportWrites own;
        // The rows are built as data objects and stored through the same save_activity that the
        // data layer offers, so the tests start from rows the program itself can write. No page
        // exists yet at this point.
        TActivityList list;
        auto a = std::make_unique<TActivityData>();
        a->mST_5001_MEASUREID = kSeries;
        a->mST_5005_AID = 1;
        // Kind 2 appears in the grid as "Secondary activity", and kind 1 of the second activity as
        // "Main activity". Giving the later kind to the earlier activity keeps number and kind
        // from agreeing by chance.
        a->mST_5020_ACT_KIND = 2;
        a->mST_5025_AC_TIME_START = "16.05.2025 08:00:00";
        a->mST_5026_AC_TIME_STOP = "16.05.2025 12:30:00";
        a->mST_5040_AC_TEXT = "Filling of the powder into bags";
        auto source = std::make_unique<TSecondsource>();
        source->mST_5101_MID = kSeries;
        source->mST_5105_AID = 1;
        source->mST_5106_SEC_NO = 1;
        source->mST_5161_SECSOURCE_TYPE = 2;
        a->mSecondsource.push_back(std::move(source));
        list.push_back(std::move(a));
        // No start stored: its label keeps an empty time part.
        auto b = std::make_unique<TActivityData>();
        // The keys are set by hand: both activities carry the same series key and differ in the
        // activity number, 1 and 2, which the tests later use in their WHERE clauses.
        b->mST_5001_MEASUREID = kSeries;
        b->mST_5005_AID = 2;
        b->mST_5020_ACT_KIND = 1;
        b->mST_5026_AC_TIME_STOP = "16.05.2025 14:00:00";
        list.push_back(std::move(b));
        {
            testsupport::SupportWrites own;
            // An ASSERT in SetUp leaves SetUp and makes googletest skip the test body, so no test
            // runs on rows that were not stored.
            ASSERT_TRUE(TActivityData::save_activity(list));
        }
    }
};

// Loads the page once and follows one set of rows through the places that show them: grid,
// activity tree, navigation tree, code controls and the labels kept in the list.
TEST_F(ActivitiesPageTest, LoaderFillsGridTreesAndChoices)
{
    auto page = makePage<kelpo::ActivitiesPage>("TS_5000", 5000);
    ASSERT_FALSE(page->isSourcesPage());
    EXPECT_EQ(page->RG_5020->property("tag").toInt(), 5020);
    // Must be set before the load, which reads it to choose the activity to show. With 2 here the
    // page ends on activity 2, as the checks of L_5005_lfdnr and indexactivity at the end confirm;
    // both count from 1.
    series.lfdNrRelationTree = 2;

    page->load();

    ASSERT_EQ(series.liste_activity.size(), 2u);
    EXPECT_EQ(page->ASG_5000->RowCount(), 3) << "header and two activities, no blank row";
    // Cells takes the column first and then the row. Row 0 holds the headers, so activity n stands
    // in row n: (0, 1) is the number of the first activity and (3, 1) its start.
    EXPECT_EQ(page->ASG_5000->Cells(0, 1), "1");
    EXPECT_EQ(page->ASG_5000->Cells(1, 1), "Secondary activity");
    EXPECT_EQ(page->ASG_5000->Cells(3, 1), series.liste_activity[0]->mST_5025_AC_TIME_START);
    EXPECT_EQ(page->ASG_5000->Cells(1, 2), "Main activity");
    EXPECT_EQ(page->ASG_5000->Cells(1, 0), page->L_5020->text()) << "headers from the labels";
    EXPECT_EQ(page->ASG_5000->ColWidths(2), 500);

    // The tree labels are built from the caption of navigation node 80031, so the expected texts
    // take it from there and hold in whatever language the captions are loaded.
    const QString caption = navNode(80031)->firstLine();
    const auto& acts = services.activities.root()->children();
    ASSERT_EQ(acts.size(), 2u);
    // Year and seconds drop out of the label: "16.05.2025 08:00:00" becomes "16.05 08:00". The
    // number in brackets is the activity number.
    EXPECT_EQ(acts[0]->firstLine(), "[1] " + caption + " (16.05 08:00-16.05 12:30)");
    // Activity 2 has no start, so nothing stands before the dash, and the dash itself remains.
    EXPECT_EQ(acts[1]->firstLine(), "[2] " + caption + " (-16.05 14:00)");
    EXPECT_EQ(series.liste_activity[0]->mActivityconnection, acts[0]->firstLine());
    // The label without its times ends in a space, so that the bracketed times can be put straight
    // behind it.
    EXPECT_EQ(series.liste_activity[0]->mBezeichnung_ohne_Zeit, "[1] " + caption + " ");

    // The form shows activity 2, whose stored kind is 1; that kind sits at index 0 of the radio
    // group.
    EXPECT_EQ(page->RG_5020->ItemIndex(), 0) << "the first kind, not the default";
    // The combo has exactly as many entries as the code list built from the same source. An entry
    // added to the combo alone would shift the indexes against the codes.
    EXPECT_EQ(page->CB_5035->count(), kelpo::CodeList(services.codeLists[5035]).count());
    EXPECT_GT(page->CB_5069->count(), 0);
    EXPECT_FALSE(services.codeLists[5060].isEmpty()) << "kept for the page";
    ASSERT_EQ(navNode(80031)->childCount(), 1);
    EXPECT_EQ(navNode(80031)->child(0)->tag(), 80057) << "second-source node";
    EXPECT_EQ(page->L_5005_lfdnr->text(), "2") << "the activity the activity tree named";
    EXPECT_EQ(series.indexactivity, 2);
    EXPECT_TRUE(msgs.shown.isEmpty());
}

// Loads a good list first and then makes the same load fail, so that whatever is still on the page
// afterwards could only come from the first load.
TEST_F(ActivitiesPageTest, NothingOfAnotherSeriesStays)
{
    auto page = makePage<kelpo::ActivitiesPage>("TS_5000", 5000);
    page->load();
    ASSERT_EQ(series.liste_activity.size(), 2u);

    // An unreadable activity list: the error is shown and the page is empty.
    testsupport::supportExecute("ALTER TABLE ST_5000 DROP ST_5095_REM");
    // A point is put in by hand so that the emptiness checked below proves that the load clears
    // liste_Points even when reading the activities fails.
    series.liste_Points.push_back(std::make_unique<TPoints>());
    page->load();
    EXPECT_TRUE(series.liste_activity.empty());
    EXPECT_TRUE(series.liste_Points.empty());
    // Two activities gave 3 rows; without any, the grid keeps the header and one blank row. The
    // number "0" in the next check stands for no activity shown.
    EXPECT_EQ(page->ASG_5000->RowCount(), 2);
    EXPECT_EQ(page->L_5005_lfdnr->text(), "0");
    EXPECT_FALSE(msgs.shown.isEmpty());
}

// Takes one page through the four results a save can give here: Nothing before a load, Saved after
// an edit, Unchanged without one, and Failed when the database refuses a row. The order matters,
// since each step starts from what the step before left stored.
TEST_F(ActivitiesPageTest, SaveWritesActivitiesWithTheirSources)
{
    auto page = makePage<kelpo::ActivitiesPage>("TS_5000", 5000);
    EXPECT_EQ(saveAsWindow(*page, page->sb_ok_5000), kelpo::TabSave::Nothing) << "no list, nothing to write";
    page->load();
    series.liste_activity[1]->mst_5095_REM = "changed";
    // The source goes straight into the list and so bypasses the sources page, whose commit would
    // fill in the keys. They are therefore set by hand below: series, activity 2 and running
    // number 1 within that activity.
    series.liste_activity[1]->mSecondsource.push_back(std::make_unique<TSecondsource>());
    auto& s = *series.liste_activity[1]->mSecondsource.back();
    s.mST_5101_MID = kSeries;
    s.mST_5105_AID = 2;
    s.mST_5106_SEC_NO = 1;

    EXPECT_EQ(saveAsWindow(*page, page->sb_ok_5000), kelpo::TabSave::Saved);
    EXPECT_EQ(rows("SELECT ST_5095_REM FROM ST_5000 WHERE ST_5005_AID = 2"), QStringList{"changed"});
    // One row for each activity: the source of activity 1 comes from the fixture and must survive
    // a save that changed activity 2 alone.
    EXPECT_EQ(rows("SELECT ST_5105_AID FROM ST_5100 ORDER BY ST_5105_AID"), (QStringList{"1", "2"}));

    EXPECT_EQ(saveAsWindow(*page, page->sb_ok_5000), kelpo::TabSave::Unchanged) << "nothing changed since";
    // Another edit is needed before the refusal. Without a difference the save would return
    // Unchanged and never reach the insert that is to fail.
    series.liste_activity[1]->mst_5095_REM = "changed again";
    // The refusal is set on the table of the sources while the count below reads the table of the
    // activities. The two tables must succeed or fail together: a refused source may not cost the
    // activity rows already stored.
    refuseInserts("ST_5100");
    EXPECT_EQ(saveAsWindow(*page, page->sb_ok_5000), kelpo::TabSave::Failed);
    EXPECT_TRUE(errorShown());
    EXPECT_EQ(rows("SELECT COUNT(*) FROM ST_5000"), QStringList{"2"}) << "the stored rows stay";
}

// What a save compares with is the rows as read, taken before any edit: an
// edit of an activity or of one of its sources right after the load is
// written, and a load with no edit writes nothing.
TEST_F(ActivitiesPageTest, EditsRightAfterALoadAreSaved)
{
    // The cases share one page and one database, so each starts from what the last one wrote.
    // Those that touch mSecondsource[0] must stand before "source dropped", because after it
    // activity 1 has no source left to index.
    auto page = makePage<kelpo::ActivitiesPage>("TS_5000", 5000);
    const struct {
        const char* what;
        // The edit works on the list itself and not on the form, so the case tests the comparison
        // made by the save and no commit takes part.
        std::function<void(TActivityList&)> edit;
        const char* sql;
        QStringList stored;
    } cases[] = {
        {"source remark", [](TActivityList& l) { l[0]->mSecondsource[0]->mST_5195_REM = "near the mixer"; },
         "SELECT ST_5195_REM FROM ST_5100", {"near the mixer"}},
        {"source type", [](TActivityList& l) { l[0]->mSecondsource[0]->mST_5161_SECSOURCE_TYPE = 1; },
         "SELECT ST_5161_SECSOURCE_TYPE FROM ST_5100", {"1"}},
        {"source dropped", [](TActivityList& l) { l[0]->mSecondsource.clear(); }, "SELECT COUNT(*) FROM ST_5100",
         {"0"}},
        {"activity text", [](TActivityList& l) { l[1]->mST_5040_AC_TEXT = "Sweeping"; },
         "SELECT ST_5040_AC_TEXT FROM ST_5000 WHERE ST_5005_AID = 2", {"Sweeping"}},
    };
    for (const auto& c : cases) {
        // Each case begins with a fresh load, which also takes a fresh copy of the rows to compare
        // with. The edit follows at once, with no command of the page in between.
        page->load();
        ASSERT_EQ(series.liste_activity.size(), 2u);
        c.edit(series.liste_activity);
        EXPECT_EQ(saveAsWindow(*page, page->sb_ok_5000), kelpo::TabSave::Saved) << c.what;
        EXPECT_EQ(rows(c.sql), c.stored) << c.what;
        // The second half of the case: after a new load the edited rows are the stored ones, so a
        // save must find no difference. A comparison with stale rows would show up here as a
        // needless Saved.
        page->load();
        EXPECT_EQ(saveAsWindow(*page, page->sb_ok_5000), kelpo::TabSave::Unchanged) << c.what;
    }
}

// An empty number field has to reach the column as NULL and come back as an empty text, not as 0.
// The third case repeats the empty text after "0.5", so that clearing a stored value is tested as
// well as leaving one empty.
TEST_F(ActivitiesPageTest, EmptyPartOfShiftStaysEmpty)
{
    auto page = makePage<kelpo::ActivitiesPage>("TS_5000", 5000);
    page->load();
    const struct {
        const char* typed;
        bool null;
    } cases[] = {{"", true}, {"0.5", false}, {"", true}};
    for (const auto& c : cases) {
        // Activity 1 is shown explicitly, because the commit below goes to the activity in the
        // form and the check reads the row with number 1.
        page->zeige_5000(series.liste_activity[0].get());
        page->XE_5030->setText(QString::fromLatin1(c.typed));
        // Two steps are needed: the click handler moves the form into series.liste_activity, and
        // the save then writes the list. A save alone would not be given the typed text by this
        // test.
        ASSERT_NE(page->sb_ok_5000Click(page->sb_ok_5000), nullptr) << c.typed;
        ASSERT_EQ(saveAsWindow(*page, page->sb_ok_5000), kelpo::TabSave::Saved) << c.typed;
        // Counts rows instead of reading the value, so that NULL and 0 cannot be taken for each
        // other: "" must give 1 matching row and "0.5" must give 0.
        EXPECT_EQ(rows("SELECT COUNT(*) FROM ST_5000 WHERE ST_5005_AID = 1 AND ST_5030_SHIFT_PART IS NULL"),
                  QStringList{c.null ? "1" : "0"})
            << c.typed;
        // Reloaded, it shows as typed.
        page->load();
        page->zeige_5000(series.liste_activity[0].get());
        EXPECT_EQ(page->XE_5030->text(), QString::fromLatin1(c.typed)) << c.typed;
    }
}

// The same page class serves as the sources page when made for 5100. It has no activity list of
// its own: it works on the one the activities page has loaded, so that page must be loaded first.
TEST_F(ActivitiesPageTest, SourcesPageShowsItsActivityAndNeedsOne)
{
    auto activities = makePage<kelpo::ActivitiesPage>("TS_5000", 5000);
    activities->load();
    auto page = makePage<kelpo::ActivitiesPage>("TS_5100", 5100);
    ASSERT_TRUE(page->isSourcesPage());
    ASSERT_NE(page->CB_5161, nullptr);
    // The two kinds of page make different controls: here the grid of the activities is null while
    // the source combo exists. Code shared by both kinds has to ask isSourcesPage before it
    // touches either.
    EXPECT_EQ(page->ASG_5000, nullptr);

    // Chooses the parent activity before the load. The index counts from 1, so 1 means
    // liste_activity[0].
    series.indexactivity = 1;
    page->load();
    EXPECT_EQ(page->L_LFDNR_FirstOrder_5100->text(), "1");
    // The stored text "Filling of the powder into bags" is cut to its first 20 characters for the
    // heading.
    EXPECT_EQ(page->L_Bezeichnung_Firstorder_5100->text(), "Filling of the powde");
    // Activity 1 of 2 is the lower end: there is nothing to step down to, and one activity to step
    // up to.
    EXPECT_FALSE(page->SB_Order_Down_5100->isEnabled());
    EXPECT_TRUE(page->SB_Order_Up_5100->isEnabled());
    EXPECT_EQ(page->L_5106_lfdnr->text(), "1");
    EXPECT_EQ(page->CB_5161->currentText(), kelpo::CodeList(services.codeLists[5161]).textOfCode("2"))
        << "the activity's first source shown";
    EXPECT_EQ(page->ASG_5100->Cells(0, 1), "1");
    EXPECT_EQ(saveAsWindow(*page, page->SB_Ok_5100), kelpo::TabSave::Unchanged) << "nothing changed, nothing written";

    // A real change is made first, so that the Nothing expected below comes from the missing
    // activity and not from an unchanged list.
    series.liste_activity[0]->mSecondsource[0]->mST_5195_REM = "changed";
    // "0" in the heading means that no activity is chosen. The save goes by this label, so it
    // refuses with message 24 although the list holds activities and a change.
    page->L_LFDNR_FirstOrder_5100->setText("0");
    msgs.clear();
    EXPECT_EQ(saveAsWindow(*page, page->SB_Ok_5100), kelpo::TabSave::Nothing);
    // ASSERT and not EXPECT, since the next line reads the first message and must not run on an
    // empty list.
    ASSERT_EQ(msgs.shown.size(), 1);
    EXPECT_EQ(msgs.shown[0].text, liste_uebersetzungen_90000.value(24).text);
}

// Stepping to an activity with another name leaves the step buttons and the
// form where they were: the next click hits the same button.
TEST_F(ActivitiesPageTest, SourcesStepButtonsStayPutWhateverTheActivityName)
{
    auto activities = makePage<kelpo::ActivitiesPage>("TS_5000", 5000);
    activities->load();
    auto page = makePage<kelpo::ActivitiesPage>("TS_5100", 5100);
    series.indexactivity = 1;
    // A fixed size, a shown page and a turn of the event loop are needed before measuring: Qt
    // places widgets in a layout when it is activated, and the positions read earlier would mean
    // nothing.
    page->resize(900, 700);
    page->show();
    page->load();
    QApplication::processEvents();
    // Gives the top left corner of a widget in the coordinates of the page, so that widgets nested
    // in different parents can be compared and the place of the window on the screen does not
    // matter.
    const auto where = [&](QWidget* w) { return w->mapTo(page.get(), QPoint()); };
    const QPoint down = where(page->SB_Order_Down_5100), up = where(page->SB_Order_Up_5100),
                 form = where(page->CB_5161);
    // Makes sure that the heading starts with a long name. Activity 2 was stored without a text,
    // so the step below changes the width the name asks for, which is what could push the buttons
    // aside.
    ASSERT_EQ(page->L_Bezeichnung_Firstorder_5100->text(), "Filling of the powde");

    QTest::mouseClick(page->SB_Order_Up_5100, Qt::LeftButton);
    // Lets any layout work caused by the new name finish first. Comparing before that could pass
    // on the old positions.
    QApplication::processEvents();
    ASSERT_EQ(page->L_LFDNR_FirstOrder_5100->text(), "2");
    EXPECT_EQ(where(page->SB_Order_Down_5100), down);
    EXPECT_EQ(where(page->SB_Order_Up_5100), up);
    EXPECT_EQ(where(page->CB_5161), form);
}

// The commands of both pages on a series without activities.
class ActivitiesCycleTest : public testsupport::DataPageTest {
protected:
    // Stores no activity of its own: the tests of this fixture begin with an empty list and build
    // their activities through the page's commands or their own SQL.
    void SetUp() override
    {
        DataPageTest::SetUp();
        // A series opened anew starts with an empty relation list.
        series.activityRelation->loesche_ActivityRelation_Liste();
    }

    // Types a start and a stop into the form without committing them; a test has to press OK
    // afterwards if it wants them in the list. The duration is recalculated outright, so E_5027 is
    // current without depending on signals of the controls.
    static void setPair(kelpo::ActivitiesPage& p, QDate d1, QTime t1, QDate d2, QTime t2)
    {
        p.DTP_5025->setDatum(kelpo::fromQDate(d1));
        p.TE_5025->setZeit(kelpo::fromQTime(t1));
        p.DTP_5026->setDatum(kelpo::fromQDate(d2));
        p.TE_5026->setZeit(kelpo::fromQTime(t2));
        p.calcDuration();
    }
    QString caption() const { return navNode(80031)->firstLine(); }
    // Reads the labels of the activity tree in tree order. Comparing the whole list catches a
    // doubled, lost or misplaced node as well as a wrong text.
    QStringList activityNodes() const
    {
        QStringList out;
        for (auto* n : services.activities.root()->children())
            out << n->firstLine();
        return out;
    }
};

// Follows the first activity from an empty form to its record, its tree label and its grid row,
// using one real mouse click on OK.
TEST_F(ActivitiesCycleTest, CommitNumbersLabelsAndTimesTheActivity)
{
    auto page = makePage<kelpo::ActivitiesPage>("TS_5000", 5000);
    page->load();
    // "0" tells the commit that the form belongs to no activity in the list yet, so it appends one
    // and gives it number 1.
    ASSERT_EQ(page->L_5005_lfdnr->text(), "0");

    const QDate day(2025, 5, 23);
    setPair(*page, day, QTime(8, 0), day, QTime(16, 30));
    EXPECT_EQ(page->E_5027->text(), "08:30:00");
    page->M_5040->setPlainText("Bagging");
    QTest::mouseClick(page->sb_ok_5000, Qt::LeftButton);

    ASSERT_EQ(series.liste_activity.size(), 1u);
    const TActivityData& a = *series.liste_activity[0];
    EXPECT_EQ(a.mST_5005_AID, 1);
    EXPECT_EQ(a.mlfdNr, 1);
    EXPECT_EQ(a.mST_5001_MEASUREID, kSeries);
    EXPECT_EQ(a.mST_5025_AC_TIME_START, "23.05.2025 08:00:00");
    EXPECT_EQ(a.mST_5027_AC_TIME, "08:30:00");
    // Nothing was entered for this field, and the commit marks that with -1 and not with 0.
    EXPECT_EQ(a.mST_5060_SECSOURCE, -1);
    const QString label = "[1] " + caption() + " (23.05 08:00-23.05 16:30)";
    EXPECT_EQ(a.mActivityconnection, label);
    EXPECT_EQ(activityNodes(), QStringList{label});
    EXPECT_EQ(page->L_5005_lfdnr->text(), "1");
    EXPECT_EQ(page->ASG_5000->Cells(3, 1), "23.05.2025 08:00:00");
    ASSERT_EQ(navNode(80031)->childCount(), 1) << "the second-source node";

    // Over midnight; a stop before the start gives no duration.
    setPair(*page, day, QTime(22, 0), day.addDays(1), QTime(2, 0));
    // The dates count, not the times of day alone: 22:00 to 02:00 on the next day is 4 hours.
    EXPECT_EQ(page->E_5027->text(), "04:00:00");
    // The same times on one day would be 20 hours backwards. The field becomes empty, so neither a
    // negative duration nor the 4 hours from before stays in it.
    setPair(*page, day, QTime(22, 0), day, QTime(2, 0));
    EXPECT_EQ(page->E_5027->text(), "");
}

// The grid shows every activity's start and stop with their dates, as the
// sample points page shows its points: after its commit and after the save
// as after a refill, within a day as over days.
TEST_F(ActivitiesCycleTest, TheGridShowsTheDatesOfEveryActivity)
{
    // Commits three activities one after another and checks the same two grid cells at three
    // moments: after the commit, after the save and after a reload. These may fill the grid by
    // different ways and must agree.
    auto page = makePage<kelpo::ActivitiesPage>("TS_5000", 5000);
    page->load();
    const QDate day(2025, 5, 23);
    struct Case {
        const char* what;
        QTime start;
        int days;   // the stop's day after the start's
        QTime stop;
        QStringList shown;
    };
    const Case cases[] = {
        {"within a day", QTime(8, 0), 0, QTime(16, 30), {"23.05.2025 08:00:00", "23.05.2025 16:30:00"}},
        {"over midnight", QTime(22, 0), 1, QTime(2, 0), {"23.05.2025 22:00:00", "24.05.2025 02:00:00"}},
        {"over days", QTime(7, 0), 3, QTime(7, 0), {"23.05.2025 07:00:00", "26.05.2025 07:00:00"}},
    };
    int n = 0;
    // n counts the activities committed so far. Since row 0 is the header, it is also the grid row
    // of the latest one once it has been raised after the click.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // After a load without activities the form is already a new one, so New is needed from the
        // second case on. Without it the commit would overwrite the activity just committed.
        if (n > 0)
            page->SB_New_5000Click();
        setPair(*page, day, c.start, day.addDays(c.days), c.stop);
        QTest::mouseClick(page->sb_ok_5000, Qt::LeftButton);
        ++n;
        ASSERT_EQ(int(series.liste_activity.size()), n);
        EXPECT_EQ((QStringList{page->ASG_5000->Cells(3, n), page->ASG_5000->Cells(4, n)}), c.shown) << "committed";
        ASSERT_EQ(saveAsWindow(*page, page.get()), kelpo::TabSave::Saved);
        EXPECT_EQ((QStringList{page->ASG_5000->Cells(3, n), page->ASG_5000->Cells(4, n)}), c.shown) << "saved";
    }
    // Reads everything again from the database. Row r then belongs to cases[r - 1], because the
    // activities come back in the order of their numbers.
    page->load();
    for (int r = 1; r <= n; ++r)
        EXPECT_EQ((QStringList{page->ASG_5000->Cells(3, r), page->ASG_5000->Cells(4, r)}), cases[r - 1].shown)
            << "read again, row " << r;
}

// New first needs a form that can be committed. The first New finds activity 1 complete and opens
// an empty form; the second finds that form without times and must stop.
TEST_F(ActivitiesCycleTest, NewWithoutTimesStopsAtMessage44)
{
    auto page = makePage<kelpo::ActivitiesPage>("TS_5000", 5000);
    page->load();
    const QDate day(2025, 5, 23);
    setPair(*page, day, QTime(8, 0), day, QTime(9, 0));
    page->sb_ok_5000Click(page->sb_ok_5000);
    ASSERT_EQ(series.liste_activity.size(), 1u);

    // New gives the form number 2 but appends nothing: the list grows at the commit. The size of 1
    // checked at the end holds for both presses of New.
    page->SB_New_5000Click();
    EXPECT_EQ(page->L_5005_lfdnr->text(), "2");
    EXPECT_TRUE(msgs.shown.isEmpty());
    // A text without times is typed, so that a form emptied by the refused New would be noticed.
    page->M_5040->setPlainText("typed");
    page->SB_New_5000Click();
    ASSERT_EQ(msgs.shown.size(), 1);
    EXPECT_EQ(msgs.shown[0].text, liste_uebersetzungen_90000.value(44).text);
    EXPECT_EQ(series.liste_activity.size(), 1u) << "nothing appended";
    EXPECT_EQ(page->L_5005_lfdnr->text(), "2");
    EXPECT_EQ(page->M_5040->toPlainText(), "typed") << "the form as it was";
}

// Changes the times of an activity that other records refer to. Relation entries and points keep
// copies of the start and stop, so a commit has to carry new times to the ones with the same
// activity number.
TEST_F(ActivitiesCycleTest, NewTimesRenameTheNodeAndMoveLinkedTimes)
{
    auto page = makePage<kelpo::ActivitiesPage>("TS_5000", 5000);
    page->load();
    const QDate day(2025, 5, 23);
    setPair(*page, day, QTime(8, 0), day, QTime(9, 0));
    page->sb_ok_5000Click(page->sb_ok_5000);
    page->SB_New_5000Click();
    setPair(*page, day, QTime(10, 0), day, QTime(11, 0));
    page->sb_ok_5000Click(page->sb_ok_5000);
    ASSERT_EQ(series.liste_activity.size(), 2u);
    EXPECT_EQ(series.liste_activity[1]->mST_5005_AID, 2);

    // A link and a point of activity 1, one of activity 2.
    for (int aid : {1, 2}) {
        auto link = std::make_unique<T_5400>();
        link->mST_5405_AID = aid;
        // The entries for activity 2 are there as a check on the other side: their times start
        // empty and must still be empty after activity 1 is committed.
        series.listeRMM_Relation.push_back(std::move(link));
        auto point = std::make_unique<TPoints>();
        point->mST_3105_AID = aid;
        series.liste_Points.push_back(std::move(point));
    }
    // Brings activity 1 back into the form. Without this the commit would change activity 2, which
    // was committed last.
    page->zeige_5000(series.liste_activity[0].get());
    EXPECT_EQ(page->TE_5025->Zeit(), kelpo::fromQTime(QTime(8, 0)));
    setPair(*page, day, QTime(7, 15), day, QTime(9, 45));
    page->sb_ok_5000Click(page->sb_ok_5000);

    // The nodes are renamed in place: there are still two, in the old order, and the node of
    // activity 2 keeps its 10:00 to 11:00.
    EXPECT_EQ(activityNodes(), (QStringList{"[1] " + caption() + " (23.05 07:15-23.05 09:45)",
                                            "[2] " + caption() + " (23.05 10:00-23.05 11:00)"}));
    // The commit also leaves the node of the activity it wrote selected in the tree, so tree and
    // form name the same activity.
    EXPECT_EQ(services.activities.model()->firstSelected()->firstLine(), activityNodes()[0]);
    EXPECT_EQ(series.listeRMM_Relation[0]->mST_5425_AC_TIME_START, "23.05.2025 07:15:00");
    EXPECT_EQ(series.listeRMM_Relation[0]->mST_5426_AC_TIME_STOP, "23.05.2025 09:45:00");
    EXPECT_EQ(series.liste_Points[0]->mST_3125_AC_TIMESTART, "23.05.2025 07:15:00");
    EXPECT_EQ(series.listeRMM_Relation[1]->mST_5425_AC_TIME_START, "");
    EXPECT_EQ(series.liste_Points[1]->mST_3126_AC_TIMESTOP, "");

    // Right on the last commits and shows it again; Left goes back.
    page->SB_Right_5000Click();
    // The first press goes from activity 1 to 2; this one meets the end of the list and must
    // neither wrap around nor open activity 3.
    page->SB_Right_5000Click();
    EXPECT_EQ(page->L_5005_lfdnr->text(), "2");
    page->SB_Left_5000Click();
    EXPECT_EQ(page->L_5005_lfdnr->text(), "1");
    // Back on activity 1 the form shows 07:15, the time committed above, and not the 08:00 it had
    // at first.
    EXPECT_EQ(page->TE_5025->Zeit(), kelpo::fromQTime(QTime(7, 15)));
}

// An empty combo must be stored as NULL in every code column listed, on both pages. The activity
// is committed and saved first, because the sources page needs it as the parent of its own record.
TEST_F(ActivitiesCycleTest, BackspaceClearsEveryCodeToNull)
{
    auto page = makePage<kelpo::ActivitiesPage>("TS_5000", 5000);
    page->load();
    const QDate day(2025, 5, 23);
    setPair(*page, day, QTime(8, 0), day, QTime(9, 0));
    // Pairs a control with the column it is stored in. The same vector drives the typing, the
    // SELECT and the length of the expected row, so a new combo needs one entry here and nothing
    // else.
    const std::vector<testsupport::ClearedCombo> combos = {
        {page->CB_5035, "ST_5035_EXP_SIT_CODE"},    {page->CB_5036, "ST_5036_EXP_PATTERN"},
        {page->CB_5037, "ST_5037_EXP_SITUATION"},   {page->CB_5055, "ST_5055_WORKING_PATTERN"},
        {page->CB_5056, "ST_5056_AUTOMATION"},      {page->CB_5057, "ST_5057_DIST_SOURCE"},
        {page->CB_5069, "ST_5069_PROC_TEMP_UNIT"},  {page->CB_5070, "ST_5070_SPRAY_TECH"},
        {page->CB_5071, "ST_5071_LOAD_TYPE"},       {page->CB_5075, "ST_5075_ORIENTATION"},
        {page->CB_5076, "ST_5076_DROP_HEIGHT"},     {page->CB_5077, "ST_5077_BLAST_TECH"},
        {page->CB_5080, "ST_5080_AGITATION"},
    };
    // An entry is chosen before Backspace is pressed. A combo that was empty from the start would
    // give NULL without showing that clearing works.
    testsupport::chooseThenBackspace(combos);
    page->sb_ok_5000Click(page->sb_ok_5000);
    ASSERT_EQ(saveAsWindow(*page, page->sb_ok_5000), kelpo::TabSave::Saved);
    EXPECT_EQ(rows(testsupport::selectColumns(combos, "ST_5000", "ST_5005_AID = 1")),
              QStringList{testsupport::allNull(combos.size())});

    auto sources = makePage<kelpo::ActivitiesPage>("TS_5100", 5100);
    // Names the activity just saved as the parent. It has no source yet, so the commit below
    // appends the first one, and the query can look for it by activity number 1.
    series.indexactivity = 1;
    sources->load();
    const std::vector<testsupport::ClearedCombo> sourceCombos = {
        {sources->CB_5161, "ST_5161_SECSOURCE_TYPE"}, {sources->CB_5162, "ST_5162_SEC_PLACE"},
        {sources->CB_5163, "ST_5163_SEC_DISTANCE"},   {sources->CB_5166, "ST_5166_SECWORK_PATTERN"},
    };
    testsupport::chooseThenBackspace(sourceCombos);
    sources->SB_Ok_5100Click();
    ASSERT_EQ(saveAsWindow(*sources, sources->SB_Ok_5100), kelpo::TabSave::Saved);
    EXPECT_EQ(rows(testsupport::selectColumns(sourceCombos, "ST_5100", "ST_5105_AID = 1")),
              QStringList{testsupport::allNull(sourceCombos.size())});
}

// A new activity saved with nothing touched but its times: every code
// column holds what its control showed, and a reopen shows what the
// columns hold.
TEST_F(ActivitiesCycleTest, ANewActivityStoresWhatItsControlsShow)
{
    auto page = makePage<kelpo::ActivitiesPage>("TS_5000", 5000);
    page->load();
    const QDate day(2025, 5, 23);
    setPair(*page, day, QTime(8, 0), day, QTime(9, 0));
    using testsupport::shownCode;
    kelpo::ActivitiesPage& p = *page;
    // Ties a control to its code list and its column, so that the row shown and the row stored are
    // written in the same form and can be compared as text. The order here is the order of the
    // fields: the kind comes first and the unit of CB_5069 eighth.
    const std::vector<testsupport::ShownCode> codes = {
        shownCode(p.RG_5020, p.codes5020, "ST_5020_ACT_KIND"),
        shownCode(p.CB_5035, p.codes5035, "ST_5035_EXP_SIT_CODE"),
        shownCode(p.CB_5036, p.codes5036, "ST_5036_EXP_PATTERN"),
        shownCode(p.CB_5037, p.codes5037, "ST_5037_EXP_SITUATION"),
        shownCode(p.CB_5055, p.codes5055, "ST_5055_WORKING_PATTERN"),
        shownCode(p.CB_5056, p.codes5056, "ST_5056_AUTOMATION"),
        shownCode(p.CB_5057, p.codes5057, "ST_5057_DIST_SOURCE"),
        shownCode(p.CB_5069, p.codes5069, "ST_5069_PROC_TEMP_UNIT"),
        shownCode(p.CB_5070, p.codes5070, "ST_5070_SPRAY_TECH"),
        shownCode(p.CB_5071, p.codes5071, "ST_5071_LOAD_TYPE"),
        shownCode(p.CB_5075, p.codes5075, "ST_5075_ORIENTATION"),
        shownCode(p.CB_5076, p.codes5076, "ST_5076_DROP_HEIGHT"),
        shownCode(p.CB_5077, p.codes5077, "ST_5077_BLAST_TECH"),
        shownCode(p.CB_5080, p.codes5080, "ST_5080_AGITATION"),
    };
    // Taken before the commit, so it records what the user saw in the new form and not what the
    // commit may have put back into it.
    const QString shown = testsupport::shownRow(codes);
    // The first kind ("Main activity") and the unit's default; nothing else.
    EXPECT_EQ(shown, "1|<null>|<null>|<null>|<null>|<null>|<null>|500|<null>|<null>|<null>|<null>|<null>|<null>");
    page->sb_ok_5000Click(page->sb_ok_5000);
    ASSERT_EQ(saveAsWindow(*page, page->sb_ok_5000), kelpo::TabSave::Saved);
    EXPECT_EQ(testsupport::storedRow(codes, "ST_5000", "ST_5005_AID = 1"), QStringList{shown});

    // The entries in codes still point at the controls of the same page, so after the reload
    // shownRow reads what was filled from the columns.
    page->load();
    ASSERT_EQ(page->L_5005_lfdnr->text(), "1");
    EXPECT_EQ(testsupport::shownRow(codes), shown);
}

TEST_F(ActivitiesCycleTest, SecondSourcesNewCommitAndOrder)
{
    auto activities = makePage<kelpo::ActivitiesPage>("TS_5000", 5000);
    activities->load();
    const QDate day(2025, 5, 23);
    // Makes two activities, 8 to 9 and 10 to 11 o'clock, so that the sources page has something to
    // step between. New comes before the second alone, since the first uses the empty form of the
    // load.
    for (int h : {8, 10}) {
        if (h == 10)
            activities->SB_New_5000Click();
        setPair(*activities, day, QTime(h, 0), day, QTime(h + 1, 0));
        activities->sb_ok_5000Click(activities->sb_ok_5000);
    }
    EXPECT_EQ(activities->ASG_5000->Row(), 2) << "the grid marks the activity committed";
    auto page = makePage<kelpo::ActivitiesPage>("TS_5100", 5100);
    series.indexactivity = 1;
    page->load();
    ASSERT_EQ(page->L_5106_lfdnr->text(), "0");

    // "0" appends, as for an empty list.
    page->CB_5161->setCurrentIndex(0);
    page->SB_Ok_5100Click();
    // A reference to the vector inside activity 1, so the appends below are seen without fetching
    // it again. It is not used after the order buttons, whose save could replace the activities.
    auto& sources = series.liste_activity[0]->mSecondsource;
    ASSERT_EQ(sources.size(), 1u);
    EXPECT_EQ(sources[0]->mST_5106_SEC_NO, 1);
    EXPECT_EQ(sources[0]->mST_5105_AID, 1);
    EXPECT_EQ(sources[0]->mST_5101_MID, kSeries);

    // Unlike New on the activities page, this New appends at once: the list has 2 sources before
    // any commit. That is why a second New must be held back until the first is committed.
    page->SB_New_5100Click();
    EXPECT_EQ(sources.size(), 2u);
    EXPECT_EQ(page->L_5106_lfdnr->text(), "2");
    page->SB_New_5100Click();
    EXPECT_EQ(sources.size(), 2u) << "the new one is not committed yet";
    page->SB_Ok_5100Click();
    EXPECT_EQ(sources[1]->mST_5106_SEC_NO, 2);
    // A number beyond the list appends too.
    page->L_5106_lfdnr->setText("9");
    // The number in the label is a place in the list and not a key to be kept: 9 is beyond the 2
    // sources, so the source is appended and numbered 3.
    page->SB_Ok_5100Click();
    EXPECT_EQ(sources.size(), 3u);
    EXPECT_EQ(page->L_5106_lfdnr->text(), "3");

    // Steps to activity 2, which has no sources and therefore shows "0". It is also the last
    // activity, which disables Up.
    page->SB_Order_Up_5100Click();
    EXPECT_EQ(services.saveCommands, 0) << "Up does not save";
    EXPECT_EQ(page->L_LFDNR_FirstOrder_5100->text(), "2");
    EXPECT_EQ(page->L_5106_lfdnr->text(), "0");
    EXPECT_FALSE(page->SB_Order_Up_5100->isEnabled());
    page->SB_Order_Down_5100Click();
    EXPECT_EQ(services.saveCommands, 1) << "Down saves first";
    EXPECT_EQ(page->L_LFDNR_FirstOrder_5100->text(), "1");
    EXPECT_EQ(page->L_5106_lfdnr->text(), "1");
    EXPECT_FALSE(page->SB_Order_Down_5100->isEnabled());
}

// Secondary sources 1, 2, 3 of the first activity: every delete takes the
// source shown (by its key) and closes the gap it leaves, so that the
// numbers stored are the numbers the grid shows, a new source's included.
TEST_F(ActivitiesCycleTest, SecondSourcesStoreTheNumbersShownAfterADelete)
{
    {
        testsupport::SupportWrites own;
        // The rows are written by SQL to start from a known numbering. In the source rows %2
        // stands twice, so number 2 gets the remark "src2". The remark stays with a source when
        // its number changes and tells the tests which one they are looking at.
        NDM->IBDb1.executeImmediate(
            QStringLiteral("INSERT INTO ST_5000 (ST_5001_MID, ST_5005_AID) VALUES (%1, 1)").arg(kSeries));
        for (int no : {1, 2, 3})
            NDM->IBDb1.executeImmediate(QStringLiteral("INSERT INTO ST_5100 (ST_5101_MID, ST_5105_AID, "
                                                       "ST_5106_SEC_NO, ST_5195_REM) VALUES (%1, 1, %2, 'src%2')")
                                            .arg(kSeries)
                                            .arg(no));
    }
    auto activities = makePage<kelpo::ActivitiesPage>("TS_5000", 5000);
    activities->load();
    auto page = makePage<kelpo::ActivitiesPage>("TS_5100", 5100);
    series.indexactivity = 1;
    page->load();
    // Gives number and remark as the database holds them, such as "2|src3", in the order of the
    // numbers.
    const auto stored = [&] {
        return rows(QStringLiteral("SELECT ST_5106_SEC_NO, ST_5195_REM FROM ST_5100 WHERE ST_5101_MID = %1 "
                                   "ORDER BY 1")
                        .arg(kSeries));
    };
    // Builds the same texts from the page: the number from column 0 of the grid and the remark
    // from the list entry of that row. Grid row r belongs to entry r - 1, and rows without a
    // number are skipped.
    const auto grid = [&] {
        QStringList out;
        for (int r = 1; r < page->ASG_5100->RowCount(); ++r)
            if (!page->ASG_5100->Cells(0, r).isEmpty())
                out << page->ASG_5100->Cells(0, r) + QLatin1Char('|') +
                           series.liste_activity[0]->mSecondsource[r - 1]->mST_5195_REM;
        return out;
    };
    // Queues the answer before the delete asks its question, then checks that the question names
    // the number shown. The ASSERT inside leaves just the lambda, so the callers wrap it in
    // ASSERT_NO_FATAL_FAILURE to stop the test too.
    const auto deleteShown = [&](const QString& number) {
        msgs.clear();
        msgs.queueAnswer(0);
        deleteAsWindow(*page, page.get());
        ASSERT_EQ(msgs.shown.size(), 1);
        EXPECT_TRUE(msgs.shown[0].text.contains(number)) << msgs.shown[0].text.toStdString();
    };

    page->SB_Right_5100Click();
    ASSERT_EQ(page->M_5195->toPlainText(), "src2");
    ASSERT_NO_FATAL_FAILURE(deleteShown("2"));
    // The delete closes the gap at once: the next save has nothing to write.
    EXPECT_EQ(stored(), (QStringList{"1|src1", "2|src3"}));
    EXPECT_EQ(grid(), (QStringList{"1|src1", "2|src3"}));
    // The form stays at place 2, which now belongs to the source that moved up.
    EXPECT_EQ(page->M_5195->toPlainText(), "src3");

    // Two sources are left, so the new one gets number 3. Had the gap stayed open, the stored
    // numbers would be 1 and 3 and the new one would meet a number in use.
    page->SB_New_5100Click();
    EXPECT_EQ(page->L_5106_lfdnr->text(), "3");
    EXPECT_EQ(page->ASG_5100->Row(), 3) << "the grid marks the new source";
    EXPECT_EQ(page->ASG_5100->Cells(0, 3), "3");
    page->M_5195->setPlainText("src4");
    page->SB_Ok_5100Click();
    ASSERT_NE(saveAsWindow(*page, page.get()), kelpo::TabSave::Failed);
    EXPECT_EQ(stored(), (QStringList{"1|src1", "2|src3", "3|src4"}));
    EXPECT_EQ(grid(), (QStringList{"1|src1", "2|src3", "3|src4"}));

    // "No. 2" again: the source the user sees as 2.
    page->SB_Left_5100Click();
    ASSERT_EQ(page->M_5195->toPlainText(), "src3");
    // The delete has to go by the current number. Number 2 meant src2 at first and means src3 now;
    // a key remembered from the load would hit the wrong row or none.
    ASSERT_NO_FATAL_FAILURE(deleteShown("2"));
    EXPECT_EQ(stored(), (QStringList{"1|src1", "2|src4"}));
    // The delete has renumbered the database and the list alike, so this save finds no difference
    // between them.
    EXPECT_EQ(saveAsWindow(*page, page.get()), kelpo::TabSave::Unchanged);
    EXPECT_EQ(stored(), (QStringList{"1|src1", "2|src4"}));
    EXPECT_EQ(grid(), (QStringList{"1|src1", "2|src4"}));
    EXPECT_EQ(page->ASG_5100->Row(), 2) << "the grid marks the source shown";
}

// The activities page with the picker made: showing an activity and Enter in
// its code box take the class over without the dialog.
class ActivityClassOnPageTest : public testsupport::DataPageTest {};

TEST_F(ActivityClassOnPageTest, ShowAndEnterTakeTheClassOver)
{
    // Making the picker is enough; it is not handed to the page. Declared before the page, it is
    // also destroyed after it.
    TfSVZ_ACTIVITY_CLASS_Baum picker;
    TActivityList list;
    auto a = std::make_unique<TActivityData>();
    a->mST_5001_MEASUREID = kSeries;
    a->mST_5005_AID = 1;
    a->mST_5025_AC_TIME_START = "23.05.2025 08:00:00";
    a->mST_5026_AC_TIME_STOP = "23.05.2025 09:00:00";
    a->mST_5041_ACTIVITY_CODE = "SD1.2.1";
    // Stored as -1, meaning no choice. The combo must then show nothing, although showing the
    // class offers a default for this box.
    a->mST_5070_SPRAY_TECH = -1;
    list.push_back(std::move(a));
    {
        testsupport::SupportWrites own;
        ASSERT_TRUE(TActivityData::save_activity(list));
    }
    series.activityRelation->loesche_ActivityRelation_Liste();

    auto page = makePage<kelpo::ActivitiesPage>("TS_5000", 5000);
    page->load();
    // 5070;5075: two boxes, the full panel; a stored code wins over the default.
    EXPECT_TRUE(page->CB_5070->isVisibleTo(page.get()));
    EXPECT_TRUE(page->CB_5075->isVisibleTo(page.get()));
    EXPECT_FALSE(page->CB_5076->isVisibleTo(page.get()));
    EXPECT_EQ(page->CB_5070->currentIndex(), -1);
    EXPECT_EQ(page->P_5000_Act_code->height(), page->P_5000_Act_code1->height());
    EXPECT_EQ(page->M_act_class_bez->toPlainText(), "Spraying of powder coatings");

    // Enter on another code: one box, the reduced panel.
    page->XE_5041->setText("SD1.1.1");
    // Enter in the code box looks the class up and applies it as the picker would: new texts,
    // other boxes and another panel height.
    QTest::keyClick(page->XE_5041, Qt::Key_Return);
    EXPECT_EQ(page->M_act_titel->toPlainText(), "Pouring powder from bags");
    EXPECT_TRUE(page->CB_5076->isVisibleTo(page.get()));
    EXPECT_FALSE(page->CB_5070->isVisibleTo(page.get()));
    // One box needs one row less, so the panel gives up exactly the height of P_5000_Process.
    EXPECT_EQ(page->P_5000_Act_code->height(),
              page->P_5000_Act_code1->height() - page->P_5000_Process->height());
    page->sb_ok_5000Click(page->sb_ok_5000);
    EXPECT_EQ(series.liste_activity[0]->mST_5041_ACTIVITY_CODE, "SD1.1.1");
    // The test sets no physical state anywhere: the 1 comes with the class taken over and reaches
    // the record by the commit.
    EXPECT_EQ(series.liste_activity[0]->mST_5045_PHYSICAL_STATE, 1);
}

} // namespace
