// Triangles into a 16-bit work raster: point turns, the span fill with its cell rules,
// the scan of a triangle file (highest surface wins, corners on scan lines sampled lower),
// turned triangles and a missing file.
#include "relief/TriangleRaster.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "core/CheckedFiles.h"
#include "core/QuietFiles.h"
#include "relief/ReliefView.h"
#include "support/ExternalTool.h"
#include "support/FixtureTables.h"
#include "support/TestSupport.h"
#include "support/DialogTestScript.h"  // after TestSupport.h, which it uses
#include "support/ViewScreen.h"

namespace zevo {
namespace {

constexpr int16_t E = -32767;
constexpr float kHalfPi = 1.57079632679f;

class TriangleRasterTest : public test::ProgramFolderTest {};

// rows x columns cells of 1 mm from the origin, Z step 1 mm, OriginZ 0, all empty.
TReliefWork Raster(int32_t rows, int32_t columns) {
    TReliefWork raster;
    raster.Header.Rows = static_cast<uint16_t>(rows);
    raster.Header.Columns = static_cast<uint16_t>(columns);
    raster.Header.CellSizeX = raster.Header.CellSizeY = 1.0f;
    raster.Header.ZStep = 1.0f;
    raster.Header.MinRaw = 0;
    raster.Header.MaxRaw = 0;
    raster.Cells.assign(static_cast<size_t>(rows) * columns, E);
    for (int32_t r = 0; r < rows; ++r) raster.RowTable.push_back(raster.Cells.data() + static_cast<size_t>(r) * columns);
    SelectWorkRow(raster, 0);
    return raster;
}

int16_t Cell(const TReliefWork& raster, int32_t row, int32_t column) {
    return raster.RowTable[static_cast<size_t>(row)][column];
}

void WriteTriangles(const std::string& path, const std::vector<std::vector<float>>& triangles) {
    std::vector<TVectorRecord> records;
    for (const auto& t : triangles)
        for (int i = 0; i < 3; ++i) records.push_back({12, t[3 * i], t[3 * i + 1], t[3 * i + 2]});
    std::vector<uint8_t> bytes(records.size() * sizeof(TVectorRecord));
    if (!bytes.empty()) std::memcpy(bytes.data(), records.data(), bytes.size());
    test::WriteFileBytes(path, bytes);
}

TEST_F(TriangleRasterTest, PointsTurnPlaneByPlaneAboutTheCentre) {
    const struct {
        const char* what;
        float p[3];
        TVectorRecord centre;
        float a1, a2, a3;
        float expected[3];
    } cases[] = {
        {"no angles", {3, 4, 5}, {0, 1, 1, 1}, 0, 0, 0, {3, 4, 5}},
        {"XY quarter", {10, 0, 0}, {0, 0, 0, 0}, kHalfPi, 0, 0, {0, 10, 0}},
        {"YZ quarter", {0, 10, 0}, {0, 0, 0, 0}, 0, kHalfPi, 0, {0, 0, 10}},
        {"XZ quarter", {10, 0, 0}, {0, 0, 0, 0}, 0, 0, kHalfPi, {0, 0, 10}},
        {"XY then YZ", {10, 0, 0}, {0, 0, 0, 0}, kHalfPi, kHalfPi, 0, {0, 0, 10}},
        {"about a centre", {12, 5, 1}, {0, 2, 5, 1}, kHalfPi, 0, 0, {2, 15, 1}},
        {"negative X half", {-4, 0, 0}, {0, 0, 0, 0}, kHalfPi, 0, 0, {0, -4, 0}},
        {"the centre stays", {2, 5, 1}, {0, 2, 5, 1}, 1.0f, 2.0f, 3.0f, {2, 5, 1}},
    };
    for (const auto& c : cases) {
        float x = c.p[0], y = c.p[1], z = c.p[2];
        RotatePoint3Angles(x, y, z, c.centre, c.a1, c.a2, c.a3);
        EXPECT_NEAR(x, c.expected[0], 1e-4) << c.what;
        EXPECT_NEAR(y, c.expected[1], 1e-4) << c.what;
        EXPECT_NEAR(z, c.expected[2], 1e-4) << c.what;
    }
}

TEST_F(TriangleRasterTest, SpansRaiseTheCellsBetweenTheirEnds) {
    const struct {
        const char* what;
        float xLeft, xRight, zLeft, zRight;
        std::vector<int16_t> row;
    } cases[] = {
        {"on cell centres", 2, 6, 2, 6, {E, E, 2, 3, 4, 5, 6, E, E, E}},
        {"ends off the centres", 2.3f, 5.7f, 2.3f, 5.7f, {E, E, 2, 3, 4, 5, 6, E, E, E}},
        {"inside one cell", 4.1f, 4.3f, 7, 9, {E, E, E, E, 7, E, E, E, E, E}},
        {"clipped on the left", -3, 1, 1, 5, {4, 5, E, E, E, E, E, E, E, E}},
        {"clipped on the right", 8, 14, 3, 3, {E, E, E, E, E, E, E, E, 3, 3}},
        {"left of the raster", -6, -2, 1, 1, {E, E, E, E, E, E, E, E, E, E}},
        {"right of the raster", 11, 14, 1, 1, {E, E, E, E, E, E, E, E, E, E}},
    };
    for (const auto& c : cases) {
        TReliefWork raster = Raster(1, 10);
        FillTriangleSpan(raster, -1, c.zRight, c.zLeft, c.xRight, c.xLeft);
        EXPECT_EQ(raster.Cells, c.row) << c.what;
    }
}

TEST_F(TriangleRasterTest, ASpanOnAScreenRowIsDrawnThere) {
    test::SetUpPickingScreen();
    TReliefWork raster = Raster(1, 20);
    const int32_t y = 300;
    const int32_t left = ReliefColumnPixel(raster.Header, 4), right = ReliefColumnPixel(raster.Header, 9);
    std::vector<uint32_t> before;
    for (int32_t x = left - 4; x <= right + 4; ++x) before.push_back(test::ScreenPixel(x, y));
    FillTriangleSpan(raster, -1, 9, 4, 9, 4);
    for (int32_t x = left - 4; x <= right + 4; ++x) EXPECT_EQ(test::ScreenPixel(x, y), before[x - left + 4]) << x;
    FillTriangleSpan(raster, y, 9, 4, 9, 4);
    ASSERT_LT(left, right);
    for (int32_t x = left; x < right; ++x) EXPECT_NE(test::ScreenPixel(x, y), before[x - left + 4]) << x;
    EXPECT_EQ(test::ScreenPixel(left - 2, y), before[2]);
    EXPECT_EQ(test::ScreenPixel(right + 2, y), before[right - left + 6]);
}

TEST_F(TriangleRasterTest, AHigherSpanWinsAndWidensTheRange) {
    TReliefWork raster = Raster(1, 5);
    FillTriangleSpan(raster, -1, 3, 3, 4, 0);
    FillTriangleSpan(raster, -1, 8, 8, 3, 2);
    FillTriangleSpan(raster, -1, 1, 1, 4, 0);
    EXPECT_EQ(raster.Cells, (std::vector<int16_t>{3, 3, 8, 8, 3}));
    EXPECT_EQ(raster.Header.MaxRaw, 8);
}

TEST_F(TriangleRasterTest, ATriangleFileFillsItsAreaAndCornersOnScanLinesAreSampledLower) {
    // Scan lines lie 0.2 cells above the rows (10.2, 9.2 ... 0.2). The tip corner lies on
    // the top line, which is sampled 0.05 lower and gives the one cell at the tip; the
    // lower edge lies on the last line, whose lower samples all miss the triangle, so the
    // bottom row stays empty.
    const float top = 10.2f;
    const float bottom = top - 10.0f;  // the last line, computed as the scan computes it
    WriteTriangles(Path("tri.TMP"), {{0, bottom, 5, 10, bottom, 5, 0, top, 5}});
    TReliefWork raster = Raster(11, 11);
    RasterizeTriangleFile(Path("tri.TMP"), raster, TVectorRecord{}, false, 0, 0, 0);
    EXPECT_EQ(ReliefStatus, 0);
    for (int c = 0; c < 11; ++c) EXPECT_EQ(Cell(raster, 0, c), E) << "bottom row, column " << c;
    EXPECT_EQ(Cell(raster, 10, 0), 5);
    EXPECT_EQ(Cell(raster, 10, 1), E);
    EXPECT_EQ(Cell(raster, 1, 9), 5);
    EXPECT_EQ(Cell(raster, 5, 4), 5);
    EXPECT_EQ(Cell(raster, 5, 6), E);
    EXPECT_EQ(raster.Header.MaxRaw, 5);
}

TEST_F(TriangleRasterTest, OverlappingTrianglesKeepTheHigherSurface) {
    WriteTriangles(Path("two.TMP"), {{0.5f, 0.5f, 3, 9.5f, 0.5f, 3, 0.5f, 9.5f, 3},
                                      {0.5f, 0.5f, 7, 9.5f, 0.5f, 7, 9.5f, 9.5f, 7}});
    TReliefWork raster = Raster(10, 10);
    RasterizeTriangleFile(Path("two.TMP"), raster, TVectorRecord{}, false, 0, 0, 0);
    EXPECT_EQ(Cell(raster, 2, 1), 3);  // only the first
    EXPECT_EQ(Cell(raster, 2, 5), 7);  // both: the higher
    EXPECT_EQ(Cell(raster, 8, 9), 7);  // only the second
}

TEST_F(TriangleRasterTest, TurnedTrianglesLandWhereTheTurnPutsThem) {
    // A thin strip along +X turned a quarter in XY about (5, 5) lies along +Y.
    WriteTriangles(Path("strip.TMP"), {{5, 4.6f, 2, 9.4f, 4.6f, 2, 9.4f, 5.4f, 2}, {5, 4.6f, 2, 9.4f, 5.4f, 2, 5, 5.4f, 2}});
    TReliefWork raster = Raster(11, 11);
    RasterizeTriangleFile(Path("strip.TMP"), raster, TVectorRecord{0, 5, 5, 0}, false, kHalfPi, 0, 0);
    EXPECT_EQ(Cell(raster, 8, 5), 2);
    EXPECT_EQ(Cell(raster, 5, 8), E);
}

TEST_F(TriangleRasterTest, AMissingFileLeavesTheRasterAndSetsTheQuietStatus) {
    TReliefWork raster = Raster(3, 3);
    RasterizeTriangleFile(Path("none.TMP"), raster, TVectorRecord{}, true, 0, 0, 0);
    EXPECT_EQ(raster.Cells, std::vector<int16_t>(9, E));
    EXPECT_EQ(ReliefStatus, kReliefStatusOpen);
}

TEST_F(TriangleRasterTest, TurningYZAQuarterLiftsYIntoZ) {
    float x = 0, y = 5, z = 0;
    RotatePoint3Angles(x, y, z, TVectorRecord{}, 0, kHalfPi, 0);
    EXPECT_NEAR(x, 0, 1e-5);
    EXPECT_NEAR(y, 0, 1e-5);
    EXPECT_NEAR(z, 5, 1e-5);
}

TEST_F(TriangleRasterTest, TwoAngleTurnsGoAboutTheCentre) {
    const struct {
        const char* what;
        float p[3];
        TVectorRecord centre;
        float angleXY, angleYZ;
        float expected[3];
    } cases[] = {
        {"no angles", {3, 4, 5}, {0, 1, 1, 1}, 0, 0, {3, 4, 5}},
        {"XY only", {12, 5, 1}, {0, 2, 5, 1}, kHalfPi, 0, {2, 15, 1}},
        {"YZ only", {2, 8, 1}, {0, 2, 5, 1}, 0, kHalfPi, {2, 5, 4}},
        {"XY then YZ", {10, 0, 0}, {0, 0, 0, 0}, kHalfPi, kHalfPi, {0, 0, 10}},
        {"the centre stays", {2, 5, 1}, {0, 2, 5, 1}, 1.0f, 2.0f, {2, 5, 1}},
    };
    for (const auto& c : cases) {
        float x = c.p[0], y = c.p[1], z = c.p[2];
        RotatePoint2Angles(x, y, z, c.centre, c.angleXY, c.angleYZ);
        EXPECT_NEAR(x, c.expected[0], 1e-4) << c.what;
        EXPECT_NEAR(y, c.expected[1], 1e-4) << c.what;
        EXPECT_NEAR(z, c.expected[2], 1e-4) << c.what;
    }
}

TEST_F(TriangleRasterTest, BytesAfterTheLastWholeTriangleAreLeftUnread) {
    // One whole triangle, then 38 bytes of a second one that would cover the right half.
    WriteTriangles(Path("cut.TMP"), {{0.5f, 0.5f, 3, 4.5f, 0.5f, 3, 0.5f, 9.5f, 3},
                                      {5.5f, 0.5f, 9, 9.5f, 0.5f, 9, 9.5f, 9.5f, 9}});
    std::vector<uint8_t> bytes = test::ReadFileBytes(Path("cut.TMP"));
    bytes.pop_back();
    test::WriteFileBytes(Path("cut.TMP"), bytes);
    TReliefWork raster = Raster(10, 10);
    RasterizeTriangleFile(Path("cut.TMP"), raster, TVectorRecord{}, true, 0, 0, 0);
    EXPECT_EQ(ReliefStatus, 0);
    EXPECT_EQ(Cell(raster, 2, 1), 3);
    for (int32_t r = 0; r < 10; ++r)
        for (int32_t c = 6; c < 10; ++c) EXPECT_EQ(Cell(raster, r, c), E) << r << " " << c;
    EXPECT_EQ(raster.Header.MaxRaw, 3);
}

// An outside check: numpy reads the triangle file and computes every triangle's height by
// barycentric weights at the cell centres; where a centre lies well inside one or more
// triangles (1.5 cells from every edge) the raster holds the highest of them, where it lies
// well outside all of them the cell is empty. The scan lines run 0.2 cells above the cell
// centres, so the triangles' planes rise at most 0.2 mm per mm in Y: with a Z step of
// 0.1 mm every compared cell lies within one Z step.
TEST_F(TriangleRasterTest, NumpyBarycentricHeightsAgreeWithTheRaster) {
    // Fat triangles: corners at 8 to 14 mm from a centre, about a third of a turn apart.
    std::mt19937 random(11);
    std::uniform_real_distribution<float> centre(12.0f, 28.0f), radius(8.0f, 14.0f), jitter(-0.4f, 0.4f),
        slopeX(-3.0f, 3.0f), slopeY(-0.2f, 0.2f), level(2.0f, 20.0f);
    std::vector<std::vector<float>> triangles;
    for (int t = 0; t < 5; ++t) {
        const float cx = centre(random), cy = centre(random), turn = jitter(random) * 5;
        const float a = slopeX(random), b = slopeY(random), c = level(random);
        std::vector<float> corners;
        for (int i = 0; i < 3; ++i) {
            const float w = turn + 2.0944f * i + jitter(random), r = radius(random);
            const float x = std::clamp(cx + r * std::cos(w), 0.5f, 39.5f);
            const float y = std::clamp(cy + r * std::sin(w), 0.5f, 39.5f);
            corners.insert(corners.end(), {x, y, c + a * (x - 20) + b * (y - 20)});
        }
        triangles.push_back(corners);
    }
    WriteTriangles(Path("tri.TMP"), triangles);
    TReliefWork raster = Raster(40, 40);
    raster.Header.ZStep = 0.1f;
    raster.Header.OriginZ = -100.0f;
    RasterizeTriangleFile(Path("tri.TMP"), raster, TVectorRecord{}, false, 0, 0, 0);
    ASSERT_EQ(ReliefStatus, 0);
    std::vector<uint8_t> cells(raster.Cells.size() * 2);
    std::memcpy(cells.data(), raster.Cells.data(), cells.size());
    test::WriteFileBytes(Path("cells.raw"), cells);
    const std::string script =
        "import sys, numpy\n"
        "rec = numpy.dtype([('op', 'u1'), ('x', '<f4'), ('y', '<f4'), ('z', '<f4')])\n"
        "t = numpy.fromfile(sys.argv[1], rec).reshape(-1, 3)\n"
        "cells = numpy.fromfile(sys.argv[2], '<i2').reshape(40, 40)\n"
        "ys, xs = numpy.mgrid[0:40, 0:40].astype(float)\n"
        "best = numpy.full((40, 40), -numpy.inf)\n"
        "unclear = numpy.zeros((40, 40), bool)\n"
        "for tri in t:\n"
        "    p = numpy.array([[c['x'], c['y']] for c in tri], float)\n"
        "    z = numpy.array([c['z'] for c in tri], float)\n"
        "    area = (p[1,0]-p[0,0])*(p[2,1]-p[0,1]) - (p[2,0]-p[0,0])*(p[1,1]-p[0,1])\n"
        "    w, d = [], []\n"
        "    for i in range(3):\n"
        "        a, b = p[(i+1)%3], p[(i+2)%3]\n"
        "        e = ((b[0]-a[0])*(ys-a[1]) - (b[1]-a[1])*(xs-a[0])) / area\n"
        "        w.append(e)\n"
        "        d.append(e * abs(area) / numpy.hypot(*(b-a)))\n"
        "    inside = numpy.min(d, axis=0) > 1.5\n"
        "    outside = numpy.min(d, axis=0) < -1.5\n"
        "    unclear |= ~inside & ~outside\n"
        "    h = w[0]*z[0] + w[1]*z[1] + w[2]*z[2]\n"
        "    best = numpy.where(inside, numpy.maximum(best, h), best)\n"
        "ok = ~unclear\n"
        "filled = ok & numpy.isfinite(best)\n"
        "got = cells * 0.1 - 100.0\n"
        "assert filled.sum() > 100, filled.sum()\n"
        "assert (cells[ok & ~numpy.isfinite(best)] == -32767).all()\n"
        "err = numpy.abs(got[filled] - best[filled])\n"
        "assert err.max() <= 0.1, (err.max(), numpy.argwhere(filled)[err.argmax()])\n"
        "print('ok')\n";
    const test::ToolRun run =
        test::RunTool({test::SystemPython(), "-c", script, Path("tri.TMP"), Path("cells.raw")});
    EXPECT_EQ(run.exitCode, 0) << run.output;
    EXPECT_EQ(run.output, "ok\n");
}

// The damaged files of tests/fixtures/broken/trianglefile, each with its status and the
// cells it fills.
TEST_F(TriangleRasterTest, DamagedFilesFillTheirCells) {
    const std::string folder = "broken/trianglefile/";
    const int cases = test::ForEachFixtureRow(test::FixturePath(folder + "expected.txt"), [&](std::istringstream& f) {
        std::string name;
        int status = -1;
        long cells = -1;
        f >> name >> status >> cells;
        SCOPED_TRACE(name);
        TReliefWork raster = Raster(10, 10);
        RasterizeTriangleFile(test::FixturePath(folder + name), raster, TVectorRecord{}, false, 0, 0, 0);
        EXPECT_EQ(ReliefStatus, status);
        EXPECT_EQ(std::count_if(raster.Cells.begin(), raster.Cells.end(), [](int16_t c) { return c != E; }), cells);
        EXPECT_GE(raster.Header.MaxRaw, *std::max_element(raster.Cells.begin(), raster.Cells.end()));
    });
    EXPECT_GE(cases, 6);
}

}  // namespace
}  // namespace zevo
