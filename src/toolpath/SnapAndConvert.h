// Snapping and arc fitting of a whole vector file, run by the exports of the drawing
// formats, the HP-GL and laser outputs, the font converters and the line-drawing clean-up
// before they write their own output.
#pragma once

#include <cstdint>
#include <string>

namespace zevo {

// Bits of the mode beside the form of the arc records (bits 0..2, kArcFormMask: 0 writes
// op-13 arcs each followed by its end point, the form the vector-file filters read).
inline constexpr uint8_t kConvertQuiet = 0x80;  // no progress display

// Snaps X and Y of the source to a 0.001 mm grid and drops zero-length segments, in the
// source file itself (SnapAndCleanPathFile), then fits arcs to its polylines into target
// (FitArcsToPolylines; the other mode bits pass to it as it reads them). Pen changes (op
// 128) always survive the snapping: the SOR and HP-GL outputs take their tool changes,
// include markers and rotary positions from them after the fitting. An arc is used
// only below maxRadius (mm), within tolerance (mm) and up to maxSweep (radians). The source
// stays in its snapped form. CalcErrorCode is 1 when Esc stopped the fitting.
void SnapAndConvertVectorFile(const std::string& source, const std::string& target, uint8_t mode, float maxRadius,
                              float tolerance, float maxSweep);

}  // namespace zevo
