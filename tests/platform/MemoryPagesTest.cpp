#include "platform/MemoryPages.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

namespace zevo::platform {
namespace {

// Asking for large pages and mapping pages ahead leave every byte as it was, inside the
// ranges, at their ragged ends and beyond them; empty ranges and no memory do nothing.
TEST(MemoryPagesTest, ThePageCallsLeaveTheContentsAsTheyAre) {
    std::vector<uint8_t> bytes(6u << 20);
    for (size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<uint8_t>(i * 131 % 251);
    UseLargePages(bytes.data() + 1, bytes.size() - 3);
    ReadyPagesForWriting(bytes.data() + 5, bytes.size() - 4099);
    UseLargePages(bytes.data() + 100, 0);
    ReadyPagesForWriting(bytes.data() + 100, 10);
    ReadyPagesForWriting(nullptr, 1u << 20);
    size_t changed = 0;
    for (size_t i = 0; i < bytes.size(); ++i) changed += bytes[i] != static_cast<uint8_t>(i * 131 % 251);
    EXPECT_EQ(changed, 0u);
}

}  // namespace
}  // namespace zevo::platform
