/*
 * Draws the working relief, or one held in memory, by converting between world coordinates, relief
 * cells and screen pixels. The view pictures first ask GetReliefViewWindow where the relief lands
 * and stop when nothing is drawable. They then build a table that gives each pixel its column, and
 * walk down the pixel rows, finding the relief row with ReliefRowUnderPixel and colouring one
 * raster line at a time. Pictures and cell marks share the view limits, scales and GraphicArea, so
 * they line up only while these stay unchanged between calls. RedrawEditOverlays must run after a
 * picture, because it draws vectors over it.
 */
#include "relief/ReliefView.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "core/GeneralSettings.h"
#include "core/MainWindow.h"
#include "core/ProgramState.h"
#include "core/QuietFiles.h"
#include "core/WorkFiles.h"
#include "core/ReliefFiles.h"
#include "core/ReliefWorkFiles.h"
#include "core/ScreenPixels.h"
#include "core/VectorRecords.h"
#include "platform/Dc.h"
#include "platform/Files.h"
#include "relief/ReliefRasterRows.h"
#include "ui/Markers.h"
#include "ui/Palettes.h"
#include "ui/Questions.h"
#include "ui/VectorDrawing.h"
#include "ui/ViewTransform.h"

namespace zevo {

bool ReliefObjectOverlay = false;
bool ReliefStoreOverlay = false;
std::string ReliefObjectFile = "VekArZw.TMP";

// After a reset both overlays name the same file, since RedrawEditOverlays takes the store overlay
// from kParkingFile as well.
void ResetReliefView() {
    ReliefObjectOverlay = false;
    ReliefStoreOverlay = false;
    ReliefObjectFile = kParkingFile;
}

namespace {

constexpr uint16_t kSpanColour = 7;
constexpr uint32_t kShadowRgb = (80u << 16) | (80u << 8) | 150u;

// Fills what the table builders leave open: they write entries 0 to count + 1, this goes on from
// count + 2. With count 100 that is entries 102 to 3199. The table must already have
// kReliefRasterPixels entries.
void FinishTable(int32_t count, int32_t columns, std::vector<int32_t>& table) {
    for (int32_t k = std::max(count + 2, 0); k < kReliefRasterPixels; ++k) table[static_cast<size_t>(k)] = columns - 1;
}

// The row counts from the top while world Y grows upwards, so row 0 of a 100-row relief lies 99
// cells above OriginY. The distance is subtracted from Y2 because pixel rows grow downwards.
int32_t CellPixelY(const TReliefHeader& h, int32_t row) {
    return GraphicArea.Y2 - RoundPixel(((static_cast<double>(h.Rows) - row - 1) * h.CellSizeY + h.OriginY - ViewMinY) *
                                       ViewScaleY);
}

void Outline(int x1, int y1, int x2, int y2) {
    MoveToPoint(x1, y1);
    LineToPoint(x2, y1);
    LineToPoint(x2, y2);
    LineToPoint(x1, y2);
    LineToPoint(x1, y1);
}

}  // namespace

// ---- Mapping and small drawings ----------------------------------------------------------------

int32_t RoundPixel(double v) {
    // The negated comparison also catches NaN, for which every ordering test is false. Converting
    // a double outside the int32 range would be undefined, and stopping at 2,000,000,000 leaves
    // callers room to add or subtract a screen offset without overflow.
    if (!(v > -2.0e9)) return -2000000000;
    if (!(v < 2.0e9)) return 2000000000;
    return static_cast<int32_t>(std::nearbyint(v));
}

int32_t ReliefViewPixelX(float x) { return GraphicArea.X1 + RoundPixel((static_cast<double>(x) - ViewMinX) * ViewScaleX); }
// Subtracts from the bottom edge because pixel rows grow downwards: with Y2 = 500, ViewMinY = 0
// and ViewScaleY = 2, y = 10 gives pixel row 480.
int32_t ReliefViewPixelY(float y) { return GraphicArea.Y2 - RoundPixel((static_cast<double>(y) - ViewMinY) * ViewScaleY); }
void ReliefMoveToPoint(int32_t px, int32_t py) { MoveToPoint(px, py); }
void ReliefLineToPoint(int32_t px, int32_t py) { LineToPoint(px, py); }
void ReliefDrawMarker(int16_t kind, float x, float y) { DrawMarker(kind, x, y); }

// Maps OriginX + column x CellSizeX. With cell size 0.5, OriginX 10, ViewMinX 0 and scale 4,
// column 6 lies 52 pixels right of X1. The picture itself starts half a cell further left than
// column 0, see GetReliefViewWindow.
int32_t ReliefColumnPixel(const TReliefHeader& header, int32_t column) {
    return GraphicArea.X1 +
           RoundPixel((static_cast<double>(column) * header.CellSizeX + header.OriginX - ViewMinX) * ViewScaleX);
}

// pixelRow is a screen row, not a relief row, and the line is not clipped to the graphics area
// here.
void DrawReliefCellSpanLine(const TReliefHeader& header, int32_t column1, int32_t column2, int32_t pixelRow) {
    SetDrawMode(platform::R2_COPYPEN, kSpanColour);
    MoveToPoint(ReliefColumnPixel(header, column1), pixelRow);
    LineToPoint(ReliefColumnPixel(header, column2), pixelRow);
}

void DrawViewDot(int32_t px, int32_t py) {
    SetDrawMode(platform::R2_COPYPEN, kSpanColour);
    MoveToPoint(px - 1, py);
    LineToPoint(px, py);
}

void DrawSquareMark(int16_t n, float x, float y) { DrawBoxMarker(n, x, y); }

int32_t ReliefGreyLevel(int32_t raw, int32_t minRaw, float scale) {
    // With minRaw 100 and scale 0.5, raw 150 gives 25 + 32 = 57.
    const int32_t level = RoundPixel((static_cast<double>(raw) - minRaw) * scale) + 32;
    // The inner max keeps the upper limit from falling below 32, since std::clamp is undefined
    // when its limits are reversed.
    return std::clamp<int32_t>(level, 32, std::max<int32_t>(32, NumPaletteColours));
}

void DrawReliefCellMarker(const TReliefHeader& header, int32_t column, int32_t row, int32_t left, int32_t up,
                          int32_t right, int32_t down) {
    // The cursor is hidden before the frame test, so this happens even when no frame is drawn.
    HideSoftwareCursor();
    const int32_t px = ReliefColumnPixel(header, column) + 1, py = CellPixelY(header, row);
    const int32_t x1 = px - left, y1 = py - up, x2 = px + right, y2 = py + down;
    // A frame that crosses the edge is left out whole, never cut.
    if (x1 < GraphicArea.X1 || x2 > GraphicArea.X2 || y1 < GraphicArea.Y1 || y2 > GraphicArea.Y2) return;
    // With XOR drawing a second call with the same arguments removes the frame again, provided the
    // view has not moved in between.
    SetDrawMode(platform::R2_XORPEN, 12);
    Outline(x1, y1, x2, y2);
}

void DrawReliefCellRect(const TReliefHeader& header, int32_t column, int32_t row, uint16_t colour, int32_t left,
                        int32_t up, int32_t right, int32_t down) {
    // Uses the same base pixel as DrawReliefCellMarker, so equal margins cover the same cell. Copy
    // mode replaces the pixels, so a second call does not undo the first.
    const int32_t px = ReliefColumnPixel(header, column) + 1, py = CellPixelY(header, row);
    SetDrawMode(platform::R2_COPYPEN, colour);
    SetFillStyle(0, colour);
    DrawRectangle(px - left, py - up, px + right, py + down);
}

// ---- Column tables ------------------------------------------------------------------------------

void BuildColumnIndexTable(int32_t count, int32_t columns, std::vector<int32_t>& table, float pixelsPerCell) {
    // Entry k is the cell at k / pixelsPerCell, rounded: with 4 pixels per cell, pixel 10 gives
    // 2.5 and so cell 2, pixel 11 gives cell 3.
    table.assign(kReliefRasterPixels, 0);
    const int32_t last = std::min(count + 1, kReliefRasterPixels - 1);
    for (int32_t k = 0; k <= last; ++k)
        table[static_cast<size_t>(k)] = std::min(RoundPixel(static_cast<double>(k) / pixelsPerCell), columns - 1);
    FinishTable(count, columns, table);
}

void BuildViewColumnTable(int32_t count, int32_t columns, std::vector<int32_t>& table, float cellSize) {
    table.assign(kReliefRasterPixels, 0);
    // Keeps the upper limit of the clamp below at 0 or more.
    columns = std::max(columns, 1);
    const int32_t last = std::min(count + 1, kReliefRasterPixels - 1);
    for (int32_t k = 0; k <= last; ++k)
        table[static_cast<size_t>(k)] =
            std::clamp(RoundPixel(static_cast<double>(k) / ViewScaleX / cellSize), 0, columns - 1);
    FinishTable(count, columns, table);
}

// Entries are columns of the whole relief, because each pixel is turned back into a world X and
// measured from originX. With startX 20 pixels right of X1, ViewScaleX 2, ViewMinX 5, originX 10
// and cell size 0.5, entry 4 is (12 + 5 - 10) / 0.5 = 14.
void BuildPixelColumnTable(int32_t count, int32_t columns, int32_t startX, std::vector<int32_t>& table,
                           float originX, float cellSizeX) {
    table.assign(kReliefRasterPixels, 0);
    const int32_t last = std::min(count + 1, kReliefRasterPixels - 1);
    for (int32_t k = 0; k <= last; ++k) {
        const double x = static_cast<double>(startX - GraphicArea.X1 + k) / ViewScaleX + ViewMinX - originX;
        table[static_cast<size_t>(k)] = std::clamp(RoundPixel(x / cellSizeX), 0, std::max(columns - 1, 0));
    }
    FinishTable(count, columns, table);
}

// ---- Windows ------------------------------------------------------------------------------------

namespace {

// Limits u to the view before turning it into an index. When the relief lies wholly to one side of
// the view, both its ends are moved to the same view edge and get the same index, which
// ReliefWindowDrawable then rejects.
int32_t WindowIndex(double u, double vmin, double vmax, double origin, double cell, int32_t n) {
    return std::clamp(RoundPixel((std::min(std::max(u, vmin), vmax) - origin) / cell), 0, n);
}

}  // namespace

void GetReliefViewWindow(const TReliefHeader& h, TReliefCellWindow& window, int32_t& columnsToRead, int32_t& startX,
                         int32_t& pixelCount) {
    // For 200 columns of size 1 from origin 0 and a view from 50 to 120, X1 is 50, X2 is 120 and
    // 71 columns are read.
    window.X1 = WindowIndex(h.OriginX, ViewMinX, ViewMaxX, h.OriginX, h.CellSizeX, h.Columns);
    window.Y1 = WindowIndex(h.OriginY, ViewMinY, ViewMaxY, h.OriginY, h.CellSizeY, h.Rows);
    window.X2 = WindowIndex(h.OriginX + (h.Columns - 1.0) * h.CellSizeX, ViewMinX, ViewMaxX, h.OriginX, h.CellSizeX,
                            h.Columns);
    window.Y2 = WindowIndex(h.OriginY + (h.Rows - 1.0) * h.CellSizeY, ViewMinY, ViewMaxY, h.OriginY, h.CellSizeY,
                            h.Rows);
    columnsToRead = window.X2 - window.X1 + 1;
    // The picture starts half a cell before OriginX, so cells are centred on their grid positions.
    // The limit at 0 starts it at the view's left edge when the relief begins further left.
    const double k = std::clamp((h.OriginX - 0.5 * h.CellSizeX - ViewMinX) * ViewScaleX, 0.0, 10000.0);
    startX = GraphicArea.X1 + RoundPixel(k);
    // Right edge of the last cell minus the start. Ten columns of size 1 from OriginX 5, with
    // ViewMinX 0 and scale 10, run from 45 to 145, which is 100 pixels.
    pixelCount = RoundPixel(((h.Columns - 0.5) * h.CellSizeX + h.OriginX - ViewMinX) * ViewScaleX - k);
    // The limit of kReliefRasterPixels - 2 lets the builders' last computed entry, count + 1,
    // still fit the table. The result can be negative for a relief right of the view.
    pixelCount = std::min({pixelCount, GraphicArea.X2 - startX, kReliefRasterPixels - 2});
}

bool ReliefWindowDrawable(const TReliefCellWindow& window, int32_t pixelCount) {
    // The strict comparisons also reject a window only one column or one row wide.
    return window.X2 > window.X1 && window.Y2 > window.Y1 && pixelCount > 0;
}

namespace {

// Where the relief of a header lands in the view (GetReliefViewWindow's results).
struct TViewPlacement {
    TReliefCellWindow Window;
    int32_t ColumnsToRead = 0;
    int32_t StartX = 0;
    int32_t PixelCount = 0;
};

// Fills the placement; false when it leaves no picture to draw.
bool PlaceReliefInView(const TReliefHeader& h, TViewPlacement& place) {
    GetReliefViewWindow(h, place.Window, place.ColumnsToRead, place.StartX, place.PixelCount);
    return ReliefWindowDrawable(place.Window, place.PixelCount);
}

}  // namespace

// Inverse of CellPixelY: with 100 rows of size 1, OriginY and ViewMinY 0, ViewScaleY 2 and Y2 500,
// pixel row 480 is 10 cells up, so row 89. Below the relief the result exceeds Rows - 1, which
// callers have to handle.
int32_t ReliefRowUnderPixel(const TReliefHeader& h, int32_t py) {
    return h.Rows - 1 -
           RoundPixel(((static_cast<double>(GraphicArea.Y2) - py) / ViewScaleY + ViewMinY - h.OriginY) / h.CellSizeY);
}

void GetReliefCellWindow(const std::string& name, const TWorldRect& box, TReliefCellWindow& window) {
    window = TReliefCellWindow{};
    TReliefHeader h{};
    ReadReliefHeader(name, h);
    // Besides giving the zero window, this keeps the clamps below from getting an upper limit of
    // -1.
    if (h.Rows == 0 || h.Columns == 0) return;
    const auto column = [&](double x) { return std::clamp(RoundPixel((x - h.OriginX) / h.CellSizeX), 0, h.Columns - 1); };
    const auto row = [&](double y) { return std::clamp(h.Rows - RoundPixel((y - h.OriginY) / h.CellSizeY), 0, h.Rows - 1); };
    window.X1 = column(box.X1);
    // The box's upper edge Y2 gives the first row, since rows count from the top. For 100 rows of
    // size 1 from OriginY 0, a box from Y 20 to 60 gives rows 40 to 80.
    window.Y1 = row(box.Y2);
    window.X2 = column(box.X2);
    window.Y2 = row(box.Y1);
}

void GetCurrentReliefCellWindow(const TWorldRect& box, TReliefCellWindow& window) {
    GetReliefCellWindow(GetCurrentReliefName(), box, window);
}

// ---- Pictures ------------------------------------------------------------------------------------

uint8_t ReliefCellColour(const std::vector<uint8_t>& table, int16_t raw, int16_t minRaw) {
    if (raw < minRaw) return kEmptyCellColour;
    // The table is indexed from minRaw, so raw 103 with minRaw 100 takes entry 3. It must reach as
    // far as the highest raw value passed in.
    return table[static_cast<size_t>(static_cast<int32_t>(raw) - minRaw)];
}

void DrawReliefGrey() {
    ReliefRows file(GetCurrentReliefName());
    if (!file.Ok()) return;
    const TReliefHeader& h = file.Header();
    TViewPlacement place;
    if (!PlaceReliefInView(h, place)) return;
    const auto& [window, columnsToRead, startX, pixelCount] = place;
    const std::vector<uint8_t> colours = ReliefColourTable(h);
    std::vector<int32_t> table;
    BuildPixelColumnTable(pixelCount, h.Columns, startX, table, h.OriginX, h.CellSizeX);
    // Whole rows are read from column 0 because BuildPixelColumnTable gives columns of the whole
    // relief; reading from window.X1 would shift the picture.
    DrawReliefRowsColoured(file, 0, h.Columns, table, colours, startX, pixelCount, false);
}

void DrawReliefRowsColoured(ReliefRows& file, int32_t firstColumn, int32_t count, const std::vector<int32_t>& table,
                            const std::vector<uint8_t>& colours, int32_t startX, int32_t pixelCount,
                            bool stopOnEscape) {
    const TReliefHeader& h = file.Header();
    // The table entries index this buffer, so they must count from firstColumn and stay below
    // count.
    std::vector<int16_t> cells(static_cast<size_t>(std::max(count, 0)));
    std::vector<uint8_t> line = ReliefRasterLine(pixelCount);
    uint8_t* pixels = line.data() + sizeof(TRasterHeader);
    // Negative rows are skipped below, so -1 matches no row and the first one is always read.
    int32_t rowRead = -1;
    for (int32_t py = GraphicArea.Y1 + 1; py <= GraphicArea.Y2; ++py) {
        const int32_t row = ReliefRowUnderPixel(h, py);
        if (row < 0) continue;
        // Neighbouring pixel rows over the same relief row reuse the finished line: at 4 pixels
        // per cell, one read serves about four lines.
        if (row != rowRead) {
            if (!file.Read(row, firstColumn, count, cells.data())) {
                if (rowRead >= 0) DrawRaster8(startX, py, line);
                break;
            }
            rowRead = row;
            for (int32_t k = 0; k < pixelCount; ++k)
                pixels[k] = ReliefCellColour(colours, cells[static_cast<size_t>(table[static_cast<size_t>(k)])], h.MinRaw);
        }
        DrawRaster8(startX, py, line);
        if (stopOnEscape && EscapePressed()) break;
    }
}

void DrawReliefMemoryGrey(const TReliefWork& relief) {
    const TReliefHeader& h = relief.Header;
    // Together with the row tests in the loop, this keeps the RowTable index in range.
    if (relief.RowTable.size() < h.Rows) return;
    TViewPlacement place;
    if (!PlaceReliefInView(h, place)) return;
    const auto& [window, columnsToRead, startX, pixelCount] = place;
    const std::vector<uint8_t> colours = ReliefColourTable(h);
    std::vector<int32_t> table;
    BuildViewColumnTable(pixelCount, columnsToRead, table, h.CellSizeX);
    std::vector<uint8_t> line = ReliefRasterLine(pixelCount);
    uint8_t* pixels = line.data() + sizeof(TRasterHeader);
    for (int32_t py = GraphicArea.Y1 + 1; py < GraphicArea.Y2; ++py) {
        const int32_t row = ReliefRowUnderPixel(h, py);
        if (row < 0) continue;
        // Rows only increase down the screen, so nothing further down can be inside the relief.
        if (row >= h.Rows) break;
        // The row table is read bottom row first: row 0, the top one, is entry Rows - 1.
        const int16_t* cells = relief.RowTable[static_cast<size_t>(h.Rows - 1 - row)];
        for (int32_t k = 0; k < pixelCount; ++k) {
            // The table counts from the first visible column, hence the added window.X1; the limit
            // keeps the index inside the row.
            const int32_t column = std::min<int32_t>(window.X1 + table[static_cast<size_t>(k)], h.Columns - 1);
            pixels[k] = ReliefCellColour(colours, cells[column], h.MinRaw);
        }
        DrawRaster8(startX, py, line);
    }
}

void DrawReliefRowsGrey(const TReliefWork& relief, const TScreenRect& rect) {
    const TReliefHeader& h = relief.Header;
    if (h.Columns == 0 || relief.RowTable.size() < h.Rows) return;
    const std::vector<uint8_t> colours = ReliefColourTable(h);
    // Cells beyond the rectangle's right edge are cut off, not scaled: 500 columns in a rectangle
    // from X 0 to 300 give 301 pixels.
    const int32_t width = std::min<int32_t>({h.Columns - 1, rect.X2 - rect.X1, kReliefRasterPixels - 1}) + 1;
    if (width <= 0) return;
    std::vector<uint8_t> line = ReliefRasterLine(width);
    uint8_t* pixels = line.data() + sizeof(TRasterHeader);
    // The lines stay inside the rectangle's edge: with Y1 = 10 and Y2 = 20 they fill rows 11 to
    // 18.
    for (int32_t i = 0; rect.Y1 + i + 2 < rect.Y2 && i < h.Rows; ++i) {
        const int16_t* cells = relief.RowTable[static_cast<size_t>(i)];
        for (int32_t j = 0; j < width; ++j) pixels[j] = ReliefCellColour(colours, cells[j], h.MinRaw);
        DrawRaster8(rect.X1, rect.Y1 + i + 1, line);
    }
}

void DrawReliefLevelMask(float z) {
    {
        ReliefRows file(GetCurrentReliefName());
        // This return skips the overlays too, whereas a relief outside the view still gets them
        // drawn.
        if (!file.Ok()) return;
        const TReliefHeader& h = file.Header();
        TViewPlacement place;
        if (PlaceReliefInView(h, place)) {
            const auto& [window, columnsToRead, startX, pixelCount] = place;
            std::vector<int32_t> table;
            BuildViewColumnTable(pixelCount, columnsToRead, table, h.CellSizeX);
            const double zero = ReliefZAbsolute != 0 ? h.OriginZ : 0.0;
            // Turns z into raw steps: z 12 with zero 2 and ZStep 0.5 gives 20. Limited to the raw
            // range, a z under the relief colours no filled cell low, and one above it still
            // leaves cells at MaxRaw high.
            const int32_t level = std::clamp<int32_t>(RoundPixel((z - zero) / h.ZStep), h.MinRaw, h.MaxRaw);
            const uint8_t low = static_cast<uint8_t>(
                (NumPaletteColours > 32 ? NumPaletteColours - 32 : NumPaletteColours) + HeightColourBase);
            const uint8_t high = HeightColourBase;
            std::vector<int16_t> cells(static_cast<size_t>(std::max(columnsToRead, 1)));
            std::vector<uint8_t> line = ReliefRasterLine(pixelCount);
            uint8_t* pixels = line.data() + sizeof(TRasterHeader);
            int32_t rowRead = -1;
            for (int32_t py = GraphicArea.Y1 + 1; py <= GraphicArea.Y2; ++py) {
                // Escape is polled on every eighth pixel row only; the overlays are still drawn
                // after it.
                if ((py - GraphicArea.Y1) % 8 == 0 && EscapePressed()) break;
                const int32_t row = ReliefRowUnderPixel(h, py);
                if (row < 0) continue;
                if (row != rowRead) {
                    if (!file.Read(row, window.X1, columnsToRead, cells.data())) break;
                    rowRead = row;
                    for (int32_t k = 0; k < pixelCount; ++k) {
                        const int16_t raw = cells[static_cast<size_t>(table[static_cast<size_t>(k)])];
                        // Empty cells lie below MinRaw, so they get the low colour here and not
                        // kEmptyCellColour.
                        pixels[k] = raw < level ? low : high;
                    }
                }
                DrawRaster8(startX, py, line);
            }
        }
    }
    RedrawEditOverlays();
}

void DrawReliefShadow() {
    TReliefHeader h{};
    {
        ReliefRows file(GetCurrentReliefName());
        if (!file.Ok()) return;
        h = file.Header();
    }
    if (h.Rows <= 1 || h.Columns <= 1) return;
    TExtentsPair box{};
    GetReliefExtents(h, box, true);
    const int32_t sx1 = ReliefViewPixelX(box.Min.X), sy1 = ReliefViewPixelY(box.Min.Y);
    const int32_t sx2 = ReliefViewPixelX(box.Max.X), sy2 = ReliefViewPixelY(box.Max.Y);
    // Cuts each strip to the graphics area and drops it when nothing is left, so a relief partly
    // out of view shades nothing outside.
    const auto fill = [](int32_t x1, int32_t y1, int32_t x2, int32_t y2) {
        x1 = std::max<int32_t>(x1, GraphicArea.X1);
        y1 = std::max<int32_t>(y1, GraphicArea.Y1);
        x2 = std::min<int32_t>(x2, GraphicArea.X2);
        y2 = std::min<int32_t>(y2, GraphicArea.Y2);
        if (x1 < x2 && y1 < y2) FillRectangleRgb(x1, y1, x2, y2, kShadowRgb);
    };
    // sy1 comes from the lowest Y and is therefore the lower edge on screen. For a plate from
    // (100, 50) to (300, 200) this strip covers X 299 to 303 and Y 53 to 204, the next one X 103
    // to 300 and Y 199 to 204. The 3-pixel offsets leave the top right and bottom left corners
    // unshaded.
    fill(sx2 - 1, sy2 + 3, sx2 + 3, sy1 + 4);
    fill(sx1 + 3, sy1 - 1, sx2, sy1 + 4);
}

void RedrawEditOverlays() {
    // Counts whole records from the file size; a file holding a single record is not drawn.
    const auto records = [](const std::string& name) {
        return GetFileSizeQuiet(name) / static_cast<int32_t>(sizeof(TVectorRecord));
    };
    const std::string objects = WorkFilePath(ReliefObjectFile), store = WorkFilePath(kParkingFile);
    if (ReliefObjectOverlay && records(objects) > 1) DrawVectorFile(objects, 13, 13, 0);
    if (ReliefStoreOverlay && records(store) > 1) DrawVectorFile(store, 13, 11, 0);
}

}  // namespace zevo
