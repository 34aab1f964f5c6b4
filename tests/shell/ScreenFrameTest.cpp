/*
 * Checks the rectangles that ComputeScreenLayout derives from the client size, the column, ruler
 * and menu style switches, and WorkspaceMode. The results are global areas, so a test first sets
 * the switches, then resizes the window, which recomputes the layout, and then compares the areas.
 * A test that changes a switch or the mode afterwards has to call ComputeScreenLayout itself.
 */
#include <gtest/gtest.h>

#include <cstdint>

#include "core/MainWindow.h"
#include "core/ParamStore.h"
#include "core/ProgramState.h"
#include "platform/Window.h"
#include "shell/MenuText.h"
#include "shell/ScreenFrame.h"
#include "support/ShellTestSupport.h"
#include "support/TestSupport.h"
#include "ui/Panels.h"
#include "ui/ViewTransform.h"

namespace zevo {
namespace {

class ScreenFrameTest : public test::ProgramFolderTest {
protected:
    void SetUp() override {
        ProgramFolderTest::SetUp();
        test::SetUpShellScreen();
    }

    // Reads the whole section first so that only three of its bytes change when it is written
    // back. The layout is not recomputed here.
    static void SetSwitches(uint8_t layerColumn, uint8_t rulers, uint8_t menuStyle) {
        uint8_t s3[120] = {};
        ReadParamSection(3, s3, sizeof s3);
        s3[86] = layerColumn;
        s3[85] = rulers;
        s3[63] = menuStyle;
        WriteParamSection(3, s3, sizeof s3);
        MenuStyle = menuStyle;
    }

    // Messages are pumped between the resize and the layout, so whatever the resize queued is
    // handled before the areas are computed.
    static void Resize(int width, int height) {
        platform::ResizeClient(width, height);
        PumpMessages();
        ComputeScreenLayout();
    }
};

void ExpectRect(const TScreenRect& r, int visible, int x1, int y1, int x2, int y2) {
    // Copies: the record is packed.
    const int v = r.Visible, a = r.X1, b = r.Y1, c = r.X2, d = r.Y2;
    EXPECT_EQ(v, visible);
    EXPECT_EQ(a, x1);
    EXPECT_EQ(b, y1);
    EXPECT_EQ(c, x2);
    EXPECT_EQ(d, y2);
}

// Edges are last pixel indices, so 1024 by 768 gives 1023 and 767. The rulers are 14 pixels thick:
// the area starts at 21 + 14 = 35 and 51 + 14 = 65.
TEST_F(ScreenFrameTest, ALayoutOf1024By768WithRulersAndLayerColumn) {
    SetSwitches(1, 1, 1);
    Resize(1024, 768);
    EXPECT_EQ(ScreenWidth, 1023);
    EXPECT_EQ(ScreenHeight, 767);
    EXPECT_EQ(HeaderHeight, 51);
    EXPECT_EQ(MenuPanelX, 847);
    EXPECT_EQ(StatusLineRight, 846);
    ExpectRect(GraphicArea, 1, 35, 65, 846, 767);
    ExpectRect(LayerColumnArea, 1, 0, 51, 21, 767);
    ExpectRect(TopRulerArea, 1, 21, 51, 846, 65);
    ExpectRect(LeftRulerArea, 1, 21, 52, 35, 767);
    ExpectRect(MenuBarArea, 1, 0, 0, 1023, 24);
    ExpectRect(SideMenuArea, 1, 847, 51, 1023, 529);
}

// Visible is 0 here although the rectangle has a real size, so the flag alone does not tell
// whether the area can be used.
TEST_F(ScreenFrameTest, TheLayerColumnWithoutRulersStartsTheAreaAtX21) {
    SetSwitches(1, 0, 1);
    Resize(1024, 768);
    ExpectRect(GraphicArea, 0, 21, 51, 846, 767);
    EXPECT_EQ(TopRulerArea.Visible, 0);
    EXPECT_EQ(LeftRulerArea.Visible, 0);
}

TEST_F(ScreenFrameTest, NeitherColumnNorRulers) {
    SetSwitches(0, 0, 1);
    Resize(1024, 768);
    ExpectRect(LayerColumnArea, 0, 0, 51, 0, 51);
    ExpectRect(GraphicArea, 0, 0, 51, 846, 767);
}

// Mode 4 overrides both switches, while mode 5 brings the column and rulers back at the same
// window size.
TEST_F(ScreenFrameTest, WorkspacesGetTheAreaWithoutColumnAndRulers) {
    SetSwitches(1, 1, 1);
    WorkspaceMode = 4;
    Resize(1024, 768);
    ExpectRect(GraphicArea, 0, 0, 51, 846, 767);
    WorkspaceMode = 5;
    ComputeScreenLayout();
    ExpectRect(GraphicArea, 1, 35, 65, 846, 767);
}

TEST_F(ScreenFrameTest, AMinimisedWindowKeepsThePreviousSize) {
    Resize(1024, 768);
    platform::ResizeClient(0, 0);
    PumpMessages();
    UpdateScreenSize();
    EXPECT_EQ(ScreenWidth, 1023);
    EXPECT_EQ(ScreenHeight, 767);
}

// The panel top is 51 + 17 = 68. Here 739 - 672 = 67 lies above the side menu's lower edge at 529,
// so the panel cannot have its full height below the menu.
TEST_F(ScreenFrameTest, TheIconPanelOfALowWindowRunsFromTheSideMenuTopPlus17) {
    for (uint8_t style : {1, 3}) {
        SetSwitches(1, 1, style);
        Resize(1024, 740);
        ExpectRect(IconPanelArea, 1, 847, 68, 1023, 739);
    }
}

// With style 1, 1299 - 672 = 627 lies below 529, so the full height fits and the panel ends at
// 1201, short of the window's bottom. Style 2 runs down to the bottom edge instead.
TEST_F(ScreenFrameTest, TheIconPanelOfATallWindow) {
    SetSwitches(1, 1, 1);
    Resize(1024, 1300);
    // The side menu ends above ScreenHeight - 672: the panel starts there, 672 pixels high.
    ExpectRect(IconPanelArea, 1, 847, 529, 1023, 529 + 672);
    SetSwitches(1, 1, 2);
    ComputeScreenLayout();
    ExpectRect(IconPanelArea, 1, 847, 67, 1023, 1299);
}

}  // namespace
}  // namespace zevo
