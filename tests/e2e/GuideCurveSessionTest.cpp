// A whole-program session of the guide-curve surface: a new relief of 0.25 mm cells on
// layer 3; two parallel lines wait in "VekArZw.TMP". Command 1820 picks the first and the
// second guide by windows, leaves the Z profile out with the right button, opens the
// profile editor (which proposes "LEITK0001.PLI" in the project folder and saves its
// section there on OK) and accepts. Command 1731 rebuilds the relief from the list, which
// gives "RELAR0.TMR" back byte for byte.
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
#include "reliefmodel/ReliefFunctionList.h"
#include "relieftools/GuideCurveSurfaceTool.h"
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

void PickWindow(float x1, float y1, float x2, float y2) {
    const int sx1 = test::ScreenXOf(x1), sy1 = test::ScreenYOf(y1);
    const int sx2 = test::ScreenXOf(x2), sy2 = test::ScreenYOf(y2);
    script::MoveMouse(sx1, sy1);
    script::MouseDown(script::Button::Left, sx1, sy1);
    script::MoveMouse(sx2, sy2, 1);
    script::MouseUp(script::Button::Left, sx2, sy2);
}

void ClickAt(int x, int y) {
    script::MoveMouse(x, y);
    script::Click(script::Button::Left, x, y);
}

int ItemY(int item) { return GraphicArea.Y1 + 160 + 24 + 4 + 21 * (item - 1) + 10; }

void PlaySession() {
    PlateRect = TWorldRect{0, 0.0f, 0.0f, 0, 200.0f, 100.0f};
    test::MakeReliefBySize("0.25", "5", "3");
    std::filesystem::create_directory(g_folder + "PROJECT");
    test::WriteRecordFile(g_folder + kParkingFile,
                          {TVectorRecord{op::ContourStart, 20, 20, 0}, TVectorRecord{op::Point, 80, 20, 0},
                           TVectorRecord{op::ContourStart, 20, 50, 0}, TVectorRecord{op::Point, 80, 50, 0}});
    SetViewWindow(PlateRect);

    PickWindow(15, 15, 85, 25);
    PickWindow(15, 45, 85, 55);
    const int sx = test::ScreenXOf(150), sy = test::ScreenYOf(80);
    script::MoveMouse(sx, sy);
    script::Click(script::Button::Right, sx, sy);  // no Z profile
    ClickAt(ScreenWidth - 60, ItemY(1));            // the profile editor
    ClickAt(ScreenWidth - 48 + 11, GraphicArea.Y1 + 15 + 4 + 11);  // its OK
    ClickAt(ScreenWidth - 60, ItemY(13));           // accept
    CommandCode = kGuideCurveSurfaceCommand;
    EXPECT_TRUE(RunReliefCommand(kGuideCurveSurfaceCommand));

    ++g_checks;
    EXPECT_TRUE(test::PosixFileExists(g_folder + "PROJECT/LEITK0001.PLI"));
    const std::vector<uint8_t> first = test::ReadFileBytes(g_folder + kReliefWorkFile);
    {
        const std::vector<int16_t> cells = test::ReadReliefCells(g_folder + kReliefWorkFile);
        auto at = [&](float x, float y) { return cells[(400 - static_cast<size_t>(y * 4)) * 801 + static_cast<size_t>(x * 4)]; };
        EXPECT_GT(at(50, 35), 0) << "the section's apex between the guides";
        EXPECT_EQ(at(50, 70), 0);
    }
    CommandCode = kRecomputeReliefFunctionsCommand;
    EXPECT_TRUE(RunReliefCommand(kRecomputeReliefFunctionsCommand));
    ++g_checks;
    EXPECT_EQ(test::ReadFileBytes(g_folder + kReliefWorkFile), first);
}

class GuideCurveSessionTest : public test::ProgramFolderTest {};

TEST_F(GuideCurveSessionTest, ASurfaceBetweenTwoGuidesRecomputedFromTheListGivesTheSameRelief) {
    g_folder = Folder();
    g_checks = 0;
    test::RunScriptedSession(Folder(), PlaySession);
    EXPECT_EQ(g_checks, 2);
}

}  // namespace
}  // namespace zevo
