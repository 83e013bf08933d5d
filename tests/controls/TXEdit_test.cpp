/*
 * Drives a TXEdit in a real, active window with simulated keys, clipboard contents and setters,
 * then compares the resulting text, the values read back, the signals and the messages. The
 * fixture puts the box beside a plain QLineEdit and pins the process-wide decimal separator to a
 * point, restoring it afterwards. Messages land in the fixture's ScriptedMessenger, so a silent
 * refusal can be told from an announced one. Where a table runs through several settings, the box
 * is deleted and built anew per row. Kind and length are set before the decimal count, which
 * depends on both.
 */
#include "controls/TXEdit.h"
#include "platform/FormatSettings.h"
#include "platform/Messenger.h"
#include "tests/support/QtPrinters.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QMenu>
#include <QMimeData>
#include <QSignalSpy>
#include <QTest>
#include <QVBoxLayout>

#include <limits>

using kelpo::TXEdit;

namespace {

// GoogleTest builds a new fixture for each test, so box text and messages do not carry over. The
// decimal separator is process state and would, hence the save and restore.
class TXEditTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Must be read before the next line overwrites it, or TearDown would put back the point
        // instead of the earlier separator.
        savedSep = kelpo::formatSettings().decimalSeparator;
        kelpo::formatSettings().decimalSeparator = QLatin1Char('.');
        auto* layout = new QVBoxLayout(&window);
        edit = new TXEdit(&window);
        other = new QLineEdit(&window);
        layout->addWidget(edit);
        layout->addWidget(other);
        window.show();
        window.activateWindow();
        // If activation fails within 60 seconds, the test body is skipped but TearDown still runs;
        // savedSep is already filled by then, so the separator is restored even so.
        ASSERT_TRUE(QTest::qWaitForWindowActive(&window, 60000));
        edit->setFocus();
    }
    void TearDown() override { kelpo::formatSettings().decimalSeparator = savedSep; }

    // The order matters: setNachkomma stays at 0 unless the kind is already vReal, and it checks
    // the count against the maximum length in force at that moment.
    void configure(TXEdit::TEing_art kind, int maxLength, int nachkomma, bool minus)
    {
        edit->setEing_Art(kind);
        edit->setMaxLength(maxLength);
        edit->setNachkomma(nachkomma);
        edit->setEnableMinus(minus);
    }

    // Sends one click per character to whatever box edit points to now. Keys must be Latin-1,
    // since toLatin1 turns any other character into 0.
    void type(const QString& keys)
    {
        for (QChar c : keys)
            QTest::keyClick(edit, c.toLatin1());
    }

    // Declared before window, so it is destroyed after the widgets.
    kelpo::ScriptedMessenger messenger;
    QChar savedSep;
    QWidget window;
    // Owned by window. Tests that delete it must assign a new box at once, because type and
    // configure go through this pointer.
    TXEdit* edit = nullptr;
    QLineEdit* other = nullptr;
};

// A maxLength of 0 sets no limit: rows with 0 still accept text such as "0.042".
struct TypingCase {
    const char* name;
    TXEdit::TEing_art kind;
    int maxLength;
    int nachkomma;
    bool enableMinus;
    const char* start;   // text before typing
    int caret;           // caret before typing (-1: end)
    const char* keys;
    const char* expected;
};

// Typed keys against the filter of each input kind, the digit budget and the
// separator and minus rules.
TEST_F(TXEditTest, TypedKeysAreFilteredByKind)
{
    // With length 5 and 2 decimals, 5 - 2 - 1 for the separator leaves 2 digits in front. Of
    // "123.456" the 3 and the 6 are therefore refused one by one and "12.45" remains. A refused
    // key does not stop the keys after it.
    const TypingCase cases[] = {
        {"budget before and after separator", TXEdit::vReal, 5, 2, false, "", -1, "123.456", "12.45"},
        {"third decimal refused", TXEdit::vReal, 6, 2, false, "12.45", -1, "7", "12.45"},
        {"digit before full integer part refused", TXEdit::vReal, 5, 2, false, "12.4", 0, "9", "12.4"},
        {"separator at caret 0 gets a zero", TXEdit::vReal, 0, 0, false, "5", 0, ".", "0.5"},
        {"a comma is the separator too", TXEdit::vReal, 0, 0, false, "5", 0, ",", "0.5"},
        {"second separator refused whichever typed", TXEdit::vReal, 0, 0, false, "", -1, "0,0.42", "0.042"},
        {"second separator refused", TXEdit::vReal, 0, 0, false, "1.5", -1, ".2", "1.52"},
        {"letters and blank refused in decimals", TXEdit::vReal, 0, 0, false, "", -1, "1a 2/+", "12"},
        {"minus refused without EnableMinus", TXEdit::vReal, 0, 0, false, "", -1, "-5", "5"},
        {"minus at start once", TXEdit::vInteger, 0, 0, true, "", -1, "--5", "-5"},
        {"minus not after the start", TXEdit::vInteger, 0, 0, true, "5", -1, "-", "5"},
        {"integer minus refused without EnableMinus", TXEdit::vInteger, 0, 0, false, "", -1, "-12", "12"},
        {"integer takes digits only", TXEdit::vInteger, 0, 0, false, "", -1, "1a.2 3", "123"},
        {"alpha takes ascii letters and digits", TXEdit::vAlpha, 0, 0, false, "", -1, "a b-1Z.", "ab1Z"},
        {"all takes everything", TXEdit::vAll, 0, 0, false, "", -1, "a b-1.", "a b-1."},
    };
    for (const TypingCase& c : cases) {
        SCOPED_TRACE(c.name);
        edit->setEing_Art(TXEdit::vAll);
        edit->setText(QString());
        configure(c.kind, c.maxLength, c.nachkomma, c.enableMinus);
        edit->setText(QString::fromLatin1(c.start));
        // Has to follow setText, which moves the caret to the end and would undo a caret of 0.
        edit->setCursorPosition(c.caret < 0 ? int(edit->text().size()) : c.caret);
        type(QString::fromLatin1(c.keys));
        EXPECT_EQ(edit->text(), QString::fromLatin1(c.expected));
        // Fresh box for the next case: the budget is fixed when Nachkomma is set.
        delete edit;
        // The deleted box has left the layout and taken the focus with it, so the new one needs
        // both again.
        edit = new TXEdit(&window);
        window.layout()->addWidget(edit);
        edit->setFocus();
    }
    // Refused keys are silent in all kinds, unlike a refused paste into a number box.
    EXPECT_TRUE(messenger.shown.isEmpty());
}

// The check for a second separator must look at the text as it will be once the selection is
// replaced. Counting the selected point as still present would refuse this key.
TEST_F(TXEditTest, SeparatorReplacingTheOldOneIsAllowed)
{
    configure(TXEdit::vReal, 0, 0, false);
    edit->setText(QStringLiteral("1.5"));
    edit->setSelection(1, 1); // the "."
    type(QStringLiteral("."));
    EXPECT_EQ(edit->text(), QStringLiteral("1.5"));
    // and after deleting it a new one may be typed elsewhere
    edit->setSelection(1, 1);
    QTest::keyClick(edit, Qt::Key_Backspace);
    EXPECT_EQ(edit->text(), QStringLiteral("15"));
    // Backspace left the caret at 1, between the two digits, so the point lands where the old one
    // was.
    type(QStringLiteral("."));
    EXPECT_EQ(edit->text(), QStringLiteral("1.5"));
}

TEST_F(TXEditTest, SeparatorFollowsTheProcessSetting)
{
    // The box already exists at this point, so a separator remembered from its construction would
    // fail here. The typed point must come out as a comma, and realwert must read that comma back.
    kelpo::formatSettings().decimalSeparator = QLatin1Char(',');
    configure(TXEdit::vReal, 0, 0, false);
    type(QStringLiteral("12.5"));
    EXPECT_EQ(edit->text(), QStringLiteral("12,5"));
    EXPECT_DOUBLE_EQ(edit->realwert(), 12.5);
    edit->setRealwert(0.25);
    EXPECT_EQ(edit->text(), QStringLiteral("0,25"));
}

TEST_F(TXEditTest, EditingKeysAtTheEdgesChangeNothing)
{
    configure(TXEdit::vReal, 0, 0, false);
    edit->setText(QStringLiteral("1.5"));
    edit->setCursorPosition(0);
    QTest::keyClick(edit, Qt::Key_Backspace);
    // Position 3 is the end of "1.5", where Delete has nothing to remove.
    edit->setCursorPosition(3);
    QTest::keyClick(edit, Qt::Key_Delete);
    EXPECT_EQ(edit->text(), QStringLiteral("1.5"));

    // Cut and undo are no typing keys in a typed box.
    edit->selectAll();
    // With everything selected, a cut that got through would empty the box.
    QTest::keyClick(edit, Qt::Key_X, Qt::ControlModifier);
    EXPECT_EQ(edit->text(), QStringLiteral("1.5"));
    edit->setText(QStringLiteral("12"));
    edit->setEing_Art(TXEdit::vInteger);
    edit->selectAll();
    QTest::keyClick(edit, Qt::Key_X, Qt::ControlModifier);
    QTest::keyClick(edit, Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(edit->text(), QStringLiteral("12"));
}

// The clip goes in at the end of before, so "1" and "23" give "123". A paste is taken whole or not
// at all: "a b" leaves a vAlpha box empty, while typing the same keys would drop just the blank.
struct PasteCase {
    const char* name;
    TXEdit::TEing_art kind;
    int nachkomma;
    bool enableMinus;
    const char* before;
    const char* clip; // nullptr: the clipboard holds no text
    const char* expected;
};

TEST_F(TXEditTest, PasteIsCheckedAgainstTheKind)
{
    // The vReal rows use length 10, so 2 decimals leave 10 - 2 - 1 = 7 digits before the
    // separator: "1234567" fits, "12345678" does not. The integer row that overflows has only
    // valid digits but exceeds the int range.
    const PasteCase cases[] = {
        {"decimal within budget", TXEdit::vReal, 2, false, "", "12", "12"},
        {"decimal within the budget before the separator", TXEdit::vReal, 2, false, "", "1234567", "1234567"},
        {"decimal over the budget before the separator", TXEdit::vReal, 2, false, "", "12345678", ""},
        {"decimal over the budget after the separator", TXEdit::vReal, 2, false, "", "1.234", ""},
        {"decimal with separator", TXEdit::vReal, 2, false, "", "1.5", "1.5"},
        {"decimal no number", TXEdit::vReal, 0, false, "", "1.5.1", ""},
        {"decimal with a comma", TXEdit::vReal, 0, false, "", "1234,5", "1234.5"},
        {"decimal minus refused", TXEdit::vReal, 0, false, "", "-5", ""},
        {"decimal minus allowed", TXEdit::vReal, 0, true, "", "-5,5", "-5.5"},
        {"integer", TXEdit::vInteger, 0, false, "1", "23", "123"},
        {"integer minus refused", TXEdit::vInteger, 0, false, "", "-5", ""},
        {"integer minus allowed", TXEdit::vInteger, 0, true, "", "-5", "-5"},
        {"integer overflow", TXEdit::vInteger, 0, false, "", "99999999999", ""},
        {"text ascii", TXEdit::vAlpha, 0, false, "", "ab1", "ab1"},
        {"text with blank", TXEdit::vAlpha, 0, false, "", "a b", ""},
        {"empty clipboard", TXEdit::vAlpha, 0, false, "", nullptr, ""},
    };
    for (const PasteCase& c : cases) {
        SCOPED_TRACE(c.name);
        delete edit;
        edit = new TXEdit(&window);
        window.layout()->addWidget(edit);
        edit->setFocus();
        // Number boxes need a length with room for the decimals; the other kinds run without a
        // limit.
        configure(c.kind, c.kind == TXEdit::vReal ? 10 : 0, c.nachkomma, c.enableMinus);
        edit->setText(QString::fromLatin1(c.before));
        edit->setCursorPosition(int(edit->text().size()));
        if (c.clip)
            QGuiApplication::clipboard()->setText(QString::fromLatin1(c.clip));
        else
            QGuiApplication::clipboard()->setMimeData(new QMimeData);
        QTest::keyClick(edit, Qt::Key_V, Qt::ControlModifier);
        // The vReal rows all begin with an empty box, so an empty expected text also marks a
        // refusal and decides whether one message is due. Keep before empty in new vReal rows that
        // expect a refusal.
        EXPECT_EQ(edit->text(), QString::fromLatin1(c.expected));
        // A number box says why it refused; the others refuse silently.
        EXPECT_EQ(messenger.shown.size(), c.kind == TXEdit::vReal && !*c.expected ? 1 : 0);
        // Without this the next row would count the message of this one.
        messenger.clear();
    }
}

// Shift+Insert and the context menu are further ways to paste; both must turn the comma into the
// separator and refuse what is no number.
TEST_F(TXEditTest, EveryPasteOfANumberBoxGoesThroughTheCheck)
{
    configure(TXEdit::vReal, 10, 2, false);
    QGuiApplication::clipboard()->setText(QStringLiteral("1,5"));
    QTest::keyClick(edit, Qt::Key_Insert, Qt::ShiftModifier);
    EXPECT_EQ(edit->text(), QStringLiteral("1.5"));

    // The context menu's Paste.
    edit->selectAll();
    QGuiApplication::clipboard()->setText(QStringLiteral("2,25"));
    QContextMenuEvent menuEvent(QContextMenuEvent::Mouse, QPoint(2, 2), edit->mapToGlobal(QPoint(2, 2)));
    // sendEvent returns after the handler has run, so the menu can be looked up right away. It
    // must be a child of the box for findChild to see it.
    QApplication::sendEvent(edit, &menuEvent);
    auto* menu = edit->findChild<QMenu*>();
    ASSERT_NE(menu, nullptr);
    // Found by object name, which does not change with the language of the menu.
    auto* paste = menu->findChild<QAction*>(QStringLiteral("edit-paste"));
    ASSERT_NE(paste, nullptr);
    paste->trigger();
    menu->close();
    EXPECT_EQ(edit->text(), QStringLiteral("2.25"));
    QGuiApplication::clipboard()->setText(QStringLiteral("x"));
    // The selection makes a wrongly accepted "x" visible, as it would replace the whole text.
    edit->selectAll();
    paste->trigger();
    EXPECT_EQ(edit->text(), QStringLiteral("2.25"));
    EXPECT_EQ(messenger.shown.size(), 1);
}

TEST_F(TXEditTest, IntegerAndDecimalReadBack)
{
    // The smallest int stands for "no integer": empty text, stray letters, a lone minus and
    // 2147483648, one above the largest int, all give it.
    const std::pair<const char*, int> ints[] = {
        {"", std::numeric_limits<int>::min()},
        {"12a", std::numeric_limits<int>::min()},
        {"-", std::numeric_limits<int>::min()},
        {"2147483648", std::numeric_limits<int>::min()},
        {"2147483647", 2147483647},
        {"-17", -17},
        {"007", 7},
    };
    for (const auto& [text, value] : ints) {
        SCOPED_TRACE(text);
        edit->setText(QString::fromLatin1(text));
        EXPECT_EQ(edit->intwert(), value);
    }
    // Text that is no number reads as 0.0, so the value alone cannot tell it from a real zero. A
    // missing digit on one side of the separator is accepted.
    const std::pair<const char*, double> reals[] = {
        {"", 0.0}, {"abc", 0.0}, {"1.2.3", 0.0}, {"-1.25", -1.25}, {".5", 0.5}, {"3.", 3.0},
    };
    for (const auto& [text, value] : reals) {
        SCOPED_TRACE(text);
        edit->setText(QString::fromLatin1(text));
        EXPECT_DOUBLE_EQ(edit->realwert(), value);
    }
    edit->setIntwert(-42);
    EXPECT_EQ(edit->text(), QStringLiteral("-42"));
}

TEST_F(TXEditTest, DecimalTextFollowsTheDecimalCount)
{
    struct Case {
        int nachkomma;
        double value;
        const char* text;
    };
    // 0.125 is exact in binary, so it is a true tie and must round away from zero to "0.13". A
    // count of 0 does not round to whole numbers but writes up to 15 significant digits. 12345
    // gets two zeros while 12 stays bare, so whole numbers are not all padded alike.
    const Case cases[] = {
        {2, 12345, "12345.00"}, {2, 12, "12"}, {2, 1.5, "1.5"}, {2, 0.126, "0.13"},
        {2, 0.125, "0.13"},     {2, -0.126, "-0.13"}, {0, 0.1, "0.1"},
        {0, 1.0 / 3.0, "0.333333333333333"}, {0, 123456789.125, "123456789.125"},
        {0, -2.5, "-2.5"},      {0, 0.0, "0"},   {3, 2.0, "2"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        delete edit;
        edit = new TXEdit(&window);
        configure(TXEdit::vReal, 24, c.nachkomma, true);
        edit->setRealwert(c.value);
        EXPECT_EQ(edit->text(), QString::fromLatin1(c.text));
    }
}

TEST_F(TXEditTest, DecimalCountNeedsRealKindAndRoom)
{
    // Outside vReal the count is ignored without a message.
    configure(TXEdit::vAll, 10, 3, false);
    EXPECT_EQ(edit->Nachkomma(), 0);
    EXPECT_TRUE(messenger.shown.isEmpty());

    edit->setEing_Art(TXEdit::vReal);
    edit->setMaxLength(4);
    // 4 - 3 - 1 for the separator leaves no digit in front, so the count is refused and stays 0.
    // With 2 decimals one digit remains and the call succeeds.
    edit->setNachkomma(3);
    EXPECT_EQ(edit->Nachkomma(), 0);
    // Fatal on purpose, since the next checks index shown[0].
    ASSERT_EQ(messenger.shown.size(), 1);
    EXPECT_EQ(messenger.shown[0].icon, kelpo::MsgIcon::Warning);
    EXPECT_EQ(messenger.shown[0].text,
              QStringLiteral("Anzahl Nachkommastellen ist zu groß\nfür die maximale Eingabelänge"));

    edit->setNachkomma(2);
    EXPECT_EQ(edit->Nachkomma(), 2);
    EXPECT_EQ(messenger.shown.size(), 1);
}

TEST_F(TXEditTest, KeyPressHandlerJudgedByTheFilter)
{
    configure(TXEdit::vInteger, 0, 0, false);
    // The handler changes the key through the reference before the filter sees it. Of "x1y3", x
    // becomes 7 and passes, 1 passes, y becomes q and is refused, and 3 becomes a null character
    // and is dropped, which leaves "71".
    QObject::connect(edit, &TXEdit::OnKeyPress, edit, [](QChar& key) {
        if (key == QLatin1Char('x'))
            key = QLatin1Char('7');
        else if (key == QLatin1Char('y'))
            key = QLatin1Char('q'); // still refused by the filter
        else if (key == QLatin1Char('3'))
            key = QChar();
    });
    type(QStringLiteral("x1y3"));
    EXPECT_EQ(edit->text(), QStringLiteral("71"));
}

TEST_F(TXEditTest, TextSetterSignalsOnlyRealChanges)
{
    QSignalSpy change(edit, &TXEdit::OnChange);
    edit->setText(QStringLiteral("abc"));
    // Setting equal text again must not fire OnChange.
    edit->setText(QStringLiteral("abc"));
    EXPECT_EQ(change.count(), 1);
}

TEST_F(TXEditTest, ExitFiresWhenFocusMovesToAnotherControl)
{
    QSignalSpy exits(edit, &TXEdit::OnExit);
    other->setFocus();
    EXPECT_EQ(exits.count(), 1);
    // Focus going to another window is no leaving of the control.
    edit->setFocus();
    // Has no parent, so it is a window of its own and activating it takes the focus out of the
    // first window.
    QWidget popup;
    popup.show();
    popup.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&popup, 60000));
    window.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window, 60000));
    // Still the one exit from the move to other; the waits above make sure both activations have
    // happened before counting.
    EXPECT_EQ(exits.count(), 1);
    EXPECT_TRUE(edit->hasFocus());
}

} // namespace
