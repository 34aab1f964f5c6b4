// Whole-program sessions of three relief tools of the "Werkzeuge" block, each reached the
// user's way: the Extras block, "Relief", a new relief of 0.5 mm cells from "Relief-Datei",
// back, "Werkzeuge", then the tool's line by its hot key; the square is picked by a window and
// the tool's form is filled by clicks and typed values. The relief the tool leaves is read
// back and its heights checked where the tool's shape fixes them:
//   - "Linienrelief" (1725) with the ridge a single point in the middle of a 20 mm square:
//     a linear rise, d / (d + f) of the full height 1;
//   - "Kantenfläche" (1723) with "around the contours" switched on: the plate outside the
//     square at the plateau height 1, the square itself left as it was;
//   - "Konturfüllung" (1800) with the profile (0,0)-(5,1) and the fill switched on: the inside
//     raised by the profile's top, the outside rising towards the contour along the profile.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <string>
#include <vector>

#include "core/ParamStore.h"
#include "core/ProgramState.h"
#include "core/ReliefSections.h"
#include "core/ScreenLayout.h"
#include "core/WorkFiles.h"
#include "e2e/MenuSession.h"
#include "platform/Script.h"
#include "platform/Window.h"
#include "reliefmodel/ReliefToolProtocol.h"
#include "shell/MenuText.h"
#include "support/ReliefSession.h"
#include "support/ReliefTestFiles.h"
#include "support/TestSupport.h"
#include "support/VectorFiles.h"
#include "support/ViewScreen.h"
#include "ui/ViewTransform.h"

namespace zevo {
namespace {

namespace script = platform::script;

std::string g_folder;
std::vector<std::string> g_notes;
// Heights in mm read from the relief at the end of a session, by the point they were read at.
struct Probe {
    float x, y;
    double height;
};
std::vector<Probe> g_probes;

int ToolItemY(int item) { return GraphicArea.Y1 + kReliefToolDialogOffsetY + 24 + 4 + 21 * (item - 1) + 10; }
int ItemX() { return ScreenWidth - 60; }

void ClickItem(int item) {
    script::MoveMouse(ItemX(), ToolItemY(item));
    script::Click(script::Button::Left, ItemX(), ToolItemY(item));
}

// The plate, the size-in-millimetres dialog for new reliefs and one 20 mm square selected.
void SetUpProgram() {
    PlateRect = TWorldRect{0, 0.0f, 0.0f, 0, 100.0f, 60.0f};
    TReliefDisplaySettings display{};
    ReadParamSection(kReliefDisplaySection, &display, sizeof display);
    display.Byte4 = 1;
    WriteParamSection(kReliefDisplaySection, &display, sizeof display);
    std::filesystem::create_directory(g_folder + "PROJECT");
    test::WriteRecord2DFile(g_folder + "PROJECT/RAMP5.PLI", {{11, 0, 0}, {10, 5, 1}});
    test::WriteRecordFile(g_folder + kActiveObjectsFile, test::SquareContour(10, 10, 20));
    ActiveBufferInUse = 1;
}

void PickWindow(float x1, float y1, float x2, float y2) {
    script::Check([] { SetViewWindow(PlateRect); });
    SetViewWindow(PlateRect);
    const int sx1 = test::ScreenXOf(x1), sy1 = test::ScreenYOf(y1);
    const int sx2 = test::ScreenXOf(x2), sy2 = test::ScreenYOf(y2);
    script::MoveMouse(sx1, sy1);
    script::MouseDown(script::Button::Left, sx1, sy1);
    script::MoveMouse(sx2, sy2, 1);
    script::MouseUp(script::Button::Left, sx2, sy2);
}

void ClickWorld(float x, float y, script::Button b) {
    const int sx = test::ScreenXOf(x), sy = test::ScreenYOf(y);
    script::MoveMouse(sx, sy);
    script::Click(b, sx, sy);
}

// Into the relief workspace, a new relief of 0.5 mm cells and 5 mm height on layer 3, and
// on to the tools block.
void OpenToolsBlock() {
    SetUpProgram();
    script::TypeAltChar('x');  // the Extras block in the side menu
    script::TypeChar('r');     // "Relief"
    script::TypeChar('d');     // "Relief-Datei"
    script::TypeChar('n');     // "Neues Relief": cell size, height and layer, F1
    test::TypeLine("0.5");
    test::TypeLine("5");
    script::TypeText("3");
    script::PressKey(platform::VK_F1);
    script::TypeChar('z');  // back to the relief menu
    script::TypeChar('w');  // "Werkzeuge", block 49
    script::Check([] { g_notes.push_back("tools " + std::to_string(CurrentMenuBlock)); });
}

// The heights at the probe points, read from the working relief (201 x 121 cells of 0.5 mm).
void ReadProbes(std::vector<Probe> at) {
    const std::vector<int16_t> cells = test::ReadReliefCells(g_folder + kReliefWorkFile);
    const TReliefHeader h = test::ReadHeaderBytes(g_folder + kReliefWorkFile);
    ASSERT_EQ(cells.size(), 201u * 121u);
    for (Probe& p : at) {
        const size_t row = 120 - static_cast<size_t>(std::lround(p.y * 2));
        const size_t column = static_cast<size_t>(std::lround(p.x * 2));
        p.height = cells[row * 201 + column] * static_cast<double>(h.ZStep);
        g_probes.push_back(p);
    }
}

void ExpectProbes(const std::vector<Probe>& expected) {
    ASSERT_EQ(g_probes.size(), expected.size());
    for (size_t i = 0; i < expected.size(); ++i)
        EXPECT_NEAR(g_probes[i].height, expected[i].height, 0.01)
            << "at (" << expected[i].x << ", " << expected[i].y << ")";
}

class ReliefToolLinesSessionTest : public test::MenuSessionTest {
protected:
    void SetUp() override {
        test::MenuSessionTest::SetUp();
        g_folder = Folder();
        g_notes.clear();
        g_probes.clear();
    }
};

// "Linienrelief": the ridge line picked as a single point (typed, then the right button for
// its second point) at the middle of the square; the defaults otherwise (height 1, linear, every second
// column computed). Item 12 accepts.
void PlayLineRelief() {
    OpenToolsBlock();
    script::TypeChar('l');
    PickWindow(8, 8, 32, 32);
    ClickItem(1);
    test::TypeLine("20 20");  // the first point typed
    ClickWorld(40, 40, script::Button::Right);  // the second point: the first again
    ClickItem(12);
    script::Check([] {
        ReadProbes({{20, 20, 0}, {15, 20, 0}, {12, 20, 0}, {15.5f, 20, 0}, {25, 25, 0}, {20, 11, 0}, {5, 20, 0}});
    });
}

TEST_F(ReliefToolLinesSessionTest, TheLineReliefRisesLinearlyFromTheSquareToItsRidgePoint) {
    RunSession(PlayLineRelief);
    EXPECT_EQ(g_notes, (std::vector<std::string>{"tools 49"}));
    const double diagonal = 5.0 / (5.0 + std::hypot(5.0, 5.0));
    ExpectProbes({{20, 20, 1.0},
                  {15, 20, 0.5},
                  {12, 20, 0.2},
                  {15.5f, 20, 0.55},  // an odd column: filled between its neighbours
                  {25, 25, diagonal},
                  {20, 11, 0.1},
                  {5, 20, 0.0}});
}

// "Kantenfläche": item 4 switches "around the contours" on; item 14 accepts with the default
// height 1 and no rim profile.
void PlayEdgeSurface() {
    OpenToolsBlock();
    script::TypeChar('a');
    PickWindow(8, 8, 32, 32);
    ClickItem(4);
    ClickItem(14);
    script::Check([] { ReadProbes({{5, 5, 0}, {95, 55, 0}, {50, 30, 0}, {20, 20, 0}, {12, 28, 0}}); });
}

TEST_F(ReliefToolLinesSessionTest, TheEdgeSurfaceAroundASquareRaisesThePlateAndLeavesTheSquare) {
    RunSession(PlayEdgeSurface);
    EXPECT_EQ(g_notes, (std::vector<std::string>{"tools 49"}));
    ExpectProbes({{5, 5, 1.0}, {95, 55, 1.0}, {50, 30, 1.0}, {20, 20, 0.0}, {12, 28, 0.0}});
}

// "Konturfüllung": item 1 opens the profile chooser, its open button the file dialog, which
// takes "RAMP5.PLI" of the project folder; item 2 switches the fill on; item 4 accepts.
void PlayContourFill() {
    OpenToolsBlock();
    script::TypeChar('f');
    PickWindow(8, 8, 32, 32);
    ClickItem(1);
    script::Click(script::Button::Left, ScreenWidth - 26 * 3 - 11, GraphicArea.Y1 + 15 + 12);
    script::FileDialogAccept(WorkFolder + "PROJECT\\RAMP5.PLI");
    ClickItem(2);
    ClickItem(4);
    script::Check([] { ReadProbes({{20, 20, 0}, {12, 20, 0}, {8, 20, 0}, {6, 20, 0}, {3, 20, 0}, {20, 33, 0}}); });
}

TEST_F(ReliefToolLinesSessionTest, TheContourFillRaisesTheInsideAndSweepsTheProfileOutside) {
    RunSession(PlayContourFill);
    EXPECT_EQ(g_notes, (std::vector<std::string>{"tools 49"}));
    ExpectProbes({{20, 20, 1.0}, {12, 20, 1.0}, {8, 20, 0.4}, {6, 20, 0.8}, {3, 20, 0.0}, {20, 33, 0.6}});
}

}  // namespace
}  // namespace zevo
