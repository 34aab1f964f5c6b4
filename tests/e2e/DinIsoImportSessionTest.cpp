// A whole-program session that reads an NC program back: the user opens a project whose
// layer 0 holds a rectangle and mills it outside into layer 1 (as in the NC output
// session); the path is written as an NC program in dialect 0 through the controller and
// save dialogs; then the user opens the quick import menu ("Extras", "Schnellimport"),
// "all formats", picks "DIN/ISO", chooses the program in the open dialog and accepts the
// options form. The current layer then holds the milled rectangle again: both ends of each
// side within 0.001 mm, and every cut inside the path's extents at the tool's depth.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "core/ProgramState.h"
#include "e2e/MenuSession.h"
#include "core/ScreenLayout.h"
#include "core/ScreenPixels.h"
#include "core/VectorChannels.h"
#include "core/VectorRecords.h"
#include "e2e/NcSession.h"
#include "platform/MessageBox.h"
#include "platform/Script.h"
#include "shell/MainLoop.h"
#include "shell/Startup.h"
#include "support/ProjectImage.h"
#include "support/RectangleMilling.h"
#include "support/TestSupport.h"
#include "support/VectorFiles.h"

namespace zevo {
namespace {

namespace script = platform::script;

std::string g_folder;
std::string g_program;
std::string g_layerFile;
size_t g_layerBefore = 0;
constexpr int kMenuX = 300, kMenuY = 200;
constexpr int kImportItems = 19;
constexpr int kDinIsoItem = 17;

// The centre of item n of a choice menu with a caption whose wanted top is the pointer's
// y - 32 (moved up when the menu would leave the screen).
int MenuItemY(int items, int n) {
    int top = std::max(CursorY - 32, 16);
    const int bottom = top + items * 21 + 8 + 24;
    if (bottom > ScreenHeight) top -= bottom - ScreenHeight;
    return top + 24 + 4 + (n - 1) * 21 + 10;
}

void PickDinIso() {
    script::Click(script::Button::Left, CursorX + 100, MenuItemY(kImportItems, kDinIsoItem));
    script::FileDialogAccept(g_program);
    script::PressKey(platform::VK_F1);  // the options form as it stands
}

void PickAllFormats() {
    script::Click(script::Button::Left, CursorX + 100, MenuItemY(4, 4));
    script::Check(PickDinIso);
}

// The path of layer 1 written in dialect 0, then the import through the menus.
void WriteProgramAndImport() {
    test::SetUpRectangleMilling();
    test::EditNcParams([](TNcParamBlock& block) {
        block.NumberingMode = 0;
        block.SafeZ = 10.0f;
        block.ArcForm = 0;
        block.LastDialect = 5;
    });
    g_program = test::OutputLayerInDialect0(g_folder + "Layer1.TMP", g_folder, "RAHMEN");
    ASSERT_FALSE(g_program.empty());
    g_layerFile = g_folder + "Layer" + std::to_string(CurrentLayer) + ".TMP";
    g_layerBefore = test::ReadRecordFile(g_layerFile).size();
    script::MoveMouse(kMenuX, kMenuY);
    script::TypeAltChar('x');  // "Extras" as the side menu
    script::TypeChar('i');     // "Schnellimport"
    script::Check(PickAllFormats);
}

void PlaySession() {
    test::OpenAndMillRectangle(g_folder, test::SetUpRectangleMilling);
    script::Check(WriteProgramAndImport);
}

class DinIsoImportSessionTest : public test::MenuSessionTest {};

TEST_F(DinIsoImportSessionTest, AMilledRectangleWrittenInDialect0ComesBackThroughTheImportMenu) {
    g_folder = Folder();
    RunSession(PlaySession);
    ASSERT_FALSE(g_program.empty());

    const std::vector<TVectorRecord> path = test::ReadRecordFile(g_folder + "Layer1.TMP");
    const std::vector<TVectorRecord> layer = test::ReadRecordFile(g_layerFile);
    ASSERT_GT(layer.size(), g_layerBefore);
    const std::vector<TVectorRecord> imported(layer.begin() + static_cast<long>(g_layerBefore), layer.end());
    // The stored options read the program in 3D: the cut at depth 2 as op 12, the moves
    // above it as op 27.
    const auto isCut = [](const TVectorRecord& r) { return r.Op == op::Point || r.Op == op::Point3D; };
    const auto isPathPoint = [](const TVectorRecord& r) { return r.Op == op::Point || r.Op == op::ContourStart; };
    double minX = 1e9, minY = 1e9, maxX = -1e9, maxY = -1e9;
    for (const TVectorRecord& r : path) {
        if (!isPathPoint(r)) continue;
        minX = std::min(minX, double(r.X));
        maxX = std::max(maxX, double(r.X));
        minY = std::min(minY, double(r.Y));
        maxY = std::max(maxY, double(r.Y));
    }
    // The rectangle of 40 x 20 milled outside with a 3 mm tool.
    EXPECT_NEAR(maxX - minX, 43.0, 0.01);
    EXPECT_NEAR(maxY - minY, 23.0, 0.01);
    // Both ends of each of the four sides are points of the import.
    const auto nearestImported = [&](float x, float y) {
        double nearest = 1e9;
        for (const TVectorRecord& q : imported)
            if (isCut(q)) nearest = std::min(nearest, std::hypot(double(q.X) - x, double(q.Y) - y));
        return nearest;
    };
    int sides = 0;
    for (size_t i = 1; i < path.size(); ++i) {
        const TVectorRecord& a = path[i - 1];
        const TVectorRecord& b = path[i];
        if (!isPathPoint(a) || b.Op != op::Point || std::hypot(b.X - a.X, b.Y - a.Y) < 5) continue;
        ++sides;
        EXPECT_LE(nearestImported(a.X, a.Y), 0.001) << +a.X << " " << +a.Y;
        EXPECT_LE(nearestImported(b.X, b.Y), 0.001) << +b.X << " " << +b.Y;
    }
    EXPECT_EQ(sides, 4);
    // Every cut lies on the rectangle's path: within its extents and at the tool's depth.
    size_t cuts = 0;
    for (const TVectorRecord& q : imported) {
        if (!isCut(q)) continue;
        ++cuts;
        EXPECT_GE(+q.X, minX - 0.001);
        EXPECT_LE(+q.X, maxX + 0.001);
        EXPECT_GE(+q.Y, minY - 0.001);
        EXPECT_LE(+q.Y, maxY + 0.001);
        EXPECT_NEAR(+q.Z, 2.0, 0.001);
    }
    EXPECT_GT(cuts, 8u);
}

}  // namespace
}  // namespace zevo
