// Clearing by offset rings: the ring counts and clamps of the pockets, the marker, the
// output-free small radius, and the rings of whole pockets checked by an outside
// library: Shapely's inward buffer of the pocket at each ring's distance, compared with
// our rings by Hausdorff distance within the chord error of the rounded corners.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "core/CheckedFiles.h"
#include "core/ErrorNumbers.h"
#include "core/MachiningSections.h"
#include "core/VectorChannels.h"
#include "core/VectorRecords.h"
#include "support/ContourFiles.h"
#include "support/ExternalTool.h"
#include "support/ShapelyScripts.h"
#include "support/TestSupport.h"
#include "toolpath/OffsetEngine.h"
#include "toolpath/OffsetResult.h"
#include "toolpath/OffsetRings.h"
#include "toolpath/OffsetWrappers.h"
#include "ui/ProgressBar.h"

namespace zevo {
namespace {

using test::Contour;
using test::ReadRecords;
using test::WriteContours;
using test::WriteRecords;

struct RingCall {
    int16_t count = 0;
    float step = 0, angle = 0;
};
std::vector<RingCall> ringCalls;
void RecordRingCall(const std::string&, int16_t count, int16_t, float step, TSpecialCuttingParams& params) {
    ringCalls.push_back({count, step, RoundingAngleDegrees(params)});
}

class OffsetRingsTest : public test::ProgramFolderTest {
protected:
    void SetUp() override {
        test::ProgramFolderTest::SetUp();
        ringCalls.clear();
        CalcErrorCode = 0;
    }
    void TearDown() override {
        ClearByOffsetRingsTestSeam = nullptr;
        test::ProgramFolderTest::TearDown();
    }
    static TSpecialCuttingParams Params(float rounding) {
        TSpecialCuttingParams p{};
        RoundingAngleDegrees(p) = rounding;
        SecondCornerAngleDegrees(p) = 10.0f;
        OffsetSide(p) = 0;            // left of counter-clockwise outlines: inward
        ThinningScaleMode(p) = 5;     // absolute
        return p;
    }
    // A square pocket ready for PocketWithRings: the engine has run at `to`.
    float PrepareSquare(float radius) {
        WriteContours(Path("pocket.TMP"), {test::Square(0, 0, 20)});
        const float to = OffsetToleranceNoExtents(radius);
        CalcErrorCode = -2;
        OffsetContours("pocket.TMP", 0, to, 10.0f * static_cast<float>(M_PI / 180.0), static_cast<float>(M_PI));
        if (CalcErrorCode < 0) CalcErrorCode = 0;
        return to;
    }
};

TEST_F(OffsetRingsTest, TheRingCountOfAPocketIsDepthOverStepFromOneToAHundred) {
    struct Case {
        float depth, step;
        int16_t count;
    };
    for (const Case& c : {Case{30.0f, 0.2f, 100}, Case{0.0f, 0.2f, 1}, Case{-3.0f, 0.5f, 1}, Case{1.0f, 0.2f, 5},
                          Case{0.25f, 0.5f, 1}, Case{0.75f, 0.5f, 2}}) {
        EXPECT_EQ(PocketRingCount(c.depth, c.step), c.count) << c.depth << " / " << c.step;
    }

    // The pocket hands those counts to the clearing.
    ClearByOffsetRingsTestSeam = RecordRingCall;
    const TWorldRect frame{};
    for (float depth : {30.0f, 0.0f}) {
        const float to = PrepareSquare(1.0f);
        TSpecialCuttingParams p = Params(20.0f);
        PocketWithRings("out.TMP", "", true, to, 1.0f, 0.2f, depth, p, frame, -1);
    }
    ASSERT_EQ(ringCalls.size(), 2u);
    EXPECT_EQ(ringCalls[0].count, 100);
    EXPECT_EQ(ringCalls[1].count, 1);
}

TEST_F(OffsetRingsTest, TheRoundingAngleIsClampedToTenToThirtyDegreesAndKept) {
    WriteContours(Path("VekAR11.TMP"), {test::Square(0, 0, 4)});
    for (auto [given, used] : {std::pair{5.0f, 10.0f}, std::pair{50.0f, 30.0f}, std::pair{20.0f, 20.0f}}) {
        TSpecialCuttingParams p = Params(given);
        CreateEmptyFile(Path("out.TMP"));
        CalcErrorCode = 0;
        ClearByOffsetRingsOnce("out.TMP", 1, -1, 0.5f, p);
        EXPECT_EQ(RoundingAngleDegrees(p), used) << given;
    }
}

TEST_F(OffsetRingsTest, ARadiusBelowOneHundredthWritesNothingNotEvenTheMarker) {
    const TWorldRect frame{};
    ClearByOffsetRingsTestSeam = RecordRingCall;
    TSpecialCuttingParams p = Params(20.0f);
    WriteContours(Path("VekAR1.TMP"), {test::Square(0, 0, 20)});
    CreateEmptyFile(Path("out.TMP"));
    PocketWithRings("out.TMP", "", true, 0.03f, 0.009f, 0.5f, 2.0f, p, frame, -1);
    PocketWithHatch(0, "out.TMP", "", 0.03f, 0.009f, 0.5f, 0.0f, true, p, frame, -1);
    ProgressEnabled = 1;
    PocketActiveByRadius("out.TMP", p, -1, 0.009f, 0.5f);
    EXPECT_TRUE(ReadRecords(Path("out.TMP")).empty());
    EXPECT_TRUE(ringCalls.empty());
    EXPECT_EQ(ProgressEnabled, 1);
}

TEST_F(OffsetRingsTest, APocketStartsWithTheToolDiameterAndClearsTheSquareInRings) {
    const float to = PrepareSquare(1.0f);
    CreateEmptyFile(Path("out.TMP"));
    TSpecialCuttingParams p = Params(20.0f);
    const TWorldRect frame{};
    PocketWithRings("out.TMP", "", true, to, 1.0f, 1.4f, 3.0f, p, frame, -1);
    EXPECT_EQ(CalcErrorCode, 0);
    const std::vector<TVectorRecord> out = ReadRecords(Path("out.TMP"));
    ASSERT_FALSE(out.empty());
    EXPECT_EQ(out[0].Op, op::PenChange);
    EXPECT_EQ(+out[0].X, 0.0f);
    EXPECT_EQ(+out[0].Y, 0.0f);
    EXPECT_FLOAT_EQ(+out[0].Z, 2.0f);
    // The first path lies 1 inside the 20 mm square; the rings 1.4 further each: at 2.4,
    // 3.8, 5.2, 6.6, 8 and 9.4 from the sides (10 is the centre), each a square of its own.
    const std::vector<Contour> rings = test::ReadContours(Path("out.TMP"));
    ASSERT_EQ(rings.size(), 6u);
    for (size_t k = 0; k < rings.size(); ++k) {
        const double inset = 1.0 + 1.4 * static_cast<double>(k + 1);
        for (const test::XY& q : rings[k]) {
            const double d = std::min({q.x, q.y, 20 - q.x, 20 - q.y});
            EXPECT_NEAR(d, inset, 0.01) << "ring " << k;
        }
    }
}

TEST_F(OffsetRingsTest, ActiveObjectsPocketKeepsItsFirstPathAndSwitchesTheProgressBarBackOn) {
    WriteContours(Path("VekAR1.TMP"), {test::Square(0, 0, 10)});
    CreateEmptyFile(Path("out.TMP"));
    TSpecialCuttingParams p = Params(20.0f);
    ProgressEnabled = 1;
    PocketActiveByRadius("out.TMP", p, -1, 1.0f, 1.3f);
    EXPECT_EQ(ProgressEnabled, 1);
    EXPECT_EQ(CalcErrorCode, 0);
    const std::vector<Contour> firstPath = test::ReadContours(Path("VekAR3.TMP"));
    ASSERT_EQ(firstPath.size(), 1u);
    for (const test::XY& q : firstPath[0]) EXPECT_NEAR(std::min({q.x, q.y, 10 - q.x, 10 - q.y}), 1.0, 0.01);
    // Marker, first path at 1, rings at 2.3, 3.6 and 4.9 from the sides.
    EXPECT_EQ(test::ReadContours(Path("out.TMP")).size(), 4u);

    // An engine error ends the pocket, and the bar is on again all the same.
    WriteRecords(Path("VekAR1.TMP"), {});
    ProgressEnabled = 1;
    CalcErrorCode = 0;
    PocketActiveByRadius("out.TMP", p, -1, 1.0f, 1.0f);
    EXPECT_EQ(ProgressEnabled, 1);
}

TEST_F(OffsetRingsTest, InsideClearingCopiesTheContoursAndAddsRingsInside) {
    // Clockwise contours: inside lies right of them (side 1), or left once reversed (side 0).
    for (uint8_t side : {uint8_t{0}, uint8_t{1}}) {
        SCOPED_TRACE(side);
        WriteContours(Path("src.TMP"), {test::Square(0, 0, 10, false)});
        TSpecialCuttingParams p = Params(20.0f);
        OffsetSide(p) = side;
        ClearInsideContours("src.TMP", "out.TMP", p, 1.0f, 3.0f, -1);
        EXPECT_EQ(CalcErrorCode, 0);
        const std::vector<Contour> out = test::ReadContours(Path("out.TMP"));
        ASSERT_EQ(out.size(), 4u);  // the contour and three rings
        for (size_t k = 1; k < out.size(); ++k)
            for (const test::XY& q : out[k])
                EXPECT_NEAR(std::min({q.x, q.y, 10 - q.x, 10 - q.y}), static_cast<double>(k), 0.01);
        // The source ends the ring file.
        EXPECT_EQ(test::ReadContours(Path("VekAR8.TMP")).back().size(), 5u);
    }
}

TEST_F(OffsetRingsTest, LineClearingKeepsOnlyStretchesAwayFromTheSource) {
    WriteContours(Path("src.TMP"), {test::Square(0, 0, 10)});
    CreateEmptyFile(Path("out.TMP"));
    TSpecialCuttingParams p = Params(20.0f);
    OffsetThenHatch("src.TMP", "out.TMP", p, 1.0f, 1.0f, -1);
    EXPECT_EQ(CalcErrorCode, 0);
    EXPECT_EQ(ProgressEnabled, 1);
    const std::vector<TVectorRecord> out = ReadRecords(Path("out.TMP"));
    ASSERT_GT(out.size(), 6u);
    EXPECT_EQ(out[0].Op, op::PenChange);
    EXPECT_FLOAT_EQ(+out[0].Z, 2.0f);
    // Everything written lies inside the first path and at Z 0.
    for (size_t i = 1; i < out.size(); ++i) {
        EXPECT_EQ(+out[i].Z, 0.0f);
        EXPECT_GE(std::min({+out[i].X, +out[i].Y, 10 - +out[i].X, 10 - +out[i].Y}), 1.0f - 0.01f) << i;
    }
}

TEST_F(OffsetRingsTest, TheMarkerRecordIsAppendedToAnExistingFileOnly) {
    WriteRecords(Path("m.TMP"), {TVectorRecord{op::Point, 1, 2, 3}});
    AppendMarkerRecord128("m.TMP", 6.5f);
    const std::vector<TVectorRecord> r = ReadRecords(Path("m.TMP"));
    ASSERT_EQ(r.size(), 2u);
    EXPECT_EQ(r[1].Op, op::PenChange);
    EXPECT_EQ(+r[1].Z, 6.5f);
    AppendMarkerRecord128("missing.TMP", 1.0f);
    EXPECT_FALSE(FileExistsPlain(Path("missing.TMP")));
}

// ---- Outside check ---------------------------------------------------------------------------

// Arguments: shape file, ring file, radius, step, chord tolerance factor. Each ring contour
// is assigned to the ring k whose distance radius + k step from the shape's outline its
// points have; every contour must lie within the tolerance of Shapely's inward buffer at
// that distance and every buffer outline within the tolerance of our contours of that k,
// and our last ring must be the last one Shapely has.
constexpr const char* kCheckScript = R"PY(
import struct, sys
from shapely.geometry import Polygon, LinearRing, Point
from shapely.ops import unary_union

def whole(path):
    return [c for c in contours(path) if len(c) >= 4]

shape_file, ring_file, radius, step, chord = sys.argv[1], sys.argv[2], float(sys.argv[3]), float(sys.argv[4]), float(sys.argv[5])
shape = whole(shape_file)
poly = Polygon(shape[0], shape[1:])
faults = []
mine = {}
for c in whole(ring_file):
    ds = sorted(poly.boundary.distance(Point(p)) for p in c)
    d = ds[len(ds) // 2]
    k = round((d - radius) / step)
    mine.setdefault(k, []).append(LinearRing(c))
def dense(geom, every=0.05):
    pts = []
    for g in getattr(geom, 'geoms', [geom]):
        n = max(1, int(g.length / every))
        pts += [g.interpolate(i * g.length / n) for i in range(n + 1)]
    return pts

def directed(a, b):  # the largest distance of a point on a from b
    return max(b.distance(p) for p in dense(a))

for k, rings in sorted(mine.items()):
    d = radius + k * step
    tol = 0.02 + chord * d
    want = poly.buffer(-d, 64)
    if want.is_empty:
        faults.append('ring %d at %.3f: Shapely has nothing there' % (k, d))
        continue
    outline = want.boundary
    ours = unary_union(rings)
    there, back = directed(ours, outline), directed(outline, ours)
    if there > tol:
        faults.append('ring %d at %.3f: ours %.4f from Shapely' % (k, d, there))
    if back > tol:
        faults.append('ring %d at %.3f: Shapely %.4f from ours' % (k, d, back))
last = max(mine) if mine else -1
if not poly.buffer(-(radius + (last + 1) * step) - 0.05).is_empty:
    faults.append('rings stop at %d although Shapely has more' % last)
missing = [k for k in range(last + 1) if k not in mine]
if missing:
    faults.append('rings missing: %s' % missing)
for f in faults:
    print(f)
sys.exit(1 if faults else 0)
)PY";

TEST_F(OffsetRingsTest, PocketRingsMatchShapelysInwardBuffers) {
    const test::ToolRun probe = test::RunTool({test::SystemPython(), "-c", "import shapely"});
    ASSERT_EQ(probe.exitCode, 0) << test::SystemPython()
                                 << " cannot import shapely: install python3-shapely (the Makefile's package list)\n"
                                 << probe.output;
    test::WriteFileText(Path("check.py"), std::string(test::kPythonContourReader) + kCheckScript);

    struct Shape {
        const char* name;
        std::vector<Contour> contours;
    };
    const Contour hole = {{11, 11}, {11, 19}, {19, 19}, {19, 11}};  // clockwise
    const std::vector<Shape> shapes = {
        {"square", {test::Square(0, 0, 20)}},
        {"L", {{{0, 0}, {20, 0}, {20, 8}, {8, 8}, {8, 20}, {0, 20}}}},
        {"holed", {test::Square(0, 0, 30), hole}},
    };
    const float radius = 1.0f, step = 0.8f;
    const double rounding = 10.0;  // degrees: the chord of an arc step lies 1 - cos(5 deg) of the radius inside
    const double chord = 1.0 - std::cos(rounding / 2 * M_PI / 180.0);
    for (const Shape& s : shapes) {
        SCOPED_TRACE(s.name);
        WriteContours(Path("VekAR1.TMP"), s.contours);
        WriteContours(Path("shape.TMP"), s.contours);
        CreateEmptyFile(Path("out.TMP"));
        TSpecialCuttingParams p = Params(static_cast<float>(rounding));
        SecondCornerAngleDegrees(p) = static_cast<float>(rounding);
        CalcErrorCode = 0;
        PocketActiveByRadius("out.TMP", p, -1, radius, step);
        EXPECT_EQ(CalcErrorCode, 0);
        const test::ToolRun check =
            test::RunTool({test::SystemPython(), Path("check.py"), Path("shape.TMP"), Path("out.TMP"),
                           std::to_string(radius), std::to_string(step), std::to_string(chord)});
        EXPECT_EQ(check.exitCode, 0) << check.output;
    }
}

}  // namespace
}  // namespace zevo
