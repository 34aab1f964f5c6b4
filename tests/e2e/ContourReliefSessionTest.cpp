// A whole-program session of the contour relief: the program starts with a plate of
// 200 x 100 mm; command 1715 makes a new relief of 0.25 mm cells on layer 3; two nested
// squares wait in "VekArZw.TMP". Command 1803 picks both with a window, chooses the
// profile (0,0)-(5,5) from the project folder and accepts; command 1731 then recomputes
// the list from the snapshot, and once more after the snapshot was removed. Each time
// "RELAR0.TMR" equals the first result byte for byte.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "core/GeneralSettings.h"
#include "core/ParamStore.h"
#include "core/ProgramState.h"
#include "core/ReliefSections.h"
#include "core/ScreenLayout.h"
#include "core/UndoStore.h"
#include "core/VectorChannels.h"
#include "core/WorkFiles.h"
#include "platform/MessageBox.h"
#include "platform/Script.h"
#include "relief/NewRelief.h"
#include "reliefmill/ReliefWorkspace.h"
#include "reliefmodel/PropertyStore.h"
#include "reliefmodel/ReliefFunctionList.h"
#include "reliefmodel/ReliefToolProtocol.h"
#include "relieftools/ContourReliefTool.h"
#include "shell/MainLoop.h"
#include "shell/Startup.h"
#include "support/ReliefSession.h"
#include "support/ReliefTestFiles.h"
#include "support/TestSupport.h"
#include "support/VectorFiles.h"
#include "support/ViewScreen.h"
#include "e2e/MenuSession.h"

namespace zevo {
namespace {

namespace script = platform::script;

std::string g_folder;
std::vector<uint8_t> g_before, g_first;
int g_checks = 0;

int ToolItemY(int item) { return GraphicArea.Y1 + kReliefToolDialogOffsetY + 24 + 4 + 21 * (item - 1) + 10; }
int ToolItemX() { return ScreenWidth - 60; }

void CheckFirstResult() {
    ++g_checks;
    g_first = test::ReadFileBytes(g_folder + kReliefWorkFile);
    const std::vector<int16_t> cells = test::ReadReliefCells(g_folder + kReliefWorkFile);
    ASSERT_EQ(cells.size(), 801u * 401u);
    // (30, 50) lies 10 mm inside the outer square and 10 mm from the inner one: the band
    // of 5 mm leaves it at 0; (22, 50) lies 2 mm in, (41, 50) 1 mm outside the inner square.
    auto at = [&](float x, float y) { return cells[(400 - static_cast<size_t>(y * 4)) * 801 + static_cast<size_t>(x * 4)]; };
    EXPECT_EQ(at(30, 50), 0);
    EXPECT_NEAR(at(22, 50) * 0.0004, 2.0, 0.3);
    EXPECT_NEAR(at(39, 50) * 0.0004, 1.0, 0.3);
    EXPECT_EQ(at(50, 50), 0) << "the inner square is a hole";
    EXPECT_TRUE(test::PosixFileExists(g_folder + "RO000001.TMR"));
    EXPECT_EQ(GetPropertyOpCode(1), kContourReliefOp);
    const std::vector<TVectorRecord> object = test::ReadRecordFile(g_folder + "Layer3.TMP");
    ASSERT_FALSE(object.empty());
    EXPECT_EQ(+object[0].Z, -1001.0f);
    EXPECT_TRUE(test::ReadRecordFile(g_folder + kParkingFile).empty());
}

void CheckSameAsFirst() {
    ++g_checks;
    EXPECT_EQ(test::ReadFileBytes(g_folder + kReliefWorkFile), g_first);
}

void PlaySession() {
    PlateRect = TWorldRect{0, 0.0f, 0.0f, 0, 200.0f, 100.0f};
    test::MakeReliefBySize("0.25", "5", "3");
    g_before = test::ReadFileBytes(g_folder + kReliefWorkFile);

    std::filesystem::create_directory(g_folder + "PROJECT");
    test::WriteRecord2DFile(g_folder + "PROJECT/RAMP5.PLI", {{11, 0, 0}, {10, 5, 5}});
    test::WriteRecordFile(g_folder + kParkingFile,
                          test::Joined({test::SquareContour(20, 20, 60), test::SquareContour(40, 40, 20)}));
    SetViewWindow(PlateRect);
    const int x1 = test::ScreenXOf(10), y1 = test::ScreenYOf(10);
    const int x2 = test::ScreenXOf(90), y2 = test::ScreenYOf(90);
    script::MoveMouse(x1, y1);
    script::MouseDown(script::Button::Left, x1, y1);
    script::MoveMouse(x2, y2, 1);
    script::MouseUp(script::Button::Left, x2, y2);
    script::MoveMouse(ToolItemX(), ToolItemY(1));
    script::Click(script::Button::Left, ToolItemX(), ToolItemY(1));
    // The profile chooser opens at the right edge; its "OEFFNEN" button takes a file of
    // the project folder.
    script::Click(script::Button::Left, ScreenWidth - 26 * 3 - 11, GraphicArea.Y1 + 15 + 12);
    script::FileDialogAccept(WorkFolder + "PROJECT\\RAMP5.PLI");
    script::Click(script::Button::Left, ToolItemX(), ToolItemY(12));
    CommandCode = kContourReliefCommand;
    RunReliefCommand(kContourReliefCommand);
    CheckFirstResult();

    // Each recompute starts from the relief as it was before the tool, so only the
    // recompute itself can bring the result back.
    CommandCode = kRecomputeReliefFunctionsCommand;
    test::WriteFileBytes(g_folder + kReliefWorkFile, g_before);
    EXPECT_TRUE(RunReliefCommand(kRecomputeReliefFunctionsCommand));
    CheckSameAsFirst();

    std::filesystem::remove(g_folder + "RO000001.TMR");
    test::WriteFileBytes(g_folder + kReliefWorkFile, g_before);
    EXPECT_TRUE(RunReliefCommand(kRecomputeReliefFunctionsCommand));
    CheckSameAsFirst();
}

class ContourReliefSessionTest : public test::ProgramFolderTest {};

TEST_F(ContourReliefSessionTest, ContourReliefIsRecomputedByteForByte) {
    g_folder = Folder();
    g_checks = 0;
    test::RunScriptedSession(Folder(), PlaySession);
    EXPECT_EQ(g_checks, 3);
}

}  // namespace
}  // namespace zevo
