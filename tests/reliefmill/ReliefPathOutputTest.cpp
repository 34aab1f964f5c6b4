/*
 * Runs the output of finished relief paths against small hand-made path layers and checks what is
 * collected, what is refused and which message box says so. The fixture fills a folder with
 * settings, messages and a screen; each test then writes layers or changes the projection record,
 * queues the box answer it expects to need and calls the output. The record is the link between
 * the steps: SetProjectionZ marks the layers as relief machining's, and a record marked as a
 * projection's makes the output refuse them.
 */
#include "reliefmill/ReliefPathOutput.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/GeneralSettings.h"
#include "core/Messages.h"
#include "core/ParamStore.h"
#include "core/ProjectionSections.h"
#include "core/ScreenLayout.h"
#include "core/ToolRecord.h"
#include "core/VectorRecords.h"
#include "core/WorkFiles.h"
#include "platform/Script.h"
#include "projection/ProjectionSupport.h"
#include "reliefmill/ReliefWorkspace.h"
#include "support/TestSupport.h"
#include "support/VectorFiles.h"
#include "support/ViewScreen.h"
#include "toolpath/LayerWorkFiles.h"
#include "tooltable/ToolHeader.h"

namespace zevo {
namespace {

namespace script = platform::script;

class ReliefPathOutputTest : public test::ProgramFolderTest {
protected:
    void SetUp() override {
        ProgramFolderTest::SetUp();
        LoadOrSaveParamStore(true);
        SetAllParamDefaults();
        OpenMessageFile();
        test::SetUpPickingScreen();
    }
    void TearDown() override {
        ResetParamStore();
        ProgramFolderTest::TearDown();
    }
    // A path layer file: the tool header of tool n and one short path at depth z.
    void WritePathLayer(int layer, int16_t tool, float z) {
        TToolRecord t;
        DefaultToolRecord(t, tool);
        t.FrS = 1.0f;
        const std::string name = Path("PLayer" + std::to_string(layer) + ".TMP");
        WriteToolHeaderFile(t, tool, name);
        // The header is read back and written again together with the path, so the layer ends up
        // as one file with the tool header in front.
        std::vector<TVectorRecord> records = test::ReadRecordFile(name);
        records.push_back({op::ContourStart, 1.0f, 1.0f, 0.0f});
        records.push_back({op::Point3D, 1.0f, 1.0f, z});
        records.push_back({op::Point3D, 5.0f, 1.0f, z});
        test::WriteRecordFile(name, records);
    }
    static bool BoxSaid(size_t index, int16_t message) {
        // An index past the last box gives false, so a box that never appeared fails the
        // expectation instead of reading outside the list. Only the first 12 characters of the
        // message are looked for, anywhere in the box text.
        const auto& boxes = script::BoxesShown();
        if (index >= boxes.size()) return false;
        return boxes[index].text.find(GetMessageText(message, -40).substr(0, 12)) != std::string::npos;
    }
};

TEST_F(ReliefPathOutputTest, WithoutPathLayersMessage42) {
    // The answer must be queued before the call, because the box is shown and answered inside it.
    script::PushBoxAnswer(platform::IDOK);
    EXPECT_FALSE(OutputReliefPaths());
    ASSERT_EQ(script::BoxesShown().size(), 1u);
    EXPECT_TRUE(BoxSaid(0, kMsgNoPathLayers)) << script::BoxesShown()[0].text;
}

TEST_F(ReliefPathOutputTest, PathLayersOfAProjectionAreRefusedWith1254) {
    WritePathLayer(0, 0, 1.0f);
    TProjectionRecord r{};
    ReadParamSection(kProjectionSection, &r, sizeof r);
    r.PLayerMaker = kPLayersByProjection;
    WriteParamSection(kProjectionSection, &r, sizeof r);
    script::PushBoxAnswer(platform::IDOK);
    EXPECT_FALSE(OutputReliefPaths());
    ASSERT_EQ(script::BoxesShown().size(), 1u);
    EXPECT_TRUE(BoxSaid(0, kMsgPathLayersFromProjection)) << script::BoxesShown()[0].text;
    // A missing file and an empty one both count as nothing collected; the existence test comes
    // first so that only a file that is there gets read.
    EXPECT_FALSE(test::PosixFileExists(Path(kActiveObjectsFile)) &&
                 !test::ReadRecordFile(Path(kActiveObjectsFile)).empty());
}

TEST_F(ReliefPathOutputTest, ReliefPathsAreCollectedAndTheViewLayoutComesBack) {
    WritePathLayer(2, 2, 2.0f);
    WritePathLayer(0, 0, 1.0f);
    SetProjectionZ(3.5f);
    EXPECT_TRUE(IsProjectionType(kPLayersByReliefMachining));
    SetOutputMode(7);  // no export of its own: only the collection
    // A layout with a layer column, which the output takes away while it runs.
    GraphicArea = TScreenRect{1, 57, 40, 700, 600};
    LayerColumnRect = TScreenRect{1, 0, 40, 56, 600};
    const TScreenRect area = GraphicArea;
    const TScreenRect column = LayerColumnRect;
    // False here does not mean a refusal: no box appears and the collection is still written, as
    // the counts below show.
    EXPECT_FALSE(OutputReliefPaths());
    EXPECT_TRUE(script::BoxesShown().empty());
    const auto collected = test::ReadRecordFile(Path(kActiveObjectsFile));
    int headers = 0, points = 0;
    for (const TVectorRecord& r : collected) {
        if (r.Op == op::Point3D) ++points;
    }
    // Everything that is not a 3D point is counted here, so contour starts and end records are
    // included besides the tool headers.
    headers = static_cast<int>(collected.size()) - points;
    // Two layers with two 3D points each give 4.
    EXPECT_EQ(points, 4);
    // Each file is one block: its tool header, its contour start and the block's end record.
    EXPECT_EQ(headers, 2 * (kToolHeaderRecords + 2));
    EXPECT_EQ(+GraphicArea.X1, +area.X1);
    EXPECT_EQ(+GraphicArea.Y1, +area.Y1);
    EXPECT_EQ(+GraphicArea.X2, +area.X2);
    EXPECT_EQ(+GraphicArea.Y2, +area.Y2);
    EXPECT_EQ(+LayerColumnRect.X2, +column.X2);
    EXPECT_EQ(+LayerColumnRect.Y2, +column.Y2);
}

TEST_F(ReliefPathOutputTest, SetProjectionZMarksReliefMachiningAndKeepsTheRest) {
    TProjectionRecord before{};
    ReadParamSection(kProjectionSection, &before, sizeof before);
    // StepX stands for the fields SetProjectionZ must leave alone, and the maker starts as the
    // projection so that the change of mark can be seen.
    before.StepX = 0.25f;
    before.PLayerMaker = kPLayersByProjection;
    WriteParamSection(kProjectionSection, &before, sizeof before);
    EXPECT_FALSE(IsProjectionType(kPLayersByReliefMachining));
    SetProjectionZ(12.5f);
    TProjectionRecord after{};
    ReadParamSection(kProjectionSection, &after, sizeof after);
    EXPECT_EQ(after.PLayerMaker, kPLayersByReliefMachining);
    EXPECT_FLOAT_EQ(+after.ZMax, 12.5f);
    EXPECT_FLOAT_EQ(+after.StepX, 0.25f);
    EXPECT_TRUE(IsProjectionType(kPLayersByReliefMachining));
}

TEST_F(ReliefPathOutputTest, ReliefBelowZeroIsCheckedOnlyInAbsoluteMode) {
    TExtentsPair box{};
    box.Min.Z = -2.0f;
    box.Max.Z = 1.0f;
    ReliefZAbsolute = 0;
    // No answer is queued for this call; the single box counted further down belongs to the
    // absolute mode alone.
    EXPECT_TRUE(CheckReliefBelowZero(box));
    ReliefZAbsolute = 1;
    script::PushBoxAnswer(platform::IDOK);
    EXPECT_FALSE(CheckReliefBelowZero(box));
    ASSERT_EQ(script::BoxesShown().size(), 1u);
    EXPECT_TRUE(BoxSaid(0, 2047));
    // With Z from -2 to 1 the check refused; with the top lowered to 0 the same bottom passes, so
    // a negative minimum alone is not enough to refuse.
    box.Max.Z = 0.0f;
    EXPECT_TRUE(CheckReliefBelowZero(box));
    // The mode is a global that this fixture's TearDown does not reset, so it is put back here for
    // the tests that follow.
    ReliefZAbsolute = 0;
}

TEST_F(ReliefPathOutputTest, TheOutputIsTheReliefCommand9926) {
    EXPECT_TRUE(HasReliefCommandRoutine(kOutputReliefPathsCommand));
    SetProjectionZ(3.5f);  // the path layers are relief machining's (and hold nothing)
    script::PushBoxAnswer(platform::IDOK);
    // The command reports true although the output ends in the message about absent layers, so its
    // result does not tell whether paths were output.
    EXPECT_TRUE(RunReliefCommand(kOutputReliefPathsCommand));
    EXPECT_TRUE(BoxSaid(0, kMsgNoPathLayers));
}

}  // namespace
}  // namespace zevo
