#include "reliefpatterns/WeaveTool.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "core/QuietFiles.h"
#include "core/RandomGenerator.h"
#include "reliefpatterns/WeavePath.h"
#include "core/WorkFiles.h"
#include "support/ReliefTestFiles.h"
#include "support/TestSupport.h"
#include "support/VectorFiles.h"

namespace zevo {
namespace {

TVectorRecord R(uint8_t o, float x, float y) { return TVectorRecord{o, x, y, 0}; }

// The Z of the generated path where it passes the plane point (x, y) (the highest of the
// points within tolerance); NaN when it never does.
float ZNear(const std::vector<TVectorRecord>& out, float x, float y, float tolerance = 0.3f) {
    float z = NAN;
    for (const TVectorRecord& r : out)
        if (std::hypot(r.X - x, r.Y - y) <= tolerance && (std::isnan(z) || std::fabs(r.Z) > std::fabs(z))) z = r.Z;
    return z;
}

class WeaveToolTest : public test::ProgramFolderTest {};

TEST_F(WeaveToolTest, OneStrandAtHalfLengthRisesToTheLiftWithAFlatTopOfTheInsideLength) {
    std::vector<TVectorRecord> strands = {R(11, 0, 0), R(10, 100, 0)};
    TWeaveParams p;
    p.WeaveKind = 0;
    p.CrossShape = 0;
    p.RunOutEnds = 0;
    const float h0 = 2.0f;
    std::vector<TVectorRecord> out;
    GenerateWeavePath(strands, p, h0, 40, out);
    ASSERT_EQ(ReliefStatus, 0);
    const float lift = h0 * (p.CrossHeight - 1.0f);
    float top = -1e9f, topFrom = 1e9f, topTo = -1e9f;
    for (const TVectorRecord& r : out) top = std::max<float>(top, +r.Z);
    EXPECT_NEAR(top, lift, 1e-4);
    for (const TVectorRecord& r : out)
        if (std::fabs(r.Z - lift) < 1e-4)
            topFrom = std::min<float>(topFrom, +r.X), topTo = std::max<float>(topTo, +r.X);
    EXPECT_NEAR(topFrom, 50.0f - p.CrossInside / 2, 1e-3);
    EXPECT_NEAR(topTo, 50.0f + p.CrossInside / 2, 1e-3);
    // Flat outside the zone, rising on its left flank, falling on its right one.
    for (const TVectorRecord& r : out) {
        if (r.X <= 40.0f || r.X >= 60.0f) {
            EXPECT_NEAR(+r.Z, 0.0f, 1e-4) << +r.X;
        }
        EXPECT_GE(+r.Z, -1e-4f);
    }
    std::vector<TVectorRecord> left;
    for (const TVectorRecord& r : out)
        if (r.X > 40.0f && r.X < 49.5f) left.push_back(r);
    ASSERT_GT(left.size(), 20u);
    for (size_t i = 1; i < left.size(); ++i) EXPECT_GE(+left[i].Z, left[i - 1].Z - 1e-5f);
}

TEST_F(WeaveToolTest, StatusesOfTheGenerator) {
    struct Case {
        const char* name;
        std::vector<TVectorRecord> strands;
        int32_t kind;
        int32_t ends;
        int32_t status;
    };
    const Case cases[] = {
        {"half length on two contours", {R(11, 0, 0), R(10, 10, 0), R(11, 0, 5), R(10, 10, 5)}, 0, 3, 3},
        {"one record", {R(11, 0, 0)}, 2, 3, 2},
        {"no crossing and no run-out still has plain ends", {R(11, 0, 0), R(10, 10, 0)}, -1, 0, 0},
        {"no entry at all: a strand without length", {R(11, 3, 3), R(10, 3, 3)}, -1, 0, 1105},
    };
    for (const Case& c : cases) {
        std::vector<TVectorRecord> s = c.strands, out;
        TWeaveParams p;
        p.WeaveKind = c.kind;
        p.RunOutEnds = c.ends;
        GenerateWeavePath(s, p, 1.0f, 40, out);
        EXPECT_EQ(ReliefStatus, c.status) << c.name;
    }
}

TEST_F(WeaveToolTest, CrossingStrandsPassOverAndUnderByTheirOrder) {
    struct Case {
        const char* name;
        std::vector<TVectorRecord> strands;
        int32_t shape;
        float firstX, firstY, secondX, secondY;  // where the first and the later pass cross
        float firstSign;
    };
    const Case cases[] = {
        // Two strands crossing at (50, 0): the one listed first passes over with shape 0.
        {"two strands, first over",
         {R(11, 0, 0), R(10, 100, 0), R(11, 50, -50), R(10, 50, 50)},
         0,
         50,
         -0.0f,
         50,
         0,
         1},
        {"two strands, first under", {R(11, 0, 0), R(10, 100, 0), R(11, 50, -50), R(10, 50, 50)}, 1, 50, 0, 50, 0, -1},
    };
    for (const Case& c : cases) {
        std::vector<TVectorRecord> s = c.strands, out;
        TWeaveParams p;
        p.WeaveKind = 2;
        p.CrossShape = c.shape;
        p.RunOutEnds = 0;
        GenerateWeavePath(s, p, 1.0f, 40, out);
        ASSERT_EQ(ReliefStatus, 0) << c.name;
        const float lift = 0.7f;
        // The first strand's records come first in the output.
        float firstZ = NAN, laterZ = NAN;
        bool secondStrand = false;
        for (size_t i = 1; i < out.size(); ++i) {
            if (out[i].Op == op::RapidMove) secondStrand = true;
            if (std::hypot(out[i].X - c.firstX, out[i].Y - c.firstY) < 0.6f)
                (secondStrand ? laterZ : firstZ) = out[i].Z;
        }
        EXPECT_NEAR(firstZ, c.firstSign * lift, 1e-3) << c.name;
        EXPECT_NEAR(laterZ, -c.firstSign * lift, 1e-3) << c.name;
    }
}

TEST_F(WeaveToolTest, AFigureEightPassesOverFirstAndUnderAtItsLaterPass) {
    // A loop from (0, 0) over (40, 20) and (40, -20) back through the crossing at (20, 0).
    std::vector<TVectorRecord> s = {R(11, 0, -10), R(10, 40, 10), R(10, 40, -10), R(10, 0, 10)}, out;
    TWeaveParams p;
    p.WeaveKind = 2;
    p.CrossShape = 0;
    p.RunOutEnds = 0;
    p.CrossWidth = 8;
    GenerateWeavePath(s, p, 1.0f, 40, out);
    ASSERT_EQ(ReliefStatus, 0);
    float first = NAN, later = NAN;
    for (const TVectorRecord& r : out)
        if (std::hypot(r.X - 20, r.Y) < 0.6f) (std::isnan(first) || r.Z * first > 0 ? first : later) = r.Z;
    EXPECT_NEAR(first, 0.7f, 1e-3);
    EXPECT_NEAR(later, -0.7f, 1e-3);
}

TEST_F(WeaveToolTest, AZoneWithoutFlankLengthBecomesAStep) {
    std::vector<TVectorRecord> s = {R(11, 0, 0), R(10, 100, 0)}, out;
    TWeaveParams p;
    p.WeaveKind = 0;
    p.CrossShape = 0;
    p.RunOutEnds = 0;
    p.CrossWidth = 10;
    p.CrossInside = 10;
    GenerateWeavePath(s, p, 1.0f, 40, out);
    ASSERT_EQ(ReliefStatus, 0);
    for (const TVectorRecord& r : out) ASSERT_TRUE(std::isfinite(+r.Z));
    // The raised part is a separate path from 45 to 55.
    int starts = 0;
    for (const TVectorRecord& r : out)
        if (r.Op == op::ContourStart) ++starts;
    EXPECT_EQ(starts, 3);
    // It starts at 45 and ends at 55 at full lift.
    std::vector<float> raised;
    for (const TVectorRecord& r : out)
        if (r.Op == op::Point3D && std::fabs(r.Z - 0.7f) < 1e-4f) raised.push_back(+r.X);
    ASSERT_EQ(raised.size(), 2u);
    EXPECT_NEAR(raised[0], 45.0f, 1e-4);
    EXPECT_NEAR(raised[1], 55.0f, 1e-4);
}

TEST_F(WeaveToolTest, RunOutsOfAShortStrandAreCutToHalfItsLength) {
    std::vector<TVectorRecord> s = {R(11, 0, 0), R(10, 10, 0)}, out;
    TWeaveParams p;
    p.WeaveKind = -1;
    p.RunOutEnds = 3;
    p.RunOutShape = kWeaveLinear;
    GenerateWeavePath(s, p, 1.0f, 40, out);
    ASSERT_EQ(ReliefStatus, 0);
    // The start dips to the strand height; each flank covers half the strand (5 of its 15
    // mm), so the start flank reaches 2/3 of the depth at the middle and the end flank,
    // read from its far end, 1/3 at the strand's end.
    EXPECT_NEAR(+out.front().Z, 0.0f, 1e-6);
    EXPECT_NEAR(+out[1].Z, -1.0f, 1e-6);
    EXPECT_NEAR(ZNear(out, 5, 0, 0.01f), -2.0f / 3.0f, 0.01f);
    EXPECT_NEAR(+out.back().Z, -1.0f / 3.0f, 0.01f);
    for (const TVectorRecord& r : out) EXPECT_LE(+r.Z, 1e-5f);
}

// The crossing search through the grid gives the entries of the plain search over all
// pairs, in the same order.
TEST_F(WeaveToolTest, TheGridSearchKeepsTheOrderOfThePairSearch) {
    SetRandomSeed(7);
    std::vector<TVectorRecord> s;
    for (int i = 0; i < 400; ++i)
        s.push_back(R(i % 37 == 0 ? 11 : 10, static_cast<float>(Random() * 100), static_cast<float>(Random() * 100)));
    bool several = false;
    SetWeavePathLengths(s, several);
    std::vector<TWeaveEntry> grid;
    ASSERT_TRUE(FindWeaveCrossings(s, 2, grid));
    std::vector<TWeaveEntry> plain;
    bool over = true;
    for (size_t i = 1; i + 3 <= s.size(); ++i) {
        if (s[i].Op == op::ContourStart) continue;
        for (size_t j = i + 2; j < s.size(); ++j) {
            if (s[j].Op == op::ContourStart) continue;
            const double px = s[i - 1].X, py = s[i - 1].Y, dx = s[i].X - px, dy = s[i].Y - py;
            const double qx = s[j - 1].X, qy = s[j - 1].Y, ex = s[j].X - qx, ey = s[j].Y - qy;
            const double den = dx * ey - dy * ex;
            if (den == 0) continue;
            const double t = ((qx - px) * ey - (qy - py) * ex) / den, u = ((qx - px) * dy - (qy - py) * dx) / den;
            if (t < 0 || t > 1 || u < 0 || u > 1 || (t <= 1e-9 && u >= 1 - 1e-9)) continue;
            plain.push_back({over ? kWeaveOver : kWeaveUnder, static_cast<float>(s[i - 1].Z + t * std::hypot(dx, dy))});
            plain.push_back({over ? kWeaveUnder : kWeaveOver, static_cast<float>(s[j - 1].Z + u * std::hypot(ex, ey))});
            over = !over;
        }
    }
    ASSERT_GT(plain.size(), 100u);
    ASSERT_EQ(grid.size(), plain.size());
    for (size_t k = 0; k < plain.size(); ++k) {
        EXPECT_EQ(+grid[k].Type, +plain[k].Type) << k;
        EXPECT_EQ(+grid[k].Distance, +plain[k].Distance) << k;
    }
}

// The whole computation: the hump of one strand stamped into a 16-bit relief with the
// strand's cross-section at the base height, merged by maximum.
TEST_F(WeaveToolTest, TheHumpIsStampedIntoTheRelief) {
    TReliefHeader h = test::Relief16Header(21, 101);
    test::WriteReliefFile(Path(kReliefWorkFile), h, std::vector<int16_t>(21 * 101, 0));
    test::WriteRecordFile(Path(kActiveObjectsFile), {R(11, 0, 10), R(10, 100, 10)});
    // A strand 1 mm high at its centre line, falling to 0 at 1 mm from it.
    test::WriteRecord2DFile(Path("STRAND.PLI"), {{11, 0, 1}, {10, 1, 0}});
    TWeaveParams p;
    p.WeaveKind = 0;
    p.CrossShape = 0;
    p.RunOutEnds = 0;
    ComputeWeave(Path("STRAND.PLI"), p, 0.5f, 1, false);
    ASSERT_EQ(ReliefStatus, 0);
    const std::vector<int16_t> cells = test::ReadReliefCells(Path(kReliefWorkFile));
    auto at = [&](int x, int y) { return cells[static_cast<size_t>(20 - y) * 101 + static_cast<size_t>(x)]; };
    EXPECT_NEAR(at(50, 10), 220, 1) << "base 0.5 + strand 1 + lift 0.7";
    EXPECT_NEAR(at(20, 10), 150, 1) << "base 0.5 + strand 1";
    EXPECT_EQ(at(50, 14), 0) << "beyond the strand's half-width";
}

// The same on a float relief: the strand height is the profile's first maximum, the paths
// are stamped with the profile points.
TEST_F(WeaveToolTest, TheHumpIsStampedIntoAFloatRelief) {
    TReliefHeader h = test::FloatReliefHeader(21, 101, 0.0f, 1.0f);
    h.Title = "F";
    test::WriteFloatReliefFile(Path(kFloatReliefWorkFile), h, std::vector<float>(21 * 101, 0.0f));
    FloatReliefMode = 1;
    test::WriteRecordFile(Path(kActiveObjectsFile), {R(11, 0, 10), R(10, 100, 10)});
    test::WriteRecord2DFile(Path("STRAND.PLI"), {{11, 0, 1}, {10, 0.5f, 1}, {10, 1.5f, 0}});
    TWeaveParams p;
    p.WeaveKind = 0;
    p.CrossShape = 0;
    p.RunOutEnds = 0;
    ComputeWeave(Path("STRAND.PLI"), p, 0.5f, 1, false);
    ASSERT_EQ(ReliefStatus, 0);
    const std::vector<float> cells = test::ReadFloatReliefCells(Path(kFloatReliefWorkFile));
    auto at = [&](int x, int y) { return cells[static_cast<size_t>(20 - y) * 101 + static_cast<size_t>(x)]; };
    EXPECT_NEAR(at(50, 10), 2.2f, 0.01f) << "base 0.5 + strand 1 + lift 0.7";
    EXPECT_NEAR(at(20, 10), 1.5f, 0.01f) << "base 0.5 + strand 1";
    EXPECT_FLOAT_EQ(at(50, 14), 0.0f) << "beyond the strand's half-width";
}

TEST_F(WeaveToolTest, StrandHeightIsTheFirstMaximumOfTheProfile) {
    const TProfilePoint rising[] = {{11, 0, 0.0f}, {10, 1, 0.5f}, {10, 2, 0.8f}, {10, 3, 0.2f}, {10, 4, 0.9f}};
    EXPECT_FLOAT_EQ(StrandHeightFromPoints(rising, 5), 0.0f);
    const TProfilePoint falling[] = {{11, 0, 1.0f}, {10, 1, 1.5f}, {10, 2, 0.5f}};
    EXPECT_FLOAT_EQ(StrandHeightFromPoints(falling, 3), 1.5f);
}

}  // namespace
}  // namespace zevo
