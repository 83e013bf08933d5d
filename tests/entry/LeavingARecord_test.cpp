// Leaving a record commits it, through the entry window on a fixture series:
// every command that leaves the shown record or saves the window stores
// what was typed into it, or refuses with the page's message and keeps it
// shown with the edits; a new record nobody typed into is neither stored
// nor nagged about; a sample moved to another measuring point takes its
// stored points along.
#include "controls/DateTimeValue.h"
#include "controls/TAlignStringGrid.h"
#include "controls/TTimeEdit.h"
#include "core/TreeModel.h"
#include "controls/TreeView.h"
#include "entry/F_Startseite.h"
#include "entry/TreeMaker.h"
#include "entry/pages/EntryPage.h"
#include "tests/support/FixtureSeries.h"
#include "tests/support/WindowFixture.h"

#include <QAbstractButton>
#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QTest>
#include <functional>
#include <gtest/gtest.h>

namespace {

class LeavingARecordTest : public testsupport::WindowFixture {
protected:
    static constexpr int kSeries = 2501061;

    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(WindowFixture::SetUp());
        ASSERT_NO_FATAL_FAILURE(fresh());
    }

    // The window on a fresh copy of the database with the series open.
    void fresh()
    {
        window.reset();
        F_start = nullptr;
        if (NDM->connected())
            NDM->disconnect();
        ASSERT_NO_FATAL_FAILURE(copyDatabase());
        showWindow(1280, QSize(1280, 900));
        testsupport::storeFixtureSeries(kSeries);
        // A local control of the first measure of the first location.
        NDM->IBDb1.executeImmediate(QStringLiteral(
            "INSERT INTO ST_4100 (ST_4101_MID, ST_4102_PNO, ST_4103_LID, ST_4104_LCID, ST_4110_LC_ID_NO, "
            "ST_4120_LC_CODE) VALUES (%1, 500, 1, 1, 1, 'E1')")
                                            .arg(kSeries));
        ASSERT_NO_FATAL_FAILURE(openSeries(kSeries));
        msgs.clear();
    }

    void TearDown() override
    {
        window.reset();
        delete F_Startseite;
        F_Startseite = nullptr;
        WindowFixture::TearDown();
    }

    template <class T>
    T* child(const char* name) const
    {
        T* c = window->findChild<T*>(QLatin1String(name));
        EXPECT_NE(c, nullptr) << name;
        return c;
    }

    // Typed by the user into a line edit or a memo.
    void type(const char* name, const QString& text)
    {
        QWidget* w = child<QWidget>(name);
        w->setFocus();
        if (auto* e = qobject_cast<QLineEdit*>(w)) {
            e->selectAll();
            QTest::keyClicks(e, text);
        } else if (auto* m = qobject_cast<QPlainTextEdit*>(w)) {
            m->selectAll();
            QTest::keyClicks(m, text);
        }
    }

    void click(const char* name) { child<QAbstractButton>(name)->click(); }
    void ctrlS() { QTest::keyClick(window.get(), Qt::Key_S, Qt::ControlModifier); }
    QString text(const char* name) const
    {
        QWidget* w = child<QWidget>(name);
        if (auto* e = qobject_cast<QLineEdit*>(w))
            return e->text();
        if (auto* m = qobject_cast<QPlainTextEdit*>(w))
            return m->toPlainText();
        if (auto* l = qobject_cast<QLabel*>(w))
            return l->text();
        return {};
    }

    static QStringList stored(QString sql) { return testsupport::queryRows(sql.replace('?', QString::number(kSeries))); }

    // The messages shown, questions (two buttons) left out.
    QStringList shownTexts() const
    {
        QStringList out;
        for (const auto& m : msgs.shown)
            if (m.buttons.size() < 2)
                out << m.text;
        return out;
    }
};

TEST_F(LeavingARecordTest, EveryCommandThatLeavesTheRecordStoresWhatWasTyped)
{
    struct Case {
        const char* what;
        int node;
        std::function<void()> before;  // on the page, before typing
        const char* field;
        QString typed;
        std::function<void()> command;
        QString count;  // rows holding the typed value
    };
    using T = TTreeMaker;
    const QString rmm = QStringLiteral("SELECT COUNT(*) FROM ST_4000 WHERE ST_4001_MID = ? AND ST_4042_ACH = 7");
    const QString point =
        QStringLiteral("SELECT COUNT(*) FROM ST_3100 WHERE ST_3101_MID = ? AND ST_3132_SECSOURCE = 5");
    const QString product =
        QStringLiteral("SELECT COUNT(*) FROM ST_7000 WHERE ST_7001_MID = ? AND ST_7017_TRADEDNAME = 'Typed'");
    const QString source =
        QStringLiteral("SELECT COUNT(*) FROM ST_5100 WHERE ST_5101_MID = ? AND ST_5195_REM = 'Typed'");
    auto grid = [this](const char* name, int line) {
        auto* g = child<kelpo::TAlignStringGrid>(name);
        g->setRow(line);
        emit g->OnDblClick();
    };
    auto newSource = [this] { click("SB_New_5100"); };
    const std::vector<Case> cases{
        {"navigation click", T::kRmm, {}, "XE_4042", "7", [&] { choose(T::kLocations); }, rmm},
        {"Ctrl+S", T::kRmm, {}, "XE_4042", "7", [&] { ctrlS(); }, rmm},
        {"Extra menu save", T::kRmm, {}, "XE_4042", "7", [&] { emit window->Extra2->aboutToShow(); }, rmm},
        {"close question Yes", T::kRmm, {}, "XE_4042", "7",
         [&] {
             F_Startseite = new TF_Startseite;
             msgs.queueAnswer(0);
             window->close();
             EXPECT_FALSE(window->isVisible());
         },
         rmm},
        {"next location", T::kRmm, {}, "XE_4042", "7", [&] { click("SB_Order_Up_4000"); }, rmm},
        {"local control deleted", T::kRmm, {}, "XE_4042", "7",
         [&] {
             msgs.queueAnswer(0);
             child<kelpo::TAlignStringGrid>("ASG_localcontrol")->setRow(1);
             click("SB_Delete_LocalControl");
             EXPECT_EQ(stored("SELECT COUNT(*) FROM ST_4100 WHERE ST_4101_MID = ?"), QStringList{"0"});
             EXPECT_EQ(text("XE_4042"), "7") << "the measure shown again with its edit";
         },
         rmm},
        {"grid line chosen", T::kRmm, {}, "XE_4042", "7", [&] { grid("ASG_4000", 2); }, rmm},
        {"next sample", T::kSamplePoints, {}, "XED_3132", "5", [&] { click("SB_Order_Up_3100"); }, point},
        {"sample points right", T::kSamplePoints, {}, "XED_3132", "5", [&] { click("SB_Right_3100"); }, point},
        {"new product", T::kMaterials, {}, "E_7017", "Typed", [&] { click("SB_7000_New_Material"); }, product},
        {"second sources new", T::kSecondSources, newSource, "M_5195", "Typed", [&] { click("SB_New_5100"); },
         source},
        {"second sources left", T::kSecondSources, newSource, "M_5195", "Typed", [&] { click("SB_Left_5100"); },
         source},
        {"second sources right", T::kSecondSources, newSource, "M_5195", "Typed", [&] { click("SB_Right_5100"); },
         source},
        {"second sources next activity", T::kSecondSources, newSource, "M_5195", "Typed",
         [&] { click("SB_Order_Up_5100"); }, source},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_NO_FATAL_FAILURE(fresh());
        window->series.indexactivity = 1;
        ASSERT_NO_FATAL_FAILURE(choose(c.node));
        if (c.before)
            c.before();
        type(c.field, c.typed);
        c.command();
        // The page's lists are written (the shown record is another one now,
        // or the same one committed already).
        if (window->isVisible())
            ctrlS();
        EXPECT_EQ(stored(c.count), QStringList{"1"});
        EXPECT_EQ(shownTexts(), QStringList()) << "nothing refused, nothing asked about";
    }
}

TEST_F(LeavingARecordTest, ARefusedCommitStopsTheCommandAndKeepsTheRecordShown)
{
    struct Case {
        const char* what;
        int node;
        std::function<void()> edit;     // typed, and what the page refuses
        std::function<void()> command;
        int message;
        const char* shownLabel;         // the record or parent shown
        const char* field;              // still holding what was typed
        QString typed;
        QString count;                  // rows holding the typed value
    };
    using T = TTreeMaker;
    auto noBegin = [this] { child<kelpo::TTimeEdit>("TE_4015")->setZeit(kelpo::EmptyDateTime); };
    const QString rmm = QStringLiteral("SELECT COUNT(*) FROM ST_4000 WHERE ST_4001_MID = ? AND ST_4042_ACH = 7");
    const std::vector<Case> cases{
        {"materials left, name emptied", T::kMaterials,
         [&] {
             child<QLineEdit>("E_7016")->clear();
             type("E_7017", "Typed");
         },
         [&] { click("SB_Left_7000"); }, 38, "L_7002_Lfdnr", "E_7017", "Typed",
         "SELECT COUNT(*) FROM ST_7000 WHERE ST_7001_MID = ? AND ST_7017_TRADEDNAME = 'Typed'"},
        {"materials left, CAS number incomplete", T::kMaterials,
         [&] {
             click("SB_7000_Add_ingredient");
             type("E_7016", "Titanium");
             click("SB_OK_7000");
             auto* cas = child<QLineEdit>("ME_7021");
             cas->clear();
             cas->setCursorPosition(0);
             QTest::keyClicks(cas, QStringLiteral("5000"));
             msgs.clear();
         },
         [&] { click("SB_Left_7000"); }, 48, "L_7002_Lfdnr", "E_7016", "Titanium",
         "SELECT COUNT(*) FROM ST_7000 WHERE ST_7001_MID = ? AND ST_7021_CAS LIKE '5%'"},
        {"worker times left, activity removed", T::kWorkerTimes,
         [&] {
             click("SB_Right_5800");
             type("M_5890", "Typed");
             child<QComboBox>("CB_Activity_5800")->setCurrentIndex(-1);
         },
         [&] { click("SB_Left_5800"); }, 39, "L_5800_lfdnr", "M_5890", "Typed",
         "SELECT COUNT(*) FROM ST_5800 WHERE ST_5801_MID = ? AND ST_5890_REM_WORKING = 'Typed'"},
        {"next location, begin removed", T::kRmm,
         [&] {
             type("XE_4042", "7");
             noBegin();
         },
         [&] { click("SB_Order_Up_4000"); }, 69, "L_LFDNR_FirstOrder_4000", "XE_4042", "7", rmm},
        {"Ctrl+S, begin removed", T::kRmm,
         [&] {
             type("XE_4042", "7");
             noBegin();
         },
         [&] { ctrlS(); }, 69, "L_4004_LfdNr", "XE_4042", "7", rmm},
        {"navigation click, activity removed", T::kSamplePoints,
         [&] {
             type("XED_3132", "5");
             child<QComboBox>("CB_Activity_3100")->setCurrentIndex(-1);
         },
         [&] { choose(T::kLocations); }, 39, "L_3102_lfdnr", "XED_3132", "5",
         "SELECT COUNT(*) FROM ST_3100 WHERE ST_3101_MID = ? AND ST_3132_SECSOURCE = 5"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_NO_FATAL_FAILURE(fresh());
        ASSERT_NO_FATAL_FAILURE(choose(c.node));
        QWidget* page = window->PC_Eingabe->currentWidget();
        c.edit();
        const QString shown = text(c.shownLabel);
        msgs.clear();
        c.command();
        EXPECT_EQ(shownTexts(), QStringList{kelpo::EntryPage::message(c.message)});
        EXPECT_EQ(window->PC_Eingabe->currentWidget(), page);
        EXPECT_EQ(text(c.shownLabel), shown);
        EXPECT_EQ(text(c.field), c.typed);
        EXPECT_EQ(stored(c.count), QStringList{"0"});
    }
}

// A text pasted whole into a line edit or a memo is never cut to its
// column: saving refuses it naming the field, keeps it shown, and stores
// nothing.
TEST_F(LeavingARecordTest, AnOverLongPastedTextIsRefusedNamingTheField)
{
    struct Case {
        int node;
        const char* field;
        const char* label;
        QString pasted;
        int length;
        const char* count;   // rows holding a text of the pasted length
    };
    using T = TTreeMaker;
    const std::vector<Case> cases{
        {T::kLocations, "XE_2005", "L_2005", QString(256, QLatin1Char('x')), 255,
         "SELECT COUNT(*) FROM ST_2000 WHERE ST_2001_MID = ? AND CHAR_LENGTH(ST_2005_LOCATION) >= 255"},
        {T::kLocations, "XE_2005", "L_2005", QString(256, QChar(0xE4)), 255,
         "SELECT COUNT(*) FROM ST_2000 WHERE ST_2001_MID = ? AND CHAR_LENGTH(ST_2005_LOCATION) >= 255"},
        {T::kWorkers, "XE_8022", "L_8022", QString(41, QLatin1Char('9')), 40,
         "SELECT COUNT(*) FROM ST_8000 WHERE ST_8001_MID = ? AND CHAR_LENGTH(ST_8022_JOBCODE) >= 40"},
        {T::kWorkers, "XE_8021", "L_8021", QString(300, QLatin1Char('j')), 255,
         "SELECT COUNT(*) FROM ST_8000 WHERE ST_8001_MID = ? AND CHAR_LENGTH(ST_8021_JOBNAME) >= 255"},
        {T::kLocations, "M_2050", "L_2050", QString(2001, QLatin1Char('m')), 2000,
         "SELECT COUNT(*) FROM ST_2000 WHERE ST_2001_MID = ? AND CHAR_LENGTH(ST_2050_REM) >= 2000"},
        {T::kMeasurement, "XE_0010", "L_intern_Aktenzeichen", QString(256, QLatin1Char('r')), 255,
         "SELECT COUNT(*) FROM ST_0000 WHERE ST_0001_MEASUREID = ? AND CHAR_LENGTH(ST_0010_INTERN_CODE) >= 255"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.field) + " " + std::to_string(c.pasted.size()));
        ASSERT_NO_FATAL_FAILURE(fresh());
        ASSERT_NO_FATAL_FAILURE(choose(c.node));
        QWidget* field = child<QWidget>(c.field);
        QApplication::clipboard()->setText(c.pasted);
        field->setFocus();
        if (auto* e = qobject_cast<QLineEdit*>(field))
            e->selectAll();
        else if (auto* m = qobject_cast<QPlainTextEdit*>(field))
            m->selectAll();
        QTest::keyClick(field, Qt::Key_V, Qt::ControlModifier);
        ASSERT_EQ(text(c.field), c.pasted) << "the paste is taken whole";
        msgs.clear();
        ctrlS();
        EXPECT_EQ(shownTexts(), QStringList{kelpo::EntryPage::textTooLongMessage(
                                    child<QLabel>(c.label)->text().trimmed(), c.length, int(c.pasted.size()))});
        EXPECT_EQ(text(c.field), c.pasted);
        EXPECT_EQ(stored(c.count), QStringList{"0"});
    }
}

TEST_F(LeavingARecordTest, ANewRecordNobodyTypedIntoIsNotStoredAndNotNaggedAbout)
{
    struct Case {
        const char* what;
        int node;
        const char* newButton;
        std::function<void()> leave;
        QString count;
        QString rows;
    };
    using T = TTreeMaker;
    const QString locations = QStringLiteral("SELECT COUNT(*) FROM ST_2000 WHERE ST_2001_MID = ?");
    const QString times = QStringLiteral("SELECT COUNT(*) FROM ST_5800 WHERE ST_5801_MID = ?");
    const QString points = QStringLiteral("SELECT COUNT(*) FROM ST_3100 WHERE ST_3101_MID = ?");
    const std::vector<Case> cases{
        {"location, left", T::kLocations, "SB_New_2000", [&] { click("SB_left_2000"); }, locations, "2"},
        {"location, right", T::kLocations, "SB_New_2000", [&] { click("SB_Right_2000"); }, locations, "2"},
        {"location, copy", T::kLocations, "SB_New_2000", [&] { click("SB_copy_clipboard_2000"); }, locations, "2"},
        {"location, new again", T::kLocations, "SB_New_2000", [&] { click("SB_New_2000"); }, locations, "2"},
        {"location, navigation", T::kLocations, "SB_New_2000", [&] { choose(T::kWorkers); }, locations, "2"},
        {"worker time, left", T::kWorkerTimes, "SB_New_5800", [&] { click("SB_Left_5800"); }, times, "4"},
        {"sample point, left", T::kSamplePoints, "SB_New_3100", [&] { click("SB_Left_3100"); }, points, "4"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_NO_FATAL_FAILURE(fresh());
        ASSERT_NO_FATAL_FAILURE(choose(c.node));
        click(c.newButton);
        c.leave();
        ctrlS();
        EXPECT_EQ(stored(c.count), QStringList{c.rows});
        EXPECT_EQ(shownTexts(), QStringList());
    }
}

TEST_F(LeavingARecordTest, ASampleMovedToAnotherMeasuringPointTakesItsStoredPoints)
{
    struct Case {
        const char* what;
        QString point;  // chosen or typed into the measuring point
        QString mpid;
    };
    const Case cases[] = {{"a listed point", QStringLiteral("Point 2"), QStringLiteral("2")},
                          {"a new point", QStringLiteral("Point 3"), QStringLiteral("3")}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_NO_FATAL_FAILURE(fresh());
        NDM->IBDb1.executeImmediate(QStringLiteral("UPDATE ST_3000 SET ST_3004_DID = 1"));
        ASSERT_NO_FATAL_FAILURE(choose(TTreeMaker::kSamples));
        ASSERT_EQ(text("L_3003_lfdnr"), "1");
        auto* combo = child<QComboBox>("CB_3007");
        combo->setFocus();
        combo->lineEdit()->selectAll();
        QTest::keyClicks(combo->lineEdit(), c.point);
        ctrlS();
        EXPECT_EQ(stored("SELECT ST_3002_MPID FROM ST_3000 WHERE ST_3001_MID = ? AND ST_3003_SID = 1"),
                  QStringList{c.mpid});
        EXPECT_EQ(stored("SELECT ST_3102_MP_ID FROM ST_3100 WHERE ST_3101_MID = ? AND ST_3103_SID = 1"),
                  (QStringList{c.mpid, c.mpid}));
        EXPECT_EQ(shownTexts(), QStringList());
    }
}

}  // namespace
