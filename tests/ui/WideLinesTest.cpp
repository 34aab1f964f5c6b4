/*
 * Checks strokes with a width of their own, which may change along the way: a segment is painted
 * as a polygon with discs that round its joints and ends. The tests go from single segments over
 * clipping at the view to whole record arrays and files, where the width comes from a tool or a
 * fixed value. ThickLine is shared state that carries the current point and the radii from one
 * segment to the next. Results are seen in two ways: a seam records the discs in place of drawing
 * them, or pixels are counted by colour.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <ostream>
#include <string>
#include <vector>

#include "core/CheckedFiles.h"
#include "core/Colours.h"
#include "core/GeneralSettings.h"
#include "core/MainWindow.h"
#include "core/ParamStore.h"
#include "core/ProgramState.h"
#include "core/ScreenPixels.h"
#include "core/ToolRecord.h"
#include "core/VectorChannels.h"
#include "platform/Dc.h"
#include "support/MemoryDrawing.h"
#include "support/TestSupport.h"
#include "support/VectorFiles.h"
#include "ui/RedrawModes.h"
#include "ui/VectorDrawing.h"
#include "ui/ViewTransform.h"
#include "ui/WideLines.h"

namespace zevo {
namespace {

constexpr int kWidth = 400;
constexpr int kHeight = 300;
constexpr uint32_t kBackground = 0x404040;

// Builds one record. In the arrays below, code 11 sets a start point, 10 draws to a point, 12 is a
// 3D point with its depth in z, and 128 selects a pen.
TVectorRecord R(uint8_t o, float x, float y, float z = 0.0f) { return TVectorRecord{o, x, y, z}; }

// The comparison lets whole lists of discs be checked at once; the output operator makes a failed
// check readable.
struct Disc {
    int16_t radius, x, y;
    bool operator==(const Disc& o) const { return radius == o.radius && x == o.x && y == o.y; }
};
std::ostream& operator<<(std::ostream& os, const Disc& d) {
    return os << "{r " << d.radius << " at " << d.x << ", " << d.y << "}";
}
std::vector<Disc> g_discs;

// Takes the place of DrawDisc through DrawDiscTestSeam. The seam passes just the radius, so the
// centre is read from ThickLine, which stands at the disc's centre during the call.
void RecordDisc(int16_t radius) { g_discs.push_back(Disc{radius, ThickLine.CurrentX, ThickLine.CurrentY}); }

std::vector<int16_t> Radii() {
    std::vector<int16_t> r;
    for (const Disc& d : g_discs) r.push_back(d.radius);
    return r;
}

// An off-screen context with a graphics area of 320 x 240 pixels showing the plate of
// 100 x 60 mm; every palette entry a colour of its own.
class WideLinesTest : public test::ProgramFolderTest {
protected:
    // The area and the plate have to be set before SetViewWindow, which fits one into the other.
    // The 100 mm of width limit the scale to a little over 3 pixels per mm. Clearing comes
    // afterwards, because fitting paints the area in the view's own background colour.
    void SetUp() override {
        ProgramFolderTest::SetUp();
        dc_ = test::OpenMemoryDrawing(kWidth, kHeight, 256);
        ASSERT_NE(dc_, nullptr);
        GraphicArea = TScreenRect{1, 40, 20, 360, 260};
        PlateRect = TWorldRect{0, 0.0f, 0.0f, 0, 100.0f, 60.0f};
        MaxLayer = 31;
        LoadParamStore();
        SetViewWindow(PlateRect);
        platform::ClearDc(dc_, kBackground);
        g_discs.clear();
    }
    // The seam is global: left set, it would keep the next test from drawing real discs.
    void TearDown() override {
        DrawDiscTestSeam = nullptr;
        test::CloseMemoryDrawing(dc_);
        ProgramFolderTest::TearDown();
    }
    // Gives the value that a pixel drawn in palette entry n reads back as. Since the entries
    // differ, a picture can be searched for one drawing colour.
    static uint32_t PaletteColour(int n) {
        const TPaletteEntry& e = LogPalette->entries[n];
        return platform::MakeColour(e.red, e.green, e.blue);
    }
    uint32_t Pixel(int x, int y) const { return platform::GetPixelValue(dc_, x, y); }
    int CountOf(uint32_t value) const {
        int n = 0;
        for (int y = 0; y < kHeight; ++y)
            for (int x = 0; x < kWidth; ++x) n += Pixel(x, y) == value ? 1 : 0;
        return n;
    }
    // The screen pixel of a world point.
    void Screen(float x, float y, int& sx, int& sy) const {
        // WorldToScreen writes 16-bit values; the callers get int for their pixel arithmetic.
        int16_t a = 0, b = 0;
        WorldToScreen(x, y, a, b);
        sx = a;
        sy = b;
    }
    // Copies no records: the array points into the vector, which has to outlive it and must not
    // grow meanwhile.
    static TVectorArray Array(std::vector<TVectorRecord>& records) {
        TVectorArray a;
        a.Records = records.data();
        a.Count = static_cast<int32_t>(records.size());
        a.Capacity = a.Count;
        return a;
    }
    // A tool whose cutting radius is the same at every depth: the tip radius.
    static TToolRecord FlatTool(float tip) {
        // The defaults fill the record first, and the two values are then put over them.
        TToolRecord t;
        DefaultPreviewTool(t);
        t.FrS = tip;
        t.SnR = 10;
        return t;
    }

    platform::Dc* dc_ = nullptr;
};

TEST_F(WideLinesTest, ATaperedSegmentGetsDiscsAtEveryOtherPixelOfRadius) {
    DrawDiscTestSeam = RecordDisc;
    ThickLine.CurrentX = 50;
    ThickLine.CurrentY = 50;
    ThickLine.StartRadius = 2;
    ThickLine.EndRadius = 10;
    ThickSegmentTo(150, 50);
    // The radius grows by 8 over 100 pixels, so radius 3 is reached after 1/8 of the way, 12.5
    // pixels. Halves go to the even number, which gives 62 here and 88 for radius 5 at 87.5. The
    // end disc of radius 10 is added even though it follows 9 directly.
    const std::vector<Disc> growing = {{3, 62, 50}, {5, 88, 50}, {7, 112, 50}, {9, 138, 50}, {10, 150, 50}};
    EXPECT_EQ(g_discs, growing);

    g_discs.clear();
    // No new start point is needed: the first segment left the current point at (150, 50), so this
    // one runs 100 pixels straight down.
    ThickLine.StartRadius = 10;
    ThickLine.EndRadius = 2;
    ThickSegmentTo(150, 150);
    EXPECT_EQ(Radii(), (std::vector<int16_t>{9, 7, 5, 3, 2}));

    // A segment shorter than the change of radius gets only its end disc.
    g_discs.clear();
    // From (150, 150) the way is 3 and 5 pixels, about 5.8 long, less than the change of radius of
    // 8.
    ThickLine.StartRadius = 2;
    ThickLine.EndRadius = 10;
    ThickSegmentTo(153, 155);
    EXPECT_EQ(g_discs, (std::vector<Disc>{{10, 153, 155}}));
}

TEST_F(WideLinesTest, RadiiZeroDrawAHairlineAndAZeroLengthSegmentOnePixel) {
    SetDrawMode(platform::R2_COPYPEN, 9);
    ThickLine.CurrentX = 50;
    ThickLine.CurrentY = 50;
    ThickLine.StartRadius = ThickLine.EndRadius = 0;
    ThickSegmentTo(60, 50);
    // The hairline leaves out its end point: x runs from 50 to 59.
    EXPECT_EQ(CountOf(PaletteColour(9)), 10);
    EXPECT_EQ(Pixel(50, 50), PaletteColour(9));
    EXPECT_NE(Pixel(60, 50), PaletteColour(9));
    // The current point is now (60, 50), so this segment has no length. It paints the pixel to the
    // left of the point.
    ThickSegmentTo(60, 50);
    EXPECT_EQ(Pixel(59, 50), PaletteColour(9));
    EXPECT_EQ(CountOf(PaletteColour(9)), 10);  // that pixel was drawn already

    platform::ClearDc(dc_, kBackground);
    // The same at a fresh place, where the single pixel can be counted.
    ThickLine.CurrentX = 80;
    ThickLine.CurrentY = 80;
    ThickSegmentTo(80, 80);
    EXPECT_EQ(CountOf(PaletteColour(9)), 1);
    EXPECT_EQ(Pixel(79, 80), PaletteColour(9));
}

TEST_F(WideLinesTest, DiscsHaveFewPointsForSmallRadii) {
    SetFillStyle(1, 12);
    ThickLine.CurrentX = 100;
    ThickLine.CurrentY = 100;
    // A disc of radius 0 paints nothing. The discs are centred on ThickLine's current point and
    // filled with the fill colour, here 12.
    DrawDisc(0);
    EXPECT_EQ(CountOf(PaletteColour(12)), 0);
    DrawDisc(1);  // the diamond of (101, 100), (100, 101), (99, 100), (100, 99)
    EXPECT_EQ(Pixel(100, 100), PaletteColour(12));
    EXPECT_NE(Pixel(102, 100), PaletteColour(12));
    platform::ClearDc(dc_, kBackground);
    DrawDisc(20);
    EXPECT_EQ(Pixel(100, 100), PaletteColour(12));
    // The checks at 15 and 25 pixels from the centre keep clear of the edge at 20, because a
    // polygon with few points lies partly inside the true circle.
    EXPECT_EQ(Pixel(100, 115), PaletteColour(12));
    EXPECT_NE(Pixel(100, 125), PaletteColour(12));
}

TEST_F(WideLinesTest, ASegmentLeavingTheViewIsCutAtTheWidenedWindowWithTheRadiusThere) {
    DrawDiscTestSeam = RecordDisc;
    // ThickLineToWorld works on the state passed to it, so the test fills in a copy of ThickLine.
    // The clip window is the view widened by 100 pixels on each side, converted to millimetres
    // with the scale.
    TThickLineState s = ThickLine;
    s.AreaHeight = 240;
    s.ClipX1 = ViewMinX - 100 / ViewScaleX;
    s.ClipY1 = ViewMinY - 100 / ViewScaleY;
    s.ClipX2 = ViewMaxX + 100 / ViewScaleX;
    s.ClipY2 = ViewMaxY + 100 / ViewScaleY;
    MoveToWorld(50, 30);
    s.TargetX = 1050;
    s.TargetY = 30;
    s.StartRadius = 2;
    s.EndRadius = 12;
    ThickLineToWorld(s);
    EXPECT_FLOAT_EQ(s.TargetX, s.ClipX2);
    // The radius grows by 10 over the 1000 mm from x = 50 to 1050. The cut lies a little over 130
    // mm, so about 0.8 has been added there. That rounds to 1, and the segment ends with radius 3
    // instead of 12.
    const int16_t expected = static_cast<int16_t>(2 + std::nearbyint((double(s.ClipX2) - 50) * 10 / 1000));
    EXPECT_EQ(s.EndRadius, expected);
    ASSERT_EQ(g_discs.size(), 2u);  // the round start, then the end at the cut
    EXPECT_EQ(g_discs[0].radius, 2);
    EXPECT_EQ(g_discs[1].radius, expected);
    // The next segment has to start where the drawing really is; the cut point would give it a
    // wrong direction.
    EXPECT_EQ(PenWorldX, 1050.0f);  // the pen goes to the target itself

    // A segment wholly outside draws nothing.
    g_discs.clear();
    // The pen is at x = 1050, already right of the clip window, and the target lies further out
    // still.
    s.TargetX = 2000;
    s.TargetY = 3000;
    ThickLineToWorld(s);
    EXPECT_TRUE(g_discs.empty());
}

TEST_F(WideLinesTest, TheToolWidthFollowsTheToolHeaderUnlessTheToolIsKept) {
    DrawDiscTestSeam = RecordDisc;
    // The first record carries the tool's radius, 2.0 mm, in its y. It has to come before the line
    // it applies to.
    std::vector<TVectorRecord> records = {R(150, 10, 2.0f, 0), R(156, 0, 0.0f), R(11, 10, 10), R(10, 20, 10)};
    TVectorArray array = Array(records);
    DrawVectorArrayWithTool(array, 0, platform::R2_COPYPEN, 9, FlatTool(0.5f));
    ASSERT_FALSE(g_discs.empty());
    // Radii are cut off, not rounded: 2.0 mm are a little over 6 pixels and give 6, while the 0.5
    // mm of the tool passed in are about 1.5 pixels and give 1.
    EXPECT_EQ(g_discs.back().radius, static_cast<int16_t>(std::trunc(2.0f * ViewScaleX)));

    g_discs.clear();
    DrawVectorArrayWithTool(array, kToolKeepTool, platform::R2_COPYPEN, 9, FlatTool(0.5f));
    ASSERT_FALSE(g_discs.empty());
    EXPECT_EQ(g_discs.back().radius, static_cast<int16_t>(std::trunc(0.5f * ViewScaleX)));

    // An array of one record draws nothing.
    g_discs.clear();
    platform::ClearDc(dc_, kBackground);
    std::vector<TVectorRecord> one = {R(10, 20, 10)};
    TVectorArray single = Array(one);
    DrawVectorArrayWithTool(single, 0, platform::R2_COPYPEN, 9, FlatTool(0.5f));
    EXPECT_TRUE(g_discs.empty());
    EXPECT_EQ(CountOf(PaletteColour(9)), 0);
}

TEST_F(WideLinesTest, ThreeDPointsTakeTheWidthOfTheirDepth) {
    DrawDiscTestSeam = RecordDisc;
    TToolRecord vee = FlatTool(0.0f);
    // With a tip radius of 0 the radius equals the depth. The last point, 4 mm deep, therefore
    // ends with a disc of 4 mm, about 12 pixels.
    vee.FWi = 45;  // the radius grows by the depth
    std::vector<TVectorRecord> records = {R(11, 10, 10), R(12, 20, 10, 0), R(12, 30, 10, 2), R(12, 40, 10, 4)};
    TVectorArray array = Array(records);
    DrawVectorArrayWithTool(array, 0, platform::R2_COPYPEN, 9, vee);
    const std::vector<int16_t> radii = Radii();
    ASSERT_GE(radii.size(), 2u);
    EXPECT_EQ(radii.back(), static_cast<int16_t>(std::trunc(4.0 * ViewScaleX)));
    // With a fixed width every 3D point is a move: nothing is drawn.
    g_discs.clear();
    DrawVectorArrayWithTool(array, 2, platform::R2_COPYPEN, 9, vee);
    EXPECT_TRUE(g_discs.empty());
}

TEST_F(WideLinesTest, APreviewDotBelowOnePixelGetsTheShadeOfItsWidth) {
    ToolPreviewDots = 1;
    // A cutting width of 0.44 pixels: shade 4 of the ten.
    std::vector<TVectorRecord> records = {R(11, 10, 10), R(12, 50, 30, 1)};
    TVectorArray array = Array(records);
    // Dividing by the scale turns 0.44 pixels into millimetres, so the shade does not depend on
    // the size of the view.
    DrawVectorArrayWithTool(array, 0, platform::R2_COPYPEN, 9, FlatTool(0.44f / ViewScaleX));
    int sx = 0, sy = 0;
    Screen(50, 30, sx, sy);
    // Shade 4 of ten takes red and green four tenths down from 255, to 153 or 0x99, and leaves
    // blue full. The dot consists of two pixels placed diagonally; the start point gets none.
    EXPECT_EQ(Pixel(sx, sy), platform::MakeColour(0x99, 0x99, 0xFF));
    EXPECT_EQ(Pixel(sx + 1, sy + 1), platform::MakeColour(0x99, 0x99, 0xFF));
    EXPECT_EQ(CountOf(platform::MakeColour(0x99, 0x99, 0xFF)), 2);
}

TEST_F(WideLinesTest, ANegativeColourKeepsItsValueThroughPenRecords) {
    // The pen record stands between the start point and the line, so a change of colour would
    // affect the entire line.
    std::vector<TVectorRecord> records = {R(11, 10, 10), R(128, 3, 0), R(10, 60, 10)};
    TVectorArray array = Array(records);
    // -5 means palette entry 5, held against pen records. A positive 5 is just the colour to begin
    // with, and pen 3 takes over before anything is drawn.
    DrawVectorArrayWithTool(array, 0, platform::R2_COPYPEN, -5, FlatTool(0.5f));
    EXPECT_GT(CountOf(PaletteColour(5)), 20);
    EXPECT_EQ(CountOf(PaletteColour(GetPenColour(3))), 0);

    platform::ClearDc(dc_, kBackground);
    DrawVectorArrayWithTool(array, 0, platform::R2_COPYPEN, 5, FlatTool(0.5f));
    EXPECT_EQ(CountOf(PaletteColour(5)), 0);
    EXPECT_GT(CountOf(PaletteColour(GetPenColour(3))), 20);
}

TEST_F(WideLinesTest, TheFileDrawingTakesTheToolOfTheCurrentLayerOnRequest) {
    DrawDiscTestSeam = RecordDisc;
    // A value that neither call sets by itself: a missing file leaves it at 7, while a file that
    // could be drawn sets it to 0.
    CalcErrorCode = 7;
    DrawVectorFileWithTool(WorkFolder + "Fehlt.TMP", 0, 9);
    EXPECT_EQ(CalcErrorCode, 7);
    EXPECT_TRUE(g_discs.empty());

    test::WriteRecordFile(Path("Bahn.TMP"), {R(11, 10, 10), R(10, 40, 10)});
    DrawVectorFileWithTool(WorkFolder + "Bahn.TMP", 0, 9);
    EXPECT_EQ(CalcErrorCode, 0);
    ASSERT_FALSE(g_discs.empty());
    // The default tool's 0.1 mm are less than a pixel, so the radius is 0; the seam is still
    // called for such a disc.
    EXPECT_EQ(g_discs.back().radius, static_cast<int16_t>(std::trunc(0.1f * ViewScaleX)));

    // The stored tool is found through CurrentLayer, so both have to name layer 4. Its 1.5 mm are
    // more than 4 pixels and less than 5, which gives radius 4.
    CurrentLayer = 4;
    TToolRecord tool = FlatTool(1.5f);
    StoreToolRecord(tool, 4);
    g_discs.clear();
    DrawVectorFileWithTool(WorkFolder + "Bahn.TMP", kToolOfCurrentLayer, 9);
    ASSERT_FALSE(g_discs.empty());
    EXPECT_EQ(g_discs.back().radius, static_cast<int16_t>(std::trunc(1.5f * ViewScaleX)));
}

TEST_F(WideLinesTest, AFileWithAFixedStrokeWidth) {
    // One horizontal line at y = 30 and one vertical line at x = 50. The vertical one ends in a 3D
    // point, which draws here, whereas for an array with a fixed tool width it is just a move.
    test::WriteRecordFile(Path("Text.TMP"), {R(11, 10, 30), R(10, 90, 30), R(11, 50, 10), R(12, 50, 50)});
    DrawVectorFileThick(WorkFolder + "Text.TMP", 10, true, 1.0f);
    int sx = 0, sy = 0;
    Screen(30, 30, sx, sy);
    // The 1.0 mm is the distance from the middle line to the edge, about 3 pixels. The pixel 2
    // below the middle has to be painted and the one 5 below must not be; the gap leaves room for
    // rounding at the edge.
    const int half = static_cast<int>(std::nearbyint(1.0f * ViewScaleX));
    EXPECT_EQ(Pixel(sx, sy + half - 1), PaletteColour(10));
    EXPECT_NE(Pixel(sx, sy + half + 2), PaletteColour(10));
    // A point 10 mm above the horizontal line, so that the colour found beside it belongs to the
    // vertical one.
    Screen(50, 40, sx, sy);
    EXPECT_EQ(Pixel(sx + half - 1, sy), PaletteColour(10));
}

// A segment and its end disc are painted together when the disc routine is the real
// one. Drawn with the disc going through a seam (the trapezoid and then each disc as a
// polygon of its own), every stroke of the table leaves the same pixels: wide and
// narrow, tapered, in every direction, over the clip's edges, several times over (small
// shapes are kept and painted again), in copy mode with one colour or two and in XOR.
TEST_F(WideLinesTest, StrokesPaintedTogetherLeaveThePixelsOfTheirPolygonsOneByOne) {
    // The coordinates are offsets from a place in the list below; r0 and r1 are the radii at the
    // start and the end.
    struct Stroke {
        int x0, y0, x1, y1;
        int16_t r0, r1;
    };
    const Stroke strokes[] = {
        {0, 0, 3, 1, 1, 1},    {0, 0, 1, 3, 2, 2},    {0, 0, -4, 2, 2, 2},   {0, 0, 2, -5, 1, 1},
        {0, 0, 7, 7, 3, 3},    {0, 0, -6, -1, 4, 4},  {0, 0, 1, 0, 1, 1},    {0, 0, 0, -1, 2, 2},
        {0, 0, 12, -3, 6, 6},  {0, 0, 20, 9, 2, 5},   {0, 0, 9, 2, 8, 1},    {0, 0, 3, 3, 0, 2},
        {0, 0, 2, 0, 3, 0},    {0, 0, 40, 17, 12, 12}, {0, 0, 90, 5, 30, 30}, {0, 0, 5, 1, 40, 40},
    };
    // Far enough apart not to touch; the last places lie over the clip's edges.
    const int places[][2] = {{60, 60}, {140, 60}, {220, 60}, {60, 160}, {140, 160}, {220, 160},
                             {30, 100}, {331, 120}, {200, 21}, {180, 262}};
    struct Mode {
        int rop;
        uint16_t pen, brush;
    };
    // With a brush unlike the pen, outline and filling can be told apart where shapes overlap. In
    // XOR a pixel painted twice falls back to what it was, so a different amount of overlap shows
    // as well.
    const Mode modes[] = {{platform::R2_COPYPEN, 9, 9}, {platform::R2_COPYPEN, 9, 12}, {platform::R2_XORPEN, 9, 9}};
    // Draws one stroke at the listed places, twice over, and returns the pixels of the whole
    // context for comparison.
    auto picture = [&](const Stroke& stroke, const Mode& mode) {
        platform::ClearDc(dc_, kBackground);
        platform::SetClipRect(dc_, 25, 25, 340, 265);
        SetDrawMode(mode.rop, mode.pen);
        SetLineStyle(0, 0xFFFF, 1);
        SetFillStyle(1, mode.brush);
        SetRasterOp(mode.rop);
        // The second round is shifted by one pixel. In XOR mode an exact repetition would wipe out
        // the first round and leave nothing to compare.
        for (int round = 0; round < 2; ++round)
            for (const auto& at : places) {
                // Set again for each stroke, because ThickSegmentTo moves the current point to its
                // end.
                ThickLine.CurrentX = static_cast<int16_t>(at[0] + stroke.x0 + round);
                ThickLine.CurrentY = static_cast<int16_t>(at[1] + stroke.y0);
                ThickLine.StartRadius = stroke.r0;
                ThickLine.EndRadius = stroke.r1;
                ThickSegmentTo(static_cast<int16_t>(at[0] + stroke.x1 + round), static_cast<int16_t>(at[1] + stroke.y1));
            }
        std::vector<uint32_t> pixels;
        pixels.reserve(static_cast<size_t>(kWidth) * kHeight);
        for (int y = 0; y < kHeight; ++y)
            for (int x = 0; x < kWidth; ++x) pixels.push_back(Pixel(x, y));
        return pixels;
    };
    for (const Mode& mode : modes)
        for (const Stroke& stroke : strokes) {
            // The seam calls the real DrawDisc, so the same discs are painted, but each as a
            // polygon of its own. Merely having a seam set switches the joint painting off, so it
            // has to be null for the second picture.
            DrawDiscTestSeam = [](int16_t radius) { DrawDisc(radius); };
            const std::vector<uint32_t> oneByOne = picture(stroke, mode);
            DrawDiscTestSeam = nullptr;
            const std::vector<uint32_t> together = picture(stroke, mode);
            EXPECT_EQ(oneByOne, together) << "stroke to " << stroke.x1 << ", " << stroke.y1 << " radii " << stroke.r0
                                          << ", " << stroke.r1 << " rop " << mode.rop << " brush " << mode.brush;
        }
}

}  // namespace
}  // namespace zevo
