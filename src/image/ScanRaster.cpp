/*
 * Shows the 1-bit raster of "Scan0.TMP" by expanding one row at a time into an 8-bit palette row,
 * so the picture is not held in memory whole. The zoom commands arrive at a world rectangle;
 * DrawScanRegion turns it into a whole zoom and a view window and hands DrawScanRows a start byte
 * and a bottom row. The preview routines expand rows for loaders and tracers at a zoom of their
 * own. View and preview share ScanZoomFactor, ScanZoomReduced and ScanFirstScreenRow, so a preview
 * leaves its zoom behind while ViewScaleX and ViewScaleY stay as they were.
 */
#include "core/WorkFiles.h"
#include "image/ScanRaster.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "core/CheckedFiles.h"
#include "core/ImageSections.h"
#include "core/MainWindow.h"
#include "core/ParamStore.h"
#include "core/ProgramState.h"
#include "core/ScreenPixels.h"
#include "core/VectorChannels.h"
#include "ui/CursorTracking.h"
#include "ui/PointInput.h"
#include "ui/VectorDrawing.h"
#include "ui/ViewFurniture.h"

namespace zevo {

int32_t ScanDpi = 0;
uint8_t ScanLineWidthClass = 0;
uint8_t ScanTraceKind = 0;
int32_t ScanZoomFactor = 1;
uint8_t ScanZoomReduced = 0;
int32_t ScanFirstScreenRow = 0;
// Zero bytes or rows mean that the area is not set up yet; PreviewAllScanRows then calls
// PrepareScanPreview itself.
int32_t ScanPreviewBytes = 0;
int32_t ScanPreviewRows = 0;
std::vector<uint8_t> ScanPreviewRow;

// Back to the start values with a 1:1 zoom. ScanWidth and ScanHeight are defined elsewhere and
// keep their values.
void ResetScanRaster() {
    ScanDpi = 0;
    ScanLineWidthClass = 0;
    ScanTraceKind = 0;
    ScanZoomFactor = 1;
    ScanZoomReduced = 0;
    ScanFirstScreenRow = 0;
    ScanPreviewBytes = 0;
    ScanPreviewRows = 0;
    ScanPreviewRow.clear();
    ScanPreviewRow.shrink_to_fit();
}

namespace {

constexpr uint8_t kInkColour = 18;
constexpr uint8_t kPaperColour = 25;
constexpr double kSmallestZoom = 0.0071425;  // 1/141
constexpr int32_t kLargestFactor = 8;
constexpr double kLargestFitZoom = 4;  // ZoomToScan never magnifies more
// The widest display row its header can describe.
constexpr int32_t kWidestDisplayRow = 65535;

std::string ScanFilePath() { return WorkFilePath(kScanFile); }

// Pixel 10, for example, is byte 1 under the mask 0x80 >> 2 = 0x20. The pixel is not checked
// against the row's length; that is up to the caller.
bool IsInk(const uint8_t* row, int32_t pixel) { return (row[pixel >> 3] & (0x80 >> (pixel & 7))) != 0; }

// The display row: a raster header for one row of `pixels` palette indices, filled up to
// a multiple of 4 bytes.
void PrepareDisplayRow(std::vector<uint8_t>& display, int32_t pixels) {
    // 801 pixels take 804 bytes. The assign below fills the padding with paper too and wipes
    // whatever the row held before.
    const size_t bytes = (static_cast<size_t>(pixels) + 3) / 4 * 4;
    display.assign(sizeof(TRasterHeader) + bytes, kPaperColour);
    // The header's width has 16 bits, so 65536 would be stored as 0; the preview routines
    // therefore limit the width to kWidestDisplayRow first.
    const TRasterHeader header{static_cast<uint16_t>(pixels), 1};
    std::memcpy(display.data(), &header, sizeof header);
}

// The width in pixels that the display row's header gives.
int32_t DisplayRowWidth(const std::vector<uint8_t>& display) {
    if (display.size() < sizeof(TRasterHeader)) return 0;
    TRasterHeader header{};
    std::memcpy(&header, display.data(), sizeof header);
    // The smaller of the header's width and the bytes really there, so that filling a row by this
    // width stays inside the buffer.
    return std::min<int32_t>(header.width, static_cast<int32_t>(display.size() - sizeof header));
}

// Draws the display row at the area's left edge, screen row y; nothing at or above the
// area's top.
void DrawDisplayRow(const std::vector<uint8_t>& display, int32_t y) {
    if (y <= GraphicArea.Y1) return;
    DrawRaster8(GraphicArea.X1, y, display);
}

}  // namespace

// ---- Descriptor ----------------------------------------------------------------------------

void LoadScanDescriptor() {
    // Zeroed first, so whatever the read leaves alone counts as 0; a width of 0 then means that
    // there is no raster.
    TScanDescriptor d{};
    ReadParamSection(kScanDescriptorSection, &d, sizeof d);
    ScanWidth = d.Width;
    ScanHeight = d.Height;
    ScanDpi = d.Resolution;
    ScanLineWidthClass = d.LineWidthClass;
    ScanTraceKind = d.TracingKind;
    if (ScanWidth == 0) DeleteFileIfExists(ScanFilePath());
}

float GetScanPixelSize() {
    const double dpi = std::max<int32_t>(ScanDpi, 1);
    // At 300 dpi, 25.4 / 300 x 16384 = 1387.18 becomes 1387, and p = 1387 / 16384 = 0.084656 mm.
    // The numerator is at most 416154 (at 1 dpi), so a float holds p exactly.
    return static_cast<float>(std::nearbyint(25.4 / dpi * 16384.0) / 16384.0);
}

// The lower limits on the size also keep ZoomToScan from dividing by 0.
bool IsScanPresent() { return GetFileSizeBytes(ScanFilePath()) > 3 && ScanWidth > 4 && ScanHeight > 4; }

void GetScanExtent(TWorldRect& rect) {
    const double p = GetScanPixelSize();
    rect = TWorldRect{10, 0.0f, 0.0f, 0, static_cast<float>(ScanWidth * p), static_cast<float>(ScanHeight * p)};
}

// ---- View ---------------------------------------------------------------------------------

void SetScanZoom(float z) {
    double s;
    if (z >= 1.0f) {
        ScanZoomReduced = 0;
        // 2.6 gives 3, and 6.6 gives 7, which the next line turns into 6. An infinite zoom ends at
        // 8.
        ScanZoomFactor = static_cast<int32_t>(std::nearbyint(std::min<double>(z, kLargestFactor)));
        if (ScanZoomFactor == 7) ScanZoomFactor = 6;
        s = ScanZoomFactor;
    } else {
        double zoom = z;
        if (!(zoom >= kSmallestZoom)) zoom = kSmallestZoom;  // a zoom that is not a number too
        ScanZoomReduced = 1;
        // Adding 1 to the whole part keeps the reduced picture no larger than asked: z = 0.3 gives
        // 3 + 1 = 4, a zoom of 0.25. An exact 0.5 gives 3 as well, not 2. The smallest zoom gives
        // 141.
        ScanZoomFactor = static_cast<int32_t>(1.0 / zoom) + 1;
        s = 1.0 / ScanZoomFactor;
    }
    // Screen pixels per mm, equal in both directions. The far corner of a view window is computed
    // from these, so they have to be set first.
    ViewScaleX = ViewScaleY = static_cast<float>(s / GetScanPixelSize());
}

void DrawScanRegion(TWorldRect& rect) {
    if (!std::isfinite(rect.X1) || !std::isfinite(rect.Y1) || !std::isfinite(rect.X2) || !std::isfinite(rect.Y2))
        return;
    const double p = GetScanPixelSize();
    // Only the start is limited to the raster; the end may lie beyond it and then merely makes the
    // zoom smaller.
    double x1 = std::min<double>(rect.X1, (ScanWidth - 10) * p);
    double y1 = std::min<double>(rect.Y1, (ScanHeight - 10) * p);
    double x2 = rect.X2, y2 = rect.Y2;
    if (x1 < 0) {
        if (x2 < 0) return;
        // Moves the rectangle instead of cutting it, so its width and with it the zoom survive:
        // -20 to 30 becomes 0 to 50.
        x2 -= x1;
        x1 = 0;
    }
    if (y1 < 0) {
        if (y2 < 0) return;
        y2 -= y1;
        y1 = 0;
    }
    rect = TWorldRect{rect.Op1, static_cast<float>(x1), static_cast<float>(y1), rect.Op2, static_cast<float>(x2),
                      static_cast<float>(y2)};

    const double w = GraphicArea.X2 - GraphicArea.X1 + 1;
    const double h = GraphicArea.Y2 - GraphicArea.Y1 + 1;
    // (x2 - x1) / p is the width in raster pixels, so each quotient is screen pixels per raster
    // pixel; the smaller one lets both directions fit.
    SetScanZoom(static_cast<float>(std::min(p * w / (x2 - x1), p * h / (y2 - y1))));

    // The start at a whole byte column, but never past the limit above: rounding up to the
    // next byte would leave fewer than 10 pixels in view.
    double column = std::nearbyint(x1 / (8 * p));
    // With a width of 104 the limit is pixel 94; a start there rounds to column 12, pixel 96, and
    // is taken back to column 11, pixel 88.
    if (8 * column > ScanWidth - 10) column = std::max(0.0, std::floor((ScanWidth - 10) / 8.0));
    ViewMinX = static_cast<float>(column * 8 * p);
    ViewMinY = static_cast<float>(std::nearbyint(y1 / p) * p);
    // The far corner follows from the zoom actually set, not from the rectangle asked for, so the
    // window covers the whole area.
    ViewMaxX = static_cast<float>((GraphicArea.X2 - GraphicArea.X1) / static_cast<double>(ViewScaleX) + ViewMinX);
    ViewMaxY = static_cast<float>((GraphicArea.Y2 - GraphicArea.Y1) / static_cast<double>(ViewScaleY) + ViewMinY);

    ClearGraphicArea();
    ShowScanZoomLabel(ScanZoomFactor, ScanZoomReduced != 0);
    // Rounded before the division by 8: the float ViewMinX may give 87.9999 for pixel 88, and
    // cutting that off would start one byte too far left.
    const auto firstByte = static_cast<int32_t>(std::nearbyint(ViewMinX / p)) / 8;
    // The world counts rows upwards, the file downwards: with 1000 rows and the window starting at
    // pixel row 200, the bottom row is 800.
    const auto bottomRow = ScanHeight - static_cast<int32_t>(std::nearbyint(ViewMinY / p));
    DrawScanRows(firstByte, bottomRow, ScanZoomFactor, ScanZoomReduced != 0);
}

void RedrawScanInView() {
    TWorldRect rect{0, ViewMinX, ViewMinY, 0, ViewMaxX, ViewMaxY};
    DrawScanRegion(rect);
}

void DrawScanRows(int32_t first, int32_t bottom, int32_t factor, bool reduced) {
    TFileVar file;
    AssignFileChecked(file, ScanFilePath());
    ResetFileChecked(file, 1, 0);
    if (!file.IsOpen()) return;
    // No zoom goes beyond 1/141; the limit keeps the row arithmetic within 32 bits.
    const int32_t f = std::clamp(factor, 1, 10000);
    const int32_t top = GraphicArea.Y1, areaBottom = GraphicArea.Y2;
    const int32_t rows = areaBottom - top + 1;

    // The top raster row and the screen row it lands on.
    int32_t t = reduced ? bottom - rows * f : bottom - rows / f;
    int32_t screenRow;
    if (t < 0) {
        // The raster ends below the area's top, and the screen rows above it stay empty. Reduced
        // by 4 with t = -40, drawing starts at top + 10; magnified by 3 with t = -5, at top + 15.
        screenRow = reduced ? top - t / f : top - t * f;
        t = 0;
    } else {
        // Magnified by 3 in 100 screen rows, 33 whole raster rows take 99, so drawing starts at
        // areaBottom - 99. A start at or above the area's top does no harm, since DrawDisplayRow
        // leaves such rows out.
        screenRow = areaBottom - (rows / f) * f - (reduced ? 2 : 0);
    }
    ScanFirstScreenRow = screenRow;

    const int32_t rowBytes = ScanWidth / 8;
    const int32_t areaWidth = GraphicArea.X2 - GraphicArea.X1;
    if (rowBytes <= 0 || first < 0 || first >= rowBytes) {
        CloseFileChecked(file);
        return;
    }
    const bool sampled = reduced && f > 1;
    const int64_t rasterPixels = int64_t{ScanWidth} - 8 * int64_t{first};
    // The last display pixel that still has raster behind it; with 2400 raster pixels it is 599 at
    // a reduction of 4 and 9599 at a magnification of 4.
    const int64_t widest = sampled ? rasterPixels / f - 1 : rasterPixels * f - 1;
    const auto lastPixel = static_cast<int32_t>(std::min<int64_t>(widest, areaWidth));
    if (lastPixel < 0) {
        CloseFileChecked(file);
        return;
    }
    // Only the bytes of a row that the display row shows are read, from byte `first` on.
    const int64_t lastRasterPixel = sampled ? int64_t{lastPixel} * f : lastPixel / f;
    // With 800 display pixels, a magnification of 4 ends at raster pixel 199 and reads 25 bytes; a
    // reduction of 3 ends at pixel 2397 and reads 300.
    const auto span = static_cast<uint32_t>(lastRasterPixel / 8 + 1);
    std::vector<uint8_t> source(span);
    std::vector<uint8_t> display;
    PrepareDisplayRow(display, lastPixel + 1);
    uint8_t* pixels = display.data() + sizeof(TRasterHeader);
    const uint8_t* row = source.data();

    int64_t rasterRow = t;
    // Each turn seeks anew because only part of a row is read and a reduced view skips f - 1 rows.
    // Seek place and row counter have 64 bits.
    while (screenRow <= areaBottom) {
        uint32_t got = 0;
        SeekFile(file, rasterRow * rowBytes + first);
        if (TakeIOResult() != 0) break;  // a place beyond the file: its end
        BlockRead(file, source.data(), span, got);
        if (TakeIOResult() != 0 || got < span) break;
        if (sampled) {
            for (int32_t i = 0; i <= lastPixel; ++i) pixels[i] = IsInk(row, i * f) ? kInkColour : kPaperColour;
            DrawDisplayRow(display, screenRow);
            ++screenRow;
            rasterRow += f;
        } else {
            for (int32_t i = 0; i <= lastPixel; ++i) pixels[i] = IsInk(row, i / f) ? kInkColour : kPaperColour;
            // The row is expanded once and drawn f times; the area's bottom may cut off the last
            // repeats.
            for (int32_t k = 0; k < f && screenRow <= areaBottom; ++k, ++screenRow) DrawDisplayRow(display, screenRow);
            ++rasterRow;
        }
    }
    CloseFileChecked(file);
}

void ShowScanZoomLabel(int32_t factor, bool reduced) {
    std::string text = reduced ? "1/" : "";
    text += std::to_string(std::clamp(factor, 0, 9999));
    DrawCoordinateBox(false);
    SetDrawMode(platform::R2_COPYPEN, 274);
    DrawLabelText(MenuPanelLeft + 8, MenuPanelRect.Y1 + 4, text);
}

// ---- Zoom commands ------------------------------------------------------------------------

void ZoomScanView(bool pick) {
    if (!IsScanPresent()) return;
    TWorldRect rect{};
    if (pick) {
        bool picked = false;
        PickScanRectangle(rect, picked);
        if (!picked) return;
    } else {
        // A window from 0 to 100 has its centre at 50 and becomes -100 to 200; DrawScanRegion then
        // moves it to 0 to 300, so near the raster's edge the centre is not kept.
        const double cx = (double{ViewMinX} + ViewMaxX) / 2, cy = (double{ViewMinY} + ViewMaxY) / 2;
        const double halfWidth = 1.5 * (double{ViewMaxX} - ViewMinX);
        const double halfHeight = 1.5 * (double{ViewMaxY} - ViewMinY);
        rect = TWorldRect{0, static_cast<float>(cx - halfWidth), static_cast<float>(cy - halfHeight), 0,
                          static_cast<float>(cx + halfWidth), static_cast<float>(cy + halfHeight)};
    }
    DrawScanRegion(rect);
}

void ZoomToScan() {
    if (!IsScanPresent()) {
        ClearGraphicArea();
        return;
    }
    const double w = GraphicArea.X2 - GraphicArea.X1 + 1;
    const double h = GraphicArea.Y2 - GraphicArea.Y1 + 1;
    // 2400 x 3200 pixels in an area of 800 x 600 give 0.333 and 0.1875; the smaller one leads to a
    // reduction by 6.
    SetScanZoom(static_cast<float>(std::min({w / ScanWidth, h / ScanHeight, kLargestFitZoom})));
    ViewMinX = 0;
    ViewMinY = 0;
    ViewMaxX = static_cast<float>((GraphicArea.X2 - GraphicArea.X1) / static_cast<double>(ViewScaleX));
    ViewMaxY = static_cast<float>((GraphicArea.Y2 - GraphicArea.Y1) / static_cast<double>(ViewScaleY));
    ClearGraphicArea();
    ShowScanZoomLabel(ScanZoomFactor, ScanZoomReduced != 0);
    DrawScanRows(0, ScanHeight, ScanZoomFactor, ScanZoomReduced != 0);
}

void PickScanRectangle(TWorldRect& rect, bool& picked) {
    picked = false;
    bool spanned = false;
    PickWorldRectangle(rect, spanned);
    if (!spanned) return;
    // XOR drawing takes a line away when it is drawn a second time, so the rectangle must go out
    // unchanged before its corners are snapped.
    SetDrawMode(platform::R2_XORPEN, XorColour);
    DrawWorldRect(rect);  // the rubber band off the screen
    const double p = GetScanPixelSize();
    // With p = 0.084656 a corner at 10 mm is pixel 118.1, snapped to 118 and given back as 9.989
    // mm. A value that is not finite becomes 0.
    const auto snap = [p](float v, int32_t pixels) {
        const double n = std::isfinite(v) ? std::nearbyint(v / p) : 0.0;
        return static_cast<float>(std::clamp(n, 0.0, static_cast<double>(std::max(pixels, 0))) * p);
    };
    rect.X1 = snap(rect.X1, ScanWidth);
    rect.X2 = snap(rect.X2, ScanWidth);
    rect.Y1 = snap(rect.Y1, ScanHeight);
    rect.Y2 = snap(rect.Y2, ScanHeight);
    // Corners that snap to the same pixel column or row leave nothing to show, and the caller gets
    // no pick.
    picked = rect.X2 > rect.X1 && rect.Y2 > rect.Y1;
    // An empty rectangle is not drawn: nobody would erase it.
    if (picked) DrawWorldRect(rect);
}

void DrawScanPixelRow(int32_t first, int32_t y, int32_t count, std::vector<uint8_t>& display,
                      const uint8_t* bits) {
    if (y <= GraphicArea.Y1 || bits == nullptr) return;
    const int32_t width = DisplayRowWidth(display);
    uint8_t* pixels = display.data() + sizeof(TRasterHeader);
    int32_t k = 0;
    // Display pixels count from 0 whatever `first` is. Where the bytes end before the row's width,
    // the remaining pixels keep what the row held, which is paper after PrepareDisplayRow.
    for (int32_t i = std::max(first, 0); i < first + count && k < width; ++i)
        for (int32_t bit = 0; bit < 8 && k < width; ++bit, ++k)
            pixels[k] = (bits[i] & (0x80 >> bit)) != 0 ? kInkColour : kPaperColour;
    DrawDisplayRow(display, y);
}

// ---- Preview ------------------------------------------------------------------------------

void PrepareScanPreview() {
    // A right edge of 1023 gives 128 bytes, 1024 pixels.
    ScanPreviewBytes = std::max((GraphicArea.X2 + 1) / 8, 0);
    ScanPreviewRows = ScreenHeight + 1;
    PrepareDisplayRow(ScanPreviewRow, std::min(8 * ScanPreviewBytes, kWidestDisplayRow));
}

void PreviewScanRow(const uint8_t* bits, int32_t i, int32_t bytes) {
    if (bits == nullptr || bytes <= 0 || i < 0) return;
    const int32_t f = std::max(ScanZoomFactor, 1);
    if (ScanZoomReduced != 0) {
        if (i % f != 0) return;
        // Pixel k samples raster pixel k x f; never wider than the preview area.
        const auto width = static_cast<int32_t>(std::min<int64_t>(
            {int64_t{8} * bytes / f - 1, int64_t{8} * std::max(ScanPreviewBytes, 0), kWidestDisplayRow}));
        if (width <= 0) return;
        // Built anew for each row, since the width depends on the bytes passed and on the zoom,
        // both of which may differ from the last call.
        PrepareDisplayRow(ScanPreviewRow, width);
        uint8_t* pixels = ScanPreviewRow.data() + sizeof(TRasterHeader);
        for (int32_t k = 0; k < width; ++k) pixels[k] = IsInk(bits, k * f) ? kInkColour : kPaperColour;
        DrawDisplayRow(ScanPreviewRow, GraphicArea.Y1 + i / f);
    } else {
        // A zoom that is not reduced is drawn 1:1 here, whatever the factor.
        const int32_t count = std::min(bytes, std::max(ScanPreviewBytes, 0));
        if (count <= 0) return;
        PrepareDisplayRow(ScanPreviewRow, std::min(8 * count, kWidestDisplayRow));
        DrawScanPixelRow(0, GraphicArea.Y1 + i, count, ScanPreviewRow, bits);
    }
}

void PreviewAllScanRows(int32_t width, int32_t height) {
    // A second check follows because a graphics area without width still gives 0 bytes after the
    // set-up.
    if (ScanPreviewBytes <= 0 || ScanPreviewRows <= 0) PrepareScanPreview();
    if (ScanPreviewBytes <= 0 || ScanPreviewRows <= 0) return;
    // 3000 rows in a preview of 769 give q = 3 and a factor of 4. Any height from 769 on is
    // already reduced, at least by 2.
    const int32_t q = std::max(height, 0) / ScanPreviewRows;
    const int32_t byRows = q + (q != 0 ? 1 : 0);
    // Rounded up: 2480 pixels are 310 bytes, which in a preview of 128 bytes need a factor of 3.
    // The larger of the two factors is used.
    const int32_t byBytes = (std::max(width, 0) / 8 + ScanPreviewBytes - 1) / ScanPreviewBytes;
    const int32_t f = std::max(byRows, byBytes);
    ScanZoomFactor = f < 2 ? 1 : f;
    ScanZoomReduced = f < 2 ? 0 : 1;
    ScanFirstScreenRow = 0;
    PrepareDisplayRow(ScanPreviewRow, std::min(8 * ScanPreviewBytes, kWidestDisplayRow));
    PreviewScanFile(width, height);
}

void PreviewScanFile(int32_t width, int32_t height) {
    const int32_t bytes = width / 8;
    if (bytes <= 0 || height <= 0) return;
    TFileVar file;
    AssignFileChecked(file, ScanFilePath());
    ResetFileChecked(file, 1, 0);
    if (!file.IsOpen()) return;
    const int32_t f = std::max(ScanZoomFactor, 1);
    // When reduced, f raster rows go into one screen row, so f times as many are read;
    // PreviewScanRow draws only those whose number is a multiple of f.
    const int64_t limit = ScanZoomReduced != 0 ? int64_t{ScanPreviewRows} * f : ScanPreviewRows;
    // Taken as a raster row here, while DrawScanRows stores a screen row in the same variable.
    // PreviewAllScanRows sets it to 0 first, so that an earlier view does not make the preview
    // skip rows.
    const int64_t first = std::max(ScanFirstScreenRow, 0);
    std::vector<uint8_t> row(static_cast<size_t>(bytes));
    SeekFile(file, first * bytes);
    if (TakeIOResult() == 0) {
        for (int64_t k = 0; k < limit && first + k < height; ++k) {
            uint32_t got = 0;
            // Whole rows are read one after the other from the single seek above; a row the file
            // holds only in part ends the preview.
            BlockRead(file, row.data(), static_cast<uint32_t>(bytes), got);
            if (TakeIOResult() != 0 || got < static_cast<uint32_t>(bytes)) break;
            PreviewScanRow(row.data(), static_cast<int32_t>(first + k), bytes);
        }
    }
    CloseFileChecked(file);
}

}  // namespace zevo
