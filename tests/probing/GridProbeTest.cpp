/*
 * Checks how a tool path is laid onto a measured surface, first step by step and then as a whole
 * job against a simulated probe controller. The path's records give the size of a grid, the nodes
 * near the path are marked and probed, the measured heights spread to neighbouring nodes, and the
 * interpolated grid shifts the Z of the path's records. A job leaves its grid behind as the relief
 * working file, also when it is cancelled. Failures are reported through the globals CalcErrorCode
 * and MachineError, and the caller opens the probe machine before a job and closes it afterwards.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <functional>
#include <memory>
#include <random>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "core/CheckedFiles.h"
#include "core/MachineSections.h"
#include "core/ParamStore.h"
#include "core/QuietFiles.h"
#include "core/ReliefFiles.h"
#include "core/ReliefHeader.h"
#include "core/VectorRecords.h"
#include "machine/MachineDispatcher.h"
#include "platform/Script.h"
#include "probing/GridProbe.h"
#include "probing/ProbeMachine.h"
#include "relief/ReliefWork.h"
#include "support/DrawingTestSupport.h"
#include "support/ExternalTool.h"
#include "support/McgController.h"
#include "support/SerialDriverFixture.h"
#include "support/TestSupport.h"
#include "support/VectorFiles.h"

namespace zevo {
namespace {

namespace script = platform::script;

constexpr float kStep = 0.01f;  // mm a motor step of the simulated machine

TVectorRecord R(uint8_t o, float x, float y, float z = 0) { return TVectorRecord{o, x, y, z}; }

// A path of one contour through the points at depth z, its line points op 12.
std::vector<TVectorRecord> Path3D(const std::vector<std::pair<float, float>>& points, float z) {
    // The first point is read without a check, so points must hold at least one pair. It becomes
    // the contour start and the others become line points, all at the same z.
    std::vector<TVectorRecord> records{R(op::ContourStart, points[0].first, points[0].second, z)};
    for (size_t i = 1; i < points.size(); ++i) records.push_back(R(op::Point3D, points[i].first, points[i].second, z));
    return records;
}

// The header, the cells and the marks of a grid built for the records at the step.
struct BuiltGrid {
    TProbeGrid grid;
    BuiltGrid(const std::vector<TVectorRecord>& records, float step) {
        // EXPECT is used because the ASSERT macros return from the function, which a constructor
        // does not allow. A failure is therefore recorded but the test goes on with the grid as it
        // is.
        EXPECT_TRUE(BuildProbeGridHeader(records, step, grid));
        EXPECT_TRUE(AllocProbeGrid(grid));
    }
    ~BuiltGrid() { FreeReliefWork(grid); }
    // The destructor releases the grid's memory, so copies are forbidden to keep one owner for one
    // release.
    BuiltGrid(const BuiltGrid&) = delete;
    BuiltGrid& operator=(const BuiltGrid&) = delete;
    // The marked nodes as (column, row).
    std::set<std::pair<int, int>> Marked() const {
        // The set sorts by column and then row and drops the order of the scan, so a test can
        // compare it with a list of nodes written in any order.
        std::set<std::pair<int, int>> nodes;
        for (int r = 0; r < grid.Header.Rows; ++r)
            for (int c = 0; c < grid.Header.Columns; ++c)
                if (grid.RowTable[r][c] == kGridToProbe) nodes.insert({c, r});
        return nodes;
    }
};

// Both ends are included: Row(1, 1, 7) holds seven nodes, columns 1 to 7 of row 1.
std::set<std::pair<int, int>> Row(int row, int firstColumn, int lastColumn) {
    std::set<std::pair<int, int>> nodes;
    for (int c = firstColumn; c <= lastColumn; ++c) nodes.insert({c, row});
    return nodes;
}

class GridProbeTest : public test::ProgramFolderTest {};

// ---- The grid over a path ---------------------------------------------------------------------

TEST_F(GridProbeTest, TheGridCoversThePathWithAMarginOfAStepOnEverySide) {
    struct Case {
        const char* name;
        std::vector<TVectorRecord> records;
        float step;
        int32_t columns, rows;
        float originX, originY, zStep;
    };
    // The count on an axis is the extent in steps, rounded up, plus 3: one for the closing node
    // and two for the margins. The 6 mm line gives 6 + 3 = 9 columns and, with no extent in Y, 3
    // rows. An extent of 2.3 mm rounds up to 3 steps and gives 6 rows, and 2 mm at a step of 0.5
    // gives 4 + 3 = 7 columns. The origin lies one step below the smallest coordinate.
    const Case cases[] = {
        {"6 mm line", Path3D({{0, 0}, {6, 0}}, 0), 1, 9, 3, -1, -1, 0.004f},
        {"10 mm line", Path3D({{0, 0}, {10, 0}}, 0), 1, 13, 3, -1, -1, 0.004f},
        // 7 steps to 6.5 are whole (8 steps); 3.3 are not (3 + 2 steps).
        {"off the steps", Path3D({{0.5f, 0}, {6.5f, 2.3f}}, 0), 1, 9, 6, -0.5f, -1, 0.004f},
        {"half steps", Path3D({{0, 0}, {2, 1}}, 0), 0.5f, 7, 5, -0.5f, -0.5f, 0.004f},
        // The Z range of the line points and the depth of the tool header: -150 .. 10.
        {"deep", {R(op::ToolFeed, 0, 10), R(op::ContourStart, 0, 0), R(op::Point3D, 4, 0, -150)}, 1, 7, 3, -1, -1,
         0.006f},
        {"spline points count", {R(op::SplineEdge, 0, 0), R(op::SplinePoint, 0, 3)}, 1, 3, 6, -1, -1, 0.004f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TProbeGrid grid;
        ASSERT_TRUE(BuildProbeGridHeader(c.records, c.step, grid));
        EXPECT_EQ(grid.Header.Columns, c.columns);
        EXPECT_EQ(grid.Header.Rows, c.rows);
        EXPECT_FLOAT_EQ(grid.Header.OriginX, c.originX);
        EXPECT_FLOAT_EQ(grid.Header.OriginY, c.originY);
        EXPECT_FLOAT_EQ(grid.Header.OriginZ, 0);
        EXPECT_FLOAT_EQ(grid.Header.CellSizeX, c.step);
        EXPECT_FLOAT_EQ(grid.Header.CellSizeY, c.step);
        EXPECT_FLOAT_EQ(grid.Header.ZStep, c.zStep);
        EXPECT_EQ(grid.Header.Title.str(), "TastRel");
    }
}

TEST_F(GridProbeTest, NothingDrawnOrNoStepGivesNoGrid) {
    // These records carry numbers in X and Y too, but they are settings and not drawn points.
    // Counting them as points would give a grid for a path that draws nothing.
    const std::vector<TVectorRecord> header = {R(op::ExtentsMin, 0, 0), R(op::ToolFunction, 1, 0),
                                               R(op::ToolFeed, 0, 2), R(op::PathEnd, 0, 0)};
    TProbeGrid grid;
    EXPECT_FALSE(BuildProbeGridHeader(header, 1, grid));
    EXPECT_FALSE(BuildProbeGridHeader({}, 1, grid));
    EXPECT_FALSE(BuildProbeGridHeader(Path3D({{0, 0}, {6, 0}}, 0), 0, grid));
    EXPECT_FALSE(BuildProbeGridHeader(Path3D({{0, 0}, {6, 0}}, 0), -1, grid));
}

TEST_F(GridProbeTest, AGridBeyondTheRasterLimitsIsRefused) {
    TProbeGrid grid;
    // 70000 steps plus 3 make 70003 columns. The header alone can still describe such a grid, so
    // the refusal comes from the allocation, with its own error code and without any rows left in
    // the table.
    ASSERT_TRUE(BuildProbeGridHeader(Path3D({{0, 0}, {70000, 0}}, 0), 1, grid));
    CalcErrorCode = 0;
    EXPECT_FALSE(AllocProbeGrid(grid));
    EXPECT_EQ(CalcErrorCode, 1080);
    EXPECT_TRUE(grid.RowTable.empty());
    // The error code is a global that outlasts the test, so it is cleared for the tests that
    // follow.
    CalcErrorCode = 0;
}

// The path lies on the grid line of row 1: only the nodes of row 1 from x = 0 to 6.
TEST_F(GridProbeTest, ALineOnAGridLineMarksTheNodesOfThatRow) {
    const std::vector<TVectorRecord> path = Path3D({{0, 0}, {6, 0}}, -1);
    BuiltGrid g(path, 1);
    EXPECT_EQ(g.grid.Header.Columns, 9);
    EXPECT_EQ(g.grid.Header.Rows, 3);
    MarkPathCells(path, g.grid);
    // The origin is at -1, so x = 0 is column 1 and x = 6 is column 7, and y = 0 is row 1. The
    // margin columns 0 and 8 stay unmarked.
    EXPECT_EQ(g.Marked(), Row(1, 1, 7));
    // Every other node is not needed.
    int notNeeded = 0;
    // Counting over the cell storage itself covers all 9 x 3 = 27 nodes. Exactly 20 must hold the
    // not needed value, so a node with some third value would show up here although Marked does
    // not report it.
    for (int16_t cell : g.grid.Cells) notNeeded += cell == kGridNotNeeded;
    EXPECT_EQ(notNeeded, 27 - 7);
}

// A diagonal marks a band about two nodes wide, not its whole rectangle.
TEST_F(GridProbeTest, ADiagonalMarksABandAlongItself) {
    const std::vector<TVectorRecord> path = Path3D({{0, 0}, {100, 100}}, -1);
    BuiltGrid g(path, 1);
    MarkPathCells(path, g.grid);
    const auto marked = g.Marked();
    // The diagonal passes through 101 nodes, and each of them must be marked at least. The whole
    // rectangle would be 103 x 103 = 10609 nodes, far above the upper bound of 404.
    EXPECT_GE(marked.size(), 101u);
    EXPECT_LE(marked.size(), 4u * 101u);
    for (const auto& [c, r] : marked) EXPECT_LE(std::abs(c - r), 1) << c << " " << r;
}

// Nodes within 0.05 mm of a point are taken alone; otherwise both neighbours on the axis.
TEST_F(GridProbeTest, APointNearANodeMarksOnlyThatNode) {
    struct Case {
        float x, y;
        std::set<std::pair<int, int>> nodes;  // (column, row); origin (-1, -1), step 1
    };
    // With the origin at -1, the point (2.5, 0.5) lies at column 3.5 and row 1.5, so columns 3 and
    // 4 and rows 1 and 2 are taken. At (2, 0.97) the row is 1.97, only 0.03 from row 2, so that
    // row is taken alone. The limit itself no longer counts as near: 0.04 marks one node and 0.05
    // marks two.
    const Case cases[] = {
        {0.04f, 0, {{1, 1}}},
        {0.05f, 0, {{1, 1}, {2, 1}}},
        {-0.04f, 0, {{1, 1}}},
        {-0.05f, 0, {{0, 1}, {1, 1}}},
        {2.5f, 0.5f, {{3, 1}, {4, 1}, {3, 2}, {4, 2}}},
        {2, 0.97f, {{3, 2}}},
        {-5, -5, {{0, 0}, {1, 0}, {0, 1}, {1, 1}}},  // held to the first cell
        {50, 50, {{7, 2}, {8, 2}, {7, 3}, {8, 3}}},  // held to the last cell
    };
    // This path only sets the size of the grid, 9 columns and 4 rows. It is never marked itself,
    // so the nodes found below come from the single point of each case.
    const std::vector<TVectorRecord> path = Path3D({{0, 0}, {6, 1}}, 0);
    BuiltGrid g(path, 1);
    ASSERT_EQ(g.grid.Header.Columns, 9);
    ASSERT_EQ(g.grid.Header.Rows, 4);
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.x << " " << c.y);
        // Marks add up in the grid, so it is wiped before each case. Otherwise the nodes of an
        // earlier point would be counted again.
        FillReliefWork(g.grid, kGridNotNeeded);
        MarkGridCellsAround(g.grid, c.x, c.y);
        EXPECT_EQ(g.Marked(), c.nodes);
    }
}

// The first point to reach a node by its direct neighbours keeps it; diagonal neighbours
// come after every direct one; the range is widened to 0.
TEST_F(GridProbeTest, MeasuredHeightsSpreadToTheirNeighbours) {
    BuiltGrid g(Path3D({{0, 0}, {4, 0}}, 0), 1);  // 7 x 3, origin (-1, -1)
    const float zStep = g.grid.Header.ZStep;
    auto list = std::make_unique<TProbePointList>();
    list->Count = 0;
    // Appending takes only the position of a node. The measured depths are filled in afterwards
    // under the same index, and the order of the list decides which point wins a shared neighbour.
    AppendProbePoint(*list, 0, 0);  // node (1, 1)
    AppendProbePoint(*list, 2, 0);  // node (3, 1)
    AppendProbePoint(*list, 2, 1);  // node (3, 2)
    list->Z[0] = 0.4f;
    list->Z[1] = 0.8f;
    list->Z[2] = 0.6f;
    // A cell holds the negated depth in units of ZStep. At the 0.004 mm of this grid a depth of
    // 0.4 becomes -100, 0.6 becomes -150 and 0.8 becomes -200.
    const auto raw = [&](float depth) { return static_cast<int16_t>(std::nearbyint(-depth / zStep)); };
    FillGridFromPoints(g.grid, *list);
    const auto cell = [&](int c, int r) { return g.grid.RowTable[r][c]; };
    EXPECT_EQ(cell(1, 1), raw(0.4f));
    EXPECT_EQ(cell(3, 1), raw(0.8f));
    EXPECT_EQ(cell(2, 1), raw(0.4f)) << "between two probed nodes: the first in the list";
    EXPECT_EQ(cell(3, 2), raw(0.6f)) << "a probed node takes its own height over a neighbour's";
    EXPECT_EQ(cell(2, 2), raw(0.6f)) << "a direct neighbour of the third point before a diagonal of the first";
    EXPECT_EQ(cell(4, 1), raw(0.8f));
    EXPECT_EQ(cell(4, 0), raw(0.8f)) << "diagonal";
    EXPECT_EQ(cell(0, 0), raw(0.4f)) << "diagonal";
    // Column 5 is two nodes away from the nearest probed node in column 3. Heights spread by one
    // node only, so it keeps the not needed value.
    EXPECT_EQ(cell(5, 1), kGridNotNeeded);
    EXPECT_EQ(cell(6, 0), kGridNotNeeded);
    // The deepest point gives the lowest raw value, -200. No measured cell is above -100, so the
    // maximum of 0 comes from the widening and not from a cell.
    EXPECT_EQ(g.grid.Header.MinRaw, raw(0.8f));
    EXPECT_EQ(g.grid.Header.MaxRaw, 0);
    // The not needed value is a marker and would otherwise be read as a height. Clearing turns the
    // markers into 0 and leaves the measured cells alone.
    ClearEmptyGridCells(g.grid);
    EXPECT_EQ(cell(6, 0), 0);
    EXPECT_EQ(cell(5, 1), 0);
    EXPECT_EQ(cell(1, 1), raw(0.4f));
}

// ---- The surface offset ---------------------------------------------------------------------------

// A random 20 x 15 grid against scipy's RegularGridInterpolator (linear) at 1,000 random
// points inside it.
TEST_F(GridProbeTest, TheSurfaceOffsetIsTheBilinearInterpolationOfTheGrid) {
    TProbeGrid grid;
    // The row count comes before the column count: 15 rows and 20 columns. The grid lies off zero
    // on all three axes and has a step other than 1, so that a forgotten origin or scale changes
    // the result.
    BuildReliefHeader(grid.Header, 15, 20, -32768, 32767, 0.75f, 0.75f, 0.001f, -3.25f, 5.125f, -2.5f, "TastRel");
    ASSERT_TRUE(AllocProbeGrid(grid));
    // The fixed seed gives the same sequence from the generator in each run, so a failing point
    // can be found again.
    std::mt19937 random(20261214);
    std::uniform_int_distribution<int> raws(-20000, 20000);
    for (int16_t& cell : grid.Cells) cell = static_cast<int16_t>(raws(random));
    // 20 nodes span 19 cells, so the width is 19 x 0.75 = 14.25 mm. The factor just below 1 keeps
    // the points off the last grid lines, where the offset is 0 instead of an interpolated value.
    const float width = 19 * 0.75f, height = 14 * 0.75f;
    std::uniform_real_distribution<float> ux(0.0f, width * 0.99999f), uy(0.0f, height * 0.99999f);
    std::vector<float> points;  // x, y, ours
    for (int i = 0; i < 1000; ++i) {
        const float x = -3.25f + ux(random), y = 5.125f + uy(random);
        points.insert(points.end(), {x, y, GridSurfaceOffset(grid, x, y)});
    }
    // The cells and points go to the script as raw memory. It reads them as little-endian 16-bit
    // integers and 32-bit floats, so the two sides agree only on a little-endian machine.
    std::vector<uint8_t> cells(grid.Cells.size() * 2);
    std::memcpy(cells.data(), grid.Cells.data(), cells.size());
    test::WriteFileBytes(Path("grid.i2"), cells);
    std::vector<uint8_t> pointBytes(points.size() * 4);
    std::memcpy(pointBytes.data(), points.data(), pointBytes.size());
    test::WriteFileBytes(Path("points.f4"), pointBytes);
    FreeReliefWork(grid);
    // The offset is the negated height, which is the origin Z of -2.5 plus raw times ZStep. A raw
    // value of 1000 thus gives 2.5 - 1.0 = 1.5. The script rounds 0.001 to a 32-bit float first,
    // because ZStep is stored that way, and then calculates in double precision.
    const std::string script =
        "import numpy\n"
        "from scipy.interpolate import RegularGridInterpolator\n"
        "g = numpy.fromfile('grid.i2', '<i2').reshape(15, 20).astype(numpy.float64)\n"
        "p = numpy.fromfile('points.f4', '<f4').reshape(-1, 3).astype(numpy.float64)\n"
        "x = -3.25 + 0.75 * numpy.arange(20)\n"
        "y = 5.125 + 0.75 * numpy.arange(15)\n"
        "values = 2.5 - g * numpy.float64(numpy.float32(0.001))\n"
        "f = RegularGridInterpolator((y, x), values, method='linear')\n"
        "want = f(numpy.column_stack((p[:, 1], p[:, 0])))\n"
        "err = numpy.abs(want - p[:, 2]).max()\n"
        "assert len(p) == 1000\n"
        "assert err <= 0.0001, err\n"
        "print('ok')\n";
    // The script opens the files by bare names, so it has to run in the folder where the test
    // wrote them.
    const test::ToolRun run = test::RunTool({test::SystemPython(), "-c", script});
    EXPECT_EQ(run.exitCode, 0) << run.output;
    // The word printed at the very end shows that the script got past its asserts and was not
    // merely started.
    EXPECT_EQ(run.output, "ok\n");
}

TEST_F(GridProbeTest, TheSurfaceOffsetIsZeroOutsideTheInnerCells) {
    TProbeGrid grid;
    // 3 rows and 4 columns at step 1 reach from 0 to 3 in X and from 0 to 2 in Y. The fill of 100
    // at 0.01 mm is a height of 1, hence an offset of -1 inside.
    BuildReliefHeader(grid.Header, 3, 4, -32768, 32767, 1, 1, 0.01f, 0, 0, 0, "TastRel");
    ASSERT_TRUE(AllocProbeGrid(grid));
    FillReliefWork(grid, 100);
    EXPECT_FLOAT_EQ(GridSurfaceOffset(grid, 1.5f, 1.5f), -1);
    EXPECT_FLOAT_EQ(GridSurfaceOffset(grid, 0, 0), -1);
    // The lower edges belong to the grid, as (0, 0) above shows, but the upper ones do not: x = 3
    // and y = 2 already give 0, since no cell begins there.
    for (const auto& [x, y] : std::vector<std::pair<float, float>>{
             {-0.5f, 1}, {1, -0.5f}, {3, 1}, {3.5f, 1}, {1, 2}, {1, 2.5f}, {-50, -50}}) {
        EXPECT_FLOAT_EQ(GridSurfaceOffset(grid, x, y), 0) << x << " " << y;
    }
    FreeReliefWork(grid);
    // After the release a query must answer 0 rather than reach for rows that are gone.
    EXPECT_FLOAT_EQ(GridSurfaceOffset(grid, 1, 1), 0) << "no grid";
}

// ---- The projection --------------------------------------------------------------------------------

std::vector<TVectorRecord> Project(const std::vector<TVectorRecord>& records, TSurfaceProjectionRules rules) {
    std::vector<TVectorRecord> out;
    // The projection hands its results to the callback while records are taken, and no closing
    // call follows. Whatever it holds back must therefore be out once the last record is in.
    TSurfaceProjection projection(std::move(rules), [&out](const TVectorRecord& r) { out.push_back(r); });
    for (const TVectorRecord& r : records) projection.Take(r);
    return out;
}

TSurfaceProjectionRules GridRules(std::function<float(float, float)> offset) {
    // The fields not set here keep their defaults. The cases below rely on them: projected code 33
    // and cutting by the larger extent.
    TSurfaceProjectionRules rules;
    rules.SurfaceOffset = std::move(offset);
    rules.Step = 1;
    return rules;
}

TEST_F(GridProbeTest, TheProjectionFollowsTheSurfaceAndKeepsTheHeader) {
    struct Case {
        const char* name;
        std::vector<TVectorRecord> in;
        std::function<float(float, float)> offset;
        std::vector<TVectorRecord> out;
    };
    const auto flat = [](float, float) { return 0.5f; };
    const auto slope = [](float x, float) { return 0.1f * x; };
    // A line longer than a step is cut into its whole steps plus one, while a line of exactly one
    // step stays whole. 2.5 mm gives 3 pieces of 0.833 mm; at the first cut the slope adds 0.083
    // to the depth of -1. 10 mm gives 11 pieces, but on a flat surface only the last cut, at 100 /
    // 11, is kept beside the ends.
    const Case cases[] = {
        {"a flat line shrinks to its ends and the point before the end",
         {R(11, 0, 0), R(12, 0, 0, -1), R(12, 10, 0, -1)}, flat,
         {R(11, 0, 0), R(12, 0, 0, -0.5f), R(12, 100.0f / 11, 0, -0.5f), R(12, 10, 0, -0.5f)}},
        {"a sloping line is cut at every cell", {R(11, 0, 0), R(12, 0, 0, -1), R(12, 2.5f, 0, -1)}, slope,
         {R(11, 0, 0), R(12, 0, 0, -1), R(12, 2.5f / 3, 0, 0.25f / 3 - 1), R(12, 5.0f / 3, 0, 0.5f / 3 - 1),
          R(12, 2.5f, 0, -0.75f)}},
        {"op 10 takes the depth of the tool header, op 155 the projected code",
         {R(op::ToolFunction, 7, 8, 9), R(op::ToolFeed, 100, -2, 3), R(op::ContourStart, 1, 1), R(op::Point, 2, 1),
          R(op::PathEnd, 0, 0)},
         slope,
         {R(op::ToolFunction, 33, 8, 9), R(op::ToolFeed, 100, -2, 3), R(11, 1, 1), R(12, 1, 1, 0.1f - 2),
          R(12, 2, 1, 0.2f - 2), R(op::PathEnd, 0, 0)}},
        {"a plunge at one point", {R(11, 1, 1), R(12, 1, 1, -1), R(12, 1, 1, -2), R(12, 2, 1, -2)}, slope,
         {R(11, 1, 1), R(12, 1, 1, 0.1f - 1), R(12, 1, 1, 0.1f - 2), R(12, 2, 1, 0.2f - 2)}},
        {"a line from a contour start begins on the surface and runs from the start's Z",
         {R(11, 0, 0, -1), R(12, 2, 0, -3)}, flat,
         {R(11, 0, 0), R(12, 0, 0, 0.5f), R(12, 2.0f / 3, 0, 0.5f - 1 - 2.0f / 3),
          R(12, 4.0f / 3, 0, 0.5f - 1 - 4.0f / 3), R(12, 2, 0, -2.5f)}},
        {"two contours", {R(11, 0, 0), R(12, 0, 0, -1), R(12, 1, 0, -1), R(11, 5, 5), R(12, 5, 5, -1)}, flat,
         {R(11, 0, 0), R(12, 0, 0, -0.5f), R(12, 1, 0, -0.5f), R(11, 5, 5), R(12, 5, 5, -0.5f)}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        test::ExpectRecordsNear(Project(c.in, GridRules(c.offset)), c.out, 1e-5f);
    }
}

// The grid cuts a line by the larger of its X and Y extents, the profile by its length.
TEST_F(GridProbeTest, TheGridCutsByTheLargerExtentAndTheProfileByTheLength) {
    // A slope is needed here, because on a flat surface most cuts would be dropped and could not
    // be counted.
    const auto slope = [](float x, float) { return 0.1f * x; };
    const std::vector<TVectorRecord> line = Path3D({{0, 0}, {3, 4}}, 0);
    TSurfaceProjectionRules grid = GridRules(slope);
    TSurfaceProjectionRules profile = GridRules(slope);
    profile.StepAlongLength = true;
    profile.ProjectedCode = 32;
    // The line is 4 mm in its larger extent and 5 mm long, which gives 5 and 6 pieces. The 2 added
    // to each count are the contour start and the point on the surface above it.
    EXPECT_EQ(Project(line, grid).size(), 2u + 5u);
    EXPECT_EQ(Project(line, profile).size(), 2u + 6u);
    EXPECT_FLOAT_EQ(Project({R(op::ToolFunction, 0, 0)}, profile)[0].X, 32);
}

// ---- The job on the simulated probe ------------------------------------------------------------------

class GridProbeJobTest : public test::SerialDriverTest {
protected:
    void SetUp() override {
        SerialDriverTest::SetUp();
        // The controller is passed by reference, so the surface, the lost answers and the counters
        // that a test sets or reads belong to the same object that answers the driver.
        peer_.AnswerWith(std::ref(mcg_));
        m = test::McgProbeOnPeer();
        TProbeSettings s{};
        // The section is read first and only the step and the travel limits are replaced, so the
        // other settings keep what the section holds. A step of 1 mm makes node numbers easy to
        // follow in the tests.
        ReadParamSection(kProbeSettingsSection, &s, sizeof s);
        s.ProbeStepX = s.ProbeStepY = 1;
        s.MinTravel = 0.5f;
        s.MaxTravel = 5;
        WriteParamSection(kProbeSettingsSection, &s, sizeof s);
    }
    // The probe touches depth(x, y) mm below machine Z 0.
    void Surface(std::function<double(double x, double y)> depth) {
        // The controller works in motor steps, so positions are turned into millimetres and the
        // depth is turned back. At 600 steps, x is 6 mm, Slope gives 1.1 mm and the answer is 110
        // steps. Rounding keeps a quotient just below a whole number from losing a step.
        mcg_.surface = [depth](int32_t x, int32_t y) {
            return static_cast<int32_t>(std::lround(depth(x * double{kStep}, y * double{kStep}) / kStep));
        };
    }
    // The path behind a tool header in "SRC.TMP": records 0 .. 3 the header, then the path
    // and the end record.
    std::vector<TVectorRecord> WriteSource(const std::vector<TVectorRecord>& path, float depth) {
        // The depth goes into Y of the tool feed record, where the projection looks for it when a
        // point has none of its own. The records are also returned, so a test can take the last
        // index from their number.
        std::vector<TVectorRecord> records = {R(op::ExtentsMin, 0, 0), R(op::ToolFunction, 5, 0),
                                              R(op::ToolFeed, 0, depth), R(op::ToolSpeed, 0, 0, 3)};
        records.insert(records.end(), path.begin(), path.end());
        records.push_back(R(op::PathEnd, 0, 0));
        test::WriteRecordFile(Path("SRC.TMP"), records);
        return records;
    }
    std::vector<uint8_t> OldRelief() {
        // The bytes form a pattern that no saved grid would match, so comparing them later shows
        // whether a job has touched the relief file.
        std::vector<uint8_t> old(300);
        for (size_t i = 0; i < old.size(); ++i) old[i] = static_cast<uint8_t>(i * 7 + 3);
        test::WriteFileBytes(Path(ReliefFileName), old);
        return old;
    }
    TReliefHeader ReliefHead() {
        const std::vector<uint8_t> bytes = test::ReadFileBytes(Path(ReliefFileName));
        // A missing or short file leaves the header all zero, so the checks on title and size fail
        // instead of reading past the end.
        TReliefHeader h{};
        if (bytes.size() >= sizeof h) std::memcpy(&h, bytes.data(), sizeof h);
        return h;
    }

    test::McgController mcg_;
    TMachineRecord m{};
};

double Slope(double x, double) { return 0.5 + 0.1 * x; }

// The nodes of the line are probed in ascending X, the line follows the measured surface
// and the grid becomes the relief working file "TastRel".
TEST_F(GridProbeJobTest, APathIsProbedOnItsNodesAndProjectedOntoTheSurface) {
    Surface(Slope);
    const std::vector<TVectorRecord> records = WriteSource(Path3D({{0, 0}, {6, 0}}, -1), -1);
    // The output file already holds a record. It must still come first afterwards, because the job
    // appends to the file and does not replace it.
    test::WriteRecordFile(Path("OUT.TMP"), {R(op::ExtentsMin, 1, 2, 3)});
    OpenProbeMachine(m);
    ASSERT_EQ(MachineError, 0);
    GridProbeAndProject(Path("SRC.TMP"), Path("OUT.TMP"), 0, static_cast<int32_t>(records.size()) - 1, m);
    CloseProbeMachine(m);
    EXPECT_EQ(CalcErrorCode, 0);
    EXPECT_EQ(MachineError, 0);
    ASSERT_EQ(mcg_.measures, 7);
    for (int i = 0; i < 7; ++i) {
        // Nodes are 1 mm apart, which is 100 motor steps of 0.01 mm, so the seven nodes lie at 0
        // to 600.
        EXPECT_EQ(mcg_.measuredAt[i].first, i * 100);
        EXPECT_EQ(mcg_.measuredAt[i].second, 0);
    }
    EXPECT_FLOAT_EQ(m.LastX, 6);
    EXPECT_FLOAT_EQ(m.LastY, 0);

    const std::vector<TVectorRecord> out = test::ReadRecordFile(Path("OUT.TMP"));
    // The start lies on the surface; the 6 mm are cut into 7 pieces at the path's depth.
    std::vector<TVectorRecord> want = {R(op::ExtentsMin, 1, 2, 3), R(op::ExtentsMin, 0, 0),
                                       R(op::ToolFunction, 33, 0), R(op::ToolFeed, 0, -1),
                                       R(op::ToolSpeed, 0, 0, 3), R(op::ContourStart, 0, 0),
                                       R(op::Point3D, 0, 0, static_cast<float>(Slope(0, 0)))};
    for (int j = 1; j <= 7; ++j) {
        // The surface is linear, so interpolating between the nodes gives it back apart from the
        // rounding to raw steps. At the end x is 6, and the depth of -1 plus 1.1 leaves Z at 0.1.
        const float x = 6.0f * j / 7;
        want.push_back(R(op::Point3D, x, 0, static_cast<float>(Slope(x, 0) - 1)));
    }
    want.push_back(R(op::PathEnd, 0, 0));
    test::ExpectRecordsNear(out, want, 0.003f);

    const TReliefHeader h = ReliefHead();
    EXPECT_EQ(h.Title.str(), "TastRel");
    EXPECT_EQ(h.Columns, 9);
    EXPECT_EQ(h.Rows, 3);
    const std::vector<uint8_t> bytes = test::ReadFileBytes(Path(ReliefFileName));
    ASSERT_EQ(bytes.size(), 128u + 2u * 27u);
    std::vector<int16_t> cells(27);
    std::memcpy(cells.data(), bytes.data() + 128, 54);
    // Every row holds the measured line: the middle one directly, the others and the
    // outer columns through the neighbours; the heights are the negated depths.
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 9; ++c) {
            // Column 1 is x = 0. The outer columns 0 and 8 were not probed and repeat columns 1
            // and 7, so the position is held to the range 0 to 6.
            const double x = std::clamp(c - 1, 0, 6);
            EXPECT_NEAR(cells[r * 9 + c] * h.ZStep, -Slope(x, 0), 0.003) << r << " " << c;
        }
    EXPECT_EQ(h.MaxRaw, 0);
    EXPECT_LT(h.MinRaw, 0);
}

// Rows with marked nodes alternate their direction; the rows without any do not count.
TEST_F(GridProbeJobTest, TheMarkedNodesAreProbedInSerpentineRows) {
    Surface(Slope);
    const std::vector<TVectorRecord> records =
        WriteSource(Path3D({{0, 0}, {2, 0}, {2, 3}, {0, 3}, {0, 0}}, -1), -1);
    OpenProbeMachine(m);
    GridProbeAndProject(Path("SRC.TMP"), Path("OUT.TMP"), 0, static_cast<int32_t>(records.size()) - 1, m);
    CloseProbeMachine(m);
    // The margin row at y = -1 has no marked nodes. If it counted as a row, y = 0 would run in
    // descending order and each following row would be reversed as well.
    const std::vector<std::pair<int32_t, int32_t>> want = {
        {0, 0},     {100, 0},   {200, 0},    // row y = 0 ascending
        {200, 100}, {0, 100},                // y = 1 descending
        {0, 200},   {200, 200},              // y = 2 ascending
        {200, 300}, {100, 300}, {0, 300}};   // y = 3 descending
    EXPECT_EQ(mcg_.measuredAt, want);
}

// A range without drawn records: no probing, no relief, the records copied with op 155 33.
TEST_F(GridProbeJobTest, ARangeWithoutDrawnRecordsIsCopiedUnprobed) {
    Surface(Slope);
    const std::vector<uint8_t> old = OldRelief();
    const std::vector<TVectorRecord> records = WriteSource({}, -1);
    OpenProbeMachine(m);
    // The last index of 100 lies far beyond the end of this short file, so the job has to stop at
    // the end record by itself.
    GridProbeAndProject(Path("SRC.TMP"), Path("NEW.TMP"), 0, 100, m);
    CloseProbeMachine(m);
    EXPECT_EQ(mcg_.measures, 0);
    EXPECT_EQ(CalcErrorCode, 0);
    std::vector<TVectorRecord> want = records;
    // Record 1 is the tool function. Its code is replaced even though nothing is projected.
    want[1].X = 33;
    test::ExpectRecordsFloatEq(test::ReadRecordFile(Path("NEW.TMP")), want);
    EXPECT_EQ(test::ReadFileBytes(Path(ReliefFileName)), old);
}

// A part of the file: only the records first .. last are read, and a range beyond the
// file ends at its last record.
TEST_F(GridProbeJobTest, OnlyTheRecordRangeIsLoaded) {
    const std::vector<TVectorRecord> records = WriteSource(Path3D({{0, 0}, {6, 0}}, -1), -1);
    // Both ends of the range are included, so 2 to 4 gives three records, while the end iterator
    // of the expected list points one past the last of them.
    test::ExpectRecordsFloatEq(LoadRecordRange(Path("SRC.TMP"), 2, 4),
                               {records.begin() + 2, records.begin() + 5});
    test::ExpectRecordsFloatEq(LoadRecordRange(Path("SRC.TMP"), 5, 1000), {records.begin() + 5, records.end()});
    // The file has 7 records, numbered 0 to 6. Number 7 is the first one past the end and gives an
    // empty result, as does a range whose first number is above its last.
    EXPECT_TRUE(LoadRecordRange(Path("SRC.TMP"), 7, 1000).empty());
    EXPECT_TRUE(LoadRecordRange(Path("SRC.TMP"), 3, 2).empty());
}

// On another machine nothing moves and every height is 0; a row of 1,501 marked nodes is
// listed whole.
TEST_F(GridProbeJobTest, AnotherMachineProbesNothingAndALongRowIsListedWhole) {
    TMachineRecord other = m;
    other.MachineType = kMachineMimaki;
    other.SpindleTool = 0;
    const std::vector<TVectorRecord> path = Path3D({{0, 0}, {1500, 0}}, -1);
    BuiltGrid g(path, 1);
    MarkPathCells(path, g.grid);
    ASSERT_EQ(g.Marked().size(), 1501u);
    // Empty settings are enough here, since no measuring move is made that would need a step or a
    // travel limit.
    TProbeSettings s{};
    CalcErrorCode = 0;
    MachineError = 0;
    ProbeMarkedCells(g.grid, other, s);
    EXPECT_EQ(CalcErrorCode, 0);
    EXPECT_EQ(MachineError, 0) << "a machine without a tool station is no error when nothing moves";
    EXPECT_EQ(Sent(), "");
    for (int c = 0; c < g.grid.Header.Columns; ++c) EXPECT_EQ(g.grid.RowTable[1][c], 0) << c;
    EXPECT_EQ(g.grid.RowTable[0][1], 0) << "the neighbours are filled";
    // The last position is still advanced to the final node of the row, as if the probe had gone
    // there.
    EXPECT_FLOAT_EQ(other.LastX, 1500);
}

// More nodes than the probe list holds: nothing is probed and the marks stay.
TEST_F(GridProbeJobTest, MoreThanTenThousandNodesAreRefused) {
    const std::vector<TVectorRecord> path = Path3D({{0, 0}, {10000, 0}}, -1);
    BuiltGrid g(path, 1);
    MarkPathCells(path, g.grid);
    // 10000 steps have 10001 nodes. The count is checked before the first move, so the machine
    // stays still and the marks are not partly replaced by heights.
    ASSERT_EQ(g.Marked().size(), 10001u);
    TProbeSettings s{};
    CalcErrorCode = 0;
    OpenProbeMachine(m);
    ProbeMarkedCells(g.grid, m, s);
    CloseProbeMachine(m);
    EXPECT_EQ(CalcErrorCode, 1);
    EXPECT_EQ(mcg_.measures, 0);
    EXPECT_EQ(g.Marked().size(), 10001u);
    CalcErrorCode = 0;
}

// Escape while the path is marked: nothing is probed or projected, and the grid with the
// marks made so far is saved.
TEST_F(GridProbeJobTest, EscapeWhileMarkingStopsBeforeTheProbing) {
    Surface(Slope);
    const std::vector<TVectorRecord> records = WriteSource(Path3D({{0, 0}, {6, 0}}, -1), -1);
    // The job does not return until it has ended, so the key and the answer to its question must
    // be waiting before it starts.
    script::TypeChar(27);
    script::PushBoxAnswer(test::kIdYes);
    OpenProbeMachine(m);
    GridProbeAndProject(Path("SRC.TMP"), Path("OUT.TMP"), 0, static_cast<int32_t>(records.size()) - 1, m);
    EXPECT_EQ(CalcErrorCode, 1);
    CloseProbeMachine(m);
    EXPECT_EQ(mcg_.measures, 0);
    EXPECT_TRUE(test::ReadRecordFile(Path("OUT.TMP")).empty());
    const TReliefHeader h = ReliefHead();
    EXPECT_EQ(h.Title.str(), "TastRel");
    EXPECT_EQ(h.Columns, 9);
    CalcErrorCode = 0;
}

// A lost answer stopped by Escape: the confirmed cancel ends the job with the machine
// error kept for the caller; nothing is projected, and the grid is saved with its marks.
TEST_F(GridProbeJobTest, EscapeDuringAMeasuringMoveCancelsTheJobAndKeepsTheMarks) {
    Surface(Slope);
    // The third measurement gets no answer, and the key is typed only at that moment. Two moves
    // have then been completed, and the Escape meets the driver while it waits for the third.
    mcg_.loseMeasure = 3;
    mcg_.afterMeasure = [](int n) {
        if (n != 3) return;
        script::TypeChar(27);
        script::PushBoxAnswer(test::kIdYes);
    };
    const std::vector<TVectorRecord> records = WriteSource(Path3D({{0, 0}, {6, 0}}, -1), -1);
    OpenProbeMachine(m);
    GridProbeAndProject(Path("SRC.TMP"), Path("OUT.TMP"), 0, static_cast<int32_t>(records.size()) - 1, m);
    // The error is read before the machine is closed, so it is the state that the job itself left
    // for its caller.
    EXPECT_NE(MachineError, 0);
    EXPECT_EQ(CalcErrorCode, 1);
    CloseProbeMachine(m);
    EXPECT_EQ(mcg_.measures, 3);
    EXPECT_TRUE(test::ReadRecordFile(Path("OUT.TMP")).empty());
    const TReliefHeader h = ReliefHead();
    EXPECT_EQ(h.Title.str(), "TastRel");
    ASSERT_EQ(h.Columns, 9);
    ASSERT_EQ(h.Rows, 3);
    const std::vector<uint8_t> bytes = test::ReadFileBytes(Path(ReliefFileName));
    ASSERT_EQ(bytes.size(), 128u + 54u);
    std::vector<int16_t> cells(27);
    std::memcpy(cells.data(), bytes.data() + 128, 54);
    // The first two nodes had been measured, yet they still hold their marks. Heights reach the
    // grid only after the whole list is done, so a cancelled job saves no mixture of heights and
    // marks.
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 9; ++c)
            EXPECT_EQ(cells[r * 9 + c], r == 1 && c >= 1 && c <= 7 ? kGridToProbe : kGridNotNeeded) << r << " " << c;
    CalcErrorCode = 0;
}

}  // namespace
}  // namespace zevo
