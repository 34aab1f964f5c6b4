#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <set>
#include <string>
#include <vector>

#include "core/MainWindow.h"
#include "core/ProgramState.h"
#include "core/ScreenPixels.h"
#include "core/VectorChannels.h"
#include "platform/Dc.h"
#include "support/MemoryDrawing.h"
#include "support/TestSupport.h"
#include "ui/Markers.h"
#include "ui/Palettes.h"
#include "ui/VectorDrawing.h"
#include "ui/ViewFurniture.h"
#include "ui/ViewTransform.h"

namespace zevo {
namespace {

constexpr int kWidth = 400;
constexpr int kHeight = 300;
constexpr uint32_t kBackground = 0x404040;

TVectorRecord Rec(uint8_t op, float x, float y) { return TVectorRecord{op, x, y, 0.0f}; }

// An off-screen context standing in for the window, a palette whose entries all differ,
// and a view of one pixel per mm: GraphicArea (40, 20)-(360, 260) shows x 0 ... 320 and
// y 0 ... 240, so the world point (x, y) lies at the pixel (40 + x, 260 - y).
class MarkersTest : public test::ProgramFolderTest {
protected:
    void SetUp() override {
        ProgramFolderTest::SetUp();
        ResetPalettes();
        ResetViewFurniture();
        dc_ = test::OpenMemoryDrawing(kWidth, kHeight, 256);
        ASSERT_NE(dc_, nullptr);
        GraphicArea = TScreenRect{1, 40, 20, 360, 260};
        SetUnitView(240.0f);
        MaxLayer = 31;
        Clear();
    }

    void TearDown() override {
        test::CloseMemoryDrawing(dc_);
        ProgramFolderTest::TearDown();
    }

    // One pixel per mm; the view window's height decides the size of arrow heads.
    static void SetUnitView(float height) {
        ViewScaleX = ViewScaleY = 1.0f;
        ViewMinX = ViewMinY = 0.0f;
        ViewMaxX = 320.0f;
        ViewMaxY = height;
    }

    void Clear() { platform::ClearDc(dc_, kBackground); }
    uint32_t Pixel(int x, int y) const { return platform::GetPixelValue(dc_, x, y); }
    static uint32_t PaletteColour(int n) {
        const TPaletteEntry& e = LogPalette->entries[n];
        return platform::MakeColour(e.red, e.green, e.blue);
    }
    static int ScreenX(float x) { return 40 + static_cast<int>(std::lround(x)); }
    static int ScreenY(float y) { return 260 - static_cast<int>(std::lround(y)); }

    struct Drawn {
        int count = 0;
        int minX = 1 << 20, minY = 1 << 20, maxX = -(1 << 20), maxY = -(1 << 20);
        std::set<uint32_t> colours;
    };
    // The pixels that differ from the background, relative to (cx, cy).
    Drawn Changed(int cx, int cy) const {
        Drawn d;
        for (int y = 0; y < kHeight; ++y)
            for (int x = 0; x < kWidth; ++x) {
                const uint32_t p = Pixel(x, y);
                if (p == kBackground) continue;
                ++d.count;
                d.minX = std::min(d.minX, x - cx);
                d.maxX = std::max(d.maxX, x - cx);
                d.minY = std::min(d.minY, y - cy);
                d.maxY = std::max(d.maxY, y - cy);
                d.colours.insert(p);
            }
        return d;
    }

    std::string WriteRecords(const std::string& name, const std::vector<TVectorRecord>& records) {
        std::vector<uint8_t> bytes(records.size() * sizeof(TVectorRecord));
        std::memcpy(bytes.data(), records.data(), bytes.size());
        test::WriteFileBytes(Path(name), bytes);
        return WorkFolder + name;
    }

    platform::Dc* dc_ = nullptr;
};

// ---- DrawMarker ---------------------------------------------------------------------------

TEST_F(MarkersTest, EveryMarkerKindCoversItsFigure) {
    // Pixel counts and extents relative to the point; -1 for a count that depends on the
    // line rule of slanted lines. Lines leave out their last pixel.
    struct Case {
        int kind, count, minX, maxX, minY, maxY;
    };
    const Case cases[] = {
        {0, 16, -2, 2, -2, 2},    // 5 x 5 outline
        {1, 40, -3, 3, -3, 3},    // 5 x 5 and 7 x 7 outlines
        {2, 9, -2, 2, -2, 2},     // plus
        {3, 54, -10, 9, -10, 9},  // cross of 20 + 20 - 1 pixels and a flag of 15
        {4, -1, -3, 3, -3, 2},    // triangle
        {6, 13, -3, 3, -3, 3},    // X
        {7, -1, -3, 3, -3, 3},    // circle with cross
        {8, 25, -3, 3, -3, 3},    // star
        {9, 42, -3, 2, -3, 3},    // 7 rows of 6
        {10, -1, -5, 5, -5, 5},   // with the outer octagon
        {12, 72, -4, 3, -4, 4},   // 9 rows of 8
        {13, 24, -3, 3, -3, 3},   // 7 x 7 outline
        {14, 8, -1, 1, -1, 1},    // 3 x 3 outline
        {15, 30, -3, 2, -3, 3},   // rows of 2, 4, 6, 6, 6, 4, 2
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.kind);
        Clear();
        SetDrawMode(13, 12);
        DrawMarker(static_cast<int16_t>(c.kind), 100.0f, 100.0f);
        const Drawn d = Changed(ScreenX(100), ScreenY(100));
        if (c.count >= 0) {
            EXPECT_EQ(d.count, c.count);
        }
        EXPECT_EQ(d.minX, c.minX);
        EXPECT_EQ(d.maxX, c.maxX);
        EXPECT_EQ(d.minY, c.minY);
        EXPECT_EQ(d.maxY, c.maxY);
        EXPECT_EQ(d.colours, std::set<uint32_t>{PaletteColour(12)});
    }
}

TEST_F(MarkersTest, OnePixelMarkersShowTheGreyOfTheirNumber) {
    SetDrawMode(13, 12);
    DrawMarker(5, 100.0f, 100.0f);
    DrawMarker(11, 200.0f, 100.0f);
    EXPECT_EQ(Pixel(ScreenX(100), ScreenY(100)), 0x090909u);
    EXPECT_EQ(Pixel(ScreenX(200), ScreenY(100)), 0x0C0C0Cu);
    EXPECT_EQ(Changed(0, 0).count, 2);
}

TEST_F(MarkersTest, MarkersOutsideTheAreaOrOfUnknownKindDrawNothing) {
    SetDrawMode(13, 12);
    // One pixel left of GraphicArea: even the cross of kind 3, whose arm would reach in.
    for (int kind : {3, 10, 12}) DrawMarker(static_cast<int16_t>(kind), -1.0f, 100.0f);
    DrawMarker(3, 100.0f, 241.0f);  // one pixel above the area
    DrawMarker(16, 100.0f, 100.0f);
    DrawMarker(-1, 100.0f, 100.0f);
    EXPECT_EQ(Changed(0, 0).count, 0);
    // On the borders themselves they are drawn.
    DrawMarker(14, 0.0f, 0.0f);
    DrawMarker(14, 320.0f, 240.0f);
    EXPECT_EQ(Changed(0, 0).count, 16);
}

// ---- Point markers, boxes, cross ------------------------------------------------------------

TEST_F(MarkersTest, RecordPointMarkersByOp) {
    DrawRecordPointMarker(Rec(op::ContourStart, 100.0f, 100.0f));
    Drawn d = Changed(ScreenX(100), ScreenY(100));
    EXPECT_EQ(d.count, 24);  // square of half size 3
    EXPECT_EQ(d.colours, std::set<uint32_t>{PaletteColour(2)});
    EXPECT_EQ(GetDrawColour(), 2);

    Clear();
    DrawRecordPointMarker(Rec(op::RapidMove, 100.0f, 100.0f));
    EXPECT_EQ(Changed(0, 0).colours, std::set<uint32_t>{PaletteColour(2)});

    Clear();
    DrawRecordPointMarker(Rec(op::Point, 100.0f, 100.0f));
    d = Changed(ScreenX(100), ScreenY(100));
    EXPECT_EQ(d.colours, std::set<uint32_t>{PaletteColour(4)});
    EXPECT_EQ(d.minY, -3);
    EXPECT_EQ(d.maxY, 2);
    EXPECT_EQ(GetDrawColour(), 4);
}

TEST_F(MarkersTest, RecordPointMarkersOnlyStrictlyInsideTheView) {
    SetDrawColour(9);
    for (const TVectorRecord& r : {Rec(op::ContourStart, 0.0f, 100.0f), Rec(op::Point, 320.0f, 100.0f),
                                   Rec(op::Point, 100.0f, 0.0f), Rec(op::ContourStart, 100.0f, 240.0f)})
        DrawRecordPointMarker(r);
    EXPECT_EQ(Changed(0, 0).count, 0);
    EXPECT_EQ(GetDrawColour(), 9);
}

TEST_F(MarkersTest, BoxMarkersAreTwoSquaresWhereverThePointLies) {
    SetDrawMode(13, 6);
    DrawBoxMarker(2, 100.0f, 100.0f);
    Drawn d = Changed(ScreenX(100), ScreenY(100));
    EXPECT_EQ(d.count, 16 + 8);
    EXPECT_EQ(d.minX, -2);
    EXPECT_EQ(d.maxX, 2);

    // Left of the area, in the ruler strip: drawn all the same; a 2D record serves too.
    Clear();
    DrawBoxMarkerAt(TVectorRecord2D{op::Point, -20.0f, 100.0f}, 3);
    d = Changed(ScreenX(-20), ScreenY(100));
    EXPECT_EQ(d.count, 24 + 16);
    EXPECT_EQ(d.minX, -3);
    EXPECT_EQ(d.maxY, 3);
}

TEST_F(MarkersTest, CrossFlagSetsItsColourAndCopyMode) {
    SetDrawMode(7, 3);
    DrawCrossFlag(100, 100, 5);
    const Drawn d = Changed(100, 100);
    EXPECT_EQ(d.count, 54);
    EXPECT_EQ(d.colours, std::set<uint32_t>{PaletteColour(5)});
    EXPECT_EQ(Pixel(105, 101), PaletteColour(5));  // the flag's first row is 5 long
    EXPECT_EQ(Pixel(106, 101), kBackground);
    EXPECT_EQ(Pixel(101, 106), kBackground);  // its last row is empty
}

// ---- Arrow heads -----------------------------------------------------------------------------

TEST_F(MarkersTest, ArrowHeadOfTwoEqualPointsDrawsNothingAndKeepsThePen) {
    MoveToWorld(7.0f, 8.0f);
    LineToWorld(9.0f, 8.0f);
    Clear();
    DrawArrowHead(Rec(op::Point, 50.0f, 50.0f), Rec(op::Point, 50.0f, 50.0f));
    EXPECT_EQ(Changed(0, 0).count, 0);
    EXPECT_EQ(PenWorldX, 9.0f);
    EXPECT_EQ(PenWorldY, 8.0f);
}

TEST_F(MarkersTest, ArrowHeadKeepsItsScreenSizeAndEndsAtTheTip) {
    // A view 1800 mm high: s = 10, so the head is 20 long and 20 wide.
    SetUnitView(1800.0f);
    SetDrawMode(13, 9);
    DrawArrowHead(Rec(op::Point, 0.0f, 100.0f), Rec(op::Point, 200.0f, 100.0f));
    const Drawn d = Changed(ScreenX(200), ScreenY(100));
    EXPECT_EQ(d.minX, -20);
    EXPECT_EQ(d.maxX, 0);
    EXPECT_EQ(d.minY, -10);
    EXPECT_EQ(d.maxY, 10);
    EXPECT_EQ(Pixel(ScreenX(180), ScreenY(110)), PaletteColour(9));  // the start of the first wing
    EXPECT_EQ(PenWorldX, 200.0f);
    EXPECT_EQ(PenWorldY, 100.0f);
    EXPECT_EQ(PenUpPending, 1);
}

// ---- Labels --------------------------------------------------------------------------------------

TEST_F(MarkersTest, LabelsSitRightBelowThePointOrMoveInsideTheArea) {
    const std::string text = "P12";
    const int w = GetLabelTextWidth(text);
    ASSERT_GT(w, 5);
    const uint32_t white = 0xFFFFFF;
    struct Case {
        const char* name;
        float x, y;
        int16_t placement;
        int left, top;  // the white box's top left corner relative to the point
    };
    const Case cases[] = {
        {"middle", 100, 100, 1, 3, 1},
        {"placement 2", 100, 100, 2, 3, -11},
        {"right edge", 318, 100, 1, -w - 5, 1},
        {"bottom edge", 100, 3, 1, 3, -15},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Clear();
        DrawPointLabelAt(text, 1, c.placement, c.x, c.y);
        const int bx = ScreenX(c.x) + c.left, by = ScreenY(c.y) + c.top;
        // The box spans w + 2 columns and 11 rows, its corners stay white under the text.
        EXPECT_EQ(Pixel(bx, by), white);
        EXPECT_EQ(Pixel(bx + w + 1, by + 10), white);
        EXPECT_EQ(Pixel(bx - 1, by), kBackground);
        EXPECT_EQ(Pixel(bx + w + 2, by + 10), kBackground);
        EXPECT_EQ(Pixel(bx, by + 11), kBackground);
        const Drawn d = Changed(0, 0);
        EXPECT_TRUE(d.colours.count(PaletteColour(1)) == 1);  // the text
    }
}

TEST_F(MarkersTest, LabelsOfPointsBeyondTheAreaAreNotDrawn) {
    DrawPointLabel("A", 1, 320.0f, 100.0f);  // sx = X2
    DrawPointLabelAt("A", 1, 2, 100.0f, -14.0f);  // sy - 14 = Y2
    EXPECT_EQ(Changed(0, 0).count, 0);
    // A point left of the area whose label would still end inside it is labelled.
    DrawPointLabel("A", 1, -2.0f, 100.0f);
    EXPECT_GT(Changed(0, 0).count, 0);
}

// ---- Direction display -------------------------------------------------------------------------

TEST_F(MarkersTest, DirectionsMarkStartsEndsAndArrowsEverySixPixels) {
    // A view 1600 mm high: s = 10, arrow heads 20 long; each head's first wing starts at
    // (R.x - 20, R.y + 10). Points 1 mm apart get a head only when more than 5 pixels
    // from the last one: at x = 21, 27, 33 and 39.
    SetUnitView(1600.0f);
    std::vector<TVectorRecord> r = {Rec(op::ContourStart, 20.0f, 100.0f)};
    for (int x = 21; x <= 40; ++x) r.push_back(Rec(op::Point, static_cast<float>(x), 100.0f));
    r.push_back(Rec(op::ContourStart, 200.0f, 50.0f));
    r.push_back(Rec(op::Point, 250.0f, 50.0f));
    DrawFileDirections(WriteRecords("Paths.TMP", r), false);

    const int wingRow = ScreenY(110);
    std::vector<int> runStarts;
    for (int x = ScreenX(0); x < ScreenX(60); ++x)
        if (Pixel(x, wingRow) == PaletteColour(13) && Pixel(x - 1, wingRow) != PaletteColour(13))
            runStarts.push_back(x);
    EXPECT_EQ(runStarts, (std::vector<int>{ScreenX(1), ScreenX(7), ScreenX(13), ScreenX(19)}));

    // Contour starts get the square of colour 2, path ends the triangle of colour 4.
    EXPECT_EQ(Pixel(ScreenX(20) + 3, ScreenY(100) - 3), PaletteColour(2));
    EXPECT_EQ(Pixel(ScreenX(200) + 3, ScreenY(50) + 3), PaletteColour(2));
    EXPECT_EQ(Pixel(ScreenX(40), ScreenY(100) - 3), PaletteColour(4));   // the first path's end
    EXPECT_EQ(Pixel(ScreenX(250), ScreenY(50) - 3), PaletteColour(4));  // the file's last point
    EXPECT_EQ(RecordBuffer, nullptr);
    EXPECT_EQ(ChannelKinds[0], 0);
}

TEST_F(MarkersTest, DirectionsOfAFileThatBeginsWithAPointStartFromTheOrigin) {
    SetUnitView(1600.0f);
    DrawFileDirections(WriteRecords("One.TMP", {Rec(op::Point, 100.0f, 100.0f)}), false);
    // The head points along (0, 0) -> (100, 100): its first wing starts at the tail less
    // the perpendicular, (100 - 14.14 - 7.07, 100 - 14.14 + 7.07).
    EXPECT_EQ(Pixel(ScreenX(78.8f), ScreenY(92.93f)), PaletteColour(13));
    EXPECT_EQ(Pixel(ScreenX(100), ScreenY(100) - 3), PaletteColour(4));  // the path end
}

TEST_F(MarkersTest, DirectionsInBoxModeMarkThePointsInstead) {
    std::vector<TVectorRecord> r = {Rec(op::ContourStart, 20.0f, 100.0f), Rec(op::Point, 60.0f, 100.0f),
                                    Rec(op::Point3D, 100.0f, 100.0f), Rec(op::Point, 400.0f, 100.0f)};
    DrawFileDirections(WriteRecords("Box.TMP", r), true);
    // Squares of half sizes 1 and 0 in colour 13 at the points inside the view.
    EXPECT_EQ(Pixel(ScreenX(60) - 1, ScreenY(100) - 1), PaletteColour(13));
    EXPECT_EQ(Pixel(ScreenX(100) + 1, ScreenY(100) + 1), PaletteColour(13));
    EXPECT_EQ(Pixel(ScreenX(60) - 2, ScreenY(100) - 2), kBackground);
    EXPECT_EQ(Pixel(ScreenX(60) - 10, ScreenY(100) + 5), kBackground);  // no arrow head
}

// ---- Rectangles ----------------------------------------------------------------------------------

TEST_F(MarkersTest, FillRectByLinesCoversExactlyItsColumnsAndRows) {
    SetDrawMode(13, 3);
    FillRectByLines(50, 60, 53, 62);
    const Drawn d = Changed(50, 60);
    EXPECT_EQ(d.count, 4 * 3);
    EXPECT_EQ(d.maxX, 3);
    EXPECT_EQ(d.maxY, 2);
}

TEST_F(MarkersTest, XorWorldRectTwiceRestoresAndOutsideDrawsNothing) {
    SetDrawMode(13, 9);
    DrawLine(0, 150, 399, 150);  // something under the rectangle
    const std::vector<uint32_t> before = [&] {
        std::vector<uint32_t> px;
        for (int y = 0; y < kHeight; ++y)
            for (int x = 0; x < kWidth; ++x) px.push_back(Pixel(x, y));
        return px;
    }();
    const TWorldRect rect{0, 10.0f, 100.0f, 0, 30.0f, 120.0f};
    XorWorldRect(rect, 11);
    int changed = 0;
    for (int y = 0; y < kHeight; ++y)
        for (int x = 0; x < kWidth; ++x) {
            const bool inside = x >= ScreenX(10) && x <= ScreenX(30) && y >= ScreenY(120) && y <= ScreenY(100);
            const bool differs = Pixel(x, y) != before[static_cast<size_t>(y * kWidth + x)];
            EXPECT_EQ(differs, inside) << x << "," << y;
            changed += differs ? 1 : 0;
        }
    EXPECT_EQ(changed, 21 * 21);
    XorWorldRect(rect, 11);
    for (int y = 0; y < kHeight; ++y)
        for (int x = 0; x < kWidth; ++x) ASSERT_EQ(Pixel(x, y), before[static_cast<size_t>(y * kWidth + x)]);

    // Sticking out of the view by any amount: nothing.
    XorWorldRect(TWorldRect{0, -0.001f, 100.0f, 0, 30.0f, 120.0f}, 11);
    XorWorldRect(TWorldRect{0, 10.0f, 100.0f, 0, 30.0f, 240.01f}, 11);
    for (int y = 0; y < kHeight; ++y)
        for (int x = 0; x < kWidth; ++x) ASSERT_EQ(Pixel(x, y), before[static_cast<size_t>(y * kWidth + x)]);
}

}  // namespace
}  // namespace zevo
