// The tool-shape offset: the tool's surface and reach, the footprint table, the split
// passes and the title; single high cells offset by every mode; the row sweeps compared
// cell for cell with the direct loops (tests/support/ToolOffsetLoops.h) on random rasters
// with empty cells for every tool kind, mode and path; the result of 1, 2 and all threads.
#include "relief/ToolShapeOffset.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include "core/QuietFiles.h"
#include "core/ReliefFiles.h"
#include "core/ReliefMemory.h"
#include "platform/MessageBox.h"
#include "platform/Script.h"
#include "support/ExternalTool.h"
#include "support/ReliefTestFiles.h"
#include "support/TestSupport.h"
#include "support/ToolOffsetLoops.h"

namespace zevo {
namespace {

namespace script = platform::script;
using test::TLoopRaster;

// Checks the offset at three levels: the tool geometry by itself, the sweeps on rasters in memory,
// and whole relief files. In memory a test makes a raster with Filled or RandomRaster and passes
// it through Swept, which hands row pointers to the sweeps. File tests write a relief into the
// fixture's folder, run the offset and read the result back. Expected values are worked by hand or
// come from the direct loops or SciPy. ToolOffsetThreads is a global that the thread comparisons
// set before each run, with 0 for all threads.
class ToolShapeOffsetTest : public test::ProgramFolderTest {};

// The raw limits matter beyond the file: times zStep they give the height span, which limits how
// far the tool can reach. Note the order here, zStep before the limits, unlike BuildReliefHeader.
TReliefHeader Header(int32_t rows, int32_t columns, float cell, float zStep, int16_t minRaw, int16_t maxRaw) {
    TReliefHeader h{};
    BuildReliefHeader(h, rows, columns, minRaw, maxRaw, cell, cell, zStep, 0, 0, 0, "T");
    return h;
}

// The pointers lead into r.Cells and own nothing; they hold only while r lives and its cells are
// not reallocated.
template <class Cell>
std::vector<Cell*> RowsOf(TLoopRaster<Cell>& r) {
    std::vector<Cell*> rows(static_cast<size_t>(r.Rows));
    for (int32_t i = 0; i < r.Rows; ++i) rows[static_cast<size_t>(i)] = r.Cells.data() + static_cast<size_t>(i) * r.Columns;
    return rows;
}

// Cells lie row after row without gaps, which is what RowsOf relies on.
template <class Cell>
TLoopRaster<Cell> Filled(int32_t rows, int32_t columns, Cell value) {
    TLoopRaster<Cell> r;
    r.Rows = rows;
    r.Columns = columns;
    r.Cells.assign(static_cast<size_t>(rows) * columns, value);
    return r;
}

// The sweeps of OffsetRawRelief / OffsetFloatRelief on a copy of the raster.
template <class Cell>
TLoopRaster<Cell> Swept(const TReliefHeader& h, TLoopRaster<Cell> source, uint8_t mode, TToolShape& tool,
                        bool converted, int16_t& status) {
    // The source came in by value, so the sweeps get writable rows without touching the caller's
    // raster. The tool is a reference because the sweeps write the radii they really used back
    // into it.
    TLoopRaster<Cell> result = Filled<Cell>(source.Rows, source.Columns, Cell{});
    std::vector<Cell*> from = RowsOf(source), to = RowsOf(result);
    if constexpr (std::is_same_v<Cell, float>)
        status = OffsetFloatRelief(h, from.data(), to.data(), mode, tool);
    else
        status = OffsetRawRelief(h, from.data(), to.data(), mode, tool, converted);
    return result;
}

// For tests that need only the cells: the tool is a copy, so its adjusted radii are lost, and a
// status other than 0 fails the test.
template <class Cell>
TLoopRaster<Cell> Swept(const TReliefHeader& h, const TLoopRaster<Cell>& source, uint8_t mode, TToolShape tool,
                        bool converted = false) {
    // Starts at a value that is not success, so a status that was never set would be noticed.
    int16_t status = -1;
    TLoopRaster<Cell> result = Swept(h, source, mode, tool, converted, status);
    EXPECT_EQ(status, 0);
    return result;
}

// ---- The tool -----------------------------------------------------------------------------------

TEST_F(ToolShapeOffsetTest, ToolSurfaceHeights) {
    // The braces give FrS, FWi, FrK and SnR in this order. For this ball the height at 0.4 mm is
    // 0.5 - sqrt(0.25 - 0.16) = 0.2, and -1 stands for a radius outside the tool.
    const TToolShape ball{0, 0, 0.5f, 0.5f};
    EXPECT_DOUBLE_EQ(ToolHeightAtRadius(0.0, ball), 0.0);
    EXPECT_NEAR(ToolHeightAtRadius(0.4, ball), 0.2, 1e-9);
    EXPECT_EQ(ToolHeightAtRadius(0.51, ball), -1.0);
    const TToolShape vee{0, 30, 0, 20};
    // With no flat and no corner the flank starts at the tip; FWi is measured from the tool axis,
    // so the height at 1 mm is 1 / tan(30) = 1.732.
    EXPECT_NEAR(ToolHeightAtRadius(1.0, vee), 1.0 / std::tan(30 * M_PI / 180), 1e-9);
    const TToolShape flat{1, 0, 0, 1};
    EXPECT_EQ(ToolHeightAtRadius(0.99, flat), 0.0);
    // A bull nose with a cylindrical flank: on the corner arc, and beyond the corner nothing.
    const TToolShape bull{1, 0, 0.5f, 3};
    // 1.3 mm lies 0.3 mm past the flat, so the arc gives 0.5 - sqrt(0.25 - 0.09) = 0.1. The arc
    // ends at 1 + 0.5 = 1.5 mm, so 1.6 is outside although SnR is 3.
    EXPECT_NEAR(ToolHeightAtRadius(1.3, bull), 0.5 - 0.4, 1e-9);
    EXPECT_EQ(ToolHeightAtRadius(1.6, bull), -1.0);
    // A ball split into a pass of a quarter of its radius keeps its cutting radius: the
    // points beyond the smaller corner are outside, never a flank at 90 degrees.
    const TToolShape quarter{0, 0, 2.25f, 9};
    EXPECT_NEAR(ToolHeightAtRadius(2.25, quarter), 2.25, 1e-6);
    EXPECT_EQ(ToolHeightAtRadius(2.3, quarter), -1.0);
    // With a flank the surface goes on at the flank's slope.
    const TToolShape flanked{1, 10, 0.5f, 4};
    // A flank 10 degrees from the axis rises at 80 degrees, and d is the distance past the 1 mm
    // flat. The formula is the line touching the corner circle from below: 0.5 + 11.343 - 2.879 =
    // 8.963 mm.
    const double a = 80 * M_PI / 180, d = 2.0;
    EXPECT_NEAR(ToolHeightAtRadius(3.0, flanked), 0.5 + std::tan(a) * d - 0.5 / std::cos(a), 1e-6);
}

// The radius at a depth is the inverse of the surface height. Cells farther away cannot matter,
// because there the tool is already higher than the whole height span of the relief.
TEST_F(ToolShapeOffsetTest, ReachWithinTheHeightSpan) {
    EXPECT_NEAR(ToolRadiusAtDepth({0, 30, 0, 20}, 1.0f), std::tan(30 * M_PI / 180), 1e-6);  // 0.577
    // Solves the flank line for a height of 2 mm: (2 - 0.5 + 2.879) / 5.671 = 0.772, plus the flat
    // of 1 mm.
    EXPECT_NEAR(ToolRadiusAtDepth({1, 10, 0.5f, 4}, 2.0f), 1.7722f, 1e-4f);
    EXPECT_NEAR(ToolRadiusAtDepth({0, 0, 3, 3}, 1.0f), std::sqrt(9.0 - 4.0), 1e-6);  // within the corner
    EXPECT_EQ(ToolRadiusAtDepth({0, 0, 3, 3}, 0.0f), 0.0f);                           // a flat relief
    // With neither corner nor flank the surface ends at the flat, so the reach is FrS = 2 and not
    // the larger SnR.
    EXPECT_EQ(ToolRadiusAtDepth({2, 0, 0, 5}, 10.0f), 2.0f);                          // a flat disc
}

TEST_F(ToolShapeOffsetTest, SplitPassesOfLargeBalls) {
    EXPECT_EQ(SplitPassCount({0, 0, 10, 10}, 0.25f), 3);  // round(10 / 0.25 / 15)
    EXPECT_EQ(SplitPassCount({0, 0, 9, 9}, 0.1f), 4);     // 6 passes become 4
    EXPECT_EQ(SplitPassCount({0, 0, 1, 1}, 0.1f), 1);
    EXPECT_EQ(SplitPassCount({0.1f, 0, 9, 9}, 0.1f), 1);  // not a ball
    EXPECT_EQ(SplitPassCount({0, 5, 9, 9}, 0.1f), 1);
}

TEST_F(ToolShapeOffsetTest, TitleNamesTheToolWithItsEffectiveCuttingRadius) {
    const TReliefHeader h = Header(3, 3, 0.1f, 0.001f, 0, 2000);  // a span of 2 mm
    TLoopRaster<int16_t> s = Filled<int16_t>(3, 3, 0);
    TToolShape tool{1, 10, 0.5f, 4};
    int16_t status = -1;
    // The call is made for its effect on the tool: SnR drops from 4 to the 1.77 mm reached within
    // the 2 mm span, and the title must show that value.
    Swept(h, s, kOffsetFull, tool, false, status);
    EXPECT_EQ(status, 0);
    TReliefHeader out = h;
    SetToolOffsetTitle(out, 1, 10, 0.5f, tool.SnR);
    EXPECT_EQ(out.Title.str(), "WZ: FrS=1.00mm FrK=0.50mm FWi=10.00\xF8 Snr=1.77mm");
    EXPECT_EQ(FormatOffsetTitleValue(2, 0.577f), "0.58");

    // A 9 mm ball on 0.1 mm cells: four passes of 2.25 mm.
    TToolShape ball{0, 0, 9, 9};
    // The span is 20 mm, more than the ball's radius, so depth does not shorten the reach here.
    // What changes the tool is the split: 9 / 4 = 2.25 for both radii.
    Swept(Header(5, 5, 0.1f, 0.001f, 0, 20000), Filled<int16_t>(5, 5, 0), kOffsetFull, ball, false, status);
    EXPECT_EQ(status, 0);
    EXPECT_EQ(ball.FrK, 2.25f);
    EXPECT_EQ(ball.SnR, 2.25f);
}

TEST_F(ToolShapeOffsetTest, TheTableNeverOutgrowsTheRaster) {
    TToolHeightTable t;
    // A radius of 50 mm would cover thousands of these cells each way. Two cells of a raster with
    // 7 rows and 4 columns are at most 6 rows and 3 columns apart, so 2 * 7 - 1 by 2 * 4 - 1
    // entries are enough.
    BuildToolHeightTable(t, {0, 0, 50, 50}, 0.01f, 0.02f, 0.001f, 7, 4);
    EXPECT_EQ(t.Nx, 7);
    EXPECT_EQ(t.Ny, 13);
    EXPECT_EQ(t.Raw.size(), 7u * 13u);
    // The table is addressed by the distance from its middle, where the tool tip has height 0.
    EXPECT_EQ(t.RawAt(0, 0), 0);
}

TEST_F(ToolShapeOffsetTest, BadModesAndToolValuesAreRefused) {
    const TReliefHeader h = Header(3, 3, 0.1f, 0.001f, 0, 100);
    const float nan = std::numeric_limits<float>::quiet_NaN();
    // Modes run from 0 to 3; 0x84 is 4 with the top bit set, so that bit must not hide a bad mode.
    // The other rows use a valid mode and spoil one tool value each: not a number, negative,
    // infinite, or a flank angle beyond 90 degrees.
    const struct {
        uint8_t mode;
        TToolShape tool;
    } cases[] = {{5, {0, 0, 1, 1}}, {0x84, {0, 0, 1, 1}}, {2, {nan, 0, 1, 1}}, {2, {0, -1, 1, 1}},
                 {2, {0, 0, -1, 1}}, {2, {0, 0, 1, std::numeric_limits<float>::infinity()}}, {2, {0, 95, 0, 1}}};
    for (const auto& c : cases) {
        TToolShape tool = c.tool;
        // Starts as success, so the refusal has to be written by the sweep itself.
        int16_t status = 0;
        Swept(h, Filled<int16_t>(3, 3, 0), c.mode, tool, false, status);
        EXPECT_EQ(status, kReliefStatusBadMode) << int(c.mode);
    }
}

TEST_F(ToolShapeOffsetTest, ResultsOfTheStatus) {
    const struct {
        int16_t status;
        uint8_t result;
    } cases[] = {{0, 0}, {1011, 1}, {1105, 3}, {1, 4}, {1102, 4}, {1001, 4}};
    for (const auto& c : cases) {
        // Taking the result also clears ReliefStatus. A test that wants the exact status must
        // therefore read it before the call.
        ReliefStatus = c.status;
        EXPECT_EQ(TakeReliefOpResult(), c.result) << c.status;
        EXPECT_EQ(ReliefStatus, 0);
    }
}

// ---- Single high cells ---------------------------------------------------------------------------

// A flat 21 x 21 relief (cells 0.1 mm, Z step 0.001 mm, raw 0 .. 2000) with a raw-2000
// spike in the middle, under a ball of 0.5 mm.
TEST_F(ToolShapeOffsetTest, ASpikeRaisesCrossStarAndDisc) {
    const TReliefHeader h = Header(21, 21, 0.1f, 0.001f, 0, 2000);
    TLoopRaster<int16_t> s = Filled<int16_t>(21, 21, 0);
    // At counts from 1, so (11, 11) is the middle of 21 x 21. The same cell in a flat vector is
    // index 10 * 21 + 10.
    s.At(11, 11) = 2000;
    for (uint8_t mode = 0; mode <= 3; ++mode) {
        SCOPED_TRACE(int(mode));
        TLoopRaster<int16_t> d = Swept(h, s, mode, {0, 0, 0.5f, 0.5f});
        // The ball is 0.2 mm high at 0.4 mm from its tip, which is 200 raw steps: 2000 - 200 =
        // 1800.
        EXPECT_EQ(d.At(11, 15), 1800);                      // 0.4 mm right
        EXPECT_EQ(d.At(11, 7), 1800);                       // and left
        // Three cells each way are 0.424 mm; the ball is 0.235 mm high there, so 2000 - 235 =
        // 1765. Mode 0 looks only along the row and the column and misses the diagonal.
        EXPECT_EQ(d.At(8, 14), mode == 0 ? 0 : 1765);       // 0.3 mm right and up
        // Five cells are 0.5 mm, the nominal edge of the ball, and that already counts as outside.
        EXPECT_EQ(d.At(11, 16), 0);                         // beyond the ball
        // Two rows and three columns away is on no axis and no diagonal, so modes 0 and 1 leave
        // the cell at 0. The others take 154 steps off: 2000 - 154 = 1846.
        EXPECT_EQ(d.At(9, 14), mode >= 2 ? 1846 : 0);  // (0.2, 0.3) mm: only the full footprint
        // The tool has height 0 at its tip, so a cell is always offered its own height and the
        // offset can never lower it.
        for (size_t i = 0; i < d.Cells.size(); ++i) ASSERT_GE(d.Cells[i], s.Cells[i]);
    }
}

// An empty cell gives no height to its neighbours but can receive one. At 0.566 mm from the only
// filled cell nothing arrives; at 0.4 mm the result is 100 - 200 = -100, even below the header's
// lowest raw value.
TEST_F(ToolShapeOffsetTest, CellsBeyondReachStayEmpty) {
    const TReliefHeader h = Header(21, 21, 0.1f, 0.001f, 0, 1000);
    TLoopRaster<int16_t> s = Filled<int16_t>(21, 21, kReliefEmptyCell);
    s.At(11, 11) = 100;
    for (uint8_t mode = 0; mode <= 3; ++mode) {
        TLoopRaster<int16_t> d = Swept(h, s, mode, {0, 0, 0.5f, 0.5f});
        EXPECT_EQ(d.At(7, 15), kReliefEmptyCell) << int(mode);  // 0.4 mm right and up
        EXPECT_EQ(d.At(11, 15), 100 - 200) << int(mode);        // an empty cell within reach
    }
}

// The outside mark of the loops' table is 31767: with a raw span above it a cell of
// 32767 would have raised a far cell to 1000. Here nothing outside the ball changes.
TEST_F(ToolShapeOffsetTest, TheOutsideMarkIsNoHeight) {
    // The span has to exceed 31767 steps for this: 32767 - 31767 = 1000 would beat the -32000
    // around it if the mark were taken for a tool height.
    const TReliefHeader h = Header(21, 21, 0.1f, 0.0001f, -32000, 32767);
    TLoopRaster<int16_t> s = Filled<int16_t>(21, 21, -32000);
    s.At(11, 11) = 32767;
    for (uint8_t mode = 0; mode <= 3; ++mode) {
        TLoopRaster<int16_t> d = Swept(h, s, mode, {0, 0, 0.5f, 0.5f});
        EXPECT_EQ(d.At(7, 15), -32000) << int(mode);
        EXPECT_EQ(d.At(11, 16), -32000) << int(mode);
    }
}

// ---- The sweeps against the loops ----------------------------------------------------------------

template <class Cell>
TLoopRaster<Cell> RandomRaster(int32_t rows, int32_t columns, uint32_t seed, Cell low, Cell high, Cell empty) {
    // The fixed seed repeats the raster on each run, so a failing case can be run again with the
    // same cells.
    std::mt19937 random(seed);
    TLoopRaster<Cell> r = Filled<Cell>(rows, columns, low);
    std::uniform_real_distribution<double> u(0.0, 1.0);
    for (Cell& c : r.Cells) {
        // The first draw makes about one cell in ten empty, and only the others draw again for
        // their height. Heights stay within low and high, which callers also put into the header
        // as its limits.
        const double x = u(random);
        if (x < 0.1)
            c = empty;
        else if constexpr (std::is_same_v<Cell, float>)
            c = static_cast<float>(low + (high - low) * u(random));
        else
            c = static_cast<Cell>(low + std::lround((high - low) * u(random)));
    }
    return r;
}

// The cell size belongs to the case, because the radius in cells decides the size of the table and
// whether a ball is split.
struct TSweepCase {
    const char* name;
    TToolShape tool;
    float cell;
};

const TSweepCase kSweepCases[] = {
    {"flat disc", {0.45f, 0, 0, 0.45f}, 0.05f},
    {"ball", {0, 0, 0.4f, 0.4f}, 0.05f},
    {"ball in passes", {0, 0, 1.6f, 1.6f}, 0.05f},  // round(1.6 / 0.05 / 15) = 2
    {"vee", {0, 30, 0, 1}, 0.05f},
    {"bull nose", {0.2f, 0, 0.15f, 0.35f}, 0.05f},
    {"bull nose with flank", {0.1f, 20, 0.1f, 0.6f}, 0.07f},
};

TEST_F(ToolShapeOffsetTest, SweepsEqualTheLoopsCellForCell) {
    const int32_t threadCounts[] = {1, 3};
    uint32_t seed = 1;
    for (const TSweepCase& c : kSweepCases)
        for (uint8_t mode = 0; mode <= 3; ++mode)
            for (const int32_t threads : threadCounts) {
                SCOPED_TRACE(std::string(c.name) + " mode " + std::to_string(mode) + " threads " +
                             std::to_string(threads));
                ToolOffsetThreads = threads;
                // Each combination of tool, mode and thread count gets its own raster; the 16-bit
                // and converted runs within it share one.
                ++seed;
                // 16 bits and converted (the separable mode 3).
                for (const bool converted : {false, true}) {
                    const TReliefHeader h = Header(23, 37, c.cell, 0.001f, -300, 900);
                    const TLoopRaster<int16_t> s = RandomRaster<int16_t>(23, 37, seed, -300, 900, kReliefEmptyCell);
                    // Starts as a copy of the source, and LoopOffset then writes its result here.
                    // The tool it returns holds the radii the loops used.
                    TLoopRaster<int16_t> expected = s;
                    const TToolShape used = test::LoopOffset(h, s, expected, mode, c.tool, converted);
                    TToolShape tool = c.tool;
                    int16_t status = -1;
                    const TLoopRaster<int16_t> got = Swept(h, s, mode, tool, converted, status);
                    ASSERT_EQ(status, 0);
                    // The sweeps must also arrive at the same effective radius, not just at the
                    // same cells, since the title is built from it.
                    EXPECT_EQ(tool.SnR, used.SnR);
                    EXPECT_EQ(got.Cells, expected.Cells) << (converted ? "converted" : "16 bits");
                }
                // Floats.
                TReliefHeader h = Header(19, 29, c.cell, 1, 0, 1);
                // For floats the range comes from MinHeight and MaxHeight; the raw limits and the
                // Z step given to Header are only fillers. The span is 1.2 mm, as in the 16-bit
                // case.
                h.HeightKind = kHeightKindFloat;
                h.MinHeight = -0.3f;
                h.MaxHeight = 0.9f;
                const TLoopRaster<float> s = RandomRaster<float>(19, 29, seed, -0.3f, 0.9f, kFloatReliefEmpty);
                TLoopRaster<float> expected = s;
                test::LoopOffset(h, s, expected, mode, c.tool, false);
                const TLoopRaster<float> got = Swept(h, s, mode, c.tool);
                EXPECT_EQ(got.Cells, expected.Cells) << "floats";
            }
}

// The raster read between its cells, k - 1 points between neighbours, each the bilinear
// blend of the four cells around it (16 bits rounded half up).
template <class Cell>
TLoopRaster<Cell> Blended(const TLoopRaster<Cell>& s, int32_t k) {
    // The outer cells stay on the edge and nothing is added beyond them: 13 rows at k = 3 give 3 *
    // 12 + 1 = 37.
    TLoopRaster<Cell> f = Filled<Cell>(k * (s.Rows - 1) + 1, k * (s.Columns - 1) + 1, Cell{});
    for (int32_t r = 0; r < f.Rows; ++r)
        for (int32_t c = 0; c < f.Columns; ++c) {
            // m and n are the source cell at or before the fine point, and the remainders are the
            // way to the next one. For k = 3, fine row 7 is source row 2 plus a third.
            const int32_t m = r / k, n = c / k;
            const double fy = static_cast<double>(r % k) / k, fx = static_cast<double>(c % k) / k;
            auto at = [&](int32_t dm, int32_t dn) -> double {
                // Keeps the neighbour inside the raster at the last row and column, and turns the
                // zero-based index into the one-based one of At.
                return s.At(std::min(m + dm, s.Rows - 1) + 1, std::min(n + dn, s.Columns - 1) + 1);
            };
            double v = (1 - fy) * (1 - fx) * at(0, 0);
            // Neighbours without weight are left out, so a fine point lying on a source cell is
            // exactly that cell. Empty cells get no special treatment: their marker goes into the
            // blend as a number.
            if (fx > 0) v += (1 - fy) * fx * at(0, 1);
            if (fy > 0) v += fy * (1 - fx) * at(1, 0);
            if (fx > 0 && fy > 0) v += fy * fx * at(1, 1);
            // Half up means toward the higher value also below zero: -10.5 becomes -10, where
            // lround would give -11. The 1e-9 catches halves that the thirds of k = 3 leave a hair
            // too small.
            if constexpr (std::is_same_v<Cell, float>)
                f.At(r + 1, c + 1) = static_cast<float>(v);
            else
                f.At(r + 1, c + 1) = static_cast<int16_t>(std::floor(v + 0.5 + 1e-9));
        }
    return f;
}

// Read between cells, every cell is the loops' offset of the blended fine raster at that
// cell, and never below the offset of the cell centres alone.
TEST_F(ToolShapeOffsetTest, BetweenCellsEqualsTheLoopsOverTheBlendedGrid) {
    const TSweepCase cases[] = {
        {"ball", {0, 0, 0.3f, 0.3f}, 0.05f},  // 1 pass on the fine grids too
        {"flat disc", {0.2f, 0, 0, 0.2f}, 0.05f},
        {"vee", {0, 30, 0, 0.5f}, 0.05f},
        {"bull nose with flank", {0.1f, 20, 0.1f, 0.4f}, 0.07f},
    };
    uint32_t seed = 500;
    for (const TSweepCase& c : cases)
        for (uint8_t mode = 0; mode <= 3; ++mode)
            for (const int32_t k : {2, 3}) {
                SCOPED_TRACE(std::string(c.name) + " mode " + std::to_string(mode) + " k " + std::to_string(k));
                // Uses the factor as the thread count too, so these runs also go through several
                // threads.
                ToolOffsetThreads = k;
                ++seed;
                const TReliefHeader h = Header(13, 17, c.cell, 0.001f, -300, 900);
                const TLoopRaster<int16_t> s = RandomRaster<int16_t>(13, 17, seed, -300, 900, kReliefEmptyCell);
                const TLoopRaster<int16_t> fine = Blended(s, k);
                TLoopRaster<int16_t> expectedFine = fine;
                // The header still holds the coarse cell size, so the loops are given k along with
                // the fine raster.
                test::LoopOffset(h, fine, expectedFine, mode, c.tool, false, k);
                TToolShape tool = c.tool;
                TLoopRaster<int16_t> got = Filled<int16_t>(s.Rows, s.Columns, 0);
                TLoopRaster<int16_t> source = s;
                std::vector<int16_t*> from = RowsOf(source), to = RowsOf(got);
                ASSERT_EQ(OffsetRawRelief(h, from.data(), to.data(), mode, tool, false, k), 0);
                const TLoopRaster<int16_t> centres = Swept(h, s, mode, c.tool);
                for (int32_t i = 1; i <= s.Rows; ++i)
                    for (int32_t j = 1; j <= s.Columns; ++j) {
                        // Source cell i lies at fine index k * (i - 1) + 1; for k = 3, cell 2 is
                        // fine cell 4. Only these points are compared, as the result has the size
                        // of the source.
                        ASSERT_EQ(got.At(i, j), expectedFine.At(k * (i - 1) + 1, k * (j - 1) + 1)) << i << "," << j;
                        // The cell centres are among the fine points, so reading more points can
                        // only raise the highest one.
                        ASSERT_GE(got.At(i, j), centres.At(i, j)) << i << "," << j;
                    }
                // A float relief read as 16 bits reads between cells the same way, except in
                // its separable mode, which stays on the cell centres.
                TToolShape convertedTool = c.tool;
                TLoopRaster<int16_t> converted = Filled<int16_t>(s.Rows, s.Columns, 0);
                std::vector<int16_t*> toConverted = RowsOf(converted);
                ASSERT_EQ(OffsetRawRelief(h, from.data(), toConverted.data(), mode, convertedTool, true, k), 0);
                if (mode == kOffsetSeparable)
                    EXPECT_EQ(converted.Cells, Swept(h, s, mode, c.tool, true).Cells) << "converted, separable";
                else
                    EXPECT_EQ(converted.Cells, got.Cells) << "converted";
                // Floats.
                TReliefHeader hf = Header(11, 14, c.cell, 1, 0, 1);
                hf.HeightKind = kHeightKindFloat;
                hf.MinHeight = -0.3f;
                hf.MaxHeight = 0.9f;
                const TLoopRaster<float> sf = RandomRaster<float>(11, 14, seed, -0.3f, 0.9f, kFloatReliefEmpty);
                const TLoopRaster<float> finef = Blended(sf, k);
                TLoopRaster<float> expectedf = finef;
                test::LoopOffset(hf, finef, expectedf, mode, c.tool, false, k);
                TLoopRaster<float> gotf = Filled<float>(sf.Rows, sf.Columns, 0.0f), sourcef = sf;
                std::vector<float*> fromf = RowsOf(sourcef), tof = RowsOf(gotf);
                // The 16-bit run may have changed the radii in tool, so the float run starts again
                // from the case's own values.
                tool = c.tool;
                ASSERT_EQ(OffsetFloatRelief(hf, fromf.data(), tof.data(), mode, tool, k), 0);
                for (int32_t i = 1; i <= sf.Rows; ++i)
                    for (int32_t j = 1; j <= sf.Columns; ++j) {
                        const float e = expectedf.At(k * (i - 1) + 1, k * (j - 1) + 1);
                        // The two sides may round their float blends differently, so they are not
                        // compared exactly as on the cell centres. The relative part of the
                        // tolerance takes over for heights above 10.
                        ASSERT_NEAR(gotf.At(i, j), e, std::max(1e-5f, 1e-6f * std::fabs(e))) << i << "," << j;
                    }
            }
}

TEST_F(ToolShapeOffsetTest, OneTwoAndAllThreadsGiveTheSameCells) {
    const TReliefHeader h = Header(150, 90, 0.05f, 0.001f, 0, 2000);
    const TLoopRaster<int16_t> s = RandomRaster<int16_t>(150, 90, 77, 0, 2000, kReliefEmptyCell);
    std::vector<std::vector<int16_t>> results;
    for (const int32_t threads : {1, 2, 0}) {
        ToolOffsetThreads = threads;
        results.push_back(Swept(h, s, kOffsetFull, {0, 0, 1.6f, 1.6f}).Cells);
        // Read between cells, in two passes of a smaller ball.
        TToolShape ball{0, 0, 1.6f, 1.6f};
        TLoopRaster<int16_t> between = Filled<int16_t>(s.Rows, s.Columns, 0), source = s;
        std::vector<int16_t*> from = RowsOf(source), to = RowsOf(between);
        ASSERT_EQ(OffsetRawRelief(h, from.data(), to.data(), kOffsetFull, ball, false, 3), 0);
        // Each round adds two results, first the cell centres and then the reading between cells.
        // Even indices therefore belong to the one and odd indices to the other.
        results.push_back(between.Cells);
    }
    EXPECT_EQ(results[0], results[2]);
    EXPECT_EQ(results[0], results[4]);
    EXPECT_EQ(results[1], results[3]);
    EXPECT_EQ(results[1], results[5]);
}

// ---- Files ----------------------------------------------------------------------------------------

TEST_F(ToolShapeOffsetTest, SixteenBitFileGetsTheResultHeaderAndCells) {
    TReliefHeader h = Header(21, 21, 0.1f, 0.001f, 0, 2000);
    // An origin other than zero shows that it is carried over unchanged and is not added to
    // MaxHeight.
    h.OriginZ = 5;
    std::vector<int16_t> cells(21 * 21, 0);
    cells[10 * 21 + 10] = 2000;
    test::WriteReliefFile(Path("SRC.TMR"), h, cells);
    // After the mode come FrS, FWi, FrK and SnR, the same order as in TToolShape.
    OffsetReliefByTool(Path("SRC.TMR"), Path("DST.TMR"), kOffsetFull, 0, 0, 0.5f, 0.5f);
    ASSERT_EQ(ReliefStatus, 0);
    EXPECT_EQ(TakeReliefOpResult(), 0);
    const TReliefHeader out = test::ReadHeaderBytes(Path("DST.TMR"));
    EXPECT_EQ(out.Format, 255);
    EXPECT_EQ(out.Title.str(), "WZ: FrS=0.00mm FrK=0.50mm FWi=0.00\xF8 Snr=0.50mm");
    // The plus makes a temporary copy of the field, because EXPECT_EQ takes its arguments by
    // reference and a field of a packed struct cannot be bound to one.
    EXPECT_EQ(+out.MinRaw, 0);
    EXPECT_EQ(+out.MaxRaw, 2000);
    EXPECT_FLOAT_EQ(+out.MaxHeight, 2.0f);  // without OriginZ
    EXPECT_EQ(+out.OriginZ, 5.0f);
    const std::vector<int16_t> got = test::ReadReliefCells(Path("DST.TMR"));
    ASSERT_EQ(got.size(), cells.size());
    // The same two cells as in the spike test, counted from 0: (10, 14) is four columns from the
    // spike, (7, 13) three rows and three columns.
    EXPECT_EQ(got[10 * 21 + 14], 1800);
    EXPECT_EQ(got[7 * 21 + 13], 1765);
}

TEST_F(ToolShapeOffsetTest, FailuresWriteNothing) {
    test::WriteReliefFile(Path("SRC.TMR"), Header(3, 3, 0.1f, 0.001f, 0, 10), std::vector<int16_t>(9, 1));
    // Two bytes that no offset would write. They are compared once at the end, which covers all
    // the failing calls in between.
    test::WriteFileBytes(Path("DST.TMR"), {7, 7});
    OffsetReliefByTool(Path("SRC.TMR"), Path("DST.TMR"), 5, 0, 0, 0.5f, 0.5f);
    EXPECT_EQ(TakeReliefOpResult(), 3);
    OffsetReliefByTool(Path("MISSING.TMR"), Path("DST.TMR"), kOffsetFull, 0, 0, 0.5f, 0.5f);
    // Read before TakeReliefOpResult, which sets it back to 0.
    EXPECT_EQ(ReliefStatus, kReliefStatusMissingFile);
    EXPECT_EQ(TakeReliefOpResult(), 4);
    OffsetReliefByTool(Path("SRC.TMR"), Path("DST.TMR"), kOffsetFull, 0, 0, -0.5f, 0.5f);
    EXPECT_EQ(TakeReliefOpResult(), 3);
    // 100 bytes do not even hold the 128 bytes of the header.
    test::WriteFileBytes(Path("SHORT.TMR"), std::vector<uint8_t>(100, 0));
    OffsetReliefByTool(Path("SHORT.TMR"), Path("DST.TMR"), kOffsetFull | kOffsetFloatPath, 0, 0, 0.5f, 0.5f);
    EXPECT_NE(TakeReliefOpResult(), 0);
    // Escape, confirmed; typed keys reach the key queue through the program's window.
    test::OpenTestWindow(320, 240);
    script::TypeChar(27);
    // The answer must be waiting before the offset starts, since the question comes up in the
    // middle of the call. Confirmed, it ends with status 1, which the caller sees as result 4.
    script::PushBoxAnswer(platform::IDYES);
    OffsetReliefByTool(Path("SRC.TMR"), Path("DST.TMR"), kOffsetFull, 0, 0, 0.5f, 0.5f);
    EXPECT_EQ(ReliefStatus, 1);
    EXPECT_EQ(TakeReliefOpResult(), 4);
    EXPECT_EQ(test::ReadFileBytes(Path("DST.TMR")), (std::vector<uint8_t>{7, 7}));
}

// Each path against the loops, and its files byte for byte for 1, 2 and all threads.
TEST_F(ToolShapeOffsetTest, EveryPathEqualsTheLoopsAndTheThreadsWriteTheSameFiles) {
    const int32_t rows = 41, columns = 53;
    // 16 bits, a ball in two passes.
    TReliefHeader h = Header(rows, columns, 0.05f, 0.001f, -200, 1500);
    const TLoopRaster<int16_t> raw = RandomRaster<int16_t>(rows, columns, 5, -200, 1500, kReliefEmptyCell);
    test::WriteReliefFile(Path("RAW.TMR"), h, raw.Cells);
    // A float relief (HeightKind 10), read as floats or converted to 16 bits.
    TReliefHeader hf = Header(rows, columns, 0.05f, 1, 0, 1);
    hf.Format = kReliefFormatFloat;
    hf.HeightKind = kHeightKindFloat;
    hf.MinHeight = -0.2f;
    hf.MaxHeight = 1.5f;
    TLoopRaster<float> heights = RandomRaster<float>(rows, columns, 6, -0.2f, 1.5f, kFloatReliefEmpty);
    // The file holds a value that is no number, while the loops get the empty marker in its place
    // below. The two agree only if reading the file turns the one into the other.
    heights.Cells[17] = std::numeric_limits<float>::quiet_NaN();  // no number: empty
    test::WriteFloatReliefFile(Path("FLT.HRS"), hf, heights.Cells);
    heights.Cells[17] = kFloatReliefEmpty;

    const TToolShape ball{0, 0, 1.6f, 1.6f};
    TLoopRaster<int16_t> expectRaw = raw;
    test::LoopOffset(h, raw, expectRaw, kOffsetFull, ball, false);
    TLoopRaster<float> expectFloat = heights;
    test::LoopOffset(hf, heights, expectFloat, kOffsetFull, ball, false);
    TMemoryRelief converted;
    // The loops start from the raster this loader makes, with its header, so the comparison covers
    // the offset and not the rounding to 16 bits.
    LoadFloatReliefAsRaw(Path("FLT.HRS"), converted);
    ASSERT_EQ(ReliefStatus, 0);
    TLoopRaster<int16_t> convertedSource = Filled<int16_t>(rows, columns, 0);
    convertedSource.Cells = converted.Raw;
    TLoopRaster<int16_t> expectSeparable = convertedSource;
    test::LoopOffset(converted.Header, convertedSource, expectSeparable, kOffsetSeparable, ball, true);

    std::vector<std::vector<uint8_t>> files[3];
    for (const int32_t threads : {1, 2, 0}) {
        ToolOffsetThreads = threads;
        OffsetReliefByTool(Path("RAW.TMR"), Path("R.TMR"), kOffsetFull, 0, 0, 1.6f, 1.6f);
        ASSERT_EQ(TakeReliefOpResult(), 0);
        EXPECT_EQ(test::ReadReliefCells(Path("R.TMR")), expectRaw.Cells);
        // kOffsetFloatPath keeps the heights as floats throughout; the next call leaves it out and
        // gets a 16-bit relief from the same file.
        OffsetReliefByTool(Path("FLT.HRS"), Path("F.HRS"), kOffsetFull | kOffsetFloatPath, 0, 0, 1.6f, 1.6f);
        ASSERT_EQ(TakeReliefOpResult(), 0);
        EXPECT_EQ(test::ReadFloatReliefCells(Path("F.HRS")), expectFloat.Cells);
        OffsetReliefByTool(Path("FLT.HRS"), Path("C.TMR"), kOffsetSeparable, 0, 0, 1.6f, 1.6f);
        ASSERT_EQ(TakeReliefOpResult(), 0);
        EXPECT_EQ(test::ReadReliefCells(Path("C.TMR")), expectSeparable.Cells);
        EXPECT_EQ(test::ReadHeaderBytes(Path("C.TMR")).Format, 255);
        // The next round overwrites the three results, so their bytes are kept now. In each list,
        // entry 0 is one thread, 1 is two threads and 2 is all.
        files[0].push_back(test::ReadFileBytes(Path("R.TMR")));
        files[1].push_back(test::ReadFileBytes(Path("F.HRS")));
        files[2].push_back(test::ReadFileBytes(Path("C.TMR")));
    }
    for (const auto& f : files) {
        EXPECT_EQ(f[0], f[1]);
        EXPECT_EQ(f[0], f[2]);
    }
}

TEST_F(ToolShapeOffsetTest, TheConvertedResultCanBeWrittenAsFloats) {
    TReliefHeader hf = Header(7, 7, 0.1f, 1, 0, 1);
    hf.Format = kReliefFormatFloat;
    hf.HeightKind = kHeightKindFloat;
    hf.MinHeight = 0;
    hf.MaxHeight = 1;
    std::vector<float> cells(49, 0.0f);
    // Index 24 is row 3, column 3 counted from 0, the middle of the 7 x 7 cells.
    cells[24] = 1.0f;
    test::WriteFloatReliefFile(Path("FLT.HRS"), hf, cells);
    OffsetFloatReliefViaRaw(Path("FLT.HRS"), Path("OUT.HRS"), kOffsetSeparable, 0.25f, 0, 0, 0.25f);
    ASSERT_EQ(TakeReliefOpResult(), 0);
    EXPECT_TRUE(IsFloatReliefFile(Path("OUT.HRS")));
    const std::vector<float> out = test::ReadFloatReliefCells(Path("OUT.HRS"));
    ASSERT_EQ(out.size(), 49u);
    EXPECT_NEAR(out[24], 1.0f, 1e-4f);
    EXPECT_NEAR(out[22], 1.0f, 1e-4f);  // a flat disc of 0.25 mm reaches two cells
    // Row 1, column 1 is two cells away both ways, 0.283 mm, and outside a disc of 0.25 mm. It is
    // reached because the separable mode goes along rows and columns one after the other.
    EXPECT_NEAR(out[8], 1.0f, 1e-4f);   // separable: the whole square, corners too
    EXPECT_NEAR(out[21], 0.0f, 1e-4f);  // three cells away
}

// The full footprint is a grey dilation with the table (negated) as structure: SciPy's
// grey_dilation on the same 120 x 90 random relief, cells beyond the raster left out.
TEST_F(ToolShapeOffsetTest, FullFootprintEqualsSciPyGreyDilation) {
    const int32_t rows = 90, columns = 120;
    const TReliefHeader h = Header(rows, columns, 0.1f, 0.001f, -500, 3000);
    const TLoopRaster<int16_t> s = RandomRaster<int16_t>(rows, columns, 42, -500, 3000, kReliefEmptyCell);
    test::WriteReliefFile(Path("SRC.TMR"), h, s.Cells);
    // The flat makes it no ball, so it is not split into passes and a single dilation with one
    // table can describe the result.
    const TToolShape bull{0.15f, 15, 0.2f, 0.8f};
    OffsetReliefByTool(Path("SRC.TMR"), Path("DST.TMR"), kOffsetFull, bull.FrS, bull.FWi, bull.FrK, bull.SnR);
    ASSERT_EQ(TakeReliefOpResult(), 0);
    TToolShape used = bull;
    // The table must come from the tool the offset really uses, limited by the span of 3500 *
    // 0.001 = 3.5 mm. The flank would reach 1.24 mm at that depth, so the 0.8 mm stand.
    used.SnR = std::min(bull.SnR, ToolRadiusAtDepth(bull, 3.5f));
    TToolHeightTable t;
    BuildToolHeightTable(t, used, 0.1f, 0.1f, 0.001f, rows, columns);
    // Makes sure the comparison runs over a footprint of some width; 0.8 mm is about eight cells
    // to each side.
    ASSERT_GT(t.Nx, 9);
    std::vector<uint8_t> tableBytes(t.Raw.size() * 4);
    // The entries go out as they lie in memory, four bytes each, and the script reads them as
    // little-endian 32-bit integers.
    std::memcpy(tableBytes.data(), t.Raw.data(), tableBytes.size());
    test::WriteFileBytes(Path("table.bin"), tableBytes);
    // Grey dilation takes the maximum of source plus structure, so the tool heights go in negated.
    // The script skips the 128-byte headers, leaves entries marked 2147483647 out of the footprint
    // and fills the outside of the raster with -1e9, which can never be the maximum.
    const std::string script = R"PY(
import sys
import numpy as np
from scipy import ndimage
rows, cols, ny, nx = (int(v) for v in sys.argv[4:8])
src = np.fromfile(sys.argv[1], dtype='<i2', offset=128).reshape(rows, cols).astype(np.float64)
got = np.fromfile(sys.argv[2], dtype='<i2', offset=128).reshape(rows, cols).astype(np.float64)
table = np.fromfile(sys.argv[3], dtype='<i4').reshape(ny, nx)
inside = table != 2147483647
want = ndimage.grey_dilation(src, footprint=inside, structure=np.where(inside, -table, 0).astype(np.float64),
                             mode='constant', cval=-1e9)
print('mismatches', int(np.count_nonzero(want != got)))
)PY";
    test::WriteFileBytes(Path("dilate.py"), std::vector<uint8_t>(script.begin(), script.end()));
    const test::ToolRun run =
        test::RunTool({test::SystemPython(), Path("dilate.py"), Path("SRC.TMR"), Path("DST.TMR"), Path("table.bin"),
                       std::to_string(rows), std::to_string(columns), std::to_string(t.Ny), std::to_string(t.Nx)});
    // Python also ends with an error code when NumPy or SciPy cannot be imported; the output is
    // then printed with the failure.
    ASSERT_EQ(run.exitCode, 0) << run.output;
    EXPECT_EQ(run.output, "mismatches 0\n");
}

}  // namespace
}  // namespace zevo
