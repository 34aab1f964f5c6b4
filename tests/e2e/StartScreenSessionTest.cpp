// A whole-program session that meets the start screen: the program starts in a fresh
// program folder with the factory settings, which show the start screen; the scripted user
// switches the start screen off for the next start, begins a new drawing and quits.
#include <gtest/gtest.h>

#include <cstddef>
#include <string>
#include <vector>

#include "core/GeneralSettings.h"
#include "core/ParamStore.h"
#include "platform/MessageBox.h"
#include "platform/Script.h"
#include "platform/Window.h"
#include "shell/MainLoop.h"
#include "shell/ProgramMenu.h"
#include "shell/StartScreen.h"
#include "shell/Startup.h"
#include "support/ShellTestSupport.h"
#include "support/TestSupport.h"

namespace zevo {
namespace {

namespace script = platform::script;
using ::testing::ExitedWithCode;

void Click(const TPopupPanel& panel, int k) {
    const TScreenRect r = StartButtonRect(panel, k);
    script::Click(script::Button::Left, (r.X1 + r.X2) / 2, (r.Y1 + r.Y2) / 2);
}

// The user's clicks, queued once the window is laid out (the panel's place is known then),
// and the real start screen.
void AnswerTheStartScreen() {
    TPopupPanel panel;
    LayoutStartScreen(panel);
    Click(panel, 4);  // not at the next start
    Click(panel, 1);  // a new drawing
    script::PressKey(platform::VK_F1);  // the layout limits as they are
    script::RequestClose();  // at the first command wait: the quit question
    ShowStartScreen();
}

using StartScreenSessionTest = test::ProgramFolderTest;

// Its cases that end the program: death-test suites run before every other case of their
// process, so the fork comes from a process no other case has started threads in.
using StartScreenSessionDeathTest = StartScreenSessionTest;

TEST_F(StartScreenSessionDeathTest, TheFirstStartShowsTheStartScreenAndANewDrawingIsChosen) {
    ASSERT_FALSE(test::PosixFileExists(Path("ZEVO.PAR")));  // the factory settings
    EXPECT_EXIT(
        {
            script::SetDeliverOnWait(true);
            ShowStartScreenTestSeam = AnswerTheStartScreen;
            script::PushBoxAnswer(platform::IDOK);   // the installation is not complete yet
            script::EditorClose();                   // the user closes the report
            script::PushBoxAnswer(platform::IDYES);  // quit
            Zevo7(Folder(), {});
        },
        ExitedWithCode(0), "");

    const std::vector<uint8_t> store = test::ReadFileBytes(Path("ZEVO.PAR"));
    ASSERT_EQ(store.size(), static_cast<size_t>(kParamStoreSize));
    const size_t at = static_cast<size_t>(ParamSectionOffset(kGeneralSection)) + offsetof(TGeneralSettings, Options106);
    EXPECT_EQ(store[at] & kStartScreenBit, 0);
    const std::vector<std::string> lines = test::LogLines(Folder());
    auto find = [&](const std::string& part) {
        for (size_t i = 0; i < lines.size(); ++i)
            if (lines[i].find(part) != std::string::npos) return static_cast<int>(i);
        return -1;
    };
    EXPECT_EQ(find("nicht verf"), -1) << "the new drawing reached no stand-in";
    EXPECT_GE(find("#9999 : "), 0);
}

}  // namespace
}  // namespace zevo
