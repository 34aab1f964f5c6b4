// The built program on a real X server (Xvfb), driven by xdotool as a person drives it:
// mouse moves, clicks and keys arrive through the X server, not through the scripted input.
#include <gtest/gtest.h>

#include <string>

#include "e2e/XvfbSession.h"
#include "shell/MenuText.h"
#include "shell/ScreenFrame.h"
#include "support/TestSupport.h"

namespace zevo {
namespace {

using namespace test::xsession;

class DesktopSessionTest : public XvfbSessionTest {};

TEST_F(DesktopSessionTest, AFirstSessionOpensAndCancelsTheFileSelectionLeavesNoLitterAndQuitsInGerman) {
    ASSERT_NO_FATAL_FAILURE(StartAtTheSideMenu());
    Tool({"windowfocus", "--sync", main_});

    // Where the pointer rests between the steps: in the drawing, whose cross-hair then
    // stays out of the menu bar, the toolbar and the side menu that the pictures compare.
    const int drawX = (width_ - kSidePanelWidth) / 2, drawY = height_ / 2;
    auto rest = [&] { MoveTo(drawX, drawY); };
    rest();
    const Picture before = Shot("before");

    // "Zeichnung laden", the second row of the main side menu, clicked with a press and a
    // release 1 ms apart: the file selection opens and Esc cancels it.
    const int menuX = SideMenuX();
    MoveTo(menuX, SideMenuY(1));
    Tool({"mousedown", "1", "sleep", "0.001", "mouseup", "1"});
    const std::string dialog = WaitForOtherWindow(30);
    ASSERT_FALSE(dialog.empty()) << "the short click on \"Zeichnung laden\" opened no file selection";
    Tool({"windowfocus", "--sync", dialog});
    Tool({"key", "Escape"});
    EXPECT_TRUE(WaitUntilGone(dialog, 20)) << "Esc did not close the file selection";
    Tool({"windowfocus", "--sync", main_});
    rest();

    // A middle click on a toolbar button, then the zoom-window prompt of the toolbar
    // with a number typed and a right click that cancels it without a question.
    const int zoomX = 430, zoomY = 38;
    MoveTo(zoomX, zoomY);
    Tool({"click", "2"});  // its drop-down of zoom factors, closed again with Esc
    Settle();
    Tool({"key", "Escape"});
    Settle();
    rest();
    const Picture afterMiddleClick = Shot("middle");
    MoveTo(zoomX, zoomY);
    Tool({"click", "1"});
    Settle();
    MoveTo(drawX, drawY);
    Tool({"type", "5"});
    Settle();
    Tool({"click", "3"});
    Settle();
    EXPECT_EQ(WaitForOtherWindow(1), "") << "the right click opened a window";
    rest();

    // Nothing outside the drawing changed: the menu bar, the toolbar and the side menu.
    const Picture after = Shot("after");
    ASSERT_EQ(after.width, before.width);
    ASSERT_EQ(after.height, before.height);
    const Area header{0, 0, before.width - 1, kHeaderHeight - 1, "menu bar and toolbar"};
    // The side panel below its first row, which holds the coordinate readout.
    const Area side{before.width - kSidePanelWidth, kHeaderHeight + kSideMenuItemPitch + 1, before.width - 1,
                    before.height - 1, "side menu"};
    for (const Area& area : {header, side}) {
        EXPECT_EQ(ChangedPixels(before, afterMiddleClick, area), 0)
            << "litter on the " << area.name << " after the middle click, at " << ChangedBox(before, afterMiddleClick, area);
        EXPECT_EQ(ChangedPixels(before, after, area), 0)
            << "litter on the " << area.name << ", at " << ChangedBox(before, after, area);
    }

    // "Beenden" asks with German buttons: Alt+J is the "Ja" button's key and ends the program.
    ASSERT_NO_FATAL_FAILURE(Quit());

    // The event log names the commands the clicks ran: the file selection and the zoom window.
    const std::string log = test::ReadFileText(Path("MENUREC.TXT"));
    EXPECT_NE(log.find("#3011 : "), std::string::npos) << log;
    EXPECT_NE(log.find("#1107 : "), std::string::npos) << log;
}

// "Zeichnung laden" opened by a click of normal length, a DXF drawing named in the file
// selection and Return: the drawing shows at once, with no further key or click.
TEST_F(DesktopSessionTest, ADrawingChosenInTheFileSelectionLoadsAsSoonAsItCloses) {
    ASSERT_NO_FATAL_FAILURE(StartAtTheSideMenu());
    Tool({"windowfocus", "--sync", main_});
    const Area drawing{8, kHeaderHeight + 8, width_ - kSidePanelWidth - 8, height_ - 40, "drawing"};
    const Picture before = Shot("empty");
    MoveTo(SideMenuX(), SideMenuY(1));
    Tool({"mousedown", "1", "sleep", "0.12", "mouseup", "1"});
    const std::string dialog = WaitForOtherWindow(30);
    ASSERT_FALSE(dialog.empty()) << "\"Zeichnung laden\" opened no file selection";
    EXPECT_TRUE(EnterFileName(dialog, test::FixturePath("dxf/drawing_r12.dxf")))
        << "Return did not close the file selection";
    Settle(1500);
    const Picture after = Shot("loaded");
    ASSERT_EQ(after.width, before.width);
    EXPECT_GT(ChangedPixels(before, after, drawing), 100) << "the drawing did not show after the file selection closed";
}

}  // namespace
}  // namespace zevo
