// The array of many records: what was pushed stays in place through every
// growth (heap blocks, the move to a mapping, remaps), copies and moves.
#include "platform/LargeArray.h"

#include <gtest/gtest.h>

#include <cstdint>

namespace {

struct Record {
    std::int64_t at;
    double half;
    std::int32_t tag;
};

Record recordAt(std::size_t i) { return {std::int64_t(i) * 7919, double(i) / 2, std::int32_t(i % 1013)}; }

bool holdsTheRecords(const kelpo::LargeArray<Record>& a, std::size_t n)
{
    if (a.size() != n)
        return false;
    for (std::size_t i = 0; i < n; ++i) {
        const Record want = recordAt(i);
        if (a[i].at != want.at || a[i].half != want.half || a[i].tag != want.tag)
            return false;
    }
    return true;
}

TEST(LargeArray, RecordsStayThroughEveryGrowth)
{
    // 24-byte records: 2 MB (the switch to a mapping) lies near 87,000,
    // and 700,000 records take several remaps.
    for (std::size_t n : {std::size_t(0), std::size_t(1), std::size_t(64), std::size_t(65), std::size_t(87382),
                          std::size_t(700000)}) {
        kelpo::LargeArray<Record> a;
        for (std::size_t i = 0; i < n; ++i)
            a.push_back(recordAt(i));
        EXPECT_TRUE(holdsTheRecords(a, n)) << n;
        EXPECT_EQ(a.empty(), n == 0);
        if (n) {
            EXPECT_EQ(a.back().at, recordAt(n - 1).at);
        }
        EXPECT_EQ(std::size_t(a.end() - a.begin()), n);
    }
}

// Giving back the room past the records keeps them, and the array grows on
// from there (the pages given back come back as they are written).
TEST(LargeArray, ReleasingTheUnusedRoomKeepsTheRecords)
{
    for (std::size_t n : {std::size_t(0), std::size_t(100), std::size_t(87382), std::size_t(700001)}) {
        kelpo::LargeArray<Record> a;
        for (std::size_t i = 0; i < n; ++i)
            a.push_back(recordAt(i));
        a.releaseUnused();
        EXPECT_TRUE(holdsTheRecords(a, n)) << n;
        for (std::size_t i = n; i < n + 300000; ++i)
            a.push_back(recordAt(i));
        EXPECT_TRUE(holdsTheRecords(a, n + 300000)) << n;
    }
}

TEST(LargeArray, CopiesAndMovesKeepTheRecords)
{
    kelpo::LargeArray<Record> a;
    for (std::size_t i = 0; i < 300000; ++i)
        a.push_back(recordAt(i));
    kelpo::LargeArray<Record> copy(a);
    EXPECT_TRUE(holdsTheRecords(copy, 300000));
    kelpo::LargeArray<Record> moved(std::move(a));
    EXPECT_TRUE(holdsTheRecords(moved, 300000));
    EXPECT_TRUE(a.empty());
    kelpo::LargeArray<Record> small;
    small.push_back(recordAt(0));
    small = moved;   // a heap block takes a mapped one's records
    EXPECT_TRUE(holdsTheRecords(small, 300000));
    moved = kelpo::LargeArray<Record>();
    EXPECT_TRUE(moved.empty());
    copy.clear();
    for (std::size_t i = 0; i < 10; ++i)
        copy.push_back(recordAt(i));   // refilled in place
    EXPECT_TRUE(holdsTheRecords(copy, 10));
}

// A record of the array pushed onto it at each growth (the heap blocks, the
// move to a mapping, remaps) arrives whole, as std::vector allows.
TEST(LargeArray, PushingOneOfItsOwnRecordsWhileItGrows)
{
    kelpo::LargeArray<Record> a;
    for (std::size_t capacity = 64; capacity <= 524288; capacity *= 2) {
        while (a.size() < capacity)
            a.push_back(recordAt(a.size()));
        const std::size_t n = a.size();
        a.push_back(a[n / 2]);
        ASSERT_EQ(a.size(), n + 1);
        EXPECT_EQ(a[n].at, recordAt(n / 2).at) << capacity;
        EXPECT_EQ(a[n].half, recordAt(n / 2).half) << capacity;
        EXPECT_EQ(a[n].tag, recordAt(n / 2).tag) << capacity;
        a[n] = recordAt(n);
    }
    EXPECT_TRUE(holdsTheRecords(a, a.size()));
}

} // namespace
