// The level dialog: its plus button steps the level by a fiftieth of the range, OK hands
// the level back, the right button cancels; the shaded preview shows the cells at or
// above the level in the colour of the highest height.
#include "relief/ReliefLevelDialogs.h"

#include <gtest/gtest.h>

#include <vector>

#include "core/ScreenLayout.h"
#include "drawing/ScriptedView.h"
#include "platform/Script.h"
#include "support/ReliefTestFiles.h"
#include "ui/Palettes.h"

namespace zevo {
namespace {

namespace script = platform::script;

class ReliefLevelDialogsTest : public test::ScriptedViewTest {
protected:
    TReliefHeader h = test::Relief16Header(10, 20, 0, 100);
    void SetUp() override {
        test::ScriptedViewTest::SetUp();
        InitScreenPalette();
        SetReliefPaletteKind(0);  // the height colours
        std::vector<int16_t> cells(200);
        for (int r = 0; r < 10; ++r)
            for (int c = 0; c < 20; ++c) cells[static_cast<size_t>(r * 20 + c)] = static_cast<int16_t>(c * 5);
        test::WriteReliefFile(Path("RELAR0.TMR"), h, cells);
    }
    static void ClickPlus() { script::Click(script::Button::Left, ScreenWidth - 176 + 4 + 155, 80 + 136 + 12); }
    static void ClickOk() { script::Click(script::Button::Left, ScreenWidth - 36, 80 + 15); }
};

TEST_F(ReliefLevelDialogsTest, ThePlusButtonStepsByAFiftiethOfTheRangeAndOkHandsItBack) {
    ClickPlus();
    ClickPlus();
    ClickOk();
    float level = 0.5f;
    uint8_t exitCode = 0;
    RunReliefLevelDialog(level, 0, h, 1.0f, 0.0f, exitCode);
    EXPECT_EQ(exitCode, kLevelDialogOk);
    EXPECT_NEAR(level, 0.54f, 1e-5f);
}

TEST_F(ReliefLevelDialogsTest, TheRightButtonCancelsAndKeepsTheLevel) {
    ClickPlus();
    script::Click(script::Button::Right, 400, 400);
    float level = 0.5f, width = 0.0f;
    uint8_t exitCode = 0;
    RunReliefOutlineLevelDialog(level, width, h, 1.0f, 0.0f, exitCode);
    EXPECT_EQ(exitCode, kLevelDialogCancel);
    EXPECT_FLOAT_EQ(level, 0.5f);
}

TEST_F(ReliefLevelDialogsTest, TheShadedPreviewShowsTheCellsAboveTheLevelInTheTopColour) {
    // Preview mode 0: cells at or above 0.5 mm (columns 10 .. 19) in the colour of MaxRaw.
    ClickOk();
    float level = 0.5f;
    uint8_t exitCode = 0;
    RunReliefLevelDialog(level, 0, h, 1.0f, 0.0f, exitCode);
    const uint32_t top = test::ScreenPixel(test::ScreenXOf(19), test::ScreenYOf(5));
    // Two pixels a cell: columns well inside each side of the level.
    EXPECT_EQ(test::ScreenPixel(test::ScreenXOf(12), test::ScreenYOf(5)), top);
    EXPECT_EQ(test::ScreenPixel(test::ScreenXOf(15), test::ScreenYOf(5)), top);
    for (int column : {1, 4, 7}) {
        EXPECT_NE(test::ScreenPixel(test::ScreenXOf(static_cast<float>(column)), test::ScreenYOf(5)), top) << column;
    }
}

}  // namespace
}  // namespace zevo
