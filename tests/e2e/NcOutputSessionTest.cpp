// A whole-program session from a drawing to NC programs: the user opens a project whose
// layer 0 holds a rectangle, mills it outside with radius correction from the tool-path
// menu into layer 1, and writes the NC programs of layer 1 in the dialects 0, 17, 29 and
// 42: for each, the controller is clicked in the list of the controller dialog, OK, and
// the file is named in the save dialog. Each program is compared with its expected file;
// those of 0 and 17 also run through LinuxCNC's interpreter, their cuts on the milled path.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "core/MachiningSections.h"
#include "core/NcFileExtensions.h"
#include "core/NcParamBlock.h"
#include "core/ParamStore.h"
#include "core/ProgramState.h"
#include "core/ToolRecord.h"
#include "core/VectorRecords.h"
#include "e2e/MenuSession.h"
#include "e2e/NcSession.h"
#include "machining/RadiusCorrectedPath.h"
#include "nc/NcDialectDialog.h"
#include "nc/NcGenerator.h"
#include "nc/NcPreamble.h"
#include "nc/NcTestSupport.h"
#include "platform/MessageBox.h"
#include "platform/Script.h"
#include "shell/MainLoop.h"
#include "shell/Startup.h"
#include "support/ContourFiles.h"
#include "support/DialogTestScript.h"
#include "support/ExternalTool.h"
#include "support/ProjectImage.h"
#include "support/RectangleMilling.h"
#include "support/TestSupport.h"
#include "support/VectorFiles.h"

namespace zevo {
namespace {

namespace script = platform::script;

class NcOutputSessionTest : public test::MenuSessionTest {};

std::string g_folder;
int g_programs = 0;

// The rectangle milling of the shared set-up, and the NC settings: no block numbers,
// safe height 10, the park position, centres relative.
void SetUpMilling() { test::SetUpRectangleMillingToPark(); }

void SetLastDialect(int16_t dialect) {
    test::EditNcParams([dialect](TNcParamBlock& block) { block.LastDialect = dialect; });
}

// Every cut of the interpreter ends on a point of the milled path at the tool's depth.
void CheckCutsOnThePath(const std::string& program, const std::vector<TVectorRecord>& layer) {
    const test::ToolRun run = test::InterpretNcText(g_folder, program);
    ASSERT_EQ(run.exitCode, 0) << run.output << "\n" << program;
    const std::vector<test::Rs274Cut> cuts = test::InterpretedCuts(g_folder);
    ASSERT_GT(cuts.size(), 4u);
    for (const test::Rs274Cut& c : cuts) {
        EXPECT_NEAR(c.z, -2.0, 0.001);
        double nearest = 1e9;
        for (const TVectorRecord& r : layer)
            if (r.Op == op::Point || r.Op == op::ContourStart)
                nearest = std::min(nearest, std::hypot(c.x - r.X, c.y - r.Y));
        EXPECT_LE(nearest, 0.001) << c.x << " " << c.y;
    }
}

// The NC programs of layer 1, one per dialect, through the controller dialog and the save
// dialog as the user answers them.
void WritePrograms() {
    const std::vector<TVectorRecord> layer = test::ReadRecordFile(g_folder + "Layer1.TMP");
    for (int dialect : {0, 17, 29, 42}) {
        SCOPED_TRACE(dialect);
        // The list starts at the dialect chosen last (at 0 for the dialects up to 14): the
        // dialect is the first row shown, or row 0 of the list.
        SetLastDialect(static_cast<int16_t>(dialect == 0 ? 5 : dialect));
        test::QueueFirstDialectRow();
        std::string extension;
        GetNcFileExtension(dialect, extension);
        char name[32];
        std::snprintf(name, sizeof name, "RAHMEN%d%s", dialect, extension.c_str());
        script::FileDialogAccept(g_folder + name);
        ASSERT_TRUE(OutputNcWithDialectChoice(g_folder + "Layer1.TMP"));
        test::FinishStages();
        const std::string program = test::ReadFileText(g_folder + name);
        std::snprintf(name, sizeof name, "whole/session-%03d.txt", dialect);
        test::ExpectMatchesFile(test::NcTranscript(program), name);
        // Dialect 17's controllers take I and J as absolute centres: LinuxCNC reads them so
        // after G90.1.
        if (dialect == 0) CheckCutsOnThePath(program, layer);
        if (dialect == 17) CheckCutsOnThePath("G90.1\r\n" + program, layer);
        ++g_programs;
    }
}

std::string FixedDateTime() { return "13.12.26  11:00:00 h "; }

void PlaySession() { test::OpenAndMillRectangle(g_folder, SetUpMilling); }

TEST_F(NcOutputSessionTest, AMilledRectangleBecomesNcProgramsOfFourControllers) {
    ASSERT_TRUE(test::Rs274Starts());
    g_folder = Folder();
    g_programs = 0;
    NcDateTimeTestSeam = FixedDateTime;
    // The session ends where the script does: at the next wait for a command, with the
    // milled path in layer 1. The NC output runs from there, as the output command will.
    RunSession(PlaySession);
    WritePrograms();
    NcDateTimeTestSeam = nullptr;
    EXPECT_EQ(g_programs, 4);
}

}  // namespace
}  // namespace zevo
