// A whole-program session of the picture commands of the relief: command 3306 imports the
// grey 8-bit BMP "grey-0-255.bmp" (16 x 16 pixels, values 0 .. 255, 28.35 pixels per cm)
// chosen in the file selection into the working relief (the relief it replaces becomes the
// relief undo copy, and a warning says so), the size panel that follows is
// answered with a width of 100 mm (proportional: the depth and the height range follow),
// and command 1766 exports the working relief as a BMP under a name chosen in the file
// selection. Pillow then reads both pictures: the export has the fixture's size and every
// pixel's grey value.
// A second session imports a colour JPEG of 240 x 400 pixels through the side menu
// (Extras, Relief, Relief-Datei, Bild importieren): the working relief holds, cell for
// cell, 30 R + 59 G + 11 B of each pixel as Pillow decodes the photo, with its range in the
// header. The photo has more batches of rows than the import converts ahead of its writer.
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

// ---- A colour JPEG through the menu ----------------------------------------------------------

std::vector<std::string> g_steps;

// Lines of the side-menu blocks: "Relief" in the Extras block, "Relief-Datei" in the relief
// menu (block 44, no caption line), "Bild importieren" in the relief file menu (block 45).
constexpr int kReliefItem = 8;
constexpr int kReliefFileItem = 0;
constexpr int kImportPictureItem = 9;

void PlayJpegImport() {
    test::WriteReliefFile(g_folder + kReliefWorkFile, test::Relief16Header(2, 2), {1, 2, 3, 4});
    script::TypeAltChar('x');  // the Extras block in the side menu
    test::ClickSideMenuLine(g_steps, kReliefItem, 9944);
    test::ClickSideMenuLine(g_steps, kReliefFileItem, 9945);
    script::Check([] {
        script::PushBoxAnswer(platform::IDOK);  // the working relief is put aside
        script::FileDialogAccept(g_folder + "pictures/PHOTO.JPG");
    });
    test::ClickSideMenuLine(g_steps, kImportPictureItem, 3306);
    // The size panel: the proportional field stays yes, the width becomes 100 mm, OK (F1).
    script::TypeChar('\r');
    script::TypeText("100");
    script::TypeChar('\r');
    script::PressKey(platform::VK_F1);
    script::Check([] {
        g_header = test::ReadHeaderBytes(g_folder + kReliefWorkFile);
        g_cells = test::ReadReliefCells(g_folder + kReliefWorkFile);
    });
}

class PictureReliefMenuSessionTest : public test::MenuSessionTest {};

TEST_F(PictureReliefMenuSessionTest, AColourJpegFromTheMenuHoldsTheGreyOfEachPixelAsPillowDecodesIt) {
    g_folder = Folder();
    g_steps.clear();
    g_cells.clear();
    std::filesystem::create_directories(Path("pictures"));
    static const char* kMake = R"PY(
import sys, math
from PIL import Image
w, h = 240, 400
im = Image.new('RGB', (w, h))
im.putdata([(int(127 + 120 * math.sin(x * 0.05 + y * 0.02)), (x * 3 + y) % 256, int(127 + 120 * math.cos(y * 0.03)))
            for y in range(h) for x in range(w)])
im.save(sys.argv[1], quality=90)
)PY";
    const test::ToolRun made = test::RunTool({test::SystemPython(), "-c", kMake, Path("pictures/PHOTO.JPG")});
    ASSERT_EQ(made.exitCode, 0) << made.output;
    RunSession(PlayJpegImport);

    EXPECT_EQ(g_steps, (std::vector<std::string>{"menu 9944", "menu 9945", "menu 3306"}));
    EXPECT_EQ(+g_header.Columns, 240);
    EXPECT_EQ(+g_header.Rows, 400);
    ASSERT_EQ(g_cells.size(), 240u * 400u);
    test::WriteFileBytes(Path("cells.raw"), std::vector<uint8_t>(reinterpret_cast<const uint8_t*>(g_cells.data()),
                                                                 reinterpret_cast<const uint8_t*>(g_cells.data()) +
                                                                     g_cells.size() * sizeof(int16_t)));
    static const char* kCompare = R"PY(
import sys, struct
from PIL import Image
im = Image.open(sys.argv[1])
w, h = im.size
grey = [30 * r + 59 * g + 11 * b for (r, g, b) in im.convert('RGB').getdata()]
raw = open(sys.argv[2], 'rb').read()
assert len(raw) == 2 * w * h, len(raw)
cells = struct.unpack('<%dh' % (w * h), raw)
differ = sum(1 for a, b in zip(cells, grey) if a != b)
print('differ', differ, 'range', min(grey), max(grey))
)PY";
    const test::ToolRun run =
        test::RunTool({test::SystemPython(), "-c", kCompare, Path("pictures/PHOTO.JPG"), Path("cells.raw")});
    ASSERT_EQ(run.exitCode, 0) << run.output;
    const int32_t minRaw = g_header.MinRaw, maxRaw = g_header.MaxRaw;  // packed: copied
    EXPECT_EQ(run.output, "differ 0 range " + std::to_string(minRaw) + " " + std::to_string(maxRaw) + "\n");
}

}  // namespace
}  // namespace zevo
