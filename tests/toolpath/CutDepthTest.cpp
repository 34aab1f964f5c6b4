// Depth of cut: pass depths by rule, ramped contour starts, the slicing of a whole path
// with its header and job entry.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "core/GeneralSettings.h"
#include "core/JobDatabase.h"
#include "core/Messages.h"
#include "core/ParamStore.h"
#include "core/VectorChannels.h"
#include "core/ProgramState.h"
#include "core/VectorFileChecks.h"
#include "core/WorkFiles.h"
#include "platform/MessageBox.h"
#include "platform/Script.h"
#include "support/TestSupport.h"
#include "support/ToolPathBlocks.h"
#include "support/VectorFiles.h"
#include "toolpath/CutDepth.h"

namespace zevo {
namespace {

using Records = std::vector<TVectorRecord>;

// Checks the cutting of tool paths into passes on three levels: pass depths as plain numbers,
// contour files written pass by pass, and whole paths with their header, job entry and stored
// settings. The file tests write source records to the test folder, call the routine and compare
// what it wrote, either record by record or by its plunge depths. Program routines get names under
// WorkFolder, while the test reaches the same files through Posix or Path. The job database or the
// parameter store is set up before the calls that record something there.
struct R {
    uint8_t op;
    double x, y, z;
};

void ExpectRecords(const std::vector<R>& expected, const Records& actual) {
    // A failed ASSERT leaves this helper only, which keeps the loop from indexing past the shorter
    // list; the calling test goes on.
    ASSERT_EQ(actual.size(), expected.size());
    for (size_t i = 0; i < expected.size(); ++i) {
        EXPECT_EQ(+actual[i].Op, expected[i].op) << "record " << i;
        EXPECT_NEAR(actual[i].X, expected[i].x, 1e-4) << "record " << i;
        EXPECT_NEAR(actual[i].Y, expected[i].y, 1e-4) << "record " << i;
        EXPECT_NEAR(actual[i].Z, expected[i].z, 1e-4) << "record " << i;
    }
}

// The depths of the op-12 records at the start point (0, 0) after each plunge.
std::vector<float> PassDepthsAtStart(const Records& records) {
    std::vector<float> depths;
    // Starts at 1 because each record is judged by the one before it: a plunge is the Point3D
    // directly after a ContourStart. On a ramped pass that record holds the entry depth, not the
    // depth of the pass, so the tests that use this list cut with a plunge angle of 90.
    for (size_t i = 1; i < records.size(); ++i)
        if (records[i].Op == op::Point3D && records[i - 1].Op == op::ContourStart) depths.push_back(+records[i].Z);
    return depths;
}

// One row of the depth table. A passCount above 0 fixes the number of passes, while 0 leaves it to
// depthPerPass; total is the depth to reach and may differ from toolDepth.
struct SliceCase {
    const char* name;
    int32_t passCount;
    float depthPerPass;
    float total;
    char rule;
    float tipRadius, flankAngle, toolDepth;
    std::vector<float> expected;
};

class LayerSliceDepthsTest : public ::testing::TestWithParam<SliceCase> {};

TEST_P(LayerSliceDepthsTest, PassDepths) {
    const SliceCase& c = GetParam();
    TToolRecord tool = test::MakeTool(1, c.tipRadius, c.toolDepth, 0, c.flankAngle);
    // LayerSliceDepths gets a bare pointer and no size, so the buffer must hold the largest count;
    // SlicePassCount stops at 999.
    std::vector<float> depths(1000);
    int32_t count = 0;
    LayerSliceDepths(c.passCount, tool, c.depthPerPass, c.total, 0, c.rule, depths.data(), count);
    ASSERT_EQ(count, static_cast<int32_t>(c.expected.size()));
    for (int32_t k = 0; k < count; ++k) EXPECT_NEAR(depths[k], c.expected[k], 0.0005) << "pass " << k;
}

// Equal volume in a V groove means equal steps of depth squared, so pass k of n lies at total *
// sqrt(k / n): 6 * sqrt(1/3) = 3.4641, 6 * sqrt(2/3) = 4.8990, then 6, although the tool's own
// depth is 4. With a flank angle of 0 the same rule gives even steps. By depth, 9.001 in steps of
// 3 leaves 0.001, which goes into the third pass instead of making a fourth.
INSTANTIATE_TEST_SUITE_P(
    Table, LayerSliceDepthsTest,
    ::testing::Values(
        // Rule 1 of command 83: the pass count of the deepest level, equal passes.
        SliceCase{"EqualPasses8", SlicePassCount(8, 3), 3, 8, 'L', 1, 0, 8, {2.6667f, 5.3333f, 8}},
        SliceCase{"EqualPasses10", SlicePassCount(10, 3), 3, 10, 'L', 1, 0, 10, {2.5f, 5, 7.5f, 10}},
        // Rule 2: passes of the depth per pass and the rest.
        SliceCase{"ByDepth8", 0, 3, 8, 'L', 1, 0, 8, {3, 6, 8}},
        SliceCase{"RemainderJoinsLastPass", 0, 3, 9.001f, 'L', 1, 0, 9, {3, 6, 9.001f}},
        // Equal volume with a V tool: the last pass reaches the layer's own depth, not FEt.
        SliceCase{"EqualVolumeToTotal", 3, 0, 6, 'V', 0, 45, 4, {3.4641f, 4.8990f, 6}},
        SliceCase{"EqualVolumeFlatToolIsLinear", 3, 0, 6, 'V', 1, 0, 4, {2, 4, 6}},
        SliceCase{"NoDepthNoPass", 3, 1, 0, 'L', 1, 0, 4, {}},
        SliceCase{"NegativeDepthNoPass", 0, 1, -2, 'V', 0, 45, 4, {}}),
    [](const auto& info) { return std::string(info.param.name); });

// A tiny excess adds no pass: 9.002 / 3 still gives 3, but 9.1 / 3 rounds up to 4. The count is
// capped at 999, and a depth per pass of 0 gives a single pass.
TEST(SlicePassCountTest, CountsAndLimits) {
    EXPECT_EQ(SlicePassCount(8, 3), 3);
    EXPECT_EQ(SlicePassCount(9.002f, 3), 3);
    EXPECT_EQ(SlicePassCount(9.1f, 3), 4);
    EXPECT_EQ(SlicePassCount(5000, 1), 999);
    EXPECT_EQ(SlicePassCount(5, 0), 1);
}

class CutDepthTest : public test::ProgramFolderTest {
protected:
    // The test's own name of a file the program names in WorkFolder.
    std::string Posix(const std::string& programName) const {
        // Takes what follows the last slash or backslash. Without either, find_last_of gives npos,
        // and npos + 1 wraps to 0, so the whole name is kept.
        return Path(programName.substr(programName.find_last_of("\\/") + 1));
    }
};

TEST_F(CutDepthTest, RampAtFortyFiveDegreesGoesHalfTheStepOutAndFullDepthBack) {
    const std::string source = WorkFolder + "Square.TMP";
    const std::string destination = WorkFolder + "Passes.TMP";
    test::WriteRecordFile(Posix(source), test::SquareContour(0, 0, 20));
    TToolRecord tool = test::MakeTool(1, 1, 3);
    // Starts as true so that the check below proves the call cleared it.
    bool stop = true;
    WriteLayerSlices(source, destination, 0, stop, false, tool, 45, 3, 0, 3, 0, 'L');
    EXPECT_FALSE(stop);
    // The step is 3, so the way out goes down by half of it, 1.5, which at 45 degrees takes 1.5
    // along the first side. The way back to the start reaches 3, and the contour is then cut at
    // full depth, passing (1.5, 0) once more.
    ExpectRecords({{op::ContourStart, 0, 0, 0},
                   {op::Point3D, 0, 0, 0},
                   {op::Point3D, 1.5, 0, 1.5},
                   {op::Point3D, 0, 0, 3},
                   {op::Point3D, 1.5, 0, 3},
                   {op::Point3D, 20, 0, 3},
                   {op::Point3D, 20, 20, 3},
                   {op::Point3D, 0, 20, 3},
                   {op::Point3D, 0, 0, 3}},
                  test::ReadRecordFile(Posix(destination)));
}

TEST_F(CutDepthTest, SecondPassRampsFromThePreviousDepth) {
    const std::string source = WorkFolder + "Square.TMP";
    const std::string destination = WorkFolder + "Passes.TMP";
    test::WriteRecordFile(Posix(source), test::SquareContour(0, 0, 20));
    TToolRecord tool = test::MakeTool(1, 1, 6);
    bool stop = true;
    WriteLayerSlices(source, destination, 0, stop, true, tool, 45, 3, 0, 6, 0, 'L');
    const Records out = test::ReadRecordFile(Posix(destination));
    // The second pass starts with a move, enters at 3 and is 4.5 deep at (1.5, 0).
    size_t second = 0;
    // Keeps the last ContourStart, which belongs to the second pass because 6 in steps of 3 makes
    // two. If there were just one pass, second would stay 0 and the assertion would stop the test
    // before the iterators are formed.
    for (size_t i = 1; i < out.size(); ++i)
        if (out[i].Op == op::ContourStart) second = i;
    ASSERT_GT(second, 0u);
    ExpectRecords({{op::ContourStart, 0, 0, 0}, {op::Point3D, 0, 0, 3}, {op::Point3D, 1.5, 0, 4.5}, {op::Point3D, 0, 0, 6}},
                  Records(out.begin() + second, out.begin() + second + 4));
}

TEST_F(CutDepthTest, PlungeAngleOfNinetyAppendsPassesUnchanged) {
    const std::string source = WorkFolder + "Square.TMP";
    const std::string destination = WorkFolder + "Passes.TMP";
    test::WriteRecordFile(Posix(source), test::SquareContour(0, 0, 10));
    TToolRecord tool = test::MakeTool(1, 1, 8);
    bool stop = true;
    WriteLayerSlices(source, destination, 0, stop, true, tool, 90, 3, 0, 8, 0, 'L');
    const Records out = test::ReadRecordFile(Posix(destination));
    // Each pass has 6 records: the start, the plunge at the same point and the four ends of the
    // sides. Depth 8 in steps of 3 makes three passes.
    EXPECT_EQ(out.size(), 3u * 6u);
    EXPECT_EQ(PassDepthsAtStart(out), (std::vector<float>{3, 6, 8}));
}

TEST_F(CutDepthTest, ThreeDimensionalPathIsScaledPerPass) {
    const std::string source = WorkFolder + "Engraving.TMP";
    const std::string destination = WorkFolder + "Scaled.TMP";
    test::WriteRecordFile(Posix(source), {{op::ContourStart, 0, 0, 0}, {op::Point3D, 0, 0, 2}, {op::Point3D, 5, 0, 4}});
    ASSERT_TRUE(ScalePathDepth(source, destination, 0.5f, 4, 0.25f, false));
    // Each depth becomes Z * 0.5 + 0.25, so 2 gives 1.25 and 4 gives 2.25. The ContourStart record
    // keeps its Z of 0.
    ExpectRecords({{op::ContourStart, 0, 0, 0}, {op::Point3D, 0, 0, 1.25}, {op::Point3D, 5, 0, 2.25}},
                  test::ReadRecordFile(Posix(destination)));
}

TEST_F(CutDepthTest, SlicedPathKeepsItsHeaderMarkedAndRecordsTheJob) {
    const std::string source = WorkFolder + "Path.TMP";
    TToolRecord tool = test::MakeTool(5, 1, 8);
    test::WriteRecordFile(Posix(source), test::ToolPathBlock(3, tool, test::SquareContour(0, 0, 10)));
    TGeneralSettings settings{};
    settings.DepthOfCutA = 0;
    settings.DepthOfCutB = 3;
    // With 2 here the passes go by DepthOfCutB and end with the rest: 3, 6, 8. Equal passes would
    // lie at 2.6667, 5.3333 and 8. The same 2 comes back as SplitRule in the job entry.
    settings.Value65 = 2;
    settings.ReliefRampAngle = 90;
    settings.Char93 = 'N';
    EnsureJobDatabase();
    ASSERT_TRUE(SliceContourPasses(source, tool, settings));
    const Records out = test::ReadRecordFile(Path(kScratchFile));
    // 12 header records, three passes of 6 records and the closing PathEnd.
    ASSERT_EQ(out.size(), 12u + 18u + 1u);
    // The bits of this Z hold an integer, not a float. It equals the 31 records of the sliced
    // block, so it has to follow when passes add records.
    EXPECT_EQ(FloatBitsToInt(out[0].Z), 31);
    EXPECT_EQ(out[9].Op, op::ToolFunction);
    EXPECT_EQ(+out[9].Y, 1.0f);
    EXPECT_EQ(out.back().Op, op::PathEnd);
    EXPECT_EQ(PassDepthsAtStart(out), (std::vector<float>{3, 6, 8}));
    int32_t job = -1;
    GetPathJobNumber(WorkFolder + kScratchFile, 0, job);
    // job was preset to -1, so this stops the test before an entry is read with no valid number.
    ASSERT_GE(job, 0);
    int32_t key = 0;
    std::string name;
    uint32_t size = 0;
    TDepthJobData data{};
    ReadJobEntry(job, key, name, size, &data, sizeof data, 40);
    EXPECT_EQ(key, kJobKeyDepthOfCut);
    EXPECT_EQ(size, sizeof data);
    EXPECT_FLOAT_EQ(+data.PassDepth, 3);
    EXPECT_FLOAT_EQ(+data.MillingDepth, 8);
    EXPECT_EQ(+data.PassCount, 3);
    EXPECT_EQ(+data.SplitRule, 2);
}

TEST_F(CutDepthTest, PortionWithoutDepthIsLoweredByTheExtraDepth) {
    const std::string source = WorkFolder + "Flat.TMP";
    test::WriteRecordFile(Posix(source), {{op::ContourStart, 0, 0, 0}, {op::Point3D, 4, 0, 0}, {op::Point3D, 4, 4, 0}});
    TToolRecord tool = test::MakeTool(1, 1, 0);
    TGeneralSettings settings{};
    settings.DepthOfCutA = 0.5f;
    settings.DepthOfCutB = 1;
    settings.Value65 = 1;
    settings.ReliefRampAngle = 90;
    settings.Char93 = 'N';
    EnsureJobDatabase();
    ASSERT_TRUE(SliceContourPasses(source, tool, settings));
    // The path has no depth of its own, so DepthOfCutA alone sets the result: 0 + 0.5. The
    // ContourStart record stays at 0.
    ExpectRecords({{op::ContourStart, 0, 0, 0}, {op::Point3D, 4, 0, 0.5}, {op::Point3D, 4, 4, 0.5}},
                  test::ReadRecordFile(Path(kScratchFile)));
}

TWorkLayerSlices g_dialogLayers;

// Takes the place of the dialog and accepts. It fills in all layers but leaves Active alone, so
// that flag still shows what the caller found. The angle of 90 keeps ramps out, and the zero extra
// leaves the depths unshifted.
bool ThreeVolumePasses(TWorkLayerSlices& layers, float& extra) {
    for (TWorkLayerSlice& l : layers) {
        l.PassCount = 3;
        l.SplitRule = 'V';
        l.PlungeAngle = 90;
    }
    extra = 0;
    g_dialogLayers = layers;
    return true;
}

TEST_F(CutDepthTest, WorkLayerIsCutToItsOwnDepthInEqualVolumePasses) {
    LoadParamStore();
    const TToolRecord tool = test::MakeTool(2, 0, 4, 0, 45);
    const Records body = {{op::ContourStart, 0, 0, 0}, {op::Point3D, 0, 0, 6}, {op::Point3D, 10, 0, 6}};
    test::WriteRecordFile(Path("WLayer0.TMP"), test::ToolPathBlock(0, tool, body));
    CutDepthDialogTestSeam = ThreeVolumePasses;
    ApplyCutDepthsToLayers(true);
    // The seam is global and would otherwise replace the dialog in later tests too.
    CutDepthDialogTestSeam = nullptr;
    EXPECT_TRUE(g_dialogLayers[0].Active);
    EXPECT_FALSE(g_dialogLayers[1].Active);
    const Records out = test::ReadRecordFile(Path("WLayer0.TMP"));
    ASSERT_GT(out.size(), 12u);
    EXPECT_EQ(+out[9].Y, 1.0f);  // marked as cut in passes
    // Skips the 12 header records. The body is 6 deep and the tool's depth is 4, so a last pass at
    // 6 shows that the layer's own depth counts.
    const std::vector<float> depths = PassDepthsAtStart(Records(out.begin() + 12, out.end()));
    ASSERT_EQ(depths.size(), 3u);
    EXPECT_NEAR(depths[0], 3.4641, 5e-4);
    EXPECT_NEAR(depths[1], 4.8990, 5e-4);
    EXPECT_NEAR(depths[2], 6.0, 1e-6);
    TLayerSliceSettings stored{};
    ReadParamSection(kLayerSliceSection, &stored, sizeof stored);
    EXPECT_EQ(+stored.PassCount[0], 3);
    EXPECT_EQ(stored.SplitRule[0], 'V');
}

// Work layers that were never written hold nothing to cut: the step says so, and opening
// them reports no file error first.
TEST_F(CutDepthTest, WithoutWorkLayersOnlyTheNothingToCutWarningShows) {
    LoadParamStore();
    // The answer must be queued before the call, because the box is shown and answered inside it.
    platform::script::PushBoxAnswer(platform::IDOK);
    ApplyCutDepthsToLayers(true);
    const std::vector<platform::script::ShownBox>& boxes = platform::script::BoxesShown();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_NE(boxes[0].text.find(GetMessageText(kMsgNoObjects, -39)), std::string::npos) << boxes[0].text;
    EXPECT_EQ(CalcErrorCode, 0);
}

}  // namespace
}  // namespace zevo
