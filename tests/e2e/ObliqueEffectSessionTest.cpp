// A whole-program session of the oblique plane and the Effect3D tool: the program starts
// with a plate of 200 x 100 mm; command 1715 makes a new relief of 0.25 mm cells on layer
// 3; two squares wait in "VekArZw.TMP". Command 1721 picks the first square by a window,
// gives P3 the height 2 and accepts the three-point plane; command 1805 picks the second
// square, switches the body to walls and face and accepts. Command 1731 then rebuilds the
// relief from the function list, which gives "RELAR0.TMR" back byte for byte.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/ProgramState.h"
#include "core/ScreenLayout.h"
#include "core/WorkFiles.h"
#include "platform/MessageBox.h"
#include "platform/Script.h"
#include "reliefmill/ReliefWorkspace.h"
#include "reliefmodel/ReliefFunctionList.h"
#include "reliefpatterns/Effect3DTool.h"
#include "relieftools/ObliquePlaneTool.h"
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

// Both tools' dialogs stand 32 pixels below the top of the graphics area.
int ItemY(int item) { return GraphicArea.Y1 + 32 + 24 + 4 + 21 * (item - 1) + 10; }
int ItemX() { return ScreenWidth - 60; }
void ClickItem(int item) {
    script::MoveMouse(ItemX(), ItemY(item));
    script::Click(script::Button::Left, ItemX(), ItemY(item));
}

void PickWindow(float x1, float y1, float x2, float y2) {
    const int sx1 = test::ScreenXOf(x1), sy1 = test::ScreenYOf(y1);
    const int sx2 = test::ScreenXOf(x2), sy2 = test::ScreenYOf(y2);
    script::MoveMouse(sx1, sy1);
    script::MouseDown(script::Button::Left, sx1, sy1);
    script::MoveMouse(sx2, sy2, 1);
    script::MouseUp(script::Button::Left, sx2, sy2);
}

std::vector<int16_t> Cells() { return test::ReadReliefCells(g_folder + kReliefWorkFile); }
int16_t At(const std::vector<int16_t>& cells, float x, float y) {
    return cells[(400 - static_cast<size_t>(y * 4)) * 801 + static_cast<size_t>(x * 4)];
}

void PlaySession() {
    PlateRect = TWorldRect{0, 0.0f, 0.0f, 0, 200.0f, 100.0f};
    test::MakeReliefBySize("0.25", "5", "3");
    test::WriteRecordFile(g_folder + kParkingFile,
                          test::Joined({test::SquareContour(20, 20, 40), test::SquareContour(110, 30, 40)}));
    SetViewWindow(PlateRect);

    // The plane: P1 (20, 60) and P2 (60, 60) at 0, P3 (20, 20) at 2 mm.
    PickWindow(15, 15, 65, 65);
    ClickItem(6);
    script::TypeText("2");
    script::TypeChar('\r');
    ClickItem(19);
    CommandCode = kObliquePlane3Command;
    EXPECT_TRUE(RunReliefCommand(kObliquePlane3Command));

    // The body: walls and face, the default view.
    PickWindow(105, 25, 155, 75);
    ClickItem(1);
    ClickItem(13);
    CommandCode = kEffect3DCommand;
    EXPECT_TRUE(RunReliefCommand(kEffect3DCommand));

    ++g_checks;
    const std::vector<uint8_t> first = test::ReadFileBytes(g_folder + kReliefWorkFile);
    {
        const std::vector<int16_t> cells = Cells();
        EXPECT_NEAR(At(cells, 22, 22) * 0.0004, 1.9, 0.05) << "near P3 the plane is almost 2 mm high";
        EXPECT_NEAR(At(cells, 40, 40) * 0.0004, 1.0, 0.05);
        EXPECT_GT(At(cells, 130, 50), 0) << "the body's face";
        EXPECT_EQ(At(cells, 80, 80), 0);
    }
    CommandCode = kRecomputeReliefFunctionsCommand;
    EXPECT_TRUE(RunReliefCommand(kRecomputeReliefFunctionsCommand));
    ++g_checks;
    EXPECT_EQ(test::ReadFileBytes(g_folder + kReliefWorkFile), first);
}

class ObliqueEffectSessionTest : public test::ProgramFolderTest {};

TEST_F(ObliqueEffectSessionTest, APlaneAndABodyRecomputedFromTheListGiveTheSameRelief) {
    g_folder = Folder();
    g_checks = 0;
    test::RunScriptedSession(Folder(), PlaySession);
    EXPECT_EQ(g_checks, 2);
}

}  // namespace
}  // namespace zevo
