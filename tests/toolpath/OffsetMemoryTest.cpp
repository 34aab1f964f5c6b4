// The offset engine's lists that get their pages ahead of the writes keep every element,
// in order, while they grow, and have room for what is about to be written.
#include "toolpath/OffsetMemory.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <vector>

namespace zevo {
namespace {

TEST(OffsetMemoryTest, AGrowingListKeepsItsElementsAndHasItsRoomReady) {
    struct Case {
        const char* what;
        size_t reserved;  // room reserved before the first element
        size_t run;       // elements appended after each call
        size_t total;
    };
    // 8-byte elements: the lists pass the step mapped ahead (2 MB) several times.
    const Case cases[] = {
        {"from no room, one at a time", 0, 1, 700000},
        {"from reserved room, runs longer than the step", 1000, 300000, 1000000},
        {"room reserved beyond the total", 900000, 37, 800000},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<int64_t> list;
        list.reserve(c.reserved);
        const int64_t* reservedRoom = list.data();
        size_t ready = 0;
        bool roomEachTime = true;
        for (size_t i = 0; i < c.total; i += c.run) {
            const size_t n = std::min(c.run, c.total - i);
            MakeReadyRoom(list, ready, n);
            roomEachTime = roomEachTime && list.capacity() >= list.size() + n && ready >= list.size() + n &&
                           ready <= list.capacity();
            for (size_t k = 0; k < n; ++k) list.push_back(static_cast<int64_t>(i + k) * 7 - 3);
        }
        EXPECT_TRUE(roomEachTime);
        ASSERT_EQ(list.size(), c.total);
        size_t wrong = 0;
        for (size_t i = 0; i < c.total; ++i) wrong += list[i] != static_cast<int64_t>(i) * 7 - 3;
        EXPECT_EQ(wrong, 0u);
        if (c.reserved >= c.total) {
            EXPECT_EQ(list.data(), reservedRoom);
        }
    }
}

TEST(OffsetMemoryTest, AnAssignedListHoldsItsValuesWhetherItHadRoomOrNot) {
    std::vector<int32_t> list = {5, 6, 7};
    AssignReady(list, 600000, -1);
    ASSERT_EQ(list.size(), 600000u);
    EXPECT_EQ(std::count(list.begin(), list.end(), -1), 600000);
    const int32_t* room = list.data();
    AssignReady(list, 1000, 9);  // fits: the room is kept
    EXPECT_EQ(list.data(), room);
    EXPECT_EQ(list.size(), 1000u);
    EXPECT_EQ(std::count(list.begin(), list.end(), 9), 1000);
}

}  // namespace
}  // namespace zevo
