#include <gtest/gtest.h>

#include <chrono>
#include <thread>
#include <utility>
#include <vector>

#include "core/MainWindow.h"
#include "core/Messages.h"
#include "core/ProgramState.h"
#include "platform/ButtonHandBack.h"
#include "platform/DesktopInput.h"
#include "platform/Script.h"
#include "platform/Window.h"
#include "support/TestSupport.h"
#include "ui/RedrawModes.h"

namespace zevo {
namespace {

namespace script = platform::script;

int g_prePaints = 0;
int g_repaints = 0;
platform::Dc* g_repaintDc = nullptr;

class MainWindowTest : public test::ProgramFolderTest {
protected:
    void SetUp() override {
        ProgramFolderTest::SetUp();
        g_prePaints = g_repaints = 0;
        g_repaintDc = nullptr;
        CreateMainWindow(WS_MAXIMIZE, 1);
        OpenGraphicsContext();
        platform::ResizeClient(640, 480);
        PrePaintHandler = [] { ++g_prePaints; };
        RepaintHandler = [] {
            ++g_repaints;
            g_repaintDc = DrawDC;
        };
        PumpMessages();  // the first paint of the new window
        g_prePaints = g_repaints = 0;
    }

    std::vector<uint8_t> Queue() { return std::vector<uint8_t>(KeyQueue, KeyQueue + KeyQueueCount); }
};

TEST_F(MainWindowTest, SeventeenKeysKeepSixteenAndBeepOnce) {
    script::TypeText("abcdefghijklmnopq");
    PumpMessages();
    EXPECT_EQ(KeyQueueCount, 16);
    EXPECT_EQ(Queue(), std::vector<uint8_t>({'a', 'b', 'c', 'd', 'e', 'f', 'g', 'h', 'i', 'j', 'k', 'l', 'm', 'n',
                                             'o', 'p'}));
    EXPECT_EQ(script::BeepsHeard(), std::vector<uint32_t>({0xFFFF}));
}

TEST_F(MainWindowTest, ExtendedKeyWithOnePlaceLeftKeepsOnlyItsZero) {
    script::TypeText("123456789012345");
    script::PressKey(platform::VK_LEFT);
    PumpMessages();
    EXPECT_EQ(KeyQueueCount, 16);
    EXPECT_EQ(KeyQueue[15], 0);
    EXPECT_EQ(script::BeepsHeard().size(), 1u);
}

TEST_F(MainWindowTest, ExtendedKeyCodes) {
    struct Case {
        const char* what;
        void (*press)();
        std::vector<uint8_t> queued;
    } cases[] = {
        {"Home", [] { script::PressKey(platform::VK_HOME); }, {0, 71}},
        {"Ctrl+Home", [] { script::PressControlKey(platform::VK_HOME); }, {0, 254}},
        {"Ctrl+End", [] { script::PressControlKey(platform::VK_END); }, {0, 255}},
        {"Ctrl+Left", [] { script::PressControlKey(platform::VK_LEFT); }, {0, 75}},
        {"PgDn", [] { script::PressKey(platform::VK_NEXT); }, {0, 81}},
        {"Delete", [] { script::PressKey(platform::VK_DELETE); }, {0, 83}},
        {"F1", [] { script::PressKey(platform::VK_F1); }, {0, 59}},
        {"F9", [] { script::PressKey(platform::VK_F1 + 8); }, {0, 67}},
        {"F10 queues nothing", [] { script::PressKey(platform::VK_F1 + 9); }, {}},
        {"held arrow repeats", [] { script::PressKey(platform::VK_UP, 3); }, {0, 72, 0, 72, 0, 72}},
        {"held F5 queues once", [] { script::PressKey(platform::VK_F1 + 4, 3); }, {0, 63}},
        {"Enter", [] { script::TypeChar('\r'); }, {13}},
        {"Esc", [] { script::TypeChar(27); }, {27}},
        {"Ctrl+C", [] { script::TypeControlLetter('c'); }, {3}},
        {"typed a-umlaut in DOS form", [] { script::TypeChar(0xE4); }, {0x84}},
        {"Alt+a", [] { script::TypeAltChar('a'); }, {0, 30}},
        {"Alt+Z", [] { script::TypeAltChar('Z'); }, {0, 44}},
        {"Alt+1", [] { script::TypeAltChar('1'); }, {0, 120}},
        {"Alt+0", [] { script::TypeAltChar('0'); }, {0, 129}},
        {"Alt+a-umlaut", [] { script::TypeAltChar(0xE4); }, {}},
        {"Alt+colon", [] { script::TypeAltChar(':'); }, {}},
    };
    for (const auto& c : cases) {
        ClearKeyQueue();
        MouseKeyFlags = 0;
        c.press();
        PumpMessages();
        EXPECT_EQ(Queue(), c.queued) << c.what;
    }
}

TEST_F(MainWindowTest, RepeatCountAboveOneQueuesNothing) {
    script::KeyDown(platform::VK_LEFT, 2);
    PumpMessages();
    EXPECT_EQ(KeyQueueCount, 0);
}

TEST_F(MainWindowTest, ReadKeyTakesTheOldestAndWaitsWithoutSpinning) {
    script::PressKey(platform::VK_DOWN);
    script::TypeChar('x');
    EXPECT_EQ(ReadKey(), 0);
    EXPECT_EQ(ReadKey(), 80);
    EXPECT_EQ(ReadKey(), 'x');
    // Nothing left: the wait fails the test instead of hanging.
    EXPECT_THROW(ReadKey(), script::ScriptExhausted);
}

TEST_F(MainWindowTest, OnWaitDeliveryHandsOverOneStepPerWait) {
    script::SetDeliverOnWait(true);
    script::TypeChar('a');
    script::Click(script::Button::Left, 30, 40);
    PumpMessages();
    EXPECT_EQ(KeyQueueCount, 0);  // nothing reaches the program before it waits
    EXPECT_EQ(ReadKey(), 'a');
    PumpMessages();
    EXPECT_EQ(GetMouseButtons(), 0);
    WaitForMessage();  // the press
    PumpMessages();
    EXPECT_EQ(GetMouseButtons(), 2);
    EXPECT_EQ(MouseX, 30);
    WaitForMessage();  // the release
    PumpMessages();
    EXPECT_EQ(GetMouseButtons(), 0);
    EXPECT_THROW(WaitForMessage(), script::ScriptExhausted);
}

// A loop that polls without waiting still gets the scripted steps and ends when none is
// left: the polling pass hands a step over as the wait does.
TEST_F(MainWindowTest, APollingPassHandsOverScriptedStepsAsTheWaitDoes) {
    script::SetDeliverOnWait(true);
    script::TypeChar('a');
    while (!KeyPressed()) PollWithoutWaiting();
    EXPECT_EQ(ReadKey(), 'a');
    EXPECT_THROW(
        {
            while (!KeyPressed()) PollWithoutWaiting();
        },
        script::ScriptExhausted);
}

// A scripted loop that only peeks, without ever waiting, gets its step after many empty
// peeks in a row, and ends when none is left instead of spinning for ever.
TEST_F(MainWindowTest, AScriptedLoopThatOnlyPeeksStillEnds) {
    script::SetDeliverOnWait(true);
    script::TypeChar('b');
    while (!KeyPressed()) {
    }
    EXPECT_EQ(ReadKey(), 'b');
    EXPECT_THROW(
        {
            while (!KeyPressed()) {
            }
        },
        script::ScriptExhausted);
}

// In crawl mode a wait with nothing queued asks for the next step; when none is queued
// there the wait ends the script as before.
int g_idleCalls = 0;
TEST_F(MainWindowTest, CrawlModeAsksForTheNextStepAtAnEmptyWait) {
    script::SetDeliverOnWait(true);
    g_idleCalls = 0;
    script::SetCrawl([] {
        if (++g_idleCalls <= 2) script::TypeChar('x');
    });
    for (int i = 0; i < 2; ++i) {
        while (!KeyPressed()) WaitForMessage();
        EXPECT_EQ(ReadKey(), 'x');
    }
    EXPECT_THROW(
        {
            while (!KeyPressed()) WaitForMessage();
        },
        script::ScriptExhausted);
    EXPECT_EQ(g_idleCalls, 3);
}

TEST_F(MainWindowTest, MouseCellsFollowTheMessages) {
    script::MouseDown(script::Button::Left, 100, 200);
    PumpMessages();
    EXPECT_EQ(GetMouseButtons(), 2);
    EXPECT_EQ(MouseX, 100);
    EXPECT_EQ(MouseY, 200);
    script::MouseUp(script::Button::Left, 101, 201);
    PumpMessages();
    EXPECT_EQ(GetMouseButtons(), 0);

    // Middle button pressed and released in one go: the press is seen until the program
    // waits again, then the release comes without a pointer move.
    script::MouseDown(script::Button::Middle, 5, 5);
    script::MouseUp(script::Button::Middle, 5, 5);
    PumpMessages();
    EXPECT_EQ(GetMouseButtons(), 1);
    EXPECT_EQ(MouseKeyFlags, 128);
    PollMouseButtons();
    EXPECT_EQ(GetMouseButtons(), 1);
    WaitForMessage();
    PollMouseButtons();
    EXPECT_EQ(GetMouseButtons(), 0);
    EXPECT_EQ(MouseKeyFlags, 0);

    // Right button with Shift: 4 until the buttons are polled, then 1.
    script::MouseDown(script::Button::Right, 7, 7, platform::MK_SHIFT);
    PumpMessages();
    EXPECT_EQ(GetMouseButtons(), 4);
    EXPECT_FALSE(IsShiftUp());
    PollMouseButtons();
    EXPECT_EQ(GetMouseButtons(), 1);
    int16_t x = 0, y = 0;
    ReadMouse(x, y);
    EXPECT_EQ(x, 7);
    EXPECT_EQ(y, 7);
}

TEST_F(MainWindowTest, ControlKeySetsAndClearsTheControlFlag) {
    script::KeyDown(platform::VK_CONTROL);
    PumpMessages();
    EXPECT_FALSE(IsControlUp());
    script::KeyUp(platform::VK_CONTROL);
    PumpMessages();
    EXPECT_TRUE(IsControlUp());
}

TEST_F(MainWindowTest, WheelDeltaIsSigned) {
    script::Wheel(-1, 10, 10);
    PumpMessages();
    EXPECT_EQ(MouseWheelDelta, -120);
    script::Wheel(2, 10, 10);
    PumpMessages();
    EXPECT_EQ(MouseWheelDelta, 240);
}

TEST_F(MainWindowTest, NarrowPaintRequestIsValidatedWithoutRepaint) {
    ViewMode = 0;
    platform::InvalidateRect({10, 10, 12, 300});
    PumpMessages();
    EXPECT_EQ(g_prePaints, 0);
    EXPECT_EQ(g_repaints, 0);
    platform::PixelRect r;
    EXPECT_FALSE(platform::GetUpdateRect(r));
}

TEST_F(MainWindowTest, PaintCallsBothHandlersWithThePaintContext) {
    ViewMode = 0;
    ViewEvent = 1;
    platform::InvalidateRect({10, 10, 40, 50});
    PumpMessages();
    EXPECT_EQ(g_prePaints, 1);
    EXPECT_EQ(g_repaints, 1);
    EXPECT_EQ(g_repaintDc, platform::WindowDc());
    EXPECT_EQ(ViewEvent, 0);
    EXPECT_EQ(UpdateRect.left, 10);
    EXPECT_EQ(UpdateRect.bottom, 50);
    EXPECT_TRUE(IsInUpdateRect(0, 0, 11, 11));
    EXPECT_FALSE(IsInUpdateRect(40, 0, 60, 60));  // touching the right edge is outside
}

TEST_F(MainWindowTest, NoRepaintBeforeTheFirstView) {
    ViewMode = 254;
    platform::InvalidateRect({0, 0, 100, 100});
    PumpMessages();
    EXPECT_EQ(g_prePaints, 0);
    EXPECT_EQ(g_repaints, 0);
    platform::PixelRect r;
    EXPECT_FALSE(platform::GetUpdateRect(r));  // validated all the same
}

TEST_F(MainWindowTest, CloseRequestBecomesAFlagNotAShutDown) {
    script::RequestClose();
    PumpMessages();
    EXPECT_TRUE(CloseRequested);
    EXPECT_TRUE(platform::WindowExists());
}

TEST_F(MainWindowTest, ClientSizeIsTheLargestCoordinate) {
    int16_t w = 0, h = 0;
    GetMainClientSize(w, h);
    EXPECT_EQ(w, 639);
    EXPECT_EQ(h, 479);
}

TEST_F(MainWindowTest, CaptionIsConvertedToTheWindowsCodePage) {
    SetWindowCaption(std::string("Gr\x94\xE1") + "e");
    EXPECT_EQ(platform::WindowTitle(), std::string("Gr\xF6\xDF") + "e");
}

TEST(MainWindowDeathTest, DestroyEndsTheProgramWithCodeZero) {
    EXPECT_EXIT(
        {
            CreateMainWindow(WS_MAXIMIZE, 1);
            OpenGraphicsContext();
            DestroyMainWindow();
        },
        ::testing::ExitedWithCode(0), "");
}

TEST(MainWindowDeathTest, QuitMessageEndsTheProgramWith255) {
    EXPECT_EXIT(
        {
            CreateMainWindow(WS_MAXIMIZE, 1);
            platform::PostQuitMessage(0);
            PumpMessages();
        },
        ::testing::ExitedWithCode(255), "");
}

// ---- Clicks from the desktop -----------------------------------------------------------

// The window procedure of the clicks below: when the press reaches the program, the
// desktop's release is already on its way (it comes with the next pump).
bool g_releaseFollowsPress = false;
int32_t ReleaseFollowsPressProc(const platform::Message& msg) {
    if (msg.message == platform::WM_LBUTTONDOWN && g_releaseFollowsPress) {
        g_releaseFollowsPress = false;
        platform::PostDesktopMouseButton(false, 1, 30, 40);
    }
    return MainWindowProc(msg);
}

// A click with no time between press and release, as a touchpad tap gives, reaches the
// program through the desktop's events either with both in one pump or with the release
// in the pump after the press. A loop of the kind the forms run (poll the buttons, act on
// a held left button, else wait) sees the button down once, and the release after it waits.
TEST_F(MainWindowTest, AZeroLengthDesktopClickIsSeenDownByAPollingLoop) {
    struct Case {
        const char* what;
        bool releaseWithPress;
    } cases[] = {{"press and release queued together", true}, {"the release in the pump after the press", false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        platform::DiscardMessages();  // the click before has been seen up
        platform::RegisterWindowProcedure(ReleaseFollowsPressProc);
        platform::PostDesktopMouseButton(true, 1, 30, 40);
        if (c.releaseWithPress)
            platform::PostDesktopMouseButton(false, 1, 30, 40);
        else
            g_releaseFollowsPress = true;
        int passes = 0;
        bool seenDown = false;
        while (!seenDown && passes < 5) {
            ++passes;
            PollMouseButtons();
            seenDown = GetMouseButtons() == 2;
            if (!seenDown) WaitForMessage();
        }
        EXPECT_TRUE(seenDown);
        EXPECT_EQ(passes, 1);
        EXPECT_EQ(MouseX, 30);
        EXPECT_EQ(MouseY, 40);
        // Polled again without a wait: still down (a dialog tests its buttons after the
        // field edit that saw the press).
        PollMouseButtons();
        EXPECT_EQ(GetMouseButtons(), 2);
        WaitMouseButtonsUp();
        EXPECT_EQ(GetMouseButtons(), 0);
        EXPECT_EQ(platform::QueuedMessageCount(), 0u);
        platform::RegisterWindowProcedure(MainWindowProc);
    }
}

// A press the program has looked at (it waited, polled idly or slept since) gives way to
// its release at once: holding back short clicks never delays the release of a held button.
TEST_F(MainWindowTest, TheReleaseOfAHeldDesktopButtonComesAtOnce) {
    struct Case {
        const char* what;
        void (*pause)();
    } cases[] = {{"wait", [] { WaitForMessage(); }},
                 {"idle poll", [] { PollWithoutWaiting(); }},
                 {"sleep", [] { SleepMs(10); }}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        platform::DiscardMessages();  // the click before has been seen up
        platform::PostDesktopMouseButton(true, 1, 12, 14);
        PollMouseButtons();
        ASSERT_EQ(GetMouseButtons(), 2);
        platform::PostDesktopMouseButton(false, 1, 12, 14);
        c.pause();
        PollMouseButtons();
        EXPECT_EQ(GetMouseButtons(), 0);
    }
}

// A loop that ends on a click it does not take hands the press on to the loop after it,
// which waits before it looks: the press stays down through that wait, and its release
// comes at the wait after, however short the click was.
TEST_F(MainWindowTest, APressHandedOnStaysDownThroughTheNextWait) {
    platform::PostDesktopMouseButton(true, 1, 12, 14);
    platform::PostDesktopMouseButton(false, 1, 12, 14);
    PollMouseButtons();
    ASSERT_EQ(GetMouseButtons(), 2);
    platform::HandOnButtons();
    WaitForMessage();
    PollMouseButtons();
    EXPECT_EQ(GetMouseButtons(), 2) << "the loop that took over did not see the press";
    EXPECT_EQ(MouseX, 12);
    WaitForMessage();
    PollMouseButtons();
    EXPECT_EQ(GetMouseButtons(), 0) << "the release did not come at the second wait";
}

// A tap's press and release, both queued before the program looks: the press stays down
// until the program waits, however long it takes on its way there (a loaded machine), and a
// loop that polls for the release without ever pausing still gets it.
TEST_F(MainWindowTest, ATapStaysDownUntilTheProgramWaitsHoweverSlowlyItGetsThere) {
    platform::PostDesktopMouseButton(true, 1, 12, 14);
    platform::PostDesktopMouseButton(false, 1, 12, 14);
    PollMouseButtons();
    ASSERT_EQ(GetMouseButtons(), 2);
    std::this_thread::sleep_for(std::chrono::milliseconds(400));  // the program busy, not waiting
    PollMouseButtons();
    EXPECT_EQ(GetMouseButtons(), 2) << "the press was let go before the program waited";
    int polls = 0;
    for (; GetMouseButtons() != 0 && polls < 100000; ++polls) PollMouseButtons();
    EXPECT_EQ(GetMouseButtons(), 0) << "a loop that polls without pausing never got the release";
    EXPECT_GT(polls, 100);
}

// Two taps queued one after the other: each pass of a loop that waits sees the button down,
// then up, then down again; the release of the first tap and the press of the second never
// reach the program in one pump as one long press.
TEST_F(MainWindowTest, TwoQuickTapsAreSeenAsTwoPressesByALoopThatWaits) {
    for (const int x : {30, 60}) {
        platform::PostDesktopMouseButton(true, 1, x, 40);
        platform::PostDesktopMouseButton(false, 1, x, 40);
    }
    std::vector<std::pair<int, int>> seen;  // buttons and x at each pass
    for (int pass = 0; pass < 4; ++pass) {
        if (platform::QueuedMessageCount() > 0) WaitForMessage();
        PollMouseButtons();
        seen.emplace_back(GetMouseButtons(), MouseX);
    }
    EXPECT_EQ(seen, (std::vector<std::pair<int, int>>{{2, 30}, {0, 30}, {2, 60}, {0, 60}}));
}

// A wait for the release with the buttons up ends at once and leaves a tap that came in the
// meantime for the loop after it: the prompt a command was on its way to takes the click.
// Should the program read a button as down that the desktop does not, the wait takes the
// tap as any loop does and ends, instead of waiting behind it for ever.
TEST_F(MainWindowTest, AWaitForTheReleaseLeavesANewTapForTheLoopAfterIt) {
    platform::PostDesktopMouseButton(true, 1, 30, 40);
    platform::PostDesktopMouseButton(false, 1, 30, 40);
    WaitMouseButtonsUp();
    EXPECT_EQ(GetMouseButtons(), 0);
    PollMouseButtons();
    EXPECT_EQ(GetMouseButtons(), 2) << "the wait for the release took the tap";
    EXPECT_EQ(MouseX, 30);
    WaitMouseButtonsUp();
    EXPECT_EQ(GetMouseButtons(), 0);

    platform::DiscardMessages();
    MouseKeyFlags = 1;  // the left button read as down, with no press from the desktop
    platform::PostDesktopMouseButton(true, 1, 50, 60);
    platform::PostDesktopMouseButton(false, 1, 50, 60);
    WaitMouseButtonsUp();
    EXPECT_EQ(GetMouseButtons(), 0);
    EXPECT_EQ(platform::QueuedMessageCount(), 0u);
}

}  // namespace
}  // namespace zevo
