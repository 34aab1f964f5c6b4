// A whole-program session of the layer insert and the gradient relief: the program starts
// with a plate of 200 x 100 mm; command 1715 makes a new relief of 0.25 mm cells on layer 2,
// where command 1803 puts a contour relief into a square. The relief is made flat again and
// layer 3 becomes the relief layer: command 1804 inserts layer 2 (its default source) and
// command 1728 fills a second square with a gradient from its lower left corner, both
// through the relief-command entry. Command 1731 then recomputes layer 3 from a flat relief:
// "RELAR0.TMR" equals the first result byte for byte.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "core/GeneralSettings.h"
#include "core/ProgramState.h"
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
#include "reliefpatterns/GradientReliefTool.h"
#include "relieftools/ContourReliefTool.h"
#include "relieftools/LayerInsertTool.h"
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
std::vector<uint8_t> g_flat, g_first;
int g_checks = 0;

int ToolItemY(int item) { return GraphicArea.Y1 + kReliefToolDialogOffsetY + 24 + 4 + 21 * (item - 1) + 10; }
int ToolItemX() { return ScreenWidth - 60; }

void ClickItem(int item) {
    script::MoveMouse(ToolItemX(), ToolItemY(item));
    script::Click(script::Button::Left, ToolItemX(), ToolItemY(item));
}

// A window over the world rectangle picks the objects waiting in "VekArZw.TMP".
void PickWindow(float x1, float y1, float x2, float y2) {
    const int sx1 = test::ScreenXOf(x1), sy1 = test::ScreenYOf(y1);
    const int sx2 = test::ScreenXOf(x2), sy2 = test::ScreenYOf(y2);
    script::MoveMouse(sx1, sy1);
    script::MouseDown(script::Button::Left, sx1, sy1);
    script::MoveMouse(sx2, sy2, 1);
    script::MouseUp(script::Button::Left, sx2, sy2);
}

int16_t At(const std::vector<int16_t>& cells, float x, float y) {
    return cells[(400 - static_cast<size_t>(y * 4)) * 801 + static_cast<size_t>(x * 4)];
}

void CheckFirstResult() {
    ++g_checks;
    g_first = test::ReadFileBytes(g_folder + kReliefWorkFile);
    const std::vector<int16_t> cells = test::ReadReliefCells(g_folder + kReliefWorkFile);
    ASSERT_EQ(cells.size(), 801u * 401u);
    EXPECT_GT(At(cells, 22, 50), 0) << "layer 2's contour relief, inserted";
    EXPECT_GT(At(cells, 121, 21), 0) << "the gradient near its reference corner";
    EXPECT_GT(At(cells, 121, 21), At(cells, 150, 50)) << "falling away from the corner";
    EXPECT_EQ(At(cells, 100, 90), 0);
    EXPECT_EQ(ReliefObjectLayer, 3);
    EXPECT_EQ(GetPropertyOpCode(2), kLayerInsertOp);
    EXPECT_EQ(GetPropertyOpCode(3), kGradientReliefOp);
}

void CheckSameAsFirst() {
    ++g_checks;
    EXPECT_EQ(test::ReadFileBytes(g_folder + kReliefWorkFile), g_first);
}

void PlaySession() {
    PlateRect = TWorldRect{0, 0.0f, 0.0f, 0, 200.0f, 100.0f};
    test::MakeReliefBySize("0.25", "5", "2");
    g_flat = test::ReadFileBytes(g_folder + kReliefWorkFile);
    SetViewWindow(PlateRect);

    // Layer 2: a contour relief in a square.
    std::filesystem::create_directory(g_folder + "PROJECT");
    test::WriteRecord2DFile(g_folder + "PROJECT/RAMP5.PLI", {{11, 0, 0}, {10, 5, 5}});
    test::WriteRecordFile(g_folder + kParkingFile, test::SquareContour(20, 20, 60));
    PickWindow(10, 10, 90, 90);
    ClickItem(1);
    script::Click(script::Button::Left, ScreenWidth - 26 * 3 - 11, GraphicArea.Y1 + 15 + 12);
    script::FileDialogAccept(WorkFolder + "PROJECT\\RAMP5.PLI");
    ClickItem(12);
    CommandCode = kContourReliefCommand;
    RunReliefCommand(kContourReliefCommand);

    // Layer 3 from a flat relief: the insert of layer 2, then the gradient.
    test::WriteFileBytes(g_folder + kReliefWorkFile, g_flat);
    SelectCurrentLayer(3, false);
    ClickItem(13);
    CommandCode = kLayerInsertCommand;
    EXPECT_TRUE(RunReliefCommand(kLayerInsertCommand));

    test::WriteRecordFile(g_folder + kParkingFile, test::SquareContour(120, 20, 60));
    PickWindow(110, 10, 190, 90);
    ClickItem(3);
    script::MoveMouse(test::ScreenXOf(120), test::ScreenYOf(20));
    script::Click(script::Button::Left, test::ScreenXOf(120), test::ScreenYOf(20));
    ClickItem(13);
    CommandCode = kGradientReliefCommand;
    EXPECT_TRUE(RunReliefCommand(kGradientReliefCommand));
    CheckFirstResult();

    CommandCode = kRecomputeReliefFunctionsCommand;
    test::WriteFileBytes(g_folder + kReliefWorkFile, g_flat);
    EXPECT_TRUE(RunReliefCommand(kRecomputeReliefFunctionsCommand));
    CheckSameAsFirst();
}

class LayerInsertSessionTest : public test::ProgramFolderTest {};

TEST_F(LayerInsertSessionTest, AnInsertedLayerAndAGradientAreRecomputedByteForByte) {
    g_folder = Folder();
    g_checks = 0;
    test::RunScriptedSession(Folder(), PlaySession);
    EXPECT_EQ(g_checks, 2);
}

}  // namespace
}  // namespace zevo
