/*
 * Takes the tab box through its life: OpenTabBox lays it out and draws it, RunTabBox waits for
 * clicks and keys and leaves the answer in Selected, and CloseTabBox puts the screen back.
 * OpenTabBox fills in the rectangles of the TTabBox it is given, and the tests aim their scripted
 * clicks at those. Opening also sets the shared TabBoxState, which CloseTabBox, called without an
 * argument, clears again. Pictures are judged by single pixels and by the area that differs from
 * the prepared screen.
 */
#include "ui/TabBox.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/MainWindow.h"
#include "core/ProgramState.h"
#include "core/ScreenPixels.h"
#include "platform/Dc.h"
#include "platform/Script.h"
#include "platform/Window.h"
#include "support/DialogTestScript.h"
#include "support/TestSupport.h"
#include "ui/PanelFaces.h"
#include "ui/Panels.h"
#include "ui/ViewTransform.h"

namespace zevo {
namespace {

namespace script = platform::script;
using test::ClickAt;
using test::UserStage;

constexpr uint32_t kPageColour = platform::MakeColour(210, 210, 255);

// The panel and tab box states are global, so both are reset before each test. The base SetUp runs
// first and the base TearDown last, with the box closed before it.
class TabBoxTest : public test::ProgramFolderTest {
protected:
    void SetUp() override {
        ProgramFolderTest::SetUp();
        ResetPanels();
        ResetTabBox();
        test::SetUpDialogScreen();
    }
    void TearDown() override {
        CloseTabBox();
        ProgramFolderTest::TearDown();
    }
    // The captions fill TabCaptions from index 0 without gaps, so LastTab is their number less
    // one: six captions give 5.
    static TTabBox Description(std::vector<std::string> captions) {
        TTabBox box;
        box.Title = "Einstellungen";
        for (size_t i = 0; i < captions.size(); ++i) box.TabCaptions[i] = captions[i];
        return box;
    }
    static int MidX(const TScreenRect& r) { return (r.X1 + r.X2) / 2; }
    static int MidY(const TScreenRect& r) { return (r.Y1 + r.Y2) / 2; }
    // A marked tab is open into the page: its bottom edge has the page's colour.
    static bool IsMarked(const TTabBox& box, int i) {
        return test::ScreenPixel(MidX(box.Tabs[i]), box.Tabs[i].Y2) == kPageColour;
    }
    // The stages must be queued before RunTabBox, which takes them as its input. That none is left
    // shows the box did not answer too early. The result is the index of the chosen tab, or -1
    // when the box was closed.
    static int8_t Run(TTabBox& box, const std::vector<UserStage>& stages) {
        test::QueueStages(stages);
        RunTabBox(box);
        test::FinishStages();
        EXPECT_EQ(test::StagesLeft(), 0u);
        return box.Selected;
    }
};

// The box is 9 + 6 * 93 + 9 = 576 pixels wide and centred: (1280 - 576) / 2 = 352. It is 428 high,
// with the tab row 24 below its top. The row lies on a multiple of 16 as long as the box fits: at
// height 511 the row would be 16 and Y1 16 - 24 = -8, so Y1 becomes 0 and the row 24.
TEST_F(TabBoxTest, GeometryFollowsTheWindowSize) {
    const struct {
        int width, height;
        int x1, x2, tabRowTop, y1, y2;
    } cases[] = {
        {1280, 1024, 352, 928, 288, 264, 692},
        {1024, 768, 224, 800, 160, 136, 564},
        {1024, 512, 224, 800, 32, 8, 436},   // ScreenHeight 511: the lowest box not at the top
        {1024, 511, 224, 800, 24, 0, 428},   // Y1 would be -8: the box stands at the top
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.width) + " x " + std::to_string(c.height));
        // The client area stays at 1024 x 768 or more even in the low cases. ScreenWidth and
        // ScreenHeight are set after the resize messages have been pumped, so OpenTabBox finds
        // exactly these values.
        platform::ResizeClient(std::max(c.width, 1024), std::max(c.height, 768));
        PumpMessages();
        ScreenWidth = static_cast<int16_t>(c.width - 1);
        ScreenHeight = static_cast<int16_t>(c.height - 1);
        TTabBox box = Description({"Allgemein", "Farben", "Maschine", "Werkzeug", "Ausgabe", "Extras"});
        OpenTabBox(box);
        ASSERT_NE(TabBoxState, nullptr);
        EXPECT_EQ(TabBoxState->TabRowTop, c.tabRowTop);
        EXPECT_EQ(box.Panel.X1, c.x1);
        EXPECT_EQ(box.Panel.X2, c.x2);
        EXPECT_EQ(box.Panel.Y1, c.y1);
        EXPECT_EQ(box.Panel.Y2, c.y2);
        EXPECT_EQ(box.Tabs[1].X1 - box.Tabs[0].X1, 93);
        // The unary plus hands EXPECT_EQ, which takes its arguments by reference, a promoted copy
        // instead of the field itself.
        EXPECT_EQ(+box.Tabs[0].X1, c.x1 + 9);
        EXPECT_EQ(+box.Tabs[0].Y1, c.tabRowTop + 7);
        EXPECT_EQ(+box.Tabs[0].Y2, c.tabRowTop + 39);
        EXPECT_EQ(+box.Tabs[5].X2, c.x1 + 9 + 6 * 93);
        EXPECT_EQ(box.PageX1, +box.Tabs[0].X1);
        EXPECT_EQ(box.PageX2, +box.Tabs[5].X2);
        EXPECT_EQ(box.PageY1, +box.Tabs[0].Y2);
        EXPECT_EQ(box.PageY2, c.y2 - 6);
        EXPECT_EQ(+box.CloseButton.X1, c.x2 - 26);
        EXPECT_EQ(+box.CloseButton.Y2, c.y1 + 26);
        EXPECT_EQ(box.LastTab, 5);
        EXPECT_EQ(box.Selected, 0);
        CloseTabBox();
        EXPECT_EQ(TabBoxState, nullptr);
    }
}

TEST_F(TabBoxTest, OpenDrawsCloseRestoresAndFreesTheRepaintEntry) {
    TTabBox box = Description({"Allgemein", "Farben"});
    OpenTabBox(box);
    EXPECT_NE(box.Panel.PanelSlot, -1);
    EXPECT_NE(PanelRepaintTable[box.Panel.PanelSlot].Repaint, nullptr);
    EXPECT_TRUE(IsMarked(box, 0));
    EXPECT_FALSE(IsMarked(box, 1));
    const test::TChangedArea drawn = test::ChangedArea();
    EXPECT_EQ(drawn.x1, box.Panel.X1);
    EXPECT_EQ(drawn.y1, box.Panel.Y1);
    // Noted before the close, so that the same table entry can be looked up afterwards whatever
    // happens to the box's own field.
    const int8_t slot = box.Panel.PanelSlot;
    CloseTabBox();
    EXPECT_EQ(PanelRepaintTable[slot].Repaint, nullptr);
    EXPECT_FALSE(test::ChangedArea().any);
}

// Each Run ends with the first click that counts, but the box stays open, so the next Run goes on
// from the tab the last one marked.
TEST_F(TabBoxTest, OnlyTabsUpToTheLastCaptionAnswer) {
    TTabBox box = Description({"Allgemein", "Farben"});
    OpenTabBox(box);
    EXPECT_EQ(box.LastTab, 1);
    // Tab 3 has a rectangle but no caption: its click is ignored, the next one counts.
    EXPECT_EQ(Run(box, {ClickAt(MidX(box.Tabs[3]), MidY(box.Tabs[3])), ClickAt(MidX(box.Tabs[1]), MidY(box.Tabs[1]))}),
              1);
    EXPECT_TRUE(IsMarked(box, 1));
    EXPECT_FALSE(IsMarked(box, 0));
    // The tab already selected answers again.
    EXPECT_EQ(Run(box, {ClickAt(MidX(box.Tabs[1]), MidY(box.Tabs[1]))}), 1);
    EXPECT_TRUE(IsMarked(box, 1));
    EXPECT_EQ(Run(box, {ClickAt(MidX(box.Tabs[0]), box.Tabs[0].Y1)}), 0);  // the edge counts
    EXPECT_TRUE(IsMarked(box, 0));
    EXPECT_FALSE(IsMarked(box, 1));
}

TEST_F(TabBoxTest, CloseButtonRightButtonF1AndEscCloseTheBox) {
    struct Case {
        const char* name;
        std::vector<UserStage> stages;
    };
    // A box opened only to learn where the button and the page lie. The boxes in the loop have the
    // same captions and so the same layout. It is closed first because there is only one
    // TabBoxState.
    TTabBox probe = Description({"A", "B", "C"});
    OpenTabBox(probe);
    const TScreenRect close = probe.CloseButton;
    const TScreenRect page{1, probe.PageX1, probe.PageY1, probe.PageX2, probe.PageY2};
    CloseTabBox();
    // The first case clicks on the page before the button. If the page click ended the run, the
    // second stage would be left over and Run would report it.
    const std::vector<Case> cases = {
        {"close button", {ClickAt(MidX(page), MidY(page)), ClickAt(MidX(close), MidY(close))}},
        {"right button", {ClickAt(100, 100, script::Button::Right)}},
        {"F1", {test::Key(platform::VK_F1)}},
        {"Esc", {test::Type(27)}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case begins with no button down, whatever the case before it left there, and with a
        // fresh pattern for ChangedArea to compare with.
        MouseButtons = 0;
        test::FillPattern();
        TTabBox box = Description({"A", "B", "C"});
        OpenTabBox(box);
        EXPECT_EQ(Run(box, c.stages), -1);
        CloseTabBox();
        EXPECT_FALSE(test::ChangedArea().any);
    }
}

TEST_F(TabBoxTest, RepaintKeepsTheSelectedTabMarked) {
    TTabBox box = Description({"A", "B", "C"});
    OpenTabBox(box);
    ASSERT_EQ(Run(box, {ClickAt(MidX(box.Tabs[2]), MidY(box.Tabs[2]))}), 2);
    // The caller draws its page; then the window is repainted under the open box.
    FillRectangleRgb(box.PageX1 + 5, box.PageY1 + 5, box.PageX2 - 5, box.PageY2 - 5, 0x00FF00);
    ViewMode = 0;
    // PumpMessages delivers the paint for the invalidated strip, so the view mode and the handler
    // must be in place before it. The dispatcher reaches the box through the PanelRepaintTable
    // entry made on opening.
    RepaintHandler = DispatchPanelRepaints;
    platform::InvalidateRect(platform::PixelRect{box.Panel.X1, box.Panel.Y1, box.Panel.X2, box.Panel.Y1 + 40});
    PumpMessages();
    // Tab 2 must be the marked one, not tab 0, which was marked when the box opened: a repaint has
    // to go by the present selection.
    EXPECT_TRUE(IsMarked(box, 2));
    EXPECT_FALSE(IsMarked(box, 0));
    EXPECT_EQ(TabBoxState->Box.Selected, 2);
}

TEST_F(TabBoxTest, RunWithoutAnOpenBoxAnswersClosed) {
    TTabBox box = Description({"A"});
    // A valid tab is set first, so the -1 can only come from RunTabBox. No stages are queued: the
    // call has to return without waiting for input.
    box.Selected = 0;
    RunTabBox(box);
    EXPECT_EQ(box.Selected, -1);
}

// Each caption shows whole on its tab: a caption wider than a sixth of the row gets a tab
// as wide as it needs, the tabs stay side by side, and a row that needs more than the box
// widens the box, which stays on the screen.
TEST_F(TabBoxTest, EveryCaptionFitsItsTab) {
    const std::vector<std::vector<std::string>> cases = {
        {"Werkzeuge", "Zeichnung", "Men\x81", "Verfahrensdatei (.AKV)", "Schrift"},
        {"Tools", "Drawing", "Menu", "Method file (.AKV)", "Lettering"},
        {"Werkzeugwechsel manuell", "Maschinennullpunkt", "Referenzfahrt aller Achsen", "Spindeldrehzahl",
         "Vorschub beim Eintauchen", "Letzte Einstellungen"},
    };
    for (const auto& captions : cases) {
        SCOPED_TRACE(captions.front());
        TTabBox box = Description(captions);
        OpenTabBox(box);
        for (size_t i = 0; i < captions.size(); ++i) {
            const TScreenRect& tab = box.Tabs[i];
            // A tab needs 12 pixels more than its caption and is at least 93 wide: a caption of 81
            // pixels just fits the normal tab, one of 82 needs 94.
            EXPECT_LE(GetSmallTextWidth(captions[i]) + 12, tab.X2 - tab.X1) << captions[i];
            EXPECT_GE(tab.X2 - tab.X1, 93) << captions[i];
            // Neighbours share an edge, so a widened tab pushes all tabs to its right along.
            if (i > 0) {
                EXPECT_EQ(+tab.X1, +box.Tabs[i - 1].X2);
            }
        }
        EXPECT_EQ(+box.Tabs[0].X1, box.Panel.X1 + 9);
        EXPECT_LE(box.PageX2, box.Panel.X2 - 5);
        EXPECT_GE(box.Panel.X1, 0);
        EXPECT_LE(box.Panel.X2, ScreenWidth);
        CloseTabBox();
    }
}

}  // namespace
}  // namespace zevo
