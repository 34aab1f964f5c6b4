// A whole-program session of a new user: the settings from the side menu's
// "Einstellungen" (a grid step confirmed with OK lands in "ZEVO.PAR"), English through the
// program menu of the "Extras" menu and back to German, and a project archive saved from
// the "Projekt" menu that lhasa lists.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>

#include "core/MainWindow.h"
#include "e2e/LanguageMenu.h"
#include "core/Messages.h"
#include "core/ParamStore.h"
#include "core/ProgramState.h"
#include "core/ScreenPixels.h"
#include "platform/MessageBox.h"
#include "platform/Script.h"
#include "platform/Window.h"
#include "shell/MainLoop.h"
#include "shell/MenuBar.h"
#include "shell/MenuText.h"
#include "shell/Startup.h"
#include "support/ExternalTool.h"
#include "support/TestSupport.h"

namespace zevo {
namespace {

namespace script = platform::script;
using script::Button;
using ::testing::ExitedWithCode;

std::string g_folder;

// Inside the session (a child process of the death test) a failed look ends the program
// with exit code 3, which the test sees.
void Require(bool ok) {
    if (!ok) std::_Exit(3);
}

void PlaySettingsSession() {
    // "Einstellungen" (I): on the screen page grid step Y (the fifth field) becomes 2.5 and
    // Enter goes on past the last of the 14 fields; the right button closes the tab box.
    script::TypeChar('i');
    for (int i = 0; i < 4; ++i) script::TypeChar('\r');
    script::TypeText("2.5");
    for (int i = 4; i < 14; ++i) script::TypeChar('\r');
    script::Click(Button::Right, 500, 400);
    script::Check([] {
        float step = 0;
        uint8_t s3[8] = {};
        ReadParamSection(3, s3, sizeof s3);
        std::memcpy(&step, s3 + 4, 4);
        Require(step == 2.5f);
    });

    test::ChooseLanguageThroughProgramMenu(2);
    script::Check([] {
        Require(GetMessageText(100, -39) == "Yes");
        Require(GetMessageText(101, -39) == "No");
        Require(MenuBarCaptions[1].substr(0, 4) == "File");
    });
    test::ChooseLanguageThroughProgramMenu(1);
    script::Check([] {
        Require(GetMessageText(100, -39) == "Ja");
        Require(MenuBarCaptions[1].substr(0, 5) == "Datei");
    });

    // "Projekt", "Archiv speichern" (A): the project folder into "Kunde.PRO".
    script::TypeAltChar('p');  // the menu bar's "Projekt"
    script::TypeChar('a');
    script::FileDialogAccept(WorkFolder + "Kunde.PRO");
    script::RequestClose();
}

class SettingsSessionTest : public test::ProgramFolderTest {
protected:
    void SetUp() override {
        ProgramFolderTest::SetUp();
        test::WriteStoredMenuStyle(1);  // the text side menu, whose hot keys the session types
    }
};

// Its cases that end the program: death-test suites run before every other case of their
// process, so the fork comes from a process no other case has started threads in.
using SettingsSessionDeathTest = SettingsSessionTest;

TEST_F(SettingsSessionDeathTest, SettingsLanguageAndAProjectArchive) {
    g_folder = Folder();
    std::filesystem::create_directory(Path("PROJECT"));
    test::WriteFileText(Path("PROJECT/notiz.txt"), "Kunde Meier\r\n");
    EXPECT_EXIT(
        {
            script::SetDeliverOnWait(true);
            ShowStartScreenTestSeam = PlaySettingsSession;
            script::PushBoxAnswer(platform::IDOK);   // the installation is not complete yet
            script::EditorClose();                   // the user closes the report
            script::PushBoxAnswer(platform::IDYES);  // the close request: quit
            Zevo7(Folder(), {});
        },
        ExitedWithCode(0), "");

    const std::vector<uint8_t> store = test::ReadFileBytes(Path("ZEVO.PAR"));
    ASSERT_EQ(store.size(), static_cast<size_t>(kParamStoreSize));
    float step = 0;
    std::memcpy(&step, store.data() + ParamSectionOffset(3) + 4, 4);
    EXPECT_EQ(step, 2.5f);

    const std::vector<uint8_t> archive = test::ReadFileBytes(Path("Kunde.PRO"));
    ASSERT_GT(archive.size(), 280u);
    test::WriteFileBytes(Path("kunde.lzh"), std::vector<uint8_t>(archive.begin() + 280, archive.end()));
    const test::ToolRun listing = test::RunTool({"lhasa", "l", Path("kunde.lzh")});
    EXPECT_EQ(listing.exitCode, 0) << listing.output;
    EXPECT_NE(listing.output.find("notiz.txt"), std::string::npos) << listing.output;
}

}  // namespace
}  // namespace zevo
