// The relief as a picture in the graphics view: the mapping between relief cells and view
// pixels, the column tables of a raster line, the grey picture of the working file and of
// a relief in memory, the level picture, cell marks, the shadow around the relief plate and
// the vector overlays drawn over the picture.
//
// Pixel rounding rounds halves to the even neighbour (1.5 and 2.5 both give 2).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "core/ReliefHeader.h"
#include "core/ScreenLayout.h"
#include "relief/ReliefWork.h"

namespace zevo {

// The widest raster line and the size of a column table.
inline constexpr int32_t kReliefRasterPixels = 3200;
// The palette index of an empty cell (below MinRaw), which the height table has no entry for.
inline constexpr uint8_t kEmptyCellColour = 0;

// The overlay switches of RedrawEditOverlays (set and cleared by the relief commands) and
// the relief-object file the first one draws.
extern bool ReliefObjectOverlay;
extern bool ReliefStoreOverlay;
extern std::string ReliefObjectFile;
// Both switches off, the relief-object file "VekArZw.TMP".
void ResetReliefView();

// ---- Mapping and small drawings ----------------------------------------------------------------
// (ReliefMoveTo, ReliefLineTo and ReliefSetDrawMode are in toolpath/ToolpathServices.h.)

// v rounded half to even, limited to +-2,000,000,000 (NaN gives the lower limit).
int32_t RoundPixel(double v);

int32_t ReliefViewPixelX(float x);
int32_t ReliefViewPixelY(float y);
void ReliefMoveToPoint(int32_t px, int32_t py);
void ReliefLineToPoint(int32_t px, int32_t py);
void ReliefDrawMarker(int16_t kind, float x, float y);
// The pixel column of the left edge of relief column c.
int32_t ReliefColumnPixel(const TReliefHeader& header, int32_t column);
// A line in colour 7 on the pixel row from the pixel column of column1 to that of column2.
void DrawReliefCellSpanLine(const TReliefHeader& header, int32_t column1, int32_t column2, int32_t pixelRow);
// A line in colour 7 from (px - 1, py) to (px, py).
void DrawViewDot(int32_t px, int32_t py);
// Square outlines of half sizes n and, when n > 0, n - 1 around the pixel of (x, y).
void DrawSquareMark(int16_t n, float x, float y);
// rounded((raw - minRaw) x scale) + 32, limited to 32 .. NumPaletteColours.
int32_t ReliefGreyLevel(int32_t raw, int32_t minRaw, float scale);
// An XOR frame around the cell (column, row; row 0 the top row), drawn only when it lies
// wholly inside the graphics area.
void DrawReliefCellMarker(const TReliefHeader& header, int32_t column, int32_t row, int32_t left, int32_t up,
                          int32_t right, int32_t down);
// The same frame filled and outlined in the colour, wherever it lies.
void DrawReliefCellRect(const TReliefHeader& header, int32_t column, int32_t row, uint16_t colour, int32_t left,
                        int32_t up, int32_t right, int32_t down);

// ---- Column tables (kReliefRasterPixels entries; entries past count + 1 hold columns - 1) ------

void BuildColumnIndexTable(int32_t count, int32_t columns, std::vector<int32_t>& table, float pixelsPerCell);
void BuildViewColumnTable(int32_t count, int32_t columns, std::vector<int32_t>& table, float cellSize);
void BuildPixelColumnTable(int32_t count, int32_t columns, int32_t startX, std::vector<int32_t>& table,
                           float originX, float cellSizeX);

// ---- Windows ------------------------------------------------------------------------------------

// Cells as (first column, first row, last column, last row).
struct TReliefCellWindow {
    int32_t X1 = 0, Y1 = 0, X2 = 0, Y2 = 0;
};
// The visible part of a relief: its cells (rows counted from the bottom), the columns to read,
// the pixel column of the first cell's left edge and the width of the picture in pixels.
void GetReliefViewWindow(const TReliefHeader& header, TReliefCellWindow& window, int32_t& columnsToRead,
                         int32_t& startX, int32_t& pixelCount);
// True when GetReliefViewWindow leaves a picture to draw.
bool ReliefWindowDrawable(const TReliefCellWindow& window, int32_t pixelCount);
// The relief row (0 the top row) under a pixel row of the view; negative above the relief.
int32_t ReliefRowUnderPixel(const TReliefHeader& header, int32_t py);
// The cells of a relief file covering the world box: (first column, top row, last column,
// bottom row), rows counted from the top; all 0 for a relief without rows or columns.
void GetReliefCellWindow(const std::string& name, const TWorldRect& box, TReliefCellWindow& window);
void GetCurrentReliefCellWindow(const TWorldRect& box, TReliefCellWindow& window);

// ---- Pictures ------------------------------------------------------------------------------------

// The palette index of a cell: the height table's entry, kEmptyCellColour below minRaw.
uint8_t ReliefCellColour(const std::vector<uint8_t>& table, int16_t raw, int16_t minRaw);

class ReliefRows;
// Draws the file's rows under the graphic area's pixel rows from startX: each relief row is
// read once (count cells from firstColumn) and its pixels coloured through the pixel
// column table and the colour table. A failed read ends the picture, the last line drawn
// once more; with stopOnEscape an Escape ends it as well.
void DrawReliefRowsColoured(ReliefRows& file, int32_t firstColumn, int32_t count, const std::vector<int32_t>& table,
                            const std::vector<uint8_t>& colours, int32_t startX, int32_t pixelCount,
                            bool stopOnEscape);
// The grey picture of the working file.
void DrawReliefGrey();
// The grey picture of a relief in memory.
void DrawReliefMemoryGrey(const TReliefWork& relief);
// A relief in memory drawn one cell per pixel into the screen rectangle.
void DrawReliefRowsGrey(const TReliefWork& relief, const TScreenRect& rect);
// The level picture of the working file: cells below height z in one colour, the rest in
// the base colour; then the overlays.
void DrawReliefLevelMask(float z);
// The shadow along the right and bottom edges of the working relief.
void DrawReliefShadow();
// The vector overlays over the relief picture.
void RedrawEditOverlays();

}  // namespace zevo
