// A whole-program session of the stand-alone relief projection: the user opens a project
// whose layer 0 holds a 40 x 20 mm rectangle, picks "Reliefprojektion" (8795) in the
// "Extras" menu and, in its menu, "Projizieren" (item 2). The tool form is answered by typing
// a clearance of 4, a cutting depth of 0.3 and a radius of 1.5; the projection goes into the
// current layer, replacing the rectangle; the menu is then closed. The relief working file
// has cells of 0.4 mm away from the origin, so that the path's points fall inside cells, and
// a surface that the bilinear sampling reproduces exactly: every projected point of the layer
// lies 0.3 mm below the relief's surface under it, and the path follows the rectangle with
// at least one point per cell.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "core/MainWindow.h"
#include "core/ProgramState.h"
#include "core/ReliefFiles.h"
#include "core/VectorRecords.h"
#include "core/WorkFiles.h"
#include "e2e/MenuSession.h"
#include "e2e/NcSession.h"
#include "platform/Script.h"
#include "projection/ReliefProjection.h"
#include "shell/ScreenFrame.h"
#include "support/ContourFiles.h"
#include "support/RectangleMilling.h"
#include "support/ReliefTestFiles.h"
#include "support/TestSupport.h"
#include "support/VectorFiles.h"
#include "ui/ChoiceMenus.h"
#include "ui/Panels.h"

namespace zevo {
namespace {

namespace script = platform::script;

std::string g_folder;
std::vector<std::string> g_steps;

const test::Contour kRectangle = {{10, 10}, {50, 10}, {50, 30}, {10, 30}};

// The relief: 130 columns x 80 rows of 0.4 mm cells from (5.1, 4.7), Z step 0.001 mm. The
// cell in column i, counted from the left, and grid row j, counted from the bottom, holds
// 100 + 3 i + 2 j + i j; a bilinear surface, so that between the cells the height is that
// expression at the fractional column and row.
constexpr int kColumns = 130, kRows = 80;
constexpr double kOriginX = 5.1, kOriginY = 4.7, kCell = 0.4, kZStep = 0.001;
double SurfaceRaw(double i, double j) { return 100.0 + 3.0 * i + 2.0 * j + i * j; }
const double kMaxRaw = SurfaceRaw(kColumns - 1, kRows - 1);

// The depth of the surface under (x, y), measured down from its highest point.
double SurfaceDepth(double x, double y) {
    return (kMaxRaw - SurfaceRaw((x - kOriginX) / kCell, (y - kOriginY) / kCell)) * kZStep;
}

void WriteRelief(const std::string& path) {
    TReliefHeader h = test::Relief16Header(kRows, kColumns, static_cast<int16_t>(SurfaceRaw(0, 0)),
                                           static_cast<int16_t>(kMaxRaw));
    h.CellSizeX = h.CellSizeY = static_cast<float>(kCell);
    h.OriginX = static_cast<float>(kOriginX);
    h.OriginY = static_cast<float>(kOriginY);
    h.ZStep = static_cast<float>(kZStep);
    h.MinHeight = static_cast<float>(SurfaceRaw(0, 0) * kZStep);
    h.MaxHeight = static_cast<float>(kMaxRaw * kZStep);
    std::vector<int16_t> cells;
    for (int row = 0; row < kRows; ++row)  // the file's first row is the top one
        for (int i = 0; i < kColumns; ++i) cells.push_back(static_cast<int16_t>(SurfaceRaw(i, kRows - 1 - row)));
    test::WriteReliefFile(path, h, cells);
}

// The stand-alone menu: "Projizieren" first, then cancelled.
void AnswerProjectionMenu(TChoiceMenu& menu) {
    const bool first = std::find(g_steps.begin(), g_steps.end(), "menu") == g_steps.end();
    g_steps.emplace_back("menu");
    menu.Choice = first ? 2 : 0;
}

bool OnRectangle(float x, float y) {
    const auto near = [](float a, float b) { return std::fabs(a - b) < 1e-3f; };
    const bool onX = (near(x, 10) || near(x, 50)) && y >= 10 - 1e-3f && y <= 30 + 1e-3f;
    const bool onY = (near(y, 10) || near(y, 30)) && x >= 10 - 1e-3f && x <= 50 + 1e-3f;
    return onX || onY;
}

void CheckProjectedLayer() {
    g_steps.emplace_back("checked");
    const std::vector<TVectorRecord> layer = test::ReadRecordFile(g_folder + "Layer0.TMP");
    size_t points = 0, functionRecords = 0, contours = 0;
    float widestGap = 0.0f, lastX = NAN, lastY = NAN;
    for (const TVectorRecord& r : layer) {
        const float x = r.X, y = r.Y, z = r.Z;  // packed fields: copied
        if (r.Op == op::ToolFunction) {
            ++functionRecords;
            EXPECT_FLOAT_EQ(x, 33.0f);
        }
        if (r.Op == op::ContourStart) ++contours;
        if (r.Op == op::Point) ADD_FAILURE() << "a 2D point is left: " << x << ", " << y;
        if (r.Op != op::Point3D) continue;
        ++points;
        EXPECT_TRUE(OnRectangle(x, y)) << x << ", " << y;
        EXPECT_NEAR(z, SurfaceDepth(x, y) + 0.3, 1e-3) << x << ", " << y;
        if (!std::isnan(lastX)) widestGap = std::max(widestGap, std::fabs(x - lastX) + std::fabs(y - lastY));
        lastX = x;
        lastY = y;
    }
    EXPECT_EQ(functionRecords, 1u);  // one tool header: the rectangle was replaced
    EXPECT_EQ(contours, 1u);
    // 120 mm of outline in steps of one cell: each side is cut into Trunc(length / 0.4)
    // parts, at most a part less than the length allows.
    EXPECT_GE(points, 1u + 300u - 4u);
    EXPECT_LT(widestGap, 0.41f);
}

void PlaySession() {
    test::OpenDrawingFile(g_folder, "Rahmen.SLD", test::RectangleProjectFile(kRectangle));
    script::Check([] {  // the project loaded: the tool and the relief
        test::StoreRectangleEndMill();
        WriteRelief(g_folder + kReliefWorkFile);
    });
    script::TypeAltChar('x');  // "Extras" as the side menu
    script::TypeChar('j');     // "Reliefprojektion", 8795; its menu: "Projizieren"
    // The tool form: clearance, cutting depth and radius typed, F1.
    script::TypeText("4");
    script::TypeChar('\r');
    script::TypeText("0.3");
    script::TypeChar('\r');
    script::TypeText("1.5");
    script::PressKey(platform::VK_F1);
    script::PressKey(platform::VK_F1);  // the layer chooser: the current layer
    // Append or replace: the middle button (replace), 42 pixels below the centre of the
    // graphics area, which a navigator step widens to the menu panel.
    const int cx = (MenuPanelX - 1) / 2, cy = (HeaderHeight + ScreenHeight) / 2 + 42;
    script::MoveMouse(cx, cy);
    script::Click(script::Button::Left, cx, cy);
    script::Check([] {
        g_steps.emplace_back(WorkspaceMode == 0 ? "back" : "still in the projection");
        CheckProjectedLayer();
    });
}

class ReliefProjectionSessionTest : public test::MenuSessionTest {
protected:
    void TearDown() override {
        ReliefProjectionMenuTestSeam = nullptr;
        test::MenuSessionTest::TearDown();
    }
};

TEST_F(ReliefProjectionSessionTest, TheCurrentLayerIsProjectedOntoTheReliefFromTheExtrasMenu) {
    g_folder = Folder();
    g_steps.clear();
    ReliefProjectionMenuTestSeam = AnswerProjectionMenu;
    RunSession(PlaySession);
    EXPECT_EQ(g_steps, (std::vector<std::string>{"menu", "menu", "back", "checked"}));
}

}  // namespace
}  // namespace zevo
