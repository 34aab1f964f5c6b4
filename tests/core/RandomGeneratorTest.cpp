/*
 * Pins the random generator to its exact arithmetic and checks the range of its draws. Both forms
 * of Random advance the shared RandSeed first and then scale the new seed, either to a fraction
 * below 1 or to an integer below the given limit, so results depend on the seed and on every draw
 * made since.
 */
#include "core/RandomGenerator.h"

#include <gtest/gtest.h>

#include <vector>

#include "support/TestSupport.h"

namespace zevo {
namespace {

using RandomGeneratorTest = test::ProgramFolderTest;

TEST_F(RandomGeneratorTest, DrawsFollowTheCongruentialSequence) {
    SetRandomSeed(1);
    // 1 * 134775813 + 1 = 134775814; / 2^32
    EXPECT_DOUBLE_EQ(Random(), 134775814.0 / 4294967296.0);
    EXPECT_EQ(RandSeed, 134775814u);
    // The next seed times 10, upper 32 bits.
    const uint32_t next = 134775814u * 134775813u + 1u;
    EXPECT_EQ(Random(10), static_cast<int32_t>((static_cast<uint64_t>(next) * 10u) >> 32));
    EXPECT_EQ(Random(0), 0);
}

TEST_F(RandomGeneratorTest, TheSameSeedGivesTheSameSequenceAndDrawsStayInRange) {
    SetRandomSeed(5);
    std::vector<int32_t> first;
    for (int i = 0; i < 1000; ++i) {
        const int32_t v = Random(7);
        ASSERT_GE(v, 0);
        ASSERT_LT(v, 7);
        first.push_back(v);
    }
    // Setting the seed again rewinds the sequence, so the second run must repeat the first draw by
    // draw.
    SetRandomSeed(5);
    for (int i = 0; i < 1000; ++i) ASSERT_EQ(Random(7), first[static_cast<size_t>(i)]);
    for (int i = 0; i < 1000; ++i) {
        const double r = Random();
        ASSERT_GE(r, 0.0);
        ASSERT_LT(r, 1.0);
    }
}

}  // namespace
}  // namespace zevo
