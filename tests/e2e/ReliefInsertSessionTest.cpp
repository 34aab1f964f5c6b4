// A whole-program session of the relief insert: the program starts with a plate of
// 200 x 100 mm; relief command 1715 makes a flat working relief of 0.25 mm cells (relief
// objects layer 3); relief command 1769 inserts a fixture relief of 0.5 mm cells chosen in
// the file selection, the menu driven by the pointer and Enter: move in X with 10 typed,
// execute. Then the relief is raised where the fixture's bump lands, "EIGENSCH.TMP" holds
// the RELIEF line of property 1, the relief objects layer the five outline records tagged
// with it; with the saved result deleted and the relief put back as it was before, the
// recompute of the relief function list (command 1731) gives the same working file.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "core/MainWindow.h"
#include "core/ProgramState.h"
#include "core/ScreenLayout.h"
#include "core/WorkFiles.h"
#include "platform/MessageBox.h"
#include "platform/Script.h"
#include "platform/Window.h"
#include "reliefmill/ReliefWorkspace.h"
#include "reliefmodel/ReliefFunctionList.h"
#include "relieftools/ReliefInsertTool.h"
#include "shell/MainLoop.h"
#include "shell/Startup.h"
#include "support/ReliefSession.h"
#include "support/ReliefTestFiles.h"
#include "support/TestSupport.h"
#include "support/VectorFiles.h"

namespace zevo {
namespace {

namespace script = platform::script;

std::string g_folder;
bool g_checked = false, g_ran = false;
constexpr const char* kBeforeInsert = "BEFORE.TMR";
constexpr const char* kFixture = "INSERT.HRL";

// 9 x 5 cells of 0.5 mm (4 x 2 mm), raw 0 around a plateau of raw 100 (1 mm at ZStep 0.01).
void WriteFixture() {
    std::vector<int16_t> cells(45, 0);
    for (int r = 1; r <= 3; ++r)
        for (int c = 2; c <= 6; ++c) cells[static_cast<size_t>(r * 9 + c)] = 100;
    TReliefHeader h = test::Relief16Header(5, 9, 0, 100);
    h.CellSizeX = h.CellSizeY = 0.5f;
    test::WriteReliefFile(g_folder + kFixture, h, cells);
}

void ChooseItem(int item) {
    // The menu stands at the right edge, 160 pixels below the graphics area, with a caption.
    script::MoveMouse(ScreenWidth - 20, GraphicArea.Y1 + 160 + 24 + 4 + 21 * (item - 1) + 10);
    script::TypeChar('\r');
}

void CheckAndRecompute() {
    g_checked = true;
    const std::string relief = g_folder + kReliefWorkFile;
    const TReliefHeader h = test::ReadHeaderBytes(relief);
    ASSERT_EQ(+h.Columns, 801);
    const std::vector<int16_t> cells = test::ReadReliefCells(relief);
    // The plateau's middle (fixture x 2 mm, y 1 mm) lands at (12, 1): column 48, row 4
    // from the bottom, raised by 1 mm (the combination adds).
    EXPECT_EQ(cells[static_cast<size_t>(h.Rows - 1 - 4) * 801 + 48], static_cast<int16_t>(1.0f / h.ZStep + 0.5f));
    EXPECT_EQ(cells[static_cast<size_t>(h.Rows - 1 - 4) * 801 + 20], 0);  // left of the placement

    const std::string store = test::ReadFileText(g_folder + kPropertyFile);
    EXPECT_NE(store.find("#000001\r\n"), std::string::npos) << store;
    // The file lies outside the project folder: its whole name is kept.
    EXPECT_NE(store.find("RELIEF \""), std::string::npos) << store;
    EXPECT_NE(store.find("\\INSERT.HRL\" 10 0 0 1 1 1 0 4 0\r\n"), std::string::npos) << store;
    const std::vector<TVectorRecord> objects = test::ReadRecordFile(g_folder + "Layer3.TMP");
    ASSERT_EQ(objects.size(), 5u);
    EXPECT_EQ(+objects[0].Z, -1001.0f);
    EXPECT_FLOAT_EQ(+objects[2].X, 14.0f);
    EXPECT_FLOAT_EQ(+objects[2].Y, 2.0f);

    const std::vector<uint8_t> applied = test::ReadFileBytes(relief);
    std::remove((g_folder + "RO000001.TMR").c_str());
    test::WriteFileBytes(relief, test::ReadFileBytes(g_folder + kBeforeInsert));
    CommandCode = kRecomputeReliefFunctionsCommand;
    EXPECT_TRUE(RunReliefCommand(kRecomputeReliefFunctionsCommand));
    EXPECT_TRUE(test::ReadFileBytes(relief) == applied) << "the recompute differs from the insert";
    EXPECT_FALSE(test::PosixFileExists(g_folder + "RELAR2.TMR"));
}

void PlaySession() {
    PlateRect.X1 = 0;
    PlateRect.Y1 = 0;
    PlateRect.X2 = 200;
    PlateRect.Y2 = 100;
    if (!test::MakeReliefBySize("0.25", "5", "3")) return;
    test::WriteFileBytes(g_folder + kBeforeInsert, test::ReadFileBytes(g_folder + kReliefWorkFile));
    WriteFixture();

    script::FileDialogAccept(g_folder + kFixture);
    ChooseItem(2);  // move in X
    script::TypeText("10");
    script::TypeChar('\r');
    ChooseItem(17);  // execute
    CommandCode = kInsertReliefCommand;
    g_ran = RunReliefCommand(kInsertReliefCommand);
    script::Check(CheckAndRecompute);
}

class ReliefInsertSessionTest : public test::ProgramFolderTest {};

TEST_F(ReliefInsertSessionTest, AnInsertedReliefIsStoredAndRecomputedAlike) {
    g_folder = Folder();
    g_checked = g_ran = false;
    script::SetDeliverOnWait(true);
    ShowStartScreenTestSeam = PlaySession;
    script::PushBoxAnswer(platform::IDOK);  // the installation is not complete yet
    script::EditorClose();                  // and its report is closed
    std::string exhausted;
    try {
        Zevo7(Folder(), {});
    } catch (const script::ScriptExhausted& e) {
        exhausted = e.what();
    }
    EXPECT_TRUE(g_ran);
    std::string boxes;
    for (const auto& b : script::BoxesShown()) boxes += " [" + b.text + "]";
    EXPECT_TRUE(g_checked) << exhausted << boxes;
}

}  // namespace
}  // namespace zevo
