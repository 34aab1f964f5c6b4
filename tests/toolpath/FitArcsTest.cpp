/*
 * Runs FitArcsToPolylines over small generated contours and checks the records it writes. Most
 * tests build points with ArcPoints and pass them to Fit, which writes a source file, runs the
 * fitting and reads the target back. The result form comes from the mode argument, and the feed
 * tests also depend on the arc-fit section of the parameter store. The fixture therefore loads
 * that store and sets its defaults before each test, and a test that needs another setting must
 * write the section before it calls Fit. The last two tests call the functions directly.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <vector>

#include "core/CheckedFiles.h"
#include "core/ParamStore.h"
#include "core/ToolRecord.h"
#include "core/VectorRecords.h"
#include "support/TestSupport.h"
#include "support/VectorFiles.h"
#include "toolpath/ArcFitting.h"

namespace zevo {
namespace {

class FitArcsTest : public test::ProgramFolderTest {
protected:
    void SetUp() override {
        ProgramFolderTest::SetUp();
        LoadOrSaveParamStore(true);
        SetAllParamDefaults();
    }
    void TearDown() override {
        ResetParamStore();
        ProgramFolderTest::TearDown();
    }
};

// The default sweep limit is a full turn, so a test that does not pass its own limit sees arcs
// ended by the fitting rules and not by the limit.
constexpr double kPi = std::numbers::pi;
constexpr float kTwoPi = static_cast<float>(2 * kPi);

// A contour start and points on the circle about (cx, cy) from angle a0 to a1 (degrees) in
// steps of step degrees.
std::vector<TVectorRecord> ArcPoints(double cx, double cy, double r, double a0, double a1, double step,
                                     uint8_t startOp = op::ContourStart) {
    std::vector<TVectorRecord> rec;
    // Rounding absorbs the error of the division, so 0 to 90 degrees in steps of 2 gives n = 45
    // and 46 points. The step must be positive, since the direction comes from the sign of a1 -
    // a0. The span must be at least half a step, because n is a divisor in the loop.
    const int n = static_cast<int>(std::lround(std::fabs(a1 - a0) / step));
    for (int i = 0; i <= n; ++i) {
        // Each angle is computed from the index and not by adding steps, so errors do not add up
        // and the last point lands on a1.
        const double a = (a0 + (a1 - a0) * i / n) * kPi / 180;
        rec.push_back({i == 0 ? startOp : op::Point, static_cast<float>(cx + r * std::cos(a)),
                       static_cast<float>(cy + r * std::sin(a)), 0});
    }
    return rec;
}

// The parameter order differs from that of FitArcsToPolylines, which takes the radius before the
// tolerance and the sweep. The three are floats, so a swap would still compile.
std::vector<TVectorRecord> Fit(const std::string& in, const std::vector<TVectorRecord>& src, int mode,
                               float tolerance = 0.01f, float maxSweep = kTwoPi, float maxRadius = 10000) {
    test::WriteRecordFile(in, src);
    const std::string out = in + ".out";
    FitArcsToPolylines(in, out, mode, maxRadius, tolerance, maxSweep);
    return test::ReadRecordFile(out);
}

int CountOp(const std::vector<TVectorRecord>& r, uint8_t o) {
    int n = 0;
    for (const auto& x : r) n += x.Op == o;
    return n;
}

TEST_F(FitArcsTest, QuarterCircleInFormOneIsOneCentreRecordAndItsEndPoint) {
    const auto out = Fit(Path("q.TMP"), ArcPoints(0, 0, 10, 0, 90, 2), 1);
    ASSERT_EQ(out.size(), 3u);
    EXPECT_EQ(out[0].Op, op::ContourStart);
    // The unary plus hands the macro a copy of the value, so no reference is bound to the record's
    // member.
    EXPECT_FLOAT_EQ(+out[0].X, 10);
    EXPECT_EQ(out[1].Op, op::CentreArc);
    EXPECT_NEAR(+out[1].X, 0, 1e-3);
    EXPECT_NEAR(+out[1].Y, 0, 1e-3);
    // In form 1 Z carries the direction of turn: 1 for this counter-clockwise arc, 0 for the
    // clockwise one in the next test.
    EXPECT_EQ(+out[1].Z, 1.0f);
    EXPECT_EQ(out[2].Op, op::Point);
    EXPECT_NEAR(+out[2].X, 0, 1e-5);
    EXPECT_NEAR(+out[2].Y, 10, 1e-5);
    EXPECT_EQ(CalcErrorCode, 0);
}

TEST_F(FitArcsTest, ClockwiseArcInFormOneHasZeroAndFormTwoTheSignedSweep) {
    const auto cw = ArcPoints(0, 0, 10, 90, 0, 2);
    const auto one = Fit(Path("a.TMP"), cw, 1);
    ASSERT_EQ(one.size(), 3u);
    EXPECT_EQ(+one[1].Z, 0.0f);
    const auto two = Fit(Path("b.TMP"), cw, 2);
    ASSERT_EQ(two.size(), 3u);
    EXPECT_EQ(two[1].Op, op::CentreArc);
    // From 90 down to 0 degrees the sweep is a quarter turn in radians with a negative sign, about
    // -1.5708.
    EXPECT_NEAR(+two[1].Z, -kPi / 2, 1e-4);
}

TEST_F(FitArcsTest, HalfCircleWithQuarterMaximumGivesTwoCentreRecordsWithAPointBetween) {
    // The 180 degrees are 60 steps of 3, so the quarter-turn limit falls exactly on the source
    // point at 90 degrees. That is why the point between the arcs can be expected at (0, 10).
    const auto out = Fit(Path("h.TMP"), ArcPoints(0, 0, 10, 0, 180, 3), 1, 0.01f, static_cast<float>(kPi / 2));
    ASSERT_EQ(test::OpsOf(out), (std::vector<uint8_t>{op::ContourStart, op::CentreArc, op::Point, op::CentreArc,
                                                      op::Point}));
    EXPECT_NEAR(+out[2].X, 0, 1e-4);
    EXPECT_NEAR(+out[2].Y, 10, 1e-4);
    EXPECT_NEAR(+out[4].X, -10, 1e-4);
}

// A run ends once the chord to the point before the newest shrinks: the point that turned
// back is the last of the run, so an arc sweeps at most half a turn and one step.
TEST_F(FitArcsTest, FullCircleInFormZeroBecomesArcsOfAtMostHalfATurnAndAStep) {
    const auto out = Fit(Path("c.TMP"), ArcPoints(5, 5, 20, 0, 360, 5), 0, 0.05f);
    // With steps of 5 degrees one arc covers at most 185 degrees, so a turn of 360 needs at least
    // two.
    EXPECT_GE(CountOp(out, op::Arc), 2);
    for (size_t i = 0; i < out.size(); ++i) {
        if (out[i].Op != op::Arc) continue;
        // In form 0 the arc record holds the radius in X, the start angle in Y and the signed
        // sweep in Z, both in radians. It has no centre, so the checks below use the known centre
        // (5, 5).
        EXPECT_NEAR(+out[i].X, 20, 1e-3);
        EXPECT_LE(std::fabs(+out[i].Z), kPi + 5 * kPi / 180 + 1e-6);
        // A fatal check, because the lines after it read the record that follows the arc.
        ASSERT_LT(i + 1, out.size());
        EXPECT_EQ(out[i + 1].Op, op::Point);
        // The arc's end lies on the point after it.
        const double a = out[i].Y + out[i].Z;
        EXPECT_NEAR(5 + 20 * std::cos(a), +out[i + 1].X, 0.01);
        EXPECT_NEAR(5 + 20 * std::sin(a), +out[i + 1].Y, 0.01);
    }
    EXPECT_NEAR(+out.back().X, 25, 1e-4);
    EXPECT_NEAR(+out.back().Y, 5, 1e-4);
}

TEST_F(FitArcsTest, StraightPointsStayAndOtherRecordsPassUnchanged) {
    const std::vector<TVectorRecord> src = {{op::PenChange, 3, 0, 0}, {op::ContourStart, 0, 0, 0},
                                            {op::Point, 1, 0, 0},      {op::Point, 2, 0, 0},
                                            {op::PathEnd, 0, 0, 0}};
    const auto out = Fit(Path("s.TMP"), src, 1);
    ASSERT_EQ(out.size(), src.size());
    for (size_t i = 0; i < src.size(); ++i) {
        EXPECT_EQ(out[i].Op, src[i].Op);
        EXPECT_EQ(+out[i].X, +src[i].X);
    }
}

TEST_F(FitArcsTest, RightAngleBetweenTwoArcsIsNotBridgedUnlessBitSix) {
    // Two quarter circles meeting at a right-angled corner at (10, 0).
    // The first runs clockwise about the origin down to (10, 0), arriving downwards; the
    // second leaves (10, 0) to the right, counter-clockwise about (10, 10).
    auto src = ArcPoints(0, 0, 10, 90, 0, 3);
    const auto second = ArcPoints(10, 10, 10, 270, 360, 3);
    // The second arc's first record is skipped: it repeats (10, 0), and its ContourStart would
    // separate the arcs, so that the corner inside one contour would not be tested.
    src.insert(src.end(), second.begin() + 1, second.end());
    const auto out = Fit(Path("k.TMP"), src, 1);
    ASSERT_EQ(CountOp(out, op::CentreArc), 2);
    bool cornerKept = false;
    for (const auto& r : out) cornerKept |= r.Op == op::Point && std::fabs(r.X - 10) < 1e-4 && std::fabs(r.Y) < 1e-4;
    EXPECT_TRUE(cornerKept);
}

TEST_F(FitArcsTest, FeedModeGivesTheInterpolatedPercentOfBaseFeed) {
    TArcFitSettings s{};
    // The section is read first and written back whole, so the other settings keep their defaults.
    ReadParamSection(kArcFitSection, &s, sizeof s);
    s.WriteFeedRecords = 1;
    WriteParamSection(kArcFitSection, &s, sizeof s);
    auto src = ArcPoints(0, 0, 8, 0, 60, 3);
    src.push_back({op::Point, -20, 4, 0});  // a corner: the run ends, this point is at full feed
    const auto out = Fit(Path("f.TMP"), src, kArcFeedMode | 1);
    std::vector<float> feeds;
    for (const auto& r : out)
        if (r.Op == op::ToolFeed) feeds.push_back(+r.X);
    // One feed record belongs to the arc run and one restores the full feed for the corner point.
    ASSERT_EQ(feeds.size(), 2u);
    EXPECT_FLOAT_EQ(feeds[0], 3.6f);  // 36 % of 10 at radius 8
    EXPECT_FLOAT_EQ(feeds[1], 10.0f);
    EXPECT_EQ(CountOp(out, op::CentreArc), 0);
    // The source has 22 records: 21 from the arc and the corner. Feed mode keeps the points
    // although the mode also asks for form 1, so everything but the contour start is still a
    // Point.
    EXPECT_EQ(CountOp(out, op::Point), static_cast<int>(src.size()) - 1);
}

TEST_F(FitArcsTest, WithoutWriteFeedRecordsNoFeedRecordIsAdded) {
    const auto out = Fit(Path("f.TMP"), ArcPoints(0, 0, 3, 0, 60, 3), kArcFeedMode | 1);
    EXPECT_EQ(CountOp(out, op::ToolFeed), 0);
    // 60 degrees in steps of 3 give 20 intervals and so 21 records, the same number as in the
    // source.
    EXPECT_EQ(out.size(), 21u);
}

TEST_F(FitArcsTest, FormSevenResamplesAndKeepsTheStartAndEnd) {
    auto src = ArcPoints(0, 0, 10, 0, 90, 2);
    for (auto& r : src) r.Z = 0;
    const auto out = Fit(Path("r.TMP"), src, 135);
    ASSERT_GE(out.size(), 3u);
    EXPECT_EQ(out.front().Op, op::ContourStart);
    // The number of resampled points is left open. What counts is that each lies on the circle
    // about the origin, so its distance from there is the radius.
    for (size_t i = 1; i < out.size(); ++i) {
        EXPECT_EQ(out[i].Op, op::Point);
        EXPECT_NEAR(std::hypot(+out[i].X, +out[i].Y), 10, 1e-3);
    }
    EXPECT_NEAR(+out.back().Y, 10, 1e-5);
}

TEST_F(FitArcsTest, ThreeDPointsOfOneDepthFitAndADepthChangeStartsANewRun) {
    auto src = ArcPoints(0, 0, 10, 0, 90, 2);
    // Records 1 to 19 lie at depth -1 and 20 to 45 at -2. The points still follow one circle, so
    // the depth change alone accounts for the second arc.
    for (size_t i = 1; i < src.size(); ++i) {
        src[i].Op = op::Point3D;
        src[i].Z = i < 20 ? -1.0f : -2.0f;
    }
    const auto out = Fit(Path("z.TMP"), src, 1);
    EXPECT_EQ(CountOp(out, op::CentreArc), 2);
    for (const auto& r : out) {
        if (r.Op == op::Point3D) {
            EXPECT_TRUE(+r.Z == -1.0f || +r.Z == -2.0f);
        }
    }
}

TEST_F(FitArcsTest, AnEmptyOrMissingSourceWritesNoTarget) {
    // Called directly because Fit would create the source file first.
    FitArcsToPolylines(Path("missing.TMP"), Path("out.TMP"), 1, 10000, 0.01f, kTwoPi);
    EXPECT_FALSE(test::PosixFileExists(Path("out.TMP")));
    test::WriteFileBytes(Path("empty.TMP"), {});
    FitArcsToPolylines(Path("empty.TMP"), Path("out.TMP"), 1, 10000, 0.01f, kTwoPi);
    EXPECT_FALSE(test::PosixFileExists(Path("out.TMP")));
}

TEST_F(FitArcsTest, SizeClassFactor) {
    // Each class includes its lower bound: 4.9 gives 1.2 and 5 gives 1.5. The odd inputs behave as
    // if the radius were cut to a whole number: -0.5 counts as 0 and gives 1.2, while -1.5, NAN
    // and 1e30 get the largest factor, 8.
    const struct {
        float radius, factor;
    } cases[] = {{0, 1.2f},     {4.9f, 1.2f}, {5, 1.5f},   {49.9f, 1.5f}, {50, 2},   {249.9f, 2},
                 {250, 4},      {999, 4},     {1000, 6},   {4999.5f, 6},  {5000, 8}, {-0.5f, 1.2f},
                 {-1.5f, 8},    {NAN, 8},     {1e30f, 8}};
    for (const auto& c : cases) EXPECT_EQ(GetSizeClassFactor(c.radius), c.factor) << c.radius;
}

}  // namespace
}  // namespace zevo
