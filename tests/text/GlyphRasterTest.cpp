// Glyph rasters: sizing and memory, the pixel routines and vector files drawn as thin
// and thick lines.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/ContourFiles.h"
#include "support/TestSupport.h"
#include "text/GlyphRaster.h"

namespace zevo {
namespace {

TGlyphRaster MakeRaster(float x0, float y0, float x1, float y1, float pixel, uint8_t mode = 3) {
    TGlyphRaster r;
    r.MinX = x0;
    r.MinY = y0;
    r.MaxX = x1;
    r.MaxY = y1;
    r.PixelSizeX = r.PixelSizeY = pixel;
    r.Mode = mode;
    CreateGlyphRaster(r);
    return r;
}

int CountSet(const TGlyphRaster& r) {
    int n = 0;
    for (int row = 0; row < r.Height; ++row)
        for (int col = 0; col < r.Width; ++col) n += RasterPixelSet(r, col, row);
    return n;
}

struct RasterGuard {
    TGlyphRaster& r;
    ~RasterGuard() { FreeGlyphRaster(r); }
};

int32_t (*const kRealFreeMemory)() = GlyphRasterFreeMemory;

TEST(GlyphRasterTest, SizesFollowTheRectangleAndPixels) {
    struct Case {
        float x0, y0, x1, y1, pixel;
        int32_t width, bytesPerRow, height, rowsPerBlock, blockSize, blockCount;
    };
    const Case cases[] = {
        {0, 0, 10, 5, 0.5f, 24, 3, 13, 16384, 39, 1},
        // 0.1 as a float lies slightly above a tenth: 27 / 0.1f truncates to 269.
        {-3, -3.75f, 24, 12, 0.1f, 272, 34, 160, 1445, 5440, 1},
        // One byte per row: 49,152 rows fit a block.
        {0, 0, 1, 1, 0.5f, 8, 1, 5, 49152, 5, 1},
        // Several blocks.
        {0, 0, 100, 300, 0.1f, 1008, 126, 3002, 390, 49140, 8},
    };
    for (const Case& c : cases) {
        TGlyphRaster r = MakeRaster(c.x0, c.y0, c.x1, c.y1, c.pixel);
        RasterGuard g{r};
        ASSERT_EQ(r.Error, 0);
        EXPECT_EQ(r.Width, c.width);
        EXPECT_EQ(r.BytesPerRow, c.bytesPerRow);
        EXPECT_EQ(r.Height, c.height);
        EXPECT_EQ(r.RowsPerBlock, c.rowsPerBlock);
        EXPECT_EQ(r.BlockSize, c.blockSize);
        EXPECT_EQ(r.BlockCount, c.blockCount);
        EXPECT_EQ(r.AllocatedBlocks, c.blockCount);
        EXPECT_EQ(r.TotalBytes, c.bytesPerRow * c.height);
        EXPECT_EQ(CountSet(r), 0);
        EXPECT_EQ(r.PenMoved, 1);
    }
}

TEST(GlyphRasterTest, UnusableRastersReportTheirError) {
    // No width, no height: Error 1, nothing allocated.
    for (auto [x1, y1] : {std::pair{0.0f, 5.0f}, std::pair{10.0f, 0.0f}, std::pair{-1.0f, 5.0f}}) {
        TGlyphRaster r = MakeRaster(0, 0, x1, y1, 0.5f);
        EXPECT_EQ(r.Error, 1);
        EXPECT_EQ(r.AllocatedBlocks, 0);
        EXPECT_FLOAT_EQ(r.PixelsPerMmX, 2.0f);
        // Drawing into it writes nothing and does not crash.
        SetRasterPen(r, 1, 1);
        RasterLineTo(r, 3, 3);
        SetRasterPenWidth(r, 1, 1, 1);
        RasterThickLineTo(r, 3, 3, 1);
        FillRasterRows(r, 0, 0, 5, 8);
    }
    // Mode 3: more than 16,777,215 bytes is too large.
    TGlyphRaster big = MakeRaster(0, 0, 2000, 2000, 0.1f, 3);
    EXPECT_EQ(big.Error, 2);
    EXPECT_EQ(big.AllocatedBlocks, 0);
}

TEST(GlyphRasterTest, ModeOneCoarsensUntilItFits) {
    // About 20 MB at 0.1 mm.
    TGlyphRaster r = MakeRaster(0, 0, 1300, 1500, 0.1f, 1);
    RasterGuard g{r};
    ASSERT_EQ(r.Error, 0);
    EXPECT_GT(r.PixelSizeX, 0.1f);
    EXPECT_FLOAT_EQ(r.PixelsPerMmX, 1.0f / r.PixelSizeX);
    EXPECT_LE(static_cast<int64_t>(r.BlockCount) * r.BlockSize, 16777215);
    EXPECT_LT(r.BlockCount, 500);
    EXPECT_EQ(r.AllocatedBlocks, r.BlockCount);
}

TEST(GlyphRasterTest, MemoryThatRunsOutLeavesErrorThreeAndTheBlocksToFree) {
    // Enough memory for the size check but only for two blocks when allocating.
    static int calls;
    calls = 0;
    GlyphRasterFreeMemory = [] { return ++calls == 1 ? 8000000 : (calls <= 3 ? 1000000 : 70000); };
    TGlyphRaster r = MakeRaster(0, 0, 100, 300, 0.1f);
    GlyphRasterFreeMemory = kRealFreeMemory;
    EXPECT_EQ(r.Error, 3);
    EXPECT_EQ(r.BlockCount, 8);
    EXPECT_EQ(r.AllocatedBlocks, 2);
    FreeGlyphRaster(r);
    EXPECT_EQ(r.AllocatedBlocks, 0);

    // Mode 1 with no memory at all stops instead of coarsening for ever.
    GlyphRasterFreeMemory = [] { return 0; };
    TGlyphRaster none = MakeRaster(0, 0, 10, 10, 0.1f, 1);
    GlyphRasterFreeMemory = kRealFreeMemory;
    EXPECT_EQ(none.Error, 3);
    EXPECT_EQ(none.AllocatedBlocks, 0);
}

TEST(GlyphRasterTest, SpansSetEveryPixelAfterTheStart) {
    TGlyphRaster r = MakeRaster(0, 0, 10, 5, 0.5f);
    RasterGuard g{r};
    SetRasterPixelCursor(r, 0, 0);
    DrawRasterSpan(r, 5, 2);
    EXPECT_EQ(CountSet(r), 5);
    EXPECT_FALSE(RasterPixelSet(r, 0, 0));
    const std::pair<int, int> expected[] = {{1, 0}, {2, 1}, {3, 1}, {4, 2}, {5, 2}};
    for (auto [c, row] : expected) EXPECT_TRUE(RasterPixelSet(r, c, row)) << c << "," << row;
    EXPECT_EQ(r.CursorColumn, 5);
    EXPECT_EQ(r.CursorRow, 2);
    EXPECT_EQ(r.CursorOffset, 2 * 3 + 0);
    EXPECT_EQ(r.CursorMask, 0x80 >> 5);
    // A span to the cursor itself draws nothing; columns are clamped to the raster.
    DrawRasterSpan(r, 5, 2);
    EXPECT_EQ(CountSet(r), 5);
    SetRasterPixelCursor(r, -7, 10);
    EXPECT_EQ(r.CursorColumn, 0);
    DrawRasterSpan(r, 500, 10);
    EXPECT_EQ(r.CursorColumn, 23);
    EXPECT_EQ(CountSet(r), 5 + 23);
    // Rows outside the raster are never written.
    SetRasterPixelCursor(r, 0, -5);
    DrawRasterSpan(r, 10, -5);
    SetRasterPixelCursor(r, 0, 13);
    DrawRasterSpan(r, 10, 20);
    EXPECT_EQ(CountSet(r), 5 + 23);
}

TEST(GlyphRasterTest, FillRasterRowsClearsTheHalfOpenColumnRange) {
    struct Case {
        int32_t column1, column2;
    };
    const Case cases[] = {{3, 5}, {0, 24}, {6, 19}, {8, 16}, {7, 8}, {20, 100}, {-4, 2}};
    for (const Case& c : cases) {
        TGlyphRaster r = MakeRaster(0, 0, 10, 5, 0.5f);
        RasterGuard g{r};
        for (int row = 0; row < r.Height; ++row) {
            SetRasterPixelCursor(r, 0, row);
            DrawRasterSpan(r, r.Width - 1, row);
        }
        FillRasterRows(r, c.column1, 2, 4, c.column2);
        for (int row = 0; row < r.Height; ++row)
            for (int col = 1; col < r.Width; ++col) {
                const bool cleared = row >= 2 && row <= 4 && col >= c.column1 && col < c.column2;
                EXPECT_EQ(RasterPixelSet(r, col, row), !cleared) << c.column1 << ".." << c.column2 << " at " << col << "," << row;
            }
    }
}

TEST(GlyphRasterTest, ThinLinesAreClippedToTheRectangle) {
    TGlyphRaster r = MakeRaster(0, 0, 10, 5, 0.5f);
    RasterGuard g{r};
    // Row of y = 0 is Height - 2 = 11; a horizontal line along it from x = -5 to x = 5.
    SetRasterPen(r, -5, 0);
    RasterLineTo(r, 5, 0);
    EXPECT_FLOAT_EQ(r.PenX, 5);
    for (int col = 0; col <= 10; ++col) EXPECT_EQ(RasterPixelSet(r, col, 11), col >= 1) << col;
    EXPECT_EQ(CountSet(r), 10);
    // Entirely above the rectangle: dropped, but the pen moves.
    SetRasterPen(r, 0, 8);
    RasterLineTo(r, 10, 9);
    EXPECT_EQ(CountSet(r), 10);
    EXPECT_FLOAT_EQ(r.PenY, 9);
    // Back in from above: the start is clipped to y = 5 (row 1), the line continues down.
    RasterLineTo(r, 10, 0);
    EXPECT_TRUE(RasterPixelSet(r, 20, 2));
    EXPECT_TRUE(RasterPixelSet(r, 20, 11));
    EXPECT_FALSE(RasterPixelSet(r, 20, 0));
}

TEST(GlyphRasterTest, ThickLinesAndPenDiscs) {
    TGlyphRaster r = MakeRaster(0, 0, 10, 10, 0.5f);
    RasterGuard g{r};
    // A disc of one pixel is the 3 x 3 square.
    SetRasterPenWidth(r, 5, 5, 0.5f);
    RasterThickLineTo(r, 5, 5, 0.5f);
    EXPECT_EQ(CountSet(r), 9);
    const int32_t c = RasterColumnOf(r, 5), row = RasterRowOf(r, 5);
    for (int dr = -1; dr <= 1; ++dr)
        for (int dc = -1; dc <= 1; ++dc) EXPECT_TRUE(RasterPixelSet(r, c + dc, row + dr));

    // A horizontal stroke of radius 2 pixels covers a band 5 rows high and no more.
    TGlyphRaster t = MakeRaster(0, 0, 10, 10, 0.5f);
    RasterGuard gt{t};
    SetRasterPenWidth(t, 2, 5, 1.0f);
    RasterThickLineTo(t, 8, 5, 1.0f);
    const int32_t mid = RasterRowOf(t, 5);
    for (int col = RasterColumnOf(t, 2); col <= RasterColumnOf(t, 8); ++col)
        for (int dr = -2; dr <= 2; ++dr) EXPECT_TRUE(RasterPixelSet(t, col, mid + dr)) << col << "," << dr;
    for (int col = 0; col < t.Width; ++col) {
        EXPECT_FALSE(RasterPixelSet(t, col, mid - 3));
        EXPECT_FALSE(RasterPixelSet(t, col, mid + 3));
    }
    EXPECT_EQ(t.PenColumn, RasterColumnOf(t, 8));
    EXPECT_EQ(t.RadiusPx, 2);
}

TEST(GlyphRasterTest, DiscsAtTheBorderStayInside) {
    TGlyphRaster r = MakeRaster(0, 0, 2, 2, 0.1f);
    RasterGuard g{r};
    SetRasterPenWidth(r, 0, 0, 50);
    RasterThickLineTo(r, 2, 2, 80);
    EXPECT_GT(CountSet(r), 0);
}

class GlyphRasterFileTest : public test::ProgramFolderTest {};

TEST_F(GlyphRasterFileTest, VectorFilesDrawTheirPaths) {
    // A square outline and a stray op-13 record that is ignored.
    std::vector<TVectorRecord> recs = test::ContourRecords({{{1, 1}, {4, 1}, {4, 4}, {1, 4}}});
    recs.push_back({op::Arc, 9, 9, 0});
    test::WriteRecords(Path("G.TMP"), recs);

    TGlyphRaster thin = MakeRaster(0, 0, 5, 5, 0.1f);
    RasterGuard g1{thin};
    RasterizeVectorFile(thin, "G.TMP", false, 0);
    EXPECT_EQ(CountSet(thin), 4 * 30);
    EXPECT_EQ(thin.ThickPixels, 0);

    // A stroke width that rounds to 0 pixels draws 2 x 2 blocks: about twice as wide.
    TGlyphRaster blocks = MakeRaster(0, 0, 5, 5, 0.1f);
    RasterGuard g2{blocks};
    RasterizeVectorFile(blocks, "G.TMP", true, 0.04f);
    EXPECT_EQ(blocks.ThickPixels, 0);
    const int32_t row = RasterRowOf(blocks, 1), col = RasterColumnOf(blocks, 2);
    EXPECT_TRUE(RasterPixelSet(blocks, col, row));
    EXPECT_TRUE(RasterPixelSet(blocks, col, row + 1));
    EXPECT_FALSE(RasterPixelSet(thin, col, row + 1));
    EXPECT_GT(CountSet(blocks), 2 * 4 * 30 - 8);

    // A wide stroke covers the inner corners as well.
    TGlyphRaster wide = MakeRaster(0, 0, 5, 5, 0.1f);
    RasterGuard g3{wide};
    RasterizeVectorFile(wide, "G.TMP", false, 0.3f);
    EXPECT_TRUE(RasterPixelSet(wide, RasterColumnOf(wide, 1.2f), RasterRowOf(wide, 1.2f)));
    EXPECT_FALSE(RasterPixelSet(wide, RasterColumnOf(wide, 2.5f), RasterRowOf(wide, 2.5f)));

    // A missing file draws nothing.
    TGlyphRaster none = MakeRaster(0, 0, 5, 5, 0.1f);
    RasterGuard g4{none};
    RasterizeVectorFile(none, "MISSING.TMP", false, 0);
    EXPECT_EQ(CountSet(none), 0);
}

}  // namespace
}  // namespace zevo
