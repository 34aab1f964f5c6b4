/*
 * Tests the status panel shown during a run and the jog step bar by comparing screen pixels. A
 * known pattern is painted first, so whatever the panel changes or fails to restore can be seen.
 * Expected rows are made by drawing the expected text with the panel's own value routine and
 * grabbing the same area, so no stored pictures are needed. Time comes from the test clock:
 * sleeping moves it on, which drives both the two-second redraw slots and the time estimate.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "core/MainWindow.h"
#include "core/NumberFormat.h"
#include "core/ProgramState.h"
#include "core/ScreenPixels.h"
#include "core/SystemServices.h"
#include "machine/JogStepBar.h"
#include "machine/RunStatusPanel.h"
#include "platform/Script.h"
#include "platform/SystemInfo.h"
#include "support/DialogTestScript.h"
#include "support/TestSupport.h"

namespace zevo {
namespace {

namespace script = platform::script;

constexpr uint32_t kStart = 1000000;  // a whole 2-second slot
constexpr int kIdYes = 6;
constexpr int kIdNo = 7;

class RunStatusPanelTest : public test::ProgramFolderTest {
protected:
    void SetUp() override {
        ProgramFolderTest::SetUp();
        platform::UseTestClock(true, kStart);
        test::SetUpDialogScreen();
        test::FillPattern();
    }
    static std::vector<uint32_t> Grab(int x1, int y1, int x2, int y2) {
        std::vector<uint32_t> pixels;
        for (int y = y1; y <= y2; ++y)
            for (int x = x1; x <= x2; ++x) pixels.push_back(test::ScreenPixel(x, y));
        return pixels;
    }
    static std::vector<uint32_t> Row(const TRunStatus& s, RunStatusRow row) {
        return Grab(s.ValueLeft, s.RowY[row] - 3, s.ValueRight, s.RowY[row] + 12);
    }
    // The row as it looks with this value written into it.
    static std::vector<uint32_t> RowWith(const TRunStatus& s, RunStatusRow row, const std::string& text) {
        // This draws into the visible panel and so replaces what the row showed; grab a row before
        // asking for its expected look if it is needed later.
        DrawRunStatusValue(s, row, text);
        return Row(s, row);
    }
    static TRunStatus Running() {
        TRunStatus s;
        s.CopyNumber = 1;
        s.TotalLength = 1000;
        s.DoneLength = 0;
        s.FeedXY = 2;
        s.FeedZ = 1;
        s.SpindleRpm = 18000;
        return s;
    }
};

TEST_F(RunStatusPanelTest, ThePanelStandsAtTheRightEdgeAndIsClosedWithoutTrace) {
    TRunStatus s = Running();
    ShowRunStatusPanel(s);
    const test::TChangedArea area = test::ChangedArea();
    ASSERT_TRUE(area.any);
    EXPECT_GE(area.x1, ScreenWidth - 176);
    EXPECT_GE(area.y1, 51);
    EXPECT_LE(area.y2, 52 + 447 + 1);
    const uint32_t before = GetTickCountMs();
    CloseRunStatusPanel(s);
    // Half a second of clock time passes in the close itself, and the pattern must then be whole
    // again.
    EXPECT_EQ(GetTickCountMs() - before, 500u);
    EXPECT_FALSE(test::ChangedArea().any);
}

TEST_F(RunStatusPanelTest, ValuesAreRedrawnOncePerTwoSecondSlotUnlessForced) {
    TRunStatus s = Running();
    ShowRunStatusPanel(s);
    UpdateRunStatusPanel(s, false);  // the first slot differs from the one stored at opening
    const std::vector<uint32_t> before = Row(s, kRowDone);
    s.DoneLength = 250;
    UpdateRunStatusPanel(s, false);
    EXPECT_TRUE(Row(s, kRowDone) == before) << "redrawn within the slot";
    // 1000000 / 2000 is slot 500, so this sleep reaches a new slot and the unforced update draws
    // again. Later, when forced, the value 500 appears without a wait.
    platform::SleepMs(2000);
    UpdateRunStatusPanel(s, false);
    const std::vector<uint32_t> done = Row(s, kRowDone);
    const std::vector<uint32_t> percent = Row(s, kRowPercent);
    EXPECT_TRUE(done == RowWith(s, kRowDone, FormatNumber(8, 0, 250)));
    EXPECT_TRUE(percent == RowWith(s, kRowPercent, " 25"));
    s.DoneLength = 500;
    UpdateRunStatusPanel(s, true);
    EXPECT_TRUE(Row(s, kRowPercent) == RowWith(s, kRowPercent, " 50"));
    CloseRunStatusPanel(s);
}

TEST_F(RunStatusPanelTest, APanelWithoutTotalLengthIsNeverUpdated) {
    TRunStatus s = Running();
    // A total of 0 switches the update off as a whole: even when forced it neither draws nor
    // reacts to the right click, so no answer is queued.
    s.TotalLength = 0;
    ShowRunStatusPanel(s);
    const std::vector<uint32_t> shown = Grab(s.Panel.X1, s.Panel.Y1, s.Panel.X2, s.Panel.Y2);
    s.DoneLength = 10;
    s.CopyNumber = 3;
    script::MouseDown(script::Button::Right, 10, 300);
    UpdateRunStatusPanel(s, true);
    EXPECT_TRUE(Grab(s.Panel.X1, s.Panel.Y1, s.Panel.X2, s.Panel.Y2) == shown);
    EXPECT_FALSE(s.CancelAnswer);
    EXPECT_TRUE(script::BoxesShown().empty());
    CloseRunStatusPanel(s);
}

TEST_F(RunStatusPanelTest, ARightClickAnywhereAsksTheCancelQuestion) {
    TRunStatus s = Running();
    ShowRunStatusPanel(s);
    UpdateRunStatusPanel(s, false);
    // An event is left pending here; the update that handles the click has to clear it.
    ViewEvent = 1;
    script::MouseDown(script::Button::Right, 10, 300);
    script::MouseUp(script::Button::Right, 10, 300);
    script::PushBoxAnswer(kIdNo);
    UpdateRunStatusPanel(s, false);
    EXPECT_FALSE(s.CancelAnswer);
    EXPECT_EQ(ViewEvent, 0);
    script::MouseDown(script::Button::Left, s.Panel.X1 + 50, s.Panel.Y1 + 100);
    script::MouseUp(script::Button::Left, s.Panel.X1 + 50, s.Panel.Y1 + 100);
    script::PushBoxAnswer(kIdYes);
    UpdateRunStatusPanel(s, false);
    EXPECT_TRUE(s.CancelAnswer);
    EXPECT_EQ(script::BoxesShown().size(), 2u);
    CloseRunStatusPanel(s);
}

TEST_F(RunStatusPanelTest, TheTimeEstimateLengthensEarlyFractions) {
    // Below 0.55 the fraction f is multiplied by 1 plus the square of (0.55 - f) / 0.55. For 0.1
    // that is 0.1 * 1.669 = 0.167; at 0.55 the added part is 0, so the two ranges meet without a
    // jump.
    EXPECT_NEAR(RunTimeFraction(0.1), 0.1 * (1 + (0.45 / 0.55) * (0.45 / 0.55)), 1e-12);
    EXPECT_DOUBLE_EQ(RunTimeFraction(0.55), 0.55);
    EXPECT_DOUBLE_EQ(RunTimeFraction(0.8), 0.8);

    TRunStatus s = Running();
    ShowRunStatusPanel(s);
    platform::SleepMs(60000);
    s.DoneLength = 600;  // 60 % after a minute: 100 s in all, 40 s to go
    UpdateRunStatusPanel(s, true);
    EXPECT_TRUE(Row(s, kRowElapsed) == RowWith(s, kRowElapsed, "00:01:00"));
    EXPECT_TRUE(Row(s, kRowRemaining) == RowWith(s, kRowRemaining, "00:00:40"));
    EXPECT_TRUE(Row(s, kRowNeeded) == RowWith(s, kRowNeeded, "00:01:40"));
    // At 0.1 % or less the times keep their last values.
    const std::vector<uint32_t> kept = Row(s, kRowElapsed);
    s.DoneLength = 1;
    // Another minute passes, so a redraw would show 00:02:00 and be noticed. 1 of 1000 is exactly
    // the 0.1 percent limit.
    platform::SleepMs(60000);
    UpdateRunStatusPanel(s, true);
    EXPECT_TRUE(Row(s, kRowElapsed) == kept);
    CloseRunStatusPanel(s);
}

// ---- Jog steps -----------------------------------------------------------------------------------------

TEST_F(RunStatusPanelTest, JogStepSizesAndTheStepBar) {
    const float steps[] = {0.01f, 0.02f, 0.05f, 0.1f, 0.2f, 0.5f, 1, 2, 5, 10, 20, 50, 100, 200, 500, 1000, 1000};
    for (int i = 0; i < 17; ++i) EXPECT_EQ(JogStepSize(static_cast<int16_t>(i)), steps[i]) << i;

    // Inner width 100: a step of 5 of at most 20 fills 25 pixels.
    DrawJogProgressBar(TScreenRect{1, 100, 200, 202, 220}, 5, 20);
    // Paints a patch in the given colour away from the bar and reads it back, so the comparison
    // does not depend on how a colour number maps to a pixel.
    auto colourValue = [](uint16_t colour, int x) {
        SetFillStyle(1, colour);
        DrawRectangle(x, 600, x + 1, 601);
        return test::ScreenPixel(x, 600);
    };
    const uint32_t filled = colourValue(15, 600);
    const uint32_t empty = colourValue(260, 610);
    // The 25 filled pixels run from 101 to 125, and 126 is the first empty one. Column 202 keeps
    // the pattern, so X2 itself is not painted.
    EXPECT_EQ(test::ScreenPixel(101, 203), filled);
    EXPECT_EQ(test::ScreenPixel(125, 203), filled);
    EXPECT_EQ(test::ScreenPixel(126, 203), empty);
    EXPECT_EQ(test::ScreenPixel(201, 203), empty);
    EXPECT_EQ(test::ScreenPixel(202, 203), test::PatternColour(202, 203));
}

}  // namespace
}  // namespace zevo
