/*
 * Checks the helpers that prepare profile paths and height grids for a projection: the parallel
 * offset, the slope-dependent lift, the path file check, loading with extents, and the marking of
 * the Z range. Offsets and lifts run on arrays in memory that the helpers change in place, while
 * the file cases write small record files into the test's program folder first. Message boxes are
 * scripted, so an answer is queued before a call that should open one, and the count of boxes
 * shown tells whether it did. One case compares the offset with an independent geometry library
 * run through Python.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <numbers>
#include <utility>
#include <string>
#include <vector>

#include "core/ParamStore.h"
#include "core/ProjectionSections.h"
#include "core/ScreenLayout.h"
#include "platform/Script.h"
#include "projection/ProjectionPathServices.h"
#include "support/ExternalTool.h"
#include "support/TestSupport.h"
#include "support/VectorFiles.h"

namespace zevo {
namespace {

namespace script = platform::script;

// Same argument order as the record file: op, x, y, z.
TVectorRecord R(uint8_t o, float x, float y, float z = 0.0f) { return TVectorRecord{o, x, y, z}; }

class ProjectionPathServicesTest : public test::ProgramFolderTest {};

// The offset lines y = x + h and y = 20 - x + h would meet at 10 + h = 12.83. They are cut at 10 +
// 2 = 12 instead, which happens at x = 12 - h = 9.17 and x = 8 + h = 10.83. The end points move 2
// at right angles to their segments, that is 1.414 in x and y.
TEST_F(ProjectionPathServicesTest, ASharpPeakGetsAFlatTopAtPeakHeightPlusTheDistance) {
    // A doubled point in the middle must not stop the offset.
    for (const bool doubled : {false, true}) {
        SCOPED_TRACE(doubled);
        std::vector<TVectorRecord> path{R(11, 0, 0, 5), R(10, 10, 10, 6), R(10, 20, 0, 7)};
        // The copy sits directly before the peak and forms a segment of length zero, which has no
        // direction to offset along.
        if (doubled) path.insert(path.begin() + 1, R(10, 10, 10, 6));
        int32_t count = static_cast<int32_t>(path.size());
        TPolylineExtents extents;
        // Count goes in as the number of input points and comes back as the number of result
        // points. The one peak turns into two corners, so three distinct points give four, with or
        // without the double.
        OffsetLoadedPolyline(path, count, extents, 2.0f);
        const double h = 2.0 * std::numbers::sqrt2;  // the offset lines rise by 2 / cos 45
        ASSERT_EQ(count, 4);
        EXPECT_NEAR(path[0].X, -std::numbers::sqrt2, 1e-4);
        EXPECT_NEAR(path[0].Y, std::numbers::sqrt2, 1e-4);
        EXPECT_NEAR(path[1].X, 12 - h, 1e-4);
        EXPECT_NEAR(path[1].Y, 12, 1e-5);
        EXPECT_NEAR(path[2].X, 8 + h, 1e-4);
        EXPECT_NEAR(path[2].Y, 12, 1e-5);
        EXPECT_NEAR(path[3].X, 20 + std::numbers::sqrt2, 1e-4);
        EXPECT_NEAR(extents.MaxY, 12, 1e-5);
        // Op and Z of the buffer's records stay.
        EXPECT_EQ(path[0].Op, op::ContourStart);
        EXPECT_FLOAT_EQ(path[0].Z, 5);
        EXPECT_TRUE(script::BoxesShown().empty());
    }
}

// Here the lines move towards each other: y = 10 - x + 1.414 and y = x - 10 + 1.414 meet at (10,
// 1.414). The corner stays a single point, so the count is unchanged, and it is also the lowest
// point of the result.
TEST_F(ProjectionPathServicesTest, AValleyGetsTheIntersectionOfItsOffsetLines) {
    std::vector<TVectorRecord> path{R(11, 0, 10), R(10, 10, 0), R(10, 20, 10)};
    int32_t count = 3;
    TPolylineExtents extents;
    OffsetLoadedPolyline(path, count, extents, 1.0f);
    ASSERT_EQ(count, 3);
    EXPECT_NEAR(path[1].X, 10, 1e-5);
    EXPECT_NEAR(path[1].Y, std::numbers::sqrt2, 1e-5);
    EXPECT_NEAR(extents.MinY, std::numbers::sqrt2, 1e-5);
}

// The third point repeats the second and is dropped. That leaves two points, too few for an
// offset, so their coordinates stay although a distance of 1 was asked for.
TEST_F(ProjectionPathServicesTest, ShortPolylinesAreLeftAsTheyAre) {
    std::vector<TVectorRecord> path{R(11, 0, 0), R(10, 5, 5), R(10, 5, 5)};
    int32_t count = 3;
    TPolylineExtents extents;
    OffsetLoadedPolyline(path, count, extents, 1.0f);
    EXPECT_EQ(count, 2);
    EXPECT_FLOAT_EQ(path[1].X, 5);
}

// With radius 1 and a slope of 1 the lift is sqrt 2 - 1 = 0.414, and on level ground it is 0. A
// grid one cell wide has no neighbour in that direction, and a difference over zero cells would
// divide by zero; such a direction has to count as level.
TEST_F(ProjectionPathServicesTest, GridLiftsFollowTheSlopeAndStayFiniteOnThinGrids) {
    TProjectionRecord tool{};
    tool.ToolRadius = 1.0f;
    struct {
        const char* name;
        int32_t columns, rows;
        std::vector<float> grid;
        std::vector<float> want;  // lifted with add
    } cases[] = {
        {"one cell", 1, 1, {3}, {3}},
        {"one row rising by 1 per cell", 3, 1, {0, 1, 2}, {0 + std::numbers::sqrt2_v<float> - 1, 1 + std::numbers::sqrt2_v<float> - 1,
                                                            2 + std::numbers::sqrt2_v<float> - 1}},
        {"one column", 1, 2, {0, 1}, {std::numbers::sqrt2_v<float> - 1, 1 + std::numbers::sqrt2_v<float> - 1}},
        // Two rows: both rows take the one-sided difference in Y.
        {"two rows level in X", 2, 2, {0, 0, 1, 1}, {std::numbers::sqrt2_v<float> - 1, std::numbers::sqrt2_v<float> - 1,
                                                    std::numbers::sqrt2_v<float>, std::numbers::sqrt2_v<float>}},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The grid is changed in place, so both directions start from a fresh copy of the case.
        std::vector<float> grid = c.grid;
        ApplyProfileToHeightGrid(grid.data(), c.columns, c.rows, tool, true, 1.0f, 1.0f);
        for (size_t k = 0; k < grid.size(); ++k) {
            EXPECT_TRUE(std::isfinite(grid[k]));
            EXPECT_NEAR(grid[k], c.want[k], 1e-5f) << k;
        }
        std::vector<float> lowered = c.grid;
        ApplyProfileToHeightGrid(lowered.data(), c.columns, c.rows, tool, false, 1.0f, 1.0f);
        // Lowering takes off what lifting adds: grid - (want - grid) = 2 * grid - want. A cell of
        // 1 lifted to 1.414 is lowered to 0.586.
        for (size_t k = 0; k < grid.size(); ++k) EXPECT_NEAR(lowered[k], 2 * c.grid[k] - c.want[k], 1e-5f) << k;
    }
}

// A count of -1 means that the file does not exist. The guide file matters when both are asked
// for; otherwise its absence is accepted.
TEST_F(ProjectionPathServicesTest, MissingOrSingleRecordPathFilesAreReported) {
    struct {
        const char* name;
        int paths, guides;
        bool both;
        bool want;
    } cases[] = {
        {"no files", -1, -1, false, false},
        {"one path record", 1, -1, false, false},
        {"two path records", 2, -1, false, true},
        {"both without guides", 2, -1, true, false},
        {"both with guides", 2, 2, true, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        for (const auto& [name, n] : {std::pair{std::string("ProjAr08.TMP"), c.paths}, std::pair{std::string("ProjAr07.TMP"), c.guides}}) {
            // Removes what the case before left behind; without this a file meant to be missing
            // would still be found.
            std::remove(Path(name).c_str());
            // The records are identical because the check is about their number, not their
            // geometry.
            if (n >= 0) test::WriteRecordFile(Path(name), std::vector<TVectorRecord>(static_cast<size_t>(n), R(10, 1, 1)));
        }
        const size_t boxes = script::BoxesShown().size();
        if (!c.want) script::PushBoxAnswer(1);
        EXPECT_EQ(CheckProjectionPathFiles(c.both), c.want);
        // A failure opens exactly one box, and a success opens none.
        EXPECT_EQ(script::BoxesShown().size(), boxes + (c.want ? 0 : 1));
    }
}

// The outside check: the offset of a smooth profile lies within 0.01 mm of Shapely's left
// parallel offset, both ways.
const char* kOffsetCheckScript = R"PY(
import struct, sys
from shapely.geometry import LineString, Point

def records(path):
    data = open(path, 'rb').read()
    return [struct.unpack_from('<Bfff', data, k) for k in range(0, len(data) - len(data) % 13, 13)]

source = LineString([(x, y) for (o, x, y, z) in records(sys.argv[1])])
ours = LineString([(x, y) for (o, x, y, z) in records(sys.argv[2])])
theirs = source.parallel_offset(float(sys.argv[3]), 'left', join_style=2)
worst = max(max(theirs.distance(Point(p)) for p in ours.coords), max(ours.distance(Point(p)) for p in theirs.coords))
print('largest distance', worst)
sys.exit(0 if worst <= 0.01 else 1)
)PY";

TEST_F(ProjectionPathServicesTest, ShapelyAgreesOnTheOffsetOfASmoothProfile) {
    // Tried first, so that a missing library fails with advice on installing it and not as a wrong
    // offset.
    const test::ToolRun probe = test::RunTool({test::SystemPython(), "-c", "import shapely"});
    ASSERT_EQ(probe.exitCode, 0) << test::SystemPython()
                                 << " cannot import shapely: install python3-shapely (the Makefile's package list)\n"
                                 << probe.output;
    std::vector<TVectorRecord> profile;
    for (int k = 0; k <= 80; ++k) {
        const float x = 0.5f * static_cast<float>(k);
        // The second derivative stays within 0.12 + 0.04 = 0.16, so the curve's radius is at least
        // 6.25 mm. That is well above the offset of 1 mm, and the parallel curve cannot fold over
        // itself.
        profile.push_back(R(k == 0 ? 11 : 10, x, 3.0f * std::sin(x / 5.0f) + 0.02f * x * x));
    }
    test::WriteRecordFile(Path("profile.TMP"), profile);
    std::vector<TVectorRecord> offset = profile;
    int32_t count = static_cast<int32_t>(offset.size());
    TPolylineExtents extents;
    OffsetLoadedPolyline(offset, count, extents, 1.0f);
    // Entries past count are not part of the result and must not reach the file.
    offset.resize(static_cast<size_t>(count));
    EXPECT_TRUE(script::BoxesShown().empty()) << "no problem corners on a smooth profile";
    test::WriteRecordFile(Path("offset.TMP"), offset);
    test::WriteFileText(Path("check.py"), kOffsetCheckScript);
    // The last argument has to equal the distance passed to the offset above. The script measures
    // from the points of both lines to the other one and exits with 0 up to 0.01.
    const test::ToolRun check =
        test::RunTool({test::SystemPython(), Path("check.py"), Path("profile.TMP"), Path("offset.TMP"), "1.0"});
    EXPECT_EQ(check.exitCode, 0) << check.output;
}


TEST_F(ProjectionPathServicesTest, ALoadedPathGivesItsLastIndexTopAndPanelScale) {
    const std::vector<TVectorRecord> path = {{11, 0, 1, 0}, {10, 5, 4, 0}, {12, 10, -1, 0}, {13, 0, 50, 0}};
    test::WriteRecordFile(Path("path.TMP"), path);
    std::vector<TVectorRecord> records;
    int32_t last = 0;
    float scale = 0, top = 0;
    LoadPathWithExtents(Path("path.TMP"), false, records, last, scale, top, 0.5f);
    // The last index covers the op-13 record too, although its Y of 50 is left out of the extents.
    EXPECT_EQ(last, 3);
    EXPECT_FLOAT_EQ(top, 4.0f);  // the arc record's Y is no line point
    // The line points reach from -1 to 4, so 103 is divided by a height of 5. The distance 0.5 has
    // no effect while the offset is switched off.
    EXPECT_FLOAT_EQ(scale, 103.0f / 5.0f);

    // The variables still hold the previous path's values, so this also shows that a failed load
    // resets them.
    LoadPathWithExtents(Path("missing.TMP"), false, records, last, scale, top, 0.5f);
    EXPECT_EQ(last, -1);
    EXPECT_FLOAT_EQ(top, 0.0f);
    EXPECT_FLOAT_EQ(scale, 103.0f);

    // With the offset the path lies the distance above the profile.
    test::WriteRecordFile(Path("prof.TMP"), {{11, 0, 0, 0}, {10, 4, 0, 0}, {10, 5, 2, 0}, {10, 6, 0, 0}, {10, 10, 0, 0}});
    // The peak at height 2 is cut flat at the distance above it, 2 + 1 = 3, and the top is taken
    // after the offset.
    LoadPathWithExtents(Path("prof.TMP"), true, records, last, scale, top, 1.0f);
    ASSERT_GT(last, 2);
    EXPECT_NEAR(top, 3.0f, 0.01f);
    EXPECT_EQ(records.size(), static_cast<size_t>(last) + 1);
    // Equal limits give a height of zero, where the scale falls back to 103 instead of dividing by
    // it.
    EXPECT_FLOAT_EQ(ComputeSidePanelScale(2, 2), 103.0f);
}

// A free label stands 4 to the right of the point. At 380 its 40 pixels would end at 424, past the
// edge at 400, so it moves to the left: 380 - 40 - 4 = 336. At y = 295 the label goes above the
// point for the same reason.
TEST_F(ProjectionPathServicesTest, ZRangeLabelsStayInsideTheGraphicArea) {
    const TScreenRect saved = GraphicArea;
    GraphicArea = TScreenRect{1, 0, 0, 400, 300};
    struct {
        const char* what;
        int16_t sx, sy;
        bool highest;
        int x, y;
    } cases[] = {
        {"highest, free", 100, 100, true, 104, 102},
        {"lowest, free", 100, 100, false, 104, 91},
        {"near the right edge", 380, 100, true, 380 - 40 - 4, 102},
        {"near the bottom edge", 100, 295, true, 104, 281},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        int x = 0, y = 0;
        ZRangeLabelPlace(c.sx, c.sy, 40, c.highest, x, y);
        EXPECT_EQ(x, c.x);
        EXPECT_EQ(y, c.y);
    }
    // Reached even when a case fails, because the EXPECT checks above do not leave the test.
    GraphicArea = saved;
}

// The head records carry op 12 just like projected points, so they can be told apart by their
// position at the start of the file alone.
TEST_F(ProjectionPathServicesTest, NoProjectedPointsGiveMessage42) {
    const size_t mark = platform::script::BoxesShown().size();
    // A work file holding only its tool head has no path points.
    std::vector<TVectorRecord> head(12, TVectorRecord{12, 1, 1, -3});
    test::WriteRecordFile(Path("PLayer2.TMP"), head);
    platform::script::PushBoxAnswer(1);
    MarkLayerZRange();
    ASSERT_EQ(platform::script::BoxesShown().size(), mark + 1);

    // With path points behind the head the range is marked without a box.
    head.push_back(TVectorRecord{12, 5, 5, -1.25f});
    head.push_back(TVectorRecord{10, 6, 6, -8});  // not a projected point
    head.push_back(TVectorRecord{12, 7, 5, -0.5f});
    test::WriteRecordFile(Path("PLayer2.TMP"), head);
    // No answer is queued this time. The two op-12 points behind the head are enough for a range,
    // so the box count stays where it was.
    MarkLayerZRange();
    EXPECT_EQ(platform::script::BoxesShown().size(), mark + 1);
}

}  // namespace
}  // namespace zevo
