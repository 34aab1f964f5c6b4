// The icon panel: building its pages from menu blocks, drawing the buttons and the clicks
// on them inside the command wait.
#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "core/ActiveObjects.h"
#include "core/GeneralSettings.h"
#include "core/MainWindow.h"
#include "core/ProgramState.h"
#include "core/ScreenPixels.h"
#include "platform/Dc.h"
#include "platform/Script.h"
#include "shell/IconPanel.h"
#include "shell/InputLoop.h"
#include "shell/MenuBar.h"
#include "shell/MenuText.h"
#include "shell/ScreenFrame.h"
#include "shell/ToolbarPages.h"
#include "support/ShellTestSupport.h"
#include "support/TestSupport.h"
#include "ui/GraphicToolbar.h"

namespace zevo {
namespace {

namespace script = platform::script;
using script::Button;
using test::TTestMenuLine;

// Block 0 the bar, block 2 the file block, 3 to 10 one line each, block 11 the lines of
// the table below (rewritten per case).
std::vector<std::vector<TTestMenuLine>> Blocks(const std::vector<TTestMenuLine>& block11) {
    // Twelve blocks keep each index equal to its block number in the menu file. Block 1 is never
    // assigned and stays empty.
    std::vector<std::vector<TTestMenuLine>> blocks(12);
    blocks[0] = {{"Datei", 'D', 9902}, {"Projekt", 'P', 9903}, {"Zeichnen", 'Z', 9904}, {"Bearbeiten", 'B', 9905},
                 {"Konturen", 'K', 9906}, {"Ansicht", 'A', 9901}, {"Text", 'T', 9909}, {"Werkzeugweg", 'W', 9907}};
    // The '0' in the fourth field keeps the heading from becoming a button. On the file page it
    // turns into the row caption "Datei", without its colon, and the first button there is 3011.
    blocks[2] = {{"Datei:", ' ', 0, '0'}, {"Laden", 'L', 3011}, {"Kopieren", 'K', 68}, {"Ende", 'E', 9999}};
    for (int b = 3; b <= 10; ++b) blocks[static_cast<size_t>(b)] = {{"Zeile", 'Z', 106}};
    blocks[11] = block11;
    return blocks;
}

// Puts up an icon-style screen with an empty block 11 before each test. A test may write the menu
// file again afterwards, as the block cases do, because the block is read when buttons are made
// from it.
class IconPanelTest : public test::ProgramFolderTest {
protected:
    void SetUp() override {
        ProgramFolderTest::SetUp();
        WriteMenu({});
        test::SetUpShellScreen();
        // The style has to stand before the layout is computed, since the panel's height depends
        // on it. One test below changes it to 3 later on to get a page without caption bands.
        MenuStyle = 2;
        ComputeScreenLayout();
        SideMenuFlag = 1;
        LayoutToolbarButtons();
        LoadMenuBar(0);
    }
    void WriteMenu(const std::vector<TTestMenuLine>& block11) { test::WriteMenuFile(Path("ZEVO.TXT"), Blocks(block11)); }

    // Buttons count from 1 and the vector from 0. ToolbarButtons is a pointer that stays null
    // until something makes the buttons, so a test must build a page or call SetToolbarButton
    // before it asks for one.
    static const TToolbarButton& ButtonAt(int n) { return (*ToolbarButtons)[static_cast<size_t>(n - 1)]; }
    static void ClickButton(int n) {
        const TScreenRect& r = ToolbarButtonRects[n - 1];
        script::Click(Button::Left, (r.X1 + r.X2) / 2, (r.Y1 + r.Y2) / 2);
    }
    // A pixel of the picture's tile (inside its rim) of button n.
    static uint32_t TilePixel(int n) {
        const TScreenRect& r = ToolbarButtonRects[n - 1];
        return platform::GetPixelValue(DrawDC, r.X1 + 5 + 3, r.Y1 + 5 + 3);
    }
    // The index of the first button 7 ... 120 with the code, 0 when none.
    static int ButtonOf(int16_t code) {
        // The search begins at 7 because buttons 1 to 6 are the tabs, whose codes (2, 4, 7, 45,
        // 48) are a different set of numbers. The result 0 is no button, so it must not be passed
        // on to ButtonAt.
        for (int n = 7; n <= kToolbarButtonCount; ++n)
            if (ButtonAt(n).Code == code) return n;
        return 0;
    }
};

// ---- Menu lines become buttons ----------------------------------------------------------------

struct BlockCase {
    // One way of filling buttons from block 11. A code of 0 in the expected list also demands the
    // page caption on that button, which is how a gap is told from a button that was never
    // touched.
    const char* name;
    int start;                          // the first button to fill
    std::vector<TTestMenuLine> lines;   // block 11
    std::vector<int> codes;             // the buttons from `start` on (0 a gap)
    int next;                           // where the next button goes afterwards
};

// GoogleTest finds this function by argument-dependent lookup and prints the case's name. Without
// it a failure would show the bytes of the struct.
void PrintTo(const BlockCase& c, std::ostream* os) { *os << c.name; }

class MenuBlockButtonsTest : public IconPanelTest, public ::testing::WithParamInterface<BlockCase> {};

TEST_P(MenuBlockButtonsTest, LinesBecomeButtonsGapsAndRows) {
    const BlockCase& c = GetParam();
    WriteMenu(c.lines);
    SetToolbarButton(1, 0, "", "");  // the buttons exist
    ToolbarPageCaption = "[Seite]";
    TToolbarFill fill;
    // The fill position is both input and output: it enters as the first button to use and leaves
    // as the one after the last button or gap.
    fill.next = c.start;
    AddMenuBlockToToolbar(11, fill);
    EXPECT_EQ(fill.next, c.next);
    for (size_t i = 0; i < c.codes.size(); ++i) {
        const TToolbarButton& b = ButtonAt(c.start + static_cast<int>(i));
        EXPECT_EQ(int{b.Code}, c.codes[i]) << "button " << c.start + static_cast<int>(i);
        if (c.codes[i] == 0) {
            EXPECT_EQ(b.Caption.str(), "[Seite]");
        }
    }
}

const TTestMenuLine A{"Linie", 'L', 106}, B{"Kreis", 'K', 100}, C{"Bogen", 'B', 98};

// A row holds six buttons and the first one below the tabs begins at 7. In
// TwoInColumn29StartsANewRow "Linie" takes 7, gaps fill 8 to 12, "Kreis" opens the next row at 13,
// the closing gap takes 14 and 15 is next. After a full row 7 to 12 the empty line meets a row
// start, so it adds no gap. From 118 only three lines fit, and 121 means the page is full.
INSTANTIATE_TEST_SUITE_P(
    Cases, MenuBlockButtonsTest,
    ::testing::Values(
        // The blank lines after the last caption give one gap as well.
        BlockCase{"TwoEmptyLinesGiveOneGap", 7, {A, {}, {}, B}, {106, 0, 100, 0}, 11},
        BlockCase{"AnEmptyLineAtTheStartOfARowGivesNone", 7, {{}, A}, {106, 0}, 9},
        BlockCase{"AnEmptyLineAfterAFullRowGivesNone", 7, {A, A, A, A, A, A, {}, B},
                  {106, 106, 106, 106, 106, 106, 100, 0}, 15},
        BlockCase{"ZeroInColumn29GivesNoButton", 7, {A, {"Kreis", 'K', 100, '0'}, C}, {106, 98, 0}, 10},
        BlockCase{"TwoInColumn29StartsANewRow", 7, {A, {"Kreis", 'K', 100, '2'}}, {106, 0, 0, 0, 0, 0, 100, 0}, 15},
        BlockCase{"ANewRowAtTheStartOfARowAddsNothing", 7, {{"Kreis", 'K', 100, '3'}}, {100, 0}, 9},
        BlockCase{"ACommandNeedingActiveObjectsTurnsNegative", 7, {{"Kopieren", 'K', 68}}, {-68, 0}, 9},
        BlockCase{"APageIsCutAtButton120", 118, {A, B, C, A, B}, {106, 100, 98}, 121}),
    [](const auto& info) { return std::string(info.param.name); });

// Codes 9946 and 9947 are skipped without leaving a gap, so 9998 moves up from the fourth line to
// button 8. The fill position is not set here, which shows that a new TToolbarFill begins at
// button 7.
TEST_F(IconPanelTest, TheReliefBarLeavesOutItsEditAndAutoCorrectionEntries) {
    test::WriteMenuFile(Path("ZEVO.TXT"), [] {
        auto blocks = Blocks({});
        blocks.resize(45);
        blocks[44] = {{"Datei", 'D', 9945}, {"Bearbeiten", 'B', 9946}, {"Auto", 'A', 9947}, {"Ende", 'E', 9998}};
        return blocks;
    }());
    SetToolbarButton(1, 0, "", "");
    TToolbarFill fill;
    AddMenuBlockToToolbar(44, fill);
    EXPECT_EQ(int{ButtonAt(7).Code}, 9945);
    EXPECT_EQ(int{ButtonAt(8).Code}, 9998);
    EXPECT_EQ(fill.next, 10);  // and the gap of the blank lines after it
}

// ---- Pages --------------------------------------------------------------------------------------

TEST_F(IconPanelTest, TheFilePageHasItsTabActiveAndEndsInGapsWithThePageCaption) {
    BuildToolbar(2, false);
    EXPECT_EQ(ToolbarPage, 1);
    // The page code is a number of its own, not the block asked for: block 2 gives 3, block 4
    // gives 4 and block 45 gives 44.
    EXPECT_EQ(ToolbarPageCode, 3);
    EXPECT_EQ(ToolbarPageCaption, "[Datei]");
    const int16_t tabCodes[6] = {2, 4, 7, 45, 48, 0};
    for (int t = 1; t <= 6; ++t) EXPECT_EQ(int{ButtonAt(t).Code}, tabCodes[t - 1]) << "tab " << t;
    EXPECT_EQ(ButtonAt(1).IconName.str(), "_MenDatei1A");
    EXPECT_EQ(ButtonAt(2).IconName.str(), "MenZeichnen3");
    EXPECT_TRUE(ButtonAt(6).IconName.empty());
    // Tall (700 pixels in icon style): row 1 stays empty for the caption of row 2.
    EXPECT_EQ(ToolbarRowKinds[2], kRowCaptionBand);
    EXPECT_EQ(ToolbarRowCaptions[2], "Datei");
    // Rows count from 0 and hold six buttons, so row 2 begins at button 2 * 6 + 1 = 13.
    EXPECT_EQ(int{ButtonAt(13).Code}, 3011);
    // The menu file says 68. The sign is turned because no objects are active, and it marks the
    // button as disabled.
    EXPECT_EQ(int{ButtonAt(14).Code}, -68);
    EXPECT_EQ(int{ButtonAt(120).Code}, 0);
    EXPECT_EQ(ButtonAt(120).Caption.str(), "[Datei]");
    EXPECT_EQ(CommandCode, 41);  // back to the default command
}

TEST_F(IconPanelTest, AShortPageSeparatesItsBlocksWithEtchedLines) {
    // Style 3 makes the page short: row 1 is used at once, so block 4 begins at button 7 and not
    // at 13, and a line instead of a caption band parts it from block 9.
    MenuStyle = 3;
    BuildToolbar(4, false);
    EXPECT_EQ(ToolbarPage, 2);
    EXPECT_EQ(ToolbarPageCode, 4);
    EXPECT_EQ(int{ButtonAt(7).Code}, 106);  // block 4
    EXPECT_EQ(ToolbarRowKinds[2], kRowEtchedLine);
    EXPECT_EQ(int{ButtonAt(13).Code}, 106);  // block 9
    for (int k = 0; k < kToolbarRows; ++k) EXPECT_NE(ToolbarRowKinds[k], kRowCaptionBand) << k;
}

TEST_F(IconPanelTest, AReliefPageStartsTheReliefWorkspace) {
    // Building this page has a side effect that the file page lacks: it leaves a command ready to
    // run, where the file page goes back to 41.
    BuildToolbar(45, false);
    EXPECT_EQ(ToolbarPage, 4);
    EXPECT_EQ(ToolbarPageCode, 44);
    EXPECT_EQ(CommandCode, 9944);
    EXPECT_EQ(CommandReady, 1);
    EXPECT_EQ(GraphicToolbarMode, 2);
}

TEST_F(IconPanelTest, WithoutTheIconPanelInUseNoPageIsBuilt) {
    MenuBarFlags = 3;
    BuildToolbar(2, false);
    // Null shows that the call returned before it made any buttons. The fixture makes none either.
    EXPECT_EQ(ToolbarButtons, nullptr);
    EXPECT_EQ(ToolbarPage, 0);
}

TEST_F(IconPanelTest, TheFilePageWithItsSideMenuSelectsTheBlockOfTheFirstBarEntry) {
    // Starts from another block, so that the 2 expected below can only come from BuildToolbar. The
    // second argument asks for the side menu too.
    SelectMenuBlock(5);
    BuildToolbar(2, true);
    EXPECT_EQ(CurrentMenuBlock, 2);
    EXPECT_EQ(RestoreMenuBlock, 2);
}

// ---- Drawing and clicks ------------------------------------------------------------------------

TEST_F(IconPanelTest, AButtonOfNegativeCodeIsInvertedAndIgnoresClicksUntilObjectsAreActive) {
    // The pictures have to be in the folder before the page is drawn, because the test reads a
    // pixel of the button's picture.
    test::CopyPictureFolders(Folder());
    SelectMenuBlock(2);  // icon style: the file page is built and drawn
    const int copy = ButtonOf(-68);
    ASSERT_GT(copy, 0);
    const uint32_t tile = platform::MakeColour(220, 130, 30);  // the picture's tile
    EXPECT_EQ(TilePixel(copy), platform::MakeColour(255 - 220, 255 - 130, 255 - 30));

    script::SetDeliverOnWait(true);
    // The click is swallowed, so the wait goes on until the script has no more steps and throws.
    // CommandCode is set to 0 first, so that a choice would show.
    ClickButton(copy);
    CommandCode = 0;
    EXPECT_THROW(WaitForCommand(), script::ScriptExhausted);
    EXPECT_EQ(CommandCode, 0);

    // Objects taken out (Ctrl+A): the next wait draws the button enabled and takes it.
    ActiveBufferInUse = 1;
    ClickButton(copy);
    WaitForCommand();
    // The plain colour proves that the button was redrawn without inversion, and the code arrives
    // as positive 68.
    EXPECT_EQ(TilePixel(copy), tile);
    EXPECT_EQ(CommandCode, 68);
    EXPECT_EQ(CommandReady, 1);
}

TEST_F(IconPanelTest, AClickOnAButtonChoosesItsCommand) {
    SelectMenuBlock(2);
    script::SetDeliverOnWait(true);
    ClickButton(ButtonOf(3011));
    WaitForCommand();
    EXPECT_EQ(CommandCode, 3011);
    EXPECT_EQ(CommandReady, 1);
}

TEST_F(IconPanelTest, TheReliefTabInTheMainLoopRebuildsThePageAndChoosesTheReliefWorkspace) {
    SelectMenuBlock(2);
    script::SetDeliverOnWait(true);
    // Tab 4 carries code 45. One click both builds the relief page and ends the wait with the
    // workspace's command.
    ClickButton(4);
    WaitForCommand();
    EXPECT_EQ(CommandCode, 9944);
    EXPECT_EQ(CommandReady, 1);
    EXPECT_EQ(ToolbarPage, 4);
}

TEST_F(IconPanelTest, TheFileTabInTheReliefWorkspaceEndsItAndRemembersBlockTwo) {
    SelectMenuBlock(45);
    InReliefWorkspace = 1;
    // Set to 45 so that the 2 expected after the click is a real change. The tab gives the command
    // that leaves the workspace, 9998, and the page has already been rebuilt by then.
    RestoreMenuBlock = 45;
    script::SetDeliverOnWait(true);
    ClickButton(1);
    WaitForCommand();
    EXPECT_EQ(CommandCode, 9998);
    EXPECT_EQ(CommandReady, 1);
    EXPECT_EQ(RestoreMenuBlock, 2);
    EXPECT_EQ(ToolbarPage, 1);
}

TEST_F(IconPanelTest, TheDrawnPanelShowsItsBackgroundAndTheTabStrip) {
    test::CopyPictureFolders(Folder());
    SelectMenuBlock(2);
    const int x1 = IconPanelArea.X1, y1 = IconPanelArea.Y1;
    // Below the last row of buttons and left of the logo.
    EXPECT_EQ(platform::GetPixelValue(DrawDC, x1 + 6, IconPanelArea.Y2 - 6), platform::MakeColour(192, 192, 255));
    // The active tab of the strip picture.
    EXPECT_EQ(platform::GetPixelValue(DrawDC, x1 + 2 + 9, y1 + 28 + 3), platform::MakeColour(255, 240, 160));
    // Both flags are 1 after the panel is drawn. With the panel switched off, as in the next test,
    // IconPanelStale stays 0.
    EXPECT_EQ(IconPanelActive, 1);
    EXPECT_EQ(IconPanelStale, 1);
}

TEST_F(IconPanelTest, WithTheIconPanelSwitchedOffItsAreaShowsTheSidePanel) {
    // The panel is switched off before the block is selected, since selecting draws the area. The
    // two backgrounds differ (192, 192, 255 against 220, 220, 255), so one pixel tells which panel
    // is there.
    SideMenuFlag = 0;
    SelectMenuBlock(2);
    EXPECT_EQ(platform::GetPixelValue(DrawDC, IconPanelArea.X1 + 40, IconPanelArea.Y2 - 40),
              platform::MakeColour(220, 220, 255));
    EXPECT_EQ(IconPanelStale, 0);
}

}  // namespace
}  // namespace zevo
