// The locations page alone: its loader over stored locations, the RMM node it
// keeps in step, and its save.
#include "core/LocationData.h"
#include "core/TreeModel.h"
#include "entry/ComboBox.h"
#include "entry/pages/LocationsPage.h"
#include "tests/entry/pages/SubRecordPageFixture.h"

#include <QLabel>

namespace {

class LocationsPageTest : public testsupport::SubRecordPageFixture {
protected:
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

    void storeLocations()
    {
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
    EXPECT_EQ(page->save(page.get()), kelpo::TabSave::Nothing) << "no list, nothing to write";
    page->load();

    series.liste_locations[0]->mST_2005_LOCATION = QStringLiteral("Hall A");
    series.liste_locations.push_back(location(QStringLiteral("4"), QStringLiteral("Yard")));
    EXPECT_EQ(page->save(page.get()), kelpo::TabSave::Saved);
    EXPECT_EQ(rows(QStringLiteral("SELECT ST_2003_LID, ST_2005_LOCATION FROM ST_2000 ORDER BY ST_2003_LID")),
              (QStringList{"1|Hall A", "3|Store", "4|Yard"}));

    // A failed write, whoever asked: reported as failed, the stored rows shown.
    refuseInsertsInto(QStringLiteral("ST_2000"));
    series.liste_locations.push_back(location(QStringLiteral("5"), QStringLiteral("Roof")));
    EXPECT_EQ(page->save(services.navigation.root()), kelpo::TabSave::Failed);
    EXPECT_FALSE(msgs.shown.isEmpty());
    EXPECT_EQ(series.liste_locations.size(), 3u);
    EXPECT_EQ(rows(QStringLiteral("SELECT COUNT(*) FROM ST_2000")), QStringList{"3"});
}

} // namespace
