// Depth levels and entry ramps: the level count and ramp angle limits, the slice of one
// level (collinear points, leaving and entering a level), the ramp of a contour entry and
// the appending behind what the path file holds.
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <string>
#include <vector>

#include "core/MainWindow.h"
#include "core/QuietFiles.h"
#include "platform/Script.h"
#include "core/VectorRecords.h"
#include "reliefmill/DepthLevels.h"
#include "support/TestSupport.h"
#include "support/VectorFiles.h"

namespace zevo {
namespace {

using Records = std::vector<TVectorRecord>;

TVectorRecord S(float x, float y, float z = 0) { return {op::ContourStart, x, y, z}; }
TVectorRecord P(float x, float y, float z) { return {op::Point3D, x, y, z}; }

TExtentsPair Box(float top, float bottom) {
    TExtentsPair box{};
    box.Min = {op::ExtentsMin, 0, 0, top};
    box.Max = {op::ExtentsMax, 100, 100, bottom};
    return box;
}

class DepthLevelsTest : public test::ProgramFolderTest {
protected:
    Records Levels(const Records& path, TExtentsPair box, int32_t count, float angle, uint8_t useTolerance = 0,
                   float tolerance = 0) {
        test::WriteRecordFile(Path("VekAR2.TMP"), path);
        test::WriteRecordFile(Path("PLayer0.TMP"), {});
        WritePathInDepthLevels("VekAR2.TMP", "PLayer0.TMP", box, count, angle, useTolerance, tolerance);
        return test::ReadRecordFile(Path("PLayer0.TMP"));
    }
};

const Records kFlatPath{S(0, 0), P(0, 0, 5), P(100, 0, 5)};

TEST_F(DepthLevelsTest, LevelCountIsHeldToOneToHundred) {
    struct Case {
        int32_t count;
        size_t levels;
    } cases[] = {{0, 1}, {-4, 1}, {1, 1}, {7, 7}, {100, 100}, {150, 100}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.count);
        EXPECT_EQ(test::CountContourStarts(Levels(kFlatPath, Box(0, 5), c.count, 90)), c.levels);
    }
    // Each level ends on its own floor; the last one on the path.
    const Records two = Levels(kFlatPath, Box(0, 5), 2, 90);
    EXPECT_FLOAT_EQ(float{two[1].Z}, 2.51f);
    EXPECT_FLOAT_EQ(two.back().Z, 5);
}

TEST_F(DepthLevelsTest, LevelsAreAppendedBehindTheFileContents) {
    const Records header{{op::ToolGeometry, 1, 2, 3}, {op::HeaderThird, 4, 5, 6}};
    test::WriteRecordFile(Path("VekAR2.TMP"), kFlatPath);
    test::WriteRecordFile(Path("PLayer0.TMP"), header);
    WritePathInDepthLevels("VekAR2.TMP", "PLayer0.TMP", Box(0, 5), 1, 90, 0, 0);
    const Records out = test::ReadRecordFile(Path("PLayer0.TMP"));
    ASSERT_GT(out.size(), 2u);
    EXPECT_EQ(test::RecordBytes(Records(out.begin(), out.begin() + 2)), test::RecordBytes(header));
    // A missing target is created; a status above 0 does nothing.
    WritePathInDepthLevels("VekAR2.TMP", "PLayer5.TMP", Box(0, 5), 1, 90, 0, 0);
    EXPECT_EQ(test::ReadRecordFile(Path("PLayer5.TMP")).size(), 3u);
    ReliefStatus = 1011;
    WritePathInDepthLevels("VekAR2.TMP", "PLayer6.TMP", Box(0, 5), 1, 90, 0, 0);
    EXPECT_FALSE(test::PosixFileExists(Path("PLayer6.TMP")));
}

TEST_F(DepthLevelsTest, EscapeFinishesTheLevelAndSkipsTheRest) {
    CreateMainWindow(WS_MAXIMIZE, 1);  // keys reach the queue through the window
    OpenGraphicsContext();
    platform::script::TypeChar(27);      // Esc
    platform::script::PushBoxAnswer(6);  // yes, stop
    EXPECT_EQ(test::CountContourStarts(Levels(kFlatPath, Box(0, 5), 4, 90)), 1u);
    EXPECT_EQ(ReliefStatus, 1);
}

TEST_F(DepthLevelsTest, RampAngleLimits) {
    const Records five = Levels(kFlatPath, Box(0, 5), 1, 5);
    EXPECT_GT(five.size(), kFlatPath.size());
    EXPECT_EQ(test::RecordBytes(Levels(kFlatPath, Box(0, 5), 1, 3)), test::RecordBytes(five));
    EXPECT_NE(test::RecordBytes(Levels(kFlatPath, Box(0, 5), 1, 6)), test::RecordBytes(five));
    // Above 88 degrees the level is plunged straight: the slice unchanged.
    Records slice;
    SliceDepthLevel(kFlatPath, slice, Box(0, 5), 5.01f, 0);
    EXPECT_EQ(test::RecordBytes(Levels(kFlatPath, Box(0, 5), 1, 89)), test::RecordBytes(slice));
    test::ExpectRecordsFloatEq(slice, kFlatPath);
    // A ramp of at most 0.05 mm is not made; a longer one is.
    const Records shallow{S(0, 0), P(0, 0, 0.0499f), P(10, 0, 0.0499f)};
    Records shallowSlice;
    SliceDepthLevel(shallow, shallowSlice, Box(0, 0.0499f), 0.0599f, 0);
    EXPECT_EQ(test::RecordBytes(Levels(shallow, Box(0, 0.0499f), 1, 45)), test::RecordBytes(shallowSlice));
    const Records deeper{S(0, 0), P(0, 0, 0.0501f), P(10, 0, 0.0501f)};
    Records deeperSlice;
    SliceDepthLevel(deeper, deeperSlice, Box(0, 0.0501f), 0.0601f, 0);
    EXPECT_NE(test::RecordBytes(Levels(deeper, Box(0, 0.0501f), 1, 45)), test::RecordBytes(deeperSlice));
}

TEST_F(DepthLevelsTest, CollinearMiddlePointsAreLeftOut) {
    Records level;
    SliceDepthLevel({S(0, 0), P(0, 0, 1), P(1, 0, 1), P(2, 0, 1), P(3, 0, 1), P(3, 1, 1), P(3, 2, 1.5f)}, level,
                    Box(0, 2), 2.01f, 0);
    test::ExpectRecordsFloatEq(level, {S(0, 0), P(0, 0, 1), P(3, 0, 1), P(3, 1, 1), P(3, 2, 1.5f)});
    // Deeper points lie on the floor, op-10 points at the box's bottom.
    SliceDepthLevel({S(0, 0), P(0, 0, 1), P(1, 0, 3), {op::Point, 2, 0, 0}}, level, Box(0, 4), 2.01f, 0);
    test::ExpectRecordsFloatEq(level, {S(0, 0), P(0, 0, 1), P(1, 0, 2.01f), P(2, 0, 2.01f)});
}

TEST_F(DepthLevelsTest, LeavingAndEnteringALevelStartsAtTheLastPointAbove) {
    const Records path{S(0, 0), P(0, 0, 2), P(1, 0, 2), P(2, 0, 0.5f), P(3, 0, 0.5f), P(4, 0, 2), P(5, 0, 2)};
    Records level;
    SliceDepthLevel(path, level, Box(0, 2), 2.01f, 1);
    test::ExpectRecordsFloatEq(level,
                               {S(0, 0), P(0, 0, 2), P(1, 0, 2), S(3, 0), P(3, 0, 0.5f), P(4, 0, 2), P(5, 0, 2)});
    // A path wholly above a level writes nothing for it.
    SliceDepthLevel({S(0, 0), P(0, 0, 0.5f), P(4, 0, 0.5f)}, level, Box(0, 2), 2.01f, 1);
    EXPECT_TRUE(level.empty());
}

TEST_F(DepthLevelsTest, EntryIsRampedDownAndBackAlongThePath) {
    const Records level{S(0, 0), P(0, 0, 1), P(10, 0, 1)};
    Records out;
    RampLevelEntries(level, out, 4, 1.01f, 0);
    test::ExpectRecordsFloatEq(out, {S(0, 0), P(0, 0, 0), P(2, 0, 0.5f), P(0, 0, 1), P(2, 0, 1), P(10, 0, 1)});
    // The same through the level writer: a ramp of 4 mm for a level step of 1 mm.
    const float angle = static_cast<float>(std::atan(0.25) * 180 / std::numbers::pi);
    const Records whole = Levels(level, Box(0, 1), 1, angle);
    ASSERT_EQ(whole.size(), 6u);
    EXPECT_NEAR(float{whole[2].X}, 2, 1e-5);
    EXPECT_NEAR(float{whole[2].Z}, 0.5, 1e-5);
    // A contour shorter than half the ramp is ramped along all of it.
    out.clear();
    RampLevelEntries({S(0, 0), P(0, 0, 1), P(1, 0, 1)}, out, 4, 1.01f, 0);
    test::ExpectRecordsFloatEq(out, {S(0, 0), P(0, 0, 0), P(1, 0, 0.5f), P(0, 0, 1), P(1, 0, 1)});
}

TEST_F(DepthLevelsTest, ToleranceLiftsTheFirstLevel) {
    const Records path{S(0, 0), P(0, 0, 0.0001f), P(5, 0, 0.0001f), P(10, 0, 1)};
    EXPECT_EQ(test::CountContourStarts(Levels(path, Box(0, 1), 1, 90, 0, 0)), 1u);
    // 0.0002 + tolerance above the top: the path near the top is above the first level.
    const Records lifted = Levels(path, Box(0, 1), 1, 90, 1, 0.001f);
    ASSERT_FALSE(lifted.empty());
    EXPECT_EQ(lifted[0].Op, op::ContourStart);
    EXPECT_FLOAT_EQ(float{lifted[0].X}, 5);
}

}  // namespace
}  // namespace zevo
