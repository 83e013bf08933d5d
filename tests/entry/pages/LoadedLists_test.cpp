#include "entry/pages/LoadedLists.h"

#include "core/KelpoSession.h"

#include <gtest/gtest.h>

namespace {

// Lists are read once per loaded language, by kind and field; a failed read
// is read again; new texts asked for (ini_neu) read every time.
TEST(LoadedListsTest, ReadOncePerLanguageUnlessNewTextsAsked)
{
    const int language = sprache_geladen;
    TKelpoSession session;
    TKelpoSession* before = Session;
    Session = &session;
    kelpo::LoadedLists held;
    int reads = 0;
    auto list = [&reads] {
        ++reads;
        return QStringList{QStringLiteral("0"), QStringLiteral("a=%1").arg(sprache_geladen)};
    };
    using Kind = kelpo::LoadedLists::Kind;

    sprache_geladen = 1;
    EXPECT_EQ(held.codeList(Kind::Field, 6, list).value(1), QStringLiteral("a=1"));
    held.codeList(Kind::Field, 6, list);
    EXPECT_EQ(reads, 1);
    held.codeList(Kind::Unit, 6, list);   // units of a field are a list of their own
    EXPECT_EQ(reads, 2);
    held.codeList(Kind::Field, 7, [&reads] { ++reads; return QStringList(); });
    held.codeList(Kind::Field, 7, list);
    EXPECT_EQ(reads, 4);

    sprache_geladen = 2;
    EXPECT_EQ(held.codeList(Kind::Field, 6, list).value(1), QStringLiteral("a=2"));
    EXPECT_EQ(reads, 5);

    int groupReads = 0;
    auto group = [&groupReads] { ++groupReads; return TResultarray(3); };
    held.textGroup(3000, group);
    held.textGroup(3000, group);
    EXPECT_EQ(groupReads, 1);

    session.ini_neu = true;
    held.codeList(Kind::Field, 6, list);
    held.textGroup(3000, group);
    EXPECT_EQ(reads, 6);
    EXPECT_EQ(groupReads, 2);

    Session = before;
    sprache_geladen = language;
}

// Field lists come from one read of every field; a field it lacks has no
// codes; a failed read of all falls back to the field's own read.
TEST(LoadedListsTest, FieldListsFromOneReadOfAll)
{
    const int language = sprache_geladen;
    TKelpoSession* before = Session;
    Session = nullptr;
    sprache_geladen = 1;
    kelpo::LoadedLists held;
    int allReads = 0, ownReads = 0;
    bool allFails = false;
    auto all = [&](QHash<int, QStringList>& lists) {
        ++allReads;
        if (allFails)
            return false;
        lists = {{6, {"0", "six=1"}}, {7, {"-1", "seven=2"}}};
        return true;
    };
    auto own = [&ownReads] { ++ownReads; return QStringList{"-1", "own=9"}; };

    EXPECT_EQ(held.fieldCodes(6, own, all), (QStringList{"0", "six=1"}));
    EXPECT_EQ(held.fieldCodes(7, own, all), (QStringList{"-1", "seven=2"}));
    EXPECT_EQ(held.fieldCodes(8, own, all), QStringList{"-1"});
    EXPECT_EQ(allReads, 1);
    EXPECT_EQ(ownReads, 0);

    sprache_geladen = 2;
    allFails = true;
    EXPECT_EQ(held.fieldCodes(6, own, all), (QStringList{"-1", "own=9"}));
    held.fieldCodes(6, own, all);
    EXPECT_EQ(allReads, 3);  // tried again while it fails
    EXPECT_EQ(ownReads, 1);  // the field's own list is kept

    Session = before;
    sprache_geladen = language;
}

// Other code tables by name and the local-control catalogue by language:
// read once while kept, each caller gets a copy of its own, an empty read is
// read again.
TEST(LoadedListsTest, OtherCodeTablesAndTheCatalogueAreReadOnce)
{
    const int language = sprache_geladen;
    TKelpoSession* before = Session;
    Session = nullptr;
    sprache_geladen = 1;
    kelpo::LoadedLists held;
    int reads = 0;
    auto filters = [&reads] { ++reads; return QStringList{"-1", "F7=7"}; };
    EXPECT_EQ(held.namedList("filters", filters), (QStringList{"-1", "F7=7"}));
    held.namedList("filters", filters);
    EXPECT_EQ(reads, 1);
    held.namedList("media 2", [&reads] { ++reads; return QStringList(); });
    held.namedList("media 2", filters);
    EXPECT_EQ(reads, 3);

    int catalogueReads = 0;
    auto catalogue = [&catalogueReads] {
        ++catalogueReads;
        TRMMCatalogue c;
        c.push_back(std::make_unique<TRMM>());
        c.back()->mRMM_CODE = QStringLiteral("LC.1");
        return c;
    };
    TRMMCatalogue first = held.rmmCatalogue(1, catalogue);
    first.front()->mRMM_CODE = QStringLiteral("changed by its holder");
    const TRMMCatalogue second = held.rmmCatalogue(1, catalogue);
    ASSERT_EQ(second.size(), 1u);
    EXPECT_EQ(second.front()->mRMM_CODE, "LC.1");
    EXPECT_EQ(catalogueReads, 1);
    held.rmmCatalogue(2, catalogue);
    EXPECT_EQ(catalogueReads, 2);

    sprache_geladen = 2;
    held.namedList("filters", filters);
    EXPECT_EQ(reads, 4);

    Session = before;
    sprache_geladen = language;
}

} // namespace
