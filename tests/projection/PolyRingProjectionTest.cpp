// The poly-ring kind: the ring height, the length along the profile, the ring mapping of
// the drawing (centre, far points, subdivision by the larger plan extent) and the loop's
// own codes (mapping refused in mode 'W', the centre texts).
#include "projection/PolyRingProjection.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "core/CodePage.h"
#include "core/Messages.h"
#include "core/NumberFormat.h"
#include "core/ParamStore.h"
#include "core/ProgramState.h"
#include "core/ProjectionSections.h"
#include "core/ScreenLayout.h"
#include "core/VectorChannels.h"
#include "core/WorkFiles.h"
#include "core/ScreenPixels.h"
#include "platform/Dc.h"
#include "platform/Files.h"
#include "platform/MessageBox.h"
#include "platform/Script.h"
#include "projection/ProjectionCommands.h"
#include "projection/ProjectionPathServices.h"
#include "projection/ProjectionSupport.h"
#include "support/CommandCodes.h"
#include "support/ProjectionScreen.h"
#include "support/TestSupport.h"
#include "support/VectorFiles.h"
#include "support/ViewScreen.h"
#include "ui/ViewTransform.h"

namespace zevo {
namespace {

namespace script = platform::script;
using Records = std::vector<TVectorRecord>;

TVectorRecord Rec(uint8_t o, float x, float y, float z = 0.0f) { return TVectorRecord{o, x, y, z}; }

Records ProfileRecords(const std::vector<std::pair<float, float>>& points) {
    Records r;
    for (size_t i = 0; i < points.size(); ++i) r.push_back(Rec(i == 0 ? 11 : 10, points[i].first, points[i].second));
    return r;
}

TProfile Profile(const std::vector<std::pair<float, float>>& points) {
    TProfile p;
    p.Records = ProfileRecords(points);
    p.LastIndex = static_cast<int32_t>(p.Records.size()) - 1;
    p.Top = -1.0e30f;
    for (const auto& pt : points) p.Top = std::max(p.Top, pt.second);
    return p;
}

class PolyRingProjectionTest : public test::ProjectionScreenTest {
protected:
    void SetUp() override {
        ProjectionScreenTest::SetUp();
        PlateRect = TWorldRect{0, 0.0f, 0.0f, 0, 100.0f, 100.0f};
    }
    void TearDown() override {
        ProjectionWaitForCommandHook = nullptr;
        ProjectionMenuSuffixHook = nullptr;
        test::ProgramFolderTest::TearDown();
    }

    // Maps the drawing with the profile around (50, 50) at the step.
    Records Map(const std::vector<std::pair<float, float>>& profile, const Records& drawing, float step) {
        test::WriteRecordFile(Path("SRC.TMP"), drawing);
        TRingMapping mapping;
        mapping.Profile = Profile(profile);
        mapping.CentreX = 50.0f;
        mapping.CentreY = 50.0f;
        mapping.Step = step;
        MapFileOntoRing(mapping, Path("SRC.TMP"), Path("OUT.TMP"));
        return test::ReadRecordFile(Path("OUT.TMP"));
    }
};

TEST_F(PolyRingProjectionTest, LengthAlongTheProfileGivesTheAbscissaReached) {
    // Segments of length 5 (abscissa change 3) and 3 (change 3), starting at abscissa 2.
    const TProfile p = Profile({{2, 0}, {5, 4}, {8, 4}});
    const struct {
        float s, expected;
    } cases[] = {{2.5f, 1.5f}, {5.0f, 3.0f}, {7.0f, 5.0f}, {8.0f, 6.0f}, {100.0f, 6.0f}};
    for (const auto& c : cases) EXPECT_NEAR(RingRadiusAtArcLength(p, c.s), c.expected, 1e-5) << c.s;
}

TEST_F(PolyRingProjectionTest, RingHeightFollowsTheDistanceFromTheCentre) {
    TRingSurface s;
    s.Profile = Profile({{0, 0}, {30, -6}});
    s.CentreX = 50.0f;
    s.CentreY = 40.0f;
    s.Bounds = WidenedPlate(1.0f);
    EXPECT_NEAR(RingSurfaceHeight(s, 50, 40), 0, 1e-3);
    EXPECT_NEAR(RingSurfaceHeight(s, 50 + 12, 40 + 16), 4, 1e-4);  // distance 20
    EXPECT_EQ(RingSurfaceHeight(s, 50, 40 + 31), 0);               // beyond the profile
    s.CentreY = 90.0f;
    EXPECT_NEAR(RingSurfaceHeight(s, 50, 100.4f), 2.08f, 1e-4);
    EXPECT_EQ(RingSurfaceHeight(s, 50, 100.6f), 0);  // outside the widened plate
    EXPECT_NEAR(RingProfileHeight(s, 50, 100.6f), 2.12f, 1e-4);
}

// A profile rising at 45 degrees: a length r along it reaches the abscissa r / sqrt 2.
TEST_F(PolyRingProjectionTest, MappingMovesPointsAlongTheirRays) {
    const std::vector<std::pair<float, float>> slope{{0, 0}, {20, 20}};
    const float k = 1.0f / std::sqrt(2.0f);
    const Records out = Map(slope,
                            {Rec(11, 50.0005f, 50), Rec(10, 60, 50), Rec(11, 50, 20), Rec(156, 0, 1.5f),
                             Rec(155, 29, 0)},
                            100.0f);
    test::ExpectRecordsNear(out,
                            {Rec(11, 50.0005f, 50),  // within 0.001 of the centre: stays
                             Rec(10, 50 + 10 * k, 50),
                             Rec(11, 50, 50 - 20),  // 30 along a profile of length 28.28: its last abscissa
                             Rec(156, 0, 1.5f), Rec(155, 29, 0)},
                            1e-4f);
}

// On a flat profile a length is its own abscissa: the points stay, but the segment is cut by
// its larger plan extent (0.5 / 0.3: 2 parts; its length would give 3), an op-10 record after
// an op-12 record continues at the current depth, and a point closer than 0.005 to the one
// written before is dropped.
TEST_F(PolyRingProjectionTest, MappingCutsByTheLargerExtentAndDropsNearPoints) {
    const std::vector<std::pair<float, float>> flat{{0, 0}, {100, 0}};
    const Records out = Map(flat,
                            {Rec(156, 0, 2), Rec(11, 60, 50), Rec(12, 60.5f, 50.5f, 1), Rec(10, 60.5f, 50.502f),
                             Rec(10, 60.5f, 50.503f), Rec(10, 61, 50.503f)},
                            0.3f);
    test::ExpectRecordsNear(out,
                            {Rec(156, 0, 2), Rec(11, 60, 50), Rec(12, 60.25f, 50.25f, 0.5f), Rec(12, 60.5f, 50.5f, 1),
                             Rec(12, 60.5f, 50.502f, 2), Rec(12, 60.75f, 50.503f, 2), Rec(12, 61, 50.503f, 2)},
                            1e-4f);
}

// The drawing is replaced only by a whole mapping: not with a one-point profile (warning
// 1679: every point would fall onto the centre), not when writing the mapped file fails.
TEST_F(PolyRingProjectionTest, MappingThatCannotBeWholeLeavesTheDrawingAlone) {
    const Records drawing{Rec(11, 50, 50), Rec(10, 60, 50), Rec(10, 60, 70)};
    test::WriteRecordFile(Path(kProjectionSourceFile), drawing);
    TProjectionRecord r{};
    ReadParamSection(kProjectionSection, &r, sizeof r);
    r.PolyRingX = r.PolyRingY = 50.0f;
    r.StepX = r.StepY = 1.0f;

    test::WriteRecordFile(Path(kProjectionPathFile), ProfileRecords({{0, 0}}));
    script::PushBoxAnswer(platform::IDOK);
    RunRingMapping(r);
    ASSERT_EQ(script::BoxesShown().size(), 1u);
    EXPECT_NE(script::BoxesShown()[0].text.find(DosTextToAnsi(GetMessageText(1679, -39))), std::string::npos);
    test::ExpectRecordsNear(test::ReadRecordFile(Path(kProjectionSourceFile)), drawing, 0.0);

    test::WriteRecordFile(Path(kProjectionPathFile), ProfileRecords({{0, 0}, {20, 20}}));
    platform::InjectFault(platform::FileOp::Write, 1, platform::kErrDiskFull, kProjectAgainFile);
    script::PressKey(platform::VK_F1);  // the start radius as it stands
    for (int i = 0; i < 3; ++i) script::PushBoxAnswer(platform::IDOK);
    RunRingMapping(r);
    platform::ClearFaults();
    EXPECT_NE(CalcErrorCode, 0);
    test::ExpectRecordsNear(test::ReadRecordFile(Path(kProjectionSourceFile)), drawing, 0.0);
}

// A cone 10 deep at radius 20 drawn through the centre (40, 60): in both strips the
// material reaches the outer edge over the centre and lies 5 mm lower 10 mm to either side.
TEST_F(PolyRingProjectionTest, StripsShowTheProfileMirroredAboutTheCentre) {
    test::WriteRecordFile(Path(kProjectionPathFile), ProfileRecords({{0, 0}, {20, -10}}));
    TProjectionRecord r{};
    r.PolyRingX = 40.0f;
    r.PolyRingY = 60.0f;
    TSurfaceKindScreen screen;
    LayoutProjectionDisplay(screen.Plate, screen.TopStrip, screen.RightStrip);
    DrawRingProfileStrips(r, screen);
    const TPanelRect& top = screen.TopStrip;
    const TPanelRect& right = screen.RightStrip;
    const int cx = test::ScreenXOf(40.0f), cy = test::ScreenYOf(60.0f);
    const uint32_t material = platform::GetPixel(DrawDC, cx, top.YBottom - 1);
    // Pixels from the outer edge to the first one of material.
    auto topDepth = [&](int x) {
        int y = top.YTop;
        while (y < top.YBottom && platform::GetPixel(DrawDC, x, y) != material) ++y;
        return y - top.YTop;
    };
    auto rightDepth = [&](int y) {
        int x = right.X2;
        while (x > right.X1 && platform::GetPixel(DrawDC, x, y) != material) --x;
        return right.X2 - x;
    };
    const int five = static_cast<int>(5.0f * ViewScaleX);
    ASSERT_GT(five, 4);
    EXPECT_LE(topDepth(cx), 1);
    EXPECT_NEAR(topDepth(test::ScreenXOf(30.0f)), five, 2);
    EXPECT_NEAR(topDepth(test::ScreenXOf(50.0f)), five, 2);
    EXPECT_LE(rightDepth(cy), 1);
    EXPECT_NEAR(rightDepth(test::ScreenYOf(50.0f)), five, 2);
    EXPECT_NEAR(rightDepth(test::ScreenYOf(70.0f)), five, 2);
}

std::vector<uint16_t> g_codes;
std::vector<std::pair<int, std::string>> g_suffixes;

void NextCode() { test::TakeNextCommandCode(g_codes); }

// The mapping changes the drawing in mode 'H' only; mode 'W' gets warning 2181. The centre
// stands behind items 4 and 5.
TEST_F(PolyRingProjectionTest, LoopMapsTheDrawingOnlyInDrawingMode) {
    ProjectionWaitForCommandHook = NextCode;
    ProjectionMenuSuffixHook = [](int index, const std::string& text) { g_suffixes.emplace_back(index, text); };
    test::WriteRecordFile(Path(kProjectionPathFile), ProfileRecords({{0, 0}, {20, 20}}));
    const Records drawing{Rec(11, 50, 50), Rec(10, 60, 50)};
    test::WriteRecordFile(Path(kProjectionSourceFile), drawing);
    TProjectionRecord r{};
    ReadParamSection(kProjectionSection, &r, sizeof r);
    r.PolyRingX = 50.0f;
    r.PolyRingY = 50.0f;
    r.StepX = r.StepY = 100.0f;
    r.RingStartRadius = 0.0f;

    r.SourceMode = kSourcesWorkLayers;
    g_codes = {8796};
    script::PushBoxAnswer(platform::IDOK);
    RunPolyRingProjection(r);
    ASSERT_EQ(script::BoxesShown().size(), 1u);
    EXPECT_NE(script::BoxesShown()[0].text.find(DosTextToAnsi(GetMessageText(2181, -39))), std::string::npos);
    test::ExpectRecordsNear(test::ReadRecordFile(Path(kProjectionSourceFile)), drawing, 0.0);

    r.SourceMode = kSourcesDrawing;
    g_codes = {8796};
    g_suffixes.clear();
    script::PressKey(platform::VK_F1);  // the start radius as it stands
    RunPolyRingProjection(r);
    test::ExpectRecordsNear(test::ReadRecordFile(Path(kProjectionSourceFile)),
                            {Rec(11, 50, 50), Rec(10, 50 + 10 / std::sqrt(2.0f), 50)}, 1e-4f);
    ASSERT_GE(g_suffixes.size(), 2u);
    EXPECT_EQ(g_suffixes[0], (std::pair<int, std::string>{4, FormatNumber(8, 3, 50.0f)}));
    EXPECT_EQ(g_suffixes[1], (std::pair<int, std::string>{5, FormatNumber(8, 3, 50.0f)}));
}

}  // namespace
}  // namespace zevo

namespace zevo {
namespace {

// Code 8785: the centre is taken where the user clicks; the centre texts follow it.
TEST_F(PolyRingProjectionTest, PickedCentreIsStoredAndShownBehindItems4And5) {
    ProjectionWaitForCommandHook = NextCode;
    ProjectionMenuSuffixHook = [](int index, const std::string& text) { g_suffixes.emplace_back(index, text); };
    test::WriteRecordFile(Path(kProjectionPathFile), ProfileRecords({{0, 0}, {20, -10}}));
    TProjectionRecord r{};
    ReadParamSection(kProjectionSection, &r, sizeof r);
    r.PolyRingX = 50.0f;
    r.PolyRingY = 50.0f;
    g_codes = {8785, 8787};  // the pick, then the shaded picture around the new centre
    g_suffixes.clear();
    // The pointer moves there and clicks once the pick waits (the kind's layout has fitted the
    // plate anew by then).
    script::Check([] { script::MoveMouse(test::ScreenXOf(30.0f), test::ScreenYOf(40.0f)); });
    script::Check([] { script::Click(script::Button::Left, test::ScreenXOf(30.0f), test::ScreenYOf(40.0f)); });
    RunPolyRingProjection(r);
    TProjectionRecord stored{};
    ReadParamSection(kProjectionSection, &stored, sizeof stored);
    EXPECT_NEAR(+stored.PolyRingX, 30.0f, 0.5f);
    EXPECT_NEAR(+stored.PolyRingY, 40.0f, 0.5f);
    ASSERT_EQ(g_suffixes.size(), 6u);  // before the first wait and after each command
    EXPECT_EQ(g_suffixes[2], (std::pair<int, std::string>{4, FormatNumber(8, 3, stored.PolyRingX)}));
    EXPECT_EQ(g_suffixes[3], (std::pair<int, std::string>{5, FormatNumber(8, 3, stored.PolyRingY)}));
}

}  // namespace
}  // namespace zevo
