// The wait after wrong passwords in a row: it grows with each failure of a
// name, ends with a success, and keeps names apart by the name rule.
#include "core/LoginThrottle.h"

#include <gtest/gtest.h>

namespace {

using kelpo::LoginThrottle;

TEST(LoginThrottle, StandardWaitDoublesFromOneSecondUpToThirty)
{
    const int expected[] = {1000, 2000, 4000, 8000, 16000, 30000, 30000};
    for (int n = 1; n <= 7; ++n)
        EXPECT_EQ(LoginThrottle::standardDelay(n), expected[n - 1]) << n;
    EXPECT_EQ(LoginThrottle::standardDelay(1000), 30000);
}

TEST(LoginThrottle, EachFailureInARowWaitsLongerAndASuccessEndsTheRun)
{
    QList<int> asked;
    LoginThrottle t([&](int failures) {
        asked << failures;
        return failures * 60000;
    });
    EXPECT_EQ(t.waitLeft(QStringLiteral("alice")), 0);
    EXPECT_EQ(t.failed(QStringLiteral("alice")), 60000);
    // Blanks and case make no other name.
    EXPECT_EQ(t.failed(QStringLiteral(" ALICE")), 120000);
    EXPECT_EQ(asked, QList<int>({1, 2}));
    EXPECT_GT(t.waitLeft(QStringLiteral("Al ice")), 60000);
    EXPECT_EQ(t.waitLeft(QStringLiteral("bob")), 0);
    EXPECT_EQ(t.failuresInARow(QStringLiteral("alice")), 2);

    t.succeeded(QStringLiteral("Alice"));
    EXPECT_EQ(t.waitLeft(QStringLiteral("alice")), 0);
    EXPECT_EQ(t.failed(QStringLiteral("alice")), 60000);
    EXPECT_EQ(asked, QList<int>({1, 2, 1}));

    // A wait of nothing keeps the count but lets the next try in at once.
    LoginThrottle none([](int) { return 0; });
    none.failed(QStringLiteral("carol"));
    EXPECT_EQ(none.waitLeft(QStringLiteral("carol")), 0);
    EXPECT_EQ(none.failuresInARow(QStringLiteral("carol")), 1);
}

} // namespace
