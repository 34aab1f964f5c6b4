// The program menu: the start-screen switch, the reset of all settings and the language
// chosen through it; the multi-axis help page handed to the desktop.
#include "shell/ProgramMenu.h"

#include <gtest/gtest.h>

#include "core/GeneralSettings.h"
#include "core/MainWindow.h"
#include "core/Messages.h"
#include "core/ParamStore.h"
#include "core/ProgramState.h"
#include "core/ScreenPixels.h"
#include "platform/MessageBox.h"
#include "platform/Process.h"
#include "platform/Script.h"
#include "shell/LanguageSwitch.h"
#include "support/DialogTestScript.h"
#include "support/TestSupport.h"

namespace zevo {
namespace {

namespace script = platform::script;

// Menus open at (CursorX, CursorY - 32) and, opened at the right edge, end at
// ScreenWidth - 1 with their items 5 pixels inside; item i of a menu with a caption is
// centred 24 + 4 + 21 (i - 1) + 10 below its top.
constexpr int kTop = 120;
int ItemX() { return ScreenWidth - 11; }
int ItemY(int top, int item) { return top + 24 + 4 + 21 * (item - 1) + 10; }

class ProgramMenuTest : public test::ProgramFolderTest {
protected:
    void SetUp() override {
        ProgramFolderTest::SetUp();
        test::SetUpDialogScreen();
        script::SetDeliverOnWait(true);  // one step per wait: each Enter sees its own pointer
        LoadParamStore();
        OpenMessageFile();
        CursorX = 1000;
        CursorY = kTop + 32;
    }
    void TearDown() override {
        CloseMessageFile();
        ProgramFolderTest::TearDown();
    }
    // Picks item `item` of the menu whose top is `top`; gives the top of the menu that
    // opens next at the pointer.
    static int Choose(int top, int item) {
        script::MoveMouse(ItemX(), ItemY(top, item));
        script::TypeChar('\r');
        return ItemY(top, item) - 32;
    }
    static bool StartScreenOn() {
        TGeneralSettings g{};
        ReadParamSection(kGeneralSection, &g, sizeof g);
        return (g.Options106 & kStartScreenBit) != 0;
    }
};

TEST_F(ProgramMenuTest, TheFirstItemFlipsTheStartScreenSwitch) {
    ASSERT_TRUE(StartScreenOn());  // the factory setting
    Choose(kTop, 1);
    script::TypeChar(27);
    EXPECT_FALSE(RunProgramMenu());
    EXPECT_FALSE(StartScreenOn());
    int top = Choose(kTop, 1);
    Choose(top, 1);
    script::TypeChar(27);
    EXPECT_FALSE(RunProgramMenu());
    EXPECT_FALSE(StartScreenOn());
}

TEST_F(ProgramMenuTest, TheResetRebuildsTheStoreFromTheFactorySettingsOnYes) {
    TGeneralSettings g{};
    ReadParamSection(kGeneralSection, &g, sizeof g);
    g.ArcFitTolerance = 0.5f;
    WriteParamSection(kGeneralSection, &g, sizeof g);
    SaveParamStore();  // twice: the second keeps the first as the previous store
    SaveParamStore();
    script::PushBoxAnswer(platform::IDNO);
    Choose(kTop, 2);
    script::TypeChar(27);
    EXPECT_FALSE(RunProgramMenu());
    ReadParamSection(kGeneralSection, &g, sizeof g);
    EXPECT_EQ(+g.ArcFitTolerance, 0.5f);

    CursorX = 1000;
    CursorY = kTop + 32;
    script::MoveMouse(CursorX, CursorY);
    script::PushBoxAnswer(platform::IDYES);
    Choose(kTop, 2);
    script::TypeChar(27);
    EXPECT_TRUE(RunProgramMenu());
    ReadParamSection(kGeneralSection, &g, sizeof g);
    EXPECT_FLOAT_EQ(+g.ArcFitTolerance, 0.01f);
    EXPECT_EQ(script::BoxesShown().back().text,
              DosTextToAnsi(GetMessageText(2635, -39)) + "\r\n" + DosTextToAnsi(GetMessageText(1019, -39)));
}

TEST_F(ProgramMenuTest, TheLanguageItemSwitchesAndReportsTheChange) {
    const int languageTop = Choose(kTop, 5);
    Choose(languageTop, 2);  // Deutsch, Englisch
    script::TypeChar(27);
    EXPECT_TRUE(RunProgramMenu());
    EXPECT_EQ(GetMessageText(100, -39), "Yes");
    EXPECT_EQ(LanguageIndex, 2);
}

TEST_F(ProgramMenuTest, TheMultiAxisHelpPageGoesToTheDesktop) {
    platform::ClearDocumentsOpened();
    OpenMultiAxisHelpPage();
    ASSERT_EQ(platform::DocumentsOpened().size(), 1u);
    EXPECT_EQ(platform::DocumentsOpened()[0], ProgramFolder + "help\\MAchsen\\MehrachsenProj.htm");
}

}  // namespace
}  // namespace zevo
