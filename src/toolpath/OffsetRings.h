// Clearing by offset rings: successive offsets of a boundary at multiples of a step, each
// ring a closed path, and the pockets built from them (a marker with the tool diameter,
// the first offset by the tool radius, an optional boundary, then the rings) with their
// line-clearing variants.
//
// Principle of a batch: the offset engine runs once at the distance of the batch's
// outermost ring (inflated by OffsetToleranceNoExtents), and every ring of the batch is
// then cut from the same engine result at its own distance (OffsetContoursWithCornerRetry).
// A clearing runs batches from one ring file into the other until nothing is left.
//
// Work files (WorkFolder, core/WorkFiles.h): kThinnedContoursFile the thinned source of a
// batch; kFirstRingFile and kSecondRingFile the ring files, alternately source and result of
// successive batches (the last ring of a batch stays in its ring file); kPocketBoundaryFile
// receives the boundary as well (callers prepare and read it); kReversedBoundaryFile scratch
// of the boundary; kFirstPathCopyFile a copy of the first radius offset; kLineClearingFile
// the pass-through result of line clearing, and kScratchFile the stretches of each ring
// before they are connected.
//
// The caller's offset-method record (TSpecialCuttingParams): rounding angle (bytes 0-3),
// second corner angle (bytes 4-7, for the first radius offset), side (byte 20) and scale
// mode (byte 21). Clamping and retries write the rounding angle back into it.
//
// Error codes in CalcErrorCode:
//   100  nothing left to offset: ends the ring loops; the clearing routines reset it to 0
//   103  a ring left the grown bounds of its source or did not connect; retried twice
//        (line clearing: three attempts in all) with a larger engine distance and a
//        smaller rounding angle, after which it stays
//   other codes of the offset engine end the routine and are reported by the caller
#pragma once

#include <cstdint>
#include <string>

#include "core/Hook.h"
#include "core/MachiningSections.h"
#include "core/ScreenLayout.h"

namespace zevo {

// The second corner angle of the offset-method record (bytes 4-7), degrees.
inline float& SecondCornerAngleDegrees(TSpecialCuttingParams& p) { return p.Values0[1]; }

// The thinning tolerance of a batch by its step: 0.01 above 2 mm, 0.008 above 1, 0.004
// above 0.75, 0.003 above 0.5, 0.002 above 0.25, else 0.001.
float RingReductionTolerance(float step);

// The ring count of a pocket: depth / step rounded, 1 when 0 or less, at most 100.
int16_t PocketRingCount(float depth, float step);

// Appends an op-128 record (X 0, Y 0, Z value) to an existing file; a missing file is not
// created (ReliefStatus 1001).
void AppendMarkerRecord128(const std::string& fileName, float value);

// One batch of up to count rings around the contours of source, appended to target; the
// last ring stays in ringFile. mode 'V' grows the bounds check by 0.01, other modes by the
// batch distance. startValue is the distance the batch's first ring stands for.
void WriteOffsetRings(const std::string& source, const std::string& target, const std::string& ringFile,
                      float step, float startValue, int16_t count, int16_t pen, char mode,
                      TSpecialCuttingParams& params);
// The same batch for PocketWithRingsAlt, with its caller's mode letter.
void WriteOffsetRingsAlt(const std::string& source, const std::string& target, const std::string& ringFile,
                         float step, float startValue, int16_t count, int16_t pen, char mode,
                         TSpecialCuttingParams& params);

// Batches of count rings from kFirstRingFile into target until
// nothing is left; 100 is reset to 0.
void ClearByOffsetRings(const std::string& target, int16_t count, int16_t pen, float step,
                        TSpecialCuttingParams& params);
// A single batch of count rings from kFirstRingFile; 100 is reset to 0.
void ClearByOffsetRingsOnce(const std::string& target, int16_t count, int16_t pen, float step,
                            TSpecialCuttingParams& params);
// ClearByOffsetRings as the pockets call it; tests put their own in.
extern TestSeam<void(const std::string& target, int16_t count, int16_t pen, float step,
                     TSpecialCuttingParams& params)>
    ClearByOffsetRingsTestSeam;

// The pocket: marker (the tool diameter), the first path at the radius from the engine's
// last run at `to` into kFirstRingFile, the boundary (boundaryFile, or frame when no file
// is named; none with noBoundary) into kFirstRingFile and kPocketBoundaryFile, then the rings
// (depth / step of them per batch). Nothing at all with a radius below 0.01.
void PocketWithRings(const std::string& target, const std::string& boundaryFile, bool noBoundary, float to,
                     float radius, float step, float depth, TSpecialCuttingParams& params, const TWorldRect& frame,
                     int16_t pen);
// The first path as PocketWithRings makes it, then a single batch of count rings through
// WriteOffsetRingsAlt with the given mode. The first argument is not used.
void PocketWithRingsAlt(int16_t reserved, const std::string& target, TSpecialCuttingParams& params, float to,
                        float radius, float step, int16_t count, int16_t pen, char mode);

// Rings inside existing contours: source copied to target (replacing it), then one batch
// of width / step rings (1 ... 100) in mode 'E'; the source is appended to kSecondRingFile.
void ClearInsideContours(const std::string& source, const std::string& target, TSpecialCuttingParams& params,
                         float step, float width, int16_t pen);

// The pocket of the active objects (kActiveObjectsFile): marker, the first path at the radius
// (kept in kFirstPathCopyFile as well), then the rings in batches of 4. The progress bar is off
// while it runs. Nothing with a radius below 0.01.
void PocketActiveByRadius(const std::string& target, TSpecialCuttingParams& params, int16_t pen, float radius,
                          float step);

// Line clearing: batches of count rings from kFirstRingFile, of which only the stretches
// at least half a ring distance from their source reach target (op 11 starts each, Z 0).
void WriteLineClearing(const std::string& target, int16_t count, int16_t pen, float step,
                       TSpecialCuttingParams& params);

// PocketWithRings without its rings, the inside cleared by WriteLineClearing at twice the
// step. The arguments named reserved are not used.
void PocketWithHatch(int16_t reserved, const std::string& target, const std::string& boundaryFile, float to,
                     float radius, float step, float reserved2, bool noBoundary, TSpecialCuttingParams& params,
                     const TWorldRect& frame, int16_t pen);
// The first path at the radius around source (a radius of 0.01 or less: source copied to
// kFirstRingFile instead), kept in kFirstPathCopyFile and appended to target after its marker,
// then line clearing at hatchStep when that is above 0.01. The progress bar is off while
// it runs.
void OffsetThenHatch(const std::string& source, const std::string& target, TSpecialCuttingParams& params,
                     float radius, float hatchStep, int16_t pen);

}  // namespace zevo
