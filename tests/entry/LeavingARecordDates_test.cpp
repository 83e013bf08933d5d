// Leaving a record: unfinished dates and times, new records nobody typed
// into, workers, samples and first activities, a delete answered No.
#include "tests/entry/LeavingARecord.h"

namespace leavingarecord {
namespace {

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

} // namespace
} // namespace leavingarecord
