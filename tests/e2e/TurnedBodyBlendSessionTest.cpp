// A whole-program session of the turned body and the ridge blend: the program starts with
// a plate of 200 x 100 mm; command 1715 makes a new relief of 0.25 mm cells on layer 3; a
// segment and a square wait in "VekArZw.TMP". Command 1807 takes the segment (picked by a
// window), the profile chosen from the project folder, and OK; command 1809 takes the
// square, one control curve drawn with four clicks (start, end, two inner points) and a
// right click, and OK. Command 1731 then rebuilds the relief from the function list: the
// result equals the first byte for byte, also when the kept snapshots are gone and both
// applications are computed afresh.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "core/ProgramState.h"
#include "core/ScreenLayout.h"
#include "core/WorkFiles.h"
#include "platform/MessageBox.h"
#include "platform/Script.h"
#include "reliefmill/ReliefWorkspace.h"
#include "relief/ReliefWork.h"
#include "reliefmodel/ReliefFunctionList.h"
#include "reliefmodel/ReliefToolProtocol.h"
#include "relieftools/PolyRadiusTool.h"
#include "relieftools/PolylineBlendTool.h"
#include "shell/MainLoop.h"
#include "shell/Startup.h"
#include "support/ReliefSession.h"
#include "support/ReliefTestFiles.h"
#include "support/TestSupport.h"
#include "support/VectorFiles.h"
#include "support/ViewScreen.h"
#include "ui/ViewTransform.h"
#include "e2e/MenuSession.h"

namespace zevo {
namespace {

namespace script = platform::script;

std::string g_folder;
int g_checks = 0;

int ToolItemY(int item) { return GraphicArea.Y1 + kReliefToolDialogOffsetY + 24 + 4 + 21 * (item - 1) + 10; }
int ItemX() { return ScreenWidth - 60; }

void ClickAt(float x, float y, script::Button button = script::Button::Left) {
    const int sx = test::ScreenXOf(x), sy = test::ScreenYOf(y);
    script::MoveMouse(sx, sy);
    script::Click(button, sx, sy);
}

void PickWindow(float x1, float y1, float x2, float y2) {
    const int sx1 = test::ScreenXOf(x1), sy1 = test::ScreenYOf(y1);
    const int sx2 = test::ScreenXOf(x2), sy2 = test::ScreenYOf(y2);
    script::MoveMouse(sx1, sy1);
    script::MouseDown(script::Button::Left, sx1, sy1);
    script::MoveMouse(sx2, sy2, 1);
    script::MouseUp(script::Button::Left, sx2, sy2);
}

int Raised(const std::vector<int16_t>& cells) {
    int n = 0;
    for (int16_t c : cells) n += c > 0;
    return n;
}

void PlaySession() {
    PlateRect = TWorldRect{0, 0.0f, 0.0f, 0, 200.0f, 100.0f};
    test::MakeReliefBySize("0.25", "5", "3");
    std::filesystem::create_directory(g_folder + "PROJECT");
    test::WriteRecord2DFile(g_folder + "PROJECT/TURN.PLI", {{10, 0, 3}, {10, 10, 4}, {10, 25, 4}});
    test::WriteRecordFile(g_folder + kParkingFile,
                          test::Joined({{TVectorRecord{op::ContourStart, 20.1f, 30.2f, 0},
                                         TVectorRecord{op::Point, 40.3f, 34.1f, 0}},
                                        test::SquareContour(110, 20, 24)}));
    SetViewWindow(PlateRect);

    // 1807: the segment, the profile, OK.
    PickWindow(15, 22, 45, 42);
    script::MoveMouse(ItemX(), ToolItemY(1));
    script::Click(script::Button::Left, ItemX(), ToolItemY(1));
    script::Click(script::Button::Left, ScreenWidth - 26 * 3 - 11, GraphicArea.Y1 + 15 + 12);
    script::FileDialogAccept(WorkFolder + "PROJECT\\TURN.PLI");
    const int polyRadiusAccept = CombineAcceptItem(3, true);
    script::Click(script::Button::Left, ItemX(), ToolItemY(polyRadiusAccept));
    CommandCode = kPolyRadiusCommand;
    EXPECT_TRUE(RunReliefCommand(kPolyRadiusCommand));
    const std::vector<int16_t> turned = test::ReadReliefCells(g_folder + kReliefWorkFile);
    ++g_checks;
    EXPECT_GT(Raised(turned), 2000);

    // 1809: the square, a curve across it, OK.
    PickWindow(105, 15, 140, 50);
    script::MoveMouse(ItemX(), ToolItemY(1));
    script::Click(script::Button::Left, ItemX(), ToolItemY(1));
    ClickAt(114, 32);
    ClickAt(130, 32);
    ClickAt(119, 36);
    ClickAt(125, 36);
    ClickAt(150, 80, script::Button::Right);
    script::Click(script::Button::Left, ItemX(), ToolItemY(CombineAcceptItem(12, true)));
    CommandCode = kPolylineBlendCommand;
    EXPECT_TRUE(RunReliefCommand(kPolylineBlendCommand));
    const std::vector<uint8_t> first = test::ReadFileBytes(g_folder + kReliefWorkFile);
    ++g_checks;
    EXPECT_GT(Raised(test::ReadReliefCells(g_folder + kReliefWorkFile)), Raised(turned) + 200);

    CommandCode = kRecomputeReliefFunctionsCommand;
    EXPECT_TRUE(RunReliefCommand(kRecomputeReliefFunctionsCommand));
    ++g_checks;
    EXPECT_EQ(test::ReadFileBytes(g_folder + kReliefWorkFile), first);

    // Without the snapshots both applications are computed from their properties.
    int removed = 0;
    for (const auto& entry : std::filesystem::directory_iterator(g_folder)) {
        const std::string name = entry.path().filename().string();
        if (name.size() == 12 && name.rfind("RO", 0) == 0 && name.substr(8) == ".TMR" && name != kReliefRunSnapshotFile)
            removed += std::filesystem::remove(entry.path()) ? 1 : 0;
    }
    EXPECT_EQ(removed, 2);
    CommandCode = kRecomputeReliefFunctionsCommand;
    EXPECT_TRUE(RunReliefCommand(kRecomputeReliefFunctionsCommand));
    ++g_checks;
    EXPECT_EQ(test::ReadFileBytes(g_folder + kReliefWorkFile), first);
}

class TurnedBodyBlendSessionTest : public test::ProgramFolderTest {};

TEST_F(TurnedBodyBlendSessionTest, ATurnedBodyAndARidgeBlendAreRebuiltByteForByte) {
    g_folder = Folder();
    g_checks = 0;
    test::RunScriptedSession(Folder(), PlaySession);
    EXPECT_EQ(g_checks, 4);
}

}  // namespace
}  // namespace zevo
