// Special cutting and the clearing methods of the contour-clearing workspace.
//
// Special cutting (workspace code 2023): a tool cuts the contours of kReselectFile in
// depth steps down to the cutting height with flanks at the cutting angle; each step is
// offset by the width the tool has at that depth (plus the extra offset) and may be
// followed by a clearing of the inside. Settings: section 7 (TSpecialCuttingRecord).
// Steps: from 0 by DepthStep to CuttingHeight, the last ending exactly at the height; a
// remainder of 0.001 or less is no step of its own. Each step's paths go behind a tool
// header (function code 10.0) into work layer 0, through work layers 1 (the step's
// contour) and 10 (its clearing).
//
// Clearing methods (RunClearingMethod), by letter, into work layer 10:
//   A offset rings            B rings in one batch      C rings linked inside the boundary
//   D pocket with line hatch  K none                    S spiral outside (MergeContourFilesHook)
//   Y separate hatch lines    Z hatch lines linked inside the boundary
// Spacing s = (2 - Overlap / 50) x FrS and ring step r = (1 - RingOverlap / 100) x FrS of
// the finishing row.
//
// CalcErrorCode: 100 nothing to cut (message 42 for an empty workspace), 53 crossing
// contours, 105 ring step above the clearing width (B), 9999 an unknown method letter,
// and the errors of the offset and hatch engines; RunSpecialCuttingSteps reports them once.
#pragma once

#include <cstdint>
#include <string>

#include "core/Hook.h"
#include "core/ScreenLayout.h"
#include "core/ToolRecord.h"
#include "machining/SpecialCuttingRecord.h"
#include "toolpath/EngravingPaths.h"

namespace zevo {

// One row of a multi-pass run as the clearing takes it (29 bytes, the layout of the
// pass list).
using TMultiPassRow = TEngravingPass;

inline constexpr int32_t kErrUnknownClearingMethod = 9999;
inline constexpr int32_t kErrRingStepTooLarge = 105;
inline constexpr int32_t kErrNothingToCut = 100;
inline constexpr int32_t kErrCrossingContours = 53;

// ---- Editing routines called through cells -------------------------------------------------

// The spiral clearing outside the contours of source appended to target (editing/ContourMerge.h).
extern Hook<void(const std::string& source, const std::string& target, int16_t pen, float step)>
    MergeContourFilesHook;
// The clearing paths of work layer 10 sorted and linked inside the boundary of the work
// layer `boundaryLayer`.
extern Hook<void(int16_t boundaryLayer, int16_t pen, float step)> SortLayerPathsForClearingHook;

// ---- Pure pieces ----------------------------------------------------------------------------

// FrS + FrK x cos(FWi) when FrK > 0, else FrS.
float GetToolTipOffset(const TToolRecord& tool);
// The step count of a height cut in steps: trunc(height / step), plus 1 when the rest is
// above 0.001.
int16_t SpecialStepCount(float height, float step);
// min(max(1.05 b, b + 0.01), b + a).
float LimitOffsetDistance(float a, float b);

// Appends the records of ops 10, 11 and 12 of source to target, in their order.
void AppendPointRecords(const std::string& source, const std::string& target);

// ---- Dialog and run -------------------------------------------------------------------------

// Section 7 into rec, the menu until OK (checks passed, section stored: true) or cancel
// (false, nothing stored).
bool RunSpecialCuttingDialog(TSpecialCuttingRecord& rec);
// Workspace code 2023: the dialog, then the steps.
void RunSpecialCutting(TWorldRect& rect);
// The steps on the contours of kReselectFile; reports its error once.
void RunSpecialCuttingSteps(TSpecialCuttingRecord& rec, TWorldRect& rect);
// One step from depth `from` to `to`; nothing while CalcErrorCode > 0.
void CutSpecialStep(TSpecialCuttingRecord& rec, bool last, const TWorldRect& rect, float from, float to);
// Tests watch the steps and the clearings through these seams.
extern TestSeam<void(TSpecialCuttingRecord& rec, bool last, const TWorldRect& rect, float from, float to)>
    CutSpecialStepTestSeam;

// The clearing of one run into work layer 10 (see above); rows[last] is the finishing row.
void RunClearingMethod(const TMultiPassRow* rows, TSpecialCuttingRecord& rec, const TWorldRect& rect,
                       const TWorldRect& plate, const std::string& frameFile, char raisedRecessed, char method,
                       uint16_t pen, float angle, float tolerance, float largestWidth, float clearingWidth,
                       uint8_t last);
extern TestSeam<void(const TMultiPassRow* rows, TSpecialCuttingRecord& rec, const TWorldRect& rect,
                     const TWorldRect& plate, const std::string& frameFile, char raisedRecessed, char method,
                     uint16_t pen, float angle, float tolerance, float largestWidth, float clearingWidth,
                     uint8_t last)>
    RunClearingMethodTestSeam;

// After a multi-pass run: with SortClearing and without MergeClearing, the paths of
// methods C, D and Z sorted (SortLayerPathsForClearingHook).
void SortClearingPaths(const TMultiPassRow* rows, const TSpecialCuttingRecord& rec, uint8_t last, uint16_t pen,
                       char method);

}  // namespace zevo
