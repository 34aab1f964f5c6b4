// A whole-program session of two surface tools and the rebuild of the relief: the program
// starts with a plate of 200 x 100 mm; command 1715 makes a new relief of 0.25 mm cells on
// layer 3; two squares and a line wait in "VekArZw.TMP". Command 1808 sweeps the first
// square picked by a window with the profile (0,0)-(5,1) from the project folder; command
// 1770 picks the second square by a click on its edge, then the line inside it as its crest,
// and accepts the defaults. Command 1731 then rebuilds the relief from the function list:
// "RELAR0.TMR" equals the relief the two commands made, byte for byte.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "core/ProgramState.h"
#include "core/ScreenLayout.h"
#include "core/WorkFiles.h"
#include "platform/MessageBox.h"
#include "platform/Script.h"
#include "platform/Window.h"
#include "reliefmill/ReliefWorkspace.h"
#include "reliefmodel/ReliefFunctionList.h"
#include "reliefmodel/ReliefToolProtocol.h"
#include "reliefpatterns/CrestCurveSurfaceTool.h"
#include "reliefpatterns/DirectionalSurfaceTool.h"
#include "reliefpatterns/SplineSurfaceTool.h"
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

constexpr int kDirectionalAccept = 14;
constexpr int kCrestAccept = 15;
constexpr int kSplineAccept = 14;

int ToolItemY(int item) { return GraphicArea.Y1 + kReliefToolDialogOffsetY + 24 + 4 + 21 * (item - 1) + 10; }
int ItemX() { return ScreenWidth - 60; }

void PickWindow(float x1, float y1, float x2, float y2) {
    const int sx1 = test::ScreenXOf(x1), sy1 = test::ScreenYOf(y1);
    const int sx2 = test::ScreenXOf(x2), sy2 = test::ScreenYOf(y2);
    script::MoveMouse(sx1, sy1);
    script::MouseDown(script::Button::Left, sx1, sy1);
    script::MoveMouse(sx2, sy2, 1);
    script::MouseUp(script::Button::Left, sx2, sy2);
}

void PickAt(float x, float y) {
    const int sx = test::ScreenXOf(x), sy = test::ScreenYOf(y);
    script::MoveMouse(sx, sy);
    script::Click(script::Button::Left, sx, sy);
}

void PlaySession() {
    PlateRect = TWorldRect{0, 0.0f, 0.0f, 0, 200.0f, 100.0f};
    test::MakeReliefBySize("0.25", "5", "3");
    const std::vector<uint8_t> flat = test::ReadFileBytes(g_folder + kReliefWorkFile);
    std::filesystem::create_directory(g_folder + "PROJECT");
    test::WriteRecord2DFile(g_folder + "PROJECT/RAMP1.PLI", {{11, 0, 0}, {10, 5, 1}});
    test::WriteRecordFile(g_folder + kParkingFile, test::Joined({test::SquareContour(20, 20, 20),
                                                                 test::SquareContour(50, 30, 30),
                                                                 {{11, 55, 45, 0}, {10, 75, 45, 0}}}));
    SetViewWindow(PlateRect);

    // Command 1808 on the first square.
    PickWindow(15, 15, 45, 45);
    script::MoveMouse(ItemX(), ToolItemY(1));
    script::Click(script::Button::Left, ItemX(), ToolItemY(1));
    script::Click(script::Button::Left, ScreenWidth - 26 * 3 - 11, GraphicArea.Y1 + 15 + 12);
    script::FileDialogAccept(WorkFolder + "PROJECT\\RAMP1.PLI");
    script::Click(script::Button::Left, ItemX(), ToolItemY(kDirectionalAccept));
    CommandCode = kDirectionalSurfaceCommand;
    EXPECT_TRUE(RunReliefCommand(kDirectionalSurfaceCommand));
    ++g_checks;
    const std::vector<uint8_t> afterSweep = test::ReadFileBytes(g_folder + kReliefWorkFile);
    EXPECT_NE(afterSweep, flat);

    // Command 1770: the second square by its left edge, then the line as the crest.
    PickAt(50, 40);
    PickAt(65, 45.1f);
    script::Click(script::Button::Left, ItemX(), ToolItemY(kCrestAccept));
    CommandCode = kCrestCurveSurfaceCommand;
    EXPECT_TRUE(RunReliefCommand(kCrestCurveSurfaceCommand));
    ++g_checks;
    const std::vector<uint8_t> both = test::ReadFileBytes(g_folder + kReliefWorkFile);
    EXPECT_NE(both, afterSweep);
    {
        const std::vector<int16_t> cells = test::ReadReliefCells(g_folder + kReliefWorkFile);
        auto at = [&](float x, float y) {
            return cells[(400 - static_cast<size_t>(y * 4)) * 801 + static_cast<size_t>(x * 4)];
        };
        EXPECT_GT(at(65, 45), at(65, 35)) << "the crest is the top of the second surface";
        EXPECT_GT(at(30, 35), at(30, 22)) << "the sweep rises along its chords";
        EXPECT_EQ(at(5, 5), 0);
    }

    CommandCode = kRecomputeReliefFunctionsCommand;
    EXPECT_TRUE(RunReliefCommand(kRecomputeReliefFunctionsCommand));
    ++g_checks;
    EXPECT_EQ(test::ReadFileBytes(g_folder + kReliefWorkFile), both);
}

// Command 1808 sweeps a square; command 1726 lays a spline surface over a slightly larger
// square: the grid form accepted as it opens (default grid, start heights read from the
// relief the sweep made), the dialog accepted at once. Command 1731 rebuilds both from the
// function list.
void PlaySplineSession() {
    PlateRect = TWorldRect{0, 0.0f, 0.0f, 0, 200.0f, 100.0f};
    test::MakeReliefBySize("0.25", "5", "3");
    std::filesystem::create_directory(g_folder + "PROJECT");
    test::WriteRecord2DFile(g_folder + "PROJECT/RAMP1.PLI", {{11, 0, 0}, {10, 5, 1}});
    test::WriteRecordFile(g_folder + kParkingFile,
                          test::Joined({test::SquareContour(20, 20, 20), test::SquareContour(18, 18, 24)}));
    SetViewWindow(PlateRect);

    PickWindow(19, 19, 41, 41);
    script::MoveMouse(ItemX(), ToolItemY(1));
    script::Click(script::Button::Left, ItemX(), ToolItemY(1));
    script::Click(script::Button::Left, ScreenWidth - 26 * 3 - 11, GraphicArea.Y1 + 15 + 12);
    script::FileDialogAccept(WorkFolder + "PROJECT\\RAMP1.PLI");
    script::Click(script::Button::Left, ItemX(), ToolItemY(kDirectionalAccept));
    CommandCode = kDirectionalSurfaceCommand;
    EXPECT_TRUE(RunReliefCommand(kDirectionalSurfaceCommand));
    const std::vector<uint8_t> swept = test::ReadFileBytes(g_folder + kReliefWorkFile);

    PickWindow(15, 15, 45, 45);
    script::PressKey(platform::VK_F1);  // the grid form accepted as it stands
    auto splineItemY = [](int item) { return GraphicArea.Y1 + 192 + 24 + 4 + 21 * (item - 1) + 10; };
    // Item 4: the first point of the first support line, at (16.8, 16.8), dragged to
    // (17.6, 16.2); the right button ends the editor.
    script::MoveMouse(ItemX(), splineItemY(4));
    script::Click(script::Button::Left, ItemX(), splineItemY(4));
    {
        const int sx = test::ScreenXOf(16.8f), sy = test::ScreenYOf(16.8f);
        const int tx = test::ScreenXOf(17.6f), ty = test::ScreenYOf(16.2f);
        script::MoveMouse(sx, sy);
        script::MouseDown(script::Button::Left, sx, sy);
        script::MoveMouse(tx, ty, 1);
        script::MouseUp(script::Button::Left, tx, ty);
        script::Click(script::Button::Right, tx, ty);
    }
    // Item 5: two wheel notches on the second point of that line, at (25.6, 16.8); a click
    // ends the wheel, the right button the editor.
    script::MoveMouse(ItemX(), splineItemY(5));
    script::Click(script::Button::Left, ItemX(), splineItemY(5));
    {
        const int sx = test::ScreenXOf(25.6f), sy = test::ScreenYOf(16.8f);
        script::MoveMouse(sx, sy);
        script::Click(script::Button::Left, sx, sy);
        script::Wheel(1, sx, sy);
        script::Wheel(1, sx, sy);
        script::Click(script::Button::Left, sx, sy);
        script::Click(script::Button::Right, sx, sy);
    }
    const int acceptY = splineItemY(kSplineAccept);
    script::MoveMouse(ItemX(), acceptY);
    script::Click(script::Button::Left, ItemX(), acceptY);
    CommandCode = kSplineSurfaceCommand;
    EXPECT_TRUE(RunReliefCommand(kSplineSurfaceCommand));
    ++g_checks;
    const std::vector<uint8_t> both = test::ReadFileBytes(g_folder + kReliefWorkFile);
    EXPECT_NE(both, swept);
    {
        // The object keeps its grid behind the separator.
        const std::vector<TVectorRecord> objects = test::ReadRecordFile(g_folder + "Layer3.TMP");
        int separators = 0;
        for (const TVectorRecord& r : objects)
            if (r.Op == 10 && r.Z == -10001.0f) ++separators;
        EXPECT_EQ(separators, 1);
        // The dragged point and its line's start moved together.
        size_t at = 0;
        while (at < objects.size() && !(objects[at].Op == 10 && objects[at].Z == -10001.0f)) ++at;
        ASSERT_LT(at + 1, objects.size());
        EXPECT_NEAR(+objects[at].X, 17.6f, 0.3f);
        EXPECT_NEAR(+objects[at].Y, 16.2f, 0.3f);
        EXPECT_EQ(+objects[at + 1].X, +objects[at].X);
        EXPECT_EQ(+objects[at + 1].Y, +objects[at].Y);
        EXPECT_NEAR(+objects[at + 2].Z, 0.2f, 1e-5) << "two wheel steps of 0.1 from the flat relief";
    }

    CommandCode = kRecomputeReliefFunctionsCommand;
    EXPECT_TRUE(RunReliefCommand(kRecomputeReliefFunctionsCommand));
    ++g_checks;
    EXPECT_EQ(test::ReadFileBytes(g_folder + kReliefWorkFile), both);
}

class SurfaceToolsSessionTest : public test::ProgramFolderTest {};

TEST_F(SurfaceToolsSessionTest, ASweepAndACrestSurfaceRebuildTheSameRelief) {
    g_folder = Folder();
    g_checks = 0;
    test::RunScriptedSession(Folder(), PlaySession);
    EXPECT_EQ(g_checks, 3);
}

TEST_F(SurfaceToolsSessionTest, ASplineSurfaceOverASweepRebuildsTheSameRelief) {
    g_folder = Folder();
    g_checks = 0;
    test::RunScriptedSession(Folder(), PlaySplineSession);
    EXPECT_EQ(g_checks, 2);
}

}  // namespace
}  // namespace zevo
