#include <gtest/gtest.h>

#include <cmath>

#include "support/ContourFiles.h"
#include "core/CheckedFiles.h"
#include "core/WorkFiles.h"
#include "support/TestSupport.h"
#include "toolpath/OffsetEngine.h"
#include "toolpath/OffsetResult.h"

namespace zevo {
namespace {

using test::Contour;
using test::ReadRecords;

constexpr float kDeg = static_cast<float>(M_PI / 180);

using OffsetResultTest = test::ProgramFolderTest;

TEST_F(OffsetResultTest, ToleranceIsTheLargestOfItsRules) {
    TWorldRect small, large;
    small.X2 = 50;
    small.Y2 = 20;
    large.X2 = 100;
    large.Y2 = 300;
    EXPECT_FLOAT_EQ(OffsetTolerance(small, 0), 0.03f);
    EXPECT_FLOAT_EQ(OffsetTolerance(large, 0), 0.15f);
    EXPECT_FLOAT_EQ(OffsetTolerance(small, 0.1f), 0.11f);
    EXPECT_FLOAT_EQ(OffsetTolerance(small, 3), 3.15f);
    EXPECT_FLOAT_EQ(OffsetToleranceNoExtents(0.01f), 0.03f);
    EXPECT_FLOAT_EQ(OffsetToleranceNoExtents(0.1f), 0.11f);
}

TEST_F(OffsetResultTest, AnInwardSquareEndsOnItsMitrePoints) {
    test::WriteContours(Path("in.TMP"), {test::Square(0, 0, 10)});
    CalcErrorCode = 0;
    OffsetContours("in.TMP", 0, 1.05f, 10 * kDeg, static_cast<float>(M_PI));
    OffsetAndConnect("", "out.TMP", 0, 1.05f, 1.0f, 0, 0x8000);
    ASSERT_EQ(CalcErrorCode, 0);
    const std::vector<TVectorRecord> out = ReadRecords(Path("out.TMP"));
    ASSERT_EQ(out.size(), 5u);
    const double corners[4][2] = {{1, 1}, {9, 1}, {9, 9}, {1, 9}};
    for (int i = 0; i < 4; ++i) {
        EXPECT_NEAR(+out[i].X, corners[i][0], 0.003) << i;
        EXPECT_NEAR(+out[i].Y, corners[i][1], 0.003) << i;
        EXPECT_EQ(+out[i].Z, 0.0f);
    }
    EXPECT_EQ(out[0].Op, op::ContourStart);
    EXPECT_EQ(+out[4].X, +out[0].X);
    EXPECT_EQ(+out[4].Y, +out[0].Y);
}

TEST_F(OffsetResultTest, StartEachZeroPassesThePointsBelowTheRadius) {
    // Sharp concave corners (beyond pi / 5) keep their way into the source corner.
    test::WriteContours(Path("in.TMP"), {test::Square(0, 0, 10)});
    CalcErrorCode = 0;
    OffsetContours("in.TMP", 0, 1.05f, 10 * kDeg, static_cast<float>(M_PI / 5));
    WriteOffsetResult("", "each1.TMP", 0, 1.05f, 1.0f, 0, 1, 0x8000, 1);
    WriteOffsetResult("", "each0.TMP", 0, 1.05f, 1.0f, 0, 0, 0x8000, 1);
    // At the radius only: every record lies on the radius (Z 1).
    const std::vector<TVectorRecord> radius = ReadRecords(Path("each1.TMP"));
    ASSERT_FALSE(radius.empty());
    for (const TVectorRecord& r : radius) EXPECT_FLOAT_EQ(+r.Z, 1.0f);
    // With the pass-through points the path reaches the source corners (Z 0).
    int corners = 0;
    for (const TVectorRecord& r : ReadRecords(Path("each0.TMP")))
        if (+r.Z < 0.01f) {
            ++corners;
            EXPECT_NEAR(std::fmod(+r.X + 0.5, 10.0), 0.5, 0.003);
            EXPECT_NEAR(std::fmod(+r.Y + 0.5, 10.0), 0.5, 0.003);
        }
    EXPECT_GE(corners, 4);
}

TEST_F(OffsetResultTest, TheCornerFileHoldsTheOffsetBetweenTheRadiusNormals) {
    test::WriteContours(Path("in.TMP"), {test::Square(0, 0, 10)});
    CalcErrorCode = 0;
    OffsetContours("in.TMP", 0, 1.05f, 10 * kDeg, static_cast<float>(M_PI));
    OffsetToCornerFile(0, 0x8000, 1, 1.05f, 1.0f, 0.8f);
    ASSERT_EQ(CalcErrorCode, 0);
    EXPECT_TRUE(ReadRecords(Path(kScratchFile)).empty());
    // Four pieces at 0.8 between the normals through the mitre points at 1, chained.
    const std::vector<Contour> out = test::ReadContours(Path("VekAR12.TMP"));
    ASSERT_EQ(out.size(), 1u);
    ASSERT_EQ(out[0].size(), 9u);
    const double expect[8][2] = {{1, 0.8}, {9, 0.8}, {9.2, 1}, {9.2, 9}, {9, 9.2}, {1, 9.2}, {0.8, 9}, {0.8, 1}};
    for (int i = 0; i < 8; ++i) {
        EXPECT_NEAR(out[0][i].x, expect[i][0], 0.004) << i;
        EXPECT_NEAR(out[0][i].y, expect[i][1], 0.004) << i;
    }
}

// Stretches written as records: each list begins with op 11.
std::vector<TVectorRecord> Stretches(const std::vector<Contour>& pieces) {
    std::vector<TVectorRecord> r;
    for (const Contour& c : pieces)
        for (size_t i = 0; i < c.size(); ++i)
            r.push_back({static_cast<uint8_t>(i == 0 ? 11 : 10), static_cast<float>(c[i].x), static_cast<float>(c[i].y), 1.0f});
    return r;
}

TEST_F(OffsetResultTest, ConnectWritesClosedStretchesFirstThenChains) {
    const std::vector<Contour> pieces = {
        {{0, 10}, {0, 0}},                 // 0: chain A, third
        {{20, 0}, {30, 0}, {30, 10}, {20, 0.0005}},  // 1: closed already (within 0.001)
        {{0, 0}, {10, 0}},                 // 2: chain A, first piece by distance
        {{10, 10}, {0, 10}},               // 3
        {{10, 0}, {10, 10}},               // 4
        {{50, 0}, {60, 0}},                // 5: chain B, gap above the tolerance
        {{60, 0.5}, {50, 0.5}},            // 6
        {{7, 7}},                          // a single record: dropped
    };
    test::WriteRecords(Path("pieces.TMP"), Stretches(pieces));
    CalcErrorCode = 0;
    ConnectOffsetPieces("pieces.TMP", "joined.TMP", 0, 0.1f);
    EXPECT_EQ(CalcErrorCode, 0);
    const std::vector<TVectorRecord> out = ReadRecords(Path("joined.TMP"));
    for (const TVectorRecord& r : out) EXPECT_EQ(+r.Z, 0.0f);
    const std::vector<Contour> c = test::ReadContours(Path("joined.TMP"));
    ASSERT_EQ(c.size(), 3u);
    // The closed stretch as it was.
    ASSERT_EQ(c[0].size(), 4u);
    EXPECT_EQ(c[0][0].x, 20.0);
    // The first chain starts with piece 0 and follows the nearest starts: 0, 2, 4, 3;
    // its end meets its start, so nothing is added.
    const Contour chainA{{0, 10}, {0, 0}, {10, 0}, {10, 10}, {0, 10}};
    ASSERT_EQ(c[1].size(), chainA.size());
    for (size_t i = 0; i < chainA.size(); ++i) {
        EXPECT_EQ(c[1][i].x, chainA[i].x) << i;
        EXPECT_EQ(c[1][i].y, chainA[i].y) << i;
    }
    // The second pass joins across the gap of 0.5 and closes on the start; the start of
    // the piece across the gap is kept.
    const Contour chainB{{50, 0}, {60, 0}, {60, 0.5}, {50, 0.5}, {50, 0}};
    ASSERT_EQ(c[2].size(), chainB.size());
    for (size_t i = 0; i < chainB.size(); ++i) {
        EXPECT_EQ(c[2][i].x, chainB[i].x) << i;
        EXPECT_EQ(c[2][i].y, chainB[i].y) << i;
    }
}

TEST_F(OffsetResultTest, ConnectWithoutEnoughRecordsGives100) {
    test::WriteRecords(Path("pieces.TMP"), Stretches({{{0, 0}, {1, 0}}}));
    CalcErrorCode = 0;
    ConnectOffsetPieces("pieces.TMP", "joined.TMP", 0, 0.1f);
    EXPECT_EQ(CalcErrorCode, 100);
    EXPECT_TRUE(ReadRecords(Path("joined.TMP")).empty());
}

TEST_F(OffsetResultTest, ManyPiecesChainAsTheScanWould) {
    // 3,000 squares cut into four pieces each, the pieces shuffled over the file: every
    // square must come back whole, each chain starting with its first piece in the file.
    std::vector<Contour> pieces;
    for (int s = 0; s < 3000; ++s) {
        const double x = (s % 60) * 20, y = (s / 60) * 20;
        const Contour sq{{x, y}, {x + 10, y}, {x + 10, y + 10}, {x, y + 10}};
        for (int k = 0; k < 4; ++k) pieces.push_back({sq[k], sq[(k + 1) % 4]});
    }
    std::vector<Contour> shuffled(pieces.size());
    for (size_t i = 0; i < pieces.size(); ++i) shuffled[(i * 7919) % pieces.size()] = pieces[i];
    test::WriteRecords(Path("pieces.TMP"), Stretches(shuffled));
    CalcErrorCode = 0;
    ConnectOffsetPieces("pieces.TMP", "joined.TMP", 0, 0.1f);
    EXPECT_EQ(CalcErrorCode, 0);
    const std::vector<Contour> c = test::ReadContours(Path("joined.TMP"));
    ASSERT_EQ(c.size(), 3000u);
    for (const Contour& k : c) {
        ASSERT_EQ(k.size(), 5u);
        EXPECT_NEAR(std::fabs(test::SignedArea(k)), 100.0, 1e-6);
    }
}

}  // namespace
}  // namespace zevo
