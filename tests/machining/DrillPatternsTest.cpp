// Drill patterns: the hole positions of each pattern and the checks of their forms as
// tables of cases, the holes collected from contours, and the writer compared with the
// built drilling routines it calls (a plunge for a hole as wide as the tool, a helix with
// end-feed reduction for a wider one) behind one tool header of function code 70.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "core/Colours.h"
#include "core/MachiningSections.h"
#include "core/Messages.h"
#include "core/ParamStore.h"
#include "core/ProgramState.h"
#include "core/ToolRecord.h"
#include "core/VectorChannels.h"
#include "core/VectorRecords.h"
#include "core/WorkFiles.h"
#include "machining/DrillPatterns.h"
#include "machining/FeatureToolHeader.h"
#include "platform/MessageBox.h"
#include "platform/Script.h"
#include "support/TestSupport.h"
#include "support/VectorFiles.h"
#include "toolpath/DrillCycles.h"
#include "toolpath/PathEndEdits.h"

namespace zevo {
namespace {

// Expected centre of a hole; kept in double so that computed values such as 10 / sqrt(2) lose
// nothing before the comparison.
struct XY {
    double x, y;
};

// Compares position by position, so the drilling order counts as well as the places. The fatal
// size check leaves only this helper, before the loop could index past the shorter list; the
// calling test goes on.
void ExpectHoles(const THoleList& holes, const std::vector<XY>& want, double tolerance = 1e-4) {
    ASSERT_EQ(holes.size(), want.size());
    for (size_t i = 0; i < want.size(); ++i) {
        EXPECT_EQ(holes[i].Op, op::Point) << "hole " << i;
        EXPECT_NEAR(holes[i].X, want[i].x, tolerance) << "hole " << i;
        EXPECT_NEAR(holes[i].Y, want[i].y, tolerance) << "hole " << i;
    }
}

TEST(DrillPatternGeometryTest, MatrixRunsAsASerpentineFromTheOrigin) {
    // Every second row runs backward: row 0 ends at x = 20, so row 1 starts there and returns to
    // 0, which saves the travel back.
    ExpectHoles(MatrixHoles(0, 0, 3, 2, 10, 5), {{0, 0}, {10, 0}, {20, 0}, {20, 5}, {10, 5}, {0, 5}});
    // A negative spacing mirrors the pattern. Columns run from 1 to 0, and the third row runs in
    // the direction of the first again.
    ExpectHoles(MatrixHoles(1, 2, 2, 3, -1, 4), {{1, 2}, {0, 2}, {0, 6}, {1, 6}, {1, 10}, {0, 10}});
}

TEST(DrillPatternGeometryTest, RowStepsByBothSpacings) {
    // Hole i lies at (5 + 2i, 5 - i), so the last one, i = 2, is (9, 3).
    ExpectHoles(RowHoles(5, 5, 3, 2, -1), {{5, 5}, {7, 4}, {9, 3}});
}

TEST(DrillPatternGeometryTest, CircleStartsAtTheStartAngle) {
    // The third argument is the diameter, 20, hence the radius 10 in the expected values; the
    // start angle of 30 is in degrees (pi / 6).
    ExpectHoles(CircleHoles(10, 20, 20, 30, 1), {{10 + 10 * std::cos(M_PI / 6), 20 + 10 * std::sin(M_PI / 6)}});
    const double d = 10 / std::sqrt(2.0);
    // Four holes are 90 degrees apart, so they lie at 45, 135, 225 and 315 degrees,
    // counter-clockwise.
    ExpectHoles(CircleHoles(0, 0, 20, 45, 4), {{d, d}, {-d, d}, {-d, -d}, {d, -d}});
    // A count of zero has no angular step, and an empty list is the required answer.
    EXPECT_TRUE(CircleHoles(0, 0, 20, 0, 0).empty());
}

TEST(DrillPatternGeometryTest, PlateCornersAndEdgesRunCounterClockwiseFromTheLowerLeft) {
    const TWorldRect plate{1, 0, 0, 5, 100, 50};
    // The margins go inward from both sides: x is 0 + 5 and 100 - 5, y is 0 + 5 and 50 - 5.
    ExpectHoles(PlateHoles(plate, 5, 5, false), {{5, 5}, {95, 5}, {95, 45}, {5, 45}});
    // With the edges included, each middle lies between its two corner holes, (5 + 95) / 2 = 50
    // and (5 + 45) / 2 = 25, and is drilled between them rather than after all corners.
    ExpectHoles(PlateHoles(plate, 5, 5, true),
                {{5, 5}, {50, 5}, {95, 5}, {95, 25}, {95, 45}, {50, 45}, {5, 45}, {5, 25}});
}

TEST(DrillPatternGeometryTest, OrderModesFollowTheTwoChoices) {
    // First index: where the rows begin, far row or first row. Second index: forward, backward or
    // alternating. Mode 6, for example, is first row up, alternating, as in the table of staggered
    // cases below.
    const uint8_t want[2][3] = {{1, 2, 5}, {3, 4, 6}};
    // Both choices count from 1, so the table index is one less.
    for (int y = 1; y <= 2; ++y)
        for (int x = 1; x <= 3; ++x) EXPECT_EQ(StaggeredOrderMode(y, x), want[y - 1][x - 1]) << y << " " << x;
}

// The offset is a percentage of dx: 50 with dx = 10 shifts each row by 5 mm against the one before
// it.
struct StaggeredCase {
    const char* name;
    int32_t nx, ny;
    float dx, dy, offset;
    uint8_t mode;
    std::vector<XY> holes;
};

class StaggeredHolesTest : public ::testing::TestWithParam<StaggeredCase> {};

TEST_P(StaggeredHolesTest, RowsStayInsideTheBand) {
    const StaggeredCase& c = GetParam();
    // The band is as wide as the unshifted row, (nx - 1) * dx. For nx = 3 and dx = 10 it is 0 to
    // 20, so a row shifted by 5 keeps 5 and 15 and loses 25. Two shifts make a full spacing, and
    // the third row is again 0, 10, 20.
    ExpectHoles(StaggeredHoles(0, 0, c.nx, c.ny, c.dx, c.dy, c.offset, c.mode), c.holes);
}

INSTANTIATE_TEST_SUITE_P(
    Table, StaggeredHolesTest,
    ::testing::Values(
        // every row forward from the far row back: 0, 10, 20 / 5, 15 / 0, 10, 20
        StaggeredCase{"forward", 3, 3, 10, 4, 50, 1,
                      {{0, 8}, {10, 8}, {20, 8}, {5, 4}, {15, 4}, {0, 0}, {10, 0}, {20, 0}}},
        // every row backward from the first row up
        StaggeredCase{"backward", 3, 2, 10, 4, 50, 4, {{20, 0}, {10, 0}, {0, 0}, {15, 4}, {5, 4}}},
        // alternating, from the first row up
        StaggeredCase{"alternating", 3, 3, 10, 4, 50, 6,
                      {{0, 0}, {10, 0}, {20, 0}, {15, 4}, {5, 4}, {0, 8}, {10, 8}, {20, 8}}},
        // no offset: a plain matrix
        StaggeredCase{"no offset", 2, 2, 10, 4, 0, 3, {{0, 0}, {10, 0}, {0, 4}, {10, 4}}}),
    [](const auto& info) {
        // GoogleTest accepts only letters, digits and underscores in these names, so "no offset"
        // has to become "no_offset".
        std::string n = info.param.name;
        for (char& ch : n)
            if (ch == ' ') ch = '_';
        return n;
    });

TEST(DrillPatternGeometryTest, FarStaggeredRowsKeepTheirHolesWithoutStepping) {
    // Row 5000 starts 25000 mm left of the band; its holes are still those of the band.
    const THoleList holes = StaggeredHoles(0, 0, 3, 5001, 10, 1, 50, 3);
    // Guards the iterator arithmetic below, which needs three holes at the end of the list.
    ASSERT_GE(holes.size(), 3u);
    // Mode 3 goes from the first row up, so the last three holes belong to row 5000. Its shift of
    // 5000 * 5 mm is a whole number of spacings, which puts its holes back at 0, 10 and 20.
    ExpectHoles(THoleList(holes.end() - 3, holes.end()), {{0, 5000}, {10, 5000}, {20, 5000}});
}

struct ValuesCase {
    const char* name;
    float dx, dy;
    int32_t nx, ny;
    bool staggered, valid;
};

class PatternValuesTest : public ::testing::TestWithParam<ValuesCase> {};

TEST_P(PatternValuesTest, RefusesWhatWouldNotMakeAPattern) {
    const ValuesCase& c = GetParam();
    // The reach is refused at count times spacing, regardless of sign: 1000 * 10 and 500 * -20
    // both come to 10000, though the outer holes are only 9990 and 9980 apart. The total is
    // limited too: 256 * 256 = 65536 passes and 300 * 300 = 90000 does not. A negative dx is
    // refused only for staggered patterns.
    EXPECT_EQ(PatternValuesValid(c.dx, c.dy, c.nx, c.ny, c.staggered), c.valid);
}

INSTANTIATE_TEST_SUITE_P(
    Table, PatternValuesTest,
    ::testing::Values(ValuesCase{"matrix_3x2", 10, 5, 3, 2, false, true},
                      ValuesCase{"both_spacings_0", 0, 0, 3, 1, false, false},
                      ValuesCase{"both_counts_1", 10, 5, 1, 1, false, false},
                      ValuesCase{"reach_10000", 10, 1, 1000, 2, false, false},
                      ValuesCase{"reach_negative", -20, 1, 500, 2, false, false},
                      ValuesCase{"matrix_300x300", 0.1f, 0.1f, 300, 300, false, false},
                      ValuesCase{"matrix_256x256", 0.1f, 0.1f, 256, 256, false, true},
                      ValuesCase{"staggered_dx_0", 0, 5, 3, 3, true, false},
                      ValuesCase{"staggered_dx_negative", -5, 5, 3, 3, true, false},
                      ValuesCase{"matrix_dx_negative", -5, 5, 3, 3, false, true}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(DrillPatternGeometryTest, ClosedSquareGivesItsCornersOnceAndItsStart) {
    // Covers the special cases in one list: a 3D point that counts as a vertex, a last point back
    // on the start, an arc that gives no hole, and a second contour whose only point lies 0.05
    // from its start.
    const std::vector<TVectorRecord> square = {{op::ContourStart, 0, 0, 0}, {op::Point, 10, 0, 0},
                                               {op::Point3D, 10, 10, 2},   {op::Point, 0, 10, 0},
                                               {op::Point, 0, 0, 0},       {op::Arc, 5, 1, 1},
                                               {op::ContourStart, 20, 0, 0}, {op::Point, 20.05f, 0, 0}};
    // Starts as true to prove that the call clears the flag and does not merely leave it alone.
    bool full = true;
    ExpectHoles(PolygonVertexHoles(square, full), {{0, 0}, {10, 0}, {10, 10}, {0, 10}, {20, 0}});
    EXPECT_FALSE(full);
    ExpectHoles(ContourStartHoles(square, full), {{0, 0}, {20, 0}});
    EXPECT_FALSE(full);
    // A point before any contour start has no reference and is no vertex.
    EXPECT_TRUE(PolygonVertexHoles({{op::Point, 1, 1, 0}}, full).empty());
}

TEST(DrillPatternGeometryTest, CollectionStopsAtTheListSize) {
    // All starts share one position. The list still fills up, so equal starts are kept and not
    // merged.
    std::vector<TVectorRecord> starts(kMaxPatternHoles + 5, TVectorRecord{op::ContourStart, 1, 2, 0});
    bool full = false;
    EXPECT_EQ(ContourStartHoles(starts, full).size(), static_cast<size_t>(kMaxPatternHoles));
    EXPECT_TRUE(full);
}

// ---- The writer ---------------------------------------------------------------------------

class DrillPatternWriterTest : public test::ProgramFolderTest {
protected:
    // The defaults must be in place before the tool and the properties are stored, or they would
    // overwrite them.
    void SetUp() override {
        ProgramFolderTest::SetUp();
        MaxLayer = 15;
        SetAllParamDefaults();
        TToolRecord tool{};
        InitToolRecord(tool, 1);
        tool.FEt = 3.0f;
        tool.STi = 1.0f;
        tool.FrS = 2.0f;
        tool.SnR = 2.0f;
        tool.VXY = 1.0f;
        tool.EVZ = 0.5f;
        tool.WSt = 4;
        tool.Sof = 10.0f;
        tool.BrZ = 0.5f;
        // Slot 2 is the one values.Tool names below.
        StoreToolRecord(tool, 2);
        TMachiningProperties props{};
        // Reading the section first keeps the other defaults when it is written back with two
        // values changed; the expected drilling calls repeat these two, 2 and 50.
        ReadParamSection(kMachiningPropertySection, &props, sizeof props);
        props.Value43 = 2;
        props.Value39 = 50.0f;
        WriteParamSection(kMachiningPropertySection, &props, sizeof props);
        values.ToolRadius = 2.0f;
        values.CuttingDepth = 3.0f;
        values.DepthPerPass = 1.0f;
        values.Retract = 0.5f;
        values.Allowance = 10.0f;
        values.RampAngle = 20.0f;
        values.Feed = 1.0f;
        values.Clearance = 1.0f;
        values.Layer = 3;
        values.Tool = 2;
    }
    // HoleRadius is not set in SetUp. Each test chooses it before writing, because its relation to
    // ToolRadius decides between plunge and helix.
    TDrillValues values;
    // PlungesBehindHeader repeats these positions as literals, so both must change together.
    const THoleList holes = {{op::Point, 10, 10}, {op::Point, 30, 10}};
};

// The twelve header records, the path, the closing record; the header names tool 2,
// function code 70 and counts the whole block.
std::vector<TVectorRecord> PathOf(const std::vector<TVectorRecord>& layer) {
    // A fatal assertion cannot be used in a function that returns a value, hence the check
    // followed by an early return. Thirteen records, header and closing record, would be a block
    // with an empty path.
    EXPECT_GE(layer.size(), 13u);
    if (layer.size() < 13) return {};
    EXPECT_EQ(layer[0].Op, op::ExtentsMin);
    EXPECT_EQ(layer[9].Op, 155);
    EXPECT_FLOAT_EQ(layer[9].X, 70.0f);
    // The count is stored as integer bits in a float field; an ordinary conversion would give a
    // meaningless number.
    EXPECT_EQ(FloatBitsToInt(layer[0].Z), static_cast<int32_t>(layer.size()));
    EXPECT_EQ(FloatBitsToInt(layer[3].Z), 2);
    EXPECT_EQ(layer.back().Op, op::PathEnd);
    return {layer.begin() + 12, layer.end() - 1};
}

// The plunges of the holes as WriteDrillPlunge appends them behind the same header (the
// feed records it writes depend on the feeds before them).
std::vector<TVectorRecord> PlungesBehindHeader(const std::vector<TVectorRecord>& layer, const std::string& folder) {
    if (layer.size() < 12) return {};
    const std::string expected = folder + "expected.TMP";
    test::WriteRecordFile(expected, {layer.begin(), layer.begin() + 12});
    // Depth 3, depth per pass 1, retract 0.5 and feed 50 repeat what SetUp stores.
    for (float x : {10.0f, 30.0f}) WriteDrillPlunge(expected, 2, 2, x, 10.0f, 0, 3.0f, 1.0f, 0.5f, 50.0f);
    const auto all = test::ReadRecordFile(expected);
    return {all.begin() + 12, all.end()};
}

TEST_F(DrillPatternWriterTest, HolesAsWideAsTheToolArePlungedWithTheStoredKindAndFeed) {
    values.HoleRadius = 2.0f;
    WriteDrillPatternHoles(holes, values);
    const auto layer = test::ReadRecordFile(Folder() + std::string("Layer3.TMP"));
    // Tolerance 0 asks for equal records, since both sides come from the same routine with the
    // same input.
    test::ExpectRecordsNear(PathOf(layer), PlungesBehindHeader(layer, Folder()), 0);
    EXPECT_EQ(LayerRecordCount[3], static_cast<int32_t>(layer.size()));
}

TEST_F(DrillPatternWriterTest, AHoleNarrowerThanTheToolWarnsAndPlunges) {
    values.HoleRadius = 1.0f;
    // The answer is queued first because the box opens inside the call below.
    platform::script::PushBoxAnswer(platform::IDOK);
    WriteDrillPatternHoles(holes, values);
    ASSERT_EQ(platform::script::BoxesShown().size(), 1u);
    EXPECT_NE(platform::script::BoxesShown()[0].text.find(GetMessageText(1425, -39)), std::string::npos);
    const auto layer = test::ReadRecordFile(Folder() + std::string("Layer3.TMP"));
    test::ExpectRecordsNear(PathOf(layer), PlungesBehindHeader(layer, Folder()), 0);
}

TEST_F(DrillPatternWriterTest, WiderHolesAreHelixPassesWithEndFeedReduction) {
    // The allowance is a percentage of the tool radius in the plane, 10 % of 2 = 0.2 mm, and of
    // the cutting depth downward, 10 % of 3 = 0.3 mm.
    values.HoleRadius = 5.0f;  // r = 3 mm; roughing at 3 - 2 x 10 % = 2.8 mm, down to 2.7 mm
    WriteDrillPatternHoles(holes, values);
    const std::string scratch = Folder() + std::string("one.TMP");
    std::vector<TVectorRecord> expected;
    const int16_t pen = static_cast<int16_t>(GetPenColour(3));
    for (const auto& h : holes) {
        // Each hole gets an empty scratch file, so the feed reduction applies to that hole's helix
        // alone.
        CreateEmptyFile(scratch);
        WriteHelixDrilling(scratch, 'L', pen, h.X, h.Y, 2.8f, 3.0f, 0, 3.0f * 0.9f, 3.0f, 1.0f, 20.0f, 0.5f, 2, 50.0f,
                           2);
        ApplyEndFeedReduction(scratch, 2.0f, 1.0f, 3.0f, 1.0f);
        const auto one = test::ReadRecordFile(scratch);
        expected.insert(expected.end(), one.begin(), one.end());
    }
    const auto path = PathOf(test::ReadRecordFile(Folder() + std::string("Layer3.TMP")));
    test::ExpectRecordsNear(path, expected, 0);
    // The helix stays on the roughing circle about each hole until the finishing circle.
    ASSERT_FALSE(path.empty());
    EXPECT_NEAR(std::hypot(path[1].X - 10, path[1].Y - 10), 2.8, 0.01);
}

TEST_F(DrillPatternWriterTest, ASecondPatternAppendsItsOwnBlock) {
    values.HoleRadius = 2.0f;
    WriteDrillPatternHoles(holes, values);
    const auto first = test::ReadRecordFile(Folder() + std::string("Layer3.TMP"));
    WriteDrillPatternHoles({holes[0]}, values);
    const auto both = test::ReadRecordFile(Folder() + std::string("Layer3.TMP"));
    ASSERT_GT(both.size(), first.size());
    // Called for its checks only: the second block has its own header, whose record count covers
    // that block and not the whole file.
    PathOf(std::vector<TVectorRecord>(both.begin() + static_cast<long>(first.size()), both.end()));
}

// A hole 4 mm deep with a depth per pass of 3 (the tool's STi): plunged or helical, it is
// cut at 3 before it is cut at 4.
TEST_F(DrillPatternWriterTest, TheToolsDepthPerPassCutsADeeperHoleInPasses) {
    values.CuttingDepth = 4.0f;
    values.DepthPerPass = 3.0f;
    // Without an allowance the helix goes to the full 4 mm instead of stopping short for the
    // finishing cut.
    values.Allowance = 0;
    for (float holeRadius : {2.0f, 5.0f}) {
        SCOPED_TRACE(holeRadius);
        // Patterns append to the layer, so the file is emptied for PathOf to find just one block.
        test::WriteRecordFile(Folder() + std::string("Layer3.TMP"), {});
        values.HoleRadius = holeRadius;
        WriteDrillPatternHoles({holes[0]}, values);
        const std::vector<TVectorRecord> path = PathOf(test::ReadRecordFile(Folder() + std::string("Layer3.TMP")));
        // A cut at 3 comes before the first cut at the full depth.
        size_t at3 = path.size(), at4 = path.size();
        // The path size stands for "not found". A missing cut at 3 therefore leaves at3 above at4
        // and fails the last check, while a missing cut at 4 is caught by the assertion before it.
        for (size_t i = 0; i < path.size(); ++i) {
            if (path[i].Op != op::Point3D) continue;
            if (at3 == path.size() && std::fabs(path[i].Z - 3.0f) < 1e-3f) at3 = i;
            if (at4 == path.size() && std::fabs(path[i].Z - 4.0f) < 1e-3f) at4 = i;
        }
        ASSERT_LT(at4, path.size());
        EXPECT_LT(at3, at4);
    }
}

}  // namespace
}  // namespace zevo
