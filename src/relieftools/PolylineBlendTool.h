// The PolylineBlend tool (property "POLYLA", op -970, relief command 1809): fills the area
// of closed contours with a surface rising from 0 at the contours to ridge curves drawn
// inside them. The ridges are cubic Bezier control curves whose four control points carry
// heights; a cell gets the height of the nearest curve point weighted by how far it lies
// from the contours compared with the curve:
//   c = d_b + d_c;  linear w = d_b / c,  parabolic w = 1 - (d_c / c)²,
//   cubic f = d_b / c, w = 3f² - 2f³   (c = 0 gives 0).
// CurveMode 1: the nearest point of all curves decides (h = z_c w); 2: every curve gives
// z_c w and the highest wins, starting from 0.
//
// The relief object is the contours, a separator (the first curve's P0 as op 10 at Z
// -10001) and per curve P0 .. P3 as op 12 (further curves start with an op-10 P0 at Z
// -10000). The curve file "VekAR2.TMP" holds per curve an op-11 record at P0 and P0 .. P3.
//
// The contour distance is found through a segment grid (exactly the minimum of a scan).
// Errors: Esc: CalcErrorCode 1, no gap filling, nothing merged. The list holds at most
// kMaxControlCurves curves; adding more shows kMsgTooManyCurves.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "core/VectorRecords.h"
#include "reliefmodel/SurfaceToolProperties.h"

namespace zevo {

inline constexpr int16_t kPolylineBlendOp = -970;
inline constexpr int16_t kPolylineBlendCommand = 1809;
inline constexpr int16_t kMsgPolylineBlendTitle = 2566;
inline constexpr int16_t kMsgTooManyCurves = 3593;
inline constexpr size_t kMaxControlCurves = 1000;

using TControlCurve = std::array<TVectorRecord, 4>;

// The weight of a blend kind (0 linear, 1 parabolic, 2 cubic) at contour distance db and
// curve distance dc; 0 when both are 0.
double BlendWeight(int kind, double db, double dc);
std::vector<TControlCurve> ReadControlCurves(const std::string& name);
void WriteControlCurves(const std::string& name, const std::vector<TControlCurve>& curves);
// The points of a curve: P0 and B(a / steps) for a = 1 .. steps, in X, Y and Z.
std::vector<TVectorRecord> ControlCurvePolyline(const TControlCurve& curve, int32_t steps);
// The kernel on the object of kActiveObjectsFile (contours and curves; the curves are split
// off into "VekAR2.TMP").
void ApplyPolylineBlend(int16_t blendKind, uint8_t columnStep, uint8_t smoothPasses, float baseHeight, uint8_t mode,
                        uint8_t curveMode, bool draw);

// Command 1809 (1) and the re-edit of the function list (0).
void RunPolylineBlendTool(uint16_t runFlag);
void RecomputePolylineBlend(int32_t n);
void RegisterPolylineBlendHooks();

}  // namespace zevo
