// Flank-corrected projection onto the cylinder and the saddle: with a V-shaped cutter
// (flank angle above 1 degree) and the tool option of the tool-values form switched on,
// every point of a concave segment is placed so that the cutter's two flanks meet the
// surface at the two edges of the groove the path depth gives; this sets the tip depth and
// shifts the tip across the axis. Convex segments take the plain circle depth.
//
// Modes of one run: 1 profile across Y, concave; 2 across Y, convex; 3 across X, concave;
// 4 across X, convex. Modes 1 and 2 measure against posA (the Y of an X-parallel axis),
// 3 and 4 against posB (the X of a Y-parallel axis).
//
// Concave contact (FlankContactDepth), t = tan (flank angle), a = |p0 - c|:
//   a >= R': the path depth Z, c unchanged
//   w = Z t + FrS, the groove's half-width at depth Z
//   e, f = surface depth sqrt (R'^2 - (a +- w)^2) - K at the edges away from and towards the
//          axis (-K beyond R')
//   tip = Z + (e + f) / 2, the cutter's axis moved by t (f - e) / 2 towards the deeper edge
//   (computed through the intermediate values g, h, l, m of the original arithmetic, which
//   replaces values below 0.0001 by 0.0001); a tip above Z gives Z, c unchanged.
// Convex depth of an across-axis distance u: min (R' - sqrt (R'^2 - u^2), K), R' beyond R'.
//
// Errors shown: 508 after ValidateToolRecord's own message (a tool without radius, feed or
// number: the file is not projected); a warning 3279 for a plunge feed below 0.001 (the
// projection goes on). File errors set CalcErrorCode. This projection does not poll Esc.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "core/ProjectionSections.h"
#include "core/ToolRecord.h"
#include "projection/CurvedProjection.h"

namespace zevo {

// The values of one flank-corrected run.
struct TFlankRun {
    uint8_t Mode = 1;        // 1..4, see the top
    uint16_t Colour = 13;    // colour of the drawn result
    float FlankAngle = 0;    // degrees
    float OpTenDepth = 0;    // depth given to op-10 records (the tool's FEt)
    float TipRadius = 0;     // FrS
    float K = 0;             // offset of the segment's chord line
    float PosA = 0, PosB = 0;
    float Radius = 0;        // R'
    float Step = 0;          // StepX in modes 1 and 2, StepY in modes 3 and 4
};

// The tip depth of a concave mode at across-axis coordinate c (shifted to the cutter's axis
// where the contact lies below the path depth), the axis at p0 and the path depth z.
float FlankContactDepth(const TFlankRun& run, float& c, float p0, float z);
// The convex surface depth at the across-axis distance u (without the path's Z).
float FlankConvexDepth(const TFlankRun& run, float u);

// Copies the source path file to the end of the target file with the flank correction of
// the run's mode; ZMax of the record takes the largest written Z and is shown.
void ProjectWithFlankCorrection(const std::string& source, const std::string& target, const TFlankRun& run,
                                TProjectionRecord& record);

// R' and K of a circular segment of signed height h and radius r for a cutter depth fet:
// concave (h > 0) R' = r + 0.35 fet, K = R' - h; convex R' = r, K = |h|.
void FlankSegment(float h, float r, float fet, float& radius, float& k);

// The kind's flank set-up for one projection with the tool found by the check.
using TFlankSetUp = std::function<void(const std::string& source, const std::string& target, const TToolRecord& tool)>;

// The flank check of a kind, for every single projection of its project command: the
// plain projector when ToolOption is 0 or the tool's flank angle is 1 degree or less,
// nothing (message 508) when the tool fails ValidateToolRecord, else the kind's set-up.
void ProjectWithFlankCheck(const std::string& source, const std::string& target, float depth, const TCurvedKind& kind,
                           TProjectionRecord& record, TCurvedRun& run, const TFlankSetUp& setUp);

// The cylinder's set-up: one run against AxisPosition, colour 13, mode 1/2 (AxisIsX) or 3/4.
void CylinderFlankSetUp(const std::string& source, const std::string& target, const TToolRecord& tool,
                        TProjectionRecord& record);
// The saddle's set-up: the segment of the smaller radius runs first, from the source into
// kProjectionLiftFile (a copy of the target); the target is then emptied and the other
// segment (flank angle 0.1, depth 0) runs from that file into it, so that the result holds
// what the target held (its tool header) once.
void SaddleFlankSetUp(const std::string& source, const std::string& target, const TToolRecord& tool,
                      TProjectionRecord& record);

}  // namespace zevo
