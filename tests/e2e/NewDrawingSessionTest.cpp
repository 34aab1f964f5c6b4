// A whole-program session in icon style: the settings of the program folder choose the icon
// panel. The user picks a contour of the drawing, looks at the window (saved as PNG and
// probed with ImageMagick at the icon panel's background, at the active tab and at the run
// indicator), chooses "new drawing" (code 38) on the icon panel's page of the file menu,
// answers the save question with "LOESCHEN", and every layer file is empty afterwards. The
// window is saved as icon-panel.png in the test folder, and where ZEVO_ICON_PANEL_SCREEN
// names a file, there too.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "core/ActiveObjects.h"
#include "core/MainWindow.h"
#include "core/ScreenPixels.h"
#include "core/VectorChannels.h"
#include "platform/Dc.h"
#include "platform/MessageBox.h"
#include "platform/Script.h"
#include "platform/Window.h"
#include "shell/IconPanel.h"
#include "shell/MainLoop.h"
#include "shell/MenuText.h"
#include "shell/ScreenFrame.h"
#include "shell/Startup.h"
#include "support/ExternalTool.h"
#include "support/TestSupport.h"
#include "support/VectorFiles.h"
#include "ui/ViewTransform.h"

namespace zevo {
namespace {

namespace script = platform::script;
using script::Button;

const std::vector<TVectorRecord> kSquare = test::SquareContour(10, 10, 20);

std::string g_folder;
bool g_lookedAtTheWindow = false, g_newDrawingDone = false;

// The colour of one pixel of a PNG as ImageMagick reads it: "#RRGGBB".
std::string PixelByImageMagick(const std::string& png, int x, int y) {
    const test::ToolRun run =
        test::RunTool({"convert", png, "-crop", "1x1+" + std::to_string(x) + "+" + std::to_string(y), "txt:"}, false);
    const std::string& out = run.output;
    if (run.exitCode != 0) {
        ADD_FAILURE() << "ImageMagick's convert failed (" << run.exitCode << "): " << out;
        return "";
    }
    const size_t hash = out.find('#', out.find('\n'));
    return hash == std::string::npos ? out : out.substr(hash, 7);
}

std::string Hex(int red, int green, int blue) {
    char text[8];
    std::snprintf(text, sizeof text, "#%02X%02X%02X", red, green, blue);
    return text;
}

// The first button of the icon panel with the command code, 0 when none.
int IconButtonOf(int16_t code) {
    for (int n = 7; n <= kToolbarButtonCount; ++n)
        if ((*ToolbarButtons)[static_cast<size_t>(n - 1)].Code == code) return n;
    return 0;
}

void ClickAt(int x, int y) { script::Click(Button::Left, x, y); }

void LookAtTheWindow() {
    g_lookedAtTheWindow = true;
    EXPECT_EQ(ActiveBufferInUse, 1);  // the contour is picked
    const std::string png = g_folder + "icon-panel.png";
    ASSERT_TRUE(platform::SaveBackbufferPng(png));
    if (const char* target = std::getenv("ZEVO_ICON_PANEL_SCREEN")) {
        EXPECT_TRUE(platform::SaveBackbufferPng(target));
    }
    const int x1 = IconPanelArea.X1, y1 = IconPanelArea.Y1;
    // The panel's background left of the first column of buttons, inside its edge.
    EXPECT_EQ(PixelByImageMagick(png, x1 + 6, y1 + 100), Hex(192, 192, 255));
    // The File tab of the tab strip at (X1 + 2, Y1 + 28), active.
    EXPECT_EQ(PixelByImageMagick(png, x1 + 2 + 9, y1 + 28 + 3), Hex(255, 240, 160));
    // The run indicator at the right end of the menu bar, idle while the program waits.
    EXPECT_EQ(PixelByImageMagick(png, ScreenWidth - 25 + 12, 13), Hex(0, 170, 0));
}

void CheckTheDrawingIsGone() {
    g_newDrawingDone = true;
    for (int n = 0; n <= MaxLayer; ++n)
        EXPECT_TRUE(test::ReadFileBytes(g_folder + "Layer" + std::to_string(n) + ".TMP").empty()) << n;
    EXPECT_TRUE(test::ReadFileBytes(g_folder + "VekAR1.TMP").empty());
    EXPECT_EQ(ActiveBufferInUse, 0);
    EXPECT_EQ(CurrentLayer, 0);
}

// Queued when the first screen is shown: the icon panel's file page is built by then.
void PlayNewDrawingSession() {
    test::WriteRecordFile(g_folder + "Layer0.TMP", kSquare);
    UpdateLayerRecordCounts();

    int16_t sx = 0, sy = 0;
    WorldToScreen(10, 20, sx, sy);  // the square's left edge
    script::PressKey(platform::VK_F1);
    ClickAt(sx, sy);
    script::Check(LookAtTheWindow);

    const int newDrawing = IconButtonOf(38);
    ASSERT_GT(newDrawing, 0) << "no button of code 38 on the file page";
    const TScreenRect& button = ToolbarButtonRects[newDrawing - 1];
    ClickAt((button.X1 + button.X2) / 2, (button.Y1 + button.Y2) / 2);
    // The save question: a panel centred on the graphic area, two lines of text, the three
    // buttons in its bottom row; "LOESCHEN" is the middle one.
    const int cx = (GraphicArea.X1 + GraphicArea.X2) / 2, cy = (GraphicArea.Y1 + GraphicArea.Y2) / 2;
    ClickAt(cx, cy + 42);
    script::Check(CheckTheDrawingIsGone);
    script::PressKey(platform::VK_F1);  // the layout-limits panel that follows: confirmed
}

class NewDrawingSessionTest : public test::ProgramFolderTest {};

TEST_F(NewDrawingSessionTest, InIconStyleNewDrawingFromItsButtonDiscardsTheDrawingAfterLoeschen) {
    g_folder = Folder();
    test::WriteStoredMenuStyle(2);
    test::CopyPictureFolders(Folder());
    script::SetDeliverOnWait(true);
    ShowStartScreenTestSeam = PlayNewDrawingSession;
    // A program folder with the picture folders is complete: no warning at the start.
    // The session ends where the script does: at the next wait for a command.
    EXPECT_THROW(Zevo7(Folder(), {}), script::ScriptExhausted);

    EXPECT_EQ(MenuStyle, 2);
    EXPECT_TRUE(g_lookedAtTheWindow);
    EXPECT_TRUE(g_newDrawingDone);
    EXPECT_NE(test::ReadFileText(Path("MENUREC.TXT")).find("#0038 : "), std::string::npos);
}

}  // namespace
}  // namespace zevo
