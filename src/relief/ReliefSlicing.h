// Cutting a relief at a Z level into the one-bit scan raster, and the slope relief.
//
// Slice raster (the layout of "Scan0.TMP", no header): rows of WB = ceil((Columns + 2) / 8)
// bytes; ScanWidth := WB x 8 and ScanHeight := Rows + 2. Row 0 and the last row are all
// zero; rows 1 .. Rows are the relief rows, top row first. Pixel k of a row is bit
// (7 - k mod 8) of byte k div 8; pixel 0 is a border pixel (always 0), pixel k = 1 ..
// Columns is set when cell k - 1 is at or above the level raw value L, the pixels after
// the last cell are 0.
//
// Level raw value L: absolute, L = round((-OriginZ - level) / ZStep) (the callers pass
// -Z of the wanted height); else L = MaxRaw - round(level / ZStep), level being a depth
// below the relief's top. L is lowered to MaxRaw when above it and then raised to
// MinRaw + 2, so that the lowest cells always stay blank: a flat relief gives no ink at
// any level, a level above the top leaves only the highest cells as ink.
//
// The slicing lives with the relief files because the relief tools below relief
// machining (the contour lines of a placed relief) need it as well as the layer milling
// and the outline commands. The tracers belong to the raster-image subsystem, which
// fills the hooks here.
#pragma once

#include <cstdint>
#include <string>

#include "core/Hook.h"
#include "core/ReliefHeader.h"

namespace zevo {

// The tracing engines of the scan raster by mode: 0 outlines, 1 width outlines, 2 smoothed
// outlines with the fixed settings of the relief (point limit 100,000, corner factor 0.52,
// length factor 0.75, run length 40, tolerance pw / 2, level 6). Each traces "Scan0.TMP"
// (ScanWidth x ScanHeight, "Scan1.TMP" its work file) into the target with the pixel
// pw x ph and the raster origin (x0, y0).
inline constexpr int32_t kTraceOutlines = 0;
inline constexpr int32_t kTraceWidthOutlines = 1;
inline constexpr int32_t kTraceSmoothOutlines = 2;
extern Hook<void(int32_t mode, float pw, float ph, float x0, float y0, const std::string& target)>
    TraceScanRasterHook;
// Reads the scan description (parameter-store section 8) into ScanWidth, ScanHeight and the
// tracing settings; then sets the line-width class and the trace kind to the values given
// unless they are negative.
extern Hook<void(int16_t lineWidthClass, int16_t traceKind)> LoadScanSettingsHook;
// Grows the ink of "Scan0.TMP" by one pixel (3 x 3 dilation).
extern Hook<void()> GrowScanInkHook;
// Stores the scan description and tracing settings again (parameter-store section 8).
extern Hook<void()> StoreScanSettingsHook;

// The level raw value L of a header (see above).
int32_t SliceLevelRaw(const TReliefHeader& header, bool absolute, float level);

// Writes the slice raster of the relief file into the raster file and sets ScanWidth and
// ScanHeight. 1 when written, -1 when the relief header cannot be read. Escape (asked after
// each row) ends the raster early; the bottom border row is still written.
int32_t SliceReliefToScan(const std::string& reliefFile, const std::string& rasterFile, bool absolute, float level);

// Writes the slope relief of the source into the destination: a 16-bit relief with the
// source's header whose cells hold slope angles in hundredths of a degree (0 .. 9000) and
// whose ZStep is 0.01. Mode 0 the angle along the row, 1 across the rows, 2 the larger.
// The last cell of a row is 0. False when the source cannot be read or the destination
// cannot be written.
bool BuildSlopeRelief(const std::string& source, const std::string& destination, int32_t mode);

}  // namespace zevo
