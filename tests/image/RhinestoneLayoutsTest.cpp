// Rhinestone layouts: stones placed along contours in the four spacing modes and with a
// growing or shrinking spacing, closed contours without a double stone, the removal of
// overlapping stones (the grid against the pairwise scan), and the commands of the layout
// menu run with scripted answers: stones along the active objects into a target layer, the
// points of a layer turned into circles, a layer that is no point layer refused.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>
#include <string>
#include <vector>

#include "core/ActiveObjects.h"
#include "core/ImageSections.h"
#include "core/ParamStore.h"
#include "core/ToolRecord.h"
#include "core/ProgramState.h"
#include "core/VectorChannels.h"
#include "core/WorkFiles.h"
#include "image/RhinestoneLayouts.h"
#include "platform/MessageBox.h"
#include "platform/Script.h"
#include "support/ContourFiles.h"
#include "support/MachiningFixture.h"
#include "support/RhinestoneFixture.h"
#include "support/TestSupport.h"
#include "ui/ChoiceMenus.h"

namespace zevo {
namespace {

namespace script = platform::script;
using test::ReadRecords;
using test::WriteContours;
using test::WriteRecords;

std::vector<TVectorRecord2D> Line(float length) { return {{op::ContourStart, 0, 0}, {op::Point, length, 0}}; }

std::vector<float> Xs(const std::vector<TVectorRecord>& points) {
    std::vector<float> xs;
    for (const TVectorRecord& p : points) xs.push_back(+p.X);
    return xs;
}

void ExpectNear(const std::vector<float>& got, const std::vector<float>& want, float tolerance) {
    ASSERT_EQ(got.size(), want.size());
    for (size_t i = 0; i < got.size(); ++i) EXPECT_NEAR(got[i], want[i], tolerance) << "point " << i;
}

class RhinestoneTest : public test::RhinestoneLayoutTest {};

TEST(RhinestoneContourTest, TheFourSpacingModesOnALineTenMillimetresLong) {
    struct Case {
        int16_t mode;
        std::vector<float> xs;
    };
    const Case cases[] = {
        {0, {0, 3, 6, 9}},
        {1, {0, 10.0f / 3, 20.0f / 3, 10}},
        {2, {0, 10.0f / 3, 20.0f / 3, 10}},
        {3, {0, 2.5f, 5, 7.5f, 10}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("mode " + std::to_string(c.mode));
        const auto points = PlaceStonesAlongContour(Line(10), 1.0f, 3.0f, c.mode);
        ExpectNear(Xs(points), c.xs, 0.003f);
        for (const TVectorRecord& p : points) {
            EXPECT_EQ(+p.Op, op::Point);
            EXPECT_EQ(+p.Y, 0.0f);
            EXPECT_EQ(+p.Z, 0.0f);
        }
    }
    // Mode 3 rounds to the nearer count when the fraction is at most 0.05: 10.06 / 2 = 5.03.
    ExpectNear(Xs(PlaceStonesAlongContour(Line(10.06f), 1.0f, 2.0f, 3)), {0, 2.012f, 4.024f, 6.036f, 8.048f, 10.06f},
               0.003f);
    // Too short or a single point: nothing.
    EXPECT_TRUE(PlaceStonesAlongContour(Line(0.005f), 1.0f, 1.0f, 0).empty());
    EXPECT_TRUE(PlaceStonesAlongContour({{op::ContourStart, 1, 1}}, 1.0f, 1.0f, 0).empty());
}

TEST_F(RhinestoneTest, AGrowingSpacingWidensEveryGapAndAShrinkingOneStopsAtOnePercent) {
    bool shrunk = true;
    auto xs = Xs(PlaceStonesAlongContour(Line(11), 1.2f, 2.0f, 1, &shrunk));
    EXPECT_FALSE(shrunk);
    // Growth ignores the mode: gaps 2, 2.2, 2.4, 2.6 from the start.
    ExpectNear(xs, {0, 2.0f, 4.2f, 6.6f, 9.2f}, 0.002f);

    const size_t boxes = script::BoxesShown().size();
    script::PushBoxAnswer(platform::IDOK);
    xs = Xs(PlaceStonesAlongContour(Line(5.1f), 0.5f, 2.0f, 0, &shrunk));
    EXPECT_TRUE(shrunk);
    ASSERT_EQ(script::BoxesShown().size(), boxes + 1);  // shown once, then constant
    EXPECT_EQ(script::BoxesShown().back().text, "Abstand zu klein, bleibt konstant!");
    ASSERT_GE(xs.size(), 6u);
    // Gaps 2, 1.5, 1.0, 0.5, then 0 would fall below 0.02: 0.02 from there on.
    ExpectNear({xs[1], xs[2], xs[3], xs[4], xs[5]}, {2.0f, 3.5f, 4.5f, 5.0f, 5.02f}, 0.002f);
    for (size_t i = 5; i < xs.size(); ++i) EXPECT_NEAR(xs[i] - xs[i - 1], 0.02f, 0.001f);
}

TEST_F(RhinestoneTest, AClosedSquareGetsNoSecondStoneAtItsStartAndTouchingContoursLoseTheEarlierStone) {
    TRhinestoneSettings s = Stored();
    s.StoneSpacing = 2;
    s.SpacingMode = 0;
    s.SpacingGrowth = 1;
    WriteContours(Path("SQUARE.TMP"), {{{0, 0}, {10, 0}, {10, 10}, {0, 10}}});
    TStoneList stones;
    PlaceStonesAlongFile(s, Path("SQUARE.TMP"), stones);
    ASSERT_EQ(stones.size(), 20u);  // 40 mm round, every 2 mm, the closing stone dropped
    for (size_t i = 1; i < stones.size(); ++i)
        EXPECT_GT(std::hypot(stones[i].X - stones[0].X, stones[i].Y - stones[0].Y), 1.0f) << i;
    for (const TStone& st : stones) EXPECT_EQ(st.Size, 1.0f);

    // A second square sharing the edge x = 10: its stones on that edge coincide with stones
    // of the first square, which was placed first and loses them.
    WriteContours(Path("TWO.TMP"), {{{0, 0}, {10, 0}, {10, 10}, {0, 10}}, {{10, 0}, {20, 0}, {20, 10}, {10, 10}}});
    stones.clear();
    PlaceStonesAlongFile(s, Path("TWO.TMP"), stones);
    ASSERT_EQ(stones.size(), 40u);
    RemoveOverlappingStones(stones, 1.5f);
    for (size_t i = 0; i < stones.size(); ++i) {
        const bool onSharedEdge = std::fabs(stones[i].X - 10) < 1e-4f;
        EXPECT_EQ(stones[i].Size > 0, !(onSharedEdge && i < 20)) << i << " at " << stones[i].X << "," << stones[i].Y;
    }
}

TEST(RhinestoneOverlapTest, TheGridRemovesExactlyWhatThePairwiseScanRemoves) {
    std::mt19937 random(7);
    std::uniform_real_distribution<float> coordinate(-50.0f, 50.0f);
    TStoneList stones(5000);
    for (TStone& s : stones) s = TStone{coordinate(random), coordinate(random), 1.0f};
    // Exact duplicates, a pair exactly one diameter apart (kept) and a chain in which a
    // removed stone still removes the one before it.
    stones[10] = stones[20] = TStone{60, 60, 1};
    stones[30] = TStone{70, 70, 1};
    stones[31] = TStone{71.5f, 70, 1};
    stones[40] = TStone{80, 80, 1};
    stones[50] = TStone{NAN, 80, 1};  // a damaged coordinate: never a partner
    stones[51] = TStone{80.5f, 80, 1};
    stones[41] = TStone{81, 80, 1};
    stones[42] = TStone{82, 80, 1};
    TStoneList pairwise = stones;
    RemoveOverlappingStones(stones, 1.5f);
    RemoveOverlappingStonesPairwise(pairwise, 1.5f);
    size_t removed = 0;
    for (size_t i = 0; i < stones.size(); ++i) {
        ASSERT_EQ(stones[i].Size, pairwise[i].Size) << i;
        removed += stones[i].Size <= 0;
    }
    EXPECT_GT(removed, 100u);
    EXPECT_LT(stones[10].Size, 0.0f);
    EXPECT_GT(stones[20].Size, 0.0f);
    EXPECT_GT(stones[30].Size, 0.0f);
    EXPECT_LT(stones[40].Size, 0.0f);
    EXPECT_GT(stones[50].Size, 0.0f);
    EXPECT_LT(stones[41].Size, 0.0f);
    EXPECT_GT(stones[42].Size, 0.0f);
}

TEST_F(RhinestoneTest, TheLineLayoutAppendsPointPairsAndKeepsTheDiameterBelowTheSpacing) {
    const std::vector<TVectorRecord> before = {{op::ContourStart, 90, 90, 0}, {op::Point, 90, 90, 0}};
    WriteRecords(LayerPath(3), before);
    WriteContours(Path(kActiveObjectsFile), {{{0, 0}, {10, 0}}}, false);
    ActiveBufferInUse = 1;
    TRhinestoneSettings s = Stored();
    s.StoneSpacing = 2.5f;
    s.StoneDiameter = 4;  // above the spacing
    s.SpacingMode = 0;
    s.SpacingGrowth = 1;
    s.TargetLayer = 3;
    Store(s);
    static std::vector<uint8_t> picture;
    static TChoiceMenu shown;
    picture.clear();
    RhinestoneMenuSeam = [](TChoiceMenu& menu) {
        shown = menu;
        picture = test::ReadFileBytes("_BildDat1.gif");
        menu.Choice = 1;
    };
    script::PressKey(platform::VK_F1);
    RunRhinestoneLayouts();
    // The menu showed the layout picture out of the program's archive, deleted afterwards.
    ASSERT_GE(picture.size(), 50u);
    EXPECT_EQ(std::string(picture.begin(), picture.begin() + 3), "GIF");
    EXPECT_EQ(picture[6] | picture[7] << 8, 54);
    EXPECT_EQ(picture[8] | picture[9] << 8, 157);
    EXPECT_EQ(std::string(shown.PictureFile), "_BildDat1.gif");
    EXPECT_EQ(std::string(shown.ItemPictures[0]), "_RS_Strecke");
    EXPECT_EQ(+shown.ItemStates[5], 33);
    EXPECT_FALSE(test::PosixFileExists(Path("_BildDat1.gif")));
    EXPECT_FLOAT_EQ(+Stored().StoneDiameter, 2.49f);
    EXPECT_FLOAT_EQ(+Stored().StoneSizeFactor, 1.0f);
    const auto layer = ReadRecords(LayerPath(3));
    ASSERT_EQ(layer.size(), 2u + 2 * 5);  // the point already there kept, stones 0 ... 10 appended
    for (size_t i = 0; i < layer.size(); i += 2) {
        EXPECT_EQ(+layer[i].Op, op::ContourStart);
        EXPECT_EQ(+layer[i + 1].Op, op::Point);
        EXPECT_EQ(+layer[i].X, +layer[i + 1].X);
        EXPECT_EQ(+layer[i].Y, +layer[i + 1].Y);
        if (i >= 2) {
            EXPECT_NEAR(layer[i].X, 2.5f * static_cast<float>(i / 2 - 1), 0.001f);
        }
    }
    EXPECT_EQ(LayerRecordCount[3], 12);
    EXPECT_EQ(CalcErrorCode, 0);
}

TEST_F(RhinestoneTest, PointsBecomeClosedCirclesOfTheHoleDiameterAndOtherLayersAreRefused) {
    WriteRecords(LayerPath(4), {{op::ContourStart, 10, 20, 0}, {op::Point, 10, 20, 0}, {op::ContourStart, 30, 5, 0}});
    TRhinestoneSettings s = Stored();
    s.TargetLayer = 4;
    s.HoleDiameter = 2;
    Store(s);
    RhinestoneMenuSeam = [](TChoiceMenu& menu) { menu.Choice = 5; };
    script::PressKey(platform::VK_F1);
    RunRhinestoneLayouts();
    const auto circles = test::ReadContours(LayerPath(4));
    ASSERT_EQ(circles.size(), 2u);
    const test::XY centres[] = {{10, 20}, {30, 5}};
    for (size_t k = 0; k < 2; ++k) {
        ASSERT_GT(circles[k].size(), 8u);
        EXPECT_NEAR(circles[k].front().x, centres[k].x + 1, 1e-4);
        EXPECT_NEAR(circles[k].front().y, centres[k].y, 1e-4);
        EXPECT_NEAR(circles[k].back().x, circles[k].front().x, 1e-3);
        EXPECT_NEAR(circles[k].back().y, circles[k].front().y, 1e-3);
        for (const test::XY& p : circles[k]) EXPECT_NEAR(std::hypot(p.x - centres[k].x, p.y - centres[k].y), 1.0, 1e-3);
    }
    EXPECT_EQ(LayerRecordCount[4], static_cast<int32_t>(ReadRecords(LayerPath(4)).size()));

    // Now the layer holds circles: a second run, of either command, is refused.
    const auto circleRecords = ReadRecords(LayerPath(4));
    for (const int16_t item : {5, 6}) {
        SCOPED_TRACE(item);
        static int16_t chosen;
        chosen = item;
        RhinestoneMenuSeam = [](TChoiceMenu& menu) { menu.Choice = chosen; };
        const size_t boxes = script::BoxesShown().size();
        script::PushBoxAnswer(platform::IDOK);
        RunRhinestoneLayouts();
        ASSERT_EQ(script::BoxesShown().size(), boxes + 1);
        EXPECT_EQ(ReadRecords(LayerPath(4)).size(), circleRecords.size());
    }
}

TEST_F(RhinestoneTest, PointsBecomeDrillingCyclesUnderAToolHeader) {
    WriteRecords(LayerPath(5), {{op::ContourStart, 10, 20, 0}, {op::Point, 10, 20, 0}, {op::ContourStart, 30, 5, 0}});
    StoreToolRecord(test::EndMill(), 0);
    TRhinestoneSettings s = Stored();
    s.TargetLayer = 5;
    s.DrillingTool = 0;
    s.HoleDiameter = 3;  // the tool's width: plunges
    Store(s);
    RhinestoneMenuSeam = [](TChoiceMenu& menu) { menu.Choice = 6; };
    script::PressKey(platform::VK_F1);
    RunRhinestoneLayouts();
    const auto layer = ReadRecords(LayerPath(5));
    ASSERT_GT(layer.size(), 12u);
    EXPECT_EQ(std::count_if(layer.begin(), layer.begin() + 12,
                            [](const TVectorRecord& r) { return r.Op == op::ToolGeometry; }),
              1);
    // Every plunge reaches the tool's depth at one of the two points.
    int deepest = 0;
    for (const TVectorRecord& r : layer)
        if (r.Op == op::Point3D && std::fabs(r.Z - test::EndMill().FEt) < 1e-4f) {
            EXPECT_TRUE((r.X == 10 && r.Y == 20) || (r.X == 30 && r.Y == 5)) << r.X << "," << r.Y;
            ++deepest;
        }
    EXPECT_GE(deepest, 2);
    EXPECT_EQ(LayerRecordCount[5], static_cast<int32_t>(layer.size()));
}

TEST_F(RhinestoneTest, AHoleWiderThanTheToolIsCutOnAHelixAboutEachPoint) {
    WriteRecords(LayerPath(5), {{op::ContourStart, 10, 20, 0}, {op::Point, 10, 20, 0}, {op::ContourStart, 30, 5, 0}});
    StoreToolRecord(test::EndMill(), 0);
    TRhinestoneSettings s = Stored();
    s.TargetLayer = 5;
    s.DrillingTool = 0;
    s.HoleDiameter = 6;  // the 3 mm tool's centre runs on radius 1.5
    Store(s);
    RhinestoneMenuSeam = [](TChoiceMenu& menu) { menu.Choice = 6; };
    script::PressKey(platform::VK_F1);
    RunRhinestoneLayouts();
    const auto layer = ReadRecords(LayerPath(5));
    ASSERT_GT(layer.size(), 12u + 2 * 72);
    const test::XY centres[] = {{10, 20}, {30, 5}};
    int onCircle[2] = {0, 0};
    for (size_t i = 12; i < layer.size(); ++i) {
        const TVectorRecord r = layer[i];
        if (r.Op != op::Point3D || r.Z < test::EndMill().FEt - 1e-4f) continue;
        // Every point at full depth lies on the 1.5 mm circle of one of the two points.
        const double d0 = std::hypot(r.X - centres[0].x, r.Y - centres[0].y);
        const double d1 = std::hypot(r.X - centres[1].x, r.Y - centres[1].y);
        const int k = d0 < d1 ? 0 : 1;
        EXPECT_LE(std::min(d0, d1), 1.5 + 1e-3) << r.X << "," << r.Y;
        if (std::fabs(std::min(d0, d1) - 1.5) < 1e-3) ++onCircle[k];
    }
    EXPECT_GT(onCircle[0], 36);
    EXPECT_GT(onCircle[1], 36);
}

}  // namespace
}  // namespace zevo
