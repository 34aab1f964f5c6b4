#include "relief/ScanCrossings.h"

#include <gtest/gtest.h>

namespace zevo {
namespace {

// 10 rows x 5 columns of 2 mm from (10, 20): columns at x 10 .. 18, rows at y 20 .. 38.
TReliefHeader Grid() {
    TReliefHeader h{};
    h.Rows = 10;
    h.Columns = 5;
    h.CellSizeX = h.CellSizeY = 2.0f;
    h.OriginX = 10.0f;
    h.OriginY = 20.0f;
    return h;
}

TWorldRect Box(float x1, float y1, float x2, float y2) {
    TWorldRect b{};
    b.X1 = x1;
    b.Y1 = y1;
    b.X2 = x2;
    b.Y2 = y2;
    return b;
}

TEST(ScanCrossingsTest, SnapsToTheNearestColumnAndRowWithinTheRaster) {
    const TReliefHeader h = Grid();
    const struct {
        float in, column, row;
    } cases[] = {
        {9.0f, 10.0f, 20.0f},     // left of / below the raster
        {13.1f, 14.0f, 20.0f},    // (13.1 - 10) / 2 = 1.55 -> 2; row: below the origin
        {23.0f, 18.0f, 24.0f},    // 1.5 rounds to the even 2
        {25.0f, 18.0f, 24.0f},    // 2.5 rounds to the even 2
        {1000.0f, 18.0f, 38.0f},  // beyond the last column and row
    };
    for (const auto& c : cases) {
        EXPECT_EQ(SnapToColumnXRaw(h, c.in), c.column) << c.in;
        EXPECT_EQ(SnapToRowY(h, c.in), c.row) << c.in;
        EXPECT_EQ(SnapToRowYRaw(h, c.in), c.row) << c.in;
    }
}

TEST(ScanCrossingsTest, ScanRangeStartsAboveTheSnappedTopAndStopsAtTheRaster) {
    const TReliefHeader h = Grid();
    const struct {
        TWorldRect box;
        float start, end, startRaw, endRaw;
    } cases[] = {
        // Inside: top 30.9 snaps to 30.
        {Box(0, 25, 0, 30.9f), 30.4f, 24.6f, 30.2f, 24.8f},
        // Reaching below the raster: the end stops a margin below OriginY.
        {Box(0, 5, 0, 30.9f), 30.4f, 19.6f, 30.2f, 19.8f},
        // Wholly above: one line at the top row.
        {Box(0, 50, 0, 60), 38.4f, 38.4f, 38.2f, 38.2f},
    };
    for (const auto& c : cases) {
        float start = 0, end = 0;
        GetScanRangeY(start, end, h, c.box);
        EXPECT_FLOAT_EQ(start, c.start);
        EXPECT_FLOAT_EQ(end, c.end);
        GetScanRangeYRaw(start, end, h, c.box);
        EXPECT_FLOAT_EQ(start, c.startRaw);
        EXPECT_FLOAT_EQ(end, c.endRaw);
    }
}

TEST(ScanCrossingsTest, CellWindowCountsRowsFromTheTop) {
    const TReliefHeader h = Grid();
    TCellWindow w;
    GetBoxCellWindow(h, Box(10, 20, 18, 38), w);
    EXPECT_EQ(w.Col0, 0);
    EXPECT_EQ(w.Col1, 4);
    EXPECT_EQ(w.Row0, 1);  // Rows - 9
    EXPECT_EQ(w.Row1, 9);  // Rows - 0, clamped to Rows - 1
    GetBoxCellWindow(h, Box(-100, -100, 13.1f, 25), w);
    EXPECT_EQ(w.Col0, 0);
    EXPECT_EQ(w.Col1, 2);
    EXPECT_EQ(w.Row0, 8);  // 10 - round(2.5) = 10 - 2
    EXPECT_EQ(w.Row1, 9);
    TReliefHeader none = h;
    none.Rows = 0;
    w = TCellWindow{1, 2, 3, 4};
    GetBoxCellWindow(none, Box(10, 20, 18, 38), w);
    EXPECT_EQ(w.Col0 + w.Row0 + w.Col1 + w.Row1, 0);
}

}  // namespace
}  // namespace zevo
