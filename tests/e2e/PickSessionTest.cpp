// A whole-program session with a drawing: the user clicks one contour, which moves into
// the active objects and is drawn in the selection colour; Esc puts it back; undo and
// redo on the toolbar bring back the layer file byte for byte. The program runs in a
// fresh program folder; a scripted user acts whenever it waits for input, and checks
// between two actions look at the files while the program waits.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/ActiveObjects.h"
#include "core/MainWindow.h"
#include "core/ScreenPixels.h"
#include "core/ProgramState.h"
#include "core/VectorChannels.h"
#include "e2e/MenuSession.h"
#include "platform/Dc.h"
#include "platform/MessageBox.h"
#include "platform/Script.h"
#include "platform/Window.h"
#include "shell/MainLoop.h"
#include "shell/Startup.h"
#include "support/TestSupport.h"
#include "support/VectorFiles.h"
#include "ui/GraphicToolbar.h"
#include "ui/ViewTransform.h"

namespace zevo {
namespace {

namespace script = platform::script;
using script::Button;
using test::Joined;
using test::RecordBytes;
using test::SquareContour;

// Layer 0: two squares of 20 mm, A at (10, 10) and B at (50, 50).
const std::vector<TVectorRecord> kA = SquareContour(10, 10, 20);
const std::vector<TVectorRecord> kB = SquareContour(50, 50, 20);

struct ScreenPoint {
    int x, y;
};

ScreenPoint OnScreen(float x, float y) {
    int16_t sx = 0, sy = 0;
    WorldToScreen(x, y, sx, sy);
    return {sx, sy};
}

void ClickButton(const TScreenRect& button) {
    script::Click(Button::Left, (button.X1 + button.X2) / 2, (button.Y1 + button.Y2) / 2);
}

class PickSessionTest : public test::ProgramFolderTest {};

// The program folder (POSIX path with a trailing '/').
std::string g_folder;
std::vector<uint8_t> g_original;

std::vector<uint8_t> FileBytes(const std::string& name) { return test::ReadFileBytes(g_folder + name); }
std::vector<uint8_t> g_afterEsc;
bool g_pickSeen = false, g_escSeen = false, g_undoSeen = false, g_redoSeen = false;

// Queued when the first screen is shown: the drawing is put into layer 0 and the user's
// actions follow, each handed over when the program waits.
void PlayPickSession() {
    test::WriteRecordFile(g_folder + "Layer0.TMP", Joined({kA, kB}));
    UpdateLayerRecordCounts();
    g_original = FileBytes("Layer0.TMP");

    const ScreenPoint onA = OnScreen(10, 20);       // A's left edge
    const ScreenPoint topOfA = OnScreen(20, 30);    // a pixel of A's top edge
    script::PressKey(platform::VK_F1);              // the default command, select at a click
    script::Click(Button::Left, onA.x, onA.y);
    script::Check([topOfA] {
        g_pickSeen = true;
        EXPECT_EQ(FileBytes("VekAR1.TMP"), RecordBytes(kA));
        EXPECT_EQ(FileBytes("Layer0.TMP"), RecordBytes(kB));
        EXPECT_EQ(ActiveBufferInUse, 1);
        const TPaletteEntry& selection = LogPalette->entries[12];
        EXPECT_EQ(platform::GetPixelValue(DrawDC, topOfA.x, topOfA.y),
                  platform::MakeColour(selection.red, selection.green, selection.blue));
    });
    script::TypeChar(27);  // Esc
    script::Check([] {
        g_escSeen = true;
        EXPECT_EQ(FileBytes("Layer0.TMP"), RecordBytes(Joined({kB, kA})));
        EXPECT_TRUE(FileBytes("VekAR1.TMP").empty());
        EXPECT_EQ(ActiveBufferInUse, 0);
        g_afterEsc = FileBytes("Layer0.TMP");
    });
    ClickButton(UndoButtonRect);
    script::Check([] {
        g_undoSeen = true;
        EXPECT_EQ(FileBytes("Layer0.TMP"), g_original);
        EXPECT_EQ(ActiveBufferInUse, 0);
    });
    ClickButton(RedoButtonRect);
    script::Check([] {
        g_redoSeen = true;
        EXPECT_EQ(FileBytes("Layer0.TMP"), g_afterEsc);
        EXPECT_EQ(ActiveBufferInUse, 0);
    });
}

TEST_F(PickSessionTest, AClickedContourIsActiveEscPutsItBackAndUndoRedoRestoreTheLayer) {
    g_folder = Folder();
    script::SetDeliverOnWait(true);
    ShowStartScreenTestSeam = PlayPickSession;
    script::PushBoxAnswer(platform::IDOK);  // the installation is not complete yet
    script::EditorClose();                  // and its report is closed
    // The session ends where the script does: at the next wait for a command.
    EXPECT_THROW(Zevo7(Folder(), {}), script::ScriptExhausted);

    EXPECT_TRUE(g_pickSeen);
    EXPECT_TRUE(g_escSeen);
    EXPECT_TRUE(g_undoSeen);
    EXPECT_TRUE(g_redoSeen);
}

// "Bearbeiten", "Objekt anklicken" picks in any layer: layer 0 holds A, layer 10 a square at
// (80, 80). A click in the empty plate, 10 mm left of that square, takes nothing and leaves
// layer 0 current; a click on the square's edge takes it and makes layer 10 current.
const std::vector<TVectorRecord> kFar = SquareContour(80, 80, 15);
bool g_missSeen = false, g_hitSeen = false;

void PlayPickInAnyLayer() {
    test::WriteRecordFile(g_folder + "Layer0.TMP", kA);
    test::WriteRecordFile(g_folder + "Layer10.TMP", kFar);
    UpdateLayerRecordCounts();
    script::TypeAltChar('b');  // "Bearbeiten"
    script::TypeChar('k');     // "Objekt anklicken", 412
    test::ClickWorld(70, 88);
    script::Check([] {
        g_missSeen = true;
        EXPECT_EQ(CurrentLayer, 0) << "nothing was picked";
        EXPECT_EQ(ActiveBufferInUse, 0);
        EXPECT_EQ(FileBytes("Layer10.TMP"), RecordBytes(kFar));
    });
    script::TypeAltChar('b');
    script::TypeChar('k');
    test::ClickWorld(80, 88);
    script::Check([] {
        g_hitSeen = true;
        EXPECT_EQ(CurrentLayer, 10);
        EXPECT_EQ(ActiveBufferInUse, 1);
        EXPECT_EQ(FileBytes("VekAR1.TMP"), RecordBytes(kFar));
    });
}

class PickInAnyLayerSessionTest : public test::MenuSessionTest {};

TEST_F(PickInAnyLayerSessionTest, AClickBesideEveryContourLeavesTheCurrentLayer) {
    g_folder = Folder();
    RunSession(PlayPickInAnyLayer);
    EXPECT_TRUE(g_missSeen);
    EXPECT_TRUE(g_hitSeen);
}

}  // namespace
}  // namespace zevo
