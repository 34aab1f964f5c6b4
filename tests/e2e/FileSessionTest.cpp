// A whole-program session with the file selection and the help: the user opens a project
// through the open dialog with its preview ticked, highlights the project (its picture and
// its note appear), opens it, and then asks for the help of the same command with F9; the
// help page shows in the display window and a right click closes it. The same open over a
// relief in the working file puts the relief aside as its undo copy and says so. The
// program runs in a fresh program folder; checks between two actions look at the files and
// the pictures.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/CodePage.h"
#include "core/Messages.h"
#include "core/ProgramState.h"
#include "core/ReliefWorkFiles.h"
#include "core/VectorChannels.h"
#include "core/WorkFiles.h"
#include "platform/MessageBox.h"
#include "platform/Script.h"
#include "platform/Window.h"
#include "shell/MainLoop.h"
#include "shell/Startup.h"
#include "support/ProjectImage.h"
#include "support/ReliefTestFiles.h"
#include "support/TestSupport.h"
#include "support/VectorFiles.h"

namespace zevo {
namespace {

namespace script = platform::script;
using script::Button;
using test::SquareContour;

class FileSessionTest : public test::ProgramFolderTest {};

std::string g_folder;
bool g_openSeen = false, g_helpSeen = false;

// Layer 0: a square of 100 mm at the origin; layer 1: a square of 50 mm inside it.
const std::vector<TVectorRecord> kOuter = SquareContour(0, 0, 100);
const std::vector<TVectorRecord> kInner = SquareContour(25, 25, 50);

std::vector<uint8_t> ProjectFile() {
    test::ProjectImage p;
    p.header.SignFrame = TWorldRect{1, 0, 0, 5, 100, 100};
    p.header.FileNote[0] = "Kunde Meier";
    p.header.FileNote[1] = "Tor 3";
    p.vectors.push_back({op::PenChange, 0, 0, 0});
    p.vectors.insert(p.vectors.end(), kOuter.begin(), kOuter.end());
    p.vectors.push_back({op::PenChange, 1, 0, 0});
    p.vectors.insert(p.vectors.end(), kInner.begin(), kInner.end());
    return p.Bytes();
}

// Queued when the first screen is shown; each step is handed over when the program waits.
void PlayFileSession() {
    test::WriteFileBytes(g_folder + "Kunde.SLD", ProjectFile());
    // "Zeichnung laden" (L on the side menu): the open dialog of drawings and projects.
    script::TypeChar('l');
    script::FileDialogHighlight(WorkFolder + "Kunde.SLD");
    script::FileDialogAccept();
    script::Check([] {
        g_openSeen = true;
        const script::ShownFileDialog& dialog = script::FileDialogsShown().back();
        EXPECT_TRUE(dialog.previewEnabled);
        EXPECT_TRUE(dialog.previewChecked);
        EXPECT_EQ(dialog.memo, "Kunde Meier\r\nTor 3\r\n\r\n");
        EXPECT_EQ(dialog.result, WorkFolder + "Kunde.SLD");
        // The frame of 100 x 100 mm in the box of 174 x 130: scale 122 / 100, the corner
        // 4 pixels inside; the outer square's left edge at x = 4, its top at y = 4.
        const script::Picture& preview = script::LastPreviewPicture();
        EXPECT_EQ(preview.At(4, 65), 0x000000u);
        EXPECT_EQ(preview.At(65, 4), 0x000000u);
        EXPECT_EQ(preview.At(20, 65), 0xFFFFFFu);
        EXPECT_EQ(test::RecordBytes(test::ReadRecordFile(g_folder + "Layer0.TMP")), test::RecordBytes(kOuter));
        EXPECT_EQ(test::RecordBytes(test::ReadRecordFile(g_folder + "Layer1.TMP")), test::RecordBytes(kInner));
        EXPECT_EQ(LayerRecordCount[0], 5);
        EXPECT_EQ(LayerRecordCount[1], 5);
    });
    // F9 and the same command: its help instead of the command.
    script::PressKey(platform::VK_F1 + 8);
    script::TypeChar('l');
    script::Check([] {
        g_helpSeen = true;
        ASSERT_EQ(script::DisplayWindowsShown().size(), 1u);
        EXPECT_EQ(script::DisplayWindowsShown()[0].caption, "'Zeichnung laden'");
        int text = 0;
        const script::Picture& page = script::LastDisplayPicture();
        for (int y = 14; y < 42; ++y)
            for (int x = 8; x < 100; ++x) text += page.At(x, y) != 0xFFFFB4u;
        EXPECT_GT(text, 0);
    });
    script::Click(Button::Right, 30, 30);  // closes the help page
}

TEST_F(FileSessionTest, AProjectIsOpenedThroughTheDialogWithItsPreviewAndF9ShowsTheHelp) {
    g_folder = Folder();
    test::WriteStoredMenuStyle(1);  // the hot key "l" chooses an item of the side menu
    script::SetDeliverOnWait(true);
    ShowStartScreenTestSeam = PlayFileSession;
    script::PushBoxAnswer(platform::IDOK);  // the installation is not complete yet
    script::EditorClose();                  // and its report is closed
    // The session ends where the script does: at the next wait for a command.
    EXPECT_THROW(Zevo7(Folder(), {}), script::ScriptExhausted);

    EXPECT_TRUE(g_openSeen);
    EXPECT_TRUE(g_helpSeen);
    EXPECT_EQ(script::FileDialogsShown().size(), 1u);
    EXPECT_EQ(script::DisplayWindowsShown().size(), 1u);
}

std::vector<uint8_t> g_relief;
bool g_reliefSeen = false;

// A relief in the working file, then "Zeichnung laden" of a project: the relief becomes the
// relief undo copy and the warning says so.
void PlayOpenOverARelief() {
    test::WriteFileBytes(g_folder + "Kunde.SLD", ProjectFile());
    test::WriteReliefFile(g_folder + kReliefWorkFile, test::Relief16Header(2, 2), {1, 2, 3, 4});
    g_relief = test::ReadFileBytes(g_folder + kReliefWorkFile);
    script::TypeChar('l');
    script::FileDialogAccept(WorkFolder + "Kunde.SLD");
    script::Check([] {
        g_reliefSeen = true;
        EXPECT_TRUE(test::ReadFileBytes(g_folder + kReliefWorkFile).empty());
        EXPECT_EQ(test::ReadFileBytes(g_folder + kReliefWorkBackupFile), g_relief);
        EXPECT_EQ(LayerRecordCount[0], 5);
        ASSERT_FALSE(script::BoxesShown().empty());
        EXPECT_EQ(script::BoxesShown().back().text, DosTextToAnsi(GetMessageText(kMsgReliefPutAside, -39) + "\r\n" +
                                                                  GetMessageText(kMsgReliefPutAsideUndo, -39)));
    });
}

TEST_F(FileSessionTest, OpeningAProjectThroughTheMenuPutsTheReliefAsideAndSaysSo) {
    g_folder = Folder();
    g_reliefSeen = false;
    test::WriteStoredMenuStyle(1);
    script::SetDeliverOnWait(true);
    ShowStartScreenTestSeam = PlayOpenOverARelief;
    script::PushBoxAnswer(platform::IDOK);  // the installation is not complete yet
    script::EditorClose();                  // and its report is closed
    script::PushBoxAnswer(platform::IDOK);  // the relief was put aside
    EXPECT_THROW(Zevo7(Folder(), {}), script::ScriptExhausted);
    EXPECT_TRUE(g_reliefSeen);
}

}  // namespace
}  // namespace zevo
