/*
 * Drives the cursor tracking steps with scripted mouse, wheel and key events and checks the global
 * state they leave behind, along with the pixels on a test screen. A test queues events, calls a
 * step directly or through a small command loop, and then reads the cursor position, button code,
 * key code, view window and view event. View, cursor and handler state live in globals, so the
 * fixture sets them up before each test, and table-driven tests put back what one case could pass
 * on to the next. Most expected numbers follow from the fixture's 2 pixels per mm and the margin
 * that a view fit adds.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "core/CheckedFiles.h"
#include "core/GeneralSettings.h"
#include "core/MainWindow.h"
#include "core/ProgramState.h"
#include "core/ScreenPixels.h"
#include "platform/Script.h"
#include "platform/Window.h"
#include "support/DialogTestScript.h"
#include "support/TestSupport.h"
#include "support/ViewScreen.h"
#include "ui/CursorTracking.h"
#include "ui/Panels.h"
#include "ui/RedrawModes.h"
#include "ui/ViewFurniture.h"
#include "ui/ViewTransform.h"

namespace zevo {
namespace {

namespace script = platform::script;
using script::Button;

// The redraw and help handlers are set as plain functions that carry no state, so their calls are
// counted in globals. CountRedraw paints nothing, which lets a test still see the cleared
// background after a zoom that asked for a redraw.
int g_redraws = 0;
void CountRedraw() { ++g_redraws; }
int g_helpCalls = 0;
void CountHelp() { ++g_helpCalls; }

// The main window of 1024 x 768 pixels with the standard layout: the graphics area from
// (40, 52) to (847, 767), the side-menu panel right of it with the readout strip at its
// top, the icon panel below; a view of exactly 2 pixels per mm with (-2, -2) mm at the
// lower left corner; a cross-hair cursor drawn in XOR over a patterned screen.
class CursorTrackingTest : public test::ProgramFolderTest {
protected:
    void SetUp() override {
        ProgramFolderTest::SetUp();
        ResetCursorTracking();
        test::SetUpDialogScreen();
        HeaderHeight = 52;
        MenuPanelRect = TScreenRect{1, 848, 52, 1023, 500};
        IconPanelRect = TScreenRect{1, 848, 520, 1023, 767};
        // The height of 353.5 mm is chosen for an exact scale: 353.5 * 2 = 707 pixels, and 4
        // pixels of margin at top and bottom make 715, the height from 52 to 767. The 4 pixels are
        // also the 2 mm that put the lower left corner at -2.
        PlateRect = TWorldRect{0, 0.0f, 0.0f, 0, 100.0f, 353.5f};
        SetViewWindow(PlateRect);
        // Pixel positions and zoom ratios further down are worked out from this scale and origin,
        // so a different fit stops the test here rather than failing later in confusing ways.
        ASSERT_EQ(ViewScaleX, 2.0f);
        ASSERT_EQ(ViewMinX, -2.0f);
        test::FillPattern();
        CursorShape = 1;
        // Marks the cursor as not drawn, because the pattern has just been filled in. An XOR erase
        // of a cursor that is not on the screen would draw one instead.
        CursorVisible = 0;
        CursorCircleRadiusPx = 12;
        // The table is computed from CursorCircleRadiusPx, so the radius has to be set first.
        PrepareCircleTable();
        RedrawHandler = CountRedraw;
        HelpHandler = CountHelp;
        g_redraws = 0;
        g_helpCalls = 0;
    }

    static int16_t ScreenX(float x) { return static_cast<int16_t>(test::ScreenXOf(x)); }
    static int16_t ScreenY(float y) { return static_cast<int16_t>(test::ScreenYOf(y)); }
    // Inverse of the screen mapping, used for expected values: column 300 gives (300 - 40) / 2 - 2
    // = 128 mm. The division is done in double, and only the result is rounded to float.
    static float WorldX(int sx) { return static_cast<float>((sx - GraphicArea.X1) / double{ViewScaleX} + ViewMinX); }
    // World Y grows upwards while screen rows grow downwards, so the distance is taken from the
    // bottom edge: row 300 gives (767 - 300) / 2 - 2 = 231.5 mm.
    static float WorldY(int sy) { return static_cast<float>((GraphicArea.Y2 - sy) / double{ViewScaleY} + ViewMinY); }
    static float HalfHeight() { return (ViewMaxY - ViewMinY) / 2; }
};

using Step = void (*)();
// Tests that loop over this array require the same behaviour from both steps. Where the two
// differ, as with the wheel or grid snap at the area's edge, the test states the expectation for
// each.
const Step kSteps[] = {TrackCursor, TrackCursorWithReadout};
const char* StepName(Step s) { return s == TrackCursor ? "TrackCursor" : "TrackCursorWithReadout"; }

// ---- A command's pointer loop, answered by keys and by clicks --------------------------------------

// What an interactive command does: tracking steps until button 2 or 4, waiting for the
// next message when a step brought nothing new.
uint8_t RunPointerLoop(Step step) {
    // The bound turns a loop that is never answered into a return of 0, which matches no expected
    // button code, instead of a hang.
    for (int round = 0; round < 1000; ++round) {
        // The position before the step is kept because a step reports movement only through
        // CursorX and CursorY.
        const int16_t x = CursorX, y = CursorY;
        step();
        if (MouseButtons == 2 || MouseButtons == 4) return MouseButtons;
        // Waits only if the step read no key (255), the cursor stayed put and no key is queued.
        // Waiting with a key still queued would leave that key unanswered until some later message
        // arrived.
        if (LastKeyCode == 255 && x == CursorX && y == CursorY && KeyQueueCount == 0) WaitForMessage();
    }
    return 0;
}

TEST_F(CursorTrackingTest, ThePointerLoopEndsOnKeysAndClicks) {
    struct Case {
        const char* what;
        void (*user)();
        uint8_t buttons;
        // Separates two ways of ending with button 4: N and Esc also set the error code to 1,
        // while a right click leaves it at 0.
        int32_t calcError;
        uint8_t lastKey;
    } cases[] = {
        {"key j", [] { script::TypeChar('j'); }, 2, 0, 'J'},
        {"key n", [] { script::TypeChar('n'); }, 4, 1, 'N'},
        {"key O", [] { script::TypeChar('O'); }, 2, 0, 'O'},
        {"key y", [] { script::TypeChar('y'); }, 2, 0, 'Y'},
        {"Enter", [] { script::TypeChar('\r'); }, 2, 0, 13},
        {"Esc", [] { script::TypeChar(27); }, 4, 1, 27},
        {"another key first, then J", [] {
             script::TypeChar('x');
             script::TypeChar('J');
         }, 2, 0, 'J'},
        {"left click", [] {
             script::MoveMouse(300, 200);
             script::MouseDown(Button::Left, 300, 200);
         }, 2, 0, 255},
        {"right click", [] {
             script::MoveMouse(500, 400);
             script::MouseDown(Button::Right, 500, 400);
         }, 4, 0, 255},
    };
    for (Step step : kSteps)
        for (const Case& c : cases) {
            SCOPED_TRACE(testing::Message() << StepName(step) << ": " << c.what);
            // The button press of a click case is never released in the script. Resetting the
            // script and clearing MouseKeyFlags keeps that press out of the next case.
            script::Reset();
            script::SetScripted(true);
            script::SetDeliverOnWait(true);
            MouseKeyFlags = 0;
            CalcErrorCode = 0;
            c.user();
            EXPECT_EQ(RunPointerLoop(step), c.buttons);
            EXPECT_EQ(CalcErrorCode, c.calcError);
            EXPECT_EQ(LastKeyCode, c.lastKey);
            // An event left over would mean that the loop ended before it had taken the whole
            // answer, for example on the move that precedes a click.
            EXPECT_EQ(script::PendingEvents(), 0u);
        }
    // The click's place is the world point the command reads.
    EXPECT_FLOAT_EQ(CursorWorldPos.X, WorldX(500));
    EXPECT_FLOAT_EQ(CursorWorldPos.Y, WorldY(400));
    EXPECT_EQ(CursorWorldPos.Op, 0);
}

TEST_F(CursorTrackingTest, AViewEventEndsThePointerLoopAsTheRightButton) {
    script::SetDeliverOnWait(true);
    script::MoveMouse(300, 300);
    ViewEvent = 1;
    EXPECT_EQ(RunPointerLoop(TrackCursor), 4);
    // Unlike Esc or N, a view event ends the loop without an error code, so a caller can tell the
    // two apart.
    EXPECT_EQ(CalcErrorCode, 0);
}

// ---- The key map ----------------------------------------------------------------------------------

TEST_F(CursorTrackingTest, KeyMapInBothSteps) {
    struct Case {
        const char* what;
        void (*type)();
        bool commandChosen;
        // Letters arrive in upper case. Alt with a letter or digit gives the upper-case character
        // code plus 128 with the extended flag set: Q is 81 + 128 = 209 and 0 is 48 + 128 = 176.
        // The function keys count up from 59 for F1, so F9 is 67.
        uint8_t buttons, keyCode, extended;
        int32_t calcError;
        int helpCalls;
    } cases[] = {
        {"j", [] { script::TypeChar('j'); }, false, 2, 74, 0, 0, 0},
        {"n", [] { script::TypeChar('n'); }, false, 4, 78, 0, 1, 0},
        {"lower-case a", [] { script::TypeChar('a'); }, false, 0, 'A', 0, 0, 0},
        {"digit", [] { script::TypeChar('7'); }, false, 0, '7', 0, 0, 0},
        {"Alt+Q", [] { script::TypeAltChar('q'); }, false, 0, 209, 1, 0, 0},
        {"Alt+Z", [] { script::TypeAltChar('z'); }, false, 0, 218, 1, 0, 0},
        {"Alt+0", [] { script::TypeAltChar('0'); }, false, 0, 176, 1, 0, 0},
        {"Alt+1", [] { script::TypeAltChar('1'); }, false, 0, 177, 1, 0, 0},
        {"Alt+3", [] { script::TypeAltChar('3'); }, false, 0, 179, 1, 0, 0},
        {"Alt+9", [] { script::TypeAltChar('9'); }, false, 0, 185, 1, 0, 0},
        {"Up", [] { script::PressKey(platform::VK_UP); }, false, 0, 72, 1, 0, 0},
        {"F1", [] { script::PressKey(platform::VK_F1); }, false, 0, 59, 1, 0, 0},
        {"F2", [] { script::PressKey(platform::VK_F1 + 1); }, false, 1, 60, 1, 0, 0},
        {"F5", [] { script::PressKey(platform::VK_F1 + 4); }, false, 8, 63, 1, 0, 0},
        {"F9 without a command", [] { script::PressKey(platform::VK_F1 + 8); }, false, 0, 67, 1, 0, 0},
        {"F9 with a command", [] { script::PressKey(platform::VK_F1 + 8); }, true, 0, 255, 1, 0, 1},
    };
    for (Step step : kSteps)
        for (const Case& c : cases) {
            SCOPED_TRACE(testing::Message() << StepName(step) << ": " << c.what);
            CalcErrorCode = 0;
            g_helpCalls = 0;
            CommandReady = c.commandChosen ? 1 : 0;
            c.type();
            step();
            // MouseButtons is not reset between cases, so the 0 expected for the letter after N
            // also shows that the earlier 4 does not linger.
            EXPECT_EQ(MouseButtons, c.buttons);
            EXPECT_EQ(LastKeyCode, c.keyCode);
            EXPECT_EQ(LastKeyExtended, c.extended);
            EXPECT_EQ(CalcErrorCode, c.calcError);
            EXPECT_EQ(g_helpCalls, c.helpCalls);
            // A key must be reported by one step only; otherwise a command loop would act on it
            // again.
            step();
            EXPECT_EQ(LastKeyCode, 255) << "a step without a key";
        }
}

TEST_F(CursorTrackingTest, F7AndF8ZoomAboutTheCursor) {
    ViewMode = 0;
    script::MoveMouse(300, 300);
    TrackCursor();
    // Half the height is 178.75 mm at the start. F7 should give 178.75 / 1.5 * 715 / 707, about
    // 120.5 mm.
    const float half = HalfHeight();
    script::PressKey(platform::VK_F1 + 6);
    TrackCursor();
    // The zoom keys are handled inside the step and hidden from the caller as 255, though the
    // extended flag still shows that a key was read.
    EXPECT_EQ(LastKeyCode, 255);
    EXPECT_EQ(LastKeyExtended, 1);
    // The rectangle of 1/1.5 the size is fitted with the margin of the view.
    EXPECT_NEAR(HalfHeight() / half, 715.0 / 707.0 / 1.5, 1e-4);
    EXPECT_EQ(g_redraws, 1);
    EXPECT_EQ(ViewEvent, 2);

    // The margin is added on the way out as well, so F8 after F7 does not restore the first view:
    // 120.5 * 1.5 * 715 / 707 is about 182.8 mm, not 178.75.
    const float zoomed = HalfHeight();
    script::PressKey(platform::VK_F1 + 7);
    TrackCursorWithReadout();
    EXPECT_EQ(LastKeyCode, 255);
    EXPECT_NEAR(HalfHeight() / zoomed, 715.0 / 707.0 * 1.5, 1e-4);
    EXPECT_EQ(g_redraws, 2);
}

// ---- Grid snap --------------------------------------------------------------------------------------

TEST_F(CursorTrackingTest, GridSnapInTheViewButNotOverTheMenu) {
    GridVisible = 1;
    GridStepX = GridStepY = 5.0f;
    // Converting to whole pixels loses a little, but either neighbouring pixel leads to the same
    // grid point. Columns 68 and 69 are 12 and 12.5 mm, and both snap to 10, since nearbyint takes
    // the tie 2.5 to the even 2. Rows 747 and 748 are 8 and 7.5 mm, which also snap to 10.
    const int16_t px = ScreenX(12.4f), py = ScreenY(7.6f);
    struct Case {
        const char* what;
        uint8_t shape;
        int16_t mx;
        uint8_t grid;
        bool snapsPlain, snapsReadout;
    } cases[] = {
        {"in the view", 1, px, 1, true, true},
        {"grid not shown", 1, px, 0, false, false},
        {"the platform arrow", 4, px, 1, false, false},
        {"the arrow with bit 128: only its low bits count in the plain step", 132, px, 1, false, true},
        {"on the area's right edge", 1, 847, 1, true, false},
        {"over the side menu", 1, 900, 1, false, false},
    };
    for (Step step : kSteps)
        for (const Case& c : cases) {
            SCOPED_TRACE(testing::Message() << StepName(step) << ": " << c.what);
            CursorShape = c.shape;
            GridVisible = c.grid;
            script::MoveMouse(c.mx, py);
            step();
            const bool snaps = step == TrackCursor ? c.snapsPlain : c.snapsReadout;
            if (snaps) {
                EXPECT_FLOAT_EQ(CursorWorldPos.X, std::nearbyint(WorldX(c.mx) / 5.0f) * 5.0f);
                EXPECT_FLOAT_EQ(CursorWorldPos.Y, 10.0f);
                EXPECT_EQ(CursorX, ScreenX(CursorWorldPos.X)) << "the cursor sits on the grid point";
                EXPECT_EQ(CursorY, ScreenY(10.0f));
            } else {
                EXPECT_FLOAT_EQ(CursorWorldPos.X, WorldX(c.mx));
                EXPECT_FLOAT_EQ(CursorWorldPos.Y, WorldY(py));
                EXPECT_EQ(CursorX, c.mx);
                EXPECT_EQ(CursorY, py);
            }
            // Takes the cursor off while the shape that drew it is still set; the next case
            // changes CursorShape.
            HideSoftwareCursor();
        }
    // The example point lands on (10, 10).
    CursorShape = 1;
    GridVisible = 1;
    script::MoveMouse(px, py);
    TrackCursor();
    EXPECT_FLOAT_EQ(CursorWorldPos.X, 10.0f);
    EXPECT_FLOAT_EQ(CursorWorldPos.Y, 10.0f);
}

// ---- The software cursor ------------------------------------------------------------------------------

TEST_F(CursorTrackingTest, TheXorCursorLeavesNoTraceWhenItMovesAndHides) {
    for (Step step : kSteps) {
        SCOPED_TRACE(StepName(step));
        ToolTipIndex = 0;  // no readout: the cursor alone
        script::MoveMouse(300, 300);
        step();
        EXPECT_EQ(CursorVisible, 1);
        EXPECT_TRUE(test::ChangedArea().any);
        // Drawing in XOR a second time at the same place removes the cursor, so a needless redraw
        // by the next step would show up as a changed pixel here.
        const uint32_t atCrossing = test::ScreenPixel(300, 300);
        step();  // the pointer did not move: the cursor is not drawn again
        EXPECT_EQ(test::ScreenPixel(300, 300), atCrossing);
        script::MoveMouse(420, 180);
        step();
        EXPECT_EQ(CursorX, 420);
        // The point (300, 250) lies on the old vertical line but away from the new lines at column
        // 420 and row 180, so only a proper erase brings its pattern colour back.
        EXPECT_EQ(test::ScreenPixel(300, 250), test::PatternColour(300, 250)) << "the old vertical line is gone";
        HideSoftwareCursor();
        EXPECT_FALSE(test::ChangedArea().any);
    }
}

TEST_F(CursorTrackingTest, TheReadoutShowsTheCoordinatesInItsBox) {
    const int t = MenuPanelRect.Y1;
    script::MoveMouse(300, 300);
    TrackCursorWithReadout();
    EXPECT_EQ(test::ScreenPixel(1015, t + 8), 0xFFDCDCu) << "the box";
    EXPECT_EQ(test::ScreenPixel(1000, t), platform::MakeColour(255, 255, 255)) << "the light edge";
    EXPECT_EQ(test::ScreenPixel(900, t + 17), 0u) << "the dark edge";
    // Copies the 13 rows between the box edges for columns x1 up to but not including x2. One
    // range covers the X number and the other the Y number, so each can be compared on its own.
    const auto grab = [&](int x1, int x2) {
        std::vector<uint32_t> px;
        for (int y = t + 2; y < t + 15; ++y)
            for (int x = x1; x < x2; ++x) px.push_back(test::ScreenPixel(x, y));
        return px;
    };
    const std::vector<uint32_t> xText = grab(864, 930), yText = grab(936, 1010);
    EXPECT_NE(xText, std::vector<uint32_t>(xText.size(), 0xFFDCDCu)) << "a number is written";

    script::MoveMouse(300, 200);  // y changes, x does not
    TrackCursorWithReadout();
    EXPECT_EQ(grab(864, 930), xText);
    EXPECT_NE(grab(936, 1010), yText);

    // A tool tip on the toolbar, or the platform arrow: no readout.
    for (const auto& [tip, shape] : {std::pair<int16_t, uint8_t>{3, 1}, {-1, 4}}) {
        // The cursor has to go before the pattern is filled in again. Erasing it afterwards would
        // XOR its lines into the fresh pattern.
        HideSoftwareCursor();
        test::FillPattern();
        ToolTipIndex = tip;
        CursorShape = shape;
        script::MoveMouse(250, 250);
        TrackCursorWithReadout();
        EXPECT_EQ(test::ScreenPixel(1015, t + 8), test::PatternColour(1015, t + 8));
    }
}

TEST_F(CursorTrackingTest, FormatCoordinate) {
    // Non-negative values below 10000 fill eight characters, with fewer decimals as they grow. The
    // change comes a little before the power of ten: 99.5 already has three decimals like 123.4,
    // and 999.6 has two like 1234.57. Negative values keep more decimals and become longer. The
    // last value ends in 792 because floats of that size are 8 apart, and 123456792 is the nearest
    // to 123456789.
    struct Case {
        float value;
        const char* text;
    } cases[] = {
        {1234.5678f, " 1234.57"}, {999.6f, "  999.60"},   {123.4f, " 123.400"},     {99.5f, "  99.500"},
        {10.0f, " 10.0000"},      {5.5f, " 5.50000"},     {0.0f, " 0.00000"},       {-12.5f, "-12.50000"},
        {-1234.5f, "-1234.5000"}, {123456789.0f, "123456792."},
    };
    for (const Case& c : cases) EXPECT_EQ(FormatCoordinate(c.value), c.text) << c.value;
}

// ---- Wheel and zoom at the cursor --------------------------------------------------------------------

TEST_F(CursorTrackingTest, TenNotchesInOneMessageZoomInOnce) {
    ViewMode = 0;
    script::MoveMouse(300, 300);
    TrackCursorWithReadout();
    const float half = HalfHeight();
    script::Wheel(10, 300, 300);
    TrackCursor();  // the plain step leaves the wheel alone
    // Each notch adds 120, so ten make 1200. The step with readout then clears the whole sum and
    // zooms by a single factor of 1.5, not once per notch.
    EXPECT_EQ(MouseWheelDelta, 1200);
    EXPECT_EQ(HalfHeight(), half);
    TrackCursorWithReadout();
    EXPECT_EQ(MouseWheelDelta, 0);
    EXPECT_NEAR(HalfHeight() / half, 715.0 / 707.0 / 1.5, 1e-4);
    EXPECT_EQ(ViewEvent, 2);

    const float zoomed = HalfHeight();
    script::Wheel(-1, 300, 300);
    TrackCursorWithReadout();
    EXPECT_NEAR(HalfHeight() / zoomed, 715.0 / 707.0 * 1.5, 1e-4);

    const float before = HalfHeight();
    // This is the 16-bit value whose negation does not fit in 16 bits. It must leave the view size
    // unchanged.
    MouseWheelDelta = -32768;
    TrackCursorWithReadout();
    EXPECT_EQ(HalfHeight(), before);

    WheelZoomEnabled = 0;  // an output menu runs: the wheel is dropped
    script::Wheel(3, 300, 300);
    TrackCursorWithReadout();
    EXPECT_EQ(MouseWheelDelta, 0);
    EXPECT_EQ(HalfHeight(), before);
}

// A loop that never clears the view event of a wheel zoom must still wait between steps.
TEST_F(CursorTrackingTest, TheWaitingStepWaitsAgainAfterAZoomItsCallerIgnored) {
    ViewMode = 0;
    script::SetDeliverOnWait(true);
    script::MoveMouse(300, 300);
    script::Wheel(1, 300, 300);
    for (int i = 0; i < 10 && ViewEvent != 2; ++i) TrackCursorWithReadoutOrWait();
    // Without a zoom there would be no pending view event, and the rounds below would prove
    // nothing.
    ASSERT_EQ(ViewEvent, 2);
    // With the script used up, the next wait ends the test; a step that never waits would
    // run all five rounds.
    bool waited = false;
    try {
        for (int i = 0; i < 5; ++i) TrackCursorWithReadoutOrWait();
    } catch (const script::ScriptExhausted&) {
        waited = true;
    }
    EXPECT_TRUE(waited);
    EXPECT_EQ(ViewEvent, 2);
}

TEST_F(CursorTrackingTest, ZoomingInStopsAtAHalfSizeOfAThousandthMillimetre) {
    ViewMode = 0;
    // A position near zero keeps the float steps of the view limits at about 3e-8 mm. Around 100
    // mm they would be about 8e-6, far coarser than the tolerance of 2e-7 used below.
    CursorWorldPos = TVectorRecord{0, 0.5f, 0.25f, 0.0f};
    // Each zoom multiplies the half height by about 0.674, so the limit is reached after some 31
    // rounds. The others, and the extra call below, must leave the size where it is. The margin is
    // added to the limit too, hence 0.001 * 715 / 707.
    for (int i = 0; i < 60; ++i) ZoomAtCursor(true);
    const float half = HalfHeight();
    EXPECT_NEAR(half, 0.001 * 715.0 / 707.0, 2e-7);
    ZoomAtCursor(true);
    EXPECT_NEAR(HalfHeight(), half, 2e-7);
    EXPECT_TRUE(std::isfinite(ViewScaleX));
}

TEST_F(CursorTrackingTest, ZoomAtTheCursorByViewModeAndWorkspace) {
    struct Case {
        const char* what;
        uint8_t viewMode;
        uint16_t workspace;
        uint8_t enabled;
        bool zooms, redraws;
        uint8_t viewEvent;
    } cases[] = {
        {"mode 0 redraws", 0, 0, 1, true, true, 2},      {"mode 23 redraws", 23, 0, 1, true, true, 2},
        {"mode 1 stays cleared", 1, 0, 1, true, false, 2}, {"mode 4 stays cleared", 4, 0, 1, true, false, 2},
        {"mode 12: cleared, no event", 12, 0, 1, true, false, 0},
        {"mode 6: nothing", 6, 0, 1, false, false, 0},     {"projection workspace", 0, 2, 1, false, false, 0},
        {"raster image workspace", 0, 4, 1, false, false, 0}, {"workspace 99", 0, 99, 1, false, false, 0},
        {"switched off", 0, 0, 0, false, false, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Window and pattern are restored for each case, so that a changed scale or a cleared
        // pixel can only come from the zoom under test.
        SetViewWindow(PlateRect);
        test::FillPattern();
        ViewMode = c.viewMode;
        WorkspaceMode = c.workspace;
        WheelZoomEnabled = c.enabled;
        ViewEvent = 0;
        g_redraws = 0;
        CursorWorldPos = TVectorRecord{0, 50.0f, 100.0f, 0.0f};
        const float scale = ViewScaleX;
        ZoomAtCursor(true);
        EXPECT_EQ(ViewScaleX != scale, c.zooms);
        EXPECT_EQ(g_redraws, c.redraws ? 1 : 0);
        EXPECT_EQ(ViewEvent, c.viewEvent);
        // A zoom clears the area even in the modes that do not redraw. Without a zoom the pattern
        // must stay untouched.
        EXPECT_EQ(test::ScreenPixel(400, 400) == ViewBackgroundRgb, c.zooms) << "the area cleared";
    }
}

TEST_F(CursorTrackingTest, ShiftAtAnEdgePansTheView) {
    ViewMode = 0;
    const float minX = ViewMinX;
    script::MoveMouse(GraphicArea.X1 + 1, 400);  // without Shift
    TrackCursorWithReadout();
    EXPECT_EQ(ViewMinX, minX);
    EXPECT_EQ(g_redraws, 0);

    script::MoveMouse(GraphicArea.X1 + 1, 400, platform::MK_SHIFT);
    TrackCursorWithReadout();
    // The cursor at column 41 stands at -1.5 mm. With that point in the middle, the left limit
    // moves about half a view width, some 200 mm, further left.
    EXPECT_LT(ViewMinX, minX - 100) << "the view moved left to put the cursor in its middle";
    EXPECT_EQ(g_redraws, 1);
    EXPECT_NEAR((ViewMaxY - ViewMinY) / 2, 715.0 / 2 / 2 * 715.0 / 707.0, 0.01) << "the same size, fitted again";

    // Beyond the plate's left edge the view does not follow.
    const float panned = ViewMinX;
    // Puts the whole view to the left of the plate, so that another pan to the left would only
    // lead further away from it.
    PlateRect.X1 = ViewMaxX + 1;
    script::MoveMouse(GraphicArea.X1 + 2, 401, platform::MK_SHIFT);
    TrackCursorWithReadout();
    EXPECT_EQ(ViewMinX, panned);
}

// ---- Menu area ---------------------------------------------------------------------------------------

TEST_F(CursorTrackingTest, MenuAreaByMenuPanelStyle) {
    // Style 1 tests the upper panel, 2 the lower one, 3 both and 0 neither. The leftmost 10
    // columns of a panel do not count: it starts at 848, so 857 is outside and 858 inside. The
    // lower right corner (1023, 767) still belongs to it.
    struct Case {
        int16_t x, y;
        uint8_t style;
        bool over;
    } cases[] = {
        {900, 100, 1, true},  {900, 100, 2, false}, {900, 100, 3, true},  {900, 100, 0, false},
        {900, 600, 1, false}, {900, 600, 2, true},  {900, 600, 3, true},  {850, 100, 3, false},
        {858, 600, 3, true},  {857, 600, 3, false}, {1023, 767, 2, true}, {500, 300, 3, false},
    };
    for (const Case& c : cases) {
        CursorX = c.x;
        CursorY = c.y;
        MenuPanelStyle = c.style;
        EXPECT_EQ(IsCursorOverMenu(), c.over) << c.x << "," << c.y << " style " << int(c.style);
    }
    MenuPanelStyle = 3;
    CursorX = 900;
    CursorY = 100;
    // Over the menu, a state of 0 becomes 2, while the values 2 and 5 are kept. Leaving the menu
    // sets the state back to 0.
    int16_t state = 0;
    CheckCursorOverMenu(state);
    EXPECT_EQ(state, 2);
    CheckCursorOverMenu(state);
    EXPECT_EQ(state, 2);
    state = 5;
    CheckCursorOverMenu(state);
    EXPECT_EQ(state, 5);
    CursorX = 400;
    CheckCursorOverMenu(state);
    EXPECT_EQ(state, 0);
}

TEST_F(CursorTrackingTest, ThePointerIsKeptNearTheArea) {
    // The position is limited in place to between -5 and ScreenWidth across, and between -5 and 5
    // pixels below the graphics area down, so 900 becomes 767 + 5 = 772.
    int16_t x = 2000, y = -40;
    script::TypeChar('x');
    ReadTrackKey(x, y);
    EXPECT_EQ(x, ScreenWidth);
    EXPECT_EQ(y, -5);
    x = -9;
    y = 900;
    script::TypeChar('x');
    ReadTrackKey(x, y);
    EXPECT_EQ(x, -5);
    EXPECT_EQ(y, GraphicArea.Y2 + 5);
}

TEST_F(CursorTrackingTest, CircleTableOfTheCrossHair) {
    CursorCircleRadiusPx = 20;
    // SetUp built the table for a radius of 12, so it has to be computed again after the change.
    PrepareCircleTable();
    EXPECT_EQ(CursorCircleTable[0].x, 20);
    EXPECT_EQ(CursorCircleTable[0].y, 0);
    EXPECT_EQ(CursorCircleTable[10].x, 0);
    EXPECT_EQ(CursorCircleTable[10].y, 20);
    EXPECT_EQ(CursorCircleTable[20].x, -20);
    // Entries are 9 degrees apart, so index 10 is a quarter turn and index 5 is 45 degrees: 20 *
    // cos 45 = 14.14, stored as 14. Index 39 is 351 degrees, where 20 * sin gives -3.13, stored as
    // -3.
    EXPECT_EQ(CursorCircleTable[5].x, 14);
    EXPECT_EQ(CursorCircleTable[5].y, 14);
    EXPECT_EQ(CursorCircleTable[39].y, -3);
}

}  // namespace
}  // namespace zevo
