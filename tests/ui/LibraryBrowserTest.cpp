/*
 * Drives the library browser with scripted mouse input and checks paging, selection, closing and
 * the cases where it does not open; a last test covers the project folder panel. Clicks and checks
 * are queued first, and Run() then starts the browser, which works through them in that order. A
 * queue therefore has to end with something that closes the browser. The results are read from the
 * returned name and the global LibraryBrowser.
 */
#include "ui/LibraryBrowser.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "core/MainWindow.h"
#include "core/Messages.h"
#include "core/ProgramState.h"
#include "core/ScreenPixels.h"
#include "platform/Dc.h"
#include "platform/MessageBox.h"
#include "platform/Script.h"
#include "support/TestSupport.h"
#include "support/VectorFiles.h"
#include "ui/Palettes.h"
#include "ui/Panels.h"

namespace zevo {
namespace {

namespace script = platform::script;
using script::Button;

class LibraryBrowserTest : public test::ProgramFolderTest {
protected:
    void SetUp() override {
        ProgramFolderTest::SetUp();
        test::OpenTestWindow(1024, 768);
        ScreenWidth = 1024;
        ScreenHeight = 768;
        InitScreenPalette();
        std::filesystem::create_directory(Path("lib"));
        script::SetDeliverOnWait(true);
    }
    // The two-digit numbers keep name order equal to number order up to 99 files, so file 2 is
    // f02.lg1. The text file matches none of the patterns in Run() and must not be counted.
    void MakeFiles(int count) {
        for (int i = 1; i <= count; ++i) {
            char name[32];
            std::snprintf(name, sizeof name, "lib/f%02d.lg1", i);
            test::WriteRecordFile(Path(name), test::SquareContour(0, 0, static_cast<float>(i)));
        }
        test::WriteFileText(Path("lib/readme.txt"), "not listed");
    }
    static int PanelTop() { return HeaderHeight + 1; }
    // The scroll column: buttons 1 to 4 from the top (x 747 ... 764).
    static void ClickScroll(int button) {
        // The button must be 1 to 4, as it indexes the array below. Buttons 1 and 2 are measured
        // from the column's top, 3 and 4 from its bottom.
        const int top = PanelTop() + 32, bottom = PanelTop() + 448;
        const int y[] = {top + 8, top + 25, bottom - 25, bottom - 8};
        script::Click(Button::Left, 755, y[button - 1]);
    }
    static void ClickOk() { script::Click(Button::Left, kBrowserWidth - 224 + 46, PanelTop() + 478); }
    static void ClickCancel() { script::Click(Button::Left, kBrowserWidth - 124 + 46, PanelTop() + 478); }
    static void ExpectFirstShown(int32_t first) {
        // The number is captured by value because the check runs later, inside Run(), when this
        // function has already returned.
        script::Check([first] { EXPECT_EQ(LibraryBrowser.FirstShown, first); });
    }
    std::string Run() {
        std::string name;
        const bool chosen = RunLibraryBrowser(WorkFolder + "lib\\", "*.sld;*.lg1;*.h2r", name);
        // The return value and the name must agree: a name is filled in exactly when a file was
        // chosen.
        EXPECT_EQ(chosen, !name.empty());
        return name;
    }
};

TEST_F(LibraryBrowserTest, TheExtensionsComeFromThePatterns) {
    EXPECT_EQ(LibraryExtensions("*.sld;*.lg1;*.h2r"), (std::vector<std::string>{".SLD", ".LG1", ".H2R"}));
    EXPECT_EQ(LibraryExtensions("*.jpg;*.jpeg"), (std::vector<std::string>{".JPG", ".JPEG"}));
    EXPECT_EQ(LibraryExtensions("*.nc "), (std::vector<std::string>{".NC"}));
    // Ten patterns go in and eight extensions come out; which ones remain is not checked.
    EXPECT_EQ(LibraryExtensions("*.bmp;*.gif;*.jpg;*.jpeg;*.tif;*.tiff;*.pcx;*.stl;*.dxf;*.hrl").size(), 8u);
}

// With 30 files Count is 31: the third button shows 13 to 24, then 23 to 30 (held at
// Count - 8); the fourth moves by one row of four, at most to Count - 4.
TEST_F(LibraryBrowserTest, TheScrollButtonsPageThroughThirtyFiles) {
    MakeFiles(30);
    ClickScroll(3);
    ExpectFirstShown(13);
    ClickScroll(3);
    ExpectFirstShown(23);
    ClickScroll(4);
    ExpectFirstShown(27);
    // The way back is not held at a limit here: a page gives 27 - 12 = 15, a row 15 - 4 = 11. The
    // wheel then adds a page, 11 + 12 = 23, which just meets the limit of 31 - 8.
    ClickScroll(2);
    ExpectFirstShown(15);
    ClickScroll(1);
    ExpectFirstShown(11);
    script::Wheel(-1, 400, 300);  // towards the user: a page forward
    script::MoveMouse(401, 300);
    ExpectFirstShown(23);
    ClickCancel();
    EXPECT_EQ(Run(), "");
    EXPECT_EQ(LibraryBrowser.Count, 31);
    EXPECT_EQ(LibraryBrowser.Done, 3);
}

// By the counting rule above Count is 2 here, so Count - 8 and Count - 4 are negative; the first
// shown number must still not fall below 1.
TEST_F(LibraryBrowserTest, OneFileStaysInTheFirstTile) {
    MakeFiles(1);
    ClickScroll(3);
    ExpectFirstShown(1);
    ClickScroll(4);
    ExpectFirstShown(1);
    ClickCancel();
    EXPECT_EQ(Run(), "");
}

TEST_F(LibraryBrowserTest, AClickOnTheNameStripChoosesTheTilesFile) {
    MakeFiles(3);
    // Column 2 of row 1 holds file 2, as the numbering starts at 1 and runs along the rows. The
    // click goes 8 pixels below the tile's lower edge, onto the name.
    const TScreenRect tile = LibraryTileRect(2, 1, static_cast<int16_t>(PanelTop()));
    script::Click(Button::Left, tile.X1 + 30, tile.Y2 + 8);
    script::Check([] { EXPECT_EQ(LibraryBrowser.Selected, 2); });
    ClickOk();
    EXPECT_EQ(Run(), WorkFolder + "lib\\f02.lg1");
    EXPECT_EQ(LibraryBrowser.Done, 1);
}

TEST_F(LibraryBrowserTest, OkWithoutASelectionKeepsTheBrowserAndTheRightButtonsMenuCancels) {
    MakeFiles(3);
    ClickOk();  // nothing selected: no effect
    // Done stays 0 while the browser is open; OK with a selection sets 1 and cancelling sets 3.
    script::Check([] { EXPECT_EQ(LibraryBrowser.Done, 0); });
    script::Click(Button::Right, 400, 300);  // the menu "Bibliothek"
    script::Click(Button::Right, 400, 300);  // cancelled
    EXPECT_EQ(Run(), "");
    EXPECT_EQ(LibraryBrowser.Done, 3);
}

TEST_F(LibraryBrowserTest, AFolderWithoutMatchingFilesOrATooSmallScreenGivesNothing) {
    EXPECT_EQ(Run(), "");  // an empty folder: no browser, no message
    EXPECT_TRUE(script::BoxesShown().empty());
    // Files are needed now, since an empty folder would end the run without the message expected
    // below. The box answer has to be queued before Run() shows the box.
    MakeFiles(2);
    ScreenWidth = 700;
    script::PushBoxAnswer(platform::IDOK);
    EXPECT_EQ(Run(), "");
    ASSERT_EQ(script::BoxesShown().size(), 1u);
    EXPECT_NE(script::BoxesShown()[0].text.find(DosTextToAnsi(GetMessageText(3723, -39))), std::string::npos);
}

TEST_F(LibraryBrowserTest, TheProjectFolderPanelListsTheFilesAndGoesAgain) {
    std::filesystem::create_directory(Path("PROJECT"));
    test::WriteFileText(Path("PROJECT/Layer0.TMP"), "x");
    const uint32_t before = platform::GetPixelValue(DrawDC, MenuPanelLeft + 20, GraphicArea.Y1 + 60);
    MenuPanelLeft = 848;
    GraphicArea.Y1 = 60;
    GraphicArea.Y2 = 700;
    ShowProjectBrowser();
    // Stops the test if no panel was made, because the next lines dereference the pointer.
    ASSERT_NE(ProjectBrowserPanel, nullptr);
    EXPECT_EQ(ProjectBrowserPanel->X1, 768);
    EXPECT_EQ(ProjectBrowserPanel->Rows, 39);
    // Despite its name this counts whatever is not pure white, in x 776 to 899 and y 108 to 123.
    // Requiring just one such pixel keeps the test independent of the font's exact shapes.
    int black = 0;
    for (int x = 776; x < 900; ++x)
        for (int y = 108; y < 124; ++y) black += platform::GetPixelValue(DrawDC, x, y) != platform::MakeColour(255, 255, 255);
    EXPECT_GT(black, 0);  // the file name
    HideProjectBrowser();
    EXPECT_EQ(ProjectBrowserPanel, nullptr);
    EXPECT_EQ(platform::GetPixelValue(DrawDC, MenuPanelLeft + 20, GraphicArea.Y1 + 60), before);
}

}  // namespace
}  // namespace zevo
