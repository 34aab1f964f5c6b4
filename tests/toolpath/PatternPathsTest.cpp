// Spiral, radial and concentric pattern paths: counts, radii and heights of the records
// they append, refused parameters and failed writes.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "core/VectorRecords.h"
#include "platform/Files.h"
#include "support/TestSupport.h"
#include "support/VectorFiles.h"
#include "toolpath/PatternPaths.h"

namespace zevo {
namespace {

using Records = std::vector<TVectorRecord>;

constexpr float kDeg = static_cast<float>(M_PI / 180);

double RadiusOf(const TVectorRecord& r, double cx, double cy) { return std::hypot(r.X - cx, r.Y - cy); }

class PatternPathsTest : public test::ProgramFolderTest {
protected:
    void SetUp() override {
        ProgramFolderTest::SetUp();
        test::WriteRecordFile(Path("P.TMP"), {});
    }
    Records Written() { return test::ReadRecordFile(Path("P.TMP")); }
};

TEST_F(PatternPathsTest, RadialLinesRoundTheirCount) {
    EXPECT_FALSE(WriteRadialLinesPath(Path("P.TMP"), -1, false, 3, 4, 2, 10, -1, 0, 0, false));
    const Records r = Written();
    // 2 pi x 10 / 1 = 62.83: 63 lines, alternately out and in, after the move to (R1, 0).
    ASSERT_FALSE(r.empty());
    EXPECT_EQ(+r[0].Op, op::ContourStart);
    int outer = 0;
    for (const TVectorRecord& rec : r) outer += std::fabs(RadiusOf(rec, 3, 4) - 10) < 1e-4;
    EXPECT_EQ(outer, 63);
    const double step = 2 * M_PI / 63;
    for (size_t i = 1; i < r.size(); ++i) {
        EXPECT_EQ(+r[i].Op, op::Point);
        const double a = std::atan2(r[i].Y - 4, r[i].X - 3);
        const double k = (a < -1e-9 ? a + 2 * M_PI : a) / step;
        EXPECT_NEAR(k, std::round(k), 1e-4) << "record " << i << " off the line angles";
    }
}

TEST_F(PatternPathsTest, RadialLinesWithLiftAnd3D) {
    EXPECT_FALSE(WriteRadialLinesPath(Path("P.TMP"), -1, true, 0, 0, 1, 2, static_cast<float>(M_PI), 0.5f, 2, true));
    const Records r = Written();
    // Four lines, each starting with a move: out, in, out, in.
    const std::vector<std::vector<double>> expected = {{11, 1, 0, 0.5},  {12, 2, 0, 2},  {11, 0, 2, 2},
                                                       {12, 0, 1, 0.5}, {11, -1, 0, 0.5}, {12, -2, 0, 2},
                                                       {11, 0, -2, 2}, {12, 0, -1, 0.5}};
    ASSERT_EQ(r.size(), expected.size() + 1);  // after the first move, at (1, 0) and Z 0
    for (size_t i = 0; i < expected.size(); ++i) {
        const TVectorRecord& rec = r[i + 1];
        EXPECT_EQ(+rec.Op, expected[i][0]) << i;
        EXPECT_NEAR(+rec.X, expected[i][1], 1e-5) << i;
        EXPECT_NEAR(+rec.Y, expected[i][2], 1e-5) << i;
        EXPECT_NEAR(+rec.Z, expected[i][3], 1e-6) << i;
    }
}

// The circles from a start to an end radius: round(n) of them, one more when n is not
// whole, the first at half the step at least, the rest evenly to the end radius.
TEST_F(PatternPathsTest, ConcentricCircleRadii) {
    struct Case {
        const char* name;
        float from, to, step;
        std::vector<double> radii;
    };
    const Case cases[] = {
        {"0 to 10 by 3: n = 3.33", 0, 10, 3, {1.5, 1.5 + 8.5 / 3, 1.5 + 17.0 / 3, 10}},
        {"0 to 11.1 by 3: n = 3.7", 0, 11.1f, 3, {1.5, 3.9, 6.3, 8.7, 11.1}},
        {"0 to 9 by 3: n = 3", 0, 9, 3, {1.5, 5.25, 9}},
        {"inwards, 10 to 0 by 3", 10, 0, 3, {10, 10 - 10.0 / 3, 10 - 20.0 / 3, 0}},
        {"one circle: 2 to 2.2 by 1", 2, 2.2f, 1, {2.2}},
    };
    for (const Case& c : cases) {
        test::WriteRecordFile(Path("P.TMP"), {});
        EXPECT_FALSE(WriteConcentricCirclesPath(Path("P.TMP"), -1, false, 1, 1, c.from, c.to, 5 * kDeg, c.step, 0, 0,
                                                0, 0, 3));
        std::vector<double> radii;
        for (const TVectorRecord& rec : Written())
            if (rec.Op == op::ContourStart) radii.push_back(RadiusOf(rec, 1, 1));
        ASSERT_EQ(radii.size(), c.radii.size()) << c.name;
        for (size_t i = 0; i < radii.size(); ++i) EXPECT_NEAR(radii[i], c.radii[i], 1e-4) << c.name << " circle " << i;
    }
}

// A circle of 5-degree steps closes after 72 steps; an angle step too small for the radius
// is enlarged to a whole fraction of a turn; circles are joined radially (mode 0 starts at
// the centre), and Z goes evenly from the start to the end Z.
TEST_F(PatternPathsTest, ConcentricCirclePointsAndHeights) {
    EXPECT_FALSE(WriteConcentricCirclesPath(Path("P.TMP"), -1, true, 0, 0, 0, 9, 5 * kDeg, 3, 1, 3, 0, 0, 0));
    Records r = Written();
    ASSERT_EQ(r.size(), 1u + 3 * 73);
    EXPECT_EQ(+r[0].Op, op::ContourStart);
    EXPECT_EQ(+r[0].X, 0.0f);
    for (int c = 0; c < 3; ++c) {
        const TVectorRecord& first = r[1 + 73 * c];
        const TVectorRecord& last = r[73 * (c + 1)];
        EXPECT_EQ(+first.Op, op::Point3D);
        EXPECT_NEAR(+first.Z, 1.0 + c, 1e-6);
        EXPECT_NEAR(+last.X, +first.X, 1e-4);
        EXPECT_NEAR(+last.Y, 0, 1e-4);
    }
    test::WriteRecordFile(Path("P.TMP"), {});
    EXPECT_FALSE(WriteConcentricCirclesPath(Path("P.TMP"), -1, false, 0, 0, 0, 1.5f, 0.5f * kDeg, 3, 0, 0, 0, 0, 2));
    r = Written();
    // 0.5 degrees is below 0.025 / 1.5 rad: the step becomes 2 pi / trunc(2 pi x 60) = 2 pi / 376
    // (the circle's first point repeats the move and is dropped).
    ASSERT_EQ(r.size(), 1u + 376);
    EXPECT_NEAR(std::atan2(+r[1].Y, +r[1].X), 2 * M_PI / 376, 1e-5);
}

// Mode 1 enters the first circle with one point on its radius line, entry depth above the end Z.
TEST_F(PatternPathsTest, ConcentricCircleEntryPoint) {
    EXPECT_FALSE(WriteConcentricCirclesPath(Path("P.TMP"), -1, true, 0, 0, 2, 8, 5 * kDeg, 2, 4, 4, 45, 1, 1));
    const Records r = Written();
    ASSERT_GE(r.size(), 2u);
    EXPECT_EQ(+r[0].Op, op::Point3D);
    EXPECT_NEAR(+r[0].X, 2 - 0.5, 1e-6);  // a = min(2, tan 45 x 1 / 2)
    EXPECT_NEAR(+r[0].Z, 3, 1e-6);
    EXPECT_NEAR(+r[1].X, 2, 1e-6);
    EXPECT_NEAR(+r[1].Z, 4, 1e-6);
}

TEST_F(PatternPathsTest, HelixDescendsByItsPitchUntilTheLimit) {
    struct Case {
        const char* name;
        char mode;
        size_t circlePoints;
    };
    const Case cases[] = {{"helix", 'N', 0}, {"helix and a closing circle", 'J', 72}};
    for (const Case& c : cases) {
        test::WriteRecordFile(Path("P.TMP"), {});
        EXPECT_FALSE(WriteSpiralPath(Path("P.TMP"), c.mode, -1, 0, 0, 5, 5, 0, 5 * kDeg, 0, 2, 0, 3)) << c.name;
        const Records r = Written();
        ASSERT_GT(r.size(), 10u) << c.name;
        EXPECT_EQ(+r[0].Op, op::ContourStart);
        const size_t helixEnd = r.size() - c.circlePoints;
        for (size_t i = 1; i < r.size(); ++i) {
            EXPECT_EQ(+r[i].Op, op::Point3D) << c.name;
            EXPECT_NEAR(RadiusOf(r[i], 0, 0), 5, 1e-4) << c.name;
            const double dz = static_cast<double>(r[i].Z) - r[i - 1].Z;
            if (i >= 2 && i < helixEnd) {
                EXPECT_NEAR(dz, 2.0 / 72, 1e-5) << c.name << " record " << i;
            } else if (i >= helixEnd) {
                EXPECT_EQ(dz, 0.0) << c.name << " record " << i;
            }
        }
        const double lastZ = r[helixEnd - 1].Z;
        EXPECT_LE(lastZ, 3.0) << c.name;
        EXPECT_GT(lastZ, 3.0 - 2.0 / 72) << c.name;
    }
}

// A spiral stays within its end radius, its end circle included.
TEST_F(PatternPathsTest, SpiralOutwardsWithFullCircles) {
    EXPECT_FALSE(WriteSpiralPath(Path("P.TMP"), 'K', -1, 2, 3, 0, 10, 0, 10 * kDeg, 1, 0, 0, 0));
    const Records r = Written();
    ASSERT_GT(r.size(), 36u * 10);
    double largest = 0;
    for (const TVectorRecord& rec : r) largest = std::max(largest, RadiusOf(rec, 2, 3));
    EXPECT_LE(largest, 10 + 1e-4);
    EXPECT_GT(largest, 10 - 1.0 / 36 - 1e-4);
    // The last 36 points are the end circle at the largest radius.
    for (size_t i = r.size() - 36; i < r.size(); ++i) EXPECT_NEAR(RadiusOf(r[i], 2, 3), largest, 1e-4);
}

TEST_F(PatternPathsTest, RefusedParametersWriteNothing) {
    struct Case {
        const char* name;
        bool result;
        std::function<bool()> call;
    };
    const std::string f = Path("P.TMP");
    const Case cases[] = {
        {"spiral: equal radii without a Z pitch", true, [&] { return WriteSpiralPath(f, 'N', -1, 0, 0, 5, 5, 0, 0.1f, 1, 0, 0, 9); }},
        {"spiral: equal tiny radii", true, [&] { return WriteSpiralPath(f, 'N', -1, 0, 0, 0.005f, 0.005f, 0, 0.1f, 0, 1, 0, 9); }},
        {"spiral: angle step too small", true, [&] { return WriteSpiralPath(f, 'N', -1, 0, 0, 1, 5, 0, 0.0015f, 1, 1, 0, 9); }},
        {"spiral: both pitches too small", true, [&] { return WriteSpiralPath(f, 'N', -1, 0, 0, 1, 5, 0, 0.1f, 0.009f, 0, 0, 9); }},
        {"radial: equal radii", false, [&] { return WriteRadialLinesPath(f, -1, false, 0, 0, 5, 5, 1, 0, 0, false); }},
        {"radial: step too small", false, [&] { return WriteRadialLinesPath(f, -1, false, 0, 0, 1, 5, 0.009f, 0, 0, false); }},
        {"circles: equal radii", false, [&] { return WriteConcentricCirclesPath(f, -1, false, 0, 0, 3, 3, 0.1f, 1, 0, 0, 0, 0, 0); }},
        {"circles: step too small", false, [&] { return WriteConcentricCirclesPath(f, -1, false, 0, 0, 1, 3, 0.1f, 0.009f, 0, 0, 0, 0, 0); }},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.call(), c.result) << c.name;
        EXPECT_TRUE(Written().empty()) << c.name;
    }
}

// A file that cannot be opened or a write that falls short stops the pattern: true.
TEST_F(PatternPathsTest, FailuresStopThePattern) {
    const std::string missing = Path("NONE.TMP");
    EXPECT_TRUE(WriteRadialLinesPath(missing, -1, false, 0, 0, 1, 5, 1, 0, 0, false));
    EXPECT_TRUE(WriteConcentricCirclesPath(missing, -1, false, 0, 0, 1, 5, 0.1f, 1, 0, 0, 0, 0, 0));
    EXPECT_TRUE(WriteSpiralPath(missing, 'N', -1, 0, 0, 1, 5, 0, 0.1f, 1, 0, 0, 0));
    platform::InjectFault(platform::FileOp::Write, 1, platform::kErrDiskFull, "P.TMP");
    EXPECT_TRUE(WriteConcentricCirclesPath(Path("P.TMP"), -1, false, 0, 0, 1, 50, 0.01f, 0.1f, 0, 0, 0, 0, 0));
    platform::ClearFaults();
}

}  // namespace
}  // namespace zevo
