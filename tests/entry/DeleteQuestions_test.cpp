// Every delete of the entry window on a fixture series: the question names
// the record by what the page shows and every kind of row that goes with
// it, with counts, and a confirmed delete takes exactly those rows, stored
// at once.
#include "controls/TAlignStringGrid.h"
#include "entry/F_Startseite.h"
#include "entry/TreeMaker.h"
#include "entry/pages/EntryPage.h"
#include "tests/support/QtPrinters.h"
#include "tests/support/WindowFixture.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QLabel>
#include <QTest>
#include <functional>
#include <gtest/gtest.h>

namespace {

class DeleteQuestionsTest : public testsupport::WindowFixture {
public:
    QString caption(const char* label) const { return child<QLabel>(label)->text().trimmed(); }
    template <class T>
    T* widget(const char* name) const
    {
        return child<T>(name);
    }
    const kelpo::ScriptedMessenger& messages() const { return msgs; }

protected:
    static constexpr int kSeries = 2501071;

    void SetUp() override { ASSERT_NO_FATAL_FAILURE(WindowFixture::SetUp()); }

    void TearDown() override
    {
        window.reset();
        delete F_Startseite;
        F_Startseite = nullptr;
        WindowFixture::TearDown();
    }

    static QString count(QString sql)
    {
        return testsupport::queryRows(sql.replace('?', QString::number(kSeries))).join(' ');
    }

    static void settle()
    {
        for (int i = 0; i < 10; ++i)
            QCoreApplication::processEvents();
    }
};

TEST_F(DeleteQuestionsTest, EachQuestionNamesTheRecordAndEveryKindOfRowThatGoes)
{
    using T = TTreeMaker;
    struct Case {
        const char* what;
        int node;
        std::function<void()> before;                 // stored before the series opens
        std::function<QString(DeleteQuestionsTest&)> question;
        const char* rows;                             // counted before and after
        const char* rowsBefore;
        const char* rowsAfter;
    };
    const char* rmmRows = "SELECT (SELECT COUNT(*) FROM ST_2000 WHERE ST_2001_MID = ? AND ST_2003_LID = 1) || ' ' || "
                          "(SELECT COUNT(*) FROM ST_4000 WHERE ST_4001_MID = ? AND ST_4003_LID = 1) || ' ' || "
                          "(SELECT COUNT(*) FROM ST_4100 WHERE ST_4101_MID = ? AND ST_4103_LID = 1) || ' ' || "
                          "(SELECT COUNT(*) FROM ST_5400 WHERE ST_5401__MID = ? AND ST_5403_LID = 1) || ' ' || "
                          "(SELECT COUNT(*) FROM ST_4000 WHERE ST_4001_MID = ?) FROM RDB$DATABASE";
    const auto control = [] {
        testsupport::supportExecute(QStringLiteral("INSERT INTO ST_4100 (ST_4101_MID, ST_4103_LID, ST_4104_LCID, "
                                                   "ST_4110_LC_ID_NO, ST_4120_LC_CODE) VALUES (%1, 1, 1, 4, 'E1.2')")
                                        .arg(kSeries));
    };
    const std::vector<Case> cases{
        {"location", T::kLocations, control,
         [](DeleteQuestionsTest& t) {
             return t.caption("L_2005") + " \"Hall 1\" " + kelpo::EntryPage::message(25) +
                    "\nDeleted with it - risk-management measures: 2, local controls: 1, links of measures to "
                    "activities: 2.";
         },
         rmmRows, "1 2 1 2 3", "0 0 0 0 1"},
        {"activity", T::kActivities, {},
         [](DeleteQuestionsTest&) {
             return kelpo::EntryPage::message(23) +
                    "1?\nDeleted with it - sample points: 2, worker exposure times: 1, risk-management measures "
                    "linked to it alone: 2, links of measures to it: 2.";
         },
         "SELECT (SELECT COUNT(*) FROM ST_3100 WHERE ST_3101_MID = ? AND ST_3105_AID = 1) || ' ' || "
         "(SELECT COUNT(*) FROM ST_5800 WHERE ST_5801_MID = ? AND ST_5805_AID = 1) || ' ' || "
         "(SELECT COUNT(*) FROM ST_4000 WHERE ST_4001_MID = ?) || ' ' || "
         "(SELECT COUNT(*) FROM ST_5400 WHERE ST_5401__MID = ?) FROM RDB$DATABASE",
         "2 1 3 3", "0 0 1 1"},
        {"premise", T::kPremise, {},
         [](DeleteQuestionsTest& t) {
             return t.caption("L_1002") + " 500 \"Demo works\" " + kelpo::EntryPage::message(25) +
                    "\nDeleted with it - locations: 2, risk-management measures: 3, links of measures to activities: "
                    "3, workers: 2, worker exposure times: 4.";
         },
         "SELECT (SELECT COUNT(*) FROM ST_2000 WHERE ST_2001_MID = ?) || ' ' || "
         "(SELECT COUNT(*) FROM ST_8000 WHERE ST_8001_MID = ?) || ' ' || "
         "(SELECT COUNT(*) FROM ST_5800 WHERE ST_5801_MID = ?) FROM RDB$DATABASE",
         "2 2 4", "0 0 0"},
        {"worker with a number", T::kWorkers, {},
         [](DeleteQuestionsTest& t) {
             return t.caption("L_8020") + " 101 (Worker 1) " + kelpo::EntryPage::message(25) +
                    "\nDeleted with it - worker exposure times: 2.";
         },
         "SELECT (SELECT COUNT(*) FROM ST_8000 WHERE ST_8001_MID = ?) || ' ' || "
         "(SELECT COUNT(*) FROM ST_5800 WHERE ST_5801_MID = ?) FROM RDB$DATABASE",
         "2 4", "1 2"},
        {"worker without a number",
         T::kWorkers,
         [] {
             testsupport::supportExecute(
                 QStringLiteral("UPDATE ST_8000 SET ST_8020_WNO = NULL WHERE ST_8001_MID = %1").arg(kSeries));
         },
         [](DeleteQuestionsTest& t) {
             return t.caption("L_8021") + " \"Worker 1\" " + kelpo::EntryPage::message(25) +
                    "\nDeleted with it - worker exposure times: 2.";
         },
         "SELECT (SELECT COUNT(*) FROM ST_8000 WHERE ST_8001_MID = ?) FROM RDB$DATABASE", "2", "1"},
        {"worker's period", T::kWorkerTimes, {},
         [](DeleteQuestionsTest& t) {
             return t.caption("L_5808_bez") + " \"" + t.widget<QLabel>("l_worker_bez")->text() + "\": " +
                    t.caption("L_Activity_5800") +
                    " \"[1] Activities (01.03 08:00-01.03 08:30)\", " + t.caption("L_5820") +
                    " 01.03.2025 12:01:00, " + t.caption("L_5821") + " 01.03.2025 13:01:00 " +
                    kelpo::EntryPage::message(25);
         },
         "SELECT (SELECT COUNT(*) FROM ST_5800 WHERE ST_5801_MID = ? AND ST_5808_WID = 1) FROM RDB$DATABASE", "2",
         "1"},
        {"measure", T::kRmm, control,
         [](DeleteQuestionsTest& t) {
             const QString q = t.messages().shown.value(0).text;
             // The measure as the activity tree names it; then what goes.
             return q.left(q.indexOf(kelpo::EntryPage::message(25))) + kelpo::EntryPage::message(25) +
                    "\nDeleted with it - local controls: 1, links to activities: 1.";
         },
         rmmRows, "1 2 1 2 3", "1 1 0 1 2"},
        {"material", T::kMaterials, {},
         [](DeleteQuestionsTest&) {
             return kelpo::EntryPage::message(37) + "1 \"Paint\"?\nDeleted with it - used materials: 1.";
         },
         "SELECT (SELECT COUNT(*) FROM ST_7000 WHERE ST_7001_MID = ?) || ' ' || "
         "(SELECT COUNT(*) FROM ST_5300 WHERE ST_5301_MID = ?) FROM RDB$DATABASE",
         "2 2", "1 1"},
        {"used materials of an activity", T::kUsedMaterials, {},
         [](DeleteQuestionsTest& t) {
             return "Delete the used materials of the activity \"" +
                    t.widget<QLineEdit>("E_Activity_5300")->text() + "\"?\nDeleted with it - used materials: 2.";
         },
         "SELECT COUNT(*) FROM ST_5300 WHERE ST_5301_MID = ?", "2", "0"},
        {"series", T::kMeasurement, {},
         [](DeleteQuestionsTest& t) {
             return t.caption("L_messserie") + " " + QString::number(kSeries) + " " + kelpo::EntryPage::message(25) +
                    "\nDeleted with it - premise links: 1, locations: 2, samples: 2, sample points: 4, "
                    "risk-management measures: 3, activities: 2, workers: 2, worker exposure times: 4, materials: 2, "
                    "used materials: 2.";
         },
         "SELECT (SELECT COUNT(*) FROM ST_0000 WHERE ST_0001_MEASUREID = ?) || ' ' || "
         "(SELECT COUNT(*) FROM ST_5800 WHERE ST_5801_MID = ?) FROM RDB$DATABASE",
         "1 4", "0 0"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_NO_FATAL_FAILURE(showFixtureSeries(kSeries, c.before));
        ASSERT_NO_FATAL_FAILURE(choose(c.node));
        settle();
        ASSERT_EQ(count(c.rows), c.rowsBefore);
        msgs.clear();
        window->SB_loeschenClick(window.get());
        settle();
        ASSERT_FALSE(msgs.shown.isEmpty());
        EXPECT_EQ(msgs.shown[0].text, c.question(*this));
        EXPECT_EQ(count(c.rows), c.rowsAfter);
    }
}

} // namespace

namespace {

// A choice in a combo box as a user makes it.
void pick(QComboBox* combo, const QString& text)
{
    const int i = combo->findText(text, Qt::MatchStartsWith);
    ASSERT_GE(i, 0) << text.toStdString();
    combo->setCurrentIndex(i);
    emit combo->activated(i);
}

} // namespace

// What the user confirmed is stored, and what the user only looked at or
// did not confirm is not: a used-material line deleted and the window
// closed, another product chosen on a stored line, a local control's
// delete, the activity's times on a sample point.
TEST_F(DeleteQuestionsTest, WhatIsConfirmedIsStoredAndWhatIsLookedAtIsNot)
{
    const QString lines = QStringLiteral("SELECT LIST(ST_5307_PRO || ':' || ST_5308_SORT, ' ') FROM (SELECT * FROM "
                                         "ST_5300 WHERE ST_5301_MID = ? ORDER BY ST_5307_PRO)");
    // A used-material line deleted, then the window closed: nothing asked,
    // the line gone for good.
    ASSERT_NO_FATAL_FAILURE(showFixtureSeries(kSeries));
    ASSERT_NO_FATAL_FAILURE(choose(TTreeMaker::kUsedMaterials));
    auto* grid = widget<kelpo::TAlignStringGrid>("ASG_5300");
    grid->setRow(1);
    emit grid->OnClick();
    msgs.clear();
    QTest::mouseClick(widget<QAbstractButton>("SB_Delete_Material"), Qt::LeftButton);
    settle();
    ASSERT_EQ(msgs.shown.size(), 1);
    EXPECT_EQ(msgs.shown[0].text, "Delete the used product \"Paint\" of this activity?");
    EXPECT_EQ(count(lines), "1000002:1");
    EXPECT_TRUE(window->close());
    EXPECT_EQ(msgs.shown.size(), 1) << "nothing is pending";
    EXPECT_EQ(count(lines), "1000002:1");

    // Another product on the stored line: replaced only when the user says so.
    ASSERT_NO_FATAL_FAILURE(showFixtureSeries(kSeries, [] {
        testsupport::supportExecute(
            QStringLiteral("DELETE FROM ST_5300 WHERE ST_5301_MID = %1 AND ST_5307_PRO = 1000002").arg(kSeries));
    }));
    ASSERT_NO_FATAL_FAILURE(choose(TTreeMaker::kUsedMaterials));
    ASSERT_NO_FATAL_FAILURE(pick(widget<QComboBox>("CB_7016_5300"), "Glue"));
    msgs.clear();
    msgs.queueAnswer(1);
    ASSERT_NO_FATAL_FAILURE(choose(TTreeMaker::kActivities));
    settle();
    ASSERT_FALSE(msgs.shown.isEmpty());
    EXPECT_TRUE(msgs.shown[0].text.startsWith("The line of \"Paint\" shows the product \"Glue\" now. Replace "
                                              "\"Paint\" by \"Glue\" in this line?"))
        << msgs.shown[0].text.toStdString();
    EXPECT_EQ(count(lines), "1000001:1") << "No keeps the stored line";
    msgs.clear();
    ASSERT_NO_FATAL_FAILURE(choose(TTreeMaker::kActivities));
    settle();
    ASSERT_EQ(msgs.shown.size(), 1);
    ctrlS();
    settle();
    EXPECT_EQ(count(lines), "1000002:1") << "Yes replaces it";

    // A catalogue entry read on the measures page is no local control:
    // the commit of the measure asks, "Add to List" adds it.
    const QString controls = QStringLiteral(
        "SELECT COALESCE(LIST(ST_4120_LC_CODE), '-') FROM ST_4100 WHERE ST_4101_MID = ?");
    ASSERT_NO_FATAL_FAILURE(showFixtureSeries(kSeries));
    ASSERT_NO_FATAL_FAILURE(choose(TTreeMaker::kRmm));
    ASSERT_NO_FATAL_FAILURE(pick(widget<QComboBox>("CB_RMM_Titel"), "E1.2"));
    typeText(widget<QWidget>("M_4090"), "Read the hood's description");
    msgs.clear();
    msgs.queueAnswer(1);
    QTest::mouseClick(widget<QAbstractButton>("SB_OK_4000"), Qt::LeftButton);
    settle();
    ASSERT_EQ(msgs.shown.size(), 1);
    EXPECT_TRUE(msgs.shown[0].text.startsWith("The catalogue shows \"E1.2 Wetting of the material\", which is no "
                                              "local control of this measure. Add it as a local control?"))
        << msgs.shown[0].text.toStdString();
    EXPECT_EQ(count(controls), "-");
    ASSERT_NO_FATAL_FAILURE(pick(widget<QComboBox>("CB_RMM_Titel"), "E1.2"));
    msgs.clear();
    QTest::mouseClick(widget<QAbstractButton>("SB_AddLocalControl"), Qt::LeftButton);
    settle();
    EXPECT_TRUE(msgs.shown.isEmpty());
    EXPECT_EQ(count(controls), "E1.2") << "Add to List adds it";
    // Its delete names it by its catalogue entry.
    auto* local = widget<kelpo::TAlignStringGrid>("ASG_localcontrol");
    local->setRow(1);
    msgs.queueAnswer(1);
    QTest::mouseClick(widget<QAbstractButton>("SB_Delete_LocalControl"), Qt::LeftButton);
    settle();
    ASSERT_FALSE(msgs.shown.isEmpty());
    EXPECT_EQ(msgs.shown.last().text, "Delete the local control E1.2 \"Wetting of the material\" of this measure?");

    // The activity's times on a sample point are shown, not typed.
    ASSERT_NO_FATAL_FAILURE(choose(TTreeMaker::kSamplePoints));
    for (const char* name : {"TE_3125", "TE_3126"}) {
        auto* box = widget<QWidget>(name);
        EXPECT_FALSE(box->isEnabled()) << name;
        EXPECT_TRUE(box->toolTip().contains("activities page")) << name;
    }
}
