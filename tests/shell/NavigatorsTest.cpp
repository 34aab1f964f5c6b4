// The navigators: the pages move one step at a time through their job, only the current
// step's item acts, next and back signal an error at the ends, a side-menu step leaves
// the page and code 6001 comes back to it; the start page's end item clears the
// navigator-active flag; EnterNavigatorStep and LeaveNavigatorStep put the menu and view
// state back around a workspace; the page pictures are read with every size checked.
#include "shell/Navigators.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <deque>
#include <string>
#include <vector>

#include "core/CodePage.h"
#include "core/GeneralSettings.h"
#include "core/MainWindow.h"
#include "core/Messages.h"
#include "core/ParamStore.h"
#include "core/ProgramState.h"
#include "core/ScreenPixels.h"
#include "core/VectorChannels.h"
#include "platform/MessageBox.h"
#include "platform/Script.h"
#include "platform/TextsDrawn.h"
#include "shell/IconPanel.h"
#include "shell/MenuText.h"
#include "shell/NavigatorPicture.h"
#include "support/DialogTestScript.h"
#include "support/ShellTestSupport.h"
#include "support/TestSupport.h"
#include "text/WorkspaceMenus.h"
#include "ui/GraphicToolbar.h"
#include "ui/ViewFurniture.h"

namespace zevo {
namespace {

namespace script = platform::script;

// The menus the pages run, with the choices the scripted user makes in order; a menu
// with no choice left is cancelled.
std::deque<int16_t> g_choices;
std::vector<TChoiceMenu> g_menus;
int g_toolDialogs = 0;

void ScriptedMenu(TChoiceMenu& menu) {
    g_menus.push_back(menu);
    menu.Choice = 0;
    if (g_choices.empty()) return;
    menu.Choice = g_choices.front();
    g_choices.pop_front();
}

bool ScriptedToolDialog(int16_t&, int16_t, uint8_t) {
    ++g_toolDialogs;
    return true;
}

class NavigatorsTest : public test::ProgramFolderTest {
protected:
    void SetUp() override {
        ProgramFolderTest::SetUp();
        test::SetUpDialogScreen();
        LoadParamStore();
        OpenMessageFile();
        for (int layer = 0; layer <= MaxLayer; ++layer) EnsureFileExists(LayerFileName(layer));
        EnsureFileExists(WorkFolder + "VekAR1.TMP");
        SetNavigatorActiveFlag(false);
        g_choices.clear();
        g_menus.clear();
        g_toolDialogs = 0;
        RunNavigatorMenuTestSeam = ScriptedMenu;
        NavigatorToolDialogTestSeam = ScriptedToolDialog;
    }
    void TearDown() override {
        RunNavigatorMenuTestSeam = nullptr;
        NavigatorToolDialogTestSeam = nullptr;
        CloseMessageFile();
        ProgramFolderTest::TearDown();
    }
    static size_t Beeps() { return script::BeepsHeard().size(); }
};

// The sign page's items: 8 steps, then next (9), back (10) and end (11).
constexpr int16_t kSignNext = 9;
constexpr int16_t kSignBack = 10;
constexpr int16_t kSignEnd = 11;

TEST_F(NavigatorsTest, OnlyTheCurrentStepsItemActsAndAdvances) {
    NavigatorKind = kNavigatorSign;
    NavigatorStep = 2;
    g_choices = {5, 3};  // the grey text item, then the current tool item; then Esc
    RunSignNavigatorPage();
    ASSERT_EQ(g_menus.size(), 3u);
    // The first run: item 3 (step 2) current, the other steps grey, next/back/end state 2.
    const TChoiceMenu& first = g_menus[0];
    for (int i = 0; i < 8; ++i) EXPECT_EQ(first.ItemStates[i], i == 2 ? 1 : 3) << i;
    for (int i = 8; i < 11; ++i) EXPECT_EQ(first.ItemStates[i], 2) << i;
    EXPECT_EQ(first.Items[5].str(), "CAD");
    EXPECT_EQ(first.Items[7].str(), "direct mill");
    EXPECT_EQ(first.ItemPictures[8].str(), "weiterv");
    // Item 5 did nothing: the second run still has step 2 current and no dialog ran.
    EXPECT_EQ(g_menus[1].ItemStates[2], 1);
    // Item 3 ran the tool dialog once and moved on to step 3.
    EXPECT_EQ(g_toolDialogs, 1);
    EXPECT_EQ(g_menus[2].ItemStates[3], 1);
    EXPECT_EQ(NavigatorStep, 3);
    // Esc leaves the page with its job and step kept.
    EXPECT_EQ(NavigatorKind, kNavigatorSign);
}

TEST_F(NavigatorsTest, NextAndBackSignalAnErrorAtTheEndsOfThePage) {
    struct Case {
        uint8_t step;
        int16_t choice;
        uint8_t after;
        size_t beeps;
    };
    for (const Case c : {Case{7, kSignNext, 7, 1}, Case{0, kSignBack, 0, 1}, Case{3, kSignNext, 4, 0},
                         Case{3, kSignBack, 2, 0}}) {
        const size_t before = Beeps();
        NavigatorKind = kNavigatorSign;
        NavigatorStep = c.step;
        g_choices = {c.choice};
        RunSignNavigatorPage();
        EXPECT_EQ(NavigatorStep, c.after) << int(c.step) << " " << c.choice;
        EXPECT_EQ(Beeps() - before, c.beeps) << int(c.step) << " " << c.choice;
    }
}

TEST_F(NavigatorsTest, TheLastStepsOfAPageDoNotAdvance) {
    // Save (item 7) and output (item 8) of the sign page reach the limit 7; without
    // content each gives message 42 and the step stays.
    for (int16_t item : {7, 8}) {
        script::Reset();
        script::SetScripted(true);
        NavigatorKind = kNavigatorSign;
        NavigatorStep = static_cast<uint8_t>(item - 1);
        g_choices = {item};
        script::PushBoxAnswer(platform::IDOK);
        RunSignNavigatorPage();
        EXPECT_EQ(NavigatorStep, item - 1);
        ASSERT_EQ(script::BoxesShown().size(), 1u) << item;
        EXPECT_EQ(script::BoxesShown()[0].text, DosTextToAnsi(GetMessageText(42, -39)));
    }
}

TEST_F(NavigatorsTest, TheScannerStepRunsTheRasterImageWorkspace) {
    // The stamp page's scanner step: the raster image workspace between the workspace
    // brackets, left here with its "Zurück" (9998); the step then moves on.
    static uint16_t modeInLoop = 0;
    modeInLoop = 0;
    WaitForCommandHook = [] {
        modeInLoop = WorkspaceMode;
        CommandCode = 9998;
    };
    NavigatorKind = kNavigatorStamp;
    NavigatorStep = 2;
    g_choices = {3};
    RunStampNavigatorPage();
    WaitForCommandHook = nullptr;
    EXPECT_EQ(modeInLoop, 4);
    EXPECT_TRUE(script::BoxesShown().empty());
    EXPECT_EQ(NavigatorStep, 3);
    EXPECT_EQ(WorkspaceMode, 0);
}

TEST_F(NavigatorsTest, TheCadStepLeavesThePageAndCode6001ComesBackToIt) {
    SetNavigatorActiveFlag(true);
    NavigatorKind = kNavigatorSign;
    NavigatorStep = 5;
    g_choices = {6};  // "CAD"
    RunSignNavigatorPage();
    ASSERT_EQ(g_menus.size(), 1u);  // the page ended at once
    EXPECT_EQ(CurrentMenuBlock, 4);
    EXPECT_EQ(NavigatorKind, kNavigatorSign);
    EXPECT_EQ(NavigatorStep, 6);

    g_menus.clear();
    ShowNavigatorStart(true, 11);  // Esc on the page
    ASSERT_EQ(g_menus.size(), 1u);
    // No start page: the one menu is the sign page at its step.
    EXPECT_EQ(g_menus[0].Items[kSignEnd - 1].str(), GetMessageText(1687, -29));
    EXPECT_EQ(g_menus[0].ItemStates[6], 1);
    EXPECT_EQ(NavigatorStep, 6);
}

TEST_F(NavigatorsTest, ThePagesEndItemResetsJobAndStep) {
    NavigatorKind = kNavigatorStamp;
    NavigatorStep = 4;
    g_choices = {14};
    RunStampNavigatorPage();
    EXPECT_EQ(NavigatorKind, kNavigatorNone);
    EXPECT_EQ(NavigatorStep, 0);
}

TEST_F(NavigatorsTest, TheStampPagesDrawingStepSpeaksTheLanguageOfTheMessageFile) {
    struct Case {
        const char* code;
        const char* caption;
    };
    for (const Case c : {Case{"DE", "CAD (Grafik)"}, Case{"EN", "CAD (graphics)"}}) {
        SCOPED_TRACE(c.code);
        test::UseMessagesOf(c.code);
        g_menus.clear();
        NavigatorKind = kNavigatorStamp;
        NavigatorStep = 0;
        RunStampNavigatorPage();  // no choice: the page is cancelled
        ASSERT_FALSE(g_menus.empty());
        EXPECT_EQ(g_menus[0].Items[4].str(), c.caption);
        EXPECT_EQ(g_menus[0].Items[3].str(), "Layout");
    }
}

TEST_F(NavigatorsTest, TheStartPageChoosesAJobAndItsEndItemClearsTheActiveFlag) {
    EXPECT_FALSE(NavigatorActiveFlag());
    g_choices = {2};  // front panel; Esc on its page
    ShowNavigatorStart(true, 11);
    ASSERT_EQ(g_menus.size(), 2u);
    // The start page: sign, front panel, stamp, end.
    EXPECT_EQ(g_menus[0].Items[0].str(), GetMessageText(1700, -29));
    EXPECT_EQ(g_menus[0].Items[2].str(), GetMessageText(1703, -29));
    EXPECT_EQ(g_menus[0].ItemPictures[3].str(), "EndNavig");
    EXPECT_EQ(NavigatorKind, kNavigatorFrontPanel);
    EXPECT_TRUE(NavigatorActiveFlag());

    NavigatorKind = kNavigatorNone;
    g_menus.clear();
    g_choices = {4};
    ShowNavigatorStart(true, 11);
    EXPECT_EQ(g_menus.size(), 1u);
    EXPECT_EQ(NavigatorKind, kNavigatorNone);
    EXPECT_FALSE(NavigatorActiveFlag());

    // With the flag clear and open false nothing happens at all.
    g_menus.clear();
    ShowNavigatorStart(false, 11);
    EXPECT_TRUE(g_menus.empty());
}

TEST_F(NavigatorsTest, EscOnTheStartPageChoosesNothing) {
    ShowNavigatorStart(true, 1 | 8);
    ASSERT_EQ(g_menus.size(), 1u);
    EXPECT_EQ(g_menus[0].Items[1].str(), GetMessageText(1703, -29));  // no front panel item
    EXPECT_EQ(NavigatorKind, kNavigatorNone);
    EXPECT_TRUE(NavigatorActiveFlag());
}

TEST_F(NavigatorsTest, AdvanceMovesOnlyFromTheCurrentItemBelowTheLimit) {
    struct Case {
        uint8_t step;
        int16_t choice, limit;
        uint8_t after;
    };
    for (const Case c : {Case{2, 3, 7, 3}, Case{2, 4, 7, 2}, Case{6, 7, 7, 6}, Case{0, 1, 7, 1}}) {
        NavigatorStep = c.step;
        AdvanceNavigatorStep(c.choice, c.limit);
        EXPECT_EQ(NavigatorStep, c.after) << int(c.step) << " " << c.choice;
    }
}

TEST_F(NavigatorsTest, AWorkspaceStepPutsMenusGridAndToolbarBack) {
    SelectMenuBlock(4);
    GridStepX = 2.5f;
    GridStepY = 1.5f;
    GridVisible = 1;
    ToolbarPageCode = 3;
    EnterNavigatorStep();
    EXPECT_EQ(GridStepX, 0.0f);
    EXPECT_EQ(GridVisible, 0);
    EXPECT_EQ(GraphicToolbarMode, 2);
    EXPECT_EQ(SideMenuFlag, 0);
    SelectMenuBlock(17);
    ToolbarPageCode = 9;
    WorkspaceMode = 99;
    CommandCode = 9999;  // the workspace ended with a quit
    LeaveNavigatorStep(1);
    EXPECT_EQ(CurrentMenuBlock, 4);
    EXPECT_EQ(GridStepX, 2.5f);
    EXPECT_EQ(GridStepY, 1.5f);
    EXPECT_EQ(GraphicToolbarMode, 1);
    EXPECT_EQ(SideMenuFlag, 1);
    EXPECT_EQ(ToolbarPageCode, 3);
    EXPECT_EQ(WorkspaceMode, 0);
    EXPECT_EQ(ViewMode, 2);
    EXPECT_EQ(CommandCode, 9999);
}

// ---- The page pictures ----------------------------------------------------------------------

std::vector<uint8_t> Fixture(const std::string& name) { return test::ReadFileBytes(test::FixturePath(name)); }

TEST_F(NavigatorsTest, APictureIsReadFromItsBottomRowWithinTheAskedSize) {
    const std::vector<uint8_t> bmp = Fixture("navigator/grey-ramp.BMP");  // 21 x 40, black at the top
    TNavigatorPicture picture;
    ASSERT_TRUE(ParseNavigatorPicture(bmp.data(), bmp.size(), 100, 100, picture));
    EXPECT_EQ(picture.Width, 21);
    EXPECT_EQ(picture.Rows, 40);
    auto grey = [&](uint8_t index) { return bmp[54 + 4 * index]; };
    EXPECT_EQ(grey(picture.Indices[0]), 0);                 // the top row
    EXPECT_EQ(grey(picture.Indices[39 * 21]), 255);         // the bottom row
    // Asked for 5 rows of 8 pixels: the bottom 5 rows, the first 8 pixels of each.
    ASSERT_TRUE(ParseNavigatorPicture(bmp.data(), bmp.size(), 5, 8, picture));
    EXPECT_EQ(picture.Width, 8);
    EXPECT_EQ(picture.Rows, 5);
    EXPECT_EQ(grey(picture.Indices[4 * 8]), 255);
}

TEST_F(NavigatorsTest, ShortDamagedAndOtherBmpsAreRejected) {
    for (const char* name : {"rle-compressed.BMP", "truecolor-24bit.BMP", "width-8192.BMP", "cut-short.BMP"}) {
        const std::vector<uint8_t> bmp = Fixture(std::string("broken/navigator/") + name);
        ASSERT_FALSE(bmp.empty()) << name;
        TNavigatorPicture picture;
        EXPECT_FALSE(ParseNavigatorPicture(bmp.data(), bmp.size(), 100, 10000, picture)) << name;
    }
    // Every cut of a good file short of its last pixel row, and a pixel offset past the end.
    std::vector<uint8_t> bmp = Fixture("navigator/grey-ramp.BMP");
    TNavigatorPicture picture;
    for (size_t size : {size_t{0}, size_t{2}, size_t{53}, size_t{1078}, bmp.size() - 1})
        EXPECT_FALSE(ParseNavigatorPicture(bmp.data(), size, 40, 21, picture)) << size;
    bmp[10] = 0xFF;
    bmp[11] = 0xFF;
    EXPECT_FALSE(ParseNavigatorPicture(bmp.data(), bmp.size(), 40, 21, picture));
}

// Inputs of the fuzz target (two bytes of asked rows and pixels, then the file) that once
// copied from a null pointer: a sound picture asked for no pixels or no rows is read as
// an empty part.
TEST_F(NavigatorsTest, APictureAskedForNothingIsReadEmpty) {
    const struct {
        const char* seed;
        int32_t width, rows;
    } cases[] = {{"asked-width-0.FUZZ", 0, 40}, {"asked-rows-0.FUZZ", 21, 0}};
    for (const auto& c : cases) {
        const std::vector<uint8_t> input = Fixture(std::string("broken/navigator/") + c.seed);
        ASSERT_GT(input.size(), 2u) << c.seed;
        TNavigatorPicture picture;
        EXPECT_TRUE(ParseNavigatorPicture(input.data() + 2, input.size() - 2, input[0], input[1], picture)) << c.seed;
        EXPECT_EQ(picture.Width, c.width) << c.seed;
        EXPECT_EQ(picture.Rows, c.rows) << c.seed;
        EXPECT_TRUE(picture.Indices.empty()) << c.seed;
    }
}

TEST_F(NavigatorsTest, ARejectedPictureDrawsNothingAndAGoodOneDraws) {
    test::FillPattern();
    DrawNavigatorPicture(test::FixturePath("broken/navigator/cut-short.BMP"), 100, 100, 20, 40);
    DrawNavigatorPicture(Path("missing.BMP"), 100, 100, 20, 40);
    EXPECT_FALSE(test::ChangedArea().any);
    DrawNavigatorPicture(test::FixturePath("navigator/grey-ramp.BMP"), 100, 100, 40, 21);
    const test::TChangedArea area = test::ChangedArea();
    ASSERT_TRUE(area.any);
    EXPECT_GE(area.x1, 100);
    EXPECT_LE(area.x2, 120);
    EXPECT_GE(area.y1, 100);
    EXPECT_LE(area.y2, 139);
}

// The information panel of a page shows an included help topic's lines in place of its
// "$" line, as the help page and the popup do.
TEST_F(NavigatorsTest, TheInformationPanelShowsIncludedHelpLines) {
    test::WriteFileText(Path("H4Help.TXT"),
                        "#6001 Start\r\nErste Zeile\r\n$0041\r\nLetzte Zeile\r\n#0041 Tasten\r\nEingebunden\r\n");
    static std::vector<std::string> drawn;
    drawn.clear();
    script::SetTextDrawnWatcher([](int, int, const std::string& text) { drawn.push_back(text); });
    ShowNavigatorStart(true, 1 | 8);
    script::SetTextDrawnWatcher(nullptr);
    auto shown = [](const std::string& text) { return std::find(drawn.begin(), drawn.end(), text) != drawn.end(); };
    EXPECT_TRUE(shown("Erste Zeile"));
    EXPECT_TRUE(shown("Eingebunden"));
    EXPECT_TRUE(shown("Letzte Zeile"));
    EXPECT_FALSE(shown("$0041"));
}

}  // namespace
}  // namespace zevo
