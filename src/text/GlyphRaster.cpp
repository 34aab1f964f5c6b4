/*
 * Turns vector outlines into a black and white bitmap held in separately allocated blocks.
 * Creation derives the grid from the world rectangle and pixel size, then allocates zeroed memory;
 * drawing converts world points to columns and rows and only ever adds ink, so several files can
 * be laid over each other. Thin lines run from a pixel cursor, thick ones are filled
 * quadrilaterals with a disc at each end, and both finish in the same routine that sets a single
 * pixel. The pen, the cursor and the PenMoved flag live in the raster and link one call to the
 * next. Blocks stay with the raster until they are explicitly freed.
 */
#include "text/GlyphRaster.h"

#include <algorithm>
#include <cmath>
#include <new>
#include <vector>

#include "core/RecordFiles.h"
#include "core/SystemServices.h"
#include "core/VectorRecords.h"
#include "ui/ProgressBar.h"

namespace zevo {

// Called without a null check at the start of creation and again before each block, so a
// replacement must be a valid function and may see its answer change between calls.
int32_t (*GlyphRasterFreeMemory)() = GetFreeMemory;

namespace {

constexpr int32_t kBlockBytes = 49152;
// Matches the length of the Blocks array. The size test already refuses a count equal to it, so
// 499 blocks is the most that gets allocated.
constexpr int32_t kMaxBlocks = 500;
constexpr int64_t kMaxTotalBytes = 16777215;
constexpr int64_t kReserve = 65536;

int32_t RoundPx(double v) {
    // Limits the value first so that the conversion to 32 bits cannot overflow. Halves round away
    // from zero: 2.5 gives 3 and -2.5 gives -3.
    v = std::clamp(v, -1.0e9, 1.0e9);
    return static_cast<int32_t>(std::lround(v));
}

// Width, rows and blocks from the rectangle and the pixel sizes.
void ComputeSizes(TGlyphRaster& r) {
    // The three extra pixels leave room for rounding and a margin. For 10 mm at 0.25 mm per pixel,
    // 40 + 3 = 43 columns are rounded up to 48, which is 6 bytes a row; the same height gives 43
    // rows.
    const double w = std::trunc((static_cast<double>(r.MaxX) - r.MinX) / r.PixelSizeX) + 3;
    const double h = std::trunc((static_cast<double>(r.MaxY) - r.MinY) / r.PixelSizeY) + 3;
    const double width = std::min(std::ceil(w / 8) * 8, 1.0e9);
    r.Width = static_cast<int32_t>(width);
    r.BytesPerRow = r.Width / 8;
    r.Height = static_cast<int32_t>(std::min(h, 1.0e9));
    // Blocks hold whole rows, so a row never straddles two of them. With 6 bytes a row 8192 rows
    // fit; a row longer than a block still gets a block of its own.
    r.RowsPerBlock = kBlockBytes / r.BytesPerRow;
    if (r.RowsPerBlock < 1) r.RowsPerBlock = 1;
    r.BlockCount = static_cast<int32_t>((static_cast<int64_t>(r.Height) + r.RowsPerBlock - 1) / r.RowsPerBlock);
    // A raster that fits one block takes just its own rows, 43 * 6 = 258 bytes in the example
    // above. Otherwise all blocks have the full size, the last one included, so the memory needed
    // can exceed TotalBytes.
    const int64_t block = r.Height <= r.RowsPerBlock ? static_cast<int64_t>(r.Height) * r.BytesPerRow
                                                     : static_cast<int64_t>(r.RowsPerBlock) * r.BytesPerRow;
    r.BlockSize = static_cast<int32_t>(std::min<int64_t>(block, INT32_MAX));
    r.TotalBytes = static_cast<int32_t>(std::min<int64_t>(static_cast<int64_t>(r.BytesPerRow) * r.Height, INT32_MAX));
}

int64_t NeededBytes(const TGlyphRaster& r) { return static_cast<int64_t>(r.BlockCount) * r.BlockSize; }

bool TooLarge(const TGlyphRaster& r, int64_t available) {
    const int64_t needed = NeededBytes(r);
    return needed > available || needed > kMaxTotalBytes || r.BlockCount >= kMaxBlocks;
}

void OrPixel(TGlyphRaster& r, int64_t offset, uint8_t mask) {
    // The range test comes first: a fresh raster refused for an empty rectangle has TotalBytes 0
    // and BlockSize 0, and must return before the division. The last test drops ink meant for a
    // block that was not allocated.
    if (offset < 0 || offset >= r.TotalBytes || offset / r.BlockSize >= r.AllocatedBlocks) return;
    r.Blocks[static_cast<size_t>(offset / r.BlockSize)][offset % r.BlockSize] |= mask;
}

// Sets one pixel, or the 2 x 2 block below and to the right of it with ThickPixels.
void SetPixel(TGlyphRaster& r, int32_t column, int32_t row) {
    if (column < 0 || column >= r.Width || row < 0 || row >= r.Height) return;
    // Column 10 lies in byte 1 of its row under mask 0x20, as the highest bit is the leftmost
    // pixel.
    const int64_t offset = static_cast<int64_t>(row) * r.BytesPerRow + column / 8;
    const uint8_t mask = static_cast<uint8_t>(0x80 >> (column % 8));
    OrPixel(r, offset, mask);
    if (!r.ThickPixels) return;
    OrPixel(r, offset + r.BytesPerRow, mask);
    // Past the last column the next bit would belong to the row below, hence the test. From column
    // 7 the right neighbour is the top bit of the next byte. The row below needs no test, since
    // OrPixel drops offsets past the end.
    if (column + 1 < r.Width) {
        const int64_t right = (column + 1) % 8 == 0 ? offset + 1 : offset;
        const uint8_t rightMask = static_cast<uint8_t>(0x80 >> ((column + 1) % 8));
        OrPixel(r, right, rightMask);
        OrPixel(r, right + r.BytesPerRow, rightMask);
    }
}

struct PointPx {
    double X, Y;
};

// Fills a polygon row by row: on each row the crossings with the edges, in edge order,
// are joined in pairs by a line of pixels. Rows are sampled 0.1 inside the polygon's
// first and last row so that they never pass through a whole-pixel corner.
void FillPolygon(TGlyphRaster& r, const std::vector<PointPx>& poly) {
    if (poly.size() < 2 || r.Height < 2) return;
    double lo = poly[0].Y, hi = poly[0].Y;
    for (const PointPx& p : poly) {
        lo = std::min(lo, p.Y);
        hi = std::max(hi, p.Y);
    }
    const int32_t first = std::max(RoundPx(lo), 0);
    // Stops one row short of the bottom, which stays free as a margin.
    const int32_t last = std::min(RoundPx(hi), r.Height - 2);
    std::vector<double> crossings;
    for (int32_t row = first; row <= last; ++row) {
        // The last row is sampled just above its whole number and the others just below theirs.
        // Corners of the pen disc are whole pixels, so no sample meets one.
        const double y = row == RoundPx(hi) ? row - 0.1 : row + 0.1;
        crossings.clear();
        for (size_t i = 0; i < poly.size(); ++i) {
            const PointPx& a = poly[i];
            const PointPx& b = poly[(i + 1) % poly.size()];
            // Skips edges that lie on one side of the sample line. Level edges go too, so the
            // division below never meets a zero height. An edge from (2, 0) to (6, 4) sampled at
            // 1.1 crosses at 3.1. A closed outline gives an even number of crossings.
            if ((a.Y <= y) == (b.Y <= y)) continue;
            crossings.push_back(a.X + (y - a.Y) * (b.X - a.X) / (b.Y - a.Y));
        }
        // Crossings are paired as found, not sorted by column. The convex shapes built here have
        // at most two on a row, so the order only decides which way the span runs.
        for (size_t i = 1; i < crossings.size(); i += 2) {
            SetRasterPixelCursor(r, RoundPx(crossings[i - 1]), row);
            // The span leaves out its starting pixel, so that one is set by hand. The cursor's
            // column is used because it has been clamped to the raster.
            SetPixel(r, r.CursorColumn, row);
            DrawRasterSpan(r, RoundPx(crossings[i]), row);
        }
    }
}

// The pen disc of radius px pixels at (PenColumn, PenRow).
void FillPenDisc(TGlyphRaster& r, int32_t radius) {
    if (radius <= 0) return;
    // A disc this small is drawn as a plain 3 x 3 square.
    if (radius == 1) {
        for (int32_t dr = -1; dr <= 1; ++dr)
            for (int32_t dc = -1; dc <= 1; ++dc) SetPixel(r, r.PenColumn + dc, r.PenRow + dr);
        return;
    }
    radius = std::min(radius, 1000);
    // Larger discs get more corners: 8 for radius 2, 12 for radius 3, 24 above that. The loop ends
    // before 360 degrees so that the first corner is not repeated.
    const int32_t step = radius == 2 ? 45 : radius == 3 ? 30 : 15;
    std::vector<PointPx> poly;
    for (int32_t a = 0; a < 359; a += step) {
        const double rad = a * M_PI / 180.0;
        poly.push_back({static_cast<double>(r.PenColumn + RoundPx(radius * std::cos(rad))),
                        static_cast<double>(r.PenRow + RoundPx(radius * std::sin(rad)))});
    }
    FillPolygon(r, poly);
}

}  // namespace

// Overwrites the block pointers without freeing them, so a raster that still holds blocks must go
// through FreeGlyphRaster first. The bookkeeping is reset before anything can fail, which lets a
// refused raster be freed like a good one.
void CreateGlyphRaster(TGlyphRaster& raster) {
    TGlyphRaster& r = raster;
    r.PixelsPerMmX = r.PixelSizeX != 0 ? 1.0f / r.PixelSizeX : 0.0f;
    r.PixelsPerMmY = r.PixelSizeY != 0 ? 1.0f / r.PixelSizeY : 0.0f;
    r.PenX = r.PenY = 0;
    r.CursorColumn = r.CursorRow = 0;
    r.CursorOffset = 0;
    r.CursorMask = 0x80;
    r.PenMoved = 1;
    r.ThickPixels = 0;
    r.PenRadius = 0;
    r.PreviousRadiusPx = r.RadiusPx = 0;
    r.PenColumn = r.PenRow = 0;
    r.AllocatedBlocks = 0;
    r.Blocks.fill(nullptr);
    r.Error = 0;
    // Pixel sizes that are not positive give no usable grid either.
    if (!(static_cast<double>(r.MaxX) - r.MinX > 0) || !(static_cast<double>(r.MaxY) - r.MinY > 0) ||
        !(r.PixelSizeX > 0) || !(r.PixelSizeY > 0)) {
        r.Error = 1;
        return;
    }
    ComputeSizes(r);
    const int64_t available = static_cast<int64_t>(GlyphRasterFreeMemory()) - kReserve;
    if (r.Mode == 1) {
        // Coarsen until it fits; each pass grows the pixels at least a little, so that a
        // count sitting exactly on a limit cannot keep the loop turning.
        for (int pass = 0; TooLarge(r, available); ++pass) {
            if (available <= 0 || pass >= 200) {
                r.Error = available <= 0 ? 3 : 2;
                return;
            }
            const double needed = static_cast<double>(NeededBytes(r));
            // Takes the worst of three overruns and applies it to both pixel sizes, so the bytes
            // fall by roughly its square: needing twice the available memory doubles both sizes
            // and leaves about a quarter. The caller finds the coarser sizes in PixelSizeX and
            // PixelSizeY.
            double factor = std::max({needed / static_cast<double>(available), needed / kMaxTotalBytes,
                                      r.BlockCount / static_cast<double>(kMaxBlocks)});
            factor = std::max(factor, 1.01);
            r.PixelSizeX = static_cast<float>(r.PixelSizeX * factor);
            r.PixelSizeY = static_cast<float>(r.PixelSizeY * factor);
            // The scales must follow the new sizes, because points are placed with them and not
            // with the pixel sizes.
            r.PixelsPerMmX = 1.0f / r.PixelSizeX;
            r.PixelsPerMmY = 1.0f / r.PixelSizeY;
            ComputeSizes(r);
        }
    } else if (TooLarge(r, available)) {
        r.Error = 2;
        return;
    }
    // Free memory is asked for again before each block, so the loop can stop early even though the
    // total passed the check.
    while (r.AllocatedBlocks < r.BlockCount &&
           static_cast<int64_t>(GlyphRasterFreeMemory()) - kReserve > r.BlockSize) {
        // The trailing parentheses zero the block. Drawing only ORs bits in, so stale contents
        // would show as ink.
        uint8_t* block = new (std::nothrow) uint8_t[static_cast<size_t>(r.BlockSize)]();
        if (!block) break;
        r.Blocks[static_cast<size_t>(r.AllocatedBlocks++)] = block;
    }
    if (r.AllocatedBlocks < r.BlockCount) r.Error = 3;
}

// A second call does nothing, because the count is already 0. The sizes stay, but with no
// allocated blocks reads give nullptr and writes are dropped.
void FreeGlyphRaster(TGlyphRaster& raster) {
    for (int32_t i = 0; i < raster.AllocatedBlocks; ++i) {
        delete[] raster.Blocks[static_cast<size_t>(i)];
        raster.Blocks[static_cast<size_t>(i)] = nullptr;
    }
    raster.AllocatedBlocks = 0;
}

// Not limited to the raster: a point outside gives a column below 0 or past the width. With MinX =
// -3 and 4 pixels per mm, x = 2 lands in column 20.
int32_t RasterColumnOf(const TGlyphRaster& raster, float x) {
    return RoundPx((static_cast<double>(x) - raster.MinX) * raster.PixelsPerMmX);
}

int32_t RasterRowOf(const TGlyphRaster& raster, float y) {
    // Turns the axis over, since row 0 is at the top. With 43 rows, MinY = 0 and 4 pixels per mm,
    // y = 0 gives row 41 and y = 10 gives row 1, leaving a free row at either end.
    return raster.Height - RoundPx((static_cast<double>(y) - raster.MinY) * raster.PixelsPerMmY) - 2;
}

// The pointer leads into the live block, so writing through it changes the raster; FillRasterRows
// relies on that. Later bytes of the same row follow directly, but the next row may lie in another
// block.
uint8_t* RasterByte(const TGlyphRaster& raster, int32_t offset) {
    if (offset < 0 || offset >= raster.TotalBytes || offset / raster.BlockSize >= raster.AllocatedBlocks) return nullptr;
    return raster.Blocks[static_cast<size_t>(offset / raster.BlockSize)] + offset % raster.BlockSize;
}

bool RasterPixelSet(const TGlyphRaster& raster, int32_t column, int32_t row) {
    if (column < 0 || column >= raster.Width || row < 0 || row >= raster.Height) return false;
    const uint8_t* b = RasterByte(raster, row * raster.BytesPerRow + column / 8);
    return b && (*b & (0x80 >> (column % 8))) != 0;
}

// Unlike the column, the row is kept as given; SetPixel ignores rows outside the raster. Clearing
// PenMoved tells the next thin line to go on from this pixel.
void SetRasterPixelCursor(TGlyphRaster& raster, int32_t column, int32_t row) {
    column = std::clamp(column, 0, std::max(raster.Width - 1, 0));
    raster.CursorColumn = column;
    raster.CursorRow = row;
    raster.CursorOffset = static_cast<int32_t>(
        std::clamp<int64_t>(static_cast<int64_t>(row) * raster.BytesPerRow + column / 8, INT32_MIN, INT32_MAX));
    raster.CursorMask = static_cast<uint8_t>(0x80 >> (column % 8));
    raster.PenMoved = 0;
}

void SetRasterPen(TGlyphRaster& raster, float x, float y) {
    raster.PenX = x;
    raster.PenY = y;
    // Only world coordinates are stored here; the flag makes the next line work out the pixel
    // position.
    raster.PenMoved = 1;
}

void DrawRasterSpan(TGlyphRaster& raster, int32_t column, int32_t row) {
    if (raster.Error != 0) return;
    column = std::clamp(column, 0, std::max(raster.Width - 1, 0));
    const int64_t dx = static_cast<int64_t>(column) - raster.CursorColumn;
    const int64_t dy = static_cast<int64_t>(row) - raster.CursorRow;
    const int64_t longer = std::max(std::llabs(dx), std::llabs(dy));
    if (longer == 0) return;
    const int64_t shorter = std::min(std::llabs(dx), std::llabs(dy));
    const bool xLonger = std::llabs(dx) >= std::llabs(dy);
    const int32_t sx = dx < 0 ? -1 : 1, sy = dy < 0 ? -1 : 1;
    // A 16-bit fraction of the shorter distance per step, starting from one half. For 4 across and
    // 2 down it is 32768, so the row changes on the first and third pixels. Equal distances give
    // 65536 and a diagonal step every time.
    const int64_t increment = shorter * 65536 / longer;
    int64_t accumulator = 0x8000;
    int32_t c = raster.CursorColumn, r = raster.CursorRow;
    for (int64_t i = 0; i < longer; ++i) {
        accumulator += increment;
        const bool stepShorter = accumulator > 0xFFFF;
        if (stepShorter) accumulator -= 0x10000;
        if (xLonger) {
            c += sx;
            if (stepShorter) r += sy;
        } else {
            r += sy;
            if (stepShorter) c += sx;
        }
        SetPixel(raster, c, r);
    }
    // The cursor goes to the target itself, so rounding in the fraction is not passed on to the
    // next span.
    SetRasterPixelCursor(raster, column, row);
}

void RasterLineTo(TGlyphRaster& raster, float x, float y) {
    double x0 = raster.PenX, y0 = raster.PenY, x1 = x, y1 = y;
    const bool penMoved = raster.PenMoved != 0;
    raster.PenX = x;
    // The pen takes the unclipped end, so the next line keeps its true slope even if this one
    // leaves the rectangle.
    raster.PenY = y;
    const double minX = raster.MinX, minY = raster.MinY, maxX = raster.MaxX, maxY = raster.MaxY;
    auto code = [&](double px, double py) {
        return (py < minY ? 1 : 0) | (py > maxY ? 2 : 0) | (px < minX ? 4 : 0) | (px > maxX ? 8 : 0);
    };
    int c0 = code(x0, y0), c1 = code(x1, y1);
    bool startClipped = false;
    while (c0 | c1) {
        // Both ends lie beyond the same side, so nothing is visible. The flag makes the next line
        // place the cursor afresh instead of joining up with an old pixel.
        if (c0 & c1) {
            raster.PenMoved = 1;
            return;
        }
        // Moves one outside end to the border it violates and tests again. Since the ends share no
        // side, the divisors are not zero. In a rectangle starting at x = 0, a line from (-5, 2)
        // to (5, 6) gets its start moved to (0, 4).
        const int out = c0 ? c0 : c1;
        double px, py;
        if (out & 1) {
            px = x0 + (x1 - x0) * (minY - y0) / (y1 - y0);
            py = minY;
        } else if (out & 2) {
            px = x0 + (x1 - x0) * (maxY - y0) / (y1 - y0);
            py = maxY;
        } else if (out & 4) {
            py = y0 + (y1 - y0) * (minX - x0) / (x1 - x0);
            px = minX;
        } else {
            py = y0 + (y1 - y0) * (maxX - x0) / (x1 - x0);
            px = maxX;
        }
        if (out == c0) {
            x0 = px;
            y0 = py;
            c0 = code(x0, y0);
            startClipped = true;
        } else {
            x1 = px;
            y1 = py;
            c1 = code(x1, y1);
        }
    }
    // Otherwise the cursor still stands on the end of the previous line and the two join without a
    // gap. The starting pixel is not inked here; on a closed path the last line reaches it.
    if (penMoved || startClipped)
        SetRasterPixelCursor(raster, RasterColumnOf(raster, static_cast<float>(x0)),
                             RasterRowOf(raster, static_cast<float>(y0)));
    DrawRasterSpan(raster, RasterColumnOf(raster, static_cast<float>(x1)), RasterRowOf(raster, static_cast<float>(y1)));
}

void SetRasterPenWidth(TGlyphRaster& raster, float x, float y, float radius) {
    raster.PenX = x;
    raster.PenY = y;
    raster.PenRadius = radius;
    raster.PenMoved = 1;
}

void RasterThickLineTo(TGlyphRaster& raster, float x, float y, float radius) {
    // Only a freshly placed pen uses PenRadius. Later segments start from the pixel position and
    // radius the previous one left, so their shared joint already has its disc.
    if (raster.PenMoved) {
        raster.PenColumn = RasterColumnOf(raster, raster.PenX);
        raster.PenRow = RasterRowOf(raster, raster.PenY);
        raster.RadiusPx = RoundPx(static_cast<double>(raster.PenRadius) * raster.PixelsPerMmX);
        FillPenDisc(raster, raster.RadiusPx);
        raster.PenMoved = 0;
    }
    raster.PreviousRadiusPx = raster.RadiusPx;
    raster.PenX = x;
    raster.PenY = y;
    // The X scale serves for radii in both directions, so a disc is round in pixels.
    raster.RadiusPx = RoundPx(static_cast<double>(radius) * raster.PixelsPerMmX);
    const int32_t endColumn = RasterColumnOf(raster, x), endRow = RasterRowOf(raster, y);
    // Quadrilateral and discs would both be empty at radius 0, so a one-pixel line is drawn
    // instead.
    if (raster.PreviousRadiusPx == 0 && raster.RadiusPx == 0) {
        SetRasterPixelCursor(raster, raster.PenColumn, raster.PenRow);
        DrawRasterSpan(raster, endColumn, endRow);
    } else {
        const double dx = static_cast<double>(endColumn) - raster.PenColumn;
        const double dy = static_cast<double>(endRow) - raster.PenRow;
        const double length = std::hypot(dx, dy);
        if (length > 0) {
            // Steps sideways from the line by the radius at each end, so unequal radii give a
            // taper. From column 10 to 20 on row 5 with radius 2 the corners are (10, 7), (20, 7),
            // (20, 3) and (10, 3).
            const double nx = -dy / length, ny = dx / length;
            const double r0 = raster.PreviousRadiusPx, r1 = raster.RadiusPx;
            FillPolygon(raster, {{raster.PenColumn + nx * r0, raster.PenRow + ny * r0},
                                 {endColumn + nx * r1, endRow + ny * r1},
                                 {endColumn - nx * r1, endRow - ny * r1},
                                 {raster.PenColumn - nx * r0, raster.PenRow - ny * r0}});
        }
    }
    // Set before the disc is drawn, because the disc is centred on this position.
    raster.PenColumn = endColumn;
    raster.PenRow = endRow;
    FillPenDisc(raster, raster.RadiusPx);
}

void FillRasterRows(TGlyphRaster& raster, int32_t column1, int32_t row1, int32_t row2, int32_t column2) {
    if (raster.Error != 0) return;
    column1 = std::max(column1, 0);
    column2 = std::min(column2, raster.Width);
    row1 = std::max(row1, 0);
    row2 = std::min(row2, raster.Height - 1);
    if (column1 >= column2) return;
    const int32_t firstByte = column1 / 8, lastByte = (column2 - 1) / 8;
    // Bits kept in the first and in the last byte.
    const uint8_t keepFirst = static_cast<uint8_t>(~(0xFF >> (column1 % 8)));
    // The last cleared column is column2 - 1. For columns 3 to 12 the first byte keeps 0xE0 and
    // the second 0x07; when column2 is a multiple of 8 nothing of the last byte is kept.
    const uint8_t keepLast = static_cast<uint8_t>(0xFF >> ((column2 - 1) % 8 + 1));
    for (int32_t row = row1; row <= row2; ++row) {
        const int32_t base = row * raster.BytesPerRow;
        auto mask = [&](int32_t b, uint8_t keep) {
            if (uint8_t* p = RasterByte(raster, base + b)) *p &= keep;
        };
        if (firstByte == lastByte) {
            // With both ends in one byte the kept bits are joined: clearing columns 3 to 5 keeps
            // 0xE0 | 0x03 = 0xE3.
            mask(firstByte, static_cast<uint8_t>(keepFirst | keepLast));
            continue;
        }
        mask(firstByte, keepFirst);
        for (int32_t b = firstByte + 1; b < lastByte; ++b) mask(b, 0);
        mask(lastByte, keepLast);
    }
}

void RasterizeVectorFile(TGlyphRaster& raster, const std::string& name, bool showProgress, float strokeWidth) {
    std::vector<TVectorRecord> records;
    // An unreadable file leaves the raster as it was.
    if (!ReadWholeFile(name, records)) return;
    // At 4 pixels per mm a width of 0.125 gives 0.5, which rounds to 1 and draws with discs; 0.1
    // gives 0.4, rounds to 0 and falls back to 2 x 2 pixels.
    const bool thick = strokeWidth > 0 && RoundPx(static_cast<double>(strokeWidth) * raster.PixelsPerMmX) > 0;
    if (strokeWidth > 0 && !thick) raster.ThickPixels = 1;
    if (showProgress) StartProgress(static_cast<int32_t>(records.size()));
    for (size_t i = 0; i < records.size(); ++i) {
        const TVectorRecord& rec = records[i];
        if (rec.Op == op::ContourStart) {
            if (thick)
                SetRasterPenWidth(raster, rec.X, rec.Y, strokeWidth);
            else
                SetRasterPen(raster, rec.X, rec.Y);
        } else if (rec.Op == op::Point || rec.Op == op::Point3D) {
            if (thick)
                RasterThickLineTo(raster, rec.X, rec.Y, strokeWidth);
            else
                RasterLineTo(raster, rec.X, rec.Y);
        }
        if (showProgress) StepProgressBar(static_cast<int32_t>(i + 1));
    }
    // Put back so that later drawing into the same raster is not thickened by accident.
    raster.ThickPixels = 0;
}

// Touches no raster and frees nothing; only the memory probe changes.
void ResetGlyphRaster() { GlyphRasterFreeMemory = GetFreeMemory; }

}  // namespace zevo
