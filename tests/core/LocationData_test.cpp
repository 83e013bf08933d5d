/*
 * Checks saving, loading, finding and deleting the locations of a series against the test
 * database. A case builds a TLocationList that owns its rows and saves it under a series id given
 * as text. It then reads the series back through getLocation, which takes the id as a number, or
 * through plain SQL where NULL must be told from an empty text. A refused save or delete returns
 * false and leaves one message in msgs, so the error cases check both.
 */
#include "core/LocationData.h"

#include "core/NDM.h"
#include "platform/Messenger.h"
#include "tests/support/DbTestHelpers.h"
#include "tests/support/QtPrinters.h"

#include <gtest/gtest.h>

namespace {

class LocationDataTest : public testsupport::NdmDbTest {
protected:
    // Sets the key and the name and leaves the other columns as the constructor does. The ids are
    // texts, as the fields hold them, so a case can also plant one that is no number.
    static std::unique_ptr<TLocationData> row(const QString& mid, const QString& lid, const QString& name,
                                              const QString& pid = QStringLiteral("1"))
    {
        auto r = std::make_unique<TLocationData>();
        r->mST_2001_MID = mid;
        r->mST_2002_PID = pid;
        r->mST_2003_LID = lid;
        r->mST_2005_LOCATION = name;
        return r;
    }

    // The locations of a series as "LID name" in load order.
    QStringList stored(int mid)
    {
        QStringList out;
        auto list = service.getLocation(mid);
        // A null result ends as an empty list too, so stored() alone cannot tell a failed load
        // from a series without rows.
        if (list)
            for (const auto& r : *list)
                out << r->mST_2003_LID + QLatin1Char(' ') + r->mST_2005_LOCATION;
        return out;
    }

    // TLocationData is both the row type of the lists and the class whose load, save, find and
    // delete methods are called here.
    TLocationData service;
};

TEST_F(LocationDataTest, SaveReplacesTheSeriesAndLoadsInIdOrder)
{
    TLocationList list;
    // Stored as 10, 1, 2, so the expected 1, 2, 10 can come neither from the order of insertion
    // nor from a text sort, which would put 10 before 2.
    list.push_back(row("50", "10", "hall"));
    list.push_back(row("50", "1", "store"));
    list.push_back(row("50", "2", "yard"));
    ASSERT_TRUE(service.saveLocation("50", list));
    TLocationList other;
    other.push_back(row("51", "1", "elsewhere"));
    ASSERT_TRUE(service.saveLocation("51", other));

    auto loaded = service.getLocation(50);
    ASSERT_TRUE(loaded);
    ASSERT_EQ(loaded->size(), 3u);
    const char* ids[] = {"1", "2", "10"};
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ((*loaded)[i]->mST_2003_LID, ids[i]);
        // mLFD_NR is the position counted from 1, not the location id: the row with id 10 gets 3.
        EXPECT_EQ((*loaded)[i]->mLFD_NR, i + 1);
        EXPECT_EQ((*loaded)[i]->mST_2001_MID, "50");
    }

    // Saving again replaces, the other series is untouched.
    TLocationList two;
    // Id 3 was not in the first list, so a save that merged would leave 1, 2 and 10 beside it.
    two.push_back(row("50", "3", "new"));
    ASSERT_TRUE(service.saveLocation("50", two));
    EXPECT_EQ(stored(50), QStringList{"3 new"});
    EXPECT_EQ(stored(51), QStringList{"1 elsewhere"});

    // An empty list leaves the series without locations.
    ASSERT_TRUE(service.saveLocation("50", TLocationList()));
    EXPECT_TRUE(stored(50).isEmpty());
    EXPECT_EQ(stored(51), QStringList{"1 elsewhere"});
    EXPECT_TRUE(msgs.shown.isEmpty());
}

TEST_F(LocationDataTest, ValuesRoundTrip)
{
    TLocationList list;
    list.push_back(row("60", "1", "O'Brien's hall  "));
    TLocationData& r = *list[0];
    r.mST_2002_PID = "";             // no premises yet: NULL, and saved again as NULL
    r.mST_2004_LOCATIONKIND = "4";
    r.mST_2006_SAMPLOC = "   ";      // blank: NULL
    r.mST_2015_LENGTH = "12.25";
    // Blanks around a number are dropped, while those at the end of the name above are kept.
    r.mST_2017_HIGHT = " 3 ";
    r.mST_2050_REM = "";
    ASSERT_TRUE(service.saveLocation("60", list));
    EXPECT_EQ(rows("SELECT ST_2002_PID, ST_2004_LOCATIONKIND, ST_2005_LOCATION, ST_2006_SAMPLOC, ST_2015_LENGTH, "
                   "ST_2016_WIDTH, ST_2017_HIGHT, ST_2050_REM FROM ST_2000"),
              QStringList{"<null>|4|O'Brien's hall  |<null>|12.25|<null>|3|<null>"});

    auto loaded = service.getLocation(60);
    ASSERT_TRUE(loaded);
    // Saves the list just as it was loaded: the empty texts that stand for NULL must go back as
    // NULL.
    ASSERT_TRUE(service.saveLocation("60", *loaded));
    loaded = service.getLocation(60);
    ASSERT_EQ(loaded->size(), 1u);
    const TLocationData& back = *(*loaded)[0];
    EXPECT_EQ(back.mST_2002_PID, "");
    EXPECT_EQ(back.mST_2005_LOCATION, "O'Brien's hall  ");
    EXPECT_EQ(back.mST_2006_SAMPLOC, "");
    EXPECT_EQ(back.mST_2015_LENGTH, "12.25");
    EXPECT_EQ(back.mST_2016_WIDTH, "");
    EXPECT_EQ(back.mST_2017_HIGHT, "3");
    EXPECT_EQ(back.mST_2050_REM, "");
    EXPECT_EQ(rows("SELECT ST_2002_PID, ST_2050_REM FROM ST_2000"), QStringList{"<null>|<null>"});
}

TEST_F(LocationDataTest, ABadRowRollsTheWholeSaveBack)
{
    TLocationList first;
    first.push_back(row("70", "1", "kept"));
    first.push_back(row("70", "2", "kept too"));
    ASSERT_TRUE(service.saveLocation("70", first));

    struct Case {
        const char* what;
        // A pointer to member lets one table spoil a different field in each case.
        QString TLocationData::*field;
        const char* text;
    };
    const Case cases[] = {
        {"text for a number", &TLocationData::mST_2016_WIDTH, "wide"},
        {"comma in a number", &TLocationData::mST_2015_LENGTH, "2,5"},
        {"location id missing", &TLocationData::mST_2003_LID, ""},
        {"location id no number", &TLocationData::mST_2003_LID, "2 OR 1=1"},
        {"duplicate key after the delete", &TLocationData::mST_2003_LID, "5"},
        {"too long for its column", &TLocationData::mST_2005_LOCATION, nullptr},
    };
    for (const Case& c : cases) {
        msgs.clear();
        TLocationList list;
        list.push_back(row("70", "5", "first"));
        // The good row stands before the spoilt one. With the duplicate, both rows have id 5, so
        // the second insert fails when the old rows are deleted and the first new one is written;
        // the rollback must undo both.
        list.push_back(row("70", "6", "second"));
        (*list[1]).*(c.field) = c.text ? QString::fromLatin1(c.text) : QString(256, QLatin1Char('x'));
        EXPECT_FALSE(service.saveLocation("70", list)) << c.what;
        ASSERT_EQ(msgs.shown.size(), 1) << c.what;
        EXPECT_TRUE(msgs.lastText().startsWith("database-error: \r\r")) << c.what;
        EXPECT_EQ(stored(70), (QStringList{"1 kept", "2 kept too"})) << c.what;
    }
}

TEST_F(LocationDataTest, FindByLocationId)
{
    TLocationList list;
    list.push_back(row("80", "1", "a"));
    list.push_back(row("80", "2", "b"));
    list.push_back(row("80", "10", "c"));
    list.push_back(row("80", "10", "c twice"));

    // Id 10 stands at index 2 and 3, and the first one wins. The finders work on the list in
    // memory; nothing is saved here.
    EXPECT_EQ(service.findindex(10, list), 2);
    // The pointer found is the list's own element, so it lives no longer than the list does.
    EXPECT_EQ(service.findLocation(10, list), list[2].get());
    EXPECT_EQ(service.findindex(3, list), -1);
    EXPECT_EQ(service.findLocation(3, list), nullptr);
    EXPECT_EQ(service.findLocation(1, TLocationList()), nullptr);
}

TEST_F(LocationDataTest, DeleteByEachScope)
{
    TLocationList list;
    list.push_back(row("90", "1", "p1 a", "1"));
    list.push_back(row("90", "2", "p1 b", "1"));
    list.push_back(row("90", "3", "p2 a", "2"));
    ASSERT_TRUE(service.saveLocation("90", list));
    TLocationList other;
    other.push_back(row("91", "1", "other", "1"));
    ASSERT_TRUE(service.saveLocation("91", other));

    // The arguments are series, premises and location, and an empty text widens the scope: first
    // one location, then premises 2 with location 3, then the whole series.
    ASSERT_TRUE(service.deleteLocation("90", "1", "2"));
    EXPECT_EQ(stored(90), (QStringList{"1 p1 a", "3 p2 a"}));
    ASSERT_TRUE(service.deleteLocation("90", "2", ""));
    EXPECT_EQ(stored(90), QStringList{"1 p1 a"});
    ASSERT_TRUE(service.deleteLocation("90", "", ""));
    EXPECT_TRUE(stored(90).isEmpty());
    EXPECT_EQ(stored(91), QStringList{"1 other"});

    // A series id that is no number deletes nothing.
    EXPECT_FALSE(service.deleteLocation("", "", ""));
    EXPECT_EQ(msgs.shown.size(), 1);
    EXPECT_EQ(stored(91), QStringList{"1 other"});
}

} // namespace
