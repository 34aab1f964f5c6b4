// Pointer hints: the delayed help popup of menu elements and the immediate hints of the
// graphic-window buttons, the menu-bar switches and the layer rows.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/ActiveObjects.h"
#include "core/GeneralSettings.h"
#include "core/MainWindow.h"
#include "core/ParamStore.h"
#include "core/ScreenPixels.h"
#include "core/ToolRecord.h"
#include "core/VectorChannels.h"
#include "shell/MenuBar.h"
#include "shell/MenuText.h"
#include "shell/PointerHints.h"
#include "shell/ScreenFrame.h"
#include "support/ShellTestSupport.h"
#include "support/TestSupport.h"
#include "support/VectorFiles.h"
#include "ui/GraphicToolbar.h"

namespace zevo {
namespace {

// Checks when a pointer hint opens, which one it is and where its panel lies, without real waiting
// or drawing of help popups. The delayed hint runs on a clock the tests set: they report an
// element at chosen moments, and a recording function collects the topics that open. The immediate
// hints are checked by placing the cursor, calling the show function and reading the shown number
// and the panel's edges. Both kinds work on global state, so the fixture sets clock, record and
// hint state anew before each test.
uint32_t g_now = 0;
uint32_t FakeClock() { return g_now; }
std::vector<int16_t> g_popups;
bool RecordPopup(int16_t topic, TPopupPanel&) {
    g_popups.push_back(topic);
    return true;
}

class PointerHintsTest : public test::ProgramFolderTest {
protected:
    // The order counts: the base class provides the folder that Path points into, and the menu
    // file is written there before LoadMenuBar runs. The hint state is reset last, once the fake
    // clock is in place and the record is empty.
    void SetUp() override {
        ProgramFolderTest::SetUp();
        test::WriteMenuFile(Path("ZEVO.TXT"), {{{"Datei", 'D', 9902}}});
        test::SetUpShellScreen();
        LoadMenuBar(0);
        PointerHintClockTestSeam = FakeClock;
        ShowHelpPopupTestSeam = RecordPopup;
        g_now = 10000;
        g_popups.clear();
        ResetPointerHint();
    }
    // Reads the whole section and writes it back, so that the other screen settings keep their
    // values. The unit is a tenth of a second: 10 stands for 1000 ms.
    static void SetHintDelay(int16_t tenths) {
        TScreenSettings s3;
        ReadParamSection(kScreenSection, &s3, sizeof s3);
        s3.HintDelay = tenths;
        WriteParamSection(kScreenSection, &s3, sizeof s3);
    }
    // The hint of the element at the moment given, in milliseconds after the start.
    static void HintAt(uint32_t ms, int16_t kind, int16_t code) {
        g_now = 10000 + ms;
        UpdatePointerHint(kind, code);
    }
    static void CursorAt(int x, int y) {
        CursorX = static_cast<int16_t>(x);
        CursorY = static_cast<int16_t>(y);
    }
};

// ---- The delayed hint ------------------------------------------------------------------------------

TEST_F(PointerHintsTest, ThePopupOpensOnceTheDelayHasPassed) {
    SetHintDelay(10);  // one second
    HintAt(0, 3, 611);
    HintAt(1000, 3, 611);
    EXPECT_TRUE(g_popups.empty());
    // The delay has to be exceeded, not just reached: at 1000 ms nothing has opened yet, at 1001
    // ms the popup comes.
    HintAt(1001, 3, 611);
    ASSERT_EQ(g_popups.size(), 1u);
    EXPECT_EQ(g_popups[0], 611);
    EXPECT_EQ(PointerHint.Shown, 1);
    HintAt(5000, 3, 611);
    EXPECT_EQ(g_popups.size(), 1u);  // opened once
}

TEST_F(PointerHintsTest, AHintDelayOfZeroOpensNoPopup) {
    SetHintDelay(0);
    HintAt(0, 2, 106);
    HintAt(60000, 2, 106);
    EXPECT_TRUE(g_popups.empty());
    EXPECT_EQ(PointerHint.Shown, 0);
}

TEST_F(PointerHintsTest, MovingToTheNextItemBeforeTheDelayRestartsIt) {
    SetHintDelay(10);
    HintAt(0, 2, 100);
    HintAt(800, 2, 101);
    // Item 101 was entered at 800, so only 900 ms have passed for it here, although the pointer
    // has been in the menu for 1700. Its popup is due after 1800.
    HintAt(1700, 2, 101);
    EXPECT_TRUE(g_popups.empty());
    HintAt(1801, 2, 101);
    EXPECT_EQ(g_popups, std::vector<int16_t>{101});
}

TEST_F(PointerHintsTest, NoPopupForCodeZeroAndNoneAfterTheReset) {
    SetHintDelay(1);
    HintAt(0, 3, 0);
    HintAt(5000, 3, 0);
    // Starts a wait for a real code; the reset must drop it, or the popup would be overdue at 9000
    // with a delay of 100 ms.
    HintAt(6000, 1, 7907);
    ResetPointerHint();
    HintAt(9000, 0, 0);
    EXPECT_TRUE(g_popups.empty());
    EXPECT_EQ(PointerHint.Kind, 0);
}

TEST_F(PointerHintsTest, OutsideTheMenusOfTheStyleTheElementIsForgotten) {
    MenuStyle = 2;
    HintAt(0, 3, 611);
    CursorAt(IconPanelArea.X1 + 20, IconPanelArea.Y1 + 40);
    CloseHintOutsideMenus();
    // Inside the icon panel, which belongs to menu style 2, the element is kept; in the middle of
    // the graphic area it is dropped.
    EXPECT_EQ(PointerHint.Code, 611);
    CursorAt((GraphicArea.X1 + GraphicArea.X2) / 2, (GraphicArea.Y1 + GraphicArea.Y2) / 2);
    CloseHintOutsideMenus();
    EXPECT_EQ(PointerHint.Code, 0);
}

// ---- The button hint ----------------------------------------------------------------------------------

TEST_F(PointerHintsTest, AHintNearTheRightEdgeEndsAtTheWindowsEdge) {
    CursorAt(ScreenWidth - 10, 10);  // on the run indicator
    ShowButtonHint(false);
    EXPECT_EQ(ButtonHintShown, 20);
    EXPECT_EQ(ButtonHintPanel.X2, ScreenWidth);
    // The panel is wider than the 10 pixels right of the cursor, so it is moved left until its
    // right edge meets the window's.
    EXPECT_LT(ButtonHintPanel.X1, ScreenWidth - 20);
    EXPECT_EQ(ButtonHintPanel.Y1, 25 + 2);
    EXPECT_EQ(ButtonHintPanel.Y2, 25 + 2 + 22);
    CloseButtonHint();
    EXPECT_EQ(ButtonHintShown, -1);
}

TEST_F(PointerHintsTest, AButtonsHintOpensRightBelowIt) {
    const TScreenRect undo = UndoButtonRect;
    CursorAt((undo.X1 + undo.X2) / 2, (undo.Y1 + undo.Y2) / 2);
    ShowButtonHint(false);
    EXPECT_EQ(ButtonHintShown, 19);
    EXPECT_EQ(ButtonHintPanel.X1, undo.X2 + 2);
    EXPECT_EQ(ButtonHintPanel.Y1, undo.Y2 + 2);
}

TEST_F(PointerHintsTest, TheSwitchesOfWorkAndPathLayersHaveHintsOnlyWhileShown) {
    MenuBarSwitchFlags = kSwitchRunIndicatorShown | kSwitchLayerKindShown;
    CursorAt(ScreenWidth - 90, 10);
    ShowButtonHint(false);
    EXPECT_EQ(ButtonHintShown, -1);
    // The cursor stays where it was: the flag alone decides whether this place has a hint.
    MenuBarSwitchFlags |= kSwitchPathLayersShown;
    ShowButtonHint(false);
    EXPECT_EQ(ButtonHintShown, 23);
}

TEST_F(PointerHintsTest, InHelpModeNoButtonHintIsShown) {
    CursorAt(ScreenWidth - 10, 10);
    ShowButtonHint(false);
    // The first call opens hint 20 at this place; the call in help mode must take it away, not
    // just open no new one.
    ShowButtonHint(true);
    EXPECT_EQ(ButtonHintShown, -1);
}

// ---- The layer hint ------------------------------------------------------------------------------------

TEST_F(PointerHintsTest, TheLayerHintOfTheCurrentLayerCountsItsActiveObjects) {
    TToolRecord tool;
    GetToolRecord(tool, 2);
    tool.Name = "Stichel 30";
    StoreToolRecord(tool, 2);
    LayerRecordCount[2] = 5;
    LayerRecordCount[4] = 7;
    test::WriteRecordFile(Path("VekAR1.TMP"), test::SquareContour(0, 0, 10));
    ActiveBufferInUse = 1;
    CurrentLayer = 2;
    // For the current layer the records of the active contour are added to the stored 5. Layer 4
    // shows its plain 7, and its empty tool name leaves a gap between the commas.
    EXPECT_EQ(LayerHintText(2), "AktLayer, Stichel 30, " + std::to_string(5 + test::SquareContour(0, 0, 10).size()));
    EXPECT_EQ(LayerHintText(4), "Layer 4, , 7");
}

TEST_F(PointerHintsTest, TheLayerHintFollowsTheRowUnderTheCursor) {
    // Rows are 20 pixels high and count from 0: an offset of 64 falls into row 3, whose top is at
    // 60.
    CursorAt(LayerColumnArea.X1 + 5, LayerColumnArea.Y1 + 20 * 3 + 4);
    ShowLayerHint();
    EXPECT_EQ(LayerHintRow, 3);
    EXPECT_EQ(ButtonHintPanel.X1, LayerColumnArea.X2 + 1);
    EXPECT_EQ(ButtonHintPanel.Y1, LayerColumnArea.Y1 + 60 - 1);
    // One row below MaxLayer there is no layer, so the hint opened before must close.
    CursorAt(LayerColumnArea.X1 + 5, LayerColumnArea.Y1 + 20 * (MaxLayer + 1) + 4);
    ShowLayerHint();
    EXPECT_EQ(LayerHintRow, -1);
}

}  // namespace
}  // namespace zevo
