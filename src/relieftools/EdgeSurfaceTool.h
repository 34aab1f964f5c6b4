// The edge surface tool (property "RANDFL", op -993): raises the inside of closed contours
// to a plateau and, optionally, stamps a rim profile along every contour. With the
// surround flag the area between the contours and a rectangle around the objects and the
// work frame is filled instead, leaving a hole where a contour is.
//
// The profile is handed to the compute in "SPVERL.TMP" (copied from the profile file, or
// emptied when no profile is used). 16-bit and float kernels.
//
// Errors: CalcErrorCode 1 (ReliefStatus in float mode) on Esc, nothing merged; objects
// that are not all closed contours give message 1289.
#pragma once

#include <cstdint>
#include <vector>

#include "core/ScreenLayout.h"
#include "core/VectorRecords.h"
#include "relief/ReliefWork.h"

namespace zevo {

inline constexpr int16_t kEdgeSurfaceOp = -993;
inline constexpr int16_t kEdgeSurfaceCommand = 1723;
inline constexpr int16_t kMsgEdgeSurfaceTitle = 1955;

// The plateau fill of the 16-bit raster: every cell between paired crossings gets
// round(height / ZStep) (overwritten); nothing with fewer than 4 records.
void FillEdgeSurfacePlateau(TReliefWork& raster, const std::vector<TVectorRecord>& records, int32_t count,
                            const TWorldRect& box, float height, bool draw);
// The kernels on "VekAR1.TMP" and "SPVERL.TMP".
void ComputeEdgeSurfaceRaw(uint8_t profileFlag, uint8_t mode, uint8_t surround, float height, bool draw);
void ComputeEdgeSurfaceFloat(uint8_t profileFlag, uint8_t mode, uint8_t surround, float height, bool draw);

void RunEdgeSurfaceTool(uint16_t runFlag);
void RecomputeEdgeSurface(int32_t n);
// Enters the re-edit and recompute entries and command 1723 (a new application).
void RegisterEdgeSurfaceHooks();

}  // namespace zevo
