/*
 * Drives a date panel and a time panel in a real window with simulated keys, clicks and pastes,
 * then checks the text of their parts, the focus, the value they report and the messages shown.
 * The fixture places the two panels between two plain line edits, so a test can enter a panel from
 * outside and leave it again. Leaving is what completes, pads or refuses a value, so many tests
 * type first, move the focus to a neighbour and read the result after that. Expected values are
 * day numbers with the time as a fraction, built by two small helpers. The last tests put the
 * panels in a scroll area and check the conversion functions with no window at all.
 */
#include "controls/DateTimeValue.h"
#include "controls/TDateEdit.h"
#include "controls/TTimeEdit.h"
#include "controls/TXEdit.h"
#include "platform/Messenger.h"
#include "tests/support/QtPrinters.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QClipboard>
#include <QLabel>
#include <QLineEdit>
#include <QScrollArea>
#include <QTest>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

using kelpo::EmptyDateTime;
using kelpo::TDateEdit;
using kelpo::TTimeEdit;
using kelpo::TXEdit;

namespace {

// The day number of a calendar date, so 29.2.2024 gives 45351. Parts that cannot be encoded fail
// the running test but do not stop it; if the encoder writes nothing, 0 comes back, which is
// itself a date (30.12.1899).
double date(int y, int m, int d)
{
    double v = 0;
    EXPECT_TRUE(kelpo::tryEncodeDate(y, m, d, &v));
    return v;
}

// The time as a fraction of a day with the milliseconds fixed at 0: 12:00 is 0.5. Adding it to a
// date() gives a full date and time value.
double timeOfDay(int h, int m, int s = 0)
{
    double v = 0;
    EXPECT_TRUE(kelpo::tryEncodeTime(h, m, s, 0, &v));
    return v;
}

// Without loaded texts: the built-in English, naming the panel.
const QString kInvalidDate = QStringLiteral("\"DE_0001\" holds no valid date. Please type it as dd.mm.yyyy (day, "
                                            "month, year), or empty all three parts.");

// gtest builds a fresh fixture for each test, so panel contents, settings such as seconds or
// language, and the recorded messages do not carry over from one test to the next. Within a test
// they do, which is why the loops below reset the panel at the start of each case.
class PanelTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Everything is parented to the window and goes with it, so the raw pointers below need no
        // delete. Qt chains widgets for Tab in the order they are created, so before, date, time,
        // after must be created in this order for the Tab tests to hold.
        auto* layout = new QVBoxLayout(&window);
        before = new QLineEdit(&window);
        before->setObjectName("before");
        dateEdit = new TDateEdit(&window);
        // Messages quote the object name of the panel, so the expected texts depend on it. The
        // time panel gets its name in the tests that read its messages.
        dateEdit->setObjectName("DE_0001");
        timeEdit = new TTimeEdit(&window);
        after = new QLineEdit(&window);
        after->setObjectName("after");
        layout->addWidget(before);
        layout->addWidget(dateEdit);
        layout->addWidget(timeEdit);
        layout->addWidget(after);
        window.show();
        window.activateWindow();
        // Without an active window QApplication::focusWidget() is null and nothing could be typed.
        // A failed ASSERT here makes gtest skip the test body. The limit is 60000 ms.
        ASSERT_TRUE(QTest::qWaitForWindowActive(&window, 60000));
        // Starts outside both panels, so the first focus a test gives to a part counts as entering
        // the panel.
        before->setFocus();
    }

    // Types into whatever control has the focus, as a user would.
    static void type(const QString& keys)
    {
        // The focus is looked up again for each character because a part that is full passes it
        // on: in "0503" the first two keys go to the day and the next two to the month. toLatin1
        // limits the keys to Latin-1 characters.
        for (QChar c : keys)
            QTest::keyClick(QApplication::focusWidget(), c.toLatin1());
    }
    // An empty result means either no focus at all or a focused widget without a name.
    static QString focused()
    {
        QWidget* w = QApplication::focusWidget();
        return w ? w->objectName() : QString();
    }

    // Declared before the window so that it is destroyed after it: the panels can still report
    // something while they are being torn down.
    kelpo::ScriptedMessenger messenger;
    QWidget window;
    QLineEdit* before = nullptr;
    TDateEdit* dateEdit = nullptr;
    TTimeEdit* timeEdit = nullptr;
    QLineEdit* after = nullptr;
};

TEST_F(PanelTest, NewPanelsHoldTheEmptyValue)
{
    // The number is written out here instead of using EmptyDateTime, so a change to the constant
    // itself would also be noticed.
    EXPECT_EQ(dateEdit->Datum(), -2147483647.0);
    EXPECT_FALSE(dateEdit->ValidDate());
    EXPECT_EQ(timeEdit->Zeit(), -2147483647.0);
    // The two panels differ here: an empty time counts as valid, an empty date does not.
    EXPECT_TRUE(timeEdit->ValidTime());
}

TEST_F(PanelTest, EnteringThePanelLandsInTheFirstPart)
{
    QTest::keyClick(before, Qt::Key_Tab);
    EXPECT_EQ(focused(), QStringLiteral("edtag"));
    // A click into a later part from outside also starts at the day.
    before->setFocus();
    // The panel is still empty, so the focus given to the year is passed on to the day. With a
    // value shown, a click stays where it lands, as later tests check. The focus had to go back to
    // the outside field first, or this would be a move inside the panel.
    dateEdit->edjahr()->setFocus(Qt::MouseFocusReason);
    EXPECT_EQ(focused(), QStringLiteral("edtag"));
    // Tab from a part goes on to the next control, not to the next part.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    // One Tab leaves the whole date panel, whichever part had the focus, and arrives in the first
    // part of the time panel. Return moves on in the same way.
    EXPECT_EQ(focused(), QStringLiteral("edstunde"));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    EXPECT_EQ(focused(), QStringLiteral("after"));
}

TEST_F(PanelTest, AClickAnywhereOnThePanelTakesWhatIsTypedNext)
{
    // The separator between two parts and the border beside the last part.
    const QLabel* dot = dateEdit->findChild<QLabel*>();
    ASSERT_NE(dot, nullptr);
    // The second spot lies 2 pixels inside the right edge at half height, so it hits the border
    // and not a part.
    const QPoint spots[] = {dot->geometry().center(), QPoint(dateEdit->width() - 2, dateEdit->height() / 2)};
    for (const QPoint& at : spots) {
        before->setFocus();
        dateEdit->setDatum(kelpo::EmptyDateTime);
        // childAt is null where only the panel itself lies under the point; the panel is then the
        // target. A child expects the position in its own coordinates, hence mapFrom.
        QTest::mouseClick(dateEdit->childAt(at) ? dateEdit->childAt(at) : dateEdit, Qt::LeftButton, {},
                          dateEdit->childAt(at) ? dateEdit->childAt(at)->mapFrom(dateEdit, at) : at);
        EXPECT_EQ(focused(), QStringLiteral("edtag")) << at.x();
        type(QStringLiteral("15.03.2024"));
        EXPECT_EQ(dateEdit->Datum(), date(2024, 3, 15)) << at.x();
        // Catches keys that would still arrive in the field that had the focus before the click.
        EXPECT_TRUE(before->text().isEmpty());
    }
    before->setFocus();
    QTest::mouseClick(timeEdit, Qt::LeftButton, {}, QPoint(timeEdit->width() - 2, timeEdit->height() / 2));
    EXPECT_EQ(focused(), QStringLiteral("edstunde"));
}

// One row: the keys typed into an empty panel, the text each part must show afterwards, and the
// object name of the part that must have the focus.
struct DateTyping {
    const char* keys;
    const char* day;
    const char* month;
    const char* year;
    const char* focus;
};

// A digit that can only be a whole part is padded at once and moves on: in "532024" the 5 becomes
// day 05, the 3 becomes month 03 and the rest is the year. A digit that would make an impossible
// part is dropped and the focus stays: in "35" the 5 is refused and the day remains "3".
TEST_F(PanelTest, DatePartsAdvanceAndRefuseAsTyped)
{
    const DateTyping cases[] = {
        {"532024", "05", "03", "2024", "ed_jahr"},
        {"1203", "12", "03", "", "ed_jahr"},
        {"35", "3", "", "", "edtag"},          // no day 35
        {"31", "31", "", "", "edmonat"},
        {"00", "0", "", "", "edtag"},          // no day 00
        {"0715", "07", "1", "", "edmonat"},    // no month 15
        {"07.", "07", "", "", "edmonat"},      // separator key itself is not typed
        {"1.2", "01", "02", "", "ed_jahr"},    // "." after one digit pads the day
        {"1x1", "11", "", "", "edmonat"},
    };
    for (const DateTyping& c : cases) {
        SCOPED_TRACE(c.keys);
        // Cleared before the focus is set, because the previous row leaves its digits and often
        // the focus in a later part.
        dateEdit->setDatum(EmptyDateTime);
        dateEdit->edtag()->setFocus();
        type(QString::fromLatin1(c.keys));
        EXPECT_EQ(dateEdit->edtag()->text(), QString::fromLatin1(c.day));
        EXPECT_EQ(dateEdit->edmonat()->text(), QString::fromLatin1(c.month));
        EXPECT_EQ(dateEdit->edjahr()->text(), QString::fromLatin1(c.year));
        EXPECT_EQ(focused(), QString::fromLatin1(c.focus));
    }
    // Refused keys are dropped without a message, in all rows.
    EXPECT_TRUE(messenger.shown.isEmpty());
}

TEST_F(PanelTest, BackspaceAndArrowsWalkBetweenDateParts)
{
    dateEdit->edtag()->setFocus();
    type(QStringLiteral("0503"));
    ASSERT_EQ(focused(), QStringLiteral("ed_jahr"));
    // The year is empty, so Backspace has nothing to erase there and steps back to the month, with
    // the caret behind its second digit.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backspace);
    EXPECT_EQ(focused(), QStringLiteral("edmonat"));
    EXPECT_EQ(dateEdit->edmonat()->cursorPosition(), 2);
    // The caret stands at 2: two presses bring it to 0 inside the month, the third crosses into
    // the day.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Left);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Left);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Left);
    EXPECT_EQ(focused(), QStringLiteral("edtag"));
    // The caret is put at the end of the day explicitly, since Right crosses into the next part
    // from there.
    dateEdit->edtag()->setCursorPosition(2);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Right);
    EXPECT_EQ(focused(), QStringLiteral("edmonat"));
}

// The same two digits can mean different years before and after leaving. While typing, 40 reads as
// 2040; once the panel is left the year is completed to 1940. After leaving, 29 still becomes 2029
// but 30 becomes 1930.
TEST_F(PanelTest, TwoDigitYearWhileTypingAndAfterLeaving)
{
    struct Case {
        const char* year;
        int whileTyping;
        const char* completed;
        int afterLeaving;
    };
    const Case cases[] = {
        {"40", 2040, "1940", 1940},
        {"99", 1999, "1999", 1999},
        {"29", 2029, "2029", 2029},
        {"30", 2030, "1930", 1930},
        {"5", 2005, "2005", 2005},
        {"2024", 2024, "2024", 2024},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.year);
        dateEdit->setDatum(EmptyDateTime);
        dateEdit->edtag()->setFocus();
        // "0101" fills day and month, and the focus reaches the year by itself, so the digits
        // added after it land there.
        type(QStringLiteral("0101") + QString::fromLatin1(c.year));
        // Must be read before the focus leaves, because leaving rewrites the year text and with it
        // the value.
        EXPECT_EQ(dateEdit->Datum(), date(c.whileTyping, 1, 1));
        after->setFocus();
        EXPECT_EQ(dateEdit->edjahr()->text(), QString::fromLatin1(c.completed));
        EXPECT_EQ(dateEdit->Datum(), date(c.afterLeaving, 1, 1));
        EXPECT_TRUE(dateEdit->ValidDate());
        EXPECT_EQ(focused(), QStringLiteral("after"));
    }
    EXPECT_TRUE(messenger.shown.isEmpty());
}

TEST_F(PanelTest, InvalidDateIsRefusedOnLeaving)
{
    dateEdit->edtag()->setFocus();
    // Each part is acceptable on its own, so typing does not stop it; the day only fails against
    // February when the date is put together.
    type(QStringLiteral("310224"));
    EXPECT_EQ(dateEdit->Datum(), EmptyDateTime);
    after->setFocus();
    // Runs what is still queued before looking, so that a message or a focus change posted by the
    // panel on leaving is counted too.
    QCoreApplication::processEvents();
    ASSERT_EQ(messenger.shown.size(), 1);
    EXPECT_EQ(messenger.shown[0].icon, kelpo::MsgIcon::Error);
    EXPECT_EQ(messenger.shown[0].text, kInvalidDate);
    EXPECT_EQ(focused(), QStringLiteral("edtag"));
    EXPECT_EQ(dateEdit->Datum(), EmptyDateTime);
    EXPECT_FALSE(dateEdit->ValidDate());

    // Emptied panel: accepted silently as no date.
    dateEdit->setDatum(EmptyDateTime);
    after->setFocus();
    QCoreApplication::processEvents();
    // Still the one message from the refusal above: leaving the emptied panel added none.
    EXPECT_EQ(messenger.shown.size(), 1);
    EXPECT_EQ(dateEdit->Datum(), EmptyDateTime);
    EXPECT_EQ(focused(), QStringLiteral("after"));

    // Tabs out of a box unchanged since its message say nothing again.
    for (const char* typed : {"310224", "1203"}) {
        SCOPED_TRACE(typed);
        messenger.shown.clear();
        dateEdit->setDatum(EmptyDateTime);
        dateEdit->edtag()->setFocus();
        type(QString::fromLatin1(typed));
        for (int tab = 0; tab < 4; ++tab) {
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
            QCoreApplication::processEvents();
        }
        // Four Tabs over the same untouched content must bring one message in total, not one per
        // Tab.
        EXPECT_EQ(messenger.shown.size(), 1);
    }
}

TEST_F(PanelTest, WindowsOwnExitHandlerReplacesThePanels)
{
    // The panel connects its own check to its own signal, so cutting that one connection is enough
    // to turn the check off.
    QObject::disconnect(dateEdit, &TDateEdit::OnExit, dateEdit, &TDateEdit::datumexit);
    int exits = 0;
    QObject::connect(dateEdit, &TDateEdit::OnExit, dateEdit, [&] { ++exits; });
    dateEdit->edtag()->setFocus();
    // Day 31 and month 02 with no year would be refused by the panel's own check; here nobody
    // objects and the focus may go.
    type(QStringLiteral("3102"));
    after->setFocus();
    // The focus went from day to month to year while typing, and none of those moves counts as an
    // exit. The signal comes once, when the panel as a whole is left.
    EXPECT_EQ(exits, 1);
    EXPECT_TRUE(messenger.shown.isEmpty());
    EXPECT_EQ(focused(), QStringLiteral("after"));
}

TEST_F(PanelTest, DatumSetterShowsTheDateOnly)
{
    // The 0.75 is 18:00; the date panel drops it and reads back the whole day number.
    dateEdit->setDatum(date(2024, 3, 5) + 0.75);
    EXPECT_EQ(dateEdit->edtag()->text(), QStringLiteral("05"));
    EXPECT_EQ(dateEdit->edmonat()->text(), QStringLiteral("03"));
    EXPECT_EQ(dateEdit->edjahr()->text(), QStringLiteral("2024"));
    EXPECT_EQ(dateEdit->Datum(), date(2024, 3, 5));
    EXPECT_TRUE(dateEdit->ValidDate());

    // A number outside every calendar is refused and leaves no value behind.
    dateEdit->setDatum(1e12);
    ASSERT_EQ(messenger.shown.size(), 1);
    EXPECT_EQ(messenger.shown[0].text, kInvalidDate);
    EXPECT_EQ(dateEdit->Datum(), EmptyDateTime);
    EXPECT_FALSE(dateEdit->ValidDate());
    EXPECT_TRUE(dateEdit->edjahr()->text().isEmpty());
}

TEST_F(PanelTest, CtrlDeleteEmptiesTheDate)
{
    dateEdit->setDatum(date(2024, 3, 5));
    dateEdit->edjahr()->setFocus();
    // A release without a press: the panel acts on letting go of Ctrl+Delete, so the release alone
    // must empty all parts. The focus, which was in the year, goes back to the day.
    QTest::keyRelease(dateEdit->edjahr(), Qt::Key_Delete, Qt::ControlModifier);
    EXPECT_EQ(dateEdit->Datum(), EmptyDateTime);
    EXPECT_TRUE(dateEdit->edtag()->text().isEmpty());
    EXPECT_EQ(focused(), QStringLiteral("edtag"));
}

// Like DateTyping, with a switch for the seconds part. The text expected for the seconds is
// compared only in rows that switch it on.
struct TimeTyping {
    bool seconds;
    const char* keys;
    const char* hour;
    const char* minute;
    const char* second;
    const char* focus;
};

// A 7 cannot begin a two-digit hour, so "730" gives 07:30 at once. In "12.5.9" the first "." comes
// after the full hour has already moved on and must not skip the empty minute, while the second
// one pads 5 to 05. Hour 24 can be typed, but digits up to 5 after it end as 00, so "2435" shows
// 24:00.
TEST_F(PanelTest, TimePartsAdvanceAndRefuseAsTyped)
{
    const TimeTyping cases[] = {
        {false, "730", "07", "30", "", "edminute"},
        {false, "1245", "12", "45", "", "edminute"},
        {false, "25", "2", "", "", "edstunde"},   // no hour 25
        {false, "2435", "24", "00", "", "edminute"},
        {false, "a:1", "1", "", "", "edstunde"},  // only digits, "." and backspace
        {false, "9.7", "09", "07", "", "edminute"},
        {true, "123456", "12", "34", "56", "edsekunde"},
        {true, "12.5.9", "12", "05", "09", "edsekunde"},
        {true, "243555", "24", "00", "00", "edsekunde"},
        {true, "24999", "24", "09", "09", "edsekunde"}, // 6 to 9 are padded, not zeroed
    };
    for (const TimeTyping& c : cases) {
        SCOPED_TRACE(c.keys);
        // Goes first, since it decides which parts exist; the reset and the typing then apply to
        // the right set of parts.
        timeEdit->setSekunde(c.seconds);
        timeEdit->setZeit(EmptyDateTime);
        timeEdit->edstunde()->setFocus();
        type(QString::fromLatin1(c.keys));
        EXPECT_EQ(timeEdit->edstunde()->text(), QString::fromLatin1(c.hour));
        EXPECT_EQ(timeEdit->edminute()->text(), QString::fromLatin1(c.minute));
        // Without seconds edsekunde() is null, so it must not be read in those rows.
        if (c.seconds) {
            EXPECT_EQ(timeEdit->edsekunde()->text(), QString::fromLatin1(c.second));
        }
        EXPECT_EQ(focused(), QString::fromLatin1(c.focus));
    }
    EXPECT_TRUE(messenger.shown.isEmpty());
}

// Keys over a shown value: H Home, E End, R Right, A Ctrl+A, < Backspace,
// D Delete; other characters typed. The focus starts in the first part with
// its text selected, as Tab leaves it.
struct OverTyping {
    const char* keys;
    const char* shown;   // the parts joined by ":"
    const char* focus;
};

// H, E, R, A and D stand for keys and therefore cannot be typed as characters through this
// function; digits, "." and the like fall through to the default branch.
void press(const char* keys)
{
    for (const char* k = keys; *k; ++k) {
        // Read anew for each key, since the key before it may have moved the focus to another
        // part.
        QWidget* w = QApplication::focusWidget();
        switch (*k) {
        case 'H': QTest::keyClick(w, Qt::Key_Home); break;
        case 'E': QTest::keyClick(w, Qt::Key_End); break;
        case 'R': QTest::keyClick(w, Qt::Key_Right); break;
        case 'A': QTest::keyClick(w, Qt::Key_A, Qt::ControlModifier); break;
        case '<': QTest::keyClick(w, Qt::Key_Backspace); break;
        case 'D': QTest::keyClick(w, Qt::Key_Delete); break;
        default: QTest::keyClick(w, *k);
        }
    }
}

TEST_F(PanelTest, KeysOverAShownValueGiveWhatIsTyped)
{
    // Each row starts from 09:30 with the hour selected. In "HR5" the caret stands between 0 and
    // 9, and the 5 overwrites the 9, giving 05. In "<7" the selected 09 is erased as a whole, then
    // 7 is padded to 07.
    const OverTyping times[] = {
        {"H1400", "14:00", "edminute"},   // digits from the start replace the part
        {"A1400", "14:00", "edminute"},   // Ctrl+A: the whole time
        {"A<", ":", "edstunde"},
        {"AD", ":", "edstunde"},
        {"<7", "07:30", "edminute"},      // a selected hour is erased
        {"HR5", "05:30", "edminute"},     // a full part is overwritten at the caret
        {"HR.", "09:30", "edminute"},     // "." after a full hour keeps it
        {"E7", "09:07", "edminute"},      // behind the full last part: the digit starts it anew
    };
    for (const OverTyping& c : times) {
        SCOPED_TRACE(c.keys);
        timeEdit->setZeit(timeOfDay(9, 30));
        timeEdit->edstunde()->setFocus();
        // The rows that begin with "<" or a digit rely on this selection, so the test stops here
        // if it is missing.
        ASSERT_EQ(timeEdit->edstunde()->selectedText(), QStringLiteral("09"));
        press(c.keys);
        EXPECT_EQ(timeEdit->edstunde()->text() + ":" + timeEdit->edminute()->text(), QString::fromLatin1(c.shown));
        EXPECT_EQ(focused(), QString::fromLatin1(c.focus));
        // Leaves the panel in each round, so the next setFocus enters it afresh and selects the
        // hour again.
        after->setFocus();
        EXPECT_TRUE(timeEdit->edminute()->selectedText().isEmpty()) << "no selection left behind";
    }
    // Each row starts from 05.03.2024. "H1506" replaces day and month and leaves the year as it
    // was; "HR8" turns 05 into 08, which fills the day, so the focus goes to the month.
    const OverTyping dates[] = {
        {"A<", "::", "edtag"},
        {"AD", "::", "edtag"},
        {"A15062025", "15:06:2025", "ed_jahr"},
        {"H1506", "15:06:2024", "ed_jahr"},
        {"HR.", "05:03:2024", "edmonat"},
        {"HR8", "08:03:2024", "edmonat"},
    };
    for (const OverTyping& c : dates) {
        SCOPED_TRACE(c.keys);
        dateEdit->setDatum(date(2024, 3, 5));
        dateEdit->edtag()->setFocus();
        press(c.keys);
        EXPECT_EQ(dateEdit->edtag()->text() + ":" + dateEdit->edmonat()->text() + ":" + dateEdit->edjahr()->text(),
                  QString::fromLatin1(c.shown));
        EXPECT_EQ(focused(), QString::fromLatin1(c.focus));
    }
    after->setFocus();
    // The values left behind are empty or valid, so no message may have come up in any row of
    // either table.
    EXPECT_TRUE(messenger.shown.isEmpty());
}

// Where a click at `at` (in a part's own coordinates) leaves the caret.
void clickAt(QLineEdit* part, QPoint at)
{
    // The position is passed explicitly: without one QTest clicks the centre of the widget, and
    // where the caret lands is the point of these tests.
    QTest::mouseClick(part, Qt::LeftButton, {}, at);
}

// The point between the first and the second character of a part.
QPoint afterFirstCharacter(const QLineEdit* part)
{
    // Measured with the part's own font, so the point follows the digit widths of whatever font
    // the platform picks. For "14" it lies just behind the 1.
    const int x = 2 + part->fontMetrics().horizontalAdvance(part->text().left(1));
    return {x, part->height() / 2};
}

// Home and End go to the start of the first part and the end of the last,
// from wherever a click left the caret: a whole value typed after Home is
// that value.
TEST_F(PanelTest, HomeAndEndGoToTheFirstAndTheLastPart)
{
    struct Case {
        bool date;
        const char* clicked;  // the part clicked into, between its digits
        const char* keys;     // as for KeysOverAShownValueGiveWhatIsTyped
        const char* shown;
        const char* focus;
    };
    // In the second row the click is in the year, yet "0101" goes to day and month and 2024
    // remains. In the third the click is in the day, End jumps behind the year, and Backspace
    // takes its last digit: 2024 becomes 202.
    const Case cases[] = {
        {true, "edmonat", "H11122026", "11:12:2026", "ed_jahr"},
        {true, "ed_jahr", "H0101", "01:01:2024", "ed_jahr"},
        {true, "edtag", "E<", "05:03:202", "ed_jahr"},
        {false, "edminute", "H0815", "08:15", "edminute"},
        {false, "edstunde", "E<", "09:3", "edminute"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.clicked) + " " + c.keys);
        dateEdit->setDatum(date(2024, 3, 5));
        timeEdit->setZeit(timeOfDay(9, 30));
        // Both branches are cast because the conditional operator needs one common type for the
        // two panel pointers.
        QWidget* panel = c.date ? static_cast<QWidget*>(dateEdit) : static_cast<QWidget*>(timeEdit);
        // Searched inside the panel by object name, the same names that focused() returns.
        auto* part = panel->findChild<QLineEdit*>(QLatin1String(c.clicked));
        ASSERT_NE(part, nullptr);
        clickAt(part, afterFirstCharacter(part));
        ASSERT_EQ(focused(), QLatin1String(c.clicked));
        press(c.keys);
        const QString shown = c.date ? dateEdit->edtag()->text() + ":" + dateEdit->edmonat()->text() + ":" +
                                           dateEdit->edjahr()->text()
                                     : timeEdit->edstunde()->text() + ":" + timeEdit->edminute()->text();
        EXPECT_EQ(shown, QString::fromLatin1(c.shown));
        EXPECT_EQ(focused(), QString::fromLatin1(c.focus));
        // The next round has to begin with the focus outside the panels, so that its click enters
        // from there.
        before->setFocus();
    }
    messenger.shown.clear();
}

TEST_F(PanelTest, AClickIntoAShownValuePutsTheCaretWhereItLands)
{
    struct Case {
        const char* what;
        bool fromOutside;
    };
    // The same steps run twice, since a click that brings the focus into the panel takes another
    // path than one that moves it between parts.
    for (const Case c : {Case{"from another field", true}, Case{"inside the panel", false}}) {
        SCOPED_TRACE(c.what);
        timeEdit->setZeit(timeOfDay(14, 0));
        if (c.fromOutside)
            before->setFocus();
        else
            timeEdit->edstunde()->setFocus();
        // The caret lands between the two zeros of 14:00. The 5 typed there overwrites the second
        // one, which gives 14:05.
        clickAt(timeEdit->edminute(), afterFirstCharacter(timeEdit->edminute()));
        ASSERT_EQ(focused(), QStringLiteral("edminute"));
        EXPECT_EQ(timeEdit->edminute()->cursorPosition(), 1);
        // Entering a panel selects its first part; after a click into another part that selection
        // must not linger.
        EXPECT_FALSE(timeEdit->edstunde()->hasSelectedText());
        type(QStringLiteral("5"));
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        EXPECT_EQ(timeEdit->edstunde()->text() + ":" + timeEdit->edminute()->text(), QStringLiteral("14:05"));
        EXPECT_DOUBLE_EQ(timeEdit->Zeit(), timeOfDay(14, 5));

        // A whole time typed after a click between the hour's digits is that time.
        timeEdit->setZeit(timeOfDay(12, 30));
        if (c.fromOutside)
            before->setFocus();
        else
            timeEdit->edminute()->setFocus();
        clickAt(timeEdit->edstunde(), afterFirstCharacter(timeEdit->edstunde()));
        ASSERT_EQ(timeEdit->edstunde()->cursorPosition(), 1);
        // Overwriting at the caret would turn the 12 into 10 with the first key. Four digits typed
        // right after a click are a whole time instead, so the result is 08:00.
        type(QStringLiteral("0800"));
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        EXPECT_EQ(timeEdit->edstunde()->text() + ":" + timeEdit->edminute()->text(), QStringLiteral("08:00"));

        dateEdit->setDatum(date(2024, 3, 5));
        if (c.fromOutside)
            before->setFocus();
        else
            dateEdit->edtag()->setFocus();
        clickAt(dateEdit->edjahr(), afterFirstCharacter(dateEdit->edjahr()));
        ASSERT_EQ(focused(), QStringLiteral("ed_jahr"));
        EXPECT_EQ(dateEdit->edjahr()->cursorPosition(), 1);
        type(QStringLiteral("1"));
        after->setFocus();
        // The caret was behind the 2 of 2024, and the 1 replaced the 0 after it: 2124.
        EXPECT_EQ(dateEdit->Datum(), date(2124, 3, 5));
    }
    QCoreApplication::processEvents();
    EXPECT_TRUE(messenger.shown.isEmpty());
}

// A click where a real mouse lands on a panel that shows a value: beside
// a part (a separator, the border, right of the last part) or behind its
// last digit. The part nearest to the click takes the focus with the caret
// there, and digits typed next replace that part, whether the focus came
// from another field or from another part of the panel.
TEST_F(PanelTest, AClickBesideOrBehindAShownPartTypesIntoThatPart)
{
    // Press on whatever child of the panel is under `at` (panel coordinates),
    // as a real click does.
    const auto clickPanel = [](QWidget* panel, QPoint at) {
        // The border belongs to the panel itself and has no child under it, so childAt gives null
        // there and the panel gets the click.
        QWidget* under = panel->childAt(at);
        QWidget* target = under ? under : panel;
        QTest::mouseClick(target, Qt::LeftButton, {}, target->mapFrom(panel, at));
    };
    // The last pixel column still inside the part, at half height: within the part but to the
    // right of its digits.
    const auto behind = [](const QWidget* part) {
        return QPoint(part->geometry().right(), part->geometry().center().y());
    };
    QList<const QLabel*> dots;
    for (const QLabel* l : dateEdit->findChildren<QLabel*>())
        dots << l;
    // findChildren promises no order by position. Sorted by x, dots[0] is the separator after the
    // day and dots[1] the one after the month.
    std::sort(dots.begin(), dots.end(), [](auto* a, auto* b) { return a->x() < b->x(); });
    ASSERT_EQ(dots.size(), 2);
    struct Case {
        const char* what;
        QPoint at;
        const char* keys;
        const char* focus;
        double expected;
    };
    // All rows start from 05.03.2024, and the digits replace one part. Typing "07" behind the
    // month gives 05.07.2024, and the full month passes the focus to the year; the year is the
    // last part and keeps it.
    const Case dates[] = {
        {"the border right of the year", QPoint(dateEdit->width() - 2, dateEdit->height() / 2), "2025", "ed_jahr",
         date(2025, 3, 5)},
        {"behind the year's digits", behind(dateEdit->edjahr()), "2026", "ed_jahr", date(2026, 3, 5)},
        {"the top border over the year", QPoint(dateEdit->edjahr()->geometry().center().x(), 1), "2027", "ed_jahr",
         date(2027, 3, 5)},
        {"behind the month's digits", behind(dateEdit->edmonat()), "07", "ed_jahr", date(2024, 7, 5)},
        {"the left of the dot after the month", QPoint(dots[1]->x(), dots[1]->geometry().center().y()), "11",
         "ed_jahr", date(2024, 11, 5)},
        {"behind the day's digits", behind(dateEdit->edtag()), "12", "edmonat", date(2024, 3, 12)},
    };
    // In the second pass the focus starts in the day, so clicks on month or year move it within
    // the panel, and the click behind the day hits the part that already has it.
    for (bool fromOutside : {true, false}) {
        for (const Case& c : dates) {
            SCOPED_TRACE(std::string(c.what) + (fromOutside ? ", from another field" : ", from the day"));
            dateEdit->setDatum(date(2024, 3, 5));
            if (fromOutside)
                before->setFocus();
            else
                dateEdit->edtag()->setFocus();
            clickPanel(dateEdit, c.at);
            type(QString::fromLatin1(c.keys));
            EXPECT_EQ(focused(), QString::fromLatin1(c.focus));
            after->setFocus();
            // Dates are whole numbers and can be compared exactly. Times are fractions, so the
            // checks on Zeit() below use EXPECT_DOUBLE_EQ.
            EXPECT_EQ(dateEdit->Datum(), c.expected)
                << (dateEdit->edtag()->text() + "." + dateEdit->edmonat()->text() + "." + dateEdit->edjahr()->text())
                       .toStdString();
            EXPECT_TRUE(before->text().isEmpty());
        }
        SCOPED_TRACE(fromOutside ? "time, from another field" : "time, from the hour");
        timeEdit->setZeit(timeOfDay(9, 30));
        if (fromOutside)
            before->setFocus();
        else
            timeEdit->edstunde()->setFocus();
        // The border to the right of the last part counts as the minute: 45 replaces the 30 and
        // the hour stays 09.
        clickPanel(timeEdit, QPoint(timeEdit->width() - 2, timeEdit->height() / 2));
        ASSERT_EQ(focused(), QStringLiteral("edminute"));
        type(QStringLiteral("45"));
        after->setFocus();
        EXPECT_DOUBLE_EQ(timeEdit->Zeit(), timeOfDay(9, 45));

        // Anywhere on the ":" the caret lands behind the hour, where the
        // digits typed next replace the time from the hour on.
        const QLabel* colon = timeEdit->findChild<QLabel*>();
        ASSERT_NE(colon, nullptr);
        // The first, the middle and the last pixel column of the separator: even the one next to
        // the minute belongs to the hour.
        for (int x : {colon->x(), colon->x() + colon->width() / 2, colon->geometry().right()}) {
            SCOPED_TRACE(x - colon->x());
            timeEdit->setZeit(timeOfDay(10, 0));
            if (fromOutside)
                before->setFocus();
            else
                timeEdit->edminute()->setFocus();
            clickPanel(timeEdit, QPoint(x, colon->geometry().center().y()));
            ASSERT_EQ(focused(), QStringLiteral("edstunde"));
            EXPECT_EQ(timeEdit->edstunde()->cursorPosition(), 2);
            // The caret stands behind a full hour, so the digits start the hour anew and run on
            // into the minute: 10:00 becomes 12:00.
            type(QStringLiteral("1200"));
            after->setFocus();
            EXPECT_DOUBLE_EQ(timeEdit->Zeit(), timeOfDay(12, 0))
                << (timeEdit->edstunde()->text() + ":" + timeEdit->edminute()->text()).toStdString();
        }
    }
    QCoreApplication::processEvents();
    EXPECT_TRUE(messenger.shown.isEmpty());
}

TEST_F(PanelTest, AClickIntoAnEmptyPanelStartsAtItsFirstPart)
{
    // From another field, and again from inside the panel after its value
    // was erased there.
    for (bool fromOutside : {true, false}) {
        SCOPED_TRACE(fromOutside);
        dateEdit->setDatum(EmptyDateTime);
        timeEdit->setZeit(EmptyDateTime);
        if (fromOutside)
            before->setFocus();
        else
            dateEdit->edtag()->setFocus();
        // A point near the left edge is enough, since an empty part has no digits between which
        // the caret could land.
        clickAt(dateEdit->edmonat(), QPoint(2, dateEdit->edmonat()->height() / 2));
        ASSERT_EQ(focused(), QStringLiteral("edtag"));
        type(QStringLiteral("1506"));
        // Day and month were filled from the day on although the month was clicked; the year is
        // still empty.
        EXPECT_EQ(dateEdit->edtag()->text() + "." + dateEdit->edmonat()->text() + "." + dateEdit->edjahr()->text(),
                  QStringLiteral("15.06."));
        // Unfinished, the date would keep the focus.
        dateEdit->setDatum(EmptyDateTime);

        if (fromOutside)
            before->setFocus();
        else
            timeEdit->edstunde()->setFocus();
        clickAt(timeEdit->edminute(), QPoint(2, timeEdit->edminute()->height() / 2));
        ASSERT_EQ(focused(), QStringLiteral("edstunde"));
        type(QStringLiteral("1405"));
        EXPECT_EQ(timeEdit->edstunde()->text() + ":" + timeEdit->edminute()->text(), QStringLiteral("14:05"));
    }
}

TEST_F(PanelTest, CtrlAThenEraseEmptiesEveryPartOfAnUnfinishedValue)
{
    // The day (hour) empty, later parts holding digits: Ctrl+A selects them
    // all and an erasing key empties them all.
    for (Qt::Key erase : {Qt::Key_Backspace, Qt::Key_Delete}) {
        SCOPED_TRACE(erase);
        dateEdit->setDatum(EmptyDateTime);
        // Set directly, because typing starts in the day and could not easily leave it empty with
        // later parts filled.
        dateEdit->edmonat()->setText(QStringLiteral("10"));
        dateEdit->edjahr()->setText(QStringLiteral("6"));
        dateEdit->edjahr()->setFocus();
        QTest::keyClick(dateEdit->edjahr(), Qt::Key_A, Qt::ControlModifier);
        // Sent to whatever part has the focus after Ctrl+A, which need not be the part where the
        // selection was started.
        QTest::keyClick(QApplication::focusWidget(), erase);
        EXPECT_EQ(dateEdit->edtag()->text() + "." + dateEdit->edmonat()->text() + "." + dateEdit->edjahr()->text(),
                  QStringLiteral(".."));
        EXPECT_EQ(dateEdit->Datum(), EmptyDateTime);

        timeEdit->setZeit(EmptyDateTime);
        timeEdit->edminute()->setText(QStringLiteral("05"));
        timeEdit->edminute()->setFocus();
        QTest::keyClick(timeEdit->edminute(), Qt::Key_A, Qt::ControlModifier);
        QTest::keyClick(QApplication::focusWidget(), erase);
        EXPECT_EQ(timeEdit->edstunde()->text() + ":" + timeEdit->edminute()->text(), QStringLiteral(":"));
        // Leaving an emptied panel is silent. If a part had kept its digits, the check at the end
        // would find a message.
        after->setFocus();
    }
    QCoreApplication::processEvents();
    EXPECT_TRUE(messenger.shown.isEmpty());
}

TEST_F(PanelTest, APastedDateOrTimeIsTakenWholeOrRefusedNamingTheField)
{
    // The refusal quotes the name of the field, and its wording "hh:mm" follows the separator set
    // on the next line.
    timeEdit->setObjectName("TE_0001");
    timeEdit->setTrenner(QLatin1Char(':'));
    struct Case {
        bool date;
        const char* pasted;
        const char* shown;     // the parts joined by "|"
        const char* refusal;   // what the box takes; empty when the paste is taken
    };
    // The middle part of the refusal text. It is filled in for %3 below and also marks, by being
    // non-empty, the rows that are refused.
    const char* dateForm =
        "a date as dd.mm.yyyy (day, month, year), yyyy-mm-dd, or dd/mm/yyyy with a day above 12";
    const char* timeForm = "a time as hh:mm";
    // 06/07/2025 could be 6 July or 7 June and is refused, while 07/07/2025 is the same day either
    // way and 13/06/2025 can only be day first. 14:00:00 is taken by a box without seconds because
    // nothing is lost; 14:00:30 would lose 30 seconds.
    const Case cases[] = {
        {true, "15.06.2025", "15|06|2025", ""},
        {true, "2025-06-15", "15|06|2025", ""},
        {true, " 1.6.2025 ", "01|06|2025", ""},
        {true, "31.02.2025", "05|03|2024", dateForm},
        {true, "15.06.25x", "05|03|2024", dateForm},
        {true, "150620255", "05|03|2024", dateForm},  // more digits than the part holds
        // Slashes: day first only where the text cannot be read month first.
        {true, "13/06/2025", "13|06|2025", ""},
        {true, "07/07/2025", "07|07|2025", ""},
        {true, "06/07/2025", "05|03|2024", dateForm},
        {true, "06/13/2025", "05|03|2024", dateForm},
        {false, "14:00", "14|00", ""},
        {false, "14:00:00", "14|00", ""},
        {false, "9:30", "09|30", ""},
        {false, "14:00:30", "09|07", timeForm},        // seconds the box does not show
        {false, "25:00", "09|07", timeForm},
        {false, "noon", "09|07", timeForm},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pasted);
        // Messages of earlier rows would otherwise spoil the count of one checked below.
        messenger.clear();
        // The starting values 05.03.2024 and 09:07 are also what the refused rows expect, which
        // shows that a refusal leaves all parts untouched.
        dateEdit->setDatum(date(2024, 3, 5));
        timeEdit->setZeit(timeOfDay(9, 7));
        QApplication::clipboard()->setText(QString::fromLatin1(c.pasted));
        // Pasted into the month or the minute, not the first part: a whole value must be spread
        // over all parts wherever the paste happens.
        TXEdit* part = c.date ? dateEdit->edmonat() : timeEdit->edminute();
        part->setFocus();
        QTest::keyClick(part, Qt::Key_V, Qt::ControlModifier);
        const QString shown = c.date ? dateEdit->edtag()->text() + "|" + dateEdit->edmonat()->text() + "|" +
                                           dateEdit->edjahr()->text()
                                     : timeEdit->edstunde()->text() + "|" + timeEdit->edminute()->text();
        EXPECT_EQ(shown, QString::fromLatin1(c.shown));
        if (*c.refusal) {
            ASSERT_EQ(messenger.shown.size(), 1);
            EXPECT_EQ(messenger.shown[0].icon, kelpo::MsgIcon::Warning);
            EXPECT_EQ(messenger.shown[0].text, QStringLiteral("\"%1\" does not take \"%2\": it takes %3. The field "
                                                              "keeps what it showed.")
                                                   .arg(c.date ? "DE_0001" : "TE_0001", c.pasted, c.refusal));
        } else {
            EXPECT_TRUE(messenger.shown.isEmpty());
        }
    }
    // Digits that fit the part go in as typed.
    messenger.clear();
    // Two digits are no date, but they fit the day, so they go in there as if typed and no refusal
    // appears.
    dateEdit->setDatum(EmptyDateTime);
    QApplication::clipboard()->setText(QStringLiteral("15"));
    dateEdit->edtag()->setFocus();
    QTest::keyClick(dateEdit->edtag(), Qt::Key_V, Qt::ControlModifier);
    EXPECT_EQ(dateEdit->edtag()->text(), QStringLiteral("15"));
    EXPECT_TRUE(messenger.shown.isEmpty());
}

TEST_F(PanelTest, LeavingTheTimePanelPadsAndChecks)
{
    timeEdit->edstunde()->setFocus();
    // A 7 is already a complete hour; the minute has not been touched and is filled with 00 on
    // leaving.
    type(QStringLiteral("7"));
    after->setFocus();
    EXPECT_EQ(timeEdit->edminute()->text(), QStringLiteral("00"));
    EXPECT_DOUBLE_EQ(timeEdit->Zeit(), timeOfDay(7, 0));
    EXPECT_TRUE(timeEdit->ValidTime());

    timeEdit->setZeit(EmptyDateTime);
    timeEdit->edstunde()->setFocus();
    type(QStringLiteral("1") );
    // A 1 may still become 10 to 19, so the focus waits in the hour and has to be moved by hand.
    // The 5 in the minute waits as well and is padded to 05 when the panel is left.
    timeEdit->edminute()->setFocus();
    type(QStringLiteral("5"));
    after->setFocus();
    EXPECT_EQ(timeEdit->edminute()->text(), QStringLiteral("05"));
    EXPECT_DOUBLE_EQ(timeEdit->Zeit(), timeOfDay(1, 5));
    EXPECT_TRUE(messenger.shown.isEmpty());
}

TEST_F(PanelTest, AnInvalidTimeIsReportedNamingTheFieldAndItsForm)
{
    // Without loaded texts the panel's language chooses the built-in text.
    timeEdit->setObjectName("TE_0001");
    // The object is the same in both rows; only the language set on it changes the text.
    const std::pair<TTimeEdit::TSprache, const char*> cases[] = {
        {TTimeEdit::Deutsch, "\"TE_0001\" enthält keine gültige Zeit. Bitte als hh.mm eingeben (Stunden 00 bis 23) "
                             "oder alle Teile leeren."},
        {TTimeEdit::Englisch, "\"TE_0001\" holds no valid time. Please type it as hh.mm (hours 00 to 23), or empty "
                              "all its parts."},
    };
    for (const auto& [language, text] : cases) {
        SCOPED_TRACE(text);
        messenger.clear();
        timeEdit->setSprache(language);
        timeEdit->setZeit(EmptyDateTime);
        timeEdit->edstunde()->setFocus();
        type(QStringLiteral("2435"));
        EXPECT_EQ(timeEdit->edminute()->text(), QStringLiteral("00"));
        // 24 can be typed as an hour but does not make a time, so the value reads as empty even
        // while 24:00 is shown. The message comes only on leaving.
        EXPECT_EQ(timeEdit->Zeit(), EmptyDateTime);
        after->setFocus();
        QCoreApplication::processEvents();
        ASSERT_EQ(messenger.shown.size(), 1);
        EXPECT_EQ(messenger.shown[0].icon, kelpo::MsgIcon::Error);
        // The German text has characters outside ASCII, so the table is read as UTF-8 and not as
        // Latin-1.
        EXPECT_EQ(messenger.shown[0].text, QString::fromUtf8(text));
        EXPECT_EQ(focused(), QStringLiteral("edstunde"));
        EXPECT_FALSE(timeEdit->ValidTime());
    }
    // The hour deleted: the same, in the panel's own form.
    timeEdit->setZeit(EmptyDateTime);
    after->setFocus();
    QCoreApplication::processEvents();
    messenger.clear();
    // Seconds and separator both show up in the message: the form changes from hh.mm to hh:mm:ss.
    timeEdit->setSekunde(true);
    timeEdit->setTrenner(QLatin1Char(':'));
    timeEdit->setZeit(timeOfDay(14, 5, 0));
    timeEdit->edstunde()->setFocus();
    // The focus has selected the 14, so a single Backspace erases the whole hour. Minute and
    // second stay filled, and a time without an hour is refused.
    QTest::keyClick(timeEdit->edstunde(), Qt::Key_Backspace);
    ASSERT_EQ(timeEdit->edstunde()->text(), QString());
    after->setFocus();
    QCoreApplication::processEvents();
    ASSERT_EQ(messenger.shown.size(), 1);
    EXPECT_EQ(messenger.shown[0].text, "\"TE_0001\" holds no valid time. Please type it as hh:mm:ss (hours 00 to 23), "
                                       "or empty all its parts.");
}

TEST_F(PanelTest, TimeSetterSecondsAndSeparator)
{
    // The date part is ignored, and so are the 9 seconds, because the panel has no seconds part
    // yet: it reads back 13:07.
    timeEdit->setZeit(date(2024, 3, 5) + timeOfDay(13, 7, 9));
    EXPECT_EQ(timeEdit->edstunde()->text(), QStringLiteral("13"));
    EXPECT_EQ(timeEdit->edminute()->text(), QStringLiteral("07"));
    EXPECT_DOUBLE_EQ(timeEdit->Zeit(), timeOfDay(13, 7));

    timeEdit->setSekunde(true);
    ASSERT_NE(timeEdit->edsekunde(), nullptr);
    // The new part starts at 00; the 9 seconds given earlier were not kept for it.
    EXPECT_EQ(timeEdit->edsekunde()->text(), QStringLiteral("00"));
    timeEdit->setZeit(timeOfDay(8, 9, 10));
    EXPECT_EQ(timeEdit->edsekunde()->text(), QStringLiteral("10"));
    EXPECT_DOUBLE_EQ(timeEdit->Zeit(), timeOfDay(8, 9, 10));
    timeEdit->setSekunde(false);
    // Switching seconds off removes the part, so callers must expect null here, and the 10 seconds
    // disappear from the value too.
    EXPECT_EQ(timeEdit->edsekunde(), nullptr);
    EXPECT_DOUBLE_EQ(timeEdit->Zeit(), timeOfDay(8, 9));

    timeEdit->setTrenner(QLatin1Char(':'));
    EXPECT_EQ(timeEdit->Trenner(), QLatin1Char(':'));

    timeEdit->setZeit(EmptyDateTime);
    EXPECT_TRUE(timeEdit->edstunde()->text().isEmpty());
    EXPECT_EQ(timeEdit->Zeit(), EmptyDateTime);
    EXPECT_TRUE(timeEdit->ValidTime());
    EXPECT_TRUE(messenger.shown.isEmpty());
}

// The entry pages scroll their fields in a box that takes the focus on a
// press reaching its background. A click on a panel's separator must stay in
// the panel: the focus never leaves it for the box, and the keys typed next
// go into the part before the separator clicked.
TEST(PanelInAScrollBox, AClickOnASeparatorKeepsTheFocusInThePanel)
{
    // Comes before the scroll area, so it outlives the panels in it.
    kelpo::ScriptedMessenger messenger;
    QScrollArea box;
    // Has no parent at first; setWidget below hands it over to the scroll area, which deletes it.
    auto* content = new QWidget;
    auto* layout = new QVBoxLayout(content);
    auto* before = new QLineEdit(content);
    auto* dateEdit = new TDateEdit(content);
    auto* timeEdit = new TTimeEdit(content);
    layout->addWidget(before);
    layout->addWidget(dateEdit);
    layout->addWidget(timeEdit);
    box.setWidget(content);
    // Imitates the entry page: a press that arrives at its background moves the focus to the box.
    // Returning false lets the event go on as usual, so the filter only adds the focus change.
    struct TakesFocusOnPress : QObject {
        QScrollArea* box = nullptr;
        bool eventFilter(QObject*, QEvent* e) override
        {
            if (e->type() == QEvent::MouseButtonPress)
                box->setFocus(Qt::MouseFocusReason);
            return false;
        }
    } takes;
    takes.box = &box;
    // A press that a child does not accept is passed up through its parents and reaches the
    // viewport. That is how a click on a separator could end up taking the focus away from the
    // panel.
    box.viewport()->installEventFilter(&takes);
    box.show();
    box.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&box, 60000));

    QStringList outside;
    // Records each focus change to a widget that is not inside one of the panels, so even a brief
    // detour is seen that the final focus would hide. Changes to no widget at all are skipped.
    QObject::connect(qApp, &QApplication::focusChanged, &box, [&](QWidget*, QWidget* now) {
        if (now && !dateEdit->isAncestorOf(now) && !timeEdit->isAncestorOf(now))
            outside << now->metaObject()->className();
    });
    const auto separators = [](QWidget* panel) {
        QList<QLabel*> l = panel->findChildren<QLabel*>();
        std::sort(l.begin(), l.end(), [](auto* a, auto* b) { return a->x() < b->x(); });
        return l;
    };
    // From another field and from a part of the same panel.
    for (bool fromOutside : {true, false}) {
        SCOPED_TRACE(fromOutside ? "from another field" : "from inside the panel");
        dateEdit->setDatum(date(2024, 3, 5));
        if (fromOutside)
            before->setFocus();
        else
            dateEdit->edtag()->setFocus();
        // Setting the starting focus may itself have been recorded; from here on only the click
        // counts.
        outside.clear();
        QLabel* dot = separators(dateEdit).at(1);   // between month and year
        // The leftmost pixel column of the dot between month and year, which belongs to the month:
        // the 07 typed next turns 05.03.2024 into 05.07.2024.
        QTest::mouseClick(dot, Qt::LeftButton, {}, QPoint(0, dot->height() / 2));
        EXPECT_TRUE(outside.isEmpty()) << outside.join(',').toStdString();
        ASSERT_TRUE(QApplication::focusWidget());
        EXPECT_EQ(QApplication::focusWidget()->objectName(), QStringLiteral("edmonat"));
        for (char c : {'0', '7'})
            QTest::keyClick(QApplication::focusWidget(), c);
        before->setFocus();
        EXPECT_EQ(dateEdit->Datum(), date(2024, 7, 5));

        timeEdit->setZeit(timeOfDay(9, 30));
        if (fromOutside)
            before->setFocus();
        else
            timeEdit->edstunde()->setFocus();
        outside.clear();
        QLabel* colon = separators(timeEdit).at(0);
        // The rightmost column, as close to the minute as the separator gets.
        QTest::mouseClick(colon, Qt::LeftButton, {}, QPoint(colon->width() - 1, colon->height() / 2));
        EXPECT_TRUE(outside.isEmpty()) << outside.join(',').toStdString();
        ASSERT_TRUE(QApplication::focusWidget());
        // The separator belongs to the hour: typed from there on.
        EXPECT_EQ(QApplication::focusWidget()->objectName(), QStringLiteral("edstunde"));
        // Typed from the hour on, the four digits replace the whole time: 09:30 becomes 09:45.
        for (char c : {'0', '9', '4', '5'})
            QTest::keyClick(QApplication::focusWidget(), c);
        before->setFocus();
        EXPECT_DOUBLE_EQ(timeEdit->Zeit(), timeOfDay(9, 45));
    }
    QCoreApplication::processEvents();
    EXPECT_TRUE(messenger.shown.isEmpty());
}

// Day 0 is 30 December 1899, so 1 January 1900 is day 2. The encoders refuse what no calendar or
// clock has, here 29 February in a common year, the year 0 and hour 24, by returning false.
TEST(DateTimeValue, ConvertsDaysSinceTheEpoch)
{
    EXPECT_EQ(date(1899, 12, 30), 0.0);
    EXPECT_EQ(date(1900, 1, 1), 2.0);
    EXPECT_EQ(date(2024, 2, 29), 45351.0);
    double v = 0;
    EXPECT_FALSE(kelpo::tryEncodeDate(2023, 2, 29, &v));
    EXPECT_FALSE(kelpo::tryEncodeDate(0, 1, 1, &v));
    EXPECT_FALSE(kelpo::tryEncodeTime(24, 0, 0, 0, &v));

    // Before the epoch the fraction still counts forward from midnight.
    const QDateTime dt = kelpo::toQDateTime(-1.25);
    EXPECT_EQ(dt, QDateTime(QDate(1899, 12, 29), QTime(6, 0)));
    EXPECT_EQ(kelpo::fromQDateTime(dt), -1.25);
    // The day number is ignored; half a day is 12:00.
    EXPECT_EQ(kelpo::toQTime(45351.5), QTime(12, 0));
    // The empty value and an invalid QDate stand for each other in both directions, so "no date"
    // survives the conversion.
    EXPECT_FALSE(kelpo::toQDate(EmptyDateTime).isValid());
    EXPECT_EQ(kelpo::fromQDate(QDate()), EmptyDateTime);
}

} // namespace
