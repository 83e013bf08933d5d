// The samples and sample-points pages alone: the loaders over stored samples
// and points (measuring points, tree node, clamps) and the saves.
#include "controls/TAlignStringGrid.h"
#include "core/SampleData.h"
#include "core/TreeModel.h"
#include "entry/ComboBox.h"
#include "entry/pages/SamplesPage.h"
#include "tests/entry/pages/SubRecordPageFixture.h"

#include <QLabel>
#include <QLineEdit>
#include <QToolButton>

namespace {

class SamplesPageTest : public testsupport::SubRecordPageFixture {
protected:
    static std::unique_ptr<TSampleData> sample(int sid, int mpid, const QString& point)
    {
        auto s = std::make_unique<TSampleData>();
        s->mST_3001_MID = kSeries;
        s->mST_3002_MPID = mpid;
        s->mST_3003_SID = sid;
        s->mST_3004_DID = 1;
        s->mST_3007_MP_NAME = point;
        s->mST_3012_ORGSAMPNO = QStringLiteral("S-%1").arg(sid);
        s->mST_3014_SAMP_START = QStringLiteral("23.05.2025 08:00:00");
        s->mST_3015_SAMP_STOP = QStringLiteral("23.05.2025 10:00:00");
        return s;
    }

    static std::unique_ptr<TPoints> point(int sid, int rid)
    {
        auto p = std::make_unique<TPoints>();
        p->mST_3101_MID = kSeries;
        p->mST_3103_SID = sid;
        p->mST_3104_AID_LINK_RID = rid;
        p->mST_3105_AID = 1;
        return p;
    }

    // Samples 1 and 2 at the measuring point "Bench", 3 without a point;
    // sample 1 has two points, sample 2 one.
    void storeSamples()
    {
        storeReferenceRows();
        TSampleList samples;
        samples.push_back(sample(1, 1, QStringLiteral("Bench")));
        samples.push_back(sample(2, 2, QStringLiteral("Bench")));
        samples.push_back(sample(3, 0, QString()));
        ASSERT_TRUE(TSampleData::save_Samples(samples));
        TPointsList first;
        first.push_back(point(1, 1));
        first.push_back(point(1, 2));
        ASSERT_TRUE(TPoints::save_Point(first));
        TPointsList second;
        second.push_back(point(2, 3));
        ASSERT_TRUE(TPoints::save_Point(second));
    }

    int storedPoints(int sid)
    {
        return rows(QStringLiteral("SELECT COUNT(*) FROM ST_3100 WHERE ST_3103_SID = %1").arg(sid)).value(0).toInt();
    }
};

TEST_F(SamplesPageTest, LoadListsEachMeasuringPointOnceAndAddsTheSamplePointsNode)
{
    storeSamples();
    series.liste_Points.push_back(point(9, 9));
    auto page = makePage<kelpo::SamplesPage>("TS_3000", 3000);
    page->load();

    ASSERT_EQ(series.liste_Samples.size(), 3u);
    EXPECT_TRUE(series.liste_Points.empty());
    EXPECT_EQ(page->CB_3007->count(), 1);
    EXPECT_EQ(services.codeList(3007), (QStringList{"-1", "Bench=1"}));
    ASSERT_EQ(series.liste_SamplesPoint.size(), 1u);
    EXPECT_EQ(series.liste_SamplesPoint[0]->mSID, 1);
    EXPECT_EQ(series.liste_SamplesPoint[0]->mLfdnr, 1);
    ASSERT_NE(nodeOf(TTreeMaker::kSamplePoints), nullptr);
    EXPECT_EQ(nodeOf(TTreeMaker::kSamplePoints)->parentNode(), nodeOf(TTreeMaker::kSamples));
    EXPECT_EQ(page->L_3003_lfdnr->text(), "1");
    EXPECT_EQ(series.samplesData->mST_3003_SID, 1);
    EXPECT_EQ(series.indexsample, 1);

    // Devices of the institute by internal name; the grid's fixed columns.
    EXPECT_EQ(page->CB_3004->count(), 2);
    EXPECT_EQ(services.codeList(3004).value(0), "-1");
    EXPECT_EQ(page->ASG_3000->ColCount(), 6);
    EXPECT_EQ(page->ASG_3000->Cells(2, 0), "Sampling ID");
    EXPECT_EQ(page->ASG_3000->ColWidths(1), 150);
    // Situation and collection media: data lines only, the codes as item data.
    const QStringList situations = services.codeList(3008);
    ASSERT_GT(situations.size(), 1);
    EXPECT_EQ(page->CB_3008->count(), situations.size() - 1);
    EXPECT_EQ(page->CB_3008->itemData(0).toString(), situations[1].section(QLatin1Char('='), -1));
    EXPECT_EQ(page->CB_3020->count(), 3);
    EXPECT_EQ(page->CB_3020->itemData(1).toString(), "2");
    EXPECT_TRUE(msgs.shown.isEmpty()) << msgs.lastText().toStdString();

    // Another series without samples: nothing of the first stays.
    storeOtherSeries();
    series.messserieNr = QString::number(kOtherSeries);
    page->load();
    EXPECT_TRUE(series.liste_Samples.empty());
    EXPECT_TRUE(series.liste_SamplesPoint.empty());
    EXPECT_EQ(page->CB_3007->count(), 0);
    EXPECT_EQ(page->L_3003_lfdnr->text(), "0");
    EXPECT_EQ(page->ASG_3000->RowCount(), 2);
    EXPECT_EQ(nodeOf(TTreeMaker::kSamplePoints), nullptr);
}

TEST_F(SamplesPageTest, SaveWritesSamplesAndTheShownSamplesPointsAsOneUnit)
{
    storeSamples();
    auto page = makePage<kelpo::SamplesPage>("TS_3000", 3000);
    page->load();
    series.liste_Samples[2]->mST_3012_ORGSAMPNO = QStringLiteral("S-3b");
    series.liste_Points.push_back(point(1, 1));

    EXPECT_EQ(page->save(page.get()), kelpo::TabSave::Saved);
    EXPECT_EQ(rows(QStringLiteral("SELECT ST_3012_ORGSAMPNO FROM ST_3000 WHERE ST_3003_SID = 3")),
              QStringList{"S-3b"});
    EXPECT_EQ(storedPoints(1), 1);
    EXPECT_EQ(storedPoints(2), 1) << "the other samples' points stay";

    // The points fail: the samples are not written either.
    refuseInsertsInto(QStringLiteral("ST_3100"));
    series.liste_Samples[2]->mST_3012_ORGSAMPNO = QStringLiteral("S-3c");
    QObject saveButton;
    saveButton.setObjectName(QStringLiteral("SB_Speichern"));
    EXPECT_EQ(page->save(&saveButton), kelpo::TabSave::Failed);
    EXPECT_EQ(rows(QStringLiteral("SELECT ST_3012_ORGSAMPNO FROM ST_3000 WHERE ST_3003_SID = 3")),
              QStringList{"S-3b"});
    EXPECT_EQ(storedPoints(1), 1);
    EXPECT_EQ(series.liste_Samples[2]->mST_3012_ORGSAMPNO, "S-3b") << "the Save button reloads";
}

TEST_F(SamplesPageTest, PointsPageShowsTheParentsPointsWithinTheLists)
{
    storeSamples();
    kelpo::SamplesPage samples(kelpo::EntryPageSpec{QStringLiteral("TS_3000"), 3000, QString()}, series, services);
    samples.load();
    auto page = makePage<kelpo::SamplePointsPage>("TS_3100", 3100);

    // No parent asked for, a point beyond the list: the first of each.
    series.lfdnrRelationTreeFirstOrder = 0;
    series.lfdNrRelationTree = 5;
    page->load();
    EXPECT_EQ(series.indexsample, 1);
    ASSERT_EQ(series.liste_Points.size(), 2u);
    EXPECT_EQ(series.lfdNrRelationTree, 1);
    EXPECT_EQ(series.points->mST_3104_AID_LINK_RID, 1);
    EXPECT_EQ(page->E_3102->text(), "Bench");
    EXPECT_EQ(page->L_Bezeichnung_FirstOrder_3100->text(), "S-1");
    EXPECT_FALSE(page->SB_Order_Down_3100->isEnabled());
    EXPECT_TRUE(page->SB_Order_Up_3100->isEnabled());
    EXPECT_EQ(page->ASG_3100->ColCount(), 7);
    EXPECT_EQ(page->ASG_3100->Cells(5, 0), page->L_3114->text());
    EXPECT_EQ(page->ASG_3100->ColWidths(2), int(page->ASG_3100->ClientWidth() * 0.15));

    // The last sample, which has no points.
    series.lfdnrRelationTreeFirstOrder = 3;
    page->load();
    EXPECT_TRUE(series.liste_Points.empty());
    EXPECT_EQ(page->L_3102_lfdnr->text(), "0");
    EXPECT_FALSE(page->SB_Order_Up_3100->isEnabled());
    EXPECT_TRUE(msgs.shown.isEmpty()) << msgs.lastText().toStdString();

    // A failed write of the points is a failure.
    series.liste_Points.push_back(point(3, 7));
    refuseInsertsInto(QStringLiteral("ST_3100"));
    EXPECT_EQ(page->save(page.get()), kelpo::TabSave::Failed);
}

} // namespace
