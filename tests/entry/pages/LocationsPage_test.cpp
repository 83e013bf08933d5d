// The locations page alone: its loader over stored locations, the RMM node it
// keeps in step, and its save.
#include "core/LocationData.h"
#include "core/TreeModel.h"
#include "entry/ComboBox.h"
#include "entry/pages/LocationsPage.h"
#include "tests/entry/pages/SubRecordPageFixture.h"

#include "controls/TAlignStringGrid.h"
#include "controls/TXEdit.h"

#include <QCoreApplication>
#include <QLabel>
#include <QPlainTextEdit>
#include <QTest>
#include <QToolButton>

namespace {

// Supplies stored locations for the page tests. Rows are built in memory by location() and reach
// the table through storeLocations(), after which a page reads them with load().
class LocationsPageTest : public testsupport::SubRecordPageFixture {
protected:
    // Builds a row for the test series without storing it; the caller owns it. The running number
    // mLFD_NR is not set here.
    static std::unique_ptr<TLocationData> location(const QString& lid, const QString& name)
    {
        auto l = std::make_unique<TLocationData>();
        l->mST_2001_MID = QString::number(kSeries);
        l->mST_2002_PID = QStringLiteral("1");
        l->mST_2003_LID = lid;
        l->mST_2005_LOCATION = name;
        l->mST_2004_LOCATIONKIND = QStringLiteral("1");
        return l;
    }

    // Ids 1 and 3 leave a gap, so place and id differ for the second row. A failed ASSERT ends
    // only this helper, and the calling test goes on.
    void storeLocations()
    {
        testsupport::SupportWrites own;
        TLocationList list;
        list.push_back(location(QStringLiteral("1"), QStringLiteral("Hall")));
        list.push_back(location(QStringLiteral("3"), QStringLiteral("Store")));
        ASSERT_TRUE(TLocationData().saveLocation(QString::number(kSeries), list));
    }
};

TEST_F(LocationsPageTest, LoadReadsTheLocationsAndKeepsTheRmmNodeInStep)
{
    storeLocations();
    auto page = makePage<kelpo::LocationsPage>("TS_2000", 2000);
    page->load();

    ASSERT_EQ(series.liste_locations.size(), 2u);
    EXPECT_EQ(series.liste_locations[1]->mST_2003_LID, "3");
    // The running number is the place in the list, 2, while the id of the same row stays 3.
    EXPECT_EQ(series.liste_locations[1]->mLFD_NR, 2);
    ASSERT_NE(nodeOf(TTreeMaker::kRmm), nullptr);
    EXPECT_EQ(nodeOf(TTreeMaker::kRmm)->parentNode(), nodeOf(TTreeMaker::kLocations));
    // The init part: texts by field number, code lists with their defaults.
    EXPECT_EQ(page->L_2005->text(), "Location");
    EXPECT_GT(page->CB_2004->count(), 0);
    EXPECT_FALSE(services.codeList(2540).isEmpty());
    EXPECT_TRUE(msgs.shown.isEmpty()) << msgs.lastText().toStdString();

    // Another series without locations: nothing of the first stays.
    storeOtherSeries();
    // load() goes by the number in the series, so changing it is enough to switch. The list, the
    // label and the RMM node all have to follow, as the same page object is used again.
    series.messserieNr = QString::number(kOtherSeries);
    page->load();
    EXPECT_TRUE(series.liste_locations.empty());
    EXPECT_EQ(page->L_2000_lfdNr->text(), "0");
    EXPECT_EQ(nodeOf(TTreeMaker::kRmm), nullptr);
}

TEST_F(LocationsPageTest, SaveWritesTheListAndAFailureReloadsTheStoredOne)
{
    storeLocations();
    auto page = makePage<kelpo::LocationsPage>("TS_2000", 2000);
    // Two rows are stored but not yet loaded. A save at this point must not take the empty list
    // for one the user has emptied.
    EXPECT_EQ(saveAsWindow(*page, page.get()), kelpo::TabSave::Nothing) << "no list, nothing to write";
    page->load();

    // The edits go straight into the list and not through the form, so the saved rows show that
    // the list is what gets written.
    series.liste_locations[0]->mST_2005_LOCATION = QStringLiteral("Hall A");
    series.liste_locations.push_back(location(QStringLiteral("4"), QStringLiteral("Yard")));
    EXPECT_EQ(saveAsWindow(*page, page.get()), kelpo::TabSave::Saved);
    EXPECT_EQ(rows(QStringLiteral("SELECT ST_2003_LID, ST_2005_LOCATION FROM ST_2000 ORDER BY ST_2003_LID")),
              (QStringList{"1|Hall A", "3|Store", "4|Yard"}));

    // A failed write: reported as failed; a tree click keeps the edits, the
    // Save button shows the stored rows again.
    refuseInsertsInto(QStringLiteral("ST_2000"));
    // This fourth row exists in memory only. The three rows stored by the good save are what a
    // reload has to bring back.
    series.liste_locations.push_back(location(QStringLiteral("5"), QStringLiteral("Roof")));
    // The sender decides what a failed save does to the list: after a tree click the four rows
    // with the edit stay, after the Save button the three stored ones are read again.
    kelpo::TreeNodeSender click(services.navigation.root());
    EXPECT_EQ(saveAsWindow(*page, &click), kelpo::TabSave::Failed);
    EXPECT_FALSE(msgs.shown.isEmpty());
    EXPECT_EQ(series.liste_locations.size(), 4u);
    QToolButton save;
    // A loose tool button with this object name is enough to play the window's Save button.
    save.setObjectName(QStringLiteral("SB_Speichern"));
    EXPECT_EQ(saveAsWindow(*page, &save), kelpo::TabSave::Failed);
    EXPECT_EQ(series.liste_locations.size(), 3u);
    // Both failed saves leave the earlier rows in the table, so a refused write does not cost what
    // was stored before.
    EXPECT_EQ(rows(QStringLiteral("SELECT COUNT(*) FROM ST_2000")), QStringList{"3"});
}

} // namespace

namespace {

// The record cycle on the locations page: commits, ids, moves, copy and paste,
// cancel; the room volume.
class LocationsCycleTest : public LocationsPageTest {
protected:
    void SetUp() override
    {
        LocationsPageTest::SetUp();
        // The fixture's own rows.
        testsupport::SupportWrites own;
        // The rows have to be stored before the page loads, since every test of the cycle starts
        // on the first of them.
        storeLocations();
        page = makePage<kelpo::LocationsPage>("TS_2000", 2000);
        page->load();
    }
    QString shownName() const { return page->XE_2005->text(); }
    std::unique_ptr<kelpo::LocationsPage> page;
};

TEST_F(LocationsCycleTest, NewRowsTakeTheLastIdPlusOneAndSaveAsTheyStand)
{
    ASSERT_EQ(page->L_2000_lfdNr->text(), "1");
    page->SB_New_2000->click();
    // The label already shows the place the new row will take, 3, although the list gets it only
    // with OK.
    EXPECT_EQ(page->L_2000_lfdNr->text(), "3");
    EXPECT_TRUE(page->XE_2005->text().isEmpty());
    page->XE_2005->setText(QStringLiteral("Yard"));
    page->SB_OK_2000->click();
    ASSERT_EQ(series.liste_locations.size(), 3u);
    // The last id is 3, so the new one is 4. Counting rows instead would give 3 again and clash
    // with "Store".
    EXPECT_EQ(series.liste_locations[2]->mST_2003_LID, "4");
    EXPECT_EQ(series.liste_locations[2]->mLFD_NR, 3);
    EXPECT_EQ(series.liste_locations[2]->mST_2001_MID, QString::number(kSeries));
    EXPECT_EQ(page->ASG_2000->RowCount(), 4) << "header and three lines";
    // Column 6 holds the name, and grid row 3 is the third location because row 0 is the header.
    EXPECT_EQ(page->ASG_2000->Cells(6, 3), "Yard");
    EXPECT_EQ(saveAsWindow(*page, page.get()), kelpo::TabSave::Saved) << msgs.lastText().toStdString();
    EXPECT_EQ(rows(QStringLiteral("SELECT ST_2003_LID FROM ST_2000 WHERE ST_2001_MID = ") + QString::number(kSeries)
                   + QStringLiteral(" ORDER BY 1")),
              (QStringList{"1", "3", "4"}));

    // A new, empty form commits nothing.
    page->SB_New_2000->click();
    // The kind is cleared by hand so that the form holds no value at all; OK then adds no row.
    for (QWidget* w : {static_cast<QWidget*>(page->CB_2004)})
        static_cast<QComboBox*>(w)->setCurrentIndex(-1);
    page->SB_OK_2000->click();
    EXPECT_EQ(series.liste_locations.size(), 3u);
}

TEST_F(LocationsCycleTest, MovesStopAtTheEndsAndADoubleClickDropsEdits)
{
    page->SB_left_2000->click();
    EXPECT_EQ(page->L_2000_lfdNr->text(), "1");
    EXPECT_EQ(shownName(), "Hall");
    page->SB_Right_2000->click();
    EXPECT_EQ(shownName(), "Store");
    page->SB_Right_2000->click();
    EXPECT_EQ(page->L_2000_lfdNr->text(), "2");
    EXPECT_EQ(shownName(), "Store");

    // Right commits the shown row; a double click does not.
    page->XE_2005->setText(QStringLiteral("Store B"));
    // The grid row is set first because the handler, called directly here, shows the location of
    // the current row.
    page->ASG_2000->setRow(1);
    page->ASG_2000DblClick();
    EXPECT_EQ(shownName(), "Hall");
    // "Store B" was typed but never committed: the list still has the old name after the jump to
    // the first row.
    EXPECT_EQ(series.liste_locations[1]->mST_2005_LOCATION, "Store");

    // Cancel shows the last committed values again.
    page->XE_2005->setText(QStringLiteral("Hall typo"));
    page->cancel(page.get());
    EXPECT_EQ(shownName(), "Hall");
}

TEST_F(LocationsCycleTest, PasteTakesTheCopiedRowWhileItIsThere)
{
    // Gives the second row a value that can be recognised after the paste; the move to the right
    // then shows it in the form.
    series.liste_locations[1]->mST_2050_REM = QStringLiteral("dusty");
    page->SB_Right_2000->click();
    page->SB_copy_clipboard_2000->click();
    EXPECT_TRUE(page->SB_paste_clipboard_2000->isEnabled());
    page->SB_New_2000->click();
    page->SB_paste_clipboard_2000->click();
    EXPECT_TRUE(page->XE_2005->text().isEmpty()) << "the name is not pasted";
    EXPECT_EQ(page->M_2050->toPlainText(), "dusty");

    // The copied row deleted: nothing to paste.
    page->clear_2000();
    // The copy points to the row and does not hold its values, so with the row erased a paste
    // fills in nothing. The form was emptied before, so a leftover "dusty" cannot blur the check.
    series.liste_locations.erase(series.liste_locations.begin() + 1);
    page->SB_paste_clipboard_2000->click();
    EXPECT_TRUE(page->M_2050->toPlainText().isEmpty());

    // Copied in one series, another one open: nothing either.
    page->SB_copy_clipboard_2000->click();
    storeOtherSeries();
    series.messserieNr = QString::number(kOtherSeries);
    page->load();
    // The button says why where the user sees it: a disabled one shows no hint.
    ASSERT_TRUE(page->SB_paste_clipboard_2000->isEnabled());
    page->SB_New_2000->click();
    // Leaves only the message of the paste to be counted.
    msgs.clear();
    page->SB_paste_clipboard_2000->click();
    ASSERT_EQ(msgs.shown.size(), 1);
    // The message names the series the row was copied from, not the open one.
    EXPECT_TRUE(msgs.lastText().contains(QString::number(kSeries))) << msgs.lastText().toStdString();
    EXPECT_TRUE(page->M_2050->toPlainText().isEmpty());
    // The kind still stands at the default of a new form, so nothing was pasted in part.
    EXPECT_EQ(page->CB_2004->currentIndex(), page->codes2004.defaultPosition());
}

// A single click on a line shows its location; the number column stays in view.
TEST_F(LocationsCycleTest, AClickOnALineShowsItsLocation)
{
    // The grid needs its size and pending layout events handled before the cell rectangles mean
    // anything.
    page->resize(900, 700);
    QCoreApplication::processEvents();
    kelpo::TAlignStringGrid& grid = *page->ASG_2000;
    const QRect name = grid.CellRect(6, 2);
    ASSERT_FALSE(name.isEmpty());
    // Mouse events go to the viewport, since the cells of a scrolling grid are drawn there and not
    // on the frame around it.
    QTest::mouseClick(grid.viewport(), Qt::LeftButton, {}, name.center());
    QCoreApplication::processEvents();
    EXPECT_EQ(page->L_2000_lfdNr->text(), "2");
    EXPECT_EQ(shownName(), "Store");
    const QRect number = grid.CellRect(3, 2);
    EXPECT_FALSE(number.isEmpty());
    // A left edge below 0 would mean that the click had scrolled the number column out of sight.
    EXPECT_GE(number.left(), 0);
}

TEST_F(LocationsCycleTest, CancelOnAnEmptyLabelReloadsTheStoredLocations)
{
    // An empty list with label 0 leaves no row to return to, so cancel has to read the two stored
    // ones again.
    series.liste_locations.clear();
    page->L_2000_lfdNr->setText(QStringLiteral("0"));
    page->cancel(page.get());
    EXPECT_EQ(series.liste_locations.size(), 2u);
}

TEST_F(LocationsCycleTest, VolumeIsTheTruncatedProductOfThreeDimensions)
{
    // The product is cut, not each factor: 2.5 * 4 * 3 gives 30, where cutting 2.5 first would
    // give 24. 2.9 becomes 2 and is not rounded up. With a dimension missing the volume field
    // stays as it was.
    struct Case {
        const char *l, *w, *h, *expected;
    } cases[] = {{"2.5", "4", "3", "30"}, {"2.9", "1", "1", "2"}, {"", "1", "1", "unchanged"}};
    for (const Case& c : cases) {
        // Set again for each case, so a result left by the previous one cannot pass for an
        // untouched field.
        page->CB_2020->setEditText(QStringLiteral("unchanged"));
        page->XE_2015->setText(QString::fromLatin1(c.l));
        page->XE_2016->setText(QString::fromLatin1(c.w));
        page->XE_2017->setText(QString::fromLatin1(c.h));
        page->calc_volume_2000();
        EXPECT_EQ(page->CB_2020->currentText(), QString::fromLatin1(c.expected)) << c.l;
    }
}

} // namespace
