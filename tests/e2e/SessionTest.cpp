// Whole-program sessions: the program starts in a fresh program folder through its program
// block, as the executable does, and a scripted user acts whenever it waits for input.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "core/CodePage.h"
#include "core/MainWindow.h"
#include "core/Messages.h"
#include "core/ParamStore.h"
#include "core/ScreenPixels.h"
#include "platform/Dc.h"
#include "platform/MessageBox.h"
#include "platform/Script.h"
#include "platform/Window.h"
#include "shell/MainLoop.h"
#include "shell/MenuText.h"
#include "shell/ScreenFrame.h"
#include "shell/Startup.h"
#include "support/TestSupport.h"
#include "ui/Panels.h"
#include "ui/ViewTransform.h"

namespace zevo {
namespace {

namespace script = platform::script;
using script::Button;
using ::testing::ExitedWithCode;

std::vector<std::string> LogLines(const std::string& folder) {
    std::vector<std::string> lines;
    const std::string text = test::ReadFileText(folder + "MENUREC.TXT");
    size_t start = 0;
    while (start < text.size()) {
        size_t end = text.find("\r\n", start);
        if (end == std::string::npos) end = text.size();
        lines.push_back(text.substr(start, end - start));
        start = end + 2;
    }
    return lines;
}

// The index of the first log line at or after `from` that begins with the text; -1 none.
int FindLine(const std::vector<std::string>& lines, const std::string& start, int from = 0) {
    for (int i = from; i < static_cast<int>(lines.size()); ++i)
        if (lines[i].rfind(start, 0) == 0) return i;
    return -1;
}

// The item of the main side menu with the code.
int ItemOf(uint16_t code) {
    for (int i = 0; i <= SideMenuLastIndex; ++i)
        if (SideMenuCodes[i] == code) return i;
    ADD_FAILURE() << "no item with code " << code;
    return 0;
}

void ClickItem(uint16_t code) {
    script::Click(Button::Left, MenuPanelX + 40, SideMenuItemTop(ItemOf(code)) + 6);
}

// These sessions use the text side menu: the settings of the program folder choose it.
class SessionTest : public test::ProgramFolderTest {
protected:
    void SetUp() override {
        ProgramFolderTest::SetUp();
        test::WriteStoredMenuStyle(1);
    }
};

// The user's part of the session, queued when the main side menu is first shown (the
// places of the items are known then). Each step waits for the program to wait.
void PlaySession() {
    script::TypeChar('e');  // "Neu zeichnen": 1102, redraw
    ClickItem(1105);        // "Normalansicht"
    ClickItem(944);         // "Werkzeuge": the tool table, left with Esc
    script::TypeChar(27);
    script::Click(Button::Left, (GraphicArea.X1 + GraphicArea.X2) / 2, (GraphicArea.Y1 + GraphicArea.Y2) / 2);
    script::RequestClose();  // the desktop's close button: the quit question, answered No
    script::TypeChar('b');   // "Beenden": the quit question, answered Yes
}

// Its cases that end the program: death-test suites run before every other case of their
// process, so the fork comes from a process no other case has started threads in.
using SessionDeathTest = SessionTest;

TEST_F(SessionDeathTest, StartCommandsAndQuit) {
    EXPECT_EXIT(
        {
            script::SetDeliverOnWait(true);
            ShowStartScreenTestSeam = PlaySession;
            script::PushBoxAnswer(platform::IDOK);   // the installation is not complete yet
            script::EditorClose();                   // the user closes the report
            script::PushBoxAnswer(platform::IDOK);   // 41, a click into the empty drawing: no objects
            script::PushBoxAnswer(platform::IDNO);   // close request: keep running
            script::PushBoxAnswer(platform::IDYES);  // quit
            Zevo7(Folder(), {});
        },
        ExitedWithCode(0), "");

    EXPECT_EQ(test::ReadFileBytes(Path("ZEVO.PAR")).size(), static_cast<size_t>(kParamStoreSize));
    const auto lines = LogLines(Folder());
    int at = FindLine(lines, "#0000 : Start Ver.: 7.038.3 170812: ");
    ASSERT_GE(at, 0);
    for (const char* start : {"#0000 : AktVerz=", "#9800 : EPar", "#1102 : ", "#1105 : ", "#0944 : ", "#0041 : ",
                              "#9999 : ", "#9999 : ",
                              "#0000 : Ende: "}) {
        const int next = FindLine(lines, start, at + 1);
        EXPECT_GT(next, at) << start;
        if (next > at) at = next;
    }
    EXPECT_TRUE(test::PosixFileExists(Path("PROJECT")));
    EXPECT_TRUE(test::PosixFileExists(Path("Layer0.TMP")));
    EXPECT_TRUE(test::PosixFileExists(Path("FehlerDatei.TXT")));
}

TEST_F(SessionDeathTest, ACloseRequestAtTheFirstWaitEndsTheProgramAfterTheQuestion) {
    EXPECT_EXIT(
        {
            script::SetDeliverOnWait(true);
            ShowStartScreenTestSeam = [] { script::RequestClose(); };
            script::PushBoxAnswer(platform::IDOK);
            script::EditorClose();
            script::PushBoxAnswer(platform::IDYES);
            Zevo7(Folder(), {});
        },
        ExitedWithCode(0), "");
    const auto lines = LogLines(Folder());
    const int quit = FindLine(lines, "#9999 : ");
    EXPECT_GE(quit, 0);
    EXPECT_GT(FindLine(lines, "#0000 : Ende: "), quit);
}

// The first screen: frame, menu bar strip, side menu of block 2, graphic area with rulers
// and layer column. Saved as first-screen.png in the test folder, and where ZEVO_FIRST_SCREEN
// names a file, there too.
TEST_F(SessionTest, TheFirstScreenShowsTheFrameAndTheMainMenu) {
    script::SetDeliverOnWait(true);
    script::PushBoxAnswer(platform::IDOK);
    EXPECT_THROW(Zevo7(Folder(), {}), script::ScriptExhausted);  // the first wait for a command

    EXPECT_EQ(CurrentMenuBlock, 2);
    EXPECT_GT(SideMenuLastIndex, 5);
    EXPECT_EQ(SideMenuCodes[ItemOf(9999)], 9999);
    const uint32_t frame = platform::MakeColour(220, 220, 255);
    EXPECT_EQ(platform::GetPixelValue(DrawDC, ScreenWidth - 2, ScreenHeight - 2), frame);
    EXPECT_EQ(platform::GetPixelValue(DrawDC, ScreenWidth / 3, HeaderHeight - 1), 0x000000u);
    // Captions are drawn in the items of the side menu (box colour 260 around them).
    int text = 0;
    const int top = SideMenuItemTop(ItemOf(944));
    for (int x = MenuPanelX + 26; x < ScreenWidth - 3; ++x)
        for (int y = top + 2; y < top + 14; ++y) text += platform::GetPixelValue(DrawDC, x, y) != 0xD0D0D0u;
    EXPECT_GT(text, 20);
    // A desktop that gives the window 1024 x 768 pixels: the repaint builds the frame anew.
    platform::ResizeClient(1024, 768);
    PumpMessages();
    EXPECT_EQ(ScreenWidth, 1023);
    EXPECT_EQ(MenuPanelX, 847);
    EXPECT_TRUE(platform::SaveBackbufferPng(Path("first-screen.png")));
    if (const char* target = std::getenv("ZEVO_FIRST_SCREEN")) {
        EXPECT_TRUE(platform::SaveBackbufferPng(target));
    }
    EXPECT_GT(test::ReadFileBytes(Path("first-screen.png")).size(), 1000u);
}

}  // namespace
}  // namespace zevo
