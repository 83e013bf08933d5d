/*
 * Checks helpers the pages share: parsing and shortening stored date-times, and clearing or
 * filling a memo. Each helper is held against a second source, Qt's own formatting for the stamps
 * and Qt's own clear or setPlainText for the memos, and against fixed values. The tests are
 * independent of one another; the one that changes the time zone of the process puts it back.
 */
#include "entry/pages/PageForm.h"

#include <gtest/gtest.h>

#include <QPlainTextEdit>
#include <QTextCursor>
#include <QTextDocument>

#include <functional>

#include <ctime>

namespace {

// "dd.MM hh:mm" of stored date-times: the stored form, its near misses and
// the other forms the parser takes give what the parsed date-time shows.
TEST(PageFormTest, ShortStamps)
{
    // A missing time counts as midnight and a one-digit hour is accepted. Days and hours that do
    // not exist, such as 31.02 or 24:05, give an empty text, even though their shape is right.
    const std::pair<const char*, const char*> cases[] = {
        {"01.03.2025 06:05:09", "01.03 06:05"}, {" 31.12.2024 23:59:59 ", "31.12 23:59"},
        {"01.03.2025 06:05", "01.03 06:05"},    {"01.03.2025", "01.03 00:00"},
        {"31.02.2025 06:05:09", ""},            {"01.03.2025 24:05:09", ""},
        {"01.03.2025 6:05:09", "01.03 06:05"},  {"", ""},
        {"garbage", ""},                        {"01.03.202x 06:05:09", ""},
        {"01.03.2025 06:0x:09", ""},            {"05.06.0999 07:08:09", "05.06 07:08"},
        {"29.02.2024 00:00:00", "29.02 00:00"}};
    for (const auto& [in, out] : cases) {
        const QString text = QLatin1String(in);
        EXPECT_EQ(kelpo::shortStamp(text), QLatin1String(out)) << in;
        const QDateTime parsed = kelpo::parseStamp(text);
        EXPECT_EQ(kelpo::shortStamp(text), parsed.isValid() ? parsed.toString(QStringLiteral("dd.MM hh:mm")) : QString())
            << in;
    }
}

// A stored date-time is no local time: the hour a zone skips when its clocks
// go forward, and the one it passes twice, are shown as stored.
TEST(PageFormTest, StampsInTheHoursClocksChangeKeepTheirTime)
{
    const QByteArray zone = qgetenv("TZ");
    // A variable set to nothing and one not set read the same through qgetenv, so this is
    // remembered separately for the restore.
    const bool hadZone = qEnvironmentVariableIsSet("TZ");
    qputenv("TZ", "Europe/Berlin");
    // Makes the C library read TZ again; changing the variable alone may leave the old zone in
    // use.
    tzset();
    // In Berlin the first date jumps from 02:00 to 03:00, so 02:30 does not exist, and on the
    // second 02:30 comes twice. Both must come back as 02:30.
    for (const char* in : {"29.03.2026 02:30:00", "25.10.2026 02:30:00"}) {
        const QDateTime parsed = kelpo::parseStamp(QLatin1String(in));
        EXPECT_TRUE(parsed.isValid()) << in;
        EXPECT_EQ(parsed.toString(QStringLiteral("dd.MM.yyyy HH:mm:ss")), QLatin1String(in));
        EXPECT_EQ(kelpo::shortStamp(QLatin1String(in)), QString::fromLatin1(in).left(5) + QStringLiteral(" 02:30"));
    }
    if (hadZone)
        qputenv("TZ", zone);
    else
        qunsetenv("TZ");
    tzset();
}

TEST(PageFormTest, AClearedMemoIsAsAClearLeavesIt)
{
    // Nothing to undo, nothing to redo, nothing shown: whatever the memo
    // held before.
    struct Case {
        const char* what;
        std::function<void(QPlainTextEdit&)> before;
    };
    const Case cases[] = {
        {"new", [](QPlainTextEdit&) {}},
        {"text", [](QPlainTextEdit& m) { m.setPlainText("a remark"); }},
        {"typed and taken back",
         [](QPlainTextEdit& m) {
             m.insertPlainText("typed");
             m.selectAll();
             m.textCursor().removeSelectedText();
         }},
        {"typed and undone",
         [](QPlainTextEdit& m) {
             // Undoing leaves an empty text with a redo step behind it, so a check for empty text
             // alone would miss what is left to clear.
             m.insertPlainText("typed");
             m.undo();
         }},
        {"marked modified", [](QPlainTextEdit& m) { m.document()->setModified(true); }},
    };
    // Text, undo, redo, modified and cursor position as strings; a memo just cleared gives an
    // empty text and four zeros.
    const auto state = [](QPlainTextEdit& m) {
        return QStringList{m.toPlainText(), QString::number(m.document()->isUndoAvailable()),
                           QString::number(m.document()->isRedoAvailable()),
                           QString::number(m.document()->isModified()), QString::number(m.textCursor().position())};
    };
    for (const Case& c : cases) {
        QPlainTextEdit cleared, reference;
        c.before(cleared);
        c.before(reference);
        kelpo::clearMemo(&cleared);
        reference.clear();
        EXPECT_EQ(state(cleared), state(reference)) << c.what;
        // The fixed values are checked too, because agreeing with the reference does not say what
        // the state is.
        EXPECT_EQ(state(cleared), QStringList({"", "0", "0", "0", "0"})) << c.what;
    }
    // A text shown again: the same as set anew.
    const Case shown[] = {
        {"the text, as set", [](QPlainTextEdit& m) { m.setPlainText("a remark"); }},
        {"another text", [](QPlainTextEdit& m) { m.setPlainText("other"); }},
        {"the text typed", [](QPlainTextEdit& m) { m.insertPlainText("a remark"); }},
        {"the text, cursor at its end",
         [](QPlainTextEdit& m) {
             // The text is already right here, but the cursor stands at 8. Setting the same text
             // must still bring it back to 0.
             m.setPlainText("a remark");
             m.moveCursor(QTextCursor::End);
         }},
        {"the text, part of it chosen",
         [](QPlainTextEdit& m) {
             m.setPlainText("a remark");
             QTextCursor c = m.textCursor();
             // Keeps the anchor at 0 and moves the cursor to 3, so three characters are selected.
             c.setPosition(3, QTextCursor::KeepAnchor);
             m.setTextCursor(c);
         }},
        {"the text, modified", [](QPlainTextEdit& m) {
             m.setPlainText("a remark");
             m.document()->setModified(true);
         }},
    };
    for (const Case& c : shown) {
        QPlainTextEdit set, reference;
        c.before(set);
        c.before(reference);
        kelpo::setMemoText(&set, "a remark");
        reference.setPlainText("a remark");
        EXPECT_EQ(state(set), state(reference)) << c.what;
        EXPECT_EQ(state(set), QStringList({"a remark", "0", "0", "0", "0"})) << c.what;
    }
}

} // namespace
