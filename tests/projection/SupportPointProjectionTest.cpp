// The support-point kind's loop: entry from the work file, projection onto the grid with the
// ball offset dropped afterwards, a flat grid and a missing grid.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/CodePage.h"
#include "core/Messages.h"
#include "core/ParamStore.h"
#include "core/ProgramState.h"
#include "core/ProjectionSections.h"
#include "core/ScreenLayout.h"
#include "core/ToolRecord.h"
#include "core/VectorChannels.h"
#include "core/WorkFiles.h"
#include "platform/MessageBox.h"
#include "platform/Script.h"
#include "platform/Window.h"
#include "projection/ProjectionCommands.h"
#include "projection/SupportPointProjection.h"
#include "projection/SupportSurface.h"
#include "projection/SurfaceKindLoop.h"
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

// The codes are global because the hook is a plain function and cannot carry data of its own.
std::vector<uint16_t> g_codes;

// The loop calls this through the hook when it waits for a command. Tests queue no closing code:
// the loop also ends once the list is used up.
void NextCode() { test::TakeNextCommandCode(g_codes); }

// A test runs the whole loop in one call, so work file, source drawing, box answers and command
// codes must be in place before RunSupportPointProjection.
class SupportPointProjectionTest : public test::ProgramFolderTest {
protected:
    void SetUp() override {
        ProgramFolderTest::SetUp();
        LoadParamStore();
        OpenMessageFile();
        test::SetUpPickingScreen();
        PlateRect = TWorldRect{0, 0.0f, 0.0f, 0, 200.0f, 100.0f};
        SetViewWindow(PlateRect);
        ProjectionWaitForCommandHook = NextCode;
    }
    void TearDown() override {
        // The hook is global and would otherwise stay set for tests of other classes.
        ProjectionWaitForCommandHook = nullptr;
        ProgramFolderTest::TearDown();
    }

    // A work file with a grid of 3 x 3 points over the plate, each row 0, 5, 10 from left to
    // right (or all the same height).
    void WriteWorkGrid(uint8_t mode, bool flat) {
        // The point numbers are not set here: the reset header already stands for 3 x 3 points.
        ResetSupportGridHeader();
        SupportGridHeader.HeightMode = mode;
        UpdateSupportGridHeader(SupportGridHeader);
        ASSERT_TRUE(AllocSupportGrid());
        // Counting starts at 1 because index 0 is the border; columns 1, 2 and 3 get 0, 5 and 10.
        for (int j = 1; j <= 3; ++j)
            for (int i = 1; i <= 3; ++i)
                SupportGrid.Heights[SupportGridIndex(SupportGridHeader, i, j)] = flat ? 4.0f : 5.0f * static_cast<float>(i - 1);
        // The file holds the border too, so it must be made before saving.
        ComputeSupportBorder(SupportGridHeader, SupportGrid.Heights);
        SaveSupportGridWorkFile();
        // With the grid gone from memory, the loop can only get it from the work file.
        FreeSupportGrid();
    }

    static TProjectionRecord Record() {
        TProjectionRecord r{};
        // The stored section is the base; the fields set afterwards pin down source, lift and
        // step, so the results do not hang on stored settings.
        ReadParamSection(kProjectionSection, &r, sizeof r);
        r.SourceMode = kSourcesDrawing;
        r.LiftEnabled = 0;
        r.StepX = r.StepY = 1.0f;
        return r;
    }

    // Tool 0: a ball of radius 1.5 with a feed and a number.
    static void StoreBall() {
        TToolRecord tool{};
        // The defaults fill the whole record first, so they must come before the values set by
        // hand.
        DefaultToolRecord(tool, 0);
        tool.FrK = 1.5f;
        tool.FrS = 1.5f;
        tool.VXY = 2.0f;
        tool.WSt = 4;
        tool.FEt = 1.0f;
        StoreToolRecord(tool, 0);
    }

    static size_t BoxesWith(int16_t message) {
        const std::string text = DosTextToAnsi(GetMessageText(message, -39));
        size_t n = 0;
        for (const auto& box : script::BoxesShown()) n += box.text.rfind(text, 0) == 0 ? 1 : 0;
        return n;
    }
};

// Mode K: the highest support points (right edge) project to the cutting depth, the lowest
// (left edge) 10 mm deeper; the ball offset of the projection does not reach the work file.
TEST_F(SupportPointProjectionTest, TheDrawingIsProjectedOntoTheGridAndTheOffsetIsDroppedAfterwards) {
    WriteWorkGrid(kHeightModeK, false);
    // Kept to show at the end that the heights moved for the ball were never saved.
    const std::vector<uint8_t> grid = test::ReadFileBytes(Path(kSupportGridWorkFile));
    StoreBall();
    // The line runs along Y 50 across the full slope, from height 0 at X 0 to height 10 at X 200.
    test::WriteRecordFile(Path(kProjectionSourceFile), {Rec(11, 0, 50), Rec(10, 200, 50)});
    script::PressKey(platform::VK_F1);  // the tool values as they stand
    g_codes = {8776};
    TProjectionRecord r = Record();
    RunSupportPointProjection(r);
    const Records out = test::ReadRecordFile(Path("PLayer0.TMP"));
    ASSERT_GT(out.size(), 12u + 3u);
    size_t functions = 0;
    // The 12 records before the contour start must hold the function code of this kind exactly
    // once.
    for (size_t i = 0; i < 12; ++i)
        if (out[i].Op == op::ToolFunction) functions += out[i].X == kSupportPointFunctionCode;
    EXPECT_EQ(functions, 1u);
    const float depth = +r.CutDepth;
    EXPECT_EQ(out[12].Op, op::ContourStart);
    EXPECT_EQ(+out[13].X, 0.0f);
    // Mode K measures down from the highest point: 10 - 0 = 10 at the left edge and 10 - 10 = 0 at
    // the right, each with the cutting depth added.
    EXPECT_NEAR(+out[13].Z, 10.0f + depth, 1e-4f);
    EXPECT_EQ(+out.back().X, 200.0f);
    EXPECT_NEAR(+out.back().Z, depth, 1e-4f);
    EXPECT_EQ(test::ReadFileBytes(Path(kSupportGridWorkFile)), grid);
    EXPECT_FALSE(SupportGridUsable());  // freed when the loop ends
}

TEST_F(SupportPointProjectionTest, AFlatGridIsNotProjectedAndNothingIsAsked) {
    WriteWorkGrid(kHeightModeN, true);
    test::WriteRecordFile(Path(kProjectionSourceFile), {Rec(11, 0, 50), Rec(10, 200, 50)});
    // No box answer is queued, as the flat grid has to end the work before a tool question comes
    // up.
    g_codes = {8776, 8718};
    TProjectionRecord r = Record();
    RunSupportPointProjection(r);
    EXPECT_TRUE(script::BoxesShown().empty());
    EXPECT_FALSE(test::PosixFileExists(Path("PLayer0.TMP")));
}

TEST_F(SupportPointProjectionTest, WithoutAGridEntryShadingAndProjectingSayMessage42) {
    test::WriteRecordFile(Path(kProjectionSourceFile), {Rec(11, 0, 50), Rec(10, 200, 50)});
    // One answer is for the message at entry, the other three for one message per command code.
    for (int i = 0; i < 4; ++i) script::PushBoxAnswer(platform::IDOK);
    g_codes = {8775, 8717, 8776};
    TProjectionRecord r = Record();
    RunSupportPointProjection(r);
    EXPECT_EQ(BoxesWith(42), 4u);
    EXPECT_FALSE(test::PosixFileExists(Path("PLayer0.TMP")));
}

TEST_F(SupportPointProjectionTest, AGridOfAnotherPlateIsRespacedAtEntryAndSaved) {
    WriteWorkGrid(kHeightModeN, false);
    // The file was written for a width of 200, so the wider plate brings up the question.
    PlateRect = TWorldRect{0, 0.0f, 0.0f, 0, 300.0f, 100.0f};
    script::PushBoxAnswer(platform::IDYES);
    // Without commands, the question and the save can only come from entering and leaving the
    // loop.
    g_codes = {};
    TProjectionRecord r = Record();
    RunSupportPointProjection(r);
    EXPECT_EQ(BoxesWith(265), 1u);
    // Reading the file again shows that the new spacing, 300 / 2 = 150 in place of 100, reached
    // the disk.
    ASSERT_TRUE(LoadSupportGridWorkFile());
    EXPECT_EQ(+SupportGridHeader.Area.X2, 300.0f);
    EXPECT_EQ(+SupportGridHeader.SpacingX, 150.0f);
}

}  // namespace
}  // namespace zevo
