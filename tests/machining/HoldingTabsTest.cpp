// Holding tabs: the contour test and the raised stretch of the placements, on a square, and
// the placement the form shows.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "core/GeneralSettings.h"
#include "core/ParamStore.h"
#include "core/ProgramState.h"
#include "core/ToolRecord.h"
#include "core/VectorChannels.h"
#include "core/VectorRecords.h"
#include "core/WorkFiles.h"
#include "machining/HoldingTabs.h"
#include "machining/MovedPathBlock.h"
#include "support/LaidOutTexts.h"
#include "support/MachiningFixture.h"
#include "support/TestSupport.h"
#include "support/VectorFiles.h"
#include "ui/DialogLayout.h"

namespace zevo {
namespace {

TVectorRecord R(uint8_t op, float x, float y, float z = 0) { return {op, x, y, z}; }

std::vector<TVectorRecord> Square(float size) {
    return {R(11, 0, 0), R(10, size, 0), R(10, size, size), R(10, 0, size), R(10, 0, 0)};
}

class HoldingTabsTest : public test::ProgramFolderTest {};

TEST_F(HoldingTabsTest, AContourNotLongerThanFiveSpansOrOpenIsRefused) {
    // FrS 1.5 and a tab length of 1: a span of 4; a square of side 5 is 20 long.
    EXPECT_EQ(CheckTabContour(Square(5), 4.0f), kMsgTabContourTooShort);
    EXPECT_EQ(CheckTabContour(Square(5.01f), 4.0f), 0);
    std::vector<TVectorRecord> open = Square(10);
    open.pop_back();
    EXPECT_EQ(CheckTabContour(open, 4.0f), kMsgTabContourOpen);
}

TEST_F(HoldingTabsTest, TheRaisedStretchIsOneSpanLongAndEndsAtTheClickedFootPoint) {
    const float span = 2 * 1.5f + 1.0f, depth = 2.0f - 0.2f;
    std::vector<TVectorRecord> path;
    // The click's foot point (5, 0) on the segment of records 0 and 1.
    ASSERT_EQ(MakeTabBeforePoint(Square(10), 1, 5, 0, span, depth, 2.0f, path), 0);
    ASSERT_GE(path.size(), 4u);
    EXPECT_EQ(+path.front().Op, op::ContourStart);
    EXPECT_EQ(+path.front().X, 5.0f);
    const TVectorRecord& end = path.back();
    EXPECT_EQ(+end.Op, op::Point3D);
    EXPECT_EQ(+end.X, 5.0f);
    EXPECT_EQ(+end.Y, 0.0f);
    EXPECT_FLOAT_EQ(+end.Z, depth);
    // The stretch: a plunge at (1, 0), 4 mm before the foot point, then 3D points only.
    size_t plunge = 0;
    while (plunge < path.size() && path[plunge].Op != op::Point3D) ++plunge;
    ASSERT_LT(plunge, path.size());
    EXPECT_NEAR(path[plunge].X, 1.0f, 1e-4);
    EXPECT_NEAR(path[plunge].Y, 0.0f, 1e-4);
    for (size_t i = plunge; i < path.size(); ++i) EXPECT_EQ(+path[i].Op, op::Point3D);
    // Everything before it is cut at the tool's depth (Z 0), the whole contour once round.
    float length = 0;
    for (size_t i = 1; i < plunge; ++i) {
        EXPECT_EQ(+path[i].Z, 0.0f);
        length += std::hypot(path[i].X - path[i - 1].X, path[i].Y - path[i - 1].Y);
    }
    EXPECT_NEAR(length, 36.0f, 1e-3);
}

TEST_F(HoldingTabsTest, AClickNearestTheFirstPointStillGivesOneClosedContourAtTheFootPoint) {
    std::vector<TVectorRecord> path;
    ASSERT_EQ(MakeTabBeforePoint(Square(10), 1, 0, 0, 4.0f, 1.8f, 2.0f, path), 0);
    EXPECT_EQ(+path.front().X, +path.back().X);
    EXPECT_EQ(+path.front().Y, +path.back().Y);
    size_t starts = 0;
    for (const TVectorRecord& r : path) starts += r.Op == op::ContourStart ? 1 : 0;
    EXPECT_EQ(starts, 1u);
}

TEST_F(HoldingTabsTest, A3DPointInTheStretchLeavesThePathWithoutTab) {
    std::vector<TVectorRecord> contour = Square(10);
    contour[4] = R(12, 0, 0, 1.0f);
    std::vector<TVectorRecord> path;
    EXPECT_EQ(MakeTabAtStart(contour, 4.0f, 1.8f, path), kMsgTab3DPoint);
}

TEST_F(HoldingTabsTest, PlacementAtTheStartRaisesTheEndAndLeavesAContourShorterThanTheSpanAlone) {
    std::vector<TVectorRecord> path;
    ASSERT_EQ(MakeTabAtStart(Square(10), 4.0f, 1.8f, path), 0);
    EXPECT_EQ(+path.back().Op, op::Point3D);
    EXPECT_EQ(+path.back().X, 0.0f);
    const std::vector<TVectorRecord> tiny = Square(0.5f);  // 2 mm round, span 4
    ASSERT_EQ(MakeTabAtStart(tiny, 4.0f, 1.8f, path), 0);
    ASSERT_EQ(path.size(), tiny.size());
    for (size_t i = 0; i < path.size(); ++i) EXPECT_EQ(+path[i].Op, +tiny[i].Op);
}

TEST_F(HoldingTabsTest, AMovedPathGetsAHeaderThatCountsAndBoundsItsNewRecords) {
    std::vector<TVectorRecord> block(12, R(150, 0, 0));
    block[0] = R(1, 0, 0, IntToFloatBits(99));
    block[1] = R(5, 0, 0);
    block[3] = R(7, 1, 0);
    for (const TVectorRecord& r : Square(10)) block.push_back(r);
    block.push_back(R(12, -2, 3, 1.5f));
    block.push_back(R(9, 0, 0));
    RenewMovedPathHeader(block);
    EXPECT_EQ(FloatBitsToInt(block[0].Z), 19);
    EXPECT_EQ(+block[0].X, -2.0f);
    EXPECT_EQ(+block[0].Y, 0.0f);
    EXPECT_EQ(+block[1].X, 10.0f);
    EXPECT_EQ(+block[1].Y, 10.0f);
    EXPECT_EQ(+block[3].Y, 0.0f);
}

TEST_F(HoldingTabsTest, TheCompanionContourRunsNarrowBesideTheStretchAroundTheClick) {
    // Span 4 centred on the foot point (10, 0): the stretch runs from (8, 0) to (12, 0).
    std::vector<TVectorRecord> stretch, companion;
    MakeTabCompanion(Square(20), 1, 10, 0, 4.0f, 3.0f, stretch, companion);
    ASSERT_EQ(stretch.size(), 2u);
    EXPECT_EQ(+stretch[0].Op, op::ContourStart);
    EXPECT_NEAR(+stretch[0].X, 8.0f, 1e-4f);
    EXPECT_NEAR(+stretch[1].X, 12.0f, 1e-4f);
    EXPECT_EQ(+stretch[1].Op, op::Point);
    // A closed contour: the first offset at 3 from the stretch, back along the second at
    // 3.02, on one side of it.
    ASSERT_GE(companion.size(), 5u);
    EXPECT_EQ(+companion.front().Op, op::ContourStart);
    EXPECT_EQ(+companion.back().X, +companion.front().X);
    EXPECT_EQ(+companion.back().Y, +companion.front().Y);
    float nearest = 1e9f, farthest = 0;
    for (size_t i = 0; i < companion.size(); ++i) {
        if (i > 0) {
            EXPECT_EQ(+companion[i].Op, op::Point);
        }
        EXPECT_GT(companion[i].Y * companion.front().Y, 0.0f);
        nearest = std::min(nearest, std::fabs(+companion[i].Y));
        farthest = std::max(farthest, std::fabs(+companion[i].Y));
        EXPECT_GE(+companion[i].X, 8.0f - 0.05f);
        EXPECT_LE(+companion[i].X, 12.0f + 0.05f);
    }
    EXPECT_NEAR(nearest, 3.0f, 0.005f);
    EXPECT_NEAR(farthest, 3.02f, 0.005f);
}

TEST_F(HoldingTabsTest, TheCompanionStretchWrapsOverTheClosingPoint) {
    // The foot point (1, 0) lies 1 after the start: the stretch begins 1 up the closing
    // side and passes the corner.
    std::vector<TVectorRecord> stretch, companion;
    MakeTabCompanion(Square(20), 1, 1, 0, 4.0f, 3.0f, stretch, companion);
    ASSERT_EQ(stretch.size(), 3u);
    EXPECT_NEAR(+stretch[0].X, 0.0f, 1e-4f);
    EXPECT_NEAR(+stretch[0].Y, 1.0f, 1e-4f);
    EXPECT_EQ(+stretch[1].X, 0.0f);
    EXPECT_EQ(+stretch[1].Y, 0.0f);
    EXPECT_NEAR(+stretch[2].X, 3.0f, 1e-4f);
    EXPECT_NEAR(+stretch[2].Y, 0.0f, 1e-4f);
}

// The click's segment is the edge under it, also when a corner of another edge is the
// contour point nearest the click (a click in the middle of an edge longer than the
// distance to the next corner).
TEST_F(HoldingTabsTest, TheClickedSegmentIsTheEdgeUnderTheClickNotTheEdgeIntoTheNearestCorner) {
    // 60 x 40 from (10, 10): records 1 (70, 10), 2 (70, 50), 3 (10, 50), 4 (10, 10).
    const std::vector<TVectorRecord> rectangle = {R(11, 10, 10), R(10, 70, 10), R(10, 70, 50), R(10, 10, 50),
                                                  R(10, 10, 10)};
    struct Case {
        float x, y;     // the click, on an edge
        int32_t end;    // the record that ends the clicked edge
    };
    const Case cases[] = {
        {40, 10, 1}, {60, 10, 1}, {20, 10, 1},  // bottom: the nearest corner either end
        {70, 20, 2}, {70, 45, 2},               // right: nearest (70, 10), then (70, 50)
        {65, 50, 3}, {15, 50, 3},               // top
        {10, 45, 4}, {10, 15, 4},               // left, closing edge
    };
    test::WriteRecordFile(Path(kActiveObjectsFile), rectangle);
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.x) + ", " + std::to_string(c.y));
        int32_t k = -1, b = -1;
        float fx = 0, fy = 0;
        ASSERT_TRUE(NearestPickedSegment(rectangle, TVectorRecord2D{op::Point, c.x, c.y}, k, b, fx, fy));
        EXPECT_EQ(b, c.end);
        EXPECT_NEAR(fx, c.x, 1e-4f);
        EXPECT_NEAR(fy, c.y, 1e-4f);
    }

    // A second tab on the contour that already carries one: the path of the first tab
    // (foot point (40, 10), span 11, depth 2.5) clicked at (70, 25) on the right edge; the
    // nearest contour point is the corner (70, 10), 15 mm away.
    const float span = 11.0f, depth = 2.5f;
    std::vector<TVectorRecord> first;
    ASSERT_EQ(MakeTabBeforePoint(rectangle, 1, 40, 10, span, depth, 4.0f, first), 0);
    test::WriteRecordFile(Path(kActiveObjectsFile), first);
    int32_t k = -1, b = -1;
    float fx = 0, fy = 0;
    ASSERT_TRUE(NearestPickedSegment(first, TVectorRecord2D{op::Point, 70, 25}, k, b, fx, fy));
    EXPECT_NEAR(fx, 70.0f, 1e-4f);
    EXPECT_NEAR(fy, 25.0f, 1e-4f);
    std::vector<TVectorRecord> second;
    ASSERT_EQ(MakeTabBeforePoint(first, b, fx, fy, span, depth, 4.0f, second), 0);
    // The new tab ends at the click and is one span long, on the right edge.
    ASSERT_FALSE(second.empty());
    EXPECT_EQ(+second.back().Op, op::Point3D);
    EXPECT_NEAR(+second.back().X, 70.0f, 1e-4f);
    EXPECT_NEAR(+second.back().Y, 25.0f, 1e-4f);
    EXPECT_FLOAT_EQ(+second.back().Z, depth);
    size_t plunge = second.size();
    while (plunge > 0 && second[plunge - 1].Op == op::Point3D) --plunge;
    ASSERT_LT(plunge, second.size());
    EXPECT_NEAR(+second[plunge].X, 70.0f, 1e-4f);
    EXPECT_NEAR(+second[plunge].Y, 25.0f - span, 1e-3f);
    // The first tab is still in the path: its stretch ends at (40, 10) at the tab depth.
    bool firstTab = false;
    for (const TVectorRecord& r : second)
        firstTab = firstTab || (r.Op == op::Point3D && std::fabs(r.X - 40) < 1e-4f && std::fabs(r.Y - 10) < 1e-4f &&
                                std::fabs(r.Z - depth) < 1e-4f);
    EXPECT_TRUE(firstTab);
}

class HoldingTabsFormTest : public test::ProgramFolderTest {
protected:
    void SetUp() override {
        ProgramFolderTest::SetUp();
        test::SetUpMachiningDialogs();
        platform::script::MoveMouse(1000, 700);
        MaxLayer = 3;
        CurrentLayer = 1;
        StoreToolRecord(test::EndMill(), 1);
        CalcErrorCode = 0;
    }
    void TearDown() override {
        DialogLaidOutTestSeam = nullptr;
        test::UseMessagesOf("DE");
        ProgramFolderTest::TearDown();
    }
};

// The form shows the stored placement whole in either language.
TEST_F(HoldingTabsFormTest, ThePlacementShowsWhole) {
    struct Case {
        const char* language;
        uint8_t placement;
        std::string shown;  // DOS code page
    };
    const Case cases[] = {
        {"DE", 1, "Vor Klickpunkt"}, {"EN", 1, "Before click point"}, {"DE", 4, "Nebenkontur"},
        {"EN", 4, "Companion contour"},
    };
    test::LaidOutTexts texts;
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.language) + " " + c.shown);
        test::UseMessagesOf(c.language);
        test::WriteRecordFile(Path("Layer1.TMP"), test::SquareContour(10, 10, 20));
        test::WriteRecordFile(Path(kActiveObjectsFile), {});
        TGeneralSettings g{};
        ReadParamSection(kGeneralSection, &g, sizeof g);
        g.Value133 = c.placement;
        WriteParamSection(kGeneralSection, &g, sizeof g);
        texts.Clear();
        test::QueueStages({test::Type(27)});
        RunHoldingTabs(0);
        test::FinishStages();
        EXPECT_NE(texts.Find(c.shown), nullptr);
    }
}

}  // namespace
}  // namespace zevo
