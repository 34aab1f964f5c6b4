// Whole-program sessions that ask for a repaint of the window inside the workspaces with a
// side menu of their own, as the desktop does after a resize or when the window is
// uncovered. The repaint draws what the workspace shows: its own menu bar (the relief
// navigator's), its current side menu with the values in its lines (the text-line editor's),
// the palette bar at the top of the relief workspace, the relief workspace's start panel and
// what a workspace draws over its view (the sources over the relief in the relief projection,
// the marks of the current text line), the view of a workspace that is not the drawing's (the
// raster picture's empty area, a surface kind's plate with its strips and the values in its
// side menu) and the summary panel a workspace shows at its entry (the projection workspace,
// contour clearing, the image workspace, the machine-control window with the machine type in
// its side menu), the scale's preview and values, the marks the text-line tools keep over the
// view, the curve editor's curve, handles and node marks over its own view, the menu bar's
// entry chosen and a side-menu line drawn normal again after its command; the screen after
// the repaint equals the screen before it, and the loop goes on with the same pending command, toolbar set and menu-bar switches.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "core/MainWindow.h"
#include "core/ProgramState.h"
#include "core/ScreenLayout.h"
#include "core/ScreenPixels.h"
#include "core/VectorChannels.h"
#include "core/WorkFiles.h"
#include "e2e/MachineWindowSession.h"
#include "e2e/MenuSession.h"
#include "e2e/ProjectionStepSession.h"
#include "platform/Dc.h"
#include "platform/MessageBox.h"
#include "platform/Script.h"
#include "platform/Window.h"
#include "shell/MenuText.h"
#include "shell/Navigators.h"
#include "shell/ReliefNavigator.h"
#include "shell/ScreenFrame.h"
#include "support/RectangleMilling.h"
#include "support/ReliefTestFiles.h"
#include "support/TestSupport.h"
#include "support/VectorFiles.h"
#include "ui/GraphicToolbar.h"
#include "ui/ChoiceMenus.h"

namespace zevo {
namespace {

namespace script = platform::script;
using script::Button;

std::vector<std::string> g_steps;
// The program folder of the session.
std::string g_folder;

// The parts of the screen a workspace draws for itself: the menu bar's line with the top of
// the palette bar in it, the side menu and the graphic area. (The coordinate readout follows
// the pointer and is left out.)
struct TRegion {
    const char* name;
    int x1, y1, x2, y2;  // inclusive
};

struct TScreenShot {
    int16_t block = 0;
    // What the workspace's loop goes on with: the command a click in the graphic area runs,
    // the set of the graphic toolbar and the menu bar's switches.
    uint16_t command = 0;
    uint8_t toolbarMode = 0;
    uint8_t menuBarFlags = 0;
    std::vector<TRegion> regions;
    std::vector<std::vector<uint32_t>> pixels;
};
TScreenShot g_before;

TScreenShot TakeScreenShot() {
    TScreenShot s;
    s.block = CurrentMenuBlock;
    s.command = CommandCode;
    s.toolbarMode = GraphicToolbarMode;
    s.menuBarFlags = MenuBarFlags;
    s.regions = {{"menu bar", 0, 0, ScreenWidth, 16},
                 {"side menu", SideMenuArea.X1, SideMenuItemTop(0), ScreenWidth,
                  SideMenuItemTop(std::max<int>(SideMenuLastIndex, 0)) + 16},
                 {"graphic area", GraphicArea.X1, GraphicArea.Y1, GraphicArea.X2, GraphicArea.Y2}};
    for (const TRegion& r : s.regions) {
        std::vector<uint32_t> p;
        for (int y = r.y1; y <= r.y2; ++y)
            for (int x = r.x1; x <= r.x2; ++x) p.push_back(platform::GetPixelValue(platform::WindowDc(), x, y));
        s.pixels.push_back(std::move(p));
    }
    return s;
}

// The regions in which two screens differ, or "same"; a changed state of the loop is named
// with its values.
std::string Difference(const TScreenShot& a, const TScreenShot& b) {
    std::string changed;
    const auto state = [&changed](const char* name, int before, int after) {
        if (before != after)
            changed += std::string(changed.empty() ? "" : ", ") + name + " " + std::to_string(before) + " -> " +
                       std::to_string(after);
    };
    state("command", a.command, b.command);
    state("toolbar mode", a.toolbarMode, b.toolbarMode);
    state("menu bar flags", a.menuBarFlags, b.menuBarFlags);
    for (size_t i = 0; i < a.regions.size() && i < b.regions.size(); ++i)
        if (a.pixels[i] != b.pixels[i]) changed += std::string(changed.empty() ? "" : ", ") + a.regions[i].name;
    return changed.empty() ? "same" : "changed in " + changed;
}

// At the next wait: the screen is kept and the whole window is given up as invalid; the
// program paints it at its next look at the queue, and at the wait after that the screen
// is compared with the one kept.
void RepaintAndCompare(const std::string& where) {
    // The pointer rests below the side menu, where it highlights nothing.
    script::MoveMouse(MenuPanelX + 40, ScreenHeight - 8);
    script::Check([] {
        g_before = TakeScreenShot();
        platform::InvalidateWindow();
    });
    script::Check([where] {
        const TScreenShot after = TakeScreenShot();
        const std::string block = g_before.block == after.block
                                      ? "side menu " + std::to_string(after.block) + " kept"
                                      : "block " + std::to_string(g_before.block) + " -> " + std::to_string(after.block);
        g_steps.push_back(where + ": " + block + ", screen " + Difference(g_before, after));
    });
}

void ClickMenuLine(int index, uint16_t code) {
    script::Check([index, code] {
        if (SideMenuCodes[index] != code) g_steps.push_back("menu " + std::to_string(code) + " missing");
    });
    script::Click(Button::Left, MenuPanelX + 40, SideMenuItemTop(index) + 6);
}

// "Relief" in the Extras block; "Funktionen" in the relief menu (block 44), "Zurück" in
// the functions (block 48) and in the relief menu.
constexpr int kReliefItem = 8;
constexpr int kFunctionsItem = 3;
constexpr int kFunctionsBackItem = 24;
constexpr int kMainBackItem = 6;

void PlayRelief() {
    script::TypeAltChar('x');
    ClickMenuLine(kReliefItem, 9944);
    RepaintAndCompare("relief start panel");
    ClickMenuLine(kFunctionsItem, 9948);
    RepaintAndCompare("relief functions");
    ClickMenuLine(kFunctionsBackItem, 9900);
    RepaintAndCompare("relief menu");
    ClickMenuLine(kMainBackItem, 9900);
}

// Photo engraving: "Fotoschraffur" in the Extras block.
constexpr int kPhotoHatchingItem = 11;

void PlayPhoto() {
    script::TypeAltChar('x');
    ClickMenuLine(kPhotoHatchingItem, 1754);
    RepaintAndCompare("photo");
}

// The font editor: "Zeicheneditor" in the Text block.
void PlayFontEditor() {
    script::TypeAltChar('t');
    script::TypeChar('z');
    RepaintAndCompare("font editor");
}

// The relief navigator ("Relief-Navigator" in the Extras block) with its page ended at once:
// its own menu bar stands at the top and its block in the side menu.
void EndNavigatorPage(TChoiceMenu& menu) { menu.Choice = 0; }

// The navigator checks the installation again: its report is closed.
void EnterReliefNavigator() {
    script::Check([] {
        RunReliefNavigatorMenuTestSeam = EndNavigatorPage;
        script::PushBoxAnswer(platform::IDOK);
        script::EditorClose();
    });
    script::TypeAltChar('x');
    script::TypeChar('v');
}

void PlayReliefNavigator() {
    EnterReliefNavigator();
    RepaintAndCompare("relief navigator");
}

// The relief-projection mode of the projection workspace, entered from the navigator
// ("Reliefprojektion", 9931).
void PlayReliefProjection() {
    EnterReliefNavigator();
    script::TypeChar('j');
    RepaintAndCompare("relief projection");
}

// The text-line editor of the sign text ("Zeilen bearbeiten" in the Text block), its typing
// on the first line ended with Escape: a click in the graphic area picks a line (command 41)
// after a repaint as before it.
void PlayTextLines() {
    script::TypeAltChar('t');
    script::TypeChar('b');
    script::TypeChar(27);
    RepaintAndCompare("text lines");
}

// The first layer holds a rectangle of 21 x 14 mm off the plate's axes and grid lines (a
// contour taken out of the view is drawn over in the background, and the lines beneath it
// with it), tool 0 is a 3 mm end mill.
constexpr float kRectangleX1 = 62, kRectangleY1 = 63;
void WriteRectangleLayer() {
    test::StoreRectangleEndMill();
    test::WriteRecordFile(g_folder + "Layer0.TMP",
                          test::RectangleContour(kRectangleX1, kRectangleY1, kRectangleX1 + 21, kRectangleY1 + 14));
    UpdateLayerRecordCounts();
    CurrentLayer = 0;
}

// The projection workspace ("Navigator" in the Project block, the stamp navigator's page
// taken on to its projection step) and in it, each left by its "Zurück", the kinds with a
// loop of their own: the cylinder ("Zylinder", 9934, in the frame the curved kinds share),
// the planes per layer ("Mehrere Ebenen", 9932), the plane ("Ebene 3 Punkte", 9933) and the
// relief ("Auf das Relief", 9943).
void PlayProjection() {
    test::ProjectionStepRun = false;
    RunNavigatorMenuTestSeam = test::AnswerNavigatorToProjectionStep;
    script::TypeAltChar('p');
    script::TypeChar('g');
    RepaintAndCompare("projection");
    script::TypeChar('z');
    RepaintAndCompare("cylinder kind");
    script::TypeChar('z');
    script::TypeChar('m');
    RepaintAndCompare("multi-plane kind");
    script::TypeChar('r');
    script::TypeChar('e');
    RepaintAndCompare("plane kind");
    script::TypeChar('k');
    script::TypeChar('f');
    RepaintAndCompare("relief kind");
}

// Contour clearing ("Konturausräumen" in the Toolpath block) on the rectangle.
void PlayContourClearing() {
    WriteRectangleLayer();
    script::TypeAltChar('w');
    script::TypeChar('a');
    RepaintAndCompare("contour clearing");
}

// The image workspace ("Rasterbild" in the Extras block).
void PlayImage() {
    script::TypeAltChar('x');
    script::TypeChar('b');
    RepaintAndCompare("image");
}

// The text-line tools ("Textwerkzeuge" in the text-line editor) and their second block
// ("Mehr ...").
void PlayTextLineTools() {
    script::TypeAltChar('t');
    script::TypeChar('b');
    script::TypeChar(27);
    script::TypeChar('w');
    RepaintAndCompare("text-line tools");
    script::TypeChar('m');
    RepaintAndCompare("more text-line tools");
}

// The scale workspace ("Skalen" in the Text block): the ruler, then its label editor
// ("Beschriftung").
void PlayScale() {
    script::TypeAltChar('t');
    script::TypeChar('k');
    RepaintAndCompare("scale");
    script::TypeChar('b');
    RepaintAndCompare("scale labels");
}

// The machine-control window ("Maschinensteuerung" in the Output block) on layer 1, which
// holds a square path of tool 0; the view is drawn with that layer first ("Neu zeichnen").
void PlayMachineControl() {
    test::SetUpMachineWindowLayer(g_folder, [](TMachineRecord&) {});
    CurrentLayer = 1;
    script::TypeChar('e');
    script::TypeAltChar('u');
    script::TypeChar('n');
    RepaintAndCompare("machine control");
}

// The curve editor ("Kurve glätten" in the Contours block) on the whole rectangle: both
// ends of the section picked at one corner, the view drawn by the editor ("Neu zeichnen").
constexpr int kCurveRedrawItem = 9;  // "Neu zeichnen" in the curve editor's block
void PlayCurveEditor() {
    WriteRectangleLayer();
    script::TypeAltChar('k');
    script::TypeChar('k');
    test::ClickWorld(kRectangleX1, kRectangleY1);
    test::ClickWorld(kRectangleX1, kRectangleY1);
    script::MoveMouse(MenuPanelX + 40, SideMenuItemTop(kCurveRedrawItem) + 6);
    ClickMenuLine(kCurveRedrawItem, 1102);
    RepaintAndCompare("curve editor");
}

struct TWorkspaceCase {
    const char* name;
    void (*play)();
    std::vector<std::string> steps;
};

class WorkspaceRepaintSessionTest : public test::MenuSessionTest,
                                    public ::testing::WithParamInterface<TWorkspaceCase> {};

// The workspace is entered through its menu lines; at each place the window is repainted
// and the screen compared with what it showed before.
TEST_P(WorkspaceRepaintSessionTest, ARepaintDrawsWhatTheWorkspaceShowed) {
    g_steps.clear();
    g_folder = Folder();
    TReliefHeader h = test::Relief16Header(20, 30, 0, 400);
    h.CellSizeX = h.CellSizeY = 0.5f;
    test::WriteReliefFile(Path(kReliefWorkFile), h, std::vector<int16_t>(600, 200));
    RunSession(GetParam().play);
    RunReliefNavigatorMenuTestSeam = nullptr;
    RunNavigatorMenuTestSeam = nullptr;
    EXPECT_EQ(g_steps, GetParam().steps);
}

INSTANTIATE_TEST_SUITE_P(
    Workspaces, WorkspaceRepaintSessionTest,
    ::testing::Values(
        TWorkspaceCase{"Relief", PlayRelief,
                       {"relief start panel: side menu 44 kept, screen same",
                        "relief functions: side menu 48 kept, screen same", "relief menu: side menu 44 kept, screen same"}},
        TWorkspaceCase{"Photo", PlayPhoto, {"photo: side menu 23 kept, screen same"}},
        TWorkspaceCase{"FontEditor", PlayFontEditor, {"font editor: side menu 11 kept, screen same"}},
        TWorkspaceCase{"ReliefNavigator", PlayReliefNavigator, {"relief navigator: side menu 15 kept, screen same"}},
        TWorkspaceCase{"ReliefProjection", PlayReliefProjection,
                       {"relief projection: side menu 30 kept, screen same"}},
        TWorkspaceCase{"TextLines", PlayTextLines, {"text lines: side menu 20 kept, screen same"}},
        TWorkspaceCase{"Projection", PlayProjection,
                       {"projection: side menu 31 kept, screen same", "cylinder kind: side menu 34 kept, screen same",
                        "multi-plane kind: side menu 32 kept, screen same", "plane kind: side menu 33 kept, screen same",
                        "relief kind: side menu 43 kept, screen same"}},
        TWorkspaceCase{"ContourClearing", PlayContourClearing, {"contour clearing: side menu 29 kept, screen same"}},
        TWorkspaceCase{"Image", PlayImage, {"image: side menu 17 kept, screen same"}},
        TWorkspaceCase{"TextLineTools", PlayTextLineTools,
                       {"text-line tools: side menu 21 kept, screen same",
                        "more text-line tools: side menu 22 kept, screen same"}},
        TWorkspaceCase{"MachineControl", PlayMachineControl, {"machine control: side menu 27 kept, screen same"}},
        TWorkspaceCase{"CurveEditor", PlayCurveEditor, {"curve editor: side menu 24 kept, screen same"}},
        TWorkspaceCase{"Scale", PlayScale,
                       {"scale: side menu 51 kept, screen same", "scale labels: side menu 53 kept, screen same"}}),
    [](const ::testing::TestParamInfo<TWorkspaceCase>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace zevo
