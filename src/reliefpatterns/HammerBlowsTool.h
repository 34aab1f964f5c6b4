// The hammer blows tool (property "HAMMER", op -962, relief command 1814): covers the area
// of closed contours (or, around contours, the plate outside them) with rows of
// elliptical domes whose radii and positions vary at random; the highest dome wins where
// they overlap.
//
// Placing: scan lines every SpacingY from the top of the area's scan range plus
// SpacingY / 2 downwards; along every span of a line a blow every SpacingX from the span's
// left end. A blow draws two random numbers r1, r2 from the program's generator (seeded by
// RandomNumber or DrawnSeed, see ComputeHammerBlows): radii RadiusX + VariationX (2 r1 - 1)
// and RadiusY + VariationY (2 r2 - 1), centre (x + VariationX r1, line Y).
//
// A dome: along the cell rows of the ellipse the transition profile (Level as height and
// length factor) rises from each end of the row's span to its middle (hx); along the
// columns likewise (hy); the cell gets sqrt(hx hy) + BaseHeight. One buffer over the rows
// of a blow's box is reused for every blow.
//
// Errors: a spacing or a Level of 0 computes nothing and shows kMsgHammerNothingToDo;
// Esc after a row or a blow: CalcErrorCode 1 (ReliefStatus 1 on the float relief), nothing
// merged. The float relief is not clipped to the area (blows at its edge overhang it).
#pragma once

#include <cstdint>
#include <vector>

#include "core/VectorRecords.h"
#include "reliefmodel/PatternToolProperties.h"

namespace zevo {

struct TReliefHeader;

inline constexpr int16_t kHammerBlowsOp = -962;
inline constexpr int16_t kHammerBlowsCommand = 1814;
inline constexpr int16_t kMsgHammerTitle = 3401;
inline constexpr int16_t kMsgHammerNothingToDo = 3592;

struct THammerBlow {
    double X, Y, RadiusX, RadiusY;
};

// The blows of the area records (count of them, contour starts op 11) on the raster's
// grid, drawing from the random generator as it stands. Empty for a spacing of 0.
std::vector<THammerBlow> PlaceHammerBlows(const std::vector<TVectorRecord>& records, int32_t count,
                                          const TReliefHeader& header, const THammerBlowsProperty& p);
// An application with RandomNumber 0 and no seed yet gets one from the clock (DrawnSeed,
// 101 .. 32767), stored with its property, so that the function list rebuilds the texture
// the user saw. Nothing for a RandomNumber above 0 or a seed already drawn.
void DrawHammerSeed(THammerBlowsProperty& p);
// The computation on the closed contours of kActiveObjectsFile: seeded by RandomNumber when
// above 0, else by DrawnSeed when above 0, else from the clock.
void ComputeHammerBlows(const THammerBlowsProperty& p, bool show);

// Command 1814 (1) and the re-edit of the function list (0).
void RunHammerBlowsTool(uint16_t runFlag);
void RecomputeHammerBlows(int32_t n);
void RegisterHammerBlowsHooks();

}  // namespace zevo
