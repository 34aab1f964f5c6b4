// The left click in a dialog panel, with scripted clicks: the exit buttons in their
// order and by the rule for edges, the caption strip that drags, the field lookup and a
// click on nothing; whether the release was waited for in each case.
#include <gtest/gtest.h>

#include <array>
#include <utility>
#include <vector>

#include "core/MainWindow.h"
#include "core/ScreenPixels.h"
#include "platform/Script.h"
#include "support/DialogTestScript.h"
#include "support/TestSupport.h"
#include "ui/CursorTracking.h"
#include "ui/PanelClicks.h"
#include "ui/Panels.h"

namespace zevo {
namespace {

namespace script = platform::script;

// Goes in with the OK rectangle and must come back unchanged as the exit code.
constexpr uint8_t kConfirm = 8;
// Each click starts with this as its exit code. A click on nothing leaves it in place, while the
// caption strip and a field set it to 0.
constexpr uint8_t kFieldEnded = kExitAccept;  // what a field's edit gives for the left button

// The panel (200, 160)-(520, 399): OK (472, 164)-(494, 186) and Abbruch (494, 164)-(516, 186)
// share the column 494; the caption strip is rows 160 ... 181.
constexpr int16_t kX1 = 200, kY1 = 160, kX2 = 520, kY2 = 399;
// The one field: text line 15, columns 30 ... 39 (pixels 240 ... 319 x 240 ... 255).
constexpr int kFieldLine = 15, kFieldColumn = 30, kFieldWidth = 10;

// What the dialog's routines saw.
struct TFakeDialog {
    // Must be set before a click, since AfterDrag reads the panel's position through it.
    TPopupPanel* panel = nullptr;
    int drags = 0;
    // The panel's left edge at the moment of the callback, which shows whether the move came
    // before or after it.
    int16_t panelX1AfterDrag = 0;
    int picks = 0;
    TPanelClickPlace pickedAt;
    bool fieldCurrent = false;
};

// The context arrives as an untyped pointer, so a click that uses this routine must carry a
// TFakeDialog in Context.
void AfterDrag(void* context) {
    TFakeDialog& d = *static_cast<TFakeDialog*>(context);
    ++d.drags;
    d.panelX1AfterDrag = d.panel->X1;
}

bool PickField(void* context, const TPanelClickPlace& at) {
    TFakeDialog& d = *static_cast<TFakeDialog*>(context);
    ++d.picks;
    d.pickedAt = at;
    // The columns form a half-open range: 39 is the last one inside, and pixel 330 falls in column
    // 41, outside.
    d.fieldCurrent = at.Line == kFieldLine && at.Column >= kFieldColumn && at.Column < kFieldColumn + kFieldWidth;
    return d.fieldCurrent;
}

class PanelClicksTest : public test::ProgramFolderTest {
protected:
    void SetUp() override {
        ProgramFolderTest::SetUp();
        ResetPanels();
        test::SetUpDialogScreen();
        MouseButtons = 0;
    }

    // Has to run before Click, which reads the button rectangles that the caption drawing fills in
    // here.
    void OpenDialog() {
        panel = TPopupPanel{};
        panel.X1 = kX1;
        panel.Y1 = kY1;
        panel.X2 = kX2;
        panel.Y2 = kY2;
        panel.Rows = 15;
        panel.CellAligned = 1;
        OpenPanel(panel);
        DrawDialogCaption(panel.X1, panel.Y1, panel.X2, panel.Y2, "Dialog", ok, cancel);
        // The counters start again with each dialog. The panel pointer is set afterwards because
        // the fresh record holds null.
        dialog = TFakeDialog{};
        dialog.panel = &panel;
    }

    TPanelClick Click() {
        return TPanelClick{.Buttons = {{ok, kConfirm}, {cancel, kExitCancel}},
                           .Panel = &panel,
                           .Context = &dialog,
                           .AfterDrag = AfterDrag,
                           .PickField = PickField};
    }

    // Presses the left button at (x, y), queues the stages and the release where the
    // pointer then is, hands the click over and tells whether the release was taken
    // while the click was handled.
    PanelClickPart Press(const TPanelClick& click, int x, int y, uint8_t& exitCode, bool& waited,
                         int releaseX = -1, int releaseY = -1, std::vector<test::UserStage> stages = {}) {
        // The button goes down before any stage is queued, so the press is already there when
        // HandlePanelClick starts and only moves and the release remain to be taken.
        script::MoveMouse(x, y);
        script::MouseDown(script::Button::Left, x, y);
        TrackCursor();
        // A negative releaseX stands for a release at the point of the press. The release is the
        // last stage, so an empty queue means that it was taken.
        stages.push_back(releaseX < 0 ? test::Release(x, y) : test::Release(releaseX, releaseY));
        test::QueueStages(stages);
        const PanelClickPart part = HandlePanelClick(click, exitCode);
        // Read before FinishStages, so that it counts only what HandlePanelClick itself used up.
        waited = test::StagesLeft() == 0;
        test::FinishStages();
        return part;
    }

    TPopupPanel panel;
    TScreenRect ok, cancel;
    TFakeDialog dialog;
};

TEST_F(PanelClicksTest, EachClickFindsItsPartByOrderAndEdges) {
    using Part = PanelClickPart;
    // The defaults describe the ordinary dialog, and a row names only what differs from it.
    struct Case {
        const char* name;
        int x, y;
        Part part;
        uint8_t exitCode;
        bool waited;
        ClickEdges edges = ClickEdges::Included;
        bool cancelFirst = false;
        bool okVisible = true;
        bool waitAfterExit = true;
        bool panel = true;
        bool pick = true;
    };
    // The buttons are tried first, then the strip, then the field lookup. At row 170 an invisible
    // OK leaves the click to the strip behind it, but at row 186 the strip, which ends at 181,
    // cannot take over, so an excluded edge leads to nothing.
    const Case cases[] = {
        {.name = "OK", .x = 480, .y = 170, .part = Part::ExitButton, .exitCode = kConfirm, .waited = true},
        {.name = "Abbruch", .x = 505, .y = 170, .part = Part::ExitButton, .exitCode = kExitCancel, .waited = true},
        {.name = "shared column, OK listed first", .x = 494, .y = 175, .part = Part::ExitButton,
         .exitCode = kConfirm, .waited = true},
        {.name = "shared column, Abbruch listed first", .x = 494, .y = 175, .part = Part::ExitButton,
         .exitCode = kExitCancel, .waited = true, .cancelFirst = true},
        {.name = "bottom edge of OK included", .x = 480, .y = 186, .part = Part::ExitButton, .exitCode = kConfirm,
         .waited = true},
        {.name = "bottom edge of OK excluded", .x = 480, .y = 186, .part = Part::Nothing, .exitCode = kFieldEnded,
         .waited = false, .edges = ClickEdges::Excluded},
        {.name = "OK without waiting", .x = 480, .y = 170, .part = Part::ExitButton, .exitCode = kConfirm,
         .waited = false, .waitAfterExit = false},
        {.name = "an invisible OK lets the strip have the click", .x = 480, .y = 170, .part = Part::Caption,
         .exitCode = 0, .waited = true, .okVisible = false},
        {.name = "last row of the strip", .x = 300, .y = 181, .part = Part::Caption, .exitCode = 0, .waited = true},
        {.name = "row below the strip", .x = 300, .y = 182, .part = Part::Nothing, .exitCode = kFieldEnded,
         .waited = false},
        {.name = "top row of the strip included", .x = 300, .y = 160, .part = Part::Caption, .exitCode = 0,
         .waited = true},
        {.name = "top row of the strip excluded", .x = 300, .y = 160, .part = Part::Nothing,
         .exitCode = kFieldEnded, .waited = false, .edges = ClickEdges::Excluded},
        {.name = "left edge of the strip included", .x = 200, .y = 170, .part = Part::Caption, .exitCode = 0,
         .waited = true},
        {.name = "left edge of the strip excluded", .x = 200, .y = 170, .part = Part::Nothing,
         .exitCode = kFieldEnded, .waited = false, .edges = ClickEdges::Excluded},
        {.name = "right edge of the strip included", .x = 520, .y = 170, .part = Part::Caption, .exitCode = 0,
         .waited = true},
        {.name = "right edge of the strip excluded", .x = 520, .y = 170, .part = Part::Nothing,
         .exitCode = kFieldEnded, .waited = false, .edges = ClickEdges::Excluded},
        {.name = "inside the strip, edges excluded", .x = 201, .y = 161, .part = Part::Caption, .exitCode = 0,
         .waited = true, .edges = ClickEdges::Excluded},
        {.name = "the strip of a panel that does not move", .x = 300, .y = 170, .part = Part::Nothing,
         .exitCode = kFieldEnded, .waited = false, .panel = false},
        {.name = "a field", .x = 250, .y = 245, .part = Part::Field, .exitCode = 0, .waited = true},
        {.name = "beside the field", .x = 330, .y = 245, .part = Part::Nothing, .exitCode = kFieldEnded,
         .waited = false},
        {.name = "a dialog without fields", .x = 250, .y = 245, .part = Part::Nothing, .exitCode = kFieldEnded,
         .waited = false, .pick = false},
    };
    for (const Case& c : cases) {
        // A new dialog for each case undoes the changed rectangles, counters and panel position of
        // the case before.
        OpenDialog();
        TPanelClick click = Click();
        if (c.cancelFirst) std::swap(click.Buttons[0], click.Buttons[1]);
        // The swap above has already happened, so OK is at index 1 when Abbruch is listed first.
        if (!c.okVisible) click.Buttons[c.cancelFirst ? 1 : 0].Rect.Visible = 0;
        click.Edges = c.edges;
        click.WaitAfterExit = c.waitAfterExit;
        // Without a panel to move, the strip is not tested at all and the click goes on to the
        // field lookup.
        if (!c.panel) click.Panel = nullptr;
        if (!c.pick) click.PickField = nullptr;
        uint8_t exitCode = kFieldEnded;
        bool waited = false;
        EXPECT_EQ(Press(click, c.x, c.y, exitCode, waited), c.part) << c.name;
        EXPECT_EQ(exitCode, c.exitCode) << c.name;
        EXPECT_EQ(waited, c.waited) << c.name;
        EXPECT_EQ(dialog.drags, c.part == Part::Caption ? 1 : 0) << c.name;
        EXPECT_EQ(panel.X1, kX1) << c.name << ": released where pressed, the panel stays";
        // The lookup is also asked when the click ends on nothing; only a button, the strip or a
        // missing routine keeps it from being called.
        const bool looked = c.pick && c.part != Part::ExitButton && c.part != Part::Caption;
        EXPECT_EQ(dialog.picks, looked ? 1 : 0) << c.name << ": the field lookup comes last";
        // The panel must be closed before OpenDialog overwrites its record for the next case.
        ClosePanel(panel);
    }
}

TEST_F(PanelClicksTest, TheLookupGetsThePixelAndItsTextCell) {
    OpenDialog();
    uint8_t exitCode = kFieldEnded;
    bool waited = false;
    ASSERT_EQ(Press(Click(), 319, 255, exitCode, waited), PanelClickPart::Field);
    EXPECT_EQ(dialog.pickedAt.X, 319);
    EXPECT_EQ(dialog.pickedAt.Y, 255);
    EXPECT_EQ(dialog.pickedAt.Line, 15);
    EXPECT_EQ(dialog.pickedAt.Column, 39);
    EXPECT_TRUE(dialog.fieldCurrent);
    ClosePanel(panel);
}

TEST_F(PanelClicksTest, ADragMovesThePanelBeforeTheDialogFollowsIt) {
    OpenDialog();
    uint8_t exitCode = kFieldEnded;
    bool waited = false;
    // The pointer moves from cell (296, 160) to cell (336, 192): the panel 40 right, 32 down.
    const PanelClickPart part = Press(Click(), 300, 170, exitCode, waited, 340, 202, {test::MoveTo(340, 202)});
    EXPECT_EQ(part, PanelClickPart::Caption);
    EXPECT_EQ(exitCode, 0);
    // Positions are first cut down to the start of their cell: 300 becomes 37 x 8 = 296 and 340
    // becomes 42 x 8 = 336, which makes 40. Downwards, 170 becomes 160 and 202 becomes 192, which
    // makes 32.
    EXPECT_EQ(panel.X1, kX1 + 40);
    EXPECT_EQ(panel.Y1, kY1 + 32);
    EXPECT_EQ(dialog.drags, 1);
    EXPECT_EQ(dialog.panelX1AfterDrag, kX1 + 40) << "the dialog follows the moved panel";
    EXPECT_EQ(dialog.picks, 0);
    // Closing comes before the last check because it is what restores the pixels under the panel.
    ClosePanel(panel);
    EXPECT_FALSE(test::ChangedArea().any) << "the screen under the moved panel is put back";
}

// The corners of a rectangle by value (the record is packed).
std::array<int, 5> Corners(const TScreenRect& r) { return {r.Visible, r.X1, r.Y1, r.X2, r.Y2}; }

TEST_F(PanelClicksTest, CaptionBarButtonsLieWhereTheCaptionDrawsThem) {
    OpenDialog();
    // The index counts from the right, and each button starts 22 pixels further left than the one
    // before, sharing a column with it: 494 to 516, 472 to 494, 450 to 472.
    EXPECT_EQ(Corners(CaptionBarButton(panel, 0)), Corners(cancel));
    EXPECT_EQ(Corners(CaptionBarButton(panel, 1)), Corners(ok));
    // This dialog has no third button to compare with, so its corners are written out from the
    // panel's right and top edges.
    EXPECT_EQ(Corners(CaptionBarButton(panel, 2)), (std::array<int, 5>{1, kX2 - 70, kY1 + 4, kX2 - 48, kY1 + 26}));
    ClosePanel(panel);
}

}  // namespace
}  // namespace zevo
