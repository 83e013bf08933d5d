/*
 * Checks that runGuarded() turns exceptions into a false result, showing a message for a database
 * error but none for SaveError or SilentAbort.
 */
#include "platform/FbError.h"
#include "controls/GuardedApplication.h"
#include "platform/Messenger.h"

#include <gtest/gtest.h>

namespace {

TEST(Guard, SilentAbortsEndQuietlyOtherErrorsAreShown)
{
    kelpo::ScriptedMessenger msgs;
    EXPECT_FALSE(kelpo::runGuarded([] { throw kelpo::SaveError(); }));
    EXPECT_FALSE(kelpo::runGuarded([] { throw kelpo::SilentAbort(); }));
    EXPECT_TRUE(msgs.shown.isEmpty());

    EXPECT_FALSE(kelpo::runGuarded([] { throw fb::Error(QStringLiteral("lock conflict"), -913); }));
    // Exactly one message also proves that the two earlier throws added nothing.
    ASSERT_EQ(msgs.shown.size(), 1);
    EXPECT_EQ(msgs.shown[0].icon, kelpo::MsgIcon::Error);
    EXPECT_EQ(msgs.shown[0].text, QStringLiteral("lock conflict"));
    EXPECT_TRUE(kelpo::runGuarded([] {}));
}

} // namespace
