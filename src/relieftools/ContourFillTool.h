// The contour fill tool (property "STREKA", op -977): sweeps a profile curve along every
// contour of the selection as a cross-section centred on the contour line, on top of the
// relief that is there: a cell near a contour gets the relief height at its nearest point
// of the contour (the base raster, a copy of the working relief taken before) plus the
// profile height at its distance. With the fill flag the inside of the contours is raised
// by the profile's highest value as well. The merge is always by maximum (mode 1).
//
// The sweep stamps, for every segment, its rectangle (or, where the contour turns by at
// most 2 degrees, a hexagon that closes the wedge on the outer side) and a disc at each
// corner; segments of at most half a cell give discs only.
//
// An empty base cell counts as height 0. Errors: a missing or empty profile file gives
// messages 1704 and 1809 and computes nothing; Esc sets CalcErrorCode 1, nothing merged.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "core/ReliefMemory.h"
#include "core/VectorRecords.h"
#include "relief/ReliefWork.h"

namespace zevo {

inline constexpr int16_t kContourFillOp = -977;
inline constexpr int16_t kContourFillCommand = 1800;
inline constexpr int16_t kMsgContourFillTitle = 2220;
inline constexpr int16_t kMsgContourFillInside = 2221;

// The profile of a sweep: length L, the step L / 9999 and 10,000 heights.
struct TContourFillProfile {
    float Length = 0;
    float Step = 0;
    float EndHeight = 0;
    std::vector<float> Heights;
};

// The raw height of the base raster (rows top first) at the cell nearest to (x, y),
// clamped to the raster; an empty cell gives 0.
int16_t BaseHeightAt(const TMemoryRelief& base, float y, float x);
// The sweep of one contour's points into the work raster.
void SweepContour(const std::vector<TVectorRecord2D>& points, const TContourFillProfile& profile, float lower,
                  const TMemoryRelief& base, TReliefWork& raster);
// The kernel on "VekAR1.TMP" and the working relief; merges by mode.
void ComputeContourFill(const std::string& profile, uint8_t mode, bool draw, float lower, uint8_t fill);
// ".PLI" names through ResolveProjectFile, any other through EnsureDefaultProfile.
void ResolveContourFillProfile(std::string& name);

void RunContourFillTool(uint16_t runFlag);
void RecomputeContourFill(int32_t n);
// Enters the re-edit and recompute entries and command 1800 (a new application).
void RegisterContourFillHooks();

}  // namespace zevo
