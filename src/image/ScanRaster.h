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

#include "core/SystemServices.h"
#include "ui/ViewTransform.h"

namespace zevo {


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

void ResetScanRaster();

}  // namespace zevo
