#include "drawing/Measuring.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/ActiveObjects.h"
#include "core/GeneralSettings.h"
#include "core/MainWindow.h"
#include "core/Messages.h"
#include "core/ParamStore.h"
#include "core/ProgramState.h"
#include "core/ScreenPixels.h"
#include "core/VectorChannels.h"
#include "platform/Script.h"
#include "platform/Window.h"
#include "support/TestSupport.h"
#include "support/DialogTestScript.h"  // after TestSupport.h, which it uses
#include "support/VectorFiles.h"
#include "support/ViewScreen.h"
#include "ScriptedView.h"
#include "ui/CurrentLayer.h"
#include "ui/CursorTracking.h"
#include "ui/GraphicToolbar.h"
#include "ui/Markers.h"
#include "ui/StatusLine.h"
#include "ui/VectorDrawing.h"
#include "ui/Waits.h"

namespace zevo {
namespace {

namespace script = platform::script;
using script::Button;
using test::ScreenXOf;
using test::ScreenYOf;
using test::GrabGraphicArea;
using test::ScriptClick;
using test::ScriptMove;

TVectorRecord R(uint8_t o, float x, float y, float z = 0.0f) { return TVectorRecord{o, x, y, z}; }
TVectorRecord2D P(float x, float y) { return TVectorRecord2D{0, x, y}; }


// Commands 600 and 606 first show the layers with their directions; the view as it is
// then is what they leave behind.
std::vector<uint32_t> GrabWithLayerDirections() {
    for (int n = 0; n <= MaxLayer; ++n) DrawFileDirections(LayerFileName(n), false);
    return GrabGraphicArea();
}
// The text cells of the status line from column 1 of the row, over length cells.
std::vector<uint32_t> StatusCells(int16_t row, size_t length) {
    std::vector<uint32_t> pixels;
    for (int y = 16 * row + 4; y <= 16 * row + 15; ++y)
        for (int x = 8; x < 8 + 8 * static_cast<int>(length); ++x) pixels.push_back(test::ScreenPixel(x, y));
    return pixels;
}

// True when the row shows exactly the text as a readout writes it (the cells are written
// again with the same text, so the screen stays as it was).
bool StatusRowReads(int16_t row, const std::string& text) {
    const std::vector<uint32_t> shown = StatusCells(row, text.size());
    WriteTextAt(1, row, text, 261, 274, false);
    return StatusCells(row, text.size()) == shown;
}

// The plate of the picking screen (0, 0) ... (100, 353.5) at 2 pixels per mm with a
// pattern behind it, the layer files 0 ... 4, and a status line beside the toolbar.
class MeasuringTest : public test::ScriptedViewTest {
protected:
    void SetUp() override {
        ScriptedViewTest::SetUp();
        test::FillPattern();
    }
    static void SetReference(float x, float y) {
        TGeneralSettings s{};
        ReadParamSection(kGeneralSection, &s, sizeof s);
        s.MeasureRefX = x;
        s.MeasureRefY = y;
        WriteParamSection(kGeneralSection, &s, sizeof s);
    }
    static float ReferenceX() {
        TGeneralSettings s{};
        ReadParamSection(kGeneralSection, &s, sizeof s);
        return s.MeasureRefX;
    }
    static float ReferenceY() {
        TGeneralSettings s{};
        ReadParamSection(kGeneralSection, &s, sizeof s);
        return s.MeasureRefY;
    }
};

TEST(DistanceReadoutTest, ReadsDistancesAndTheAngleFromTheFirstPoint) {
    struct Case {
        TVectorRecord2D from, to;
        const char* text;
    };
    const Case cases[] = {
        {P(0, 0), P(3, 4), "dx=3.0000 dy=4.0000 R=5.0000 Wi=53.1301"},
        {P(0, 0), P(-1, -1), "dx=-1.0000 dy=-1.0000 R=1.4142 Wi=225.0000"},
        {P(5, 5), P(5, 9), "dx=0.0000 dy=4.0000 R=4.0000 Wi=90.0000"},
        {P(5, 5), P(5, 1), "dx=0.0000 dy=-4.0000 R=4.0000 Wi=-90.0000"},
        {P(2, 2), P(2, 2), "dx=0.0000 dy=0.0000 R=0.0000 Wi=90.0000"},
        {P(1, 0), P(-1, 0), "dx=-2.0000 dy=0.0000 R=2.0000 Wi=180.0000"},
        {P(0, 0), P(1, -1), "dx=1.0000 dy=-1.0000 R=1.4142 Wi=-45.0000"},
        {P(0, 0), P(-1, 1), "dx=-1.0000 dy=1.0000 R=1.4142 Wi=135.0000"},
    };
    for (const Case& c : cases) EXPECT_EQ(FormatDistanceReadout(c.from, c.to), c.text);
}

TEST_F(MeasuringTest, ThePlatePositionGivesNegativeDistancesLeftOfThePlate) {
    std::string line1, line2;
    FormatPlatePosition(R(10, -10, 30, 2), TWorldRect{0, 0.0f, 0.0f, 0, 100.0f, 353.5f}, line1, line2);
    EXPECT_EQ(line1, "X =-10.0000  Y =30.0000  Z =2.0000");
    const auto label = [](int16_t n) { return TrimLeading(GetMessageText(n, 3)); };
    EXPECT_EQ(line2, label(2873) + "=-10.0000 " + label(2874) + "=30.0000 " + label(2875) + "=110.0000 " +
                         label(2876) + "=323.5000");
}

// Points on a vertical line: the clicks lie beside the layer's points and are pulled onto
// them; the readout shows while the command waits, and its marks go again.
TEST_F(MeasuringTest, TwoPointsOnAVerticalReadNinetyDegreesUpAndMinusNinetyDown) {
    test::WriteRecordFile(Path("Layer1.TMP"), {R(11, 10, 20), R(10, 10, 50)});
    struct Case {
        float x1, y1, x2, y2;
        const char* text;
    };
    const Case cases[] = {
        {11, 21, 9, 49, "dx=0.0000 dy=30.0000 R=30.0000 Wi=90.0000"},
        {9, 49, 11, 21, "dx=0.0000 dy=-30.0000 R=30.0000 Wi=-90.0000"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        const std::vector<uint32_t> before = GrabWithLayerDirections();
        ScriptClick(c.x1, c.y1);
        ScriptClick(c.x2, c.y2);
        const std::string text = c.text;
        script::Check([text, before] {
            EXPECT_TRUE(StatusRowReads(2, text));
            EXPECT_NE(GrabGraphicArea(), before) << "the points are marked";
        });
        ScriptClick(50, 100);
        DrawDimensions(12);
        EXPECT_EQ(GrabGraphicArea(), before);
        EXPECT_TRUE(script::BoxesShown().empty());
    }
}

TEST_F(MeasuringTest, ACancelledSecondPointTakesTheFirstMarkOff) {
    test::WriteRecordFile(Path("Layer0.TMP"), {R(11, 10, 20), R(10, 10, 50)});
    const std::vector<uint32_t> before = GrabWithLayerDirections();
    ScriptClick(10, 20);
    ScriptClick(30, 30, Button::Right);
    DrawDimensions(12);
    EXPECT_EQ(GrabGraphicArea(), before);
}

TEST_F(MeasuringTest, WithoutDataInAnyLayerOnlyTheErrorIsShown) {
    const std::vector<uint32_t> before = GrabGraphicArea();
    script::PushBoxAnswer(1);
    DrawDimensions(13);
    ASSERT_EQ(script::BoxesShown().size(), 1u);
    EXPECT_EQ(script::BoxesShown()[0].text, GetMessageText(42, -39));
    EXPECT_EQ(GrabGraphicArea(), before);
}

// The plate outline stays; the cross lines and the mark through the point go again.
TEST_F(MeasuringTest, ThePlatePositionOfAPointLeftOfThePlateShowsItsReadout) {
    test::WriteRecordFile(Path("Layer0.TMP"), {R(11, -1, 30, 2)});
    SetDrawMode(13, 12);
    DrawWorldRect(PlateRect);
    const std::vector<uint32_t> before = GrabWithLayerDirections();
    std::string line1, line2;
    FormatPlatePosition(R(11, -1, 30, 2), PlateRect, line1, line2);
    ASSERT_LT(GetLabelTextWidth(line2), StatusLineEnd - 2) << "the readout fits the status line";
    ScriptClick(-1.5f, 31);
    script::Check([&] {
        EXPECT_TRUE(StatusRowReads(1, line1));
        EXPECT_TRUE(StatusRowReads(2, line2));
        EXPECT_NE(GrabGraphicArea(), before) << "the cross lines are shown";
    });
    ScriptClick(50, 100);
    DrawDimensions(13);
    EXPECT_EQ(GrabGraphicArea(), before);
}

// The first run moves the reference from (10, 20) to a click at (30, 20); the second run
// starts from there. Each leaves the view as it found it.
TEST_F(MeasuringTest, ASecondRunStartsFromTheLastReferenceOfTheFirst) {
    SetReference(10, 20);
    const std::vector<uint32_t> before = GrabGraphicArea();
    ScriptMove(30, 20);
    script::Check([] { EXPECT_TRUE(StatusRowReads(2, "dx=20.0000 dy=0.0000 R=20.0000 Wi=0.0000")); });
    ScriptClick(30, 20);
    ScriptMove(30, 25);
    script::Check([] { EXPECT_TRUE(StatusRowReads(2, "dx=0.0000 dy=5.0000 R=5.0000 Wi=90.0000")); });
    ScriptClick(30, 25, Button::Right);
    MeasureDistance();
    EXPECT_EQ(ReferenceX(), 30.0f);
    EXPECT_EQ(ReferenceY(), 20.0f);
    EXPECT_EQ(GrabGraphicArea(), before);

    ScriptMove(40, 20);
    script::Check([] { EXPECT_TRUE(StatusRowReads(2, "dx=10.0000 dy=0.0000 R=10.0000 Wi=0.0000")); });
    ScriptClick(40, 20, Button::Right);
    MeasureDistance();
    EXPECT_EQ(ReferenceX(), 30.0f);
    EXPECT_EQ(GrabGraphicArea(), before);
}

TEST_F(MeasuringTest, AShiftClickTakesTheNearestPointOfTheCurrentLayer) {
    test::WriteRecordFile(Path("Layer0.TMP"), {R(11, 50, 60), R(10, 70, 60)});
    SetReference(10, 20);
    script::Click(Button::Left, ScreenXOf(48), ScreenYOf(62), platform::MK_SHIFT);
    ScriptClick(48, 62, Button::Right);
    MeasureDistance();
    EXPECT_EQ(ReferenceX(), 50.0f);
    EXPECT_EQ(ReferenceY(), 60.0f);
}

// A long readout followed by a short one: the cells the long one used are blank.
TEST_F(MeasuringTest, AShortReadoutLeavesNothingOfALongerOneBefore) {
    SetReference(10, 20);
    ScriptMove(50, 50);
    const std::string longer = FormatDistanceReadout(P(10, 20), P(90, 300));
    const std::string shorter = FormatDistanceReadout(P(10, 20), P(10, 20));
    ASSERT_LT(shorter.size(), longer.size());
    ScriptMove(90, 300);
    ScriptMove(10, 20);
    script::Check([&] {
        EXPECT_TRUE(StatusRowReads(2, shorter));
        const std::vector<uint32_t> rest = StatusCells(2, longer.size());
        std::vector<uint32_t> tail;
        for (int y = 0; y < 12; ++y)
            for (size_t x = 8 * shorter.size(); x < 8 * longer.size(); ++x) tail.push_back(rest[y * 8 * longer.size() + x]);
        for (uint32_t pixel : tail) EXPECT_EQ(pixel, tail.front()) << "no characters stay";
    });
    ScriptClick(10, 20, Button::Right);
    MeasureDistance();
}

}  // namespace
}  // namespace zevo
