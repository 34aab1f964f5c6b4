// The polyline and crossed-polyline kinds: the profile height rule, the two surfaces with
// the widened plate, the combinations, a projection through profile files, and the loops'
// own codes (axis, combination, menu texts).
#include "projection/PolylineProjection.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/Messages.h"
#include "core/ParamStore.h"
#include "core/ProgramState.h"
#include "core/ProjectionSections.h"
#include "core/ScreenLayout.h"
#include "core/VectorChannels.h"
#include "core/WorkFiles.h"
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

namespace zevo {
namespace {

namespace script = platform::script;
using Records = std::vector<TVectorRecord>;

// Op 11 opens a contour and op 10 continues it in these tests; z defaults to 0 because the profile
// tests use x and y alone, as abscissa and ordinate.
TVectorRecord Rec(uint8_t o, float x, float y, float z = 0.0f) { return TVectorRecord{o, x, y, z}; }

// A profile of the given (abscissa, ordinate) points, a contour start first.
Records ProfileRecords(const std::vector<std::pair<float, float>>& points) {
    Records r;
    for (size_t i = 0; i < points.size(); ++i) r.push_back(Rec(i == 0 ? 11 : 10, points[i].first, points[i].second));
    return r;
}

// Builds in memory the profile that heights are measured against. Depth counts down from Top, so
// Top and Lowest must match the records. LastIndex is an index, not a count: one point gives 0, an
// empty list -1.
TProfile Profile(const std::vector<std::pair<float, float>>& points) {
    TProfile p;
    p.Records = ProfileRecords(points);
    p.LastIndex = static_cast<int32_t>(p.Records.size()) - 1;
    // The seeds lie far outside the ordinates used here, so the first point replaces both of them.
    // With an empty list they would stay as they are.
    p.Top = -1.0e30f;
    p.Lowest = 1.0e30f;
    for (const auto& [x, y] : points) {
        p.Top = std::max(p.Top, y);
        p.Lowest = std::min(p.Lowest, y);
    }
    return p;
}

class PolylineProjectionTest : public test::ProjectionScreenTest {
protected:
    void SetUp() override {
        ProjectionScreenTest::SetUp();
        // A plate from 0 to 100 on both axes. The bounds expected below follow from it: widened
        // for step 1 it ends at -0.5 and 100.5.
        PlateRect = TWorldRect{0, 0.0f, 0.0f, 0, 100.0f, 100.0f};
    }

    // Starts from the stored section, so fields not set here keep their stored values, and then
    // fixes the ones the expected numbers rest on: no lift, step 1, axis 0. ZMax starts at 0 so
    // that a later value must come from the projection.
    static TProjectionRecord Record(uint8_t mode) {
        TProjectionRecord r{};
        ReadParamSection(kProjectionSection, &r, sizeof r);
        r.SourceMode = mode;
        r.LiftEnabled = 0;
        r.StepX = r.StepY = 1.0f;
        r.PolylineAxis = 0;
        r.ZMax = 0.0f;
        return r;
    }
};

// t is the abscissa asked for, and expected is the depth below the profile's highest point,
// positive downwards.
struct HeightCase {
    const char* name;
    std::vector<std::pair<float, float>> profile;
    float t;
    float expected;
};

// Top is 5 in the three-point profiles. At 15 the segment from (10, 2) to (20, 5) has ordinate
// 3.5, hence depth 1.5. At -3 the first ordinate is held: 5 - 1 = 4. With two points at abscissa 0
// the later one counts, so the depth is already 0.
TEST_F(PolylineProjectionTest, ProfileHeightIsTheDepthBelowTheTop) {
    const HeightCase cases[] = {
        {"at an abscissa: the segment that ends there", {{0, 5}, {10, 2}, {20, 5}}, 10, 3},
        {"inside a segment", {{0, 5}, {10, 2}, {20, 5}}, 15, 1.5f},
        {"the highest point gives 0", {{0, 5}, {10, 2}, {20, 5}}, 20, 0},
        {"before the first point: top less the first ordinate", {{0, 1}, {10, 5}, {20, 2}}, -3, 4},
        {"beyond the last point: 0", {{0, 1}, {10, 5}, {20, 2}}, 20.5f, 0},
        {"two points at one abscissa: the step is taken at once", {{0, 1}, {0, 5}, {10, 5}}, 0, 0},
        {"fewer than two points: 0", {{0, 1}}, 0, 0},
    };
    for (const HeightCase& c : cases) {
        const TProfile p = Profile(c.profile);
        EXPECT_NEAR(PolylineProfileHeight(p, c.t), c.expected, 1e-3) << c.name;
    }
}

TEST_F(PolylineProjectionTest, SurfacesGiveZeroOutsideTheWidenedPlate) {
    TPolylineSurface single;
    // The profile runs 10 past the plate at both ends, so a zero near the edge must come from
    // Bounds and not from the profile having ended.
    single.Profile = Profile({{-10, 0}, {50, -4}, {110, 0}});
    single.Bounds = WidenedPlate(1.0f);
    EXPECT_NEAR(PolylineSurfaceHeight(single, 50, 30), 4, 1e-4);
    // Between (50, -4) and (110, 0) the ordinate at 100.4 is -4 + 4 * 50.4 / 60 = -0.64. The
    // profile's top is 0, so the depth is 0.64.
    EXPECT_NEAR(PolylineSurfaceHeight(single, 100.4f, 30), 0.64f, 1e-4);  // inside by 0.1
    EXPECT_EQ(PolylineSurfaceHeight(single, 100.6f, 30), 0);  // outside by 0.1 beyond half a step
    // Y plays no part in this profile's height, yet it is still checked against the plate: without
    // that check the answer here would be 4.
    EXPECT_EQ(PolylineSurfaceHeight(single, 50, -0.6f), 0);
    // Now y is the abscissa. At y = 80 the ordinate is -4 + 4 * 30 / 60 = -2, so the depth is 2
    // whatever x is within the plate.
    single.AlongY = true;
    EXPECT_NEAR(PolylineSurfaceHeight(single, 30, 50), 4, 1e-4);
    EXPECT_NEAR(PolylineSurfaceHeight(single, 50, 80), 2, 1e-4);

    TCrossedSurface crossed;
    crossed.X = Profile({{0, 0}, {50, -2}, {100, 0}});
    crossed.Y = Profile({{0, 0}, {50, -2}, {100, 0}});
    // Must follow the assignment of both profiles, since the depths of X and Y are taken from one
    // shared top.
    SetCrossedTop(crossed);
    crossed.Bounds = WidenedPlate(1.0f);
    struct {
        uint8_t combination;
        float x, y, expected;
    } cases[] = {
        {2, 50, 50, 4},  // ADD doubles the height where both are lowest
        {2, 0, 50, 2},   {0, 0, 50, 2}, {1, 0, 50, 0}, {0, 25, 50, 2}, {1, 25, 50, 1},
        {2, 101, 50, 0},  // outside the widened plate
    };
    // Combination 0 takes the larger depth, 1 the smaller and 2 the sum. At (25, 50) X is 1 deep
    // and Y is 2 deep, giving 2 for 0 and 1 for 1. At x = 101 the Y profile alone would add 2, so
    // the zero shows that the plate check comes before the combining.
    for (const auto& c : cases) {
        crossed.Combination = c.combination;
        EXPECT_NEAR(CrossedSurfaceHeight(crossed, c.x, c.y), c.expected, 1e-4)
            << int(c.combination) << " at " << c.x << ", " << c.y;
    }
    // The common top: the Y profile reaches 1, so the X profile's highest point lies 1 deep.
    crossed.Y = Profile({{0, 1}, {50, -2}, {100, 1}});
    // Set again because Y has changed; the top from the earlier profiles would still be 0.
    SetCrossedTop(crossed);
    crossed.Combination = 0;
    EXPECT_NEAR(CrossedSurfaceHeight(crossed, 0, 0), 1, 1e-4);
    // From the common top 1 down to -2 is 3. Adding can reach that depth in both profiles at once,
    // so combination 2 doubles the range to 6.
    EXPECT_FLOAT_EQ(CrossedHeightRange(crossed), 3);
    crossed.Combination = 2;
    EXPECT_FLOAT_EQ(CrossedHeightRange(crossed), 6);
}

// Mode 'W': the work layer's paths are laid on the profile swept along Y (its abscissa is
// plan x); op-10 points take the work-layer depth 1.0, and a contour beyond the plate
// widened by half the step (30 mm) keeps its own Z.
TEST_F(PolylineProjectionTest, WorkLayerPathFollowsTheProfileFile) {
    // The depth is a tenth of x: 0 at x = 0 and 5 at x = 50.
    test::WriteRecordFile(Path(kProjectionPathFile), ProfileRecords({{0, 0}, {100, -10}}));
    test::WriteRecordFile(Path(kProjectionGuideFile), {});
    // Sixteen layer files are written empty first, so that layer 2 is the one source of path
    // points.
    for (int n = 0; n < 16; ++n) test::WriteRecordFile(Path("WLayer" + std::to_string(n) + ".TMP"), {});
    test::WriteRecordFile(Path("WLayer" + std::to_string(2) + ".TMP"),
                          {Rec(11, 0, 50), Rec(10, 50, 50), Rec(11, 50, 150), Rec(12, 50, 150, 3)});
    TProjectionRecord r = Record(kSourcesWorkLayers);
    // Half of 60 widens the plate to -30 and 130, which leaves y = 150 outside. The step is also
    // longer than the 50 mm segment, so no points are expected in between.
    r.StepX = r.StepY = 60.0f;
    ProjectOntoPolylineSurface(r, false);
    // The contour start gains an op-12 record at the same place with Z = 0 + 1, and the point at x
    // = 50 gets 5 + 1 = 6.
    test::ExpectRecordsNear(test::ReadRecordFile(Path("PLayer" + std::to_string(2) + ".TMP")),
                            {Rec(11, 0, 50), Rec(12, 0, 50, 1), Rec(12, 50, 50, 6), Rec(11, 50, 150),
                             Rec(12, 50, 150, 3)},
                            1e-4f);
    // The largest Z written is reported back in the record. The unary plus gives the macro a
    // temporary value instead of a reference to the field.
    EXPECT_FLOAT_EQ(+r.ZMax, 6.0f);
    EXPECT_EQ(test::ReadRecordFile(Path("PLayer" + std::to_string(0) + ".TMP")).size(), 0u);
}

// A missing profile stops the projection with message 1679 before the tool question.
TEST_F(PolylineProjectionTest, MissingProfileGivesMessage1679AndNoProjection) {
    // One point does not make a profile. The guide file is complete, so the message is due to the
    // path file alone.
    test::WriteRecordFile(Path(kProjectionPathFile), ProfileRecords({{0, 0}}));
    test::WriteRecordFile(Path(kProjectionGuideFile), ProfileRecords({{0, 0}, {10, 1}}));
    test::WriteRecordFile(Path(kProjectionSourceFile), {Rec(11, 0, 0), Rec(10, 1, 1)});
    // A marker from an earlier projection: finding it unchanged at the end proves that the output
    // was not rewritten.
    test::WriteRecordFile(Path("PLayer" + std::to_string(0) + ".TMP"), {Rec(11, 5, 5)});
    TProjectionRecord r = Record(kSourcesDrawing);
    script::PushBoxAnswer(platform::IDOK);
    ProjectOntoCrossedSurface(r, false);
    ASSERT_EQ(script::BoxesShown().size(), 1u);
    EXPECT_NE(script::BoxesShown()[0].text.find("Projektionsbahnen"), std::string::npos);
    test::ExpectRecordsNear(test::ReadRecordFile(Path("PLayer" + std::to_string(0) + ".TMP")), Records{Rec(11, 5, 5)}, 0.0);
}

// Shared between the tests and the hooks, whose lambdas capture nothing. SetUp clears the
// suffixes, but a test must fill g_codes before it runs a loop.
std::vector<uint16_t> g_codes;
std::vector<std::pair<int, std::string>> g_suffixes;
int16_t g_choice = 0;

void NextCode() { test::TakeNextCommandCode(g_codes); }

class PolylineLoopTest : public PolylineProjectionTest {
protected:
    void SetUp() override {
        PolylineProjectionTest::SetUp();
        g_suffixes.clear();
        ProjectionWaitForCommandHook = NextCode;
        ProjectionMenuSuffixHook = [](int index, const std::string& text) { g_suffixes.emplace_back(index, text); };
        ProfileCombinationMenuTestSeam = [](TChoiceMenu& menu) { menu.Choice = g_choice; };
        // Both files hold two points, the fewest that make a profile, so the loops can work
        // without the message about missing ones.
        test::WriteRecordFile(Path(kProjectionPathFile), ProfileRecords({{0, 0}, {100, -10}}));
        test::WriteRecordFile(Path(kProjectionGuideFile), ProfileRecords({{0, 0}, {100, -5}}));
    }
    void TearDown() override {
        // The hooks are global and would otherwise stay in force for later tests.
        ProjectionWaitForCommandHook = nullptr;
        ProjectionMenuSuffixHook = nullptr;
        ProfileCombinationMenuTestSeam = nullptr;
        PolylineProjectionTest::TearDown();
    }
    // Reads the section back, so a test sees what the loop saved and not merely its own record.
    static TProjectionRecord Stored() {
        TProjectionRecord r{};
        ReadParamSection(kProjectionSection, &r, sizeof r);
        return r;
    }
};

// Axis 0 is shown as Y and axis 1 as X. Code 8764 swaps them and 8717 leaves them, so the axis
// runs 0, 1, 1, 0, 1.
TEST_F(PolylineLoopTest, AxisSwapsAndItsTextFollowsBehindItem2) {
    TProjectionRecord r = Record(kSourcesDrawing);
    g_codes = {8764, 8717, 8764, 8764};
    RunPolylineProjection(r);
    EXPECT_EQ(Stored().PolylineAxis, 1);
    // One text after each pass: the entry and four commands.
    const std::vector<std::pair<int, std::string>> expected{
        {2, "   Y"}, {2, "   X"}, {2, "   X"}, {2, "   Y"}, {2, "   X"}};
    EXPECT_EQ(g_suffixes, expected);
    EXPECT_EQ(ShowPolylinePicture(r), "ProjBPLinX");
}

// Items 1 to 3 store the item number less one. Items 4 and 0 keep what was there, so the order of
// the cases matters: the last two expect the 1 left by the third.
TEST_F(PolylineLoopTest, CombinationFollowsTheChosenItemAndCancelKeepsIt) {
    struct {
        int16_t choice;
        uint8_t expected;
        const char* picture;
    } cases[] = {{3, 2, "ProjBPLinXYADD"}, {1, 0, "ProjBPLinXYOR"}, {2, 1, "ProjBPLinXYAND"},
                 {4, 1, "ProjBPLinXYAND"}, {0, 1, "ProjBPLinXYAND"}};
    // One record serves the whole series, which carries the combination from one case to the next.
    TProjectionRecord r = Record(kSourcesDrawing);
    for (const auto& c : cases) {
        g_choice = c.choice;
        g_codes = {8616, 8613};  // the combination, then the shaded picture with it
        RunCrossedPolylineProjection(r);
        EXPECT_EQ(Stored().ProfileCombination, c.expected) << c.choice;
        EXPECT_EQ(ShowCrossedPolylinePicture(r), c.picture);
    }
}

}  // namespace
}  // namespace zevo
