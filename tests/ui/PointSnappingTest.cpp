/*
 * Checks where a clicked point lands when it is pulled to nearby points of a vector file and to
 * guide lines. The fixture fixes the view at 2 pixels per mm, creates empty layer files and writes
 * guide lines to the parameter store; the tests then set a snap radius or cursor position, call
 * the snapping functions and read back op and coordinates. Radius, scale, guide-line switch and
 * cursor position are globals, so a test must set those it depends on before the call. An op of 0
 * means that nothing was snapped.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/GeneralSettings.h"
#include "core/MachiningSections.h"
#include "core/ParamStore.h"
#include "core/ProgramState.h"
#include "core/VectorChannels.h"
#include "core/WorkFiles.h"
#include "support/TestSupport.h"
#include "support/VectorFiles.h"
#include "ui/CursorTracking.h"
#include "ui/PointSnapping.h"
#include "ui/ViewTransform.h"

namespace zevo {
namespace {

TVectorRecord R(uint8_t o, float x, float y) { return TVectorRecord{o, x, y, 0.0f}; }

constexpr float kNone = -10000.0f;

// One case: the points of layer 0, the guide lines (kNone ends a table), the snap radius
// in pixels, the clicked point and where it must land (op 0: not moved).
struct SnapCase {
    const char* name;
    std::vector<TVectorRecord> layer;
    std::vector<float> vertical, horizontal;
    uint16_t radius;
    float x, y;
    uint8_t op;
    float wantX, wantY;
};

class PointSnappingTest : public test::ProgramFolderTest, public ::testing::WithParamInterface<SnapCase> {
protected:
    void SetUp() override {
        ProgramFolderTest::SetUp();
        LoadParamStore();
        ViewScaleX = ViewScaleY = 2.0f;  // 10 pixels are 5 mm
        MaxLayer = 3;
        CurrentLayer = 0;
        // Layers 0 to MaxLayer inclusive get an empty file, so a layer that a test does not write
        // offers no candidates.
        for (int n = 0; n <= MaxLayer; ++n) CreateEmptyFile(LayerFileName(n));
        SnapMode = -1;
    }

    // Writes both tables and both switches to parameter section 1. A vector may hold at most
    // kGuideLineCount entries. Unused slots keep kNone, and since the first kNone ends a table, a
    // gap hides the positions after it.
    static void SetGuideLines(const std::vector<float>& vertical, const std::vector<float>& horizontal,
                              uint8_t shown = 1, uint8_t snapOn = 1) {
        TGuideLines lines{};
        for (int i = 0; i < kGuideLineCount; ++i) lines.Positions0[i] = lines.Positions220[i] = kNone;
        for (size_t i = 0; i < vertical.size(); ++i) lines.Positions0[i] = vertical[i];
        for (size_t i = 0; i < horizontal.size(); ++i) lines.Positions220[i] = horizontal[i];
        lines.Byte440 = shown;
        lines.Byte441 = snapOn;
        WriteParamSection(1, &lines, sizeof lines);
        // The combined switch is a global beside the stored section, so it is set here to match: 1
        // only when the lines are both shown and snapped to.
        GuideLineSnapOn = shown != 0 && snapOn != 0 ? 1 : 0;
    }
};

// The window around the click is a square, not a circle: (14.9, 14.9) lies about 6.9 mm from (10,
// 10) and is still taken with a radius of 5 mm. Guide lines have a reach of their own and work
// even with radius 0, one axis at a time: 12 is 4 pixels away and 8.5 is 3, which gives the
// crossing (12, 8.5).
TEST_P(PointSnappingTest, ThePointLandsWhereTheRulesSay) {
    const SnapCase& c = GetParam();
    test::WriteRecordFile(Path("Layer0.TMP"), c.layer);
    SetGuideLines(c.vertical, c.horizontal);
    SnapRadiusPixels = c.radius;
    // Op 77 is neither 0 nor an op that a case expects, so the checks show that the op is
    // rewritten even when nothing is snapped.
    TVectorRecord point{77, c.x, c.y, 3.5f};
    EXPECT_EQ(SnapPoint(point, -1), c.op);
    EXPECT_EQ(point.Op, c.op);
    EXPECT_FLOAT_EQ(point.X, c.op == 0 ? c.x : c.wantX);
    EXPECT_FLOAT_EQ(point.Y, c.op == 0 ? c.y : c.wantY);
    EXPECT_FLOAT_EQ(point.Z, 3.5f) << "z is never touched";
}

// Radius 10 pixels = 5 mm; guide lines within 10 pixels = 5 mm.
INSTANTIATE_TEST_SUITE_P(
    Cases, PointSnappingTest,
    ::testing::Values(
        SnapCase{"CornerOfTheWindowIsNotTaken", {R(11, 15, 15)}, {}, {}, 10, 10, 10, 0, 0, 0},
        SnapCase{"JustInsideTheCornerIsTaken", {R(11, 14.9f, 14.9f)}, {}, {}, 10, 10, 10, 10, 14.9f, 14.9f},
        SnapCase{"OnTheWindowEdgeIsTaken", {R(10, 15, 10)}, {}, {}, 10, 10, 10, 10, 15, 10},
        SnapCase{"OutsideTheSquareIsNotTaken", {R(10, 15.1f, 10)}, {}, {}, 10, 10, 10, 0, 0, 0},
        SnapCase{"EqualDistancesTheEarlierRecordWins", {R(11, 13, 10), R(10, 7, 10), R(12, 10, 13)}, {}, {}, 10,
                 10, 10, 10, 13, 10},
        SnapCase{"NearerLaterRecordWins", {R(11, 13, 10), R(10, 8, 10)}, {}, {}, 10, 10, 10, 10, 8, 10},
        SnapCase{"OtherOpsAreNoCandidates", {R(13, 10, 10), R(0, 10, 10), R(20, 10, 10)}, {}, {}, 10, 10, 10, 0,
                 0, 0},
        SnapCase{"RadiusZeroSnapsNoFilePoint", {R(11, 10, 10)}, {}, {}, 0, 10, 10, 0, 0, 0},
        SnapCase{"FilePointAndGuideLineEquallyFarFilePointWins", {R(10, 13, 10)}, {7}, {}, 10, 10, 10, 10, 13, 10},
        SnapCase{"GuideLineStrictlyNearerWins", {R(10, 13, 10)}, {8}, {}, 10, 10, 10, 10, 8, 10},
        SnapCase{"NearBothGuideLinesLandsOnTheirCrossing", {}, {12, 40}, {30, 8.5f}, 0, 10, 10, 10, 12, 8.5f},
        SnapCase{"GuideLineTenPixelsAwayIsNotTaken", {}, {15}, {}, 0, 10, 10, 0, 0, 0},
        SnapCase{"FreeSlotHidesTheSlotsAfterIt", {}, {50, kNone, 11}, {}, 0, 10, 10, 0, 0, 0},
        SnapCase{"NearestGuideLineOfTheTableWins", {}, {13, 11, 9}, {}, 0, 10, 10, 10, 11, 10}),
    [](const ::testing::TestParamInfo<SnapCase>& info) { return std::string(info.param.name); });

TEST_F(PointSnappingTest, NothingOnAndNothingNearLeavesThePointWithOpZero) {
    SetGuideLines({}, {}, 0, 0);
    SnapRadiusPixels = 0;
    TVectorRecord2D point{10, 4, 5};
    EXPECT_EQ(SnapPoint(point, -1), 0);
    EXPECT_EQ(point.Op, 0);
    EXPECT_FLOAT_EQ(point.X, 4);
    EXPECT_FLOAT_EQ(point.Y, 5);
}

TEST_F(PointSnappingTest, GuideLinesSwitchedOffAreNotSnappedTo) {
    // The line is 0.5 mm, or 1 pixel, from the click, so only the switch can keep the point from
    // moving.
    SetGuideLines({10.5f}, {}, 1, 0);
    TVectorRecord2D point{0, 10, 10};
    EXPECT_EQ(SnapPoint(point, -1), 0);
}

TEST_F(PointSnappingTest, TheModeChoosesTheSnapFile) {
    SnapRadiusPixels = 10;
    test::WriteRecordFile(Path(kActiveObjectsFile), {R(11, 11, 11)});
    test::WriteRecordFile(Path("Layer2.TMP"), {R(11, 12, 12)});
    test::WriteRecordFile(Path("Layer0.TMP"), {R(11, 9, 9)});
    // The three files hold points at different places, so x tells which file was searched. 60 lies
    // above MaxLayer and must leave the point at 10 instead of falling back to layer 0, which
    // would give 9. 0xFFFF picks the active objects here, while SnapPoint with -1 finds the points
    // of layer 0 in the table test.
    struct {
        uint16_t flags;
        float x;
    } cases[] = {{0x8000, 11}, {0xFFFE, 11}, {2, 12}, {0xFFFF, 11}, {60, 10}};
    for (const auto& c : cases) {
        TVectorRecord2D point{0, 10, 10};
        SnapPointWithFlags(point, c.flags);
        EXPECT_FLOAT_EQ(point.X, c.x) << c.flags;
    }
}

TEST_F(PointSnappingTest, TheFileIsSearchedBlockByBlock) {
    // The nearest point lies in the third block of 5000 records; a copy of it later on
    // does not replace it.
    std::vector<TVectorRecord> records(12000, R(10, 50, 50));
    // Blocks start at records 0, 5000 and 10000, so record 10001 is the second of the third block.
    // The filler at (50, 50) is far outside the radius, and record 11000 is farther off than
    // 10001, which the check of y would reveal.
    records[10001] = R(10, 10.5f, 10);
    records[11000] = R(10, 10.5f, 10.5f);
    records[11999] = R(10, 10.5f, 10);
    test::WriteRecordFile(Path("Layer0.TMP"), records);
    TVectorRecord2D point{0, 10, 10};
    SnapToNearestFilePoint(LayerFileName(0), point, 5.0f);
    EXPECT_EQ(point.Op, 10);
    EXPECT_FLOAT_EQ(point.X, 10.5f);
    EXPECT_FLOAT_EQ(point.Y, 10.0f);
}

TEST_F(PointSnappingTest, CursorNearAGuideLineOnlyWhileTheyAreShownAndSnappedTo) {
    struct {
        uint8_t shown, snapOn;
        float x, y;
        bool near;
    } cases[] = {
        {1, 1, 35.0f, 80, false},         // far from both
        {1, 1, 24.0f, 80, true},          // 8 pixels from the vertical line
        {1, 1, 60.0f, 33.0f, true},       // 6 pixels from the horizontal line
        {0, 1, 24.0f, 80, false},
        {1, 0, 24.0f, 80, false},
    };
    for (const auto& c : cases) {
        SetGuideLines({20}, {30}, c.shown, c.snapOn);
        CursorWorldPos.X = c.x;
        CursorWorldPos.Y = c.y;
        EXPECT_EQ(IsCursorNearGuideLine(), c.near) << c.x << " " << c.y;
    }
    // The last case left snapping off, so both switches go on again; otherwise the false result
    // below would not come from the distance.
    SetGuideLines({20}, {30});
    CursorWorldPos.X = 25.0f;  // exactly 10 pixels
    CursorWorldPos.Y = 80.0f;
    EXPECT_FALSE(IsCursorNearGuideLine());
}

}  // namespace
}  // namespace zevo
