// A whole-program session of the relief workspace driven by the menus alone: with three
// squares selected (two small ones and a boundary round them), the user opens "Relief" in
// the Extras block, makes a new relief from "Relief-Datei", raises a dome over each small
// square with "Kugelfläche" from "Flächen", moves the first dome one place back in the
// function list ("Reihenfolge" in "Funktionen") and recomputes the list ("Neu berechnen"),
// then mills the relief in two passes ("Reliefbahnen" in "Autokorrektur") and leaves the
// workspace. Every command is chosen by its hot key in the side menu. The domes are
// described with the caption of their menu line, the recomputed relief equals the relief
// before the reordering, and the relief paths are written.
//
// A second session opens the relief navigator and its guided page alone from the Extras
// block, leaves the page and asks for the output from the navigator's own side menu.
//
// In the menu-bar style the relief workspace is entered from the Extras drop-down and left
// by clicks on its own bar, once by "Zurück" and once by "Ende".
#include <gtest/gtest.h>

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
#include "reliefmodel/ReliefListOperations.h"
#include "reliefmodel/ReliefToolProtocol.h"
#include "shell/MenuBar.h"
#include "shell/MenuText.h"
#include "shell/ReliefNavigator.h"
#include "ui/NotAvailable.h"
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
std::vector<std::string> g_steps;
std::vector<uint8_t> g_beforeOrder;

// The ball surface dialog: seven items of its own, six combination modes, the activity
// item and the accept item.
constexpr int kBallAcceptItem = 15;
// The order dialog: "one back" and OK.
constexpr int kOneBackItem = 5;
constexpr int kOrderOkItem = 7;

int ToolItemY(int item) { return GraphicArea.Y1 + kReliefToolDialogOffsetY + 24 + 4 + 21 * (item - 1) + 10; }
int OrderItemY(int item) { return GraphicArea.Y1 + 305 + 24 + 4 + 21 * (item - 1) + 10; }
int ItemX() { return ScreenWidth - 60; }

// The user's set-up before the session: the plate, the size-in-millimetres dialog for new
// reliefs, two cutters and the relief passes (clearing and contour-guided finishing), and
// the three squares selected.
void SetUpProgram() {
    PlateRect = TWorldRect{0, 0.0f, 0.0f, 0, 100.0f, 60.0f};
    TReliefDisplaySettings display{};
    ReadParamSection(kReliefDisplaySection, &display, sizeof display);
    display.Byte4 = 1;
    WriteParamSection(kReliefDisplaySection, &display, sizeof display);
    test::StoreTwoReliefPasses();
    test::WriteRecordFile(g_folder + kActiveObjectsFile,
                          test::Joined({test::SquareContour(8, 10, 20), test::SquareContour(35, 10, 20),
                                        test::SquareContour(2, 2, 56)}));
    ActiveBufferInUse = 1;
}

void Note(const std::string& step) {
    script::Check([step] { g_steps.push_back(step + " " + std::to_string(CurrentMenuBlock)); });
}

// A window drawn round (x1, y1)-(x2, y2) mm in the plate view.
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

void RaiseDome(float x1, float y1, float x2, float y2) {
    script::TypeChar('g');  // "Kugelfläche", 1811
    PickWindow(x1, y1, x2, y2);
    script::MoveMouse(ItemX(), ToolItemY(kBallAcceptItem));
    script::Click(script::Button::Left, ItemX(), ToolItemY(kBallAcceptItem));
}

std::vector<float> StartTags() {
    std::vector<float> tags;
    for (const TVectorRecord& r : test::ReadRecordFile(g_folder + "Layer3.TMP"))
        if (r.Op == op::ContourStart) tags.push_back(+r.Z);
    return tags;
}

void CheckDomes() {
    const std::vector<float> tags = StartTags();
    g_steps.push_back("domes " + std::to_string(tags.size()));
    g_beforeOrder = test::ReadFileBytes(g_folder + kReliefWorkFile);
    const std::vector<int16_t> cells = test::ReadReliefCells(g_folder + kReliefWorkFile);
    ASSERT_EQ(cells.size(), 201u * 121u);
    auto at = [&](float x, float y) { return cells[(120 - static_cast<size_t>(y * 2)) * 201 + static_cast<size_t>(x * 2)]; };
    EXPECT_GT(at(18, 20), 0) << "the middle of the first square is raised";
    EXPECT_GT(at(45, 20), 0) << "the middle of the second square is raised";
    EXPECT_EQ(at(31, 20), 0) << "between the squares nothing is raised";
    // The function list names each dome by the caption of its menu line.
    for (const float tag : tags) {
        TReliefFunctionDescription d;
        DescribeReliefFunction(tag, d);
        g_steps.push_back("described " + d.Text.substr(d.Text.find_last_of(' ') + 1));
    }
}

void Play() {
    SetUpProgram();
    script::TypeAltChar('x');  // the Extras block in the side menu
    script::TypeChar('r');     // "Relief", 9944
    Note("workspace");
    script::TypeChar('d');  // "Relief-Datei", 9945
    script::TypeChar('n');  // "Neues Relief", 1715: cell size, height and layer, F1
    test::TypeLine("0.5");
    test::TypeLine("5");
    script::TypeText("3");
    script::PressKey(platform::VK_F1);
    script::TypeChar('z');  // "Zurück" to the relief menu
    script::TypeChar('l');  // "Flächen", 9950
    Note("surfaces");
    RaiseDome(6, 8, 30, 32);
    RaiseDome(33, 8, 57, 32);
    script::Check(CheckDomes);
    script::TypeChar('z');
    script::TypeChar('f');  // "Funktionen", 9948
    Note("functions");
    script::TypeChar('r');  // "Reihenfolge", 1733: a click on the first square, one back, OK
    script::Check([] { SetViewWindow(PlateRect); });
    SetViewWindow(PlateRect);
    const int px = test::ScreenXOf(18), py = test::ScreenYOf(10.2f);
    script::MoveMouse(px, py);
    script::Click(script::Button::Left, px, py);
    script::Click(script::Button::Left, ItemX(), OrderItemY(kOneBackItem));
    script::Click(script::Button::Left, ItemX(), OrderItemY(kOrderOkItem));
    script::Check([] { g_steps.push_back(StartTags() == std::vector<float>{-1002, -1001} ? "reordered" : "same order"); });
    script::TypeChar('n');  // "Neu berechnen", 1731
    script::Check([] {
        g_steps.push_back(test::ReadFileBytes(g_folder + kReliefWorkFile) == g_beforeOrder ? "recomputed alike"
                                                                                             : "recomputed otherwise");
    });
    script::TypeChar('z');
    script::TypeChar('a');  // "Autokorrektur", 9947
    Note("milling");
    // "Reliefbahnen", 1757: the pass dialog opens at the finishing pass: tool 41 there,
    // PgDn to the first pass, tool 40, F1.
    script::TypeChar('r');
    script::TypeText("41");
    script::PressKey(platform::VK_NEXT);
    script::TypeText("40");
    script::PressKey(platform::VK_F1);
    script::TypeChar('z');
    script::TypeChar('z');  // "Zurück" in the entry block ends the workspace
    script::Check([] { g_steps.push_back(WorkspaceMode == 0 ? "left" : "still in the workspace"); });
}

class ReliefMenuSessionTest : public test::MenuSessionTest {};

TEST_F(ReliefMenuSessionTest, AReliefIsMadeShapedReorderedAndMilledFromTheMenus) {
    g_folder = Folder();
    g_steps.clear();
    g_beforeOrder.clear();
    RunSession(Play);
    const std::vector<std::string> expected = {"workspace 44",        "surfaces 50",     "domes 2",
                                               "described Kugelfl\x84" "che", "described Kugelfl\x84" "che",
                                               "functions 48",        "reordered",       "recomputed alike",
                                               "milling 47",          "left"};
    EXPECT_EQ(g_steps, expected);
    test::ExpectTwoReliefPassPaths(g_folder);
    EXPECT_TRUE(IsProjectionType(kPLayersByReliefMachining));
}

std::vector<std::string> g_pageTitles;

// The guided page of the navigator: its title noted, then left.
void LeavePage(TChoiceMenu& menu) {
    std::string title = menu.Title.str();
    while (!title.empty() && title.back() == ' ') title.pop_back();
    g_pageTitles.push_back(title);
    menu.Choice = 0;
}

void PlayNavigator() {
    script::TypeAltChar('x');
    script::TypeChar('w');  // "Relief-Wegweiser", 6005: the guided page alone
    script::TypeAltChar('x');
    script::TypeChar('v');  // "Relief-Navigator", 9915: its page first, then its loop
    script::PushBoxAnswer(platform::IDOK);  // the navigator checks the installation again
    script::EditorClose();
    Note("navigator");
    script::PushBoxAnswer(platform::IDOK);
    script::TypeChar('a');  // "Fräsbahnen ausgeb.", 9927: no relief paths yet
    script::Check([] {
        const std::vector<script::ShownBox>& boxes = script::BoxesShown();
        g_steps.push_back(LastStandInRoutine == nullptr && boxes.size() == 3 ? "output refused" : "no output");
    });
    script::TypeChar('z');  // "Zurück", 9998
    script::Check([] { g_steps.push_back("back in " + std::to_string(CurrentMenuBlock)); });
}

TEST_F(ReliefMenuSessionTest, TheReliefNavigatorAndItsPageAreReachedFromTheExtrasAndOutputFromItsMenu) {
    g_folder = Folder();
    g_steps.clear();
    g_pageTitles.clear();
    RunReliefNavigatorMenuTestSeam = LeavePage;
    RunSession(PlayNavigator);
    RunReliefNavigatorMenuTestSeam = nullptr;
    EXPECT_EQ(g_pageTitles, (std::vector<std::string>{"Relief-Wegweiser", "Relief-Wegweiser"}));
    EXPECT_EQ(g_steps, (std::vector<std::string>{"navigator 15", "output refused", "back in 10"}));
}

// The middle of entry i of the bar loaded from the block, measured as the program lays it out.
int BarEntryX(int16_t block, int entry) {
    LoadMenuBar(block);
    const int x = (MenuBarEntries[entry].X + MenuBarEntries[entry + 1].X) / 2 + 8;
    LoadMenuBar(0);
    return x;
}

void ClickBar(int x) {
    script::MoveMouse(x, 10);
    script::Click(script::Button::Left, x, 10);
}

// "Relief" (9944), the ninth line of the Extras drop-down: its lines are 17 pixels high
// from y 20.
void EnterReliefFromTheExtrasDropDown() {
    const int extras = BarEntryX(0, 10);
    ClickBar(extras);
    const int y = 16 + 4 + 17 * 8 + 8;
    script::MoveMouse(extras + 4, y);
    script::Click(script::Button::Left, extras + 4, y);
    Note("relief");
}

void NoteWhereTheBarLeft(const std::string& entry) {
    script::Check([entry] {
        g_steps.push_back(entry + (WorkspaceMode == 0 && MenuBarEntries[1].Code == 9902 ? " left" : " stayed"));
    });
}

void PlayMenuBar() {
    EnterReliefFromTheExtrasDropDown();
    ClickBar(BarEntryX(44, 7));  // "Zurück", 9900, with the entry block shown
    NoteWhereTheBarLeft("back");
    EnterReliefFromTheExtrasDropDown();
    ClickBar(BarEntryX(44, 8));  // "Ende", 9998
    NoteWhereTheBarLeft("end");
}

TEST_F(ReliefMenuSessionTest, InTheMenuBarStyleTheReliefBarsBackAndEndLeaveTheWorkspace) {
    g_folder = Folder();
    g_steps.clear();
    test::WriteStoredMenuStyle(2);
    RunSession(PlayMenuBar);
    EXPECT_EQ(MenuStyle, 2);
    EXPECT_EQ(g_steps, (std::vector<std::string>{"relief 44", "back left", "relief 44", "end left"}));
}

}  // namespace
}  // namespace zevo
