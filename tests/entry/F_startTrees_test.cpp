// A click on a node of the activity tree while the page shown holds input:
// the input is saved into the record it was typed into, the save draws the
// tree anew, and the click opens the record the node named, found again in
// the new drawing; a record the save took out of the tree is said so. A
// save refused for a change elsewhere and let be lets a click on either tree
// go on while its node is shown; after a reopening the click ends there.
#include "controls/DateTimeValue.h"
#include "controls/TTimeEdit.h"
#include "controls/TreeView.h"
#include "core/SeriesClaim.h"
#include "core/TreeModel.h"
#include "entry/ComboBox.h"
#include "entry/F_start.h"
#include "entry/TreeMaker.h"
#include "entry/pages/RmmPage.h"
#include "platform/FbStatement.h"
#include "platform/FbWriteGuard.h"
#include "tests/support/FixtureSeries.h"
#include "tests/support/QtPrinters.h"
#include "tests/support/WindowFixture.h"

#include <QComboBox>
#include <QLabel>
#include <QTest>
#include <QTime>
#include <algorithm>
#include <functional>
#include <gtest/gtest.h>

namespace {

using kelpo::OpenSeries;
using kelpo::SeriesClaim;
using T = TTreeMaker;
constexpr int kMid = 2501071;

// The fixture series' activity tree (tests/support/FixtureSeries.h):
//   [1] measures 1.2 and 2.1, worker period 1.1, sample points 1.1 and 2.2
//   [2] measure 1.1, worker periods 1.2 and 2.1, used materials 1, sample point 1.2
class ActivityTreeClickTest : public testsupport::WindowFixture {
protected:
    void SetUp() override
    {
        WindowFixture::SetUp();
        ASSERT_NO_FATAL_FAILURE(fresh());
    }

    void TearDown() override
    {
        fb::setWriteGuard(NDM->IBDb1, {});
        other.disconnect();
        WindowFixture::TearDown();
    }

    // The window anew on the fixture series, and the other workstation.
    void fresh()
    {
        if (other.connected())
            other.disconnect();
        ASSERT_NO_FATAL_FAILURE(showFixtureSeries(kMid));
        // As in the program: no write of a series' rows without its claim.
        SeriesClaim::guardSeriesWrites(NDM->IBDb1);
        other.attach({homeDb(), QStringLiteral("KELPO_ADMIN"), QString(), QStringLiteral("UTF8"), 3});
        msgs.clear();
    }

    // The other workstation saves a location of the series under its claim.
    void saveElsewhere()
    {
        OpenSeries seen;
        seen.open(kMid, 1, SeriesClaim::currentVersion(other, kMid, 1));
        SeriesClaim claim(other, seen);
        ASSERT_EQ(claim.take(), SeriesClaim::Outcome::Claimed);
        fb::Transaction tr(other);
        tr.start();
        fb::Statement st(tr);
        st.setSql(QStringLiteral("UPDATE ST_2000 SET ST_2005_LOCATION = 'Hall elsewhere' WHERE ST_2001_MID = %1 AND "
                                 "ST_2003_LID = 2")
                      .arg(kMid));
        st.execute();
        tr.commit();
        claim.finish();
    }

    // The node "[key] <caption of tag> ..." of the activity tree, under the
    // activity [parent] (an activity itself when parent is empty).
    kelpo::TreeNode* activityNode(const QString& key, int tag, const QString& parent = {}) const
    {
        const QString prefix = QLatin1Char('[') + key + QStringLiteral("] ") + T::caption(tag);
        return window->Tree2->model()->findFirst([&](const kelpo::TreeNode& n) {
            if (!n.firstLine().startsWith(prefix))
                return false;
            return parent.isEmpty() ? n.level() == 1
                                    : n.parentNode()->firstLine().startsWith(QLatin1Char('[') + parent + "] ");
        });
    }

    // Clicked as the view does: selected, then told.
    void click(kelpo::TreeNode* node)
    {
        window->Tree2->model()->select(node);
        emit window->Tree2->nodeClicked(node);
    }

    QString label(const char* name) const
    {
        const QLabel* l = window->PC_Eingabe->currentWidget()->findChild<QLabel*>(QLatin1String(name));
        return l ? l->text() : QStringLiteral("(no %1 on this page)").arg(QLatin1String(name));
    }

    static QStringList stored(QString sql) { return testsupport::queryRows(sql.replace('?', QString::number(kMid))); }

    fb::Attachment other;
};

// A record of the tree: its page and what shows its numbers there.
struct Record {
    const char* what;
    int tag;
    int first;                 // the remembered numbers that open it
    int number;
    const char* firstLabel;    // nullptr: none
    const char* numberLabel;
};

TEST_F(ActivityTreeClickTest, AClickSavesTheInputAndOpensTheClickedRecord)
{
    // Typed into a record of each page whose save draws the activity tree
    // anew: the pages the tree opens, and the samples page retiming a
    // sample, which draws its points' links anew.
    struct Typed {
        Record record;
        std::function<void(const QString&)> type;
        std::function<QString(int)> value;   // of the row
        const char* storedSql;
    };
    auto rmm = [this] { return qobject_cast<kelpo::RmmPage*>(window->TS_4000); };
    auto into = [this](const char* field) {
        return [this, field](const QString& v) { typeText(child<QWidget>(field), v); };
    };
    auto text = [](int row) { return QStringLiteral("typed %1").arg(row); };
    auto number = [](int row) { return QString::number(10 + row); };
    const std::vector<Typed> pages{
        {{"activity 1", T::kActivities, 0, 1, nullptr, "L_5005_lfdnr"}, into("M_5040"), text,
         "SELECT ST_5040_AC_TEXT FROM ST_5000 WHERE ST_5001_MID = ? AND ST_5005_AID = 1"},
        {{"sample point 1.1", T::kSamplePoints, 1, 1, "L_LFDNR_FirstOrder_3100", "L_3102_lfdnr"}, into("XED_3132"),
         number,
         "SELECT ST_3132_SECSOURCE FROM ST_3100 WHERE ST_3101_MID = ? AND ST_3103_SID = 1 AND "
         "ST_3104_AID_LINK_RID = 1"},
        {{"measure 1.2", T::kRmm, 1, 2, "L_LFDNR_FirstOrder_4000", "L_4004_LfdNr"},
         [&](const QString& v) {
             into("M_4090")(v);
             // Its activity chosen again: the commit links it anew.
             rmm()->CB_Activity_4000->setCurrentIndex(0);
             emit rmm()->CB_Activity_4000->activated(0);
         },
         text, "SELECT ST_4090_REM FROM ST_4000 WHERE ST_4001_MID = ? AND ST_4003_LID = 1 AND ST_4004_LCID = 2"},
        {{"worker period 1.1", T::kWorkerTimes, 1, 1, "L_Worker_LfdNr", "L_5800_lfdnr"}, into("M_5890"), text,
         "SELECT ST_5890_REM_WORKING FROM ST_5800 WHERE ST_5801_MID = ? AND ST_5808_WID = 1 AND ST_5809_RID = 1"},
        {{"used materials 1", T::kUsedMaterials, 0, 1, nullptr, "L_5300_lfdnr"}, into("XE_5320"), number,
         "SELECT CAST(ST_5320_AMOUNT_USED AS INTEGER) FROM ST_5300 WHERE ST_5301_MID = ? AND ST_5305_AID = 2 AND "
         "ST_5308_SORT = 1"},
        {{"sample 1", T::kSamples, 0, 1, nullptr, "L_3003_lfdnr"},
         [this](const QString& v) {
             child<kelpo::TTimeEdit>("TE_3014")->setZeit(kelpo::fromQTime(QTime::fromString(v, "hh:mm")));
             // The fixture's samples have no device, which a sample's save needs.
             auto* device = child<QComboBox>("CB_3004");
             const int pump = device->findText(QStringLiteral("Pump 1"));
             ASSERT_GE(pump, 0);
             device->setFocus();
             QTest::keyClick(device, Qt::Key_Home);
             for (int i = 0; i < pump; ++i)
                 QTest::keyClick(device, Qt::Key_Down);
         },
         [](int row) { return QTime(7, row).toString("hh:mm"); },
         "SELECT SUBSTRING(CAST(ST_3014_SAMP_START AS VARCHAR(30)) FROM 12 FOR 5) FROM ST_3000 WHERE "
         "ST_3001_MID = ? AND ST_3003_SID = 1"},
    };
    // A node of each kind under activity 2.
    struct Clicked {
        Record record;
        const char* key;
        const char* parent;
    };
    const std::vector<Clicked> clicks{
        {{"activity 2", T::kActivities, 0, 2, nullptr, "L_5005_lfdnr"}, "2", ""},
        {{"sample point 1.2", T::kSamplePoints, 1, 2, "L_LFDNR_FirstOrder_3100", "L_3102_lfdnr"}, "1.2", "2"},
        {{"measure 1.1", T::kRmm, 1, 1, "L_LFDNR_FirstOrder_4000", "L_4004_LfdNr"}, "1.1", "2"},
        {{"worker period 2.1", T::kWorkerTimes, 2, 1, "L_Worker_LfdNr", "L_5800_lfdnr"}, "2.1", "2"},
        {{"used materials 1", T::kUsedMaterials, 0, 1, nullptr, "L_5300_lfdnr"}, "1", "2"},
    };
    auto pageOf = [this](int tag) { return window->findChild<QWidget*>(T::pageForTag(tag)); };
    int row = 0;
    for (const Typed& p : pages) {
        for (const Clicked& c : clicks) {
            ++row;
            SCOPED_TRACE(QStringLiteral("%1 typed, %2 clicked").arg(p.record.what, c.record.what).toStdString());
            // The typed record shown as its node in the tree opens it.
            window->series.lfdnrRelationTreeFirstOrder = p.record.first;
            window->series.lfdNrRelationTree = p.record.number;
            window->series.indexworker = p.record.first;
            ASSERT_NO_FATAL_FAILURE(choose(p.record.tag));
            ASSERT_EQ(window->PC_Eingabe->currentWidget(), pageOf(p.record.tag));
            if (p.record.firstLabel)
                ASSERT_EQ(label(p.record.firstLabel), QString::number(p.record.first));
            ASSERT_EQ(label(p.record.numberLabel), QString::number(p.record.number));
            p.type(p.value(row));
            msgs.clear();

            kelpo::TreeNode* node = activityNode(c.key, c.record.tag, c.parent);
            ASSERT_NE(node, nullptr) << c.key;
            click(node);

            for (const auto& m : msgs.shown)
                ADD_FAILURE() << m.text.toStdString();
            EXPECT_EQ(stored(p.storedSql), QStringList{p.value(row)}) << "stored on the record typed into";
            EXPECT_EQ(window->PC_Eingabe->currentWidget(), pageOf(c.record.tag));
            if (c.record.firstLabel)
                EXPECT_EQ(label(c.record.firstLabel), QString::number(c.record.first));
            EXPECT_EQ(label(c.record.numberLabel), QString::number(c.record.number));
            // The clicked node stays marked, as the record opened.
            const auto& selected = window->Tree2->model()->selected();
            EXPECT_TRUE(std::any_of(selected.begin(), selected.end(), [&](const kelpo::TreeNode* n) {
                return n == activityNode(c.key, c.record.tag, c.parent);
            }));
            EXPECT_EQ(window->series.nummeractivity, QString::fromLatin1(c.parent).toInt());
        }
    }
}

// The input takes the clicked record out of the tree: the measure shown,
// its activity removed, and its own node clicked.
TEST_F(ActivityTreeClickTest, ARecordNoLongerInTheTreeAfterTheSaveIsSaid)
{
    window->series.lfdnrRelationTreeFirstOrder = 1;
    window->series.lfdNrRelationTree = 2;
    ASSERT_NO_FATAL_FAILURE(choose(T::kRmm));
    auto* rmm = qobject_cast<kelpo::RmmPage*>(window->TS_4000);
    ASSERT_EQ(rmm->L_4004_LfdNr->text(), QStringLiteral("2"));
    kelpo::TreeNode* own = activityNode(QStringLiteral("1.2"), T::kRmm, QStringLiteral("1"));
    ASSERT_NE(own, nullptr);
    const QString ownText = own->firstLine();
    typeText(rmm->M_4090, QStringLiteral("typed"));
    rmm->CB_Activity_4000->setCurrentIndex(-1);
    emit rmm->CB_Activity_4000->activated(-1);

    click(own);
    ASSERT_EQ(msgs.shown.size(), 1);
    const QString said = QLatin1Char('"') + ownText + QStringLiteral("\" is no longer in the activity tree");
    EXPECT_TRUE(msgs.lastText().contains(said)) << msgs.lastText().toStdString();
    EXPECT_EQ(window->PC_Eingabe->currentWidget(), rmm);
    EXPECT_EQ(rmm->L_LFDNR_FirstOrder_4000->text(), QStringLiteral("1"));
    EXPECT_EQ(rmm->L_4004_LfdNr->text(), QStringLiteral("2"));
    EXPECT_EQ(stored("SELECT ST_4090_REM FROM ST_4000 WHERE ST_4001_MID = ? AND ST_4003_LID = 1 AND ST_4004_LCID = 2"),
              QStringList{"typed"});
    EXPECT_EQ(stored("SELECT COUNT(*) FROM ST_5400 WHERE ST_5401__MID = ? AND ST_5403_LID = 1 AND ST_5404_LCID = 2"),
              QStringList{"0"});
    EXPECT_EQ(activityNode(QStringLiteral("1.2"), T::kRmm), nullptr);
}

// The series saved elsewhere: the save of the click is refused. Let be
// ("Not now"), the click goes on while its node is shown, also one drawn
// anew by the commit; opened again, it ends on the page opened again.
TEST_F(ActivityTreeClickTest, AClickAfterARefusedSaveGoesOnWhileItsNodeIsShown)
{
    struct Case {
        const char* what;
        int answer;   // 0 open again with my input, 1 not now
        std::function<void()> click;
        kelpo::EntryPage* TF_start::*page;
        const char* numberLabel;
        const char* number;
    };
    const std::vector<Case> cases{
        {"navigation node, not now", 1, [&] { choose(T::kRmm); }, &TF_start::TS_4000, "L_4004_LfdNr", "1"},
        {"activity tree node, not now", 1,
         [&] { click(activityNode(QStringLiteral("1.1"), T::kRmm, QStringLiteral("2"))); }, &TF_start::TS_4000,
         "L_4004_LfdNr", "1"},
        {"activity tree node, opened again", 0,
         [&] { click(activityNode(QStringLiteral("1.1"), T::kRmm, QStringLiteral("2"))); }, &TF_start::TS_5000,
         "L_5005_lfdnr", "1"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_NO_FATAL_FAILURE(fresh());
        window->series.lfdNrRelationTree = 1;
        window->series.lfdnrRelationTreeFirstOrder = 1;
        ASSERT_NO_FATAL_FAILURE(choose(T::kActivities));
        typeText(child<QWidget>("M_5040"), QStringLiteral("typed"));
        ASSERT_NO_FATAL_FAILURE(saveElsewhere());
        msgs.queueAnswer(c.answer);

        c.click();
        ASSERT_GE(msgs.shown.size(), 1);
        EXPECT_EQ(msgs.shown[0].buttons, (QStringList{"Open again with my input", "Not now"}));
        EXPECT_EQ(window->PC_Eingabe->currentWidget(), (*window).*c.page);
        EXPECT_EQ(label(c.numberLabel), QLatin1String(c.number));
        EXPECT_EQ(stored("SELECT COALESCE(ST_5040_AC_TEXT, '') FROM ST_5000 WHERE ST_5001_MID = ? AND ST_5005_AID = 1"),
                  QStringList{""})
            << "nothing stored";
    }
}

} // namespace
