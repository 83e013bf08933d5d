// The links of the activity tree rebuilt from a stored series: labels,
// first-order index and index of every kind, and items whose activity is
// gone.
#include "core/ActivityRelations.h"
#include "core/Uebersetzer.h"
#include "entry/ActivityLinks.h"
#include "tests/support/FixtureSeries.h"
#include "tests/support/PageFixture.h"

#include <algorithm>

namespace {

class ActivityLinksTest : public testsupport::PageFixture {
protected:
    static constexpr int kFixture = 2501002;

    void SetUp() override
    {
        PageFixture::SetUp();
        liste_uebersetzungen_80000 = TUebersetzer().ermittel_Liste(&NDM->IBTable_label, 1, 80000);
        testsupport::storeFixtureSeries(kFixture);
        series.messserieNr = QString::number(kFixture);
        series.liste_activity = std::move(*TActivityData::load_activity(kFixture, 1));
        kelpo::TreeModel& tree = *services.activities.model();
        series.activityRelation->initActivityTree(tree);
        for (const auto& a : series.liste_activity)
            series.activityRelation->addActivity(
                tree, QStringLiteral("[%1] Activities (x)").arg(a->mlfdNr), a->mlfdNr);
    }
    void TearDown() override
    {
        liste_uebersetzungen_80000.clear();
        PageFixture::TearDown();
    }

    // "label|index|first order" of one kind under one activity, sorted.
    static QStringList links(int activity, const QString& kind)
    {
        QStringList out;
        for (const auto& a : ActivityRelation_Liste) {
            if (a->mIndex != activity)
                continue;
            const TSubActivityList& l = kind == QLatin1String("3100")   ? a->mSamplePoints
                                        : kind == QLatin1String("4000") ? a->mRMMObject
                                        : kind == QLatin1String("5800") ? a->mWorker
                                                                        : a->mMaterial;
            for (const auto& s : l)
                out << QStringLiteral("%1|%2|%3").arg(s->mBezeichnung).arg(s->mIndex).arg(s->mFirstorderIndex);
        }
        out.sort();
        return out;
    }
};

TEST_F(ActivityLinksTest, EveryKindFromTheStoredRows)
{
    kelpo::ActivityLinks(series, *services.activities.model())
        .rebuild({QStringLiteral("3100"), QStringLiteral("4000"), QStringLiteral("5800"), QStringLiteral("5300")});

    // The point of sample 2 whose activity 9 does not exist is left out.
    EXPECT_EQ(links(1, QStringLiteral("3100")),
              QStringList({"[1.1] Sample points (01.03 08:11-01.03 09:01)|1|1",
                           "[2.2] Sample points (01.03 08:14-01.03 09:04)|2|2"}));
    EXPECT_EQ(links(2, QStringLiteral("3100")), QStringList({"[1.2] Sample points (01.03 08:12-01.03 09:02)|2|1"}));
    // Measures: location position, record position within it (also the index).
    EXPECT_EQ(links(1, QStringLiteral("4000")),
              QStringList({"[1.2] Risk management measures (01.03 08:02-01.03 11:02)|2|1",
                           "[2.1] Risk management measures (01.03 08:01-01.03 11:01)|1|2"}));
    EXPECT_EQ(links(2, QStringLiteral("4000")),
              QStringList({"[1.1] Risk management measures (01.03 08:01-01.03 11:01)|1|1"}));
    // Worker periods: index the period's position, first order the worker's.
    EXPECT_EQ(links(1, QStringLiteral("5800")),
              QStringList({"[1.1] Worker exposure times (01.03 12:01-01.03 13:01)|1|1"}));
    EXPECT_EQ(links(2, QStringLiteral("5800")),
              QStringList({"[1.2] Worker exposure times (01.03 12:02-01.03 13:02)|2|1",
                           "[2.1] Worker exposure times (01.03 12:01-01.03 13:01)|1|2"}));
    EXPECT_EQ(links(2, QStringLiteral("5300")), QStringList({"[1] Used materials (2)|1|-1"}));
    EXPECT_TRUE(links(1, QStringLiteral("5300")).isEmpty());
    EXPECT_TRUE(msgs.shown.isEmpty()) << msgs.lastText().toStdString();
    // The window's lists stay as they were.
    EXPECT_TRUE(series.liste_Points.empty());
    EXPECT_TRUE(series.liste_workers.empty());
}

TEST_F(ActivityLinksTest, OnlyTheKindsAskedFor)
{
    kelpo::ActivityLinks(series, *services.activities.model()).rebuild({QStringLiteral("5800")});
    EXPECT_TRUE(links(1, QStringLiteral("3100")).isEmpty());
    EXPECT_TRUE(links(2, QStringLiteral("4000")).isEmpty());
    EXPECT_EQ(links(2, QStringLiteral("5800")).size(), 2);
}

TEST(ActivityLinksTimeTest, ShortTimes)
{
    EXPECT_EQ(kelpo::ActivityLinks::shortTime(QStringLiteral("01.03.2025 08:05:09")), QStringLiteral("01.03 08:05"));
    EXPECT_EQ(kelpo::ActivityLinks::shortTime(QStringLiteral("01.03.2025")), QStringLiteral("01.03 00:00"));
    EXPECT_EQ(kelpo::ActivityLinks::shortTime(QString()), QString());
    EXPECT_EQ(kelpo::ActivityLinks::shortTime(QStringLiteral("garbage")), QString());
    // The stored forms and their near misses.
    const std::pair<const char*, const char*> cases[] = {
        {" 01.03.2025 08:05 ", "01.03 08:05"}, {"31.12.2024 23:59:59", "31.12 23:59"},
        {"31.02.2025 08:05:09", ""},           {"01.03.2025 24:05:09", ""},
        {"01.03.2025 08:05:99", "01.03 08:05"}, {"1.3.2025 08:05", ""}};
    for (const auto& [in, out] : cases)
        EXPECT_EQ(kelpo::ActivityLinks::shortTime(QLatin1String(in)), QLatin1String(out)) << in;
}

} // namespace
