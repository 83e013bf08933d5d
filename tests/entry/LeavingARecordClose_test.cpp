// Leaving a record: the close question, unfinished boxes, used-material
// lines, Cancel and the launcher items.
#include "tests/entry/LeavingARecord.h"

namespace leavingarecord {
namespace {

// Each case leaves a date or time box half filled, closes the window with No and shows the same
// window again. The dropped input must not come back as a message, neither at the reopening nor at
// a later save, and the stored date must not change.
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
             // The click puts the focus into the date box and Ctrl+A selects what is there. The
             // keys then go to whichever widget has the focus, as the box may move it on while
             // typing. "1506" gives day 15 and month 06 and no year.
             QTest::mouseClick(panel->findChild<QLineEdit*>("edtag"), Qt::LeftButton);
             QTest::keyClick(QApplication::focusWidget(), Qt::Key_A, Qt::ControlModifier);
             QTest::keyClicks(QApplication::focusWidget(), "1506");
         }},
        {"time without its hour", T::kWorkerTimes, "TE_5821",
         [](QWidget* panel) {
             auto* hour = panel->findChild<QLineEdit*>("edstunde");
             QTest::mouseClick(hour, Qt::LeftButton);
             // Home and two Deletes take out the two digits of the hour and leave the rest of the
             // time as it was.
             QTest::keyClick(hour, Qt::Key_Home);
             QTest::keyClick(hour, Qt::Key_Delete);
             QTest::keyClick(hour, Qt::Key_Delete);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_NO_FATAL_FAILURE(fresh());
        // Every round gets its own start window. The last one is deleted by the fixture's
        // TearDown, and deleting a null pointer in the first round does nothing.
        delete F_Startseite;
        F_Startseite = new TF_Startseite;
        // A known date in the record lets the query at the end of the round tell whether the
        // unfinished input reached the database.
        testsupport::supportExecute(
            QStringLiteral("UPDATE ST_3000 SET ST_3006_MEASDATE = '2025-03-01' WHERE ST_3001_MID = %1").arg(kSeries));
        window->activateWindow();
        // The keys are sent to the application's focus widget, which exists only while a window is
        // active, so the round must not go on before that.
        ASSERT_TRUE(QTest::qWaitForWindowActive(window.get(), 60000));
        ASSERT_NO_FATAL_FAILURE(choose(c.node));
        c.keys(child<QWidget>(c.panel));
        msgs.clear();
        // Answers are counted from 0, so 1 is No in the question's Yes, No, Cancel.
        msgs.queueAnswer(1);
        window->close();
        ASSERT_FALSE(window->isVisible()) << "No closes the window";
        ASSERT_EQ(msgs.shown.size(), 1);

        msgs.clear();
        window->show();
        window->raise();
        window->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(window.get(), 60000));
        // Messages posted for later need the event loop to come up. Without these turns the check
        // below could pass before they are shown.
        for (int i = 0; i < 20; ++i)
            QCoreApplication::processEvents();
        EXPECT_EQ(shownTexts().join('\n').toStdString(), "") << "nothing of the dropped input is said";
        // The window works: the series opens and a page takes a save.
        ASSERT_NO_FATAL_FAILURE(openSeries(kSeries));
        ASSERT_NO_FATAL_FAILURE(choose(c.node));
        // Tab takes the focus from the tree before the save, so that Ctrl+S is pressed as it would
        // be while working on the page.
        QTest::keyClick(window->Tree1, Qt::Key_Tab);
        ctrlS();
        for (int i = 0; i < 20; ++i)
            QCoreApplication::processEvents();
        EXPECT_EQ(shownTexts().join('\n').toStdString(), "");
        // IS DISTINCT FROM also counts a date that became NULL, which a plain comparison would
        // pass over. A count of 0 means the date is still 2025-03-01.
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
    // Clicks the second product's line, as row 0 of the grid is its header. The combo box must
    // then show "Glue", which proves that the click really changed the line. The ASSERT only
    // leaves this lambda, so the caller wraps it to stop the test as well.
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
    // The question mark is replaced by the series number in stored(). The count is 1 only if the
    // first product's line carries the typed amount.
    const QString amount = QStringLiteral("SELECT COUNT(*) FROM ST_5300 WHERE ST_5301_MID = ? AND "
                                          "ST_5307_PRO = 1000001 AND ST_5320_AMOUNT_USED = 12.5");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_NO_FATAL_FAILURE(fresh());
        // Reset before the page is chosen, so that the rounds start alike; the check for "Paint"
        // below makes sure that the first product's line is the one typed into.
        window->series.lfdNrRelationTree = 0;
        ASSERT_NO_FATAL_FAILURE(choose(TTreeMaker::kUsedMaterials));
        ASSERT_EQ(child<QComboBox>("CB_7016_5300")->currentText(), "Paint");
        type("XE_5320", QStringLiteral("12.5"));
        msgs.clear();
        c.command();
        // A command that stays on the page, such as another line or the next group, is followed by
        // a save, and the amount must still be there after the line has changed. A navigation
        // click has left the page, so there the click alone must have stored it.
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
    // Backspace empties the product box, which leaves an amount without a product.
    QTest::keyClick(product, Qt::Key_Backspace);
    msgs.clear();
    // The result of the navigation is not asserted here, because it is expected to be refused; the
    // checks below look at the page that stays.
    choose(TTreeMaker::kMaterials);
    EXPECT_EQ(shownTexts(), QStringList{kelpo::EntryPage::message(34)});
    EXPECT_EQ(window->PC_Eingabe->currentWidget(), window->TS_5300);
    EXPECT_EQ(text("XE_5320"), "12.5");
    // The fresh copy had no such amount, so 0 shows that the refused line was not written in part.
    EXPECT_EQ(stored(amount), QStringList{"0"});
}

// Before a launcher item hands the database to another program, the entry
// window's edits are saved as Ctrl+S saves them; a refused record stops the
// launch with the page's message, and the program does not start. A
// stand-in of the program in the program folder notes each start (the
// embedded database: the launch waits for it to end).
TEST_F(LeavingARecordTest, ALauncherItemSavesTheEntryWindowsEditsFirst)
{
    // Counts the measures with the typed value 7: 1 after a saved round, 0 after a refused one.
    const QString rmm = QStringLiteral("SELECT COUNT(*) FROM ST_4000 WHERE ST_4001_MID = ? AND ST_4042_ACH = 7");
    const QString started = home + QStringLiteral("/started.log");
    QFile standIn(home + QLatin1Char('/') + kelpo::ProgramFiles::kExchange);
    ASSERT_TRUE(standIn.open(QIODevice::WriteOnly));
    standIn.write(QStringLiteral("#!/bin/sh\necho started >> '%1'\n").arg(started).toUtf8());
    standIn.close();
    // The script needs the execute right to be started, and it is closed before that so that its
    // whole text is in the file.
    standIn.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    for (bool refused : {false, true}) {
        SCOPED_TRACE(refused ? "refused" : "saved");
        ASSERT_NO_FATAL_FAILURE(fresh());
        // Both rounds share the program folder. Without this the log of the saved round would look
        // like a start in the refused one.
        QFile::remove(started);
        delete F_Startseite;
        F_Startseite = new TF_Startseite;
        ASSERT_NO_FATAL_FAILURE(choose(TTreeMaker::kRmm));
        type("XE_4042", QStringLiteral("7"));
        // An empty time makes the page refuse the record with message 69, while the 7 typed before
        // stays in its field.
        if (refused)
            child<kelpo::TTimeEdit>("TE_4015")->setZeit(kelpo::EmptyDateTime);
        msgs.clear();
        F_Startseite->SPB_DataClick();
        EXPECT_EQ(stored(rmm), QStringList{refused ? "0" : "1"});
        EXPECT_EQ(shownTexts(), refused ? QStringList{kelpo::EntryPage::message(69)} : QStringList());
        // Holds in both rounds: a save leaves the value shown, and a refusal must not throw it
        // away.
        EXPECT_EQ(text("XE_4042"), "7");
        EXPECT_EQ(QFile::exists(started), !refused) << "the program started";
    }
}

// Closing asks only about what was typed and not saved, and its second
// button, which keeps the window open, says so.
TEST_F(LeavingARecordTest, TheCloseQuestionComesOnlyForUnsavedInput)
{
    // Drops text on a line edit by sending the drag and drop events directly. No key is pressed,
    // so this input is noticed only if the window watches more than the keyboard.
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
        // True if the steps leave input that is not saved, so that closing has to ask.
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
             // Ctrl+Z is the keyboard's way to Cancel; other cases here use the button.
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
             // Set by code and not typed, this text is a marker: it disappears only if the series
             // is really read again when Tab leaves the number field.
             child<QLineEdit>("XE_0010")->setText(QStringLiteral("shown, not stored"));
             QTest::keyClick(child<QWidget>("XE_messserie"), Qt::Key_Tab);
             EXPECT_EQ(text("XE_0010"), code) << "the series is shown as stored";
         },
         false},
        {"header typed, then the series opened from the overview without the input",
         [&] {
             choose(TTreeMaker::kMeasurement);
             type("XE_0010", QStringLiteral("typed"));
             // Ctrl+F brings up the overview, and the checks below make sure that it is visible
             // and that its first line is this series before it is double-clicked.
             QTest::keyClick(window.get(), Qt::Key_F, Qt::ControlModifier);
             auto* overview = child<kelpo::TAlignStringGrid>("ASG_0000");
             ASSERT_TRUE(overview->isVisible());
             ASSERT_EQ(overview->Cells(0, 1).trimmed(), QString::number(kSeries));
             msgs.clear();
             msgs.queueAnswer(1);   // asked first: Open without my input
             QTest::mouseDClick(overview->viewport(), Qt::LeftButton, {}, overview->CellRect(0, 1).center());
             ASSERT_EQ(msgs.shown.size(), 1);
             // Answer 1 must be the button that drops the input. The header then shows the stored
             // text again, so closing has nothing left to ask about.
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
             // The click goes to the node's place in the tree, as a user's would. An empty
             // rectangle would mean that the node is not in view and the click would hit nothing.
             const QRect at = window->Tree1->nodeRect(node);
             ASSERT_FALSE(at.isEmpty());
             QTest::mouseClick(window->Tree1->viewport(), Qt::LeftButton, {}, at.center());
             ASSERT_EQ(shownTexts().size(), 1) << "refused: no activity chosen";
             // The refusal must have kept the new worker time shown, or Cancel would have nothing
             // to drop and the case would prove little.
             ASSERT_EQ(window->PC_Eingabe->currentWidget(), window->TS_5800);
             QTest::mouseClick(window->SB_abbruch, Qt::LeftButton);
         },
         false},
        {"text dropped after a save", [&] {
             choose(TTreeMaker::kRmm);
             type("XE_4042", QStringLiteral("7"));
             ctrlS();
             // The save has just cleared the unsaved state, so the dropped 9 alone must bring the
             // question back.
             drop("XE_4042", QStringLiteral("9"));
         },
         true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_NO_FATAL_FAILURE(fresh());
        c.steps();
        msgs.clear();
        // Answer 2 is Cancel, which keeps the window open. The window is therefore still visible
        // exactly when the question came: "typed" stays open, "typed and saved" closes without a
        // message.
        msgs.queueAnswer(2);
        window->close();
        EXPECT_EQ(window->isVisible(), c.asks);
        if (!c.asks) {
            EXPECT_TRUE(msgs.shown.isEmpty()) << msgs.lastText().toStdString();
            // Without a question there are no message texts or buttons to look at.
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
    // One page with a New button, and what must hold after Cancel there. The values are names of
    // widgets and a query, so that one loop can serve pages which differ in their fields.
    struct Case {
        const char* what;
        int node;
        const char* newButton;
        const char* field;
        QString typed;
        // The activity is the refused case: typed without its times, Ctrl+S must answer with
        // message 44 before Cancel is pressed. With 0 the save is left out.
        int refusal;           // the message of a Ctrl+S before Cancel; 0 none
        const char* label;     // the running number of the record shown
        const char* grid;      // a grid whose second line then shows record 2
        // Together with the number in rows this shows that nothing was stored: the locations, for
        // example, must still be 2 after New, typing and Cancel.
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
        // Both texts are read before New is pressed, as they are what Cancel has to bring back.
        const QString before = text(c.label);
        const QString typedBefore = text(c.field);
        click(c.newButton);
        type(c.field, c.typed);
        msgs.clear();
        if (c.refusal) {
            // The refused save must leave the new record in place with its edits, so that Cancel
            // meets a record the page has already turned down.
            ctrlS();
            ASSERT_EQ(shownTexts(), QStringList{kelpo::EntryPage::message(c.refusal)});
            msgs.clear();
        }
        ASSERT_TRUE(window->SB_abbruch->isEnabled());
        QTest::mouseClick(window->SB_abbruch, Qt::LeftButton);
        EXPECT_EQ(text(c.label), before) << "the record shown before New";
        EXPECT_EQ(text(c.field), typedBefore) << "as stored";
        // A page that still held the dropped record could ignore its grid. Row 2 is the second
        // record, as row 0 is the header, so the running number must become "2". A click and a
        // double click are both sent, so the case does not depend on which of them shows the
        // record.
        if (c.grid) {
            auto* grid = child<kelpo::TAlignStringGrid>(c.grid);
            const QRect line = grid->CellRect(1, 2);
            ASSERT_FALSE(line.isEmpty());
            QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, line.center());
            QTest::mouseDClick(grid->viewport(), Qt::LeftButton, {}, line.center());
            EXPECT_EQ(text(c.label), "2") << "a grid line is shown";
        }
        // Going to another page would normally commit the shown record, so a leftover of the new
        // one would be stored or refused here, and the checks below would see it.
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
    // The fixture leaves activity 1 without lines, so the first round can start a group and the
    // second, which adds a line for it, cannot.
    for (bool everyActivityHasLines : {false, true}) {
        SCOPED_TRACE(everyActivityHasLines ? "every activity has lines" : "activity 1 has none");
        ASSERT_NO_FATAL_FAILURE(fresh());
        if (everyActivityHasLines) {
            testsupport::supportExecute(QStringLiteral("INSERT INTO ST_5300 (ST_5301_MID, ST_5305_AID, ST_5307_PRO, "
                                                       "ST_5308_SORT, ST_5321_AMOUNT_UNIT) VALUES (?, 1, 1000001, 1, -1)")
                                            .replace('?', QString::number(kSeries)));
            // The line was written past the window, which had already read the series, so the
            // series is opened again to take it in.
            ASSERT_NO_FATAL_FAILURE(openSeries(kSeries));
        }
        window->series.lfdNrRelationTree = 0;
        ASSERT_NO_FATAL_FAILURE(choose(TTreeMaker::kUsedMaterials));
        msgs.clear();
        click("SP_New_5300");
        auto* activity = child<QComboBox>("CB_Activity_5300");
        if (!everyActivityHasLines) {
            EXPECT_EQ(shownTexts(), QStringList());
            // The new group comes after the one stored, and its activity box offers the single
            // activity that has no lines yet.
            EXPECT_EQ(text("L_5300_lfdnr"), "2");
            EXPECT_TRUE(activity->isVisible());
            EXPECT_EQ(activity->count(), 1);
            continue;
        }
        ASSERT_EQ(shownTexts().size(), 1);
        EXPECT_TRUE(shownTexts().front().contains(QStringLiteral("Add to List"))) << shownTexts().front().toStdString();
        // The refused New must leave the first group with its lines, which the product in the
        // first grid line confirms.
        EXPECT_EQ(text("L_5300_lfdnr"), "1") << "the group shown stays";
        EXPECT_EQ(child<kelpo::TAlignStringGrid>("ASG_5300")->Cells(2, 1).trimmed(), QStringLiteral("Paint"));
    }
}

// Two products added to a new group of used materials (started by New, or
// on a series without any): Save stores the two lines the grid shows, on
// the activity chosen, with no message; so does the first Ctrl+S. "Used
// as" changed on a line shown from the grid and Add to List says how to
// store it.
TEST_F(LeavingARecordTest, SaveStoresTheUsedMaterialLinesTheGridShows)
{
    // Chooses an entry as a user would. setCurrentIndex does not emit activated, so the signal is
    // sent by hand for the page to react. A text that is not in the list gives index -1 and fails
    // here.
    const auto chooseIn = [&](const char* name, const QString& text) {
        auto* combo = child<QComboBox>(name);
        const int i = combo->findText(text);
        ASSERT_GE(i, 0) << text.toStdString();
        combo->setCurrentIndex(i);
        emit combo->activated(i);
    };
    // Sorted by activity and then by the lines' order, so the rows can be compared with the order
    // in which the products were added.
    const QString lines = QStringLiteral("SELECT ST_5305_AID, ST_5307_PRO, ST_5320_AMOUNT_USED FROM ST_5300 "
                                         "WHERE ST_5301_MID = ? ORDER BY ST_5305_AID, ST_5308_SORT");
    for (int variant = 0; variant < 4; ++variant) {
        // Variants 0 and 1 start the group by New, 2 and 3 work on a series without lines; the odd
        // ones save by Ctrl+S and the even ones by the button. Variant 3 is thus Ctrl+S without
        // groups.
        const bool byKey = variant % 2 == 1, noGroups = variant >= 2;
        SCOPED_TRACE(std::string(byKey ? "Ctrl+S" : "Save button") + (noGroups ? ", no groups" : ", New"));
        ASSERT_NO_FATAL_FAILURE(fresh());
        if (noGroups) {
            // The series was opened before the lines were deleted, so it is opened again to show a
            // page without groups.
            testsupport::supportExecute(QStringLiteral("DELETE FROM ST_5300"));
            ASSERT_NO_FATAL_FAILURE(openSeries(kSeries));
        }
        window->series.lfdNrRelationTree = 0;
        ASSERT_NO_FATAL_FAILURE(choose(TTreeMaker::kUsedMaterials));
        // With no group stored the page is already waiting for a new one, so the activity is
        // chosen directly and New is not pressed.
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
        // Both products must be in the grid before saving, or the comparison with the stored lines
        // would say nothing about what the grid showed.
        ASSERT_EQ(child<kelpo::TAlignStringGrid>("ASG_5300")->Cells(2, 2).trimmed(), QStringLiteral("Glue"));
        EXPECT_EQ(shownTexts(), QStringList()) << "each Add to List adds its line, and says nothing";
        EXPECT_FALSE(child<kelpo::TAlignStringGrid>("ASG_5300")->showsCurrentRow())
            << "the form is the next line's: no grid line stands for it";
        EXPECT_EQ(child<QComboBox>("CB_7016_5300")->currentText(), QString());
        if (byKey)
            ctrlS();
        else
            QTest::mouseClick(window->SB_Speichern, Qt::LeftButton);
        EXPECT_EQ(shownTexts(), QStringList());
        // Each row reads activity, product, amount: "1|1000001|2.5" is the paint on activity 1.
        // When the stored group was not deleted, its two lines on activity 2 follow unchanged.
        QStringList expected{"1|1000001|2.5", "1|1000002|3"};
        if (!noGroups)
            expected << "2|1000001|0" << "2|1000002|0";
        EXPECT_EQ(stored(lines), expected) << stored(lines).join(";").toStdString();
        // Both new lines must have NULL as their remark; an empty text stored in its place would
        // not be counted.
        EXPECT_EQ(stored("SELECT COUNT(*) FROM ST_5300 WHERE ST_5301_MID = ? AND ST_5305_AID = 1 AND "
                         "ST_5390_REMARK IS NULL"),
                  QStringList{"2"})
            << "no remark typed";
    }

    // The line shown from the grid, its use changed, then Add to List: the
    // message says that OK or Save stores the line's change.
    {
        // Goes on from the last variant, whose grid still shows the two saved lines of activity 1;
        // row 2 is the glue.
        auto* grid = child<kelpo::TAlignStringGrid>("ASG_5300");
        const QRect line = grid->CellRect(1, 2);
        ASSERT_FALSE(line.isEmpty());
        QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, line.center());
    }
    ASSERT_EQ(child<QComboBox>("CB_7016_5300")->currentText(), QStringLiteral("Glue"));
    auto* usedAs = child<QComboBox>("CB_5310");
    // The last entry of the list is chosen and activated by hand, as in chooseIn, so that the page
    // takes it as the user's change.
    usedAs->setCurrentIndex(usedAs->count() - 1);
    emit usedAs->activated(usedAs->count() - 1);
    msgs.clear();
    click("SB_Add_Material");
    ASSERT_EQ(shownTexts().size(), 1);
    // The text begins with message 31 and must go on to name both ways to store the change.
    EXPECT_TRUE(shownTexts().front().startsWith(kelpo::EntryPage::message(31)));
    EXPECT_TRUE(shownTexts().front().contains(QStringLiteral("OK"))) << shownTexts().front().toStdString();
    EXPECT_TRUE(shownTexts().front().contains(QStringLiteral("Save"))) << shownTexts().front().toStdString();
    // Takes the change into the line, and the save then writes it. The stored value is compared
    // with the data behind the chosen entry, not with its text.
    click("SB_Refresh_Material");
    ctrlS();
    EXPECT_EQ(stored("SELECT ST_5310_USED_AS FROM ST_5300 WHERE ST_5301_MID = ? AND ST_5305_AID = 1 AND "
                     "ST_5307_PRO = 1000002"),
              QStringList{child<QComboBox>("CB_5310")->currentData().toString()});
}

} // namespace
} // namespace leavingarecord
