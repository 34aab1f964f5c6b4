// Radius-corrected contour milling: the special cutting record and the job record as
// stored, the form's checks, the worker with recording fakes in its cells and with the
// real offset engine (its finishing contours compared with Clipper's offsets), and the
// command and its job-list twin with the form answered by the scripted user.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <numbers>
#include <string>
#include <vector>

#include "core/ActiveObjects.h"
#include "core/CheckedFiles.h"
#include "core/Geometry.h"
#include "core/MachiningSections.h"
#include "core/Messages.h"
#include "core/ParamStore.h"
#include "core/ProgramState.h"
#include "core/ScreenLayout.h"
#include "core/ToolRecord.h"
#include "core/VectorChannels.h"
#include "core/VectorRecords.h"
#include "core/WorkFiles.h"
#include "editing/EditCommands.h"
#include "machining/RadiusCorrectedPath.h"
#include "machining/SpecialCuttingRecord.h"
#include "machining/VCarveWidth.h"
#include "platform/MessageBox.h"
#include "platform/Script.h"
#include "platform/Window.h"
#include "support/ClipperCompare.h"
#include "support/ContourFiles.h"
#include "support/DialogTestScript.h"
#include "support/MachiningFixture.h"
#include "support/TestSupport.h"
#include "toolpath/ContourDirection.h"
#include "toolpath/OffsetWrappers.h"

namespace zevo {
namespace {

namespace script = platform::script;
using test::Contour;
using test::EndMill;
using test::ReadRecords;
using test::WriteContours;
using test::WriteRecords;

// ---- Recording fakes of the cells ----------------------------------------------------------

struct TCall {
    std::string source, target;
    float spacing = 0, to = 0, radius = 0, step = 0, depth = 0;
    uint8_t flag = 0;
    bool forward = false, linkAlways = false;
    int32_t boundaryCount = 0;
    uint8_t climb = 255;
    TWorldRect frame{};
};
std::vector<TCall> g_hatches, g_links, g_pockets, g_surfaceCuts;
std::vector<uint8_t> g_engineSides, g_connectSides;
std::string g_folder;  // the program folder as a POSIX path

void FakeHatch(const std::string& source, const std::string&, uint8_t box, float spacing, float, const TWorldRect&,
               int16_t) {
    TCall c;
    c.source = source;
    c.flag = box;
    c.spacing = spacing;
    g_hatches.push_back(c);
}
void FakeLink(const std::string& source, const std::string& target, const TVectorArray& boundary, float radius,
              int16_t, bool linkAlways, bool forward) {
    TCall c;
    c.source = source;
    c.target = target;
    c.radius = radius;
    c.linkAlways = linkAlways;
    c.forward = forward;
    c.boundaryCount = boundary.Count;
    g_links.push_back(c);
}
void FakePocket(const std::string& target, const std::string&, bool noBoundary, float to, float radius, float step,
                float depth, TSpecialCuttingParams& params, const TWorldRect& frame, int16_t) {
    TCall c;
    c.target = target;
    c.flag = noBoundary ? 1 : 0;
    c.to = to;
    c.radius = radius;
    c.step = step;
    c.depth = depth;
    c.climb = params.Bytes20[0];
    c.frame = frame;
    g_pockets.push_back(c);
}
// Writes one 3D point into the target, as the surface cut appends its parts.
void FakeSurfaceCut(const std::string& source, const std::string& target, bool clamp, float factor, float depth,
                    uint16_t) {
    TCall c;
    c.source = source;
    c.target = target;
    c.flag = clamp ? 1 : 0;
    c.spacing = factor;
    c.depth = depth;
    g_surfaceCuts.push_back(c);
    const std::string bare = target.substr(target.find_last_of("\\/") + 1);
    WriteRecords(g_folder + bare, {{op::ContourStart, 1, 1, 0}, {op::Point3D, 2, 1, 0.5f}});
}
void RecordEngineSide(const std::string&, uint8_t side, float, float, float) { g_engineSides.push_back(side); }
void RecordConnectSide(const std::string&, const std::string& target, uint8_t side, float, float, uint16_t) {
    g_connectSides.push_back(side);
    CreateEmptyFile(WorkFolder + target);
}

// ---- Fixture -------------------------------------------------------------------------------

class RadiusCorrectedPathTest : public test::ProgramFolderTest {
protected:
    void SetUp() override {
        ProgramFolderTest::SetUp();
        test::SetUpMachiningDialogs();
        script::MoveMouse(1000, 700);
        TSpecialCuttingRecord special{};
        ReadSpecialCuttingRecord(special);
        special.ReduceScaleMode = 5;  // absolute thinning: scale 1
        WriteSpecialCuttingRecord(special);
        test::SetPlate(100, 100);
        for (int n = 0; n <= 3; ++n) WriteRecords(Path("Layer" + std::to_string(n) + ".TMP"), {});
        StoreToolRecord(EndMill(), 0);
        g_hatches.clear();
        g_links.clear();
        g_pockets.clear();
        g_surfaceCuts.clear();
        g_engineSides.clear();
        g_connectSides.clear();
        g_folder = Folder();
        CalcErrorCode = 0;
    }
    void TearDown() override {
        OffsetContoursTestSeam = nullptr;
        OffsetContoursWithRetryTestSeam = nullptr;
        PocketWithRingsHook = nullptr;
        CutPathAtSurfaceHook = nullptr;
        test::ProgramFolderTest::TearDown();
    }

    static TCamJobRecord StoredJob() {
        TCamJobRecord job{};
        ReadParamSection(kMillingJobSection, &job, sizeof job);
        return job;
    }
    static void StoreJob(const TCamJobRecord& job) { WriteParamSection(kMillingJobSection, &job, sizeof job); }
    // The stored job writing into the layer without clearing (the source deleted or not), and
    // F1 scripted to accept the form as stored.
    static void StoreUnclearedJob(int16_t layer, char deleteSource) {
        TCamJobRecord job = StoredJob();
        job.Layer = layer;
        job.ClearingMethod = kClearingNone;
        job.DeleteSource = deleteSource;
        StoreJob(job);
        script::PressKey(platform::VK_F1);
    }
    // The contour picked from an empty layer 0, the job writing into layer 2.
    void PickForLayer2(const test::Contour& contour, char deleteSource) {
        WriteRecords(Path("Layer0.TMP"), {});
        WriteContours(Path(kActiveObjectsFile), {contour});
        ActiveBufferInUse = 1;
        CurrentLayer = 0;
        StoreUnclearedJob(2, deleteSource);
    }

    // The contours oriented by nesting into "VekArZw.TMP", as the command leaves them for
    // the worker.
    void PrepareContours(const std::vector<Contour>& contours) {
        WriteContours(Path(kActiveObjectsFile), contours);
        WriteRecords(Path(kParkingFile), {});
        OrientContoursByNesting(Path(kActiveObjectsFile), Path(kParkingFile), 0, 0, 1);
    }

    // A job that mills the outside of the contours into layer 0, without clearing.
    static TCamJobRecord OutsideJob() {
        TCamJobRecord job = StoredJob();
        job.Layer = 0;
        job.Side = 1;
        job.Direction = 1;
        job.ClearingMethod = kClearingNone;
        job.CorrectionMethod = kCorrection2D;
        job.Overlap = 20;
        job.RoundingAngle = 10;
        return job;
    }

    std::vector<TVectorRecord> Layer(int n) const { return ReadRecords(Path("Layer" + std::to_string(n) + ".TMP")); }
};

const Contour kRect = {{10, 10}, {50, 10}, {50, 30}, {10, 30}};

// ---- The special cutting record ------------------------------------------------------------

TEST_F(RadiusCorrectedPathTest, SpecialCuttingDefaultsReadBackAsStored) {
    DefaultSection7();
    TSpecialCuttingRecord rec{};
    ReadSpecialCuttingRecord(rec);
    uint8_t bytes[107];
    std::memcpy(bytes, &rec, sizeof bytes);
    float first = 0;
    std::memcpy(&first, bytes, 4);
    EXPECT_EQ(first, 25.0f);
    EXPECT_EQ(bytes[23], 2);
    EXPECT_EQ(bytes[103], 'Z');
    EXPECT_EQ(bytes[106], 'V');
    EXPECT_EQ(+rec.Overlap, 30.0f);
    EXPECT_EQ(+rec.RingOverlap, 10.0f);
    EXPECT_EQ(+rec.ClearingStrategy, 3);
    EXPECT_EQ(rec.ZoneMode, 2);
    // Written whole and read back: the same bytes.
    WriteSpecialCuttingRecord(rec);
    TSpecialCuttingParams raw{};
    ReadParamSection(kSpecialCuttingSection, &raw, sizeof raw);
    EXPECT_EQ(std::memcmp(&raw, bytes, sizeof raw), 0);
}

TEST_F(RadiusCorrectedPathTest, StoredSpecialCuttingValuesOutsideTheirLimitsAreClamped) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    TSpecialCuttingRecord rec{};
    ReadSpecialCuttingRecord(rec);
    rec.AutoCorrA2 = nan;
    rec.CornerRoundAngle = 500;
    rec.RingOverlap = 100;  // a ring step of 0: an endless clearing
    rec.Overlap = -5;
    rec.ReduceScaleMode = 0;
    rec.ClearingStrategy = 12;
    rec.ClearingDepth = 0;
    rec.ProfileOptions[1] = 250;
    rec.SpecialTool = -3;
    rec.StepCount = 0;
    rec.PlungeAngle = 0;
    rec.TipOffset = 1.0f;
    rec.ExtraOffset = -5;
    const TSpecialCuttingParams raw = ToSectionLayout(rec);
    WriteParamSection(kSpecialCuttingSection, &raw, sizeof raw);
    ReadSpecialCuttingRecord(rec);
    EXPECT_EQ(+rec.AutoCorrA2, 5.0f);
    EXPECT_EQ(+rec.CornerRoundAngle, 180.0f);
    EXPECT_EQ(+rec.RingOverlap, 90.0f);
    EXPECT_EQ(+rec.Overlap, 0.0f);
    EXPECT_EQ(rec.ReduceScaleMode, 1);
    EXPECT_EQ(+rec.ClearingStrategy, 7);
    EXPECT_FLOAT_EQ(+rec.ClearingDepth, 0.01f);
    EXPECT_EQ(rec.ProfileOptions[1], 100);
    EXPECT_EQ(+rec.SpecialTool, 0);
    EXPECT_EQ(+rec.StepCount, 2);
    EXPECT_EQ(+rec.PlungeAngle, 10.0f);
    EXPECT_FLOAT_EQ(+rec.ExtraOffset, -0.99f);
    EXPECT_EQ(rec.SpecialClearingMethod, 'Z');  // no limits: as stored
}

// ---- The form ------------------------------------------------------------------------------

TEST_F(RadiusCorrectedPathTest, AStoredRoundingAngleIsShownWithinFiveTo180Degrees) {
    const struct {
        float stored, shown;
    } cases[] = {{3, 5}, {200, 180}, {std::numeric_limits<float>::quiet_NaN(), 5}, {45, 45}};
    for (const auto& c : cases) {
        TCamJobRecord job = StoredJob();
        job.RoundingAngle = c.stored;
        job.FormMode = 2;  // the full form, where the angle is field 7
        StoreJob(job);
        script::PressKey(platform::VK_F1);  // OK on the values shown
        TToolRecord tool{};
        uint8_t exitCode = 0;
        AskRadiusCorrectedPathParams(job, tool, exitCode);
        EXPECT_EQ(exitCode, 8);
        EXPECT_EQ(+StoredJob().RoundingAngle, c.shown) << c.stored;
        EXPECT_EQ(+tool.FrS, 1.5f);
    }
}

TEST_F(RadiusCorrectedPathTest, AToolWithoutFeedsCancelsTheFormAfterItsWarning) {
    TToolRecord tool = EndMill();
    tool.VXY = 0;
    StoreToolRecord(tool, 0);
    script::PressKey(platform::VK_F1);
    script::PushBoxAnswer(platform::IDOK);
    TCamJobRecord job{};
    uint8_t exitCode = 0;
    AskRadiusCorrectedPathParams(job, tool, exitCode);
    EXPECT_EQ(exitCode, 3);
    ASSERT_EQ(script::BoxesShown().size(), 1u);
}

TEST_F(RadiusCorrectedPathTest, ALayerAboveTheLastIsWarnedAboutAndTheFormShownAgain) {
    TCamJobRecord job = StoredJob();
    job.Layer = static_cast<int16_t>(MaxLayer + 5);
    StoreJob(job);
    script::PressKey(platform::VK_F1);
    script::PushBoxAnswer(platform::IDOK);
    script::PressKey(platform::VK_F1);
    TToolRecord tool{};
    uint8_t exitCode = 0;
    AskRadiusCorrectedPathParams(job, tool, exitCode);
    EXPECT_EQ(exitCode, 8);
    EXPECT_EQ(+StoredJob().Layer, MaxLayer);
    ASSERT_EQ(script::BoxesShown().size(), 1u);
    EXPECT_NE(script::BoxesShown()[0].text.find("\r\n"), std::string::npos);
}

// ---- The worker with fakes -------------------------------------------------------------------

TEST_F(RadiusCorrectedPathTest, OverlapTwentyWithTipRadiusOneGivesSpacingsOfOnePointSixAndRingStepPointEight) {
    StoreToolRecord(EndMill(1.0f, 0, 1.0f), 0);
    HatchContoursHook = FakeHatch;
    LinkContoursInsideHook = FakeLink;
    PocketWithRingsHook = FakePocket;
    TToolRecord tool = EndMill(1.0f, 0, 1.0f);

    PrepareContours({kRect});
    TCamJobRecord job = OutsideJob();
    job.ClearingMethod = 1;
    TExtentsPair2D extents{};
    GenerateRadiusCorrectedPath(job, tool, extents);
    EXPECT_EQ(CalcErrorCode, 0);
    ASSERT_EQ(g_hatches.size(), 1u);
    EXPECT_FLOAT_EQ(g_hatches[0].spacing, 1.6f);
    EXPECT_EQ(g_hatches[0].flag, 0);  // outside: the area between the contours and the limit
    ASSERT_EQ(g_links.size(), 1u);
    EXPECT_FLOAT_EQ(g_links[0].radius, 1.6f);
    EXPECT_TRUE(g_links[0].forward);
    EXPECT_GT(g_links[0].boundaryCount, 4);  // the finishing path is the boundary
    EXPECT_EQ(g_links[0].target, LayerFileName(0));
    EXPECT_EQ(+extents.Min.X, 10.0f);
    EXPECT_EQ(+extents.Max.Y, 30.0f);

    PrepareContours({kRect});
    job.ClearingMethod = 3;
    job.Direction = 2;
    GenerateRadiusCorrectedPath(job, tool, extents);
    ASSERT_EQ(g_pockets.size(), 1u);
    const TCall& pocket = g_pockets[0];
    EXPECT_FLOAT_EQ(pocket.step, 0.8f);
    EXPECT_FLOAT_EQ(pocket.radius, 1.0f);
    EXPECT_EQ(pocket.to, pocket.depth);  // the engine distance both times
    EXPECT_GT(pocket.to, pocket.radius);
    EXPECT_EQ(pocket.climb, 1);  // Direction 2
    EXPECT_EQ(pocket.flag, 0);
    EXPECT_EQ(+pocket.frame.X1, 0.0f);  // the plate is the larger
    EXPECT_EQ(+pocket.frame.X2, 100.0f);
    ASSERT_EQ(g_links.size(), 2u);
    EXPECT_FLOAT_EQ(g_links[1].radius, 2.0f);  // twice the radius
    EXPECT_FALSE(g_links[1].forward);
    // The finishing contour went into the layer behind the (faked) clearings, once per run.
    EXPECT_EQ(test::ReadContours(Path("Layer0.TMP")).size(), 2u);
}

TEST_F(RadiusCorrectedPathTest, DirectionAndSideChooseTheReversalAndTheOffsetSide) {
    OffsetContoursTestSeam = RecordEngineSide;
    OffsetContoursWithRetryTestSeam = RecordConnectSide;
    const struct {
        int16_t direction, side;
        bool reversed;
        uint8_t offsetSide;
    } cases[] = {{1, 1, true, 0}, {2, 1, false, 1}, {1, 2, false, 0}, {2, 2, true, 1}};
    for (const auto& c : cases) {
        g_engineSides.clear();
        g_connectSides.clear();
        PrepareContours({kRect});
        ASSERT_TRUE(RunsCounterClockwise(Path(kParkingFile)));
        TCamJobRecord job = OutsideJob();
        job.Direction = c.direction;
        job.Side = c.side;
        TToolRecord tool = EndMill();
        TExtentsPair2D extents{};
        GenerateRadiusCorrectedPath(job, tool, extents);
        EXPECT_EQ(RunsCounterClockwise(Path(kActiveObjectsFile)), !c.reversed) << c.direction << c.side;
        ASSERT_EQ(g_engineSides.size(), 1u);
        EXPECT_EQ(g_engineSides[0], c.offsetSide);
        ASSERT_EQ(g_connectSides.size(), 1u);
        EXPECT_EQ(g_connectSides[0], c.offsetSide);
    }
}

TEST_F(RadiusCorrectedPathTest, A3DPathWithClearingWarnsAndWritesOnlyTheFinishingPath) {
    CutPathAtSurfaceHook = FakeSurfaceCut;
    HatchContoursHook = FakeHatch;
    PrepareContours({kRect});
    TCamJobRecord job = OutsideJob();
    job.CorrectionMethod = kCorrection3D;
    job.ClearingMethod = 1;
    TToolRecord tool = EndMill(0.5f, 30, 3.0f);  // V cutter: 0.5 at the tip, wider at depth
    TExtentsPair2D extents{};
    script::PushBoxAnswer(platform::IDOK);
    GenerateRadiusCorrectedPath(job, tool, extents);
    ASSERT_EQ(script::BoxesShown().size(), 1u);
    EXPECT_NE(script::BoxesShown()[0].text.find("\r\n "), std::string::npos);
    EXPECT_TRUE(g_hatches.empty());
    ASSERT_EQ(g_surfaceCuts.size(), 1u);
    EXPECT_EQ(g_surfaceCuts[0].flag, 1);  // full 3D: cut at the depth
    TToolRecord copy = EndMill(0.5f, 30, 3.0f);
    const float radius = GetToolCutWidth(copy);
    EXPECT_FLOAT_EQ(g_surfaceCuts[0].spacing, radius / (radius - 0.5f));  // the depth factor
    EXPECT_EQ(g_surfaceCuts[0].depth, 2.0f);
    EXPECT_EQ(Layer(0).size(), 2u);  // the fake's two records
}

TEST_F(RadiusCorrectedPathTest, AFlankedToolWhoseCuttingRadiusIsItsTipRadiusGivesError52) {
    CutPathAtSurfaceHook = FakeSurfaceCut;
    for (int16_t method : {kCorrection2D3D, kCorrection3D}) {
        PrepareContours({kRect});
        TCamJobRecord job = OutsideJob();
        job.CorrectionMethod = method;
        TToolRecord tool = EndMill(1.5f, 30, 1.5f);  // the cutting radius stops the flank
        TExtentsPair2D extents{};
        script::PushBoxAnswer(platform::IDOK);
        GenerateRadiusCorrectedPath(job, tool, extents);
        EXPECT_EQ(CalcErrorCode, 52) << method;
        EXPECT_TRUE(g_surfaceCuts.empty());
        EXPECT_TRUE(Layer(0).empty());
    }
    ASSERT_EQ(script::BoxesShown().size(), 2u);
    EXPECT_NE(script::BoxesShown()[0].text.find("Kein Werkzeugwinkel"), std::string::npos);
}

TEST_F(RadiusCorrectedPathTest, RingClearingGoesIntoTheLayerBeforeTheFinishingContour) {
    PrepareContours({kRect});
    TCamJobRecord job = OutsideJob();
    job.Side = 2;  // inside: rings within the rectangle
    job.ClearingMethod = 3;
    TToolRecord tool = EndMill();
    TExtentsPair2D extents{};
    GenerateRadiusCorrectedPath(job, tool, extents);
    EXPECT_EQ(CalcErrorCode, 0);
    const std::vector<Contour> contours = test::ReadContours(Path("Layer0.TMP"));
    ASSERT_GE(contours.size(), 2u);
    // The finishing contour last, 1.5 mm inside the rectangle.
    for (const test::XY& p : contours.back()) {
        EXPECT_GE(p.x, 11.49);
        EXPECT_LE(p.x, 48.51);
    }
}

TEST_F(RadiusCorrectedPathTest, AnEmptyRingClearingCellIsNotAvailableAndTheContourIsStillMilled) {
    PocketWithRingsHook = nullptr;
    PrepareContours({kRect});
    TCamJobRecord job = OutsideJob();
    job.ClearingMethod = 3;
    TToolRecord tool = EndMill();
    TExtentsPair2D extents{};
    script::PushBoxAnswer(platform::IDOK);
    GenerateRadiusCorrectedPath(job, tool, extents);
    ASSERT_EQ(script::BoxesShown().size(), 1u);
    EXPECT_EQ(test::ReadContours(Path("Layer0.TMP")).size(), 1u);
    EXPECT_FALSE(test::PosixFileExists(Path("VekAR10.TMP")));
}

// ---- The worker against Clipper ---------------------------------------------------------------

TEST_F(RadiusCorrectedPathTest, FinishingContoursMatchClipperOffsets) {
    const Contour star = [] {
        Contour c;
        for (int i = 0; i < 10; ++i) {
            const double r = i % 2 ? 8 : 20, a = M_PI / 2 + M_PI * i / 5;
            c.push_back({50 + r * std::cos(a), 50 + r * std::sin(a)});
        }
        return c;
    }();
    const struct {
        const char* name;
        std::vector<Contour> contours;  // outer counter-clockwise, holes clockwise
        int16_t side;
    } cases[] = {
        {"convex outside", {kRect}, 1},
        {"convex inside", {kRect}, 2},
        {"concave outside", {{{0, 0}, {20, 0}, {20, 5}, {5, 5}, {5, 20}, {0, 20}}}, 1},
        {"concave inside", {{{0, 0}, {20, 0}, {20, 5}, {5, 5}, {5, 20}, {0, 20}}}, 2},
        {"star outside", {star}, 1},
        {"holed outside", {test::Square(0, 0, 40), test::Square(10, 10, 20, false)}, 1},
        {"holed inside", {test::Square(0, 0, 40), test::Square(10, 10, 20, false)}, 2},
    };
    constexpr double kTolerance = 0.01;
    for (const auto& c : cases) {
        WriteRecords(Path("Layer0.TMP"), {});
        PrepareContours(c.contours);
        TCamJobRecord job = OutsideJob();
        job.Side = c.side;
        TToolRecord tool = EndMill();
        TExtentsPair2D extents{};
        GenerateRadiusCorrectedPath(job, tool, extents);
        ASSERT_EQ(CalcErrorCode, 0) << c.name;
        const std::vector<Contour> ours = test::WithoutClosingPoints(test::ReadContours(Path("Layer0.TMP")));
        const std::vector<Contour> theirs = test::ClipperOffset(c.contours, c.side == 1 ? 1.5 : -1.5, 0.0005);
        ASSERT_EQ(ours.size(), theirs.size()) << c.name;
        EXPECT_LE(test::Hausdorff(ours, theirs), kTolerance) << c.name;
        const double areaGap = std::fabs(std::fabs(test::TotalArea(ours)) - std::fabs(test::TotalArea(theirs)));
        EXPECT_LE(areaGap, kTolerance * test::Perimeter(theirs)) << c.name;
    }
}

// ---- The command and the job-list twin --------------------------------------------------------

TEST_F(RadiusCorrectedPathTest, WithToolTheLayerGetsAFinishedHeaderAndWithoutItThePathAlone) {
    for (char save : {kJobYes, kJobNo}) {
        WriteRecords(Path("Layer1.TMP"), {});
        WriteContours(Path(kActiveObjectsFile), {kRect});
        TCamJobRecord job = StoredJob();
        job.Layer = 1;
        job.ClearingMethod = kClearingNone;
        job.SaveWithTool = save;
        StoreJob(job);
        script::PressKey(platform::VK_F1);  // the short form as stored
        EXPECT_TRUE(RunRadiusCorrectedPathForJob());
        EXPECT_EQ(CalcErrorCode, 0);
        const std::vector<TVectorRecord> layer = Layer(1);
        ASSERT_GT(layer.size(), 14u);
        EXPECT_EQ(LayerRecordCount[1], static_cast<int32_t>(layer.size()));
        bool anyHeader = false;
        for (const TVectorRecord& r : layer)
            anyHeader = anyHeader || r.Op == op::ExtentsMin || r.Op == op::PathEnd || r.Op >= op::ToolGeometry;
        if (save == kJobNo) {
            EXPECT_FALSE(anyHeader);
            EXPECT_EQ(layer.front().Op, op::ContourStart);
            continue;
        }
        EXPECT_EQ(layer[0].Op, op::ExtentsMin);
        EXPECT_EQ(FloatBitsToInt(layer[0].Z), static_cast<int32_t>(layer.size()));
        EXPECT_EQ(+layer[0].X, 10.0f);  // the extents of the contours
        EXPECT_EQ(+layer[1].Y, 30.0f);
        EXPECT_EQ(layer[9].Op, op::ToolFunction);
        EXPECT_EQ(+layer[9].X, 50.0f);
        EXPECT_EQ(+layer[5].Y, 100.0f);  // job number 0 (the first entry) + 100
        EXPECT_EQ(layer.back().Op, op::PathEnd);
        EXPECT_GT(test::ReadFileBytes(Path(kJobDatabaseFile)).size(), 49u + 70u);
    }
}

TEST_F(RadiusCorrectedPathTest, DeletingTheSourceWithNothingPickedKeepsThePathWrittenIntoTheSameLayer) {
    WriteContours(Path("Layer0.TMP"), {kRect});
    UpdateLayerRecordCounts();
    CurrentLayer = 0;
    ActiveBufferInUse = 0;
    StoreUnclearedJob(0, kJobYes);
    RunRadiusCorrectedPath();
    EXPECT_EQ(CalcErrorCode, 0);
    const std::vector<TVectorRecord> layer = Layer(0);
    ASSERT_GT(layer.size(), 13u);
    EXPECT_EQ(layer[0].Op, op::ExtentsMin);
    EXPECT_EQ(FloatBitsToInt(layer[0].Z), static_cast<int32_t>(layer.size()));
    EXPECT_EQ(LayerRecordCount[0], static_cast<int32_t>(layer.size()));
    // The rectangle itself is gone: no point of the layer lies on it.
    for (const TVectorRecord& r : layer) {
        if (r.Op == op::Point || r.Op == op::ContourStart) {
            EXPECT_FALSE(r.X == 10.0f && r.Y == 10.0f);
        }
    }
}

TEST_F(RadiusCorrectedPathTest, PickedObjectsGoBackOrAreDeletedAsTheFormSays) {
    for (char remove : {kJobNo, kJobYes}) {
        PickForLayer2(kRect, remove);
        RunRadiusCorrectedPath();
        EXPECT_EQ(ActiveBufferInUse, 0);
        EXPECT_TRUE(ReadRecords(Path(kActiveObjectsFile)).empty());
        EXPECT_EQ(test::ReadContours(Path("Layer0.TMP")).size(), remove == kJobNo ? 1u : 0u);
        EXPECT_FALSE(Layer(2).empty());
        WriteRecords(Path("Layer2.TMP"), {});
    }
}

// The edit codes 701 and 797 run the same command: the same path from the same objects.
TEST_F(RadiusCorrectedPathTest, TheEditCodes701And797RunTheCommandAlike) {
    std::vector<std::vector<test::Contour>> paths;
    for (uint16_t code : {701, 797}) {
        WriteRecords(Path("Layer2.TMP"), {});
        PickForLayer2(kRect, kJobNo);
        CommandCode = code;
        RunEditCommand();
        paths.push_back(test::ReadContours(Path("Layer2.TMP")));
        EXPECT_FALSE(paths.back().empty()) << code;
    }
    ASSERT_EQ(paths[0].size(), paths[1].size());
    for (size_t c = 0; c < paths[0].size(); ++c) {
        ASSERT_EQ(paths[0][c].size(), paths[1][c].size()) << c;
        for (size_t i = 0; i < paths[0][c].size(); ++i) {
            EXPECT_EQ(paths[0][c][i].x, paths[1][c][i].x) << c << " " << i;
            EXPECT_EQ(paths[0][c][i].y, paths[1][c][i].y) << c << " " << i;
        }
    }
    EXPECT_TRUE(script::BoxesShown().empty());
}

// ---- V-cutters in lines narrower and wider than their cut -------------------------------------

// A 60-degree V-cutter (flank 30 degrees, tip radius 0.1) cutting 3 mm deep: its cut is
// 2 x (0.1 + 3 tan 30) = 3.664 mm wide at that depth.
TToolRecord VCutter() {
    TToolRecord tool = EndMill(0.1f, 30, 5.0f);
    tool.FEt = 3.0f;
    return tool;
}

const Contour kNarrowBar = {{10, 10}, {40, 10}, {40, 13}, {10, 13}};  // 3 mm wide
const Contour kWideBar = {{10, 10}, {40, 10}, {40, 20}, {10, 20}};    // 10 mm wide

struct TPathFigures {
    size_t lines = 0;           // op-10 records: at the full depth
    float deepest = 0;          // of the op-12 records
    float deepXFrom = 1e9f, deepXTo = -1e9f;  // X range of the points deeper than 2.3
    float length = 0;           // in XY, of the cutting moves
};

TPathFigures Figures(const std::vector<TVectorRecord>& path) {
    TPathFigures f;
    for (size_t i = 0; i < path.size(); ++i) {
        const TVectorRecord& r = path[i];
        if (r.Op == op::Point) ++f.lines;
        if (r.Op == op::Point3D) {
            f.deepest = std::max(f.deepest, +r.Z);
            if (r.Z > 2.3f) {
                f.deepXFrom = std::min(f.deepXFrom, +r.X);
                f.deepXTo = std::max(f.deepXTo, +r.X);
            }
        }
        if (i > 0 && (r.Op == op::Point || r.Op == op::Point3D))
            f.length += std::hypot(r.X - path[i - 1].X, r.Y - path[i - 1].Y);
    }
    return f;
}

// Inside a line narrower than the cut the V runs along its middle, as deep as its half
// width asks ((1.5 - 0.1) / tan 30 = 2.425), in 2D+3D and 3D alike; in a line wider than
// the cut, 3D keeps only the V-grooves into the corners and 2D+3D adds the flat contour at
// the cutting depth, the cut's radius inside the line.
TEST_F(RadiusCorrectedPathTest, AVCutterFollowsTheWidthOfANarrowLineAndLeavesAWideLineFlatOrToItsCorners) {
    const float vDepth = 1.4f / std::tan(30.0f * std::numbers::pi_v<float> / 180.0f);
    for (int16_t method : {kCorrection2D3D, kCorrection3D}) {
        SCOPED_TRACE(method);
        for (int n = 0; n <= 3; ++n) WriteRecords(Path("Layer" + std::to_string(n) + ".TMP"), {});
        PrepareContours({kNarrowBar});
        TCamJobRecord job = OutsideJob();
        job.Side = 2;
        job.CorrectionMethod = method;
        TToolRecord tool = VCutter();
        TExtentsPair2D extents{};
        GenerateRadiusCorrectedPath(job, tool, extents);
        ASSERT_EQ(CalcErrorCode, 0);
        const TPathFigures narrow = Figures(Layer(0));
        EXPECT_EQ(narrow.lines, 0u);
        EXPECT_NEAR(narrow.deepest, vDepth, 0.02f);
        EXPECT_LE(narrow.deepXFrom, 11.6f);
        EXPECT_GE(narrow.deepXTo, 38.4f);

        WriteRecords(Path("Layer0.TMP"), {});
        PrepareContours({kWideBar});
        tool = VCutter();
        GenerateRadiusCorrectedPath(job, tool, extents);
        ASSERT_EQ(CalcErrorCode, 0);
        const std::vector<TVectorRecord> wide = Layer(0);
        const TPathFigures f = Figures(wide);
        if (method == kCorrection3D) {
            // No flat part: nothing at the full depth, only the four corner grooves.
            EXPECT_EQ(f.lines, 0u);
            EXPECT_LT(f.deepest, 3.0f);
            EXPECT_GT(f.length, 4 * 1.5f);
            EXPECT_LT(f.length, 4 * 2 * 1.74f * std::sqrt(2.0f) + 1);
        } else {
            // The flat contour at the full depth, 1.832 inside the line, and the grooves.
            ASSERT_GT(f.lines, 0u);
            for (const TVectorRecord& r : wide)
                if (r.Op == op::Point) {
                    EXPECT_GE(+r.X, 10 + 1.83f - 0.01f);
                    EXPECT_LE(+r.X, 40 - 1.83f + 0.01f);
                    EXPECT_GE(+r.Y, 10 + 1.83f - 0.01f);
                    EXPECT_LE(+r.Y, 20 - 1.83f + 0.01f);
                }
            EXPECT_GT(f.length, 2 * (30 + 10 - 4 * 1.832f));
        }
    }
}

TEST_F(RadiusCorrectedPathTest, TheWidestLineIsTheLargestCircleInsideTheContours) {
    struct Case {
        std::vector<Contour> contours;
        float radius;
    };
    const Contour hole = {{12, 12}, {38, 12}, {38, 18}, {12, 18}};  // leaves a frame 2 wide
    const Case cases[] = {
        {{kNarrowBar}, 1.5f},
        {{kWideBar}, 5.0f},
        // Even-odd: the hole is outside; a frame 2 wide, widest in its corners, where the
        // circle touches both outer edges and the inner corner: 2 (2 - sqrt 2).
        {{kWideBar, hole}, 1.17157f},
        {{kNarrowBar, {{50, 10}, {60, 10}, {60, 20}, {50, 20}}}, 5.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.radius);
        WriteContours(Path("lines.TMP"), c.contours);
        EXPECT_NEAR(WidestLineRadius(ReadRecords(Path("lines.TMP"))), c.radius, 0.005f);
    }
    EXPECT_EQ(WidestLineRadius({}), 0.0f);
}

// The form tells, once its values are accepted and before anything is cut, what the V-cutter
// makes of lines wider than its cut and which cutting depth would V-cut them whole; "no"
// shows the form again. Lines narrower than the cut are not talked about.
TEST_F(RadiusCorrectedPathTest, TheFormTellsBeforeTheRunWhatAVCutterCutsInLinesWiderThanItsCut) {
    StoreToolRecord(VCutter(), 0);
    struct Case {
        Contour line;
        int16_t method, side;
        bool told;
        const char* says;
    };
    const Case cases[] = {
        {kWideBar, kCorrection2D3D, 2, true, "flacher Grund"},
        {kWideBar, kCorrection3D, 2, true, "nur die Ecken"},
        {kNarrowBar, kCorrection3D, 2, false, ""},
        {kWideBar, kCorrection2D, 2, false, ""},
        {kWideBar, kCorrection3D, 1, false, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.method) + " " + c.says);
        const size_t before = script::BoxesShown().size();
        WriteContours(Path(kActiveObjectsFile), {c.line});
        TCamJobRecord job = StoredJob();
        job.CorrectionMethod = c.method;
        job.Side = c.side;
        job.FormMode = 1;
        StoreJob(job);
        script::PressKey(platform::VK_F1);
        if (c.told) {
            script::PushBoxAnswer(platform::IDNO);   // back to the form
            script::PressKey(platform::VK_F1);
            script::PushBoxAnswer(platform::IDYES);  // cut as it is
        }
        TToolRecord tool{};
        uint8_t exitCode = 0;
        AskRadiusCorrectedPathParams(job, tool, exitCode);
        EXPECT_EQ(exitCode, 8);
        if (!c.told) {
            EXPECT_EQ(script::BoxesShown().size(), before);
            continue;
        }
        ASSERT_EQ(script::BoxesShown().size(), before + 2);
        const std::string& text = script::BoxesShown()[before].text;
        EXPECT_NE(text.find(c.says), std::string::npos) << text;
        EXPECT_NE(text.find(" 3.664 mm"), std::string::npos) << text;  // 2 x (0.1 + 3 tan 30)
        EXPECT_NE(text.find(" 10.00"), std::string::npos) << text;     // the widest line
        EXPECT_NE(text.find(" 8.48"), std::string::npos) << text;      // (5 - 0.1) / tan 30 = 8.487
    }
}

TEST_F(RadiusCorrectedPathTest, AnEmptyLayerWithNothingPickedWarnsAndAsksNothing) {
    CurrentLayer = 0;
    ActiveBufferInUse = 0;
    script::PushBoxAnswer(platform::IDOK);
    RunRadiusCorrectedPath();
    EXPECT_EQ(CalcErrorCode, 0);
    ASSERT_EQ(script::BoxesShown().size(), 1u);
    EXPECT_TRUE(Layer(0).empty());
}

}  // namespace
}  // namespace zevo
