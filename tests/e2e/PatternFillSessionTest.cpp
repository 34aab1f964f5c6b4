// A whole-program session of the ellipse relief and the pattern fill: the program starts
// with a plate of 200 x 100 mm; command 1715 makes a new relief of 0.25 mm cells on layer
// 3; two squares wait in "VekArZw.TMP". Command 1727 places the default dish (ADD, execute)
// in the middle of the plate; the pattern fill then runs on
// both squares, picked by a window, with horizontal lines stamped with the ridge profile
// (0,1)-(1,0) of the project folder. Command 1731 rebuilds the relief from the function
// list: it equals the relief before byte for byte.
#include <gtest/gtest.h>

#include <cmath>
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
#include "reliefmodel/ReliefToolProtocol.h"
#include "reliefpatterns/EllipseReliefTool.h"
#include "reliefpatterns/PatternFillTool.h"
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

int ItemY(int top, int item) { return GraphicArea.Y1 + top + 24 + 4 + 21 * (item - 1) + 10; }
int ItemX() { return ScreenWidth - 60; }

void ClickItem(int top, int item) { script::Click(script::Button::Left, ItemX(), ItemY(top, item)); }

int16_t RawAt(const std::vector<int16_t>& cells, float x, float y) {
    return cells[(400 - static_cast<size_t>(std::lround(y * 4))) * 801 + static_cast<size_t>(std::lround(x * 4))];
}

void PlaySession() {
    PlateRect = TWorldRect{0, 0.0f, 0.0f, 0, 200.0f, 100.0f};
    test::MakeReliefBySize("0.25", "5", "3");
    std::filesystem::create_directory(g_folder + "PROJECT");
    test::WriteRecord2DFile(g_folder + "PROJECT/RAMP1.PLI", {{11, 0, 1}, {10, 1, 0}});
    test::WriteRecordFile(g_folder + kParkingFile,
                          test::Joined({test::SquareContour(20, 20, 20), test::SquareContour(140, 30, 40)}));
    SetViewWindow(PlateRect);

    // Command 1727: ADD, then execute; the new ellipse is the dish of the defaults.
    ClickItem(160, 7);
    ClickItem(160, 14);
    CommandCode = kEllipseReliefCommand;
    EXPECT_TRUE(RunReliefCommand(kEllipseReliefCommand));
    ++g_checks;
    {
        const std::vector<int16_t> cells = test::ReadReliefCells(g_folder + kReliefWorkFile);
        EXPECT_EQ(RawAt(cells, 100, 50), 0) << "the dish's centre";
        EXPECT_GT(RawAt(cells, 101.25f, 50), 0) << "inside the dish's rim";
    }

    // The pattern fill on both squares: a window around them, the profile, OK.
    const int sx1 = test::ScreenXOf(10), sy1 = test::ScreenYOf(90);
    const int sx2 = test::ScreenXOf(190), sy2 = test::ScreenYOf(10);
    script::MoveMouse(sx1, sy1);
    script::MouseDown(script::Button::Left, sx1, sy1);
    script::MoveMouse(sx2, sy2, 1);
    script::MouseUp(script::Button::Left, sx2, sy2);
    script::MoveMouse(ItemX(), ItemY(144, 3));
    ClickItem(144, 3);
    script::Click(script::Button::Left, ScreenWidth - 26 * 3 - 11, GraphicArea.Y1 + 15 + 12);
    script::FileDialogAccept(WorkFolder + "PROJECT\\RAMP1.PLI");
    ClickItem(144, 19);
    RunPatternFillTool(1);
    ++g_checks;
    const std::vector<uint8_t> before = test::ReadFileBytes(g_folder + kReliefWorkFile);
    {
        const std::vector<int16_t> cells = test::ReadReliefCells(g_folder + kReliefWorkFile);
        const double zStep = test::ReadHeaderBytes(g_folder + kReliefWorkFile).ZStep;
        // Lines 10 mm apart from 5 mm below each square's top: y = 35 and 25 in the first.
        EXPECT_NEAR(RawAt(cells, 30, 35) * zStep, 1.0, 0.01) << "on a line of the first square";
        EXPECT_NEAR(RawAt(cells, 150, 65) * zStep, 1.0, 0.01) << "on a line of the second square";
        EXPECT_EQ(RawAt(cells, 30, 30), 0) << "between the lines";
        EXPECT_EQ(RawAt(cells, 60, 35), 0) << "outside the squares";
    }
    int fills = 0;
    for (const TVectorRecord& r : test::ReadRecordFile(g_folder + "Layer3.TMP"))
        if (r.Op == 11) ++fills;
    EXPECT_EQ(fills, 2) << "the ellipse's point and the squares joined into one object";

    CommandCode = kRecomputeReliefFunctionsCommand;
    EXPECT_TRUE(RunReliefCommand(kRecomputeReliefFunctionsCommand));
    ++g_checks;
    EXPECT_EQ(test::ReadFileBytes(g_folder + kReliefWorkFile), before);
}

class PatternFillSessionTest : public test::ProgramFolderTest {};

TEST_F(PatternFillSessionTest, AnEllipseAndAPatternFillAreRebuiltByteForByte) {
    g_folder = Folder();
    g_checks = 0;
    test::RunScriptedSession(Folder(), PlaySession);
    EXPECT_EQ(g_checks, 3);
}

}  // namespace
}  // namespace zevo
