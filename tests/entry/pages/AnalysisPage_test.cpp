// The analysis-values page alone: the template panel, the sample chooser the
// loader fills, and the save of the values of the sample shown. The raw-data
// page's frame is checked here too.
#include "controls/TRadioGroup.h"
#include "controls/TXEdit.h"
#include "core/SampleData.h"
#include "core/Tem.h"
#include "entry/ComboBox.h"
#include "entry/pages/AnalysisPage.h"
#include "entry/pages/RawDataPage.h"
#include "tests/entry/pages/DataPageTest.h"

#include <QLabel>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QToolButton>

namespace {

class AnalysisPageTest : public testsupport::DataPageTest {
protected:
    void storeSamples()
    {
        TSampleList samples;
        for (auto [sid, name] : {std::pair{4, "S-4"}, {7, "S-7"}}) {
            auto s = std::make_unique<TSampleData>();
            s->mST_3001_MID = kSeries;
            s->mST_3003_SID = sid;
            s->mST_3012_ORGSAMPNO = name;
            samples.push_back(std::move(s));
        }
        ASSERT_TRUE(TSampleData::save_Samples(samples));
        series.liste_Samples = std::move(*TSampleData::load_Samples(kSeries));
    }

    static std::unique_ptr<TTem> value(int sid, int vid)
    {
        auto t = std::make_unique<TTem>();
        t->mST_9001_MID = kSeries;
        t->mST_9003_SID = sid;
        t->mST_9004_VID = vid;
        t->mST_9021_VDE_CODE = 1;
        t->mST_9032_VALUE = "1.5";
        return t;
    }
};

TEST_F(AnalysisPageTest, TemplatePanelAndSampleChooser)
{
    auto page = makePage<kelpo::AnalysisPage>("TS_9000", 0);
    // The template's controls, found by the names the value panels copy.
    for (const char* name : {"P_Titel_VID_0", "L_lfdnr_9000_VID_0", "SB_Open_0", "SB_Close_0", "L_Value_0",
                             "P_Haupt_VID_0", "XE_9010_0", "M_9011_0", "M_9019_0", "P_Qualitativ_0",
                             "XE_QUA_Value_0", "L_Dim_QU_Value_0", "CB_QUA_Dim_0", "P_Quantitativ_0",
                             "XE_Quantitativ_0", "CB_Quantitativ_Dim_0", "XE_Nachweis_0", "CB_Nachweis_Dim_0",
                             "XE_Standard_0", "P_Labor_0", "XE_Lab_Value_0", "CB_Labor_Dim_0",
                             "P_Labor_Berechnung", "L_Volumen_Value_0", "L_Volumen_Dim_0", "L_Time_Value_0",
                             "L_Time_Dim_0", "L_Geteilt_klein_0", "L_Geteilt_gross_0"})
        EXPECT_NE(page->P_Value_0->findChild<QWidget*>(name), nullptr) << name;
    EXPECT_EQ(page->SB_Delete_Value_0->property("tag").toInt(), 80903);
    EXPECT_EQ(page->L_9029_0->property("tag").toInt(), 9028);
    EXPECT_EQ(page->L_9069_0->property("tag").toInt(), 9044);
    EXPECT_EQ(page->B_Berechnen_0->property("tag").toInt(), 80930);
    EXPECT_EQ(page->P_Value_0->parentWidget(), page->valuePanelHost());
    EXPECT_TRUE(page->P_Value_0->isHidden());

    // Without samples the chooser stays empty.
    page->load();
    EXPECT_EQ(page->CB_Samples_9000->count(), 0);
    EXPECT_EQ(page->save(page.get()), kelpo::TabSave::Nothing) << "no sample to write the values of";

    storeSamples();
    auto* leftOver = new QWidget(page->valuePanelHost());
    leftOver->setObjectName("P_Value_3");
    series.liste_TEM.push_back(value(4, 1));
    page->LB_9014->show();
    page->P_9000_Datei_1->show();
    page->load();

    EXPECT_EQ(page->valuePanelHost()->findChild<QWidget*>("P_Value_3"), nullptr) << "panels of the last sample";
    EXPECT_NE(page->valuePanelHost()->findChild<QWidget*>("P_Value_0"), nullptr);
    EXPECT_TRUE(page->ScrollBox1->isHidden());
    EXPECT_TRUE(series.liste_TEM.empty());
    EXPECT_TRUE(page->LB_9014->isHidden());
    EXPECT_TRUE(page->P_9000_Datei_1->isHidden());
    ASSERT_EQ(page->CB_Samples_9000->count(), 2);
    EXPECT_EQ(page->CB_Samples_9000->itemText(1), "[2] S-7");
    EXPECT_EQ(page->CB_Samples_9000->currentText(), "[1] S-4");
    EXPECT_EQ(page->L_LFDNR_FirstOrder_9000->text(), "1");
    EXPECT_EQ(page->RG_Qualitativ_0->Items(), (QStringList{"Quantitative", "Qualitative"}));
    EXPECT_EQ(page->RG_Qualitativ_0->ItemIndex(), -1);
    EXPECT_EQ(page->RG_2540_4->ItemIndex(), 0) << "the default secrecy";
    EXPECT_TRUE(msgs.shown.isEmpty());
}

TEST_F(AnalysisPageTest, SaveWritesTheValuesOfTheSampleShown)
{
    storeSamples();
    auto page = makePage<kelpo::AnalysisPage>("TS_9000", 0);
    page->load();
    page->L_LFDNR_FirstOrder_9000->setText("2");
    series.liste_TEM.push_back(value(7, 1));
    series.liste_TEM.push_back(value(7, 2));
    EXPECT_EQ(page->save(page.get()), kelpo::TabSave::Saved);
    EXPECT_EQ(rows("SELECT ST_9003_SID, ST_9004_VID FROM ST_9000 ORDER BY 2"), (QStringList{"7|1", "7|2"}));

    // Every panel deleted: the sample keeps no value.
    series.liste_TEM.clear();
    EXPECT_EQ(page->save(page.get()), kelpo::TabSave::Saved);
    EXPECT_TRUE(rows("SELECT * FROM ST_9000").isEmpty());

    series.liste_TEM.push_back(value(7, 1));
    refuseInserts("ST_9000");
    EXPECT_EQ(page->save(page.get()), kelpo::TabSave::Failed);
    EXPECT_TRUE(errorShown());
}

TEST_F(AnalysisPageTest, RawDataPageFrame)
{
    auto page = makePage<kelpo::RawDataPage>("TS_11000", 11000);
    EXPECT_EQ(page->SB_OK_11000->property("tag").toInt(), 80901);
    EXPECT_EQ(page->L_11030->property("tag").toInt(), 11030);
    EXPECT_TRUE(page->PN_LABELS1->isHidden());
    EXPECT_TRUE(page->PN_Labels->isHidden());
    EXPECT_NE(page->Scroll_SampPN_11000->widget(), nullptr);
    page->load();
    EXPECT_EQ(page->save(page->SB_OK_11000), kelpo::TabSave::Nothing);
}

} // namespace
