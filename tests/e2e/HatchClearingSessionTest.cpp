// A whole-program session of hatch clearing: the user opens a project whose layer 0 holds
// a rectangle of 40 x 20 mm, picks the whole layer with Ctrl+A and runs hatch clearing
// (code 50, which needs no selection step) as its button does; the form comes up
// with a 3 mm end mill, spacing 1, layer 1 as the target, and is accepted. Layer 1 then
// holds the hatch lines behind a tool header of function code 60.0. The layer is written
// as an NC program in dialect 0, which LinuxCNC's interpreter reads without error, every
// straight cut inside the rectangle.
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
#include "core/VectorRecords.h"
#include "e2e/MenuSession.h"
#include "e2e/NcSession.h"
#include "machining/HatchClearing.h"
#include "nc/NcDialectDialog.h"
#include "nc/NcGenerator.h"
#include "nc/NcTestSupport.h"
#include "platform/Script.h"
#include "support/DialogTestScript.h"
#include "support/ExternalTool.h"
#include "support/RectangleMilling.h"
#include "support/VectorFiles.h"

namespace zevo {
namespace {

namespace script = platform::script;

std::string g_folder;
bool g_hatchSeen = false;

// The milling set-up of the rectangle sessions with the hatch settings: spacing 1, safety
// distance 0.5, the limit from the data, no zones, the lines without the contour.
void SetUpHatching() {
    test::SetUpRectangleMilling();
    THatchJobRecord hatch{};
    ReadParamSection(kHatchClearingSection, &hatch, sizeof hatch);
    hatch.Hatch.Spacing = 1.0f;
    hatch.Hatch.EndDistance = 0.5f;
    hatch.Hatch.Angle = 0;
    hatch.Hatch.BoxFromData = 1;
    hatch.Hatch.Zoned = 0;
    hatch.WithContours = 'N';
    WriteParamSection(kHatchClearingSection, &hatch, sizeof hatch);
    test::EditNcParams([](TNcParamBlock& block) {
        block.NumberingMode = 0;
        block.SafeZ = 10.0f;
        block.ArcForm = 0;
        block.LastDialect = 5;
    });
}

void CheckHatchedLayer() {
    g_hatchSeen = true;
    const std::vector<TVectorRecord> layer = test::ReadRecordFile(g_folder + "Layer1.TMP");
    ASSERT_GT(layer.size(), 13u + 20u);
    EXPECT_EQ(layer[0].Op, op::ExtentsMin);
    EXPECT_EQ(layer[9].Op, op::ToolFunction);
    EXPECT_EQ(+layer[9].X, 60.0f);
    EXPECT_EQ(layer.back().Op, op::PathEnd);
    size_t lines = 0;
    for (size_t i = 12; i + 1 < layer.size(); ++i) lines += layer[i].Op == op::ContourStart ? 1 : 0;
    EXPECT_GE(lines, 18u);  // 20 mm at spacing 1, 0.5 kept from each edge
    // The rectangle went back into layer 0.
    EXPECT_EQ(test::ReadContours(g_folder + "Layer0.TMP").size(), 1u);
}

void PlayHatchSession() {
    test::OpenDrawingFile(g_folder, "Rahmen.SLD", test::RectangleProjectFile());
    script::Check(SetUpHatching);
    script::TypeControlLetter('a');     // the whole layer into the active objects
    // Code 50 is chosen as a button of the icon panel chooses it: the code with its ready
    // flag, taken by the command wait (the menus offer it in the paths block, which the
    // text menu bar has no room to show).
    script::Check([] {
        CommandCode = 50;
        CommandReady = 1;
    });
    script::PressKey(platform::VK_F1);  // the form accepted as it stands
    script::Check(CheckHatchedLayer);
}

class HatchClearingSessionTest : public test::MenuSessionTest {};

TEST_F(HatchClearingSessionTest, APickedRectangleIsHatchedIntoLayerOneAndItsProgramStaysInsideTheRectangle) {
    ASSERT_TRUE(test::Rs274Starts());
    g_folder = Folder();
    g_hatchSeen = false;
    RunSession(PlayHatchSession);
    ASSERT_TRUE(g_hatchSeen);

    // Dialect 0 chosen in the controller dialog, the file named in the save dialog.
    const std::string name = test::OutputLayerInDialect0(g_folder + "Layer1.TMP", g_folder, "HATCH0");
    ASSERT_FALSE(name.empty());

    const std::string program = test::ReadFileText(name);
    const test::ToolRun run = test::InterpretNcText(g_folder, program);
    ASSERT_EQ(run.exitCode, 0) << run.output << "\n" << program;
    const std::vector<test::Rs274Cut> cuts = test::InterpretedCuts(g_folder);
    ASSERT_GT(cuts.size(), 18u);
    for (const test::Rs274Cut& c : cuts) EXPECT_FALSE(c.arc);
    test::ExpectCutsInside(cuts, 10.0, 10.0, 50.0, 30.0);
}

}  // namespace
}  // namespace zevo
