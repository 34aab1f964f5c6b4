// Arc fitting of polyline files: runs of points that lie on one circle within a tolerance
// become one arc in a form the NC output understands, or, in feed mode, keep their points
// and get a feed that falls with the radius (parameter-store section 42, TArcFitSettings
// in core/ToolRecord.h).
//
// The walk over the source (FitArcsToPolylines):
// - a run is a list of at most 1000 points whose first point is already written; each new
//   point is tested against the run (corner test, circle fit); when it does not fit, the
//   run without it is ended (written in the chosen form) and a new run starts with the
//   last point of the ended run and the new point;
// - op-10 points extend the run; op-12 points extend it while their Z stays that of the
//   run, else they start a new one; op 18 is written as op 10 and starts a run; every
//   other record ends the stretch, is written unchanged and, when it carries a position
//   (op 11, 27, 28), starts the next run;
// - the corner test fails when the two segments at a point differ in length by more than
//   ten times or the direction turns there by more than 50 degrees (mode bit 6 skips it);
// - the fit test: the chord from the first point must not shrink (a run never turns
//   back), the circle through the first, the middle and the newest point must exist,
//   from four points on every point lies within the tolerance of it, and the middle of
//   every segment within the tolerance times GetSizeClassFactor (radius).
//
// Forms of an ended run (mode bits 0..2), each followed by the run's last point:
//   0 op 13 (X radius, Y start angle, Z sweep in radians, positive counter-clockwise);
//   1 op 19 (X, Y the centre, Z 1.0 counter-clockwise, 0 clockwise), an arc above the
//     maximum sweep cut into equal pieces, each a centre record and the piece's end point;
//   2 op 19 with the signed sweep in Z;
//   7 the arc re-sampled into points (ArcToPoints);
//   any other form: the end point alone.
// Runs of a radius below 0.2 keep their points; runs of a sweep of at most 1 degree or a
// radius of at least the maximum radius keep their points without those closer than 0.05
// to the point before. Mode bit 3 keeps every point and writes the feed of the run's
// radius (op 156, only when WriteFeedRecords is set); a negative mode runs without the
// progress bar.
//
// CalcErrorCode is 0 afterwards, or 1 when Esc stopped the walk; the target then holds the
// records converted so far. A source without records (or that cannot be read) gives no
// target at all.
#pragma once

#include <string>

namespace zevo {

// Mode bits.
inline constexpr int kArcFormMask = 7;
inline constexpr int kArcFeedMode = 8;         // bit 3: feed by radius instead of arcs
inline constexpr int kArcMiddleOnPolyline = 64;  // bit 6: no corner test, middle point on the polyline
// The room of one run.
inline constexpr int kArcRunPoints = 1000;

// Fits arcs to the polylines of source and writes the result to target (both files of
// 13-byte records; target may be source). maxRadius and tolerance in mm, maxSweep in
// radians. Sets CalcErrorCode (0, or 1 on Esc).
void FitArcsToPolylines(const std::string& source, const std::string& target, int mode, float maxRadius,
                        float tolerance, float maxSweep);

// The factor on the tolerance of segment middles by the radius cut to a whole number n:
// 0..4 1.2, 5..49 1.5, 50..249 2, 250..999 4, 1000..4999 6, anything else (and a value
// that is not a number) 8.
float GetSizeClassFactor(float radius);

}  // namespace zevo
