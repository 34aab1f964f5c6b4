#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/CheckedFiles.h"
#include "core/CodePage.h"
#include "core/Messages.h"
#include "core/NamedBitmaps.h"
#include "core/ProgramState.h"
#include "core/VectorChannels.h"
#include "platform/MessageBox.h"
#include "platform/Script.h"
#include "shell/Dispatcher.h"
#include "shell/InputLoop.h"
#include "shell/MainLoop.h"
#include "shell/Startup.h"
#include "shell/MenuText.h"
#include "support/ShellTestSupport.h"
#include "support/TestSupport.h"
#include "ui/RedrawModes.h"
#include "ui/ViewTransform.h"

namespace zevo {
namespace {

namespace script = platform::script;

int64_t g_freeBytes = 0;
int64_t FreeBytes(int16_t) { return g_freeBytes; }

class MainLoopTest : public test::ProgramFolderTest {
protected:
    void SetUp() override {
        ProgramFolderTest::SetUp();
        test::SetUpShellScreen();
        for (int layer = 0; layer <= MaxLayer; ++layer) EnsureFileExists(LayerFileName(layer));
        // The files the installation check looks for, so that it stays silent.
        for (const char* name : {"H4Help.TXT", "ZVSBild.DAT"})
            test::WriteFileText(Path(name), "more than ten bytes of data");
        ResourceLibrary = "Resourc1\\";
        g_freeBytes = int64_t{1} << 40;
        MainLoopDiskFreeTestSeam = FreeBytes;
        script::SetDeliverOnWait(true);
    }

    // Runs the main loop until the script is used up; false when it ended by itself.
    static bool RunUntilScriptEnds() {
        try {
            RunMainLoop();
        } catch (const script::ScriptExhausted&) {
            return true;
        }
        return false;
    }

    static std::string Message(int16_t n) { return DosTextToAnsi(GetMessageText(n, -39)); }

    void WriteLayerRecords(int layer, int records) {
        test::WriteFileBytes(Path("Layer" + std::to_string(layer) + ".TMP"), std::vector<uint8_t>(13 * records, 0));
    }
};

TEST_F(MainLoopTest, FreeSpaceNotLargerThanTheCurrentLayerShowsMessage59) {
    WriteLayerRecords(0, 100);  // 1300 bytes
    g_freeBytes = 1300;
    script::PushBoxAnswer(platform::IDOK);
    EXPECT_TRUE(RunUntilScriptEnds());
    ASSERT_EQ(test::Boxes().size(), 1u);
    EXPECT_EQ(test::Boxes()[0].caption, "Error");
    EXPECT_EQ(test::Boxes()[0].text, Message(59));
}

// The start screen waits before the first command; the desktop's close button ends it and
// the first command wait asks the quit question.
TEST_F(MainLoopTest, ACloseRequestOnTheStartScreenAsksTheQuitQuestion) {
    ShowStartScreenTestSeam = nullptr;  // the real start screen
    script::RequestClose();
    script::PushBoxAnswer(platform::IDYES);
    EXPECT_FALSE(RunUntilScriptEnds());
    EXPECT_EQ(CommandCode, 9999);
    ASSERT_EQ(test::Boxes().size(), 1u);
    EXPECT_EQ(test::Boxes()[0].text, Message(10));
}

TEST_F(MainLoopTest, OneByteMoreThanTheCurrentLayerIsEnough) {
    WriteLayerRecords(0, 100);
    g_freeBytes = 1301;
    EXPECT_TRUE(RunUntilScriptEnds());
    EXPECT_TRUE(test::Boxes().empty());
}

TEST_F(MainLoopTest, TheDiskCheckUsesTheCurrentLayer) {
    CurrentLayer = 4;
    LayerRecordCount[4] = 100;
    LayerRecordCount[0] = 0;
    g_freeBytes = 1300;
    script::PushBoxAnswer(platform::IDOK);
    EXPECT_TRUE(CheckDiskSpace());
    CurrentLayer = 0;
    EXPECT_FALSE(CheckDiskSpace());
}

TEST_F(MainLoopTest, QuittingWithNoKeepsTheLoopRunning) {
    script::TypeChar('b');  // "Beenden" in the main side menu
    script::PushBoxAnswer(platform::IDNO);
    EXPECT_TRUE(RunUntilScriptEnds());
    ASSERT_EQ(test::Boxes().size(), 1u);
    EXPECT_EQ(test::Boxes()[0].text, Message(10));
}

TEST_F(MainLoopTest, QuittingWithYesEndsTheLoop) {
    script::TypeChar('b');
    script::PushBoxAnswer(platform::IDYES);
    EXPECT_FALSE(RunUntilScriptEnds());
    EXPECT_EQ(CommandCode, 9999);
}

TEST_F(MainLoopTest, ACloseRequestAsksTheQuitQuestion) {
    script::RequestClose();
    script::PushBoxAnswer(platform::IDYES);
    EXPECT_FALSE(RunUntilScriptEnds());
    ASSERT_EQ(test::Boxes().size(), 1u);
    EXPECT_EQ(test::Boxes()[0].text, Message(10));
}

TEST_F(MainLoopTest, AWorkspaceThatEndsWith9999EndsTheLoopWithoutAQuestion) {
    CloseMenuTextFile();
    test::WriteMenuFile(Path("ZEVO.TXT"), {{}, {}, {{"Relief", 'N', 9945}}});
    OpenMenuTextFile();
    // The relief workspace (code 9945) left with 9999: the code is there when its command
    // ends.
    LeaveNavigatorStepTestSeam = [](uint8_t) { CommandCode = 9999; };
    static int16_t enteredWith;
    enteredWith = 0;
    RunReliefWorkspaceTestSeam = [](int16_t block) { enteredWith = block; };
    script::TypeChar('n');
    EXPECT_FALSE(RunUntilScriptEnds());
    EXPECT_EQ(enteredWith, 45);
    EXPECT_TRUE(test::Boxes().empty()) << "no quit question";
    LeaveNavigatorStepTestSeam = nullptr;
    RunReliefWorkspaceTestSeam = nullptr;
}

TEST_F(MainLoopTest, AnErrorThatNoCommandResetsIsReportedAgainAtTheNextPass) {
    // Left by the start: the number 5 is reported at the first pass and, since the save
    // command with nothing to save leaves it, again at the second.
    std::remove(Path("ZVSBild.DAT").c_str());  // a file the installation check asks for
    OpenTextFileIfExistsTestSeam = [](const std::string&) { CalcErrorCode = 5; };
    script::PushBoxAnswer(platform::IDOK);  // installation
    script::PushBoxAnswer(platform::IDOK);  // the error at pass 1
    script::TypeChar('s');                  // save: nothing to save
    script::PushBoxAnswer(platform::IDOK);  // the error at pass 2
    EXPECT_TRUE(RunUntilScriptEnds());
    const auto texts = test::BoxTexts();
    ASSERT_EQ(texts.size(), 3u);
    EXPECT_EQ(texts[1], "wei\xDF-nicht-Fehler");
    EXPECT_EQ(texts[2], "wei\xDF-nicht-Fehler");
    OpenTextFileIfExistsTestSeam = nullptr;
}

TEST_F(MainLoopTest, AfterACommandAClickInTheGraphicAreaRunsTheDefaultCommand) {
    // Save (3113) has nothing to save; the click afterwards runs 41, not 3113 again.
    script::TypeChar('s');
    script::Click(script::Button::Left, (GraphicArea.X1 + GraphicArea.X2) / 2, (GraphicArea.Y1 + GraphicArea.Y2) / 2);
    script::PushBoxAnswer(platform::IDOK);  // the click into the empty drawing: no objects
    EXPECT_TRUE(RunUntilScriptEnds());
    EXPECT_TRUE(test::LogHas(Folder(), "#0041 : "));
    int saves = 0;
    for (const std::string& line : test::LogLines(Folder())) saves += line.rfind("#3113 : ", 0) == 0;
    EXPECT_EQ(saves, 1);
}

TEST_F(MainLoopTest, RepaintWithViewEvent255OnlyRebuildsTheFrame) {
    SelectMenuBlock(2);
    ViewMode = 2;
    ViewEvent = 255;
    CommandCode = 77;
    RepaintView();
    EXPECT_EQ(CommandCode, 77);
    EXPECT_EQ(ViewEvent, 255);
    ViewEvent = 0;
    RepaintView();
    EXPECT_EQ(CommandCode, 0);
    EXPECT_EQ(ViewEvent, 2);
}

TEST_F(MainLoopTest, ResetScreenKeepsTheFirstCornerOfTheGraphicArea) {
    GraphicArea.Visible = 0;
    GraphicArea.X1 = 100;
    GraphicArea.Y1 = 200;
    ResetScreen();
    const int visible = GraphicArea.Visible, x1 = GraphicArea.X1, y1 = GraphicArea.Y1, x2 = GraphicArea.X2;
    EXPECT_EQ(visible, 0);
    EXPECT_EQ(x1, 100);
    EXPECT_EQ(y1, 200);
    EXPECT_EQ(x2, 846);
}

}  // namespace
}  // namespace zevo
