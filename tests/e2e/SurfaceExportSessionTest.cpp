// A whole-program session of the surface export: relief command 3310 opens the full
// relief export menu, its item 2 ("STL (CAD)") asks for the file in the file selection
// and for the tolerance in the step dialog (typed, ended with Enter); admesh then reads
// the binary STL with the facet count of the tiling.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "core/ProgramState.h"
#include "core/WorkFiles.h"
#include "e2e/MenuSession.h"
#include "exchange/ReliefFileMenus.h"
#include "platform/Script.h"
#include "reliefmill/ReliefWorkspace.h"
#include "support/ExternalTool.h"
#include "support/ReliefTestFiles.h"
#include "support/TestSupport.h"

namespace zevo {
namespace {

namespace script = platform::script;

std::string g_folder;
bool g_ran = false;
std::vector<std::string> g_menuItems;

void PlaySession() {
    ReliefFileMenuTestSeam = [](TChoiceMenu& menu) {
        g_menuItems.push_back(menu.Items[1].str());
        menu.Choice = 2;
    };
    script::FileDialogAccept(g_folder + "FLAT.STL");
    script::TypeText("0.02");
    script::TypeChar('\r');
    CommandCode = 3310;
    g_ran = RunReliefCommand(3310);
    ReliefFileMenuTestSeam = nullptr;
}

class SurfaceExportSessionTest : public test::ProgramFolderTest {};

TEST_F(SurfaceExportSessionTest, TheStlOfTheExportMenuIsReadByAdmesh) {
    g_folder = Folder();
    g_ran = false;
    g_menuItems.clear();
    test::WriteReliefFile(Path(kReliefWorkFile), test::Relief16Header(40, 70, 0, 100),
                          std::vector<int16_t>(40 * 70, 25));
    test::RunScriptedSession(Folder(), PlaySession);

    EXPECT_TRUE(g_ran);
    EXPECT_EQ(g_menuItems, std::vector<std::string>{"STL (CAD)"});
    ASSERT_TRUE(test::PosixFileExists(Path("FLAT.STL")));
    EXPECT_EQ(test::ReadFileBytes(Path("FLAT.STL")).size(), 6084u);
    const test::ToolRun run = test::RunTool({"admesh", "-e", Path("FLAT.STL")});
    ASSERT_EQ(run.exitCode, 0) << run.output;
    const size_t at = run.output.find("Number of facets");
    ASSERT_NE(at, std::string::npos) << run.output;
    EXPECT_EQ(std::atoi(run.output.c_str() + run.output.find(':', at) + 1), 120) << run.output;
}

}  // namespace
}  // namespace zevo
