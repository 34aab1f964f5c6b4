// A whole-program session of the contour-clearing workspace's own commands, each chosen in
// its side menu by the hot key: layer 0 holds a square of 40 mm, layer 1 one of 10 mm,
// and the work layer 0 a finished path around the small square behind the header of
// tool 0 (a 3 mm end mill). The user enters "Konturausräumen" from the "Werkzeugweg"
// menu (the workspace takes layer 0), switches to layer 1 with "Ebene wechseln" (7926;
// the workspace takes the small square), opens "Anzeige" (1108: its menu runs with the
// workspace in mode 99) and closes it, writes the results with "Ausgabe" (9926) through
// the export menu as an NC program in dialect 0, which LinuxCNC's interpreter runs with
// every cut around the small square, and leaves with "Zurück". A second session enters
// the workspace from its step of the stamp navigator, where "Ergebnisse löschen" (2012)
// deletes the work layers once the question is answered with yes; "Anzeige" then has
// nothing to show and says so (message 42).
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/CodePage.h"
#include "core/GeneralSettings.h"
#include "core/MainWindow.h"
#include "core/Messages.h"
#include "core/NcFileExtensions.h"
#include "core/NcParamBlock.h"
#include "core/ProgramState.h"
#include "core/ScreenLayout.h"
#include "core/ToolRecord.h"
#include "core/VectorChannels.h"
#include "core/VectorRecords.h"
#include "e2e/MenuSession.h"
#include "e2e/NcSession.h"
#include "exchange/ImportExportDispatcher.h"
#include "nc/NcTestSupport.h"
#include "platform/MessageBox.h"
#include "platform/Script.h"
#include "shell/Navigators.h"
#include "support/RectangleMilling.h"
#include "support/TestSupport.h"
#include "support/ToolPathBlocks.h"
#include "support/VectorFiles.h"
#include "text/LayerChoicePanel.h"
#include "ui/ChoiceMenus.h"

namespace zevo {
namespace {

namespace script = platform::script;

std::string g_folder;
std::vector<std::string> g_steps;
int g_exportMenus = 0;

std::string ProgramName() {
    std::string extension;
    GetNcFileExtension(0, extension);
    return g_folder + "KLAR" + extension;
}

std::vector<TVectorRecord> WorkspaceContours() { return test::ReadRecordFile(g_folder + "VekARH0.TMP"); }

// The path around the small square at the tool radius.
std::vector<TVectorRecord> FinishedPath() {
    TToolRecord tool{};
    GetToolRecord(tool, 0);
    return test::ToolPathBlock(0, tool, test::RectangleContour(28.5f, 28.5f, 41.5f, 41.5f));
}

void SetUpDrawing() {
    test::StoreRectangleEndMill();
    test::WriteRecordFile(g_folder + "Layer0.TMP", test::SquareContour(20, 20, 40));
    test::WriteRecordFile(g_folder + "Layer1.TMP", test::SquareContour(30, 30, 10));
    test::WriteRecordFile(g_folder + "WLayer0.TMP", FinishedPath());
    UpdateLayerRecordCounts();
    CurrentLayer = 0;
    test::EditNcParams([](TNcParamBlock& block) {
        block.NumberingMode = 0;
        block.SafeZ = 10.0f;
        block.StartX = 0.0f;
        block.StartY = 0.0f;
        block.LastDialect = 0;
    });
    RememberExportCode(3107);  // the NC output first in the export menu
    SetOutputMode(0);
}

void AnswerExportMenu(TChoiceMenu& menu) { menu.Choice = g_exportMenus++ == 0 ? 1 : 0; }

void ChooseLayerOne() {
    const TScreenRect& r = LayerChoicePanel->LayerButtons[1];
    const int x = (r.X1 + r.X2) / 2, y = (r.Y1 + r.Y2) / 2;
    script::MoveMouse(x, y);
    script::Click(script::Button::Left, x, y);
    script::Check([] {
        g_steps.emplace_back("layer 1");
        EXPECT_EQ(CurrentLayer, 1);
        test::ExpectRecordsFloatEq(WorkspaceContours(), test::SquareContour(30, 30, 10));
    });
    script::TypeChar('g');  // "Anzeige", 1108
    script::Check([] {
        g_steps.emplace_back(WorkspaceMode == 99 ? "view menu" : "no view menu");
        script::Click(script::Button::Right, ScreenWidth - 40, GraphicArea.Y1 + 40);  // closes it
        script::Check([] { g_steps.emplace_back(WorkspaceMode == 3 ? "back" : "not back"); });
        script::TypeChar('a');  // "Ausgabe", 9926: the NC output, dialect 0
        test::QueueFirstDialectRow();
        script::FileDialogAccept(ProgramName());
        script::Check([] { g_steps.emplace_back(test::PosixFileExists(ProgramName()) ? "written" : "not written"); });
        script::TypeChar('z');  // "Zurück", 9900
        script::Check([] {
            g_steps.emplace_back("left");
            EXPECT_EQ(WorkspaceMode, 0);
            EXPECT_FALSE(test::PosixFileExists(g_folder + "VekARH0.TMP"));
        });
    });
}

void PlaySession() {
    script::Check(SetUpDrawing);
    script::TypeAltChar('w');  // "Werkzeugweg"
    script::TypeChar('a');     // "Konturausräumen", 9929
    script::Check([] {
        g_steps.emplace_back("entered");
        EXPECT_EQ(WorkspaceMode, 3);
        test::ExpectRecordsFloatEq(WorkspaceContours(), test::SquareContour(20, 20, 40));
    });
    script::TypeChar('e');  // "Ebene wechseln", 7926
    script::Check(ChooseLayerOne);
}

// ---- From the stamp navigator ---------------------------------------------------------------------

bool g_stepRun = false;

int ItemWithPicture(const TChoiceMenu& menu, const std::string& picture) {
    for (int i = 0; i < kChoiceMenuItems; ++i)
        if (menu.ItemPictures[i].str() == picture) return i + 1;
    ADD_FAILURE() << "no item " << picture;
    return 0;
}

// The start page: the stamp navigator. Its page: "weiter" up to the stamp step, that
// step (the workspace), then the end.
void AnswerNavigator(TChoiceMenu& menu) {
    const int stamp = ItemWithPicture(menu, "Stempel");
    if (g_stepRun) {
        menu.Choice = static_cast<int16_t>(ItemWithPicture(menu, "EndNavig"));
    } else if (menu.ItemPictures[0].str() == "Schild" || menu.ItemStates[stamp - 1] == 1) {
        g_stepRun = menu.ItemPictures[0].str() != "Schild";
        menu.Choice = static_cast<int16_t>(stamp);
    } else {
        menu.Choice = static_cast<int16_t>(ItemWithPicture(menu, "weiterv"));
    }
}

void PlayNavigatorSession() {
    script::Check(SetUpDrawing);
    script::TypeAltChar('p');  // "Projekt"
    script::TypeChar('g');     // "Navigator", 6001: the stamp navigator up to its workspace step
    script::Check([] {
        g_steps.emplace_back(WorkspaceMode == 3 ? "entered" : "not entered");
        EXPECT_TRUE(g_stepRun);
        EXPECT_TRUE(test::PosixFileExists(g_folder + "WLayer0.TMP"));
    });
    script::TypeChar('l');                   // "Ergebnisse löschen", 2012
    script::PushBoxAnswer(platform::IDYES);  // the results deleted
    script::Check([] {
        g_steps.emplace_back("deleted");
        EXPECT_FALSE(test::PosixFileExists(g_folder + "WLayer0.TMP"));
        test::ExpectRecordsFloatEq(test::ReadRecordFile(g_folder + "Layer0.TMP"), test::SquareContour(20, 20, 40));
    });
    script::TypeChar('g');                // "Anzeige", 1108: no results left to view
    script::PushBoxAnswer(platform::IDOK);  // message 42
    script::Check([] {
        ASSERT_FALSE(script::BoxesShown().empty());
        const bool message42 = script::BoxesShown().back().text == DosTextToAnsi(GetMessageText(42, -40));
        g_steps.emplace_back(message42 ? "nothing to view" : "no message 42");
        EXPECT_EQ(WorkspaceMode, 3);
    });
    script::TypeChar('z');  // "Zurück", 9900
    script::Check([] { g_steps.emplace_back(WorkspaceMode == 0 ? "left" : "not left"); });
}

class ContourClearingCommandsSessionTest : public test::MenuSessionTest {
protected:
    void TearDown() override {
        RunExchangeMenuTestSeam = nullptr;
        RunNavigatorMenuTestSeam = nullptr;
        MenuSessionTest::TearDown();
    }
};

TEST_F(ContourClearingCommandsSessionTest, TheNavigatorsWorkspaceDeletesItsResults) {
    g_folder = Folder();
    g_steps.clear();
    g_stepRun = false;
    RunNavigatorMenuTestSeam = AnswerNavigator;
    RunSession(PlayNavigatorSession);
    EXPECT_EQ(g_steps, (std::vector<std::string>{"entered", "deleted", "nothing to view", "left"}));
}

TEST_F(ContourClearingCommandsSessionTest, LayerSwitchViewMenuAndOutputRunInTheWorkspace) {
    ASSERT_TRUE(test::Rs274Starts());
    g_folder = Folder();
    g_steps.clear();
    g_exportMenus = 0;
    RunExchangeMenuTestSeam = AnswerExportMenu;
    RunSession(PlaySession);
    EXPECT_EQ(g_steps,
              (std::vector<std::string>{"entered", "layer 1", "view menu", "back", "written", "left"}));
    EXPECT_EQ(g_exportMenus, 2);  // the NC output, then closed

    const std::string program = test::ReadFileText(ProgramName());
    const test::ToolRun run = test::InterpretNcText(g_folder, test::ForLinuxCnc(program, false));
    ASSERT_EQ(run.exitCode, 0) << run.output << "\n" << program;
    const std::vector<test::Rs274Cut> cuts = test::InterpretedCuts(g_folder);
    ASSERT_GT(cuts.size(), 3u);
    test::ExpectCutsInside(cuts, 28.5, 28.5, 41.5, 41.5);
}

}  // namespace
}  // namespace zevo
