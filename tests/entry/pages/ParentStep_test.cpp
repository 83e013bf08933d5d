// The order step over a parent list: where it goes, the buttons after it,
// and a commit or save that stops it.
#include "entry/pages/ParentStep.h"

#include "platform/Abort.h"
#include "platform/Messenger.h"

#include <QToolButton>

#include <gtest/gtest.h>

#include <stdexcept>

namespace {

using namespace kelpo;

// Checks a step object that asks one callback for the size of the parent list and another for the
// position, and moves through a third. The callbacks are bound to fields of the fixture, so a test
// sets the starting state by assigning them and reads the outcome from the position, the recorded
// loads and two buttons. An optional callback that runs first can stop the move by throwing.
struct ParentStepTest : ::testing::Test {
    int parents = 3;
    int at = 1;
    QList<int> loaded;
    QToolButton down, up;
    ParentStep step;
    ScriptedMessenger msgs;

    void SetUp() override
    {
        step.count = [this] { return parents; };
        step.position = [this] { return at; };
        step.go = [this](int p) {
            at = p;
            loaded << p;
        };
        step.down = &down;
        step.up = &up;
    }
};

TEST_F(ParentStepTest, MovesWithinTheListAndEnablesTheButtons)
{
    // Positions count from 1. From 3, a step of 1 stays at 3 and loads nothing, but the buttons
    // are still set: down on, up off.
    const struct {
        int from, delta, to;
        bool loads, downOn, upOn;
    } cases[] = {
        {1, 1, 2, true, true, true},    {2, 1, 3, true, true, false}, {3, 1, 3, false, true, false},
        {3, -1, 2, true, true, true},   {2, -1, 1, true, false, true}, {1, -1, 1, false, false, true},
    };
    for (const auto& c : cases) {
        at = c.from;
        loaded.clear();
        step.step(c.delta, nullptr);
        EXPECT_EQ(at, c.to) << c.from << " " << c.delta;
        EXPECT_EQ(!loaded.isEmpty(), c.loads) << c.from << " " << c.delta;
        EXPECT_EQ(down.isEnabled(), c.downOn) << c.from << " " << c.delta;
        EXPECT_EQ(up.isEnabled(), c.upOn) << c.from << " " << c.delta;
    }
}

TEST_F(ParentStepTest, ARefusedSaveStopsSilentlyAnErrorIsShown)
{
    // The throw ends the step before go runs. SilentAbort leaves no message, while the text of the
    // runtime_error below is shown.
    step.before = [](QObject*) { throw SilentAbort(); };
    step.step(1, nullptr);
    EXPECT_TRUE(loaded.isEmpty());
    EXPECT_TRUE(msgs.shown.isEmpty());

    step.before = [](QObject*) { throw std::runtime_error("disk gone"); };
    step.step(1, nullptr);
    EXPECT_TRUE(loaded.isEmpty());
    EXPECT_EQ(msgs.lastText(), QStringLiteral("disk gone"));
}

TEST_F(ParentStepTest, NoParentsNoStep)
{
    parents = 0;
    at = 0;
    step.step(1, nullptr);
    EXPECT_TRUE(loaded.isEmpty());
}

} // namespace
