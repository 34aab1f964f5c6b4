#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "core/ScreenPixels.h"
#include "core/MachiningSections.h"
#include "core/MainWindow.h"
#include "core/ParamStore.h"
#include "core/ProgramState.h"
#include "core/VectorChannels.h"
#include "platform/Dc.h"
#include "platform/Script.h"
#include "support/TestSupport.h"
#include "support/DialogTestScript.h"  // after TestSupport.h, which it uses
#include "support/VectorFiles.h"
#include "ui/HeightLevels.h"
#include "ui/Panels.h"
#include "ui/ViewTransform.h"

namespace zevo {
namespace {

namespace script = platform::script;
using test::ClickAt;
using test::QueueStages;

TVectorRecord R(uint8_t o, float x, float y, float z = 0.0f) { return TVectorRecord{o, x, y, z}; }

// The panel on the 1024 x 768 test screen: X1 871, Y1 80; control 1's buttons and field
// from y 171 to 196, control 2's from 219 to 244.
constexpr int kPlus1X = 1005, kMinus1X = 889, kField1X = 947, kControl1Y = 183;
constexpr int kPlus2X = 1005, kMinus2X = 889, kControl2Y = 231;
constexpr int kOkX = 985, kOkY = 95;

class HeightLevelsTest : public test::ProgramFolderTest {
protected:
    void SetUp() override {
        ProgramFolderTest::SetUp();
        LoadParamStore();
        test::SetUpDialogScreen();
        script::SetDeliverOnWait(true);
        script::MoveMouse(500, 700);
        PlateRect = TWorldRect{0, 0.0f, 0.0f, 0, 100.0f, 60.0f};
        SetViewWindow(PlateRect);
    }
    static uint32_t PaletteColour(int n) {
        const TPaletteEntry& e = LogPalette->entries[n];
        return platform::MakeColour(e.red, e.green, e.blue);
    }
    static uint32_t At(float x, float y) {
        int16_t sx = 0, sy = 0;
        WorldToScreen(x, y, sx, sy);
        return test::ScreenPixel(sx, sy);
    }
    // Shows the given work layers (n = 0 ... 15), drawn from 0 up.
    static void ShowWorkLayers(std::initializer_list<int> layers) {
        TSpecialCuttingParams s{};
        ReadParamSection(kSpecialCuttingSection, &s, sizeof s);
        std::memset(s.Bytes54, 0, sizeof s.Bytes54);
        s.Bytes52[1] = 0;
        for (int n : layers) s.Bytes54[n] = 1;
        WriteParamSection(kSpecialCuttingSection, &s, sizeof s);
    }
    // The screen under the panel (and its save-under margin) shows the pattern again. (The
    // pointer tracking marks the rulers meanwhile.)
    static bool PanelAreaUntouched() {
        for (int y = 78; y <= 256; ++y)
            for (int x = 869; x < test::kScreenPixelsX; ++x)
                if (test::ScreenPixel(x, y) != test::PatternColour(x, y)) return false;
        return true;
    }
    // Runs the panel with the stages; gives the exit code.
    static uint8_t Edit(float& level1, float& level2, const std::vector<test::UserStage>& stages) {
        QueueStages(stages);
        uint8_t exitCode = 0;
        EditHeightLevels(level1, level2, 0, 5, 12, 9, exitCode);
        test::FinishStages();
        return exitCode;
    }
};

TEST_F(HeightLevelsTest, LinesAreColouredByBandAndPointsAfterAToolHeaderTakeItsDepth) {
    test::WriteRecordFile(Path("Ebenen.TMP"), {R(11, 10, 10, 0), R(12, 90, 10, 4),                 // 0 up to 4
                                               R(156, 0, 2), R(11, 10, 30), R(10, 90, 30),         // at depth 2
                                               R(11, 10, 50), R(12, 30, 50, 5), R(10, 90, 50)});  // 2D after 3D
    DrawFileByLevels(WorkFolder + "Ebenen.TMP", 1, 3, 9, 10, 7);
    EXPECT_EQ(At(20, 10), PaletteColour(9));
    EXPECT_EQ(At(50, 10), PaletteColour(10));
    EXPECT_EQ(At(80, 10), PaletteColour(7));
    EXPECT_EQ(At(50, 30), PaletteColour(10));
    EXPECT_EQ(At(60, 50), PaletteColour(10));

    // One record, or no file: nothing is drawn.
    test::FillPattern();
    test::WriteRecordFile(Path("Eins.TMP"), {R(12, 10, 10, 9)});
    DrawFileByLevels(WorkFolder + "Eins.TMP", 1, 3, 9, 10, 7);
    DrawFileByLevels(WorkFolder + "Fehlt.TMP", 1, 3, 9, 10, 7);
    EXPECT_FALSE(test::ChangedArea().any);
}

TEST_F(HeightLevelsTest, TheQuickModeHighlightsTheTopOfEachWorkLayer) {
    ShowWorkLayers({1, 2});
    // Each climbs to its top and runs along it.
    test::WriteRecordFile(Path("WLayer1.TMP"), {R(11, 10, 10, 0), R(12, 50, 10, 5), R(12, 90, 10, 5)});
    test::WriteRecordFile(Path("WLayer2.TMP"), {R(11, 10, 40, 0), R(12, 50, 40, 1), R(12, 90, 40, 1)});
    test::WriteRecordFile(Path("WLayer3.TMP"), {R(11, 10, 20, 0), R(12, 90, 20, 1)});  // not shown
    test::WriteRecordFile(Path("VekARH0.TMP"), {R(11, 5, 55), R(10, 95, 55)});
    HeightLevelsCommand(0);
    EXPECT_EQ(At(30, 10), PaletteColour(9));
    EXPECT_EQ(At(70, 10), PaletteColour(7));
    EXPECT_EQ(At(30, 40), PaletteColour(9));
    EXPECT_EQ(At(70, 40), PaletteColour(7));
    EXPECT_NE(At(50, 20), PaletteColour(9));
    EXPECT_EQ(At(50, 55), PaletteColour(8));

    // The file version: colours 12 and 9, without the workspace file.
    test::WriteRecordFile(Path("VekAR1.TMP"), {R(11, 10, 30, 0), R(12, 50, 30, 5), R(12, 90, 30, 5)});
    HeightLevelsOfFile(WorkFolder + "VekAR1.TMP", 0);
    EXPECT_EQ(At(30, 30), PaletteColour(12));
    EXPECT_EQ(At(70, 30), PaletteColour(9));
    EXPECT_NE(At(50, 55), PaletteColour(8));
}

TEST_F(HeightLevelsTest, SteppingStopsAtTheOtherLevel) {
    float level1 = 2.0f, level2 = 2.2f;
    EXPECT_EQ(Edit(level1, level2,
                   {ClickAt(kPlus1X, kControl1Y), ClickAt(kPlus1X, kControl1Y), ClickAt(kPlus1X, kControl1Y),
                    ClickAt(kOkX, kOkY)}),
              2);
    EXPECT_EQ(level1, 2.2f);
    EXPECT_EQ(level2, 2.2f);

    level1 = 1.0f;
    level2 = 1.15f;
    EXPECT_EQ(Edit(level1, level2, {ClickAt(kMinus2X, kControl2Y), ClickAt(kMinus2X, kControl2Y), ClickAt(kOkX, kOkY)}),
              2);
    EXPECT_EQ(level1, 1.0f);
    EXPECT_EQ(level2, 1.0f);

    // Within the limits a step is 0.1 each way.
    level1 = 1.0f;
    level2 = 4.0f;
    EXPECT_EQ(Edit(level1, level2, {ClickAt(kMinus1X, kControl1Y), ClickAt(kPlus2X, kControl2Y), ClickAt(kOkX, kOkY)}),
              2);
    EXPECT_FLOAT_EQ(level1, 0.9f);
    EXPECT_FLOAT_EQ(level2, 4.1f);
}

TEST_F(HeightLevelsTest, ATypedLevelAndTheRightButtonThatCancels) {
    float level1 = 1.0f, level2 = 4.0f;
    EXPECT_EQ(Edit(level1, level2,
                   {ClickAt(kField1X, kControl1Y), test::Type('2'), test::Type('.'), test::Type('5'),
                    test::Type('\r'), ClickAt(kOkX, kOkY)}),
              2);
    EXPECT_EQ(level1, 2.5f);

    level1 = 1.0f;
    EXPECT_EQ(Edit(level1, level2, {ClickAt(kPlus1X, kControl1Y), ClickAt(400, 400, script::Button::Right)}), 3);
    EXPECT_EQ(level1, 1.0f);
    EXPECT_EQ(level2, 4.0f);
    EXPECT_TRUE(PanelAreaUntouched());  // the panel has put the screen back
}

TEST_F(HeightLevelsTest, ACancelledPanelLeavesTheViewAsItWas) {
    test::WriteRecordFile(Path("VekAR1.TMP"), {R(11, 10, 30, 0), R(12, 90, 30, 5)});
    QueueStages({ClickAt(400, 400, script::Button::Right)});
    HeightLevelsOfFile(WorkFolder + "VekAR1.TMP", 1);
    test::FinishStages();
    EXPECT_TRUE(PanelAreaUntouched());
    EXPECT_NE(At(30, 30), PaletteColour(12));  // not drawn

    // OK with the levels it starts at: half the top and the top.
    QueueStages({ClickAt(kOkX, kOkY)});
    HeightLevelsOfFile(WorkFolder + "VekAR1.TMP", 1);
    test::FinishStages();
    EXPECT_EQ(At(20, 30), PaletteColour(12));
    EXPECT_EQ(At(70, 30), PaletteColour(10));
}

}  // namespace
}  // namespace zevo
