/*
 * Checks the drawing, text, clipping, palette, raster and cursor routines by letting them paint on
 * a 320 x 200 memory context and reading the pixels back. The fixture fills the global drawing
 * state that the routines work from: context, palette, DIB headers and drawing objects. A test
 * then sets colour, mode or clip, draws, and compares single pixels, the box around all non-white
 * pixels, or a snapshot of the whole context. Because the state is global, a check often depends
 * on a pen or brush colour chosen several lines earlier.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <vector>

#include "core/CodePage.h"
#include "core/MainWindow.h"
#include "core/ScreenPixels.h"
#include "platform/Dc.h"
#include "platform/Window.h"
#include "support/TestSupport.h"
#include "ui/ViewTransform.h"

namespace zevo {
namespace {

constexpr int kWidth = 320;
constexpr int kHeight = 200;
constexpr uint32_t kWhite = 0xFFFFFF;

// Drawing on an off-screen context that stands in for the window: palette entries
// 0 ... 15 are distinct colours, the rest a grey ramp.
class DrawingTest : public test::ProgramFolderTest {
protected:
    // The order matters. The resets come first so that they do not undo what follows, DrawDC is
    // set before SelectDrawingObjects, and LogPalette and the grey DIB header exist before
    // LoadPaletteColours, which writes its colours into both.
    void SetUp() override {
        ProgramFolderTest::SetUp();
        ResetDrawing();
        ResetCodePage();
        ResetViewTransform();
        dc_ = platform::CreateMemoryDc(kWidth, kHeight);
        ASSERT_NE(dc_, nullptr);
        DrawDC = dc_;
        GraphicsState = 2;
        // ScreenWidth and ScreenHeight hold the last valid coordinate, here 319 and 199, not the
        // number of pixels. A clip window that is reset later ends at 319 for the same reason.
        ScreenWidth = kWidth - 1;
        ScreenHeight = kHeight - 1;
        LogPalette = new TLogPalette();
        LogPalette->count = static_cast<uint16_t>(NumPaletteColours + 1);
        InitGreyDibHeader();
        InitTrueColourDibHeader();
        SelectDrawingObjects();
        std::vector<TRgbTriple> table(256);
        for (int i = 0; i < 256; ++i) {
            const auto g = static_cast<uint8_t>(i);
            table[static_cast<size_t>(i)] = TRgbTriple{g, g, g};
        }
        // Overwrites the dark end of the ramp; entry 8 becomes (128, 136, 111), for instance.
        // Different colours make a wrong palette index show up, and none of the sixteen is white,
        // so anything drawn with them stands out on a cleared context.
        for (int i = 0; i < 16; ++i)
            table[static_cast<size_t>(i)] = TRgbTriple{static_cast<uint8_t>(16 * i), static_cast<uint8_t>(200 - 8 * i),
                                                       static_cast<uint8_t>(i * 13 + 7)};
        LoadPaletteColours(table.data(), 0, 256);
        ASSERT_NE(PaletteHandle, nullptr);
    }

    // The drawing objects are released while the context still exists, and DrawDC and
    // GraphicsState are cleared before it is destroyed, so that no global refers to a dead
    // context.
    void TearDown() override {
        ReleaseDrawingObjects();
        DrawDC = nullptr;
        GraphicsState = 0;
        platform::DestroyDc(dc_);
        delete LogPalette;
        LogPalette = nullptr;
        ProgramFolderTest::TearDown();
    }

    // Reads the live palette, not the table from SetUp, so colours loaded by a test count too. The
    // result is a resolved colour as GetPixelValue returns it, unlike ColourNumberToColorRef,
    // which gives a palette index for the numbers 0 to 255.
    static uint32_t PaletteColour(int n) {
        const TPaletteEntry& e = LogPalette->entries[n];
        return platform::MakeColour(e.red, e.green, e.blue);
    }
    uint32_t Pixel(int x, int y) const { return platform::GetPixelValue(dc_, x, y); }
    // Pixels are stored row by row, so (x, y) is found at y * kWidth + x; (200, 40) is at 13000.
    std::vector<uint32_t> Snapshot() const {
        std::vector<uint32_t> px;
        px.reserve(kWidth * kHeight);
        for (int y = 0; y < kHeight; ++y)
            for (int x = 0; x < kWidth; ++x) px.push_back(Pixel(x, y));
        return px;
    }
    // The seed is fixed and unsigned overflow wraps, so each call paints the same picture. The low
    // 8 bits are shifted out because they repeat after few steps in a generator that works modulo
    // a power of two.
    void FillNoise() {
        uint32_t s = 987654321;
        for (int y = 0; y < kHeight; ++y)
            for (int x = 0; x < kWidth; ++x) {
                s = s * 1103515245u + 12345u;
                platform::SetPixel(dc_, x, y, (s >> 8) & 0xFFFFFF);
            }
    }
    // The bounding box of pixels that differ from white; false when there are none.
    bool InkBox(int& left, int& top, int& right, int& bottom) const {
        // The box starts inside out, beyond any coordinate on the context, so the first inked
        // pixel sets all four sides. If there is none, right stays -1, which is what the return
        // value tests.
        left = top = 1 << 20;
        right = bottom = -1;
        for (int y = 0; y < kHeight; ++y)
            for (int x = 0; x < kWidth; ++x)
                if (Pixel(x, y) != kWhite) {
                    left = std::min(left, x);
                    top = std::min(top, y);
                    right = std::max(right, x);
                    bottom = std::max(bottom, y);
                }
        return right >= 0;
    }
    void Clear() { platform::ClearDc(dc_, kWhite); }

    platform::Dc* dc_ = nullptr;
};

// Numbers 0 to 255 become a palette reference, 0x01000000 plus the number, so 12 gives 0x0100000C
// and the colour is looked up on drawing. The larger numbers listed give plain colour values, and
// 1000, which has no entry, gives black.
TEST_F(DrawingTest, ColourNumbersToColourValues) {
    struct Case {
        uint16_t number;
        uint32_t value;
    } const cases[] = {
        {0, 0x01000000}, {12, 0x0100000C}, {255, 0x010000FF},   {260, 0xD0D0D0},  {261, 0xFFFFFF}, {272, 0x7F7F7F},
        {274, 0x000000}, {509, 0xDCDCDC},  {510, 0xC8C0C0},     {511, 0xEBEBEB},  {512, 0xEEA018}, {271, 0xC0C0C0},
        {257, 0x808000}, {256, 0xC0C0C0},  {256 + 5, 0xFFFFFF}, {1000, 0x000000},
    };
    for (const Case& c : cases) EXPECT_EQ(ColourNumberToColorRef(c.number), c.value) << c.number;
    EXPECT_EQ(ColourNumberToColorRef(271), platform::GetSysColor(platform::COLOR_BTNFACE));
    EXPECT_NE(ColourNumberToColorRef(260), platform::GetSysColor(4)) << "260 is fixed, not system colour 4";
}

TEST_F(DrawingTest, SixteenColourSetRepeatsFromFifteen) {
    // From entry 15 on, each value equals the one 14 places before: 15 repeats 1, 22 repeats 8 and
    // 29 repeats 1 again. The black of entry 0 is not part of the repetition.
    const uint32_t expected[32] = {0x000000, 0x800000, 0x008000, 0x808000, 0x000080, 0x800080, 0x000080, 0xC0C0C0,
                                   0x808080, 0xFF0000, 0x00FF00, 0xFFFF00, 0x0000FF, 0xFF00FF, 0x00FFFF, 0x800000,
                                   0x008000, 0x808000, 0x000080, 0x800080, 0x000080, 0xC0C0C0, 0x808080, 0xFF0000,
                                   0x00FF00, 0xFFFF00, 0x0000FF, 0xFF00FF, 0x00FFFF, 0x800000, 0x008000, 0x808000};
    for (int i = 0; i < 32; ++i) EXPECT_EQ(ColourNumberToRgb(i), expected[i]) << i;
    // Numbers on either side of the range 0 to 31 give black instead of reading outside the table.
    EXPECT_EQ(ColourNumberToRgb(32), 0u);
    EXPECT_EQ(ColourNumberToRgb(-1), 0u);
}

TEST_F(DrawingTest, DrawModeXorWithColourTwelveUsesXorColour) {
    Clear();
    // The modes are GDI raster operations: 13 copies the pen colour, 7 combines it with the pixel
    // by exclusive or. In copy mode colour 12 is used as it is.
    SetDrawMode(13, 12);
    EXPECT_EQ(GetDrawColour(), 12);
    DrawLine(10, 10, 50, 10);
    EXPECT_EQ(Pixel(20, 10), PaletteColour(12));

    SetDrawMode(7, 12);
    EXPECT_EQ(GetDrawColour(), 257);
    DrawLine(10, 20, 50, 20);
    // Colour 257 is 0x808000, so white turns into 0x7F7FFF.
    EXPECT_EQ(Pixel(20, 20), kWhite ^ ColourNumberToColorRef(257));

    XorColour = 5;
    SetDrawMode(7, 12);
    DrawLine(10, 30, 50, 30);
    // The replacement is now a palette number, so the exclusive or works on the colour of entry 5,
    // not on the reference 0x01000005. With (80, 160, 72) in that entry, white becomes 0xB75FAF.
    EXPECT_EQ(Pixel(20, 30), kWhite ^ PaletteColour(5));
    SetDrawMode(7, 11);  // only 12 is replaced
    EXPECT_EQ(GetDrawColour(), 11);
}

// Both passes draw the same figures, so each pixel meets the same exclusive-or values twice and
// returns to its old colour, even where lines cross or a point is painted more than once. Noise as
// background shows a mistake that a plain colour could hide.
TEST_F(DrawingTest, XorLineAndPolylineTwiceLeaveEveryPixel) {
    FillNoise();
    const auto before = Snapshot();
    SetDrawMode(7, 12);
    const platform::Point pts[] = {{10, 10}, {200, 40}, {150, 180}, {30, 120}, {10, 10}, {300, 5}};
    for (int pass = 0; pass < 2; ++pass) {
        DrawLine(3, 190, 317, 2);
        DrawPolyline(6, pts);
        SetLineStyle(4, 0x3333, 1);
        DrawPolyline(6, pts);
        DrawFrameRect(20, 20, 100, 90);
        SetLineStyle(0, 0xFFFF, 1);
        // Between the passes the picture has to differ, or routines that draw nothing would pass
        // as well.
        if (pass == 0) {
            EXPECT_NE(Snapshot(), before);
            // Every joint of the solid polyline was painted once; the dotted one starts
            // its pattern at the first point, so the first point is painted twice.
            EXPECT_NE(Pixel(200, 40), before[40 * kWidth + 200]);
        }
    }
    EXPECT_EQ(Snapshot(), before);
}

// The line from 5 to 25 paints x = 5 to 24, which is 20 pixels.
TEST_F(DrawingTest, LineLeavesOutItsEndPoint) {
    Clear();
    SetDrawMode(13, 3);
    DrawLine(5, 5, 25, 5);
    EXPECT_EQ(Pixel(5, 5), PaletteColour(3));
    EXPECT_EQ(Pixel(24, 5), PaletteColour(3));
    EXPECT_EQ(Pixel(25, 5), kWhite);
    // The corner (40, 60) is left out by the first segment and painted as the start of the second.
    // Only the end of the whole chain, (60, 60), stays blank. This is what lets joined
    // exclusive-or lines paint a joint once.
    MoveToPoint(40, 40);
    LineToPoint(40, 60);
    LineToPoint(60, 60);
    EXPECT_EQ(Pixel(40, 60), PaletteColour(3));
    EXPECT_EQ(Pixel(60, 60), kWhite);
}

TEST_F(DrawingTest, RectanglesIncludeRightAndBottomAndFrameKeepsThePosition) {
    Clear();
    SetFillStyle(1, 4);
    // Both corners belong to the rectangle, so 10 to 20 by 10 to 15 covers 11 x 6 pixels. GDI's
    // own rectangle call leaves out the right and bottom edge.
    DrawRectangle(10, 10, 20, 15);
    int l, t, r, b;
    ASSERT_TRUE(InkBox(l, t, r, b));
    EXPECT_EQ(l, 10);
    EXPECT_EQ(t, 10);
    EXPECT_EQ(r, 20);
    EXPECT_EQ(b, 15);
    EXPECT_EQ(Pixel(15, 12), PaletteColour(4));

    Clear();
    FillRectangleRgb(30, 40, 33, 42, 0x123456);
    ASSERT_TRUE(InkBox(l, t, r, b));
    EXPECT_EQ(l, 30);
    EXPECT_EQ(r, 33);
    EXPECT_EQ(t, 40);
    EXPECT_EQ(b, 42);
    EXPECT_EQ(Pixel(30, 40), 0x123456u);
    EXPECT_EQ(CurrentPen.colour, 0x123456u) << "the pen keeps the colour";

    Clear();
    SetDrawMode(13, 2);
    // The position is set away from the frame, so that a frame drawn with moves and lines must put
    // it back to pass. All four corners have to be painted although a line leaves out its end
    // point.
    MoveToPoint(77, 66);
    DrawFrameRect(5, 5, 50, 30);
    int cx, cy;
    platform::GetCurrentPosition(DrawDC, cx, cy);
    EXPECT_EQ(cx, 77);
    EXPECT_EQ(cy, 66);
    for (const auto& corner :
         {platform::Point{5, 5}, platform::Point{50, 5}, platform::Point{50, 30}, platform::Point{5, 30}})
        EXPECT_EQ(Pixel(corner.x, corner.y), PaletteColour(2));
    EXPECT_EQ(Pixel(6, 6), kWhite);
}

// Kind 0 is solid whatever the pattern, and kind 1 is dotted. For kind 4 the listed patterns map
// to platform styles, while one without a match, such as 0x1234, becomes the style value itself.
TEST_F(DrawingTest, LineStyles) {
    struct Case {
        int kind;
        uint16_t pattern;
        int32_t style;
    } const cases[] = {
        {0, 0x1234, platform::PS_SOLID},
        {1, 0, platform::PS_DOT},
        {4, 0x3333, platform::PS_DOT},
        {4, 0x7777, platform::PS_DOT},
        {4, 0x7070, platform::PS_DASH},
        {4, 0xF18F, platform::PS_DASHDOT},
        {4, 0xFFFF, platform::PS_SOLID},
        {4, 0x1234, 0x1234},
        {2, 0x5555, 0x5555},
        {7, 3, platform::PS_DASHDOT},
    };
    SetDrawMode(13, 9);
    for (const Case& c : cases) {
        SetLineStyle(c.kind, c.pattern, 3);
        EXPECT_EQ(CurrentPen.style, c.style) << c.kind << " " << c.pattern;
        EXPECT_EQ(CurrentPen.width, 3);
        EXPECT_EQ(CurrentPen.colour, ColourNumberToColorRef(9));
        // The pen selected in the context has to agree with the CurrentPen record, since drawing
        // uses the former.
        EXPECT_EQ(platform::GetPen(DrawDC).style, c.style);
    }
    Clear();
    SetLineStyle(4, 0x1234, 1);
    DrawLine(0, 50, 64, 50);
    // The highest bit belongs to the first pixel of the line, and the pattern repeats every 16
    // pixels. 0x1234 is 0001 0010 0011 0100, so x = 3, 6, 10, 11 and 13 are painted, then 19, 22
    // and so on. The loop stops before 64, the end point that is left out.
    for (int x = 0; x < 64; ++x)
        EXPECT_EQ(Pixel(x, 50) == PaletteColour(9), (0x1234 & (0x8000 >> (x % 16))) != 0) << "x " << x;
}

TEST_F(DrawingTest, FillStyles) {
    SetFillStyle(3, 6);
    EXPECT_EQ(CurrentBrush.style, platform::BS_HATCHED);
    EXPECT_EQ(CurrentBrush.hatch, platform::HS_BDIAGONAL);
    SetFillStyle(8, 6);
    EXPECT_EQ(CurrentBrush.hatch, platform::HS_DIAGCROSS);
    SetFillStyle(1, 6);
    EXPECT_EQ(CurrentBrush.style, platform::BS_SOLID);
    EXPECT_EQ(CurrentBrush.colour, ColourNumberToColorRef(6));
    EXPECT_EQ(platform::GetRop2(DrawDC), 13);
    // An RGB fill changes only the brush. CurrentColour keeps the number from the last
    // SetFillStyle, so the two may differ afterwards.
    SetFillRgb(0x00FF00);
    EXPECT_EQ(CurrentBrush.colour, 0x00FF00u);
    EXPECT_EQ(CurrentColour, 6) << "the colour number stays";
}

// A cell is 8 pixels wide and 16 high and begins 3 pixels above the given y. Four characters at
// (16, 32) must therefore stay within x 16 to 47 and y 29 to 44.
TEST_F(DrawingTest, DefaultFontDrawsExactEightPixelCells) {
    EXPECT_EQ(GetTextWidth("Hallo"), 40);
    EXPECT_EQ(GetTextWidth(""), 0);
    Clear();
    SetDrawMode(13, 0);
    DrawDosText(16, 32, "MWi\x84");
    const auto whole = Snapshot();
    int l, t, r, b;
    ASSERT_TRUE(InkBox(l, t, r, b));
    EXPECT_GE(l, 16);
    EXPECT_LT(r, 16 + 32);
    EXPECT_GE(t, 32 - 3);
    EXPECT_LT(b, 32 - 3 + 16);
    Clear();
    // The same text, character by character at 8-pixel steps, must give the same picture. Kerning
    // or a fractional advance in the whole string would shift a glyph and show here.
    DrawDosText(16, 32, "M");
    DrawCharAt(24, 32, 'W');
    DrawDosText(32, 32, "i");
    DrawCharAt(40, 32, 0x84);
    EXPECT_EQ(Snapshot(), whole);
}

TEST_F(DrawingTest, DosTextConversionFollowsConvertDosText) {
    // Each drawing starts from a cleared context, so two snapshots are equal exactly when the two
    // calls paint the same pixels.
    auto render = [&](auto draw) {
        Clear();
        draw();
        return Snapshot();
    };
    SetDrawMode(13, 0);
    // Byte 0x84 is a-umlaut in the DOS code page but a low quotation mark in the Windows one,
    // where a-umlaut is 0xE4. Both glyphs are drawn unconverted as references, and they must
    // differ for the comparisons below to mean anything.
    const auto umlaut = render([] { DrawTextAnsi(10, 10, "\xE4"); });
    const auto quote = render([] { DrawTextAnsi(10, 10, "\x84"); });
    ASSERT_NE(umlaut, quote);
    EXPECT_EQ(render([] { DrawDosText(10, 10, "\x84"); }), umlaut);
    ConvertDosText = 0;
    EXPECT_EQ(render([] { DrawDosText(10, 10, "\x84"); }), quote);
    EXPECT_EQ(render([] { DrawCharAt(10, 10, 0x84); }), quote);
    // Typed characters are converted all the same.
    EXPECT_EQ(ConvertAnsiCharToDos(0xE4), 0x84);
    // The queue is emptied so that the typed character lands in slot 0. ConvertDosText is still 0
    // here, which shows that the keyboard path does not depend on it.
    KeyQueueCount = 0;
    MainWindowProc(platform::Message{platform::WM_CHAR, 0xE4, 0});
    ASSERT_EQ(KeyQueueCount, 1);
    EXPECT_EQ(KeyQueue[0], 0x84);
}

TEST_F(DrawingTest, LabelTextWidths) {
    // SmallFont is selected first as a marker: its face would change if measuring an empty text
    // touched the context.
    platform::SelectFont(DrawDC, SmallFont);
    EXPECT_EQ(GetLabelTextWidth(""), 0);
    EXPECT_EQ(platform::GetSelectedFont(DrawDC).face, "Tahoma") << "an empty text selects no font";
    platform::SelectFont(DrawDC, DefaultFont);
    const int w = GetLabelTextWidth("Werkzeug");
    EXPECT_GT(w, 30);
    EXPECT_LT(w, 80);
    EXPECT_EQ(platform::GetSelectedFont(DrawDC).face, "Courier New") << "DefaultFont is selected again";
    // The label font is normally 6 wide and 14 high, so 12 and 28 double it. Only one and a half
    // times the width is required, because glyph widths need not scale exactly.
    EXPECT_GT(GetLabelTextWidthSized("Werkzeug", 12, 28), w * 3 / 2);
    EXPECT_EQ(GetLabelTextWidthSized("", 12, 28), 0);
    EXPECT_GT(GetSmallTextWidth("Werkzeug"), 20);
    // Measuring at another size must leave the shared LabelFont record as it was, or later labels
    // would change size.
    EXPECT_EQ(LabelFont.height, 14);
}

TEST_F(DrawingTest, LabelTextSizedDrawsSmallerAndPutsTheFontBack) {
    SetDrawMode(13, 0);
    Clear();
    // The text has the same width setting as the label font but height 12 instead of 14, so the
    // ink heights of the two drawings can be compared directly.
    DrawLabelTextSized(10, 50, "HHH", 6, 12);
    int l, t, r, b12;
    ASSERT_TRUE(InkBox(l, t, r, b12));
    const int height12 = b12 - t + 1;
    EXPECT_EQ(LabelFont.height, 14);
    EXPECT_EQ(LabelFont.width, 6);
    Clear();
    DrawLabelText(10, 50, "HHH");
    int b14;
    ASSERT_TRUE(InkBox(l, t, r, b14));
    const int height14 = b14 - t + 1;
    EXPECT_LT(height12, height14);
    EXPECT_LE(height14, 14);
    // The sized font measures like the drawing.
    LabelFont.height = 12;
    // With 6 and 12 in the record, the plain function and the one given 6 and 12 must agree.
    EXPECT_EQ(GetLabelTextWidth("HHH"), GetLabelTextWidthSized("HHH", 6, 12));
}

TEST_F(DrawingTest, OpaqueSmallTextLeavesTheBackgroundTransparent) {
    Clear();
    SetDrawMode(13, 0);
    DrawTextOpaqueSmall(100, 100, "12.500");
    // The opaque mode is only for this text; left switched on, it would make later text paint over
    // its background.
    EXPECT_EQ(platform::GetBkMode(DrawDC), platform::TRANSPARENT);
    int l, t, r, b;
    ASSERT_TRUE(InkBox(l, t, r, b));
    // The box counts all non-white pixels, so its top left corner is the corner of the filled cell
    // and not of a glyph.
    EXPECT_EQ(Pixel(l, t), platform::MakeColour(220, 220, 255)) << "the cell box is filled";
    EXPECT_EQ(t, 100 - 3);
}

TEST_F(DrawingTest, ClipWindowMovesTheOriginAndClips) {
    Clear();
    SetClipWindow(1, 2, 30, 40);
    EXPECT_EQ(ClipWindow.x1, 1);
    EXPECT_EQ(ClipWindow.y2, 40);
    // A far corner beyond the screen is handled differently from the call before: x1 and y1 become
    // -1 and x2 and y2 are not written. The origin and the clip still move to (50, 60).
    SetClipWindow(50, 60, 2000, 2000);
    EXPECT_EQ(ClipWindow.x1, -1);
    EXPECT_EQ(ClipWindow.y1, -1);
    EXPECT_EQ(ClipWindow.x2, 30) << "the earlier corner stays";
    EXPECT_EQ(ClipWindow.y2, 40);
    SetFillStyle(1, 1);
    // Reaches past the window on all sides, so only the clip can limit what is painted. Samples 7
    // pixels apart fall on both sides of the edge, for x at 49 and 56.
    DrawRectangle(-100, -100, 5000, 5000);
    for (int y = 0; y < kHeight; y += 7)
        for (int x = 0; x < kWidth; x += 7) EXPECT_EQ(Pixel(x, y) != kWhite, x >= 50 && y >= 60) << x << "," << y;
    Clear();
    SetDrawMode(13, 2);
    // Drawing coordinates count from the clip window's corner, while Pixel reads positions on the
    // context; (0, 0) therefore shows up at (50, 60).
    DrawLine(0, 0, 10, 0);
    EXPECT_EQ(Pixel(50, 60), PaletteColour(2)) << "drawing (0, 0) lies at the window's corner";

    Clear();
    SetClipWindow(0, 0, 2000, 2000);
    EXPECT_EQ(ClipWindow.x1, -1);
    DrawRectangle(0, 0, 5000, 5000);
    EXPECT_EQ(Pixel(kWidth - 1, kHeight - 1), PaletteColour(1)) << "the whole screen can be drawn";

    GraphicArea = TScreenRect{1, 20, 30, 120, 90};
    SetClipToGraphicArea();
    EXPECT_EQ(ClipWindow.x1, 20);
    EXPECT_EQ(ClipWindow.y2, 90);
    Clear();
    // Starting at -10 puts the rectangle's own edge outside the clip, so (20, 30) lies in its
    // interior and shows the brush colour 1, not the pen colour 2 set above.
    DrawRectangle(-10, -10, 500, 500);
    EXPECT_EQ(Pixel(20, 30), PaletteColour(1));
    EXPECT_EQ(Pixel(19, 30), kWhite);
    EXPECT_EQ(Pixel(119, 89), PaletteColour(1));
    EXPECT_EQ(Pixel(120, 89), kWhite) << "right edge of the clip excluded";
    ResetClipWindow();
    EXPECT_EQ(ClipWindow.x2, kWidth - 1);
    // The origin is back at the screen's corner, so drawing and context coordinates agree again.
    // The pen still has colour 2.
    DrawLine(0, 5, 5, 5);
    EXPECT_EQ(Pixel(0, 5), PaletteColour(2));
}

TEST_F(DrawingTest, SaveUnderRestoresBitExactly) {
    FillNoise();
    const auto before = Snapshot();
    platform::Bitmap* saved = nullptr;
    // Both corners are included: 139 - 40 + 1 = 100 columns and 99 - 30 + 1 = 70 rows. Everything
    // drawn before the restore stays inside this area, so the whole context can be compared.
    SaveScreenRect(40, 30, 139, 99, saved);
    ASSERT_NE(saved, nullptr);
    EXPECT_EQ(platform::BitmapWidth(saved), 100);
    EXPECT_EQ(platform::BitmapHeight(saved), 70);
    SetFillStyle(1, 12);
    DrawRectangle(40, 30, 139, 99);
    DrawDosText(50, 50, "Panel");
    RestoreAndFreeScreenRect(40, 30, saved);
    EXPECT_EQ(saved, nullptr);
    EXPECT_EQ(Snapshot(), before);

    // Without a context nothing is put back, but the bitmap is still freed.
    SaveScreenRect(0, 0, 9, 9, saved);
    ASSERT_NE(saved, nullptr);
    // State 0 stands for a missing context. It is set back to 2 at the end.
    GraphicsState = 0;
    RestoreAndFreeScreenRect(0, 0, saved);
    EXPECT_EQ(saved, nullptr);
    GraphicsState = 2;
}

TEST_F(DrawingTest, PaletteLoadingRecoloursLaterDrawing) {
    std::vector<TRgbTriple> table(256, TRgbTriple{255, 0, 0});
    // Start 7 and count 1 change a single entry, in the palette and in the colour table of the
    // grey DIB. Entry 8 keeps the red of 16 * 8 = 128 from SetUp.
    LoadPaletteColours(table.data(), 7, 1);
    EXPECT_EQ(LogPalette->entries[7].red, 255);
    EXPECT_EQ(LogPalette->entries[7].flags, platform::PC_RESERVED);
    EXPECT_EQ(GreyDibHeader->colours[7].red, 255);
    EXPECT_EQ(GreyDibHeader->colours[7].blue, 0);
    EXPECT_EQ(LogPalette->entries[8].red, 128) << "only the entries given";
    Clear();
    SetDrawMode(13, 7);
    DrawLine(0, 0, 10, 0);
    // A colour value has red in its lowest byte, so full red reads as 0x0000FF.
    EXPECT_EQ(Pixel(3, 0), 0x0000FFu);
    TPaletteEntry entries[2];
    // Reading starts at entry 6, which puts the reloaded entry 7 in entries[1].
    EXPECT_EQ(GetScreenPaletteColours(6, 2, entries), 2);
    EXPECT_EQ(entries[1].red, 255);
    EXPECT_EQ(GetPixelColourNumber(3, 0), 7);
}

TEST_F(DrawingTest, RastersAndPixels) {
    Clear();
    // 8-bit raster 3 x 2 through the colour table, bottom row first, rows of 4 bytes.
    const std::vector<uint8_t> r8 = {3, 0, 2, 0, 1, 2, 3, 0, 4, 5, 6, 0};
    DrawRaster8(10, 10, r8);
    // The first four bytes are width 3 and height 2, low byte first. The row 1, 2, 3 comes first
    // in the data and so lands on the lower line, y = 11, with 4, 5, 6 above it at y = 10.
    EXPECT_EQ(Pixel(10, 11), PaletteColour(1));
    EXPECT_EQ(Pixel(12, 11), PaletteColour(3));
    EXPECT_EQ(Pixel(11, 10), PaletteColour(5));
    EXPECT_EQ(GreyDibHeader->header.width, 3);
    EXPECT_EQ(GreyDibHeader->header.height, 2);
    // A raster row that is not padded (height 1) is drawn too.
    DrawRaster8(20, 20, std::vector<uint8_t>{3, 0, 1, 0, 9, 9, 9});
    EXPECT_EQ(Pixel(22, 20), PaletteColour(9));
    // A raster shorter than its header says is not drawn.
    DrawRaster8(30, 30, std::vector<uint8_t>{10, 0, 10, 0, 1, 2});
    EXPECT_EQ(Pixel(30, 30), kWhite);

    std::vector<uint8_t> row;
    AllocPixelRow(row, 4);
    // Row pixels are given with red in the highest of the three bytes, the reverse of a colour
    // value, hence MakeColour(0x11, 0x22, 0x33) in the check.
    SetRowPixel(row, 0, 0x00112233);
    SetRowPixelPalette(row, 3, 0x80);
    SetRowPixel(row, 4, 0x00FFFFFF);  // beyond the row: ignored
    DrawPixelRow(row, 50, 60);
    EXPECT_EQ(Pixel(50, 60), platform::MakeColour(0x11, 0x22, 0x33));
    EXPECT_EQ(Pixel(53, 60), 0x808080u);
    EXPECT_EQ(Pixel(54, 60), kWhite);
    FreePixelRow(row);
    EXPECT_TRUE(row.empty());

    DrawPixelRgb(70, 70, 0x00A0B0C0);
    EXPECT_EQ(Pixel(70, 70), platform::MakeColour(0xA0, 0xB0, 0xC0));
    DrawPixelPalette(71, 70, 0x1FF);
    EXPECT_EQ(Pixel(71, 70), 0xFFFFFFu);
    // The number is a grey level here, not a palette entry: 9 gives 0x090909, whereas palette
    // entry 9 is (144, 128, 124).
    DrawPixelPalette(72, 70, 9);
    EXPECT_EQ(Pixel(72, 70), 0x090909u);

    GraphicsState = 0;
    DrawPixelRgb(80, 80, 0);
    EXPECT_EQ(Pixel(80, 80), kWhite) << "no context, no raster";
    GraphicsState = 2;
}

TEST_F(DrawingTest, GreyDibHeaderLayout) {
    ResetDrawing();
    EXPECT_EQ(GreyDibHeader, nullptr);
    InitGreyDibHeader();
    ASSERT_NE(GreyDibHeader, nullptr);
    // The block is a 40-byte bitmap header followed by 256 colours of 4 bytes, 1064 in all. The
    // header bytes read as size 40, width 200, height 1, one plane and 8 bits per pixel.
    uint8_t bytes[1064];
    std::memcpy(bytes, GreyDibHeader, sizeof bytes);
    const uint8_t head[16] = {40, 0, 0, 0, 200, 0, 0, 0, 1, 0, 0, 0, 1, 0, 8, 0};
    EXPECT_EQ(std::memcmp(bytes, head, 16), 0);
    // Colour 100 starts at byte 440 with its blue part, which equals the index in a grey ramp; the
    // fourth byte is reserved and stays 0.
    EXPECT_EQ(bytes[40 + 4 * 100], 100);
    EXPECT_EQ(bytes[40 + 4 * 100 + 3], 0);
    InitTrueColourDibHeader();
    EXPECT_EQ(TrueColourDibHeader->bitCount, 32);
    EXPECT_EQ(TrueColourDibHeader->width, 1);
}

TEST_F(DrawingTest, HideWithArrowShapeOnlyClearsVisible) {
    FillNoise();
    const auto before = Snapshot();
    platform::SetCursor(platform::CursorKind::Cross);
    CursorShape = 4;
    CursorVisible = 1;
    LastCursorShape = 4;
    // Shape 4 is shown by the platform and leaves no pixels to take off. An exclusive-or drawing
    // at this point would put a cursor on the picture instead of removing one.
    HideSoftwareCursor();
    EXPECT_EQ(CursorVisible, 0);
    EXPECT_EQ(Snapshot(), before);
    EXPECT_EQ(platform::CurrentCursor(), platform::CursorKind::Cross);
}

TEST_F(DrawingTest, XorCursorsComeOffAgain) {
    GraphicArea = TScreenRect{1, 20, 30, 300, 190};
    CursorCircleRadiusPx = 12;
    // Forty points 9 degrees apart, rounded to whole pixels: entry 0 is (12, 0), entry 5 is (8, 8)
    // and entry 10 is (0, 12).
    for (int i = 0; i < 40; ++i) {
        const double a = i * 3.14159265358979 / 20;
        CursorCircleTable[i] = TCirclePoint{static_cast<int32_t>(std::lround(12 * std::cos(a))),
                                            static_cast<int32_t>(std::lround(12 * std::sin(a)))};
    }
    PickBoxHalfSize = 3;
    struct Case {
        uint8_t shape;
        uint16_t pattern;
    } const cases[] = {{0, 0xF18F}, {0, 0x1234}, {1, 0xFFFF}, {0, 0x7070}, {3, 0}, {127, 0}, {129, 0x3333}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.shape);
        FillNoise();
        const auto before = Snapshot();
        CursorShape = c.shape;
        CrossHairPattern = c.pattern;
        // HideSoftwareCursor takes no position, so CursorX and CursorY are set to the place where
        // the cursor is drawn.
        CursorX = 100;
        CursorY = 80;
        DrawSoftwareCursor(CursorX, CursorY);
        EXPECT_EQ(CursorVisible, 1);
        EXPECT_EQ(LastCursorShape, c.shape);
        EXPECT_NE(Snapshot(), before);
        HideSoftwareCursor();
        EXPECT_EQ(CursorVisible, 0);
        EXPECT_EQ(Snapshot(), before);
    }
}

TEST_F(DrawingTest, ArrowGlyphAndPlatformCursors) {
    Clear();
    // Shape 127 is painted by the program itself, so the platform cursor is switched off. Glyph
    // rows count from the cursor position: y = 11 is row 1, and y = 27 is row 17, where only the
    // second run paints.
    CursorShape = 127;
    DrawSoftwareCursor(10, 10);
    EXPECT_EQ(platform::CurrentCursor(), platform::CursorKind::None);
    EXPECT_NE(Pixel(10, 11), kWhite);
    EXPECT_EQ(Pixel(11, 11), kWhite) << "the end point of each run is left out";
    EXPECT_NE(Pixel(20, 22), kWhite);
    EXPECT_EQ(Pixel(10, 10), kWhite);
    EXPECT_EQ(Pixel(10, 27), kWhite) << "row 17 has an empty first run";
    EXPECT_NE(Pixel(16, 27), kWhite);

    struct Case {
        uint8_t shape;
        platform::CursorKind kind;
    } const cases[] = {{4, platform::CursorKind::Arrow},  {5, platform::CursorKind::Cross},
                       {13, platform::CursorKind::Cross}, {14, platform::CursorKind::Relief},
                       {126, platform::CursorKind::Help}, {2, platform::CursorKind::None},
                       {132, platform::CursorKind::Arrow}};
    for (const Case& c : cases) {
        // The platform cursor is first set to a kind other than the expected one, and
        // LastCursorShape to a shape not in the list, so a call that sets nothing cannot pass.
        platform::SetCursor(platform::CursorKind::Help);
        if (c.kind == platform::CursorKind::Help) platform::SetCursor(platform::CursorKind::Arrow);
        LastCursorShape = 200;
        CursorShape = c.shape;
        DrawSoftwareCursor(50, 50);
        EXPECT_EQ(platform::CurrentCursor(), c.kind) << int{c.shape};
    }
    // An unchanged shape does not set the platform cursor again.
    platform::SetCursor(platform::CursorKind::Help);
    CursorShape = 5;
    LastCursorShape = 5;
    DrawSoftwareCursor(50, 50);
    EXPECT_EQ(platform::CurrentCursor(), platform::CursorKind::Help);
    SetArrowCursor();
    EXPECT_EQ(platform::CurrentCursor(), platform::CursorKind::Arrow);
}

// Without a context the drawing colour stays at 3 and the pen keeps the palette reference
// 0x01000003, whether the new colour comes as a number or as RGB.
TEST_F(DrawingTest, SetDrawColourNeedsAContext) {
    SetDrawMode(13, 3);
    GraphicsState = 0;
    SetDrawColour(9);
    EXPECT_EQ(CurrentColour, 3);
    SetDrawColourRgb(0x123456);
    EXPECT_EQ(CurrentPen.colour, 0x01000003u);
    SetPenColourNumber(9);  // the pen record follows in any case
    EXPECT_EQ(CurrentPen.colour, 0x01000009u);
}

}  // namespace
}  // namespace zevo
