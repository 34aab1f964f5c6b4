// A whole-program session with the tool libraries: the user opens the tool table from the
// side menu (944), saves the table as a library with its save button (the routine of
// 3095), typing a two-line note into the file selection, then changes a tool, loads the
// library again with the open button (the routine of 3096) and leaves the dialog. Checks between two
// actions look at the written file and at the tool table while the program waits.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "core/ParamStore.h"
#include "core/ProgramState.h"
#include "core/ToolRecord.h"
#include "platform/MessageBox.h"
#include "platform/Script.h"
#include "platform/Window.h"
#include "shell/MainLoop.h"
#include "shell/MenuText.h"
#include "shell/ScreenFrame.h"
#include "shell/Startup.h"
#include "support/TestSupport.h"
#include "e2e/MenuSession.h"

namespace zevo {
namespace {

namespace script = platform::script;

class ToolLibrarySessionTest : public test::ProgramFolderTest {};

std::string g_folder;
std::vector<uint8_t> g_savedTable;
bool g_savedSeen = false, g_restoredSeen = false;

std::vector<uint8_t> TableBytes() {
    const std::vector<TToolRecord> t = ReadToolTable();
    std::vector<uint8_t> b(t.size() * sizeof(TToolRecord));
    std::memcpy(b.data(), t.data(), b.size());
    return b;
}

// The item of the main side menu with the code.
int ItemOf(uint16_t code) {
    for (int i = 0; i <= SideMenuLastIndex; ++i)
        if (SideMenuCodes[i] == code) return i;
    ADD_FAILURE() << "no item with code " << code;
    return 0;
}

// The save and open buttons on the caption bar of the tool table (at the window's top left,
// 640 pixels wide): SpeichUnter from x 569, OEFFNEN from x 547, y 4 to 26.
constexpr int kSaveX = 580, kOpenX = 558, kButtonY = 15;

void PlayToolLibrarySession() {
    script::Check([] {
        TToolRecord tool;
        GetToolRecord(tool, 4);
        tool.Name = "Gravierstichel";
        tool.FrS = 0.1f;
        tool.FWi = 30;
        StoreToolRecord(tool, 4);
    });
    script::Click(script::Button::Left, MenuPanelX + 40, SideMenuItemTop(ItemOf(944)) + 6);
    script::Click(script::Button::Left, kSaveX, kButtonY);
    script::FileDialogTypeNote("Werkzeuge fuer Alu\r\nStand Mai");
    script::FileDialogAccept(WorkFolder + "alu.wzb");
    script::Check([] {
        g_savedSeen = true;
        g_savedTable = TableBytes();
        const std::vector<uint8_t> file = test::ReadFileBytes(g_folder + "alu.WZB");
        ASSERT_EQ(file.size(), 28204u);
        EXPECT_EQ(std::string(file.begin(), file.begin() + 19), "\x12Werkzeuge fuer Alu");
        EXPECT_EQ(std::string(file.begin() + 51, file.begin() + 61), "\x09Stand Mai");
        EXPECT_EQ(std::vector<uint8_t>(file.begin() + 204, file.end()), g_savedTable);
        // The table changes after the save.
        TToolRecord tool;
        GetToolRecord(tool, 4);
        tool.Name = "Anders";
        StoreToolRecord(tool, 4);
    });
    script::Click(script::Button::Left, kOpenX, kButtonY);
    script::FileDialogAccept(WorkFolder + "alu.WZB");
    script::Check([] {
        g_restoredSeen = true;
        EXPECT_EQ(TableBytes(), g_savedTable);
        TToolRecord tool;
        GetToolRecord(tool, 4);
        EXPECT_EQ(tool.Name.str(), "Gravierstichel");
    });
    script::TypeChar(27);  // leaves the tool table: the loaded table stays
    script::Check([] { EXPECT_EQ(TableBytes(), g_savedTable); });
}

TEST_F(ToolLibrarySessionTest, ALibrarySavedWithANoteIsLoadedBackFromTheToolTable) {
    g_folder = Folder();
    test::WriteStoredMenuStyle(1);  // the side menu as the sessions use it
    test::RunScriptedSession(Folder(), PlayToolLibrarySession);
    EXPECT_TRUE(g_savedSeen);
    EXPECT_TRUE(g_restoredSeen);
    EXPECT_EQ(script::FileDialogsShown().size(), 2u);
}

}  // namespace
}  // namespace zevo
