// A whole-program session of the relief level outlines and the milling simulation: the
// program starts with a relief of a dome as its working file and a 2 mm ball in the tool
// table. Relief command 1761 runs through the relief command entry with its dialog
// accepted by the scripted user; "PLayer0.TMP" then begins with the ball's tool records
// and holds ramped outlines of three levels. The paths go into the current layer, and
// command 1203 simulates them at the coarsest raster; afterwards "RELAR0.TMR" is the
// relief from before, byte for byte.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "core/GeneralSettings.h"
#include "core/ParamStore.h"
#include "core/ProgramState.h"
#include "core/ProjectionSections.h"
#include "core/ToolRecord.h"
#include "core/VectorChannels.h"
#include "core/WorkFiles.h"
#include "image/SimulationCommands.h"
#include "platform/MessageBox.h"
#include "platform/Script.h"
#include "platform/Window.h"
#include "reliefmill/ReliefWorkspace.h"
#include "reliefmill/ReliefSingleLayer.h"
#include "shell/Dispatcher.h"
#include "shell/MainLoop.h"
#include "shell/Startup.h"
#include "support/HemisphereRelief.h"
#include "support/TestSupport.h"
#include "support/VectorFiles.h"
#include "ui/ChoiceMenus.h"
#include "e2e/MenuSession.h"

namespace zevo {
namespace {

namespace script = platform::script;

std::string g_folder;
std::vector<uint8_t> g_relief;
bool g_outlined = false, g_simulated = false;
int g_menus = 0;

// The simulation menu: run; the view menu afterwards: closed.
void AnswerSimulationMenu(TChoiceMenu& menu) { menu.Choice = static_cast<int16_t>(g_menus++ == 0 ? 3 : 0); }

void SetUpRelief() {
    test::WriteHemisphereRelief(g_folder + kReliefWorkFile, 5.0f, 0.2f, 0.001f, 5);
    g_relief = test::ReadFileBytes(g_folder + kReliefWorkFile);
    std::vector<TToolRecord> table = ReadToolTable();
    TToolRecord& ball = table[40];
    InitToolRecord(ball, 1);
    ball.FrK = 1.0f;
    ball.SnR = 1.0f;
    ball.FEt = 10.0f;
    ball.VXY = 2.0f;
    ball.EVZ = 1.0f;
    ball.WSt = 1;
    WriteParamSection(kToolTableSection, table.data(), kToolTableBytes);
    TReliefPasses s{};
    ReadParamSection(kReliefPassSection, &s, sizeof s);
    s.Passes[0].Tool = 40;
    s.Passes[0].StepoverPercent = 50;
    s.Passes[0].LevelCount = 3;
    WriteParamSection(kReliefPassSection, &s, sizeof s);
    TGeneralSettings general{};
    ReadParamSection(kGeneralSection, &general, sizeof general);
    general.ReliefRampAngle = 30.0f;
    general.Value79 = 6;
    WriteParamSection(kGeneralSection, &general, sizeof general);
    TProjectionRecord p{};
    ReadParamSection(kProjectionSection, &p, sizeof p);
    p.Value127 = 1;
    p.Value129 = 5;
    WriteParamSection(kProjectionSection, &p, sizeof p);
    ReliefZAbsolute = 0;
}

void CheckOutlines() {
    g_outlined = true;
    const std::vector<TVectorRecord> records = test::ReadRecordFile(g_folder + "PLayer0.TMP");
    ASSERT_GT(records.size(), 12u);
    // The ball's records: FrK in the X of record 5.
    EXPECT_EQ(records[4].Op, 150);
    EXPECT_FLOAT_EQ(+records[5].X, 1.0f);
    // Ramped entries: points between the levels as well as on them.
    int between = 0, onLevel = 0;
    for (size_t i = 12; i < records.size(); ++i) {
        if (records[i].Op != op::Point3D) continue;
        const float z = records[i].Z;
        bool level = false;
        for (const float l : {5.0f / 3, 10.0f / 3, 5.0f}) level = level || std::fabs(z - l) < 1e-3f;
        (level ? onLevel : between)++;
    }
    EXPECT_GT(onLevel, 10);
    EXPECT_GT(between, 0);
}

void CheckSimulated() {
    g_simulated = true;
    EXPECT_EQ(g_menus, 2);
    EXPECT_EQ(test::ReadFileBytes(g_folder + kReliefWorkFile), g_relief);
}

void PlaySession() {
    SetUpRelief();
    script::PressKey(platform::VK_F1);
    CommandCode = kReliefSingleLayerCommand;
    RunReliefCommand(kReliefSingleLayerCommand);
    script::Check(CheckOutlines);
    // The paths as the relief workspace's leave puts them: into the current layer.
    CurrentLayer = 0;
    test::WriteRecordFile(g_folder + "Layer0.TMP", test::ReadRecordFile(g_folder + "PLayer0.TMP"));
    g_menus = 0;
    SimulationMenuTestSeam = AnswerSimulationMenu;
    CommandCode = 1203;
    DispatchCommand();
    SimulationMenuTestSeam = nullptr;
    script::Check(CheckSimulated);
}

class ReliefLevelsSessionTest : public test::ProgramFolderTest {};

TEST_F(ReliefLevelsSessionTest, LevelOutlinesAreSimulatedAndTheReliefComesBack) {
    g_folder = Folder();
    g_outlined = g_simulated = false;
    test::RunScriptedSession(Folder(), PlaySession);
    ShowStartScreenTestSeam = nullptr;
    EXPECT_TRUE(g_outlined);
    EXPECT_TRUE(g_simulated);
}

}  // namespace
}  // namespace zevo
