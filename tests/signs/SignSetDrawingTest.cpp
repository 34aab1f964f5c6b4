// The numbered boxes of a laid-out sign: the lines of the sign text as light boxes, and
// labels only on boxes tall enough to carry them.
#include <gtest/gtest.h>

#include "core/MainWindow.h"
#include "core/Messages.h"
#include "core/ScreenLayout.h"
#include "platform/Dc.h"
#include "signs/SignSetLayouts.h"
#include "support/DialogTestScript.h"
#include "support/DrawingTestSupport.h"
#include "support/SignTextFiles.h"
#include "ui/ViewTransform.h"

namespace zevo {
namespace {

// Works on a plate of 100 x 100 that fills the view, so the tests can give places in sign
// coordinates and look up the pixel drawn there.
class SignSetDrawingTest : public test::DrawingFolderTest {
protected:
    void SetUp() override {
        DrawingFolderTest::SetUp();
        OpenMessageFile();
        test::SetUpDialogScreen();
        PlateRect = TWorldRect{};
        PlateRect.X2 = PlateRect.Y2 = 100;
        // Sets the transform that WorldPixel and the drawn boxes share. It has to follow the
        // plate's new size.
        SetViewWindow(PlateRect);
    }
    void TearDown() override {
        CloseMessageFile();
        DrawingFolderTest::TearDown();
    }
    static uint32_t WorldPixel(float x, float y) {
        int16_t sx = 0, sy = 0;
        WorldToScreen(x, y, sx, sy);
        return test::ScreenPixel(sx, sy);
    }
    static TWorldRect Box(float x1, float y1, float x2, float y2) {
        TWorldRect r;
        r.X1 = x1;
        r.Y1 = y1;
        r.X2 = x2;
        r.Y2 = y2;
        return r;
    }
};

TEST_F(SignSetDrawingTest, EveryLineBecomesALightBox) {
    TTextLine line = test::MakeSignLine(20, 50, "ABC");
    line.Kind = 'T';
    line.Width = 60;
    TTextLine hidden = test::MakeSignLine(20, 10, "XYZ", 51);
    hidden.Kind = 'T';
    test::WriteSignText({line, hidden});
    test::FillPattern();
    // Taken from the fill pattern before anything is drawn, at a place above the hidden line's
    // base at y 10. An unchanged pixel afterwards shows that no box was drawn there.
    const uint32_t before = WorldPixel(50, 15);
    ShowSignTextBoxes();
    EXPECT_EQ(WorldPixel(50, 55), platform::MakeColour(240, 235, 235));
    EXPECT_EQ(WorldPixel(50, 15), before) << "a line on a layer above 50 ends the boxes";
}

TEST_F(SignSetDrawingTest, OnlyBoxesTallerThanNinePixelsAreLabelled) {
    // Above 4 pixels per unit, the 30 units of the tall box below are more than 120 pixels, far
    // over the limit. It also rules out a division by zero in the next line.
    ASSERT_GT(ViewScaleY, 4.0f);
    const float low = 9.0f / ViewScaleY;  // 9 pixels
    test::FillPattern();
    // Exactly 9 pixels is still too low, so the limit itself belongs to the boxes without a label.
    DrawLineBoxLabel(1, Box(10, 10, 90, 10 + low), 'Z');
    EXPECT_FALSE(test::ChangedArea().any);
    DrawLineBoxLabel(1, Box(10, 10, 90, 40), 'Z');
    EXPECT_TRUE(test::ChangedArea().any);
    EXPECT_EQ(SignLineNumberText(7), "<007>");
}

}  // namespace
}  // namespace zevo
