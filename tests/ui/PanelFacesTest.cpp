/*
 * Checks the drawing routines for panel surfaces pixel by pixel: colour ramps, raised and etched
 * edges, field frames, separators, face styles and caption bars. A test starts from a window of
 * 1024 x 768 whose DrawDC holds one background colour, draws with fixed coordinates and reads
 * single pixels back. As nothing but the routines under test draws there, a pixel that still has
 * the background colour shows that the routine left it alone. Where several variants are drawn
 * over the same place, DrawDC is cleared between them, so that leftovers of one cannot meet the
 * checks of the next.
 */
#include <gtest/gtest.h>

#include <string>

#include "core/MainWindow.h"
#include "core/ScreenPixels.h"
#include "platform/Dc.h"
#include "platform/Window.h"
#include "support/TestSupport.h"
#include "ui/PanelFaces.h"

namespace zevo {
namespace {

// Nearly black, yet different from kBlack, so that an edge drawn in black can be told from a pixel
// that was not drawn at all.
constexpr uint32_t kBackground = platform::MakeColour(1, 2, 3);
// Black and white are the same number in either channel order and can be written as literals;
// other colours go through MakeColour or a named constant.
constexpr uint32_t kBlack = 0x000000;
constexpr uint32_t kWhite = 0xFFFFFF;

class PanelFacesTest : public test::ProgramFolderTest {
protected:
    void SetUp() override {
        ProgramFolderTest::SetUp();
        test::OpenTestWindow(1024, 768);
        // ScreenWidth and ScreenHeight hold the last valid column and row, not the counts, hence
        // 1023 and 767.
        ScreenWidth = 1023;
        ScreenHeight = 767;
        platform::ClearDc(DrawDC, kBackground);
    }

    uint32_t Pixel(int x, int y) { return platform::GetPixelValue(DrawDC, x, y); }
};

// ---- Ramps ------------------------------------------------------------------------------------

TEST_F(PanelFacesTest, ShadedBandRunsFromDarkBlueAtItsStartAndCoversBothEndRows) {
    DrawShadedBand(0, 10, 100, 20);
    EXPECT_EQ(Pixel(0, 10), platform::MakeColour(10, 36, 106));
    // Each channel moves towards 255 by a share s that reaches 0.65 in the last column: 106 + 0.65
    // * 149 = 202.85, rounded to 203. Both corners given to the call belong to the band, so column
    // 100 and row 20 are drawn.
    EXPECT_EQ(Pixel(100, 20), platform::MakeColour(169, 178, 203));
    // Column 50: s = 0.325: 10 + 79.625, 36 + 71.175, 106 + 48.425.
    EXPECT_EQ(Pixel(50, 15), platform::MakeColour(90, 107, 154));
    // The direct neighbours above, below and to the right fix the extent of the band.
    EXPECT_EQ(Pixel(0, 9), kBackground);
    EXPECT_EQ(Pixel(0, 21), kBackground);
    EXPECT_EQ(Pixel(101, 15), kBackground);
}

TEST_F(PanelFacesTest, BandsDrawNothingWhenTheirEndLiesLeftOfTheirStart) {
    DrawShadedBand(50, 10, 49, 20);
    DrawRedBand(50, 30, 40, 40);
    // The scanned area surrounds both bands with a margin of two pixels, so a band drawn with its
    // ends swapped would be found as well.
    for (int x = 38; x <= 52; ++x)
        for (int y = 8; y <= 42; ++y) ASSERT_EQ(Pixel(x, y), kBackground) << x << "," << y;
}

// The shaded face multiplies its base (70, 130, 255) by the brightness first, 70 * 1.2 = 84, and
// then moves each channel towards 255 by the fade: 84 + 0.3 * 171 = 135.3, drawn as 135.
TEST_F(PanelFacesTest, RampEndsAndDirections) {
    struct Case {
        const char* what;
        // A plain function pointer, so the lambdas can capture nothing and each case carries its
        // own coordinates.
        void (*draw)();
        // The column to read. Ramps given with the larger x first run from right to left, and
        // their start colour is then found at that larger x.
        int x;
        uint32_t expected;
    } cases[] = {
        {"red band start", [] { DrawRedBand(0, 0, 100, 5); }, 0, platform::MakeColour(255, 36, 10)},
        {"red band end", [] { DrawRedBand(0, 0, 100, 5); }, 100, platform::MakeColour(255, 178, 169)},
        {"colour ramp blue at xa", [] { DrawColourRamp(60, 0, 0, 5); }, 60, platform::MakeColour(60, 110, 255)},
        {"colour ramp white at xb", [] { DrawColourRamp(60, 0, 0, 5); }, 0, kWhite},
        // Brightness 1.2 limits blue to 255; fade 0.3 at the far end: 84 + 51.3, 156 + 29.7.
        {"shaded face base", [] { DrawShadedFace(0, 0, 100, 5, 1.2f, 0.3f); }, 0, platform::MakeColour(84, 156, 255)},
        {"shaded face end", [] { DrawShadedFace(0, 0, 100, 5, 1.2f, 0.3f); }, 100, platform::MakeColour(135, 186, 255)},
        {"shaded face darkest at xa on the right", [] { DrawShadedFace(100, 0, 0, 5, 1.0f, 0.85f); }, 100,
         platform::MakeColour(70, 130, 255)},
    };
    for (const Case& c : cases) {
        // The cases draw over the same columns, so a case that drew nothing would otherwise be
        // judged by the picture of the one before.
        platform::ClearDc(DrawDC, kBackground);
        c.draw();
        EXPECT_EQ(Pixel(c.x, 3), c.expected) << c.what;
    }
}

// ---- Edges ------------------------------------------------------------------------------------

TEST_F(PanelFacesTest, RaisedEdgeLeavesOutTheEndPointOfEachPolyline) {
    // Three polylines lie inside each other: black and dark along the bottom and the right side,
    // white along the top and the left side. A polyline does not draw its last point, which leaves
    // one background pixel at its end.
    DrawRaisedEdge(10, 10, 50, 40);
    EXPECT_EQ(Pixel(10, 40), kBlack);
    EXPECT_EQ(Pixel(50, 40), kBlack);
    EXPECT_EQ(Pixel(50, 11), kBlack);
    EXPECT_EQ(Pixel(50, 10), kBackground);  // the end of the black line
    EXPECT_EQ(Pixel(48, 39), kDarkEdgeColour);
    EXPECT_EQ(Pixel(49, 12), kDarkEdgeColour);
    EXPECT_EQ(Pixel(49, 11), kBackground);
    EXPECT_EQ(Pixel(48, 11), kWhite);
    EXPECT_EQ(Pixel(11, 11), kWhite);
    EXPECT_EQ(Pixel(11, 37), kWhite);
    EXPECT_EQ(Pixel(11, 38), kBackground);
    // The outer top-left corner belongs to none of the three lines.
    EXPECT_EQ(Pixel(10, 10), kBackground);
}

TEST_F(PanelFacesTest, TextFieldFrameFramesItsCharacterCells) {
    // Column and row count character cells of 8 x 16 pixels: column 2 starts at 16, and ten cells
    // end at 16 + 80 = 96. Two pixels more on either side give 14 and 98. Row 3 starts at 48.
    DrawTextFieldFrame(2, 3, 10);  // the field (14, 50)-(98, 65)
    EXPECT_EQ(Pixel(14, 50), kDarkEdgeColour);
    EXPECT_EQ(Pixel(97, 64), kDarkEdgeColour);
    EXPECT_EQ(Pixel(15, 51), kBlack);
    EXPECT_EQ(Pixel(14, 65), kLightEdgeColour);
    EXPECT_EQ(Pixel(98, 51), kLightEdgeColour);
    EXPECT_EQ(Pixel(98, 50), kWhite);  // the light edge leaves out its end point
    EXPECT_EQ(Pixel(50, 58), kWhite);
    EXPECT_EQ(Pixel(13, 50), kBackground);
    EXPECT_EQ(Pixel(14, 49), kBackground);
    EXPECT_EQ(Pixel(99, 65), kBackground);
    EXPECT_EQ(Pixel(98, 66), kBackground);
}

TEST_F(PanelFacesTest, FieldFrameBorderAddsAnEtchedEdgeOutsideTheField) {
    // The last argument is the distance of the extra edge from the field: 100 - 2 = 98 at the top
    // left and 150 + 2 = 152 at the bottom. Zero leaves the edge out.
    DrawFieldFrame(100, 100, 200, 150, 2);
    EXPECT_EQ(Pixel(98, 98), kDarkEdgeColour);
    EXPECT_EQ(Pixel(98, 152), kLightEdgeColour);
    EXPECT_EQ(Pixel(99, 99), kLightEdgeColour);
    EXPECT_EQ(Pixel(97, 97), kBackground);

    // Without this clear the border pixels of the first frame would still be there and the check
    // for distance 0 would fail.
    platform::ClearDc(DrawDC, kBackground);
    DrawFieldFrame(100, 100, 200, 150, 0);
    EXPECT_EQ(Pixel(98, 98), kBackground);
    EXPECT_EQ(Pixel(99, 99), kBackground);
}

TEST_F(PanelFacesTest, SeparatorsAreBlackWithAWhiteShadow) {
    // The end coordinate is not drawn: the black line covers columns 10 to 59. Its shadow is the
    // same line moved by one pixel right and down, columns 11 to 60 of row 21.
    DrawSeparatorLine(10, 20, 60);
    EXPECT_EQ(Pixel(10, 20), kBlack);
    EXPECT_EQ(Pixel(59, 20), kBlack);
    EXPECT_EQ(Pixel(60, 20), kBackground);
    EXPECT_EQ(Pixel(11, 21), kWhite);
    EXPECT_EQ(Pixel(60, 21), kWhite);
    EXPECT_EQ(Pixel(10, 21), kBackground);

    // Here the shadow lies to the left of the line and one row lower, so it covers rows 11 to 60
    // of column 199.
    DrawVerticalSeparator(200, 10, 60);
    EXPECT_EQ(Pixel(200, 10), kBlack);
    EXPECT_EQ(Pixel(200, 59), kBlack);
    EXPECT_EQ(Pixel(200, 60), kBackground);
    EXPECT_EQ(Pixel(199, 11), kWhite);
    EXPECT_EQ(Pixel(199, 60), kWhite);
    EXPECT_EQ(Pixel(199, 10), kBackground);
}

TEST_F(PanelFacesTest, InsetBoxIsLightYellowInsideASunkenEdge) {
    DrawInsetBox(10, 10, 60, 40);
    EXPECT_EQ(Pixel(35, 25), kInsetBoxColour);
    EXPECT_EQ(Pixel(11, 11), kDarkEdgeColour);
    // For the outer ring it is only required that something was drawn; (61, 41) then shows that
    // the box ends there.
    EXPECT_NE(Pixel(10, 10), kBackground);
    EXPECT_NE(Pixel(60, 40), kBackground);
    EXPECT_EQ(Pixel(61, 41), kBackground);
}

// ---- Faces and caption bars -------------------------------------------------------------------

TEST_F(PanelFacesTest, FaceStylesFillTheInside) {
    struct Case {
        int style;
        uint32_t inside;
    } cases[] = {
        {0, platform::MakeColour(210, 210, 255)}, {1, kGreyFaceColour}, {4, platform::MakeColour(220, 220, 220)},
        {5, platform::MakeColour(220, 220, 220)}, {6, kWhite},          {13, kBackground},
        {-1, kBackground},
    };
    for (const Case& c : cases) {
        platform::ClearDc(DrawDC, kBackground);
        // Styles 13 and -1 fill nothing, but the raised edge is drawn for them too, so the edge
        // does not depend on the fill.
        DrawPanelFace(100, 100, 300, 200, "", c.style);
        EXPECT_EQ(Pixel(200, 150), c.inside) << "style " << c.style;
        EXPECT_EQ(Pixel(100, 200), kBlack) << "the raised edge of style " << c.style;
        EXPECT_EQ(Pixel(101, 101), kWhite) << "the raised edge of style " << c.style;
    }
}

TEST_F(PanelFacesTest, RampStylesRunTheirWayAndShadedStylesAreDarkestOnTheirSide) {
    // Turns the low byte of a pixel into a measure that is 0 for white and grows as the byte
    // falls, so the bluer end of a ramp gives the larger number.
    const auto blueness = [this](int x) { return 255 - static_cast<int>(Pixel(x, 150) & 0xFF); };
    struct Case {
        int style;
        bool bluerOnTheLeft;
    } cases[] = {{2, true}, {3, false}, {7, true}, {8, false}, {9, true}, {10, false}, {11, true}, {12, false}};
    for (const Case& c : cases) {
        platform::ClearDc(DrawDC, kBackground);
        DrawPanelFace(100, 100, 300, 200, "", c.style);
        // Columns 110 and 290 lie ten pixels inside the panel, clear of the edge lines.
        EXPECT_EQ(blueness(110) > blueness(290), c.bluerOnTheLeft) << "style " << c.style;
    }
}

TEST_F(PanelFacesTest, CaptionBarsByTheCaptionsFirstCharacter) {
    DrawPanelFace(100, 100, 300, 200, "", 0);
    EXPECT_EQ(Pixel(104, 110), platform::MakeColour(210, 210, 255)) << "no caption, no bar";

    platform::ClearDc(DrawDC, kBackground);
    DrawPanelFace(100, 100, 300, 200, "Titel", 0);
    EXPECT_EQ(Pixel(104, 104), platform::MakeColour(10, 36, 106)) << "the blue band starts dark";
    EXPECT_EQ(Pixel(104, 125), platform::MakeColour(10, 36, 106)) << "the bar reaches y1 + 25";
    EXPECT_EQ(Pixel(104, 126), platform::MakeColour(210, 210, 255));

    platform::ClearDc(DrawDC, kBackground);
    DrawPanelFace(100, 100, 300, 200, "|Titel", 0);
    EXPECT_EQ(Pixel(104, 104), kGreyFaceColour) << "a leading | gives the grey bar";
    EXPECT_EQ(Pixel(296, 125), kGreyFaceColour);

    // The grey bar shows the word without the "|": the same text pixels as a grey bar
    // drawn directly with the word.
    platform::Bitmap* withBar = platform::CopyToBitmap(DrawDC, 100, 100, 201, 30);
    platform::ClearDc(DrawDC, kBackground);
    DrawPanelFace(100, 100, 300, 200, "", 0);
    DrawCaptionBar(100, 100, 300, 125, kCaptionGrey, "Titel");
    platform::Bitmap* direct = platform::CopyToBitmap(DrawDC, 100, 100, 201, 30);
    // Pixel reads only from DrawDC, so both copies are put back side by side, the second at column
    // 300, beyond the 201 columns of the first.
    platform::ClearDc(DrawDC, kBackground);
    platform::DrawBitmap(DrawDC, 0, 0, withBar);
    platform::DrawBitmap(DrawDC, 300, 0, direct);
    for (int y = 0; y < 30; ++y)
        for (int x = 0; x < 201; ++x) ASSERT_EQ(Pixel(x, y), Pixel(300 + x, y)) << x << "," << y;
    platform::DeleteBitmap(withBar);
    platform::DeleteBitmap(direct);
}

TEST_F(PanelFacesTest, StyleWithoutFillDrawsOnlyEdgeAndCaptionOverWhatWasThere) {
    DrawPanelFace(100, 100, 300, 200, "Titel", 13);
    EXPECT_EQ(Pixel(200, 150), kBackground);
    EXPECT_EQ(Pixel(104, 110), platform::MakeColour(10, 36, 106));
    EXPECT_EQ(Pixel(300, 200), kBlack);
}

TEST_F(PanelFacesTest, BoxesFillThenEtch) {
    DrawGreyBox(10, 10, 60, 40);
    EXPECT_EQ(Pixel(30, 30), kGreyFaceColour);
    // The corner shows the edge colour although the fill covers the same rectangle: the edge has
    // to be drawn after the fill, or it would be painted over.
    EXPECT_EQ(Pixel(60, 10), kDarkEdgeColour);
    DrawColouredBox(100, 10, 160, 40, platform::MakeColour(1, 200, 3));
    EXPECT_EQ(Pixel(130, 30), platform::MakeColour(1, 200, 3));
    EXPECT_EQ(Pixel(100, 40), kLightEdgeColour);
}

TEST_F(PanelFacesTest, UnknownCaptionKindDrawsNothing) {
    // Row 110 runs through the middle of the place where a bar of a known kind would be.
    DrawCaptionBar(100, 100, 300, 125, 9, "Titel");
    for (int x = 100; x <= 300; x += 5) ASSERT_EQ(Pixel(x, 110), kBackground);
}

}  // namespace
}  // namespace zevo
