/*
 * Checks the waits for a key or mouse button, the beeps, and the texts drawn in character cells.
 * Input is scripted beforehand and reaches the key queue and MouseButtons when messages are
 * pumped. A wait that finds the script empty throws ScriptExhausted, which is how a test proves
 * that it would have gone on waiting. The text tests draw into a window cleared to one colour and
 * read the pixels back, so that both the filled cells and stray pixels around them show.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <vector>

#include "core/GeneralSettings.h"
#include "core/MainWindow.h"
#include "core/ProgramState.h"
#include "core/ScreenPixels.h"
#include "platform/Dc.h"
#include "platform/Script.h"
#include "platform/Sound.h"
#include "platform/SystemInfo.h"
#include "platform/Window.h"
#include "support/TestSupport.h"
#include "ui/RedrawModes.h"
#include "ui/Sounds.h"
#include "ui/ViewTransform.h"
#include "ui/Waits.h"

namespace zevo {
namespace {

namespace script = platform::script;
using script::Button;

constexpr uint32_t kBackground = 0x123456;  // colour value of the cleared window
constexpr uint32_t kFace = 0xC8C0C0;        // colour 260 as a text background
constexpr uint32_t kBlack = 0x000000;

class WaitsTest : public test::ProgramFolderTest {
protected:
    // ViewEvent has to be 0, since a set one ends WaitForKeyOrClick at once. The window is opened
    // before DrawDC is cleared.
    void SetUp() override {
        ProgramFolderTest::SetUp();
        ResetGeneralSettings();
        ResetSounds();
        ViewEvent = 0;
        test::OpenTestWindow(320, 200);
        platform::ClearDc(DrawDC, kBackground);
    }
    void TearDown() override {
        ResetSounds();
        ProgramFolderTest::TearDown();
    }

    uint32_t Pixel(int x, int y) { return platform::GetPixelValue(DrawDC, x, y); }

    // Pixels inside the rectangle (corners included) that differ from the background.
    std::vector<std::pair<int, int>> ChangedOutside(int x1, int y1, int x2, int y2) {
        // Goes over the 320 x 200 window, skips the rectangle with its corners, and collects the
        // coordinates beyond it that no longer have the background colour. An empty result means
        // that the drawing stayed within the rectangle. The corners 0, 0, -1, -1 enclose nothing,
        // so the whole window is examined.
        std::vector<std::pair<int, int>> changed;
        for (int y = 0; y < 200; ++y)
            for (int x = 0; x < 320; ++x)
                if ((x < x1 || x > x2 || y < y1 || y > y2) && Pixel(x, y) != kBackground) changed.emplace_back(x, y);
        return changed;
    }
};

// ---- Waits --------------------------------------------------------------------------------

TEST_F(WaitsTest, KeyOrClickEndsOnKeyButtonOrViewEventAndClearsTheKeys) {
    // Two keys, to show that the wait empties the queue and does not just take the key that ended
    // it.
    script::TypeText("ab");
    WaitForKeyOrClick();
    EXPECT_EQ(KeyQueueCount, 0);

    script::MouseDown(Button::Left, 10, 10);
    WaitForKeyOrClick();
    EXPECT_EQ(MouseButtons, 2);
    // The release has to be pumped as well. Otherwise the button would still count as down and
    // would end the next wait in place of the view event.
    script::MouseUp(Button::Left, 10, 10);
    PumpMessages();

    ViewEvent = 1;
    WaitForKeyOrClick();  // nothing scripted: only the view event ends it
    ViewEvent = 0;

    EXPECT_THROW(WaitForKeyOrClick(), script::ScriptExhausted);
}

TEST_F(WaitsTest, TimedWaitConsumesOneKey) {
    // Even with a time of 0 a waiting key is taken, but just the first: unlike WaitForKeyOrClick,
    // this wait leaves the rest in the queue.
    script::TypeText("ab");
    WaitForKeyOrClickTimed(0);
    ASSERT_EQ(KeyQueueCount, 1);
    EXPECT_EQ(KeyQueue[0], 'b');
}

TEST_F(WaitsTest, TimedWaitWithoutInputEndsByItsTime) {
    const uint32_t start = platform::TickCountMs();
    WaitForKeyOrClickTimed(40);
    // The unsigned difference stays right even when the tick counter wraps round between the two
    // readings.
    const uint32_t elapsed = platform::TickCountMs() - start;
    EXPECT_GE(elapsed, 40u);
    EXPECT_LT(elapsed, 100u);  // it ends by its own time, not by a later one
}

// The limit of 2 seconds lies far below the 5 seconds of the wait, so a slow machine passes while
// a wait that ran its full time does not.
TEST_F(WaitsTest, TimedWaitEndsAtOnceOnAButton) {
    script::MouseDown(Button::Right, 5, 5);
    const auto start = std::chrono::steady_clock::now();
    WaitForKeyOrClickTimed(5000);
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(2));
    EXPECT_EQ(MouseButtons, 4);
}

TEST_F(WaitsTest, YesNoByKey) {
    const struct {
        const char* keys;
        bool yes;
    } cases[] = {{"J", true}, {"j", true}, {"O", true}, {"o", true}, {"Y", true}, {"y", true},
                 {"\r", true}, {"N", false}, {"n", false}, {"x", false}, {" ", false}, {"1", false}};
    for (const auto& c : cases) {
        // The key is still in the script when the wait begins, not yet in the queue, so the
        // emptying of the queue at the start of the wait does not lose it.
        script::TypeText(c.keys);
        EXPECT_EQ(WaitForYesNo(), c.yes) << "key " << int(c.keys[0]);
        EXPECT_EQ(KeyQueueCount, 0);
    }
}

TEST_F(WaitsTest, YesNoExtendedKeyIsNoAndTakesBothBytes) {
    // End has the scan code 79, the letter O: it still is no.
    for (uint32_t vk : {platform::VK_END, platform::VK_LEFT, platform::VK_F1}) {
        // An extended key puts two bytes into the queue, the second being its scan code. Were that
        // byte left behind, the 79 of End would look like a typed O, which means yes.
        script::PressKey(vk);
        EXPECT_FALSE(WaitForYesNo()) << "virtual key " << vk;
        EXPECT_EQ(KeyQueueCount, 0);
    }
}

TEST_F(WaitsTest, YesNoByButton) {
    script::MouseDown(Button::Left, 1, 1);
    EXPECT_TRUE(WaitForYesNo());
    // The left button is let go first, so that the second answer comes from the right button
    // alone.
    script::MouseUp(Button::Left, 1, 1);
    PumpMessages();
    script::MouseDown(Button::Right, 1, 1);
    EXPECT_FALSE(WaitForYesNo());
}

TEST_F(WaitsTest, YesNoIgnoresKeysTypedBeforeIt) {
    script::TypeText("J");
    // Pumping moves the J from the script into the queue. WaitForYesNo drops what is queued, finds
    // nothing more in the script and throws.
    PumpMessages();
    ASSERT_EQ(KeyQueueCount, 1);
    EXPECT_THROW(WaitForYesNo(), script::ScriptExhausted);
}

// ---- Signals ------------------------------------------------------------------------------

TEST_F(WaitsTest, SignalBeepBySoundMode) {
    const struct {
        uint8_t mode;
        std::vector<uint32_t> beeps;
    } cases[] = {{0, {}}, {1, {0xFFFF}}, {2, {0x30}}, {3, {}}, {7, {}}};
    for (const auto& c : cases) {
        // Empties the list of beeps heard, which would otherwise still hold those of the mode
        // before.
        script::Reset();
        SoundMode = c.mode;
        SignalBeep();
        EXPECT_EQ(script::BeepsHeard(), c.beeps) << "mode " << int(c.mode);
    }
}

TEST_F(WaitsTest, SignalErrorBeepsUnlessSilent) {
    // Event 99 has no sound, so even a complete sound folder does not replace the beep.
    std::filesystem::create_directory(Path("HMedia"));
    // Four bytes are enough here: the files have to exist, and no media command may be sent for
    // them.
    for (const char* name : {"StartAuf.wav", "InfoSFT.wav", "InfoFanfare.wav", "EndeBYE.wav"})
        test::WriteFileBytes(Path("HMedia/") + name, {'R', 'I', 'F', 'F'});
    const struct {
        uint8_t mode;
        std::vector<uint32_t> beeps;
    } cases[] = {{1, {0xFFFF}}, {2, {0x30}}, {3, {}}, {0, {}}};
    for (const auto& c : cases) {
        script::Reset();
        SoundMode = c.mode;
        SignalError();
        EXPECT_EQ(script::BeepsHeard(), c.beeps) << "mode " << int(c.mode);
        EXPECT_TRUE(platform::MediaCommandsSent().empty());
    }
}

// ---- Texts in character cells ----------------------------------------------------------------

TEST_F(WaitsTest, WriteTextAtFillsExactlyItsCells) {
    PenUpPending = 0;
    // Column and row count from 0. A cell is 8 pixels wide and its background 12 high, with rows
    // 16 apart beginning at y = 4. Column 2, row 3 thus starts at x = 16, y = 3 x 16 + 4 = 52, and
    // two blanks reach x = 31, y = 63.
    WriteTextAt(2, 3, "  ", 260, 274, false);
    for (int y = 52; y <= 63; ++y)
        for (int x = 16; x <= 31; ++x) ASSERT_EQ(Pixel(x, y), kFace) << x << "," << y;
    EXPECT_TRUE(ChangedOutside(16, 52, 31, 63).empty());
    EXPECT_EQ(PenUpPending, 1);
}

TEST_F(WaitsTest, WriteTextAtDrawsTheTextInsideItsCells) {
    WriteTextAt(2, 3, "HI", 260, 274, false);
    // Counting the black pixels shows that letters were drawn without tying the test to their
    // exact shape. No mixed colour is accepted at their edges.
    int black = 0;
    for (int y = 52; y <= 63; ++y)
        for (int x = 16; x <= 31; ++x) {
            const uint32_t p = Pixel(x, y);
            EXPECT_TRUE(p == kFace || p == kBlack) << x << "," << y;
            black += p == kBlack;
        }
    EXPECT_GT(black, 10);
    EXPECT_TRUE(ChangedOutside(16, 52, 31, 63).empty());
}

TEST_F(WaitsTest, HighlightedSwapsBackgroundAndText) {
    WriteTextAt(2, 3, "HI", 260, 274, true);
    const uint32_t text = ColourNumberToColorRef(260);
    int lit = 0;
    for (int y = 52; y <= 63; ++y)
        for (int x = 16; x <= 31; ++x) {
            const uint32_t p = Pixel(x, y);
            EXPECT_TRUE(p == kBlack || p == text) << x << "," << y;
            lit += p == text;
        }
    EXPECT_GT(lit, 10);
    EXPECT_TRUE(ChangedOutside(16, 52, 31, 63).empty());
}

TEST_F(WaitsTest, WriteTextAtOtherBackgroundAndEmptyText) {
    // An empty text must leave the whole window as it was, its own cell included.
    WriteTextAt(0, 0, "", 274, 261, false);
    EXPECT_TRUE(ChangedOutside(0, 0, -1, -1).empty());
    WriteTextAt(1, 1, " ", 261, 274, false);
    for (int y = 20; y <= 31; ++y)
        for (int x = 8; x <= 15; ++x) ASSERT_EQ(Pixel(x, y), 0xFFFFFFu) << x << "," << y;
    EXPECT_TRUE(ChangedOutside(8, 20, 15, 31).empty());
}

TEST_F(WaitsTest, UnderscoreIsALineUnderItsCell) {
    WriteTextAtTransparent(1, 0, "_", 274, 274, false);
    // Text at x 8, y 5: the line from (9, 13) leaves out its end point (16, 13).
    for (int x = 9; x <= 15; ++x) EXPECT_EQ(Pixel(x, 13), kBlack) << x;
    EXPECT_TRUE(ChangedOutside(9, 13, 15, 13).empty());
}

TEST_F(WaitsTest, ControlCharactersDrawTheirPictures) {
    const uint32_t glyph = 0x0C0C0C;
    // Text in colour 274 is black, but the control pictures are expected in the slightly lighter
    // 0x0C0C0C.
    SetDrawColour(274);
    DrawTextCells(40, 20, std::string{24, 5, 31});
    const uint8_t up[7] = {0x10, 0x38, 0x7C, 0x10, 0x10, 0x10, 0x10};
    const uint8_t down[7] = {0, 0, 0, 0xFE, 0x7C, 0x38, 0x10};
    // Looks at 16 rows although the pictures have 7, so that pixels below them are noticed. The
    // highest bit of a row is its leftmost pixel. The middle character, 5, has no picture and
    // leaves its cell untouched.
    for (int row = 0; row < 16; ++row)
        for (int bit = 0; bit < 24; ++bit) {
            const int cell = bit / 8, b = bit % 8;
            bool set = false;
            if (row < 7 && cell == 0) set = up[row] & (0x80 >> b);
            if (row < 7 && cell == 2) set = down[row] & (0x80 >> b);
            EXPECT_EQ(Pixel(40 + bit, 20 + row), set ? glyph : kBackground) << "cell " << cell << " row " << row;
        }
    EXPECT_TRUE(ChangedOutside(40, 20, 63, 26).empty());
}

TEST_F(WaitsTest, RgbTextAndFilledCells) {
    PenUpPending = 0;
    // The colours are given here as colour values, not as colour numbers.
    WriteTextAtRgb(0, 2, "W", 0x0000FF, 0x00FF00, false);
    bool green = false;
    for (int y = 33; y < 60; ++y)
        for (int x = 0; x < 8; ++x) green |= Pixel(x, y) == 0x00FF00;
    EXPECT_TRUE(green);
    EXPECT_EQ(PenUpPending, 1);

    platform::ClearDc(DrawDC, kBackground);
    // Three cells from column 1 cover x 8 to 31; row 2 begins at y = 2 x 16 + 4 = 36.
    FillTextCells(1, 2, 3, 0x0000FF);
    for (int y = 36; y <= 47; ++y)
        for (int x = 8; x <= 31; ++x) ASSERT_EQ(Pixel(x, y), 0x0000FFu) << x << "," << y;
    EXPECT_TRUE(ChangedOutside(8, 36, 31, 47).empty());
    FillTextCells(1, 2, 0, 0xFFFFFF);
    EXPECT_TRUE(ChangedOutside(8, 36, 31, 47).empty());
}

}  // namespace
}  // namespace zevo
