// The ball surface tool (property "BALLFL", op -968, relief command 1811): raises an
// ellipsoidal cap over the area of closed contours. Inside the contours a cell at (X, Y)
// gets factor(d) x z + BaseHeight, where
//   z = sqrt(RadiusY² - ((X - CenterX) RadiusY / RadiusX)² - (Y - CenterY)²) - (RadiusY - CapHeight)
// (0 outside the ellipsoid or below its cut) and factor(d) the edge profile of the kind at
// the cell's distance d from the contours, its distance axis stretched to EdgeWidth.
// Only even columns (and the first two and last two of a span) are computed; gaps of up to
// 2 cells are filled along the rows. The edge distance is found through a segment grid
// (the exact minimum of a search over all segments).
//
// Settings: parameter-store section 62 keeps CapHeight, EdgeWidth, BaseHeight, the kind,
// the spare flag and the combination mode for new applications.
//
// Errors: CapHeight or a radius below 0.001 computes nothing; Esc: CalcErrorCode 1,
// nothing merged. The tool works on the 16-bit relief only.
#pragma once

#include <cstdint>
#include <vector>

#include "core/ScreenLayout.h"
#include "core/VectorRecords.h"
#include "reliefmodel/SurfaceToolProperties.h"

namespace zevo {

inline constexpr int16_t kBallSurfaceOp = -968;
inline constexpr int16_t kBallSurfaceCommand = 1811;
inline constexpr int16_t kMsgBallTitle = 3108;

// The cap height of the ellipsoid at (x, y) (0 outside or below the cut).
double BallCapHeight(const TBallSurfaceProperty& p, double x, double y);
// The start values of a new application fitted to the records (ops 10 and 12 count): the
// centre of their box, radii of the cap whose base ellipse (of the box's aspect ratio)
// encloses them, the edge width from the smaller radius; CapHeight stays.
void FitBallToObjects(const std::vector<TVectorRecord>& records, const TWorldRect& box, TBallSurfaceProperty& p);
void ComputeBallSurface(const TBallSurfaceProperty& p, bool draw);

// Command 1811 (1) and the re-edit of the function list (0).
void RunBallSurfaceTool(uint16_t runFlag);
void RecomputeBallSurface(int32_t n);
void RegisterBallSurfaceHooks();

}  // namespace zevo
