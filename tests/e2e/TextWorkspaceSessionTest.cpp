// A whole-program session in the text and sign workspace: the user opens the text menu from
// the "Text" block (1382) and opens a text file of two lines as the sign text, edits the
// lines (9920) one at a time, types a new height for line 2 into its value panel and
// leaves the editor, then
// calculates and outputs (3198) with the layers confirmed by F1. At the export menu the
// sign text holds the new height and "VekAR1.TMP" the outlines of both lines.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "core/ProgramState.h"
#include "core/TextSections.h"
#include "core/VectorRecords.h"
#include "exchange/ImportExportDispatcher.h"
#include "machining/TextObjectsToPaths.h"
#include "platform/MessageBox.h"
#include "platform/Script.h"
#include "platform/Window.h"
#include "shell/MainLoop.h"
#include "shell/Startup.h"
#include "signs/TextWorkspace.h"
#include "support/SignTextFiles.h"
#include "support/TestSupport.h"
#include "support/VectorFiles.h"
#include "text/SignText.h"

namespace zevo {
namespace {

namespace script = platform::script;

std::string g_folder;
bool g_looked = false;

void ListTheShippedFont() {
    const std::string name = kDefaultFontFile;
    std::vector<uint8_t> list(2 + 25, 0);
    list[0] = 2;
    list[2] = static_cast<uint8_t>(name.size());
    std::copy(name.begin(), name.end(), list.begin() + 3);
    test::WriteFileBytes(g_folder + "ZEVOHZE.PAR", list);
}

// Item 3 of the text menu: open a text file as the sign text.
void ChooseOpenTextFile(TChoiceMenu& menu) { menu.Choice = 3; }

int16_t ToolOk(const std::string&, const std::string&) { return 2; }

// At the export menu: the sign text and the calculated outlines.
void LookAtTheOutput(TChoiceMenu& menu) {
    menu.Choice = 0;
    if (g_looked) return;
    g_looked = true;
    const TTextLine one = test::StoredTextLine(1), two = test::StoredTextLine(2);
    EXPECT_EQ(one.Text.str(), "ERSTE");
    EXPECT_EQ(two.Text.str(), "ZWEITE");
    EXPECT_FLOAT_EQ(+one.Height, 10.0f);
    EXPECT_NEAR(+two.Height, 10.1f, 1e-4);
    const std::vector<TVectorRecord> records = test::ReadRecordFile(g_folder + "VekAR1.TMP");
    const long starts = std::count_if(records.begin(), records.end(), [](const TVectorRecord& r) {
        return r.Op == op::ContourStart;
    });
    EXPECT_GE(starts, 11) << "a contour for each letter of ERSTE and ZWEITE";
}

void PlaySession() {
    ListTheShippedFont();
    test::WriteFileText(g_folder + "Schild.txt", "ERSTE\r\n\r\nZWEITE\r\n");
    script::TypeAltChar('t');  // the menu bar's "Text": block 9
    script::TypeChar('t');     // "Texte": the text menu, item 3
    script::FileDialogHighlight(WorkFolder + "Schild.txt");
    script::FileDialogAccept();
    script::Check([] {
        EXPECT_EQ(test::StoredTextLine(2).Text.str(), "ZWEITE");
        CurrentTextLineNumber = 2;  // the line the editor starts on
    });
    script::TypeChar('b');  // "Zeilen bearbeiten": 9920
    script::TypeChar(27);   // ends the typing into the line, so that the keys choose commands
    script::TypeChar('m');  // "Modus:": single lines, so that line 1 keeps its height
    script::TypeChar(27);
    script::TypeChar('h');  // "Höhe:": the value panel of the height
    script::TypeText("10.1");                 // the typed value replaces the shown one
    script::TypeChar('\r');
    script::TypeChar(27);
    script::TypeChar('g');                    // "Fertig": 9900
    script::TypeAltChar('u');                       // "Ausgabe": block 8
    script::TypeChar('x');                          // "Exportieren": 3198
    script::PressKey(platform::VK_F1);              // the layers as they are
}

class TextWorkspaceSessionTest : public test::ProgramFolderTest {};

TEST_F(TextWorkspaceSessionTest, ATextFileBecomesTheSignTextIsEditedAndOutputAsOutlines) {
    g_folder = Folder();
    g_looked = false;
    test::WriteStoredMenuStyle(1);
    script::SetDeliverOnWait(true);
    ShowStartScreenTestSeam = PlaySession;
    RunTextMenuTestSeam = ChooseOpenTextFile;
    RunExchangeMenuTestSeam = LookAtTheOutput;
    AskToolForLayerTestSeam = ToolOk;
    script::PushBoxAnswer(platform::IDOK);  // the installation is not complete yet
    script::EditorClose();                  // and its report is closed
    EXPECT_THROW(Zevo7(Folder(), {}), script::ScriptExhausted);
    EXPECT_TRUE(g_looked);
    RunTextMenuTestSeam = nullptr;
    RunExchangeMenuTestSeam = nullptr;
    AskToolForLayerTestSeam = nullptr;
}

}  // namespace
}  // namespace zevo
