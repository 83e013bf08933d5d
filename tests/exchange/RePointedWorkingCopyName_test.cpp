// The working copy's name re-pointed at the main database by a symbolic link
// while the runs go on.
#include "tests/exchange/RePointedWorkingCopyName.h"

namespace {

using xtest::safety::RePointedWorkingCopyNameTest;

TEST_F(RePointedWorkingCopyNameTest, AWorkingCopyNameRePointedDuringTheRunsNeverReachesTheMainDatabase)
{
    raceTheName(Link::Symbolic);
}

} // namespace
