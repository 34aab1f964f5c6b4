// A whole-program session of the .RLF exchange: relief command 3301 imports the fixture
// "WAVE.RLF" (written by tests/fixtures/rlf/make_rlf.py) chosen in the file selection,
// relief command 1750 shows the raster panel of the imported relief until a right click,
// and relief command 3302 exports the working relief under a new name chosen in the
// file selection. numpy then reads the export: its header fields from byte 9 to 36 and its
// padded rows equal the fixture's.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "core/ProgramState.h"
#include "core/ReliefFiles.h"
#include "core/WorkFiles.h"
#include "e2e/MenuSession.h"
#include "platform/MessageBox.h"
#include "platform/Script.h"
#include "reliefmill/ReliefWorkspace.h"
#include "reliefformats/ReliefRasterPanel.h"
#include "reliefformats/RlfRelief.h"
#include "shell/MainLoop.h"
#include "shell/Startup.h"
#include "support/ExternalTool.h"
#include "support/ReliefTestFiles.h"
#include "support/TestSupport.h"

namespace zevo {
namespace {

namespace script = platform::script;

std::string g_folder;
bool g_imported = false, g_panelShown = false, g_exported = false;
TReliefHeader g_header{};
std::vector<std::string> g_panelFile;

void PlaySession() {
    const std::string folder = g_folder + "lang/";
    script::FileDialogAccept(folder + "WAVE.RLF");
    CommandCode = kImportRlfCommand;
    g_imported = RunReliefCommand(kImportRlfCommand);
    g_header = test::ReadHeaderBytes(g_folder + kReliefWorkFile);

    // The panel waits: the check runs at its first wait, the right click closes it.
    script::Check([] {
        g_panelShown = ReliefPanelRecord != nullptr;
        if (g_panelShown) g_panelFile.push_back(ReliefPanelRecord->FileName.str());
    });
    script::Click(script::Button::Right, 300, 300);
    CommandCode = kReliefRasterInfoCommand;
    RunReliefCommand(kReliefRasterInfoCommand);

    script::FileDialogAccept(folder + "COPY.RLF");
    CommandCode = kExportRlfCommand;
    g_exported = RunReliefCommand(kExportRlfCommand);
}

class RlfReliefSessionTest : public test::ProgramFolderTest {};

TEST_F(RlfReliefSessionTest, AnRlfFileIsImportedShownAndExportedAgain) {
    g_folder = Folder();
    g_imported = g_panelShown = g_exported = false;
    g_panelFile.clear();
    std::filesystem::create_directories(Path("lang"));
    std::filesystem::copy_file(test::FixturePath("rlf/WAVE.RLF"), Path("lang/WAVE.RLF"));
    test::RunScriptedSession(Folder(), PlaySession);

    EXPECT_TRUE(g_imported);
    EXPECT_EQ(+g_header.Rows, 5);
    EXPECT_EQ(+g_header.Columns, 13);
    EXPECT_EQ(+g_header.MinRaw, 0);
    EXPECT_EQ(+g_header.MaxRaw, 600);
    EXPECT_EQ(g_header.Title.str(), "LANG Relief WAVE");
    EXPECT_TRUE(g_panelShown);
    EXPECT_EQ(g_panelFile, std::vector<std::string>{"RELAR0.TMR"});
    EXPECT_EQ(ReliefPanelRecord, nullptr);
    EXPECT_TRUE(g_exported);
    ASSERT_TRUE(test::PosixFileExists(Path("lang/COPY.RLF")));

    const std::string script =
        "import sys, numpy\n"
        "a = numpy.fromfile(sys.argv[1], numpy.uint8)\n"
        "b = numpy.fromfile(sys.argv[2], numpy.uint8)\n"
        "assert a.size == b.size, (a.size, b.size)\n"
        "assert (a[9:37] == b[9:37]).all(), (a[9:37], b[9:37])\n"
        "rows = numpy.frombuffer(a[128:].tobytes(), '<i2')\n"
        "back = numpy.frombuffer(b[128:].tobytes(), '<i2')\n"
        "assert numpy.array_equal(rows, back)\n"
        "print('equal', rows.size)\n";
    const test::ToolRun run =
        test::RunTool({test::SystemPython(), "-c", script, Path("lang/WAVE.RLF"), Path("lang/COPY.RLF")});
    EXPECT_EQ(run.exitCode, 0) << run.output;
    EXPECT_EQ(run.output, "equal 80\n");
}

}  // namespace
}  // namespace zevo
