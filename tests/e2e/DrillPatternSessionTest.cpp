// A whole-program session of the drill patterns: the user chooses "Bohrmuster" from the
// tool-path menu, picks the circle pattern from the menu at the pointer, types its centre
// (30, 30) on the status line and answers the drilling dialog: tool 0, layer 1, holes as
// wide as the 3 mm tool, a circle of 40 mm with six holes from angle 0. Layer 1 then holds
// one path of function code 70 with six plunges; written as an NC program in dialect 0 it
// runs through LinuxCNC's interpreter, which plunges at the six points of the circle.
#include <gtest/gtest.h>

#include "e2e/MenuSession.h"
#include "e2e/NcSession.h"

#include <cmath>
#include <numbers>
#include <string>
#include <vector>

#include "core/MachiningSections.h"
#include "core/NcFileExtensions.h"
#include "core/NcParamBlock.h"
#include "core/ParamStore.h"
#include "core/ProgramState.h"
#include "core/VectorRecords.h"
#include "nc/NcDialectDialog.h"
#include "nc/NcGenerator.h"
#include "nc/NcPreamble.h"
#include "nc/NcTestSupport.h"
#include "platform/Script.h"
#include "support/DialogTestScript.h"
#include "support/ExternalTool.h"
#include "support/RectangleMilling.h"
#include "support/TestSupport.h"
#include "support/VectorFiles.h"

namespace zevo {
namespace {

namespace script = platform::script;
using script::Button;
using test::TypeLine;

class DrillPatternSessionTest : public test::MenuSessionTest {};

std::string g_folder;
bool g_drilled = false;

// Tool 0: a 3 mm end mill drilling 2 mm deep in one pass; the NC settings: no block
// numbers, safe height 10, park position at the origin.
void SetUpTool() {
    test::StoreRectangleEndMill();
    test::EditNcParams([](TNcParamBlock& block) {
        block.NumberingMode = 0;
        block.SafeZ = 10.0f;
        block.StartX = 0.0f;
        block.StartY = 0.0f;
        block.EndX = 0.0f;
        block.EndY = 0.0f;
        block.LastDialect = 5;
    });
}

std::vector<std::pair<double, double>> CirclePoints() {
    std::vector<std::pair<double, double>> points;
    for (int i = 0; i < 6; ++i) {
        const double a = 2 * std::numbers::pi * i / 6;
        points.emplace_back(30 + 20 * std::cos(a), 30 + 20 * std::sin(a));
    }
    return points;
}

// Layer 1: the header of tool 0 with function code 70, then a plunge at each point.
void CheckLayer() {
    const std::vector<TVectorRecord> layer = test::ReadRecordFile(g_folder + "Layer1.TMP");
    ASSERT_GT(layer.size(), 13u);
    EXPECT_EQ(layer[0].Op, op::ExtentsMin);
    EXPECT_FLOAT_EQ(layer[9].X, 70.0f);
    EXPECT_EQ(layer.back().Op, op::PathEnd);
    std::vector<std::pair<double, double>> starts;
    for (size_t i = 12; i + 1 < layer.size(); ++i)
        if (layer[i].Op == op::ContourStart) starts.emplace_back(double{layer[i].X}, double{layer[i].Y});
    const auto want = CirclePoints();
    ASSERT_EQ(starts.size(), want.size());
    for (size_t i = 0; i < want.size(); ++i) {
        EXPECT_NEAR(starts[i].first, want[i].first, 1e-4) << i;
        EXPECT_NEAR(starts[i].second, want[i].second, 1e-4) << i;
    }
    g_drilled = true;
}

// The pointer where the pattern menu opens, its top 32 pixels above it. The menu with its
// side text is too wide to start at the pointer, so it is moved back onto the screen: its
// items then stand in a column from X 585, 21 pixels apart, the first at Y 296 ... 316.
constexpr int kMenuX = 400, kMenuY = 300;
constexpr int kItemX = 620, kFirstItemY = 306;

void PlaySession() {
    script::Check(SetUpTool);
    script::MoveMouse(kMenuX, kMenuY);
    script::TypeAltChar('w');  // "Werkzeugweg": its menu as the side menu
    script::TypeChar('b');     // "Bohrmuster": 801
    script::Click(Button::Left, kItemX, kFirstItemY + 21 * (2 - 1));  // item 2, the circle
    TypeLine("30 30");
    // The drilling dialog: tool, layer, hole diameter, circle diameter, start angle, count.
    TypeLine("0");
    TypeLine("1");
    TypeLine("3");
    TypeLine("40");
    TypeLine("0");
    script::TypeText("6");
    script::PressKey(platform::VK_F1);
    script::Check(CheckLayer);
}

TEST_F(DrillPatternSessionTest, ACircleOfSixHolesIsDrilledAndRunsThroughTheInterpreter) {
    ASSERT_TRUE(test::Rs274Starts());
    g_folder = Folder();
    g_drilled = false;
    RunSession(PlaySession);
    ASSERT_TRUE(g_drilled);

    // The NC program of layer 1 in dialect 0: the controller picked in the dialog's list
    // (which starts at row 0 for the dialects up to 14), OK, the file named.
    const std::string name = test::OutputLayerInDialect0(g_folder + "Layer1.TMP", g_folder, "BOHREN");
    ASSERT_FALSE(name.empty());
    const std::string program = test::ReadFileText(name);

    const test::ToolRun run = test::InterpretNcText(g_folder, program);
    ASSERT_EQ(run.exitCode, 0) << run.output << "\n" << program;
    // A plunge is a feed move that goes down at a point of the circle; every cut stays on
    // one of the six points.
    const std::vector<test::Rs274Cut> cuts = test::InterpretedCuts(g_folder);
    const auto want = CirclePoints();
    std::vector<int> plunges(want.size(), 0);
    for (const test::Rs274Cut& c : cuts) {
        size_t nearest = 0;
        double distance = 1e9;
        for (size_t i = 0; i < want.size(); ++i) {
            const double d = std::hypot(c.x - want[i].first, c.y - want[i].second);
            if (d < distance) distance = d, nearest = i;
        }
        EXPECT_LE(distance, 0.001) << c.x << " " << c.y << "\n" << program;
        if (c.z < -1.999) ++plunges[nearest];
    }
    for (size_t i = 0; i < want.size(); ++i) EXPECT_EQ(plunges[i], 1) << "hole " << i << "\n" << program;
}

}  // namespace
}  // namespace zevo
