// The frame of the profile and grid kinds: the projector with the kinds' subdivision,
// held-point rules and block sizes, the projection command (Esc in a repeated projection,
// the input check, the PLayer files of mode 'H'), the widened plate, the strips and the
// shading, and the loop's shared codes.
#include "projection/SurfaceKindLoop.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "core/MainWindow.h"
#include "core/Messages.h"
#include "core/ParamStore.h"
#include "core/ProgramState.h"
#include "core/ProjectionSections.h"
#include "core/ScreenLayout.h"
#include "core/ScreenPixels.h"
#include "core/ToolRecord.h"
#include "core/VectorChannels.h"
#include "core/WorkFiles.h"
#include "platform/Dc.h"
#include "platform/MessageBox.h"
#include "platform/Script.h"
#include "projection/ProjectionCommands.h"
#include "projection/ProjectionSupport.h"
#include "support/CommandCodes.h"
#include "support/TestSupport.h"
#include "support/VectorFiles.h"
#include "support/ViewScreen.h"
#include "ui/ViewTransform.h"

namespace zevo {
namespace {

namespace script = platform::script;
using Records = std::vector<TVectorRecord>;

TVectorRecord Rec(uint8_t o, float x, float y, float z = 0.0f) { return TVectorRecord{o, x, y, z}; }

class SurfaceKindLoopTest : public test::ProgramFolderTest {
protected:
    void SetUp() override {
        ProgramFolderTest::SetUp();
        LoadParamStore();
        OpenMessageFile();
        test::SetUpPickingScreen();
    }

    static TProjectionRecord Record(uint8_t mode) {
        TProjectionRecord r{};
        ReadParamSection(kProjectionSection, &r, sizeof r);
        r.SourceMode = mode;
        r.LiftEnabled = 0;
        r.StepX = r.StepY = 0.3f;
        r.ZMax = 0.0f;
        return r;
    }

    // Projects the source with the kind's rules onto the surface, op-10 depth 2.
    Records Project(const Records& source, float functionCode, const std::function<float(float, float)>& height) {
        test::WriteRecordFile(Path("SRC.TMP"), source);
        CreateEmptyFile(Path("OUT.TMP"));
        TProjectionRecord r = Record(kSourcesDrawing);
        TCurvedKind kind = MakeSurfaceKind(functionCode);
        kind.Step = [] { return 0.3f; };
        kind.Depth = height;
        TCurvedRun run;
        ProjectOntoCurvedSurface(Path("SRC.TMP"), Path("OUT.TMP"), 2.0f, kind, r, run);
        return test::ReadRecordFile(Path("OUT.TMP"));
    }
};

// ---- Projector ------------------------------------------------------------------------------

float Ramp(float x, float) { return x; }
float Flat(float, float) { return 1.0f; }
// Flat at 1, rising by 0.0005 per mm: within the poly-ring's tolerance over 2 mm.
float NearlyFlat(float x, float) { return 1.0f + 0.0005f * x; }

struct ProjectorCase {
    const char* name;
    float functionCode;
    float (*height)(float, float);
    Records source;
    Records expected;
};

TEST_F(SurfaceKindLoopTest, ProjectorSubdividesHoldsAndWritesAsTheKindSays) {
    const ProjectorCase cases[] = {
        {"a segment shorter than the step gives its end point only", kPolylineFunctionCode, Ramp,
         {Rec(11, 0, 0), Rec(12, 0.2f, 0)},
         {Rec(11, 0, 0), Rec(12, 0, 0, 0), Rec(12, 0.2f, 0, 0.2f)}},
        {"1 mm at step 0.3 gives 4 equal pieces", kPolylineFunctionCode, Ramp,
         {Rec(11, 0, 0), Rec(12, 1, 0)},
         {Rec(11, 0, 0), Rec(12, 0, 0), Rec(12, 0.25f, 0, 0.25f), Rec(12, 0.5f, 0, 0.5f), Rec(12, 0.75f, 0, 0.75f),
          Rec(12, 1, 0, 1)}},
        {"a vertical move gives one point", kPolylineFunctionCode, Ramp,
         {Rec(11, 5, 0), Rec(12, 5, 0, 1), Rec(12, 5, 0, 3)},
         {Rec(11, 5, 0), Rec(12, 5, 0, 6), Rec(12, 5, 0, 8)}},
        {"an op-10 record takes the depth of the last op 156 and is written as op 12", kPolylineFunctionCode, Ramp,
         {Rec(155, 21, 0), Rec(156, 0, 0.7f), Rec(11, 1, 0), Rec(10, 1.2f, 0, 9)},
         {Rec(155, 29, 0), Rec(156, 0, 0.7f), Rec(11, 1, 0), Rec(12, 1, 0, 1.7f), Rec(12, 1.2f, 0, 1.9f)}},
        {"an op-10 record without op 156 takes the start depth", kCrossedPolylineFunctionCode, Flat,
         {Rec(11, 0, 0), Rec(10, 0.1f, 0)},
         {Rec(11, 0, 0), Rec(12, 0, 0, 3), Rec(12, 0.1f, 0, 3)}},
        {"without a contour start the path continues from (0, 0)", kPolylineFunctionCode, Ramp,
         {Rec(12, 0.2f, 0, 1)},
         {Rec(11, 0, 0), Rec(12, 0, 0, 0), Rec(12, 0.2f, 0, 1.2f)}},
        {"polyline: a flat run collapses to its end point", kPolylineFunctionCode, Flat,
         {Rec(11, 0, 0), Rec(12, 0, 0), Rec(12, 1, 0)},
         {Rec(11, 0, 0), Rec(12, 0, 0, 1), Rec(12, 1, 0, 1)}},
        {"support points: the held point is written before the end", kSupportPointFunctionCode, Flat,
         {Rec(11, 0, 0), Rec(12, 0, 0), Rec(12, 1, 0)},
         {Rec(11, 0, 0), Rec(12, 0, 0, 1), Rec(12, 0.75f, 0, 1), Rec(12, 1, 0, 1)}},
        {"poly-ring: heights within 0.001 count as equal, the held point is written", kPolyRingFunctionCode,
         NearlyFlat,
         {Rec(11, 0, 0), Rec(12, 0, 0), Rec(12, 1, 0)},
         {Rec(11, 0, 0), Rec(12, 0, 0, 1), Rec(12, 0.75f, 0, 1.000375f), Rec(12, 1, 0, 1.0005f)}},
        {"polyline: the same heights differing by 0.0005 are all written", kPolylineFunctionCode, NearlyFlat,
         {Rec(11, 0, 0), Rec(12, 0, 0), Rec(12, 0.5f, 0)},
         {Rec(11, 0, 0), Rec(12, 0, 0, 1), Rec(12, 0.25f, 0, 1.000125f), Rec(12, 0.5f, 0, 1.00025f)}},
    };
    for (const ProjectorCase& c : cases) {
        SCOPED_TRACE(c.name);
        test::ExpectRecordsNear(Project(c.source, c.functionCode, c.height), c.expected, 1e-5f);
    }
}

// The poly-ring reads and writes 500 records at a time, the others 300; a file longer than
// a block is projected whole either way.
TEST_F(SurfaceKindLoopTest, KindsTakeTheirBlockSizesAndLongFilesPassWhole) {
    EXPECT_EQ(MakeSurfaceKind(kPolyRingFunctionCode).BlockRecords, 500u);
    EXPECT_EQ(MakeSurfaceKind(kPolylineFunctionCode).BlockRecords, 300u);
    // Points 0.2 mm apart, each shorter than the step: one written point each.
    Records source{Rec(11, 0, 0)};
    for (int i = 1; i <= 700; ++i) source.push_back(Rec(12, 0.2f * static_cast<float>(i), 0));
    for (const float code : {kPolylineFunctionCode, kPolyRingFunctionCode}) {
        const Records out = Project(source, code, Ramp);
        ASSERT_EQ(out.size(), 702u) << code;
        EXPECT_NEAR(+out.back().Z, 140.0f, 1e-3);
    }
}

TEST_F(SurfaceKindLoopTest, WidenedPlateAndSteps) {
    PlateRect = TWorldRect{0, 10.0f, 20.0f, 0, 110.0f, 70.0f};
    const TSurfaceBounds b = WidenedPlate(0.4f);
    EXPECT_TRUE(b.Contains(9.8f, 19.8f));
    EXPECT_TRUE(b.Contains(110.2f, 70.2f));
    EXPECT_FALSE(b.Contains(9.79f, 50.0f));
    EXPECT_FALSE(b.Contains(50.0f, 70.21f));
    float x = 200.0f, y = -5.0f;
    b.Clamp(x, y);
    EXPECT_FLOAT_EQ(x, 110.2f);
    EXPECT_FLOAT_EQ(y, 19.8f);

    TProjectionRecord r = Record(kSourcesDrawing);
    r.StepX = 0.1f;
    r.StepY = 0.5f;
    r.PolylineAxis = 1;
    EXPECT_FLOAT_EQ(ProfileKindStep(r), 0.5f);
    r.PolylineAxis = 0;
    EXPECT_FLOAT_EQ(ProfileKindStep(r), 0.1f);
    EXPECT_FLOAT_EQ(MeanProjectionStep(r), 0.3f);
}

// ---- Projection command -----------------------------------------------------------------------

TCurvedKind RampKind() {
    TCurvedKind kind = MakeSurfaceKind(kPolylineFunctionCode);
    kind.Step = [] { return 0.3f; };
    kind.Depth = Ramp;
    return kind;
}

// Esc while the first PLayer file is projected again: that file keeps what was written, the
// later ones stay as they were instead of being emptied.
TEST_F(SurfaceKindLoopTest, EscapeInARepeatedWorkLayerProjectionKeepsTheLaterLayers) {
    TProjectionRecord r = Record(kSourcesWorkLayers);
    const Records first{Rec(11, 0, 0), Rec(12, 5, 0), Rec(12, 6, 0)};
    const Records later{Rec(11, 1, 1), Rec(12, 2, 2, 4)};
    test::WriteRecordFile(Path("PLayer" + std::to_string(0) + ".TMP"), first);
    test::WriteRecordFile(Path("PLayer" + std::to_string(3) + ".TMP"), later);
    script::PushBoxAnswer(platform::IDYES);  // project again?
    script::SetDeliverOnWait(false);         // Esc waits for the projector's poll
    script::TypeChar(27);
    script::PushBoxAnswer(platform::IDYES);  // cancel the calculation?
    ProjectSourcesOntoSurface(r, true, RampKind());
    // Esc is seen after the first record, a contour start that writes nothing by itself.
    EXPECT_EQ(test::ReadRecordFile(Path("PLayer" + std::to_string(0) + ".TMP")).size(), 0u);
    test::ExpectRecordsNear(test::ReadRecordFile(Path("PLayer" + std::to_string(3) + ".TMP")), later, 0.0);
    EXPECT_FALSE(test::PosixFileExists(Path("PLayer" + std::to_string(5) + ".TMP")));
}

TEST_F(SurfaceKindLoopTest, RepeatedWorkLayerProjectionProjectsEveryLayerOnceMore) {
    TProjectionRecord r = Record(kSourcesWorkLayers);
    test::WriteRecordFile(Path("PLayer" + std::to_string(3) + ".TMP"), {Rec(11, 1, 0), Rec(12, 1.2f, 0, 4)});
    script::PushBoxAnswer(platform::IDYES);
    ProjectSourcesOntoSurface(r, true, RampKind());
    test::ExpectRecordsNear(test::ReadRecordFile(Path("PLayer" + std::to_string(3) + ".TMP")),
                            {Rec(11, 1, 0), Rec(12, 1, 0, 1), Rec(12, 1.2f, 0, 5.2f)}, 1e-5f);
    // A PLayer file that did not exist is created empty.
    EXPECT_TRUE(test::PosixFileExists(Path("PLayer" + std::to_string(7) + ".TMP")));
    EXPECT_EQ(test::ReadRecordFile(Path("PLayer" + std::to_string(7) + ".TMP")).size(), 0u);
    EXPECT_FLOAT_EQ(+r.ZMax, 5.2f);
}

// Mode 'H': the drawing is projected into PLayer 0 behind a tool header with the kind's
// function code, and every other PLayer file goes (none is exported stale).
TEST_F(SurfaceKindLoopTest, DrawingModeWritesPLayer0AndDeletesTheOthers) {
    TToolRecord tool{};
    DefaultToolRecord(tool, 0);
    tool.FrK = 1.5f;
    tool.FrS = 1.5f;
    tool.VXY = 2.0f;
    tool.WSt = 4;
    tool.FEt = 1.0f;
    StoreToolRecord(tool, 0);
    TProjectionRecord r = Record(kSourcesDrawing);
    test::WriteRecordFile(Path(kProjectionSourceFile), {Rec(11, 0, 0), Rec(10, 0.2f, 0)});
    for (const int n : {1, 11, 12, 15}) test::WriteRecordFile(Path("PLayer" + std::to_string(n) + ".TMP"), {Rec(11, 1, 1)});
    script::PressKey(platform::VK_F1);  // the tool values as they stand
    ProjectSourcesOntoSurface(r, false, RampKind());
    const Records out = test::ReadRecordFile(Path("PLayer" + std::to_string(0) + ".TMP"));
    ASSERT_EQ(out.size(), 12u + 3u);
    size_t functions = 0;
    for (size_t i = 0; i < 12; ++i)
        if (out[i].Op == op::ToolFunction) functions += out[i].X == kPolylineFunctionCode;
    EXPECT_EQ(functions, 1u);
    test::ExpectRecordsNear(Records(out.begin() + 12, out.end()),
                            {Rec(11, 0, 0), Rec(12, 0, 0, 1), Rec(12, 0.2f, 0, 1.2f)}, 1e-5f);
    for (const int n : {1, 11, 12, 15}) EXPECT_FALSE(test::PosixFileExists(Path("PLayer" + std::to_string(n) + ".TMP"))) << n;
    EXPECT_EQ(r.PLayerMaker, kPLayersByProjection);
}

// A kind whose input fails ends the command before any question or file.
TEST_F(SurfaceKindLoopTest, FailedInputCheckTouchesNothing) {
    TProjectionRecord r = Record(kSourcesDrawing);
    r.ZMax = 7.0f;
    test::WriteRecordFile(Path(kProjectionSourceFile), {Rec(11, 0, 0), Rec(10, 0.2f, 0)});
    test::WriteRecordFile(Path("PLayer" + std::to_string(0) + ".TMP"), {Rec(11, 1, 1)});
    TCurvedKind kind = RampKind();
    bool setUp = false;
    kind.CheckInput = [] { return false; };
    kind.SetUp = [&](bool) { setUp = true; };
    ProjectSourcesOntoSurface(r, false, kind);
    EXPECT_FALSE(setUp);
    EXPECT_TRUE(script::BoxesShown().empty());
    test::ExpectRecordsNear(test::ReadRecordFile(Path("PLayer" + std::to_string(0) + ".TMP")), Records{Rec(11, 1, 1)}, 0.0);
    EXPECT_FLOAT_EQ(+r.ZMax, 7.0f);
}

// ---- Screen ---------------------------------------------------------------------------------

// A profile from (0, 10) down to (50, 0) and up to (100, 10) in the top strip: its highest
// points touch the outer (top) edge, its lowest lies 10 mm below it; the shape between the
// line and the inner edge is in the plate colour, the strip above the line is not.
TEST_F(SurfaceKindLoopTest, ProfileStripHangsFromTheOuterEdge) {
    PlateRect = TWorldRect{0, 0.0f, 0.0f, 0, 100.0f, 100.0f};
    TPanelRect plate, top, right;
    LayoutProjectionDisplay(plate, top, right);
    const float scale = ViewScaleX;
    ASSERT_GT(scale * 10.0f, 8.0f);
    DrawProfileStrip(top, false, {{0, 10}, {50, 0}, {100, 10}}, 10.0f);
    int16_t midX = 0, sy = 0;
    WorldToScreen(50.0f, 0.0f, midX, sy);
    const uint32_t plateColour = platform::GetPixel(DrawDC, midX, top.YBottom - 1);
    const int lowest = top.YTop + static_cast<int>(std::nearbyint(10.0f * scale));
    EXPECT_NE(platform::GetPixel(DrawDC, midX, lowest - 3), plateColour);  // above the line: no material
    EXPECT_EQ(platform::GetPixel(DrawDC, midX, lowest + 3), plateColour);
    int16_t nearX = 0;
    WorldToScreen(2.0f, 0.0f, nearX, sy);
    EXPECT_EQ(platform::GetPixel(DrawDC, nearX, top.YTop + 3), plateColour);  // near the top at the rim

    // The right strip: the outer edge is its right edge.
    DrawProfileStrip(right, true, {{0, 10}, {50, 0}, {100, 10}}, 10.0f);
    int16_t sx = 0, midY = 0;
    WorldToScreen(0.0f, 50.0f, sx, midY);
    const int deepest = right.X2 - static_cast<int>(std::nearbyint(10.0f * scale));
    EXPECT_EQ(platform::GetPixel(DrawDC, deepest - 3, midY), plateColour);
    EXPECT_NE(platform::GetPixel(DrawDC, deepest + 3, midY), plateColour);
}

TEST_F(SurfaceKindLoopTest, ShadingPaintsThePaletteEntryOfEachHeightAndStopsOnEscape) {
    NumPaletteColours = 200;
    ASSERT_NE(LogPalette, nullptr);
    LogPalette->entries[150] = TPaletteEntry{255, 0, 0, 0};  // height 5
    LogPalette->entries[170] = TPaletteEntry{0, 255, 0, 0};  // height 3
    EXPECT_EQ(HeightColourEntry(0.0f, 10.0f), 200);
    EXPECT_EQ(HeightColourEntry(2.5f, 10.0f), 175);
    EXPECT_EQ(HeightColourEntry(1000.0f, 10.0f), 0);
    const TPanelRect area{100, 120, 103, 100};  // 4 x 21 pixels
    auto colourOfRow = [](int y) { return platform::GetPixel(DrawDC, 101, y); };
    ShadePlateHeights(area, [](float, float y) { return y > 150.0f ? 5.0f : 0.0f; }, 10.0f, 2, false);
    const uint32_t before = colourOfRow(120);
    script::SetDeliverOnWait(false);  // Esc waits for the poll after the first row
    script::TypeChar(27);
    script::PushBoxAnswer(platform::IDYES);
    EXPECT_FALSE(ShadePlateHeights(area, [](float, float) { return 3.0f; }, 10.0f, 1, true));
    EXPECT_NE(colourOfRow(100), colourOfRow(120));  // the first row repainted, the last not
    EXPECT_EQ(colourOfRow(120), before);
}

// ---- Loop -----------------------------------------------------------------------------------

std::vector<uint16_t> g_codes;

void NextCode() { test::TakeNextCommandCode(g_codes); }

// A kind's own table: a code of its own and one of the frame's shared codes (1106), whose
// own row wins; the loop takes the other shared codes from the frame's rows.
std::vector<std::string>* g_done = nullptr;
void NoteKindCode() { g_done->push_back(std::to_string(SurfaceKindCall().Code)); }
constexpr CommandRow kTestKindCommands[] = {
    {4711, 4711, NoteKindCode, "NoteKindCode", kRowPlain},
    {1106, 1106, NoteKindCode, "NoteKindCode", kRowPlain},
};

TEST_F(SurfaceKindLoopTest, LoopRoutesTheSharedCodesAndStoresTheRecordAfterTheExitWork) {
    g_codes = {8718, 8719, 4711, 8717, 1105, 1106, 1092, 1107, 4712, 9999};
    ProjectionWaitForCommandHook = NextCode;
    ProjectionSettingsMenuHook = [] { g_done->emplace_back("settings"); };
    std::vector<std::string> done;
    TProjectionRecord r = Record(kSourcesDrawing);
    r.StepX = 0.25f;
    TSurfaceKindFrame frame;
    frame.Enter = [&] { done.emplace_back("enter"); };
    frame.DrawStrips = [&](const TSurfaceKindScreen&) { done.emplace_back("strips"); };
    frame.Shade = [&](const TSurfaceKindScreen&) { done.emplace_back("shade"); };
    frame.Project = [&](bool again) { done.emplace_back(again ? "again" : "project"); };
    g_done = &done;
    frame.Commands = kTestKindCommands;
    frame.Leave = [&] {
        done.emplace_back("leave");
        r.StepX = 0.75f;
    };
    ResetRoutineTrace();
    RunSurfaceKindFrame(r, frame);
    ProjectionWaitForCommandHook = nullptr;
    ProjectionSettingsMenuHook = nullptr;
    g_done = nullptr;
    for (const uint16_t code : {8718, 8719, 4711, 8717, 1105, 1106, 1092, 1107})
        EXPECT_TRUE(WasRoutineEntered(TCommandLoop::SurfaceKind, code)) << code;
    EXPECT_FALSE(WasRoutineEntered(TCommandLoop::SurfaceKind, 4712));  // in no row
    EXPECT_EQ(done, (std::vector<std::string>{"enter", "strips", "project", "again", "4711", "shade", "strips", "1106",
                                              "settings", "strips", "leave"}));
    EXPECT_EQ(CommandCode, 9999);  // left for the workspace
    TProjectionRecord stored{};
    ReadParamSection(kProjectionSection, &stored, sizeof stored);
    EXPECT_FLOAT_EQ(+stored.StepX, 0.75f);
}

}  // namespace
}  // namespace zevo
