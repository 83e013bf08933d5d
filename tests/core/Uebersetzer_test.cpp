/*
 * Checks how the texts of one language and one number group are loaded into a TResultarray. The
 * tests call ermittel_Liste on the fixture's loader, and an entry's position in the result is its
 * text number minus the group number. Rows come from the fixture or from addText, and msgs
 * collects the messages a failed load shows. Only the failure test closes the connection, and it
 * opens it again before its last load.
 */
#include "core/NDM.h"
#include "core/Uebersetzer.h"
#include "platform/Messenger.h"
#include "tests/core/TextsFixture.h"
#include "tests/support/DbTestHelpers.h"
#include "tests/support/QtPrinters.h"

#include <gtest/gtest.h>

namespace {

using textsdb::TextsTest;

TEST_F(TextsTest, GroupIsIndexedByNumberMinusGroup)
{
    const TResultarray g700 = loader.ermittel_Liste(&NDM->IBTable_label, 1, 700);
    EXPECT_EQ(loader.getSprache(), 1);
    // Highest number 720 fixes the length; 715 has no row and stays empty.
    ASSERT_EQ(g700.size(), 21);
    EXPECT_EQ(g700[11].index, 11);
    EXPECT_EQ(g700[11].text, "Authorised user");
    EXPECT_EQ(g700[11].helptext, "Choose your user name");
    EXPECT_EQ(g700[20].text, "Password");
    // A number without a row leaves index at 0, which is how a gap differs from a row whose text
    // is NULL.
    EXPECT_EQ(g700[15].index, 0);
    EXPECT_TRUE(g700[15].text.isEmpty());

    // Groups below 1000 span 100 numbers: 811 is not part of group 700.
    addText(811, "outside", QVariant(), 0, QVariant());
    // If 811 counted, the list would grow to 811 - 700 + 1 = 112 entries.
    EXPECT_EQ(loader.ermittel_Liste(&NDM->IBTable_label, 1, 700).size(), 21);

    const TResultarray g80 = loader.ermittel_Liste(&NDM->IBTable_label, 1, 80000);
    ASSERT_EQ(g80.size(), highest80000() - 80000 + 1);
    EXPECT_EQ(g80[14].text, "Log in");

    // Another language, or a group without rows, gives no entries.
    EXPECT_TRUE(loader.ermittel_Liste(&NDM->IBTable_label, 2, 700).isEmpty());
    EXPECT_EQ(loader.getSprache(), 2);
    EXPECT_TRUE(loader.ermittel_Liste(&NDM->IBTable_label, 1, 12000).isEmpty());
    EXPECT_TRUE(msgs.shown.isEmpty());
}

TEST_F(TextsTest, GradeAndNullColumns)
{
    // The group is cleared first so that 1004 is its highest number, giving five entries with the
    // unused entry 0.
    emptyGroup1000();
    addText(1001, "Grade one", "h1", 1, QVariant());
    addText(1002, "Grade two", "h2", 2, "Field1002");
    addText(1003, "Grade three", "h3", 3, QVariant());
    addText(1004, QVariant(), QVariant(), QVariant(), QVariant());
    const TResultarray g = loader.ermittel_Liste(&NDM->IBTable_label, 1, 1000);
    ASSERT_EQ(g.size(), 5);
    EXPECT_EQ(g[1].bold, 1);
    EXPECT_EQ(g[2].bold, 2);
    EXPECT_EQ(g[2].help_link, "Field1002");
    // Grades 1 and 2 are passed on, while grade 3 ends up as 0, the same as NULL.
    EXPECT_EQ(g[3].bold, 0);
    EXPECT_EQ(g[4].index, 4);
    EXPECT_TRUE(g[4].text.isEmpty());
    EXPECT_EQ(g[4].bold, 0);
}

TEST_F(TextsTest, FailedLoadShowsTheLoaderErrorAndGivesAnEmptyList)
{
    // The list is filled first, so its emptiness after the failed load shows that the old texts
    // were replaced.
    liste_uebersetzungen_80000 = loader.ermittel_Liste(&NDM->IBTable_label, 1, 80000);
    ASSERT_FALSE(liste_uebersetzungen_80000.isEmpty());
    NDM->disconnect();
    liste_uebersetzungen_80000 = loader.ermittel_Liste(&NDM->IBTable_label, 1, 80000);
    EXPECT_TRUE(liste_uebersetzungen_80000.isEmpty());
    ASSERT_EQ(msgs.shown.size(), 1);
    EXPECT_EQ(msgs.shown[0].icon, kelpo::MsgIcon::Error);
    EXPECT_TRUE(msgs.lastText().startsWith("Database Error : "));
    EXPECT_TRUE(msgs.lastText().endsWith("\r\rNotify you please, the KAPPA-DV"));

    // The next load after the connection is back works again.
    NDM->connect();
    EXPECT_EQ(loader.ermittel_Liste(&NDM->IBTable_label, 1, 80000).size(), highest80000() - 80000 + 1);
}

} // namespace
