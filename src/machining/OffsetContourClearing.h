// Offset contour clearing of the contour-clearing workspace (code 2011, from the navigator):
// the workspace contours "VekARH0.TMP" are point-reduced, oriented and checked into
// "VekAR1.TMP", then cleared with one tool and a profile by one of four strategies into
// work layer 11, either the whole file at once or group by group (an outer contour with the
// contours inside it) along a raster of zones.
//
// Settings: TSpecialCuttingRecord (section 7). ClearingStrategy bits 0-1: 0 height raster,
// 1 profile lines, 2 profile rings, 3 profile rings with a final profile-line pass; bit 2
// set clears the whole file at once, clear by zones.
//
// Files: "VekAR12.TMP" the profile, "VekAR11.TMP" one zone group, "VekAR2.TMP",
// "VekAR3.TMP", "VekAR4.TMP", "VekAR8.TMP", "VekAR9.TMP" scratch.
//
// CalcErrorCode: 1 crossing contours or Escape; 100 fewer than 4 records (nothing cleared,
// no message); 104 a ring outside the plate (warning).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "core/Hook.h"
#include "core/VectorRecords.h"

namespace zevo {

// One profile point: its X increment from the previous point (at least 0.0001), X and Y.
struct TProfileSegment {
    float Increment = 0;
    float X = 0;
    float Y = 0;
};
// Profile point n of the profile records (n beyond the file is clamped to the last point);
// fewer than 2 records: message 28, zeros and false.
bool ReadProfileSegment(const std::vector<TVectorRecord>& profile, int32_t n, TProfileSegment& segment);

// Appends the ring file to target: each contour start as op 11 with Z 0 followed, at its
// first point, by an op-12 copy of the start at depth z; every point as op 12 at z; a point
// within 0.001 in X and Y of the record written before it is dropped.
void AppendRingAtDepth(const std::string& ring, const std::string& target, float z);

// The slope of the offset contours of source (Z mapped by (Z - 1) factor + 1) into target,
// depths on a circular arc of radius radius over the width; CalcErrorCode 100 when no
// written point reaches the full depth.
void WriteProfileSlope(const std::string& source, const std::string& target, float width, float depth,
                       float factor, float radius);

// Clears one contour file by the stored strategy into work layer 11.
void RunClearingStrategy(const std::string& contourFile);
// The zone-by-zone variant: every contour of the file is indexed (no limit on their number).
void RunZoneClearing(const std::string& contourFile);
// RunClearingStrategy as the code 2011 and RunZoneClearing call it; tests and the benchmark
// put their own routine in.
extern TestSeam<void(const std::string& contourFile)> ClearingStrategySeam;
// The profile-depth form as code 2011 asks it (its exit code, 3 cancelled).
extern TestSeam<uint8_t(uint8_t kind, float& cosFlank)> ProfileDepthFormSeam;

// Workspace code 2011.
void RunContourClearingFromWorkspace();

}  // namespace zevo
