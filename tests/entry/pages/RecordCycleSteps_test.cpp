// The record cycle's variants for pages that step differently: a list that
// hangs on a parent row, steps without a commit, a New that appends at once,
// a commit that only an empty list appends to, a grid keyed by the running
// number.
#include "entry/pages/RecordCycle.h"

#include <QLabel>
#include <QLineEdit>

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

TEST_F(CycleSteps, ParentListStepsWithoutCommitAndReshowsTheLast)
{
    add(first, QStringLiteral("10"), QStringLiteral("a"));
    add(first, QStringLiteral("20"), QStringLiteral("b"));
    add(second, QStringLiteral("5"), QStringLiteral("z"));
    c.commitOnStep = false;
    c.stepReshows = true;
    c.leftMinimum = 1;

    c.show(1);
    text.setText(QStringLiteral("edited"));
    c.right(nullptr);
    EXPECT_EQ(number.text(), QStringLiteral("2"));
    EXPECT_EQ(first[0]->text, QStringLiteral("a")) << "no commit on the step";
    text.setText(QStringLiteral("edited"));
    c.right(nullptr);
    EXPECT_EQ(text.text(), QStringLiteral("b")) << "the last one shown again";

    // The grid's key is the running number, not the id.
    c.gridKeyOf = [](const Row& r) { return QString::number(r.running); };
    c.showById(QStringLiteral("1"));
    EXPECT_EQ(text.text(), QStringLiteral("a"));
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
    text.setText(QStringLiteral("left alone"));

    c.newRow(nullptr);
    ASSERT_EQ(first.size(), 1u);
    EXPECT_EQ(first[0]->id, QStringLiteral("1"));
    EXPECT_EQ(first[0]->running, 1);
    EXPECT_EQ(first[0]->text, QString()) << "New commits nothing";
    EXPECT_EQ(number.text(), QStringLiteral("1"));
    EXPECT_TRUE(text.text().isEmpty());
    EXPECT_EQ(completed, 1);

    allowed = false;
    c.newRow(nullptr);
    EXPECT_EQ(first.size(), 1u);
    EXPECT_EQ(completed, 1);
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

} // namespace
