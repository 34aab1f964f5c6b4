// The directional surface tool (property "SURFAR", op -971, relief command 1808): closed
// contours filled with parallel profile sweeps. The area is cut into straight chords
// perpendicular to the arrow's direction; every chord gets the profile stretched to its
// length with its heights scaled by chord length / profile length, and optionally by a
// scale curve read along the arrow from the left, the right or both sides.
//
// Chords: the area turned by -(angle + 90 degrees) about the origin is scanned from its
// top down in steps of a cell; each crossing pair is a chord from B (the smaller turned x)
// to A, sampled at |n| points from B (A itself left out). Cells keep the larger value;
// raw heights saturate at the ends of the 16-bit range. Then the row gaps of up to 5 cells
// are filled and the raster smoothed as often as the smoothing count says.
//
// Errors: CalcErrorCode 1 on Esc (nothing merged). A profile shorter than 0.01 computes
// nothing. A missing profile at recompute shows messages 1704 and 1809 with its name.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "core/VectorRecords.h"
#include "relief/ReliefWork.h"
#include "reliefmodel/ProfileTables.h"

namespace zevo {

inline constexpr int16_t kDirectionalSurfaceOp = -971;
inline constexpr int16_t kDirectionalSurfaceCommand = 1808;
inline constexpr uint16_t kArrowColour = 12;

// Sweeps the chords of the area records into the open raster; false on Esc.
bool SweepDirectionalChords(const std::vector<TVectorRecord>& area, const TProfileTable& profile,
                            const TProfileTable& scale, float angle, int32_t direction, float base, bool draw,
                            TReliefWork& raster);
// The kernel: profile and scale file names (scale empty: factor 1 everywhere).
void ComputeDirectionalSurface(uint8_t mode, int32_t smoothing, int32_t direction, bool draw,
                               const std::string& scaleName, const std::string& profileName, float angle, float base);
// The arrow over the area box in XOR; drawn twice it is gone.
void DrawDirectionArrow(float angle, const TWorldRect& box);

void RunDirectionalSurfaceTool(uint16_t runFlag);
void RecomputeDirectionalSurface(int32_t n);
void RegisterDirectionalSurfaceHooks();

}  // namespace zevo
