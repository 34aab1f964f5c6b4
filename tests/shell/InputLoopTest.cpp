/*
 * Queues keys, clicks and close requests, lets WaitForCommand take them and checks the code it
 * leaves in CommandCode and whether CommandReady marks it as chosen. Input that should choose
 * nothing is followed by a known choice, often the key "l" for code 106, because a wait that runs
 * out of steps throws ScriptExhausted. The waiting command, the workspace and the menu flags are
 * globals, so a test sets them before it waits. The last tests leave the wait out and call the
 * code tables, the log and the repeat flags directly.
 */
#include <gtest/gtest.h>

#include <iterator>
#include <string>
#include <vector>

#include "core/ActiveObjects.h"
#include "core/CheckedFiles.h"
#include "core/GeneralSettings.h"
#include "core/MainWindow.h"
#include "core/ProgramState.h"
#include "core/UndoStore.h"
#include "core/VectorChannels.h"
#include "platform/Script.h"
#include "platform/Window.h"
#include "shell/InputLoop.h"
#include "shell/MenuText.h"
#include "shell/ScreenFrame.h"
#include "support/ShellTestSupport.h"
#include "support/TestSupport.h"
#include "support/VectorFiles.h"
#include "ui/CursorTracking.h"
#include "ui/GraphicToolbar.h"
#include "ui/RedrawModes.h"
#include "ui/ViewTransform.h"

namespace zevo {
namespace {

namespace script = platform::script;
using script::Button;

int g_calls = 0;
// Lives at namespace scope so that the help hook's lambda can reach it without a capture. It
// outlives a test, so SetUp clears it.
std::vector<uint16_t> g_helpCodes;

class InputLoopTest : public test::ProgramFolderTest {
protected:
    void SetUp() override {
        ProgramFolderTest::SetUp();
        g_calls = 0;
        g_helpCodes.clear();
        // Block 2 is the side menu of these tests. Its lines count from 0 with the heading, so
        // item 1 is "Speichern", item 2 "Linie" and item 3 "Umlage". "Nichts" has a hot key but
        // code 0.
        test::WriteMenuFile(Path("ZEVO.TXT"), {{{"Datei", 'D', 9902}},
                                               {},
                                               {{"Kopf:", ' ', 0},
                                                {"Speichern", 'S', 3113},
                                                {"Linie", 'L', 106},
                                                {"Umlage", 'U', 38},
                                                {},
                                                {"Nichts", 'X', 0},
                                                {"Ende", 'E', 9999}}});
        test::SetUpShellScreen();
        // Comes after the menu file and the screen, because it takes its lines from the one and
        // its place from the other.
        SelectMenuBlock(2);
        // 41 is the default command. Tests that expect 41 afterwards rely on it as the code that
        // was waiting.
        CommandCode = 41;
        // Holds the scripted steps back until a wait asks for them, so a test can queue its whole
        // input before it calls WaitForCommand.
        script::SetDeliverOnWait(true);
    }

    // Six pixels below the item's upper edge, so that the click lands inside the line and not on
    // its border.
    static int ItemY(int item) { return SideMenuItemTop(item) + 6; }
    static int ItemX() { return MenuPanelX + 40; }
    static int AreaX() { return (GraphicArea.X1 + GraphicArea.X2) / 2; }
    static int AreaY() { return (GraphicArea.Y1 + GraphicArea.Y2) / 2; }
    // A click; after the middle button the pointer moves on, which is what tells the
    // window that no button is held any more.
    static void Click(Button b, int x, int y) {
        script::Click(b, x, y);
        if (b == Button::Middle) script::MoveMouse(x + 1, y);
    }
    static void ClickButton(const TScreenRect& r, Button b = Button::Left) {
        Click(b, (r.X1 + r.X2) / 2, (r.Y1 + r.Y2) / 2);
    }
};

TEST_F(InputLoopTest, AHotKeyChoosesItsSideMenuItemAndTheChoiceIsLogged) {
    // The key is typed in lower case while the menu file holds 'S', so the match ignores case.
    script::TypeChar('s');
    WaitForCommand();
    EXPECT_EQ(CommandCode, 3113);
    EXPECT_EQ(CommandReady, 1);
    bool logged = false;
    // A find from the end that may start only at position 0 is a test for a prefix: the log line
    // has to begin with the code and carry the item's caption after it.
    for (const std::string& line : test::LogLines(Folder()))
        logged = logged || (line.rfind("#3113 : ", 0) == 0 && test::Contains(line, " Speichern"));
    EXPECT_TRUE(logged);
}

// Byte 105 of the screen settings: 0 and 2 sleep in the message wait, any other value polls.
// Either way the wait takes the scripted steps and ends when none is left (a polling wait
// used to spin for ever without handing a step over).
TEST_F(InputLoopTest, EveryIdlePollingSettingTakesScriptedStepsAndEndsAnExhaustedScript) {
    for (const uint8_t setting : {0, 1, 2, 255}) {
        SCOPED_TRACE(static_cast<int>(setting));
        IdlePolling = setting;
        script::TypeChar('s');
        WaitForCommand();
        EXPECT_EQ(CommandCode, 3113);
        // The second wait finds no step left. It has to throw under every setting, or the test run
        // would hang here.
        EXPECT_THROW(WaitForCommand(), script::ScriptExhausted);
    }
}

TEST_F(InputLoopTest, AClickOnASideMenuItemChoosesIt) {
    script::Click(Button::Left, ItemX(), ItemY(2));
    WaitForCommand();
    EXPECT_EQ(CommandCode, 106);
    EXPECT_EQ(CommandReady, 1);
    EXPECT_EQ(SideMenuHighlight, 2);
}

TEST_F(InputLoopTest, AMiddleClickTakesTheVariantOfItemsThatHaveOne) {
    // Item 3 has code 38, and the middle button turns it into 39.
    Click(Button::Middle, ItemX(), ItemY(3));
    WaitForCommand();
    EXPECT_EQ(CommandCode, 39);
}

TEST_F(InputLoopTest, AMiddleClickOnOtherItemsChoosesNothing) {
    // Item 1 has code 3113, which has no variant, so the click is dropped and only the "l" behind
    // it ends the wait.
    Click(Button::Middle, ItemX(), ItemY(1));
    script::TypeChar('l');
    WaitForCommand();
    EXPECT_EQ(CommandCode, 106);
}

TEST_F(InputLoopTest, HotKeysOfHeadingsAndUnknownKeysChooseNothing) {
    script::TypeChar('x');  // an item of code 0
    script::TypeChar('q');  // no item
    script::TypeChar('l');
    WaitForCommand();
    EXPECT_EQ(CommandCode, 106);
}

TEST_F(InputLoopTest, ACloseRequestBecomesTheQuitCommand) {
    script::RequestClose();
    WaitForCommand();
    EXPECT_EQ(CommandCode, 9999);
    EXPECT_EQ(CommandReady, 1);
    // The request is used up by the wait that reports it. If the flag stayed set, it would still
    // stand when the next wait begins.
    EXPECT_FALSE(CloseRequested);
}

// Codes 41 and 93 are kept and run at the click. With nothing waiting (0) or with a menu bar code
// (9902) the click falls back to 41.
TEST_F(InputLoopTest, ALeftClickInTheGraphicAreaRunsTheCodeThatIsWaiting) {
    struct Case {
        uint16_t before, after;
    } cases[] = {{41, 41}, {93, 93}, {0, 41}, {9902, 41}};
    for (const Case& c : cases) {
        CommandCode = c.before;
        script::Click(Button::Left, AreaX(), AreaY());
        WaitForCommand();
        EXPECT_EQ(CommandCode, c.after) << c.before;
        EXPECT_EQ(CommandReady, 1);
    }
}

// Bit 0 of CommandRepeatFlags is the mark. The second half runs 41, which is not repeatable, to
// show that the mark is taken away again and does not stick from the command before.
TEST_F(InputLoopTest, ARepeatableCodeIsMarkedForRepeating) {
    CommandCode = 69;
    script::Click(Button::Left, AreaX(), AreaY());
    WaitForCommand();
    EXPECT_EQ(CommandCode, 69);
    EXPECT_EQ(CommandRepeatFlags & 1, 1);
    CommandCode = 41;
    script::Click(Button::Left, AreaX(), AreaY());
    WaitForCommand();
    EXPECT_EQ(CommandRepeatFlags & 1, 0);
}

TEST_F(InputLoopTest, ARightClickInTheGraphicAreaOpensTheSelectionMenuOnlyWithSomethingToActOn) {
    script::Click(Button::Right, AreaX(), AreaY());
    script::TypeChar('l');
    WaitForCommand();
    EXPECT_EQ(CommandCode, 106);

    // Records in a layer are enough to act on: the same click that was ignored above now gives 45.
    LayerRecordCount[3] = 12;
    script::Click(Button::Right, AreaX(), AreaY());
    WaitForCommand();
    EXPECT_EQ(CommandCode, 45);
}

TEST_F(InputLoopTest, ARightClickInAWorkspaceGivesNothing) {
    // The layer has records, as in the test before, so only the workspace can be what stops the
    // selection menu.
    LayerRecordCount[3] = 12;
    WorkspaceMode = 1;
    script::Click(Button::Right, AreaX(), AreaY());
    script::TypeChar('l');
    WaitForCommand();
    EXPECT_EQ(CommandCode, 106);
}

TEST_F(InputLoopTest, EscReturnsTheActiveObjectsOnlyInTheMainLoop) {
    const std::vector<uint8_t> square = test::RecordBytes(test::SquareContour(10, 10, 20));
    // The bytes of one contour serve as the active objects and, after Esc, as the expected content
    // of the layer.
    auto activate = [&] {
        test::WriteFileBytes(Path("VekAR1.TMP"), square);
        ActiveBufferInUse = 1;
    };
    CurrentLayer = 0;
    // The layer begins as an empty file, so whatever is found in it later was put there by Esc.
    CreateEmptyFile(LayerFileName(0));
    WorkspaceMode = 4;
    activate();
    script::TypeChar(27);
    script::TypeChar('l');
    WaitForCommand();
    // In workspace 4 Esc changes nothing: the buffer stays in use and the layer stays empty. The
    // second half can therefore use the same objects without activating them again.
    EXPECT_EQ(ActiveBufferInUse, 1);
    EXPECT_TRUE(test::ReadFileBytes(Path("Layer0.TMP")).empty());

    WorkspaceMode = 0;
    script::TypeChar(27);
    script::TypeChar('l');
    WaitForCommand();
    EXPECT_EQ(ActiveBufferInUse, 0);
    EXPECT_EQ(test::ReadFileBytes(Path("Layer0.TMP")), square);
}

// Ctrl+Z undoes in the drawing as "UnDo" of the menu and toolbar does, in the relief
// workspace the last relief step; elsewhere it is no choice ("l" then chooses "Linie").
TEST_F(InputLoopTest, CtrlZIsTheUndoOfTheWorkspace) {
    const struct {
        uint16_t workspace;
        uint16_t code;
    } cases[] = {{0, 632}, {1, 1702}, {4, 106}, {261, 106}};
    for (const auto& c : cases) {
        WorkspaceMode = c.workspace;
        CommandCode = 41;
        script::TypeControlLetter('z');
        script::TypeChar('l');
        WaitForCommand();
        EXPECT_EQ(CommandCode, c.code) << "workspace " << c.workspace;
        EXPECT_EQ(CommandReady, 1) << "workspace " << c.workspace;
        // In the first two cases Ctrl+Z ends the wait and the "l" is left over. Without the reset
        // the next case would receive it as its first key. Delivery on wait is then switched on
        // again.
        script::Reset();
        script::SetDeliverOnWait(true);
    }
}

TEST_F(InputLoopTest, DelInTheTextLineEditorGives1356EvenWithTheMenusHidden) {
    WorkspaceMode = 261;
    MenuBarFlags = 0;
    script::PressKey(platform::VK_DELETE);
    WaitForCommand();
    EXPECT_EQ(CommandCode, 1356);
    EXPECT_EQ(CommandReady, 1);
}

TEST_F(InputLoopTest, F9ThenAChoiceShowsItsHelpInsteadOfRunning) {
    // Only calls that show help are noted. The lambda leaves the code as it is.
    ShowHelpForCodeTestSeam = [](uint16_t& code, bool show) {
        if (show) g_helpCodes.push_back(code);
    };
    script::PressKey(platform::VK_F1 + 8);
    // F9 is used up by this click: item 2 gives its help and the same wait goes on to the next
    // key.
    script::Click(Button::Left, ItemX(), ItemY(2));
    script::TypeChar('s');
    WaitForCommand();
    EXPECT_EQ(g_helpCodes, std::vector<uint16_t>{106});
    EXPECT_EQ(CommandCode, 3113);  // the choice after the help runs
    // The hook is a global, so it is emptied here or it would still catch the help of later tests.
    ShowHelpForCodeTestSeam = nullptr;
}

// Bit 0x20 of DisplayFlags holds the state. The first click sets it and gives 40, the second
// clears it and gives 1102, the code that RedrawButtonRect also gives.
TEST_F(InputLoopTest, TheStartPointButtonTogglesBetween40And1102) {
    ClickButton(GraphicToolbarButtons[kToolbarStartPointsButton]);
    WaitForCommand();
    EXPECT_EQ(CommandCode, 40);
    EXPECT_NE(DisplayFlags & 0x20, 0);
    EXPECT_EQ(GraphicToolbarButtons[kToolbarStartPointsButton].Visible, 1);
    ClickButton(GraphicToolbarButtons[kToolbarStartPointsButton]);
    WaitForCommand();
    EXPECT_EQ(CommandCode, 1102);
    EXPECT_EQ(DisplayFlags & 0x20, 0);
}

TEST_F(InputLoopTest, TheSearchButtonWaitsForAClickInTheGraphicArea) {
    // A different command is waiting, which shows that the search ends in 41 and does not run it.
    // The button alone does not end the wait, only the click in the graphic area does.
    CommandCode = 3113;
    ClickButton(GraphicToolbarButtons[kToolbarSearchButton]);
    script::Click(Button::Left, AreaX(), AreaY());
    WaitForCommand();
    EXPECT_EQ(CommandCode, 41);
    EXPECT_NE(DisplayFlags & 0x10, 0);
}

// Some window buttons have a second code on the middle button. The save button gives 3114 there,
// although code 3113 in the side menu has no variant.
TEST_F(InputLoopTest, GraphicWindowButtonsGiveTheirCodes) {
    struct Case {
        TScreenRect* rect;
        Button button;
        uint16_t code;
    } cases[] = {
        {&GraphicToolbarButtons[kToolbarLayerButton], Button::Left, 7926},
        {&GraphicToolbarButtons[kToolbarLayerButton], Button::Middle, 8916},
        {&GraphicToolbarButtons[kToolbarZoomOutButton], Button::Middle, 1114},
        {&RedrawButtonRect, Button::Left, 1102},
        {&SaveButtonRect, Button::Middle, 3114},
        {&ExportButtonRect, Button::Left, 3189},
        {&ParameterButtonRect, Button::Middle, 1109},
    };
    for (const Case& c : cases) {
        ClickButton(*c.rect, c.button);
        WaitForCommand();
        EXPECT_EQ(CommandCode, c.code);
        EXPECT_EQ(CommandReady, 1);
        // Lets what is left of this click pass, so that the next case starts with no button held.
        TrackUntilButtonsReleased();
    }
}

TEST_F(InputLoopTest, LayerColumnAndRulersGiveTheirCodes) {
    // The areas must be on the screen for a click to reach them, so the test stops here if one is
    // hidden.
    ASSERT_EQ(LayerColumnArea.Visible, 1);
    ASSERT_EQ(TopRulerArea.Visible, 1);
    struct Case {
        const TScreenRect* rect;
        uint16_t code;
    } cases[] = {{&LayerColumnArea, 7927}, {&TopRulerArea, 1696}, {&LeftRulerArea, 1697}};
    for (const Case& c : cases) {
        script::Click(Button::Left, c.rect->X2 - 3, c.rect->Y2 - 3);
        WaitForCommand();
        EXPECT_EQ(CommandCode, c.code);
        TrackUntilButtonsReleased();
    }
}

// With the menus hidden the zoom key ends the wait with code 0 and view event 1. In the next test,
// with the menus shown, the event is 2 and the waiting code 41 stays.
TEST_F(InputLoopTest, PlusWithTheMenusHiddenZoomsAndEndsWithCodeZero) {
    MenuBarFlags = 0;
    script::TypeChar('+');
    WaitForCommand();
    EXPECT_EQ(CommandCode, 0);
    EXPECT_EQ(ViewEvent, 1);
}

TEST_F(InputLoopTest, PlusInTheMainLoopEndsTheWaitWithoutAChoice) {
    ShowWorldRect(PlateRect, 2);
    // Cleared after the view is set up, so that the value read below comes from the key alone.
    ViewEvent = 0;
    script::MoveMouse(AreaX(), AreaY());
    script::TypeChar('+');
    WaitForCommand();
    EXPECT_EQ(CommandReady, 0);
    EXPECT_EQ(ViewEvent, 2);
    EXPECT_EQ(CommandCode, 41);
}

TEST_F(InputLoopTest, AnAltKeyClicksTheMenuBarEntryOfItsHotKey) {
    // Stands in for the menu bar: the entry of 'D' begins at x 100, and the wait is expected to
    // click 8 pixels into it, at 108. The key is typed as 'd' but asked for as 'D'.
    MenuBarHotKeyXTestSeam = [](uint8_t key) -> int16_t { return key == 'D' ? 100 : -1; };
    HandleMenuBarTestSeam = [] {
        if (CursorX == 108 && CursorY == 14 && MouseButtons == 2) {
            CommandCode = 9902;
            CommandReady = 1;
        }
    };
    script::TypeAltChar('d');
    WaitForCommand();
    EXPECT_EQ(CommandCode, 9902);
    MenuBarHotKeyXTestSeam = nullptr;
    HandleMenuBarTestSeam = nullptr;
}

TEST_F(InputLoopTest, CursorKeysAreNoHotKeys) {
    // The Up key reads as the scan code 72, an "H" when taken as a character.
    test::WriteMenuFile(Path("ZEVO.TXT"), {{}, {}, {{"Hilfe", 'H', 7901}, {"Linie", 'L', 106}}});
    // Selects the block again so that the side menu takes the lines just written in place of those
    // from SetUp.
    SelectMenuBlock(2);
    script::PressKey(platform::VK_UP);
    script::TypeChar('l');
    WaitForCommand();
    EXPECT_EQ(CommandCode, 106);
}

TEST_F(InputLoopTest, TheCommandLogLookupStopsAtALineWithoutANumber) {
    // The file is closed while it is replaced and opened again afterwards, so that the lookup
    // reads the new lines.
    CloseMenuTextFile();
    std::string bytes = test::MenuLineBytes({"Erster", ' ', 500});
    std::string blank(40, ' ');
    bytes += blank + "\r\n";  // code columns blank: the lookup ends here
    bytes += test::MenuLineBytes({"Dahinter", ' ', 501});
    test::WriteFileText(Path("ZEVO.TXT"), bytes);
    OpenMenuTextFile();
    EXPECT_EQ(CommandLogText(500), "Erster");
    EXPECT_EQ(CommandLogText(501), "");
    // These two texts are not in the menu file, so the lookup also has texts of its own. Byte 0x84
    // is the a with umlaut in the DOS code pages.
    EXPECT_EQ(CommandLogText(1102), "Grafik Neu");
    EXPECT_EQ(CommandLogText(1306), "Fr\x84serSpur");
}

TEST_F(InputLoopTest, CodeZeroAndTheLayerChoiceAreNotLogged) {
    const std::string before = test::ReadFileText(Path("MENUREC.TXT"));
    for (uint16_t code : {0, 7926}) {
        CommandCode = code;
        LogChosenCommand();
    }
    EXPECT_EQ(test::ReadFileText(Path("MENUREC.TXT")), before);
}

TEST(InputLoopTables, MiddleClickVariants) {
    // The variant is not simply the next number: 38 gives 39, but 618 gives 627 and 9927 gives
    // 3191. The last three codes have none and come back unchanged, so 39 does not turn back into
    // 38.
    const uint16_t from[] = {38, 618, 3187, 8992, 9927, 39, 41, 3113};
    const uint16_t to[] = {39, 627, 3188, 8993, 3191, 39, 41, 3113};
    for (size_t i = 0; i < std::size(from); ++i) EXPECT_EQ(MiddleClickVariant(from[i]), to[i]) << from[i];
}

TEST(InputLoopTables, RepeatableCodes) {
    for (uint16_t code : {69, 84, 93, 101, 105, 107, 114, 116, 121, 611, 613, 618, 633, 635, 651, 653, 1112, 1115})
        EXPECT_TRUE(IsRepeatableCode(code)) << code;
    // Close neighbours of the repeatable codes, to catch a range drawn too wide: 611 and 613
    // repeat but 612 does not, and 1112 and 1115 do but 1111 and 1116 do not.
    for (uint16_t code : {0, 41, 68, 92, 102, 104, 108, 113, 115, 122, 612, 619, 632, 636, 650, 654, 1111, 1116, 9999})
        EXPECT_FALSE(IsRepeatableCode(code)) << code;
}

TEST_F(InputLoopTest, RepeatBitFollowsTheLeftButtonInTheGraphicArea) {
    // No wait runs in this test, so the steps have to take effect at once.
    script::SetDeliverOnWait(false);
    CommandRepeatFlags = 1;
    CursorX = static_cast<int16_t>(AreaX());
    CursorY = static_cast<int16_t>(AreaY());
    script::MouseDown(Button::Left, AreaX(), AreaY());
    UpdateCommandRepeatFlags();
    // Holding the left button in the area adds bit 1 to the repeat mark in bit 0: 1 + 2 = 3. With
    // no mark and the button up the flags stay 0.
    EXPECT_EQ(CommandRepeatFlags, 3);
    script::MouseUp(Button::Left, AreaX(), AreaY());
    CommandRepeatFlags = 0;
    UpdateCommandRepeatFlags();
    EXPECT_EQ(CommandRepeatFlags, 0);
}

}  // namespace
}  // namespace zevo
