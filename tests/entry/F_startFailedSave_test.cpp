// The entry window's Save when the database refuses it, over a series of
// every page: a tree click whose save fails keeps the node, shows the error
// and leaves the page's edits on screen and in its lists, so that a later
// Save stores them.
#include "core/TreeModel.h"
#include "controls/TreeView.h"
#include "entry/TreeMaker.h"
#include "entry/pages/ActivitiesPage.h"
#include "entry/pages/MaterialsPage.h"
#include "entry/pages/UsedMaterialsPage.h"
#include "tests/core/SeriesDbHelpers.h"
#include "tests/support/FixtureSeries.h"
#include "tests/support/WindowFixture.h"

#include <QLineEdit>
#include <QPlainTextEdit>
#include <QToolButton>
#include <functional>
#include <gtest/gtest.h>

namespace {

using seriesdb::exec;

// Each case goes through the same steps: reach a page, make its table refuse writes, edit, try to
// leave, then lift the refusal and save.
class FailedSaveTest : public testsupport::WindowFixture {
protected:
    static constexpr int kSeries = 2501041;

    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(WindowFixture::SetUp());
        showWindow(1280, QSize(1280, 900));
        testsupport::storeFixtureSeries(kSeries);
        // Created once here, since the triggers made in the test raise it by name and it has to
        // exist before them.
        exec("CREATE EXCEPTION E_REFUSED 'refused by test'");
        ASSERT_NO_FATAL_FAILURE(openSeries(kSeries));
        msgs.clear();
    }

    static QStringList stored(QString sql)
    {
        // Takes the text by value because replace works in place. Every '?' becomes the series
        // number, so a query may hold no other question mark.
        return testsupport::queryRows(sql.replace('?', QString::number(kSeries)));
    }
};

TEST_F(FailedSaveTest, ATreeClickKeepsTheEditsForALaterSave)
{
    // The callbacks read the widget or the list only when called, so the same ones serve after the
    // failed save, when the state may have changed.
    struct Case {
        const char* what;
        int node;
        QString table;
        std::function<void()> edit;         // typed and committed into the list
        std::function<QString()> shown;     // the edit on screen
        std::function<QString()> listed;    // the edit in the page's list
        QString sql;                        // the edited record's stored value
        QString expect;
    };
    TF_start& w = *window;
    auto& activities = *qobject_cast<kelpo::ActivitiesPage*>(w.TS_5000);
    auto& materials = *qobject_cast<kelpo::MaterialsPage*>(w.TS_7000);
    auto& used = *qobject_cast<kelpo::UsedMaterialsPage*>(w.TS_5300);
    TSeriesState& s = w.series;
    // Each edit is typed and then confirmed with the page's own button, which puts it into the
    // list without storing it. The list index and the query must name the same record: the first
    // used-material group is that of activity 2, its front product 1000001.
    const std::vector<Case> cases{
        {"activities", TTreeMaker::kActivities, "ST_5000",
         [&] {
             activities.M_5040->setPlainText("edited");
             activities.sb_ok_5000->click();
         },
         [&] { return activities.M_5040->toPlainText(); },
         [&] { return s.liste_activity[0]->mST_5040_AC_TEXT; },
         "SELECT ST_5040_AC_TEXT FROM ST_5000 WHERE ST_5001_MID = ? AND ST_5005_AID = 1", "edited"},
        {"materials", TTreeMaker::kMaterials, "ST_7000",
         [&] {
             materials.E_7016->setText("Paint X");
             materials.SB_OK_7000->click();
         },
         [&] { return materials.E_7016->text(); },
         [&] { return s.liste_Materials[0]->mST_7016_PRODNAME; },
         "SELECT ST_7016_PRODNAME FROM ST_7000 WHERE ST_7001_MID = ? AND ST_7002_MATRUN = 1", "Paint X"},
        {"used materials", TTreeMaker::kUsedMaterials, "ST_5300",
         [&] {
             used.XE_5320->setText("4");
             used.SB_Refresh_Material->click();
         },
         [&] { return used.XE_5320->text(); },
         [&] { return QString::number(s.liste_usedmaterialgroup[0]->front()->mST_5320_AMOUNT_USED); },
         "SELECT ST_5320_AMOUNT_USED FROM ST_5300 WHERE ST_5301_MID = ? AND ST_5305_AID = 2 AND "
         "ST_5307_PRO = 1000001",
         "4"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_NO_FATAL_FAILURE(choose(c.node));
        // Remembered before the click away, to prove afterwards that the same page is still in
        // front.
        kelpo::EntryPage* page = w.activePage();
        // Refuses inserts, updates and deletes alike, so the test does not depend on how a page
        // writes its rows. It is set only after the page is reached, so that getting there is not
        // refused.
        exec(QStringLiteral("CREATE TRIGGER T_REFUSE FOR %1 BEFORE INSERT OR UPDATE OR DELETE AS "
                            "BEGIN EXCEPTION E_REFUSED; END")
                 .arg(c.table));
        c.edit();
        msgs.clear();

        // Leaving the page triggers the save, and the refusal must keep the window where it is.
        ASSERT_NO_FATAL_FAILURE(choose(TTreeMaker::kLocations));
        EXPECT_TRUE(msgs.lastText().contains("refused by test")) << msgs.lastText().toStdString();
        EXPECT_EQ(w.activePage(), page) << "the node does not change";
        EXPECT_EQ(c.shown(), c.expect);
        EXPECT_EQ(c.listed(), c.expect);

        // Has to go before the Save below can succeed, and before the next case creates a trigger
        // of the same name.
        exec("DROP TRIGGER T_REFUSE");
        msgs.clear();
        w.SB_Speichern->click();
        EXPECT_TRUE(msgs.shown.isEmpty()) << msgs.lastText().toStdString();
        // The value reaches the table without being typed again, which shows that the failed
        // attempt lost nothing.
        EXPECT_EQ(stored(c.sql), QStringList{c.expect});
    }
}

} // namespace
