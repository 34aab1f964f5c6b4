// A whole-program session of the picture commands of the relief: command 3306 imports the
// grey 8-bit BMP "grey-0-255.bmp" (16 x 16 pixels, values 0 .. 255, 28.35 pixels per cm)
// chosen in the file selection into the working relief (the relief it replaces becomes the
// relief undo copy, and a warning says so), the size panel that follows is
// answered with a width of 100 mm (proportional: the depth and the height range follow),
// and command 1766 exports the working relief as a BMP under a name chosen in the file
// selection. Pillow then reads both pictures: the export has the fixture's size and every
// pixel's grey value.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "core/CodePage.h"
#include "core/Messages.h"
#include "core/ProgramState.h"
#include "core/ReliefFiles.h"
#include "core/ReliefWorkFiles.h"
#include "core/WorkFiles.h"
#include "e2e/MenuSession.h"
#include "platform/MessageBox.h"
#include "platform/Script.h"
#include "platform/Window.h"
#include "reliefmill/ReliefWorkspace.h"
#include "reliefformats/PictureCommands.h"
#include "shell/MainLoop.h"
#include "shell/ReliefNavigator.h"
#include "shell/Startup.h"
#include "support/ExternalTool.h"
#include "support/ReliefTestFiles.h"
#include "support/TestSupport.h"

namespace zevo {
namespace {

namespace script = platform::script;

std::string g_folder;
bool g_imported = false, g_exported = false;
TReliefHeader g_header{};
std::vector<int16_t> g_cells;

std::vector<uint8_t> g_oldRelief, g_backup;

void PlaySession() {
    const std::string folder = g_folder + "pictures/";
    // The relief the picture replaces: kept as the relief undo copy, and the user is told.
    test::WriteReliefFile(g_folder + kReliefWorkFile, test::Relief16Header(2, 2), {1, 2, 3, 4});
    g_oldRelief = test::ReadFileBytes(g_folder + kReliefWorkFile);
    script::PushBoxAnswer(platform::IDOK);
    script::FileDialogAccept(folder + "GREY.BMP");
    // The size panel: the proportional field stays yes, the width becomes 100 mm, OK (F1).
    script::TypeChar('\r');
    script::TypeText("100");
    script::TypeChar('\r');
    script::PressKey(platform::VK_F1);
    CommandCode = 3306;
    g_imported = ImportReliefSource(false);
    g_header = test::ReadHeaderBytes(g_folder + kReliefWorkFile);
    g_cells = test::ReadReliefCells(g_folder + kReliefWorkFile);
    g_backup = test::ReadFileBytes(g_folder + kReliefWorkBackupFile);

    script::FileDialogAccept(folder + "BACK.BMP");
    CommandCode = kExportBmpCommand;
    g_exported = RunReliefCommand(kExportBmpCommand);
}

class PictureReliefSessionTest : public test::ProgramFolderTest {};

TEST_F(PictureReliefSessionTest, AGreyBmpBecomesTheReliefAndComesBackAsTheSamePicture) {
    g_folder = Folder();
    g_imported = g_exported = false;
    g_cells.clear();
    std::filesystem::create_directories(Path("pictures"));
    std::filesystem::copy_file(test::FixturePath("reliefpictures/grey-0-255.bmp"), Path("pictures/GREY.BMP"));
    test::RunScriptedSession(Folder(), PlaySession);

    EXPECT_TRUE(g_imported);
    EXPECT_EQ(g_backup, g_oldRelief);
    const std::string told =
        DosTextToAnsi(GetMessageText(kMsgReliefPutAside, -39) + "\r\n" + GetMessageText(kMsgReliefPutAsideUndo, -39));
    EXPECT_EQ(std::count_if(script::BoxesShown().begin(), script::BoxesShown().end(),
                            [&](const script::ShownBox& b) { return b.text == told; }),
              1);
    EXPECT_EQ(+g_header.Rows, 16);
    EXPECT_EQ(+g_header.Columns, 16);
    EXPECT_EQ(+g_header.MinRaw, 0);
    EXPECT_EQ(+g_header.MaxRaw, 255);
    // 15 cell steps of 0.352734 mm become 100 mm; depth and height range grow alike.
    const double factor = 100.0 / (15 * 0.352734);
    EXPECT_NEAR(g_header.CellSizeX, 100.0 / 15.0, 1e-4);
    EXPECT_NEAR(g_header.CellSizeY, 100.0 / 15.0, 1e-3);
    EXPECT_NEAR(g_header.ZStep, 0.02 * factor, 1e-4);
    ASSERT_EQ(g_cells.size(), 256u);
    for (int i = 0; i < 256; ++i) EXPECT_EQ(g_cells[static_cast<size_t>(i)], i) << i;
    EXPECT_TRUE(g_exported);
    ASSERT_TRUE(test::PosixFileExists(Path("pictures/BACK.BMP")));

    const std::string code =
        "import sys\nfrom PIL import Image\n"
        "a = Image.open(sys.argv[1]).convert('L')\nb = Image.open(sys.argv[2]).convert('L')\n"
        "assert a.size == b.size, (a.size, b.size)\n"
        "assert list(a.getdata()) == list(b.getdata())\n"
        "print('equal', a.size, b.info.get('dpi'))\n";
    const test::ToolRun run =
        test::RunTool({test::SystemPython(), "-c", code, Path("pictures/GREY.BMP"), Path("pictures/BACK.BMP")});
    EXPECT_EQ(run.exitCode, 0) << run.output;
    EXPECT_EQ(run.output.substr(0, 15), "equal (16, 16) ");
}

}  // namespace
}  // namespace zevo
