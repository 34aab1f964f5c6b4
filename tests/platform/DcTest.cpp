/*
 * Draws into small in-memory contexts and compares the pixels read back with positions and colours
 * worked out by hand. Tests that need a picture create their own context through MakeDc, so pens,
 * clips and origins set in one do not reach another. Many of them use XOR over a noisy background:
 * painting a pixel a second time undoes the first, so drawing a shape twice must bring the
 * background back, and a pixel painted twice in one pass shows up as unpainted. Line tests call
 * MoveTo before LineTo because LineTo starts at the current position and moves it to its end
 * point.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <algorithm>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "platform/Dc.h"

namespace zevo::platform {
namespace {

constexpr uint32_t kWhite = 0xFFFFFF;
// Colours hold red in the low byte, then green, then blue, so 0x0000FF is red and 0xFF0000 is
// blue.
constexpr uint32_t kRed = 0x0000FF;

// Lets a unique_ptr own a context, so it is destroyed even when an ASSERT leaves the test early.
struct DcDeleter {
    void operator()(Dc* dc) const { DestroyDc(dc); }
};
using DcPtr = std::unique_ptr<Dc, DcDeleter>;

// Several tests count on a new context being white all over without clearing it. The null check
// does not stop the caller: a failed creation is reported here and the null pointer is still
// returned.
DcPtr MakeDc(int w, int h) {
    DcPtr dc(CreateMemoryDc(w, h));
    EXPECT_NE(dc, nullptr);
    return dc;
}

// Pixels are stored row by row from the top, so (x, y) sits at index y * width + x. Tests index
// into the result with the width they gave to MakeDc.
std::vector<uint32_t> Snapshot(const Dc* dc) {
    std::vector<uint32_t> px;
    for (int y = 0; y < DcHeight(dc); ++y)
        for (int x = 0; x < DcWidth(dc); ++x) px.push_back(GetPixelValue(dc, x, y));
    return px;
}

// A background in which every pixel differs from its neighbours, so that XOR
// mistakes cannot hide.
void FillNoise(Dc* dc) {
    // The fixed seed gives the same background on every run. The lowest bits of such a generator
    // repeat after few steps, so the low 8 bits are dropped and the next 24 become the colour.
    uint32_t s = 12345;
    for (int y = 0; y < DcHeight(dc); ++y)
        for (int x = 0; x < DcWidth(dc); ++x) {
            s = s * 1103515245u + 12345u;
            SetPixel(dc, x, y, (s >> 8) & 0xFFFFFF);
        }
}

// Walks the length of the first snapshot, so the second must be at least as long.
int CountChanged(const std::vector<uint32_t>& a, const std::vector<uint32_t>& b) {
    int n = 0;
    for (size_t i = 0; i < a.size(); ++i) n += a[i] != b[i];
    return n;
}

void UsePen(Dc* dc, int32_t style, uint32_t colour, int rop) {
    SetPen(dc, PenState{style, 1, colour});
    SetRop2(dc, rop);
}

struct LineCase {
    const char* name;
    int x0, y0, x1, y1;
};

// All coordinates but those of the last case lie inside the 48 x 40 image of the test that uses
// them. Back and forward directions both appear because the start point is painted and the end
// point is not, which makes a line and its reverse different.
const LineCase kLines[] = {
    {"horizontal", 3, 10, 40, 10},  {"horizontal back", 40, 12, 3, 12},
    {"vertical", 7, 2, 7, 30},      {"vertical up", 9, 30, 9, 2},
    {"diagonal", 2, 2, 30, 30},     {"anti-diagonal", 30, 2, 2, 30},
    {"shallow", 1, 5, 45, 17},      {"steep", 4, 1, 15, 38},
    {"shallow back", 45, 20, 2, 9}, {"steep back", 20, 39, 11, 0},
    {"one step", 5, 5, 6, 6},       {"past the edges", -20, -7, 70, 44},
};

TEST(DcTest, XorLineTwiceLeavesEveryPixelAndLeavesOutItsEndPoint) {
    for (const LineCase& c : kLines) {
        SCOPED_TRACE(c.name);
        DcPtr dc = MakeDc(48, 40);
        FillNoise(dc.get());
        const auto before = Snapshot(dc.get());
        // Any colour but zero works here: XOR with zero would change nothing and the start point
        // check would fail.
        UsePen(dc.get(), PS_SOLID, 0x5A3C96, R2_XORPEN);
        MoveTo(dc.get(), c.x0, c.y0);
        LineTo(dc.get(), c.x1, c.y1);
        const auto once = Snapshot(dc.get());
        // An end outside the image has no entry in the snapshot. For "past the edges" both ends
        // are outside, so only the restore and the count of changed pixels are checked.
        if (c.x1 >= 0 && c.x1 < 48 && c.y1 >= 0 && c.y1 < 40) {
            EXPECT_EQ(GetPixelValue(dc.get(), c.x1, c.y1), before[static_cast<size_t>(c.y1 * 48 + c.x1)])
                << "end point painted";
        }
        if (c.x0 >= 0 && c.x0 < 48 && c.y0 >= 0 && c.y0 < 40) {
            EXPECT_NE(GetPixelValue(dc.get(), c.x0, c.y0), before[static_cast<size_t>(c.y0 * 48 + c.x0)])
                << "start point not painted";
        }
        // The first LineTo left the current position at the end point, so the start has to be set
        // again to repeat the same line.
        MoveTo(dc.get(), c.x0, c.y0);
        LineTo(dc.get(), c.x1, c.y1);
        EXPECT_EQ(Snapshot(dc.get()), before);
        // Without this, a line that paints nothing would pass the restore check.
        EXPECT_GT(CountChanged(before, once), 0);
    }
}

TEST(DcTest, LinePaintsOnePixelPerStepOfItsLongerAxis) {
    DcPtr dc = MakeDc(60, 40);
    UsePen(dc.get(), PS_SOLID, kRed, R2_COPYPEN);
    MoveTo(dc.get(), 2, 3);
    // The line falls 20 rows over 50 columns, so each of the columns 2 to 51 gets one pixel.
    // Column 52 belongs to the end point and stays empty.
    LineTo(dc.get(), 52, 23);  // 50 steps in x
    int painted = 0;
    for (int x = 0; x < 60; ++x) {
        int inColumn = 0;
        for (int y = 0; y < 40; ++y) inColumn += GetPixelValue(dc.get(), x, y) == kRed;
        EXPECT_EQ(inColumn, (x >= 2 && x < 52) ? 1 : 0) << "column " << x;
        painted += inColumn;
    }
    EXPECT_EQ(painted, 50);
    int cx, cy;
    GetCurrentPosition(dc.get(), cx, cy);
    // The current position moves to the end point although that pixel is not painted; a following
    // LineTo begins by painting it.
    EXPECT_EQ(cx, 52);
    EXPECT_EQ(cy, 23);
}

TEST(DcTest, XorPolylinePaintsEachJointOnceAndTwiceRestores) {
    DcPtr dc = MakeDc(64, 48);
    FillNoise(dc.get());
    const auto before = Snapshot(dc.get());
    UsePen(dc.get(), PS_SOLID, 0xFFFFFF, R2_XORPEN);
    // A closed outline: the last point repeats the first.
    const Point pts[] = {{5, 5}, {40, 8}, {50, 30}, {20, 44}, {8, 25}, {5, 5}};
    Polyline(dc.get(), pts, 6);
    // Each segment leaves out its end and the next one paints that pixel as its start. If both
    // painted it, XOR would cancel and the joint would look untouched.
    for (int i = 1; i < 5; ++i)
        EXPECT_NE(GetPixelValue(dc.get(), pts[i].x, pts[i].y), before[static_cast<size_t>(pts[i].y * 64 + pts[i].x)])
            << "joint " << i;
    // The first segment paints (5, 5) as its start and the last one leaves it out as its end, so a
    // closed outline changes it once.
    EXPECT_NE(GetPixelValue(dc.get(), 5, 5), before[5 * 64 + 5]) << "closing point";
    Polyline(dc.get(), pts, 6);
    EXPECT_EQ(Snapshot(dc.get()), before);
}

TEST(DcTest, PenPatternBit15FirstRunsOnAlongAPolyline) {
    DcPtr dc = MakeDc(80, 10);
    // A pen style can also be a 16-bit pattern, read from the highest bit down. 0x1234 is 0001
    // 0010 0011 0100, so pixels 3, 6, 10, 11 and 13 of every 16 are painted.
    UsePen(dc.get(), 0x1234, kRed, R2_COPYPEN);
    MoveTo(dc.get(), 0, 2);
    LineTo(dc.get(), 48, 2);
    for (int x = 0; x < 48; ++x) {
        const bool on = (0x1234 & (0x8000 >> (x % 16))) != 0;
        EXPECT_EQ(GetPixelValue(dc.get(), x, 2) == kRed, on) << "x " << x;
    }
    // Two segments: the second continues the pattern where the first stopped.
    UsePen(dc.get(), 0xF00F, kRed, R2_COPYPEN);
    // The joint at x 10 falls in a gap of the pattern, which is on at 0 to 3 and 12 to 15. A
    // pattern restarted at the joint would paint x 10 and 11, so those two pixels show the
    // difference.
    const Point pts[] = {{0, 6}, {10, 6}, {30, 6}};
    Polyline(dc.get(), pts, 3);
    for (int x = 0; x < 30; ++x) {
        const bool on = (0xF00F & (0x8000 >> (x % 16))) != 0;
        EXPECT_EQ(GetPixelValue(dc.get(), x, 6) == kRed, on) << "x " << x;
    }
}

TEST(DcTest, BuiltInStylesAndOpaqueGaps) {
    struct StyleCase {
        int32_t style;
        // The period is taken from the length of the string: 6 pixels for PS_DOT and 24 for the
        // others. The 48 pixels drawn therefore hold whole periods of each style.
        const char* onOff;  // one period
    } const cases[] = {
        {PS_DASH, "111111111111111111000000"},
        {PS_DOT, "111000"},
        {PS_DASHDOT, "111111111000000111000000"},
        {PS_DASHDOTDOT, "111111111000111000111000"},
    };
    for (const StyleCase& c : cases) {
        SCOPED_TRACE(c.style);
        DcPtr dc = MakeDc(60, 4);
        // In opaque mode the gaps get the background colour instead of keeping what was there, so
        // every pixel of the line has a known value.
        SetBkMode(dc.get(), OPAQUE);
        SetBkColor(dc.get(), 0x00FF00);
        UsePen(dc.get(), c.style, kRed, R2_COPYPEN);
        MoveTo(dc.get(), 0, 1);
        LineTo(dc.get(), 48, 1);
        const size_t period = std::string(c.onOff).size();
        for (int x = 0; x < 48; ++x)
            EXPECT_EQ(GetPixelValue(dc.get(), x, 1), c.onOff[static_cast<size_t>(x) % period] == '1' ? kRed : 0x00FF00)
                << "x " << x;
    }
    DcPtr dc = MakeDc(20, 4);
    UsePen(dc.get(), PS_NULL, kRed, R2_COPYPEN);
    MoveTo(dc.get(), 0, 1);
    LineTo(dc.get(), 19, 1);
    // The 20 x 4 image has 80 pixels, and the null pen must leave all of them white.
    EXPECT_EQ(CountChanged(Snapshot(dc.get()), std::vector<uint32_t>(80, kWhite)), 0);
}

TEST(DcTest, ClippedFarLineKeepsThePixelsOfTheWholeLine) {
    // The same line drawn into a large image and, shifted, into a small window of it.
    const Point a{-300, -100}, b{317, 143};
    // In this image the line runs from (50, 50) to (667, 293), so all of it fits and can serve as
    // the reference.
    DcPtr big = MakeDc(700, 300);
    UsePen(big.get(), PS_DASHDOT, kRed, R2_COPYPEN);
    MoveTo(big.get(), a.x + 350, a.y + 150);
    LineTo(big.get(), b.x + 350, b.y + 150);
    DcPtr small = MakeDc(50, 40);
    UsePen(small.get(), PS_DASHDOT, kRed, R2_COPYPEN);
    // The small image begins 280 columns after the start of the line. Clipping has to carry both
    // the rounding of y and the dash pattern over the skipped steps: 280 steps leave the 24-pixel
    // pattern at position 16, not 0.
    SetWindowOrigin(small.get(), 330, 140);  // device (0, 0) is big's (330, 140)
    MoveTo(small.get(), a.x + 350, a.y + 150);
    LineTo(small.get(), b.x + 350, b.y + 150);
    int painted = 0;
    for (int y = 0; y < 40; ++y)
        for (int x = 0; x < 50; ++x) {
            EXPECT_EQ(GetPixelValue(small.get(), x, y), GetPixelValue(big.get(), x + 330, y + 140));
            painted += GetPixelValue(small.get(), x, y) == kRed;
        }
    // Two white pictures would also match, so some of the line must have reached the small image.
    EXPECT_GT(painted, 10);
    // Coordinates far beyond any screen end quickly and paint the visible part only.
    MoveTo(small.get(), -2000000000, 170);
    // The ends are 4,000,000,000 apart, more than a 32-bit int holds. Logical y 170 is device row
    // 30. Device x 0 lies 2,000,000,330 steps from the start, which is position 2 in the 24-pixel
    // pattern and so inside the first dash.
    LineTo(small.get(), 2000000000, 170);
    EXPECT_EQ(GetPixelValue(small.get(), 0, 30), kRed);
}

TEST(DcTest, RectangleLeavesOutRightAndBottom) {
    DcPtr dc = MakeDc(12, 10);
    SetPen(dc.get(), PenState{PS_SOLID, 1, kRed});
    SetBrush(dc.get(), BrushState{BS_SOLID, 0x00FF00, -1});
    // Right 7 and bottom 6 are exclusive: the shape covers columns 2 to 6 and rows 2 to 5. The
    // outline takes the border pixels, leaving columns 3 to 5 and rows 3 and 4 for the brush.
    Rectangle(dc.get(), 2, 2, 7, 6);
    for (int y = 0; y < 10; ++y)
        for (int x = 0; x < 12; ++x) {
            uint32_t expected = kWhite;
            if (x >= 2 && x <= 6 && y >= 2 && y <= 5)
                expected = (x == 2 || x == 6 || y == 2 || y == 5) ? kRed : 0x00FF00;
            EXPECT_EQ(GetPixelValue(dc.get(), x, y), expected) << x << "," << y;
        }
}

TEST(DcTest, XorShapesTwiceRestore) {
    DcPtr dc = MakeDc(64, 64);
    FillNoise(dc.get());
    const auto before = Snapshot(dc.get());
    SetRop2(dc.get(), R2_XORPEN);
    const Point poly[] = {{4, 4}, {60, 10}, {30, 60}, {10, 40}, {50, 30}};  // self-crossing
    struct Shape {
        const char* name;
        // Lambdas without captures convert to plain function pointers, so the polygon's points
        // have to be passed in as an argument.
        void (*draw)(Dc*, const Point*);
    } const shapes[] = {
        {"rectangle", [](Dc* dc, const Point*) { Rectangle(dc, 3, 5, 40, 50); }},
        {"ellipse", [](Dc* dc, const Point*) { Ellipse(dc, 3, 5, 60, 50); }},
        {"polygon", [](Dc* dc, const Point* p) { Polygon(dc, p, 5); }},
        {"degenerate rectangle", [](Dc* dc, const Point*) { Rectangle(dc, 10, 10, 11, 30); }},
    };
    // The noise is filled in once for all combinations. This works because each shape is drawn
    // twice and must leave the background as it was; after a failure, the later combinations start
    // from a changed picture and may fail too.
    for (int32_t width : {1, 5}) {
        for (int32_t brush : {BS_SOLID, BS_HOLLOW, BS_HATCHED}) {
            SetPen(dc.get(), PenState{PS_SOLID, width, 0x33CC99});
            SetBrush(dc.get(), BrushState{brush, 0xC06010, HS_DIAGCROSS});
            for (const Shape& s : shapes) {
                SCOPED_TRACE(std::string(s.name) + " width " + std::to_string(width) + " brush " +
                             std::to_string(brush));
                s.draw(dc.get(), poly);
                EXPECT_GT(CountChanged(before, Snapshot(dc.get())), 0);
                s.draw(dc.get(), poly);
                EXPECT_EQ(CountChanged(before, Snapshot(dc.get())), 0);
            }
        }
    }
}

TEST(DcTest, EllipseStaysInsideItsBox) {
    DcPtr dc = MakeDc(40, 30);
    SetPen(dc.get(), PenState{PS_SOLID, 1, kRed});
    SetBrush(dc.get(), BrushState{BS_SOLID, 0x00FF00, -1});
    Ellipse(dc.get(), 5, 4, 31, 20);
    // The start values lie outside the 40 x 30 image on the wrong side, so if nothing is painted
    // the checks below fail.
    int left = 99, right = -1, top = 99, bottom = -1;
    for (int y = 0; y < 30; ++y)
        for (int x = 0; x < 40; ++x)
            if (GetPixelValue(dc.get(), x, y) != kWhite) {
                left = std::min(left, x);
                right = std::max(right, x);
                top = std::min(top, y);
                bottom = std::max(bottom, y);
            }
    EXPECT_EQ(left, 5);
    // The box given as 5, 4, 31, 20 leaves out its right and bottom, so the last column is 30 and
    // the last row 19.
    EXPECT_EQ(right, 30);
    EXPECT_EQ(top, 4);
    EXPECT_EQ(bottom, 19);
    EXPECT_EQ(GetPixelValue(dc.get(), 18, 12), 0x00FF00u);
    // At mid height the leftmost pixel belongs to the outline, while the centre checked above has
    // the brush colour.
    EXPECT_EQ(GetPixelValue(dc.get(), 5, 12), kRed);
}

TEST(DcTest, HatchedBrushFollowsTheDeviceGrid) {
    DcPtr dc = MakeDc(24, 24);
    SetPen(dc.get(), PenState{PS_NULL, 1, 0});
    SetBrush(dc.get(), BrushState{BS_HATCHED, kRed, HS_BDIAGONAL});
    SetBkMode(dc.get(), TRANSPARENT);
    // The rectangle goes past the 24 x 24 image, so its right and bottom borders play no part in
    // the result.
    Rectangle(dc.get(), 0, 0, 25, 25);
    for (int y = 0; y < 24; ++y)
        for (int x = 0; x < 24; ++x)
            EXPECT_EQ(GetPixelValue(dc.get(), x, y) == kRed, (x + y) % 8 == 0) << x << "," << y;
}

TEST(DcTest, PaletteRelativeColoursResolveThroughTheSelectedPalette) {
    DcPtr dc = MakeDc(8, 8);
    std::vector<PaletteEntry> entries(16);
    entries[5] = PaletteEntry{10, 20, 30, PC_RESERVED};
    // Entry 0 is not plain black, so falling back to it can be told from returning zero.
    entries[0] = PaletteEntry{1, 1, 1, 0};
    Palette* pal = CreatePalette(entries.data(), 16);
    ASSERT_NE(pal, nullptr);
    SelectPalette(dc.get(), pal);
    EXPECT_EQ(ResolveColour(dc.get(), PaletteIndexColour(5)), MakeColour(10, 20, 30));
    EXPECT_EQ(ResolveColour(dc.get(), PaletteIndexColour(200)), MakeColour(1, 1, 1)) << "beyond the palette: entry 0";
    UsePen(dc.get(), PS_SOLID, PaletteIndexColour(5), R2_COPYPEN);
    MoveTo(dc.get(), 0, 0);
    LineTo(dc.get(), 4, 0);
    EXPECT_EQ(GetPixelValue(dc.get(), 1, 0), MakeColour(10, 20, 30));
    // A changed palette colours what is drawn afterwards.
    PaletteEntry changed{200, 100, 50, PC_RESERVED};
    // The pen is not selected again. It keeps the palette index, which is looked up when drawing,
    // so the second line gets the new colour while pixels already painted keep the old one.
    SetPaletteEntries(pal, 5, 1, &changed);
    MoveTo(dc.get(), 0, 1);
    LineTo(dc.get(), 4, 1);
    EXPECT_EQ(GetPixelValue(dc.get(), 1, 1), MakeColour(200, 100, 50));
    EXPECT_EQ(GetPixelValue(dc.get(), 1, 0), MakeColour(10, 20, 30));
    // Entry 5 is now (200, 100, 50), off by 10 in each component; the other entries are black or
    // nearly so and much farther away.
    EXPECT_EQ(GetNearestPaletteIndex(pal, MakeColour(190, 110, 40)), 5);
    // The palette belongs to the test, not the context. It is taken out of the context before it
    // is deleted so that the context does not go on using it.
    SelectPalette(dc.get(), nullptr);
    DeletePalette(pal);
}

TEST(DcTest, ClipAndWindowOrigin) {
    DcPtr dc = MakeDc(30, 30);
    SetWindowOrigin(dc.get(), -10, -5);  // logical (0, 0) at device (10, 5)
    // The clip is given in device pixels and is not shifted by the window origin, unlike the
    // rectangle drawn below.
    SetClipRect(dc.get(), 10, 5, 20, 15);
    SetPen(dc.get(), PenState{PS_SOLID, 1, kRed});
    SetBrush(dc.get(), BrushState{BS_SOLID, kRed, -1});
    Rectangle(dc.get(), -10, -10, 40, 40);
    for (int y = 0; y < 30; ++y)
        for (int x = 0; x < 30; ++x)
            EXPECT_EQ(GetPixelValue(dc.get(), x, y) == kRed, x >= 10 && x < 20 && y >= 5 && y < 15) << x << "," << y;
    EXPECT_EQ(GetPixel(dc.get(), 0, 0), kRed);
    // GetPixel takes logical coordinates, while GetPixelValue above reads device pixels. Logical
    // (10, 0) is device (20, 5), inside the image but just past the clip's exclusive right side.
    EXPECT_EQ(GetPixel(dc.get(), 10, 0), CLR_INVALID) << "outside the clip";
    // This rectangle is logical: its corner (2, 2) is device (12, 7). Cut with the device clip 10,
    // 5, 20, 15 it leaves 12, 7, 20, 15, which GetClipBox gives back in logical coordinates as 2,
    // 2, 10, 10.
    IntersectClipRect(dc.get(), 2, 2, 100, 100);
    int l, t, r, b;
    ASSERT_TRUE(GetClipBox(dc.get(), l, t, r, b));
    EXPECT_EQ(l, 2);
    EXPECT_EQ(t, 2);
    EXPECT_EQ(r, 10);
    EXPECT_EQ(b, 10);
}

TEST(DcTest, BitmapRoundTripIsBitExact) {
    DcPtr dc = MakeDc(40, 30);
    FillNoise(dc.get());
    const auto before = Snapshot(dc.get());
    Bitmap* bm = CopyToBitmap(dc.get(), 5, 6, 20, 10);
    ASSERT_NE(bm, nullptr);
    EXPECT_EQ(BitmapWidth(bm), 20);
    EXPECT_EQ(BitmapHeight(bm), 10);
    // Clearing first shows that the pixels come back from the bitmap, and that drawing it touches
    // nothing outside the 20 x 10 area.
    ClearDc(dc.get(), 0);
    DrawBitmap(dc.get(), 5, 6, bm);
    for (int y = 0; y < 30; ++y)
        for (int x = 0; x < 40; ++x) {
            const bool inside = x >= 5 && x < 25 && y >= 6 && y < 16;
            EXPECT_EQ(GetPixelValue(dc.get(), x, y), inside ? before[static_cast<size_t>(y * 40 + x)] : 0u);
        }
    // CopyToBitmap hands the bitmap to the caller, who has to delete it.
    DeleteBitmap(bm);
}

TEST(DcTest, DibRowsBottomFirstWithPaddedEightBitRows) {
    DcPtr dc = MakeDc(10, 10);
    uint8_t table[256 * 4] = {};
    // Table entries are four bytes in the order blue, green, red, unused, so offset 2 within an
    // entry is red.
    table[1 * 4 + 2] = 255;  // index 1 red
    table[2 * 4 + 1] = 255;  // index 2 green
    table[3 * 4 + 0] = 255;  // index 3 blue
    // 3 x 2 pixels, rows of 4 bytes, bottom row first.
    const uint8_t bits[] = {1, 1, 1, 0xEE, 2, 3, 2};
    SetDibBits(dc.get(), 4, 4, 3, 2, 8, bits, sizeof bits, table);
    EXPECT_EQ(GetPixelValue(dc.get(), 4, 4), 0x00FF00u);
    EXPECT_EQ(GetPixelValue(dc.get(), 5, 4), 0xFF0000u);
    EXPECT_EQ(GetPixelValue(dc.get(), 6, 5), 0x0000FFu);
    EXPECT_EQ(GetPixelValue(dc.get(), 7, 5), kWhite);
    // Too few bytes: nothing is drawn.
    SetDibBits(dc.get(), 0, 0, 3, 2, 8, bits, 6, table);
    EXPECT_EQ(GetPixelValue(dc.get(), 0, 0), kWhite);
    const uint8_t px32[] = {0x10, 0x20, 0x30, 0};
    // Pixels of 32 bits carry their own colour, blue byte first, so no table is needed.
    SetDibBits(dc.get(), 1, 1, 1, 1, 32, px32, sizeof px32, nullptr);
    EXPECT_EQ(GetPixelValue(dc.get(), 1, 1), MakeColour(0x30, 0x20, 0x10));
}

// Gives characters a cell of 8 x 16 pixels; the positions expected in the text tests are worked
// out from that size.
LogFont CellFont() {
    LogFont f;
    f.face = "Courier New";
    f.height = 16;
    f.width = 8;
    f.weight = 500;
    f.pitchAndFamily = 49;
    return f;
}

TEST(DcTest, FixedPitchFontDrawsExactCells) {
    DcPtr a = MakeDc(80, 24);
    DcPtr b = MakeDc(80, 24);
    for (Dc* dc : {a.get(), b.get()}) {
        SelectFont(dc, CellFont());
        SetBkMode(dc, TRANSPARENT);
        SetTextColor(dc, 0);
    }
    TextOut(a.get(), 3, 2, "Wim!");
    // Each character starts 8 pixels after the one before: 3, 11, 19, 27. Equal pictures mean that
    // spacing does not depend on neighbouring characters, even for a wide W beside a narrow i.
    TextOut(b.get(), 3, 2, "W");
    TextOut(b.get(), 11, 2, "i");
    TextOut(b.get(), 19, 2, "m");
    TextOut(b.get(), 27, 2, "!");
    EXPECT_EQ(Snapshot(a.get()), Snapshot(b.get()));
    // Keeps the comparison above from passing on two blank images.
    EXPECT_GT(CountChanged(Snapshot(a.get()), std::vector<uint32_t>(80 * 24, kWhite)), 20);
    int w = 0, h = 0;
    ASSERT_TRUE(GetTextExtent(a.get(), "Wim!", w, h));
    EXPECT_EQ(w, 32);
    EXPECT_EQ(h, 16);
    // The characters stay inside their cells.
    for (int y = 0; y < 24; ++y)
        for (int x = 0; x < 80; ++x)
            if (GetPixelValue(a.get(), x, y) != kWhite) {
                EXPECT_GE(x, 3);
                EXPECT_LT(x, 35);
                EXPECT_GE(y, 2);
                EXPECT_LT(y, 18);
            }
}

TEST(DcTest, TextAlignmentAndOpaqueBackground) {
    DcPtr dc = MakeDc(100, 40);
    SelectFont(dc.get(), CellFont());
    SetBkMode(dc.get(), OPAQUE);
    SetBkColor(dc.get(), 0x00FF00);
    // The given point becomes the exclusive lower right corner of the text. Two cells of 8 pixels
    // before x 60 start at 44, and 16 rows above y 30 start at 14.
    SetTextAlign(dc.get(), TA_RIGHT | TA_BOTTOM);
    TextOut(dc.get(), 60, 30, "ab");
    // The opaque cell box: x 44 ... 59, y 14 ... 29.
    EXPECT_EQ(GetPixelValue(dc.get(), 44, 14), 0x00FF00u);
    EXPECT_EQ(GetPixelValue(dc.get(), 59, 29), 0x00FF00u);
    EXPECT_EQ(GetPixelValue(dc.get(), 43, 14), kWhite);
    EXPECT_EQ(GetPixelValue(dc.get(), 60, 29), kWhite);
    EXPECT_EQ(GetPixelValue(dc.get(), 59, 30), kWhite);
    EXPECT_EQ(GetPixelValue(dc.get(), 44, 13), kWhite);
}

TEST(DcTest, FontWidthStretchesToTheAverageCharacterWidth) {
    DcPtr dc = MakeDc(10, 10);
    LogFont f;
    f.face = "Arial";
    f.height = 14;
    f.weight = 600;
    f.pitchAndFamily = 18;
    const std::string text = "the quick brown fox jumps over the lazy dog";
    int w6 = 0, w12 = 0, h = 0;
    f.width = 6;
    SelectFont(dc.get(), f);
    ASSERT_TRUE(GetTextExtent(dc.get(), text, w6, h));
    EXPECT_EQ(h, 14);
    f.width = 12;
    SelectFont(dc.get(), f);
    ASSERT_TRUE(GetTextExtent(dc.get(), text, w12, h));
    // Lower-case text of English letter frequencies is about width x characters wide.
    EXPECT_NEAR(w6, 6.0 * text.size(), 0.15 * 6.0 * text.size());
    // Doubling the requested width must about double the text, which checks the scaling apart from
    // the letter shapes.
    EXPECT_NEAR(w12, 2.0 * w6, 0.1 * w12);
    for (const char* face : {"Tahoma", "Courier New", "Times New Roman"}) {
        f.face = face;
        f.width = 5;
        SelectFont(dc.get(), f);
        int w = 0;
        ASSERT_TRUE(GetTextExtent(dc.get(), text, w, h)) << face;
        EXPECT_NEAR(w, 5.0 * text.size(), 0.2 * 5.0 * text.size()) << face;
    }
}

TEST(DcTest, DirtyRectCollectsWhatWasDrawn) {
    DcPtr dc = MakeDc(50, 50);
    PixelRect r;
    // The white background of a new context does not count as drawn.
    EXPECT_FALSE(TakeDirtyRect(dc.get(), r));
    UsePen(dc.get(), PS_SOLID, kRed, R2_COPYPEN);
    MoveTo(dc.get(), 5, 6);
    LineTo(dc.get(), 10, 6);
    SetPixel(dc.get(), 30, 40, kRed);
    ASSERT_TRUE(TakeDirtyRect(dc.get(), r));
    EXPECT_EQ(r.left, 5);
    EXPECT_EQ(r.top, 6);
    // The line covers x 5 to 9 in row 6 and the single pixel is (30, 40). Their common box has
    // exclusive right and bottom sides, hence 31 and 41.
    EXPECT_EQ(r.right, 31);
    EXPECT_EQ(r.bottom, 41);
    // Taking the rectangle also resets it, so a caller gets each change once.
    EXPECT_FALSE(TakeDirtyRect(dc.get(), r));
    // Drawing outside the clip marks nothing.
    SetClipRect(dc.get(), 0, 0, 10, 10);
    SetPixel(dc.get(), 20, 20, kRed);
    EXPECT_FALSE(TakeDirtyRect(dc.get(), r));
}

// Drawing calls on a null context return without doing anything, and queries answer CLR_INVALID or
// nullptr. A size of zero gives no context at all, so these calls can follow a failed creation.
TEST(DcTest, NullContextIsHarmless) {
    MoveTo(nullptr, 1, 1);
    LineTo(nullptr, 5, 5);
    Rectangle(nullptr, 0, 0, 5, 5);
    TextOut(nullptr, 0, 0, "x");
    EXPECT_EQ(GetPixel(nullptr, 0, 0), CLR_INVALID);
    EXPECT_EQ(CopyToBitmap(nullptr, 0, 0, 2, 2), nullptr);
    EXPECT_EQ(CreateMemoryDc(0, 5), nullptr);
}

TEST(DcTest, SystemColours) {
    EXPECT_EQ(GetSysColor(COLOR_BTNFACE), 0xC0C0C0u);
    EXPECT_EQ(GetSysColor(5), 0xFFFFFFu);
    // Indices outside the table give 0, which cannot be told from a real black.
    EXPECT_EQ(GetSysColor(-1), 0u);
    EXPECT_EQ(GetSysColor(200), 0u);
}


// The columns of a context that hold ink, grouped into runs of adjacent columns.
std::vector<std::pair<int, int>> InkColumnRuns(const Dc* dc) {
    // Each pair holds the first and last column of a run, both included: ink in columns 3, 4 and 7
    // gives (3, 4) and (7, 7).
    std::vector<std::pair<int, int>> runs;
    for (int x = 0; x < DcWidth(dc); ++x) {
        bool ink = false;
        for (int y = 0; y < DcHeight(dc) && !ink; ++y) ink = GetPixelValue(dc, x, y) != kWhite;
        if (!ink) continue;
        // An empty column leaves a gap of at least one between the last run and x, which starts a
        // new run.
        if (!runs.empty() && runs.back().second == x - 1)
            runs.back().second = x;
        else
            runs.emplace_back(x, x);
    }
    return runs;
}

// Narrowed proportional text (the small fonts: Tahoma 14 x 5, about four fifths of the
// face's natural width) keeps every letter apart: a word whose letters are each one
// connected stroke group shows one run of ink columns per letter, inside its measured width.
TEST(DcTest, NarrowedTextKeepsItsLettersApart) {
    struct Case {
        const char* face;
        int width, weight;
        const char* text;
    };
    const Case cases[] = {
        {"Tahoma", 5, 600, "Fr\xe4swiederholung"}, {"Tahoma", 5, 500, "Fr\xe4swiederholung"},
        {"Tahoma", 5, 600, "Bohrbild"},             {"Tahoma", 5, 600, "Millimeter"},
        {"Tahoma", 5, 500, "Millimeter"},           {"Tahoma", 5, 600, "Ebenen holen"},
    };
    for (const Case& c : cases) {
        DcPtr dc = MakeDc(200, 24);
        LogFont f;
        f.face = c.face;
        f.height = 14;
        f.width = c.width;
        f.weight = c.weight;
        f.pitchAndFamily = 18;
        SelectFont(dc.get(), f);
        SetBkMode(dc.get(), TRANSPARENT);
        SetTextColor(dc.get(), 0);
        TextOut(dc.get(), 10, 4, c.text);
        int width = 0, height = 0;
        ASSERT_TRUE(GetTextExtent(dc.get(), c.text, width, height)) << c.text;
        const std::string text = c.text;
        // Spaces leave no ink and are not counted: "Ebenen holen" has 12 characters but must show
        // 11 runs.
        const auto letters = static_cast<size_t>(std::count_if(text.begin(), text.end(), [](char ch) { return ch != ' '; }));
        const auto runs = InkColumnRuns(dc.get());
        EXPECT_EQ(runs.size(), letters) << c.text << " weight " << c.weight;
        ASSERT_FALSE(runs.empty()) << c.text;
        EXPECT_GE(runs.front().first, 10) << c.text;
        // The text starts at x 10, and its ink may reach one column past the measured width.
        EXPECT_LT(runs.back().second, 10 + width + 1) << c.text;
    }
}

}  // namespace
}  // namespace zevo::platform
