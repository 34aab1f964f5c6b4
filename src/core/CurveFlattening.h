// Curve flattening: a vector file rewritten so that it holds only straight pieces.
// Arcs (op 13, ops 20/21), cubic Bezier curves (ops 14 to 16), splines (ops 17/18) and
// smooth curves (ops 25/26) become runs of point records; consecutive duplicates are
// dropped; a contour that starts where the previous one ended, at the same Z, continues
// it. Imports, the smoothing command and the font code run it on their work files.
//
// Records by op, in file order:
//   1, 5, 6, 7, 9, 22, 150 ... 157  copied unchanged (no duplicate test, not drawn)
//   128    copied with X := its layer: round(X) mod (MaxLayer + 1); a negative or
//          non-finite X gives layer 0. The duplicate test starts anew after it.
//   10, 12 the point (after the held-back contour start, see below)
//   11     held back as the pending start until its contour's first point
//   27     the move (the pending start stays pending)
//   13     arc from the current point: radius X, start angle Y, sweep Z
//   14, 15 the two Bezier controls; 16 ends the curve from the current point
//   17, 18 spline: an op-17 record opens it (its reflection through the current point
//          gives the start direction), every op-18 point is passed through, a second
//          op-17 record closes it (the end direction). Op-18 records outside an open
//          spline are dropped; a spline closed after fewer than two op-18 points ends
//          with a straight piece to its one point, or with nothing.
//   20     ellipse radii (X, Y); 21 elliptical arc with them: start angle X, sweep Y
//          (dropped without earlier radii above 0). Radii with Z -1 (the ellipse of the
//          drawing commands) are also the whole ellipse from the current point at angle 0.
//   25     smooth-curve control point; 26 ends the smooth curve
//   others dropped
//
// A point is written unless it has the op of the record written last, lies at most the
// tolerance from it in x and in y and has exactly its Z; a dropped duplicate still
// becomes the current point. A held-back start is written before the first point of its
// contour unless it coincides with the record written last and has the point's Z.
//
// Flags: kFlatten3D gives the generated points (of arcs and curves) op 12 instead of 10;
// kFlattenCloseArcs keeps every contour start so that an arc ending within 0.02 of it
// gets one more point exactly on the start.
//
// Every written point is drawn (ops 10 and 12 a line, 11 and 27 a move) in a plain pen
// of the colour, through DrawPassRecordHook; Escape is polled after every full block of
// 5000 source records and ends the run with what was written so far.
#pragma once

#include <cstdint>
#include <string>

#include "core/VectorRecords.h"

namespace zevo {

inline constexpr uint8_t kFlatten3D = 0x01;
inline constexpr uint8_t kFlattenCloseArcs = 0x02;

// The duplicate tolerance of FlattenCurvesFile.
inline constexpr float kFlattenTolerance = 0.001f;

// Reads source in blocks of 5000 records through a channel and writes target anew.
// A source or target that cannot be opened gives the channel layer's error box, log
// line and CalcErrorCode; nothing is then read or written. A write that falls short
// (1011 in CalcErrorCode) ends the run. Source and target must be different files: the
// same name for both does nothing.
void FlattenCurves(const std::string& source, const std::string& target, uint16_t colour, uint8_t flags,
                   float tolerance);
// FlattenCurves with the tolerance 0.001.
void FlattenCurvesFile(const std::string& source, const std::string& target, uint16_t colour, uint8_t flags);

// The ellipse of the drawing commands is a contour start on its point at angle 0 and a
// radii record (op 20, X and Y the radii) with Z -1. A radii record in that form with
// both radii above 0 is the whole ellipse from the current point: the arc of its radii
// from angle 0 over a full turn, as ArcToPoints gives it (points has room for
// kArcPointCapacity records). Other records give no points. The flattening writes it
// out, and the view draws it, by these two routines.
bool IsWholeEllipse(const TVectorRecord& radii);
void WholeEllipsePoints(const TVectorRecord& radii, float x, float y, float z, TVectorRecord* points,
                        int16_t& count);

// A pen record (op 128) whose X rounds to -1 names no layer: it clears a pending approach.
inline constexpr float kPenClearApproach = -1.0f;
// The layer a pen record (op 128) names: round(x) mod (layers), layers = MaxLayer + 1;
// kPenClearApproach stays as it is; 0 for any other negative x, one that is not a number
// and an infinite one.
float PenRecordLayer(float x);

}  // namespace zevo
