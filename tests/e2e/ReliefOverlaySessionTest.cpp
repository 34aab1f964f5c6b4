// Whole-program sessions of the relief commands that draw over the screen for a while, in a
// window smaller than the default: the raster panel of "Rasterinfo" (1750, closed with the
// right button) and of the Z origin choice (1758, its form left with Escape), and the
// outlines of equal height (1746, run twice), chosen from the side menu and from the
// drop-downs of the menu bar ("ICON"). The panels leave the screen as they found it; the
// outlines fill the graphic area and leave the menu bar and the side menu as they were.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "core/MainWindow.h"
#include "core/ProgramState.h"
#include "core/ScreenLayout.h"
#include "core/WorkFiles.h"
#include "e2e/MenuSession.h"
#include "platform/Dc.h"
#include "platform/Script.h"
#include "platform/Window.h"
#include "reliefformats/ReliefRasterPanel.h"
#include "shell/MenuBar.h"
#include "shell/MenuText.h"
#include "shell/ScreenFrame.h"
#include "support/ReliefTestFiles.h"
#include "support/TestSupport.h"
#include "ui/Panels.h"

namespace zevo {
namespace {

namespace script = platform::script;
using script::Button;

std::vector<std::string> g_steps;

// The menu bar's strip, the side panel, the graphic area and the whole window.
struct TShot {
    std::vector<uint32_t> bar, side, graphic, window;
};
TShot g_before;

std::vector<uint32_t> Pixels(int x1, int y1, int x2, int y2) {
    std::vector<uint32_t> p;
    for (int y = y1; y <= y2; ++y)
        for (int x = x1; x <= x2; ++x) p.push_back(platform::GetPixelValue(platform::WindowDc(), x, y));
    return p;
}

TShot Shot() {
    TShot s;
    s.bar = Pixels(0, 0, ScreenWidth - 1, HeaderHeight - 1);
    s.side = Pixels(SideMenuArea.X1, SideMenuItemTop(0), ScreenWidth - 1,
                    SideMenuItemTop(std::max<int>(SideMenuLastIndex, 0)) + 16);
    s.graphic = Pixels(GraphicArea.X1, GraphicArea.Y1, GraphicArea.X2, GraphicArea.Y2);
    s.window = Pixels(0, 0, ScreenWidth - 1, ScreenHeight - 1);
    return s;
}

// The pointer rests below the side menu, where it highlights nothing.
void RestPointer() { script::MoveMouse(MenuPanelX + 40, ScreenHeight - 8); }

void Before() {
    RestPointer();
    script::Check([] { g_before = Shot(); });
}

// What changed since Before: "same", or the parts named (the graphic area only when asked,
// the rest of the window when the whole window is compared).
void After(const std::string& what, bool bar, bool graphic, bool window = false) {
    RestPointer();
    script::Check([what, bar, graphic, window] {
        const TShot a = Shot();
        std::string changed;
        if (bar && a.bar != g_before.bar) changed += " menu bar";
        if (bar && a.side != g_before.side) changed += " side menu";
        if (graphic && a.graphic != g_before.graphic) changed += " graphic area";
        if (window && changed.empty() && a.window != g_before.window) changed += " window";
        g_steps.push_back(what + ":" + (changed.empty() ? " same" : changed));
    });
}

void NotePanel(const std::string& what) {
    script::Check([what] { g_steps.push_back(what + (ReliefPanelRecord ? " panel shown" : " no panel")); });
}

void NoteOutlines() {
    RestPointer();
    script::Check([] { g_steps.push_back(Shot().graphic != g_before.graphic ? "outlines drawn" : "nothing drawn"); });
}

void SmallerWindow() {
    script::Check([] { platform::ResizeClient(900, 640); });
}

// The side menu: "Relief" in the Extras block, its start panel closed with Escape; then
// "Relief-Datei" (D) "Rasterinfo" (R), "Autokorrektur" (A) "Z absolut/relativ" (A) and
// "Funktionen" (F) "Isolinien" (I), each block left with "Zurück" (Z).
void PlaySideMenu() {
    SmallerWindow();
    script::TypeAltChar('x');
    script::TypeChar('r');
    script::TypeChar(27);
    script::TypeChar('d');
    Before();
    script::TypeChar('r');
    NotePanel("1750");
    script::Click(Button::Right, MenuPanelX + 40, ScreenHeight - 8);
    After("1750", true, true);
    script::TypeChar('z');
    script::TypeChar('a');
    Before();
    script::TypeChar('a');
    NotePanel("1758");
    script::TypeChar(27);
    After("1758", true, true);
    script::TypeChar('z');
    script::TypeChar('f');
    Before();
    script::TypeChar('i');
    NoteOutlines();
    After("1746", true, false);
    Before();
    script::TypeChar('i');
    After("1746 again", true, false);
}

// The middle of entry `entry` of the bar of `block`, as the program lays it out.
int BarEntryX(int16_t block, int entry) {
    const int16_t shown = MenuBarBlock;
    LoadMenuBar(block);
    const int x = (MenuBarEntries[entry].X + MenuBarEntries[entry + 1].X) / 2 + 8;
    LoadMenuBar(shown);
    return x;
}

void ClickAt(int x, int y) {
    script::MoveMouse(x, y);
    script::Click(Button::Left, x, y);
}

// A line of the drop-down below an entry of the bar: 17 pixels apart from y 20.
void ChooseFromDropDown(int x, int line) {
    ClickAt(x, 10);
    ClickAt(x + 4, 16 + 4 + 17 * line + 8);
}

// The menu bar: "Relief" (line 8 of the Extras drop-down); then "Rasterinfo" (line 18 of
// "Relief-Datei"), "Z absolut/relativ" (line 12 of "Autokorrektur") and "Isolinien" (line 18
// of "Funktionen"). The bar marks the entry last chosen and the side panel shows its page: the
// screen around the panels is compared in the graphic area, the menu bar and the side panel
// over the second run of the outlines.
void PlayMenuBar() {
    const int extras = BarEntryX(0, 10), file = BarEntryX(44, 1), correction = BarEntryX(44, 3),
              functions = BarEntryX(44, 4);
    SmallerWindow();
    ChooseFromDropDown(extras, 8);
    // The first command closes the start panel: the screen is compared over the second run.
    ChooseFromDropDown(file, 18);
    script::Click(Button::Right, MenuPanelX + 40, ScreenHeight - 8);
    Before();
    ChooseFromDropDown(file, 18);
    NotePanel("1750");
    script::Click(Button::Right, MenuPanelX + 40, ScreenHeight - 8);
    After("1750", false, true);
    Before();
    ChooseFromDropDown(correction, 12);
    NotePanel("1758");
    script::TypeChar(27);
    After("1758", false, true);
    Before();
    ChooseFromDropDown(functions, 18);
    NoteOutlines();
    Before();
    ChooseFromDropDown(functions, 18);
    After("1746 again", true, false);
}

// The side menu's "Z absolut/relativ" (1758: its form, which has no repaint routine, over
// the raster panel; the window made smaller while it stands, so that the side menu comes to
// lie beneath it) and "Rasterinfo" (1750, the window made larger): once closed, the screen is
// the one a whole repaint of the window draws, in the whole window. The form draws itself
// again after the repaint, its choice list closed (as the form opens) or opened with Down,
// so that one Escape closes it; the open list reaches below the form, over the side panel
// of the smaller window.
void PlayResizedPanelsWith(bool openList) {
    SmallerWindow();
    script::TypeAltChar('x');
    script::TypeChar('r');
    script::TypeChar(27);
    script::TypeChar('a');
    script::TypeChar('a');
    if (openList) script::PressKey(platform::VK_DOWN);
    NotePanel("1758");
    script::Check([] { platform::ResizeClient(640, 480); });
    script::TypeChar(27);
    NotePanel("1758 escape");
    Before();
    script::Check([] { platform::InvalidateWindow(); });
    After("1758 resized", true, true, true);
    script::TypeChar('z');
    script::TypeChar('d');
    script::TypeChar('r');
    NotePanel("1750");
    script::Check([] { platform::ResizeClient(1000, 720); });
    script::Click(Button::Right, MenuPanelX + 40, ScreenHeight - 8);
    Before();
    script::Check([] { platform::InvalidateWindow(); });
    After("1750 resized", true, true);
}

void PlayResizedPanels() { PlayResizedPanelsWith(false); }
void PlayResizedOpenList() { PlayResizedPanelsWith(true); }

struct TOverlayCase {
    const char* name;
    uint8_t style;
    void (*play)();
    std::vector<std::string> steps;
};

class ReliefOverlaySessionTest : public test::MenuSessionTest, public ::testing::WithParamInterface<TOverlayCase> {};

TEST_P(ReliefOverlaySessionTest, ThePanelsAndTheOutlinesLeaveNothingBehind) {
    g_steps.clear();
    TReliefHeader h = test::Relief16Header(20, 30, 0, 400);
    h.CellSizeX = h.CellSizeY = 0.5f;
    std::vector<int16_t> cells(600);
    for (size_t i = 0; i < cells.size(); ++i) cells[i] = static_cast<int16_t>((i * 37) % 400);
    test::WriteReliefFile(Path(kReliefWorkFile), h, cells);
    test::WriteStoredMenuStyle(GetParam().style);
    RunSession(GetParam().play);
    EXPECT_EQ(g_steps, GetParam().steps);
}

INSTANTIATE_TEST_SUITE_P(
    Styles, ReliefOverlaySessionTest,
    ::testing::Values(TOverlayCase{"SideMenu",
                                   1,
                                   PlaySideMenu,
                                   {"1750 panel shown", "1750: same", "1758 panel shown", "1758: same", "outlines drawn",
                                    "1746: same", "1746 again: same"}},
                      TOverlayCase{"MenuBar",
                                   2,
                                   PlayMenuBar,
                                   {"1750 panel shown", "1750: same", "1758 panel shown", "1758: same", "outlines drawn",
                                    "1746 again: same"}},
                      TOverlayCase{"Resized",
                                   1,
                                   PlayResizedPanels,
                                   {"1758 panel shown", "1758 escape no panel", "1758 resized: same", "1750 panel shown",
                                    "1750 resized: same"}},
                      TOverlayCase{"ResizedOpenList",
                                   1,
                                   PlayResizedOpenList,
                                   {"1758 panel shown", "1758 escape no panel", "1758 resized: same", "1750 panel shown",
                                    "1750 resized: same"}}),
    [](const ::testing::TestParamInfo<TOverlayCase>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace zevo
