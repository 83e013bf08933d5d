// The input rules shared by the entry pages: class walk, date-pair checks
// and the key rules on real controls.
#include "entry/pages/FieldRules.h"

#include <QComboBox>
#include <QLineEdit>
#include <QTest>
#include <QVBoxLayout>
#include <QWidget>
#include <gtest/gtest.h>

namespace {

using kelpo::CodeList;

// The number after "=" is the lower bound of a class, and positions count from 0 without the
// leading "-1" entry. For "37" in bounds, 0 and 10 are not above it but 50 is, so the result is 1.
TEST(FieldRulesTest, ClassWalkChoosesTheLastBoundNotAboveTheNumber)
{
    const CodeList bounds(QStringList{"-1", "1-9=0", "10-49=10", "50-249=50", "250+=250"});
    // Without a class from 0, a number can lie below the first bound: "5" gives -1, as empty text
    // and "x" do.
    const CodeList fromTen(QStringList{"-1", "10-49=10", "50+=50"});
    struct Case {
        const CodeList* list;
        const char* number;
        int position;
    } cases[] = {
        {&bounds, "37", 1}, {&bounds, "0", 0},  {&bounds, "10", 1},  {&bounds, "9", 0},
        {&bounds, "250", 3}, {&bounds, "9999", 3}, {&bounds, "", -1}, {&bounds, "x", -1},
        {&fromTen, "5", -1}, {&fromTen, "50", 1},
    };
    for (const auto& c : cases)
        EXPECT_EQ(kelpo::classPosition(*c.list, QLatin1String(c.number)), c.position) << c.number;

    // Compared as numbers, since as text "5" would sort after "12". An empty text is not below
    // anything.
    EXPECT_TRUE(kelpo::numberBelow("5", "12"));
    EXPECT_FALSE(kelpo::numberBelow("12", "5"));
    EXPECT_FALSE(kelpo::numberBelow("", "5"));
}

// 70 stands for a date outside the series, 71 for a start after the stop and 72 for a stop before
// the start. With the series from the 10th, a start on the 9th and a stop on the 8th give 70, then
// 71. A missing date drops the checks that need it, and equal dates are in order.
TEST(FieldRulesTest, DatePairMessages)
{
    const QDate begin(2025, 3, 10), end(2025, 3, 20), none;
    struct Case {
        bool start;  // leaving the start date, else the stop date
        // The series date is its begin for the start checks and its end for the stop checks.
        QDate series, from, to;
        QList<int> messages;
    } cases[] = {
        {true, begin, QDate(2025, 3, 12), QDate(2025, 3, 13), {}},
        {true, begin, QDate(2025, 3, 9), QDate(2025, 3, 13), {70}},
        {true, begin, QDate(2025, 3, 9), QDate(2025, 3, 8), {70, 71}},
        {true, none, QDate(2025, 3, 9), none, {}},
        {true, begin, none, QDate(2025, 3, 8), {}},
        {false, end, QDate(2025, 3, 12), QDate(2025, 3, 21), {70}},
        {false, end, QDate(2025, 3, 22), QDate(2025, 3, 21), {70, 72}},
        {false, end, QDate(2025, 3, 12), QDate(2025, 3, 12), {}},
        // No series end: no message 70.
        {false, none, QDate(2025, 3, 12), QDate(2030, 1, 1), {}},
        {false, none, none, QDate(2030, 1, 1), {}},
    };
    for (const auto& c : cases) {
        // The lists are compared whole, so the order of the messages counts too.
        const QList<int> got = c.start ? kelpo::startDateMessages(c.series, c.from, c.to)
                                       : kelpo::stopDateMessages(c.series, c.from, c.to);
        EXPECT_EQ(got, c.messages) << c.start << " " << c.from.toString("dd.MM").toStdString() << " "
                                   << c.to.toString("dd.MM").toStdString();
    }
}

TEST(FieldRulesTest, KeyRulesMoveOnAndEmptyComboBoxes)
{
    QWidget w;
    auto* l = new QVBoxLayout(&w);
    // Qt's tab order follows the order in which the children are created, and the focus checks
    // below rely on it: edit, combo, device.
    auto* edit = new QLineEdit(&w);
    auto* combo = new QComboBox(&w);
    auto* device = new QComboBox(&w);
    auto* last = new QLineEdit(&w);
    for (QWidget* c : {static_cast<QWidget*>(edit), static_cast<QWidget*>(combo), static_cast<QWidget*>(device),
                       static_cast<QWidget*>(last)})
        l->addWidget(c);
    combo->addItems({"a", "b"});
    device->addItems({"Pump 1", "Counter 1"});
    // Both boxes start with a choice, so that the -1 expected later shows the effect of Backspace.
    combo->setCurrentIndex(1);
    device->setCurrentIndex(0);
    int emptied = 0;
    kelpo::bindKeyRule(edit, kelpo::KeyRule::EnterMovesOn);
    kelpo::bindKeyRule(combo, kelpo::KeyRule::EnterMovesOnBackspaceEmpties);
    kelpo::bindKeyRule(device, kelpo::KeyRule::BackspaceEmpties, [&] { ++emptied; });
    w.show();
    // QApplication::focusWidget() names a control only while its window is active.
    QApplication::setActiveWindow(&w);

    edit->setFocus();
    QTest::keyClick(edit, Qt::Key_Return);
    EXPECT_EQ(QApplication::focusWidget(), combo);
    QTest::keyClick(combo, Qt::Key_Backspace);
    EXPECT_EQ(combo->currentIndex(), -1);
    // Enter must move on from a box that has just been emptied, too.
    QTest::keyClick(combo, Qt::Key_Return);
    EXPECT_EQ(QApplication::focusWidget(), device);

    // Enter is no rule of the device box; Backspace empties it and runs its
    // change step.
    QTest::keyClick(device, Qt::Key_Backspace);
    EXPECT_EQ(device->currentIndex(), -1);
    EXPECT_EQ(emptied, 1);
}

} // namespace
