// Snapping and arc fitting of whole files, alone and followed by the vector-file filters
// the way the exports run them.
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <string>
#include <vector>

#include "core/VectorRecords.h"
#include "drawing/VectorFileFilters.h"
#include "support/TestSupport.h"
#include "support/VectorFiles.h"
#include "toolpath/SnapAndConvert.h"

namespace zevo {
namespace {

using SnapAndConvertTest = test::ProgramFolderTest;

using Records = std::vector<TVectorRecord>;
constexpr double kPi = std::numbers::pi;
constexpr float kTwoPi = static_cast<float>(2 * kPi);

// A closed polygon of points on the circle about (cx, cy), every `step` degrees, each point
// moved off the 0.001 grid by a little less than half a step of it.
Records CirclePoints(double cx, double cy, double r, double step) {
    Records rec;
    const int n = static_cast<int>(std::lround(360 / step));
    for (int i = 0; i <= n; ++i) {
        const double a = (i % n) * step * kPi / 180;
        rec.push_back({i == 0 ? op::ContourStart : op::Point, static_cast<float>(cx + r * std::cos(a) + 0.0004),
                       static_cast<float>(cy + r * std::sin(a) - 0.0004), 0});
    }
    return rec;
}

int CountOp(const Records& r, uint8_t o) {
    int n = 0;
    for (const TVectorRecord& x : r) n += x.Op == o;
    return n;
}

TEST_F(SnapAndConvertTest, TheSourceIsSnappedAndTheTargetGetsArcsFollowedByTheirEnds) {
    Records in = CirclePoints(10, 10, 20, 3);
    in.push_back({op::PenChange, 2, 0, 0});
    const Records square{{op::ContourStart, 0, 0, 0}, {op::Point, 5, 0, 0}, {op::Point, 5, 5, 0}};
    in.insert(in.end(), square.begin(), square.end());
    // The pen change stays in every mode: the exports read their tool changes from it.
    for (const uint8_t mode : {0, 2, 0x80, 0x40, 0xC0}) {
        SCOPED_TRACE("mode " + std::to_string(mode));
        test::WriteRecordFile(Path("src.TMP"), in);
        SnapAndConvertVectorFile(Path("src.TMP"), Path("dst.TMP"), mode, 10000, 0.01f, kTwoPi);
        const Records snapped = test::ReadRecordFile(Path("src.TMP"));
        for (const TVectorRecord& r : snapped) {
            if (r.Op != op::Point && r.Op != op::ContourStart) continue;
            EXPECT_NEAR(r.X * 1000, std::nearbyint(r.X * 1000.0), 1e-2) << r.X;
            EXPECT_NEAR(r.Y * 1000, std::nearbyint(r.Y * 1000.0), 1e-2) << r.Y;
        }
        EXPECT_EQ(CountOp(snapped, op::PenChange), 1);
        const Records out = test::ReadRecordFile(Path("dst.TMP"));
        EXPECT_EQ(CountOp(out, op::PenChange), 1);
        ASSERT_GE(CountOp(out, op::Arc) + CountOp(out, op::CentreArc), 2);
        for (size_t i = 0; i < out.size(); ++i) {
            if (out[i].Op != op::Arc) continue;
            ASSERT_LT(i + 1, out.size());
            EXPECT_EQ(out[i + 1].Op, op::Point);
            EXPECT_NEAR(out[i].X, 20, 0.01);
        }
        // Form 2 (HP-GL) writes centre markers, the others op-13 arcs.
        EXPECT_EQ(CountOp(out, op::CentreArc) > 0, (mode & 7) == 2);
        // The square's corners stay points.
        EXPECT_EQ(float(out.back().X), 5.0f);
        EXPECT_EQ(float(out.back().Y), 5.0f);
    }
}

TEST_F(SnapAndConvertTest, AFittedCircleOfPointsBecomesOneFullCircleRecord) {
    // The SOR export's way: fit arcs, then join the arcs of one closed circle.
    test::WriteRecordFile(Path("src.TMP"), CirclePoints(-4, 3, 15, 3));
    SnapAndConvertVectorFile(Path("src.TMP"), Path("dst.TMP"), 0, 10000, 0.01f, kTwoPi);
    ASSERT_GE(CountOp(test::ReadRecordFile(Path("dst.TMP")), op::Arc), 2);
    ConvertArcChainsToCircles(Path("dst.TMP"), 0.01f);
    const Records out = test::ReadRecordFile(Path("dst.TMP"));
    ASSERT_EQ(test::OpsOf(out), (std::vector<uint8_t>{op::ContourStart, op::Arc, op::Point}));
    EXPECT_NEAR(out[1].X, 15, 0.01);
    EXPECT_EQ(float(out[1].Z), 6.2831855f);
    EXPECT_NEAR(out[0].X, 11, 0.002);
    EXPECT_NEAR(out[0].Y, 3, 0.002);
}

TEST_F(SnapAndConvertTest, ArcsFittedUpToThirtyFiveDegreesExpandIntoBezierSectionsOnTheCircle) {
    // The EPS export's way: arcs of at most 35 degrees, then Bezier sections.
    test::WriteRecordFile(Path("src.TMP"), CirclePoints(0, 0, 50, 2));
    SnapAndConvertVectorFile(Path("src.TMP"), Path("dst.TMP"), 0, 10000, 0.01f, 0.6108652f);
    ExpandArcRecords(Path("dst.TMP"));
    const Records out = test::ReadRecordFile(Path("dst.TMP"));
    ASSERT_GE(CountOp(out, op::BezierEnd), 10);
    EXPECT_EQ(CountOp(out, op::Arc), 0);
    TVectorRecord start = out[0];
    for (size_t i = 1; i + 2 < out.size(); ++i) {
        if (out[i].Op != op::Bezier1) {
            start = out[i];
            continue;
        }
        for (int k = 0; k <= 10; ++k) {
            const double t = k / 10.0, u = 1 - t;
            auto f = [&](float a, float b, float c, float d) {
                return u * u * u * a + 3 * u * u * t * b + 3 * u * t * t * c + t * t * t * d;
            };
            const double x = f(start.X, out[i].X, out[i + 1].X, out[i + 2].X);
            const double y = f(start.Y, out[i].Y, out[i + 1].Y, out[i + 2].Y);
            EXPECT_NEAR(std::hypot(x, y), 50, 0.02) << "section at " << i;
        }
        start = out[i + 2];
        i += 2;
    }
}

}  // namespace
}  // namespace zevo
