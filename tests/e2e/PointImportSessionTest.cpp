// A whole-program session of a point import: relief command 3304 with a point text on a
// 0.5-mm grid chosen in the file selection; the options form and the new-relief dialog are
// accepted as proposed. The working relief then has 0.5-mm cells and each point's height
// (the highest Z of the file less the point's Z) in its cell, and the title names the file.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <string>
#include <vector>

#include "core/ProgramState.h"
#include "core/ReliefFiles.h"
#include "core/WorkFiles.h"
#include "e2e/MenuSession.h"
#include "formats/MeasuredPointImports.h"
#include "platform/MessageBox.h"
#include "platform/Script.h"
#include "platform/Window.h"
#include "reliefmill/ReliefWorkspace.h"
#include "shell/MainLoop.h"
#include "shell/Startup.h"
#include "support/ReliefTestFiles.h"
#include "support/TestSupport.h"

namespace zevo {
namespace {

namespace script = platform::script;

std::string g_folder;
bool g_ran = false;
TReliefHeader g_header{};
std::vector<int16_t> g_cells;

void PlaySession() {
    script::FileDialogAccept(g_folder + "points/GRID.XYZ");
    script::PressKey(platform::VK_F1);  // the options as stored
    script::PressKey(platform::VK_F1);  // the new relief as proposed
    CommandCode = kImportAsciiPointsCommand;
    g_ran = RunReliefCommand(kImportAsciiPointsCommand);
    g_header = test::ReadHeaderBytes(g_folder + kReliefWorkFile);
    g_cells = test::ReadReliefCells(g_folder + kReliefWorkFile);
}

class PointImportSessionTest : public test::ProgramFolderTest {};

TEST_F(PointImportSessionTest, APointTextOnAHalfMillimetreGridBecomesTheRelief) {
    g_folder = Folder();
    g_ran = false;
    std::filesystem::create_directories(Path("points"));
    // Rows of three points at Y 0, 0.5 and 1; Z = row + column / 10.
    std::string text;
    for (int row = 0; row < 3; ++row) {
        for (int col = 0; col < 3; ++col)
            text += std::to_string(col * 0.5) + " " + std::to_string(row * 0.5) + " " +
                    std::to_string(row + col / 10.0) + "\r\n";
        text += "NEWROW\r\n";
    }
    test::WriteFileText(Path("points/GRID.XYZ"), text);
    test::RunScriptedSession(Folder(), PlaySession);

    EXPECT_TRUE(g_ran);
    EXPECT_EQ(g_header.Title.str(), "Import ASCII: GRID.XYZ");
    EXPECT_FLOAT_EQ(+g_header.CellSizeX, 0.5f);
    EXPECT_FLOAT_EQ(+g_header.CellSizeY, 0.5f);
    ASSERT_EQ(+g_header.Columns, 3);
    ASSERT_EQ(+g_header.Rows, 3);
    ASSERT_EQ(g_cells.size(), 9u);
    const float zStep = g_header.ZStep;
    for (int fileRow = 0; fileRow < 3; ++fileRow)
        for (int col = 0; col < 3; ++col) {
            const int row = 2 - fileRow;  // the file holds the top row first
            const double height = 2.2 - (row + col / 10.0);
            EXPECT_EQ(g_cells[static_cast<size_t>(fileRow * 3 + col)], std::lround(height / zStep))
                << "row " << row << ", column " << col;
        }
}

}  // namespace
}  // namespace zevo
