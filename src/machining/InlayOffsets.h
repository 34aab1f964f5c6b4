// The two offset steps of the inlay operations (shoulder and clearing): an offset of a
// contour file with up to three tries under looser settings, and the outline pass that
// goes out (or in) by a distance and back by twice the tool radius, so that corners the
// tool cannot reach come out rounded.
//
// Both work on a local copy of the special cutting parameters (TSpecialCuttingRecord):
// ClimbMilling is the offset side, AutoCorrA2 the rounding angle of convex corners (in
// degrees), ReduceScaleMode the thinning's scale mode. The copy is never stored.
//
// Work files (WorkFolder): kActiveObjectsFile the thinned source contours (read);
// kThinnedContoursFile ("VekAR9.TMP") the contours thinned for the engine;
// kPathBuildFile ("VekAR10.TMP") the first offset; kFirstRingFile ("VekAR11.TMP") the
// pass after the second offset; kTurnedPathFile ("VekAR3.TMP") the outline of
// MakeInlayContour.
//
// Errors in CalcErrorCode:
//   100  fewer than 4 records left after thinning
//   103  the offset pieces would not close after the third try
//   2 ... 14  the offset engine
#pragma once

#include <cstdint>
#include <string>

#include "machining/RadiusCorrectedPath.h"
#include "machining/SpecialCuttingRecord.h"

namespace zevo {

// One offset of the contours of source by x into target (appended to by the engine's
// connection) on the side ClimbMilling of params. A 103 tries again, at most three tries
// in all: the engine distance x x 1.001 on the second retry, else 1.1 x larger; the
// rounding angle 45 when above 45, else one degree less (params keeps the last one); the
// minimum thinning tolerance doubled while below 0.01, else 1.1 x.
void OffsetWithRetries(const std::string& source, const std::string& target, TSpecialCuttingRecord& params, float x);

// The outline pass of the job: reads the special cutting parameters into params (rounding
// angles from job.RoundingAngle, side 1 when job.Direction is 2), offsets the thinned
// contours by d (d < 0 to the side of ClimbMilling, d > 0 to the other side, 0 a copy)
// into kPathBuildFile, then back by 2 x radius into kFirstRingFile, which is appended to
// target drawn in pen. A radius of 0.01 or less appends the thinned contours unchanged.
// A pending error is reported (ReportCalcError). params keeps the side of the last
// offset.
void OffsetAndReturnPass(const std::string& target, int16_t pen, float radius, float d, const TCamJobRecord& job,
                         TSpecialCuttingRecord& params);

// The outline of the inlay clearing into kTurnedPathFile (emptied first): the same two
// offsets, the second one writing kTurnedPathFile directly without drawing; a radius of
// 0.01 or less copies the thinned contours there (drawn in colour 13). An error is
// reported, otherwise CalcErrorCode is 0 afterwards.
void MakeInlayContour(float radius, float d, const TCamJobRecord& job, TSpecialCuttingRecord& params);

}  // namespace zevo
