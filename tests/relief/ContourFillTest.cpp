// The crossings of scan lines with contours and the scan-line fill of a work raster.
#include "relief/ContourFill.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "core/ErrorNumbers.h"
#include "core/MainWindow.h"
#include "core/QuietFiles.h"
#include "platform/Dc.h"
#include "platform/Script.h"
#include "relief/ActiveObjectsLoading.h"
#include "relief/ScanCrossings.h"
#include "support/MemoryDrawing.h"
#include "support/TestSupport.h"
#include "ui/ViewTransform.h"

namespace zevo {
namespace {

// Start value of the cells in a fresh raster, one above the lowest int16_t. RowText compares with
// kHeight and not with this value, so a cell holding some third height would also show as ".".
constexpr int16_t kEmpty = -32767;
constexpr int16_t kHeight = 77;

// Five records make four edges: op 11 moves to the first corner, the op 10 records draw, and the
// last one returns to the start, so the contour is closed. They run bottom, right, top, left, and
// the order of crossings expected below depends on that.
std::vector<TVectorRecord> Square(float x1, float y1, float x2, float y2) {
    return {{11, x1, y1, 0}, {10, x2, y1, 0}, {10, x2, y2, 0}, {10, x1, y2, 0}, {10, x1, y1, 0}};
}

// The first list is taken by value, so the caller's stays as it was. The second list starts with
// its own op 11 record, which keeps the two contours from being joined by an edge.
std::vector<TVectorRecord> Join(std::vector<TVectorRecord> a, const std::vector<TVectorRecord>& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

// The box is taken from a copy because GetVectorBufferBox can rewrite ops, turning a pen-up point
// from 10 into 11, and the tests need their records untouched.
TWorldRect BoxOf(const std::vector<TVectorRecord>& records) {
    std::vector<TVectorRecord> copy = records;
    TWorldRect box;
    GetVectorBufferBox(copy, static_cast<int32_t>(copy.size()), box);
    return box;
}

// 10 x 10 cells of 1 mm from the origin: rows and columns at 0 .. 9.
TReliefWork Raster() {
    // The row table holds pointers into Cells, so Cells gets its full 100 elements first. Resizing
    // it later could move the elements and leave the row pointers dangling.
    TReliefWork r;
    r.Header.Rows = r.Header.Columns = 10;
    r.Header.CellSizeX = r.Header.CellSizeY = 1.0f;
    r.Header.ZStep = 0.01f;
    r.Cells.assign(100, kEmpty);
    for (int row = 0; row < 10; ++row) r.RowTable.push_back(r.Cells.data() + 10 * row);
    return r;
}

// A row of the raster as text: "#" filled, "." empty.
std::string RowText(const TReliefWork& r, int row) {
    std::string s;
    for (int c = 0; c < 10; ++c) s += r.RowTable[static_cast<size_t>(row)][c] == kHeight ? '#' : '.';
    return s;
}

std::vector<std::string> Picture(const TReliefWork& r) {
    std::vector<std::string> rows;
    // Rows are taken from 9 down to 0, because y grows upwards and the expected pictures are
    // written as they would be seen.
    for (int row = 9; row >= 0; --row) rows.push_back(RowText(r, row));
    return rows;
}

class ContourFillTest : public test::ProgramFolderTest {};

// ---- Crossings -------------------------------------------------------------------------------

TEST_F(ContourFillTest, TheLargestFreeCrossingAndOfEqualsTheLast) {
    // The expected value is an index, and the list's size stands for "none found". With 4, 9, 9, 1
    // the later 9 at index 2 wins. A taken 5 (Free 0) is passed over for the 4 at index 2. A
    // coordinate of -10000 can still be chosen, -10001 cannot.
    struct Case {
        std::vector<TCrossing> list;
        int32_t expected;
    } cases[] = {
        {{{1, 4.0f}, {1, 9.0f}, {1, 9.0f}, {1, 1.0f}}, 2},
        {{{1, 3.0f}, {1, 5.0f}, {1, 5.0f}}, 2},
        {{{1, 3.0f}, {0, 5.0f}, {1, 4.0f}}, 2},
        {{{0, 3.0f}, {0, 5.0f}}, 2},
        {{{1, -10000.0f}}, 0},
        {{{1, -10001.0f}}, 1},
    };
    for (const auto& c : cases) {
        // No case expects -1, so a call that left the index unwritten would fail.
        int32_t index = -1;
        TakeLargestCrossing(c.list.data(), static_cast<int32_t>(c.list.size()), index);
        EXPECT_EQ(index, c.expected);
        // The raw variant counts and answers in 16 bits and must give the same index, including
        // the size for "none".
        int16_t raw = -1;
        TakeLargestCrossingRaw(c.list.data(), static_cast<int16_t>(c.list.size()), raw);
        EXPECT_EQ(raw, c.expected);
    }
}

TEST_F(ContourFillTest, CrossingsOfHorizontalAndVerticalLines) {
    const auto square = Square(0, 0, 10, 10);
    std::vector<TCrossing> list(kCrossingCapacity);
    int32_t n = 0;
    FindCrossingsAtY(square.data(), 5, list.data(), n, 0.05, 5.0);
    ASSERT_EQ(n, 2);
    // Crossings are listed in the order of the records, not sorted: the right edge at x 10 is met
    // before the left edge at x 0.
    EXPECT_FLOAT_EQ(list[0].Coordinate, 10.0f);
    EXPECT_FLOAT_EQ(list[1].Coordinate, 0.0f);
    EXPECT_EQ(list[0].Free, 1);

    // The top edge lies on the line: the line 0.05 lower counts.
    FindCrossingsAtY(square.data(), 5, list.data(), n, 0.05, 10.0);
    // At y 9.95 the line cuts the two sides, which gives a pair again.
    EXPECT_EQ(n, 2);
    // The bottom edge: below it nothing is crossed.
    FindCrossingsAtY(square.data(), 5, list.data(), n, 0.05, 0.0);
    EXPECT_EQ(n, 0);

    // The count of the raw variants is a 16-bit value, so it needs its own variable.
    int16_t raw = 0;
    FindCrossingsAtXRaw(square.data(), 5, list.data(), raw, 0.05, 2.5);
    ASSERT_EQ(raw, 2);
    // A vertical line at x 2.5 meets the bottom edge first and then the top one, hence 0 before
    // 10.
    EXPECT_FLOAT_EQ(list[0].Coordinate, 0.0f);
    EXPECT_FLOAT_EQ(list[1].Coordinate, 10.0f);
    FindCrossingsAtYRaw(square.data(), 5, list.data(), raw, 0.05, 2.5);
    EXPECT_EQ(raw, 2);

    // An open stroke crosses once on every line tried: no crossings. A move is no segment.
    const std::vector<TVectorRecord> stroke = {{11, 0, -5, 0}, {10, 1, 5, 0}, {11, 3, -5, 0}, {11, 3, 5, 0}};
    FindCrossingsAtY(stroke.data(), 4, list.data(), n, 0.05, 0.3);
    EXPECT_EQ(n, 0);
}

TEST_F(ContourFillTest, ALineWithMoreCrossingsThanTheListHoldsHasNone) {
    // A zigzag crossing y = 0 5002 times; the list holds 5001 (the sanitizer watches its end).
    std::vector<TVectorRecord> zigzag = {{11, 0, -1, 0}};
    // Odd points lie at y 1 and even ones at -1, so each new segment crosses y = 0 once. The loop
    // adds one segment more than the list has places.
    for (int i = 1; i <= kCrossingCapacity + 1; ++i)
        zigzag.push_back({10, static_cast<float>(i), i % 2 == 1 ? 1.0f : -1.0f, 0});
    std::vector<TCrossing> list(kCrossingCapacity);
    int32_t n = -1;
    FindCrossingsAtY(zigzag.data(), static_cast<int32_t>(zigzag.size()), list.data(), n, 0.05, 0.0);
    EXPECT_EQ(n, 0);
    zigzag.pop_back();  // 5001 crossings: odd, none either
    zigzag.pop_back();  // 5000 fit
    FindCrossingsAtY(zigzag.data(), static_cast<int32_t>(zigzag.size()), list.data(), n, 0.05, 0.0);
    EXPECT_EQ(n, kCrossingCapacity - 1);
}

// ---- Buffer boxes and the frame ------------------------------------------------------------------

TEST_F(ContourFillTest, TheBoxWithoutAMessageRefusesAFullBuffer) {
    // The Op 12 point at (5, -1) counts for the box too: it supplies both the right and the lower
    // side.
    std::vector<TVectorRecord> records = {{10, 1, 2, -10000}, {12, 5, -1, 0}, {10, 3, 7, 0}};
    TWorldRect box;
    GetVectorBufferBox(records, 3, box);
    // The unary plus makes a temporary copy, so the reference taken by EXPECT_EQ binds to that and
    // not to the struct's field. EXPECT_FLOAT_EQ takes its values by copy and does without it.
    EXPECT_EQ(+box.X1, 1.0f);
    EXPECT_EQ(+box.Y1, -1.0f);
    EXPECT_EQ(+box.X2, 5.0f);
    EXPECT_EQ(+box.Y2, 7.0f);
    EXPECT_EQ(records[0].Op, 11) << "a pen-up point starts a contour";
    // The op 12 record becomes an ordinary drawn point, op 10.
    LinesToPoints(records, 3);
    EXPECT_EQ(records[1].Op, 10);

    std::vector<TVectorRecord> full(100000, TVectorRecord{10, 1, 1, -20000});
    // The status is a global that outlives a call, so it is cleared to prove that the next call
    // sets it.
    ReliefStatus = 0;
    GetVectorBufferBox(full, 100000, box);
    EXPECT_EQ(ReliefStatus, kErrTableOverflow);
    // On refusal the box is left inside out, with X1 greater than X2, so it encloses nothing.
    EXPECT_EQ(+box.X1, 100000.0f);
    EXPECT_EQ(+box.X2, -100000.0f);
    EXPECT_EQ(full[0].Op, 10) << "the records are left alone";
    EXPECT_TRUE(platform::script::BoxesShown().empty());
}

TEST_F(ContourFillTest, TheFrameSurroundsTheBoxAndThePlate) {
    PlateRect = TWorldRect{};
    PlateRect.X1 = 0;
    PlateRect.Y1 = 0;
    PlateRect.X2 = 100;
    PlateRect.Y2 = 50;
    TReliefHeader h{};
    h.CellSizeY = 0.5f;
    std::vector<TVectorRecord> records = Square(-10, 5, 20, 60);
    // The contour's box reaches past the plate on the left (-10) and at the top (60), and stays
    // within it on the right and at the bottom. Each side of the frame thus shows which of the two
    // it came from.
    TWorldRect box = BoxOf(records);
    int32_t count = 0;
    // Both the count and the box are updated in place: five records are appended and the box grows
    // to the frame.
    AppendFrameContour(records, box, h, count, 5);
    EXPECT_EQ(count, 10);
    ASSERT_EQ(records.size(), 10u);
    // The sides set by the contour lie 0.01 outside it, -10 giving -10.01 and 60 giving 60.01. The
    // sides set by the plate, 0 and 100, are exact.
    EXPECT_FLOAT_EQ(box.X1, -10.01f);
    EXPECT_FLOAT_EQ(box.Y1, 0.0f);
    EXPECT_FLOAT_EQ(box.X2, 100.0f);
    EXPECT_FLOAT_EQ(box.Y2, 60.01f);
    // The frame begins with its own move, so no edge links it to the contour before it. Its last
    // record repeats its first corner and closes it.
    EXPECT_EQ(records[5].Op, 11);
    EXPECT_FLOAT_EQ(records[6].X, 100.0f);
    EXPECT_FLOAT_EQ(records[7].Y, 60.01f);
    EXPECT_FLOAT_EQ(records[9].X, -10.01f);
    EXPECT_FLOAT_EQ(records[9].Y, 0.0f);
}

// ---- The fill --------------------------------------------------------------------------------

TEST_F(ContourFillTest, NestedSquaresFillTheRingOrWithTheFrameEverythingElse) {
    const auto records = Join(Square(1.5f, 1.5f, 8.5f, 8.5f), Square(3.5f, 3.5f, 6.5f, 6.5f));
    const TWorldRect box = BoxOf(records);
    // Crossings are paired along a scan line. Through the inner square they are 1.5, 3.5, 6.5 and
    // 8.5, and the pairs fill cells 2 to 4 and 6 to 8, as rounding halves to the even number
    // gives. The frame adds an outer crossing on each side, which shifts the pairing: cells 0 to
    // 2, 4 to 6 and 8 to 9 are filled instead.
    struct Case {
        bool noFrame;
        std::vector<std::string> picture;  // the top row first
    } cases[] = {
        {true,
         {"..........", "..#######.", "..#######.", "..###.###.", "..###.###.", "..###.###.", "..#######.",
          "..#######.", "..........", ".........."}},
        {false,
         {"##########", "###.....##", "###.....##", "###.###.##", "###.###.##", "###.###.##", "###.....##",
          "###.....##", "##########", "##########"}},
    };
    for (const auto& c : cases) {
        // Each case needs a new raster, since a fill leaves the cells outside its spans as they
        // were.
        TReliefWork raster = Raster();
        std::vector<TVectorRecord> buffer = records;
        int32_t row = -1;
        FillContourInReliefWork(raster, row, buffer, static_cast<int32_t>(records.size()), box, kHeight, c.noFrame,
                                false);
        EXPECT_EQ(Picture(raster), c.picture) << c.noFrame;
        EXPECT_EQ(buffer.size(), records.size()) << "the frame was the fill's only";
        EXPECT_GE(row, 0);
    }
}

TEST_F(ContourFillTest, SpansAreCutToTheRasterAndEdgesOnAScanLineAreRetried) {
    struct Case {
        std::vector<TVectorRecord> contour;
        std::string row5;  // the raster row at y 5
    } cases[] = {
        {Square(-5, 4, 20, 6), "##########"},     // beyond both sides: the whole row
        {Square(-8, 4, -3, 6), ".........."},     // left of the raster: skipped
        {Square(7.6f, 4, 30, 6), "........##"},   // from column 8 to the last
        {Square(2, 1.1f, 6, 5.1f), "..#####..."},  // the top edge on the first scan line (5.1)
        {Square(-20000, 4, 5, 6), ".........."},   // a crossing below -10000 is never paired
    };
    for (const auto& c : cases) {
        TReliefWork raster = Raster();
        std::vector<TVectorRecord> buffer = c.contour;
        int32_t row = -1;
        FillContourInReliefWork(raster, row, buffer, 5, BoxOf(c.contour), kHeight, true, false);
        // The label is the x of the second record, the square's right side, which differs in each
        // case and so names the one that failed.
        EXPECT_EQ(RowText(raster, 5), c.row5) << +c.contour[1].X;
    }
}

TEST_F(ContourFillTest, AnEarlierHeightIsOverwrittenNotRaised) {
    TReliefWork raster = Raster();
    // 500 is above kHeight, so a fill that kept the greater height would leave it standing.
    // Writing in place also keeps the row pointers valid.
    std::fill(raster.Cells.begin(), raster.Cells.end(), int16_t{500});
    const auto square = Square(1.5f, 1.5f, 3.5f, 3.5f);
    std::vector<TVectorRecord> buffer = square;
    int32_t row = 0;
    FillContourInReliefWork(raster, row, buffer, 5, BoxOf(square), kHeight, true, false);
    EXPECT_EQ(raster.RowTable[2][2], kHeight);
    // The square ends at 3.5, so this cell is outside it and keeps the old height.
    EXPECT_EQ(raster.RowTable[5][5], 500);
}

TEST_F(ContourFillTest, AFilledSpanIsDrawnOnItsScreenRow) {
    platform::Dc* dc = test::OpenMemoryDrawing(200, 200, static_cast<uint16_t>(NumPaletteColours + 1));
    ASSERT_NE(dc, nullptr);
    GraphicArea = TScreenRect{1, 0, 0, 199, 199};
    // A view of 10 by 10 on 200 by 200 pixels gives about 20 pixels to a cell.
    SetViewWindow(TWorldRect{0, 0.0f, 0.0f, 0, 10.0f, 10.0f});
    constexpr uint32_t kBackground = 0x404040;
    platform::ClearDc(dc, kBackground);
    TReliefWork raster = Raster();
    const auto square = Square(2.2f, 4.5f, 6.2f, 5.5f);  // one scan line, y 5.1: cells 2 .. 6
    std::vector<TVectorRecord> buffer = square;
    int32_t row = 0;
    FillContourInReliefWork(raster, row, buffer, 5, BoxOf(square), kHeight, true, true);
    int32_t x2 = 0, x6 = 0, x8 = 0, y = 0, unused = 0;
    WorldToScreenLong(2.0f, 5.1f, x2, y);
    WorldToScreenLong(6.0f, 5.1f, x6, unused);
    WorldToScreenLong(8.0f, 5.1f, x8, unused);
    // The pixels at the span's start and middle must be painted. The one at x 8 lies two cells
    // past its end and must not be.
    EXPECT_NE(platform::GetPixelValue(dc, x2, y), kBackground);
    EXPECT_NE(platform::GetPixelValue(dc, (x2 + x6) / 2, y), kBackground);
    EXPECT_EQ(platform::GetPixelValue(dc, x8, y), kBackground);
    // Five pixels are about a quarter of a cell, so this catches a span drawn as a thick band
    // instead of on its own row.
    EXPECT_EQ(platform::GetPixelValue(dc, (x2 + x6) / 2, y + 5), kBackground);
    test::CloseMemoryDrawing(dc);
}

// The edge table gives the per-line pass's raster on random drawings, with points on scan
// lines (coordinates on a 0.05 grid), many contours, and with and without the frame.
TEST_F(ContourFillTest, TheEdgeTableFillsAsThePassOverEveryRecord) {
    // The fixed seed repeats the same drawings on each run with one standard library. The
    // distributions may give other numbers with another library.
    std::mt19937 random(91);
    // The range is -2 to 12 mm against a raster of 0 to 9. Scan lines such as y 5.1 are multiples
    // of 0.05 (102 steps), so points do fall on them.
    std::uniform_int_distribution<int> coordinate(-40, 240);  // 0.05 mm steps, beyond the raster too
    std::uniform_int_distribution<int> points(3, 12), contours(1, 15);
    for (int drawing = 0; drawing < 60; ++drawing) {
        std::vector<TVectorRecord> records;
        const int n = contours(random);
        for (int k = 0; k < n; ++k) {
            const int m = points(random);
            const float x0 = static_cast<float>(coordinate(random)) * 0.05f;
            const float y0 = static_cast<float>(coordinate(random)) * 0.05f;
            records.push_back({11, x0, y0, 0});
            // Points 4 and 9 of a contour are moves, which break it into open pieces and so also
            // produce lines with an odd number of crossings.
            for (int i = 1; i < m; ++i)
                records.push_back({static_cast<uint8_t>(i % 5 == 4 ? 11 : 10), static_cast<float>(coordinate(random)) * 0.05f,
                                   static_cast<float>(coordinate(random)) * 0.05f, 0});
            records.push_back({10, x0, y0, 0});
        }
        const TWorldRect box = BoxOf(records);
        for (const bool noFrame : {true, false}) {
            // Each fill gets its own raster and its own copy of the records, so nothing one of
            // them changes can reach the other.
            TReliefWork a = Raster(), b = Raster();
            std::vector<TVectorRecord> ra = records, rb = records;
            int32_t rowA = -1, rowB = -1;
            const int32_t count = static_cast<int32_t>(records.size());
            FillContourInReliefWork(a, rowA, ra, count, box, kHeight, noFrame, false);
            FillContourInReliefWorkPerLine(b, rowB, rb, count, box, kHeight, noFrame, false);
            // The whole cell array is compared, and the test stops at the first difference, naming
            // the drawing and whether the frame was left out.
            ASSERT_EQ(a.Cells, b.Cells) << drawing << " " << noFrame;
            // The row number handed back must agree as well, not just the cells.
            EXPECT_EQ(rowA, rowB);
        }
    }
}

}  // namespace
}  // namespace zevo
