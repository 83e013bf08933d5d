// The record cycle's variants for pages that step differently: a list that
// hangs on a parent row, a New that appends at once, a commit that only an
// empty list appends to, a grid keyed by the running number; and the rule
// every command that leaves the shown row keeps: it commits first, a
// refusal stops it, a new row nobody typed into is not stored.
#include "entry/pages/RecordCycle.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>

#include <functional>

#include <gtest/gtest.h>

namespace {

using namespace kelpo;

struct Row {
    QString id;
    int running = 0;
    QString text;
};

struct CycleSteps : ::testing::Test {
    RecordCycle<Row>::List first, second;
    RecordCycle<Row>::List* parent = &first;
    QLabel number{QStringLiteral("0")};
    QLineEdit text;
    RecordCycle<Row> c;

    void SetUp() override
    {
        c.listOf = [this] { return parent; };
        c.number = &number;
        c.idOf = [](const Row& r) { return r.id; };
        c.setId = [](Row& r, const QString& id) { r.id = id; };
        c.setRunning = [](Row& r, int n) { r.running = n; };
        c.fields = {CycleField<Row>{textIo(&text), &Row::text}};
        c.clear = [this] { text.clear(); };
    }

    static void add(RecordCycle<Row>::List& list, const QString& id, const QString& text)
    {
        auto r = std::make_unique<Row>();
        r->id = id;
        r->running = int(list.size()) + 1;
        r->text = text;
        list.push_back(std::move(r));
    }
};

TEST_F(CycleSteps, ParentListStepsAndReshowsTheLast)
{
    add(first, QStringLiteral("10"), QStringLiteral("a"));
    add(first, QStringLiteral("20"), QStringLiteral("b"));
    add(second, QStringLiteral("5"), QStringLiteral("z"));
    c.stepReshows = true;
    c.leftMinimum = 1;

    c.show(1);
    text.setText(QStringLiteral("edited"));
    c.right(nullptr);
    EXPECT_EQ(number.text(), QStringLiteral("2"));
    EXPECT_EQ(first[0]->text, QStringLiteral("edited")) << "the step commits first";
    text.setText(QStringLiteral("b2"));
    c.right(nullptr);
    EXPECT_EQ(number.text(), QStringLiteral("2"));
    EXPECT_EQ(first[1]->text, QStringLiteral("b2")) << "the last one committed";
    EXPECT_EQ(text.text(), QStringLiteral("b2")) << "and shown again";

    // The grid's key is the running number, not the id.
    c.gridKeyOf = [](const Row& r) { return QString::number(r.running); };
    c.showById(QStringLiteral("1"));
    EXPECT_EQ(text.text(), QStringLiteral("edited"));
    c.showById(QStringLiteral("10"));
    EXPECT_EQ(number.text(), QStringLiteral("1"));

    // Another parent: the cycle works on its list.
    parent = &second;
    c.show(1);
    EXPECT_EQ(text.text(), QStringLiteral("z"));
    text.setText(QStringLiteral("y"));
    c.commit(nullptr);
    EXPECT_EQ(second[0]->text, QStringLiteral("y"));
    EXPECT_EQ(first.size(), 2u);
}

TEST_F(CycleSteps, NewAppendsAtOnceUnlessRefused)
{
    c.newAppends = true;
    bool allowed = true;
    int completed = 0;
    c.newAllowed = [&] { return allowed; };
    c.newRowAdded = [&](Row&) { ++completed; };
    c.keys = {textIo(&text)};

    c.newRow(nullptr);
    ASSERT_EQ(first.size(), 1u);
    EXPECT_EQ(first[0]->id, QStringLiteral("1"));
    EXPECT_EQ(first[0]->running, 1);
    EXPECT_EQ(number.text(), QStringLiteral("1"));
    EXPECT_EQ(completed, 1);

    // The shown row is committed before the next one is appended.
    text.setText(QStringLiteral("typed"));
    c.newRow(nullptr);
    ASSERT_EQ(first.size(), 2u);
    EXPECT_EQ(first[0]->text, QStringLiteral("typed"));
    EXPECT_EQ(number.text(), QStringLiteral("2"));
    EXPECT_TRUE(text.text().isEmpty());
    EXPECT_EQ(completed, 2);

    allowed = false;
    c.newRow(nullptr);
    EXPECT_EQ(first.size(), 2u);
    EXPECT_EQ(completed, 2);
}

TEST_F(CycleSteps, UnnamedNumbersCommitByTheirRule)
{
    using Unnamed = RecordCycle<Row>::Unnamed;
    add(first, QStringLiteral("1"), QStringLiteral("a"));
    struct Case {
        Unnamed rule;
        QString shown;
        size_t rows;       // rows after the commit
        QString firstText; // the first row's text after it
    };
    const Case cases[] = {
        {Unnamed::FirstOrAppend, QStringLiteral("0"), 1, QStringLiteral("x")},
        {Unnamed::FirstOrAppend, QStringLiteral("7"), 2, QStringLiteral("a")},
        {Unnamed::Append, QStringLiteral("0"), 2, QStringLiteral("a")},
        {Unnamed::AppendToEmpty, QStringLiteral("0"), 1, QStringLiteral("a")},
        {Unnamed::AppendToEmpty, QStringLiteral("7"), 1, QStringLiteral("a")},
    };
    for (const Case& k : cases) {
        first.resize(1);
        first[0]->text = QStringLiteral("a");
        c.unnamed = k.rule;
        number.setText(k.shown);
        text.setText(QStringLiteral("x"));
        c.commit(nullptr);
        EXPECT_EQ(first.size(), k.rows) << int(k.rule) << " " << k.shown.toStdString();
        EXPECT_EQ(first[0]->text, k.firstText) << int(k.rule) << " " << k.shown.toStdString();
    }

    // An empty list takes the page's own append; none made, nothing committed.
    first.clear();
    c.unnamed = Unnamed::AppendToEmpty;
    Row* made = nullptr;
    c.appendRow = [&]() -> Row* { return made; };
    number.setText(QStringLiteral("0"));
    EXPECT_EQ(c.commit(nullptr), nullptr);
    c.appendRow = [&]() -> Row* {
        first.push_back(std::make_unique<Row>());
        return first.back().get();
    };
    Row* r = c.commit(nullptr);
    ASSERT_NE(r, nullptr);
    EXPECT_EQ(r->text, QStringLiteral("x"));
    EXPECT_EQ(number.text(), QStringLiteral("1"));
}

// Every command that leaves the shown row, on a form with a code whose
// list proposes a default (which alone is nothing typed).
struct LeavingCycle : ::testing::Test {
    // A grid whose line the commit moves, as a refill of the page's grid does.
    struct Grid : QObject {
        int line = 1;
        int lines = 4;
        int Row() const { return line; }
        int RowCount() const { return lines; }
        void setRow(int n) { line = n; }
    };

    RecordCycle<Row>::List list;
    QLabel number{QStringLiteral("0")};
    QWidget form;
    QLineEdit* text = new QLineEdit(&form);
    QComboBox* kind = new QComboBox(&form);
    QObject command;  // the button of the command, not OK
    Grid grid;
    RecordCycle<Row> c;
    int refusals = 0;
    bool refuse = false;

    void SetUp() override
    {
        kind->addItems({QStringLiteral("proposed"), QStringLiteral("other")});
        c.list = &list;
        c.number = &number;
        c.form = &form;
        c.copySlot = &slot;
        c.leftMinimum = 1;
        c.idOf = [](const Row& r) { return r.id; };
        c.setId = [](Row& r, const QString& id) { r.id = id; };
        c.setRunning = [](Row& r, int n) { r.running = n; };
        c.fields = {CycleField<Row>{textIo(text), &Row::text}};
        c.clear = [this] {
            text->clear();
            kind->setCurrentIndex(0);
        };
        c.check = [this](QObject*) {
            if (!refuse)
                return true;
            ++refusals;
            return false;
        };
        c.afterCommit = [this](Row&, bool) { grid.line = 2; };
        c.clear();
        c.markBlank();
        for (const char* t : {"a", "b"}) {
            c.newRow(&command);
            text->setText(QLatin1String(t));
            c.commit(nullptr);
        }
    }

    CopySlot slot;
};

TEST_F(LeavingCycle, EveryLeavingCommandCommitsStopsOnARefusalAndSkipsAnUntouchedRow)
{
    struct Command {
        const char* what;
        std::function<void(RecordCycle<Row>&, Grid&, QObject*)> run;
        QString shownAfter;  // the number shown after the typed row was committed
    };
    const Command commands[] = {
        {"New", [](RecordCycle<Row>& c, Grid&, QObject* by) { c.newRow(by); }, QStringLiteral("3")},
        {"Left", [](RecordCycle<Row>& c, Grid&, QObject* by) { c.left(by); }, QStringLiteral("1")},
        {"Right", [](RecordCycle<Row>& c, Grid&, QObject* by) { c.right(by); }, QStringLiteral("2")},
        {"Copy", [](RecordCycle<Row>& c, Grid&, QObject* by) { c.copy(by); }, QStringLiteral("2")},
        {"grid line",
         [](RecordCycle<Row>& c, Grid& g, QObject*) {
             g.line = 1;
             if (c.leaveForLine(&g))
                 c.show(g.Row());
         },
         QStringLiteral("1")},
    };
    ASSERT_EQ(list.size(), 2u);
    for (const Command& k : commands) {
        SCOPED_TRACE(k.what);
        list[1]->text = QStringLiteral("b");

        // Typed into the shown row: stored before the command moves on.
        refuse = false;
        c.show(2);
        text->setText(QStringLiteral("typed"));
        k.run(c, grid, &command);
        EXPECT_EQ(list[1]->text, QStringLiteral("typed"));
        EXPECT_EQ(number.text(), k.shownAfter);

        // Refused: the command stops, the row and its edits stay shown.
        c.show(2);
        text->setText(QStringLiteral("refused"));
        refuse = true;
        refusals = 0;
        k.run(c, grid, &command);
        EXPECT_EQ(refusals, 1);
        EXPECT_EQ(number.text(), QStringLiteral("2"));
        EXPECT_EQ(text->text(), QStringLiteral("refused"));
        EXPECT_EQ(list[1]->text, QStringLiteral("typed"));
        EXPECT_EQ(list.size(), 2u);

        // A stored row nobody typed into, which the page would refuse: left
        // without a word.
        c.show(2);
        refusals = 0;
        k.run(c, grid, &command);
        EXPECT_EQ(refusals, 0);
        EXPECT_EQ(number.text(), k.shownAfter);

        // A new row nobody typed into (its kind proposed by the list): not
        // stored, not checked, nothing said.
        refuse = false;
        c.newRow(&command);
        ASSERT_EQ(number.text(), QStringLiteral("3"));
        refuse = true;
        refusals = 0;
        k.run(c, grid, &command);
        EXPECT_EQ(list.size(), 2u);
        EXPECT_EQ(refusals, 0);

        // Changed, even only its proposed kind: a new row.
        refuse = false;
        c.newRow(&command);
        kind->setCurrentIndex(1);
        k.run(c, grid, &command);
        ASSERT_EQ(list.size(), 3u);
        list.pop_back();
    }
}

} // namespace
