// A whole-program session of relief milling: the program starts with a relief of a dome
// (radius 20 mm, cells of 0.2 mm) as its working file and a square boundary contour round
// it in "VekArZw.TMP". Relief command 1757 runs through the relief command entry; in the
// pass dialog the user types the tool of the first pass (clearing 'A') and of the finishing
// pass (contour-guided 'G') and accepts. "PLayer2.TMP" and "PLayer0.TMP" then begin with
// the tool headers of those tools and hold paths behind them. Relief command 9926 collects
// them and hands them to the export: the user picks DIN/ISO in the export menu, the
// controller of dialect 0 and a file name; LinuxCNC's interpreter runs the program with
// both tools. With an ellipse record as the boundary the passes run inside the ellipse.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "core/GeneralSettings.h"
#include "core/NcFileExtensions.h"
#include "core/NcParamBlock.h"
#include "core/ParamStore.h"
#include "core/ProgramState.h"
#include "core/WorkFiles.h"
#include "e2e/NcSession.h"
#include "exchange/ImportExportDispatcher.h"
#include "nc/NcDialectDialog.h"
#include "platform/MessageBox.h"
#include "platform/Script.h"
#include "platform/Window.h"
#include "reliefmill/ReliefWorkspace.h"
#include "reliefmill/ReliefMilling.h"
#include "reliefmill/ReliefPathOutput.h"
#include "tooltable/ToolHeader.h"
#include "shell/MainLoop.h"
#include "shell/Startup.h"
#include "support/DialogTestScript.h"
#include "support/ExternalTool.h"
#include "support/HemisphereRelief.h"
#include "support/ReliefSession.h"
#include "support/TestSupport.h"
#include "support/VectorFiles.h"
#include "e2e/MenuSession.h"

namespace zevo {
namespace {

namespace script = platform::script;

std::string g_folder;
bool g_milled = false, g_output = false;
int g_exportMenus = 0;

// The export menu: DIN/ISO (the first remembered format) once, then closed.
void AnswerExportMenu(TChoiceMenu& menu) { menu.Choice = g_exportMenus++ == 0 ? 1 : 0; }

void SetUpRelief() {
    test::WriteHemisphereRelief(g_folder + kReliefWorkFile, 20.0f, 0.2f, 0.001f, 10);
    // The boundary: a closed square round the dome (the relief spans 0 ... 44 mm).
    test::WriteRecordFile(g_folder + "VekArZw.TMP",
                          {{op::ContourStart, 4, 4, 0}, {op::Point, 40, 4, 0}, {op::Point, 40, 40, 0},
                           {op::Point, 4, 40, 0}, {op::Point, 4, 4, 0}});
    test::StoreTwoReliefPasses();
    test::EditNcParams([](TNcParamBlock& block) {
        block.NumberingMode = 0;
        block.SafeZ = 10.0f;
        block.ArcForm = 0;
        block.LastDialect = 5;
    });
    ReliefZAbsolute = 0;
}

void CheckMilled() {
    g_milled = true;
    test::ExpectTwoReliefPassPaths(g_folder);
    EXPECT_TRUE(IsProjectionType(kPLayersByReliefMachining));
}

// The pass dialog: no pass is on yet, so it opens at the finishing pass: tool 41 there,
// PgDn to the first pass (the passes wrap round), tool 40, F1 accepts; then the milling.
void MillTheRelief() {
    script::TypeText("41");
    script::PressKey(platform::VK_NEXT);
    script::TypeText("40");
    script::PressKey(platform::VK_F1);
    CommandCode = kReliefMillingCommand;
    RunReliefCommand(kReliefMillingCommand);
    script::Check(CheckMilled);
}

void PlaySession() {
    SetUpRelief();
    MillTheRelief();
}

class ReliefMillingSessionTest : public test::ProgramFolderTest {};

TEST_F(ReliefMillingSessionTest, AReliefMilledInTwoPassesBecomesAnNcProgram) {
    ASSERT_TRUE(test::Rs274Starts());
    g_folder = Folder();
    g_milled = g_output = false;
    test::RunScriptedSession(Folder(), PlaySession);
    // Only the box of the incomplete installation was shown.
    EXPECT_EQ(script::BoxesShown().size(), 1u);
    ASSERT_TRUE(g_milled);

    // Command 9926: DIN/ISO from the export menu (the remembered formats first), the
    // controller of dialect 0 in the list, OK, and the file name.
    RememberExportCode(3107);
    g_exportMenus = 0;
    RunExchangeMenuTestSeam = AnswerExportMenu;
    test::QueueFirstDialectRow();
    std::string extension;
    GetNcFileExtension(0, extension);
    const std::string program = g_folder + "RELIEF" + extension;
    script::FileDialogAccept(program);
    SetOutputMode(0);
    g_output = OutputReliefPaths();
    test::FinishStages();
    RunExchangeMenuTestSeam = nullptr;
    EXPECT_TRUE(g_output);
    ASSERT_TRUE(test::PosixFileExists(program));
    const test::ToolRun run = test::InterpretNcFile(g_folder, program, "T1 P1 D4 Z0\nT2 P2 D2 Z0\n");
    ASSERT_EQ(run.exitCode, 0) << run.output;
    const std::string canon = test::ReadFileText(g_folder + "canon.txt");
    EXPECT_NE(canon.find("SELECT_TOOL(1)"), std::string::npos);
    EXPECT_NE(canon.find("SELECT_TOOL(2)"), std::string::npos);
    EXPECT_NE(canon.find("STRAIGHT_FEED"), std::string::npos);
}

// The boundary as an ellipse shape record (a start at angle 0 and its radii, as "Ellipse
// Satz" draws it), round the dome's centre (22, 22): a closed contour, so the passes run
// inside it without a warning.
void PlayEllipseBoundary() {
    SetUpRelief();
    test::WriteRecordFile(g_folder + "VekArZw.TMP", {{op::ContourStart, 40, 22, 0}, {op::EllipseRadii, 18, 14, -1.0f}});
    MillTheRelief();
}

TEST_F(ReliefMillingSessionTest, AnEllipseRecordAsTheBoundaryIsMilledInsideIt) {
    g_folder = Folder();
    g_milled = false;
    test::RunScriptedSession(Folder(), PlayEllipseBoundary);
    // Only the box of the incomplete installation: no open contour, no unreadable file.
    EXPECT_EQ(script::BoxesShown().size(), 1u);
    ASSERT_TRUE(g_milled);
    // The clearing stays inside the ellipse (its tool of radius 2 mm inside the boundary).
    const std::vector<TVectorRecord> clearing = test::ReadRecordFile(g_folder + "PLayer2.TMP");
    int points = 0;
    for (size_t i = kToolHeaderRecords; i < clearing.size(); ++i) {
        const TVectorRecord& r = clearing[i];
        if (r.Op != op::Point && r.Op != op::Point3D) continue;
        ++points;
        const double u = (r.X - 22.0) / 18.0, v = (r.Y - 22.0) / 14.0;
        EXPECT_LE(u * u + v * v, 1.01) << float{r.X} << " " << float{r.Y};
    }
    EXPECT_GT(points, 100);
}

}  // namespace
}  // namespace zevo
