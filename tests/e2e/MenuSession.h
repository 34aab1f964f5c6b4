// Whole-program sessions driven through the menus: the program starts in a fresh program
// folder with the side menu as its menu style, and a scripted user, queued at the start
// screen, acts whenever the real command loop waits; the run ends when the script is used up.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "platform/MessageBox.h"
#include "platform/Script.h"
#include "shell/MainLoop.h"
#include "shell/MenuText.h"
#include "shell/ScreenFrame.h"
#include "shell/Startup.h"
#include "support/TestSupport.h"
#include "ui/ViewTransform.h"

namespace zevo::test {

// Runs the program in the folder until the input that play queues at the start screen is
// used up. With pictures the build's picture folders are put in first (CopyPictureFolders),
// so the buttons show their pictures and the installation is complete.
inline void RunScriptedSession(const std::string& folder, void (*play)(), bool pictures = false) {
    platform::script::SetDeliverOnWait(true);
    ShowStartScreenTestSeam = play;
    if (pictures) {
        CopyPictureFolders(folder);
    } else {
        platform::script::PushBoxAnswer(platform::IDOK);  // the installation is not complete yet
        platform::script::EditorClose();                  // and its report is closed
    }
    EXPECT_THROW(Zevo7(folder, {}), platform::script::ScriptExhausted);
}

class MenuSessionTest : public ProgramFolderTest {
protected:
    void SetUp() override {
        ProgramFolderTest::SetUp();
        WriteStoredMenuStyle(1);
    }

    // Runs the program until the input that play queues is used up.
    void RunSession(void (*play)(), bool pictures = false) { RunScriptedSession(Folder(), play, pictures); }
};

// A click at a world point, the pointer moved there first.
inline void ClickWorld(float x, float y, platform::script::Button b = platform::script::Button::Left) {
    int16_t sx = 0, sy = 0;
    WorldToScreen(x, y, sx, sy);
    platform::script::MoveMouse(sx, sy);
    platform::script::Click(b, sx, sy);
}

// A click on line index of the side menu's block (the caption line is index 0); steps gets
// "menu <code>", with " missing" when the line there is not code's.
inline void ClickSideMenuLine(std::vector<std::string>& steps, int index, uint16_t code) {
    platform::script::Check([&steps, index, code] {
        steps.push_back("menu " + std::to_string(code) + (SideMenuCodes[index] == code ? "" : " missing"));
    });
    platform::script::Click(platform::script::Button::Left, MenuPanelX + 40, SideMenuItemTop(index) + 6);
}

// A line typed on the status line, ended with Enter.
inline void TypeLine(const std::string& text) {
    platform::script::TypeText(text);
    platform::script::TypeChar('\r');
}

}  // namespace zevo::test
