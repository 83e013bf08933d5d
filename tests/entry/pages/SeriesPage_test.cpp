// The series page alone: a new series from an opened one, and the new
// premise of the premises page.
#include "controls/TXEdit.h"
#include "entry/pages/PremisesPage.h"
#include "entry/pages/SeriesPage.h"
#include "tests/support/PageFixture.h"

#include <QLabel>
#include <QLineEdit>

namespace {

using SeriesPageTest = testsupport::PageFixture;

TEST_F(SeriesPageTest, NewSeriesLeavesTheOpenedOneBehind)
{
    ASSERT_EQ(series.liste_measurement.size(), 1u) << "the fixture's series is open";
    ASSERT_EQ(series.liste_Premise.size(), 1u);
    auto page = makePage<kelpo::SeriesPage>("TS_0000", 1);
    EXPECT_EQ(page->objectName(), "TS_0000");
    EXPECT_EQ(page->property("tag").toInt(), 1);

    // The opened form of the number, and what the trees show of the series.
    page->XE_messserie->setText(series.messserieNr);
    page->XE_0001->hide();
    page->E_year_institute->hide();
    services.navigation.model()->addChild(services.navigation.root(), QStringLiteral("Activities"));
    series.liste_activity.push_back(std::make_unique<TActivityData>());
    series.lfdNrRelationTree = 3;

    page->newRecord(page.get());

    EXPECT_EQ(series.status, QLatin1Char('N'));
    EXPECT_TRUE(series.messserieNr.isEmpty());
    EXPECT_TRUE(page->XE_0001->isVisible());
    EXPECT_TRUE(page->E_year_institute->isVisible());
    EXPECT_FALSE(page->XE_messserie->isVisible());
    EXPECT_TRUE(page->XE_messserie->text().isEmpty());
    EXPECT_EQ(services.treeResets, 1);
    EXPECT_TRUE(services.navigation.root()->children().empty());
    EXPECT_TRUE(series.liste_activity.empty());
    EXPECT_EQ(series.lfdNrRelationTree, 0);
    EXPECT_TRUE(msgs.shown.isEmpty());
}

TEST_F(SeriesPageTest, NewPremiseStartsAtRunningNumberOne)
{
    auto page = makePage<kelpo::PremisesPage>("TS_1000", 1000);
    EXPECT_EQ(page->L_Betrieb_lfd->text(), "0");
    page->newRecord(page.get());
    EXPECT_EQ(series.status, QLatin1Char('N'));
    EXPECT_EQ(page->L_Betrieb_lfd->text(), "1");
    EXPECT_EQ(series.messserieNr, QString::number(kSeries)) << "the series stays open";
}

} // namespace
