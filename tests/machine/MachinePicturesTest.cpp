/*
 * Checks what the machine pictures put on the screen by reading pixels back. SetUp lays a known
 * pattern; a test then draws and compares the whole screen with an expected picture, asks whether
 * the pattern changed, or samples single points. Machine and Extents build the inputs, and the
 * shift by the zero point is checked as plain numbers. A picture has to be read before the pattern
 * is laid again or something else is drawn over it.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "core/MachineSections.h"
#include "core/Messages.h"
#include "core/NumberFormat.h"
#include "core/ScreenPixels.h"
#include "machine/MachineSummary.h"
#include "machine/TravelLimitCheck.h"
#include "support/DialogTestScript.h"
#include "support/TestSupport.h"
#include "support/VectorFiles.h"
#include "ui/Questions.h"
#include "ui/ViewTransform.h"

namespace zevo {
namespace {

class MachinePicturesTest : public test::ProgramFolderTest {
protected:
    void SetUp() override {
        ProgramFolderTest::SetUp();
        test::SetUpDialogScreen();
        test::FillPattern();
    }
    static std::vector<uint32_t> Screen() {
        std::vector<uint32_t> pixels;
        for (int y = 0; y < test::kScreenPixelsY; ++y)
            for (int x = 0; x < test::kScreenPixelsX; ++x) pixels.push_back(test::ScreenPixel(x, y));
        return pixels;
    }
    // Fields not set here are zero, so ZeroPoints[0] is (0, 0) without centring, which the
    // fallback from zero point 0 relies on. CurrentZeroPoint counts from 1: the value 2 selects
    // ZeroPoints[1].
    static TMachineRecord Machine(uint8_t type) {
        TMachineRecord m{};
        m.MachineType = type;
        m.SpindleTool = 3;
        m.ToolChanger = 'J';
        m.ToolLengthMode = 2;
        m.TravelX = 400;
        m.TravelY = 300;
        m.CurrentZeroPoint = 2;
        m.ZeroPoints[1].X = 10;
        m.ZeroPoints[1].Y = 20;
        m.ZeroPoints[1].CentreX = 'J';
        m.ZeroPoints[1].CentreY = 'N';
        return m;
    }
    static TExtentsPair Extents(float x1, float y1, float x2, float y2) {
        TExtentsPair e{};
        e.Min = TVectorRecord{1, x1, y1, 0};
        e.Max = TVectorRecord{5, x2, y2, 0};
        return e;
    }
};

TEST_F(MachinePicturesTest, TheSummaryListsTheMachineAndTheJob) {
    // The tool length mode is named whole ("Gespeichert" was shown as "Gespeich").
    const char* const modeNames[] = {"Messen", "ohne", "Gespeichert"};
    for (uint8_t mode = 1; mode <= 3; ++mode) {
        SCOPED_TRACE(modeNames[mode - 1]);
        test::FillPattern();
        const TJobSummary job{4, 1, 1234.5f, 2.25f};
        TMachineRecord machine = Machine(kMachineMimaki);
        machine.ToolLengthMode = mode;
        ShowMachineSummary(machine, job);
        const std::vector<uint32_t> shown = Screen();
        // The expected picture starts from a fresh pattern. Drawn over the first picture, it would
        // hide whatever the summary had put outside the expected area.
        test::FillPattern();
        TParameterSummary rows;
        rows[0] = {GetMessageText(kMsgSummarySpindleTool, -40), "3"};
        rows[1] = {GetMessageText(kMsgSummaryTools, -40), "4"};
        rows[2] = {GetMessageText(kMsgSummaryToolChanger, -40), GetMessageText(kMsgYes, 5)};
        rows[3] = {GetMessageText(kMsgSummaryToolLength, -40), modeNames[mode - 1]};
        rows[4] = {GetMessageText(kMsgSummarySpecialTools, -40), "1"};
        rows[5] = {GetMessageText(kMsgSummaryPathLength, -40), "1234.500"};
        rows[6] = {GetMessageText(kMsgSummaryMaxDepth, -40), "2.250"};
        ShowParameterSummary(rows);
        EXPECT_TRUE(Screen() == shown);
    }
}

TEST_F(MachinePicturesTest, NoSummaryForVhfGravographAndRoland3D) {
    for (uint8_t type : {kMachineVhf, kMachineGravograph, kMachineRoland3D}) {
        ShowMachineSummary(Machine(type), TJobSummary{});
        EXPECT_FALSE(test::ChangedArea().any) << static_cast<int>(type);
    }
}

TEST_F(MachinePicturesTest, TheZeroPointShiftsThePathAndMayCentreIt) {
    TMachineRecord m = Machine(kMachineMimaki);
    float dx = 0, dy = 0;
    TravelOffset(m, Extents(0, 0, 100, 50), dx, dy);
    // Centring takes off half the width of the path: 10 - 100 / 2 = -40. Y is not centred and
    // keeps its full 20.
    EXPECT_EQ(dx, 10 - 50);
    EXPECT_EQ(dy, 20);
    m.CurrentZeroPoint = 0;  // out of range: zero point 1 (0, 0, not centred)
    TravelOffset(m, Extents(0, 0, 100, 50), dx, dy);
    EXPECT_EQ(dx, 0);
    EXPECT_EQ(dy, 0);
}

TEST_F(MachinePicturesTest, ThePartOfThePathOutsideTheTravelStaysRed) {
    TMachineRecord m = Machine(kMachineMimaki);
    // Without centring and shift, path and machine coordinates are the same.
    m.ZeroPoints[1].CentreX = 'N';
    m.ZeroPoints[1].X = 0;
    m.ZeroPoints[1].Y = 0;
    // The path runs along y = 100 from x = 350 to 500 and crosses the travel limit at x = 400. The
    // extents reach from y = 50 to 150, which leaves area beside the line to sample.
    test::WriteRecordFile(Path("PATH.TMP"), {{11, 350, 100, 0}, {10, 500, 100, 0}});
    DrawTravelLimitCheck(Extents(350, 50, 500, 150), "PATH.TMP", m);
    EXPECT_LE(ViewMinX, 0);
    EXPECT_GE(ViewMaxX, 500);
    auto colourAt = [](float x, float y) {
        int16_t sx, sy;
        WorldToScreen(x, y, sx, sy);
        return test::ScreenPixel(sx, sy);
    };
    auto colourValue = [](uint16_t colour) {
        // Turns a colour number into a pixel value by painting a small block and reading it back.
        // This overwrites the picture there, so the three samples are taken first.
        SetFillStyle(1, colour);
        DrawRectangle(1000, 700, 1001, 701);
        return test::ScreenPixel(1000, 700);
    };
    const uint32_t inside = colourAt(370, 120), outside = colourAt(450, 120), path = colourAt(450, 100);
    EXPECT_EQ(inside, colourValue(10));
    EXPECT_EQ(outside, colourValue(12));
    EXPECT_EQ(path, colourValue(274));
}

}  // namespace
}  // namespace zevo
