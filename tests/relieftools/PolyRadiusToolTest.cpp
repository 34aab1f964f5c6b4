/*
 * Runs ApplyPolyRadius on a small flat relief and compares single cells with heights worked out by
 * hand, or the whole raster with a mirrored, a float or a Shapely result. The input goes through
 * files: SetUp writes the relief, Axis the contour to follow and Profile the radius by distance
 * along it. The tool changes the relief file in place, and Cells reads it back. A test that needs
 * a second body on flat ground calls SetUp again, because kCombineAdd would otherwise add to the
 * first one.
 */
#include "relieftools/PolyRadiusTool.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "core/ParamStore.h"
#include "core/ProgramState.h"
#include "core/QuietFiles.h"
#include "core/WorkFiles.h"
#include "platform/MessageBox.h"
#include "platform/Script.h"
#include "relief/ReliefWork.h"
#include "support/ExternalTool.h"
#include "support/ReliefTestFiles.h"
#include "support/TestSupport.h"
#include "support/VectorFiles.h"

namespace zevo {
namespace {

constexpr uint16_t kSide = 80;       // 80 x 80 cells of 0.25 mm
// Cell centres lie at 0.125 + 0.25 * k. These values and the sixteenths used for most axes are
// exact in binary, so the expected distances carry no rounding.
constexpr float kOrigin = 0.125f;    // rows and columns at odd eighths of a mm

class PolyRadiusToolTest : public test::ProgramFolderTest {
protected:
    void SetUp() override {
        ProgramFolderTest::SetUp();
        TReliefHeader h = test::Relief16Header(kSide, kSide, 0, 0);
        h.CellSizeX = h.CellSizeY = 0.25f;
        h.OriginX = h.OriginY = kOrigin;
        test::WriteReliefFile(Path(kReliefWorkFile), h, std::vector<int16_t>(size_t{kSide} * kSide, 0));
    }
    void Axis(float x1, float y1, float x2, float y2) {
        // The axis is an open contour of two records, and its direction counts: profile distances
        // run from (x1, y1) to (x2, y2).
        test::WriteRecordFile(Path(kActiveObjectsFile),
                              {TVectorRecord{op::ContourStart, x1, y1, 0}, TVectorRecord{op::Point, x2, y2, 0}});
    }
    // A profile file of op-10 points (distance, radius).
    void Profile(const std::vector<std::pair<float, float>>& points) {
        std::vector<TVectorRecord2D> records;
        for (const auto& [s, r] : points) records.push_back(TVectorRecord2D{op::Point, s, r});
        test::WriteRecord2DFile(Path("R.PLI"), records);
    }
    std::vector<int16_t> Cells() { return test::ReadReliefCells(Path(kReliefWorkFile)); }
    // The cell whose centre is at (x, y).
    int16_t Cell(const std::vector<int16_t>& cells, double x, double y) {
        // Rounds to the nearest cell. Rows are counted upwards from y, but the cells read from the
        // file begin with the top row, hence the flip in the index. For (6.125, 10.375) c is 24
        // and r is 41, which gives (79 - 41) * 80 + 24 = 3064.
        const auto c = static_cast<size_t>(std::lround((x - kOrigin) / 0.25));
        const auto r = static_cast<size_t>(std::lround((y - kOrigin) / 0.25));
        return cells[(kSide - 1 - r) * kSide + c];
    }
};

TEST_F(PolyRadiusToolTest, AProfileStartingLateUsesItsFirstRadiusBeforeItAndNothingAfterItsEnd) {
    // The axis is 10 mm long while the profile covers distances 3 to 6. At x = 6.125 the distance
    // along the axis is 1.0625, before the profile, and at x = 11.375 it is 6.3125, just past its
    // end.
    Axis(5.0625f, 10.0625f, 15.0625f, 10.0625f);
    Profile({{3, 2}, {6, 2}});
    ApplyPolyRadius(Path("R.PLI"), kCombineAdd, false, 0.0f);
    ASSERT_EQ(CalcErrorCode, 0);
    const std::vector<int16_t> cells = Cells();
    // Before the profile's first point (s = 1): the first radius 2.
    EXPECT_EQ(Cell(cells, 6.125, 10.375), std::lround(std::sqrt(4.0 - 0.3125 * 0.3125) / 0.01));
    EXPECT_EQ(Cell(cells, 6.125, 11.875), std::lround(std::sqrt(4.0 - 1.8125 * 1.8125) / 0.01));
    // Between its points, and beyond its last point (s > 6) nothing.
    EXPECT_EQ(Cell(cells, 10.125, 10.125), 200);
    for (double x : {11.375, 12.125, 14.875})
        for (double y : {9.875, 10.125, 11.125}) EXPECT_EQ(Cell(cells, x, y), 0) << x << " " << y;
}

TEST_F(PolyRadiusToolTest, CellsExactlyAtTheRadiusGetNoHeightAndTheBaseDoesNotWidenTheBody) {
    // The rows at y = 12.625 and 8.125 lie exactly 2.25 from this axis, so the test meets d = R
    // without rounding.
    Axis(5.0f, 10.375f, 15.0f, 10.375f);
    // Radius 2.25 over the first half; a larger one further on keeps the quad's corners off
    // the rows.
    Profile({{0, 2.25f}, {5, 2.25f}, {6, 3.1f}, {10, 3.1f}});
    // The base 0.5 is added only where the body has height. At y = 12.375 d is 2, so the height is
    // sqrt(5.0625 - 4) + 0.5 = 1.53 mm, or 153 steps. At 12.875 the 50 steps of the base alone
    // would show up if it were applied outside the radius.
    ApplyPolyRadius(Path("R.PLI"), kCombineAdd, false, 0.5f);
    ASSERT_EQ(CalcErrorCode, 0);
    const std::vector<int16_t> cells = Cells();
    for (double x : {6.125, 7.125, 8.875}) {
        EXPECT_EQ(Cell(cells, x, 12.625), 0) << x;  // d = R exactly
        EXPECT_EQ(Cell(cells, x, 8.125), 0) << x;
        EXPECT_EQ(Cell(cells, x, 12.375), std::lround((std::sqrt(2.25 * 2.25 - 4.0) + 0.5) / 0.01)) << x;
        EXPECT_EQ(Cell(cells, x, 12.875), 0) << x;  // beyond the radius, inside the quad
    }
}

TEST_F(PolyRadiusToolTest, SwappingTheAxisMirrorsTheBodyAlongIt) {
    Profile({{0, 1}, {10, 3}});
    // The axis ends lie symmetrically about x = 10, the middle of the raster, so column c of one
    // run corresponds to column 79 - c of the other.
    Axis(5.0625f, 10.0625f, 14.9375f, 10.0625f);
    ApplyPolyRadius(Path("R.PLI"), kCombineAdd, false, 0.0f);
    const std::vector<int16_t> forward = Cells();
    // Writes a flat relief again; otherwise the second body would be added to the first.
    SetUp();
    Profile({{0, 1}, {10, 3}});
    Axis(14.9375f, 10.0625f, 5.0625f, 10.0625f);
    ApplyPolyRadius(Path("R.PLI"), kCombineAdd, false, 0.0f);
    const std::vector<int16_t> backward = Cells();
    int raised = 0;
    for (size_t r = 0; r < kSide; ++r)
        for (size_t c = 0; c < kSide; ++c) {
            EXPECT_EQ(forward[r * kSide + c], backward[r * kSide + (kSide - 1 - c)]) << r << " " << c;
            raised += forward[r * kSide + c] > 0;
        }
    // Two flat reliefs would pass the mirror comparison too, so a minimum number of raised cells
    // is required.
    EXPECT_GT(raised, 500);
    // The thin end lies at the contour start.
    EXPECT_LT(Cell(forward, 6.125, 10.125), Cell(forward, 13.875, 10.125));
}

TEST_F(PolyRadiusToolTest, AWrongAxisWarnsAndComputesNothing) {
    Profile({{0, 2}, {10, 2}});
    // A closed square of five records stands where a two-point axis is expected. The answer to the
    // warning box has to be queued before the call that shows it.
    test::WriteRecordFile(Path(kActiveObjectsFile), test::SquareContour(5, 5, 5));
    platform::script::PushBoxAnswer(platform::IDOK);
    ApplyPolyRadius(Path("R.PLI"), kCombineAdd, false, 0.0f);
    EXPECT_EQ(Cells(), std::vector<int16_t>(size_t{kSide} * kSide, 0));
}

TEST_F(PolyRadiusToolTest, AConstantRadiusGivesAHalfCylinderCutSquareAtBothEnds) {
    // A slanted axis, compared with Shapely's distance to the axis segment.
    Axis(4.3f, 6.1f, 15.7f, 13.2f);
    // The axis is about 13.4 mm long, so a profile up to 20 gives radius 3 over its whole length.
    Profile({{0, 3}, {20, 3}});
    ApplyPolyRadius(Path("R.PLI"), kCombineAdd, false, 0.0f);
    ASSERT_EQ(CalcErrorCode, 0);
    const std::vector<int16_t> cells = Cells();
    std::vector<uint8_t> bytes(cells.size() * 2);
    // The cells are written as raw 16-bit values in memory order, which the script reads as
    // little-endian.
    std::memcpy(bytes.data(), cells.data(), bytes.size());
    test::WriteFileBytes(Path("cells.i2"), bytes);
    // The script reverses the rows so that r counts upwards as in Cell, and rounds the axis ends
    // to float32 because the records store floats. Shapely's project clamps to the segment, so
    // cells beyond an end come out as s = 0 or the full length and the first loop skips them. The
    // second loop therefore computes s without clamping to check that nothing was raised there.
    const std::string script =
        "import numpy\n"
        "from shapely.geometry import LineString, Point\n"
        "n = 80\n"
        "g = numpy.fromfile('cells.i2', '<i2').reshape(n, n)[::-1]\n"
        "f = numpy.float32\n"
        "axis = LineString([(f(4.3), f(6.1)), (f(15.7), f(13.2))])\n"
        "checked = raised = 0\n"
        "for r in range(n):\n"
        "    for c in range(n):\n"
        "        x, y = 0.125 + 0.25 * c, 0.125 + 0.25 * r\n"
        "        s = axis.project(Point(x, y))\n"
        "        if s < 0.25 or s > axis.length - 0.25:\n"
        "            continue\n"
        "        d = axis.distance(Point(x, y))\n"
        "        want = round(numpy.sqrt(9 - d * d) / 0.01) if d < 3 else 0\n"
        "        assert abs(int(g[r, c]) - want) <= 1, (x, y, int(g[r, c]), want)\n"
        "        checked += 1\n"
        "        raised += want > 0\n"
        "    \n"
        "# cells beyond the ends (by more than the span's rounding) get nothing\n"
        "(ax, ay), (bx, by) = axis.coords\n"
        "ux, uy = (bx - ax) / axis.length, (by - ay) / axis.length\n"
        "for r in range(n):\n"
        "    for c in range(n):\n"
        "        x, y = 0.125 + 0.25 * c, 0.125 + 0.25 * r\n"
        "        s = (x - ax) * ux + (y - ay) * uy\n"
        "        if s < -0.2 or s > axis.length + 0.2:\n"
        "            assert g[r, c] == 0, (x, y, int(g[r, c]))\n"
        "assert raised > 1100, raised\n"
        "print('ok')\n";
    const test::ToolRun run = test::RunTool({test::SystemPython(), "-c", script});
    EXPECT_EQ(run.exitCode, 0) << run.output;
    EXPECT_EQ(run.output, "ok\n");
}

TEST_F(PolyRadiusToolTest, TheRadiusIsInterpolatedBetweenProfilePoints) {
    const std::vector<TProfilePoint> profile = {{op::Point, 2, 1}, {op::Point, 4, 3}, {op::Point, 8, 3}};
    // At S = 3 the value lies halfway between (2, 1) and (4, 3), which gives 2. Below the first
    // point its radius holds, the last point still counts at S = 8, and beyond it the radius is 0.
    const struct {
        float S, R;
    } cases[] = {{0, 1}, {2, 1}, {3, 2}, {4, 3}, {6, 3}, {8, 3}, {8.5f, 0}};
    for (const auto& c : cases) EXPECT_NEAR(RadiusAtDistance(profile, c.S), c.R, 1e-3) << c.S;
    EXPECT_EQ(RadiusAtDistance({{op::Point, 0, 5}}, 0), 0.0f) << "one point has no segment";
}

TEST_F(PolyRadiusToolTest, RawHeightsSaturateInsteadOfWrapping) {
    Axis(5.0625f, 10.0625f, 15.0625f, 10.0625f);
    // A radius of 500 mm at a step of 0.01 asks for about 50000, which would wrap to a negative
    // number in 16 bits.
    Profile({{0, 500}, {10, 500}});
    ApplyPolyRadius(Path("R.PLI"), kCombineCopy, false, 0.0f);
    EXPECT_EQ(Cell(Cells(), 10.125, 10.125), 32767);
}

TEST_F(PolyRadiusToolTest, TheFloatReliefGetsTheSameBodyInMillimetres) {
    Axis(5.0625f, 10.0625f, 15.0625f, 10.0625f);
    Profile({{0, 1}, {10, 3}});
    ApplyPolyRadius(Path("R.PLI"), kCombineAdd, false, 0.25f);
    const std::vector<int16_t> raw = Cells();
    TReliefHeader h = test::FloatReliefHeader(kSide, kSide, 0.0f, 0.0f);
    h.CellSizeX = h.CellSizeY = 0.25f;
    h.OriginX = h.OriginY = kOrigin;
    test::WriteFloatReliefFile(Path(kFloatReliefWorkFile), h, std::vector<float>(size_t{kSide} * kSide, 0.0f));
    // Switches the tool from the 16-bit work file to the float one. The raw cells were read
    // before, so both results are at hand for the comparison.
    FloatReliefMode = 1;
    ApplyPolyRadius(Path("R.PLI"), kCombineAdd, false, 0.25f);
    EXPECT_EQ(CalcErrorCode, 0);
    const std::vector<float> mm = test::ReadFloatReliefCells(Path(kFloatReliefWorkFile));
    ASSERT_EQ(mm.size(), raw.size());
    int raised = 0;
    for (size_t i = 0; i < raw.size(); ++i) {
        // Raw cells are rounded to 0.01 mm, so the two may differ by half a step, 0.005, plus a
        // little float error.
        EXPECT_NEAR(mm[i], raw[i] * 0.01, 0.0051) << i;
        raised += raw[i] > 0;
    }
    EXPECT_GT(raised, 500);
}

}  // namespace
}  // namespace zevo
