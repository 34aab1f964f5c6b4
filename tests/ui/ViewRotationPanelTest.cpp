#include "ui/ViewRotationPanel.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "core/MainWindow.h"
#include "core/ScreenPixels.h"
#include "platform/Dc.h"
#include "platform/Script.h"
#include "platform/Window.h"
#include "support/DialogTestScript.h"
#include "support/TestSupport.h"
#include "ui/Palettes.h"
#include "ui/Panels.h"
#include "ui/ViewTransform.h"

namespace zevo {
namespace {

namespace script = platform::script;
using test::ClickAt;
using test::UserStage;

// On the 1024 x 768 test screen: X1 336, X2 674, Y1 259, Y2 461; the pad from (551, 299)
// in 40 x 40 buttons, OK (551, 419)-(611, 459) and Esc (611, 419)-(671, 459); with
// projection buttons the panel starts at y 197 and they lie at x 342 + 83k, 77 wide,
// y 203 ... 257. The preview window's corner is (340, 263).
constexpr int kPadX = 551, kPadY = 299;
constexpr int kPreviewX = 340, kPreviewY = 263;

std::pair<int, int> PadButton(int i) {
    if (i == 10) return {581, 439};
    if (i == 11) return {641, 439};
    return {kPadX + 40 * ((i - 1) % 3) + 20, kPadY + 40 * ((i - 1) / 3) + 20};
}
UserStage Click(int i) {
    const auto [x, y] = PadButton(i);
    return ClickAt(x, y);
}
UserStage ClickProjection(int style) { return ClickAt(342 + 83 * (style - 1) + 38, 230); }

enum Pad { kLeftUp = 1, kUp, kRightUp, kLeft, kCentre, kRight, kLeftDown, kDown, kRightDown, kOk, kEsc };

class ViewRotationPanelTest : public test::ProgramFolderTest {
protected:
    void SetUp() override {
        ProgramFolderTest::SetUp();
        ResetPanels();
        test::SetUpDialogScreen();
    }
    // Runs the panel with the stages; the screen is back as it was afterwards.
    uint8_t Run(const std::vector<UserStage>& stages) {
        MouseButtons = 0;
        test::FillPattern();
        test::QueueStages(stages);
        uint8_t result = 0;
        RunViewRotationPanel(a, b, style, result, mode);
        test::FinishStages();
        EXPECT_EQ(test::StagesLeft(), 0u);
        EXPECT_FALSE(test::ChangedArea().any) << "the screen under the panel is put back";
        return result;
    }
    float a = 0, b = 0;
    int16_t style = 0;
    uint8_t mode = 0;
};

TEST_F(ViewRotationPanelTest, AngleStepsAreRoundedAndLimited) {
    const struct {
        const char* name;
        float a, b;
        int button;
        float expectedA, expectedB;
    } cases[] = {
        {"A stays at its lower limit", -89.99f, 30, kLeft, -89.99f, 30},  // -94.99 -> -95 -> -89.99
        {"B reaches its upper limit", 10, 85, kUp, 10, 89.99f},
        {"a fraction goes with the first step", 12.4f, 30, kRight, 17, 30},
        {"B stays at 0", 10, 0, kDown, 10, 0},
        {"both at once", 0, 45, kLeftDown, -5, 40},
        {"up and right", 88, 88, kRightUp, 89.99f, 89.99f},
        {"the centre button changes no angle", 12.4f, 0.5f, kCentre, 12.4f, 0.5f},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        a = c.a;
        b = c.b;
        EXPECT_EQ(Run({Click(c.button), Click(kOk)}), 2);
        EXPECT_FLOAT_EQ(a, c.expectedA);
        EXPECT_FLOAT_EQ(b, c.expectedB);
    }
}

TEST_F(ViewRotationPanelTest, CancelKeepsTheLastAngles) {
    const struct {
        const char* name;
        UserStage end;
    } cases[] = {
        {"Esc button", Click(kEsc)},
        {"right button", ClickAt(100, 100, script::Button::Right)},
        {"Esc key", test::Type(27)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        a = 0;
        b = 20;
        EXPECT_EQ(Run({Click(kRight), Click(kRight), Click(kUp), c.end}), 3);
        EXPECT_FLOAT_EQ(a, 10);
        EXPECT_FLOAT_EQ(b, 25);
    }
}

TEST_F(ViewRotationPanelTest, CentreButtonCyclesThePositionMode) {
    for (const auto& [clicks, expected] : std::vector<std::pair<int, uint8_t>>{{1, 1}, {3, 3}, {4, 0}, {6, 2}}) {
        mode = 0;
        std::vector<UserStage> stages(static_cast<size_t>(clicks), Click(kCentre));
        stages.push_back(Click(kOk));
        EXPECT_EQ(Run(stages), 2);
        EXPECT_EQ(mode, expected) << clicks;
    }
}

TEST_F(ViewRotationPanelTest, ProjectionButtonsOnlyWithAStyle) {
    test::TChangedArea area;
    style = 2;
    EXPECT_EQ(Run({test::Do([&] { area = test::ChangedArea(); }), ClickProjection(4), Click(kOk)}), 2);
    EXPECT_EQ(style, 4);
    EXPECT_EQ(area.y1, 197);
    // Without a style the panel is 62 pixels lower and the strip does not react.
    style = 0;
    EXPECT_EQ(Run({test::Do([&] { area = test::ChangedArea(); }), ClickProjection(4), Click(kOk)}), 2);
    EXPECT_EQ(style, 0);
    EXPECT_EQ(area.y1, 259);
    EXPECT_EQ(area.x1, 336);
}

TEST_F(ViewRotationPanelTest, PreviewShowsTheTopUnlessTiltedBeyondNinety) {
    // The middle of the block's top (or bottom) face with A = 0: x 102, and for B = 45
    // y 89, for B = 135 y 92, within the preview window.
    BuildDefaultPalette();
    const struct {
        float b;
        int y;
        uint32_t colour;  // palette entries 7 and 9
    } cases[] = {{45, 89, platform::MakeColour(159, 159, 159)}, {135, 92, platform::MakeColour(87, 87, 255)}};
    for (const auto& c : cases) {
        a = 0;
        b = c.b;
        uint32_t seen = 0;
        EXPECT_EQ(Run({test::Do([&] { seen = test::ScreenPixel(kPreviewX + 102, kPreviewY + c.y); }), Click(kOk)}),
                  2);
        EXPECT_EQ(seen, c.colour) << c.b;
    }
}

}  // namespace
}  // namespace zevo
