// The trace commands of the raster image workspace: 8002 traces outlines, 8003 centre
// lines. Each asks what to do with the current layer's contents, lets the user set the
// scan settings in a panel (resolution, trace kind, corner rounding, line-width class),
// traces the raster with one of the engines, post-processes the traced polylines and
// appends the result to the current layer. After a trace CommandCode is 9998, which ends
// the workspace.
//
// Settings: parameter-store section 8 (TScanDescriptor, core/ImageSections.h), mirrored in
// ScanDpi, ScanTraceKind, ScanLineWidthClass (image/ScanRaster.h) and ScanSmoothCorners.
// Work files: "VekAR1.TMP" (the result), "VekAR2.TMP" and "VekAR3.TMP" (intermediate).
//
// Errors: an engine or a step that sets CalcErrorCode (1 on Escape, 60 when the disk
// cannot hold the smoothed tracer's work file, 50 on a short write, the file errors)
// stops the chain at its next test; the workspace loop reports the code.
#pragma once

#include <cstdint>

namespace zevo {

// 'J' rounds the corners of the traced result; 'N' (the default) does not.
extern uint8_t ScanSmoothCorners;
void ResetTraceDialog();

// Trace modes.
inline constexpr uint8_t kTraceModeOutlines = 10;
inline constexpr uint8_t kTraceModeCentreLines = 11;
inline constexpr uint8_t kTraceModeSmoothOutlines = 13;

// The values a smoothing level (1 ... 10) stands for: the length factor, the corner factor
// and the divisor of the point-reduction tolerance. False for a level outside 1 ... 10.
bool SmoothLevelValue1(int32_t level, float& value);
bool SmoothLevelValue2(int32_t level, float& value);
bool SmoothLevelValue3(int32_t level, float& value);

// The trace command (8002 with mode 10, 8003 with mode 11): message 42 without a raster;
// the layer question when the current layer holds records (append, empty it first, or
// cancel); the settings panel; then TraceRasterImage and CommandCode := 9998.
void RunTraceDialog(uint8_t mode);
// The scan settings panel; true on OK, when the values are in their globals and stored.
bool EditScanSettings();
// The resolution menu: ten resolutions from 50 to 9600 dpi; a cancel leaves dpi.
void AskScanResolution(int32_t& dpi);
// The form of the smoothed tracer: the run length and three smoothing levels, stored in
// section 8 unless cancelled (false). The outputs are taken from the stored levels.
bool EditSmoothTraceSettings(int32_t& runLength, float& value1, float& value2, float& value3);
// Traces the raster into the current layer (mode 10, 11; mode 10 with trace kind 0 runs as
// 13, the smoothed outlines).
void TraceRasterImage(uint8_t mode);
// The view over the raster's extent and the plate, the plate drawn.
void ShowTracedView();

// The travel-order tolerance of the post-processing: s / 12, s / 4 for trace kind 4, with
// s = 25.4 / dpi.
float TraceTravelTolerance(int32_t dpi, uint8_t traceKind);
// The arc-fitting tolerance of the smoothed trace: p / 4, at most 0.01 mm.
float SmoothArcTolerance(float pixelSize);

}  // namespace zevo
