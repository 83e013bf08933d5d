// Leaving a record commits it, through the entry window on a fixture series:
// every command that leaves the shown record or saves the window stores
// what was typed into it, or refuses with the page's message and keeps it
// shown with the edits; a new record nobody typed into is neither stored
// nor nagged about; a sample moved to another measuring point takes its
// stored points along.
#include "controls/DateTimeValue.h"
#include "controls/TAlignStringGrid.h"
#include "controls/TTimeEdit.h"
#include "core/ProgramFiles.h"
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
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMimeData>
#include <QPlainTextEdit>
#include <QTabWidget>
#include <QTest>
#include <QToolButton>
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
        ASSERT_NO_FATAL_FAILURE(showFixtureSeries(kSeries, [] {
            // A local control of the first measure of the first location.
            testsupport::supportExecute(QStringLiteral(
                "INSERT INTO ST_4100 (ST_4101_MID, ST_4102_PNO, ST_4103_LID, ST_4104_LCID, ST_4110_LC_ID_NO, "
                "ST_4120_LC_CODE) VALUES (%1, 500, 1, 1, 1, 'E1')")
                                            .arg(kSeries));
        }));
        msgs.clear();
    }

    void TearDown() override
    {
        window.reset();
        delete F_Startseite;
        F_Startseite = nullptr;
        WindowFixture::TearDown();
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

    // A field on a tab page of its page: that tab shown, as a user would.
    static void showTabOf(QWidget* field)
    {
        for (QWidget* w = field; w && w->parentWidget(); w = w->parentWidget())
            if (auto* tabs = qobject_cast<QTabWidget*>(w->parentWidget()->parentWidget());
                tabs && tabs->indexOf(w) >= 0 && tabs->objectName() != QLatin1String("PC_Eingabe"))
                tabs->setCurrentWidget(w);
    }

    void click(const char* name) { child<QAbstractButton>(name)->click(); }
    QString text(const char* name) const
    {
        QWidget* w = child<QWidget>(name);
        if (auto* e = qobject_cast<QLineEdit*>(w))
            return e->text();
        if (auto* m = qobject_cast<QPlainTextEdit*>(w))
            return m->toPlainText();
        if (auto* l = qobject_cast<QLabel*>(w))
            return l->text();
        if (auto* c = qobject_cast<QComboBox*>(w))
            return c->currentText();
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
        // The page's message (some go on to say what to do).
        ASSERT_EQ(shownTexts().size(), 1) << shownTexts().join(" / ").toStdString();
        EXPECT_TRUE(shownTexts().front().startsWith(kelpo::EntryPage::message(c.message)))
            << shownTexts().front().toStdString();
        EXPECT_EQ(window->PC_Eingabe->currentWidget(), page);
        EXPECT_EQ(text(c.shownLabel), shown);
        EXPECT_EQ(text(c.field), c.typed);
        EXPECT_EQ(stored(c.count), QStringList{"0"});
    }
}

// A click on a line of a page's grid shows that line's record: the number,
// the form and the mark agree, and what is typed next goes into it; the
// record left keeps what was typed into it. A refused leave keeps the
// record shown and marks its line again.
TEST_F(LeavingARecordTest, AClickOnAGridLineShowsThatRecord)
{
    struct Case {
        const char* what;
        int node;
        std::function<void()> before;  // on the page: two records, the first shown
        const char* grid;
        const char* label;  // the running number of the record shown (if any)
        const char* field;
        QString first, second;  // typed into the first record, then the clicked one
        QString stored;         // the field of both records, in their order
    };
    using T = TTreeMaker;
    auto twoSources = [this] {
        for (const char* remark : {"s1", "s2"}) {
            click("SB_New_5100");
            type("M_5195", QString::fromLatin1(remark));
        }
        click("SB_Ok_5100");
        ctrlS();
        click("SB_Left_5100");
    };
    const std::vector<Case> cases{
        {"locations", T::kLocations, {}, "ASG_2000", "L_2000_lfdNr", "XE_2005", "Hall A", "Hall B",
         "SELECT ST_2005_LOCATION FROM ST_2000 WHERE ST_2001_MID = ? ORDER BY ST_2003_LID"},
        {"samples", T::kSamples,
         [this] {
             // With their device, which a sample needs.
             testsupport::supportExecute(QStringLiteral("UPDATE ST_3000 SET ST_3004_DID = 1"));
             openSeries(kSeries);
             choose(T::kSamples);
         },
         "ASG_3000", "L_3003_lfdnr", "M_3017", "Rem A", "Rem B",
         "SELECT ST_3017_REM FROM ST_3000 WHERE ST_3001_MID = ? ORDER BY ST_3003_SID"},
        {"sample points", T::kSamplePoints, {}, "ASG_3100", "L_3102_lfdnr", "XED_3132", "5", "6",
         "SELECT ST_3132_SECSOURCE FROM ST_3100 WHERE ST_3101_MID = ? AND ST_3103_SID = 1 "
         "ORDER BY ST_3104_AID_LINK_RID"},
        {"measures", T::kRmm, {}, "ASG_4000", "L_4004_LfdNr", "XE_4042", "7", "8",
         "SELECT CAST(ST_4042_ACH AS INTEGER) FROM ST_4000 WHERE ST_4001_MID = ? AND ST_4003_LID = 1 "
         "ORDER BY ST_4004_LCID"},
        {"activities", T::kActivities, {}, "ASG_5000", "L_5005_lfdnr", "M_5040", "Act A", "Act B",
         "SELECT ST_5040_AC_TEXT FROM ST_5000 WHERE ST_5001_MID = ? ORDER BY ST_5005_AID"},
        {"second sources", T::kSecondSources, twoSources, "ASG_5100", "L_5106_lfdnr", "M_5195", "Src A", "Src B",
         "SELECT ST_5195_REM FROM ST_5100 WHERE ST_5101_MID = ? AND ST_5105_AID = 1 ORDER BY ST_5106_SEC_NO"},
        {"used materials", T::kUsedMaterials, [this] { window->series.lfdNrRelationTree = 0; }, "ASG_5300",
         "L_5300_line", "XE_5320", "3", "4",
         "SELECT CAST(ST_5320_AMOUNT_USED AS INTEGER) FROM ST_5300 WHERE ST_5301_MID = ? AND ST_5305_AID = 2 "
         "ORDER BY ST_5307_PRO"},
        {"worker times", T::kWorkerTimes, {}, "ASG_5800", "L_5800_lfdnr", "M_5890", "Time A", "Time B",
         "SELECT ST_5890_REM_WORKING FROM ST_5800 WHERE ST_5801_MID = ? AND ST_5808_WID = 1 "
         "ORDER BY ST_5809_RID"},
        {"workers", T::kWorkers, {}, "ASG_8000", "L_8000_LfdNr", "XE_8021", "Job A", "Job B",
         "SELECT ST_8021_JOBNAME FROM ST_8000 WHERE ST_8001_MID = ? ORDER BY ST_8008_WID"},
        // The first measure's local controls: no number of their own.
        {"local controls", T::kRmm,
         [this] {
             testsupport::supportExecute(QStringLiteral(
                 "INSERT INTO ST_4100 (ST_4101_MID, ST_4102_PNO, ST_4103_LID, ST_4104_LCID, ST_4110_LC_ID_NO, "
                 "ST_4120_LC_CODE) VALUES (%1, 500, 1, 1, 2, 'E2')")
                                             .arg(kSeries));
             openSeries(kSeries);
             choose(T::kRmm);
             showTabOf(child<QWidget>("M_4170"));
         },
         "ASG_localcontrol", nullptr, "M_4170", "Control A", "Control B",
         "SELECT ST_4170_REM FROM ST_4100 WHERE ST_4101_MID = ? ORDER BY ST_4110_LC_ID_NO"},
    };
    auto clickLine = [this](const char* name, int line) {
        auto* grid = child<kelpo::TAlignStringGrid>(name);
        const QRect cell = grid->CellRect(grid->FixedCols(), line);
        ASSERT_FALSE(cell.isEmpty());
        QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, cell.center());
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_NO_FATAL_FAILURE(fresh());
        window->series.indexactivity = 1;
        ASSERT_NO_FATAL_FAILURE(choose(c.node));
        if (c.before)
            c.before();
        auto* grid = child<kelpo::TAlignStringGrid>(c.grid);
        if (c.label)
            ASSERT_EQ(text(c.label), "1");
        ASSERT_EQ(grid->Row(), 1);
        type(c.field, c.first);
        ASSERT_NO_FATAL_FAILURE(clickLine(c.grid, 2));
        if (c.label)
            EXPECT_EQ(text(c.label), "2") << "the line clicked is the record shown";
        EXPECT_EQ(grid->Row(), 2);
        type(c.field, c.second);
        ctrlS();
        EXPECT_EQ(stored(c.stored), (QStringList{c.first, c.second}));
        EXPECT_EQ(shownTexts(), QStringList());
    }

    // The measure refused (its begin removed) stays shown, its line marked.
    ASSERT_NO_FATAL_FAILURE(fresh());
    ASSERT_NO_FATAL_FAILURE(choose(T::kRmm));
    type("XE_4042", "7");
    child<kelpo::TTimeEdit>("TE_4015")->setZeit(kelpo::EmptyDateTime);
    msgs.clear();
    ASSERT_NO_FATAL_FAILURE(clickLine("ASG_4000", 2));
    ASSERT_EQ(shownTexts().size(), 1);
    EXPECT_EQ(text("L_4004_LfdNr"), "1");
    EXPECT_EQ(text("XE_4042"), "7");
    EXPECT_EQ(child<kelpo::TAlignStringGrid>("ASG_4000")->Row(), 1) << "the mark is the shown record's";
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
        const char* caption = nullptr;   // when the label's caption is another field's too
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
        {T::kSamples, "CB_3007", "L_3007", QString(300, QLatin1Char('p')), 255,
         "SELECT COUNT(*) FROM ST_3000 WHERE ST_3001_MID = ? AND CHAR_LENGTH(ST_3007_MP_NAME) >= 255"},
        {T::kActivities, "XE_5041", "L_5041", QString(41, QLatin1Char('c')), 40,
         "SELECT COUNT(*) FROM ST_5000 WHERE ST_5001_MID = ? AND CHAR_LENGTH(ST_5041_ACTIVITY_CODE) >= 40"},
        {T::kRmm, "M_4170", "L_4170", QString(2001, QLatin1Char('l')), 2000,
         "SELECT COUNT(*) FROM ST_4100 WHERE ST_4101_MID = ? AND CHAR_LENGTH(ST_4170_REM) >= 2000",
         "Remark (Local controls)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.field) + " " + std::to_string(c.pasted.size()));
        ASSERT_NO_FATAL_FAILURE(fresh());
        ASSERT_NO_FATAL_FAILURE(choose(c.node));
        QWidget* field = child<QWidget>(c.field);
        QApplication::clipboard()->setText(c.pasted);
        showTabOf(field);
        if (auto* combo = qobject_cast<QComboBox*>(field))
            field = combo->lineEdit();
        field->setFocus();
        if (auto* e = qobject_cast<QLineEdit*>(field))
            e->selectAll();
        else if (auto* m = qobject_cast<QPlainTextEdit*>(field))
            m->selectAll();
        QTest::keyClick(field, Qt::Key_V, Qt::ControlModifier);
        ASSERT_EQ(text(c.field), c.pasted) << "the paste is taken whole";
        msgs.clear();
        ctrlS();
        const QString caption = c.caption ? QLatin1String(c.caption) : child<QLabel>(c.label)->text().trimmed();
        EXPECT_EQ(shownTexts(), QStringList{kelpo::EntryPage::textTooLongMessage(caption, c.length,
                                                                                 int(c.pasted.size()))});
        EXPECT_EQ(text(c.field), c.pasted);
        EXPECT_EQ(stored(c.count), QStringList{"0"});
    }
}

// The premise page as every other: a pasted text too long for its column
// is refused by the field's caption on every leaving command, and stays on
// the page, until it is shortened.
TEST_F(LeavingARecordTest, AnOverLongPremiseTextIsRefusedOnEveryLeavingCommand)
{
    using T = TTreeMaker;
    ASSERT_NO_FATAL_FAILURE(choose(T::kPremise));
    const QString pasted(300, QLatin1Char('d'));
    QApplication::clipboard()->setText(pasted);
    auto* department = child<QLineEdit>("XE_1106");
    department->setFocus();
    department->selectAll();
    QTest::keyClick(department, Qt::Key_V, Qt::ControlModifier);
    ASSERT_EQ(department->text(), pasted);
    const QString refusal =
        kelpo::EntryPage::textTooLongMessage(child<QLabel>("L_1106")->text().trimmed(), 255, 300);
    const QString stored = QStringLiteral("SELECT COALESCE(BAS_1106_DEPARTMENT, '-') FROM BAS_1100 WHERE BAS_1102_PID = 500");
    for (int attempt = 1; attempt <= 2; ++attempt) {
        SCOPED_TRACE(attempt);
        msgs.clear();
        choose(T::kLocations);
        EXPECT_EQ(shownTexts(), QStringList{refusal});
        EXPECT_EQ(window->activePage(), window->TS_1000);
        EXPECT_EQ(department->text(), pasted);
        EXPECT_EQ(testsupport::queryRows(stored), QStringList{"-"});
    }
    msgs.clear();
    ctrlS();
    EXPECT_EQ(shownTexts(), QStringList{refusal});

    // Shortened, the next leaving command stores it.
    department->setFocus();
    department->setSelection(255, 45);
    QTest::keyClick(department, Qt::Key_Backspace);
    ASSERT_EQ(department->text(), pasted.left(255));
    msgs.clear();
    choose(T::kLocations);
    EXPECT_EQ(shownTexts(), QStringList{});
    EXPECT_EQ(window->activePage(), window->TS_2000);
    EXPECT_EQ(testsupport::queryRows(stored), QStringList{pasted.left(255)});
}

// Delete on a new record not stored yet asks OK / No as for a stored one:
// No keeps it shown with what was typed, OK drops it.
TEST_F(LeavingARecordTest, DeletingANewRecordAsksOkOrNo)
{
    struct Case {
        int node;
        const char* newButton;
        const char* field;
        const char* number;
        const char* question;
        const char* count;
    };
    using T = TTreeMaker;
    const Case cases[] = {
        {T::kActivities, "SB_New_5000", "M_5040", "L_5005_lfdnr", "Delete activity no. 3?",
         "SELECT COUNT(*) FROM ST_5000 WHERE ST_5001_MID = ?"},
        {T::kSamples, "SB_New_3000", "M_3017", "L_3003_lfdnr", "Delete sample no. 3?",
         "SELECT COUNT(*) FROM ST_3000 WHERE ST_3001_MID = ?"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.question);
        ASSERT_NO_FATAL_FAILURE(fresh());
        ASSERT_NO_FATAL_FAILURE(choose(c.node));
        click(c.newButton);
        type(c.field, QStringLiteral("typed"));
        ASSERT_EQ(text(c.number), "3");
        msgs.clear();
        msgs.queueAnswer(1);
        QTest::keyClick(window.get(), Qt::Key_D, Qt::ControlModifier);
        ASSERT_FALSE(msgs.shown.isEmpty());
        EXPECT_EQ(msgs.shown.last().text, QString::fromUtf8(c.question));
        EXPECT_EQ(msgs.shown.last().buttons, (QStringList{"&OK", "No"}));
        EXPECT_EQ(text(c.number), "3");
        EXPECT_EQ(text(c.field), "typed");

        msgs.queueAnswer(0);
        QTest::keyClick(window.get(), Qt::Key_D, Qt::ControlModifier);
        EXPECT_NE(text(c.number), "3");
        EXPECT_EQ(stored(c.count), QStringList{"2"});
    }
}

// A date left unfinished is refused in the window's language, naming the
// field and the form a date takes.
TEST_F(LeavingARecordTest, AnUnfinishedDateIsRefusedNamingTheFieldAndItsForm)
{
    ASSERT_NO_FATAL_FAILURE(choose(TTreeMaker::kSamples));
    // Leaving a field is a focus change inside the active window.
    window->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(window.get(), 60000));
    auto* date = child<QWidget>("DE_3006");
    auto* day = date->findChild<QLineEdit*>(QStringLiteral("edtag"));
    ASSERT_NE(day, nullptr);
    day->setFocus();
    QTest::keyClicks(day, QStringLiteral("0103"));
    msgs.clear();
    child<QWidget>("M_3017")->setFocus();
    QCoreApplication::processEvents();
    ASSERT_EQ(msgs.shown.size(), 1);
    EXPECT_EQ(msgs.shown[0].caption, "Error");
    EXPECT_EQ(msgs.shown[0].text, "\"" + child<QLabel>("L_3006")->text().trimmed() +
                                      "\" holds no valid date. Please type it as dd.mm.yyyy (day, month, year), or "
                                      "empty all three parts.");
}

// A date or time left unfinished in a stored record is refused by every
// command that leaves the record or saves the window, with one message
// naming the field and the form it takes; the stored value is kept and the
// record stays shown with what was typed.
TEST_F(LeavingARecordTest, AnUnfinishedDateOrTimeIsRefusedByEveryLeavingCommand)
{
    using T = TTreeMaker;
    struct Field {
        const char* what;
        int node;
        const char* panel;
        const char* label;
        const char* ok;
        std::function<void(QWidget*)> keys;  // into the panel shown
        QString shown;                       // its parts joined by "|"
        QString count;                       // rows still holding the stored value
        QString message;                     // with %1 the label's caption
    };
    const std::vector<Field> fields{
        {"date without its year", T::kSamples, "DE_3006", "L_3006", "SB_OK_3000",
         [](QWidget* panel) {
             // A click into the day, Ctrl+A, and a day and month typed.
             QTest::mouseClick(panel->findChild<QLineEdit*>("edtag"), Qt::LeftButton);
             QTest::keyClick(QApplication::focusWidget(), Qt::Key_A, Qt::ControlModifier);
             QTest::keyClicks(QApplication::focusWidget(), "15");
             QTest::keyClicks(QApplication::focusWidget(), "06");
         },
         "15|06|",
         "SELECT COUNT(*) FROM ST_3000 WHERE ST_3001_MID = ? AND ST_3003_SID = 1 AND ST_3006_MEASDATE = "
         "'2025-03-01'",
         "\"%1\" holds no valid date. Please type it as dd.mm.yyyy (day, month, year), or empty all three parts."},
        {"date with a three-digit year", T::kSamples, "DE_3006", "L_3006", "SB_OK_3000",
         [](QWidget* panel) {
             QTest::mouseClick(panel->findChild<QLineEdit*>("edtag"), Qt::LeftButton);
             QTest::keyClick(QApplication::focusWidget(), Qt::Key_A, Qt::ControlModifier);
             for (const char* part : {"15", "06", "202"})
                 QTest::keyClicks(QApplication::focusWidget(), part);
         },
         "15|06|202",
         "SELECT COUNT(*) FROM ST_3000 WHERE ST_3001_MID = ? AND ST_3003_SID = 1 AND ST_3006_MEASDATE = "
         "'2025-03-01'",
         "\"%1\" holds no valid date. Please type it as dd.mm.yyyy (day, month, year), or empty all three parts."},
        {"time without its hour", T::kWorkerTimes, "TE_5821", "L_5821", "SB_OK_5800",
         [](QWidget* panel) {
             auto* hour = panel->findChild<QLineEdit*>("edstunde");
             QTest::mouseClick(hour, Qt::LeftButton);
             QTest::keyClick(hour, Qt::Key_Home);
             QTest::keyClick(hour, Qt::Key_Delete);
             QTest::keyClick(hour, Qt::Key_Delete);
         },
         "|01",
         "SELECT COUNT(*) FROM ST_5800 WHERE ST_5801_MID = ? AND ST_5808_WID = 1 AND ST_5809_RID = 1 AND "
         "ST_5821_WORK_END = '2025-03-01 13:01:00'",
         "\"%1\" holds no valid time. Please type it as hh:mm (hours 00 to 23), or empty all its parts."},
    };
    struct Command {
        const char* what;
        std::function<void(const Field&)> run;
    };
    const std::vector<Command> commands{
        {"OK", [&](const Field& f) { QTest::mouseClick(child<QAbstractButton>(f.ok), Qt::LeftButton); }},
        {"Ctrl+S", [&](const Field&) { ctrlS(); }},
        {"Save button", [&](const Field&) { QTest::mouseClick(window->SB_Speichern, Qt::LeftButton); }},
        {"navigation click",
         [&](const Field&) {
             // The tree takes the focus with the press, then the node is chosen.
             window->Tree1->setFocus(Qt::MouseFocusReason);
             choose(T::kLocations);
         }},
        {"close, Yes",
         [&](const Field&) {
             if (!F_Startseite)
                 F_Startseite = new TF_Startseite;
             msgs.queueAnswer(0);
             window->close();
             EXPECT_TRUE(window->isVisible());
         }},
    };
    for (const Field& f : fields) {
        for (const Command& c : commands) {
            SCOPED_TRACE(std::string(f.what) + ", " + c.what);
            ASSERT_NO_FATAL_FAILURE(fresh());
            testsupport::supportExecute(
                QStringLiteral("UPDATE ST_3000 SET ST_3006_MEASDATE = '2025-03-01', ST_3004_DID = (SELECT "
                               "MIN(ST_0802_DID) FROM ST_0800 WHERE ST_0801_IID = 1) WHERE ST_3001_MID = %1")
                    .arg(kSeries));
            window->activateWindow();
            ASSERT_TRUE(QTest::qWaitForWindowActive(window.get(), 60000));
            ASSERT_NO_FATAL_FAILURE(choose(f.node));
            QWidget* page = window->PC_Eingabe->currentWidget();
            auto* panel = child<QWidget>(f.panel);
            f.keys(panel);
            QStringList parts;
            for (const QLineEdit* p : panel->findChildren<QLineEdit*>())
                parts << p->text();
            ASSERT_EQ(parts.join('|'), f.shown);
            msgs.clear();
            c.run(f);
            QCoreApplication::processEvents();
            EXPECT_EQ(shownTexts(), QStringList{QString(f.message).arg(child<QLabel>(f.label)->text().trimmed())});
            EXPECT_EQ(window->PC_Eingabe->currentWidget(), page);
            QStringList after;
            for (const QLineEdit* p : panel->findChildren<QLineEdit*>())
                after << p->text();
            EXPECT_EQ(after.join('|'), f.shown) << "what was typed stays";
            EXPECT_TRUE(panel->isAncestorOf(QApplication::focusWidget()));
            EXPECT_EQ(stored(f.count), QStringList{"1"});
        }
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

// A worker without exposure times shows nothing pending: Ctrl+S and the
// steps to another worker leave the page without a word.
TEST_F(LeavingARecordTest, AWorkerWithoutTimesIsLeftWithoutAWord)
{
    testsupport::supportExecute(QStringLiteral("DELETE FROM ST_5800 WHERE ST_5808_WID = 2"));
    ASSERT_NO_FATAL_FAILURE(choose(TTreeMaker::kWorkerTimes));
    click("SB_Order_Up_5800");
    ASSERT_EQ(text("L_Worker_LfdNr"), "2");
    EXPECT_EQ(text("L_5800_lfdnr"), "0");
    ctrlS();
    EXPECT_EQ(shownTexts(), QStringList());
    click("SB_Order_Down_5800");
    EXPECT_EQ(shownTexts(), QStringList());

    // Worker 1's two periods deleted by the Delete command, OK each time:
    // the page then holds nothing pending either.
    ASSERT_EQ(text("L_Worker_LfdNr"), "1");
    for (int period = 0; period < 2; ++period) {
        msgs.queueAnswer(0);
        window->SB_loeschenClick(window.get());
    }
    EXPECT_EQ(stored("SELECT COUNT(*) FROM ST_5800 WHERE ST_5801_MID = ?"), QStringList{"0"});
    EXPECT_EQ(text("L_5800_lfdnr"), "0");
    msgs.clear();
    ctrlS();
    ASSERT_NO_FATAL_FAILURE(choose(TTreeMaker::kWorkers));
    EXPECT_EQ(shownTexts(), QStringList());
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
        testsupport::supportExecute(QStringLiteral("UPDATE ST_3000 SET ST_3004_DID = 1"));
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

// A series without activities: its Activities page shows "0" and an empty
// form. What is typed there is the first activity, stored by every command
// that leaves the page or saves the window; without its times it is refused
// with the page's message and stays on the screen.
TEST_F(LeavingARecordTest, TheFirstActivityOfASeriesIsStoredByEveryLeavingCommand)
{
    constexpr int kEmpty = 2501062;
    struct Case {
        const char* what;
        bool times;
        std::function<void()> command;
        QString stored;     // activities holding the typed description
        int message;        // refused with it; 0 none
    };
    const std::vector<Case> cases{
        {"Save button", true, [&] { QTest::mouseClick(window->SB_Speichern, Qt::LeftButton); }, "1", 0},
        {"Ctrl+S", true, [&] { ctrlS(); }, "1", 0},
        {"navigation click", true, [&] { choose(TTreeMaker::kPremise); }, "1", 0},
        {"close question Yes", true,
         [&] {
             msgs.queueAnswer(0);
             window->close();
             EXPECT_FALSE(window->isVisible());
         },
         "1", 0},
        {"Ctrl+S without times", false, [&] { ctrlS(); }, "0", 44},
        {"navigation click without times", false, [&] { choose(TTreeMaker::kPremise); }, "0", 44},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_NO_FATAL_FAILURE(fresh());
        for (const QString& sql :
             {QStringLiteral("INSERT INTO ST_0000 (ST_0001_MEASUREID, ST_0002_INSTITUTEID, ST_0003_USERID, "
                             "ST_0025_STATUS_WORK, ST_0042_DATE_BEGIN) VALUES (%1, 1, 1, '10', '2025-03-01')"),
              QStringLiteral("INSERT INTO ST_1000 (ST_1001_MID, ST_1002_PID, ST_1003_PREMRUN) VALUES (%1, 500, 1)")})
            testsupport::supportExecute(sql.arg(kEmpty));
        ASSERT_NO_FATAL_FAILURE(openSeries(kEmpty));
        ASSERT_NO_FATAL_FAILURE(choose(TTreeMaker::kActivities));
        QWidget* page = window->PC_Eingabe->currentWidget();
        ASSERT_EQ(text("L_5005_lfdnr"), "0");
        type("M_5040", QStringLiteral("Grinding"));
        if (c.times) {
            child<kelpo::TTimeEdit>("TE_5025")->setZeit(kelpo::fromQTime(QTime(8, 0)));
            child<kelpo::TTimeEdit>("TE_5026")->setZeit(kelpo::fromQTime(QTime(9, 30)));
        }
        msgs.clear();
        c.command();
        EXPECT_EQ(testsupport::queryRows(QStringLiteral("SELECT COUNT(*) FROM ST_5000 WHERE ST_5001_MID = %1 AND "
                                                        "ST_5040_AC_TEXT = 'Grinding'")
                                             .arg(kEmpty)),
                  QStringList{c.stored});
        if (c.message == 0) {
            EXPECT_EQ(shownTexts(), QStringList());
            continue;
        }
        EXPECT_EQ(shownTexts(), QStringList{kelpo::EntryPage::message(c.message)});
        EXPECT_EQ(window->PC_Eingabe->currentWidget(), page);
        EXPECT_EQ(text("M_5040"), "Grinding");
    }
}

// Activities (empty) -> New, a description, OK refused for the missing
// times; the toolbar's Delete answered No deletes nothing and leaves Cancel
// as it was, so that Cancel drops the record and the navigation goes on.
TEST_F(LeavingARecordTest, ADeleteAnsweredNoLeavesCancelToDropARefusedRecord)
{
    constexpr int kEmpty = 2501063;
    for (const QString& sql :
         {QStringLiteral("INSERT INTO ST_0000 (ST_0001_MEASUREID, ST_0002_INSTITUTEID, ST_0003_USERID, "
                         "ST_0025_STATUS_WORK, ST_0042_DATE_BEGIN) VALUES (%1, 1, 1, '10', '2025-03-01')"),
          QStringLiteral("INSERT INTO ST_1000 (ST_1001_MID, ST_1002_PID, ST_1003_PREMRUN) VALUES (%1, 500, 1)")})
        testsupport::supportExecute(sql.arg(kEmpty));
    ASSERT_NO_FATAL_FAILURE(openSeries(kEmpty));
    ASSERT_NO_FATAL_FAILURE(choose(TTreeMaker::kActivities));
    QWidget* page = window->PC_Eingabe->currentWidget();
    QTest::mouseClick(child<QAbstractButton>("SB_New_5000"), Qt::LeftButton);
    type("M_5040", QStringLiteral("Grinding"));
    msgs.clear();
    QTest::mouseClick(child<QAbstractButton>("sb_ok_5000"), Qt::LeftButton);
    ASSERT_EQ(shownTexts(), QStringList{kelpo::EntryPage::message(44)});
    ASSERT_TRUE(window->SB_abbruch->isEnabled());

    for (int round : {1, 2}) {
        SCOPED_TRACE(round);
        msgs.clear();
        msgs.queueAnswer(1);
        QTest::mouseClick(window->SB_loeschen, Qt::LeftButton);
        ASSERT_EQ(msgs.shown.size(), 1);
        EXPECT_EQ(msgs.shown[0].text, "Delete activity no. 1?");
        EXPECT_TRUE(window->SB_abbruch->isEnabled()) << "nothing was deleted";
        EXPECT_EQ(text("M_5040"), "Grinding");
    }
    QTest::mouseClick(window->SB_abbruch, Qt::LeftButton);
    EXPECT_EQ(text("M_5040"), "");
    msgs.clear();
    choose(TTreeMaker::kLocations);
    EXPECT_NE(window->PC_Eingabe->currentWidget(), page) << "the page is left";
    EXPECT_EQ(shownTexts(), QStringList());
    EXPECT_EQ(testsupport::queryRows(QStringLiteral("SELECT COUNT(*) FROM ST_5000 WHERE ST_5001_MID = %1").arg(kEmpty)),
              QStringList{"0"});
}

// The close question offers Yes, No and Cancel: No closes the window
// without saving what was typed, Cancel keeps it open with the edits.
TEST_F(LeavingARecordTest, TheCloseQuestionsNoClosesWithoutSaving)
{
    const QString rmm = QStringLiteral("SELECT COUNT(*) FROM ST_4000 WHERE ST_4001_MID = ? AND ST_4042_ACH = 7");
    delete F_Startseite;
    F_Startseite = new TF_Startseite;
    ASSERT_NO_FATAL_FAILURE(choose(TTreeMaker::kRmm));
    type("XE_4042", QStringLiteral("7"));
    msgs.clear();
    msgs.queueAnswer(2);
    window->close();
    ASSERT_EQ(msgs.shown.size(), 1);
    EXPECT_EQ(msgs.shown[0].buttons, (QStringList{"Yes", "No", "Cancel"}));
    EXPECT_TRUE(window->isVisible()) << "Cancel keeps the window open";
    EXPECT_EQ(text("XE_4042"), "7");

    msgs.clear();
    msgs.queueAnswer(1);
    window->close();
    ASSERT_EQ(msgs.shown.size(), 1);
    EXPECT_FALSE(window->isVisible()) << "No closes it";
    EXPECT_TRUE(F_Startseite->isVisible());
    EXPECT_EQ(stored(rmm), QStringList{"0"}) << "without saving";
}

// No closes without saving: an unfinished date or time box goes with the
// dropped input, and the window opened again from the start window says
// nothing about it and works.
TEST_F(LeavingARecordTest, AnUnfinishedBoxClosedWithNoIsForgottenAtTheReopening)
{
    struct Case {
        const char* what;
        int node;
        const char* panel;
        std::function<void(QWidget*)> keys;
    };
    using T = TTreeMaker;
    const std::vector<Case> cases{
        {"date without its year", T::kSamples, "DE_3006",
         [](QWidget* panel) {
             QTest::mouseClick(panel->findChild<QLineEdit*>("edtag"), Qt::LeftButton);
             QTest::keyClick(QApplication::focusWidget(), Qt::Key_A, Qt::ControlModifier);
             QTest::keyClicks(QApplication::focusWidget(), "1506");
         }},
        {"time without its hour", T::kWorkerTimes, "TE_5821",
         [](QWidget* panel) {
             auto* hour = panel->findChild<QLineEdit*>("edstunde");
             QTest::mouseClick(hour, Qt::LeftButton);
             QTest::keyClick(hour, Qt::Key_Home);
             QTest::keyClick(hour, Qt::Key_Delete);
             QTest::keyClick(hour, Qt::Key_Delete);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_NO_FATAL_FAILURE(fresh());
        delete F_Startseite;
        F_Startseite = new TF_Startseite;
        testsupport::supportExecute(
            QStringLiteral("UPDATE ST_3000 SET ST_3006_MEASDATE = '2025-03-01' WHERE ST_3001_MID = %1").arg(kSeries));
        window->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(window.get(), 60000));
        ASSERT_NO_FATAL_FAILURE(choose(c.node));
        c.keys(child<QWidget>(c.panel));
        msgs.clear();
        msgs.queueAnswer(1);
        window->close();
        ASSERT_FALSE(window->isVisible()) << "No closes the window";
        ASSERT_EQ(msgs.shown.size(), 1);

        msgs.clear();
        window->show();
        window->raise();
        window->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(window.get(), 60000));
        for (int i = 0; i < 20; ++i)
            QCoreApplication::processEvents();
        EXPECT_EQ(shownTexts().join('\n').toStdString(), "") << "nothing of the dropped input is said";
        // The window works: the series opens and a page takes a save.
        ASSERT_NO_FATAL_FAILURE(openSeries(kSeries));
        ASSERT_NO_FATAL_FAILURE(choose(c.node));
        QTest::keyClick(window->Tree1, Qt::Key_Tab);
        ctrlS();
        for (int i = 0; i < 20; ++i)
            QCoreApplication::processEvents();
        EXPECT_EQ(shownTexts().join('\n').toStdString(), "");
        EXPECT_EQ(stored("SELECT COUNT(*) FROM ST_3000 WHERE ST_3001_MID = ? AND ST_3006_MEASDATE IS DISTINCT FROM "
                         "'2025-03-01'"),
                  QStringList{"0"})
            << "the stored dates stay";
    }
}

// The shown line of the used materials (the first product of the group):
// what is typed into its amount, use or unit is committed by every command
// that leaves the line or saves the page, as the line's Change does.
TEST_F(LeavingARecordTest, AUsedMaterialLineTypedIntoIsStoredByEveryLeavingCommand)
{
    struct Case {
        const char* what;
        std::function<void()> command;
    };
    auto otherLine = [this] {
        auto* grid = child<kelpo::TAlignStringGrid>("ASG_5300");
        const QRect line = grid->CellRect(2, 2);
        ASSERT_FALSE(line.isEmpty());
        QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, line.center());
        EXPECT_EQ(window->findChild<QComboBox*>("CB_7016_5300")->currentText(), "Glue") << "the line clicked is shown";
    };
    const std::vector<Case> cases{
        {"navigation click", [&] { choose(TTreeMaker::kMaterials); }},
        {"Ctrl+S", [&] { ctrlS(); }},
        {"Save button", [&] { QTest::mouseClick(window->SB_Speichern, Qt::LeftButton); }},
        {"another line", [&] { ASSERT_NO_FATAL_FAILURE(otherLine()); }},
        {"next group", [&] { click("SB_Right_5300"); }},
    };
    const QString amount = QStringLiteral("SELECT COUNT(*) FROM ST_5300 WHERE ST_5301_MID = ? AND "
                                          "ST_5307_PRO = 1000001 AND ST_5320_AMOUNT_USED = 12.5");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_NO_FATAL_FAILURE(fresh());
        window->series.lfdNrRelationTree = 0;
        ASSERT_NO_FATAL_FAILURE(choose(TTreeMaker::kUsedMaterials));
        ASSERT_EQ(child<QComboBox>("CB_7016_5300")->currentText(), "Paint");
        type("XE_5320", QStringLiteral("12.5"));
        msgs.clear();
        c.command();
        if (window->PC_Eingabe->currentWidget() == window->TS_5300)
            ctrlS();
        EXPECT_EQ(stored(amount), QStringList{"1"});
        EXPECT_EQ(stored("SELECT COUNT(*) FROM ST_5300 WHERE ST_5301_MID = ?"), QStringList{"2"}) << "no line added";
        EXPECT_EQ(shownTexts(), QStringList());
    }

    // A line that cannot be taken (its product removed) is refused with the
    // page's message and stays shown with what was typed.
    ASSERT_NO_FATAL_FAILURE(fresh());
    ASSERT_NO_FATAL_FAILURE(choose(TTreeMaker::kUsedMaterials));
    type("XE_5320", QStringLiteral("12.5"));
    auto* product = child<QComboBox>("CB_7016_5300");
    product->setFocus();
    QTest::keyClick(product, Qt::Key_Backspace);
    msgs.clear();
    choose(TTreeMaker::kMaterials);
    EXPECT_EQ(shownTexts(), QStringList{kelpo::EntryPage::message(34)});
    EXPECT_EQ(window->PC_Eingabe->currentWidget(), window->TS_5300);
    EXPECT_EQ(text("XE_5320"), "12.5");
    EXPECT_EQ(stored(amount), QStringList{"0"});
}

// Before a launcher item hands the database to another program, the entry
// window's edits are saved as Ctrl+S saves them; a refused record stops the
// launch with the page's message, and the program does not start. A
// stand-in of the program in the program folder notes each start (the
// embedded database: the launch waits for it to end).
TEST_F(LeavingARecordTest, ALauncherItemSavesTheEntryWindowsEditsFirst)
{
    const QString rmm = QStringLiteral("SELECT COUNT(*) FROM ST_4000 WHERE ST_4001_MID = ? AND ST_4042_ACH = 7");
    const QString started = home + QStringLiteral("/started.log");
    QFile standIn(home + QLatin1Char('/') + kelpo::ProgramFiles::kExchange);
    ASSERT_TRUE(standIn.open(QIODevice::WriteOnly));
    standIn.write(QStringLiteral("#!/bin/sh\necho started >> '%1'\n").arg(started).toUtf8());
    standIn.close();
    standIn.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    for (bool refused : {false, true}) {
        SCOPED_TRACE(refused ? "refused" : "saved");
        ASSERT_NO_FATAL_FAILURE(fresh());
        QFile::remove(started);
        delete F_Startseite;
        F_Startseite = new TF_Startseite;
        ASSERT_NO_FATAL_FAILURE(choose(TTreeMaker::kRmm));
        type("XE_4042", QStringLiteral("7"));
        if (refused)
            child<kelpo::TTimeEdit>("TE_4015")->setZeit(kelpo::EmptyDateTime);
        msgs.clear();
        F_Startseite->SPB_DataClick();
        EXPECT_EQ(stored(rmm), QStringList{refused ? "0" : "1"});
        EXPECT_EQ(shownTexts(), refused ? QStringList{kelpo::EntryPage::message(69)} : QStringList());
        EXPECT_EQ(text("XE_4042"), "7");
        EXPECT_EQ(QFile::exists(started), !refused) << "the program started";
    }
}

// Closing asks only about what was typed and not saved, and its second
// button, which keeps the window open, says so.
TEST_F(LeavingARecordTest, TheCloseQuestionComesOnlyForUnsavedInput)
{
    auto drop = [this](const char* name, const QString& dropped) {
        auto* edit = child<QLineEdit>(name);
        QMimeData mime;
        mime.setText(dropped);
        QDragEnterEvent enter(QPoint(2, 2), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(edit, &enter);
        QDropEvent drop(QPointF(2, 2), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(edit, &drop);
    };
    struct Case {
        const char* what;
        std::function<void()> steps;
        bool asks;
    };
    const std::vector<Case> cases{
        {"pages opened, nothing typed",
         [&] {
             choose(TTreeMaker::kRmm);
             choose(TTreeMaker::kLocations);
             click("SB_Right_2000");
         },
         false},
        {"typed, then Cancel",
         [&] {
             choose(TTreeMaker::kRmm);
             type("XE_4042", QStringLiteral("7"));
             QTest::keyClick(window.get(), Qt::Key_Z, Qt::ControlModifier);
         },
         false},
        {"typed and saved", [&] {
             choose(TTreeMaker::kRmm);
             type("XE_4042", QStringLiteral("7"));
             ctrlS();
         },
         false},
        {"typed", [&] {
             choose(TTreeMaker::kRmm);
             type("XE_4042", QStringLiteral("7"));
         },
         true},
        {"series opened again by its number",
         [&] {
             choose(TTreeMaker::kMeasurement);
             window->activateWindow();
             QApplication::processEvents();
             type("XE_messserie", QString::number(kSeries));
             const QString code = QStringLiteral("FIX-%1").arg(kSeries);
             child<QLineEdit>("XE_0010")->setText(QStringLiteral("shown, not stored"));
             QTest::keyClick(child<QWidget>("XE_messserie"), Qt::Key_Tab);
             EXPECT_EQ(text("XE_0010"), code) << "the series is shown as stored";
         },
         false},
        {"header typed, then the series opened from the overview without the input",
         [&] {
             choose(TTreeMaker::kMeasurement);
             type("XE_0010", QStringLiteral("typed"));
             QTest::keyClick(window.get(), Qt::Key_F, Qt::ControlModifier);
             auto* overview = child<kelpo::TAlignStringGrid>("ASG_0000");
             ASSERT_TRUE(overview->isVisible());
             ASSERT_EQ(overview->Cells(0, 1).trimmed(), QString::number(kSeries));
             msgs.clear();
             msgs.queueAnswer(1);   // asked first: Open without my input
             QTest::mouseDClick(overview->viewport(), Qt::LeftButton, {}, overview->CellRect(0, 1).center());
             ASSERT_EQ(msgs.shown.size(), 1);
             EXPECT_EQ(msgs.shown[0].buttons.value(1), QStringLiteral("Open without my input"));
             EXPECT_EQ(text("XE_0010"), QStringLiteral("FIX-%1").arg(kSeries));
         },
         false},
        {"a new worker time refused by a navigation click, then Cancel",
         [&] {
             choose(TTreeMaker::kWorkerTimes);
             click("SB_New_5800");
             type("M_5890", QStringLiteral("Typed"));
             kelpo::TreeNode* node =
                 window->series.treemaker->findNodebyTag(*window->Tree1->model(), TTreeMaker::kLocations);
             const QRect at = window->Tree1->nodeRect(node);
             ASSERT_FALSE(at.isEmpty());
             QTest::mouseClick(window->Tree1->viewport(), Qt::LeftButton, {}, at.center());
             ASSERT_EQ(shownTexts().size(), 1) << "refused: no activity chosen";
             ASSERT_EQ(window->PC_Eingabe->currentWidget(), window->TS_5800);
             QTest::mouseClick(window->SB_abbruch, Qt::LeftButton);
         },
         false},
        {"text dropped after a save", [&] {
             choose(TTreeMaker::kRmm);
             type("XE_4042", QStringLiteral("7"));
             ctrlS();
             drop("XE_4042", QStringLiteral("9"));
         },
         true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_NO_FATAL_FAILURE(fresh());
        c.steps();
        msgs.clear();
        msgs.queueAnswer(2);
        window->close();
        EXPECT_EQ(window->isVisible(), c.asks);
        if (!c.asks) {
            EXPECT_TRUE(msgs.shown.isEmpty()) << msgs.lastText().toStdString();
            continue;
        }
        ASSERT_EQ(msgs.shown.size(), 1);
        EXPECT_EQ(msgs.shown[0].text, "Save the changes before closing?");
        EXPECT_EQ(msgs.shown[0].buttons, (QStringList{"Yes", "No", "Cancel"}));
    }
}

// Cancel drops a new record with its edits on every page that shows one, a
// new record its page refused included: the record shown before New is
// shown again, the page is left without a word, and nothing of it is stored.
TEST_F(LeavingARecordTest, CancelDropsTheEditsOfANewRecord)
{
    struct Case {
        const char* what;
        int node;
        const char* newButton;
        const char* field;
        QString typed;
        int refusal;           // the message of a Ctrl+S before Cancel; 0 none
        const char* label;     // the running number of the record shown
        const char* grid;      // a grid whose second line then shows record 2
        QString count;
        QString rows;
    };
    using T = TTreeMaker;
    const std::vector<Case> cases{
        {"activity without its times", T::kActivities, "SB_New_5000", "M_5040", "Grinding", 44, "L_5005_lfdnr",
         "ASG_5000", "SELECT COUNT(*) FROM ST_5000 WHERE ST_5001_MID = ?", "2"},
        {"location", T::kLocations, "SB_New_2000", "XE_2005", "Typed hall", 0, "L_2000_lfdNr", nullptr,
         "SELECT COUNT(*) FROM ST_2000 WHERE ST_2001_MID = ?", "2"},
        {"worker", T::kWorkers, "SB_8000_New", "XE_8021", "Typed job", 0, "L_8000_LfdNr", nullptr,
         "SELECT COUNT(*) FROM ST_8000 WHERE ST_8001_MID = ?", "2"},
        {"measure", T::kRmm, "SB_New_4000", "XE_4042", "7", 0, "L_4004_LfdNr", "ASG_4000",
         "SELECT COUNT(*) FROM ST_4000 WHERE ST_4001_MID = ?", "3"},
        {"worker time", T::kWorkerTimes, "SB_New_5800", "M_5890", "Typed", 0, "L_5800_lfdnr", nullptr,
         "SELECT COUNT(*) FROM ST_5800 WHERE ST_5801_MID = ?", "4"},
        {"sample point", T::kSamplePoints, "SB_New_3100", "XED_3132", "5", 0, "L_3102_lfdnr", nullptr,
         "SELECT COUNT(*) FROM ST_3100 WHERE ST_3101_MID = ?", "4"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_NO_FATAL_FAILURE(fresh());
        ASSERT_NO_FATAL_FAILURE(choose(c.node));
        QWidget* page = window->PC_Eingabe->currentWidget();
        const QString before = text(c.label);
        const QString typedBefore = text(c.field);
        click(c.newButton);
        type(c.field, c.typed);
        msgs.clear();
        if (c.refusal) {
            ctrlS();
            ASSERT_EQ(shownTexts(), QStringList{kelpo::EntryPage::message(c.refusal)});
            msgs.clear();
        }
        ASSERT_TRUE(window->SB_abbruch->isEnabled());
        QTest::mouseClick(window->SB_abbruch, Qt::LeftButton);
        EXPECT_EQ(text(c.label), before) << "the record shown before New";
        EXPECT_EQ(text(c.field), typedBefore) << "as stored";
        if (c.grid) {
            auto* grid = child<kelpo::TAlignStringGrid>(c.grid);
            const QRect line = grid->CellRect(1, 2);
            ASSERT_FALSE(line.isEmpty());
            QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, line.center());
            QTest::mouseDClick(grid->viewport(), Qt::LeftButton, {}, line.center());
            EXPECT_EQ(text(c.label), "2") << "a grid line is shown";
        }
        choose(T::kPremise);
        EXPECT_NE(window->PC_Eingabe->currentWidget(), page) << "the page is left";
        EXPECT_EQ(stored(c.count), QStringList{c.rows});
        EXPECT_EQ(shownTexts(), QStringList());
        msgs.queueAnswer(1);
        window->close();
        EXPECT_FALSE(window->isVisible()) << "nothing is left to save";
    }
}

// New on the used materials when every activity of the series has its
// lines: there is no activity for a new group, and the page says so and
// what to use instead; the group shown stays. With an activity left, New
// shows the empty group of that activity.
TEST_F(LeavingARecordTest, UsedMaterialsNewSaysWhyNoGroupIsStarted)
{
    for (bool everyActivityHasLines : {false, true}) {
        SCOPED_TRACE(everyActivityHasLines ? "every activity has lines" : "activity 1 has none");
        ASSERT_NO_FATAL_FAILURE(fresh());
        if (everyActivityHasLines) {
            testsupport::supportExecute(QStringLiteral("INSERT INTO ST_5300 (ST_5301_MID, ST_5305_AID, ST_5307_PRO, "
                                                       "ST_5308_SORT, ST_5321_AMOUNT_UNIT) VALUES (?, 1, 1000001, 1, -1)")
                                            .replace('?', QString::number(kSeries)));
            ASSERT_NO_FATAL_FAILURE(openSeries(kSeries));
        }
        window->series.lfdNrRelationTree = 0;
        ASSERT_NO_FATAL_FAILURE(choose(TTreeMaker::kUsedMaterials));
        msgs.clear();
        click("SP_New_5300");
        auto* activity = child<QComboBox>("CB_Activity_5300");
        if (!everyActivityHasLines) {
            EXPECT_EQ(shownTexts(), QStringList());
            EXPECT_EQ(text("L_5300_lfdnr"), "2");
            EXPECT_TRUE(activity->isVisible());
            EXPECT_EQ(activity->count(), 1);
            continue;
        }
        ASSERT_EQ(shownTexts().size(), 1);
        EXPECT_TRUE(shownTexts().front().contains(QStringLiteral("Add to List"))) << shownTexts().front().toStdString();
        EXPECT_EQ(text("L_5300_lfdnr"), "1") << "the group shown stays";
        EXPECT_EQ(child<kelpo::TAlignStringGrid>("ASG_5300")->Cells(2, 1).trimmed(), QStringLiteral("Paint"));
    }
}

// Two products added to a new group of used materials (started by New, or
// on a series without any): Save stores the two lines the grid shows, on
// the activity chosen, with no message; so does the first Ctrl+S. "Used
// as" changed on the shown line and Add to List says how to store it.
TEST_F(LeavingARecordTest, SaveStoresTheUsedMaterialLinesTheGridShows)
{
    const auto chooseIn = [&](const char* name, const QString& text) {
        auto* combo = child<QComboBox>(name);
        const int i = combo->findText(text);
        ASSERT_GE(i, 0) << text.toStdString();
        combo->setCurrentIndex(i);
        emit combo->activated(i);
    };
    const QString lines = QStringLiteral("SELECT ST_5305_AID, ST_5307_PRO, ST_5320_AMOUNT_USED FROM ST_5300 "
                                         "WHERE ST_5301_MID = ? ORDER BY ST_5305_AID, ST_5308_SORT");
    for (int variant = 0; variant < 4; ++variant) {
        const bool byKey = variant % 2 == 1, noGroups = variant >= 2;
        SCOPED_TRACE(std::string(byKey ? "Ctrl+S" : "Save button") + (noGroups ? ", no groups" : ", New"));
        ASSERT_NO_FATAL_FAILURE(fresh());
        if (noGroups) {
            testsupport::supportExecute(QStringLiteral("DELETE FROM ST_5300"));
            ASSERT_NO_FATAL_FAILURE(openSeries(kSeries));
        }
        window->series.lfdNrRelationTree = 0;
        ASSERT_NO_FATAL_FAILURE(choose(TTreeMaker::kUsedMaterials));
        if (noGroups)
            ASSERT_NO_FATAL_FAILURE(chooseIn("CB_Activity_5300", child<QComboBox>("CB_Activity_5300")->itemText(0)));
        else
            click("SP_New_5300");
        msgs.clear();
        ASSERT_NO_FATAL_FAILURE(chooseIn("CB_7016_5300", "Paint"));
        type("XE_5320", QStringLiteral("2.5"));
        click("SB_Add_Material");
        ASSERT_NO_FATAL_FAILURE(chooseIn("CB_7016_5300", "Glue"));
        type("XE_5320", QStringLiteral("3"));
        click("SB_Add_Material");
        ASSERT_EQ(child<kelpo::TAlignStringGrid>("ASG_5300")->Cells(2, 2).trimmed(), QStringLiteral("Glue"));
        EXPECT_EQ(shownTexts(), QStringList()) << "each Add to List adds its line, and says nothing";
        EXPECT_EQ(child<kelpo::TAlignStringGrid>("ASG_5300")->Row(), 2) << "the grid marks the line added";
        if (byKey)
            ctrlS();
        else
            QTest::mouseClick(window->SB_Speichern, Qt::LeftButton);
        EXPECT_EQ(shownTexts(), QStringList());
        QStringList expected{"1|1000001|2.5", "1|1000002|3"};
        if (!noGroups)
            expected << "2|1000001|0" << "2|1000002|0";
        EXPECT_EQ(stored(lines), expected) << stored(lines).join(";").toStdString();
        EXPECT_EQ(stored("SELECT COUNT(*) FROM ST_5300 WHERE ST_5301_MID = ? AND ST_5305_AID = 1 AND "
                         "ST_5390_REMARK IS NULL"),
                  QStringList{"2"})
            << "no remark typed";
    }

    // The shown line's use changed, then Add to List: the message says that
    // OK or Save stores the line's change.
    auto* usedAs = child<QComboBox>("CB_5310");
    usedAs->setCurrentIndex(usedAs->count() - 1);
    emit usedAs->activated(usedAs->count() - 1);
    msgs.clear();
    click("SB_Add_Material");
    ASSERT_EQ(shownTexts().size(), 1);
    EXPECT_TRUE(shownTexts().front().startsWith(kelpo::EntryPage::message(31)));
    EXPECT_TRUE(shownTexts().front().contains(QStringLiteral("OK"))) << shownTexts().front().toStdString();
    EXPECT_TRUE(shownTexts().front().contains(QStringLiteral("Save"))) << shownTexts().front().toStdString();
    click("SB_Refresh_Material");
    ctrlS();
    EXPECT_EQ(stored("SELECT ST_5310_USED_AS FROM ST_5300 WHERE ST_5301_MID = ? AND ST_5305_AID = 1 AND "
                     "ST_5307_PRO = 1000002"),
              QStringList{child<QComboBox>("CB_5310")->currentData().toString()});
}

}  // namespace
