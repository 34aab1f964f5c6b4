#include "text/LayerChoicePanel.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "core/GeneralSettings.h"
#include "core/LayerVisibility.h"
#include "core/MainWindow.h"
#include "core/ParamStore.h"
#include "core/ScreenPixels.h"
#include "core/ToolRecord.h"
#include "core/VectorChannels.h"
#include "platform/Dc.h"
#include "platform/Script.h"
#include "platform/TextsDrawn.h"
#include "support/LaidOutTexts.h"
#include "support/LayerChoiceScreen.h"
#include "support/DialogTestScript.h"
#include "support/TestSupport.h"
#include "ui/CurrentLayer.h"
#include "ui/DialogLayout.h"
#include "ui/EntryFields.h"
#include "ui/Panels.h"
#include "ui/ParamForms.h"

namespace zevo {
namespace {

using test::ClickAt;
using test::Key;
using test::Type;
using test::UserStage;

constexpr uint8_t kEsc = 27;

// With MaxLayer 15 the columns hold 8 layers. A panel at the top right of the 1024 x 768
// screen: 592 wide from x 431 (648 from 375 in kind 1); kind 2 is centred.
constexpr int kRows = 8;
int ButtonX(int layer, int left = 431, int extra = 0) { return left + ((extra + 35) * (layer / kRows) + 2) * 8 + 100; }
int ButtonY(int layer, int top = 0) { return top + 20 * (layer % kRows) + 48 + 8; }
constexpr int kCentredLeft = 512 - 296;
constexpr int kCentredTop = 384 - (kRows * 20 + 63) / 2;

class LayerChoicePanelTest : public test::ProgramFolderTest {
protected:
    void SetUp() override {
        ProgramFolderTest::SetUp();
        test::SetUpLayerChoiceScreen();
    }
    void TearDown() override {
        ResetParamStore();
        ProgramFolderTest::TearDown();
    }
    bool Run(uint8_t kind, const std::vector<UserStage>& stages) {
        MouseButtons = 0;
        test::QueueStages(stages);
        const bool result = ChooseLayers(kind, flags);
        test::FinishStages();
        EXPECT_EQ(test::StagesLeft(), 0u);
        EXPECT_EQ(LayerChoicePanel, nullptr);
        return result;
    }
    uint8_t flags[kLayerFlagCount] = {};
};

TEST_F(LayerChoicePanelTest, ColumnsHoldHalfTheLayers) {
    EXPECT_EQ(LayerRowsPerColumn(15), 8);
    EXPECT_EQ(LayerRowsPerColumn(16), 9);
    EXPECT_EQ(LayerRowsPerColumn(50), 26);
    EXPECT_EQ(LayerRowsPerColumn(0), 1);
}

TEST_F(LayerChoicePanelTest, ChooseLayerGivesTheClickedLayerAndKeepsTheCurrentOne) {
    uint16_t layer = 5;
    test::QueueStages({ClickAt(ButtonX(12), ButtonY(12))});
    EXPECT_TRUE(ChooseLayer(layer));
    test::FinishStages();
    EXPECT_EQ(layer, 12);
    EXPECT_EQ(CurrentLayer, 3);
    // Cancelled with the right button: nothing chosen, the layer as given.
    test::QueueStages({ClickAt(ButtonX(1), ButtonY(1), platform::script::Button::Right)});
    EXPECT_FALSE(ChooseLayer(layer));
    test::FinishStages();
    EXPECT_EQ(layer, 12);
    EXPECT_EQ(CurrentLayer, 3);
}

TEST_F(LayerChoicePanelTest, KindZeroMakesAnotherLayerCurrentButNotTheCurrentOneAgain) {
    EXPECT_FALSE(Run(0, {ClickAt(ButtonX(3), ButtonY(3))}));
    EXPECT_EQ(CurrentLayer, 3);
    EXPECT_TRUE(Run(0, {ClickAt(ButtonX(9), ButtonY(9))}));
    EXPECT_EQ(CurrentLayer, 9);
}

TEST_F(LayerChoicePanelTest, KindTwoTogglesAndConfirmsOrCancelsWithTheCallersFlags) {
    flags[1] = 1;
    flags[50] = 7;  // bytes past the panel's layers pass through
    // Toggle layers 1 and 10, then F1.
    EXPECT_TRUE(Run(2, {ClickAt(ButtonX(1, kCentredLeft), ButtonY(1, kCentredTop)),
                        ClickAt(ButtonX(10, kCentredLeft), ButtonY(10, kCentredTop)), Key(platform::VK_F1)}));
    EXPECT_EQ(flags[1], 0);
    EXPECT_EQ(flags[10], 1);
    EXPECT_EQ(flags[50], 7);
    // Toggled, then a click outside the centred panel cancels: the flags as they were.
    EXPECT_FALSE(Run(2, {ClickAt(ButtonX(4, kCentredLeft), ButtonY(4, kCentredTop)), ClickAt(5, 700)}));
    EXPECT_EQ(flags[4], 0);
    EXPECT_EQ(flags[10], 1);
}

TEST_F(LayerChoicePanelTest, KindOneSecondButtonsToggleAtOnce) {
    // The second button of layer 2 right of its main button, then Esc.
    const int x = 375 + 2 * 8 + 282 + 10;
    EXPECT_TRUE(Run(1, {ClickAt(x, ButtonY(2)), Type(kEsc)}));
    EXPECT_EQ(flags[2], 1);
    EXPECT_FALSE(Run(1, {Type(kEsc)}));
    EXPECT_EQ(flags[2], 1);
}

// The output panels (kinds 7 and 8) say below their title that a coloured layer is output
// and a click switches it; the row is empty in the other kinds.
TEST_F(LayerChoicePanelTest, OutputPanelsExplainTheirColours) {
    // The black (text) pixels of the row below the title, x 447 ... 750, y 30 ... 45; the
    // panel face there is a light gradient.
    auto inked = [] {
        int count = 0;
        for (int y = 30; y < 46; ++y)
            for (int x = 447; x < 751; ++x) {
                const auto v = static_cast<uint32_t>(platform::GetPixelValue(DrawDC, x, y));
                count += (v & 0xFF) < 0x40 && ((v >> 8) & 0xFF) < 0x40 && ((v >> 16) & 0xFF) < 0x40 ? 1 : 0;
            }
        return count;
    };
    for (const auto& [kind, explained] : {std::pair{7, true}, std::pair{8, true}, std::pair{0, false}, std::pair{6, false}}) {
        SCOPED_TRACE(kind);
        int count = -1;
        Run(static_cast<uint8_t>(kind), {test::With([&] { count = inked(); }, Type(kEsc))});
        if (explained) EXPECT_GT(count, 100);
        else EXPECT_EQ(count, 0);
    }
}

// A layer button shows its number and tool name whole left of its record count, which
// stands at the button's right end.
TEST_F(LayerChoicePanelTest, LayerButtonsShowTheToolNameWholeAndTheCount) {
    std::vector<TToolRecord> tools = ReadToolTable();
    tools[4].Name = "Schaftfraeser 1,5 mm lang";
    WriteParamSection(kToolTableSection, tools.data(), kToolTableBytes);
    const std::string name4 = " 4 Schaftfraeser 1,5 mm lang";
    LayerRecordCount[4] = 5;
    LayerRecordCount[5] = 123456;
    test::LaidOutTexts told;
    std::string drawn;
    platform::script::SetTextDrawnWatcher([&](int, int, const std::string& text) { drawn += text + "|"; });
    Run(4, {Type(kEsc)});
    platform::script::SetTextDrawnWatcher({});
    const TDialogText* name = told.Find(name4);
    ASSERT_NE(name, nullptr) << name4;
    EXPECT_FALSE(IsClipped(*name));
    for (const char* count : {"|5|", "|123456|"}) EXPECT_NE(drawn.find(count), std::string::npos) << count;
}

TEST_F(LayerChoicePanelTest, FormsAndLayerPickingReachThePanelThroughTheirHooks) {
    RunLayerChoicePanelHook = [](uint8_t kind, uint8_t (&f)[kLayerFlagCount], int16_t lines, uint8_t length,
                                 ShortString<255>& text) { return RunLayerChoicePanel(kind, f, lines, text, length); };
    ChooseLayerHook = ChooseLayer;
    test::QueueStages({ClickAt(ButtonX(6), ButtonY(6))});
    EXPECT_TRUE(PickLayers(4));
    test::FinishStages();
    EXPECT_EQ(CurrentLayer, 6);
    uint16_t layer = 0;
    test::QueueStages({ClickAt(ButtonX(7), ButtonY(7))});
    EXPECT_TRUE(ChooseLayerHook(layer));
    test::FinishStages();
    EXPECT_EQ(layer, 7);
    EXPECT_EQ(CurrentLayer, 6);
}

}  // namespace
}  // namespace zevo
