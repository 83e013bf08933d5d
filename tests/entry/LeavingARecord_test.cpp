// Leaving a record: the commands that leave it, a refused commit, grid
// clicks, over-long texts, a new record deleted.
#include "tests/entry/LeavingARecord.h"

namespace leavingarecord {
namespace {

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

} // namespace
} // namespace leavingarecord
