// The record cycle's typed row fields: a member of another type than
// QString, a getter/setter pair, and a field an empty control leaves alone.
#include "entry/pages/RecordCycle.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QSpinBox>
#include <QTabWidget>

#include <gtest/gtest.h>

namespace {

using namespace kelpo;

struct Row {
    QString id;
    int running = 0;
    int code = 0;
    QString text;
    QString kept;
    int part = 0;  // reached through a getter and a setter
};

struct TypedCycle : ::testing::Test {
    RecordCycle<Row>::List list;
    QLabel number{QStringLiteral("0")};
    QLineEdit code, text, kept, part;
    RecordCycle<Row> c;

    void SetUp() override
    {
        c.list = &list;
        c.number = &number;
        c.idOf = [](const Row& r) { return r.id; };
        c.setId = [](Row& r, const QString& id) { r.id = id; };
        c.setRunning = [](Row& r, int n) { r.running = n; };
        CycleField<Row> keep{textIo(&kept), &Row::kept};
        keep.keepWhenEmpty = true;
        c.fields = {
            cycleField(textIo(&code), &Row::code),
            CycleField<Row>{textIo(&text), &Row::text},
            keep,
            cycleField<Row>(
                textIo(&part), [](const Row& r) { return QString::number(r.part * 10); },
                [](Row& r, const QString& t) { r.part = t.toInt() / 10; }, false),
        };
    }
};

TEST_F(TypedCycle, TypedMembersRoundTripAndEmptyCodeIsAbsent)
{
    code.setText(QStringLiteral("42"));
    text.setText(QStringLiteral("a"));
    kept.setText(QStringLiteral("k"));
    part.setText(QStringLiteral("30"));
    Row* r = c.commit(nullptr);
    ASSERT_NE(r, nullptr);
    EXPECT_EQ(r->code, 42);
    EXPECT_EQ(r->part, 3);
    EXPECT_EQ(r->kept, QStringLiteral("k"));

    // Emptied controls: the code is absent (-1), the kept field stays.
    code.clear();
    kept.clear();
    c.commit(nullptr);
    EXPECT_EQ(r->code, -1);
    EXPECT_EQ(r->kept, QStringLiteral("k"));

    code.setText(QStringLiteral("x"));
    part.clear();
    c.show(1);
    EXPECT_EQ(code.text(), QStringLiteral("-1"));
    EXPECT_EQ(kept.text(), QStringLiteral("k"));
    EXPECT_EQ(part.text(), QStringLiteral("30"));
}

TEST_F(TypedCycle, PasteTakesTypedFieldsButNotThoseItLeavesOut)
{
    CopySlot slot;
    c.copySlot = &slot;
    code.setText(QStringLiteral("7"));
    part.setText(QStringLiteral("50"));
    c.commit(nullptr);
    c.copy(nullptr);
    c.newRow(nullptr);
    code.clear();
    part.clear();
    ASSERT_TRUE(c.paste());
    EXPECT_EQ(code.text(), QStringLiteral("7"));
    EXPECT_TRUE(part.text().isEmpty());
}

} // namespace

namespace {

// A step stops quietly on a refusal the page has explained; any other error
// of its commit reaches the caller, which shows it.
TEST_F(TypedCycle, StepsStopOnRefusalButPassOtherErrorsOn)
{
    text.setText(QStringLiteral("a"));
    c.commit(nullptr);
    c.check = [](QObject*) -> bool { throw kelpo::SilentAbort(); };
    EXPECT_NO_THROW(c.newRow(nullptr));
    EXPECT_NO_THROW(c.right(nullptr));
    c.check = [](QObject*) -> bool { throw std::runtime_error("write failed"); };
    EXPECT_THROW(c.newRow(nullptr), std::runtime_error);
    EXPECT_THROW(c.copy(nullptr), std::runtime_error);
    EXPECT_EQ(list.size(), 1u);
}

TEST(FormControlsTest, OneWalkReadsTheControlsAndTheStateAlike)
{
    // The controls outside the left out ones and outside the parts of
    // composite fields, by name (a name used twice names none); the state of
    // every widget, parts and left out ones too, in one order for both.
    QWidget form;
    auto* a = new QLineEdit("a", &form);
    a->setObjectName("E_a");
    auto* panel = new QWidget(&form);
    auto* b = new QLineEdit("b", panel);
    b->setObjectName("E_b");
    auto* combo = new QComboBox(panel);
    combo->setObjectName("CB_c");
    combo->setEditable(true);
    combo->addItems({"x", "y"});
    combo->lineEdit()->setObjectName("CB_c_edit");
    auto* left = new QWidget(&form);
    left->setObjectName("P_left");
    auto* d = new QLineEdit("d", left);
    d->setObjectName("E_d");
    (new QLabel("7", &form))->setObjectName("L_e");
    (new QLineEdit("1", &form))->setObjectName("E_twice");
    (new QLineEdit("2", panel))->setObjectName("E_twice");
    auto* spin = new QSpinBox(&form);
    spin->setObjectName("SP_f");
    spin->findChild<QLineEdit*>()->setObjectName("SP_f_edit");
    auto* tick = new QCheckBox(left);
    tick->setObjectName("CK_g");
    tick->setChecked(true);

    QStringList state{"left over"};
    const QHash<QString, QString> controls = formControls(&form, {left}, state);
    EXPECT_EQ(controls, (QHash<QString, QString>{{"E_a", "a"}, {"E_b", "b"}, {"CB_c", "x"}}));
    EXPECT_EQ(controls, formControls(&form, {left}));
    EXPECT_EQ(state, formState(&form));
    EXPECT_TRUE(state.contains("d") && state.contains("1")) << state.join(",").toStdString();
}

// Looking at another tab of a record's form is no input: the row shown
// stays untouched, and leaving it commits nothing.
TEST_F(TypedCycle, AnotherTabShownIsNoInput)
{
    QWidget form;
    auto* tabs = new QTabWidget(&form);
    auto* first = new QWidget;
    auto* second = new QWidget;
    tabs->addTab(first, QStringLiteral("First"));
    tabs->addTab(second, QStringLiteral("Second"));
    text.setParent(first);
    kept.setParent(second);
    new QLineEdit(QStringLiteral("on the second tab"), second);
    form.show();
    list.push_back(std::make_unique<Row>(Row{QStringLiteral("1"), 1, 5, QStringLiteral("a"), QStringLiteral("k"), 2}));
    c.form = &form;
    c.show(1);
    ASSERT_TRUE(c.untouched());
    tabs->setCurrentWidget(second);
    EXPECT_TRUE(c.untouched());
    EXPECT_EQ(c.commit(tabs), nullptr) << "a leave commits nothing";
    text.setParent(nullptr);
    kept.setParent(nullptr);
}

} // namespace
