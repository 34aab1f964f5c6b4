// One-bit glyph rasters: a pixel grid laid over a world rectangle, into which vector
// files are drawn as thin or thick lines. The automatic pair spacing of the font editor
// draws two glyph outlines into such a raster and compares their rows.
//
// Pixel addressing: row 0 is at the top (MaxY side); a world point (x, y) lies in column
// round((x - MinX) * PixelsPerMmX) and row Height - round((y - MinY) * PixelsPerMmY) - 2.
// Byte offset o lies in block o / BlockSize at position o mod BlockSize; bit 7 of a byte
// is its leftmost pixel. A set bit is an inked pixel. Pixels outside the raster are
// never written.
//
// Memory: the raster lives in up to 500 zero-filled blocks of at most 49,152 bytes (or
// one block of Height rows when that suffices), 16,777,215 bytes in all at most, and
// never more than the free memory less 65,536 bytes.
//
// Error after CreateGlyphRaster: 0 ready, 1 empty rectangle, 2 too large (Mode 3),
// 3 out of memory (the blocks already allocated stay until FreeGlyphRaster).
#pragma once

#include <array>
#include <cstdint>
#include <string>

namespace zevo {

struct TGlyphRaster {
    float MinX = 0, MinY = 0, MaxX = 0, MaxY = 0;
    float PixelSizeX = 0, PixelSizeY = 0;
    float PixelsPerMmX = 0, PixelsPerMmY = 0;
    int32_t Width = 0;
    int32_t BytesPerRow = 0;
    int32_t Height = 0;
    // 32 bits: 49,152 rows fit a block when a row is one byte.
    int32_t RowsPerBlock = 0;
    int32_t BlockSize = 0;
    int32_t BlockCount = 0;
    int32_t AllocatedBlocks = 0;
    int32_t TotalBytes = 0;
    std::array<uint8_t*, 500> Blocks{};
    int16_t Error = 0;
    // Set by the caller before creation: 1 coarsen until it fits, 3 report too large.
    uint8_t Mode = 3;
    float PenX = 0, PenY = 0;
    // Pixel positions are 32 bits wide: a raster may be more than 32,767 pixels wide.
    int32_t CursorColumn = 0, CursorRow = 0;
    int32_t CursorOffset = 0;
    uint8_t CursorMask = 0x80;
    uint8_t PenMoved = 1;
    uint8_t ThickPixels = 0;
    float PenRadius = 0;
    int32_t PreviousRadiusPx = 0, RadiusPx = 0;
    int32_t PenColumn = 0, PenRow = 0;
};

// The free memory creation may use; GetFreeMemory unless a test puts another in.
extern int32_t (*GlyphRasterFreeMemory)();

// Sizes and allocates the raster from MinX ... MaxY, the pixel sizes and Mode, and sets
// Error (see above). PixelsPerMm, the pen and the cursor are set in every case (pen and
// cursor 0, PenMoved 1, ThickPixels 0, radii 0).
void CreateGlyphRaster(TGlyphRaster& raster);
// Frees the allocated blocks (AllocatedBlocks becomes 0).
void FreeGlyphRaster(TGlyphRaster& raster);

// The pixel of a world point.
int32_t RasterColumnOf(const TGlyphRaster& raster, float x);
int32_t RasterRowOf(const TGlyphRaster& raster, float y);
// The byte holding a pixel, or nullptr outside the raster (for reading rows).
uint8_t* RasterByte(const TGlyphRaster& raster, int32_t offset);
bool RasterPixelSet(const TGlyphRaster& raster, int32_t column, int32_t row);

// Places the cursor; the column is clamped to 0 ... Width - 1. PenMoved := 0.
void SetRasterPixelCursor(TGlyphRaster& raster, int32_t column, int32_t row);
// PenX, PenY := x, y; PenMoved := 1.
void SetRasterPen(TGlyphRaster& raster, float x, float y);
// Sets the pixels from the cursor (not included) to (column, row) with a 16.16 DDA and
// leaves the cursor there; the column is clamped like the cursor's.
void DrawRasterSpan(TGlyphRaster& raster, int32_t column, int32_t row);
// A thin line from the pen to (x, y), clipped to the world rectangle; the pen moves to
// (x, y) even when nothing of the line is inside.
void RasterLineTo(TGlyphRaster& raster, float x, float y);
// PenX, PenY := x, y; PenRadius := radius; PenMoved := 1.
void SetRasterPenWidth(TGlyphRaster& raster, float x, float y, float radius);
// A line of the pen's width from the pen to (x, y), ending with a pen disc of radius
// (millimetres) there; a pen just placed gets its disc first.
void RasterThickLineTo(TGlyphRaster& raster, float x, float y, float radius);
// Clears columns column1 ... column2 - 1 in rows row1 ... row2.
void FillRasterRows(TGlyphRaster& raster, int32_t column1, int32_t row1, int32_t row2, int32_t column2);
// Draws every path of a vector file: op 11 starts a path, ops 10 and 12 continue it;
// other ops are ignored. A stroke width above 0 draws thick lines of that radius, or
// 2 x 2 pixels where it rounds to 0 pixels. showProgress runs the progress bar over the
// records.
void RasterizeVectorFile(TGlyphRaster& raster, const std::string& name, bool showProgress, float strokeWidth);

// The free-memory probe back to the system's.
void ResetGlyphRaster();

}  // namespace zevo
