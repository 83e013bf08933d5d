#include "controls/LineText.h"
#include "tests/support/QtPrinters.h"

#include <gtest/gtest.h>

#include <QLineEdit>
#include <QSignalSpy>
#include <QStringList>

#include <functional>
#include <memory>

namespace {

struct Case {
    const char* what;
    std::function<void(QLineEdit&)> before;
};

// What the user sees and can do with the edit, and the signals it sent
// since the spies were set.
struct Watched {
    explicit Watched(QLineEdit& e)
        : edit(e),
          changed(&e, &QLineEdit::textChanged),
          edited(&e, &QLineEdit::textEdited),
          moved(&e, &QLineEdit::cursorPositionChanged),
          chosen(&e, &QLineEdit::selectionChanged)
    {
    }
    QStringList state() const
    {
        return {edit.text(),
                QString::number(edit.cursorPosition()),
                edit.selectedText(),
                QString::number(edit.isModified()),
                QString::number(edit.isUndoAvailable()),
                QString::number(edit.isRedoAvailable()),
                QStringLiteral("signals %1 %2 %3 %4").arg(changed.count()).arg(edited.count()).arg(moves()).arg(chosen.count())};
    }
    // A new edit reports its first write as a move from position -1, its "no
    // position yet"; nothing listens to that, so it does not count.
    QString moves() const
    {
        QStringList m;
        for (const QList<QVariant>& args : moved)
            if (args.at(0).toInt() >= 0)
                m << args.at(0).toString() + QLatin1Char('>') + args.at(1).toString();
        return m.join(QLatin1Char(','));
    }
    QLineEdit& edit;
    QSignalSpy changed, edited, moved, chosen;
};

const Case kBefore[] = {
    {"new", [](QLineEdit&) {}},
    {"the text, as set", [](QLineEdit& e) { e.setText("a remark"); }},
    {"another text", [](QLineEdit& e) { e.setText("other"); }},
    {"the text typed", [](QLineEdit& e) { e.insert("a remark"); }},
    {"the text typed, marked unmodified",
     [](QLineEdit& e) {
         e.insert("a remark");
         e.setModified(false);
     }},
    {"typed and undone",
     [](QLineEdit& e) {
         e.setText("a remark");
         e.insert("x");
         e.undo();
     }},
    {"typed and taken back",
     [](QLineEdit& e) {
         e.insert("x");
         e.backspace();
     }},
    {"the text, cursor at its start",
     [](QLineEdit& e) {
         e.setText("a remark");
         e.setCursorPosition(0);
     }},
    {"the text, part of it chosen",
     [](QLineEdit& e) {
         e.setText("a remark");
         e.setSelection(2, 3);
     }},
    {"the text, all chosen",
     [](QLineEdit& e) {
         e.setText("a remark");
         e.selectAll();
     }},
    {"the text, modified",
     [](QLineEdit& e) {
         e.setText("a remark");
         e.setModified(true);
     }},
    {"empty, modified", [](QLineEdit& e) { e.setModified(true); }},
    {"the text, a mask",
     [](QLineEdit& e) {
         e.setInputMask("aaaaaaaa");
         e.setText("a remark");
     }},
};

} // namespace

TEST(LineTextTest, WritesLeaveTheEditAsQtsOwnCallsDo)
{
    // Whatever the edit held before, the helper leaves the same text,
    // cursor, choice, flags and undo as the call it stands for, and emits the
    // same signals.
    const std::pair<const char*, std::function<void(QLineEdit&, bool helper)>> writes[] = {
        {"set the text",
         [](QLineEdit& e, bool helper) { helper ? kelpo::setLineText(&e, "a remark") : e.setText("a remark"); }},
        {"set no text", [](QLineEdit& e, bool helper) { helper ? kelpo::setLineText(&e, QString()) : e.setText({}); }},
        {"clear", [](QLineEdit& e, bool helper) { helper ? kelpo::clearLine(&e) : e.clear(); }},
    };
    for (const auto& [write, call] : writes) {
        for (const Case& c : kBefore) {
            QLineEdit byHelper, byQt;
            c.before(byHelper);
            c.before(byQt);
            Watched helper(byHelper), qt(byQt);
            call(byHelper, true);
            call(byQt, false);
            EXPECT_EQ(helper.state(), qt.state()) << write << ", " << c.what;
        }
    }
}
