// The scan raster in the graphics view.
//
// "Scan0.TMP" in the work folder is a 1-bit picture without a header: ScanHeight rows,
// the top row first, each ScanWidth / 8 bytes, the most significant bit the leftmost
// pixel, a set bit ink. Its size, resolution and tracing options are section 8 of the
// parameter store (TScanDescriptor), mirrored in the globals below (ScanWidth and
// ScanHeight are those of core/SystemServices.h).
//
// In the world the raster's lower-left corner lies at (0, 0) and a pixel is p mm wide
// and high, p = 25.4 / ScanDpi rounded to a multiple of 1/16384 mm (GetScanPixelSize).
// The view shows the raster at a whole zoom: f screen pixels per raster pixel, or one
// screen pixel per f raster pixels (sampled), ink in palette colour 18 and paper in 25.
#pragma once

#include <cstdint>
#include <vector>

#include "core/SystemServices.h"
#include "ui/ViewTransform.h"

namespace zevo {

// The raster's work copy, of the same layout: the filters write into it before it replaces
// "Scan0.TMP" (kScanFile, core/WorkFiles.h); the tracers keep their swapped marks in it.
inline constexpr const char* kScanWorkFile = "Scan1.TMP";

// ---- Module state ------------------------------------------------------------------

// Descriptor fields besides the size: resolution in dots per inch, the line-width class
// (0 ... 4) and what follows tracing.
extern int32_t ScanDpi;
extern uint8_t ScanLineWidthClass;
extern uint8_t ScanTraceKind;
// The display zoom: screen pixels per raster pixel, or raster pixels per screen pixel
// while ScanZoomReduced is 1.
extern int32_t ScanZoomFactor;
extern uint8_t ScanZoomReduced;
// The screen row of the first raster row drawn last.
extern int32_t ScanFirstScreenRow;
// The preview area that loaders and tracers draw into while they run: its width in bytes
// of 8 pixels and its height in screen rows, and the display row (a TRasterHeader and one
// palette index a pixel) the preview routines fill and draw. PrepareScanPreview sets them
// up; the preview routines grow the row when it is too small.
extern int32_t ScanPreviewBytes;
extern int32_t ScanPreviewRows;
extern std::vector<uint8_t> ScanPreviewRow;

// ---- Descriptor ------------------------------------------------------------------------

// Reads section 8 into ScanWidth, ScanHeight, ScanDpi, ScanLineWidthClass and
// ScanTraceKind; deletes "Scan0.TMP" when the width is 0.
void LoadScanDescriptor();
// The pixel size p in mm (a resolution below 1 dpi is taken as 1).
float GetScanPixelSize();
// "Scan0.TMP" holds more than 3 bytes and ScanWidth and ScanHeight are above 4.
bool IsScanPresent();
// From (0, 0), op 10, to (ScanWidth x p, ScanHeight x p).
void GetScanExtent(TWorldRect& rect);

// ---- View ----------------------------------------------------------------------------

// z screen pixels per raster pixel: from 1 on rounded, at most 8, 7 taken as 6; below 1
// (at least 0.0071425) reduced by the whole part of 1 / z plus 1. ViewScaleX and
// ViewScaleY := the zoom / p.
void SetScanZoom(float z);
// Shows the rectangle (mm) of the raster: its start is kept at least 10 pixels inside
// the raster's right and top edges and moved onto the raster when it lies left of or
// below it (nothing at all happens, the view unchanged, when the rectangle lies wholly
// there or a corner is not a finite number); the zoom that fits it into GraphicArea;
// the view window starts at a whole byte column and a whole row; the area is cleared,
// the zoom shown in the readout strip and the rows drawn. The rectangle is given back
// as it was used.
void DrawScanRegion(TWorldRect& rect);
// DrawScanRegion of the current view window.
void RedrawScanInView();
// Draws the rows of "Scan0.TMP" into GraphicArea from byte column `first` on, the
// raster row `bottom` at the area's bottom edge, at the zoom; nothing when the file
// cannot be opened. Stops at the end of the file or of the area.
void DrawScanRows(int32_t first, int32_t bottom, int32_t factor, bool reduced);
// "1/" when reduced, and the factor, in the readout strip (DrawCoordinateBox without
// labels).
void ShowScanZoomLabel(int32_t factor, bool reduced);
// Nothing without a raster. pick: the user spans a rectangle (PickScanRectangle) that is
// then shown; nothing when cancelled or empty. Otherwise zooms out: three times the
// current view window around its centre.
void ZoomScanView(bool pick);
// The whole raster at the zoom that fits it into GraphicArea, at most 4; without a
// raster the area is only cleared.
void ZoomToScan();
// A rectangle spanned with the mouse (PickWorldRectangle), its corners snapped to whole
// raster pixels and clamped to the raster; picked when it is wider and higher than 0.
// The snapped rectangle stays drawn in XOR for the caller to erase.
void PickScanRectangle(TWorldRect& rect, bool& picked);
// Expands `count` bytes of bits from byte `first` on into the display row (ink colour 18,
// paper 25), 8 pixels a byte, up to the row's width, and draws it at the left edge of
// GraphicArea, screen row y; nothing when y is at or above the area's top.
void DrawScanPixelRow(int32_t first, int32_t y, int32_t count, std::vector<uint8_t>& display,
                      const uint8_t* bits);

// ---- Preview while a picture is loaded or traced -----------------------------------------

// The caller's set-up before a loader or tracer runs: ScanPreviewBytes := (GraphicArea
// right + 1) div 8, ScanPreviewRows := ScreenHeight + 1, the preview row allocated.
void PrepareScanPreview();
// Draws raster row i (bytes bytes of bits) at the preview zoom: reduced, only every f-th
// row, sampled, at GraphicArea top + i div f; magnified, at top + i, at most
// ScanPreviewBytes bytes of it.
void PreviewScanRow(const uint8_t* bits, int32_t i, int32_t bytes);
// The zoom at which a raster of width x height pixels fits the preview area (a factor
// below 2 shows it 1:1), ScanFirstScreenRow := 0, and PreviewScanFile.
void PreviewAllScanRows(int32_t width, int32_t height);
// Previews the rows of "Scan0.TMP" from row ScanFirstScreenRow on (at most the preview
// area's rows, times the factor when reduced); stops at the end of the file.
void PreviewScanFile(int32_t width, int32_t height);

void ResetScanRaster();

}  // namespace zevo
