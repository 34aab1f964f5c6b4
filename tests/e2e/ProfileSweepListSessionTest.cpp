// A whole-program session of the profile sweep and the order of the relief function list:
// the program starts with a plate of 200 x 100 mm; command 1715 makes a new relief of
// 0.25 mm cells on layer 3; two squares wait in "VekArZw.TMP". Command 1722 runs twice,
// each time on one square picked by a window, with the profile (0,0)-(5,5) chosen from the
// project folder and OK. Command 1733 picks the first square and moves it one back;
// command 1731 then rebuilds the relief in the new order. Both applications add to the
// relief, so the rebuilt relief equals the one before the swap byte for byte.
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
#include "reliefmodel/PropertyStore.h"
#include "reliefmodel/ReliefFunctionList.h"
#include "reliefmodel/ReliefListOrderDialog.h"
#include "reliefmodel/ReliefToolProtocol.h"
#include "relieftools/ProfileSweepTool.h"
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

constexpr int kAcceptItem = 18;

int ToolItemY(int item) { return GraphicArea.Y1 + kReliefToolDialogOffsetY + 24 + 4 + 21 * (item - 1) + 10; }
int OrderItemY(int item) { return GraphicArea.Y1 + 305 + 24 + 4 + 21 * (item - 1) + 10; }
int ItemX() { return ScreenWidth - 60; }

// A window around (x1, y1)-(x2, y2) mm.
void PickWindow(float x1, float y1, float x2, float y2) {
    const int sx1 = test::ScreenXOf(x1), sy1 = test::ScreenYOf(y1);
    const int sx2 = test::ScreenXOf(x2), sy2 = test::ScreenYOf(y2);
    script::MoveMouse(sx1, sy1);
    script::MouseDown(script::Button::Left, sx1, sy1);
    script::MoveMouse(sx2, sy2, 1);
    script::MouseUp(script::Button::Left, sx2, sy2);
}

void SweepOneSquare(float x1, float y1, float x2, float y2) {
    PickWindow(x1, y1, x2, y2);
    script::MoveMouse(ItemX(), ToolItemY(1));
    script::Click(script::Button::Left, ItemX(), ToolItemY(1));
    script::Click(script::Button::Left, ScreenWidth - 26 * 3 - 11, GraphicArea.Y1 + 15 + 12);
    script::FileDialogAccept(WorkFolder + "PROJECT\\RAMP5.PLI");
    script::Click(script::Button::Left, ItemX(), ToolItemY(kAcceptItem));
    CommandCode = kProfileSweepCommand;
    EXPECT_TRUE(RunReliefCommand(kProfileSweepCommand));
}

std::vector<float> StartTags() {
    std::vector<float> tags;
    for (const TVectorRecord& r : test::ReadRecordFile(g_folder + "Layer3.TMP"))
        if (r.Op == 11) tags.push_back(+r.Z);
    return tags;
}

void PlaySession() {
    PlateRect = TWorldRect{0, 0.0f, 0.0f, 0, 200.0f, 100.0f};
    test::MakeReliefBySize("0.25", "5", "3");
    const std::vector<uint8_t> flat = test::ReadFileBytes(g_folder + kReliefWorkFile);
    std::filesystem::create_directory(g_folder + "PROJECT");
    test::WriteRecord2DFile(g_folder + "PROJECT/RAMP5.PLI", {{11, 0, 0}, {10, 5, 5}});
    test::WriteRecordFile(g_folder + kParkingFile,
                          test::Joined({test::SquareContour(20, 20, 20), test::SquareContour(50, 30, 30)}));
    SetViewWindow(PlateRect);

    SweepOneSquare(15, 15, 45, 45);
    SweepOneSquare(45, 25, 85, 65);
    ++g_checks;
    const std::vector<uint8_t> beforeSwap = test::ReadFileBytes(g_folder + kReliefWorkFile);
    EXPECT_NE(beforeSwap, flat);
    ASSERT_EQ(StartTags(), (std::vector<float>{-1001, -1002}));
    {
        const std::vector<int16_t> cells = test::ReadReliefCells(g_folder + kReliefWorkFile);
        auto at = [&](float x, float y) { return cells[(400 - static_cast<size_t>(y * 4)) * 801 + static_cast<size_t>(x * 4)]; };
        EXPECT_NEAR(at(22, 30) * 0.0004, 2.0, 0.05) << "2 mm inside the first square";
        EXPECT_NEAR(at(65, 45) * 0.0004, 5.0, 0.05) << "the middle of the second square: the end height";
        EXPECT_EQ(at(5, 5), 0);
    }

    // Command 1733: a click on the first square, "one back", OK.
    const int px = test::ScreenXOf(30), py = test::ScreenYOf(20.3f);
    script::MoveMouse(px, py);
    script::Click(script::Button::Left, px, py);
    script::Click(script::Button::Left, ItemX(), OrderItemY(5));
    script::Click(script::Button::Left, ItemX(), OrderItemY(7));
    CommandCode = kReliefListOrderCommand;
    EXPECT_TRUE(RunReliefCommand(kReliefListOrderCommand));
    ++g_checks;
    EXPECT_EQ(StartTags(), (std::vector<float>{-1002, -1001}));
    int sweeps = 0;
    {
        const std::vector<uint8_t> store = test::ReadFileBytes(g_folder + "EIGENSCH.TMP");
        const std::string text(store.begin(), store.end());
        for (size_t at = text.find("SPIEGF "); at != std::string::npos; at = text.find("SPIEGF ", at + 1)) ++sweeps;
    }
    EXPECT_EQ(sweeps, 2);

    CommandCode = kRecomputeReliefFunctionsCommand;
    EXPECT_TRUE(RunReliefCommand(kRecomputeReliefFunctionsCommand));
    ++g_checks;
    EXPECT_EQ(test::ReadFileBytes(g_folder + kReliefWorkFile), beforeSwap);
}

class ProfileSweepListSessionTest : public test::ProgramFolderTest {};

TEST_F(ProfileSweepListSessionTest, TwoSweepsSwappedInTheListRebuildTheSameRelief) {
    g_folder = Folder();
    g_checks = 0;
    test::RunScriptedSession(Folder(), PlaySession);
    EXPECT_EQ(g_checks, 3);
}

}  // namespace
}  // namespace zevo
