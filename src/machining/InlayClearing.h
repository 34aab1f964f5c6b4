// The inlay commands of the edit dispatcher: the inlay menu (709), which offers the
// inlay shoulder (InlayShoulder.h) and the inlay clearing, and the inlay clearing itself
// (713): an outline of the active contours (or of the current layer when nothing is
// picked) whose inside corners follow the tool (MakeInlayContour), an optional
// allowance pass, and an area clearing inside the outline by hatching or rings, all
// behind a tool header (function code 50.0) in the layer file of the job.
//
// Settings: section 32 (TCamJobRecord: ToolIndex, Layer, Offset, Allowance, Side,
// Direction, RoundingAngle, DeleteSource (shown only), SaveWithTool, ClearingMethod,
// Overlap, HatchAngle).
//
// Work files (WorkFolder): kActiveObjectsFile the thinned contours; kParkingFile the
// oriented contours, put back at the end; kTurnedPathFile ("VekAR3.TMP") the outline;
// kThinnedContoursFile ("VekAR9.TMP") and kPathBuildFile ("VekAR10.TMP") the clearing;
// kOffsetCornerPiecesFile ("VekAR12.TMP") clearing and outlines before they go into the
// layer; kDoublePathsSourceFile ("VekAR1.BAK") the thinned contours kept aside during a
// ring clearing with an allowance.
//
// Layer order: the linked clearing, the allowance outline, the final outline (clearing
// method 2 writes its lines straight into the layer, ahead of them).
//
// Errors: 51 (FrS + Offset <= 0.001: nothing written, the objects put back, no message);
// offset and hatch errors are reported once by the step that met them and skip the
// rest. CalcErrorCode is 0 when the commands return.
#pragma once

#include <cstdint>

#include "core/ToolRecord.h"
#include "machining/RadiusCorrectedPath.h"

namespace zevo {

// Section 32 read, the form of twelve fields; unless cancelled (exitCode 3) the record
// is stored and the tool loaded; a tool failing ValidateToolRecord 31 turns the exit
// into 3.
void AskInlayClearingParams(TCamJobRecord& job, TToolRecord& tool, uint8_t& exitCode);

// Command 713. Leaves CalcErrorCode at 0 and redraws the view.
void RunInlayClearing();

// Command 709: the menu of the two inlay operations at the pointer; item 1 the shoulder,
// item 2 the clearing, anything else nothing.
void RunInlayMenu();

}  // namespace zevo
