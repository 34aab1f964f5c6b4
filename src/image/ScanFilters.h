// Neighbourhood filters of the scan raster: shrink, grow, outline, thinning, pixel doubling
// and edge smoothing, and the polygon command that clears, sets or inverts the pixels
// inside a drawn polygon.
//
// Each filter reads "Scan0.TMP" (layout of image/ScanRaster.h) once, row by row, writes its
// result into "Scan1.TMP" and then lets it replace "Scan0.TMP". The rows are taken 64
// pixels at a time: a row becomes big-endian 64-bit words, the leftmost pixel in the top
// bit, and the neighbours of all 64 pixels of a word are the word shifted by one or two
// bits with the carry from the word beside it. A rule is then a handful of AND, OR and NOT
// on such words, the same for every pixel of the word.
//
// Edges: shrink, grow, outline and thinning decide the pixels of rows 1 .. H - 2 and
// columns 1 .. W - 2 (pixels beyond the row count as paper); their first and last rows
// are paper, and so are the first and last columns except for the outline, which keeps
// the input's there. A row the file does not hold whole ends the input: the rows before
// it are filtered and the output closes with one paper row.
//
// File errors are those of the checked file operations (CalcErrorCode and the event log);
// a filter whose output could not be written leaves "Scan0.TMP" as it was.
#pragma once

#include <cstdint>
#include <vector>

namespace zevo {

inline constexpr int16_t kMsgApplyScanFilter = 41;
inline constexpr int16_t kMsgThinningPasses = 290;
inline constexpr int16_t kMsgThinningPass = 291;
inline constexpr int16_t kMsgSmoothEdges = 2513;
inline constexpr int16_t kMsgDoublePixels = 2514;
inline constexpr int16_t kMsgDoubleAndSmooth = 2515;
// The most corners a polygon of EditScanPolygon takes.
inline constexpr int32_t kMaxScanPolygonCorners = 1000;

// ---- Filters without a dialog ------------------------------------------------------------

// An output pixel is ink when its whole 3 x 3 neighbourhood is ink (erosion).
void ShrinkScanInk();
// An output pixel is ink when any pixel of its 3 x 3 neighbourhood is ink (dilation).
void GrowScanInk();
// The ink pixels with at least one paper pixel among their four direct neighbours.
void ScanInkOutline();
// One thinning pass: ink pixels on the upper and side edges of strokes are removed by
// the rules of the row above them, each deciding on the input only.
void ThinScan();
// Every pixel becomes 2 x 2: ScanWidth and ScanHeight double (ScanDpi stays); the zoom is
// set so that the raster fits the preview, the view starts at (0, 0), the zoom label is
// shown and the descriptor stored. Nothing changes when a doubled side would pass 65535
// pixels (kLargestScanDescriptorSize).
void DoublePixelsOfScan();
// One smoothing pass: single-pixel steps of edges are filled or cut away, deciding on the
// smoothed row above, the input row and the input row below. The first column and the
// last row are copied unchanged.
void SmoothScanEdges();

// ---- Commands --------------------------------------------------------------------------------
// Each does nothing without a raster (IsScanPresent); shrink, grow and outline also need
// more than 3 rows. The confirmations (message 41) are asked after the buttons are up; No
// changes nothing. The raster is shown whole afterwards (ZoomToScan).

// Command 8205.
void RunShrinkScanInk();
// Command 8215.
void RunGrowScanInk();
// Command 8207.
void RunScanInkOutline();
// Command 8206: one thinning pass.
void ThinScanRaster();
// Command 8221: 1 .. 10 thinning passes, the count asked in the status line (message 290);
// a cancel ends without change.
void ThinScanRepeated();
// Command 8217: the menu smooth, double, double then smooth.
void RunScanSmoothMenu();
// Commands 8218 (mode 0 clears), 8219 (mode 1 sets) and 8220 (mode 2 inverts): the pixels
// inside a polygon the user clicks (left button corners, right button ends), confirmed with
// one more left click.
void EditScanPolygon(uint8_t mode);

// ---- The change of EditScanPolygon -------------------------------------------------------------

struct TScanCorner {
    int32_t Column = 0;
    int32_t Row = 0;  // from the top
};

// The spans of columns x0 .. x1 (both included) inside the polygon on raster row `row`
// (from the top): the crossings of every edge between corners of different rows with the
// line row + 0.2, sorted and taken in pairs. The polygon is closed.
void ScanPolygonSpans(const std::vector<TScanCorner>& polygon, int32_t row, std::vector<int32_t>& spans);
// Mode 0 clears, 1 sets, 2 inverts the pixels inside the corners' polygon in "Scan0.TMP",
// each row read and written back in place. Nothing for fewer than 3 corners; the polygon
// is closed with the first corner when the last one differs. Each changed span is handed
// to onSpan (row from the top, x0, x1) when given.
void ChangeScanPolygon(std::vector<TScanCorner> corners, uint8_t mode,
                       void (*onSpan)(int32_t row, int32_t x0, int32_t x1, uint8_t mode) = nullptr);

}  // namespace zevo
